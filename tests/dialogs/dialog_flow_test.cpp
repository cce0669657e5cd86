// The dialog flow and the exit status of dialog mode against a scripted desktop:
// what each dialog and message box is asked, what the user answers, what is shown.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "conversion/conversion.hpp"
#include "dialogs/dialog_mode_on_desktop.hpp"
#include "dialogs/questions.hpp"
#include "dialogs/run_gui.hpp"
#include "dialogs/start_table.hpp"
#include "update/library_update_run.hpp"
#include "update/table_update_preview.hpp"
#include "update/table_update_run.hpp"
#include "update/update_preview.hpp"

namespace toolbridge {
namespace {

namespace fs = std::filesystem;

constexpr char table_header[] = "Tool,Description,Z Offset,Diameter,Wear Z,Wear D,RPM\n";
constexpr char one_tool[] = "1,1/2 4FL CARBIDE loc:1.25,3.5,0.5,0,0,0\n";
constexpr char no_desktop_advice[] =
    "; without a desktop, convert with: toolbridge --nogui TABLE.csv LIBRARY.csv\n";

// A desktop that answers from a script and writes down everything it was asked.
struct scripted_desktop {
    fs::path open_answer;
    // What the open dialog returns when it comes again (the machine's table, after a
    // library was chosen), in order; once they run out, it is cancelled.
    std::vector<fs::path> later_open_answers;
    fs::path save_answer;
    // What the save dialog returns when it comes again (after No to a question), in
    // order; once they run out, it is cancelled.
    std::vector<fs::path> later_save_answers;
    // The answers to the questions, in order, each the index of the button pressed.
    std::vector<std::size_t> answers;
    std::function<void()> when_information_shown = [] {};
    std::function<void()> when_asked = [] {};
    std::vector<file_dialog> dialogs;        // in the order shown
    std::vector<std::string> messages;       // "kind Title|Text", in the order shown
    std::vector<std::string> details_shown;  // the information boxes' details
    std::vector<question> questions;         // in the order asked

    desktop_services services() {
        return {
            [this, open_count = std::size_t{0}](const file_dialog& dialog) mutable {
                dialogs.push_back(dialog);
                const std::size_t later = open_count++;
                if (later == 0) {
                    return open_answer;
                }
                return later <= later_open_answers.size() ? later_open_answers[later - 1]
                                                          : fs::path();
            },
            [this, save_count = std::size_t{0}](const file_dialog& dialog) mutable {
                dialogs.push_back(dialog);
                const std::size_t later = save_count++;
                if (later == 0) {
                    return save_answer;
                }
                return later <= later_save_answers.size() ? later_save_answers[later - 1]
                                                          : fs::path();
            },
            [this](message_severity severity, std::string_view title, std::string_view text,
                   std::string_view details) {
                messages.push_back(
                    (severity == message_severity::warning ? "warning " : "information ") +
                    std::string(title) + "|" + std::string(text));
                details_shown.emplace_back(details);
                when_information_shown();
            },
            [this](std::string_view title, std::string_view text) {
                messages.push_back("error " + std::string(title) + "|" + std::string(text));
            },
            [this](const question& asked) {
                questions.push_back(asked);
                when_asked();
                if (answers.empty()) {
                    ADD_FAILURE() << "unexpected question: " << asked.text;
                    return asked.answers.size() - 1;
                }
                const std::size_t answer = answers.front();
                answers.erase(answers.begin());
                return answer;
            },
        };
    }
};

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class dialog_flow : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("toolbridge-dialog-flow-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        desktop.open_answer = folder / "table.csv";
        desktop.save_answer = folder / "library.csv";
    }
    void TearDown() override { fs::remove_all(folder); }

    void write_table(const std::string& content) {
        std::ofstream(desktop.open_answer, std::ios::binary) << content;
    }

    // Runs dialog mode on the scripted desktop and checks it ended with status 0 and
    // nothing on standard error.
    void run_dialog_mode(const fs::path& start_table = {}) {
        std::ostringstream errors;
        const int status = run_dialog_mode_on(
            [this](const desktop_user& use) { use(desktop.services()); }, errors, start_table);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(errors.str(), "");
    }

    std::vector<fs::path> files_in_folder() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            files.push_back(entry.path().filename());
        }
        return files;
    }

    fs::path folder;
    scripted_desktop desktop;
};

TEST_F(dialog_flow, asks_for_a_table_then_a_library_with_the_csv_filter) {
    write_table(std::string(table_header) + one_tool);
    run_dialog_mode();
    ASSERT_EQ(desktop.dialogs.size(), 2u);
    EXPECT_EQ(desktop.dialogs[0].title, "Select Input PathPilot CSV");
    EXPECT_EQ(desktop.dialogs[1].title, "Save Output Fusion CSV");
    for (const file_dialog& dialog : desktop.dialogs) {
        EXPECT_EQ(dialog.filter_label, "CSV Files");
        EXPECT_EQ(dialog.filter_pattern, "*.csv");
    }
    EXPECT_EQ(desktop.dialogs[0].default_extension, "");
    EXPECT_EQ(desktop.dialogs[1].default_extension, ".csv");
}

