/*
 * Turns a table_report into plain text for a terminal or a details pane. shown_safely escapes any
 * byte or character of the table's own text that could steer a terminal. report_as_text writes the
 * summary and the listed warnings first. It then lays out the rows in two passes: one builds each
 * row's cells and widens the columns to fit, the next pads every cell to its column's width.
 * Left-out rows let their reason run across the reading columns.
 */
#include "conversion/report_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "conversion/utf8_text.hpp"

namespace toolbridge {

namespace {

// Writes `digits` hex digits, most significant first: 0x1B with 2 digits takes shifts 4 then 0 and
// gives "1B"; higher digits are dropped.
void append_hex(std::string& out, std::uint32_t value, int digits) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out.push_back(hex[(value >> static_cast<unsigned>(shift)) & 0xF]);
    }
}

// `length` comes from utf8_sequence_length, so only 2, 3 or 4 arrive here; anything other than 2
// or 3 is decoded as four bytes.
std::uint32_t code_point_at(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + i]));
    };
    switch (length) {
        case 2:
            return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
        case 3:
            return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        default:
            return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                   (byte(3) & 0x3F);
    }
}

// C1 controls, and the marks that embed, override or isolate a direction: sent to a
// terminal, they could reorder what the line shows.
bool is_hidden_control(std::uint32_t code_point) {
    return (code_point >= 0x80 && code_point <= 0x9F) || code_point == 0x061C ||
           code_point == 0x200E || code_point == 0x200F ||
           (code_point >= 0x202A && code_point <= 0x202E) ||
           (code_point >= 0x2066 && code_point <= 0x2069);
}

// How many columns a text takes in a terminal, near enough to align a table: one per
// character.
std::size_t width_of(std::string_view text, bool utf8) {
    if (!utf8) {
        return text.size();
    }
    // Counts every byte that is not a continuation byte (10xxxxxx), so the two bytes of "é" count
    // as one column.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

std::string shown_safely(std::string_view text, bool utf8) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // C0 controls and DEL are escaped in either encoding: ESC becomes the four characters
        // \x1B.
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            append_hex(shown, byte, 2);
            ++at;
            continue;
        }
        // In a code page, every byte from 0x80 up is copied as it is.
        if (byte < 0x80 || !utf8) {
            shown.push_back(static_cast<char>(byte));
            ++at;
            continue;
        }
        const std::size_t length = utf8_sequence_length(text, at);
        if (length == 0) {  // not from a judged table; shown, never sent
            shown += "\\x";
            append_hex(shown, byte, 2);
            ++at;
            continue;
        }
        const std::uint32_t code_point = code_point_at(text, at, length);
        if (is_hidden_control(code_point)) {
            shown += "\\u";
            append_hex(shown, code_point, 4);
        } else {
            shown.append(text.substr(at, length));
        }
        at += length;
    }
    return shown;
}

