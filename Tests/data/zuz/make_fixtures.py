#!/usr/bin/python3
"""Writes the ZUZ reader fixtures score_v<version>.zuz and their expected
models score_v<version>.json, for the versions listed in VERSIONS, and the
drawing fixtures listed in DRAWING_FIXTURES and COLLISION_SCORES (see there).

The encoder here shares no code with the program's writer: it is a second,
independent reading of the format, so that the reader is tested against bytes
it did not produce itself.

Usage: make_fixtures.py [output folder]   (default: the folder of this script)

The document: one part "Etude" (a grand staff: "Treble" in the treble clef,
an unnamed staff in the bass clef), D major, 3/4 in the first of two systems.
System 1: staff 1 has a quarter F#4 with a staccato, a chord G4+A4 and a
quarter rest; staff 2 a dotted half D3.  System 2: staff 1 a half D5 and a
quarter rest with a fermata; staff 2 a dotted half rest.  Barlines: single,
single, final.  Ids are grouped by kind (part 10, staves 20-21, barlines
30-32, systems 40-41, measures 50-53, clefs 60-61, key signatures 70-71,
time signature 80, vertical events 90-96, stems 110-113, rests 120-122,
note heads 130-134); each JSON file lists every record with its offset.

Readings chosen where the format leaves room (the reader must agree):
 1. Magic 'ZUZ ' for every version (no version here is tied to 'EMNF').
 2. Encoded strings carry the code byte 3 and UTF-8 text from version 583 on;
    below 583 there is no code byte and the text is Latin-1 (the composer's
    and one lyric's u-umlaut is the byte FC there).
 3. Instrument template name and abbreviation are fixed fields of 26 and 12
    bytes written as encoded strings whose length is the whole field: code
    byte (from 583 only, like every encoded string), length 26 / 12, then the
    text followed by NUL bytes up to the field size.  The template word is
    index | 0x8000 for a percussion template.
 4. The 'scor' record id is 0; the drum-track part id in 'scor' is the
    id of the only part, so that part becomes the drum-track part.
 5. Device volumes in 'scor' (from 528) are left / right volume per
    output port, 65535 meaning full volume.  Drum pan and drum volume
    (from 525) are written as plain 7-bit values in 4 bytes.
 6. The file-wide percussion row in 'scor' (only below 576) is the
    5-line row of the staves' map; files from 576 on carry the same map in
    each 'staf' record, so every version yields the same staff maps.
 7. Document properties: the visible set holds bool 8241 = 0, int 8242 = 3
    and an undeclared string id 0x00FFFF01 that a reader must skip; the
    internal set is empty.  An int property value is one unsigned byte below
    version 528 and 4 bytes from 528 on; a bool is one byte.
 8. The extension flag after the document properties is written as 0
    from version 581 on only.
 9. Text styles: files up to 585 hold 6 styles (the five standard styles 0-4
    and one user style at index 5); the reader inserts " Rehearsal Marks" at
    index 5, giving 7.  The 586 file holds the same 7 styles directly.
10. Page list: the four default records carry page role = slot number (as
    SetDefault stores them); margins are 4 bytes (all versions here are
    from 518 on); the left/right margin adjustments exist from 578 only, and
    a page read from an older file keeps 0 there.
11. Page images: one slot with an empty path and page 0; a reader creates no
    entry for it, so the part's image list is empty after reading.
12. Staff voice blocks: none below 521; 527..529 always store volume and pan
    (unset values are written as 100 and 64, and the reader then sets them);
    from 530 a presence byte announces volume (bit 0) and pan (bit 1).
13. Voice numbers are written as 1 (not 0), so that attaching a chunk to its
    slot does not renumber it.
14. Stem articulations use the file order bytes 0-8, 9, 12, 10, 11, 13, 14;
    a staccato above is the byte FF (-1).  Percentages 50/30/15 in bytes
    10/11/12.
15. Note heads: diatonic number and alteration are written as computed from
    clef and key (C4 = 35); the MIDI key byte exists from 579 on; the four
    spanner ids are an integer array of count 4.
16. The key signature id is written in the first measure of each staff only;
    the second measures store 0 and inherit it.
17. Clef string pitches: a count byte (0 here) from 585 on only.
18. Lyric separators are the characters '-' and ' '.
19. Image regions: page index 0 on one measure, one note head and one rest,
    -1 elsewhere (the part keeps no page image, so nothing is drawn from it).
"""

import json
import os
import struct
import sys

VERSIONS = (520, 528, 575, 579, 585, 586)
MAGIC = b'ZUZ '
NO_ID = 0

REQUIRED_TAGS = ('scor', 'part', 'staf', 'syst', 'meas', 'brln', 'clef',
                 'kysg', 'tmsg', 'vert', 'stem', 'note', 'rest')
DRAWING_TAGS = ('scor', 'part', 'staf', 'syst', 'meas', 'brln', 'clef',
                'tmsg', 'vert', 'stem', 'note')

# ---------------------------------------------------------------------------
# The document.  Ids are grouped by kind so that a failing reader test names
# the object at a glance.

PART = 10
STAVES = (20, 21)
BARLINES = (30, 31, 32)
SYSTEMS = (40, 41)
MEASURES = {(0, 0): 50, (0, 1): 51, (1, 0): 52, (1, 1): 53}   # (system, staff)
CLEFS = (60, 61)
KEYSIGS = (70, 71)
TIMESIG = 80

DEFAULT_PERCUSSION_MAP = (
    (0, 0, 0, 0, 0, 0, 0, 0, 46, 44, 45, 69, 49, 51, 53, 74, 54,
     0, 0, 0, 0, 0, 0, 0, 0),
    (0, 0, 0, 0, 0, 0, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54,
     55, 56, 0, 0, 0, 0, 0, 0),
    (0, 0, 0, 0, 35, 37, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54,
     55, 56, 76, 57, 0, 0, 0, 0),
    (0, 0, 60, 63, 35, 37, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54,
     55, 56, 76, 57, 75, 59, 0, 0),
    (36, 61, 60, 63, 35, 37, 38, 42, 46, 44, 45, 69, 49, 51, 53, 74, 54,
     55, 56, 76, 57, 75, 59, 79, 81),
)
# The 5-line row that this score stores: index 0 cleared, index 10 is 47.
FILE_PERCUSSION_ROW = (0, 61, 60, 63, 35, 37, 38, 42, 46, 44, 47, 69, 49, 51,
                       53, 74, 54, 55, 56, 76, 57, 75, 59, 79, 81)
STAFF_PERCUSSION_MAP = DEFAULT_PERCUSSION_MAP[:4] + (FILE_PERCUSSION_ROW,)


def style(name, height, weight=0, italic=0, underline=0, charset=1,
          face='Times New Roman', color=0, attributes=0):
    return dict(name=name, height=height, width=0, escapement=0,
                orientation=0, weight=weight, italic=italic,
                underline=underline, strikeout=0, charset=charset,
                out_precision=0, clip_precision=0, quality=0,
                pitch_and_family=0, face=face, color=color,
                attributes=attributes)


STANDARD_STYLES = [
    style('Default', -16),
    style('Lyric', -13, color=0xFF0000),
    style(' Title', -32, 700, 1),
    style(' Composer', -18, 700, 1),
    style(' Part names', -12, 700, 1),
]
REHEARSAL_STYLE = style(' Rehearsal Marks', -16, 700, 0, charset=0,
                        attributes=1)
USER_STYLE = style('Fixture Notes', -14, 400, 0, underline=1, charset=0,
                   face='DejaVu Sans', color=0x00336699, attributes=5)

