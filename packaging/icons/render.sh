#!/usr/bin/env bash
# Renders the icon's PNG sizes from its SVG (rsvg-convert, package librsvg2-bin); run after
# changing the SVG and commit the PNGs and the Windows icon.
set -euo pipefail
cd "$(dirname "$0")"
for size in 48 256; do
    mkdir -p "$size"
    rsvg-convert -w "$size" -h "$size" io.github.velanor.Velanor.svg \
        -o "$size/io.github.velanor.Velanor.png"
done
python3 make-ico.py
