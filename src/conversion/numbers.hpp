#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace toolbridge {

// The number rule of the tool table: after trimming white space, an optional sign
// and a decimal value (".5", "5.", exponents, single underscores between digits)
// or inf / infinity / nan in any letter case. Anything else is not a number.
// Values too large for a double read as infinity, too small as zero.
std::optional<double> parse_number(std::string_view text);

// Writes a double the way the tool library expects: the shortest digits that read
// back as the same value, positional for decimal exponents -4..15 with at least one
// digit after the point ("40.0", "0.0001"), exponent form otherwise ("1e-05",
// "1.5e+300"); "inf", "-inf", "nan".
void append_double(std::string& out, double value);
std::string format_double(double value);

// The same into a buffer of at least max_double_text bytes; returns the end.
inline constexpr std::size_t max_double_text = 32;
char* write_double(char* out, double value);
// Leading and trailing white space removed (ASCII white space and the Unicode
// spaces when the text is UTF-8).
std::string_view trim_white_space(std::string_view text);

}  // namespace toolbridge
