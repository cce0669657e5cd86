/*
 * Builds the report warning for a preset whose spindle speed or ramp spindle speed exceeds the
 * machine's maximum. Each cell is parsed on its own, each one over the limit joins a list, and the
 * message is assembled from the table line, the tool number, a name for the preset, the offending
 * speeds as written, and the maximum. Verb and pronoun follow whether one speed or two are over.
 */
#include "update/preset_speed_warning.hpp"

#include <vector>

#include "conversion/numbers.hpp"

namespace toolbridge {

namespace {

bool above(std::string_view cell, double maximum) {
    // An empty or non-numeric cell counts as not above, so a library with no ramp column never
    // warns about it.
    const std::optional<double> speed = parse_number(trim_white_space(cell));
    return speed && *speed > maximum;
}

// A speed as a machinist writes it: 2500, not 2500.0.
std::string speed_text(double speed) {
    std::string text = format_double(speed);
    // Dropping the trailing ".0" turns 2500.0 into "2500", while 2500.5 keeps its decimals.
    if (text.ends_with(".0")) {
        text.resize(text.size() - 2);
    }
    return text;
}

std::string preset_name(const preset_speeds& preset) {
    // A library_line of 0 marks a preset the update adds, so no library line is cited; the name is
    // quoted only when there is one.
    if (preset.library_line == 0) {
        return preset.name.empty() ? std::string("its new preset")
                                   : "its new preset \"" + std::string(preset.name) + "\"";
    }
    const std::string line = "library line " + std::to_string(preset.library_line);
    return preset.name.empty() ? "the preset on " + line
                               : "preset \"" + std::string(preset.name) + "\" (" + line + ")";
}

}  // namespace

std::optional<std::string> preset_speed_warning(const preset_speeds& preset, double maximum,
                                                bool library_keeps_maximum) {
    std::vector<std::string> over;
    if (above(preset.spindle_speed, maximum)) {
        over.push_back("spindle speed " + std::string(trim_white_space(preset.spindle_speed)) +
                       " rpm");
    }
    if (above(preset.ramp_spindle_speed, maximum)) {
        over.push_back("ramp spindle speed " +
                       std::string(trim_white_space(preset.ramp_spindle_speed)) + " rpm");
    }
    if (over.empty()) {
        return std::nullopt;
    }
    std::string text = "warning: table line " + std::to_string(preset.table_line) + ": tool " +
                       std::string(preset.tool_number) + ": " + preset_name(preset) + ": " +
                       over.front();
    // With both over: "spindle speed 12000 rpm and ramp spindle speed 11000 rpm are above...";
    // with one: "... is above...".
    if (over.size() == 2) {
        text += " and " + over.back() + " are";
    } else {
        text += " is";
    }
    text += " above the machine's maximum " + speed_text(maximum) + " rpm (the table's RPM";
    if (!library_keeps_maximum) {
        text += "; the library has no Maximum RPM column to keep it";
    }
    text += std::string("); lower ") + (over.size() == 2 ? "them" : "it") + " in the CAM system";
    return text;
}

}  // namespace toolbridge
