// The numbers of a conversion: the table's number rule (parse_number,
// read_table_number), read_decimal (fast_float: correctly rounded, infinity or zero
// out of range), which also keeps a number's own digits when they are already its
// shortest form (decimal_digits, at most 15 significant); the library's rendering
// of a double, write_double (shortest round-trip digits from fmt's Dragonbox, then
// positional or exponent form), write_decimal_digits from kept digits, and
// double_texts, the memo of values already rendered in this conversion;
// trim_white_space. One number path on every build, the web's included (its libc++
// has no floating-point from_chars/to_chars); the fuzzer holds it to the standard
// library's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace toolbridge {

// The number rule of the tool table: after trimming white space, an optional sign
// and a decimal value (".5", "5.", exponents, single underscores between digits)
// or inf / infinity / nan in any letter case. Anything else is not a number.
// Values too large for a double read as infinity, too small as zero.
std::optional<double> parse_number(std::string_view text);

// The number rule as parse_number, for a value that must be finite and above zero (a
// diameter, a length, a speed limit); nothing for any other.
std::optional<double> parse_positive_number(std::string_view text);

// A plain decimal (digits, an optional point and fraction, an optional exponent; no
// sign, no underscores) correctly rounded to a double: infinity when it is too large
// for one, zero when too small.
double read_decimal(std::string_view plain);

// A decimal value as significand x 10^exponent, the significand without trailing
// zeros (zero is significand 0).
struct decimal_digits {
    std::uint64_t significand = 0;
    int exponent = 0;
    bool negative = false;
};

// A number of the table together with its digits when its text already holds the
// shortest digits that read back as its value: a plain decimal ("4.0519", "-.50",
// "1200") of at most 15 significant digits. Any two such decimals read as different
// doubles (a double carries 15 decimal digits), so no shorter text can name the
// same double, and the digits of the text are the ones the library wants.
struct table_number {
    double value = 0;
    std::optional<decimal_digits> shortest;
};

// The number rule as parse_number, keeping the shortest digits where the text has them.
std::optional<table_number> read_table_number(std::string_view text);

// Writes a double the way the tool library expects: the shortest digits that read
// back as the same value, positional for decimal exponents -4..15 with at least one
// digit after the point ("40.0", "0.0001"), exponent form otherwise ("1e-05",
// "1.5e+300"); "inf", "-inf", "nan".
void append_double(std::string& out, double value);
std::string format_double(double value);

// Writes a double with exactly `decimals` digits after the point, as a machine's
// table writes its lengths and speeds ("0.2500000", "12000.0"): correctly rounded,
// never in exponent form, always with a point whatever the system's locale, and no
// sign on a value that rounds to zero. Only for finite values.
void append_fixed(std::string& out, double value, int decimals);

// The same into a buffer of at least max_double_text bytes; returns the end.
inline constexpr std::size_t max_double_text = 32;
char* write_double(char* out, double value);

// Writes `digits` as write_double writes the double they name; only for digits that
// read_table_number found to be shortest.
char* write_decimal_digits(char* out, const decimal_digits& digits);

// The texts of doubles written recently. A library repeats the same diameters,
// lengths, feeds and speeds in row after row, and finding the shortest digits of a
// double costs far more than remembering them. Direct-mapped on the value's bits;
// one per conversion.
struct double_texts {
    struct entry {
        std::uint64_t bits = 0;
        std::uint8_t size = 0;  // 0: nothing remembered here yet
        std::array<char, max_double_text - 1> text{};
    };
    std::array<entry, 1024> entries{};
};

// write_double through the memo: the same text, written from memory when the same
// value was written before.
char* write_double(char* out, double value, double_texts& memo);

// The same for a number of the table, written from its own digits when it has them
// and it is not remembered.
char* write_table_number(char* out, const table_number& number, double_texts& memo);
// Leading and trailing white space removed (ASCII white space and the Unicode
// spaces when the text is UTF-8).
std::string_view trim_white_space(std::string_view text);

}  // namespace toolbridge
