#pragma once

#include <cstddef>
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

// Fills `record` with the next record and returns true, or returns false at the end
// of the text. `record`'s buffers are reused, so a caller looping over a large table
// allocates almost nothing per row.
bool next_csv_record(csv_cursor& cursor, csv_record& record);

// The whole text as records; convenient where tables are small.
std::vector<csv_record> read_csv_records(std::string_view text);

// Appends `field` as a quoted CSV field: "..." with every quote doubled.
void append_quoted_field(std::string& out, std::string_view field);

}  // namespace toolbridge
