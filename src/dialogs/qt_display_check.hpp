// Linux: missing_display, whether there is a display Qt could open.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolbridge {

// Why Qt would find no display to open windows on, judged from the environment
// before Qt is started: a Qt that cannot connect to its display aborts the
// process. `qpa_platform` is QT_QPA_PLATFORM (a platform name, optionally with
// ":options", or several separated by ';' to be tried in order), `display` is
// DISPLAY and `wayland_display` WAYLAND_DISPLAY; unset variables are empty.
// Returns nothing when at least one platform may work.
std::optional<std::string> missing_display(std::string_view qpa_platform, std::string_view display,
                                           std::string_view wayland_display);

}  // namespace toolbridge
