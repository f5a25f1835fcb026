#!/usr/bin/python3
"""Writes seeded random short pieces as recognition benchmark pages.

Every piece is random but musical: one staff (treble, bass or alto clef,
with lyrics on some), a piano grand staff, or four-staff systems (treble,
treble, alto, bass); a key from 6 flats to 6 sharps; 2/4, 3/4, 4/4, 2/2,
6/8, 3/8 or 12/8; notes from whole to 32nd with dots, accidentals, chords,
rests, beams, ties, slurs, dynamics and articulations. Each piece is
engraved with LilyPond on one Letter page and kept as 1-bit Group 4 TIFFs:
clean at 300 and 200 dpi, and scan-like variants (turned by up to 1 degree,
speckled, blurred, thickened, thinned, and all of those at 200 dpi).

The varied kinds (melody, duo, grand) are written as music from elsewhere
is: common and cut time beside the numbers, 2/2, 6/8 and 3/8, alto clefs,
keys up to four accidentals, dotted rhythms, sixteenths under flags and
beams, accidentals by the usual rule; each is engraved by LilyPond and by
Verovio (verovio_pages.py) at 300 dpi, clean and scanned (turned, blurred
and speckled).

Beside each TIFF a truth file (JSON) lists per staff the clef, key, time
and measure count, every note and rest (staff, measure, onset and duration
in quarter notes from the measure's start, step, octave, alteration) and
the text items (title, tempo, lyric syllables), and every tie, slur and
hairpin with its kind, staff and ends in page pixels.

The music and the truth come from Python's seeded generator alone, so one
seed gives the same pieces everywhere; the pictures depend on the LilyPond
and ImageMagick versions as well (see README).

    /usr/bin/python3 Tools/pagegen/pieces.py --out DIR [--seed N] [--count N]
        [--kinds single,piano,four] [--variants clean-300,...]
"""

import argparse
import json
import math
import os
import random
import subprocess
import sys
import tempfile
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pagegen  # noqa: E402  (engraving and thresholding helpers)
import verovio_pages  # noqa: E402

STEPS = 'CDEFGAB'
# Per kind: the clefs of a system's staves (None: one chosen per piece),
# the staff group, the number of systems and whether lyrics may come.
KINDS = {
    'single': {'clefs': [None], 'group': None, 'systems': 5, 'lyrics': True},
    'piano': {'clefs': ['treble', 'bass'], 'group': 'PianoStaff', 'systems': 4, 'lyrics': False},
    'four': {'clefs': ['treble', 'treble', 'alto', 'bass'], 'group': 'StaffGroup', 'systems': 2, 'lyrics': False},
}
# The varied kinds, with the chance of a chord per staff (a duo's clefs
# are one pair of DUO_CLEFS).
VARIED_KINDS = {
    'melody': {'clefs': [None], 'group': None, 'systems': 6, 'lyrics': True, 'chords': [0.0]},
    'duo': {'clefs': [None, None], 'group': 'StaffGroup', 'systems': 4, 'lyrics': False, 'chords': [0.03, 0.03]},
    'grand': {'clefs': ['treble', 'bass'], 'group': 'PianoStaff', 'systems': 4, 'lyrics': False,
              'chords': [0.25, 0.3]},
}
DUO_CLEFS = [('treble', 'treble'), ('treble', 'bass'), ('treble', 'alto'), ('alto', 'bass'), ('alto', 'alto')]
TIMES = [(2, 4), (3, 4), (4, 4), (2, 2), (6, 8), (3, 8), (12, 8)]
# Measures per system, by time signature: about eight beats a line.
MEASURES_PER_SYSTEM = {(2, 4): 4, (3, 4): 3, (4, 4): 3, (2, 2): 3, (6, 8): 3, (3, 8): 4, (12, 8): 2}
# The varied kinds' meters: numbers, or the common-time (C) and cut-time
# signs; their lines hold a few more sixteenths.
VARIED_TIMES = [(2, 2, 'cut'), (6, 8, None), (4, 4, 'common'), (3, 8, None), (3, 4, None), (2, 2, None),
                (2, 4, None), (4, 4, None)]
VARIED_MEASURES_PER_SYSTEM = {(2, 4): 4, (3, 4): 4, (4, 4): 3, (2, 2): 3, (6, 8): 3, (3, 8): 5}
# Diatonic index (7 * (octave + 1) + step, middle C 35) of the range each
# clef's music keeps to, ledger lines included.
CLEF_RANGES = {'treble': (33, 49), 'bass': (21, 37), 'alto': (27, 43)}
MAJOR_TONICS = {-6: 'ges', -5: 'des', -4: 'as', -3: 'es', -2: 'bes', -1: 'f', 0: 'c', 1: 'g', 2: 'd', 3: 'a',
                4: 'e', 5: 'b', 6: 'fis'}
SHARP_ORDER = 'FCGDAEB'

# Rhythm cells of one beat (or of several beats: the cell's length tells),
# in 32nd notes, with weights. Simple beats are quarters, compound ones
# dotted quarters.
SIMPLE_CELLS = [([8], 6), ([4, 4], 6), ([6, 2], 2), ([2, 2, 4], 2), ([4, 2, 2], 2), ([2, 2, 2, 2], 2),
                ([1, 1, 2, 4], 1), ([3, 1, 4], 1), ([1, 1, 1, 1, 2, 2], 1), ([16], 3), ([12, 4], 2),
                ([24], 1), ([32], 1)]
