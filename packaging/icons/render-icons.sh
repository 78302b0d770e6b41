#!/usr/bin/env bash
# Redraws the application icon at the sizes the packages install, from the same
# geometry as src/resources/vorn.png (the 64x64 window icon, drawn on a 64-unit
# grid). The results are kept in the repository so that building a package needs
# no image tools; run this again only when the design changes.
# Needs ImageMagick (convert).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
window_icon="$here/../../src/resources/vorn.png"

# Draws the icon at size $1 into $2. Drawing at four times the size and scaling
# down gives anti-aliased edges; ImageMagick's own anti-aliasing of round
# rectangles is coarse.
draw() {
  local size=$1 out=$2 big=$(($1 * 4))
  local k
  k=$(awk -v b="$big" 'BEGIN { printf "%.6f", b / 64 }')
  # Scales a list of 64-unit coordinates "x,y x,y ..." to the drawing size.
  scale() { awk -v k="$k" '{ for (i = 1; i <= NF; i++) { split($i, p, ","); printf "%s%.2f,%.2f", (i > 1 ? " " : ""), p[1] * k, p[2] * k } }' <<<"$1"; }
  local r_outer r_band
  r_outer=$(scale "12,12") r_band=$(scale "7,7")
  convert -size "${big}x${big}" xc:none \
    -fill '#2C5EA9' -draw "roundrectangle $(scale "2,2 62,62") ${r_outer}" \
    -fill '#7FA9E6' -draw "roundrectangle $(scale "6,5 58,31") ${r_band}" \
    -fill white -draw "polygon $(scale "13.8,22.4 18.6,19.2 32.2,41.2 45.8,19.2 50.6,22.4 36,49.4 28.4,49.4")" \
    -filter Lanczos -resize "${size}x${size}" -depth 8 -define png:color-type=6 -strip "$out"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for size in 16 32 48 128 256; do
  mkdir -p "$here/hicolor/${size}x${size}/apps"
  draw "$size" "$here/hicolor/${size}x${size}/apps/vorn-anticheat.png"
done

# The Windows icon (executable and installer) holds every size; 64 is the window icon itself.
convert "$window_icon" -depth 8 -strip "$tmp/64.png"
convert "$here/hicolor/16x16/apps/vorn-anticheat.png" "$here/hicolor/32x32/apps/vorn-anticheat.png" \
  "$here/hicolor/48x48/apps/vorn-anticheat.png" "$tmp/64.png" \
  "$here/hicolor/128x128/apps/vorn-anticheat.png" "$here/hicolor/256x256/apps/vorn-anticheat.png" \
  "$here/../windows/vorn-anticheat.ico"
