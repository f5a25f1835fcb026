#!/usr/bin/env python3
"""Draws the generator's scores with the program's own drawing for the music
nets: the score view's paint context and its music font Corvina12.

    python3 Tools/nettrain/render_own.py SET FOLDER [SCORES]

SET is "train" or "heldout" (other seeds and scores, the held-out sizes and
resolutions). Each score plan of render_music.py's generator is read into
MEI as render_verovio.py reads it, laid out here (systems filled measure by
measure, heads, stems, beams, flags, dots, accidentals, ledger lines,
rests, clefs, key and time signatures, ties, slurs, trills, pedal marks,
articulations, fingering, tuplet numbers, one-bar repeat marks) and written
as a plan of drawing calls, which build/Tools/nettrain/draw_own_pages draws
through the paint context, each object also alone into a mask for its exact
ink box, on a page tilted up to a degree either way. The pages are then
degraded by render_pages.py's degrade() and written with truth of
render_music.py's form (NAME.pgm, NAME.json, "font": "Corvina12").
"""

import json
import math
import multiprocessing
import os
import random
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

import numpy as np
from PIL import Image

sys.dont_write_bytecode = True     # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from render_music import PAPER, PAPER_WIDTH, inside, score_staves, summary  # noqa: E402
from render_pages import JOBS, degrade  # noqa: E402
from render_verovio import PAPER_HEIGHT, score_mei  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
DRAW = os.environ.get('DRAW_OWN_PAGES', os.path.join(ROOT, 'build', 'Tools', 'nettrain', 'draw_own_pages'))
SETS = {
    # seed, scores, staff sizes, resolutions, largest rotation
    'train': (501, 40, (16, 17, 18, 20, 22, 23, 24, 26), (200, 250, 300, 400, 500, 600), 1.0),
    'heldout': (97001, 16, (19, 20, 23), (220, 350, 450, 550), 1.0),
}
MEI = '{http://www.music-encoding.org/ns/mei}'
XML_ID = '{http://www.w3.org/XML/1998/namespace}id'
UNITS_PER_INCH = 9144          # score units: the A4 page is 75600 wide
MARGIN = 6                     # mm
MIDDLE = 0x8004                # the middle line's step word
# Diatonic number (octave * 7 + degree) of each clef's middle line, and the
# clef's glyph kind and step as the clef chunk draws it.
CLEF_MIDDLE = {('G', 2): 34, ('F', 4): 22, ('C', 3): 28, ('C', 4): 26}
CLEF_GLYPH = {('G', 2): (1, 0x8002), ('F', 4): (2, 0x8006), ('C', 3): (4, 0x8004), ('C', 4): (4, 0x8006)}
ACCIDENTAL_CODES = {'s': 0x80, 'f': 0x20, 'n': 0x08, 'x': 0xC0, 'ff': 0x30}
ACCIDENTAL_TYPES = {'s': 'sharp', 'f': 'flat', 'n': 'natural', 'x': 'doublesharp', 'ff': 'doubleflat'}
# Key signature positions on the treble staff (0 the middle line).
SHARP_POSITIONS = (4, 1, 5, 2, -1, 3, 0)
FLAT_POSITIONS = (0, 3, -1, 2, -2, 1, -3)
KEY_SHIFT = {('G', 2): 0, ('F', 4): -2, ('C', 3): -1, ('C', 4): 1}
ARTICULATIONS = {'stacc': (0, 'staccato'), 'acc': (1, 'accent'), 'marc': (2, 'marcato'), 'ten': (4, 'tenuto')}
# Room of an event by duration (0 whole .. 7 128th), staff spaces.
EVENT_ROOM = (4.6, 3.8, 3.1, 2.8, 2.6, 2.5, 2.5, 2.5)
HEAD = 1.18                    # the black head's width, staff spaces


def tag(element):
    return element.tag[len(MEI):] if element.tag.startswith(MEI) else element.tag


