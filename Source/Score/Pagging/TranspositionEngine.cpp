/*
 * Transposes notes by turning a staff position and its sign into a semitone, adding a shift, and
 * looking for a target position and sign that give the result. ComputeShift derives the semitone
 * and step shifts from mode, keys and clefs, FillKeyState lays down the key's alterations, and
 * Transpose then reads and updates the accidental states of both spellers. Clefs, keys and mode
 * must be set before ComputeShift, and notes must come in playing order, because a sign can change
 * how later notes on its step are spelled.
 */
#include "Score/Pagging/TranspositionEngine.h"

#include "Score/ClefChunk.h"
#include "Score/IntegerDivision.h"
#include "Score/KeySignatureChunk.h"
#include "Score/NoteChunk.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

namespace {

// Semitones of the plain letters C .. B.
constexpr std::array<int, 7> NATURAL_SEMITONES = {0, 2, 4, 5, 7, 9, 11};
// The tonic of the keys 0 .. 7 sharps; flat keys take the negatives.
constexpr std::array<int, 8> TONIC_SEMITONES = {0, 7, 2, 9, 4, 11, 6, 1};
constexpr std::array<int, 8> TONIC_LETTERS = {0, 4, 1, 5, 2, 6, 3, 0};
// Staff steps of a pitch shift of 0 .. 12 semitones.
constexpr std::array<int, 13> PITCH_STEPS = {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7};
constexpr int LETTER_C = 0, LETTER_E = 2, LETTER_F = 3, LETTER_B = 6;
constexpr int MAX_SPELLING_TRIES = 12;
// Byte 128 (the bottom line) is index 37 under the treble clef.
constexpr int BYTE_TO_INDEX = 91;

// The key moved by steps of 12 into -7 .. 7; the step taken (a multiple of
// 12) is answered, so that others can follow it.
int StepIntoKeyRange(int nKey)
{
    // The division counts the further twelves needed: key 8 gives -12 * (0 / 12 + 1) = -12 and
    // lands on -4, key 20 gives -24 and lands on -4 too.
    if (nKey > CKeySignatureChunk::MAX_COUNT)
        return -12 * ((nKey - CKeySignatureChunk::MAX_COUNT - 1) / 12 + 1);
    if (nKey < -CKeySignatureChunk::MAX_COUNT)
        return 12 * ((-CKeySignatureChunk::MAX_COUNT - 1 - nKey) / 12 + 1);
    return 0;
}

// A flat key answers the negative of its sharp mirror, so callers must reduce the result: one flat
// gives -7, which modulo 12 is 5, the F.
int TonicSemitone(int nKey)
{
    nKey += StepIntoKeyRange(nKey);
    return nKey >= 0 ? TONIC_SEMITONES[nKey] : -TONIC_SEMITONES[-nKey];
}

int TonicLetter(int nKey)
{
    nKey += StepIntoKeyRange(nKey);
    return nKey >= 0 ? TONIC_LETTERS[nKey] : -TONIC_LETTERS[-nKey];
}

int PitchSteps(int nSemitones)
{
    const int nSize = std::abs(nSemitones);
    // 14 semitones are 7 * 1 + PITCH_STEPS[2] = 8 steps. This is only a first guess at the letter;
    // Transpose moves on from it when the sign would be too large.
    const int nSteps = 7 * (nSize / 12) + PITCH_STEPS[nSize % 12];
    return nSemitones < 0 ? -nSteps : nSteps;
}

} // namespace

int AccidentalCode(int nAlteration)
{
    switch (nAlteration) {
    case -2:
        return CNoteChunk::accDoubleFlat;
    case -1:
        return CNoteChunk::accFlat;
    case 1:
        return CNoteChunk::accSharp;
    case 2:
        return CNoteChunk::accDoubleSharp;
    default:
        return CNoteChunk::accNatural;
    }
}

