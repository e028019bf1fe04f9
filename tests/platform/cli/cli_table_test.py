#!/usr/bin/env python3
"""brassfinch-convert run as a user runs it: a table of command lines, each
in a fresh folder, to the exit status, the lines printed and the files left.

usage: cli_table_test.py PROGRAM VERSION [WRAPPER...]

WRAPPER (for example "wine") runs the program; paths are then given to it
as they are here, which Wine maps to its Z: drive.
"""

import json
import os
import re
import stat
import struct
import subprocess
import sys
import tempfile
import traceback

import mido
from PIL import Image

# Set by main: the program, its version, what runs it and its environment.
PROGRAM = VERSION = None
WRAPPER = []
ENV = None

USAGE = re.compile(r"usage: brassfinch-convert \[-f auto\|group\|3210\|startup\]")


def bitmap_72x14():
    """A one-bit 72 x 14 bitmap, its left half black, its right half white:
    stretched to 84 x 48 the black reaches column 41, placed as it is only
    column 35."""
    width, height = 72, 14
    stride = (width + 31) // 32 * 4
    rows = b""
    for _ in range(height):
        row = bytes([0x00] * 4 + [0x0F] + [0xFF] * 4)  # 36 black, 36 white
        rows += row + b"\0" * (stride - len(row))
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(rows),
                       2835, 2835, 2, 2)
    return header + info + palette + rows


BMP = bitmap_72x14()
# The native file that BMP converts to: a network logo of 72 x 14, each row
# 36 black pixels, then 36 background.
BMP_VKT = (b"VKT \x01\x00\x00\x48\x0e\x01" +
           bytes([0xFF] * 4 + [0xF0] + [0x00] * 4) * 14)


def bits(text):
    """Bytes from a string of 0s and 1s (spaces ignored), the last byte
    padded with 0s."""
    text = text.replace(" ", "")
    text += "0" * (-len(text) % 8)
    return bytes(int(text[i:i + 8], 2) for i in range(0, len(text), 8))


# A raw song of three notes that breaks off at an instruction 111.
BROKEN_SONG = bits("00000010 0011101 001 0000 00000001 000 00 0000 00000100 "
                   "001 1010 010 00 001 1011 010 00 001 1100 010 00 111")
TUNE = b"Tune:d=4,o=5,b=63:c,e,g,2c6"
PROSE = b"just some prose, no tune in it"

# The sources every case starts with, in its own folder.
SOURCES = {
    "logo.bmp": BMP,
    "a logo.bmp": BMP,
    "логотип.bmp": BMP,
    "tune.txt": TUNE,
    "旋律.txt": TUNE,
    "prose.txt": PROSE,
    "photo.jpg": b"\xff\xd8\xff\xe0",
    "picture.jpg": open(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                     "..", "..", "data", "jpeg", "photo.jpg"),
                        "rb").read(),
    "broken.bmp": b"BMnot really a bitmap",
    "-dash.bmp": BMP,
    "plain": b"no extension",
    "shop.bmp": BMP,
    "notes.xyz": b"a type no loader takes",
}
FOLDERS = ["in", "out", "folder", "folder.d", "shop.vkt"]


# What the lines say was written.
NETWORK = "network logo 72 × 14"
# Chosen, a group graphic has a network logo's header, and is named so.
GROUP = "group graphic 72 × 14"
LOGO_3210 = "3210 logo 72 × 28"
STARTUP = "startup graphic 84 × 48"
TUNE_WORDS = "Tune: 4 notes, 20 bytes"


def converted(name, output, what, then="", folder=None):
    """The line of a file converted, with what was written in words, then
    `then` (a pattern). Lines name the source as given and the output as
    formed from it: in `folder` when -o gives one."""
    return (re.escape(name) + ": " + in_folder(folder, output) + " written, " +
            re.escape(what) + then)


def in_folder(folder, name):
    """A pattern for `name` in `folder` (none: as it is), joined by the
    system's separator."""
    if folder is None:
        return re.escape(name)
    return re.escape(folder) + r"[/\\]" + re.escape(name)


def written_vkt(size, kind):
    return {"size": size, "kind": kind}


