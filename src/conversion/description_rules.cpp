#include "conversion/description_rules.hpp"

#include <charconv>
#include <limits>
#include <string>

namespace toolbridge {

namespace {

// The rules look at ASCII only: digits are 0-9 and letter case is folded for A-Z,
// so bytes of other characters never match a keyword or a number.
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t end_of_digits(std::string_view text, std::size_t from) {
    while (from < text.size() && is_digit(text[from])) {
        ++from;
    }
    return from;
}

std::string lowercase_ascii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return lower;
}

bool contains(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

// Reads a matched "digits[.digits]" or ".digits" capture. The captures are plain
// decimals by construction, so from_chars cannot fail; a capture with hundreds of
// digits still rounds correctly, and one too large for a double reads as infinity.
double read_capture(std::string_view capture) {
    double value = 0.0;
    const auto result = std::from_chars(capture.data(), capture.data() + capture.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        const bool tiny = capture.find_first_of("123456789") >= capture.find('.');
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return value;
}

}  // namespace

std::string_view infer_tool_type(std::string_view description) {
    const std::string lower = lowercase_ascii(description);
    // Order matters: the first keyword found decides ("ball drill" is a ball end mill).
    if (contains(lower, "ball")) {
        return "ball end mill";
    }
    if (contains(lower, "face")) {
        return "face mill";
    }
    if (contains(lower, "center drill")) {
        return "spot drill";
    }
    if (contains(lower, "drill")) {
        return "drill";
    }
    if (contains(lower, "tap")) {
        return "tap";
    }
    if (contains(lower, "engrav") || contains(lower, "chamfer")) {
        return "chamfer mill";
    }
    if (contains(lower, "dovetail")) {
        return "dovetail mill";
    }
    if (contains(lower, "boring")) {
        return "boring bar";
    }
    if (contains(lower, "reamer")) {
        return "reamer";
    }
    return "flat end mill";
}

std::string_view infer_material(std::string_view description) {
    return contains(lowercase_ascii(description), "carbide") ? "carbide" : "hss";
}

std::string parse_flutes(std::string_view description) {
    // A run of digits can only be followed by a letter at its end, so the leftmost
    // match is the first whole run that a flute letter follows.
    std::size_t at = 0;
    while (at < description.size()) {
        if (!is_digit(description[at])) {
            ++at;
            continue;
        }
        const std::size_t end = end_of_digits(description, at);
        if (end < description.size()) {
            const char letter = description[end];
            if (letter == 'f' || letter == 'l' || letter == 'F' || letter == 'L') {
                std::string_view digits = description.substr(at, end - at);
                const std::size_t significant = digits.find_first_not_of('0');
                return std::string(significant == std::string_view::npos
                                       ? std::string_view("0")
                                       : digits.substr(significant));
            }
        }
        at = end;
    }
    return "4";
}

double parse_loc(std::string_view description) {
    constexpr std::string_view tag = "loc:";
    for (std::size_t at = description.find(tag); at != std::string_view::npos;
         at = description.find(tag, at + 1)) {
        const std::size_t start = at + tag.size();
        std::size_t end = end_of_digits(description, start);
        if (end == start) {
            continue;  // "loc:.5" or "loc: 2" doesn't match here; a later tag may
        }
        if (end < description.size() && description[end] == '.') {
            end = end_of_digits(description, end + 1);
        }
        return read_capture(description.substr(start, end - start));
    }
    return 0.0;
}

double parse_corner_radius(std::string_view description) {
    // ".<digits>R": the digits after a point must run right up to a capital R.
    for (std::size_t point = description.find('.'); point != std::string_view::npos;
         point = description.find('.', point + 1)) {
        const std::size_t end = end_of_digits(description, point + 1);
        if (end > point + 1 && end < description.size() && description[end] == 'R') {
            return read_capture(description.substr(point, end - point));
        }
    }
    constexpr std::string_view tag = "radius:.";
    for (std::size_t at = description.find(tag); at != std::string_view::npos;
         at = description.find(tag, at + 1)) {
        const std::size_t point = at + tag.size() - 1;
        const std::size_t end = end_of_digits(description, point + 1);
        if (end > point + 1) {
            return read_capture(description.substr(point, end - point));
        }
    }
    return 0.0;
}

}  // namespace toolbridge
