#include "dialogs/run_gui.hpp"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <utility>

#include "conversion/conversion.hpp"
#include "conversion/conversion_error.hpp"
#include "conversion/report_text.hpp"
#include "platform/code_page.hpp"
#include "platform/file_access.hpp"

namespace toolbridge {

namespace {

// A box that lists forty warnings is read by nobody: the first ones show what is
// wrong, and the details hold them all.
constexpr std::size_t warnings_in_box = 10;
// The details pane holds the report of any real table whole (a machine's carousel
// has at most a thousand pockets); past this, a text box takes seconds to lay out
// and the details say how many rows they leave to `toolbridge --check`.
constexpr std::size_t rows_in_details = 10000;

// The conversion's message word for word, then its line of help, if any, after a
// blank line.
std::string with_help(const conversion_error& failure) {
    std::string text = failure.what();
    if (!failure.help().empty()) {
        text += "\n\n";
        text += failure.help();
    }
    return text;
}

file_dialog csv_dialog(std::string title, std::string default_extension) {
    return {std::move(title), "CSV Files", "*.csv", std::move(default_extension), {}, {}};
}

// Converts and shows the outcome. Whatever goes wrong here, in the conversion or
// in showing the success box, is the user's to read in the "Error" box; only a
// failure of that box itself leaves.
void convert_and_report(const desktop_services& desktop, const std::filesystem::path& input_file,
                        const std::filesystem::path& output_file) {
    try {
        table_report report;
        const std::size_t count = main(input_file, output_file, report, rows_in_details);
        const std::string converted =
            "Converted " + std::to_string(count) + " tools to " + path_for_message(output_file);
        if (report.warning_count == 0) {
            desktop.show_information(message_severity::information, "Success", converted, {});
        } else {
            // The report quotes the table in the system's encoding; the box speaks UTF-8.
            const bool utf8 = default_encoding_is_utf8();
            desktop.show_information(
                message_severity::warning, "Success",
                converted + system_text_to_utf8(warnings_excerpt(report, utf8)),
                system_text_to_utf8(report_as_text(report, utf8)));
        }
    } catch (const conversion_error& failure) {
        desktop.show_error("Error", with_help(failure));
    } catch (const std::exception& failure) {
        desktop.show_error("Error", failure.what());
    } catch (...) {
        desktop.show_error("Error", "Unknown error");
    }
}

}  // namespace

std::string warnings_excerpt(const table_report& report, bool utf8) {
    std::string text = "\n";
    const std::size_t shown = std::min(report.warnings.size(), warnings_in_box);
    for (std::size_t i = 0; i < shown; ++i) {
        text += '\n';
        text += shown_safely(report.warnings[i].text, utf8);
    }
    if (report.warning_count > shown) {
        text += "\nand ";
        text += std::to_string(report.warning_count - shown);
        text += " more";
    }
    return text;
}

std::filesystem::path suggested_library_name(const std::filesystem::path& table) {
    std::filesystem::path name = table.filename().stem();
    name += "-library.csv";
    return name;
}

void run_gui(const desktop_services& desktop, const std::filesystem::path& start_table) {
    file_dialog open_dialog = csv_dialog("Select Input PathPilot CSV", "");
    if (!start_table.empty()) {
        open_dialog.start_folder = start_table.parent_path();
        open_dialog.start_name = start_table.filename();
    }
    const std::filesystem::path input_file = desktop.choose_file_to_open(open_dialog);
    if (input_file.empty()) {
        return;
    }
    // Beside the table, where a library made from it is looked for first.
    file_dialog save_dialog = csv_dialog("Save Output Fusion CSV", ".csv");
    save_dialog.start_folder = input_file.parent_path();
    save_dialog.start_name = suggested_library_name(input_file);
    const std::filesystem::path output_file = desktop.choose_file_to_save(save_dialog);
    if (output_file.empty()) {
        return;
    }
    convert_and_report(desktop, input_file, output_file);
}

}  // namespace toolbridge
