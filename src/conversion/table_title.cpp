/*
 * Reads only the first CSV record of a table: its first cell sets the mill-table, metric and inch
 * flags, and its second cell, kept only for a mill table, gives the shortened export time.
 */
#include "conversion/table_title.hpp"

#include <algorithm>
#include <cctype>

#include "conversion/csv_records.hpp"
#include "conversion/numbers.hpp"

namespace toolbridge {

namespace {

// A match anywhere in the text counts, so "(Metric)" or "METRIC" in the first cell both set
// says_metric.
bool contains_ignoring_case(std::string_view text, std::string_view word) {
    const auto found =
        std::search(text.begin(), text.end(), word.begin(), word.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    return found != text.end();
}

// "2026-12-17 10:00:00.123456 - v1" -> "2026-12-17 10:00:00": the version after the
// dash and the fraction of a second say nothing a user needs.
std::string export_time(std::string_view cell) {
    cell = trim_white_space(cell);
    if (const std::size_t dash = cell.find(" - "); dash != std::string_view::npos) {
        cell = trim_white_space(cell.substr(0, dash));
    }
    // The fraction is cut only when everything after the last point is digits and a colon comes
    // before it: "10:00:00.123456" loses ".123456", while "17.12.2026" with no time keeps its
    // points.
    if (const std::size_t point = cell.rfind('.');
        point != std::string_view::npos && point + 1 < cell.size() &&
        std::all_of(cell.begin() + static_cast<std::ptrdiff_t>(point) + 1, cell.end(),
                    [](char c) { return c >= '0' && c <= '9'; }) &&
        cell.substr(0, point).find(':') != std::string_view::npos) {
        cell = cell.substr(0, point);
    }
    return std::string(cell);
}

}  // namespace

table_title read_table_title(std::string_view table_text) {
    table_title title;
    csv_cursor cursor{table_text};
    csv_field_views record;
    if (!next_csv_fields(cursor, record) || record.fields.empty()) {
        return title;
    }
    const std::string_view first = record.fields[0];
    title.is_mill_table = first.starts_with("Mill");
    title.says_metric = contains_ignoring_case(first, "metric");
    // An exact match after trimming, so "Mill Tool Table (metric)" or any extra word leaves
    // says_inches false.
    title.says_inches = trim_white_space(first) == "Mill Tool Table";
    if (title.is_mill_table && record.fields.size() >= 2) {
        title.exported_at = export_time(record.fields[1]);
    }
    return title;
}

}  // namespace toolbridge
