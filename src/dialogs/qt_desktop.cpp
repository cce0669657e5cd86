#include "dialogs/qt_desktop.hpp"

#include <QByteArray>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <string>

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
    // a typed name before it asks whether to replace an existing file, so the
    // question is about the file that will really be written.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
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

void show_message(QMessageBox::Icon icon, std::string_view title, std::string_view text,
                  std::string_view details = {}) {
    QMessageBox box(icon, to_qstring(title), to_qstring(text), QMessageBox::Ok);
    // A path or an error message is shown as written, even when it looks like HTML.
    box.setTextFormat(Qt::PlainText);
    if (!details.empty()) {
        // Plain text always, behind "Show Details...".
        box.setDetailedText(to_qstring(details));
    }
    box.exec();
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
        [](std::string_view title, std::string_view text, std::string_view details) {
            show_message(QMessageBox::Information, title, text, details);
        },
        [](std::string_view title, std::string_view text) {
            show_message(QMessageBox::Critical, title, text);
        },
    };
}

}  // namespace toolbridge
