#!/usr/bin/python3
"""Writes the fixtures of the old, page-oriented ZUZ layout (format versions
below 512): legacy_v<version>.zuz and the model a correct reader makes of
each, legacy_v<version>.json, for the versions listed in VERSIONS.

Like make_fixtures.py, this shares no code with the program: it encodes the
old layout from its byte tables, and computes the expected model with its
own arithmetic.

Usage: make_legacy_fixtures.py [output folder]   (default: this folder)

The document: one part "Etude" of two staves ("Treble" and an unnamed one)
on one page of 300 dpi, one old system of two rows whose first row holds
'sbeg', two 'barl' and a 'send' that does not follow a barline, so three
measure columns.
Row 1 (staff 0), column 0: a clef (treble, at the measure's start), a key
  signature of two sharps, 3/4; an event with lyrics "Hal" (hyphen) and
  "Sun" (verse 2) and a quarter F#4 with a staccato above and a fermata; two
  beamed eighths G4, A4 (the second tied); column 1: the tied A4 as a half
  note and a quarter rest; a text "dolce" (style 2); a slur from the half
  to the rest; column 2: a triplet of eighths (3:2) and a half rest. The
  quarter has an arpeggio (form byte 1, stored kind 0).
Row 2 (staff 1), column 0: a bass clef, the key signature and a dotted half
  D3 with its stem down, a dynamics sign, a crescendo line and a tempo mark
  (dotted quarter = 96); column 1: a rest of code 12 (a multi-measure rest
  of 12 in that column); column 2: a 'repe' of kind 10 (repeat the last
  measure). The dotted half has an arpeggio of the first one's group
  (form byte 0, stored kind 1), which chains below it. A marked pedal line
  of 3 steps runs from column 0 into column 1: its 'pedd' makes the two
  end steps, a 'ped^' of step 1 a step between, one of step 2 (the last)
  nothing, and a 'ped~' of step 1 a step only up to 274, where it is read
  as 'ped^'.
A trailing record follows each row's 'send' and is read and discarded.
Version 264 has no text pool: the texts and lyrics are left out there.
Below 266 the slur and the tie have their inner control points made anew
from their outer points in the stored pixels, so the tie turns above.

Readings chosen where the old layout leaves room (the reader must agree):
 1. Magic 'ZUZ '. Strings are a 2-byte length and Latin-1 bytes.
 2. The instrument table is empty (count 0, scheme 0); the drum pattern
    list is one empty name up to 295 and an empty list from 296.
 3. Pool entries: 5 bytes of zeros, the kind byte, the text and a zero
    byte; the references (distance and style) follow the entries.
 4. Anchor offsets are 0 except that of the first barline (3 pixels, or 3
    unconverted units below 285).
 5. Records carry the unit byte 1; each row's unit limit is the number of
    records through 'send', so one trailing record is read.
 6. The old arcs' end points are the leftmost and the rightmost point (the
    first of the leftmost, the last of the rightmost), stored back in x
    order with the new inner points between them.
 7. A record's y values (rectangle and arc points) are pixels measured
    down from its row's staff top line: the staff of 80 pixels spans 0 to
    80. The rows' own rectangles and vertical values are page pixels.
"""

import json
import math
import os
import struct
import sys

VERSIONS = (264, 266, 273, 284, 285, 290, 297, 298, 511)
DPI = 300
STAFF_HEIGHT_PX = 80


def conv(px):
    # Pixels to 1/360 mm, truncating toward zero as C does.
    v = px * 9144
    return v // DPI if v >= 0 else -((-v) // DPI)


def cdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


class Buf:
    def __init__(self):
        self.b = bytearray()

    def u8(self, v):
        self.b += struct.pack('>B', v & 0xFF)

    def i16(self, v):
        self.b += struct.pack('>h', v)

    def u16(self, v):
        self.b += struct.pack('>H', v)

    def raw(self, data):
        self.b += data

    def zeros(self, n):
        self.b += bytes(n)

    def string(self, text):
        data = text.encode('latin-1')
        self.u16(len(data))
        self.b += data


# ---------------------------------------------------------------- records

