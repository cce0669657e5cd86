#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversion/length_unit.hpp"

namespace toolbridge {

// How the control writes the cells of its tool table, so that a row toolbridge
// writes reads as one it exported.

// A length with 7 decimals in inches, 6 in millimetres: "0.2500000", "6.000000".
void append_table_length(std::string& out, double value, length_unit unit);
std::string table_length_text(double value, length_unit unit);

// A spindle speed with one decimal: "12000.0".
std::string table_speed_text(double value);

// A description as the control holds it: white space at either end trimmed, a line
// break as a space, and ( ) as [ ], which its editor writes instead.
std::string table_description(std::string_view description);

// Appends one row: the cells separated by commas, each quoted only where it holds a
// comma, a quote or a line break, then `line_end`.
void append_table_row(std::string& out, const std::vector<std::string>& cells,
                      std::string_view line_end);

}  // namespace toolbridge