COMPOUND_CELLS = [([12], 4), ([8, 4], 4), ([4, 4, 4], 4), ([6, 2, 4], 2), ([2, 2, 4, 4], 1),
                  ([2, 2, 2, 2, 2, 2], 1), ([1, 1, 2, 4, 4], 1), ([24], 2)]
# The varied kinds' cells: dotted rhythms and sixteenths more often, no
# thirty-seconds.
VARIED_SIMPLE_CELLS = [([8], 5), ([4, 4], 5), ([6, 2], 3), ([2, 2, 2, 2], 3), ([4, 2, 2], 2), ([2, 2, 4], 2),
                       ([2, 4, 2], 1), ([16], 3), ([12, 4], 3), ([24], 1), ([32], 1)]
VARIED_COMPOUND_CELLS = [([12], 4), ([8, 4], 4), ([4, 4, 4], 4), ([6, 2, 4], 3), ([4, 2, 2, 4], 2),
                         ([2, 2, 2, 2, 4], 1), ([24], 2), ([4, 8], 1)]
LILY_DURATIONS = {32: '1', 24: '2.', 16: '2', 12: '4.', 8: '4', 6: '8.', 4: '8', 3: '16.', 2: '16', 1: '32'}
DYNAMICS = ['pp', 'p', 'mp', 'mf', 'f', 'ff']
ARTICULATIONS = ['-.', '->', '--', '-^']
TEMPI = ['Andante', 'Allegro', 'Moderato', 'Adagio', 'Vivace', 'Lento']
WORDS = ['la', 'sun', 'moon', 'sing', 'day', 'night', 'rain', 'sea', 'light', 'home', 'song', 'wind', 'star',
         'tree', 'fire', 'snow', 'gold', 'dream', 'blue', 'rose']
TITLES = ['Study', 'Song', 'Dance', 'Air', 'Prelude', 'Round', 'Canon', 'March']

# Variants: (name, dpi, noisy). Noisy pages are turned, speckled and so on
# as make_variant says.
VARIANTS = [('clean-300', 300, False), ('clean-200', 200, False), ('turned-300', 300, True),
            ('speckled-300', 300, True), ('blurred-300', 300, True), ('thick-300', 300, True),
            ('thin-300', 300, True), ('scanned-200', 200, True)]
# The varied kinds' variants, each engraved by both engravers.
VARIED_VARIANTS = [('clean-300', 300, False), ('scanned-300', 300, True)]
# Gaussian blurs (sigma in pixels) other than 1.2 pixels at 300 dpi: the
# varied kinds' scans keep Verovio's thin staff lines (one or two pixels).
BLURS = {'scanned-300': 0.6}
ENGRAVERS = ['lilypond', 'verovio']
# Verovio's music font: an open SMuFL font other than the one the nets are
# never trained on (Tools/nettrain keeps Bravura unseen).
VEROVIO_FONT = 'Leipzig'


class Rng:
    """Seeded choices built on random() alone, whose sequence Python keeps
    the same across versions and machines."""

    def __init__(self, seed):
        self.r = random.Random(seed)

    def chance(self, p):
        return self.r.random() < p

    def below(self, n):
        return min(int(self.r.random() * n), n - 1)

    def between(self, lo, hi):
        return lo + self.below(hi - lo + 1)

    def pick(self, items):
        return items[self.below(len(items))]

    def weighted(self, pairs):
        total = sum(w for _, w in pairs)
        x = self.r.random() * total
        for item, w in pairs:
            x -= w
            if x < 0:
                return item
        return pairs[-1][0]

    def uniform(self, lo, hi):
        return lo + (hi - lo) * self.r.random()


def key_alteration(fifths, step):
    """The alteration the key gives a step (0 C .. 6 B)."""
    letter = STEPS[step]
    if fifths > 0:
        return 1 if letter in SHARP_ORDER[:fifths] else 0
    if fifths < 0:
        return -1 if letter in SHARP_ORDER[::-1][:-fifths] else 0
    return 0


def lily_pitch(diatonic, alter):
    step = diatonic % 7
    octave = diatonic // 7 - 1
    name = STEPS[step].lower()
    if alter > 0:
        name += 'is' * alter
    elif alter < 0:
        name = {'e': 'es', 'a': 'as'}.get(name, name + 'es') if alter == -1 else name + 'eses'
    marks = octave - 3
    return name + ("'" * marks if marks > 0 else ',' * -marks)


def measure_rhythm(rng, num, den, simple_cells=SIMPLE_CELLS, compound_cells=COMPOUND_CELLS):
    """The durations of one measure in 32nds, cell by cell on the beats."""
    compound = den == 8 and num % 3 == 0
    beat = 12 if compound else (16 if (num, den) == (2, 2) else 8)
    length = num * 32 // den
    cells = compound_cells if compound else simple_cells
    out = []
    at = 0
    while at < length:
        room = length - at
        if beat == 16 and room % 16 == 0 and rng.chance(0.5):
            cell = rng.weighted([([16], 3), ([8, 8], 2), ([12, 4], 2), ([32], 1)])
        else:
            cell = rng.weighted(cells)
        if sum(cell) > room or (sum(cell) > beat and at % beat != 0) or (sum(cell) == 32 and at != 0):
            cell = rng.weighted([(c, w) for c, w in cells if sum(c) == beat]) if room >= beat else [room]
        out.extend(cell)
        at += sum(cell)
    return out


