// The entry of toolbridge-dialogs, the program that dialog mode on Linux runs: the
// dialogs on Qt, kept out of the toolbridge program so that a command-line
// conversion never loads Qt. It gets toolbridge's arguments: a first one naming a
// table is offered in the open dialog, the rest is ignored, as dialog mode ignores it.
// It starts a QApplication, which owns the dialogs (there is no main window), runs the
// dialog flow and exits with dialog mode's status. Without a desktop (no display, a
// display that does not answer, a Qt platform that cannot start) it prints one line
// on standard error and exits with status 2.
#include <filesystem>
#include <iostream>
#include <vector>

#include "dialogs/dialog_mode_on_desktop.hpp"
#include "dialogs/qt_desktop_lender.hpp"
#include "dialogs/start_table.hpp"

int main(int argc, char** argv) {
    const std::vector<std::filesystem::path> arguments(argv + 1, argv + argc);
    return toolbridge::run_dialog_mode_on(toolbridge::lend_qt_desktop, std::cerr,
                                          toolbridge::table_given_at_start(arguments));
}