TEST_F(dialog_flow, a_table_given_at_start_is_offered_and_the_library_is_suggested_beside_it) {
    fs::create_directories(folder / "tables");
    const fs::path given = folder / "tables" / "mill.csv";
    std::ofstream(given, std::ios::binary) << table_header << one_tool;
    desktop.open_answer = given;
    run_dialog_mode(given);
    ASSERT_EQ(desktop.dialogs.size(), 2u);
    EXPECT_EQ(desktop.dialogs[0].start_folder, folder / "tables");
    EXPECT_EQ(desktop.dialogs[0].start_name, "mill.csv");
    EXPECT_EQ(desktop.dialogs[1].start_folder, folder / "tables");
    EXPECT_EQ(desktop.dialogs[1].start_name, "mill-library.csv");
}

TEST_F(dialog_flow, the_save_dialog_starts_beside_the_table_chosen_not_the_one_given) {
    write_table(std::string(table_header) + one_tool);  // folder/table.csv, the one chosen
    fs::create_directories(folder / "elsewhere");
    const fs::path given = folder / "elsewhere" / "other.csv";
    std::ofstream(given, std::ios::binary) << table_header;
    for (const fs::path& start_table : {fs::path(), given}) {
        SCOPED_TRACE(start_table);
        desktop.dialogs.clear();
        fs::remove(desktop.save_answer);
        run_dialog_mode(start_table);
        ASSERT_EQ(desktop.dialogs.size(), 2u);
        EXPECT_EQ(desktop.dialogs[0].start_folder, start_table.parent_path());
        EXPECT_EQ(desktop.dialogs[0].start_name, start_table.filename());
        EXPECT_EQ(desktop.dialogs[1].start_folder, folder);
        EXPECT_EQ(desktop.dialogs[1].start_name, "table-library.csv");
    }
}

TEST(suggested_library_name, adds_library_to_the_table_name_and_never_repeats_it) {
    const std::vector<std::pair<fs::path, fs::path>> cases{
        {"/shop/mill.csv", "mill-library.csv"},
        {"mill.CSV", "mill-library.csv"},
        {"/shop/mill", "mill-library.csv"},
        {"/shop/tools.2024.csv", "tools.2024-library.csv"},
        {"/shop/library.csv", "library-library.csv"},
        {"/shop/Werkzeug ø.csv", "Werkzeug ø-library.csv"},
    };
    for (const auto& [table, expected] : cases) {
        EXPECT_EQ(suggested_library_name(table), expected) << table;
    }
}

TEST(table_given_at_start, is_the_first_argument_when_it_names_an_existing_file) {
    const fs::path folder = fs::temp_directory_path() / "toolbridge-start-table";
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    std::ofstream(folder / "sub" / "mill.csv") << table_header;
    const fs::path table = folder / "sub" / "mill.csv";
    struct start {
        const char* what;
        std::vector<fs::path> arguments;
        fs::path expected;
    };
    const std::vector<start> starts{
        {"no argument", {}, {}},
        {"an existing file", {table}, table},
        {"an existing file, then anything", {table, "--nogui", "x"}, table},
        {"a path to clean up", {folder / "sub" / ".." / "sub" / "mill.csv"}, table},
        {"a folder", {folder / "sub"}, {}},
        {"a missing file", {folder / "missing.csv"}, {}},
        {"an option", {"--help"}, {}},
        {"an empty argument", {""}, {}},
        {"the file second", {"--help", table}, {}},
    };
    for (const start& each : starts) {
        EXPECT_EQ(table_given_at_start(each.arguments), each.expected) << each.what;
    }
    // Typed in a prompt: relative to the current folder, and offered with its folder.
    const fs::path was = fs::current_path();
    fs::current_path(folder);
    EXPECT_EQ(table_given_at_start({"sub/mill.csv"}), table);
    fs::current_path(was);
    fs::remove_all(folder);
}

TEST_F(dialog_flow, cancelling_the_open_dialog_ends_without_another_dialog_or_file) {
    write_table(std::string(table_header) + one_tool);
    desktop.open_answer.clear();
    run_dialog_mode();
    EXPECT_EQ(desktop.dialogs.size(), 1u);
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(files_in_folder(), std::vector<fs::path>{"table.csv"});
}

TEST_F(dialog_flow, cancelling_the_save_dialog_ends_without_a_message_or_file) {
    write_table(std::string(table_header) + one_tool);
    desktop.save_answer.clear();
    run_dialog_mode();
    EXPECT_EQ(desktop.dialogs.size(), 2u);
    EXPECT_TRUE(desktop.messages.empty());
    EXPECT_EQ(files_in_folder(), std::vector<fs::path>{"table.csv"});
}

