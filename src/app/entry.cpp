#include "app/entry.hpp"

#include <exception>
#include <string_view>

#include "conversion/conversion.hpp"
#include "conversion/conversion_error.hpp"
#include "conversion/length_unit.hpp"
#include "conversion/report_text.hpp"
#include "dialogs/dialog_mode.hpp"
#include "platform/code_page.hpp"
#include "platform/console_output.hpp"
#include "platform/file_access.hpp"
#include "update/library_update_run.hpp"
#include "update/table_update_preview.hpp"
#include "update/table_update_run.hpp"
#include "update/update_preview.hpp"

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

bool is_update(const std::filesystem::path& argument) {
    return is_option(argument, "--update");
}

bool is_table_update(const std::filesystem::path& argument) {
    return is_option(argument, "--update-table");
}

// Prints a report on standard output: status 0, or 1 when it cannot be written.
int print_report(const std::string& text, bool utf8) {
    if (!print_output(text, utf8)) {
        print_error_line("cannot write the report to standard output");
        return 1;
    }
    return 0;
}

bool is_help(const std::filesystem::path& argument) {
    return is_option(argument, "--help") || is_option(argument, "-h");
}

bool is_version(const std::filesystem::path& argument) {
    return is_option(argument, "--version");
}

// Every line fits a console of 80 columns, which would wrap a longer one.
constexpr std::string_view usage =
    "usage: toolbridge [TABLE.csv]\n"
    "           choose the table and the library in dialogs\n"
    "       toolbridge --nogui [--mm] TABLE.csv LIBRARY.csv\n"
    "           convert at once, without dialogs\n"
    "       toolbridge --update [--mm] TABLE.csv LIBRARY.csv [OUTPUT.csv]\n"
    "           update a library exported from the CAM system from the table\n"
    "       toolbridge --update-table LIBRARY.csv TABLE.csv OUTPUT.csv\n"
    "           write the library into a new table for the control, keeping every\n"
    "           length the machine measured\n"
    "       toolbridge --check [--mm] TABLE.csv [LIBRARY.csv]\n"
    "           print what a conversion (or an update) would do, and write nothing\n"
    "       toolbridge --check LIBRARY.csv TABLE.csv\n"
    "           print what --update-table would do, and write nothing\n"
    "       toolbridge --help | -h\n"
    "           print this help\n"
    "       toolbridge --version\n"
    "           print the version\n"
    "\n"
    "TABLE.csv is the tool table a PathPilot control exports, in inches (in\n"
    "millimetres with --mm); LIBRARY.csv is a Fusion tool library. Its cutting data\n"
    "(5000 rpm, 0.002 in or 0.0508 mm per tooth) is a starting point to set in the\n"
    "CAM system. With --update-table, TABLE.csv is the control's latest export and\n"
    "stays as its backup; its title gives the unit. Import OUTPUT.csv on the control\n"
    "before measuring anything there.\n"
    "Exit status: 0 when converted, updated or checked; 1 when a file cannot be read\n"
    "or written (the reason on standard error); 2 when dialog mode has no desktop.\n";

// Help and the version go to standard output, whatever the display, and end with
// status 0: asked for, they are the answer, not an error.
int print_and_succeed(std::string_view text) {
    if (!print_output(text, true)) {
        print_error_line("cannot write to standard output");
        return 1;
    }
    return 0;
}

// A command's paths and the table's unit: `--mm` anywhere after the mode's word says
// the table is in millimetres; without it the table is in inches, as always. One
// reading for every command, so `--mm` means the same wherever it is typed.
struct command {
    length_unit unit = length_unit::inches;
    std::vector<std::filesystem::path> paths;
};

command read_command(const std::vector<std::filesystem::path>& arguments) {
    command read;
    for (auto word = arguments.begin() + 1; word != arguments.end(); ++word) {
        if (is_option(*word, "--mm")) {
            read.unit = length_unit::millimeters;
        } else {
            read.paths.push_back(*word);
        }
    }
    return read;
}

// Command-line mode's one handler of failures: the message, and under it the line of
// help that dialog mode and the page show with it. With `table`, a table refused
// there may be a tool library given in its place, which the help then says.
int print_failure(const std::exception& failure, const std::filesystem::path* table = nullptr) {
    print_error_line(failure.what());
    if (const auto* refused = dynamic_cast<const conversion_error*>(&failure)) {
        const std::string help =
            table != nullptr ? help_for_refused_table_file(*refused, *table) : refused->help();
        if (!help.empty()) {
            print_error_line(help);
        }
    }
    return 1;
}

// The control's title says whether a table is in millimetres, and a table written
// back must stay in the unit its control runs in.
constexpr std::string_view no_unit_for_table_update =
    "toolbridge: --mm does not go with a library and a table: the table's title says "
    "whether it is in millimetres";

