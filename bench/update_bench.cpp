// What an update of a library costs: the 1,000-tool table against a 1,000-tool
// library with three presets a tool, beside --nogui on the same table; and what the
// way back costs, that library written into the control's table of 1,000 tool
// numbers (--update-table), beside --update on the same two files. Timed in this
// process (the update and the conversion in memory) and as whole program runs
// (toolbridge --update, toolbridge --nogui), in pairs so that both see the same load
// on a busy machine; and the memory the update allocates, for libraries of 1,000 and
// 2,000 tools, which grows with the library.
//
//   toolbridge_update_bench [PROGRAM]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/csv_records.hpp"
#include "conversion/library_in_memory.hpp"
#include "conversion/numbers.hpp"
#include "conversion/tool_table.hpp"
#include "process_runs.hpp"
#include "table_generator.hpp"
#include "update/library_update.hpp"
#include "update/table_update.hpp"
#include "update/table_update_preview.hpp"

namespace fs = std::filesystem;
using toolbridge::bench::median_cost;
using toolbridge::bench::process_cost;
using toolbridge::bench::run_process;

// The bytes this process holds from operator new, and the most it held since the last
// reset: a bench program's own bookkeeping of its allocations.
namespace {
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};
}  // namespace

void* operator new(std::size_t size) {
    void* block = std::malloc(size + sizeof(std::max_align_t));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    const std::size_t now = live_bytes += size;
    std::size_t peak = peak_bytes.load();
    while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(block) + sizeof(std::max_align_t);
}

void operator delete(void* pointer) noexcept {
    if (pointer == nullptr) {
        return;
    }
    void* block = static_cast<char*>(pointer) - sizeof(std::max_align_t);
    live_bytes -= *static_cast<std::size_t*>(block);
    std::free(block);
}

void operator delete(void* pointer, std::size_t) noexcept {
    operator delete(pointer);
}

namespace {

constexpr int runs = 21;

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_file(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A table of `tools` tools from the generator's kinds of tool, and the same table some
// weeks later: every tenth tool measured again, every fiftieth with another
// description, and twenty new tools.
struct tables {
    std::string before;
    std::string after;
};

tables make_tables(const fs::path& folder, std::size_t tools) {
    const fs::path generated = folder / "generated.csv";
    toolbridge::bench::write_tool_table(generated, tools * 2, 20240611);
    std::vector<toolbridge::tool_record> records =
        toolbridge::read_tool_records(read_file(generated));
    records.resize(std::min(records.size(), tools));
    const auto table_of = [](const std::vector<toolbridge::tool_record>& list) {
        std::string text = "Tool,Description,Z Offset,Diameter,Z Wear,Dia Wear,RPM\r\n";
        for (const toolbridge::tool_record& tool : list) {
            toolbridge::append_quoted_field(text, tool.num);
            text += ",";
            toolbridge::append_quoted_field(text, tool.desc);
            for (const double number : {tool.zoff, tool.diam}) {
                text += ',';
                text += toolbridge::format_double(number);
            }
            text += ",0,0,";
            text += toolbridge::format_double(tool.rpm);
            text += "\r\n";
        }
        return text;
    };
    tables made;
    made.before = table_of(records);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i % 10 == 0) {
            records[i].zoff += 0.25;
        }
        if (i % 50 == 0) {
            records[i].desc += " REGROUND";
        }
    }
    for (int i = 0; i < 20; ++i) {
        records.push_back({std::to_string(90000 + i), "1/4 3FL CARBIDE loc:.75", 2.5, 0.25, 0});
    }
    made.after = table_of(records);
    return made;
}

