#include "conversion/conversion.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "conversion/library_output_in_pieces.hpp"
#include "conversion/table_judgement.hpp"
#include "platform/code_page.hpp"
#include "platform/file_access.hpp"

namespace toolbridge {

namespace {

// A table this large is converted in pieces, on as many threads as the machine
// offers (up to four: past that, writing the library is what everything waits for).
// Below it, starting threads would cost more than they save.
constexpr std::size_t table_size_for_threads = std::size_t{1} << 20;
constexpr std::size_t piece_size = std::size_t{1} << 16;
constexpr unsigned most_threads = 4;

unsigned threads_for(std::size_t table_size) {
    if (table_size < table_size_for_threads) {
        return 1;
    }
    return std::clamp(std::thread::hardware_concurrency(), 1u, most_threads);
}

std::size_t convert(const std::filesystem::path& input_file,
                    const std::filesystem::path& output_file) {
    // The whole table is read and judged before the output is touched, so a bad
    // table never costs an existing library, and a table can be converted onto itself.
    const std::string table = read_whole_file(input_file);
    const unsigned threads = threads_for(table.size());
    const std::vector<std::size_t> piece_starts =
        judge_table(table, table.empty() ? std::string() : path_for_message(input_file),
                    threads > 1 ? piece_size : 0,
                    default_encoding_is_utf8() ? nullptr : &find_byte_outside_code_page);

    // Then the table is read a second time and each row written as it is read, rather
    // than kept as a list from the first pass: a tool can take as little as ten bytes
    // of table and a record takes more, so a list could outgrow the table itself.
    std::size_t tool_count = 0;
    write_file_atomically(output_file, [&](const byte_writer& write) {
        tool_count = write_library(table, piece_starts, threads, write);
    });
    return tool_count;
}

}  // namespace

std::size_t main(const std::filesystem::path& input_file,
                 const std::filesystem::path& output_file) {
    try {
        return convert(input_file, output_file);
    } catch (...) {
        throw_as_conversion_error(std::current_exception(), path_for_message(input_file));
    }
}

}  // namespace toolbridge
