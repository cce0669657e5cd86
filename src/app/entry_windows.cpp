// The C++ entry on Windows. wmain receives the command line as the UTF-16 that
// Windows keeps it in; main would get it squeezed through the ANSI code page,
// which turns every character outside that page (a ø under Japanese Windows, a
// Cyrillic folder name under Western Windows) into "?" and so into a path that
// does not exist. The paths stay UTF-16 from here to the file system calls.
#include <vector>

#include "app/entry.hpp"

extern "C" int wmain(int argc, wchar_t** argv) {
    const std::vector<std::filesystem::path> arguments(argv + 1, argv + argc);
    return toolbridge::run_entry(arguments);
}
