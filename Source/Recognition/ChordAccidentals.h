#pragma once
// The accidentals before the heads of a chord: a double sharp, a sharp or
// natural and a flat (or a double flat) looked for left of each head from
// column profiles of the page's runs, the best kept per head, and heads
// claiming one sign settled, the weaker looking further left.
//
// Accidental codes are the note chunk's: 8 natural, 32 flat, 48 double
// flat, 128 sharp, 192 double sharp, 0 none.

#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/KeySignatureReader.h"

#include <cstdint>

namespace tv {

class CRunLengthImage;
struct TStaffRecord;
struct TStaveParams;

constexpr int ACCIDENTAL_NATURAL = 8;
constexpr int ACCIDENTAL_FLAT = 32;
constexpr int ACCIDENTAL_DOUBLE_FLAT = 48;
constexpr int ACCIDENTAL_SHARP = 128;
constexpr int ACCIDENTAL_DOUBLE_SHARP = 192;
constexpr int CHORD_ACCIDENTAL_HEADS = 16;

// The part of box a covered by box b in thousandths; 0 when they do not
// meet or a is empty.
int BoxOverlapPermille(const TShortRect& a, const TShortRect& b);
// Walking from index start down to 0: the first index whose value equals
// key; else the last index of a rise to within tolerance of the key, once
// the values fall below it again; -1 when none.
int FindProfilePeakFromEnd(const int16_t* pValues, int start, int key, int nTolerance);

// One staff's accidental search: the page's runs, the staff's record and
// its work buffers (the staff's parameters stay in use while it runs).
class CChordAccidentalFinder {
public:
    CChordAccidentalFinder(const CRunLengthImage& runs, const TStaffRecord& staff, const TStaveParams& params);
    CChordAccidentalFinder(const CChordAccidentalFinder&) = delete;
    CChordAccidentalFinder& operator=(const CChordAccidentalFinder&) = delete;

    // The accidentals of the heads (at most 16; a head right of its stem
    // starts at the stem's left edge). On return pCodes[i] holds head i's
    // code (0 none) and pBoxes[i] its accidental's box; pPositions are the
    // heads' staff positions. Whether any head got one.
    bool FindChordAccidentals(TShortRect* pBoxes, const int* pPositions, int* pCodes, int nCount);

    // The detectors: a score (> 0 found) of the sign left of the head box
    // at row y, its box into out.
    int FindDoubleSharp(const TShortRect& head, int y, TShortRect& out);
    // The code (128 or 8) into nCode.
    int FindSharpOrNatural(const TShortRect& head, int y, TShortRect& out, int& nCode);
    int FindFlat(const TShortRect& head, int y, TShortRect& out);
    // A natural's likeness (0 .. 1000) of a box holding two strokes about
    // row y: the left stroke reaching above the right, the right below the
    // left.
    int ScoreNaturalShape(const TShortRect& box, int y);

private:
    struct Profile {
        int nMin = 0;
        int nMax = 0;
        int nMean = 0;
        int n = 0;
    };
    // The box as a profile rectangle; false when it is empty or leaves the
    // page, whose profiles are empty.
    bool ProfileRect(int left, int top, int right, int bottom, TShortRect& rect) const;
    Profile Columns(int left, int top, int right, int bottom, int16_t* pOut) const;
    Profile Rows(int left, int top, int right, int bottom, int16_t* pOut) const;
    // The column run through y at x: top and bottom (exclusive); false when
    // y is white there (the white run's bounds then) or off the page (both
    // left as they are).
    bool ColumnRun(int x, int y, int& top, int& bottom) const;
    // The run through y of columns x and x + 1 taken together, so that a
    // thin stroke that wavers by a column keeps its length; false when both
    // are white at y.
    bool StrokeRun(int x, int y, int& top, int& bottom) const;

    const CRunLengthImage& m_runs;
    const TStaffRecord& m_staff;
    int m_nTop;   // the staff's first and last line y at its first knot
    int m_nBottom;
    int m_o;   // the staff height
    CKeySignatureReader m_scores;   // the flat and sharp shape scores
    int16_t* m_pColumns;
    int16_t* m_pLengths;
    int16_t* m_pSpare;
};

} // namespace tv
