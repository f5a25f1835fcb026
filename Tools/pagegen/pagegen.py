#!/usr/bin/python3
"""Writes the generated test pages under Tests/data/pages/.

Each known page of the table below becomes a LilyPond source, is engraved to
PNG at 300, 200 and 150 dpi and rotated by +-0.5 and +-1 degree at 300 dpi,
and every variant is kept as a 1-bit Group 4 TIFF with its facts (JSON):
systems, staves, measures and barline kinds from the table, and where every
staff line lies, measured on a second engraving of the same source in which
every grob but the staff lines is transparent (so the layout is the same).
A page whose long beams matter has them measured the same way, on an
engraving in which only the beams are drawn.

Needs lilypond (2.24) and ImageMagick's convert; nothing goes through PS or
PDF. Run from anywhere: /usr/bin/python3 Tools/pagegen/pagegen.py [PAGE...]
(every page, or the pages named; keys names the key-signature pages,
chords the grand-staff page of whole-note chords, grace notes, arpeggios,
segno and coda, clefs the clef pages);
pagegen.py nonstandard [PAGE...] writes the pages of staves that need not
have five lines instead.
"""

import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.normpath(os.path.join(HERE, '..', '..', 'Tests', 'data', 'pages'))

# Music of one measure per staff kind; the pages only need real-looking ink.
TREBLE = ["c'4 e' g' c''", "d''8 c'' b' a' g'2", "e'4. f'8 g'4 a'", "b'2 c''4 r", "a'8 b' c'' d'' e''4 e''",
          "f''2 d''", "g'4 <c' e' g'> r2", "c'''4 b'' a'' g''"]
BASS = ["c2 g,", "c4 e g c'", "f,4 a, c f", "g,2. r4", "<c e g>2 <g, b, d>", "e8 d c b, a,2", "d2 f4 a", "c1"]

# Each page: staves per system ("treble", "bass"), the staff group, and per
# system the barline after each measure ("|" single, "||" double, "|."
# final, ".|:" repeat start, ":|." repeat end). Optional: 'ragged_last'
# sets the last system at its natural width; 'level_only' leaves out the
# rotated variants (on the rotated choir page a staff line's measured rows
# are not all ink where notes touch it); 'music' gives the measures of
# each staff in place of the stock measures above; 'beams' records the long
# beams in the facts.
PAGES = [
    {
        'name': 'single-staff',
        'staves': ['treble'],
        'group': None,
        'systems': [['|', '|', '||', '|'], ['.|:', '|', ':|.', '|'], ['|', '|', '|.']],
    },
    {
        'name': 'piano',
        'staves': ['treble', 'bass'],
        'group': 'PianoStaff',
        'systems': [['|', '||', '|'], ['.|:', ':|.', '|'], ['|', '|', '|.']],
    },
    {
        'name': 'four-staff',
        'staves': ['treble', 'treble', 'bass', 'bass'],
        'group': 'StaffGroup',
        'systems': [['|', '.|:', ':|.'], ['|', '||', '|.']],
    },
    {
        # A choir's staves: a bracket at the left, but barlines that stop at
        # every staff instead of running through the gaps.
        'name': 'choir',
        'staves': ['treble', 'treble', 'treble', 'bass'],
        'group': 'ChoirStaff',
        'level_only': True,
        'systems': [['|', '|', '||'], ['|', '|', '|.']],
    },
    {
        # The last system ends well before the middle of the page, as a
        # short last system does on many engraved pages.
        'name': 'short-last',
        'staves': ['treble', 'bass'],
        'group': 'PianoStaff',
        'ragged_last': True,
        'systems': [['|', '|', '|', '|'], ['|', '||', '|'], ['|.']],
    },
    {
        # Long level beams one staff space above and below the staff, across
        # the middle of the page: as long and straight as a staff line, and
        # where a sixth line would lie.
        'name': 'beam',
        'staves': ['treble'],
        'group': None,
        'beams': True,
        'systems': [['|', '|', '|'], ['|', '|', '|'], ['|', '|', '|.']],
        'music': [[
            "c''4 e'' g'' c'''",
            r"\stemUp \once \override Beam.positions = #'(3 . 3) g'8[ a' b' c'' d'' c'' b' a'] \stemNeutral",
            "e'4. f'8 g'4 a'",
            "a'4 g' f' e'",
            r"\stemDown \once \override Beam.positions = #'(-3 . -3) d''8[ c'' b' a' g' a' b' c''] \stemNeutral",
            "b'2 c''4 r",
            "g'4 a' b' c''",
            r"\stemUp \once \override Beam.positions = #'(3 . 3) f'8[ g' a' b' c'' b' a' g'] \stemNeutral",
            "c''1",
        ]],
    },
    {
        # Rests only: whole to thirty-second rests on the staff, rests moved
        # onto and beyond ledger lines, and two voices whose rests shift
        # apart. 'rests' counts each system's rests by code (2 whole, 3 half,
        # 4 quarter, 5 to 7 eighth to thirty-second).
        'name': 'rests',
        'staves': ['treble'],
        'group': None,
        'systems': [['|', '|', '|', '|'], ['|', '|'], ['|', '|', '|'], ['|', '|.']],
        'music': [[
            "r1", "r2 r2", "r4 r4 r4 r4", "r8 r8 r8 r8 r8 r8 r8 r8",
            "r16 r16 r16 r16 r16 r16 r16 r16 r4 r4", "r32 r32 r32 r32 r32 r32 r32 r32 r4 r4 r4",
            r"c'''1\rest", r"c'''2\rest a2\rest", r"d'''4\rest b4\rest g4\rest f'''4\rest",
            r"<< { r4 r8 r16 r16 r2 } \\ { r4 r8 r16 r16 r2 } >>", r"<< { r1 } \\ { r1 } >>",
        ]],
        'rests': [{'2': 1, '3': 2, '4': 4, '5': 8}, {'4': 5, '6': 8, '7': 8}, {'2': 1, '3': 2, '4': 4},
                  {'2': 2, '3': 2, '4': 2, '5': 2, '6': 4}],
    },
]

# What a staff group draws at the left of each system ('group': 'brace',
# 'bracket' or None) and whether its barlines run through the gaps between
# the staves ('joined').
SYSTEM_GROUPS = {
    None: {'group': None, 'joined': False},
    'PianoStaff': {'group': 'brace', 'joined': True},
    'StaffGroup': {'group': 'bracket', 'joined': True},
    'ChoirStaff': {'group': 'bracket', 'joined': False},
}

# Variants: (suffix, engraving dpi, rotation in degrees, clockwise).
VARIANTS = [('300', 300, 0), ('200', 200, 0), ('150', 150, 0), ('300-rot+0.5', 300, 0.5),
            ('300-rot-0.5', 300, -0.5), ('300-rot+1', 300, 1), ('300-rot-1', 300, -1)]

# Draws only the grobs of the kinds named; the layout stays the same.
ONLY_GROB = r'''
\layout {
  \context {
    \Score
    \consists #(lambda (context)
      (make-engraver
        (acknowledgers
          ((grob-interface engraver grob source-engraver)
            (if (not (memq (grob::name grob) '(%s)))
                (ly:grob-set-property! grob 'transparent #t))))))
  }
}
'''


def staff_music(page, staff_index):
    kind = page['staves'][staff_index]
    bars = TREBLE if kind == 'treble' else BASS
    if 'music' in page:
        bars = page['music'][staff_index]
    clef = 'treble' if kind == 'treble' else 'bass'
    parts = ['\\clef %s \\time 4/4' % clef]
    n = 0 if 'music' in page else staff_index
    for system in page['systems']:
        for bar in system:
            parts.append(bars[n % len(bars)])
            parts.append('\\bar "%s"' % bar)
            n += 1
        parts.append('\\break')
    return '\\new Staff { %s }' % ' '.join(parts)


def lilypond_source(page, only_grobs=None):
    """The page's source; with only_grobs every other grob is transparent."""
    staves = '\n    '.join(staff_music(page, i) for i in range(len(page['staves'])))
    if page['group']:
        music = '\\new %s <<\n    %s\n  >>' % (page['group'], staves)
    else:
        music = staves
    ragged = '##t' if page.get('ragged_last') else '##f'
    return '\n'.join([
        '\\version "2.24.0"',
        '#(set-default-paper-size "letter")',
        '\\header { tagline = ##f }',
        '\\paper { indent = 0 print-page-number = ##f ragged-last = %s }' % ragged,
        ONLY_GROB % only_grobs if only_grobs else '',
        '\\score {\n  %s\n  \\layout { }\n}' % music,
        '',
    ])


