# The installer in a Wine prefix of its own, made afresh for every run, as on a
# machine that never had toolbridge: a silent install and what it leaves where,
# the installed programs at work (the command line, and a table given to the
# program as "Open with" gives it), a silent uninstall that takes back exactly
# what the install made, an install over an older version, and the installer
# off that path: other programs' and the user's files where it is pointed, a
# toolbridge running, a second location, a newer version installed, a folder it
# cannot write into. Sourced by run-windows-tests.sh after dialog-tests.sh, whose
# drive() and titles it uses.

version=$(sed -n 's/^project(toolbridge VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
# TOOLBRIDGE_INSTALLER runs these cases against another installer, such as one built
# from an earlier commit, to see which of its faults they catch.
installer=${TOOLBRIDGE_INSTALLER:-$root/$build/toolbridge-$version-win64-setup.exe}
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

# within_a_minute COMMAND...: its status in $status; an installer or uninstaller
# that waits on a box nobody sees (an error under /S) is ended after a minute,
# with everything Wine runs in this prefix, as status 124.
within_a_minute() {
    set +e
    timeout 60 "$@"
    status=$?
    set -e
    if ((status == 124)); then
        wineserver -k 2>/dev/null || true
        wineserver -w
    fi
}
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
installed_files() { (cd "${1:-$install_dir}" && find . -type f -printf '%P\n' | LC_ALL=C sort | tr '\n' ' '); }
files_beside() { (cd "$1" && find . -maxdepth 1 -type f -printf '%P\n' | LC_ALL=C sort | tr '\n' ' '); }
# What the zip's folder holds, the uninstaller, and the record of what was installed.
expected_files=$( (cmake -E tar tf "$zip" | grep -v '/$' | sed 's|^[^/]*/||'
    printf '%s\n' uninstall.exe installed-files.ini) | LC_ALL=C sort | tr '\n' ' ')
# The kilobytes of the files in a folder.
kilobytes_in() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { print int((s + 1023) / 1024) }'; }
environment_of() { sed -n '/^\[Environment\]/,/^$/p' "$WINEPREFIX/user.reg" | grep -v '^#time='; }

before=$work/installer-before
snapshot >"$before"
environment_before=$(environment_of)

echo "-- a silent install"
within_a_minute wine "$installer" /S >/dev/null 2>&1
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
installed_kilobytes=$(kilobytes_in "$install_dir")
estimated_kilobytes=$(($(reg_value "$uninstall_key" EstimatedSize)))
IFS=. read -r version_major version_minor _ <<<"$version"
check "the entry in the installed apps: name, version, publisher, icon, help, uninstall commands that run in place, the quiet one through a command prompt that waits" \
    eval 'value_is "$uninstall_key" toolbridge DisplayName &&
          value_is "$uninstall_key" "$version" DisplayVersion &&
          (($(reg_value "$uninstall_key" VersionMajor) == version_major &&
            $(reg_value "$uninstall_key" VersionMinor) == version_minor)) &&
          value_is "$uninstall_key" "The toolbridge developers" Publisher &&
          value_is "$uninstall_key" "$install_dir_w\\toolbridge.exe,0" DisplayIcon &&
          value_is "$uninstall_key" "$install_dir_w\\toolbridge-guide.txt" HelpLink &&
          value_is "$uninstall_key" "\"$install_dir_w\\uninstall.exe\" _?=$install_dir_w" UninstallString &&
          [[ $(reg_value "$uninstall_key" QuietUninstallString) == \
              *"\"$install_dir_w\\uninstall.exe\" /S /KEEPSELF _?=$install_dir_w& "* ]]'
check "and no value of toolbridge's own in it" \
    eval '! reg_value "$uninstall_key" ProgramsFolderCreated >/dev/null'
check "and its size: $estimated_kilobytes KB for $installed_kilobytes KB of files" \
    eval '((estimated_kilobytes > 0 && estimated_kilobytes * 10 >= installed_kilobytes * 9 &&
           estimated_kilobytes * 10 <= installed_kilobytes * 11))'
