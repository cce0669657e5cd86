// Measures command-line conversions: a 1,000-tool table and a 1,000,000-row table
// against cat copying a file of the same output size, and the start-up of
// `toolbridge --nogui` against a C++ program that does nothing. Prints medians and
// ratios; the generated files live under the build folder and are removed at the end.
//
// Then it times the conversion of the 1,000-tool table inside the process, natively
// and by the web build's node runner.
//
//   toolbridge_bench [PROGRAM [RUNNER]]   PROGRAM defaults to the toolbridge of this
//   build, RUNNER to build/web/toolbridge.mjs
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/conversion.hpp"
#include "process_runs.hpp"
#include "table_generator.hpp"

namespace fs = std::filesystem;
using toolbridge::bench::generated_table;
using toolbridge::bench::median_cost;
using toolbridge::bench::process_cost;
using toolbridge::bench::run_in_child;
using toolbridge::bench::run_process;

namespace {

constexpr int small_table_runs = 21;
constexpr int large_table_runs = 5;
constexpr int start_up_runs = 51;
constexpr int in_process_runs = 21;
constexpr double megabyte = 1e6;

const std::string do_nothing = DO_NOTHING_PROGRAM;
const std::string do_nothing_cxx = DO_NOTHING_CXX_PROGRAM;

double megabytes(std::size_t bytes) {
    return static_cast<double>(bytes) / megabyte;
}

double ratio(double a, double b) {
    return b > 0 ? a / b : 0;
}

// Line ends in a library file: one per record, since the generated descriptions
// hold no line breaks.
std::size_t count_records(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> chunk(1 << 20);
    std::size_t records = 0;
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            records += chunk[i] == '\n';
        }
    }
    return records;
}

// Every timed run starts with nothing waiting to be written to disk: otherwise the
// previous run's hundreds of megabytes throttle the next writer, whichever it is.
process_cost run_settled(const std::vector<std::string>& command,
                         const fs::path& standard_output = {}) {
    ::sync();
    return run_process(command, standard_output);
}

void print_heading() {
    std::printf("  %-36s %11s %11s %12s %12s\n", "", "wall time", "CPU time", "output",
                "peak memory");
}

void print_row(const char* what, const process_cost& cost, std::size_t output_bytes) {
    std::printf("  %-36s %8.2f ms %8.2f ms %7.1f MB/s %9.2f MB\n", what, cost.seconds * 1e3,
                cost.cpu_seconds * 1e3, megabytes(output_bytes) / cost.seconds,
                megabytes(cost.peak_bytes));
}

void print_ratio(const char* what, const process_cost& a, const process_cost& b) {
    std::printf("  %-36s %10.2fx %10.2fx %10.2fx %11.2fx\n", what, ratio(a.seconds, b.seconds),
                ratio(a.cpu_seconds, b.cpu_seconds), ratio(b.seconds, a.seconds),
                ratio(static_cast<double>(a.peak_bytes), static_cast<double>(b.peak_bytes)));
}

struct bench_setup {
    std::string program;
    fs::path folder;
};

process_cost convert(const bench_setup& setup, const fs::path& table, const fs::path& library) {
    fs::remove(library);  // a fresh library each time: replacing one also syncs it to disk
    return run_settled({setup.program, "--nogui", table.string(), library.string()});
}

// The median of the ratios a_i / b_i of runs made in pairs: on a busy machine each
// pair sees the same load, which the medians of the two series alone do not.
double median_pair_ratio(const std::vector<process_cost>& a, const std::vector<process_cost>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        ratios.push_back(ratio(a[i].seconds, b[i].seconds));
    }
    if (ratios.empty()) {
        return 0;
    }
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    return *middle;
}

// The work of a conversion beyond what cat pays to start a process and write the
// same bytes, per row of the table: the part that varies with the processor.
void print_work_per_row(const process_cost& toolbridge, const process_cost& cat, std::size_t rows) {
    const double per_row = 1e9 / static_cast<double>(rows);
    std::printf(
        "  work per row beyond cat: %.0f ns wall, %.0f ns CPU (toolbridge alone: %.0f ns "
        "wall, %.0f ns CPU)\n",
        (toolbridge.seconds - cat.seconds) * per_row,
        (toolbridge.cpu_seconds - cat.cpu_seconds) * per_row, toolbridge.seconds * per_row,
        toolbridge.cpu_seconds * per_row);
}

