// The size of the window that shows a report: the text whole where the screen has
// room, nine tenths of the screen at most, a readable pane at least.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/report_window_size.hpp"

namespace toolbridge {
namespace {

TEST(report_window_size, measures_lines_and_the_longest_line_in_characters) {
    struct measured {
        std::string text;
        std::size_t columns;
        std::size_t lines;
    };
    const std::vector<measured> cases{
        {"", 0, 0},
        {"abc", 3, 1},
        {"abc\n", 3, 1},
        {"a\nlonger\n\nb", 6, 4},
        {"ab\r\nabcd\r\n", 4, 2},              // a CR before the line end takes no column
        {"Fr\xC3\xA4ser \xC3\xB8\n", 8, 1},    // two-byte characters
        {"\xE5\x88\x80\xE5\x85\xB7\n", 2, 1},  // three-byte characters
    };
    for (const measured& each : cases) {
        const text_extent extent = measure_text(each.text);
        EXPECT_EQ(extent.columns, each.columns) << each.text;
        EXPECT_EQ(extent.lines, each.lines) << each.text;
    }
}

TEST(report_window_size, shows_the_whole_text_where_it_fits_and_scrolls_the_rest) {
    const pixel_size character{8, 16};
    const pixel_size chrome{40, 80};
    const pixel_size screen{1280, 760};  // 1280x800 less a task bar
    struct sized {
        const char* what;
        text_extent text;
        pixel_size expected;
    };
    const std::vector<sized> cases{
        {"a short report", {60, 20}, {60 * 8 + 40, 20 * 16 + 80}},
        {"a tiny report gets a readable pane", {5, 2}, {40 * 8 + 40, 10 * 16 + 80}},
        {"500 tools: as high as the screen allows", {130, 520}, {130 * 8 + 40, 684}},
        {"wide and long: nine tenths each way", {400, 10000}, {1152, 684}},
    };
    for (const sized& each : cases) {
        const pixel_size size = report_window_size(each.text, character, chrome, screen);
        EXPECT_EQ(size.width, each.expected.width) << each.what;
        EXPECT_EQ(size.height, each.expected.height) << each.what;
        EXPECT_LE(size.width, screen.width) << each.what;
        EXPECT_LE(size.height, screen.height) << each.what;
    }
}

}  // namespace
}  // namespace toolbridge
