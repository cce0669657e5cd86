#!/bin/bash
# Builds and runs every test: the style check, the sanitizer build with its unit,
# dialog and end-to-end tests, the web page's node runner, the Debian package of the
# release build, the page in three browser engines, the fuzzers for a bounded time,
# the Windows programs under Wine, and a second build of the packages and the page
# that must give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

# One checked-in style (.clang-format) for every C++ file.
git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run -Werror

cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test

# The web page and its node runner (emscripten): the runner gives the native
# program's bytes, messages and exit status, on the end-to-end cases and a large
# generated table.
cmake --preset web >/dev/null
cmake --build --preset web
bash tests/web/web_runner_test.sh build/web/toolbridge.mjs build/test/toolbridge \
    build/test/tests/web/toolbridge_generate_table

# The release build's Debian package, checked and run as a user installs it.
cmake --preset release >/dev/null
cmake --build --preset release --target package
bash tests/packaging/debian_package_test.sh \
    "build/release/toolbridge_$(sed -n 's/^project(toolbridge VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)_amd64.deb" .

# The page in Chromium, Firefox ESR and WebKit, opened from disk: the golden bytes
# through the save picker and as a download, the release program's messages for bad
# tables, and no request leaving the page.
bash tests/web/run-browser-tests.sh build/web/toolbridge.html build/release/toolbridge

# The fuzzers for a bounded time, each on a private copy of its corpus so that the
# inputs they discover stay out of the repository: the conversion of tables for
# 60 s, the update of libraries for 30 s. A crash, a sanitizer report or a broken
# rule fails the run; the input that did it is kept under build/fuzz/artifacts/.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target toolbridge_fuzz toolbridge_fuzz_update
fuzz_corpora=$(mktemp -d)
trap 'rm -rf "$fuzz_corpora"' EXIT
mkdir -p build/fuzz/artifacts
run_fuzzer() {
    local program=$1 seconds=$2 log=$3
    shift 3
    local corpus="$fuzz_corpora/$program"
    mkdir -p "$corpus"
    for folder in "$@"; do
        cp -r "$folder"/. "$corpus"/
    done
    echo "Fuzzing $program for $seconds s (log: $log)"
    if ! "build/fuzz/fuzz/$program" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
        -print_final_stats=1 -artifact_prefix="$PWD/build/fuzz/artifacts/" "$corpus" \
        >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "The fuzzer $program found a fault; the input is in build/fuzz/artifacts/" >&2
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log"
}
run_fuzzer toolbridge_fuzz 60 build/fuzz/fuzz.log fuzz/corpus fuzz/regressions
run_fuzzer toolbridge_fuzz_update 30 build/fuzz/fuzz_update.log fuzz/update_corpus \
    fuzz/update_regressions

# The Windows program, cross-built and tested under Wine.
bash tests/windows/run-windows-tests.sh

# The same commit builds the same bytes: the packages built again from a clean clone
# of HEAD in another folder, and compared with the ones above.
bash tests/packaging/reproducible_build_test.sh
