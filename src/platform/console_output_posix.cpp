#include <cstdio>

#include "platform/console_output.hpp"

namespace toolbridge {

// Terminals here take UTF-8 bytes as they are.
void print_error_line(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace toolbridge
