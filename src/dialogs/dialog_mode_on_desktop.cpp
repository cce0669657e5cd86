#include "dialogs/dialog_mode_on_desktop.hpp"

#include <exception>

#include "dialogs/run_gui.hpp"

namespace toolbridge {

std::string no_desktop_message(std::string_view reason) {
    reason = reason.substr(0, reason.find_first_of("\r\n"));
    std::string message = "toolbridge: cannot show dialogs: ";
    message.append(reason.empty() ? std::string_view("no desktop") : reason);
    message.append("; without a desktop, convert with: toolbridge --nogui TABLE.csv LIBRARY.csv");
    return message;
}

int run_dialog_mode_on(const desktop_lender& lend, std::ostream& errors,
                       const std::filesystem::path& start_table) {
    try {
        lend([&start_table](const desktop_services& desktop) { run_gui(desktop, start_table); });
        return 0;
    } catch (const std::exception& failure) {
        // run_gui shows every failure of the conversion itself, so whatever arrives
        // here came from the desktop: no display, a toolkit that would not start, a
        // dialog that could not be shown.
        errors << no_desktop_message(failure.what()) << '\n';
        return no_desktop_status;
    }
}

}  // namespace toolbridge
