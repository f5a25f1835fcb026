#!/usr/bin/python3
"""Makes every icon and cursor file that the bitmap resource tables name.

Reads the tables from Source/Resources/BitmapResourceTables.cpp, draws each
file (SVG pictures, PNG pictures rendered from their SVG with rsvg-convert,
32 x 32 two-colour Windows cursors), writes Resources/Icons.qrc and
Resources/Cursors.qrc and a contact sheet of everything. See README.md.
"""

import math
import os
import re
import struct
import subprocess
import sys
import tempfile

import fontforge
from PIL import Image

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
TABLES = os.path.join(ROOT, "Source", "Resources", "BitmapResourceTables.cpp")
MUSIC_FONT = os.path.join(ROOT, "Resources", "fonts", "Corvina12.ttf")
SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SERIF = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf"

# Inks by variant: the coloured drawing, the white one (outlined, so that it
# stays legible on the light theme's pressed fill too), the greyed one and the
# dark theme's.
INK = {"color": ("#1d4f9c", "#0b2a5c"), "white": ("#ffffff", "#2b2b2b"), "grey": ("#a3a3a3", "#a3a3a3"),
       "dark": ("#e6e6e6", "#e6e6e6")}
PLATE_DOWN = "#b9c9e3"
PLATE_OVER = "#e3ebf7"


# ---------------------------------------------------------------- tables

def read_tables():
    """Evaluates the table source's initialiser lists as Python lists."""
    text = open(TABLES, encoding="utf-8").read()
    text = re.sub(r"//[^\n]*", "", text)

    def body(name):
        start = text.index("{", text.index(name))
        depth = 0
        for i in range(start, len(text)):
            depth += {"{": 1, "}": -1}.get(text[i], 0)
            if depth == 0:
                return text[start:i + 1]
        raise ValueError(name)

    def as_python(src):
        return src.replace("{", "[").replace("}", "]").replace("nullptr", "None")

    env = {
        "kWhiteColorGrey": ["white", "color", "grey"], "kColorWhiteGrey": ["color", "white", "grey"],
        "kUpDownGreyOver": ["up", "down", "grey", "over"], "kDownUpGreyOver": ["down", "up", "grey", "over"],
        "kUpDownOverGrey": ["up", "down", "over", "grey"], "kUpOverDownGrey": ["up", "over", "down", "grey"],
        "Variants": lambda stem, rows, ext=None: [[stem, v, n, ext] for v, n in rows],
        "Joined": lambda parts: [d for part in parts for d in part],
        "File": lambda name, ids: [[name, None, n, None] for n in ids],
    }
    folders = eval(as_python(body("std::vector<IconFolder> IconFolders()")[1:-1].strip()
                             .removeprefix("return").strip().rstrip(";")), env)
    icons = {}
    for folder, ext, variants, glyphs, drawings in folders:
        for glyph in glyphs:
            stem, first = glyph[0], glyph[1]
            for i, variant in enumerate(variants):
                icons[first + i] = folder + stem + "_" + variant + "." + (glyph[2] if len(glyph) > 2 else ext)
        for stem, variant, n, dext in drawings:
            icons[n] = folder + stem if variant is None else folder + stem + "_" + variant + "." + (dext or ext)
    cursors = {}
    runs = eval(as_python(re.search(r"runs = (\{.*?\});", body("CursorPairRuns()"), re.S).group(1)), env)
    for first, names in runs:
        for i, name in enumerate(names):
            cursors[first + i] = name + "_ins"
            cursors[first + i + 512] = name + "_del"
    singles = body("SingleCursors()")
    for n, name in re.findall(r"\{(\d+), \"([^\"]+)\"\}", singles):
        cursors[int(n)] = name
    for name in re.findall(r"\"(5NN\d+_ins)\"", singles):
        cursors[18450 + ["002", "004", "008", "016", "032", "064", "128"].index(name[3:6])] = name
    for mode, digit in enumerate("678"):
        for i, value in enumerate(["008", "016", "032", "064", "128"]):
            cursors[19220 + 64 * mode + i] = digit + "NN" + value + "_ins"
    for i, letter in enumerate("ABCDEFGHIJ"):
        cursors[20001 + i] = "1ECIRC_%s_del" % letter
        cursors[20011 + i] = "1ecirc_%s_ins" % letter.lower()
    cursors = {n: ":/cursors/palettes/" + name + ".cur" for n, name in cursors.items()}
    return icons, cursors


# ---------------------------------------------------------------- outlines

class Outlines:
    """Glyph outlines as lists of closed polygons in font units (y up)."""

    def __init__(self):
        self.fonts = {}

    def font(self, path):
        if path not in self.fonts:
            self.fonts[path] = fontforge.open(path)
        return self.fonts[path]

    def glyph(self, path, code, dx=0.0, dy=0.0, scale=1.0):
        glyph = self.font(path)[code]
        polys = []
        for contour in glyph.foreground:
            polys.append([(dx + p[0] * scale, dy + p[1] * scale) for p in flatten(contour)])
        return polys, glyph.width * scale

    def music(self, code, dx=0.0, dy=0.0, scale=1.0):
        return self.glyph(MUSIC_FONT, 0xF000 + code, dx, dy, scale)

    def text(self, string, font=SANS, dx=0.0, dy=0.0, scale=1.0):
        polys, x = [], dx
        em = self.font(font).em
        for ch in string:
            if ch == " ":
                x += 0.3 * em * scale
                continue
            p, w = self.glyph(font, ord(ch), x, dy, scale * 1000.0 / em)
            polys += p
            x += w
        return polys, x - dx


def flatten(contour):
    """Turns a quadratic TrueType contour into a polygon (4 steps a curve)."""
    pts = [(p.x, p.y, p.on_curve) for p in contour]
    if not pts:
        return []
    start = next((i for i, p in enumerate(pts) if p[2]), None)
    if start is None:
        a, b = pts[0], pts[1]
        pts.insert(0, ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, True))
        start = 0
    pts = pts[start:] + pts[:start]
    out = [pts[0][:2]]
    i, n = 1, len(pts)
    while i <= n:
        p = pts[i % n]
        if p[2]:
            out.append(p[:2])
            i += 1
            continue
        q = pts[(i + 1) % n]
        end = q[:2] if q[2] else ((p[0] + q[0]) / 2, (p[1] + q[1]) / 2)
        x0, y0 = out[-1]
        for k in range(1, 5):
            t = k / 4
            out.append(((1 - t) ** 2 * x0 + 2 * t * (1 - t) * p[0] + t * t * end[0],
                        (1 - t) ** 2 * y0 + 2 * t * (1 - t) * p[1] + t * t * end[1]))
        i += 2 if q[2] else 1
    return out[:-1] if out[-1] == out[0] else out


def rect(x0, y0, x1, y1):
    return [[(x0, y0), (x1, y0), (x1, y1), (x0, y1)]]


def bbox(polys):
    xs = [x for p in polys for x, _ in p]
    ys = [y for p in polys for _, y in p]
    return min(xs), min(ys), max(xs), max(ys)


def fmt(v):
    s = "%.1f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


# ---------------------------------------------------------------- symbols

SP = 1000 * 75 / 440   # the music font's staff space

NOTE_HEADS = {0: 0x45, 1: 0x44, 2: 0x4F, 4: 0x4D}
# The music font's accidentals.
SHARP, DOUBLE_SHARP, FLAT, DOUBLE_FLAT, NATURAL = 0x72, 0x73, 0x74, 0x75, 0x76


def note(out, value):
    """A note of the given value (0 breve, 1 whole, 2 half, 4 quarter ...) with up stem."""
    head = NOTE_HEADS.get(value, 0x4D)
    polys, width = out.music(head)
    if value >= 2:
        flags = {8: 1, 16: 2, 32: 3, 64: 4, 128: 5}.get(value, 0)
        top = 3.0 * SP + (max(0, flags - 2) * 0.5 * SP)
        polys += rect(width - 22, 0.5 * SP, width, top)
        if flags:
            polys += out.music(0x45 + flags, width - 22, top - 3.0 * SP)[0]
    return polys, (width / 2, 0.5 * SP)


