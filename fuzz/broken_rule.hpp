#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace toolbridge::fuzzing {

// Stops the run when a rule does not hold: the rule and a detail (the first 400
// bytes) on standard error, then an abort, which the fuzzer reports as a crash and
// the replay as a failed test.
inline void require(bool holds, const char* rule, std::string_view detail = {}) {
    if (!holds) {
        std::fprintf(stderr, "broken rule: %s\n", rule);
        if (!detail.empty()) {
            std::fprintf(stderr, "  %.*s\n",
                         static_cast<int>(std::min<std::size_t>(detail.size(), 400)),
                         detail.data());
        }
        std::abort();
    }
}

}  // namespace toolbridge::fuzzing
