// Starts Qt for one run of dialog mode without ever letting it abort the process.
#include "dialogs/qt_desktop_lender.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogs/qt_desktop.hpp"
#include "dialogs/qt_display_check.hpp"
#include "dialogs/qt_window_icon.hpp"

namespace toolbridge {

namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

// Qt gave up while starting and would abort: end the process as dialog mode ends
// whenever there is no desktop.
[[noreturn]] void give_up(const QString& reason) {
    std::cerr << no_desktop_message(reason.toStdString()) << std::endl;
    std::_Exit(no_desktop_status);
}

// Qt reports a platform it cannot start (a display it cannot connect to, a missing
// platform plugin) with a few warnings and then a fatal message, after which it
// aborts. While QApplication is being constructed, the guard holds those messages
// back: a fatal one ends the process with the first complaint as the reason, so the
// user reads one line instead of a crash; when Qt starts, the held messages go on
// to the handler they were meant for.
struct startup_guard {
    QtMessageHandler previous = nullptr;
    std::vector<std::pair<QtMsgType, QString>> held;
};

// Qt's message handler takes no context, so the guard of the one start in progress
// is reached through this pointer; it is set only while QApplication is constructed.
startup_guard* guarding = nullptr;

void hold_startup_message(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        guarding->held.emplace_back(type, message);
        return;
    }
    for (const auto& [held_type, text] : guarding->held) {
        if (held_type == QtWarningMsg || held_type == QtCriticalMsg) {
            give_up(text);
        }
    }
    give_up(message);
}

struct guarded_start {
    startup_guard guard;
    guarded_start() {
        guarding = &guard;
        guard.previous = qInstallMessageHandler(hold_startup_message);
    }
    ~guarded_start() {
        qInstallMessageHandler(guard.previous);
        guarding = nullptr;
        const QMessageLogContext no_context;
        for (const auto& [type, text] : guard.held) {
            qt_message_output(type, no_context, text);
        }
    }
    guarded_start(const guarded_start&) = delete;
    guarded_start& operator=(const guarded_start&) = delete;
};

}  // namespace

void lend_qt_desktop(const desktop_user& use) {
    const std::optional<std::string> missing = missing_display(
        environment("QT_QPA_PLATFORM"), environment("DISPLAY"), environment("WAYLAND_DISPLAY"));
    if (missing) {
        throw desktop_unavailable(*missing);
    }
    // Only the program's name: the user's arguments are not options for Qt.
    char name[] = "toolbridge";
    char* arguments[] = {name, nullptr};
    int argument_count = 1;
    std::optional<QApplication> application;
    {
        const guarded_start start;
        application.emplace(argument_count, arguments);
    }
    QGuiApplication::setApplicationName("toolbridge");
    QGuiApplication::setDesktopFileName("toolbridge");
    QGuiApplication::setWindowIcon(toolbridge_window_icon());  // every dialog's title bar
    use(make_qt_desktop());
}

}  // namespace toolbridge