class StaffWriter:
    """The music of one staff: events with pitches, and their LilyPond text."""

    def __init__(self, rng, clef, fifths, chord_chance):
        self.rng = rng
        self.clef = clef
        self.fifths = fifths
        self.chord_chance = chord_chance
        lo, hi = CLEF_RANGES[clef]
        self.lo, self.hi = lo, hi
        self.current = (lo + hi) // 2

    def next_pitch(self):
        step = self.rng.weighted([(-3, 1), (-2, 3), (-1, 6), (0, 2), (1, 6), (2, 3), (3, 1), (5, 1), (-4, 1)])
        d = self.current + step
        if d < self.lo or d > self.hi:
            d = self.current - step
        self.current = max(self.lo, min(self.hi, d))
        return self.current

    def alteration(self, diatonic):
        alter = key_alteration(self.fifths, diatonic % 7)
        if self.rng.chance(0.08):
            alter += self.rng.pick([-1, 1])
        return max(-1, min(1, alter))

    def chord(self):
        base = self.next_pitch()
        heads = [base]
        if self.rng.chance(self.chord_chance):
            for interval in self.rng.pick([[2], [2, 4], [3], [4], [5], [2, 5]]):
                if base + interval <= self.hi + 2:
                    heads.append(base + interval)
        return [(d, self.alteration(d)) for d in heads]


def make_staff_events(rng, writer, measures, num, den, cells=(SIMPLE_CELLS, COMPOUND_CELLS)):
    """Per measure the list of events: dicts of onset and length in 32nds,
    heads (diatonic, alteration) or None for a rest, and the marks."""
    bars = []
    tie_from = None
    for _ in range(measures):
        events = []
        at = 0
        for length in measure_rhythm(rng, num, den, *cells):
            event = {'at': at, 'length': length, 'heads': None, 'tie': False, 'tied': False, 'marks': []}
            if tie_from is not None:
                event['heads'] = list(tie_from)
                event['tied'] = True
            elif not rng.chance(0.12):
                event['heads'] = writer.chord()
            tie_from = None
            if event['heads'] and rng.chance(0.08):
                event['tie'] = True
                tie_from = event['heads']
            events.append(event)
            at += length
        bars.append(events)
    # A tie into a rest or off the end is dropped.
    flat = [e for bar in bars for e in bar]
    for a, b in zip(flat, flat[1:] + [None]):
        if a['tie'] and (b is None or not b['tied']):
            a['tie'] = False
    return bars


def add_marks(rng, bars, final):
    """Slurs over runs of notes in a measure, dynamics, articulations and
    the final fermata; notes under a slur after its first take no lyric."""
    first = True
    for events in bars:
        i = 0
        while i < len(events):
            e = events[i]
            if e['heads'] and first:
                e['marks'].append('\\' + rng.pick(DYNAMICS))
                first = False
            elif e['heads'] and rng.chance(0.06):
                e['marks'].append('\\' + rng.pick(DYNAMICS))
            if e['heads'] and not e['tied'] and rng.chance(0.1):
                e['marks'].append(rng.pick(ARTICULATIONS))
            # A slur over two to four notes of this measure.
            if e['heads'] and rng.chance(0.12):
                run = 1
                while i + run < len(events) and run < 4 and events[i + run]['heads']:
                    run += 1
                if run >= 2:
                    span = rng.between(2, run)
                    e['slur_start'] = True
                    events[i + span - 1]['slur_end'] = True
                    for k in range(i + 1, i + span):
                        events[k]['melisma'] = True
                    i += span
                    continue
            i += 1
    if final:
        last = [e for e in bars[-1] if e['heads']]
        if last:
            last[-1]['marks'].append('\\fermata')


def add_spanners(rng, bars, per_system):
    """Beside the ties and slurs of the music: on some staves a tie across
    a barline and one across a line break, and now and then a crescendo or
    decrescendo hairpin from one note to another two to five events on in
    its line. rng is the piece's own for these, so the rest of the music
    stays as it was."""
    flat = [e for bar in bars for e in bar]
    starts = [0]   # index in flat of each measure's first event
    for bar in bars[:-1]:
        starts.append(starts[-1] + len(bar))
    for line_break in (False, True):
        if not rng.chance(0.5):
            continue
        choices = [m for m in range(1, len(bars)) if (m % per_system == 0) == line_break]
        if not choices:
            continue
        m = rng.pick(choices)
        a, b = flat[starts[m] - 1], flat[starts[m]]
        # A note not tied yet into an event tied to nothing, which takes
        # its heads (a rest becomes the tied note).
        if a['heads'] and not a['tie'] and not b['tie'] and not b['tied']:
            a['tie'] = True
            b['heads'] = list(a['heads'])
            b['tied'] = True
    for line in range(0, len(bars), per_system):
        if not rng.chance(0.4):
            continue
        events = [e for bar in bars[line:line + per_system] for e in bar]
        i = rng.below(len(events))
        j = i + rng.between(2, 5)
        if j >= len(events) or not events[i]['heads'] or not events[j]['heads']:
            continue
        # Another dynamic inside would end the hairpin early.
        if any(mark.startswith('\\') and mark != '\\fermata' for e in events[i + 1:j] for mark in e['marks']):
            continue
        events[i]['marks'].append(rng.pick(['\\<', '\\>']))
        if not any(mark.startswith('\\') and mark != '\\fermata' for mark in events[j]['marks']):
            events[j]['marks'].append('\\!')


