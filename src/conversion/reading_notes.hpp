// What the report says about the rules' reading of one tool: find_guessed_values
// (type, material, flutes, flute length, overall length from a default, not from
// the table) and find_misreading, the one small table of names the rules surely
// read as another kind of tool (a probe, a spot drill, "tap" in "taper").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/tool_library.hpp"
#include "conversion/tool_record.hpp"

namespace toolbridge {

// Which of a tool's values the library gets from a default rather than from what
// the table says: the report marks them, so that nobody takes a guess for a reading.
struct guessed_values {
    bool tool_type = false;       // no type word: "flat end mill"
    bool material = false;        // neither carbide nor HSS named: "hss"
    bool flutes = false;          // no flute count such as 4FL: 4
    bool flute_length = false;    // no loc: (or loc:0): three diameters
    bool overall_length = false;  // a Z offset of 0 or less: the flute length plus 1
};

guessed_values find_guessed_values(const tool_row& tool, const tool_reading& reading);

// A description that the rules read as a tool it is not, in words for a warning:
// "the library makes this probe a flat end mill with cutting feeds; ...". Nothing
// when the reading is right or merely unsure.
std::optional<std::string> find_misreading(std::string_view description,
                                           std::string_view tool_type);

// Words in a description written nearly as the rules read them, where the rules
// then read nothing from them, in words for a warning each: what was not read and
// how to write it ("\"LOC:.5\" is not read: the flute length is three diameters;
// write loc:0.5"). A tag in capitals or with a length that starts with a point, a
// flute count set apart from FL or with "flute" spelled out, a joined "centerdrill".
// Nothing where the rules read the value anyway (loc:.5 beside a loc:3 that reads),
// so a description written as the rules want gives none.
std::vector<std::string> find_near_misses(std::string_view description, std::string_view tool_type);

}  // namespace toolbridge
