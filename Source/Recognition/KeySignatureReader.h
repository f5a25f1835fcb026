#pragma once
// Reads the key signature right of the clef at a staff's start by shape,
// without the nets: the sharps and the flats each looked for one after the
// other at the staff positions the clef prescribes, each accidental found
// and scored from column and row profiles; the longer reading wins.
//
// Staff positions here count from 128 (bottom line) to 136 (top line), one
// per half spacing upwards; clef codes are those of the staff-start step,
// 1 to 8.

#include "Mac/MacMFC/ShortRect.h"

#include <cstdint>
#include <functional>

namespace tv {

class CRunLengthImage;
struct TShortBoxList;
struct TStaffKnot;
struct TStaffRecord;
struct TStaveParams;

constexpr int KEY_READING_MAX = 7;
// Accidental kind codes of a reading.
constexpr int KEY_ACCIDENTAL_SHARP = 16;
constexpr int KEY_ACCIDENTAL_FLAT = 1;
// The result flags of ReadKeySignature.
constexpr int KEY_READ_SHARPS = 0x100;
constexpr int KEY_READ_FLATS = 0x200;

// A reading: the kind code, then one box per accidental found.
struct TKeyReading {
    int16_t kind = 0;
    TShortRect boxes[KEY_READING_MAX] = {};
};

// One vertical stroke of the staff-start region.
struct TKeyStroke {
    int x = 0;
    int top = 0;
    int bottom = 0;   // exclusive
};

// The seven positions of a clef code's sharps or flats; null for a code
// without a key signature.
const int* KeySharpPattern(int nClef);
const int* KeyFlatPattern(int nClef);

// The number of zero counts among the box's rows (of the row profile in
// pCounts, one per row of the box).
int CountEmptyRows(const TShortRect& box, const int16_t* pCounts);
// The index of the first count equal to peak; when before it a count falls
// below peak - margin after having risen to within the margin, the last
// index of that rise. n counts; -1 when none reaches the peak.
int FindPeakStart(const int16_t* pCounts, int n, int peak, int margin);
// The smallest count of [from, to), at least counts[from].
int ProfileMinimum(const int16_t* pCounts, int from, int to);
// The winner of a sharp and a flat reading of nSharps and nFlats
// accidentals whose first accidentals start at those columns: the sharps
// when they start less than a unit right of the flats. 0, n |
// KEY_READ_SHARPS or n | KEY_READ_FLATS.
int ChooseKeyReading(int nSharps, int sharpLeft, int nFlats, int flatLeft, int nUnit);
// Whether a key change read at a measure start is taken: K the key read
// there (0 or a ReadKeySignature result), n the cancelling signs read
// before it, P the key in force. When K has fewer accidentals of P's kind
// and no sign came before it, reread reads signs once more after K, and n
// takes what it finds.
bool AcceptMeasureStartKey(int K, int& n, int P, const std::function<int()>& reread);
// Points over the acceptance line, scaled to a confidence of at most 1000:
// (points - floor) × 1000 / span, 0 at or below the floor.
int AccidentalConfidence(int nPoints, int nFloor, int nSpan);

// One staff's reader: the page's runs, its size unit, the staff's record
// and the staff's work buffers, through which every profile goes.
class CKeySignatureReader {
public:
    // Whether the region holds something other than key-signature
    // accidentals (the reading is then cancelled).
    using RegionTest = std::function<bool(const TShortRect& box, const TStaffRecord& staff)>;

    CKeySignatureReader(const CRunLengthImage& runs, int nUnit, const TStaffRecord& staff, const TStaveParams& params);

    // Without a test no region cancels a reading.
    void SetRegionTest(RegionTest test) { m_regionTest = std::move(test); }

