#!/usr/bin/python3
"""Small fixed pages for the tests of the symbol location passes.

Each snippet is one line of one staff (or one grand-staff system) on an A6
page: a few measures written out here (stems up and down, beams, flags,
dots, accidentals, chords, rests, beams across the staves),
engraved at 300 dpi with LilyPond 2.24 and thresholded to a 1-bit Group 4
TIFF as the benchmark pieces are. Beside each TIFF, NAME.json is its truth
in the format of the benchmark pieces (pieces.py): kind "snippet", its
system, its staff's clef, key and time, and every note and rest; a snippet
of segno and coda signs and pedal marks (two lines) adds the boxes of those,
and one of trill marks and arpeggio lines the boxes of these, each measured on
an engraving of only their grobs.

    /usr/bin/python3 Tools/pagegen/snippets.py [--out Tests/data/pages/snippets] [NAME...]

The output is the same on every run; the tests compare against it.
"""

import argparse
import json
import os
import sys
import tempfile
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pagegen  # noqa: E402
import pieces  # noqa: E402

# Per snippet: clef, key (fifths), time, and its measures; an event is
# (LilyPond duration, heads) or (duration, heads, marks), a head (step,
# octave, alteration) and no heads a rest. A beam runs over the events
# between '[' and ']' in the duration. A duration starting with 'g' is a
# grace note, with 'a' an acciaccatura: in the truth "grace" names its kind,
# it takes no time and has the onset of the note after it. Marks are LilyPond post-events with
# their side ('^' above, '_' below), named in the truth by MARK_NAMES. An
# event ('<<', upper, lower) prints two voices from one onset, each a list
# of events of equal total length (LilyPond's << { } \\ { } >>, the upper
# voice's stems up); the truth gives their notes "voice" 1 and 2. A fourth
# item moves the lower voice's first note by that share of a note column
# (NoteColumn.force-hshift), which puts the two stems of a second in one
# column.
SNIPPETS = {
    'stems': ('treble', 0, (4, 4), [
        [('4', [('G', 4, 0)]), ('4', [('D', 5, 0)]), ('2', [('A', 4, 0)])],
        [('4', [('E', 4, 0), ('G', 4, 0), ('C', 5, 0)]), ('4', []), ('2', [('F', 5, 0)])],
    ]),
    'beams-flags': ('treble', 0, (2, 4), [
        [('8[', [('G', 4, 0)]), ('8]', [('B', 4, 0)]), ('8', [('D', 5, 0)]), ('16[', [('C', 5, 0)]),
         ('16]', [('A', 4, 0)])],
        [('8.', [('F', 4, 0)]), ('16', [('E', 5, 0)]), ('4', [('G', 4, 0)])],
    ]),
    'stem-chords': ('treble', 0, (4, 4), [
        [('4', [('A', 3, 0)]), ('4', [('C', 4, 0)]), ('2', [('E', 4, 0)])],
        [('4', [('G', 4, 0), ('B', 4, 0), ('D', 5, 0)]), ('4', [('F', 5, 0)]), ('2', [('A', 5, 0)])],
        [('4', [('C', 6, 0)]), ('4', [('B', 5, 0)]), ('2', [('C', 4, 0), ('E', 4, 0), ('G', 4, 0)])],
    ]),
    'stem-beams': ('treble', 0, (4, 4), [
        [('8[', [('G', 4, 0)]), ('8]', [('A', 4, 0)]), ('16[', [('B', 4, 0)]), ('16]', [('C', 5, 0)]),
         ('32[', [('D', 5, 0)]), ('32', [('C', 5, 0)]), ('32', [('B', 4, 0)]), ('32]', [('A', 4, 0)]),
         ('16[', [('E', 5, 0)]), ('16', [('D', 5, 0)]), ('16', [('C', 5, 0)]), ('16]', [('B', 4, 0)]),
         ('4', [('G', 4, 0)])],
    ]),
    'stem-halves': ('treble', 0, (4, 4), [
        [('2', [('A', 4, 0)]), ('2', [('C', 5, 0)])],
        [('2', [('F', 4, 0), ('A', 4, 0)]), ('2', [('C', 5, 0), ('E', 5, 0)])],
        [('2', [('G', 4, 0), ('A', 4, 0)]), ('2', [('B', 4, 0), ('C', 5, 0)])],
        [('2', [('A', 3, 0), ('C', 4, 0), ('E', 4, 0)]), ('2', [('D', 4, 0), ('F', 4, 0), ('A', 4, 0)])],
    ]),
    'marks': ('treble', 0, (4, 4), [
        [('4', [('C', 5, 0)], ['^>']), ('4', [('A', 4, 0)], ['_>']), ('4', [('C', 5, 0)], ['^^']),
         ('4', [('A', 4, 0)], ['_^'])],
        [('4', [('C', 5, 0)], ['^-']), ('4', [('A', 4, 0)], ['_-']), ('4', [('C', 5, 0)], ['^.']),
         ('4', [('A', 4, 0)], ['_.'])],
        [('4', [('C', 5, 0)], ['^\\fermata']), ('4', [('A', 4, 0)], ['_\\fermata']),
         ('4', [('C', 5, 0)], ['^\\upbow']), ('4', [('C', 5, 0)], ['^\\downbow'])],
        [('4', [('C', 5, 0)], ['^\\prall']), ('4', [('A', 4, 0)], ['_\\prall']),
         ('4', [('C', 5, 0)], ['^\\mordent']), ('4', [('A', 4, 0)], ['_\\mordent'])],
    ]),
    'grace-dots': ('treble', 0, (4, 4), [
        [('g8', [('D', 5, 0)]), ('4.', [('G', 4, 0)]), ('8', [('A', 4, 0)], ['_.']), ('a8', [('C', 5, 0)]),
         ('4.', [('B', 4, 0)]), ('8', [('G', 4, 0)], ['_.'])],
        [('g16', [('E', 5, 0)]), ('4.', [('D', 5, 0)]), ('8', [('C', 5, 0)], ['^.']), ('a8', [('F', 4, 0)]),
         ('4.', [('A', 4, 0)]), ('8', [('B', 4, 0)], ['^.'])],
    ]),
    'whole-notes': ('treble', 0, (4, 4), [
        [('1', [('C', 5, 0)])], [('1', [('E', 4, 0)])], [('1', [('F', 4, 0), ('G', 4, 0)])],
        [('1', [('A', 5, 0)])], [('1', [('C', 6, 0)])], [('1', [('E', 6, 0)])],
        [('1', [('C', 4, 0)])], [('1', [('A', 3, 0)])], [('1', [('F', 3, 0)])],
        [('1', [('B', 4, 0), ('C', 5, 0)])], [('1', [('C', 4, 0), ('E', 4, 0), ('G', 4, 0)])],
        [('1', [('D', 6, 0), ('E', 6, 0)])], [('1', [('G', 3, 0), ('A', 3, 0)])],
        [('1', [('B', 5, 0)])], [('1', [('D', 4, 0)])], [('1', [('E', 5, 0), ('F', 5, 0)])],
    ]),
    'accidentals': ('bass', -2, (3, 4), [
        [('4', [('B', 2, -1)]), ('4', [('F', 3, 1)]), ('4', [('E', 3, 0)])],
        [('4.', [('D', 3, -1), ('F', 3, 0)]), ('8', [('C', 3, 1)]), ('4', [('G', 2, 0)])],
    ]),
    'naturals': ('treble', 4, (4, 4), [
        [('4.', [('A', 3, 0)]), ('8', []), ('16', [('F', 4, 1)]), ('16', []), ('16[', [('A', 4, 0)]),
         ('16]', [('G', 4, 0)]), ('16[', [('D', 4, 1)]), ('16]', [('C', 4, 1)]), ('8', [('E', 4, 0)])],
        [('8[', [('F', 4, 1)]), ('8]', [('F', 4, 0)]), ('16[', [('D', 5, 1)]), ('16]', [('D', 5, 0)]), ('8', []),
         ('16[', [('B', 4, -1)]), ('16', [('C', 5, 0)]), ('16', [('B', 4, 0)]), ('16]', [('A', 4, 0)]),
         ('4', [('G', 4, 0)])],
    ]),
    'double-accidentals': ('treble', 0, (4, 4), [
        [('4', [('F', 4, 2)]), ('4', [('G', 4, 2)]), ('4', [('B', 4, -2)]), ('4', [('E', 5, -2)])],
        [('4', [('F', 4, 1), ('A', 4, 2)]), ('4', [('D', 5, 1), ('F', 5, 2)]), ('4', [('B', 4, -1), ('D', 5, -2)]),
         ('4', [('E', 4, -1), ('G', 4, -2)])],
    ]),
    'shared-stems': ('treble', 0, (4, 4), [
        [('<<', [('4', [('C', 5, 0)])], [('4', [('B', 4, 0)])]),
         ('<<', [('4', [('A', 4, 0)])], [('4', [('G', 4, 0)])]),
         ('<<', [('4', [('F', 5, 0)])], [('4', [('E', 5, 0)])]),
         ('<<', [('4', [('D', 5, 0)])], [('4', [('C', 5, 0)])])],
        [('<<', [('2', [('C', 5, 0)])], [('2', [('B', 4, 0)])]),
         ('<<', [('2', [('E', 5, 0)])], [('4', [('D', 5, 0)]), ('4', [('C', 5, 0)])])],
        [('<<', [('4', [('C', 5, 0)])], [('4', [('B', 4, 0)])], 0.4),
         ('<<', [('4', [('A', 4, 0)])], [('4', [('G', 4, 0)])], 0.4),
         ('<<', [('4', [('F', 5, 0)])], [('4', [('E', 5, 0)])], 0.4),
         ('<<', [('4', [('D', 5, 0)])], [('4', [('C', 5, 0)])], 0.4)],
    ]),
    'signs': ('treble', 0, (4, 4), [
        [('4', [('B', 4, 0)], ['\\sustainOn']), ('4', [('A', 4, 0)]), ('4', [('C', 5, 0)], ['\\sustainOff']),
         ('4', [('G', 4, 0)])],
        [('2', [('B', 4, 0)]), ('2', [('A', 4, 0)])],
        [('4', [('C', 5, 0)]), ('4', [('B', 4, 0)]), ('2', [('G', 4, 0)])],
        [('4', [('A', 4, 0)], ['\\sustainOn']), ('4', [('B', 4, 0)]), ('4', [('C', 5, 0)], ['\\sustainOff']),
         ('4', [('A', 4, 0)])],
        [('2', [('G', 4, 0)]), ('2', [('B', 4, 0)])],
        [('2', [('A', 4, 0)]), ('2', [('C', 5, 0)])],
    ]),
    'trills-arpeggios': ('treble', 0, (4, 4), [
        [('4', [('G', 4, 0)], ['^\\trill']), ('4', [('D', 5, 0)], ['^\\trill']), ('2', [('A', 5, 0)], ['^\\trill'])],
        [('4', [('C', 4, 0), ('E', 4, 0), ('G', 4, 0), ('C', 5, 0)], ['\\arpeggio']),
         ('4', [('E', 4, 0), ('G', 4, 0), ('B', 4, 0), ('E', 5, 0), ('G', 5, 0)], ['\\arpeggio']),
         ('2', [('A', 3, 0), ('C', 4, 0), ('E', 4, 0), ('A', 4, 0)], ['\\arpeggio'])],
        [('2', [('F', 4, 0)], ['^\\trill']),
         ('2', [('G', 4, 0), ('B', 4, 0), ('D', 5, 0), ('G', 5, 0), ('B', 5, 0)], ['\\arpeggio'])],
        [('4', [('C', 4, 0), ('E', 4, 0)], ['\\arpeggio']),
         ('4', [('C', 4, 0), ('E', 4, 0), ('G', 4, 0)], ['\\arpeggio']),
         ('4', [('C', 4, 0), ('A', 4, 0)], ['\\arpeggio']),
         ('4', [('D', 4, 0), ('F', 5, 0)], ['\\arpeggio'])],
    ]),
}

