// The library's words for a length_unit, and convert_length (exactly 25.4, rounded
// to the fifteen digits a double carries).
#pragma once

#include <optional>
#include <string_view>

#include "conversion/length_unit.hpp"

namespace toolbridge {

// A machine's table is in one unit; a library exported by the CAM system says per
// tool which one it uses, and may mix them.

// The unit a library's "Unit (tool_unit)" cell names: "inches" or "millimeters" (the
// CAM system's words; letter case and white space aside); nothing for any other.
std::optional<length_unit> read_length_unit(std::string_view cell);

// The unit's symbol after a number in a preview or a warning: "in" or "mm".
std::string_view unit_symbol(length_unit unit);

// A length in `from` as a length in `to`, by exactly 25.4 millimetres to the inch.
// The product is rounded to the fifteen significant digits a double carries, so
// that 0.1 inch is 2.54 millimetres, not 2.5400000000000005: the value a person
// would type, and the same every time it is converted.
double convert_length(double value, length_unit from, length_unit to);

}  // namespace toolbridge
