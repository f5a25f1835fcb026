// The transposition engine on its own: shifts by key, pitch and clef, the
// spelling of notes against the key signature and the accidentals met
// earlier in the bar, enharmonic respelling and notes too far from the
// staff.

#include "Score/Pagging/TranspositionEngine.h"

#include "Score/ClefChunk.h"
#include "Score/NoteChunk.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

using Speller = CPitchSpeller;

// Position bytes of the treble staff: the bottom line E4 is 128.
constexpr int C4 = 126, D4 = 127, E4 = 128, F4 = 129, G4 = 130, A4 = 131, B4 = 132, C5 = 133, D5 = 134;
// NONE as an expected result means that no sign is written, because the key or an earlier note in
// the bar already gives the alteration. NATURAL is a sign that is really written.
constexpr int NONE = CNoteChunk::accNone, NATURAL = CNoteChunk::accNatural, FLAT = CNoteChunk::accFlat,
              DFLAT = CNoteChunk::accDoubleFlat, SHARP = CNoteChunk::accSharp,
              DSHARP = CNoteChunk::accDoubleSharp;

// One side of a bar set up as the task sets it: clefs, keys and mode, the
// shift, then the key states.
struct Transposition {
    // The case tables fill these fields by position, so their order is part of each row: {PITCH,
    // 0, 0, UP, 1, 1, 1, TRUE} reads as mode, source key, target key, direction, amount 1, both
    // clefs treble and respelling on. Trailing fields left out keep these defaults.
    int nMode = Speller::modeKey;
    int nSourceKey = 0;
    int nTargetKey = 0;
    int nDirection = Speller::DIRECTION_UP;
    int nAmount = 0;
    int nSourceClef = CClefChunk::kindTreble;
    int nTargetClef = CClefChunk::kindTreble;
    BOOL bEnharmonic = FALSE;
};

// The source speller reads a note as it stands and the target speller writes it. Both carry their
// accidentals from one Note call to the next, so one pair stands for one bar and a new bar needs a
// new pair.
struct SpellerPair {
    explicit SpellerPair(const Transposition& t)
    {
        source.SetClef(t.nSourceClef);
        target.SetClef(t.nTargetClef);
        source.SetSourceKey(t.nSourceKey);
        target.SetSourceKey(t.nSourceKey);
        source.SetTargetKey(t.nTargetKey);
        target.SetTargetKey(t.nTargetKey);
        source.SetMode(t.nMode);
        target.SetMode(t.nMode);
        if (t.nMode == Speller::modeKey)
            target.SetKeyHint(NormalizeKeyHint(t.nTargetKey));
        // The clefs, keys, mode and hint must be in place by now, since the shift is worked out
        // from them. This call can also rewrite the target key, as with eight sharps, which become
        // four flats.
        target.ComputeShift(source, t.nDirection, t.nAmount);
        source.FillKeyState(t.nSourceKey);
        // The key is read back from the target rather than taken from t, because ComputeShift may
        // have wrapped it: for a target key of 8 the state must hold the signs of -4.
        target.FillKeyState(target.GetTargetKey());
        bEnharmonic = t.bEnharmonic;
    }

    // The note (byte, code) as the target writes it.
    std::pair<int, int> Note(int nByte, int nCode)
    {
        // The position byte goes in the low eight bits and the accidental code above them; the
        // result is packed the same way.
        const int nResult = target.Transpose(nByte | nCode << 8, source, bEnharmonic);
        // UNPLACED is a marker and not a packed note, so it has to be caught before the result is
        // split into byte and code.
        if (nResult == Speller::UNPLACED)
            return {Speller::UNPLACED, 0};
        return {nResult & 0xFF, nResult >> 8};
    }

    // Transpose gets the source as an argument and updates it too: an unmarked F after an F sharp
    // must still be read as F sharp.
    Speller source;
    Speller target;
    BOOL bEnharmonic = FALSE;
};

