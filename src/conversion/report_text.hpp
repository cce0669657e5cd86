// report_as_text, the report as aligned plain text (--check, the details of the
// Success box), in report_columns' order with guessed values marked (guessed_mark,
// guessed_note), which the page follows too; and shown_safely, which shows control
// characters and direction marks from the table instead of sending them.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "conversion/table_report.hpp"

namespace toolbridge {

// The table's own text made safe for a terminal: control characters are shown as
// \xNN (or, in UTF-8 text, C1 controls and the marks that reorder text as \uNNNN)
// rather than sent, so a description cannot move the cursor, change colours or
// reverse a line. `utf8` says whether the table's text is UTF-8 (else it is in a
// code page whose upper half is all printable).
std::string shown_safely(std::string_view text, bool utf8);

// The columns of a report's table, in the order every front end shows them.
inline constexpr std::array<std::string_view, 11> report_columns = {
    "line",          "tool",     "type",           "material", "flutes",     "flute length",
    "corner radius", "diameter", "overall length", "max rpm",  "description"};

// How a value is marked that the library gets from a default rather than from the
// table, and the line that says so above the table.
inline constexpr std::string_view guessed_mark = "*";
inline constexpr std::string_view guessed_note =
    "* guessed: the table does not say; check it in the CAM system";

// The report as aligned plain text, for a terminal or a details pane: the summary,
// the warnings, then one line per row of the table (tools and rows left out).
std::string report_as_text(const table_report& report, bool utf8);

}  // namespace toolbridge