# Segno and coda signs before the first event of a measure (from 1), with
# the truth's name of each, and the measures after which a line breaks.
SIGNS = {
    'signs': {2: ('segno', '\\segnoMark 1'), 3: ('coda', '\\codaMark 1'),
              5: ('segno', '\\mark \\markup { \\musicglyph "scripts.segno" }'),
              6: ('coda', '\\mark \\markup { \\musicglyph "scripts.coda" }')},
}
BREAKS = {'signs': {3}, 'whole-notes': {5, 11}}

# Grand-staff snippets: per snippet the time and the measures of each
# staff's one voice (treble staff first), events as above with a third
# item naming the staff that prints the heads where it is not the voice's
# own ('up' or 'down', LilyPond's \change Staff). A beam may cross the
# staves. The truth gives each note on the staff that prints it and, per
# beam, its chords' count ("beams", by the staff of its voice).
GRAND_SNIPPETS = {
    'grand-beams': ((4, 4), [
        [[('8[', [('C', 5, 0)]), ('8', [('E', 5, 0)]), ('8', [('G', 5, 0)]), ('8]', [('E', 5, 0)]),
          ('8[', [('C', 5, 0)]), ('8', [('G', 3, 0)], 'down'), ('8', [('E', 4, 0)]), ('8]', [('C', 3, 0)], 'down')],
         [('8[', [('D', 5, 0)]), ('8]', [('B', 4, 0)]), ('4', [('G', 4, 0)]), ('8[', [('F', 3, 0)], 'down'),
          ('8', [('A', 3, 0)], 'down'), ('8', [('D', 4, 0)]), ('8]', [('F', 4, 0)])]],
        [[('8[', [('E', 2, 0)]), ('8', [('G', 2, 0)]), ('8', [('C', 3, 0)]), ('8]', [('G', 2, 0)]),
          ('2', [('E', 2, 0)])],
         [('8[', [('G', 2, 0)]), ('8', [('B', 2, 0)]), ('8', [('D', 3, 0)]), ('8]', [('B', 2, 0)]),
          ('2', [('G', 2, 0)])]],
    ]),
}

