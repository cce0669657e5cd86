// convert_in_memory, the conversion without files or threads: judge_table, then
// write_library into a string. The web page's conversion.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/length_unit.hpp"

namespace toolbridge {

// A library made in memory, with the number of tools in it.
struct converted_library {
    std::string bytes;
    std::size_t tool_count = 0;
};

// The conversion without files, in the calling thread: judges the whole table (as
// strict UTF-8) and only then writes its library into memory. Throws
// conversion_error and nothing else, naming the table as `table_name`, with the
// same messages as main. The table's numbers are in `unit`, or in millimetres where
// its title says metric, and so is the library.
converted_library convert_in_memory(std::string_view table, std::string_view table_name,
                                    length_unit unit = length_unit::inches);

}  // namespace toolbridge
