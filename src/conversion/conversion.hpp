#pragma once

#include <cstddef>
#include <filesystem>

#include "conversion/conversion_error.hpp"

namespace toolbridge {

// Reads the whole tool table at `input_file`, then writes the tool library to
// `output_file` and returns the number of tools written. Throws conversion_error
// and nothing else. An existing `output_file` is only replaced once the new
// library is complete; on any failure it is left exactly as it was.
std::size_t main(const std::filesystem::path& input_file, const std::filesystem::path& output_file);

}  // namespace toolbridge
