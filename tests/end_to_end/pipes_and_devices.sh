#!/bin/bash
# A library that is no regular file: a pipe reached through /dev/stdout or
# /proc/self/fd/1, a FIFO (named or behind a link), a device. Each receives the
# same bytes a file would, and nothing is created beside it.
#   pipes_and_devices.sh PROGRAM TABLE EXPECTED_LIBRARY
set -uo pipefail
program=$(realpath "$1")
table=$(realpath "$2")
expected=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$table" table.csv
failed=0
check() {
    if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; failed=$((failed + 1)); fi
}
only() { [[ $(ls -A | sort | tr '\n' ' ') == "$* " ]]; }

for stdout_link in /dev/stdout /proc/self/fd/1; do
    "$program" --nogui table.csv "$stdout_link" 2>stderr | cat >received
    status=${PIPESTATUS[0]}
    check "$stdout_link into a pipe: exit 0, silent" "((status == 0)) && [[ ! -s stderr ]]"
    check "$stdout_link into a pipe: the library's bytes" "cmp -s '$expected' received"
    check "$stdout_link into a pipe: nothing created beside" "only received stderr table.csv"
    rm -f received stderr
done

"$program" --nogui table.csv /dev/stdout >redirected.csv 2>stderr
status=$?
check "/dev/stdout into a file: the library's bytes" \
    "((status == 0)) && cmp -s '$expected' redirected.csv && [[ ! -s stderr ]]"
check "/dev/stdout into a file: nothing created beside" "only redirected.csv stderr table.csv"
rm -f redirected.csv stderr

"$program" --nogui missing.csv /dev/stdout 2>stderr | cat >received
status=${PIPESTATUS[0]}
check "a failed read sends nothing into the pipe" \
    "((status == 1)) && [[ ! -s received ]] && grep -q '^Error during conversion: cannot open missing.csv' stderr"
rm -f received stderr

mkfifo fifo
ln -s fifo link_to_fifo
for name in fifo link_to_fifo; do
    cat fifo >received &
    reader=$!
    timeout 60 "$program" --nogui table.csv "$name" 2>stderr
    status=$?
    wait "$reader"
    check "a FIFO named $name: exit 0, the library's bytes" \
        "((status == 0)) && cmp -s '$expected' received && [[ ! -s stderr ]]"
    check "a FIFO named $name: still a FIFO (and the link a link), nothing created beside" \
        "[[ -p fifo && -L link_to_fifo ]] && only fifo link_to_fifo received stderr table.csv"
    rm -f received stderr
done

"$program" --nogui table.csv /dev/null 2>stderr
status=$?
check "/dev/null: exit 0, still a device" "((status == 0)) && [[ -c /dev/null && ! -s stderr ]]"
((failed == 0))
