/*
 * Maps a library's unit words to length_unit and converts lengths between inches and millimetres.
 * convert_length multiplies or divides by 25.4, then rounds the result on the decimal text from
 * format_double and parses it back with parse_number. read_length_unit trims the cell and compares
 * it without regard to ASCII letter case.
 */
#include "update/length_conversion.hpp"

#include <cmath>
#include <string>

#include "conversion/numbers.hpp"

namespace toolbridge {

namespace {

constexpr double millimeters_per_inch = 25.4;

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
    if (text.size() != lower_word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only ASCII A to Z are lowered and other bytes compare as they are, so lower_word must
        // already be in lower case.
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        if (lower != lower_word[i]) {
            return false;
        }
    }
    return true;
}

// The value rounded to 15 significant digits, the most a double always keeps. Done
// on the conversion's shortest digits, since the web build has no floating-point
// std::to_chars.
double rounded_to_fifteen_digits(double value) {
    // Zero and non-finite values come back as they are, because the digit scan below needs a
    // nonzero digit.
    if (!std::isfinite(value) || value == 0) {
        return value;
    }
    std::string text = format_double(value);
    const bool negative = text.front() == '-';
    if (negative) {
        text.erase(0, 1);
    }
    int exponent = 0;
    if (const std::size_t e = text.find('e'); e != std::string::npos) {
        exponent = std::stoi(text.substr(e + 1));
        text.resize(e);
    }
    // text = digits with a point after `whole` of them: value = 0.digits x 10^scale.
    const std::size_t point = text.find('.');
    const int whole = static_cast<int>(point == std::string::npos ? text.size() : point);
    if (point != std::string::npos) {
        text.erase(point, 1);
    }
    const std::size_t first = text.find_first_not_of('0');
    // For example, "0.00123" gives whole 1 and digits "000123" with first 3, so scale is 1+0-3 =
    // -2, and 0.123e-2 is the same value.
    int scale = whole + exponent - static_cast<int>(first);
    std::string digits = text.substr(first);
    constexpr std::size_t kept = 15;
    if (digits.size() <= kept) {
        return value;
    }
    // Rounds half up on the sixteenth digit alone: 2.5400000000000005 has the digits
    // 25400000000000005, its sixteenth is 0, and it reads back as 2.54.
    const bool round_up = digits[kept] >= '5';
    digits.resize(kept);
    if (round_up) {
        std::size_t at = kept;
        // A carry through all fifteen nines leaves zeros, a leading 1 and a scale one higher.
        while (at > 0 && digits[at - 1] == '9') {
            digits[--at] = '0';
        }
        if (at == 0) {
            digits.insert(digits.begin(), '1');
            ++scale;
        } else {
            ++digits[at - 1];
        }
    }
    const std::string rounded = (negative ? "-0." : "0.") + digits + "e" + std::to_string(scale);
    // If the built text does not parse, the unrounded value is kept.
    return parse_number(rounded).value_or(value);
}

}  // namespace

std::optional<length_unit> read_length_unit(std::string_view cell) {
    cell = trim_white_space(cell);
    if (equals_ignoring_case(cell, "inches")) {
        return length_unit::inches;
    }
    if (equals_ignoring_case(cell, "millimeters")) {
        return length_unit::millimeters;
    }
    return std::nullopt;
}

std::string_view unit_symbol(length_unit unit) {
    // Any unit other than inches gets "mm".
    return unit == length_unit::inches ? "in" : "mm";
}

double convert_length(double value, length_unit from, length_unit to) {
    // With equal units there is no rounding, and the value is returned exactly as given.
    if (from == to) {
        return value;
    }
    return rounded_to_fifteen_digits(from == length_unit::inches ? value * millimeters_per_inch
                                                                 : value / millimeters_per_inch);
}

}  // namespace toolbridge
