#!/usr/bin/python3
"""Engraves the generated scores with Verovio in other music fonts.

The score plans of render_music.py (the same generator and seeds' kind of
music) are written as MEI and engraved by Verovio (installed by install.sh)
to SVG, one file per page. Verovio's SVG names each element's class and id,
so every object's box comes from its own drawing: its outlines are
rasterised alone, rotated like the page, and the page is the union of all
of them, degraded like the LilyPond pages. The truth has the same form as
render_music.py's, so music_boxes.py forms the nets' boxes from it.

    /usr/bin/python3 Tools/nettrain/render_verovio.py SET FOLDER

SET "train" and "heldout" draw with Leipzig, Leland, Gootville and Petaluma
(held-out: other seeds, one staff size and resolutions never trained);
"unseen" draws the held-out kind of pages with Bravura, a font no net is
trained on. VEROVIO_HOME names the folder install.sh put Verovio in.
"""

import collections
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

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.dont_write_bytecode = True     # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from render_music import (PAPER, PAPER_WIDTH, SUPERSAMPLE, NUMBER, Rotation, Shape, apply, inside,  # noqa: E402
                          multiply, parse_transform, path_polygons, score_staves, set_words, summary)
from render_pages import JOBS, degrade  # noqa: E402

VEROVIO_HOME = os.environ.get('VEROVIO_HOME', '/opt/tonvia64-nettrain/verovio')
TRAINED_FONTS = ('Leipzig', 'Leland', 'Gootville', 'Petaluma')
SETS = {
    # seed, scores, fonts, staff sizes, resolutions, largest rotation
    'train': (301, 90, TRAINED_FONTS, (16, 17, 18, 20, 22, 23, 24, 26), (200, 250, 300, 400, 500, 600), 1.0),
    'heldout': (93001, 24, TRAINED_FONTS, (19, 20, 23), (220, 350, 450, 550), 1.0),
    'unseen': (95001, 24, ('Bravura',), (19, 20, 23), (220, 350, 450, 550), 1.0),
}
PAPER_HEIGHT = {'a4': 297, 'a5': 210, 'a6': 148}     # mm
MARGIN = 6                                           # mm
UNITS_PER_SPACE = 180                                # Verovio's svg units per staff space
TEXT_FONT = '/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf'   # Times' metrics, fingering is bold

# ---------------------------------------------------------------------------
# LilyPond plan -> MEI

CLEFS = {'treble': ('G', 2), 'bass': ('F', 4), 'alto': ('C', 3), 'tenor': ('C', 4)}
SHARP_ORDER = [3, 0, 4, 1, 5, 2, 6]      # f c g d a e b as steps from c
KEY_SIGNATURES = {'c': 0, 'g': 1, 'd': 2, 'a': 3, 'e': 4, 'b': 5, 'fis': 6, 'cis': 7,
                  'f': -1, 'bes': -2, 'es': -3, 'as': -4, 'des': -5, 'ges': -6, 'ces': -7}
ALTER = {'': 0, 'is': 1, 'es': -1, 'isis': 2, 'eses': -2}
MEI_ACCID = {0: 'n', 1: 's', -1: 'f', 2: 'x', -2: 'ff'}
# The MEI articulation of each LilyPond one, with its place where forced.
ARTIC = {'-.': 'stacc', '->': 'acc', '--': 'ten', '^^': 'marc" place="above', '_^': 'marc" place="below'}
PITCH = r"([a-g])(isis|eses|is|es)?([',]*)(!?)"
TOKEN = re.compile(r'\s*(?:'
                   r'(?P<clef>\\clef (\w+))|(?P<key>\\key (\w+) \\major)|'
                   r'(?P<time>\\(numeric|default)TimeSignature \\time (\d+)/(\d+))|'
                   r'(?P<repeat>\\repeat percent (\d+) \{)|(?P<tuplet>\\tuplet 3/2 \{)|(?P<close>\})|'
                   r'(?P<bar>\\bar "[^"]*")|(?P<measure>\|)|(?P<stem>\\stem(Up|Down|Neutral))|'
                   r'(?P<style>\\once \\override Rest\.style = #\'\w+)|'
                   r'(?P<rest>r)|(?P<chord><([^>]*)>)|(?P<note>' + PITCH + r'))')
DURATION = re.compile(r'(\d+)(\.*)')
POSTFIX = re.compile(r'\\startTrillSpan|\\stopTrillSpan|\\sustainOn|\\sustainOff|\\fermata|\\trill|'
                     r'\\(?:sfz|pp|mp|mf|ff|fp|p|f)(?![A-Za-z])|-\.|->|--|[\^_]\^|-\d|[\^_]?\(|\)|[\^_]?~|\[|\]')


def key_alterations(key):
    count = KEY_SIGNATURES[key]
    alts = [0] * 7
    for i in range(abs(count)):
        alts[SHARP_ORDER[i] if count > 0 else SHARP_ORDER[6 - i]] = 1 if count > 0 else -1
    return alts


def key_attribute(key):
    count = KEY_SIGNATURES[key]
    return '0' if count == 0 else '%d%s' % (abs(count), 's' if count > 0 else 'f')


