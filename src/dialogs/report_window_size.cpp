/*
 * Sizes the report window in two steps. measure_text counts the text's lines and the characters of
 * its longest line. report_window_size then turns each count into pixels through fitted, one axis
 * at a time.
 */
#include "dialogs/report_window_size.hpp"

#include <algorithm>

namespace toolbridge {

namespace {

// Below this a table's columns no longer show side by side: 40 characters, 10 lines.
constexpr text_extent smallest_pane{40, 10};

// For 120 columns, 8-pixel cells, 30 of chrome and a 1920 screen, the width is 990, under 1728; 5
// columns still get 40 cells, which is 350. The sums are in long long, so large counts cannot
// overflow int.
int fitted(std::size_t cells, std::size_t least_cells, int cell, int chrome, int screen) {
    const long long wanted = static_cast<long long>(std::max(cells, least_cells)) * cell +
                             static_cast<long long>(chrome);
    const long long most = static_cast<long long>(screen) * 9 / 10;
    return static_cast<int>(std::min(wanted, most));
}

}  // namespace

text_extent measure_text(std::string_view utf8) {
    text_extent extent;
    std::size_t columns = 0;
    for (const char byte : utf8) {
        if (byte == '\n') {
            extent.columns = std::max(extent.columns, columns);
            ++extent.lines;
            columns = 0;
        } else if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80 && byte != '\r') {
            ++columns;  // a character's first byte
        }
    }
    extent.columns = std::max(extent.columns, columns);
    // "ab\ncd" gives 2 lines, "ab\n" gives 1, and empty text gives 0 lines and 0 columns.
    if (columns > 0) {
        ++extent.lines;  // the last line, without a line end
    }
    return extent;
}

pixel_size report_window_size(text_extent text, pixel_size character, pixel_size chrome,
                              pixel_size screen) {
    return {
        fitted(text.columns, smallest_pane.columns, character.width, chrome.width, screen.width),
        fitted(text.lines, smallest_pane.lines, character.height, chrome.height, screen.height)};
}

}  // namespace toolbridge
