#include "platform/code_page.hpp"

namespace toolbridge {

// Linux and macOS desktops run in UTF-8; a table in another encoding would be
// misread, so it is refused rather than guessed at.
bool default_encoding_is_utf8() {
    return true;
}

std::optional<std::size_t> find_byte_outside_code_page(std::string_view) {
    return std::nullopt;  // there is no other code page here
}

std::string system_text_to_utf8(std::string_view text) {
    return std::string(text);
}

}  // namespace toolbridge
