// The report of a conversion: what it says about each row, its warnings, its text
// form, and that its tools are exactly the rows of the library the same table gives.
#include "conversion/table_report.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/conversion_error.hpp"
#include "conversion/csv_records.hpp"
#include "conversion/library_in_memory.hpp"
#include "conversion/report_text.hpp"
#include "table_generator.hpp"

namespace toolbridge {
namespace {

namespace fs = std::filesystem;

const fs::path source_dir = TOOLBRIDGE_SOURCE_DIR;
const std::string header = "Tool,Description,Z Offset,Diameter,Z Wear,Dia Wear,RPM\n";

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::vector<std::string> warnings_of(const std::string& rows) {
    std::vector<std::string> texts;
    for (const report_warning& warning : report_table(header + rows).warnings) {
        texts.push_back(warning.text);
    }
    return texts;
}

// The fixture shows every reason a row is left out and every warning once; its whole
// report is compared, so a changed word anywhere shows here.
TEST(TableReport, TheFixtureGivesItsExpectedReportWhole) {
    const fs::path fixture = source_dir / "tests/fixtures/report";
    const table_report report = report_table(read_file(fixture / "table.csv"));
    EXPECT_EQ(report_as_text(report, true), read_file(fixture / "expected-report.txt"));
    EXPECT_EQ(report.tool_count, 10u);
    EXPECT_EQ(report.empty_pockets, 3u);
    EXPECT_EQ(report.column_headings, 1u);
    EXPECT_EQ(report.left_out, 10u);
    EXPECT_EQ(report.rows.size(), 20u);
}

TEST(TableReport, WarnsAboutRowsThatLookLikeToolsButNotAboutEmptyPockets) {
    // Empty pockets: no description and a diameter that is empty or zero, in any
    // width of row; a blank line is one too.
    EXPECT_EQ(warnings_of("5,,0,0,0,0,0\n"
                          "6,,,,,,\n"
                          "T7,,3.5,-0,0,0,0\n"
                          "\n"
                          "8\n"
                          ",,,0.0\n"),
              std::vector<std::string>{});
    EXPECT_EQ(warnings_of(",1/2 END MILL,,,,,\n"
                          "9,,3.5,0.5\n"
                          "10,,3.5,abc,0,0,0\n"
                          "11;1/2 EM;3.5;0.5;0;0;0\n"),
              (std::vector<std::string>{
                  "warning: line 2: tool (no number) left out: no diameter; correct the table to "
                  "convert it",
                  "warning: line 3: tool 9 left out: only 4 of a tool row's 7 fields; correct the "
                  "table to convert it",
                  "warning: line 4: tool 10 left out: diameter \"abc\" is not a number; correct "
                  "the table to convert it",
                  // No empty pocket, though its one field holds only a "number".
                  "warning: line 5: tool 11 left out: its fields are separated by semicolons, "
                  "not commas; correct the table to convert it"}));
}

TEST(TableReport, NamesTheFirstLineOfAToolNumberOnEveryLaterOne) {
    EXPECT_EQ(warnings_of("5,a,3,0.5,0,0,0\n"
                          "6,b,3,0.5,0,0,0\n"
                          " 5 ,c,3,0.5,0,0,0\n"
                          "5,d,3,0.5,0,0,0\n"
                          "5,left out,3,0,0,0,0\n"
                          ",e,3,0.5,0,0,0\n"
                          ",f,3,0.5,0,0,0\n"),
              (std::vector<std::string>{
                  "warning: line 4: tool number 5 is also on line 2; renumber one of them",
                  "warning: line 5: tool number 5 is also on line 2; renumber one of them",
                  "warning: line 6: tool 5 left out: diameter 0 is not above zero; correct the "
                  "table to convert it"}));
}

TEST(TableReport, WarnsAboutWhatWouldMisleadTheCamSystem) {
    // A ball end mill's corner radius is half its diameter, never more; a Z offset of
    // 0 makes the overall length the flute length plus one, never shorter. Each
    // warning says where its numbers come from and what to do.
    EXPECT_EQ(warnings_of("1,1/2 BALL .300R,3,0.5,0,0,0\n"
                          "2,1/2 .250R,3,0.5,0,0,0\n"
                          "3,1/2 .251R,3,0.5,0,0,0\n"
                          "4,loc:3,0,0.5,0,0,0\n"
                          "5,loc:3,3,0.5,0,0,0\n"
                          "6,loc:3.01,3,0.5,0,0,0\n"
                          "7,4in face mill loc:0.5,3,4,0,0,0\n"
                          "8,face mill loc:0.5,3,4.001,0,0,0\n"
                          "9,1in end mill,2.5,1,0,0,0\n"),
              (std::vector<std::string>{
                  "warning: line 4: tool 3: corner radius 0.251 (from the description) is more "
                  "than half the diameter 0.5; correct the radius in the description",
                  "warning: line 7: tool 6: flute length 3.01 (loc: in the description) is longer "
                  "than the overall length 3.0 (the Z offset); correct loc: or the Z offset",
                  "warning: line 9: tool 8: diameter 4.001 is larger than any cutter in inches; "
                  "if the table is in millimetres, convert it as millimetres",
                  "warning: line 10: tool 9: flute length 3.0 (three diameters: the description "
                  "has no loc:) is longer than the overall length 2.5 (the Z offset); add loc: to "
                  "its description"}));
}

TEST(TableReport, WarnsWhereTheLibrarysSpeedIsAboveTheToolsMaximum) {
    // 0 is a table's "no limit"; the limit is the library's 5000 itself, or above.
    EXPECT_EQ(warnings_of("1,fly cutter,3,0.5,0,0,1500\n"
                          "2,a,3,0.5,0,0,4999.5\n"
                          "3,b,3,0.5,0,0,5000\n"
                          "4,c,3,0.5,0,0,0\n"
                          "5,d,3,0.5,0,0,-100\n"
                          "6,e,3,0.5,0,0,nan\n"
                          "7,f,3,0.5,0,0,12000\n"),
              (std::vector<std::string>{
                  "warning: line 2: tool 1: the library's spindle speed 5000 rpm is above its "
                  "maximum 1500.0 (the table's RPM); set the speed in the CAM system before "
                  "cutting",
                  "warning: line 3: tool 2: the library's spindle speed 5000 rpm is above its "
                  "maximum 4999.5 (the table's RPM); set the speed in the CAM system before "
                  "cutting"}));
}

TEST(TableReport, WarnsWhereTheRulesSurelyReadAnotherKindOfTool) {
    struct misreading_case {
        const char* description;
        const char* warning;  // "" for none
    };
    const std::vector<misreading_case> cases = {
        {"PROBE",
         "the library makes this probe a flat end mill with cutting feeds; remove it "
         "from the library or make it a probe in the CAM system"},
        {"Renishaw touch probe 6mm ball",
         "the library makes this probe a ball end mill with cutting feeds; remove it from the "
         "library or make it a probe in the CAM system"},
        {"EDGE FINDER .200",
         "the library makes this edge finder a flat end mill with cutting "
         "feeds; remove it from the library"},
        {"Spot Drill 90",
         "the library makes this spot drill a drill with a 118-degree tip (from \"drill\" in "
         "\"spot drill\"); set its type and tip angle in the CAM system"},
        {"1/4 TAPERED END MILL",
         "the library makes this tapered cutter a tap (from \"tap\" in "
         "\"taper\"); set its type in the CAM system"},
        // Read right, or not surely wrong: no warning.
        {"#3 CENTER DRILL", ""},         // a spot drill
        {"1/2 NPT TAPER PIPE TAP", ""},  // a tap, said outside "taper" too
        {"1/2 TAPER BALL", ""},          // a ball end mill
        {"#7 DRILL (1/4-20 TAP)", ""},
        {"SPOT DRILL / DRILL", ""},  // which one is meant is unsure
        {"SURFACING 2IN", ""},       // no "face" in it: a flat end mill, marked as guessed
        {"2IN FACE MILL", ""},
    };
    for (const misreading_case& c : cases) {
        const std::vector<std::string> warnings =
            warnings_of(std::string("7,") + c.description + ",3,0.5,0,0,0\n");
        if (*c.warning == '\0') {
            EXPECT_EQ(warnings, std::vector<std::string>{}) << c.description;
        } else {
            EXPECT_EQ(warnings, std::vector<std::string>{"warning: line 2: tool 7: " +
                                                         std::string(c.warning)})
                << c.description;
        }
    }
}

// Words written nearly as the rules read them: the warning says what was not read
// and how to write it, and only where the rules read nothing from the description
// instead.
TEST(TableReport, WarnsWhereADescriptionWordIsNearlyWhatTheRulesRead) {
    struct near_miss_case {
        const char* description;
        std::vector<std::string> warnings;  // after "warning: line 2: tool 7: "
    };
    const std::string no_loc = " is not read: the flute length is three diameters; write ";
    const std::string no_flutes = " is not read: the flute count is 4; write ";
    const std::vector<near_miss_case> cases = {
        {"1/2 EM LOC:0.5", {"\"LOC:0.5\"" + no_loc + "loc:0.5"}},
        {"1/2 EM Loc:1", {"\"Loc:1\"" + no_loc + "loc:1"}},
        {"1/2 EM loc:.5", {"\"loc:.5\"" + no_loc + "loc:0.5"}},
        {"1/2 EM LOC: .75", {"\"LOC: .75\"" + no_loc + "loc:0.75"}},
        {"1/2 2 Flute EM", {"\"2 Flute\"" + no_flutes + "2FL"}},
        {"1/2 3 FL", {"\"3 FL\"" + no_flutes + "3FL"}},
        {"1/2 2-flutes", {"\"2-flutes\"" + no_flutes + "2FL"}},
        {"#3 Centerdrill",
         {"\"Centerdrill\" is read as a drill, not a spot drill; write center drill"}},
        {"3 FL LOC:.5 CENTERDRILL",
         {"\"LOC:.5\"" + no_loc + "loc:0.5", "\"3 FL\"" + no_flutes + "3FL",
          "\"CENTERDRILL\" is read as a drill, not a spot drill; write center drill"}},
        // The rules read the value anyway, or nothing is nearly a rule's word.
        {"1/2 EM loc:.5 loc:3", {}},
        {"1/2 EM loc:0", {}},
        {"1/2 3FL 2 FLUTE", {}},
        {"1/2 FL EM", {}},
        {"2 FLAT BOTTOM", {}},
        {"CENTER DRILL CENTERDRILL", {}},
        {"BLOC:5 LOC: x", {}},
        {"1/2 4FL CARBIDE loc:1.25", {}},
    };
    for (const near_miss_case& c : cases) {
        std::vector<std::string> expected;
        for (const std::string& warning : c.warnings) {
            expected.push_back("warning: line 2: tool 7: " + warning);
        }
        EXPECT_EQ(warnings_of(std::string("7,") + c.description + ",3,0.5,0,0,0\n"), expected)
            << c.description;
    }
}

// The control writes a title line and then its column headings: the first is the
// header, the second is no tool and no fault.
TEST(TableReport, TakesTheColumnHeadingsBeforeTheFirstToolForWhatTheyAre) {
    const std::string title = "Mill Tool Table,12/14/2026 - v1,This must be the first row\n";
    const std::string headings =
        "Tool number,Description,Z offset,Diameter,Z offset wear,Diameter wear,Max RPM\n";
    const std::string tool = "1,1/8 2FL CARBIDE loc:0.375,1.0,0.125,0,0,0\n";

    const table_report real = report_table(title + headings + tool + "2,,0,0,0,0,0\n");
    EXPECT_EQ(real.warnings.size(), 0u);
    EXPECT_EQ(real.tool_count, 1u);
    EXPECT_EQ(real.column_headings, 1u);
    EXPECT_EQ(real.empty_pockets, 1u);
    ASSERT_EQ(real.rows.size(), 3u);
    EXPECT_TRUE(real.rows[0].column_headings);
    EXPECT_EQ(real.rows[0].line, 2u);
    EXPECT_EQ(real.rows[0].left_out, "column headings");
    EXPECT_EQ(report_summary(real),
              "1 tool to save; 1 line of column headings; 1 empty pocket; no warnings; lengths in "
              "inches");

    // After a tool, or with a number in any of the three fields, a row is judged as
    // a tool row: a mistyped tool still warns.
    const table_report after_a_tool = report_table(title + tool + headings);
    EXPECT_EQ(after_a_tool.column_headings, 0u);
    EXPECT_EQ(after_a_tool.warning_count, 1u);
    EXPECT_EQ(warnings_of(headings + "2,1/4 END MILL,2.5,.25O,0,0,0\n"
                                     "3,1/4 END MILL,2.5,0.25,0,0,fast\n"),
              (std::vector<std::string>{
                  "warning: line 3: tool 2 left out: diameter \".25O\" is not a number; correct "
                  "the table to convert it",
                  "warning: line 4: tool 3 left out: spindle speed \"fast\" is not a number; "
                  "correct the table to convert it"}));
    for (const char* mistyped : {"4,1/2 END MILL,3.5,half,0,0,fast\n",
                                 "4,1/2 END MILL,Z,half,0,0,0\n", "4,1/2 END MILL,,x,0,0,y\n"}) {
        const table_report report = report_table(header + mistyped);
        EXPECT_EQ(report.column_headings, 0u) << mistyped;
        EXPECT_EQ(report.warning_count, 1u) << mistyped;
    }
}

// What the library gets from a default is marked, on every front end the same way,
// from the report's rows.
TEST(TableReport, MarksTheValuesTheLibraryGuessed) {
    const table_report report = report_table(header +
                                             "1,1/2 4FL CARBIDE END MILL loc:1.25,3.5,0.5,0,0,0\n"
                                             "2,THREAD MILL,0,0.25,0,0,0\n"
                                             "3,1/4 2FL HSS BALL,2.5,0.25,0,0,0\n"
                                             "4,3/8 3FL EM loc:1,2.5,0.375,0,0,0\n"
                                             "5,SYSTEM 3FL loc:1,2.5,0.375,0,0,0\n");
    ASSERT_EQ(report.rows.size(), 5u);
    const auto guessed = [](const report_row& row) {
        const guessed_values& g = row.guessed;
        return std::vector<bool>{g.tool_type, g.material, g.flutes, g.flute_length,
                                 g.overall_length};
    };
    EXPECT_EQ(guessed(report.rows[0]), (std::vector<bool>{false, false, false, false, false}));
    EXPECT_EQ(guessed(report.rows[1]), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(guessed(report.rows[2]), (std::vector<bool>{false, false, false, true, false}));
    // "EM" names an end mill where it stands as a word, not inside one.
    EXPECT_EQ(guessed(report.rows[3]), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(guessed(report.rows[4]), (std::vector<bool>{true, true, false, false, false}));
    // No limit in the table is no limit in the library: empty, not "0.0".
    EXPECT_EQ(report.rows[1].max_rpm, "");
    const std::string text = report_as_text(report, true);
    EXPECT_NE(text.find(guessed_note), std::string::npos) << text;
    EXPECT_NE(text.find("   3  2     flat end mill*  hss*      4*      0.75*         0.0"),
              std::string::npos)
        << text;
    // Without a guess, no note.
    EXPECT_EQ(
        report_as_text(report_table(header + "1,1/2 4FL HSS END MILL loc:1,3,0.5,0,0,0\n"), true)
            .find(guessed_note),
        std::string::npos);
}

TEST(TableReport, SummaryCountsInPlainWords) {
    EXPECT_EQ(report_summary(report_table(header)),
              "No tools to save; no empty pockets; no warnings");
    EXPECT_EQ(report_summary(report_table(header + "1,a,3,0.5,0,0,0\n\n2,b,3,0.5,0,0,0\n2,c\n")),
              "2 tools to save; 1 empty pocket; 1 warning; lengths in inches");
    EXPECT_EQ(report_summary(report_table(header + "1,a,30,5,0,0,0\n", list_everything,
                                          length_unit::millimeters)),
              "1 tool to save; no empty pockets; no warnings; lengths in millimetres");
}

// The question about the table's unit, each way round: an inch table with a tool
// too large for inches, and a millimetre table whose every tool is too small for
// millimetres, asked once, at its first tool, among the warnings in line order.
TEST(TableReport, AsksAboutTheUnitWhenTheDiametersDoNotFitIt) {
    const auto warnings_in = [](const std::string& rows, length_unit unit, std::size_t listed) {
        const table_report report = report_table(header + rows, listed, unit);
        std::vector<std::string> texts;
        for (const report_warning& warning : report.warnings) {
            texts.push_back(warning.text);
        }
        texts.push_back(std::to_string(report.warning_count) + " counted");
        return texts;
    };
    const std::string inch_tools = "1,a,3,x,0,0,0\n2,b,3,0.5,0,0,0\n2,c,0,0.75,0,0,0\n";
    EXPECT_EQ(warnings_in(inch_tools, length_unit::inches, list_everything),
              (std::vector<std::string>{
                  "warning: line 2: tool 1 left out: diameter \"x\" is not a number; correct the "
                  "table to convert it",
                  "warning: line 4: tool number 2 is also on line 3; renumber one of them",
                  "2 counted"}));
    EXPECT_EQ(warnings_in(inch_tools, length_unit::millimeters, list_everything),
              (std::vector<std::string>{
                  "warning: line 2: tool 1 left out: diameter \"x\" is not a number; correct the "
                  "table to convert it",
                  "warning: line 3: tool 2: every diameter is under 1, the largest 0.75, smaller "
                  "than nearly any cutter in millimetres; if the table is in inches, convert it as "
                  "inches",
                  "warning: line 4: tool number 2 is also on line 3; renumber one of them",
                  "3 counted"}));
    // Listed only as far as the list goes, and always counted.
    EXPECT_EQ(warnings_in(inch_tools, length_unit::millimeters, 1),
              (std::vector<std::string>{"warning: line 2: tool 1 left out: diameter \"x\" is not a "
                                        "number; correct the table to convert it",
                                        "3 counted"}));
    EXPECT_EQ(warnings_in(inch_tools, length_unit::millimeters, 0),
              (std::vector<std::string>{"3 counted"}));
    // One tool of 1 mm or more, and the table may well be in millimetres.
    EXPECT_EQ(
        warnings_in("1,a,3,0.5,0,0,0\n2,b,3,1,0,0,0\n", length_unit::millimeters, list_everything),
        (std::vector<std::string>{"0 counted"}));
    // A millimetre end mill is no question in a millimetre table, and an inch one.
    EXPECT_EQ(warnings_in("1,a loc:25,75,12,0,0,0\n", length_unit::millimeters, list_everything),
              (std::vector<std::string>{"0 counted"}));
    EXPECT_EQ(warnings_in("1,a loc:25,75,12,0,0,0\n", length_unit::inches, list_everything).size(),
              2u);
}

// A report of a huge table lists its first rows and warnings only, and says how many
// more there are; its counts still cover the whole table.
TEST(TableReport, ListsAtMostWhatItIsAskedToAndCountsTheRest) {
    const std::string table = header + "1,a,3,0.5,0,0,0\n2,b,3,x,0,0,0\n,,,,,,\n1,c,3,0.5,0,0,0\n";
    const table_report report = report_table(table, 1);
    EXPECT_EQ(report.rows.size(), 1u);
    EXPECT_EQ(report.rows_not_listed, 3u);
    EXPECT_EQ(report.warnings.size(), 1u);
    EXPECT_EQ(report.warning_count, 2u);
    EXPECT_EQ(report.warnings_not_listed, 1u);
    EXPECT_EQ(report_as_text(report, true),
              "2 tools to save; 1 empty pocket; 2 warnings; lengths in inches\n"
              "\n"
              "warning: line 3: tool 2 left out: diameter \"x\" is not a number; correct the "
              "table to convert it\n"
              "and 1 more warnings\n"
              "\n"
              "* guessed: the table does not say; check it in the CAM system\n"
              "\n"
              "line  tool  type            material  flutes  flute length  corner radius  "
              "diameter  overall length  max rpm  description\n"
              "   2  1     flat end mill*  hss*      4*      1.5*          0.0            0.5    "
              "   3.0                      a\n"
              "and 3 more rows\n");
    EXPECT_EQ(report_table(table, 0).rows.size(), 0u);
    EXPECT_EQ(report_summary(report_table(table, 0)), report_summary(report_table(table)));
}

TEST(TableReport, ShowsControlCharactersInsteadOfSendingThem) {
    struct shown_case {
        std::string text;
        bool utf8;
        std::string shown;
    };
    const std::vector<shown_case> cases = {
        {"1/2 END MILL", true, "1/2 END MILL"},
        {"\x1b[31mred\x1b[0m", true, "\\x1B[31mred\\x1B[0m"},
        {"a\nb\tc\x7f", true, "a\\x0Ab\\x09c\\x7F"},
        {"evil\u202Evsc.exe", true, "evil\\u202Evsc.exe"},
        {"\u2067x\u2069 \u200F", true, "\\u2067x\\u2069 \\u200F"},
        {"\xc2\x9b"
         "2J",
         true, "\\u009B2J"},
        {"Fr\xc3\xa4ser \xc3\x98"
         "6",
         true,
         "Fr\xc3\xa4ser \xc3\x98"
         "6"},
        // A code page's upper half is printable text: left alone.
        {"Fr\xe4ser \x9b", false, "Fr\xe4ser \x9b"},
    };
    for (const shown_case& c : cases) {
        EXPECT_EQ(shown_safely(c.text, c.utf8), c.shown) << c.text;
    }
    const std::string text = report_as_text(
        report_table(header + "\x1b]0;owned\x07,\"two\nlines \u202E\",1,0,0,0,0\n"), true);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
    EXPECT_NE(text.find("\\x1B]0;owned\\x07 left out: diameter 0 is not above zero"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("two\\x0Alines \\u202E"), std::string::npos) << text;
}

// The fields of the library's rows that the report shows, in its order: number,
// description, type, material, flutes, flute length, corner radius, diameter,
// overall length.
std::vector<std::vector<std::string>> library_readings(const std::string& library) {
    std::vector<std::vector<std::string>> rows;
    const std::vector<csv_record> records = read_csv_records(library);
    for (std::size_t i = 1; i < records.size(); ++i) {
        const std::vector<std::string>& f = records[i].fields;
        rows.push_back({f[0], f[3], f[2], f[102], f[109], f[75], f[43], f[4], f[113]});
    }
    return rows;
}

std::vector<std::vector<std::string>> report_readings(const table_report& report) {
    std::vector<std::vector<std::string>> rows;
    for (const report_row& row : report.rows) {
        if (row.is_tool) {
            rows.push_back({row.number, row.description, row.tool_type, row.material, row.flutes,
                            row.flute_length, row.corner_radius, row.diameter, row.overall_length});
        }
    }
    return rows;
}

void expect_report_matches_library(const std::string& table, const std::string& name,
                                   length_unit unit = length_unit::inches) {
    converted_library library;
    try {
        library = convert_in_memory(table, name, unit);
    } catch (const conversion_error&) {
        return;  // a table that does not convert has no report either
    }
    const table_report report = report_table(table, list_everything, unit);
    EXPECT_EQ(report.tool_count, library.tool_count) << name;
    EXPECT_EQ(report_readings(report), library_readings(library.bytes)) << name;
}

TEST(TableReport, ItsToolsAreExactlyTheLibrarysRows) {
    std::size_t tables = 0;
    for (const char* cases : {"tests/end_to_end/cases", "tests/end_to_end/utf8_cases"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(source_dir / cases)) {
            const fs::path table = entry.path() / "table.csv";
            if (fs::exists(table)) {
                expect_report_matches_library(read_file(table), table.string());
                ++tables;
            }
        }
    }
    EXPECT_GT(tables, 10u);
    expect_report_matches_library(read_file(source_dir / "tests/fixtures/report/table.csv"),
                                  "fixture");
    expect_report_matches_library(read_file(source_dir / "examples/tool_table.csv"), "example");
    // In millimetres too, where an overall length from the flute length differs.
    expect_report_matches_library(
        read_file(source_dir / "tests/end_to_end/cases/millimetre_table/table.csv"), "millimetres",
        length_unit::millimeters);

    const fs::path generated =
        fs::temp_directory_path() /
        ("toolbridge-report-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ".csv");
    bench::write_tool_table(generated, 5000, 7);
    expect_report_matches_library(read_file(generated), "generated");
    fs::remove(generated);
}

// The suggestion to treat a table as millimetres: only when more than half of its
// tools have a diameter between 4 and 25, so that what it says of the diameters is
// true, whatever unit the report was made in.
TEST(TableReport, ATableLooksMetricWhenMostDiametersAreMillimetreCutters) {
    const auto looks_metric = [](const std::string& rows, length_unit unit) {
        return table_looks_metric(report_table(header + rows, list_everything, unit));
    };
    const std::string metric =
        read_file(source_dir / "tests/end_to_end/cases/millimetre_table/table.csv");
    for (const length_unit unit : {length_unit::inches, length_unit::millimeters}) {
        EXPECT_TRUE(table_looks_metric(report_table(metric, list_everything, unit)));
        EXPECT_FALSE(table_looks_metric(report_table(
            read_file(source_dir / "examples/tool_table.csv"), list_everything, unit)));
        EXPECT_TRUE(looks_metric("1,EM,50,10,0,0,0\n2,EM,50,25,0,0,0\n3,EM,50,0.5,0,0,0\n", unit));
        // Exactly half is not most.
        EXPECT_FALSE(looks_metric("1,EM,50,10,0,0,0\n2,EM,50,0.5,0,0,0\n", unit));
        // 4 itself reads as a large inch face mill; past 25 are face mills in either unit.
        EXPECT_FALSE(
            looks_metric("1,FACE,50,4,0,0,0\n2,FACE,50,63,0,0,0\n3,FACE,50,80,0,0,0\n", unit));
        // Empty pockets and left-out rows are no tools.
        EXPECT_FALSE(looks_metric("1,,0,0,0,0,0\n2,EM,,10,0,0,0\n", unit));
        EXPECT_FALSE(looks_metric("", unit));
    }
}

}  // namespace
}  // namespace toolbridge
