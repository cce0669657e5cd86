// Starts a program the way a command prompt starts a GUI program on Windows:
// without standard input, output or error, so that the program itself must find
// a console to report to. Waits for it and exits with its exit status.
//
//   start_without_output.exe PROGRAM [ARGUMENT]...
//
// Arguments are passed on as they are; they must not need quoting.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: start_without_output.exe PROGRAM [ARGUMENT]...\n", stderr);
        return 125;
    }
    std::wstring command_line;
    for (int index = 1; index < argc; ++index) {
        command_line += (index > 1 ? L" " : L"");
        command_line += argv[index];
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;  // all three left null
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[1], command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "cannot start the program: error %lu\n", GetLastError());
        return 125;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
