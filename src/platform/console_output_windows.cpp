#include <windows.h>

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

}  // namespace toolbridge
