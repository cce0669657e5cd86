// Drives toolbridge.exe's dialog mode, or the installer's pages, the way a user would, through the
// real common dialogs and message boxes, by window messages alone (so it needs no screen: under
// Wine's null graphics driver nothing is drawn, yet every window, control and message exists).
//
//   dialog_driver.exe [--screenshots FOLDER NAME] [--argument ARGUMENT] PROGRAM
//                     EXIT_STATUS STEP...
//
// starts PROGRAM, with ARGUMENT when given (as Explorer starts a program with a
// file dropped on it), performs the steps in order, then expects PROGRAM to end
// by itself with EXIT_STATUS. The steps:
//
//   pick TITLE PATH   the file dialog TITLE: type PATH as the file name, press OK
//   offered TITLE NAME  the file dialog TITLE: its file name box must hold NAME
//   enter TITLE       the file dialog TITLE: press Enter in the file name box
//   cancel TITLE      the file dialog TITLE: press Cancel
//   choose TITLE TEXT BUTTON
//                     the question TITLE as a task dialog: its text must be TEXT;
//                     press its button BUTTON (its label without the "&") and wait
//                     until the question has gone
//   escape TITLE TEXT the question TITLE as a task dialog, its text TEXT: press
//                     Escape and wait until it has gone
//   box TITLE TEXT    the plain message box TITLE: its text must be TEXT; press OK
//   details TITLE TEXT DETAILS
//                     the task dialog TITLE: its text must be TEXT; press "Show
//                     details": the window "Report" must show DETAILS (line ends
//                     aside) in a monospaced font, lie within the screen's free area
//                     and no larger than 1280x800, and show its last line once
//                     scrolled to the bottom; "Copy all" must put the whole text on
//                     the clipboard; press Close, then OK in the box, still open.
//                     DETAILS as @FILE: the UTF-8 text of FILE, for a report longer
//                     than a command line can hold
//   preview TITLE TEXT DETAILS BUTTON
//                     the question TITLE as a task dialog with "Show details": its
//                     text must be TEXT; its details are checked as the box's are,
//                     then, the question still open, press its button BUTTON and
//                     wait until it has gone
//
// and, for a wizard such as the installer's pages:
//
//   page TITLE TEXT BUTTON
//                     the window TITLE showing TEXT (within any of its controls) once
//                     its button BUTTON (its label without the "&") can be pressed:
//                     press it
//   ticked TITLE LABEL  the window TITLE: its check box LABEL must be ticked
//   answer TITLE TEXT BUTTON
//                     the message box TITLE: its text must contain TEXT; press its
//                     button BUTTON and wait until the box has gone
//   launched TITLE    the file dialog TITLE of another program, one that PROGRAM
//                     started: press Cancel; that program must then end with status 0
//
// With --screenshots, before each press the driver leaves FOLDER\NAME-NN-VERB.ready
// and waits for FOLDER\NAME-NN-VERB.done, so that a script watching FOLDER can take
// a picture of the screen with the step under way.
//
// Prints one line per step and exits 0 when all went as expected, 1 otherwise.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto window_timeout = 30s;
constexpr auto exit_timeout = 30s;
constexpr auto screenshot_timeout = 30s;

// Control identifiers of the common dialogs (dlgs.h): the file name box is a combo
// box cmb13 in the Explorer-style dialog and an edit box edt1 in older layouts.
constexpr int file_name_combo = 0x47C;
constexpr int file_name_edit = 0x480;
// The text of a plain message box is a static control with this identifier, on
// Windows as in Wine; a task dialog has none.
constexpr WORD message_box_text = 0xFFFF;

struct failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string narrow(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        needed, nullptr, nullptr);
    return result;
}

std::wstring window_text(HWND window) {
    // WM_GETTEXT rather than GetWindowText: only the message reads another
    // process's controls.
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT got =
        SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(got));
    return text;
}

