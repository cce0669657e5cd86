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
// can reach nothing else. The path is copied here in advance because a handler may
// not allocate; PATH_MAX is enough, since the kernel refuses longer paths anyway.
struct file_to_remove {
    char path[PATH_MAX];
    volatile std::sig_atomic_t armed;
};
file_to_remove pending{};

extern "C" void remove_file_then_stop(int signal_number) {
    if (pending.armed) {
        ::unlink(pending.path);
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
    struct sigaction removing {};
    removing.sa_handler = remove_file_then_stop;
    removing.sa_mask = stop_signal_set();  // one removal at a time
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

void removal_on_signal::arm(const std::filesystem::path& file) {
    const std::string& text = file.native();
    if (text.size() >= sizeof pending.path) {
        return;  // no such file can have been created
    }
    std::memcpy(pending.path, text.c_str(), text.size() + 1);
    // The path must be complete before a handler can see the file as armed.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending.armed = 1;
}

void removal_on_signal::disarm() {
    pending.armed = 0;
}

stop_signals_held::stop_signals_held() : previous_mask{}, holding(false) {
    const sigset_t held = stop_signal_set();
    holding = ::sigprocmask(SIG_BLOCK, &held, &previous_mask) == 0;
}

stop_signals_held::~stop_signals_held() {
    if (holding) {
        ::sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    }
}

}  // namespace toolbridge
