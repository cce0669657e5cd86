// Windows: the temporary file removed on Ctrl+C, Ctrl+Break and closing the
// console.
#pragma once

#include <windows.h>

#include <filesystem>

namespace toolbridge {

// A temporary file must not outlive a program that the user stops with Ctrl+C or
// Ctrl+Break, or by closing its console window. While a removal_on_console_event
// lives, each of those events first removes the file it was armed with, then lets
// Windows end the program as it would have. The events arrive on a thread of their
// own; console_events_held keeps one from acting in the middle of a step that
// creates, renames or removes the file.
struct removal_on_console_event {
    removal_on_console_event();
    ~removal_on_console_event();
    removal_on_console_event(const removal_on_console_event&) = delete;
    removal_on_console_event& operator=(const removal_on_console_event&) = delete;

    // From now on a console event removes `file` (which must be open, if at all,
    // with FILE_SHARE_DELETE). Call it while the events are held.
    void arm(const std::filesystem::path& file);
    // The file is gone or has become the library: a console event removes nothing.
    void disarm();
};

// Holds back the console events' removal for its lifetime. When an event has
// already removed the file and is ending the program, it never returns: the
// program ends meanwhile, and the step it guards must not run.
struct console_events_held {
    console_events_held();
    ~console_events_held();
    console_events_held(const console_events_held&) = delete;
    console_events_held& operator=(const console_events_held&) = delete;
};

}  // namespace toolbridge
