#!/usr/bin/env python3
"""MIDI files made here with mido, each read as a tone by midi_tone: the
notes and rests the tone plays (MIDI key, 0 for a rest, and length in
performance ticks, 3072 a quarter), its tempo, name, octave move, channel,
and what the reading said, checked against a table.

usage: check_midi_in.py MIDI_TONE
"""

import json
import os
import subprocess
import sys
import tempfile

import mido

TPB = 480  # ticks a beat in the files made here
Q = 3072  # performance ticks a quarter note


def midi_file(tracks, kind=1):
    """A file of `tracks`, each a list of messages with delta times."""
    song = mido.MidiFile(type=kind, ticks_per_beat=TPB)
    for messages in tracks:
        track = mido.MidiTrack()
        track.extend(messages)
        song.tracks.append(track)
    return song


def melody(notes, channel=0):
    """Messages for (key, start, end) notes given in ticks, in time order;
    offs are written as note-ons of velocity 0, as many files do."""
    events = []
    for key, start, end in notes:
        events.append((start, 1, key))
        events.append((end, 0, key))
    events.sort()
    messages, now = [], 0
    for tick, on, key in events:
        messages.append(mido.Message("note_on", channel=channel, note=key,
                                     velocity=90 if on else 0,
                                     time=tick - now))
        now = tick
    return messages


def in_a_row(keys_and_beats, start=0):
    """(key, start, end) for keys one after another, each its beats long."""
    notes, now = [], start
    for key, beats in keys_and_beats:
        end = now + int(beats * TPB)
        if key:
            notes.append((key, now, end))
        now = end
    return notes


def named(name, tempo=500000):
    return [mido.MetaMessage("track_name", name=name),
            mido.MetaMessage("set_tempo", tempo=tempo)]


