/*
 * Checks a table as strict UTF-8 when the system's default encoding is UTF-8, otherwise against
 * its code page.
 */
#include "conversion/table_encoding.hpp"

#include "conversion/utf8_text.hpp"
#include "platform/code_page.hpp"

namespace toolbridge {

std::optional<std::size_t> find_undecodable_byte(std::string_view text) {
    if (default_encoding_is_utf8()) {
        return find_invalid_utf8(text);
    }
    return find_byte_outside_code_page(text);
}

}  // namespace toolbridge
