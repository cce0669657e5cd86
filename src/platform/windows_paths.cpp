#include "platform/windows_paths.hpp"

#include <windows.h>

#include <string>
#include <string_view>

namespace toolbridge {

namespace {

namespace fs = std::filesystem;

bool starts_with(const std::wstring& text, std::wstring_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

fs::path without_path_limit(const fs::path& file) {
    const std::wstring& given = file.native();
    if (starts_with(given, L"\\\\?\\") || starts_with(given, L"\\\\.\\")) {
        return file;
    }
    std::wstring full(MAX_PATH, L'\0');
    // GetFullPathNameW returns the length without the terminator when the buffer is large enough,
    // and the needed size with it when not. For a 300-character path, the first call on 260
    // returns 301, and the retry on 301 returns 300, which ends the loop.
    for (;;) {
        const DWORD length =
            GetFullPathNameW(given.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return file;  // the file functions will report what is wrong with it
        }
        if (length < full.size()) {
            full.resize(length);
            break;
        }
        full.resize(length);
    }
    if (starts_with(full, L"\\\\.\\") || starts_with(full, L"\\\\?\\")) {
        return fs::path(full);  // a device such as NUL
    }
    if (starts_with(full, L"\\\\")) {
        // The two leading backslashes give way to the prefix: \\srv\share\a becomes
        // \\?\UNC\srv\share\a.
        return fs::path(L"\\\\?\\UNC\\" + full.substr(2));  // \\server\share\...
    }
    return fs::path(L"\\\\?\\" + full);
}

fs::path temporary_path_beside(const fs::path& target, unsigned attempt) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(L".");
    // Unique enough that CREATE_NEW rarely has to try again.
    const std::wstring name = L"~toolbridge-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64() % 1000000007ULL + attempt) + L".tmp";
    // Adding `attempt` to the tick value gives each retry within the same tick its own name.
    return without_path_limit(folder / name);
}

}  // namespace toolbridge
