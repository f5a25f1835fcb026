#!/usr/bin/python3
"""Compiles the drum-pattern sources into the built-in ".tvd" files.

Reads every `patterns/*.txt` beside this script, checks it, writes
`Resources/drum_patterns/<name>.tvd` (the name is the source's file stem)
and `Resources/DrumPatterns.qrc`, then renders each pattern with FluidSynth
(libfluidsynth through ctypes, into a WAVE file) over the General MIDI
SoundFont and fails when a pattern makes no sound.

Source format, one statement per line, "#" starts a comment:

    style: Rock          the style's name in the program's table
    beats: 4             beats per measure (2 to 12)
    measures: 2          measures (1 to 16)
    steps: 4             grid cells per beat (default 1)
    length: 250          thousandths of a beat of each grid hit (default one cell)
    36: 9-------|9---5---    a grid line: GM key, then a cell per step; the
                         digits 1-9 are hits of velocity 14 * digit + 1,
                         "-" or "." no hit; "|" separates measures, and a
                         line shorter than the pattern repeats; spaces are
                         ignored
    hit: 0 3 750 250 38 90   an explicit hit: measure, beat, offset and
                         duration in thousandths of a beat, key, velocity
"""

import ctypes
import pathlib
import struct
import sys
import tempfile
import wave

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
SOURCES = HERE / "patterns"
OUTPUT = ROOT / "Resources" / "drum_patterns"
QRC = ROOT / "Resources" / "DrumPatterns.qrc"
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
# The largest 16-bit sample below which a rendered pattern counts as silent.
SILENCE_PEAK = 100

STYLES = [
    "Rock", "Pop", "Rock & Roll", "Rhytm & Blues", "Blues", "Dance", "Disco", "Triad Jazz",
    "Contemp Jazz", "Latin", "Caribbean", "Country & Western", "World Music", "Ballroom Standard",
    "Ballroom Latin", "Classic", "Swing", "Easy Jazz", "Rap", "House", "Trance", "AfroCuban",
    "New Country", "Waltz",
]


class PatternError(Exception):
    pass


