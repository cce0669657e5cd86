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

// Dialog mode has no use for a console, and a console shared with a command prompt
// would end the dialogs, or a conversion under way, with Ctrl+C there or with the
// prompt's window. Its console twin toolbridge.com gets a console of its own when
// it is double-clicked, which closes when it is let go. toolbridge.exe, a GUI
// program, is attached to one only where its starter gave it one (Wine attaches a
// GUI program to its parent's console). Both let go as soon as the dialogs are
// known to work, since a failure may still need reporting there until then. A
// console program started from a prompt shares the prompt's console, and the
// prompt waits for it: it stays.
bool is_gui_program() {
    const auto* const image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    const auto* const dos_header = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* const nt_headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos_header->e_lfanew);
    return nt_headers->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

void release_console_of_our_own() {
    if (is_gui_program()) {
        FreeConsole();  // fails harmlessly when there is none
        return;
    }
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
