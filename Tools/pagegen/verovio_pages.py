"""A piece of pieces.py as MEI, engraved by Verovio and rasterised.

pieces.py hands over the staves of a piece as it writes them for LilyPond:
per staff its clef, key, time and measures of events (onset and length in
32nds, heads as (diatonic, alteration) or None for a rest, the marks, ties,
slurs, beams and which accidentals are printed). The MEI says all of it
explicitly (Verovio beams nothing and prints no accidental by itself), with
a system break after every line's measures, so both engravings hold the same
music, systems and measures. Verovio (npm, pinned by verovio/package.json
and package-lock.json beside this file) engraves it under Node.js through
Tools/nettrain/engrave_mei.cjs to SVG on a Letter page, and rsvg-convert
rasterises the page at the resolution asked.
"""

import json
import os
import subprocess
import sys
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
ENGRAVE_MEI = os.path.normpath(os.path.join(HERE, '..', 'nettrain', 'engrave_mei.cjs'))
# Letter in Verovio's units (tenths of a millimetre), margins like LilyPond's.
PAGE_OPTIONS = {'pageWidth': 2159, 'pageHeight': 2794, 'pageMarginLeft': 150, 'pageMarginRight': 150,
                'pageMarginTop': 100, 'pageMarginBottom': 100, 'breaks': 'encoded', 'header': 'auto',
                'footer': 'none', 'adjustPageHeight': False, 'justifyVertically': True,
                'minLastJustification': 0}
CLEFS = {'treble': ('G', 2), 'bass': ('F', 4), 'alto': ('C', 3)}
ACCIDENTALS = {-1: 'f', 0: 'n', 1: 's'}
ARTICULATIONS = {'-.': 'stacc', '->': 'acc', '--': 'ten', '-^': 'marc'}
DURATIONS = {32: (1, 0), 24: (2, 1), 16: (2, 0), 12: (4, 1), 8: (4, 0), 6: (8, 1), 4: (8, 0), 3: (16, 1),
             2: (16, 0), 1: (32, 0)}
STEP_NAMES = 'cdefgab'


def key_attribute(fifths):
    return '0' if fifths == 0 else '%d%s' % (abs(fifths), 's' if fifths > 0 else 'f')


def meter_attributes(num, den, symbol):
    sym = ' meter.sym="%s"' % symbol if symbol else ''
    return ' meter.count="%d" meter.unit="%d"%s' % (num, den, sym)


def is_dynamic(mark):
    return mark.startswith('\\') and mark not in ('\\fermata', '\\<', '\\>', '\\!')


class StaffMei:
    """The MEI of one staff's events: per measure its layer and its control
    events (ties, slurs, dynamics, hairpins, fermatas, the tempo)."""

    def __init__(self, number, staff, prefix):
        self.number = number
        self.staff = staff
        self.prefix = prefix
        self.ids = {}   # (measure, event) -> id of its note, chord or rest
        flat = [(m, i) for m, events in enumerate(staff['bars']) for i in range(len(events))]
        for m, i in flat:
            self.ids[(m, i)] = '%s-m%d-e%d' % (prefix, m + 1, i)
        self.flat = flat

    def head_id(self, m, i, h):
        return '%s-h%d' % (self.ids[(m, i)], h)

    def event_xml(self, m, i, words):
        e = self.staff['bars'][m][i]
        log, dots = DURATIONS[e['length']]
        duration = 'dur="%d"%s' % (log, ' dots="%d"' % dots if dots else '')
        ident = self.ids[(m, i)]
        if e['heads'] is None:
            return '<rest xml:id="%s" %s/>' % (ident, duration)
        artics = ''.join('<artic artic="%s"/>' % ARTICULATIONS[mark] for mark in e['marks'] if mark in ARTICULATIONS)
        verse = '<verse n="1"><syl>%s</syl></verse>' % escape(words[(m, i)]) if (m, i) in words else ''
        notes = []
        for h, ((d, a), shown) in enumerate(zip(e['heads'], e['shown'])):
            step, octave = d % 7, d // 7 - 1
            accid = ' accid="%s"' % ACCIDENTALS[a] if shown else (' accid.ges="%s"' % ACCIDENTALS[a] if a else '')
            ident_h = ident if len(e['heads']) == 1 else self.head_id(m, i, h)
            notes.append('<note xml:id="%s" pname="%s" oct="%d"%s' % (ident_h, STEP_NAMES[step], octave, accid))
        if len(notes) == 1:
            return notes[0] + ' %s>%s%s</note>' % (duration, artics, verse)
        return '<chord xml:id="%s" %s>%s%s%s</chord>' % (ident, duration, ''.join(n + '/>' for n in notes), artics,
                                                         verse)

    def layer(self, m, words):
        out = []
        for i, e in enumerate(self.staff['bars'][m]):
            if e.get('beam') == '[':
                out.append('<beam>')
            out.append(self.event_xml(m, i, words))
            if e.get('beam') == ']':
                out.append('</beam>')
        return ''.join(out)

    def controls(self, m, tempo):
        """The control events that start in measure m."""
        out = []
        n = self.number
        position = self.flat.index((m, 0)) if self.staff['bars'][m] else 0
        for i, e in enumerate(self.staff['bars'][m]):
            ident = self.ids[(m, i)]
            if m == 0 and i == 0 and tempo:
                out.append('<tempo staff="%d" startid="#%s" place="above">%s</tempo>' % (n, ident, escape(tempo)))
            if e['heads'] is None:
                continue
            for mark in e['marks']:
                if is_dynamic(mark):
                    out.append('<dynam staff="%d" startid="#%s" place="below">%s</dynam>' % (n, ident, mark[1:]))
                elif mark == '\\fermata':
                    out.append('<fermata staff="%d" startid="#%s"/>' % (n, ident))
                elif mark in ('\\<', '\\>'):
                    end = self.hairpin_end(position + i)
                    if end:
                        out.append('<hairpin staff="%d" form="%s" startid="#%s" endid="#%s" place="below"/>'
                                   % (n, 'cres' if mark == '\\<' else 'dim', ident, self.ids[end]))
            if e.get('slur_start'):
                end = next(k for k in self.flat[position + i + 1:] if self.event(k).get('slur_end'))
                out.append('<slur staff="%d" startid="#%s" endid="#%s"/>' % (n, ident, self.ids[end]))
            if e['tie']:
                following = self.flat[position + i + 1]
                for h in range(len(e['heads'])):
                    start = ident if len(e['heads']) == 1 else self.head_id(m, i, h)
                    end = self.ids[following] if len(e['heads']) == 1 else self.head_id(*following, h)
                    out.append('<tie staff="%d" startid="#%s" endid="#%s"/>' % (n, start, end))
        return out

    def event(self, key):
        m, i = key
        return self.staff['bars'][m][i]

    def hairpin_end(self, start):
        """The event a hairpin from the event at flat index start ends at:
        the next one with an end mark or a dynamic."""
        for key in self.flat[start + 1:]:
            marks = self.event(key)['marks']
            if '\\!' in marks or any(is_dynamic(mark) for mark in marks):
                return key
        return None