class Rec:
    """One old record: tag, rectangle in pixels, anchor and body fields."""

    def __init__(self, tag, rect=(0, 0, 0, 0), anchor=0, **fields):
        self.tag = tag
        self.rect = rect
        self.anchor = anchor
        self.f = fields

    def encode(self, v, b):
        """Writes the record; self.at receives where its group and its
        step index lie."""
        self.at = {}
        t = self.tag
        b.raw(t.encode('ascii'))
        b.u8(1)
        if v >= 285:
            b.u8(self.f.get('flags', 0))
            b.i16(self.anchor)
        else:
            b.u8(self.anchor)
        if t[-1] not in '^~':
            for x in self.rect:
                b.i16(x)
        f = self.f
        if t == 'barl':
            b.zeros(4)
            b.u8(f.get('code', 0))
            b.u8(0)
            b.u8(f.get('ending', 0))
            b.u8(f.get('count', 0))
        elif t in ('clef', 'repe'):
            b.u8(f['kind'])
            b.u8(0)
        elif t == 'kysg':
            b.zeros(4)
            b.u8(f['kind'])
            b.u8(f['count'])
            b.u8(0)
        elif t == 'tmsg':
            b.zeros(2)
            b.u8(f['num'])
            b.u8(f['den'])
        elif t in ('vrte', 'grcn'):
            b.zeros(6)
            if v >= 266:
                b.u16(f.get('ref', 0))
        elif t == 'stem':
            b.u8(f['code'])
            b.u8(f.get('dots', 0))
            b.u8(f['flags_stem'])
            b.u8(f.get('voice', 0))
            b.u8(0)
            art = f.get('art', [0] * 6)
            b.u8(art[0])
            if v < 273:
                b.zeros(2)
            else:
                for x in art[1:]:
                    b.u8(x)
                if v > 288:
                    b.zeros(3)
            b.u8(0)
            if v > 292:
                b.u8(0)
            if v >= 296:
                b.zeros(4)
        elif t == 'not~':
            b.u8(0)
            b.u8(f['pitch'])
            b.zeros(2)
            b.u8(f.get('acc', 0))
            b.zeros(1 if v < 290 else 2)
            if v >= 274:
                b.zeros(2)
        elif t in ('beam',):
            b.i16(f['group'])
            b.zeros(2)
            if v >= 280:
                b.zeros(4)
        elif t == 'bea~':
            b.i16(f['group'])
            b.zeros(2)
        elif t in ('tieb', 'tie-', 'slur', 'slu-'):
            b.i16(f['group'])
            b.u8(0)
            for x in f.get('points', [0] * 8):
                b.i16(x)
            b.zeros(4)
            slur = t in ('slur', 'slu-')
            if (slur and v >= 291) or (not slur and v >= 294):
                b.i16(f.get('v', 0))
            if slur and v > 294:
                b.u8(0)
        elif t == 'text':
            b.u16(f['ref'])
            b.zeros(2)
        elif t == 'dyns':
            b.u8(f['kind'])
            b.u8(0)
        elif t == 'cres':
            b.i16(f['group'])
            b.zeros(2)
            if v < 278:
                b.u8(f['kind'])
            else:
                b.i16(f['kind'])
            if v > 289:
                b.zeros(2)
            if v > 290:
                b.i16(f['v'])
        elif t == 'temk':
            b.u16(f['beat'])
            b.u16(f['bpm'])
        elif t == 'tupl':
            b.i16(f['group'])
            b.zeros(2)
            if v >= 280:
                b.zeros(4)
            b.u8(f['t'])
            b.u8(f['n'])
            b.zeros(4)
        elif t == 'tup~':
            b.i16(f['group'])
            b.zeros(6)
        elif t == 'arpg':
            self.at['group'] = len(b.b)
            b.i16(f['group'])
            b.zeros(2)
            b.u8(f['form'])
            if v > 298:
                b.u8(f['kind'])
        elif t == 'pedd':
            b.i16(f['group'])
            if v < 275:
                b.u8(f['value'])
            else:
                b.i16(f['value'])
            b.u8(f['kind'])
        elif t in ('ped^', 'ped~'):
            if v > 274:
                b.i16(f['offset'])
                self.at['group'] = len(b.b)
                b.i16(f['group'])
                self.at['index'] = len(b.b)
                b.i16(f['index'])
                b.u8(f['kind'])
            else:
                self.at['group'] = len(b.b)
                b.i16(f['group'])
                self.at['index'] = len(b.b)
                b.u8(f['index'])
                b.u8(f['kind'])
                b.i16(f['offset'])
        # 'sbeg', 'send' and unknown tags have no body.


