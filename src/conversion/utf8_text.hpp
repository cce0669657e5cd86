// find_invalid_utf8, the strict UTF-8 check, and utf8_sequence_length, which the
// table scan uses.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace toolbridge {

// The strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF,
// no truncated sequence): the offset of the first byte that is not part of valid
// UTF-8, or nothing when the whole text is valid.
std::optional<std::size_t> find_invalid_utf8(std::string_view text);

// The length of the well-formed UTF-8 sequence that begins at `at` (1 for ASCII),
// or 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at);

}  // namespace toolbridge
