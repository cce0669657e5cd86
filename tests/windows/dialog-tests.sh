# Dialog mode on Windows through the real common dialogs, message boxes and task
# dialog, worked by dialog_driver.exe. Sourced by run-windows-tests.sh after
# command-line-tests.sh, whose $linux_exe makes the libraries to compare with.
#
# First every scenario under Wine's null graphics driver (no screen needed),
# then some of them once more on a virtual X display, with a screenshot of each
# step in build/windows/screenshots/.

open_title="Select Input PathPilot CSV"
save_title="Save Output Fusion CSV"
latest_title="Select Latest PathPilot CSV"
new_table_title="Save New PathPilot CSV"

# The line ends, quoting and UTF-8 of the command line's mixed table, without its
# rows that warn: Success is then the plain message box it always was. The box
# with warnings has its own table below.
write_table_without_warnings() {
    {
        printf 'Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM\r\n'
        printf '1,1/2 4FL CARBIDE loc:1.25,3.5,0.5,0,0,0\r\n'
        printf '2,"3/8 BALL, 2FL ""HSS""",2.75,.375,0,0,5000\n'
        printf '3,center drill .030R,1.5,0.125,0,0,0\r'
        printf '\r\n'
        printf '  T6  , 1/4 drill HSS ,4.0, 0.25 ,0,0,10_000\r\n'
        printf '7,Fräser 3FL ø6 loc:0.75 .015R,2.5,0.236,0,0,0\r\n'
        printf '9,face mill 5FL,1e1,2.5E0,0,0,inf'
    } >"$1"
}
folder=$(case_folder dialogs)
mkdir -p "$folder/José/Werkzeug ø" "$folder/out" "$folder/report" "$folder/metric" "$folder/update" \
    "$folder/control"
write_table_without_warnings "$folder/José/Werkzeug ø/tabelle.csv"
: >"$folder/leer.csv"
cp tests/fixtures/report/table.csv "$folder/report/table.csv"
# Without the face mill's limit of 3500 rpm, which warns: Success is then the plain box.
sed 's/,3500\(\r\?\)$/,0\1/' tests/end_to_end/cases/millimetre_table/table.csv >"$folder/metric/table.csv"
dialog_reference=$work/dialog_reference_library.csv
"$linux_exe" --nogui "$folder/José/Werkzeug ø/tabelle.csv" "$dialog_reference"
report_reference=$work/report_reference_library.csv
"$linux_exe" --nogui "$folder/report/table.csv" "$report_reference"
report_tool_count=$(($(wc -l <"$report_reference") - 1))
millimetre_reference=$work/millimetre_reference_library.csv
"$linux_exe" --nogui --mm "$folder/metric/table.csv" "$millimetre_reference"
# A library made from an older table: since then the machine gained tool 2 and lost
# tool 3. The update's preview and library, as the command line gives them.
printf 'Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM\r\n1,1/2 4FL CARBIDE loc:1.25,3.5,0.5,0,0,0\r\n3,1/4 DRILL HSS,4,0.25,0,0,0\r\n' \
    >"$folder/update/older.csv"
printf 'Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM\r\n1,1/2 4FL CARBIDE loc:1.25,3.5,0.5,0,0,0\r\n2,3/8 BALL 2FL,2.75,0.375,0,0,0\r\n' \
    >"$folder/update/table.csv"
"$linux_exe" --nogui "$folder/update/older.csv" "$folder/update/older-library.csv"
update_reference=$work/update_reference_library.csv
"$linux_exe" --update "$folder/update/table.csv" "$folder/update/older-library.csv" "$update_reference"
update_preview=$(
    "$linux_exe" --check "$folder/update/table.csv" "$folder/update/older-library.csv"
    printf x
)
update_preview=${update_preview%x}
# The way back: the older library above (tools 1 and 3) written into the machine's
# table, whose tool 1 is the library's and which has no row for tool 3, added as new.
# The new table, the preview and the warnings, as the command line gives them.
{
    printf 'Mill Tool Table,2026-12-17 10:00:00.123456 - v1,This must be the first row - do not edit\r\n'
    printf 'Tool number,Description,Z offset,Diameter,Z offset wear,Diameter wear,Max RPM\r\n'
    printf '1,1/2 4FL CARBIDE loc:1.25,3.5000000,0.5000000,0.0000000,0.0000000,0.0\r\n'
    printf '2,,0.0000000,0.0000000,0.0000000,0.0000000,0.0\r\n'
} >"$folder/control/tools.csv"
machine_table_reference=$work/machine_table_reference.csv
cp "$folder/control/tools.csv" "$machine_table_reference"
new_table_reference=$work/new_table_reference.csv
"$linux_exe" --update-table "$folder/update/older-library.csv" "$folder/control/tools.csv" \
    "$new_table_reference" 2>/dev/null
