#pragma once

// Deliberately naive second implementations of the reading rules, written from
// the rules rather than from the production code, so that the fuzzer can compare
// the two on every input. They favour obviousness over speed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolbridge::fuzzing {

struct reference_record {
    std::vector<std::string> fields;
    std::size_t line = 0;
};

// The tool table dialect, one character at a time.
std::vector<reference_record> reference_csv_records(std::string_view text);

// Offset of the first byte that is not part of a well-formed UTF-8 sequence,
// decoded code point by code point against the table of well-formed sequences.
std::optional<std::size_t> reference_invalid_utf8(std::string_view text);

// Whether a table holds a semicolon and no comma outside quotes, a quote opening a
// field at a line's start or after a comma or semicolon.
bool reference_separated_by_semicolons(std::string_view text);

// Whether `text` (already trimmed of white space) follows the number grammar:
// an optional sign, then inf / infinity / nan in any case, or digits with single
// underscores between them, an optional point and fraction, an optional exponent.
bool reference_is_number(std::string_view trimmed);

// The three pattern rules through std::regex, which finds the leftmost match by
// its own means. Only for short descriptions: std::regex recurses per character.
inline constexpr std::size_t reference_regex_limit = 200;
std::string reference_flutes(std::string_view description);
double reference_loc(std::string_view description);
double reference_corner_radius(std::string_view description);

// The two keyword rules with a case-blind search instead of a lowercased copy.
std::string_view reference_tool_type(std::string_view description);
std::string_view reference_material(std::string_view description);

}  // namespace toolbridge::fuzzing
