/*
 * Checks read_table_title on the first lines a control writes. Each case gives the raw text and
 * the expected mill-table flag, metric and inch flags, and export time. The time is cut at the
 * seconds and ends before " - v1". A header row, another table kind, empty text or a blank first
 * line reads as no mill title.
 */
#include "conversion/table_title.hpp"

#include <gtest/gtest.h>

#include <string>

namespace toolbridge {
namespace {

// exported_at is empty whenever no time is read. A date-only title keeps just its date, as
// "12/14/2026" shows.
struct title_case {
    std::string text;
    bool is_mill_table;
    bool says_metric;
    bool says_inches;
    std::string exported_at;
};

TEST(TableTitle, ReadsWhatTheControlWritesIntoItsFirstLine) {
    const title_case cases[] = {
        {"Mill Tool Table,2026-12-17 10:00:00.123456 - v1,This must be the first row - do not "
         "edit\r\n1,a,1,1,0,0,0\r\n",
         true, false, true, "2026-12-17 10:00:00"},
        {"Mill Tool Table (metric),2026-12-17 10:00:00.5 - v1,x\n", true, true, false,
         "2026-12-17 10:00:00"},
        {"Mill Tool Table,12/14/2026 - v1,x\n", true, false, true, "12/14/2026"},
        // a byte-order mark in front: the control's import refuses it, but the unit
        // is still the title's
        {"\xEF\xBB\xBFMill Tool Table (metric),2026-12-17 10:00:00 - v1\n", false, true, false, ""},
        {"Lathe Tool Table,2026-12-17 10:00:00 - v1\n", false, false, false, ""},
        {"Tool number,Description,Z offset,Diameter\n", false, false, false, ""},
        {"\"Mill Tool Table (METRIC)\"\n", true, true, false, ""},
        {"", false, false, false, ""},
        {"\n1,a,1,1,0,0,0\n", false, false, false, ""},
    };
    for (const title_case& c : cases) {
        const table_title title = read_table_title(c.text);
        // Streaming c.text into each check names the failing case, since the loop adds no other
        // trace.
        EXPECT_EQ(title.is_mill_table, c.is_mill_table) << c.text;
        EXPECT_EQ(title.says_metric, c.says_metric) << c.text;
        EXPECT_EQ(title.says_inches, c.says_inches) << c.text;
        EXPECT_EQ(title.exported_at, c.exported_at) << c.text;
    }
}

}  // namespace
}  // namespace toolbridge