CASES = [
    {
        "what": "a format 0 tune: 120 beats a minute is nearest 125",
        "file": midi_file([named("Simple") + melody(in_a_row(
            [(60, 1), (64, 1), (67, 1), (72, 2)]))], kind=0),
        "name": "Simple", "tempo": 125, "shift": 0, "channel": 1,
        "notes": [[60, Q], [64, Q], [67, Q], [72, 2 * Q]],
        "text": "Simple:b=125:c4,e4,g4,2c5",
    },
    {
        "what": "format 1: the melody is the channel with the most notes",
        "file": midi_file([
            named("Song", tempo=600000),
            melody(in_a_row([(62, 1)] * 4)),
            melody(in_a_row([(57, 2)] * 2), channel=2)]),
        "name": "Song", "tempo": 100, "shift": 0, "channel": 1,
        "notes": [[62, Q]] * 4,
    },
    {
        "what": "a channel named on the command line, moved up an octave",
        "file": midi_file([
            named("Song", tempo=600000),
            melody(in_a_row([(62, 1)] * 4)),
            melody(in_a_row([(57, 2)] * 2), channel=2)]),
        "channel_given": 3,
        "name": "Song", "tempo": 100, "shift": 1, "channel": 3,
        "notes": [[69, 2 * Q]] * 2,
    },
    {
        "what": "a tempo change keeps the time: later quarters last twice as "
                "long",
        "file": midi_file([named("Slower") + melody(in_a_row(
            [(60, 1), (62, 1)])) +
            [mido.MetaMessage("set_tempo", tempo=1000000, time=0)] +
            melody(in_a_row([(64, 1), (65, 1)]))]),
        "name": "Slower", "tempo": 125, "shift": 0, "channel": 1,
        "notes": [[60, Q], [62, Q], [64, 2 * Q], [65, 2 * Q]],
    },
    {
        "what": "overlapping notes: the highest sounds, the lower resumes",
        "file": midi_file([named("Over") + melody(
            [(64, 0, 2 * TPB), (72, TPB // 2, TPB)])]),
        "name": "Over", "tempo": 125, "shift": 0, "channel": 1,
        "notes": [[64, Q // 2], [72, Q // 2], [64, Q]],
    },
    {
        "what": "a chord plays its top note",
        "file": midi_file([named("Chord") + melody(
            [(60, 0, TPB), (64, 0, TPB), (67, 0, TPB), (65, TPB, 2 * TPB)])]),
        "name": "Chord", "tempo": 125, "shift": 0, "channel": 1,
        "notes": [[67, Q], [65, Q]],
    },
    {
        "what": "triplets, a dotted note, a rest; silence before the first "
                "note left out",
        "file": midi_file([named("Lengths") + melody(in_a_row(
            [(60, 1 / 3), (62, 1 / 3), (64, 1 / 3), (65, 1.5), (67, 0.5),
             (0, 1), (69, 1)], start=2 * TPB))]),
        "name": "Lengths", "tempo": 125, "shift": 0, "channel": 1,
        "notes": [[60, Q // 3], [62, Q // 3], [64, Q // 3],
                  [65, Q * 3 // 2], [67, Q // 2], [0, Q], [69, Q]],
    },
    {
        "what": "a high tune moved down an octave",
        "file": midi_file([named("High") + melody(in_a_row(
            [(100, 1), (105, 1), (110, 1), (115, 1)]))]),
        "name": "High", "tempo": 125, "shift": -1, "channel": 1,
        "notes": [[88, Q], [93, Q], [98, Q], [103, Q]],
    },
    {
        "what": "notes still outside the four octaves are folded in",
        "file": midi_file([named("Wide") + melody(in_a_row(
            [(30, 1), (100, 1)]))]),
        "name": "Wide", "tempo": 125, "shift": 0, "channel": 1,
        "notes": [[66, Q], [100, Q]],
    },
    {
        "what": "no track name: the file's own name",
        "file": midi_file([[mido.MetaMessage("set_tempo", tempo=500000)] +
                           melody(in_a_row([(60, 1)]))]),
        "name": "fallback", "tempo": 125, "shift": 0, "channel": 1,
        "notes": [[60, Q]],
    },
    {
        "what": "a tune longer than a tone holds is cut",
        "file": midi_file([named("Long") + melody(in_a_row(
            [(60, 1), (62, 1)] * 300))]),
        "name": "Long", "tempo": 125, "shift": 0, "channel": 1,
        "notes": [[60, Q], [62, Q]] * 255,
        "note": "longer than a ringtone holds, only the start kept",
    },
    {
        "what": "drums only: no melody",
        "file": midi_file([named("Drums") + melody(in_a_row([(36, 1)] * 4),
                                                   channel=9)]),
        "read": 0, "reason": "no notes in the MIDI file",
    },
]


def run(tool, path, channel=None):
    command = [tool, path] + ([str(channel)] if channel else [])
    return json.loads(subprocess.run(command, check=True, capture_output=True,
                                     text=True).stdout)


def main():
    tool = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for number, case in enumerate(CASES):
            path = os.path.join(folder, "case%d.mid" % number)
            case["file"].save(path)
            # The files are as mido wrote them: they read back with mido.
            mido.MidiFile(path)
            got = run(tool, path, case.get("channel_given"))
            expected = {"read": 1, "reason": "", "note": ""}
            expected.update({key: value for key, value in case.items()
                             if key not in ("what", "file", "channel_given")})
            wrong = {key: (got.get(key), value)
                     for key, value in expected.items()
                     if got.get(key) != value}
            if wrong:
                failures += 1
                print("FAIL: %s" % case["what"])
                for key, (was, want) in wrong.items():
                    print("  %s: %r, expected %r" % (key, was, want))
            else:
                print("ok: %s" % case["what"])
        # Not a MIDI file at all.
        path = os.path.join(folder, "text.mid")
        with open(path, "wb") as out:
            out.write(b"Tune:d=4:c,d,e")
        got = run(tool, path)
        if got["read"] != 0 or got["reason"] != "not a MIDI file":
            failures += 1
            print("FAIL: a text named .mid: %r" % got)
    print("%d of %d failed" % (failures, len(CASES) + 1))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
