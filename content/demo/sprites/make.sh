#!/usr/bin/env bash
# Draws the demo scene's simple sprites with ImageMagick (run from this folder; the PNGs are committed).
set -euo pipefail
draw() { local name=$1; shift; convert -size 64x64 xc:none "$@" -strip "PNG32:$name.png"; }
draw food -fill '#E8C050' -stroke '#8A6A20' -strokewidth 3 -draw "ellipse 32,36 14,22 0,360" \
  -stroke '#8A6A20' -draw "line 32,14 32,58"
draw gold -fill '#F2C230' -stroke '#9A7410' -strokewidth 4 -draw "circle 32,32 32,6" \
  -fill none -strokewidth 2 -draw "circle 32,32 32,16"
draw army -fill '#C83C3C' -stroke '#5A1010' -strokewidth 3 -draw "polygon 10,8 54,8 54,30 32,58 10,30"
draw crownauthority -fill '#9B5CE0' -stroke '#3A1A60' -strokewidth 3 \
  -draw "polygon 6,50 10,16 22,34 32,10 42,34 54,16 58,50"
draw crownpower -fill '#F08A24' -stroke '#6A3000' -strokewidth 3 \
  -draw "polygon 32,4 40,24 62,24 44,38 50,60 32,46 14,60 20,38 2,24 24,24"
draw time -fill '#F0F0F0' -stroke '#303030' -strokewidth 4 -draw "circle 32,32 32,6" \
  -strokewidth 4 -draw "line 32,32 32,14" -draw "line 32,32 46,38"
convert -size 96x128 xc:none -fill '#F4ECD8' -stroke '#6A5030' -strokewidth 4 \
  -draw "roundrectangle 4,4 91,123 10,10" -fill '#C8B898' -stroke none -draw "rectangle 16,20 79,70" -strip PNG32:card.png
for t in meadow:#7CC25A wheatfield:#E2C25A forest:#2E7D32 lake:#3A7BD5 mountain:#8D8D8D; do
  name=${t%%:*}; color=${t#*:}
  convert -size 64x64 "xc:$color" -fill '#FFFFFF40' -draw "rectangle 0,0 63,5" -fill '#00000030' \
    -draw "rectangle 0,58 63,63" -strip "PNG32:$name.png"
done
convert -size 32x32 xc:'#101820D0' -strip PNG32:panel.png
