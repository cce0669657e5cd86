#include "update/library_update.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/conversion_error.hpp"
#include "conversion/library_in_memory.hpp"
#include "update/exported_library.hpp"
#include "update/library_csv.hpp"
#include "update/library_update_run.hpp"

namespace toolbridge {
namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string fixture(const std::string& name) {
    return read_file(std::filesystem::path(TOOLBRIDGE_SOURCE_DIR) / "tests/update/fixtures" / name);
}

updated_library update(const std::string& table, const std::string& library,
                       const update_options& options = {}) {
    return update_library_text(table, library, "table.csv", "library.csv", options);
}

// The data rows of a library as cells by key.
std::vector<std::map<std::string, std::string>> rows_by_key(std::string_view text) {
    const char separator = library_separator(text);
    library_cursor cursor{text, separator};
    library_record record;
    std::vector<std::string> keys;
    std::vector<std::map<std::string, std::string>> rows;
    while (next_library_record(cursor, record)) {
        std::vector<std::string> values;
        for (const library_field& field : record.fields) {
            values.push_back(library_field_value(text, field, separator));
        }
        if (keys.empty()) {
            for (const std::string& cell : values) {
                keys.emplace_back(header_cell_key(cell));
            }
            continue;
        }
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < values.size(); ++i) {
            row[keys[i]] = values[i];
        }
        rows.push_back(row);
    }
    return rows;
}

// The lines of a text, line ends included.
std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t size = end == std::string_view::npos ? text.size() : end + 1;
        lines.emplace_back(text.substr(0, size));
        text.remove_prefix(size);
    }
    return lines;
}

TEST(LibraryUpdate, ALibraryUpdatedFromItsOwnTableComesOutByteForByte) {
    // One that --nogui wrote, and an export with presets, bare numbers, a millimetre
    // tool, shared numbers and rows one field short.
    const std::string table = read_file(std::filesystem::path(TOOLBRIDGE_SOURCE_DIR) /
                                        "tests/end_to_end/cases/sample_table/table.csv");
    const std::string nogui = convert_in_memory(table, "table.csv").bytes;
    const updated_library from_nogui = update(table, nogui);
    EXPECT_EQ(from_nogui.bytes, nogui);
    EXPECT_EQ(from_nogui.preview.changed, 0u);
    EXPECT_EQ(from_nogui.preview.added, 0u);

    const std::string exported = fixture("export.csv");
    const updated_library from_export = update(fixture("table_as_exported.csv"), exported);
    EXPECT_EQ(from_export.bytes, exported);
    EXPECT_EQ(update_summary(from_export.preview),
              "0 new, 0 changed, 7 unchanged, 1 only in the library");
    EXPECT_TRUE(from_export.preview.warnings.empty());

    const std::string tabbed = fixture("tab_export.csv");
    EXPECT_EQ(update("T,D,Z,Dia,ZW,DW,RPM\n1,\"1/2\"\" END MILL\",3,0.5,0,0,0\n", tabbed).bytes,
              tabbed);
}

TEST(LibraryUpdate, UpdatingTheResultAgainChangesNothing) {
    for (const std::string& library : {fixture("export.csv"), fixture("tab_export.csv")}) {
        const std::string table = fixture("table_changed.csv");
        const updated_library once = update(table, library);
        ASSERT_NE(once.bytes, library);
        const updated_library twice = update(table, once.bytes);
        EXPECT_EQ(twice.bytes, once.bytes);
        EXPECT_EQ(twice.preview.changed, 0u);
        EXPECT_EQ(twice.preview.added, 0u);
    }
}