def glyph_symbol(out, code):
    polys, _ = out.music(code)
    x0, y0, x1, y1 = bbox(polys)
    return polys, ((x0 + x1) / 2, 0.0 if y0 < 0 < y1 else (y0 + y1) / 2)


def text_symbol(out, string, font=SERIF):
    polys, _ = out.text(string, font)
    x0, y0, x1, y1 = bbox(polys)
    return polys, ((x0 + x1) / 2, (y0 + y1) / 2)


def barline_symbol(kind):
    """Barlines and repeats drawn from rectangles: kind is a string of | (thin), I (thick), : (dots)."""
    polys, x = [], 0.0
    for ch in kind:
        if ch == "|":
            polys += rect(x, 0, x + 30, 4 * SP)
            x += 90
        elif ch == "I":
            polys += rect(x, 0, x + 90, 4 * SP)
            x += 150
        elif ch == ":":
            for y in (1.5 * SP, 2.5 * SP):
                polys += rect(x, y - 35, x + 70, y + 35)
            x += 130
    return polys, (x / 2, 2 * SP)


def hairpin(opening):
    w, h, t = 1400, 420, 40
    a, b = ((0, h / 2), (w, 0)) if opening else ((w, h / 2), (0, 0))
    upper = [(a[0], a[1] - t), (b[0], h - t), (b[0], h), (a[0], a[1] + t)]
    lower = [(a[0], a[1] - t), (b[0], 0), (b[0], t), (a[0], a[1] + t)]
    return [upper, lower], (w / 2, h / 2)


def with_text(out, base, string, above=True):
    polys, anchor = base
    x0, y0, x1, y1 = bbox(polys)
    t, w = out.text(string, SERIF, 0, 0, 0.7)
    tx0, ty0, tx1, ty1 = bbox(t)
    dx = (x0 + x1) / 2 - (tx0 + tx1) / 2
    dy = (y1 + 40 - ty0) if above else (y0 - 40 - ty1)
    return polys + [[(x + dx, y + dy) for x, y in p] for p in t], anchor


def slur(width=1200, height=360, thickness=60):
    pts = [(width * k / 16, height * math.sin(math.pi * k / 16)) for k in range(17)]
    inner = [(x, y - thickness * math.sin(math.pi * k / 16)) for k, (x, y) in enumerate(pts)]
    return [pts + inner[::-1]], (width / 2, 0.0)


# What each palette picture shows, by folder and stem: the tool that the
# command-icon table gives the stem.
NOTE_STEMS = {"nuta01": 0, "nuta02": 1, "nuta03": 2, "nuta04": 4, "nuta05": 8, "nuta06": 16, "nuta07": 32,
              "nuta09": 64, "nuta10": 128}
REST_CODES = {"r01": 0x7B, "r02": 0x62, "r03": 0x61, "r04": 0x63, "r05": 0x64, "r06": 0x65, "r07": 0x66,
              "r08": 0x67, "r09": 0x68, "r10": 0x69}
CLEFS = {"c01": (0x6F, None), "c02": (0x70, None), "c03": (0x71, None), "c04": (0x71, None),
         "c05": (0x6F, "8va"), "c06": (0x6F, "8vb"), "c07": (0x70, "8va"), "c08": (0x70, "8vb"),
         "c11": (0x71, None), "c12": (0x71, None), "c13": (0x71, None)}
BARLINES = {"b20": "|", "b01": "||", "b02": "I|:", "b03": ":|I", "b04": ":|I|:", "b05": "|I"}
BARLINE_TEXTS = {"b06": "1.", "b07": "2.", "b09": "D.C. al Segno", "b10": "D.C. al Fine", "b11": "D.S. al Fine",
                 "b12": "D.C. al Coda", "b13": "D.S. al Coda", "b14": "D.C.", "b15": "D.S.", "b17": "Fine",
                 "b19": "To Coda"}
ARTICULATION_CODES = {"n02": 0x79, "n03": 0x7C, "n04": 0x2E, "n05": 0x50, "n06": 0x53, "n07": 0x51, "n08": 0x9B,
                      "n12": 0x78, "n13": 0x77, "n14": 0x8F, "n16": 0x90, "n17": 0x91, "n18": 0x92, "n22": 0x8F,
                      "n23": 0x90, "n24": 0x91, "n25": 0x92, "n19": 0x60}
DYNAMICS = {"d03": "pppp", "d04": "ppp", "d05": "pp", "d06": "p", "d07": "mp", "d08": "fp", "d09": "mf",
            "d10": "f", "d11": "ff", "d12": "fff", "d13": "ffff", "d14": "sf", "d15": "sfz"}
TEMPI = {"t01": "Lento", "t02": "Largo", "t03": "Adagio", "t04": "Andante", "t05": "Allegro", "t06": "Allegretto",
         "t07": "Presto", "t08": "Prestissimo", "t09": "rit.", "t10": "accel.", "t11": "decel.", "t13": "a tempo"}
TUPLETS = {"rytm01": "2", "rytm02": "3", "rytm03": "4", "rytm04": "5", "rytm05": "6", "rytm07": "7", "rytm08": "n"}
EXPRESSIONS = {"tt35": 0x4B, "tt33": 0x59, "tt28": 0x8A, "tt29": 0xB1, "tt30": 0xB2}
REHEARSAL_STEMS = ["tt04", "tt05", "tt06", "tt07", "tt08", "tt09", "tt10", "tt11", "tt12", "tt15", "tt16", "tt18",
                   "tt19", "tt20", "tt21", "tt22", "tt23", "tt24", "tt26", "tt27"]
REHEARSAL_KEYS = ["tt04", "tt06", "tt08", "tt10", "tt12", "tt16", "tt19", "tt21", "tt23", "tt26"]


