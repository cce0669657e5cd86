/*
 * Checks, for one fuzzer input, the conversion's invariants against independent readings of the
 * same bytes: the UTF-8 check, the CSV dialect and tool acceptance, the library header and rows,
 * the number rule, double rendering and the description rules. check_conversion_invariants is the
 * only entry point. It runs the encoding, header and table checks, then feeds the input's comma-
 * and newline-separated pieces and its raw 8-byte groups through the number and rendering checks,
 * all sharing one memo of rendered doubles, and finally reads the whole input as a description.
 * Any broken rule goes to require, which aborts. The constants below cap the work done on each
 * input.
 */
#include "conversion_checks.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "broken_rule.hpp"
#include "conversion/conversion_error.hpp"
#include "conversion/csv_records.hpp"
#include "conversion/description_rules.hpp"
#include "conversion/library_in_memory.hpp"
#include "conversion/library_output_in_pieces.hpp"
#include "conversion/numbers.hpp"
#include "conversion/report_text.hpp"
#include "conversion/table_report.hpp"
#include "conversion/table_unit.hpp"
#include "conversion/tool_library.hpp"
#include "conversion/tool_table.hpp"
#include "conversion/utf8_text.hpp"
#include "reference_readers.hpp"

namespace toolbridge::fuzzing {

namespace {

// How much of one input is examined in depth, so that a large input still runs
// fast enough for the fuzzer to explore.
constexpr std::size_t rows_checked = 64;
// The number of comma- or newline-separated pieces of the input that check_number_pieces reads,
// besides the whole input.
constexpr std::size_t pieces_checked = 256;
// The number of consecutive 8-byte groups of the input that are reinterpreted as doubles and
// rendered.
constexpr std::size_t bit_patterns_checked = 64;
// Only this many of those doubles also have their 17 printf precisions fed back through the number
// rule, because each one costs 17 more check_number calls.
constexpr std::size_t plain_decimal_patterns_checked = 8;

bool same_double(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) {
        return std::isnan(a) && std::isnan(b);
    }
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// ASCII only and independent of the locale, so bytes of a multi-byte UTF-8 character never count
// as letters.
bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Folds ASCII letters only; every byte from 0x80 up stays as it is, so a UTF-8 sequence passes
// through unchanged.
std::string lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// --- encoding -------------------------------------------------------------------

void check_encoding(std::string_view bytes) {
    // Both sides give the offset of the first bad byte or nothing, so comparing the optionals
    // makes the verdict and the position agree.
    const std::optional<std::size_t> expected = reference_invalid_utf8(bytes);
    require(find_invalid_utf8(bytes) == expected,
            "the strict UTF-8 check agrees with the reference");
}

// --- doubles ----------------------------------------------------------------------

// The decimal exponent of the first significant digit, from the shortest
// round-trip digits.
int decimal_exponent(double value) {
    // Reads the exponent after the 'e' of std::to_chars' scientific form, for example 1234.5 gives
    // "1.2345e+03" and atoi("+03") gives 3. Callers use it only for finite values.
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    return std::atoi(std::string(text.substr(text.find('e') + 1)).c_str());
}

// The significant digits of a rendered or shortest text, without sign, point,
// exponent, leading and trailing zeros.
std::string significant_digits(std::string_view text) {
    // Only the mantissa before any e or E is scanned, and every non-digit in it is dropped, for
    // example "-0.012300e+05" gives "0012300" and then "123".
    std::string digits;
    for (char c : text.substr(0, text.find_first_of("eE"))) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    // A text of zeros only has no significant digit and gives an empty string; otherwise a nonzero
    // digit exists, so the trailing trim below always finds one.
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return "";
    }
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

// The text through the memo of rendered doubles, as the library's rows get it.
std::string format_through(double value, double_texts& memo) {
    // max_double_text is the buffer size the rendering rule requires every text to stay under, so
    // write_double has room for any double.
    char buffer[max_double_text];
    return std::string(buffer, write_double(buffer, value, memo));
}

void check_rendering(double value, double_texts& memo) {
    // A rendered double must round-trip to the same bits, carry exactly the shortest round-trip
    // digits that std::to_chars finds, and switch between positional and exponent form by its
    // decimal exponent.
    const std::string text = format_double(value);
    require(text.size() < max_double_text, "a rendered double fits max_double_text", text);
    // Twice: once as it is found, once as it is remembered (or as a colliding value
    // displaced it).
    require(format_through(value, memo) == text && format_through(value, memo) == text,
            "a double written through the memo has the same text", text);
    if (std::isnan(value)) {
        require(text == "nan", "nan is written nan", text);
        return;
    }
    if (std::isinf(value)) {
        require(text == (value < 0 ? "-inf" : "inf"), "infinities are written inf and -inf", text);
        return;
    }
    const std::optional<double> back = parse_number(text);
    // NaN and infinities returned above, so from here the value is finite and its text must read
    // back through the number rule.
    require(back.has_value(), "a rendered double reads as a number", text);
    require(same_double(*back, value), "a rendered double reads back to the same bits", text);

    char shortest[64];
    const auto result =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
    require(
        significant_digits(text) == significant_digits(std::string_view(
                                        shortest, static_cast<std::size_t>(result.ptr - shortest))),
        "a rendered double has the shortest round-trip digits", text);

    const int exponent = decimal_exponent(value);
    const std::size_t point = text.find('.');
    const std::size_t e = text.find('e');
    // For example 0.0001 has exponent -4 and must be positional with a digit after the point,
    // while 0.00001 has -5 and must use the exponent form.
    if (exponent >= -4 && exponent <= 15) {
        require(e == std::string::npos && point != std::string::npos && point + 1 < text.size(),
                "exponents -4..15 are written positionally with a digit after the point", text);
        require(text.find_first_not_of("-0123456789.") == std::string::npos,
                "the positional form holds only digits, a point and a sign", text);
    } else {
        require(e != std::string::npos, "other exponents are written in exponent form", text);
        const std::string_view exponent_text = std::string_view(text).substr(e + 1);
        // For example "1e+16" gives the exponent text "+16": a sign and two digits, so it is at
        // least three characters long.
        require(exponent_text.size() >= 3 && (exponent_text[0] == '+' || exponent_text[0] == '-'),
                "an exponent has a sign and at least two digits", text);
        // A leading minus is skipped, so the point must sit right after one digit: "-1.5e+20" has
        // its point at index 2.
        const std::size_t first_digit = text[0] == '-' ? 1 : 0;
        require(point == std::string::npos || point == first_digit + 1,
                "the exponent form has its point after the first digit", text);
        require(point == std::string::npos || point + 1 < e,
                "the exponent form has digits after its point", text);
    }
}

// Declared ahead, because check_plain_decimals_near calls it before its definition.
void check_number(std::string_view text, double_texts& memo);

// The value with 1 to 17 significant digits, written plainly (no exponent) where
// printf does so: plain decimals of up to 15 digits take the shortest-digits path
// of the number rule, longer ones must not.
void check_plain_decimals_near(double value) {
    // A memo of its own, separate from the one check_conversion_invariants shares between the
    // other checks.
    double_texts memo;
    for (int precision = 1; precision <= 17; ++precision) {
        char text[400];
        // Precisions 1 to 17 cover every digit count up to the 17 that any double needs; for
        // example 0.1 at precision 17 gives "0.10000000000000001". Texts with e or E, or with n or
        // i from nan and inf, are skipped, and so is a truncated or failed snprintf.
        const int size = std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (size > 0 && static_cast<std::size_t>(size) < sizeof text &&
            std::string_view(text).find_first_of("eEni") == std::string_view::npos) {
            check_number(text, memo);
        }
    }
}

void check_bit_patterns(std::string_view bytes, double_texts& memo) {
    // A tail of fewer than 8 bytes is never read: a 20-byte input gives two doubles and leaves 4
    // bytes. memcpy copies the bytes without any alignment or aliasing requirement on the input.
    for (std::size_t at = 0, done = 0;
         at + sizeof(double) <= bytes.size() && done < bit_patterns_checked;
         at += sizeof(double), ++done) {
        double value = 0;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        check_rendering(value, memo);
        if (done < plain_decimal_patterns_checked) {
            check_plain_decimals_near(value);
        }
    }
}

// --- the number rule ----------------------------------------------------------------

// How many significant digits a plain decimal text has (leading and trailing zeros
// aside), or nothing when it is not one: digits, at most one point, nothing else.
std::optional<std::size_t> plain_significant_digits(std::string_view text) {
    // Rejects the empty text, any character besides digits and points, a second point and a lone
    // point. For example "012.3400" gives 4, and "0.000" gives 0.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos ||
        std::count(text.begin(), text.end(), '.') > 1 || text == ".") {
        return std::nullopt;
    }
    return significant_digits(text).size();
}

void check_number(std::string_view text, double_texts& memo) {
    // Both readers must accept the same texts with identical bits, and when read_table_number
    // keeps the shortest digits, writing those digits must give exactly format_double's text.
    const std::optional<double> value = parse_number(text);
    const std::optional<table_number> number = read_table_number(text);
    require(
        number.has_value() == value.has_value() && (!value || same_double(number->value, *value)),
        "reading a table number gives the value of the number rule", text);
    if (number && number->shortest) {
        char buffer[max_double_text];
        const std::string from_digits(buffer, write_decimal_digits(buffer, *number->shortest));
        require(from_digits == format_double(number->value),
                "a number written from its table digits reads as std::to_chars writes it", text);
    }
    const std::string_view trimmed = trim_white_space(text);
    require(trim_white_space(trimmed) == trimmed, "trimming twice changes nothing", text);
    // The reference grammar judges the trimmed text, so surrounding white space never changes
    // whether a text is a number.
    require(value.has_value() == reference_is_number(trimmed),
            "the number rule accepts exactly the number grammar", text);
    if (!value) {
        return;
    }
    std::string_view unsigned_text = trimmed;
    if (!unsigned_text.empty() && (unsigned_text[0] == '+' || unsigned_text[0] == '-')) {
        unsigned_text.remove_prefix(1);
    }
    const std::string word = lowercase(unsigned_text);
    // The value exists, so the trimmed text holds at least one character to look at.
    const bool negative = trimmed[0] == '-';
    if (word == "inf" || word == "infinity") {
        require(std::isinf(*value) && (*value < 0) == negative, "inf reads as a signed infinity",
                text);
    } else if (word == "nan") {
        require(std::isnan(*value), "nan reads as nan", text);
    } else {
        for (char c : trimmed) {
            require(!is_ascii_letter(c) || c == 'e' || c == 'E',
                    "no letter but e or E is accepted outside inf, infinity and nan", text);
        }
        // strtod and from_chars stop at '_', so every underscore in an accepted text is dropped
        // before they read it.
        std::string plain;
        for (char c : trimmed) {
            if (c != '_') {
                plain.push_back(c);
            }
        }
        // The C library's conversion is the independent judge of the value; the
        // fuzzer runs in the "C" locale.
        const double expected = std::strtod(plain.c_str(), nullptr);
        require(same_double(*value, expected), "a number reads as its correctly rounded value",
                text);
        // The standard library's own reading judges the number path's decimal reader
        // too: the same value, or, where it finds the value out of range, infinity
        // or zero.
        const std::string_view digits =
            std::string_view(plain).substr(plain[0] == '+' || plain[0] == '-' ? 1 : 0);
        double standard = 0;
        const auto [stop, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), standard);
        const double fast = read_decimal(digits);
        // Out of range means the decimal overflows or underflows a double; the fast reader must
        // then give infinity or zero rather than some other value.
        if (error == std::errc::result_out_of_range) {
            require(std::isinf(fast) || fast == 0,
                    "a decimal out of a double's range reads as infinity or zero", text);
        } else {
            require(error == std::errc() && stop == digits.data() + digits.size() &&
                        same_double(fast, standard),
                    "a decimal reads as std::from_chars reads it", text);
        }
    }
    // The digits path is taken for every plain decimal of up to 15 significant digits
    // in the normal range of doubles (here: one exact power of ten away).
    if (const std::optional<std::size_t> digits = plain_significant_digits(unsigned_text)) {
        // For example "1234567890123456" has 16 significant digits and must not keep shortest
        // digits, while "123.456" has 6, a value inside 1e-7..1e7 and 7 characters, so it must
        // keep them. "0.00000001" lies below 1e-7 and is not judged either way.
        if (*digits > 15) {
            require(!number->shortest, "more than 15 significant digits are not taken as shortest",
                    text);
        } else if (*value != 0 && std::fabs(*value) >= 1e-7 && std::fabs(*value) < 1e7 &&
                   unsigned_text.size() <= 19) {
            require(number->shortest.has_value(), "a short plain decimal keeps its digits", text);
        }
    }
    // Every accepted number is also rendered, with the memo shared across all pieces of the input.
    check_rendering(*value, memo);
}

