// The five readings of a tool's description: infer_tool_type and infer_material
// (both at once: infer_tool_kind), parse_flutes, parse_loc, parse_corner_radius.
// Linear scanners, no regular expressions; none of them fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolbridge {

// Five readings of a tool's free-text description. None of them fails; each gives
// a fixed default when the description says nothing.

// "ball end mill", "face mill", "spot drill", "drill", "tap", "chamfer mill",
// "dovetail mill", "boring bar", "reamer", else "flat end mill".
std::string_view infer_tool_type(std::string_view description);

// "carbide" or "hss".
std::string_view infer_material(std::string_view description);

// Both of the above from one reading of the description.
struct tool_kind {
    std::string_view tool_type;
    std::string_view material;
};
tool_kind infer_tool_kind(std::string_view description);

// The first run of digits followed at once by f, l, F or L ("4FL", "2F", "6L"),
// else 4. The count is returned as its decimal digits without leading zeros, so a
// count of any length stays exact ("007F" gives "7", "0F" gives "0"). The digits
// are a view into the description (or a constant).
std::string_view parse_flutes(std::string_view description);

// The same count, or nothing when the description names none (and the 4 is a guess).
std::optional<std::string_view> find_flutes(std::string_view description);

// The first "loc:" followed at once by digits, an optional point and more digits
// ("loc:1.25"), else 0.0.
double parse_loc(std::string_view description);

// The first ".<digits>R" (digits before the point are not part of it: "1.5R" gives
// 0.5); only when there is none, the first "radius:.<digits>"; else 0.0.
double parse_corner_radius(std::string_view description);

}  // namespace toolbridge
