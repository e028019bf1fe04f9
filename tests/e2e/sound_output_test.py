#!/usr/bin/python3
"""Tests the Linux sound output end to end with a PulseAudio server of its
own: a rendered tune played through it and recorded from the monitor of a
null sink must be the rendering, sample for sample; a stopped sound must go
quiet at once; and with no server, or one that never answers, Play must say
there is no sound output within its bound.

Usage:
  sound_output_test.py TOOLS_DIR [unittest arguments]

TOOLS_DIR holds render_tone and play_wav (build/ci/tests/tools). The
server, its sockets, HOME and every file are the test's own.
"""

import os
import socket
import subprocess
import sys
import time
import unittest

import harness
from harness.checks import check
from harness.fixtures import LONG_TUNE, TUNE
from harness.pulse import (RATE, check_recording_is, pulse_server, read_wav,
                           render, seconds_heard)

# Play waits at most 2 s for a server to answer.
PLAY_BOUND_MS = 2500


def play_ms(out):
    """How long Play took, as play_wav reports it."""
    return int(out.split("play: ")[1].split(" after ")[1].split(" ms")[0])


class SoundTest(unittest.TestCase):
    """One sound server for the tests of a class, started by those that
    need it running: a null sink that has run a while takes a new stream
    at once."""

    @classmethod
    def setUpClass(cls):
        cls.pulse = cls.enterClassContext(pulse_server())
        tools = harness.ARGS.tools
        cls.wav = render(tools, cls.pulse.work, "tune", TUNE)
        cls.long_wav = render(tools, cls.pulse.work, "long", LONG_TUNE)

    def play(self, wav, stop_ms=None, server=None):
        """Runs play_wav; returns its status, output and wall time."""
        env = dict(self.pulse.env)
        if server:
            env["PULSE_SERVER"] = server
        args = [os.path.join(harness.ARGS.tools, "play_wav"), wav]
        if stop_ms is not None:
            args.append(str(stop_ms))
        start = time.monotonic()
        result = subprocess.run(args, env=env, capture_output=True, text=True,
                                timeout=60)
        sys.stderr.write(result.stderr)
        return result.returncode, result.stdout, time.monotonic() - start



class NoServerTest(SoundTest):
    def test_no_server(self):
        status, out, seconds = self.play(self.wav)
        check(status == 2 and "no sound output" in out,
              "without a server Play does not say there is no sound output: "
              "%d %r" % (status, out))
        check(play_ms(out) < 500 and seconds < 5,
              "without a server Play does not give up at once (%d ms)" %
              play_ms(out))

    def test_silent_server(self):
        # A socket that takes the connection and never says a word.
        path = self.pulse.path("silent")
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(path)
        listener.listen(4)
        try:
            status, out, seconds = self.play(self.wav, server="unix:" + path)
        finally:
            listener.close()
        check(status == 2,
              "a server that never answers does not count as no sound "
              "output: %d %r" % (status, out))
        check(play_ms(out) < PLAY_BOUND_MS and seconds < 10,
              "a server that never answers hangs Play (%d ms)" % play_ms(out))



class ServerTest(SoundTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.pulse.start()
        # The server's first stream takes a while to be heard; one played
        # before the tests lets each see a stream start at once.
        subprocess.run([os.path.join(harness.ARGS.tools, "play_wav"),
                        cls.wav, "300"], env=cls.pulse.env,
                       capture_output=True, timeout=60)

    def test_play_matches_rendering(self):
        rendering = read_wav(self.wav)
        self.pulse.record("tune.raw")
        status, out, _ = self.play(self.wav)
        recording = self.pulse.stop_recording("tune.raw")
        check(status == 0, "the tune does not play: " +
              out.replace("\n", "; "))
        check_recording_is(recording, rendering)

    def test_stop(self):
        rendering = read_wav(self.long_wav)
        self.pulse.record("long.raw")
        status, out, _ = self.play(self.long_wav, stop_ms=500)
        recording = self.pulse.stop_recording("long.raw")
        check(status == 0, "the long tune does not play: " +
              out.replace("\n", "; "))
        stop_ms = int(out.split("stop: ")[1].split(" ")[0])
        check(stop_ms < 500, "Stop does not return at once (%d ms)" % stop_ms)
        heard = seconds_heard(recording)
        check(0.3 < heard < 1.5,
              "after Stop %.2f s of the %.2f s tune were heard" %
              (heard, len(rendering) / RATE))


if __name__ == "__main__":
    harness.main(__doc__, ["tools"])
