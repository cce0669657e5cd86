#include "conversion/table_judgement.hpp"

#include <string>
#include <utility>

#include "conversion/conversion_error.hpp"
#include "conversion/csv_records.hpp"
#include "conversion/refused_table_help.hpp"
#include "conversion/tool_table.hpp"

namespace toolbridge {

std::string describe_undecodable_byte(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            line_start = i + 1;
        }
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(text[offset]);
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - line_start + 1) +
           ": byte 0x" + hex[byte >> 4] + hex[byte & 15] +
           " is not valid text in the system's encoding";
}

std::vector<std::size_t> judge_table(std::string_view table, std::string_view table_name,
                                     std::size_t piece_size, code_page_check outside_code_page) {
    const bool utf8 = outside_code_page == nullptr;
    if (table.empty()) {
        // Not even a header: the message has nothing to add, the help line does.
        throw conversion_error("", refused_table_help(table, refusal::empty, utf8));
    }
    // One pass finds both kinds of flaw; a bad byte is reported before a wide row,
    // wherever each lies.
    table_flaws flaws = find_table_flaws(table, utf8, piece_size);
    const std::optional<std::size_t> undecodable =
        utf8 ? flaws.invalid_utf8 : outside_code_page(table);
    if (undecodable) {
        throw conversion_error(
            std::string(table_name) + ": " + describe_undecodable_byte(table, *undecodable),
            refused_table_help(table, refusal::undecodable_byte, utf8));
    }
    // A spreadsheet set up for decimal commas separates its CSV with semicolons: every
    // record is then one field, so nothing would read as a tool, and a table of tools
    // would convert into an empty library as if nothing were wrong.
    const csv_separators separators = find_csv_separators(table);
    if (separators.semicolon && !separators.comma) {
        throw conversion_error(std::string(table_name) +
                                   ": the table's fields are separated by semicolons, not "
                                   "commas: open it in a spreadsheet and save it as CSV, comma "
                                   "delimited",
                               refused_table_help(table, refusal::other, utf8));
    }
    if (flaws.wide_row) {
        throw conversion_error(std::string(table_name) + ": " + *flaws.wide_row,
                               refused_table_help(table, refusal::other, utf8));
    }
    return std::move(flaws.piece_starts);
}

}  // namespace toolbridge
