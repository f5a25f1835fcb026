#pragma once
// Reads a time signature on the current staff of the staff table from the
// run-length page alone, without the nets: common time, cut time and two
// numbers after a clef or key signature, the digits by their black-pixel
// profiles and by the white holes and slants that the row runs trace.
//
// Boxes are short rectangles, right and bottom exclusive. Result codes: 0
// nothing, 2 cut time, 4 common time, (numerator << 8) | denominator for
// two numbers.

#include "Mac/MacMFC/ShortRect.h"
#include "Recognition/KeySignatureReader.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tv {

class CPageRecognizer;
class CRunLengthImage;
struct TStaffKnot;
struct TStaffRecord;
struct TStaffTable;

// The white hole of one looped half of a digit, as TraceDigitLoop reads
// it: bits 8-9 the left type, bits 0-1 the right type.
constexpr int DIGIT_LOOP_NONE = -1;
constexpr int DIGIT_LOOP_OPEN_LEFT = 0x300;
constexpr int DIGIT_LOOP_OPEN_RIGHT = 3;
constexpr int DIGIT_LOOP_THIN_LEFT = 0x200;
constexpr int DIGIT_LOOP_THIN_RIGHT = 2;
constexpr int DIGIT_LOOP_BALANCED = 0;
// The largest number of rows a tracer records.
constexpr int DIGIT_TRACE_ROWS = 128;

// The black counts of a part of a digit box, per row or per column, with
// the digit box's size and the row of the middle line (m) in it.
struct TDigitProfile {
    std::vector<int16_t> v;
    int w = 0;
    int h = 0;
    int m = 0;

    // The rounded mean of v[a] .. v[b] (clipped to the counts); 0 for an
    // empty range.
    int Mean(int a, int b) const;
    // The smallest and the largest of v[a] .. v[b]; 0 for an empty range.
    int Min(int a, int b) const;
    int Max(int a, int b) const;
    // The first index of the largest (smallest) value of v[a] .. v[b]; a
    // for an empty range.
    int ArgMax(int a, int b) const;
    int ArgMin(int a, int b) const;
};

// The shape tests of the digit recogniser on profiles (V rows, C columns).
bool IsTwoShape(const TDigitProfile& V);
bool IsRoundRightHalf(const TDigitProfile& V);
bool HasTwoPillars(const TDigitProfile& C);
bool IsFiveShape(const TDigitProfile& V);
bool PrefersFour(const TDigitProfile& V);
bool IsOneShape(const TDigitProfile& V, int nUnit);

// The outcome of a system's vote: (0, symbol) or two numbers.
struct TTimeSignatureVote {
    bool bFound = false;
    int numerator = 0;
    int denominator = 0;
};
// The vote over the time values the staves of a system read: the value
// counted most for each place (the larger on equal counts, 3 before 8 or 9);
// a symbol wins with half the staves when it outnumbers a number, two
// numbers win when both were read on two staves between them (one for a
// one-staff system, one more for a numerator 8).
TTimeSignatureVote DecideTimeSignatureVote(const std::vector<int>& timeValues);

class CTimeSignatureReader {
public:
    // Over the recogniser's page (runs, unit, size) and the staff table
    // that *ppTable holds, whose current staff is read.
    CTimeSignatureReader(const CPageRecognizer& recognizer, TStaffTable* const* ppTable);

    // The time signature after the box (a clef or the last accidental);
    // on a nonzero result the box holds what was read.
    int ReadTimeSignatureAt(TShortRect& box, const TStaffRecord& staff);
    // 0 when the box holds a thin full-height stroke, else 1028.
    int IsBarlineBox(const TShortRect& box, const TStaffRecord& staff);
    // What the key scan asks about a sign it is about to take: nonzero
    // stops the key there. The box is set to the staff's inner rows.
    int IsTimeSignatureBox(TShortRect& box, const TStaffRecord& staff);
    // IsTimeSignatureBox as the key reader's region test: the key scan
    // stops at a time signature. The reader must outlive the test.
    CKeySignatureReader::RegionTest KeyRegionTest();

