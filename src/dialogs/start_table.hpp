// table_given_at_start: the first argument when it names an existing file, made
// absolute; anything else gives nothing and is ignored.
#pragma once

#include <filesystem>
#include <vector>

namespace toolbridge {

// The table given when dialog mode starts: the first argument when it names an
// existing file (a table dropped on the program, "Open with", `toolbridge
// table.csv` typed in a prompt), made absolute so that its folder is known; an
// empty path otherwise. Every other argument is ignored, as dialog mode ignores it.
std::filesystem::path table_given_at_start(const std::vector<std::filesystem::path>& arguments);

}  // namespace toolbridge
