#pragma once

#include "dialogs/desktop.hpp"

namespace toolbridge {

// Dialog mode: asks for the tool table and the library file, converts once and
// reports the outcome in a message box. Cancelling either dialog ends it silently.
// Failures of the conversion and of the success box are shown in the "Error" box,
// never thrown; what the file dialogs or the "Error" box throw (desktop_unavailable
// when there is no desktop) leaves.
void run_gui(const desktop_services& desktop);

}  // namespace toolbridge