// StepIndex adds this offset: under the bass clef byte 128 has index 128 - 91 - 12 = 25, which is
// letter 4 (G) of octave 3.
int ClefStepOffset(int nClefKind)
{
    switch (nClefKind) {
    case CClefChunk::kindBass:
        return -12;
    case CClefChunk::kindMezzoSoprano:
        return -4;
    case CClefChunk::kindAlto:
        return -6;
    case CClefChunk::kindTenor:
        return -8;
    case CClefChunk::kindTrebleOctaveUp:
        return 7;
    case CClefChunk::kindTrebleOctaveDown:
        return -7;
    case CClefChunk::kindBassOctaveUp:
        return -5;
    case CClefChunk::kindBassOctaveDown:
        return -19;
    case CClefChunk::kindSoprano:
        return -2;
    default:
        return 0;
    }
}

int ClefSemitoneOffset(int nClefKind)
{
    switch (nClefKind) {
    case CClefChunk::kindBass:
        return -20;
    case CClefChunk::kindMezzoSoprano:
        return -7;
    case CClefChunk::kindAlto:
        return -10;
    case CClefChunk::kindTenor:
        return -13;
    case CClefChunk::kindTrebleOctaveUp:
        return 12;
    case CClefChunk::kindTrebleOctaveDown:
        return -12;
    case CClefChunk::kindBassOctaveUp:
        return -8;
    case CClefChunk::kindBassOctaveDown:
        return -32;
    case CClefChunk::kindSoprano:
        return -3;
    default:
        return 0;
    }
}

int NormalizeKeyHint(int nKey)
{
    return nKey <= CKeySignatureChunk::MAX_COUNT ? nKey : FloorMod(nKey + 7, 12) - 7;
}

void CPitchSpeller::Init()
{
    *this = CPitchSpeller{};
}

void CPitchSpeller::FillKeyState(int nKey)
{
    m_state.fill(0);
    // A larger key is capped at seven signs here, not folded, so the caller must bring it into
    // range first.
    const int nCount = std::min(std::abs(nKey), CKeySignatureChunk::MAX_COUNT);
    const auto& order = nKey > 0 ? CKeySignatureChunk::SHARP_ORDER : CKeySignatureChunk::FLAT_ORDER;
    for (int nOctave = 0; nOctave < STEP_INDEX_COUNT / 7; ++nOctave) {
        for (int j = 0; j < nCount; ++j)
            m_state[nOctave * 7 + order[j]] = static_cast<signed char>(nKey > 0 ? 1 : -1);
    }
}

int CPitchSpeller::StepIndex(int nByte) const
{
    return nByte - BYTE_TO_INDEX + ClefStepOffset(m_nClef);
}

int CPitchSpeller::SemitoneOf(int nByte) const
{
    const int nIndex = StepIndex(nByte);
    // The clef's semitone offset comes on top of an index that already holds its step offset, so
    // the number is relative: byte 128 under the bass clef gives -20 + 7 + 0 + 36 = 23 in a key
    // without signs. Compare it only with values shifted by ComputeShift, whose clef mode carries
    // the same offsets.
    return ClefSemitoneOffset(m_nClef) + NATURAL_SEMITONES[FloorMod(nIndex, 7)] + GetAlteration(nIndex)
           + 12 * FloorDiv(nIndex, 7);
}

int CPitchSpeller::GetAlteration(int nIndex) const
{
    return IsInState(nIndex) ? m_state[nIndex] : 0;
}

