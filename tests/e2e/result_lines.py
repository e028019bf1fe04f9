"""What the Linux and the Windows list tests share: a drop of three files
from two folders, one of which is not converted; the lines read from
screenshots, the whole path from the tooltip the pointer brings up on a
line, the clipboard after Ctrl+C and the context menu's "Copy all", and
the list with "Not converted only" on and off again. Both windows offer the
same context menu: "Save as...", "Copy", "Copy all", "Not converted only",
so that Up picks the last item and Up Up the one before it, whichever
items are usable."""

import os
import re
import subprocess
import time

from PIL import Image, ImageOps
from Xlib import X, display, error

import harness
from harness.checks import check, step, wait_for, write
from harness.drag import drop
from harness.fixtures import logo_pattern, one_bit_bitmap
from harness.screen import read_lines, screenshot, wait_read
from harness.window import click, press_key, xdotool

SUMMARY = "3 files: 2 converted, 1 not converted"


def clipboard():
    """The text the X clipboard holds now, its line ends as "\\n"."""
    result = subprocess.run(["xclip", "-o", "-selection", "clipboard"],
                            capture_output=True, timeout=10)
    if result.returncode != 0:
        return ""
    return result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")


def starts(line, folder, name):
    """Whether an OCR'd line starts with the folder and then the name, the
    separator between them as read; the list's frame may be read as a
    character before them."""
    at = line.find(folder)
    return 0 <= at <= 2 and name in line[at:at + len(folder) + 2 + len(name)]


def readable(image):
    """The picture in greys as OCR reads best, dark ink on white whatever
    the colours: each pixel as far from white as it is from its row's most
    common grey, so that the chosen line's light text on its dark band
    reads as the others do; dotted rows (the focus's frame, ink every
    other pixel) are left out."""
    grey = image.convert("L")
    width, height = grey.size
    pixels = grey.load()
    for y in range(height):
        row = [pixels[x, y] for x in range(width)]
        background = max(set(row), key=row.count)
        ink = [abs(value - background) for value in row]
        turns = sum((ink[x] > 64) != (ink[x + 1] > 64)
                    for x in range(width - 1))
        dotted = turns > width * 3 // 4
        for x in range(width):
            pixels[x, y] = 255 if dotted else 255 - ink[x]
    return grey.convert("RGB")


def tooltip_window():
    """The tooltip on the screen: a window shown over the others (override
    redirect) of one line's height, as both toolkits make tooltips; None
    when there is none."""
    connection = display.Display()
    try:
        for child in connection.screen().root.query_tree().children:
            try:
                attributes = child.get_attributes()
                geometry = child.get_geometry()
            except error.XError:
                continue
            if (attributes.map_state == X.IsViewable and
                    attributes.override_redirect and
                    8 < geometry.height < 60 and geometry.width > 40):
                return child.id
        return None
    finally:
        connection.close()


