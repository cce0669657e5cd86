// The real Qt dialogs and message boxes, driven in process on Qt's offscreen
// platform the way a user would: typing into the file dialogs, pressing buttons and
// reading the boxes. Every step is saved as a screenshot for reviewers.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "conversion/conversion.hpp"
#include "dialogs/qt_desktop.hpp"
#include "dialogs/run_gui.hpp"

namespace toolbridge {
namespace {

namespace fs = std::filesystem;

constexpr char table_header[] = "Tool,Description,Z Offset,Diameter,Wear Z,Wear D,RPM\n";
constexpr char one_tool[] = "1,1/2 4FL CARBIDE loc:1.25,3.5,0.5,0,0,0\n";

// One modal window the script expects, and what the user does with it.
struct modal_step {
    QString title;
    std::function<void(QWidget*)> act;
};

// Plays the steps on the modal windows as they appear. A timer polls for the active
// modal window from inside the dialogs' own event loops; each action runs from a
// zero timer of its own, so that a window it opens in turn (the replace question)
// does not stop the polling. A window counts once it is the active modal window on
// two polls in a row: answering the replace question leaves the save dialog active
// for a moment before it closes too. A window that no step expects is closed and
// noted.
struct modal_script {
    std::vector<modal_step> steps;
    std::size_t next = 0;
    std::vector<std::string> problems;
    QPointer<QWidget> acted_on;
    QPointer<QWidget> appearing;
    QTimer poller;
    QElapsedTimer running;

    explicit modal_script(std::vector<modal_step> script) : steps(std::move(script)) {
        QObject::connect(&poller, &QTimer::timeout, [this] { poll(); });
        poller.start(10);
        running.start();
    }

    void poll() {
        QWidget* const modal = QApplication::activeModalWidget();
        if (modal != appearing) {
            appearing = modal;
            return;
        }
        if (modal == nullptr) {
            return;
        }
        if (modal == acted_on) {
            if (running.elapsed() > 30000) {
                problems.push_back("still open: " + modal->windowTitle().toStdString());
                modal->close();
            }
            return;
        }
        acted_on = modal;
        if (next == steps.size() || modal->windowTitle() != steps[next].title) {
            problems.push_back("unexpected window: " + modal->windowTitle().toStdString());
            QTimer::singleShot(0, modal, [modal] { modal->close(); });
            return;
        }
        const modal_step& step = steps[next++];
        QTimer::singleShot(0, modal, [modal, &step] { step.act(modal); });
    }

    void expect_done() const {
        EXPECT_EQ(problems, std::vector<std::string>{});
        EXPECT_EQ(next, steps.size()) << "windows that never appeared";
    }
};

void screenshot(QWidget* window, const std::string& name) {
    const fs::path folder = TOOLBRIDGE_SCREENSHOT_DIR;
    fs::create_directories(folder);
    EXPECT_TRUE(window->grab().save(QString::fromStdString((folder / name).string())));
}

// Goes to `folder` in a file dialog and waits until it lists the folder's files, so
// that the screenshot shows them.
void go_to_folder(QFileDialog* dialog, const fs::path& folder) {
    dialog->setDirectory(QString::fromStdString(folder.string()));
    auto* const view = dialog->findChild<QListView*>("listView");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(
        QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) > 0; }, 5000));
}

void type_file_name(QFileDialog* dialog, const QString& name) {
    auto* const edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->clear();
    QTest::keyClicks(edit, name);
}

void press_enter(QWidget* window) {
    QTest::keyClick(window, Qt::Key_Return);
}

// The file dialog step: checks the dialog, types a name in `folder` and presses
// Enter; saves a screenshot first when `shot` is given.
modal_step choose_file(const QString& title, QFileDialog::AcceptMode mode, const fs::path& folder,
                       const QString& typed, const std::string& shot = "") {
    return {title, [=](QWidget* window) {
                auto* const dialog = qobject_cast<QFileDialog*>(window);
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(dialog->acceptMode(), mode);
                EXPECT_EQ(dialog->nameFilters(), QStringList{"CSV Files (*.csv)"});
                EXPECT_EQ(dialog->defaultSuffix(),
                          mode == QFileDialog::AcceptSave ? QString("csv") : QString());
                go_to_folder(dialog, folder);
                type_file_name(dialog, typed);
                if (!shot.empty()) {
                    screenshot(dialog, shot);
                }
                press_enter(dialog->findChild<QLineEdit*>("fileNameEdit"));
            }};
}