def event_text(e):
    duration = LILY_DURATIONS[e['length']]
    if e['heads'] is None:
        text = 'r' + duration
    elif len(e['heads']) == 1:
        text = lily_pitch(*e['heads'][0]) + duration
    else:
        text = '<' + ' '.join(lily_pitch(d, a) for d, a in e['heads']) + '>' + duration
    text += ''.join(e['marks'])
    if e.get('slur_start'):
        text += '('
    if e.get('slur_end'):
        text += ')'
    if e['tie']:
        text += '~'
    return text


def staff_source(bars, clef, fifths, num, den, per_system, name):
    parts = ['\\accidentalStyle Score.modern', '\\clef %s' % clef, '\\key %s \\major' % MAJOR_TONICS[fifths], '\\time %d/%d' % (num, den)]
    if (num, den) in ((4, 4), (2, 2)):
        # The common-time signs are read as numbers here.
        parts.insert(2, '\\numericTimeSignature')
    for m, events in enumerate(bars):
        parts.append(' '.join(event_text(e) for e in events) + ' |')
        if (m + 1) % per_system == 0 and m + 1 < len(bars):
            parts.append('\\break')
    parts.append('\\bar "|."')
    return '\\new Staff \\new Voice = "%s" { %s }' % (name, '\n  '.join(parts))


def quarters(thirty_seconds):
    value = Fraction(thirty_seconds, 8)
    return float(value)


def staff_truth(rng, bars, s, lyrics, notes, texts):
    """Adds the staff's notes and rests to notes (a note that a tie leaves
    with "tie") and, with lyrics, a syllable on every note that starts one
    to texts; the syllables by (measure, event) in order."""
    words = {}
    for m, events in enumerate(bars):
        for i, e in enumerate(events):
            onset, duration = quarters(e['at']), quarters(e['length'])
            if e['heads'] is None:
                notes.append({'staff': s, 'measure': m + 1, 'onset': onset, 'duration': duration, 'rest': True,
                              'step': None, 'octave': None, 'alter': None})
                continue
            for d, a in e['heads']:
                notes.append({'staff': s, 'measure': m + 1, 'onset': onset, 'duration': duration,
                              'rest': False, 'step': STEPS[d % 7], 'octave': d // 7 - 1, 'alter': a,
                              'tie': e['tie']})
            if lyrics and not e['tied'] and not e.get('melisma'):
                word = rng.pick(WORDS)
                words[(m, i)] = word
                texts.append({'kind': 'lyric', 'staff': s, 'measure': m + 1, 'onset': onset, 'text': word})
    return words


def staff_slurs(bars, s):
    """The staff's slurs, each from the onset of its first note to that of
    its last (measures from 1)."""
    slurs = []
    for m, events in enumerate(bars):
        for e in events:
            if e.get('slur_start'):
                slurs.append({'staff': s, 'measure': m + 1, 'onset': quarters(e['at'])})
            if e.get('slur_end'):
                slurs[-1].update({'end_measure': m + 1, 'end_onset': quarters(e['at'])})
    return slurs


def piece_source(title, body):
    return '\n'.join([
        '\\version "2.24.0"',
        '#(set-default-paper-size "letter")',
        '\\header { title = "%s" tagline = ##f }' % title,
        '\\paper { indent = 0 print-page-number = ##f ragged-last = ##f page-count = 1 }',
        '\\layout { \\context { \\Score \\override NonMusicalPaperColumn.line-break-permission = ##f } }',
        '\\score {\n%s\n\\layout { }\n}' % body,
        '',
    ])