class LinesScenario:
    def __init__(self, folder):
        self.folder = folder
        for sub in ("alpha", "beta"):
            os.makedirs(os.path.join(folder, sub))
        picture = one_bit_bitmap(logo_pattern())
        write(self.path("alpha", "shop.bmp"), picture)
        write(self.path("beta", "notes.doc"), b"not a picture\n")
        write(self.path("beta", "wave.bmp"), picture)

    def path(self, *names):
        return os.path.join(self.folder, *names)

    def read_list(self, window, rect, keep_as):
        shot = harness.artifact(keep_as)
        return read_lines(readable(screenshot(window, shot)), rect)

    def menu(self, window, at, keys):
        """Opens the list's context menu over `at` and picks an item with
        `keys`."""
        xdotool("mousemove", "--window", window, at[0], at[1], "click", "3")
        time.sleep(0.8)
        for key in keys:
            xdotool("key", key)
            time.sleep(0.1)
        xdotool("key", "Return")
        # The pointer leaves the list, so that no tooltip covers it.
        xdotool("mousemove", "0", "0")
        time.sleep(0.5)

    def run(self, window, list_rect, first_line, name, sep,
            shown=lambda path: path):
        """The scenario in the window: `list_rect` is its list, `first_line`
        a point on the list's first line, `name` starts the screenshots'
        names, `sep` is the separator of its paths and `shown` gives the
        path the window shows for one of this machine's."""
        step("a drop from two folders: each line names its folder")
        drop(window, [self.path("alpha", "shop.bmp"),
                      self.path("beta", "notes.doc"),
                      self.path("beta", "wave.bmp")])
        for output in (("alpha", "shop.vkt"), ("beta", "wave.vkt")):
            wait_for(lambda: os.path.exists(self.path(*output)),
                     os.path.join(*output))
        lines = wait_read(
            lambda: self.read_list(window, list_rect, name + "-lines.png"),
            # Every line: a list still being painted shows only some.
            lambda lines: len(lines) >= 4 and any(SUMMARY.lower() in line
                                                  for line in lines),
            "the drop's lines and summary", timeout=20)
        check(len(lines) >= 4, "four lines: %s" % lines)
        check(starts(lines[0], "alpha", "shop.bmp") and
              starts(lines[1], "beta", "notes.doc") and
              "not converted" in lines[1] and
              starts(lines[2], "beta", "wave.bmp"),
              "lines without their folders: %s" % lines)

        step("the pointer on the first line: its whole path in a tooltip")
        for dx in range(0, 10, 2):
            xdotool("mousemove", "--window", window, first_line[0] + dx,
                    first_line[1])
            time.sleep(0.05)
        whole = shown(self.path("alpha", "shop.bmp")).lower()

        def read_tip():
            tip = tooltip_window()
            if not tip:
                return []
            shot = harness.artifact(name + "-lines-tooltip.png")
            result = subprocess.run(
                ["import", "-silent", "-window", str(tip), shot])
            if result.returncode != 0:
                return []
            # A white margin round it: OCR loses letters at an image's edge.
            image = ImageOps.expand(Image.open(shot).convert("RGB"),
                                    border=12, fill=(255, 255, 255))
            return read_lines(image, (0, 0) + image.size, one_line=True)

        # The whole path: the test's own folder and on to the file, each
        # separator as it is read (OCR takes a backslash for an "i"). Under
        # Wine the tip's right edge cuts into the last letter, which OCR then
        # reads as a stroke, other letters or a comma, the dot before it at
        # times as a space ("shop.bm|", "shop bm,", "shop.bmy,", "shop.brr").
        wait_read(read_tip,
                  lambda lines: any(re.search(
                      r"brass.+files.{1,2}alpha.{1,2}shop[. ]?b.{0,3}$", line)
                      for line in lines),
                  "the tooltip with %s" % whole, timeout=15, pause=0.5)
        xdotool("mousemove", "0", "0")
        time.sleep(0.5)

        step("Ctrl+C: the chosen line on the clipboard")
        click(window, first_line)
        time.sleep(0.3)
        press_key(window, "ctrl+c")
        text = wait_read(clipboard, lambda text: text.endswith("\n"),
                         "the clipboard after Ctrl+C")
        check(text.count("\n") == 1 and
              text.startswith("alpha" + sep + "shop.bmp: shop.vkt written"),
              "Ctrl+C copied %r" % text)

        step("the context menu's Copy all: every line")
        self.menu(window, first_line, ["Up", "Up"])
        text = wait_read(clipboard, lambda text: text.count("\n") == 4,
                         "the clipboard after Copy all")
        copied = text.split("\n")
        check(copied[0].startswith("alpha" + sep + "shop.bmp: ") and
              copied[1].startswith("beta" + sep + "notes.doc: not converted")
              and copied[2].startswith("beta" + sep + "wave.bmp: ") and
              copied[3] == SUMMARY and copied[4] == "",
              "Copy all copied %r" % text)

        step("Not converted only: the failure and the summary")
        self.menu(window, first_line, ["Up"])
        lines = wait_read(
            lambda: self.read_list(window, list_rect,
                                   name + "-lines-not-converted.png"),
            lambda lines: len(lines) == 2 and SUMMARY.lower() in lines[1],
            "the list without converted files")
        check(len(lines) == 2 and starts(lines[0], "beta", "notes.doc") and
              SUMMARY.lower() in lines[1],
              "not converted only shows %s" % lines)
        self.menu(window, first_line, ["Up", "Up"])
        text = wait_read(clipboard, lambda text: text.count("\n") == 2,
                         "the clipboard after Copy all of the failures")
        check(text.startswith("beta" + sep + "notes.doc: not converted") and
              text.endswith("\n" + SUMMARY + "\n"),
              "Copy all of the failures copied %r" % text)

        step("Not converted only again: every line is back")
        self.menu(window, first_line, ["Up"])
        lines = wait_read(
            lambda: self.read_list(window, list_rect, name + "-lines.png"),
            lambda lines: len(lines) >= 4, "every line again")
        check(starts(lines[0], "alpha", "shop.bmp") and
              starts(lines[2], "beta", "wave.bmp"),
              "every line again shows %s" % lines)