table_update_preview=$(
    "$linux_exe" --check "$folder/update/older-library.csv" "$folder/control/tools.csv"
    printf x
)
table_update_preview=${table_update_preview%x}
table_update_heading=$(head -n 2 <<<"$table_update_preview")
table_update_warnings=$(grep '^warning: ' <<<"$table_update_preview")
same_as_dialog_reference() { cmp -s "$dialog_reference" "$1"; }
tool_count=$(($(wc -l <"$dialog_reference") - 1))
# The dialogs open in the folder used last, so every name typed is absolute.
table=$(winepath -w "$folder/José/Werkzeug ø/tabelle.csv")
empty_table=$(winepath -w "$folder/leer.csv")
report_table=$(winepath -w "$folder/report/table.csv")
out=$(winepath -w "$folder/out")
metric_table=$(winepath -w "$folder/metric/table.csv")
update_table=$(winepath -w "$folder/update/table.csv")
older_library=$(winepath -w "$folder/update/older-library.csv")
control=$(winepath -w "$folder/control")

# What the Success box shows for the report's table: the warnings (ten, so all of
# them) under the first line, and the whole report, to its last line end, behind
# "Show details".
expected_report=$(
    cat tests/fixtures/report/expected-report.txt
    printf x
)
expected_report=${expected_report%x}
# The box lists the first ten warnings and says how many more the details hold.
report_warnings=$(grep '^warning: ' tests/fixtures/report/expected-report.txt | head -n 10)
report_warning_count=$(grep -c '^warning: ' tests/fixtures/report/expected-report.txt)
if ((report_warning_count > 10)); then
    report_warnings+=$'\n'"and $((report_warning_count - 10)) more"
fi

# A carousel of 500 tools, every 50th mistyped: a report far taller than any screen,
# whose window must still fit one of 1280x800 and scroll to its last line.
{
    printf 'Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM\r\n'
    for ((tool = 1; tool <= 500; tool++)); do
        if ((tool % 50 == 0)); then
            printf '%d,3/8 END MILL,2.5,0.375O,0,0,0\r\n' "$tool"
        else
            printf '%d,1/4 4FL CARBIDE loc:0.75,2.5,0.25,0,0,0\r\n' "$tool"
        fi
    done
} >"$folder/report/carousel.csv"
carousel_table=$(winepath -w "$folder/report/carousel.csv")
# Longer than a Windows command line: the driver reads it from a file.
"$linux_exe" --check "$folder/report/carousel.csv" >"$folder/report/carousel-report.txt"
carousel_report=$(<"$folder/report/carousel-report.txt")
# The box lists the first ten warnings and counts the rest.
carousel_warnings=$(grep '^warning: ' <<<"$carousel_report" | head -n 10)
carousel_warning_count=$(grep -c '^warning: ' <<<"$carousel_report")
if ((carousel_warning_count > 10)); then
    carousel_warnings+=$'\n'"and $((carousel_warning_count - 10)) more"
fi

# drive LOG [--screenshots FOLDER NAME] [--argument ARGUMENT] EXIT_STATUS STEP...:
# runs the driver on $program, toolbridge.exe unless set; its report goes to LOG
# and is shown when it fails.
drive() {
    local log=$1
    shift
    local options=()
    if [[ $1 == --screenshots ]]; then
        options=("$1" "$2" "$3")
        shift 3
    fi
    if [[ $1 == --argument ]]; then
        options+=("$1" "$2")
        shift 2
    fi
    if (cd "$folder" && wine "$driver" "${options[@]}" "${program:-$exe}" "$@") >"$log" 2>&1; then
        return 0
    fi
    grep '^  ' "$log" || true
    return 1
}

