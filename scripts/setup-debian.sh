#!/bin/bash
# Installs what building and testing toolbridge needs on Debian 12, quietly, and
# only what is missing, so running it again costs a second. Run as root (as CI
# does) it installs directly; run as a user, through sudo, saying so first.
set -euo pipefail

packages=(
    cmake g++ make libgtest-dev            # the program and its tests
    clang-format git                       # the style check
    clang libclang-rt-14-dev               # the libFuzzer target
    qt6-base-dev qt6-qpa-plugins           # dialog mode on Linux
    xvfb xauth xdotool                     # dialog tests on a virtual display (xvfb-run needs xauth)
    fonts-dejavu-core                      # a font for the dialogs and their screenshots
    g++-mingw-w64-x86-64-posix wine wine64 # the Windows program and its tests
    nsis                                   # the Windows installer
    fonts-wine imagemagick                 # readable screenshots of the dialogs under test
    icoutils x11-utils                     # the icon in the Windows programs, the window icon on X11
    dpkg-dev file lintian desktop-file-utils # the Debian package: Depends, and its checks
    strace                                 # injected I/O faults in the end-to-end tests
    emscripten nodejs                      # the web page and its node runner
    libfast-float-dev libfmt-dev           # reading and writing numbers (headers only)
    chromium firefox-esr webkit2gtk-driver # the page in three browser engines
    python3 unzip                          # the canonical zip, and reading zips when builds differ
)
# Without their recommended packages, which would be hundreds: diffoscope shows
# where two builds that should be the same differ.
lean_packages=(diffoscope-minimal)
# npm installs the browser tests' drivers; a node that has none beside it is
# Debian's, which packages npm apart.
if ! command -v npm >/dev/null; then
    packages+=(npm)
fi

missing=()
lean_missing=()
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
for package in "${lean_packages[@]}"; do
    installed "$package" || lean_missing+=("$package")
done
if ((${#missing[@]} + ${#lean_missing[@]})); then
    as_root=()
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "Installing needs root, and sudo is not installed: run this script as root." >&2
            exit 1
        fi
        echo "Not running as root: installing through sudo, which may ask for your password."
        as_root=(sudo)
    fi
    all_missing=("${missing[@]}" "${lean_missing[@]}")
    echo "Installing: ${all_missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # With the recommended packages: Wine and Qt rely on several of them (X libraries,
    # fonts) to draw the dialogs that the tests drive.
    if ((${#missing[@]})); then
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
    fi
    if ((${#lean_missing[@]})); then
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            "${lean_missing[@]}" >/dev/null
    fi
fi

# The browser tests' drivers, exactly as tests/web/package-lock.json pins them. The
# lockfile's copy beside them says they are current, so a second run installs nothing.
web_tests=$(cd "$(dirname "$0")/../tests/web" && pwd)
if ! cmp -s "$web_tests/package-lock.json" "$web_tests/node_modules/.installed-package-lock.json"; then
    echo "Installing the browser tests' drivers with npm"
    npm ci --prefix "$web_tests" --no-audit --no-fund --loglevel=error >/dev/null
    cp "$web_tests/package-lock.json" "$web_tests/node_modules/.installed-package-lock.json"
fi
