#!/bin/bash
# The Debian package as a user gets it: lintian finds no error in it, its desktop
# entry validates and names an icon it ships, its Depends were computed from the
# programs' libraries, and, unpacked into a scratch root, its toolbridge converts
# the example table and finds its own dialog program.
# Usage: debian_package_test.sh PACKAGE.deb SOURCE-DIRECTORY
set -uo pipefail
package=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
passed=0
failures=0
pass() {
    echo "  ok: $1"
    passed=$((passed + 1))
}
fail() {
    echo "  FAILED: $1"
    failures=$((failures + 1))
}

# Run as root lintian says so first; that is not a finding.
if lintian --fail-on error --display-info "$package" >"$work/lintian" 2>&1; then
    pass "lintian reports no error ($(grep -c '^W:' "$work/lintian") warnings, $(grep -c '^I:' "$work/lintian") notes)"
else
    fail "lintian reports errors"
fi
grep -v 'running with root privileges' "$work/lintian" | sed 's/^/    /'

depends=$(dpkg-deb --field "$package" Depends)
if [[ $depends == *libqt6widgets6* && $depends == *libc6* ]]; then
    pass "Depends names the libraries the dialog program uses: $depends"
else
    fail "Depends lacks the Qt or C libraries: $depends"
fi

dpkg-deb -x "$package" "$root"
program=$root/usr/bin/toolbridge
# Where toolbridge looks for it: lib/toolbridge beside its own bin folder.
if [[ -x $program && -x $root/usr/lib/toolbridge/toolbridge-dialogs ]]; then
    pass "the package holds /usr/bin/toolbridge and /usr/lib/toolbridge/toolbridge-dialogs"
else
    fail "a program is missing: $(cd "$root" && find . -type f | sort | tr '\n' ' ')"
fi

entry=$root/usr/share/applications/toolbridge.desktop
if desktop-file-validate "$entry" >"$work/validate" 2>&1 && [[ ! -s $work/validate ]]; then
    pass "desktop-file-validate accepts the desktop entry"
else
    fail "desktop-file-validate: $(cat "$work/validate")"
fi
# File managers offer "Open with toolbridge" for a CSV file and hand it over.
if grep -qx 'Exec=toolbridge %f' "$entry" && grep -qx 'MimeType=text/csv;' "$entry"; then
    pass "the entry takes a CSV file: Exec=toolbridge %f, MimeType=text/csv;"
else
    fail "the entry does not take a CSV file: $(grep -E '^(Exec|MimeType)=' "$entry" | tr '\n' ' ')"
fi
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16x16 24x24 32x32 48x48 64x64 128x128 256x256; do
    [[ -s $root/usr/share/icons/hicolor/$size/apps/$icon.png ]] || missing_icons+=" $size"
done
[[ -s $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || missing_icons+=" scalable"
if [[ $icon == toolbridge && -z ${missing_icons:-} ]]; then
    pass "the entry's icon \"$icon\" is in the hicolor theme in every size and as SVG"
else
    fail "the entry's icon \"$icon\" is missing in:${missing_icons:-}"
fi

copyright=$root/usr/share/doc/toolbridge/copyright
if head -n 1 "$copyright" | grep -q '^Format: .*copyright-format/1.0/' &&
    grep -qx 'License: MIT' "$copyright" &&
    grep -qF ' THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR' "$copyright"; then
    pass "the copyright file is in the machine-readable format with the MIT licence"
else
    fail "the copyright file: $(cat "$copyright")"
fi

if "$program" --nogui "$source/examples/tool_table.csv" "$work/library.csv" &&
    cmp -s "$work/library.csv" "$source/tests/end_to_end/cases/sample_table/expected.csv"; then
    pass "the unpacked toolbridge --nogui converts examples/tool_table.csv as expected"
else
    fail "the unpacked toolbridge --nogui did not write the expected library"
fi

# Dialog mode on a display without a server: only the dialog program, which loads
# Qt, can say that it could not connect.
status=0
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4243 XDG_RUNTIME_DIR="$work" "$program" \
    2>"$work/err" </dev/null || status=$?
if [[ $status -eq 2 ]] && grep -q 'could not connect to display :4243' "$work/err"; then
    pass "the unpacked toolbridge starts its dialog program from /usr/lib/toolbridge"
else
    fail "the unpacked toolbridge did not reach its dialog program (status $status): $(cat "$work/err")"
fi

echo "package: $passed passed, $failures failed"
((failures == 0))
