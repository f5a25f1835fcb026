#!/usr/bin/env python3
"""Renders text lines with known content for training the character nets.

Each line is drawn in one font, size and resolution, then degraded (slight
skew, blur, thickening or thinning, binarisation, speckle noise). Every
character is drawn into its own mask first, so its box is exact after the
same skew. Per page the script writes NAME.pgm (8-bit grey, 0 ink) and
NAME.txt with one line per character: code x y width height.

    python3 Tools/nettrain/render_pages.py SET OUTPUT_FOLDER

SET is "train" or "heldout" (other fonts, seeds and sizes), or
"dynamics-train" or "dynamics-heldout": lines of dynamics marks in LilyPond's
music font Emmentaler, whose letters are written with the code 0 (no text
character). Needs python3-pil and python3-numpy and the fonts of install.sh.
"""

import glob
import os
import random
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_ROOT = '/usr/share/fonts'
# Processes at once in every step (pages, boxes, nets); NETTRAIN_JOBS lowers
# it on a shared machine.
JOBS = int(os.environ.get('NETTRAIN_JOBS', '3'))

# Regular, bold and italic faces per family; the held-out set uses families
# that are never trained.
TRAIN_FONTS = [
    'truetype/dejavu/DejaVuSans.ttf', 'truetype/dejavu/DejaVuSans-Bold.ttf',
    'truetype/dejavu/DejaVuSerif.ttf', 'truetype/dejavu/DejaVuSerif-Bold.ttf',
    'truetype/dejavu/DejaVuSans-Oblique.ttf',
    'truetype/liberation2/LiberationSans-Regular.ttf', 'truetype/liberation2/LiberationSans-Bold.ttf',
    'truetype/liberation2/LiberationSans-Italic.ttf',
    'truetype/liberation2/LiberationSerif-Regular.ttf', 'truetype/liberation2/LiberationSerif-Bold.ttf',
    'truetype/liberation2/LiberationSerif-Italic.ttf',
    'truetype/liberation2/LiberationMono-Regular.ttf',
    'truetype/freefont/FreeSans.ttf', 'truetype/freefont/FreeSansBold.ttf',
    'truetype/freefont/FreeSerif.ttf', 'truetype/freefont/FreeSerifBold.ttf',
    'truetype/freefont/FreeSerifItalic.ttf', 'truetype/freefont/FreeMono.ttf',
]
HELDOUT_FONTS = [
    'opentype/urw-base35/NimbusSans-Regular.otf', 'opentype/urw-base35/NimbusSans-Bold.otf',
    'opentype/urw-base35/NimbusRoman-Regular.otf', 'opentype/urw-base35/NimbusRoman-Bold.otf',
    'opentype/urw-base35/NimbusRoman-Italic.otf', 'opentype/urw-base35/URWBookman-Light.otf',
    'opentype/urw-base35/C059-Roman.otf', 'opentype/urw-base35/P052-Roman.otf',
]
# LilyPond's music font in its design sizes, whose dynamics letters are drawn
# on the "dynamics-*" pages; the held-out pages use sizes never trained.
EMMENTALER = sorted(glob.glob('/usr/share/lilypond/*/fonts/otf/emmentaler-[0-9]*.otf'))


def emmentaler(*sizes):
    return [path for path in EMMENTALER if int(path.rsplit('-', 1)[1][:-4]) in sizes]


SETS = {
    # fonts, seed, pages, point sizes, resolutions
    'train': (TRAIN_FONTS, 1, 240, (8, 9, 10, 11, 12, 14, 16), (200, 300, 400, 600)),
    'heldout': (HELDOUT_FONTS, 7001, 24, (8.5, 10.5, 13, 15), (250, 350, 500)),
    'dynamics-train': (emmentaler(11, 14, 18, 23, 26), 11, 60, (8, 9, 10, 11, 12, 14, 16), (200, 300, 400, 600)),
    'dynamics-heldout': (emmentaler(13, 16, 20), 7011, 12, (8.5, 10.5, 13, 15), (250, 350, 500)),
}

# The characters the text net knows (no apostrophe, no space).
LETTERS = ''.join(chr(c) for c in range(ord('A'), ord('Z') + 1)) + ''.join(chr(c) for c in range(ord('a'), ord('z') + 1))
DIGITS = '0123456789'
PUNCTUATION = '!"#$%&,()*+-./:;<=>?@[\\]^_`{|}~'
CHARACTERS = LETTERS + DIGITS + PUNCTUATION
LINES_PER_PAGE = 6
# Dynamics marks; their letters are music-font glyphs, no text characters.
DYNAMICS = ['ppp', 'pp', 'p', 'mp', 'mf', 'f', 'ff', 'fff', 'sf', 'sfz', 'sffz', 'fz', 'rfz', 'rf', 'fp', 'sfp', 'sp', 'pf']
# The code of a character on a page that is no text character: the nets learn
# to keep every output low on it.
NO_CHARACTER = 0