// The library --nogui writes for the table, with each tool's row three times under
// three presets, as a CAM user who set them up would export it.
std::string library_with_presets(const std::string& table) {
    const std::string nogui = toolbridge::convert_in_memory(table, "table.csv").bytes;
    std::string library;
    std::size_t at = nogui.find("\r\n") + 2;
    library.append(nogui, 0, at);
    const std::string preset = "\"Default preset\"";
    for (std::size_t end; (end = nogui.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string row = nogui.substr(at, end + 2 - at);
        const std::size_t name = row.find(preset);
        for (const char* other :
             {"\"Default preset\"", "\"Aluminum - Slotting\"", "\"Steel - Finishing\""}) {
            library.append(row, 0, name);
            library += other;
            library.append(row, name + preset.size());
        }
    }
    return library;
}

template <typename Work>
double milliseconds_of(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// The control's table of tool numbers 1 to 1000 as it exports it, seven decimals and
// all, from the generator's tools; when `later`, every twentieth pocket emptied and
// every fiftieth tool under another description.
std::string control_table(const fs::path& folder, bool later) {
    const fs::path generated = folder / "control-generated.csv";
    toolbridge::bench::write_tool_table(generated, 3000, 20261217);
    const std::vector<toolbridge::tool_record> records =
        toolbridge::read_tool_records(read_file(generated));
    std::string text =
        "Mill Tool Table,2026-12-17 10:00:00.123456 - v1,This must be the first row - do not "
        "edit\r\nTool number,Description,Z offset,Diameter,Z offset wear,Diameter wear,Max "
        "RPM\r\n";
    for (std::size_t number = 1; number <= 1000; ++number) {
        const toolbridge::tool_record& tool = records[(number - 1) % records.size()];
        const bool empty = later && number % 20 == 0;
        const std::string description = later && number % 50 == 25 ? tool.desc + " OLD" : tool.desc;
        std::vector<std::string> cells = {std::to_string(number), empty ? "" : description};
        for (const double value : {empty ? 0 : tool.zoff, empty ? 0 : tool.diam, 0.0, 0.0}) {
            cells.emplace_back();
            toolbridge::append_fixed(cells.back(), value, 7);
        }
        cells.emplace_back();
        toolbridge::append_fixed(cells.back(), empty ? 0 : tool.rpm, 1);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) {
                text += ',';
            }
            if (cells[i].find_first_of(",\"") == std::string::npos) {
                text += cells[i];
            } else {
                toolbridge::append_quoted_field(text, cells[i]);
            }
        }
        text += "\r\n";
    }
    return text;
}

