#!/usr/bin/python3
"""Small pages of spanner marks for the spanner locator's tests.

Five A5 pages at 300 dpi in Tests/data/pages/spanmarks/, each a few lines
written out here, engraved with LilyPond 2.24 and thresholded to a 1-bit
Group 4 TIFF as the other pages are:

- short-ties: ties between neighbouring sixteenths and eighths (30 to 60
  pixels long), above and below, on lines and in spaces;
- endings: first and second endings (\\repeat volta 2, then volta 3 whose
  first ending reads "1.2."), each first ending closing, each last one open;
- tuplets: \\tuplet 3/2 with brackets above and below, triplet numbers over
  and under beamed groups (no bracket), \\tuplet 5/4 on beams and bracketed;
- pedals: a piano grand staff with bracket pedals (pedalSustainStyle
  bracket) under the bass, with changes (notches) and without;
- rests: \\compressMMRests multi-measure rests of 3 and 12 measures, both
  drawn as bars (expand-limit 1).

Beside each TIFF, NAME-300.json holds the staff lines as the other pages'
facts do (pagegen.measure_staves) and the marks, each measured on an
engraving in which only its grobs are drawn (the layout stays the same):

- ties: staff (page staff), left and right end [x, y] (the outermost
  column, the middle of the rows two columns in) and bows (up or down);
- endings: staff, system, first and last measure under it (from 1 within
  the system), numbers, opens and closes (a hook at least one staff space
  deep), the bracket's box [left, top, right, bottom] (inclusive), the
  line's ends [x, y] and each digit written with its box;
- tuplets: staff, number, bracket (whether one is drawn), placement (above
  or below the notes), left and right end [x, y] of the bracket's line (of
  the beam's ends when no bracket is drawn, at the beam's middle row) and
  the number's box;
- pedals: staff, left and right end [x, y] of the bracket's line and the x
  of every notch's apex;
- rests: staff, system, measure, count, the rest's box and its number's box.

    /usr/bin/python3 Tools/pagegen/spanmarks.py [NAME...]

The output is the same on every run; the tests compare against it.
"""

import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pagegen  # noqa: E402
import pieces  # noqa: E402

OUT = os.path.join(pagegen.OUT, 'spanmarks')
DPI = 300

# Per page: its staves' clefs, then per system the music of each staff
# (one treble staff or a grand staff's treble and bass); every line is
# broken after its last measure.
PAGES = {
    'short-ties': (['treble'], [
        ["e'16~ e' f'~ f' g'~ g' a'~ a' c''16~ c'' d''~ d'' e''~ e'' f''~ f'' | "
         "g'8~ g' b'8~ b' d''8~ d'' f''8~ f''"],
        ["e'16 d'~ d' e' f'~ f' g' a' b'8~ b'16 c'' a''8~ a''16 g'' | "
         "c''8.~ c''16 a'8.~ a'16 e''4~ e''16 d'' c'' b'"],
        ["d'16~ d' c''~ c'' b'~ b' f'~ f' a'8~ a' e''8~ e'' | g''16~ g'' e''~ e'' c''8~ c'' r2"],
    ]),
    'endings': (['treble'], [
        ["c''4 d'' e'' f'' | \\repeat volta 2 { g''4 a'' g'' f'' | e''2 d'' | } "
         "\\alternative { { c''1 | } { c''2 e''2 } }"],
        ["\\repeat volta 3 { a'4 b' c'' d'' | } \\alternative { { e''1 | } { f''1 | } } g''1"],
    ]),
    'tuplets': (['treble'], [
        ["\\tupletUp \\tuplet 3/2 { e'4 g' c'' } \\tupletDown \\tuplet 3/2 { a'4 f' d' } | \\tupletNeutral "
         "\\tuplet 3/2 { c''8 d'' e'' } \\tuplet 3/2 { f'8 e' d' } \\tuplet 3/2 { a''8 g'' f'' } "
         "\\tuplet 3/2 { e'8 f' g' }"],
        ["\\tuplet 5/4 { c''16 d'' e'' f'' g'' } \\tuplet 5/4 { g'16 f' e' d' c' } r2 | "
         "\\tupletUp \\tuplet 5/4 { c''4 b' a' g' f' }"],
        ["\\tupletDown \\tuplet 3/2 { g'4 a' b' } \\tuplet 3/2 { d''2 c''4 } | \\tupletNeutral c''1"],
    ]),
    'pedals': (['treble', 'bass'], [
        ["c''2 e'' | g''1 | f''2 d'' | c''1",
         "c2\\sustainOn g,\\sustainOff\\sustainOn | c1\\sustainOff\\sustainOn | f,2 g,\\sustainOff | "
         "c2\\sustainOn g,\\sustainOff"],
        ["e''1 | d''1 | c''1",
         "a,2\\sustainOn e\\sustainOff\\sustainOn | f2 g\\sustainOff\\sustainOn | c1\\sustainOff"],
    ]),
    'rests': (['treble'], [
        ["c''1 | R1*3 | e''1"],
        ["R1*12 | g''1"],
    ]),
}

