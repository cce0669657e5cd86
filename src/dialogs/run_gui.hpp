// Dialog mode's flow, written once over desktop_services, and its one handler of
// conversion and update failures (convert_and_report, update_and_report). It tells
// each file dialog where to start (file_dialog::start_folder, start_name): the open
// dialog at a table given at start, the save dialog beside the chosen table with
// suggested_library_name (NAME-library.csv). Between the two, a table that
// table_looks_metric brings the millimetre question; after the save dialog, an
// existing file the replace question, or the update question when is_tool_library
// says it is one. No to the replace question and Cancel to the update question
// bring the save dialog back at that file.
#pragma once

#include <filesystem>
#include <string>

#include "conversion/table_report.hpp"
#include "dialogs/desktop.hpp"

namespace toolbridge {

// Dialog mode: asks for the tool table and the library file, converts once and
// reports the outcome in a message box. A table whose diameters read as millimetres
// brings a question before the save dialog: converted in millimetres or in inches.
// An existing file chosen in the save dialog brings the question whether to replace
// it; an existing tool library, whether to update it from the table instead, which
// keeps what the CAM system holds for the tools still in the table. Cancelling
// either dialog or the millimetre question ends it silently.
// Failures of the conversion and of the success box are shown in the "Error" box,
// never thrown; what the file dialogs or the "Error" box throw (desktop_unavailable
// when there is no desktop) leaves.
//
// A tool library chosen in the open dialog goes the other way: the open dialog
// "Select Latest PathPilot CSV" asks for the machine's latest tool table, the save
// dialog "Save New PathPilot CSV" for the new table (suggested_table_name, beside
// the table; never the table or the library), and the "Success" box says what was
// written from which export and what importing it on the control does, with the
// whole preview in the details.
//
// A `start_table` (a table dropped on the program or opened with it) is offered in
// the open dialog, in its folder, so Enter alone accepts it. The save dialog opens
// in the chosen table's folder and offers suggested_library_name.
void run_gui(const desktop_services& desktop, const std::filesystem::path& start_table = {});

// What follows "Converted N tools to PATH" in the "Success" box when the report has
// warnings: a blank line, the first ten warnings, and "and N more" for the rest, in
// the table's encoding (`utf8` or the system's code page).
std::string warnings_excerpt(const table_report& report, bool utf8);

// The library name offered for a table: NAME-library.csv for NAME.csv, so never
// the table's own name.
std::filesystem::path suggested_library_name(const std::filesystem::path& table);

// The name offered for the new table made from a library and `table`: NAME-new.csv
// for NAME.csv, beside it, so never the table itself, which is the backup of the
// control's table.
std::filesystem::path suggested_table_name(const std::filesystem::path& table);

}  // namespace toolbridge
