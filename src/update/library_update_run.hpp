// Native builds only. update_library(table, library, output): both files read whole
// and judged before write_file_atomically writes the output (which may be the
// library itself); preview_update, the same with nothing written; is_tool_library,
// for the dialogs. Every failure is one conversion_error.
#pragma once

#include <filesystem>
#include <string>

#include "conversion/conversion_error.hpp"
#include "update/length_conversion.hpp"
#include "update/library_update.hpp"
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

// The update computed and not yet written: both files read whole and judged, the
// updated library's bytes and its preview in memory, so that what is shown before
// writing is exactly what write_updated_library writes. Throws conversion_error and
// nothing else.
updated_library prepare_update(const std::filesystem::path& table,
                               const std::filesystem::path& library,
                               length_unit table_unit = length_unit::inches);

// Writes a prepared update to `output` as update_library does (complete, or not at
// all), `library` naming the library in a message. Throws conversion_error.
void write_updated_library(const updated_library& updated, const std::filesystem::path& library,
                           const std::filesystem::path& output);

// What update_library would do, and nothing written.
update_preview preview_update(const std::filesystem::path& table,
                              const std::filesystem::path& library,
                              length_unit table_unit = length_unit::inches);

// Throws conversion_error, and writes nothing, when `library` is a tool library the
// CAM system exported (is_library_from_cam_system): a conversion onto it would lose
// the user's presets and settings. Any other file, or none, passes; so does one that
// cannot be read, which the conversion then reports as it always has.
void refuse_to_replace_cam_export(const std::filesystem::path& library);

// The line of help under the message of a table refused at `table`, as
// help_for_refused_table in misplaced_files.hpp gives it; the file is read again only
// where the conversion's own rule has none. Never throws.
std::string help_for_refused_table_file(const conversion_error& failure,
                                        const std::filesystem::path& table);

// Whether `file` exists and reads as a tool library (its header has the tool_number
// and tool_diameter columns): the file an update can start from. Never throws.
bool is_tool_library(const std::filesystem::path& file);

}  // namespace toolbridge
