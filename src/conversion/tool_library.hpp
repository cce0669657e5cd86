#pragma once

#include <string>

#include "conversion/tool_record.hpp"

namespace toolbridge {

// The number of columns of a tool library file.
inline constexpr int library_column_count = 173;

// Appends the header record, CR LF included.
void append_library_header(std::string& out);

// Appends the library record of one tool, CR LF included.
void append_library_row(std::string& out, const tool_record& tool);

}  // namespace toolbridge
