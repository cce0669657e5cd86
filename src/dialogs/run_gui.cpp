#include "dialogs/run_gui.hpp"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "conversion/conversion.hpp"
#include "conversion/conversion_error.hpp"
#include "conversion/report_text.hpp"
#include "dialogs/questions.hpp"
#include "platform/code_page.hpp"
#include "platform/file_access.hpp"
#include "platform/file_identity.hpp"
#include "update/library_update_run.hpp"
#include "update/table_update_run.hpp"
#include "update/update_preview.hpp"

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
std::string with_help(const conversion_error& failure, const std::string& help) {
    std::string text = failure.what();
    if (!help.empty()) {
        text += "\n\n";
        text += help;
    }
    return text;
}

file_dialog csv_dialog(std::string title, std::string default_extension) {
    return {std::move(title), "CSV Files", "*.csv", std::move(default_extension), {}, {}};
}

// Runs `action`, and shows whatever goes wrong in it in the "Error" box: a
// conversion's or an update's message word for word with its line of help, any
// other failure's own message. Dialog mode's one handler of failures. With `table`,
// a table refused there may be a tool library chosen in its place, which the help
// then says.
template <typename Action>
void reporting_failures(const desktop_services& desktop, const std::filesystem::path* table,
                        Action&& action) {
    try {
        action();
    } catch (const conversion_error& failure) {
        desktop.show_error(
            "Error",
            with_help(failure, table != nullptr ? help_for_refused_table_file(failure, *table)
                                                : failure.help()));
    } catch (const std::exception& failure) {
        desktop.show_error("Error", failure.what());
    } catch (...) {
        desktop.show_error("Error", "Unknown error");
    }
}

// A blank line, the first warnings, and "and N more" for the rest: what follows the
// first line of the "Success" box, in the warnings' own encoding.
template <typename WarningText>
std::string excerpt_of_warnings(std::size_t listed, std::size_t total, WarningText&& text_of,
                                bool utf8) {
    std::string text = "\n";
    const std::size_t shown = std::min(listed, warnings_in_box);
    for (std::size_t i = 0; i < shown; ++i) {
        text += '\n';
        text += shown_safely(text_of(i), utf8);
    }
    if (total > shown) {
        text += "\nand ";
        text += std::to_string(total - shown);
        text += " more";
    }
    return text;
}

// Converts and shows the outcome. Whatever goes wrong here, in the conversion or
// in showing the success box, is the user's to read in the "Error" box; only a
// failure of that box itself leaves.
void convert_and_report(const desktop_services& desktop, const std::filesystem::path& input_file,
                        const std::filesystem::path& output_file, length_unit unit) {
    reporting_failures(desktop, &input_file, [&] {
        table_report report;
        const std::size_t count = main(input_file, output_file, report, rows_in_details, unit);
        // An inch library is what everyone expects; a millimetre one is said.
        const std::string converted = "Converted " + std::to_string(count) + " tools to " +
                                      path_for_message(output_file) +
                                      (unit == length_unit::millimeters ? " (millimetres)" : "");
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
    });
}

// An update made before its question is asked, so that what the question shows is
// exactly what Update writes: the table and the library are read once.
struct prepared_update {
    std::optional<updated_library> updated;
    std::exception_ptr failure;  // why it could not be made: shown if Update is chosen
};

prepared_update prepare(const std::filesystem::path& input_file,
                        const std::filesystem::path& library_file, length_unit unit) {
    try {
        return {prepare_update(input_file, library_file, unit), nullptr};
    } catch (...) {
        return {std::nullopt, std::current_exception()};
    }
}

// The update question with what the update would do: its summary line (and how many
// warnings) under the question, the whole preview behind "Show details".
question update_question_for(const std::string& save_dialog_title,
                             const std::filesystem::path& library_file,
                             const prepared_update& prepared) {
    if (!prepared.updated) {
        return update_question(save_dialog_title, library_file);
    }
    const update_preview& preview = prepared.updated->preview;
    std::string outcome = update_summary(preview);
    if (!preview.warnings.empty()) {
        outcome += preview.warnings.size() == 1
                       ? "; 1 warning"
                       : "; " + std::to_string(preview.warnings.size()) + " warnings";
    }
    // The preview quotes both files in the system's encoding; the box speaks UTF-8.
    const bool utf8 = default_encoding_is_utf8();
    return update_question(save_dialog_title, library_file, outcome,
                           system_text_to_utf8(preview_as_text(preview, utf8)));
}

