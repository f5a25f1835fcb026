#!/usr/bin/python3
"""Writes the built-in chord library, Resources/chords.dat (see README.md).

Every label of the table below over the 17 root spellings gets one to three
voicings on a six-string guitar in standard tuning, found by searching the
fretboard; the lowest-positioned one is the primary variant. The output is a
version 3 "glib" file in library order. Two runs give the same bytes.
"""

import itertools
import os
import struct
import sys

TUNING = [40, 45, 50, 55, 59, 64]   # string 0 (low E) first
LETTERS = "CDEFGAB"
NATURAL = [0, 2, 4, 5, 7, 9, 11]
SHARP, FLAT = 0x40, 0x80
PLAYED, MUTED = 0x10, 0x20
BARRE = 0x80
PRIMARY = 0x80
GRID = 0x65              # six strings, five rows: four frets shown
FRETS_SHOWN = 4
HIGHEST_START = 12       # the highest fret a diagram may start at
MAX_VARIANTS = 3
MAX_FINGERS = 4

# Root spellings: letter index (0 = C) and accidental (-1, 0, 1).
ROOTS = [(0, 0), (0, 1), (1, -1), (1, 0), (1, 1), (2, -1), (2, 0), (3, 0), (3, 1),
         (4, -1), (4, 0), (4, 1), (5, -1), (5, 0), (5, 1), (6, -1), (6, 0)]

# quality, extension, alterations, chord tones and the tones a voicing must
# hold, as semitones above the root.
LABELS = [
    ("", "", "", {0, 4, 7}, {0, 4, 7}),
    ("min", "", "", {0, 3, 7}, {0, 3, 7}),
    ("dim", "", "", {0, 3, 6}, {0, 3, 6}),
    ("aug", "", "", {0, 4, 8}, {0, 4, 8}),
    ("", "", "+", {0, 4, 8}, {0, 4, 8}),
    ("", "", "sus", {0, 5, 7}, {0, 5, 7}),
    ("", "", "(add9)", {0, 2, 4, 7}, {0, 2, 4}),
    ("", "6", "", {0, 4, 7, 9}, {0, 4, 9}),
    ("min", "6", "", {0, 3, 7, 9}, {0, 3, 9}),
    ("", "7", "", {0, 4, 7, 10}, {0, 4, 10}),
    ("maj", "7", "", {0, 4, 7, 11}, {0, 4, 11}),
    ("min", "7", "", {0, 3, 7, 10}, {0, 3, 10}),
    ("dim", "7", "", {0, 3, 6, 9}, {0, 3, 6, 9}),
    ("", "7", "sus", {0, 5, 7, 10}, {0, 5, 10}),
    ("min", "7", "(b5)", {0, 3, 6, 10}, {0, 3, 6, 10}),
    ("", "7", "(b5)", {0, 4, 6, 10}, {0, 4, 6, 10}),
    ("", "7", "-5", {0, 4, 6, 10}, {0, 4, 6, 10}),
    ("", "7", "(#5)", {0, 4, 8, 10}, {0, 4, 8, 10}),
    ("", "7", "+5", {0, 4, 8, 10}, {0, 4, 8, 10}),
    ("", "7", "(b9)", {0, 1, 4, 7, 10}, {0, 1, 4, 10}),
    ("", "7", "-9", {0, 1, 4, 7, 10}, {0, 1, 4, 10}),
    ("", "9", "", {0, 2, 4, 7, 10}, {0, 2, 4, 10}),
    ("maj", "9", "", {0, 2, 4, 7, 11}, {0, 2, 4, 11}),
    ("min", "9", "", {0, 2, 3, 7, 10}, {0, 2, 3, 10}),
    ("", "11", "", {0, 2, 4, 5, 7, 10}, {0, 4, 5, 10}),
    ("min", "11", "", {0, 2, 3, 5, 7, 10}, {0, 3, 5, 10}),
    ("", "13", "", {0, 2, 4, 7, 9, 10}, {0, 4, 9, 10}),
]

# Major triads over their third and their fifth: letter steps and semitones
# from the root to the bass.
SLASH_BASSES = [(2, 4), (4, 7)]


def note_byte(letter, accidental):
    return (letter + 1) | (SHARP if accidental > 0 else FLAT if accidental < 0 else 0)


def pitch_class(letter, accidental):
    return (NATURAL[letter] + accidental) % 12


def spell_interval(letter, accidental, steps, semitones):
    """The note steps letters and semitones above; None when it needs a
    double accidental."""
    bass_letter = (letter + steps) % 7
    alter = (pitch_class(letter, accidental) + semitones - NATURAL[bass_letter]) % 12
    alter = alter - 12 if alter > 6 else alter
    return (bass_letter, alter) if abs(alter) <= 1 else None


def barre_of(frets):
    """(first string, last string, fret) of the barre, or None: the lowest
    fretted fret held on several strings with every string between them
    fretted at or above it."""
    fretted = [f for f in frets if f]
    if not fretted:
        return None
    low = min(fretted)
    held = [s for s, f in enumerate(frets) if f == low]
    if len(held) < 2:
        return None
    first, last = held[0], held[-1]
    if all(frets[s] and frets[s] >= low for s in range(first, last + 1)):
        return first, last, low
    return None


