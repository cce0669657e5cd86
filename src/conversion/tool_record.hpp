// tool_record, one accepted row of the table: num, desc, zoff, diam, rpm.
#pragma once

#include <string>
#include <string_view>

#include "conversion/numbers.hpp"

namespace toolbridge {

// One accepted row of the machine's tool table, plain data.
struct tool_record {
    std::string num;   // tool number, white space trimmed, never parsed ("T5" stays "T5")
    std::string desc;  // free-text description, white space trimmed
    double zoff = 0;   // Z offset: the tool length
    double diam = 0;   // diameter, always greater than zero
    double rpm = 0;    // spindle speed from the table
};

// The same tool as the conversion passes it along: the texts are views into the
// table (valid while it is), the numbers keep the digits they were written with.
struct tool_row {
    std::string_view num;
    std::string_view desc;
    table_number zoff;
    table_number diam;
    table_number rpm;
};

}  // namespace toolbridge