class Measure:
    def __init__(self):
        self.key = None
        self.time = None
        self.layer = []          # xml of the layer's elements
        self.controls = []       # [xml template with {end}], filled when the score is read


class MeiWriter:
    """Reads the LilyPond music of one staff (as render_music's generator
    writes it) into measures of MEI elements; facts[id] keeps what the truth
    needs of each note, chord and rest."""

    def __init__(self, staff, ids, facts):
        self.staff = staff
        self.ids = ids
        self.facts = facts
        self.measures = [Measure()]
        self.clef = None
        self.key_alts = [0] * 7
        self.alts = {}
        self.stem = None
        self.stack = [self.measures[-1].layer]
        self.tie = None
        self.slur = None
        self.trill = None
        self.repeat = None       # (times, first measure index)
        self.braces = []         # 'repeat' or 'tuplet' per open brace

    def new_id(self, prefix):
        return '%s%d' % (prefix, next(self.ids))

    def control(self, xml):
        self.measures[-1].controls.append(xml)
        return self.measures[-1].controls, len(self.measures[-1].controls) - 1

    def end_measure(self):
        self.measures.append(Measure())
        self.alts = {}
        self.stack = [self.measures[-1].layer]

    def pitch(self, match):
        name, alteration, marks, forced = match
        step = 'cdefgab'.index(name)
        octave = 3 + marks.count("'") - marks.count(',')
        alter = ALTER[alteration or '']
        key = (step, octave)
        shown = self.alts.get(key, self.key_alts[step])
        accid = ''
        if forced or alter != shown:
            accid = ' accid="%s"' % MEI_ACCID[alter]
        self.alts[key] = alter
        return 'pname="%s" oct="%d"%s' % (name, octave, accid)

    def read(self, text):
        pos = 0
        while pos < len(text):
            m = TOKEN.match(text, pos)
            if not m or m.end() == pos:
                if text[pos:].strip():
                    raise ValueError('cannot read the plan at: ' + text[pos:pos + 60])
                break
            pos = m.end()
            groups = m.groupdict()
            if groups['clef']:
                shape, line = CLEFS[m.group('clef').split()[1]]
                if self.clef is None and not self.measures[0].layer and len(self.measures) == 1:
                    self.clef = (shape, line)
                else:
                    self.stack[-1].append('<clef shape="%s" line="%d"/>' % (shape, line))
            elif groups['key']:
                key = m.group('key').split()[1]
                self.measures[-1].key = key
                self.key_alts = key_alterations(key)
                self.alts = {}
            elif groups['time']:
                t = re.match(r'\\(\w+)TimeSignature \\time (\d+)/(\d+)', m.group('time'))
                self.measures[-1].time = (t.group(1), int(t.group(2)), int(t.group(3)))
            elif groups['repeat']:
                self.repeat = (int(re.search(r'\d+', m.group('repeat')).group()), len(self.measures) - 1)
                self.braces.append('repeat')
            elif groups['tuplet']:
                element = ['<tuplet num="3" numbase="2">', []]
                self.stack[-1].append(element)
                self.stack.append(element[1])
                self.braces.append('tuplet')
            elif groups['close']:
                if self.braces.pop() == 'repeat':
                    times, first = self.repeat
                    self.repeat = None
                    bars = len(self.measures) - 1 - first
                    if bars == 1:
                        for _ in range(times - 1):
                            self.measures[-1].layer.append('<mRpt num.visible="false"/>')
                            self.end_measure()
                    else:
                        self.measures[-1].layer.append('<mRpt2 num.visible="false"/>')
                        self.end_measure()
                        self.measures[-1].layer.append('<mSpace/>')
                        self.end_measure()
                else:
                    self.stack.pop()
            elif groups['measure']:
                self.end_measure()
            elif groups['stem']:
                word = m.group('stem')[len('\\stem'):]
                self.stem = None if word == 'Neutral' else word.lower()
            elif groups['rest'] or groups['chord'] or groups['note']:
                pos = self.event(m, text, pos)
        if not self.measures[-1].layer and self.measures[-1].key is None and self.measures[-1].time is None:
            self.measures.pop()

    def event(self, m, text, pos):
        d = DURATION.match(text, pos)
        log = {1: 0, 2: 1, 4: 2, 8: 3, 16: 4, 32: 5, 64: 6, 128: 7}[int(d.group(1))]
        dots = len(d.group(2))
        pos = d.end()
        post = []
        while True:
            p = POSTFIX.match(text, pos)
            if not p:
                break
            post.append(p.group(0))
            pos = p.end()
        duration = 'dur="%d"%s' % (2 ** log, ' dots="%d"' % dots if dots else '')
        stem = ' stem.dir="%s"' % self.stem if self.stem and log >= 1 else ''
        artics = ''.join('<artic artic="%s"/>' % ARTIC[t] for t in post if t in ARTIC)
        ident = self.new_id('e')
        fingers = []
        if m.group('rest'):
            xml = '<rest xml:id="%s" %s/>' % (ident, duration)
            self.facts[ident] = {'kind': 'rest', 'log': log}
        elif m.group('note'):
            written = self.pitch(re.match(PITCH, m.group('note')).groups())
            xml = '<note xml:id="%s" %s %s%s>%s</note>' % (ident, written, duration, stem, artics)
            self.facts[ident] = {'kind': 'note', 'log': log}
            fingers = [(ident, t[1]) for t in post if re.fullmatch(r'-\d', t)]
        else:
            notes = []
            for part in m.group('chord')[1:-1].split():
                pm = re.match(PITCH + r'(?:-(\d))?$', part)
                nid = self.new_id('e')
                notes.append('<note xml:id="%s" %s/>' % (nid, self.pitch(pm.group(1, 2, 3, 4))))
                self.facts[nid] = {'kind': 'note', 'log': log}
                if pm.group(5):
                    fingers.append((nid, pm.group(5)))
            xml = '<chord xml:id="%s" %s%s>%s%s</chord>' % (ident, duration, stem, ''.join(notes), artics)
            self.facts[ident] = {'kind': 'chord', 'log': log}
        if '[' in post:
            beam = ['<beam>', []]
            self.stack[-1].append(beam)
            self.stack.append(beam[1])
        self.stack[-1].append(xml)
        if ']' in post:
            self.stack.pop()
        for target, digit in fingers:
            self.control('<fing startid="#%s" place="above">%s</fing>' % (target, digit))
        for t in post:
            if t.endswith('~'):
                self.tie = (self.control('<tie startid="#%s" endid="#{end}"%s/>' % (ident, curve(t))), ident)
            elif t.endswith('('):
                self.slur = self.control('<slur startid="#%s" endid="#{end}"%s/>' % (ident, curve(t)))
            elif t == ')':
                close(self.slur, ident)
                self.slur = None
            elif t == '\\startTrillSpan':
                self.trill = self.control('<trill startid="#%s" endid="#{end}" extender="true"/>' % ident)
            elif t == '\\stopTrillSpan':
                close(self.trill, ident)
                self.trill = None
            elif t == '\\trill':
                self.control('<trill startid="#%s"/>' % ident)
            elif t == '\\fermata':
                self.control('<fermata startid="#%s"/>' % ident)
            elif t in ('\\sustainOn', '\\sustainOff'):
                self.control('<pedal startid="#%s" dir="%s"/>' % (ident, 'down' if t == '\\sustainOn' else 'up'))
            elif t.startswith('\\') and t[1:] in ('sfz', 'pp', 'mp', 'mf', 'ff', 'fp', 'p', 'f'):
                self.control('<dynam startid="#%s" place="below">%s</dynam>' % (ident, t[1:]))
        if self.tie and self.tie[1] != ident and not any(t.endswith('~') for t in post):
            close(self.tie[0], ident)
            self.tie = None
        return pos


