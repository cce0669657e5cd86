// The tool table's CSV dialect. scan_csv_shape judges a whole table in one pass
// (row widths, and strict UTF-8 at once); next_csv_fields reads one record as views
// into the table; next_csv_record reads one as copies, for tests and the fuzzer;
// append_quoted_field writes one quoted field.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolbridge {

// One record of the tool table and the physical line it starts on (1-based).
struct csv_record {
    std::vector<std::string> fields;
    std::size_t line = 0;
};

// Reads records one at a time from the whole text of a tool table.
//
// The dialect is the one machine controls export: CR LF, LF and a lone CR each end
// a line (inside quotes they reach the field as one LF); a field that starts with a
// double quote is quoted, "" inside it is one quote, and text after its closing quote
// is appended; a quote anywhere else is data; a quote still open at the end of the
// text ends there. A blank line is a record with no fields. Nothing is rejected.
struct csv_cursor {
    std::string_view text;
    std::size_t position = 0;
    std::size_t line = 1;
};

// One record without copies: a field written plainly in the text (nearly all of
// them) is a view into the text; a field whose quotes or line breaks had to be
// undone is a view into `unescaped`, valid until the next record is read.
struct csv_field_views {
    std::vector<std::string_view> fields;
    std::size_t line = 0;
    std::deque<std::string> unescaped;  // a deque: its strings never move
    std::size_t unescaped_used = 0;
};

// Fills `record` with the next record and returns true, or returns false at the end
// of the text. `record`'s buffers are reused, so a caller looping over a large table
// allocates almost nothing per row.
bool next_csv_fields(csv_cursor& cursor, csv_field_views& record);

// The same with the fields copied out.
bool next_csv_record(csv_cursor& cursor, csv_record& record);

// The whole text as records; convenient where tables are small.
std::vector<csv_record> read_csv_records(std::string_view text);

// What one pass over a whole text finds without keeping any field.
struct csv_shape {
    // The first byte that is not part of valid UTF-8, when that was checked; the
    // pass stops there.
    std::optional<std::size_t> invalid_utf8;
    // The first record after the first one with more than the allowed fields.
    std::size_t wide_record_line = 0;  // 0: there is none
    std::size_t wide_record_fields = 0;
    // Where records after the first begin, about every `piece_size` bytes when that
    // was asked for: places from which the table can be read in pieces.
    std::vector<std::size_t> piece_starts;
};

// Counts the fields of every record after the first, and with `check_utf8` checks
// every byte as strict UTF-8 (see find_invalid_utf8) in the same pass. With a
// `piece_size`, also notes a record start about every `piece_size` bytes.
csv_shape scan_csv_shape(std::string_view text, std::size_t allowed_fields, bool check_utf8,
                         std::size_t piece_size = 0);

// Which separators stand outside quotes in a text, read in the tool table's dialect.
struct csv_separators {
    bool comma = false;
    bool semicolon = false;
};

// Looks for commas and semicolons outside quoted fields (a quote opens one at the
// start of a line, or after either separator), and stops at the first comma: a table separated by
// commas is told at once, usually in its first line, so the look costs nothing for the tables that
// convert.
csv_separators find_csv_separators(std::string_view text);

// Appends `field` as a quoted CSV field: "..." with every quote doubled.
void append_quoted_field(std::string& out, std::string_view field);

}  // namespace toolbridge