std::string report_as_text(const table_report& report, bool utf8) {
    std::string out = report_summary(report) + "\n";
    if (!report.warnings.empty()) {
        out += "\n";
        for (const report_warning& warning : report.warnings) {
            out += shown_safely(warning.text, utf8) + "\n";
        }
        // warnings_not_listed counts the warnings past the report's listing limit.
        if (report.warnings_not_listed != 0) {
            out += "and " + std::to_string(report.warnings_not_listed) + " more warnings\n";
        }
    }
    if (report.rows.empty()) {
        return out;
    }

    // A tool's row is aligned in columns, a guessed value marked; a row left out says
    // why across the columns of what the rules read, then its description.
    constexpr std::size_t columns = report_columns.size();
    constexpr std::size_t first_reading = 2;             // type
    constexpr std::size_t description_at = columns - 1;  // last
    // Every row's cells are gathered first, so that each column's width is known before any line
    // is written.
    std::vector<std::array<std::string, columns>> cells;
    cells.reserve(report.rows.size());
    // Widths start at the headings' lengths, so the heading line always fits.
    std::array<std::size_t, columns> widths{};
    for (std::size_t i = 0; i < columns; ++i) {
        widths[i] = report_columns[i].size();
    }
    bool any_guess = false;
    for (const report_row& row : report.rows) {
        std::array<std::string, columns> line{std::to_string(row.line),
                                              shown_safely(row.number, utf8)};
        if (row.is_tool) {
            // Appends guessed_mark to a guessed value ("4" becomes "4*") and records that the note
            // is needed above the table.
            const auto marked = [&any_guess](std::string text, bool guessed) {
                any_guess = any_guess || guessed;
                return guessed ? text.append(guessed_mark) : text;
            };
            line[2] = marked(row.tool_type, row.guessed.tool_type);
            line[3] = marked(row.material, row.guessed.material);
            line[4] = marked(shown_safely(row.flutes, utf8), row.guessed.flutes);
            line[5] = marked(row.flute_length, row.guessed.flute_length);
            line[6] = row.corner_radius;
            line[7] = row.diameter;
            line[8] = marked(row.overall_length, row.guessed.overall_length);
            line[9] = row.max_rpm;
            // Only tool rows widen the reading columns; a left-out row's reason spans them
            // instead.
            for (std::size_t i = first_reading; i < description_at; ++i) {
                widths[i] = std::max(widths[i], width_of(line[i], utf8));
            }
        } else if (row.column_headings) {
            line[2] = row.left_out;
        } else {
            line[2] = "left out: " + shown_safely(row.left_out, utf8);
        }
        line[description_at] = shown_safely(row.description, utf8);
        widths[0] = std::max(widths[0], line[0].size());
        widths[1] = std::max(widths[1], width_of(line[1], utf8));
        cells.push_back(std::move(line));
    }
    // The span from type to max rpm: eight columns with seven two-space gaps between them, so 14
    // plus their widths.
    std::size_t reading_width = 2 * (description_at - first_reading - 1);
    for (std::size_t i = first_reading; i < description_at; ++i) {
        reading_width += widths[i];
    }

    const auto pad = [&](std::string& text, std::string_view cell, std::size_t width, bool right) {
        // The min keeps the gap at zero when a cell is wider than its width, such as a long
        // reason; the text then runs past its column instead of the subtraction wrapping.
        const std::size_t gap = width - std::min(width, width_of(cell, utf8));
        if (right) {
            text.append(gap, ' ');
            text += cell;
        } else {
            text += cell;
            text.append(gap, ' ');
        }
    };
    const auto add_line = [&](const std::array<std::string, columns>& line, bool is_tool) {
        std::string text;
        // The line number is right-aligned; every other cell is left-aligned.
        pad(text, line[0], widths[0], true);
        text += "  ";
        pad(text, line[1], widths[1], false);
        text += "  ";
        if (is_tool) {
            for (std::size_t i = first_reading; i < description_at; ++i) {
                pad(text, line[i], widths[i], false);
                text += "  ";
            }
        } else {
            pad(text, line[first_reading], reading_width, false);
            text += "  ";
        }
        text += line[description_at];
        // Padding after an empty or short last cell would otherwise leave trailing spaces.
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        out += text + "\n";
    };

    out += "\n";
    if (any_guess) {
        out += std::string(guessed_note) + "\n\n";
    }
    // The headings are laid out as a tool row, so each heading sits over its own column.
    std::array<std::string, columns> heading_line;
    std::copy(report_columns.begin(), report_columns.end(), heading_line.begin());
    add_line(heading_line, true);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // cells was filled in the order of report.rows, so the same index finds each row's kind.
        add_line(cells[i], report.rows[i].is_tool);
    }
    if (report.rows_not_listed != 0) {
        out += "and " + std::to_string(report.rows_not_listed) + " more rows\n";
    }
    return out;
}

}  // namespace toolbridge
