/*
 * Reads a control's tool table for an update. It refuses a tool library, anything judge_table
 * refuses, and any table the control itself would not import. Each record whose number cell is a
 * whole number becomes a row holding its byte span, line, fields and the values an update
 * compares. Other lines are skipped but remain in text. All rows are collected before their values
 * are read, because the column count, four or seven, depends on the widest record in the whole
 * table. The unit comes from the title's metric flag, and the line end from the first line end
 * found.
 */
#include "update/machine_table.hpp"

#include <algorithm>
#include <optional>

#include "conversion/conversion_error.hpp"
#include "conversion/csv_records.hpp"
#include "update/exported_library.hpp"
#include "update/tool_matching.hpp"

namespace toolbridge {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// The first line end of the text, which the control uses throughout.
std::string line_end_of(std::string_view text) {
    // Example: "A\r\nB" finds '\r' at 1 followed by '\n', giving "\r\n"; text with no line end
    // also gets "\r\n".
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) {
        return "\r\n";
    }
    if (text[at] == '\r') {
        return at + 1 < text.size() && text[at + 1] == '\n' ? "\r\n" : "\r";
    }
    return "\n";
}

// Where the record that ends at `end` stops before its line end.
std::size_t content_end_of(std::string_view text, std::size_t begin, std::size_t end) {
    // Strips a trailing "\n" and then a "\r", so "\r\n", "\n" and a lone "\r" all go; a record
    // spanning 10 to 15 that ends in "\r\n" stops at 13.
    if (end > begin && text[end - 1] == '\n') {
        --end;
    }
    if (end > begin && text[end - 1] == '\r') {
        --end;
    }
    return end;
}

void refuse_what_the_control_refuses(std::string_view text, const table_title& title,
                                     std::string_view name) {
    // Only a mill table returns; every other path below throws, and the message depends on the
    // cause.
    if (title.is_mill_table) {
        return;
    }
    // If the table becomes a mill table once the mark is removed, the mark alone is the fault, and
    // the message says so instead of quoting a first cell that starts with the mark.
    if (text.starts_with(byte_order_mark) &&
        read_table_title(text.substr(byte_order_mark.size())).is_mill_table) {
        throw conversion_error(std::string(name) +
                               ": the table starts with a byte-order mark, and the control "
                               "refuses to import a table with one; use the table as the "
                               "control exported it");
    }
    csv_cursor cursor{text};
    csv_field_views title_record;
    // The first cell of the first record is quoted in the message; an empty record quotes "".
    next_csv_fields(cursor, title_record);
    const std::string first_cell =
        title_record.fields.empty() ? std::string() : std::string(title_record.fields[0]);
    throw conversion_error(std::string(name) + ": line 1: the first cell is \"" + first_cell +
                           "\", and the control imports only a table whose first cell starts "
                           "with \"Mill\" (a mill tool table as it exports one)");
}

void read_row_values(machine_row& row, std::size_t columns) {
    const std::vector<std::string>& fields = row.fields;
    // The description is read whenever its column exists, even in a row too short for the numbers.
    if (fields.size() > description_column) {
        row.description = std::string(trim_white_space(fields[description_column]));
    }
    if (fields.size() < columns) {
        return;
    }
    const std::optional<table_number> z_offset = read_table_number(fields[z_offset_column]);
    const std::optional<table_number> diameter = read_table_number(fields[diameter_column]);
    // With no max rpm column, a default table_number is used, so a four-column table never fails
    // on that column.
    const std::optional<table_number> max_rpm = columns > max_rpm_column
                                                    ? read_table_number(fields[max_rpm_column])
                                                    : std::optional<table_number>(table_number{});
    // readable is set only when all three numbers parse; otherwise the row's numeric fields are
    // left as they were.
    if (!z_offset || !diameter || !max_rpm) {
        return;
    }
    row.readable = true;
    row.z_offset = *z_offset;
    row.diameter = *diameter;
    row.max_rpm = *max_rpm;
    const auto is_zero = [](std::string_view cell) {
        const std::optional<double> value = parse_number(cell);
        return value && *value == 0;
    };
    // An empty pocket has no description, a zero diameter and a zero Z offset, plus two wear cells
    // that parse as zero when the wear columns exist; a blank wear cell does not count as zero.
    row.empty_pocket = row.description.empty() && diameter->value == 0 && z_offset->value == 0 &&
                       (columns <= z_wear_column ||
                        (is_zero(fields[z_wear_column]) && is_zero(fields[diameter_wear_column])));
}

}  // namespace

bool is_whole_number(std::string_view cell) {
    cell = trim_white_space(cell);
    // Only digits, after trimming: "12" passes, while "", "-1" and "1.5" do not.
    return !cell.empty() &&
           std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; });
}

machine_table read_machine_table(std::string_view text, std::string_view name,
                                 code_page_check outside_code_page) {
    // Before the judging, which would only find its rows too wide for a table.
    if (has_tool_library_header(text)) {
        throw conversion_error(std::string(name) +
                               ": this is a tool library, not the control's tool table; export "
                               "the tool table from the control");
    }
    // judge_table throws on anything a conversion refuses, so the steps below can assume the table
    // reads.
    judge_table(text, name, 0, outside_code_page);
    machine_table table;
    table.text = text;
    table.title = read_table_title(text);
    refuse_what_the_control_refuses(text, table.title, name);
    table.unit = table.title.says_metric ? length_unit::millimeters : length_unit::inches;
    table.line_end = line_end_of(text);

    csv_cursor cursor{text};
    csv_field_views record;
    // The title is consumed first so it is never taken for a row.
    next_csv_fields(cursor, record);  // the title
    std::size_t widest = 0;
    while (cursor.position < text.size()) {
        const std::size_t begin = cursor.position;
        next_csv_fields(cursor, record);
        widest = std::max(widest, record.fields.size());
        if (record.fields.empty() || !is_whole_number(record.fields[number_column])) {
            continue;  // the headings, a blank line, a note: kept where they are
        }
        machine_row row;
        row.line = record.line;
        row.begin = begin;
        // end includes the line end and content_end excludes it, so a row's content can be
        // replaced while its line end is kept.
        row.end = cursor.position;
        row.content_end = content_end_of(text, begin, cursor.position);
        row.number = matching_number(record.fields[number_column]);
        row.fields.assign(record.fields.begin(), record.fields.end());
        table.rows.push_back(std::move(row));
    }
    // Older controls write four columns; a table none of whose rows is wider is one
    // of theirs, and is written back so.
    table.columns = widest == 4 ? 4 : 7;
    for (machine_row& row : table.rows) {
        read_row_values(row, table.columns);
    }
    return table;
}

}  // namespace toolbridge
