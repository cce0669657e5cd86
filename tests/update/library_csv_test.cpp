/*
 * Checks the library reader and writer. next_library_record moves a cursor over the text one
 * record at a time and records each field's span, the record's byte range including its line end,
 * and the line it starts on; library_field_value turns a span back into text. Quoted fields may
 * hold separators and line breaks, and a quote inside them is escaped either by doubling it or by
 * a backslash. library_separator picks tab or comma from the header line, and append_library_field
 * writes a field in the requested quoting style unless that style would not read back.
 */
#include "update/library_csv.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace toolbridge {
namespace {

// Reads only the first record; the expectation fails the test when the text holds none, and each
// value is rebuilt from the span the cursor recorded.
std::vector<std::string> values_of_first_record(std::string_view text, char separator = ',') {
    library_cursor cursor{text, separator};
    library_record record;
    EXPECT_TRUE(next_library_record(cursor, record));
    std::vector<std::string> values;
    for (const library_field& field : record.fields) {
        values.push_back(library_field_value(text, field, separator));
    }
    return values;
}

TEST(LibraryCsv, ReadsQuotedBareAndEmptyFieldsAndBothQuoteEscapes) {
    EXPECT_EQ(values_of_first_record("\"a\",0.125,5,true,\"\",,\"1/8\"\" Radius\",\"1/2\\\" EM\","
                                     "\"C:\\\",\"say \\\"hi\\\"\"\r\n"),
              (std::vector<std::string>{"a", "0.125", "5", "true", "", "", "1/8\" Radius",
                                        "1/2\" EM", "C:\\", "say \"hi\""}));
    // Inside quotes a CRLF reads back as a lone LF, and a comma is plain text when tabs separate
    // the fields.
    EXPECT_EQ(values_of_first_record("\"a,b\"\t\"two\r\nlines\"\t3", '\t'),
              (std::vector<std::string>{"a,b", "two\nlines", "3"}));
    // A separator just before the line end leaves one more, empty field.
    EXPECT_EQ(values_of_first_record("1,2,\n"), (std::vector<std::string>{"1", "2", ""}));
}

TEST(LibraryCsv, KeepsWhereEachRecordAndItsLineEndLie) {
    const std::string_view text = "h1,h2\r\n\"a\nb\",2\n\r\nlast,row";
    library_cursor cursor{text, ','};
    library_record record;
    std::vector<std::string> records;
    std::vector<std::size_t> lines;
    while (next_library_record(cursor, record)) {
        records.emplace_back(text.substr(record.begin, record.end - record.begin));
        lines.push_back(record.line);
    }
    EXPECT_EQ(records, (std::vector<std::string>{"h1,h2\r\n", "\"a\nb\",2\n", "\r\n", "last,row"}));
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 4, 5}));
}

TEST(LibraryCsv, ToldTabsFromCommasByTheHeaderLine) {
    // The first header cell holds a comma inside its quotes, yet tabs separate the fields; the
    // data row's separators do not decide.
    EXPECT_EQ(library_separator("\"A, B (a)\"\t\"C (c)\"\t\"D (d)\"\r\n1,2,3,4,5\r\n"), '\t');
    EXPECT_EQ(library_separator("\"A (a)\",\"B (b)\"\r\n1\t2\t3\r\n"), ',');
}

TEST(LibraryCsv, WritesAFieldInTheStyleAskedForUnlessItWouldNotReadBack) {
    std::string out;
    append_library_field(out, "0.5", {false, false}, ',');
    out += '|';
    // As the outputs show, the first flag asks for quotes and the second for a backslash instead
    // of a doubled quote.
    append_library_field(out, "1/2\" EM", {true, false}, ',');
    out += '|';
    append_library_field(out, "1/2\" EM", {true, true}, ',');
    out += '|';
    // Asked to be bare, "a,b" is quoted anyway because the comma is the separator; with tabs it
    // stays bare.
    append_library_field(out, "a,b", {false, false}, ',');
    out += '|';
    append_library_field(out, "a,b", {false, false}, '\t');
    out += '|';
    append_library_field(out, "", {true, false}, ',');
    EXPECT_EQ(out, "0.5|\"1/2\"\" EM\"|\"1/2\\\" EM\"|\"a,b\"|a,b|\"\"");

    // A backslash before a quote in the text (doubling that quote would read back as an
    // escaped quote and a closing one), a quote before a separator or a line break (a
    // backslash before it would close the field): each reads back in either style.
    for (const field_style style : {field_style{true, false}, field_style{true, true}}) {
        for (const std::string_view value :
             {"1/2\\\" EM", "1/2\\\"", "a\\\"\"b", "C:\\", "a\",b", "a\"\nb", "a\"\""}) {
            std::string field;
            append_library_field(field, value, style, ',');
            library_cursor cursor{field, ','};
            library_record record;
            ASSERT_TRUE(next_library_record(cursor, record));
            ASSERT_EQ(record.fields.size(), 1u) << field;
            EXPECT_EQ(library_field_value(field, record.fields[0], ','), value) << field;
            EXPECT_TRUE(library_can_hold(value, ','));
        }
    }
    // Both at once no field can hold.
    EXPECT_FALSE(library_can_hold("1/2\\\",b", ','));
    EXPECT_FALSE(library_can_hold("1/2\\\"\nb", ','));
    EXPECT_TRUE(library_can_hold("1/2\\\",b", '\t'));
}

}  // namespace
}  // namespace toolbridge
