/*
 * Pins the CSV reader used for tool tables: how read_csv_records splits text into records and
 * fields, which line each record is numbered by, how next_csv_record reuses one record through a
 * cursor, and how append_quoted_field quotes a field for output. records_of drops line numbers so
 * that the cases compare fields alone.
 */
#include "conversion/csv_records.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace toolbridge {
namespace {

using fields = std::vector<std::string>;

std::vector<fields> records_of(std::string_view text) {
    std::vector<fields> result;
    for (const csv_record& record : read_csv_records(text)) {
        result.push_back(record.fields);
    }
    return result;
}

TEST(CsvRecords, ReadsTheDialectOfToolTables) {
    // CR, LF and CR LF each end a record, and a blank line is a record with no fields. Spaces are
    // kept, and a quote opens quoting only at a field's start. An undoubled quote inside quoting
    // ends it while the following characters are kept ("ab"cd"e gives abcd"e). Line ends inside
    // quotes become LF, an unclosed quote runs to the end, and NUL bytes stay.
    const std::pair<std::string, std::vector<fields>> cases[] = {
        {"", {}},
        {"a,b\n", {{"a", "b"}}},
        {"a,b", {{"a", "b"}}},
        {"a,b\r\nc\rd\n", {{"a", "b"}, {"c"}, {"d"}}},
        {"\n\r\n\r", {{}, {}, {}}},
        {"a,\n", {{"a", ""}}},
        {",", {{"", ""}}},
        {" a , b ", {{" a ", " b "}}},
        {"\"a,b\",c", {{"a,b", "c"}}},
        {"\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
        {"\"1/2\"\" EM\",x", {{"1/2\" EM", "x"}}},
        {"1/2\" EM,x", {{"1/2\" EM", "x"}}},
        {"a\"b\"c", {{"a\"b\"c"}}},
        {" \"a,b\"", {{" \"a", "b\""}}},
        {"\"ab\"cd\"e,f", {{"abcd\"e", "f"}}},
        {"\"two\r\nlines\",x\n", {{"two\nlines", "x"}}},
        {"\"cr\ronly\"", {{"cr\nonly"}}},
        {"\"open to the end", {{"open to the end"}}},
        {"a,\"", {{"a", ""}}},
        {"\"\"", {{""}}},
        {"\"\"\"\"", {{"\""}}},
        {std::string("n\0l,x", 5), {{std::string("n\0l", 3), "x"}}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(records_of(text), expected) << "text: [" << text << "]";
    }
}

TEST(CsvRecords, NumbersRecordsByTheLineTheyStartOn) {
    const std::vector<csv_record> records = read_csv_records("h\r\n\"a\nb\nc\",1\r\n\r\nlast\rx");
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].line, 1u);
    EXPECT_EQ(records[1].line, 2u);
    EXPECT_EQ(records[2].line, 5u);
    EXPECT_EQ(records[3].line, 6u);
    EXPECT_EQ(records[4].line, 7u);
}

TEST(CsvRecords, ReusedRecordDropsFieldsOfTheLongerRowBefore) {
    // Reusing one record object: a shorter row leaves no fields of the longer one, and the final
    // call that finds no record leaves it with no fields.
    csv_cursor cursor{"a,b,c\nd\n\ne,f"};
    csv_record record;
    std::vector<std::size_t> sizes;
    while (next_csv_record(cursor, record)) {
        sizes.push_back(record.fields.size());
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{3, 1, 0, 2}));
    EXPECT_EQ(record.fields.size(), 0u);
}

TEST(AppendQuotedField, QuotesEveryFieldAndDoublesQuotes) {
    // Every field is quoted, the empty one too; quotes are doubled, and CR and LF are kept inside
    // the quotes.
    const std::pair<std::string, std::string> cases[] = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"1/2\" EM", "\"1/2\"\" EM\""},
        {"\"\"", "\"\"\"\"\"\""},
        {"a,b\nc\r", "\"a,b\nc\r\""},
    };
    for (const auto& [field, quoted] : cases) {
        std::string out = "x";
        append_quoted_field(out, field);
        EXPECT_EQ(out, "x" + quoted);
    }
}

}  // namespace
}  // namespace toolbridge
