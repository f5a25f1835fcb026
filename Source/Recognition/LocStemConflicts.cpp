// Conflicts between neighbouring note groups that claim the same ink:
// shared heads, accidentals across a stem, flags over heads, accidentals
// on one another or in a key signature, and dots that belong elsewhere.

#include "Recognition/LocExc.h"
#include "Recognition/LocMgrKeySign.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"

#include <algorithm>
#include <initializer_list>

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

// The heads two groups claim together: MatchHeads's flags by note index
// (1 matched, 2 in conflict), the counts and the matched pitches' range.
struct TSharedHeadMatch {
    int flagsThis[LOC_STEM_NOTES] = {};
    int flagsOther[LOC_STEM_NOTES] = {};
    int nMatched = 0;
    int nConflicts = 0;
    int nMinPitch = 255;
    int nMaxPitch = 0;
};

enum TSharedHeadState { sharedNothing, sharedEmptied, sharedHeads };

// Matches the heads where the two groups' heads meet and drops the shared
// ones out of sequence on either stem, again after every change (each
// repeat follows a removed head); a group left without heads ends it
// (nThisLoses names the group).
TSharedHeadState MatchSharedHeads(CLocStem& mine, CLocStem& other, TSharedHeadMatch& m, int& nThisLoses)
{
    for (;;) {
        const CRect overlap = ConflictOverlap(mine.headsBox, other.headsBox);
        if (overlap.IsRectEmpty() || !mine.MatchHeads(other, overlap, m.flagsThis, m.flagsOther, m.nMatched,
                                                      m.nConflicts, m.nMinPitch, m.nMaxPitch))
            return sharedNothing;
        const bool bMineChanged = mine.ValidateHeadSequence(m.flagsThis);
        if (bMineChanged && mine.noteCount == 0) {
            nThisLoses = 1;
            return sharedEmptied;
        }
        const bool bOtherChanged = other.ValidateHeadSequence(m.flagsOther);
        if (bOtherChanged && other.noteCount == 0) {
            nThisLoses = 0;
            return sharedEmptied;
        }
        if (!bMineChanged && !bOtherChanged)
            return sharedHeads;
    }
}

// Two groups of a single head each: a match keeps both, else the shorter
// stem goes.
int SettleSingleSharedHeads(const CLocStem& mine, const CLocStem& other, const TSharedHeadMatch& m, int& nThisLoses)
{
    if (m.nMatched > 0)
        return 0;
    nThisLoses = mine.stemRect.Height() < other.stemRect.Height() ? 1 : 0;
    return 1;
}

// The lower-ranked of two opposite groups gives up every head it shares;
// 1 when it has none left.
int DropSharedHeadsOfLowerRank(CLocStem& mine, CLocStem& other, const TSharedHeadMatch& m, bool bThisLower,
                               int& nThisLoses)
{
    CLocStem& loser = bThisLower ? mine : other;
    const int* pFlags = bThisLower ? m.flagsThis : m.flagsOther;
    nThisLoses = bThisLower ? 1 : 0;
    for (int i = loser.noteCount - 1; i >= 0; --i)
        if (pFlags[i] != 0)
            loser.RemoveNote(i, false);
    loser.SortNotes();
    if (loser.noteCount == 0)
        return 1;
    loser.UpdateBox(true);
    return 0;
}

// Two opposite stems reaching past each other: cycle by cycle the up stem
// is cut at a gap from its foot upwards and the down stem at one from its
// top downwards, and the heads are matched again after each cycle. The
// result when that settles the pair, else -1 (no stem has a gap left and
// heads are still shared).
int CutOverlappingStems(CLocStem& mine, CLocStem& other, TSharedHeadMatch& m, int S, int& nThisLoses)
{
    CLocStem& up = mine.direction == 0 ? mine : other;
    CLocStem& down = mine.direction == 0 ? other : mine;
    if (down.stemRect.top >= up.stemRect.bottom)
        return -1;
    const int c = (S + 2) / 4;
    const int upLimit = std::max(0, down.stemRect.top - c);
    const int downLimit = std::min(up.locSet->GetPageHeight() - 1, up.stemRect.bottom + c);
    for (;;) {
        bool bCut = false;
        int gapStart = 0;
        int gapEnd = 0;
        // A gap that would not shorten the stem (one found again) counts as
        // none: every cycle shortens a stem or ends the cycles.
        if (up.FindStemGap(false, up.stemRect.bottom, upLimit, up.stemRect.left, up.stemRect.right - 1, gapStart,
                           gapEnd) &&
            gapEnd < up.stemRect.bottom) {
            up.TrimStemTo(up.stemRect.top, gapEnd);
            if (up.noteCount == 0) {
                nThisLoses = &up == &mine ? 1 : 0;
                return 1;
            }
            bCut = true;
        }
        if (down.FindStemGap(false, down.stemRect.top, downLimit, down.stemRect.left, down.stemRect.right - 1,
                             gapStart, gapEnd) &&
            gapEnd > down.stemRect.top) {
            down.TrimStemTo(gapEnd, down.stemRect.bottom);
            if (down.noteCount == 0) {
                nThisLoses = &down == &mine ? 1 : 0;
                return 1;
            }
            bCut = true;
        }
        if (!bCut)
            return -1;
        const TSharedHeadState state = MatchSharedHeads(mine, other, m, nThisLoses);
        if (state != sharedHeads)
            return state == sharedEmptied ? 1 : 0;
        if (mine.noteCount == 1 && other.noteCount == 1)
            return SettleSingleSharedHeads(mine, other, m, nThisLoses);
        if (m.nMatched == 0)
            return 0;
    }
}

