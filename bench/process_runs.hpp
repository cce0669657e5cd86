#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace toolbridge::bench {

// What one run of a child process cost.
struct process_cost {
    double seconds = 0;          // wall time from start to reaped
    double cpu_seconds = 0;      // user and system time of the child
    std::size_t peak_bytes = 0;  // the child's peak resident memory (ru_maxrss)
};

// Starts `command` (searched in PATH when it has no slash), optionally with its
// standard output (and standard error) sent to a new file, waits for it and
// measures it. Throws when the program cannot start or does not exit with status 0.
process_cost run_process(const std::vector<std::string>& command,
                         const std::filesystem::path& standard_output = {},
                         const std::filesystem::path& standard_error = {});

// Runs `work` in a forked copy of this process and returns what it wrote into
// `result` (plain bytes of `size`). The memory the work needs then never adds to
// the launcher's resident size, which every forked child starts from. Throws when
// the work fails.
void run_in_child(const std::function<void(void* result)>& work, void* result, std::size_t size);

template <typename Result>
Result run_in_child(const std::function<Result()>& work) {
    Result result{};
    run_in_child([&work](void* out) { *static_cast<Result*>(out) = work(); }, &result,
                 sizeof result);
    return result;
}

// The medians of the wall times, CPU times and peak memories of several runs.
process_cost median_cost(const std::vector<process_cost>& runs);

}  // namespace toolbridge::bench
