/*
 * Tells a file's kind from its text; a library header wins over a table title when both are
 * present.
 */
#include "update/file_kind.hpp"

#include "conversion/table_title.hpp"
#include "update/exported_library.hpp"

namespace toolbridge {

file_kind kind_of_text(std::string_view text) {
    if (has_tool_library_header(text)) {
        return file_kind::tool_library;
    }
    return read_table_title(text).is_mill_table ? file_kind::tool_table : file_kind::other;
}

}  // namespace toolbridge