check "Win+R \"toolbridge\" starts it: an App Paths entry for this user" \
    eval 'value_is "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\toolbridge.exe" "$install_dir_w\\toolbridge.exe"'
has_crlf_lines() { ! grep -q $'[^\r]$' "$1" && grep -q $'\r$' "$1"; }
check "the user guide and the licence are text files that Windows opens, with CR LF line ends" \
    eval 'has_crlf_lines "$install_dir/toolbridge-guide.txt" && has_crlf_lines "$install_dir/LICENSE.txt"'
check "\"Open with\" for .csv files: a file type of its own among the choices, and the program" \
    eval 'value_is "HKCU\\Software\\Classes\\.csv\\OpenWithProgids" "" toolbridge.csv &&
          value_is "HKCU\\Software\\Classes\\toolbridge.csv\\shell\\open\\command" "$program_command" &&
          value_is "HKCU\\Software\\Classes\\toolbridge.csv" "CSV tool table" FriendlyTypeName &&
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
# The sample table's report as the Linux program gives it: the repeated header and
# the rows it leaves out are warned about, so the Success box holds the warnings,
# and the whole report behind its details.
sample_report=$(
    "${linux_exe:-$root/build/test/toolbridge}" --check "$sample_table"
    printf x
)
sample_report=${sample_report%x}
# The box lists the first ten warnings and counts the rest.
sample_warning_count=$(grep -c '^warning: ' <<<"$sample_report")
sample_warnings=$(grep '^warning: ' <<<"$sample_report" | head -n 10)
if ((sample_warning_count > 10)); then
    sample_warnings+=$'\n'"and $((sample_warning_count - 10)) more"
fi
# As Explorer starts it for a table dropped on it or opened with it (the command
# registered above): the table as its one argument.
started_with_table() {
    program=$install_dir/toolbridge.exe drive "$work/installed-with-table.log" "$@" \
        --argument "$given_table" 0 \
        offered "$open_title" tabelle.csv \
        enter "$open_title" \
        offered "$save_title" tabelle-library.csv \
        pick "$save_title" bibliothek \
        details Success "Converted $sample_count tools to ${given_table%\\*}\\bibliothek.csv"$'\n\n'"$sample_warnings" \
        "$sample_report"
}
check "the installed toolbridge.exe started with a table offers it: Enter alone accepts it," \
    started_with_table
check "and a bare name typed in the save dialog is the golden library beside the table" \
    cmp -s "$sample_library" "$folder/Werkzeug ø/bibliothek.csv"

echo "-- a silent uninstall"
temporary_folder=$(winepath -u "$(windows_path_of %TEMP%)" 2>/dev/null)
temporary_files() { find "$temporary_folder" -mindepth 1 | LC_ALL=C sort; }
temporary_before=$(temporary_files)
# uninstall: the uninstall entry's QuietUninstallString, run as a deployment tool
# runs it (the command line as written), waiting for it; its status in $status,
# its standard error in $work/installer.err.
uninstall() {
    local command
    command=$(reg_value "$uninstall_key" QuietUninstallString) || return 1
    within_a_minute wine "$root/$build/tests/windows/run_command_line.exe" "$command" \
        >/dev/null 2>"$work/installer.err"
    ((status == 0))
}
check "the quiet uninstall command of the entry ends with status 0" uninstall
# Checked at once, before Wine is waited for: a deployment script goes on as soon
# as the command returns.
check "when it returns, every file and folder of the install is gone, and the entry" \
    eval '! find "$WINEPREFIX/drive_c" -iname "*toolbridge*" | grep -q . &&
          [[ ! -e $(dirname "$install_dir") ]] && no_key "$uninstall_key"'
wineserver -w
check "no file, folder, shortcut or key of toolbridge is left, and nothing else changed" \
    eval 'diff "$before" <(snapshot) && ! find "$WINEPREFIX/drive_c" -iname "*toolbridge*" | grep -q .'
check "and no copy of the uninstaller is left in %TEMP%" \
    eval '[[ $(temporary_files) == "$temporary_before" ]]'