class Event:
    """A note, chord or rest of one staff with what its drawing needs."""

    def __init__(self, element, clef, beam, tuplet):
        self.id = element.get(XML_ID)
        self.kind = tag(element)
        self.log = {1: 0, 2: 1, 4: 2, 8: 3, 16: 4, 32: 5, 64: 6, 128: 7}[int(element.get('dur'))]
        self.dots = int(element.get('dots', '0'))
        self.stem_dir = element.get('stem.dir')
        self.beam = beam
        self.tuplet = tuplet
        self.artics = [(a.get('artic'), a.get('place')) for a in element.iter(MEI + 'artic')]
        notes = [element] if self.kind == 'note' else list(element.iter(MEI + 'note'))
        middle = CLEF_MIDDLE[clef]
        self.heads = []          # (position, accidental or None, note id)
        for note in notes:
            d = int(note.get('oct')) * 7 + 'cdefgab'.index(note.get('pname'))
            self.heads.append((d - middle, note.get('accid'), note.get(XML_ID)))
        self.heads.sort()
        self.x = 0
        self.up = True

    def room(self):
        r = EVENT_ROOM[self.log] + 0.7 * self.dots
        if any(a for _, a, _ in self.heads):
            r += 1.3
        if self.kind != 'rest' and self.log >= 3 and self.beam is None:
            r += 0.9
        return r


class StaffMeasure:
    def __init__(self):
        self.items = []          # Event, or ('clef', shape-line)
        self.repeat = False
        self.controls = []


def read_score(mei):
    """Measures of the MEI: per measure the key and time shown there and the
    staves' contents."""
    root = ElementTree.fromstring(mei)
    staff_defs = list(root.iter(MEI + 'staffDef'))
    clefs = [(d.get('clef.shape'), int(d.get('clef.line'))) for d in staff_defs]
    measures = []
    key, time = None, None
    first = root.find('.//' + MEI + 'scoreDef')
    pending = (first.get('keysig'), meter_of(first))
    section = root.find('.//' + MEI + 'section')
    for element in section:
        if tag(element) == 'scoreDef':
            pending = (element.get('keysig') or pending[0], meter_of(element) or pending[1])
            continue
        if tag(element) != 'measure':
            continue
        key_shown = pending[0] if pending[0] is not None and pending[0] != key else None
        time_shown = pending[1] if pending[1] is not None and pending[1] != time else None
        key = pending[0] if pending[0] is not None else key
        time = pending[1] if pending[1] is not None else time
        pending = (None, None)
        staves = []
        for number, staff in enumerate(element.findall(MEI + 'staff')):
            m = StaffMeasure()
            clef = clefs[number]
            layer = staff.find(MEI + 'layer')

            def walk(parent, beam, tuplet):
                nonlocal clef
                for child in parent:
                    t = tag(child)
                    if t in ('note', 'chord', 'rest'):
                        m.items.append(Event(child, clef, beam, tuplet))
                    elif t == 'beam':
                        walk(child, object(), tuplet)
                    elif t == 'tuplet':
                        walk(child, beam, object())
                    elif t == 'clef':
                        clef = (child.get('shape'), int(child.get('line')))
                        m.items.append(('clef', clef))
                    elif t == 'mRpt':
                        m.repeat = True
            walk(layer, None, None)
            m.end_clef = clef
            clefs[number] = clef
            staves.append(m)
        controls = [c for c in element if tag(c) not in ('staff',)]
        measures.append({'key': key_shown, 'time': time_shown, 'staves': staves, 'controls': controls,
                         'start_clefs': None})
    return measures, [(s.get('clef.shape'), int(s.get('clef.line'))) for s in staff_defs]


def meter_of(element):
    sym = element.get('meter.sym')
    if sym == 'common':
        return ('C', 4, 4)
    if sym == 'cut':
        return ('cut', 2, 2)
    if element.get('meter.count'):
        return ('numeric', int(element.get('meter.count')), int(element.get('meter.unit')))
    return None


def key_steps(keysig, clef):
    if not keysig or keysig == '0':
        return 0, []
    count, kind = int(keysig[:-1]), keysig[-1]
    positions = SHARP_POSITIONS if kind == 's' else FLAT_POSITIONS
    shift = KEY_SHIFT[clef]
    steps = []
    for p in positions[:count]:
        p += shift
        if p > 5:
            p -= 7
        if p < -5:
            p += 7
        steps.append(MIDDLE + p)
    return (0x80 if kind == 's' else 0x20), steps


class Plan:
    """The drawing calls of one page and the truth of their objects."""

    def __init__(self, space):
        self.space = space
        self.lines = []
        self.objects = []        # truth records, index = object id
        self.rows = []           # (top, staff index)

    def add(self, kind, calls, **fields):
        ident = len(self.objects)
        self.objects.append(dict(kind=kind, **fields))
        for call in calls:
            self.lines.append('%d %s' % (ident, ' '.join(str(v) for v in call)))
        return ident

    def plain(self, call):
        self.lines.append('-1 ' + ' '.join(str(v) for v in call))


