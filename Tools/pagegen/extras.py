#!/usr/bin/python3
"""Writes the pages of symbols beyond the plain staff into
Tests/data/pages/extras/, engraved at 300 dpi as pagegen.py engraves its
pages (it lends its helpers):

spanners: one staff in three systems: an ottava line above (\\ottava #1)
over two measures of the first system, an ossia staff over the last two of
the sixteen measures of the second (narrower than an eighth of the page,
set close above its staff, as an ossia search looks no farther than two
staff heights above the staff), and in the third two chord grids
(\\fret-diagram-terse) above the staff and an ottava line below it
(\\ottava #-1). The facts give the
staves (the ossia staff among them, in reading order), per ottava its box,
its direction (+1 above the staff, its hook down; -1 below) and its staff,
and per grid its box and the string states it shows (from the lowest
string: 0 not played, 16 open, 16 + k stopped in fret space k), each box
measured on an engraving of only those grobs.

tab-chords: two systems of a melody staff over its six-line tablature
playing chords, single frets and two-digit frets. The facts give the
staves and per tablature digit its box, the digit, and the number and
chord it belongs to (indices in reading order) with the number's string
(1 the top line) and fret, measured on an engraving of only the
tablature's numbers.

    /usr/bin/python3 Tools/pagegen/extras.py [spanners|tab-chords ...]
"""

import json
import os
import re
import sys
import tempfile

import pagegen

OUT = os.path.join(pagegen.OUT, 'extras')
HEAD = pagegen.NONSTANDARD_HEAD

SPANNERS_SOURCE = HEAD + r"""%(only)s
#(set-global-staff-size 16)
\score {
  \new Staff = "main" {
    \time 4/4
    c''4 d'' e'' f'' | \ottava #1 c'''4 d''' e''' f''' | g'''2 e''' | \ottava #0 c''1 | \break
    \repeat unfold 7 { c''1 | d''1 | }
    << { g''1 | c''1 | }
       \new Staff \with { alignAboveContext = "main" \remove "Time_signature_engraver" \magnifyStaff #2/3
                         \override VerticalAxisGroup.default-staff-staff-spacing =
                           #'((basic-distance . 4) (minimum-distance . 4) (padding . 0.5)) }
         { e''1 | a'1 | } >> \break
    c''1^\markup \override #'(size . 1.2) \fret-diagram-terse "x;3;2;o;1;o;" | \ottava #-1 c4 d e f | g2 e | \ottava #0
    g'1^\markup \override #'(size . 1.2) \fret-diagram-terse "3;2;o;o;o;3;" | \bar "|."
  }
}
"""
SPANNERS_STAVES = {'staves': [5, 5, 5, 5], 'split': [0, 0, 0, 0]}
# The ottavas in reading order: direction and staff in reading order.
SPANNERS_OTTAVAS = [(1, 0), (-1, 3)]
SPANNERS_GRIDS = ['x;3;2;o;1;o;', '3;2;o;o;o;3;']

# Guitar chords with their strings (1 the highest); each measure is
# written once for the staff and the tablature.
TAB_MEASURES = [
    "<e\\4 g\\3 c'\\2>4 <d\\4 a\\3 d'\\2 fis'\\1>4 <c'\\2 e'\\1>4 <g,\\6 d\\4 b\\2>4",
    "<c''\\1 g'\\2>2 <e''\\1 b'\\2>2",
    "<a,\\5 e\\4 a\\3>4 <d''\\1>4 <b\\2 g\\3>4 r4",
    "<e,\\6 b,\\5 e\\4 gis\\3 b\\2 e'\\1>1",
]
TAB_SOURCE = HEAD + r'''%(only)s
music = { MUSIC \break MUSIC \bar "|." }
\score {
  <<
    \new Staff { \clef "treble_8" \music }
    \new TabStaff { \music }
  >>
  \layout { }
}
'''
TAB_STAVES = {'staves': [5, 6, 5, 6], 'split': [0, 0, 0, 0]}
# The open strings 1 to 6 of the standard tuning as MIDI keys.
TAB_OPEN = [64, 59, 55, 50, 45, 40]


def source(template, only_grobs=None, **values):
    text = template % {'only': pagegen.ONLY_GROB % only_grobs if only_grobs else ''}
    for key, value in values.items():
        text = text.replace(key, value)
    return text


