#pragma once
// How a MIDI key is written as a note name in a key signature: the letter
// (diatonic step), its accidental and the octave.

#include <array>

namespace tv {

// Semitones of the steps C .. B above their octave's C.
inline constexpr std::array<int, 7> DIATONIC_SEMITONES = {0, 2, 4, 5, 7, 9, 11};

struct tagSpelledPitch {
    int nOctave;     // of the letter: C4 is octave 5, as key / 12 counts
    int nStep;       // 0 .. 6 = C .. B
    int nAccidental; // 0 none, 32 flat, 48 double flat, 128 sharp, 192 double sharp
};

// nKind 0x20 flats, 0x80 sharps, anything else no signature; nCount 0 .. 7
// (clamped). The octave is that of the written letter, so B sharp and C
// flat stand an octave apart from their key / 12.
tagSpelledPitch SpellMidiKey(int nKey, int nKind, int nCount);

} // namespace tv