def line_text(rng):
    """Mostly words with digits and punctuation between them."""
    words = []
    for _ in range(rng.randint(4, 7)):
        kind = rng.random()
        if kind < 0.55:
            words.append(''.join(rng.choice(LETTERS) for _ in range(rng.randint(2, 7))))
        elif kind < 0.75:
            words.append(''.join(rng.choice(DIGITS) for _ in range(rng.randint(1, 5))))
        else:
            words.append(''.join(rng.choice(CHARACTERS) for _ in range(rng.randint(1, 4))))
    return ' '.join(words)


def dynamics_text(rng):
    return ' '.join(rng.choice(DYNAMICS) for _ in range(rng.randint(4, 8)))


def render_line(rng, font_path, points, dpi, make_text=line_text):
    """Returns (grey line image, [(char, box)]); make_text(rng) gives the text."""
    pixels = max(8, int(round(points * dpi / 72.0)))
    font = ImageFont.truetype(font_path, pixels)
    text = make_text(rng)
    margin = pixels
    width = int(font.getlength(text)) + 2 * margin
    height = 2 * pixels + margin
    skew = rng.uniform(-0.02, 0.02)               # shear per row
    canvas = np.zeros((height, width), dtype=np.float32)
    boxes = []
    for index, char in enumerate(text):
        if char == ' ':
            continue
        mask = Image.new('L', (width, height), 0)
        x = margin + font.getlength(text[:index])
        ImageDraw.Draw(mask).text((x, margin // 2), char, font=font, fill=255)
        mask = mask.transform(mask.size, Image.AFFINE, (1, skew, -skew * height / 2, 0, 1, 0), Image.BILINEAR)
        ink = np.asarray(mask, dtype=np.float32)
        rows, cols = np.nonzero(ink >= 128)
        if rows.size == 0:
            continue
        boxes.append((char, [int(cols.min()), int(rows.min()), int(cols.max() - cols.min() + 1), int(rows.max() - rows.min() + 1)]))
        canvas = np.maximum(canvas, ink)
    return degrade(rng, Image.fromarray(canvas.astype(np.uint8)), dpi), boxes


def degrade(rng, image, dpi):
    """Blurs, binarises, thickens or thins and speckles a grey image whose
    ink is bright; returns the page as 8-bit grey with 0 = ink."""
    if rng.random() < 0.5:
        image = image.filter(ImageFilter.GaussianBlur(rng.uniform(0.3, 0.9) * dpi / 300))
    threshold = rng.uniform(100, 160)
    image = image.point(lambda v: 255 if v >= threshold else 0)
    stroke = rng.random()
    if stroke < 0.2 and dpi >= 300:
        image = image.filter(ImageFilter.MaxFilter(3))      # thicker
    elif stroke < 0.35 and dpi >= 400:
        image = image.filter(ImageFilter.MinFilter(3))      # thinner
    ink = np.asarray(image) >= 128
    noise = np.random.default_rng(rng.randrange(1 << 30)).random(ink.shape)
    ink = (ink & (noise >= 0.002)) | (noise < 0.0005)       # lost ink and specks
    return np.where(ink, 0, 255).astype(np.uint8)


def render_page(rng, fonts, sizes, resolutions, make_text=line_text):
    font = os.path.join(FONT_ROOT, rng.choice(fonts))
    dpi = rng.choice(resolutions)
    lines = [render_line(rng, font, rng.choice(sizes), dpi, make_text) for _ in range(LINES_PER_PAGE)]
    width = max(line.shape[1] for line, _ in lines)
    page = np.full((sum(line.shape[0] for line, _ in lines), width), 255, dtype=np.uint8)
    boxes = []
    top = 0
    for line, line_boxes in lines:
        page[top:top + line.shape[0], :line.shape[1]] = line
        boxes += [(char, [x, y + top, w, h]) for char, (x, y, w, h) in line_boxes]
        top += line.shape[0]
    return page, boxes, font, dpi


def save_page(stem, page, boxes, font, dpi, no_characters=False):
    """Writes STEM.pgm and STEM.txt (the font and resolution, then code x y
    width height per character; with no_characters every code is
    NO_CHARACTER)."""
    Image.fromarray(page).save(stem + '.pgm')
    with open(stem + '.txt', 'w') as out:
        out.write(f'# {os.path.relpath(font, FONT_ROOT)} {dpi} dpi\n')
        for char, (x, y, w, h) in boxes:
            out.write(f'{NO_CHARACTER if no_characters else ord(char) - 31} {x} {y} {w} {h}\n')


def main():
    name, folder = sys.argv[1], sys.argv[2]
    fonts, seed, pages, sizes, resolutions = SETS[name]
    os.makedirs(folder, exist_ok=True)
    if not fonts:
        sys.exit(f'{name}: no font installed (see install.sh)')
    dynamics = name.startswith('dynamics')
    rng = random.Random(seed)
    for number in range(pages):
        page = render_page(rng, fonts, sizes, resolutions, dynamics_text if dynamics else line_text)
        save_page(os.path.join(folder, f'{name}{number:03d}'), *page, no_characters=dynamics)


if __name__ == '__main__':
    main()
