// Linux: lend_qt_desktop, the QApplication and the hidden owner of the dialogs for
// one run of dialog mode.
#pragma once

#include "dialogs/dialog_mode_on_desktop.hpp"

namespace toolbridge {

// Lends the Qt desktop services to `use`: starts a QApplication, the hidden owner of
// every dialog (there is no main window), calls `use` with Qt's file dialogs and
// message boxes, and shuts Qt down again. Throws desktop_unavailable, without
// starting Qt, when the environment names no display that Qt could open. A Qt that
// gives up while starting (no server behind the display, a platform plugin that
// will not load) would abort the process; instead the process ends at once with
// no_desktop_message on standard error and no_desktop_status.
void lend_qt_desktop(const desktop_user& use);

}  // namespace toolbridge
