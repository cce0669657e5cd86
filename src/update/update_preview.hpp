// update_preview, what happens to each tool and each changed field, with the
// warnings; update_summary ("3 new, 2 changed, 27 unchanged, 1 only in the
// library") and preview_as_text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace toolbridge {

// What an update does to one tool.
enum class tool_outcome {
    added,            // in the table only: appended with the default preset
    changed,          // in both, and the machine's values differ
    unchanged,        // in both, and equal: its rows are written exactly as read
    only_in_library,  // kept as it is
};

// One column of a changed tool, by its label in the library's header ("Diameter"),
// with its old text and its new one; for a length, the tool's unit ("in" or "mm"),
// since one library mixes both and its cells hold bare numbers.
struct field_change {
    std::string column;
    std::string old_value;
    std::string new_value;
    std::string unit = {};  // empty for a column that is no length
};

// A cell of a change as the preview shows it: "(empty)", or the text and its unit.
std::string shown_change_value(const std::string& value, const std::string& unit, bool utf8);

struct tool_in_preview {
    tool_outcome outcome = tool_outcome::unchanged;
    std::string number;
    std::string description;       // the table's, or the library's for a tool only there
    std::size_t table_line = 0;    // 0: not in the table
    std::size_t library_line = 0;  // 0: not in the library (yet)
    std::vector<field_change> changes;
};

// What an update of a library from a table does, tool by tool, made by the same
// reading that writes the updated library: the table's tools in table order, then
// the tools only in the library in library order; and the warnings, each a whole line
// ("warning: ..."), in that order too.
struct update_preview {
    std::vector<tool_in_preview> tools;
    std::vector<std::string> warnings;
    std::size_t added = 0;
    std::size_t changed = 0;
    std::size_t unchanged = 0;
    std::size_t only_in_library = 0;
};

// "3 new, 2 changed, 27 unchanged, 1 only in the library"
std::string update_summary(const update_preview& preview);

// A preview's warnings as text, after a blank line, each shown safely; nothing when
// there are none.
void append_preview_warnings(std::string& out, const std::vector<std::string>& warnings, bool utf8);

// One tool of a preview as text: "changed: tool 5 1/4 DRILL (table line 7, library
// line 12)" and a line per changed field, "    Diameter: 0.25 -> 0.3125"; a line of
// 0 is left out. The texts are shown safely (shown_safely), `utf8` as there.
void append_preview_tool(std::string& out, std::string_view outcome, const std::string& number,
                         const std::string& description, std::size_t table_line,
                         std::size_t library_line, const std::vector<field_change>& changes,
                         bool utf8);

// The preview as plain text, for a terminal or a details pane: the summary, the
// warnings, then one line per tool and one more per changed column. The library's
// and the table's texts are shown safely (shown_safely), `utf8` as there.
std::string preview_as_text(const update_preview& preview, bool utf8);

}  // namespace toolbridge
