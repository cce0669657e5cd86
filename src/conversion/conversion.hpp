// Native builds only: the run. main, main with a report (dialog mode), and
// check_table (--check: the table read and judged as main does, its report, nothing
// written). convert reads the table with read_whole_file, judges it with
// judge_table (with the platform's find_byte_outside_code_page where the system's
// encoding is a code page), and only then calls write_file_atomically, inside which
// write_library reads the table a second time and writes each tool. Every failure
// inside becomes one conversion_error. The only file of the conversion that reaches
// the platform.
#pragma once

#include <cstddef>
#include <filesystem>

#include "conversion/conversion_error.hpp"
#include "conversion/length_unit.hpp"
#include "conversion/table_report.hpp"

namespace toolbridge {

// Reads the whole tool table at `input_file`, then writes the tool library to
// `output_file` and returns the number of tools written. Throws conversion_error
// and nothing else. An existing `output_file` is only replaced once the new
// library is complete; on any failure it is left exactly as it was. The table's
// numbers are read in `unit`, or in millimetres where its title says metric
// (decide_table_unit), and the library is written in that unit.
std::size_t main(const std::filesystem::path& input_file, const std::filesystem::path& output_file,
                 length_unit unit = length_unit::inches);

// The same, and `report` says what was read: every row, and the warnings. The report
// is made from the judged table in memory before the library is written, by the same
// reading and rules, so a library is never written without its report.
// It lists at most `most_listed` rows and warnings (report_table).
std::size_t main(const std::filesystem::path& input_file, const std::filesystem::path& output_file,
                 table_report& report, std::size_t most_listed = list_everything,
                 length_unit unit = length_unit::inches);

// What a conversion of the table at `input_file` would read, and nothing written:
// the table is read and judged as main does, with the same failures. The report
// lists at most `most_listed` rows and warnings (report_table); its counts cover
// the whole table whatever it lists.
table_report check_table(const std::filesystem::path& input_file,
                         length_unit unit = length_unit::inches,
                         std::size_t most_listed = list_everything);

}  // namespace toolbridge
