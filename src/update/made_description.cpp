#include "update/made_description.hpp"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "conversion/numbers.hpp"
#include "update/tool_matching.hpp"

namespace toolbridge {

namespace {

// The CAM system's tool types and the words the rules read as the same kind of tool.
constexpr std::pair<std::string_view, std::string_view> type_words[] = {
    {"flat end mill", "end mill"},
    {"ball end mill", "ball end mill"},
    {"bull nose end mill", "bull nose end mill"},
    {"face mill", "face mill"},
    {"chamfer mill", "chamfer mill"},
    {"dovetail mill", "dovetail mill"},
    {"drill", "drill"},
    // The rules know a spot drill as "center drill"; "spot drill" they read as a drill.
    {"spot drill", "center drill"},
    {"center drill", "center drill"},
    {"tap right hand", "tap"},
    {"tap left hand", "left hand tap"},
    {"reamer", "reamer"},
    {"boring bar", "boring bar"},
};

// The type's word; a type the rules have no word for is written as the library
// names it where the rules read no other kind from it ("thread mill"), and left out
// where they would ("tapered mill" holds "tap").
std::string_view type_word(std::string_view type) {
    for (const auto& [library_type, word] : type_words) {
        if (type == library_type) {
            return word;
        }
    }
    return named_tool_type(type) ? std::string_view() : type;
}

// A positive length in the fewest decimals up to the table's last digit that a
// person would write: "0.75", "1", "19.05".
std::string short_length(double value, length_unit unit) {
    std::string text;
    append_fixed(text, value, unit == length_unit::inches ? 4 : 3);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

void append_word(std::string& description, std::string_view word) {
    if (word.empty()) {
        return;
    }
    if (!description.empty()) {
        description.push_back(' ');
    }
    description += word;
}

}  // namespace

std::string made_description(const exported_library& library, const library_tool& tool,
                             length_unit table_unit) {
    const length_unit tool_unit = tool.unit.value_or(length_unit::inches);
    const auto in_table_unit = [&](double length) {
        return convert_length(length, tool_unit, table_unit);
    };
    std::string description;
    append_word(description,
                type_word(trim_white_space(tool_cell(library, tool, library_column::type))));
    if (const std::optional<double> flutes =
            parse_positive_number(tool_cell(library, tool, library_column::flutes));
        flutes && *flutes == std::floor(*flutes) && *flutes < 1000) {
        append_word(description, std::to_string(static_cast<int>(*flutes)) + "FL");
    }
    if (trim_white_space(tool_cell(library, tool, library_column::material)) == "carbide") {
        append_word(description, "carbide");
    }
    if (const std::optional<double> flute_length =
            parse_positive_number(tool_cell(library, tool, library_column::flute_length))) {
        const std::string length = short_length(in_table_unit(*flute_length), table_unit);
        if (length != "0") {
            append_word(description, "loc:" + length);
        }
    }
    // The rules read a corner radius only as ".<digits>R": one under a whole unit.
    if (const std::optional<double> radius =
            parse_positive_number(tool_cell(library, tool, library_column::corner_radius))) {
        const std::string length = short_length(in_table_unit(*radius), table_unit);
        if (length.starts_with("0.")) {
            append_word(description, length.substr(1) + "R");
        }
    }
    return description;
}

}  // namespace toolbridge