def fingers_of(frets, barre):
    fretted = [(s, f) for s, f in enumerate(frets) if f]
    if barre is None:
        return len(fretted)
    return 1 + sum(1 for s, f in fretted if f != barre[2])


def voicings(root_pc, bass_pc, tones, required):
    """Every playable voicing as (score, start, frets); frets holds None for
    a muted string and 0 for an open one."""
    found = []
    tone_set = {(root_pc + t) % 12 for t in tones}
    needed = {(root_pc + t) % 12 for t in required}
    for start in range(0, HIGHEST_START + 1):
        window = range(1, FRETS_SHOWN + 1) if start == 0 else range(start, start + FRETS_SHOWN)
        options = []
        for key in TUNING:
            choices = [None]
            if start == 0 and key % 12 in tone_set:
                choices.append(0)
            choices += [f for f in window if (key + f) % 12 in tone_set]
            options.append(choices)
        for frets in itertools.product(*options):
            sounding = [s for s, f in enumerate(frets) if f is not None]
            if len(sounding) < max(3, len(needed)):
                continue
            if (TUNING[sounding[0]] + frets[sounding[0]]) % 12 != bass_pc:
                continue
            classes = {(TUNING[s] + frets[s]) % 12 for s in sounding}
            if not needed <= classes:
                continue
            fretted = [f for f in frets if f]
            # A diagram away from the nut starts at its lowest fret and
            # reaches beyond the nut's four frets.
            if start > 0 and (min(fretted) != start or max(fretted) <= FRETS_SHOWN):
                continue
            barre = barre_of(frets)
            fingers = fingers_of(frets, barre)
            if fingers > MAX_FINGERS:
                continue
            inner_mutes = sum(1 for s in range(sounding[0], sounding[-1] + 1) if frets[s] is None)
            if inner_mutes > 1:
                continue
            opens = sum(1 for f in frets if f == 0)
            span = max(fretted) - min(fretted) if fretted else 0
            # More strings sound fuller; fingers, stretches and the way up
            # the neck make it harder; open strings make it easier.
            score = (-6 * len(sounding) + 5 * inner_mutes + 3 * len(tone_set - classes) + 2 * fingers
                     + 2 * span + start - 2 * opens)
            found.append((score, start, frets))
    return found


def choose_variants(found):
    """The best voicing of each start fret, the best few of those, lowest
    start first."""
    best = {}
    for score, start, frets in sorted(found, key=lambda v: (v[0], v[1], tuple(-1 if f is None else f for f in v[2]))):
        best.setdefault(start, (score, start, frets))
    chosen = sorted(best.values(), key=lambda v: (v[0], v[1]))[:MAX_VARIANTS]
    return sorted(chosen, key=lambda v: v[1])


def diagram_words(start, frets):
    def row(f):
        return f if start == 0 else f - start + 1

    words = []
    for f in frets:
        if f is None:
            words.append(MUTED)
        else:
            words.append(PLAYED | (0 if f == 0 else row(f)))
    barre = barre_of(frets)
    if barre is not None:
        first, last, fret = barre
        words[first] |= BARRE | (row(fret) << 8) | (last << 12)
    return words + [0] * (16 - len(words))


def record(root, bass, quality, extension, alterations, position, words):
    return struct.pack("<BB4s6s10sBB16H", root, bass, quality.encode(), extension.encode(),
                       alterations.encode(), GRID, position, *words)


def sort_key(rec):
    """The library order: label, the primary variant first, then diagram."""
    root, bass, quality, extension, alterations, grid, position = struct.unpack_from("<BB4s6s10sBB", rec)
    words = struct.unpack_from("<16H", rec, 24)
    quality = quality.split(b"\0")[0]
    extension = extension.split(b"\0")[0]
    alterations = alterations.split(b"\0")[0].lower()
    if not extension and not alterations and quality == b"maj":
        quality = b""
    return (root, quality, extension, alterations, bass, 0 if position & PRIMARY else 1,
            position & 0x0F, grid >> 4, grid & 0x0F, words[:grid >> 4])


def labels():
    for letter, accidental in ROOTS:
        for quality, extension, alterations, tones, required in LABELS:
            yield letter, accidental, None, quality, extension, alterations, tones, required
        for steps, semitones in SLASH_BASSES:
            bass = spell_interval(letter, accidental, steps, semitones)
            if bass is not None:
                yield letter, accidental, bass, "", "", "", {0, 4, 7}, {0, 4, 7}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "Resources", "chords.dat")
    records = []
    for letter, accidental, bass, quality, extension, alterations, tones, required in labels():
        root_pc = pitch_class(letter, accidental)
        bass_pc = pitch_class(*bass) if bass else root_pc
        bass_byte = note_byte(*bass) if bass else 0
        for i, (_, start, frets) in enumerate(choose_variants(voicings(root_pc, bass_pc, tones, required))):
            position = start | (PRIMARY if i == 0 else 0)
            records.append(record(note_byte(letter, accidental), bass_byte, quality, extension, alterations,
                                  position, diagram_words(start, frets)))
    records.sort(key=sort_key)
    with open(out, "wb") as f:
        f.write(b"glib" + struct.pack("<Ii", 3, len(records)) + b"".join(records))
    print("%d records written to %s" % (len(records), os.path.normpath(out)))


if __name__ == "__main__":
    main()
