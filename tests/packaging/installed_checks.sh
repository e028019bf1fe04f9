#!/bin/sh
# Run inside a clean Debian root in which both packages and their
# dependencies are installed: the programs, the file types, the thumbnailer
# and the openers as a desktop sees them, then a purge that must leave
# nothing behind. Writes the thumbnail to /tmp/check/thumbnail.png for the
# caller to look at.
set -eu
fail() {
  echo "installed: $*" >&2
  exit 1
}
cd /tmp/check

# What the system holds without the packages (their dependencies stay).
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp \
    -o -path /run -o -path /var/log -o -path /var/cache \
    -o -path /var/lib/dpkg -o -path /var/lib/apt \) -prune -o -print | sort
}
dpkg -r brassfinch brassfinch-convert >/dev/null
snapshot >before.list
dpkg -i brassfinch-convert_*.deb brassfinch_*.deb >/dev/null
echo "installed: both packages"

# A conversion, as a user would run one.
printf 'Tune:d=4,o=5,b=125:c,e,g,2c6\n' >tune.txt
brassfinch-convert tune.txt >convert.log || fail "$(cat convert.log)"
[ -s tune.dat ] || fail "brassfinch-convert wrote no tune.dat"
# A startup logo: an OTA bitmap header, 84 x 48, its left half black.
LC_ALL=C awk 'BEGIN { printf "%c%c%c%c", 0, 84, 48, 1
             for (y = 0; y < 48; y++) {
               for (b = 0; b < 11; b++) printf "%c", (b < 5 ? 255 : (b == 5 ? 192 : 0))
             } }' >logo.otb
brassfinch-convert -f startup logo.otb >>convert.log || fail "$(cat convert.log)"
[ "$(wc -c <logo.vkt)" -eq 538 ] || fail "logo.vkt is not a startup graphic"
echo "installed: brassfinch-convert converted a tune and a logo"

# The file types by their bytes, and Debian's bitmap fonts still fonts.
for pair in logo.vkt:image/x-brassfinch-logo logo.otb:image/x-ota-bitmap; do
  file=${pair%%:*}
  type=$(xdg-mime query filetype "$file")
  [ "$type" = "${pair#*:}" ] || fail "$file is $type, not ${pair#*:}"
done
font=$(ls /usr/share/fonts/opentype/terminus/*.otb | head -n 1)
type=$(xdg-mime query filetype "$font")
[ "${type#font/}" != "$type" ] || fail "the font $font is typed $type"
echo "installed: logo.vkt and logo.otb have their types, $font is $type"

# The thumbnail, run as the thumbnailer entry says: %s the size, %i the
# input's path, %o the output's path, each quoted.
exec_line=$(sed -n 's/^Exec=//p' /usr/share/thumbnailers/brassfinch.thumbnailer)
command=$(printf '%s\n' "$exec_line" |
  sed "s|%s|256|g; s|%i|'/tmp/check/logo.vkt'|g; s|%o|'/tmp/check/thumbnail.png'|g")
eval "$command" || fail "the thumbnailer's Exec line failed: $command"
[ -s thumbnail.png ] || fail "no thumbnail from: $command"
echo "installed: the thumbnailer's Exec line wrote thumbnail.png"

# The converter opens its own files and never pictures, with a picture
# viewer installed and no defaults chosen.
mkdir -p /usr/share/applications
cat >/usr/share/applications/a-viewer.desktop <<'ENTRY'
[Desktop Entry]
Type=Application
Name=A picture viewer
Exec=true %F
MimeType=image/bmp;image/png;image/gif;
ENTRY
update-desktop-database /usr/share/applications
for type in image/png image/bmp image/gif; do
  opener=$(xdg-mime query default "$type")
  [ "$opener" = a-viewer.desktop ] || fail "$type opens with '$opener'"
done
opener=$(xdg-mime query default image/x-brassfinch-logo)
[ "$opener" = org.brassfinch.Converter.desktop ] ||
  fail "a .vkt logo opens with '$opener'"
rm /usr/share/applications/a-viewer.desktop
update-desktop-database /usr/share/applications
echo "installed: pictures open with the viewer, logos with the converter"

dpkg --purge brassfinch brassfinch-convert >/dev/null
snapshot >after.list
diff before.list after.list >left.diff || { cat left.diff >&2; fail "the purge left files"; }
if grep -rl brassfinch /usr/share/mime /usr/share/applications /usr/share/icons \
  /usr/share/thumbnailers /etc 2>/dev/null; then
  fail "the purge left the names above"
fi
echo "installed: the purge left nothing"
