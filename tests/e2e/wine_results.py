"""The Windows program's results area under Wine, read back from
screenshots: the preview of a dropped 72 x 14 logo pixel for pixel and the
lines of a drop by OCR. Called by wine_tests.py with its running window;
keeps windows-results.png in the artefacts.
"""

import os
import shutil
import time

from screen_checks import (check, check_lines_shown, check_logo_shown,
                           logo_pattern, one_bit_bitmap, read_lines,
                           screenshot, shows_logo_of)
from long_jobs import sparse_bitmap
from wine_tests import click, drop, read, wait_for, write

# The list of results and the progress line in dialog units: below the
# template's controls, across the grown dialog.
LIST_UNITS = (10, 106, 350, 92)
PROGRESS_UNITS = (10, 200, 350, 9)


def check_results(window, layout, work, artifacts):
    """Expects the window as the steps before leave it: "Startup graphic"
    and "Stretch to fit" checked, which this puts back to "Auto" and
    unchecked."""
    click(window, layout.centre(1005))
    click(window, layout.centre(1004))
    files = os.path.join(work, "results")
    os.makedirs(files)
    rows = logo_pattern()
    write(os.path.join(files, "pattern.bmp"), one_bit_bitmap(rows))
    broken = b"VKT \x01\x00\x00\x48"
    write(os.path.join(files, "broken.vkt"), broken)
    write(os.path.join(files, "melody.txt"),
          b"Melody:d=4,o=5,b=100:c,d,e,f,g")
    # The picture last, so that its logo is the one previewed.
    drop(window, [os.path.join(files, name) for name in
                  ("broken.vkt", "melody.txt", "pattern.bmp")])
    wait_for(lambda: os.path.exists(os.path.join(files, "pattern.vkt")),
             "pattern.vkt")
    shot = os.path.join(artifacts, "windows-results.png")
    image = screenshot(window, shot, shows_logo_of(rows))
    zoom = check_logo_shown(image, rows)
    print("the logo at zoom %d" % zoom)
    x, y, width, height = LIST_UNITS
    lines = read_lines(image, (layout.x(x), layout.y(y), layout.x(width),
                               layout.y(height)), work)
    check_lines_shown(lines, [
        ("broken", "not", "converted", "cut", "short", "kept"),
        ("melody", "written", "5 notes", "bytes"),
        ("pattern", "written", "network", "logo"),
    ])
    check(read(os.path.join(files, "broken.vkt")) == broken,
          "the broken logo was replaced")

    # A picture that takes seconds to stretch: the progress line while it
    # converts.
    x, y, width, height = PROGRESS_UNITS
    progress = (layout.x(x), layout.y(y), layout.x(width), layout.y(height))
    big = os.path.join(files, "big.bmp")
    sparse_bitmap(big)
    click(window, layout.centre(1004))
    started = time.monotonic()
    drop(window, [big])
    output = os.path.join(files, "big.vkt")
    seen = []
    busy = os.path.join(work, "busy.png")
    while not os.path.exists(output) and time.monotonic() - started < 60:
        shown = read_lines(screenshot(window, busy), progress, work)
        if shown:
            seen.append(shown[0])
            if len(seen) == 1:
                shutil.copy(busy, os.path.join(artifacts,
                                               "windows-results-progress.png"))
    wait_for(lambda: os.path.exists(output), "big.vkt", timeout=60)
    print("progress seen: %s" % seen[:3])
    # Words, not the whole line: "1 of" can read as "lof" in this font.
    check(any(all(word in text for word in ("file", "of 1,", "rows",
                                            "of 65535")) for text in seen),
          "no progress line during the conversion: %s" % seen)
    click(window, layout.centre(1004))
