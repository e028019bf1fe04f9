#!/usr/bin/env python3
"""Renders tunes with render_tone and checks the files with readers of
their own: the MIDI file read back with mido must hold the notes, times,
velocities and tempos worked out here from the music itself; the WAV file,
measured with numpy, must sound each of those notes at its pitch (the
dominant frequency within 1 %) for its length (within 1 ms), and be silent
everywhere else.

usage: check_renderings.py RENDER_TONE
"""

import os
import subprocess
import sys
import tempfile
import wave

import mido
import numpy

RATE = 22050
TIME_TOLERANCE = 50e-6  # seconds, for the MIDI file's times
LENGTH_TOLERANCE = 1e-3  # seconds, for the WAV file's notes
PITCH_TOLERANCE = 0.01
AMPLITUDE_PER_VOLUME = 2000

NATURAL, CONTINUOUS, STACCATO = 7 / 8, 1.0, 0.5
TEMPOS = [25, 28, 31, 35, 40, 45, 50, 56, 63, 70, 80, 90, 100, 112, 125,
          140, 160, 180, 200, 225, 250, 285, 320, 355, 400, 450, 500, 565,
          635, 715, 800, 900]


class Bits:
    """A raw ringtone stream, written bit by bit, most significant first."""

    def __init__(self):
        self.bits = []

    def put(self, value, count):
        self.bits += [(value >> (count - 1 - i)) & 1 for i in range(count)]

    def pad(self):
        while len(self.bits) % 8:
            self.bits.append(0)

    def bytes(self):
        self.pad()
        return bytes(int("".join(map(str, self.bits[i:i + 8])), 2)
                     for i in range(0, len(self.bits), 8))


def raw_stream(name, instructions):
    """One song of one pattern. Instructions: ("note", value, code,
    specifier), ("scale", 0-3), ("style", 0-2), ("tempo", index),
    ("volume", 0-15)."""
    b = Bits()
    b.put(2, 8)          # command length
    b.put(0b0100101, 7)  # ringing-tone programming
    b.pad()
    b.put(0b0011101, 7)  # sound
    b.put(0b001, 3)      # basic song
    b.put(len(name), 4)
    for c in name.encode("ascii"):
        b.put(c, 8)
    b.put(1, 8)          # one pattern
    b.put(0, 3)
    b.put(0, 2)
    b.put(0, 4)          # loop value
    b.put(len(instructions), 8)
    ids = {"note": 0b001, "scale": 0b010, "style": 0b011, "tempo": 0b100,
           "volume": 0b101}
    widths = {"scale": 2, "style": 2, "tempo": 5, "volume": 4}
    for kind, *fields in instructions:
        b.put(ids[kind], 3)
        if kind == "note":
            b.put(fields[0], 4)
            b.put(fields[1], 3)
            b.put(fields[2], 2)
        else:
            b.put(fields[0], widths[kind])
    b.pad()
    return b.bytes() + b"\x00\x01"


def expected_notes(score):
    """The notes, tempos and length a score gives. A score is a list of
    ("tempo", bpm), ("pause", beats) and ("note", key, beats, fraction
    sounding, volume)."""
    notes, tempos, t, bpm = [], [], 0.0, 63
    for step in score:
        if step[0] == "tempo":
            bpm = step[1]
            tempos.append((t, round(60e6 / bpm)))
        elif step[0] == "pause":
            t += step[1] * 60 / bpm
        else:
            _, key, beats, fraction, volume = step
            length = beats * 60 / bpm
            if volume:
                notes.append((key, t, t + length * fraction, volume))
            t += length
    if not tempos or tempos[0][0] > 0:
        tempos.insert(0, (0.0, round(60e6 / 63)))
    return notes, tempos, t


# The worked tune of the text notation, word for word.
WORKED_TEXT = b"Tune:d=8,o=5,b=100:c,e,g,2c6.,p,16a#4:,s=s,v=10"
WORKED_SCORE = [
    ("tempo", 100),
    ("note", 72, 0.5, NATURAL, 7), ("note", 76, 0.5, NATURAL, 7),
    ("note", 79, 0.5, NATURAL, 7), ("note", 84, 3.0, NATURAL, 7),
    ("pause", 0.5), ("note", 70, 0.4375, NATURAL, 7),
]

