#!/usr/bin/env python3
"""Forms the boxes the music nets are asked about from the truth of engraved pages.

    /usr/bin/python3 Tools/nettrain/music_boxes.py [--once] PAGE_FOLDER BOX_LIST [SEED]

PAGE_FOLDER holds per page NAME.pgm and NAME.json (staves with their line
rows, every inked object with its ink box and kind). For every net the script
forms the boxes the recogniser's passes form around a candidate: squares of a
staff height centred on a rest or a flag, the square of about three staff
spaces around a head, the boxes above and below the middle line of a time
signature, and so on. Boxes where the net's symbol is present get its label;
the same geometry where it is absent (bare staff, stems, beams, barlines,
other symbols, text, the symbol itself off centre) gets the reject label 171,
or -1 for the general music net, which has no reject class and learns to keep
every output low there. Every box is moved by a pixel or two; the rarest
symbols (hollow and whole heads, short ties, repeat marks, time signatures)
give several moved boxes each, unless --once (for the held-out pages).

BOX_LIST is the input of `make_crops --boxes`: "page PATH" lines followed by
"NET LABEL X Y WIDTH HEIGHT", NET the index into MUSIC_NETS.
"""

import json
import math
import multiprocessing
import os
import sys

import numpy as np

sys.dont_write_bytecode = True     # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from render_pages import JOBS  # noqa: E402

REJECT = 171
RARE_COPIES = 4       # jittered boxes per symbol of the rarest kinds
NOTHING = -1          # the general music net: every output toward -1

# Name word and labels in output order of each music net; the order of this
# table numbers the nets in the crop files.
MUSIC_NETS = [
    ('dotNet', [15, 171]),
    ('flagNet', [202, 203, 204, 205, 206, 171]),
    ('musicalSymbolsNet', list(range(96, 113)) + list(range(114, 167))),
    ('noteheadsNet', [169, 170, 171]),
    ('pedalsNet', [158, 159, 171]),
    ('restsNet', [114, 115, 116, 117, 194, 195, 197, 198, 199, 200, 171]),
    ('semicircleTimeSignNet', [125, 126, 171]),
    ('shortTieNet', [207, 208, 171]),
    ('SimileMarkNet', [193, 171]),
    ('SingleDigitsNet', [18, 19, 20, 21, 22, 171]),
    ('solidNoteheadsNet', [169, 170, 171]),
    ('stemMiddlesNet', [191, 171]),
    ('stemNotesLinesNet', [169, 171]),
    ('stemNotesSpacesNet', [169, 171]),
    ('timeSignNumbersNet', [173, 174, 175, 176, 177, 178, 179, 180, 183, 171]),
    ('TrillNet', [201, 171]),
    ('wholeNotesNet', [97, 171]),
    ('wholeNotesOnLinesNet', [97, 171]),
    ('wholeNotesOnSpacesNet', [97, 171]),
]
NET_INDEX = {name: i for i, (name, _) in enumerate(MUSIC_NETS)}

# Outputs of the general music net that stand for no kind the recogniser
# reads; they are trained toward -1 on every sample.
UNREAD_MUSIC_KINDS = [96] + list(range(98, 112)) + list(range(133, 152)) + [157]

TIME_SIGNATURE_KINDS = {(2, 2): 127, (2, 4): 128, (3, 4): 129, (4, 4): 130, (3, 8): 131, (6, 8): 132,
                        (1, 2): 152, (5, 8): 153, (7, 8): 154, (9, 8): 155, (12, 8): 156, (5, 4): 160,
                        (6, 4): 161, (7, 4): 162, (2, 1): 163, (4, 1): 164, (3, 2): 165, (4, 2): 166}
ACCIDENTAL_KINDS = {'sharp': 120, 'flat': 121, 'natural': 122, 'doubleflat': 123, 'doublesharp': 124}
# Rests by duration (0 whole ... 7 128th) for the general net; whole and
# half rests are the block rest.
MUSIC_REST_KINDS = {0: 112, 1: 112, 2: 114, 3: 115, 4: 116, 5: 117, 6: 118, 7: 119}
# The rest net: the quarter rests of other shapes than the usual one have
# their own class; 64th and 128th rests have none.
REST_NET_KINDS = {0: 194, 1: 194, 2: 114, 3: 115, 4: 116, 5: 117}
OTHER_QUARTER_STYLES = ('classical', 'z')
NUMBER_KINDS = {value: 171 + value for value in range(2, 10)}
NUMBER_KINDS[12] = 183

# Kinds whose ink explains nothing of the page's music: they only feed rejects.
STAFF_KINDS_FOR_NOTHING = ('notehead', 'stem', 'flag', 'beam', 'rest', 'dot', 'staccato', 'accent', 'marcato',
                           'tenuto', 'fermata', 'accidental', 'pedal', 'trill', 'trillspan', 'tie', 'slur', 'simile',
                           'timesig', 'tsdigit', 'fingering', 'tupletnumber', 'clef', 'barline', 'ledgerline',
                           'dynamic', 'text', 'hairpin', 'other', 'wholenote')
ARTICULATION_KINDS = ('staccato', 'accent', 'marcato', 'tenuto')


def centre(box):
    x, y, w, h = box
    return (2 * x + w - 1) // 2, (2 * y + h - 1) // 2