SCORE = dict(
    title='Etude',
    composer='Anna M\u00fcller',
    beat_unit=3, dots=1, bpm=40,
    instrument_scheme=0,
    templates=[
        dict(index=0, name='Piano RH', abbreviation='Pno.R', program=0,
             transpose=0, colour=0x00102030, percussion=False),
        dict(index=1, name='Piano LH', abbreviation='Pno.L', program=0,
             transpose=-12, colour=0x00405060, percussion=False),
        dict(index=2, name='Kit', abbreviation='Kt', program=38,
             transpose=0, colour=0, percussion=True),
    ],
    visible_properties=[(8241, 'b', 0), (8242, 'i', 3),
                        (0x00FFFF01, 's', 'not declared')],
    internal_properties=[],
    drum_entries=[dict(first=1, last=0x7FFFFFFF, name='Fixture Beat')],
    drum_part=PART,
    device_volumes=[(40000, 30000), (65535, 100)] + [(65535, 65535)] * 30,
    drum_pan=32, drum_volume=110,
    fresh_recognition=1,
)


def page(width, height, top, bottom, left, right, kind, orientation, name,
         role, adjust=(0, 0, 0, 0)):
    return dict(width=width, height=height, top=top, bottom=bottom,
                left=left, right=right, paper_kind=kind,
                orientation=orientation, name=name, role=role,
                top_adjust=adjust[0], bottom_adjust=adjust[1],
                left_adjust=adjust[2], right_adjust=adjust[3])


PART_DATA = dict(
    name='Etude', switch0=1, switch1=0, distance2=1234, distance3=-56,
    page_mode=1, page_paper=1, page_orientation=0,
    page_defaults=[   # slots 0 centred, 1 header, 2 left, 3 right (A4)
        page(75600, 106920, 6858, 6858, 6858, 6858, 1, 0,
             'Default Centered', 0),
        page(75600, 106920, 22860, 6858, 6858, 6858, 1, 0,
             'Default Header Page', 1),
        page(75600, 106920, 6858, 6858, 6858, 13716, 1, 0,
             'Default Left', 2),
        page(75600, 106920, 6858, 6858, 13716, 6858, 1, 0,
             'Default Right', 3),
    ],
    pages=[page(75600, 106920, 5000, 5100, 5200, 5300, 3, 0, 'Page one', 0,
                (10, 20, 30, 40))],
    page_images=[('', 0)],
)


def voice(channel, transpose=100, program=255, volume=None, pan=None,
          fixed=0):
    return dict(port=0, channel=channel, channel_fixed=fixed,
                transpose=transpose, program=program, volume=volume,
                pan=pan, mute=0, solo=0)


# Volume and pan written for unset values where the format has no presence
# byte (527..529).
UNSET_VOLUME = 100
UNSET_PAN = 64

STAFF_DATA = [
    dict(name='Treble', abbreviation='Tr.', flags=0x303, template=0, kind=0,
         voices=[voice(0, volume=100), voice(0, program=6, pan=30),
                 voice(0), voice(0)]),
    dict(name='', abbreviation='', flags=0x505, template=1, kind=0,
         voices=[voice(1, fixed=1), voice(1, transpose=-12),
                 voice(1), voice(1)]),
]

SYSTEM_DATA = [
    dict(width=12000, params=(300, 500, 0, 100, 0, 1), timesig=TIMESIG,
         mm_rest=0),
    dict(width=9000, params=(300, 0, 0, 0, 0, 1), timesig=NO_ID, mm_rest=0),
]

BARLINE_DATA = [
    dict(id=30, kind=1, before=NO_ID, after=SYSTEMS[0], endings=0, stop=0,
         repeat=2, page_layout=0, hidden=0),
    dict(id=31, kind=1, before=SYSTEMS[0], after=SYSTEMS[1], endings=0,
         stop=0, repeat=2, page_layout=0, hidden=0),
    dict(id=32, kind=3, before=SYSTEMS[1], after=NO_ID, endings=0, stop=0,
         repeat=2, page_layout=0, hidden=0),
]

TIMESIG_DATA = dict(numerator=3, denominator=4, courtesy=1, hidden=0)
KEYSIG_DATA = dict(kind=0x80, count=2, courtesy=0, hidden=0)

# Articulation block in memory order (15 bytes).
ARTIC_DEFAULT = [0] * 10 + [50, 30, 15, 0, 0]
ARTIC_STACCATO_ABOVE = [0xFF] + ARTIC_DEFAULT[1:]


def stem(sid, value, dots, length, heads, artic=None, fermata=0):
    return dict(kind='stem', id=sid, value=value, dots=dots, slot=0,
                permanent=-1, voice_number=1, fermata=fermata,
                fermata_tempo=50, hidden=0, region=None,
                artic=list(artic or ARTIC_DEFAULT), length=length,
                beam_side=1, heads=heads)


def rest(rid, value, dots, position=0x88004, fermata=0, region=None):
    return dict(kind='rest', id=rid, value=value, dots=dots, slot=0,
                permanent=-1, voice_number=1, fermata=fermata,
                fermata_tempo=50, hidden=0, region=region,
                position=position)


def head(nid, step, diatonic, alteration, key, region=None):
    return dict(id=nid, pitch=0x80000 | step, accidental=0,
                diatonic=diatonic, alteration=alteration, midi_key=key,
                velocity=85, shape=0, region=region)


def vert(vid, position, voice0, lyrics=()):
    return dict(kind='vert', id=vid, position=position, grace=0,
                voices=[voice0, None, None, None], lyrics=list(lyrics))


# Chunk lists per measure, in list (= position) order.  Staff 1 is in the
# treble clef (bottom line E4 = diatonic 37), staff 2 in the bass clef
# (bottom line G2 = 25); D major, so F and C sound sharp.
MEASURE_DATA = {
    MEASURES[(0, 0)]: dict(keysig=KEYSIGS[0], region=None, len0=2286,
        chunks=[
            dict(kind='clef', id=CLEFS[0], position=0, clef=1, hidden=0,
                 strings=[]),
            vert(90, 0x1000,
                 stem(110, 4, 0, 1792, [head(130, 0x8001, 38, 1, 66)],
                      ARTIC_STACCATO_ABOVE),
                 lyrics=[('Fr\u00fc', 0, '-')]),
            vert(91, 0x3800,
                 stem(111, 4, 0, 1792, [head(131, 0x8002, 39, 0, 67),
                                        head(132, 0x8003, 40, 0, 69)]),
                 lyrics=[('ling', 0, ' ')]),
            vert(92, 0x6000, rest(120, 4, 0)),
        ]),
    MEASURES[(0, 1)]: dict(keysig=KEYSIGS[1],
        region=(0, 100, 900, 200, 400), len0=2286,
        chunks=[
            dict(kind='clef', id=CLEFS[1], position=0, clef=2, hidden=0,
                 strings=[]),
            vert(93, 0x1000,
                 stem(112, 3, 1, -1792,
                      [head(133, 0x8004, 29, 0, 50,
                            region=(0, 1500, 1560, 700, 760))])),
        ]),
    MEASURES[(1, 0)]: dict(keysig=NO_ID, region=None, len0=3000,
        chunks=[
            vert(94, 0x1000,
                 stem(113, 3, 0, -1792, [head(134, 0x8006, 43, 0, 74)])),
            vert(95, 0x5800, rest(121, 4, 0, fermata=-1)),
        ]),
    MEASURES[(1, 1)]: dict(keysig=NO_ID, region=None, len0=2286,
        chunks=[
            vert(96, 0x1000,
                 rest(122, 3, 1, region=(0, 1000, 1400, 2000, 2300))),
        ]),
}


class ScoreSpec:
    """One document to encode: the ids of its objects and the data of its
    records, under the names the encoder functions read."""

    def __init__(self, **tables):
        self.__dict__.update(tables)


