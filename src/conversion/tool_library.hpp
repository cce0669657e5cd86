// The tool library's 173 columns as one numbered table in file order (row_plan:
// literals and the values derived from a tool), append_library_header,
// write_library_row (each distinct value rendered once, then literals and values
// laid out by block copies; library_row_bound says how much room a row needs) and
// append_library_row, the same for one tool_record. What depends on the unit
// (tool_unit, the fixed cutting data, the surface speed's feet or metres, the inch
// added to the flute length for an overall length) is one table, `units`, whose
// millimetre column is the inch column at exactly 25.4 mm to the inch; a row plan
// is made for each unit. read_tool is the one reading of a tool, which the report
// shares.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "conversion/length_unit.hpp"
#include "conversion/numbers.hpp"
#include "conversion/tool_record.hpp"

namespace toolbridge {

// The number of columns of a tool library file.
inline constexpr int library_column_count = 173;

// Two of the fixed cutting data that every tool gets, whatever its table says: the
// report warns where they do not suit the tool.
inline constexpr int library_spindle_speed = 5000;   // rpm
inline constexpr int library_drill_tip_angle = 118;  // degrees, for drills

// Appends the header record, CR LF included.
void append_library_header(std::string& out);

// What writing rows remembers from one row to the next: the texts of the doubles
// written so far. One per conversion; large, so better not on a small stack.
struct library_rendering {
    double_texts doubles;
    std::vector<char> scratch;  // the texts of one row before they are placed
};

// What the description rules and the table's numbers give one tool: the values the
// library row is made of, and that the report of a conversion shows.
struct tool_reading {
    std::string_view tool_type;
    std::string_view material;
    std::string_view flutes;  // the count's decimal digits (parse_flutes)
    double flute_length = 0;
    double corner_radius = 0;
    double overall_length = 0;
};

// In `unit`, the table's and the library's.
tool_reading read_tool(const tool_row& tool, length_unit unit = length_unit::inches);

// The most bytes that write_library_row may touch for `tool`, in either unit.
std::size_t library_row_bound(const tool_row& tool);

// Writes the library record of one tool, CR LF included, into `out`, which has room
// for library_row_bound(tool) bytes, and returns the end of the record. The tool's
// numbers are in `unit`, and so is the record (its tool_unit, lengths, feeds and
// surface speed).
char* write_library_row(char* out, const tool_row& tool, library_rendering& memo,
                        length_unit unit = length_unit::inches);

// Appends the library record of one tool, CR LF included.
void append_library_row(std::string& out, const tool_record& tool);

}  // namespace toolbridge