modal_step cancel(const QString& title) {
    return {title, [](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); }};
}

// A message box step: checks its icon and text, then presses `answer`.
modal_step answer_box(const QString& title, QMessageBox::Icon icon,
                      std::function<void(const QString&)> check_text,
                      QMessageBox::StandardButton answer, const std::string& shot = "") {
    return {title, [=](QWidget* window) {
                auto* const box = qobject_cast<QMessageBox*>(window);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->icon(), icon);
                check_text(box->text());
                if (!shot.empty()) {
                    screenshot(box, shot);
                }
                QAbstractButton* const button = box->button(answer);
                ASSERT_NE(button, nullptr);
                button->click();
            }};
}

QAbstractButton* button_labelled(QMessageBox* box, const QString& label) {
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == label) {
            return button;
        }
    }
    return nullptr;
}

// Presses "Show details" in the box, which opens the report window over it.
void show_details(QMessageBox* box) {
    QAbstractButton* const details = button_labelled(box, "Show details");
    ASSERT_NE(details, nullptr);
    details->click();
}

// The preview behind "Show details", in the report window: it starts with the summary
// `starts_with` and shows `also_shows`; closed after its screenshot `shot`, if any.
modal_step preview_window(const QString& starts_with, const QString& also_shows,
                          const std::string& shot = "") {
    return {"Report", [=](QWidget* window) {
                auto* const text = window->findChild<QPlainTextEdit*>();
                ASSERT_NE(text, nullptr);
                EXPECT_TRUE(text->toPlainText().startsWith(starts_with))
                    << text->toPlainText().toStdString();
                EXPECT_TRUE(text->toPlainText().contains(also_shows));
                if (!shot.empty()) {
                    screenshot(window, shot);
                }
                window->close();
            }};
}

// Back at the "Success" box, which the report window left open: OK closes it.
modal_step close_success_box() {
    return {"Success", [](QWidget* window) {
                auto* const box = qobject_cast<QMessageBox*>(window);
                ASSERT_NE(box, nullptr);
                box->button(QMessageBox::Ok)->click();
            }};
}

// A question step: checks its icon, its text and its buttons in order, with the
// one Enter presses, then presses `answer` (its label), or Escape when that is
// empty.
modal_step answer_question(const QString& title, QMessageBox::Icon icon, const std::string& text,
                           const QStringList& labels, const QString& default_label,
                           const QString& answer, const std::string& shot = "") {
    return {title, [=](QWidget* window) {
                auto* const box = qobject_cast<QMessageBox*>(window);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->icon(), icon);
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                EXPECT_EQ(box->text().toStdString(), text);
                QStringList shown;
                for (QAbstractButton* button : box->buttons()) {
                    shown.push_back(button->text());
                }
                shown.sort();
                QStringList expected = labels;
                expected.sort();
                EXPECT_EQ(shown, expected);
                ASSERT_NE(box->defaultButton(), nullptr);
                EXPECT_EQ(box->defaultButton()->text(), default_label);
                if (!shot.empty()) {
                    screenshot(box, shot);
                }
                if (answer.isEmpty()) {
                    QTest::keyClick(box, Qt::Key_Escape);
                    return;
                }
                QAbstractButton* const button = button_labelled(box, answer);
                ASSERT_NE(button, nullptr);
                button->click();
            }};
}

// A file dialog step that takes what the dialog offers: checks its folder and the
// name in its file name box, then types `typed` (nothing: Enter alone) and presses
// Enter.
modal_step take_offered(const QString& title, const fs::path& folder, const QString& offered,
                        const QString& typed = "") {
    return {title, [=](QWidget* window) {
                auto* const dialog = qobject_cast<QFileDialog*>(window);
                ASSERT_NE(dialog, nullptr);
                EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), folder);
                auto* const edit = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(edit, nullptr);
                EXPECT_EQ(edit->text(), offered);
                if (!typed.isEmpty()) {
                    type_file_name(dialog, typed);
                }
                press_enter(edit);
            }};
}

std::function<void(const QString&)> text_is(const std::string& expected) {
    return [expected](const QString& text) { EXPECT_EQ(text.toStdString(), expected); };
}

std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class qt_dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        // Short, as it shows in the screenshots.
        std::string pattern = (fs::temp_directory_path() / "toolbridge-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    void write(const std::string& name, const std::string& content) {
        std::ofstream(folder / name, std::ios::binary) << content;
    }

    // Runs the dialog flow on the Qt desktop while `script` plays the user.
    void run_with_user(modal_script& script) {
        run_gui(make_qt_desktop());
        script.expect_done();
    }

    fs::path folder;
    const QString open_title = "Select Input PathPilot CSV";
    const QString save_title = "Save Output Fusion CSV";
};

