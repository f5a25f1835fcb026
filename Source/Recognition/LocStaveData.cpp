/*
 * Keeps the note groups of one staff in fixed tables, each group a stem with its own table of
 * heads, and answers geometry questions about the groups and the staff lines. Heads and beams are
 * entered first; SortNotes, UpdateHeadBoxes, UpdateBox and DecideDirection then derive order,
 * boxes and direction from them, and need running again after a change. The staff's table runs by
 * descending left edge of the stem, and sorted insertion, the merge with the extra stems and the
 * search for a head at a point rest on that. Line geometry goes through LinesAt, which throws
 * while no staff record is attached.
 */
#include "Recognition/LocStaveData.h"

#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/PageScoreBuilder.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

void CLocNote::Reset()
{
    used = 0;
    valid = 0;
    headBox.SetRectEmpty();
    left = 0;
    filledHead = 0;
    score = 0.0;
    pitch = 0;
    accBox.SetRectEmpty();
    // Absence is -1, not 0: UpdateHeadBoxes takes accBox in for every other value.
    accidental = -1;
    accValue = 0;
    dots = 0;
    dotsBox.SetRectEmpty();
    staffOffset = 0;
    tryFlagA = 0;
    hollowStage1 = 0;
}

CLocStem::CLocStem(CLocMgrSet* pSet, bool bReset)
{
    // Without bReset the set pointer is not stored, and the members keep their in-class defaults.
    if (bReset) {
        SetLocSet(pSet);
        Reset();
    }
}

CLocStem& CLocStem::operator=(const CLocStem& other)
{
    if (this == &other)
        return *this;
    // netTries stay: they belong to one search on one group.
    TNoteTry savedTries[LOC_STEM_NOTE_TRIES];
    std::copy(std::begin(netTries), std::end(netTries), savedTries);
    const int nSavedTryCount = netTryCount;
    located = other.located;
    shared = other.shared;
    stemRect = other.stemRect;
    box = other.box;
    direction = other.direction;
    locSet = other.locSet;
    std::copy(std::begin(other.ends), std::end(other.ends), ends);
    std::copy(std::begin(other.beams), std::end(other.beams), beams);
    std::copy(std::begin(other.headTries), std::end(other.headTries), headTries);
    headTryCount = other.headTryCount;
    std::copy(std::begin(other.notes), std::end(other.notes), notes);
    // The source's pointers lead into its own notes, so each is turned into an index and applied
    // to this table: a pointer to other.notes[3] becomes notes + 3. Copied as they are, they would
    // follow the source's later changes.
    for (int i = 0; i < LOC_STEM_NOTES; ++i)
        order[i] = other.order[i] != nullptr ? notes + (other.order[i] - other.notes) : nullptr;
    noteCount = other.noteCount;
    headsBox = other.headsBox;
    headsAccBox = other.headsAccBox;
    filled = other.filled;
    stemless = other.stemless;
    leftHeads = other.leftHeads;
    rightHeads = other.rightHeads;
    sidePeaks = other.sidePeaks;
    sidePeaksBox = other.sidePeaksBox;
    dots = other.dots;
    dotsRight = other.dotsRight;
    ledgerLines = other.ledgerLines;
    firstNoteBox = other.firstNoteBox;
    std::copy(std::begin(other.markBoxes), std::end(other.markBoxes), markBoxes);
    marks = other.marks;
    flagStyle = other.flagStyle;
    flagCount = other.flagCount;
    flagsBox = other.flagsBox;
    emitted = other.emitted;
    relocate = other.relocate;
    std::copy(std::begin(savedTries), std::end(savedTries), netTries);
    netTryCount = nSavedTryCount;
    return *this;
}

void CLocStem::SetLocSet(CLocMgrSet* pSet)
{
    locSet = pSet;
    for (TBeamLine& beam : beams)
        beam.pLocSet = pSet;
    for (CLocNote& note : notes)
        note.locSet = pSet;
}

