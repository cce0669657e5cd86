// Linux: show_report_window, the report in a monospaced, unwrapped, resizable
// window with "Copy all" and "Close", opened by the box's "Show details", which
// leaves the box open.
#pragma once

#include <QString>

class QWidget;

namespace toolbridge {

// The title of the window that shows the whole report.
inline constexpr char report_window_title[] = "Report";

// Shows `report`, columns of plain text, in a window of its own over `owner` until
// the user closes it: a monospaced font, so that the columns line up, lines never
// wrapped, sized to the text and at most nine tenths of the screen, resizable, the
// text selectable, with "Copy all" and "Close".
void show_report_window(QWidget* owner, const QString& report);

}  // namespace toolbridge
