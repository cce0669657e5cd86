// output_buffer, the library's bytes on their way out, and convert_rows, the rows
// of one stretch of a table into it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "conversion/tool_library.hpp"
#include "conversion/tool_table.hpp"

// The buffer that rows of a library are written into, shared by the conversion in
// one thread and the conversion in pieces.
namespace toolbridge {

// Small enough that a small library touches few fresh memory pages (each costs a
// fault), large enough that a large one needs few write calls.
constexpr std::size_t write_chunk = std::size_t{1} << 16;

// Bytes on their way to the file; not cleared when made or grown (new char[], not
// make_unique, which would clear them), so that pages never used are never touched.
struct output_buffer {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;

    // Room for `size` more bytes after those already there.
    char* make_room(std::size_t size) {
        if (used + size > capacity) {
            const std::size_t grown = std::max(2 * capacity, used + size);
            auto larger = std::unique_ptr<char[]>(new char[grown]);
            if (used != 0) {
                std::memcpy(larger.get(), bytes.get(), used);
            }
            bytes = std::move(larger);
            capacity = grown;
        }
        return bytes.get() + used;
    }
    void append(std::string_view text) {
        std::memcpy(make_room(text.size()), text.data(), text.size());
        used += text.size();
    }
    std::string_view view() const { return {bytes.get(), used}; }
};

inline void append_header(output_buffer& buffer) {
    std::string header;
    append_library_header(header);
    buffer.append(header);
}

// The rows from `begin` to `end` into `buffer`, in `unit`; `before_row(room)` runs before each
// row and may hand the buffer over to make room. The memo is made at the first tool:
// a table without tools needs none of it.
template <typename before_row_function>
inline std::size_t convert_rows(std::string_view table, std::size_t begin, std::size_t end,
                                length_unit unit, output_buffer& buffer,
                                std::unique_ptr<library_rendering>& memo,
                                const before_row_function& before_row) {
    return for_each_tool_row_in(table, begin, end, [&](const tool_row& tool) {
        const std::size_t room = library_row_bound(tool);
        before_row(room);
        if (!memo) {
            memo = std::make_unique<library_rendering>();
        }
        char* const start = buffer.make_room(room);
        buffer.used +=
            static_cast<std::size_t>(write_library_row(start, tool, *memo, unit) - start);
    });
}

}  // namespace toolbridge
