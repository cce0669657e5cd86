#include "conversion/library_output_in_pieces.hpp"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "conversion/library_buffer.hpp"

namespace toolbridge {

namespace {

// What the threads of one conversion share: which piece is next to convert, which is
// next to write, and the first failure.
struct piece_work {
    std::string_view table;
    std::vector<std::size_t> bounds;  // piece k is bounds[k] .. bounds[k + 1]
    const library_sink& write;
    length_unit unit;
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
                convert_rows(work.table, work.bounds[piece], work.bounds[piece + 1], work.unit,
                             buffer, memo, [](std::size_t) {});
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

}  // namespace

std::size_t write_library(std::string_view table, const std::vector<std::size_t>& piece_starts,
                          unsigned threads, const library_sink& write, length_unit unit) {
    if (threads < 2 || piece_starts.empty()) {
        return write_library(table, write, unit);
    }
    piece_work work{table, {}, write, unit};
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

}  // namespace toolbridge