    // Both numbers of a box that spans the staff; true when both were read
    // and are allowed.
    bool ReadTimeSignatureDigits(const TShortRect& box, int& numerator, int& denominator);
    // The number of a half box (0 none), yTop the line above it and yMid
    // the middle line.
    int ReadDigitHalf(TShortRect box, int yMid);
    int RecognizeDigit(const TShortRect& box, int yMid);
    void TrimDigitColumns(TShortRect& box);
    // Drops line rows, then empty rows, at both ends; true when only a
    // line's rows went at the bottom (a closing stroke may have lain on it).
    bool TrimDigitRows(TShortRect& box);

    // The row-run tracers of looped and slanted digits.
    int IsFourShape(const TShortRect& box, int yMid);
    int TraceDigitLoop(const TShortRect& box, int a, bool bUpper);
    // (class 0, 3, 6, 8 or 9; flag).
    std::pair<int, bool> ClassifyRoundDigit(const TShortRect& box);

    // The shape checks of a symbol the staves voted for, over the box
    // spanning the staff at the current staff's lines.
    bool IsCutTimeShape(const TShortRect& box);
    bool IsCommonTimeShape(const TShortRect& box);

    int Unit() const { return m_nUnit; }

private:
    struct Run {
        int start = 0;
        int end = 0;   // exclusive
        bool bBlack = false;
    };
    struct Profile {
        int nMin = 0;
        int nMax = 0;
        int nMean = 0;
        int n = 0;   // counts taken; 0 for a box off the page
        const int16_t* p = nullptr;
        int16_t operator[](int i) const { return p[i]; }
    };
    Run RowRun(int x, int y) const;
    Run ColumnRun(int x, int y) const;
    bool IsBlack(int x, int y) const { return RowRun(x, y).bBlack; }
    // The column (row) profile of [left, right) × [top, bottom) into the
    // buffer; a box off the page or without area gives n = 0.
    Profile Columns(int left, int top, int right, int bottom, std::vector<int16_t>& buffer) const;
    Profile Rows(int left, int top, int right, int bottom, std::vector<int16_t>& buffer) const;
    // Rows (columns) of the part [left, right) of the digit box.
    TDigitProfile DigitRows(const TShortRect& box, int left, int right, int yMid);
    TDigitProfile DigitColumns(const TShortRect& box, int top, int bottom, int yMid);
    // RecognizeDigit's tests of a 2 and of the looped digits; 0 when they
    // do not decide.
    int RecognizeTwo(const TShortRect& box, int yMid);
    int RecognizeLoopedDigit(const TShortRect& box, int yMid);
    int RecognizeFive(const TShortRect& box, int yMid);
    // The current staff's lines at column x.
    TStaffKnot LinesAt(int x) const;
    // The band at row y, widened by dy rows and dx columns (the page's
    // clip): one row over [left, right).
    TShortRect Band(int left, int right, int y, int dy, int dx) const;

    // ReadTimeSignatureAt's steps.
    // Cut time: on success the box is the C with its stroke (t .. the C's
    // right end over the rows of the tall region).
    int ReadCutTime(const TShortRect& tall, int t, int e1, int H, int y0, int y1, int y3, int y4,
                    TShortRect& box);
    int ReadCommonTime(int t, int e1, int B, int H, int y0, int y1, int y2, int y3, int y4,
                       TShortRect& box);
    int ReadTwoNumbers(const TShortRect& given, TShortRect& box, int H, int y0, int y1, int y2, int y3,
                       int y4);
    bool DigitBoxHasInk(const TShortRect& box, int H, int y0, int y1, int y2, int y3, int y4);
    // IsTimeSignatureBox's cut-time test (step 3).
    int IsCutTimeStroke(const TShortRect& strip, int H, int y2);

    const CPageRecognizer& m_recognizer;
    const CRunLengthImage& m_runs;
    TStaffTable* const* m_ppTable;
    int m_nUnit;
    int m_nPageWidth;
    int m_nPageHeight;
    std::vector<int16_t> m_buffer;
    std::vector<int16_t> m_spare;
    // The half being read lost only line rows at its bottom.
    bool m_bClosedOnLine = false;
};

} // namespace tv
