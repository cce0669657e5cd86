# Command-line mode on Windows: what a Linux run never shows. Sourced by
# run-windows-tests.sh, which provides $root, $exe (GUI), $com (console), $zip,
# $start_without_output, $work, check, pass, fail and case_folder, and runs Wine
# with its own prefix. The cases run toolbridge.com, the program a command prompt
# starts; toolbridge.exe must convert alike when it is named.
#
# Wine takes the ANSI code page from the locale: LC_ALL=de_DE.UTF-8 gives 1252
# (Western), ja_JP.UTF-8 gives 932 (Japanese) and a Unicode-only locale such as
# hi_IN.UTF-8 gives 65001 (UTF-8). Those locales need not be installed; file
# names in those runs stay ASCII because Wine then reads arguments as ASCII.

# run_in FOLDER COMMAND...: runs COMMAND in FOLDER; its exit status lands in
# $status, its output in FOLDER.stdout and FOLDER.stderr.
run_in() {
    local folder=$1
    shift
    set +e
    (cd "$folder" && "$@") >"$folder.stdout" 2>"$folder.stderr"
    status=$?
    set -e
}

first_error_line() { head -n 1 "$1.stderr" | tr -d '\r'; }
silent() { [[ ! -s $1.stdout && ! -s $1.stderr ]]; }
# A failure: exit status 1, the message's first line starting with $2, no output
# written beside the table.
failed_with() {
    local folder=$1 expected=$2
    ((status == 1)) && [[ $(first_error_line "$folder") == "$expected"* ]] && [[ ! -e $folder/$3 ]]
}
# Every record ends in CR LF, never CR CR LF: the stream is binary, not text.
records_end_in_crlf() {
    ! LC_ALL=C grep -q $'\r\r' "$1" && ! LC_ALL=C grep -qv $'\r$' "$1" &&
        [[ $(tail -c 2 "$1" | od -An -tx1 | tr -d ' \n') == 0d0a ]]
}
same_as_reference() { cmp -s "$reference" "$1"; }
only_files() {
    local folder=$1
    shift
    [[ $(cd "$folder" && find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort | tr '\n' ' ') == "$* " ]]
}

# A table with the line ends, quoting and rows that matter, and a UTF-8 description.
write_mixed_table() {
    {
        printf 'Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM\r\n'
        printf '1,1/2 4FL CARBIDE loc:1.25,3.5,0.5,0,0,0\r\n'
        printf '2,"3/8 BALL, 2FL ""HSS""",2.75,.375,0,0,5000\n'
        printf '3,center drill .030R,1.5,0.125,0,0,0\r'
        printf '\r\n'
        printf '4,no Z offset,,0.5,0,0,0\r\n'
        printf '5,too short,1,2\r\n'
        printf '  T6  , 1/4 drill HSS ,4.0, 0.25 ,0,0,1_000\r\n'
        printf '7,Fräser 3FL ø6 loc:.75 .015R,2.5,0.236,0,0,0\r\n'
        printf '8,zero diameter,2,0,0,0,0\r\n'
        printf '9,face mill 5FL,1e0,2.5E0,0,0,inf'
    } >"$1"
}

# The Linux build's output for the same table: both platforms must write the same bytes.
linux_exe=
for candidate in build/test/toolbridge build/release/toolbridge; do
    if [[ -x $candidate ]]; then
        linux_exe=$root/$candidate
        break
    fi
done
if [[ -z $linux_exe ]]; then
    cmake --preset release >/dev/null
    cmake --build --preset release --target toolbridge >/dev/null
    linux_exe=$root/build/release/toolbridge
fi
mixed=$work/mixed_table.csv
reference=$work/reference_library.csv
write_mixed_table "$mixed"
"$linux_exe" --nogui "$mixed" "$reference"

for program in "$com" "$exe"; do
    name=$(basename "$program")
    folder=$(case_folder "same-bytes-$name")
    cp "$mixed" "$folder/table.csv"
    run_in "$folder" wine "$program" --nogui table.csv library.csv
    check "$name: a table converts to the same bytes as on Linux, silently, with status 0" \
        eval '((status == 0)) && same_as_reference "$folder/library.csv" && silent "$folder"'
    check "$name: every record ends in CR LF, never CR CR LF" records_end_in_crlf "$folder/library.csv"
    check "$name: no temporary file is left beside the library" only_files "$folder" library.csv table.csv
