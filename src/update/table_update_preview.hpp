#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "update/update_preview.hpp"

namespace toolbridge {

// What writing a library into the machine's table does to one tool number.
enum class pocket_outcome {
    added,        // the library's tool in an empty pocket, or in a row of its own
    changed,      // the library's description or diameter over the machine's
    unchanged,    // the row stays byte for byte
    conflict,     // another tool is in the pocket: the row stays, with a warning
    not_written,  // a library tool that could not be written, with a warning
};

struct pocket_in_preview {
    pocket_outcome outcome = pocket_outcome::unchanged;
    std::string number;
    std::string description;            // the table's; the library's for a new tool
    std::size_t table_line = 0;         // 0: no row in the table (yet)
    std::size_t library_line = 0;       // 0: the library has no tool of this number
    std::vector<field_change> changes;  // "Description", "Diameter", "Max RPM"
};

// What a library written into the table does, made by the same reading that writes
// the new table: the tool numbers in the new table's order, then the library's tools
// that were not written and have no row; the warnings, each a whole line
// ("warning: ..."), in the order they were found.
struct table_update_preview {
    std::vector<pocket_in_preview> tools;
    std::vector<std::string> warnings;
    std::size_t added = 0;
    std::size_t changed = 0;
    std::size_t unchanged = 0;
    std::size_t conflicts = 0;
    std::size_t not_written = 0;
    // When the table was exported, from its title ("2026-12-17 10:00:00"); empty
    // when the title carries no time.
    std::string exported_at;
};

// "2 new, 3 changed, 995 unchanged, 1 conflict, 1 not written"
std::string table_update_summary(const table_update_preview& preview);

// The summary and where it comes from: "..., from the table exported
// 2026-12-17 10:00:00", with the line that says why nothing may be measured on the
// control in the meantime. Two lines, each ending in a line break.
std::string table_update_heading(const table_update_preview& preview);

// What the command line says when it wrote the new table: the heading and every
// warning, shown safely, each line ending in a line break.
std::string table_update_messages(const table_update_preview& preview, bool utf8);

// The preview as plain text, for a terminal or a details pane: the heading, the
// warnings, then one line per tool number and one more per changed field. The texts
// of both files are shown safely (shown_safely), `utf8` as there.
std::string table_update_as_text(const table_update_preview& preview, bool utf8);

}  // namespace toolbridge
