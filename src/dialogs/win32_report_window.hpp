// Windows: show_report_window, a window of our own, modal over the box, with a
// read-only multi-line edit control in a monospaced font, "Copy all" and "Close";
// its user32 and gdi32 functions looked up at run time like the rest.
#pragma once

#include <windows.h>

#include <string_view>

namespace toolbridge {

// The title of the window that shows the whole report.
inline constexpr wchar_t report_window_title[] = L"Report";

// Shows `report` (UTF-8), columns of plain text, in a window of its own over
// `owner` until the user closes it, `owner` disabled meanwhile as under any modal
// window: a monospaced font, so that the columns line up, lines never wrapped,
// sized to the text and at most nine tenths of the screen's free area, resizable,
// the text selectable (Ctrl+A, Ctrl+C), with "Copy all" and "Close". Throws
// desktop_unavailable when the window cannot be made.
void show_report_window(HWND owner, std::string_view report);

}  // namespace toolbridge
