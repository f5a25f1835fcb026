#!/usr/bin/python3
"""Engraves generated scores with known content for training the music nets.

A seeded generator writes LilyPond 2.24 scores in which every symbol the
nets learn is frequent. Each score is engraved twice from the same source:
to PNG at the page's resolution (the page image) and to SVG, where an
engraver tags every grob's drawing with its class, an id and the facts the
truth needs (duration, direction, owner ids...). Each grob's outlines from the
SVG are rasterised alone, rotated like the page, so its ink box is exact
even where symbols touch (the heads of a chord, a flag on its stem). The
page is binarised and degraded like the text pages (render_pages.degrade).

    /usr/bin/python3 Tools/nettrain/render_music.py SET FOLDER [SCORES]

SET is "train" or "heldout" (other seeds and scores, resolutions never
trained and one staff size never trained). Per page: NAME.pgm (8-bit grey,
0 ink), NAME.json (the objects, their boxes and the staves) and the score's
NAME.ly. Needs lilypond (2.24), python3-numpy, python3-pil and the C059
faces of fonts-urw-base35 (the text font LilyPond engraves with).
"""

import collections
import glob
import json
import math
import multiprocessing
import os
import random
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from fractions import Fraction

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.dont_write_bytecode = True     # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from render_pages import JOBS, degrade  # noqa: E402

SETS = {
    # seed, scores (about two pages each), staff sizes, resolutions
    'train': (101, 90, (16, 17, 18, 20, 22, 23, 24, 26), (200, 250, 300, 400, 500, 600)),
    'heldout': (90001, 17, (19, 20, 23), (220, 350, 450, 550)),
}
# Paper per resolution, so that pages stay near 8 megapixels.
PAPER = ((250, 'a4'), (400, 'a5'), (10000, 'a6'))
PAPER_WIDTH = {'a4': 210, 'a5': 148, 'a6': 105}     # mm
TEXT_FONTS = {
    (False, False): '/usr/share/fonts/opentype/urw-base35/C059-Roman.otf',
    (True, False): '/usr/share/fonts/opentype/urw-base35/C059-Italic.otf',
    (False, True): '/usr/share/fonts/opentype/urw-base35/C059-Bold.otf',
    (True, True): '/usr/share/fonts/opentype/urw-base35/C059-BdIta.otf',
}
SUPERSAMPLE = 4

# ---------------------------------------------------------------------------
# Score generation

CLEF_MIDDLE = {'treble': 34, 'bass': 22, 'alto': 28, 'tenor': 26}   # diatonic step of the middle line
NOTE_NAMES = 'cdefgab'
ACCIDENTALS = (('is', 3), ('es', 3), ('!', 2), ('isis', 1), ('eses', 1))
KEYS = ['c', 'g', 'd', 'a', 'e', 'b', 'fis', 'cis', 'f', 'bes', 'es', 'as', 'des', 'ges', 'ces']
TIME_PAIRS = [(n, d) for n in (2, 3, 4, 5, 6, 7, 8, 9, 12) for d in (2, 4, 8, 16) if Fraction(n, d) <= 2]
TIME_PAIRS += [(1, 2), (2, 1), (4, 1), (3, 2), (4, 2)]
DYNAMICS = ['\\pp', '\\p', '\\mp', '\\mf', '\\f', '\\ff', '\\sfz', '\\fp']
# Words set beside the staves on the page itself: LilyPond's own text is
# measured differently by its PNG and SVG engravings and would move them apart.
WORDS = ['dolce', 'cresc.', 'dim.', 'rit.', 'a tempo', 'legato', 'espr.', 'sempre', 'poco a poco', 'simile',
         'Allegro', 'Andante', 'Moderato', 'Adagio', 'Presto', 'Lento', 'Fine', 'D.C. al Fine', 'pizz.', 'arco']
ARTICULATIONS = ['-.', '->', '--', '\\fermata']
# Marcatos above and below the notes, drawn from a stream of their own so
# that every other mark of a score stays where the plain stream puts it.
MARCATOS = ['^^', '_^']


def pitch(step, accidental=''):
    """LilyPond absolute pitch of a diatonic step (c' = 28)."""
    octave, name = divmod(step, 7)
    marks = octave - 3
    forced = accidental == '!'
    alteration = '' if forced else accidental
    return NOTE_NAMES[name] + alteration + ("'" * marks if marks > 0 else ',' * -marks) + ('!' if forced else '')


def weighted(rng, pairs):
    total = sum(w for _, w in pairs)
    pick = rng.uniform(0, total)
    for value, weight in pairs:
        pick -= weight
        if pick <= 0:
            return value
    return pairs[-1][0]


def duration_text(log, dots):
    return str(2 ** log) + '.' * dots


def duration_value(log, dots):
    return Fraction(1, 2 ** log) * (2 - Fraction(1, 2 ** dots))


REST_FILL = sorted(((log, dots) for log in range(8) for dots in range(3) if log + dots <= 7),
                   key=lambda rest: -duration_value(*rest))


