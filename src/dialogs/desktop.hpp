// desktop_services, the services dialog mode needs: open, save, information (with
// message_severity for its icon: the warning icon when the report has warnings),
// error, and ask (a question with two or three answers, which returns the index of
// the one pressed, the last one backing out on Escape or the close button);
// file_dialog, and desktop_unavailable. The save dialog never asks itself about an
// existing file: the flow does, since what it asks depends on the file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace toolbridge {

// What a file dialog shows; every text is UTF-8.
struct file_dialog {
    std::string title;
    std::string filter_label;       // "CSV Files"
    std::string filter_pattern;     // "*.csv"
    std::string default_extension;  // ".csv" for the save dialog, added to a name without one
    // Where the dialog opens and the file name it offers, so that Enter alone accepts
    // it; left empty, the desktop chooses.
    std::filesystem::path start_folder;
    std::filesystem::path start_name;
};

// The icon of an information box: `warning` for an outcome the user has to read
// before going on (a library written, but with warnings about the table).
enum class message_severity { information, warning };

// The sign a question box shows: a plain question, or a warning where an answer
// can lose a file.
enum class question_icon { question, warning };

// A box that asks and waits for one of its answers, each a button; every text is
// UTF-8. An "&" before a letter of an answer marks the key that presses it, as both
// toolkits read it ("&&" is an "&" itself).
struct question {
    std::string title;
    std::string text;
    // In the order shown, two or three of them. The last one backs out: closing the
    // box or pressing Escape gives it.
    std::vector<std::string> answers;
    // The answer that Enter gives.
    std::size_t default_answer = 0;
    question_icon icon = question_icon::question;
    // What an answer would do, in full, behind a "Show details" button that opens it
    // as the information box opens its report and leaves the question open; empty:
    // no such button.
    std::string details;
};

// The desktop services that dialog mode needs, one backend per platform.
// A file dialog returns the chosen path, or an empty path when the user cancels.
// The save dialog never asks itself whether to replace an existing file: the flow
// asks, since what it asks depends on the file. A backend that cannot show a
// dialog at all throws desktop_unavailable. The information box shows `details`, a
// report of aligned columns, behind a "Show details" button of the box, in a
// monospaced font in a window that fits the screen and scrolls; with none, it is
// the plain box. `ask` returns the index of the answer chosen.
struct desktop_services {
    std::function<std::filesystem::path(const file_dialog&)> choose_file_to_open;
    std::function<std::filesystem::path(const file_dialog&)> choose_file_to_save;
    std::function<void(message_severity severity, std::string_view title, std::string_view text,
                       std::string_view details)>
        show_information;
    std::function<void(std::string_view title, std::string_view text)> show_error;
    std::function<std::size_t(const question&)> ask;
};

// No desktop to show dialogs on: no display, a toolkit that would not start, a
// missing backend. Dialog mode reports it on standard error and exits with status 2.
struct desktop_unavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace toolbridge
