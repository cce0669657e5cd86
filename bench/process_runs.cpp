/*
 * Runs programs and measures each run, runs a piece of work in a forked copy of this process, and
 * reduces series of runs to medians. run_process forks, redirects the child's output, execs the
 * command and reaps it with wait4, whose rusage gives CPU time and peak resident size.
 * run_in_child has the child fill a fixed-size buffer and send its bytes back through a pipe, and
 * every failure reaches the caller as std::runtime_error.
 */
#include "process_runs.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace toolbridge::bench {

namespace {

// Joins the words with single spaces for error messages; an empty command gives an empty string.
std::string describe(const std::vector<std::string>& command) {
    std::string text;
    for (const std::string& word : command) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

}  // namespace

process_cost run_process(const std::vector<std::string>& command,
                         const std::filesystem::path& standard_output,
                         const std::filesystem::path& standard_error) {
    // The pointers borrow from command's strings and end with the null that execvp requires; exec
    // does not write through them.
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    // fork rather than posix_spawn: Linux carries a process's memory high-water mark
    // across exec, and a vfork-style spawn would hand the child the launcher's peak
    // (every table it generated). A forked child starts from the launcher's current
    // resident memory, a few MB at most, which the do-nothing program's figure shows.
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("cannot start " + describe(command) + ": " + std::strerror(errno));
    }
    if (child == 0) {
        if (!standard_output.empty()) {
            const int out = open(standard_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, 1) < 0) {
                // Exit codes 126 and 127 mark a failed redirection or exec; both are non-zero, so
                // the parent throws. _exit skips the launcher's atexit handlers and the stdio
                // buffers copied into the child.
                _exit(126);
            }
            close(out);
        }
        if (!standard_error.empty()) {
            const int err = open(standard_error.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0 || dup2(err, 2) < 0) {
                _exit(126);
            }
            close(err);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // Retried on EINTR; wait4 also fills in the rusage of this one child.
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("cannot wait for " + describe(command) + ": " +
                                     std::strerror(errno));
        }
    }
    const auto end = std::chrono::steady_clock::now();
    // Death by a signal or any non-zero exit throws, and the message holds the raw wait status,
    // not the exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(describe(command) + " failed (status " + std::to_string(status) +
                                 ")");
    }
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    };
    return {std::chrono::duration<double>(end - start).count(),
            seconds(usage.ru_utime) + seconds(usage.ru_stime),
            static_cast<std::size_t>(usage.ru_maxrss) * 1024};  // Linux counts KiB
}

void run_in_child(const std::function<void(void* result)>& work, void* result, std::size_t size) {
    int channel[2];
    if (pipe(channel) != 0) {
        throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
    }
    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error(std::string("cannot fork: ") + std::strerror(errno));
    }
    if (child == 0) {
        close(channel[0]);
        // Stays 1 unless the work returns and the whole result goes through the pipe in one write,
        // so an exception or a short write fails the step.
        int status = 1;
        try {
            work(result);
            status = write(channel[1], result, size) == static_cast<ssize_t>(size) ? 0 : 1;
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "%s\n", failure.what());
        }
        _exit(status);
    }
    // The parent must close its write end, or read would never see end of file if the child exits
    // without writing.
    close(channel[1]);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t part = read(channel[0], static_cast<char*>(result) + got, size - got);
        if (part < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the child closed the pipe early; got then stays below size and the check
        // below throws, with result possibly half filled.
        if (part <= 0) {
            break;
        }
        got += static_cast<std::size_t>(part);
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != size || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("a step of the benchmark failed in its child process");
    }
}

process_cost median_cost(const std::vector<process_cost>& runs) {
    const auto median = [&runs](auto figure) {
        std::vector<decltype(figure(runs.front()))> values;
        for (const process_cost& run : runs) {
            values.push_back(figure(run));
        }
        // The upper middle, not averaged: 41 runs give index 20, and 4 runs give the third
        // smallest. Each figure's median is taken separately, so the three may come from different
        // runs.
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    };
    // Needed because *middle on an empty vector would read nothing valid; the front() inside
    // decltype is never evaluated.
    if (runs.empty()) {
        return {};
    }
    return {median([](const process_cost& run) { return run.seconds; }),
            median([](const process_cost& run) { return run.cpu_seconds; }),
            median([](const process_cost& run) { return run.peak_bytes; })};
}

}  // namespace toolbridge::bench
