// read_exported_library: the header's keys (header_cell_key), the columns the
// update needs (library_column), the rows grouped into tools (library_tool: rows
// next to each other with the same index, number and geometry under another preset
// name) and the dialect's habits (quoting per column and kind of value, whole
// numbers with or without a point, rows one field short, the line end). The
// refusals, each naming the line: no tool_number or tool_diameter column, a byte
// that is not text, a row wider than the header, a quoted field still open at the
// end of the file. has_tool_library_header.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/table_judgement.hpp"
#include "update/length_conversion.hpp"
#include "update/library_csv.hpp"

namespace toolbridge {

// The columns an update reads or writes, found by their keys: exports of different
// versions have different columns in different orders and other labels, but the
// same keys.
enum class library_column {
    index,
    preset,
    number,
    description,
    diameter,
    unit,
    overall_length,
    maximum_speed,
    type,
    material,
    flutes,
    flute_length,
    body_length,
    shoulder_length,
    corner_radius,
    tip_angle,
    spindle_speed,
    ramp_spindle_speed,
};
inline constexpr std::size_t known_column_count =
    static_cast<std::size_t>(library_column::ramp_spindle_speed) + 1;

// "tool_diameter" for library_column::diameter, and so on.
std::string_view library_column_key(library_column column);

// The key of a header cell, in its last parentheses: "Diameter (tool_diameter)" gives
// "tool_diameter"; a cell without them is its own key ("CSV_TOOLS_VERSION_1").
std::string_view header_cell_key(std::string_view cell);

// The label before the key: "Diameter".
std::string_view header_cell_label(std::string_view cell);

// One data row of the library: where it lies and how many fields it has.
struct library_row {
    std::size_t line = 0;
    std::size_t begin = 0;
    std::size_t end = 0;  // after its line end
    std::size_t field_count = 0;
};

// One tool: its rows (one per cutting preset, next to each other, sharing its index,
// number and geometry) and what its first row says about it.
struct library_tool {
    std::size_t first_row = 0;  // in exported_library::rows
    std::size_t row_count = 0;
    std::size_t line = 0;
    std::string index;
    std::string number;
    std::string description;
    std::string diameter;
    std::string overall_length;
    std::string maximum_speed;
    std::string unit_cell;
    std::optional<length_unit> unit;  // nothing: a word toolbridge does not know
};

// How values of one kind are written in a column, as far as the library shows it.
enum class value_kind { empty, number, word, text };
inline constexpr std::size_t value_kind_count = 4;
using quoting_seen = std::array<std::optional<bool>, value_kind_count>;  // quoted or bare

// A library as the CAM system exported it (or as --nogui wrote it), and the habits of
// its dialect, for writing back in kind.
struct exported_library {
    std::string_view text;
    char separator = ',';
    bool backslash_escapes = false;
    std::string line_end = "\r\n";
    std::size_t header_end = 0;  // where the data rows begin
    std::vector<std::string> header_cells;
    std::array<std::optional<std::size_t>, known_column_count> columns{};
    std::vector<library_row> rows;
    std::vector<library_tool> tools;
    // Whether the data rows leave out the last column (nothing under
    // CSV_TOOLS_VERSION_1): new rows are written so too.
    bool rows_leave_out_last_column = false;
    // Whether whole numbers are written without a point ("3" rather than "3.0").
    bool whole_numbers_without_point = false;
    std::vector<quoting_seen> column_quoting;  // per header column
    quoting_seen file_quoting;                 // the first of each kind anywhere

    std::optional<std::size_t> column(library_column which) const {
        return columns[static_cast<std::size_t>(which)];
    }
};

// Reads a library, `name` naming it in messages, and throws conversion_error for what
// makes it unusable, naming the line: a byte that is not valid text (strict UTF-8, or
// by `outside_code_page`), a header without the tool_number or tool_diameter column,
// a row wider than the header or more than one field shorter. `text` must outlive the
// result.
exported_library read_exported_library(std::string_view text, std::string_view name,
                                       code_page_check outside_code_page = nullptr);

// What a tool's first row holds in a known column: empty where the library lacks
// the column or the row stops short of it.
std::string tool_cell(const exported_library& library, const library_tool& tool,
                      library_column which);

// Whether the text's header line is a tool library's: it has the tool_number and the
// tool_diameter columns. Reads nothing past the header.
bool has_tool_library_header(std::string_view text);

// What kind of value a text is: nothing, a number, true or false, or other text.
value_kind kind_of_value(std::string_view value);

// How to write `value` in the library's column `column` (in header order): as the
// column writes values of its kind, else as the file does, else quoted.
field_style style_for(const exported_library& library, std::size_t column, std::string_view value);

}  // namespace toolbridge
