#!/bin/bash
# Dialog mode runs the conversion in a Qt process with threads of its own. When a
# library is replaced, the complete new file gets a temporary name just before the
# rename; a SIGTERM in that instant must still remove it, whichever thread the
# system hands the signal to. strace holds linkat's return for 3 s to open the
# instant; the dialogs are driven with xdotool on Xvfb, replacing an old library.
# Afterwards the folder holds the old library and the table, nothing else, and the
# program has ended by the signal.
# Usage: stop_signal_in_dialog_mode_test.sh PROGRAM TABLE
set -uo pipefail
program=$(realpath "$1")
table=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime" "$work/config" "$work/folder"
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" # LeakSanitizer cannot run under ptrace
cp "$table" "$work/folder/table.csv"
printf 'old library\r\n' >"$work/folder/library.csv"
cp "$work/folder/library.csv" "$work/old.csv"

# -noreset keeps the server up when the first client disconnects.
xvfb-run -a -s "-noreset" bash -c '
    program=$1 work=$2 folder=$2/folder
    fail() {
        echo "FAIL: $1"
        kill "$job" 2>/dev/null
        exit 1
    }
    # Started with the table, so the open dialog offers it and the save dialog
    # starts beside it: no path is typed, and no completion list can take a key.
    strace -f -qq -o /dev/null -e trace=linkat -e inject=linkat:delay_exit=3000000 \
        "$program" "$folder/table.csv" >"$work/out" 2>"$work/err" </dev/null &
    job=$!
    window=$(timeout 120 xdotool search --sync --name "^Select Input PathPilot CSV$" | head -n 1)
    [[ -n $window ]] || fail "the open dialog did not appear"
    xdotool windowfocus --sync "$window"
    sleep 0.5 # the dialog fills its list and places the focus
    xdotool key Return
    window=$(timeout 120 xdotool search --sync --name "^Save Output Fusion CSV$" | head -n 1)
    [[ -n $window ]] || fail "the save dialog did not appear"
    xdotool windowfocus --sync "$window"
    sleep 0.5
    xdotool key ctrl+a type --delay 10 library
    xdotool key Return
    # The question whether to replace the library, a second window of that title.
    for _ in $(seq 600); do
        (($(xdotool search --onlyvisible --name "^Save Output Fusion CSV$" | wc -l) >= 2)) && break
        sleep 0.1
    done
    xdotool key y
    temporary=""
    for _ in $(seq 1200); do
        temporary=$(cd "$folder" && ls -A | grep -F ".toolbridge-")
        [[ -n $temporary ]] && break
        kill -0 "$job" 2>/dev/null || break
        sleep 0.05
    done
    [[ -n $temporary ]] || fail "no temporary name appeared before the rename"
    echo "ok: $temporary waits for its rename"
    # The dialog program itself, not strace: it is strace'"'"'s child.
    dialogs=$(pgrep -P "$job" | head -n 1)
    kill -s TERM "${dialogs:-$job}"
    wait "$job"
    status=$?
    ((status == 143)) || fail "status $status after SIGTERM, expected 143: $(head -c 300 "$work/err")"
    echo "ok: ended by SIGTERM"
    listing=$(cd "$folder" && ls -A | sort | tr "\n" " ")
    [[ $listing == "library.csv table.csv " ]] || fail "the folder holds: $listing"
    cmp -s "$work/old.csv" "$folder/library.csv" || fail "the old library was changed"
    echo "ok: the temporary name is gone, the old library kept"
' check "$program" "$work"
