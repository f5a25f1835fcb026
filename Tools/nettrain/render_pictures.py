#!/usr/bin/python3
"""Engraves the small pictures of the two picture classifiers with LilyPond.

    render_pictures.py SET FOLDER

Every symbol is a score of its own without staff lines, clef, time signature
or barlines, engraved by lilypond on a page of its own (one-line breaking),
so the page's ink box is the symbol's exact box; each picture is kept
once more as NAME-lines.pgm, crossed by staff lines (a staff space apart, at
a random phase), as the symbols stand on a page. SET "train" draws staff
sizes 16-26 pt at 150-400 dpi; SET "heldout" other seeds at sizes never
trained (17, 19, 21 and 25 pt) and at 150, 200 and 300 dpi. Each picture
is a book of its own; a training picture's page margins grow by a random
fraction of a pixel across and down, so its ink falls on the pixel grid at
a phase of its own, as a scanned symbol does (held-out pictures keep the
plain margins). Per page:
NAME.pgm (grey, 0 ink, cut to the ink box with a margin of 2 pixels), and
per set FOLDER/pictures.txt with one line "NAME SET LABEL DPI" per picture:
set 1 (grace notes) labels "1" slashed grace note, "2" grace note without a
slash, "0" other small ink; set 2 (segno and coda) "C", "S", "0".
At most NETTRAIN_JOBS lilypond runs at a time (render_pages.py's JOBS).
"""

import concurrent.futures
import glob
import os
import random
import re
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

from render_pages import JOBS

TRAIN_SIZES = (16, 18, 20, 22, 23, 24, 26)
TRAIN_DPI = (150, 200, 250, 300, 400)
HELDOUT_SIZES = (17, 19, 21, 25)
HELDOUT_DPI = (150, 200, 300)

PITCHES = ("c'", "d'", "e'", "f'", "g'", "a'", "b'", "c''", "d''", "e''", "f''", "g''", "a''")
# Ink beside grace notes and marks that neither set may take for its shapes.
OTHER_GLYPHS = (
    'accidentals.sharp', 'accidentals.flat', 'accidentals.natural', 'accidentals.doublesharp',
    'rests.2', 'rests.3', 'rests.4', 'rests.1', 'scripts.sforzato', 'scripts.staccato', 'scripts.tenuto',
    'scripts.ufermata', 'scripts.dfermata', 'scripts.turn', 'scripts.prall', 'scripts.mordent',
    'scripts.umarcato', 'scripts.trill', 'dots.dot', 'noteheads.s2', 'noteheads.s1', 'noteheads.s0',
    'flags.u3', 'flags.d3', 'flags.u4', 'clefs.G_change', 'clefs.F_change', 'clefs.C_change',
    'timesig.C44', 'timesig.C22', 'pedal.Ped', 'pedal.*', 'scripts.upbow', 'scripts.downbow',
)
OTHER_TEXTS = ('p', 'f', 'mf', 'pp', 'sf', 'A', 'B', '1', '2', '3', '4', '5', 'tr', 'rit.')
SEGNO_GLYPHS = ('scripts.segno', 'scripts.varsegno')
CODA_GLYPHS = ('scripts.coda', 'scripts.varcoda')

# Page margins in millimetres; a training picture's left and top margins
# grow by up to a pixel.
MARGIN = 4.0

HEADER = r'''\version "2.24.1"
\paper {
  page-breaking = #ly:one-line-breaking
  print-page-number = ##f tagline = ##f indent = 0
  top-margin = %(margin)g\mm bottom-margin = %(margin)g\mm left-margin = %(margin)g\mm
  right-margin = %(margin)g\mm
  oddHeaderMarkup = ##f evenHeaderMarkup = ##f oddFooterMarkup = ##f evenFooterMarkup = ##f
}
#(set-global-staff-size %(size)d)
\layout {
  \context { \Staff \remove "Staff_symbol_engraver" \remove "Clef_engraver"
             \remove "Time_signature_engraver" \remove "Bar_engraver" }
  \context { \Score \remove "Bar_number_engraver" }
}
'''


def grace_note(rng, slashed):
    """A lone grace note, eighth or sixteenth, stem up or down."""
    stem = rng.choice((r'\stemUp', r'\stemDown', r'\stemNeutral'))
    value = rng.choice(('8', '8', '16'))
    command = r'\slashedGrace' if slashed else r'\grace'
    return r'{ %s %s %s%s s4 }' % (stem, command, rng.choice(PITCHES), value)


def glyph(name):
    return r'{ s4^\markup { \musicglyph "%s" } }' % name


def other_ink(rng):
    """Small ink that is no grace note, segno or coda."""
    kind = rng.random()
    if kind < 0.55:
        return glyph(rng.choice(OTHER_GLYPHS))
    if kind < 0.8:
        text = rng.choice(OTHER_TEXTS)
        markup = r'\dynamic "%s"' % text if text in ('p', 'f', 'mf', 'pp', 'sf') else r'"%s"' % text
        return r'{ s4^\markup { %s } }' % markup
    # Small notes that are not grace notes: cue-sized quarters and halves.
    return r'{ \stemUp \tiny %s%s }' % (rng.choice(PITCHES), rng.choice(('4', '2')))