// The way back: a 1,000-tool library with three presets a tool, made from the
// control's table, written into its latest export (pockets emptied, descriptions
// changed since), beside --update of the same library from the same table.
void bench_table_update(const std::string& program, const fs::path& folder) {
    const std::string library = library_with_presets(control_table(folder, false));
    const std::string table = control_table(folder, true);
    std::vector<double> times;
    toolbridge::table_update_preview preview;
    for (int run = 0; run < runs; ++run) {
        times.push_back(milliseconds_of([&] {
            preview =
                toolbridge::update_table_text(library, table, "library.csv", "table.csv").preview;
        }));
    }
    std::printf(
        "\nThe way back: a 1,000-tool library with 3 presets a tool (%zu bytes) into "
        "the control's table of 1,000 tool numbers: %s\n",
        library.size(), toolbridge::table_update_summary(preview).c_str());
    std::printf("  --update-table in memory: %7.2f ms, median of %d runs (aim: under 50 ms)\n",
                median(times), runs);

    const fs::path table_file = folder / "control-table.csv";
    const fs::path library_file = folder / "control-library.csv";
    const fs::path output = folder / "new-table.csv";
    const fs::path updated = folder / "updated-library.csv";
    write_file(table_file, table);
    write_file(library_file, library);
    std::vector<process_cost> table_runs;
    std::vector<process_cost> update_runs;
    for (int run = 0; run < runs; ++run) {
        fs::remove(output);
        // What it says on standard error is kept out of the benchmark's own output.
        table_runs.push_back(run_process({program, "--update-table", library_file.string(),
                                          table_file.string(), output.string()},
                                         {}, folder / "messages.txt"));
        fs::remove(updated);
        update_runs.push_back(run_process(
            {program, "--update", table_file.string(), library_file.string(), updated.string()}));
    }
    const process_cost way_back = median_cost(table_runs);
    const process_cost update = median_cost(update_runs);
    std::printf("The program on the same two files, median of %d runs:\n", runs);
    std::printf("  toolbridge --update-table: %7.2f ms wall, %7.2f ms CPU, peak %.1f MB\n",
                way_back.seconds * 1e3, way_back.cpu_seconds * 1e3,
                static_cast<double>(way_back.peak_bytes) / 1e6);
    std::printf("  toolbridge --update:       %7.2f ms wall, %7.2f ms CPU, peak %.1f MB\n",
                update.seconds * 1e3, update.cpu_seconds * 1e3,
                static_cast<double>(update.peak_bytes) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string program = argc > 1 ? argv[1] : TOOLBRIDGE_PROGRAM;
    const fs::path folder = fs::path(BENCH_WORK_FOLDER) / "update";
    try {
        fs::remove_all(folder);
        fs::create_directories(folder);
        const tables made = make_tables(folder, 1000);
        const std::string library = library_with_presets(made.before);

        std::vector<double> update_times;
        std::vector<double> nogui_times;
        toolbridge::update_preview preview;
        for (int run = 0; run < runs; ++run) {
            update_times.push_back(milliseconds_of([&] {
                preview =
                    toolbridge::update_library_text(made.after, library, "table.csv", "library.csv")
                        .preview;
            }));
            nogui_times.push_back(
                milliseconds_of([&] { toolbridge::convert_in_memory(made.after, "table.csv"); }));
        }
        std::printf("1,000-tool table, 1,000-tool library with 3 presets a tool (%zu bytes): %s\n",
                    library.size(), toolbridge::update_summary(preview).c_str());
        std::printf("In this process, median of %d runs:\n", runs);
        std::printf("  update in memory:   %7.2f ms (aim: under 50 ms)\n", median(update_times));
        std::printf("  --nogui in memory:  %7.2f ms\n", median(nogui_times));

        const fs::path table_file = folder / "table.csv";
        const fs::path library_file = folder / "library.csv";
        const fs::path output = folder / "updated.csv";
        const fs::path converted = folder / "converted.csv";
        write_file(table_file, made.after);
        write_file(library_file, library);
        std::vector<process_cost> update_runs;
        std::vector<process_cost> nogui_runs;
        for (int run = 0; run < runs; ++run) {
            fs::remove(output);
            update_runs.push_back(run_process({program, "--update", table_file.string(),
                                               library_file.string(), output.string()}));
            fs::remove(converted);
            nogui_runs.push_back(
                run_process({program, "--nogui", table_file.string(), converted.string()}));
        }
        const process_cost update = median_cost(update_runs);
        const process_cost nogui = median_cost(nogui_runs);
        std::printf("The program, median of %d runs:\n", runs);
        std::printf("  toolbridge --update: %7.2f ms wall, %7.2f ms CPU, peak %.1f MB\n",
                    update.seconds * 1e3, update.cpu_seconds * 1e3,
                    static_cast<double>(update.peak_bytes) / 1e6);
        std::printf("  toolbridge --nogui:  %7.2f ms wall, %7.2f ms CPU, peak %.1f MB\n",
                    nogui.seconds * 1e3, nogui.cpu_seconds * 1e3,
                    static_cast<double>(nogui.peak_bytes) / 1e6);

        std::printf("Memory the update allocates at its peak (the texts read in not counted):\n");
        for (const std::size_t tools : {std::size_t{1000}, std::size_t{2000}}) {
            const tables sized = make_tables(folder, tools);
            const std::string sized_library = library_with_presets(sized.before);
            const std::size_t before = live_bytes.load();
            peak_bytes = before;
            const std::size_t out_size = toolbridge::update_library_text(sized.after, sized_library,
                                                                         "table.csv", "library.csv")
                                             .bytes.size();
            const std::size_t peak = peak_bytes.load() - before;
            std::printf(
                "  %zu tools, library %.2f MB: peak %.2f MB, %.2f times the library "
                "(the output alone: %.2f MB)\n",
                tools, static_cast<double>(sized_library.size()) / 1e6,
                static_cast<double>(peak) / 1e6,
                static_cast<double>(peak) / static_cast<double>(sized_library.size()),
                static_cast<double>(out_size) / 1e6);
        }
        bench_table_update(program, folder);
        fs::remove_all(folder);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "benchmark failed: %s\n", failure.what());
        return 1;
    }
}
