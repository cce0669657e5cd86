#include "app/entry.hpp"

#include <exception>

#include "conversion/conversion.hpp"
#include "conversion/length_unit.hpp"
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

// A command's paths and the table's unit: `--mm` right after the mode's word says
// the table is in millimetres; without it the table is in inches, as always.
struct command {
    length_unit unit = length_unit::inches;
    std::vector<std::filesystem::path> paths;
};

command read_command(const std::vector<std::filesystem::path>& arguments) {
    command read;
    auto first_path = arguments.begin() + 1;
    if (first_path != arguments.end() && is_option(*first_path, "--mm")) {
        read.unit = length_unit::millimeters;
        ++first_path;
    }
    read.paths.assign(first_path, arguments.end());
    return read;
}

// What a conversion of the table would read, printed and nothing written: status 0
// when the table converts, warnings or not; 1 with the conversion's message when it
// does not.
int run_check(const std::vector<std::filesystem::path>& arguments) {
    const command check = read_command(arguments);
    if (check.paths.empty()) {
        print_error_line("usage: toolbridge --check [--mm] TABLE.csv");
        return 1;
    }
    try {
        const table_report report = check_table(check.paths[0], check.unit);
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
    const command conversion = read_command(arguments);
    if (conversion.paths.size() < 2) {
        print_error_line("usage: toolbridge --nogui [--mm] TABLE.csv LIBRARY.csv");
        return 1;
    }
    try {
        // the count is not printed: stdout stays silent
        main(conversion.paths[0], conversion.paths[1], conversion.unit);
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
