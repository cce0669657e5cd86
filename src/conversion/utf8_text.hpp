#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace toolbridge {

// Where a text stops being valid in the system's default encoding: the offset of
// the first byte that doesn't decode, or nothing when the whole text is valid.
// On Linux and macOS the default encoding is UTF-8, checked strictly; Windows
// supplies its own rule for the ANSI code page.
std::optional<std::size_t> find_undecodable_byte(std::string_view text);

// The strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF,
// no truncated sequence), shared by every platform whose default encoding is UTF-8.
std::optional<std::size_t> find_invalid_utf8(std::string_view text);

}  // namespace toolbridge
