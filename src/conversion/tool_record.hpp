#pragma once

#include <string>

namespace toolbridge {

// One accepted row of the machine's tool table, plain data.
struct tool_record {
    std::string num;   // tool number, white space trimmed, never parsed ("T5" stays "T5")
    std::string desc;  // free-text description, white space trimmed
    double zoff = 0;   // Z offset: the tool length
    double diam = 0;   // diameter, always greater than zero
    double rpm = 0;    // spindle speed from the table
};

}  // namespace toolbridge
