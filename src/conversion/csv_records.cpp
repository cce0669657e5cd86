#include "conversion/csv_records.hpp"

namespace toolbridge {

namespace {

// Consumes a line break at the cursor (CR LF, LF or a lone CR) if there is one.
bool skip_line_break(csv_cursor& cursor) {
    const std::string_view text = cursor.text;
    std::size_t& at = cursor.position;
    if (at >= text.size()) {
        return false;
    }
    if (text[at] == '\n') {
        ++at;
    } else if (text[at] == '\r') {
        ++at;
        if (at < text.size() && text[at] == '\n') {
            ++at;
        }
    } else {
        return false;
    }
    ++cursor.line;
    return true;
}

bool is_line_break(char c) {
    return c == '\n' || c == '\r';
}

// Where the next character that matters to the field scanner is, or the end of the
// text. A plain loop: string_view::find_first_of costs a memchr per character.
std::size_t find_special(std::string_view text, std::size_t from, char special) {
    const char* const end = text.data() + text.size();
    const char* at = text.data() + from;
    while (at != end && *at != special && *at != '\r' && *at != '\n') {
        ++at;
    }
    return static_cast<std::size_t>(at - text.data());
}

}  // namespace

bool next_csv_record(csv_cursor& cursor, csv_record& record) {
    const std::string_view text = cursor.text;
    std::size_t& at = cursor.position;
    std::size_t used_fields = 0;
    if (at >= text.size()) {
        record.fields.clear();
        return false;
    }
    record.line = cursor.line;
    if (skip_line_break(cursor)) {
        record.fields.clear();  // a blank line is a record with no fields
        return true;
    }
    for (;;) {
        // One field starts here.
        if (used_fields == record.fields.size()) {
            record.fields.emplace_back();
        }
        std::string& field = record.fields[used_fields++];
        field.clear();
        if (at < text.size() && text[at] == '"') {
            ++at;
            for (;;) {
                // Copy the run of plain characters inside the quotes in one go.
                const std::size_t stop = find_special(text, at, '"');
                field.append(text, at, stop - at);
                at = stop;
                if (at >= text.size()) {
                    break;  // still open at the end of the text: the field ends here
                }
                if (is_line_break(text[at])) {
                    skip_line_break(cursor);
                    field.push_back('\n');
                    continue;
                }
                ++at;  // a quote: doubled, it stands for one; alone, it closes
                if (at < text.size() && text[at] == '"') {
                    field.push_back('"');
                    ++at;
                    continue;
                }
                break;
            }
        }
        // Unquoted text, or what follows a closing quote: data up to the next comma
        // or line break, quotes included.
        const std::size_t stop = find_special(text, at, ',');
        field.append(text, at, stop - at);
        at = stop;
        if (at < text.size() && text[at] == ',') {
            ++at;
            continue;
        }
        skip_line_break(cursor);
        break;
    }
    record.fields.resize(used_fields);
    return true;
}

std::vector<csv_record> read_csv_records(std::string_view text) {
    std::vector<csv_record> records;
    csv_cursor cursor{text};
    csv_record record;
    while (next_csv_record(cursor, record)) {
        records.push_back(record);
    }
    return records;
}

void append_quoted_field(std::string& out, std::string_view field) {
    out.push_back('"');
    for (;;) {
        const std::size_t quote = field.find('"');
        if (quote == std::string_view::npos) {
            out += field;
            break;
        }
        out.append(field, 0, quote + 1);
        out.push_back('"');
        field.remove_prefix(quote + 1);
    }
    out.push_back('"');
}

}  // namespace toolbridge
