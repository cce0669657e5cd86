// What the conversion's report costs: `toolbridge --check` on a 1,000-tool table, and
// `--nogui` (which makes no report) side by side with an earlier build, in pairs so
// that both see the same load on a busy machine.
//
//   toolbridge_report_bench [PROGRAM [EARLIER_PROGRAM]]
//
// Without an earlier program, PROGRAM is paired with itself, which shows the noise.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "process_runs.hpp"
#include "table_generator.hpp"

namespace fs = std::filesystem;
using toolbridge::bench::median_cost;
using toolbridge::bench::process_cost;
using toolbridge::bench::run_process;

namespace {

// Odd, so each median picks a single middle run.
constexpr int runs = 41;

// Takes a copy, so sorting leaves the caller's ratios in run order; returns the upper middle and
// needs a non-empty vector.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : TOOLBRIDGE_PROGRAM;
    // With no second argument both sides run the same program, so the pair ratios show only noise.
    const std::string earlier = argc > 2 ? argv[2] : program;
    const fs::path folder = fs::path(BENCH_WORK_FOLDER) / "report";
    try {
        // Starts from an empty folder, so no file left by an earlier run is read or replaced.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path table = folder / "table.csv";
        const fs::path library = folder / "library.csv";
        const fs::path report = folder / "report.txt";
        // A fixed seed makes every run of the benchmark convert the same table.
        const auto generated = toolbridge::bench::write_tool_table(table, 1000, 20240611);

        std::vector<process_cost> check_runs;
        std::vector<process_cost> nogui_runs;
        std::vector<process_cost> earlier_runs;
        std::vector<double> ratios;
        // Each round runs the three commands back to back, so the two --nogui runs of a pair see
        // the same load.
        for (int run = 0; run < runs; ++run) {
            fs::remove(report);
            check_runs.push_back(run_process({program, "--check", table.string()}, report));
            // Removing the library before each --nogui run makes both builds write a new library
            // instead of replacing one.
            fs::remove(library);
            nogui_runs.push_back(
                run_process({program, "--nogui", table.string(), library.string()}));
            fs::remove(library);
            earlier_runs.push_back(
                run_process({earlier, "--nogui", table.string(), library.string()}));
            // Above 1 means this build took longer than the earlier one in that pair.
            ratios.push_back(nogui_runs.back().seconds / earlier_runs.back().seconds);
        }
        const process_cost check = median_cost(check_runs);
        const process_cost nogui = median_cost(nogui_runs);
        const process_cost before = median_cost(earlier_runs);
        // Prints tools rather than rows, because about one row in ten is an empty slot.
        std::printf("1,000-row table (%zu tools), median of %d runs\n", generated.tools, runs);
        std::printf(
            "  --check (report on standard output): %7.2f ms wall, %7.2f ms CPU, "
            "peak %.1f MB (aim: under 50 ms)\n",
            check.seconds * 1e3, check.cpu_seconds * 1e3,
            static_cast<double>(check.peak_bytes) / 1e6);
        std::printf("  --nogui, this build:                 %7.2f ms wall, %7.2f ms CPU\n",
                    nogui.seconds * 1e3, nogui.cpu_seconds * 1e3);
        std::printf("  --nogui, %s: %7.2f ms wall, %7.2f ms CPU\n",
                    earlier == program ? "the same build again" : "the earlier build   ",
                    before.seconds * 1e3, before.cpu_seconds * 1e3);
        // A median of the per-pair ratios, not the ratio of the two medians.
        std::printf("  this / earlier, median of pairs: %.3f\n", median(ratios));
        fs::remove_all(folder);
        return 0;
    } catch (const std::exception& failure) {
        // The work folder stays in place when a step throws.
        std::fprintf(stderr, "benchmark failed: %s\n", failure.what());
        return 1;
    }
}
