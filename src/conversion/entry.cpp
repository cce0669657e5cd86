// The process entry: `--nogui TABLE LIBRARY` converts at once, anything else starts
// dialog mode.
#include <cstdio>
#include <exception>
#include <string_view>

#include "conversion.hpp"
#include "dialog_mode.hpp"

namespace {

int run_command_line(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: toolbridge --nogui TABLE.csv LIBRARY.csv\n", stderr);
        return 1;
    }
    try {
        toolbridge::main(argv[2], argv[3]);  // the count is not printed: stdout stays silent
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--nogui") {
        return run_command_line(argc, argv);
    }
    return toolbridge::run_dialog_mode();
}
