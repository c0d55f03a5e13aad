#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the application icon's PNG sizes from its SVG drawings into the hicolor tree under
# dist/icons. The PNGs are committed, so the build never needs this; run it after changing a drawing.
# The 16-pixel icon has a drawing of its own: the grid and the five text rows of the large one blur
# into mud at that size.
set -euo pipefail

id=io.github.plexaroute.Plexaroute
icons=$(cd "$(dirname "$0")/../icons" && pwd)
large="$icons/hicolor/scalable/apps/$id.svg"
small="$icons/source/small.svg"

# ImageMagick's own SVG renderer drops the gradients, so only librsvg renders the drawings.
command -v rsvg-convert >/dev/null || {
    echo "make-icons.sh: needs rsvg-convert (Debian package librsvg2-bin)" >&2
    exit 1
}

for size in 16 32 48 64 128 256; do
    source=$large
    [ "$size" -eq 16 ] && source=$small
    mkdir -p "$icons/hicolor/${size}x$size/apps"
    rsvg-convert -w "$size" -h "$size" "$source" -o "$icons/hicolor/${size}x$size/apps/$id.png"
done
echo "Icons written under $icons/hicolor"