TEST_F(dialog_flow, reports_the_count_and_the_path_as_the_dialog_returned_it) {
    struct outcome {
        std::string table;
        std::string count;
    };
    for (const outcome& expected :
         {outcome{std::string(table_header) + one_tool, "1"}, outcome{table_header, "0"}}) {
        SCOPED_TRACE(expected.table);
        desktop.messages.clear();
        fs::remove(folder / "library.csv");
        write_table(expected.table);
        // Not a clean path: the text repeats it as the dialog gave it.
        desktop.save_answer = folder / "." / "library.csv";
        run_dialog_mode();
        EXPECT_EQ(desktop.messages,
                  std::vector<std::string>{"information Success|Converted " + expected.count +
                                           " tools to " + desktop.save_answer.string()});
        EXPECT_EQ(desktop.details_shown.back(), "");
        EXPECT_TRUE(fs::exists(folder / "library.csv"));
    }
}

// Warnings follow the unchanged first line, ten at most, under the warning icon, and
// the whole report is in the details; without warnings the box is as it always was
// (checked above).
TEST_F(dialog_flow, warnings_follow_the_count_and_the_report_is_in_the_details) {
    std::string table = std::string(table_header) + one_tool;
    for (int pocket = 2; pocket <= 13; ++pocket) {
        table += std::to_string(pocket) + ",lost tool,3,0.5O,0,0,0\n";
    }
    write_table(table);
    run_dialog_mode();
    std::string expected =
        "warning Success|Converted 1 tools to " + desktop.save_answer.string() + "\n";
    for (int line = 3; line <= 12; ++line) {
        expected += "\nwarning: line " + std::to_string(line) + ": tool " +
                    std::to_string(line - 1) +
                    " left out: diameter \"0.5O\" is not a number; correct the table to convert it";
    }
    expected += "\nand 2 more";
    EXPECT_EQ(desktop.messages, std::vector<std::string>{expected});
    ASSERT_EQ(desktop.details_shown.size(), 1u);
    EXPECT_TRUE(desktop.details_shown[0].starts_with(
        "1 tool to save; no empty pockets; 12 warnings; lengths in inches\n\nwarning: line 3: "))
        << desktop.details_shown[0];
    EXPECT_NE(
        desktop.details_shown[0].find("\n  14  13    left out: diameter \"0.5O\" is not a number"),
        std::string::npos)
        << desktop.details_shown[0];
}

// Any file that is there already: the question the desktop's own save dialog asks,
// in its words. No brings the save dialog back at that file, as the desktop's does.
TEST_F(dialog_flow, an_existing_file_gets_the_replace_question_and_no_brings_the_dialog_back) {
    struct answer {
        const char* what;
        std::vector<std::size_t> answers;
        std::vector<fs::path> later_save_answers;
        std::vector<std::string> written;  // library.csv, then other.csv ("" for none)
    };
    const std::string converted = "Converted 1 tools to ";
    const std::vector<answer> cases{
        {"Yes", {0}, {}, {"new", ""}},
        {"No, then cancel", {1}, {}, {"keep me", ""}},
        {"No, then another name", {1}, {"other.csv"}, {"keep me", "new"}},
        {"No, then the same name and Yes", {1, 0}, {"library.csv"}, {"new", ""}},
    };
    for (const answer& each : cases) {
        SCOPED_TRACE(each.what);
        write_table(std::string(table_header) + one_tool);
        std::ofstream(folder / "library.csv", std::ios::binary) << "keep me";
        fs::remove(folder / "other.csv");
        desktop.dialogs.clear();
        desktop.questions.clear();
        desktop.answers = each.answers;
        desktop.later_save_answers.clear();
        for (const fs::path& name : each.later_save_answers) {
            desktop.later_save_answers.push_back(folder / name);
        }
        run_dialog_mode();
        ASSERT_GE(desktop.questions.size(), 1u);
        const question& asked = desktop.questions[0];
        EXPECT_EQ(asked.title, "Save Output Fusion CSV");
        EXPECT_EQ(asked.text, "library.csv already exists.\nDo you want to replace it?");
        EXPECT_EQ(asked.answers, (std::vector<std::string>{"&Yes", "&No"}));
        EXPECT_EQ(asked.default_answer, 1u);
        EXPECT_EQ(asked.icon, question_icon::warning);
        EXPECT_EQ(desktop.questions.size(), each.answers.size());
        EXPECT_EQ(desktop.dialogs.size(), 2 + each.answers.size() - (each.answers.back() == 0));
        if (desktop.dialogs.size() > 2) {
            EXPECT_EQ(desktop.dialogs[2].title, "Save Output Fusion CSV");
            EXPECT_EQ(desktop.dialogs[2].start_folder, folder);
            EXPECT_EQ(desktop.dialogs[2].start_name, "library.csv");
        }
        const std::string library = read_file(folder / "library.csv");
        EXPECT_EQ(library == "keep me" ? "keep me" : "new", each.written[0]);
        EXPECT_EQ(fs::exists(folder / "other.csv") ? "new" : "", each.written[1]);
    }
}