def square(cx, cy, side):
    return [cx - side // 2, cy - side // 2, side, side]


def around(box, size):
    """The square of side 2 * (3 * size / 2) centred on the box."""
    half = 3 * size // 2
    cx, cy = centre(box)
    return [cx - half, cy - half, 2 * half, 2 * half]


def reach(box, share=0.5):
    """An anchor on the box's centre reaching a share of its larger side."""
    return centre(box), share * max(box[2], box[3])


def union(boxes):
    x0 = min(b[0] for b in boxes)
    y0 = min(b[1] for b in boxes)
    x1 = max(b[0] + b[2] for b in boxes)
    y1 = max(b[1] + b[3] for b in boxes)
    return [x0, y0, x1 - x0, y1 - y0]


def overlap(a, b):
    w = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
    h = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
    return max(w, 0) * max(h, 0)


class Page:
    def __init__(self, truth, rng, rare_copies):
        self.width = truth['width']
        self.height = truth['height']
        self.space = float(truth['staff_space'])
        self.s = max(4, int(round(self.space)))
        self.staves = truth['staves']
        self.objects = truth['objects']
        self.rng = rng
        self.rare_copies = rare_copies

    def kind(self, *kinds):
        return [o for o in self.objects if o['kind'] in kinds and not o.get('inkless')]

    def lines_at(self, staff, x):
        st = self.staves[staff]
        span = max(1, st['x1'] - st['x0'])
        t = min(max((x - st['x0']) / span, 0.0), 1.0)
        return [a + (b - a) * t for a, b in st['lines']]

    def staff_of(self, obj_or_point):
        if isinstance(obj_or_point, dict):
            if obj_or_point.get('staff', -1) >= 0:
                return obj_or_point['staff']
            obj_or_point = centre(obj_or_point['box'])
        x, y = obj_or_point
        best, distance = 0, None
        for i in range(len(self.staves)):
            lines = self.lines_at(i, x)
            d = 0 if lines[0] <= y <= lines[-1] else min(abs(y - lines[0]), abs(y - lines[-1]))
            if distance is None or d < distance:
                best, distance = i, d
        return best

    def staff_height(self, staff, x):
        lines = self.lines_at(staff, x)
        return int(round(lines[-1] - lines[0]))

    def height_square(self, point, staff, extra=0):
        """The square of the staff's height (plus extra) centred on the point."""
        return square(point[0], point[1], self.staff_height(staff, point[0]) + extra)

    def position_y(self, staff, x, pos):
        lines = self.lines_at(staff, x)
        return int(round(lines[2] - pos * (lines[-1] - lines[0]) / 8.0))

    def inside(self, box):
        x, y, w, h = box
        return w > 0 and h > 0 and x >= 0 and y >= 0 and x + w <= self.width and y + h <= self.height

    def jitter(self, box, amount=2):
        dx, dy = self.rng.integers(-amount, amount + 1, 2)
        return [box[0] + int(dx), box[1] + int(dy), box[2], box[3]]

    def staff_points(self, count):
        """Random points on or near the staves, with a box of one space."""
        points = []
        for _ in range(count):
            staff = int(self.rng.integers(len(self.staves)))
            st = self.staves[staff]
            x = int(self.rng.integers(st['x0'], max(st['x0'] + 1, st['x1'])))
            y = self.position_y(staff, x, int(self.rng.integers(-7, 8)))
            size = int(self.s * self.rng.uniform(0.8, 1.6))
            points.append(((x, y), [x - size // 2, y - size // 2, size, size], staff))
        return points

    def object_points(self, kinds=STAFF_KINDS_FOR_NOTHING, inner=True):
        """The centre of every object of the kinds, and a point inside it."""
        points = []
        for o in self.kind(*kinds):
            box = o['box']
            points.append((centre(box), box, self.staff_of(o)))
            if inner and (box[2] > 2 * self.s or box[3] > 2 * self.s):
                x = box[0] + int(self.rng.integers(box[2]))
                y = box[1] + int(self.rng.integers(box[3]))
                points.append(((x, y), [x - self.s // 2, y - self.s // 2, self.s, self.s], self.staff_of((x, y))))
        return points

    def near_misses(self, anchors, near, far, count=1):
        """Points a little beyond reach of the anchors (the symbol off centre)."""
        points = []
        for (x, y), box, staff in anchors:
            for _ in range(count):
                angle = self.rng.uniform(0, 2 * math.pi)
                d = self.rng.uniform(near, far)
                px, py = int(x + d * math.cos(angle)), int(y + d * math.sin(angle))
                points.append(((px, py), [px - box[2] // 2, py - box[3] // 2, box[2], box[3]], staff))
        return points

    def stem_probes(self):
        """Head-sized boxes beside every stem at every staff position it passes,
        where the note passes look for heads; (point, box, staff, position,
        stem box)."""
        probes = []
        head_w = int(round(1.3 * self.space))
        for stem in self.kind('stem'):
            x, y, w, h = stem['box']
            staff = self.staff_of(stem)
            for pos in range(-12, 13):
                py = self.position_y(staff, x, pos)
                if py < y - self.s or py > y + h + self.s:
                    continue
                for bx in (x - head_w, x + w):
                    box = [bx, py - self.s // 2, head_w, self.s]
                    probes.append((centre(box), box, staff, pos, stem['box']))
        return probes


class Reach:
    """Anchors, (point, reach) pairs, that keep reject boxes away."""

    def __init__(self, anchors):
        self.table = np.array([(x, y, r) for (x, y), r in anchors], dtype=np.float64).reshape(-1, 3)

    def far(self, point):
        """True when no anchor reaches the point."""
        dx = self.table[:, 0] - point[0]
        dy = self.table[:, 1] - point[1]
        return not np.any(dx * dx + dy * dy < self.table[:, 2] ** 2)


class Boxes:
    """The boxes of one net on one page."""

    def __init__(self, page, net):
        self.page = page
        self.net = NET_INDEX[net]
        self.items = []

    def add(self, label, box, jitter=2, copies=1):
        """The box moved by up to jitter pixels, copies times for a symbol
        that the pages hold few of."""
        for _ in range(copies):
            moved = self.page.jitter(box, jitter) if jitter else box
            if self.page.inside(moved):
                self.items.append((self.net, label, moved))

    def rejects(self, points, geometry, absent, jitter=2):
        """Reject boxes by the geometry (one box or a list) around a random
        choice of the points, entries (point, box, ...) passed whole to it,
        where the net's symbol is absent: no anchor of the list, (point,
        reach) pairs, reaches the point, or the predicate says so. At most
        three times the symbol boxes, and a few more."""
        limit = 3 * len(self.items) + 30
        absent = Reach(absent).far if isinstance(absent, list) else absent
        taken = 0
        for i in self.page.rng.permutation(len(points)):
            if taken >= limit:
                break
            if not absent(points[i][0]):
                continue
            boxes = geometry(*points[i])
            before = len(self.items)
            for box in boxes if isinstance(boxes[0], list) else [boxes]:
                self.add(REJECT, box, jitter)
            taken += len(self.items) - before


def staff_square(page):
    """A square of a staff height centred on the point."""
    def geometry(point, box, staff):
        return page.height_square(point, staff, 1)
    return geometry


def dots(page):
    out = Boxes(page, 'dotNet')
    anchors = []
    for dot in page.kind('dot'):
        c = centre(dot['box'])
        staff = page.staff_of(dot)
        # The finder asks with a staff height, the rest's dots with one space.
        out.add(15, page.height_square(c, staff))
        out.add(15, square(c[0], c[1], page.s))
        anchors.append((c, 0.6 * page.space))
    blocked = anchors + [(centre(o['box']), 0.6 * page.space) for o in page.kind('staccato')]
    beside = []
    for o in page.kind('notehead', 'rest', 'wholenote'):
        x, y, w, h = o['box']
        p = (x + w + int(page.space * page.rng.uniform(0.2, 0.9)), y + h // 2 + int(page.space * page.rng.uniform(-0.6, 0.6)))
        beside.append((p, [p[0], p[1], 1, 1], page.staff_of(o)))
    points = page.object_points() + beside + page.staff_points(20) + page.near_misses(
        [(a, [0, 0, 1, 1], page.staff_of(a)) for a, _ in anchors], 0.7 * page.space, 2 * page.space)

    def geometry(point, box, staff):
        side = page.staff_height(staff, point[0]) if page.rng.random() < 0.5 else page.s
        return square(point[0], point[1], side)
    out.rejects(points, geometry, blocked)
    return out.items


def flags(page):
    out = Boxes(page, 'flagNet')
    stems = page.kind('stem')
    anchors = []
    for flag in page.kind('flag'):
        if not 1 <= flag['count'] <= 5 or flag.get('stem', -1) < 0:
            continue
        stem = page.objects[flag['stem']]
        sx = centre(stem['box'])[0]
        fy = centre(flag['box'])[1]
        staff = page.staff_of(stem)
        out.add(201 + flag['count'], page.height_square((sx, fy), staff))
        anchors.append(((sx, fy), 1.2 * page.space))
    points = []
    for stem in stems:
        x, y, w, h = stem['box']
        sx = x + w // 2
        # Where a flag would hang: the stem's free end, beamed or plain.
        end = y + int(1.5 * page.space) if stem.get('dir') == 'up' else y + h - int(1.5 * page.space)
        points.append(((sx, end), stem['box'], page.staff_of(stem)))
        py = y + int(page.rng.integers(max(1, h)))
        points.append(((sx, py), stem['box'], page.staff_of(stem)))
    points += page.object_points(('beam', 'rest', 'accidental', 'clef', 'dynamic', 'text', 'slur', 'tie', 'barline'))
    points += page.staff_points(10)
    points += page.near_misses([(a, [0, 0, 1, 1], page.staff_of(a)) for a, _ in anchors], 1.5 * page.space,
                               3 * page.space)
    out.rejects(points, staff_square(page), anchors)
    return out.items


def music_symbol_kind(o):
    kind = o['kind']
    if kind == 'rest':
        return MUSIC_REST_KINDS.get(o['duration_log'])
    if kind == 'accidental':
        return ACCIDENTAL_KINDS.get(o['type'])
    if kind == 'timesig':
        if o['style'] == 'C':
            return 125
        if o['style'] == 'cut':
            return 126
        return TIME_SIGNATURE_KINDS.get((o.get('num'), o.get('den')), NOTHING)
    if kind == 'pedal':
        return {'ped': 158, 'release': 159}.get(o['type'])
    if kind == 'wholenote':
        return 97
    return NOTHING


def musical_symbols(page):
    """The boxes the ink components grow to: the symbol's ink box, with the
    margin of a key-signature check now and then."""
    out = Boxes(page, 'musicalSymbolsNet')
    symbols = []
    for o in [o for o in page.objects if not o.get('inkless')]:
        if o['kind'] == 'tsdigit' or (o['kind'] == 'stem' and o.get('heads')):
            continue
        label = music_symbol_kind(o)
        if label is None:
            continue
        box = list(o['box'])
        if label != NOTHING:
            symbols.append(box)
        elif o['kind'] == 'notehead' and o.get('stem', -1) >= 0:
            # A head is seen with its stem and the chord's other heads.
            stem = page.objects[o['stem']]
            box = union([stem['box']] + [page.objects[h]['box'] for h in stem.get('heads', [])])
        for _ in range(2 if label != NOTHING else 1):
            margin = page.rng.integers(0, max(1, page.s // 3) + 1, 4) * (page.rng.random() < 0.5)
            grown = [box[0] - int(margin[0]), box[1] - int(margin[1]) // 2,
                     box[2] + int(margin[0] + margin[2]), box[3] + int(margin[1] + margin[3]) // 2]
            if label == NOTHING:
                # The merge asks only about boxes of a symbol's size, and
                # never about one that holds a symbol.
                c = page.s // 2
                if not (c < grown[3] and c < grown[2] and grown[2] < 5.5 * page.s and grown[3] < 10 * page.s):
                    continue
                if any(2 * overlap(grown, s) > s[2] * s[3] for s in symbols):
                    continue
            out.add(label, grown, jitter=1)
    # Bare staff of a symbol's size.
    for point, box, staff in page.staff_points(8):
        size = int(page.s * page.rng.uniform(0.8, 3))
        bare = [point[0] - size // 2, point[1] - size, size, 2 * size]
        if not any(overlap(bare, o['box']) for o in page.objects if o['kind'] not in ('barline', 'ledgerline')):
            out.add(NOTHING, bare, jitter=0)
    return out.items


def head_label(o):
    return 170 if o['filled'] else 169


def head_rejects(page, out, geometry, blocked):
    points = [probe[:3] for probe in page.stem_probes()]
    points += page.object_points(('rest', 'accidental', 'clef', 'dynamic', 'text', 'beam', 'flag', 'tsdigit',
                                  'fingering', 'barline', 'ledgerline', 'slur', 'tie', 'pedal', 'trill'))
    points += page.staff_points(15)
    points += page.near_misses([(a, [0, 0, 1, 1], page.staff_of(a)) for a, _ in blocked], 0.7 * page.space,
                               1.5 * page.space)
    out.rejects(points, geometry, blocked)


def noteheads(page):
    """The check of a head found hollow: about three spaces around it."""
    out = Boxes(page, 'noteheadsNet')
    heads = page.kind('notehead')
    for head in heads:
        out.add(head_label(head), around(head['box'], page.s), copies=1 if head['filled'] else page.rare_copies)
    blocked = [(centre(o['box']), 0.6 * page.space) for o in heads + page.kind('wholenote')]

    def geometry(point, box, staff):
        return around([point[0] - page.s // 2, point[1] - page.s // 2, page.s, page.s], page.s)
    head_rejects(page, out, geometry, blocked)
    return out.items


def solid_noteheads(page):
    """Tries beside a stem: a square of 3 s + 1 on a head-sized box there."""
    out = Boxes(page, 'solidNoteheadsNet')
    heads = page.kind('notehead')
    side = 3 * page.s + 1
    for head in heads:
        cx, cy = centre(head['box'])
        shift = int(page.rng.integers(-page.s // 6, page.s // 6 + 1))
        out.add(head_label(head), square(cx + shift, cy, side), copies=1 if head['filled'] else page.rare_copies)
    blocked = [(centre(o['box']), 0.6 * page.space) for o in heads + page.kind('wholenote')]

    def geometry(point, box, staff):
        return square(point[0], point[1], side)
    head_rejects(page, out, geometry, blocked)
    return out.items


def stem_note_box(page, head_box, stem_box):
    """The probe's square: one space of the head at the stem's side."""
    x, y, w, h = head_box
    stem_cx = stem_box[0] + stem_box[2] // 2
    left = centre(head_box)[0] < stem_cx
    nx = x + w - page.s if left else x
    return around([nx, y, page.s, h], page.s)


def stem_notes(page, name, on_line):
    out = Boxes(page, name)
    wanted = []
    for head in page.kind('notehead'):
        if head.get('stem', -1) < 0 or (head['pos'] % 2 == 0) != on_line:
            continue
        stem = page.objects[head['stem']]
        out.add(169, stem_note_box(page, head['box'], stem['box']))
        wanted.append((centre(head['box']), 0.3 * page.space))
    # Probes at the net's own kind of position: an empty one, or one half a
    # space beside a head of the other kind.
    points = [(point, box, stem_box) for point, box, _, pos, stem_box in page.stem_probes()
              if (pos % 2 == 0) == on_line]
    out.rejects(points, lambda point, box, stem_box: stem_note_box(page, box, stem_box), wanted)
    return out.items


def stem_middles(page):
    out = Boxes(page, 'stemMiddlesNet')
    side = 3 * page.s
    stems = page.kind('stem')
    for stem in stems:
        x, y, w, h = stem['box']
        for _ in range(2):
            cy = y + int(h * page.rng.uniform(0.2, 0.8))
            out.add(191, square(x + w // 2, cy, side), jitter=1)

    def off_stems(point):
        for stem in stems:
            x, y, w, h = stem['box']
            if abs(point[0] - (x + w // 2)) <= 0.4 * page.space and y - page.s <= point[1] <= y + h + page.s:
                return False
        return True
    points = page.object_points(('barline', 'accidental', 'clef', 'tsdigit', 'text', 'rest', 'beam', 'slur',
                                 'tie', 'ledgerline', 'dynamic', 'flag', 'fingering', 'notehead', 'wholenote',
                                 'timesig', 'trill', 'pedal'))
    for o in page.kind('accidental', 'barline', 'clef', 'text', 'dynamic'):
        # The upright strokes of other symbols.
        x, y, w, h = o['box']
        for fx in (0.15, 0.5, 0.85):
            p = (x + int(w * fx), y + int(h * page.rng.uniform(0.2, 0.8)))
            points.append((p, o['box'], page.staff_of(o)))
    points += page.staff_points(15)
    for stem in stems:
        x, y, w, h = stem['box']
        dx = page.space * page.rng.uniform(0.7, 1.5) * (1 if page.rng.random() < 0.5 else -1)
        points.append(((int(x + w // 2 + dx), y + h // 2), stem['box'], page.staff_of(stem)))
    out.rejects(points, lambda point, box, staff: square(point[0], point[1], side), off_stems)
    return out.items


def rests(page):
    """A square of a staff height centred on the rest, or on the upper or
    lower part of a quarter rest that the page breaks."""
    out = Boxes(page, 'restsNet')
    blocked = []
    for rest in page.kind('rest'):
        x, y, w, h = rest['box']
        staff = page.staff_of(rest)
        side = page.staff_height(staff, x) + 1
        blocked.append((centre(rest['box']), 0.5 * h + 0.3 * page.space))
        label = REST_NET_KINDS.get(rest['duration_log'])
        if label is None:
            continue
        if label == 114 and rest.get('style') in OTHER_QUARTER_STYLES:
            label = 195
        cx, cy = centre(rest['box'])
        out.add(label, square(cx, cy, side))
        if label == 114:
            # The upper or the lower part of a broken rest.
            part = int(h * page.rng.uniform(0.45, 0.7))
            upper = [x, y, w, part]
            lower = [x, y + h - part, w, part]
            out.add(197, square(*centre(upper), side))
            out.add(198, square(*centre(lower), side))
    points = page.object_points(tuple(k for k in STAFF_KINDS_FOR_NOTHING if k != 'rest'))
    points += page.staff_points(15)
    points += page.near_misses([(a, [0, 0, 1, 1], page.staff_of(a)) for a, _ in blocked], 1.2 * page.space,
                               2.5 * page.space)
    out.rejects(points, staff_square(page), blocked)
    return out.items


def staff_band_square(page, g, staff):
    """The box of the group's columns over the staff's lines, made square."""
    lines = page.lines_at(staff, centre(g)[0])
    top, bottom = int(round(lines[0])), int(round(lines[-1]))
    x, y, w, h = g[0], top, g[2], bottom - top + 1
    if h > w:
        x -= (h - w) // 2
        w = h
    elif w > h:
        y -= (w - h) // 2
        h = w
    return [x, y, w, h]


def semicircles(page):
    out = Boxes(page, 'semicircleTimeSignNet')
    anchors = []
    for ts in page.kind('timesig'):
        if ts['style'] in ('C', 'cut'):
            staff = page.staff_of(ts)
            out.add(125 if ts['style'] == 'C' else 126, staff_band_square(page, ts['box'], staff), copies=page.rare_copies)
            c = centre(ts['box'])
            anchors.append(((c[0], page.position_y(staff, c[0], 0)), 0.5 * ts['box'][2] + 0.2 * page.space))
    points = [((centre(b)[0], page.position_y(st, centre(b)[0], 0)), b, st)
              for (_, b, st) in page.object_points(('accidental', 'clef', 'notehead', 'rest', 'timesig', 'barline',
                                                    'tsdigit', 'dynamic', 'text', 'wholenote', 'simile'),
                                                   inner=False)]
    points += page.staff_points(10)
    points += page.near_misses([(a, [0, 0, int(page.space * 1.5), 1], page.staff_of(a)) for a, _ in anchors],
                               page.space, 2 * page.space)

    def geometry(point, box, staff):
        return staff_band_square(page, [point[0] - box[2] // 2, 0, max(box[2], page.s // 2), 0], staff)
    out.rejects(points, geometry, anchors)
    return out.items


def short_ties(page):
    out = Boxes(page, 'shortTieNet')
    anchors = []
    for tie in page.kind('tie', 'slur'):
        anchors.append(reach(tie['box']))
        if tie['kind'] == 'tie' and tie.get('short'):
            out.add(207 if tie['dir'] == 'below' else 208, page.height_square(centre(tie['box']), page.staff_of(tie)),
                    copies=page.rare_copies)
    # Between neighbouring heads, where the pass looks for ties.
    points = []
    heads = sorted(page.kind('notehead') + page.kind('wholenote'), key=lambda o: (page.staff_of(o), o['box'][0]))
    for a, b in zip(heads, heads[1:]):
        if page.staff_of(a) != page.staff_of(b):
            continue
        ca, cb = centre(a['box']), centre(b['box'])
        if cb[0] - ca[0] > 5 * page.space:
            continue
        for side in (-1, 1):
            p = ((ca[0] + cb[0]) // 2, (ca[1] + cb[1]) // 2 + int(side * page.space * page.rng.uniform(0.5, 1.2)))
            points.append((p, [p[0], p[1], 1, 1], page.staff_of(a)))
    points += page.object_points(('beam', 'hairpin', 'text', 'dynamic', 'notehead', 'rest', 'accidental',
                                  'barline', 'flag', 'trillspan', 'ledgerline'))
    points += page.staff_points(10)
    out.rejects(points, staff_square(page), anchors)
    return out.items


def similes(page):
    out = Boxes(page, 'SimileMarkNet')
    anchors = []
    for mark in page.kind('simile'):
        anchors.append(reach(mark['box'], 0.6))
        if not mark.get('double'):
            out.add(193, page.height_square(centre(mark['box']), page.staff_of(mark), 1), copies=page.rare_copies)
    points = page.object_points() + page.staff_points(10)
    out.rejects(points, staff_square(page), anchors)
    return out.items


def digit_test_box(box):
    m = 6 * max(box[2], box[3]) + 2
    x = (2 * box[0] + box[2] - 1) // 2 - m // 8
    y = (2 * box[1] + box[3] - 1) // 2 - m // 8
    return [x, y, m // 4, m // 4]


def single_digits(page):
    out = Boxes(page, 'SingleDigitsNet')
    anchors = []
    for o in page.kind('fingering', 'tupletnumber', 'tsdigit'):
        anchors.append(reach(o['box']))
        value = o.get('value')
        if o['kind'] != 'tsdigit' and isinstance(value, int) and 1 <= value <= 5:
            out.add(17 + value, digit_test_box(o['box']), jitter=1)
    small = [p for p in page.object_points(tuple(k for k in STAFF_KINDS_FOR_NOTHING
                                                 if k not in ('fingering', 'tupletnumber', 'tsdigit')))
             if p[1][2] <= 2 * page.space and p[1][3] <= 2.5 * page.space]
    points = small + page.staff_points(10) + page.near_misses(
        [(a, [0, 0, page.s, page.s], page.staff_of(a)) for a, _ in anchors], 0.8 * page.space, 1.6 * page.space)

    def geometry(point, box, staff):
        return digit_test_box([point[0] - box[2] // 2, point[1] - box[3] // 2, box[2], box[3]])
    out.rejects(points, geometry, anchors)
    # The recogniser offers every mark above or below a note that is sized
    # like a digit: each one is a reject, not a share of the random choice.
    far = Reach(anchors).far
    for point, box, staff in page.object_points(ARTICULATION_KINDS, inner=False):
        if far(point):
            out.add(REJECT, geometry(point, box, staff), jitter=1, copies=2)
    return out.items


def number_boxes(page, d, staff):
    """The boxes above and below the middle line of a digit group."""
    u = (page.s + 1) // 4
    m = page.position_y(staff, centre(d)[0], 0)
    upper = [d[0] - u, d[1] - u, d[2] + 2 * u, m + 2 * u - d[1] + 1]
    lower = [d[0] - u, m - u, d[2] + 2 * u, d[1] + d[3] + 2 * u - m]
    return upper, lower


def time_sign_numbers(page):
    out = Boxes(page, 'timeSignNumbersNet')
    anchors = []
    for ts in page.kind('timesig'):
        c = centre(ts['box'])
        staff = page.staff_of(ts)
        anchors.append(((c[0], page.position_y(staff, c[0], 0)), 0.5 * ts['box'][2] + 0.2 * page.space))
        if ts['style'] != 'numeric':
            continue
        upper, lower = number_boxes(page, ts['box'], staff)
        for value, box in ((ts.get('num'), upper), (ts.get('den'), lower)):
            if value in NUMBER_KINDS:
                out.add(NUMBER_KINDS[value], box, jitter=1, copies=page.rare_copies)
    points = []
    for point, box, staff in page.object_points(('accidental', 'clef', 'notehead', 'rest', 'barline', 'dynamic',
                                                 'text', 'wholenote', 'simile', 'stem', 'fingering'),
                                                inner=False) + page.staff_points(10):
        # A group over the staff: the object's columns from the second line
        # to the fourth at least.
        top = min(box[1], page.position_y(staff, point[0], 2))
        bottom = max(box[1] + box[3], page.position_y(staff, point[0], -2))
        width = max(box[2], page.s)
        x = point[0] - width // 2
        points.append(((point[0], page.position_y(staff, point[0], 0)), [x, top, width, bottom - top], staff))
    out.rejects(points, lambda point, box, staff: list(number_boxes(page, box, staff)), anchors, jitter=1)
    return out.items


def trills(page):
    out = Boxes(page, 'TrillNet')
    anchors = []
    for trill in page.kind('trill'):
        c = centre(trill['box'])
        anchors.append(reach(trill['box']))
        out.add(201, square(c[0], c[1], 2 * max(trill['box'][2], trill['box'][3])))
    points = [p for p in page.object_points(('text', 'dynamic', 'fingering', 'tupletnumber', 'accidental', 'rest',
                                             'fermata', 'accent', 'notehead', 'pedal', 'flag', 'trillspan',
                                             'clef', 'tsdigit'))
              if p[1][2] <= 4 * page.space and p[1][3] <= 4 * page.space]
    points += page.staff_points(10)

    def geometry(point, box, staff):
        return square(point[0], point[1], 2 * max(box[2], box[3]))
    out.rejects(points, geometry, anchors)
    return out.items


def pedal_box(box):
    x, y, w, h = box
    if w - h < 1:
        side = h
        x += (w - h) // 2
    else:
        side = w
        y -= (w - h) // 2
    e = side // 8
    return [x - e, y - e, side + 2 * e, side + 2 * e]


def pedals(page):
    out = Boxes(page, 'pedalsNet')
    anchors = []
    for pedal in page.kind('pedal'):
        anchors.append(reach(pedal['box']))
        label = {'ped': 158, 'release': 159}.get(pedal['type'])
        if label:
            out.add(label, pedal_box(pedal['box']), jitter=1)
    points = [p for p in page.object_points(('dynamic', 'text', 'fingering', 'hairpin', 'rest', 'accidental',
                                             'notehead', 'trill', 'clef', 'fermata', 'slur', 'tie'))
              if p[1][2] <= 6 * page.space and p[1][3] <= 4 * page.space]
    points += page.staff_points(5)

    def geometry(point, box, staff):
        return pedal_box([point[0] - box[2] // 2, point[1] - box[3] // 2, box[2], box[3]])
    out.rejects(points, geometry, anchors)
    return out.items


def whole_notes(page):
    out = Boxes(page, 'wholeNotesNet')
    anchors = []
    for note in page.kind('wholenote'):
        anchors.append((centre(note['box']), 0.6 * page.space))
        out.add(97, around(note['box'], page.s), copies=page.rare_copies)
    points = page.object_points(('notehead', 'rest', 'accidental', 'clef', 'dynamic', 'text', 'tsdigit', 'timesig',
                                 'fingering', 'ledgerline', 'pedal', 'trill', 'tie', 'slur'))
    points += page.staff_points(15)
    points += page.near_misses([(a, [0, 0, 1, 1], page.staff_of(a)) for a, _ in anchors], 0.8 * page.space,
                               1.6 * page.space)

    def geometry(point, box, staff):
        return around([point[0] - page.s // 2, point[1] - page.s // 2, page.s, page.s], page.s)
    out.rejects(points, geometry, anchors)
    return out.items


def whole_notes_at(page, name, on_line):
    """Windows of one and a half spaces at a line or space position."""
    out = Boxes(page, name)
    width = int(1.5 * page.space)
    wanted = []
    for note in page.kind('wholenote'):
        if (note['pos'] % 2 == 0) != on_line:
            continue
        cx, cy = centre(note['box'])
        shift = int(page.rng.integers(-page.s // 5, page.s // 5 + 1))
        out.add(97, around([cx + shift - width // 2, cy - page.s // 2, width, page.s], page.s), copies=page.rare_copies)
        wanted.append(((cx, cy), 0.3 * page.space))
    points = []
    for point, box, staff in (page.object_points(('notehead', 'wholenote', 'rest', 'accidental', 'clef', 'dynamic',
                                                  'text', 'tsdigit', 'ledgerline', 'barline', 'stem'))
                              + page.staff_points(15)):
        # The nearest position of the net's kind.
        lines = page.lines_at(staff, point[0])
        pos = int(round((lines[2] - point[1]) * 8.0 / max(1.0, lines[-1] - lines[0])))
        if (pos % 2 == 0) != on_line:
            pos += 1 if page.rng.random() < 0.5 else -1
        y = page.position_y(staff, point[0], pos)
        points.append(((point[0], y), box, staff))

    def geometry(point, box, staff):
        return around([point[0] - width // 2, point[1] - page.s // 2, width, page.s], page.s)
    out.rejects(points, geometry, wanted)
    return out.items


# Per net: the function forming its boxes, the boxes with its symbol and the
# boxes without it (s the staff space, H the staff height, both rounded).
BOX_FORMING = [
    ('dotNet', dots,
     'squares of H and of s centred on a dot',
     'the same squares on other objects, beside heads and rests, on bare staff, near a dot'),
    ('flagNet', flags,
     'a square of H at the stem\'s centre column and the flags\' middle row; label by flag count',
     'the same square at stem ends without flags (plain or beamed), along stems, on other objects'),
    ('musicalSymbolsNet', musical_symbols,
     'the ink box of a rest, accidental, C or cut C, listed time signature, pedal mark or whole note, '
     'sometimes with up to s/3 of margin',
     'every output low: ink boxes of other objects (a head with its stem and chord), bare staff'),
    ('noteheadsNet', noteheads,
     'the square of 2 * (3s / 2) centred on a head; hollow or filled',
     'the same square at head probes beside stems where no head is, on other objects, near a head'),
    ('pedalsNet', pedals,
     'the pedal mark\'s box squared on its larger side and grown by an eighth of it',
     'the same on dynamics, text, fingering and other symbols'),
    ('restsNet', rests,
     'a square of H + 1 centred on a rest, or on the upper or lower part of a quarter rest; quarter '
     'rests of other shapes have their own label',
     'the same square on other objects, on bare staff, near a rest'),
    ('semicircleTimeSignNet', semicircles,
     'the symbol\'s columns over the staff lines, squared on the larger side',
     'the same box over other objects of the staff, numeric time signatures, bare staff, beside a C'),
    ('shortTieNet', short_ties,
     'a square of H centred on a short tie; above or below',
     'the same square between neighbouring heads without a tie, on beams, hairpins, other objects'),
    ('SimileMarkNet', similes,
     'a square of H + 1 centred on a one-bar repeat mark',
     'the same square on any other object, on bare staff'),
    ('SingleDigitsNet', single_digits,
     'the test square of (6 * max(w, h) + 2) / 4 centred on a fingering or tuplet digit 1 to 5',
     'the same square on small objects, on bare staff, near a digit'),
    ('solidNoteheadsNet', solid_noteheads,
     'a square of 3s + 1 on a head, a little off its centre column as a try beside the stem lies',
     'the same square at head probes beside stems where no head is, on other objects, near a head'),
    ('stemMiddlesNet', stem_middles,
     'a square of 3s centred on a stem\'s middle part',
     'the same square on barlines, the upright strokes of accidentals, clefs and text, beams, beside stems'),
    ('stemNotesLinesNet', lambda page: stem_notes(page, 'stemNotesLinesNet', True),
     'the probe square (2 * (3s / 2)) on the stem side of a stemmed head on a line',
     'the same square at line positions beside stems without a head there, also half a space from one'),
    ('stemNotesSpacesNet', lambda page: stem_notes(page, 'stemNotesSpacesNet', False),
     'the probe square on the stem side of a stemmed head in a space',
     'the same square at space positions beside stems without a head there, also half a space from one'),
    ('timeSignNumbersNet', time_sign_numbers,
     'the boxes above and below the middle line of a numeric time signature; label by number',
     'the same boxes over clefs, key signatures, chords, rests, barlines, bare staff'),
    ('TrillNet', trills,
     'a square of twice the larger side of the "tr" centred on it',
     'the same square on text, dynamics, digits, small symbols, bare staff'),
    ('wholeNotesNet', whole_notes,
     'the square of 2 * (3s / 2) centred on a whole note',
     'the same square on other heads, rests, accidentals, letters, ledger lines, near a whole note'),
    ('wholeNotesOnLinesNet', lambda page: whole_notes_at(page, 'wholeNotesOnLinesNet', True),
     'the square of 2 * (3s / 2) on a window of 1.5 s at a whole note on a line',
     'the same at line positions of other objects and bare staff, also half a space from a whole note'),
    ('wholeNotesOnSpacesNet', lambda page: whole_notes_at(page, 'wholeNotesOnSpacesNet', False),
     'the same at a whole note in a space',
     'the same at space positions of other objects and bare staff, also half a space from a whole note'),
]
assert [row[0] for row in BOX_FORMING] == [name for name, _ in MUSIC_NETS]


def read_pgm(path):
    with open(path, 'rb') as f:
        magic, size, depth, data = f.read().split(b'\n', 3)
    width, height = map(int, size.split())
    if magic != b'P5' or depth != b'255':
        raise ValueError(f'not an 8-bit grey PGM: {path}')
    return np.frombuffer(data, np.uint8)[:width * height].reshape(height, width)


# Objects that always carry ink in their whole box; the truth of a page where
# many of them hold none does not fit the page.
SOLID_KINDS = ('notehead', 'wholenote', 'rest', 'accidental', 'clef', 'flag', 'stem', 'timesig', 'pedal', 'dot')
MISPLACED_SHARE = 0.05


def ink_check(truth, image):
    """Drops the objects whose box holds no ink (lost to the page's wear) and
    tells whether the truth fits the page."""
    solid = 0
    empty = 0
    for o in truth['objects']:
        x, y, w, h = o['box']
        box = image[max(0, y):max(0, y + h), max(0, x):max(0, x + w)]
        share = (box < 128).mean() if box.size else 0.0
        o['inkless'] = share < (0.05 if o['kind'] in SOLID_KINDS else 0.002)
        if o['kind'] in SOLID_KINDS:
            solid += 1
            empty += o['inkless']
    return empty <= MISPLACED_SHARE * max(1, solid)


def page_boxes(truth, seed, rare_copies=RARE_COPIES):
    page = Page(truth, np.random.default_rng(seed), rare_copies)
    if not page.staves:
        return []
    items = []
    for _, former, _, _ in BOX_FORMING:
        items += former(page)
    return items


def page_lines(job):
    """The box list's lines of one page; none for a page its truth does not fit."""
    pgm, truth_path, seed, rare_copies = job
    with open(truth_path) as f:
        truth = json.load(f)
    if not ink_check(truth, read_pgm(pgm)):
        print(f'{truth_path}: the boxes miss the ink, page left out', file=sys.stderr)
        return [], []
    items = page_boxes(truth, seed, rare_copies)
    return [f'page {pgm}'] + [f'{net} {label} {x} {y} {w} {h}' for net, label, (x, y, w, h) in items], \
        [(net, label) for net, label, _ in items]


def main():
    args = sys.argv[1:]
    once = args[:1] == ['--once']
    if once:
        args = args[1:]
    if len(args) not in (2, 3):
        sys.exit('usage: music_boxes.py [--once] PAGE_FOLDER BOX_LIST [SEED]')
    folder, output = args[0], args[1]
    seed = int(args[2]) if len(args) == 3 else 57
    names = sorted(n[:-5] for n in os.listdir(folder) if n.endswith('.json'))
    jobs = [(os.path.abspath(os.path.join(folder, name + '.pgm')), os.path.join(folder, name + '.json'),
             seed * 100003 + number, 1 if once else RARE_COPIES) for number, name in enumerate(names)]
    jobs = [job for job in jobs if os.path.exists(job[0])]
    counts = {}
    with multiprocessing.Pool(JOBS) as pool, open(output, 'w') as out:
        for lines, labels in pool.imap(page_lines, jobs):
            if lines:
                out.write('\n'.join(lines) + '\n')
            for key in labels:
                counts[key] = counts.get(key, 0) + 1
    for i, (name, _) in enumerate(MUSIC_NETS):
        print(name, {label: n for (net, label), n in sorted(counts.items()) if net == i})


if __name__ == '__main__':
    main()
