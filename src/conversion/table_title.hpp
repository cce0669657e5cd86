#pragma once

#include <string>
#include <string_view>

namespace toolbridge {

// What the control writes into the first line of its export:
//   Mill Tool Table,2026-12-17 10:00:00.123456 - v1,This must be the first row - do not edit
// with "Mill Tool Table (metric)" as the first cell when the control runs in
// millimetres, in which case every length in the file is in millimetres.
struct table_title {
    // The first cell starts with "Mill", the one thing the control's import checks
    // (a byte-order mark in front of it makes the import refuse the file).
    bool is_mill_table = false;
    // The first cell says "metric" (in any letter case): the lengths are millimetres.
    bool says_metric = false;
    // The first cell is the control's inch title, "Mill Tool Table", with nothing of
    // a unit in it.
    bool says_inches = false;
    // When the table was exported, from the second cell: its date and time without
    // the fraction of a second and the version ("2026-12-17 10:00:00"); empty when
    // the title carries none.
    std::string exported_at;
};

// Reads the title from the first record of a table's text. A table with no first
// line, or whose first line is anything else, gives a title that says nothing.
table_title read_table_title(std::string_view table_text);

}  // namespace toolbridge
