#!/bin/bash
# Drives the page in three browser engines, headless, from file:// as a user opens
# it: Chromium, Firefox ESR and WebKit (Safari's engine, through WebKitWebDriver and
# its MiniBrowser), and Chromium once more with a window and its real save dialog,
# answered through xdotool. The drivers come from tests/web/package-lock.json, which
# scripts/setup-debian.sh installs.
#
#   run-browser-tests.sh [PAGE [NATIVE_PROGRAM]]
#
# PAGE defaults to build/web/toolbridge.html, NATIVE_PROGRAM (whose messages the page
# must repeat) to build/release/toolbridge. TOOLBRIDGE_ENGINES picks a subset, e.g.
# TOOLBRIDGE_ENGINES=firefox; TOOLBRIDGE_SCREENSHOTS=DIR also saves the page's
# screenshots there (take-page-screenshots.sh does that for the user guide).
set -euo pipefail
cd "$(dirname "$0")/../.."

page=$(realpath -m "${1:-build/web/toolbridge.html}")
native=$(realpath -m "${2:-build/release/toolbridge}")
if [[ ! -f $page ]]; then
    echo "No page at $page: build it with cmake --preset web && cmake --build --preset web" >&2
    exit 1
fi
if [[ ! -x $native ]]; then
    echo "No native program at $native: build it with cmake --build --preset release" >&2
    exit 1
fi
if [[ ! -d tests/web/node_modules/puppeteer-core || ! -d tests/web/node_modules/selenium-webdriver ]]; then
    echo "The browser drivers are not installed: run scripts/setup-debian.sh" >&2
    exit 1
fi

export TOOLBRIDGE_PAGE=$page TOOLBRIDGE_NATIVE=$native
# WebKit needs an X display even when nothing is watching; Xvfb gives it one, large
# enough for the fixed window size of the tests. The test of Chromium's real save
# dialog starts an X server of its own, where nothing else takes its keys.
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
    node --test --test-timeout=900000 tests/web/page_in_browsers.test.mjs tests/web/real_save_dialog.test.mjs </dev/null
