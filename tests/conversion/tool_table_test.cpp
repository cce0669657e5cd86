/*
 * Checks the tool table reader. read_tool_records turns CSV text into tool_record values, and
 * for_each_tool_row hands each row out as a tool_row with views and the digits of its numbers.
 * find_table_flaws finds a bad UTF-8 byte and a too-wide row in one scan. The first record is
 * always skipped as the header, and fields are taken by position.
 */
#include "conversion/tool_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace toolbridge {
namespace {

const std::string header = "Tool,Description,Z Offset,Diameter,Z Wear,Dia Wear,RPM\n";

// The tool numbers that a table with a header and `rows` yields.
std::vector<std::string> accepted(const std::string& rows) {
    // Only the numbers are compared, so each test shows which rows survive the filters.
    std::vector<std::string> numbers;
    for (const tool_record& tool : read_tool_records(header + rows)) {
        numbers.push_back(tool.num);
    }
    return numbers;
}

TEST(ToolTable, TakesARowApartByPosition) {
    // Spaces around fields are trimmed. The wear fields are not read, so x and y pass.
    const std::vector<tool_record> tools =
        read_tool_records(header + " 12 , 1/2 4FL CARBIDE loc:1.25 ,3.5, 0.5 ,x,y,1200\n");
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].num, "12");
    EXPECT_EQ(tools[0].desc, "1/2 4FL CARBIDE loc:1.25");
    EXPECT_EQ(tools[0].zoff, 3.5);
    EXPECT_EQ(tools[0].diam, 0.5);
    EXPECT_EQ(tools[0].rpm, 1200.0);
}

TEST(ToolTable, AcceptsOnlyRowsWithAPositiveDiameterAndReadableNumbers) {
    // The diameter must compare above zero, so 0, -0, negatives, nan and abc fail while inf
    // passes. Z offset and RPM may be negative, nan or inf but must not be empty or unreadable.
    EXPECT_EQ(accepted("1,a,1,0.5,0,0,0\n"
                       "2,b,1,0,0,0,0\n"
                       "3,c,1,-0.5,0,0,0\n"
                       "4,d,1,-0,0,0,0\n"
                       "5,e,1,nan,0,0,0\n"
                       "6,f,1,abc,0,0,0\n"
                       "7,g,1,inf,0,0,0\n"
                       "8,,-2,.25,,,-100\n"
                       "9,h,,0.5,0,0,0\n"
                       "10,i,1,0.5,0,0,\n"
                       "11,j,one,0.5,0,0,0\n"
                       "T5,k,nan,0.5,0,0,inf\n"
                       "13,l,1,1_000,0,0,0\n"),
              (std::vector<std::string>{"1", "7", "8", "T5", "13"}));
}

TEST(ToolTable, SkipsShortRowsAndBlankLinesAndAlwaysTheFirstRecord) {
    EXPECT_EQ(read_tool_records("1,first row is the header,1,0.5,0,0,0\n").size(), 0u);
    EXPECT_EQ(read_tool_records("").size(), 0u);
    // The blank first line is the skipped first record, so the tool row after it is kept.
    EXPECT_EQ(read_tool_records("\n2,b,1,0.5,0,0,0\n").size(), 1u);
    // After the header, the six-field row and the four-field ",,," row are dropped without an
    // error.
    EXPECT_EQ(accepted("\n\n1,a,1,0.5,0,0\n,,,\n2,b,1,0.5,0,0,0\n\n"),
              (std::vector<std::string>{"2"}));
}

TEST(ToolTable, FailsOnARowWithMoreThanSevenFieldsNamingItsLine) {
    try {
        read_tool_records(header + "1,a,1,0.5,0,0,0\n\n\"multi\nline\",b,1,0.5,0,0,0,\n");
        FAIL() << "an eight-field row must stop the conversion";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "line 4 has 8 fields; a tool table row has 7");
    }
    // Even a row that would otherwise be skipped stops it.
    EXPECT_THROW(read_tool_records(header + "1,a,1,0,0,0,0,0,0\n"), std::runtime_error);
}

TEST(ToolTable, FindsItsFlawsInOnePass) {
    const std::string wide_then_bad_byte =
        header + "1,a,1,0.5,0,0,0\n\"two\nlines\",b,1,0.5,0,0,0,\n3,caf\xe9,1,0.5,0,0,0\n";
    // One pass reports both flaws: the byte offset of \xe9 and the message for the wide row before
    // it.
    const table_flaws with_encoding = find_table_flaws(wide_then_bad_byte, true);
    EXPECT_EQ(with_encoding.invalid_utf8, wide_then_bad_byte.find('\xe9'));
    EXPECT_EQ(with_encoding.wide_row, "line 3 has 8 fields; a tool table row has 7");
    const table_flaws widths_only = find_table_flaws(wide_then_bad_byte, false);
    EXPECT_FALSE(widths_only.invalid_utf8);
    EXPECT_EQ(widths_only.wide_row, "line 3 has 8 fields; a tool table row has 7");

    // The header may be as wide as it likes, but not hold a bad byte; valid UTF-8 and
    // a comma inside quotes are no flaw.
    const table_flaws header_flaw = find_table_flaws("a,b,c,d,e,f,g,h,\xc3\n", true);
    // Offset 16 is just past "a,b,c,d,e,f,g,h,", where the lone \xc3 lead byte stands.
    EXPECT_EQ(header_flaw.invalid_utf8, 16u);
    EXPECT_FALSE(header_flaw.wide_row);
    const table_flaws none = find_table_flaws(header + "1,\"\xc3\xa9, 4FL\",1,0.5,0,0,0", true);
    EXPECT_FALSE(none.invalid_utf8);
    EXPECT_FALSE(none.wide_row);
}

TEST(ToolTable, HandsOutRowsAsViewsWithTheNumbersDigits) {
    std::vector<std::string> seen;
    // The number is trimmed to T5, and the doubled quote in the description becomes one. The
    // shortest digits drop trailing zeros, so 3.50 keeps significand 35.
    for_each_tool_row(header + " T5 ,\"1/2\"\" EM\",3.50, .5 ,0,0,1e3\n",
                      [&seen](const tool_row& tool) {
                          seen.push_back(std::string(tool.num) + "|" + std::string(tool.desc));
                          ASSERT_TRUE(tool.zoff.shortest && tool.diam.shortest);
                          EXPECT_EQ(tool.zoff.shortest->significand, 35u);
                          EXPECT_EQ(tool.diam.value, 0.5);
                          EXPECT_FALSE(tool.rpm.shortest);  // an exponent: no digits kept
                          EXPECT_EQ(tool.rpm.value, 1000.0);
                      });
    EXPECT_EQ(seen, (std::vector<std::string>{"T5|1/2\" EM"}));
}

TEST(ToolTable, KeepsQuotedDescriptionsWhole) {
    // The comma inside quotes stays part of the description and does not split the field.
    const std::vector<tool_record> tools =
        read_tool_records(header + "3,\"1/2\"\" EM, 3FL\",2,0.5,0,0,0\n");
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].desc, "1/2\" EM, 3FL");
}

}  // namespace
}  // namespace toolbridge