# Each case: arguments, the exit status, the lines on standard output (as
# patterns, in order, or a function giving them), a pattern standard error
# must hold (None: empty), and the files expected afterwards: name -> None
# (absent), "same" (as it was), True (present, not empty), or a dict of
# checks. Then optionally the files placed first and those made read-only.
CASES = [
    # Asking for help or the version converts nothing.
    (["--help"], 0, None, None, {"logo.vkt": None}),
    (["--help", "logo.bmp"], 0, None, None, {"logo.vkt": None}),
    (["--version"], 0, lambda: [re.escape("brassfinch-convert " + VERSION)], None, {}),
    # Usage errors: status 2, a short usage line, nothing converted.
    ([], 2, [], "no files", {}),
    (["-x", "logo.bmp"], 2, [], r"unknown option '-x'", {"logo.vkt": None}),
    (["--bogus", "logo.bmp"], 2, [], r"unknown option '--bogus'", {"logo.vkt": None}),
    (["-f", "big", "logo.bmp"], 2, [], r"bad format 'big'", {"logo.vkt": None}),
    (["--render", "dots", "logo.bmp"], 2, [], r"bad rendering 'dots'", {"logo.vkt": None}),
    (["--threshold", "1021", "logo.bmp"], 2, [], r"bad threshold '1021'", {"logo.vkt": None}),
    (["--threshold=-1", "logo.bmp"], 2, [], r"bad threshold '-1'", {"logo.vkt": None}),
    (["--place", "centre", "logo.bmp"], 2, [], r"bad placement 'centre'", {"logo.vkt": None}),
    # A photo rendered and placed: the line names what differs from the
    # defaults; the placement only when the picture is stretched.
    (["-s", "--render", "floyd", "--place", "fit", "picture.jpg"], 0,
     [converted("picture.jpg", "picture.vkt", STARTUP + ", Floyd-Steinberg, fit")], None,
     {"picture.vkt": written_vkt(538, 2)}),
    (["--render=ordered", "--invert", "-fstartup", "picture.jpg"], 0,
     [converted("picture.jpg", "picture.vkt", STARTUP + ", ordered, inverted")], None,
     {"picture.vkt": written_vkt(538, 2)}),
    (["--threshold", "400", "--place", "fill", "logo.bmp"], 0,
     [converted("logo.bmp", "logo.vkt", NETWORK + ", threshold 400")], None,
     {"logo.vkt": written_vkt(136, 0)}),
    (["--format=Auto", "logo.bmp"], 2, [], r"bad format 'Auto'", {"logo.vkt": None}),
    (["logo.bmp", "-f"], 2, [], r"option '-f' needs a value", {"logo.vkt": None}),
    (["logo.bmp", "--output-dir"], 2, [], r"needs a value", {"logo.vkt": None}),
    (["-o", "nowhere", "logo.bmp"], 2, [], r"'nowhere' is not a folder", {"logo.vkt": None}),
    (["-o", "logo.bmp", "tune.txt"], 2, [], r"is not a folder", {"tune.dat": None}),
    (["--stretch=yes", "logo.bmp"], 2, [], r"takes no value", {"logo.vkt": None}),
    (["-q"], 2, [], "no files", {}),
    # Every output choice, short and long.
    (["logo.bmp"], 0, [converted("logo.bmp", "logo.vkt", NETWORK)], None,
     {"logo.vkt": written_vkt(136, 0)}),
    (["-f", "auto", "logo.bmp"], 0, [converted("logo.bmp", "logo.vkt", NETWORK)], None,
     {"logo.vkt": written_vkt(136, 0)}),
    (["--format", "group", "logo.bmp"], 0, [converted("logo.bmp", "logo.vkt", GROUP)], None,
     {"logo.vkt": written_vkt(136, 0)}),
    (["-f3210", "logo.bmp"], 0, [converted("logo.bmp", "logo.vkt", LOGO_3210)], None,
     {"logo.vkt": written_vkt(262, 3)}),
    (["--format=startup", "logo.bmp"], 0, [converted("logo.bmp", "logo.vkt", STARTUP)], None,
     {"logo.vkt": dict(written_vkt(538, 2), pixel_40_20=0)}),
    # Stretched, the black half of the picture covers column 40.
    (["-f", "startup", "-s", "logo.bmp"], 0, [converted("logo.bmp", "logo.vkt", STARTUP)], None,
     {"logo.vkt": dict(written_vkt(538, 2), pixel_40_20=1)}),
    (["--stretch", "-fstartup", "logo.bmp"], 0, [converted("logo.bmp", "logo.vkt", STARTUP)], None,
     {"logo.vkt": dict(written_vkt(538, 2), pixel_40_20=1)}),
    # Files in the order given; names with spaces and in other scripts.
    (["a logo.bmp", "логотип.bmp", "旋律.txt", "tune.txt"], 0,
     [converted("a logo.bmp", "a logo.vkt", NETWORK),
      converted("логотип.bmp", "логотип.vkt", NETWORK),
      converted("旋律.txt", "旋律.dat", TUNE_WORDS),
      converted("tune.txt", "tune.dat", TUNE_WORDS)], None,
     {"a logo.vkt": written_vkt(136, 0), "логотип.vkt": written_vkt(136, 0),
      "旋律.dat": True, "tune.dat": True}),
    # A folder and a missing file are reported and skipped; the rest is
    # still converted, and the status says not all was.
    (["folder", "logo.bmp", "gone.bmp", "folder.d"], 1,
     [r"folder: ignored, a folder, not searched",
      converted("logo.bmp", "logo.vkt", NETWORK),
      r"gone\.bmp: ignored, no such file",
      r"folder\.d: ignored, a folder, not searched"], None,
     {"logo.vkt": True, "gone.vkt": None, "folder.vkt": None, "folder.dat": None}),
    # Refused (nothing written), kept, protected, skipped: status 1.
    (["photo.jpg"], 1, [r"photo\.jpg: not converted, cut short; nothing written"], None,
     {"photo.vkt": None}),
    (["prose.txt"], 1, [r"prose\.txt: not converted, no tune in the text; nothing written"], None,
     {"prose.dat": None}),
    # Files that are not what their names say never replace an output.
    (["notes.otb", "png.otb", "meeting.txt", "header.txt"], 1,
     [r"notes\.otb: not converted, holds text, not logo data; old notes\.vkt kept",
      r"png\.otb: not converted, holds a PNG picture; nothing written",
      r"meeting\.txt: not converted, no notes in the tune; old meeting\.dat kept",
      r"header\.txt: not converted, no notes in the tune; nothing written"], None,
     {"notes.vkt": "same", "meeting.dat": "same", "png.vkt": None, "header.dat": None},
     {"notes.otb": b"Notes: slides, coffee\n", "notes.vkt": BMP_VKT,
      "png.otb": b"\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR",
      "meeting.txt": b"Agenda: budget\nTime: 10:00\n", "meeting.dat": b"x" * 5000,
      "header.txt": b"Tune:d=4,o=5,b=100:"}),
    # A name that ends in a dot is that file, never its neighbour: no loader
    # takes such a name, and the neighbour's output stays as it was (on
    # Windows too, where the system's path rules would strip the dot).
    (["trail.otb."], 1,
     [r"trail\.otb\.: not converted, .*; nothing written"], None,
     {"trail.vkt": "same", "trail.otb.vkt": None},
     {"trail.otb": b"\x00\x08\x02\x01\xa5\x5a",
      "trail.otb.": b"\x00\x08\x02\x01\xff\xff", "trail.vkt": BMP_VKT}),
    # One command never writes one output twice: a later source's output is
    # numbered, and its line says so.
    (["-o", "out", "in/logo.bmp", "folder/logo.bmp", "logo.bmp"], 0,
     [re.escape("in/logo.bmp: ") + in_folder("out", "logo.vkt") +
      re.escape(" already up to date, ") + NETWORK,
      re.escape("folder/logo.bmp: ") + in_folder("out", "logo (2).vkt") +
      " written \\(" + in_folder("out", "logo.vkt") +
      re.escape(" is an earlier file's output), ") + NETWORK,
      re.escape("logo.bmp: ") + in_folder("out", "logo (3).vkt") +
      " written \\(" + in_folder("out", "logo.vkt") +
      re.escape(" is an earlier file's output), ") + NETWORK],
     None, {"out/logo.vkt": "same", "out/logo (2).vkt": True,
            "out/logo (3).vkt": True},
     {"in/logo.bmp": BMP, "folder/logo.bmp": BMP, "out/logo.vkt": BMP_VKT}),
    # An output that already holds the conversion is left untouched.
    (["logo.bmp"], 0, [re.escape("logo.bmp: logo.vkt already up to date, ") + NETWORK],
     None, {"logo.vkt": "same"}, {"logo.vkt": BMP_VKT}),
    # A song that breaks off is written where no output is, replaces one
    # only with --force, and is otherwise kept out.
    (["broken.rtx"], 0,
     [r"broken\.rtx: broken\.dat written, .* \(the song breaks off, the notes before the fault kept\)"],
     None, {"broken.dat": True}, {"broken.rtx": BROKEN_SONG}),
    (["broken.rtx"], 1,
     [r"broken\.rtx: not converted, the song breaks off partway; old broken\.dat kept"],
     None, {"broken.dat": "same"}, {"broken.rtx": BROKEN_SONG, "broken.dat": b"older"}),
    (["--force", "broken.rtx"], 0, [r"broken\.rtx: broken\.dat written, .*"],
     None, {"broken.dat": {"magic": b"\x02\x4a\x3a"}},
     {"broken.rtx": BROKEN_SONG, "broken.dat": b"older"}),
    (["broken.bmp"], 1, [r"broken\.bmp: not converted, .*; old broken\.vkt kept"], None,
     {"broken.vkt": "same"}, {"broken.vkt": b"an earlier logo"}),
    (["logo.bmp"], 1, [r"logo\.bmp: not converted, the output is read-only; logo\.vkt left as it was"],
     None, {"logo.vkt": "same"}, {"logo.vkt": b"read-only"}, ["logo.vkt"]),
    (["plain"], 1, [r"plain: ignored, the name has no extension"], None, {"plain.vkt": None}),
    # A text whose first 1,024 bytes hold no tune is too large to read.
    (["long.txt"], 1, [r"long\.txt: not converted, too large to read \(more than 1,024 bytes\); .*"],
     None, {}, {"long.txt": b"x" * 3000}),
    # A name ending in a space is that file, there, and not its neighbour:
    # its type is ".txt ", which no loader takes.
    (["song.txt "], 1, [r'song\.txt : not converted, unknown type "\.txt "; .*'], None,
     {"song.dat": None, "song.txt": "same"}, {"song.txt ": TUNE, "song.txt": TUNE}),
    # Reasons name the cause: a type no loader takes, with its extension;
    # a folder where the output would go.
    (["notes.xyz"], 1, [r'notes\.xyz: not converted, unknown type "\.xyz"; nothing written'],
     None, {"notes.vkt": None}),
    (["shop.bmp"], 1, [r"shop\.bmp: not converted, the output is a folder; shop\.vkt left as it was"],
     None, {}),
    # -q prints only what was not converted.
    (["-q", "logo.bmp", "tune.txt"], 0, [], None, {"logo.vkt": True, "tune.dat": True}),
    (["--quiet", "logo.bmp", "photo.jpg", "tune.txt"], 1,
     [r"photo\.jpg: not converted, .*"], None, {"logo.vkt": True, "tune.dat": True}),
    (["-sq", "-f", "startup", "logo.bmp"], 0, [], None,
     {"logo.vkt": dict(written_vkt(538, 2), pixel_40_20=1)}),
    # "--" ends the options.
    (["--", "-dash.bmp"], 0, [converted("-dash.bmp", "-dash.vkt", NETWORK)], None,
     {"-dash.vkt": True}),
    # -o writes into another folder, under the source's name, not beside it.
    (["-o", "out", "logo.bmp", "旋律.txt"], 0,
     [converted("logo.bmp", "logo.vkt", NETWORK, folder="out"),
      converted("旋律.txt", "旋律.dat", TUNE_WORDS, folder="out")], None,
     {"out/logo.vkt": written_vkt(136, 0), "out/旋律.dat": True,
      "logo.vkt": None, "旋律.dat": None}),
    (["--output-dir=out/", "in/tune.txt"], 0,
     [re.escape("in/tune.txt: out/tune.dat written, " + TUNE_WORDS)], None,
     {"out/tune.dat": True, "in/tune.dat": None}, {"in/tune.txt": TUNE}),
    (["-o", "out", "broken.bmp"], 1, [r"broken\.bmp: not converted, .*kept"], None,
     {"out/broken.vkt": "same", "broken.vkt": None}, {"out/broken.vkt": b"earlier"}),
    # Renderings of each tune that loaded, beside the .dat or in -o's folder.
    (["--midi", "tune.txt"], 0,
     [converted("tune.txt", "tune.dat", TUNE_WORDS, r"; tune\.mid written")], None,
     {"tune.dat": True, "tune.mid": {"magic": b"MThd"}, "tune.wav": None}),
    (["--wav", "--midi", "-o", "out", "旋律.txt", "logo.bmp"], 0,
     [converted("旋律.txt", "旋律.dat", TUNE_WORDS,
                "; " + in_folder("out", "旋律.mid") + " written; " +
                in_folder("out", "旋律.wav") + " written", folder="out"),
      converted("logo.bmp", "logo.vkt", NETWORK, folder="out")], None,
     {"out/旋律.mid": {"magic": b"MThd"}, "out/旋律.wav": {"magic": b"RIFF"},
      "旋律.mid": None, "out/logo.mid": None, "out/logo.wav": None}),
    # No tune, no rendering.
    (["--midi", "--wav", "prose.txt"], 1, [r"prose\.txt: not converted, no tune in the text; nothing written"],
     None, {"prose.mid": None, "prose.wav": None}),
    # -t: each source as each type of its kind asked for, beside it.
    (["-t", "otb", "--to", "png", "-t", "txt", "logo.bmp", "tune.txt"], 1,
     [converted("logo.bmp", "logo.otb", NETWORK),
      converted("logo.bmp", "logo.png", NETWORK),
      r"tune\.txt: ignored, the output would be the source itself"], None,
     {"logo.otb": {"size": 4 + 14 * 9}, "logo.png": {"magic": b"\x89PNG\r\n"},
      "logo.vkt": None, "tune.txt": {"size": len(TUNE), "magic": TUNE},
      "tune.dat": None}),
    (["-t", "mid", "-t", "wav", "-t", "dat", "-t", "mid", "tune.txt"], 0,
     [converted("tune.txt", "tune.mid", TUNE_WORDS),
      converted("tune.txt", "tune.wav", TUNE_WORDS),
      converted("tune.txt", "tune.dat", TUNE_WORDS)], None,
     {"tune.mid": {"magic": b"MThd"}, "tune.wav": {"magic": b"RIFF"}}),
    (["-t", "txt", "-o", "out", "tune.txt"], 0,
     [converted("tune.txt", "tune.txt", TUNE_WORDS, folder="out")], None,
     {"out/tune.txt": {"size": 17, "magic": b"Tune::c5,e5,g5,2c"}}),
    (["-t", "nol", "--network", "244-05", "logo.bmp"], 0,
     [converted("logo.bmp", "logo.nol", NETWORK)], None,
     {"logo.nol": {"size": 1028, "magic": b"NOL\0\1\0\xf4\0\5\0"}}),
    # A stream back to text: its own .dat is read as a tune once a tune
    # type is asked for.
    (["-t", "txt", "-t", "dat", "tune.dat"], 1,
     [converted("tune.dat", "tune.txt", TUNE_WORDS),
      r"tune\.dat: ignored, the output would be the source itself"], None,
     {"tune.txt": {"magic": b"Tune::c5,e5,g5,2c"}, "tune.dat": "same"},
     {"tune.dat": bytes.fromhex("024a3a5151d5b99404000a450550610a22400001")}),
    # A logo the type cannot hold leaves the file there alone.
    (["--to=nsl", "logo.bmp"], 1,
     [r"logo\.bmp: logo\.nsl could not be written \(only an 84 × 48 startup "
      r"graphic is a startup logo file\).*"], None,
     {"logo.nsl": "same"}, {"logo.nsl": b"an earlier startup logo"}),
    # --midi and --wav go with the stream, not with other types.
    (["-t", "txt", "--midi", "-o", "out", "tune.txt"], 0,
     [converted("tune.txt", "tune.txt", TUNE_WORDS, folder="out")], None,
     {"out/tune.mid": None}),
    # Every type keeps the same rules: a later source of one command is
    # numbered, and a song that breaks off keeps an existing output.
    (["-t", "png", "-o", "out", "in/logo.bmp", "logo.bmp"], 0,
     [converted("in/logo.bmp", "logo.png", NETWORK, folder="out"),
      re.escape("logo.bmp: ") + in_folder("out", "logo (2).png") +
      " written \\(" + in_folder("out", "logo.png") +
      re.escape(" is an earlier file's output), ") + NETWORK],
     None, {"out/logo.png": {"magic": b"\x89PNG\r\n"},
            "out/logo (2).png": {"magic": b"\x89PNG\r\n"}},
     {"in/logo.bmp": BMP}),
    (["-t", "mid", "broken.rtx"], 1,
     [r"broken\.rtx: not converted, the song breaks off partway; old broken\.mid kept"],
     None, {"broken.mid": "same"}, {"broken.rtx": BROKEN_SONG, "broken.mid": b"older"}),
    (["-t", "gif", "logo.bmp"], 2, [], r"bad type 'gif' \(vkt, otb, nol, ngg, nsl, png, bmp, dat, txt, mid or wav\)",
     {"logo.gif": None}),
    (["-t", ".png", "logo.bmp"], 2, [], r"bad type '\.png'", {"logo.png": None}),
    (["--network", "244", "logo.bmp"], 2, [], r"bad network code '244'", {"logo.vkt": None}),
    (["--channel", "0", "tune.txt"], 2, [], r"bad channel '0' \(1 to 16\)", {"tune.dat": None}),
    (["--channel=17", "tune.txt"], 2, [], r"bad channel '17'", {"tune.dat": None}),
]


