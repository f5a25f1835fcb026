#pragma once
// Finds whole notes in a box the symbol routing offers: the box is cut into
// head-sized slices, each slice fitted to the ink and tested for a closed
// oval with one hole, of a whole note's size for the staff, with the ledger
// lines its position needs; beside every head found the neighbours of a
// chord with seconds are tried, and the whole-note net has the last word.
// The heads found, each with its pitch, stay in the result list, which the
// position search fills as well and the collector of stemless notes reads.

#include "Mac/MacMFC/Rect.h"
#include "Recognition/LineRuns.h"
#include "Recognition/StaffTable.h"

#include <cstdint>

namespace tv {

class CLocMgrSet;
struct TWholeNoteCandidate;

// Pitch codes of the result list: 128 + half spacings above the bottom line
// of a five-line staff (136 the top line).
constexpr int WHOLE_NOTE_BOTTOM_LINE = 128;
constexpr int WHOLE_NOTE_TOP_LINE = 136;
// The whole-note nets' label.
constexpr int WHOLE_NOTE_NET_LABEL = 97;

class CWholeNoteFinder {
public:
    // The staves the finder tests are 0 .. maxStaff; the result list holds
    // at most maxHeads.
    enum { maxStaff = 35, maxHeads = 20 };

    // pProfile is a column-profile buffer of a value per page column.
    CWholeNoteFinder(CRunLengthImage* pRunImage, TStaffTable* const* ppStaffTable, TStaffTable* pStaffTable,
                     int16_t* pProfile, CLocMgrSet* pSet);

    // The heads in the box of the staff into the result list; whether any
    // stays after the net.
    bool FindWholeNotes(const CRect& box, int nStaff);

    // The result list.
    void Clear() { m_nHeads = 0; }
    // Appended while the list holds fewer than maxHeads.
    void AddHead(const CRect& box, int nCode);
    int GetCount() const { return m_nHeads; }
    const CRect& GetHead(int i) const { return m_heads[i]; }
    int GetCode(int i) const { return m_codes[i]; }
    // The list as the collector of stemless notes takes a chord.
    void FillCandidate(TWholeNoteCandidate& candidate) const;

    // Copies the staff's record for the tests below; false for a staff
    // outside 0 .. maxStaff or one without a line spacing.
    bool SetStaff(int nStaff);
    // The steps of one head test on the staff set; each changes the box in
    // place.
    // Fits the box to a head and classifies it; on acceptance the head
    // joins the result list.
    bool VerifyHead(CRect& box);
    // The neighbours of a chord with seconds, beside and half a head above
    // or below the head; false when the tries stop early.
    bool LookAround(const CRect& head);
    // Drops white rows at the top and the bottom that span half the box.
    void TrimRows(CRect& box) const;
    // Moves the sides onto the oval's outer columns.
    void RefineSides(CRect& box) const;
    // Grows a box lower than a spacing over the hole's white rows below and
    // above and the ring's black rows below.
    void ExtendRows(CRect& box) const;
    // The shape tests of a fitted box; the code and the crossings of the
    // head under test are kept.
    bool Classify(const CRect& box);
    // The pitch code of the box's middle row.
    int StaffPositionCode(const CRect& box) const;
    // The black runs across three rows of the box; 9 for a run inside the
    // hole.
    int CountCrossings(const CRect& box) const;
    // Whether the ledger lines beside the box are as many as the code needs.
    bool CheckLedgers(const CRect& box, int nCode);

    // What the last test measured.
    bool IsOnLine() const { return m_bOnLine != 0; }
    int GetLineY() const { return m_lineY; }
    int GetHoleWidth() const { return m_holeWidth; }
    int GetHoleHeight() const { return m_holeHeight; }
    double GetHoleRise() const { return m_holeRise; }
    int GetLedgerCount() const { return m_nLedgers; }
    // The code and crossing count of the head under test.
    int GetTestCode() const { return m_codes[maxHeads]; }
    int GetTestCrossings() const { return m_codes[maxHeads + 1]; }
    double GetMoment1() const { return m_moment1; }
    double GetMoment2() const { return m_moment2; }
    const TStaffRecord& GetStaff() const { return m_staff; }

private:
    using TRun = TLineRun;
    // The row run of row y holding x; the column run of column x holding y.
    TRun RowRun(int x, int y) const { return RowRunAt(*m_pRunImage, x, y); }
    TRun ColumnRun(int x, int y) const { return ColumnRunAt(*m_pRunImage, x, y); }
    // Sets m_bOnLine and m_lineY: a black row across the whole box near
    // its middle.
    void FindLineThrough(const CRect& box);
    // The hole's measures off and on a line; false rejects the box.
    bool MeasureHole(const CRect& box);
    bool MeasureHoleOnLine(const CRect& box);
    // The widest white row run at the middle column over the hole's rows,
    // into width (0 when the ring's left side is thin on many rows), and
    // their mean.
    void MeasureHoleWidth(const CRect& box, int& nWidth, int& nMean) const;
    // The tallest white column run under the hole's first white row below
    // the middle, and the share of its columns where its top rises.
    void MeasureHolePart(const CRect& box, int& nHeight, double& dRise) const;
    // Whether row y at the middle column holds a white run inside the box
    // wider than 0.4 of it: the oval is open there.
    bool IsOpenAt(const CRect& box, int y) const;
    // The size and moment windows.
    bool PassesSizeTests(const CRect& box, int nCode, int nCrossings) const;
    bool PassesMomentTests() const;
    // The black runs of row y walked from the box's left side: the count
    // of the outer rows (y1, y3) or of the middle row.
    int CountRowCrossings(const CRect& box, int y) const;
    int CountMiddleCrossings(const CRect& box, int y) const;
    // Whether a code is in the result list.
    bool HasCode(int nCode) const;
    // The net's verdict on every head; those it does not take go.
    void ConfirmByNet();
    TStaffKnot LinesAt(int x) const;
    int Spacing() const { return m_staff.lineSpacing(); }

    CRunLengthImage* m_pRunImage;
    [[maybe_unused]] TStaffTable* const* m_pStaffTableRef;
    TStaffTable* m_pStaffTable;
    int16_t* m_pProfile;
    TStaffRecord m_staff{};
    int16_t m_nSlices = 0;
    CLocMgrSet* m_pSet;
    int16_t m_width = 0;
    int16_t m_height = 0;
    int16_t m_holeWidth = 0;   // -1 for an oval open at the top or bottom
    int16_t m_holeHeight = 0;
    uint8_t m_bOnLine = 0;
    int16_t m_result = 0;
    int m_lineY = 0;
    int16_t m_nLedgers = -1;
    int16_t m_nLedgersExpected = -1;
    double m_holeRise = 0;
    int16_t m_nAccepted = 0;
    double m_meanHeight = 0;
    double m_meanWidth = 0;
    int m_meanHoleWidth = 0;
    double m_moment2 = 0;
    double m_moment1 = 0;
    CRect m_heads[maxHeads];
    // After the list: the code and the crossing count of the head under test.
    int m_codes[maxHeads + 2] = {};
    int16_t m_nHeads = 0;
};

} // namespace tv