// A tool library chosen in the save dialog: the question shows what an update would
// do; Update writes exactly that (a table changed while the question is open changes
// nothing), bringing the table into the library and keeping the rest; Replace writes
// a new one, Cancel brings the save dialog back.
TEST_F(dialog_flow, an_existing_library_can_be_updated_replaced_or_chosen_again) {
    // The library made from an older table; the machine has since changed tool 1's
    // diameter, taken out tool 3 and gained tool 2.
    write_table(std::string(table_header) + one_tool + "3,1/4 DRILL HSS,4,0.25,0,0,0\n");
    const fs::path old_library = folder / "old-library.csv";
    main(desktop.open_answer, old_library);
    const std::string new_table = std::string(table_header) +
                                  "1,1/2 4FL CARBIDE loc:1.25,3.5,0.501,0,0,0\n"
                                  "2,3/8 BALL 2FL,2.75,0.375,0,0,0\n";
    write_table(new_table);
    const fs::path reference = folder / "reference.csv";
    const update_preview preview = update_library(desktop.open_answer, old_library, reference);
    ASSERT_EQ(update_summary(preview), "1 new, 1 changed, 0 unchanged, 1 only in the library");
    main(desktop.open_answer, folder / "replaced.csv");
    const std::string updated = read_file(reference);
    const std::string replaced = read_file(folder / "replaced.csv");
    const std::string old = read_file(old_library);
    ASSERT_NE(updated, old);
    ASSERT_NE(updated, replaced);

    struct answer {
        library_answer pressed;
        std::string written;
        std::string message;
    };
    const std::string library = desktop.save_answer.string();
    // The update warns about the changed diameter, under the warning icon.
    for (const answer& each : {answer{library_answer::update, updated,
                                      "warning Success|Updated " + library +
                                          ": 1 new, 1 changed, 0 unchanged, 1 only in the library"},
                               answer{library_answer::replace, replaced,
                                      "information Success|Converted 2 tools to " + library},
                               answer{library_answer::choose_again, old, ""}}) {
        SCOPED_TRACE(static_cast<int>(each.pressed));
        fs::copy_file(old_library, desktop.save_answer, fs::copy_options::overwrite_existing);
        desktop.dialogs.clear();
        desktop.questions.clear();
        desktop.messages.clear();
        desktop.details_shown.clear();
        desktop.answers = {static_cast<std::size_t>(each.pressed)};
        // The table the conversion of Replace reads; an update was read before.
        write_table(new_table);
        desktop.when_asked = [&] {
            if (each.pressed == library_answer::update) {
                write_table(std::string(table_header) + "9,OTHER,3,0.1,0,0,0\n");
            }
        };
        run_dialog_mode();
        ASSERT_EQ(desktop.questions.size(), 1u);
        const question& asked = desktop.questions[0];
        EXPECT_EQ(asked.title, "Save Output Fusion CSV");
        EXPECT_EQ(asked.text,
                  "library.csv already exists and is a tool library.\nUpdate it from the table, "
                  "keeping what the CAM system holds for the tools still in the table (presets, "
                  "feeds, holders), or replace it with a new library?\n\nUpdating it: 1 new, 1 "
                  "changed, 0 unchanged, 1 only in the library; 1 warning");
        EXPECT_EQ(asked.details, preview_as_text(preview, true));
        EXPECT_EQ(asked.answers, (std::vector<std::string>{"&Update", "&Replace", "Cancel"}));
        EXPECT_EQ(asked.default_answer, 0u);
        EXPECT_EQ(asked.icon, question_icon::warning);
        EXPECT_EQ(read_file(desktop.save_answer), each.written);
        if (each.message.empty()) {
            // The save dialog again at that file, then cancelled.
            ASSERT_EQ(desktop.dialogs.size(), 3u);
            EXPECT_EQ(desktop.dialogs[2].start_name, "library.csv");
            EXPECT_TRUE(desktop.messages.empty());
            continue;
        }
        EXPECT_EQ(desktop.dialogs.size(), 2u);
        ASSERT_EQ(desktop.messages.size(), 1u);
        // The update's warnings (the changed diameter) follow its summary line.
        EXPECT_TRUE(desktop.messages[0].starts_with(each.message)) << desktop.messages[0];
        if (each.pressed == library_answer::update) {
            ASSERT_FALSE(preview.warnings.empty());
            EXPECT_EQ(desktop.messages[0], each.message + "\n\n" + preview.warnings[0]);
            EXPECT_EQ(desktop.details_shown[0], preview_as_text(preview, true));
        }
    }
}

