#!/usr/bin/python3
"""Checks the Windows zip that CPack made in a cross build: it holds the
programs, the README and the licence, and each program carries the
project's version (version resource and manifest) and its icon.

Usage:
  windows_package.py BUILD_DIR

Run from the source tree's root, after `cpack -G ZIP` in BUILD_DIR. Exit
status 0 when every check passed.
"""

import os
import struct
import sys
import zipfile
import xml.etree.ElementTree as ElementTree

from wine_tests import Failure, check, read_resources

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24
FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD
ICON_SIZES = {16, 32, 48, 256}


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_PROJECT_VERSION:STATIC="):
                return line.split("=", 1)[1].strip()
    raise Failure("no project version in %s/CMakeCache.txt" % build)


def built_programs(build):
    """The names of the programs the cross build made, wherever it put
    them."""
    found = set()
    for _, _, files in os.walk(build):
        found.update(name for name in files
                     if name in ("brassfinch.exe", "brassfinch-convert.exe"))
    return found


def check_version_resource(name, entries, version):
    check((RT_VERSION, 1) in entries, "%s has no version resource" % name)
    data = entries[(RT_VERSION, 1)][1]
    at = data.find(struct.pack("<I", FIXED_FILE_INFO_SIGNATURE))
    check(at >= 0, "%s: the version resource has no fixed part" % name)
    _, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from(
        "<6I", data, at)
    numbers = [int(part) for part in version.split(".")] + [0]
    want_ms, want_ls = numbers[0] << 16 | numbers[1], numbers[2] << 16
    check((file_ms, file_ls) == (want_ms, want_ls),
          "%s: file version %08x.%08x, not %s" % (name, file_ms, file_ls,
                                                  version))
    check((product_ms, product_ls) == (want_ms, want_ls),
          "%s: product version is not %s" % (name, version))
    for key in ("FileVersion", "ProductVersion", "OriginalFilename"):
        check(key.encode("utf-16-le") in data,
              "%s: the version resource has no %s" % (name, key))
    check(version.encode("utf-16-le") in data,
          "%s: the version strings do not say %s" % (name, version))
    check(name.encode("utf-16-le") in data,
          "%s: OriginalFilename is not %s" % (name, name))


def check_icon(name, entries):
    check((RT_GROUP_ICON, 1) in entries, "%s has no icon" % name)
    group = entries[(RT_GROUP_ICON, 1)][1]
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    check(kind == 1 and count > 0, "%s: not an icon group" % name)
    sizes = set()
    for i in range(count):
        width, height, _, _, _, _, _, icon_id = struct.unpack_from(
            "<BBBBHHIH", group, 6 + 14 * i)
        sizes.add((width or 256, height or 256))
        check((RT_ICON, icon_id) in entries,
              "%s: icon picture %d is missing" % (name, icon_id))
    missing = {(s, s) for s in ICON_SIZES} - sizes
    check(not missing, "%s: no icon of %s" % (name, sorted(missing)))


def check_manifest(name, entries, version):
    check((RT_MANIFEST, 1) in entries, "%s has no manifest" % name)
    manifest = ElementTree.fromstring(entries[(RT_MANIFEST, 1)][1])
    identity = next(iter(manifest), None)
    check(identity is not None and identity.tag.endswith("assemblyIdentity"),
          "%s: the manifest does not start with its identity" % name)
    check(identity.get("version") == version + ".0",
          "%s: the manifest's version is %s, not %s.0" % (
              name, identity.get("version"), version))


def main(args):
    if len(args) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = args[0]
    try:
        version = project_version(build)
        top = "brassfinch-%s-win64" % version
        path = os.path.join(build, top + ".zip")
        check(os.path.isfile(path), "no %s" % path)
        with zipfile.ZipFile(path) as archive:
            names = set(archive.namelist())
            programs = built_programs(build)
            check("brassfinch.exe" in programs,
                  "the cross build made no brassfinch.exe")
            for wanted in sorted(programs) + ["README.md", "LICENSE"]:
                check("%s/%s" % (top, wanted) in names,
                      "%s has no %s" % (path, wanted))
            with open("LICENSE", "rb") as licence:
                check(archive.read(top + "/LICENSE") == licence.read(),
                      "the zip's LICENSE is not the licence")
            for program in sorted(programs):
                member = os.path.join(build, "package-check-" + program)
                with open(member, "wb") as out:
                    out.write(archive.read("%s/%s" % (top, program)))
                try:
                    entries = read_resources(member)
                finally:
                    os.remove(member)
                check_version_resource(program, entries, version)
                check_icon(program, entries)
                check_manifest(program, entries, version)
                print("%s: version %s, icon and manifest" % (program, version))
        print("%s: %s" % (os.path.basename(path), ", ".join(sorted(names))))
        return 0
    except Failure as failure:
        print("windows package: %s" % failure, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
