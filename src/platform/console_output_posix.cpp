#include <cstdio>

#include "platform/console_output.hpp"

namespace toolbridge {

// Terminals here take UTF-8 bytes as they are.
void print_error_line(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

bool print_output(std::string_view text, bool /*text_is_utf8: always, here*/) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

}  // namespace toolbridge