def curve(token):
    return {'^': ' curvedir="above"', '_': ' curvedir="below"'}.get(token[0], '')


def close(opened, end):
    if opened:
        controls, index = opened
        controls[index] = controls[index].replace('{end}', end)


def layer_xml(items):
    out = []
    for item in items:
        if isinstance(item, list):
            out.append(item[0] + layer_xml(item[1]) + '</' + item[0][1:].split('>')[0].split()[0] + '>')
        else:
            out.append(item)
    return ''.join(out)


def meter_attributes(time):
    style, num, den = time
    if style == 'default' and (num, den) == (4, 4):
        return ' meter.sym="common"'
    if style == 'default' and (num, den) == (2, 2):
        return ' meter.sym="cut"'
    return ' meter.count="%d" meter.unit="%d"' % (num, den)


def score_mei(music):
    """MEI of the staves' LilyPond music and the facts per element id."""
    ids = iter(range(1, 1 << 30))
    facts = {}
    writers = []
    for number, text in enumerate(music, 1):
        writer = MeiWriter(number, ids, facts)
        writer.read(text)
        writers.append(writer)
    count = min(len(w.measures) for w in writers)
    first = writers[0].measures[0]
    staff_defs = ''.join('<staffDef n="%d" lines="5" clef.shape="%s" clef.line="%d"/>' % (w.staff, *w.clef)
                         for w in writers)
    group = ('<staffGrp symbol="brace" bar.thru="true">' if len(writers) > 1 else '<staffGrp>') + staff_defs + \
        '</staffGrp>'
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<mei xmlns="http://www.music-encoding.org/ns/mei" meiversion="5.0"><meiHead><fileDesc><titleStmt>'
           '<title/></titleStmt><pubStmt/></fileDesc></meiHead><music><body><mdiv><score>',
           '<scoreDef keysig="%s"%s>%s</scoreDef><section>' % (key_attribute(first.key or 'c'),
                                                               meter_attributes(first.time), group)]
    for index in range(count):
        lead = writers[0].measures[index]
        if index and (lead.key or lead.time):
            out.append('<scoreDef%s%s/>' % (' keysig="%s"' % key_attribute(lead.key) if lead.key else '',
                                            meter_attributes(lead.time) if lead.time else ''))
        right = ' right="end"' if index == count - 1 else ''
        out.append('<measure n="%d"%s>' % (index + 1, right))
        for w in writers:
            out.append('<staff n="%d"><layer n="1">%s</layer></staff>' % (w.staff, layer_xml(w.measures[index].layer)))
        for w in writers:
            out += [c for c in w.measures[index].controls if '{end}' not in c]
        out.append('</measure>')
    out.append('</section></score></mdiv></body></music></mei>')
    return '\n'.join(out), facts