def piece_mei(title, tempo, staves, group, per_system):
    """MEI of a piece. staves: per staff a dict of clef, fifths, num, den,
    symbol (None, 'common' or 'cut'), bars (pieces.py's events, each with
    'shown' per head and 'beam' '[' or ']' where a beam opens or closes)
    and words ({(measure, event): syllable}); group None, 'PianoStaff'
    (a brace) or 'StaffGroup' (a bracket)."""
    writers = [StaffMei(n, staff, 's%d' % n) for n, staff in enumerate(staves, 1)]
    first = staves[0]
    staff_defs = ''.join('<staffDef n="%d" lines="5" clef.shape="%s" clef.line="%d"/>'
                         % (w.number, *CLEFS[w.staff['clef']]) for w in writers)
    symbol = {'PianoStaff': ' symbol="brace" bar.thru="true"', 'StaffGroup': ' symbol="bracket" bar.thru="true"'}
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<mei xmlns="http://www.music-encoding.org/ns/mei" meiversion="5.0"><meiHead><fileDesc><titleStmt>'
           '<title>%s</title></titleStmt><pubStmt/></fileDesc></meiHead><music><body><mdiv><score>' % escape(title),
           '<scoreDef keysig="%s"%s><staffGrp%s>%s</staffGrp></scoreDef><section>'
           % (key_attribute(first['fifths']), meter_attributes(first['num'], first['den'], first['symbol']),
              symbol.get(group, ''), staff_defs)]
    count = len(first['bars'])
    for m in range(count):
        right = ' right="end"' if m == count - 1 else ''
        out.append('<measure n="%d"%s>' % (m + 1, right))
        for w in writers:
            out.append('<staff n="%d"><layer n="1">%s</layer></staff>' % (w.number, w.layer(m, w.staff['words'])))
        for w in writers:
            out += w.controls(m, tempo if w.number == 1 else None)
        out.append('</measure>')
        if (m + 1) % per_system == 0 and m + 1 < count:
            out.append('<sb/>')
    out.append('</section></score></mdiv></body></music></mei>')
    return '\n'.join(out) + '\n'


def engrave(mei, work, base, dpi, verovio, font):
    """The MEI engraved on one Letter page in the font, as a PNG of the
    resolution; exits when it takes more than one page."""
    path = os.path.join(work, base + '.mei')
    with open(path, 'w') as f:
        f.write(mei)
    prefix = os.path.join(work, base)
    options = dict(PAGE_OPTIONS, font=font)
    pages = subprocess.run(['node', ENGRAVE_MEI, verovio, path, json.dumps(options), prefix], check=True,
                           capture_output=True, text=True).stdout.strip()
    if pages != '1':
        sys.exit('%s did not engrave to one page with Verovio (%s)' % (base, pages))
    png = prefix + '.png'
    subprocess.run(['rsvg-convert', '-w', str(round(8.5 * dpi)), '-h', str(11 * dpi), '-b', 'white',
                    '-o', png, prefix + '-1.svg'], check=True)
    return png


def version(verovio):
    """The Verovio version installed in the folder."""
    try:
        with open(os.path.join(verovio, 'node_modules', 'verovio', 'package.json')) as f:
            return json.load(f)['version']
    except (OSError, KeyError, ValueError):
        return 'unknown'
