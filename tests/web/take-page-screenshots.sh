#!/bin/bash
# Takes the user guide's screenshots of the page (ready, success, error) in Chromium at
# a fixed window size, into docs/screenshots/. Ordinary test runs leave them alone.
#
#   take-page-screenshots.sh [PAGE [NATIVE_PROGRAM]]
set -euo pipefail
cd "$(dirname "$0")/../.."
export TOOLBRIDGE_ENGINES=chromium TOOLBRIDGE_SCREENSHOTS=$PWD/docs/screenshots
exec bash tests/web/run-browser-tests.sh "$@"