listing() { (cd "$folder" && find . | sort); }

# The scenarios, each a function taking the driver's extra options (for screenshots).
new_name_without_extension() {
    rm -f "$folder/out/bibliothek.csv"
    drive "$work/dialog-new-name.log" "$@" 0 \
        pick "$open_title" "$table" \
        pick "$save_title" "$out\\bibliothek" \
        box Success "Converted $tool_count tools to $out\\bibliothek.csv"
}
replace_question="bibliothek.csv already exists."$'\n'"Do you want to replace it?"
replace_existing() {
    printf 'old library\r\n' >"$folder/out/bibliothek.csv"
    drive "$work/dialog-replace.log" "$@" 0 \
        pick "$open_title" "$table" \
        pick "$save_title" "$out\\bibliothek" \
        choose "$save_title" "$replace_question" Yes \
        box Success "Converted $tool_count tools to $out\\bibliothek.csv"
}
# No, and Escape, bring the save dialog back at the same file.
keep_existing() {
    printf 'old library\r\n' >"$folder/out/bibliothek.csv"
    drive "$work/dialog-keep.log" "$@" 0 \
        pick "$open_title" "$table" \
        pick "$save_title" "$out\\bibliothek" \
        choose "$save_title" "$replace_question" No \
        offered "$save_title" bibliothek.csv \
        enter "$save_title" \
        escape "$save_title" "$replace_question" \
        cancel "$save_title"
}
# An existing tool library: the question whether to update it, with what the
# update would do and, behind "Show details", the whole preview; Update writes
# what --update writes, and Success holds the preview in its details.
update_question="aktuell.csv already exists and is a tool library."$'\n'"Update it from the table, keeping what the CAM system holds for the tools still in the table (presets, feeds, holders), or replace it with a new library?"$'\n\n'"Updating it: 1 new, 0 changed, 1 unchanged, 1 only in the library"
update_existing_library() {
    cp "$folder/update/older-library.csv" "$folder/out/aktuell.csv"
    drive "$work/dialog-update.log" "$@" 0 \
        pick "$open_title" "$update_table" \
        pick "$save_title" "$out\\aktuell" \
        preview "$save_title" "$update_question" "$update_preview" Update \
        details Success "Updated $out\\aktuell.csv: 1 new, 0 changed, 1 unchanged, 1 only in the library" \
        "$update_preview"
}
# A table whose diameters read as millimetres: the question before the save
# dialog; Escape ends there.
unit_question="This table looks like millimetres (most diameters are between 3 and 25). Write a millimetre library?"
millimetre_table() {
    rm -f "$folder/out/metrisch.csv"
    drive "$work/dialog-millimetres.log" "$@" 0 \
        pick "$open_title" "$metric_table" \
        choose "Table Unit" "$unit_question" Millimetres \
        pick "$save_title" "$out\\metrisch" \
        box Success "Converted 6 tools to $out\\metrisch.csv (millimetres)"
}
millimetre_question_escaped() {
    drive "$work/dialog-millimetres-escaped.log" "$@" 0 \
        pick "$open_title" "$metric_table" \
        escape "Table Unit" "$unit_question"
}
cancel_open() {
    drive "$work/dialog-cancel-open.log" "$@" 0 cancel "$open_title"
}
cancel_save() {
    drive "$work/dialog-cancel-save.log" "$@" 0 \
        pick "$open_title" "$table" \
        cancel "$save_title"
}
# A table dropped on the program: offered in its folder, so Enter alone takes it;
# the save dialog then offers a name beside it, and a bare name lands there.
table_folder=${table%\\*}
started_with_table() {
    rm -f "$folder/José/Werkzeug ø/bibliothek.csv"
    drive "$work/dialog-started-with-table.log" "$@" --argument "$table" 0 \
        offered "$open_title" tabelle.csv \
        enter "$open_title" \
        offered "$save_title" tabelle-library.csv \
        pick "$save_title" bibliothek \
        box Success "Converted $tool_count tools to $table_folder\\bibliothek.csv"
}
# Without an argument, the save dialog starts beside the table chosen all the same.
save_beside_the_chosen_table() {
    rm -f "$folder/José/Werkzeug ø/neben.csv"
    drive "$work/dialog-save-beside.log" "$@" 0 \
        pick "$open_title" "$table" \
        offered "$save_title" tabelle-library.csv \
        pick "$save_title" neben \
        box Success "Converted $tool_count tools to $table_folder\\neben.csv"
}
success_with_warnings() {
    rm -f "$folder/out/gewarnt.csv"
    drive "$work/dialog-warnings.log" "$@" 0 \
        pick "$open_title" "$report_table" \
        pick "$save_title" "$out\\gewarnt" \
        details Success "Converted $report_tool_count tools to $out\\gewarnt.csv"$'\n\n'"$report_warnings" \
        "$expected_report"
}
carousel_with_warnings() {
    rm -f "$folder/out/karussell.csv"
    drive "$work/dialog-carousel.log" "$@" 0 \
        pick "$open_title" "$carousel_table" \
        pick "$save_title" "$out\\karussell" \
        details Success "Converted 490 tools to $out\\karussell.csv"$'\n\n'"$carousel_warnings" \
        "@$(winepath -w "$folder/report/carousel-report.txt")"
}
# A tool library chosen first: the machine's table, then the new table, offered
# beside it; the table itself is refused and the save dialog comes back.
library_into_table() {
    rm -f "$folder/control/tools-new.csv"
    drive "$work/dialog-way-back.log" "$@" 0 \
        pick "$open_title" "$older_library" \
        pick "$latest_title" "$control\\tools.csv" \
        offered "$new_table_title" tools-new.csv \
        pick "$new_table_title" "$control\\tools" \
        box "$new_table_title" "tools.csv is the table the new one is made from, and your backup of the control's table."$'\n'"Choose another name for the new table." \
        offered "$new_table_title" tools.csv \
        pick "$new_table_title" "$control\\tools-new" \
        details Success "Wrote the new tool table to $control\\tools-new.csv"$'\n'"$table_update_heading"$'\n'"Importing it on the control replaces the control's whole tool table."$'\n\n'"Measure the lengths of the new tools on the control before using them: tool 3."$'\n\n'"$table_update_warnings" \
        "$table_update_preview"
}
empty_table_fails() {
    drive "$work/dialog-empty-table.log" "$@" 0 \
        pick "$open_title" "$empty_table" \
        pick "$save_title" "$out\\fehler" \
        box Error "Error during conversion: "$'\n\n'"The file is empty: choose the tool table that PathPilot exported."
}