TEST_F(qt_dialogs, a_typed_name_gets_the_csv_extension_and_the_success_box_names_it) {
    write("table.csv", std::string(table_header) + one_tool);
    const std::string library = (folder / "library.csv").string();
    modal_script script({
        choose_file(open_title, QFileDialog::AcceptOpen, folder, "table.csv", "1-open-dialog.png"),
        choose_file(save_title, QFileDialog::AcceptSave, folder, "library", "2-save-dialog.png"),
        answer_box("Success", QMessageBox::Information, text_is("Converted 1 tools to " + library),
                   QMessageBox::Ok, "3-success-box.png"),
    });
    run_with_user(script);
    EXPECT_NE(read_file(library).find("1/2 4FL CARBIDE loc:1.25"), std::string::npos);
    EXPECT_FALSE(fs::exists(folder / "library"));
}

// The report window: the whole report, in a monospaced font, unwrapped, inside the
// screen, scrolled to its last line, copied whole; then closed.
void check_report_window(QWidget* window, const std::string& report, const std::string& shot) {
    auto* const text = window->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText().toStdString(), report);
    EXPECT_TRUE(text->isReadOnly());
    // Monospaced as drawn, whatever the font says of itself: the columns line up.
    const QFontMetrics metrics(text->font());
    for (const char* glyph : {"i", "W", "1", " ", "."}) {
        EXPECT_EQ(metrics.horizontalAdvance(glyph), metrics.horizontalAdvance("M"))
            << glyph << " in " << QFontInfo(text->font()).family().toStdString();
    }
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " on "
        << screen.width() << "x" << screen.height();
    // Every column in view, unless the window already takes the screen's width.
    EXPECT_TRUE(text->horizontalScrollBar()->maximum() == 0 ||
                window->width() >= screen.width() * 9 / 10 - 1)
        << window->width();
    screenshot(window, shot);
    // The last line can be scrolled to.
    text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
    const QTextCursor bottom = text->cursorForPosition(QPoint(1, text->viewport()->height() - 1));
    EXPECT_EQ(bottom.blockNumber(), text->blockCount() - 1);
    QGuiApplication::clipboard()->clear();
    QPushButton* copy = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == "Copy all") {
            copy = button;
        }
    }
    ASSERT_NE(copy, nullptr);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), report);
    auto* const buttons = window->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Close)->click();
}

// Warnings follow the first line in the box itself, under the warning icon; "Show
// details" opens the whole report in a window of its own, and the box waits behind it.
TEST_F(qt_dialogs, the_success_box_warns_and_shows_the_report_in_a_window_of_its_own) {
    const fs::path fixture = fs::path(TOOLBRIDGE_SOURCE_DIR) / "tests/fixtures/report";
    write("table.csv", read_file(fixture / "table.csv"));
    const std::string report = read_file(fixture / "expected-report.txt");
    const std::string library = (folder / "table-library.csv").string();
    // The warnings are the report's lines that start with "warning:": the first ten in
    // the box, then how many more.
    std::string warnings;
    int listed = 0;
    int more = 0;
    for (std::size_t at = report.find("\nwarning: "); at != std::string::npos;
         at = report.find("\nwarning: ", at + 1)) {
        if (listed < 10) {
            warnings += report.substr(at, report.find('\n', at + 1) - at);
            ++listed;
        } else {
            ++more;
        }
    }
    if (more != 0) {
        warnings += "\nand " + std::to_string(more) + " more";
    }
    modal_script script({
        choose_file(open_title, QFileDialog::AcceptOpen, folder, "table.csv"),
        choose_file(save_title, QFileDialog::AcceptSave, folder, "table-library.csv"),
        {"Success",
         [&](QWidget* window) {
             auto* const box = qobject_cast<QMessageBox*>(window);
             ASSERT_NE(box, nullptr);
             EXPECT_EQ(box->icon(), QMessageBox::Warning);
             EXPECT_EQ(box->textFormat(), Qt::PlainText);
             EXPECT_EQ(box->text().toStdString(),
                       "Converted 10 tools to " + library + "\n" + warnings);
             EXPECT_EQ(box->detailedText(), QString());
             EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
             screenshot(box, "9-success-with-warnings.png");
             show_details(box);
         }},
        {"Report",
         [&](QWidget* window) { check_report_window(window, report, "14-report-window.png"); }},
        close_success_box(),
    });
    run_with_user(script);
    EXPECT_TRUE(fs::exists(library));
}