# What the page's marks are, in reading order, checked against what is
# measured. Endings: (system, first measure, last measure, digits written).
ENDINGS = [(0, 4, 4, '1'), (0, 5, 5, '2'), (1, 2, 2, '12'), (1, 3, 3, '3')]
# Tuplets: (number, bracket drawn).
TUPLETS = [(3, True), (3, True), (3, False), (3, False), (3, False), (3, False),
           (5, False), (5, False), (5, True), (3, True), (3, True)]
# Pedal brackets: notches of each.
PEDAL_NOTCHES = [2, 0, 2]
# Multi-measure rests: (system, measure, count).
RESTS = [(0, 2, 3), (1, 1, 12)]


def staff_source(clef, lines, pedals):
    settings = '\\set Staff.pedalSustainStyle = #\'bracket ' if pedals else ''
    music = ' \\break '.join(lines)
    return '\\new Staff { \\clef %s \\time 4/4 %s\\compressMMRests { %s } \\bar "|." }' % (clef, settings, music)


def page_source(name, only_grobs=None):
    clefs, systems = PAGES[name]
    staves = [staff_source(clef, [system[i] for system in systems], clef == 'bass')
              for i, clef in enumerate(clefs)]
    music = staves[0] if len(staves) == 1 else '\\new PianoStaff <<\n    %s\n  >>' % '\n    '.join(staves)
    return '\n'.join([
        '\\version "2.24.0"',
        '#(set-default-paper-size "a5")',
        '\\header { tagline = ##f }',
        '\\paper { indent = 0 print-page-number = ##f ragged-last = ##f }',
        '\\layout { \\context { \\Staff \\override MultiMeasureRest.expand-limit = #1 } }',
        pagegen.ONLY_GROB % only_grobs if only_grobs else '',
        '\\score {\n  %s\n  \\layout { }\n}' % music,
        '',
    ])


def rows_at(runs, x):
    ys = [y for y, x0, x1 in runs if x0 <= x <= x1]
    return (min(ys), max(ys)) if ys else None


def box_of(runs):
    return [min(r[1] for r in runs), min(r[0] for r in runs), max(r[2] for r in runs), max(r[0] for r in runs)]


def middle_of(staff):
    line = staff['lines'][2]['knots'][8]
    return (line[1] + line[2]) / 2


