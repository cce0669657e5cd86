#include "conversion/csv_records.hpp"

#include <bit>

#include "conversion/utf8_text.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool is_beyond_ascii(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

// Where the next character that matters to the scanner is (`special`, CR or LF, and
// with `beyond_ascii` any byte from 0x80 up), or the end of the text. Fields are
// short but many: sixteen bytes are looked at in one step where the processor can.
template <bool beyond_ascii>
std::size_t find_special(std::string_view text, std::size_t from, char special) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin + from;
#if defined(__SSE2__)
    const __m128i specials = _mm_set1_epi8(special);
    const __m128i carriage_returns = _mm_set1_epi8('\r');
    const __m128i line_feeds = _mm_set1_epi8('\n');
    while (end - at >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(block, specials),
                                          _mm_or_si128(_mm_cmpeq_epi8(block, carriage_returns),
                                                       _mm_cmpeq_epi8(block, line_feeds)));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
        if constexpr (beyond_ascii) {
            mask |= static_cast<unsigned>(_mm_movemask_epi8(block));  // the high bit of each byte
        }
        if (mask != 0) {
            return static_cast<std::size_t>(at - begin) +
                   static_cast<std::size_t>(std::countr_zero(mask));
        }
        at += 16;
    }
#endif
    while (at != end && *at != special && !is_line_break(*at) &&
           !(beyond_ascii && is_beyond_ascii(*at))) {
        ++at;
    }
    return static_cast<std::size_t>(at - begin);
}

// The room for one more unescaped field of `record`.
std::string& next_unescaped(csv_field_views& record) {
    if (record.unescaped_used == record.unescaped.size()) {
        record.unescaped.emplace_back();
    }
    std::string& field = record.unescaped[record.unescaped_used++];
    field.clear();
    return field;
}

// Reads the rest of a quoted field whose content starts at the cursor (just after
// its opening quote), undoing doubled quotes and line breaks, with whatever follows
// the closing quote up to the next comma or line break.
void read_quoted_field(csv_cursor& cursor, std::string& field) {
    const std::string_view text = cursor.text;
    std::size_t& at = cursor.position;
    for (;;) {
        // Copy the run of plain characters inside the quotes in one go.
        const std::size_t stop = find_special<false>(text, at, '"');
        field.append(text, at, stop - at);
        at = stop;
        if (at >= text.size()) {
            return;  // still open at the end of the text: the field ends here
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
    // What follows a closing quote: data up to the next comma or line break.
    const std::size_t stop = find_special<false>(text, at, ',');
    field.append(text, at, stop - at);
    at = stop;
}

}  // namespace

bool next_csv_fields(csv_cursor& cursor, csv_field_views& record) {
    const std::string_view text = cursor.text;
    std::size_t& at = cursor.position;
    record.fields.clear();
    record.unescaped_used = 0;
    if (at >= text.size()) {
        return false;
    }
    record.line = cursor.line;
    if (skip_line_break(cursor)) {
        return true;  // a blank line is a record with no fields
    }
    for (;;) {
        // One field starts here.
        if (at < text.size() && text[at] == '"') {
            const std::size_t content = at + 1;
            const std::size_t stop = find_special<false>(text, content, '"');
            const bool closes_at_once =
                stop < text.size() && text[stop] == '"' &&
                (stop + 1 == text.size() || text[stop + 1] == ',' || is_line_break(text[stop + 1]));
            if (closes_at_once) {
                // Nothing to undo: the text between the quotes is the field.
                record.fields.push_back(text.substr(content, stop - content));
                at = stop + 1;
            } else {
                std::string& field = next_unescaped(record);
                at = content;
                read_quoted_field(cursor, field);
                record.fields.push_back(field);
            }
        } else {
            // Unquoted: data up to the next comma or line break, quotes included.
            const std::size_t stop = find_special<false>(text, at, ',');
            record.fields.push_back(text.substr(at, stop - at));
            at = stop;
        }
        if (at < text.size() && text[at] == ',') {
            ++at;
            continue;
        }
        skip_line_break(cursor);
        return true;
    }
}

bool next_csv_record(csv_cursor& cursor, csv_record& record) {
    csv_field_views views;
    if (!next_csv_fields(cursor, views)) {
        record.fields.clear();
        return false;
    }
    record.line = views.line;
    record.fields.assign(views.fields.begin(), views.fields.end());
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

csv_shape scan_csv_shape(std::string_view text, std::size_t allowed_fields, bool check_utf8,
                         std::size_t piece_size) {
    csv_shape shape;
    std::size_t next_piece = piece_size;
    csv_cursor cursor{text};
    std::size_t& at = cursor.position;
    // Moves the cursor to the next byte that matters, checking any bytes beyond
    // ASCII on the way; false when one of them is not UTF-8.
    const auto advance_to = [&](char special) {
        for (;;) {
            const std::size_t stop = check_utf8 ? find_special<true>(text, at, special)
                                                : find_special<false>(text, at, special);
            if (stop >= text.size() || !is_beyond_ascii(text[stop])) {
                at = stop;
                return true;
            }
            const std::size_t length = utf8_sequence_length(text, stop);
            if (length == 0) {
                shape.invalid_utf8 = stop;
                return false;
            }
            at = stop + length;
        }
    };
    bool header = true;
    while (at < text.size()) {
        const std::size_t line = cursor.line;
        if (piece_size != 0 && !header && at >= next_piece) {
            shape.piece_starts.push_back(at);
            next_piece = at + piece_size;
        }
        std::size_t fields = 0;
        if (!skip_line_break(cursor)) {
            for (;;) {
                ++fields;
                if (text[at] == '"') {
                    ++at;
                    for (;;) {
                        if (!advance_to('"')) {
                            return shape;
                        }
                        if (at >= text.size()) {
                            break;
                        }
                        if (skip_line_break(cursor)) {
                            continue;
                        }
                        ++at;  // a quote: doubled, it stands for one; alone, it closes
                        if (at < text.size() && text[at] == '"') {
                            ++at;
                            continue;
                        }
                        break;
                    }
                }
                if (!advance_to(',')) {
                    return shape;
                }
                if (at < text.size() && text[at] == ',') {
                    ++at;
                    if (at < text.size()) {
                        continue;
                    }
                    ++fields;  // a comma at the very end: one more, empty field
                }
                skip_line_break(cursor);
                break;
            }
        }
        if (!header && fields > allowed_fields && shape.wide_record_line == 0) {
            shape.wide_record_line = line;
            shape.wide_record_fields = fields;
            if (!check_utf8) {
                return shape;
            }
        }
        header = false;
    }
    return shape;
}

csv_separators find_csv_separators(std::string_view text) {
    csv_separators found;
    bool field_start = true;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (field_start && c == '"') {
            // A quoted field: "" is a quote inside it, a lone quote closes it.
            for (++at; at < text.size(); ++at) {
                if (text[at] == '"') {
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        ++at;
                        continue;
                    }
                    break;
                }
            }
            field_start = false;
            continue;
        }
        if (c == ',') {
            found.comma = true;
            return found;
        }
        found.semicolon = found.semicolon || c == ';';
        // A quote after a semicolon opens a field as the spreadsheet that wrote it
        // meant: "1;\"1/2, 4FL\";..." holds no comma outside quotes.
        field_start = c == '\n' || c == '\r' || c == ';';
    }
    return found;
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
