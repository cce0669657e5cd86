// run_dialog_mode(arguments), what the entry calls: dialog_mode_linux.cpp replaces
// the process with toolbridge-dialogs, handing on the arguments;
// dialog_mode_windows.cpp runs the flow on the common dialogs.
#pragma once

#include <filesystem>
#include <vector>

namespace toolbridge {

// Dialog mode as the process entry starts it: asks for the two files, converts and
// shows the outcome. `arguments` are the command line's after the program's name:
// a first one naming a table is offered in the open dialog (table_given_at_start),
// the rest is ignored. Returns the process exit status.
int run_dialog_mode(const std::vector<std::filesystem::path>& arguments);

}  // namespace toolbridge
