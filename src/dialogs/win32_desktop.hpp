#pragma once

#include "dialogs/desktop.hpp"

namespace toolbridge {

// The four desktop services with the Windows common dialogs and message boxes.
// Loads the dialog libraries when called; throws desktop_unavailable when they
// cannot be loaded.
desktop_services win32_desktop();

}  // namespace toolbridge
