#!/bin/bash
# Runs the command-line program on every case folder and compares what it did with
# what the case expects. The same cases serve the Linux program and, under Wine,
# the Windows one:
#
#   run_cases.sh CASES_DIR PROGRAM [ARGS...]
#
# A case folder holds:
#   table.csv        the tool table (absent: the input does not exist)
#   args             optional: the arguments after PROGRAM [ARGS...], one per line
#                    (default: --nogui, table.csv, library.csv)
#   output           optional: the name of the file the case writes (default library.csv)
#   existing.csv     optional: placed at the output path before the run
#   given/           optional: files placed beside the table before the run (a library
#                    to update into another output); they are no leftovers
#   expected.csv     success: exit 0, no output on stdout or stderr, output equal to this
#   expected_error   failure: exit 1, nothing on stdout, stderr starts with this line,
#                    and the output is absent (or still equal to existing.csv)
#   expected_stderr  failure with an exact message: stderr is exactly this line; beside
#                    expected.csv, success that says what it did: stderr is exactly this
#   expected_stdout  success that writes no file (--check): exit 0, nothing on stderr,
#                    stdout equal to this (line ends compared without CR), no output
# Each case runs in a fresh folder with relative paths, so no path needs translating.
set -uo pipefail

cases_dir=$(cd "$1" && pwd)
shift
program=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
for case_dir in "$cases_dir"/*/; do
    name=$(basename "$case_dir")
    run="$work/$name"
    mkdir -p "$run"
    [[ -f "$case_dir/table.csv" ]] && cp "$case_dir/table.csv" "$run/"
    output=library.csv
    [[ -f "$case_dir/output" ]] && output=$(head -n1 "$case_dir/output")
    [[ -f "$case_dir/existing.csv" ]] && cp "$case_dir/existing.csv" "$run/$output"
    given=()
    if [[ -d "$case_dir/given" ]]; then
        cp "$case_dir"/given/* "$run/"
        mapfile -t given < <(cd "$case_dir/given" && ls -A)
    fi
    args=(--nogui table.csv library.csv)
    if [[ -f "$case_dir/args" ]]; then
        mapfile -t args <"$case_dir/args"
    fi

    (cd "$run" && "${program[@]}" "${args[@]}" >"$work/stdout" 2>"$work/stderr" </dev/null)
    status=$?
    # Wine's text-mode streams turn LF into CR LF; the message is what counts.
    stderr_text=$(tr -d '\r' <"$work/stderr")
    problems=()
    if [[ -f "$case_dir/expected_stdout" ]]; then
        ((status == 0)) || problems+=("exit status $status, expected 0")
        [[ -z "$stderr_text" ]] || problems+=("wrote to standard error: $stderr_text")
        cmp -s <(tr -d '\r' <"$case_dir/expected_stdout") <(tr -d '\r' <"$work/stdout") ||
            problems+=("standard output differs from expected_stdout: $(diff <(tr -d '\r' <"$case_dir/expected_stdout") <(tr -d '\r' <"$work/stdout") | head -n 5)")
        [[ -e "$run/$output" ]] && problems+=("$output was created")
    elif [[ -s "$work/stdout" ]]; then
        problems+=("wrote to standard output: $(head -c 200 "$work/stdout")")
    fi
    if [[ -f "$case_dir/expected_stdout" ]]; then
        :
    elif [[ -f "$case_dir/expected.csv" ]]; then
        ((status == 0)) || problems+=("exit status $status, expected 0")
        if [[ -f "$case_dir/expected_stderr" ]]; then
            expected=$(tr -d '\r' <"$case_dir/expected_stderr")
            [[ "$stderr_text" == "$expected" ]] ||
                problems+=("standard error is [$stderr_text], expected exactly [$expected]")
        else
            [[ -z "$stderr_text" ]] || problems+=("wrote to standard error: $stderr_text")
        fi
        cmp -s "$case_dir/expected.csv" "$run/$output" ||
            problems+=("$output differs from expected.csv: $(cmp "$case_dir/expected.csv" "$run/$output" 2>&1)")
    else
        ((status == 1)) || problems+=("exit status $status, expected 1")
        if [[ -f "$case_dir/expected_stderr" ]]; then
            expected=$(tr -d '\r' <"$case_dir/expected_stderr")
            [[ "$stderr_text" == "$expected" ]] ||
                problems+=("standard error is [$stderr_text], expected exactly [$expected]")
        else
            expected=$(head -n1 "$case_dir/expected_error" | tr -d '\r')
            [[ "$stderr_text" == "$expected"* ]] ||
                problems+=("standard error is [$stderr_text], expected it to start with [$expected]")
        fi
        if [[ -f "$case_dir/existing.csv" ]]; then
            cmp -s "$case_dir/existing.csv" "$run/$output" || problems+=("$output was changed")
        elif [[ -e "$run/$output" ]]; then
            problems+=("$output was created")
        fi
    fi
    leftovers=$(cd "$run" && ls -A | grep -v -x -e table.csv -e "$output" "${given[@]/#/-e}")
    [[ -z "$leftovers" ]] || problems+=("left files behind: $leftovers")

    if ((${#problems[@]})); then
        failed=$((failed + 1))
        echo "FAIL $name"
        printf '    %s\n' "${problems[@]}"
    else
        passed=$((passed + 1))
        echo "ok   $name"
    fi
done
echo "$passed passed, $failed failed"
((failed == 0))
