// Linux: the windows' icon, from the program's resources.
#pragma once

#include <QIcon>

namespace toolbridge {

// The toolbridge icon for the title bars and the task switcher, in every size
// rendered from icons/toolbridge.svg, from the program's own resources: it shows
// the same whether the program runs from the build tree or from an installation.
QIcon toolbridge_window_icon();

}  // namespace toolbridge