// A library that cannot be updated (a row wider than its header): the Error box
// names it, and the file is left as it was.
TEST_F(dialog_flow, a_library_that_cannot_be_updated_is_reported_and_left_alone) {
    write_table(std::string(table_header) + one_tool);
    main(desktop.open_answer, desktop.save_answer);
    std::string broken = read_file(desktop.save_answer) + "\"1\",\"2\"";
    for (int field = 0; field < 200; ++field) {
        broken += ",\"x\"";
    }
    broken += "\r\n";
    std::ofstream(desktop.save_answer, std::ios::binary) << broken;
    desktop.answers = {static_cast<std::size_t>(library_answer::update)};
    run_dialog_mode();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_TRUE(desktop.messages[0].starts_with("error Error|Error during conversion: "))
        << desktop.messages[0];
    EXPECT_EQ(read_file(desktop.save_answer), broken);
}

// A table whose diameters read as millimetres: asked once, after the open dialog and
// before the save dialog, and converted in the unit chosen, as --mm would or would
// not; Cancel ends there.
TEST_F(dialog_flow, a_metric_table_is_asked_about_and_converted_in_the_unit_chosen) {
    const fs::path fixture =
        fs::path(TOOLBRIDGE_SOURCE_DIR) / "tests/end_to_end/cases/millimetre_table";
    write_table(read_file(fixture / "table.csv"));
    const fs::path inch_library = folder / "inches.csv";
    main(desktop.open_answer, inch_library);
    const std::string in_inches = read_file(inch_library);
    fs::remove(inch_library);
    struct answer {
        unit_answer pressed;
        std::string library;  // "" for none
    };
    for (const answer& each :
         {answer{unit_answer::millimetres, read_file(fixture / "expected.csv")},
          answer{unit_answer::inches, in_inches}, answer{unit_answer::cancel, ""}}) {
        SCOPED_TRACE(static_cast<int>(each.pressed));
        fs::remove(desktop.save_answer);
        desktop.dialogs.clear();
        desktop.questions.clear();
        desktop.messages.clear();
        desktop.answers = {static_cast<std::size_t>(each.pressed)};
        run_dialog_mode();
        ASSERT_EQ(desktop.questions.size(), 1u);
        const question& asked = desktop.questions[0];
        EXPECT_EQ(asked.title, "Table Unit");
        EXPECT_EQ(asked.text,
                  "This table looks like millimetres (most diameters are between 3 and 25). "
                  "Write a millimetre library?");
        EXPECT_EQ(asked.answers, (std::vector<std::string>{"&Millimetres", "&Inches", "Cancel"}));
        EXPECT_EQ(asked.default_answer, 0u);
        EXPECT_EQ(asked.icon, question_icon::question);
        if (each.library.empty()) {
            EXPECT_EQ(desktop.dialogs.size(), 1u);
            EXPECT_TRUE(desktop.messages.empty());
            EXPECT_EQ(files_in_folder(), std::vector<fs::path>{"table.csv"});
            continue;
        }
        EXPECT_EQ(desktop.dialogs.size(), 2u);
        EXPECT_EQ(read_file(desktop.save_answer), each.library);
        ASSERT_EQ(desktop.messages.size(), 1u);
        // Under the warning icon either way: in inches every diameter is warned about,
        // and in millimetres the face mill's maximum of 3500 rpm.
        // A millimetre library is said; an inch one keeps its words.
        EXPECT_TRUE(desktop.messages[0].starts_with(
            "warning Success|Converted 6 tools to " + desktop.save_answer.string() +
            (each.pressed == unit_answer::millimetres ? " (millimetres)\n" : "\n")))
            << desktop.messages[0];
    }
}

// A table whose title says metric is read in millimetres unasked, as --mm reads the
// same rows: its diameters look like millimetres, and no question comes.
TEST_F(dialog_flow, a_table_whose_title_says_metric_is_converted_in_millimetres_unasked) {
    const fs::path fixture =
        fs::path(TOOLBRIDGE_SOURCE_DIR) / "tests/end_to_end/cases/millimetre_table";
    std::string table = read_file(fixture / "table.csv");
    table.replace(0, table.find('\n'), "Mill Tool Table (metric),2026-12-17 10:00:00.1 - v1,x");
    write_table(table);
    run_dialog_mode();
    EXPECT_TRUE(desktop.questions.empty());
    EXPECT_EQ(read_file(desktop.save_answer), read_file(fixture / "expected.csv"));
}

// Inch tables, a few large face mills among them, and tables that cannot be read,
// are never asked about (a question not in the script fails the test).
TEST_F(dialog_flow, a_table_that_does_not_look_metric_is_not_asked_about) {
    for (const std::string& table :
         {std::string(table_header) + one_tool + "2,FACE MILL,4,4,0,0,0\n3,FACE,4,63,0,0,0\n",
          std::string(table_header) + "1,EM,50,10,0,0,0\n2,EM,50,0.5,0,0,0\n",
          std::string(table_header) + "1,EM,50,10,0,0,0,extra\n2,EM,50,12,0,0,0\n"}) {
        SCOPED_TRACE(table);
        write_table(table);
        fs::remove(desktop.save_answer);
        desktop.dialogs.clear();
        run_dialog_mode();
        EXPECT_TRUE(desktop.questions.empty());
        EXPECT_EQ(desktop.dialogs.size(), 2u);
    }
}