std::wstring class_name(HWND window) {
    wchar_t name[128] = L"";
    GetClassNameW(window, name, 128);
    return name;
}

std::vector<HWND> descendants(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM list) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND descendant_with_id(HWND parent, int id) {
    for (HWND child : descendants(parent)) {
        if (GetDlgCtrlID(child) == id) {
            return child;
        }
    }
    return nullptr;
}

// The visible top-level windows of one process, or of any, with the given title,
// or with any.
std::vector<HWND> windows_titled(std::optional<DWORD> process,
                                 const std::optional<std::wstring>& title) {
    struct search {
        std::optional<DWORD> process;
        std::vector<HWND> windows;
    } state{process, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& found = *reinterpret_cast<search*>(data);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if ((!found.process || owner == *found.process) && IsWindowVisible(window)) {
                found.windows.push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&state));
    std::vector<HWND> titled;
    for (HWND window : state.windows) {
        // A wizard's page adds its own part to the title: " " on the installer's.
        std::wstring shown = window_text(window);
        while (!shown.empty() && shown.back() == L' ') {
            shown.pop_back();
        }
        if (!title || shown == *title) {
            titled.push_back(window);
        }
    }
    return titled;
}

struct child_process {
    PROCESS_INFORMATION info{};
    ~child_process() {
        if (info.hProcess != nullptr) {
            DWORD status = 0;
            if (GetExitCodeProcess(info.hProcess, &status) && status == STILL_ACTIVE) {
                TerminateProcess(info.hProcess, 99);
            }
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
    }
    bool running() const { return WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT; }
};

class driver {
  public:
    driver(child_process& program, std::optional<std::wstring> screenshots, std::wstring name)
        : program_(program), screenshots_(std::move(screenshots)), name_(std::move(name)) {}

    void pick(const std::wstring& title, const std::wstring& path) {
        const HWND dialog = wait_for(title, [](HWND window) { return file_name_box(window); });
        const HWND box = file_name_box(dialog);
        SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        if (window_text(box) != path) {
            throw failure("could not type the file name into \"" + narrow(title) + "\"");
        }
        pause_for_screenshot(L"pick");
        press(dialog, IDOK);
        std::printf("  picked %s in \"%s\"\n", narrow(path).c_str(), narrow(title).c_str());
    }

    void offered(const std::wstring& title, const std::wstring& expected) {
        const HWND dialog = wait_for(title, [](HWND window) { return file_name_box(window); });
        const std::wstring shown = window_text(file_name_box(dialog));
        if (shown != expected) {
            throw failure("\"" + narrow(title) + "\" offers \"" + narrow(shown) +
                          "\" instead of \"" + narrow(expected) + "\"");
        }
        std::printf("  \"%s\" offers %s\n", narrow(title).c_str(), narrow(shown).c_str());
    }

    // The Enter key as the keyboard delivers it to the focused file name box; the
    // dialog's own message loop turns it into its default button.
    void enter(const std::wstring& title) {
        const HWND dialog = wait_for(title, [](HWND window) { return file_name_box(window); });
        const HWND box = file_name_box(dialog);
        pause_for_screenshot(L"enter");
        PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        PostMessageW(box, WM_KEYUP, VK_RETURN, 0xC01C0001);
        std::printf("  pressed Enter in \"%s\"\n", narrow(title).c_str());
    }

    void cancel(const std::wstring& title) {
        const HWND dialog = wait_for(title, [](HWND window) { return file_name_box(window); });
        pause_for_screenshot(L"cancel");
        press(dialog, IDCANCEL);
        std::printf("  cancelled \"%s\"\n", narrow(title).c_str());
    }

