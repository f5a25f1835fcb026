// Conflicts between neighbouring note groups that claim the same ink:
// shared heads, accidentals across a stem, flags over heads, accidentals
// on one another and dots that belong elsewhere.

#include "Recognition/LocExc.h"
#include "Recognition/LocStaveData.h"

#include <algorithm>

namespace tv {

namespace {

// The overlap of two boxes; empty when they do not meet.
CRect ConflictOverlap(const CRect& a, const CRect& b)
{
    CRect overlap;
    if (!overlap.IntersectRect(a, b))
        return CRect();
    return overlap;
}

bool ConflictBoxesMeet(const CRect& a, const CRect& b)
{
    return !ConflictOverlap(a, b).IsRectEmpty();
}

} // namespace

int CLocStem::RankGroup(const TStaveParams& params, const CLocStem& other) const
{
    const int S = params.staffHeight;
    const int c = (S + 2) / 4;
    const int up = headsBox.top - stemRect.top;
    const int down = stemRect.bottom - headsBox.bottom;
    bool bDoubt = true;
    if (up > c && down < c)
        bDoubt = leftHeads < rightHeads;
    else if (up < c && down > c)
        bDoubt = leftHeads > rightHeads;
    if (bDoubt && direction == 0 && other.direction == 1 && other.flagCount > 0 &&
        ConflictBoxesMeet(other.flagsBox, stemRect) && down > c)
        bDoubt = false;
    return (bDoubt ? 0 : 1) + (stemRect.Height() > (4 * S + 6) / 7 ? 1 : 0);
}

bool CLocStem::MatchHeads(CLocStem& other, const CRect& overlapBox, int* pMatchedThis, int* pMatchedOther,
                          int& nMatched, int& nConflicts, int& nMinPitch, int& nMaxPitch)
{
    std::fill(pMatchedThis, pMatchedThis + LOC_STEM_NOTES, 0);
    std::fill(pMatchedOther, pMatchedOther + LOC_STEM_NOTES, 0);
    nMatched = nConflicts = 0;
    nMinPitch = 255;
    nMaxPitch = 0;
    bool bThisChanged = false;
    bool bOtherChanged = false;
    try {
        for (int i = 0; i < noteCount; ++i) {
            CLocNote& mine = *GetNote(i);
            if (!ConflictBoxesMeet(mine.headBox, overlapBox))
                continue;
            for (int j = 0; j < other.noteCount; ++j) {
                CLocNote& theirs = *other.GetNote(j);
                const CRect overlap = ConflictOverlap(mine.headBox, theirs.headBox);
                if (overlap.IsRectEmpty() || overlap.Width() * 5 < mine.headBox.Width() ||
                    overlap.Height() * 6 < mine.headBox.Height())
                    continue;
                if (mine.pitch != theirs.pitch) {
                    if (pMatchedOther[j] == 0)
                        pMatchedOther[j] = 2;
                    if (pMatchedThis[i] == 0) {
                        pMatchedThis[i] = 2;
                        ++nConflicts;
                    }
                    continue;
                }
                pMatchedThis[i] = pMatchedOther[j] = 1;
                ++nMatched;
                nMinPitch = std::min(nMinPitch, mine.pitch);
                nMaxPitch = std::max(nMaxPitch, mine.pitch);
                // One accidental for the two: the head without one takes it.
                if (mine.accidental == -1 && theirs.accidental != -1) {
                    mine.accidental = theirs.accidental;
                    mine.accBox = theirs.accBox;
                    mine.accValue = theirs.accValue;
                    bThisChanged = true;
                } else if (mine.accidental != -1 && theirs.accidental == -1) {
                    theirs.accidental = mine.accidental;
                    theirs.accBox = mine.accBox;
                    theirs.accValue = mine.accValue;
                    bOtherChanged = true;
                }
                break;
            }
        }
    } catch (const CLocExc&) {
        return false;
    }
    if (bThisChanged)
        UpdateBox(true);
    if (bOtherChanged)
        other.UpdateBox(true);
    return nMatched > 0 || nConflicts > 0;
}

int CLocStem::ResolveFlagsAndHeads(CLocStem& other, int& nWhich, const TStaveParams& params)
{
    const int S = params.staffHeight;
    for (int nTurn = 0; nTurn < 2; ++nTurn) {
        CLocStem& F = nTurn == 0 ? *this : other;
        CLocStem& G = nTurn == 0 ? other : *this;
        if (F.flagCount <= 0 || !ConflictBoxesMeet(F.stemRect, G.headsBox))
            continue;
        if (F.direction == G.direction && F.stemRect.right < G.stemRect.left &&
            G.stemRect.left < F.stemRect.right + S / 3 && G.rightHeads == 0) {
            nWhich = nTurn;
            return 1;
        }
        bool bRemoved = false;
        for (int i = G.noteCount - 1; i >= 0; --i) {
            if (G.notes[i].filledHead == 0 && ConflictBoxesMeet(G.notes[i].headBox, F.flagsBox)) {
                G.RemoveNote(i, false);
                bRemoved = true;
            }
        }
        if (G.noteCount == 0) {
            nWhich = nTurn;
            return 1;
        }
        if (bRemoved) {
            G.SortNotes();
            G.UpdateBox(true);
        }
    }
    return 0;
}

bool CLocStem::ClearCoveredAccidentals(const CLocStem& other, const TStaveParams& params)
{
    const int S = params.staffHeight;
    bool bCleared = false;
    for (int i = 0; i < noteCount; ++i) {
        CLocNote& note = notes[i];
        if (note.accidental == -1)
            continue;
        for (int j = 0; j < other.noteCount; ++j) {
            const CLocNote& theirs = other.notes[j];
            if (theirs.accidental == -1)
                continue;
            const CRect overlap = ConflictOverlap(note.accBox, theirs.accBox);
            if (!overlap.IsRectEmpty() && overlap.Width() >= S / 8 && overlap.Height() >= S / 4) {
                note.accBox = CRect();
                note.accidental = -1;
                note.accValue = 0;
                bCleared = true;
                break;
            }
        }
    }
    UpdateBox(true);
    return bCleared;
}

int CLocStem::TrimAtAccidentals(CLocStem& other, int& nThisIsLeft, const TStaveParams& params)
{
    nThisIsLeft = stemRect.left <= other.stemRect.left ? 1 : 0;
    CLocStem& L = nThisIsLeft ? *this : other;
    CLocStem& R = nThisIsLeft ? other : *this;
    if (L.headsBox.right > R.headsBox.left)
        return 0;
    const int S = params.staffHeight;
    try {
        for (int k = 0; k < R.noteCount; ++k) {
            const CLocNote& note = *R.GetNote(k);
            if (note.accidental == -1 || !ConflictBoxesMeet(note.accBox, L.stemRect))
                continue;
            const CRect acc = note.accBox;
            if (L.stemRect.top < acc.top)
                L.stemRect.bottom = acc.top;
            else
                L.stemRect.top = acc.bottom;
            if (L.stemRect.Height() < (3 * S + 2) / 4)
                return 1;
            const int nCover = (S + 4) / 8;
            for (int i = L.noteCount - 1; i >= 0; --i) {
                const CRect& head = L.GetNote(i)->headBox;
                const int centre = (head.top + head.bottom) / 2;
                const CRect covered = ConflictOverlap(head, acc);
                if (centre < L.stemRect.top || centre > L.stemRect.bottom ||
                    (!covered.IsRectEmpty() && covered.Width() >= nCover && covered.Height() >= nCover))
                    L.RemoveNote(i, false);
            }
            L.SortNotes();
            if (L.noteCount == 0)
                return 1;
            L.UpdateBox(true);
        }
    } catch (const CLocExc&) {
        return 0;
    }
    return 0;
}

bool CLocStem::ClearDotsIn(const CRect& rect)
{
    if (dots <= 0)
        return false;
    bool bChanged = false;
    for (int i = 0; i < noteCount; ++i) {
        CLocNote& note = notes[i];
        if (note.dots <= 0)
            continue;
        const CRect overlap = ConflictOverlap(note.dotsBox, rect);
        if (overlap.IsRectEmpty())
            continue;
        const int W = note.dotsBox.Width();
        if (note.dots == 1 || overlap.Width() > (3 * W + 2) / 4) {
            note.dots = 0;
            bChanged = true;
            continue;
        }
        // The dots the part outside the rectangle can hold.
        const int w = W - overlap.Width();
        const int h = note.dotsBox.Height();
        const int nLeft = ((h / 4 + w) / std::max(1, (h + 1) / 2) + 2) / 3;
        if (nLeft < note.dots) {
            note.dots = nLeft;
            bChanged = true;
        }
    }
    if (bChanged)
        DecideDots();
    return bChanged;
}

void CLocStem::AssignCrossStaffHeads(const TStaveParams&, const CLocStem& other, const TStaveParams& otherParams,
                                     bool bStaffAbove)
{
    shared = 0;
    if (noteCount < 2 || otherParams.pStaff == nullptr)
        return;
    const TStaffRecord& staff = *otherParams.pStaff;
    const int top = staff.knots[0].lineY(0) + static_cast<int>((stemRect.left - staff.leftX()) * otherParams.slope);
    const int bottom = top + otherParams.staffHeight;
    const int g = std::max(1, (otherParams.staffHeight + 4) / 8);
    SortNotes();
    // From the other staff's side; the farthest head stays.
    for (int k = 0; k < noteCount - 1; ++k) {
        CLocNote& note = *order[bStaffAbove ? k : noteCount - 1 - k];
        const int centre = (note.headBox.top + note.headBox.bottom) / 2;
        const int half = note.headBox.Height() / 2;
        if (centre < top - half || centre > bottom + half)
            continue;
        note.staffOffset = bStaffAbove ? -1 : 1;
        int nBest = -1;
        for (int j = 0; j + 1 < other.noteCount; ++j) {
            const CRect overlap = ConflictOverlap(note.headBox, other.notes[j].headBox);
            if (overlap.IsRectEmpty())
                continue;
            const int nSize = overlap.Width() + overlap.Height();
            if (nSize > nBest) {
                nBest = nSize;
                note.pitch = other.notes[j].pitch;
            }
        }
        if (nBest < 0)
            note.pitch = (g / 2 + bottom - centre) / g + 128;
    }
}

} // namespace tv