done

folder=$(case_folder non-ascii-paths)
mkdir -p "$folder/José/Werkzeug ø"
cp "$mixed" "$folder/José/Werkzeug ø/tabelle.csv"
run_in "$folder" wine "$com" --nogui "José/Werkzeug ø/tabelle.csv" "José/Werkzeug ø/bibliothek.csv"
check "relative paths through José/Werkzeug ø convert" \
    eval '((status == 0)) && same_as_reference "$folder/José/Werkzeug ø/bibliothek.csv"'
windows_folder=$(winepath -w "$folder/José/Werkzeug ø")
run_in "$folder" wine "$com" --nogui "$windows_folder\\tabelle.csv" "$windows_folder\\Bibliothek ø.csv"
check "absolute paths ($windows_folder\\tabelle.csv) convert" \
    eval '((status == 0)) && same_as_reference "$folder/José/Werkzeug ø/Bibliothek ø.csv"'
run_in "$folder" wine "$com" --nogui "José/Werkzeug ø/fehlt.csv" out.csv
check "a missing table's message names it in UTF-8: $(first_error_line "$folder")" \
    failed_with "$folder" "Error during conversion: cannot open José/Werkzeug ø/fehlt.csv: " out.csv
# In a console (a pseudo terminal here) the message goes out as UTF-16 through
# WriteConsoleW; bytes written there would be read in the OEM code page.
in_console "$folder" "wine '$com' --nogui 'José/Werkzeug ø/fehlt.csv' out.csv"
check "the console shows the message with José and ø intact" \
    console_shows 1 "Error during conversion: cannot open José/Werkzeug ø/fehlt.csv: "

