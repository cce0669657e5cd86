// is_library_from_cam_system: a tool library exported from the CAM system, which a
// conversion must not replace; refusal_to_replace, the message that says so.
#pragma once

#include <string>
#include <string_view>

namespace toolbridge {

// Whether `text` is a tool library the CAM system exported, rather than one a
// conversion wrote: it has the tool_number and tool_diameter columns, and a field
// written bare (the CAM system writes its numbers so; a conversion quotes every
// field) or a preset other than the one a conversion writes. Such a library holds
// the user's presets, feeds and settings, which a new library would lose.
bool is_library_from_cam_system(std::string_view text);

// Why a conversion does not replace such a library, `library_name` naming it, with
// what to do instead; the conversion's prefix comes with conversion_error.
std::string refusal_to_replace(std::string_view library_name);

}  // namespace toolbridge
