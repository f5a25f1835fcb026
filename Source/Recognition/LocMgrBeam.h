#pragma once
// The beams of a page. The stem finder fits a beam segment at each beamed
// stem end; the beam manager joins those segments into beam records (a
// line and the note groups it joins), settles the records against each
// other, emits each beam with its note groups and erases the beams from the
// page. It keeps no entries of the base's kind.
//
// Every removal and insertion of a note group goes through ForgetStem and
// ShiftStems, so that the records' note-group numbers stay right.

#include "Recognition/LocBeamPage.h"
#include "Recognition/LocMgr.h"

#include <vector>

namespace tv {

struct TStaveParams;

class CLocMgrBeam : public CLocMgr {
public:
    using CLocMgr::CLocMgr;

    void Emit(int, CPageScoreBuilder*, int) override {}
    // Frees the records.
    void RemoveAll() override;
    // Collects, attaches, splits, merges, trims, drops and validates the
    // records (LocMgrBeamSort.cpp).
    void Sort() override;
    // Each record of two or more note groups as one beam with its groups;
    // the groups of the others go out unbeamed with the rest.
    void Transfer(CPageScoreBuilder* pBuilder, int nCursor) override;
    // Erases the beams between neighbouring note groups of each record.
    void PaintRects(CPageEraser& eraser) const override;

    // The ends of record i; -1 for an index outside the records, else 0.
    int GetLeftEnd(int i, POINT& point) const;
    int GetRightEnd(int i, POINT& point) const;
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    // Record i; CLocExc_BadNum outside the records.
    const CLocBeamPage& GetPage(int i) const;

    // Note group i of the staff is being deleted: the records drop it (a
    // record left without note groups goes) and the staff's later groups
    // move down by one.
    void ForgetStem(int nStaff, int i);
    // A note group is being inserted after group i of the staff: the later
    // groups move up by one, and group i itself too unless bOnlyEnd1, which
    // moves it only where a record meets its lower end.
    void ShiftStems(int nStaff, int i, bool bOnlyEnd1);
    // Each reference at the end that differs from its record's majority end
    // counts the beams beyond the first at that end.
    void FixMinorityEnds();

    // The first record whose box (spanned by its ends) meets the rectangle,
    // edges inclusive, skipping those narrower than a positive nMinLength;
    // the rectangle becomes that box.
    bool FindBeamAt(CRect& rect, int nMinLength) const;
    // Whether the rectangle lies on a record of at least nMinLength columns
    // (any length below 1), tested with the staff the record covers, or
    // its main staff when that is unclear.
    bool IsOnBeam(const CRect& rect, int nMinLength) const;

private:
    // The steps of Sort (LocMgrBeamSort.cpp), in their order.
    void CollectSegments();
    void AttachTouchingStems();
    void SplitHeadsOffBeams();
    void MergeRecords();
    void TrimEnds();
    void DropAndResolve();
    void AverageBeamThickness();
    void RefineStemEnds();
    void ValidateRecords();

    // Record k moves to its place by the x of its left end; its new index.
    int PlaceRecord(int k);
    void EraseRecord(int k) { m_pages.erase(m_pages.begin() + k); }
    TStaveParams& ParamsOf(int nStaff) const;
    // The line spacing of the staff.
    int SpacingOf(int nStaff) const;
    // The AttachBeam width for a record at a staff.
    int AttachWidth(const CLocBeamPage& page, int nStaff) const;
    // Reference i of the record tried on a copy of its note group: the
    // copy's heads and the search area that would extend its stem; whether
    // note groups were absorbed into it.
    bool SplitReference(CLocBeamPage& page, int i);
    // The stem of note group (staff, index) extended towards its heads on
    // side b (1 below, 0 above); empty when no head ends it.
    CRect SearchArea(int nStaff, int nIndex, int nSide);
    // The groups of the staff whose stems overlap the area join group v,
    // whose stem becomes the area; whether any joined.
    bool AbsorbGroups(int nStaff, int v, CRect area, int nMode);
    // Whether the head lies on a record (FindBeamAt or IsOnBeam).
    bool IsHeadOnBeam(const CRect& head, int nMinLength) const;
    // The pair q, r of step 7; the index of the record erased, or -1.
    int ResolvePair(int q, int r);

    // Kept in the order of the records' left x.
    std::vector<CLocBeamPage> m_pages;
};

} // namespace tv