void CPitchSpeller::ComputeShift(CPitchSpeller& source, int nDirection, int nAmount)
{
    // The step is worked out from this target key and applied to both spellers, so both must hold
    // the same target key on entry. A repeated call finds the key in range and steps by 0.
    const int nKeyStep = StepIntoKeyRange(m_nTargetKey);
    m_nTargetKey += nKeyStep;
    m_nKeyHint += nKeyStep;
    source.m_nTargetKey += nKeyStep;

    if (nDirection != DIRECTION_NONE && m_nSourceKey != m_nTargetKey) {
        ShiftByKeyInterval(nDirection);
        return;
    }
    switch (m_nMode) {
    case modePitch:
        m_nSemitoneShift = nAmount;
        m_nKeyHint = nAmount;
        m_nStepShift = PitchSteps(nAmount);
        break;
    case modeClef:
        m_nSemitoneShift = 12 * nAmount + ClefSemitoneOffset(m_nClef) - ClefSemitoneOffset(source.m_nClef);
        // The byte moves against the clef offset so that its step index stays the same. Treble to
        // bass gives 0 - (-12) = 12 steps: byte 128 becomes 140, and 140 - 91 - 12 is index 37
        // again.
        m_nStepShift = 7 * nAmount + ClefStepOffset(source.m_nClef) - ClefStepOffset(m_nClef);
        break;
    default:
        m_nStepShift = nDirection == DIRECTION_DOWN ? -7 : nDirection == DIRECTION_UP ? 7 : 0;
        m_nSemitoneShift = nDirection == DIRECTION_DOWN ? -12 : nDirection == DIRECTION_UP ? 12 : 0;
        break;
    }
}

void CPitchSpeller::ShiftByKeyInterval(int nDirection)
{
    const int nLetters = FloorMod(TonicLetter(m_nTargetKey) - TonicLetter(m_nSourceKey), 7);
    // C to C flat gives 0 letters and 11 semitones, corrected below to -1. C flat to B gives 6
    // letters and 0 semitones, raised to 12, so that down and closest end at -1 step and 0
    // semitones.
    int nSemitones = FloorMod(TonicSemitone(m_nTargetKey) - TonicSemitone(m_nSourceKey), 12);
    // The same letter a semitone or a tone lower, or the letter below a
    // semitone or a tone higher, is that close, not most of an octave away.
    if (nLetters == 0 && nSemitones >= 10)
        nSemitones -= 12;
    else if (nLetters >= 6 && nSemitones <= 2)
        nSemitones += 12;

    // C to G is 4 letters and 7 semitones: up keeps both, down and closest take -3 steps and -5
    // semitones.
    if (nDirection == DIRECTION_DOWN || (nDirection == DIRECTION_CLOSEST && nLetters > 3)) {
        m_nStepShift = nLetters - 7;
        m_nSemitoneShift = nSemitones - 12;
    } else if (nDirection == DIRECTION_CLOSEST) {
        m_nStepShift = nLetters;
        m_nSemitoneShift = nSemitones <= 6 ? nSemitones : nSemitones - 12;
    } else {
        m_nStepShift = nLetters;
        m_nSemitoneShift = nSemitones;
    }
    // Upwards on an unchanged letter means a whole octave more: C to C sharp becomes 7 steps and
    // 13 semitones.
    if (m_nStepShift == 0 && nDirection == DIRECTION_UP) {
        m_nStepShift = 7;
        m_nSemitoneShift += 12;
    }
}

void CPitchSpeller::LearnAccidental(int nIndex, int nCode)
{
    switch (nCode) {
    case CNoteChunk::accNone:
        return;
    case CNoteChunk::accNatural:
        m_state[nIndex] = 0;
        return;
    case CNoteChunk::accFlat:
        m_state[nIndex] = -1;
        return;
    case CNoteChunk::accDoubleFlat:
        m_state[nIndex] = -2;
        return;
    case CNoteChunk::accSharp:
        m_state[nIndex] = 1;
        return;
    case CNoteChunk::accDoubleSharp:
        m_state[nIndex] = 2;
        return;
    default:
        // A bracketed sign only reminds of what the state gives already.
        if ((nCode & CNoteChunk::accParentheses) != 0)
            return;
        if ((nCode & 0xFC) != 0)
            m_state[nIndex] = 0;
        return;
    }
}

int CPitchSpeller::AlterationFor(int nByte, int nWant) const
{
    return nWant - (SemitoneOf(nByte) - GetAlteration(StepIndex(nByte)));
}