# Snippets kept to one line although one A6 line would not hold them.
ONE_LINE = {'marks', 'trills-arpeggios', 'naturals'}

# Snippets whose trill marks and arpeggio lines the truth gives as boxes.
MARK_BOXES = {'trills-arpeggios'}

# The truth's names of the marks, by the LilyPond post-event after its side.
MARK_NAMES = {'>': 'accent', '^': 'strong-accent', '-': 'tenuto', '.': 'staccato', '\\fermata': 'fermata',
              '\\upbow': 'up-bow', '\\downbow': 'down-bow', '\\prall': 'inverted-mordent',
              '\\mordent': 'mordent', '\\trill': 'trill'}

# The LilyPond command of a grace note by the letter before its duration.
GRACE_KINDS = {'g': 'grace', 'a': 'acciaccatura'}

LILY_LENGTH = {'1': 4, '2': 2, '4': 1, '8': Fraction(1, 2), '16': Fraction(1, 4), '32': Fraction(1, 8)}


def quarters(duration):
    """The length in quarters of a LilyPond duration such as '8.'."""
    base = duration.rstrip('.[]')
    dots = duration.count('.')
    value = Fraction(LILY_LENGTH[base])
    return value * (2 - Fraction(1, 2 ** dots))


def lily_head(step, octave, alter):
    name = step.lower() + {2: 'isis', 1: 'is', -1: 'es', -2: 'eses', 0: ''}[alter]
    if name in ('ees', 'aes'):
        name = name[0] + 's'
    marks = octave - 3
    return name + ("'" * marks if marks > 0 else ',' * -marks)


