#!/bin/bash
# What a replaced library keeps, and where it can be replaced:
# - its owner (when root converts), its group and its mode, setgid bit included;
# - its group and mode when another member of the group converts onto it, in a
#   folder the group may write: such a user may not give the file back to its
#   owner, but may give it back to the group, so the rest of the group can still
#   write it;
# - a library whose path is close to the system's limit (4,096 bytes) is created
#   and then replaced, also where unnamed temporary files are refused, although
#   the temporary name beside it would not fit as a whole path.
# The other users are numeric ids that need no account: setpriv runs the program
# as them, which only root may do; without root those cases are skipped.
#   replacing_libraries.sh PROGRAM TABLE EXPECTED_LIBRARY
set -uo pipefail
program=$(realpath "$1")
table=$(realpath "$2")
expected=$(realpath "$3")
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" # LeakSanitizer cannot run under ptrace
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$table" "$work/table.csv"
chmod 644 "$work/table.csv"
failed=0
check() {
    if eval "$2"; then echo "ok   $1"; else echo "FAIL $1"; failed=$((failed + 1)); fi
}
# Owner, group and mode of a file, as "uid:gid mode".
owner_and_mode() { stat -c '%u:%g %a' "$1"; }
only() { [[ $(ls -A "$1" | sort | tr '\n' ' ') == "$2 " ]]; }

# Ids of no account on this machine: the owner of the old library, the one who
# converts, the shop's group that both belong to, and a group the converter is
# not in.
owner=61601 converter=61602 shop=61610 other_group=61611

if ((EUID != 0)); then
    echo "skip other users and groups: only root can run the program as another user"
else
    # A copy of the program that the other users can reach, wherever the build is.
    cp "$program" "$work/toolbridge"
    program=$work/toolbridge
    # as_converter COMMAND...: as the converting user, member of the shop's group.
    as_converter() { setpriv --reuid=$converter --regid=$converter --groups=$shop -- "$@"; }
    check "setpriv really runs the program as the other user" \
        "[[ \$(as_converter id -u) == $converter ]]"

    # root converts: owner, group and every mode bit stay. chown(2) clears the
    # setuid and setgid bits even for root, so the mode must be set after it.
    while read -r mode; do
        folder=$work/as_root_$mode
        mkdir "$folder"
        printf 'old library\r\n' >"$folder/library.csv"
        chown "$owner:$shop" "$folder/library.csv"
        chmod "$mode" "$folder/library.csv"
        "$program" --nogui "$work/table.csv" "$folder/library.csv" 2>"$work/stderr"
        status=$?
        check "root replaces a library $owner:$shop $mode: it keeps owner, group and mode" \
            "((status == 0)) && cmp -s '$expected' '$folder/library.csv' &&
             [[ \$(owner_and_mode '$folder/library.csv') == '$owner:$shop $mode' ]] &&
             only '$folder' library.csv"
    done <<<$'664\n640\n2775\n4755\n6775'

    # Another member of the shop converts in the shop's folder (no setgid bit on
    # it): the file becomes the converter's, but the group and the mode stay.
    folder=$work/shop_folder
    mkdir "$folder"
    chown "0:$shop" "$folder"
    chmod 775 "$folder"
    printf 'old library\r\n' >"$folder/library.csv"
    chown "$owner:$shop" "$folder/library.csv"
    chmod 664 "$folder/library.csv"
    as_converter "$program" --nogui "$work/table.csv" "$folder/library.csv" 2>"$work/stderr"
    status=$?
    check "a member of the group replaces a library of $owner:$shop 664: exit 0, the new bytes" \
        "((status == 0)) && cmp -s '$expected' '$folder/library.csv' && [[ ! -s $work/stderr ]]"
    check "... the group and the mode stay, the owner becomes the converter" \
        "[[ \$(owner_and_mode '$folder/library.csv') == '$converter:$shop 664' ]]"
    check "... so another member of the group can still write it" \
        "setpriv --reuid=$owner --regid=$owner --groups=$shop -- \
             bash -c 'printf x >>\"\$0\"' '$folder/library.csv' 2>/dev/null"
    check "... and nothing is left beside it" "only '$folder' library.csv"

    # A library of a group the converter is not in, which anyone may write: the
    # group cannot be kept, and that costs nothing but the group.
    folder=$work/open_folder
    mkdir "$folder"
    chmod 777 "$folder"
    printf 'old library\r\n' >"$folder/library.csv"
    chown "$owner:$other_group" "$folder/library.csv"
    chmod 666 "$folder/library.csv"
    as_converter "$program" --nogui "$work/table.csv" "$folder/library.csv" 2>"$work/stderr"
    status=$?
    check "a library of a group the converter is not in: replaced, the mode kept" \
        "((status == 0)) && cmp -s '$expected' '$folder/library.csv' && [[ ! -s $work/stderr ]] &&
         [[ \$(owner_and_mode '$folder/library.csv') == '$converter:$converter 666' ]] &&
         only '$folder' library.csv"
fi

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
