#!/bin/bash
# The program started with a table, as a file manager's "Open with" starts it
# (Exec=toolbridge %f), on a real X display (Xvfb), worked with the keyboard by
# xdotool: Enter alone in the open dialog accepts the table, a bare name typed in
# the save dialog lands beside the table, and that library is the golden one.
# Usage: starts_with_table_on_x11_test.sh PROGRAM TABLE GOLDEN_LIBRARY
set -uo pipefail
program=$1 table=$2 golden=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/config" "$work/data"
mkdir "$work/Werkzeug ø" "$work/elsewhere"
cp "$table" "$work/Werkzeug ø/tabelle.csv"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# -noreset keeps the server up when the first client disconnects.
xvfb-run -a -s "-noreset" bash -c '
    program=$1 work=$2
    # Started elsewhere, so that only the table can bring the dialogs to its folder.
    (cd "$work/elsewhere" && exec "$program" "$work/Werkzeug ø/tabelle.csv") \
        >"$work/out" 2>"$work/err" </dev/null &
    pid=$!
    # wait_for TITLE: the window of that title, focused; fails the test when it
    # does not come.
    wait_for() {
        local window
        window=$(timeout 60 xdotool search --sync --name "^$1\$" | head -n 1)
        if [[ -z $window ]]; then
            echo "FAIL: \"$1\" did not appear"
            kill "$pid"
            exit 1
        fi
        xdotool windowfocus --sync "$window"
        sleep 0.5 # the dialog fills its list and places the focus
        echo "ok: \"$1\" appeared"
    }
    wait_for "Select Input PathPilot CSV"
    xdotool key Return
    wait_for "Save Output Fusion CSV"
    xdotool key ctrl+a
    xdotool type --delay 20 bibliothek
    xdotool key Return
    wait_for "Success"
    xdotool key Return
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the program still runs after the Success box"
        kill "$pid"
        exit 1
    fi
    wait "$pid"
    status=$?
    if [[ $status -ne 0 ]]; then
        echo "FAIL: status $status"
        cat "$work/err"
        exit 1
    fi
    echo "ok: status 0"
' check "$program" "$work" || exit 1

library="$work/Werkzeug ø/bibliothek.csv"
if ! cmp -s "$golden" "$library"; then
    echo "FAIL: no golden library beside the table: $(ls "$work/Werkzeug ø" "$work/elsewhere" | tr '\n' ' ')"
    exit 1
fi
echo "ok: the library beside the table is the golden one"