def make_piece(seed, index, kind, added_spanners=True):
    """The LilyPond source of one piece and its truth (without image facts);
    without added_spanners the music's own ties and slurs alone."""
    rng = Rng('%d/%d/%s' % (seed, index, kind))
    layout = KINDS[kind]
    # Times and keys go round by piece, so that a few pieces of each kind
    # cover every time signature and keys of both signs.
    kind_index = list(KINDS).index(kind)
    num, den = TIMES[(index + 3 * kind_index) % len(TIMES)]
    fifths = (5 * index + 4 * kind_index) % 13 - 6
    per_system = MEASURES_PER_SYSTEM[(num, den)]
    measures = per_system * layout['systems']
    clefs = [c or rng.pick(['treble', 'bass', 'alto']) for c in layout['clefs']]
    chord_chance = {'single': 0.12, 'piano': 0.2, 'four': 0.05}[kind]
    title = '%s No. %d' % (rng.pick(TITLES), index + 1)
    tempo = rng.pick(TEMPI)
    lyrics = layout['lyrics'] and rng.chance(0.6)

    staves = []
    notes = []
    slurs = []
    texts = [{'kind': 'title', 'text': title},
             {'kind': 'tempo', 'staff': 0, 'measure': 1, 'onset': 0.0, 'text': tempo}]
    sources = []
    spanner_rng = Rng('%d/%d/%s/spanners' % (seed, index, kind))
    for s, clef in enumerate(clefs):
        writer = StaffWriter(rng, clef, fifths, chord_chance)
        bars = make_staff_events(rng, writer, measures, num, den)
        add_marks(rng, bars, True)
        if added_spanners:
            add_spanners(spanner_rng, bars, per_system)
        name = 'staff%d' % s
        source = staff_source(bars, clef, fifths, num, den, per_system, name)
        if s == 0:
            source = source.replace('{ \\accidentalStyle', '{ \\tempo "%s" \\accidentalStyle' % tempo, 1)
        staves.append({'staff': s, 'clef': clef, 'key': fifths, 'time': '%d/%d' % (num, den),
                       'measures': measures})
        words = staff_truth(rng, bars, s, lyrics and s == 0, notes, texts)
        slurs += staff_slurs(bars, s)
        if words:
            source = '<<\n  %s\n  \\new Lyrics \\lyricsto "%s" { %s }\n>>' % (source, name, ' '.join(words.values()))
        sources.append(source)

    body = '\n'.join(sources)
    if layout['group']:
        body = '\\new %s <<\n%s\n>>' % (layout['group'], body)
    truth = {
        'piece': '%s-%d-%02d' % (kind, seed, index),
        'seed': seed,
        'kind': kind,
        'systems': [{'staves': len(clefs), 'measures': per_system} for _ in range(layout['systems'])],
        'staves': staves,
        'notes': notes,
        'slurs': slurs,
        'texts': texts,
    }
    return piece_source(title, body), truth


