/*
 * Formats values the way the control writes its tool table. Lengths get fixed decimals by unit,
 * speeds get one decimal, descriptions are made single-line with brackets in place of parentheses,
 * and cells are joined into comma-separated rows with quoting only where it is needed.
 */
#include "update/table_writing.hpp"

#include "conversion/numbers.hpp"

namespace toolbridge {

void append_table_length(std::string& out, double value, length_unit unit) {
    // A length of 0.25 in inches gives "0.2500000"; 6 in millimetres gives "6.000000".
    append_fixed(out, value, unit == length_unit::inches ? 7 : 6);
}

std::string table_length_text(double value, length_unit unit) {
    std::string text;
    append_table_length(text, value, unit);
    return text;
}

std::string table_speed_text(double value) {
    std::string text;
    append_fixed(text, value, 1);
    return text;
}

std::string table_description(std::string_view description) {
    description = trim_white_space(description);
    std::string text;
    text.reserve(description.size());
    for (std::size_t at = 0; at < description.size(); ++at) {
        const char c = description[at];
        // Skipping the CR makes "a\r\nb" become "a b" with one space, not two. A lone CR or LF
        // still becomes a space.
        if (c == '\r' && at + 1 < description.size() && description[at + 1] == '\n') {
            continue;  // CR LF is one line break: the LF gives its space
        }
        text.push_back(c == '(' ? '[' : c == ')' ? ']' : c == '\r' || c == '\n' ? ' ' : c);
    }
    return text;
}

void append_table_row(std::string& out, const std::vector<std::string>& cells,
                      std::string_view line_end) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) {
            out.push_back(',');
        }
        const std::string& cell = cells[i];
        // A cell with no comma, quote, CR or LF goes in as it is. Any other cell is quoted with
        // each quote doubled, so a"b,c becomes "a""b,c".
        if (cell.find_first_of(",\"\r\n") == std::string::npos) {
            out += cell;
            continue;
        }
        out.push_back('"');
        for (const char c : cell) {
            out.append(c == '"' ? 2 : 1, c);
        }
        out.push_back('"');
    }
    out += line_end;
}

}  // namespace toolbridge