def sp(plan, n):
    return int(round(n * plan.space))


def draw_event(plan, row, e, fine, clef_of_row):
    """Heads, stem, flag, dots, accidentals, ledger lines, articulations and
    the rest of an event; answers (stem x, tip fine position) for beams."""
    s = plan.space
    if e.kind == 'rest':
        code = e.log + 2
        ident = plan.add('rest', [('rest', row, e.x, code, MIDDLE)], staff=row, duration_log=e.log, style='default',
                         pos=0)
        for k in range(e.dots):
            plan.add('dot', [('dots', row, e.x + sp(plan, 1.6 + 0.75 * k + (0.6 if e.log >= 5 else 0)), 1, MIDDLE + 1)],
                     staff=row, owner=ident)
        return None
    positions = [p for p, _, _ in e.heads]
    low, high = positions[0], positions[-1]
    code = e.log + 2
    whole = e.log == 0
    if not whole:
        col = e.x
        stem_x = col + (sp(plan, HEAD) if e.up else 0)
    else:
        col = e.x
        stem_x = col
    head_ids = []
    for p, accid, _ in e.heads:
        step = MIDDLE + p
        if whole:
            ident = plan.add('wholenote', [('note', row, col, 2, step, 0)], staff=row, pos=p, ledger=abs(p) >= 6)
        else:
            ident = plan.add('notehead', [('note', row, stem_x, code, step, 1 if e.up else 0)], staff=row,
                             filled=e.log >= 2, duration_log=e.log, pos=p, stem=-1, ledger=abs(p) >= 6)
        head_ids.append(ident)
        if accid:
            plan.add('accidental', [('accidental', row, col - sp(plan, 0.25), step, ACCIDENTAL_CODES[accid])],
                     staff=row, type=ACCIDENTAL_TYPES[accid], in_key=False)
        for k in range(e.dots):
            dot_x = col + sp(plan, (1.7 if whole else HEAD) + 0.45 + 0.7 * k)
            if e.up and e.log >= 3 and e.beam is None:
                dot_x += sp(plan, 1.0)
            plan.add('dot', [('dots', row, dot_x, 1, step + (1 if p % 2 == 0 else 0))], staff=row, owner=ident)
    head_width = 1.7 if whole else HEAD
    centre = col + sp(plan, head_width / 2)
    if low <= -6 or high >= 6:
        plan.add('ledgerline', [('ledger', row, centre, MIDDLE + min(low, -4), MIDDLE + max(high, 4),
                                 2 if whole else 0)], staff=row)
    for artic, place in e.artics:
        if artic in ARTICULATIONS:
            byte, kind = ARTICULATIONS[artic]
            above = place == 'above' if place else not e.up or whole
            value = 0x81 if above else 0x01
            plan.add(kind, [('artic', row, centre, MIDDLE + max(high + 2, -2) if above else MIDDLE + 6,
                             MIDDLE + min(low - 2, 2) if not above else MIDDLE - 6, byte, value)], staff=row)
    if whole:
        return None
    # Stems reach the middle line and are longer for many flags.
    flags = e.log - 2 if e.log >= 3 and e.beam is None else 0
    length = 7 + max(0, flags - 2)
    if e.up:
        tip = max(high + length, 0)
    else:
        tip = min(low - length, 0)
    if fine is not None:
        tip_fine = fine
    else:
        tip_fine = tip * 256
    if e.up:
        call = ('stem', row, stem_x, 4, MIDDLE + low, MIDDLE + high, tip_fine - high * 256)
    else:
        call = ('stem', row, stem_x, 4, MIDDLE + low, MIDDLE + high, tip_fine - low * 256)
    stem = plan.add('stem', [call], staff=row, dir='up' if e.up else 'down', heads=head_ids, flag=-1,
                    beamed=e.beam is not None)
    for ident in head_ids:
        plan.objects[ident]['stem'] = stem
    if flags:
        tip_step = MIDDLE + tip
        flag = plan.add('flag', [('stem', row, stem_x, code, tip_step, tip_step, 1 if e.up else -1)], staff=row,
                        count=flags, dir='up' if e.up else 'down', stem=stem)
        plan.objects[stem]['flag'] = flag
    return stem_x, tip_fine