    void choose(const std::wstring& title, const std::wstring& expected,
                const std::wstring& label) {
        const HWND question = wait_for_question(title, expected);
        if (button_labelled(question, label) == nullptr) {
            throw failure("the question \"" + narrow(title) + "\" has no button \"" +
                          narrow(label) + "\"");
        }
        pause_for_screenshot(L"choose");
        press_labelled(question, label);
        wait_until_gone(question, title, label);
        std::printf("  chose %s in \"%s\": %s\n", narrow(label).c_str(), narrow(title).c_str(),
                    narrow(expected).c_str());
    }

    // As the keyboard delivers Escape; the dialog's own message loop turns it into
    // its cancel command.
    void escape(const std::wstring& title, const std::wstring& expected) {
        const HWND question = wait_for_question(title, expected);
        pause_for_screenshot(L"escape");
        PostMessageW(question, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostMessageW(question, WM_KEYUP, VK_ESCAPE, 0xC0010001);
        wait_until_gone(question, title, L"Escape");
        std::printf("  pressed Escape in \"%s\": %s\n", narrow(title).c_str(),
                    narrow(expected).c_str());
    }

    void box(const std::wstring& title, const std::wstring& expected) {
        const HWND message = wait_for(title, [](HWND window) {
            return descendant_with_id(window, IDOK) != nullptr && file_name_box(window) == nullptr;
        });
        if (!has_message_box_text(message)) {
            throw failure("\"" + narrow(title) + "\" is not a plain message box");
        }
        const std::wstring text = static_text(message);
        pause_for_screenshot(L"box");
        if (text != expected) {
            throw failure("the box \"" + narrow(title) + "\" says \"" + narrow(text) +
                          "\" instead of \"" + narrow(expected) + "\"");
        }
        press(message, IDOK);
        std::printf("  read \"%s\": %s\n", narrow(title).c_str(), narrow(text).c_str());
    }

    void details(const std::wstring& title, const std::wstring& expected_text,
                 const std::wstring& expected_details) {
        const HWND dialog =
            wait_for(title, [](HWND window) { return details_button(window) != nullptr; });
        const std::wstring text = checked_text(dialog, title, expected_text);
        pause_for_screenshot(L"box");
        const std::string report = check_details(dialog, title, expected_details);
        press(dialog, IDOK);
        std::printf("  read \"%s\": %s\n  its report, %s", narrow(title).c_str(),
                    narrow(text).c_str(), report.c_str());
    }

    void preview(const std::wstring& title, const std::wstring& expected_text,
                 const std::wstring& expected_details, const std::wstring& label) {
        const HWND question = wait_for(title, [&](HWND window) {
            return details_button(window) != nullptr && button_labelled(window, label) != nullptr;
        });
        const std::wstring text = checked_text(question, title, expected_text);
        pause_for_screenshot(L"preview");
        const std::string report = check_details(question, title, expected_details);
        press_labelled(question, label);
        wait_until_gone(question, title, label);
        std::printf("  saw \"%s\": %s\n  its preview, %s  chose %s\n", narrow(title).c_str(),
                    narrow(text).c_str(), report.c_str(), narrow(label).c_str());
    }

    void page(const std::wstring& title, const std::wstring& text, const std::wstring& label) {
        const HWND window = wait_for(title, [&](HWND candidate) {
            const HWND button = button_labelled(candidate, label);
            return button != nullptr && IsWindowEnabled(button) && shows(candidate, text);
        });
        pause_for_screenshot(L"page");
        press_labelled(window, label);
        std::printf("  \"%s\" shows %s: pressed %s\n", narrow(title).c_str(), narrow(text).c_str(),
                    narrow(label).c_str());
    }

    void ticked(const std::wstring& title, const std::wstring& label) {
        const HWND window = wait_for(
            title, [&](HWND candidate) { return button_labelled(candidate, label) != nullptr; });
        if (SendMessageW(button_labelled(window, label), BM_GETCHECK, 0, 0) != BST_CHECKED) {
            throw failure("\"" + narrow(label) + "\" in \"" + narrow(title) + "\" is not ticked");
        }
        std::printf("  \"%s\" is ticked\n", narrow(label).c_str());
    }

    void answer(const std::wstring& title, const std::wstring& text, const std::wstring& label) {
        const HWND box = wait_for(title, [&](HWND candidate) {
            return has_message_box_text(candidate) && button_labelled(candidate, label) != nullptr;
        });
        const std::wstring said = static_text(box);
        if (said.find(text) == std::wstring::npos) {
            throw failure("the box \"" + narrow(title) + "\" says \"" + narrow(said) +
                          "\", without \"" + narrow(text) + "\"");
        }
        pause_for_screenshot(L"answer");
        press_labelled(box, label);
        const auto deadline = std::chrono::steady_clock::now() + window_timeout;
        while (IsWindow(box)) {
            if (std::chrono::steady_clock::now() > deadline) {
                throw failure("the box \"" + narrow(title) + "\" stays after " + narrow(label));
            }
            std::this_thread::sleep_for(50ms);
        }
        std::printf("  answered %s to \"%s\": %s\n", narrow(label).c_str(), narrow(title).c_str(),
                    narrow(said).c_str());
    }

    void launched(const std::wstring& title) {
        HWND dialog = nullptr;
        const auto deadline = std::chrono::steady_clock::now() + window_timeout;
        while (dialog == nullptr) {
            for (HWND window : windows_titled(std::nullopt, title)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner != program_.info.dwProcessId && owner != GetCurrentProcessId() &&
                    file_name_box(window) != nullptr) {
                    dialog = window;
                }
            }
            if (dialog == nullptr && std::chrono::steady_clock::now() > deadline) {
                throw failure("no other program showed \"" + narrow(title) + "\"");
            }
            std::this_thread::sleep_for(dialog == nullptr ? 50ms : 500ms);
        }
        DWORD owner = 0;
        GetWindowThreadProcessId(dialog, &owner);
        const HANDLE other =
            OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner);
        if (other == nullptr) {
            throw failure("cannot follow the program that shows \"" + narrow(title) + "\"");
        }
        pause_for_screenshot(L"launched");
        press(dialog, IDCANCEL);
        DWORD status = 99;
        const bool ended =
            WaitForSingleObject(
                other, static_cast<DWORD>(std::chrono::milliseconds(exit_timeout).count())) ==
            WAIT_OBJECT_0;
        GetExitCodeProcess(other, &status);
        CloseHandle(other);
        if (!ended || status != 0) {
            throw failure("the program that showed \"" + narrow(title) +
                          "\" did not end with status 0 after Cancel");
        }
        std::printf("  another program showed \"%s\": cancelled, it ended with status 0\n",
                    narrow(title).c_str());
    }

