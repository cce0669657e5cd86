// The C++ entry on Linux and macOS: arguments are byte strings, and so are paths,
// so they are handed over unchanged.
#include <vector>

#include "app/entry.hpp"

int main(int argc, char** argv) {
    const std::vector<std::filesystem::path> arguments(argv + 1, argv + argc);
    return toolbridge::run_entry(arguments);
}
