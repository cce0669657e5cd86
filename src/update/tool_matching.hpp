// match_tools: by tool number (matching_number: 5 and 05 are one), then, where
// several tools share it, by description, then by diameter in the tool's own unit;
// a number that cannot be told apart is left alone with a warning. same_length: a
// length is the same when it converts to the same measure or lies within the last
// digit a machine's table carries (0.0001 in, 0.001 mm), so that the 0.2362 of a 6
// mm tool is no change.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "conversion/numbers.hpp"
#include "update/exported_library.hpp"
#include "update/length_conversion.hpp"

namespace toolbridge {

// A tool of the machine's table as an update reads it: the conversion's reading of
// the row, copied out of the table.
struct table_tool {
    std::size_t line = 0;
    std::string number;  // white space trimmed
    std::string description;
    table_number z_offset;
    table_number diameter;
    table_number speed;
};

// The number two tools are matched by: the trimmed text, and for a whole number its
// digits without leading zeros, so that 5 and 05 are the same tool number.
std::string matching_number(std::string_view number);

// Whether two descriptions name the same tool: the same text once white space at
// either end is trimmed, with ( and ) the same as [ and ], since the control's editor
// turns the one into the other.
bool same_description(std::string_view a, std::string_view b);

// The kind of tool the conversion's rules read from a description ("drill", "flat
// end mill"), or nothing where the description names none and the rules fall back
// on a flat end mill.
std::optional<std::string_view> named_tool_type(std::string_view description);

// Whether a library's text holds the same measure as `value`: the same number to
// twelve significant digits (a double carries about sixteen; a length converted
// between inches and millimetres loses the last of them).
bool same_measure(std::string_view library_text, double value);

// Whether a library's length text, in `library_unit`, is the table's length `value`,
// in `table_unit`: the same measure after converting, or closer than the last digit a
// machine's table carries (a ten-thousandth of an inch, a thousandth of a
// millimetre) can tell. A 6 mm tool is 0.2362 in a table in inches, which no number
// of inches with four decimals makes exactly 6 mm.
bool same_length(std::string_view library_text, double value, length_unit table_unit,
                 length_unit library_unit);

// Which library tool each table tool is, by the rules a CAM user can follow:
// the same tool number; where several tools of the library (or of the table) share
// it, the only one with the same description, else the only one with the same
// diameter (in its own unit). A number whose tools cannot all be told apart is left
// alone: none of its table tools is matched or added, and a warning says why.
struct tool_matches {
    // Per table tool: the library tool it is, or nothing.
    std::vector<std::optional<std::size_t>> library_tool;
    // Per table tool whose number was left alone (it is not new either), why, as a
    // warning's line; empty for the others.
    std::vector<std::string> left_alone_because;
};

tool_matches match_tools(const std::vector<table_tool>& table, const exported_library& library,
                         length_unit table_unit);

}  // namespace toolbridge