int CPitchSpeller::Transpose(int nWord, CPitchSpeller& source, BOOL bEnharmonic)
{
    const int nByte = nWord & 0xFF;
    const int nSourceIndex = source.StepIndex(nByte);
    if (!IsInState(nSourceIndex)) {
        ++m_nFailed;
        return UNPLACED;
    }
    // The sign must be learnt before the pitch is read, or an F sharp would be transposed as the F
    // of the key.
    source.LearnAccidental(nSourceIndex, (nWord >> 8) & 0xFF);
    const int nWant = source.SemitoneOf(nByte) + m_nSemitoneShift;

    // From C up to D major, the F on byte 129 (65) wants 67, and the G on 130 gives it without a
    // sign. An F sharp wants 68, so the G gets alteration 1, a sharp, and the state remembers it.
    int r = nByte + m_nStepShift;
    int nAlteration = 0;
    for (int nTry = 1;; ++nTry) {
        // Under the clef offsets above, an index inside the state also keeps r between 84 and 179,
        // so it never runs into the accidental code from bit 8 up.
        if (!IsInState(StepIndex(r))) {
            ++m_nFailed;
            return UNPLACED;
        }
        if (SemitoneOf(r) == nWant)
            return r;
        nAlteration = AlterationFor(r, nWant);
        if (std::abs(nAlteration) <= 2)
            break;
        if (nTry == MAX_SPELLING_TRIES) {
            ++m_nFailed;
            return r | AccidentalCode(GetAlteration(StepIndex(r))) << 8;
        }
        // An alteration above 2 means the letter is too low, one below -2 that it is too high.
        r += nAlteration > 2 ? 1 : -1;
    }

    if (bEnharmonic && nAlteration != 0) {
        const int nRespelled = Respell(r, nAlteration, nWant);
        if (nRespelled != UNPLACED)
            return nRespelled;
    }
    m_state[StepIndex(r)] = static_cast<signed char>(nAlteration);
    return r | AccidentalCode(nAlteration) << 8;
}

int CPitchSpeller::Respell(int nByte, int nAlteration, int nWant)
{
    const int nLetter = FloorMod(StepIndex(nByte), 7);
    const BOOL bSharpOnEOrB = nAlteration == 1 && (nLetter == LETTER_E || nLetter == LETTER_B);
    const BOOL bFlatOnCOrF = nAlteration == -1 && (nLetter == LETTER_C || nLetter == LETTER_F);
    int r2 = nByte;
    // With three flats, D sharp (63) tries the E above, which the key already lowers to 63, so the
    // E comes back without a sign.
    if (nAlteration == 2 || (nAlteration == 1 && (m_nTargetKey < 0 || bSharpOnEOrB)))
        r2 = nByte + 1;
    else if (nAlteration == -2 || (nAlteration == -1 && (m_nTargetKey > 0 || bFlatOnCOrF)))
        r2 = nByte - 1;
    if (r2 == nByte || !IsInState(StepIndex(r2)))
        return UNPLACED;
    if (SemitoneOf(r2) == nWant)
        return r2;
    const int g2 = AlterationFor(r2, nWant);
    // The new sign must suit the key: with one flat, G sharp (68) becomes A flat, as g2 = 68 - 69
    // = -1. Replacing E sharp, B sharp, C flat or F flat is exempt from this.
    const BOOL bTake = g2 == 0 || (g2 == 1 && m_nTargetKey >= 0) || (g2 == -1 && m_nTargetKey <= 0) || bFlatOnCOrF
                       || bSharpOnEOrB;
    if (!bTake || std::abs(g2) > 2)
        return UNPLACED;
    m_state[StepIndex(r2)] = static_cast<signed char>(g2);
    return r2 | AccidentalCode(g2) << 8;
}

int CPitchSpeller::PlaceSymbol(int nByte, const CPitchSpeller& source, BOOL bEnharmonic) const
{
    CPitchSpeller target = *this;
    CPitchSpeller sourceCopy = source;
    const int nResult = target.Transpose(nByte & 0xFF, sourceCopy, bEnharmonic);
    return nResult == UNPLACED ? UNPLACED : nResult & 0xFF;
}

} // namespace tv
