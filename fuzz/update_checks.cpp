#include "update_checks.hpp"

#include <optional>
#include <string>

#include "broken_rule.hpp"
#include "conversion/conversion_error.hpp"
#include "conversion/table_judgement.hpp"
#include "update/library_update.hpp"

namespace toolbridge::fuzzing {

namespace {

constexpr std::string_view table_marker = "\n--table--\n";

// Tools that reach what an update does: a machine value changed, a description that
// newly states a corner radius, flutes and a loc:, a ball whose diameter changes, a
// drill, a millimetre tool's 6 mm, speed limits under the presets' and a new tool.
constexpr std::string_view fixed_table =
    "Tool,Description,Z Offset,Diameter,Z Wear,Dia Wear,RPM\n"
    "1,1/2 4FL CARBIDE loc:1.25 .02R,3.6,0.5,0,0,2500\n"
    "2,1/4 BALL 3FL,2.75,0.3125,0,0,0\n"
    "3,3/8 JOBBER DRILL,0,0.375,0,0,8000\n"
    "5,6MM 2FL HSS loc:0.5,2,0.2362,0,0,4000\n"
    "12,NEW 1/4 EM,2.9,0.25,0,0,10000\n";

constexpr std::string_view no_tools = "Tool,Description,Z Offset,Diameter,Z Wear,Dia Wear,RPM\n";

// The update, or the message it failed with.
struct outcome {
    std::optional<updated_library> updated;
    std::string message;
};

outcome run_update(std::string_view table, std::string_view library, length_unit unit) {
    update_options options;
    options.table_unit = unit;
    try {
        return {update_library_text(table, library, "table.csv", "library.csv", options), {}};
    } catch (const conversion_error& failure) {
        return {std::nullopt, failure.what()};
    }
    // Anything else leaves the update, and the fuzzer reports it as a crash.
}

// A refusal names the line at fault, or says what is wrong with a whole file: the
// library is empty, or the two files are of the other kind (a library that is the
// control's tool table, a table that is a tool library).
bool names_a_line(const std::string& message) {
    return message.starts_with("Error during conversion: library.csv: line ") ||
           message ==
               "Error during conversion: library.csv: the file is empty; a tool "
               "library starts with its header" ||
           message.starts_with("Error during conversion: library.csv is a tool table") ||
           message.starts_with("Error during conversion: table.csv is a tool library");
}

void check_with_table(std::string_view table, std::string_view library, length_unit unit) {
    const outcome once = run_update(table, library, unit);
    if (!once.updated) {
        require(names_a_line(once.message), "a refused library is named with its line",
                once.message);
        return;
    }
    const outcome twice = run_update(table, once.updated->bytes, unit);
    require(twice.updated.has_value(), "an updated library reads back", twice.message);
    require(twice.updated->bytes == once.updated->bytes,
            "updating the result again changes nothing", once.updated->bytes);
    require(twice.updated->preview.changed == 0 && twice.updated->preview.added == 0,
            "updating the result again has nothing to change or add");
}

}  // namespace

void check_update_invariants(std::string_view bytes) {
    std::string_view library = bytes;
    std::string_view table;
    if (const std::size_t marker = bytes.find(table_marker); marker != std::string_view::npos) {
        library = bytes.substr(0, marker + 1);  // its last line end kept
        table = bytes.substr(marker + table_marker.size());
    }

    // With no tool in the table nothing changes: the library as it was read.
    const outcome unchanged = run_update(no_tools, library, length_unit::inches);
    if (!unchanged.updated) {
        require(names_a_line(unchanged.message), "a refused library is named with its line",
                unchanged.message);
        return;
    }
    require(unchanged.updated->bytes == library,
            "a library with nothing to change keeps its bytes");

    if (!table.empty()) {
        try {
            judge_table(table, "table.csv");
        } catch (const conversion_error&) {
            return;  // the table's own refusal is the conversion's, fuzzed on its own
        }
        check_with_table(table, library, length_unit::inches);
        return;
    }
    check_with_table(fixed_table, library, length_unit::inches);
    check_with_table(fixed_table, library, length_unit::millimeters);
}

}  // namespace toolbridge::fuzzing