  private:
    static std::wstring checked_text(HWND dialog, const std::wstring& title,
                                     const std::wstring& expected) {
        const std::wstring text = static_text(dialog);
        if (text != expected) {
            throw failure("the box \"" + narrow(title) + "\" says \"" + narrow(text) +
                          "\" instead of \"" + narrow(expected) + "\"");
        }
        return text;
    }

    // "Show details" in `dialog`: the window "Report" must show `expected` in a
    // monospaced font within the screen, scroll to its last line and copy it whole;
    // Close must leave `dialog` open. Says what it found.
    std::string check_details(HWND dialog, const std::wstring& title,
                              const std::wstring& expected) {
        const HWND button = details_button(dialog);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        const HWND report = wait_for(
            L"Report", [](HWND window) { return descendant_of_class(window, L"Edit") != nullptr; });
        const HWND edit = descendant_of_class(report, L"Edit");
        const std::wstring shown = window_text(edit);
        if (without_carriage_returns(shown) != expected) {
            throw failure("the report shows \"" + narrow(shown) + "\" instead of \"" +
                          narrow(expected) + "\"");
        }
        const std::string size = check_fits_screen(report);
        check_monospaced(edit, shown);
        pause_for_screenshot(L"report");
        const std::string reached = check_last_line_reached(edit);
        pause_for_screenshot(L"bottom");
        press_labelled(report, L"Copy all");
        check_clipboard_holds(shown);
        press(report, IDCANCEL);
        wait_until_gone(report, "Report");
        if (!IsWindow(dialog)) {
            throw failure("the box \"" + narrow(title) + "\" closed with the report");
        }
        return size + ", " + reached + ", copied whole:\n" +
               narrow(without_carriage_returns(shown));
    }

