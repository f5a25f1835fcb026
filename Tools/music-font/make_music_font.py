#!/usr/bin/python3
"""Makes the music font Corvina12 from the Emmentaler font of lilypond-fonts.

Run with Debian's python3 and python3-fontforge (see README.md):

    /usr/bin/python3 Tools/music-font/make_music_font.py [OUTPUT_DIR]

Writes Corvina12.ttf and OFL.txt into OUTPUT_DIR (default Resources/fonts).

Every glyph sits at U+F000 + its 8-bit code. Coordinates below are in staff
spaces (SP font units each) with y up from the baseline. A staff space is
75/440 em, since the drawing code makes the em 440/75 staff spaces tall.
Each glyph is placed so that, drawn at the point and alignment the drawing
code uses for it, it lands where engraving puts it.
"""

import glob
import os
import sys

import fontforge
import psMat

FAMILY = "Corvina12"
EM = 1000
SP = EM * 75.0 / 440.0

SOURCE_GLOB = "/usr/share/lilypond/*/fonts/otf/emmentaler-20.otf"
COPYRIGHT_FILE = "/usr/share/doc/lilypond-fonts/copyright"
SOURCE_COPYRIGHT = ("Copyright (c) 1996-2017 The LilyPond authors (lilypond.org), "
                    "with Reserved Font Names \"Emmentaler\" and \"Feta\".")
COPYRIGHT = (SOURCE_COPYRIGHT + " Corvina12 is a modified version of Emmentaler-20, "
             "made with the Tonvia 64 music-font generator.")
LICENSE = ("This Font Software is licensed under the SIL Open Font License, Version 1.1. "
           "This license is available with a FAQ at: https://openfontlicense.org")
LICENSE_URL = "https://openfontlicense.org"

# The fixed time of the head table, so two runs give the same file.
FIXED_TIME = 1672531200   # 2023-01-01

STEM = 0.12               # stem thickness of the metronome notes
GRACE = 0.5               # grace heads: half a head (the ledger lines assume it)
GRACE_FLAG = 0.6
SMALL_ACCIDENTAL = 0.65
PAREN_GAP = 0.08
MARGIN = 0.08             # side bearing of centred glyphs


class Source:
    """The source font, with its staff space measured from a notehead."""

    def __init__(self, path):
        self.font = fontforge.open(path)
        xmin, ymin, xmax, ymax = self.font["noteheads.s2"].boundingBox()
        # Heads are one staff space tall in this font.
        self.space = ymax - ymin
        self.scale = SP / self.space

    def layer(self, name, scale=1.0):
        """The outline of a source glyph in font units, origin kept."""
        layer = self.font[name].foreground.dup()
        layer.transform(psMat.scale(self.scale * scale))
        return layer

    def advance(self, name, scale=1.0):
        return self.font[name].width * self.scale * scale


def box(layer):
    return layer.boundingBox()


def moved(layer, dx, dy):
    layer = layer.dup()
    layer.transform(psMat.translate(dx, dy))
    return layer


def joined(*layers):
    out = fontforge.layer()
    for layer in layers:
        for contour in layer:
            out += contour
    return out


def rect(x0, y0, x1, y1):
    """A filled rectangle, corners in staff spaces."""
    return polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def polygon(points):
    """A filled polygon, corners in staff spaces, counter-clockwise."""
    contour = fontforge.contour()
    for x, y in points:
        contour += fontforge.point(round(x * SP), round(y * SP))
    contour.closed = True
    if contour.isClockwise():
        contour.reverseDirection()
    layer = fontforge.layer()
    layer += contour
    return layer


def row(layers, gap):
    """Layers set side by side from x = 0, gap staff spaces apart."""
    out = []
    x = 0.0
    for i, layer in enumerate(layers):
        xmin = box(layer)[0]
        if i:
            x += gap * SP
        out.append(moved(layer, x - xmin, 0))
        x += box(layer)[2] - xmin
    return joined(*out)


