// Holds a file open the way a spreadsheet showing it does, or a scanner or sync
// client looking at it: for reading, letting others only read it. For the tests of
// replacing a library that another program has open.
//
//   hold_file.exe FILE --until RELEASE_FILE
//       holds FILE until RELEASE_FILE exists
//   hold_file.exe FILE --while-written SIZE MILLISECONDS
//       waits until a conversion's temporary file (~toolbridge-*) appears beside
//       FILE, holds FILE from then until the temporary file has SIZE bytes (the new
//       library is complete, about to take FILE's place) or is gone, and for
//       MILLISECONDS more
//
// Prints "held" once FILE is open, and on letting go "temporary file seen" when a
// conversion's temporary file was beside FILE meanwhile. Exits 0, or 1 when FILE
// could not be opened, or no temporary file appeared, or it was gone before FILE
// was held (the hold then proves nothing).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>

namespace {

// The size of a conversion's temporary file beside `file`, if there is one.
std::optional<unsigned long long> temporary_file_beside(const std::wstring& file) {
    const std::size_t slash = file.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"." : file.substr(0, slash);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L"\\~toolbridge-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    FindClose(search);
    return (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const bool until = argc == 4 && std::wcscmp(argv[2], L"--until") == 0;
    const bool while_written = argc == 5 && std::wcscmp(argv[2], L"--while-written") == 0;
    if (!until && !while_written) {
        std::fputs(
            "usage: hold_file.exe FILE --until RELEASE_FILE\n"
            "       hold_file.exe FILE --while-written SIZE MILLISECONDS\n",
            stderr);
        return 125;
    }
    const std::wstring file = argv[1];
    if (while_written) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!temporary_file_beside(file)) {
            if (std::chrono::steady_clock::now() > give_up) {
                std::puts("no temporary file appeared");
                return 1;
            }
            Sleep(1);
        }
    }
    const HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::printf("cannot open the file: error %lu\n", GetLastError());
        return 1;
    }
    bool seen = temporary_file_beside(file).has_value();
    if (while_written && !seen) {
        std::puts("the conversion ended before the file was held");
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    if (while_written) {
        const unsigned long long complete = std::wcstoull(argv[3], nullptr, 10);
        for (auto size = temporary_file_beside(file); size && *size < complete;
             size = temporary_file_beside(file)) {
            Sleep(1);
        }
        Sleep(static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10)));
    } else {
        while (GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES) {
            seen = seen || temporary_file_beside(file).has_value();
            Sleep(1);
        }
    }
    CloseHandle(held);
    if (seen) {
        std::puts("temporary file seen");
    }
    return 0;
}