TEST(LibraryUpdate, ChangesOnlyTheMachinesColumnsOnEveryPresetAndKeepsTheRest) {
    const std::string library = fixture("export.csv");
    const updated_library updated = update(fixture("table_changed.csv"), library);
    EXPECT_EQ(update_summary(updated.preview),
              "1 new, 4 changed, 1 unchanged, 3 only in the library");

    const std::vector<std::string> before = lines_of(library);
    const std::vector<std::string> after = lines_of(updated.bytes);
    ASSERT_EQ(after.size(), before.size() + 1);
    // Tool 1, measured again: the overall length on all three presets, nothing else.
    for (std::size_t line = 1; line <= 3; ++line) {
        std::string expected = before[line];
        expected.replace(expected.find(",0.5,3.5,"), 9, ",0.5,3.6,");
        EXPECT_EQ(after[line], expected);
    }
    // The tool 5 and the tools 8 and 40 that did not change keep every byte.
    for (std::size_t line : {7u, 9u, 10u, 11u}) {
        EXPECT_EQ(after[line], before[line]);
    }

    const auto rows = rows_by_key(updated.bytes);
    // Tool 2, another description: the flute count follows it; its speed limit stays,
    // since the table's 0 says nothing.
    EXPECT_EQ(rows[3].at("tool_description"), "1/4 BALL 3FL");
    EXPECT_EQ(rows[3].at("tool_numberOfFlutes"), "3");
    EXPECT_EQ(rows[3].at("tool_maximumRotationalSpeed"), "12000");
    EXPECT_EQ(rows[3].at("tool_type"), "ball end mill");
    // The millimetre tool's new diameter in millimetres, on both presets, each with its
    // own cutting data; the length stays, since the table's Z offset 0 says nothing.
    for (std::size_t row : {4u, 5u}) {
        EXPECT_EQ(rows[row].at("tool_diameter"), "7.9375");
        EXPECT_EQ(rows[row].at("tool_overallLength"), "63.5");
    }
    EXPECT_EQ(rows[5].at("tool_spindleSpeed"), "12000");
    // The drill told from the other tool 5 by its diameter.
    EXPECT_EQ(rows[7].at("tool_description"), "3/8 JOBBER DRILL");
    EXPECT_EQ(rows[7].at("tool_tipAngle"), "118");

    ASSERT_EQ(updated.preview.warnings.size(), 2u);
    EXPECT_EQ(updated.preview.warnings[0],
              "warning: table line 4: tool 3: the diameter changes from 6.35 mm to 7.9375 mm; "
              "its presets were set for the old diameter");
    EXPECT_EQ(updated.preview.warnings[1],
              "warning: table line 7: tool 8: the library holds 2 tools numbered 8 (lines 10, 11), "
              "and neither the description nor the diameter tells which one this is; nothing "
              "changed for tool number 8");
}

TEST(LibraryUpdate, AddsANewToolWithTheDefaultPresetInTheLibrarysOwnColumnsAndStyle) {
    const updated_library updated = update(fixture("table_changed.csv"), fixture("export.csv"));
    const std::string last = lines_of(updated.bytes).back();
    // The next free index, --nogui's values where the library has their columns, empty
    // where toolbridge has none; bare numbers, quoted words, the last field left out.
    EXPECT_EQ(last,
              "8,12,\"Default preset\",\"1/4 3FL CARBIDE loc:.75\",\"flat end mill\",\"inches\","
              "0.25,2.9,0.75,0.75,3,\"carbide\",0,\"\",10000,5000,0.002,\"flood\",\"\",\"\",\"\","
              "false\r\n");
}

TEST(LibraryUpdate, ANewToolKeepsTheTablesNumberAndDescriptionAsTheyAreWritten) {
    // export.csv writes whole lengths without a point; that is no reason to cut
    // ".0" from a tool number or a description that look like numbers.
    const updated_library updated =
        update("T,D,Z,Dia,ZW,DW,RPM\n7.0,2.0,3.0,0.5,0,0,0\n", fixture("export.csv"));
    const auto rows = rows_by_key(updated.bytes);
    EXPECT_EQ(rows.back().at("tool_number"), "7.0");
    EXPECT_EQ(rows.back().at("tool_description"), "2.0");
    EXPECT_EQ(rows.back().at("tool_overallLength"), "3");
}

TEST(LibraryUpdate, PreviewListsEveryToolAndEachChangedFieldOldAndNew) {
    const updated_library updated = update(fixture("table_changed.csv"), fixture("export.csv"));
    const std::string text = preview_as_text(updated.preview, true);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "1 new, 4 changed, 1 unchanged, 3 only in the library");
    for (const char* line :
         {"changed: tool 1 1/2 4FL CARBIDE loc:1.25 (table line 2, library line 2)\n"
          "    Overall Length: 3.5 in -> 3.6 in\n",
          "changed: tool 2 1/4 BALL 3FL (table line 3, library line 5)\n"
          "    Description: 1/4 BALL 2FL -> 1/4 BALL 3FL\n"
          "    Number of Flutes: 2 -> 3\n",
          "unchanged: tool 5 1/8\" Radius Mill 2 flute (table line 5, library line 8)\n",
          "new: tool 12 1/4 3FL CARBIDE loc:.75 (table line 8)\n",
          "only in the library: tool 40 3/4 SHELL MILL (library line 12)\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nnot in\n" << text;
    }
}

