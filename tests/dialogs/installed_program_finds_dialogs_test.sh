#!/bin/bash
# `cmake --install` puts toolbridge, its dialog program and the desktop entry where
# they belong, and the installed toolbridge finds the installed dialog program:
# started on a display without a server it gets as far as Qt, which only the
# dialog program loads.
# Usage: installed_program_finds_dialogs_test.sh BUILD-DIRECTORY
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
program=$work/prefix/bin/toolbridge
test -x "$program"
# Out of the way of the user's commands, in the library folder (lib/toolbridge).
dialogs=$(find "$work/prefix" -name toolbridge-dialogs -type f -executable)
if [[ $dialogs != "$work/prefix/lib"*/toolbridge/toolbridge-dialogs ]]; then
    echo "FAIL: toolbridge-dialogs is not installed in a lib*/toolbridge folder: ${dialogs:-nowhere}"
    exit 1
fi
grep -qx 'Exec=toolbridge %f' "$work/prefix/share/applications/toolbridge.desktop"

status=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4243 XDG_RUNTIME_DIR="$work" "$program" \
    2>"$work/err" </dev/null || status=$?
if [[ $status -ne 2 ]] || ! grep -q 'could not connect to display :4243' "$work/err"; then
    echo "FAIL: the installed program did not reach Qt (status $status):"
    cat "$work/err"
    exit 1
fi
echo "ok: installed as $(cd "$work/prefix" && find . -type f | sort | tr '\n' ' ')"