// The question the save dialog of the desktop asked before, in its words, about the
// file with the extension the dialog added; No brings the save dialog back.
TEST_F(qt_dialogs, the_replace_question_names_the_file_with_its_extension) {
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "Yes" : "No");
        write("table.csv", std::string(table_header) + one_tool);
        write("library.csv", "keep me");
        const std::string library = (folder / "library.csv").string();
        std::vector<modal_step> steps{
            choose_file(open_title, QFileDialog::AcceptOpen, folder, "table.csv"),
            choose_file(save_title, QFileDialog::AcceptSave, folder, "library"),
            answer_question(save_title, QMessageBox::Warning,
                            "library.csv already exists.\nDo you want to replace it?",
                            {"&Yes", "&No"}, "&No", replaced ? "&Yes" : "&No",
                            replaced ? "4-replace-question.png" : ""),
        };
        if (replaced) {
            steps.push_back(answer_box("Success", QMessageBox::Information,
                                       text_is("Converted 1 tools to " + library),
                                       QMessageBox::Ok));
        } else {
            // The save dialog again, at the same file; the user then cancels it.
            steps.push_back(take_offered(save_title, folder, "library.csv"));
            steps.push_back(
                answer_question(save_title, QMessageBox::Warning,
                                "library.csv already exists.\nDo you want to replace it?",
                                {"&Yes", "&No"}, "&No", ""));
            steps.push_back(cancel(save_title));
        }
        modal_script script(std::move(steps));
        run_with_user(script);
        EXPECT_EQ(read_file(library) == "keep me", !replaced);
    }
}

// A table in millimetres: the question comes between the open and the save dialog,
// and Millimetres writes the library --mm writes.
TEST_F(qt_dialogs, a_table_in_millimetres_is_asked_about_before_the_save_dialog) {
    const fs::path fixture =
        fs::path(TOOLBRIDGE_SOURCE_DIR) / "tests/end_to_end/cases/millimetre_table";
    write("table.csv", read_file(fixture / "table.csv"));
    const std::string library = (folder / "metric.csv").string();
    modal_script script({
        choose_file(open_title, QFileDialog::AcceptOpen, folder, "table.csv"),
        answer_question("Table Unit", QMessageBox::Question,
                        "This table looks like millimetres (most diameters are between 3 and "
                        "25). Write a millimetre library?",
                        {"&Millimetres", "&Inches", "Cancel"}, "&Millimetres", "&Millimetres",
                        "11-millimetre-question.png"),
        choose_file(save_title, QFileDialog::AcceptSave, folder, "metric"),
        // Its face mill's table says 3500 rpm at most, below the library's 5000.
        answer_box("Success", QMessageBox::Warning,
                   text_is("Converted 6 tools to " + library + " (millimetres)" +
                           "\n\nwarning: line 6: tool 5: the library's spindle speed 5000 rpm is "
                           "above its maximum 3500.0 (the table's RPM); set the speed in the CAM "
                           "system before cutting"),
                   QMessageBox::Ok),
    });
    run_with_user(script);
    EXPECT_EQ(read_file(library), read_file(fixture / "expected.csv"));
}