# ---------------------------------------------------------------------------
# SVG -> drawn pieces


class Element:
    """A classed <g> of Verovio's SVG with its own drawing (not its classed
    children's)."""

    def __init__(self, node, parent, order):
        self.cls = (node.get('data-class') or node.get('class') or '').split()[0]
        self.id = node.get('data-id')
        self.parent = parent
        self.order = order        # staff: its index within the measure
        self.pieces = []          # (Shape, origin, glyph code or None)
        self.texts = []           # (x, y, text, size, anchor)
        self.system = -1

    def owner(self, *classes):
        e = self.parent
        while e is not None and e.cls not in classes:
            e = e.parent
        return e


def glyph_shapes(defs_node):
    glyphs = {}
    for g in defs_node:
        ident = g.get('id')
        paths = [(p.get('d'), parse_transform(p.get('transform'))) for p in g if p.tag.endswith('path')]
        glyphs[ident] = paths
    return glyphs


def ellipse_polygon(cx, cy, rx, ry, steps=16):
    return [(cx + rx * math.cos(2 * math.pi * k / steps), cy + ry * math.sin(2 * math.pi * k / steps))
            for k in range(steps)]


def stroke_shape(points, width):
    """A straight two-point stroke with butt ends as a polygon (stems, staff,
    ledger and bar lines); longer paths as round strokes."""
    shape = Shape()
    if len(points) == 2:
        (ax, ay), (bx, by) = points
        length = math.hypot(bx - ax, by - ay) or 1
        nx, ny = -(by - ay) / length * width / 2, (bx - ax) / length * width / 2
        shape.fills.append([(ax + nx, ay + ny), (bx + nx, by + ny), (bx - nx, by - ny), (ax - nx, ay - ny)])
    else:
        shape.strokes.append((points, width, False))
    return shape


def read_page(path, scale):
    """The classed elements of one page with their drawing in pixels."""
    root = ElementTree.parse(path).getroot()
    ns = '{http://www.w3.org/2000/svg}'
    glyphs = {}
    for defs in root.iter(ns + 'defs'):
        glyphs.update(glyph_shapes(defs))
    elements = []
    systems = [0]
    base = (scale, 0, 0, scale, 0, 0)

    def add_piece(owner, shape, origin, code=None):
        if owner is not None:
            owner.pieces.append((shape, (origin[0], origin[1]), code))

    def walk(node, ctm, owner, counters):
        for child in node:
            tag = child.tag.split('}')[-1]
            if tag in ('defs', 'style', 'desc'):
                continue
            local = multiply(ctm, parse_transform(child.get('transform')))
            if tag in ('g', 'svg'):
                new_owner = owner
                if child.get('class') and tag == 'g':
                    cls = (child.get('data-class') or child.get('class')).split()[0]
                    order = 0
                    if cls == 'staff':
                        order = counters.get('staff', 0)
                        counters['staff'] = order + 1
                    new_owner = Element(child, owner, order)
                    if cls == 'system':
                        systems[0] += 1
                    new_owner.system = systems[0]
                    elements.append(new_owner)
                walk(child, local, new_owner, {} if tag == 'g' and child.get('class') else counters)
            elif tag == 'use':
                code = (child.get('{http://www.w3.org/1999/xlink}href') or child.get('href'))[1:]
                m = multiply(base, local)
                shape = Shape()
                for d, transform in glyphs.get(code, []):
                    mm = multiply(m, transform)
                    shape.fills += [[apply(mm, x, y) for x, y in poly] for poly in path_polygons(d)]
                add_piece(owner, shape, apply(m, 0, 0), code.split('-')[0])
            elif tag == 'path':
                m = multiply(base, local)
                unit = math.sqrt(abs(m[0] * m[3] - m[1] * m[2]))
                width = float(child.get('stroke-width', '0')) * unit
                polys = [[apply(m, x, y) for x, y in poly] for poly in path_polygons(child.get('d'))]
                if child.get('fill') == 'none' or (width and all(len(p) == 2 for p in polys)):
                    for poly in polys:
                        add_piece(owner, stroke_shape(poly, width), poly[0])
                else:
                    shape = Shape()
                    shape.fills += polys
                    if width:
                        shape.strokes += [(poly, width, True) for poly in polys]
                    add_piece(owner, shape, polys[0][0] if polys and polys[0] else (0, 0))
            elif tag in ('polygon', 'rect', 'ellipse', 'circle'):
                m = multiply(base, local)
                if tag == 'polygon':
                    v = [float(t) for t in re.findall(NUMBER, child.get('points'))]
                    poly = [(v[k], v[k + 1]) for k in range(0, len(v), 2)]
                elif tag == 'rect':
                    x, y = float(child.get('x', '0')), float(child.get('y', '0'))
                    w, h = float(child.get('width')), float(child.get('height'))
                    poly = [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]
                else:
                    r = child.get('r')
                    rx, ry = (r, r) if r else (child.get('rx'), child.get('ry'))
                    poly = ellipse_polygon(float(child.get('cx')), float(child.get('cy')), float(rx), float(ry))
                shape = Shape()
                shape.fills.append([apply(m, x, y) for x, y in poly])
                add_piece(owner, shape, shape.fills[0][0])
            elif tag == 'text':
                m = multiply(base, local)
                unit = math.sqrt(abs(m[0] * m[3] - m[1] * m[2]))
                sizes = [float(t.get('font-size', '0').rstrip('px')) for t in child.iter() if t.get('font-size')]
                text = ''.join(child.itertext()).strip()
                if text and owner is not None:
                    x, y = apply(m, float(child.get('x', '0')), float(child.get('y', '0')))
                    owner.texts.append((x, y, text, max(sizes) * unit, child.get('text-anchor', 'start')))

    walk(root, (1, 0, 0, 1, 0, 0), None, {})
    return elements