// With `small`, a do-nothing program runs between the conversions too, so that the
// conversion's cost can be set against starting a process at that moment, the aim
// is a time close to cat's, and converting onto an existing library (which syncs
// the new one to disk before it replaces the old) is measured on its own line.
void measure_conversion(const bench_setup& setup, const char* title, std::size_t rows, int runs,
                        bool small) {
    const bool against_nothing = small;
    const fs::path table = setup.folder / "table.csv";
    const fs::path library = setup.folder / "library.csv";
    const fs::path copy = setup.folder / "copy.csv";
    const auto generated = run_in_child<generated_table>(
        [&] { return toolbridge::bench::write_tool_table(table, rows, 20240611); });

    convert(setup, table, library);  // warm-up, and a check that the conversion is real
    const auto records = run_in_child<std::size_t>([&] { return count_records(library); });
    if (records != generated.tools + 1) {
        throw std::runtime_error("the library holds " + std::to_string(records) +
                                 " records; expected the header and " +
                                 std::to_string(generated.tools) + " tools");
    }
    std::vector<process_cost> toolbridge_runs;
    std::vector<process_cost> cat_runs;
    std::vector<process_cost> dd_runs;
    std::vector<process_cost> nothing_runs;
    std::vector<process_cost> replacing_runs;
    for (int run = 0; run < runs; ++run) {
        if (against_nothing) {
            nothing_runs.push_back(run_settled({do_nothing}));
        }
        toolbridge_runs.push_back(convert(setup, table, library));
        if (small) {
            replacing_runs.push_back(
                run_settled({setup.program, "--nogui", table.string(), library.string()}));
        }
        fs::remove(copy);
        cat_runs.push_back(run_settled({"cat", library.string()}, copy));
        fs::remove(copy);
        dd_runs.push_back(run_settled(
            {"dd", "if=" + library.string(), "of=" + copy.string(), "bs=128K", "status=none"}));
    }
    const process_cost toolbridge = median_cost(toolbridge_runs);
    const process_cost cat = median_cost(cat_runs);
    const process_cost dd = median_cost(dd_runs);
    const std::size_t output_bytes = fs::file_size(library);

    std::printf("\n%s: %zu rows, %zu tools; input %.2f MB, output %.2f MB (median of %d runs)\n",
                title, generated.rows, generated.tools, megabytes(generated.bytes),
                megabytes(output_bytes), runs);
    print_heading();
    print_row("toolbridge --nogui TABLE LIBRARY", toolbridge, output_bytes);
    print_row("cat LIBRARY > COPY", cat, output_bytes);
    print_ratio("ratio toolbridge / cat", toolbridge, cat);
    // cat copies inside the kernel (copy_file_range); dd moves every byte through
    // user space as toolbridge must, which makes it the fairer yardstick to read.
    print_row("dd bs=128K (copy through user space)", dd, output_bytes);
    print_ratio("ratio toolbridge / dd", toolbridge, dd);

    print_work_per_row(toolbridge, cat, generated.rows);
    if (small) {
        const process_cost replacing = median_cost(replacing_runs);
        print_row("toolbridge onto an existing LIBRARY", replacing, output_bytes);
        std::printf(
            "  (replacing syncs the new library to disk first: %.2fx cat, not part of "
            "the aim)\n",
            ratio(replacing.seconds, cat.seconds));
        const double against_cat = median_pair_ratio(toolbridge_runs, cat_runs);
        std::printf(
            "  time aim: a new library in at most 1.2 x cat's time (median of pairs): "
            "%.2fx: %s\n",
            against_cat, against_cat <= 1.2 ? "met" : "NOT MET");
    }

    const double memory_aim = 2 * static_cast<double>(generated.bytes) + 32 * megabyte;
    std::printf("  memory aim: peak %.2f MB under 2 x input + 32 MB = %.2f MB: %s\n",
                megabytes(toolbridge.peak_bytes), memory_aim / megabyte,
                static_cast<double>(toolbridge.peak_bytes) < memory_aim ? "met" : "NOT MET");
    if (!small) {
        const double speed = median_pair_ratio(cat_runs, toolbridge_runs);
        std::printf(
            "  speed aim: at least half as fast as cat (median of pairs): %.2f of cat's "
            "speed: %s\n",
            speed, speed >= 0.5 ? "met" : "NOT MET");
    }
    if (against_nothing) {
        const process_cost nothing = median_cost(nothing_runs);
        std::printf("  the conversion costs %.2fx a C++ program that does nothing (%.2f ms)\n",
                    ratio(toolbridge.seconds, nothing.seconds), nothing.seconds * 1e3);
    }
    fs::remove(copy);
    fs::remove(table);
    fs::remove(library);
}

void print_start_up_row(const char* what, const process_cost& cost) {
    std::printf("  %-36s %8.2f ms %8.2f ms %21.2f MB\n", what, cost.seconds * 1e3,
                cost.cpu_seconds * 1e3, megabytes(cost.peak_bytes));
}

