#pragma once

#include <string>
#include <string_view>

#include "conversion/table_judgement.hpp"
#include "update/table_update_preview.hpp"

namespace toolbridge {

struct table_update_options {
    // How both files are judged as text: strict UTF-8, or this code page check.
    code_page_check outside_code_page = nullptr;
};

// The machine's table with a library written into it: its bytes, and what changed.
struct updated_table {
    std::string bytes;
    table_update_preview preview;
};

// Writes a library exported by the CAM system (or written by --nogui) into the
// machine's latest tool table, in memory, for the control to import. The control's
// import replaces its whole table, so everything the library does not know stays as
// the table has it: every row is kept byte for byte but where the library's tool of
// that number goes in. Matched by tool number; the library gives the description
// and the diameter (in the table's unit, which its title gives), the machine keeps
// the Z offset it measured, both wears and its Max RPM. An empty pocket takes the
// library's tool as new; a pocket that holds another tool is a conflict and stays;
// where a match is unsure nothing is written. The result is in the table's own
// layout. The table is read first, then the library; either failing throws
// conversion_error naming that file (`table_name`, `library_name`) and the line.
updated_table update_table_text(std::string_view library_text, std::string_view table_text,
                                std::string_view library_name, std::string_view table_name,
                                const table_update_options& options = {});

// The new table is never written over the table it is made from (the table as the
// control exported it is the backup) nor over the library.
enum class replaced_input { table, library };

// Throws the conversion_error that refuses an output, `output_name`, which is the
// input `which`.
[[noreturn]] void refuse_output_over(replaced_input which, std::string_view output_name);

}  // namespace toolbridge
