#!/bin/bash
# Dialog mode without a desktop: for each way of lacking one, toolbridge must print
# exactly one line on standard error and exit with status 2, never crash.
# Usage: no_desktop_test.sh PROGRAM
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A display number with no server behind it, far above the numbers that xvfb-run
# picks for the tests that run beside this one.
free_display=4242
while [[ -e /tmp/.X11-unix/X$free_display || -e /tmp/.X$free_display-lock ]]; do
    free_display=$((free_display + 1))
done

# A copy of the program without its dialog program beside it, and one beside a
# dialog program that cannot be started.
mkdir "$work/alone" "$work/broken"
cp "$program" "$work/alone/toolbridge"
cp "$program" "$work/broken/toolbridge"
echo 'not a program' >"$work/broken/toolbridge-dialogs"
chmod 644 "$work/broken/toolbridge-dialogs"

check() {  # NAME EXPECTED-IN-MESSAGE COMMAND...
    local name=$1 expected=$2
    shift 2
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" "$@" \
        >"$work/out" 2>"$work/err" </dev/null
    local status=$?
    local lines
    lines=$(wc -l <"$work/err")
    if [[ $status -ne 2 || $lines -ne 1 ]] ||
        ! grep -qF -- "$expected" "$work/err" ||
        ! grep -qxE -- "toolbridge: cannot show dialogs: .+; without a desktop, convert with: toolbridge --nogui TABLE\.csv LIBRARY\.csv" "$work/err" ||
        [[ -s "$work/out" ]]; then
        echo "FAIL $name: status $status, $lines line(s) on standard error:"
        cat "$work/err"
        failures=$((failures + 1))
    else
        echo "ok   $name: $(cat "$work/err")"
    fi
}

check "no display variable" "DISPLAY and WAYLAND_DISPLAY are not set" "$program"
check "X11 asked for, no DISPLAY" "QT_QPA_PLATFORM=xcb" env QT_QPA_PLATFORM=xcb "$program"
check "no X server on the display" ":$free_display" env DISPLAY=":$free_display" "$program"
check "unknown Qt platform" "nosuchplatform" env QT_QPA_PLATFORM=nosuchplatform "$program"
check "dialog program missing" "$work/alone/toolbridge-dialogs is missing" \
    env DISPLAY=":$free_display" "$work/alone/toolbridge"
check "dialog program not executable" "cannot start $work/broken/toolbridge-dialogs" \
    env DISPLAY=":$free_display" "$work/broken/toolbridge"
check "a first argument that is not --nogui" "DISPLAY" "$program" table.csv library.csv
# --nogui is matched exactly: another letter case means dialog mode, which converts nothing.
printf 'h\n1,a,1,0.5,0,0,0\n' >"$work/table.csv"
check "--NOGUI is not --nogui" "DISPLAY" "$program" --NOGUI "$work/table.csv" "$work/library.csv"
if [[ -e "$work/library.csv" ]]; then
    echo "FAIL --NOGUI converted the table"
    failures=$((failures + 1))
fi

exit $((failures > 0))
