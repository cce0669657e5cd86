/*
 * Turns a table_update_preview into text for people. table_update_summary counts the outcomes in
 * one line, and table_update_heading adds where the table came from and the line about measuring.
 * table_update_messages follows the heading with the warnings alone, for the command line.
 * table_update_as_text follows it with the warnings and then one entry per tool number, each named
 * by outcome_word. Texts taken from the files go through shown_safely or the append helpers with
 * the caller's `utf8`.
 */
#include "update/table_update_preview.hpp"

#include "conversion/report_text.hpp"

namespace toolbridge {

namespace {

std::string_view outcome_word(pocket_outcome outcome) {
    switch (outcome) {
        case pocket_outcome::added:
            return "new";
        case pocket_outcome::changed:
            return "changed";
        case pocket_outcome::unchanged:
            return "unchanged";
        case pocket_outcome::conflict:
            return "conflict";
        case pocket_outcome::not_written:
            return "not written";
    }
    // Reached only for a value outside the five named outcomes, which then gets an empty word.
    return {};
}

}  // namespace

std::string table_update_summary(const table_update_preview& preview) {
    // Only "conflict" changes with its count. A count of 1 gives "1 conflict, " and 0 or 2 give
    // "conflicts"; the other words stay the same for any count.
    return std::to_string(preview.added) + " new, " + std::to_string(preview.changed) +
           " changed, " + std::to_string(preview.unchanged) + " unchanged, " +
           std::to_string(preview.conflicts) +
           (preview.conflicts == 1 ? " conflict, " : " conflicts, ") +
           std::to_string(preview.not_written) + " not written";
}

std::string table_update_heading(const table_update_preview& preview) {
    return table_update_summary(preview) +
           (preview.exported_at.empty() ? ", from a table whose title gives no export time"
                                        : ", from the table exported " + preview.exported_at) +
           "\nImport the new table before measuring anything on the control, or export the "
           "table again: a tool measured since the export would get its old length back.\n";
}

std::string table_update_messages(const table_update_preview& preview, bool utf8) {
    std::string out = table_update_heading(preview);
    for (const std::string& warning : preview.warnings) {
        // Each warning is already a whole line, so one line break follows each. No per-tool lines
        // are written here.
        out += shown_safely(warning, utf8);
        out += '\n';
    }
    return out;
}

std::string table_update_as_text(const table_update_preview& preview, bool utf8) {
    std::string out = table_update_heading(preview);
    append_preview_warnings(out, preview.warnings, utf8);
    // With no tools, the text ends after the warnings, without the blank line that separates the
    // tool listing.
    if (preview.tools.empty()) {
        return out;
    }
    out += "\n";
    for (const pocket_in_preview& tool : preview.tools) {
        append_preview_tool(out, outcome_word(tool.outcome), tool.number, tool.description,
                            tool.table_line, tool.library_line, tool.changes, utf8);
    }
    return out;
}

}  // namespace toolbridge