class Builder:
    def __init__(self, source):
        self.source = source
        self.font = fontforge.font()
        self.font.encoding = "UnicodeBmp"
        self.font.em = EM
        self.codes = set()

    # Ways of setting a glyph's side bearings.

    def put_ink(self, code, layer, dy=0.0):
        """Left bearing 0, advance = ink width: heads, flags, rests."""
        xmin = box(layer)[0]
        layer = moved(layer, -xmin, dy * SP)
        self._store(code, layer, box(layer)[2])

    def put_centred(self, code, layer, dy=0.0, margin=MARGIN):
        """Ink centred in the advance, for the centring alignments."""
        xmin = box(layer)[0]
        layer = moved(layer, margin * SP - xmin, dy * SP)
        self._store(code, layer, box(layer)[2] + margin * SP)

    def put_centred_on_baseline(self, code, layer, margin=MARGIN):
        ymin, ymax = box(layer)[1], box(layer)[3]
        self.put_centred(code, layer, -(ymin + ymax) / 2 / SP, margin)

    def put_kept(self, code, layer, advance, dy=0.0):
        """The source's own origin and advance."""
        self._store(code, moved(layer, 0, dy * SP), advance)

    def _store(self, code, layer, advance):
        if code in self.codes:
            raise SystemExit("code 0x%02X made twice" % code)
        self.codes.add(code)
        glyph = self.font.createChar(0xF000 + code, "uniF%03X" % code)
        glyph.foreground = layer
        glyph.width = max(1, int(round(advance)))

    # The glyphs, by family.

    def build(self):
        self.digits_and_time()
        self.heads()
        self.flags()
        self.clefs()
        self.accidentals()
        self.rests()
        self.articulations()
        self.ornaments_and_lines()
        self.marks()
        self.unused()

    def digits_and_time(self):
        s = self.source
        names = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
        height = box(s.layer("zero"))[3] - box(s.layer("zero"))[1]
        fit = 2 * SP / height
        for digit, name in enumerate(names):
            # Two staff spaces tall, standing on the baseline.
            layer = s.layer(name, fit)
            self.put_centred(0x30 + digit, moved(layer, 0, -box(layer)[1]), margin=0.06)
        common = s.layer("timesig.C44")
        fit = 2 * SP / (box(common)[3] - box(common)[1])
        for code, name in ((0x6A, "timesig.C44"), (0x6B, "timesig.C22")):
            # Centred on the staff's middle line, one space above the baseline.
            layer = s.layer(name, fit)
            ymin, ymax = box(layer)[1], box(layer)[3]
            self.put_centred(code, layer, 1 - (ymin + ymax) / 2 / SP)

    def heads(self):
        s = self.source
        # Standing on the baseline: the source's heads are centred on y = 0.
        self.put_ink(0x4D, s.layer("noteheads.s2"), 0.5)
        self.put_ink(0x4F, s.layer("noteheads.s1"), 0.5)
        self.put_ink(0x44, s.layer("noteheads.s0"), 0.5)
        # The breve is drawn a quarter space lower than the other heads.
        self.put_ink(0x45, s.layer("noteheads.sM1"), 0.75)
        shapes = ["noteheads.s2cross", "noteheads.s2diamond", "noteheads.s2triangle",
                  "noteheads.s2slash", "noteheads.s2xcircle"]
        for i, name in enumerate(shapes):
            # The shapes come in their own heights (the slash nearly two
            # spaces): fitted to one space, they sit on their step as the
            # round heads do.
            layer = s.layer(name)
            layer.transform(psMat.scale(SP / (box(layer)[3] - box(layer)[1])))
            self.put_ink(0xC4 + i, layer, -box(layer)[1] / SP)
        # Grace head: centred a quarter space above the baseline.
        self.put_ink(0x5B, s.layer("noteheads.s2", GRACE), GRACE / 2)
        self.metronome_notes()

    def metronome_notes(self):
        """Heads with a stem up to 4 spaces, the flag's place: the advance
        ends at the stem's left edge, where a flag drawn next starts."""
        s = self.source
        for code, name in ((0x3E, "noteheads.s2"), (0x40, "noteheads.s1")):
            head = s.layer(name)
            head = moved(head, -box(head)[0], 0.5 * SP)
            right = box(head)[2] / SP
            stem = rect(right - STEM, 0.6, right, 4.0)
            self._store(code, joined(head, stem), (right - STEM) * SP)

    def flags(self):
        s = self.source
        for count in range(1, 6):
            # Up: hanging from 3 spaces above the baseline; down: rising from
            # half a space above it; both from the stem's left edge.
            self.put_ink(0x45 + count, s.layer("flags.u%d" % (count + 2)), 3.0)
            self.put_ink(0x53 + count, s.layer("flags.d%d" % (count + 2)), 0.5)
        # Grace flags: hanging from (up) or rising from (down) the baseline,
        # drawn at the stem's tip.
        plain_up, plain_down = (0xC9, 0xCB, 0xCD), (0xCA, 0xCC, 0xCE)
        slash_up, slash_down = (0x3A, 0xB4, 0xB6), (0x3B, 0xB5, 0xB7)
        for i in range(3):
            up = s.layer("flags.u%d" % (i + 3), GRACE_FLAG)
            down = s.layer("flags.d%d" % (i + 3), GRACE_FLAG)
            self.put_ink(plain_up[i], up)
            self.put_ink(plain_down[i], down)
            self.put_kept(slash_up[i], moved(joined(up, s.layer("flags.ugrace", GRACE_FLAG)), -box(up)[0], 0),
                          box(up)[2] - box(up)[0])
            self.put_kept(slash_down[i], moved(joined(down, s.layer("flags.dgrace", GRACE_FLAG)), -box(down)[0], 0),
                          box(down)[2] - box(down)[0])

    def clefs(self):
        s = self.source
        # Anchored on their reference line, which the drawing code passes as
        # the baseline: G on line 2, F on line 4, C on its own line.
        for code, name in ((0x6F, "clefs.G"), (0x70, "clefs.F"), (0x71, "clefs.C"),
                           (0x6C, "clefs.G_change"), (0x6D, "clefs.F_change"), (0x6E, "clefs.C_change")):
            self.put_kept(code, s.layer(name), s.advance(name))
        self.put_ink(0xB3, s.layer("clefs.percussion"))

    def accidentals(self):
        s = self.source
        names = ["accidentals.sharp", "accidentals.doublesharp", "accidentals.flat",
                 "accidentals.flatflat", "accidentals.natural"]
        plain = [0x72, 0x73, 0x74, 0x75, 0x76]
        bracketed = [0xA0, 0xA1, 0xA2, 0xA3, 0xA4]
        # On the note's line or space, which is the baseline.
        for i, name in enumerate(names):
            self.put_ink(plain[i], s.layer(name))
            self.put_ink(bracketed[i], self.bracketed(s.layer(name), 1.0))
            self.put_ink(0xA5 + i, s.layer(name, SMALL_ACCIDENTAL))
            self.put_ink(0xAA + i, self.bracketed(s.layer(name, SMALL_ACCIDENTAL), SMALL_ACCIDENTAL))

    def bracketed(self, layer, scale):
        s = self.source
        return row([s.layer("accidentals.leftparen", scale), layer,
                    s.layer("accidentals.rightparen", scale)], PAREN_GAP * scale)

    def rests(self):
        s = self.source
        # The source's rests stand where a rest on the middle line goes (the
        # whole rest hangs from line 4); the drawing code moves the baseline
        # by kind, so each glyph is raised by that amount.
        lowered = {1: 0.0, 2: -1.0, 3: 0.0, 4: 1.5, 5: 1.0, 6: 1.5, 7: 1.5, 8: 1.5, 9: 2.0}
        on_staff = {1: ("rests.M1", 0.0), 2: ("rests.0", 1.0), 3: ("rests.1", 0.0), 4: ("rests.2", 0.0),
                    5: ("rests.3", 0.0), 6: ("rests.4", 0.0), 7: ("rests.5", 0.0), 8: ("rests.6", 0.0),
                    9: ("rests.7", 0.0)}
        codes = {1: 0x62, 2: 0x61, 3: 0x63, 4: 0x64, 5: 0x65, 6: 0x66, 7: 0x67, 8: 0x68, 9: 0x69}
        for kind, code in codes.items():
            name, above_middle = on_staff[kind]
            self.put_ink(code, s.layer(name), above_middle + lowered[kind])
        # Multi-measure rest: a thick bar between two upright strokes,
        # centred on the middle line, 3/4 space above the baseline.
        bar = joined(rect(0.0, -1.0, 0.16, 1.0), rect(0.16, -0.3, 2.84, 0.3), rect(2.84, -1.0, 3.0, 1.0))
        self.put_centred(0x7B, bar, 0.75)

    def articulations(self):
        s = self.source
        # The dot's centre is a third of a space above the baseline, where
        # the drawing code puts the middle of a space.
        dot = s.layer("dots.dot")
        self.put_centred(0x42, dot, 1 / 3 - (box(dot)[1] + box(dot)[3]) / 2 / SP, margin=0.1)
        for code, name in ((0x50, "scripts.tenuto"), (0x53, "scripts.sforzato"), (0x51, "scripts.umarcato"),
                           (0x52, "scripts.dmarcato"), (0x78, "scripts.mordent"), (0x77, "scripts.prall"),
                           (0x79, "scripts.turn"), (0x7C, "scripts.ufermata"), (0x7A, "scripts.dfermata"),
                           (0xB1, "scripts.downbow"), (0xB2, "scripts.upbow")):
            self.put_centred_on_baseline(code, s.layer(name))
        self.put_ink(0x21, s.layer("scripts.rcomma"))

    def ornaments_and_lines(self):
        s = self.source
        # Trill sign standing on the baseline, half a space below the line
        # of the trill, so the wavy line runs out of its middle.
        trill = s.layer("scripts.trill")
        self.put_ink(0x9B, trill)
        names = {0x9C: "accidentals.sharp", 0x9D: "accidentals.flat", 0x9E: "accidentals.natural"}
        for code, name in names.items():
            accidental = s.layer(name, SMALL_ACCIDENTAL)
            accidental = moved(accidental, box(trill)[2] + 0.1 * SP - box(accidental)[0],
                               box(trill)[3] - box(accidental)[1] - 0.3 * SP)
            self.put_ink(code, joined(trill, accidental))
        # Trill line: tiles sideways by its advance, centred on the baseline.
        element = s.layer("scripts.trill_element")
        ymin, ymax = box(element)[1], box(element)[3]
        self.put_kept(0x5E, moved(element, 0, -(ymin + ymax) / 2), s.advance("scripts.trill_element"))
        self.arpeggio()
        self.tremolo()

    def arpeggio(self):
        """One period of 2.35 spaces rising from the baseline, hanging left of
        the advance with its middle where the arrowhead's middle is."""
        s = self.source
        waves = 3
        element = s.layer("scripts.arpeggio")
        stretch = 2.35 * SP / (waves * s.advance("scripts.trill_element"))
        parts = []
        for i in range(waves):
            part = element.dup()
            part.transform(psMat.scale(1.0, stretch))
            parts.append(moved(part, 0, i * 2.35 * SP / waves))
        layer = joined(*parts)
        xmin, xmax = box(layer)[0], box(layer)[2]
        centre = 0.73 / 2 * SP
        layer = moved(layer, -xmin, 0)
        self._store(0x60, layer, max(xmax - xmin, (xmax - xmin) / 2 + centre))

    def tremolo(self):
        """Slanted strokes half a space apart, the lowest on the baseline."""
        for count in range(1, 5):
            strokes = [polygon([(0, 0.5 * i), (1.1, 0.5 * i + 0.45), (1.1, 0.5 * i + 0.75), (0, 0.5 * i + 0.3)])
                       for i in range(count)]
            self.put_centred(0x8E + count, joined(*strokes))

    def marks(self):
        s = self.source
        # Coda and segno stand on the baseline beside jump texts.
        for code, name in ((0x7D, "scripts.coda"), (0x7E, "scripts.segno")):
            layer = s.layer(name)
            self.put_centred(code, layer, -box(layer)[1] / SP)
        # Pedal marks: centred one space above the baseline.
        ped, star = s.layer("pedal.Ped"), s.layer("pedal.*")
        ped_dot = row([ped, s.layer("pedal..")], 0.05)
        for code, layer in ((0x59, star), (0x4B, ped), (0x8A, ped_dot)):
            ymin, ymax = box(layer)[1], box(layer)[3]
            self.put_ink(code, layer, 1 - (ymin + ymax) / 2 / SP)
        # System bracket hooks at the bracket's ends.
        self.put_kept(0x24, s.layer("brackettips.up"), s.advance("brackettips.up"))
        self.put_kept(0x25, s.layer("brackettips.down"), s.advance("brackettips.down"))
        self.measure_repeat()
        # Program change: a "P" standing on the mark's line above the staff,
        # or hanging from it below (drawn 3.5 spaces higher there).
        letter = s.layer("pedal.P")
        ymin, ymax = box(letter)[1], box(letter)[3]
        self.put_centred(0xD0, letter, -ymin / SP)
        self.put_centred(0xCF, letter, 3.5 - ymax / SP)
        # The small octave mark of the clef thumbnail.
        self.put_ink(0x2E, s.layer("dots.dot"), -box(s.layer("dots.dot"))[1] / SP)

    def measure_repeat(self):
        """A slash between two dots, centred on the middle line."""
        s = self.source
        slash = polygon([(0, -1.0), (0.5, -1.0), (2.0, 1.0), (1.5, 1.0)])
        dot = s.layer("dots.dot", 1.6)
        dw = (box(dot)[2] - box(dot)[0]) / SP
        upper = moved(dot, (0.45 - dw / 2) * SP - box(dot)[0], (0.5 - dw / 2) * SP - box(dot)[1])
        lower = moved(dot, (1.55 - dw / 2) * SP - box(dot)[0], (-0.5 - dw / 2) * SP - box(dot)[1])
        self.put_centred(0x8B, joined(slash, upper, lower))

    def unused(self):
        """Codes of the table that nothing draws: a plain small square."""
        for code in sorted(set(TABLE) - self.codes):
            self.put_centred(code, joined(rect(0, 0, 0.5, 0.5)))

    def finish(self):
        missing = sorted((set(TABLE) | {0x3E, 0x40}) - self.codes)
        if missing:
            raise SystemExit("no glyph for codes " + " ".join("%02X" % c for c in missing))
        notdef = self.font.createChar(-1, ".notdef")
        notdef.width = int(round(SP))
        space = self.font.createChar(0x20, "space")
        space.width = int(round(SP))
        f = self.font
        f.fontname = f.familyname = f.fullname = FAMILY
        f.weight = "Regular"
        f.version = "1.0"
        f.copyright = COPYRIGHT
        f.sfnt_names = ()
        for key, value in (("Copyright", COPYRIGHT), ("Family", FAMILY), ("SubFamily", "Regular"),
                           ("UniqueID", FAMILY + " 1.0"), ("Fullname", FAMILY), ("Version", "Version 1.0"),
                           ("PostScriptName", FAMILY), ("License", LICENSE), ("License URL", LICENSE_URL)):
            f.appendSFNTName("English (US)", key, value)
        # The drawing code's text alignments take the ascent as one em and
        # the descent as a quarter em.
        f.os2_winascent_add = f.os2_windescent_add = False
        f.os2_typoascent_add = f.os2_typodescent_add = False
        f.hhea_ascent_add = f.hhea_descent_add = False
        f.os2_winascent = f.os2_typoascent = f.hhea_ascent = EM
        f.os2_windescent = EM // 4
        f.os2_typodescent = f.hhea_descent = -(EM // 4)
        f.os2_typolinegap = f.hhea_linegap = 0
        f.os2_use_typo_metrics = True
        f.os2_fstype = 0
        f.os2_vendor = "TVIA"
        for glyph in f.glyphs():
            glyph.removeOverlap()
            glyph.correctDirection()
            glyph.round()


# The 152 bytes of the glyph table, entries 0 to 151.
TABLE = bytes.fromhex(
    "30313233343536373839 45444F4D 4647 48494A 5455565758 6F7071 6C6D6E 43 72A073A174A275A376A4 6A6B"
    " 626163646566676869 42 50515253 7778 939495969798999A 7E7C7A 9B9C9D9E 8F909192"
    " 262728292A2B2C2D2E2F 5B 3A3B 7B 2425 5E A5A6A7A8A9AAABACADAE 818283848586878889 8A4B59"
    " 7D 8B B3 79 B1B2 21 B4B5B6B7 60 BABBBCBDBEBFC0C1C2C3C4C5C6C7C8C9CACBCCCDCECFD0".replace(" ", ""))


def write_license(out_dir):
    """The OFL text as the source package gives it for its fonts."""
    with open(COPYRIGHT_FILE, encoding="utf-8") as f:
        lines = f.read().split("\n")
    # The licence's own paragraph, not the "Files:" entries that name it.
    start = next(i for i, line in enumerate(lines[:-1])
                 if line == "License: OFL-1.1" and lines[i + 1].startswith(" ")) + 1
    text = []
    for line in lines[start:]:
        if not line.startswith(" "):
            break
        text.append("" if line == " ." else line[1:])
    with open(os.path.join(out_dir, "OFL.txt"), "w", encoding="utf-8") as f:
        f.write(SOURCE_COPYRIGHT + "\n\n" + "\n".join(text).rstrip() + "\n")


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "Resources", "fonts")
    if len(TABLE) != 152:
        raise SystemExit("glyph table has %d entries" % len(TABLE))
    sources = sorted(glob.glob(SOURCE_GLOB))
    if not sources:
        raise SystemExit("no " + SOURCE_GLOB + ": install lilypond-fonts")
    os.environ["SOURCE_DATE_EPOCH"] = str(FIXED_TIME)
    builder = Builder(Source(sources[-1]))
    builder.build()
    builder.finish()
    os.makedirs(out_dir, exist_ok=True)
    builder.font.generate(os.path.join(out_dir, FAMILY + ".ttf"), flags=("no-FFTM-table", "omit-instructions"))
    write_license(out_dir)


if __name__ == "__main__":
    main()
