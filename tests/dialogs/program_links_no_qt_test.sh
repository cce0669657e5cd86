#!/bin/bash
# Command-line mode must not load Qt. Linked statically (the release build),
# toolbridge loads no shared library at all: it has no program interpreter and no
# dynamic section. Linked dynamically (the sanitizer build), it links no Qt library,
# directly or through another library, and a conversion opens none.
# Usage: program_links_no_qt_test.sh PROGRAM static|dynamic
set -euo pipefail
program=$1
linking=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'Tool,Description,Z Offset,Diameter,Wear Z,Wear D,RPM\n1,1/2 4FL CARBIDE,3.5,0.5,0,0,0\n' \
    >"$work/table.csv"
case $linking in
static)
    readelf --program-headers --dynamic "$program" >"$work/headers"
    if grep -E 'INTERP|NEEDED|\(DYNAMIC\)' "$work/headers"; then
        echo "FAIL: the program is meant to be static but is linked dynamically"
        exit 1
    fi
    grep -q 'There is no dynamic section' "$work/headers"
    "$program" --nogui "$work/table.csv" "$work/library.csv"
    ;;
dynamic)
    if ldd "$program" | grep libQt; then
        echo "FAIL: the program links Qt"
        exit 1
    fi
    LD_DEBUG=files "$program" --nogui "$work/table.csv" "$work/library.csv" 2>"$work/loaded"
    if grep 'file=.*libQt' "$work/loaded"; then
        echo "FAIL: a command-line conversion loaded Qt"
        exit 1
    fi
    ;;
*)
    echo "usage: program_links_no_qt_test.sh PROGRAM static|dynamic" >&2
    exit 2
    ;;
esac
test -s "$work/library.csv"
echo "ok: no Qt in $(basename "$program") ($linking) or its command-line run"
