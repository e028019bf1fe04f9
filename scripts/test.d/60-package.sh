#!/usr/bin/env bash
# The Debian package: built with CPack, checked with lintian, tried with a
# simulated apt-get install, then unpacked into a temporary folder whose
# programs and desktop files are checked as installed.
set -euo pipefail
cd "$BRASSFINCH_ROOT"
build=build/package
# The build type of the other stages; CPack strips the programs.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBRASSFINCH_WERROR=ON -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j "$BRASSFINCH_JOBS"

fail() {
  echo "package: $*" >&2
  exit 1
}

# The picture files kept in the tree are those the drawing gives.
bash packaging/icons/render.sh --check

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
deb=$build/brassfinch_${version}_$(dpkg --print-architecture).deb
rm -f "$build"/brassfinch_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || fail "cpack did not make $deb"
echo "built $deb"

# Declared dependencies, read from the programs by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libfltk1.3 libfltk-images1.3; do
  tr ',' '\n' <<<"$depends" | awk '{print $1}' | grep -qxF "$library" ||
    fail "Depends does not name $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "wrong Version"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "wrong Section"
[[ "$(dpkg-deb -f "$deb" Maintainer)" =~ ^.+\ \<[^@\>]+@[^@\>]+\>$ ]] ||
  fail "the Maintainer has no address"

# Errors fail the stage; warnings and notes are shown.
lintian --fail-on error --info "$deb"
echo "lintian: no errors"

# What apt-get would do to install it here, without doing it.
apt-get install -s "$PWD/$deb" >"$build/apt-simulation.log" 2>&1 ||
  { cat "$build/apt-simulation.log" >&2; fail "apt-get cannot install it"; }
grep -q "^Inst brassfinch " "$build/apt-simulation.log" ||
  { cat "$build/apt-simulation.log" >&2; fail "apt-get would not install it"; }
echo "apt-get install -s: it installs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"
id=org.brassfinch.Converter
for file in usr/bin/brassfinch \
  usr/share/applications/$id.desktop \
  usr/share/metainfo/$id.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/$id.svg \
  usr/share/icons/hicolor/48x48/apps/$id.png \
  usr/share/man/man1/brassfinch.1.gz \
  usr/share/man/man1/brassfinch-convert.1.gz \
  usr/share/doc/brassfinch/LICENSE \
  usr/share/doc/brassfinch/copyright \
  usr/share/doc/brassfinch/changelog.gz; do
  [ -s "$root/$file" ] || fail "$file is not in the package"
done
cmp -s "$root/usr/share/doc/brassfinch/LICENSE" LICENSE ||
  fail "the packaged licence is not LICENSE"

desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop"
grep -qx "Exec=brassfinch %F" "$desktop" || fail "the desktop entry's Exec"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's Icon"
grep -qx "StartupWMClass=brassfinch" "$desktop" ||
  fail "the desktop entry's StartupWMClass"
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo"
grep -q "<release version=\"$version\"" "$metainfo" ||
  fail "the metainfo's release is not $version"
echo "desktop entry and metainfo: valid"

for page in brassfinch brassfinch-convert; do
  head=$(zcat "$root/usr/share/man/man1/$page.1.gz" | head -1)
  [[ "$head" == *"\"brassfinch $version\""* ]] ||
    fail "$page.1 does not carry version $version: $head"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" \
    >/dev/null 2>"$work/man.log"
  [ ! -s "$work/man.log" ] || { cat "$work/man.log" >&2; fail "$page.1"; }
done

# The window program, as packaged, shows the desktop entry's picture.
/usr/bin/python3 tests/e2e/window_icon_test.py "$root/usr/bin/brassfinch" \
  "$root/usr/share/icons/hicolor/48x48/apps/$id.png"

# The command-line program, once the build has it: its version, and one
# conversion run from the unpacked folder. (The whole build has passed by
# now, so a target that cannot be built here is one that does not exist.)
if ! cmake --build "$build" --target brassfinch-convert >/dev/null 2>&1; then
  echo "brassfinch-convert is not built yet: its --version and conversion" \
    "checks are skipped"
  exit 0
fi
cli=$root/usr/bin/brassfinch-convert
[ -x "$cli" ] || fail "brassfinch-convert is built but not in the package"
printed=$("$cli" --version)
[[ "$printed" == *"$version"* ]] ||
  fail "brassfinch-convert --version printed '$printed', not $version"
echo "brassfinch-convert --version: $printed"

mkdir "$work/in" "$work/out"
convert -size 72x14 xc:white -fill black -draw "rectangle 0,0 35,13" \
  -type bilevel "BMP3:$work/in/a logo.bmp"
"$cli" -f startup -s -o "$work/out" "$work/in/a logo.bmp" >"$work/cli.log" ||
  { cat "$work/cli.log" >&2; fail "brassfinch-convert did not convert"; }
# A startup graphic: a 10-byte head whose kind byte is 2, then 48 rows of
# 11 bytes.
output="$work/out/a logo.vkt"
[ "$(stat -c %s "$output" 2>/dev/null)" = 538 ] ||
  fail "brassfinch-convert did not write an 84 x 48 startup graphic"
[ "$(od -An -tu1 -j5 -N1 "$output" | tr -d ' ')" = 2 ] ||
  fail "the converted logo is not of the startup kind"
[ ! -e "$work/in/a logo.vkt" ] || fail "-o still wrote beside the source"
echo "brassfinch-convert converted a bitmap into a startup graphic"