def palette_symbol(out, folder, stem):
    if folder == "Notes":
        if stem in NOTE_STEMS:
            return note(out, NOTE_STEMS[stem])
        if stem in ("acciaccatura", "nuta15"):
            return glyph_symbol(out, 0xB4)
        if stem == "appoggiatura":
            return glyph_symbol(out, 0xC9)
        if stem == "nuta11":
            polys = []
            for i in range(3):
                polys += out.music(0x4D, 0, i * SP)[0]
            return polys + rect(182, 0.5 * SP, 204, 4.5 * SP), (102, 0.5 * SP)
        if stem in ("nuta12", "nuta13", "nuta14"):
            # Right, left and middle beam: two beamed notes, the beam's
            # open end on the side the modifier names.
            polys = []
            for i in range(2):
                polys += out.music(0x4D, i * 420, 0)[0] + rect(i * 420 + 182, 0.5 * SP, i * 420 + 204, 3.5 * SP)
            x0, x1 = {"nuta12": (182, 780), "nuta13": (-180, 624), "nuta14": (-180, 780)}[stem]
            polys += rect(x0, 3.0 * SP, x1, 3.5 * SP)
            return polys, (102, 0.5 * SP)
        if stem in ("nuta16", "nuta17"):
            polys = out.music(0x42)[0] + (out.music(0x42, 130)[0] if stem == "nuta17" else [])
            return polys, ((bbox(polys)[0] + bbox(polys)[2]) / 2, 0.0)
        if stem == "nuta18":
            return slur()
        if stem == "nuta19":
            polys = slur()[0] + [[(x, y + 220) for x, y in p] for p in slur()[0]]
            return polys, (600, 0.0)
        return glyph_symbol(out, 0xA0)
    if folder == "Accidentals":
        return glyph_symbol(out, {"nuta20": SHARP, "nuta21": DOUBLE_SHARP, "nuta22": FLAT, "nuta23": DOUBLE_FLAT,
                                  "nuta24": NATURAL}.get(stem, SHARP))
    if folder == "Rests":
        return glyph_symbol(out, REST_CODES[stem])
    if folder == "Clefs":
        code, mark = CLEFS.get(stem, (0x6F, None))
        polys, _ = out.music(code)
        sym = (polys, ((bbox(polys)[0] + bbox(polys)[2]) / 2, 0.0))
        return with_text(out, sym, "8", above=mark == "8va") if mark else sym
    if folder == "Ottavas":
        return text_symbol(out, "8va" if stem == "c09" else "8vb")
    if folder == "TimeSignatures":
        num = int(stem[1:])
        if num == 1:
            return glyph_symbol(out, 0x6A)
        if num == 2:
            return glyph_symbol(out, 0x6B)
        pairs = {3: (2, 2), 4: (2, 4), 5: (3, 4), 6: (4, 4), 7: (3, 8), 8: (6, 8)}
        if num not in pairs:
            return text_symbol(out, "n/m", SANS)
        top, bottom = pairs[num]
        polys = out.music(0x30 + top, 0, 2 * SP)[0] + out.music(0x30 + bottom)[0]
        return polys, ((bbox(polys)[0] + bbox(polys)[2]) / 2, 2 * SP)
    if folder == "KeySignatures":
        # s10 C major, then alternately one more flat (odd) and sharp (even).
        k = int(stem[1:]) - 10
        if k == 0:
            return glyph_symbol(out, NATURAL)
        code, count = (SHARP, k // 2) if k % 2 == 0 else (FLAT, (k + 1) // 2)
        steps = [8, 5, 9, 6, 3, 7, 4] if code == SHARP else [4, 7, 3, 6, 2, 5, 1]
        polys = []
        for i in range(count):
            polys += out.music(code, i * 190, steps[i] * SP / 2)[0]
        return polys, ((bbox(polys)[0] + bbox(polys)[2]) / 2, 0.0)
    if folder == "BarlinesRepeats":
        if stem in BARLINES:
            return barline_symbol(BARLINES[stem])
        special = {"b08": 0x8B, "b16": 0x7E, "b18": 0x7D}
        if stem in special:
            return glyph_symbol(out, special[stem])
        return text_symbol(out, BARLINE_TEXTS.get(stem, "D.C."))
    if folder == "Dynamics":
        if stem in ("d01", "d16"):
            return hairpin(True)
        if stem in ("d02", "d17"):
            return hairpin(False)
        return text_symbol(out, DYNAMICS.get(stem, "mf"))
    if folder == "Tempo":
        if stem == "t12":
            polys, _ = note(out, 4)
            t, _ = out.text("=", SANS, 330, 80, 0.8)
            return polys + t, (bbox(polys + t)[2] / 2, 0.5 * SP)
        return text_symbol(out, TEMPI.get(stem, "Tempo"))
    if folder == "Tuplets":
        polys, _ = out.text(TUPLETS.get(stem, "3"), SERIF, 250, 520, 0.8)
        polys += rect(0, 420, 40, 560) + rect(0, 520, 200, 560) + rect(560, 520, 760, 560) + rect(720, 420, 760, 560)
        return polys, (380, 490)
    if folder == "Articulations":
        if stem == "n01":
            return slur()
        if stem == "n20":
            return [[(0, 0), (60, 0), (1000, 560), (940, 560)]], (500, 280)
        return glyph_symbol(out, ARTICULATION_CODES.get(stem, 0x50))
    if folder == "Expressions":
        if stem in EXPRESSIONS:
            return glyph_symbol(out, EXPRESSIONS[stem])
        if stem == "tt37":
            polys = out.music(0x4B)[0]
            x1 = bbox(polys)[2]
            return polys + rect(x1 + 40, 0, x1 + 800, 40) + rect(x1 + 760, 0, x1 + 800, 300), (x1 / 2, 0.0)
        return text_symbol(out, "espr.")
    if folder == "TextTools":
        if stem == "Rehearsal_Mark":
            return boxed(out, "A")
        if stem in REHEARSAL_STEMS:
            keys = [k for k in REHEARSAL_KEYS if REHEARSAL_STEMS.index(k) <= REHEARSAL_STEMS.index(stem)]
            return boxed(out, "ABCDEFGHIJ"[len(keys) - 1])
        if stem == "tt34":
            return glyph_symbol(out, 0x21)
        if stem == "tt32":
            return stroke_symbol("M3 16H29M8 10L3 16L8 22M24 10L29 16L24 22")
        words = {"tt01": ("T", SANS), "tt02": ("La", SERIF), "tt31": ("C7", SANS)}
        return text_symbol(out, *words.get(stem, ("T", SANS)))
    return text_symbol(out, "?", SANS)


def stroke_symbol(d):
    polys = [[(x * 40, (32 - y) * 40) for x, y in p] for p in stroke_polys(d, 3.0)]
    return polys, (640, 640)


def boxed(out, letter):
    t, _ = out.text(letter, SANS)
    x0, y0, x1, y1 = bbox(t)
    m, w = 110, 45
    frame = [[(x0 - m, y0 - m), (x1 + m, y0 - m), (x1 + m, y1 + m), (x0 - m, y1 + m)],
             [(x0 - m + w, y1 + m - w), (x1 + m - w, y1 + m - w), (x1 + m - w, y0 - m + w), (x0 - m + w, y0 - m + w)]]
    return t + frame, ((x0 + x1) / 2, (y0 + y1) / 2)


def polys_to_path(polys, scale, dx, dy, height):
    """Polygons in font units (y up) to an SVG path in pixels (y down)."""
    parts = []
    for p in polys:
        if len(p) < 3:
            continue
        pts = ["%s %s" % (fmt(dx + x * scale), fmt(height - (dy + y * scale))) for x, y in p]
        parts.append("M" + "L".join(pts) + "Z")
    return "".join(parts)


def fit(polys, width, height, margin):
    x0, y0, x1, y1 = bbox(polys)
    scale = min((width - 2 * margin) / max(1, x1 - x0), (height - 2 * margin) / max(1, y1 - y0))
    dx = (width - (x1 - x0) * scale) / 2 - x0 * scale
    dy = (height - (y1 - y0) * scale) / 2 - y0 * scale
    return scale, dx, dy


def svg(width, height, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s</svg>\n'
            % (width, height, width, height, body))


def ink_attrs(variant, stroke_width):
    fill, stroke = INK[variant]
    if fill == stroke:
        return 'fill="%s"' % fill
    return 'fill="%s" stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (fill, stroke, fmt(stroke_width))


def palette_svg(out, folder, stem, variant):
    square = stem.endswith("_ls")
    base = stem[:-3] if square else stem
    polys, _ = palette_symbol(out, folder, base)
    if square:
        width, height = 30, 30
    elif folder in ("Dynamics", "Tempo", "TextTools", "Expressions", "Ottavas") and polys:
        x0, y0, x1, y1 = bbox(polys)
        width, height = (68, 30) if (x1 - x0) > (y1 - y0) * 1.2 else (30, 45)
    else:
        width, height = 30, 45
    scale, dx, dy = fit(polys, width, height, 3)
    body = '<path %s fill-rule="nonzero" d="%s"/>\n' % (ink_attrs(variant, 0.8 / 1), polys_to_path(polys, scale, dx, dy, height))
    return svg(width, height, body)


# ---------------------------------------------------------------- pictograms

def words_of(stem):
    stem = re.sub(r"DM$", "", stem)
    return [w.lower() for w in re.findall(r"[A-Z]?[a-z]+|[A-Z]+(?![a-z])|\d+", stem)]


# Pictograms on a 32 x 32 grid, by the first keyword of the stem that names one.
PICTOGRAMS = {
    "play": "M10 7L25 16L10 25Z",
    "stop": "M9 9H23V23H9Z",
    "rewind": "M16 8V24L4 16ZM28 8V24L16 16Z",
    "record": "M16 7A9 9 0 1 1 15.9 7Z",
    "new": "M8 4H19L25 10V28H8ZM19 4V10H25",
    "open": "M3 10H12L14 7H25V12H29L24 26H3Z",
    "save": "M5 5H24L27 8V27H5ZM10 5V12H21V5M9 18H23V27H9Z",
    "scan": "M4 18H28V26H4ZM8 18L11 6H21L24 18M7 22H25",
    "recognize": "M5 5H19V27H5ZM8 10H16M8 14H16M8 18H13M21 16L28 12V20Z",
    "print": "M9 4H23V11H9ZM4 11H28V23H4ZM9 18H23V28H9Z",
    "zoom": "M13 4A9 9 0 1 1 12.9 4ZM19 19L28 28",
    "copy": "M5 4H18V21H5ZM12 11H26V28H12Z",
    "cut": "M10 22A4 4 0 1 1 9.9 22ZM22 22A4 4 0 1 1 21.9 22ZM12 19L23 4M20 19L9 4",
    "paste": "M7 6H25V28H7ZM12 3H20V9H12Z",
    "undo": "M11 8L4 14L11 20M4 14H20A7 7 0 0 1 20 28H12",
    "redo": "M21 8L28 14L21 20M28 14H12A7 7 0 0 0 12 28H20",
    "delete": "M7 7L25 25M25 7L7 25",
    "erase": "M4 22L15 8L26 17L18 27H9ZM10 15L20 24",
    "insert": "M16 5V27M5 16H27",
    "next": "M5 4H19V28H5ZM20 16H29M25 12L29 16L25 20",
    "back": "M13 4H27V28H13ZM12 16H3M7 12L3 16L7 20",
    "page": "M6 4H26V28H6ZM10 10H22M10 15H22M10 20H18",
    "properties": "M5 6H27M5 12H27M5 18H27M5 24H19",
    "selector": "M7 4V26L13 20L17 29L21 27L17 18H25Z",
    "reposition": "M16 3V29M3 16H29M12 7L16 3L20 7M12 25L16 29L20 25M7 12L3 16L7 20M25 12L29 16L25 20",
    "transpose": "M10 26V6M5 11L10 6L15 11M22 6V26M17 21L22 26L27 21",
    "tempo": "M10 28L14 4H18L22 28ZM16 20L25 8",
    "velocity": "M5 27V22M11 27V17M17 27V12M23 27V7",
    "console": "M8 4V28M16 4V28M24 4V28M5 10H11M13 20H19M21 14H27",
    "mixer": "M8 4V28M16 4V28M24 4V28M5 10H11M13 20H19M21 14H27",
    "karaoke": "M4 24H28M16 14A5 5 0 1 1 15.9 14Z",
    "midi": "M3 8H29V26H3ZM9 8V19M15 8V19M21 8V19M27 8V19",
    "piano": "M3 8H29V26H3ZM9 8V19M15 8V19M21 8V19M27 8V19",
    "view": "M3 8H29V26H3ZM9 8V19M15 8V19M21 8V19M27 8V19",
    "drum": "M5 12A11 4 0 1 1 27 12V22A11 4 0 1 1 5 22ZM5 12A11 4 0 1 0 27 12",
    "event": "M5 5H27V27H5ZM5 11H27M5 17H27M5 23H27M12 5V27",
    "instrument": "M20 4V20A4 4 0 1 1 16 16M20 4L27 8",
    "vst": "M4 12H28V24H4ZM8 16V20M12 16V20M16 16V20M20 16V20M24 16V20",
    "burn": "M16 3A13 13 0 1 1 15.9 3ZM16 13A3 3 0 1 1 15.9 13Z",
    "export": "M5 5H19V27H5ZM14 16H29M25 12L29 16L25 20",
    "send": "M5 5H19V27H5ZM14 16H29M25 12L29 16L25 20",
    "notation": "M5 5H19V27H5ZM14 16H29M25 12L29 16L25 20",
    "xml": "M10 8L3 16L10 24M22 8L29 16L22 24M19 6L13 26",
    "reset": "M16 5A11 11 0 1 1 5 16M5 6V16H15",
    "tile": "M4 4H15V15H4ZM17 4H28V15H17ZM4 17H15V28H4ZM17 17H28V28H17Z",
    "hidden": "M3 16Q16 4 29 16Q16 28 3 16ZM16 12A4 4 0 1 1 15.9 12Z",
    "auto": "M5 22V10M13 22V10M21 22V10M5 10H21M25 20L29 24L25 28",
    "voice": None,
    "voices": "M4 8H28M4 14H28M4 20H28M4 26H28",
    "all": "M4 8H28M4 14H28M4 20H28M4 26H28",
    # The narrow buttons (15 x 45) of the history lists and the mode pages'
    # scroll arrows, drawn on their tall grid to look like the others.
    "narrow": "M8 12L22 16L8 20",
    "narrowbuttonleft": "M22 12L8 16L22 20",
    "left": "M20 8L12 16L20 24",
    "right": "M12 8L20 16L12 24",
    "unify": "M5 8H27M5 14H27M5 20H27M5 26H27M16 4V28",
    "score": "M4 6H28M4 11H28M4 16H28M4 21H28M4 26H28M10 6V26",
    "structure": "M4 6H28M4 11H28M4 16H28M4 21H28M4 26H28M10 6V26",
    "system": "M4 6H28M4 11H28M4 16H28M4 21H28M4 26H28",
    "shuttle": "M3 16H29M8 10L3 16L8 22M24 10L29 16L24 22",
    "nav": None,
    "adjust": "M16 4A12 12 0 1 1 15.9 4ZM16 4V28",
    "invert": "M16 4A12 12 0 1 1 15.9 4ZM16 4A12 12 0 0 1 16 28Z",
    "deskew": "M9 4L27 8L23 28L5 24Z",
    "line": "M4 28L28 4",
    "width": "M4 8H28M4 15H28M4 24H28",
    "free": "M4 24C8 4 14 28 18 12S26 8 28 20",
    "draw": "M4 28L28 4",
    "select": "M4 4H9M13 4H19M23 4H28V9M28 13V19M28 23V28H23M19 28H13M9 28H4V23M4 19V13M4 9V4",
    "region": "M4 4H9M13 4H19M23 4H28V9M28 13V19M28 23V28H23M19 28H13M9 28H4V23M4 19V13M4 9V4",
    "rotate": None,
    "crop": "M9 3V23H29M3 9H23V29",
    "close": "M8 8L24 24M24 8L8 24",
    "closeprintpreview": "M8 8L24 24M24 8L8 24",
    "preview": "M5 4H21V28H5ZM20 19A5 5 0 1 1 19.9 19ZM24 24L29 29",
    "chord": "M6 4V28M12 4V28M18 4V28M24 4V28M6 10H24M6 16H24M12 20A2 2 0 1 1 11.9 20Z",
    "lyric": "M6 26L12 6L18 26M8 19H16M22 16V26",
    "text": "M6 6H26M16 6V27",
    "printer": "M9 4H23V11H9ZM4 11H28V23H4ZM9 18H23V28H9Z",
    "hand": "M10 28V14M10 14V6H13V16M13 5H16V16M16 6H19V16M19 8H22V20L18 28H10L5 20L8 17Z",
    "pagesetup": "M6 4H26V28H6ZM10 10H22M10 15H22M10 20H18",
    "setup": "M6 4H26V28H6ZM10 10H22M10 15H22M10 20H18",
    "browse": "M3 10H12L14 7H25V12H29L24 26H3Z",
    "recent": "M16 4A12 12 0 1 1 15.9 4ZM16 9V16L21 19",
    "image": "M4 6H28V26H4ZM4 22L12 14L18 20L22 16L28 22",
    "import": "M5 5H19V27H5ZM29 16H14M18 12L14 16L18 20",
    "recog": "M5 5H19V27H5ZM8 10H16M8 14H16M8 18H13M21 16L28 12V20Z",
    "help": "M11 11A5 5 0 1 1 17 16V20M16 24V27",
    "minimize": "M6 24H26",
    "maximize": "M6 6H26V26H6ZM6 10H26",
    "restore": "M10 6H26V22H10ZM6 10H22V26H6Z",
    "option": None,
    "btn": None,
    "settings": "M16 10A6 6 0 1 1 15.9 10ZM16 3V8M16 24V29M3 16H8M24 16H29M7 7L10 10M22 22L25 25M7 25L10 22M22 10L25 7",
    "lock": "M8 14H24V28H8ZM11 14V9A5 5 0 0 1 21 9V14",
    "default": "M10 28L14 4H18L22 28ZM16 20L25 8",
    "restore defaults": "M16 5A11 11 0 1 1 5 16M5 6V16H15",
    "arrow": "M8 12L16 20L24 12",
    "miniconsole": "M8 4V28M16 4V28M24 4V28M5 10H11M13 20H19M21 14H27",
    "horizontal": "M3 8H14V24H3ZM18 8H29V24H18Z",
    "vertical": "M9 2H23V14H9ZM9 18H23V30H9Z",
    "facing": "M3 6H15V26H3ZM17 6H29V26H17ZM15 6V26",
    "long": "M11 2H21V30H11Z",
    "newpage": "M8 4H19L25 10V28H8ZM16 14V24M11 19H21",
    "guch": None,
    "dot": "M16 10A6 6 0 1 1 15.9 10Z",
    "x": "M8 8L24 24M24 8L8 24",
    "arc": "M5 22Q16 4 27 22",
    "fret": "M4 8H28M4 16H28M4 24H28M8 4V28M16 4V28M24 4V28",
    "macclose": "M8 8L24 24M24 8L8 24",
    "mouse": "M9 10A7 7 0 0 1 23 10V22A7 7 0 0 1 9 22ZM16 3V12",
    "brightns": "M16 10A6 6 0 1 1 15.9 10ZM16 2V6M16 26V30M2 16H6M26 16H30M6 6L9 9M23 23L26 26M6 26L9 23M23 9L26 6",
    "darkness": "M20 4A12 12 0 1 0 28 20A9 9 0 0 1 20 4Z",
    "step": "M4 26H10V20H16V14H22V8H28",
    "tiff": "M4 6H28V26H4ZM4 22L12 14L18 20L22 16L28 22",
    "zuz": "M10 24A4 3 0 1 1 9.9 24ZM13 24V5L24 8V12L13 9",
    "pbcombt": "M4 8H28V24H4Z",
    "pbscvtr": "M4 14H28V18H4Z",
    "pbscvth": "M10 6H22V26H10Z",
    "kara": "M16 8A8 8 0 1 1 15.9 8Z",
}


def pictogram(stem):
    key = stem.lower().replace(" ", "")
    if key in PICTOGRAMS and PICTOGRAMS[key]:
        return PICTOGRAMS[key]
    words = [w for w in words_of(stem) if w not in ("dm", "lm", "task", "btn", "pp", "nav", "guch", "window")]
    for w in words:
        if w == "rotate":
            return ("M8 16A8 8 0 1 0 16 8M12 4L16 8L12 12" if "left" in words
                    else "M24 16A8 8 0 1 1 16 8M20 4L16 8L20 12")
        if w == "voice":
            return None
        if w in PICTOGRAMS and PICTOGRAMS[w]:
            return PICTOGRAMS[w]
    return None


def badge(out, string, attrs):
    polys, _ = out.text(string, SANS)
    scale, dx, dy = fit(polys, 32, 32, 7)
    return '<path %s d="%s"/>\n' % (attrs, polys_to_path(polys, scale, dx, dy, 32))


def drawing_svg(out, stem, variant, size):
    """A toolbar, console, task-window or status-bar pictogram in one state."""
    dark = "DM" in stem or (variant or "").endswith("DM")
    state = (variant or "up").replace("_LM", "").replace("_DM", "").replace("DM", "")
    if state.startswith("hidden_"):
        state = state[7:]
    ink = "grey" if state == "grey" else "white" if state == "white" else "dark" if dark else "color"
    fill, stroke = INK[ink]
    body = ""
    if state == "down":
        body += '<rect x="1" y="1" width="30" height="30" rx="5" fill="%s"/>\n' % PLATE_DOWN
    elif state in ("over", "up_over"):
        body += '<rect x="1" y="1" width="30" height="30" rx="5" fill="%s"/>\n' % PLATE_OVER
    words = words_of(stem)
    if "voice" in words:
        digit = next((w for w in words if w.isdigit()), "1")
        body += '<circle cx="16" cy="16" r="12" fill="%s"/>\n' % (fill if ink != "white" else stroke)
        body += badge(out, digit, 'fill="%s"' % ("#ffffff" if ink != "white" else fill))
    elif stem.lower().startswith("option"):
        on = state.startswith("on")
        body += '<rect x="4" y="10" width="24" height="12" rx="6" fill="none" stroke="%s" stroke-width="2"/>\n' % stroke
        body += '<circle cx="%d" cy="16" r="4" fill="%s"/>\n' % (22 if on else 10,
                                                                 "#2e9d3a" if on and ink != "grey" else stroke)
    elif "fader" in stem.lower() and "knob" not in stem.lower():
        # A wide picture is the groove of a horizontal slider.
        if size[0] > size[1]:
            body = '<rect x="1" y="13" width="30" height="6" rx="3" fill="%s"/>\n' % stroke
            if "measure" in stem.lower():
                body += "".join('<rect x="%d" y="23" width="1" height="5" fill="%s"/>\n' % (x, stroke)
                                for x in range(3, 31, 4))
        else:
            body = '<rect x="13" y="1" width="6" height="30" rx="3" fill="%s"/>\n' % stroke
            if "measure" in stem.lower():
                body += "".join('<rect x="4" y="%d" width="5" height="1" fill="%s"/>\n' % (y, stroke)
                                for y in range(3, 31, 4))
        return svg(size[0], size[1], '<g transform="scale(%s %s)">\n%s</g>\n'
                   % (fmt(size[0] / 32), fmt(size[1] / 32), body))
    elif "knob" in stem.lower():
        # A tall knob slides along a horizontal groove.
        tall = size[1] > size[0]
        shape = ('<circle cx="16" cy="16" r="11"' if "round" in stem.lower()
                 else '<rect x="10" y="4" width="12" height="24" rx="3"' if tall
                 else '<rect x="4" y="10" width="24" height="12" rx="3"')
        body += '%s fill="%s" stroke="%s" stroke-width="2"/>\n' % (shape, fill if ink != "white" else "#ffffff", stroke)
        body += ('<rect x="15" y="6" width="2" height="20" fill="%s"/>\n' if tall
                 else '<rect x="6" y="15" width="20" height="2" fill="%s"/>\n') % stroke
    else:
        d = pictogram(stem)
        if d is None:
            letters = "".join(w[0].upper() for w in words[:2]) or stem[:2]
            body += badge(out, letters, ink_attrs(ink, 1.2))
        else:
            filled = d.endswith("Z") and "M" not in d[1:] or stem.lower() in ("play", "playdm", "stop", "stopdm",
                                                                              "rewind", "rewinddm")
            if filled:
                body += '<path d="%s" fill="%s" stroke="%s" stroke-width="1.2" stroke-linejoin="round"/>\n' % (
                    d, fill, stroke)
            else:
                if ink == "white":
                    body += ('<path d="%s" fill="none" stroke="%s" stroke-width="4.2" stroke-linecap="round" '
                             'stroke-linejoin="round"/>\n' % (d, stroke))
                body += ('<path d="%s" fill="none" stroke="%s" stroke-width="2.4" stroke-linecap="round" '
                         'stroke-linejoin="round"/>\n' % (d, fill))
            if ink == "color" and any(w in words for w in ("record", "rec")):
                body += '<circle cx="25" cy="25" r="4" fill="#d02020"/>\n'
    return svg(size[0], size[1], '<g transform="scale(%s %s)">\n%s</g>\n'
               % (fmt(size[0] / 32), fmt(size[1] / 32), body))


def split_name(name):
    """File name to (stem, variant, extension); variant None for plain files."""
    base, ext = name.rsplit(".", 1)
    m = re.match(r"(.*?)_((?:hidden_)?(?:up_over|white|color|grey|up|down|over|on|off)(?:DM)?(?:_LM|_DM)?)$", base)
    if m:
        return m.group(1), m.group(2), ext
    return base, None, ext


def draw_icon(out, path):
    rel = path.split("icons/", 1)[1]
    folder, name = (rel.rsplit("/", 1) if "/" in rel else ("", rel))
    stem, variant, ext = split_name(name)
    if folder.startswith("palettes/") and variant:
        return palette_svg(out, folder.split("/")[1], stem, variant)
    if stem.startswith("empty_"):
        w, h = (30, 45) if "small" in stem else (68, 30)
        return svg(w, h, "")
    if folder == "sub_window":
        return drawing_svg(out, stem.split("_")[0], variant, (16, 16))
    if folder == "statusbar":
        return drawing_svg(out, stem, variant, (24, 24))
    if stem.startswith("NarrowButton"):
        return drawing_svg(out, stem, variant, (15, 45))
    # The mini console's sliders lie horizontally, the mixer's stand upright.
    if "faderBar" in stem:
        return drawing_svg(out, stem, variant, (120, 12) if folder == "miniconsole" else (12, 120))
    if "faderKnob" in stem:
        return drawing_svg(out, stem, variant, (14, 24) if folder == "miniconsole" else (24, 14))
    if stem in ("PBScVTr", "PBScVTh", "PBComBtU", "PBComBtM", "PBComBtD"):
        return drawing_svg(out, stem[:-1] if stem.startswith("PBCom") else stem, {"U": "up", "D": "down"}.get(stem[-1], variant), (16, 16))
    if stem.startswith("kara_ball"):
        colour = "#e8a010" if stem == "kara_ball" else "#2070d0"
        return svg(16, 16, '<circle cx="8" cy="8" r="7" fill="%s" stroke="#503000" stroke-width="1"/>\n' % colour)
    return drawing_svg(out, stem, variant, (44, 44))


# ---------------------------------------------------------------- cursors

def cursor_symbol(out, name):
    """The silhouette of a tool's cursor and its anchor in font units, or None for arrows."""
    base = re.sub(r"_(ins|del)(UP|DOWN)?$", "", name).rstrip("_")
    m = re.match(r"([1-8])NN(\d{3})", base)
    if m:
        value = int(m.group(2)) or 0
        return note(out, value)
    m = re.match(r"1RR(\d{3})", base)
    if m:
        code = {0: 0x62, 1: 0x61, 2: 0x63, 4: 0x64, 8: 0x65, 16: 0x66, 32: 0x67, 64: 0x68, 128: 0x69}[int(m.group(1))]
        return glyph_symbol(out, code)
    clefs = {"1CTREBL": 0x6F, "1CTREBLA": 0x6F, "1CTREBLB": 0x6F, "1CBASS": 0x70, "1CBASSA": 0x70,
             "1CBASSB": 0x70, "1CMEZZO": 0x71, "1CALTO": 0x71, "1CTENOR": 0x71, "1CSOPRANO": 0x71, "1ECPERC": 0xB3}
    if base in clefs:
        polys, _ = out.music(clefs[base])
        return polys, ((bbox(polys)[0] + bbox(polys)[2]) / 2, 0.0)
    glyphs = {"1NACCS": SHARP, "1NACCF": FLAT, "1NACCN": NATURAL, "1NACCSD": DOUBLE_SHARP, "1NACCFD": DOUBLE_FLAT,
              "1NDOT": 0x42,
              "1NDotDbl": 0x42, "1AStacc": 0x2E, "1APortat": 0x50, "1AAccent": 0x53, "1AAccInv": 0x51,
              "1AFermat": 0x7C, "1ATrill": 0x9B, "1AMorden": 0x78, "1AMorInv": 0x77, "1ATrem1": 0x8F,
              "1ATrem2": 0x90, "1ATrem3": 0x91, "1ATrem4": 0x92, "1AaTrem1": 0x8F, "1AaTrem2": 0x90,
              "1AaTrem3": 0x91, "1AaTrem4": 0x92, "1BRSegno": 0x7E, "1ERCoda": 0x7D, "1BAREPB": 0x8B,
              "1EPEDP": 0x4B, "1EPEDA": 0x59, "1EPEDV": 0x8A, "1EPEDN": 0x4B, "1EGRUPP": 0x79,
              "1EBOWGUP": 0xB2, "1EBOWGDN": 0xB1, "1EBREATH": 0x21, "1SC": 0x6A, "1SCX": 0x6B, "1AArpgio": 0x60}
    if base in glyphs:
        return glyph_symbol(out, glyphs[base])
    m = re.match(r"1S(\d)(\d)$", base)
    if m:
        polys = out.music(0x30 + int(m.group(1)), 0, 2 * SP)[0] + out.music(0x30 + int(m.group(2)))[0]
        return polys, ((bbox(polys)[0] + bbox(polys)[2]) / 2, 2 * SP)
    m = re.match(r"1S(Sharp|Flat)(\d)", base)
    if m:
        return glyph_symbol(out, SHARP if m.group(1) == "Sharp" else FLAT)
    bars = {"1BSIMPL": "|", "1BDBL": "||", "1BEND": "|I", "1BRLEFT": "I|:", "1BRRGHT": ":|I", "1BRDBL": ":|I|:"}
    if base in bars:
        return barline_symbol(bars[base])
    if base in ("1DCresc", "1DHarLft"):
        return hairpin(True)
    if base in ("1DDecres", "1DHarRgt"):
        return hairpin(False)
    m = re.match(r"1D(p+|f+|mp|mf|fp)$", base)
    if m:
        return text_symbol(out, m.group(1))
    m = re.match(r"1EDs(fp|fz)$", base)
    if m:
        return text_symbol(out, "s" + m.group(1))
    m = re.match(r"1ECIRC(\d\d)$|1ECIRC_(\w)$|1ecirc_(\w)$", base)
    if m:
        letter = m.group(2) or m.group(3) or "ABCDEFGHIJ"[int(m.group(1)) - 1]
        return boxed(out, letter.upper())
    m = re.match(r"1G(\d)(\d)$", base)
    if m:
        return text_symbol(out, m.group(1))
    texts = {"1EText": ("T", SANS), "1ELyric": ("La", SERIF), "1EGuch": ("C7", SANS), "1ETRIT": ("rit.", SERIF),
             "1ETACCEL": ("acc.", SERIF), "1ETMARK": ("=", SANS), "1ETDECEL": ("dec.", SERIF),
             "1EALT8A": ("8va", SERIF), "1EALT8B": ("8vb", SERIF), "1GMN": ("n", SERIF),
             "1RCUSTM": ("R", SANS), "1SCUSTM": ("n", SERIF), "1NCLUST": ("Cl", SANS), "1NTIE": ("(", SANS),
             "1NTIEMU": ("((", SANS), "1AExpression": ("e", SERIF), "1AGlissndo": ("/", SANS),
             "ProgramChange": ("P", SANS), "1br_dc": ("DC", SERIF), "1br_ds": ("DS", SERIF),
             "1BRDC": ("DC", SERIF), "1BRDCAF": ("DC", SERIF), "1BRDS": ("DS", SERIF), "1BRDCAS": ("DC", SERIF),
             "1BRFine": ("Fi", SERIF), "1BAREPE": ("2.", SERIF), "1ERdsaf": ("DS", SERIF),
             "1ERToCod": ("TC", SERIF), "1ERMea": ("%", SANS), "id_ins1": ("fp", SERIF), "1Dfp": ("fp", SERIF),
             "1ALegato": ("~", SANS), "BUT_D": ("\u25cf", SANS), "BUT_X": ("x", SANS),
             "BUT_T1": ("T", SANS), "BUT_T2": ("T", SANS)}
    if base.startswith("1T") and base not in texts:
        return text_symbol(out, base[2:4].capitalize(), SERIF)
    if base in texts:
        return text_symbol(out, *texts[base])
    return None


# Cursors of the other modes: pictograms on a 32 grid with their hot spots.
MODE_CURSORS = {
    "Paste": ("M7 8H23V28H7ZM11 5H19V10H11Z", (2, 2)), "Shape": ("M6 26L26 6M6 26L6 18M6 26L14 26", (6, 26)),
    "PBSelect": (None, (1, 1)), "GRCT": ("M4 16H28M16 4V28", (16, 16)),
    "MidiShuttle": ("M3 16H29M8 10L3 16L8 22M24 10L29 16L24 22", (16, 16)), "cursor1": (None, (1, 1)),
    "hand1": (PICTOGRAMS["hand"], (13, 6)), "hand2": ("M8 14H22V26L18 28H10L6 22Z", (15, 15)),
    "SelBmp": (PICTOGRAMS["select"], (4, 4)), "SArrows": (PICTOGRAMS["reposition"], (16, 16)),
    "DelAny": ("M7 7L25 25M25 7L7 25", (16, 16)), "Zoom": (PICTOGRAMS["zoom"], (13, 13)),
    "SHIF": ("M3 16H29M8 10L3 16L8 22M24 10L29 16L24 22", (16, 16)),
    "ZoomVert": ("M16 3V29M10 8L16 3L22 8M10 24L16 29L22 24", (16, 16)),
    "ZoomHorz": ("M3 16H29M8 10L3 16L8 22M24 10L29 16L24 22", (16, 16)),
    "HidSym": (PICTOGRAMS["hidden"], (16, 16)),
}


def inside(polys, x, y):
    """Non-zero winding test of a point against polygons."""
    winding = 0
    for p in polys:
        n = len(p)
        for i in range(n):
            x0, y0 = p[i]
            x1, y1 = p[(i + 1) % n]
            if y0 <= y < y1 and (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) > 0:
                winding += 1
            elif y1 <= y < y0 and (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) < 0:
                winding -= 1
    return winding != 0


def stroke_polys(d, width):
    """Thick polygons along the straight segments of a pictogram path (curves as chords)."""
    polys, pos, start = [], (0.0, 0.0), (0.0, 0.0)
    tokens = re.findall(r"[MLHVZAQCS]|-?[\d.]+", d)
    i, cmd = 0, "M"
    def seg(a, b):
        (x0, y0), (x1, y1) = a, b
        length = max(1e-6, ((x1 - x0) ** 2 + (y1 - y0) ** 2) ** 0.5)
        nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
        polys.append([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)])
    while i < len(tokens):
        t = tokens[i]
        if t.isalpha():
            cmd = t
            i += 1
            if cmd == "Z":
                seg(pos, start)
                pos = start
            continue
        nums = {"M": 2, "L": 2, "H": 1, "V": 1, "A": 7, "Q": 4, "C": 6, "S": 4}[cmd]
        v = [float(x) for x in tokens[i:i + nums]]
        i += nums
        if cmd == "M":
            pos = start = (v[0], v[1])
            cmd = "L"
            continue
        end = (v[0], pos[1]) if cmd == "H" else (pos[0], v[0]) if cmd == "V" else (v[-2], v[-1])
        if cmd == "A" and abs(end[0] - pos[0]) < 0.5 and abs(end[1] - pos[1]) < 0.5:
            r = v[0]
            cx, cy = pos[0], pos[1] + r
            pts = [(cx + r * math.sin(k * math.pi / 8), cy - r * math.cos(k * math.pi / 8)) for k in range(17)]
            for a, b in zip(pts, pts[1:]):
                seg(a, b)
        else:
            seg(pos, end)
        pos = end
    return polys