def fill_nonzero(polys, size):
    """The pixels of the contours filled by SVG's nonzero rule (a counter,
    drawn the other way round, stays open), as an 8-bit mask, or None.
    Each contour adds its direction inside it; ink where the sum is not 0."""
    winding = None
    for poly in polys:
        if len(poly) < 3:
            continue
        area = sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]))
        if area == 0:
            continue
        mask = Image.new('L', size, 0)
        ImageDraw.Draw(mask).polygon(poly, fill=1)
        inside = np.asarray(mask, dtype=np.int16)
        winding = inside * (1 if area > 0 else -1) + (winding if winding is not None else 0)
    if winding is None:
        return None
    return np.where(winding != 0, 255, 0).astype(np.uint8)


def coverage(pieces, texts, rotate):
    """(x0, y0, coverage 0..1 per pixel) of shapes after rotation, or None."""
    rotated = []
    xs, ys = [], []
    for shape in pieces:
        fills = [[rotate(x, y) for x, y in poly] for poly in shape.fills]
        strokes = [([rotate(x, y) for x, y in poly], width, closed) for poly, width, closed in shape.strokes]
        rotated.append((fills, strokes))
        for poly in fills:
            xs += [p[0] for p in poly]
            ys += [p[1] for p in poly]
        for poly, width, _ in strokes:
            xs += [p[0] - width / 2 for p in poly] + [p[0] + width / 2 for p in poly]
            ys += [p[1] - width / 2 for p in poly] + [p[1] + width / 2 for p in poly]
    placed = []
    for x, y, text, size, anchor in texts:
        font = ImageFont.truetype(TEXT_FONT, max(4, int(round(size * SUPERSAMPLE))))
        bx0, by0, bx1, by1 = font.getbbox(text, anchor='ls')
        shift = {'middle': (bx1 - bx0) / 2 + bx0, 'end': bx1}.get(anchor, 0)
        rx, ry = rotate(x, y)
        placed.append((rx - shift / SUPERSAMPLE, ry, text, font))
        xs += [rx + (bx0 - shift) / SUPERSAMPLE, rx + (bx1 - shift) / SUPERSAMPLE]
        ys += [ry + by0 / SUPERSAMPLE, ry + by1 / SUPERSAMPLE]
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
        winding = fill_nonzero([local(poly) for poly in fills], (w * s, h * s))
        if winding is not None:
            canvas.paste(1, mask=Image.fromarray(winding))
        for poly, width, closed in strokes:
            points = local(poly + poly[:1] if closed else poly)
            pen = max(1, int(round(width * s)))
            draw.line(points, fill=1, width=pen, joint='curve')
            for x, y in points:
                draw.ellipse((x - pen / 2, y - pen / 2, x + pen / 2, y + pen / 2), fill=1)
    for x, y, text, font in placed:
        draw.text(((x - x0) * s, (y - y0) * s), text, font=font, fill=1, anchor='ls')
    cover = np.asarray(canvas, dtype=np.float32).reshape(h, s, w, s).sum(axis=(1, 3)) / (s * s)
    return x0, y0, cover


def box_of(cover):
    x0, y0, c = cover
    rows, cols = np.nonzero(c >= 0.5)
    if rows.size == 0:
        return None
    return [x0 + int(cols.min()), y0 + int(rows.min()), int(cols.max() - cols.min() + 1),
            int(rows.max() - rows.min() + 1)]


# ---------------------------------------------------------------------------
# Truth

ACCIDENTAL_GLYPHS = {'E262': 'sharp', 'E260': 'flat', 'E261': 'natural', 'E263': 'doublesharp', 'E264': 'doubleflat'}
ARTIC_KINDS = {'E4A2': 'staccato', 'E4A3': 'staccato', 'E4A0': 'accent', 'E4A1': 'accent', 'E4A4': 'tenuto',
               'E4A5': 'tenuto', 'E4AC': 'marcato', 'E4AD': 'marcato'}
CLASS_KINDS = {'clef': 'clef', 'barLine': 'barline', 'beam': 'beam', 'slur': 'slur', 'dynam': 'dynamic',
               'fermata': 'fermata'}


