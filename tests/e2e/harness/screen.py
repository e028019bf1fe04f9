"""What a window shows, read back from its screenshots: a logo drawn as the
handset shows it, pixel for pixel, and lines of text by OCR (tesseract).
"""

import os
import re
import shutil
import subprocess
import tempfile
import time

from PIL import Image

from .checks import check

GREEN = (0x66, 0xCC, 0x66)
BLACK = (0, 0, 0)


def screenshot(window, path, ready=lambda image: True, settled=False,
               timeout=10):
    """The window's pixels (an RGB image, also saved at `path`) once `ready`
    holds for them, or the last ones after `timeout` seconds. With
    `settled` the window must have been painted, and painted through: two
    shots in a row alike, with more than two colours (on a busy machine
    the controls can still be coming when the first colours show); it
    fails when the window never is."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        subprocess.run(["import", "-silent", "-window", str(window), path],
                       check=True)
        image = Image.open(path).convert("RGB")
        if settled:
            painted = image.getcolors(2) is None
            pixels = image.tobytes() if painted else None
            if painted and pixels == last and ready(image):
                return image
            check(time.monotonic() < deadline,
                  "the window was never painted as awaited")
            last = pixels
            time.sleep(0.1)
            continue
        if ready(image) or time.monotonic() > deadline:
            return image
        time.sleep(0.05)


def crop(image, rect):
    """The pixels of a part of the image, as bytes to compare."""
    x, y, width, height = rect
    return image.crop((x, y, x + width, y + height)).tobytes()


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


def read_lines(image, rect, one_line=False):
    """The text of a part of the window, by OCR, scaled up three times,
    lower-cased, one entry per line read. `one_line` reads the part as a
    single line, as for a button's label, which OCR passes over when it
    looks for a page of text."""
    x, y, width, height = rect
    part = image.crop((x, y, x + width, y + height))
    part = part.resize((width * 3, height * 3), Image.LANCZOS)
    with tempfile.TemporaryDirectory(prefix="brassfinch-ocr-") as work:
        path = os.path.join(work, "ocr.png")
        part.save(path)
        mode = ["--psm", "7"] if one_line else []
        text = subprocess.run(["tesseract", path, "-"] + mode,
                              capture_output=True, text=True,
                              check=True).stdout
    return [line.lower() for line in text.splitlines() if line.strip()]


def read_words(image_path, rect):
    """The words in one line of a saved screenshot, case kept: the part
    cropped and enlarged three times by ImageMagick, then read as a
    single line."""
    x, y, width, height = rect
    with tempfile.TemporaryDirectory(prefix="brassfinch-ocr-") as work:
        part = os.path.join(work, "part.png")
        subprocess.run(["convert", image_path, "-crop",
                        "%dx%d+%d+%d" % (width, height, x, y), "+repage",
                        "-resize", "300%", part], check=True)
        return subprocess.run(["tesseract", part, "stdout", "--psm", "7"],
                              check=True, capture_output=True,
                              text=True).stdout.split()


def watch_lines(window, rect, done, keep_as, work, since=None, timeout=60):
    """Reads the part of the window again and again until `done()` holds
    (or `timeout` seconds pass): the first line read each time there was
    text, with the seconds since `since` (a monotonic time; by default the
    watch's start). The first screenshot that showed text is kept as the
    artefact `keep_as`."""
    started = time.monotonic() if since is None else since
    seen = []
    shot = os.path.join(work, "watched.png")
    while not done() and time.monotonic() - started < timeout:
        shown = read_lines(screenshot(window, shot), rect)
        if shown:
            seen.append((time.monotonic() - started, shown[0]))
            if len(seen) == 1:
                shutil.copy(shot, keep_as)
    return seen


def wait_read(read, accept, what, timeout=10, pause=0.1):
    """Calls `read()` for a text until `accept` takes it; returns the text,
    or fails with the last one read after `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        text = read()
        if accept(text):
            return text
        check(time.monotonic() < deadline,
              "%s: the window reads %r" % (what, text))
        time.sleep(pause)


def check_progress_seen(seen):
    """A progress line of the long conversion's one file among the lines
    watched: words, not the whole line, as "1 of" can read as "lof"; the
    count of rows in thousands, its comma as read or lost."""
    check(any(all(word in text for word in ("file", "of 1,", "rows")) and
              re.search(r"of 65[,.]?535", text)
              for _, text in seen),
          "no progress line during the conversion: %s" % seen)


def lines_shown(lines, expected):
    """Whether each entry of `expected`, a tuple of words, is on one line
    of `lines`."""
    return all(any(all(word in line for word in words) for line in lines)
               for words in expected)


def shows_lines(rect, expected):
    """A screenshot test: each entry of `expected` is on one line read from
    `rect`. A window still painting its list shows some of its lines, or
    none, for a moment (under Wine on a busy machine, long enough for a
    screenshot)."""
    return lambda image: lines_shown(read_lines(image, rect), expected)


def check_lines_shown(lines, expected):
    """Each entry of `expected`, a tuple of words, is on one line read."""
    for words in expected:
        check(lines_shown(lines, [words]),
              "no line on screen with %s; read: %s" % (words, lines))


def tab_until_focused(window, rect, before, shot, what, most=20):
    """Presses Tab until the control at `rect` (pixels) is drawn otherwise
    than in `before`, a screenshot taken while another control had the
    focus: it has the focus now. Screenshots go to `shot`; `most` Tabs at
    the most."""
    from .window import press_key
    for _ in range(most):
        press_key(window, "Tab")
        time.sleep(0.3)
        if crop(screenshot(window, shot, settled=True), rect) != crop(
                before, rect):
            return
    check(False, "%d Tabs did not reach %s" % (most, what))


def check_underlined(image, rect, what):
    """The label in `rect` has one letter underlined, as an access key is
    marked: the lowest row of dark pixels is a single short run (under
    one letter), not the feet of several letters. For labels whose letters
    have no descenders."""
    x, y, width, height = rect
    pixels = image.load()
    lowest = None
    for row in range(y, y + height):
        dark = [sum(pixels[column, row]) < 3 * 128
                for column in range(x, x + width)]
        if any(dark):
            lowest = dark
    check(lowest is not None, "no text in %s" % what)
    runs = []
    for column, on in enumerate(lowest):
        if on and (column == 0 or not lowest[column - 1]):
            runs.append(1)
        elif on:
            runs[-1] += 1
    check(len(runs) == 1 and 2 <= runs[0] <= height,
          "no letter of %s is underlined (dark runs %s in its lowest row)" %
          (what, runs))


def check_frame_kept(before, after, rect, what, thickness=2):
    """The frame of `rect` (its outer `thickness` pixels all round) looks
    the same in both screenshots: what was drawn inside between them, long
    lines among it, stayed inside."""
    x, y, width, height = rect
    ring = [(x, y, width, thickness), (x, y + height - thickness, width,
                                       thickness),
            (x, y, thickness, height), (x + width - thickness, y, thickness,
                                        height)]
    for part in ring:
        check(crop(before, part) == crop(after, part),
              "%s: something was drawn over its frame at %s" % (what, part))


def picture_rows(width, height):
    """Rows of "0" and "1" for a picture of the size: diagonal stripes and
    a clear border, so that the background's extent is the logo's."""
    return ["".join("1" if 0 < x < width - 1 and 0 < y < height - 1 and
                    (x + 2 * y) % 7 == 0 else "0" for x in range(width))
            for y in range(height)]