# make_installer VERSION [EXTRA-FILE]: the same installer as another version, with
# one more file when given; prints its path.
make_installer() {
    local other_payload=$work/payload-$1 output=$work/toolbridge-$1-win64-setup.exe
    rm -rf "$other_payload"
    mkdir -p "$other_payload"
    if [[ -n ${2:-} ]]; then
        awk -v extra="!insertmacro \${PAYLOAD_FILE} \"$(basename "$2")\" \"\" \"$2\"" \
            '/^!macroend/ && !done { print extra; done = 1 } { print }' \
            "$root/$build/installer/payload.nsh" >"$other_payload/payload.nsh"
    else
        cp "$root/$build/installer/payload.nsh" "$other_payload/payload.nsh"
    fi
    makensis -V1 -NOCD -DVERSION="$1" -DVERSION4="$1.0" -DPAYLOAD="$other_payload" \
        -DICON="$root/icons/toolbridge.ico" -DOUTFILE="$output" \
        "$root/packaging/windows/toolbridge.nsi" >&2
    echo "$output"
}
# run_installer [INSTALLER] ARGUMENTS...: its status in $status, its standard
# error in $work/installer.err.
run_installer() {
    local program=$installer
    [[ $1 == *.exe ]] && program=$1 && shift
    within_a_minute wine "$program" "$@" >/dev/null 2>"$work/installer.err"
    # While a test keeps toolbridge running, Wine does not end.
    [[ -n ${program_job:-} ]] || wineserver -w
}
# What the installer or uninstaller wrote on standard error, if anything.
said() { tr -d '\r' <"$work/installer.err" | { grep -v '^wine: ' || true; } | head -n 3; }
entry_count() {
    wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
        tr -d '\r' | grep -c 'DisplayName    REG_SZ    toolbridge$' || true
}

echo "-- an install over an older version"
# The same installer as an older version that had one more file: the newer one
# must leave one version, without that file.
printf 'notes of 0.9\r\n' >"$work/old-notes.txt"
old_installer=$(make_installer 0.9.0 "$work/old-notes.txt")
run_installer "$old_installer" /S
check "the older version installs (0.9.0, with its own file)" \
    eval 'value_is "$uninstall_key" 0.9.0 DisplayVersion && [[ -f $install_dir/old-notes.txt ]]'

# Where the new files cannot be written (a file in the way of the folder they are
# written into first, standing in for a full disk or a folder without rights;
# root, who runs the tests, ignores file modes), the install stops before it
# removes anything.
: >"$install_dir/~toolbridge-setup.tmp"
run_installer /S
rm "$install_dir/~toolbridge-setup.tmp"
check "where it cannot write its files it stops with status 6 ($status): $(said)" \
    eval '((status == 6))'
check "and leaves the older version whole and registered" \
    eval 'value_is "$uninstall_key" 0.9.0 DisplayVersion && [[ -f $install_dir/old-notes.txt ]] &&
          [[ $(installed_files) == *"toolbridge.exe "* && $(installed_files) == *"uninstall.exe "* ]]'

run_installer /S
check "installing $version over it leaves one version: one entry ($(entry_count)), $version, its files alone, one shortcut" \
    eval '(($(entry_count) == 1)) && value_is "$uninstall_key" "$version" DisplayVersion &&
          [[ $(installed_files) == "$expected_files" ]] &&
          [[ $(find "$start_menu" -iname "*toolbridge*" | wc -l) == 1 ]]'
check "the upgraded toolbridge.com converts the sample table" \
    eval 'run_in "$folder" wine "$install_dir/toolbridge.com" --nogui "$(winepath -w "$sample_table")" again.csv &&
          ((status == 0)) && cmp -s "$sample_library" "$folder/again.csv"'

echo "-- toolbridge running"
# start_program PATH: toolbridge.exe showing its open dialog, until stop_program.
start_program() {
    wine "$1" >/dev/null 2>&1 &
    program_job=$!
    local wait
    for ((wait = 0; wait < 100; wait++)); do
        pgrep -f "toolbridge.exe" >/dev/null && break
        sleep 0.1
    done
    sleep 1
}
stop_program() {
    wine taskkill /f /im toolbridge.exe >/dev/null 2>&1 || true
    wait "$program_job" 2>/dev/null || true
    program_job=
    wineserver -w
}
installed_state() { snapshot; installed_files; }
state_before=$(installed_state)
start_program "$install_dir/toolbridge.exe"
run_installer /S
install_status=$status
install_said=$(said)
uninstall || true
stop_program
check "installing while toolbridge runs ends with status 3 ($install_status), saying why: $install_said" \
    eval '((install_status == 3)) && [[ $install_said == "toolbridge is running from $install_dir_w"* ]]'
