#include "dialogs/qt_window_icon.hpp"

#include <QString>

namespace toolbridge {

QIcon toolbridge_window_icon() {
    QIcon icon;
    // PNGs rather than the SVG: drawing an SVG would need Qt's SVG plugin installed.
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/toolbridge/toolbridge-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace toolbridge
