#!/usr/bin/env python3
"""Checks a thumbnail's pixels: a PNG of an 84 x 48 logo whose left 42
columns are black, drawn at a whole zoom in black and the handset's green.

    check_thumbnail.py PNG SIZE
"""
import struct
import sys
import zlib

GREEN = (0x66, 0xCC, 0x66)
BLACK = (0, 0, 0)


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit(f"{path}: depth {depth}, colour type {colour}, interlace "
                 f"{interlace}: not 8-bit RGB")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + pred) & 255
        rows.append([tuple(line[x * channels:x * channels + 3])
                     for x in range(width)])
        previous = line
    return width, height, rows


def main():
    path, size = sys.argv[1], int(sys.argv[2])
    width, height, rows = read_png(path)
    zoom = max(1, min(size // 84, size // 48))
    if (width, height) != (84 * zoom, 48 * zoom):
        sys.exit(f"{path}: {width} x {height}, not 84 x 48 at zoom {zoom}")
    for y in range(height):
        for x in range(width):
            want = BLACK if x // zoom < 42 else GREEN
            if rows[y][x] != want:
                sys.exit(f"{path}: pixel ({x}, {y}) is {rows[y][x]}, not {want}")
    print(f"thumbnail: {width} x {height}, an 84 x 48 logo at zoom {zoom}, "
          "black and green where they belong")


main()