def run(args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def engrave(source, work, base, dpi):
    ly = os.path.join(work, base + '.ly')
    with open(ly, 'w') as f:
        f.write(source)
    run(['lilypond', '--png', '-dresolution=%d' % dpi, '-o', os.path.join(work, base), ly])
    png = os.path.join(work, base + '.png')
    if not os.path.exists(png):
        sys.exit('%s did not engrave to one page' % base)
    return png


def level_pgm(png, work, name, degrees):
    """The page thresholded to black and white (0 and 255), rotated first."""
    out = os.path.join(work, name + '.pgm')
    size = subprocess.run(['identify', '-format', '%w %h', png], check=True, capture_output=True,
                          text=True).stdout.split()
    args = ['convert', png, '-background', 'white', '-alpha', 'remove', '-colorspace', 'Gray']
    if degrees:
        args += ['-rotate', str(degrees), '-gravity', 'center', '-extent', '%sx%s' % tuple(size)]
    run(args + ['-threshold', '50%', '-depth', '8', out])
    return out


def read_pgm(path):
    with open(path, 'rb') as f:
        data = f.read()
    m = re.match(rb'P5\s+(\d+)\s+(\d+)\s+(\d+)\s', data)
    w, h = int(m.group(1)), int(m.group(2))
    return w, h, data[m.end():m.end() + w * h]


def line_components(w, h, pixels):
    """Connected (8-neighbour) sets of black pixels as lists of row runs."""
    parent = {}

    def find(a):
        while parent[a] != a:
            parent[a] = parent[parent[a]]
            a = parent[a]
        return a

    runs = []
    previous = []
    for y in range(h):
        row = pixels[y * w:(y + 1) * w]
        current = []
        for m in re.finditer(rb'\x00+', row):
            run_id = len(runs)
            runs.append((y, m.start(), m.end() - 1))
            parent[run_id] = run_id
            for other in previous:
                _, x0, x1 = runs[other]
                if x0 <= m.end() and x1 >= m.start() - 1:
                    parent[find(run_id)] = find(other)
            current.append(run_id)
        previous = current
    groups = {}
    for run_id, run_ in enumerate(runs):
        groups.setdefault(find(run_id), []).append(run_)
    return list(groups.values())


def describe_line(runs, knot_columns):
    left = min(r[1] for r in runs)
    right = max(r[2] for r in runs)

    def rows_at(x):
        ys = [y for y, x0, x1 in runs if x0 <= x <= x1]
        return min(ys), max(ys)

    knots = []
    for x in knot_columns:
        # A pixel inside the line's ends: the end column of a turned line is
        # a corner that thresholds differently on the full page.
        x = min(max(x, left + 1), right - 1)
        top, bottom = rows_at(x)
        knots.append([x, top, bottom])
    return {'left': left, 'right': right, 'knots': knots}


def component_width(runs):
    return max(r[2] for r in runs) - min(r[1] for r in runs) + 1


def measure_staves(page, pgm):
    w, h, pixels = read_pgm(pgm)
    # Only staff lines are drawn: an eighth of the page keeps specks out and
    # the lines of a short last system in.
    lines = [c for c in line_components(w, h, pixels) if component_width(c) > w // 8]
    lines.sort(key=lambda c: sum(r[0] for r in c) / len(c))
    total = len(page['staves']) * len(page['systems'])
    if len(lines) != 5 * total:
        sys.exit('%s: %d staff lines found, %d expected' % (pgm, len(lines), 5 * total))
    staves = []
    for s in range(total):
        group = lines[5 * s:5 * s + 5]
        left = min(min(r[1] for r in c) for c in group)
        right = max(max(r[2] for r in c) for c in group)
        columns = [left + (right - left) * k // 16 for k in range(17)]
        described = [describe_line(c, columns) for c in group]
        middle = [(k[8][1] + k[8][2]) / 2 for k in (line['knots'] for line in described)]
        staves.append({
            'system': s // len(page['staves']),
            'left': left,
            'right': right,
            'spacing': round((middle[4] - middle[0]) / 4, 2),
            'lines': described,
        })
    return w, h, staves


def measure_beams(pgm, dpi):
    """The level beams at least an inch long, on the engraving of beams and
    stems (a beam is drawn only with its stems): the rows of each whose runs
    are that long, their ends and their top and bottom row."""
    w, h, pixels = read_pgm(pgm)
    beams = []
    for c in line_components(w, h, pixels):
        rows = [r for r in c if r[2] - r[1] + 1 >= dpi]
        if rows:
            beams.append({'left': min(r[1] for r in rows), 'right': max(r[2] for r in rows),
                          'top': min(r[0] for r in rows), 'bottom': max(r[0] for r in rows)})
    beams.sort(key=lambda b: (b['top'], b['left']))
    return beams


def make_page(page, work):
    name = page['name']
    with open(os.path.join(OUT, name + '.ly'), 'w') as f:
        f.write(lilypond_source(page))
    engraved = {}
    for suffix, dpi, degrees in VARIANTS:
        if degrees and page.get('level_only'):
            continue
        if dpi not in engraved:
            base = '%s-%d' % (name, dpi)
            engraved[dpi] = {'full': engrave(lilypond_source(page), work, base, dpi),
                             'lines': engrave(lilypond_source(page, 'StaffSymbol'), work, base + '-lines', dpi)}
            if page.get('beams'):
                engraved[dpi]['beams'] = engrave(lilypond_source(page, 'Beam Stem'), work, base + '-beams', dpi)
        variant = '%s-%s' % (name, suffix)
        page_pgm = level_pgm(engraved[dpi]['full'], work, variant, degrees)
        w, h, staves = measure_staves(page, level_pgm(engraved[dpi]['lines'], work, variant + '-lines', degrees))
        run(['convert', page_pgm, '-type', 'bilevel', '-compress', 'Group4', '-units', 'PixelsPerInch',
             '-density', str(dpi), os.path.join(OUT, variant + '.tif')])
        facts = {
            'image': variant + '.tif',
            'source': name + '.ly',
            'dpi': dpi,
            'rotation': degrees,
            'width': w,
            'height': h,
            'systems': [dict({'staves': len(page['staves']), 'measures': len(bars), 'barlines': bars},
                             **SYSTEM_GROUPS[page['group']])
                        for bars in page['systems']],
            'staves': staves,
        }
        if page.get('rests'):
            facts['rests'] = page['rests']
        if page.get('beams'):
            beams_pgm = level_pgm(engraved[dpi]['beams'], work, variant + '-beams', degrees)
            facts['beams'] = measure_beams(beams_pgm, dpi)
        with open(os.path.join(OUT, variant + '.json'), 'w') as f:
            json.dump(facts, f, separators=(',', ':'))
            f.write('\n')


# Key-signature pages: per clef, one staff a system, each opening with one
# key from seven flats to seven sharps and changing in its third measure to
# a key whose naturals cancel the old one.
KEY_CLEFS = {'treble': "c''4 d'' e'' f''", 'bass': "c4 d e f", 'alto': "c'4 d' e' f'", 'tenor': "a4 b c' d'"}
KEY_TONICS = {-7: 'ces', -6: 'ges', -5: 'des', -4: 'as', -3: 'es', -2: 'bes', -1: 'f', 0: 'c', 1: 'g', 2: 'd',
              3: 'a', 4: 'e', 5: 'b', 6: 'fis', 7: 'cis'}
# The measures are moved to each key's scale (so that no note needs an
# accidental), at most a fifth either way.
KEY_TRANSPOSE = {-7: 'ces', -6: 'ges,', -5: 'des', -4: 'as,', -3: 'es', -2: 'bes,', -1: 'f', 0: 'c', 1: 'g,',
                 2: 'd', 3: 'a,', 4: 'e', 5: 'b,', 6: 'fis', 7: 'cis'}
# Each page: (first key, changed key) per system.
KEY_PAGES = {'flats': [(-7, 2), (-6, 0), (-5, -1), (-4, 3), (-3, 0), (-2, 1), (-1, 0), (0, -3)],
             'sharps': [(1, 0), (2, -1), (3, 0), (4, -2), (5, 1), (6, 0), (7, -4)]}


def key_page_source(clef, keys, only_grobs=None):
    """One score a system, so that no key carries over a line's end (no
    courtesy signature, no naturals at a line's start)."""
    bar = KEY_CLEFS[clef]
    scores = []
    for first, changed in keys:
        scores.append('\\score {\n  \\new Staff { \\clef %s \\time 4/4 '
                      '\\key %s \\major \\transpose c %s { %s %s } '
                      '\\key %s \\major \\transpose c %s { %s %s } \\bar "|." }\n  \\layout { }\n}'
                      % (clef, KEY_TONICS[first], KEY_TRANSPOSE[first], bar, bar, KEY_TONICS[changed],
                         KEY_TRANSPOSE[changed], bar, bar))
    return '\n'.join([
        '\\version "2.24.0"',
        '#(set-default-paper-size "letter")',
        '\\header { tagline = ##f }',
        '\\paper { indent = 0 print-page-number = ##f ragged-right = ##t }',
        ONLY_GROB % only_grobs if only_grobs else '',
    ] + scores + [''])


def ink_ranges_in_band(w, pixels, top, bottom):
    """The column ranges with ink between rows top and bottom, left to right,
    ranges less than a few pixels apart joined."""
    columns = [x for x in range(w) if any(pixels[y * w + x] == 0 for y in range(max(top, 0), bottom))]
    ranges = []
    for x in columns:
        if ranges and x - ranges[-1][1] <= 12:
            ranges[-1][1] = x
        else:
            ranges.append([x, x])
    return ranges


# The key pages have a folder of their own: the staff finder's tests take
# every page in the main folder.
KEY_OUT = os.path.join(OUT, 'keys')


def make_key_page(clef, kind, keys, work, dpi=300):
    name = 'keys-%s-%s' % (clef, kind)
    with open(os.path.join(KEY_OUT, name + '.ly'), 'w') as f:
        f.write(key_page_source(clef, keys))
    full = engrave(key_page_source(clef, keys), work, name, dpi)
    lines_png = engrave(key_page_source(clef, keys, 'StaffSymbol'), work, name + '-lines', dpi)
    keys_png = engrave(key_page_source(clef, keys, 'KeySignature'), work, name + '-keys', dpi)
    cancel_png = engrave(key_page_source(clef, keys, 'KeyCancellation'), work, name + '-cancel', dpi)
    clef_png = engrave(key_page_source(clef, keys, 'Clef'), work, name + '-clef', dpi)
    page = {'staves': [clef], 'systems': [['|', '|', '|', '|']] * len(keys)}
    w, h, staves = measure_staves(page, level_pgm(lines_png, work, name + '-lines', 0))
    _, _, key_pixels = read_pgm(level_pgm(keys_png, work, name + '-keys', 0))
    _, _, cancel_pixels = read_pgm(level_pgm(cancel_png, work, name + '-cancel', 0))
    _, _, clef_pixels = read_pgm(level_pgm(clef_png, work, name + '-clef', 0))
    for staff, (first, changed) in zip(staves, keys):
        top = staff['lines'][0]['knots'][8][1]
        bottom = staff['lines'][4]['knots'][8][2]
        reach = int(2 * (bottom - top) / 4)
        signs = ink_ranges_in_band(w, key_pixels, top - reach, bottom + reach)
        cancels = ink_ranges_in_band(w, cancel_pixels, top - reach, bottom + reach)
        staff['clef'] = clef
        staff['clef_range'] = ink_ranges_in_band(w, clef_pixels, top - reach, bottom + reach)[0]
        staff['key'] = first
        staff['key_range'] = signs[0] if first else None
        # The changed key's signature follows its naturals.
        later = [r for r in signs if cancels and r[0] > cancels[0][1]] or signs[1:] or signs
        staff['change'] = {'key': changed, 'range': later[0] if changed else None,
                           'naturals': cancels[0] if cancels else None}
    run(['convert', level_pgm(full, work, name, 0), '-type', 'bilevel', '-compress', 'Group4', '-units',
         'PixelsPerInch', '-density', str(dpi), os.path.join(KEY_OUT, name + '.tif')])
    facts = {'image': name + '.tif', 'source': name + '.ly', 'dpi': dpi, 'rotation': 0, 'width': w, 'height': h,
             'systems': [{'staves': 1, 'measures': 4, 'barlines': ['|', '|', '|', '|.']} for _ in keys],
             'staves': staves}
    with open(os.path.join(KEY_OUT, name + '.json'), 'w') as f:
        json.dump(facts, f, separators=(',', ':'))
        f.write('\n')


# Clef pages: per staff size, one staff a system, each opening with one of
# the clefs and, except the percussion staff, changing clef inside its
# second measure. Written under pages/clefs, 300 dpi.
CLEF_OUT = os.path.join(OUT, 'clefs')
CLEF_SIZES = (16, 20, 24)
CLEF_MUSIC = {'treble': "c''4 b' a' g'", 'bass': "c4 d e f", 'alto': "c'4 d' e' f'", 'tenor': "a4 b c' d'",
              'mezzosoprano': "a'4 g' f' e'", 'percussion': "c'4 c' c' c'"}
# The clef each staff changes to inside its second measure (None: no change).
CLEF_CHANGES = {'treble': 'bass', 'bass': 'treble', 'alto': 'treble', 'tenor': 'bass', 'mezzosoprano': 'treble',
                'percussion': None}


def clef_page_source(size, only_grobs=None):
    scores = []
    for clef, changed in CLEF_CHANGES.items():
        bar = CLEF_MUSIC[clef]
        half = ' '.join(bar.split()[:2])
        if changed:
            later = CLEF_MUSIC[changed].split()
            change = '%s \\clef %s %s4 %s' % (half, changed, later[2].rstrip('4'), later[3])
            rest = CLEF_MUSIC[changed]
        else:
            change = bar
            rest = bar
        scores.append('\\score {\n  \\new Staff { \\clef %s \\time 4/4 %s | %s | %s | %s \\bar "|." }\n'
                      '  \\layout { }\n}' % (clef, bar, change, rest, rest))
    return '\n'.join([
        '\\version "2.24.0"',
        '#(set-default-paper-size "letter")',
        '#(set-global-staff-size %d)' % size,
        '\\header { tagline = ##f }',
        '\\paper { indent = 0 print-page-number = ##f ragged-right = ##t }',
        ONLY_GROB % only_grobs if only_grobs else '',
    ] + scores + [''])


def make_clef_page(size, work, dpi=300):
    name = 'clefs-%d' % size
    with open(os.path.join(CLEF_OUT, name + '.ly'), 'w') as f:
        f.write(clef_page_source(size))
    full = engrave(clef_page_source(size), work, name, dpi)
    lines_png = engrave(clef_page_source(size, 'StaffSymbol'), work, name + '-lines', dpi)
    clef_png = engrave(clef_page_source(size, 'Clef'), work, name + '-clef', dpi)
    page = {'staves': ['treble'], 'systems': [['|', '|', '|', '|']] * len(CLEF_CHANGES)}
    w, h, staves = measure_staves(page, level_pgm(lines_png, work, name + '-lines', 0))
    _, _, clef_pixels = read_pgm(level_pgm(clef_png, work, name + '-clef', 0))
    for staff, (clef, changed) in zip(staves, CLEF_CHANGES.items()):
        top = staff['lines'][0]['knots'][8][1]
        bottom = staff['lines'][4]['knots'][8][2]
        reach = int(2 * (bottom - top) / 4)
        ranges = ink_ranges_in_band(w, clef_pixels, top - reach, bottom + reach)
        staff['clef'] = clef
        staff['clef_range'] = ranges[0]
        staff['changes'] = [{'clef': changed, 'range': r} for r in ranges[1:2]] if changed else []
    run(['convert', level_pgm(full, work, name, 0), '-type', 'bilevel', '-compress', 'Group4', '-units',
         'PixelsPerInch', '-density', str(dpi), os.path.join(CLEF_OUT, name + '.tif')])
    facts = {'image': name + '.tif', 'source': name + '.ly', 'dpi': dpi, 'rotation': 0, 'width': w, 'height': h,
             'size': size, 'staves': staves}
    with open(os.path.join(CLEF_OUT, name + '.json'), 'w') as f:
        json.dump(facts, f, separators=(',', ':'))
        f.write('\n')


def make_clef_pages(work):
    os.makedirs(CLEF_OUT, exist_ok=True)
    for size in CLEF_SIZES:
        make_clef_page(size, work)



# Time-signature pages: per staff size a page of systems of one, two and
# three staves and one of four and five staves, each a score of its own (no
# courtesy signature at a line's end), opening with a meter and changing to
# another in its third measure; over a size's five systems every meter opens
# a system once and is changed to once. Written under pages/times, 300 dpi.
TIME_OUT = os.path.join(OUT, 'times')
TIME_SIZES = (16, 20, 24)
TIME_PAGES = (('a', (1, 2, 3)), ('b', (4, 5)))
# Name, LilyPond setting, notes of one measure (dotted quarters in the
# eighths' meters, so that a size-24 system stays on one line).
TIME_METERS = (
    ('2/4', '\\numericTimeSignature \\time 2/4', "c''4 d''"),
    ('3/4', '\\numericTimeSignature \\time 3/4', "c''4 d'' e''"),
    ('4/4', '\\numericTimeSignature \\time 4/4', "c''4 d'' e'' f''"),
    ('2/2', '\\numericTimeSignature \\time 2/2', "c''2 d''"),
    ('3/8', '\\numericTimeSignature \\time 3/8', "c''4."),
    ('6/8', '\\numericTimeSignature \\time 6/8', "c''4. d''"),
    ('9/8', '\\numericTimeSignature \\time 9/8', "c''4. d'' e''"),
    ('12/8', '\\numericTimeSignature \\time 12/8', "c''4. d'' e'' f''"),
    ('C', '\\defaultTimeSignature \\time 4/4', "c''4 d'' e'' f''"),
    ('cut', '\\defaultTimeSignature \\time 2/2', "c''2 d''"),
)


def time_page_systems(size, part):
    """The (staves, opening meter, changed meter) of each system of a page:
    the size's five systems take the meters in a turn of their own."""
    turn = TIME_SIZES.index(size)
    systems = []
    k = 0
    for name, counts in TIME_PAGES:
        for staves in counts:
            first = (2 * k + turn) % len(TIME_METERS)
            changed = (2 * k + 1 + turn) % len(TIME_METERS)
            if name == part:
                systems.append((staves, first, changed))
            k += 1
    return systems


def time_page_source(size, part, only_grobs=None):
    scores = []
    for staves, first, changed in time_page_systems(size, part):
        _, set_first, bar_first = TIME_METERS[first]
        _, set_changed, bar_changed = TIME_METERS[changed]
        staff = ('\\new Staff { \\clef treble %s %s | %s | %s %s | %s \\bar "|." }'
                 % (set_first, bar_first, bar_first, set_changed, bar_changed, bar_changed))
        scores.append('\\score {\n  \\new StaffGroup << %s >>\n  \\layout { }\n}' % ' '.join([staff] * staves))
    return '\n'.join([
        '\\version "2.24.0"',
        '#(set-default-paper-size "letter")',
        '#(set-global-staff-size %d)' % size,
        '\\header { tagline = ##f }',
        '\\paper { indent = 0 print-page-number = ##f ragged-right = ##t }',
        ONLY_GROB % only_grobs if only_grobs else '',
    ] + scores + [''])


def make_time_page(size, part, work, dpi=300):
    name = 'times-%d-%s' % (size, part)
    systems = time_page_systems(size, part)
    with open(os.path.join(TIME_OUT, name + '.ly'), 'w') as f:
        f.write(time_page_source(size, part))
    full = engrave(time_page_source(size, part), work, name, dpi)
    lines_png = engrave(time_page_source(size, part, 'StaffSymbol'), work, name + '-lines', dpi)
    time_png = engrave(time_page_source(size, part, 'TimeSignature'), work, name + '-time', dpi)
    page = {'staves': ['treble'], 'systems': [['|', '|', '|', '|']] * sum(n for n, _, _ in systems)}
    w, h, staves = measure_staves(page, level_pgm(lines_png, work, name + '-lines', 0))
    _, _, time_pixels = read_pgm(level_pgm(time_png, work, name + '-time', 0))
    facts_systems = []
    s = 0
    for k, (count, first, changed) in enumerate(systems):
        facts_systems.append({'staves': count, 'measures': 4, 'barlines': ['|', '|', '|', '|.'],
                              'time': TIME_METERS[first][0], 'change': TIME_METERS[changed][0]})
        for staff in staves[s:s + count]:
            top = staff['lines'][0]['knots'][8][1]
            bottom = staff['lines'][4]['knots'][8][2]
            ranges = ink_ranges_in_band(w, time_pixels, top, bottom + 1)
            staff['system'] = k
            staff['clef'] = 'treble'
            staff['time'] = TIME_METERS[first][0]
            staff['time_range'] = ranges[0]
            staff['change'] = {'time': TIME_METERS[changed][0], 'range': ranges[1]}
        s += count
    run(['convert', level_pgm(full, work, name, 0), '-type', 'bilevel', '-compress', 'Group4', '-units',
         'PixelsPerInch', '-density', str(dpi), os.path.join(TIME_OUT, name + '.tif')])
    facts = {'image': name + '.tif', 'source': name + '.ly', 'dpi': dpi, 'rotation': 0, 'width': w, 'height': h,
             'size': size, 'systems': facts_systems, 'staves': staves}
    with open(os.path.join(TIME_OUT, name + '.json'), 'w') as f:
        json.dump(facts, f, separators=(',', ':'))
        f.write('\n')


def make_time_pages(work):
    os.makedirs(TIME_OUT, exist_ok=True)
    for size in TIME_SIZES:
        for part, _ in TIME_PAGES:
            make_time_page(size, part, work)

# Pages for the staff finder of staves that need not have five lines (the
# recognition setting "Recognize tablature, percussion and/or split systems"):
# written under pages/nonstandard, 300 dpi only. Each page is a whole
# LilyPond source ('%(layout)s' marks where the lines-only engraving puts its
# layout, '%(rule)s' the colour of a drawn rule, white on that engraving);
# 'staves' gives each staff's line count in reading order (top to bottom,
# left to right) and 'split' its split fragment (1 left, 0x10 right, 0
# none). 'rules' counts the lone horizontal rules drawn between scores.
NONSTANDARD_OUT = os.path.join(OUT, 'nonstandard')
NONSTANDARD_HEAD = ('\\version "2.24.0"\n#(set-default-paper-size "letter")\n\\header { tagline = ##f }\n'
                    '\\paper { indent = 0 print-page-number = ##f ragged-last = ##f }\n')
NONSTANDARD_MELODY = "c'4 e' g' c'' | d''8 c'' b' a' g'2 | e'4. f'8 g'4 a' | b'2 c''4 r |"
NONSTANDARD_BASS = "e,4 a, d g | a,2 e, | g4 d a, e, | d2 a, |"
NONSTANDARD_PAGES = [
    {
        # A melody staff over its six-line tablature, and a four-string bass
        # tablature under them.
        'name': 'tablature',
        'staves': [5, 6, 4] * 3,
        'split': [0] * 9,
        'rules': 0,
        'source': NONSTANDARD_HEAD + r'''
music = { \repeat unfold 3 { MELODY \break } }
bass = { \repeat unfold 3 { BASS \break } }
\score {
  <<
    \new Staff { \clef "treble_8" \music }
    \new TabStaff { \music }
    \new TabStaff \with { stringTunings = #bass-tuning } { \bass }
  >>
  \layout { %(layout)s }
}
''',
    },
    {
        # A drum part on one line under a melody staff: notes on the line
        # and above it.
        'name': 'drum-line',
        'staves': [5, 1] * 3,
        'split': [0] * 6,
        'rules': 0,
        'source': NONSTANDARD_HEAD + r'''
\score {
  <<
    \new Staff { \repeat unfold 3 { MELODY \break } }
    \new Staff \with { \override StaffSymbol.line-count = #1 } {
      \clef percussion \stemUp
      \repeat unfold 3 { b'4 d'' b' d'' | b'8 b' d''4 b' d'' | b'4 b' d''2 | b'4 d'' d'' r | \break }
    }
  >>
  \layout { %(layout)s }
}
''',
    },
    {
        # A horizontal rule across the page between two scores, nothing
        # above or below it.
        'name': 'lone-rule',
        'staves': [5] * 4,
        'split': [0] * 4,
        'rules': 1,
        'source': NONSTANDARD_HEAD + r'''
\score { { \repeat unfold 2 { MELODY \break } } \layout { %(layout)s } }
\markup { \vspace #4 }
\markup { \with-color #%(rule)s \override #'(thickness . 3) \draw-hline }
\markup { \vspace #4 }
\score { { \repeat unfold 2 { MELODY \break } } \layout { %(layout)s } }
''',
    },
    {
        # Two full systems, then a short system with its coda fragment
        # beside it on the same rows.
        'name': 'coda-fragment',
        'staves': [5, 5, 5, 5, 5, 5, 5, 5],
        'split': [0, 0, 0, 0, 1, 0x10, 1, 0x10],
        'rules': 0,
        'source': NONSTANDARD_HEAD + r'''
\score {
  \new PianoStaff << \new Staff { \repeat unfold 2 { MELODY \break } }
                     \new Staff { \clef bass \repeat unfold 2 { c4 e g c' | g,1 | c2 e | f1 | \break } } >>
  \layout { %(layout)s }
}
\markup { \vspace #3 }
\markup {
  \fill-line {
    \score {
      \new PianoStaff << \new Staff { MELODY \bar "||" } \new Staff { \clef bass c4 e g c' | g,1 | c2 e | f1 | } >>
      \layout { line-width = 110\mm indent = 0 %(layout)s }
    }
    \score {
      \new PianoStaff << \new Staff { \mark \markup \musicglyph "scripts.coda" c''2 g' | c''1 \bar "|." }
                         \new Staff { \clef bass c2 g, | c1 } >>
      \layout { line-width = 55\mm indent = 0 %(layout)s }
    }
  }
}
''',
    },
    {
        # Two staves of one system whose lines are evenly spaced across
        # both: the gap between the staves is one staff space.
        'name': 'touching-staves',
        'staves': [5, 5] * 3,
        'split': [0] * 6,
        'rules': 0,
        'source': NONSTANDARD_HEAD + r'''
\score {
  \new StaffGroup \with {
    \override StaffGrouper.staff-staff-spacing =
      #'((basic-distance . 5) (minimum-distance . 5) (padding . -100) (stretchability . 0))
  } << \new Staff { \repeat unfold 3 { b'4 a' b' c'' | b'2 a' | c''4 b' a' b' | a'1 | \break } }
       \new Staff { \clef bass \repeat unfold 3 { d4 c d e | d2 c | e4 d c d | c1 | \break } } >>
  \layout { %(layout)s }
}
''',
    },
]

# The layout of the lines-only engraving: every grob but the staff lines
# transparent (inside \layout { } of each score, markup scores included).
ONLY_STAFF_LINES_LAYOUT = r'''
  \context {
    \Score
    \consists #(lambda (context)
      (make-engraver
        (acknowledgers
          ((grob-interface engraver grob source-engraver)
            (if (not (eq? (grob::name grob) 'StaffSymbol))
                (ly:grob-set-property! grob 'transparent #t))))))
  }
'''


def nonstandard_source(page, layout, rule):
    source = page['source'].replace('MELODY', NONSTANDARD_MELODY).replace('BASS', NONSTANDARD_BASS)
    return source % {'layout': layout, 'rule': rule}


def nonstandard_staves(page, pgm):
    """The staves of the lines-only engraving in reading order: the staff
    lines clustered by their ends, split where a gap passes two and a half
    smallest ones (tablature lines stand wider than a staff's), and a run of more lines than the next staff has cut at
    that staff's count (staves that touch)."""
    w, h, pixels = read_pgm(pgm)
    lines = [c for c in line_components(w, h, pixels) if component_width(c) > w // 8]
    clusters = {}
    for c in lines:
        key = (min(r[1] for r in c) // 40, max(r[2] for r in c) // 40)
        clusters.setdefault(key, []).append(c)
    groups = []
    for cluster in clusters.values():
        cluster.sort(key=lambda c: sum(r[0] for r in c) / len(c))
        rows = [sum(r[0] for r in c) / len(c) for c in cluster]
        gaps = [b - a for a, b in zip(rows, rows[1:])]
        smallest = min(gaps) if gaps else 0
        current = [cluster[0]]
        for c, gap in zip(cluster[1:], gaps):
            if gap > 2.5 * smallest:
                groups.append(current)
                current = []
            current.append(c)
        groups.append(current)
    # Reading order: by rows, fragments of one row (tops within 50 pixels)
    # left to right.
    groups.sort(key=lambda g: min(r[0] for r in g[0]))
    rows_ = []
    for g in groups:
        if rows_ and min(r[0] for r in g[0]) - min(r[0] for r in rows_[-1][0][0]) < 50:
            rows_[-1].append(g)
        else:
            rows_.append([g])
    groups = [g for row in rows_ for g in sorted(row, key=lambda g: min(r[1] for r in g[0]))]
    staves = []
    expected = list(page['staves'])
    for group in groups:
        while group:
            if not expected:
                sys.exit('%s: more staff lines than the page has staves' % pgm)
            n = expected.pop(0)
            if len(group) < n:
                sys.exit('%s: a staff of %d lines, %d expected' % (pgm, len(group), n))
            staves.append(group[:n])
            group = group[n:]
    if expected:
        sys.exit('%s: %d staves missing' % (pgm, len(expected)))
    described = []
    for group, split in zip(staves, page['split']):
        left = min(min(r[1] for r in c) for c in group)
        right = max(max(r[2] for r in c) for c in group)
        columns = [left + (right - left) * k // 16 for k in range(17)]
        described.append({'line_count': len(group), 'split': split, 'left': left, 'right': right,
                          'lines': [describe_line(c, columns) for c in group]})
    return w, h, described


def make_nonstandard_page(page, work):
    name = page['name']
    with open(os.path.join(NONSTANDARD_OUT, name + '.ly'), 'w') as f:
        f.write(nonstandard_source(page, '', 'black'))
    full = engrave(nonstandard_source(page, '', 'black'), work, name, 300)
    only_lines = engrave(nonstandard_source(page, ONLY_STAFF_LINES_LAYOUT, 'white'), work, name + '-lines', 300)
    page_pgm = level_pgm(full, work, name, 0)
    w, h, staves = nonstandard_staves(page, level_pgm(only_lines, work, name + '-lines', 0))
    run(['convert', page_pgm, '-type', 'bilevel', '-compress', 'Group4', '-units', 'PixelsPerInch', '-density',
         '300', os.path.join(NONSTANDARD_OUT, name + '-300.tif')])
    facts = {'image': name + '-300.tif', 'source': name + '.ly', 'dpi': 300, 'width': w, 'height': h,
             'rules': page['rules'], 'staves': staves}
    with open(os.path.join(NONSTANDARD_OUT, name + '-300.json'), 'w') as f:
        json.dump(facts, f, separators=(',', ':'))
        f.write('\n')


# The dynamics page: a piano grand staff, four systems of four measures;
# dynamics between the staves (under the treble) in the first two systems
# and under the bass in the last two, rests in the treble of the second,
# pedal marks under the bass of the last. Written to pages/dynamics/ at 300
# dpi; the facts give each mark's, rest's and pedal mark's box, measured on
# engravings of only those grobs.
DYNAMICS_OUT = os.path.join(OUT, 'dynamics')
DYNAMICS_MARKS = ['p', 'pp', 'mp', 'mf', 'f', 'ff', 'fp', 'sf', 'sfz', 'ppp']
DYNAMICS_REST_MUSIC = "r8 c''8 c''4 r2 | c''2 r2 | r1"
DYNAMICS_RESTS = ['r8', 'r2', 'r2', 'r1']
DYNAMICS_PLAIN = {'treble': "e''1", 'bass': 'c1'}


def dynamics_measures(marks, pitch):
    """Two half notes a measure, each with the next mark."""
    notes = ['%s2\\%s' % (pitch, mark) for mark in marks]
    return ' | '.join(' '.join(notes[i:i + 2]) for i in range(0, len(notes), 2))


def dynamics_page_systems():
    """Per system the music of (treble, bass) and where its marks are."""
    first, rest = DYNAMICS_MARKS[:8], DYNAMICS_MARKS[8:]
    pedals = "c2\\sustainOn c2\\sustainOff | c2\\sustainOn c2\\sustainOff | c1"
    return [
        (dynamics_measures(first, "c''"), ' | '.join([DYNAMICS_PLAIN['bass']] * 4), 'treble', first),
        (dynamics_measures(rest, "c''") + ' | ' + DYNAMICS_REST_MUSIC,
         ' | '.join([DYNAMICS_PLAIN['bass']] * 4), 'treble', rest),
        (' | '.join([DYNAMICS_PLAIN['treble']] * 4), dynamics_measures(first, 'c'), 'bass', first),
        (' | '.join([DYNAMICS_PLAIN['treble']] * 4), dynamics_measures(rest, 'c') + ' | ' + pedals, 'bass', rest),
    ]


def piano_page_source(treble_lines, bass_lines, only_grobs=None):
    """A grand staff in 4/4 on a letter page, one line of each list per system."""
    treble = ' \\break '.join(treble_lines)
    bass = ' \\break '.join(bass_lines)
    music = ('\\new PianoStaff <<\n    \\new Staff { \\clef treble \\time 4/4 %s \\bar "|." }\n'
             '    \\new Staff { \\clef bass \\time 4/4 %s \\bar "|." }\n  >>' % (treble, bass))
    return '\n'.join([
        '\\version "2.24.0"',
        '#(set-default-paper-size "letter")',
        '\\header { tagline = ##f }',
        '\\paper { indent = 0 print-page-number = ##f ragged-last = ##f }',
        ONLY_GROB % only_grobs if only_grobs else '',
        '\\score {\n  %s\n  \\layout { }\n}' % music,
        '',
    ])


def dynamics_page_source(only_grobs=None):
    systems = dynamics_page_systems()
    return piano_page_source([t for t, _, _, _ in systems], [b for _, b, _, _ in systems], only_grobs)


def join_boxes(boxes, gap, row_gap=0):
    """Boxes [left, top, right, bottom] (inclusive) joined while two lie
    within gap pixels of each other side by side and within row_gap rows
    of each other (0: sharing rows)."""
    boxes = [list(b) for b in boxes]
    merged = True
    while merged:
        merged = False
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                a, b = boxes[i], boxes[j]
                if a[0] - gap <= b[2] and b[0] - gap <= a[2] and a[1] - row_gap <= b[3] and b[1] - row_gap <= a[3]:
                    boxes[i] = [min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3])]
                    del boxes[j]
                    merged = True
                    break
            if merged:
                break
    return boxes


def ink_clusters(pgm, gap):
    """The boxes of ink groups: components whose boxes lie within gap pixels
    of each other side by side and share rows, as [left, top, right, bottom]
    (inclusive)."""
    w, h, pixels = read_pgm(pgm)
    return join_boxes([[min(r[1] for r in c), min(r[0] for r in c), max(r[2] for r in c), max(r[0] for r in c)]
                       for c in line_components(w, h, pixels)], gap)


def system_of(box, staves):
    """The system whose staves' rows lie nearest the box's middle row."""
    middle = (box[1] + box[3]) / 2

    def distance(staff):
        top = staff['lines'][0]['knots'][8][1]
        bottom = staff['lines'][4]['knots'][8][2]
        return 0 if top <= middle <= bottom else min(abs(middle - top), abs(middle - bottom))

    return staves[min(range(len(staves)), key=lambda i: distance(staves[i]))]['system']


def boxes_by_system(pgm, gap, staves, count):
    found = {}
    for box in ink_clusters(pgm, gap):
        found.setdefault(system_of(box, staves), []).append(box)
    for boxes in found.values():
        boxes.sort(key=lambda b: b[0])
    if sum(len(b) for b in found.values()) != count:
        sys.exit('%s: %d ink groups found, %d expected' % (pgm, sum(len(b) for b in found.values()), count))
    return found


def make_dynamics_page(work):
    os.makedirs(DYNAMICS_OUT, exist_ok=True)
    name = 'dynamics'
    systems = dynamics_page_systems()
    with open(os.path.join(DYNAMICS_OUT, name + '.ly'), 'w') as f:
        f.write(dynamics_page_source())
    page_pgm = level_pgm(engrave(dynamics_page_source(), work, name, 300), work, name, 0)
    layout = {'staves': ['treble', 'bass'], 'systems': [[]] * len(systems)}
    w, h, staves = measure_staves(layout, level_pgm(engrave(dynamics_page_source('StaffSymbol'), work,
                                                            name + '-lines', 300), work, name + '-lines', 0))
    gap = round(staves[0]['spacing'])
    only = {}
    for grob in ('DynamicText', 'Rest', 'SustainPedal'):
        only[grob] = level_pgm(engrave(dynamics_page_source(grob), work, name + '-' + grob, 300), work,
                               name + '-' + grob, 0)
    marks = []
    found = boxes_by_system(only['DynamicText'], gap, staves, 2 * len(DYNAMICS_MARKS))
    for s, (_, _, where, names) in enumerate(systems):
        staff = 2 * s + (0 if where == 'treble' else 1)
        for mark, box in zip(names, found.get(s, [])):
            marks.append({'mark': mark, 'staff': staff, 'box': box})
    rests = []
    found = boxes_by_system(only['Rest'], gap, staves, len(DYNAMICS_RESTS))
    for duration, box in zip(DYNAMICS_RESTS, found.get(1, [])):
        rests.append({'rest': duration, 'staff': 2, 'box': box})
    pedals = []
    found = boxes_by_system(only['SustainPedal'], gap, staves, 4)
    for mark, box in zip(['Ped', '*', 'Ped', '*'], found.get(3, [])):
        pedals.append({'pedal': mark, 'staff': 7, 'box': box})
    run(['convert', page_pgm, '-type', 'bilevel', '-compress', 'Group4', '-units', 'PixelsPerInch', '-density',
         '300', os.path.join(DYNAMICS_OUT, name + '-300.tif')])
    facts = {'image': name + '-300.tif', 'source': name + '.ly', 'dpi': 300, 'width': w, 'height': h,
             'staves': staves, 'marks': marks, 'rests': rests, 'pedals': pedals}
    with open(os.path.join(DYNAMICS_OUT, name + '-300.json'), 'w') as f:
        json.dump(facts, f, separators=(',', ':'))
        f.write('\n')


MARKS_OUT = os.path.join(OUT, 'marks')
# Two piano systems of four measures: the dynamics between the staves under
# the treble's notes (two a measure), fingerings over treble notes (enough
# of three digits for a page's fingerings to be believed), \repeat
# percent measures in both staves and pedal marks under the bass. Per
# system the music of (treble, bass); a measure-repeat sign stands in the
# measures of MARKS_REPEATS (system, staff in it, measure from 1).
MARKS_DYNAMICS = ['p', 'pp', 'mp', 'mf', 'f', 'ff', 'sf', 'sfz', 'fp']
MARKS_SYSTEMS = [
    ("c''2-1\\p c''-2\\pp | c''2-3\\mp c''-1\\mf | c''2-2\\f c''-3\\ff | c''2-1\\sf c''-2\\sfz",
     "c2\\sustainOn c\\sustainOff | \\repeat percent 2 { c4 e g e } | c2\\sustainOn c\\sustainOff"),
    ("c''4-1 d''-2 e''-3 f''-4 | \\repeat percent 2 { g''4-5 f''-4 e''-3 d''-2 } | c''2\\fp c''",
     "\\repeat percent 2 { g,4 b, d b, } | \\repeat percent 2 { c1 }"),
]
MARKS_REPEATS = [(0, 1, 3), (1, 0, 3), (1, 1, 2), (1, 1, 4)]
MARKS_FINGERS = [1, 2, 3, 1, 2, 3, 1, 2, 1, 2, 3, 4, 5, 4, 3, 2]
MARKS_PEDALS = ['Ped', '*', 'Ped', '*']


def marks_page_source(only_grobs=None):
    return piano_page_source([t for t, _ in MARKS_SYSTEMS], [b for _, b in MARKS_SYSTEMS], only_grobs)


def make_marks_page(work):
    """Tests/data/pages/marks/marks-300.tif with its facts: the staves, and
    per dynamics mark, pedal mark, fingering and measure-repeat sign its box
    [left, top, right, bottom] (inclusive) and page staff, each measured on
    an engraving of only those grobs (a mark's letters joined by nearness);
    a measure-repeat sign also gives its system and measure."""
    os.makedirs(MARKS_OUT, exist_ok=True)
    name = 'marks'
    with open(os.path.join(MARKS_OUT, name + '.ly'), 'w') as f:
        f.write(marks_page_source())
    page_pgm = level_pgm(engrave(marks_page_source(), work, name, 300), work, name, 0)
    layout = {'staves': ['treble', 'bass'], 'systems': [[]] * len(MARKS_SYSTEMS)}
    w, h, staves = measure_staves(layout, level_pgm(engrave(marks_page_source('StaffSymbol'), work,
                                                            name + '-lines', 300), work, name + '-lines', 0))
    gap = round(staves[0]['spacing'])

    def grob_boxes(grob, count):
        pgm = level_pgm(engrave(marks_page_source(grob), work, name + '-' + grob, 300), work, name + '-' + grob, 0)
        boxes = ink_clusters(pgm, gap)
        if len(boxes) != count:
            sys.exit('%s: %d %s found, %d expected' % (name, len(boxes), grob, count))
        # Reading order: system by system (its first staff's top), then left to right.
        return sorted(boxes, key=lambda b: (staves[nearest_staff(staves, (b[1] + b[3]) // 2)]['system'], b[0]))

    def staff_of(box):
        return nearest_staff(staves, (box[1] + box[3]) // 2)

    dynamics = [{'mark': m, 'staff': staff_of(b), 'box': b}
                for m, b in zip(MARKS_DYNAMICS, grob_boxes('DynamicText', len(MARKS_DYNAMICS)))]
    pedals = [{'pedal': m, 'staff': staff_of(b), 'box': b}
              for m, b in zip(MARKS_PEDALS, grob_boxes('SustainPedal', len(MARKS_PEDALS)))]
    fingerings = [{'digit': d, 'staff': staff_of(b), 'box': b}
                  for d, b in zip(MARKS_FINGERS, grob_boxes('Fingering', len(MARKS_FINGERS)))]
    found = grob_boxes('PercentRepeat', len(MARKS_REPEATS))
    repeats = []
    for system, staff, measure in MARKS_REPEATS:
        page_staff = 2 * system + staff
        box = next(b for b in found if staff_of(b) == page_staff and staves[page_staff]['system'] == system and
                   not any(r['box'] == b for r in repeats))
        repeats.append({'system': system, 'staff': page_staff, 'measure': measure, 'box': box})
    run(['convert', page_pgm, '-type', 'bilevel', '-compress', 'Group4', '-units', 'PixelsPerInch', '-density',
         '300', os.path.join(MARKS_OUT, name + '-300.tif')])
    facts = {'image': name + '-300.tif', 'source': name + '.ly', 'dpi': 300, 'width': w, 'height': h,
             'staves': staves, 'dynamics': dynamics, 'pedals': pedals, 'fingerings': fingerings,
             'repeats': repeats}
    with open(os.path.join(MARKS_OUT, name + '-300.json'), 'w') as f:
        json.dump(facts, f, separators=(',', ':'))
        f.write('\n')


def make_key_pages(work):
    os.makedirs(KEY_OUT, exist_ok=True)
    for clef in KEY_CLEFS:
        for kind, keys in KEY_PAGES.items():
            make_key_page(clef, kind, keys, work)


def make_nonstandard_pages(names):
    """The pages of NONSTANDARD_PAGES, every one or those named."""
    unknown = set(names) - {page['name'] for page in NONSTANDARD_PAGES}
    if unknown:
        sys.exit('unknown pages: %s' % ', '.join(sorted(unknown)))
    os.makedirs(NONSTANDARD_OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for page in NONSTANDARD_PAGES:
            if not names or page['name'] in names:
                make_nonstandard_page(page, work)


# Chord pages: a grand staff of whole-note chords, many on ledger lines and
# dotted, with grace notes (slashed and not) before some, arpeggios joined
# across both staves and segno and coda marks. Per staff a list of measures,
# each (music, dots of its chord, grace note before it: None, 'slashed' or
# 'plain'); the two staves' measures sound together. No grace note opens a
# system: LilyPond would set it on a line of its own.
CHORD_TREBLE = [
    ("<c' e' g'>1", 0, None), ("<a'' c'''>1.", 1, 'slashed'), ("<e''' g'''>1", 0, None),
    ("<a c' e'>1..", 2, None), ("<f' a' c''>1\\arpeggio", 0, 'plain'), ("<b'' d'''>1.", 1, None),
    ("<g e' c''>1\\arpeggio", 0, None), ("<c''' e'''>1", 0, 'slashed'), ("<d' f' a'>1.", 1, 'plain'),
]
CHORD_BASS = [
    ("<c e g>1", 0, None), ("<c, e,>1.", 1, None), ("<e' g'>1", 0, 'plain'),
    ("<a,, c, e,>1..", 2, None), ("<f, a, c>1\\arpeggio", 0, None), ("<g b>1.", 1, 'slashed'),
    ("<c, g,>1\\arpeggio", 0, None), ("<e, g, b,>1", 0, None), ("<d f a>1.", 1, None),
]
# Marks above the treble staff before a measure: measure index -> mark.
CHORD_MARKS = {1: '\\segnoMark 1', 6: '\\codaMark 1'}
CHORD_SYSTEMS = 3
CHORD_DPI = (300, 200)


def chord_staff_music(measures, clef, marks):
    parts = ['\\clef %s \\cadenzaOn \\omit Staff.TimeSignature' % clef]
    per_system = len(measures) // CHORD_SYSTEMS
    grace_pitch = "d''8" if clef == 'treble' else 'd8'
    for n, (music, _, grace) in enumerate(measures):
        if n in marks:
            parts.append(marks[n])
        if grace:
            parts.append('%s %s' % ('\\slashedGrace' if grace == 'slashed' else '\\grace', grace_pitch))
        parts.append(music)
        parts.append('\\bar "|"')
        parts.append('\\break' if (n + 1) % per_system == 0 else '\\noBreak')
    return '\\new Staff { %s }' % ' '.join(parts)


def chord_page_source(only_grobs=None):
    staves = '\n    '.join([chord_staff_music(CHORD_TREBLE, 'treble', CHORD_MARKS),
                            chord_staff_music(CHORD_BASS, 'bass', {})])
    return '\n'.join([
        '\\version "2.24.0"',
        '#(set-default-paper-size "letter")',
        '\\header { tagline = ##f }',
        '\\paper { indent = 0 print-page-number = ##f ragged-last = ##f }',
        ONLY_GROB % only_grobs if only_grobs else '',
        '\\score {\n  \\new PianoStaff \\with { connectArpeggios = ##t } <<\n    %s\n  >>\n  \\layout { }\n}' % staves,
        '',
    ])


def component_box(runs):
    left = min(r[1] for r in runs)
    top = min(r[0] for r in runs)
    return [left, top, max(r[2] for r in runs) - left + 1, max(r[0] for r in runs) - top + 1]


def staff_position(staff, y):
    """The position code of row y on the staff: 136 the top line, 128 the
    bottom line, one per half spacing, at the staff's middle knot."""
    top = sum(staff['lines'][0]['knots'][8][1:]) / 2
    return 136 - round((y - top) / (staff['spacing'] / 2))


def nearest_staff(staves, y):
    def distance(staff):
        top = staff['lines'][0]['knots'][8][1]
        bottom = staff['lines'][4]['knots'][8][2]
        return 0 if top <= y <= bottom else min(abs(y - top), abs(y - bottom))
    return min(range(len(staves)), key=lambda i: distance(staves[i]))


def chord_size(music):
    """The heads of a measure's chord: the pitches between < and >."""
    return len(music[music.index('<') + 1:music.index('>')].split())


def chord_heads(pgm, staves):
    """The whole-note chords per page staff, left to right: each the boxes
    of its heads (the widest heads: grace heads are smaller), top first."""
    w, h, pixels = read_pgm(pgm)
    heads = [component_box(c) for c in line_components(w, h, pixels)]
    widest = max(b[2] for b in heads)
    heads = [b for b in heads if b[2] >= 0.85 * widest]
    # The heads of a third touch: a component k heads tall is cut into k
    # heads one staff space apart.
    single = min(b[3] for b in heads)
    cut = []
    for box in heads:
        space = staves[nearest_staff(staves, box[1] + box[3] // 2)]['spacing']
        k = max(1, round((box[3] - single) / space) + 1)
        cut += [[box[0], round(box[1] + i * (box[3] - single) / max(k - 1, 1)), box[2], single] for i in range(k)]
    # Per system the heads that sound together, left to right; the top ones
    # are the treble chord's (heads between the staves may lie nearer the
    # other staff), as many as its measure has.
    chords = [[] for _ in staves]
    for system in range(CHORD_SYSTEMS):
        mine = sorted((b for b in cut if staves[nearest_staff(staves, b[1] + b[3] // 2)]['system'] == system),
                      key=lambda b: b[0])
        columns = []
        for box in mine:
            if columns and abs(columns[-1][0][0] - box[0]) < box[2]:
                columns[-1].append(box)
            else:
                columns.append([box])
        treble = next(i for i, s in enumerate(staves) if s['system'] == system)
        measures = zip(staff_measures(staves, treble), staff_measures(staves, treble + 1))
        for column, (upper, lower) in zip(columns, measures):
            column.sort(key=lambda b: b[1])
            k = chord_size(upper[0])
            if len(column) != k + chord_size(lower[0]):
                sys.exit('%s: %d heads at x %d, %d expected' % (pgm, len(column), column[0][0],
                                                               k + chord_size(lower[0])))
            chords[treble].append(column[:k])
            chords[treble + 1].append(column[k:])
    return chords


def staff_measures(staves, staff_index):
    """The measures of CHORD_TREBLE or CHORD_BASS that the page staff holds."""
    measures = CHORD_TREBLE if staff_index % 2 == 0 else CHORD_BASS
    per_system = len(measures) // CHORD_SYSTEMS
    system = staves[staff_index]['system']
    return measures[system * per_system:(system + 1) * per_system]


def merge_near(boxes, reach):
    """Boxes within reach of each other joined (a segno's dots are
    components of their own)."""
    merged = []
    for box in boxes:
        for m in merged:
            if box[0] < m[0] + m[2] + reach and box[0] + box[2] > m[0] - reach and \
                    box[1] < m[1] + m[3] + reach and box[1] + box[3] > m[1] - reach:
                right, bottom = max(m[0] + m[2], box[0] + box[2]), max(m[1] + m[3], box[1] + box[3])
                m[0], m[1] = min(m[0], box[0]), min(m[1], box[1])
                m[2], m[3] = right - m[0], bottom - m[1]
                break
        else:
            merged.append(list(box))
    return merged


def engraved_boxes(work, base, dpi, grobs):
    pgm = level_pgm(engrave(chord_page_source(grobs), work, base, dpi), work, base, 0)
    return [component_box(c) for c in line_components(*read_pgm(pgm))]


def make_chord_page(work):
    """Tests/data/pages/chords/grand-chords-DPI.tif with its facts: the
    staves, the whole-note chords (per staff, left to right: head boxes and
    positions, dots, ledger lines the positions need), the arpeggios (box and
    the staves they span), the grace notes (box, slashed) and the segno and
    coda marks (box)."""
    out = os.path.join(OUT, 'chords')
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, 'grand-chords.ly'), 'w') as f:
        f.write(chord_page_source())
    page = {'staves': ['treble', 'bass'], 'systems': [[]] * CHORD_SYSTEMS}
    for dpi in CHORD_DPI:
        base = 'grand-chords-%d' % dpi
        full = level_pgm(engrave(chord_page_source(), work, base, dpi), work, base, 0)
        w, h, staves = measure_staves(page, level_pgm(engrave(chord_page_source('StaffSymbol'), work, base + '-l', dpi),
                                                      work, base + '-l', 0))
        heads = chord_heads(level_pgm(engrave(chord_page_source('NoteHead'), work, base + '-h', dpi), work,
                                      base + '-h', 0), staves)
        chords = []
        for staff_index, staff_chords in enumerate(heads):
            mine = staff_measures(staves, staff_index)
            if len(staff_chords) != len(mine):
                sys.exit('%s: staff %d has %d chords, %d expected' % (base, staff_index, len(staff_chords), len(mine)))
            for chord, (_, dots, _) in zip(staff_chords, mine):
                positions = [staff_position(staves[staff_index], b[1] + b[3] / 2) for b in chord]
                ledgers = max([(p - 136) // 2 for p in positions if p > 136] +
                              [(128 - p) // 2 for p in positions if p < 128] + [0])
                chords.append({'staff': staff_index, 'heads': chord, 'positions': positions, 'dots': dots,
                               'ledgers': ledgers})
        arpeggios = []
        for box in engraved_boxes(work, base + '-a', dpi, 'Arpeggio'):
            spanned = [i for i, s in enumerate(staves)
                       if box[1] < s['lines'][4]['knots'][8][2] and box[1] + box[3] > s['lines'][0]['knots'][8][1]]
            arpeggios.append({'box': box, 'staves': spanned})
        arpeggios.sort(key=lambda a: (a['staves'][0] if a['staves'] else -1, a['box'][0]))
        # A grace note has a stem; the whole notes are heads alone.
        stems = engraved_boxes(work, base + '-s', dpi, 'Stem')
        stems = [b for b in engraved_boxes(work, base + '-g', dpi, 'NoteHead Stem Flag')
                 if any(b[0] <= s[0] and s[0] + s[2] <= b[0] + b[2] and b[1] <= s[1] and s[1] + s[3] <= b[1] + b[3]
                        for s in stems)]
        graces = []
        for staff_index in range(len(staves)):
            mine = sorted((b for b in stems if nearest_staff(staves, b[1] + b[3] // 2) == staff_index),
                          key=lambda b: b[0])
            kinds = [g for _, _, g in staff_measures(staves, staff_index) if g]
            if len(mine) != len(kinds):
                sys.exit('%s: staff %d has %d grace notes, %d expected' % (base, staff_index, len(mine), len(kinds)))
            graces += [{'box': b, 'slashed': k == 'slashed', 'staff': staff_index} for b, k in zip(mine, kinds)]
        space = round(staves[0]['spacing'])
        marks = merge_near(sorted(engraved_boxes(work, base + '-m', dpi, 'SegnoMark CodaMark')), space)
        marks.sort(key=lambda b: (nearest_staff(staves, b[1] + b[3]), b[0]))
        if len(marks) != len(CHORD_MARKS):
            sys.exit('%s: %d marks, %d expected' % (base, len(marks), len(CHORD_MARKS)))
        kinds = ['segno' if 'segno' in CHORD_MARKS[k] else 'coda' for k in sorted(CHORD_MARKS)]
        run(['convert', full, '-type', 'bilevel', '-compress', 'Group4', '-units', 'PixelsPerInch', '-density',
             str(dpi), os.path.join(out, base + '.tif')])
        facts = {
            'image': base + '.tif', 'source': 'grand-chords.ly', 'dpi': dpi, 'rotation': 0, 'width': w, 'height': h,
            'staves': staves, 'chords': chords, 'arpeggios': arpeggios, 'graces': graces,
            'marks': [{'kind': k, 'box': b} for k, b in zip(kinds, marks)],
        }
        with open(os.path.join(out, base + '.json'), 'w') as f:
            json.dump(facts, f, separators=(',', ':'))
            f.write('\n')


def main():
    """Every page of the table, or those named on the command line."""
    names = sys.argv[1:]
    if names[:1] == ['nonstandard']:
        return make_nonstandard_pages(names[1:])
    unknown = set(names) - {page['name'] for page in PAGES} - {'keys', 'dynamics', 'marks', 'chords', 'clefs', 'times'}
    if unknown:
        sys.exit('unknown pages: %s' % ', '.join(sorted(unknown)))
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for page in PAGES:
            if not names or page['name'] in names:
                make_page(page, work)
        if not names or 'keys' in names:
            make_key_pages(work)
        if not names or 'dynamics' in names:
            make_dynamics_page(work)
        if not names or 'marks' in names:
            make_marks_page(work)
        if not names or 'chords' in names:
            make_chord_page(work)
        if not names or 'clefs' in names:
            make_clef_pages(work)
        if not names or 'times' in names:
            make_time_pages(work)


if __name__ == '__main__':
    main()
