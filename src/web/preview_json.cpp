/*
 * Writes the JSON pieces that both previews share, appending to the caller's string. Every text
 * goes through append_json_string, so quotes, backslashes and control bytes are escaped, while
 * line numbers are written as bare integers.
 */
#include "web/preview_json.hpp"

#include "web/report_json.hpp"

namespace toolbridge {

void append_json_texts(std::string& out, const std::vector<std::string>& texts) {
    out.push_back('[');
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The comma goes before every element but the first, so an empty list gives [] and a
        // single text gives ["a"].
        out += i == 0 ? "" : ",";
        append_json_string(out, texts[i]);
    }
    out.push_back(']');
}

void append_preview_tool_json(std::string& out, std::string_view outcome, std::string_view number,
                              std::string_view description, std::size_t table_line,
                              std::size_t library_line, const std::vector<field_change>& changes) {
    out += "{\"outcome\":";
    append_json_string(out, outcome);
    out += ",\"number\":";
    append_json_string(out, number);
    out += ",\"description\":";
    append_json_string(out, description);
    // A line of 0 is written as 0 rather than left out as the text preview does, so 0 still marks
    // a tool that is not on that side.
    out += ",\"tableLine\":" + std::to_string(table_line) +
           ",\"libraryLine\":" + std::to_string(library_line) + ",\"changes\":[";
    for (std::size_t c = 0; c < changes.size(); ++c) {
        out += c == 0 ? "{\"column\":" : ",{\"column\":";
        append_json_string(out, changes[c].column);
        out += ",\"old\":";
        append_json_string(out, changes[c].old_value);
        out += ",\"new\":";
        append_json_string(out, changes[c].new_value);
        out += ",\"unit\":";
        append_json_string(out, changes[c].unit);
        out.push_back('}');
    }
    out += "]}";
}

}  // namespace toolbridge