def draw_beam(plan, row, events):
    """Stems to a common beam, the beam's bands; answers the tips."""
    up = events[0].up
    count = events[0].log - 2
    xs = [e.x + (sp(plan, HEAD) if up else 0) for e in events]
    ends = [(e.heads[-1][0] if up else e.heads[0][0]) for e in events]
    least = 6 + 1.5 * (count - 1)
    first = ends[0] + (7 if up else -7)
    last = ends[-1] + (7 if up else -7)
    rise = max(-2.0, min(2.0, last - first))
    width = max(1, xs[-1] - xs[0])

    def at(x, start):
        return start + rise * (x - xs[0]) / width
    start = first
    for x, end in zip(xs, ends):
        if up:
            start = max(start, end + least - (at(x, start) - start))
        else:
            start = min(start, end - least - (at(x, start) - start))
    if up:
        start = max(start, -rise * 0.5)
    else:
        start = min(start, -rise * 0.5)
    tips = [int(round(at(x, start) * 256)) for x in xs]
    plan.add('beam', [('beam', row, count, width + sp(plan, 0.12), int(round(rise * 256)), xs[0],
                       (MIDDLE << 8) + int(round(start * 256)), 0 if up else 1)], staff=row)
    return tips


DYNAMIC_KINDS = {'ppp': 3, 'pp': 4, 'p': 5, 'mp': 6, 'mf': 7, 'f': 8, 'ff': 9, 'fff': 10, 'sfz': 12, 'fp': 15}


def fine(step):
    """The fine position of a staff position (0 the middle line)."""
    return (MIDDLE + step) << 8


def draw_controls(plan, controls, events):
    """Ties, slurs, trills, pedal marks, dynamics and fingering whose notes
    lie on the line; events maps event and note ids to (event, row, head
    position or None)."""
    s = plan.space
    for c in controls:
        t = tag(c)
        start = events.get((c.get('startid') or '#')[1:])
        end = events.get((c.get('endid') or '#')[1:])
        if start is None:
            continue
        e, r, pos = start
        if pos is None:
            pos = e.heads[0][0] if e.heads else 0
        top = max((p for p, _, _ in e.heads), default=0)
        low = min((p for p, _, _ in e.heads), default=0)
        right = e.x + sp(plan, 1.7 if e.log == 0 else HEAD)
        if t in ('tie', 'slur'):
            if end is None or end[1] != r or end[0].x <= e.x:
                continue
            f = end[0]
            above = c.get('curvedir') == 'above' if c.get('curvedir') else not e.up
            sign = 1 if above else -1
            if t == 'tie':
                x1, x2 = right + sp(plan, 0.15), f.x - sp(plan, 0.15)
                p1 = p2 = pos + sign
                h = 1.2
            else:
                x1, x2 = e.x + sp(plan, HEAD / 2), f.x + sp(plan, HEAD / 2)
                p1 = (top if above else low) + 2 * sign
                p2 = ((max(p for p, _, _ in f.heads) if above else min(p for p, _, _ in f.heads)) if f.heads else 0) \
                    + 2 * sign
                h = 2.2
            if x2 - x1 < sp(plan, 0.8):
                continue
            q = (x2 - x1) // 4
            points = [x1, fine(p1), x1 + q, fine(p1) + int(sign * h * 256), x2 - q, fine(p2) + int(sign * h * 256),
                      x2, fine(p2)]
            plan.add(t, [('slur', r) + tuple(points)], staff=r, dir='above' if above else 'below')
        elif t == 'trill':
            position = fine(max(top + 4, 7))
            plan.add('trill', [('trill', r, 1, e.x, e.x, position)], staff=r)
            if end is not None and end[1] == r and end[0].x > e.x:
                plan.add('trillspan', [('trill', r, 0, e.x, end[0].x + sp(plan, HEAD), position)], staff=r)
        elif t == 'pedal':
            kind = 1 if c.get('dir') == 'down' else 0
            # Below the note, clear of a stem and flags hanging down.
            hanging = 8 + max(0, e.log - 4) if e.heads and not e.up and e.log > 0 else 0
            plan.add('pedal', [('pedal', r, e.x, fine(min(low - 4 - hanging, -10)), kind)], staff=r,
                     type='ped' if kind else 'release')
        elif t == 'dynam':
            kind = DYNAMIC_KINDS.get((c.text or '').strip())
            if kind:
                plan.add('dynamic', [('dynamic', r, e.x, fine(min(low - 5, -8)), kind)], staff=r)
        elif t == 'fing':
            digit = (c.text or '').strip()
            if digit.isdigit():
                # The label is centred a step above the position either way.
                above = not e.up
                position = fine(max(top + 3, 7) if above else min(low - 5, -8))
                centre = e.x + sp(plan, HEAD / 2)
                plan.add('fingering', [('tuplet', r, centre, position, centre, position, '"%s"' % digit,
                                        0 if above else 1)], staff=r,
                         value=int(digit))


