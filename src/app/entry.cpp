#include "app/entry.hpp"

#include <exception>

#include "conversion/conversion.hpp"
#include "conversion/report_text.hpp"
#include "dialogs/dialog_mode.hpp"
#include "platform/code_page.hpp"
#include "platform/console_output.hpp"

namespace toolbridge {

namespace {

// Compared in the platform's own form, so that no conversion can make another
// spelling (or a differently cased --NOGUI) match.
bool is_option(const std::filesystem::path& argument, const char* option) {
    return argument.native() == std::filesystem::path(option).native();
}

bool is_nogui(const std::filesystem::path& argument) {
    return is_option(argument, "--nogui");
}

bool is_check(const std::filesystem::path& argument) {
    return is_option(argument, "--check");
}

// What a conversion of the table would read, printed and nothing written: status 0
// when the table converts, warnings or not; 1 with the conversion's message when it
// does not.
int run_check(const std::vector<std::filesystem::path>& arguments) {
    if (arguments.size() < 2) {
        print_error_line("usage: toolbridge --check TABLE.csv");
        return 1;
    }
    try {
        const table_report report = check_table(arguments[1]);
        const bool utf8 = default_encoding_is_utf8();
        if (!print_output(report_as_text(report, utf8), utf8)) {
            print_error_line("cannot write the report to standard output");
            return 1;
        }
        return 0;
    } catch (const std::exception& failure) {
        print_error_line(failure.what());
        return 1;
    }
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
    return !arguments.empty() && (is_nogui(arguments.front()) || is_check(arguments.front()));
}

int run_entry(const std::vector<std::filesystem::path>& arguments) {
    if (!arguments.empty() && is_check(arguments.front())) {
        return run_check(arguments);
    }
    if (asks_for_command_line(arguments)) {
        return run_command_line(arguments);
    }
    return run_dialog_mode(arguments);
}

}  // namespace toolbridge
