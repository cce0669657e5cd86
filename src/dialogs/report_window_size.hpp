// measure_text and report_window_size: the size of the window that shows the whole
// report behind "Show details", the text whole where it fits, nine tenths of the
// screen at most; both backends size their window by it.
#pragma once

#include <cstddef>
#include <string_view>

namespace toolbridge {

// How much room a text takes in a monospaced font: its number of lines and the
// characters of its longest line.
struct text_extent {
    std::size_t columns = 0;
    std::size_t lines = 0;
};

// The extent of UTF-8 text, counting characters rather than bytes (a description
// in another script takes one column per character, as the report aligns it).
text_extent measure_text(std::string_view utf8);

struct pixel_size {
    int width = 0;
    int height = 0;
};

// The size of the window that shows a report: the whole text where it fits, at
// most nine tenths of the screen's free area in each direction (the rest scrolls),
// never smaller than a readable pane. `character` is one cell of the monospaced
// font, `chrome` what the window adds around the text (frame, scroll bars, buttons).
pixel_size report_window_size(text_extent text, pixel_size character, pixel_size chrome,
                              pixel_size screen);

}  // namespace toolbridge
