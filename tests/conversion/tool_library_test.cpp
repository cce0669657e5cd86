/*
 * Checks the library that the conversion writes. append_library_header gives one quoted header of
 * 173 columns, and append_library_row gives one quoted CRLF row per tool_record. row_fields reads
 * each row back through read_csv_records into columns numbered from 1. The tests pin one example
 * row, then the derived columns: lengths, corner radius, feeds, RPM and tip angle. They also pin
 * quoting and the ASCII-only output, and check that write_library_row with one shared
 * library_rendering yields the same bytes as append_library_row.
 */
#include "conversion/tool_library.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/csv_records.hpp"
#include "conversion/tool_table.hpp"

namespace toolbridge {
namespace {

// The fields of one library row, numbered from 1 as a CAM user counts columns.
std::vector<std::string> row_fields(const tool_record& tool) {
    std::string row;
    append_library_row(row, tool);
    EXPECT_TRUE(row.ends_with("\r\n"));
    const std::vector<csv_record> records = read_csv_records(row);
    EXPECT_EQ(records.size(), 1u);
    std::vector<std::string> fields = records.at(0).fields;
    // The row must be as wide as the header, or every column index below would point at the wrong
    // field.
    EXPECT_EQ(fields.size(), 173u);
    // With this padding, fields has 174 entries and the test reads column n as fields[n].
    fields.insert(fields.begin(), "");  // so that fields[1] is column 1
    return fields;
}

// Initializer order is num, desc, zoff, diam, rpm; the tool number is always "1".
tool_record tool(std::string desc, double diam, double zoff = 0, double rpm = 0) {
    return {"1", std::move(desc), zoff, diam, rpm};
}

TEST(ToolLibrary, WritesTheExampleToolExactly) {
    const std::vector<std::string> fields =
        row_fields({"1", "1/2 4FL CARBIDE loc:1.25", 3.5, 0.5, 0});
    // Any column missing from this map must come out empty. Several values follow from the tool.
    // Columns 33, 76 and 138 take the loc:1.25 tag, and 110 takes the 4 from 4FL. The feed of 40
    // in 59, 62, 64 and 74 is 4 flutes times 10, and 68 and 71 hold a third of it. Column 114 is
    // the Z offset 3.5, and 5, 134 and 137 the diameter.
    const std::map<int, std::string> expected = {
        {1, "1"},
        {2, "Default preset"},
        {3, "flat end mill"},
        {4, "1/2 4FL CARBIDE loc:1.25"},
        {5, "0.5"},
        {6, "1"},
        {7, "inches"},
        {33, "1.25"},
        {34, "false"},
        {38, "true"},
        {42, "flood"},
        {43, "no"},
        {44, "0.0"},
        {56, "1"},
        {59, "40.0"},
        {62, "40.0"},
        {64, "40.0"},
        {66, "0.005"},
        {67, "0.002"},
        {68, "13.3333"},
        {71, "13.3333"},
        {74, "40.0"},
        {76, "1.25"},
        {79, "true"},
        {92, "false"},
        {97, "1"},
        {98, "true"},
        {99, "0"},
        {102, "false"},
        {103, "carbide"},
        {110, "4"},
        {114, "3.5"},
        {119, "all"},
        {123, "false"},
        {129, "2"},
        {130, "5000"},
        {134, "0.5"},
        {137, "0.5"},
        {138, "1.25"},
        {141, "5000"},
        {146, "654.5"},
        {147, "0"},
        {156, "0"},
        {157, "0"},
        {158, "0"},
        {161, "0"},
        {162, "0"},
        {163, "false"},
        {164, "false"},
        {166, "false"},
        {167, "false"},
        {168, "false"},
        {169, "false"},
        {172, "36"},
    };
    // Each column is checked on its own, so one failure names every wrong column, not just the
    // first.
    for (int column = 1; column <= 173; ++column) {
        const auto it = expected.find(column);
        EXPECT_EQ(fields[static_cast<std::size_t>(column)], it == expected.end() ? "" : it->second)
            << "column " << column;
    }
}

TEST(ToolLibrary, HeaderHas173DistinctColumnsInFileOrder) {
    std::string header;
    append_library_header(header);
    ASSERT_TRUE(header.ends_with("\"\r\n"));
    const std::vector<std::string> names = read_csv_records(header).at(0).fields;
    ASSERT_EQ(names.size(), 173u);
    EXPECT_EQ(names[0], "Tool Index (tool_index)");
    EXPECT_EQ(names[43], "Corner Radius (tool_cornerRadius)");
    EXPECT_EQ(names[109], "Number of Flutes (tool_numberOfFlutes)");
    EXPECT_EQ(names[171], "Tool Library Version (tool_library_version)");
    EXPECT_EQ(names[172], "CSV_TOOLS_VERSION_1");
    // A set as large as the list proves no two column names are the same.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 173u);
    // Every field quoted, nothing between fields but a comma.
    std::size_t separators = 0;
    // Counting the two quotes around a comma gives 172 joins for 173 fields. Together with the
    // leading quote and the closing quote before CRLF, this shows every field is quoted.
    for (std::size_t at = header.find("\",\""); at != std::string::npos;
         at = header.find("\",\"", at + 1)) {
        ++separators;
    }
    EXPECT_EQ(separators, 172u);
    EXPECT_EQ(header.front(), '"');
}

TEST(ToolLibrary, DerivesLengthsFromTheDescriptionOrTheDiameter) {
    // There is no loc: tag here, so the flute length falls back to three times the diameter. In
    // double arithmetic 3 × 0.1 is 0.30000000000000004, and it is written in full.
    const std::vector<std::string> no_tag = row_fields(tool("1/8 EM", 0.1, 0));
    for (int column : {33, 76, 138}) {
        EXPECT_EQ(no_tag[static_cast<std::size_t>(column)], "0.30000000000000004") << column;
    }
    EXPECT_EQ(no_tag[114], "1.3");  // overall length: flute length + 1.0 when Z offset <= 0
    // A tag of loc:0 counts as no tag: 3 × 0.25 gives 0.75.
    EXPECT_EQ(row_fields(tool("loc:0", 0.25, -1))[76], "0.75");
    // Z offset -1 is not positive, so the overall length becomes 2 + 1.0.
    EXPECT_EQ(row_fields(tool("loc:2", 0.25, -1))[114], "3.0");
    // A positive Z offset is used as the overall length as it stands.
    EXPECT_EQ(row_fields(tool("loc:2", 0.25, 3.5))[114], "3.5");
    // NaN fails the positive test like -1 does, giving the same 3.0.
    EXPECT_EQ(row_fields(tool("loc:2", 0.25, std::numeric_limits<double>::quiet_NaN()))[114],
              "3.0");
}

TEST(ToolLibrary, BallEndMillCornerRadiusIsHalfTheDiameter) {
    // With BALL, the radius becomes 0.25 / 2 and the .030R tag is ignored. Without BALL the tag's
    // 0.03 is kept.
    EXPECT_EQ(row_fields(tool("1/4 BALL .030R", 0.25))[44], "0.125");
    EXPECT_EQ(row_fields(tool("1/4 EM .030R", 0.25))[44], "0.03");
}

TEST(ToolLibrary, FeedsAndSurfaceSpeedFollowTheFixedCuttingData) {
    // For n flutes the feed is n × 10, always written with ".0", and column 110 holds n.
    for (int flutes = 1; flutes <= 12; ++flutes) {
        const std::vector<std::string> fields =
            row_fields(tool(std::to_string(flutes) + "FL", 0.5));
        const std::string feed = std::to_string(flutes * 10) + ".0";
        for (int column : {59, 62, 64, 74}) {
            EXPECT_EQ(fields[static_cast<std::size_t>(column)], feed) << flutes << " flutes";
        }
        EXPECT_EQ(fields[110], std::to_string(flutes));
    }
    // Column 146 grows with the diameter: 654.5 at 0.5 and 916.3 at 0.7, each 1309 per unit of
    // diameter.
    EXPECT_EQ(row_fields(tool("", 0.7))[146], "916.2999999999998");
    EXPECT_EQ(row_fields(tool("0FL", 0.5))[59], "0.0");
    // A flute count beyond 64 bits is kept exact, and its feed stays finite.
    const std::vector<std::string> huge = row_fields(tool("99999999999999999999FL", 0.5));
    EXPECT_EQ(huge[110], "99999999999999999999");
    // The count is kept as text, but the feed is computed in double: (10^20 − 1) × 10 rounds to
    // 1e+21.
    EXPECT_EQ(huge[59], "1e+21");
    // The 400 digits before F exceed a double, so the feed overflows and prints as inf.
    EXPECT_EQ(row_fields(tool(std::string(400, '9') + "F", 0.5))[59], "inf");
}

TEST(ToolLibrary, MaximumRpmOnlyWhenPositiveAndSpindleSpeedAlways5000) {
    // Column 105 copies a positive RPM. The spindle columns 130 and 141 stay 5000 whatever the
    // RPM.
    const std::vector<std::string> fast = row_fields(tool("", 0.5, 1, 1200));
    EXPECT_EQ(fast[105], "1200.0");
    EXPECT_EQ(fast[130], "5000");
    EXPECT_EQ(fast[141], "5000");
    // Zero and negative RPMs leave column 105 empty. Infinity counts as positive and is written as
    // inf.
    EXPECT_EQ(row_fields(tool("", 0.5, 1, 0))[105], "");
    EXPECT_EQ(row_fields(tool("", 0.5, 1, -5))[105], "");
    EXPECT_EQ(row_fields(tool("", 0.5, 1, std::numeric_limits<double>::infinity()))[105], "inf");
}

TEST(ToolLibrary, TipAngleOnlyForDrills) {
    // Only a plain DRILL gets the 118 tip angle in column 155; a CENTER DRILL gets none.
    EXPECT_EQ(row_fields(tool("1/4 DRILL", 0.25))[155], "118");
    for (const char* other : {"CENTER DRILL", "1/4-20 TAP", "REAMER", "1/2 EM"}) {
        EXPECT_EQ(row_fields(tool(other, 0.25))[155], "") << other;
    }
}

TEST(ToolLibrary, DoublesQuotesInTextAndKeepsLineBreaks) {
    std::string row;
    // The quote inside the number and the description is doubled, and the newline stays inside its
    // quoted field. rfind at position 0 works as a starts-with check.
    append_library_row(row, {"T\"5", "1/2\" EM\nsecond line", 1, 0.5, 0});
    EXPECT_EQ(
        row.rfind("\"T\"\"5\",\"Default preset\",\"flat end mill\",\"1/2\"\" EM\nsecond line\",",
                  0),
        0u);
}

bool is_ascii(std::string_view text) {
    for (const char c : text) {
        // The cast matters: where char is signed, bytes of 0x80 and above would compare as
        // negative and pass.
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The table's own text reaches the library unchanged, in whatever encoding it came;
// everything the program adds (the header, the fixed data, the numbers, the names it
// infers) is ASCII, so a library reads the same in every code page.
TEST(ToolLibrary, AddsOnlyAsciiAroundTheTableText) {
    std::string header;
    append_library_header(header);
    EXPECT_TRUE(is_ascii(header));
    const double inf = std::numeric_limits<double>::infinity();
    // The records mix non-ASCII bytes in the number and description with extreme numbers. These
    // include -1e300, both infinities, the smallest subnormal 5e-324 and NaN, so that no number
    // ever prints non-ASCII.
    const std::vector<tool_record> tools = {
        {"\xC3\x98"
         "12",
         "Fr\xC3\xA4ser \xC3\xB8"
         "6 4FL CARBIDE loc:1.25 .030R",
         3.5, 0.5, 1200},
        {"T5",
         "\xE2\x80\x83"
         "BALL 99999999999999999999FL radius:.5",
         -1e300, inf, -inf},
        {"", "", 0, 5e-324, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const tool_record& tool : tools) {
        const std::vector<std::string> fields = row_fields(tool);
        EXPECT_EQ(fields[1], tool.num);
        EXPECT_EQ(fields[4], tool.desc);
        for (std::size_t column = 1; column < fields.size(); ++column) {
            const std::string& field = fields[column];
            // A field may hold non-ASCII bytes only when it is the table's number or description,
            // byte for byte.
            EXPECT_TRUE(is_ascii(field) || field == tool.num || field == tool.desc)
                << "column " << column << " of " << tool.desc;
        }
    }
}

// The conversion writes rows from the table's digits through one memo for the whole
// table; the rows must be those written from the bare values.
TEST(ToolLibrary, RowsFromTableDigitsAndRememberedTextsAreTheSame) {
    // Rows 1 and 4 share a description, so the memo is reused. Trailing zeros, an exponent (1e1)
    // and an underscore (1_200) test that the digit path matches the value path.
    const std::string table =
        "header\n"
        "1,1/2 4FL CARBIDE loc:1.25,3.5000,0.5000,0,0,1200\n"
        "2,1/4 BALL .030R,-1,.25,0,0,0\n"
        "3,#7 JOBBER DRILL,2.0153,0.2010,0,0,8000.0\n"
        "4,1/2 4FL CARBIDE loc:1.25,1e1,0.5000,0,0,1_200\n";
    // One memo lives across every row of the table, as in the conversion.
    const auto memo = std::make_unique<library_rendering>();
    std::vector<std::string> converted;
    for_each_tool_row(table, [&](const tool_row& tool) {
        // The buffer is sized by library_row_bound, which must be at least the row's length. It is
        // then cut to the end pointer that write_library_row returns.
        std::string row(library_row_bound(tool), '\0');
        row.resize(
            static_cast<std::size_t>(write_library_row(row.data(), tool, *memo) - row.data()));
        converted.push_back(row);
    });
    std::vector<std::string> from_values;
    for (const tool_record& tool : read_tool_records(table)) {
        from_values.emplace_back();
        append_library_row(from_values.back(), tool);
    }
    EXPECT_EQ(converted, from_values);
    ASSERT_EQ(converted.size(), 4u);
    // The digits 3.5000 and 0.2010 are written as 3.5 and 0.201, as the parsed values print.
    EXPECT_NE(converted[0].find(",\"3.5\","), std::string::npos);
    EXPECT_NE(converted[2].find(",\"0.201\","), std::string::npos);
}

}  // namespace
}  // namespace toolbridge
