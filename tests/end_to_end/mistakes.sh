#!/bin/bash
# The command line's rows of the table of mistakes (tests/fixtures/mistakes): each
# run in a fresh copy of the fixtures, with status 1, the message and its line of
# help on standard error and nothing else, nothing on standard output, no file
# written and every file as it was. The same rows serve the native program and the
# node runner:
#   mistakes.sh MISTAKES_DIR PROGRAM [ARGS...]
set -uo pipefail
fixtures=$(cd "${1:?usage: mistakes.sh MISTAKES_DIR PROGRAM [ARGS...]}" && pwd)
shift
program=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
while IFS=$'\t' read -r front_end words message help; do
    [[ $front_end == "command line" ]] || continue
    run="$work/run"
    rm -rf "$run"
    mkdir "$run"
    cp "$fixtures"/*.csv "$run/"
    read -ra arguments <<<"$words"
    (cd "$run" && "${program[@]}" "${arguments[@]}" >"$work/stdout" 2>"$work/stderr" </dev/null)
    status=$?
    expected="$message"
    [[ -z $help ]] || expected+=$'\n'"$help"
    # Wine's text-mode streams turn LF into CR LF; the message is what counts.
    stderr_text=$(tr -d '\r' <"$work/stderr")
    problems=()
    ((status == 1)) || problems+=("exit status $status, expected 1")
    [[ ! -s "$work/stdout" ]] || problems+=("wrote to standard output: $(head -c 200 "$work/stdout")")
    [[ "$stderr_text" == "$expected" ]] ||
        problems+=("standard error is [$stderr_text], expected exactly [$expected]")
    for file in "$fixtures"/*.csv; do
        cmp -s "$file" "$run/$(basename "$file")" || problems+=("$(basename "$file") was changed")
    done
    leftovers=$(cd "$run" && ls -A | grep -v -x -F -f <(cd "$fixtures" && ls -A))
    [[ -z "$leftovers" ]] || problems+=("left files behind: $leftovers")
    if ((${#problems[@]})); then
        failed=$((failed + 1))
        echo "FAIL $words"
        printf '    %s\n' "${problems[@]}"
    else
        passed=$((passed + 1))
        echo "ok   $words"
    fi
done < <(grep -v '^#' "$fixtures/mistakes.tsv")
echo "$passed passed, $failed failed"
((failed == 0 && passed > 0))
