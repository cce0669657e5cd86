#include <windows.h>

#include <string>

#include "platform/removal_on_console_event.hpp"

namespace toolbridge {

namespace {

// The one piece of global state in the program, and it has to be: Windows calls a
// console handler with nothing but the kind of event. The name is copied here in
// advance, while the events are held.
struct file_to_remove {
    SRWLOCK lock = SRWLOCK_INIT;
    std::wstring name;
    bool armed = false;
};
file_to_remove pending;

BOOL WINAPI remove_file_then_stop(DWORD) {
    AcquireSRWLockExclusive(&pending.lock);
    if (pending.armed) {
        // Open with FILE_SHARE_DELETE, it goes when its last handle closes, which
        // ending the program does.
        DeleteFileW(pending.name.c_str());
        pending.armed = false;
    }
    // The lock stays taken: the program is ending (FALSE lets Windows end it as it
    // would have), and a writer waiting to rename the file must not go on.
    return FALSE;
}

}  // namespace

removal_on_console_event::removal_on_console_event() {
    pending.armed = false;
    // Best effort: a handler that cannot be installed costs a leftover file only
    // if that event comes, never the conversion itself.
    SetConsoleCtrlHandler(remove_file_then_stop, TRUE);
}

removal_on_console_event::~removal_on_console_event() {
    {
        const console_events_held held;
        pending.armed = false;
    }
    SetConsoleCtrlHandler(remove_file_then_stop, FALSE);
}

void removal_on_console_event::arm(const std::filesystem::path& file) {
    pending.name = file.native();
    pending.armed = true;
}

void removal_on_console_event::disarm() {
    pending.armed = false;
}

console_events_held::console_events_held() {
    AcquireSRWLockExclusive(&pending.lock);
}

console_events_held::~console_events_held() {
    ReleaseSRWLockExclusive(&pending.lock);
}

}  // namespace toolbridge
