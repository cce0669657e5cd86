#pragma once

#include <string_view>

namespace toolbridge {

// Writes one line to standard error. `line` is UTF-8 and holds no line end; each
// platform shows it the way its terminals expect (console_output_posix.cpp,
// console_output_windows.cpp).
void print_error_line(std::string_view line);

}  // namespace toolbridge
