// report_table, what a conversion reads: every row after the header in table order
// with its line, the tool as the library gets it (read_tool, the numbers as the
// library writes them, the table's spindle speed, which values are guessed), the
// table's own column headings, or why a row was left out, and the warnings, each
// saying where its numbers come from and what to do. report_summary, the count line
// with the unit of its lengths; table_looks_metric, whether most diameters are over
// 4 and at most 25, for the question dialog mode and the page ask (never a switch).
// The report is made only when asked for, before the library is written, and never
// changes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/length_unit.hpp"
#include "conversion/reading_notes.hpp"

namespace toolbridge {

// One record of the table after the header, as the conversion read it: a tool as it
// goes into the library, the table's column headings, or a row left out and why.
// Every front end shows a report from these alone.
struct report_row {
    std::size_t line = 0;     // where the record starts in the table
    std::string number;       // the tool number, white space trimmed ("" when none)
    std::string description;  // white space trimmed
    bool is_tool = false;
    // A tool: what the rules read, each number as the library writes it.
    std::string tool_type;
    std::string material;
    std::string flutes;
    std::string flute_length;
    std::string corner_radius;
    std::string diameter;
    std::string overall_length;
    std::string max_rpm;     // the table's spindle speed, the library's maximum
    guessed_values guessed;  // which of the above are defaults, not read
    // A row left out: why, in a machinist's words ("empty pocket" for a pocket that
    // holds no tool, "column headings" for the table's own headings: both no
    // problem).
    std::string left_out;
    bool empty_pocket = false;
    bool column_headings = false;
};

// Something in the table that the library will not show, or that looks wrong; never
// a reason to stop. `text` is the whole line, "warning: line N: ...".
struct report_warning {
    std::size_t line = 0;
    std::string text;
};

// What a conversion read: every row in table order, and the warnings by line. The
// counts cover the whole table; the lists may stop short of it (report_table's
// `most_listed`), and then say how much they leave out.
struct table_report {
    length_unit unit = length_unit::inches;  // of every length in it
    bool unit_from_title = false;            // millimetres because the title says metric
    std::vector<report_row> rows;
    std::vector<report_warning> warnings;
    std::size_t tool_count = 0;
    std::size_t empty_pockets = 0;
    std::size_t column_headings = 0;
    std::size_t left_out = 0;  // empty pockets and column headings included
    std::size_t warning_count = 0;
    std::size_t rows_not_listed = 0;
    std::size_t warnings_not_listed = 0;
    // Tools whose diameter reads as a millimetre end mill or drill: too large for
    // inches, and no larger than 25 (see table_looks_metric).
    std::size_t diameters_like_millimetres = 0;
};

inline constexpr std::size_t list_everything = static_cast<std::size_t>(-1);

// The report of a table that judge_table passed (no wide row, no bad byte), by the
// same reading of the rows and the same rules that write its library. It lists at
// most `most_listed` rows and as many warnings: a table of a million rows can be
// converted, but its report is read by nobody past the first thousands, and listing
// them all would cost several times the table's memory.
// The table's numbers are read in the unit decide_table_unit gives for `asked_unit`
// and the table's title, as the library is written.
table_report report_table(std::string_view judged_table, std::size_t most_listed = list_everything,
                          length_unit asked_unit = length_unit::inches);

// "12 tools to save; 1 line of column headings; 31 empty pockets; 2 warnings; lengths
// in inches" ("1 tool", "No tools", "no warnings"; the headings only where there are
// some; the unit where there are tools, whose lengths it lists, with "as the table's
// title says" where the title decided it).
std::string report_summary(const table_report& report);

// Whether most of the table's tools read as millimetres: more than half of them have
// a diameter over 4, which the report questions in an inch table, and no larger than
// 25, the range of a millimetre shop's end mills and drills. So a table that looks
// metric has most of its diameters between 3 and 25, as a suggestion to treat it in
// millimetres may say; a table of inch tools, even with a few large face mills, never
// does. A suggestion only: a table is converted in millimetres when the user says so.
bool table_looks_metric(const table_report& report);

}  // namespace toolbridge
