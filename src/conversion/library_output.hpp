// write_library(table, write): the header and the rows of a judged table in the
// calling thread, handed on in chunks.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "conversion/length_unit.hpp"

namespace toolbridge {

// Receives the bytes of a library, in file order.
using library_sink = std::function<void(std::string_view)>;

// Writes the library of a judged table (no wide row, no bad byte: find_table_flaws)
// to `write`, in the calling thread: the header, then one row per tool, in chunks.
// Returns the number of tools. The table's numbers are in `unit`, and so is the library.
std::size_t write_library(std::string_view table, const library_sink& write,
                          length_unit unit = length_unit::inches);

}  // namespace toolbridge
