// The C++ entry on Windows, of both toolbridge.exe (GUI) and toolbridge.com
// (console). wmain receives the command line as the UTF-16 that Windows keeps it
// in; main would get it squeezed through the ANSI code page, which turns every
// character outside that page (a ø under Japanese Windows, a Cyrillic folder name
// under Western Windows) into "?" and so into a path that does not exist. The
// paths stay UTF-16 from here to the file system calls.
#include <windows.h>

#include <vector>

#include "app/entry.hpp"

namespace {

bool is_missing(HANDLE handle) {
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

// toolbridge.exe is a GUI program, so that a double-click opens no console window;
// such a program starts without standard output and error unless they were
// redirected. Typed as `toolbridge.exe --nogui ...` in a command prompt, it would
// then fail in silence, so it borrows the prompt's console for its messages. (The
// prompt does not wait for a GUI program, which is why `toolbridge` finds the
// console twin toolbridge.com first.) Started from Explorer there is no console to
// borrow, and a console program always has its own, so neither is touched. Dialog
// mode borrows nothing: attached to the prompt's console, the dialogs would end
// with Ctrl+C there or with the prompt's window.
void borrow_parent_console_when_without_output() {
    if (!is_missing(GetStdHandle(STD_ERROR_HANDLE))) {
        return;
    }
    // "Access denied" means attached already (Wine attaches GUI programs to the
    // console of the program that started them); the console serves all the same.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) {
        return;
    }
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        return;
    }
    SetStdHandle(STD_ERROR_HANDLE, console);
    if (is_missing(GetStdHandle(STD_OUTPUT_HANDLE))) {
        SetStdHandle(STD_OUTPUT_HANDLE, console);
    }
}

}  // namespace

extern "C" int wmain(int argc, wchar_t** argv) {
    const std::vector<std::filesystem::path> arguments(argv + 1, argv + argc);
    if (toolbridge::asks_for_command_line(arguments)) {
        borrow_parent_console_when_without_output();
    }
    return toolbridge::run_entry(arguments);
}
