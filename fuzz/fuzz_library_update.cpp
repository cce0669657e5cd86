// libFuzzer entry: the input bytes are a library exported from the CAM system, and
// after a line "--table--" a table to update it from.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    toolbridge::fuzzing::check_update_invariants(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
