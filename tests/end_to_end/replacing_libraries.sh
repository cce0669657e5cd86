#!/bin/bash
# Where a library can be replaced: a library whose path is close to the system's
# limit (4,096 bytes) is created and then replaced, also where unnamed temporary
# files are refused, although the temporary name beside it would not fit as a
# whole path.
#   replacing_libraries.sh PROGRAM TABLE EXPECTED_LIBRARY
set -uo pipefail
program=$(realpath "$1")
table=$(realpath "$2")
expected=$(realpath "$3")
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" # LeakSanitizer cannot run under ptrace
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$table" "$work/table.csv"
failed=0
check() {
    if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; failed=$((failed + 1)); fi
}
only() { [[ $(ls -A "$1" | sort | tr '\n' ' ') == "$2 " ]]; }

# A library whose path is 4,075 bytes long, in folders of 200-byte names.
long_folder=$work
while ((${#long_folder} < 4075 - 12 - 201)); do
    long_folder+=/$(printf 'f%.0s' {1..200})
done
long_folder+=/$(printf 'g%.0s' $(seq $((4075 - 12 - ${#long_folder} - 1))))
mkdir -p "$long_folder"
long_library=$long_folder/library.csv
check "the long path is 4,075 bytes" "((${#long_library} == 4075))"
for run in creates replaces; do
    "$program" --nogui "$work/table.csv" "$long_library" 2>"$work/stderr"
    status=$?
    check "a library at a 4,075-byte path: the conversion $run it" \
        "((status == 0)) && cmp -s '$expected' '$long_library' && [[ ! -s $work/stderr ]] &&
         only '$long_folder' library.csv"
    [[ -s $work/stderr ]] && head -c 300 "$work/stderr" && echo
done
# Where unnamed files are refused: the folder's O_TMPFILE open fails as on FAT.
strace -f -qq -o "$work/trace" -e trace=openat "$program" --nogui "$work/table.csv" "$long_library"
unnamed_open=$(sed -E 's/^[0-9]+ +//' "$work/trace" | grep '^openat(' | grep -n 'O_TMPFILE' | cut -d: -f1)
check "the library is written into an unnamed (O_TMPFILE) file" "[[ -n '$unnamed_open' ]]"
if [[ -n $unnamed_open ]]; then
    printf 'old library\r\n' >"$long_library"
    strace -f -qq -o /dev/null -e trace=openat -e "inject=openat:error=EOPNOTSUPP:when=$unnamed_open" \
        "$program" --nogui "$work/table.csv" "$long_library" 2>"$work/stderr"
    status=$?
    check "a library at a 4,075-byte path without unnamed files: replaced, nothing left" \
        "((status == 0)) && cmp -s '$expected' '$long_library' && [[ ! -s $work/stderr ]] &&
         only '$long_folder' library.csv"
    [[ -s $work/stderr ]] && head -c 300 "$work/stderr" && echo
fi
((failed == 0))