TEST(LibraryUpdate, WritesAChangedTextAsTheFileEscapesQuotes) {
    // The tab-separated export escapes quotes with a backslash; its second row ends
    // the file without a line end, and a new tool after it gets one first.
    const updated_library updated =
        update("T,D,Z,Dia,ZW,DW,RPM\n2,\"1/4\"\" DRILL\",2,0.25,0,0,0\n3,NEW,2,0.5,0,0,0\n",
               fixture("tab_export.csv"));
    const std::vector<std::string> lines = lines_of(updated.bytes);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2],
              "2\t\"Default preset\"\t2\t\"1/4\\\" DRILL\"\t0.25\t\"inches\"\t2\t\"and me\"\r\n");
    EXPECT_EQ(lines[3].substr(0, 27), "3\t\"Default preset\"\t3\t\"NEW\"\t");
}

TEST(LibraryUpdate, TellsTheBackslashEscapesFromAnyRowNotOnlyTheFirst) {
    // The escaped quote in the middle of a text, far down; and at the end of one, where
    // it stands beside the closing quote.
    for (const char* escaped : {"\"1/4\\\" DRILL\"", "\"DRILL 1/4\\\"\""}) {
        const std::string library =
            "\"Tool Index (tool_index)\",\"Number (tool_number)\",\"Description "
            "(tool_description)\",\"Diameter (tool_diameter)\",\"Unit (tool_unit)\"\r\n"
            "1,1,\"1/2 END MILL\",0.5,\"inches\"\r\n"
            "2,2," +
            std::string(escaped) + ",0.25,\"inches\"\r\n";
        const updated_library updated =
            update("T,D,Z,Dia,ZW,DW,RPM\n1,\"1/2\"\" EM\",2,0.5,0,0,0\n", library);
        EXPECT_EQ(lines_of(updated.bytes)[1], "1,1,\"1/2\\\" EM\",0.5,\"inches\"\r\n") << escaped;
    }
}

TEST(LibraryUpdate, LeavesANumberAloneWhenItsToolsCannotBeToldApart) {
    const std::string header =
        "\"Tool Index (tool_index)\",\"Number (tool_number)\",\"Description (tool_description)\","
        "\"Diameter (tool_diameter)\",\"Unit (tool_unit)\"\r\n";
    const std::string table =
        "T,D,Z,Dia,ZW,DW,RPM\n1,A,2,0.5,0,0,0\n1,B,2,0.5,0,0,0\n7,C,2,0.5,0,0,0\n";
    // One tool 1 in the library and two in the table of its diameter; a tool 7 in a
    // unit toolbridge does not know.
    const std::string library = header +
                                "1,1,\"A\",0.5,\"inches\"\r\n2,1,\"Z\",0.25,\"inches\"\r\n" +
                                "3,7,\"C\",0.5,\"feet\"\r\n";
    const updated_library updated = update(table, library);
    EXPECT_EQ(updated.bytes, library);
    EXPECT_EQ(update_summary(updated.preview),
              "0 new, 0 changed, 0 unchanged, 3 only in the library");
    ASSERT_EQ(updated.preview.warnings.size(), 3u);
    EXPECT_EQ(
        updated.preview.warnings[1],
        "warning: table line 3: tool 1: the table holds 2 tools numbered 1, and more than one "
        "of them is the library's tool on line 2; nothing changed for tool number 1");
    EXPECT_EQ(updated.preview.warnings[2],
              "warning: table line 4: tool 7: the library's tool on line 4 is in \"feet\", a unit "
              "toolbridge does not know; nothing changed for tool number 7");
}