def parse(path):
    header = {"steps": 1}
    grid = []
    hits = []
    for number, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        key, _, value = line.partition(":")
        key = key.strip()
        value = value.strip()
        if key == "style":
            if value not in STYLES:
                raise PatternError(f"{path.name}:{number}: unknown style {value!r}")
            header["style"] = STYLES.index(value)
        elif key in ("beats", "measures", "steps", "length"):
            header[key] = int(value)
        elif key == "hit":
            fields = [int(f) for f in value.split()]
            if len(fields) != 6:
                raise PatternError(f"{path.name}:{number}: a hit has six fields")
            hits.append(tuple(fields))
        elif key.isdigit():
            grid.append((int(key), value.replace(" ", ""), number))
        else:
            raise PatternError(f"{path.name}:{number}: unknown statement {key!r}")
    for required in ("style", "beats", "measures"):
        if required not in header:
            raise PatternError(f"{path.name}: no {required}")
    beats, measures, steps = header["beats"], header["measures"], header["steps"]
    length = header.get("length", 1000 // steps)
    for note, cells, number in grid:
        bars = cells.split("|")
        for measure in range(measures):
            bar = bars[measure % len(bars)]
            if len(bar) != beats * steps:
                raise PatternError(f"{path.name}:{number}: a measure needs {beats * steps} cells, not {len(bar)}")
            for cell, mark in enumerate(bar):
                if mark in "-.":
                    continue
                if not mark.isdigit() or mark == "0":
                    raise PatternError(f"{path.name}:{number}: bad cell {mark!r}")
                beat, step = divmod(cell, steps)
                hits.append((measure, beat, step * 1000 // steps, length, note, 14 * int(mark) + 1))
    hits.sort(key=lambda h: (h[0], h[1], h[2], h[4]))
    return header, hits


def check(name, header, hits):
    beats, measures = header["beats"], header["measures"]
    if not 2 <= beats <= 12 or not 1 <= measures <= 16:
        raise PatternError(f"{name}: {beats} beats and {measures} measures are out of range")
    if not 2 <= len(hits) <= 494:
        raise PatternError(f"{name}: {len(hits)} hits")
    for measure, beat, offset, duration, note, velocity in hits:
        if measure >= measures or beat * 1000 + offset >= beats * 1000 or offset > 999:
            raise PatternError(f"{name}: a hit at {measure}/{beat}/{offset} lies outside its measure")
        if note != 0 and not 35 <= note <= 81:
            raise PatternError(f"{name}: key {note} is not a percussion key")
        if not 1 <= velocity <= 127 or not 0 <= duration <= 0xFFFF:
            raise PatternError(f"{name}: velocity {velocity} or duration {duration} out of range")


def encode(header, hits):
    data = b"TVDP" + struct.pack("<HBHHI", 1, header["style"], header["beats"], header["measures"], len(hits))
    for measure, beat, offset, duration, note, velocity in hits:
        data += struct.pack("<HBHBHB", measure, beat, offset, note, duration, velocity)
    return data


class Synth:
    """FluidSynth rendering into 16-bit stereo frames at 44.1 kHz."""

    RATE = 44100

    def __init__(self):
        lib = ctypes.CDLL("libfluidsynth.so.3")
        lib.new_fluid_settings.restype = ctypes.c_void_p
        lib.new_fluid_synth.restype = ctypes.c_void_p
        lib.new_fluid_synth.argtypes = [ctypes.c_void_p]
        lib.fluid_settings_setnum.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_double]
        lib.fluid_synth_sfload.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.fluid_synth_noteon.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int]
        lib.fluid_synth_noteoff.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        lib.fluid_synth_write_s16.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int,
                                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        lib.delete_fluid_synth.argtypes = [ctypes.c_void_p]
        lib.delete_fluid_settings.argtypes = [ctypes.c_void_p]
        self.lib = lib
        self.settings = lib.new_fluid_settings()
        lib.fluid_settings_setnum(self.settings, b"synth.sample-rate", float(self.RATE))
        self.synth = lib.new_fluid_synth(self.settings)
        if lib.fluid_synth_sfload(self.synth, SOUNDFONT.encode(), 1) < 0:
            raise PatternError(f"cannot load {SOUNDFONT}")

    def render(self, hits, beats, measures, wav_path):
        """Plays the pattern at 120 beats a minute on the drum channel into
        the WAVE file; answers its largest sample."""
        beat_frames = self.RATE // 2
        events = []
        for measure, beat, offset, duration, note, velocity in hits:
            start = (measure * beats + beat) * beat_frames + offset * beat_frames // 1000
            end = start + max(duration * beat_frames // 1000, 1)
            events.append((start, 1, note, velocity))
            events.append((end, 0, note, 0))
        events.sort()
        total = measures * beats * beat_frames + self.RATE
        left = (ctypes.c_int16 * total)()
        right = (ctypes.c_int16 * total)()
        done = 0
        for frame, on, note, velocity in events + [(total, -1, 0, 0)]:
            if frame > done:
                self.lib.fluid_synth_write_s16(self.synth, frame - done, ctypes.byref(left, done * 2), 0, 1,
                                               ctypes.byref(right, done * 2), 0, 1)
                done = frame
            if on == 1:
                self.lib.fluid_synth_noteon(self.synth, 9, note, velocity)
            elif on == 0:
                self.lib.fluid_synth_noteoff(self.synth, 9, note)
        with wave.open(str(wav_path), "wb") as out:
            out.setnchannels(2)
            out.setsampwidth(2)
            out.setframerate(self.RATE)
            out.writeframes(b"".join(struct.pack("<hh", left[i], right[i]) for i in range(total)))
        with wave.open(str(wav_path), "rb") as back:
            frames = back.readframes(back.getnframes())
        return max(abs(s) for s in struct.unpack(f"<{len(frames) // 2}h", frames))


def main():
    output = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else OUTPUT
    sources = sorted(SOURCES.glob("*.txt"))
    patterns = []
    for source in sources:
        header, hits = parse(source)
        check(source.stem, header, hits)
        patterns.append((source.stem, header, hits))
    synth = Synth()
    with tempfile.TemporaryDirectory() as folder:
        for name, header, hits in patterns:
            peak = synth.render(hits, header["beats"], header["measures"], pathlib.Path(folder) / "pattern.wav")
            if peak < SILENCE_PEAK:
                raise PatternError(f"{name}: silent when played (peak {peak})")
    output.mkdir(parents=True, exist_ok=True)
    for old in output.glob("*.tvd"):
        old.unlink()
    for name, header, hits in patterns:
        (output / f"{name}.tvd").write_bytes(encode(header, hits))
    if output == OUTPUT:
        lines = ['<!DOCTYPE RCC>', '<RCC version="1.0">', '<qresource prefix="/">']
        lines += [f"    <file>drum_patterns/{name}.tvd</file>" for name, _, _ in patterns]
        lines += ["</qresource>", "</RCC>", ""]
        QRC.write_text("\n".join(lines), encoding="utf-8")
    print(f"{len(patterns)} patterns written to {output}")


if __name__ == "__main__":
    try:
        main()
    except PatternError as error:
        sys.exit(f"make_drum_patterns: {error}")
