// The Qt module's entry: starts Qt for one run of dialog mode without ever letting
// it abort the process, and lends the Qt desktop services to the program.
#include <QApplication>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "qt_desktop.hpp"
#include "qt_display_check.hpp"
#include "qt_module_entry.hpp"

namespace {

std::string_view environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

void copy_reason(std::string_view reason, char* buffer, std::size_t size) {
    if (size == 0) {
        return;
    }
    const std::size_t length = std::min(reason.size(), size - 1);
    std::memcpy(buffer, reason.data(), length);
    buffer[length] = '\0';
}

// Qt reports a platform it cannot start (a display it cannot connect to, a missing
// platform plugin) with a few warnings and then a fatal message, after which it
// aborts. While QApplication is being constructed, the guard holds those messages
// back: a fatal one ends the run through the host with the first complaint as the
// reason, so the user reads one line instead of a crash; when Qt starts, the held
// messages go on to the handler they were meant for.
struct startup_guard {
    const toolbridge_qt_host& host;
    QtMessageHandler previous = nullptr;
    std::vector<std::pair<QtMsgType, QString>> held;
};

// Qt's message handler takes no context, so the guard of the one start in progress
// is reached through this pointer; it is set only while QApplication is constructed.
startup_guard* guarding = nullptr;

void hold_startup_message(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
    if (type != QtFatalMsg) {
        guarding->held.emplace_back(type, message);
        return;
    }
    QString reason = message;
    for (const auto& [held_type, text] : guarding->held) {
        if (held_type == QtWarningMsg || held_type == QtCriticalMsg) {
            reason = text;
            break;
        }
    }
    guarding->host.give_up(reason.toUtf8().constData());
    // A host that returns leaves Qt to abort, as it would have without the guard.
    if (guarding->previous != nullptr) {
        guarding->previous(type, context, message);
    }
}

struct guarded_start {
    startup_guard guard;
    explicit guarded_start(const toolbridge_qt_host& host) : guard{host, nullptr, {}} {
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

int run_dialogs(const toolbridge_qt_host& host, char* reason, std::size_t reason_size) {
    const std::optional<std::string> missing = toolbridge::missing_display(
        environment("QT_QPA_PLATFORM"), environment("DISPLAY"), environment("WAYLAND_DISPLAY"));
    if (missing) {
        copy_reason(*missing, reason, reason_size);
        return 1;
    }
    // Only the program's name: the user's arguments are not options for Qt.
    char name[] = "toolbridge";
    char* arguments[] = {name, nullptr};
    int argument_count = 1;
    std::optional<QApplication> application;
    {
        const guarded_start start(host);
        application.emplace(argument_count, arguments);
    }
    QGuiApplication::setApplicationName("toolbridge");
    QGuiApplication::setDesktopFileName("toolbridge");
    const toolbridge::desktop_services desktop = toolbridge::make_qt_desktop();
    host.use_desktop(&desktop, host.context);
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int toolbridge_qt_run_dialogs(
    const toolbridge_qt_host* host, char* reason, std::size_t reason_size) {
    // Nothing may unwind into the program through a C function.
    try {
        return run_dialogs(*host, reason, reason_size);
    } catch (const std::exception& failure) {
        copy_reason(failure.what(), reason, reason_size);
    } catch (...) {
        copy_reason("Qt failed to start", reason, reason_size);
    }
    return 1;
}

// The declaration that the program looks up must match this definition.
static_assert(
    std::is_same_v<decltype(toolbridge_qt_run_dialogs), toolbridge_qt_run_dialogs_function>);
