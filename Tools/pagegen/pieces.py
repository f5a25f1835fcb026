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

STEPS = 'CDEFGAB'
# Per kind: the clefs of a system's staves (None: one chosen per piece),
# the staff group, the number of systems and whether lyrics may come.
KINDS = {
    'single': {'clefs': [None], 'group': None, 'systems': 5, 'lyrics': True},
    'piano': {'clefs': ['treble', 'bass'], 'group': 'PianoStaff', 'systems': 4, 'lyrics': False},
    'four': {'clefs': ['treble', 'treble', 'alto', 'bass'], 'group': 'StaffGroup', 'systems': 2, 'lyrics': False},
}
TIMES = [(2, 4), (3, 4), (4, 4), (2, 2), (6, 8), (3, 8), (12, 8)]
# Measures per system, by time signature: about eight beats a line.
MEASURES_PER_SYSTEM = {(2, 4): 4, (3, 4): 3, (4, 4): 3, (2, 2): 3, (6, 8): 3, (3, 8): 4, (12, 8): 2}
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


def measure_rhythm(rng, num, den):
    """The durations of one measure in 32nds, cell by cell on the beats."""
    compound = den == 8 and num % 3 == 0
    beat = 12 if compound else (16 if (num, den) == (2, 2) else 8)
    length = num * 32 // den
    cells = COMPOUND_CELLS if compound else SIMPLE_CELLS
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


def make_staff_events(rng, writer, measures, num, den):
    """Per measure the list of events: dicts of onset and length in 32nds,
    heads (diatonic, alteration) or None for a rest, and the marks."""
    bars = []
    tie_from = None
    for _ in range(measures):
        events = []
        at = 0
        for length in measure_rhythm(rng, num, den):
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


