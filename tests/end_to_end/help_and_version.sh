#!/bin/bash
# --help, -h and --version answer on standard output with status 0, and open no
# dialog: with no display, and with a display that does not answer, alike.
#
#   help_and_version.sh VERSION PROGRAM [ARGS...]
#
# PROGRAM [ARGS...] is the native program, or node and the node runner.
set -uo pipefail
version=${1:?usage: help_and_version.sh VERSION PROGRAM [ARGS...]}
shift
program=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
check() {  # WHAT EXPECTED_START STATUS_ENV... -- ARGUMENTS...
    local what=$1 expected=$2
    shift 2
    local environment=()
    while [[ $1 != -- ]]; do
        environment+=("$1")
        shift
    done
    shift
    (cd "$work" && env "${environment[@]}" "${program[@]}" "$@" >"$work/out" 2>"$work/err" </dev/null)
    local status=$?
    local out
    out=$(tr -d '\r' <"$work/out")
    if ((status == 0)) && [[ ! -s "$work/err" && "$out" == "$expected"* ]]; then
        echo "ok   $what"
    else
        echo "FAIL $what: status $status, stdout [$(head -c 300 "$work/out")], stderr [$(head -c 300 "$work/err")]"
        failures=$((failures + 1))
    fi
}

for display in "-u DISPLAY -u WAYLAND_DISPLAY" "-u WAYLAND_DISPLAY DISPLAY=:9999"; do
    read -ra environment <<<"$display"
    for option in --help -h; do
        check "$option ($display) prints the usage" "usage: " "${environment[@]}" -- "$option"
        if ! grep -q -- "--nogui .*TABLE.csv LIBRARY.csv" "$work/out" ||
            ! grep -q -- "--check .*TABLE.csv" "$work/out" || ! grep -q -- "--update .*TABLE.csv" "$work/out" ||
            ! grep -q -- "--update-table LIBRARY.csv TABLE.csv OUTPUT.csv" "$work/out" ||
            ! grep -q -- "--version" "$work/out" ||
            ! grep -qi "exit status" "$work/out"; then
            echo "FAIL $option: the usage lacks a mode or the exit statuses: $(cat "$work/out")"
            failures=$((failures + 1))
        fi
        # A console of 80 columns would wrap a longer line.
        wide=$(tr -d '\r' <"$work/out" | awk 'length($0) > 80')
        if [[ -n "$wide" ]]; then
            echo "FAIL $option: lines wider than 80 columns: $wide"
            failures=$((failures + 1))
        fi
    done
    check "--version ($display) prints the version" "toolbridge $version" "${environment[@]}" -- --version
    if [[ "$(tr -d '\r' <"$work/out")" != "toolbridge $version" ]]; then
        echo "FAIL --version printed more than its line: $(cat "$work/out")"
        failures=$((failures + 1))
    fi
done
# Only the first argument counts, as for --nogui: what follows is ignored.
check "--help with more arguments still prints the usage" "usage: " -u DISPLAY -- --help --nogui a.csv b.csv
[[ -z "$(ls -A "$work" | grep -v -x -e out -e err)" ]] || {
    echo "FAIL help or version wrote a file: $(ls -A "$work")"
    failures=$((failures + 1))
}

((failures == 0))
