#!/bin/bash
# Installs what building and testing toolbridge needs on Debian 12, quietly, and
# only what is missing, so running it again costs a second.
set -euo pipefail

packages=(
    cmake g++ make libgtest-dev            # the program and its tests
    clang-format git                       # the style check
    clang libclang-rt-14-dev               # the libFuzzer target
    qt6-base-dev qt6-qpa-plugins           # dialog mode on Linux
    xvfb xauth xdotool                     # dialog tests on a virtual display (xvfb-run needs xauth)
    fonts-dejavu-core                      # a font for the dialogs and their screenshots
    g++-mingw-w64-x86-64-posix wine wine64 # the Windows program and its tests
    fonts-wine imagemagick                 # readable screenshots of the dialogs under test
    strace                                 # injected I/O faults in the end-to-end tests
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # With the recommended packages: Wine and Qt rely on several of them (X libraries,
    # fonts) to draw the dialogs that the tests drive.
    apt-get install -y -qq "${missing[@]}" >/dev/null
fi
