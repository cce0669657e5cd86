/*
 * Tests writing a CAM library's tools back onto the control's mill tool table through
 * `update_table_text`, `update_table` and the preview functions. Tables and libraries are built in
 * memory from rows, or read from fixtures under the source tree. A table of rule cases checks the
 * output bytes, the outcome summary and one expected warning for each rule. Other tests check the
 * table's line ends, the refusals, round trips through `convert_in_memory` and
 * `update_library_text`, repeat runs on the output and the preview text. The last test runs on
 * real files and checks that no output path can overwrite either input.
 */
#include "update/table_update.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "conversion/conversion_error.hpp"
#include "conversion/library_in_memory.hpp"
#include "update/exported_library.hpp"
#include "update/library_csv.hpp"
#include "update/library_update.hpp"
#include "update/table_update_run.hpp"

namespace toolbridge {
namespace {

// Reads in binary mode, so CRLF and LF line ends survive for the byte-for-byte comparisons below.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Resolves against `TOOLBRIDGE_SOURCE_DIR`, so fixtures load the same whatever the working
// directory is.
std::string source_file(const std::string& name) {
    return read_file(std::filesystem::path(TOOLBRIDGE_SOURCE_DIR) / name);
}

std::string fixture(const std::string& name) {
    return source_file("tests/update/fixtures/" + name);
}

// The file names passed here are the ones the expected error and warning messages quote.
updated_table update(const std::string& library, const std::string& table) {
    return update_table_text(library, table, "library.csv", "table.csv");
}

// Every row, the last one included, gets `line_end`, so the text always ends with a line end.
std::string lines(const std::vector<std::string>& rows, const std::string& line_end = "\r\n") {
    std::string text;
    for (const std::string& row : rows) {
        text += row + line_end;
    }
    return text;
}

// The control accepts only a first cell that starts with "Mill"; the refusal test checks this. The
// second cell's time, without its fractional seconds, appears in the preview heading.
const std::string inch_title =
    "Mill Tool Table,2026-12-17 10:00:00.123456 - v1,This must be the first row - do not "
    "edit";
const std::string metric_title =
    "Mill Tool Table (metric),2026-12-17 10:00:00.123456 - v1,This must be the first row - do "
    "not edit";
const std::string headings =
    "Tool number,Description,Z offset,Diameter,Z offset wear,Diameter wear,Max RPM";

enum class layout { inches, millimetres, four_columns, inches_with_lf };

std::string table_of(layout kind, const std::vector<std::string>& rows) {
    switch (kind) {
        case layout::inches:
            return lines({inch_title, headings}) + lines(rows);
        case layout::millimetres:
            return lines({metric_title, headings}) + lines(rows);
        case layout::four_columns:
            return lines({inch_title, "Tool number,Description,Z offset,Diameter"}) + lines(rows);
        case layout::inches_with_lf:
            // The LF variant uses `"\n"` on every line, headers included, to check that the update
            // does not switch to CRLF.
            return lines({inch_title, headings}, "\n") + lines(rows, "\n");
    }
    // This point is reached only for a value outside the four enumerators.
    return {};
}

// A library in the CAM system's export with the columns the way back reads.
std::string library_of(const std::vector<std::string>& rows) {
    // Each row must have the header's ten cells. For example, `5,"...",0.25,"inches",10000,,,,,`
    // fills five cells and leaves five empty.
    return lines({"\"Number (tool_number)\",\"Description (tool_description)\","
                  "\"Diameter (tool_diameter)\",\"Unit (tool_unit)\","
                  "\"Maximum RPM (tool_maximumRotationalSpeed)\",\"Type (tool_type)\","
                  "\"Number of Flutes (tool_numberOfFlutes)\",\"Material (tool_material)\","
                  "\"Flute Length (tool_fluteLength)\",\"Corner Radius (tool_cornerRadius)\""}) +
           lines(rows);
}

// Matches a substring, so a rule case can name just a distinctive fragment of a long warning.
bool has_warning(const table_update_preview& preview, const std::string& part) {
    return std::any_of(
        preview.warnings.begin(), preview.warnings.end(),
        [&part](const std::string& warning) { return warning.find(part) != std::string::npos; });
}

// Joins the warnings one per line, so a failed expectation shows all of them.
std::string all_warnings(const table_update_preview& preview) {
    std::string text;
    for (const std::string& warning : preview.warnings) {
        text += warning + "\n";
    }
    return text;
}

// One rule of the update. `rows` and `library` are given without their headers, and the test wraps
// them with `table_of` and `library_of`.
struct rule_case {
    const char* rule;
    layout kind;
    std::vector<std::string> rows;      // the table's, after the headings
    std::vector<std::string> library;   // after the library's header
    std::vector<std::string> expected;  // the new table's rows
    const char* summary;
    // When empty, the warnings must be only the ones every run gives; the check at the end of
    // `EachRuleOnASmallTable` counts them.
    const char* warning;  // part of one warning; empty: none but the missing numbers
};

// Written diameters take the table's precision: 7 decimals in inches and 6 in millimetres. For
// example, a 12 mm tool in an inch table becomes 12 / 25.4 = 0.4724409, and a 0.25 in tool in a
// metric table becomes 6.350000. A 6 mm library diameter matches a table's 0.2362, and `[ ]` in
// the table stands for `( )` in the library. The counts in each summary add up to the table rows
// plus the library tools without a row, less tools counted twice as not written.
const rule_case rule_cases[] = {
    {"the same description (with [ ] for ( )) and diameter (6 mm as 0.2362): byte for byte",
     layout::inches,
     {"5,1/4 END MILL [TiAlN],2.5,0.2500000,0.0010000,0.0000000,0.0", "6,6MM 3FL,2.1,0.2362,0,0,0"},
     {"5,\"1/4 END MILL (TiAlN)\",0.25,\"inches\",10000,,,,,",
      "6,\"6MM 3FL\",6,\"millimeters\",,,,,,"},
     {"5,1/4 END MILL [TiAlN],2.5,0.2500000,0.0010000,0.0000000,0.0", "6,6MM 3FL,2.1,0.2362,0,0,0"},
     "0 new, 0 changed, 2 unchanged, 0 conflicts, 0 not written",
     ""},
    {"another description: the library's, bracketed and quoted; length, wears and speed kept",
     layout::inches,
     {"5,1/4 EM,2.5000000,0.2500000,0.0010000,-0.0020000,8000.0"},
     {"5,\"1/4 END MILL, 3FL \"\"TiAlN\"\" (long)\",0.25,\"inches\",10000,,,,,"},
     {"5,\"1/4 END MILL, 3FL \"\"TiAlN\"\" [long]\",2.5000000,0.2500000,0.0010000,-0.0020000,"
      "8000.0"},
     "0 new, 1 changed, 0 unchanged, 0 conflicts, 0 not written",
     ""},
    {"another diameter: 7 decimals, a Max RPM of 0.0 takes the library's, measure again",
     layout::inches,
     {"7,17/32 DRILL,3.1,0.5,0,0.001,0.0"},
     {"7,\"17/32 DRILL\",0.53125,\"inches\",3000,,,,,"},
     {"7,17/32 DRILL,3.1,0.5312500,0,0.001,3000.0"},
     "0 new, 1 changed, 0 unchanged, 0 conflicts, 0 not written",
     "the diameter changes from 0.5 to 0.5312500, and its Z offset and diameter wear were kept"},
    {"an empty library description says nothing: the machine's stays",
     layout::inches,
     {"13,MY OWN NAME,2.0,0.25,0,0,0", "14,MINE TOO,2.0,0.25,0,0,0"},
     {"13,\"\",0.25,\"inches\",,,,,,", "14,\"\",0.3125,\"inches\",,,,,,"},
     {"13,MY OWN NAME,2.0,0.25,0,0,0", "14,MINE TOO,2.0,0.3125000,0,0,0"},
     "0 new, 1 changed, 1 unchanged, 0 conflicts, 0 not written",
     "the diameter changes from 0.25 to 0.3125000"},
    {"an empty pocket: new, Z offset and wears 0, the library's maximum speed",
     layout::inches,
     {"8,,0.0000000,0.0000000,0.0000000,0.0000000,0.0"},
     {"8,\"3/8 BALL 2FL\",0.375,\"inches\",12000,,,,,"},
     {"8,3/8 BALL 2FL,0.0000000,0.3750000,0.0000000,0.0000000,12000.0"},
     "1 new, 0 changed, 0 unchanged, 0 conflicts, 0 not written",
     "tool 8 is new, with a Z offset of 0: measure its length"},
    {"a new tool without a description gets one the rules read back, in the table's unit",
     layout::inches,
     {"9,,0,0,0,0,0"},
     {"9,\"\",12,\"millimeters\",,\"flat end mill\",3,\"carbide\",19.05,0.5"},
     {"9,end mill 3FL carbide loc:0.75 .0197R,0.0000000,0.4724409,0.0000000,0.0000000,0.0"},
     "1 new, 0 changed, 0 unchanged, 0 conflicts, 0 not written",
     ""},
    {"a millimetre tool whose description holds a length, into an inch table, warns",
     layout::inches,
     {"9,,0,0,0,0,0"},
     {"9,\"6MM 3FL loc:19\",6,\"millimeters\",,,,,,"},
     {"9,6MM 3FL loc:19,0.0000000,0.2362205,0.0000000,0.0000000,0.0"},
     "1 new, 0 changed, 0 unchanged, 0 conflicts, 0 not written",
     "holds a length (loc: or a corner radius such as .030R) in millimetres, which the control "
     "and the conversion will read in inches"},
    {"an inch tool into a metric table: at 25.4, 6 decimals",
     layout::millimetres,
     {"3,,0.000000,0.000000,0.000000,0.000000,0.0"},
     {"3,\"1/4 END MILL\",0.25,\"inches\",,,,,,"},
     {"3,1/4 END MILL,0.000000,6.350000,0.000000,0.000000,0.0"},
     "1 new, 0 changed, 0 unchanged, 0 conflicts, 0 not written",
     ""},
    {"description and diameter both differ on an occupied pocket: a conflict, the row stays",
     layout::inches,
     {"10,1/8 2FL,2.0000000,0.1250000,0.0000000,0.0000000,0.0"},
     {"10,\"3/16 3FL\",0.1875,\"inches\",,,,,,"},
     {"10,1/8 2FL,2.0000000,0.1250000,0.0000000,0.0000000,0.0"},
     "0 new, 0 changed, 0 unchanged, 1 conflict, 0 not written",
     "pocket 10 holds \"1/8 2FL\" (diameter 0.1250000), and the library's tool on line 2 is "
     "\"3/16 3FL\" (diameter 0.1875000); the row stays as it is"},
    {"another kind of tool of the same diameter: a conflict",
     layout::inches,
     {"11,#7 DRILL,2.2,0.201,0,0,0"},
     {"11,\"TAP 1/4-20\",0.201,\"inches\",,,,,,"},
     {"11,#7 DRILL,2.2,0.201,0,0,0"},
     "0 new, 0 changed, 0 unchanged, 1 conflict, 0 not written",
     ": a tap, not a drill;"},
    {"a pocket holding only a measured length is occupied",
     layout::inches,
     {"12,,2.5,0,0,0,0"},
     {"12,\"1/4 END MILL\",0.25,\"inches\",,,,,,"},
     {"12,,2.5,0,0,0,0"},
     "0 new, 0 changed, 0 unchanged, 1 conflict, 0 not written",
     "pocket 12 holds"},
    {"numbers the control cannot take are not written",
     layout::inches,
     {"99,PROBE,4.0,0.2,0,0,0"},
     {"99,\"PROBE\",0.2,\"inches\",,,,,,", "0,\"A\",0.25,\"inches\",,,,,,",
      "1001,\"B\",0.25,\"inches\",,,,,,", "T5,\"C\",0.25,\"inches\",,,,,,",
      "2,\"D\",0.25,\"furlongs\",,,,,,"},
     {"99,PROBE,4.0,0.2,0,0,0"},
     "0 new, 0 changed, 1 unchanged, 0 conflicts, 5 not written",
     "the control keeps tool number 99 for its probe"},
    {"an unreadable row stays and its tool is not written",
     layout::inches,
     {"12,1/4 EM,2.5,n/a,0,0,0", "13,1/4 EM,2.5,0.25,0"},
     {"12,\"1/4 END MILL\",0.25,\"inches\",,,,,,", "13,\"1/4 END MILL\",0.25,\"inches\",,,,,,"},
     {"12,1/4 EM,2.5,n/a,0,0,0", "13,1/4 EM,2.5,0.25,0"},
     "0 new, 0 changed, 0 unchanged, 0 conflicts, 2 not written",
     "table line 3: tool 12: the row cannot be read (diameter \"n/a\" is not a number)"},
    {"a number on two rows: neither is touched",
     layout::inches,
     {"5,A,1,0.25,0,0,0", "05,B,1,0.25,0,0,0"},
     {"5,\"C\",0.25,\"inches\",,,,,,"},
     {"5,A,1,0.25,0,0,0", "05,B,1,0.25,0,0,0"},
     "0 new, 0 changed, 0 unchanged, 0 conflicts, 1 not written",
     "table lines 3, 4: tool number 5 is on 2 rows"},
    {"several library tools of one number: only the one with the table's description",
     layout::inches,
     {"6,1/4 END MILL,2.0,0.25,0,0,0"},
     {"6,\"1/2 END MILL\",0.5,\"inches\",,,,,,", "6,\"1/4 END MILL\",0.26,\"inches\",,,,,,"},
     {"6,1/4 END MILL,2.0,0.2600000,0,0,0"},
     "0 new, 1 changed, 0 unchanged, 0 conflicts, 1 not written",
     "only the one on line 3 has the table's description"},
    {"several library tools of one number and none with the table's description: none",
     layout::inches,
     {"6,1/4 END MILL,2.0,0.25,0,0,0", "7,,0,0,0,0,0"},
     {"6,\"A\",0.25,\"inches\",,,,,,", "6,\"B\",0.25,\"inches\",,,,,,",
      "7,\"C\",0.25,\"inches\",,,,,,", "7,\"D\",0.25,\"inches\",,,,,,"},
     {"6,1/4 END MILL,2.0,0.25,0,0,0", "7,,0,0,0,0,0"},
     "0 new, 0 changed, 0 unchanged, 0 conflicts, 4 not written",
     "none of them has the table's description \"1/4 END MILL\""},
    {"library tools without a row: added in number order, missing numbers warned about",
     layout::inches,
     {"1,A,1,0.25,0,0,0", "4,D,1,0.25,0,0,0"},
     {"3,\"C\",0.5,\"inches\",,,,,,", "2,\"B\",0.375,\"inches\",,,,,,",
      "7,\"G\",0.125,\"inches\",,,,,,"},
     {"1,A,1,0.25,0,0,0", "2,B,0.0000000,0.3750000,0.0000000,0.0000000,0.0",
      "3,C,0.0000000,0.5000000,0.0000000,0.0000000,0.0", "4,D,1,0.25,0,0,0",
      "7,G,0.0000000,0.1250000,0.0000000,0.0000000,0.0"},
     "3 new, 0 changed, 2 unchanged, 0 conflicts, 0 not written",
     "the table has no rows for tool numbers 5-6, 8-1000, and importing it on the control "
     "empties those numbers there"},
    {"a four-column table stays four columns",
     layout::four_columns,
     {"1,,0.0000000,0.0000000", "2,OLD,1.5,0.25"},
     {"1,\"1/4 END MILL\",0.25,\"inches\",12000,,,,,", "2,\"NEW\",0.25,\"inches\",,,,,,",
      "3,\"1/2 END MILL\",0.5,\"inches\",,,,,,"},
     {"1,1/4 END MILL,0.0000000,0.2500000", "2,NEW,1.5,0.25", "3,1/2 END MILL,0.0000000,0.5000000"},
     "2 new, 1 changed, 0 unchanged, 0 conflicts, 0 not written",
     ""},
};

// Each case is traced by its rule text, so a failure names the rule that broke.
TEST(TableUpdate, EachRuleOnASmallTable) {
    for (const rule_case& c : rule_cases) {
        SCOPED_TRACE(c.rule);
        const updated_table updated = update(library_of(c.library), table_of(c.kind, c.rows));
        // The whole output is compared, title and headings included, so any rewritten byte fails
        // the case.
        EXPECT_EQ(updated.bytes, table_of(c.kind, c.expected));
        EXPECT_EQ(table_update_summary(updated.preview), c.summary);
        const std::string warning = c.warning;
        if (!warning.empty()) {
            EXPECT_TRUE(has_warning(updated.preview, warning)) << all_warnings(updated.preview);
        } else {
            // Without an expected fragment, there must be exactly one warning about tool numbers
            // without rows, plus one naming the new tools if any were added.
            EXPECT_EQ(updated.preview.warnings.size(), 1 + (updated.preview.added != 0 ? 1u : 0u))
                << all_warnings(updated.preview);
        }
    }
}

// Checks that the LF table keeps LF on every line, including the appended tool 2.
TEST(TableUpdate, KeepsTheTablesLineEndsAndItsLastLineWithoutOne) {
    const std::string library =
        library_of({"1,\"NEW\",0.25,\"inches\",,,,,,", "2,\"1/2 END MILL\",0.5,\"inches\",,,,,,"});
    const std::string table = table_of(layout::inches_with_lf, {"1,OLD,1.5,0.25,0,0,0"});
    EXPECT_EQ(update(library, table).bytes,
              table_of(layout::inches_with_lf,
                       {"1,NEW,1.5,0.25,0,0,0",
                        "2,1/2 END MILL,0.0000000,0.5000000,0.0000000,0.0000000,0.0"}));
    // Drops the final `"\n"`. The output must still match, because tool 2's row follows the cut
    // line and every written line ends with the table's line end.
    const std::string cut = table.substr(0, table.size() - 1);
    EXPECT_EQ(update(library, cut).bytes,
              table_of(layout::inches_with_lf,
                       {"1,NEW,1.5,0.25,0,0,0",
                        "2,1/2 END MILL,0.0000000,0.5000000,0.0000000,0.0000000,0.0"}));
}

TEST(TableUpdate, RefusesWhatTheControlWouldRefuse) {
    const std::string library = library_of({"1,\"A\",0.25,\"inches\",,,,,,"});
    // Each entry holds an input that must be refused and the start of the error it must raise.
    const struct {
        std::string table;
        std::string message;
    } refusals[] = {
        {"", "Error during conversion: "},
        {lines({"Lathe Tool Table,2026-12-17 10:00:00 - v1,x", headings}),
         "Error during conversion: table.csv: line 1: the first cell is \"Lathe Tool Table\", "
         "and the control imports only a table whose first cell starts with \"Mill\""},
        {"\xEF\xBB\xBF" + table_of(layout::inches, {}),
         "Error during conversion: table.csv: the table starts with a byte-order mark, and the "
         "control refuses to import a table with one"},
        {library,
         "Error during conversion: table.csv: this is a tool library, not the "
         "control's tool table"},
        {table_of(layout::inches, {"1,A,1,0.25,0,0,0,8"}),
         "Error during conversion: table.csv: line 3 has 8 fields"},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.message);
        // A `conversion_error` is the only accepted outcome. A return means the input was wrongly
        // accepted, and any other exception escapes and fails the test.
        try {
            update_table_text(library, refusal.table, "library.csv",
                              refusal.table.empty() ? "" : "table.csv");
            ADD_FAILURE() << "not refused";
        } catch (const conversion_error& error) {
            // Compares only the start of the message, so the wording after the listed prefix may
            // vary.
            EXPECT_EQ(std::string(error.what()).substr(0, refusal.message.size()), refusal.message);
        }
    }
    // Swaps the roles: a table passed as the library is refused because it has no `tool_number`
    // heading.
    try {
        update(table_of(layout::inches, {}), table_of(layout::inches, {}));
        ADD_FAILURE() << "a table taken for a library";
    } catch (const conversion_error& error) {
        EXPECT_NE(std::string(error.what()).find("library.csv: line 1: no tool_number column"),
                  std::string::npos);
    }
}

// A table converted with --nogui, then that library written back onto the same table,
// comes out byte for byte: inch and metric titles, empty pockets, the probe's pocket,
// an unreadable row, numbers on two rows, descriptions with commas, quotes and
// parentheses.
TEST(TableUpdate, ATableWrittenBackFromItsOwnLibraryComesOutByteForByte) {
    const struct {
        std::string table;
        length_unit unit;
    } tables[] = {
        {source_file("examples/tool_table.csv"), length_unit::inches},
        {fixture("control_table.csv"), length_unit::inches},
        {fixture("control_table_metric.csv"), length_unit::millimeters},
    };
    // The metric fixture is converted in millimetres, matching its title, so the diameters read
    // back unchanged.
    for (const auto& [table, unit] : tables) {
        const converted_library library = convert_in_memory(table, "table.csv", unit);
        ASSERT_GT(library.tool_count, 0u);
        const updated_table updated = update(library.bytes, table);
        EXPECT_EQ(updated.bytes, table);
        // Unchanged rows and not-written tools may remain, but nothing may count as changed, new
        // or in conflict.
        EXPECT_EQ(updated.preview.changed + updated.preview.added + updated.preview.conflicts, 0u);
    }
}

// The data rows of a library, by key, per row.
std::vector<std::map<std::string, std::string>> rows_by_key(std::string_view text) {
    // The first record supplies the keys through `header_cell_key`. The tests below look up
    // `tool_diameter` and `tool_description`.
    const char separator = library_separator(text);
    library_cursor cursor{text, separator};
    library_record record;
    std::vector<std::string> keys;
    std::vector<std::map<std::string, std::string>> rows;
    while (next_library_record(cursor, record)) {
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            const std::string value = library_field_value(text, record.fields[i], separator);
            // The keys fill up while the first record is read. After that, every record's values
            // are stored under them by position.
            if (keys.size() < record.fields.size()) {
                keys.emplace_back(header_cell_key(value));
            } else {
                row[keys[i]] = value;
            }
        }
        // The header record adds no values, so it yields an empty map and is skipped.
        if (!row.empty()) {
            rows.push_back(row);
        }
    }
    return rows;
}