    // A task dialog with buttons, none of them "Show details", that is no plain
    // message box; its text must be `expected`.
    HWND wait_for_question(const std::wstring& title, const std::wstring& expected) {
        const HWND question = wait_for(title, [](HWND window) {
            return !has_message_box_text(window) && details_button(window) == nullptr &&
                   file_name_box(window) == nullptr && first_button(window) != nullptr;
        });
        const std::wstring text = static_text(question);
        if (text != expected) {
            throw failure("the question \"" + narrow(title) + "\" says \"" + narrow(text) +
                          "\" instead of \"" + narrow(expected) + "\"");
        }
        return question;
    }

    static HWND first_button(HWND window) {
        for (HWND child : descendants(window)) {
            if (class_name(child) == L"Button" && IsWindowVisible(child)) {
                return child;
            }
        }
        return nullptr;
    }

    static void wait_until_gone(HWND window, const std::wstring& title,
                                const std::wstring& pressed) {
        const auto deadline = std::chrono::steady_clock::now() + window_timeout;
        while (IsWindow(window)) {
            if (std::chrono::steady_clock::now() > deadline) {
                throw failure("\"" + narrow(title) + "\" stays after " + narrow(pressed));
            }
            std::this_thread::sleep_for(50ms);
        }
    }

    static std::wstring without_ampersands(std::wstring label) {
        std::erase(label, L'&');
        return label;
    }

    // A shown button (push button or check box) by its label, "&" aside.
    static HWND button_labelled(HWND window, const std::wstring& label) {
        for (HWND child : descendants(window)) {
            if (class_name(child) == L"Button" && IsWindowVisible(child) &&
                without_ampersands(window_text(child)) == label) {
                return child;
            }
        }
        return nullptr;
    }

    static bool shows(HWND window, const std::wstring& text) {
        for (HWND child : descendants(window)) {
            if (IsWindowVisible(child) && window_text(child).find(text) != std::wstring::npos) {
                return true;
            }
        }
        return false;
    }

    static void press_labelled(HWND window, const std::wstring& label) {
        const HWND button = button_labelled(window, label);
        PostMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
    }

    static bool has_message_box_text(HWND box) {
        for (HWND child : descendants(box)) {
            if (class_name(child) == L"Static" && LOWORD(GetDlgCtrlID(child)) == message_box_text) {
                return true;
            }
        }
        return false;
    }

    // The button that unfolds a task dialog's details, by the label it must carry.
    static HWND details_button(HWND dialog) {
        for (HWND child : descendants(dialog)) {
            if (class_name(child) == L"Button" && window_text(child) == L"Show details") {
                return child;
            }
        }
        return nullptr;
    }