def mark_beams(bars, den):
    """Beams each run of two or more notes shorter than a quarter inside
    one beat (a dotted quarter in 6/8 and 3/8): 'beam' '[' on its first
    event and ']' on its last. A lone short note keeps its flag."""
    unit = 12 if den == 8 else 8
    for events in bars:
        run = []
        for e in events + [None]:
            beat = None
            if (e is not None and e['heads'] is not None and e['length'] < 8
                    and (e['at'] + e['length'] - 1) // unit == e['at'] // unit):
                beat = e['at'] // unit
            if run and beat == run[0]['at'] // unit:
                run.append(e)
                continue
            if len(run) >= 2:
                run[0]['beam'], run[-1]['beam'] = '[', ']'
            run = [e] if beat is not None else []


def mark_accidentals(bars, fifths, per_system):
    """Which heads print an accidental ('shown', one flag per head), by the
    usual rule: an accidental holds to the end of its measure at its line
    or space. A tied note prints none, but one tied over a line break
    repeats a sign the key does not give; after a note tied over the
    barline the next note at its place in the measure prints its own."""
    for m, events in enumerate(bars):
        state = {}
        for i, e in enumerate(events):
            if e['heads'] is None:
                continue
            shown = []
            for d, a in e['heads']:
                key = key_alteration(fifths, d % 7)
                if e['tied'] and i == 0:
                    shown.append(m % per_system == 0 and a != key)
                    state[d] = None
                elif e['tied']:
                    shown.append(False)
                else:
                    shown.append(a != state.get(d, key))
                    state[d] = a
            e['shown'] = shown


def varied_event_text(e):
    """An event of a varied kind in LilyPond: accidentals printed exactly
    where 'shown' says (forced with !), the beams as marked."""
    duration = LILY_DURATIONS[e['length']]
    if e['heads'] is None:
        text = 'r' + duration
    else:
        pitches = [lily_pitch(d, a) + ('!' if shown else '') for (d, a), shown in zip(e['heads'], e['shown'])]
        text = (pitches[0] if len(pitches) == 1 else '<' + ' '.join(pitches) + '>') + duration
    text += ''.join(e['marks'])
    if e.get('beam'):
        text += e['beam']
    if e.get('slur_start'):
        text += '('
    if e.get('slur_end'):
        text += ')'
    if e['tie']:
        text += '~'
    return text


def time_text(num, den, symbol):
    style = '\\defaultTimeSignature' if symbol else '\\numericTimeSignature'
    return '%s \\time %d/%d' % (style, num, den)


def varied_staff_source(bars, clef, fifths, time, per_system, name, tempo):
    parts = (['\\tempo "%s"' % tempo] if tempo else []) + [
        '\\autoBeamOff', '\\clef %s' % clef, '\\key %s \\major' % MAJOR_TONICS[fifths], time_text(*time)]
    for m, events in enumerate(bars):
        parts.append(' '.join(varied_event_text(e) for e in events) + ' |')
        if (m + 1) % per_system == 0 and m + 1 < len(bars):
            parts.append('\\break')
    parts.append('\\bar "|."')
    return '\\new Staff \\new Voice = "%s" { %s }' % (name, '\n  '.join(parts))


def make_varied_piece(seed, index, kind):
    """One piece of a varied kind: its LilyPond source, its MEI and its
    truth (without image facts)."""
    rng = Rng('%d/%d/%s' % (seed, index, kind))
    layout = VARIED_KINDS[kind]
    kind_index = list(VARIED_KINDS).index(kind)
    num, den, symbol = VARIED_TIMES[(index + 3 * kind_index) % len(VARIED_TIMES)]
    fifths = (4 * index + 3 * kind_index) % 9 - 4
    per_system = VARIED_MEASURES_PER_SYSTEM[(num, den)]
    measures = per_system * layout['systems']
    clefs = list(rng.pick(DUO_CLEFS)) if kind == 'duo' else [
        c or rng.weighted([('treble', 2), ('bass', 1), ('alto', 1)]) for c in layout['clefs']]
    title = '%s No. %d' % (rng.pick(TITLES), index + 1)
    tempo = rng.pick(TEMPI)
    lyrics = layout['lyrics'] and rng.chance(0.5)

    staves, notes, slurs, sources, mei_staves = [], [], [], [], []
    texts = [{'kind': 'title', 'text': title},
             {'kind': 'tempo', 'staff': 0, 'measure': 1, 'onset': 0.0, 'text': tempo}]
    spanner_rng = Rng('%d/%d/%s/spanners' % (seed, index, kind))
    for s, clef in enumerate(clefs):
        writer = StaffWriter(rng, clef, fifths, layout['chords'][s])
        bars = make_staff_events(rng, writer, measures, num, den, (VARIED_SIMPLE_CELLS, VARIED_COMPOUND_CELLS))
        add_marks(rng, bars, True)
        add_spanners(spanner_rng, bars, per_system)
        mark_beams(bars, den)
        mark_accidentals(bars, fifths, per_system)
        name = 'staff%d' % s
        source = varied_staff_source(bars, clef, fifths, (num, den, symbol), per_system, name,
                                     tempo if s == 0 else None)
        staves.append({'staff': s, 'clef': clef, 'key': fifths, 'time': '%d/%d' % (num, den),
                       'time_sign': symbol or 'numbers', 'measures': measures})
        words = staff_truth(rng, bars, s, lyrics and s == 0, notes, texts)
        slurs += staff_slurs(bars, s)
        if words:
            source = '<<\n  %s\n  \\new Lyrics \\lyricsto "%s" { %s }\n>>' % (source, name, ' '.join(words.values()))
        sources.append(source)
        mei_staves.append({'clef': clef, 'fifths': fifths, 'num': num, 'den': den, 'symbol': symbol, 'bars': bars,
                           'words': words})

    body = '\n'.join(sources)
    if layout['group']:
        body = '\\new %s <<\n%s\n>>' % (layout['group'], body)
    truth = {
        'piece': '%s-%d-%02d' % (kind, seed, index),
        'seed': seed,
        'kind': kind,
        'systems': [{'staves': len(clefs), 'measures': per_system} for _ in range(layout['systems'])],
        'staves': staves,
        'notes': notes,
        'slurs': slurs,
        'texts': texts,
    }
    mei = verovio_pages.piece_mei(title, tempo, mei_staves, layout['group'], per_system)
    return piece_source(title, body), mei, truth


# Draws only the grobs of the kinds named that one voice (a staff's music)
# makes; the layout stays the same.
ONLY_VOICE_GROB = r'''
\layout {
  \context {
    \Score
    \consists #(lambda (context)
      (make-engraver
        (acknowledgers
          ((grob-interface engraver grob source-engraver)
            (if (not (and (memq (grob::name grob) '(%s))
                          (equal? (ly:context-id (ly:translator-context source-engraver)) "%s")))
                (ly:grob-set-property! grob 'transparent #t))))))
  }
}
'''
# The spanner grobs measured, with the kind each stands for (a hairpin's
# from its shape).
SPANNER_GROBS = [('Tie', 'tie'), ('Slur', 'slur'), ('Hairpin', None)]


def only_grobs_source(ly, layout_block):
    """The piece's source with the layout block added; the title, which no
    grob draws, transparent too."""
    ly = ly.replace('title = "', 'title = \\markup \\transparent "', 1)
    return ly.replace('\\score {', layout_block + '\\score {', 1)


def spanner_facts(runs):
    """A spanner's kind (hairpins only), ends and bow from its pixels: each
    end at its outermost column, in the middle of the rows two columns in
    (a wedge's two strokes need not end in one column)."""
    left = min(r[1] for r in runs)
    right = max(r[2] for r in runs)

    def rows_at(x):
        ys = [y for y, x0, x1 in runs if x0 <= x <= x1]
        return min(ys), max(ys)

    (l0, l1), (r0, r1) = rows_at(min(left + 2, right)), rows_at(max(right - 2, left))
    facts = {'left': [left, (l0 + l1) / 2], 'right': [right, (r0 + r1) / 2]}
    # The open end is the taller one.
    facts['kind'] = 'crescendo' if r1 - r0 > l1 - l0 else 'decrescendo'
    facts['bows'] = 'up' if rows_at((left + right) // 2)[0] < min(l0, r0) else 'down'
    return facts


def measure_spanners(ly, truth, work, base, dpi):
    """Every tie, slur and hairpin piece of the page (a tie across a line
    break is two), measured on engravings of only that kind of one staff:
    kind, system, staff, ends in page pixels and, for ties and slurs,
    whether it bows up or down."""
    page = {'staves': truth['staves'], 'systems': truth['systems']}
    name = '%s-%d-lines' % (base, dpi)
    png = pagegen.engrave(only_grobs_source(ly, pagegen.ONLY_GROB % 'StaffSymbol'), work, name, dpi)
    _, _, staves = pagegen.measure_staves(page, pagegen.level_pgm(png, work, name, 0))
    per_system = len(truth['staves'])

    def middle_row(staff):
        return (staff['lines'][2]['knots'][8][1] + staff['lines'][2]['knots'][8][2]) / 2

    spanners = []
    for s in range(per_system):
        for grob, kind in SPANNER_GROBS:
            name = '%s-%d-%s-%d' % (base, dpi, grob, s)
            source = only_grobs_source(ly, ONLY_VOICE_GROB % (grob, 'staff%d' % s))
            pgm = pagegen.level_pgm(pagegen.engrave(source, work, name, dpi), work, name, 0)
            by_staff = {}
            for runs in pagegen.line_components(*pagegen.read_pgm(pgm)):
                middle = sum(r[0] for r in runs) / len(runs)
                system = min(range(len(truth['systems'])),
                             key=lambda k: abs(middle_row(staves[k * per_system + s]) - middle))
                if kind:
                    by_staff.setdefault((system, len(by_staff)), runs)
                else:
                    # A thin wedge may threshold into pieces; a line has one
                    # hairpin on a staff at most.
                    by_staff.setdefault((system, 0), []).extend(runs)
            for (system, _), runs in by_staff.items():
                facts = spanner_facts(runs)
                spanner = {'kind': kind or facts['kind'], 'system': system, 'staff': s,
                           'left': facts['left'], 'right': facts['right']}
                if kind:
                    spanner['bows'] = facts['bows']
                spanners.append(spanner)
    spanners.sort(key=lambda p: (p['system'], p['staff'], p['left'][0], p['left'][1]))
    return spanners


def turned_point(point, width, height, degrees):
    """A page pixel where turning the page by degrees (clockwise, about its
    middle, its size kept) takes it."""
    a = math.radians(degrees)
    x, y = point[0] + 0.5 - width / 2, point[1] + 0.5 - height / 2
    return [round(width / 2 + x * math.cos(a) - y * math.sin(a) - 0.5, 1),
            round(height / 2 + x * math.sin(a) + y * math.cos(a) - 0.5, 1)]


def speckle(rng, pgm, dpi, count):
    """Sets black and white specks of one to three pixels (at 300 dpi) over
    the thresholded page in place."""
    width, height, pixels = pagegen.read_pgm(pgm)
    pixels = bytearray(pixels)
    for _ in range(count):
        x, y = rng.below(width), rng.below(height)
        size = max(1, round(rng.between(1, 3) * dpi / 300))
        value = 0 if rng.chance(0.7) else 255
        for dy in range(size):
            for dx in range(size):
                if x + dx < width and y + dy < height:
                    pixels[(y + dy) * width + x + dx] = value
    with open(pgm, 'wb') as f:
        f.write(b'P5\n%d %d\n255\n' % (width, height))
        f.write(pixels)


def make_variant(rng, png, work, name, dpi, variant):
    """The engraved page as a thresholded PGM, made scan-like as the variant
    says; and the angle it was turned by."""
    size = subprocess.run(['identify', '-format', '%w %h', png], check=True, capture_output=True,
                          text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    args = ['convert', png, '-background', 'white', '-alpha', 'remove', '-colorspace', 'Gray']
    degrees = 0.0
    kind = variant.split('-')[0]
    if kind in ('turned', 'scanned'):
        degrees = round(rng.uniform(0.2, 1.0) * rng.pick([-1, 1]), 2)
        args += ['-rotate', str(degrees), '-gravity', 'center', '-extent', '%dx%d' % (width, height)]
    if kind in ('blurred', 'scanned'):
        args += ['-blur', '0x%.2f' % BLURS.get(variant, 1.2 * dpi / 300)]
    # Thin strokes keep only their darkest pixels: a pixel more would take
    # one-pixel staff lines away altogether.
    args += ['-threshold', {'thick': '75%', 'thin': '20%'}.get(kind, '50%')]
    if kind == 'thick':
        args += ['-morphology', 'Erode', 'Square:1']
    out = os.path.join(work, name + '.pgm')
    pagegen.run(args + ['-depth', '8', out])
    if kind in ('speckled', 'scanned'):
        speckle(rng, out, dpi, 3000 if kind == 'speckled' else 1500)
    return out, degrees


def tool_version(args):
    try:
        return subprocess.run(args, capture_output=True, text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        return 'unknown'


def write_page(out, work, rng, png, name, dpi, variant, noisy, facts):
    """One variant of an engraved page as a TIFF with its truth file (facts
    and where the page was turned); the thresholded page and the angle."""
    pgm, degrees = make_variant(rng, png, work, name, dpi, variant)
    pagegen.run(['convert', pgm, '-type', 'bilevel', '-compress', 'Group4', '-units',
                 'PixelsPerInch', '-density', str(dpi), os.path.join(out, name + '.tif')])
    facts = dict(facts, image=name + '.tif', variant=variant, noisy=noisy, dpi=dpi, rotation=degrees)
    if 'spanners' in facts:
        width, height, _ = pagegen.read_pgm(pgm)
        facts['spanners'] = [dict(p, left=turned_point(p['left'], width, height, degrees),
                                  right=turned_point(p['right'], width, height, degrees))
                             if degrees else p for p in facts['spanners']]
    with open(os.path.join(out, name + '.json'), 'w') as f:
        json.dump(facts, f, separators=(',', ':'))
        f.write('\n')


def write_piece(options, work, kind, index, variants, made_with):
    """A piece of the first kinds: its source and its variants at every
    resolution asked, each with the spanners measured on its engraving."""
    ly, truth = make_piece(options.seed, index, kind, not options.without_added_spanners)
    base = truth['piece']
    with open(os.path.join(options.out, base + '.ly'), 'w') as f:
        f.write(ly)
    engraved = {}
    spanners = {}
    for variant, dpi, noisy in variants:
        if dpi not in engraved:
            engraved[dpi] = pagegen.engrave(ly, work, '%s-%d' % (base, dpi), dpi)
            spanners[dpi] = measure_spanners(ly, truth, work, base, dpi)
        facts = dict(truth, source=base + '.ly', made_with=made_with, spanners=spanners[dpi])
        write_page(options.out, work, Rng('%s/%s' % (base, variant)), engraved[dpi], '%s-%s' % (base, variant),
                   dpi, variant, noisy, facts)


def write_varied_piece(options, work, kind, index, variants, made_with):
    """A piece of a varied kind: its LilyPond and MEI sources, and each
    variant asked as both engravers set it."""
    ly, mei, truth = make_varied_piece(options.seed, index, kind)
    base = truth['piece']
    sources = {'lilypond': base + '.ly', 'verovio': base + '.mei'}
    with open(os.path.join(options.out, sources['lilypond']), 'w') as f:
        f.write(ly)
    with open(os.path.join(options.out, sources['verovio']), 'w') as f:
        f.write(mei)
    for engraver in ENGRAVERS:
        engraved = {}
        for variant, dpi, noisy in variants:
            name = '%s-%s-%d' % (base, engraver, dpi)
            if dpi not in engraved and engraver == 'lilypond':
                engraved[dpi] = pagegen.engrave(ly, work, name, dpi)
            elif dpi not in engraved:
                engraved[dpi] = verovio_pages.engrave(mei, work, name, dpi, options.verovio, VEROVIO_FONT)
            facts = dict(truth, engraver=engraver, source=sources[engraver], made_with=made_with[engraver])
            if engraver == 'verovio':
                facts['font'] = VEROVIO_FONT
            name = '%s-%s-%s' % (base, engraver, variant)
            write_page(options.out, work, Rng('%s/%s/%s' % (base, engraver, variant)), engraved[dpi], name, dpi,
                       variant, noisy, facts)


def main():
    parser = argparse.ArgumentParser(description='Seeded random pieces as benchmark pages with truth files.')
    parser.add_argument('--out', required=True, help='folder for the .ly, .mei, .tif and .json files')
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--count', type=int, default=3, help='pieces of each kind')
    parser.add_argument('--first', type=int, default=0, help='index of the first piece')
    parser.add_argument('--kinds', default=','.join(list(KINDS) + list(VARIED_KINDS)))
    parser.add_argument('--variants', help='of the kinds that have them (all without it)')
    parser.add_argument('--verovio', help='the folder Verovio was installed in (npm ci in a copy of '
                                          'Tools/pagegen/verovio), for the varied kinds')
    parser.add_argument('--without-added-spanners', action='store_true',
                        help='the first kinds without the ties across barlines and line breaks and the hairpins '
                             'added to the music (the committed pieces of Tests/data/pages/pieces)')
    options = parser.parse_args()
    kinds = options.kinds.split(',')
    names = set(options.variants.split(',')) if options.variants else None
    variants = [v for v in VARIANTS if names is None or v[0] in names]
    varied_variants = [v for v in VARIED_VARIANTS if names is None or v[0] in names]
    unknown = (set(kinds) - set(KINDS) - set(VARIED_KINDS)) | (
        (names or set()) - {v[0] for v in VARIANTS + VARIED_VARIANTS})
    if unknown:
        sys.exit('unknown kinds or variants: %s' % ', '.join(sorted(unknown)))
    varied = [k for k in kinds if k in VARIED_KINDS]
    if varied and varied_variants and not (options.verovio and os.path.isdir(
            os.path.join(options.verovio, 'node_modules', 'verovio'))):
        sys.exit('the varied kinds need Verovio: npm ci in a copy of Tools/pagegen/verovio, then --verovio FOLDER')
    lilypond = tool_version(['lilypond', '--version'])
    if '2.24' not in lilypond:
        print('warning: pages were made with LilyPond 2.24; %s may lay them out differently' % lilypond,
              file=sys.stderr)
    made_with = {'lilypond': lilypond.replace('GNU LilyPond ', ''),
                 'imagemagick': tool_version(['convert', '-version']).replace('Version: ImageMagick ', '')}
    varied_made_with = {
        'lilypond': made_with,
        'verovio': {'verovio': verovio_pages.version(options.verovio) if options.verovio else 'unknown',
                    'rsvg-convert': tool_version(['rsvg-convert', '--version']).replace('rsvg-convert version ', ''),
                    'imagemagick': made_with['imagemagick']}}
    os.makedirs(options.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for kind in kinds:
            for index in range(options.first, options.first + options.count):
                if kind in VARIED_KINDS:
                    write_varied_piece(options, work, kind, index, varied_variants, varied_made_with)
                else:
                    write_piece(options, work, kind, index, variants, made_with)
                print('%s-%d-%02d' % (kind, options.seed, index), file=sys.stderr)


if __name__ == '__main__':
    main()
