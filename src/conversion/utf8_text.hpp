#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace toolbridge {

// The strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF,
// no truncated sequence): the offset of the first byte that is not part of valid
// UTF-8, or nothing when the whole text is valid.
std::optional<std::size_t> find_invalid_utf8(std::string_view text);

}  // namespace toolbridge