class StaffWriter:
    """Writes the music of one staff, measure by measure."""

    def __init__(self, rng, clef, most_events):
        self.rng = rng
        self.clef = clef
        self.most_events = most_events   # per measure, so that one fits on a line
        self.pedal_down = False
        self.closing = False          # last segment: release the pedal, press it no more
        self.marcatos = random.Random(hash(rng.getstate()[1]))

    def step(self, low=-9, high=9):
        rng = self.rng
        pos = int(round(rng.triangular(low, high, 0))) if rng.random() < 0.8 else rng.randint(low, high)
        return CLEF_MIDDLE[self.clef] + pos

    def accidental(self):
        return weighted(self.rng, ACCIDENTALS) if self.rng.random() < 0.22 else ''

    def marks(self, chord_size):
        """Articulations, fingering, dynamics, text and pedal after a note."""
        rng = self.rng
        out = []
        if rng.random() < 0.16:
            out.append(rng.choice(ARTICULATIONS))
        if self.marcatos.random() < 0.05:
            out.append(self.marcatos.choice(MARCATOS))
        if rng.random() < 0.05:
            out.append('\\trill')
        if chord_size == 1 and rng.random() < 0.14:
            out.append('-%d' % rng.randint(1, 5))
        if rng.random() < 0.05:
            out.append(rng.choice(DYNAMICS))
        out.append(self.pedal())
        return ''.join(out)

    def pedal(self):
        if self.closing:
            if not self.pedal_down:
                return ''
        elif self.rng.random() >= 0.12:
            return ''
        self.pedal_down = not self.pedal_down
        return '\\sustainOn' if self.pedal_down else '\\sustainOff'

    def note(self, log, dots, chord=False, extra=''):
        rng = self.rng
        if chord:
            base = self.step(-7, 5)
            steps = [base]
            for _ in range(rng.randint(1, 3)):
                steps.append(steps[-1] + rng.choice((2, 2, 3, 4)))
            parts = []
            for s in steps:
                finger = '-%d' % rng.randint(1, 5) if rng.random() < 0.2 else ''
                parts.append(pitch(s, self.accidental()) + finger)
            head = '<%s>' % ' '.join(parts)
        else:
            head = pitch(self.step(), self.accidental())
        return head + duration_text(log, dots) + extra + self.marks(len(head.split()))

    def rest(self, log, dots):
        style = weighted(self.rng, [(None, 2), ('classical', 1), ('z', 1)])
        once = "\\once \\override Rest.style = #'%s " % style if style else ''
        return once + 'r' + duration_text(log, dots) + (self.pedal() if self.closing else '')

    def fill(self, length):
        """Random events filling `length` whole notes; a list of strings."""
        rng = self.rng
        events = []
        left = Fraction(length)
        long_measure = length >= 2
        while left > 0 and len(events) < self.most_events:
            kind = weighted(rng, [('note', 26), ('chord', 10), ('rest', 30), ('beam', 10), ('short', 14), ('tie', 10),
                                  ('slur', 5), ('trill', 3), ('tuplet', 2), ('half', 14), ('whole', 16 if length >= 1 else 0)])
            if kind == 'whole' and left >= 1:
                events.append(self.rest(0, 0) if rng.random() < 0.35 else self.note(0, 0, chord=rng.random() < 0.3))
                left -= 1
                continue
            if kind == 'half':
                dots = 1 if rng.random() < 0.2 else 0
                if duration_value(1, dots) <= left:
                    events.append(self.note(1, dots, chord=rng.random() < 0.35))
                    left -= duration_value(1, dots)
                continue
            if kind == 'short':
                # unbeamed flagged notes, many of them 64ths and 128ths
                log = weighted(rng, [(3, 2), (4, 2), (5, 2), (6, 2), (7, 3)])
                value = duration_value(log, 0)
                if value <= left:
                    direction = rng.choice(['', '', '\\stemUp ', '\\stemDown '])
                    events.append(direction + self.note(log, 0) + (' \\stemNeutral' if direction else ''))
                    left -= value
                continue
            if kind == 'beam':
                log = weighted(rng, [(3, 4), (4, 3), (5, 2), (6, 1)])
                count = rng.randint(2, 4)
                value = duration_value(log, 0) * count
                if value <= left:
                    notes = [self.note(log, 0, chord=rng.random() < 0.15) for _ in range(count)]
                    notes[0] += '['
                    notes[-1] += ']'
                    events.append(' '.join(notes))
                    left -= value
                continue
            if kind == 'tuplet':
                if Fraction(1, 4) <= left:
                    notes = [self.note(3, 0) for _ in range(3)]
                    events.append('\\tuplet 3/2 { %s[ %s %s] }' % tuple(notes))
                    left -= Fraction(1, 4)
                continue
            if kind in ('tie', 'slur', 'trill'):
                log = weighted(rng, [(2, 2), (3, 3), (4, 3), (5, 2), (6, 1)])
                count = 2 if kind != 'slur' else rng.randint(2, 4)
                value = duration_value(log, 0) * count
                if value > left:
                    continue
                if kind == 'tie':
                    head = pitch(self.step(), self.accidental())
                    tie = rng.choice(['~', '^~', '_~'])
                    events.append('%s%s%s %s%s' % (head, duration_text(log, 0), tie, head, duration_text(log, 0)))
                elif kind == 'slur':
                    notes = [self.note(log, 0) for _ in range(count)]
                    notes[0] += rng.choice(['(', '^(', '_('])
                    notes[-1] += ')'
                    events.append(' '.join(notes))
                else:
                    events.append('%s %s' % (self.note(log, 0, extra='\\startTrillSpan'),
                                             self.note(log, 0, extra='\\stopTrillSpan')))
                left -= value
                continue
            # single notes, chords and rests of any value, sometimes dotted
            if kind == 'rest':
                log = weighted(rng, [(0, 3), (1, 4), (2, 7), (3, 5), (4, 4), (5, 3), (6, 3), (7, 3)])
            else:
                log = weighted(rng, [(0, 1), (1, 4), (2, 6), (3, 5), (4, 4), (5, 3), (6, 2), (7, 2)])
            if long_measure and rng.random() < 0.6:
                log = rng.choice((0, 1))
            dots = 0 if log == 7 or rng.random() < 0.75 else (1 if log == 6 or rng.random() < 0.85 else 2)
            value = duration_value(log, dots)
            if value > left:
                continue
            if kind == 'rest':
                events.append(self.rest(log, dots))
            else:
                events.append(self.note(log, dots, chord=kind == 'chord'))
            left -= value
        # whatever is left becomes as few rests as may be
        for log, dots in REST_FILL:
            while left >= duration_value(log, dots):
                events.append(self.rest(log, dots))
                left -= duration_value(log, dots)
        # allowed line breaks inside the measure, so that no system runs off the paper
        for index in range(len(events) - 4, 0, -4):
            events.insert(index, '\\bar ""')
        return events


def time_signature(rng, longest):
    style = weighted(rng, [('numeric', 4), ('C', 2), ('cut', 5)])
    if style == 'C':
        return style, (4, 4)
    if style == 'cut':
        return style, (2, 2)
    return style, rng.choice([pair for pair in TIME_PAIRS if Fraction(*pair) <= longest])


def time_command(style, pair):
    prefix = '\\numericTimeSignature ' if style == 'numeric' else '\\defaultTimeSignature '
    return '%s\\time %d/%d' % (prefix, pair[0], pair[1])


def score_plan(rng, measures, longest):
    """Segments of (time signature style, pair, key or None, measure count);
    no measure is longer than `longest` whole notes."""
    plan = []
    total = 0
    while total < measures:
        style, pair = time_signature(rng, longest)
        while plan and (style, pair) == plan[-1][:2]:       # a change, so that it is printed
            style, pair = time_signature(rng, longest)
        count = rng.choice((1, 2, 2, 3, 4))
        key = rng.choice(KEYS) if not plan or rng.random() < 0.3 else None
        plan.append((style, pair, key, count))
        total += count
    return plan


def staff_music(rng, clef, plan, most_events):
    writer = StaffWriter(rng, clef, most_events)
    out = ['\\clef %s' % clef]
    for index, (style, pair, key, count) in enumerate(plan):
        if key:
            out.append('\\key %s \\major' % key)
        out.append(time_command(style, pair))
        length = Fraction(pair[0], pair[1])
        left = count
        while left > 0:
            if rng.random() < 0.04:
                new_clef = rng.choice([c for c in CLEF_MIDDLE if c != writer.clef])
                writer.clef = new_clef
                out.append('\\clef %s' % new_clef)
            writer.closing = index == len(plan) - 1
            chunk = rng.random()
            if chunk < 0.3 and left >= 2:
                times = rng.randint(2, min(3, left))
                out.append('\\repeat percent %d { %s | }' % (times, ' '.join(writer.fill(length))))
                left -= times
            elif chunk < 0.42 and left >= 4:
                bars = ' | '.join(' '.join(writer.fill(length)) for _ in range(2))
                out.append('\\repeat percent 2 { %s | }' % bars)
                left -= 4
            else:
                out.append(' '.join(writer.fill(length)) + ' |')
                left -= 1
    out.append('\\bar "|."')
    return ' '.join(out)