ETUDE = ScoreSpec(part=PART, staves=STAVES, barlines=BARLINES,
                  systems=SYSTEMS, measures=MEASURES, score=SCORE,
                  part_data=PART_DATA, staff_data=STAFF_DATA,
                  system_data=SYSTEM_DATA, barline_data=BARLINE_DATA,
                  timesig_data={TIMESIG: TIMESIG_DATA}, keysig_data=KEYSIG_DATA,
                  measure_data=MEASURE_DATA)

# ---------------------------------------------------------------------------
# Drawing fixtures: small one-staff scores in the current version only, made
# to be opened and drawn.  Ids follow the etude's groups; there is no key
# signature, the meter is the etude's 3/4 in the first system, and every
# system is 20000 wide, so that three share a line of the page.

DRAWING_VERSION = 586
DRAWING_SYSTEM_WIDTH = 20000


def clef(cid, position, kind):
    return dict(kind='clef', id=cid, position=position, clef=kind, hidden=0,
                strings=[])


def quarter(vid, position, sid, nid, step, diatonic, key):
    """A quarter note; the stem points away from the middle line."""
    length = 1792 if step < 0x8004 else -1792
    return vert(vid, position,
                stem(sid, 4, 0, length, [head(nid, step, diatonic, 0, key)]))


def drawing_spec(title, barline_kinds, measure_chunks, barline_fields=None):
    """One staff over len(barline_kinds) - 1 systems; measure_chunks lists
    each system's chunks, barline_fields what differs from a new barline
    besides the kind, by barline index."""
    count = len(measure_chunks)
    assert len(barline_kinds) == count + 1
    systems = tuple(40 + k for k in range(count))
    barlines = tuple(30 + k for k in range(count + 1))
    measures = {(k, 0): 50 + k for k in range(count)}
    return ScoreSpec(
        part=PART, staves=(20,), barlines=barlines, systems=systems,
        measures=measures,
        score=dict(SCORE, title=title, composer='', visible_properties=[]),
        part_data=dict(PART_DATA, name=title),
        staff_data=[dict(name='', abbreviation='', flags=0, template=0,
                         kind=0, voices=[voice(0)] * 4)],
        system_data=[dict(width=DRAWING_SYSTEM_WIDTH,
                          params=(300, 0, 0, 0, 0, 1),
                          timesig=TIMESIG if k == 0 else NO_ID, mm_rest=0)
                     for k in range(count)],
        barline_data=[dict(dict(id=barlines[k], kind=kind,
                                before=systems[k - 1] if k > 0 else NO_ID,
                                after=systems[k] if k < count else NO_ID,
                                endings=0, stop=0, repeat=2, page_layout=0,
                                hidden=0),
                           **(barline_fields or {}).get(k, {}))
                      for k, kind in enumerate(barline_kinds)],
        timesig_data={TIMESIG: TIMESIG_DATA}, keysig_data=KEYSIG_DATA,
        measure_data={measures[(k, 0)]: dict(keysig=NO_ID, region=None,
                                             len0=2286, chunks=chunks)
                      for k, chunks in enumerate(measure_chunks)})


# A treble staff that changes to the bass clef between the second and third
# quarter of the first measure and back to the treble clef at the start of
# the second.  The notes after each change stand where they only read right
# under the new clef: D3 on the middle line, then C5, A4, F4.
CLEF_CHANGES = drawing_spec('Clef changes', (1, 1, 1, 3), [
    [clef(60, 0, 1),
     quarter(90, 0x1000, 110, 130, 0x8002, 39, 67),
     quarter(91, 0x3000, 111, 131, 0x8004, 41, 71),
     clef(61, 0x5000, 2),
     quarter(92, 0x6000, 112, 132, 0x8004, 29, 50)],
    [clef(62, 0, 1),
     quarter(93, 0x1000, 113, 133, 0x8005, 42, 72),
     quarter(94, 0x3800, 114, 134, 0x8003, 40, 69),
     quarter(95, 0x6000, 115, 135, 0x8001, 38, 65)],
    [vert(96, 0x1000, stem(116, 3, 1, 1792, [head(136, 0x8000, 37, 0, 64)]))],
])

# A start repeat between the first two systems of a line, and an end-and-start
# repeat where the first line ends, so that the second line opens with the
# repeat's separate sign; a first ending over the third system stops at the
# end of the first line.
START_REPEAT = drawing_spec('Start repeat', (1, 4, 1, 6, 5), [
    [clef(60, 0, 1),
     quarter(90, 0x1000, 110, 130, 0x8002, 39, 67),
     quarter(91, 0x3800, 111, 131, 0x8004, 41, 71),
     quarter(92, 0x6000, 112, 132, 0x8003, 40, 69)],
    [quarter(93, 0x1000, 113, 133, 0x8005, 42, 72),
     quarter(94, 0x3800, 114, 134, 0x8004, 41, 71),
     quarter(95, 0x6000, 115, 135, 0x8002, 39, 67)],
    [vert(96, 0x1000, stem(116, 3, 1, 1792, [head(136, 0x8000, 37, 0, 64)]))],
    [quarter(97, 0x1000, 117, 137, 0x8001, 38, 65),
     quarter(98, 0x3800, 118, 138, 0x8003, 40, 69),
     quarter(99, 0x6000, 119, 139, 0x8002, 39, 67)],
], {2: dict(endings=1), 3: dict(stop=1)})

DRAWING_FIXTURES = (('clef_changes.zuz', CLEF_CHANGES),
                    ('start_repeat.zuz', START_REPEAT))

# ---------------------------------------------------------------------------
# Stream elements


class Body:
    """Big-endian body of one record, for one format version."""

    def __init__(self, version):
        self.v = version
        self.data = bytearray()
        self.refs = []          # (id, expected tag) for the self-check

    def u8(self, x):
        self.data += struct.pack('>B', x & 0xFF)

    def i8(self, x):
        self.data += struct.pack('>b', x)

    def u16(self, x):
        self.data += struct.pack('>H', x & 0xFFFF)

    def i16(self, x):
        self.data += struct.pack('>h', x)

    def u32(self, x):
        self.data += struct.pack('>I', x & 0xFFFFFFFF)

    def i32(self, x):
        self.data += struct.pack('>i', x)

    def ref(self, oid, tag):
        self.u32(oid)
        if oid:
            self.refs.append((oid, tag))

    def ref_array(self, ids, tag):
        self.u16(len(ids))
        for oid in ids:
            self.ref(oid, tag)

    def _text(self, text):
        return text.encode('utf-8' if self.v >= 583 else 'latin-1')

    def string(self, text):
        if self.v >= 583:
            self.u8(3)
        data = self._text(text)
        self.u16(len(data))
        self.data += data

    def fixed_string(self, text, size):
        data = self._text(text)
        assert len(data) < size
        if self.v >= 583:
            self.u8(3)
        self.u16(size)
        self.data += data.ljust(size, b'\0')

    def region(self, r):
        if r is None:
            self.i16(-1)
            return
        page_index, left, right, top, bottom = r
        self.i16(page_index)
        for x in (left, right, top, bottom):
            self.i32(x)


class Document:
    """Collects framed records in file order."""

    def __init__(self, version, spec):
        self.v = version
        self.spec = spec
        self.records = []       # (tag, id, body)

    def body(self):
        return Body(self.v)

    def add(self, tag, oid, body):
        self.records.append((tag, oid, body))

    def to_bytes(self):
        out = bytearray(MAGIC + struct.pack('>H', self.v))
        for tag, oid, body in self.records:
            length = 10 + len(body.data)
            assert length <= 0xFFFF
            out += tag.encode('ascii') + struct.pack('>HI', length, oid)
            out += body.data
        return bytes(out)

# ---------------------------------------------------------------------------
# Sub-records inside 'scor' and 'part'


def put_instrument_table(b, score):
    templates = score['templates']
    b.u16(len(templates))
    b.u16(score['instrument_scheme'])
    for t in templates:
        b.u16(t['index'] | (0x8000 if t['percussion'] else 0))
        b.fixed_string(t['name'], 26)
        b.fixed_string(t['abbreviation'], 12)
        b.u16(t['program'])
        b.i16(t['transpose'])
        b.u32(t['colour'])