// The set pointer survives, here and in the notes, so a reset group can be filled again without
// SetLocSet.
void CLocStem::Reset()
{
    located = shared = direction = 0;
    stemRect.SetRectEmpty();
    box.SetRectEmpty();
    headsBox.SetRectEmpty();
    headsAccBox.SetRectEmpty();
    sidePeaksBox.SetRectEmpty();
    firstNoteBox.SetRectEmpty();
    for (CRect& rect : markBoxes)
        rect.SetRectEmpty();
    flagsBox.SetRectEmpty();
    for (TBeamLine& beam : beams)
        beam.Clear();
    for (TStemEnd& end : ends)
        end = TStemEnd{};
    noteCount = headTryCount = leftHeads = rightHeads = sidePeaks = dots = dotsRight = marks = flagCount = emitted = 0;
    ledgerLines = 0;
    relocate = 0;
    stemless = 0;
    filled = 1;
    flagStyle = 1;
    for (CLocNote& note : notes)
        note.Reset();
    std::fill(std::begin(order), std::end(order), nullptr);
    for (TNoteTry& t : headTries)
        t = TNoteTry{};
}

CLocNote* CLocStem::GetNote(int i)
{
    // The limit is the table size, not noteCount, so a record not yet in use can be fetched too.
    if (i < 0 || i >= LOC_STEM_NOTES)
        throw CLocExc_BadNumNote(i);
    return &notes[i];
}

void CLocStem::RemoveNote(int i, bool bFixOrder)
{
    if (i < 0 || i >= noteCount)
        throw CLocExc_BadNumNote(i);
    CLocNote* pNote = &notes[i];
    if (bFixOrder) {
        auto last = std::remove(std::begin(order), std::begin(order) + noteCount, pNote);
        std::fill(last, std::end(order), nullptr);
    }
    // The side is read before the table closes up, because afterwards pNote refers to the head
    // that moved into the gap.
    if (pNote->left)
        --leftHeads;
    else
        --rightHeads;
    // Keeps the used heads contiguous and in their sequence: with four heads and i = 1, entries 2
    // and 3 move to 1 and 2, entry 3 is reset and the count becomes 3.
    std::copy(notes + i + 1, notes + noteCount, notes + i);
    notes[noteCount - 1].Reset();
    --noteCount;
}

void CLocStem::RemoveNotesOfKind(int nKeepFilled)
{
    bool bRemoved = false;
    // Runs from the last head down, so that the shift in RemoveNote moves only heads already
    // examined. The order table is left alone here; SortNotes has to refill it before it is used.
    for (int i = noteCount - 1; i >= 0; --i) {
        if ((notes[i].filledHead != 0) != (nKeepFilled != 0)) {
            RemoveNote(i, false);
            bRemoved = true;
        }
    }
    if (!bRemoved)
        return;
    // With no heads left UpdateHeadBoxes would leave headsBox inside out, so it is skipped.
    if (noteCount > 0)
        UpdateHeadBoxes();
    UpdateBox(false);
}

void CLocStem::SortNotes()
{
    leftHeads = static_cast<int>(std::count_if(notes, notes + noteCount, [](const CLocNote& n) { return n.left == 1; }));
    rightHeads = noteCount - leftHeads;
    // Two runs, each from the top down: merge them by descending pitch.
    int a = 0, b = leftHeads, k = 0;
    // Left pitches 136, 132 and right pitches 134, 132 come out as left 136, right 134, right 132,
    // left 132; the strict comparison decides the tie. The merge is only right if each side
    // already runs downwards in pitch and the left heads come first in the table.
    while (a < leftHeads || b < noteCount) {
        if (b >= noteCount || (a < leftHeads && notes[a].pitch > notes[b].pitch))
            order[k++] = &notes[a++];
        else
            order[k++] = &notes[b++];
    }
    std::fill(order + k, std::end(order), nullptr);
}