def line_lengths(count, breaks):
    """The measures of each line of a snippet of count measures broken after
    the given measures."""
    ends = sorted(b for b in breaks if b < count) + [count]
    return [end - start for start, end in zip([0] + ends[:-1], ends)]


def snippet_events(events, measure, onset, voice=None):
    """The LilyPond tokens and truth notes of a run of events starting at
    onset in the measure (from 1), and the run's length in quarters."""
    tokens = []
    notes = []
    start = onset
    for event in events:
        duration, heads = event[:2]
        marks = event[2] if len(event) > 2 else []
        grace = GRACE_KINDS.get(duration[0])
        if grace:
            duration = duration[1:]
        beam = ''.join(c for c in duration if c in '[]')
        length = duration.rstrip('[]')
        if heads:
            chord = ' '.join(lily_head(*h) for h in heads)
            text = ('<%s>' % chord if len(heads) > 1 else chord) + length + beam + ''.join(marks)
        else:
            text = 'r' + length
        tokens.append('\\%s %s' % (grace, text) if grace else text)
        for head in heads or [None]:
            note = {'staff': 0, 'measure': measure, 'onset': float(onset),
                    'duration': 0.0 if grace else float(quarters(length)),
                    'rest': head is None, 'step': None, 'octave': None, 'alter': None}
            if head is not None:
                note.update(dict(zip(('step', 'octave', 'alter'), head)))
            if voice is not None:
                note['voice'] = voice
            # Marks without a side (pedal marks, arpeggios) have no name in the truth.
            named = [mark for mark in marks if mark[0] in '^_']
            if named:
                note['marks'] = [{'mark': MARK_NAMES[mark[1:]], 'above': mark[0] == '^'} for mark in named]
            if grace:
                note['grace'] = grace
            notes.append(note)
        if not grace:
            onset += quarters(length)
    return tokens, notes, onset - start


