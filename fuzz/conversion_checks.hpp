#pragma once

#include <string_view>

namespace toolbridge::fuzzing {

// Runs arbitrary bytes through everything the conversion does with a tool table
// (the encoding check, the CSV reading, the acceptance of rows, the library rows,
// the number rule, the rendering of doubles, the five description rules) and
// aborts with a message on standard error when any result breaks a rule or
// disagrees with the naive reference implementation.
void check_conversion_invariants(std::string_view bytes);

}  // namespace toolbridge::fuzzing
