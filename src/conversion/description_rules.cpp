#include "conversion/description_rules.hpp"

#include <array>
#include <string>
#include <utility>

#include "conversion/numbers.hpp"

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

char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// The keywords that the two infer_ rules look for, one bit each.
enum keyword : unsigned {
    ball = 1U << 0,
    face = 1U << 1,
    center_drill = 1U << 2,
    drill = 1U << 3,
    tap = 1U << 4,
    engrav = 1U << 5,
    chamfer = 1U << 6,
    dovetail = 1U << 7,
    boring = 1U << 8,
    reamer = 1U << 9,
    carbide = 1U << 10,
};

// For each byte, the lowercase letter when a keyword starts with it (in either
// case), else 0: most bytes of a description are passed over with one look-up.
constexpr std::array<char, 256> keyword_initials = [] {
    std::array<char, 256> initials{};
    for (const char letter : std::string_view("bcdefrt")) {
        initials[static_cast<unsigned char>(letter)] = letter;
        initials[static_cast<unsigned char>(letter - ('a' - 'A'))] = letter;
    }
    return initials;
}();

// Which keywords the description contains, in any letter case, found in one pass:
// at each place only the keywords that start with the letter there are compared.
// (A description is read for every tool; eleven separate searches through a
// lowercased copy cost several times more.)
unsigned find_keywords(std::string_view description) {
    const auto starts_here = [description](std::size_t at, std::string_view word) {
        if (description.size() - at < word.size()) {
            return false;
        }
        for (std::size_t k = 1; k < word.size(); ++k) {
            if (lower_ascii(description[at + k]) != word[k]) {
                return false;
            }
        }
        return true;
    };
    unsigned found = 0;
    for (std::size_t at = 0; at < description.size(); ++at) {
        switch (keyword_initials[static_cast<unsigned char>(description[at])]) {
            case 'b':
                found |= starts_here(at, "ball") ? ball : starts_here(at, "boring") ? boring : 0U;
                break;
            case 'c':
                found |= starts_here(at, "center drill") ? center_drill
                         : starts_here(at, "chamfer")    ? chamfer
                         : starts_here(at, "carbide")    ? carbide
                                                         : 0U;
                break;
            case 'd':
                found |= starts_here(at, "drill")      ? drill
                         : starts_here(at, "dovetail") ? dovetail
                                                       : 0U;
                break;
            case 'e':
                found |= starts_here(at, "engrav") ? engrav : 0U;
                break;
            case 'f':
                found |= starts_here(at, "face") ? face : 0U;
                break;
            case 'r':
                found |= starts_here(at, "reamer") ? reamer : 0U;
                break;
            case 't':
                found |= starts_here(at, "tap") ? tap : 0U;
                break;
            default:
                break;
        }
    }
    return found;
}

// Reads a matched "digits[.digits]" or ".digits" capture. The captures are plain
// decimals by construction; a capture with hundreds of digits still rounds
// correctly, and one too large for a double reads as infinity.
double read_capture(std::string_view capture) {
    return read_decimal(capture);
}

}  // namespace

tool_kind infer_tool_kind(std::string_view description) {
    const unsigned found = find_keywords(description);
    const std::string_view material = (found & carbide) != 0 ? "carbide" : "hss";
    // Order matters: the first keyword in this list decides ("ball drill" is a ball
    // end mill).
    static constexpr std::pair<unsigned, std::string_view> types[] = {
        {ball, "ball end mill"},
        {face, "face mill"},
        {center_drill, "spot drill"},
        {drill, "drill"},
        {tap, "tap"},
        {engrav | chamfer, "chamfer mill"},
        {dovetail, "dovetail mill"},
        {boring, "boring bar"},
        {reamer, "reamer"},
    };
    for (const auto& [keywords, type] : types) {
        if ((found & keywords) != 0) {
            return {type, material};
        }
    }
    return {"flat end mill", material};
}

std::string_view infer_tool_type(std::string_view description) {
    return infer_tool_kind(description).tool_type;
}

std::string_view infer_material(std::string_view description) {
    return infer_tool_kind(description).material;
}

std::string_view parse_flutes(std::string_view description) {
    return find_flutes(description).value_or("4");
}

std::optional<std::string_view> find_flutes(std::string_view description) {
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
                return significant == std::string_view::npos ? std::string_view("0")
                                                             : digits.substr(significant);
            }
        }
        at = end;
    }
    return std::nullopt;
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
