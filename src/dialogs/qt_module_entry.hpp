#pragma once

// The one function that the Qt module (toolbridge-qt.so) exports. Dialog mode opens
// the module by path and looks this function up by name only when it starts, so
// that the program itself never links Qt and command-line mode never loads it. A C
// function keeps that lookup to a plain dlsym of an unmangled name.

#include <cstddef>

#include "desktop.hpp"

extern "C" {

// What the program lends the module for one run.
struct toolbridge_qt_host {
    // Runs with Qt's desktop services; must not throw.
    void (*use_desktop)(const toolbridge::desktop_services* desktop, void* context);
    // Passed to use_desktop untouched.
    void* context;
    // Called with the reason when Qt itself gives up while starting, where it would
    // otherwise abort the process; must end the process.
    void (*give_up)(const char* reason);
};

// Starts Qt with a hidden application object as the owner of every dialog, calls
// host->use_desktop with the Qt services, and shuts Qt down again. Returns 0 once
// use_desktop has run. Returns 1 without calling it when Qt cannot start, with the
// reason copied into `reason` (cut to reason_size - 1 bytes and terminated).
using toolbridge_qt_run_dialogs_function = int(const toolbridge_qt_host* host, char* reason,
                                               std::size_t reason_size);

}  // extern "C"

namespace toolbridge {

inline constexpr char qt_module_entry_name[] = "toolbridge_qt_run_dialogs";

}  // namespace toolbridge