// A library updated (--update) from a table that --update-table wrote from it keeps
// every diameter and every description but the ones made for tools without one.
TEST(TableUpdate, TheLibraryUpdatedFromTheNewTableKeepsItsDiametersAndDescriptions) {
    // The second pair has a tool with an empty description, which gets a made-up one in the table.
    // It also has a 6 mm tool written into an inch table and read back.
    const struct {
        std::string library;
        std::string table;
    } pairs[] = {
        {fixture("export.csv"), fixture("control_table.csv")},
        {library_of({"1,\"\",0.25,\"inches\",,\"flat end mill\",2,,,",
                     "2,\"1/4 (TiAlN)\",6,"
                     "\"millimeters\",,,,,,"}),
         table_of(layout::inches, {"1,,0,0,0,0,0", "2,1/4 OLD,2.5,0.2362,0,0,0"})},
    };
    for (const auto& [library, table] : pairs) {
        const updated_table written = update(library, table);
        // Requires the table to actually change, so the way back has something to carry.
        ASSERT_NE(written.bytes, table);
        ASSERT_EQ(written.preview.conflicts, 0u);
        const updated_library back =
            update_library_text(written.bytes, library, "new-table.csv", "library.csv");
        const auto before = rows_by_key(library);
        const auto after = rows_by_key(back.bytes);
        // Rows are compared by position, so the library's own rows must keep their order. Any
        // extra rows come after them.
        ASSERT_GE(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE("library row " + std::to_string(i + 2));
            EXPECT_EQ(after[i].at("tool_diameter"), before[i].at("tool_diameter"));
            // An empty description is skipped, because the table wrote a made-up one that may come
            // back.
            if (!before[i].at("tool_description").empty()) {
                EXPECT_EQ(after[i].at("tool_description"), before[i].at("tool_description"));
            }
        }
    }
}

