#pragma once
// The staff position word: the signed 32-bit vertical coordinate of
// placements, spanner heights and hot spots. Bits 0-7 hold a fraction of a
// step (the point lies half a line spacing x fraction / 255 above the
// step), bits 8-23 the step as an unsigned 16-bit value (half staff spaces,
// larger is higher; 0x8000 is the bottom line of a five-line staff), and
// the bits under STAFF_REFERENCE_MASK name the staff the step counts on.
// Bits 28, 30 and 31 belong to the value, not to the reference.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

// One step in a word.
constexpr int STAFF_POSITION_STEP_UNIT = 0x100;
// The step of the bottom line of a five-line staff.
constexpr int STAFF_STEP_BOTTOM_LINE = 0x8000;

constexpr DWORD STAFF_REFERENCE_MASK = 0x2F000000;
constexpr DWORD STAFF_REFERENCE_OWN = 0x08000000;
constexpr DWORD STAFF_REFERENCE_BELOW = 0x01000000;
constexpr DWORD STAFF_REFERENCE_ABOVE = 0x20000000;

// Step and fraction are cut to their fields; reference bits outside the
// mask are dropped.
constexpr int MakeStaffPosition(int nStep, int nFraction, DWORD dwReference = STAFF_REFERENCE_OWN)
{
    return static_cast<int>((dwReference & STAFF_REFERENCE_MASK) | ((static_cast<DWORD>(nStep) & 0xFFFF) << 8)
                            | (static_cast<DWORD>(nFraction) & 0xFF));
}

// 0 .. 0xFFFF, whatever the sign of the word.
constexpr int GetStaffPositionStep(int nWord)
{
    return static_cast<int>((static_cast<DWORD>(nWord) >> 8) & 0xFFFF);
}

constexpr int GetStaffPositionFraction(int nWord)
{
    return static_cast<int>(static_cast<DWORD>(nWord) & 0xFF);
}

// Steps above the bottom line of a five-line staff; negative below it.
constexpr int GetStepsFromBottomLine(int nWord)
{
    return GetStaffPositionStep(nWord) - STAFF_STEP_BOTTOM_LINE;
}

constexpr DWORD GetStaffReference(int nWord)
{
    return static_cast<DWORD>(nWord) & STAFF_REFERENCE_MASK;
}

// +1 for the staff below, -1 for the staff above, 0 for the own staff
// (which every other combination of reference bits also means).
constexpr int GetReferencedStaffOffset(int nWord)
{
    switch (GetStaffReference(nWord)) {
    case STAFF_REFERENCE_BELOW:
        return 1;
    case STAFF_REFERENCE_ABOVE:
        return -1;
    default:
        return 0;
    }
}

// Keeps everything of the word but its reference bits.
constexpr int ReplaceStaffReference(int nWord, DWORD dwReference)
{
    return static_cast<int>((static_cast<DWORD>(nWord) & ~STAFF_REFERENCE_MASK) | (dwReference & STAFF_REFERENCE_MASK));
}

// A word without any reference bit counts on its own staff.
constexpr int CompleteStaffReference(int nWord)
{
    return GetStaffReference(nWord) == 0 ? static_cast<int>(static_cast<DWORD>(nWord) | STAFF_REFERENCE_OWN) : nWord;
}

// Pitch positions: the vertical position of note heads and rests, a staff
// position word shifted right by 8 bits and without fraction. The step
// stands in the low 16 bits, the staff selector under PITCH_SELECTOR_MASK.
constexpr int PITCH_POSITION_SHIFT = 8;
constexpr DWORD PITCH_SELECTOR_MASK = STAFF_REFERENCE_MASK >> PITCH_POSITION_SHIFT;
constexpr DWORD PITCH_SELECTOR_OWN = STAFF_REFERENCE_OWN >> PITCH_POSITION_SHIFT;
constexpr DWORD PITCH_SELECTOR_BELOW = STAFF_REFERENCE_BELOW >> PITCH_POSITION_SHIFT;
constexpr DWORD PITCH_SELECTOR_ABOVE = STAFF_REFERENCE_ABOVE >> PITCH_POSITION_SHIFT;
// The middle line of a five-line staff on the own staff.
constexpr int PITCH_MIDDLE_LINE = static_cast<int>(PITCH_SELECTOR_OWN) | (STAFF_STEP_BOTTOM_LINE + 4);

constexpr int MakePitchPosition(int nStep, DWORD dwSelector = PITCH_SELECTOR_OWN)
{
    return static_cast<int>((dwSelector & PITCH_SELECTOR_MASK) | (static_cast<DWORD>(nStep) & 0xFFFF));
}

constexpr int GetPitchStep(int nPosition)
{
    return static_cast<int>(static_cast<DWORD>(nPosition) & 0xFFFF);
}

constexpr DWORD GetPitchSelector(int nPosition)
{
    return static_cast<DWORD>(nPosition) & PITCH_SELECTOR_MASK;
}

// The staff position word of a pitch position (fraction 0).
constexpr int PitchToStaffPosition(int nPosition)
{
    return static_cast<int>(static_cast<DWORD>(nPosition) << PITCH_POSITION_SHIFT);
}

} // namespace tv
