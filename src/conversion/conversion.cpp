#include "conversion/conversion.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "conversion/library_output_in_pieces.hpp"
#include "conversion/table_judgement.hpp"
#include "conversion/table_unit.hpp"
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

// The whole table, read and judged before the output is touched, so a bad table
// never costs an existing library, and a table can be converted onto itself.
struct judged_table {
    std::string text;
    unsigned threads = 1;
    std::vector<std::size_t> piece_starts;
};

judged_table read_and_judge(const std::filesystem::path& input_file) {
    judged_table table;
    table.text = read_whole_file(input_file);
    table.threads = threads_for(table.text.size());
    table.piece_starts =
        judge_table(table.text, table.text.empty() ? std::string() : path_for_message(input_file),
                    table.threads > 1 ? piece_size : 0,
                    default_encoding_is_utf8() ? nullptr : &find_byte_outside_code_page);
    return table;
}

std::size_t convert(const std::filesystem::path& input_file,
                    const std::filesystem::path& output_file, length_unit unit,
                    table_report* report, std::size_t most_listed) {
    const judged_table table = read_and_judge(input_file);
    if (report != nullptr) {
        *report = report_table(table.text, most_listed, unit);
    }
    const length_unit read_in = decide_table_unit(unit, table.text).unit;

    // Then the table is read a second time and each row written as it is read, rather
    // than kept as a list from the first pass: a tool can take as little as ten bytes
    // of table and a record takes more, so a list could outgrow the table itself.
    std::size_t tool_count = 0;
    write_file_atomically(output_file, [&](const byte_writer& write) {
        tool_count = write_library(table.text, table.piece_starts, table.threads, write, read_in);
    });
    return tool_count;
}

}  // namespace

std::size_t main(const std::filesystem::path& input_file, const std::filesystem::path& output_file,
                 length_unit unit) {
    try {
        return convert(input_file, output_file, unit, nullptr, 0);
    } catch (...) {
        throw_as_conversion_error(std::current_exception(), path_for_message(input_file));
    }
}

std::size_t main(const std::filesystem::path& input_file, const std::filesystem::path& output_file,
                 table_report& report, std::size_t most_listed, length_unit unit) {
    try {
        return convert(input_file, output_file, unit, &report, most_listed);
    } catch (...) {
        throw_as_conversion_error(std::current_exception(), path_for_message(input_file));
    }
}

table_report check_table(const std::filesystem::path& input_file, length_unit unit,
                         std::size_t most_listed) {
    try {
        return report_table(read_and_judge(input_file).text, most_listed, unit);
    } catch (...) {
        throw_as_conversion_error(std::current_exception(), path_for_message(input_file));
    }
}

}  // namespace toolbridge
