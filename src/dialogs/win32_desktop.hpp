#pragma once

#include "dialogs/desktop.hpp"

namespace toolbridge {

// The desktop services with the Windows common dialogs, message boxes and task
// dialogs. Loads the dialog libraries when called; throws desktop_unavailable when
// they cannot be loaded.
desktop_services win32_desktop();

}  // namespace toolbridge
