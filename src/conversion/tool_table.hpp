// Which rows of a table become tools. find_table_flaws: the first bad byte and the
// first row wider than seven fields. for_each_tool_row: header skipped, short rows
// and rows whose numbers don't read skipped, each tool handed on as a tool_row of
// views and kept digits; for_each_tool_record and read_tool_records give
// tool_records. One reader of rows (visit_rows) is behind both the library
// (for_each_tool_row_in) and the report (for_each_table_row).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/tool_record.hpp"

namespace toolbridge {

// The fields of a tool row, and their positions; Z wear and diameter wear (4 and 5)
// are carried by the table but never used.
inline constexpr std::size_t tool_row_fields = 7;
enum field_position : std::size_t { num_at = 0, desc_at = 1, zoff_at = 2, diam_at = 3, rpm_at = 6 };

// What makes a whole table unusable, found in one pass before any row is converted.
struct table_flaws {
    // The first byte that is not valid UTF-8 (only looked for when asked).
    std::optional<std::size_t> invalid_utf8;
    // The first row with more than seven fields, described with its line.
    std::optional<std::string> wide_row;
    // Where rows begin, about every `piece_size` bytes when that was asked for: the
    // table can be converted in pieces from there (for_each_tool_row_in).
    std::vector<std::size_t> piece_starts;
};

// Goes through the whole text of a tool table once: counts the fields of every row
// and, with `check_utf8`, checks every byte as UTF-8 on the way.
table_flaws find_table_flaws(std::string_view table_text, bool check_utf8,
                             std::size_t piece_size = 0);

// Goes through the whole text of a tool table and calls `on_tool` for every row that
// describes a usable tool, in table order. The first record is the header and is
// skipped whatever it holds; rows with fewer than seven fields and rows whose
// numbers don't read are skipped; a row with more than seven fields throws
// std::runtime_error naming its line. Returns the number of tools found. The row
// handed out is valid only during the call.
std::size_t for_each_tool_row(std::string_view table_text,
                              const std::function<void(const tool_row&)>& on_tool);

// The same for one piece of the table: the rows that start at or after `begin` and
// before `end`. `begin` is 0 (the header is there and skipped) or one of the
// piece_starts of find_table_flaws; `end` is another, or the size of the table.
std::size_t for_each_tool_row_in(std::string_view table_text, std::size_t begin, std::size_t end,
                                 const std::function<void(const tool_row&)>& on_tool);

// Why a row after the header gives no tool, in the order the rows are judged.
enum class left_out_reason {
    too_few_fields,  // a blank line too: a record with no fields
    diameter_not_a_number,
    diameter_not_above_zero,  // zero, negative or nan
    z_offset_not_a_number,
    speed_not_a_number,
};

// A row that gives no tool, as the conversion read it: its fields are views into
// the table (or into the reader's own copies), valid only during the call.
struct left_out_row {
    std::size_t line = 0;
    left_out_reason reason = left_out_reason::too_few_fields;
    const std::vector<std::string_view>& fields;
};

// Every row after the header, in table order, judged as the conversion judges it:
// `on_tool` for each tool with the line its record starts on, `on_left_out` for every
// other row. The same reading as for_each_tool_row; throws as it does.
std::size_t for_each_table_row(
    std::string_view table_text,
    const std::function<void(const tool_row&, std::size_t line)>& on_tool,
    const std::function<void(const left_out_row&)>& on_left_out);

// The same with each tool copied into a tool_record.
std::size_t for_each_tool_record(std::string_view table_text,
                                 const std::function<void(const tool_record&)>& on_tool);

// All usable tools of a table at once.
std::vector<tool_record> read_tool_records(std::string_view table_text);

}  // namespace toolbridge
