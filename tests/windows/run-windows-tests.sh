#!/bin/bash
# The Windows stage: cross-builds toolbridge.exe (GUI), its console twin
# toolbridge.com, their zip and the installer with MinGW-w64 and NSIS, then runs
# under Wine the end-to-end cases shared with Linux, the cases that only Windows
# has (command-line-tests.sh), dialog mode through the real common dialogs
# (dialog-tests.sh) and the installer in a fresh prefix (installer-tests.sh).
# Ends with one line "windows: N passed, N failed".
#
# TOOLBRIDGE_WINDOWS_SUITE=dialogs runs only the dialog suite and the command-line
# suite it builds on, for quick turns while working on the dialogs;
# TOOLBRIDGE_WINDOWS_SUITE=command-line the command-line suite alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec </dev/null # CI may start it with no standard input; script(1) below needs one
stage_start=$SECONDS

build=build/windows
cmake --preset windows >/dev/null
cmake --build --preset windows
cmake --build --preset windows --target package >/dev/null

root=$PWD
exe=$root/$build/toolbridge.exe # the program a double-click starts
com=$root/$build/toolbridge.com # the program a command prompt finds first
driver=$root/$build/tests/windows/dialog_driver.exe
start_without_output=$root/$build/tests/windows/start_without_output.exe
work=$root/$build/test-work
rm -rf "$work"
mkdir -p "$work"

# One Wine prefix for these tests, made once and kept with the build. Without
# LANG=C.UTF-8 Wine turns non-ASCII arguments into question marks; mscoree and
# mshtml would offer to download Mono and Gecko, winemenubuilder would write
# desktop menu entries.
export WINEPREFIX=$root/$build/wineprefix
export WINEDEBUG=-all
export LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset LC_ALL DISPLAY
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    echo "Creating the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi
trap 'wineserver -k 2>/dev/null || true' EXIT

passed=0
failed=0
pass() {
    passed=$((passed + 1))
    echo "  ok: $1"
}
fail() {
    failed=$((failed + 1))
    echo "  FAILED: $1"
}
# check NAME COMMAND...: the command's success is the test's.
check() {
    local name=$1
    shift
    if "$@"; then pass "$name"; else fail "$name"; fi
}

# in_console FOLDER COMMAND: runs the shell command COMMAND in FOLDER in a pseudo
# terminal, as typed in a console window, and sets $console to what the terminal
# showed, then a last line "status N" with the command's exit status. Wine's console
# draws what a program writes with cursor controls: it hides the cursor around each
# piece (ESC [ ? 25 l ... ESC [ ? 25 h), and a blank that ends a piece it draws by
# clearing the rest of the line and moving the cursor on (ESC [ K ESC [ 1 C), so a
# program writing a character at a time shows "a b" as "a", ESC [ K ESC [ 1 C, "b".
# Read as a terminal shows it, a move to the right is that many blanks, the other
# controls and the carriage returns nothing. The terminal is 250 columns wide:
# without a size Wine's console takes 80 and breaks a longer line where it wraps,
# inside a word. The bytes as they came are kept for console_shows to print.
in_console() {
    console_bytes=$(cd "$1" && script -qec "stty cols 250 rows 50; $2"'; echo "status $?"' /dev/null || true)
    console=$(tr -d '\r' <<<"$console_bytes" |
        perl -pe 's/\e\[(\d*)C/" " x ($1 || 1)/ge; s/\e\[[0-9;?]*[A-Za-z]//g')
}
# console_shows STATUS TEXT...: the command in_console ran ended with STATUS and the
# console showed every TEXT; if not, the terminal's bytes are printed, control
# characters made visible, for whoever reads the failure.
console_shows() {
    local status=$1 text
    shift
    if [[ $(grep '^status [0-9]*$' <<<"$console" | tail -n 1) != "status $status" ]]; then
        echo "    the console's command did not end with status $status:"
        cat -v <<<"$console_bytes" | sed 's/^/    | /'
        return 1
    fi
    for text in "$@"; do
        if ! grep -qF -- "$text" <<<"$console"; then
            echo "    the console did not show \"$text\":"
            cat -v <<<"$console_bytes" | sed 's/^/    | /'
            return 1
        fi
    done
}

# use_graphics_driver null|x11 [SIZE]: "null" runs every window without any
# screen, "x11" draws them on $DISPLAY, inside one Wine desktop window of SIZE
# when given (Wine then draws the title bars that a window manager would).
# Each program loads the driver at start, and so does the desktop process that
# Wine keeps while any program runs, so Wine is let go first.
use_graphics_driver() {
    wineserver -w
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$1" /f >/dev/null 2>&1
    if [[ -n ${2:-} ]]; then
        wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$2" /f >/dev/null 2>&1
        wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    else
        wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1 || true
    fi
}
# Also the first Wine start of the stage, which may print that it updated the
# prefix: better here than in the standard error of a test.
use_graphics_driver null

# start_screen [SIZE]: a virtual X display on which Wine draws every window inside
# one desktop of SIZE (1024x768 unless given), for photograph; stop_screen: back to
# no screen at all.
screenshots=$root/$build/screenshots
start_screen() {
    requests=$work/screenshot-requests
    rm -rf "$requests"
    mkdir -p "$requests"
    requests_windows=$(winepath -w "$requests")
    rm -f "$work/display"
    local size=${1:-1024x768}
    Xvfb -displayfd 3 -noreset -screen 0 "${size}x24" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    trap 'wineserver -k 2>/dev/null || true; stop_xvfb' EXIT
    local wait
    for ((wait = 0; wait < 100; wait++)); do
        [[ -s $work/display ]] && break
        sleep 0.1
    done
    export DISPLAY=:$(head -n 1 "$work/display")
    use_graphics_driver x11 "$size"
}
stop_xvfb() {
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
}
stop_screen() {
    use_graphics_driver null
    stop_xvfb
    unset DISPLAY
    trap 'wineserver -k 2>/dev/null || true' EXIT
}

