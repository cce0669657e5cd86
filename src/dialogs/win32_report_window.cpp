#include "dialogs/win32_report_window.hpp"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "dialogs/desktop.hpp"
#include "dialogs/report_window_size.hpp"
#include "dialogs/win32_system_functions.hpp"
#include "platform/windows_text.hpp"

namespace toolbridge {

namespace {

constexpr int text_id = 100;
constexpr int copy_id = 101;
// Close is the window's cancel, so that Esc presses it too.
constexpr int close_id = IDCANCEL;
constexpr wchar_t class_name[] = L"toolbridge_report";

// The window procedure is called by the system with nothing but the window; these
// two it finds in the loaded user32 by itself, the rest through the window's state.
template <typename Function>
Function loaded_user32_function(const char* name) {
    return find_function<Function>(GetModuleHandleW(L"user32.dll"), name);
}

// Each member has the system function's name and type; `::` names the function, not
// the member.
#define TOOLBRIDGE_FUNCTION(library, name) \
    decltype(&::name) name = find_function<decltype(&::name)>(library, #name)

// The window's functions are looked up in their libraries, as the dialogs' are (the
// exe imports kernel32 alone); dialog mode has loaded them by the time a report is
// shown.
struct window_functions {
    explicit window_functions(HMODULE user = load_system_library(L"user32.dll"),
                              HMODULE gdi = load_system_library(L"gdi32.dll"))
        : user32(user), gdi32(gdi) {}
    HMODULE user32;
    HMODULE gdi32;
    TOOLBRIDGE_FUNCTION(user32, RegisterClassExW);
    TOOLBRIDGE_FUNCTION(user32, CreateWindowExW);
    TOOLBRIDGE_FUNCTION(user32, DestroyWindow);
    TOOLBRIDGE_FUNCTION(user32, ShowWindow);
    TOOLBRIDGE_FUNCTION(user32, EnableWindow);
    TOOLBRIDGE_FUNCTION(user32, SetFocus);
    TOOLBRIDGE_FUNCTION(user32, GetMessageW);
    TOOLBRIDGE_FUNCTION(user32, TranslateMessage);
    TOOLBRIDGE_FUNCTION(user32, DispatchMessageW);
    TOOLBRIDGE_FUNCTION(user32, IsDialogMessageW);
    TOOLBRIDGE_FUNCTION(user32, PostQuitMessage);
    TOOLBRIDGE_FUNCTION(user32, SendMessageW);
    TOOLBRIDGE_FUNCTION(user32, MoveWindow);
    TOOLBRIDGE_FUNCTION(user32, GetClientRect);
    TOOLBRIDGE_FUNCTION(user32, SetWindowLongPtrW);
    TOOLBRIDGE_FUNCTION(user32, SystemParametersInfoW);
    TOOLBRIDGE_FUNCTION(user32, GetSystemMetrics);
    TOOLBRIDGE_FUNCTION(user32, AdjustWindowRectEx);
    TOOLBRIDGE_FUNCTION(user32, MonitorFromWindow);
    TOOLBRIDGE_FUNCTION(user32, GetMonitorInfoW);
    TOOLBRIDGE_FUNCTION(user32, GetDC);
    TOOLBRIDGE_FUNCTION(user32, ReleaseDC);
    TOOLBRIDGE_FUNCTION(user32, GetKeyState);
    TOOLBRIDGE_FUNCTION(user32, LoadCursorW);
    TOOLBRIDGE_FUNCTION(user32, LoadIconW);
    TOOLBRIDGE_FUNCTION(user32, OpenClipboard);
    TOOLBRIDGE_FUNCTION(user32, EmptyClipboard);
    TOOLBRIDGE_FUNCTION(user32, SetClipboardData);
    TOOLBRIDGE_FUNCTION(user32, CloseClipboard);
    TOOLBRIDGE_FUNCTION(gdi32, CreateFontIndirectW);
    TOOLBRIDGE_FUNCTION(gdi32, SelectObject);
    TOOLBRIDGE_FUNCTION(gdi32, GetTextMetricsW);
    TOOLBRIDGE_FUNCTION(gdi32, GetTextExtentPoint32W);
    TOOLBRIDGE_FUNCTION(gdi32, DeleteObject);
};

#undef TOOLBRIDGE_FUNCTION

// A font that is deleted with the window that used it.
struct owned_font {
    const window_functions& functions;
    HFONT font;
    owned_font(const window_functions& with, const LOGFONTW& description)
        : functions(with), font(with.CreateFontIndirectW(&description)) {}
    owned_font(const owned_font&) = delete;
    owned_font& operator=(const owned_font&) = delete;
    ~owned_font() {
        if (font != nullptr) {
            functions.DeleteObject(font);
        }
    }
};

struct text_metrics {
    TEXTMETRICW metrics{};
    SIZE copy_label{};
    SIZE close_label{};
};

text_metrics measure(const window_functions& functions, HFONT font) {
    text_metrics measured;
    const HDC screen = functions.GetDC(nullptr);
    const HGDIOBJ was = functions.SelectObject(screen, font);
    functions.GetTextMetricsW(screen, &measured.metrics);
    functions.GetTextExtentPoint32W(screen, L"Copy all", 8, &measured.copy_label);
    functions.GetTextExtentPoint32W(screen, L"Close", 5, &measured.close_label);
    functions.SelectObject(screen, was);
    functions.ReleaseDC(nullptr, screen);
    return measured;
}

// The monospaced font at the size of the system's message font: Consolas where
// Windows has it, else another fixed-pitch face. TMPF_FIXED_PITCH, despite its
// name, is set for a font of variable pitch.
LOGFONTW monospaced_font(const window_functions& functions, const LOGFONTW& message_font) {
    LOGFONTW font = message_font;
    font.lfWeight = FW_NORMAL;
    font.lfItalic = FALSE;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    for (const wchar_t* face : {L"Consolas", L"Courier New", L"Lucida Console", L""}) {
        std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
        const owned_font candidate(functions, font);
        if (candidate.font != nullptr &&
            (measure(functions, candidate.font).metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0) {
            break;
        }
    }
    return font;
}

struct report_window {
    const window_functions& functions;
    HWND owner;
    std::wstring text;  // with CR LF, as the edit control wants its lines
    HWND window = nullptr;
    HWND edit = nullptr;
    HWND copy = nullptr;
    HWND close = nullptr;
    SIZE button{};
    int margin = 0;
    bool closed = false;
};

void lay_out(const report_window& state) {
    if (state.close == nullptr) {
        return;  // sized while it is being made, before its controls exist
    }
    RECT client{};
    state.functions.GetClientRect(state.window, &client);
    const int m = state.margin;
    const int buttons_top = client.bottom - m - state.button.cy;
    state.functions.MoveWindow(state.edit, m, m, client.right - 2 * m, buttons_top - 2 * m, TRUE);
    state.functions.MoveWindow(state.close, client.right - m - state.button.cx, buttons_top,
                               state.button.cx, state.button.cy, TRUE);
    state.functions.MoveWindow(state.copy, client.right - 2 * (m + state.button.cx), buttons_top,
                               state.button.cx, state.button.cy, TRUE);
}

// The owner is enabled again before the window goes, so that Windows hands the
// activation back to it rather than to another program.
void close_window(report_window& state) {
    state.functions.EnableWindow(state.owner, TRUE);
    state.functions.DestroyWindow(state.window);
}

// The whole text, whatever is selected; a clipboard another program holds open
// leaves it as it was.
void copy_all(const report_window& state) {
    const std::size_t bytes = (state.text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr) {
        return;
    }
    std::memcpy(GlobalLock(memory), state.text.c_str(), bytes);
    GlobalUnlock(memory);
    if (!state.functions.OpenClipboard(state.window)) {
        GlobalFree(memory);
        return;
    }
    state.functions.EmptyClipboard();
    if (state.functions.SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
        GlobalFree(memory);  // the clipboard took it only on success
    }
    state.functions.CloseClipboard();
}

LRESULT CALLBACK report_window_events(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* state =
        reinterpret_cast<report_window*>(loaded_user32_function<decltype(&GetWindowLongPtrW)>(
            "GetWindowLongPtrW")(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        state =
            static_cast<report_window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        state->window = window;
        state->functions.SetWindowLongPtrW(window, GWLP_USERDATA,
                                           reinterpret_cast<LONG_PTR>(state));
    }
    if (state != nullptr) {
        switch (message) {
            case WM_SIZE:
                lay_out(*state);
                return 0;
            case WM_GETMINMAXINFO: {
                // Never so small that the buttons overlap or the text has no line left.
                auto* const limits = reinterpret_cast<MINMAXINFO*>(lparam);
                limits->ptMinTrackSize.x = 4 * (state->margin + state->button.cx);
                limits->ptMinTrackSize.y = 6 * (state->margin + state->button.cy);
                return 0;
            }
            case WM_COMMAND:
                if (LOWORD(wparam) == copy_id) {
                    copy_all(*state);
                } else if (LOWORD(wparam) == close_id) {
                    close_window(*state);
                }
                return 0;
            case WM_CLOSE:
                close_window(*state);
                return 0;
            case WM_DESTROY:
                state->closed = true;
                return 0;
            default:
                break;
        }
    }
    return loaded_user32_function<decltype(&DefWindowProcW)>("DefWindowProcW")(window, message,
                                                                               wparam, lparam);
}

HWND make_control(report_window& state, DWORD extended_style, const wchar_t* control_class,
                  const wchar_t* text, DWORD style, int id, HFONT font) {
    const HWND control = state.functions.CreateWindowExW(
        extended_style, control_class, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 0, 0, 0, 0,
        state.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
        nullptr);
    if (control == nullptr) {
        throw desktop_unavailable("the report window could not be made (Windows error " +
                                  std::to_string(GetLastError()) + ")");
    }
    state.functions.SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

std::wstring with_crlf(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size() + utf8.size() / 32);
    for (const char character : utf8) {
        if (character == '\n') {
            text += '\r';
        }
        text += character;
    }
    return utf8_to_wide(text);
}

// Runs the window's own message loop until it is closed: the owner is disabled
// meanwhile, as under any modal window. Tab, Enter and Esc work as in a dialog;
// Ctrl+A selects the whole text, which a plain edit control does not do by itself.
void run_modal(report_window& state) {
    const window_functions& functions = state.functions;
    MSG message{};
    while (!state.closed) {
        const BOOL got = functions.GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            functions.PostQuitMessage(static_cast<int>(message.wParam));  // for the loop above
            break;
        }
        if (got == -1) {
            break;
        }
        if (message.message == WM_KEYDOWN && message.wParam == 'A' && message.hwnd == state.edit &&
            functions.GetKeyState(VK_CONTROL) < 0) {
            functions.SendMessageW(state.edit, EM_SETSEL, 0, -1);
            continue;
        }
        if (!functions.IsDialogMessageW(state.window, &message)) {
            functions.TranslateMessage(&message);
            functions.DispatchMessageW(&message);
        }
    }
    if (!state.closed) {
        close_window(state);
    }
}

}  // namespace

void show_report_window(HWND owner, std::string_view report) {
    const window_functions functions;
    const HINSTANCE instance = GetModuleHandleW(nullptr);

    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = report_window_events;
    window_class.hInstance = instance;
    window_class.hCursor = functions.LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    window_class.hIcon = functions.LoadIconW(instance, MAKEINTRESOURCEW(1));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    window_class.lpszClassName = class_name;
    // Registered once per process: a second "Show details" finds it there.
    if (functions.RegisterClassExW(&window_class) == 0 &&
        GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        throw desktop_unavailable("the report window could not be registered (Windows error " +
                                  std::to_string(GetLastError()) + ")");
    }

    NONCLIENTMETRICSW system_fonts{};
    system_fonts.cbSize = sizeof system_fonts;
    functions.SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof system_fonts, &system_fonts, 0);
    const owned_font button_font(functions, system_fonts.lfMessageFont);
    const owned_font text_font(functions, monospaced_font(functions, system_fonts.lfMessageFont));
    const text_metrics buttons = measure(functions, button_font.font);
    const TEXTMETRICW cell = measure(functions, text_font.font).metrics;

    report_window state{functions, owner, with_crlf(report)};
    // Dialog units, as Windows lays out its own dialogs: a button of 50 by 14, margins
    // of 7, widened for a longer label.
    const LONG unit_x = buttons.metrics.tmAveCharWidth;  // four dialog units
    const LONG unit_y = buttons.metrics.tmHeight;        // eight dialog units
    state.margin = static_cast<int>(7 * unit_y / 8);
    state.button = {std::max({50 * unit_x / 4, buttons.copy_label.cx + 2 * unit_x,
                              buttons.close_label.cx + 2 * unit_x}),
                    14 * unit_y / 8};

    // The text whole where the screen has room: every column side by side, as many
    // lines as fit; the edit control shows an empty line after the last line end.
    text_extent extent = measure_text(report);
    if (report.ends_with('\n')) {
        ++extent.lines;
    }
    RECT frame{0, 0, 0, 0};
    functions.AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    const pixel_size chrome{
        (frame.right - frame.left) + 2 * state.margin + 4 * functions.GetSystemMetrics(SM_CXEDGE) +
            functions.GetSystemMetrics(SM_CXVSCROLL) + 2 * cell.tmAveCharWidth,
        (frame.bottom - frame.top) + 3 * state.margin + state.button.cy +
            4 * functions.GetSystemMetrics(SM_CYEDGE) + functions.GetSystemMetrics(SM_CYHSCROLL)};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    functions.GetMonitorInfoW(functions.MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST),
                              &monitor);
    const RECT& work = monitor.rcWork;
    const pixel_size size = report_window_size(extent, {cell.tmAveCharWidth, cell.tmHeight}, chrome,
                                               {work.right - work.left, work.bottom - work.top});

