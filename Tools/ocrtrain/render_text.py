#!/usr/bin/python3
"""Renders text pages for the text engine's classifiers with the net
pipeline's renderer (Tools/nettrain/render_pages.py: exact character boxes,
skew, blur, thickening, thinning, binarisation, specks).

    /usr/bin/python3 Tools/ocrtrain/render_text.py SET OUTPUT_FOLDER [PAGES]

SET "train" draws DejaVu, Liberation and FreeFont faces, upright and italic;
"heldout" draws URW base35 families that are never trained, at other sizes,
resolutions and seeds. Per page NAME.pgm and NAME.txt as render_pages.py
writes them (the first line names the font and the resolution). Pages are
drawn by OCRTRAIN_JOBS processes (2 by default), each page from its own
seed, so the output does not depend on the number of processes.
"""

import multiprocessing
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'nettrain'))
import render_pages  # noqa: E402

JOBS = int(os.environ.get('OCRTRAIN_JOBS', '2'))

# Upright and italic faces of the same families, so that the italic test
# learns the slant and not the family.
TRAIN_FONTS = [
    'truetype/dejavu/DejaVuSans.ttf', 'truetype/dejavu/DejaVuSans-Oblique.ttf',
    'truetype/dejavu/DejaVuSans-Bold.ttf', 'truetype/dejavu/DejaVuSans-BoldOblique.ttf',
    'truetype/dejavu/DejaVuSerif.ttf', 'truetype/dejavu/DejaVuSerif-Italic.ttf',
    'truetype/dejavu/DejaVuSerif-Bold.ttf', 'truetype/dejavu/DejaVuSerif-BoldItalic.ttf',
    'truetype/liberation2/LiberationSans-Regular.ttf', 'truetype/liberation2/LiberationSans-Italic.ttf',
    'truetype/liberation2/LiberationSans-Bold.ttf', 'truetype/liberation2/LiberationSans-BoldItalic.ttf',
    'truetype/liberation2/LiberationSerif-Regular.ttf', 'truetype/liberation2/LiberationSerif-Italic.ttf',
    'truetype/liberation2/LiberationSerif-Bold.ttf', 'truetype/liberation2/LiberationSerif-BoldItalic.ttf',
    'truetype/liberation2/LiberationMono-Regular.ttf', 'truetype/liberation2/LiberationMono-Italic.ttf',
    'truetype/freefont/FreeSans.ttf', 'truetype/freefont/FreeSansOblique.ttf',
    'truetype/freefont/FreeSerif.ttf', 'truetype/freefont/FreeSerifItalic.ttf',
    'truetype/freefont/FreeSerifBold.ttf', 'truetype/freefont/FreeSerifBoldItalic.ttf',
    'truetype/freefont/FreeMono.ttf', 'truetype/freefont/FreeMonoOblique.ttf',
]
HELDOUT_FONTS = [
    'opentype/urw-base35/NimbusSans-Regular.otf', 'opentype/urw-base35/NimbusSans-Italic.otf',
    'opentype/urw-base35/NimbusRoman-Regular.otf', 'opentype/urw-base35/NimbusRoman-Italic.otf',
    'opentype/urw-base35/NimbusRoman-Bold.otf', 'opentype/urw-base35/C059-Roman.otf',
    'opentype/urw-base35/C059-Italic.otf', 'opentype/urw-base35/P052-Roman.otf',
    'opentype/urw-base35/P052-Italic.otf', 'opentype/urw-base35/URWBookman-Light.otf',
    'opentype/urw-base35/URWBookman-LightItalic.otf',
]
SETS = {
    # fonts, seed, pages, point sizes, resolutions
    'train': (TRAIN_FONTS, 108001, 440, (8, 9, 10, 11, 12, 14, 16), (200, 300, 400, 600)),
    'heldout': (HELDOUT_FONTS, 108501, 36, (8.5, 10.5, 13, 15), (250, 350, 500)),
}

LOWER = 'abcdefghijklmnopqrstuvwxyz'
UPPER = LOWER.upper()
DIGITS = '0123456789'
# The punctuation the tree has leaves for, then comma, which trains as the
# apostrophe, and the letters the word stage makes of other leaves.
MARKS = "'.!%#:;(-&?)/=,"
UMLAUTS = '\u00e4\u00f6\u00fc\u00c4\u00d6\u00dc\u00df'
# Characters without a leaf: the tree sees them as negatives only.
OTHERS = '"$*+<>@[]^_{|}~\\'
EVERY = LOWER + UPPER + DIGITS + MARKS + UMLAUTS


def italic(font):
    """Whether a face is italic or oblique, by its file name."""
    return 'Italic' in font or 'Oblique' in font


def ocr_line_text(rng):
    """Words of lower-case, capitalised and capital letters, numbers and
    marks, with every character of the tree frequent enough."""
    words = []
    for _ in range(rng.randint(5, 8)):
        kind = rng.random()
        if kind < 0.3:
            word = ''.join(rng.choice(LOWER) for _ in range(rng.randint(2, 7)))
        elif kind < 0.45:
            word = rng.choice(UPPER) + ''.join(rng.choice(LOWER) for _ in range(rng.randint(1, 6)))
        elif kind < 0.55:
            word = ''.join(rng.choice(UPPER) for _ in range(rng.randint(2, 5)))
        elif kind < 0.7:
            word = ''.join(rng.choice(DIGITS) for _ in range(rng.randint(1, 5)))
        elif kind < 0.9:
            word = ''.join(rng.choice(EVERY) for _ in range(rng.randint(1, 5)))
        else:
            word = ''.join(rng.choice(MARKS + UMLAUTS + OTHERS) for _ in range(rng.randint(1, 3)))
        if rng.random() < 0.2:
            word += rng.choice(MARKS)
        words.append(word)
    return ' '.join(words)


def draw_page(job):
    name, folder, number = job
    fonts, seed, _, sizes, resolutions = SETS[name]
    rng = random.Random(seed * 1000 + number)
    render_pages.save_page(os.path.join(folder, f'{name}{number:03d}'),
                           *render_pages.render_page(rng, fonts, sizes, resolutions, ocr_line_text))


def main():
    name, folder = sys.argv[1], sys.argv[2]
    pages = int(sys.argv[3]) if len(sys.argv) > 3 else SETS[name][2]
    os.makedirs(folder, exist_ok=True)
    jobs = [(name, folder, number) for number in range(pages)]
    with multiprocessing.Pool(JOBS) as pool:
        pool.map(draw_page, jobs, chunksize=1)


if __name__ == '__main__':
    main()
