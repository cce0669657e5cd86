#include "update/library_csv.hpp"

namespace toolbridge {

namespace {

bool is_line_break(char c) {
    return c == '\n' || c == '\r';
}

// Moves past a line break at `at` (CR LF, LF or a lone CR), if there is one.
bool skip_line_break(std::string_view text, std::size_t& at, std::size_t& line) {
    if (at >= text.size() || !is_line_break(text[at])) {
        return false;
    }
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
        ++at;
    }
    ++at;
    ++line;
    return true;
}

bool ends_field(std::string_view text, std::size_t at, char separator) {
    return at >= text.size() || text[at] == separator || is_line_break(text[at]);
}

// Reads a quoted field whose opening quote is at `at`, up to the separator or line end
// that follows it. With `value`, appends what the field holds. Returns whether the
// field needed any undoing (an escaped quote, a line break, text after the quotes);
// with `open`, notes a field that the text ends in before its closing quote.
//
// A backslash before a quote escapes it, unless that quote ends the field (a
// separator, a line end or the end of the text follows it): then the backslash is
// the last character of the text and the quote closes the field, as in "C:\".
bool read_quoted(std::string_view text, std::size_t& at, std::size_t& line, char separator,
                 std::string* value, bool* open = nullptr) {
    bool escaped = false;
    ++at;  // the opening quote
    for (;;) {
        if (at >= text.size()) {
            // still open at the end of the text: the field ends here
            if (open != nullptr) {
                *open = true;
            }
            return escaped;
        }
        const char c = text[at];
        if (c == '"') {
            if (at + 1 < text.size() && text[at + 1] == '"') {
                if (value != nullptr) {
                    value->push_back('"');
                }
                at += 2;
                escaped = true;
                continue;
            }
            ++at;  // the closing quote
            break;
        }
        if (c == '\\' && at + 1 < text.size() && text[at + 1] == '"' &&
            !ends_field(text, at + 2, separator)) {
            if (value != nullptr) {
                value->push_back('"');
            }
            at += 2;
            escaped = true;
            continue;
        }
        if (is_line_break(c)) {
            skip_line_break(text, at, line);
            if (value != nullptr) {
                value->push_back('\n');
            }
            escaped = true;
            continue;
        }
        if (value != nullptr) {
            value->push_back(c);
        }
        ++at;
    }
    // Anything between the closing quote and the next separator is data too.
    while (!ends_field(text, at, separator)) {
        if (value != nullptr) {
            value->push_back(text[at]);
        }
        ++at;
        escaped = true;
    }
    return escaped;
}

bool needs_quotes(std::string_view value, char separator) {
    if (value.empty()) {
        return false;
    }
    if (value.front() == ' ' || value.front() == '\t' || value.back() == ' ' ||
        value.back() == '\t') {
        return true;
    }
    for (char c : value) {
        if (c == separator || c == '"' || is_line_break(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

char library_separator(std::string_view text) {
    std::size_t commas = 0;
    std::size_t tabs = 0;
    bool in_quotes = false;
    // The first line only, even where a quote is still open at its end: the rows
    // after it change in an update, and must not change how the file is read.
    for (char c : text) {
        if (is_line_break(c)) {
            break;
        }
        if (c == '"') {
            in_quotes = !in_quotes;
        } else if (!in_quotes && c == ',') {
            ++commas;
        } else if (!in_quotes && c == '\t') {
            ++tabs;
        }
    }
    return tabs > commas ? '\t' : ',';
}

bool next_library_record(library_cursor& cursor, library_record& record) {
    const std::string_view text = cursor.text;
    std::size_t& at = cursor.position;
    record.fields.clear();
    if (at >= text.size()) {
        return false;
    }
    record.begin = at;
    record.line = cursor.line;
    if (!is_line_break(text[at])) {
        for (;;) {
            library_field field;
            field.begin = at;
            if (text[at] == '"') {
                field.quoted = true;
                field.escaped =
                    read_quoted(text, at, cursor.line, cursor.separator, nullptr, &field.open);
            } else {
                while (!ends_field(text, at, cursor.separator)) {
                    ++at;
                }
            }
            field.end = at;
            record.fields.push_back(field);
            if (at < text.size() && text[at] == cursor.separator) {
                ++at;
                if (at >= text.size() || is_line_break(text[at])) {
                    // A separator at the end of the line: one more, empty field.
                    record.fields.push_back({at, at, false, false});
                    break;
                }
                continue;
            }
            break;
        }
    }
    record.content_end = at;
    skip_line_break(text, at, cursor.line);
    record.end = at;
    return true;
}

std::string library_field_value(std::string_view text, const library_field& field, char separator) {
    if (!field.quoted) {
        return std::string(text.substr(field.begin, field.end - field.begin));
    }
    if (!field.escaped) {
        // "..." with nothing to undo, or a quote still open at the end of the text.
        const std::size_t content = field.begin + 1;
        std::size_t stop = field.end;
        if (stop > content && text[stop - 1] == '"') {
            --stop;
        }
        return std::string(text.substr(content, stop - content));
    }
    std::string value;
    std::size_t at = field.begin;
    std::size_t line = 0;
    // The field's own bytes, so that the reading stops where the field does.
    read_quoted(text.substr(0, field.end), at, line, separator, &value);
    return value;
}

void append_library_field(std::string& out, std::string_view value, const field_style& style,
                          char separator) {
    if (!style.quoted && !needs_quotes(value, separator)) {
        out += value;
        return;
    }
    out.push_back('"');
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"') {
            // The reader takes a backslash and a quote for an escaped quote in either
            // style, unless the field ends right after them ("C:\"). So a quote
            // after a backslash of the text takes the backslash escape even in a
            // file that doubles its quotes ("1/2\"" EM" would read back as
            // 1/2" EM"), and a quote before a separator or a line break is doubled
            // even in a file of backslash escapes.
            const bool after_backslash = i > 0 && value[i - 1] == '\\';
            const bool before_end =
                i + 1 < value.size() && (value[i + 1] == separator || is_line_break(value[i + 1]));
            const bool backslash = after_backslash || (style.backslash_escapes && !before_end);
            out.push_back(backslash ? '\\' : '"');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

bool library_can_hold(std::string_view value, char separator) {
    for (std::size_t at = value.find("\\\""); at != std::string_view::npos;
         at = value.find("\\\"", at + 1)) {
        if (at + 2 < value.size() && (value[at + 2] == separator || is_line_break(value[at + 2]))) {
            return false;
        }
    }
    return true;
}

}  // namespace toolbridge
