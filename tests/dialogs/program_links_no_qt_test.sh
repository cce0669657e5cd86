#!/bin/bash
# Command-line mode must not load Qt: the program links no Qt library, directly or
# through another library, and a conversion opens none.
# Usage: program_links_no_qt_test.sh PROGRAM
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ldd "$program" | grep libQt; then
    echo "FAIL: the program links Qt"
    exit 1
fi
printf 'Tool,Description,Z Offset,Diameter,Wear Z,Wear D,RPM\n1,1/2 4FL CARBIDE,3.5,0.5,0,0,0\n' \
    >"$work/table.csv"
LD_DEBUG=files "$program" --nogui "$work/table.csv" "$work/library.csv" 2>"$work/loaded"
if grep 'file=.*libQt' "$work/loaded"; then
    echo "FAIL: a command-line conversion loaded Qt"
    exit 1
fi
test -s "$work/library.csv"
echo "ok: no Qt in $(basename "$program") or its command-line run"
