// Posix: the temporary file removed when the program is stopped (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT). stop_signals_held keeps the signals out while a name is given
// or taken, in the thread that owns the clean-up, to which the other threads pass
// them on.
#pragma once

#include <signal.h>

#include <string_view>

namespace toolbridge {

// A named temporary file must not outlive a program that the user or the system
// stops (Ctrl+C, SIGTERM, a closed terminal, Ctrl+\). While a removal_on_signal
// lives, each of those signals first removes the file it was armed with, then ends
// the program as the signal would have, so that the shell still learns how it
// ended. A signal the program was started with ignored stays ignored.
//
// The clean-up belongs to the thread that made the removal_on_signal (its owner):
// only there do stop_signals_held keep a signal out while a name is given or
// taken. A stop signal that the system hands to any other thread of the process
// (dialog mode runs in a Qt process with threads of its own) is passed on to the
// owner, and so waits there until the name and the armed file agree.
struct removal_on_signal {
    removal_on_signal();
    ~removal_on_signal();
    removal_on_signal(const removal_on_signal&) = delete;
    removal_on_signal& operator=(const removal_on_signal&) = delete;

    // From now on a stop signal removes the file `name` of the folder open as
    // `folder`, which must stay open until disarm(): named relative to its folder,
    // the file is found however long the folder's path is. Call it while the
    // signals are held (stop_signals_held), so that none lands between the file's
    // creation and this.
    void arm(int folder, std::string_view name);
    // The file is gone or has become the library: a stop signal removes nothing.
    void disarm();

    // What each stop signal did before, given back at the end. One instance at a
    // time: the file to remove is kept where the handler can reach it.
    struct sigaction previous[4];
};

// Holds back the stop signals in the calling thread for its lifetime; one that
// arrives meanwhile is delivered when it ends. Brackets, in the owner of the
// removal_on_signal, the creation, renaming or removal of a named temporary file
// together with the arm or disarm that goes with it.
struct stop_signals_held {
    stop_signals_held();
    ~stop_signals_held();
    stop_signals_held(const stop_signals_held&) = delete;
    stop_signals_held& operator=(const stop_signals_held&) = delete;

    sigset_t previous_mask;
    bool holding;
};

}  // namespace toolbridge
