// print_error_line, one line to the user's console (UTF-16 to a Windows console).
#pragma once

#include <string_view>

namespace toolbridge {

// Writes one line to standard error. `line` is UTF-8 and holds no line end; each
// platform shows it the way its terminals expect (console_output_posix.cpp,
// console_output_windows.cpp).
void print_error_line(std::string_view line);

// Writes `text` (lines ended by LF) to standard output, whole; returns false when it
// could not be. `text_is_utf8` says whether it is UTF-8 or in the system's code page
// (a report quotes the table in the table's own encoding).
bool print_output(std::string_view text, bool text_is_utf8);

}  // namespace toolbridge
