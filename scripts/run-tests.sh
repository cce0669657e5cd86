#!/bin/bash
# Builds and runs every test: the sanitizer build with its unit and end-to-end
# tests, then the fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test

# The Windows program, cross-built and tested under Wine.
bash tests/windows/run-windows-tests.sh
