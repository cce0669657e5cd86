/*
 * Builds the page's report JSON in one string. report_as_json opens the object with the summary,
 * and every later member goes through an append_member overload that writes its own leading comma.
 * Tool rows and left-out rows carry different members, chosen by is_tool, and a tool's guessed
 * flags become a list of keys.
 */
#include "web/report_json.hpp"

#include <cstddef>
#include <string_view>
#include <utility>

#include "conversion/report_text.hpp"

namespace toolbridge {

void append_json_string(std::string& out, std::string_view text) {
    constexpr std::string_view hex = "0123456789abcdef";
    out.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20) {
            out += "\\u00";
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

namespace {

// Each overload starts with a comma, so it may only follow a member that is already written; the
// object is opened with "summary" for that reason.
void append_member(std::string& out, std::string_view name, std::string_view text) {
    out += ",\"";
    out += name;
    out += "\":";
    append_json_string(out, text);
}

void append_member(std::string& out, std::string_view name, std::size_t number) {
    out += ",\"";
    out += name;
    out += "\":";
    out += std::to_string(number);
}

void append_member(std::string& out, std::string_view name, bool yes) {
    out += ",\"";
    out += name;
    out += yes ? "\":true" : "\":false";
}

// The keys of the values the library guessed: ["type","flutes"].
void append_guessed(std::string& out, const guessed_values& guessed) {
    // The flags are listed in a fixed order, so the keys always come out in that order whichever
    // of them are set; with none set the member is "guessed":[].
    const std::pair<bool, std::string_view> keys[] = {
        {guessed.tool_type, "type"},
        {guessed.material, "material"},
        {guessed.flutes, "flutes"},
        {guessed.flute_length, "fluteLength"},
        {guessed.overall_length, "overallLength"},
    };
    out += ",\"guessed\":[";
    bool first = true;
    for (const auto& [is_guessed, key] : keys) {
        if (is_guessed) {
            out += first ? "" : ",";
            append_json_string(out, key);
            first = false;
        }
    }
    out.push_back(']');
}

}  // namespace

std::string report_as_json(const table_report& report) {
    std::string out = "{\"summary\":";
    append_json_string(out, report_summary(report));
    append_member(out, "guessedNote", guessed_note);
    append_member(out, "toolCount", report.tool_count);
    append_member(out, "emptyPockets", report.empty_pockets);
    append_member(out, "columnHeadings", report.column_headings);
    append_member(out, "leftOut", report.left_out);
    append_member(out, "warningCount", report.warning_count);
    append_member(out, "warningsNotListed", report.warnings_not_listed);
    append_member(out, "rowsNotListed", report.rows_not_listed);
    out += table_looks_metric(report) ? ",\"looksMetric\":true" : ",\"looksMetric\":false";
    out += report.unit_from_title ? ",\"unitFromTitle\":true" : ",\"unitFromTitle\":false";
    out += ",\"warnings\":[";
    for (std::size_t i = 0; i < report.warnings.size(); ++i) {
        // Each warning and row object starts with "line" written by hand, because append_member
        // would put a comma before the object's first member.
        out += i == 0 ? "{\"line\":" : ",{\"line\":";
        out += std::to_string(report.warnings[i].line);
        append_member(out, "text", report.warnings[i].text);
        out.push_back('}');
    }
    out += "],\"rows\":[";
    for (std::size_t i = 0; i < report.rows.size(); ++i) {
        const report_row& row = report.rows[i];
        out += i == 0 ? "{\"line\":" : ",{\"line\":";
        out += std::to_string(row.line);
        append_member(out, "number", row.number);
        append_member(out, "description", row.description);
        // A tool row carries the tool's values and its guessed list, and any other row only why it
        // was left out and whether it was an empty pocket or column headings, so the two kinds
        // differ in which keys they carry.
        if (row.is_tool) {
            append_member(out, "type", row.tool_type);
            append_member(out, "material", row.material);
            append_member(out, "flutes", row.flutes);
            append_member(out, "fluteLength", row.flute_length);
            append_member(out, "cornerRadius", row.corner_radius);
            append_member(out, "diameter", row.diameter);
            append_member(out, "overallLength", row.overall_length);
            append_member(out, "maxRpm", row.max_rpm);
            append_guessed(out, row.guessed);
        } else {
            append_member(out, "leftOut", row.left_out);
            append_member(out, "emptyPocket", row.empty_pocket);
            append_member(out, "columnHeadings", row.column_headings);
        }
        out.push_back('}');
    }
    out += "]}";
    return out;
}

}  // namespace toolbridge