// Writes the update the user saw and shows the outcome: the update's summary line,
// the first of its warnings, and the whole preview in the details. Failures go to
// the "Error" box, as the conversion's do.
void update_and_report(const desktop_services& desktop, const std::filesystem::path& library_file,
                       const prepared_update& prepared) {
    reporting_failures(desktop, nullptr, [&] {
        if (prepared.failure) {
            std::rethrow_exception(prepared.failure);
        }
        write_updated_library(*prepared.updated, library_file, library_file);
        const update_preview& preview = prepared.updated->preview;
        const bool utf8 = default_encoding_is_utf8();
        std::string text =
            "Updated " + path_for_message(library_file) + ": " + update_summary(preview);
        if (!preview.warnings.empty()) {
            text += system_text_to_utf8(excerpt_of_warnings(
                preview.warnings.size(), preview.warnings.size(),
                [&](std::size_t i) -> std::string_view { return preview.warnings[i]; }, utf8));
        }
        desktop.show_information(
            preview.warnings.empty() ? message_severity::information : message_severity::warning,
            "Success", text, system_text_to_utf8(preview_as_text(preview, utf8)));
    });
}

// Whether most of the table's diameters read as millimetres, in a table whose title
// does not say so already (that one is read in millimetres, unasked). A table that
// cannot be read is not asked about: the conversion then says what is wrong with
// it, as always.
bool looks_metric(const std::filesystem::path& input_file) {
    try {
        // Nothing listed: the counts alone decide, and cost no memory for the rows.
        const table_report report = check_table(input_file, length_unit::inches, 0);
        return !report.unit_from_title && table_looks_metric(report);
    } catch (const conversion_error&) {
        return false;
    }
}

// The unit the table is read in and the library written in: inches, unless the
// table looks like millimetres and the user says so. Nothing when the user backs
// out.
std::optional<length_unit> choose_table_unit(const desktop_services& desktop,
                                             const std::filesystem::path& input_file) {
    if (!looks_metric(input_file)) {
        return length_unit::inches;
    }
    switch (static_cast<unit_answer>(desktop.ask(millimetre_question()))) {
        case unit_answer::millimetres:
            return length_unit::millimeters;
        case unit_answer::inches:
            return length_unit::inches;
        default:
            return std::nullopt;
    }
}

// The library file chosen, and the update to write into it rather than a new
// library.
struct library_choice {
    std::filesystem::path file;  // empty when the user backed out
    std::optional<prepared_update> update;
};

// The library file: the save dialog, beside the table, then the question before an
// existing file is written over: a tool library can be updated instead, and the
// question shows what the update would do.
library_choice choose_library_file(const desktop_services& desktop,
                                   const std::filesystem::path& input_file, length_unit unit) {
    // Beside the table, where a library made from it is looked for first.
    file_dialog save_dialog = csv_dialog("Save Output Fusion CSV", ".csv");
    save_dialog.start_folder = input_file.parent_path();
    save_dialog.start_name = suggested_library_name(input_file);
    for (;;) {
        const std::filesystem::path output_file = desktop.choose_file_to_save(save_dialog);
        std::error_code unknown;
        if (output_file.empty() || !std::filesystem::exists(output_file, unknown)) {
            return {output_file, std::nullopt};
        }
        if (is_tool_library(output_file)) {
            prepared_update prepared = prepare(input_file, output_file, unit);
            switch (static_cast<library_answer>(
                desktop.ask(update_question_for(save_dialog.title, output_file, prepared)))) {
                case library_answer::update:
                    return {output_file, std::move(prepared)};
                case library_answer::replace:
                    return {output_file, std::nullopt};
                default:
                    break;
            }
        } else if (desktop.ask(replace_question(save_dialog.title, output_file)) ==
                   static_cast<std::size_t>(replace_answer::replace)) {
            return {output_file, std::nullopt};
        }
        // No and Cancel lead back to the save dialog, at the same file, as the
        // desktop's own question does: another name is one edit away.
        save_dialog.start_folder = output_file.parent_path();
        save_dialog.start_name = output_file.filename();
    }
}

// The way back: a tool library chosen where the table goes is written into the
// machine's latest table, which the control then imports whole.

// The tool numbers of one outcome, "3, 7 and 12", the first twenty of them and how
// many more: a table filled from an empty one would otherwise list a thousand.
std::string numbers_with(const table_update_preview& preview, pocket_outcome outcome) {
    constexpr std::size_t numbers_in_box = 20;
    std::vector<std::string_view> numbers;
    for (const pocket_in_preview& tool : preview.tools) {
        if (tool.outcome == outcome) {
            numbers.push_back(tool.number);
        }
    }
    std::string list;
    const std::size_t shown = std::min(numbers.size(), numbers_in_box);
    for (std::size_t i = 0; i < shown; ++i) {
        list += i == 0 ? "" : (i + 1 == shown && shown == numbers.size() ? " and " : ", ");
        list += numbers[i];
    }
    if (numbers.size() > shown) {
        list += " and " + std::to_string(numbers.size() - shown) + " more";
    }
    return list;
}