namespace {

void GrowToHold(CRect& rect, const CRect& other)
{
    rect.left = std::min(rect.left, other.left);
    rect.top = std::min(rect.top, other.top);
    rect.right = std::max(rect.right, other.right);
    rect.bottom = std::max(rect.bottom, other.bottom);
}

} // namespace

// Needs at least one head. The accidentals are gathered apart, so headsBox stays the extent of the
// heads alone, which DecideDirection compares with the stem.
void CLocStem::UpdateHeadBoxes()
{
    // Inside out, so the first union takes the head's box whole.
    const CRect inverted(stemRect.right, stemRect.bottom, stemRect.left, stemRect.top);
    headsBox = inverted;
    headsAccBox = inverted;
    for (int i = 0; i < noteCount; ++i) {
        headsBox.UnionRect(headsBox, notes[i].headBox);
        if (notes[i].accidental != -1)
            headsAccBox.UnionRect(headsAccBox, notes[i].accBox);
    }
    headsAccBox.UnionRect(headsAccBox, headsBox);
    // The group's box can only grow here; UpdateBox is the one that builds it afresh.
    GrowToHold(box, headsAccBox);
}

void CLocStem::UpdateBox(bool bWithHeads)
{
    if (bWithHeads && noteCount > 0)
        UpdateHeadBoxes();
    // Starts again from the stem and the heads, so the box can also shrink after heads were
    // removed or the stem was cut.
    box.UnionRect(stemRect, headsAccBox);
    // Dots only push the right edge out; their rows do not count.
    if (dots > 0)
        box.right = std::max(box.right, dotsRight);
    box.UnionRect(box, markBoxes[0]);
    if (flagCount > 0)
        box.UnionRect(box, flagsBox);
}

// Beams decide first, the upper end before the lower, then the side of the heads, and only a stem
// with heads on both sides is measured. For a stem from 100 to 200 and heads from 160 to 195, 60
// rows are free above and 5 below, so it points up; equal distances give down. The side counts and
// headsBox must be current.
void CLocStem::DecideDirection()
{
    const TStemEnd& upper = ends[endUpper];
    const TStemEnd& lower = ends[endLower];
    if (upper.leftBeams > 0 || upper.rightBeams > 0)
        direction = 0;
    else if (lower.leftBeams > 0 || lower.rightBeams > 0)
        direction = 1;
    else if (leftHeads == 0)
        direction = 1;
    else if (rightHeads == 0)
        direction = 0;
    else
        direction = headsBox.top - stemRect.top > stemRect.bottom - headsBox.bottom ? 0 : 1;
}

bool CLocStem::HasPitch(int nPitch)
{
    for (int i = 0; i < noteCount; ++i) {
        if (GetNote(i)->pitch == nPitch)
            return true;
    }
    return false;
}

bool CLocStem::AddStemlessNote(int nPitch, const CRect& rect)
{
    // A full group refuses: the table has no room past its 16 heads.
    if (noteCount >= LOC_STEM_NOTES)
        return false;
    CLocNote& note = notes[noteCount];
    note.Reset();
    note.pitch = nPitch;
    note.headBox = rect;
    note.valid = 1;
    note.used = 1;
    // The first head replaces whatever the box held; later ones extend it.
    if (noteCount == 0)
        box = rect;
    else
        box.UnionRect(box, rect);
    ++noteCount;
    stemless = 1;
    located = 1;
    // With no stem to measure, the heads' extent stands in for it, so searches and sorting by
    // stemRect.left work for these groups too.
    headsBox = stemRect = box;
    return true;
}

