#!/usr/bin/env bash
# The Debian packages: brassfinch-convert and brassfinch, built with CPack
# from one build with Debian's hardening flags, built again from another
# folder to the same bytes, checked with lintian, unpacked and looked at,
# then installed into a clean Debian 12 root where they convert, type files,
# draw thumbnails and purge without a trace.
set -euo pipefail
cd "$BRASSFINCH_ROOT"
build=build/package

fail() {
  echo "package: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The time every packaged file carries: the last commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date -d 2026-12-22 +%s)
export SOURCE_DATE_EPOCH

# Builds the packages from the tree at $1 into its folder $2, programs only,
# with Debian's build flags (bind-now, fortify, stack protector; PIE is the
# compiler's own), warnings as errors and every library required.
build_packages() {
  local source=$1 folder=$2
  (
    cd "$source"
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF -DBRASSFINCH_WERROR=ON \
      -DBRASSFINCH_REQUIRE_PICTURES=ON -DBRASSFINCH_REQUIRE_SOUND=ON \
      -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
      -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
    cmake --build "$folder" -j "$BRASSFINCH_JOBS" >/dev/null
    rm -f "$folder"/*.deb
    (cd "$folder" && cpack -G DEB >/dev/null)
  )
}

# The picture files kept in the tree are those the drawing gives.
bash packaging/icons/render.sh --check

rm -rf "$build"
build_packages . "$build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
arch=$(dpkg --print-architecture)
convert_deb=$build/brassfinch-convert_${version}_$arch.deb
window_deb=$build/brassfinch_${version}_$arch.deb
for deb in "$convert_deb" "$window_deb"; do
  [ -f "$deb" ] || fail "cpack did not make $deb"
done
echo "built $convert_deb and $window_deb"

# Programs only: no test was built.
if [ -n "$(find "$build" -name '*_tests' -o -name brassfinch_e2e)" ]; then
  fail "BUILD_TESTING=OFF still built tests"
fi

# The same bytes from another folder (the tree as it stands, copied).
elsewhere=$work/elsewhere/brassfinch
mkdir -p "$elsewhere"
git ls-files -co --exclude-standard -z | xargs -0 cp --parents -t "$elsewhere"
build_packages "$elsewhere" "$elsewhere/build/package"
for deb in "$convert_deb" "$window_deb"; do
  cmp "$deb" "$elsewhere/$deb" ||
    fail "$deb differs when built in another folder"
done
echo "reproducible: both packages byte for byte the same from $elsewhere"

# The Windows zip likewise: the programs cross-built in two folders, zipped
# to the same bytes.
build_zip() {
  (
    cd "$1"
    cmake -S . -B build/package-win -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DBUILD_TESTING=OFF \
      -DBRASSFINCH_WERROR=ON >/dev/null
    cmake --build build/package-win -j "$BRASSFINCH_JOBS" >/dev/null
    rm -f build/package-win/*.zip
    (cd build/package-win && cpack -G ZIP >/dev/null)
  )
}
zip=build/package-win/brassfinch-$version-win64.zip
rm -rf build/package-win
build_zip .
build_zip "$elsewhere"
cmp "$zip" "$elsewhere/$zip" || fail "$zip differs when built in another folder"
echo "reproducible: $zip byte for byte the same from $elsewhere"

# Declared dependencies, read from the programs by dpkg-shlibdeps: the
# command line needs the picture libraries only.
# (Whole outputs are read into variables: grep -q in a pipe may end it
# early, which pipefail would count as a failure.)
depends_of() { dpkg-deb -f "$1" Depends | tr ',' '\n' | awk '{print $1}'; }
convert_depends=$(depends_of "$convert_deb")
window_depends=$(depends_of "$window_deb")
for library in libc6 libstdc++6 libspng0 libgif7 libjpeg62-turbo; do
  grep -qxF "$library" <<<"$convert_depends" ||
    fail "brassfinch-convert does not depend on $library"
done
for library in libfltk1.3 libx11-6 libpulse0; do
  ! grep -qxF "$library" <<<"$convert_depends" ||
    fail "brassfinch-convert depends on $library"
  grep -qxF "$library" <<<"$window_depends" ||
    fail "brassfinch does not depend on $library"
done
[[ "$(dpkg-deb -f "$window_deb" Depends)" == *"brassfinch-convert (= $version)"* ]] ||
  fail "brassfinch does not depend on brassfinch-convert $version"
for deb in "$convert_deb" "$window_deb"; do
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "wrong Version"
  [[ "$(dpkg-deb -f "$deb" Maintainer)" =~ ^.+\ \<[^@\>]+@[^@\>]+\>$ ]] ||
    fail "the Maintainer has no address"
  description=$(dpkg-deb -f "$deb" Description)
  for word in PNG GIF MIDI WAV; do
    grep -qw "$word" <<<"$description" ||
      fail "$deb's description does not name $word"
  done
done

# Hardening as the programs carry it, and lintian's word on both.
lintian_status=0
lintian --pedantic -I --fail-on error,warning "$convert_deb" "$window_deb" \
  >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$lintian_status" = 0 ] || fail "lintian finds errors or warnings"
if grep -q 'hardening' "$work/lintian.log"; then
  fail "lintian finds the programs unhardened"
fi
echo "lintian --pedantic: no errors, warnings or hardening tags"

root=$work/root
for deb in "$convert_deb" "$window_deb"; do dpkg-deb -x "$deb" "$root"; done
for program in brassfinch brassfinch-convert brassfinch-thumbnail; do
  elf=$(readelf -h -d --dyn-syms -W "$root/usr/bin/$program")
  grep -q 'FLAGS.*BIND_NOW' <<<"$elf" || fail "$program is not bound now"
  grep -q 'DYN (Position-Independent' <<<"$elf" ||
    fail "$program is not position-independent"
  grep -q '__stack_chk_fail' <<<"$elf" || fail "$program has no stack protector"
  grep -q '__[a-z]*_chk@' <<<"$elf" ||
    fail "$program calls no checked (fortified) function"
done
id=org.brassfinch.Converter
for file in usr/bin/brassfinch usr/bin/brassfinch-convert \
  usr/bin/brassfinch-thumbnail \
  usr/share/applications/$id.desktop \
  usr/share/metainfo/$id.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/$id.svg \
  usr/share/icons/hicolor/48x48/apps/$id.png \
  usr/share/icons/hicolor/scalable/mimetypes/image-x-brassfinch-logo.svg \
  usr/share/mime/packages/brassfinch.xml \
  usr/share/thumbnailers/brassfinch.thumbnailer \
  "$(pkg-config --variable=completionsdir bash-completion | sed 's|^/||')/brassfinch-convert" \
  usr/share/man/man1/brassfinch.1.gz \
  usr/share/man/man1/brassfinch-convert.1.gz \
  usr/share/man/man1/brassfinch-thumbnail.1.gz \
  usr/share/doc/brassfinch/copyright usr/share/doc/brassfinch/changelog.gz \
  usr/share/doc/brassfinch-convert/copyright \
  usr/share/doc/brassfinch-convert/changelog.gz; do
  [ -s "$root/$file" ] || fail "$file is not in the packages"
done
convert_files=$(dpkg-deb -c "$convert_deb")
for file in usr/bin/brassfinch usr/share/applications/$id.desktop; do
  ! grep -q "\./$file\$" <<<"$convert_files" ||
    fail "$file is in brassfinch-convert"
done

desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop"
grep -qx "Exec=brassfinch %F" "$desktop" || fail "the desktop entry's Exec"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry's Icon"
grep -qx "StartupWMClass=brassfinch" "$desktop" ||
  fail "the desktop entry's StartupWMClass"
! grep -q '^MimeType=.*image/\(png\|bmp\|gif\)' "$desktop" ||
  fail "the desktop entry claims pictures"
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo"
grep -q "<release version=\"$version\"" "$metainfo" ||
  fail "the metainfo's release is not $version"
for word in PNG GIF Play MIDI WAV; do
  grep -qw "$word" "$metainfo" || fail "the metainfo does not name $word"
done
xmllint --noout "$root/usr/share/mime/packages/brassfinch.xml"
echo "desktop entry, metainfo and file types: valid"

for page in brassfinch brassfinch-convert brassfinch-thumbnail; do
  head=$(zcat "$root/usr/share/man/man1/$page.1.gz" | head -1)
  [[ "$head" == *"\"brassfinch $version\""* ]] ||
    fail "$page.1 does not carry version $version: $head"
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" \
    >"$work/$page.txt" 2>"$work/man.log"
  [ ! -s "$work/man.log" ] || { cat "$work/man.log" >&2; fail "$page.1"; }
done
for section in 'RESULTS' 'Play'; do
  grep -q "$section" "$work/brassfinch.txt" ||
    fail "man brassfinch does not describe '$section'"
done

# The window program, as packaged, shows the desktop entry's picture.
/usr/bin/python3 tests/e2e/window_icon_test.py "$root/usr/bin/brassfinch" \
  "$root/usr/share/icons/hicolor/48x48/apps/$id.png"

cli=$root/usr/bin/brassfinch-convert
printed=$("$cli" --version)
[[ "$printed" == *"$version"* ]] ||
  fail "brassfinch-convert --version printed '$printed', not $version"
echo "brassfinch-convert --version: $printed"
bash tests/packaging/completion_test.sh \
  "$root/$(pkg-config --variable=completionsdir bash-completion)/brassfinch-convert" \
  "$root/usr/bin"

# Installed for real: a clean Debian 12 root made from the archive, with
# what a desktop has to type files (xdg-utils and its MIME reader) and one
# of Debian's .otb fonts. The packages' dependencies come from the archive.
check=$work/check
mkdir "$check"
cp "$convert_deb" "$window_deb" tests/packaging/installed_checks.sh "$check"
if ! timeout 600 mmdebstrap --quiet --variant=apt --mode=unshare \
  --include=xdg-utils,libfile-mimeinfo-perl,shared-mime-info,desktop-file-utils,fonts-terminus-otb \
  --customize-hook="mkdir -p \"\$1/tmp/check\"" \
  --customize-hook="copy-in $check/. /tmp/check" \
  --customize-hook='chroot "$1" sh -c "apt-get install -y -q /tmp/check/*.deb >/dev/null"' \
  --customize-hook='chroot "$1" sh /tmp/check/installed_checks.sh' \
  --customize-hook="copy-out /tmp/check/thumbnail.png $work" \
  bookworm /dev/null >"$work/mmdebstrap.log" 2>&1; then
  cat "$work/mmdebstrap.log" >&2
  fail "the packages did not pass in a clean Debian root"
fi
grep '^installed:' "$work/mmdebstrap.log"
/usr/bin/python3 tests/packaging/check_thumbnail.py "$work/thumbnail.png" 256
