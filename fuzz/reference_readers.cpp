/*
 * Second, plain implementations of each reading rule, kept apart from the production code so a
 * fuzzer can compare results. The CSV reader walks the text one character at a time and counts
 * lines. The UTF-8 check matches each lead byte against a table of allowed ranges. The number
 * grammar is built from skip_digits_with_underscores. The pattern rules use std::regex, with
 * decimals read by strtod. The keyword rules use a case-blind substring search. Nothing is shared
 * between calls except function-local static tables and compiled patterns.
 */
#include "reference_readers.hpp"

#include <cstdlib>
#include <regex>

namespace toolbridge::fuzzing {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Only ASCII A-Z is folded; any other byte, including non-ASCII letters, is compared unchanged.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the text side is lowered, so callers must pass lower_word already in lowercase; an empty
// word matches at start 0 and gives true.
bool contains_ignoring_case(std::string_view text, std::string_view lower_word) {
    for (std::size_t start = 0; start + lower_word.size() <= text.size(); ++start) {
        std::size_t k = 0;
        while (k < lower_word.size() && lower(text[start + k]) == lower_word[k]) {
            ++k;
        }
        if (k == lower_word.size()) {
            return true;
        }
    }
    return false;
}

// With equal lengths, the only possible match starts at 0 and covers all of text, so this is a
// whole-string comparison.
bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
    return text.size() == lower_word.size() && contains_ignoring_case(text, lower_word);
}

// digit ("_"? digit)* starting at `at`; returns the end, or `at` when there is none.
std::size_t skip_digits_with_underscores(std::string_view text, std::size_t at) {
    // Example: "1_2__3" stops after "1_2" and returns 3, and "12_" returns 2, because an
    // underscore counts only when a digit follows it.
    if (at >= text.size() || !is_digit(text[at])) {
        return at;
    }
    ++at;
    for (;;) {
        if (at < text.size() && is_digit(text[at])) {
            ++at;
        } else if (at + 1 < text.size() && text[at] == '_' && is_digit(text[at + 1])) {
            at += 2;
        } else {
            return at;
        }
    }
}

// Reads a captured decimal with the C library, an independent conversion. The
// fuzzer never changes the locale, so the point is the decimal separator.
double read_decimal(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

}  // namespace

// A blank line gives a record with no fields, not one empty field. Each record's line is the line
// where it starts. A last line without a break still gives a record, but a final break adds no
// empty record.
std::vector<reference_record> reference_csv_records(std::string_view text) {
    std::vector<reference_record> records;
    std::size_t i = 0;
    std::size_t line = 1;
    const std::size_t n = text.size();
    // Consumes CR LF, LF or a lone CR at `i`, which must be a line break.
    const auto consume_break = [&] {
        if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
            ++i;
        }
        ++i;
        ++line;
    };
    const auto is_break = [&](std::size_t at) {
        return at < n && (text[at] == '\r' || text[at] == '\n');
    };
    while (i < n) {
        reference_record record;
        record.line = line;
        if (is_break(i)) {
            consume_break();
            records.push_back(record);
            continue;
        }
        for (;;) {
            std::string field;
            // An unclosed quote runs to the end of the text. After the closing quote, control
            // falls through to the unquoted loop, so "ab"c reads as abc.
            if (i < n && text[i] == '"') {
                ++i;
                while (i < n) {
                    if (text[i] == '"') {
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    // Any break form inside quotes is stored as '\n' but still advances the line
                    // count.
                    if (is_break(i)) {
                        consume_break();
                        field += '\n';
                        continue;
                    }
                    field += text[i++];
                }
            }
            while (i < n && text[i] != ',' && !is_break(i)) {
                field += text[i++];
            }
            record.fields.push_back(field);
            // A trailing comma loops once more with an empty field: "a," gives two fields, "a" and
            // "".
            if (i < n && text[i] == ',') {
                ++i;
                continue;
            }
            if (is_break(i)) {
                consume_break();
            }
            break;
        }
        records.push_back(record);
    }
    return records;
}

// The reported offset is always the lead byte of the bad sequence, even when a later continuation
// byte is the one out of range or the text ends early.
std::optional<std::size_t> reference_invalid_utf8(std::string_view text) {
    // The well-formed byte sequences: lead byte range, then the range of each
    // following byte.
    struct sequence {
        unsigned char lead_low, lead_high;
        unsigned char next_low[3], next_high[3];
        std::size_t length;
    };
    static constexpr sequence table[] = {
        {0x00, 0x7F, {}, {}, 1},
        {0xC2, 0xDF, {0x80}, {0xBF}, 2},
        {0xE0, 0xE0, {0xA0, 0x80}, {0xBF, 0xBF}, 3},
        {0xE1, 0xEC, {0x80, 0x80}, {0xBF, 0xBF}, 3},
        {0xED, 0xED, {0x80, 0x80}, {0x9F, 0xBF}, 3},
        {0xEE, 0xEF, {0x80, 0x80}, {0xBF, 0xBF}, 3},
        {0xF0, 0xF0, {0x90, 0x80, 0x80}, {0xBF, 0xBF, 0xBF}, 4},
        {0xF1, 0xF3, {0x80, 0x80, 0x80}, {0xBF, 0xBF, 0xBF}, 4},
        {0xF4, 0xF4, {0x80, 0x80, 0x80}, {0x8F, 0xBF, 0xBF}, 4},
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const sequence* match = nullptr;
        // No two rows share a lead byte, so at most one row matches; a lead byte in no row is
        // reported at once.
        for (const sequence& candidate : table) {
            if (lead >= candidate.lead_low && lead <= candidate.lead_high) {
                match = &candidate;
            }
        }
        if (match == nullptr || at + match->length > text.size()) {
            return at;
        }
        for (std::size_t k = 1; k < match->length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            if (next < match->next_low[k - 1] || next > match->next_high[k - 1]) {
                return at;
            }
        }
        at += match->length;
    }
    return std::nullopt;
}