    const HWND window = functions.CreateWindowExW(
        0, class_name, report_window_title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
        work.left + (work.right - work.left - size.width) / 2,
        work.top + (work.bottom - work.top - size.height) / 2, size.width, size.height, owner,
        nullptr, instance, &state);
    if (window == nullptr) {
        throw desktop_unavailable("the report window could not be made (Windows error " +
                                  std::to_string(GetLastError()) + ")");
    }
    try {
        state.edit = make_control(state, WS_EX_CLIENTEDGE, L"EDIT", L"",
                                  WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                                      ES_AUTOHSCROLL | ES_AUTOVSCROLL | ES_NOHIDESEL,
                                  text_id, text_font.font);
        state.copy = make_control(state, 0, L"BUTTON", L"Copy all", BS_PUSHBUTTON, copy_id,
                                  button_font.font);
        state.close = make_control(state, 0, L"BUTTON", L"Close", BS_DEFPUSHBUTTON, close_id,
                                   button_font.font);
    } catch (...) {
        functions.DestroyWindow(window);
        throw;
    }
    // No limit on the text: the default would cut a long report off.
    functions.SendMessageW(state.edit, EM_SETLIMITTEXT, 0, 0);
    functions.SendMessageW(state.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state.text.c_str()));
    lay_out(state);
    functions.EnableWindow(owner, FALSE);
    functions.ShowWindow(window, SW_SHOW);
    functions.SetFocus(state.edit);
    run_modal(state);
}

}  // namespace toolbridge
