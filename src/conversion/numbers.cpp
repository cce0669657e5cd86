#include "conversion/numbers.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <system_error>

#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace toolbridge {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

char to_lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
    if (text.size() != lower_word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (to_lower_ascii(text[i]) != lower_word[i]) {
            return false;
        }
    }
    return true;
}

// Length of the white space character that starts (or, with `at_end`, ends) the
// text, or 0. Besides ASCII white space these are the Unicode spaces, recognised
// in their UTF-8 form, that a spreadsheet may leave around a value.
std::size_t white_space_length(std::string_view text, bool at_end) {
    if (text.empty()) {
        return 0;
    }
    const auto c = static_cast<unsigned char>(at_end ? text.back() : text.front());
    if (c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f)) {
        return 1;
    }
    if (c < 0x80) {
        return 0;
    }
    static constexpr std::string_view unicode_spaces[] = {
        "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81",
        "\xe2\x80\x82", "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85", "\xe2\x80\x86",
        "\xe2\x80\x87", "\xe2\x80\x88", "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8",
        "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80",
    };
    for (std::string_view space : unicode_spaces) {
        if (at_end ? text.ends_with(space) : text.starts_with(space)) {
            return space.size();
        }
    }
    return 0;
}

// Checks the grammar of an unsigned decimal value (digits with single underscores
// between them, an optional point and fraction, an optional exponent) and copies it
// without the underscores into `plain`. Returns false when the text is not one.
bool copy_decimal_without_underscores(std::string_view text, std::string& plain) {
    plain.clear();
    std::size_t i = 0;
    const auto digit_part = [&]() -> std::size_t {
        // digit (["_"] digit)*
        std::size_t digits = 0;
        while (i < text.size()) {
            if (is_digit(text[i])) {
                plain.push_back(text[i]);
                ++digits;
                ++i;
            } else if (text[i] == '_' && digits > 0 && i + 1 < text.size() &&
                       is_digit(text[i + 1])) {
                ++i;
            } else {
                break;
            }
        }
        return digits;
    };
    std::size_t mantissa_digits = digit_part();
    if (i < text.size() && text[i] == '.') {
        plain.push_back('.');
        ++i;
        mantissa_digits += digit_part();
    }
    if (mantissa_digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            plain.push_back(text[i]);
            ++i;
        }
        if (digit_part() == 0) {
            return false;
        }
    }
    return i == text.size();
}

// The powers of ten that a double holds exactly.
constexpr std::array<double, 23> exact_powers_of_ten = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common shape of a table's numbers: digits with an optional point and fraction,
// no underscores, no exponent, at most 15 significant digits, and a scale that one
// exact power of ten covers. Anything else is left to the general reading.
std::optional<decimal_digits> read_short_plain_decimal(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    // Leading zeros add nothing to the significand, so every digit is simply taken;
    // more than 19 of them could overflow and are left to the general reading.
    std::uint64_t significand = 0;
    int digits = 0;
    int exponent = 0;
    for (; at != end && is_digit(*at); ++at, ++digits) {
        significand = significand * 10 + static_cast<std::uint64_t>(*at - '0');
    }
    if (at != end && *at == '.') {
        for (++at; at != end && is_digit(*at); ++at, ++digits) {
            significand = significand * 10 + static_cast<std::uint64_t>(*at - '0');
            --exponent;
        }
    }
    if (digits == 0 || digits > 19 || at != end) {
        return std::nullopt;
    }
    if (significand == 0) {
        return decimal_digits{};
    }
    while (significand % 10 == 0) {
        significand /= 10;
        ++exponent;
    }
    if (significand >= 1'000'000'000'000'000 || exponent < -22 || exponent > 22) {
        return std::nullopt;
    }
    return decimal_digits{significand, exponent, false};
}

// significand x 10^exponent, correctly rounded: both factors are exact doubles (the
// significand is below 2^53), so the one multiplication or division rounds once.
double value_of(const decimal_digits& digits) {
    const auto significand = static_cast<double>(digits.significand);
    const double value =
        digits.exponent >= 0
            ? significand * exact_powers_of_ten[static_cast<std::size_t>(digits.exponent)]
            : significand / exact_powers_of_ten[static_cast<std::size_t>(-digits.exponent)];
    return digits.negative ? -value : value;
}

// Writes [-]digits as the library wants them, given the power of ten of the first
// digit: positional for -4..15 with at least one digit after the point, else
// d[.ddd]e[+-]xx.
char* write_shortest(char* out, bool negative, std::string_view significant, int exponent) {
    const auto put = [&out](std::string_view text) {
        std::memcpy(out, text.data(), text.size());
        out += text.size();
    };
    if (negative) {
        *out++ = '-';
    }
    if (exponent < 0 && exponent >= -4) {
        put("0.");
        for (int zeros = -exponent - 1; zeros > 0; --zeros) {
            *out++ = '0';
        }
        put(significant);
        return out;
    }
    if (exponent >= 0 && exponent <= 15) {
        const auto integer_digits = static_cast<std::size_t>(exponent) + 1;
        if (significant.size() <= integer_digits) {
            put(significant);
            for (std::size_t zeros = integer_digits - significant.size(); zeros > 0; --zeros) {
                *out++ = '0';
            }
            put(".0");
        } else {
            put(significant.substr(0, integer_digits));
            *out++ = '.';
            put(significant.substr(integer_digits));
        }
        return out;
    }
    *out++ = significant.front();
    if (significant.size() > 1) {
        *out++ = '.';
        put(significant.substr(1));
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) {
        *out++ = '0';
    }
    return std::to_chars(out, out + 8, magnitude).ptr;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    // Most fields have nothing around them: a printable ASCII character at each end.
    const auto printable = [](char c) { return c > ' ' && c < 0x7f; };
    if (!text.empty() && printable(text.front()) && printable(text.back())) {
        return text;
    }
    while (const std::size_t n = white_space_length(text, false)) {
        text.remove_prefix(n);
    }
    while (const std::size_t n = white_space_length(text, true)) {
        text.remove_suffix(n);
    }
    return text;
}

