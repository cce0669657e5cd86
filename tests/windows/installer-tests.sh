# The installer in a Wine prefix of its own, made afresh for every run, as on a
# machine that never had toolbridge: a silent install and what it leaves where,
# the installed programs at work (the command line, and a table given to the
# program as "Open with" gives it), a silent uninstall that takes back exactly
# what the install made, and an install over an older version. Sourced by
# run-windows-tests.sh after dialog-tests.sh, whose drive() and titles it uses.

version=$(sed -n 's/^project(toolbridge VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
installer=$root/$build/toolbridge-$version-win64-setup.exe
sample_table=$root/tests/end_to_end/cases/sample_table/table.csv
sample_library=$root/tests/end_to_end/cases/sample_table/expected.csv
check "the package target builds the installer $(basename "$installer") beside the zip" \
    test -s "$installer"
wrestool --extract --type=14 "$installer" >"$work/installer.ico"
check "the installer carries the toolbridge icon" \
    test "$(icotool --list "$work/installer.ico")" = "$(icotool --list icons/toolbridge.ico)"
installer_version=$(wrestool --extract --raw --type=16 "$installer" | strings -el | tr '\n' ' ')
check "and its version information: $installer_version" \
    eval '[[ $installer_version == *"ProductName toolbridge "* &&
             $installer_version == *"ProductVersion $version "* ]]'
# Windows asks for administrator rights for a program named like an installer
# unless its manifest says that it needs none.
installer_manifest=$(wrestool --extract --raw --type=24 "$installer" | tr -d '\0')
check "and asks for no administrator rights" \
    eval '[[ $installer_manifest == *"requestedExecutionLevel level=\"asInvoker\""* ]]'

tests_prefix=$WINEPREFIX
export WINEPREFIX=$root/$build/installer-wineprefix
rm -rf "$WINEPREFIX"
echo "Creating the fresh Wine prefix $WINEPREFIX"
wineboot -i >/dev/null 2>&1
use_graphics_driver null

# Another program's claim on .csv files, as a spreadsheet makes it: it must
# stay the default, and stay whole when toolbridge goes.
wine reg add 'HKCU\Software\Classes\.csv' /ve /d Spreadsheet.CSV /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Classes\.csv\OpenWithProgids' /v Spreadsheet.CSV /d '' /f >/dev/null 2>&1

windows_path_of() { wine cmd /c "echo $1" 2>/dev/null | tr -d '\r'; }
install_dir_w="$(windows_path_of %LOCALAPPDATA%)\\Programs\\toolbridge"
install_dir=$(winepath -u "$install_dir_w" 2>/dev/null)
start_menu=$(winepath -u "$(windows_path_of %APPDATA%)\\Microsoft\\Windows\\Start Menu\\Programs" 2>/dev/null)
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\toolbridge'
program_command="\"$install_dir_w\\toolbridge.exe\" \"%1\""

# reg_value KEY [NAME]: the data of a value (the key's default without NAME);
# fails when there is no such value.
reg_value() {
    local query
    if [[ -n ${2:-} ]]; then
        query=$(wine reg query "$1" /v "$2" 2>/dev/null) || return 1
    else
        query=$(wine reg query "$1" /ve 2>/dev/null) || return 1
    fi
    tr -d '\r' <<<"$query" | sed -n 's/^    .*    REG_[A-Z_]*    \{0,1\}//p' | head -n 1
}
value_is() { [[ $(reg_value "$1" "${3:-}") == "$2" ]]; }
no_key() { ! wine reg query "$1" >/dev/null 2>&1; }

# What an install could touch, in a form to compare: the files of the user's
# profile (the temporary folder aside) and the user's registry keys for file
# types, installed apps and the environment (PATH), with their values.
snapshot() {
    wineserver -w
    (cd "$WINEPREFIX/drive_c/users" && find . -path '*/Temp' -prune -o -print | LC_ALL=C sort)
    awk '/^\[/ { keep = /^\[(Software\\\\Classes|Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall|Environment)/ }
         keep && !/^#time=/' "$WINEPREFIX/user.reg" | sed 's/^\(\[.*\]\) [0-9]*$/\1/'
}
installed_files() { (cd "$install_dir" && find . -type f -printf '%P\n' | LC_ALL=C sort | tr '\n' ' '); }
expected_files=$( (cmake -E tar tf "$zip" | grep -v '/$'; echo uninstall.exe) | LC_ALL=C sort | tr '\n' ' ')
environment_of() { sed -n '/^\[Environment\]/,/^$/p' "$WINEPREFIX/user.reg" | grep -v '^#time='; }

