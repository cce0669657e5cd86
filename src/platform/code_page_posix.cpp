#include "text_encoding.hpp"

namespace toolbridge {

// Linux and macOS desktops run in UTF-8; a table in another encoding would be
// misread, so it is refused rather than guessed at.
std::optional<std::size_t> find_undecodable_byte(std::string_view text) {
    return find_invalid_utf8(text);
}

}  // namespace toolbridge