std::optional<table_number> read_table_number(std::string_view text) {
    text = trim_white_space(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (std::optional<decimal_digits> digits = read_short_plain_decimal(text)) {
        digits->negative = negative;
        return table_number{value_of(*digits), digits};
    }
    double value = 0;
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else if (equals_ignoring_case(text, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        std::string plain;
        if (!copy_decimal_without_underscores(text, plain)) {
            return std::nullopt;
        }
        value = read_decimal(plain);
    }
    return table_number{negative ? -value : value, std::nullopt};
}

double read_decimal(std::string_view plain) {
    double value = 0;
    // fast_float rounds correctly however many digits there are, and gives infinity
    // or zero for a value beyond a double's range either way.
    fast_float::from_chars(plain.data(), plain.data() + plain.size(), value);
    return value;
}

std::optional<double> parse_number(std::string_view text) {
    const std::optional<table_number> number = read_table_number(text);
    if (!number) {
        return std::nullopt;
    }
    return number->value;
}

std::optional<double> parse_positive_number(std::string_view text) {
    const std::optional<double> value = parse_number(text);
    if (!value || !std::isfinite(*value) || !(*value > 0)) {
        return std::nullopt;
    }
    return value;
}

char* write_double(char* out, double value) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return out + 3;
    }
    if (std::isinf(value)) {
        const std::string_view text = value < 0 ? "-inf" : "inf";
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    // The shortest digits that read back as the value: fmt's Dragonbox, called
    // directly rather than through fmt's formatting, which would only lay the same
    // digits out in a form of its own.
    decimal_digits digits{0, 0, std::signbit(value)};
    if (value != 0) {
        const auto shortest = fmt::detail::dragonbox::to_decimal(std::fabs(value));
        digits.significand = shortest.significand;
        digits.exponent = shortest.exponent;
        while (digits.significand % 10 == 0) {
            ++digits.exponent;
            digits.significand /= 10;
        }
    }
    return write_decimal_digits(out, digits);
}

char* write_decimal_digits(char* out, const decimal_digits& digits) {
    char buffer[24];
    char* const end = buffer + sizeof buffer;
    char* first = end;
    std::uint64_t rest = digits.significand;
    do {
        *--first = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    const auto count = static_cast<int>(end - first);
    return write_shortest(out, digits.negative,
                          std::string_view(first, static_cast<std::size_t>(count)),
                          digits.exponent + count - 1);
}

namespace {

// The text of `value` from the memo, or rendered by `render` and remembered.
template <typename Render>
char* write_remembered(char* out, double value, double_texts& memo, const Render& render) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr int index_bits = 10;
    static_assert(std::tuple_size_v<decltype(memo.entries)> == std::size_t{1} << index_bits);
    double_texts::entry& entry =
        memo.entries[((bits ^ (bits >> 29)) * 0x9E3779B97F4A7C15ULL) >> (64 - index_bits)];
    if (entry.size != 0 && entry.bits == bits) {
        // The whole slot: one fixed-size copy, within the max_double_text the caller has.
        std::memcpy(out, entry.text.data(), entry.text.size());
        return out + entry.size;
    }
    char* const end = render(out);
    entry.bits = bits;
    entry.size = static_cast<std::uint8_t>(end - out);
    std::memcpy(entry.text.data(), out, entry.size);
    return end;
}

}  // namespace

char* write_double(char* out, double value, double_texts& memo) {
    return write_remembered(out, value, memo,
                            [value](char* at) { return write_double(at, value); });
}

char* write_table_number(char* out, const table_number& number, double_texts& memo) {
    // A number's text is the same whichever way it was found, so the memo holds
    // both kinds; the table's own digits only spare the shortest-digit search on a miss.
    return write_remembered(out, number.value, memo, [&number](char* at) {
        return number.shortest ? write_decimal_digits(at, *number.shortest)
                               : write_double(at, number.value);
    });
}

void append_double(std::string& out, double value) {
    char buffer[max_double_text];
    out.append(buffer, write_double(buffer, value));
}

void append_fixed(std::string& out, double value, int decimals) {
    const std::size_t start = out.size();
    // fmt's fixed format: exact rounding of the double, and no locale unless asked.
    fmt::format_to(std::back_inserter(out), "{:.{}f}", value, decimals);
    if (out[start] == '-' && out.find_first_not_of("0.", start + 1) == std::string::npos) {
        out.erase(start, 1);  // -0.0000000, or a tiny negative rounded to zero
    }
}

std::string format_double(double value) {
    std::string text;
    append_double(text, value);
    return text;
}

}  // namespace toolbridge
