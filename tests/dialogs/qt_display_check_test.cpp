// Which environments let Qt start, judged before Qt is asked (it aborts otherwise).
#include <gtest/gtest.h>

#include "dialogs/qt_display_check.hpp"

namespace toolbridge {
namespace {

TEST(missing_display, judges_the_platforms_qt_would_try) {
    struct environment {
        const char* qpa_platform;
        const char* display;
        const char* wayland_display;
        const char* reason;  // nullptr: Qt may start
    };
    const environment cases[] = {
        {"", ":0", "", nullptr},
        {"", "", "wayland-0", nullptr},
        {"", "", "", "no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"xcb", ":0", "", nullptr},
        {"xcb", "", "wayland-0", "no display for QT_QPA_PLATFORM=xcb (DISPLAY is not set)"},
        {"xcb:nograb", "", "", "no display for QT_QPA_PLATFORM=xcb:nograb (DISPLAY is not set)"},
        {"wayland", ":0", "",
         "no display for QT_QPA_PLATFORM=wayland (WAYLAND_DISPLAY is not set)"},
        {"wayland-egl", "", "wayland-1", nullptr},
        {"wayland;xcb", ":0", "", nullptr},
        {"wayland;xcb", "", "",
         "no display for QT_QPA_PLATFORM=wayland;xcb (DISPLAY and WAYLAND_DISPLAY are not set)"},
        {"offscreen", "", "", nullptr},
        {"vnc:size=800x600", "", "", nullptr},
        {";", "", "", "no display (DISPLAY and WAYLAND_DISPLAY are not set)"},
    };
    for (const environment& each : cases) {
        SCOPED_TRACE(std::string(each.qpa_platform) + " DISPLAY=" + each.display +
                     " WAYLAND_DISPLAY=" + each.wayland_display);
        const std::optional<std::string> reason =
            missing_display(each.qpa_platform, each.display, each.wayland_display);
        if (each.reason == nullptr) {
            EXPECT_EQ(reason, std::nullopt);
        } else {
            EXPECT_EQ(reason, std::string(each.reason));
        }
    }
}

}  // namespace
}  // namespace toolbridge
