// read_statements, what a description states in words the rules read (never a
// default they fall back on, as find_guessed_values judges it), and newly_stated,
// what a new description states that the old one did not.
#pragma once

#include <optional>
#include <string_view>

namespace toolbridge {

// What a description says about a tool in words the rules read: a type word, a
// material word, a flute count such as 2FL, a loc: flute length, a corner radius such
// as .015R. A value the rules would only fall back on (hss, 4 flutes, three
// diameters, radius 0, flat end mill) is not stated, and so is nothing here. The
// views point into the description or at the rules' own words.
struct description_statements {
    std::optional<std::string_view> tool_type;
    std::optional<std::string_view> material;
    std::optional<std::string_view> flutes;  // decimal digits, no leading zeros
    std::optional<double> flute_length;      // in the description's unit, the table's
    std::optional<double> corner_radius;     // likewise; a radius of 0 states nothing
};

description_statements read_statements(std::string_view description);

// What `now` states that `before` did not state, or stated otherwise: the only
// readings of a changed description that may move a value the CAM user set.
template <typename value>
std::optional<value> newly_stated(const std::optional<value>& now,
                                  const std::optional<value>& before) {
    if (now && now != before) {
        return now;
    }
    return std::nullopt;
}

}  // namespace toolbridge
