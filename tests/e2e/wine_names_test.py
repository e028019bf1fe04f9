#!/usr/bin/python3
"""Tests the Windows program under Wine with names and texts as people have
them: long paths and paths in other scripts, ringtone text saved as UTF-16, a
dropped folder with a dot in its name beside an existing output, and the
instruction line read back from a screenshot at 96 DPI.

Usage:
  wine_names_test.py BUILD_DIR ARTIFACT_DIR

BUILD_DIR is the cross build, holding platform/win32/brassfinch.exe. The
screenshot of the instruction is written to ARTIFACT_DIR/windows-instruction.png.
Everything else lives in one temporary folder, removed at the end, as in
wine_tests.py, whose session and window helpers this uses. Exit status 0 when
every check passed.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_tests as wt  # noqa: E402

INSTRUCTION = "Drop files in this window to convert"
TUNE = "Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10\r\n"
RT_MANIFEST = 24


def check_manifest(exe):
    manifest = ElementTree.fromstring(
        wt.read_resources(exe)[(RT_MANIFEST, 1)][1])
    settings = {e.tag.split("}")[-1]: (e.text or "").strip()
                for e in manifest.iter()}
    wt.check(settings.get("longPathAware") == "true",
             "the manifest does not declare long paths")


def set_dpi(session, dpi):
    session.wine("reg", "add", "HKCU\\Control Panel\\Desktop", "/v",
                 "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f",
                 check=True, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL)


def read_text(image_path, rect, work):
    """The words in a part of a screenshot, by OCR of the part scaled up 3
    times."""
    x, y, cx, cy = rect
    part = os.path.join(work, "part.png")
    subprocess.run(["convert", image_path, "-crop",
                    "%dx%d+%d+%d" % (cx, cy, x, y), "+repage", "-resize",
                    "300%", part], check=True)
    return subprocess.run(["tesseract", part, "stdout", "--psm", "7"],
                          check=True, capture_output=True,
                          text=True).stdout.split()


def check_instruction(session, exe, artifacts):
    """At 96 DPI, with Wine's stand-in for the template's font, the line at
    the top reads whole, up to its last word."""
    wt.step("instruction: read from a screenshot at 96 DPI")
    set_dpi(session, 96)
    program = session.start_program(exe)
    window = wt.find_window(program)
    width, height = wt.window_size(window)
    layout = wt.Layout(width, height)
    wt.check(layout.base_x == 6, "base units %d x %d: not 96 DPI" % (
        layout.base_x, layout.base_y))
    os.makedirs(artifacts, exist_ok=True)
    shot = os.path.join(artifacts, "windows-instruction.png")
    wt.screenshot(window, shot)
    # The row of the text, from its left edge to the template's right edge
    # (the results area lies beyond it): whatever the text needs of the
    # room to its right.
    _, _, _, x, y, _, cy, _ = wt.CONTROLS[0]
    left, top = layout.x(x), layout.y(y)
    right = layout.x(wt.DIALOG_WIDTH)
    rect = (left - 2, top - 2, right - left + 2, layout.y(cy) + 4)
    words = read_text(shot, rect, session.work)
    print("read: %s" % " ".join(words))
    wt.check(words == INSTRUCTION.split(),
             "the instruction reads %r" % " ".join(words))
    wt.xdotool("windowfocus", "--sync", window)
    wt.xdotool("key", "Escape")
    wt.wait_ended(program, "Escape")


def named(folder, letter, windows_length, ending):
    """A path in `folder` of exactly `windows_length` characters as Wine
    hands it over: folders of 40 `letter`s, then a file name of them."""
    path = folder
    while windows_length - wt.windows_length(path) > 2 * 41:
        path = os.path.join(path, letter * 40)
        os.makedirs(path, exist_ok=True)
    room = windows_length - wt.windows_length(path) - 1 - len(ending)
    return os.path.join(path, letter * room + ending)


def output_of(path, extension):
    return os.path.splitext(path)[0] + extension


def check_names(session, exe):
    files = os.path.join(session.work, "n")
    os.makedirs(files)

    wt.step("names: long paths and other scripts, a dotted folder")
    # The Cyrillic and Japanese paths are longer than 259 bytes in UTF-8,
    # the last one than 259 characters; each is read whole, not skipped.
    startup = wt.native_file(2, 84, 48, 5)
    logo3210 = wt.native_file(3, 72, 28, 3)
    cyrillic = named(files, "\u0416", 150, ".vkt")
    japanese = named(files, "\u540d", 137, ".rtx")
    long_one = named(files, "l", 300, ".vkt")
    lengths = [wt.windows_length(p) for p in (cyrillic, japanese, long_one)]
    wt.check(lengths == [150, 137, 300], "path lengths %s" % lengths)
    wt.check(len(os.fsencode("Z:" + cyrillic)) > 259, "the Cyrillic path")
    wt.write(cyrillic, startup)
    wt.write(long_one, logo3210)
    # The tune as Notepad saves it, "Unicode", and as plain text.
    wt.write(japanese, TUNE.encode("utf-16"))
    plain_tune = os.path.join(files, "plain.txt")
    wt.write(plain_tune, TUNE.encode("ascii"))

    # A folder whose name has a dot beside the output it would name.
    folder = os.path.join(files, "photos.2024")
    os.mkdir(folder)
    earlier = os.path.join(files, "photos.vkt")
    wt.write(earlier, startup)
    marker = os.path.join(files, "last.zzz")
    wt.write(marker, b"no loader")

    program = session.start_program(exe)
    window = wt.find_window(program)
    wt.drop(window, [cyrillic, japanese, long_one, plain_tune, folder,
                     marker])
    wt.wait_for(lambda: os.path.exists(output_of(marker, ".vkt")),
                "the last file of the drop")

    wt.check(wt.read(output_of(cyrillic, ".vkt")) == startup,
             "the 150-character Cyrillic path did not convert")
    wt.check(wt.read(output_of(long_one, ".vkt")) == logo3210,
             "the 300-character path did not convert")
    plain_stream = wt.read(output_of(plain_tune, ".dat"))
    wt.check(plain_stream.startswith(b"\x02\x4a\x3a"),
             "the plain tune gave no stream")
    wt.check(wt.read(output_of(japanese, ".dat")) == plain_stream,
             "the 137-character Japanese path with a UTF-16 tune did not give "
             "the plain tune's stream")
    wt.check(wt.read(earlier) == startup,
             "the dropped folder photos.2024 replaced photos.vkt")
    wt.check(os.path.isdir(folder) and os.listdir(folder) == [],
             "the dropped folder changed")
    tops = {os.path.relpath(p, files).split(os.sep)[0]
            for p in (cyrillic, japanese, long_one)}
    expected = tops | {"plain.txt", "plain.dat", "photos.2024", "photos.vkt",
                       "last.zzz", "last.vkt"}
    wt.check(set(os.listdir(files)) == expected,
             "unexpected files: %s" % sorted(set(os.listdir(files)) ^
                                             expected))
    wt.xdotool("windowfocus", "--sync", window)
    wt.xdotool("key", "Escape")
    wt.wait_ended(program, "Escape")


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    build, artifacts = (os.path.abspath(a) for a in argv)
    exe = os.path.join(build, "platform", "win32", "brassfinch.exe")
    # Short, so that most of each long path is the letters under test.
    work = tempfile.mkdtemp(prefix="bfn-")
    session = None
    began = time.monotonic()
    try:
        wt.step("manifest")
        check_manifest(exe)
        wt.step("starting Xvfb and a Wine prefix")
        session = wt.Session(work)
        session.start_x()
        session.start_wine()
        check_instruction(session, exe, artifacts)
        check_names(session, exe)
    except (wt.Failure, subprocess.SubprocessError, OSError) as error:
        print("FAILED: %s" % error, file=sys.stderr)
        return 1
    finally:
        wt.step("stopping")
        if session:
            session.close()
        shutil.rmtree(work, ignore_errors=True)
        print("Wine name tests took %.1f s" % (time.monotonic() - began))
    print("all Windows name checks passed")
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    sys.exit(main(sys.argv[1:]))
