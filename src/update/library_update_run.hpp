// Native builds only. update_library(table, library, output): both files read whole
// and judged before write_file_atomically writes the output (which may be the
// library itself); preview_update, the same with nothing written; is_tool_library,
// for the dialogs. Every failure is one conversion_error.
#pragma once

#include <filesystem>

#include "update/length_conversion.hpp"
#include "update/update_preview.hpp"

namespace toolbridge {

// Updates the library at `library` from the tool table at `table` and writes the
// result to `output`, which may be `library` itself: both files are read whole and
// judged before anything is written, and the output is replaced only by a complete
// library (write_file_atomically), so a failure leaves every file as it was. Throws
// conversion_error and nothing else.
update_preview update_library(const std::filesystem::path& table,
                              const std::filesystem::path& library,
                              const std::filesystem::path& output,
                              length_unit table_unit = length_unit::inches);

// What update_library would do, and nothing written.
update_preview preview_update(const std::filesystem::path& table,
                              const std::filesystem::path& library,
                              length_unit table_unit = length_unit::inches);

// Whether `file` exists and reads as a tool library (its header has the tool_number
// and tool_diameter columns): the file an update can start from. Never throws.
bool is_tool_library(const std::filesystem::path& file);

}  // namespace toolbridge
