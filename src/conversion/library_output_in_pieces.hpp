// Native builds only. write_library(table, piece_starts, threads, write): a large
// table in pieces on several threads (convert_pieces). Each thread converts the
// next piece into its own buffer and writes it when the pieces before it are
// written, so the file gets the same bytes in the same order; a failure on any
// thread stops them all.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "conversion/library_output.hpp"

namespace toolbridge {

// write_library for a large table on several threads. Given the table's
// piece_starts and more than one thread, the pieces are converted side by side,
// each by one thread into a buffer of its own, and handed to `write` one at a time
// in table order: `write` gets the same bytes in the same order as from one thread,
// never from two threads at once. Whatever a thread or `write` throws stops the
// others and is thrown here, after every thread has ended. With one thread or no
// pieces it is write_library in the calling thread.
std::size_t write_library(std::string_view table, const std::vector<std::size_t>& piece_starts,
                          unsigned threads, const library_sink& write,
                          length_unit unit = length_unit::inches);

}  // namespace toolbridge
