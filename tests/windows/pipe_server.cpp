// Serves a named pipe with a single instance, as a program that takes a tool library
// over a pipe would, and saves what the first client sends.
//
//   pipe_server.exe NAME RECEIVED_FILE
//
// Creates \\.\pipe\NAME, prints "ready", accepts one connection, reads it to its end
// into RECEIVED_FILE and exits 0. A client that connects and sends nothing leaves
// RECEIVED_FILE empty.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fputs("usage: pipe_server.exe NAME RECEIVED_FILE\n", stderr);
        return 125;
    }
    const std::wstring name = std::wstring(L"\\\\.\\pipe\\") + argv[1];
    const HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1,
                                         1 << 16, 1 << 16, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        std::printf("cannot create the pipe: error %lu\n", GetLastError());
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    if (!ConnectNamedPipe(pipe, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED) {
        std::printf("no connection: error %lu\n", GetLastError());
        return 1;
    }
    const HANDLE received = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (received == INVALID_HANDLE_VALUE) {
        std::printf("cannot create %ls: error %lu\n", argv[2], GetLastError());
        return 1;
    }
    char buffer[1 << 16];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        DWORD written = 0;
        WriteFile(received, buffer, got, &written, nullptr);
    }
    CloseHandle(received);
    CloseHandle(pipe);
    return 0;
}
