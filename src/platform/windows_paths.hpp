// Windows only: without_path_limit (the \\?\ form of a path) and
// temporary_path_beside.
#pragma once

#include <filesystem>

namespace toolbridge {

// Paths as the Windows file functions are given them (Windows only).

// `file` as the absolute, normalised path that Windows would open for it, in the
// \\?\ form, which no 260-character limit applies to (\\?\UNC\ for a share). A path
// already in that form, or in the device form \\.\, is returned as it is. Windows
// does not normalise a \\?\ path, so the normalising (".", "..", "/", trailing dots
// and spaces) is done here, by the same rules it would have applied.
std::filesystem::path without_path_limit(const std::filesystem::path& file);

// The path of a temporary file beside `target`, different for each `attempt`, in the
// form above: a folder near the limit with a short library name leaves no room for
// a longer temporary name in the ordinary form.
std::filesystem::path temporary_path_beside(const std::filesystem::path& target, unsigned attempt);

}  // namespace toolbridge
