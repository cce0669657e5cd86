#include "dialogs/qt_desktop.hpp"

#include <QAbstractButton>
#include <QByteArray>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "dialogs/qt_report_window.hpp"

namespace toolbridge {

namespace {

QString to_qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::filesystem::path to_path(const QString& file) {
    const QByteArray native = QFile::encodeName(file);
    return std::filesystem::path(
        std::string(native.constData(), static_cast<std::size_t>(native.size())));
}

QString from_path(const std::filesystem::path& path) {
    return QFile::decodeName(
        QByteArray(path.c_str(), static_cast<qsizetype>(path.native().size())));
}

std::filesystem::path run_file_dialog(const file_dialog& request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(nullptr, to_qstring(request.title));
    // Qt's own dialog rather than a platform one: it adds the default extension to
    // a typed name itself, so the file it returns, and the flow asks about, is the
    // one that will really be written.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // The flow asks before an existing file is written over: what it asks depends
    // on the file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(to_qstring(request.filter_label + " (" + request.filter_pattern + ")"));
    std::string_view extension = request.default_extension;
    if (extension.starts_with('.')) {
        extension.remove_prefix(1);
    }
    dialog.setDefaultSuffix(to_qstring(extension));
    if (!request.start_folder.empty()) {
        dialog.setDirectory(from_path(request.start_folder));
    }
    if (!request.start_name.empty()) {
        // A name in the folder: it stands in the file name box, chosen, so that
        // Enter alone accepts it.
        dialog.selectFile(from_path(request.start_name));
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? std::filesystem::path() : to_path(chosen.first());
}

// "Show details" on a box (the Success box, a question) opens the report in a window
// of its own, which can be as large as the screen: the box's own detailed text is a pane a few
// lines high in a proportional font, wrapped, which no table survives. The box stays open behind
// it, so the report can be opened again.
void add_details_button(QMessageBox& box, const QString& details) {
    QPushButton* const button = box.addButton("Show details", QMessageBox::ActionRole);
    // Every button of a message box closes it, through its button box; this one is
    // taken out of that handling and opens the report instead.
    if (auto* const button_box = box.findChild<QDialogButtonBox*>()) {
        QObject::disconnect(button, &QAbstractButton::clicked, button_box, nullptr);
    }
    QObject::connect(button, &QAbstractButton::clicked, &box,
                     [&box, details] { show_report_window(&box, details); });
}

void show_message(QMessageBox::Icon icon, std::string_view title, std::string_view text,
                  std::string_view details = {}) {
    QMessageBox box(icon, to_qstring(title), to_qstring(text), QMessageBox::Ok);
    // A path or an error message is shown as written, even when it looks like HTML.
    box.setTextFormat(Qt::PlainText);
    if (!details.empty()) {
        add_details_button(box, to_qstring(details));
        // With two buttons the box no longer guesses which one Enter and Esc mean.
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    box.exec();
}

QMessageBox::Icon icon_of(message_severity severity) {
    return severity == message_severity::warning ? QMessageBox::Warning : QMessageBox::Information;
}

std::size_t ask(const question& asked) {
    QMessageBox box(
        asked.icon == question_icon::warning ? QMessageBox::Warning : QMessageBox::Question,
        to_qstring(asked.title), to_qstring(asked.text));
    box.setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < asked.answers.size(); ++i) {
        // The last answer backs out; the role puts it where the desktop keeps such a
        // button, and Escape and the close button give it.
        const bool backs_out = i + 1 == asked.answers.size();
        buttons.push_back(
            box.addButton(to_qstring(asked.answers[i]),
                          backs_out ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    if (buttons.empty()) {
        return 0;
    }
    if (!asked.details.empty()) {
        add_details_button(box, to_qstring(asked.details));
    }
    box.setEscapeButton(buttons.back());
    if (asked.default_answer < buttons.size()) {
        box.setDefaultButton(buttons[asked.default_answer]);
    }
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box.clickedButton() == buttons[i]) {
            return i;
        }
    }
    return buttons.size() - 1;
}

}  // namespace

desktop_services make_qt_desktop() {
    return {
        [](const file_dialog& request) {
            return run_file_dialog(request, QFileDialog::AcceptOpen);
        },
        [](const file_dialog& request) {
            return run_file_dialog(request, QFileDialog::AcceptSave);
        },
        [](message_severity severity, std::string_view title, std::string_view text,
           std::string_view details) { show_message(icon_of(severity), title, text, details); },
        [](std::string_view title, std::string_view text) {
            show_message(QMessageBox::Critical, title, text);
        },
        ask,
    };
}

}  // namespace toolbridge
