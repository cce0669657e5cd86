#!/bin/bash
# A library that is no regular file: a pipe reached through /dev/stdout or
# /proc/self/fd/1, a FIFO (named or behind a link), a device; and one of the
# program's own descriptors, which is written in place whatever it points at.
# Each receives the same bytes a file would, and nothing is created beside it.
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

# The descriptor the shell handed over is written where it stands, never replaced
# by a rename: a block's redirection keeps the lines around the library, in order.
ln -s /dev/stdout link_to_stdout
printf '# before\n' >framed.csv
cat "$expected" >>framed.csv
printf '# after\n' >>framed.csv
# converting_to NAME: the program writes to NAME; @PID@ in it becomes its own id.
converting_to() {
    bash -c 'exec "$0" --nogui table.csv "${1//@PID@/$$}"' "$program" "$1"
}
for name in /dev/stdout /dev/fd/1 /proc/self/fd/1 /proc/@PID@/fd/1 link_to_stdout /dev/stderr; do
    if [[ $name == /dev/stderr ]]; then
        { echo "# before" >&2; converting_to "$name"; echo "# after" >&2; } 2>out.txt
    else
        { echo "# before"; converting_to "$name"; echo "# after"; } >out.txt
    fi
    check "$name in a redirected block: the lines before and after stay around the library" \
        "cmp -s framed.csv out.txt && only framed.csv link_to_stdout out.txt table.csv"
    rm -f out.txt
done

# A read-only folder does not matter: nothing is created in it. Root may write any
# folder, so there the program runs as a user of no account.
as_user=()
if ((EUID == 0)); then
    chmod 755 .
    chmod 644 table.csv
    # A copy of the program that the user can reach, wherever the build is.
    cp "$program" toolbridge
    as_user=(setpriv --reuid=61603 --regid=61603 --clear-groups -- ./toolbridge)
else
    as_user=("$program")
fi
mkdir read_only
printf 'old library\r\n' >read_only/library.csv
chmod 666 read_only/library.csv
chmod 555 read_only
"${as_user[@]}" --nogui table.csv /dev/stdout >read_only/library.csv 2>stderr
status=$?
check "/dev/stdout into a writable file of a read-only folder: written in place" \
    "((status == 0)) && cmp -s '$expected' read_only/library.csv && [[ ! -s stderr ]] &&
     [[ \$(ls -A read_only) == library.csv ]]"
[[ -s stderr ]] && head -n 1 stderr

# A descriptor open only for reading is no place for a library: refused, untouched.
cp read_only/library.csv before.csv
"$program" --nogui table.csv /dev/stdin <read_only/library.csv 2>stderr
status=$?
check "/dev/stdin open for reading: exit 1, the file untouched" \
    "((status == 1)) && grep -q '^Error during conversion: cannot write /dev/stdin' stderr &&
     cmp -s before.csv read_only/library.csv && [[ \$(ls -A read_only) == library.csv ]]"
chmod 755 read_only
rm -rf read_only stderr before.csv framed.csv link_to_stdout toolbridge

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
