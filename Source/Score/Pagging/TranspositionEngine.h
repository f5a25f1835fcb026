#pragma once
// The transposition engine: moves one note at a time to a new staff
// position and gives it the accidental that makes it sound at the pitch the
// transposition asks for, against the key signature and the accidentals met
// earlier in the bar. A CPitchSpeller is one side of a transposition; the
// task (TranspositionTask.h) keeps one for the source and one for the
// target and sets their clefs, keys and mode bar by bar.
//
// The engine works on position bytes: a note s steps above the bottom line
// of a five-line staff (the word 0x8000 + s) is the byte (s + 128) mod 256,
// and a byte r goes back as the word 0x7F80 + r. A step index counts the
// letters of ten octaves from C (0 = C .. 6 = B in each octave); in the
// treble clef the bottom line, byte 128, has index 37, the E. The
// accidental state holds one alteration (-2 .. +2) per step index; an
// index outside it is a note too far from the staff to transpose.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <array>

namespace tv {

// The accidental code of an alteration -2 .. +2 (0 is the natural sign).
int AccidentalCode(int nAlteration);
// Staff steps and semitones a clef kind lies from the treble clef; 0 for a
// kind without an offset.
int ClefStepOffset(int nClefKind);
int ClefSemitoneOffset(int nClefKind);
// A key above 7 as the same key among -7 .. 4, ((key + 7) mod 12) - 7;
// every other value unchanged.
int NormalizeKeyHint(int nKey);

class CPitchSpeller {
public:
    enum Mode { modeClef, modeKey, modePitch };
    // Directions of ComputeShift.
    static constexpr int DIRECTION_DOWN = -1;
    static constexpr int DIRECTION_NONE = 0;
    static constexpr int DIRECTION_UP = 1;
    static constexpr int DIRECTION_CLOSEST = 2;
    static constexpr int STATE_SIZE = 80;
    // Step indexes 0 .. STEP_INDEX_COUNT - 1 have a place in the state.
    static constexpr int STEP_INDEX_COUNT = 70;
    // Transpose's answer for a note it cannot place.
    static constexpr int UNPLACED = -1;

    CPitchSpeller() = default;

    // Treble clef, every number, the state and the failure count 0, as
    // a new speller has them.
    void Init();
    // Every octave takes the alterations of the key (sharps positive);
    // the rest of the state is cleared.
    void FillKeyState(int nKey);
    int StepIndex(int nByte) const;
    // The semitone the byte sounds under the clef and the state; only for
    // a byte whose step index lies in the state.
    int SemitoneOf(int nByte) const;
    // Called on the target with the source: sets the target's semitone and
    // step shift for the direction (DIRECTION_...) and the amount
    // (semitones in pitch mode, octaves in clef mode; key mode takes the
    // keys of the spellers).
    void ComputeShift(CPitchSpeller& source, int nDirection, int nAmount);
    // Called on the target with the source: the position byte in the low
    // byte of the word, its accidental code in the next. Answers the new
    // byte with the new code above it (code 0: no sign) and updates both
    // states. A note whose step index on either side lies outside the
    // state, or that finds no spelling, counts as failed; the first
    // answers UNPLACED, the second its nearest try.
    int Transpose(int nWord, CPitchSpeller& source, BOOL bEnharmonic);
    // Where Transpose would put a symbol without accidental (a rest, a
    // chord symbol), neither state nor the failure count learning from it:
    // the byte, or UNPLACED.
    int PlaceSymbol(int nByte, const CPitchSpeller& source, BOOL bEnharmonic) const;

    int GetClef() const { return m_nClef; }
    void SetClef(int nClefKind) { m_nClef = nClefKind; }
    int GetKeyHint() const { return m_nKeyHint; }
    void SetKeyHint(int nKey) { m_nKeyHint = nKey; }
    int GetSemitoneShift() const { return m_nSemitoneShift; }
    int GetStepShift() const { return m_nStepShift; }
    int GetSourceKey() const { return m_nSourceKey; }
    void SetSourceKey(int nKey) { m_nSourceKey = nKey; }
    int GetTargetKey() const { return m_nTargetKey; }
    void SetTargetKey(int nKey) { m_nTargetKey = nKey; }
    int GetMode() const { return m_nMode; }
    void SetMode(int nMode) { m_nMode = nMode; }
    // The alteration at a step index; 0 outside the state.
    int GetAlteration(int nIndex) const;
    // Notes that could not be placed since Init.
    int GetFailed() const { return m_nFailed; }

private:
    static BOOL IsInState(int nIndex) { return nIndex >= 0 && nIndex < STEP_INDEX_COUNT; }
    // The shift between the tonics of the source and target key.
    void ShiftByKeyInterval(int nDirection);
    // The source side of a note: its accidental sets the state at the index.
    void LearnAccidental(int nIndex, int nCode);
    // The alteration the byte needs against its plain letter to sound want.
    int AlterationFor(int nByte, int nWant) const;
    // Step 4 of a spelling: the neighbouring letter instead of an awkward
    // sign, when it reads better; the answer, or UNPLACED to keep the first.
    int Respell(int nByte, int nAlteration, int nWant);

    int m_nClef = 1;
    int m_nKeyHint = 0;
    int m_nSemitoneShift = 0;
    int m_nStepShift = 0;
    int m_nSourceKey = 0;
    int m_nTargetKey = 0;
    int m_nMode = modeClef;
    std::array<signed char, STATE_SIZE> m_state{};
    int m_nFailed = 0;
};

} // namespace tv
