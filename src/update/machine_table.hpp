#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/length_unit.hpp"
#include "conversion/numbers.hpp"
#include "conversion/table_judgement.hpp"
#include "conversion/table_title.hpp"

namespace toolbridge {

// The control's tool table as it is written back: every record stays where it lies,
// and the rows that carry a tool number are read for what they hold.
//
// The control imports a table by replacing its own whole: it reads each row whose
// first cell is a whole number as that tool number's, by the position of its
// columns (seven, or the first four on older controls), and skips every other row.

// A row whose first cell is a whole number.
struct machine_row {
    std::size_t line = 0;
    std::size_t begin = 0;
    std::size_t content_end = 0;      // where its line end starts
    std::size_t end = 0;              // after its line end
    std::string number;               // the first cell's digits without leading zeros
    std::vector<std::string> fields;  // as read, quotes undone and nothing trimmed
    // It has all the table's columns and its Z offset, diameter (and, in seven
    // columns, Max RPM) read as numbers by the conversion's number rule. A row that
    // is not readable is never written over: what it holds cannot be told.
    bool readable = false;
    std::string description;  // white space trimmed; empty where the row has none
    table_number z_offset;
    table_number diameter;
    table_number max_rpm;
    // Nothing in it: no description, and a diameter, Z offset and both wears of 0.
    bool empty_pocket = false;
};

struct machine_table {
    std::string_view text;
    table_title title;
    length_unit unit = length_unit::inches;  // from the title
    std::size_t columns = 7;                 // seven, or four
    std::string line_end = "\r\n";           // the table's own
    std::vector<machine_row> rows;           // in table order
};

// The columns of a row, by position.
enum machine_column : std::size_t {
    number_column = 0,
    description_column = 1,
    z_offset_column = 2,
    diameter_column = 3,
    z_wear_column = 4,
    diameter_wear_column = 5,
    max_rpm_column = 6,
};

// Reads a table, `name` naming it in messages. Judges it as a conversion does (an
// empty file, a byte that is not text, a row of more than seven fields), then
// refuses what the control's import would refuse: a first cell that does not start
// with "Mill" (a lathe table, a byte-order mark in front), each a conversion_error.
// `text` must outlive the result.
machine_table read_machine_table(std::string_view text, std::string_view name,
                                 code_page_check outside_code_page = nullptr);

// Whether a first cell is a tool number: digits, white space around them aside.
bool is_whole_number(std::string_view cell);

}  // namespace toolbridge
