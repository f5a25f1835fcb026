// The chord checks of a note group: heads out of sequence along the stem,
// groups too short or with heads at the wrong end, the chord's dots, heads
// that are a flag's root, and the stem cut at its heads.

#include "Recognition/LocStaveData.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

bool CLocStem::ValidateHeadSequence(const int* pMask)
{
    if (noteCount == 0)
        return false;
    // The normal side: left of an up-stem, right of a down-stem.
    const int nNormalLeft = direction == 0 ? 1 : 0;
    for (int i = 0; i < noteCount; ++i)
        notes[i].valid = 1;
    if (noteCount == 1) {
        notes[0].valid = notes[0].left == nNormalLeft ? 1 : 0;
    } else {
        SortNotes();
        // From the stem's head end: the lowest head upwards for an
        // up-stem, the highest downwards for a down-stem.
        const CLocNote* pLast = nullptr;
        for (int k = 0; k < noteCount; ++k) {
            CLocNote& note = *order[direction == 0 ? noteCount - 1 - k : k];
            if (pLast == nullptr) {
                note.valid = note.left == nNormalLeft ? 1 : 0;
                if (note.valid)
                    pLast = &note;
                continue;
            }
            const int step = std::abs(note.pitch - pLast->pitch);
            if (step == 0)
                note.valid = 0;
            else if (step == 1)
                note.valid = note.left != pLast->left ? 1 : 0;
            else
                note.valid = note.left == nNormalLeft ? 1 : 0;
            if (note.valid)
                pLast = &note;
        }
    }
    if (pMask != nullptr)
        for (int i = 0; i < noteCount; ++i)
            if (!pMask[i])
                notes[i].valid = 1;
    bool bRemoved = false;
    for (int i = noteCount - 1; i >= 0; --i)
        if (notes[i].valid == 0) {
            RemoveNote(i, false);
            bRemoved = true;
        }
    SortNotes();
    if (bRemoved) {
        UpdateBox(true);
        DecideDirection();
    }
    return bRemoved;
}

int CLocStem::CheckGroup(TStaveParams& params)
{
    const int S = params.staffHeight;
    DecideDirection();
    ValidateHeadSequence();
    if (noteCount == 0)
        return 1;
    bool bFilled = false, bHollow = false;
    for (int i = 0; i < noteCount; ++i)
        (notes[i].filledHead ? bFilled : bHollow) = true;
    if (bFilled && bHollow) {
        RemoveNotesOfKind(1);
        SortNotes();
    }
    const int above = headsBox.top - stemRect.top;
    const int below = stemRect.bottom - headsBox.bottom;
    if (stemRect.Height() < (3 * S + 2) / 4 && (direction == 0 ? above < below : below < above))
        return 1;
    if (noteCount == 1 && (direction == 0 ? above : below) <= (S + 2) / 4)
        return 1;
    filled = 0;
    for (int i = 0; i < noteCount; ++i)
        filled = filled || notes[i].filledHead;
    if (stemRect.Height() <= (3 * S + 4) / 8)
        return 1;
    DecideDots();

    // A filled head in the flags near the stem's tip is a flag's root.
    int nFilled = 0;
    for (int i = 0; i < noteCount; ++i)
        nFilled += notes[i].filledHead ? 1 : 0;
    if (nFilled > 1 && flagCount > 0) {
        for (int i = noteCount - 1; i >= 0 && noteCount > 1; --i) {
            const CLocNote& note = notes[i];
            const int h = note.headBox.Height();
            const int overlap = std::min(note.headBox.bottom, flagsBox.bottom) - std::max(note.headBox.top, flagsBox.top);
            const int nearTip = direction == 0 ? note.headBox.top - stemRect.top : stemRect.bottom - note.headBox.bottom;
            if (note.filledHead && overlap > h / 2 && 2 * nearTip <= 3 * h)
                RemoveNote(i, false);
        }
        SortNotes();
        UpdateBox(true);
    }

    if (direction == 0)
        stemRect.bottom = headsBox.bottom;
    else
        stemRect.top = headsBox.top;
    UpdateBox(false);

    FindMarks(params);
    // A tenuto at the side peaks is a piece of a ledger line.
    while (sidePeaks > 0 && ClearTenutoMarksIn(sidePeaksBox, params)) {
    }
    return 0;
}

bool CLocStem::TrimStemTo(int nTop, int nBottom)
{
    const bool bTop = nTop > stemRect.top;
    const bool bBottom = nBottom < stemRect.bottom;
    if (!bTop && !bBottom)
        return false;
    if (bTop)
        stemRect.top = nTop;
    if (bBottom)
        stemRect.bottom = nBottom;
    bool bRemoved = false;
    for (int i = noteCount - 1; i >= 0; --i) {
        const CRect& head = notes[i].headBox;
        const int margin = (head.Height() + 3) / 6;
        const int centre = (head.top + head.bottom - 1) / 2;
        if ((bTop && centre <= stemRect.top + margin) || (bBottom && centre >= stemRect.bottom - margin)) {
            RemoveNote(i, false);
            bRemoved = true;
        }
    }
    SortNotes();
    if (bRemoved)
        UpdateBox(true);
    return bRemoved;
}

} // namespace tv
