/*
 * Spells a MIDI key by looking up its pitch class and the key signature in a fixed table of
 * letters and alterations, then works the octave back from the letter. In every entry the letter's
 * semitones plus the alteration equal the row's pitch class, give or take an octave, and the
 * octave division in SpellMidiKey rests on that. Nothing is kept between calls.
 */
#include "MIDI/PitchSpelling.h"

#include "Score/KeySignatureChunk.h"

#include <algorithm>

namespace tv {

namespace {

struct Spelling {
    int nStep;
    int nAlteration;
};

constexpr int SIGNATURE_COLUMNS = 15;
// Seven flat columns lie to the left (0 .. 6) and seven sharp ones to the right (8 .. 14), which
// makes the 15.
constexpr int NO_SIGNATURE_COLUMN = 7;
constexpr int MAX_SIGNATURE_COUNT = 7;

// By pitch class (rows) and key signature (columns 7 flats .. none .. 7 sharps).
constexpr std::array<std::array<Spelling, SIGNATURE_COLUMNS>, 12> PITCH_SPELLING_TABLE = {{
    {{{1, -2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {6, 1}, {0, 0}, {6, 1}, {6, 1}}}, // 0
    {{{1, -1}, {1, -1}, {1, -1}, {1, -1}, {1, -1}, {1, -1}, {0, 1}, {1, -1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}}}, // 1
    {{{2, -2}, {1, 0}, {2, -2}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 2}, {1, 0}}}, // 2
    {{{2, -1}, {2, -1}, {2, -1}, {2, -1}, {2, -1}, {2, -1}, {2, -1}, {2, -1}, {1, 1}, {2, -1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}}, // 3
    {{{3, -1}, {3, -1}, {3, -1}, {2, 0}, {3, -1}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 0}}}, // 4
    {{{3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {2, 1}, {3, 0}, {2, 1}, {2, 1}, {2, 1}}}, // 5
    {{{4, -1}, {4, -1}, {4, -1}, {4, -1}, {4, -1}, {3, 1}, {4, -1}, {3, 1}, {3, 1}, {3, 1}, {3, 1}, {3, 1}, {3, 1}, {3, 1}, {3, 1}}}, // 6
    {{{4, 0}, {5, -2}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 0}, {3, 2}, {4, 0}, {3, 2}}}, // 7
    {{{5, -1}, {5, -1}, {5, -1}, {5, -1}, {5, -1}, {5, -1}, {5, -1}, {4, 1}, {5, -1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}}}, // 8
    {{{6, -2}, {6, -2}, {5, 0}, {6, -2}, {5, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 0}, {5, 0}, {4, 2}}}, // 9
    {{{6, -1}, {6, -1}, {6, -1}, {6, -1}, {6, -1}, {6, -1}, {6, -1}, {6, -1}, {6, -1}, {5, 1}, {6, -1}, {5, 1}, {5, 1}, {5, 1}, {5, 1}}}, // 10
    {{{0, -1}, {0, -1}, {0, -1}, {0, -1}, {6, 0}, {0, -1}, {6, 0}, {6, 0}, {6, 0}, {6, 0}, {6, 0}, {6, 0}, {6, 0}, {6, 0}, {6, 0}}}, // 11
}};

int AccidentalCode(int nAlteration)
{
    switch (nAlteration) {
    case -2:
        return 48;
    case -1:
        return 32;
    case 1:
        return 128;
    case 2:
        return 192;
    default:
        return 0;
    }
}

} // namespace

tagSpelledPitch SpellMidiKey(int nKey, int nKind, int nCount)
{
    const int nClamped = std::clamp(nCount, 0, MAX_SIGNATURE_COUNT);
    // With a kind that is neither flats nor sharps the count has no effect.
    int nColumn = NO_SIGNATURE_COLUMN;
    if (nKind == CKeySignatureChunk::KIND_FLATS)
        nColumn -= nClamped;
    else if (nKind == CKeySignatureChunk::KIND_SHARPS)
        nColumn += nClamped;
    // The remainder of a negative key is negative; adding 12 brings it back into the table's rows:
    // -1 gives 11.
    const int nPitchClass = ((nKey % 12) + 12) % 12;
    const Spelling& spelling = PITCH_SPELLING_TABLE[static_cast<size_t>(nPitchClass)][static_cast<size_t>(nColumn)];
    // The letter's own octave: B sharp of C4 is written in the octave below.
    const int nLetterKey = nKey - DIATONIC_SEMITONES[static_cast<size_t>(spelling.nStep)] - spelling.nAlteration;
    // Key 60 in seven sharps is step 6 raised by one: 60 - 11 - 1 = 48, octave 4. Without a
    // signature it is 60, octave 5. Below zero the 11 makes the division round down: -12 gives -23
    // / 12 = -1.
    const int nOctave = nLetterKey >= 0 ? nLetterKey / 12 : (nLetterKey - 11) / 12;
    return {nOctave, spelling.nStep, AccidentalCode(spelling.nAlteration)};
}

} // namespace tv