void measure_start_up(const bench_setup& setup) {
    const fs::path table = setup.folder / "header_only.csv";
    const fs::path library = setup.folder / "header_only_library.csv";
    toolbridge::bench::write_tool_table(table, 0, 1);
    std::vector<process_cost> toolbridge_runs;
    std::vector<process_cost> nothing_runs;
    std::vector<process_cost> nothing_cxx_runs;
    for (int run = 0; run < start_up_runs; ++run) {
        toolbridge_runs.push_back(convert(setup, table, library));
        nothing_runs.push_back(run_settled({do_nothing}));
        nothing_cxx_runs.push_back(run_settled({do_nothing_cxx}));
    }
    // For information: converting onto an existing library first syncs the new one
    // to disk, so that a power cut cannot leave an empty library behind.
    std::vector<process_cost> replacing_runs;
    for (int run = 0; run < start_up_runs; ++run) {
        replacing_runs.push_back(
            run_settled({setup.program, "--nogui", table.string(), library.string()}));
    }
    const process_cost toolbridge = median_cost(toolbridge_runs);
    const process_cost nothing = median_cost(nothing_runs);
    const double start_up = ratio(toolbridge.seconds, nothing.seconds);

    std::printf("\nStart-up: a table that holds only its header (median of %d runs)\n",
                start_up_runs);
    print_heading();
    print_start_up_row("toolbridge --nogui HEADER LIBRARY", toolbridge);
    print_start_up_row("C++ program that does nothing", nothing);
    print_start_up_row("  the same, loading libstdc++", median_cost(nothing_cxx_runs));
    print_start_up_row("toolbridge onto an existing library", median_cost(replacing_runs));
    std::printf("  ratio toolbridge / doing nothing: %.2fx wall, %.2fx CPU\n", start_up,
                ratio(toolbridge.cpu_seconds, nothing.cpu_seconds));
    std::printf("  start-up aim: at most 1.5 x doing nothing: %s\n",
                start_up <= 1.5 ? "met" : "NOT MET");
    fs::remove(table);
    fs::remove(library);
}

// The conversion of the 1,000-tool table timed inside the process: natively, by
// calling the conversion of this build, and by the web build's node runner, which
// times its own runs; the start of either process is left out. Each is the median
// of several conversions into a new library.
void measure_in_process(const bench_setup& setup, const std::string& web_runner) {
    const fs::path table = setup.folder / "table.csv";
    const fs::path library = setup.folder / "library.csv";
    toolbridge::bench::write_tool_table(table, 1000, 20240611);
    std::vector<double> native_times;
    for (int run = 0; run < in_process_runs; ++run) {
        fs::remove(library);
        const auto start = std::chrono::steady_clock::now();
        toolbridge::main(table, library);
        native_times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(native_times.begin(), native_times.end());
    const double native = native_times[native_times.size() / 2];
    std::printf("\n1,000-tool table, the conversion timed inside its process (median of %d)\n",
                in_process_runs);
    std::printf("  native (this build's conversion): %8.3f ms\n", native);
    if (!fs::exists(web_runner)) {
        std::printf(
            "  node runner: %s not built (cmake --preset web && cmake --build --preset "
            "web)\n",
            web_runner.c_str());
    } else {
        // As node runs it, and with every function of the module compiled by the
        // optimising compiler from the start: by default V8 starts on quickly
        // compiled code and optimises the functions that turn out hot while the
        // conversions run, which a few dozen milliseconds of work do not fully pay.
        const fs::path timing = setup.folder / "timing.txt";
        ::setenv("TOOLBRIDGE_TIMING_RUNS", std::to_string(in_process_runs).c_str(), 1);
        const auto time_node = [&](std::vector<std::string> command) {
            command.insert(command.end(),
                           {web_runner, "--nogui", table.string(), library.string()});
            run_process(command, timing);
            std::ifstream in(timing);
            double milliseconds = 0;
            if (!(in >> milliseconds)) {
                throw std::runtime_error("the node runner printed no time");
            }
            return milliseconds;
        };
        const double web = time_node({"node"});
        const double web_optimised =
            time_node({"node", "--no-liftoff", "--no-wasm-dynamic-tiering"});
        ::unsetenv("TOOLBRIDGE_TIMING_RUNS");
        std::printf("  node runner (%s): %8.3f ms, %.2fx native (aim: at most 2x): %s\n",
                    web_runner.c_str(), web, ratio(web, native),
                    ratio(web, native) <= 2 ? "met" : "NOT MET");
        std::printf("  the same, all optimised from the start:  %8.3f ms, %.2fx native\n",
                    web_optimised, ratio(web_optimised, native));
        fs::remove(timing);
    }
    fs::remove(table);
    fs::remove(library);
}

}  // namespace

int main(int argc, char** argv) {
    const bench_setup setup{argc > 1 ? argv[1] : TOOLBRIDGE_PROGRAM, BENCH_WORK_FOLDER};
    try {
        fs::remove_all(setup.folder);
        fs::create_directories(setup.folder);
        std::printf("toolbridge benchmark: %s\n", setup.program.c_str());
        std::printf("MB = 10^6 bytes; peak memory is the child's ru_maxrss\n");
        measure_conversion(setup, "1,000-tool table", 1000, small_table_runs, true);
        measure_conversion(setup, "1,000,000-row table", 1000000, large_table_runs, false);
        measure_start_up(setup);
        measure_in_process(setup, argc > 2 ? argv[2] : WEB_RUNNER);
        fs::remove_all(setup.folder);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "benchmark failed: %s\n", failure.what());
        std::error_code ignored;
        fs::remove_all(setup.folder, ignored);
        return 1;
    }
}
