#pragma once

#include "desktop.hpp"

namespace toolbridge {

// Dialog mode: asks for the tool table and the library file, converts once and
// reports the outcome in a message box. Cancelling either dialog ends it silently.
// Conversion failures are shown, never thrown; only desktop_unavailable leaves.
void run_gui(const desktop_services& desktop);

}  // namespace toolbridge
