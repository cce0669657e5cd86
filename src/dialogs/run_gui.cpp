#include "dialogs/run_gui.hpp"

#include <cstddef>
#include <exception>
#include <string>
#include <utility>

#include "conversion/conversion.hpp"
#include "platform/file_access.hpp"

namespace toolbridge {

namespace {

file_dialog csv_dialog(std::string title, std::string default_extension) {
    return {std::move(title), "CSV Files", "*.csv", std::move(default_extension)};
}

// Converts and shows the outcome. Whatever goes wrong here, in the conversion or
// in showing the success box, is the user's to read in the "Error" box; only a
// failure of that box itself leaves.
void convert_and_report(const desktop_services& desktop, const std::filesystem::path& input_file,
                        const std::filesystem::path& output_file) {
    try {
        const std::size_t count = main(input_file, output_file);
        desktop.show_information("Success", "Converted " + std::to_string(count) + " tools to " +
                                                path_for_message(output_file));
    } catch (const std::exception& failure) {
        desktop.show_error("Error", failure.what());
    } catch (...) {
        desktop.show_error("Error", "Unknown error");
    }
}

}  // namespace

void run_gui(const desktop_services& desktop) {
    const std::filesystem::path input_file =
        desktop.choose_file_to_open(csv_dialog("Select Input PathPilot CSV", ""));
    if (input_file.empty()) {
        return;
    }
    const std::filesystem::path output_file =
        desktop.choose_file_to_save(csv_dialog("Save Output Fusion CSV", ".csv"));
    if (output_file.empty()) {
        return;
    }
    convert_and_report(desktop, input_file, output_file);
}

}  // namespace toolbridge