TEST(LibraryUpdate, AddsNoMillimetreToolToALibraryThatCannotSayItsUnit) {
    // Without a tool_unit column every tool of the library is in inches: a new tool's
    // 12.7 would read back as 12.7 in. Its matched tools take the table converted.
    const std::string library =
        "\"Number (tool_number)\",\"Description (tool_description)\",\"Diameter "
        "(tool_diameter)\"\r\n"
        "1,\"1/2 EM\",0.5\r\n";
    update_options millimetres;
    millimetres.table_unit = length_unit::millimeters;
    const updated_library updated =
        update("T,D,Z,Dia,ZW,DW,RPM\n1,1/2 EM,0,15.875,0,0,0\n2,12MM DRILL,90,12,0,0,0\n", library,
               millimetres);
    EXPECT_EQ(updated.bytes,
              "\"Number (tool_number)\",\"Description (tool_description)\","
              "\"Diameter (tool_diameter)\"\r\n"
              "1,\"1/2 EM\",0.625\r\n");
    EXPECT_EQ(update_summary(updated.preview),
              "0 new, 1 changed, 0 unchanged, 0 only in the library");
    ASSERT_EQ(updated.preview.warnings.size(), 2u);
    EXPECT_EQ(updated.preview.warnings[1],
              "warning: table line 3: tool 2: the library has no tool_unit column, so its tools "
              "are in inches; a tool of a table in millimetres is not added");
}

TEST(LibraryUpdate, ComparesLengthsToTheTenThousandthOfAnInchTheTableCarries) {
    // A 6 mm tool is 0.2362 in the machine's table, 75 mm is 2.9528; a length the CAM
    // system converted from millimetres is 0.1969 there. None of them is a change.
    const std::string library =
        "\"Tool Index (tool_index)\",\"Number (tool_number)\",\"Description (tool_description)\","
        "\"Diameter (tool_diameter)\",\"Unit (tool_unit)\",\"Overall Length "
        "(tool_overallLength)\"\r\n"
        "1,1,\"6MM 3FL\",6,\"millimeters\",75\r\n"
        "2,2,\"5MM DRILL\",0.19685039370078741,\"inches\",2.5\r\n";
    const struct {
        std::string rows;
        std::string summary;
    } cases[] = {
        {"1,6MM 3FL,2.9528,0.2362,0,0,0\n2,5MM DRILL,2.5,0.1969,0,0,0\n",
         "0 new, 0 changed, 2 unchanged, 0 only in the library"},
        // A ten-thousandth more is a change, in either unit.
        {"1,6MM 3FL,2.9529,0.2362,0,0,0\n2,5MM DRILL,2.5,0.197,0,0,0\n",
         "0 new, 2 changed, 0 unchanged, 0 only in the library"},
    };
    for (const auto& table : cases) {
        const updated_library updated = update("T,D,Z,Dia,ZW,DW,RPM\n" + table.rows, library);
        EXPECT_EQ(update_summary(updated.preview), table.summary) << table.rows;
    }
    // In millimetres the table carries a thousandth of a millimetre.
    update_options millimetres;
    millimetres.table_unit = length_unit::millimeters;
    EXPECT_EQ(update_summary(update("T,D,Z,Dia,ZW,DW,RPM\n1,6MM 3FL,75,6,0,0,0\n"
                                    "2,5MM DRILL,63.5,5,0,0,0\n",
                                    library, millimetres)
                                 .preview),
              "0 new, 0 changed, 2 unchanged, 0 only in the library");
}