class Staff:
    """One staff of a system: its lines joined over the measures."""

    def __init__(self, key):
        self.key = key
        self.segments = []        # per measure the five (y, x0, x1, width)

    def add(self, element):
        lines = sorted((p[0].fills[0] for p in element.pieces if p[2] is None and p[0].fills),
                       key=lambda poly: sum(y for _, y in poly))[:5]
        if len(lines) == 5:
            self.segments.append([(sum(y for _, y in poly) / 4, min(x for x, _ in poly), max(x for x, _ in poly),
                                   max(y for _, y in poly) - min(y for _, y in poly)) for poly in lines])

    def finish(self):
        self.x0 = min(seg[0][1] for seg in self.segments)
        self.x1 = max(seg[0][2] for seg in self.segments)
        self.ys = [float(np.mean([seg[k][0] for seg in self.segments])) for k in range(5)]
        self.width = float(np.mean([seg[0][3] for seg in self.segments]))
        self.top, self.bottom = self.ys[0], self.ys[-1]
        self.space = (self.bottom - self.top) / 4
        self.middle = (self.top + self.bottom) / 2

    def position(self, y):
        return int(round((self.middle - y) / (self.space / 2)))

    def distance(self, x, y):
        return max(self.top - y, 0, y - self.bottom) + max(self.x0 - x, 0, x - self.x1)


