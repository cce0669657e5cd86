// judge_table: an empty table, the first bad byte (strict UTF-8, or a code page
// check handed in) and the first wide row, each thrown as the conversion's message
// naming the table, with its line of help; noting where a large table can be cut.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolbridge {

// Finds the first byte of a table that the system's code page cannot decode.
using code_page_check = std::optional<std::size_t> (*)(std::string_view table);

// Where a byte that is not valid text lies, in a user's words: "line 7, column 12:
// byte 0xE9 is not valid text in the system's encoding". Lines end as the tables'
// and the libraries' readers end them (CR LF, LF or a lone CR).
std::string describe_undecodable_byte(std::string_view text, std::size_t offset);

// Judges a whole table before any byte of its library exists, and throws
// conversion_error for the first reason it cannot be converted: an empty table
// ("Error during conversion: " alone), a byte that is not valid text, a table whose
// fields are separated by semicolons (no comma outside quotes in any record, and a
// semicolon in one), then a row of more than seven fields, each naming the table as
// `table_name` and the place.
// The text is judged as strict UTF-8, or, given `outside_code_page`, by that check.
// Returns where the rows of a table of several pieces of about `piece_size` bytes
// begin (none when `piece_size` is 0).
std::vector<std::size_t> judge_table(std::string_view table, std::string_view table_name,
                                     std::size_t piece_size = 0,
                                     code_page_check outside_code_page = nullptr);

}  // namespace toolbridge
