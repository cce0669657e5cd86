#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/dialog_mode.hpp"
#include "dialogs/dialog_mode_on_desktop.hpp"
#include "dialogs/run_gui.hpp"
#include "dialogs/start_table.hpp"
#include "dialogs/win32_desktop.hpp"
#include "platform/console_output.hpp"

namespace toolbridge {

namespace {

// toolbridge.exe is a GUI program and never has a console of its own. Its console
// twin toolbridge.com, meant for command prompts, gets one when it is
// double-clicked all the same, which dialog mode has no use for: it is let go here,
// as soon as the dialogs are known to work, which closes its window. A console
// that others share (the command prompt it was started from) stays, and so does
// any console while a failure may still need reporting in it.
void release_console_of_our_own() {
    if (GetConsoleWindow() == nullptr) {
        return;
    }
    DWORD attached[2];
    if (GetConsoleProcessList(attached, 2) == 1) {
        FreeConsole();
    }
}

}  // namespace

int run_dialog_mode(const std::vector<std::filesystem::path>& arguments) {
    try {
        const desktop_services desktop = win32_desktop();
        release_console_of_our_own();
        run_gui(desktop, table_given_at_start(arguments));
        return 0;
    } catch (const desktop_unavailable& failure) {
        print_error_line(no_desktop_message(failure.what()));
        return no_desktop_status;
    }
}

}  // namespace toolbridge
