#!/bin/bash
# A conversion onto an existing library that takes about a second is stopped at a
# random moment by SIGINT, SIGTERM, SIGHUP or SIGKILL. Afterwards the folder must
# hold the old library or the complete new one, and nothing else, and the program
# must have ended as the signal says (or with 0, when it finished first).
# Then the same for SIGINT, SIGTERM and SIGHUP where O_TMPFILE is refused (strace
# injects EOPNOTSUPP, as FAT and network shares answer), so that the named
# temporary file exists and the signal handler has to remove it; and in the
# instant between naming the new library and renaming it, which strace stretches.
#   interrupted_conversions.sh PROGRAM [RUNS_PER_SIGNAL]
set -uo pipefail
program=$(realpath "$1")
runs_per_signal=${2:-5}
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" # LeakSanitizer cannot run under ptrace
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
folder=$work/folder

# generate_table ROWS FILE
generate_table() {
    awk -v rows="$1" 'BEGIN {
        printf "Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM\r\n"
        for (tool = 1; tool <= rows; tool++)
            printf "%d,1/2 4FL CARBIDE loc:1.25 .015R holder %d,3.5,0.5,0,0,0\r\n", tool, tool
    }' >"$2"
}
microseconds() { echo $((10#${EPOCHREALTIME/./})); }

# A table that takes about a second to convert with this program (a sanitizer
# build is several times slower than a release one).
rows=20000
generate_table "$rows" "$work/table.csv"
start=$(microseconds)
"$program" --nogui "$work/table.csv" "$work/expected.csv" || exit 1
took=$(($(microseconds) - start))
rows=$((rows * 1000000 / (took + 1)))
((rows < 2000)) && rows=2000
((rows > 400000)) && rows=400000
generate_table "$rows" "$work/table.csv"
start=$(microseconds)
"$program" --nogui "$work/table.csv" "$work/expected.csv" || exit 1
duration=$(($(microseconds) - start))
printf 'old library\r\n' >"$work/old.csv"
echo "a table of $rows tools converts in $((duration / 1000)) ms"

prepare() {
    rm -rf "$folder"
    mkdir "$folder"
    cp "$work/table.csv" "$folder/"
    cp "$work/old.csv" "$folder/library.csv"
}
listing() { (cd "$folder" && ls -A | tr '\n' ' '); }
# A moment within the conversion (or just after it), in seconds.
# random_delay [DIVISOR]: within the first 1/DIVISOR of that time.
random_delay() {
    local at=$(((RANDOM * 32768 + RANDOM) % (duration * 11 / 10 / ${1:-1} + 1)))
    printf '%d.%06d' $((at / 1000000)) $((at % 1000000))
}

runs=0
failed=0
outcomes=""
# judge WHAT SIGNAL_NUMBER: the folder and the exit status after a stopped run.
judge() {
    local what=$1 number=$2 problem="" outcome
    if cmp -s "$work/expected.csv" "$folder/library.csv"; then
        outcome=new
    elif cmp -s "$work/old.csv" "$folder/library.csv"; then
        outcome=old
    else
        outcome=damaged
        problem="the library is neither the old one nor the complete new one"
    fi
    if [[ -z $problem && $(listing) != "library.csv table.csv " ]]; then
        problem="the folder holds: $(listing)"
    elif ((status == 0)) && [[ $outcome != new ]]; then
        problem="exit 0 without the new library"
    elif ((status != 0 && status != 128 + number)); then
        problem="exit status $status, expected $((128 + number)): $(head -c 300 "$work/stderr")"
    fi
    runs=$((runs + 1))
    outcomes+=" $outcome"
    if [[ -n $problem ]]; then
        failed=$((failed + 1))
        echo "FAIL $what: $problem"
    else
        echo "ok   $what: status $status, $outcome library"
    fi
}

# Started with the stop signals at their defaults: a shell without job control
# starts background commands with SIGINT and SIGQUIT ignored.
start_conversion() {
    (cd "$folder" && exec env --default-signal=INT,QUIT "$@" "$program" --nogui table.csv library.csv \
        >"$work/stdout" 2>"$work/stderr") &
    job=$!
}

for signal in INT TERM HUP KILL; do
    number=$(kill -l "$signal")
    for ((run = 1; run <= runs_per_signal; run++)); do
        prepare
        delay=$(random_delay)
        start_conversion
        sleep "$delay"
        kill -s "$signal" "$job" 2>/dev/null
        wait "$job" 2>/dev/null # the shell's own "Killed" lines say nothing new
        status=$?
        judge "SIG$signal after ${delay}s" "$number"
    done
done

# A new library never shows up unfinished, and no other name ever appears: the
# folder is watched for the whole conversion.
rm -rf "$folder"
mkdir "$folder"
cp "$work/table.csv" "$folder/"
start_conversion
seen=""
shopt -s nullglob dotglob
while kill -0 "$job" 2>/dev/null; do
    for name in "$folder"/*; do
        case ${name##*/} in
        table.csv) ;;
        library.csv) cmp -s "$work/expected.csv" "$name" || seen+=" library.csv unfinished" ;;
        *) seen+=" ${name##*/}" ;;
        esac
    done
