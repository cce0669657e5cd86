#!/bin/bash
# Builds and runs every test: the style check, the sanitizer build with its unit,
# dialog and end-to-end tests, the web page's node runner, the Debian package of the
# release build, the page in three browser engines, the fuzzer for a bounded time,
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

# The fuzzer for a bounded time, on a private copy of its corpus so that the inputs
# it discovers stay out of the repository. A crash, a sanitizer report or a broken
# rule fails the run; the input that did it is kept under build/fuzz/artifacts/.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target toolbridge_fuzz
fuzz_corpus=$(mktemp -d)
trap 'rm -rf "$fuzz_corpus"' EXIT
cp -r fuzz/corpus/. fuzz/regressions/. "$fuzz_corpus"/
mkdir -p build/fuzz/artifacts
echo "Fuzzing for 60 s (log: build/fuzz/fuzz.log)"
if ! build/fuzz/fuzz/toolbridge_fuzz -max_total_time=60 -timeout=10 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$PWD/build/fuzz/artifacts/" "$fuzz_corpus" \
    >build/fuzz/fuzz.log 2>&1; then
    tail -n 60 build/fuzz/fuzz.log
    echo "The fuzzer found a fault; the input is in build/fuzz/artifacts/" >&2
    exit 1
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' build/fuzz/fuzz.log

# The Windows program, cross-built and tested under Wine.
bash tests/windows/run-windows-tests.sh

# The same commit builds the same bytes: the packages built again from a clean clone
# of HEAD in another folder, and compared with the ones above.
bash tests/packaging/reproducible_build_test.sh
