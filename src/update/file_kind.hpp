#pragma once

#include <string_view>

namespace toolbridge {

// What a file is, told by its content: the command line and the page take a
// library and a table in either order for --check, and refuse them swapped.
enum class file_kind {
    tool_library,  // its header has the tool_number and tool_diameter columns
    tool_table,    // its first cell starts with "Mill", as the control's import asks
    other,
};

file_kind kind_of_text(std::string_view text);

}  // namespace toolbridge