def page_truth(elements, facts, rotate):
    staves = {}
    for e in elements:
        if e.cls == 'staff':
            staves.setdefault((e.system, e.order), Staff((e.system, e.order))).add(e)
    staves = [s for s in staves.values() if s.segments]
    for s in staves:
        s.finish()
    staves.sort(key=lambda s: (s.top, s.x0))
    index_of_staff = {s.key: i for i, s in enumerate(staves)}
    objects = []
    covers = []
    by_id = collections.defaultdict(list)

    def staff_of(e, x, y):
        home = e if e.cls == 'staff' else e.owner('staff')
        if home is not None and (home.system, home.order) in index_of_staff:
            return index_of_staff[(home.system, home.order)]
        best = min(range(len(staves)), key=lambda i: staves[i].distance(x, y), default=-1)
        if best < 0 or staves[best].distance(x, y) > 6 * staves[best].space:
            return -1
        return best

    def add(kind, e, pieces, texts=(), ident=None, **fields):
        cover = coverage([p[0] for p in pieces], list(texts), rotate)
        box = box_of(cover) if cover else None
        if box is None:
            return None
        ox, oy = pieces[0][1] if pieces else texts[0][:2]
        staff = staff_of(e, ox, oy)
        record = {'kind': kind, 'box': box, 'staff': staff}
        if 'pos' in fields and fields['pos'] is None:
            fields['pos'] = staves[staff].position(oy) if staff >= 0 else 0
        record.update(fields)
        objects.append(record)
        covers.append(cover)
        if ident:
            by_id[ident].append(len(objects) - 1)
        return record

    links = []
    for e in elements:
        pieces = e.pieces
        cls = e.cls
        if cls == 'staff':
            for p in pieces:
                if p[2] is not None:
                    add('other', e, [p])
            continue
        if not pieces and not e.texts:
            continue
        if cls == 'notehead':
            note = e.owner('note')
            fact = facts.get(note.id if note else None, {'log': 2})
            if fact['log'] == 0:
                add('wholenote', e, pieces, ident=note.id, pos=None, ledger=False)
            else:
                record = add('notehead', e, pieces, ident=note.id, filled=fact['log'] >= 2,
                             duration_log=fact['log'], pos=None, stem=-1, ledger=False)
                if record:
                    links.append((record, e))
            if objects and objects[-1]['kind'] in ('notehead', 'wholenote'):
                objects[-1]['ledger'] = abs(objects[-1]['pos']) >= 6
        elif cls == 'rest':
            fact = facts.get(e.id, {'log': 0})
            add('rest', e, pieces, ident=e.id, duration_log=fact['log'], style='default', pos=None)
        elif cls == 'stem':
            stem_pieces = [p for p in pieces if p[2] is None]
            if stem_pieces:
                add('stem', e, stem_pieces, ident=e.id, dir='up', heads=[], flag=-1,
                    beamed=e.owner('beam') is not None)
        elif cls == 'flag':
            stem = e.owner('stem')
            holder = e.owner('note', 'chord')
            fact = facts.get(holder.id if holder else None, {'log': 3})
            record = add('flag', e, pieces, ident=e.id, count=fact['log'] - 2, dir='up', stem=-1)
            if record:
                links.append((record, e))
                record['stem_id'] = stem.id if stem else None
        elif cls == 'dots':
            holder = e.owner('note', 'rest', 'chord')
            for p in pieces:
                record = add('dot', e, [p], owner=-1)
                if record:
                    record['owner_id'] = holder.id if holder else None
        elif cls == 'artic':
            for p in pieces:
                add(ARTIC_KINDS.get(p[2], 'other'), e, [p])
        elif cls in ('accid', 'keyAccid'):
            for p in pieces:
                add('accidental', e, [p], type=ACCIDENTAL_GLYPHS.get(p[2], 'natural'), in_key=cls == 'keyAccid')
        elif cls == 'pedal':
            for p in pieces:
                add('pedal', e, [p], type='release' if p[2] == 'E655' else 'ped')
        elif cls == 'trill':
            marks = [p for p in pieces if p[2] == 'E566']
            wavy = [p for p in pieces if p[2] != 'E566']
            if marks:
                add('trill', e, marks)
            if wavy:
                add('trillspan', e, wavy)
        elif cls == 'tie':
            record = add('tie', e, pieces, dir='above')
            if record:
                record['tie_piece'] = pieces[0][1]
        elif cls in ('mRpt', 'mRpt2'):
            add('simile', e, [p for p in pieces if p[2] in ('E500', 'E501')], double=cls == 'mRpt2')
        elif cls == 'meterSig':
            codes = [p[2] for p in pieces]
            if codes in (['E08A'], ['E08B']):
                add('timesig', e, pieces, style='C' if codes == ['E08A'] else 'cut',
                    num=4 if codes == ['E08A'] else 2, den=4 if codes == ['E08A'] else 2, digits=[])
                continue
            rows = collections.defaultdict(list)
            for p in pieces:
                rows[round(p[1][1], 1)].append(p)
            values = [int(''.join(str(int(p[2], 16) - 0xE080) for p in sorted(rows[r], key=lambda q: q[1][0])))
                      for r in sorted(rows)]
            if len(values) != 2:
                add('other', e, pieces)
                continue
            record = add('timesig', e, pieces, style='numeric', num=values[0], den=values[1], digits=[])
            for r, value in zip(sorted(rows), values):
                if record and add('tsdigit', e, rows[r], value=value):
                    record['digits'].append(len(objects) - 1)
        elif cls == 'tupletNum':
            digits = ''.join(str(int(p[2], 16) - 0xE880) for p in pieces if p[2] and 'E880' <= p[2] <= 'E889')
            add('tupletnumber', e, pieces, value=int(digits) if digits else -1)
        elif cls == 'fing':
            text = ''.join(t[2] for t in e.texts)
            add('fingering', e, pieces, e.texts, value=int(text) if text.isdigit() else -1)
        elif cls in ('ledgerLines', 'lineDash'):
            for p in pieces:
                add('ledgerline', e, [p])
        elif cls == 'system':
            for p in pieces:
                add('barline', e, [p])
        else:
            add(CLASS_KINDS.get(cls, 'other'), e, pieces, e.texts)

    first = {ident: found[0] for ident, found in by_id.items()}
    stem_of = {id(x.owner('note', 'chord')): x for x in elements if x.cls == 'stem'}
    position = {id(o): i for i, o in enumerate(objects)}
    heads_of = collections.defaultdict(list)
    for record, e in links:
        if record['kind'] == 'notehead':
            holder = e.owner('note')
            stem_owner = (holder.owner('chord') or holder) if holder else None
            stem = stem_of.get(id(stem_owner))
            record['stem'] = first.get(stem.id, -1) if stem else -1
            if record['stem'] >= 0:
                heads_of[record['stem']].append(position[id(record)])
    for i, o in enumerate(objects):
        if o['kind'] == 'stem':
            o['heads'] = heads_of.get(i, [])
            heads = [objects[h] for h in o['heads']]
            if heads:
                head_y = np.mean([h['box'][1] + h['box'][3] / 2 for h in heads])
                o['dir'] = 'up' if o['box'][1] + o['box'][3] / 2 < head_y else 'down'
    for o in objects:
        if o['kind'] == 'flag':
            stem = first.get(o.pop('stem_id'), -1)
            o['stem'] = stem
            if stem >= 0:
                objects[stem]['flag'] = position[id(o)]
                o['dir'] = objects[stem]['dir']
        elif o['kind'] == 'dot':
            o['owner'] = first.get(o.pop('owner_id'), -1)
        elif o['kind'] == 'tie':
            x, y = o.pop('tie_piece')
            space = staves[o['staff']].space if o['staff'] >= 0 else staves[0].space
            o['short'] = o['box'][2] <= 3 * space
            centre = o['box'][1] + o['box'][3] / 2
            heads = [h for h in objects
                     if h['kind'] in ('notehead', 'wholenote') and abs(h['box'][0] - o['box'][0]) < 3 * space]
            if heads:
                near = min(heads, key=lambda h: abs(h['box'][1] + h['box'][3] / 2 - centre))
                o['dir'] = 'above' if centre < near['box'][1] + near['box'][3] / 2 else 'below'
    staff_records = []
    for staff in staves:
        x0, x1 = rotate(staff.x0, staff.middle)[0], rotate(staff.x1, staff.middle)[0]
        rows = []
        for y in staff.ys:
            (ax, ay), (bx, by) = rotate(staff.x0, y), rotate(staff.x1, y)
            slope = (by - ay) / (bx - ax)
            rows.append([round(ay + slope * (x0 - ax) - 0.5, 2), round(ay + slope * (x1 - ax) - 0.5, 2)])
        staff_records.append({'x0': int(round(x0)), 'x1': int(round(x1)), 'lines': rows})
    return staves, staff_records, objects, covers