CHIMES_TEXT = b"Evening Chimes Long:d=4,o=5,b=63:8g.,16g"
CHIMES_SCORE = [("note", 79, 0.75, NATURAL, 7), ("note", 79, 0.25, NATURAL, 7)]

# Every duration, specifier, style, tempo extreme, octave and volume, as a
# raw stream (the only way to change tempo partway).
EVERYTHING = raw_stream("Every", [
    ("tempo", 14), ("scale", 0),
    ("note", 1, 0, 0), ("note", 3, 1, 0), ("note", 5, 2, 0),
    ("note", 6, 3, 0), ("note", 8, 4, 0), ("note", 10, 5, 0),
    ("note", 12, 2, 1), ("note", 1, 2, 2), ("note", 1, 2, 3),
    ("style", 1), ("note", 5, 3, 0), ("style", 2), ("note", 5, 3, 0),
    ("style", 0),
    ("volume", 15), ("note", 8, 2, 0), ("volume", 0), ("note", 8, 2, 0),
    ("volume", 1), ("note", 8, 2, 0), ("volume", 10),
    ("scale", 1), ("note", 10, 2, 0), ("scale", 2), ("note", 11, 2, 0),
    ("scale", 3), ("note", 12, 2, 0), ("note", 13, 2, 0),
    ("note", 0, 2, 0),
    ("scale", 1), ("tempo", 0), ("note", 1, 4, 0),
    ("tempo", 31), ("note", 1, 2, 0), ("note", 3, 2, 0),
])
EVERYTHING_SCORE = [
    ("tempo", 125),
    ("note", 60, 4, NATURAL, 7), ("note", 62, 2, NATURAL, 7),
    ("note", 64, 1, NATURAL, 7), ("note", 65, 0.5, NATURAL, 7),
    ("note", 67, 0.25, NATURAL, 7), ("note", 69, 0.125, NATURAL, 7),
    ("note", 71, 1.5, NATURAL, 7), ("note", 60, 1.75, NATURAL, 7),
    ("note", 60, 2 / 3, NATURAL, 7),
    ("note", 64, 0.5, CONTINUOUS, 7), ("note", 64, 0.5, STACCATO, 7),
    ("note", 67, 1, NATURAL, 15), ("note", 67, 1, NATURAL, 0),
    ("note", 67, 1, NATURAL, 1),
    ("note", 81, 1, NATURAL, 10), ("note", 94, 1, NATURAL, 10),
    ("note", 107, 1, NATURAL, 10), ("note", 108, 1, NATURAL, 10),
    ("pause", 1),
    ("tempo", 25), ("note", 72, 0.25, NATURAL, 10),
    ("tempo", 900), ("note", 72, 1, NATURAL, 10), ("note", 74, 1, NATURAL, 10),
]

TUNES = [
    ("worked", WORKED_TEXT, "Tune", WORKED_SCORE),
    ("chimes", CHIMES_TEXT, "Evening Ch", CHIMES_SCORE),
    ("everything", EVERYTHING, "Every", EVERYTHING_SCORE),
]


def velocity(volume):
    return round(volume * 127 / 15)


def read_midi(path):
    """The track's name, program, tempos, notes and length, in seconds."""
    midi = mido.MidiFile(path)
    assert midi.type == 0, midi.type
    assert len(midi.tracks) == 1, len(midi.tracks)
    assert midi.ticks_per_beat == 3072, midi.ticks_per_beat
    name, programs, tempos, notes, sounding, t = None, [], [], [], {}, 0.0
    for message in midi:  # times in seconds, through the tempo map
        t += message.time
        if message.type == "track_name":
            name = message.name
        elif message.type == "program_change":
            programs.append((t, message.channel, message.program))
        elif message.type == "set_tempo":
            tempos.append((t, message.tempo))
        elif message.type == "note_on" and message.velocity > 0:
            assert message.note not in sounding, message
            sounding[message.note] = (t, message.velocity)
        elif message.type in ("note_off", "note_on"):
            start, vel = sounding.pop(message.note)
            notes.append((message.note, start, t, vel))
    assert not sounding, sounding
    return name, programs, tempos, sorted(notes, key=lambda n: n[1]), t


