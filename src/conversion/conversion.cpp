#include "conversion/conversion.hpp"

#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/table_encoding.hpp"
#include "conversion/tool_library.hpp"
#include "conversion/tool_table.hpp"
#include "platform/file_access.hpp"

namespace toolbridge {

namespace {

// Small enough that a small library touches few fresh memory pages (each costs a
// fault), large enough that a large one needs few write calls.
constexpr std::size_t write_chunk = std::size_t{1} << 16;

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
    if (const std::optional<std::size_t> bad = find_undecodable_byte(table)) {
        throw conversion_error(input_name + ": " + describe_undecodable_byte(table, *bad));
    }
    try {
        check_tool_table_rows(table);
    } catch (const std::runtime_error& bad_row) {
        throw conversion_error(input_name + ": " + bad_row.what());
    }

    // Rows are written as they are derived rather than kept as a list: the table is
    // already in memory, and a million tools would otherwise cost their records too.
    std::size_t tool_count = 0;
    write_file_atomically(output_file, [&](const byte_writer& write) {
        std::string buffer;
        buffer.reserve(2 * write_chunk);
        append_library_header(buffer);
        tool_count = for_each_tool_record(table, [&](const tool_record& tool) {
            append_library_row(buffer, tool);
            if (buffer.size() >= write_chunk) {
                write(buffer);
                buffer.clear();
            }
        });
        write(buffer);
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