done
wait "$job"
shopt -u nullglob dotglob
runs=$((runs + 1))
if [[ -n $seen ]] || ! cmp -s "$work/expected.csv" "$folder/library.csv"; then
    failed=$((failed + 1))
    echo "FAIL while a new library was written, the folder showed:$seen"
else
    echo "ok   while a new library was written, the folder showed only the table"
fi

# Where O_TMPFILE is refused: the folder's O_TMPFILE open is the one to refuse.
prepare
(cd "$folder" && strace -f -qq -o "$work/trace" -e trace=openat "$program" --nogui table.csv library.csv)
unnamed_open=$(sed -E 's/^[0-9]+ +//' "$work/trace" | grep '^openat(' | grep -n 'O_TMPFILE' | cut -d: -f1)
if [[ -z $unnamed_open ]]; then
    echo "FAIL the library is not written into an unnamed (O_TMPFILE) file"
    exit 1
fi
for signal in INT TERM HUP; do
    number=$(kill -l "$signal")
    for ((run = 1; run <= (runs_per_signal + 1) / 2; run++)); do
        prepare
        start_conversion strace -f -qq -o /dev/null -e trace=openat \
            -e "inject=openat:error=EOPNOTSUPP:when=$unnamed_open"
        # The signal comes once the named temporary file is there, at a random
        # moment of its writing, so that every run tests its removal.
        temporary=""
        while kill -0 "$job" 2>/dev/null && [[ -z $temporary ]]; do
            temporary=$(cd "$folder" && ls -A | grep -F '.toolbridge-')
        done
        delay=$(random_delay 2) # strace slows it, and it started some time ago
        sleep "$delay"
        # The program itself, not strace: it is strace's child.
        child=$(pgrep -P "$job" | head -n 1)
        kill -s "$signal" "${child:-$job}" 2>/dev/null
        wait "$job" 2>/dev/null
        status=$?
        if [[ -z $temporary ]]; then
            runs=$((runs + 1))
            failed=$((failed + 1))
            echo "FAIL no named temporary file appeared where O_TMPFILE is refused"
            continue
        fi
        judge "no O_TMPFILE, SIG$signal ${delay}s after $temporary appeared" "$number"
    done
done

# The instant between naming the complete file and the rename that makes it the
# library, held open for a second by strace: a signal then must remove the name.
for signal in INT TERM HUP; do
    number=$(kill -l "$signal")
    prepare
    start_conversion strace -f -qq -o /dev/null -e trace=linkat -e inject=linkat:delay_exit=1000000
    temporary=""
    while kill -0 "$job" 2>/dev/null && [[ -z $temporary ]]; do
        temporary=$(cd "$folder" && ls -A | grep -F '.toolbridge-')
    done
    child=$(pgrep -P "$job" | head -n 1)
    kill -s "$signal" "${child:-$job}" 2>/dev/null
    wait "$job" 2>/dev/null
    status=$?
    if [[ -z $temporary ]] || ((status != 128 + number)); then
        runs=$((runs + 1))
        failed=$((failed + 1))
        echo "FAIL SIG$signal between naming and renaming: status $status, temporary file seen: ${temporary:-none}"
        continue
    fi
    judge "SIG$signal while $temporary waited for its rename" "$number"
done

echo "outcomes:$(tr ' ' '\n' <<<"$outcomes" | grep . | sort | uniq -c | awk '{printf " %s %s", $1, $2}')"
echo "interrupted conversions: $((runs - failed)) passed, $failed failed"
((failed == 0))
