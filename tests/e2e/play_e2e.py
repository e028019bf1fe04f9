#!/usr/bin/python3
"""The Linux window's Play button end to end: with no sound server Play
says so on screen and the window goes on converting; with a PulseAudio
server of the test's own on a null sink, what Play sends is recorded from
the sink's monitor and must be the rendering of the stream written, sample
for sample; Stop and a new drop end a long tune.

Usage:
  play_e2e.py PROGRAM TOOLS_DIR ARTIFACT_DIR

PROGRAM is the built window program, TOOLS_DIR holds render_tone
(build/ci/tests/tools). Screenshots are kept in ARTIFACT_DIR:
  linux-play-no-output.png  Play pressed without a sound server
  linux-play-playing.png    a long tune playing: the button reads "Stop"
The X server, the sound server, HOME and every file live in temporary
folders, removed at the end. Exit status 0 when every check passed.
"""

import os
import shutil
import sys
import tempfile
import time

from results_e2e import Program, Server
from screen_checks import Failure, check, read_lines, screenshot
from sound_output_tests import Failure as SoundFailure
from sound_output_tests import (LONG_TUNE, RATE, TUNE, Session,
                                check_recording_is, read_wav, seconds_heard)
from wine_tests import click, drop, read, step, wait_for, write

# At 96 DPI, in client pixels: the Play button, and the row it opens with
# the state of the sound beside it; the list's first line.
PLAY = (322, 144)
SOUND_ROW = (290, 132, 251, 24)
# Inside the button's frame and its focus line.
BUTTON_TEXT = (295, 137, 54, 14)
FIRST_LINE = (55, 180)
# The sound server's settings that the program must see.
PULSE_SETTINGS = ("PULSE_SERVER", "PULSE_CLIENTCONFIG", "PULSE_RUNTIME_PATH",
                  "XDG_RUNTIME_DIR")


def sound_row(window, path, work):
    """The button's label and the words beside it, by OCR."""
    image = screenshot(window.window, path)
    return " ".join(read_lines(image, BUTTON_TEXT, work, one_line=True) +
                    read_lines(image, SOUND_ROW, work))


def wait_shown(window, words, work, what, timeout=10):
    """Waits until the sound row reads `words`; returns what it read."""
    deadline = time.monotonic() + timeout
    path = os.path.join(work, "row.png")
    while True:
        text = sound_row(window, path, work)
        if words in text:
            return text
        check(time.monotonic() < deadline,
              "%s: the sound row reads %r" % (what, text))
        time.sleep(0.1)


def convert(window, files, name, text):
    path = os.path.join(files, name + ".txt")
    write(path, text)
    drop(window.window, [path])
    output = os.path.join(files, name + ".dat")
    wait_for(lambda: os.path.exists(output), name + ".dat")
    # The window shows a result within a tenth of a second of its file.
    time.sleep(0.3)
    return output


def run(program, session, artifacts, work):
    home = os.path.join(work, "home")
    files = os.path.join(work, "files")
    os.makedirs(home)
    os.makedirs(files)
    os.makedirs(artifacts, exist_ok=True)
    os.environ.pop("DBUS_SESSION_BUS_ADDRESS", None)
    for name in PULSE_SETTINGS:
        os.environ[name] = session.env[name]
    server = Server(work)
    try:
        step("no sound server: Play says so, and the window goes on")
        window = Program(program, server, home)
        convert(window, files, "tune", TUNE)
        started = time.monotonic()
        click(window.window, PLAY)
        text = wait_shown(window, "no sound output", work, "without a server")
        shutil.copy(os.path.join(work, "row.png"),
                    os.path.join(artifacts, "linux-play-no-output.png"))
        check("play" in text, "the button reads Play again: %r" % text)
        print("no sound output shown after %.1f s" %
              (time.monotonic() - started))
        convert(window, files, "after", b"After:d=4,o=5,b=100:c,d")
        window.close()

        session.start_server()

        step("Play: the monitor hears the rendering of the stream written")
        window = Program(program, server, home)
        tune_dat = convert(window, files, "tune", TUNE)
        long_dat = convert(window, files, "long", LONG_TUNE)
        rendering = read_wav(render(session, tune_dat, "tune"))
        long_rendering = read_wav(render(session, long_dat, "long"))
        # The tune's line chosen: Play plays it rather than the last one.
        click(window.window, FIRST_LINE)
        session.record("tune.raw")
        click(window.window, PLAY)
        time.sleep(len(rendering) / RATE + 0.5)
        check_recording_is(session.stop_recording("tune.raw"), rendering)
        wait_shown(window, "play", work, "once the tune is over")

        step("Stop ends a long tune")
        # The long tune's line, the last, chosen again.
        click(window.window, (FIRST_LINE[0], FIRST_LINE[1] + 16))
        session.record("stop.raw")
        click(window.window, PLAY)
        wait_shown(window, "stop", work, "while the long tune plays")
        shot = os.path.join(artifacts, "linux-play-playing.png")
        shutil.copy(os.path.join(work, "row.png"), shot)
        time.sleep(0.5)
        click(window.window, PLAY)
        heard = seconds_heard(session.stop_recording("stop.raw"))
        print("heard %.2f s before Stop" % heard)
        check(0.3 < heard < 4,
              "after Stop the sound ends (%.2f s of %.2f s heard)" %
              (heard, len(long_rendering) / RATE))

        step("a new drop ends a long tune")
        session.record("drop.raw")
        click(window.window, PLAY)
        wait_shown(window, "stop", work, "while the long tune plays")
        convert(window, files, "next", b"Next:d=4,o=5,b=100:e")
        heard = seconds_heard(session.stop_recording("drop.raw"))
        print("heard %.2f s before the drop ended it" % heard)
        check(0.3 < heard < 5,
              "after a drop the sound ends (%.2f s of %.2f s heard)" %
              (heard, len(long_rendering) / RATE))
        wait_shown(window, "play", work, "after the drop")
        window.close()
    finally:
        server.close()
    check(read(os.path.join(files, "after.dat")),
          "the window converted after Play found no sound output")


def render(session, dat, name):
    """The WAV rendering of a stream, by the project's own renderer."""
    return session.render(name + "-rendering", read(dat))


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    work = tempfile.mkdtemp(prefix="brassfinch-play-")
    session = Session(argv[1])
    try:
        run(argv[0], session, argv[2], work)
    except (Failure, SoundFailure) as failure:
        print("FAILED:", failure)
        return 1
    finally:
        session.close()
        shutil.rmtree(work, ignore_errors=True)
    print("all Play checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
