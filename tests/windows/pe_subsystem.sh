#!/bin/bash
# Prints the subsystem that a Windows program's PE header names: "gui" (2, started
# without a console) or "console" (3, given one), or the number for any other.
# Usage: pe_subsystem.sh PROGRAM
set -euo pipefail
program=$1

# read_number OFFSET LENGTH: a little-endian unsigned number from the file.
read_number() {
    local bytes
    bytes=$(od -An -tu1 -j "$1" -N "$2" "$program")
    local value=0 shift=0
    for byte in $bytes; do
        value=$((value + (byte << shift)))
        shift=$((shift + 8))
    done
    echo "$value"
}

if [[ $(head -c 2 "$program") != MZ ]]; then
    echo "not a Windows program: $program" >&2
    exit 1
fi
pe_header=$(read_number 60 4) # e_lfanew, where the "PE\0\0" signature starts
if [[ $(od -An -c -j "$pe_header" -N 4 "$program" | tr -d ' ') != 'PE\0\0' ]]; then
    echo "no PE header in $program" >&2
    exit 1
fi
# The optional header follows the signature (4 bytes) and the file header (20);
# its Subsystem field sits at offset 68 in both the 32- and the 64-bit form.
subsystem=$(read_number $((pe_header + 4 + 20 + 68)) 2)
case $subsystem in
2) echo gui ;;
3) echo console ;;
*) echo "$subsystem" ;;
esac
