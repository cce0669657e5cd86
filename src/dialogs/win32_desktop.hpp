// Windows: win32_desktop, the desktop services on GetOpenFileNameW,
// GetSaveFileNameW and MessageBoxW; TaskDialogIndirect for the Success box with
// details (whose "Show details" opens the report and leaves the box open) and for
// the questions, a custom button per answer, the last one IDCANCEL so that Escape
// gives it; the plain MessageBoxW where Common Controls 6 has none to offer, where
// Yes, No (and Cancel) stand for the answers and the text says which is which.
#pragma once

#include "dialogs/desktop.hpp"

namespace toolbridge {

// The desktop services with the Windows common dialogs, message boxes and task
// dialogs. Loads the dialog libraries when called; throws desktop_unavailable when
// they cannot be loaded.
desktop_services win32_desktop();

}  // namespace toolbridge
