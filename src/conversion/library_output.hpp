#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace toolbridge {

// Receives the bytes of a library, in file order.
using library_sink = std::function<void(std::string_view)>;

// Writes the library of a judged table (no wide row, no bad byte: find_table_flaws)
// to `write`: the header, then one row per tool, and returns the number of tools.
//
// Given the table's piece_starts and more than one thread, the pieces are converted
// side by side, each by one thread into a buffer of its own, and handed to `write`
// one at a time in table order: `write` gets the same bytes in the same order as
// from one thread, never from two threads at once. Whatever a thread or `write`
// throws stops the others and is thrown here, after every thread has ended.
std::size_t write_library(std::string_view table, const std::vector<std::size_t>& piece_starts,
                          unsigned threads, const library_sink& write);

}  // namespace toolbridge
