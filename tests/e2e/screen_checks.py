"""What a window shows, read back from its screenshots: a logo drawn as the
handset shows it, pixel for pixel, and lines of text by OCR. Shared by the
end-to-end tests of both window programs.
"""

import os
import select
import subprocess
import time

from PIL import Image

GREEN = (0x66, 0xCC, 0x66)
BLACK = (0, 0, 0)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def start_xvfb(log_path, screen="1280x1024x24", *args):
    """Starts a private Xvfb that picks a free display itself; returns the
    process and the display's name once it accepts clients."""
    read_end, write_end = os.pipe()
    log = open(log_path, "ab")
    process = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
         "-nolisten", "tcp"] + list(args),
        pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n"):
        left = deadline - time.monotonic()
        check(left > 0 and select.select([read_end], [], [], left)[0],
              "Xvfb did not start")
        chunk = os.read(read_end, 16)
        check(chunk, "Xvfb ended at start")
        number += chunk
    os.close(read_end)
    return process, ":" + number.decode().strip()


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


def screenshot(window, path, ready=lambda image: True):
    """The window's pixels once `ready` holds for them (within 10 s)."""
    deadline = time.monotonic() + 10
    while True:
        subprocess.run(["import", "-silent", "-window", str(window), path],
                       check=True)
        image = Image.open(path).convert("RGB")
        if ready(image) or time.monotonic() > deadline:
            return image
        time.sleep(0.05)


def green_box(image):
    """Left, top, width and height of the logo background on screen, or
    None."""
    width, height = image.size
    pixels = image.load()
    greens = [(x, y) for y in range(height) for x in range(width)
              if pixels[x, y] == GREEN]
    if not greens:
        return None
    left = min(x for x, _ in greens)
    top = min(y for _, y in greens)
    return (left, top, max(x for x, _ in greens) - left + 1,
            max(y for _, y in greens) - top + 1)


def shows_logo_of(rows):
    """A screenshot test: the background on screen has the logo's shape."""
    def ready(image):
        box = green_box(image)
        return bool(box) and box[2] * len(rows) == box[3] * len(rows[0])
    return ready


def check_logo_shown(image, rows):
    """The logo, every pixel a square of one colour, at a whole zoom of at
    least 2; returns the zoom."""
    pixels = image.load()
    box = green_box(image)
    check(box, "no logo background on screen")
    left, top, shown_width, shown_height = box
    zoom = shown_width // len(rows[0])
    check(shown_width == zoom * len(rows[0]) and
          shown_height == zoom * len(rows),
          "the logo is shown %d x %d, no whole zoom of %d x %d" % (
              shown_width, shown_height, len(rows[0]), len(rows)))
    check(zoom >= 2, "the logo is shown at zoom %d" % zoom)
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            want = BLACK if c == "1" else GREEN
            for dy in range(zoom):
                for dx in range(zoom):
                    got = pixels[left + x * zoom + dx, top + y * zoom + dy]
                    check(got == want, "logo pixel (%d, %d) shows %s, not %s"
                          % (x, y, got, want))
    return zoom


def read_lines(image, rect, work, one_line=False):
    """The text of a part of the window, by OCR, scaled up three times.
    `one_line` reads the part as a single line, as for a button's label,
    which OCR passes over when it looks for a page of text."""
    x, y, width, height = rect
    part = image.crop((x, y, x + width, y + height))
    part = part.resize((width * 3, height * 3), Image.LANCZOS)
    path = os.path.join(work, "ocr.png")
    part.save(path)
    mode = ["--psm", "7"] if one_line else []
    text = subprocess.run(["tesseract", path, "-"] + mode, capture_output=True,
                          text=True, check=True).stdout
    return [line.lower() for line in text.splitlines() if line.strip()]


def check_lines_shown(lines, expected):
    for words in expected:
        check(any(all(word in line for word in words) for line in lines),
              "no line on screen with %s; read: %s" % (words, lines))


