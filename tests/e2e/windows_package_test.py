#!/usr/bin/python3
"""Checks the Windows zip that CPack made in a cross build: it holds the
programs, README.txt (the README's part for users, plain text with Windows
line ends) and LICENSE.txt, and each program carries the project's version
(version resource and manifest), its icon and the Windows versions it
supports (7 to 11).

Usage:
  windows_package_test.py BUILD_DIR [unittest arguments]

Run after `cpack -G ZIP` in BUILD_DIR.
"""

import os
import struct
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree
import zipfile

import harness
from harness.checks import Failure, check
from harness.pe import (RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_VERSION,
                        read_resources)

FIXED_FILE_INFO_SIGNATURE = 0xFEEF04BD
ICON_SIZES = {16, 32, 48, 256}
# The compatibility ids of Windows 7, 8, 8.1 and 10 (which 11 shares).
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}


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
    supported = {element.get("Id") for element in manifest.iter()
                 if element.tag.endswith("}supportedOS")}
    check(supported == SUPPORTED_OS,
          "%s: the manifest supports %s, not Windows 7 to 11" % (
              name, sorted(supported)))


def check_readme(text):
    """README.txt: the README's part for users, in plain text with Windows
    line ends: ASCII, or UTF-8 with its byte-order mark for Notepad."""
    mark = b"\xef\xbb\xbf"
    if text.startswith(mark):
        text = text[len(mark):]
        text.decode("utf-8")
        check(any(byte >= 128 for byte in text),
              "README.txt has a byte-order mark but is plain ASCII")
    else:
        check(all(byte < 128 for byte in text),
              "README.txt is neither ASCII nor marked as UTF-8")
    check(text.startswith(b"Brassfinch file converter\r\n"),
          "README.txt does not start with the program's name")
    check(b"\n" not in text.replace(b"\r\n", b""),
          "README.txt has lines that do not end in CR LF")
    for words in (b"What it does\r\n====", b"The command line\r\n====",
                  b"brassfinch-convert -f startup -s *.bmp"):
        check(words in text, "README.txt has no %r" % words)
    for developer in (b"scripts/test.sh", b"Where things are", b"```",
                      b"`", b"|---"):
        check(developer not in text,
              "README.txt holds %r, which is not for users" % developer)


class WindowsPackageTest(unittest.TestCase):
    def setUp(self):
        build = harness.ARGS.build
        self.version = project_version(build)
        self.top = "brassfinch-%s-win64" % self.version
        self.path = os.path.join(build, self.top + ".zip")
        check(os.path.isfile(self.path), "no %s" % self.path)
        self.archive = self.enterContext(zipfile.ZipFile(self.path))
        self.programs = built_programs(build)
        check("brassfinch.exe" in self.programs,
              "the cross build made no brassfinch.exe")

    def test_the_zip_holds_the_programs_the_readme_and_the_licence(self):
        names = set(self.archive.namelist())
        for wanted in sorted(self.programs) + ["README.txt", "LICENSE.txt"]:
            check("%s/%s" % (self.top, wanted) in names,
                  "%s has no %s" % (self.path, wanted))
        for unwanted in ("README.md", "LICENSE"):
            check("%s/%s" % (self.top, unwanted) not in names,
                  "%s still has %s" % (self.path, unwanted))
        with open(os.path.join(harness.ROOT, "LICENSE"), "rb") as licence:
            check(self.archive.read(self.top + "/LICENSE.txt") ==
                  licence.read().replace(b"\n", b"\r\n"),
                  "the zip's LICENSE.txt is not the licence in CR LF")
        check_readme(self.archive.read(self.top + "/README.txt"))
        print("%s: %s" % (os.path.basename(self.path),
                          ", ".join(sorted(names))))

    def test_each_program_carries_the_version_the_icon_and_a_manifest(self):
        for program in sorted(self.programs):
            with tempfile.TemporaryDirectory() as work:
                member = os.path.join(work, program)
                with open(member, "wb") as out:
                    out.write(self.archive.read("%s/%s" % (self.top,
                                                           program)))
                entries = read_resources(member)
            check_version_resource(program, entries, self.version)
            check_icon(program, entries)
            check_manifest(program, entries, self.version)
            print("%s: version %s, icon and manifest" % (program,
                                                          self.version))


if __name__ == "__main__":
    harness.main(__doc__, ["build"])
