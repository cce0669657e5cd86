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
        text = "table line " + std::to_string(tool.table_line);
    }
    if (tool.library_line != 0) {
        text += (text.empty() ? "" : ", ") + std::string("library line ") +
                std::to_string(tool.library_line);
    }
    return text;
}

}  // namespace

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
            out += shown_safely(warning, utf8) + "\n";
        }
    }
    if (preview.tools.empty()) {
        return out;
    }
    out += "\n";
    for (const tool_in_preview& tool : preview.tools) {
        out +=
            std::string(outcome_word(tool.outcome)) + ": tool " + shown_safely(tool.number, utf8);
        if (!tool.description.empty()) {
            out += " " + shown_safely(tool.description, utf8);
        }
        out += " (" + where(tool) + ")\n";
        for (const field_change& change : tool.changes) {
            out += "    " + shown_safely(change.column, utf8) + ": " +
                   shown_safely(change.old_value, utf8) + " -> " +
                   shown_safely(change.new_value, utf8) + "\n";
        }
    }
    return out;
}

}  // namespace toolbridge
