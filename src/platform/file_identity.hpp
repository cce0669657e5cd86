#pragma once

#include <filesystem>

namespace toolbridge {

// Whether two paths name one existing file: the same file on the same volume,
// however each is spelled (another letter case, a link, "..", a second hard link).
// False where either does not exist or cannot be looked at. Never throws.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace toolbridge