def snippet(name, only_grobs=None):
    """The LilyPond source and truth of a one-staff snippet; with only_grobs
    every other grob is transparent."""
    clef, fifths, (num, den), measures = SNIPPETS[name]
    signs = SIGNS.get(name, {})
    tokens = []
    notes = []
    for m, events in enumerate(measures):
        onset = Fraction(0)
        if m + 1 in signs:
            tokens.append(signs[m + 1][1])
        for event in events:
            if event[0] == '<<':
                voices = []
                for voice, voice_events in enumerate(event[1:3], 1):
                    voice_tokens, voice_notes, length = snippet_events(voice_events, m + 1, onset, voice)
                    if voice == 2 and len(event) > 3:
                        voice_tokens.insert(0, '\\once \\override NoteColumn.force-hshift = #%s' % event[3])
                    voices.append('{ %s }' % ' '.join(voice_tokens))
                    notes.extend(voice_notes)
                tokens.append('<< %s >>' % ' \\\\ '.join(voices))
            else:
                event_tokens, event_notes, length = snippet_events([event], m + 1, onset)
                tokens.extend(event_tokens)
                notes.extend(event_notes)
            onset += length
        tokens.append('|')
        if m + 1 in BREAKS.get(name, ()):
            tokens.append('\\break')
    key_text = {0: 'c \\major', -2: 'bes \\major', 4: 'e \\major'}[fifths]
    music = '\\clef %s \\key %s \\time %d/%d \\autoBeamOff \\accidentalStyle modern %s \\bar "|."' % (
        clef, key_text, num, den, ' '.join(tokens[:-1]))
    ly = '\n'.join([
        '\\version "2.24.0"',
        '#(set-default-paper-size "a6")',
        '\\header { tagline = ##f }',
        '\\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1%s }' % (
            ' system-count = 1' if name in ONE_LINE else ''),
    ] + ([pagegen.ONLY_GROB % only_grobs] if only_grobs else []) + [
        '\\score {\n\\new Staff { %s }\n\\layout { }\n}' % music,
        '',
    ])
    truth = {
        'piece': 'snippet-' + name,
        'seed': 0,
        'kind': 'snippet',
        'systems': [{'staves': 1, 'measures': n} for n in line_lengths(len(measures), BREAKS.get(name, ()))],
        'staves': [{'staff': 0, 'clef': clef, 'key': fifths, 'time': '%d/%d' % (num, den),
                    'measures': len(measures)}],
        'notes': notes,
        'texts': [],
    }
    return ly, truth


