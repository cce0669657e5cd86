#!/bin/bash
# Every system call that reading the table and writing the library make is failed
# in turn, under strace, at its first, second and last occurrence, with EIO and
# with ENOSPC. Each run must end in one of two ways and no other:
#   exit 0, the complete new library, nothing else in the folder; or
#   exit 1, "Error during conversion: " naming the table or the library, the old
#   library byte for byte (or none, when there was none), nothing else in the folder.
# Three situations: a library replaced, a new library, and a library replaced on a
# file system without unnamed files (O_TMPFILE refused with EOPNOTSUPP, as FAT and
# network shares do), where the named temporary file is used instead.
# The calls are found by tracing a real run, so new calls in the code are covered
# without touching this script.
#   injected_faults.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
if ! command -v strace >/dev/null; then
    echo "strace is missing: scripts/setup-debian.sh installs it" >&2
    exit 1
fi
# LeakSanitizer cannot work under ptrace; the other sanitizers still do.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$work/folder # what the program sees; the traces stay outside it

# More than 64 KiB of table and several 64 KiB blocks of library, so that reads and
# writes have a second and a later occurrence.
{
    printf 'Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM\r\n'
    for ((tool = 1; tool <= 1500; tool++)); do
        printf '%d,1/2 4FL CARBIDE loc:1.25 .015R holder %d,3.5,0.5,0,0,0\r\n' "$tool" "$tool"
    done
} >"$work/table.csv"
printf 'old library\r\n' >"$work/old.csv"
"$program" --nogui "$work/table.csv" "$work/expected.csv" || exit 1

# prepare SITUATION: a fresh folder with the table, and the old library unless new.
prepare() {
    rm -rf "$folder"
    mkdir "$folder"
    cp "$work/table.csv" "$folder/"
    [[ $1 == new ]] || cp "$work/old.csv" "$folder/library.csv"
}
# traced INJECTIONS...: the conversion under strace; sets $status.
traced() {
    (cd "$folder" && strace -f -qq -o "$work/trace" "$@" \
        "$program" --nogui table.csv library.csv >"$work/stdout" 2>"$work/stderr")
    status=$?
}
# The calls made from the opening of the table on: "NAME OCCURRENCE" per line, the
# occurrence counted from the start of the process as strace counts it. Calls that
# manage memory or only ask who the process is are left out.
calls_of_the_conversion() {
    sed -E 's/^[0-9]+ +//' "$work/trace" | awk '
        /^(\+\+\+|---)/ { next }
        { name = $0; sub(/\(.*/, "", name); count[name]++ }
        /^openat\(AT_FDCWD, "table.csv"/ { reached = 1 }
        reached && name !~ /^(mmap|munmap|mremap|brk|madvise|mprotect|getpid|gettid|exit_group)$/ {
            print name, count[name]
        }'
}
# first, second and last occurrence of each call
chosen_occurrences() {
    awk '{ seen[$1] = seen[$1] " " $2 }
         END { for (name in seen) { n = split(seen[name], at, " ")
                   print name, at[1]; if (n > 1) print name, at[2]; if (n > 2) print name, at[n] } }' |
        sort -k1,1 -k2,2n
}
listing() { (cd "$folder" && ls -A | tr '\n' ' '); }

runs=0
failed=0
judge() {
    local situation=$1 what=$2 landed=$3
    local problem=""
    local message
    message=$(head -n 1 "$work/stderr")
    if [[ -s $work/stdout ]]; then
        problem="wrote to standard output"
    elif ((status == 0)); then
        if ! cmp -s "$work/expected.csv" "$folder/library.csv"; then
            problem="exit 0 without the complete new library"
        elif [[ $(listing) != "library.csv table.csv " ]]; then
            problem="exit 0, but the folder holds: $(listing)"
        elif [[ -s $work/stderr ]]; then
            problem="exit 0 with a message: $message"
        fi
    elif ((status == 1)); then
        if [[ ! $message =~ ^Error\ during\ conversion:\ .*(table|library)\.csv ]]; then
            problem="exit 1 with the message [$message]"
        elif [[ $situation == new && $(listing) != "table.csv " ]]; then
            problem="exit 1, but the folder holds: $(listing)"
        elif [[ $situation != new ]] && ! cmp -s "$work/old.csv" "$folder/library.csv"; then
            problem="exit 1, but the old library was changed"
        elif [[ $situation != new && $(listing) != "library.csv table.csv " ]]; then
            problem="exit 1, but the folder holds: $(listing)"
        fi
    else
        problem="exit status $status: $message"
    fi
    # A fault that missed the conversion's own call proves nothing.
    if [[ -z $problem && $landed != any ]] &&
        ! awk '/openat\(AT_FDCWD, "table.csv"/ { reached = 1 } reached && /INJECTED/' "$work/trace" |
        sed -E 's/^[0-9]+ +//' | grep -q "^$landed("; then
        problem="the fault did not land on the conversion's $landed"
    fi
    runs=$((runs + 1))
    if [[ -n $problem ]]; then
        failed=$((failed + 1))
        echo "FAIL $situation, $what: $problem"
    elif [[ -n ${VERBOSE:-} ]]; then
        echo "ok   $situation, $what: ${message:-exit 0}"
    fi
}

# Where unnamed files are refused: the folder's O_TMPFILE open, found in a trace.
prepare replace
traced -e trace=openat
unnamed_open=$(sed -E 's/^[0-9]+ +//' "$work/trace" | grep '^openat(' | grep -n 'O_TMPFILE' | cut -d: -f1)
if [[ -z $unnamed_open ]]; then
    echo "FAIL the library is not written into an unnamed (O_TMPFILE) file"
    exit 1
fi
no_unnamed_files=(-e "inject=openat:error=EOPNOTSUPP:when=$unnamed_open")

for situation in replace new fallback; do
    extra=()
    [[ $situation == fallback ]] && extra=("${no_unnamed_files[@]}")
    prepare "$situation"
    traced "${extra[@]}"
    judge "$situation" "no fault" any
    calls_of_the_conversion >"$work/calls"
    if [[ $situation == fallback ]] && ! grep -q 'O_CREAT|O_EXCL' "$work/trace"; then
        echo "FAIL fallback: no named temporary file was created"
        failed=$((failed + 1))
    fi
    echo "$situation: $(cut -d' ' -f1 "$work/calls" | sort | uniq -c | awk '{printf "%s×%s ", $2, $1}')"
    while read -r call occurrence; do
        # The fallback's own open is failed below, together with the refused one.
        [[ $situation == fallback && $call == openat && $occurrence -ge $unnamed_open ]] && continue
        for error in EIO ENOSPC; do
            prepare "$situation"
            traced "${extra[@]}" -e "inject=$call:error=$error:when=$occurrence"
            judge "$situation" "$call #$occurrence fails with $error" "$call"
        done
    done < <(chosen_occurrences <"$work/calls")
done

# No unnamed files, and the named temporary file cannot be created either.
prepare fallback
traced -e "inject=openat:error=EOPNOTSUPP:when=$unnamed_open..$((unnamed_open + 1))"
judge fallback "the named temporary file cannot be created either" openat

echo "injected faults: $((runs - failed)) passed, $failed failed"
((failed == 0))
