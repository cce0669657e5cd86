#include "conversion/conversion.hpp"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "conversion/library_output.hpp"
#include "conversion/tool_table.hpp"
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

// "line 7, column 12: byte 0xE9 is not valid text in this encoding"
std::string describe_undecodable_byte(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            line_start = i + 1;
        }
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(text[offset]);
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - line_start + 1) +
           ": byte 0x" + hex[byte >> 4] + hex[byte & 15] +
           " is not valid text in the system's encoding";
}

std::size_t convert(const std::filesystem::path& input_file,
                    const std::filesystem::path& output_file) {
    // The whole table is read and judged before the output is touched, so a bad
    // table never costs an existing library, and a table can be converted onto itself.
    const std::string table = read_whole_file(input_file);
    if (table.empty()) {
        throw conversion_error("");  // not even a header: the message has nothing to add
    }
    const std::string input_name = path_for_message(input_file);
    // One pass finds both kinds of flaw; a bad byte is reported before a wide row,
    // wherever each lies.
    const bool utf8 = default_encoding_is_utf8();
    const unsigned threads = threads_for(table.size());
    const table_flaws flaws = find_table_flaws(table, utf8, threads > 1 ? piece_size : 0);
    std::optional<std::size_t> undecodable = flaws.invalid_utf8;
    if (!utf8) {
        undecodable = find_byte_outside_code_page(table);
    }
    if (undecodable) {
        throw conversion_error(input_name + ": " + describe_undecodable_byte(table, *undecodable));
    }
    if (flaws.wide_row) {
        throw conversion_error(input_name + ": " + *flaws.wide_row);
    }

    // Then the table is read a second time and each row written as it is read, rather
    // than kept as a list from the first pass: a tool can take as little as ten bytes
    // of table and a record takes more, so a list could outgrow the table itself.
    std::size_t tool_count = 0;
    write_file_atomically(output_file, [&](const byte_writer& write) {
        tool_count = write_library(table, flaws.piece_starts, threads, write);
    });
    return tool_count;
}

}  // namespace

conversion_error::conversion_error(const std::string& detail)
    : std::runtime_error("Error during conversion: " + detail) {}

std::size_t main(const std::filesystem::path& input_file,
                 const std::filesystem::path& output_file) {
    try {
        return convert(input_file, output_file);
    } catch (const conversion_error&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw conversion_error("not enough memory to convert " + path_for_message(input_file));
    } catch (const std::exception& failure) {
        throw conversion_error(failure.what());
    } catch (...) {
        throw conversion_error("unexpected failure while converting " +
                               path_for_message(input_file));
    }
}

}  // namespace toolbridge