// What a conversion of the table would read, or with a library what an update of it
// would do, printed and nothing written: status 0 when the files convert, warnings or
// not; 1 with the conversion's message when they do not.
int run_check(const std::vector<std::filesystem::path>& arguments) {
    const command check = read_command(arguments);
    if (check.paths.empty()) {
        print_error_line("usage: toolbridge --check [--mm] TABLE.csv [LIBRARY.csv]");
        return 1;
    }
    const bool with_library = check.paths.size() >= 2;
    // A library first: what --update-table would write into the table.
    if (with_library && kind_of_file(check.paths[0]) == file_kind::tool_library) {
        if (check.unit == length_unit::millimeters) {
            print_error_line(no_unit_for_table_update);
            return 1;
        }
        try {
            const bool utf8 = default_encoding_is_utf8();
            return print_report(
                table_update_as_text(preview_table_update(check.paths[0], check.paths[1]), utf8),
                utf8);
        } catch (const std::exception& failure) {
            return print_failure(failure);
        }
    }
    try {
        const bool utf8 = default_encoding_is_utf8();
        if (with_library) {
            return print_report(
                preview_as_text(preview_update(check.paths[0], check.paths[1], check.unit), utf8),
                utf8);
        }
        return print_report(report_as_text(check_table(check.paths[0], check.unit), utf8), utf8);
    } catch (const std::exception& failure) {
        return print_failure(failure, with_library ? nullptr : &check.paths[0]);
    }
}

int run_command_line(const std::vector<std::filesystem::path>& arguments) {
    const command conversion = read_command(arguments);
    if (conversion.paths.size() < 2) {
        print_error_line("usage: toolbridge --nogui [--mm] TABLE.csv LIBRARY.csv");
        return 1;
    }
    try {
        // A library the CAM user tuned is updated (--update), never replaced unasked.
        refuse_to_replace_cam_export(conversion.paths[1]);
        // the count is not printed: stdout stays silent
        main(conversion.paths[0], conversion.paths[1], conversion.unit);
        return 0;
    } catch (const std::exception& failure) {
        return print_failure(failure, &conversion.paths[0]);
    }
}

// A library the CAM user tuned, updated from the table: written to OUTPUT, or in
// place of LIBRARY, as every library is written (complete, or not at all); standard
// output stays silent, as with --nogui (--check TABLE LIBRARY shows the preview).
int run_update(const std::vector<std::filesystem::path>& arguments) {
    const command update = read_command(arguments);
    if (update.paths.size() < 2) {
        print_error_line("usage: toolbridge --update [--mm] TABLE.csv LIBRARY.csv [OUTPUT.csv]");
        return 1;
    }
    try {
        const std::filesystem::path& library = update.paths[1];
        update_library(update.paths[0], library,
                       update.paths.size() >= 3 ? update.paths[2] : library, update.unit);
        return 0;
    } catch (const std::exception& failure) {
        return print_failure(failure);
    }
}

// A library written into the machine's table: a new table for the control in
// OUTPUT, never over the table (its backup) or the library. What it found, the
// summary with the table's export time and every warning (conflicts, tools to
// measure), goes to standard error, where it cannot pass unseen.
int run_table_update(const std::vector<std::filesystem::path>& arguments) {
    const command table_update = read_command(arguments);
    if (table_update.unit == length_unit::millimeters) {
        print_error_line(no_unit_for_table_update);
        return 1;
    }
    const std::vector<std::filesystem::path>& paths = table_update.paths;
    if (paths.size() < 3) {
        print_error_line("usage: toolbridge --update-table LIBRARY.csv TABLE.csv OUTPUT.csv");
        return 1;
    }
    const std::filesystem::path& library = paths[0];
    const std::filesystem::path& table = paths[1];
    if (kind_of_file(library) == file_kind::tool_table &&
        kind_of_file(table) == file_kind::tool_library) {
        const std::string table_name = path_for_message(library);
        const std::string library_name = path_for_message(table);
        print_error_line("Error during conversion: " + table_name + " is a tool table and " +
                         library_name +
                         " a tool library, the other way round: to write the "
                         "library into the table, run toolbridge --update-table " +
                         library_name + " " + table_name +
                         " OUTPUT.csv; to update the library from the table, toolbridge "
                         "--update " +
                         table_name + " " + library_name);
        return 1;
    }
    try {
        const table_update_preview preview = update_table(library, table, paths[2]);
        const std::string messages = table_update_messages(preview, default_encoding_is_utf8());
        std::string_view rest = messages;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            print_error_line(rest.substr(0, end));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        }
        return 0;
    } catch (const std::exception& failure) {
        return print_failure(failure);
    }
}

}  // namespace

bool asks_for_command_line(const std::vector<std::filesystem::path>& arguments) {
    if (arguments.empty()) {
        return false;
    }
    const std::filesystem::path& first = arguments.front();
    return is_nogui(first) || is_update(first) || is_table_update(first) || is_check(first) ||
           is_help(first) || is_version(first);
}

int run_entry(const std::vector<std::filesystem::path>& arguments) {
    if (arguments.empty()) {
        return run_dialog_mode(arguments);
    }
    const std::filesystem::path& first = arguments.front();
    if (is_help(first)) {
        return print_and_succeed(usage);
    }
    if (is_version(first)) {
        return print_and_succeed("toolbridge " TOOLBRIDGE_VERSION "\n");
    }
    if (is_update(first)) {
        return run_update(arguments);
    }
    if (is_table_update(first)) {
        return run_table_update(arguments);
    }
    if (is_check(first)) {
        return run_check(arguments);
    }
    if (is_nogui(first)) {
        return run_command_line(arguments);
    }
    return run_dialog_mode(arguments);
}

}  // namespace toolbridge