# Cases for one system only: names that Windows cannot hold, and "/?",
# which is help there and a file name elsewhere.
POSIX_CASES = [
    # Names with a control character or ": " are quoted as C quotes them,
    # so that a line stays one line and its first ": " ends the name.
    (["a\nb.bmp", "t: x.txt", "tab\there.bmp"], 0,
     [converted('"a\\nb.bmp"', '"a\\nb.vkt"', NETWORK),
      converted('"t: x.txt"', '"t: x.dat"', TUNE_WORDS),
      converted('"tab\\there.bmp"', '"tab\\there.vkt"', NETWORK)], None,
     {"a\nb.vkt": True, "t: x.dat": True, "tab\there.vkt": True},
     {"a\nb.bmp": BMP, "t: x.txt": TUNE, "tab\there.bmp": BMP}),
    (["/?"], 1, [r"/\?: ignored, no such file"], None, {}),
    # A name longer than the system takes is said to be so.
    (["x" * 300 + ".bmp"], 1, [r"x{300}\.bmp: not converted, name too long; nothing written"],
     None, {}),
]
WINDOWS_CASES = [
    (["/?"], 0, None, None, {}),
    # Names Windows keeps for devices, in any case and with any extension,
    # are neither opened nor written.
    (["CON.bmp", "nul.txt", "Com1.tar.bmp", "logo.bmp"], 1,
     [r"CON\.bmp: ignored, a name Windows keeps for a device",
      r"nul\.txt: ignored, a name Windows keeps for a device",
      r"Com1\.tar\.bmp: ignored, a name Windows keeps for a device",
      converted("logo.bmp", "logo.vkt", NETWORK)], None,
     {"CON.vkt": None, "nul.dat": None, "Com1.tar.vkt": None, "logo.vkt": True},
     {"CON.bmp": BMP, "nul.txt": TUNE, "Com1.tar.bmp": BMP}),
]