def pictures(rng, set_name):
    """(label set, label, lilypond music) of one file's pictures."""
    out = []
    count = 12 if set_name == 'train' else 8
    for _ in range(count):
        out.append((1, '1', grace_note(rng, True)))
        out.append((1, '2', grace_note(rng, False)))
        out.append((1, '0', other_ink(rng)))
        out.append((2, 'S', r'{ s4 \segnoMark 1 s4 }' if rng.random() < 0.5 else glyph(rng.choice(SEGNO_GLYPHS))))
        out.append((2, 'C', r'{ s4 \codaMark 1 s4 }' if rng.random() < 0.5 else glyph(rng.choice(CODA_GLYPHS))))
        out.append((2, '0', other_ink(rng)))
    return out


def engrave(job):
    """Engraves one file of pictures; answers its lines for pictures.txt."""
    set_name, folder, number, seed, size, dpi = job
    rng = random.Random(seed)
    items = pictures(rng, set_name)
    phase = random.Random('phase %d' % seed)
    pixel = 25.4 / dpi
    source = HEADER % {'margin': MARGIN, 'size': size}
    for _, _, music in items:
        across, down = (phase.random(), phase.random()) if set_name == 'train' else (0.0, 0.0)
        source += (r'\book { \paper { left-margin = %.4f\mm top-margin = %.4f\mm } \score { %s } }'
                   % (MARGIN + across * pixel, MARGIN + down * pixel, music) + '\n')
    lines = []
    with tempfile.TemporaryDirectory() as work:
        ly = os.path.join(work, 'p.ly')
        with open(ly, 'w') as out:
            out.write(source)
        run = subprocess.run(['lilypond', '-dno-point-and-click', '--png', '-dresolution=%d' % dpi, '-o',
                              os.path.join(work, 'p'), ly], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0:
            raise RuntimeError('lilypond failed:\n' + run.stdout[-3000:])
        def book_number(path):
            # p.png, p-1.png, p-2.png, ...: one page a book.
            found = re.search(r'-(\d+)\.png$', path)
            return int(found.group(1)) if found else 0

        pages = sorted(glob.glob(os.path.join(work, 'p*.png')), key=book_number)
        if len(pages) != len(items):
            raise RuntimeError('%d pages for %d pictures' % (len(pages), len(items)))
        for k, (page, (label_set, label, _)) in enumerate(zip(pages, items)):
            grey = np.asarray(Image.open(page).convert('L'))
            ys, xs = np.nonzero(grey < 128)
            if len(xs) == 0:
                raise RuntimeError('picture %d of file %d has no ink' % (k, number))
            top, bottom = max(ys.min() - 2, 0), min(ys.max() + 3, grey.shape[0])
            left, right = max(xs.min() - 2, 0), min(xs.max() + 3, grey.shape[1])
            name = '%s%03d-%03d' % (set_name, number, k)
            picture = grey[top:bottom, left:right]
            Image.fromarray(picture).save(os.path.join(folder, name + '.pgm'))
            lines.append('%s %d %s %d\n' % (name, label_set, label, dpi))
            lined = with_staff_lines(picture, random.Random(seed * 1000 + k), size, dpi)
            Image.fromarray(lined).save(os.path.join(folder, name + '-lines.pgm'))
            lines.append('%s-lines %d %s %d\n' % (name, label_set, label, dpi))
    return lines


def with_staff_lines(picture, rng, size, dpi):
    """The picture crossed by staff lines as a page draws them under a
    symbol: a staff space of size / 4 points, lines a tenth of it thick (at
    least a pixel), at a random phase across the whole picture."""
    space = size / 4 * dpi / 72
    thickness = max(1, round(0.1 * space))
    lined = picture.copy()
    y = rng.uniform(0, space)
    while y < lined.shape[0]:
        lined[int(y):int(y) + thickness, :] = 0
        y += space
    return lined


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ('train', 'heldout'):
        sys.exit(__doc__)
    set_name, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    sizes, resolutions = (TRAIN_SIZES, TRAIN_DPI) if set_name == 'train' else (HELDOUT_SIZES, HELDOUT_DPI)
    base = 91000 if set_name == 'train' else 92000
    jobs = [(set_name, folder, n, base + n, size, dpi)
            for n, (size, dpi) in enumerate((s, d) for s in sizes for d in resolutions)]
    with concurrent.futures.ProcessPoolExecutor(max_workers=JOBS) as pool:
        results = list(pool.map(engrave, jobs))
    with open(os.path.join(folder, 'pictures.txt'), 'w') as out:
        for lines in results:
            out.writelines(lines)
    counts = {}
    for lines in results:
        for line in lines:
            _, label_set, label, dpi = line.split()
            key = (label_set, label, dpi)
            counts[key] = counts.get(key, 0) + 1
    for key in sorted(counts):
        print('set %s label %s at %s dpi: %d pictures' % (key + (counts[key],)))


if __name__ == '__main__':
    main()