def make_piece(seed, index, kind):
    """The LilyPond source of one piece and its truth (without image facts)."""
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
    texts = [{'kind': 'title', 'text': title},
             {'kind': 'tempo', 'staff': 0, 'measure': 1, 'onset': 0.0, 'text': tempo}]
    sources = []
    spanner_rng = Rng('%d/%d/%s/spanners' % (seed, index, kind))
    for s, clef in enumerate(clefs):
        writer = StaffWriter(rng, clef, fifths, chord_chance)
        bars = make_staff_events(rng, writer, measures, num, den)
        add_marks(rng, bars, True)
        add_spanners(spanner_rng, bars, per_system)
        name = 'staff%d' % s
        source = staff_source(bars, clef, fifths, num, den, per_system, name)
        if s == 0:
            source = source.replace('{ \\accidentalStyle', '{ \\tempo "%s" \\accidentalStyle' % tempo, 1)
        staves.append({'staff': s, 'clef': clef, 'key': fifths, 'time': '%d/%d' % (num, den),
                       'measures': measures})
        words = []
        for m, events in enumerate(bars):
            for e in events:
                onset, duration = quarters(e['at']), quarters(e['length'])
                if e['heads'] is None:
                    notes.append({'staff': s, 'measure': m + 1, 'onset': onset, 'duration': duration, 'rest': True,
                                  'step': None, 'octave': None, 'alter': None})
                    continue
                for d, a in e['heads']:
                    notes.append({'staff': s, 'measure': m + 1, 'onset': onset, 'duration': duration,
                                  'rest': False, 'step': STEPS[d % 7], 'octave': d // 7 - 1, 'alter': a})
                if lyrics and s == 0 and not e['tied'] and not e.get('melisma'):
                    word = rng.pick(WORDS)
                    words.append(word)
                    texts.append({'kind': 'lyric', 'staff': s, 'measure': m + 1, 'onset': onset, 'text': word})
        if lyrics and s == 0:
            source = '<<\n  %s\n  \\new Lyrics \\lyricsto "%s" { %s }\n>>' % (source, name, ' '.join(words))
        sources.append(source)

    body = '\n'.join(sources)
    if layout['group']:
        body = '\\new %s <<\n%s\n>>' % (layout['group'], body)
    ly = '\n'.join([
        '\\version "2.24.0"',
        '#(set-default-paper-size "letter")',
        '\\header { title = "%s" tagline = ##f }' % title,
        '\\paper { indent = 0 print-page-number = ##f ragged-last = ##f page-count = 1 }',
        '\\layout { \\context { \\Score \\override NonMusicalPaperColumn.line-break-permission = ##f } }',
        '\\score {\n%s\n\\layout { }\n}' % body,
        '',
    ])
    truth = {
        'piece': '%s-%d-%02d' % (kind, seed, index),
        'seed': seed,
        'kind': kind,
        'systems': [{'staves': len(clefs), 'measures': per_system} for _ in range(layout['systems'])],
        'staves': staves,
        'notes': notes,
        'texts': texts,
    }
    return ly, truth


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
        args += ['-blur', '0x%.2f' % (1.2 * dpi / 300)]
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


def main():
    parser = argparse.ArgumentParser(description='Seeded random pieces as benchmark pages with truth files.')
    parser.add_argument('--out', required=True, help='folder for the .ly, .tif and .json files')
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--count', type=int, default=3, help='pieces of each kind')
    parser.add_argument('--first', type=int, default=0, help='index of the first piece')
    parser.add_argument('--kinds', default='single,piano,four')
    parser.add_argument('--variants', default=','.join(v[0] for v in VARIANTS))
    options = parser.parse_args()
    kinds = options.kinds.split(',')
    variants = [v for v in VARIANTS if v[0] in options.variants.split(',')]
    unknown = (set(kinds) - set(KINDS)) | (set(options.variants.split(',')) - {v[0] for v in VARIANTS})
    if unknown:
        sys.exit('unknown kinds or variants: %s' % ', '.join(sorted(unknown)))
    lilypond = tool_version(['lilypond', '--version'])
    if '2.24' not in lilypond:
        print('warning: pages were made with LilyPond 2.24; %s may lay them out differently' % lilypond,
              file=sys.stderr)
    made_with = {'lilypond': lilypond.replace('GNU LilyPond ', ''),
                 'imagemagick': tool_version(['convert', '-version']).replace('Version: ImageMagick ', '')}
    os.makedirs(options.out, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for kind in kinds:
            for index in range(options.first, options.first + options.count):
                ly, truth = make_piece(options.seed, index, kind)
                base = truth['piece']
                with open(os.path.join(options.out, base + '.ly'), 'w') as f:
                    f.write(ly)
                engraved = {}
                spanners = {}
                for variant, dpi, noisy in variants:
                    if dpi not in engraved:
                        png = pagegen.engrave(ly, work, '%s-%d' % (base, dpi), dpi)
                        engraved[dpi] = png
                        spanners[dpi] = measure_spanners(ly, truth, work, base, dpi)
                    rng = Rng('%s/%s' % (base, variant))
                    name = '%s-%s' % (base, variant)
                    pgm, degrees = make_variant(rng, engraved[dpi], work, name, dpi, variant)
                    pagegen.run(['convert', pgm, '-type', 'bilevel', '-compress', 'Group4', '-units',
                                 'PixelsPerInch', '-density', str(dpi), os.path.join(options.out, name + '.tif')])
                    facts = dict(truth)
                    facts.update({'image': name + '.tif', 'source': base + '.ly', 'variant': variant,
                                  'noisy': noisy, 'dpi': dpi, 'rotation': degrees, 'made_with': made_with})
                    width, height, _ = pagegen.read_pgm(pgm)
                    facts['spanners'] = [dict(p, left=turned_point(p['left'], width, height, degrees),
                                              right=turned_point(p['right'], width, height, degrees))
                                         if degrees else p for p in spanners[dpi]]
                    with open(os.path.join(options.out, name + '.json'), 'w') as f:
                        json.dump(facts, f, separators=(',', ':'))
                        f.write('\n')
                print(base, file=sys.stderr)


if __name__ == '__main__':
    main()