def close(a, b, tolerance):
    return abs(a - b) <= tolerance


def check_midi(label, path, name, score):
    notes, tempos, length = expected_notes(score)
    got_name, programs, got_tempos, got_notes, got_length = read_midi(path)
    assert got_name == name, (label, got_name)
    # The square lead, program 81 counted from 1, before anything sounds.
    assert programs == [(0.0, 0, 80)], (label, programs)
    assert len(got_tempos) == len(tempos), (label, got_tempos, tempos)
    for (t, tempo), (got_t, got_tempo) in zip(tempos, got_tempos):
        assert close(t, got_t, TIME_TOLERANCE) and tempo == got_tempo, (
            label, tempos, got_tempos)
    assert len(got_notes) == len(notes), (label, got_notes, notes)
    for want, got in zip(notes, got_notes):
        key, start, end, volume = want
        assert got[0] == key and got[3] == velocity(volume), (label, want, got)
        assert close(got[1], start, TIME_TOLERANCE), (label, want, got)
        assert close(got[2], end, TIME_TOLERANCE), (label, want, got)
    assert close(got_length, length, TIME_TOLERANCE), (label, got_length)
    return got_notes, got_length


def dominant_frequency(samples):
    """The strongest frequency of a run, from a zero-padded spectrum refined
    between its neighbouring bins."""
    size = 1 << max(18, int(len(samples) * 8).bit_length())
    spectrum = numpy.abs(numpy.fft.rfft(samples.astype(float), size))
    spectrum[0] = 0
    peak = int(numpy.argmax(spectrum))
    if 0 < peak < len(spectrum) - 1:
        a, b, c = spectrum[peak - 1:peak + 2]
        peak += 0.5 * (a - c) / (a - 2 * b + c)
    return peak * RATE / size


def check_wav(label, path, notes, length):
    with wave.open(path, "rb") as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (
            1, 2, RATE), label
        samples = numpy.frombuffer(w.readframes(w.getnframes()), "<i2")
    assert close(len(samples) / RATE, length, LENGTH_TOLERANCE), (
        label, len(samples) / RATE, length)
    covered = numpy.zeros(len(samples), bool)
    for i, (key, start, end, vel) in enumerate(notes):
        first = int(round(start * RATE))
        # A continuous note runs into the next one without a gap.
        limit = int(round(notes[i + 1][1] * RATE)) if i + 1 < len(notes) \
            else len(samples)
        # The note's run: from where it starts, every sample non-zero.
        while first < limit and samples[first] == 0:
            first += 1
        last = first
        while last < limit and samples[last] != 0:
            last += 1
        run = samples[first:last]
        assert close(first / RATE, start, LENGTH_TOLERANCE), (label, key, start)
        assert close(len(run) / RATE, end - start, LENGTH_TOLERANCE), (
            label, key, len(run) / RATE, end - start)
        pitch = 440 * 2 ** ((key - 69) / 12)
        got = dominant_frequency(run)
        assert abs(got - pitch) <= pitch * PITCH_TOLERANCE, (
            label, key, pitch, got)
        volume = round(vel * 15 / 127)
        assert numpy.max(numpy.abs(run)) == volume * AMPLITUDE_PER_VOLUME, (
            label, key, numpy.max(numpy.abs(run)))
        covered[first:last] = True
    # Pauses, gaps and silent notes: nothing but zeros.
    assert not numpy.any(samples[~covered]), label


def main():
    render_tone = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        for label, source, name, score in TUNES:
            source_path = os.path.join(work, label + ".rtx")
            with open(source_path, "wb") as f:
                f.write(source)
            prefix = os.path.join(work, label)
            subprocess.run([render_tone, source_path, prefix], check=True)
            notes, length = check_midi(label, prefix + ".mid", name, score)
            check_wav(label, prefix + ".wav", notes, length)
            # The same tune renders to the same bytes.
            again = os.path.join(work, label + "-again")
            subprocess.run([render_tone, source_path, again], check=True)
            for ext in (".mid", ".wav"):
                with open(prefix + ext, "rb") as a, open(again + ext, "rb") as b:
                    assert a.read() == b.read(), (label, ext)
            print(f"{label}: {len(notes)} notes, {length:.4f} s: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