// The end must be 0 or 1. Every refusal comes before the first write, so a refused beam leaves the
// group unchanged. On success stemRect moves but box does not; UpdateBox brings it up to date.
bool CLocStem::AttachBeam(int y, int nBeamLeft, int nBeamRight, int nThickness, double dSlope, int nEnd)
{
    TStemEnd& end = ends[nEnd];
    if (end.leftBeams > 0 || end.rightBeams > 0)
        return false;
    const bool bUpper = nEnd == endUpper;
    // The first beam is measured from its outer edge: the top at the upper end, the bottom at the
    // lower.
    int nFirst = bUpper ? y : y + nThickness;
    const int nStemEnd = bUpper ? stemRect.top : stemRect.bottom;
    // Within two thirds of the thickness, rounded up, beam edge and stem end are averaged. With
    // thickness 10 the limit is 7: a beam at 100 and a stem top at 106 give 103. This must use the
    // stem end as it was before it is moved below.
    if (std::abs(nFirst - nStemEnd) <= (2 * nThickness + 2) / 3)
        nFirst = (nFirst + nStemEnd) / 2;
    // A beam counts on a side only if it passes the stem there by one and a half thicknesses,
    // rounded up: 15 for thickness 10, so a stem at 50 needs a beam starting at 35 or before.
    const int t = (3 * nThickness + 1) / 2;
    const int nLeft = nBeamLeft <= stemRect.left - t ? 1 : 0;
    const int nRight = nBeamRight >= stemRect.right + t ? 1 : 0;
    if (nLeft == 0 && nRight == 0)
        return false;
    end.firstBeamY = nFirst;
    end.beamStep = bUpper ? nThickness : -nThickness;
    // One beam per side so far, so the last edge is one step inwards: 103 to 113 at the upper end,
    // 200 to 190 at the lower.
    end.lastBeamYLeft = end.lastBeamYRight = nFirst + end.beamStep;
    end.slope = dSlope;
    end.leftBeams = nLeft;
    end.rightBeams = nRight;
    // The stem is set to the beam's outer edge itself, not to the averaged row, and kept within
    // the page.
    if (bUpper) {
        stemRect.top = std::max(y, 0);
    } else {
        stemRect.bottom = y + nThickness;
        if (locSet != nullptr)
            stemRect.bottom = std::min(locSet->GetPageHeight(), stemRect.bottom);
    }
    return true;
}

bool CLocStem::GetBeamSpan(int nEnd, int nSide, int& x, int& y1, int& y2) const
{
    const TStemEnd& end = ends[nEnd];
    if ((nSide == 0 ? end.leftBeams : end.rightBeams) <= 0)
        return false;
    x = nSide == 0 ? stemRect.left : stemRect.right;
    const int nLast = nSide == 0 ? end.lastBeamYLeft : end.lastBeamYRight;
    // At the lower end the beams step upwards, so the first row is the larger one and the two must
    // be ordered.
    y1 = std::min(end.firstBeamY, nLast);
    y2 = std::max(end.firstBeamY, nLast);
    return true;
}

bool CLocStem::GetBeamLine(int nEnd, int nSide, int k, int& x, int& y1, int& y2) const
{
    const TStemEnd& end = ends[nEnd];
    if (k >= (nSide == 0 ? end.leftBeams : end.rightBeams))
        return false;
    x = nSide == 0 ? stemRect.left : stemRect.right;
    // Beams are taken as evenly spaced and counted from 0 at the outer one: at a lower end with
    // first row 200 and step -10, beam 1 covers 180 to 190.
    const int a = end.firstBeamY + k * end.beamStep;
    const int b = a + end.beamStep;
    y1 = std::min(a, b);
    y2 = std::max(a, b);
    return true;
}

TBox CLocStem::GetEndBeamBox(int nEnd, int nSides) const
{
    const TStemEnd& end = ends[nEnd];
    if (end.leftBeams <= 0 && end.rightBeams <= 0)
        return TBox{};
    int lo = end.firstBeamY, hi = end.firstBeamY;
    if (nSides != 1) {
        lo = std::min(lo, end.lastBeamYLeft);
        hi = std::max(hi, end.lastBeamYLeft);
    }
    if (nSides != 0) {
        lo = std::min(lo, end.lastBeamYRight);
        hi = std::max(hi, end.lastBeamYRight);
    }
    // Beam rows may reach past the stem, as after averaging in AttachBeam; if nothing remains
    // inside it, the box is empty.
    lo = std::max(lo, stemRect.top);
    hi = std::min(hi, stemRect.bottom);
    if (hi <= lo || stemRect.Width() <= 0)
        return TBox{};
    return TBox{stemRect.left, lo, stemRect.Width(), hi - lo};
}

