#!/usr/bin/python3
"""Lists Standard MIDI Files in one normal form, read by mido, and compares
them with the listings the program's tests leave beside them.

  smfcheck.py FILE.mid ...     prints each file's listing
  smfcheck.py --compare DIR    for every NAME.mid in DIR with a NAME.txt
                               beside it, compares the two listings; fails
                               on any difference and on any file mido
                               refuses

The normal form, one line each: "format F division D tracks N"; per chunk
"track I", then in the order of their first message "note CH KEY START
LENGTH VELOCITY" for a note (a note-off, or a note-on of velocity 0, ends
the last note of its channel and key still sounding: last in, first out;
a note never ended has the length "open") and "TICK STATUS DATA" for any
other event, in upper-case hex without spaces; a meta event's data begins
with its type, a system-exclusive event's leaves out a final F7.
"""

import os
import sys

import mido


def hex_bytes(data):
    return "".join("%02X" % b for b in data)


def meta_data(message):
    # Status, type, the length as a variable-length quantity, the data.
    raw = message.bytes()
    i = 2
    while raw[i] & 0x80:
        i += 1
    return bytes([raw[1]]) + bytes(raw[i + 1:])


def track_lines(track):
    lines = []
    sounding = {}
    tick = 0
    for message in track:
        tick += message.time
        if message.type == "note_on" and message.velocity > 0:
            entry = [message.channel, message.note, tick, None, message.velocity]
            sounding.setdefault((message.channel, message.note), []).append(entry)
            lines.append(entry)
            continue
        if message.type in ("note_off", "note_on"):
            stack = sounding.get((message.channel, message.note))
            if stack:
                entry = stack.pop()
                entry[3] = tick - entry[2]
                continue
        if message.is_meta:
            lines.append("%d FF %s" % (tick, hex_bytes(meta_data(message))))
        elif message.type == "sysex":
            lines.append("%d F0 %s" % (tick, hex_bytes(message.data)))
        else:
            raw = message.bytes()
            lines.append("%d %02X %s" % (tick, raw[0], hex_bytes(raw[1:])))
    out = []
    for line in lines:
        if isinstance(line, list):
            length = "open" if line[3] is None else str(line[3])
            out.append("note %d %d %d %s %d" % (line[0], line[1], line[2], length, line[4]))
        else:
            out.append(line.rstrip())
    return out


def listing(path):
    midi = mido.MidiFile(path)
    lines = ["format %d division %d tracks %d" % (midi.type, midi.ticks_per_beat, len(midi.tracks))]
    for index, track in enumerate(midi.tracks):
        lines.append("track %d" % index)
        lines.extend(track_lines(track))
    return "\n".join(lines) + "\n"


def compare(folder):
    failures = 0
    checked = 0
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".mid"):
            continue
        path = os.path.join(folder, name)
        expected_path = path[:-4] + ".txt"
        try:
            actual = listing(path)
        except Exception as error:  # mido refuses the file
            print("REFUSED %s: %s" % (name, error))
            failures += 1
            continue
        if not os.path.exists(expected_path):
            print("NO LISTING %s" % name)
            failures += 1
            continue
        with open(expected_path, encoding="utf-8") as f:
            expected = f.read()
        checked += 1
        if actual != expected:
            failures += 1
            print("DIFFERENT %s" % name)
            print("--- expected (model)\n%s--- read by mido\n%s" % (expected, actual))
        else:
            print("same %s" % name)
    print("%d files compared, %d failures" % (checked, failures))
    return 1 if failures or not checked else 0


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "--compare":
        return compare(arguments[1])
    if not arguments:
        print(__doc__)
        return 2
    for path in arguments:
        sys.stdout.write(listing(path))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
