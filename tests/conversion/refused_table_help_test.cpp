// The line of help under a refused table's message, as the judgement of the table
// attaches it: the message itself stays word for word.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_error.hpp"
#include "conversion/refused_table_help.hpp"
#include "conversion/table_judgement.hpp"

namespace toolbridge {
namespace {

constexpr char header[] = "Tool,Description,Z Offset,Diameter,Wear Z,Wear D,RPM\n";
constexpr char empty_help[] = "The file is empty: choose the tool table that PathPilot exported.";
constexpr char utf8_help[] =
    "This computer reads tables as UTF-8 text: open the table in a spreadsheet and save it as "
    "\"CSV UTF-8\", then choose that file.";
constexpr char code_page_help[] =
    "The table is not text in this computer's encoding: open it in a spreadsheet and save it as "
    "\"CSV (Comma delimited)\", then choose that file.";

std::string no_table(std::string_view kind) {
    return "This file is " + std::string(kind) +
           ", not a table: choose the tool table that PathPilot exported (CSV).";
}

// A code page in which 0x81 stands for nothing, as in Windows-1252.
std::optional<std::size_t> byte_0x81(std::string_view table) {
    const std::size_t at = table.find('\x81');
    return at == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(at);
}

struct refused_case {
    const char* what;
    std::string table;
    code_page_check code_page;
    std::string message;  // after "Error during conversion: "
    std::string help;
};

TEST(refused_table_help, stands_beside_the_unchanged_message_of_each_refusal) {
    using namespace std::string_literals;
    const std::vector<refused_case> cases{
        {"an empty file", "", nullptr, "", empty_help},
        {"an empty file, code page", "", byte_0x81, "", empty_help},
        {"a PNG picture", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, nullptr,
         "t.csv: line 1, column 1: byte 0x89 is not valid text in the system's encoding",
         no_table("a PNG picture")},
        {"an Excel workbook", "PK\x03\x04\x14\0\x06\0\x08\0\xff\xfe"s, nullptr,
         "t.csv: line 1, column 11: byte 0xFF is not valid text in the system's encoding",
         no_table("a ZIP archive (an Excel workbook is one)")},
        {"an empty ZIP archive that reads as a wide row", "PK\x05\x06\n,,,,,,,,\n", nullptr,
         "t.csv: line 2 has 9 fields; a tool table row has 7",
         no_table("a ZIP archive (an Excel workbook is one)")},
        {"a PDF document", "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n", nullptr,
         "t.csv: line 2, column 2: byte 0xE2 is not valid text in the system's encoding",
         no_table("a PDF document")},
        {"a Latin-1 table on a UTF-8 system", header + "1,CAF\xC9,1,0.5,0,0,0\n"s, nullptr,
         "t.csv: line 2, column 6: byte 0xC9 is not valid text in the system's encoding",
         utf8_help},
        {"a byte outside the code page", header + "1,\x81,1,0.5,0,0,0\n"s, byte_0x81,
         "t.csv: line 2, column 3: byte 0x81 is not valid text in the system's encoding",
         code_page_help},
        // The message names the line, which is all a person needs.
        {"a row of eight fields", header + "1,a,1,0.5,0,0,0,\n"s, nullptr,
         "t.csv: line 2 has 8 fields; a tool table row has 7", ""},
        // Told by its first bytes, whatever the flaw that refused it.
        {"a table whose header says %PDF", "%PDF-1,a\n1,a,1,0.5,0,0,0,\n", nullptr,
         "t.csv: line 2 has 8 fields; a tool table row has 7", no_table("a PDF document")},
    };
    for (const refused_case& each : cases) {
        SCOPED_TRACE(each.what);
        try {
            judge_table(each.table, "t.csv", 0, each.code_page);
            ADD_FAILURE() << "accepted";
        } catch (const conversion_error& refused) {
            EXPECT_EQ(refused.what(), "Error during conversion: " + each.message);
            EXPECT_EQ(refused.help(), each.help);
        }
    }
}

// A spreadsheet set up for decimal commas writes its CSV with semicolons. Refused
// only where no record holds a comma outside quotes (the title line and the headings
// included), so that a comma table with a semicolon in a description still converts.
TEST(judge_table, refuses_a_table_separated_by_semicolons_and_no_comma) {
    constexpr char semicolon_message[] =
        "Error during conversion: t.csv: the table's fields are separated by semicolons, not "
        "commas: open it in a spreadsheet and save it as CSV, comma delimited";
    struct table_case {
        const char* what;
        std::string table;
        bool refused;
    };
    const std::vector<table_case> cases{
        {"title, headings and tools with semicolons",
         "Mill Tool Table;2026-12-17 10:00:00.123456 - v1;This must be the first row\r\n"
         "Tool;Description;Z Offset;Diameter;Wear Z;Wear D;RPM\r\n1;1/2 4FL;3.5;0.5;0;0;0\r\n",
         true},
        {"a description with a comma quoted after a semicolon",
         "Tool;Description\n1;\"1/2, 4FL\";3.5;0.5;0;0;0\n", true},
        {"a semicolon on a later line only", "Tool\n\n1;EM;3.5;0.5;0;0;0\n", true},
        {"decimal commas beside the semicolons", "Tool;Z\n1;EM;3,5;0,5;0;0;0\n", false},
        {"a comma table with a semicolon in a description",
         std::string(header) + "1,EM; 3 FL,3.5,0.5,0,0,0\n", false},
        {"a comma only in the title line", "Mill Tool Table,x\n1;EM;3.5;0.5;0;0;0\n", false},
        {"semicolons only inside quotes", "\"a;b\"\n\"1;EM\"\n", false},
        {"one field a line and no semicolon", "tools\nnone here\n", false},
    };
    for (const table_case& each : cases) {
        SCOPED_TRACE(each.what);
        try {
            judge_table(each.table, "t.csv");
            EXPECT_FALSE(each.refused);
        } catch (const conversion_error& refused) {
            EXPECT_TRUE(each.refused) << refused.what();
            EXPECT_EQ(refused.what(), std::string(semicolon_message));
            EXPECT_EQ(refused.help(), "");
        }
    }
}

TEST(refused_table_help, a_failure_that_is_no_refusal_carries_none) {
    EXPECT_EQ(conversion_error("table.csv: Permission denied").help(), "");
    EXPECT_EQ(refused_table_help(std::string(header) + "1,a,1,0.5,0,0,0\n", refusal::other, true),
              "");
}

}  // namespace
}  // namespace toolbridge