    static bool is_text(HWND child) {
        return class_name(child) == L"Static" &&
               (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON;
    }

    static HWND descendant_of_class(HWND window, const std::wstring& name) {
        for (HWND child : descendants(window)) {
            if (class_name(child) == name) {
                return child;
            }
        }
        return nullptr;
    }

    static std::wstring without_carriage_returns(std::wstring text) {
        std::erase(text, L'\r');
        return text;
    }

    static void wait_until_gone(HWND window, const std::string& what) {
        const auto deadline = std::chrono::steady_clock::now() + window_timeout;
        while (IsWindow(window)) {
            if (std::chrono::steady_clock::now() > deadline) {
                throw failure("the window \"" + what + "\" stays after Close");
            }
            std::this_thread::sleep_for(50ms);
        }
    }

    // Within the free area of its screen, and no larger than a screen of 1280x800.
    static std::string check_fits_screen(HWND window) {
        RECT frame{};
        GetWindowRect(window, &frame);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& work = monitor.rcWork;
        const long width = frame.right - frame.left;
        const long height = frame.bottom - frame.top;
        const std::string size = std::to_string(width) + "x" + std::to_string(height) + " on " +
                                 std::to_string(work.right - work.left) + "x" +
                                 std::to_string(work.bottom - work.top);
        if (frame.left < work.left || frame.top < work.top || frame.right > work.right ||
            frame.bottom > work.bottom || width > 1280 || height > 800) {
            throw failure("the report window, " + size + ", does not fit the screen");
        }
        return size;
    }

    static POINT character_position(HWND edit, std::size_t index) {
        const LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, index, 0);
        return {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    }

    // Every character of the report's longest line one cell further right than the
    // one before it: the columns line up only in a monospaced font.
    static void check_monospaced(HWND edit, const std::wstring& text) {
        std::size_t start = 0;
        std::size_t end = 0;
        for (std::size_t line = 0; line < text.size();) {
            const std::size_t line_end = std::min(text.find(L'\r', line), text.size());
            if (line_end - line > end - start) {
                start = line;
                end = line_end;
            }
            line = line_end + 2;
        }
        if (end - start < 2) {
            throw failure("the report has no line to measure");
        }
        const long cell = character_position(edit, start + 1).x - character_position(edit, start).x;
        for (std::size_t i = start + 1; i < end; ++i) {
            if (character_position(edit, i).x - character_position(edit, i - 1).x != cell) {
                throw failure("the report's font is not monospaced: \"" +
                              narrow(text.substr(start, end - start)) + "\" has cells of " +
                              std::to_string(cell) + " px and others");
            }
        }
    }

    // Scrolled to the bottom as its scroll bar would be, the last line of text shows
    // whole inside the text box.
    static std::string check_last_line_reached(HWND edit) {
        SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
        std::this_thread::sleep_for(200ms);
        auto line = static_cast<WPARAM>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0) - 1);
        while (line > 0 &&
               SendMessageW(edit, EM_LINELENGTH,
                            static_cast<WPARAM>(SendMessageW(edit, EM_LINEINDEX, line, 0)),
                            0) == 0) {
            --line;  // the empty line after the last line end
        }
        const auto start = static_cast<std::size_t>(SendMessageW(edit, EM_LINEINDEX, line, 0));
        const auto above = static_cast<std::size_t>(SendMessageW(edit, EM_LINEINDEX, line - 1, 0));
        const long top = character_position(edit, start).y;
        const long height = top - character_position(edit, above).y;
        RECT box{};
        GetClientRect(edit, &box);
        const std::string where = "line " + std::to_string(line + 1) + " at " +
                                  std::to_string(top) + " px of " + std::to_string(box.bottom);
        if (top < 0 || top + height > box.bottom) {
            throw failure("scrolled to the bottom, the report's last line is out of view: " +
                          where);
        }
        return "its last line, " + where + ", in view at the bottom";
    }

    static void check_clipboard_holds(const std::wstring& expected) {
        const auto deadline = std::chrono::steady_clock::now() + window_timeout;
        std::wstring copied;
        while (copied != expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(100ms);
            if (!OpenClipboard(nullptr)) {
                continue;
            }
            if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
                if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                    copied = text;
                    GlobalUnlock(data);
                }
            }
            CloseClipboard();
        }
        if (copied != expected) {
            throw failure("\"Copy all\" put " + std::to_string(copied.size()) +
                          " characters on the clipboard instead of the report's " +
                          std::to_string(expected.size()));
        }
    }

    static HWND file_name_box(HWND dialog) {
        if (const HWND combo = descendant_with_id(dialog, file_name_combo)) {
            for (HWND child : descendants(combo)) {
                if (class_name(child) == L"Edit") {
                    return child;
                }
            }
            return combo;
        }
        return descendant_with_id(dialog, file_name_edit);
    }

    // The text of a message box: its shown static controls that hold text, not an icon.
    static std::wstring static_text(HWND box) {
        std::wstring text;
        for (HWND child : descendants(box)) {
            if (!is_text(child) || !IsWindowVisible(child)) {
                continue;
            }
            const std::wstring part = window_text(child);
            if (!part.empty()) {
                text += text.empty() ? part : L"\n" + part;
            }
        }
        return text;
    }

    // As a click does: the button's notification posted to its dialog. Posted, not
    // sent, because the press may open a further modal window (the replacement
    // question), which would hold a sent message until it closes.
    static void press(HWND dialog, int button) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    }

    template <typename Predicate>
    HWND wait_for(const std::wstring& title, Predicate fits) {
        const auto deadline = std::chrono::steady_clock::now() + window_timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            for (HWND window : windows_titled(program_.info.dwProcessId, title)) {
                if (fits(window)) {
                    // Let the dialog finish setting up (filling its list, placing
                    // the focus) before its controls are touched.
                    WaitForInputIdle(program_.info.hProcess, 5000);
                    std::this_thread::sleep_for(200ms);
                    return window;
                }
            }
            if (!program_.running()) {
                throw failure("the program ended before \"" + narrow(title) + "\" appeared");
            }
            std::this_thread::sleep_for(50ms);
        }
        std::wstring seen;
        for (HWND window : windows_titled(program_.info.dwProcessId, std::nullopt)) {
            seen += L" \"" + window_text(window) + L"\":";
            for (HWND child : descendants(window)) {
                const std::wstring text = window_text(child);
                if (IsWindowVisible(child) && !text.empty()) {
                    seen += L" [" + text + (IsWindowEnabled(child) ? L"]" : L" (greyed)]");
                }
            }
        }
        throw failure("\"" + narrow(title) + "\" did not appear as awaited; the program shows" +
                      narrow(seen));
    }

    void pause_for_screenshot(const std::wstring& verb) {
        ++step_;
        if (!screenshots_) {
            return;
        }
        wchar_t number[8];
        std::swprintf(number, 8, L"%02d", step_);
        const std::wstring base = *screenshots_ + L"\\" + name_ + L"-" + number + L"-" + verb;
        const HANDLE ready = CreateFileW((base + L".ready").c_str(), GENERIC_WRITE, 0, nullptr,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (ready == INVALID_HANDLE_VALUE) {
            throw failure("cannot leave the screenshot request " + narrow(base));
        }
        CloseHandle(ready);
        const auto deadline = std::chrono::steady_clock::now() + screenshot_timeout;
        while (GetFileAttributesW((base + L".done").c_str()) == INVALID_FILE_ATTRIBUTES) {
            if (std::chrono::steady_clock::now() > deadline) {
                throw failure("no screenshot was taken for " + narrow(base));
            }
            std::this_thread::sleep_for(50ms);
        }
    }

    child_process& program_;
    std::optional<std::wstring> screenshots_;
    std::wstring name_;
    int step_ = 0;
};