// The caller trims. A sign may also come before inf, infinity or nan. Examples: ".5", "5." and
// "1_000e-3" pass; ".", "e5", "1e", "_1" and a lone "+" fail.
bool reference_is_number(std::string_view trimmed) {
    std::string_view text = trimmed;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        text.remove_prefix(1);
    }
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity") ||
        equals_ignoring_case(text, "nan")) {
        return true;
    }
    std::size_t at = skip_digits_with_underscores(text, 0);
    // Digits before or after the point are enough on their own, but at least one side must have
    // some.
    bool mantissa_digits = at > 0;
    if (at < text.size() && text[at] == '.') {
        const std::size_t fraction_end = skip_digits_with_underscores(text, at + 1);
        mantissa_digits = mantissa_digits || fraction_end > at + 1;
        at = fraction_end;
    }
    if (!mantissa_digits) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        const std::size_t exponent_end = skip_digits_with_underscores(text, at);
        if (exponent_end == at) {
            return false;
        }
        at = exponent_end;
    }
    return at == text.size();
}

// The leftmost digit run ending in f or l is used. Leading zeros are dropped, so "007F" gives "7"
// and "00L" gives "0". With no match the result is "4".
std::string reference_flutes(std::string_view description) {
    static const std::regex pattern("(\\d+)[flFL]");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_search(description.begin(), description.end(), match, pattern)) {
        return "4";
    }
    const std::string digits = match[1].str();
    const std::size_t significant = digits.find_first_not_of('0');
    return significant == std::string::npos ? "0" : digits.substr(significant);
}

double reference_loc(std::string_view description) {
    // The tag is case-sensitive. "loc:3." captures "3.", which strtod reads as 3; with no match
    // the result is 0.
    static const std::regex pattern("loc:(\\d+\\.?\\d*)");
    std::match_results<std::string_view::const_iterator> match;
    if (!std::regex_search(description.begin(), description.end(), match, pattern)) {
        return 0.0;
    }
    return read_decimal(match[1].str());
}

// after_tag is tried only if before_r matches nowhere in the description, so ".5R" wins even when
// a radius tag comes earlier. The capture always starts with a point, so strtod reads ".25" as
// 0.25.
double reference_corner_radius(std::string_view description) {
    static const std::regex before_r("(\\.\\d+)R");
    static const std::regex after_tag("radius:(\\.\\d+)");
    std::match_results<std::string_view::const_iterator> match;
    if (std::regex_search(description.begin(), description.end(), match, before_r) ||
        std::regex_search(description.begin(), description.end(), match, after_tag)) {
        return read_decimal(match[1].str());
    }
    return 0.0;
}

std::string_view reference_tool_type(std::string_view description) {
    // Keywords are tried in list order, not by position in the text. So "ball drill" gives ball
    // end mill, and "center drill" must come before "drill" to give spot drill.
    static constexpr std::string_view keywords[][2] = {
        {"ball", "ball end mill"},
        {"face", "face mill"},
        {"center drill", "spot drill"},
        {"drill", "drill"},
        {"tap", "tap"},
        {"engrav", "chamfer mill"},
        {"chamfer", "chamfer mill"},
        {"dovetail", "dovetail mill"},
        {"boring", "boring bar"},
        {"reamer", "reamer"},
    };
    for (const auto& [keyword, type] : keywords) {
        if (contains_ignoring_case(description, keyword)) {
            return type;
        }
    }
    return "flat end mill";
}

std::string_view reference_material(std::string_view description) {
    return contains_ignoring_case(description, "carbide") ? "carbide" : "hss";
}

// The first comma outside quotes gives false at once. A quote in the middle of a field is an
// ordinary character. Doubled quotes inside quotes are skipped, and text after an unclosed quote
// is ignored.
bool reference_separated_by_semicolons(std::string_view text) {
    bool semicolon = false;
    bool in_quotes = false;
    char before = '\n';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_quotes) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                ++i;
            } else if (c == '"') {
                in_quotes = false;
                // Recording the closing quote as the previous character keeps a quote right after
                // it from opening a new quoted field.
                before = c;
            }
            continue;
        }
        if (c == '"' && (before == '\n' || before == '\r' || before == ';' || before == ',')) {
            in_quotes = true;
            continue;
        }
        if (c == ',') {
            return false;
        }
        semicolon = semicolon || c == ';';
        before = c;
    }
    return semicolon;
}

}  // namespace toolbridge::fuzzing
