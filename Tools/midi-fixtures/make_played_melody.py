#!/usr/bin/python3
"""Writes Tests/data/midi/played_melody.mid with python3-mido: a melody of
three 4/4 bars at 120 ticks a quarter, in D major at 100 quarters a minute,
played a few ticks off the beat, one note held over a bar line and a
two-note chord at the end. Run from the repository root."""

import mido

TICKS = 120
# (start tick, length in ticks, key) as played.
NOTES = [
    (3, 115, 62), (118, 57, 66), (182, 61, 69), (240, 236, 74),
    (484, 176, 73), (660, 58, 71), (722, 476, 69),
    (1204, 232, 66), (1204, 236, 62), (1440, 480, 64),
]

def main():
    song = mido.MidiFile(type=1, ticks_per_beat=TICKS)
    meta = mido.MidiTrack()
    meta.append(mido.MetaMessage('time_signature', numerator=4, denominator=4, time=0))
    meta.append(mido.MetaMessage('key_signature', key='D', time=0))
    meta.append(mido.MetaMessage('set_tempo', tempo=mido.bpm2tempo(100), time=0))
    meta.append(mido.MetaMessage('end_of_track', time=4 * 4 * TICKS))
    song.tracks.append(meta)
    melody = mido.MidiTrack()
    melody.append(mido.MetaMessage('track_name', name='Melody', time=0))
    events = []
    for start, length, key in NOTES:
        events.append((start, 1, mido.Message('note_on', note=key, velocity=80)))
        events.append((start + length, 0, mido.Message('note_off', note=key, velocity=64)))
    now = 0
    for tick, _, message in sorted(events, key=lambda e: (e[0], e[1])):
        melody.append(message.copy(time=tick - now))
        now = tick
    melody.append(mido.MetaMessage('end_of_track', time=0))
    song.tracks.append(melody)
    song.save('Tests/data/midi/played_melody.mid')

if __name__ == '__main__':
    main()
