#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace toolbridge {

// What the page gets back for a table: the library and its number of tools, or the
// conversion's message ("Error during conversion: " and what went wrong).
struct web_conversion {
    bool converted = false;
    std::string bytes;  // the library when converted, else the message
    std::size_t tool_count = 0;
};

// Converts a table that the page holds in memory, named by its file name in any
// message. Judges it whole, as strict UTF-8, before any byte of the library exists.
// Every failure of the conversion becomes its message; only running out of memory
// for the message itself throws (std::bad_alloc).
web_conversion convert_for_web(std::string_view table, std::string_view file_name);

}  // namespace toolbridge
