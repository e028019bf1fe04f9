"""What the Linux and the Windows many-files tests share: a drop of 2,000
small pictures, the window probed throughout, and Close part-way. The
window is started with "-s", so that each picture is stretched and takes a
few milliseconds. Close then asks first, and the test says yes."""

import time

from Xlib import X, display, error

from harness.checks import check, wait_for
from harness.drag import drop
from harness.probe import AnswerProbe, many_pictures, outputs
from harness.window import answer_question

FILES = 2000
# The window's own options for the drop.
WINDOW_ARGS = ["-s"]
# A window that has not answered a drag in this long has stalled, on Linux
# and under Wine alike. How fast it answers is reported, not asserted: a
# busy machine makes any figure slower, and speed belongs to the
# benchmarks.
STALL_SECONDS = 2


def shown(window):
    """Whether the window is still on the screen."""
    connection = display.Display()
    try:
        target = connection.create_resource_object("window", window)
        return target.get_attributes().map_state == X.IsViewable
    except error.XError:
        return False
    finally:
        connection.close()


def drop_probe_and_close(window, folder, click_close, process):
    """Drops FILES files, probes the window until a quarter of them are
    written, then closes it and checks that once the window has gone at most
    the file under way is still written. Returns (probes, slowest answer,
    written at Close, written at the end)."""
    paths = many_pictures(folder, FILES)
    drop(window, paths)
    slowest = 0.0
    probes = 0
    with AnswerProbe(window, timeout=STALL_SECONDS) as probe:
        deadline = time.monotonic() + 120
        while outputs(folder) < FILES // 4 and time.monotonic() < deadline:
            took = probe.answer_time()
            check(took is not None,
                  "the window did not answer a drag for %d s" % STALL_SECONDS)
            slowest = max(slowest, took)
            probes += 1
            time.sleep(0.01)
    check(probes >= 3, "the files were written before the window could be "
          "probed (%d probes)" % probes)
    at_close = outputs(folder)
    check(at_close < FILES, "every file was written before Close")
    check(shown(window), "the window is not on the screen before Close")
    clicked = time.monotonic()
    click_close()
    # Files are still queued: the window asks first, and is told to close.
    answer_question(process, window)
    # A busy machine may take seconds to hand the click over: the window
    # going is the sign that Close was taken; from then on only the file
    # under way may still be written.
    wait_for(lambda: process.poll() is not None or not shown(window),
             "the window to go after Close", 15)
    at_gone = outputs(folder)
    gone = time.monotonic() - clicked
    wait_for(lambda: process.poll() is not None, "the program's end", 15)
    at_end = outputs(folder)
    check(at_end <= at_gone + 1,
          "files were still written after Close took the window away "
          "(%d, then %d)" % (at_gone, at_end))
    check(at_end < FILES, "Close did not end the queue: all were written")
    check(process.returncode == 0, "status %d" % process.returncode)
    print("%d probes, the slowest answered in %.3f s; %d written at Close, "
          "which took the window away in %.2f s, %d in all" %
          (probes, slowest, at_close, gone, at_end))