def staff_lines_cover(staves, rotate):
    out = []
    for staff in staves:
        for y in staff.ys:
            shape = stroke_shape([(staff.x0, y), (staff.x1, y)], staff.width)
            out.append(coverage([shape], [], rotate))
    return out


# ---------------------------------------------------------------------------
# Pages


def engrave(mei, work, font, staff_size, paper):
    space_mm = staff_size / 4 * 25.4 / 72
    per_mm = UNITS_PER_SPACE / 10 / space_mm
    options = {'font': font, 'svgHtml5': True, 'breaks': 'auto', 'header': 'none', 'footer': 'none',
               'pageWidth': int(PAPER_WIDTH[paper] * per_mm), 'pageHeight': int(PAPER_HEIGHT[paper] * per_mm),
               'pageMarginLeft': int(MARGIN * per_mm), 'pageMarginRight': int(MARGIN * per_mm),
               'pageMarginTop': int(MARGIN * per_mm), 'pageMarginBottom': int(MARGIN * per_mm),
               'scale': 100, 'adjustPageHeight': False, 'svgViewBox': False}
    path = os.path.join(work, 'score.mei')
    with open(path, 'w') as out:
        out.write(mei)
    run = subprocess.run(['node', os.path.join(HERE, 'engrave_mei.cjs'), VEROVIO_HOME, path, json.dumps(options),
                          os.path.join(work, 'page')], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        raise RuntimeError('verovio failed:\n' + run.stderr[-3000:])
    return [os.path.join(work, 'page-%d.svg' % n) for n in range(1, int(run.stdout.split()[-1]) + 1)]


def make_score(job):
    set_name, folder, number, seed, fonts, sizes, resolutions, most_degrees = job
    rng = random.Random(seed)
    font = rng.choice(fonts)
    staff_size = rng.choice(sizes)
    dpi = rng.choice(resolutions)
    paper = next(p for limit, p in PAPER if dpi <= limit)
    mei, facts = score_mei(score_staves(rng, staff_size, paper))
    space_px = staff_size / 4 / 72 * dpi
    scale = space_px / UNITS_PER_SPACE
    width, height = int(round(PAPER_WIDTH[paper] / 25.4 * dpi)), int(round(PAPER_HEIGHT[paper] / 25.4 * dpi))
    names = []
    with tempfile.TemporaryDirectory() as work:
        svgs = engrave(mei, work, font, staff_size, paper)
        for page, svg in enumerate(svgs, 1):
            name = '%s%03d-%d' % (set_name, number, page)
            elements = read_page(svg, scale)
            degrees = rng.uniform(-most_degrees, most_degrees)
            rotate = Rotation(degrees, width, height)
            staves, staff_records, objects, covers = page_truth(elements, facts, rotate)
            if not objects or not staves:
                continue
            if not all(inside(record['box'], width, height) for record in objects):
                print('%s: a system runs off the paper; page left out' % name, file=sys.stderr)
                continue
            ink = np.zeros((height, width), dtype=np.float32)
            for x0, y0, c in covers + staff_lines_cover(staves, rotate):
                h, w = c.shape
                xa, ya = max(0, x0), max(0, y0)
                xb, yb = min(width, x0 + w), min(height, y0 + h)
                if xa < xb and ya < yb:
                    ink[ya:yb, xa:xb] = np.maximum(ink[ya:yb, xa:xb], c[ya - y0:yb - y0, xa - x0:xb - x0])
            ink_image = Image.fromarray((ink * 255).astype(np.uint8))
            for mask, staff in set_words(rng, ink_image, staves):
                rows, cols = np.nonzero(np.asarray(mask) >= 128)
                if rows.size:
                    objects.append({'kind': 'text', 'staff': staff, 'box': [
                        int(cols.min()), int(rows.min()), int(cols.max() - cols.min() + 1),
                        int(rows.max() - rows.min() + 1)]})
            image = degrade(rng, ink_image, dpi)
            Image.fromarray(image).save(os.path.join(folder, name + '.pgm'))
            truth = {
                'dpi': dpi, 'width': width, 'height': height,
                'staff_space': round(sum(s.space for s in staves) / len(staves), 3),
                'line_thickness': round(staves[0].width, 3),
                'set': set_name, 'seed': seed, 'source': '%s%03d.mei' % (set_name, number), 'font': font,
                'page': page, 'staff_size': staff_size, 'rotation': round(degrees, 4),
                'staves': staff_records, 'objects': objects,
            }
            with open(os.path.join(folder, name + '.json'), 'w') as out:
                json.dump(truth, out, separators=(',', ':'))
            names.append(name)
    with open(os.path.join(folder, '%s%03d.mei' % (set_name, number)), 'w') as out:
        out.write(mei)
    return names


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in SETS:
        sys.exit('usage: render_verovio.py train|heldout|unseen FOLDER [SCORES]')
    set_name, folder = sys.argv[1], sys.argv[2]
    seed, scores, fonts, sizes, resolutions, degrees = SETS[set_name]
    if len(sys.argv) == 4:
        scores = int(sys.argv[3])
    os.makedirs(folder, exist_ok=True)
    jobs = [(set_name, folder, number, seed + number, fonts, sizes, resolutions, degrees) for number in range(scores)]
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
