// A note group's marks asked by other passes, and its emit into the page
// score as a stem chunk with its heads.

#include "Recognition/Articulations.h"
#include "Recognition/LocBeamPage.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageScoreBuilder.h"

#include <algorithm>

namespace tv {

namespace {

// Answers questions about a stem's marks and writes the stem into the page score. The marks are
// bits in one integer, each with its place in markBoxes; Emit turns the bits into articulations
// and fermatas, so a tenuto has to be cleared before the emit to stay out of the score. Emit adds
// the stem chunk first, then its marks and heads, and sets the stem length last.
bool HasMark(int nMarks, int nBit)
{
    return (nMarks & (1 << nBit)) != 0;
}

// -1 for the pair's first bit (above), +1 for its second (below), which
// wins when both are set; 0 for neither.
int8_t MarkPlacement(int nMarks, int nAboveBit)
{
    // Relies on each pair's below bit directly following its above bit.
    if (HasMark(nMarks, nAboveBit + 1))
        return 1;
    return HasMark(nMarks, nAboveBit) ? -1 : 0;
}

} // namespace

// Clears at most one tenuto per call, the lower one first, and tells whether it did; a caller that
// wants both gone must call again.
bool CLocStem::ClearTenutoMarksIn(const CRect& rect, const TStaveParams& params)
{
    if (!HasMark(marks, markTenutoAbove) && !HasMark(marks, markTenutoBelow))
        return false;
    CRect grown = rect;
    // The rect grows only up and down: a staff height of 80 adds 8 rows at each edge.
    const int nGrow = (params.staffHeight + 5) / 10;
    grown.InflateRect(0, nGrow);
    for (int nBit : {static_cast<int>(markTenutoBelow), static_cast<int>(markTenutoAbove)}) {
        CRect meet;
        if (HasMark(marks, nBit) && meet.IntersectRect(grown, markBoxes[nBit])) {
            marks &= ~(1 << nBit);
            return true;
        }
    }
    return false;
}

bool CLocStem::HasFermataAround(const CRect& rect) const
{
    for (int nBit : {static_cast<int>(markFermataAbove), static_cast<int>(markFermataBelow)}) {
        if (!HasMark(marks, nBit))
            continue;
        CRect around = markBoxes[nBit];
        // Half the size is added on each side, so a 20 by 10 box becomes 40 by 20.
        around.InflateRect(around.Width() / 2, around.Height() / 2);
        // Two opposite corners inside mean the whole rect is inside.
        if (around.PtInRect(rect.TopLeft()) && around.PtInRect(rect.BottomRight()))
            return true;
    }
    return false;
}

bool CLocStaveData::AnyFermataAround(const CRect& rect)
{
    for (int i = 0; i < stemCount; ++i) {
        if (GetStem(i)->HasFermataAround(rect))
            return true;
    }
    return false;
}

void CLocStem::Emit(CPageScoreBuilder* pBuilder, int nCursor, TStaveParams&, int nStaffShift, int, int, int nEnd,
                    const CLocBeamPage* pBeam)
{
    // A group without heads has no first head to place its stem by: it
    // stays not emitted.
    if (noteCount <= 0)
        return;
    const TStemEnd& end = ends[nEnd];
    // A beamed stem's heads are filled whatever the head test said: a
    // speckled or blurred head read as hollow leaves its beams' value.
    const bool bBeamed = end.leftBeams > 0 || end.rightBeams > 0;
    // The order of the cases matters: stemless beats beams, and beams beat hollow heads. One flag
    // on a filled head gives 5; one left and two right beams give 6.
    int nDuration = 4 + flagCount;
    if (stemless)
        nDuration = 2;
    else if (bBeamed)
        nDuration = 4 + std::max(end.leftBeams, end.rightBeams);
    else if (!filled)
        nDuration = 3;

    // The heads are read through order from here on, so it is sorted first.
    SortNotes();
    int x = order[0]->headBox.left;
    for (int i = 1; i < noteCount; ++i)
        x = std::min<int>(x, order[i]->headBox.left);
    x = std::min<int>(x, stemRect.left - 1);

    const BOOL bUp = direction == 0;
    CStemChunk* pStem =
        pBuilder->AddStem(nCursor, x, nDuration, dots, bUp, pBeam != nullptr ? pBeam->pChunk : nullptr);
    // Without a chunk the group stays not emitted.
    if (pStem == nullptr)
        return;
    // The side with more beams is passed on, 0 for left and 1 for right; equal sides set nothing.
    if (end.leftBeams > end.rightBeams)
        pStem->ChangeParam(nullptr, CStemChunk::paramPartialBeamSide, 0);
    else if (end.leftBeams < end.rightBeams)
        pStem->ChangeParam(nullptr, CStemChunk::paramPartialBeamSide, 1);

    TArticulations articulations;
    if (HasMark(marks, markUpBow))
        articulations.bowing = 254;
    // When both bow marks are set, this one wins.
    if (HasMark(marks, markDownBow))
        articulations.bowing = 255;
    articulations.accent = MarkPlacement(marks, markAccentAbove);
    articulations.strongAccent = MarkPlacement(marks, markStrongAccentAbove);
    articulations.tenuto = MarkPlacement(marks, markTenutoAbove);
    articulations.staccato = MarkPlacement(marks, markStaccatoAbove);
    articulations.invertedMordent = MarkPlacement(marks, markInvertedMordentAbove);
    articulations.mordent = MarkPlacement(marks, markMordentAbove);
    articulations.ApplyTo(*pStem);
    // Unlike the paired marks above, both fermatas can be set together.
    if (HasMark(marks, markFermataAbove))
        pStem->ChangeFermata(nullptr, -1);
    if (HasMark(marks, markFermataBelow))
        pStem->ChangeFermata(nullptr, 1);

    CRect stemBox = stemRect;
    for (int i = 0; i < noteCount; ++i) {
        const CLocNote& note = *order[i];
        CRect box = note.headBox;
        box.left = std::min(box.left, stemRect.left);
        box.right = std::max(box.right, stemRect.right);
        // A staff shift replaces the note's own offset; the two are not added.
        const int nStaff = nStaffShift != 0 ? nStaffShift : note.staffOffset;
        pBuilder->AddNoteHead(note.pitch, note.accidental & 0xFF, nStaff, box);
        const int yCentre = (note.headBox.top + note.headBox.bottom) / 2;
        // The stem is cut at the head nearest its tip. An up stem over rows 100 to 200 with heads
        // centred at 170 and 190 keeps 100 to 170.
        if (bUp)
            stemBox.bottom = std::min<int>(stemBox.bottom, yCentre);
        else
            stemBox.top = std::max<int>(stemBox.top, yCentre);
    }
    pBuilder->SetStemLength(nCursor, pStem, bUp, stemBox);
    emitted = 1;
}

} // namespace tv