# photograph SCENARIO NAME: runs the scenario, a function that passes its
# arguments on to drive, with screenshots: the driver leaves a request before
# each press, answered here with a picture of the whole screen, NAME-NN-VERB.png
# in $screenshots.
photograph() {
    local scenario=$1 name=$2
    "$scenario" --screenshots "$requests_windows" "$name" &
    local scenario_job=$!
    while kill -0 "$scenario_job" 2>/dev/null; do
        for request in "$requests"/*.ready; do
            [[ -e $request ]] || continue
            local step
            step=$(basename "$request" .ready)
            import -display "$DISPLAY" -window root "$screenshots/$step.png"
            rm "$request"
            : >"$requests/$step.done"
        done
        sleep 0.1
    done
    wait "$scenario_job"
}

# A fresh, empty folder for one case; prints its path.
case_folder() {
    local folder=$work/$1
    rm -rf "$folder"
    mkdir -p "$folder"
    echo "$folder"
}

zip=$build/toolbridge-$(sed -n 's/^project(toolbridge VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)-win64.zip
# TOOLBRIDGE_WINDOWS_SUITE=dialogs runs the command line and dialog suites alone,
# TOOLBRIDGE_WINDOWS_SUITE=command-line the command line suite alone,
# TOOLBRIDGE_WINDOWS_ONLY_INSTALLER=1 the package checks and the installer alone, for
# working on either; a run without them runs everything.
every_suite=true
[[ ${TOOLBRIDGE_WINDOWS_SUITE:-} == dialogs || ${TOOLBRIDGE_WINDOWS_SUITE:-} == command-line ]] &&
    every_suite=false
only_installer=false
[[ -n ${TOOLBRIDGE_WINDOWS_ONLY_INSTALLER:-} ]] && only_installer=true

if $every_suite; then
    echo "== The package"
    # One folder, so that "Extract here" makes no mess: the programs, the user guide
    # and the licence.
    zip_folder=toolbridge-$(sed -n 's/^project(toolbridge VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
    zip_expected=$(printf "$zip_folder/%s\\n" LICENSE.txt toolbridge-guide.txt toolbridge.com toolbridge.exe |
        LC_ALL=C sort | tr '\n' ' ')
    check "the package $zip holds one folder $zip_folder: toolbridge.exe, toolbridge.com, the user guide and LICENSE.txt" \
        test "$(cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort | tr '\n' ' ')" = "$zip_expected"
    for program in "$exe" "$com"; do
        name=$(basename "$program")
        imports=$(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p' | sort -f | tr '\n' ' ')
        check "$name imports only KERNEL32 and msvcrt (no runtime DLL beside it, no GUI library at start): $imports" \
            test "$imports" = "KERNEL32.dll msvcrt.dll "
        # The icon group Explorer shows, as icotool lists it: the same images as the .ico.
        wrestool --extract --type=14 --name=1 "$program" >"$work/$name.ico"
        check "$name carries the toolbridge icon in 16, 24, 32, 48, 64 and 256 px" \
            test "$(icotool --list "$work/$name.ico")" = "$(icotool --list icons/toolbridge.ico)"
    done
    # A double-click must open no console window: the GUI subsystem. Command prompts
    # wait only for console programs: the console subsystem for the .com.
    subsystem=$(bash tests/windows/pe_subsystem.sh "$exe")
    check "toolbridge.exe is a GUI program (PE subsystem: $subsystem)" test "$subsystem" = gui
    subsystem=$(bash tests/windows/pe_subsystem.sh "$com")
    check "toolbridge.com is a console program (PE subsystem: $subsystem)" test "$subsystem" = console
fi

if $every_suite && ! $only_installer; then
    echo "== End-to-end cases shared with Linux"
    # Under the UTF-8 code page (Wine takes it from a Unicode-only locale such as Hindi),
    # where Windows judges a table exactly as Linux does, invalid UTF-8 included.
    for cases in tests/end_to_end/cases tests/end_to_end/utf8_cases; do
        if bash tests/end_to_end/run_cases.sh "$cases" env LC_ALL=hi_IN.UTF-8 wine "$com"; then
            pass "the shared end-to-end cases in $cases"
        else
            fail "the shared end-to-end cases in $cases"
        fi
    done
fi

if ! $only_installer; then
    echo "== Command line on Windows"
    # shellcheck source=tests/windows/command-line-tests.sh
    source tests/windows/command-line-tests.sh

    if [[ ${TOOLBRIDGE_WINDOWS_SUITE:-} != command-line ]]; then
        echo "== Dialog mode on Windows"
        # shellcheck source=tests/windows/dialog-tests.sh
        source tests/windows/dialog-tests.sh
    fi
else
    open_title="Select Input PathPilot CSV"
    save_title="Save Output Fusion CSV"
    # shellcheck source=tests/windows/command-line-tests.sh
    eval "$(sed -n '/^run_in() {/,/^}/p' tests/windows/command-line-tests.sh)"
    # shellcheck source=tests/windows/dialog-tests.sh
    eval "$(sed -n '/^drive() {/,/^}/p' tests/windows/dialog-tests.sh)"
fi

if $every_suite; then
    echo "== The installer"
    installer_start=$SECONDS
    # shellcheck source=tests/windows/installer-tests.sh
    source tests/windows/installer-tests.sh
    echo "installer tests: $((SECONDS - installer_start)) s"
fi

wineserver -w
trap - EXIT
echo "windows stage: $((SECONDS - stage_start)) s"
echo "windows: $passed passed, $failed failed"
((failed == 0))
