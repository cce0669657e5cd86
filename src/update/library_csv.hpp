// The dialect of a library the CAM system exports. library_separator (tab or comma,
// from the header line), next_library_record (each field kept as where it lies and
// whether it was quoted, nothing copied), library_field_value (quotes and escapes
// undone), append_library_field (a field written as its neighbours are).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace toolbridge {

// The CSV dialect of a tool library as the CAM system exports it, read so that it can
// be written back byte for byte: every field is kept as where it lies in the text
// and how it was written, and only a field that changes is written anew, the way its
// neighbours are.
//
// Fields are separated by commas or, in some exports, tabs (library_separator tells
// from the header line). A field that starts with a double quote is quoted: inside
// it separators and line breaks are data, and a quote is written doubled ("") or, in
// older exports, after a backslash (\"); both are read. Text after a closing quote,
// up to the next separator, belongs to the field. Anything else is a bare field: a
// number or a word written without quotes (0.125, 5, true), or nothing at all.
// Records end with CR LF, LF or a lone CR.

// One field: its bytes in the text (quotes included) and how they were written.
struct library_field {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool quoted = false;
    bool escaped = false;  // holds a doubled or backslash-escaped quote, or a line break
    bool open = false;     // quoted, and the text ends before its closing quote
};

// One record: its fields, the first physical line it is on, and its bytes, from its
// first byte to the end of its line end (`content_end` is where the line end starts).
struct library_record {
    std::vector<library_field> fields;
    std::size_t line = 0;
    std::size_t begin = 0;
    std::size_t content_end = 0;
    std::size_t end = 0;
};

// Where the reading is: the next record starts at `position`, on line `line`.
struct library_cursor {
    std::string_view text;
    char separator = ',';
    std::size_t position = 0;
    std::size_t line = 1;
};

// Tab when the first line holds more tabs than commas outside quotes, else comma.
char library_separator(std::string_view text);

// Reads the next record into `record` (its buffer reused) and returns true, or
// returns false at the end of the text. A blank line is a record with no fields.
bool next_library_record(library_cursor& cursor, library_record& record);

// What a field holds: the quotes and escapes undone, a line break inside quotes as
// one LF (as the tool table's reader gives it).
std::string library_field_value(std::string_view text, const library_field& field, char separator);

// How a field is written: quoted or bare, and a quote inside escaped by doubling it
// or by a backslash.
struct field_style {
    bool quoted = true;
    bool backslash_escapes = false;
};

// Appends `value` as a field of the given style. A bare field that would not read
// back as the same value (it holds the separator, a quote or a line break, or white
// space at either end) is quoted after all; a quote is escaped as it reads back,
// whatever the style asks: with a backslash after a backslash of the text, doubled
// before a separator or a line break.
void append_library_field(std::string& out, std::string_view value, const field_style& style,
                          char separator);

// Whether a text can be written as a field that reads back as the same text. A
// backslash, a quote and then a separator or a line break cannot: the reader takes
// that quote for the field's closing one, and doubled it would be an escaped quote.
bool library_can_hold(std::string_view value, char separator);

}  // namespace toolbridge
