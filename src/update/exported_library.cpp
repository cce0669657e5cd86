#include "update/exported_library.hpp"

#include <string>

#include "conversion/conversion_error.hpp"
#include "conversion/numbers.hpp"
#include "conversion/utf8_text.hpp"

namespace toolbridge {

namespace {

constexpr std::array<std::string_view, known_column_count> column_keys = {
    "tool_index",          "preset_name",
    "tool_number",         "tool_description",
    "tool_diameter",       "tool_unit",
    "tool_overallLength",  "tool_maximumRotationalSpeed",
    "tool_type",           "tool_material",
    "tool_numberOfFlutes", "tool_fluteLength",
    "tool_bodyLength",     "tool_shoulderLength",
    "tool_cornerRadius",   "tool_tipAngle",
    "tool_spindleSpeed",   "tool_rampSpindleSpeed",
};

// The lengths a library writes as real numbers, where it shows whether a whole
// number gets a point ("3.0") or not ("3").
constexpr std::array<library_column, 6> real_length_columns = {
    library_column::diameter,    library_column::overall_length,  library_column::flute_length,
    library_column::body_length, library_column::shoulder_length, library_column::corner_radius,
};

std::string describe_line(std::string_view name, std::size_t line) {
    return std::string(name) + ": line " + std::to_string(line) + ": ";
}

// A number whose digits hold no point, no exponent and nothing but digits after a
// sign: a whole number written without a point.
bool is_bare_whole_number(std::string_view text) {
    text = trim_white_space(text);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

struct row_keys {
    std::string index;
    std::string number;
    std::string description;
    std::string diameter;
    std::string unit_cell;
    std::string preset;
};

// The cell of a known column in a record, or nothing where the library lacks the
// column or the record stops short of it.
std::string cell(const exported_library& library, const library_record& record,
                 library_column which) {
    const std::optional<std::size_t> at = library.column(which);
    if (!at || *at >= record.fields.size()) {
        return {};
    }
    return library_field_value(library.text, record.fields[*at], library.separator);
}

void note_quoting(exported_library& library, const library_record& record) {
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const library_field& field = record.fields[i];
        const std::string value = library_field_value(library.text, field, library.separator);
        const auto kind = static_cast<std::size_t>(kind_of_value(value));
        if (!library.column_quoting[i][kind]) {
            library.column_quoting[i][kind] = field.quoted;
        }
        if (!library.file_quoting[kind]) {
            library.file_quoting[kind] = field.quoted;
        }
    }
}

// Whether a quoted field's first escaped quote is a backslash one, read as the
// reader reads it: a quote after a backslash is escaped unless it closes the field
// (as in "C:\"), and a doubled quote is the other escape. A text may end in an
// escaped quote, "1/4\"", where the backslash's quote stands beside the closing one.
bool escapes_quote_with_backslash(std::string_view raw) {
    for (std::size_t at = 1; at < raw.size(); ++at) {
        if (raw[at] == '"') {
            return false;  // doubled, or the closing quote
        }
        if (raw[at] == '\\' && at + 1 < raw.size() && raw[at + 1] == '"' && at + 2 < raw.size()) {
            return true;
        }
    }
    return false;
}

// Whether the record escapes a quote with a backslash: a file may hold no quote in
// text until a row far down, and a text written anew takes the file's escape.
bool escapes_with_backslash(std::string_view text, const library_record& record) {
    for (const library_field& field : record.fields) {
        if (field.quoted && field.escaped &&
            escapes_quote_with_backslash(text.substr(field.begin, field.end - field.begin))) {
            return true;
        }
    }
    return false;
}

// A quoted field still open at the end of the text: the file was cut short, and
// rows written after it would be read as part of that field.
void throw_if_cut_short(const library_record& record, std::string_view name) {
    if (!record.fields.empty() && record.fields.back().open) {
        throw conversion_error(describe_line(name, record.line) +
                               "a quoted field is still open at the end of the file; the file "
                               "is cut short");
    }
}

}  // namespace

std::string_view library_column_key(library_column column) {
    return column_keys[static_cast<std::size_t>(column)];
}

std::string_view header_cell_key(std::string_view cell) {
    cell = trim_white_space(cell);
    if (cell.ends_with(')')) {
        const std::size_t open = cell.rfind('(');
        if (open != std::string_view::npos) {
            return trim_white_space(cell.substr(open + 1, cell.size() - open - 2));
        }
    }
    return cell;
}

std::string_view header_cell_label(std::string_view cell) {
    cell = trim_white_space(cell);
    if (cell.ends_with(')')) {
        const std::size_t open = cell.rfind('(');
        if (open != std::string_view::npos && open > 0) {
            return trim_white_space(cell.substr(0, open));
        }
    }
    return cell;
}

value_kind kind_of_value(std::string_view value) {
    if (value.empty()) {
        return value_kind::empty;
    }
    if (value == "true" || value == "false") {
        return value_kind::word;
    }
    // Digits, a point, an exponent: a number as a file writes one, not a word such as
    // "inf" that the table's number rule would also take.
    const char first = value.front();
    if ((first == '-' || first == '+' || first == '.' || (first >= '0' && first <= '9')) &&
        parse_number(value) && value.find('_') == std::string_view::npos &&
        trim_white_space(value).size() == value.size()) {
        return value_kind::number;
    }
    return value_kind::text;
}

field_style style_for(const exported_library& library, std::size_t column, std::string_view value) {
    const auto kind = static_cast<std::size_t>(kind_of_value(value));
    std::optional<bool> quoted;
    if (column < library.column_quoting.size()) {
        quoted = library.column_quoting[column][kind];
    }
    if (!quoted) {
        quoted = library.file_quoting[kind];
    }
    return {quoted.value_or(true), library.backslash_escapes};
}

std::string tool_cell(const exported_library& library, const library_tool& tool,
                      library_column which) {
    const library_row& row = library.rows[tool.first_row];
    library_cursor cursor{library.text, library.separator, row.begin, row.line};
    library_record record;
    next_library_record(cursor, record);
    return cell(library, record, which);
}

bool has_tool_library_header(std::string_view text) {
    library_cursor cursor{text, library_separator(text)};
    library_record header;
    if (!next_library_record(cursor, header)) {
        return false;
    }
    bool number = false;
    bool diameter = false;
    for (const library_field& field : header.fields) {
        const std::string value = library_field_value(text, field, cursor.separator);
        const std::string_view key = header_cell_key(value);
        number = number || key == "tool_number";
        diameter = diameter || key == "tool_diameter";
    }
    return number && diameter;
}

exported_library read_exported_library(std::string_view text, std::string_view name,
                                       code_page_check outside_code_page) {
    const std::optional<std::size_t> undecodable =
        outside_code_page == nullptr ? find_invalid_utf8(text) : outside_code_page(text);
    if (undecodable) {
        throw conversion_error(std::string(name) + ": " +
                               describe_undecodable_byte(text, *undecodable));
    }

    exported_library library;
    library.text = text;
    library.separator = library_separator(text);
    library_cursor cursor{text, library.separator};
    library_record record;
    if (!next_library_record(cursor, record)) {
        throw conversion_error(std::string(name) +
                               ": the file is empty; a tool library starts with its header");
    }
    throw_if_cut_short(record, name);
    library.header_end = record.end;
    if (record.end > record.content_end) {
        library.line_end =
            std::string(text.substr(record.content_end, record.end - record.content_end));
    }
    for (const library_field& field : record.fields) {
        library.header_cells.push_back(library_field_value(text, field, library.separator));
        const std::string_view key = header_cell_key(library.header_cells.back());
        for (std::size_t known = 0; known < known_column_count; ++known) {
            if (key == column_keys[known] && !library.columns[known]) {
                library.columns[known] = library.header_cells.size() - 1;
            }
        }
    }
    for (const library_column required : {library_column::number, library_column::diameter}) {
        if (!library.column(required)) {
            throw conversion_error(describe_line(name, 1) + "no " +
                                   std::string(library_column_key(required)) +
                                   " column; this is not a tool library exported from the CAM "
                                   "system");
        }
    }
    const std::size_t width = library.header_cells.size();
    library.column_quoting.resize(width);

    row_keys previous;
    bool first_row = true;
    while (next_library_record(cursor, record)) {
        const std::size_t fields = record.fields.size();
        if (fields == 0) {
            continue;  // a blank line: kept as it is, no tool
        }
        if (fields > width) {
            throw conversion_error(describe_line(name, record.line) + std::to_string(fields) +
                                   " fields; the header has " + std::to_string(width));
        }
        throw_if_cut_short(record, name);
        if (fields + 1 < width) {
            throw conversion_error(describe_line(name, record.line) + "only " +
                                   std::to_string(fields) + " fields; the header has " +
                                   std::to_string(width));
        }
        if (first_row) {
            library.rows_leave_out_last_column = fields < width;
            note_quoting(library, record);
        }
        if (!library.backslash_escapes) {
            library.backslash_escapes = escapes_with_backslash(text, record);
        }
        library.rows.push_back({record.line, record.begin, record.end, fields});

        row_keys keys{cell(library, record, library_column::index),
                      cell(library, record, library_column::number),
                      cell(library, record, library_column::description),
                      cell(library, record, library_column::diameter),
                      cell(library, record, library_column::unit),
                      cell(library, record, library_column::preset)};
        // The presets of one tool are rows next to each other that repeat its index,
        // number and geometry under another preset name. Two tools may share a number
        // (and, in a library that --nogui wrote, an index), and even a description, but
        // two rows of the same preset are two tools.
        const bool same_tool =
            !first_row && keys.index == previous.index && keys.number == previous.number &&
            keys.description == previous.description && keys.diameter == previous.diameter &&
            keys.unit_cell == previous.unit_cell && keys.preset != previous.preset;
        first_row = false;
        if (same_tool) {
            ++library.tools.back().row_count;
            previous = std::move(keys);
            continue;
        }
        library_tool tool;
        tool.first_row = library.rows.size() - 1;
        tool.row_count = 1;
        tool.line = record.line;
        tool.index = keys.index;
        tool.number = std::string(trim_white_space(keys.number));
        tool.description = std::string(trim_white_space(keys.description));
        tool.diameter = keys.diameter;
        tool.unit_cell = keys.unit_cell;
        tool.unit = library.column(library_column::unit) ? read_length_unit(keys.unit_cell)
                                                         : std::optional(length_unit::inches);
        tool.overall_length = cell(library, record, library_column::overall_length);
        tool.maximum_speed = cell(library, record, library_column::maximum_speed);
        if (!library.whole_numbers_without_point) {
            for (const library_column length : real_length_columns) {
                const std::string value = cell(library, record, length);
                if (is_bare_whole_number(value)) {
                    library.whole_numbers_without_point = true;
                }
            }
        }
        library.tools.push_back(std::move(tool));
        previous = std::move(keys);
    }
    return library;
}

}  // namespace toolbridge
