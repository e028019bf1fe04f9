"""Files to drop, made in the test: pictures of known pixels, logos in the
native format, tunes, and a picture that takes seconds to convert."""

import os
import struct
import subprocess

from .checks import check

# An OTA bitmap of 8 x 2; "Auto" makes it a 72 x 14 logo with these two
# rows at the top, "Startup graphic" an 84 x 48 one.
OTA_8X2 = bytes([0x00, 8, 2, 1, 0xA5, 0x5A])
OTA_8X2_AUTO = (b"VKT \x01\x00\x00\x48\x0e\x01" + b"\xa5" + bytes(8) +
                b"\x5a" + bytes(8) + bytes(12 * 9))
OTA_8X2_STARTUP = (b"VKT \x01\x02\x00\x54\x30\x01" + b"\xa5" + bytes(10) +
                   b"\x5a" + bytes(10) + bytes(46 * 11))
# A network logo of 72 x 14, its top-left pixel black: dropped as a native
# file, it converts to itself.
SMALL_LOGO = b"VKT \x01\x00\x00\x48\x0e\x01\x80" + bytes(14 * 9 - 1)
# A short tune, with every kind of field.
TUNE = b"Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10"
# Half a minute of notes, to be stopped long before their end: however
# slowly a busy machine reads the screen before it presses Stop, the tune
# would still be playing.
LONG_TUNE = b"Long:d=4,o=5,b=63:" + b",".join([b"c", b"e", b"g", b"c6"] * 9)
# Its 36 quarter notes at 63 beats a minute.
LONG_TUNE_SECONDS = 36 * 60 / 63


def native_file(kind, width, height, pattern):
    """A logo file of the native format, its rows a pattern of bytes."""
    row_bytes = (width - 1) // 8 + 1
    rows = bytes((pattern * (y + 1) + x) & 0xFF
                 for y in range(height) for x in range(row_bytes))
    return b"VKT \x01" + bytes([kind, 0, width, height, 1]) + rows


def logo_pattern():
    """72 x 14 rows of "0" and "1": a block at the top left, a diagonal, a
    bar at the bottom right, a lone pixel near the top right; the border
    left clear, so that the background's extent is the logo's."""
    rows = []
    for y in range(14):
        row = ""
        for x in range(72):
            on = ((2 <= x < 12 and 2 <= y < 5) or x == 20 + y or
                  (60 <= x < 70 and 10 <= y < 12) or
                  (x == 40 and 1 <= y < 13) or (x, y) == (70, 1))
            row += "1" if on and 0 < x < 71 and 0 < y < 13 else "0"
        rows.append(row)
    return rows


def one_bit_bitmap(rows):
    """A bottom-up one-bit bitmap file: index 0 black, index 1 white."""
    width, height = len(rows[0]), len(rows)
    stride = (width + 31) // 32 * 4
    pixels = b""
    for row in reversed(rows):
        line = bytearray(stride)
        for x, c in enumerate(row):
            if c == "0":
                line[x // 8] |= 0x80 >> (x % 8)
        pixels += bytes(line)
    offset = 14 + 40 + 8
    le = lambda value, size: value.to_bytes(size, "little", signed=True)
    return (b"BM" + le(offset + len(pixels), 4) + le(0, 4) + le(offset, 4) +
            le(40, 4) + le(width, 4) + le(height, 4) + le(1, 2) + le(1, 2) +
            le(0, 4) + le(len(pixels), 4) + le(2835, 4) + le(2835, 4) +
            le(2, 4) + le(0, 4) + b"\x00\x00\x00\x00\xff\xff\xff\x00" +
            pixels)


def sparse_bitmap(path, side=65535):
    """An 8-bit bitmap of side x side background pixels whose rows are a
    hole in the file: four gigabytes that take no room, and seconds to
    stretch, as every pixel's colour is looked up. (A one-bit picture of
    that size stretches in a fraction of a second, by counting bits.)"""
    row = (side * 8 + 31) // 32 * 4
    offset = 14 + 40 + 4 * 256
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", (offset + row * side) & 0xFFFFFFFF,
                                    0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 0, 0, 2835,
                            2835, 256, 0))
        f.write(bytes([0xFF, 0xFF, 0xFF, 0]) + bytes(4 * 255))
        f.truncate(offset + row * side)


def long_bitmap(path, width=12000, height=65535):
    """A bitmap that takes seconds to stretch on any machine: 32-bit pixels
    of ten bits a channel, whose rows are a hole in the file (3 GB that
    take no room). Such pixels are unpacked one by one on one thread, as
    the file is read in order; bitmaps stored as the scaler sums them (the
    8-bit one of sparse_bitmap) are read in bands over every core, and end
    in a second or two where there are many."""
    row = width * 4
    offset = 14 + 40 + 12
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", (offset + row * height) &
                                    0xFFFFFFFF, 0, 0, offset))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 3, 0,
                            2835, 2835, 0, 0))
        f.write(struct.pack("<III", 0x3FF00000, 0x000FFC00, 0x000003FF))
        f.truncate(offset + row * height)


def grey_jpeg(width=168, height=96, grey=150):
    """A flat grey photo through cjpeg: level 600 of 1020, all background
    by the threshold, about two dots in five when dithered."""
    ppm = b"P6\n%d %d\n255\n" % (width, height) + bytes([grey]) * (
        3 * width * height)
    return subprocess.run(["cjpeg", "-quality", "95"], input=ppm,
                          stdout=subprocess.PIPE, check=True).stdout


def vkt_rows(data):
    """The logo of a native file as rows of "0" and "1"."""
    width, height = data[7], data[8]
    row_bytes = (width - 1) // 8 + 1
    rows = []
    for y in range(height):
        row = data[10 + y * row_bytes:10 + (y + 1) * row_bytes]
        rows.append("".join("1" if row[x // 8] >> (7 - x % 8) & 1 else "0"
                            for x in range(width)))
    return rows


def dot_share(rows):
    """The share of a logo's pixels that are on."""
    return sum(c == "1" for row in rows for c in row) / (
        len(rows) * len(rows[0]))


def long_drop(folder, count, old_output):
    """`count` pictures that each take seconds to stretch (huge1.bmp, ...,
    made by long_bitmap), each beside an output of an earlier conversion
    holding `old_output`; their paths, in order."""
    paths = []
    for number in range(1, count + 1):
        path = os.path.join(folder, "huge%d.bmp" % number)
        long_bitmap(path)
        with open(path[:-4] + ".vkt", "wb") as f:
            f.write(old_output)
        paths.append(path)
    return paths


def check_abandoned(paths, old_output):
    """After Close during a long drop: each picture's output is either its
    old one (abandoned, or never started) or a whole logo written before
    Close, never anything between; the last was never started."""
    outputs = []
    for path in paths:
        with open(path[:-4] + ".vkt", "rb") as f:
            outputs.append(f.read())
    check(all(o == old_output or (o.startswith(b"VKT \x01") and
                                  len(o) == 10 + 48 * 11)
              for o in outputs),
          "an abandoned file's old output changed")
    check(outputs[-1] == old_output, "the last picture was converted too")