def grouped_boxes(boxes):
    """Boxes in reading order: line by line (a line's boxes start within
    100 pixels of its first one's top), left to right."""
    lines = []
    for box in sorted(boxes, key=lambda b: b[1]):
        if lines and box[1] - lines[-1][0][1] < 100:
            lines[-1].append(box)
        else:
            lines.append([box])
    return [box for line in lines for box in sorted(line)]


def measured_signs(name, work):
    """The boxes [left, top, width, height] of the snippet's segno and coda
    signs and of its pedal marks, each measured on an engraving of only
    those grobs (a segno's dots and the letters of Ped. joined to them)."""
    found = {}
    for key, grobs in (('jumps', 'SegnoMark CodaMark RehearsalMark'), ('pedals', 'SustainPedal')):
        ly, _ = snippet(name, grobs)
        base = 'snippet-%s-%s' % (name, key)
        pgm = pagegen.level_pgm(pagegen.engrave(ly, work, base, 300), work, base, 0)
        boxes = [pagegen.component_box(c) for c in pagegen.line_components(*pagegen.read_pgm(pgm))]
        found[key] = grouped_boxes(pagegen.merge_near(sorted(boxes), 12))
    kinds = [kind for _, (kind, _) in sorted(SIGNS[name].items())]
    if len(found['jumps']) != len(kinds):
        sys.exit('%s: %d signs, %d expected' % (name, len(found['jumps']), len(kinds)))
    pedals = [mark for event in (e for measure in SNIPPETS[name][3] for e in measure)
              for mark in (event[2] if len(event) > 2 else []) if mark.startswith('\\sustain')]
    if len(found['pedals']) != len(pedals):
        sys.exit('%s: %d pedal marks, %d expected' % (name, len(found['pedals']), len(pedals)))
    return {
        'jumps': [{'kind': kind, 'measure': measure, 'box': box}
                  for (measure, (kind, _)), box in zip(sorted(SIGNS[name].items()), found['jumps'])],
        'pedals': [{'pedal': 'Ped' if mark == '\\sustainOn' else '*', 'box': box}
                   for mark, box in zip(pedals, found['pedals'])],
    }


def measured_marks(name, work):
    """The boxes [left, top, width, height] of the snippet's trill marks and
    arpeggio lines, each measured on an engraving of only those grobs (the
    letters of a trill joined)."""
    marks = [mark for event in (e for measure in SNIPPETS[name][3] for e in measure)
             for mark in (event[2] if len(event) > 2 else [])]
    found = {}
    for key, grobs, mark in (('trills', 'Script', '^\\trill'), ('arpeggios', 'Arpeggio', '\\arpeggio')):
        ly, _ = snippet(name, grobs)
        base = 'snippet-%s-%s' % (name, key)
        pgm = pagegen.level_pgm(pagegen.engrave(ly, work, base, 300), work, base, 0)
        boxes = [pagegen.component_box(c) for c in pagegen.line_components(*pagegen.read_pgm(pgm))]
        found[key] = grouped_boxes(pagegen.merge_near(sorted(boxes), 6))
        if len(found[key]) != marks.count(mark):
            sys.exit('%s: %d %s, %d expected' % (name, len(found[key]), key, marks.count(mark)))
    return {key: [{'box': box} for box in boxes] for key, boxes in found.items()}