# What a user types in the unpacked zip: `toolbridge` finds toolbridge.com before
# toolbridge.exe (PATHEXT), which cmd.exe waits for and takes the status of.
# !ERRORLEVEL! with /v:on is read after the program ended, as a user typing the
# two commands one after the other would see it.
folder=$(case_folder cmd)
# The zip's one folder, as "Extract here" makes it, is where the prompt runs.
(cd "$work" && rm -rf zip-extracted && mkdir zip-extracted && cd zip-extracted &&
    cmake -E tar xf "$root/$zip" && mv toolbridge-*/* "$folder"/)
cp "$mixed" "$folder/table.csv"
printf 'Tool,Description\r\n1,Caf\xe9 drill\r\n' >"$folder/bad.csv"
for command in "--nogui table.csv library.csv:0" "--nogui missing.csv library2.csv:1" "--nogui table.csv:1"; do
    arguments=${command%:*}
    expected=${command##*:}
    run_in "$folder" wine cmd /v:on /c "toolbridge $arguments & echo status !ERRORLEVEL!"
    check "cmd.exe sees status $expected after toolbridge $arguments" \
        eval '[[ $(tr -d "\r" <"$folder.stdout") == "status $expected" ]]'
done
check "cmd.exe gets the message on standard error" \
    eval '[[ $(first_error_line "$folder") == "usage: toolbridge --nogui [--mm] TABLE.csv LIBRARY.csv" ]]'
in_console "$folder" 'LC_ALL=hi_IN.UTF-8 wine cmd /c "toolbridge --nogui bad.csv out.csv"'
check "in a console, cmd /c \"toolbridge --nogui bad.csv out.csv\" prints the located error and exits 1" \
    eval 'console_shows 1 "Error during conversion: bad.csv: line 2, column 6: byte 0xE9 is not valid text" &&
        [[ ! -e $folder/out.csv ]]'
(cd "$folder" && WINEDEBUG=-all,+loaddll wine cmd /c "toolbridge --nogui table.csv library3.csv" \
    >/dev/null 2>"$folder.trace")
check "and the program cmd.exe starts as toolbridge is toolbridge.com" \
    eval 'grep -q "Loaded L\".*toolbridge\.com\"" "$folder.trace" && ! grep -q "Loaded L\".*toolbridge\.exe\"" "$folder.trace"'

# Typed as toolbridge.exe, the GUI program has no standard error of its own on
# Windows: it reports in the console of the prompt that started it.
folder=$(case_folder gui-program-in-console)
in_console "$folder" "wine '$start_without_output' '$exe' --nogui fehlt.csv out.csv"
check "toolbridge.exe --nogui started without standard error prints its message in the console and exits 1" \
    console_shows 1 "Error during conversion: cannot open fehlt.csv: "

# --help, -h and --version answer where a command prompt shows them: toolbridge.com
# on its standard output, toolbridge.exe in the console of the prompt that started
# it, as --nogui does; status 0, no dialog.
folder=$(case_folder help-and-version)
for option in --help -h; do
    run_in "$folder" wine "$com" "$option"
    check "toolbridge.com $option prints the usage on standard output and exits 0" \
        eval '((status == 0)) && [[ $(head -n 1 "$folder.stdout" | tr -d "\r") == "usage: toolbridge "* && ! -s $folder.stderr ]]'
done
run_in "$folder" wine "$com" --version
check "toolbridge.com --version prints the version and exits 0: $(tr -d '\r' <"$folder.stdout")" \
    eval '((status == 0)) && [[ $(tr -d "\r" <"$folder.stdout") =~ ^toolbridge\ [0-9]+\.[0-9]+\.[0-9]+$ ]]'
in_console "$folder" "wine '$start_without_output' '$exe' --help"
check "toolbridge.exe --help started without output prints the usage in the console and exits 0" \
    eval 'console_shows 0 "usage: toolbridge " && grep -q "^usage: toolbridge " <<<"$console"'
in_console "$folder" "wine '$start_without_output' '$exe' --version"
check "toolbridge.exe --version started without output prints the version in the console and exits 0" \
    eval 'console_shows 0 "toolbridge " && grep -qE "^toolbridge [0-9]+\.[0-9]+\.[0-9]+$" <<<"$console"'

# Windows-1252: every byte is a character, so a description with all of
# 0x80..0xFF passes through into the library unchanged.
folder=$(case_folder code-page-1252)
high_bytes=$(printf "$(printf '\\x%02x' {128..255})")
{
    printf 'Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM\r\n'
    printf '1,Caf\xe9 %s drill,2,0.25,0,0,0\r\n' "$high_bytes"
} >"$folder/table.csv"
run_in "$folder" env LC_ALL=de_DE.UTF-8 wine "$com" --nogui table.csv library.csv
check "under code page 1252 every byte 0x80..0xFF passes through unchanged" \
    eval '((status == 0)) && LC_ALL=C grep -qF -- "Caf$(printf "\xe9") $high_bytes drill" "$folder/library.csv"'

# UTF-8 (65001): checked as on Linux; the message names line and column, and an
# existing library is left alone.
folder=$(case_folder code-page-65001)
cp "$folder/../code-page-1252/table.csv" "$folder/table.csv"
printf 'old library\r\n' >"$folder/library.csv"
run_in "$folder" env LC_ALL=hi_IN.UTF-8 wine "$com" --nogui table.csv library.csv
check "under code page 65001 a Windows-1252 byte fails: $(first_error_line "$folder")" \
    eval '((status == 1)) && [[ $(first_error_line "$folder") == "Error during conversion: table.csv: line 2, column 6: byte 0xE9"* ]]'
check "and the existing library is unchanged, with no temporary file left" \
    eval '[[ $(cat "$folder/library.csv") == $'"'"'old library\r'"'"' ]] && only_files "$folder" library.csv table.csv'
cp "$mixed" "$folder/utf8.csv"
run_in "$folder" env LC_ALL=hi_IN.UTF-8 wine "$com" --nogui utf8.csv utf8_library.csv
check "under code page 65001 a UTF-8 table converts as on Linux" \
    eval '((status == 0)) && same_as_reference "$folder/utf8_library.csv"'

# Japanese (932), a double-byte code page: Windows itself judges the bytes.
folder=$(case_folder code-page-932)
end_mill=$'\x83\x47\x83\x93\x83\x68\x83\x7e\x83\x8b' # エンドミル in Shift-JIS
table_sign=$'\x95\x5c'                               # 表: its second byte is a backslash
header='Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM'
printf '%s\r\n1,%s 4FL %s,3.5,0.5,0,0,0\r\n' "$header" "$end_mill" "$table_sign" >"$folder/valid.csv"
run_in "$folder" env LC_ALL=ja_JP.UTF-8 wine "$com" --nogui valid.csv valid_library.csv
check "under code page 932 a Shift-JIS description passes through unchanged" \
    eval '((status == 0)) && LC_ALL=C grep -qF -- "$end_mill 4FL $table_sign" "$folder/valid_library.csv"'
printf '%s\r\n1,%s,3.5,0.5,0,0,0\r\n2,ab\x83,1,1,0,0,0\r\n' "$header" "$end_mill" >"$folder/lead_byte_before_comma.csv"
printf '%s\r\n1,%s,3.5,0.5,0,0,0\r\n2,abc,1,1,0,0,0\r\n\x83' "$header" "$end_mill" >"$folder/cut_at_the_end.csv"
{
    printf '%s\r\n' "$header"
    for ((row = 1; row <= 40000; row++)); do
        printf '%d,%s 4FL loc:1.25,3.5,0.5,0,0,0\r\n' "$row" "$end_mill"
    done
    printf '40001,%s\x83\r\n' "$end_mill"
} >"$folder/past_the_first_megabyte.csv"
for failure in "lead_byte_before_comma:line 3, column 5: byte 0x83" \
    "cut_at_the_end:line 4, column 1: byte 0x83" \
    "past_the_first_megabyte:line 40002, column 17: byte 0x83"; do
    table=${failure%%:*}
    run_in "$folder" env LC_ALL=ja_JP.UTF-8 wine "$com" --nogui "$table.csv" library.csv
    check "under code page 932 $table.csv fails: $(first_error_line "$folder")" \
        failed_with "$folder" "Error during conversion: $table.csv: ${failure#*:}" library.csv
done

# Command-line mode must not load any GUI library (Wine's trace of the main thread).
gui_libraries='^(user32|gdi32|comdlg32|comctl32|shell32|ole32|uxtheme)\.dll$'
main_thread_libraries() {
    local thread
    thread=$(grep -m 1 -E 'Loaded L".*toolbridge\.(exe|com)"' "$1" | cut -d: -f1)
    [[ -n $thread ]] || return 0
    grep "^$thread:trace:loaddll" "$1" | sed -n 's/.*\\\([^\\"]*\)" at .*/\1/p' | tr 'A-Z' 'a-z' | sort -u
}
for program in "$com" "$exe"; do
    name=$(basename "$program")
    folder=$(case_folder "no-gui-libraries-$name")
    cp "$mixed" "$folder/table.csv"
    (cd "$folder" && WINEDEBUG=-all,+loaddll wine "$program" --nogui table.csv library.csv 2>"$folder.trace")
    loaded=$(main_thread_libraries "$folder.trace" | tr '\n' ' ')
    check "$name --nogui loads no GUI library (loaded: $loaded)" \
        eval '[[ -n $loaded ]] && ! tr " " "\n" <<<"$loaded" | grep -qE "$gui_libraries"'