ENGRAVER = r'''
#(define tv-ids (make-hash-table))
#(define tv-next 0)
#(define (tv-id g)
   (if (ly:grob? g)
       (or (hashq-ref tv-ids g #f)
           (let ((o (ly:grob-original g))) (and (ly:grob? o) (hashq-ref tv-ids o #f)))
           -1)
       -1))
#(define (tv-s v) (format #f "~a" v))
#(define (tv-n g) (number->string (tv-id g)))
#(define (tv-event-log g)
   (let ((ev (event-cause g)))
     (if (and ev (ly:duration? (ly:event-property ev 'duration #f)))
         (number->string (ly:duration-log (ly:event-property ev 'duration)))
         "-1")))
#(define (tv-attrs grob)
   (let* ((name (grob::name grob))
          (p (lambda (sym) (ly:grob-property grob sym #f)))
          (o (lambda (sym) (tv-n (ly:grob-object grob sym)))))
     (append
      (list (cons 'id (tv-n grob)) (cons 'class (symbol->string name))
            (cons 'data-staff (o 'staff-symbol)))
      (case name
        ((NoteHead) (list (cons 'data-durlog (tv-event-log grob)) (cons 'data-stem (o 'stem)) (cons 'data-dot (o 'dot))))
        ((Rest) (list (cons 'data-durlog (tv-event-log grob)) (cons 'data-style (tv-s (p 'style))) (cons 'data-dot (o 'dot))))
        ((Stem) (list (cons 'data-dir (tv-s (p 'direction))) (cons 'data-durlog (tv-s (p 'duration-log)))
                      (cons 'data-heads (string-join (map tv-n (ly:grob-array->list (ly:grob-object grob 'note-heads))) " "))
                      (cons 'data-flag (o 'flag)) (cons 'data-beam (o 'beam))))
        ((Flag) (list (cons 'data-stem (tv-n (ly:grob-parent grob X)))))
        ((Script) (list (cons 'data-script (tv-s (p 'script-stencil)))))
        ((Tie Slur) (list (cons 'data-dir (tv-s (p 'direction)))))
        ((Accidental) (list (cons 'data-alt (tv-s (p 'alteration)))))
        ((KeySignature KeyCancellation) (list (cons 'data-alts (string-join (map (lambda (e) (tv-s (cdr e))) (or (p 'alteration-alist) '())) " "))))
        ((TimeSignature) (list (cons 'data-frac (tv-s (p 'fraction))) (cons 'data-style (tv-s (p 'style)))))
        ((Fingering TupletNumber SustainPedal) (list (cons 'data-text (markup->string (p 'text)))))
        (else '())))))
\layout {
  \context {
    \Score
    \consists #(lambda (context)
      (make-engraver
        (acknowledgers
          ((grob-interface engraver grob source-engraver)
            (set! tv-next (1+ tv-next))
            (hashq-set! tv-ids grob tv-next)
            (ly:grob-set-property! grob 'output-attributes tv-attrs)))))
  }
  \context { \Score \omit BarNumber }
  \context { \Staff pedalSustainStyle = #'text }
  \context { \Voice \autoBeamOff \override TupletNumber.font-encoding = #'fetaText }
}
'''


def score_staves(rng, staff_size, paper):
    """The music of a generated score's staves in LilyPond notation: one
    staff, or the two of a piano system."""
    layout = weighted(rng, [('single', 6), ('piano', 4 if paper != 'a6' else 0)])    # a piano system is too wide for A6
    measures = {'a4': 66, 'a5': 33, 'a6': 18}[paper] * 20 // staff_size // (1 if layout == 'single' else 2)
    # line width in staff spaces over the room a crowded event takes; the two
    # staves of a piano system can only break at the same bar line
    most_events = int((PAPER_WIDTH[paper] - 12) / (staff_size * 25.4 / 72 / 4) / (6 if layout == 'single' else 10))
    plan = score_plan(rng, measures, max(1, Fraction(most_events, 8)))
    if layout == 'single':
        clef = weighted(rng, [('treble', 5), ('bass', 3), ('alto', 1), ('tenor', 1)])
        return [staff_music(rng, clef, plan, most_events)]
    return [staff_music(rng, 'treble', plan, most_events), staff_music(rng, 'bass', plan, most_events)]


def score_source(rng, staff_size, paper):
    music = score_staves(rng, staff_size, paper)
    if len(music) == 1:
        staves = '\\new Staff { %s }' % music[0]
    else:
        staves = '\\new PianoStaff << \\new Staff { %s } \\new Staff { %s } >>' % tuple(music)
    return '\n'.join([
        '\\version "2.24.0"',
        '#(set-global-staff-size %d)' % staff_size,
        '#(set-default-paper-size "%s")' % paper,
        '\\header { tagline = ##f }',
        '\\paper { indent = 0 print-page-number = ##f ragged-bottom = ##t ragged-last-bottom = ##t',
        '  top-margin = 6\\mm bottom-margin = 6\\mm left-margin = 6\\mm right-margin = 6\\mm }',
        ENGRAVER,
        '\\score { << %s >> \\layout { } }' % staves,
        '',
    ])


# ---------------------------------------------------------------------------
# SVG geometry

NUMBER = r'[-+]?(?:\d*\.\d+|\d+\.?)(?:[eE][-+]?\d+)?'
PATH_TOKEN = re.compile(r'[MmLlHhVvCcSsQqTtZz]|' + NUMBER)
TRANSFORM = re.compile(r'(\w+)\s*\(([^)]*)\)')


def multiply(m, n):
    """Affine matrices (a, b, c, d, e, f) as SVG's matrix(): m after n."""
    a, b, c, d, e, f = m
    a2, b2, c2, d2, e2, f2 = n
    return (a * a2 + c * b2, b * a2 + d * b2, a * c2 + c * d2, b * c2 + d * d2, a * e2 + c * f2 + e, b * e2 + d * f2 + f)