def sparse_bitmap(path, side=65535):
    """An 8-bit bitmap of side x side pixels whose rows are a hole in the
    file: seconds to stretch."""
    row = (side * 8 + 31) // 32 * 4
    offset = 14 + 40 + 4 * 256
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", (offset + row * side) & 0xFFFFFFFF,
                                    0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 0, 0, 2835,
                            2835, 256, 0))
        f.write(bytes([0xFF, 0xFF, 0xFF, 0]) + bytes(4 * 255))
        f.truncate(offset + row * side)


def check_lines_come_as_files_end():
    """In a pipe, a file's line comes as soon as the file is done, not when
    the program ends: the first line is read while the second file, which
    takes seconds, is still being converted."""
    with tempfile.TemporaryDirectory() as root:
        place_sources(root, {}, [])
        sparse_bitmap(os.path.join(root, "big.bmp"))
        program = subprocess.Popen(WRAPPER + [PROGRAM, "-s", "logo.bmp", "big.bmp"],
                                   cwd=root, env=ENV, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        try:
            first = program.stdout.readline().decode("utf-8")
            running = program.poll() is None
        finally:
            program.kill()
            program.wait()
        assert first.startswith("logo.bmp: logo.vkt written"), first
        assert running, "the first line came only when the program ended"


def check_full_output():
    """Standard output that cannot be written (a full disk): status 2 and
    one message on standard error, and the files are still converted."""
    with tempfile.TemporaryDirectory() as root:
        place_sources(root, {}, [])
        with open("/dev/full", "wb") as full:
            done = subprocess.run(WRAPPER + [PROGRAM, "logo.bmp", "tune.txt"],
                                  cwd=root, env=ENV, stdout=full,
                                  stderr=subprocess.PIPE, timeout=120)
        err = [l for l in done.stderr.decode("utf-8", "replace").splitlines()
               if l and not re.match(r"^[0-9a-f]{4}:|^wine:", l)]
        assert done.returncode == 2, f"status {done.returncode}"
        assert len(err) == 1 and err[0].startswith(
            "brassfinch-convert: standard output: "), err
        assert os.path.getsize(os.path.join(root, "logo.vkt")) == 136
        assert os.path.getsize(os.path.join(root, "tune.dat")) > 0


def check_json():
    """--json: one object per file, in order, that Python's own reader
    takes, with the fields a script needs."""
    with tempfile.TemporaryDirectory() as root:
        place_sources(root, {}, [])
        done = subprocess.run(WRAPPER + [PROGRAM, "--json", "--midi", "-f", "startup",
                                         "logo.bmp", "旋律.txt", "photo.jpg",
                                         "plain"],
                              cwd=root, env=ENV, capture_output=True, timeout=120)
        assert done.returncode == 1, f"status {done.returncode}"
        objects = [json.loads(line) for line in
                   done.stdout.decode("utf-8").splitlines()]
        assert [o["source"] for o in objects] == [
            "logo.bmp", "旋律.txt", "photo.jpg", "plain"], objects
        logo, tune, photo, plain = objects
        assert logo["outcome"] == "written" and logo["reason"] is None, logo
        assert logo["output"] == "logo.vkt", logo
        assert logo["kind"] == "startup graphic", logo
        assert logo["size"] == {"width": 84, "height": 48}, logo
        assert tune["kind"] == "ringtone" and tune["name"] == "Tune", tune
        assert tune["notes"] == 4 and tune["size"] == {"bytes": 20}, tune
        assert tune["renderings"] == [{"output": "旋律.mid", "written": True}], tune
        assert photo["outcome"] == "nothing written", photo
        assert photo["reason"] == "cut short", photo
        assert plain["outcome"] == "skipped" and plain["output"] is None, plain
        # The kind chosen, as the line names it.
        done = subprocess.run(WRAPPER + [PROGRAM, "--json", "-f", "group", "logo.bmp"],
                              cwd=root, env=ENV, capture_output=True, timeout=120)
        group = json.loads(done.stdout.decode("utf-8"))
        assert group["kind"] == "group graphic", group




def check_peers_read_what_is_written():
    """The pictures written are read by Pillow in their two colours, each
    pixel where the logo has it, and a MIDI file given converts to a tune
    whose MIDI rendering mido reads back with its notes."""
    with tempfile.TemporaryDirectory() as root:
        place_sources(root, {}, [])
        for lcd, off in ((False, (255, 255, 255)), (True, (0x66, 0xCC, 0x66))):
            done = subprocess.run(
                WRAPPER + [PROGRAM, "-t", "png", "-t", "otb", "-o", "out",
                           "logo.bmp"] + (["--lcd"] if lcd else []),
                cwd=root, env=ENV, capture_output=True, timeout=120)
            assert done.returncode == 0, done.stdout
            picture = Image.open(os.path.join(root, "out", "logo.png"))
            picture.load()
            assert picture.size == (72, 14), picture.size
            rgb = picture.convert("RGB")
            for y in range(14):
                for x in range(72):
                    want = (0, 0, 0) if x < 36 else off
                    assert rgb.getpixel((x, y)) == want, (x, y)
            # The bitmap is written from the .otb, its source being
            # logo.bmp itself.
            done = subprocess.run(
                WRAPPER + [PROGRAM, "-t", "bmp", "out/logo.otb"] +
                (["--lcd"] if lcd else []),
                cwd=root, env=ENV, capture_output=True, timeout=120)
            assert done.returncode == 0, done.stdout
            picture = Image.open(os.path.join(root, "out", "logo.bmp"))
            picture.load()
            assert picture.size == (72, 14) and picture.mode == "P", picture
            rgb = picture.convert("RGB")
            assert rgb.getpixel((0, 0)) == (0, 0, 0)
            assert rgb.getpixel((71, 13)) == off
        song = mido.MidiFile(type=0, ticks_per_beat=480)
        track = mido.MidiTrack()
        track.append(mido.MetaMessage("track_name", name="Peer"))
        for key in (60, 64, 67):
            track.append(mido.Message("note_on", note=key, velocity=90, time=0))
            track.append(mido.Message("note_off", note=key, velocity=0, time=480))
        song.tracks.append(track)
        song.save(os.path.join(root, "peer.midi"))
        done = subprocess.run(WRAPPER + [PROGRAM, "--midi", "peer.midi"],
                              cwd=root, env=ENV, capture_output=True, timeout=120)
        assert done.returncode == 0, done.stdout
        assert b"peer.dat written, Peer: 3 notes" in done.stdout, done.stdout
        # The rendering is the stream's own file name: peer.mid.
        back = mido.MidiFile(os.path.join(root, "peer.mid"))
        keys = [m.note for m in back if m.type == "note_on" and m.velocity]
        assert keys == [60, 64, 67], keys


CHECKS = [check_lines_come_as_files_end, check_full_output, check_json,
          check_peers_read_what_is_written]


def place_sources(root, extra, read_only):
    for folder in FOLDERS:
        os.mkdir(os.path.join(root, folder))
    for name, data in list(SOURCES.items()) + list(extra.items()):
        with open(os.path.join(root, name), "wb") as f:
            f.write(data)
    for name in read_only:
        os.chmod(os.path.join(root, name), stat.S_IRUSR | stat.S_IRGRP)


def check_file(root, name, want, before):
    path = os.path.join(root, name)
    if want is None:
        assert not os.path.exists(path), f"{name} was written"
        return
    assert os.path.isfile(path), f"{name} is missing"
    with open(path, "rb") as f:
        data = f.read()
    if want == "same":
        assert data == before, f"{name} changed: {data[:40]!r}"
    elif want is True:
        assert data, f"{name} is empty"
    else:
        if "size" in want:
            assert len(data) == want["size"], f"{name}: {len(data)} bytes"
        if "kind" in want:
            assert data[5] == want["kind"], f"{name}: kind {data[5]}"
        if "magic" in want:
            assert data.startswith(want["magic"]), f"{name}: {data[:8]!r}"
        if "pixel_40_20" in want:
            # 10-byte head, rows of 11 bytes, the leftmost pixel in the top bit.
            byte = data[10 + 20 * 11 + 40 // 8]
            assert (byte >> (7 - 40 % 8)) & 1 == want["pixel_40_20"], \
                f"{name}: pixel (40, 20) is {(byte >> 7) & 1}"


def run_case(case):
    args, status, lines, error, files = case[:5]
    if callable(lines):
        lines = lines()
    extra = case[5] if len(case) > 5 else {}
    read_only = case[6] if len(case) > 6 else []
    with tempfile.TemporaryDirectory() as root:
        place_sources(root, extra, read_only)
        done = subprocess.run(WRAPPER + [PROGRAM] + args, cwd=root, env=ENV,
                              capture_output=True, timeout=120)
        out = done.stdout.decode("utf-8").replace("\r\n", "\n")
        err = done.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
        # Wine says things of its own on standard error.
        if WRAPPER:
            err = "\n".join(l for l in err.split("\n")
                            if l and not re.match(r"^[0-9a-f]{4}:|^wine:", l))
        assert done.returncode == status, \
            f"status {done.returncode}, not {status}\n{out}{err}"
        printed = out.split("\n")[:-1] if out else []
        if status == 0 and args and args[0] in ("--help", "/?"):
            assert USAGE.search(out), out
        elif lines is not None:
            assert len(printed) == len(lines), f"printed {printed}"
            for line, pattern in zip(printed, lines):
                assert re.fullmatch(pattern, line), f"{line!r} !~ {pattern!r}"
        if error is None:
            assert not err.strip(), f"standard error: {err}"
        else:
            assert re.search(error, err), f"standard error: {err}"
            assert USAGE.search(err), f"no usage line: {err}"
        if status == 2:
            # Nothing converted: the folder holds only what was placed.
            made = [n for n in os.listdir(root)
                    if n not in SOURCES and n not in FOLDERS]
            assert not made, f"written on a usage error: {made}"
        for name, want in files.items():
            check_file(root, name, want, extra.get(name))


def main(argv, env=None):
    """Runs every case; 0 when all went as expected."""
    global PROGRAM, VERSION, WRAPPER, ENV
    PROGRAM = os.path.abspath(argv[0])
    VERSION = argv[1]
    WRAPPER = list(argv[2:])
    ENV = env
    failures = 0
    cases = CASES + (WINDOWS_CASES if WRAPPER else POSIX_CASES)
    for case in cases:
        try:
            run_case(case)
            print("ok  ", case[0])
        except Exception:  # noqa: BLE001 - every case is reported
            failures += 1
            print("FAIL", case[0])
            traceback.print_exc()
    for check in CHECKS:
        try:
            check()
            print("ok  ", check.__name__)
        except Exception:  # noqa: BLE001 - every check is reported
            failures += 1
            print("FAIL", check.__name__)
            traceback.print_exc()
    total = len(cases) + len(CHECKS)
    print(f"{total - failures} of {total} command lines as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
