#include "conversion/library_output.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "conversion/tool_library.hpp"
#include "conversion/tool_record.hpp"
#include "conversion/tool_table.hpp"

namespace toolbridge {

namespace {

// Small enough that a small library touches few fresh memory pages (each costs a
// fault), large enough that a large one needs few write calls.
constexpr std::size_t write_chunk = std::size_t{1} << 16;

// Bytes on their way to the file; not cleared when made or grown, so that pages
// never used are never touched.
struct output_buffer {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;

    // Room for `size` more bytes after those already there.
    char* make_room(std::size_t size) {
        if (used + size > capacity) {
            const std::size_t grown = std::max(2 * capacity, used + size);
            auto larger = std::make_unique_for_overwrite<char[]>(grown);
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

void append_header(output_buffer& buffer) {
    std::string header;
    append_library_header(header);
    buffer.append(header);
}

// The rows from `begin` to `end` into `buffer`; `before_row(room)` runs before each
// row and may hand the buffer over to make room. The memo is made at the first tool:
// a table without tools needs none of it.
template <typename before_row_function>
std::size_t convert_rows(std::string_view table, std::size_t begin, std::size_t end,
                         output_buffer& buffer, std::unique_ptr<library_rendering>& memo,
                         const before_row_function& before_row) {
    return for_each_tool_row_in(table, begin, end, [&](const tool_row& tool) {
        const std::size_t room = library_row_bound(tool);
        before_row(room);
        if (!memo) {
            memo = std::make_unique<library_rendering>();
        }
        char* const start = buffer.make_room(room);
        buffer.used += static_cast<std::size_t>(write_library_row(start, tool, *memo) - start);
    });
}

std::size_t write_library_in_one_thread(std::string_view table, const library_sink& write) {
    output_buffer buffer;
    buffer.make_room(2 * write_chunk);
    const auto hand_over = [&] {
        write(buffer.view());
        buffer.used = 0;
    };
    append_header(buffer);
    std::unique_ptr<library_rendering> memo;
    const std::size_t tools =
        convert_rows(table, 0, table.size(), buffer, memo, [&](std::size_t room) {
            if (buffer.used >= write_chunk || buffer.used + room > buffer.capacity) {
                hand_over();
            }
        });
    hand_over();
    return tools;
}

// What the threads of one conversion share: which piece is next to convert, which is
// next to write, and the first failure.
struct piece_work {
    std::string_view table;
    std::vector<std::size_t> bounds;  // piece k is bounds[k] .. bounds[k + 1]
    const library_sink& write;
    std::atomic<std::size_t> next_to_convert{0};
    std::mutex turn{};
    std::condition_variable turn_taken{};
    std::size_t next_to_write = 0;  // under `turn`
    std::size_t tools = 0;          // under `turn`
    std::exception_ptr failure{};   // under `turn`
};

void stop_all(piece_work& work, std::exception_ptr failure) {
    {
        const std::lock_guard lock(work.turn);
        if (!work.failure) {
            work.failure = std::move(failure);
        }
    }
    work.turn_taken.notify_all();
}

// One thread's share: takes the next piece, converts it into its own buffer, waits
// until the pieces before it are written, and writes it.
void convert_pieces(piece_work& work) {
    try {
        output_buffer buffer;
        std::unique_ptr<library_rendering> memo;
        const std::size_t pieces = work.bounds.size() - 1;
        for (std::size_t piece = work.next_to_convert++; piece < pieces;
             piece = work.next_to_convert++) {
            buffer.used = 0;
            if (piece == 0) {
                append_header(buffer);
            }
            const std::size_t tools =
                convert_rows(work.table, work.bounds[piece], work.bounds[piece + 1], buffer, memo,
                             [](std::size_t) {});
            std::unique_lock lock(work.turn);
            work.turn_taken.wait(lock, [&] { return work.failure || work.next_to_write == piece; });
            if (work.failure) {
                return;
            }
            // Only the thread whose turn it is gets here, so the writes never overlap
            // and need not hold the lock, which the others want meanwhile.
            lock.unlock();
            work.write(buffer.view());
            lock.lock();
            work.tools += tools;
            ++work.next_to_write;
            lock.unlock();
            work.turn_taken.notify_all();
        }
    } catch (...) {
        stop_all(work, std::current_exception());
    }
}

std::size_t write_library_in_pieces(std::string_view table,
                                    const std::vector<std::size_t>& piece_starts, unsigned threads,
                                    const library_sink& write) {
    piece_work work{table, {}, write};
    work.bounds.reserve(piece_starts.size() + 2);
    work.bounds.push_back(0);
    work.bounds.insert(work.bounds.end(), piece_starts.begin(), piece_starts.end());
    work.bounds.push_back(table.size());
    {
        std::vector<std::jthread> helpers;
        for (unsigned helper = 1; helper < threads; ++helper) {
            try {
                helpers.emplace_back([&work] { convert_pieces(work); });
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the ones there do all the pieces
            }
        }
        convert_pieces(work);
    }  // every helper has ended here
    if (work.failure) {
        std::rethrow_exception(work.failure);
    }
    return work.tools;
}

}  // namespace

std::size_t write_library(std::string_view table, const std::vector<std::size_t>& piece_starts,
                          unsigned threads, const library_sink& write) {
    if (threads < 2 || piece_starts.empty()) {
        return write_library_in_one_thread(table, write);
    }
    return write_library_in_pieces(table, piece_starts, threads, write);
}

}  // namespace toolbridge
