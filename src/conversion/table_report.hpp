#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace toolbridge {

// One record of the table after the header, as the conversion read it: a tool as it
// goes into the library, or a row left out and why.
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
    // A row left out: why, in a machinist's words ("empty pocket" for a pocket that
    // holds no tool, which is no problem).
    std::string left_out;
    bool empty_pocket = false;
};

// Something in the table that the library will not show, or that looks wrong; never
// a reason to stop. `text` is the whole line, "warning: line N: ...".
struct report_warning {
    std::size_t line = 0;
    std::string text;
};

// What a conversion read: every row in table order, and the warnings by line.
struct table_report {
    std::vector<report_row> rows;
    std::vector<report_warning> warnings;
    std::size_t tool_count = 0;
    std::size_t empty_pockets = 0;
    std::size_t left_out = 0;  // empty pockets included
};

// The report of a table that judge_table passed (no wide row, no bad byte), by the
// same reading of the rows and the same rules that write its library.
table_report report_table(std::string_view judged_table);

// "12 tools to save; 31 empty pockets; 2 warnings" ("1 tool", "No tools", "no
// warnings").
std::string report_summary(const table_report& report);

}  // namespace toolbridge
