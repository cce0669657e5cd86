#!/bin/bash
# Inputs no tool table should ever be: each must end in a clean success or a clean
# "Error during conversion: " failure, quickly, never in a crash or a hang.
#   hostile_inputs.sh PROGRAM
set -uo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
header='Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM'

{ echo "$header"; head -c 10000000 /dev/zero | tr '\0' '\n'; echo '1,kept after the blank lines,1,0.5,0,0,0'; } >blank_lines.csv
{ echo "$header"; printf '1,'; head -c 100000000 /dev/zero | tr '\0' '7'; echo 'F loc:1 ball,1,0.5,0,0,0'; } >huge_description.csv
{ echo "$header"; printf '1,"'; head -c 20000000 /dev/zero | tr '\0' '"'; } >quotes_to_the_end.csv
head -c 3000000 /dev/urandom >binary.csv
{ echo "$header"; head -c 3000000 /dev/urandom | tr -d '\200-\377'; } >ascii_noise.csv
{ echo "$header"; printf '1,a,1,0.'; head -c 5000000 /dev/zero | tr '\0' '0'; echo '1,0,0,0'; } >long_number.csv

# file                 expected status
cases=(
    "blank_lines.csv 0"
    "huge_description.csv 0"
    "quotes_to_the_end.csv 0"
    "binary.csv 1"
    "ascii_noise.csv any"
    "long_number.csv 0"
)
failed=0
for entry in "${cases[@]}"; do
    read -r file expected <<<"$entry"
    timeout 120 "$program" --nogui "$file" library.csv >stdout 2>stderr
    status=$?
    verdict=ok
    if ((status >= 124)); then
        verdict="crashed or hung (status $status): $(head -c 300 stderr)"
    elif [[ $expected != any && $status != "$expected" ]]; then
        verdict="exit status $status, expected $expected: $(head -c 300 stderr)"
    elif ((status == 1)) && ! grep -q '^Error during conversion: ' stderr; then
        verdict="failed without the conversion message: $(head -c 300 stderr)"
    elif ((status == 1)) && [[ -e library.csv ]]; then
        verdict="failed but wrote library.csv"
    elif ((status == 0)) && ! head -c 25 library.csv | grep -q '^"Tool Index (tool_index)"'; then
        verdict="succeeded without writing a library"
    elif [[ -s stdout ]]; then
        verdict="wrote to standard output"
    fi
    rm -f library.csv
    if [[ $verdict == ok ]]; then
        echo "ok   $file"
    else
        echo "FAIL $file: $verdict"
        failed=$((failed + 1))
    fi
done
((failed == 0))