def parse_transform(text):
    m = (1, 0, 0, 1, 0, 0)
    for name, args in TRANSFORM.findall(text or ''):
        v = [float(x) for x in re.findall(NUMBER, args)]
        if name == 'translate':
            t = (1, 0, 0, 1, v[0], v[1] if len(v) > 1 else 0)
        elif name == 'scale':
            t = (v[0], 0, 0, v[1] if len(v) > 1 else v[0], 0, 0)
        elif name == 'rotate':
            r = math.radians(v[0])
            t = (math.cos(r), math.sin(r), -math.sin(r), math.cos(r), 0, 0)
            if len(v) == 3:
                t = multiply(multiply((1, 0, 0, 1, v[1], v[2]), t), (1, 0, 0, 1, -v[1], -v[2]))
        elif name == 'matrix':
            t = tuple(v)
        else:
            raise ValueError('transform ' + name)
        m = multiply(m, t)
    return m


def apply(m, x, y):
    return m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]


def bezier(p0, p1, p2, p3, steps):
    out = []
    for i in range(1, steps + 1):
        t = i / steps
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return out


def path_polygons(d, steps=12):
    """Subpaths of an SVG path as point lists (curves flattened)."""
    tokens = PATH_TOKEN.findall(d)
    polygons = []
    current = []
    x = y = 0.0
    start = (0.0, 0.0)
    last_control = None
    command = None
    i = 0

    def numbers(count):
        nonlocal i
        values = [float(t) for t in tokens[i:i + count]]
        i += count
        return values

    while i < len(tokens):
        if tokens[i].isalpha():
            command = tokens[i]
            i += 1
            if command in 'Zz':
                if current:
                    polygons.append(current)
                current = []
                x, y = start
                last_control = None
                continue
        relative = command.islower()
        ox, oy = (x, y) if relative else (0.0, 0.0)
        c = command.upper()
        if c == 'M':
            if current:
                polygons.append(current)
            px, py = numbers(2)
            x, y = px + ox, py + oy
            start = (x, y)
            current = [(x, y)]
            command = 'l' if relative else 'L'
            last_control = None
        elif c == 'L':
            px, py = numbers(2)
            x, y = px + ox, py + oy
            current.append((x, y))
            last_control = None
        elif c == 'H':
            x = numbers(1)[0] + ox
            current.append((x, y))
            last_control = None
        elif c == 'V':
            y = numbers(1)[0] + oy
            current.append((x, y))
            last_control = None
        elif c in 'CS':
            if c == 'C':
                v = numbers(6)
                c1 = (v[0] + ox, v[1] + oy)
                c2, end = (v[2] + ox, v[3] + oy), (v[4] + ox, v[5] + oy)
            else:
                v = numbers(4)
                c1 = (2 * x - last_control[0], 2 * y - last_control[1]) if last_control else (x, y)
                c2, end = (v[0] + ox, v[1] + oy), (v[2] + ox, v[3] + oy)
            current += bezier((x, y), c1, c2, end, steps)
            last_control = c2
            x, y = end
        elif c in 'QT':
            if c == 'Q':
                v = numbers(4)
                q, end = (v[0] + ox, v[1] + oy), (v[2] + ox, v[3] + oy)
            else:
                v = numbers(2)
                q = (2 * x - last_control[0], 2 * y - last_control[1]) if last_control else (x, y)
                end = (v[0] + ox, v[1] + oy)
            c1 = (x + 2 / 3 * (q[0] - x), y + 2 / 3 * (q[1] - y))
            c2 = (end[0] + 2 / 3 * (q[0] - end[0]), end[1] + 2 / 3 * (q[1] - end[1]))
            current += bezier((x, y), c1, c2, end, steps)
            last_control = q
            x, y = end
        else:
            raise ValueError('path command ' + command)
    if current:
        polygons.append(current)
    return polygons


def arc_points(cx, cy, r, a0, a1, steps=6):
    return [(cx + r * math.cos(a0 + (a1 - a0) * k / steps), cy + r * math.sin(a0 + (a1 - a0) * k / steps))
            for k in range(steps + 1)]


def rect_polygon(x, y, w, h, r):
    r = max(0.0, min(r, w / 2, h / 2))
    if r == 0:
        return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
    pi = math.pi
    return (arc_points(x + w - r, y + r, r, -pi / 2, 0) + arc_points(x + w - r, y + h - r, r, 0, pi / 2)
            + arc_points(x + r, y + h - r, r, pi / 2, pi) + arc_points(x + r, y + r, r, pi, 3 * pi / 2))


class Shape:
    """Filled polygons and stroked polylines (round joins and caps) in page
    pixels before rotation, or a text box."""

    def __init__(self):
        self.fills = []
        self.strokes = []      # (points, width, closed)

    def points(self):
        for poly in self.fills:
            yield from poly
        for poly, width, _ in self.strokes:
            for x, y in poly:
                yield x - width / 2, y - width / 2
                yield x + width / 2, y + width / 2


def element_shape(element, ctm, scale):
    """The Shape of one drawing element, or None."""
    tag = element.tag.split('}')[-1]
    m = multiply((scale, 0, 0, scale, 0, 0), multiply(ctm, parse_transform(element.get('transform'))))
    unit = math.sqrt(abs(m[0] * m[3] - m[1] * m[2]))
    shape = Shape()
    stroke = element.get('stroke') not in (None, 'none')
    width = float(element.get('stroke-width', '0')) * unit if stroke else 0.0
    if tag == 'path':
        polys = [[apply(m, x, y) for x, y in poly] for poly in path_polygons(element.get('d'))]
        if element.get('fill', 'currentColor') != 'none':
            shape.fills += polys
        if width:
            shape.strokes += [(poly, width, True) for poly in polys]
    elif tag == 'rect':
        poly = rect_polygon(float(element.get('x', '0')), float(element.get('y', '0')), float(element.get('width')),
                            float(element.get('height')), float(element.get('ry', '0')))
        shape.fills.append([apply(m, x, y) for x, y in poly])
    elif tag == 'polygon':
        v = [float(t) for t in re.findall(NUMBER, element.get('points'))]
        poly = [apply(m, v[k], v[k + 1]) for k in range(0, len(v), 2)]
        shape.fills.append(poly)
        if width:
            shape.strokes.append((poly, width, True))
    elif tag == 'line':
        ends = [apply(m, float(element.get('x1')), float(element.get('y1'))),
                apply(m, float(element.get('x2')), float(element.get('y2')))]
        shape.strokes.append((ends, max(width, 0.5), False))
    else:
        return None
    return shape


def text_shape(element, ctm, scale):
    """A text element's ink as the box of the string in LilyPond's text face."""
    m = multiply((scale, 0, 0, scale, 0, 0), ctm)
    unit = math.sqrt(abs(m[0] * m[3] - m[1] * m[2]))
    text = ''.join(element.itertext()).strip()
    if not text:
        return None
    italic = element.get('font-style') == 'italic'
    bold = element.get('font-weight') == 'bold'
    font = ImageFont.truetype(TEXT_FONTS[(italic, bold)], max(4, int(round(float(element.get('font-size')) * unit))))
    x0, y0, x1, y1 = font.getbbox(text, anchor='ls')
    if element.get('text-anchor') == 'middle':
        x0, x1 = x0 - (x1 - x0) / 2, x1 - (x1 - x0) / 2
    elif element.get('text-anchor') == 'end':
        x0, x1 = x0 - (x1 - x0), 0
    ox, oy = m[4], m[5]
    shape = Shape()
    shape.fills.append([(ox + x0, oy + y0), (ox + x1, oy + y0), (ox + x1, oy + y1), (ox + x0, oy + y1)])
    return shape