TBeamLine* CLocStem::GetEndBeam(int nEnd)
{
    // Looks at the beam record, not at the side counts; ClearEnd zeroes only those counts, so a
    // beam can still be returned after it.
    if (!beams[nEnd].valid)
        throw CLocExc_NotRecognizedBeam();
    return &beams[nEnd];
}

CLocStaveData::CLocStaveData(CLocMgrSet* pLocSet, int nStaffNo, size_t nBufferLength)
    : locSet(pLocSet), staffNo(nStaffNo)
{
    params.Reset();
    for (int n = 0; n < STAVE_WORK_BUFFERS; ++n) {
        // At least one element, so that data() gives a usable pointer even for length 0.
        m_buffers[n].assign(std::max<size_t>(nBufferLength, 1), 0);
        // The table holds raw pointers into the vectors, so these must not be resized later.
        m_bufferTable[n] = m_buffers[n].data();
    }
    params.ppBuffers = m_bufferTable.data();
    for (CLocStem& stem : stems) {
        stem.SetLocSet(pLocSet);
        stem.Reset();
    }
}

CLocStem* CLocStaveData::GetStem(int i)
{
    if (i < 0 || i >= LOC_STAVE_STEMS)
        throw CLocExc_BadNumStem(i);
    return &stems[i];
}

void CLocStaveData::InsertStem(int i, const CLocStem& stem)
{
    // An index equal to stemCount appends. The position is taken as given, so the caller answers
    // for the descending order.
    if (i < 0 || i > std::min(stemCount, LOC_STAVE_STEMS - 1))
        throw CLocExc_BadNumStem(i);
    // A full table refuses rather than pushing its last entry past the end.
    if (stemCount >= LOC_STAVE_STEMS)
        throw CLocExc_NoEmptyStem();
    // Copies from the end, so no entry is overwritten before it has moved. The stem passed in must
    // not itself be an entry from i upwards, since those change before it is read.
    std::copy_backward(stems + i, stems + stemCount, stems + stemCount + 1);
    stems[i] = stem;
    ++stemCount;
}

void CLocStaveData::InsertStemSorted(CLocStem& stem)
{
    if (stemCount > LOC_STAVE_STEMS - 2)
        return;
    int i = stemCount;
    // Among left edges 300, 200, 100 a new 200 passes only the 100 and lands at index 2, behind
    // its equal.
    while (i > 0 && stems[i - 1].stemRect.left < stem.stemRect.left)
        --i;
    // Set before the insertion so that the copy carries it as well; a dropped stem is not marked.
    stem.shared = 1;
    InsertStem(i, stem);
}

void CLocStaveData::RemoveStem(int i)
{
    if (i < 0 || i >= stemCount)
        throw CLocExc_BadNumStem(i);
    std::copy(stems + i + 1, stems + stemCount, stems + i);
    --stemCount;
    stems[stemCount].Reset();
}

void CLocStaveData::CollectAllStems()
{
    const size_t nWanted = static_cast<size_t>(stemCount) + extraStems.size();
    // The list counts as current while its size matches. After a change that keeps the total,
    // clear allStems to force a rebuild.
    if (allStems.size() == nWanted)
        return;
    allStems.clear();
    allStems.reserve(nWanted);
    for (int i = 0; i < stemCount; ++i)
        allStems.push_back(&stems[i]);
    // The extra stems must also run by descending left edge, as the merge joins two sorted runs.
    // The pointers last only until extraStems reallocates.
    for (CLocStem& stem : extraStems)
        allStems.push_back(&stem);
    // A table stem stays before an extra one while its left edge is not smaller.
    std::inplace_merge(allStems.begin(), allStems.begin() + stemCount, allStems.end(),
                       [](const CLocStem* a, const CLocStem* b) { return a->stemRect.left > b->stemRect.left; });
}

} // namespace tv

