/*
 * Decides from environment values alone whether Qt could find a display: QT_QPA_PLATFORM is split
 * into platform names, each is checked against DISPLAY or WAYLAND_DISPLAY, and a one-line reason
 * is built when none can work. Qt itself is never touched here.
 */
#include "dialogs/qt_display_check.hpp"

#include <algorithm>
#include <vector>

namespace toolbridge {

namespace {

// Splits on ';' and drops any ':options' part and empty entries; for example "wayland:foo;;xcb"
// gives wayland and xcb.
std::vector<std::string_view> platform_names(std::string_view qpa_platform) {
    std::vector<std::string_view> names;
    while (!qpa_platform.empty()) {
        const std::size_t end = qpa_platform.find(';');
        std::string_view entry = qpa_platform.substr(0, end);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty()) {
            names.push_back(entry);
        }
        // With no ';' left, the rest was the last entry, so the loop ends.
        qpa_platform = end == std::string_view::npos ? "" : qpa_platform.substr(end + 1);
    }
    return names;
}

bool is_wayland(std::string_view platform) {
    // A prefix match, so names such as wayland-egl count as Wayland.
    return platform.starts_with("wayland");
}

bool has_display_for(std::string_view platform, std::string_view display,
                     std::string_view wayland_display) {
    if (platform == "xcb") {
        return !display.empty();
    }
    if (is_wayland(platform)) {
        return !wayland_display.empty();
    }
    return true;  // offscreen, vnc, eglfs and the like need no display variable
}

}  // namespace

std::optional<std::string> missing_display(std::string_view qpa_platform, std::string_view display,
                                           std::string_view wayland_display) {
    const std::vector<std::string_view> platforms = platform_names(qpa_platform);
    if (platforms.empty()) {
        // Qt picks X11 or Wayland itself; either display will do for a first try.
        if (display.empty() && wayland_display.empty()) {
            return "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        }
        return std::nullopt;
    }
    // One platform that may work is enough, since Qt tries them in order.
    for (const std::string_view platform : platforms) {
        if (has_display_for(platform, display, wayland_display)) {
            return std::nullopt;
        }
    }
    // Every platform asked for needs a display variable that is not set.
    const bool wants_x11 = std::find(platforms.begin(), platforms.end(), "xcb") != platforms.end();
    const bool wants_wayland = std::any_of(platforms.begin(), platforms.end(), is_wayland);
    // The reason quotes the variable as given, options included.
    std::string reason = "no display for QT_QPA_PLATFORM=";
    reason.append(qpa_platform);
    // Only xcb or Wayland platforms reach here, so the last branch means Wayland alone.
    reason.append(wants_x11 && wants_wayland ? " (DISPLAY and WAYLAND_DISPLAY are not set)"
                  : wants_x11                ? " (DISPLAY is not set)"
                                             : " (WAYLAND_DISPLAY is not set)");
    return reason;
}

}  // namespace toolbridge
