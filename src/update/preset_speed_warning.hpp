// preset_speed_warning, the warning for a preset whose spindle or ramp spindle
// speed is above the table's maximum.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace toolbridge {

// One cutting preset of a tool as the library holds it (or as an update adds it).
struct preset_speeds {
    std::string_view tool_number;
    std::size_t table_line = 0;
    std::string_view name;                // the preset's name; may be empty
    std::size_t library_line = 0;         // 0: a preset the update adds
    std::string_view spindle_speed;       // the cells as the library writes them
    std::string_view ramp_spindle_speed;  // empty where the library has no such column
};

// The warning for a preset whose spindle speed or ramp spindle speed is above the
// machine's maximum (`maximum`, above zero), in the words of a report's warnings: where the numbers
// come from and what to do. The cutting data is the CAM user's, so the update only says so. Where
// the library has no Maximum RPM column (`library_keeps_maximum`), the warning says that the limit
// is nowhere in it either. Nothing for a preset within the limit.
std::optional<std::string> preset_speed_warning(const preset_speeds& preset, double maximum,
                                                bool library_keeps_maximum);

}  // namespace toolbridge
