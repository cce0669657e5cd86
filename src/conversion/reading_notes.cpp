#include "conversion/reading_notes.hpp"

#include <cstddef>
#include <utility>

#include "conversion/description_rules.hpp"

namespace toolbridge {

namespace {

char lower_ascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// How often `word` (lowercase) stands in `text`, in any letter case, overlaps
// included.
std::size_t count_in(std::string_view text, std::string_view word) {
    std::size_t count = 0;
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        std::size_t k = 0;
        while (k < word.size() && lower_ascii(text[at + k]) == word[k]) {
            ++k;
        }
        if (k == word.size()) {
            ++count;
        }
    }
    return count;
}

bool contains(std::string_view text, std::string_view word) {
    return count_in(text, word) != 0;
}

bool is_letter(char c) {
    const char lower = lower_ascii(c);
    return lower >= 'a' && lower <= 'z';
}

// `word` (lowercase) standing alone, with no letter right before or after it.
bool contains_word(std::string_view text, std::string_view word) {
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        std::size_t k = 0;
        while (k < word.size() && lower_ascii(text[at + k]) == word[k]) {
            ++k;
        }
        if (k == word.size() && (at == 0 || !is_letter(text[at - 1])) &&
            (at + k == text.size() || !is_letter(text[at + k]))) {
            return true;
        }
    }
    return false;
}

// Names in a description that the rules read as another kind of tool, where the
// library is then surely wrong. Only what a machinist would act on belongs here:
// a reading that is merely vague (a thread mill read as a flat end mill) is marked
// as guessed in the report instead.
struct misleading_name {
    std::string_view name;     // lowercase, found in any letter case
    std::string_view keyword;  // the type word the rules find inside `name` (once);
                               // empty for a tool that cuts nothing
    std::string_view read_as;  // the type the rules make of `keyword`
    std::string_view tool;     // what the tool is, for the warning
    std::string_view advice;   // what to do, for the warning
};

constexpr misleading_name misleading_names[] = {
    // A probe is measured into the tool table like any tool, but the library gives
    // it a cutter's type and feeds, and the CAM system then lets a toolpath run
    // with it: it would be driven into the part at cutting feed.
    {"probe", "", "", "probe", "remove it from the library or make it a probe in the CAM system"},
    // An edge finder spins, but cuts nothing either: the same danger.
    {"edge finder", "", "", "edge finder", "remove it from the library"},
    {"edgefinder", "", "", "edge finder", "remove it from the library"},
    // The rules know "center drill" as a spot drill, not "spot drill", which falls
    // to "drill": a 118-degree tip instead of the 90 or 120 of most spot drills, so
    // a chamfer spotted to a depth comes out the wrong size.
    {"spot drill", "drill", "drill", "spot drill", "set its type and tip angle in the CAM system"},
    {"spotting drill", "drill", "drill", "spot drill",
     "set its type and tip angle in the CAM system"},
    // "tap" is found inside "taper": a tapered end mill becomes a tap, which the CAM
    // system feeds at one pitch per turn.
    {"taper", "tap", "tap", "tapered cutter", "set its type in the CAM system"},
};