    // 0, n | KEY_READ_SHARPS or n | KEY_READ_FLATS; the winning reading is
    // copied over the record, whose first box is the start box on entry.
    int ReadKeySignature(bool bFirst, int nClef, TKeyReading& record);
    // The naturals cancelling the key in force (a ReadKeySignature result)
    // at a measure start: from the first tall object of the measure-start
    // list on the staff at or right of the box's left edge, one natural
    // after the other where the key's accidentals stood, in their order.
    // Their count (0 none), the box moved onto them, and with pNaturals
    // (room for KEY_READING_MAX) each natural's box, staff high.
    int ReadMeasureStartSigns(int nClef, int nKey, TShortRect& box, const TShortBoxList& objects,
                              TShortRect* pNaturals = nullptr);
    // The accidentals of the pattern read from x on into the reading: 0 .. 7,
    // 0 when cancelled.
    int ReadAccidentalRow(TKeyReading& reading, const int* pPattern, int nClef, int x, bool bFirst);
    // The confidence (0 none) of an accidental of the kind code at the
    // position within the box, which becomes the accidental's box.
    int FindAccidentalAt(int nKind, TShortRect& box, int position);
    int FindFlatAt(TShortRect& box, int position);
    int FindSharpAt(TShortRect& box, int position);
    // How many accidentals follow the found one (box) of a reading result
    // when the ones after it are confirmed often enough; 0 otherwise.
    int ContinueKeySignature(int nClef, int nReading, const TShortRect& box, const TKeyStroke* pStrokes,
                             int nStrokes);
    // A sharp's confidence (0 .. 1000) at a staff's start within box, whose
    // strokes span from top over width and height around centre y; the
    // sharp's box into out.
    int ScoreSharpAtStaffStart(const TShortRect& box, TShortRect& out, int top, int width, int centreY, int height);

    // The points a flat box (the band around row c) scores, and the sharp
    // box with half span v and stroke band w.
    int ScoreFlat(const TShortRect& box, int c);
    int ScoreSharp(const TShortRect& box, int c, int v, int w);

    // The y of a position at column x.
    int PositionY(int x, int position) const;

private:
    struct Profile {
        int nMin = 0;
        int nMax = 0;
        int nMean = 0;
        int n = 0;   // columns (rows) profiled, 0 for a box outside the page
    };
    TStaffKnot LinesAt(int x) const;
    int StaffHeightAt(const TStaffKnot& lines) const;
    static int PositionY(const TStaffKnot& lines, int position);
    // The column (row) profile of the rectangle into pOut; n is 0 for a
    // rectangle not inside the page.
    Profile Line(bool bColumns, int left, int top, int right, int bottom, int16_t* pOut) const;
    Profile Columns(int left, int top, int right, int bottom, int16_t* pOut) const
    {
        return Line(true, left, top, right, bottom, pOut);
    }
    Profile Rows(int left, int top, int right, int bottom, int16_t* pOut) const
    {
        return Line(false, left, top, right, bottom, pOut);
    }
    bool IsCancelled(const TShortRect& box) const;
    // The ink of the staff's five lines in one column: each line's thinnest
    // black run within a staff height of [left, right).
    int LineInk(int left, int right, const TStaffKnot& lines) const;
    // Finds at the position or, for the patterns that allow it (and for a
    // seventh flat), an octave away.
    int FindWithOctave(int nKind, TShortRect& box, int position, int nClef, bool bLastFlat);
    // The sharp scorers' shared measures: step 1 and the parts' strokes.
    int SharpPartPoints(const TShortRect& box, int c, int v, int w, bool bStaffStart);
    // Two strokes of matching height where an accidental at y needs them,
    // searched in the box; the right edge of the second, or -1.
    int FindStrokePairNear(const TShortRect& box, int y, int H, bool bSharp);

    const CRunLengthImage& m_runs;
    int m_nUnit;
    const TStaffRecord& m_staff;
    const TStaveParams& m_params;
    int16_t* m_pColumns;
    int16_t* m_pRows;
    int16_t* m_pLengths;
    int16_t* m_pSpare;
    RegionTest m_regionTest;
};

} // namespace tv
