// The page's conversion call against the native run on the same tables: the same
// library and count, or the same message with the table named by its file name.
#include "web/web_conversion.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "conversion/conversion.hpp"

namespace toolbridge {
namespace {

namespace fs = std::filesystem;

// The seven column headings that every table case starts from; the eight-field case below relies
// on a row having one field more than this.
const std::string header = "Tool,Description,Z Offset,Diameter,Z Wear,Dia Wear,RPM\n";

// Holds the same three results as web_conversion, so the test can compare them field by field.
struct native_outcome {
    bool converted = false;
    std::string bytes;  // the library, or the message
    std::size_t tool_count = 0;
};

// Converts `table` with main() as `folder/name`, with the folder taken out of the
// message so that it names the table as the page does.
native_outcome convert_natively(const fs::path& folder, const std::string& name,
                                const std::string& table, length_unit unit) {
    const fs::path input = folder / name;
    const fs::path output = folder / "library.csv";
    // Written in binary so that line ends, such as the lone CR of one case, reach main()
    // unchanged.
    std::ofstream(input, std::ios::binary) << table;
    native_outcome outcome;
    try {
        // On failure tool_count stays 0, so the page must also report 0 tools when it fails.
        outcome.tool_count = main(input, output, unit);
        std::ifstream in(output, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        outcome.bytes = content.str();
        outcome.converted = true;
    } catch (const conversion_error& failure) {
        outcome.bytes = failure.what();
        // Appending an empty path gives the folder with a trailing separator. Erasing its first
        // occurrence turns, for example, "/tmp/toolbridge-web-test-42/tabelle.csv" into
        // "tabelle.csv", the name the page is given.
        const std::string folder_prefix = (folder / "").string();
        if (const std::size_t at = outcome.bytes.find(folder_prefix); at != std::string::npos) {
            outcome.bytes.erase(at, folder_prefix.size());
        }
    }
    // Removed so that each case starts without the library written by the case before.
    fs::remove(output);
    return outcome;
}

TEST(WebConversion, GivesTheNativeProgramsLibraryOrMessage) {
    // The process id keeps the folders of test runs going at the same time apart.
    const fs::path folder =
        fs::temp_directory_path() / ("toolbridge-web-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct table_case {
        const char* what;
        std::string name;
        std::string table;
        bool converts;
    };
    // converts says whether main() is expected to succeed. The first table still converts although
    // some of its rows are short, unquoted-odd or lack a diameter.
    const table_case cases[] = {
        {"tools of several kinds", "tabelle.csv",
         header +
             "1,1/2 4FL CARBIDE loc:1.25,3.5,0.5,0,0,0\n2,DRILL 118 HSS,1,0.25,0,0,0\n"
             "3,\"BALL, 3FL\",1e400,0.1875,0,0,2_000\n4,too short,1\n5,no diameter,0,0,0,0,0\n",
         true},
        {"header only, CR line ends", "t.csv", "a,b,c,d,e,f,g\r", true},
        {"an empty table", "empty.csv", "", false},
        {"a row of eight fields", "wide.csv", header + "1,a,1,0.5,0,0,0\n2,b,1,0.5,0,0,0,8\n",
         false},
        {"bytes that are not UTF-8", "latin1.csv", header + "1,\xe9t\xe9,1,0.5,0,0,0\n", false},
        {"a table without the .csv extension", "table", header + "1,x,1,2,0,0,0\n", true},
    };
    // Each case in inches and in millimetres.
    std::vector<std::pair<table_case, length_unit>> cases_in_both_units;
    // 6 cases, each in inches and in millimetres, make 12 runs.
    for (const table_case& each : cases) {
        for (const length_unit unit : {length_unit::inches, length_unit::millimeters}) {
            cases_in_both_units.emplace_back(each, unit);
        }
    }
    for (const auto& [each, unit] : cases_in_both_units) {
        const native_outcome native = convert_natively(folder, each.name, each.table, unit);
        const web_conversion web =
            convert_for_web(each.table, each.name, web_request::library, unit);
        // The native result is checked against the expectation first, so that a page matching a
        // wrong native result still fails.
        EXPECT_EQ(native.converted, each.converts) << each.what;
        EXPECT_EQ(web.converted, native.converted) << each.what;
        EXPECT_EQ(web.bytes, native.bytes) << each.what;
        EXPECT_EQ(web.tool_count, native.tool_count) << each.what;
        // Asking for a report changes neither the library nor the message, and the
        // report alone fails as the conversion does.
        const web_conversion with_report =
            convert_for_web(each.table, each.name, web_request::library_and_page_report, unit);
        EXPECT_EQ(with_report.bytes, native.bytes) << each.what;
        // The report is empty exactly when the conversion fails.
        EXPECT_EQ(with_report.report.empty(), !each.converts) << each.what;
        const web_conversion check =
            convert_for_web(each.table, each.name, web_request::report_text, unit);
        EXPECT_EQ(check.converted, each.converts) << each.what;
        // A report-only request returns no library bytes on success, and the native message on
        // failure.
        EXPECT_EQ(check.bytes, each.converts ? "" : native.bytes) << each.what;
    }
    // With only the table and its name, the defaults apply. An empty table's message ends right
    // after the prefix.
    EXPECT_EQ(convert_for_web("", "empty.csv").bytes, "Error during conversion: ");
    EXPECT_EQ(convert_for_web(header + "1,\xe9,1,0.5,0,0,0\n", "t.csv").bytes,
              "Error during conversion: t.csv: line 2, column 3: byte 0xE9 is not valid text in "
              "the system's encoding");
    // Cleanup runs only if no earlier ASSERT aborted the test; the EXPECTs above never do.
    fs::remove_all(folder);
}

// The page inserts these texts as text; here they only need to reach it whole, with
// quotes, backslashes and control characters escaped for JSON.
TEST(WebConversion, HandsThePageItsReportAsJson) {
    const web_conversion web = convert_for_web(
        header + "7,\"1/2\"\" \\ <b>x</b>\n\tEND\",3,0.5,0,0,0\n,,,,,,\n8,a,3,0.5O,0,0,0\n",
        "t.csv", web_request::library_and_page_report);
    EXPECT_EQ(web.report,
              R"({"summary":"1 tool to save; 1 empty pocket; 1 warning; lengths in inches",)"
              R"("guessedNote":"* guessed: )"
              R"(the table does not say; check it in the CAM system","toolCount":1,)"
              R"("emptyPockets":1,"columnHeadings":0,"leftOut":2,"warningCount":1,)"
              R"("warningsNotListed":0,"rowsNotListed":0,"looksMetric":false,)"
              R"("unitFromTitle":false,"warnings":[{"line":5,"text":)"
              R"("warning: line 5: tool 8 left out: diameter \"0.5O\" is not a number; )"
              R"(correct the table to convert it"}],"rows":[{"line":2,)"
              R"("number":"7","description":"1/2\" \\ <b>x</b>\u000a\u0009END","type":"flat )"
              R"(end mill","material":"hss","flutes":"4","fluteLength":"1.5",)"
              R"("cornerRadius":"0.0","diameter":"0.5","overallLength":"3.0","maxRpm":"",)"
              R"("guessed":["type","material","flutes","fluteLength"]},{"line":4,)"
              R"("number":"","description":"","leftOut":"empty pocket","emptyPocket":true,)"
              R"("columnHeadings":false},{"line":5,"number":"8","description":"a",)"
              R"("leftOut":"diameter \"0.5O\" is not a number","emptyPocket":false,)"
              R"("columnHeadings":false}]})");
}

}  // namespace
}  // namespace toolbridge
