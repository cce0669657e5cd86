#include "dialogs/win32_desktop.hpp"

#include <windows.h>
// windows.h first: these need its types.
#include <commctrl.h>
#include <commdlg.h>
#include <objbase.h>

#include <cstddef>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/win32_report_window.hpp"
#include "dialogs/win32_system_functions.hpp"
#include "platform/windows_text.hpp"

namespace toolbridge {

namespace {

// The dialog libraries are loaded here, on first use, instead of being imported
// by the exe: command-line mode then starts with kernel32 alone, as quickly as
// any console program, and runs where no desktop exists at all.
struct dialog_functions {
    decltype(&GetOpenFileNameW) get_open_file_name;
    decltype(&GetSaveFileNameW) get_save_file_name;
    decltype(&CommDlgExtendedError) extended_error;
    decltype(&MessageBoxW) message_box;
    decltype(&CreateWindowExW) create_window;
    decltype(&SetForegroundWindow) set_foreground;
    // Null where the system has no task dialog: the Success box and the questions
    // are then plain message boxes.
    decltype(&TaskDialogIndirect) task_dialog;
};

// The task dialog is in Common Controls 6 alone. The manifest asks for that
// version, so the loader hands it out for "comctl32.dll"; without it (a manifest
// ignored, an old or trimmed system) the name finds version 5, which has no task
// dialog. Its absence is no reason to refuse dialog mode: the plain box remains.
decltype(&TaskDialogIndirect) find_task_dialog() {
    const HMODULE controls = LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (controls == nullptr) {
        return nullptr;
    }
    return find_optional_function<decltype(&TaskDialogIndirect)>(controls, "TaskDialogIndirect");
}

dialog_functions load_dialog_functions() {
    const HMODULE common_dialogs = load_system_library(L"comdlg32.dll");
    const HMODULE user = load_system_library(L"user32.dll");
    const HMODULE com = load_system_library(L"ole32.dll");
    // The Explorer-style dialogs host shell extensions (cloud folders, archive
    // views), which expect a single-threaded COM apartment on the calling thread.
    const auto initialize_com = find_function<decltype(&CoInitializeEx)>(com, "CoInitializeEx");
    initialize_com(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    return {
        find_function<decltype(&GetOpenFileNameW)>(common_dialogs, "GetOpenFileNameW"),
        find_function<decltype(&GetSaveFileNameW)>(common_dialogs, "GetSaveFileNameW"),
        find_function<decltype(&CommDlgExtendedError)>(common_dialogs, "CommDlgExtendedError"),
        find_function<decltype(&MessageBoxW)>(user, "MessageBoxW"),
        find_function<decltype(&CreateWindowExW)>(user, "CreateWindowExW"),
        find_function<decltype(&SetForegroundWindow)>(user, "SetForegroundWindow"),
        find_task_dialog(),
    };
}

// The hidden root window, created once and never shown. Creating it is the test
// that a desktop is there at all: without one (a service, a session without a
// window station, Wine without a display) the common dialogs would fail in ways
// that look like a cancel. It owns nothing: dialogs without an owner each get a
// taskbar button, the only way to find a program that has no main window once
// another window covers it. It ends with the process.
void create_root_window(const dialog_functions& functions) {
    const HWND root = functions.create_window(0, L"STATIC", L"toolbridge", WS_POPUP, 0, 0, 0, 0,
                                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (root == nullptr) {
        const DWORD error = GetLastError();
        throw desktop_unavailable(
            "no desktop to show dialogs on" +
            (error != 0 ? " (Windows error " + std::to_string(error) + ")" : std::string()));
    }
}

// "CSV Files\0*.csv\0\0": label and pattern in pairs, the list ending in an empty pair.
std::wstring filter_list(const file_dialog& dialog) {
    std::wstring filter = utf8_to_wide(dialog.filter_label);
    filter.push_back(L'\0');
    filter += utf8_to_wide(dialog.filter_pattern);
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    return filter;
}

// The common dialogs take the default extension without its dot.
std::wstring extension_without_dot(const std::string& extension) {
    return utf8_to_wide(extension.starts_with('.') ? extension.substr(1) : extension);
}

std::string hex(DWORD code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04lX", static_cast<unsigned long>(code));
    return text;
}

using file_name_function = BOOL(WINAPI*)(OPENFILENAMEW*);

std::filesystem::path choose_file(const dialog_functions& functions, file_name_function show,
                                  const file_dialog& dialog, DWORD flags) {
    const std::wstring title = utf8_to_wide(dialog.title);
    const std::wstring filter = filter_list(dialog);
    const std::wstring default_extension = extension_without_dot(dialog.default_extension);
    const std::wstring start_folder = dialog.start_folder.wstring();
    // Room for the longest path Windows allows, so a deep folder never fails.
    std::wstring file_name(32768, L'\0');
    if (!dialog.start_name.empty()) {
        // The whole path rather than the name alone: a path in the file name is the
        // folder the dialog opens in before anything else, whereas lpstrInitialDir
        // gives way to the folder used last when it repeats the first one the
        // program ever asked for.
        const std::wstring start =
            (dialog.start_folder.empty() ? dialog.start_name
                                         : dialog.start_folder / dialog.start_name)
                .wstring();
        if (start.size() < file_name.size()) {
            start.copy(file_name.data(), start.size());
        }
    }

    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = nullptr;  // a taskbar button of its own (see create_root_window)
    request.lpstrFilter = filter.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = file_name.data();
    request.nMaxFile = static_cast<DWORD>(file_name.size());
    request.lpstrInitialDir = start_folder.empty() ? nullptr : start_folder.c_str();
    request.lpstrTitle = title.c_str();
    request.lpstrDefExt = default_extension.empty() ? nullptr : default_extension.c_str();
    request.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING | OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                    OFN_PATHMUSTEXIST;
    if (show(&request)) {
        return std::filesystem::path(std::wstring(file_name.c_str()));
    }
    const DWORD error = functions.extended_error();
    if (error == 0) {
        return {};  // cancelled
    }
    throw desktop_unavailable("the file dialog \"" + dialog.title +
                              "\" could not be shown (common dialog error " + hex(error) + ")");
}

void show_message(const dialog_functions& functions, std::string_view title, std::string_view text,
                  UINT icon) {
    const std::wstring wide_title = utf8_to_wide(title);
    const std::wstring wide_text = utf8_to_wide(text);
    // With no window of its own the program is not in the foreground when the
    // conversion ends; the box asks to be brought there.
    // Documented to return 0 on failure; Wine returns -1.
    if (functions.message_box(nullptr, wide_text.c_str(), wide_title.c_str(),
                              MB_OK | icon | MB_SETFOREGROUND) <= 0) {
        throw desktop_unavailable("the message box \"" + std::string(title) +
                                  "\" could not be shown (Windows error " +
                                  std::to_string(GetLastError()) + ")");
    }
}

// The button of a box (the Success box, a question) that opens its details; any
// number above the common buttons' (IDOK and the like) and the answers' will do.
constexpr int show_details_id = 1000;

// What the events of a task dialog need: SetForegroundWindow, which the
// exe does not import, the details, and a failure of their window, which must not
// unwind through the system's code that calls back.
struct task_box {
    decltype(&SetForegroundWindow) set_foreground;
    std::string_view details;
    std::exception_ptr failure;
};

// The events of a task dialog (the Success box, a question): brought to the
// foreground once it exists, since the task dialog has no flag like
// MB_SETFOREGROUND; "Show details" opens the details over the box and leaves the box
// open (S_FALSE); should their window fail, the box closes and the failure goes on
// from there.
HRESULT CALLBACK task_box_events(HWND dialog, UINT notification, WPARAM button, LPARAM,
                                 LONG_PTR data) {
    auto& box = *reinterpret_cast<task_box*>(data);
    if (notification == TDN_CREATED) {
        box.set_foreground(dialog);
    } else if (notification == TDN_BUTTON_CLICKED && button == show_details_id) {
        try {
            show_report_window(dialog, box.details);
            return S_FALSE;
        } catch (...) {
            box.failure = std::current_exception();
        }
    }
    return S_OK;
}

// The Success box as a task dialog: the text, OK, and "Show details", which opens
// the report in a window of its own: the task dialog's own expandable information
// grows the box past the screen's height for a long report, in a proportional font
// that breaks its columns. False when no task dialog could be shown (nothing was
// shown then).
bool show_task_dialog(const dialog_functions& functions, message_severity severity,
                      std::string_view title, std::string_view text, std::string_view details) {
    if (functions.task_dialog == nullptr) {
        return false;
    }
    const std::wstring wide_title = utf8_to_wide(title);
    const std::wstring wide_text = utf8_to_wide(text);
    const TASKDIALOG_BUTTON buttons[] = {{show_details_id, L"Show details"}};
    task_box box{functions.set_foreground, details, nullptr};
    TASKDIALOGCONFIG dialog{};
    dialog.cbSize = sizeof dialog;
    dialog.hwndParent = nullptr;  // a taskbar button of its own, as the other dialogs
    // Cancellation lets Esc and the close button end it, as they end the plain box.
    dialog.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    dialog.dwCommonButtons = TDCBF_OK_BUTTON;
    dialog.pButtons = buttons;
    dialog.cButtons = 1;
    dialog.nDefaultButton = IDOK;
    dialog.pszWindowTitle = wide_title.c_str();
    dialog.pszMainIcon =
        severity == message_severity::warning ? TD_WARNING_ICON : TD_INFORMATION_ICON;
    dialog.pszContent = wide_text.c_str();
    dialog.pfCallback = task_box_events;
    dialog.lpCallbackData = reinterpret_cast<LONG_PTR>(&box);
    const bool shown = SUCCEEDED(functions.task_dialog(&dialog, nullptr, nullptr, nullptr));
    if (box.failure) {
        std::rethrow_exception(box.failure);
    }
    return shown;
}

// The "Success" box. Without details it is the plain message box. With them, a
// task dialog offers them behind "Show details"; where none can be shown, the
// plain box still carries the text and the warnings in it.
void show_information(const dialog_functions& functions, message_severity severity,
                      std::string_view title, std::string_view text, std::string_view details) {
    if (!details.empty() && show_task_dialog(functions, severity, title, text, details)) {
        return;
    }
    show_message(functions, title, text,
                 severity == message_severity::warning ? MB_ICONWARNING : MB_ICONINFORMATION);
}

// The buttons of a question in a task dialog carry these identifiers, the first
// answer's first, well clear of the common buttons' IDOK to IDCONTINUE; except the
// last answer's, which is IDCANCEL, the command of Escape and the close button.
constexpr int first_answer_button = 100;

int answer_button(std::size_t answer, std::size_t answer_count) {
    return answer + 1 == answer_count ? IDCANCEL : first_answer_button + static_cast<int>(answer);
}

std::wstring without_access_keys(const std::string& answer) {
    std::wstring label = utf8_to_wide(answer);
    std::erase(label, L'&');
    return label;
}

// A question as a task dialog, a button for each answer; the answer's index, or
// -1 when no task dialog could be shown (nothing was shown then).
int ask_in_task_dialog(const dialog_functions& functions, const question& asked) {
    if (functions.task_dialog == nullptr) {
        return -1;
    }
    const std::wstring wide_title = utf8_to_wide(asked.title);
    const std::wstring wide_text = utf8_to_wide(asked.text);
    std::vector<std::wstring> labels;
    for (const std::string& answer : asked.answers) {
        labels.push_back(utf8_to_wide(answer));
    }
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        buttons.push_back({answer_button(i, labels.size()), labels[i].c_str()});
    }
    const std::size_t answer_count = buttons.size();
    if (!asked.details.empty()) {
        buttons.push_back({show_details_id, L"Show details"});
    }
    TASKDIALOGCONFIG dialog{};
    dialog.cbSize = sizeof dialog;
    dialog.hwndParent = nullptr;  // a taskbar button of its own, as the other dialogs
    // The close button too ends it with IDCANCEL: the last answer, which backs out.
    dialog.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    dialog.pszWindowTitle = wide_title.c_str();
    // Windows keeps the question mark out of its own questions; a question that can
    // lose a file warns.
    dialog.pszMainIcon =
        asked.icon == question_icon::warning ? TD_WARNING_ICON : TD_INFORMATION_ICON;
    dialog.pszContent = wide_text.c_str();
    dialog.cButtons = static_cast<UINT>(buttons.size());
    dialog.pButtons = buttons.data();
    dialog.nDefaultButton = answer_button(asked.default_answer, answer_count);
    task_box box{functions.set_foreground, asked.details, nullptr};
    dialog.pfCallback = task_box_events;
    dialog.lpCallbackData = reinterpret_cast<LONG_PTR>(&box);
    int pressed = 0;
    const bool shown = SUCCEEDED(functions.task_dialog(&dialog, &pressed, nullptr, nullptr));
    if (box.failure) {
        std::rethrow_exception(box.failure);
    }
    if (!shown) {
        return -1;
    }
    const int answer = pressed - first_answer_button;
    return answer >= 0 && answer + 1 < static_cast<int>(answer_count)
               ? answer
               : static_cast<int>(answer_count) - 1;
}

// A question as the plain message box, for a system without the task dialog: its
// Yes, No (and Cancel) buttons stand for the answers in order, and where their
// labels differ the text says which is which ("Yes: Millimetres").
std::size_t ask_in_message_box(const dialog_functions& functions, const question& asked) {
    static const wchar_t* const box_labels[] = {L"Yes", L"No", L"Cancel"};
    const std::size_t count = asked.answers.size();
    if (count < 2 || count > 3) {
        throw std::invalid_argument("a question needs two or three answers");
    }
    std::string text = asked.text;
    std::string legend;
    for (std::size_t i = 0; i < count; ++i) {
        const std::wstring label = without_access_keys(asked.answers[i]);
        if (label != box_labels[i]) {
            // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) about "\n" + ...
            legend += '\n';
            legend += wide_to_utf8(box_labels[i]);
            legend += ": ";
            legend += wide_to_utf8(label);
        }
    }
    if (!legend.empty()) {
        text += '\n';
        text += legend;
    }
    const std::wstring wide_title = utf8_to_wide(asked.title);
    const std::wstring wide_text = utf8_to_wide(text);
    static const UINT default_buttons[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
    const UINT style = (count == 2 ? MB_YESNO : MB_YESNOCANCEL) |
                       (asked.icon == question_icon::warning ? MB_ICONWARNING : MB_ICONQUESTION) |
                       default_buttons[asked.default_answer < count ? asked.default_answer : 0] |
                       MB_SETFOREGROUND;
    const int pressed =
        functions.message_box(nullptr, wide_text.c_str(), wide_title.c_str(), style);
    switch (pressed) {
        case IDYES:
            return 0;
        case IDNO:
            return 1;
        case IDCANCEL:
            return count - 1;
        default:
            throw desktop_unavailable("the question \"" + asked.title +
                                      "\" could not be shown (Windows error " +
                                      std::to_string(GetLastError()) + ")");
    }
}

std::size_t ask(const dialog_functions& functions, const question& asked) {
    const int answer = ask_in_task_dialog(functions, asked);
    if (answer >= 0) {
        return static_cast<std::size_t>(answer);
    }
    return ask_in_message_box(functions, asked);
}

}  // namespace

desktop_services win32_desktop() {
    const dialog_functions functions = load_dialog_functions();
    create_root_window(functions);
    return {
        [functions](const file_dialog& dialog) {
            return choose_file(functions, functions.get_open_file_name, dialog, OFN_FILEMUSTEXIST);
        },
        [functions](const file_dialog& dialog) {
            // No OFN_OVERWRITEPROMPT: the flow asks before an existing file is
            // written over, since what it asks depends on the file.
            return choose_file(functions, functions.get_save_file_name, dialog, 0);
        },
        [functions](message_severity severity, std::string_view title, std::string_view text,
                    std::string_view details) {
            show_information(functions, severity, title, text, details);
        },
        [functions](std::string_view title, std::string_view text) {
            show_message(functions, title, text, MB_ICONERROR);
        },
        [functions](const question& asked) { return ask(functions, asked); },
    };
}

}  // namespace toolbridge
