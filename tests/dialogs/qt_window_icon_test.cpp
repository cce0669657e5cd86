// The window icon comes from the program's own resources, in the sizes that title
// bars (16, 24) and task switchers (32 and up) ask for. Runs inside the
// QApplication that qt_dialogs_test.cpp's environment starts.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include "dialogs/qt_window_icon.hpp"

namespace toolbridge {
namespace {

TEST(qt_window_icon, has_every_rendered_size_drawn_from_the_resources) {
    const QIcon icon = toolbridge_window_icon();
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        // A file missing from the resources still counts as a size; only its pixels
        // tell: the tile's steel blue fills the middle of the left edge.
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(image.pixelColor(size / 32, size / 2), QColor(0x1f, 0x4e, 0x79));
    }
}

}  // namespace
}  // namespace toolbridge