class Grob:
    """One tagged <g> of the SVG: a grob's drawing (a broken spanner gives one
    per system). Pieces are (shape, origin in pixels, size in svg units)."""

    def __init__(self, attributes):
        self.attributes = attributes
        self.pieces = []

    def __getitem__(self, key):
        return self.attributes.get(key)

    def number(self, key, default=-1):
        value = self.attributes.get(key)
        try:
            return int(value)
        except (TypeError, ValueError):
            return default


def read_svg(path, png_width):
    """The tagged grobs of a page and the pixel scale of its svg units."""
    root = ElementTree.parse(path).getroot()
    view = [float(v) for v in root.get('viewBox').split()]
    scale = png_width / view[2]
    grobs = []

    def walk(node, ctm, grob):
        for child in node:
            tag = child.tag.split('}')[-1]
            m = ctm
            if tag in ('g', 'a'):
                m = multiply(ctm, parse_transform(child.get('transform')))
                owner = grob
                if child.get('class'):
                    owner = Grob(dict(child.attrib))
                    grobs.append(owner)
                walk(child, m, owner)
            elif grob is not None:
                local = multiply(ctm, parse_transform(child.get('transform')))
                shape = text_shape(child, ctm, scale) if tag == 'text' else element_shape(child, ctm, scale)
                if shape is not None:
                    origin = apply(local, 0, 0)
                    grob.pieces.append((shape, (origin[0] * scale, origin[1] * scale)))

    walk(root, (1, 0, 0, 1, 0, 0), None)
    return grobs, scale


# ---------------------------------------------------------------------------
# Rotation and exact ink boxes