before=$work/installer-before
snapshot >"$before"
environment_before=$(environment_of)

echo "-- a silent install"
set +e
wine "$installer" /S >/dev/null 2>&1
status=$?
set -e
wineserver -w
check "the installer, run with /S, ends with status 0 ($status)" test "$status" -eq 0
check "it installs under %LOCALAPPDATA%\\Programs\\toolbridge what the zip holds, and its uninstaller" \
    eval '[[ $(installed_files) == "$expected_files" ]]'
check "the installed toolbridge.exe and toolbridge.com are the ones built" \
    eval 'cmp -s "$install_dir/toolbridge.exe" "$exe" && cmp -s "$install_dir/toolbridge.com" "$com"'
shortcut=$start_menu/toolbridge.lnk
check "a Start-menu shortcut to toolbridge.exe with its icon" \
    eval 'strings "$shortcut" | grep -qxF "$install_dir_w\\toolbridge.exe" &&
          strings -el "$shortcut" | grep -qF "$install_dir_w\\toolbridge.exe"'
installed_kilobytes=$(find "$install_dir" -type f -printf '%s\n' | awk '{ s += $1 } END { print int(s / 1024) }')
estimated_kilobytes=$(($(reg_value "$uninstall_key" EstimatedSize)))
check "the entry in the installed apps: name, version, publisher, icon, uninstall commands" \
    eval 'value_is "$uninstall_key" toolbridge DisplayName &&
          value_is "$uninstall_key" "$version" DisplayVersion &&
          value_is "$uninstall_key" "The toolbridge developers" Publisher &&
          value_is "$uninstall_key" "$install_dir_w\\toolbridge.exe,0" DisplayIcon &&
          value_is "$uninstall_key" "\"$install_dir_w\\uninstall.exe\"" UninstallString &&
          value_is "$uninstall_key" "\"$install_dir_w\\uninstall.exe\" /S" QuietUninstallString'
check "and its size: $estimated_kilobytes KB for $installed_kilobytes KB of files" \
    eval '((estimated_kilobytes > 0 && estimated_kilobytes * 10 >= installed_kilobytes * 9 &&
           estimated_kilobytes * 10 <= installed_kilobytes * 11))'
check "\"Open with\" for .csv files: a file type of its own among the choices, and the program" \
    eval 'value_is "HKCU\\Software\\Classes\\.csv\\OpenWithProgids" "" toolbridge.csv &&
          value_is "HKCU\\Software\\Classes\\toolbridge.csv\\shell\\open\\command" "$program_command" &&
          value_is "HKCU\\Software\\Classes\\Applications\\toolbridge.exe\\shell\\open\\command" "$program_command" &&
          value_is "HKCU\\Software\\Classes\\Applications\\toolbridge.exe\\SupportedTypes" "" .csv'
check "the spreadsheet keeps opening .csv files, and its own Open with choice" \
    eval 'value_is "HKCU\\Software\\Classes\\.csv" Spreadsheet.CSV &&
          value_is "HKCU\\Software\\Classes\\.csv\\OpenWithProgids" "" Spreadsheet.CSV'
check "PATH and the rest of the user's environment are left alone" \
    eval '[[ $(environment_of) == "$environment_before" ]]'
check "nothing is written for all users" \
    eval '! grep -qi toolbridge "$WINEPREFIX/system.reg"'

echo "-- the installed programs"
folder=$(case_folder installed)
run_in "$folder" wine "$install_dir/toolbridge.com" --nogui "$(winepath -w "$sample_table")" library.csv
check "the installed toolbridge.com --nogui converts the sample table into the golden library" \
    eval '((status == 0)) && cmp -s "$sample_library" "$folder/library.csv"'

