// Splitting a note group that carries two voices: at a row between its
// heads, or filled heads from hollow ones.

#include "Recognition/LocStaveData.h"

#include "Recognition/LocExc.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace tv {

namespace {

// The bottom edge is exclusive, hence the -1: top 10 and bottom 21 cover rows 10 to 20 and give
// 15.
int SplitHeadCentreY(const CLocNote& note)
{
    return (note.headBox.top + note.headBox.bottom - 1) / 2;
}

// The lower end's beams go to the fresh group.
void MoveLowerEnd(CLocStem& from, CLocStem& to)
{
    to.ends[CLocStem::endLower] = from.ends[CLocStem::endLower];
    to.beams[CLocStem::endLower] = from.beams[CLocStem::endLower];
    from.ends[CLocStem::endLower] = TStemEnd{};
    from.beams[CLocStem::endLower].Clear();
}

// Moves the marked heads, in table order (which keeps the fresh table's
// order), to the fresh group.
void MoveMarkedHeads(CLocStem& from, CLocStem& to, const bool* pMove)
{
    for (int i = 0; i < from.noteCount; ++i) {
        if (!pMove[i])
            continue;
        // The throw comes before any head has left the source group, which then still holds all
        // its heads.
        if (to.noteCount >= LOC_STEM_NOTES - 1)
            throw CLocExc_NoEmptyNote();
        to.notes[to.noteCount++] = from.notes[i];
    }
    // Removal runs from the back so that the lower indexes still to be checked keep matching pMove
    // as the table closes up.
    for (int i = from.noteCount - 1; i >= 0; --i)
        if (pMove[i])
            from.RemoveNote(i, false);
}

// Runs after the heads have moved, since sorting and both box updates depend on the final note
// tables. A group left without heads skips UpdateHeadBoxes.
void FinishSplit(CLocStem& upper, CLocStem& lower)
{
    for (CLocStem* pStem : {&upper, &lower}) {
        pStem->SortNotes();
        if (pStem->noteCount > 0)
            pStem->UpdateHeadBoxes();
        pStem->UpdateBox(false);
    }
    upper.direction = 0;
    lower.direction = 1;
}

// MoveMarkedHeads appends at noteCount, so the split relies on Reset leaving the fresh table
// empty.
void StartFresh(const CLocStem& from, CLocStem& fresh)
{
    fresh.SetLocSet(from.locSet);
    fresh.Reset();
    fresh.located = 1;
    fresh.shared = from.shared;
}

} // namespace

bool CLocStem::NeedsSplit(const TStaveParams& params)
{
    const auto hasBeams = [this](int e) { return ends[e].leftBeams > 0 || ends[e].rightBeams > 0; };
    if (noteCount > 1 && hasBeams(endUpper) && hasBeams(endLower))
        return true;
    // Without beams at both ends, the sign of two voices is heads on both sides of a stem that
    // runs well past them both ways: for a staff height of 40, at least 15 rows above and 15
    // below.
    const int reach = 3 * params.staffHeight / 8;
    return noteCount > 0 && leftHeads > 0 && rightHeads > 0 && headsBox.top - stemRect.top >= reach &&
           stemRect.bottom - headsBox.bottom >= reach;
}

