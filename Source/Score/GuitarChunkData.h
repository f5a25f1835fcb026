#pragma once
// The 56-byte record of a chord symbol: the chord name (root, bass,
// quality, extension, alterations) and its fretboard diagram. The chord
// library stores exactly this image per chord, so the layout is fixed.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <cstddef>

namespace tv {

class CZuzReader;
class CZuzWriter;

struct CGuitarChunkData {
    // 6 strings, 5 frets: the shape of a new chord symbol.
    static constexpr BYTE DEFAULT_SHAPE = 0x65;
    static constexpr WORD MARK_PLAYED = 0x10;
    static constexpr WORD MARK_MUTED = 0x20;
    // Diagram geometry in points: the distance between two strings, and
    // points per centimetre (the scale setting is in centimetres per 100).
    static constexpr double STRING_SPACING = 14.4;
    static constexpr double POINTS_PER_CENTIMETRE = 28.346456692913385;


    // Letter number in bits 0-5 (1 C ... 7 B), bit 6 sharp, bit 7 flat;
    // 0: no chord (root) or no bass.
    BYTE root = 0;
    BYTE bass = 0;
    // NUL-terminated texts padded with NULs.
    char quality[4] = {};
    char extension[6] = {};
    char alterations[10] = {};
    // Strings in bits 4-7, frets shown in bits 0-3.
    BYTE shape = 0;
    // First fret shown in bits 0-3.
    BYTE position = 0;
    // One word per string, the lowest-pitched string first.
    WORD strings[16] = {};

    int GetStringCount() const { return shape >> 4; }
    int GetFretCount() const { return shape & 0x0F; }
    int GetFirstFret() const { return position & 0x0F; }

    // Diagram edits by word index. Indices are clamped into the diagram
    // (never below word 0, also on a shape of 0 or 1 strings); each answers 1.
    // Bits 0-6 become the mark and the fret; the barre bits stay.
    int SetStringMark(int nString, int nFret, int nMark);
    // A barre at the fret starting at the string, its end cleared.
    int SetBarre(int nString, int nFret);
    // The end is kept only when it lies above the string.
    int SetBarreEnd(int nString, int nEnd);
    int ClearString(int nString);
    // Barres without an end string lose their barre bits.
    int ClearIncompleteBarres();
    // Throws std::out_of_range for a string outside the diagram.
    void GetStringMark(int nString, int& nFret, int& nMark) const;
    // Shape, position and strings zero.
    void ClearShape();
    // An empty 6-string, 5-fret diagram starting at the nut.
    void ResetShape();

    // The record part of a chord symbol's stream body; the string words
    // stored are as many as the shape's strings.
    void Read(CZuzReader& reader);
    void Write(CZuzWriter& writer) const;

    bool operator==(const CGuitarChunkData&) const = default;
};

static_assert(sizeof(CGuitarChunkData) == 56);
static_assert(offsetof(CGuitarChunkData, shape) == 22);
static_assert(offsetof(CGuitarChunkData, strings) == 24);

} // namespace tv