done

folder=$(case_folder devices-and-folders)
cp "$mixed" "$folder/table.csv"
mkdir "$folder/a folder"
run_in "$folder" wine "$com" --nogui table.csv NUL
check "writing to the NUL device succeeds and creates no file" \
    eval '((status == 0)) && silent "$folder" && only_files "$folder" "a folder" table.csv'
run_in "$folder" wine "$com" --nogui table.csv "a folder"
check "a folder as the library fails: $(first_error_line "$folder")" \
    failed_with "$folder" "Error during conversion: cannot write a folder: it is a folder" nothing
run_in "$folder" wine "$com" --nogui "a folder" library.csv
check "a folder as the table fails: $(first_error_line "$folder")" \
    failed_with "$folder" "Error during conversion: cannot read a folder: it is a folder" library.csv

# Replacing a library that others use, or that its owner protected. The helpers
# hold the library open as a spreadsheet does (others may only read it) and serve
# a named pipe with a single instance.
helpers=$root/$build/tests/windows
# wait_for_line FILE TEXT: until FILE has the line TEXT (a helper is ready), 30 s at most.
wait_for_line() {
    local tries
    for ((tries = 0; tries < 300; tries++)); do
        grep -qx "$2" <(tr -d '\r' <"$1" 2>/dev/null) && return 0
        sleep 0.1
    done
    return 1
}
folder=$(case_folder in-use)
awk 'BEGIN {
    printf "Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM\r\n"
    for (tool = 1; tool <= 20000; tool++)
        printf "%d,1/2 4FL CARBIDE loc:1.25 .015R holder %d,3.5,0.5,0,0,0\r\n", tool, tool
}' >"$folder/table.csv"
in_use_reference=$work/in_use_reference.csv
"$linux_exe" --nogui "$folder/table.csv" "$in_use_reference"
old_library_kept() { [[ $(cat "$folder/library.csv") == $'old library\r' ]] && only_files "$folder" library.csv table.csv; }

