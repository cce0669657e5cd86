#include "conversion/tool_table.hpp"

#include <stdexcept>
#include <string>

#include "conversion/csv_records.hpp"
#include "conversion/numbers.hpp"

namespace toolbridge {

namespace {

constexpr std::size_t tool_row_fields = 7;

// Positions of the fields of a tool row; Z wear and diameter wear (4 and 5) are
// carried by the table but never used.
enum field_position : std::size_t { num_at = 0, desc_at = 1, zoff_at = 2, diam_at = 3, rpm_at = 6 };

// Fills `tool` from a seven-field row, or returns false when the row is no usable
// tool. The diameter is judged first; an unreadable Z offset or spindle speed also
// drops the row.
bool read_tool_row(const std::vector<std::string>& fields, tool_record& tool) {
    const std::optional<double> diam = parse_number(fields[diam_at]);
    if (!diam || !(*diam > 0)) {  // also drops nan
        return false;
    }
    const std::optional<double> zoff = parse_number(fields[zoff_at]);
    const std::optional<double> rpm = parse_number(fields[rpm_at]);
    if (!zoff || !rpm) {
        return false;
    }
    tool.num.assign(trim_white_space(fields[num_at]));
    tool.desc.assign(trim_white_space(fields[desc_at]));
    tool.zoff = *zoff;
    tool.diam = *diam;
    tool.rpm = *rpm;
    return true;
}

void check_row_width(const csv_record& record) {
    const std::size_t fields = record.fields.size();
    if (fields > tool_row_fields) {
        throw std::runtime_error("line " + std::to_string(record.line) + " has " +
                                 std::to_string(fields) + " fields; a tool table row has " +
                                 std::to_string(tool_row_fields));
    }
}

}  // namespace

void check_tool_table_rows(std::string_view table_text) {
    csv_cursor cursor{table_text};
    csv_record record;
    next_csv_record(cursor, record);  // the header may be as wide as it likes
    while (next_csv_record(cursor, record)) {
        check_row_width(record);
    }
}

std::size_t for_each_tool_record(std::string_view table_text,
                                 const std::function<void(const tool_record&)>& on_tool) {
    csv_cursor cursor{table_text};
    csv_record record;
    if (!next_csv_record(cursor, record)) {
        return 0;
    }
    // The first record is the header, whatever it holds.
    std::size_t count = 0;
    tool_record tool;
    while (next_csv_record(cursor, record)) {
        check_row_width(record);
        if (record.fields.size() == tool_row_fields && read_tool_row(record.fields, tool)) {
            on_tool(tool);
            ++count;
        }
    }
    return count;
}

std::vector<tool_record> read_tool_records(std::string_view table_text) {
    std::vector<tool_record> tools;
    for_each_tool_record(table_text, [&tools](const tool_record& tool) { tools.push_back(tool); });
    return tools;
}

}  // namespace toolbridge
