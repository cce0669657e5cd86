#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/console_output.hpp"
#include "platform/windows_text.hpp"

namespace toolbridge {

// A console shows UTF-16 text whatever its code page, so a message naming
// C:\Users\José\tabelle.csv reads right in cmd.exe and PowerShell only when it is
// written with WriteConsoleW. Redirected into a file or a pipe, standard error gets
// UTF-8 bytes and a Windows line end, as text files are written nowadays.
void print_error_line(std::string_view line) {
    const HANDLE error_output = GetStdHandle(STD_ERROR_HANDLE);
    if (error_output == nullptr || error_output == INVALID_HANDLE_VALUE) {
        return;  // started without any standard error, as from Explorer
    }
    DWORD mode = 0;
    if (GetConsoleMode(error_output, &mode)) {
        const std::wstring text = utf8_to_wide(line) + L"\r\n";
        DWORD written = 0;
        WriteConsoleW(error_output, text.data(), static_cast<DWORD>(text.size()), &written,
                      nullptr);
        return;
    }
    std::string bytes(line);
    bytes.append("\r\n");
    std::string_view rest = bytes;
    while (!rest.empty()) {
        DWORD written = 0;
        if (!WriteFile(error_output, rest.data(), static_cast<DWORD>(rest.size()), &written,
                       nullptr) ||
            written == 0) {
            return;  // nowhere left to report a failure to report
        }
        rest.remove_prefix(written);
    }
}

// The same for standard output: UTF-16 to a console (from UTF-8 or the ANSI code
// page, whichever the text is in), the bytes as they are with Windows line ends to a
// file or a pipe.
bool print_output(std::string_view text, bool text_is_utf8) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            bytes.push_back('\r');
        }
        bytes.push_back(c);
    }
    DWORD mode = 0;
    if (GetConsoleMode(output, &mode)) {
        std::wstring wide;
        if (text_is_utf8) {
            wide = utf8_to_wide(bytes);
        } else if (!bytes.empty()) {
            const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(),
                                                 static_cast<int>(bytes.size()), nullptr, 0);
            wide.resize(static_cast<std::size_t>(size));
            MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                wide.data(), size);
        }
        std::wstring_view rest = wide;
        while (!rest.empty()) {
            DWORD written = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
            if (!WriteConsoleW(output, rest.data(), chunk, &written, nullptr) || written == 0) {
                return false;
            }
            rest.remove_prefix(written);
        }
        return true;
    }
    std::string_view rest = bytes;
    while (!rest.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1u << 20));
        if (!WriteFile(output, rest.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        rest.remove_prefix(written);
    }
    return true;
}

}  // namespace toolbridge