printf 'old library\r\n' >"$folder/library.csv"
rm -f "$folder.release"
(cd "$folder" && exec wine "$helpers/hold_file.exe" library.csv --until ../in-use.release) >"$folder.held" 2>&1 &
holder=$!
wait_for_line "$folder.held" held || true
run_in "$folder" wine "$com" --nogui table.csv library.csv
: >"$folder.release"
wait "$holder" || true
check "a library open in another program is refused before anything is written: $(first_error_line "$folder")" \
    eval '((status == 1)) && [[ $(first_error_line "$folder") == "Error during conversion: cannot replace library.csv: it is open in another program; close it and try again" ]] &&
          old_library_kept && grep -qx held <(tr -d "\r" <"$folder.held") && ! grep -q "temporary file seen" "$folder.held"'

# Held for a moment while the new library is being written, as a scanner or a
# sync client would: the replacing waits for it, about a second at most.
for hold in 300:0 2500:1; do
    milliseconds=${hold%:*}
    printf 'old library\r\n' >"$folder/library.csv"
    (cd "$folder" && exec wine "$helpers/hold_file.exe" library.csv --while-written \
        "$(stat -c %s "$in_use_reference")" "$milliseconds") >"$folder.held" 2>&1 &
    holder=$!
    run_in "$folder" wine "$com" --nogui table.csv library.csv
    wait "$holder" || true
    if [[ $milliseconds == 300 ]]; then
        check "a library held until 0.3 s after the new one was complete is replaced then, nothing else left" \
            eval 'grep -qx held <(tr -d "\r" <"$folder.held") && ((status == 0)) && silent "$folder" &&
                  cmp -s "$in_use_reference" "$folder/library.csv" && only_files "$folder" library.csv table.csv'
    else
        check "a library held for 2.5 s is given up after about a second: $(first_error_line "$folder")" \
            eval 'grep -qx held <(tr -d "\r" <"$folder.held") && ((status == 1)) && old_library_kept &&
                  [[ $(first_error_line "$folder") == "Error during conversion: cannot replace library.csv: it is open in another program; close it and try again" ]]'
    fi
done

# Read-only: Wine maps the attribute to the missing write permission, and would
# replace the file by renaming, even as root.
printf 'old library\r\n' >"$folder/library.csv"
chmod a-w "$folder/library.csv"
run_in "$folder" wine "$com" --nogui table.csv library.csv
check "a read-only library is refused: $(first_error_line "$folder")" \
    eval '((status == 1)) && old_library_kept &&
          [[ $(first_error_line "$folder") == "Error during conversion: cannot replace library.csv: it is write-protected (read-only); remove the protection or choose another name" ]]'
chmod u+w "$folder/library.csv"

# Hidden and system stay, and the archive bit that tells backups of the change
# is set (Wine shows it on every file, so only Windows could show it cleared).
# (Wine's attrib takes one attribute at a time.)
attributes() { wine attrib "$(winepath -w "$folder/library.csv")" 2>/dev/null | tr -d '\r' | cut -c 1-10; }
wine attrib +h "$(winepath -w "$folder/library.csv")" >/dev/null 2>&1
wine attrib +s "$(winepath -w "$folder/library.csv")" >/dev/null 2>&1
before=$(attributes)
run_in "$folder" wine "$com" --nogui table.csv library.csv
after=$(attributes)
check "a hidden system library is replaced and stays hidden and system (attributes: before $before, after $after)" \
    eval '[[ $before == *S*H* ]] && ((status == 0)) && cmp -s "$in_use_reference" "$folder/library.csv" &&
          [[ $after == *A*S*H* ]] && only_files "$folder" library.csv table.csv'
