#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace toolbridge {

// Where a text stops being valid in the system's default encoding: the offset of
// the first byte that doesn't decode, or nothing when the whole text is valid.
// UTF-8 (Linux, macOS, Windows with the UTF-8 setting) is checked strictly here;
// another Windows code page is checked by the platform.
std::optional<std::size_t> find_undecodable_byte(std::string_view text);

}  // namespace toolbridge
