// The entry of toolbridge-dialogs, the program that dialog mode on Linux runs: the
// dialogs on Qt, kept out of the toolbridge program so that a command-line
// conversion never loads Qt. Its arguments are ignored, as dialog mode ignores them.
#include <iostream>

#include "dialogs/dialog_mode_on_desktop.hpp"
#include "dialogs/qt_desktop_lender.hpp"

int main() {
    return toolbridge::run_dialog_mode_on(toolbridge::lend_qt_desktop, std::cerr);
}
