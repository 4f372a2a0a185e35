#!/bin/sh
# Draws the program's 32x32 icon (a weather vane pointing north over a compass
# ring on a night-blue tile) with ImageMagick; writes nordvane.png beside this
# script, and nordvane.ico (16 to 256 pixels) for the Windows program.
set -eu
cd "$(dirname "$0")"
draw() {
convert -size 256x256 xc:none \
    -fill '#1d3f6e' -draw 'roundrectangle 8,8 247,247 44,44' \
    -stroke '#9fc3ea' -strokewidth 10 -fill none -draw 'circle 128,128 128,50' \
    -stroke none -fill '#f2f5f9' \
    -draw 'polygon 128,18 172,100 140,92 140,196 116,196 116,92 84,100' \
    -fill '#e0463c' -draw 'polygon 116,150 60,128 60,236 116,206' \
    -draw 'polygon 140,150 196,128 196,236 140,206' \
    -fill '#f2f5f9' -draw 'circle 128,150 128,134' \
    "$@"
}
draw -resize 32x32 -depth 8 -strip -define png:exclude-chunks=date,time nordvane.png
draw -depth 8 -strip -define icon:auto-resize=256,48,32,16 nordvane.ico