// The "Success" box's text after the table is written: what was written and from
// which export, what importing it does, the conflicts left on the control and the
// new tools to measure, then the first warnings, which say why and what to do.
std::string table_written_text(const table_update_preview& preview,
                               const std::filesystem::path& output_file, bool utf8) {
    std::string text = "Wrote the new tool table to " + path_for_message(output_file) + "\n" +
                       table_update_heading(preview) +
                       "Importing it on the control replaces the control's whole tool table.";
    if (preview.conflicts != 0) {
        text += "\n\nConflicts, left as the control has them: tool" +
                std::string(preview.conflicts == 1 ? " " : "s ") +
                numbers_with(preview, pocket_outcome::conflict) + ".";
    }
    if (preview.added != 0) {
        text += std::string(preview.conflicts != 0 ? "\n" : "\n\n") +
                "Measure the lengths of the new tools on the control before using them: tool" +
                std::string(preview.added == 1 ? " " : "s ") +
                numbers_with(preview, pocket_outcome::added) + ".";
    }
    if (!preview.warnings.empty()) {
        text += system_text_to_utf8(excerpt_of_warnings(
            preview.warnings.size(), preview.warnings.size(),
            [&](std::size_t i) -> std::string_view { return preview.warnings[i]; }, utf8));
    }
    return text;
}

// Why the file chosen for the new table cannot be it, or nothing when it can.
std::optional<std::string> refusal_as_new_table(const std::filesystem::path& output_file,
                                                const std::filesystem::path& library_file,
                                                const std::filesystem::path& table_file) {
    const std::string name = path_for_message(output_file.filename());
    if (same_file(output_file, table_file)) {
        return name +
               " is the table the new one is made from, and your backup of the control's "
               "table.\nChoose another name for the new table.";
    }
    if (same_file(output_file, library_file)) {
        return name + " is the tool library.\nChoose another name for the new table.";
    }
    return std::nullopt;
}

// The file the new table goes to: the save dialog beside the table, offering a new
// name there. The table and the library are refused, saying why, and an existing
// file brings the replace question; both lead back to the save dialog.
std::filesystem::path choose_new_table_file(const desktop_services& desktop,
                                            const std::filesystem::path& library_file,
                                            const std::filesystem::path& table_file) {
    file_dialog save_dialog = csv_dialog("Save New PathPilot CSV", ".csv");
    save_dialog.start_folder = table_file.parent_path();
    save_dialog.start_name = suggested_table_name(table_file);
    for (;;) {
        const std::filesystem::path output_file = desktop.choose_file_to_save(save_dialog);
        std::error_code unknown;
        if (output_file.empty() || !std::filesystem::exists(output_file, unknown)) {
            return output_file;
        }
        if (const std::optional<std::string> refusal =
                refusal_as_new_table(output_file, library_file, table_file)) {
            desktop.show_error(save_dialog.title, *refusal);
        } else if (desktop.ask(replace_question(save_dialog.title, output_file)) ==
                   static_cast<std::size_t>(replace_answer::replace)) {
            return output_file;
        }
        save_dialog.start_folder = output_file.parent_path();
        save_dialog.start_name = output_file.filename();
    }
}

// Asks for the machine's latest table and the new table's file, writes the library
// into it and shows the outcome, the whole preview in the details. Cancelling either
// dialog ends silently; failures go to the "Error" box.
void write_library_into_table(const desktop_services& desktop,
                              const std::filesystem::path& library_file) {
    file_dialog open_dialog = csv_dialog("Select Latest PathPilot CSV", "");
    open_dialog.start_folder = library_file.parent_path();
    const std::filesystem::path table_file = desktop.choose_file_to_open(open_dialog);
    if (table_file.empty()) {
        return;
    }
    const std::filesystem::path output_file =
        choose_new_table_file(desktop, library_file, table_file);
    if (output_file.empty()) {
        return;
    }
    reporting_failures(desktop, nullptr, [&] {
        const table_update_preview preview = update_table(library_file, table_file, output_file);
        const bool utf8 = default_encoding_is_utf8();
        desktop.show_information(
            preview.warnings.empty() ? message_severity::information : message_severity::warning,
            "Success", table_written_text(preview, output_file, utf8),
            system_text_to_utf8(table_update_as_text(preview, utf8)));
    });
}

}  // namespace

std::filesystem::path suggested_table_name(const std::filesystem::path& table) {
    std::filesystem::path name = table.filename().stem();
    name += "-new.csv";
    return name;
}

std::string warnings_excerpt(const table_report& report, bool utf8) {
    return excerpt_of_warnings(
        report.warnings.size(), report.warning_count,
        [&](std::size_t i) -> std::string_view { return report.warnings[i].text; }, utf8);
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
    if (kind_of_file(input_file) == file_kind::tool_library) {
        write_library_into_table(desktop, input_file);
        return;
    }
    const std::optional<length_unit> unit = choose_table_unit(desktop, input_file);
    if (!unit) {
        return;
    }
    const library_choice output = choose_library_file(desktop, input_file, *unit);
    if (output.file.empty()) {
        return;
    }
    if (output.update) {
        update_and_report(desktop, output.file, *output.update);
    } else {
        convert_and_report(desktop, input_file, output.file, *unit);
    }
}

}  // namespace toolbridge