// The conversion's message word for word, as the command line prints it, and a line
// of help under it where the message alone does not say what to do.
TEST_F(dialog_flow, a_refused_table_shows_the_conversion_error_and_its_help_line) {
    struct refused {
        std::string table;
        std::string text;
    };
    const std::vector<refused> cases{
        {"",
         "Error during conversion: \n\n"
         "The file is empty: choose the tool table that PathPilot exported."},
        {std::string("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"),
         "Error during conversion: " + desktop.open_answer.string() +
             ": line 2, column 2: byte 0xE2 is not valid text in the system's encoding\n\n"
             "This file is a PDF document, not a table: choose the tool table that PathPilot "
             "exported (CSV)."},
        {std::string(table_header) + "1,a,1,0.5,0,0,0,\n",
         "Error during conversion: " + desktop.open_answer.string() +
             ": line 2 has 8 fields; a tool table row has 7"},
    };
    for (const refused& each : cases) {
        SCOPED_TRACE(each.text);
        desktop.messages.clear();
        write_table(each.table);
        run_dialog_mode();
        EXPECT_EQ(desktop.messages, std::vector<std::string>{"error Error|" + each.text});
        EXPECT_FALSE(fs::exists(desktop.save_answer));
    }
}

// A row of the table of mistakes that the command line, the node runner, dialog mode
// and the page share (tests/fixtures/mistakes/mistakes.tsv).
struct mistake {
    std::string files;
    std::string message;
    std::string help;
};

const fs::path mistakes_folder = fs::path(TOOLBRIDGE_SOURCE_DIR) / "tests/fixtures/mistakes";

std::vector<mistake> mistakes_in(std::string_view front_end) {
    std::ifstream rows(mistakes_folder / "mistakes.tsv");
    std::vector<mistake> found;
    for (std::string row; std::getline(rows, row);) {
        std::vector<std::string> fields;
        std::istringstream cells(row);
        for (std::string cell; std::getline(cells, cell, '\t');) {
            fields.push_back(cell);
        }
        fields.resize(4);
        if (fields[0] == front_end) {
            found.push_back({fields[1], fields[2], fields[3]});
        }
    }
    return found;
}

// Each file's name in a message, as dialog mode shows it: its whole path.
std::string with_paths(std::string message, const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(mistakes_folder)) {
        const std::string name = entry.path().filename().string();
        for (std::size_t at = message.find(name); at != std::string::npos;
             at = message.find(name, at + 1)) {
            if (at == 0 || message[at - 1] != '/') {
                const std::string path = (folder / name).string();
                message.replace(at, name.size(), path);
                at += path.size() - 1;
            }
        }
    }
    return message;
}

// The table chosen, and the file chosen to save to (out.csv when the row names none):
// the Error box shows the message and its line of help, and every file stays as it
// was, a file saved over included (replaced, or updated when it is a library).
TEST_F(dialog_flow, each_mistake_shows_its_message_and_help_and_writes_nothing) {
    const std::vector<mistake> mistakes = mistakes_in("dialogs");
    ASSERT_FALSE(mistakes.empty());
    for (const mistake& each : mistakes) {
        SCOPED_TRACE(each.files);
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::vector<fs::path> fixtures;
        for (const auto& entry : fs::directory_iterator(mistakes_folder)) {
            fs::copy_file(entry.path(), folder / entry.path().filename());
            fixtures.push_back(entry.path().filename());
        }
        std::istringstream words(each.files);
        std::string table;
        std::string save = "out.csv";
        words >> table >> save;
        desktop = scripted_desktop{};
        desktop.open_answer = folder / table;
        desktop.save_answer = folder / save;
        if (fs::exists(desktop.save_answer)) {
            desktop.answers = {0};  // Yes to replace it, or Update for a library
        }
        run_dialog_mode();
        EXPECT_EQ(desktop.messages,
                  std::vector<std::string>{"error Error|" + with_paths(each.message, folder) +
                                           (each.help.empty() ? "" : "\n\n" + each.help)});
        for (const fs::path& name : fixtures) {
            EXPECT_EQ(read_file(folder / name), read_file(mistakes_folder / name)) << name;
        }
        EXPECT_EQ(files_in_folder().size(), fixtures.size());
    }
}

TEST_F(dialog_flow, a_failing_success_box_is_reported_in_the_error_box) {
    write_table(std::string(table_header) + one_tool);
    desktop.when_information_shown = [] { throw std::runtime_error("the box would not open"); };
    run_dialog_mode();
    ASSERT_EQ(desktop.messages.size(), 2u);
    EXPECT_EQ(desktop.messages[1], "error Error|the box would not open");
}