TEST(TranspositionTables, AccidentalCodesClefOffsetsAndKeyHints)
{
    const std::pair<int, int> codes[] = {{-2, DFLAT}, {-1, FLAT}, {0, NATURAL}, {1, SHARP}, {2, DSHARP}};
    for (const auto& [nAlteration, nCode] : codes)
        EXPECT_EQ(AccidentalCode(nAlteration), nCode) << nAlteration;

    // Steps count staff letters and semitones count pitch, both relative to the treble clef. Kinds
    // 6 and 7 are a plain octave up and down (7 and 12), and kind 9 is the bass clef an octave
    // lower: -12 - 7 = -19 and -20 - 12 = -32.
    struct Clef {
        int nKind, nSteps, nSemitones;
    } const clefs[] = {{1, 0, 0},    {2, -12, -20}, {3, -4, -7},  {4, -6, -10},  {5, -8, -13}, {6, 7, 12},
                       {7, -7, -12}, {8, -5, -8},   {9, -19, -32}, {10, 0, 0},   {11, 0, 0},   {12, -2, -3}};
    for (const Clef& c : clefs) {
        EXPECT_EQ(ClefStepOffset(c.nKind), c.nSteps) << c.nKind;
        EXPECT_EQ(ClefSemitoneOffset(c.nKind), c.nSemitones) << c.nKind;
    }

    // Values above seven are folded, and 19 goes down by 24 to -5, not by 12 to 7. Values below -7
    // are left alone, as -9 shows.
    const std::pair<int, int> hints[] = {{-9, -9}, {-7, -7}, {0, 0}, {7, 7}, {8, -4}, {12, 0}, {19, -5}};
    for (const auto& [nKey, nHint] : hints)
        EXPECT_EQ(NormalizeKeyHint(nKey), nHint) << nKey;
}

TEST(TranspositionTables, KeyStateRaisesOrLowersTheKeysLettersInEveryOctave)
{
    Speller speller;
    speller.FillKeyState(2);
    // F and C raised, G not, in the lowest and the highest octave.
    for (int nOctave : {0, 9}) {
        // A state index is the octave times 7 plus the letter, counted from C = 0, so 3 is F, 0 is
        // C and 4 is G.
        EXPECT_EQ(speller.GetAlteration(nOctave * 7 + 3), 1);
        EXPECT_EQ(speller.GetAlteration(nOctave * 7 + 0), 1);
        EXPECT_EQ(speller.GetAlteration(nOctave * 7 + 4), 0);
    }
    speller.FillKeyState(-3);
    // B, E and A lowered; the F raised before is cleared.
    EXPECT_EQ(speller.GetAlteration(6), -1);
    EXPECT_EQ(speller.GetAlteration(2), -1);
    EXPECT_EQ(speller.GetAlteration(5), -1);
    EXPECT_EQ(speller.GetAlteration(3), 0);
    EXPECT_EQ(speller.GetAlteration(0), 0);
}

TEST(TranspositionTables, StepIndexAndSemitoneFollowTheClef)
{
    Speller treble;
    // Index 37 is 5 * 7 + 2, the E of octave 5 in this count, and its semitone is 5 * 12 + 4 = 64.
    // C4 lies two steps lower at index 35, which gives 60.
    EXPECT_EQ(treble.StepIndex(E4), 37);
    EXPECT_EQ(treble.SemitoneOf(E4), 64);
    EXPECT_EQ(treble.SemitoneOf(C4), 60);
    treble.FillKeyState(1);
    // The semitone includes the alteration held in the state: F is 65, and the one sharp of the
    // key makes it 66.
    EXPECT_EQ(treble.SemitoneOf(F4), 66);
    Speller bass;
    bass.SetClef(CClefChunk::kindBass);
    // The bass staff's bottom line is a G, with the clef's semitone offset.
    EXPECT_EQ(bass.StepIndex(E4), 25);
    // Index 25 is 3 * 7 + 4, a G at 3 * 12 + 7 = 43, and the clef's -20 is added on top of that.
    // Clef mode relies on this: its semitone shift from treble to bass is the same -20.
    EXPECT_EQ(bass.SemitoneOf(E4), 43 - 20);
}