def cursor_bits(out, name):
    """32 x 32 masks (ink, outline) and the hot spot for a cursor name."""
    base = re.sub(r"_(ins|del)(UP|DOWN)?$", "", name).rstrip("_")
    delete = "_del" in name or base == "DelAny"
    ink = [[False] * 32 for _ in range(32)]
    sym = cursor_symbol(out, name)
    if sym is not None:
        polys, (ax, ay) = sym
        x0, y0, x1, y1 = bbox(polys)
        scale = min(20 / max(1, x1 - x0), 24 / max(1, y1 - y0))
        # The anchor lands on pixel (12, 16) when the symbol fits around it.
        ox = min(max(12 - (ax - x0) * scale, 1), 31 - (x1 - x0) * scale) - x0 * scale
        oy = min(max(16 - (y1 - ay) * scale, 1), 31 - (y1 - y0) * scale) + y1 * scale
        for r in range(32):
            for c in range(32):
                ink[r][c] = inside(polys, (c + 0.5 - ox) / scale, (oy - r - 0.5) / scale)
        hot = (int(round(ox + ax * scale)), int(round(oy - ay * scale)))
    elif MODE_CURSORS.get(base, (None,))[0]:
        d, hot = MODE_CURSORS[base]
        polys = stroke_polys(d, 2.6)
        for r in range(32):
            for c in range(32):
                ink[r][c] = inside(polys, c + 0.5, r + 0.5)
    else:
        arrow = [[(1, 1), (1, 22), (6, 17), (10, 26), (13, 25), (9, 16), (16, 16)]]
        for r in range(32):
            for c in range(32):
                ink[r][c] = inside(arrow, c + 0.5, r + 0.5)
        hot = (1, 1)
    if delete:
        cross = stroke_polys("M21 21L30 30M30 21L21 30", 2.2)
        for r in range(32):
            for c in range(32):
                if inside(cross, c + 0.5, r + 0.5):
                    ink[r][c] = True
    hot = (min(31, max(0, hot[0])), min(31, max(0, hot[1])))
    outline = [[not ink[r][c] and any(0 <= r + dr < 32 and 0 <= c + dc < 32 and ink[r + dr][c + dc]
                                      for dr in (-1, 0, 1) for dc in (-1, 0, 1))
                for c in range(32)] for r in range(32)]
    return ink, outline, hot


