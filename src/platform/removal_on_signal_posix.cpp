#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

#include "platform/removal_on_signal.hpp"

namespace toolbridge {

namespace {

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
static_assert(std::size(stop_signals) ==
              sizeof(removal_on_signal::previous) / sizeof(removal_on_signal::previous[0]));

// The one piece of global state in the program, and it has to be: a signal handler
// can reach nothing else. The name is copied here in advance because a handler may
// not allocate; it is a single file name, never longer than NAME_MAX.
struct file_to_remove {
    pthread_t owner;
    char name[NAME_MAX + 1];
    volatile std::sig_atomic_t folder;
    volatile std::sig_atomic_t armed;
};
file_to_remove pending{};

// Why the signal is passed on to the owner rather than held in every thread: a
// signal mask belongs to one thread, and the threads of a Qt process (or of the
// conversion of a large table) are made by code that cannot be asked to hold
// anything. Blocking the signals in the dialog program before Qt starts would
// leave them to a thread of our own, which would then have to take a lock around
// every step that the owner now brackets with stop_signals_held. Passed on, the
// signal meets the owner's own mask: held while a name and the armed file
// disagree, taken at once otherwise, and the handler runs where the state it reads
// is never half changed. pthread_self and pthread_kill are async-signal-safe.
extern "C" void remove_file_then_stop(int signal_number) {
    if (!pthread_equal(pthread_self(), pending.owner) &&
        pthread_kill(pending.owner, signal_number) == 0) {
        return;
    }
    if (pending.armed) {
        ::unlinkat(pending.folder, pending.name, 0);
        pending.armed = 0;
    }
    // Ends the program as the signal would have: with the default action back in
    // place, the signal raised here is delivered as soon as this handler returns.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(signal_number, &default_action, nullptr);
    ::raise(signal_number);
}

sigset_t stop_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal_number : stop_signals) {
        sigaddset(&set, signal_number);
    }
    return set;
}

}  // namespace

removal_on_signal::removal_on_signal() : previous{} {
    pending.armed = 0;
    pending.owner = pthread_self();
    // The owner must be known before a handler can run.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    struct sigaction removing {};
    removing.sa_handler = remove_file_then_stop;
    removing.sa_mask = stop_signal_set();  // one removal at a time
    // A thread that passes a signal on carries on with what it was doing.
    removing.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(stop_signals); ++i) {
        // Best effort: a handler that cannot be installed costs a leftover file
        // only if that signal comes, never the conversion itself.
        if (::sigaction(stop_signals[i], nullptr, &previous[i]) != 0) {
            previous[i].sa_handler = SIG_DFL;
            continue;
        }
        // nohup and background jobs start programs with some of these ignored.
        if (previous[i].sa_handler != SIG_IGN) {
            ::sigaction(stop_signals[i], &removing, nullptr);
        }
    }
}

removal_on_signal::~removal_on_signal() {
    for (std::size_t i = 0; i < std::size(stop_signals); ++i) {
        if (previous[i].sa_handler != SIG_IGN) {
            ::sigaction(stop_signals[i], &previous[i], nullptr);
        }
    }
    pending.armed = 0;
}

void removal_on_signal::arm(int folder, std::string_view name) {
    if (name.size() >= sizeof pending.name) {
        return;  // no such file can have been created
    }
    std::memcpy(pending.name, name.data(), name.size());
    pending.name[name.size()] = '\0';
    pending.folder = folder;
    // The name must be complete before a handler can see the file as armed.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending.armed = 1;
}

void removal_on_signal::disarm() {
    pending.armed = 0;
}

stop_signals_held::stop_signals_held() : previous_mask{}, holding(false) {
    const sigset_t held = stop_signal_set();
    holding = ::pthread_sigmask(SIG_BLOCK, &held, &previous_mask) == 0;
}

stop_signals_held::~stop_signals_held() {
    if (holding) {
        ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
    }
}

}  // namespace toolbridge