rm -f "$in_use_reference" "$folder/table.csv" "$folder.release"

# A named pipe as the library: one look, one connection, the whole library.
folder=$(case_folder pipe)
pipe_name=toolbridge-test-$$
(cd "$folder" && exec wine "$helpers/pipe_server.exe" "$pipe_name" ../pipe.received) >"$folder.server" 2>&1 &
server=$!
wait_for_line "$folder.server" ready || true
run_in "$folder" wine "$com" --nogui "$(winepath -w "$mixed")" "\\\\.\\pipe\\$pipe_name"
for ((tries = 0; tries < 100; tries++)); do
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
check "a named pipe with one instance gets the whole library in its one connection" \
    eval '((status == 0)) && silent "$folder" && same_as_reference "$folder/../pipe.received"'

# A folder of 239 characters and a short library name: the library's path fits
# Windows' 260-character limit, the temporary file's would not without the \\?\
# form. Wine has no such limit, so the paths the code builds are checked
# (windows_paths_test), and a conversion there must work with them.
folder=$(case_folder long-folder)
paths_checked() {
    (cd "$folder" && wine "$helpers/windows_paths_test.exe" "$(winepath -w "$folder")") >"$folder.paths" 2>&1 ||
        { grep FAILED "$folder.paths"; return 1; }
}
check "the temporary path beside a library in a long folder keeps clear of the length limit" paths_checked
windows_folder=$(winepath -w "$folder")
long_folder=$folder/$(printf 'f%.0s' $(seq $((239 - ${#windows_folder} - 1))))
mkdir -p "$long_folder"
cp "$mixed" "$long_folder/t.csv"
printf 'old library\r\n' >"$long_folder/l.csv"
long_library=$(winepath -w "$long_folder/l.csv")
run_in "$folder" wine "$com" --nogui "$(winepath -w "$long_folder/t.csv")" "$long_library"
check "a library of ${#long_library} characters in a long folder is replaced" \
    eval '((status == 0)) && same_as_reference "$long_folder/l.csv" && only_files "$long_folder" l.csv t.csv'

# A conversion stopped while its temporary file is being written leaves the old
# library and nothing else. Wine turns SIGINT into Ctrl+C for the console handler;
# SIGTERM, SIGHUP and SIGKILL end the process without any Windows code running,
# like Task Manager would, and the file goes with its last handle because it is
# marked for deletion until the rename.
folder=$(case_folder stopped)
awk 'BEGIN {
    printf "Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM\r\n"
    for (tool = 1; tool <= 200000; tool++)
        printf "%d,1/2 4FL CARBIDE loc:1.25 .015R holder %d,3.5,0.5,0,0,0\r\n", tool, tool
}' >"$folder/table.csv"
"$linux_exe" --nogui "$folder/table.csv" "$work/stopped_reference.csv"
for signal in INT TERM HUP KILL; do
    printf 'old library\r\n' >"$folder/library.csv"
    # A shell without job control would start it with SIGINT ignored.
    (cd "$folder" && exec env --default-signal=INT wine "$exe" --nogui table.csv library.csv) \
        >"$folder.stdout" 2>"$folder.stderr" &
    job=$!
    temporary=""
    while kill -0 "$job" 2>/dev/null && [[ -z $temporary ]]; do
        temporary=$(cd "$folder" && ls -A | grep -F '~toolbridge-' || true)
    done
    sleep "0.$((RANDOM % 200))"
    kill -s "$signal" "$job" 2>/dev/null || true
    wait "$job" 2>/dev/null || true
    wineserver -w
    check "SIG$signal while ${temporary:-(no temporary file seen)} was written leaves the old or the new library, nothing else" \
        eval '[[ -n $temporary ]] && only_files "$folder" library.csv table.csv &&
              { [[ $(cat "$folder/library.csv") == $'"'"'old library\r'"'"' ]] || cmp -s "$work/stopped_reference.csv" "$folder/library.csv"; }'
done
rm -f "$work/stopped_reference.csv" "$folder/table.csv"