class Rotation:
    """The page's small rotation about its centre, in continuous pixel
    coordinates (pixel i covers [i, i + 1))."""

    def __init__(self, degrees, width, height):
        r = math.radians(degrees)
        self.cos, self.sin = math.cos(r), math.sin(r)
        self.cx, self.cy = width / 2, height / 2

    def __call__(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        return self.cx + self.cos * dx - self.sin * dy, self.cy + self.sin * dx + self.cos * dy

    def image(self, image):
        """The image rotated like the points (PIL maps output to input)."""
        c, s = self.cos, self.sin
        return image.transform(image.size, Image.AFFINE,
                               (c, s, self.cx - c * self.cx - s * self.cy, -s, c, self.cy + s * self.cx - c * self.cy),
                               Image.BILINEAR, fillcolor=0)


def ink_box(shapes, rotate):
    """[x, y, w, h] of the pixels at least half covered by the shapes after
    rotation, or None when nothing is."""
    rotated = []
    for shape in shapes:
        fills = [[rotate(x, y) for x, y in poly] for poly in shape.fills]
        strokes = [([rotate(x, y) for x, y in poly], width, closed) for poly, width, closed in shape.strokes]
        rotated.append((fills, strokes))
    xs, ys = [], []
    for fills, strokes in rotated:
        for poly in fills:
            xs += [p[0] for p in poly]
            ys += [p[1] for p in poly]
        for poly, width, _ in strokes:
            xs += [p[0] - width / 2 for p in poly] + [p[0] + width / 2 for p in poly]
            ys += [p[1] - width / 2 for p in poly] + [p[1] + width / 2 for p in poly]
    if not xs:
        return None
    x0, y0 = int(math.floor(min(xs))) - 1, int(math.floor(min(ys))) - 1
    w, h = int(math.ceil(max(xs))) + 2 - x0, int(math.ceil(max(ys))) + 2 - y0
    s = SUPERSAMPLE
    canvas = Image.new('L', (w * s, h * s), 0)
    draw = ImageDraw.Draw(canvas)

    def local(poly):
        return [((x - x0) * s, (y - y0) * s) for x, y in poly]

    for fills, strokes in rotated:
        for poly in fills:
            if len(poly) >= 3:
                draw.polygon(local(poly), fill=1)
        for poly, width, closed in strokes:
            points = local(poly + poly[:1] if closed else poly)
            pen = max(1, int(round(width * s)))
            draw.line(points, fill=1, width=pen, joint='curve')
            for x, y in points:
                draw.ellipse((x - pen / 2, y - pen / 2, x + pen / 2, y + pen / 2), fill=1)
    coverage = np.asarray(canvas, dtype=np.uint16).reshape(h, s, w, s).sum(axis=(1, 3))
    rows, cols = np.nonzero(coverage * 2 >= s * s)
    if rows.size == 0:
        return None
    return [x0 + int(cols.min()), y0 + int(rows.min()), int(cols.max() - cols.min() + 1), int(rows.max() - rows.min() + 1)]


# ---------------------------------------------------------------------------
# Truth


KIND_OF_CLASS = {
    'Slur': 'slur', 'PhrasingSlur': 'slur', 'Beam': 'beam', 'Clef': 'clef', 'CueClef': 'clef',
    'BarLine': 'barline', 'SpanBar': 'barline', 'SystemStartBar': 'barline', 'DynamicText': 'dynamic',
    'Hairpin': 'hairpin', 'TextScript': 'text', 'BarNumber': 'text', 'MetronomeMark': 'text',
    'RehearsalMark': 'text', 'InstrumentName': 'text', 'TextSpanner': 'text',
}
SCRIPT_KINDS = (('staccato', 'staccato'), ('sforzato', 'accent'), ('marcato', 'marcato'), ('tenuto', 'tenuto'),
                ('fermata', 'fermata'), ('trill', 'trill'))
ALTERATIONS = {'1/2': 'sharp', '-1/2': 'flat', '0': 'natural', '1': 'doublesharp', '-1': 'doubleflat'}


class Staff:
    def __init__(self, grob):
        lines = sorted(grob.pieces, key=lambda piece: piece[1][1])
        ends = [piece[0].strokes[0] for piece in lines if piece[0].strokes]
        self.lines = [(points[0], points[1]) for points, _, _ in ends]
        self.width = ends[0][1]
        self.x0 = min(p[0][0] for p in self.lines)
        self.x1 = max(p[1][0] for p in self.lines)
        self.top = self.lines[0][0][1]
        self.bottom = self.lines[-1][0][1]
        self.space = (self.bottom - self.top) / (len(self.lines) - 1)
        self.middle = (self.top + self.bottom) / 2
        self.id = grob['id']

    def position(self, y):
        """Staff position of a row (unrotated pixels): 0 middle line, +1 per half space up."""
        return int(round((self.middle - y) / (self.space / 2)))

    def distance(self, x, y):
        dy = max(self.top - y, 0, y - self.bottom)
        dx = max(self.x0 - x, 0, x - self.x1)
        return dy + dx


def move(grob, dy):
    for shape, origin in grob.pieces:
        shape.fills = [[(x, y + dy) for x, y in poly] for poly in shape.fills]
        shape.strokes = [([(x, y + dy) for x, y in poly], width, closed) for poly, width, closed in shape.strokes]
    grob.pieces = [(shape, (ox, oy + dy)) for shape, (ox, oy) in grob.pieces]


def register_staves(grobs, inked):
    """Moves every staff with its grobs to the rows where the PNG engraving
    drew its lines: the two engravings may space the staves of a page
    differently (by up to a few staff spaces)."""
    staves = [Staff(g) for g in grobs if g['class'] == 'StaffSymbol' and g.pieces]
    if not staves:
        return
    shifts = []
    for staff in staves:
        x0, x1 = int(staff.x0), int(staff.x1)
        profile = inked[:, x0 + (x1 - x0) // 10:x1 - (x1 - x0) // 10].mean(axis=1)
        centres = [y for (_, y), _ in staff.lines]
        reach = int(2 * staff.space)

        def fit(dy):
            return sum(profile[int(y + dy)] for y in centres if 0 <= int(y + dy) < len(profile))

        coarse = max(range(-reach, reach + 1), key=lambda dy: (fit(dy), -abs(dy)))
        offsets = []
        for y in centres:
            top = max(0, int(y + coarse - staff.space / 2))
            rows = np.nonzero(profile[top:max(top, int(y + coarse + staff.space / 2))] >= 0.6)[0]
            if rows.size:
                offsets.append(top + rows.mean() + 0.5 - y)
        shift = float(np.median(offsets)) if offsets else 0.0
        shifts.append(shift if abs(shift) > 0.5 else 0.0)     # below that: measuring noise
    for grob in grobs:
        if not grob.pieces:
            continue
        y = grob.pieces[0][1][1]
        candidates = [i for i, staff in enumerate(staves) if staff.id == grob['data-staff']] or range(len(staves))
        nearest = min(candidates, key=lambda i: abs(staves[i].middle - y))
        if shifts[nearest]:
            move(grob, shifts[nearest])


def page_truth(grobs, rotate):
    """The staves and objects of one page."""
    staves = [Staff(g) for g in grobs if g['class'] == 'StaffSymbol' and g.pieces]
    staves.sort(key=lambda s: (s.top, s.x0))
    objects = []
    index_of = collections.defaultdict(list)     # lilypond id -> object indices
    fixups = []

    def staff_of(grob, x, y):
        candidates = [i for i, s in enumerate(staves) if s.id == grob['data-staff']] or range(len(staves))
        best = min(candidates, key=lambda i: staves[i].distance(x, y), default=-1)
        if best < 0 or staves[best].distance(x, y) > 6 * staves[best].space:
            return -1
        return best

    def add(kind, grob, pieces, **fields):
        box = ink_box([p[0] for p in pieces], rotate)
        if box is None:
            return None
        ox, oy = pieces[0][1]
        staff = staff_of(grob, ox, oy)
        record = {'kind': kind, 'box': box, 'staff': staff}
        if 'pos' in fields and fields['pos'] is None:
            fields['pos'] = staves[staff].position(oy) if staff >= 0 else 0
        record.update(fields)
        objects.append(record)
        index_of[grob['id']].append(len(objects) - 1)
        return record

    for grob in grobs:
        name = grob['class']
        pieces = grob.pieces
        if not pieces or name == 'StaffSymbol':
            continue
        if name == 'NoteHead':
            log = grob.number('data-durlog', 2)
            if log == 0:
                record = add('wholenote', grob, pieces, pos=None)
            else:
                record = add('notehead', grob, pieces, filled=log >= 2, duration_log=log, pos=None, stem=-1)
            if record:
                record['ledger'] = abs(record['pos']) >= 6
                fixups.append((record, grob))
        elif name == 'Rest':
            style = grob['data-style']
            record = add('rest', grob, pieces, duration_log=grob.number('data-durlog', 0),
                         style='default' if style in (None, '#f', 'default') else style, pos=None)
            if record:
                fixups.append((record, grob))
        elif name == 'Stem':
            direction = 'up' if grob.number('data-dir', 1) > 0 else 'down'
            record = add('stem', grob, pieces, dir=direction, heads=[], flag=-1, beamed=grob.number('data-beam') >= 0)
            if record:
                fixups.append((record, grob))
        elif name == 'Flag':
            record = add('flag', grob, pieces, count=0, dir='up', stem=-1)
            if record:
                fixups.append((record, grob))
        elif name == 'Dots':
            for piece in pieces:
                record = add('dot', grob, [piece], owner=-1)
                if record:
                    fixups.append((record, grob))
        elif name == 'Script':
            script = grob['data-script'] or ''
            kind = next((k for key, k in SCRIPT_KINDS if key in script), 'other')
            add(kind, grob, pieces)
        elif name == 'Accidental':
            add('accidental', grob, pieces, type=ALTERATIONS.get(grob['data-alt'], 'natural'), in_key=False)
        elif name in ('KeySignature', 'KeyCancellation'):
            alts = (grob['data-alts'] or '').split()
            if name == 'KeyCancellation':
                kind = 'natural'
            else:
                kind = 'sharp' if any(a.startswith('1') for a in alts) else 'flat'
            for piece in pieces:
                add('accidental', grob, [piece], type=kind, in_key=True)
        elif name == 'SustainPedal':
            add('pedal', grob, pieces, type='release' if grob['data-text'] == '*' else 'ped')
        elif name == 'TrillSpanner':
            space = staves[0].space if staves else 1
            heights = [max(p[1] for p in piece[0].points()) - min(p[1] for p in piece[0].points()) for piece in pieces]
            tallest = max(range(len(pieces)), key=lambda k: heights[k])
            wavy = list(pieces)
            if heights[tallest] > 0.9 * space:
                add('trill', grob, [pieces[tallest]])
                del wavy[tallest]
            if wavy:
                add('trillspan', grob, wavy)
        elif name == 'Tie':
            record = add('tie', grob, pieces, dir='above' if grob.number('data-dir', 1) > 0 else 'below')
            if record:
                space = staves[record['staff']].space if record['staff'] >= 0 else staves[0].space
                record['short'] = record['box'][2] <= 3 * space
        elif name in ('PercentRepeat', 'DoublePercentRepeat'):
            add('simile', grob, pieces, double=name == 'DoublePercentRepeat')
        elif name == 'TimeSignature':
            num, den = (int(v) for v in re.findall(r'\d+', grob['data-frac'] or '4 4')[:2])
            rows = collections.defaultdict(list)
            for piece in pieces:
                rows[round(piece[1][1], 1)].append(piece)
            symbol = grob['data-style'] == 'C' and len(pieces) == 1 and (num, den) in ((4, 4), (2, 2))
            style = ('C' if num == 4 else 'cut') if symbol else 'numeric'
            record = add('timesig', grob, pieces, style=style, num=num, den=den, digits=[])
            if record and style == 'numeric':
                for row, value in zip(sorted(rows), (num, den)):
                    if add('tsdigit', grob, rows[row], value=value):
                        record['digits'].append(len(objects) - 1)
        elif name in ('Fingering', 'TupletNumber'):
            text = grob['data-text'] or ''
            kind = 'fingering' if name == 'Fingering' else 'tupletnumber'
            add(kind, grob, pieces, value=int(text) if text.isdigit() else -1)
        elif name == 'LedgerLineSpanner':
            for piece in pieces:
                add('ledgerline', grob, [piece])
        else:
            add(KIND_OF_CLASS.get(name, 'other'), grob, pieces)

    # links between objects, by lilypond id
    def first(ident):
        found = index_of.get(ident)
        return found[0] if found else -1

    by_id = {}
    for record, grob in fixups:
        by_id.setdefault(grob['id'], (record, grob))
    for record, grob in fixups:
        kind = record['kind']
        if kind == 'notehead':
            record['stem'] = first(grob['data-stem'])
        elif kind == 'stem':
            record['heads'] = [first(h) for h in (grob['data-heads'] or '').split() if first(h) >= 0]
            record['flag'] = first(grob['data-flag'])
        elif kind == 'flag':
            record['stem'] = first(grob['data-stem'])
            stem = by_id.get(grob['data-stem'])
            if stem:
                record['dir'] = stem[0]['dir']
                record['count'] = stem[1].number('data-durlog', 3) - 2
    for record, grob in fixups:
        if record['kind'] in ('notehead', 'wholenote', 'rest') and grob['data-dot'] not in (None, '-1'):
            for index in index_of.get(grob['data-dot'], []):
                objects[index]['owner'] = index_of[grob['id']][0]

    staff_records = []
    for staff in staves:
        rows = []
        x0, x1 = rotate(staff.x0, staff.middle)[0], rotate(staff.x1, staff.middle)[0]
        for (ax, ay), (bx, by) in staff.lines:
            (ax, ay), (bx, by) = rotate(ax, ay), rotate(bx, by)
            slope = (by - ay) / (bx - ax)
            # line centre rows at the staff's ends (pixel centre convention: row r spans [r, r + 1))
            rows.append([round(ay + slope * (x0 - ax) - 0.5, 2), round(ay + slope * (x1 - ax) - 0.5, 2)])
        staff_records.append({'x0': int(round(x0)), 'x1': int(round(x1)), 'lines': rows})
    return staves, staff_records, objects


# ---------------------------------------------------------------------------
# Pages


def engrave(source, work, dpi):
    """(png paths, svg paths) of the engraved pages, in page order."""
    ly = os.path.join(work, 'score.ly')
    with open(ly, 'w') as out:
        out.write(source)
    for args in (['--png', '-dresolution=%d' % dpi], ['-dbackend=svg']):
        run = subprocess.run(['lilypond', '-dno-point-and-click'] + args + ['-o', os.path.join(work, 'score'), ly],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            raise RuntimeError('lilypond failed:\n' + run.stdout[-3000:])

    def page_number(path):
        found = re.search(r'-(?:page)?(\d+)\.\w+$', path)
        return int(found.group(1)) if found else 1

    pngs = sorted(glob.glob(os.path.join(work, 'score*.png')), key=page_number)
    svgs = sorted(glob.glob(os.path.join(work, 'score*.svg')), key=page_number)
    if not pngs or not svgs:
        raise RuntimeError('lilypond made no pages')
    # PNG and SVG pages that do not match are caught by the ink check
    return pngs, svgs


def make_score(job):
    """Engraves one score and writes its pages; answers the page names."""
    set_name, folder, number, seed, sizes, resolutions = job
    rng = random.Random(seed)
    staff_size = rng.choice(sizes)
    dpi = rng.choice(resolutions)
    paper = next(p for limit, p in PAPER if dpi <= limit)
    source = score_source(rng, staff_size, paper)
    names = []
    with tempfile.TemporaryDirectory() as work:
        pngs, svgs = engrave(source, work, dpi)
        for page, (png, svg) in enumerate(zip(pngs, svgs), 1):
            name = '%s%03d-%d' % (set_name, number, page)
            grey = Image.open(png).convert('L')
            width, height = grey.size
            grobs, scale = read_svg(svg, width)
            register_staves(grobs, np.asarray(grey) < 128)
            degrees = rng.uniform(-1.0, 1.0)     # scanned pages lie up to a degree askew
            rotate = Rotation(degrees, width, height)
            staves, staff_records, objects = page_truth(grobs, rotate)
            if not objects:
                continue
            if not all(inside(record['box'], width, height) for record in objects):
                print('%s: a system runs off the paper; page left out' % name, file=sys.stderr)
                continue
            ink_image = Image.fromarray(255 - np.asarray(grey))
            for mask, staff in set_words(rng, ink_image, staves):
                box = mask_box(rotate.image(mask))
                if box:
                    objects.append({'kind': 'text', 'box': box, 'staff': staff})
            ink = rotate.image(ink_image)
            stray = unexplained_ink(ink, objects, staff_records, staves[0].width if staves else 1)
            loose = loose_boxes(ink, objects)
            if stray > 0.005 or loose:
                print('%s: %.1f %% of the ink outside every box, %d boxes not tight on ink; page left out'
                      % (name, 100 * stray, loose), file=sys.stderr)
                continue
            image = degrade(rng, ink, dpi)
            Image.fromarray(image).save(os.path.join(folder, name + '.pgm'))
            truth = {
                'dpi': dpi, 'width': width, 'height': height,
                'staff_space': round(sum(s.space for s in staves) / len(staves), 3) if staves else 0,
                'line_thickness': round(staves[0].width, 3) if staves else 0,
                'set': set_name, 'seed': seed, 'source': '%s%03d.ly' % (set_name, number),
                'page': page, 'staff_size': staff_size, 'rotation': round(degrees, 4),
                'staves': staff_records, 'objects': objects,
            }
            with open(os.path.join(folder, name + '.json'), 'w') as out:
                json.dump(truth, out, separators=(',', ':'))
            names.append(name)
    with open(os.path.join(folder, '%s%03d.ly' % (set_name, number)), 'w') as out:
        out.write(source)
    return names


def set_words(rng, ink_image, staves):
    """Sets a few words (C059) into empty room above or below staves of the
    page (ink bright, unrotated); answers per word its own ink mask and staff."""
    inked = np.asarray(ink_image) >= 128
    draw = ImageDraw.Draw(ink_image)
    words = []
    for index, staff in enumerate(staves):
        if rng.random() < 0.4:
            continue
        font = ImageFont.truetype(TEXT_FONTS[(rng.random() < 0.6, rng.random() < 0.2)],
                                  int(staff.space * rng.uniform(1.3, 2.0)))
        text = rng.choice(WORDS)
        x0, y0, x1, y1 = font.getbbox(text)
        room = int(staff.space / 2)
        for _ in range(6):
            x = rng.uniform(staff.x0, max(staff.x0, staff.x1 - (x1 - x0)))
            if rng.random() < 0.5:
                y = staff.top - staff.space * rng.uniform(2.5, 5) - (y1 - y0)
            else:
                y = staff.bottom + staff.space * rng.uniform(2.5, 5)
            left, top = int(x + x0) - room, int(y + y0) - room
            right, bottom = int(x + x1) + room, int(y + y1) + room
            if top < 0 or left < 0 or bottom >= inked.shape[0] or right >= inked.shape[1]:
                continue
            if inked[top:bottom, left:right].any():
                continue
            mask = Image.new('L', ink_image.size, 0)
            ImageDraw.Draw(mask).text((x, y), text, font=font, fill=255)
            draw.text((x, y), text, font=font, fill=255)
            inked[top:bottom, left:right] = True
            words.append((mask, index))
            break
    return words


def mask_box(mask):
    rows, cols = np.nonzero(np.asarray(mask) >= 128)
    if rows.size == 0:
        return None
    return [int(cols.min()), int(rows.min()), int(cols.max() - cols.min() + 1), int(rows.max() - rows.min() + 1)]


def unexplained_ink(ink, objects, staff_records, line_width):
    """The share of the page's ink (bright) outside every object box and
    staff line: more than a speck means the two engravings disagree. Text
    boxes come from the font, not the engraving, and get some room."""
    known = Image.new('1', ink.size, 0)
    draw = ImageDraw.Draw(known)
    for record in objects:
        x, y, w, h = record['box']
        room = 1 if record['kind'] != 'text' else max(3, h // 3)
        draw.rectangle((x - room, y - room, x + w - 1 + room, y + h - 1 + room), fill=1)
    for staff in staff_records:
        for left, right in staff['lines']:
            draw.line((staff['x0'] - 2, left + 0.5, staff['x1'] + 2, right + 0.5), fill=1, width=int(line_width) + 5)
    inked = np.asarray(ink) >= 128
    total = int(inked.sum())
    return float((inked & ~np.asarray(known)).sum()) / total if total else 0.0


def loose_boxes(ink, objects):
    """How many boxes (text aside) have no ink along one of their edges:
    such a box is not where the PNG engraving drew its grob."""
    inked = np.asarray(ink) >= 128
    loose = 0
    for record in objects:
        if record['kind'] == 'text':
            continue
        x, y, w, h = record['box']
        inner = inked[y:y + h, x:x + w]
        if not (inner[:3].any() and inner[-3:].any() and inner[:, :3].any() and inner[:, -3:].any()):
            loose += 1
    return loose


def inside(box, width, height):
    x, y, w, h = box
    return x >= 0 and y >= 0 and w >= 1 and h >= 1 and x + w <= width and y + h <= height


def summary(folder, names):
    """Counts per kind and per attribute the nets care about; checks that
    every box lies inside its page."""
    counts = collections.Counter()
    bad = 0
    for name in names:
        with open(os.path.join(folder, name + '.json')) as f:
            truth = json.load(f)
        for record in truth['objects']:
            if not inside(record['box'], truth['width'], truth['height']):
                bad += 1
            kind = record['kind']
            counts[kind] += 1
            if kind == 'notehead':
                counts['notehead %s %s' % ('filled' if record['filled'] else 'hollow',
                                           'line' if record['pos'] % 2 == 0 else 'space')] += 1
                counts['notehead ledger'] += record['ledger']
            elif kind == 'wholenote':
                counts['wholenote %s' % ('line' if record['pos'] % 2 == 0 else 'space')] += 1
            elif kind == 'stem':
                counts['stem %s' % record['dir']] += 1
            elif kind == 'flag':
                counts['flag %d %s' % (record['count'], record['dir'])] += 1
            elif kind == 'rest':
                counts['rest %d %s' % (record['duration_log'], record['style'])] += 1
            elif kind in ('accidental',):
                counts['accidental %s%s' % (record['type'], ' key' if record['in_key'] else '')] += 1
            elif kind in ('pedal',):
                counts['pedal %s' % record['type']] += 1
            elif kind == 'tie':
                counts['tie %s%s' % (record['dir'], ' short' if record['short'] else '')] += 1
            elif kind == 'simile':
                counts['simile %s' % ('double' if record['double'] else 'single')] += 1
            elif kind == 'timesig':
                counts['timesig %s %d/%d' % (record['style'], record['num'], record['den'])
                       if record['style'] == 'numeric' else 'timesig %s' % record['style']] += 1
            elif kind in ('tsdigit', 'fingering', 'tupletnumber'):
                counts['%s %d' % (kind, record['value'])] += 1
    return counts, bad


REQUIRED_KINDS = ('notehead', 'wholenote', 'stem', 'flag', 'beam', 'rest', 'dot', 'staccato', 'accent', 'marcato',
                  'tenuto', 'fermata', 'accidental', 'pedal', 'trill', 'trillspan', 'tie', 'slur', 'simile', 'timesig',
                  'tsdigit', 'fingering', 'tupletnumber', 'clef', 'barline', 'ledgerline', 'dynamic', 'text')


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in SETS:
        sys.exit('usage: render_music.py train|heldout FOLDER [SCORES]')
    set_name, folder = sys.argv[1], sys.argv[2]
    seed, scores, sizes, resolutions = SETS[set_name]
    if len(sys.argv) == 4:
        scores = int(sys.argv[3])
    os.makedirs(folder, exist_ok=True)
    jobs = [(set_name, folder, number, seed + number, sizes, resolutions) for number in range(scores)]
    with multiprocessing.Pool(JOBS) as pool:
        names = [name for page_names in pool.imap(make_score, jobs) for name in page_names]
    counts, bad = summary(folder, names)
    print('%d pages in %s' % (len(names), folder))
    for key in sorted(counts):
        print('%8d  %s' % (counts[key], key))
    missing = [kind for kind in REQUIRED_KINDS if not counts[kind]]
    if bad or (set_name == 'train' and missing):
        sys.exit('%d boxes outside their page; kinds never drawn: %s' % (bad, ' '.join(missing) or 'none'))


if __name__ == '__main__':
    main()