namespace tv {

TStaffKnot CLocStaveData::LinesAt(int x) const
{
    if (params.pStaff == nullptr)
        throw CLocExc_BadStaveParams();
    TStaffKnot lines{};
    lines.x() = x;
    GetStaffLinesAt(&lines, params.pStaff);
    // Keeps the count in a range where the first and the last line can be indexed.
    lines.lineCount() = std::clamp(lines.lineCount(), 1, STAFF_KNOT_MAX_LINES);
    return lines;
}

// The point is only a pair of rows: x holds the top line's, y the bottom line's.
CPoint CLocStaveData::GetStaffSpanAt(int x) const
{
    const TStaffKnot lines = LinesAt(x);
    return CPoint(lines.lineY(0), lines.lineY(lines.lineCount() - 1));
}

bool CLocStaveData::IsWithinStaff(const CRect& rect, int nMargin) const
{
    // Measured at the middle column, since the lines' rows may differ along the staff.
    const CPoint span = GetStaffSpanAt((rect.left + rect.right) / 2);
    return !(rect.top < span.x - nMargin || rect.bottom > span.y + nMargin);
}

bool CLocStaveData::BoxTouchesStaff(const TBox& box) const
{
    const CPoint span = GetStaffSpanAt((2 * box.x + box.width - 1) / 2);
    // Rows are inclusive: with a top line at 100, a box at 90 of height 10 ends at 99 and misses
    // it, while height 11 touches.
    if (box.y >= span.y + 1 || box.y + box.height <= span.x)
        return false;
    const int nLeft = params.pStaff->leftX();
    if (box.x < nLeft)
        return box.x + box.width > nLeft;
    return box.x <= params.pStaff->rightX();
}

int CLocStaveData::VerticalGapToStaff(const TBox& box) const
{
    const CPoint span = GetStaffSpanAt((2 * box.x + box.width - 1) / 2);
    // The gap is a difference of rows, so a box directly below the bottom line gives 1, and one at
    // 185 under a line at 180 gives 5.
    if (box.y > span.y)
        return box.y - span.y;
    if (box.y + box.height - 1 < span.x)
        return span.x - (box.y + box.height - 1);
    return 0;
}

int CLocStaveData::GetSystemIndex() const
{
    const CPageRecognizer* pRecognizer = locSet != nullptr ? locSet->GetRecognizer() : nullptr;
    const CPageScoreBuilder* pBuilder = pRecognizer != nullptr ? pRecognizer->GetBuilder() : nullptr;
    return pBuilder != nullptr ? pBuilder->GetSystemOfStaff(staffNo) : -1;
}

CLocNote* CLocStaveData::FindHeadAt(const CPoint& point)
{
    CollectAllStems();
    // The first stem whose left edge is not right of the point.
    const auto first = std::partition_point(allStems.begin(), allStems.end(),
                                            [&](const CLocStem* p) { return p->stemRect.left > point.x; });
    const int nPitch = params.PitchAt(CRect(point.x, point.y, point.x + 1, point.y + 1));
    const int nReach = 3 * params.pStaff->lineSpacing();
    // Steps back from the partition point, nearest stem first: for left edges 300, 200, 100 and a
    // point at 150 it visits 200, then 300.
    for (auto it = first; it != allStems.begin();) {
        CLocStem& stem = **--it;
        // The distance is taken to the heads, not to the stem; the first group out of reach ends
        // the search.
        if (stem.headsBox.left - point.x > nReach)
            break;
        for (int i = 0; i < stem.noteCount; ++i) {
            if (stem.notes[i].pitch == nPitch)
                return &stem.notes[i];
        }
    }
    return nullptr;
}

} // namespace tv