std::wstring widen(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int needed =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        needed);
    return result;
}

// An argument as it stands, or, written @FILE, the UTF-8 text of that file.
std::wstring text_or_file(const std::wstring& argument) {
    if (!argument.starts_with(L'@')) {
        return argument;
    }
    std::FILE* const file = _wfopen(argument.c_str() + 1, L"rb");
    if (file == nullptr) {
        throw failure("cannot read " + narrow(argument.substr(1)));
    }
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, got);
    }
    std::fclose(file);
    return widen(text);
}

void start(child_process& program, const std::wstring& path,
           const std::optional<std::wstring>& argument) {
    std::wstring command_line = L"\"" + path + L"\"";
    if (argument) {
        command_line += L" \"" + *argument + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(path.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &program.info)) {
        throw failure("cannot start " + narrow(path) + " (Windows error " +
                      std::to_string(GetLastError()) + ")");
    }
}

int run(int argc, wchar_t** argv) {
    int next = 1;
    std::optional<std::wstring> screenshots;
    std::wstring name = L"step";
    if (argc > next + 2 && std::wstring(argv[next]) == L"--screenshots") {
        screenshots = argv[next + 1];
        name = argv[next + 2];
        next += 3;
    }
    std::optional<std::wstring> program_argument;
    if (argc > next + 1 && std::wstring(argv[next]) == L"--argument") {
        program_argument = argv[next + 1];
        next += 2;
    }
    if (argc < next + 2) {
        std::fputs(
            "usage: dialog_driver [--screenshots FOLDER NAME] [--argument ARGUMENT] PROGRAM "
            "EXIT_STATUS STEP...\n",
            stderr);
        return 1;
    }
    const std::wstring program_path = argv[next];
    const DWORD expected_status = static_cast<DWORD>(std::wcstoul(argv[next + 1], nullptr, 10));
    next += 2;

    child_process program;
    start(program, program_path, program_argument);
    driver steps(program, screenshots, name);
    while (next < argc) {
        const std::wstring verb = argv[next];
        const auto argument = [&](int offset) -> std::wstring {
            if (next + offset >= argc) {
                throw failure("the step " + narrow(verb) + " lacks an argument");
            }
            return argv[next + offset];
        };
        if (verb == L"pick") {
            steps.pick(argument(1), argument(2));
            next += 3;
        } else if (verb == L"offered") {
            steps.offered(argument(1), argument(2));
            next += 3;
        } else if (verb == L"enter") {
            steps.enter(argument(1));
            next += 2;
        } else if (verb == L"cancel") {
            steps.cancel(argument(1));
            next += 2;
        } else if (verb == L"choose") {
            steps.choose(argument(1), argument(2), argument(3));
            next += 4;
        } else if (verb == L"escape") {
            steps.escape(argument(1), argument(2));
            next += 3;
        } else if (verb == L"box") {
            steps.box(argument(1), argument(2));
            next += 3;
        } else if (verb == L"details") {
            steps.details(argument(1), argument(2), text_or_file(argument(3)));
            next += 4;
        } else if (verb == L"preview") {
            steps.preview(argument(1), argument(2), text_or_file(argument(3)), argument(4));
            next += 5;
        } else if (verb == L"page") {
            steps.page(argument(1), argument(2), argument(3));
            next += 4;
        } else if (verb == L"ticked") {
            steps.ticked(argument(1), argument(2));
            next += 3;
        } else if (verb == L"answer") {
            steps.answer(argument(1), argument(2), argument(3));
            next += 4;
        } else if (verb == L"launched") {
            steps.launched(argument(1));
            next += 2;
        } else {
            throw failure("unknown step " + narrow(verb));
        }
    }
    if (WaitForSingleObject(program.info.hProcess,
                            static_cast<DWORD>(std::chrono::milliseconds(exit_timeout).count())) !=
        WAIT_OBJECT_0) {
        throw failure("the program did not end after the last step");
    }
    DWORD status = 0;
    GetExitCodeProcess(program.info.hProcess, &status);
    if (status != expected_status) {
        throw failure("the program ended with status " + std::to_string(status) + " instead of " +
                      std::to_string(expected_status));
    }
    std::printf("  ended with status %lu\n", static_cast<unsigned long>(status));
    return 0;
}

}  // namespace

extern "C" int wmain(int argc, wchar_t** argv) {
    try {
        return run(argc, argv);
    } catch (const failure& problem) {
        std::printf("  FAILED: %s\n", problem.what());
        return 1;
    }
}