class Pool:
    """A row's text pool: entries first, then their references."""

    def __init__(self):
        self.entries = bytearray()
        self.refs = []   # (entry start, style)

    def add(self, kind, text_bytes, style=0):
        start = len(self.entries)
        self.entries += bytes(5) + bytes([kind]) + text_bytes + b'\x00'
        self.refs.append((start, style))
        return len(self.refs) - 1

    def build(self):
        data = bytearray(self.entries)
        positions = []
        for start, style in self.refs:
            pos = len(data)
            positions.append(pos)
            data += struct.pack('<H', pos - start) + struct.pack('>H', style)
        size = len(data)
        return bytes(data), [size - p for p in positions]


# ---------------------------------------------------------------- document

ROW_RECT = (100, 200, 2300, 400)
BAR1_X, BAR2_X = 1000, 1700
SPACE = STAFF_HEIGHT_PX // 4
TOP, BOTTOM = 0, STAFF_HEIGHT_PX   # the staff's top and bottom line


def head(x, pitch):
    """The rectangle of a note head at x whose pitch byte gives its staff
    step (0x80 the bottom line, one step half a space)."""
    centre = BOTTOM - (pitch - 0x80) * SPACE // 2
    return (x, centre - SPACE // 2, x + 20, centre + SPACE // 2)


def rows_for(v):
    """The two rows' records (with pool references resolved) and pools."""
    with_pool = v >= 266
    pool0 = Pool()
    lyric = text = None
    if with_pool:
        lyric = pool0.add(12, b'Hal\x04\x00Sun')   # "Hal" hyphen, "Sun" word end
        text = pool0.add(0, b'dolce', style=2)
    pool_bytes0, refs0 = pool0.build() if with_pool else (b'', [])
    r0 = [
        Rec('sbeg', (100, TOP, 100, BOTTOM)),
        Rec('clef', (110, -20, 160, 100), kind=1),
        Rec('kysg', (165, -10, 200, 40), kind=16, count=2),
        Rec('tmsg', (205, TOP, 240, BOTTOM), num=3, den=4),
        Rec('vrte', (300, TOP, 320, BOTTOM), ref=refs0[lyric] if with_pool else 0),
        Rec('stem', (300, 0, 320, 70), code=4, flags_stem=0x08 | 1, voice=0,
            art=[0x80, 0, 0, 0, 0x02, 0]),
        Rec('not~', head(300, 0x81), pitch=0x81, acc=128),
        Rec('arpg', (280, 50, 295, 90), group=9, form=1, kind=0, mark='arpeggio_group'),
        Rec('vrte', (450, TOP, 470, BOTTOM)),
        Rec('stem', (450, -10, 470, 60), code=5, flags_stem=0x08 | 1, voice=4),
        Rec('beam', (450, -20, 570, -10), group=1),
        Rec('not~', head(450, 0x82), pitch=0x82),
        Rec('vrte', (550, TOP, 570, BOTTOM)),
        Rec('stem', (550, -20, 570, 50), code=5, flags_stem=0x08 | 1, voice=0),
        Rec('bea~', group=1),
        Rec('not~', head(550, 0x83), pitch=0x83),
        Rec('tieb', (560, 62, 1110, 72), group=2, points=[560, 62, 700, 72, 1000, 72, 1110, 62]),
        Rec('barl', (BAR1_X - 3, TOP, BAR1_X - 1, BOTTOM), anchor=3),
        Rec('vrte', (1100, TOP, 1120, BOTTOM)),
        Rec('stem', (1100, -20, 1120, 50), code=3, flags_stem=0x08 | 1, voice=0),
        Rec('not~', head(1100, 0x83), pitch=0x83),
        Rec('tie-', (560, 62, 1110, 72), group=2),
        Rec('vrte', (1300, TOP, 1320, BOTTOM)),
        Rec('stem', (1300, 10, 1320, 70), code=4, flags_stem=0, voice=0),
        Rec('slur', (1100, -45, 1320, -30), group=5, v=6,
            points=[1100, -30, 1150, -45, 1270, -45, 1320, -30]),
    ]
    if with_pool:
        r0.append(Rec('text', (1350, 100, 1500, 130), ref=refs0[text]))
    r0 += [
        Rec('barl', (BAR2_X, TOP, BAR2_X + 2, BOTTOM), code=132, ending=0x11, count=1),
        Rec('vrte', (1800, TOP, 1820, BOTTOM)),
        Rec('stem', (1800, 0, 1820, 70), code=5, flags_stem=0x08 | 1, voice=1),
        Rec('tupl', (1800, -30, 2020, -10), group=3, t=3, n=2),
        Rec('not~', head(1800, 0x81), pitch=0x81),
        Rec('vrte', (1900, TOP, 1920, BOTTOM)),
        Rec('stem', (1900, 0, 1920, 70), code=5, flags_stem=0x08 | 1, voice=1),
        Rec('not~', head(1900, 0x81), pitch=0x81),
        Rec('vrte', (2000, TOP, 2020, BOTTOM)),
        Rec('stem', (2000, 0, 2020, 70), code=5, flags_stem=0x08 | 1, voice=1),
        Rec('not~', head(2000, 0x81), pitch=0x81),
        Rec('tup~', group=3),
        Rec('vrte', (2150, TOP, 2170, BOTTOM)),
        Rec('stem', (2150, 30, 2170, 40), code=3, flags_stem=0, voice=0),
        Rec('send', (2290, TOP, 2300, BOTTOM)),
    ]
    r1 = [
        Rec('sbeg', (100, TOP, 100, BOTTOM)),
        Rec('clef', (110, 0, 160, 60), kind=2),
        Rec('kysg', (165, 10, 200, 60), kind=16, count=2),
        Rec('vrte', (300, TOP, 320, BOTTOM)),
        Rec('stem', (300, 40, 320, 110), code=3, dots=1, flags_stem=1, voice=0),
        Rec('not~', head(300, 0x84), pitch=0x84),
        Rec('arpg', (280, 20, 295, 60), group=9, form=0, kind=1, mark='second_arpeggio_group'),
        Rec('dyns', (330, 100, 380, 125), kind=3),
        Rec('cres', (400, 105, 900, 125), group=7, kind=1, v=5),
        Rec('temk', (420, -50, 520, -20), beat=0x0104, bpm=96),
        Rec('pedd', (300, 140, 1500, 180), group=8, value=3, kind=16),
        Rec('ped^', group=8, index=1, kind=16, offset=400, mark='pedal_step'),
        Rec('ped^', group=8, index=2, kind=16, offset=1100),
        Rec('ped~', group=8, index=1, kind=16, offset=600),
        Rec('barl', (BAR1_X, TOP, BAR1_X + 2, BOTTOM)),
        Rec('vrte', (1300, TOP, 1320, BOTTOM)),
        Rec('stem', (1300, 20, 1320, 60), code=12, flags_stem=0, voice=0),
        Rec('barl', (BAR2_X, TOP, BAR2_X + 2, BOTTOM)),
        Rec('repe', (1950, 20, 2050, 60), kind=10),
        Rec('send', (2290, TOP, 2300, BOTTOM)),
    ]
    return [(r0, pool_bytes0, ROW_RECT), (r1, b'', (100, 500, 2300, 700))]


def text_style_entry(name, height):
    b = bytearray()
    b += name.encode('latin-1').ljust(64, b'\x00')
    b += struct.pack('<5i', height, 7, 0, 0, 400)
    b += bytes([0, 0, 0, 1, 0, 0, 0, 0])
    b += b'Times New Roman'.ljust(32, b'\x00')
    b += struct.pack('<2i', 0, 0)
    assert len(b) == 132
    return bytes(b)


STORED_STYLES = [('Normal', 40), ('Words', 36), ('Expression', 30), ('Tempo', -30)]
PROGRAMS = [[0, 1, 2, 3], [32, 33, 34, 35]]
STAFF_FLAGS = [0x0303, 0x0505]
STAFF_NAMES = [('Treble', 'Tr.'), ('', '')]
PAGE = dict(orientation=1, width=2480, height=3508, margins=(90, 120, 150, 60))
ROWS = [(0, 300), (1, 600)]   # staff index, vertical value in pixels


def old_instrument_block(v, b):
    b.zeros(4)
    b.u16(0)


def encode(v, offsets=None):
    """The file's bytes; offsets, when given, receives where the counts,
    the resolution, the staff height, the rows and the pool distances lie."""
    offsets = {} if offsets is None else offsets
    b = Buf()
    b.raw(b'ZUZ ')
    b.u16(v)
    # Document block.
    if v > 266:
        offsets['style_count'] = len(b.b)
        b.u16(len(STORED_STYLES))
        for name, height in STORED_STYLES:
            b.raw(text_style_entry(name, height))
    offsets['size_count'] = len(b.b)
    b.i16(1)
    b.i16(0)
    offsets['staff_height'] = len(b.b)
    b.i16(STAFF_HEIGHT_PX)
    b.u16(0)           # instrument templates
    b.i16(0)           # instrument scheme
    if v > 291:
        if v <= 295:
            b.string('')
        else:
            b.u16(0)
    b.zeros(22)
    if v <= 275:
        old_instrument_block(v, b)
    offsets['part_count'] = len(b.b)
    b.u16(1)           # parts
    b.string('Old Etude')
    b.string('Zo\u00eb')
    if v > 285:
        b.zeros(2)
    b.zeros(2)
    if v > 264:
        b.zeros(2)
    if v > 270:
        b.u16(3)
        b.zeros(3)
    if v > 275:
        b.zeros(518)
    if v > 286:
        b.zeros(33)
    # Part block.
    b.zeros(26)
    if v <= 275:
        old_instrument_block(v, b)
    b.zeros(4)
    offsets['staff_count'] = len(b.b)
    b.u16(2)
    for s in range(2):
        b.zeros(3)
        for p in PROGRAMS[s]:
            b.u8(p)
        if v < 273:
            b.zeros(4)
        b.zeros(2)
        b.u16(STAFF_FLAGS[s])
    for s in range(2):
        if v >= 276:
            b.i16(-1)
        b.string(STAFF_NAMES[s][0])
        b.string(STAFF_NAMES[s][1])
    if v > 275:
        b.zeros((36 if v >= 288 else 32) * 40)
    if v > 281:
        b.zeros(3)
    if v > 282:
        b.zeros(1)
    b.string('Etude')
    b.string('')
    offsets['page_count'] = len(b.b)
    b.u16(1)           # pages
    # Page block.
    b.zeros(2)
    b.zeros(2)
    b.u16(PAGE['orientation'])
    b.zeros(2)
    offsets['resolution'] = len(b.b)
    b.u16(DPI)
    b.zeros(2)
    b.u16(PAGE['width'])
    b.u16(PAGE['height'])
    for m in PAGE['margins']:
        b.u16(m)
    b.string('')
    b.u16(0)
    offsets['system_count'] = len(b.b)
    b.u16(1)           # systems
    # System block.
    b.zeros(2)
    b.zeros(4)
    offsets['row_count'] = len(b.b)
    b.u16(len(ROWS))
    for staff, vertical in ROWS:
        b.u8(staff)
        b.u8(0)
        b.u8(0)
        b.zeros(4)
        if v <= 272:
            b.zeros(4)
        b.i16(vertical)
        b.zeros(2)
    b.zeros(8)
    b.zeros(2)
    offsets['rows'] = []
    offsets['sends'] = []
    offsets['pool_distances'] = []
    for records, pool, rect in rows_for(v):
        offsets['rows'].append(len(b.b))
        b.zeros(2)
        for x in rect:
            b.i16(x)
        if v > 278:
            b.zeros(2)
        b.zeros(4)
        b.zeros(6)
        b.i16(len(records))          # unit limit: the records through 'send'
        if v >= 266:
            b.u16(len(pool))
        for r in records:
            if r.tag == 'send':
                offsets['sends'].append(len(b.b))
            r.encode(v, b)
            # Where the group and the step index of marked records lie.
            if 'mark' in r.f:
                offsets[r.f['mark']] = r.at['group']
                if 'index' in r.at:
                    offsets[r.f['mark'] + '_index'] = r.at['index']
        Rec('junk', (0, 0, 0, 0)).encode(v, b)
        pool_start = len(b.b)
        b.raw(pool)
        # The two references (distance, style) end the pool.
        if pool:
            offsets['pool_distances'].append(pool_start + len(pool) - 8)
    return bytes(b.b)


# ---------------------------------------------------------------- model

BEAM_DEFAULT_POSITION = 0x8801000


def round_half_up(value):
    # The integer part, one more from a fraction of one half.
    n = int(value)
    return n + 1 if value - n >= 0.5 else n


def recompute_arc(points, tie):
    """The old arc's inner points from its outer ones, in stored pixels."""
    xs = points[0::2]
    first = xs.index(min(xs))
    last = 3 - xs[::-1].index(max(xs))
    x0, y0 = points[2 * first], points[2 * first + 1]
    x3, y3 = points[2 * last], points[2 * last + 1]
    if (x0, y0) == (x3, y3):
        return list(points)
    dx, dy = x3 - x0, y3 - y0
    mx = cdiv(x0 + x3, 2) + round_half_up(0.4 * dy)
    my = cdiv(y0 + y3, 2) - round_half_up(0.4 * dx)
    length = math.sqrt(dx * dx + dy * dy)
    if tie:
        u = 140.0 / length
        if 0.1 <= u <= 1.0:
            u = (u - 0.1) * 0.4 / 0.9 + 0.1
        u = min(u, 0.6)
    else:
        u = min(130.0 / length, 0.5)
    return [x0, y0, int(x0 + (mx - x0) * u), int(y0 + (my - y0) * u),
            int(x3 + (mx - x3) * u), int(y3 + (my - y3) * u), x3, y3]


def expected(v):
    offsets = {}
    encode(v, offsets)
    s = conv(STAFF_HEIGHT_PX) // 4
    rows = rows_for(v)
    r0 = rows[0][0]

    def anchor_x(r):
        off = conv(r.anchor) if v >= 285 else r.anchor
        return conv(r.rect[0]) + off

    # Columns from the first row: widths from the barline x values.
    bar_x = [anchor_x(r) for r in r0 if r.tag == 'barl']
    row_width = conv(ROW_RECT[2]) - conv(ROW_RECT[0])
    rights = bar_x + [row_width]
    starts, widths, acc = [], [], 0
    for w in rights:
        starts.append(acc)
        widths.append(max(w - acc, 1))
        acc = acc + max(w - acc, 1)

    def column_of(x):
        right = 0
        for i, w in enumerate(widths):
            right += w
            if right > x:
                return i
        return len(widths) - 1

    margins = [[0] * 3 for _ in range(2)]

    def position(staff, col, x):
        m = margins[staff][col]
        room = widths[col] - m
        if room <= 0:
            return 0
        p = (x - starts[col] - m) * 32768.0 / room
        return int(min(max(p, 0.0), 32768.0))

    def placement(y):
        return 0x800800 - cdiv(y * 512, s)

    def arc_points(r):
        points = r.f.get('points', [0] * 8)
        if v < 266:
            points = recompute_arc(points, r.tag in ('tieb', 'tie-'))
        return [conv(c) for c in points]

    def staff_step(y):
        return (32776 - cdiv(y * 2, s)) | 0x80000

    def mark(byte, shift):
        f = (byte >> shift) & 3
        return 255 if f == 2 else 1 if f == 3 else 0

    styles_stored = STORED_STYLES if v > 266 else []
    if v > 266:
        if v <= 297:
            slots = [None] * (len(styles_stored) + 3)
            for i, st in enumerate(styles_stored):
                slots[i if i < 2 else i + 3] = st
            names = ['Default', 'Lyric']
            styles = []
            for i, st in enumerate(slots):
                if st is None:
                    styles.append({'name': '', 'height': 0})
                else:
                    styles.append({'name': names[i] if i < 2 else st[0], 'height': -abs(st[1])})
        else:
            styles = [{'name': n, 'height': -abs(h)} for n, h in styles_stored]
    else:
        styles = None   # the score keeps its own table

    measures = [[{'shown': False, 'repeat_last': False, 'params': [0, 0, 0], 'chunks': [], 'key': None}
                 for _ in range(3)] for _ in range(2)]
    systems = [{'width': widths[i], 'multi_rest': 0, 'time': None} for i in range(3)]
    spanners = [[], []]
    arpeggios = {}
    pedals = {}

    for row_index, (records, pool, rect) in enumerate(rows):
        staff = ROWS[row_index][0]
        prev = conv(ROWS[row_index - 1][1]) if row_index > 0 else 0
        for m in measures[staff]:
            m['shown'] = True
            m['params'] = [prev // 2, conv(ROWS[row_index][1]) // 2, conv(STAFF_HEIGHT_PX // 4)]
        event = None
        stem = None
        stem_rec = None
        ties = {}
        beams = {}
        tuplet_ends = {}
        for r in records:
            t = r.tag
            if t == 'ped~' and v <= 274:
                t = 'ped^'
            steps = []   # x of the pedal steps the record makes

            left, top, right, bottom = (conv(x) for x in r.rect)
            x = anchor_x(r)
            if t in ('vrte', 'grcn'):
                col = column_of(x)
                event = {'tag': 'vert', 'position': position(staff, col, x), 'lyrics': [], 'voices': [],
                         'arpeggio': None, '_col': col}
                if v >= 266 and r.f.get('ref'):
                    event['lyrics'] = [['Hal', '-'], ['Sun', ' ']]
                measures[staff][col]['chunks'].append(event)
            elif t == 'stem':
                code, flags = r.f['code'], r.f['flags_stem']
                if flags == 0 and code > 9:
                    systems[column_of(x)]['multi_rest'] = code & 0x7F
                    continue
                art = r.f.get('art', [0] * 6) if v >= 273 else [r.f.get('art', [0] * 6)[0], 0, 0, 0, 0, 0]
                e = art[4]
                fermata = 1 if (e & 3) == 3 else (-1 if (e & 3) == 2 else 0)
                slot = r.f.get('voice', 0) % 4
                if flags == 0:
                    y = bottom if code < 4 else (top + bottom) // 2
                    f = cdiv(y * 512, s)
                    pos = 32772 if 632 <= f < 1400 else cdiv(8390775 - f, 256)
                    event['voices'].append({'tag': 'rest', 'slot': slot, 'value': code,
                                            'dots': r.f.get('dots', 0), 'position': pos | 0x80000,
                                            'fermata': fermata})
                    stem = None
                    stem_rec = None
                else:
                    block = [mark(art[0], 6), mark(art[0], 2), mark(art[0], 0), mark(art[3], 6),
                             mark(art[0], 4), mark(art[1], 6), mark(art[2], 6), art[5] & 7,
                             254 if e & 0x40 else (255 if e & 0x80 else 0)]
                    length = 1792 if code >= 3 else 0
                    if length and not (flags & 8):
                        length = -length
                    stem = {'tag': 'stem', 'slot': slot, 'value': code, 'dots': r.f.get('dots', 0),
                            'length': length, 'articulations': block, 'fermata': fermata, 'heads': [],
                            'beamed': False}
                    stem_rec = r
                    event['voices'].append(stem)
            elif t == 'not~' and stem is not None:
                stem['heads'].append({'position': (0x7F80 + r.f['pitch']) | 0x80000,
                                      'accidental': r.f.get('acc', 0)})
            elif t == 'beam' or t == 'bea~':
                if t == 'beam':
                    beams[r.f['group']] = {'tag': 'bea-', 'positions': [BEAM_DEFAULT_POSITION] * 2, '_stems': 0}
                    spanners[staff].append(beams[r.f['group']])
                beam = beams[r.f['group']]
                stem['beamed'] = True
                beam['_stems'] += 1
                up = stem_rec.f['flags_stem'] & 8
                tip = conv(stem_rec.rect[1] if up else stem_rec.rect[3])
                beam['positions'][0 if beam['_stems'] == 1 else 1] = placement(tip) | 0x8000000
            elif t == 'tieb':
                pts = arc_points(r)
                ties[r.f['group']] = 1 if pts[1] < pts[3] else 0
            elif t == 'tie-':
                spanners[staff].append({'tag': 'tie-', 'below': ties[r.f['group']]})
            elif t == 'arpg' and event is not None and event['arpeggio'] is None:
                kind = r.f['kind'] if v > 298 else (1 if r.f['form'] else 0)
                arpeggio = {'kind': kind, 'top': staff_step(top), 'bottom': staff_step(bottom),
                            'above': False, 'below': False}
                if r.f['group'] in arpeggios:
                    arpeggios[r.f['group']]['below'] = True
                    arpeggio['above'] = True
                arpeggios[r.f['group']] = arpeggio
                event['arpeggio'] = arpeggio
            elif t == 'pedd':
                line = {'tag': 'ped-', 'base_pitch': placement(bottom) | 0x8000000,
                        'kind': 8 if r.f['kind'] == 16 else 7, 'height': cdiv((bottom - top) * 512, s), 'steps': 0}
                spanners[staff].append(line)
                pedals[r.f['group']] = (line, staff, left, r.f['value'])
                steps = [left, right]
            elif t == 'ped^' and r.f['group'] in pedals and r.f['kind'] == 16:
                line, line_staff, start, count = pedals[r.f['group']]
                assert line_staff == staff and 0 <= r.f['index'] < count
                steps = [start + conv(r.f['offset'])] if r.f['index'] < count - 1 else []
            elif t == 'slur':
                voice = r.f.get('v', 0) % 4 if v >= 291 else -1
                pts = arc_points(r)
                begin = placement(pts[1]) | 0x8000000
                end = placement(pts[7]) | 0x8000000
                spanners[staff].append({'tag': 'slu-', 'voice': voice, 'end_heights': [begin, end],
                                        'control_points': [[pts[2] - pts[0], (placement(pts[3]) | 0x8000000) - begin],
                                                           [pts[6] - pts[4], (placement(pts[5]) | 0x8000000) - end]]})
                for tag, xx in (('slu[', left - s), ('slu]', right)):
                    col = column_of(xx)
                    marker = {'tag': tag, 'position': position(staff, col, xx)}
                    # A slur without a voice lets its end follow the
                    # events once loaded: only its measure is the file's.
                    if tag == 'slu]' and voice < 0:
                        marker['position'] = None
                    measures[staff][col]['chunks'].append(marker)
            elif t == 'tupl':
                spanners[staff].append({'tag': 'tup-', 'text': '3', 'voice': stem_rec.f['voice'] % 4
                                        if stem_rec else -1})
                measures[staff][event['_col']]['chunks'].append({'tag': 'tup[', 'position': event['position'] - 1})
                tuplet_ends[r.f['group']] = (event['_col'], event['position'] + 1)
            elif t == 'tup~':
                tuplet_ends[r.f['group']] = (event['_col'], event['position'] + 1)
            elif t == 'clef':
                col = column_of(x)
                measures[staff][col]['chunks'].append({'tag': 'clef', 'position': 0, 'kind': r.f['kind'] & 0x7F})
                margins[staff][col] = max(margins[staff][col], right - starts[col])
            elif t in ('kysg', 'tmsg'):
                col = column_of(x)
                margins[staff][col] = max(margins[staff][col], right - starts[column_of(right)])
                if t == 'kysg':
                    measures[staff][col]['key'] = [r.f['count'], 128 if r.f['kind'] == 16 else 32]
                elif systems[col]['time'] is None:
                    systems[col]['time'] = [r.f['num'], r.f['den']]
            elif t == 'repe':
                col = column_of((left + right) // 2)
                measures[staff][col]['repeat_last'] = True
            elif t == 'dyns':
                col = column_of(x)
                measures[staff][col]['chunks'].append({'tag': 'dyns', 'position': position(staff, col, x),
                                                       'placement': placement(bottom)})
            elif t == 'temk':
                col = column_of(left)
                measures[staff][col]['chunks'].append({'tag': 'temk', 'position': position(staff, col, left),
                                                       'placement': placement(bottom), 'beat_unit': 4, 'dots': 1,
                                                       'bpm': 96})
            elif t == 'cres':
                spanners[staff].append({'tag': 'cre-', 'voice': r.f['v'] % 4 if v > 290 else -1,
                                        'base_pitch': placement(bottom) | 0x8000000})
                for tag, xx in (('cre[', left), ('cre]', right)):
                    col = column_of(xx)
                    measures[staff][col]['chunks'].append({'tag': tag, 'position': position(staff, col, xx)})
            elif t == 'text':
                col = column_of(left)
                measures[staff][col]['chunks'].append({'tag': 'text', 'position': position(staff, col, left),
                                                       'text': 'dolce', 'style': 5 if v <= 297 else 2,
                                                       'placement': placement(top)})
            for xx in steps:
                col = column_of(xx)
                measures[staff][col]['chunks'].append({'tag': 'ped^', 'position': position(staff, col, xx)})
                line['steps'] += 1
        for col, pos in tuplet_ends.values():
            measures[staff][col]['chunks'].append({'tag': 'tup]', 'position': pos})
    for staff in measures:
        for m in staff:
            # An event left without voices goes when the load ends.
            m['chunks'] = [c for c in m['chunks'] if c['tag'] != 'vert' or c['voices']]
            for c in m['chunks']:
                c.pop('_col', None)
    for staff in spanners:
        for spanner in staff:
            spanner.pop('_stems', None)
    barline_kinds = [1, 1, 3, 1]
    return {
        'version': v,
        'title': 'Old Etude',
        'composer': 'Zo\u00eb',
        'text_styles': styles,
        'part_name': 'Etude',
        'staves': [{'name': STAFF_NAMES[i][0], 'abbreviation': STAFF_NAMES[i][1], 'flags': STAFF_FLAGS[i],
                    'programs': PROGRAMS[i]} for i in range(2)],
        'page': {'width': conv(PAGE['width']), 'height': conv(PAGE['height']),
                 'margins': [conv(m) for m in PAGE['margins']]},
        'systems': systems,
        'barline_kinds': barline_kinds,
        'second_barline_ending_numbers': 1,
        'measures': measures,
        'spanners': spanners,
        'offsets': offsets,
    }


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for v in VERSIONS:
        with open(os.path.join(folder, 'legacy_v%d.zuz' % v), 'wb') as f:
            f.write(encode(v))
        with open(os.path.join(folder, 'legacy_v%d.json' % v), 'w') as f:
            json.dump(expected(v), f, indent=1, sort_keys=True, ensure_ascii=False)
            f.write('\n')


if __name__ == '__main__':
    main()