use_graphics_driver null

check "a name typed without extension gets .csv, and Success names the file" new_name_without_extension
check "the library written through the dialogs is the one the command line writes" \
    eval 'same_as_dialog_reference "$folder/out/bibliothek.csv" && [[ ! -e $folder/out/bibliothek ]]'
check "replacing an existing library asks first, then reports Success" replace_existing
check "and the old library is replaced" same_as_dialog_reference "$folder/out/bibliothek.csv"
check "No or Escape to the replace question brings the save dialog back at that file" keep_existing
check "and the file is kept" eval 'printf "old library\r\n" | cmp -s - "$folder/out/bibliothek.csv"'
check "a table in millimetres is asked about, and Millimetres writes a millimetre library" \
    millimetre_table
check "the one the command line writes with --mm" cmp -s "$millimetre_reference" "$folder/out/metrisch.csv"
check "an existing tool library is asked about, and Update brings the table into it" update_existing_library
check "the library updated is the one --update writes" cmp -s "$update_reference" "$folder/out/aktuell.csv"
before=$(listing)
check "cancelling the open dialog ends with status 0 and no save dialog" cancel_open
check "cancelling the save dialog ends with status 0" cancel_save
check "toolbridge.com, started without --nogui, opens the dialogs too" eval 'program=$com cancel_open'
check "Escape to the millimetre question ends with status 0 and no save dialog" \
    millimetre_question_escaped