def stored_styles(version):
    if version <= 585:
        return STANDARD_STYLES + [USER_STYLE]
    return STANDARD_STYLES + [REHEARSAL_STYLE, USER_STYLE]


def put_text_styles(b):
    styles = stored_styles(b.v)
    b.u32(len(styles))
    for s in styles:
        b.string(s['name'])
        for k in ('height', 'width', 'escapement', 'orientation', 'weight'):
            b.i32(s[k])
        for k in ('italic', 'underline', 'strikeout', 'charset',
                  'out_precision', 'clip_precision', 'quality',
                  'pitch_and_family'):
            b.u8(s[k])
        b.string(s['face'])
        b.u32(s['color'])
        b.u32(s['attributes'])


def put_property_list(b, items):
    for pid, code, value in sorted(items):
        b.u32(pid)
        b.u8(ord(code))
        if code == 'b':
            b.u8(1 if value else 0)
        elif code == 'i':
            if b.v >= 528:
                b.i32(value)
            else:
                b.u8(value)
        elif code == 's':
            b.string(value)
        else:
            raise ValueError(code)
    b.u32(0)


def put_drum_track(b, score):
    entries = score['drum_entries']
    b.u16(len(entries))
    for e in entries:
        b.u32(e['first'])
        b.u32(e['last'])
        b.string(e['name'])


def put_page_record(b, p):
    b.i32(p['width'])
    b.i32(p['height'])
    for k in ('top', 'bottom', 'left', 'right'):
        b.i32(p[k])                         # 4 bytes from 518
    b.u8(p['paper_kind'])
    b.u8(p['orientation'])
    b.string(p['name'])
    b.u8(p['role'])
    b.i32(p['top_adjust'])                  # from 518
    b.i32(p['bottom_adjust'])
    if b.v >= 578:
        b.i32(p['left_adjust'])
        b.i32(p['right_adjust'])


def put_page_list(b, part_data):
    b.u16(part_data['page_mode'])
    b.u16(part_data['page_paper'])
    b.u16(part_data['page_orientation'])
    for p in part_data['page_defaults']:
        put_page_record(b, p)
    b.u32(len(part_data['pages']))
    for p in part_data['pages']:
        put_page_record(b, p)


def put_voice_block(b, vo):
    b.u32(vo['port'])
    b.u8(vo['channel'])
    b.u8(vo['channel_fixed'])
    b.i32(vo['transpose'])
    b.u8(vo['program'])
    if b.v < 527:
        return
    if b.v < 530:
        b.u8(UNSET_VOLUME if vo['volume'] is None else vo['volume'])
        b.u8(UNSET_PAN if vo['pan'] is None else vo['pan'])
    else:
        b.u8((vo['volume'] is not None) | ((vo['pan'] is not None) << 1))
        if vo['volume'] is not None:
            b.u8(vo['volume'])
        if vo['pan'] is not None:
            b.u8(vo['pan'])
    b.u8(vo['mute'])
    b.u8(vo['solo'])

# ---------------------------------------------------------------------------
# Score-level records


def write_scor(doc):
    d = doc.spec
    score = d.score
    b = doc.body()
    b.ref_array([d.part], 'part')
    b.string(score['title'])
    b.string(score['composer'])
    b.u16(score['beat_unit'])
    b.u8(score['dots'])
    b.u16(score['bpm'])
    put_instrument_table(b, score)
    put_text_styles(b)
    put_property_list(b, score['visible_properties'])
    put_property_list(b, score['internal_properties'])
    if b.v >= 581:
        b.u8(0)                             # no extension block
    put_drum_track(b, score)
    if b.v >= 513:
        b.ref(score['drum_part'], 'part')
    if b.v < 576:
        for key in FILE_PERCUSSION_ROW:
            b.u8(key)
    if b.v >= 528:
        for left, right in score['device_volumes']:
            b.u16(left)
            b.u16(right)
    if b.v >= 525:
        b.u32(score['drum_pan'])
        b.u32(score['drum_volume'])
    if b.v >= 516:
        b.u8(score['fresh_recognition'])
    doc.add('scor', 0, b)


def write_part(doc):
    d = doc.spec
    p = d.part_data
    b = doc.body()
    b.string(p['name'])
    b.u8(p['switch0'])
    b.u8(p['switch1'])
    if b.v > 522:
        b.i32(p['distance2'])
        b.i32(p['distance3'])
    put_page_list(b, p)
    b.ref_array(list(d.staves), 'staf')
    b.ref_array(list(d.systems), 'syst')
    b.u16(len(p['page_images']))
    for path, page_index in p['page_images']:
        b.string(path)
        b.u16(page_index)
    doc.add('part', d.part, b)


def write_staf(doc, index):
    d = doc.spec
    s = d.staff_data[index]
    b = doc.body()
    b.ref(d.part, 'part')
    b.i32(index)
    b.string(s['name'])
    b.string(s['abbreviation'])
    b.u32(s['flags'])
    b.i32(s['template'])
    b.u8(s['kind'])
    if b.v >= 521:
        for vo in s['voices']:
            put_voice_block(b, vo)
    if b.v >= 576:
        for row in STAFF_PERCUSSION_MAP:
            for key in row:
                b.u8(key)
    b.ref_array([d.measures[(sy, index)] for sy in range(len(d.systems))],
                'meas')
    b.ref_array([], None)                   # no spanners
    doc.add('staf', d.staves[index], b)


def write_syst(doc, index):
    d = doc.spec
    s = d.system_data[index]
    b = doc.body()
    b.ref(d.part, 'part')
    b.ref(d.barlines[index], 'brln')
    b.ref(d.barlines[index + 1], 'brln')
    b.ref(s['timesig'], 'tmsg')
    b.i32(s['mm_rest'])
    b.ref_array([d.measures[(index, st)] for st in range(len(d.staves))],
                'meas')
    b.i32(s['width'])
    p = s['params']
    b.i16(p[0])
    for x in p[1:5]:
        b.i32(x)
    b.u8(p[5])
    doc.add('syst', d.systems[index], b)


def write_meas(doc, system, staff):
    d = doc.spec
    mid = d.measures[(system, staff)]
    m = d.measure_data[mid]
    b = doc.body()
    b.ref(d.systems[system], 'syst')
    b.ref(d.staves[staff], 'staf')
    b.ref(m['keysig'], 'kysg')
    b.i32(m['len0'])
    b.i32(2286)
    b.u16(609)
    if b.v >= 518:
        b.u32(0x087FF900)
    if b.v >= 576:
        b.u32(0x8000)                       # bottom-line step
        b.u32(5)                            # line count
    if b.v >= 580:
        b.u32(0)                            # hidden-line mask
    b.region(m['region'])
    b.u8(1)                                 # shown
    b.u8(0)                                 # repeat last
    b.u16(len(m['chunks']))
    for c in m['chunks']:
        b.ref(c['id'], c['kind'])
    doc.add('meas', mid, b)
    for c in m['chunks']:
        WRITE_CHUNK[c['kind']](doc, mid, c)
    if m['keysig']:
        write_kysg(doc, m['keysig'])

# ---------------------------------------------------------------------------
# Chunk records


def put_measure_chunk(b, measure_id, position):
    b.ref(measure_id, 'meas')
    b.i32(position)


def write_clef(doc, measure_id, c):
    b = doc.body()
    put_measure_chunk(b, measure_id, c['position'])
    b.u8(c['clef'])
    b.u8(c['hidden'])
    if b.v >= 585:
        b.u8(len(c['strings']))
        for pitch in c['strings']:
            b.u8(pitch)
    doc.add('clef', c['id'], b)


