// Linux: make_qt_desktop, the desktop services on Qt; a question is a QMessageBox
// with a button per answer.
#pragma once

#include "dialogs/desktop.hpp"

namespace toolbridge {

// The desktop services on Qt Widgets: Qt's own file dialogs and message boxes, each
// shown modal without a parent. A QApplication must exist while they are used.
desktop_services make_qt_desktop();

}  // namespace toolbridge