// Of the heads two opposite groups still share, the keeper keeps those at
// the pitch of its stem's end (the lowest matched for an up stem, the
// highest for a down stem) and the other group gives up its last one
// there.
void PartSharedHeads(CLocStem& mine, CLocStem& other, const TSharedHeadMatch& m)
{
    const bool bOtherKeeps = (other.direction == 1 && mine.noteCount > 1) || other.noteCount == 1;
    CLocStem& keeper = bOtherKeeps ? other : mine;
    CLocStem& rest = bOtherKeeps ? mine : other;
    const int* pKeeperFlags = bOtherKeeps ? m.flagsOther : m.flagsThis;
    const int* pRestFlags = bOtherKeeps ? m.flagsThis : m.flagsOther;
    const int o = keeper.direction == 1 ? m.nMaxPitch : m.nMinPitch;
    for (int i = rest.noteCount - 1; i >= 0; --i) {
        if (pRestFlags[i] != 0 && rest.notes[i].pitch == o) {
            rest.RemoveNote(i, false);
            break;
        }
    }
    for (int i = keeper.noteCount - 1; i >= 0; --i)
        if (pKeeperFlags[i] != 0 && keeper.notes[i].pitch != o)
            keeper.RemoveNote(i, false);
    for (CLocStem* pGroup : {&keeper, &rest}) {
        pGroup->SortNotes();
        pGroup->UpdateBox(true);
    }
}

// The loser of two groups of one direction keeps only its heads on its
// stem's normal side, in their stored order; 1 when all or none of them
// lie there (the whole group goes).
int KeepNormalSideHeads(CLocStem& loser)
{
    const int nNormalLeft = loser.direction == 0 ? 1 : 0;
    int nKept = 0;
    for (int i = 0; i < loser.noteCount; ++i)
        nKept += loser.notes[i].left == nNormalLeft ? 1 : 0;
    if (nKept == 0 || nKept == loser.noteCount)
        return 1;
    int k = 0;
    for (int i = 0; i < loser.noteCount; ++i)
        if (loser.notes[i].left == nNormalLeft)
            loser.notes[k++] = loser.notes[i];
    for (int i = nKept; i < loser.noteCount; ++i)
        loser.notes[i].Reset();
    loser.noteCount = nKept;
    loser.leftHeads = nNormalLeft ? nKept : 0;
    loser.rightHeads = nNormalLeft ? 0 : nKept;
    for (int i = 0; i < LOC_STEM_NOTES; ++i)
        loser.order[i] = i < nKept ? &loser.notes[i] : nullptr;
    loser.UpdateBox(true);
    return 0;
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

int CLocStem::ResolveSharedHeads(CLocStem& other, int& nThisLoses, const TStaveParams& params)
{
    try {
        TSharedHeadMatch m;
        const TSharedHeadState state = MatchSharedHeads(*this, other, m, nThisLoses);
        if (state != sharedHeads)
            return state == sharedEmptied ? 1 : 0;
        const int d = RankGroup(params, other);
        const int f = other.RankGroup(params, *this);
        if (direction == other.direction) {
            bool bThisLoses = d < f;
            if (d == f) {
                // Of equal ranks the right one of two down stems goes, the
                // left one of two up stems.
                const bool bThisRight = stemRect.left > other.stemRect.left;
                bThisLoses = direction == 1 ? bThisRight : !bThisRight;
            }
            nThisLoses = bThisLoses ? 1 : 0;
            return KeepNormalSideHeads(bThisLoses ? *this : other);
        }
        if (d != f)
            return DropSharedHeadsOfLowerRank(*this, other, m, d < f, nThisLoses);
        if (noteCount == 1 && other.noteCount == 1)
            return SettleSingleSharedHeads(*this, other, m, nThisLoses);
        if (m.nMatched == 0)
            return 0;
        const int nCut = CutOverlappingStems(*this, other, m, params.staffHeight, nThisLoses);
        if (nCut >= 0)
            return nCut;
        PartSharedHeads(*this, other, m);
        return 0;
    } catch (const CLocExc&) {
        return 0;
    }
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

bool CLocStem::CheckKeySignature(const TKeySignData& entry, int& nEntryRejected)
{
    nEntryRejected = 0;
    // A page-wide reading of three or more signs outweighs a lone head.
    const bool bKeyOutweighs =
        entry.m_bFromPageScan != 0 && entry.m_nAccidentals + entry.m_nNaturals >= 3 && noteCount == 1;
    bool bDecided = false;
    for (int i = 0; i < noteCount; ++i) {
        CLocNote& note = notes[i];
        if (note.accidental == -1 || !ConflictBoxesMeet(note.accBox, entry.m_rc))
            continue;
        // An accidental right before its head is the head's own.
        if (note.headBox.left - note.accBox.right < note.headBox.Width() && !bKeyOutweighs) {
            nEntryRejected = 1;
            return true;
        }
        note.ClearAccidental();
        bDecided = true;
    }
    if (bDecided)
        UpdateBox(true);
    return bDecided;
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
