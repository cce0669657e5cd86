/*
 * Turns the text of a tool table into tools. visit_rows walks the CSV records from a start offset,
 * skipping the header only when it starts at 0, and throws on a row wider than seven fields. Every
 * other row goes either to on_tool as a tool_row or to on_left_out with the first check it fails.
 * The public walkers all wrap visit_rows: for_each_tool_row_in drops left-out rows,
 * for_each_table_row passes both kinds on, and for_each_tool_record copies each view-based row
 * into a tool_record. find_table_flaws only reports the shape scan's first wide row and bad byte.
 */
#include "conversion/tool_table.hpp"

#include <stdexcept>
#include <string>
#include <utility>

#include "conversion/csv_records.hpp"
#include "conversion/numbers.hpp"

namespace toolbridge {

namespace {

std::string describe_wide_row(std::size_t line, std::size_t fields) {
    return "line " + std::to_string(line) + " has " + std::to_string(fields) +
           " fields; a tool table row has " + std::to_string(tool_row_fields);
}

// Fills `tool` from a seven-field row and gives nothing, or gives why the row is no
// usable tool. The diameter is judged first; an unreadable Z offset or spindle speed
// also drops the row.
std::optional<left_out_reason> read_tool_row(const std::vector<std::string_view>& fields,
                                             tool_row& tool) {
    // The checks run in the order of left_out_reason, so a row with both a bad diameter and a bad
    // Z offset is reported as diameter_not_a_number.
    const std::optional<table_number> diam = read_table_number(fields[diam_at]);
    if (!diam) {
        return left_out_reason::diameter_not_a_number;
    }
    // The negated test, rather than value <= 0, is what catches nan, since every comparison with
    // nan is false.
    if (!(diam->value > 0)) {  // also drops nan
        return left_out_reason::diameter_not_above_zero;
    }
    const std::optional<table_number> zoff = read_table_number(fields[zoff_at]);
    if (!zoff) {
        return left_out_reason::z_offset_not_a_number;
    }
    const std::optional<table_number> rpm = read_table_number(fields[rpm_at]);
    if (!rpm) {
        return left_out_reason::speed_not_a_number;
    }
    // Nothing is written into `tool` until every number has read, so a rejected row never leaves
    // it half filled; the texts stay views into the table.
    tool.num = trim_white_space(fields[num_at]);
    tool.desc = trim_white_space(fields[desc_at]);
    tool.zoff = *zoff;
    tool.diam = *diam;
    tool.rpm = *rpm;
    return std::nullopt;
}

// The one reading of the rows, for the library and for the report alike. A template,
// so that the library's reading, which has nothing to do for a left-out row, pays
// nothing for the report's.
template <typename tool_function, typename left_out_function>
std::size_t visit_rows(std::string_view table_text, std::size_t begin, std::size_t end,
                       const tool_function& on_tool, const left_out_function& on_left_out) {
    csv_cursor cursor{table_text, begin};
    csv_field_views record;
    // The first record is the header, whatever it holds.
    if (begin == 0 && !next_csv_fields(cursor, record)) {
        return 0;
    }
    std::size_t count = 0;
    // One tool_row is reused for every row, so the reference on_tool gets is overwritten by the
    // next row.
    tool_row tool;
    // The position is tested before each read, so a record that begins before `end` is read whole,
    // and records beginning at or after `end` are left to the next piece.
    while (cursor.position < end && next_csv_fields(cursor, record)) {
        const std::size_t fields = record.fields.size();
        // A wide row ends the whole walk with an exception, after on_tool may already have been
        // called for earlier rows.
        if (fields > tool_row_fields) {
            throw std::runtime_error(describe_wide_row(record.line, fields));
        }
        if (fields < tool_row_fields) {
            on_left_out(left_out_row{record.line, left_out_reason::too_few_fields, record.fields});
            continue;
        }
        if (const std::optional<left_out_reason> reason = read_tool_row(record.fields, tool)) {
            on_left_out(left_out_row{record.line, *reason, record.fields});
            continue;
        }
        on_tool(tool, record.line);
        ++count;
    }
    return count;
}

}  // namespace

table_flaws find_table_flaws(std::string_view table_text, bool check_utf8, std::size_t piece_size) {
    csv_shape shape = scan_csv_shape(table_text, tool_row_fields, check_utf8, piece_size);
    table_flaws flaws;
    flaws.piece_starts = std::move(shape.piece_starts);
    flaws.invalid_utf8 = shape.invalid_utf8;
    if (shape.wide_record_line != 0) {
        flaws.wide_row = describe_wide_row(shape.wide_record_line, shape.wide_record_fields);
    }
    return flaws;
}

std::size_t for_each_tool_row(std::string_view table_text,
                              const std::function<void(const tool_row&)>& on_tool) {
    return for_each_tool_row_in(table_text, 0, table_text.size(), on_tool);
}

std::size_t for_each_tool_row_in(std::string_view table_text, std::size_t begin, std::size_t end,
                                 const std::function<void(const tool_row&)>& on_tool) {
    return visit_rows(
        table_text, begin, end, [&on_tool](const tool_row& tool, std::size_t) { on_tool(tool); },
        [](const left_out_row&) {});
}

std::size_t for_each_table_row(
    std::string_view table_text,
    const std::function<void(const tool_row&, std::size_t line)>& on_tool,
    const std::function<void(const left_out_row&)>& on_left_out) {
    return visit_rows(table_text, 0, table_text.size(), on_tool, on_left_out);
}

std::size_t for_each_tool_record(std::string_view table_text,
                                 const std::function<void(const tool_record&)>& on_tool) {
    // One tool_record is reused, its strings reassigned for each row, so on_tool must copy it to
    // keep it, as read_tool_records does.
    tool_record record;
    return for_each_tool_row(table_text, [&](const tool_row& tool) {
        record.num.assign(tool.num);
        record.desc.assign(tool.desc);
        record.zoff = tool.zoff.value;
        record.diam = tool.diam.value;
        record.rpm = tool.rpm.value;
        on_tool(record);
    });
}

std::vector<tool_record> read_tool_records(std::string_view table_text) {
    std::vector<tool_record> tools;
    for_each_tool_record(table_text, [&tools](const tool_record& tool) { tools.push_back(tool); });
    return tools;
}

}  // namespace toolbridge