// The way back: a library chosen first, then the machine's table and the new table.
class dialog_flow_way_back : public dialog_flow {
  protected:
    void SetUp() override {
        dialog_flow::SetUp();
        // The library made by the conversion: tool 1 as the machine has it, tool 2
        // another tool than the machine's, tool 3 for the empty pocket.
        write_table(std::string(table_header) + one_tool +
                    "2,3/8 BALL 2FL,2.75,0.375,0,0,0\n3,1/8 2FL,2,0.125,0,0,0\n");
        library = folder / "library.csv";
        main(desktop.open_answer, library);
        fs::remove(desktop.open_answer);
        fs::create_directories(folder / "control");
        table = folder / "control" / "tools.csv";
        std::ofstream(table, std::ios::binary) << machine_table;
        desktop.open_answer = library;
        desktop.later_open_answers = {table};
        desktop.save_answer = folder / "control" / "tools-new.csv";
    }

    static constexpr char machine_table[] =
        "Mill Tool Table,2026-12-17 10:00:00.123456 - v1,This must be the first row - do not "
        "edit\r\n"
        "Tool number,Description,Z offset,Diameter,Z offset wear,Diameter wear,Max RPM\r\n"
        "1,1/2 4FL CARBIDE loc:1.25,3.5000000,0.5000000,0.0000000,0.0000000,0.0\r\n"
        "2,1/4 DRILL HSS,4.0000000,0.2500000,0.0000000,0.0000000,0.0\r\n"
        "3,,0.0000000,0.0000000,0.0000000,0.0000000,0.0\r\n";

    fs::path library;
    fs::path table;
};

TEST_F(dialog_flow_way_back, asks_for_the_table_and_the_new_file_and_says_what_to_do_next) {
    const fs::path reference = folder / "reference.csv";
    const table_update_preview preview = update_table(library, table, reference);
    ASSERT_EQ(preview.warnings.size(), 3u);  // the conflict, the new tool, tools 4 to 1000
    run_dialog_mode();

    ASSERT_EQ(desktop.dialogs.size(), 3u);
    EXPECT_EQ(desktop.dialogs[0].title, "Select Input PathPilot CSV");
    const file_dialog& table_dialog = desktop.dialogs[1];
    EXPECT_EQ(table_dialog.title, "Select Latest PathPilot CSV");
    EXPECT_EQ(table_dialog.start_folder, folder);
    EXPECT_EQ(table_dialog.start_name, "");
    EXPECT_EQ(table_dialog.default_extension, "");
    const file_dialog& save_dialog = desktop.dialogs[2];
    EXPECT_EQ(save_dialog.title, "Save New PathPilot CSV");
    EXPECT_EQ(save_dialog.start_folder, folder / "control");
    EXPECT_EQ(save_dialog.start_name, "tools-new.csv");
    EXPECT_EQ(save_dialog.default_extension, ".csv");
    for (const file_dialog& dialog : desktop.dialogs) {
        EXPECT_EQ(dialog.filter_label, "CSV Files");
        EXPECT_EQ(dialog.filter_pattern, "*.csv");
    }
    EXPECT_TRUE(desktop.questions.empty());  // no millimetre question for a library

    EXPECT_EQ(read_file(desktop.save_answer), read_file(reference));
    EXPECT_EQ(read_file(table), machine_table);
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0],
              "warning Success|Wrote the new tool table to " + desktop.save_answer.string() +
                  "\n1 new, 0 changed, 1 unchanged, 1 conflict, 0 not written, from the table "
                  "exported 2026-12-17 10:00:00\n"
                  "Import the new table before measuring anything on the control, or export "
                  "the table again: a tool measured since the export would get its old length "
                  "back.\n"
                  "Importing it on the control replaces the control's whole tool table.\n\n"
                  "Conflicts, left as the control has them: tool 2.\n"
                  "Measure the lengths of the new tools on the control before using them: "
                  "tool 3.\n\n" +
                  preview.warnings[0] + "\n" + preview.warnings[1] + "\n" + preview.warnings[2]);
    EXPECT_EQ(desktop.details_shown[0], table_update_as_text(preview, true));
}