// Running the update again on its own output must change nothing, for both a fixture table and a
// four-column one.
TEST(TableUpdate, WrittenAgainOnItsOwnOutputChangesNothing) {
    const std::string library = fixture("export.csv");
    for (const std::string& table :
         {fixture("control_table.csv"), table_of(layout::four_columns, {"1,,0,0", "3,X,1,0.3"})}) {
        const updated_table once = update(library, table);
        ASSERT_NE(once.bytes, table);
        const updated_table twice = update(library, once.bytes);
        EXPECT_EQ(twice.bytes, once.bytes);
        // The counts must agree with the bytes: no tool may be reported as changed or new on the
        // second run.
        EXPECT_EQ(twice.preview.changed + twice.preview.added, 0u);
    }
}

TEST(TableUpdate, ThePreviewNamesEachToolsOutcomeAndTheTablesExportTime) {
    const updated_table updated = update(fixture("export.csv"), fixture("control_table.csv"));
    const table_update_preview& preview = updated.preview;
    // For example, the fixture gives 2 new, 2 changed, 7 unchanged and 3 not written, and the
    // heading appends the table's export time taken from its title.
    EXPECT_EQ(table_update_summary(preview),
              "2 new, 2 changed, 7 unchanged, 0 conflicts, 3 not written");
    EXPECT_EQ(table_update_heading(preview),
              "2 new, 2 changed, 7 unchanged, 0 conflicts, 3 not written, from the table "
              "exported 2026-12-17 10:00:00\n"
              "Import the new table before measuring anything on the control, or export the "
              "table again: a tool measured since the export would get its old length back.\n");
    const std::string text = table_update_as_text(preview, true);
    // Each fragment is matched whole, so the order of adjacent entries and the indented field
    // lines under each entry are checked as well.
    for (const std::string part :
         {"changed: tool 1 1/2 4FL CARBIDE loc:1.25 (table line 3, library line 2)\n"
          "    Diameter: 0.4995000 in -> 0.5000000 in\n",
          "changed: tool 2 1/4 BALL 2FL (table line 4, library line 5)\n"
          "    Description: 1/4 BALL 2FL STUB -> 1/4 BALL 2FL\n    Max RPM: 0.0 -> 12000.0\n",
          "new: tool 3 6.35MM 3FL CARBIDE (table line 5, library line 6)\n"
          "    Description: (empty) -> 6.35MM 3FL CARBIDE\n"
          "    Diameter: 0.0000000 in -> 0.2500000 in\n",
          "not written: tool 5 1/8\" Radius Mill 2 flute (library line 8)\n"
          "unchanged: tool 5 3/8 DRILL (table line 7, library line 9)\n",
          "    Diameter: (empty) -> 0.7500000 in\nunchanged: tool 99 PROBE (table line 13)\n",
          "warning: tools 3, 40 are new"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
    }
    // Entries are listed with tool 10 ahead of tool 40.
    EXPECT_LT(text.find("tool 10 "), text.find("tool 40 "));
}

// The run on files: the new table in OUTPUT, never over the table or the library,
// however the output's path names them.
TEST(TableUpdate, TheRunWritesTheNewTableAndNeverOverTheTableOrTheLibrary) {
    namespace fs = std::filesystem;
    // The process id in the name keeps concurrent runs from sharing a folder.
    const fs::path folder =
        fs::temp_directory_path() / ("table-update-run-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string library_text = fixture("export.csv");
    const std::string table_text = fixture("control_table.csv");
    std::ofstream(folder / "library.csv", std::ios::binary) << library_text;
    std::ofstream(folder / "table.csv", std::ios::binary) << table_text;
    // The hard link and the relative symlink let the output reach an input under another name.
    fs::create_hard_link(folder / "table.csv", folder / "table-link.csv");
    fs::create_symlink("library.csv", folder / "library-link.csv");

    // Files are classified by their contents, and a file that does not exist is `other`.
    EXPECT_EQ(kind_of_file(folder / "library.csv"), file_kind::tool_library);
    EXPECT_EQ(kind_of_file(folder / "table.csv"), file_kind::tool_table);
    EXPECT_EQ(kind_of_file(folder / "missing.csv"), file_kind::other);

    // Every one of these outputs points at an input, through a hard link, a symlink or a `.` in
    // the path, and each must be refused.
    for (const fs::path& output :
         {folder / "table-link.csv", folder / "library-link.csv", folder / "." / "table.csv"}) {
        SCOPED_TRACE(output.string());
        EXPECT_THROW(update_table(folder / "library.csv", folder / "table.csv", output),
                     conversion_error);
    }
    // After all three refusals, both inputs must still hold their original bytes.
    EXPECT_EQ(read_file(folder / "table.csv"), table_text);
    EXPECT_EQ(read_file(folder / "library.csv"), library_text);

    const table_update_preview preview =
        update_table(folder / "library.csv", folder / "table.csv", folder / "new-table.csv");
    // The run on files must write exactly the bytes of the in-memory update.
    EXPECT_EQ(read_file(folder / "new-table.csv"), update(library_text, table_text).bytes);
    // The preview, which writes no file, must report the same outcome counts as the run.
    EXPECT_EQ(table_update_summary(preview), table_update_summary(preview_table_update(
                                                 folder / "library.csv", folder / "table.csv")));
    fs::remove_all(folder);
}

}  // namespace
}  // namespace toolbridge
