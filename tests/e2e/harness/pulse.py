"""A PulseAudio server of the test's own on a null sink, as a context
manager, with a recorder on the sink's monitor; and the comparisons of what
the monitor heard with a rendering.

    with pulse_server() as pulse:       # not yet running: "no server"
        pulse.start()
        pulse.record("tune.raw")
        ...                             # play through pulse.env
        heard = pulse.stop_recording("tune.raw")

Its socket, runtime folder, HOME and recordings live in one temporary
folder; the recorder, the stream that keeps the sink awake and the server
are stopped, and the folder removed, in one `finally`.
"""

import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import wave

import numpy

from .checks import Failure, check
from .xserver import stop

RATE = 22050
SINK = "brassfinch"
# How long the recorder listens on once a tune was ended.
AFTER_END = 2.5
# What a program must see of the server to use it, and nothing else.
SETTINGS = ("PULSE_SERVER", "PULSE_CLIENTCONFIG", "PULSE_RUNTIME_PATH",
            "XDG_RUNTIME_DIR")


class PulseServer:
    def __init__(self, work):
        self.work = work
        self.server = None
        self.recorder = None
        self.keep_awake = None
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "run")
        os.makedirs(home)
        os.makedirs(runtime, mode=0o700)
        client_conf = os.path.join(work, "client.conf")
        with open(client_conf, "w") as f:
            # A client must never start a server of its own here.
            f.write("autospawn = no\n")
        self.socket = os.path.join(work, "native")
        self.env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime,
                        PULSE_RUNTIME_PATH=os.path.join(runtime, "pulse"),
                        PULSE_CLIENTCONFIG=client_conf,
                        PULSE_SERVER="unix:" + self.socket)
        self.env.pop("DISPLAY", None)
        self.env.pop("DBUS_SESSION_BUS_ADDRESS", None)

    def path(self, name):
        return os.path.join(self.work, name)

    def client_env(self, env):
        """`env` with this server's settings: a program started with it
        plays here, and finds no server while none runs."""
        env = dict(env)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.update({name: self.env[name] for name in SETTINGS})
        return env

    def start(self):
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
        log.close()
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

    def stop_recording(self, name, after=1.0):
        """The samples recorded since `record(name)`, `after` seconds from
        now."""
        time.sleep(after)
        self.recorder.terminate()
        self.recorder.wait(timeout=10)
        self.recorder = None
        return numpy.fromfile(self.path(name), "<i2").astype(numpy.int64)

    def check_ended(self, name, played, length, how, took=0.0):
        """The tune of `length` seconds recorded as `name`, played at
        `played` (a monotonic time) and ended by `how` just now (`took`
        seconds ago), was heard for as long as it played and not on in the
        seconds after. (How long it played depends on how fast the screen
        was read on a busy machine, not on the window.)"""
        playing = time.monotonic() - took - played
        recording = self.stop_recording(name, after=AFTER_END)
        check(playing < length - AFTER_END - 1,
              "%s came %.1f s into the %.1f s tune: too late to tell" %
              (how, playing, length))
        heard = seconds_heard(recording)
        print("heard %.2f s of %.2f s played before %s" % (heard, playing,
                                                            how))
        check(0.3 < heard < playing + 1.0,
              "after %s the sound went on: %.2f s of the %.2f s tune heard "
              "in %.2f s of playing" % (how, heard, length, playing))


@contextlib.contextmanager
def pulse_server():
    work = tempfile.mkdtemp(prefix="brassfinch-sound-")
    pulse = PulseServer(work)
    try:
        yield pulse
    finally:
        for process in (pulse.recorder, pulse.keep_awake, pulse.server):
            if process:
                stop(process)
        shutil.rmtree(work, ignore_errors=True)


def render(tools, folder, name, text):
    """The WAV rendering of a tune's text (or stream), by the project's own
    renderer in `tools`; returns the WAV's path."""
    source = os.path.join(folder, name + ".rtx")
    with open(source, "wb") as f:
        f.write(text)
    subprocess.run([os.path.join(tools, "render_tone"), source,
                    os.path.join(folder, name)], check=True)
    return os.path.join(folder, name + ".wav")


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
          "the recording is not the rendering sample for sample (%d of %d, "
          "offset %d)" % (equal, len(rendering), lag))
    print("the recording is the rendering: %d of %d samples, offset %d" %
          (equal, len(rendering), lag))
    tail = numpy.arange(len(rendering) // 2, len(rendering))
    check(hi == len(rendering) and
          numpy.array_equal(recording[tail + lag], rendering[tail]),
          "the second half of the tune does not arrive unchanged")


def seconds_heard(recording):
    """From the first sample that is not silent to the last."""
    sounding = numpy.nonzero(recording)[0]
    return (sounding[-1] - sounding[0] + 1) / RATE if len(sounding) else 0
