// update_library_text, the update in memory: the table judged as a conversion
// judges it, the library read, the tools matched, then the library's bytes copied
// as they are but for the rows of changed tools and the rows of new tools after the
// last. It uses the conversion's reading of the table, its number rule and
// rendering and its description rules, and copies none of them.
#pragma once

#include <string>
#include <string_view>

#include "conversion/table_judgement.hpp"
#include "update/length_conversion.hpp"
#include "update/update_preview.hpp"

namespace toolbridge {

struct update_options {
    // The unit asked for the table's lengths, which its title may overrule
    // (decide_table_unit); each library tool gets them in its own.
    length_unit table_unit = length_unit::inches;
    // How both files are judged as text: strict UTF-8, or this code page check.
    code_page_check outside_code_page = nullptr;
};

// A library updated from a table: its bytes, and what changed.
struct updated_library {
    std::string bytes;
    update_preview preview;
};

// Updates a library exported by the CAM system (or written by --nogui) from a
// machine's tool table, in memory. The table is the truth about what the machine
// holds (description, diameter, overall length from the Z offset, maximum spindle
// speed); the library about everything else. A tool whose machine values are equal
// keeps its rows byte for byte; a changed tool gets the table's values on every one
// of its preset rows; a tool only in the table is added with the default preset, as
// --nogui would write it, in the library's columns; a tool only in the library is
// kept. The result is in the library's own dialect. The table is judged as a
// conversion judges it, then the library is read; either failing throws
// conversion_error naming that file (`table_name`, `library_name`) and the line.
updated_library update_library_text(std::string_view table_text, std::string_view library_text,
                                    std::string_view table_name, std::string_view library_name,
                                    const update_options& options = {});

}  // namespace toolbridge
