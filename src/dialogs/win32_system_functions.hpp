#pragma once

// Windows only. The dialogs' system libraries are loaded when dialog mode needs
// them, instead of being imported by the exe: command-line mode then starts with
// kernel32 alone, as quickly as any console program, and runs where no desktop
// exists at all.

#include <windows.h>

#include <string>

#include "dialogs/desktop.hpp"
#include "platform/windows_text.hpp"

namespace toolbridge {

// From the system folder only, never from beside the exe or the current folder.
inline HMODULE load_system_library(const wchar_t* name) {
    const HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) {
        throw desktop_unavailable("cannot load " + wide_to_utf8(name) + " (Windows error " +
                                  std::to_string(GetLastError()) + ")");
    }
    return library;
}

// Null when the library lacks the function.
template <typename Function>
Function find_optional_function(HMODULE library, const char* name) {
    const FARPROC found = GetProcAddress(library, name);
    // Through void(*)(), the one cast between function types that says "on purpose".
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

template <typename Function>
Function find_function(HMODULE library, const char* name) {
    const Function found = find_optional_function<Function>(library, name);
    if (found == nullptr) {
        throw desktop_unavailable(std::string("the system lacks ") + name);
    }
    return found;
}

}  // namespace toolbridge
