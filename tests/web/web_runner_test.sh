#!/bin/bash
# The node runner against the native program: every end-to-end case byte for byte
# (libraries, messages, exit status, files left), the UTF-8 cases, the mistakes, and a large
# generated table of every kind of tool converted by both and compared whole. Then
# the page beside it: one file under 1 MB that refers to nothing outside itself.
#   web_runner_test.sh RUNNER.mjs NATIVE_PROGRAM GENERATE_TABLE_PROGRAM
set -uo pipefail
runner=$(realpath "${1:?usage: web_runner_test.sh RUNNER.mjs NATIVE_PROGRAM GENERATE_TABLE_PROGRAM}")
native=$(realpath "$2")
generate=$(realpath "$3")
here=$(cd "$(dirname "$0")/.." && pwd)
failures=0

bash "$here/end_to_end/run_cases.sh" "$here/end_to_end/cases" node "$runner" || failures=$((failures + 1))
bash "$here/end_to_end/run_cases.sh" "$here/end_to_end/utf8_cases" node "$runner" || failures=$((failures + 1))
bash "$here/end_to_end/mistakes.sh" "$here/fixtures/mistakes" node "$runner" || failures=$((failures + 1))
# --help, -h and --version as the native program has them, with the native version.
native_version=$("$native" --version)
bash "$here/end_to_end/help_and_version.sh" "${native_version#toolbridge }" node "$runner" ||
    failures=$((failures + 1))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$generate" "$work/table.csv" 12000 13 || failures=$((failures + 1))
"$native" --nogui "$work/table.csv" "$work/native.csv" || failures=$((failures + 1))
node "$runner" --nogui "$work/table.csv" "$work/web.csv" || failures=$((failures + 1))
if cmp "$work/native.csv" "$work/web.csv"; then
    echo "ok   generated table: $(wc -l <"$work/native.csv") library lines, the same bytes"
else
    echo "FAIL generated table: the node runner's library differs from the native one"
    failures=$((failures + 1))
fi
# The runner's update of that library from its own table changes no byte.
node "$runner" --update "$work/table.csv" "$work/native.csv" "$work/updated.csv" || failures=$((failures + 1))
if cmp "$work/native.csv" "$work/updated.csv"; then
    echo "ok   generated table: the runner's update of its library from it changes nothing"
else
    echo "FAIL generated table: the runner's update of its library from it changed it"
    failures=$((failures + 1))
fi

# A file-size limit cuts the first write of the library short; the rest must be
# written too, so the next write fails with EFBIG, and the old library stays whole
# with nothing left beside it (with SIGXFSZ ignored and at its default alike).
mkdir "$work/limited"
for signal in ignored default; do
    printf 'old library\r\n' >"$work/limited/library.csv"
    if [[ $signal == ignored ]]; then
        (cd "$work/limited" && trap '' XFSZ && ulimit -f 4 &&
            exec node "$runner" --nogui "$work/table.csv" library.csv) 2>"$work/err"
    else
        (cd "$work/limited" && exec env --default-signal=XFSZ prlimit --fsize=4096 \
            node "$runner" --nogui "$work/table.csv" library.csv) 2>"$work/err"
    fi
    status=$?
    if ((status == 1)) && [[ "$(cat "$work/limited/library.csv")" == $'old library\r' &&
          "$(ls -A "$work/limited")" == library.csv ]] &&
          grep -q '^Error during conversion: cannot write library.csv: File too large$' "$work/err"; then
        echo "ok   a write cut short by a file-size limit (SIGXFSZ $signal): the old library kept"
    else
        echo "FAIL a write cut short by a file-size limit (SIGXFSZ $signal): status $status," \
            "stderr: $(cat "$work/err"), files: $(ls -A "$work/limited")"
        failures=$((failures + 1))
    fi
done

# Without --nogui or --check there are no dialogs to show: a message and status 2, as
# dialog mode without a desktop.
node "$runner" >"$work/out" 2>"$work/err"
status=$?
if ((status == 2)) && [[ ! -s "$work/out" ]] && grep -q "toolbridge.html" "$work/err"; then
    echo "ok   without --nogui: status 2 and a pointer to the page"
else
    echo "FAIL without --nogui: status $status, stderr: $(cat "$work/err")"
    failures=$((failures + 1))
fi

page="$(dirname "$runner")/toolbridge.html"
page_size=$(stat -c %s "$page")
if ((page_size < 1000000)); then
    echo "ok   the page is $page_size bytes"
else
    echo "FAIL the page is $page_size bytes, more than 1 MB"
    failures=$((failures + 1))
fi
# Every src and href is a data: URL; the policy forbids every connection.
outside=$(grep -oE '(src|href)="[^"]*"' "$page" | grep -v '="data:' || true)
policy=$(grep -o 'http-equiv="Content-Security-Policy" content="[^"]*"' "$page")
if [[ -z "$outside" && "$policy" == *"default-src 'none'"* && "$policy" == *"connect-src 'none'"* &&
      "$policy" != *unsafe-inline* ]]; then
    echo "ok   the page refers to nothing outside itself and its policy forbids connections"
else
    echo "FAIL the page refers to [$outside] or its policy is [$policy]"
    failures=$((failures + 1))
fi

((failures == 0))
