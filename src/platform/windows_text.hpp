// Windows only: utf8_to_wide and wide_to_utf8.
#pragma once

#include <string>
#include <string_view>

namespace toolbridge {

// Windows speaks UTF-16, the program's own texts are UTF-8. These serve messages,
// titles and paths shown to the user, so a malformed sequence becomes U+FFFD
// instead of failing.
std::wstring utf8_to_wide(std::string_view text);
std::string wide_to_utf8(std::wstring_view text);

}  // namespace toolbridge
