#pragma once

#include <filesystem>
#include <vector>

namespace toolbridge {

// The process entry shared by every platform: `--nogui TABLE LIBRARY` converts at
// once, `--update TABLE LIBRARY [OUTPUT]` updates a library the CAM user tuned,
// `--update-table LIBRARY TABLE OUTPUT` writes a library into a new table for the
// control, `--check TABLE [LIBRARY]` prints what a conversion (or an update) would do
// and `--check LIBRARY TABLE` what --update-table would do, writing nothing, `--help`
// (or `-h`) and `--version` print the usage or the version, anything else starts
// dialog mode. `arguments` are the command-line arguments after the program name, as the platform's
// own entry function (entry_posix.cpp, entry_windows.cpp) received them. Returns the exit status.
int run_entry(const std::vector<std::filesystem::path>& arguments);

// Whether `arguments` ask for the command line (--nogui, --update, --update-table,
// --check, --help, -h or --version), which reports in a console.
bool asks_for_command_line(const std::vector<std::filesystem::path>& arguments);

}  // namespace toolbridge