def cursor_file(ink, outline, hot):
    """A Windows cursor file: one 32 x 32 monochrome image, black ink outlined in white."""
    xor_rows, and_rows = [], []
    for r in reversed(range(32)):
        xbits = abits = 0
        for c in range(32):
            opaque = ink[r][c] or outline[r][c]
            if outline[r][c]:
                xbits |= 1 << (31 - c)
            if not opaque:
                abits |= 1 << (31 - c)
        xor_rows.append(struct.pack(">I", xbits))
        and_rows.append(struct.pack(">I", abits))
    image = (struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, 256, 0, 0, 2, 2)
             + bytes([0, 0, 0, 0, 255, 255, 255, 0]) + b"".join(xor_rows) + b"".join(and_rows))
    header = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", 32, 32, 2, 0, hot[0], hot[1], len(image), 22)
    data = header + image
    assert len(data) == 326
    return data


# ---------------------------------------------------------------- output

def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode, **({} if isinstance(data, bytes) else {"encoding": "utf-8", "newline": "\n"})) as f:
        f.write(data)


def render_png(svg_text, dest, width=None, height=None):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg_text)
        name = f.name
    args = ["rsvg-convert", "-f", "png", "-o", dest, name]
    if width:
        args[1:1] = ["-w", str(width), "-h", str(height)]
    subprocess.run(args, check=True)
    os.unlink(name)


