#!/bin/bash
# Writing the library fails part way: the old library must survive untouched and
# no temporary file may be left beside it.
#   write_failures.sh PROGRAM TABLE
set -uo pipefail
program=$1
table=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
check() {
    if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; failed=$((failed + 1)); fi
}

printf 'old library\r\n' >library.csv
cp library.csv before.csv
# A file size limit makes the write fail after the first block (EFBIG), as a full
# disk would; with SIGXFSZ ignored the program sees the error and must report it.
bash -c "trap '' XFSZ; ulimit -f 1; exec \"\$0\" --nogui \"\$1\" library.csv" \
    "$program" "$table" >stdout 2>stderr
status=$?
check "exit status 1 when the disk refuses the write" "((status == 1))"
check "the message names the failure" "grep -q '^Error during conversion: cannot write library.csv: File too large' stderr"
check "the old library is untouched" "cmp -s before.csv library.csv"
check "no temporary file is left" "[[ \$(ls -A | sort | tr '\n' ' ') == 'before.csv library.csv stderr stdout ' ]]"

# The same limit with SIGXFSZ at its default, which would end the program: the
# write must fail with EFBIG all the same, both into an unnamed temporary file and
# where unnamed files are refused (strace fails the O_TMPFILE open as FAT does)
# and a named one would be left behind.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" # LeakSanitizer cannot run under ptrace
strace -f -qq -o trace -e trace=openat "$program" --nogui "$table" library.csv
unnamed_open=$(sed -E 's/^[0-9]+ +//' trace | grep '^openat(' | grep -n 'O_TMPFILE' | cut -d: -f1)
rm -f trace
check "the library is written into an unnamed (O_TMPFILE) file" "[[ -n '$unnamed_open' ]]"
for files in unnamed named; do
    refusal=()
    [[ $files == named ]] && refusal=(strace -f -qq -o /dev/null -e trace=openat
        -e "inject=openat:error=EOPNOTSUPP:when=$unnamed_open")
    cp before.csv library.csv
    env --default-signal=XFSZ prlimit --fsize=4096 "${refusal[@]}" "$program" --nogui "$table" library.csv \
        >stdout 2>stderr
    status=$?
    check "a file size limit, SIGXFSZ at its default, $files temporary file: exit 1, the message" \
        "((status == 1)) && grep -q '^Error during conversion: cannot write library.csv: File too large' stderr"
    check "... the old library untouched, nothing left" \
        "cmp -s before.csv library.csv &&
         [[ \$(ls -A | sort | tr '\n' ' ') == 'before.csv library.csv stderr stdout ' ]]"
done

if [[ -w /dev/full ]]; then
    "$program" --nogui "$table" /dev/full >stdout 2>stderr
    status=$?
    check "/dev/full: exit status 1" "((status == 1))"
    check "/dev/full: no space left" "grep -q 'No space left on device' stderr"
    check "/dev/full is still a device" "[[ -c /dev/full ]]"
fi
((failed == 0))