def grob_boxes(template, only_grobs, work, base, gap, **values):
    """The ink of only those grobs, [left, top, right, bottom] inclusive,
    boxes within gap pixels of each other (either way) joined."""
    pgm = pagegen.level_pgm(pagegen.engrave(source(template, only_grobs, **values), work, base, 300), work, base, 0)
    return pagegen.join_boxes([[min(r[1] for r in c), min(r[0] for r in c), max(r[2] for r in c), max(r[0] for r in c)]
                               for c in pagegen.line_components(*pagegen.read_pgm(pgm))], gap, gap)


def staff_of(staves, box):
    middle = (box[1] + box[3]) // 2

    def distance(staff):
        top = staff['lines'][0]['knots'][8][1]
        bottom = staff['lines'][-1]['knots'][8][2]
        return 0 if top <= middle <= bottom else min(abs(middle - top), abs(middle - bottom))
    return min(range(len(staves)), key=lambda i: distance(staves[i]))


def measure_staves(layout, pgm):
    """The staves of the lines-only engraving in reading order, as
    pagegen's nonstandard pages measure them, lines down to a sixteenth of
    the page wide kept (an ossia staff is narrower than an eighth): lines
    grouped by their ends, then by rows, each group cut into the staves'
    line counts."""
    w, h, pixels = pagegen.read_pgm(pgm)
    lines = [c for c in pagegen.line_components(w, h, pixels) if pagegen.component_width(c) > w // 16]
    groups = {}
    for c in lines:
        groups.setdefault((min(r[1] for r in c) // 40, max(r[2] for r in c) // 40), []).append(c)
    ordered = []
    for group in groups.values():
        group.sort(key=lambda c: min(r[0] for r in c))
        current = [group[0]]
        for c in group[1:]:
            if min(r[0] for r in c) - min(r[0] for r in current[-1]) > 3 * (
                    min(r[0] for r in current[-1]) - min(r[0] for r in current[0])) / max(len(current) - 1, 1) + 5 \
                    and len(current) >= 4:
                ordered.append(current)
                current = []
            current.append(c)
        ordered.append(current)
    ordered.sort(key=lambda g: min(r[0] for r in g[0]))
    staves = []
    expected = list(layout['staves'])
    for group in ordered:
        while group:
            if not expected:
                sys.exit('%s: more staff lines than the page has staves' % pgm)
            n = expected.pop(0)
            staves.append(group[:n])
            group = group[n:]
    if expected:
        sys.exit('%s: %d staves missing' % (pgm, len(expected)))
    described = []
    for group in staves:
        left = min(min(r[1] for r in c) for c in group)
        right = max(max(r[2] for r in c) for c in group)
        columns = [left + (right - left) * k // 16 for k in range(17)]
        described.append({'line_count': len(group), 'split': 0, 'left': left, 'right': right,
                          'lines': [pagegen.describe_line(c, columns) for c in group]})
    return w, h, described


def write_page(name, text, only_lines_text, layout, work, extra):
    with open(os.path.join(OUT, name + '.ly'), 'w') as f:
        f.write(text)
    page_pgm = pagegen.level_pgm(pagegen.engrave(text, work, name, 300), work, name, 0)
    lines_pgm = pagegen.level_pgm(pagegen.engrave(only_lines_text, work, name + '-lines', 300), work,
                                  name + '-lines', 0)
    w, h, staves = measure_staves(layout, lines_pgm)
    pagegen.run(['convert', page_pgm, '-type', 'bilevel', '-compress', 'Group4', '-units', 'PixelsPerInch',
                 '-density', '300', os.path.join(OUT, name + '-300.tif')])
    facts = {'image': name + '-300.tif', 'source': name + '.ly', 'dpi': 300, 'width': w, 'height': h,
             'staves': staves}
    facts.update(extra(staves))
    with open(os.path.join(OUT, name + '-300.json'), 'w') as f:
        json.dump(facts, f, separators=(',', ':'))
        f.write('\n')


def grid_states(terse):
    """The states of a terse grid from its lowest string: x not played, o
    open, a number the fret space it is stopped in."""
    states = []
    for mark in terse.rstrip(';').split(';'):
        states.append(0 if mark == 'x' else 16 if mark == 'o' else 16 + int(mark))
    return states


def make_spanners(work):
    def extra(staves):
        gap = round(staves[0]['lines'][1]['knots'][8][1] - staves[0]['lines'][0]['knots'][8][1])
        ottavas = sorted(grob_boxes(SPANNERS_SOURCE, 'OttavaBracket', work, 'spanners-ottava', 2 * gap),
                         key=lambda b: b[1])
        grids = sorted(grob_boxes(SPANNERS_SOURCE, 'TextScript', work, 'spanners-grids', gap), key=lambda b: b[0])
        if len(ottavas) != len(SPANNERS_OTTAVAS) or len(grids) != len(SPANNERS_GRIDS):
            sys.exit('spanners: %d ottavas and %d grids found' % (len(ottavas), len(grids)))
        return {
            'ottavas': [{'box': box, 'direction': direction, 'staff': staff_of(staves, box)}
                        for box, (direction, _) in zip(ottavas, SPANNERS_OTTAVAS)],
            'grids': [{'box': box, 'states': grid_states(terse), 'staff': staff}
                      for box, terse, staff in zip(grids, SPANNERS_GRIDS, [3, 3])],
        }

    write_page('spanners', source(SPANNERS_SOURCE), source(SPANNERS_SOURCE, 'StaffSymbol'), SPANNERS_STAVES,
               work, extra)


def midi_key(pitch):
    base = {'c': 0, 'd': 2, 'e': 4, 'f': 5, 'g': 7, 'a': 9, 'b': 11}[pitch[0]]
    name = pitch.rstrip("',")
    base += name.count('is') - name.count('es')
    return 48 + base + 12 * pitch.count("'") - 12 * pitch.count(',')


def tab_numbers():
    """Per chord (in reading order) its numbers from the top line down as
    (string, fret)."""
    chords = []
    for measure in TAB_MEASURES * 2:
        for chord in re.findall(r'<[^>]*>\S*|\S+', measure):
            if chord.startswith('r'):
                continue
            notes = chord.lstrip('<').split('>')[0].split()
            numbers = []
            for note in notes:
                pitch, string = note.split('\\')
                string = int(''.join(ch for ch in string if ch.isdigit()))
                numbers.append((string, midi_key(pitch) - TAB_OPEN[string - 1]))
            chords.append(sorted(numbers))
    return chords


def make_tab_chords(work):
    music = ' | '.join(TAB_MEASURES) + ' |'

    def extra(staves):
        tabs = [i for i, staff in enumerate(staves) if staff['line_count'] == 6]
        # Each digit a component of its own: the gap joins none.
        digits = grob_boxes(TAB_SOURCE, 'TabNoteHead', work, 'tab-digits', 0, MUSIC=music)
        numbers = []
        chord_index = 0
        number_index = 0
        chords = tab_numbers()
        per_system = len(chords) // len(tabs)
        for system, staff in enumerate(tabs):
            lines = [(line['knots'][8][1] + line['knots'][8][2]) / 2 for line in staves[staff]['lines']]
            mine = [d for d in digits if staff_of(staves, d) == staff]
            # The digits on one line of one chord stand side by side.
            by_column = sorted(mine, key=lambda d: d[0])
            columns = []
            for d in by_column:
                if columns and d[0] - max(c[2] for c in columns[-1]) < 8:
                    columns[-1].append(d)
                else:
                    columns.append([d])
            wanted = chords[system * per_system:(system + 1) * per_system]
            if len(columns) != len(wanted):
                sys.exit('tab-chords: %d chords on staff %d, %d expected' % (len(columns), staff, len(wanted)))
            for column, chord in zip(columns, wanted):
                for string, fret in chord:
                    row = lines[string - 1]
                    on_line = sorted((d for d in column if d[1] <= row <= d[3]), key=lambda d: d[0])
                    text = str(fret)
                    if len(on_line) != len(text):
                        sys.exit('tab-chords: fret %d on string %d drawn as %d digits' % (fret, string, len(on_line)))
                    for d, digit in zip(on_line, text):
                        numbers.append({'box': d, 'digit': int(digit), 'staff': staff, 'string': string,
                                        'fret': fret, 'chord': chord_index, 'number': number_index})
                    number_index += 1
                chord_index += 1
        return {'digits': numbers}

    write_page('tab-chords', source(TAB_SOURCE, MUSIC=music), source(TAB_SOURCE, 'StaffSymbol', MUSIC=music),
               TAB_STAVES, work, extra)


def main():
    names = sys.argv[1:] or ['spanners', 'tab-chords']
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        if 'spanners' in names:
            make_spanners(work)
        if 'tab-chords' in names:
            make_tab_chords(work)


if __name__ == '__main__':
    main()