def grand_snippet(name):
    """The LilyPond source and truth of a grand-staff snippet."""
    (num, den), voices = GRAND_SNIPPETS[name]
    names = ('up', 'down')
    staves = []
    notes = []
    beams = []
    for v, measures in enumerate(voices):
        printed = names[v]
        tokens = []
        count = None
        for m, events in enumerate(measures):
            onset = Fraction(0)
            for event in events:
                duration, heads = event[:2]
                staff = event[2] if len(event) > 2 else names[v]
                if staff != printed:
                    tokens.append('\\change Staff = "%s"' % staff)
                    printed = staff
                beam = ''.join(c for c in duration if c in '[]')
                length = duration.rstrip('[]')
                chord = ' '.join(lily_head(*h) for h in heads)
                tokens.append(('<%s>' % chord if len(heads) > 1 else chord) + length + beam)
                if '[' in beam:
                    count = 0
                if count is not None:
                    count += 1
                if ']' in beam:
                    beams.append({'staff': v, 'measure': m + 1, 'chords': count})
                    count = None
                for head in heads:
                    note = {'staff': names.index(staff), 'measure': m + 1, 'onset': float(onset),
                            'duration': float(quarters(length)), 'rest': False}
                    note.update(dict(zip(('step', 'octave', 'alter'), head)))
                    notes.append(note)
                onset += quarters(length)
            tokens.append('|')
        clef = ('treble', 'bass')[v]
        staves.append('\\new Staff = "%s" { \\clef %s \\time %d/%d \\autoBeamOff %s \\bar "|." }' % (
            names[v], clef, num, den, ' '.join(tokens[:-1])))
    ly = '\n'.join([
        '\\version "2.24.0"',
        '#(set-default-paper-size "a6")',
        '\\header { tagline = ##f }',
        '\\paper { indent = 0 print-page-number = ##f ragged-right = ##t page-count = 1 system-count = 1 }',
        '\\score {\n\\new PianoStaff << %s >>\n\\layout { }\n}' % ' '.join(staves),
        '',
    ])
    measures = len(voices[0])
    truth = {
        'piece': 'snippet-' + name,
        'seed': 0,
        'kind': 'snippet',
        'systems': [{'staves': 2, 'measures': measures}],
        'staves': [{'staff': v, 'clef': ('treble', 'bass')[v], 'key': 0, 'time': '%d/%d' % (num, den),
                    'measures': measures} for v in range(2)],
        'notes': notes,
        'beams': beams,
        'texts': [],
    }
    return ly, truth


def main():
    parser = argparse.ArgumentParser(description='Small fixed pages with truth files for the location tests.')
    parser.add_argument('--out', default=os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..',
                                                      'Tests', 'data', 'pages', 'snippets'))
    parser.add_argument('names', nargs='*', default=list(SNIPPETS) + list(GRAND_SNIPPETS))
    options = parser.parse_args()
    os.makedirs(options.out, exist_ok=True)
    made_with = {'lilypond': pieces.tool_version(['lilypond', '--version']).replace('GNU LilyPond ', '')}
    with tempfile.TemporaryDirectory() as work:
        for name in options.names:
            ly, truth = grand_snippet(name) if name in GRAND_SNIPPETS else snippet(name)
            base = truth['piece']
            with open(os.path.join(options.out, base + '.ly'), 'w') as f:
                f.write(ly)
            png = pagegen.engrave(ly, work, base, 300)
            pgm = pagegen.level_pgm(png, work, base, 0)
            image = base + '-300.tif'
            pagegen.run(['convert', pgm, '-type', 'bilevel', '-compress', 'Group4', '-units', 'PixelsPerInch',
                         '-density', '300', os.path.join(options.out, image)])
            truth.update({'image': image, 'source': base + '.ly', 'variant': 'clean-300', 'noisy': False,
                          'dpi': 300, 'rotation': 0.0, 'made_with': made_with})
            if name in SIGNS:
                truth.update(measured_signs(name, work))
            if name in MARK_BOXES:
                truth.update(measured_marks(name, work))
            with open(os.path.join(options.out, base + '-300.json'), 'w') as f:
                json.dump(truth, f, separators=(',', ':'))
                f.write('\n')
            print(base, file=sys.stderr)


if __name__ == '__main__':
    main()