// The library or the table chosen as the new table: refused in a box that says why,
// and the save dialog comes back at that file; nothing is written over.
TEST_F(dialog_flow_way_back, the_table_and_the_library_are_refused_as_the_new_table) {
    const std::string library_bytes = read_file(library);
    desktop.save_answer = table;
    desktop.later_save_answers = {folder / "control" / "." / "tools.csv", library,
                                  folder / "control" / "safe.csv"};
    run_dialog_mode();
    const std::string refused_table =
        "error Save New PathPilot CSV|tools.csv is the table the new one is made from, and "
        "your backup of the control's table.\nChoose another name for the new table.";
    const std::string refused_library =
        "error Save New PathPilot CSV|library.csv is the tool library.\nChoose another name "
        "for the new table.";
    ASSERT_EQ(desktop.messages.size(), 4u);
    EXPECT_EQ(desktop.messages[0], refused_table);
    EXPECT_EQ(desktop.messages[1], refused_table);
    EXPECT_EQ(desktop.messages[2], refused_library);
    EXPECT_TRUE(desktop.messages[3].starts_with("warning Success|Wrote the new tool table to " +
                                                (folder / "control" / "safe.csv").string()))
        << desktop.messages[3];
    ASSERT_EQ(desktop.dialogs.size(), 6u);
    EXPECT_EQ(desktop.dialogs[3].start_name, "tools.csv");
    EXPECT_EQ(desktop.dialogs[5].start_name, "library.csv");
    EXPECT_EQ(desktop.dialogs[5].start_folder, folder);
    EXPECT_EQ(read_file(table), machine_table);
    EXPECT_EQ(read_file(library), library_bytes);
    EXPECT_TRUE(desktop.questions.empty());
}

// Backing out of the table's dialog, the save dialog or the replace question writes
// nothing and shows nothing; Yes to the replace question writes the new table.
TEST_F(dialog_flow_way_back, backing_out_writes_nothing) {
    struct step {
        const char* what;
        std::vector<fs::path> later_open_answers;
        bool existing_output;
        std::vector<std::size_t> answers;
        bool written;
    };
    const std::vector<step> steps{
        {"the table's dialog cancelled", {}, false, {}, false},
        {"the save dialog cancelled", {table}, false, {}, false},
        {"No to replacing another file, then cancelled", {table}, true, {1}, false},
        {"Yes to replacing another file", {table}, true, {0}, true},
    };
    for (const step& each : steps) {
        SCOPED_TRACE(each.what);
        desktop.messages.clear();
        desktop.questions.clear();
        desktop.later_open_answers = each.later_open_answers;
        desktop.answers = each.answers;
        desktop.save_answer = each.later_open_answers.empty() || !each.answers.empty()
                                  ? folder / "control" / "old.csv"
                                  : fs::path();
        fs::remove(folder / "control" / "old.csv");
        if (each.existing_output) {
            std::ofstream(desktop.save_answer, std::ios::binary) << "keep me";
        }
        run_dialog_mode();
        EXPECT_EQ(desktop.questions.size(), each.answers.size());
        EXPECT_EQ(desktop.messages.size(), each.written ? 1u : 0u);
        const bool replaced = fs::exists(folder / "control" / "old.csv") &&
                              read_file(folder / "control" / "old.csv") != "keep me";
        EXPECT_EQ(replaced, each.written);
        EXPECT_EQ(read_file(table), machine_table);
    }
}

// A file that is no machine table where the table goes: the one "Error" box, and no
// new table.
TEST_F(dialog_flow_way_back, a_file_that_is_no_machine_table_is_reported_as_an_error) {
    for (const fs::path& not_a_table : {library, desktop.open_answer.parent_path() / "old.csv"}) {
        SCOPED_TRACE(not_a_table);
        std::ofstream(folder / "old.csv", std::ios::binary) << table_header << one_tool;
        desktop.messages.clear();
        desktop.later_open_answers = {not_a_table};
        run_dialog_mode();
        ASSERT_EQ(desktop.messages.size(), 1u);
        EXPECT_TRUE(desktop.messages[0].starts_with("error Error|Error during conversion: "))
            << desktop.messages[0];
        EXPECT_FALSE(fs::exists(desktop.save_answer));
    }
}

TEST(suggested_table_name, adds_new_to_the_table_name) {
    const std::vector<std::pair<fs::path, fs::path>> cases{
        {"/shop/tools.csv", "tools-new.csv"},
        {"TOOLS.CSV", "TOOLS-new.csv"},
        {"/shop/tools", "tools-new.csv"},
        {"/shop/tools.2026-12-17.csv", "tools.2026-12-17-new.csv"},
    };
    for (const auto& [table, expected] : cases) {
        EXPECT_EQ(suggested_table_name(table), expected) << table;
    }
}

TEST(dialog_mode_without_desktop, prints_one_line_and_exits_2) {
    struct failure {
        const char* where;
        desktop_lender lend;
    };
    const std::vector<failure> failures{
        {"before the flow", [](const desktop_user&) { throw desktop_unavailable("no display"); }},
        {"in a dialog",
         [](const desktop_user& use) {
             desktop_services broken;
             broken.choose_file_to_open = [](const file_dialog&) -> fs::path {
                 throw desktop_unavailable("no display\nand more detail");
             };
             use(broken);
         }},
    };
    for (const failure& each : failures) {
        SCOPED_TRACE(each.where);
        std::ostringstream errors;
        EXPECT_EQ(run_dialog_mode_on(each.lend, errors), 2);
        EXPECT_EQ(errors.str(),
                  std::string("toolbridge: cannot show dialogs: no display") + no_desktop_advice);
    }
}

}  // namespace
}  // namespace toolbridge