void check_number_pieces(std::string_view bytes, double_texts& memo) {
    check_number(bytes, memo);
    std::size_t done = 0;
    // Pieces end at a comma or a newline; continuing while start equals the size also checks the
    // empty piece after a final separator, so "1,2\n" gives "1", "2" and an empty piece. After the
    // last piece start passes the size and the loop ends.
    for (std::size_t start = 0; start <= bytes.size() && done < pieces_checked; ++done) {
        std::size_t end = bytes.find_first_of(",\n", start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        check_number(bytes.substr(start, end - start), memo);
        start = end + 1;
    }
}

// --- the description rules ------------------------------------------------------------

struct description_readings {
    std::string_view tool_type;
    std::string_view material;
    std::string flutes;
    double loc = 0;
    double corner_radius = 0;
};

description_readings check_description(std::string_view description) {
    // Every reading must satisfy its range rules on any input; the flute count must be a digit
    // string with no leading zero, "0" alone excepted.
    description_readings got{infer_tool_type(description), infer_material(description),
                             std::string(parse_flutes(description)), parse_loc(description),
                             parse_corner_radius(description)};
    require(got.tool_type == reference_tool_type(description),
            "the tool type is the first keyword found", description);
    require(got.material == reference_material(description),
            "the material is carbide exactly when the description says so", description);
    require(!got.flutes.empty() &&
                got.flutes.find_first_not_of("0123456789") == std::string::npos &&
                (got.flutes == "0" || got.flutes[0] != '0'),
            "a flute count is decimal digits without leading zeros", got.flutes);
    require(got.loc >= 0 && got.corner_radius >= 0 && got.corner_radius <= 1,
            "flute lengths are not negative and corner radii lie in 0..1", description);
    // Descriptions longer than reference_regex_limit keep the range checks above but skip the
    // comparisons with the regex references below.
    if (description.size() <= reference_regex_limit) {
        require(got.flutes == reference_flutes(description),
                "the flute count is the leftmost (\\d+)[flFL]", description);
        require(same_double(got.loc, reference_loc(description)),
                "the flute length is the leftmost loc:(\\d+\\.?\\d*)", description);
        require(same_double(got.corner_radius, reference_corner_radius(description)),
                "the corner radius is the leftmost (\\.\\d+)R, else radius:(\\.\\d+)", description);
    }
    return got;
}

// --- library rows ------------------------------------------------------------------------

// Splits a library record strictly: every field quoted, quotes doubled inside,
// commas between, CR LF at the end and nothing after it.
std::vector<std::string> split_library_record(std::string_view record) {
    // For example "\"a\"\"b\",\"c\"\r\n" gives the fields a"b and c. A quote that is neither
    // doubled nor followed by a comma or the final CR LF breaks the last rule, and so does an
    // empty record.
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (;;) {
        require(at < record.size() && record[at] == '"', "every library field is quoted", record);
        ++at;
        std::string field;
        for (;;) {
            require(at < record.size(), "every quoted library field is closed", record);
            if (record[at] == '"') {
                if (at + 1 < record.size() && record[at + 1] == '"') {
                    field.push_back('"');
                    at += 2;
                    continue;
                }
                ++at;
                break;
            }
            field.push_back(record[at++]);
        }
        fields.push_back(std::move(field));
        if (at < record.size() && record[at] == ',') {
            ++at;
            continue;
        }
        require(record.substr(at) == "\r\n", "a library record ends in CR LF and nothing else",
                record);
        return fields;
    }
}

// Columns (0-based) whose content depends on the tool; every other column holds
// the same fixed text in every row.
constexpr std::array<std::size_t, 23> per_tool_columns = {
    0, 2, 3, 4, 5, 32, 43, 55, 58, 61, 63, 73, 75, 96, 102, 104, 109, 113, 133, 136, 137, 145, 154};

// Built once, from one sample tool, on the first call; only the columns outside per_tool_columns
// are compared with it, so the sample's own values in the per-tool columns never matter.
const std::vector<std::string>& fixed_row_fields() {
    static const std::vector<std::string> fields = [] {
        std::string row;
        append_library_row(row, tool_record{"1", "1/2 4FL CARBIDE loc:1.25", 3.5, 0.5, 0});
        return split_library_record(row);
    }();
    return fields;
}

// 5000 x flutes, exact, rounded once to a double; independent of the production
// arithmetic on decimal digit strings: 5000 n = (n x 10^4) / 2, and halving a double
// is exact.
std::optional<double> spindle_speed_times(const std::string& flutes) {
    // Appending four zeros multiplies the decimal digits by 10^4 exactly before strtod's single
    // rounding, for example "3" gives 30000 and then 15000. A digit string too long for a double
    // makes strtod return infinity.
    const double times_ten_thousand = std::strtod((flutes + "0000").c_str(), nullptr);
    if (std::isinf(times_ten_thousand)) {
        return std::nullopt;  // the halved value may still be finite: judged separately
    }
    return times_ten_thousand / 2;
}

void check_header() {
    std::string header;
    append_library_header(header);
    const std::vector<std::string> names = split_library_record(header);
    // Besides the count, only the first and the last column names are pinned here.
    require(names.size() == library_column_count, "the header has 173 columns", header);
    require(names.front() == "Tool Index (tool_index)" && names.back() == "CSV_TOOLS_VERSION_1",
            "the header runs from the tool index to the CSV version", header);
}

void check_row(const tool_record& tool) {
    std::string row;
    append_library_row(row, tool);
    const std::vector<std::string> f = split_library_record(row);
    require(f.size() == library_column_count, "every row has 173 fields", row);
    // Exactly one CR, two bytes from the end, so no field of the row carries a CR of its own.
    require(row.find('\r') == row.size() - 2, "a row holds no CR but the one that ends it", row);

    const description_readings rules = check_description(tool.desc);
    // For example a 0.5 diameter with no loc: in the description gives a flute length of 1.5, and
    // with a z offset of 0 an overall length of 2.5. A ball end mill's corner radius is half its
    // diameter whatever the description says.
    const double lcf = rules.loc == 0.0 ? tool.diam * 3 : rules.loc;
    const double oal = tool.zoff > 0 ? tool.zoff : lcf + 1.0;
    const double re = rules.tool_type == "ball end mill" ? tool.diam / 2 : rules.corner_radius;
    // Evaluated left to right, and format_double must reproduce the row's text to the last digit:
    // 0.5 gives 3.1416 * 0.5 * 5000 / 12, about 654.5.
    const double surface_speed = 3.1416 * tool.diam * 5000 / 12;
    const std::string diam = format_double(tool.diam);

    require(f[0] == tool.num && f[5] == tool.num && f[55] == tool.num && f[96] == tool.num,
            "the tool number fills the index, number and offset columns", row);
    require(f[2] == rules.tool_type, "column 3 holds the tool type", row);
    require(f[3] == tool.desc, "column 4 holds the description unchanged", row);
    require(f[4] == diam && f[133] == diam && f[136] == diam,
            "the diameter fills the diameter, shaft and shoulder columns", row);
    require(f[32] == format_double(lcf) && f[75] == f[32] && f[137] == f[32],
            "the flute length fills the body, flute and shoulder length columns", row);
    require(f[43] == format_double(re), "column 44 holds the corner radius", row);
    require(f[102] == rules.material, "column 103 holds the material", row);
    require(f[104] == (tool.rpm > 0 ? format_double(tool.rpm) : ""),
            "column 105 holds a positive rpm, else nothing", row);
    require(f[109] == rules.flutes, "column 110 holds the flute count", row);
    require(f[113] == format_double(oal), "column 114 holds the overall length", row);
    require(f[145] == format_double(surface_speed), "column 146 holds the surface speed", row);
    require(f[154] == (rules.tool_type == "drill" ? "118" : ""), "only a drill has a tip angle",
            row);
    require(f[61] == f[58] && f[63] == f[58] && f[73] == f[58],
            "the cutting, lead-in, lead-out and transition feeds agree", row);
    if (const std::optional<double> speed_times_flutes = spindle_speed_times(rules.flutes)) {
        // For example 4 flutes give 20000 times 0.002, a feed of 40.
        require(f[58] == format_double(*speed_times_flutes * 0.002),
                "the cutting feed is 5000 x flutes x 0.002", row);
    } else {
        // When 10^4 times the flute count overflows, only the size of the feed is judged: it must
        // read as at least 1e300, infinity included.
        const std::optional<double> feed = parse_number(f[58]);
        require(feed && *feed >= 1e300, "a huge flute count gives a huge or infinite feed", row);
    }

    const std::vector<std::string>& fixed = fixed_row_fields();
    // Marks the tool-dependent columns; the row already has library_column_count fields, so every
    // index below stays inside the mask.
    std::array<bool, library_column_count> per_tool{};
    for (std::size_t column : per_tool_columns) {
        per_tool[column] = true;
    }
    for (std::size_t column = 0; column < f.size(); ++column) {
        require(per_tool[column] || f[column] == fixed[column],
                "the fixed columns are the same in every row", row);
    }
}

// --- tool tables ---------------------------------------------------------------------------

bool same_tool(const tool_record& a, const tool_record& b) {
    // Compares through same_double, so 0.0 and -0.0 count as different values and any two NaNs
    // count as the same.
    return a.num == b.num && a.desc == b.desc && same_double(a.zoff, b.zoff) &&
           same_double(a.diam, b.diam) && same_double(a.rpm, b.rpm);
}

// The conversion writes rows from the table's own digits, through one memo of
// rendered doubles for the whole table; each row must be the one written from the
// bare values (every number through std::to_chars).
void check_rows_as_converted(std::string_view bytes, const std::vector<tool_record>& tools) {
    // One memo for the whole table, as the conversion itself uses it, so texts remembered from
    // earlier rows are exercised on later ones.
    const auto memo = std::make_unique<library_rendering>();
    std::size_t index = 0;
    for_each_tool_row(bytes, [&](const tool_row& tool) {
        require(index < tools.size(), "the rows as converted are the tools");
        // Past rows_checked rows the callback returns before comparing or advancing index, so only
        // the first rows are compared.
        if (index >= rows_checked) {
            return;
        }
        // The string is first sized to library_row_bound, then cut back to the length that
        // write_library_row reports through the end pointer it returns.
        std::string converted(library_row_bound(tool), '\0');
        converted.resize(static_cast<std::size_t>(write_library_row(converted.data(), tool, *memo) -
                                                  converted.data()));
        std::string from_values;
        append_library_row(from_values, tools[index]);
        require(converted == from_values,
                "a row written from table digits and remembered texts is the row of the values",
                converted);
        ++index;
    });
}

// The whole library as the conversion writes it, in one thread and in pieces on
// several threads, must be the header and the rows of the values, in table order.
void check_library_in_pieces(std::string_view bytes, const std::vector<tool_record>& tools) {
    std::string expected;
    append_library_header(expected);
    for (const tool_record& tool : tools) {
        append_library_row(expected, tool);
    }
    // Makes a sink that appends each piece to the given string; the returned lambda holds a
    // reference to that string, so the string must outlive the write.
    const auto collect = [](std::string& into) {
        return [&into](std::string_view piece) { into.append(piece); };
    };
    std::string in_one_thread;
    const std::size_t count = write_library(bytes, collect(in_one_thread));
    require(count == tools.size() && in_one_thread == expected,
            "the library is the header and the rows of the tools");
    // Pieces of a few bytes, so that even a small table falls into many.
    const std::size_t piece_size = 1 + bytes.size() % 13;
    const table_flaws flaws = find_table_flaws(bytes, false, piece_size);
    std::string in_pieces;
    const std::size_t count_in_pieces =
        write_library(bytes, flaws.piece_starts, 3, collect(in_pieces));
    require(count_in_pieces == tools.size() && in_pieces == expected,
            "the library written in pieces on several threads is the same");
    // The conversion in memory, the web page's, judges the table as UTF-8 first.
    try {
        const converted_library in_memory = convert_in_memory(bytes, "table.csv");
        // Reaching this point means the conversion accepted the table, so the input must be
        // non-empty, valid UTF-8 and not separated by semicolons.
        require(!bytes.empty() && !reference_invalid_utf8(bytes) &&
                    !reference_separated_by_semicolons(bytes),
                "the conversion in memory refuses an empty table, bytes that are not UTF-8 and "
                "a table separated by semicolons");
        // A table whose title says metric is converted in millimetres, unasked.
        std::string in_its_unit;
        if (decide_table_unit(length_unit::inches, bytes).from_title) {
            write_library(bytes, collect(in_its_unit), length_unit::millimeters);
        } else {
            in_its_unit = expected;
        }
        require(in_memory.tool_count == tools.size() && in_memory.bytes == in_its_unit,
                "the library converted in memory is the same, in the table's unit");
    } catch (const conversion_error& refused) {
        const std::string_view message = refused.what();
        // A refusal must match the reason the references find: bad UTF-8 names a line, semicolons
        // get their own message, and an empty table gets the bare prefix and nothing after it.
        const bool refused_as_bytes =
            reference_invalid_utf8(bytes).has_value() &&
            message.starts_with("Error during conversion: table.csv: line ");
        const bool refused_as_semicolons =
            !reference_invalid_utf8(bytes) && reference_separated_by_semicolons(bytes) &&
            message.starts_with(
                "Error during conversion: table.csv: the table's fields are "
                "separated by semicolons");
        require(bytes.empty() ? message == "Error during conversion: "
                              : refused_as_bytes || refused_as_semicolons,
                "the conversion in memory refuses only an empty table, bytes that are not UTF-8 "
                "or a table separated by semicolons",
                std::string(message));
    }
}

// The report of a table that converts: a row for every record after the header, its
// tools the accepted tools in order, column headings only before the first tool, a
// warning for every row left out that is neither an empty pocket nor the headings,
// and a text that sends no control character to a terminal.
void check_report(std::string_view bytes, std::size_t records,
                  const std::vector<tool_record>& tools) {
    // The header record gets no row, and an input with no records expects none: 5 records give 4
    // rows, 0 records give 0.
    const table_report report = report_table(bytes);
    require(report.rows.size() + 1 == std::max<std::size_t>(records, 1),
            "the report has a row for every record after the header");
    require(report.tool_count == tools.size(), "the report counts the library's tools");
    std::size_t tool = 0;
    std::size_t line = 0;
    for (const report_row& row : report.rows) {
        // Line numbers must rise strictly, which also rules out two rows on one line.
        require(row.line > line, "the report's rows are in table order");
        line = row.line;
        if (row.is_tool) {
            require(tool < tools.size() && row.number == tools[tool].num &&
                        row.description == tools[tool].desc &&
                        row.diameter == format_double(tools[tool].diam),
                    "the report's tools are the accepted tools", row.number);
            ++tool;
        } else if (row.column_headings) {
            require(tool == 0, "only a row before the first tool can be the column headings");
        } else if (!row.empty_pocket) {
            // A row that is neither a tool, the headings nor an empty pocket must have a warning
            // on its own line that contains " left out: ".
            const bool warned =
                std::any_of(report.warnings.begin(), report.warnings.end(),
                            [&row](const report_warning& warning) {
                                return warning.line == row.line &&
                                       warning.text.find(" left out: ") != std::string::npos;
                            });
            require(warned, "a row left out that is no empty pocket is warned about", row.left_out);
        }
    }
    const std::string text = report_as_text(report, true);
    // Tab and CR count as control characters too; only line feed is allowed below 0x20, and DEL is
    // forbidden as well.
    require(std::none_of(text.begin(), text.end(),
                         [](char c) {
                             return (static_cast<unsigned char>(c) < 0x20 && c != '\n') ||
                                    c == '\x7f';
                         }),
            "the report's text holds no control character but line ends");
}

void check_tool_table(std::string_view bytes) {
    // The reader must agree with the reference dialect on the number of records, every field and
    // each record's starting line.
    const std::vector<csv_record> records = read_csv_records(bytes);
    const std::vector<reference_record> expected_records = reference_csv_records(bytes);
    require(records.size() == expected_records.size(), "the table has the records of the dialect");
    for (std::size_t i = 0; i < records.size(); ++i) {
        require(records[i].fields == expected_records[i].fields,
                "each record has the fields of the dialect");
        require(records[i].line == expected_records[i].line,
                "each record knows the line it starts on");
    }

    // What the acceptance rules make of the records: the tools, and the line of
    // the first row with too many fields, if any.
    std::vector<tool_record> expected_tools;
    std::optional<reference_record> too_long;
    // Starts at index 1 to pass over the header record, and stops at the first row with more than
    // seven fields, as the conversion does.
    for (std::size_t i = 1; i < expected_records.size(); ++i) {
        const std::vector<std::string>& fields = expected_records[i].fields;
        if (fields.size() > 7) {
            too_long = expected_records[i];
            break;
        }
        if (fields.size() < 7) {
            continue;
        }
        const std::optional<double> diam = parse_number(fields[3]);
        // !(*diam > 0) also turns away a NaN diameter, which a plain *diam <= 0 test would let
        // through.
        if (!diam || !(*diam > 0)) {
            continue;
        }
        const std::optional<double> zoff = parse_number(fields[2]);
        const std::optional<double> rpm = parse_number(fields[6]);
        if (zoff && rpm) {
            // The number and the description are trimmed of white space; the three numbers come
            // straight from the number rule.
            expected_tools.push_back({std::string(trim_white_space(fields[0])),
                                      std::string(trim_white_space(fields[1])), *zoff, *diam,
                                      *rpm});
        }
    }

    // The one pass that judges a table before anything is written finds the same
    // flaws as the reference readers.
    const std::string expected_wide =
        too_long ? "line " + std::to_string(too_long->line) + " has " +
                       std::to_string(too_long->fields.size()) + " fields; a tool table row has 7"
                 : "";
    // Without the encoding check, invalid_utf8 must stay empty, and the wide-row message must
    // match the reference text, or be empty when there is no such row.
    const table_flaws widths_only = find_table_flaws(bytes, false);
    require(!widths_only.invalid_utf8 && widths_only.wide_row.value_or("") == expected_wide,
            "the judgement finds the first row with more than seven fields", expected_wide);
    const table_flaws with_encoding = find_table_flaws(bytes, true);
    const std::optional<std::size_t> invalid = reference_invalid_utf8(bytes);
    require(with_encoding.invalid_utf8 == invalid,
            "the judgement finds the first byte that is not UTF-8");
    // The wide row is compared again only on valid UTF-8, because an encoding flaw may be reported
    // in its place.
    if (!invalid) {
        require(with_encoding.wide_row.value_or("") == expected_wide,
                "checking the encoding on the way changes nothing else", expected_wide);
    }

    std::vector<tool_record> tools;
    std::size_t count = 0;
    std::optional<std::string> failure;
    try {
        // Tools handed out before a too-wide row stay in tools when the exception ends the read,
        // so they are compared with the reference tools, which stop at that same row.
        count = for_each_tool_record(bytes, [&tools](const tool_record& tool) {
            require(tool.diam > 0, "an accepted tool has a positive diameter");
            tools.push_back(tool);
        });
    } catch (const std::runtime_error& too_many_fields) {
        failure = too_many_fields.what();
    }
    if (too_long) {
        require(failure.has_value(), "a row with more than seven fields fails the conversion");
        const std::string names_the_row = "line " + std::to_string(too_long->line) + " has " +
                                          std::to_string(too_long->fields.size()) + " fields";
        require(failure->starts_with(names_the_row),
                "the failure names the line and the number of fields", *failure);
    } else {
        require(!failure.has_value(), "only a row with more than seven fields fails",
                failure.value_or(""));
        require(count == tools.size(), "the count is the number of tools handed out");
    }
    require(tools.size() == expected_tools.size(), "the accepted rows are the usable tools");
    for (std::size_t i = 0; i < tools.size(); ++i) {
        require(same_tool(tools[i], expected_tools[i]), "each tool holds its row's values",
                tools[i].num);
    }
    // Only without a too-wide row, because that row makes the reading fail.
    if (!too_long) {
        const std::vector<tool_record> all = read_tool_records(bytes);
        require(all.size() == tools.size(), "reading all tools at once finds the same tools");
    }
    for (std::size_t i = 0; i < tools.size() && i < rows_checked; ++i) {
        check_row(tools[i]);
    }
    // The checks that write the whole library and its report need a table that converts, so they
    // skip a table with a too-wide row; the report also needs valid UTF-8.
    if (!too_long) {
        check_rows_as_converted(bytes, tools);
        check_library_in_pieces(bytes, tools);
        if (!reference_invalid_utf8(bytes)) {
            check_report(bytes, expected_records.size(), tools);
        }
    }
}

}  // namespace

void check_conversion_invariants(std::string_view bytes) {
    check_encoding(bytes);
    check_header();
    check_tool_table(bytes);
    // One memo on the heap, shared by the number pieces and the bit patterns, so values remembered
    // from one feed into the other.
    const auto memo = std::make_unique<double_texts>();
    check_number_pieces(bytes, *memo);
    check_bit_patterns(bytes, *memo);
    // The whole input is also read as one description, so the description rules see arbitrary
    // bytes and lengths.
    check_description(bytes);
}

}  // namespace toolbridge::fuzzing