mkdir -p "$folder/Werkzeug ø"
cp "$sample_table" "$folder/Werkzeug ø/tabelle.csv"
given_table=$(winepath -w "$folder/Werkzeug ø/tabelle.csv")
sample_count=$(($(wc -l <"$sample_library") - 1))
# As Explorer starts it for a table dropped on it or opened with it (the command
# registered above): the table as its one argument.
started_with_table() {
    program=$install_dir/toolbridge.exe drive "$work/installed-with-table.log" "$@" \
        --argument "$given_table" 0 \
        offered "$open_title" tabelle.csv \
        enter "$open_title" \
        offered "$save_title" tabelle-library.csv \
        pick "$save_title" bibliothek \
        box Success "Converted $sample_count tools to ${given_table%\\*}\\bibliothek.csv"
}
check "the installed toolbridge.exe started with a table offers it: Enter alone accepts it," \
    started_with_table
check "and a bare name typed in the save dialog is the golden library beside the table" \
    cmp -s "$sample_library" "$folder/Werkzeug ø/bibliothek.csv"

echo "-- a silent uninstall"
uninstall() {
    set +e
    wine "$install_dir/uninstall.exe" /S >/dev/null 2>&1
    status=$?
    set -e
    # The uninstaller runs on from a copy of itself in the temporary folder.
    wineserver -w
    ((status == 0))
}
check "the uninstaller, run with /S, ends with status 0" uninstall
check "no file, folder, shortcut or key of toolbridge is left, and nothing else changed" \
    eval 'diff "$before" <(snapshot) && ! find "$WINEPREFIX/drive_c" -iname "*toolbridge*" | grep -q .'

echo "-- an install over an older version"
# The same installer as an older version that had one more file: the newer one
# must leave one version, without that file.
old_payload=$work/old-payload
rm -rf "$old_payload"
mkdir -p "$old_payload"
printf 'notes of 0.9\r\n' >"$old_payload/old-notes.txt"
{
    cat "$root/$build/installer/payload-install.nsh"
    printf 'SetOutPath "$INSTDIR"\nFile "%s"\n' "$old_payload/old-notes.txt"
} >"$old_payload/payload-install.nsh"
{
    printf 'Delete "$INSTDIR\\old-notes.txt"\n'
    cat "$root/$build/installer/payload-uninstall.nsh"
} >"$old_payload/payload-uninstall.nsh"
old_installer=$work/toolbridge-0.9.0-win64-setup.exe
makensis -V1 -NOCD -DVERSION=0.9.0 -DVERSION4=0.9.0.0 -DPAYLOAD="$old_payload" \
    -DICON="$root/icons/toolbridge.ico" -DOUTFILE="$old_installer" \
    "$root/packaging/windows/toolbridge.nsi"
wine "$old_installer" /S >/dev/null 2>&1
wineserver -w
check "the older version installs (0.9.0, with its own file)" \
    eval 'value_is "$uninstall_key" 0.9.0 DisplayVersion && [[ -f $install_dir/old-notes.txt ]]'
wine "$installer" /S >/dev/null 2>&1
wineserver -w
entries=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
    tr -d '\r' | grep -c 'DisplayName    REG_SZ    toolbridge$' || true)
check "installing $version over it leaves one version: one entry ($entries), $version, its files alone, one shortcut" \
    eval '((entries == 1)) && value_is "$uninstall_key" "$version" DisplayVersion &&
          [[ $(installed_files) == "$expected_files" ]] &&
          [[ $(find "$start_menu" -iname "*toolbridge*" | wc -l) == 1 ]]'
check "the upgraded toolbridge.com converts the sample table" \
    eval 'run_in "$folder" wine "$install_dir/toolbridge.com" --nogui "$(winepath -w "$sample_table")" again.csv &&
          ((status == 0)) && cmp -s "$sample_library" "$folder/again.csv"'
printf 'mine\r\n' >"$install_dir/mine.csv"
check "uninstalling it keeps a file the user saved in its folder" \
    eval 'uninstall && [[ $(installed_files) == "mine.csv " ]]'
# The folders stay only while the user's file is in them.
rm -rf "$install_dir"
rmdir "$(dirname "$install_dir")"
check "and takes back everything else" \
    eval 'diff "$before" <(snapshot) && ! find "$WINEPREFIX/drive_c" -iname "*toolbridge*" | grep -q .'

wineserver -w
export WINEPREFIX=$tests_prefix