def write_vert(doc, measure_id, c):
    b = doc.body()
    put_measure_chunk(b, measure_id, c['position'])
    b.u8(c['grace'])
    for d in c['voices']:
        if d is None:
            b.u32(NO_ID)
        else:
            b.ref(d['id'], d['kind'])
    b.u32(NO_ID)                            # no arpeggio
    b.u8(len(c['lyrics']))
    for text, line, separator in c['lyrics']:
        b.u8(0)
        b.u8(line)
        b.u8(ord(separator))
        b.string(text)
    doc.add('vert', c['id'], b)
    for d in c['voices']:
        if d is not None:
            WRITE_CHUNK[d['kind']](doc, c['id'], d)


def put_duration(b, vert_id, d):
    b.ref(vert_id, 'vert')
    b.i8(d['slot'])
    b.i8(d['permanent'])
    b.u16(d['value'])
    b.u8(d['dots'])
    b.u8(d['voice_number'])
    b.i8(d['fermata'])
    b.i8(d['fermata_tempo'])
    b.u8(d['hidden'])
    b.region(d['region'])


ARTIC_FILE_ORDER = (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 10, 11, 13, 14)


def write_stem(doc, vert_id, d):
    b = doc.body()
    put_duration(b, vert_id, d)
    for i in ARTIC_FILE_ORDER:
        if i == 9 and b.v <= 512:
            continue
        if i in (13, 14) and b.v < 517:
            continue
        b.u8(d['artic'][i])
    b.i32(d['length'])
    if b.v > 518:
        b.u8(d['beam_side'])
    b.ref_array([h['id'] for h in d['heads']], 'note')
    b.ref_array([], None)                   # no beam, no tremolo
    doc.add('stem', d['id'], b)
    for h in d['heads']:
        write_note(doc, d['id'], h)


def write_rest(doc, vert_id, d):
    b = doc.body()
    put_duration(b, vert_id, d)
    b.u32(d['position'])
    doc.add('rest', d['id'], b)


def write_note(doc, stem_id, h):
    b = doc.body()
    b.ref(stem_id, 'stem')
    b.u32(h['pitch'])
    b.u8(h['accidental'])
    b.i8(h['diatonic'])
    b.i8(h['alteration'])
    if b.v >= 579:
        b.i8(h['midi_key'])
    b.ref_array([NO_ID] * 4, None)          # ties and glissandos
    b.u8(h['velocity'])
    b.u8(h['shape'])
    b.region(h['region'])
    doc.add('note', h['id'], b)


def write_kysg(doc, kid):
    k = doc.spec.keysig_data
    b = doc.body()
    b.u8(k['kind'])
    b.u8(k['count'])
    b.u8(k['courtesy'])
    b.u8(k['hidden'])
    doc.add('kysg', kid, b)


def write_tmsg(doc, tid):
    t = doc.spec.timesig_data[tid]
    b = doc.body()
    b.i32(t['numerator'])
    b.i32(t['denominator'])
    b.u8(t['courtesy'])
    b.u8(t['hidden'])
    doc.add('tmsg', tid, b)


def write_brln(doc, index):
    d = doc.spec
    r = d.barline_data[index]
    b = doc.body()
    b.i32(r['kind'])
    b.ref(r['before'], 'syst')
    b.ref(r['after'], 'syst')
    b.ref(d.part, 'part')
    b.ref_array([], 'repe')                 # no jumps
    b.u32(r['endings'])
    b.u8(r['stop'])
    if b.v >= 518:
        b.u8(r['repeat'])
    b.u8(r['page_layout'])
    b.u8(r['hidden'])
    doc.add('brln', r['id'], b)


WRITE_CHUNK = {'clef': write_clef, 'vert': write_vert, 'stem': write_stem,
               'rest': write_rest}


def build(version, spec):
    doc = Document(version, spec)
    write_scor(doc)
    write_part(doc)
    for st in range(len(spec.staves)):
        write_staf(doc, st)
    write_brln(doc, 0)
    for sy in range(len(spec.systems)):
        write_syst(doc, sy)
        for st in range(len(spec.staves)):
            write_meas(doc, sy, st)
        if spec.system_data[sy]['timesig']:
            write_tmsg(doc, spec.system_data[sy]['timesig'])
        write_brln(doc, sy + 1)
    return doc

# ---------------------------------------------------------------------------
# Scores whose drawing shows symbols that must stand apart: each is one part
# written in the current version only, with events where a recognised or a
# hand-edited score may have them (not spaced by the program).  No JSON goes
# with them: the drawing tests check what the view makes of them.

# Staff step of middle C (diatonic 35) under each clef kind.
MIDDLE_C_STEP = {1: 0x7FFE, 2: 0x800A, 3: 0x8002, 4: 0x8004, 5: 0x8006,
                 6: 0x7FF7, 7: 0x8005, 8: 0x8003, 9: 0x8011, 12: 0x8000}
ALTERATION = {0: 0, 8: 0, 32: -1, 48: -2, 128: 1, 192: 2}
SEMITONES = (0, 2, 4, 5, 7, 9, 11)
SHARP, FLAT, NATURAL = 128, 32, 8


def chord(position, value, heads, dots=0, fermata=0, lyrics=()):
    """A chord of (step, accidental) heads; the stem points down when the
    middle of the chord lies on or above the middle line.  lyrics are
    (text, line, separator) syllables."""
    return dict(kind='chord', position=position, value=value, heads=heads,
                dots=dots, fermata=fermata, lyrics=lyrics)


def rest_at(position, value, dots=0, fermata=0, step=0x8004):
    return dict(kind='rest', position=position, value=value, dots=dots,
                fermata=fermata, step=step)


def bar(events, time=None, width=15000, barline=1):
    """One system of a one-staff part; time starts a signature (n, d);
    barline is the kind of its right barline."""
    return dict(events=events, time=time, width=width, barline=barline)


