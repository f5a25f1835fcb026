#pragma once
// The time signatures of a page, each the union of the readings of the
// staves it stands on. Readings come from the staff-wise vote at measure
// starts and from the net search along every staff; readings of one place
// in a system merge, and the one confirmed by the nets, or else read on
// more staves, stays.

#include "Recognition/LocMgr.h"

#include <cstdint>
#include <vector>

namespace tv {

class CLocStaveData;
struct TStaffKnot;
struct TStaffRecord;

struct TTimeSignPart {
    CRect m_rc;
    uint8_t m_bFromNets = 0;   // 1 from the net-based search, 0 staff-wise
};

// m_staff is the first reading's staff; m_value is not used.
struct TTimeSignData : CLocMgr::TLocMgrData {
    int m_numerator = 0;     // 0 for a symbol
    int m_denominator = 0;   // for a symbol 4 common time, 2 cut time
    std::vector<TTimeSignPart> m_parts;

    // Appends the part; the rectangle becomes the union of the parts'.
    void AddPart(const CRect& rect, bool bFromNets);
};

class CLocMgrTimeSign : public CLocMgr {
public:
    using CLocMgr::CLocMgr;

    // The size of the symbol box table of one staff's search.
    static constexpr int SEMICIRCLE_BOXES_MAX = 1000;

    // A reading of the staff-wise vote, called once per staff of a system:
    // the first staff starts a new entry; a later one joins the last entry
    // when it reads the same meter and is dropped otherwise.
    void AddFromStaffSearch(bool bFirst, int nStaff, const CRect& rect, int numerator, int denominator);
    // A reading of the net search joins the first candidate of its system
    // that overlaps it in x and reads the same meter, else becomes a new
    // candidate.
    void AddCandidate(int numerator, int denominator, const TBox& box, const CLocStaveData& stave,
                      std::vector<TTimeSignData>& candidates) const;

    // The net search of every staff with location data; its candidates
    // become entries and all entries merge (LocMgrTimeSignPass.cpp).
    void LocateTimeSignatures();
    // Every stem of every staff that meets a part of an entry goes.
    void RemoveStemsUnderTimeSignatures();

    // Merges the entries that describe one time signature; of two readings
    // of other meters at one place the loser goes.
    void MergeEntries();
    // 1 when b goes (its new parts joined to a for the same meter), -1 when
    // a goes, 0 when they are apart; a is the earlier entry.
    int CompareEntries(TTimeSignData& a, const TTimeSignData& b) const;
    // Whether the entry is the rightmost of its system and lies in the last
    // staff-height square of its staff: a courtesy signature, not emitted.
    bool IsCourtesyAtStaffEnd(const TTimeSignData& entry) const;

    void Emit(int i, CPageScoreBuilder* pBuilder, int nCursor) override;
    void PaintRects(CPageEraser& eraser) const override;

    TTimeSignData& GetEntry(int i) const { return static_cast<TTimeSignData&>(GetAt(i)); }

    // The net search of one staff (LocMgrTimeSignSearch.cpp).
    void SearchStaff(CLocStaveData& stave, std::vector<TTimeSignData>& candidates) const;
    // Whether the space of position p (with its two lines) holds ink in
    // columns x .. x + 1, x .. x + 2 when wide.
    bool SpaceHasInk(const CLocStaveData& stave, const TStaffKnot& lines, int x, int position, bool bWide) const;
    // Whether any space of the staff at column x holds ink.
    bool ColumnHasInk(const CLocStaveData& stave, int x) const;
    // The box of a C whose left curve starts at column a; empty when none.
    TBox FindSemicircleBox(int a, const CLocStaveData& stave) const;
    // The box of two digits around column a; empty when none.
    TBox FindDigitsBox(int a, const CLocStaveData& stave) const;
    // The box grown by the ink that sticks out above and below it.
    TBox ExtendDigitsBox(const TBox& box, const CLocStaveData& stave) const;
    // One box per group of intersecting boxes, in list order.
    static void GroupSemicircleBoxes(const std::vector<TBox>& boxes, std::vector<TBox>& groups);

    // The rows of the staff at column x: its top and bottom line, moved out
    // by the knot's extension on a staff of three lines or fewer there.
    static void StaffExtentAt(const TStaffRecord& staff, int x, int& top, int& bottom);
    // The ink threshold (per mille) of a staff's line weight.
    static int InkThreshold(int nLineWeight);

protected:
    std::unique_ptr<TLocMgrData> NewEntry() const override { return std::make_unique<TTimeSignData>(); }

private:
    // The system of a page staff; -1 without one.
    int SystemOfStaff(int nStaff) const;
    const TStaffRecord* StaffRecordOf(int nStaff) const;
    // Whether a stem vetoes the C box of a staff whose spacing is s.
    bool IsStemThroughSemicircle(const CLocStaveData& stave, const TBox& box) const;
    bool IsStemThroughDigits(const CLocStaveData& stave, const TBox& box) const;
    // Whether the digit box has a gap too wide in one of its spaces.
    bool HasDigitGap(const CLocStaveData& stave, const TBox& box) const;
    // Classifies the digit pair of D; a meter read becomes a candidate.
    void ClassifyDigits(const CLocStaveData& stave, const TBox& digits, const TBox& upper, const TBox& lower,
                        std::vector<TTimeSignData>& candidates) const;
    // Whether ink of the box's columns reaches into the staff's outer
    // spaces for a third of a spacing: a common-time C keeps between the
    // second and fourth line, a dotted quarter rest the net takes for one
    // does not.
    bool ReachesOuterSpaces(const CLocStaveData& stave, const TBox& box) const;
    // Classifies the group boxes that meet no clef and no key signature.
    void ClassifySemicircles(const CLocStaveData& stave, const std::vector<TBox>& groups,
                             std::vector<TTimeSignData>& candidates) const;
};

// The box of a group whose right end most other boxes after it share
// (within 2 pixels); the first on ties, the empty box for no boxes.
TBox PickSemicircleBox(const std::vector<TBox>& group);

} // namespace tv