// A tool library chosen in the save dialog: the question says what an update would
// do, and shows all of it behind "Show details" before anything is written; Update
// keeps the library and brings the table in.
TEST_F(qt_dialogs, an_existing_library_is_asked_about_with_its_preview_and_updated) {
    write("table.csv", std::string(table_header) + one_tool);
    const fs::path library = folder / "library.csv";
    main(folder / "table.csv", library);
    const std::string before = read_file(library);
    // The machine gained tool 2 since.
    write("table.csv", std::string(table_header) + one_tool + "2,3/8 BALL 2FL,2.75,0.375,0,0,0\n");
    const std::string question_text =
        "library.csv already exists and is a tool library.\nUpdate it from the table, keeping "
        "what the CAM system holds for the tools still in the table (presets, feeds, holders), "
        "or replace it with a new library?\n\nUpdating it: 1 new, 0 changed, 1 unchanged, 0 "
        "only in the library";
    const QStringList answers = {"&Update", "&Replace", "Cancel", "Show details"};
    modal_script script({
        choose_file(open_title, QFileDialog::AcceptOpen, folder, "table.csv"),
        choose_file(save_title, QFileDialog::AcceptSave, folder, "library"),
        answer_question(save_title, QMessageBox::Warning, question_text, answers, "&Update",
                        "Show details", "12-update-question.png"),
        // The whole preview, while the library is still as it was.
        {"Report",
         [&](QWidget* window) {
             auto* const text = window->findChild<QPlainTextEdit*>();
             ASSERT_NE(text, nullptr);
             EXPECT_TRUE(text->toPlainText().startsWith("1 new, 0 changed"))
                 << text->toPlainText().toStdString();
             EXPECT_TRUE(text->toPlainText().contains("new: tool 2 3/8 BALL 2FL"));
             EXPECT_EQ(read_file(library), before);
             window->close();
         }},
        answer_question(save_title, QMessageBox::Warning, question_text, answers, "&Update",
                        "&Update"),
        {"Success",
         [&](QWidget* window) {
             auto* const box = qobject_cast<QMessageBox*>(window);
             ASSERT_NE(box, nullptr);
             EXPECT_EQ(box->text().toStdString(), "Updated " + library.string() +
                                                      ": 1 new, 0 changed, 1 unchanged, 0 only "
                                                      "in the library");
             screenshot(box, "13-updated.png");
             show_details(box);
         }},
        preview_window("1 new, 0 changed", "3/8 BALL 2FL"),
        close_success_box(),
    });
    run_with_user(script);
    EXPECT_NE(read_file(library).find("3/8 BALL 2FL"), std::string::npos);
}

// Any question: a button for each answer, the default one as asked, and Escape gives
// the last answer, the one that backs out.
TEST_F(qt_dialogs, a_question_returns_the_answer_pressed_and_escape_backs_out) {
    const question asked{
        "Units", "Which one?", {"&One", "&Two", "Cancel"}, 1, question_icon::question, {}};
    struct press {
        QString label;
        std::size_t answer;
    };
    for (const press& each :
         {press{"&One", 0}, press{"&Two", 1}, press{"Cancel", 2}, press{"", 2}}) {
        SCOPED_TRACE(each.label.toStdString());
        modal_script script({answer_question("Units", QMessageBox::Question, "Which one?",
                                             {"&One", "&Two", "Cancel"}, "&Two", each.label)});
        EXPECT_EQ(make_qt_desktop().ask(asked), each.answer);
        script.expect_done();
    }
}

TEST_F(qt_dialogs, an_empty_table_shows_the_error_box) {
    write("table.csv", "");
    modal_script script({
        choose_file(open_title, QFileDialog::AcceptOpen, folder, "table.csv"),
        choose_file(save_title, QFileDialog::AcceptSave, folder, "library"),
        answer_box("Error", QMessageBox::Critical,
                   text_is("Error during conversion: \n\nThe file is empty: choose the tool table "
                           "that PathPilot exported."),
                   QMessageBox::Ok, "5-error-box.png"),
    });
    run_with_user(script);
    EXPECT_FALSE(fs::exists(folder / "library.csv"));
}

TEST_F(qt_dialogs, a_table_given_at_start_is_taken_with_enter_and_the_library_saved_beside_it) {
    fs::create_directories(folder / "Werkzeug ø");
    const fs::path table = folder / "Werkzeug ø" / "tabelle.csv";
    std::ofstream(table, std::ios::binary) << table_header << one_tool;
    const fs::path library = table.parent_path() / "bibliothek.csv";
    modal_script script({
        take_offered(open_title, table.parent_path(), "tabelle.csv"),
        take_offered(save_title, table.parent_path(), "tabelle-library.csv", "bibliothek"),
        answer_box("Success", QMessageBox::Information,
                   text_is("Converted 1 tools to " + library.string()), QMessageBox::Ok),
    });
    run_gui(make_qt_desktop(), table);
    script.expect_done();
    EXPECT_NE(read_file(library).find("1/2 4FL CARBIDE loc:1.25"), std::string::npos);
}