// In key mode the direction is settled on letters: up gives 1 to 7 steps and down -1 to -7, so a
// tonic on the same letter moves a whole octave. C to C sharp up is therefore 7 steps and 1 + 12 =
// 13 semitones. Closest takes the smaller move in pitch: C to G is 7 up or 5 down, so it goes
// down.
TEST(TranspositionShift, ByKeyPitchAndClef)
{
    using T = Transposition;
    constexpr int DOWN = Speller::DIRECTION_DOWN, UP = Speller::DIRECTION_UP, CLOSEST = Speller::DIRECTION_CLOSEST,
                  NO_MOVE = Speller::DIRECTION_NONE;
    // In clef mode the amount counts octaves. Alto to treble moves -6 steps and +10 semitones by
    // the clef offsets, and an amount of -1 takes off 7 and 12 more, which leaves -13 and -2.
    constexpr int KEY = Speller::modeKey, PITCH = Speller::modePitch, CLEF = Speller::modeClef;
    struct Case {
        const char* name;
        T t;
        int nSteps, nSemitones;
    } const cases[] = {
        {"C to D up", {KEY, 0, 2, UP}, 1, 2},
        {"C to D down", {KEY, 0, 2, DOWN}, -6, -10},
        {"C to D closest", {KEY, 0, 2, CLOSEST}, 1, 2},
        {"C to G closest goes down", {KEY, 0, 1, CLOSEST}, -3, -5},
        {"C to E closest", {KEY, 0, 4, CLOSEST}, 2, 4},
        {"C to C sharp up: an octave and a semitone", {KEY, 0, 7, UP}, 7, 13},
        {"C to C sharp closest", {KEY, 0, 7, CLOSEST}, 0, 1},
        {"C to C sharp down", {KEY, 0, 7, DOWN}, -7, -11},
        {"C to C flat up", {KEY, 0, -7, UP}, 7, 11},
        {"C to C flat down", {KEY, 0, -7, DOWN}, -7, -13},
        {"F to D up", {KEY, -1, 2, UP}, 5, 9},
        {"B to C up", {KEY, 5, 0, UP}, 1, 1},
        {"B to C down", {KEY, 5, 0, DOWN}, -6, -11},
        {"D flat to C sharp up: the letter below an octave up", {KEY, -5, 7, UP}, 6, 12},
        {"D flat to C sharp closest: the same pitch", {KEY, -5, 7, CLOSEST}, -1, 0},
        {"eight sharps are A flat", {KEY, 0, 8, UP}, 5, 8},
        {"key mode without moving", {KEY, 0, 2, NO_MOVE}, 0, 0},
        {"equal keys up", {KEY, 3, 3, UP}, 7, 12},
        {"equal keys down", {KEY, 3, 3, DOWN}, -7, -12},
        {"equal keys closest", {KEY, 3, 3, CLOSEST}, 0, 0},
        {"pitch 0", {PITCH, 0, 0, UP, 0}, 0, 0},
        {"pitch +1", {PITCH, 0, 0, UP, 1}, 0, 1},
        {"pitch +6", {PITCH, 0, 0, UP, 6}, 3, 6},
        {"pitch -6", {PITCH, 0, 0, DOWN, -6}, -3, -6},
        {"pitch +7", {PITCH, 0, 0, UP, 7}, 4, 7},
        {"pitch -12", {PITCH, 0, 0, DOWN, -12}, -7, -12},
        {"treble to bass", {CLEF, 0, 0, NO_MOVE, 0, 1, 2}, 12, -20},
        {"treble to bass an octave up", {CLEF, 0, 0, NO_MOVE, 1, 1, 2}, 19, -8},
        {"alto to treble an octave down", {CLEF, 0, 0, NO_MOVE, -1, 4, 1}, -13, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpellerPair pair(c.t);
        EXPECT_EQ(pair.target.GetStepShift(), c.nSteps);
        EXPECT_EQ(pair.target.GetSemitoneShift(), c.nSemitones);
    }
}

// A target key beyond seven sharps is taken into -7 .. 7 by steps of 12;
// the target's key hint and the source's target key follow.
TEST(TranspositionShift, TargetKeyComesIntoRangeWithTheHint)
{
    Speller source, target;
    target.SetMode(Speller::modeKey);
    // The spellers are set up by hand here because SpellerPair would normalize the hint first, and
    // the test could not show that ComputeShift wraps it.
    target.SetTargetKey(9);
    target.SetKeyHint(9);
    source.SetTargetKey(9);
    target.ComputeShift(source, Speller::DIRECTION_UP, 0);
    EXPECT_EQ(target.GetTargetKey(), -3);
    EXPECT_EQ(target.GetKeyHint(), -3);
    EXPECT_EQ(source.GetTargetKey(), -3);
}

// Each case transposes the notes of one bar in order.
TEST(TranspositionSpelling, NotesOfABar)
{
    using T = Transposition;
    using Notes = std::vector<std::pair<int, int>>;
    constexpr int UP = Speller::DIRECTION_UP, DOWN = Speller::DIRECTION_DOWN, NO_MOVE = Speller::DIRECTION_NONE;
    constexpr int KEY = Speller::modeKey, PITCH = Speller::modePitch, CLEF = Speller::modeClef;
    struct Case {
        const char* name;
        T t;
        // Notes are pairs of position byte and accidental code. The bit 4 added to a sharp in the
        // last case marks it as bracketed; it does not come back in the result.
        Notes in;
        // Signs are expected only where the target state differs from the note. When C goes to D
        // without moving, the first F needs a natural against the key's F sharp, and the second F
        // needs none because the state has learned it.
        Notes out;
    } const cases[] = {
        {"C to D: E to F sharp by the key, F sharp to G sharp, B flat to C natural",
         {KEY, 0, 2, UP},
         {{E4, NONE}, {F4, SHARP}, {B4, FLAT}},
         {{F4, NONE}, {G4, SHARP}, {C5, NATURAL}}},
        {"a repeated note later in the bar takes no second sign",
         {KEY, 0, 2, UP},
         {{F4, SHARP}, {D4, NONE}, {F4, NONE}},
         {{G4, SHARP}, {E4, NONE}, {G4, NONE}}},
        {"a natural cancels the sign met before", {KEY, 0, 2, UP}, {{F4, SHARP}, {F4, NATURAL}}, {{G4, SHARP}, {G4, NATURAL}}},
        {"C to C sharp: the key gives every sharp", {KEY, 0, 7, UP}, {{C4, NONE}, {E4, NONE}}, {{C5, NONE}, {E4 + 7, NONE}}},
        {"pitch +1 keeps the letter", {PITCH, 0, 0, UP, 1}, {{C4, NONE}}, {{C4, SHARP}}},
        {"pitch +6 gives F sharp", {PITCH, 0, 0, UP, 6}, {{C4, NONE}}, {{F4, SHARP}}},
        {"pitch -6 gives G flat", {PITCH, 0, 0, DOWN, -6}, {{C4, NONE}}, {{G4 - 7, FLAT}}},
        {"treble to bass keeps the pitch 12 steps higher",
         {CLEF, 0, 0, NO_MOVE, 0, 1, 2},
         {{E4, NONE}, {F4, SHARP}},
         {{E4 + 12, NONE}, {F4 + 12, SHARP}}},
        {"key mode without moving: notes stay, with the new key's signs",
         {KEY, 0, 2, NO_MOVE},
         {{E4, NONE}, {F4, NONE}, {C5, NONE}, {F4, NONE}},
         {{E4, NONE}, {F4, NATURAL}, {C5, NATURAL}, {F4, NONE}}},
        {"without respelling E sharp stays", {PITCH, 0, 0, UP, 1}, {{E4, NONE}}, {{E4, SHARP}}},
        {"E sharp becomes F", {PITCH, 0, 0, UP, 1, 1, 1, TRUE}, {{E4, NONE}}, {{F4, NONE}}},
        {"B sharp becomes C", {PITCH, 0, 0, UP, 1, 1, 1, TRUE}, {{B4, NONE}}, {{C5, NONE}}},
        {"C flat becomes B", {PITCH, 0, 0, DOWN, -1, 1, 1, TRUE}, {{C5, NONE}}, {{B4, NONE}}},
        {"F flat becomes E", {PITCH, 0, 0, DOWN, -1, 1, 1, TRUE}, {{F4, NONE}}, {{E4, NONE}}},
        {"F double sharp becomes G", {PITCH, 0, 0, UP, 1, 1, 1, TRUE}, {{F4, SHARP}}, {{G4, NONE}}},
        {"without respelling F double sharp stays", {PITCH, 0, 0, UP, 1}, {{F4, SHARP}}, {{F4, DSHARP}}},
        {"G double flat becomes F", {PITCH, 0, 0, DOWN, -1, 1, 1, TRUE}, {{G4, FLAT}}, {{F4, NONE}}},
        {"E double sharp becomes F sharp in C", {PITCH, 0, 0, UP, 1, 1, 1, TRUE}, {{E4, SHARP}}, {{F4, SHARP}}},
        {"E double sharp stays in a flat key", {PITCH, -1, -1, UP, 1, 1, 1, TRUE}, {{E4, SHARP}}, {{E4, DSHARP}}},
        {"C sharp becomes D flat in a flat key", {PITCH, -2, -2, UP, 1, 1, 1, TRUE}, {{C5, NONE}}, {{D5, FLAT}}},
        {"C sharp stays in C", {PITCH, 0, 0, UP, 1, 1, 1, TRUE}, {{C5, NONE}}, {{C5, SHARP}}},
        {"A flat becomes G sharp in a sharp key", {PITCH, 2, 2, DOWN, -1, 1, 1, TRUE}, {{A4, NONE}}, {{G4, SHARP}}},
        {"a bracketed sign keeps the key's sharp", {PITCH, 1, 1, UP, 0}, {{F4, SHARP | 4}}, {{F4, NONE}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pair for each case starts both states from the key signatures, so no accidental
        // leaks in from the case before.
        SpellerPair pair(c.t);
        Notes out;
        for (const auto& [nByte, nCode] : c.in)
            out.push_back(pair.Note(nByte, nCode));
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(pair.target.GetFailed(), 0);
    }
}

// The first note's accidental stays in both states for the rest of the bar.
TEST(TranspositionSpelling, BothStatesLearnTheAccidental)
{
    SpellerPair pair({Speller::modeKey, 0, 2, Speller::DIRECTION_UP});
    pair.Note(F4, SHARP);
    // Each side is asked at the step it uses itself: the source at F, the target at G, one step
    // higher after the shift from C to D.
    EXPECT_EQ(pair.source.GetAlteration(pair.source.StepIndex(F4)), 1);
    EXPECT_EQ(pair.target.GetAlteration(pair.target.StepIndex(G4)), 1);
}

// A rest or chord symbol is placed as a note would be, but the next note on
// that step still gets its sign.
TEST(TranspositionSpelling, APlacedSymbolTeachesNoState)
{
    SpellerPair pair({Speller::modePitch, 0, 0, Speller::DIRECTION_UP, 1});
    EXPECT_EQ(pair.target.PlaceSymbol(B4, pair.source, FALSE), B4);
    // Had PlaceSymbol recorded the B sharp in the target state, this note would come out with
    // NONE.
    EXPECT_EQ(pair.Note(B4, NONE), std::make_pair(B4, SHARP));
}

// Notes far above or below the staff lie outside the state: they are not
// placed, they count as failed, and neither state changes.
TEST(TranspositionSpelling, NotesBeyondTheStateFail)
{
    struct Case {
        const char* name;
        Transposition t;
        // The last two bytes are at the edge of the state and fail only through the shift. Byte
        // 160 is index 69, the B of the highest octave, and 7 steps up leave the range. Byte 103
        // under the bass clef is index 0, and equal keys going down take it to -7.
        int nByte;
    } const cases[] = {
        {"far above", {Speller::modeKey, 0, 2, Speller::DIRECTION_UP}, 255},
        {"far below", {Speller::modeKey, 0, 2, Speller::DIRECTION_UP}, 0},
        {"above the top after the shift", {Speller::modePitch, 0, 0, Speller::DIRECTION_UP, 12}, 160},
        {"below the bottom under the bass clef", {Speller::modeKey, 0, 0, Speller::DIRECTION_DOWN, 0, 2, 2}, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpellerPair pair(c.t);
        const Speller before = pair.target;
        // The note carries a sharp so that a state wrongly updated by the failed call would show
        // in the comparison below.
        EXPECT_EQ(pair.target.Transpose(c.nByte | SHARP << 8, pair.source, FALSE), Speller::UNPLACED);
        EXPECT_EQ(pair.target.GetFailed(), 1);
        for (int i = 0; i < Speller::STEP_INDEX_COUNT; ++i)
            ASSERT_EQ(pair.target.GetAlteration(i), before.GetAlteration(i)) << i;
        EXPECT_EQ(pair.target.PlaceSymbol(c.nByte, pair.source, FALSE), Speller::UNPLACED);
        // The count is still 1: a symbol that cannot be placed is reported by its result but not
        // counted as a failed note.
        EXPECT_EQ(pair.target.GetFailed(), 1);
    }
}

} // namespace
} // namespace tv
