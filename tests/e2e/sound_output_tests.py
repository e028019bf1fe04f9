#!/usr/bin/python3
"""Tests the Linux sound output end to end with a PulseAudio server of its
own: a rendered tune played through it and recorded from the monitor of a
null sink must be the rendering, sample for sample; a stopped sound must go
quiet at once; and with no server, or one that never answers, Play must say
there is no sound output within its bound.

Usage:
  sound_output_tests.py TOOLS_DIR

TOOLS_DIR holds render_tone and play_wav (build/ci/tests/tools). The server,
its sockets, HOME and every file live in one temporary folder, removed at
the end; the server and the recorder are stopped on every way out. Exit
status 0 when every check passed.
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import wave

import numpy

RATE = 22050
SINK = "brassfinch"
# Play waits at most 2 s for a server to answer.
PLAY_BOUND_MS = 2500
TUNE = b"Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10"
# Ten seconds of notes, to be stopped after half a second.
LONG_TUNE = b"Long:d=4,o=5,b=63:" + b",".join([b"c", b"e", b"g", b"c6"] * 3)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)
    print("ok:", message)


def read_wav(path):
    with wave.open(path, "rb") as w:
        return numpy.frombuffer(w.readframes(w.getnframes()), "<i2").astype(
            numpy.int64)


def lag_of(recording, rendering):
    """The offset at which the rendering best lines up in the recording."""
    n = 1 << (len(recording) + len(rendering)).bit_length()
    c = numpy.fft.irfft(numpy.fft.rfft(recording.astype(float), n) *
                        numpy.conj(numpy.fft.rfft(rendering.astype(float), n)),
                        n)
    lag = int(numpy.argmax(c))
    return lag if lag < n // 2 else lag - n


class Session:
    def __init__(self, tools):
        self.tools = tools
        self.work = tempfile.mkdtemp(prefix="brassfinch-sound-")
        self.server = None
        self.recorder = None
        self.keep_awake = None
        home = os.path.join(self.work, "home")
        runtime = os.path.join(self.work, "run")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        client_conf = os.path.join(self.work, "client.conf")
        with open(client_conf, "w") as f:
            # A client must never start a server of its own here.
            f.write("autospawn = no\n")
        self.socket = os.path.join(self.work, "native")
        self.env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime,
                        PULSE_RUNTIME_PATH=os.path.join(runtime, "pulse"),
                        PULSE_CLIENTCONFIG=client_conf,
                        PULSE_SERVER="unix:" + self.socket)
        self.env.pop("DISPLAY", None)
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    def path(self, name):
        return os.path.join(self.work, name)

    def render(self, name, text):
        with open(self.path(name + ".rtx"), "wb") as f:
            f.write(text)
        subprocess.run([os.path.join(self.tools, "render_tone"),
                        self.path(name + ".rtx"), self.path(name)],
                       check=True)
        return self.path(name + ".wav")

    def play(self, wav, stop_ms=None, server=None):
        """Runs play_wav; returns its status, output and wall time."""
        env = dict(self.env)
        if server:
            env["PULSE_SERVER"] = server
        args = [os.path.join(self.tools, "play_wav"), wav]
        if stop_ms is not None:
            args.append(str(stop_ms))
        start = time.monotonic()
        result = subprocess.run(args, env=env, capture_output=True, text=True,
                                timeout=60)
        sys.stderr.write(result.stderr)
        return result.returncode, result.stdout, time.monotonic() - start

    def start_server(self):
        log = open(self.path("pulseaudio.log"), "w")
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
             "--use-pid-file=no", "--log-target=stderr",
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" +
             self.socket,
             # The sink takes the rendering's own format, so nothing is
             # resampled or mixed on the way to its monitor.
             "--load=module-null-sink sink_name=%s rate=%d channels=1 "
             "format=s16le" % (SINK, RATE)],
            env=self.env, stdout=log, stderr=subprocess.STDOUT)
        for _ in range(200):
            if subprocess.run(["pactl", "info"], env=self.env,
                              capture_output=True).returncode == 0:
                # An idle null sink sleeps in blocks of seconds and takes a
                # new stream only when it wakes; a device on a desktop runs
                # on. A stream of zeros at a low latency keeps the sink
                # running like one, and adds nothing to what it plays.
                self.keep_awake = subprocess.Popen(
                    ["pacat", "--playback", "--format=s16le",
                     "--rate=%d" % RATE, "--channels=1", "--raw",
                     "--latency-msec=20", "/dev/zero"], env=self.env)
                time.sleep(0.5)
                return
            if self.server.poll() is not None:
                break
            time.sleep(0.05)
        with open(self.path("pulseaudio.log")) as f:
            sys.stderr.write(f.read())
        raise Failure("the PulseAudio server did not start")

    def record(self, name):
        self.recorder = subprocess.Popen(
            ["parec", "-d", SINK + ".monitor", "--format=s16le",
             "--rate=%d" % RATE, "--channels=1", "--raw",
             "--file-format=raw",
             # Small pieces, so that nothing waits in the server when the
             # recorder is stopped.
             "--latency-msec=10", self.path(name)],
            env=self.env)
        time.sleep(0.5)

    def stop_recording(self, name):
        time.sleep(1.0)
        self.recorder.terminate()
        self.recorder.wait(timeout=10)
        self.recorder = None
        return numpy.fromfile(self.path(name), "<i2").astype(numpy.int64)

    def close(self):
        for process in (self.recorder, self.keep_awake, self.server):
            if process and process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.work, ignore_errors=True)


def play_ms(out):
    """How long Play took, as play_wav reports it."""
    return int(out.split("play: ")[1].split(" after ")[1].split(" ms")[0])


def test_no_server(session, wav):
    status, out, seconds = session.play(wav)
    check(status == 2 and "no sound output" in out,
          "without a server Play says there is no sound output")
    check(play_ms(out) < 500 and seconds < 5,
          "without a server Play gives up at once (%d ms)" % play_ms(out))


def test_silent_server(session, wav):
    # A socket that takes the connection and never says a word.
    path = session.path("silent")
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(4)
    try:
        status, out, seconds = session.play(wav, server="unix:" + path)
    finally:
        listener.close()
    check(status == 2, "a server that never answers counts as no sound output")
    check(play_ms(out) < PLAY_BOUND_MS and seconds < 10,
          "a server that never answers does not hang Play (%d ms)" %
          play_ms(out))


def check_recording_is(recording, rendering):
    """Checks that the rendering arrived in the recording unchanged."""
    lag = lag_of(recording, rendering)
    lo = max(0, -lag)
    hi = min(len(rendering), len(recording) - lag)
    index = numpy.arange(lo, hi)
    equal = numpy.count_nonzero(recording[index + lag] == rendering[index])
    # A monitor may miss the first moments of a stream while the sink
    # takes it on; from there on every sample must arrive unchanged.
    check(equal >= 0.95 * len(rendering),
          "the recording is the rendering sample for sample (%d of %d, "
          "offset %d)" % (equal, len(rendering), lag))
    tail = numpy.arange(len(rendering) // 2, len(rendering))
    check(hi == len(rendering) and
          numpy.array_equal(recording[tail + lag], rendering[tail]),
          "the whole second half of the tune arrives unchanged")


def seconds_heard(recording):
    """From the first sample that is not silent to the last."""
    sounding = numpy.nonzero(recording)[0]
    return (sounding[-1] - sounding[0] + 1) / RATE if len(sounding) else 0


def test_play_matches_rendering(session, wav):
    rendering = read_wav(wav)
    session.record("tune.raw")
    status, out, _ = session.play(wav)
    recording = session.stop_recording("tune.raw")
    check(status == 0, "the tune plays: " + out.replace("\n", "; "))
    check_recording_is(recording, rendering)


def test_stop(session, wav):
    rendering = read_wav(wav)
    session.record("long.raw")
    status, out, _ = session.play(wav, stop_ms=500)
    recording = session.stop_recording("long.raw")
    check(status == 0, "the long tune plays: " + out.replace("\n", "; "))
    stop_ms = int(out.split("stop: ")[1].split(" ")[0])
    check(stop_ms < 500, "Stop returns at once (%d ms)" % stop_ms)
    heard = seconds_heard(recording)
    check(0.3 < heard < 1.5,
          "after Stop the sound ends (%.2f s of %.2f s heard)" %
          (heard, len(rendering) / RATE))


def main():
    session = Session(sys.argv[1])
    try:
        wav = session.render("tune", TUNE)
        long_wav = session.render("long", LONG_TUNE)
        test_no_server(session, wav)
        test_silent_server(session, wav)
        session.start_server()
        test_play_matches_rendering(session, wav)
        test_stop(session, long_wav)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        session.close()
    print("all sound output checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
