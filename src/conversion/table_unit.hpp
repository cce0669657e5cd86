// decide_table_unit: the unit a run reads a table in, decided once from the unit
// the user asked for and the table's title, so that every front end agrees.
#pragma once

#include <string_view>

#include "conversion/length_unit.hpp"
#include "conversion/table_title.hpp"

namespace toolbridge {

// The unit a table's lengths are read in, decided once for a run from the unit the
// user asked for (inches, unless --mm or the answer Millimetres) and the table's
// title. Every front end reads a table through this, so that a metric export is
// never an inch library of millimetre numbers on one of them.
struct table_unit {
    length_unit unit = length_unit::inches;
    // The title says metric: millimetres, whatever was asked. The control writes it
    // only when it runs in millimetres, so there is nothing to ask and no inch
    // reading to offer.
    bool from_title = false;
    // Millimetres were asked for a table whose title is the control's inch title:
    // obeyed (a table edited by hand may keep a title it no longer fits), and warned.
    bool against_title = false;
};

table_unit decide_table_unit(length_unit asked, const table_title& title);
table_unit decide_table_unit(length_unit asked, std::string_view table_text);

// What a report or a preview says after "line 1: " when millimetres were asked
// against the inch title.
inline constexpr std::string_view millimetres_against_the_title =
    "the table's title \"Mill Tool Table\" says its lengths are in inches, but they are read "
    "in millimetres as asked; if the control runs in inches, convert the table in inches";

}  // namespace toolbridge
