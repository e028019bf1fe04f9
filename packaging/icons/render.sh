#!/usr/bin/env bash
# Renders the program's picture from its drawing: the 48 x 48 PNG of the
# icon theme (also compiled into the window program) and the Windows icon.
# Run after changing org.brassfinch.Converter.svg; needs rsvg-convert
# (librsvg2-bin) and ImageMagick. With --check, renders into a temporary
# folder and fails when the files kept here no longer match the drawing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
name=org.brassfinch.Converter
out=$here
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ "${1:-}" = --check ] && out=$work/out && mkdir "$out"

sizes=(16 24 32 48 256)
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" "$here/$name.svg" -o "$work/$size.png"
done
# Without dates or other chunks that change from one run to the next.
convert "$work/48.png" -strip "png32:$out/$name.png"
args=()
for size in "${sizes[@]}"; do args+=("$work/$size.png"); done
convert "${args[@]}" -strip "$out/$name.ico"

[ "${1:-}" = --check ] || exit 0
status=0
for file in "$name.png" "$name.ico"; do
  # The pictures, not the bytes: another encoder may pack them otherwise.
  for frame in $(seq 0 $(( $(identify "$out/$file" | wc -l) - 1 ))); do
    diff=$(compare -metric AE -fuzz 2% "$here/$file[$frame]" "$out/$file[$frame]" \
           null: 2>&1) || true
    if [ "$diff" != 0 ]; then
      echo "$file frame $frame differs from the drawing in $diff pixels;" \
           "run packaging/icons/render.sh" >&2
      status=1
    fi
  done
done
exit $status