check "uninstalling while it runs ends with status 3 ($status), saying why" \
    eval '((status == 3)) && [[ $(said) == "toolbridge is running from $install_dir_w"* ]]'
check "and neither changes anything" eval '[[ $(installed_state) == "$state_before" ]]'

echo "-- files that are not toolbridge's"
printf 'my own notes\r\n' >"$install_dir/toolbridge-guide.txt"
printf 'mine\r\n' >"$install_dir/mine.csv"
state_before=$(installed_state)
run_installer /S
check "a file of toolbridge's that the user changed is not replaced silently: status 4 ($status): $(said)" \
    eval '((status == 4)) && [[ $(installed_state) == "$state_before" ]]'
check "uninstalling keeps that file and a file the user saved in the folder, and removes the rest" \
    eval 'uninstall && wineserver -w && [[ $(installed_files) == "mine.csv toolbridge-guide.txt " ]] &&
          no_key "$uninstall_key"'
# The folders stay only while the user's files are in them.
rm -rf "$install_dir"
rmdir "$(dirname "$install_dir")" 2>/dev/null || true
check "and takes back everything else" \
    eval 'diff "$before" <(snapshot) && ! find "$WINEPREFIX/drive_c" -iname "*toolbridge*" | grep -q .'

# Another product's folder, with its own NSIS uninstaller, which records being run.
tools=$WINEPREFIX/drive_c/Tools
mkdir -p "$tools"
cat >"$work/other-product.nsi" <<'EOF'
Unicode true
Target amd64-unicode
SilentInstall silent
OutFile "${OUTFILE}"
Section
    FileOpen $0 "$EXEDIR\uninstall-was-run.txt" w
    FileClose $0
SectionEnd
EOF
makensis -V1 -DOUTFILE="$tools/uninstall.exe" "$work/other-product.nsi"
printf 'their licence\r\n' >"$tools/LICENSE.txt"
# And, as on a desktop, the user's own files of names that installers ship.
printf '# my notes\r\n' >"$tools/README.md"
printf 'my licence\r\n' >"$tools/LICENSE"
tools_files="LICENSE LICENSE.txt README.md uninstall.exe "
cp -r "$tools" "$work/tools-before"
tools_untouched() {
    [[ $(files_beside "$tools") == "$tools_files" ]] &&
        diff -r -x '*toolbridge*' -x 'R&D' "$work/tools-before" "$tools" >/dev/null
}
run_installer /S '/D=C:\Tools'
check "pointed at another program's folder (/D=C:\\Tools) it installs into C:\\Tools\\toolbridge ($status)" \
    eval '((status == 0)) && [[ $(installed_files "$tools/toolbridge") == "$expected_files" ]] &&
          value_is "$uninstall_key" "C:\\Tools\\toolbridge" InstallLocation'
check "and never runs that program's uninstall.exe, nor touches its files or the user's" \
    eval '[[ ! -e $tools/uninstall-was-run.txt ]] && tools_untouched'
estimated_kilobytes=$(($(reg_value "$uninstall_key" EstimatedSize)))
check "the size in the entry counts its own files only ($estimated_kilobytes KB)" \
    eval '(($(kilobytes_in "$tools/toolbridge") - estimated_kilobytes <= 1 &&
           estimated_kilobytes <= $(kilobytes_in "$tools/toolbridge")))'

