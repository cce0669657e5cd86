#include "update/update_preview.hpp"

#include "conversion/report_text.hpp"

namespace toolbridge {

namespace {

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

std::string where(const tool_in_preview& tool) {
    std::string text;
    if (tool.table_line != 0) {
        text += "table line ";
        text += std::to_string(tool.table_line);
    }
    if (tool.library_line != 0) {
        text += text.empty() ? "library line " : ", library line ";
        text += std::to_string(tool.library_line);
    }
    return text;
}

}  // namespace

std::string shown_change_value(const std::string& value, const std::string& unit, bool utf8) {
    // An empty cell shown as such, rather than as nothing after the arrow.
    if (value.empty()) {
        return "(empty)";
    }
    std::string shown = shown_safely(value, utf8);
    if (!unit.empty()) {
        shown += ' ';
        shown += unit;
    }
    return shown;
}

std::string update_summary(const update_preview& preview) {
    return std::to_string(preview.added) + " new, " + std::to_string(preview.changed) +
           " changed, " + std::to_string(preview.unchanged) + " unchanged, " +
           std::to_string(preview.only_in_library) + " only in the library";
}

std::string preview_as_text(const update_preview& preview, bool utf8) {
    std::string out = update_summary(preview) + "\n";
    if (!preview.warnings.empty()) {
        out += "\n";
        for (const std::string& warning : preview.warnings) {
            out += shown_safely(warning, utf8);
            out += '\n';
        }
    }
    if (preview.tools.empty()) {
        return out;
    }
    out += "\n";
    // Piece by piece: the preview of a large library lists thousands of tools.
    for (const tool_in_preview& tool : preview.tools) {
        out += outcome_word(tool.outcome);
        out += ": tool ";
        out += shown_safely(tool.number, utf8);
        if (!tool.description.empty()) {
            out += ' ';
            out += shown_safely(tool.description, utf8);
        }
        out += " (";
        out += where(tool);
        out += ")\n";
        for (const field_change& change : tool.changes) {
            out += "    ";
            out += shown_safely(change.column, utf8);
            out += ": ";
            out += shown_change_value(change.old_value, change.unit, utf8);
            out += " -> ";
            out += shown_change_value(change.new_value, change.unit, utf8);
            out += '\n';
        }
    }
    return out;
}

}  // namespace toolbridge
