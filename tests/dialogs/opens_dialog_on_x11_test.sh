#!/bin/bash
# On a real X display (Xvfb) dialog mode opens the window "Select Input PathPilot
# CSV" with the toolbridge icon; pressing Escape cancels it and the program ends
# with status 0.
# Usage: opens_dialog_on_x11_test.sh PROGRAM
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/config"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# -noreset keeps the server up when the first client disconnects.
xvfb-run -a -s "-noreset" bash -c '
    program=$1 work=$2
    "$program" >"$work/out" 2>"$work/err" </dev/null &
    pid=$!
    window=$(timeout 60 xdotool search --sync --name "^Select Input PathPilot CSV$" | head -n 1)
    if [[ -z $window ]]; then
        echo "FAIL: the open dialog did not appear"
        kill "$pid"
        exit 1
    fi
    echo "ok: the open dialog appeared (window $window)"
    # The icon the window offers to the title bar and the task switcher.
    if ! xprop -id "$window" _NET_WM_ICON | grep -q "Icon (16 x 16)"; then
        echo "FAIL: the open dialog has no 16 px window icon"
        kill "$pid"
        exit 1
    fi
    echo "ok: the open dialog has the window icon"
    xdotool windowfocus --sync "$window" key Escape
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the program still runs after Escape"
        kill "$pid"
        exit 1
    fi
    wait "$pid"
    status=$?
    if [[ $status -ne 0 ]]; then
        echo "FAIL: status $status after cancelling"
        cat "$work/err"
        exit 1
    fi
    echo "ok: cancelled, status 0"
' check "$program" "$work"
