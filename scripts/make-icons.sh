#!/bin/bash
# Renders icons/toolbridge.svg, the one drawing of the icon, into the files that
# the build uses: PNGs for the Linux icon theme and the Qt window icon, and the
# Windows icon. Their output is committed, so that building toolbridge needs no
# image tools; run this after changing the drawing, with librsvg2-bin and icoutils
# installed, and commit what it writes.
set -euo pipefail
cd "$(dirname "$0")/../icons"

png_sizes=(16 24 32 48 64 128 256)
ico_sizes=(16 24 32 48 64 256)

for size in "${png_sizes[@]}"; do
    rsvg-convert --width "$size" --height "$size" toolbridge.svg --output "toolbridge-$size.png"
done
# Windows wants the 256 px image stored as PNG (--raw) and the small ones as
# bitmaps, which every version of Windows reads.
ico_images=()
for size in "${ico_sizes[@]}"; do
    if ((size == 256)); then
        ico_images+=(--raw="toolbridge-$size.png")
    else
        ico_images+=("toolbridge-$size.png")
    fi
done
icotool --create --output=toolbridge.ico "${ico_images[@]}"
icotool --list toolbridge.ico
