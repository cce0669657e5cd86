// libFuzzer entry: the input bytes are a tool table, a number, a description and a
// source of double bit patterns all at once.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conversion_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    toolbridge::fuzzing::check_conversion_invariants(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