// A tool library chosen first: the machine's table, then the new table beside it,
// where the table itself is refused; the Success box says what to do next and the
// preview is behind "Show details".
TEST_F(qt_dialogs, a_library_goes_into_the_machine_table_and_the_table_itself_is_refused) {
    write("old.csv", std::string(table_header) + one_tool + "2,3/8 BALL 2FL,2.75,0.375,0,0,0\n");
    main(folder / "old.csv", folder / "library.csv");
    fs::create_directories(folder / "control");
    const fs::path table = folder / "control" / "tools.csv";
    const std::string machine_table =
        "Mill Tool Table,2026-12-17 10:00:00.123456 - v1,This must be the first row - do not "
        "edit\r\n"
        "Tool number,Description,Z offset,Diameter,Z offset wear,Diameter wear,Max RPM\r\n"
        "1,1/2 4FL CARBIDE loc:1.25,3.5000000,0.5000000,0.0000000,0.0000000,0.0\r\n"
        "2,,0.0000000,0.0000000,0.0000000,0.0000000,0.0\r\n";
    std::ofstream(table, std::ios::binary) << machine_table;
    const fs::path new_table = folder / "control" / "tools-new.csv";
    const QString table_title = "Select Latest PathPilot CSV";
    const QString new_table_title = "Save New PathPilot CSV";
    modal_script script({
        choose_file(open_title, QFileDialog::AcceptOpen, folder, "library.csv"),
        choose_file(table_title, QFileDialog::AcceptOpen, folder / "control", "tools.csv",
                    "17-latest-table-dialog.png"),
        choose_file(new_table_title, QFileDialog::AcceptSave, folder / "control", "tools"),
        answer_box(new_table_title, QMessageBox::Critical,
                   text_is("tools.csv is the table the new one is made from, and your backup "
                           "of the control's table.\nChoose another name for the new table."),
                   QMessageBox::Ok, "18-table-refused.png"),
        take_offered(new_table_title, folder / "control", "tools.csv", "tools-new"),
        {"Success",
         [&](QWidget* window) {
             auto* const box = qobject_cast<QMessageBox*>(window);
             ASSERT_NE(box, nullptr);
             EXPECT_EQ(box->icon(), QMessageBox::Warning);
             const std::string text = box->text().toStdString();
             EXPECT_TRUE(text.starts_with(
                 "Wrote the new tool table to " + new_table.string() +
                 "\n1 new, 0 changed, 1 unchanged, 0 conflicts, 0 not written, from the table "
                 "exported 2026-12-17 10:00:00\n"))
                 << text;
             EXPECT_NE(text.find("Measure the lengths of the new tools on the control before "
                                 "using them: tool 2."),
                       std::string::npos)
                 << text;
             screenshot(box, "19-table-written.png");
             show_details(box);
         }},
        preview_window("1 new, 0 changed", "3/8 BALL 2FL", "20-table-preview.png"),
        close_success_box(),
    });
    run_with_user(script);
    EXPECT_EQ(read_file(table), machine_table);
    EXPECT_NE(read_file(new_table).find("2,3/8 BALL 2FL,0.0000000,0.3750000"), std::string::npos)
        << read_file(new_table);
}

TEST_F(qt_dialogs, cancelling_the_open_dialog_shows_nothing_else) {
    write("table.csv", std::string(table_header) + one_tool);
    modal_script script({cancel(open_title)});
    run_with_user(script);
}

TEST_F(qt_dialogs, message_texts_are_shown_as_written_not_as_html) {
    modal_script script({{"Error", [](QWidget* window) {
                              auto* const box = qobject_cast<QMessageBox*>(window);
                              ASSERT_NE(box, nullptr);
                              EXPECT_EQ(box->textFormat(), Qt::PlainText);
                              EXPECT_EQ(box->text().toStdString(), "cannot open <b>x</b>.csv");
                              box->button(QMessageBox::Ok)->click();
                          }}});
    make_qt_desktop().show_error("Error", "cannot open <b>x</b>.csv");
    script.expect_done();
}

// Qt on its offscreen platform, with settings and runtime files in a private folder
// (the file dialog remembers its last folder there).
class offscreen_qt : public ::testing::Environment {
  public:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "toolbridge-qt-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home = pattern;
        fs::create_directories(home / "config");
        fs::create_directories(home / "runtime");
        fs::permissions(home / "runtime", fs::perms::owner_all);
        // Offscreen unless a test asks for a real display (xcb, on Xvfb).
        const char* platform = std::getenv("TOOLBRIDGE_QT_PLATFORM");
        ::setenv("QT_QPA_PLATFORM", platform != nullptr ? platform : "offscreen", 1);
        ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
        application = std::make_unique<QApplication>(argument_count, arguments);
    }
    void TearDown() override {
        application.reset();
        fs::remove_all(home);
    }

  private:
    fs::path home;
    char name[16] = "qt_dialogs_test";
    char* arguments[2] = {name, nullptr};
    int argument_count = 1;
    std::unique_ptr<QApplication> application;
};

}  // namespace
}  // namespace toolbridge

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new toolbridge::offscreen_qt);
    return RUN_ALL_TESTS();
}