class CollisionScore:
    """Writes one part of one staff from a list of bars."""

    def __init__(self, title, clef, bars, properties=()):
        self.title = title
        self.clef = clef
        self.bars = bars
        self.properties = list(properties)
        self.next_id = 100
        self.measure_data = {}

    def new_id(self):
        self.next_id += 1
        return self.next_id

    def head_of(self, step, accidental):
        d = step - MIDDLE_C_STEP[self.clef] + 35
        alteration = ALTERATION[accidental & ~4]
        key = 12 * (d // 7) + SEMITONES[d % 7] + alteration
        h = head(self.new_id(), step, d, alteration, key)
        h['accidental'] = accidental
        return h

    def vert_of(self, e):
        vid = self.new_id()
        if e['kind'] == 'rest':
            d = rest(self.new_id(), e['value'], e['dots'], 0x80000 | e['step'],
                     e['fermata'])
        else:
            steps = [st for st, _ in e['heads']]
            down = (min(steps) + max(steps)) / 2 >= 0x8004
            d = stem(self.new_id(), e['value'], e['dots'],
                     -1792 if down else 1792,
                     [self.head_of(st, acc) for st, acc in e['heads']],
                     fermata=e['fermata'])
        return vert(vid, e['position'], d, e.get('lyrics', ()))

    def spec(self):
        """The document as a ScoreSpec for build()."""
        part_id, staff_id = self.new_id(), self.new_id()
        systems = tuple(self.new_id() for _ in self.bars)
        measures = {(i, 0): self.new_id() for i in range(len(self.bars))}
        barlines = tuple(self.new_id() for _ in range(len(self.bars) + 1))
        barline_data = [dict(id=barlines[i],
                             kind=self.bars[i - 1]['barline'] if i > 0 else 1,
                             before=systems[i - 1] if i > 0 else NO_ID,
                             after=systems[i] if i < len(self.bars) else NO_ID,
                             endings=0, stop=0, repeat=2, page_layout=0,
                             hidden=0)
                        for i in range(len(self.bars) + 1)]
        system_data, timesigs = [], {}
        for i, b in enumerate(self.bars):
            chunks = [self.vert_of(e) for e in b['events']]
            if i == 0:
                chunks.insert(0, dict(kind='clef', id=self.new_id(),
                                      position=0, clef=self.clef, hidden=0,
                                      strings=[]))
            self.measure_data[measures[(i, 0)]] = dict(
                keysig=NO_ID, region=None, len0=2286, chunks=chunks)
        for i, b in enumerate(self.bars):
            time_id = self.new_id() if b['time'] else NO_ID
            if time_id:
                timesigs[time_id] = dict(numerator=b['time'][0],
                                         denominator=b['time'][1],
                                         courtesy=1, hidden=0)
            params = (300, 500, 0, 100, 0, 1) if i == 0 else (300, 0, 0, 0,
                                                              0, 1)
            system_data.append(dict(width=b['width'], params=params,
                                    timesig=time_id, mm_rest=0))
        return ScoreSpec(
            part=part_id, staves=(staff_id,), barlines=barlines,
            systems=systems, measures=measures,
            score=dict(SCORE, title=self.title, drum_part=part_id,
                       visible_properties=self.properties),
            part_data=dict(PART_DATA, name=self.title),
            staff_data=[dict(STAFF_DATA[0], name='', abbreviation='',
                             flags=0x7)],
            system_data=system_data, barline_data=barline_data,
            timesig_data=timesigs, keysig_data=KEYSIG_DATA,
            measure_data=self.measure_data)


# Bar numbers on every barline, counted from 9 so that most take two digits.
NUMBERED_BARS = [(8241, 'b', 1), (8242, 'i', 9), (8243, 'i', 2)]

C5, D5, E5, F5, G5, A5, B5 = range(0x8005, 0x800C)
E4, F4, G4, A4, B4 = range(0x8000, 0x8005)

# Four bars a line on the fixture's page.
COLLISION_SCORES = {
    # A whole rest at the start of a bar that starts a time signature; 12/8
    # starting inside a line and, as a courtesy, at the end of one; fermatas
    # over rests.
    'collide_signs': CollisionScore('Signs', 1, [
        bar([rest_at(0, 2)], time=(4, 4)),
        bar([chord(0x0800 + 0x2000 * i, 4, [(st, 0)], dots=1)
             for i, st in enumerate((G4, C5, E5, C5))], time=(12, 8)),
        bar([rest_at(0x0800, 4, fermata=-1), chord(0x2000, 5, [(A4, 0)]),
             rest_at(0x3000, 3, dots=1, fermata=-1),
             chord(0x6800, 4, [(B4, 0)], dots=1)]),
        bar([rest_at(0x4000, 2, fermata=-1)], time=(4, 4)),
        bar([chord(0x0800 + 0x2000 * i, 4, [(st, 0)], dots=1)
             for i, st in enumerate((E5, D5, C5, B4))], time=(12, 8)),
        bar([rest_at(0x0800, 5, fermata=-1), chord(0x1800, 5, [(G4, 0)]),
             rest_at(0x2800, 5, fermata=-1), rest_at(0x3800, 3, dots=1),
             chord(0x6800, 4, [(C5, 0)], dots=1)]),
        bar([rest_at(0, 2)], time=(2, 4)),
        bar([chord(0x1000, 4, [(F5, 0)]), chord(0x5000, 4, [(G5, 0)])],
            barline=3),
    ]),
    # Bar numbers over an octave clef at the start of each line and over
    # accidentals of the first chord after a barline.
    'collide_numbers': CollisionScore('Numbers', 6, [
        bar([chord(0x1000 + 0x1800 * i, 4, [(st, 0)])
             for i, st in enumerate((G4, A4, B4, C5))], time=(4, 4)),
        bar([chord(0x0100, 4, [(A5, SHARP)]), chord(0x2000, 4, [(G5, 0)]),
             chord(0x4000, 3, [(E5, 0)])]),
        bar([chord(0x0100, 4, [(G5, FLAT)]), chord(0x2000, 4, [(F5, 0)]),
             chord(0x4000, 3, [(D5, 0)])]),
        bar([chord(0x0100, 3, [(B5, NATURAL)]), chord(0x4000, 3, [(A5, 0)])]),
        bar([chord(0x0100, 4, [(A5, SHARP), (C5, 0)]),
             chord(0x2000, 4, [(B5, 0)]), chord(0x4000, 3, [(G5, 0)])]),
        bar([chord(0x0100, 2, [(F5, SHARP)])]),
        bar([chord(0x0100, 4, [(G5, FLAT)]), chord(0x2000, 4, [(F5, 0)]),
             chord(0x4000, 3, [(E5, 0)])]),
        bar([chord(0x1000, 2, [(C5, 0)])], barline=3),
    ], NUMBERED_BARS),
    # Accidentals of chords, close and wide; notes far below the first line
    # and far above the second, whose ledger lines meet between the lines.
    'collide_chords': CollisionScore('Chords', 1, [
        bar([chord(0x1800, 4, [(C5, SHARP), (E5, FLAT), (G5, SHARP)]),
             chord(0x4000, 4, [(F4, SHARP), (G4, SHARP), (A4, FLAT)]),
             chord(0x6800, 4, [(0x7FFF, NATURAL), (F4, SHARP), (A4, FLAT),
                               (C5, SHARP)])], time=(3, 4)),
        bar([chord(0x1800, 4, [(E4, FLAT), (G4, FLAT), (B4, FLAT)]),
             chord(0x4000, 4, [(D5, SHARP), (E5, SHARP)]),
             chord(0x6800, 4, [(G4, FLAT), (D5, NATURAL), (A5, SHARP)])]),
        bar([chord(0x1000, 4, [(0x7FF0, 0)]), chord(0x3000, 4, [(0x7FF2, 0)]),
             chord(0x5000, 4, [(0x7FF4, 0)])]),
        bar([chord(0x1000, 3, [(0x7FF1, 0)], dots=1)]),
        bar([chord(0x1000, 4, [(0x8014, 0)]), chord(0x3000, 4, [(0x8012, 0)]),
             chord(0x5000, 4, [(0x8016, 0)])]),
        bar([chord(0x1000, 3, [(0x8013, 0)], dots=1)]),
        bar([chord(0x2000, 3, [(C5, FLAT), (D5, SHARP), (E5, FLAT),
                                (F5, SHARP)], dots=1)]),
        bar([chord(0x2000, 3, [(A4, SHARP), (C5, SHARP), (E5, SHARP),
                                (G5, SHARP)], dots=1)], barline=3),
    ]),
}



def many_pages_score(bar_count):
    """A song of bar_count bars of four quarters, each quarter sung on a
    syllable, four bars a line: enough lines for several pages."""
    steps = (E4, G4, B4, D5, F5, A5, C5, A4)
    bars = []
    for n in range(bar_count):
        bars.append(bar([chord(0x0800 + 0x2000 * i, 4,
                               [(steps[(n + i) % len(steps)], 0)],
                               lyrics=[('la' if i % 2 else 'Sing', 0,
                                        ' ' if i % 2 else '-')])
                         for i in range(4)],
                        time=(4, 4) if n == 0 else None,
                        barline=3 if n == bar_count - 1 else 1))
    return CollisionScore('Many pages', 1, bars)


# Three pages in the fixture's page format (for the clipped-repaint tests).
COLLISION_SCORES['many_pages'] = many_pages_score(120)

# ---------------------------------------------------------------------------
# Self-check: the framing read back from the bytes, ids and references.


def self_check(doc, data, required=REQUIRED_TAGS):
    assert data[:4] == MAGIC
    assert struct.unpack('>H', data[4:6])[0] == doc.v
    pos = 6
    seen = {}
    for tag, oid, body in doc.records:
        rtag = data[pos:pos + 4].decode('ascii')
        length, rid = struct.unpack('>HI', data[pos + 4:pos + 10])
        assert rtag == tag and rid == oid, (rtag, tag, rid, oid)
        assert length == 10 + len(body.data), (tag, oid)
        assert length >= 10
        if tag != 'scor':
            assert oid != 0 and oid not in seen, ('id', tag, oid)
            seen[oid] = tag
        pos += length
    assert pos == len(data), 'records do not end with the file'
    assert doc.records[0][0] == 'scor'
    for tag, oid, body in doc.records:
        for ref, want in body.refs:
            assert seen.get(ref) == want, (tag, oid, 'refers to', ref, want)
    missing = set(required) - {t for t, _, _ in doc.records}
    assert not missing, missing
    for tag, oid, body in doc.records:
        size = body_size(doc.spec, doc.v, tag, oid)
        assert size is None or size == len(body.data), (tag, oid, size)


def region_size(r):
    return 2 if r is None else 18


def body_size(spec, v, tag, oid):
    """Body sizes counted from the field tables, apart from the encoder
    functions above; None for records whose size depends on their texts."""
    duration = 4 + 1 + 1 + 2 + 1 + 1 + 1 + 1 + 1
    if tag == 'kysg':
        return 4
    if tag == 'tmsg':
        return 10
    if tag == 'brln':
        return 4 + 4 + 4 + 4 + 2 + 4 + 1 + (v >= 518) + 1 + 1
    if tag == 'syst':
        return 4 * 5 + 2 + 4 * len(spec.staves) + 4 + 2 + 4 * 4 + 1
    if tag == 'meas':
        m = spec.measure_data[oid]
        return (12 + 4 + 4 + 2 + 4 * (v >= 518) + 8 * (v >= 576)
                + 4 * (v >= 580) + region_size(m['region']) + 2
                + 2 + 4 * len(m['chunks']))
    chunks = {}
    for m in spec.measure_data.values():
        for c in m['chunks']:
            chunks[c['id']] = c
            if c['kind'] == 'vert':
                for d in c['voices']:
                    if d is not None:
                        chunks[d['id']] = d
                        for h in d.get('heads', []):
                            chunks[h['id']] = h
    c = chunks.get(oid)
    if tag == 'clef':
        return 8 + 2 + (1 + len(c['strings'])) * (v >= 585)
    if tag == 'rest':
        return duration + region_size(c['region']) + 4
    if tag == 'stem':
        return (duration + region_size(c['region']) + 15 + 4 + (v > 518)
                + 2 + 4 * len(c['heads']) + 2)
    if tag == 'note':
        return 4 + 4 + 3 + (v >= 579) + 2 + 16 + 2 + region_size(c['region'])
    return None

# ---------------------------------------------------------------------------
# The model a reader must produce


def expected_model(doc, data):
    """The model of the etude (the tables above) in doc's version."""
    v = doc.v
    styles = STANDARD_STYLES + [REHEARSAL_STYLE, USER_STYLE]

    record_list = []
    pos = 6
    for tag, oid, body in doc.records:
        record_list.append(dict(tag=tag, id=oid, offset=pos,
                                length=10 + len(body.data)))
        pos += 10 + len(body.data)
    counts = {}
    for tag, _, _ in doc.records:
        counts[tag] = counts.get(tag, 0) + 1

    def voice_model(vo):
        if v < 521:
            return None
        out = dict(port=vo['port'], channel=vo['channel'],
                   channel_fixed=vo['channel_fixed'],
                   transpose=vo['transpose'], program=vo['program'])
        if v >= 527:
            if v < 530:
                out['volume'] = (UNSET_VOLUME if vo['volume'] is None
                                 else vo['volume'])
                out['pan'] = UNSET_PAN if vo['pan'] is None else vo['pan']
            else:
                out['volume'] = vo['volume']
                out['pan'] = vo['pan']
            out['mute'] = vo['mute']
            out['solo'] = vo['solo']
        return out

    def page_model(p, fresh):
        out = dict(p)
        if v < 578 and fresh:
            out['left_adjust'] = 0
            out['right_adjust'] = 0
        return out

    def chunk_model(c):
        if c['kind'] == 'clef':
            return dict(kind='clef', file_id=c['id'], position=c['position'],
                        clef=c['clef'], hidden=c['hidden'],
                        string_pitches=c['strings'])
        voices = []
        for d in c['voices']:
            if d is None:
                voices.append(None)
                continue
            dm = dict(kind=d['kind'], file_id=d['id'], note_value=d['value'],
                      dots=d['dots'], voice_slot=d['slot'],
                      permanent_voice=d['permanent'],
                      voice_number=d['voice_number'], fermata=d['fermata'],
                      fermata_tempo=d['fermata_tempo'], hidden=d['hidden'],
                      image_region=region_model(d['region']))
            if d['kind'] == 'rest':
                dm['position'] = d['position']
            else:
                dm["articulation_bytes"] = d["artic"]
                dm['stem_length'] = d['length']
                dm['partial_beam_side'] = d['beam_side']
                dm['heads'] = [dict(
                    file_id=h['id'], pitch_position=h['pitch'],
                    accidental=h['accidental'], diatonic=h['diatonic'],
                    alteration=h['alteration'],
                    midi_key_cache=h['midi_key'] if v >= 579 else None,
                    midi_key=h['midi_key'], velocity=h['velocity'],
                    head_shape=h['shape'],
                    image_region=region_model(h['region']),
                    ties=[None, None], glissandos=[None, None])
                    for h in d['heads']]
            voices.append(dm)
        return dict(kind='vert', file_id=c['id'], position=c['position'],
                    grace=c['grace'], voices=voices, arpeggio=None,
                    lyrics=[dict(text=t, line=ln, separator=sep)
                            for t, ln, sep in c['lyrics']])

    def time_positions(chunks):
        t = 0
        out = []
        for c in chunks:
            if c['kind'] != 'vert':
                continue
            out.append(t)
            d = c['voices'][0]
            length = 0x54000 >> (d['value'] - 1)
            total, add = length, length
            for _ in range(d['dots']):
                add //= 2
                total += add
            t += total
        return out

    staves = []
    for st, s in enumerate(STAFF_DATA):
        staves.append(dict(
            file_id=STAVES[st], index=st, name=s['name'],
            abbreviation=s['abbreviation'], flags=s['flags'],
            template_index=s['template'], kind=s['kind'],
            voice_instruments=[voice_model(vo) for vo in s['voices']],
            percussion_map=[list(r) for r in STAFF_PERCUSSION_MAP],
            measure_file_ids=[MEASURES[(sy, st)]
                              for sy in range(len(SYSTEMS))],
            spanners=[]))

    systems = []
    for sy, s in enumerate(SYSTEM_DATA):
        measures = []
        for st in range(len(STAVES)):
            mid = MEASURES[(sy, st)]
            m = MEASURE_DATA[mid]
            measures.append(dict(
                file_id=mid, staff_index=st,
                key_signature_file_id=m['keysig'] or KEYSIGS[st],
                starts_key_signature=bool(m['keysig']),
                layout_lengths=[m['len0'], 2286, 609],
                layout_word=0x087FF900, first_line_step=0x8000,
                staff_lines=5, hidden_line_mask=0,
                image_region=region_model(m['region']),
                shown=1, repeat_last=0,
                start_clef_file_id=CLEFS[st],
                chunks=[chunk_model(c) for c in m['chunks']],
                vert_time_positions=time_positions(m['chunks'])))
        systems.append(dict(
            file_id=SYSTEMS[sy], index=sy,
            left_barline_file_id=BARLINES[sy],
            right_barline_file_id=BARLINES[sy + 1],
            time_signature_file_id=TIMESIG,
            starts_time_signature=bool(s['timesig']),
            multi_measure_rest=s['mm_rest'], width=s['width'],
            layout_params=list(s['params']),
            measures=measures))

    barlines = [dict(file_id=r['id'], kind=r['kind'],
                     system_before_file_id=r['before'] or None,
                     system_after_file_id=r['after'] or None,
                     jumps=[], ending_numbers=r['endings'],
                     ending_stop=r['stop'], repeat_count=r['repeat'],
                     page_layout=r['page_layout'], hidden=r['hidden'])
                for r in BARLINE_DATA]

    visible = {}
    skipped = []
    for pid, code, value in SCORE['visible_properties']:
        if pid == 0x00FFFF01:
            skipped.append(pid)
        else:
            visible[str(pid)] = bool(value) if code == 'b' else value

    model = dict(
        version=v,
        magic=MAGIC.decode('ascii'),
        file_size=len(data),
        records=record_list,
        record_counts=counts,
        note=('Ids in the file link one load only; a reader renumbers '
              'every object after linking, so *_file_id values name '
              'objects as the file does, not as the loaded model does.'),
        score=dict(
            title=SCORE['title'],
            composer=SCORE['composer'],
            default_tempo=dict(beat_unit=SCORE['beat_unit'],
                               dots=SCORE['dots'], bpm=SCORE['bpm']),
            instrument_templates=dict(
                count=len(SCORE['templates']),
                instrument_scheme=SCORE['instrument_scheme'],
                drum_scheme='unchanged by reading (not stored)',
                templates=SCORE['templates']),
            text_styles=styles,
            document_properties=dict(
                visible=visible, internal={},
                undeclared_ids_skipped=skipped),
            drum_track=[dict(first=0, last=0, name=''),
                        dict(first=1, last=0x7FFFFFFF,
                             name='Fixture Beat')],
            drum_track_part_file_id=(SCORE['drum_part'] if v >= 513
                                     else None),
            device_volumes=(dict(left=[l for l, _ in SCORE['device_volumes']],
                                 right=[r for _, r in
                                        SCORE['device_volumes']])
                            if v >= 528 else
                            dict(left=[65535] * 32, right=[65535] * 32)),
            drum_instrument=(dict(pan=SCORE['drum_pan'],
                                  volume=SCORE['drum_volume'])
                             if v >= 525 else None),
            fresh_recognition_flag=(SCORE['fresh_recognition']
                                    if v >= 516 else 0),
        ),
        parts=[dict(
            file_id=PART, index=0, name=PART_DATA['name'],
            params=[PART_DATA['switch0'], PART_DATA['switch1'],
                    PART_DATA['distance2'] if v > 522 else 0,
                    PART_DATA['distance3'] if v > 522 else 0],
            page_list=dict(
                mode=PART_DATA['page_mode'],
                paper_kind=PART_DATA['page_paper'],
                orientation=PART_DATA['page_orientation'],
                defaults=[page_model(p, False)
                          for p in PART_DATA['page_defaults']],
                pages=[page_model(p, True) for p in PART_DATA['pages']]),
            page_images=[],
            staves=staves,
            systems=systems,
            barlines=barlines,
            time_signatures=[dict(file_id=TIMESIG, **TIMESIG_DATA,
                                  system_file_ids=list(SYSTEMS))],
            key_signatures=[dict(file_id=KEYSIGS[st], staff_index=st,
                                 **KEYSIG_DATA,
                                 measure_file_ids=[MEASURES[(sy, st)]
                                                   for sy in
                                                   range(len(SYSTEMS))])
                            for st in range(len(STAVES))],
        )],
        absent_in_this_version=absent_fields(v),
    )
    return model


def region_model(r):
    if r is None:
        return None
    page_index, left, right, top, bottom = r
    return dict(page=page_index, left=left, right=right, top=top,
                bottom=bottom)


def absent_fields(v):
    """Gated fields this version lacks, with what a reader keeps instead."""
    gates = [
        (v < 583, 'string encoding byte',
         'no code byte; text is Latin-1'),
        (v < 581, 'scor extension flag', 'nothing to skip'),
        (v >= 576, 'scor file-wide percussion row',
         'staves carry their own 125-byte map'),
        (v < 576, 'staf percussion map',
         'default map with the file-wide row as the 5-line row'),
        (v < 528, 'scor device volumes', '65535 for every port, both sides'),
        (v < 525, 'scor drum pan and volume',
         "the drum instrument's own values"),
        (v < 521, 'staf voice blocks', 'default voice instruments'),
        (v < 527, 'staf voice volume/pan/mute/solo', 'instrument defaults'),
        (v < 530, 'staf voice presence byte',
         'volume and pan always stored' if v >= 527 else 'not stored'),
        (v < 578, 'page record left/right adjustments',
         'kept: 0 for a new page, the reset defaults for a default slot'),
        (v < 576, 'meas first-line step and line count', '0x8000 and 5'),
        (v < 580, 'meas hidden-line mask', '0'),
        (v < 579, 'note MIDI key byte', 'key cache not read'),
        (v < 585, 'clef string pitches', 'empty list'),
        (v <= 585, 'text style " Rehearsal Marks"',
         'inserted by the reader at index 5'),
        (v < 528, 'property int width', 'one unsigned byte instead of 4'),
    ]
    return [dict(field=name, instead=what) for cond, name, what in gates
            if cond]

# ---------------------------------------------------------------------------


def to_json(value, indent=''):
    """Sorted, indented JSON; lists of plain values, and small objects of
    them, stay on one line."""
    inner = indent + ' '
    flat = json.dumps(value, ensure_ascii=False, sort_keys=True)
    if isinstance(value, dict) and len(indent) + len(flat) <= 150 and all(
            not isinstance(x, (dict, list, tuple)) or
            (isinstance(x, (list, tuple)) and
             all(not isinstance(y, (dict, list, tuple)) for y in x))
            for x in value.values()):
        return flat
    if isinstance(value, dict):
        if not value:
            return '{}'
        items = [inner + json.dumps(k, ensure_ascii=False) + ': '
                 + to_json(value[k], inner) for k in sorted(value)]
        return '{\n' + ',\n'.join(items) + '\n' + indent + '}'
    if isinstance(value, (list, tuple)):
        if not value:
            return '[]'
        if all(not isinstance(x, (dict, list, tuple)) for x in value):
            return json.dumps(list(value), ensure_ascii=False)
        items = [inner + to_json(x, inner) for x in value]
        return '[\n' + ',\n'.join(items) + '\n' + indent + ']'
    return json.dumps(value, ensure_ascii=False)


def main():
    out_dir = (sys.argv[1] if len(sys.argv) > 1
               else os.path.dirname(os.path.abspath(__file__)))
    for v in VERSIONS:
        doc = build(v, ETUDE)
        data = doc.to_bytes()
        self_check(doc, data)
        assert build(v, ETUDE).to_bytes() == data, 'not deterministic'
        model = expected_model(doc, data)
        with open(os.path.join(out_dir, 'score_v%d.zuz' % v), 'wb') as f:
            f.write(data)
        with open(os.path.join(out_dir, 'score_v%d.json' % v), 'w',
                  encoding='utf-8', newline='\n') as f:
            f.write(to_json(model) + '\n')
        print('score_v%d.zuz: %d bytes, %d records'
              % (v, len(data), len(doc.records)))
    collisions = [(name + '.zuz', score.spec())
                  for name, score in COLLISION_SCORES.items()]
    for name, spec in DRAWING_FIXTURES + tuple(collisions):
        doc = build(DRAWING_VERSION, spec)
        data = doc.to_bytes()
        self_check(doc, data, DRAWING_TAGS)
        with open(os.path.join(out_dir, name), 'wb') as f:
            f.write(data)
        print('%s: %d bytes, %d records' % (name, len(data), len(doc.records)))


if __name__ == '__main__':
    main()