echo "-- a second location"
# Named as folders are, with "&", which a command prompt reads unless escaped: the
# quiet uninstall command below runs in it.
run_installer /S '/D=C:\Tools\R&D'
check "installing into C:\\Tools\\R&D moves the install: one copy, one entry ($(entry_count)) pointing there" \
    eval '((status == 0)) && [[ ! -e $tools/toolbridge ]] && (($(entry_count) == 1)) &&
          value_is "$uninstall_key" "C:\\Tools\\R&D" InstallLocation &&
          [[ $(installed_files "$tools/R&D") == "$expected_files" ]] &&
          strings -el "$shortcut" | grep -qF "C:\\Tools\\R&D\\toolbridge.exe"'
check "and the other program's and the user's files are still there, unchanged" tools_untouched
# An uninstaller left where the entry does not point leaves the registration alone.
mkdir -p "$tools/stale"
cp "$tools/R&D/uninstall.exe" "$tools/stale/uninstall.exe"
within_a_minute wine "$tools/stale/uninstall.exe" /S '_?=C:\Tools\stale' >/dev/null 2>&1
wineserver -w
check "an uninstaller in another folder leaves the registered install's entry and shortcut" \
    eval 'value_is "$uninstall_key" "C:\\Tools\\R&D" InstallLocation && [[ -f $shortcut ]]'
rm -rf "$tools/stale"

echo "-- a newer version installed"
newer_installer=$(make_installer 9.0.0)
run_installer "$newer_installer" /S
run_installer /S
check "over a newer version the silent install ends with status 5 ($status), saying why: $(said)" \
    eval '((status == 5)) && value_is "$uninstall_key" 9.0.0 DisplayVersion'
run_installer /S /ALLOWDOWNGRADE
check "and with /ALLOWDOWNGRADE it replaces it ($status)" \
    eval '((status == 0)) && value_is "$uninstall_key" "$version" DisplayVersion'
check "uninstalling from C:\\Tools\\R&D leaves C:\\Tools as it was" \
    eval 'uninstall && wineserver -w && [[ $(installed_files "$tools") == "$tools_files" ]] && tools_untouched'
rm -rf "$tools"
check "and nothing of toolbridge is left" \
    eval 'diff "$before" <(snapshot) && ! find "$WINEPREFIX/drive_c" -iname "*toolbridge*" | grep -q .'

echo "-- the pages, on screen"
# The install as a user makes it, on a virtual screen with a screenshot of each
# step: the welcome, the folder, the question the newer version installed asks
# (No keeps the folder page, Yes goes on), the progress left to be read, and the
# finish page, whose "Run toolbridge" starts the program.
run_installer "$newer_installer" /S
setup_title="toolbridge $version Setup"
folder=$(case_folder installer-pages)
installer_pages() {
    program=$installer drive "$work/installer-pages.log" "$@" 0 \
        page "$setup_title" "Welcome to toolbridge $version Setup" "Next >" \
        page "$setup_title" "Choose Install Location" Install \
        answer "$setup_title" "toolbridge 9.0.0 is installed, newer than this $version." No \
        page "$setup_title" "Choose Install Location" Install \
        answer "$setup_title" "Replace it with the older $version?" Yes \
        page "$setup_title" "Installation Complete" "Next >" \
        ticked "$setup_title" "Run toolbridge" \
        page "$setup_title" "Completing toolbridge $version Setup" Finish \
        launched "$open_title"
}
rm -f "$screenshots"/installer-*.png
mkdir -p "$screenshots"
start_screen
check "the pages: welcome, folder, the downgrade question (No, then Yes), progress, finish, and Run toolbridge starts it" \
    photograph installer_pages installer
stop_screen
wineserver -w
check "and that install is $version, whole, in the folder of the one it replaced" \
    eval '(($(entry_count) == 1)) && value_is "$uninstall_key" "$version" DisplayVersion &&
          [[ $(installed_files) == "$expected_files" ]]'
shot_count=$(find "$screenshots" -name 'installer-*.png' -size +2k | wc -l)
check "a screenshot of each of the 8 steps in $build/screenshots ($shot_count)" test "$shot_count" -eq 8
check "uninstalled, nothing of toolbridge is left" \
    eval 'uninstall && wineserver -w && diff "$before" <(snapshot) &&
          ! find "$WINEPREFIX/drive_c" -iname "*toolbridge*" | grep -q .'

wineserver -w
export WINEPREFIX=$tests_prefix