// Mixed filled and hollow heads are split by kind. Otherwise a row y is sought, and the first rule
// that yields one wins: two heads of equal pitch, a gap in the stem, the middle of exactly two
// heads, the closest neighbouring heads, the middle of the stem. INT_MIN means no row yet.
void CLocStem::Split(CLocStem& fresh)
{
    bool bFilled = false, bHollow = false;
    for (int i = 0; i < noteCount; ++i)
        (notes[i].filledHead ? bFilled : bHollow) = true;
    if (bFilled && bHollow) {
        SplitByHeadKind(fresh);
        return;
    }
    int y = INT_MIN;
    for (int i = 0; i < noteCount && y == INT_MIN; ++i)
        for (int j = i + 1; j < noteCount && y == INT_MIN; ++j)
            if (notes[i].pitch == notes[j].pitch)
                y = (SplitHeadCentreY(notes[i]) + SplitHeadCentreY(notes[j])) / 2;
    int gapStart = -1, gapEnd = -1;
    if (y == INT_MIN &&
        FindStemGap(false, headsBox.top, headsBox.bottom, stemRect.left, stemRect.right - 1, gapStart, gapEnd)) {
        y = (gapStart + gapEnd) / 2;
        if (noteCount == 0) {
            y = headsBox.bottom + 1;
        } else {
            // A gap beyond all the heads would leave one group without any, so y is pulled back
            // past the nearest head. With centres 30 and 50 and a gap at 20, y becomes 31: the
            // head at 30 stays and the one at 50 moves.
            int highest = INT_MAX, lowest = INT_MIN;
            for (int i = 0; i < noteCount; ++i) {
                highest = std::min(highest, SplitHeadCentreY(notes[i]));
                lowest = std::max(lowest, SplitHeadCentreY(notes[i]));
            }
            if (highest > y)
                y = highest + 1;
            else if (lowest <= y)
                y = lowest - 1;
        }
    }
    if (y == INT_MIN && noteCount == 2)
        y = (SplitHeadCentreY(notes[0]) + SplitHeadCentreY(notes[1])) / 2;
    if (y == INT_MIN) {
        int centres[LOC_STEM_NOTES];
        for (int i = 0; i < noteCount; ++i)
            centres[i] = SplitHeadCentreY(notes[i]);
        std::sort(centres, centres + noteCount);
        // Centres 10, 30 and 36 give 33, between the closest two; on equal distances the upper
        // pair wins. Fewer than two heads leave no pair, and the stem's middle is used.
        int best = INT_MAX;
        for (int i = 0; i + 1 < noteCount; ++i)
            if (centres[i + 1] - centres[i] < best) {
                best = centres[i + 1] - centres[i];
                y = (centres[i] + centres[i + 1]) / 2;
            }
        if (y == INT_MIN)
            y = (stemRect.top + stemRect.bottom) / 2;
    }

    StartFresh(*this, fresh);
    // The whole stem must be copied before its bottom is cut back to y below.
    fresh.stemRect = stemRect;
    fresh.stemRect.top = y + 1;
    fresh.box = fresh.stemRect;
    stemRect.bottom = y;
    MoveLowerEnd(*this, fresh);
    bool move[LOC_STEM_NOTES] = {};
    for (int i = 0; i < noteCount; ++i) {
        move[i] = SplitHeadCentreY(notes[i]) > y;
        // Two heads of one pitch on opposite sides can share a centre row, which then equals y and
        // moves neither. This rule sends the right one to the fresh group.
        for (int j = 0; j < noteCount; ++j)
            if (j != i && notes[j].pitch == notes[i].pitch && !notes[i].left && notes[j].left)
                move[i] = true;
    }
    MoveMarkedHeads(*this, fresh, move);
    FinishSplit(*this, fresh);
}

void CLocStem::SplitByHeadKind(CLocStem& fresh)
{
    CRect boxes[2];   // 0 hollow, 1 filled
    bool bAny[2] = {};
    int nHeight = 0;
    bool bFilledRight = false, bLeftAllFilled = true, bRightAllFilled = true, bLeftSomeFilled = false;
    for (int i = 0; i < noteCount; ++i) {
        const CLocNote& note = notes[i];
        const int k = note.filledHead ? 1 : 0;
        if (!bAny[k])
            boxes[k] = note.headBox;
        else
            boxes[k].UnionRect(boxes[k], note.headBox);
        bAny[k] = true;
        nHeight += note.headBox.Height();
        if (note.left) {
            bLeftAllFilled = bLeftAllFilled && note.filledHead;
            bLeftSomeFilled = bLeftSomeFilled || note.filledHead;
        } else {
            bRightAllFilled = bRightAllFilled && note.filledHead;
            bFilledRight = bFilledRight || note.filledHead;
        }
    }
    if (!bAny[0] || !bAny[1] || nHeight <= 0)
        return;
    const int h = (nHeight + noteCount / 2) / noteCount;
    // The fresh group becomes the lower voice. Filled heads move if one sits on the right and the
    // left side has a hollow one; otherwise the hollow heads move. When both sides are mixed, the
    // kind whose box reaches lower moves, filled on a tie.
    bool bFilledMove = bFilledRight && !bLeftAllFilled;
    if (bFilledMove && bLeftSomeFilled && !bRightAllFilled)
        bFilledMove = boxes[1].bottom >= boxes[0].bottom;
    const int moving = bFilledMove ? 1 : 0;
    const int staying = 1 - moving;

    StartFresh(*this, fresh);
    fresh.stemRect = stemRect;
    fresh.box = box;
    // The two stems may overlap, as the voices can interlock. With h 10, staying heads ending at
    // 60 and moving heads starting at 40, the old stem ends at 55 and the fresh one starts at 45.
    stemRect.bottom = boxes[staying].bottom - h / 2;
    fresh.stemRect.top = boxes[moving].top + h / 2;
    MoveLowerEnd(*this, fresh);
    bool move[LOC_STEM_NOTES] = {};
    for (int i = 0; i < noteCount; ++i)
        move[i] = (notes[i].filledHead ? 1 : 0) == moving;
    MoveMarkedHeads(*this, fresh, move);
    FinishSplit(*this, fresh);
}

} // namespace tv
