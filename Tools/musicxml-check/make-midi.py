#!/usr/bin/python3
"""Writes small Standard MIDI Files for the MusicXML check into a folder.

  make-midi.py DIR

Every note starts and ends on a sixteenth, so that a program that reads
the files into notation needs no quantisation of its own to keep them:
dotted values, notes tied over a barline or of a length no single value
has, rests, chords, accidentals outside the key, two voices on one track,
two tracks, and the meters 4/4, 3/4 and 6/8.
"""

import os
import sys

import mido

DIVISION = 480
SIXTEENTH = DIVISION // 4


def track(name, channel, program, notes, meta=()):
    """A track of (start, length, key) notes, in sixteenths, with the meta
    messages (mido.MetaMessage) at its start."""
    events = []
    for start, length, key in notes:
        events.append((start * SIXTEENTH, 1, mido.Message("note_on", channel=channel, note=key, velocity=80)))
        events.append(((start + length) * SIXTEENTH, 0, mido.Message("note_off", channel=channel, note=key)))
    # Note-offs before note-ons at one tick: a repeated key ends first.
    events.sort(key=lambda event: (event[0], event[1]))
    result = mido.MidiTrack([mido.MetaMessage("track_name", name=name)] + list(meta))
    result.append(mido.Message("program_change", channel=channel, program=program))
    tick = 0
    for at, _, message in events:
        result.append(message.copy(time=at - tick))
        tick = at
    result.append(mido.MetaMessage("end_of_track", time=0))
    return result


def conductor(numerator, denominator, key=None):
    meta = [mido.MetaMessage("time_signature", numerator=numerator, denominator=denominator),
            mido.MetaMessage("set_tempo", tempo=500000)]
    if key is not None:
        meta.append(mido.MetaMessage("key_signature", key=key))
    return meta


def melody():
    # 4/4 in D major: quarter, eighths, dotted quarter, half, sixteenths,
    # a quarter rest, a whole tied over the barline, five sixteenths, C
    # natural and B flat outside the key.
    values = [4, 2, 2, 6, 2, 8, 1, 1, 1, 1, 4]
    keys = [74, 76, 78, 79, 81, 83, 84, 83, 81, 79, 78]
    notes = []
    at = 0
    for length, key in zip(values, keys):
        notes.append((at, length, key))
        at += length
    at += 4
    notes += [(at, 16, 74), (at + 16, 5, 72), (at + 21, 3, 70), (at + 24, 8, 74)]
    return [track("Flute", 0, 73, notes, conductor(4, 4, "D"))]


def chords():
    # 3/4 piano on one track: block chords over a held bass (two voices),
    # then chords of equal length.
    notes = [(0, 4, 60), (0, 4, 64), (0, 4, 67), (4, 4, 62), (4, 4, 65), (4, 4, 69),
             (8, 4, 64), (8, 4, 67), (8, 4, 72), (0, 12, 48), (0, 12, 55),
             (12, 8, 59), (12, 8, 62), (12, 8, 67), (20, 4, 60), (20, 4, 64), (20, 4, 72),
             (12, 12, 43)]
    return [track("Piano", 0, 0, notes, conductor(3, 4))]


def two_tracks():
    # 6/8 violin over cello, in dotted quarters, quarters and eighths, with
    # a rest of a dotted quarter (MuseScore lengthens a note over a shorter
    # rest after it).
    violin = [(0, 6, 76), (6, 2, 74), (8, 2, 72), (10, 2, 71), (12, 4, 72), (16, 2, 74), (18, 6, 76)]
    cello = [(0, 6, 48), (12, 6, 45), (18, 2, 41), (20, 4, 43)]
    return [mido.MidiTrack(conductor(6, 8)), track("Violin", 0, 40, violin), track("Cello", 1, 42, cello)]


def main(arguments):
    if len(arguments) != 1:
        sys.stderr.write(__doc__)
        return 2
    folder = arguments[0]
    os.makedirs(folder, exist_ok=True)
    for name, tracks in (("melody", melody()), ("chords", chords()), ("two-tracks", two_tracks())):
        song = mido.MidiFile(type=1 if len(tracks) > 1 else 0, ticks_per_beat=DIVISION)
        song.tracks.extend(tracks)
        song.save(os.path.join(folder, name + ".mid"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
