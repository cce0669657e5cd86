/*
 * Writes a judged table's library in the calling thread through one reused buffer, handing its
 * bytes to the sink whenever a chunk fills, and once more at the end.
 */
#include "conversion/library_output.hpp"

#include <memory>

#include "conversion/library_buffer.hpp"

namespace toolbridge {

std::size_t write_library(std::string_view table, const library_sink& write, length_unit unit) {
    output_buffer buffer;
    buffer.make_room(2 * write_chunk);
    const auto hand_over = [&] {
        write(buffer.view());
        buffer.used = 0;
    };
    append_header(buffer);
    std::unique_ptr<library_rendering> memo;
    const std::size_t tools =
        convert_rows(table, 0, table.size(), unit, buffer, memo, [&](std::size_t room) {
            // Flushing before the row keeps the first two-chunk buffer, which is 131072 bytes.
            // Only a single row whose bound exceeds that ever grows it.
            if (buffer.used >= write_chunk || buffer.used + room > buffer.capacity) {
                hand_over();
            }
        });
    hand_over();
    return tools;
}

}  // namespace toolbridge