// The type as the library writes it, with what makes the difference in use.
std::string what_the_library_makes(std::string_view tool_type, bool cuts_nothing) {
    std::string made = "a " + std::string(tool_type);
    if (tool_type == "drill") {
        made += " with a " + std::to_string(library_drill_tip_angle) + "-degree tip";
    } else if (cuts_nothing) {
        made += " with cutting feeds";
    }
    return made;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t end_of(std::string_view text, std::size_t from, bool (*belongs)(char)) {
    while (from < text.size() && belongs(text[from])) {
        ++from;
    }
    return from;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool starts_with_word(std::string_view text, std::size_t at, std::string_view word) {
    if (text.size() - at < word.size()) {
        return false;
    }
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (lower_ascii(text[at + k]) != word[k]) {
            return false;
        }
    }
    return true;
}

// Built by appending: g++ 12 at -O2 takes `"\"" + std::string(text)` for an overlapping
// copy (-Wrestrict), a false alarm that fails the release build.
std::string quoted_text(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// "LOC:.5", "Loc: 2", "loc:.5": a tag the rules would read in small letters, right
// before a length that starts with a digit.
std::optional<std::string> loc_near_miss(std::string_view description) {
    constexpr std::string_view tag = "loc:";
    for (std::size_t at = 0; at < description.size(); ++at) {
        if (!starts_with_word(description, at, tag) || (at > 0 && is_letter(description[at - 1]))) {
            continue;
        }
        const std::size_t after_tag = at + tag.size();
        const std::size_t start = end_of(description, after_tag, is_blank);
        const std::size_t whole_end = end_of(description, start, is_digit);
        std::size_t end = whole_end;
        if (end < description.size() && description[end] == '.') {
            end = end_of(description, end + 1, is_digit);
        }
        if (end == whole_end && whole_end == start) {
            continue;  // no length after the tag
        }
        if (whole_end == start && end == start + 1) {
            continue;  // a point alone
        }
        if (description.substr(at, tag.size()) == tag && start == after_tag && whole_end > start) {
            continue;  // written as the rules read it: a loc:0 the user meant
        }
        const std::string_view length = description.substr(start, end - start);
        return quoted_text(description.substr(at, end - at)) +
               " is not read: the flute length is three diameters; write loc:" +
               (length.front() == '.' ? "0" : "") + std::string(length);
    }
    return std::nullopt;
}

// "2 FL", "2 Flute", "3-flute": a count the rules would read written right before
// FL or F, and then no count anywhere.
std::optional<std::string> flutes_near_miss(std::string_view description) {
    for (std::size_t at = 0; at < description.size();) {
        if (!is_digit(description[at])) {
            ++at;
            continue;
        }
        const std::size_t end = end_of(description, at, is_digit);
        // A whole count, not the digits of a fraction or a decimal ("1/2 FL").
        const bool whole = at == 0 || (description[at - 1] != '.' && description[at - 1] != '/');
        std::size_t word = end;
        while (word < description.size() &&
               (is_blank(description[word]) || description[word] == '-')) {
            ++word;
        }
        if (whole && word > end && starts_with_word(description, word, "fl")) {
            const std::size_t word_end = end_of(description, word, is_letter);
            const std::string_view written = description.substr(word, word_end - word);
            if (written.size() == 2 || starts_with_word(written, 0, "flute")) {
                return quoted_text(description.substr(at, word_end - at)) +
                       " is not read: the flute count is 4; write " +
                       std::string(description.substr(at, end - at)) + "FL";
            }
        }
        at = end;
    }
    return std::nullopt;
}

// "Centerdrill", "center-drill": read by "drill" alone.
std::optional<std::string> center_drill_near_miss(std::string_view description) {
    for (const std::string_view joined :
         {std::string_view("centerdrill"), std::string_view("center-drill")}) {
        for (std::size_t at = 0; at < description.size(); ++at) {
            if (starts_with_word(description, at, joined)) {
                return quoted_text(description.substr(at, joined.size())) +
                       " is read as a drill, not a spot drill; write center drill";
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> find_near_misses(std::string_view description,
                                          std::string_view tool_type) {
    std::vector<std::string> misses;
    const auto add = [&misses](std::optional<std::string> miss) {
        if (miss) {
            misses.push_back(std::move(*miss));
        }
    };
    if (parse_loc(description) == 0.0) {
        add(loc_near_miss(description));
    }
    if (!find_flutes(description)) {
        add(flutes_near_miss(description));
    }
    if (tool_type == "drill") {
        add(center_drill_near_miss(description));
    }
    return misses;
}

guessed_values find_guessed_values(const tool_row& tool, const tool_reading& reading) {
    const std::string_view description = tool.desc;
    guessed_values guessed;
    // Only an end mill is named without a type word the rules know ("END MILL",
    // "ENDMILL", "EM"); "flat end mill" is what the description says then, not a guess.
    guessed.tool_type = reading.tool_type == "flat end mill" &&
                        !contains(description, "end mill") && !contains(description, "endmill") &&
                        !contains_word(description, "em");
    // "hss" is the default, but where the description says HSS it is also read.
    guessed.material = reading.material == "hss" && !contains(description, "hss");
    guessed.flutes = !find_flutes(description).has_value();
    guessed.flute_length = parse_loc(description) == 0.0;
    guessed.overall_length = !(tool.zoff.value > 0);
    return guessed;
}

std::optional<std::string> find_misreading(std::string_view description,
                                           std::string_view tool_type) {
    for (const misleading_name& entry : misleading_names) {
        const std::size_t names = count_in(description, entry.name);
        if (names == 0) {
            continue;
        }
        const bool cuts_nothing = entry.keyword.empty();
        // A keyword that also stands outside the longer name may mean what it says
        // ("TAPER PIPE TAP" is a tap).
        if (!cuts_nothing &&
            (tool_type != entry.read_as || count_in(description, entry.keyword) != names)) {
            continue;
        }
        std::string text = "the library makes this " + std::string(entry.tool) + " " +
                           what_the_library_makes(tool_type, cuts_nothing);
        if (!cuts_nothing) {
            text += " (from \"" + std::string(entry.keyword) + "\" in \"" +
                    std::string(entry.name) + "\")";
        }
        return text + "; " + std::string(entry.advice);
    }
    return std::nullopt;
}

}  // namespace toolbridge