def reading_order(staves):
    """Sorts boxes (or records with a box) by system, then staff, then x."""
    def key(box):
        staff = pagegen.nearest_staff(staves, (box[1] + box[3]) // 2)
        return (staves[staff]['system'], staff, box[0])
    return key


def bracket_line(runs):
    """A bracket's line: the row that most of its columns share (its
    thickest stretch), with the line's ends."""
    counts = {}
    for y, x0, x1 in runs:
        counts[y] = counts.get(y, 0) + x1 - x0 + 1
    row = max(counts, key=lambda y: counts[y])
    rows = [y for y in counts if counts[y] >= counts[row] / 2 and abs(y - row) <= 3]
    top, bottom = min(rows), max(rows)
    middle = (top + bottom) / 2
    left, right = box_of(runs)[0], box_of(runs)[2]
    return top, bottom, middle, left, right


def measure_ties(staves, pgm):
    ties = []
    for runs in pagegen.line_components(*pagegen.read_pgm(pgm)):
        facts = pieces.spanner_facts(runs)
        staff = pagegen.nearest_staff(staves, round((facts['left'][1] + facts['right'][1]) / 2))
        ties.append({'staff': staff, 'left': facts['left'], 'right': facts['right'], 'bows': facts['bows']})
    ties.sort(key=lambda t: (t['staff'], t['left'][0]))
    return ties


def measure_endings(staves, pgm):
    spacing = staves[0]['spacing']
    components = pagegen.line_components(*pagegen.read_pgm(pgm))
    brackets = [c for c in components if box_of(c)[2] - box_of(c)[0] > 3 * spacing]
    marks = [box_of(c) for c in components if box_of(c)[2] - box_of(c)[0] <= 3 * spacing]
    brackets.sort(key=lambda c: reading_order(staves)(box_of(c)))
    if len(brackets) != len(ENDINGS):
        sys.exit('endings: %d brackets found, %d expected' % (len(brackets), len(ENDINGS)))
    endings = []
    for runs, (system, first, last, digits) in zip(brackets, ENDINGS):
        box = box_of(runs)
        top, _, middle, left, right = bracket_line(runs)
        depth = [rows_at(runs, x)[1] - top for x in (left, right)]
        # The digits are the tall marks under the line, left to right; the
        # dots after them are small.
        written = sorted((m for m in marks if box[0] <= m[0] <= box[2] and top < m[1] and m[3] <= box[3] + spacing and
                          m[3] - m[1] >= spacing / 2), key=lambda m: m[0])
        if len(written) != len(digits):
            sys.exit('endings: %d digits under the bracket at x %d, %d expected' % (len(written), left, len(digits)))
        staff = pagegen.nearest_staff(staves, box[3])
        if staves[staff]['system'] != system:
            sys.exit('endings: the bracket at x %d stands over system %d' % (left, staves[staff]['system']))
        endings.append({'staff': staff, 'system': system, 'first': first, 'last': last,
                        'numbers': [int(d) for d in digits], 'opens': depth[0] >= spacing,
                        'closes': depth[1] >= spacing, 'box': box, 'left': [left, middle], 'right': [right, middle],
                        'digits': [{'text': d, 'box': b} for d, b in zip(digits, written)]})
    return endings


def measure_tuplets(staves, numbers_pgm, brackets_pgm, beams_pgm):
    spacing = staves[0]['spacing']
    numbers = sorted(pagegen.ink_clusters(numbers_pgm, 2), key=reading_order(staves))
    if len(numbers) != len(TUPLETS):
        sys.exit('tuplets: %d numbers found, %d expected' % (len(numbers), len(TUPLETS)))
    brackets = pagegen.line_components(*pagegen.read_pgm(brackets_pgm))
    beams = pagegen.line_components(*pagegen.read_pgm(beams_pgm))

    def beside(components, box):
        """The bracket halves left and right of the number: components whose
        end lies within two staff spaces of its side and whose rows meet
        its rows widened by a staff space."""
        found = []
        for runs in components:
            b = box_of(runs)
            if b[1] > box[3] + spacing or b[3] < box[1] - spacing:
                continue
            if 0 <= box[0] - b[2] <= 2 * spacing or 0 <= b[0] - box[2] <= 2 * spacing:
                found.append(runs)
        return found

    def under(components, box):
        """The beamed group under or over the number: its middle column
        within the group's, within two staff spaces of it."""
        x = (box[0] + box[2]) // 2
        return [runs for runs in components
                if box_of(runs)[0] <= x <= box_of(runs)[2] and box_of(runs)[1] - 2 * spacing <= box[3] and
                box[1] <= box_of(runs)[3] + 2 * spacing]

    tuplets = []
    for box, (number, bracketed) in zip(numbers, TUPLETS):
        staff = pagegen.nearest_staff(staves, (box[1] + box[3]) // 2)
        placement = 'above' if (box[1] + box[3]) / 2 < middle_of(staves[staff]) else 'below'
        drawn = beside(brackets, box)
        if len(drawn) != (2 if bracketed else 0):
            sys.exit('tuplets: %d bracket halves beside the number at x %d' % (len(drawn), box[0]))
        # A beam is drawn with its stems: its own runs are the long ones.
        runs = [r for c in drawn for r in c] or [r for c in under(beams, box) for r in c if r[2] - r[1] >= 6]
        if not runs:
            sys.exit('tuplets: no beam at the number at x %d' % box[0])
        # The line's rows a little inside each end, clear of a hook.
        left, right = box_of(runs)[0], box_of(runs)[2]
        ends = [[x, sum(rows_at(runs, x + inward)) / 2] for x, inward in ((left, 4), (right, -4))]
        tuplets.append({'staff': staff, 'number': number, 'bracket': bracketed, 'placement': placement,
                        'left': ends[0], 'right': ends[1], 'number_box': box})
    return tuplets


def measure_pedals(staves, pgm):
    brackets = sorted(pagegen.line_components(*pagegen.read_pgm(pgm)), key=lambda c: reading_order(staves)(box_of(c)))
    if len(brackets) != len(PEDAL_NOTCHES):
        sys.exit('pedals: %d brackets found, %d expected' % (len(brackets), len(PEDAL_NOTCHES)))
    pedals = []
    for runs, count in zip(brackets, PEDAL_NOTCHES):
        top, _, middle, left, right = bracket_line(runs)
        # A notch rises over the line between the end ticks.
        raised = [x for x in range(left + 3, right - 2) if rows_at(runs, x) and rows_at(runs, x)[0] < top - 1]
        notches = []
        for x in raised:
            if notches and x - notches[-1][-1] <= 1:
                notches[-1].append(x)
            else:
                notches.append([x])
        apexes = []
        for columns in notches:
            highest = min(rows_at(runs, x)[0] for x in columns)
            at_top = [x for x in columns if rows_at(runs, x)[0] == highest]
            apexes.append((at_top[0] + at_top[-1]) / 2)
        if len(apexes) != count:
            sys.exit('pedals: %d notches in the bracket at x %d, %d expected' % (len(apexes), left, count))
        pedals.append({'staff': pagegen.nearest_staff(staves, top), 'left': [left, middle], 'right': [right, middle],
                       'notches': apexes})
    return pedals


def measure_rests(staves, rests_pgm, numbers_pgm):
    spacing = round(staves[0]['spacing'])
    boxes = sorted(pagegen.ink_clusters(rests_pgm, 0), key=reading_order(staves))
    numbers = sorted(pagegen.ink_clusters(numbers_pgm, spacing // 2), key=reading_order(staves))
    if len(boxes) != len(RESTS) or len(numbers) != len(RESTS):
        sys.exit('rests: %d rests and %d numbers found, %d expected' % (len(boxes), len(numbers), len(RESTS)))
    rests = []
    for box, number, (system, measure, count) in zip(boxes, numbers, RESTS):
        staff = pagegen.nearest_staff(staves, (box[1] + box[3]) // 2)
        if staves[staff]['system'] != system:
            sys.exit('rests: the rest at x %d stands in system %d' % (box[0], staves[staff]['system']))
        rests.append({'staff': staff, 'system': system, 'measure': measure, 'count': count, 'box': box,
                      'number_box': number})
    return rests


def make_page(name, work):
    clefs, systems = PAGES[name]
    with open(os.path.join(OUT, name + '.ly'), 'w') as f:
        f.write(page_source(name))

    def only(grobs):
        base = '%s-%s' % (name, grobs.replace(' ', '-'))
        return pagegen.level_pgm(pagegen.engrave(page_source(name, grobs), work, base, DPI), work, base, 0)

    page_pgm = pagegen.level_pgm(pagegen.engrave(page_source(name), work, name, DPI), work, name, 0)
    w, h, staves = pagegen.measure_staves({'staves': clefs, 'systems': systems}, only('StaffSymbol'))
    facts = {'image': name + '-300.tif', 'source': name + '.ly', 'dpi': DPI, 'width': w, 'height': h,
             'systems': [{'staves': len(clefs), 'measures': system[0].count('|') + 1} for system in systems],
             'staves': staves}
    if name == 'short-ties':
        facts['ties'] = measure_ties(staves, only('Tie'))
    elif name == 'endings':
        facts['endings'] = measure_endings(staves, only('VoltaBracket'))
    elif name == 'tuplets':
        facts['tuplets'] = measure_tuplets(staves, only('TupletNumber'), only('TupletBracket'), only('Beam Stem'))
    elif name == 'pedals':
        facts['pedals'] = measure_pedals(staves, only('PianoPedalBracket'))
    elif name == 'rests':
        facts['rests'] = measure_rests(staves, only('MultiMeasureRest'), only('MultiMeasureRestNumber'))
    pagegen.run(['convert', page_pgm, '-type', 'bilevel', '-compress', 'Group4', '-units', 'PixelsPerInch',
                 '-density', str(DPI), os.path.join(OUT, name + '-300.tif')])
    with open(os.path.join(OUT, name + '-300.json'), 'w') as f:
        json.dump(facts, f, separators=(',', ':'))
        f.write('\n')


def main():
    names = sys.argv[1:] or list(PAGES)
    unknown = set(names) - set(PAGES)
    if unknown:
        sys.exit('unknown pages: %s' % ', '.join(sorted(unknown)))
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name in names:
            make_page(name, work)


if __name__ == '__main__':
    main()