def qrc(files, aliases=None):
    lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/">']
    lines += ["    <file>%s</file>" % f.replace("&", "&amp;") for f in sorted(files)]
    lines += ['    <file alias="%s">%s</file>' % (alias, f) for alias, f in sorted((aliases or {}).items())]
    lines += ["</qresource>", "</RCC>", ""]
    return "\n".join(lines)


def contact_sheet(icon_files, cursor_bits_by_file, resources, dest):
    """All icons on a grid of 48 px cells, then every cursor magnified twice."""
    cols, cell = 40, 40
    body, n = [], 0
    body.append('<rect width="100%" height="100%" fill="#f4f4f4"/>')
    for f in sorted(icon_files):
        x, y = (n % cols) * cell, (n // cols) * cell
        bg = "#5a5a5a" if "DM" in f or "_white" in f else "#ffffff"
        body.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s" stroke="#cccccc"/>' % (x, y, cell - 2, cell - 2, bg))
        body.append('<image x="%d" y="%d" width="%d" height="%d" href="%s"/>'
                    % (x + 1, y + 1, cell - 4, cell - 4, "file://" + os.path.join(resources, f).replace(" ", "%20")))
        n += 1
    top = ((n + cols - 1) // cols) * cell + 10
    m = 0
    for f in sorted(cursor_bits_by_file):
        ink, outline, hot = cursor_bits_by_file[f]
        x, y = (m % cols) * cell, top + (m // cols) * cell
        body.append('<rect x="%d" y="%d" width="%d" height="%d" fill="#d8e0ec"/>' % (x, y, cell - 2, cell - 2))
        px = []
        for r in range(32):
            for c in range(32):
                if ink[r][c] or outline[r][c]:
                    px.append("M%d %dh1v1h-1z" % (c, r) if ink[r][c] else "")
        wpx = ["M%d %dh1v1h-1z" % (c, r) for r in range(32) for c in range(32) if outline[r][c]]
        body.append('<g transform="translate(%d %d) scale(1.4)"><path d="%s" fill="#ffffff"/><path d="%s" fill="#000000"/>'
                    '<rect x="%d" y="%d" width="1" height="1" fill="#e00000"/></g>'
                    % (x + 1, y + 1, "".join(wpx), "".join(px), hot[0], hot[1]))
        m += 1
    height = top + ((m + cols - 1) // cols) * cell
    text = svg(cols * cell, height, "\n".join(body) + "\n")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, dir=resources) as f:
        f.write(text)
        name = f.name
    subprocess.run(["rsvg-convert", "-f", "png", "-o", dest, name], check=True)
    os.unlink(name)


def expand_arrow_svg(direction):
    """The small corner arrow of a tool button with a drop-down list: a
    triangle pointing down (held, checked or disabled) or up (otherwise)."""
    points = "1,2 7,2 4,6" if direction == "down" else "1,6 7,6 4,2"
    return svg(8, 8, '<polygon points="%s" fill="#3a393a"/>\n' % points)


def expand_arrows(resources):
    """The two arrows, which no table names: the tool button loads them by path."""
    files = []
    for direction in ("up", "down"):
        rel = "icons/palettes/expandArrow_%s.svg" % direction
        write(os.path.join(resources, rel), expand_arrow_svg(direction))
        files.append(rel)
    return files


def visibility_line_svg(kind):
    """The System Manager's legend beside its voice check boxes: an eye over a
    staff line for the staves a part line-up shows ("relink"), and a staff
    with a marked system bracket for the current system ("system")."""
    eye = ('<path d="M2 8 Q8 2 14 8 Q8 14 2 8 Z" fill="none" stroke="#3a393a" stroke-width="1.2"/>\n'
           '<circle cx="8" cy="8" r="2" fill="#2a64b4"/>\n')
    if kind == "relink":
        return svg(16, 16, eye + '<line x1="1" y1="14.5" x2="15" y2="14.5" stroke="#3a393a" stroke-width="1"/>\n')
    lines = "".join('<line x1="4" y1="%d" x2="60" y2="%d" stroke="#3a393a" stroke-width="1"/>\n' % (y, y)
                    for y in (4, 7, 10, 13, 16))
    return svg(64, 20, '<rect x="1" y="2" width="2" height="16" fill="#2a64b4"/>\n' + lines)


def visibility_lines(resources):
    """The two legends, which no table names: the System Manager loads them by path."""
    files = []
    for kind in ("relink", "system"):
        rel = "icons/other/%sVisibilityLine.svg" % kind
        write(os.path.join(resources, rel), visibility_line_svg(kind))
        files.append(rel)
    return files


# The chord library management dialog's four pictures, which no table names:
# export (an arrow out of a tray), import (an arrow into it), reset to the
# built-in library and clear.
LIBRARY_PICTURES = {
    "GuchAExp": "M6 18V27H26V18M16 4V20M10 10L16 4L22 10",
    "GuchAImp": "M6 18V27H26V18M16 4V20M10 14L16 20L22 14",
    "GuchARes": "M16 5A11 11 0 1 1 5 16M5 6V16H15",
    "GuchAClr": "M6 6H26V26H6ZM11 11L21 21M21 11L11 21",
}
# Files served under a second name: the chord editor's form names the mouse
# picture at the top of the icons.
ALIASES = {"icons/MOUSE.PNG": "icons/guch/MOUSE.PNG"}


def library_pictures(resources):
    """The management dialog's pictures, 32 x 32 PNG: the dialog loads them by path."""
    files = []
    fill, stroke = INK["color"]
    for stem, d in LIBRARY_PICTURES.items():
        rel = "icons/%s.png" % stem
        body = ('<path d="%s" fill="none" stroke="%s" stroke-width="2.4" stroke-linecap="round" '
                'stroke-linejoin="round"/>\n' % (d, fill))
        render_png(svg(32, 32, body), os.path.join(resources, rel))
        files.append(rel)
    return files


def logo_svg(out, size):
    """The program's logo: a white treble clef on a blue rounded square."""
    polys, _ = out.music(0x6F)
    scale, dx, dy = fit(polys, size, size, size * 0.14)
    body = ('<rect width="%s" height="%s" rx="%s" fill="#2a64b4"/>\n<path fill="#ffffff" d="%s"/>\n'
            % (size, size, fmt(size * 0.2), polys_to_path(polys, scale, dx, dy, size)))
    return svg(size, size, body)


def logos(out, resources):
    """The document windows' icon (PNG) and the application's window icon (TIFF)."""
    sub_window = "icons/sub_window/TV64_logo.png"
    render_png(logo_svg(out, 32), os.path.join(resources, sub_window))
    window = "logo/TV64_Window_Logo.tif"
    with tempfile.NamedTemporaryFile(suffix=".png", delete=False) as f:
        name = f.name
    render_png(logo_svg(out, 256), name)
    os.makedirs(os.path.join(resources, "logo"), exist_ok=True)
    Image.open(name).save(os.path.join(resources, window), compression="tiff_deflate")
    os.unlink(name)
    return [sub_window, window]


def main():
    resources = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "Resources")
    sheet = os.path.join(ROOT, "Tools", "artwork", "contact_sheet.png") if len(sys.argv) <= 1 else \
        os.path.join(resources, "contact_sheet.png")
    icons, cursors = read_tables()
    assert len(icons) == 1355 and len(cursors) == 427, (len(icons), len(cursors))
    out = Outlines()
    icon_files = set()
    for path in sorted(set(icons.values())):
        rel = re.sub(r"^:/?", "", path)
        icon_files.add(rel)
        picture = draw_icon(out, path)
        dest = os.path.join(resources, rel)
        if rel.lower().endswith(".png"):
            os.makedirs(os.path.dirname(dest), exist_ok=True)
            render_png(picture, dest)
        else:
            write(dest, picture)
    logo_files = (logos(out, resources) + expand_arrows(resources) + visibility_lines(resources)
                  + library_pictures(resources))
    bits = {}
    for path in sorted(set(cursors.values())):
        rel = path[2:]
        name = os.path.basename(rel)[:-4]
        bits[rel] = cursor_bits(out, name)
        write(os.path.join(resources, rel), cursor_file(*bits[rel]))
    write(os.path.join(resources, "Icons.qrc"), qrc(icon_files | set(logo_files), ALIASES))
    write(os.path.join(resources, "Cursors.qrc"), qrc(bits))
    contact_sheet(icon_files, bits, resources, sheet)
    print("%d icon files, %d cursor files" % (len(icon_files), len(bits)))


if __name__ == "__main__":
    main()