check "cancelling writes nothing" eval '[[ $(listing) == "$before" ]]'
# Started from a command prompt, toolbridge.exe's dialog mode lets go of the
# prompt's console (Wine attaches a GUI program to it; Windows would have it
# borrowed): Ctrl+C there must not end the dialogs.
survives_ctrl_c() {
    in_console "$folder" "wine '$root/$build/tests/windows/ctrl_c_in_console.exe' '$(winepath -w "$exe")'"
    console_shows 0 "still running after Ctrl+C"
}
check "dialog mode started from a console survives Ctrl+C in that console" survives_ctrl_c
check "started with a table, Enter alone accepts it, and a bare name is saved beside it" \
    started_with_table
check "and that library is the one the command line writes" \
    same_as_dialog_reference "$folder/José/Werkzeug ø/bibliothek.csv"
check "started with a word that names no file, the dialogs come up as without it" \
    eval 'drive "$work/dialog-word.log" --argument "Werkzeugliste" 0 offered "$open_title" "" cancel "$open_title"'
check "without an argument, a bare name is saved beside the table chosen" \
    eval 'save_beside_the_chosen_table && same_as_dialog_reference "$folder/José/Werkzeug ø/neben.csv"'
check "a table with warnings shows them in Success, and the whole report behind Show details" \
    success_with_warnings
check "a report of 500 tools opens in a window that fits the screen and scrolls to its last line" \
    carousel_with_warnings
check "and its library is the one the command line writes" \
    cmp -s "$report_reference" "$folder/out/gewarnt.csv"
check "a tool library chosen first asks for the machine's table and the new one, refusing the table itself" \
    library_into_table
check "the new table is the one --update-table writes, and the machine's table is kept" \
    eval 'cmp -s "$new_table_reference" "$folder/control/tools-new.csv" && cmp -s "$machine_table_reference" "$folder/control/tools.csv"'
check "an empty table shows the Error box with \"Error during conversion: \" and a line of help" empty_table_fails
check "and writes no library" test ! -e "$folder/out/fehler.csv"

# No desktop at all (the X11 driver with no display): status 2 and one line on
# standard error. The trace doubles as proof that the GUI-library check of
# command-line-tests.sh can see user32 when it is loaded.
use_graphics_driver x11
folder_no_desktop=$(case_folder no-desktop)
set +e
(cd "$folder_no_desktop" && WINEDEBUG=-all,+loaddll wine "$exe" 2>"$folder_no_desktop.trace")
status=$?
set -e
message=$(grep -v ':trace:loaddll:' "$folder_no_desktop.trace" | tr -d '\r')
check "without a desktop dialog mode exits 2 with one line: $message" \
    eval '((status == 2)) && [[ $message == "toolbridge: cannot show dialogs: "*"; without a desktop, convert with: toolbridge --nogui TABLE.csv LIBRARY.csv" && $(wc -l <<<"$message") == 1 ]]'
check "dialog mode loads the dialog libraries itself (loaded: $(main_thread_libraries "$folder_no_desktop.trace" | tr '\n' ' '))" \
    eval 'main_thread_libraries "$folder_no_desktop.trace" | grep -qx user32.dll'

# The same dialogs drawn on a virtual screen, with a screenshot of each step.
rm -rf "$screenshots"
mkdir -p "$screenshots"
start_screen
check "on screen: replacing an existing library" photograph replace_existing replace
check "on screen: cancelling the open dialog" photograph cancel_open cancel
check "on screen: a table in millimetres" photograph millimetre_table millimetres
check "on screen: updating a library" photograph update_existing_library update
check "on screen: an empty table" photograph empty_table_fails empty-table
check "on screen: a library into the machine's table" photograph library_into_table way-back
check "on screen: started with a table" photograph started_with_table with-table
check "on screen: Success with warnings, its details shown" photograph success_with_warnings warnings

stop_screen
# The report of 500 tools on the smallest screen it must fit.
start_screen 1280x800
check "on screen of 1280x800: the report of 500 tools, at its top and scrolled to its last line" \
    photograph carousel_with_warnings report-500-tools
stop_screen
shot_count=$(find "$screenshots" -name '*.png' -size +2k | wc -l)
check "a screenshot of each of the 41 steps in $build/screenshots ($shot_count)" test "$shot_count" -eq 41
