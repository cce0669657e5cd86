/*
 * Turns an update_preview into plain text by appending to one growing string: preview_as_text
 * writes the summary counts, then the warnings, then for each tool an outcome line followed by one
 * indented line per changed field. Every text taken from the table or the library goes through
 * shown_safely with the caller's utf8 flag, while counts, line numbers and the fixed words are
 * appended as they are.
 */
#include "update/update_preview.hpp"

#include "conversion/report_text.hpp"

namespace toolbridge {

namespace {

// Gives the word that leads each tool's line; added reads "new", the same word update_summary uses
// for its count. The empty return after the switch is reached only for a value outside the four
// enumerators.
std::string_view outcome_word(tool_outcome outcome) {
    switch (outcome) {
        case tool_outcome::added:
            return "new";
        case tool_outcome::changed:
            return "changed";
        case tool_outcome::unchanged:
            return "unchanged";
        case tool_outcome::only_in_library:
            return "only in the library";
    }
    return {};
}

std::string where(std::size_t table_line, std::size_t library_line) {
    std::string text;
    if (table_line != 0) {
        text += "table line ";
        text += std::to_string(table_line);
    }
    if (library_line != 0) {
        text += text.empty() ? "library line " : ", library line ";
        text += std::to_string(library_line);
    }
    return text;
}

}  // namespace

std::string shown_change_value(const std::string& value, const std::string& unit, bool utf8) {
    // An empty cell shown as such, rather than as nothing after the arrow.
    if (value.empty()) {
        return "(empty)";
    }
    // The unit follows after a space only for a length column, so "0.25" with "in" shows as "0.25
    // in" and a column with no unit stays bare.
    std::string shown = shown_safely(value, utf8);
    if (!unit.empty()) {
        shown += ' ';
        shown += unit;
    }
    return shown;
}

void append_preview_warnings(std::string& out, const std::vector<std::string>& warnings,
                             bool utf8) {
    // Returning early keeps the blank line out when there are no warnings, so the summary is
    // followed directly by the tools.
    if (warnings.empty()) {
        return;
    }
    out += "\n";
    for (const std::string& warning : warnings) {
        out += shown_safely(warning, utf8);
        out += '\n';
    }
}

void append_preview_tool(std::string& out, std::string_view outcome, const std::string& number,
                         const std::string& description, std::size_t table_line,
                         std::size_t library_line, const std::vector<field_change>& changes,
                         bool utf8) {
    out += outcome;
    out += ": tool ";
    out += shown_safely(number, utf8);
    if (!description.empty()) {
        out += ' ';
        out += shown_safely(description, utf8);
    }
    out += " (";
    out += where(table_line, library_line);
    out += ")\n";
    for (const field_change& change : changes) {
        out += "    ";
        out += shown_safely(change.column, utf8);
        out += ": ";
        out += shown_change_value(change.old_value, change.unit, utf8);
        out += " -> ";
        out += shown_change_value(change.new_value, change.unit, utf8);
        out += '\n';
    }
}

std::string update_summary(const update_preview& preview) {
    return std::to_string(preview.added) + " new, " + std::to_string(preview.changed) +
           " changed, " + std::to_string(preview.unchanged) + " unchanged, " +
           std::to_string(preview.only_in_library) + " only in the library";
}

std::string preview_as_text(const update_preview& preview, bool utf8) {
    std::string out = update_summary(preview) + "\n";
    append_preview_warnings(out, preview.warnings, utf8);
    // With no tools the text ends after the summary and any warnings, without the blank line that
    // would separate the tool list.
    if (preview.tools.empty()) {
        return out;
    }
    out += "\n";
    // Piece by piece: the preview of a large library lists thousands of tools.
    for (const tool_in_preview& tool : preview.tools) {
        append_preview_tool(out, outcome_word(tool.outcome), tool.number, tool.description,
                            tool.table_line, tool.library_line, tool.changes, utf8);
    }
    return out;
}

}  // namespace toolbridge