def make_score(job):
    set_name, folder, number, seed, sizes, resolutions, most_degrees = job
    rng = random.Random(seed)
    staff_size = rng.choice(sizes)
    dpi = rng.choice(resolutions)
    paper = next(p for limit, p in PAPER if dpi <= limit)
    mei, _ = score_mei(score_staves(rng, staff_size, paper))
    measures, start_clefs = read_score(mei)
    unit_per_mm = UNITS_PER_INCH / 25.4
    space = staff_size / 4 / 72 * UNITS_PER_INCH
    zoom = dpi * 100 / UNITS_PER_INCH
    width_units = int(PAPER_WIDTH[paper] * unit_per_mm)
    height_units = int(PAPER_HEIGHT[paper] * unit_per_mm)
    left = int(MARGIN * unit_per_mm)
    right = width_units - left
    staves = len(start_clefs)
    system_height = (4 + 14) * space + (staves - 1) * 12 * space
    pages = []
    clefs = list(start_clefs)
    key, time = None, None
    index = 0
    plan = None
    y = 0
    while index < len(measures):
        if plan is None or y + system_height > height_units - left:
            plan = Plan(space)
            pages.append(plan)
            y = left + 7 * space
        # Measures that fit the line.
        line_clefs = list(clefs)
        header = 3.6
        widths = []
        take = []
        i = index
        line_key = key
        while i < len(measures):
            m = measures[i]
            w = 1.4
            if m['key'] is not None or (i == index and line_key not in (None, '0')):
                k = m['key'] if m['key'] is not None else line_key
                w += 1.0 * (int(k[:-1]) if k != '0' else 0) + 0.8
            if m['time'] is not None:
                w += 2.8
            w += max(sum(e.room() if isinstance(e, Event) else 3.0 for e in st.items) + (4 if st.repeat else 0)
                     for st in m['staves'])
            if take and (header + sum(widths) + w) * space > right - left:
                break
            widths.append(w)
            take.append(m)
            if m['key'] is not None:
                line_key = m['key']
            i += 1
        stretch = ((right - left) / space - header) / max(1e-6, sum(widths))
        row_numbers = []
        for st in range(staves):
            r = len(plan.rows)
            plan.rows.append((int(y + st * 12 * space), st))
            row_numbers.append(r)
        x = left
        line_events = {}
        line_controls = []
        for st, r in enumerate(row_numbers):
            glyph, step = CLEF_GLYPH[line_clefs[st]]
            plan.add('clef', [('clef', r, glyph, x + sp(plan, 0.5), step, 0)], staff=r)
        x += sp(plan, header)
        current_key = key
        for m, w in zip(take, widths):
            start = x
            measure_width = int(w * space * stretch)
            for st, r in enumerate(row_numbers):
                plan.plain(('staff', r, start - (sp(plan, header) if start == left + sp(plan, header) else 0),
                            measure_width + (sp(plan, header) if start == left + sp(plan, header) else 0), 0))
            cursor = start + sp(plan, 0.6)
            shown_key = m['key'] if m['key'] is not None else (current_key if start == left + sp(plan, header) else None)
            if shown_key is not None and shown_key != '0':
                for st, r in enumerate(row_numbers):
                    code, steps = key_steps(shown_key, line_clefs[st])
                    for k, kstep in enumerate(steps):
                        plan.add('accidental', [('key', r, cursor + sp(plan, k * 1.0) - sp(plan, 0.5), code, kstep)],
                                 staff=r, type='sharp' if code == 0x80 else 'flat', in_key=True)
                cursor += sp(plan, 1.0 * int(shown_key[:-1]) + 0.8)
            if m['key'] is not None:
                current_key = m['key']
            if m['time'] is not None:
                style, num, den = m['time']
                for r in row_numbers:
                    upper, lower = (num, den) if style == 'numeric' else (4 if style == 'C' else 2, 0)
                    plan.add('timesig', [('time', r, cursor + sp(plan, 1.0), upper, lower)], staff=r, style=style,
                             num=num, den=den, digits=[])
                cursor += sp(plan, 2.8)
            for st, r in enumerate(row_numbers):
                staff_measure = m['staves'][st]
                room = start + measure_width - cursor - sp(plan, 0.8)
                if staff_measure.repeat:
                    plan.add('simile', [('simile', r, start + measure_width // 2)], staff=r, double=False)
                    continue
                for e in draw_staff_measure(rng, plan, r, staff_measure, cursor, room, line_clefs, st):
                    line_events[e.id] = (e, r, None)
                    for p, _, note_id in e.heads:
                        line_events[note_id] = (e, r, p)
            line_controls += m['controls']
            x = start + measure_width
            for r in row_numbers:
                plan.add('barline', [('barline', r, x)], staff=r)
        draw_controls(plan, line_controls, line_events)
        for st in range(staves):
            clefs[st] = line_clefs[st]
        key = current_key
        index = i
        y += system_height
    return write_pages(job, rng, pages, dpi, zoom, width_units, height_units, staff_size, mei, most_degrees)


def draw_staff_measure(rng, plan, r, staff_measure, cursor, room, line_clefs, st):
    events = staff_measure.items
    total = sum(e.room() if isinstance(e, Event) else 3.0 for e in events)
    scale = room / max(1e-6, total * plan.space)
    x = cursor
    placed = []
    for e in events:
        if isinstance(e, Event):
            width = e.room() * plan.space * scale
            e.x = int(x + (sp(plan, 1.3) if any(a for _, a, _ in e.heads) else 0))
            placed.append(e)
            x += width
        else:
            line_clefs[st] = e[1]
            glyph, step = CLEF_GLYPH[e[1]]
            plan.add('clef', [('clef', r, glyph, int(x + sp(plan, 0.3)), step, 1)], staff=r)
            x += 3.0 * plan.space * scale
    # Stem directions: given, or away from the middle line; a beam's by its
    # group.
    groups = {}
    for e in placed:
        if e.kind == 'rest':
            continue
        if e.beam is not None:
            groups.setdefault(id(e.beam), []).append(e)
        elif e.stem_dir:
            e.up = e.stem_dir == 'up'
        else:
            e.up = e.heads[0][0] + e.heads[-1][0] < 0
    for group in groups.values():
        given = [e.stem_dir for e in group if e.stem_dir]
        up = given[0] == 'up' if given else sum(e.heads[0][0] + e.heads[-1][0] for e in group) < 0
        for e in group:
            e.up = up
    tips = {}
    for group in groups.values():
        if len(group) >= 2 and all(e.log >= 3 for e in group):
            for e, tip in zip(group, draw_beam(plan, r, group)):
                tips[id(e)] = tip
    for e in placed:
        draw_event(plan, r, e, tips.get(id(e)), line_clefs)
    tuplets = {}
    for e in placed:
        if e.tuplet is not None:
            tuplets.setdefault(id(e.tuplet), []).append(e)
    for group in tuplets.values():
        a, b = group[0], group[-1]
        up = a.up
        edge = max(max(e.heads[-1][0] for e in group if e.heads) + 9, 6) if up else \
            min(min(e.heads[0][0] for e in group if e.heads) - 9, -6)
        mid = (a.x + b.x) // 2 + sp(plan, HEAD / 2)
        plan.add('tupletnumber', [('tuplet', r, mid, ((MIDDLE + edge) << 8), mid, ((MIDDLE + edge) << 8), '"3"', 1)],
                 staff=r, value=3)
    return placed


def write_pages(job, rng, pages, dpi, zoom, width_units, height_units, staff_size, mei, most_degrees):
    set_name, folder, number, seed = job[:4]
    width = int(round(width_units * zoom / 100))
    height = int(round(height_units * zoom / 100))
    names = []
    with tempfile.TemporaryDirectory() as work:
        for page_number, plan in enumerate(pages, 1):
            name = '%s%03d-%d' % (set_name, number, page_number)
            degrees = rng.uniform(-most_degrees, most_degrees)
            plan_path = os.path.join(work, name + '.plan')
            with open(plan_path, 'w') as out:
                out.write('page %d %d %.6f %.4f\n' % (width, height, zoom, degrees))
                for r, (top, _) in enumerate(plan.rows):
                    out.write('row %d %d %d\n' % (r, top, int(round(plan.space))))
                out.write('\n'.join(plan.lines) + '\n')
            pgm = os.path.join(work, name + '.pgm')
            boxes_path = os.path.join(work, name + '.boxes')
            done = subprocess.run([DRAW, plan_path, pgm, boxes_path], stderr=subprocess.PIPE, text=True)
            # Qt's note on the missing runtime folder says nothing here.
            for line in done.stderr.splitlines():
                if not line.startswith('QStandardPaths:'):
                    print('%s: %s' % (name, line), file=sys.stderr)
            if done.returncode:
                sys.exit('%s: draw_own_pages failed' % name)
            objects = plan.objects
            boxes = {}
            staves = {}
            with open(boxes_path) as f:
                for line in f:
                    words = line.split()
                    if words[0] == 'row':
                        values = [float(v) for v in words[2:]]
                        staves[int(words[1])] = {'x0': int(values[0]), 'x1': int(values[1]),
                                                 'lines': [[round(values[2 + 2 * k], 2), round(values[3 + 2 * k], 2)]
                                                           for k in range(5)]}
                    else:
                        ident, bx, by, bw, bh = (int(v) for v in words)
                        boxes[ident] = [bx, by, bw, bh]
            # Objects without ink are dropped; links follow the new numbers.
            keep = [i for i in range(len(objects)) if i in boxes]
            renumber = {old: new for new, old in enumerate(keep)}
            records = []
            for old in keep:
                record = dict(objects[old], box=boxes[old])
                for field in ('stem', 'flag', 'owner'):
                    if field in record and record[field] >= 0:
                        record[field] = renumber.get(record[field], -1)
                if 'heads' in record:
                    record['heads'] = [renumber[h] for h in record['heads'] if h in renumber]
                if record['kind'] == 'tie':
                    record['short'] = record['box'][2] <= 3 * plan.space * zoom / 100
                records.append(record)
            if not records or not all(inside(record['box'], width, height) for record in records):
                print('%s: a box leaves the page; page left out' % name, file=sys.stderr)
                continue
            grey = np.fromfile(pgm, dtype=np.uint8)[-width * height:].reshape(height, width)
            image = degrade(rng, Image.fromarray(grey), dpi)
            Image.fromarray(image).save(os.path.join(folder, name + '.pgm'))
            space_px = plan.space * zoom / 100
            truth = {
                'dpi': dpi, 'width': width, 'height': height, 'staff_space': round(space_px, 3),
                'line_thickness': round(max(1, 91 * zoom / 100), 3), 'set': set_name, 'seed': seed,
                'source': '%s%03d.mei' % (set_name, number), 'font': 'Corvina12', 'page': page_number,
                'staff_size': staff_size, 'rotation': round(degrees, 4),
                'staves': [staves[r] for r in sorted(staves)], 'objects': records,
            }
            with open(os.path.join(folder, name + '.json'), 'w') as out:
                json.dump(truth, out, separators=(',', ':'))
            names.append(name)
    with open(os.path.join(folder, '%s%03d.mei' % (set_name, number)), 'w') as out:
        out.write(mei)
    return names


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in SETS:
        sys.exit('usage: render_own.py train|heldout FOLDER [SCORES]')
    set_name, folder = sys.argv[1], sys.argv[2]
    seed, scores, sizes, resolutions, degrees = SETS[set_name]
    if len(sys.argv) == 4:
        scores = int(sys.argv[3])
    if not os.access(DRAW, os.X_OK):
        sys.exit('%s is not built (cmake --build build --target draw_own_pages)' % DRAW)
    os.makedirs(folder, exist_ok=True)
    jobs = [(set_name, folder, number, seed + number, sizes, resolutions, degrees) for number in range(scores)]
    with multiprocessing.Pool(JOBS) as pool:
        names = [name for page_names in pool.imap(make_score, jobs) for name in page_names]
    counts, bad = summary(folder, names)
    print('%d pages in %s' % (len(names), folder))
    for key in sorted(counts):
        print('%8d  %s' % (counts[key], key))
    if bad:
        sys.exit('%d boxes outside their page' % bad)


if __name__ == '__main__':
    main()
