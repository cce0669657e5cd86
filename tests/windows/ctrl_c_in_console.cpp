// Starts a program in this program's console, waits until it shows a window, then
// presses Ctrl+C in the console, as a user would in the command prompt that started
// it, and reports whether the program survived it.
//
//   ctrl_c_in_console.exe PROGRAM [ARGUMENT]...
//
// Exits 0 when PROGRAM was still running two seconds after Ctrl+C (it is then ended
// here), 1 when Ctrl+C ended it, 125 when it could not be started or showed no
// window. Arguments are passed on as they are; they must not need quoting.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct window_search {
    DWORD process = 0;
    bool found = false;
};

BOOL CALLBACK note_visible_window(HWND window, LPARAM search_address) {
    auto& search = *reinterpret_cast<window_search*>(search_address);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search.process && IsWindowVisible(window)) {
        search.found = true;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: ctrl_c_in_console.exe PROGRAM [ARGUMENT]...\n", stderr);
        return 125;
    }
    std::wstring command_line;
    for (int index = 1; index < argc; ++index) {
        command_line += (index > 1 ? L" " : L"");
        command_line += argv[index];
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("cannot start the program: error %lu\n", GetLastError());
        return 125;
    }
    window_search search{process.dwProcessId, false};
    for (int tries = 0; tries < 300 && !search.found; ++tries) {
        Sleep(100);
        EnumWindows(note_visible_window, reinterpret_cast<LPARAM>(&search));
    }
    int status = 125;
    if (!search.found) {
        std::puts("the program showed no window");
    } else {
        SetConsoleCtrlHandler(nullptr, TRUE);  // this program stays
        GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        const bool ended = WaitForSingleObject(process.hProcess, 2000) == WAIT_OBJECT_0;
        std::puts(ended ? "ended by Ctrl+C" : "still running after Ctrl+C");
        status = ended ? 1 : 0;
    }
    TerminateProcess(process.hProcess, 0);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}
