// run_entry, the process entry and the only code that knows both front ends:
// --nogui (exactly, case-sensitive) converts, --update updates a library the CAM
// user tuned, --check prints the report (with a library, the update's preview),
// --help (-h) and --version print the usage or the version (before dialog mode, so
// without a display too), anything else runs dialog mode. The one handler of
// conversion failures in command-line mode.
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