TEST(LibraryUpdate, TakesTheTableInMillimetresForInchAndMillimetreToolsAlike) {
    update_options millimetres;
    millimetres.table_unit = length_unit::millimeters;
    const std::string tools =
        "1,1/2 4FL CARBIDE loc:1.25,90,12.7,0,0,0\n"
        "2,1/4 BALL 2FL,69.85,6.35,0,0,0\n"
        "3,6.35MM 3FL CARBIDE,64,6.35,0,0,0\n";
    const updated_library updated =
        update("T,D,Z,Dia,ZW,DW,RPM\n" + tools, fixture("export.csv"), millimetres);
    // A title that says metric reads the same rows in millimetres, unasked.
    EXPECT_EQ(
        update("Mill Tool Table (metric),2026-12-17 10:00:00 - v1\n" + tools, fixture("export.csv"))
            .bytes,
        updated.bytes);
    // Millimetres asked against the inch title: obeyed, and warned first.
    const updated_library against = update("Mill Tool Table,2026-12-17 10:00:00 - v1\n" + tools,
                                           fixture("export.csv"), millimetres);
    EXPECT_EQ(against.bytes, updated.bytes);
    ASSERT_FALSE(against.preview.warnings.empty());
    EXPECT_TRUE(against.preview.warnings[0].starts_with(
        "warning: table line 1: the table's title \"Mill Tool Table\" says its lengths are in "
        "inches"));
    // 12.7 mm is the inch tool's 0.5 in, 69.85 mm its 2.75 in; 90 mm is not 3.5 in.
    EXPECT_EQ(update_summary(updated.preview),
              "0 new, 2 changed, 1 unchanged, 5 only in the library");
    const auto rows = rows_by_key(updated.bytes);
    EXPECT_EQ(rows[0].at("tool_overallLength"), "3.54330708661417");
    EXPECT_EQ(rows[0].at("tool_diameter"), "0.5");
    EXPECT_EQ(rows[4].at("tool_overallLength"), "64");
}

TEST(LibraryUpdate, RefusesWhatIsNoUsableLibraryNamingTheLine) {
    const std::string table = fixture("table_changed.csv");
    const std::string exported = fixture("export.csv");
    const std::string wide = exported +
                             "9,9,\"x\",\"y\",\"z\",\"inches\",1,2,3,4,5,6,7,8,9,10,11,12,13,"
                             "14,15,16,17,18\r\n";
    const std::string short_row = exported + "9,9,\"x\"\r\n";
    const struct {
        std::string library;
        std::string message;
    } cases[] = {
        {"\"Tool Index (tool_index)\",\"Diameter (tool_diameter)\"\r\n1,0.5\r\n",
         "Error during conversion: library.csv: line 1: no tool_number column; this is not a tool "
         "library exported from the CAM system"},
        {"\"Number (tool_number)\",\"Description (tool_description)\"\r\n",
         "Error during conversion: library.csv: line 1: no tool_diameter column; this is not a "
         "tool library exported from the CAM system"},
        {"",
         "Error during conversion: library.csv: the file is empty; a tool library starts with "
         "its header"},
        {exported + "9,9,\"\xE9\"\r\n",
         "Error during conversion: library.csv: line 13, column 6: byte 0xE9 is not valid text in "
         "the system's encoding"},
        {wide, "Error during conversion: library.csv: line 13: 24 fields; the header has 23"},
        {short_row,
         "Error during conversion: library.csv: line 13: only 3 fields; the header has 23"},
        {exported + "9,9,\"cut sh",
         "Error during conversion: library.csv: line 13: a quoted field is still open at the end "
         "of the file; the file is cut short"},
    };
    for (const auto& bad : cases) {
        try {
            update(table, bad.library);
            ADD_FAILURE() << "no failure for " << bad.message;
        } catch (const conversion_error& failure) {
            EXPECT_EQ(std::string(failure.what()), bad.message);
        }
    }
    // The table is judged as a conversion judges it.
    EXPECT_THROW(update("T\n1,a,1,1,0,0,0,8\n", exported), conversion_error);
}

TEST(LibraryUpdate, TheRunWritesTheOutputOnlyWhenEverythingReads) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("toolbridge-update-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    };
    const auto table = write("table.csv", fixture("table_changed.csv"));
    const auto library = write("library.csv", fixture("export.csv"));
    const auto not_library = write("notes.csv", "Tool,Description\r\n1,x\r\n");

    EXPECT_TRUE(is_tool_library(library));
    EXPECT_FALSE(is_tool_library(not_library));
    EXPECT_FALSE(is_tool_library(folder / "missing.csv"));
    EXPECT_FALSE(is_tool_library(folder));

    const update_preview preview = preview_update(table, library);
    EXPECT_EQ(preview.added, 1u);
    EXPECT_EQ(read_file(library), fixture("export.csv"));

    EXPECT_THROW(update_library(table, not_library, folder / "out.csv"), conversion_error);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.csv"));

    update_library(table, library, library);  // in place
    EXPECT_EQ(read_file(library),
              update(fixture("table_changed.csv"), fixture("export.csv")).bytes);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace toolbridge
