#include "app/entry.hpp"

#include <exception>

#include "conversion/conversion.hpp"
#include "dialogs/dialog_mode.hpp"
#include "platform/console_output.hpp"

namespace toolbridge {

namespace {

// Compared in the platform's own form, so that no conversion can make another
// spelling (or a differently cased --NOGUI) match.
bool is_nogui(const std::filesystem::path& argument) {
    return argument.native() == std::filesystem::path("--nogui").native();
}

int run_command_line(const std::vector<std::filesystem::path>& arguments) {
    if (arguments.size() < 3) {
        print_error_line("usage: toolbridge --nogui TABLE.csv LIBRARY.csv");
        return 1;
    }
    try {
        main(arguments[1], arguments[2]);  // the count is not printed: stdout stays silent
        return 0;
    } catch (const std::exception& failure) {
        print_error_line(failure.what());
        return 1;
    }
}

}  // namespace

bool asks_for_command_line(const std::vector<std::filesystem::path>& arguments) {
    return !arguments.empty() && is_nogui(arguments.front());
}

int run_entry(const std::vector<std::filesystem::path>& arguments) {
    if (asks_for_command_line(arguments)) {
        return run_command_line(arguments);
    }
    return run_dialog_mode(arguments);
}

}  // namespace toolbridge
