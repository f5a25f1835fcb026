// The stems that two staves share: a stem reaching towards the staff above
// or below gets a copy there, so that both staves' head searches see it,
// and once the heads are known exactly one copy stays.

#include "Recognition/LocMgrSet.h"

#include "Mac/MacMFC/Box.h"
#include "Recognition/LocExc.h"
#include "Recognition/StaffTable.h"

#include <algorithm>

namespace tv {

namespace {

// Two copies whose heads overlap by less than this, per mille of the
// smaller head, disagree about the heads.
constexpr int CROSS_STAFF_SAME_HEAD_PER_MILLE = 750;

const TStaffRecord& CrossStaffRecord(const TStaveParams& params)
{
    if (params.pStaff == nullptr)
        throw CLocExc_BadStaveParams();
    return *params.pStaff;
}

// The staff's top line at column x, along the first knot's line and the
// staff's slope, and its bottom line a staff height below.
int CrossStaffTopAt(const TStaveParams& params, int x)
{
    const TStaffRecord& staff = CrossStaffRecord(params);
    return static_cast<int>((x - staff.leftX()) * params.slope) + staff.knots[0].lineY(0);
}

int CrossStaffBottomAt(const TStaveParams& params, int x)
{
    return CrossStaffTopAt(params, x) + params.staffHeight;
}

bool IsOssiaStaff(const TStaveParams& params)
{
    return CrossStaffRecord(params).ossiaMark() != 0;
}

bool HasSplitFlag(const TStaveParams& params, int32_t nFlag)
{
    return (CrossStaffRecord(params).splitFlags() & nFlag) != 0;
}

// An ossia staff takes a copy only where it runs over the whole stem.
bool OssiaSpansStem(const TStaveParams& params, const CLocStem& stem)
{
    const TStaffRecord& staff = CrossStaffRecord(params);
    return stem.stemRect.left >= staff.leftX() && staff.rightX() >= stem.stemRect.right;
}

bool CrossStaffBoxesMeet(const CRect& a, const CRect& b)
{
    return BoxOverlapArea(XYWHFromRect(a), XYWHFromRect(b)) > 0;
}

// A copy for the staff above when the stem reaches past the gap's middle
// and stays in the upper half of its own staff or comes within half a
// staff height of the staff above.
void CopyStemUp(const CLocStaveData& from, CLocStem& stem, CLocStaveData& to)
{
    const int x = stem.stemRect.left;
    const int bottomU = CrossStaffBottomAt(to.params, x);
    const int topS = CrossStaffTopAt(from.params, x);
    if (stem.stemRect.top < (bottomU + topS + 1) / 2 &&
        (stem.stemRect.bottom < topS + from.params.staffHeight / 2 ||
         stem.stemRect.top < bottomU + to.params.staffHeight / 2))
        to.InsertStemSorted(stem);
}

// A copy for the staff below when the stem reaches three tenths of the gap
// down and stays in the lower half of its own staff or comes within half a
// staff height of the staff below.
void CopyStemDown(const CLocStaveData& from, CLocStem& stem, CLocStaveData& to)
{
    const int x = stem.stemRect.left;
    const int bottomS = CrossStaffBottomAt(from.params, x);
    const int topD = CrossStaffTopAt(to.params, x);
    if (bottomS + (3 * (topD - bottomS) + 5) / 10 < stem.stemRect.bottom &&
        (stem.stemRect.top > bottomS - from.params.staffHeight / 2 ||
         stem.stemRect.bottom > topD - to.params.staffHeight / 2))
        to.InsertStemSorted(stem);
}

// Rows from top to bottom inclusive: (2 top + height - 1) / 2.
int CrossStaffCentreY(const CRect& rect)
{
    return (rect.top + rect.bottom - 1) / 2;
}

int CrossStaffCentreX(const CRect& rect)
{
    return (rect.left + rect.right - 1) / 2;
}

} // namespace

void CLocMgrSet::CopyStemsToNeighbourStaves()
{
    NotePass("CopyStemsToNeighbourStaves");
    const int nStaves = GetStaveCount();
    auto params = [&](int i) -> const TStaveParams& { return m_staves[i]->params; };
    // From staff s up past the staves that only continue a system cut at a
    // white gap; -1 when the walk leaves the page.
    auto skipSplitAbove = [&](int u) {
        if (u > 0 && HasSplitFlag(params(u), STAFF_SPLIT_LEFT_BOTTOM))
            while (u >= 0 && HasSplitFlag(params(u), STAFF_SPLIT_LEFT))
                --u;
        return u;
    };
    // The last staff as the bottom of a system's left part takes no copy.
    auto lastIsSplitBottom = [&](int d) {
        return d == nStaves - 1 && HasSplitFlag(params(d), STAFF_SPLIT_LEFT_BOTTOM) &&
               HasSplitFlag(params(d), STAFF_SPLIT_LEFT);
    };
    for (int s = 0; s < nStaves; ++s) {
        CLocStaveData& data = *m_staves[s];
        if (data.params.pStaff == nullptr)
            continue;
        const bool bOssia = IsOssiaStaff(data.params);
        for (int i = 0; i < data.stemCount; ++i) {
            CLocStem& S = data.stems[i];
            if (S.shared)
                continue;
            try {
                if (s > 0) {
                    int u = s - 1;
                    if (bOssia) {
                        while (u >= 0 && IsOssiaStaff(params(u)))
                            --u;
                        if (u >= 0)
                            u = skipSplitAbove(u);
                        if (u >= 0)
                            CopyStemUp(data, S, *m_staves[u]);
                    } else {
                        u = skipSplitAbove(u);
                        for (; u >= 0; --u) {
                            const bool bOssiaU = IsOssiaStaff(params(u));
                            if (!bOssiaU || OssiaSpansStem(params(u), S))
                                CopyStemUp(data, S, *m_staves[u]);
                            if (!bOssiaU)
                                break;
                        }
                    }
                }
                if (s < nStaves - 1) {
                    int d = s + 1;
                    if (bOssia) {
                        while (d < nStaves - 1 && IsOssiaStaff(params(d)))
                            ++d;
                        if (!lastIsSplitBottom(d) && !IsOssiaStaff(params(d)))
                            CopyStemDown(data, S, *m_staves[d]);
                    } else if (!lastIsSplitBottom(d)) {
                        for (; d < nStaves; ++d) {
                            const bool bOssiaD = IsOssiaStaff(params(d));
                            if ((!bOssiaD || OssiaSpansStem(params(d), S)) &&
                                !HasSplitFlag(params(d), STAFF_SPLIT_RIGHT_TOP))
                                CopyStemDown(data, S, *m_staves[d]);
                            if (!bOssiaD)
                                break;
                        }
                    }
                }
            } catch (const CLocExc&) {
                // A neighbour without its record takes no copy.
            }
        }
    }
}

int CLocMgrSet::ChooseCopyToRemove(int nUpper, int i, int nLower, int j)
{
    CLocStaveData& upper = *GetStaveData(nUpper);
    CLocStaveData& lower = *GetStaveData(nLower);
    const CLocStem& U = *upper.GetStem(i);
    const CLocStem& L = *lower.GetStem(j);
    if (!U.shared || !L.shared || U.stemRect != L.stemRect || U.noteCount != L.noteCount)
        return -1;
    if (U.noteCount == 1 && L.noteCount == 1) {
        if (upper.BoxTouchesStaff(XYWHFromRect(U.notes[0].headBox)))
            return nLower;
        if (lower.BoxTouchesStaff(XYWHFromRect(L.notes[0].headBox)))
            return nUpper;
    }
    const TBox peaksU = XYWHFromRect(U.sidePeaksBox);
    const TBox peaksL = XYWHFromRect(L.sidePeaksBox);
    if (peaksU.width > 0 && peaksU.height > 0 && peaksL.width > 0 && peaksL.height > 0) {
        const bool bUpperReachesDown = lower.BoxTouchesStaff(peaksU);
        const bool bLowerReachesUp = upper.BoxTouchesStaff(peaksL);
        if (bUpperReachesDown && !bLowerReachesUp)
            return nUpper;
        if (!bUpperReachesDown && bLowerReachesUp)
            return nLower;
    }
    const int m = GetGapMidY(nUpper, U.stemRect.left);
    if (U.noteCount == 0)
        return nUpper;
    int nAbove = 0;
    int nBelow = 0;
    for (int k = 0; k < U.noteCount; ++k) {
        const TBox a = XYWHFromRect(U.notes[k].headBox);
        const TBox c = XYWHFromRect(L.notes[k].headBox);
        const int nSmaller = std::max(1, std::min(a.width * a.height, c.width * c.height));
        if (BoxOverlapArea(a, c) * 1000 / nSmaller < CROSS_STAFF_SAME_HEAD_PER_MILLE)
            return upper.VerticalGapToStaff(peaksU) > lower.VerticalGapToStaff(peaksL) ? nUpper : nLower;
        if ((2 * a.y + a.height - 1) / 2 <= m)
            ++nAbove;
        else
            ++nBelow;
    }
    return nAbove > nBelow ? nLower : nUpper;
}

void CLocMgrSet::ReconcileStems()
{
    NotePass("ReconcileStems");
    RemoveStemsWithoutHeads();
    // Where both copies of a stem found the same heads, one goes now.
    for (int s = 0; s + 1 < GetStaveCount(); ++s) {
        CLocStaveData& data = *m_staves[s];
        CLocStaveData& next = *m_staves[s + 1];
        for (int i = 0; i < data.stemCount;) {
            bool bRemoved = false;
            if (data.stems[i].shared) {
                for (int j = 0; j < next.stemCount;) {
                    const int r = ChooseCopyToRemove(s, i, s + 1, j);
                    if (r == s) {
                        RemoveStem(s, i);
                        bRemoved = true;
                        break;
                    }
                    if (r == s + 1)
                        RemoveStem(s + 1, j);
                    else
                        ++j;
                }
            }
            if (!bRemoved)
                ++i;
        }
    }
    SplitNoteGroups();
    ResolveOverlappingStems();
    if (GetStaveCount() > 1)
        ResolveStemsBetweenStaves();
    m_beam.FixMinorityEnds();
    RemoveRejectedStems();
}

namespace {

// Which of two copies of a stem between staves p (above) and c stays, by
// where the lower staff's copy O and its heads lie between the staves and
// by the side peaks of both copies (P the upper staff's copy).
bool UpperCopyStays(const CLocStem& O, const CLocStem& P, const TStaveParams& upper, const TStaveParams& lower)
{
    const int X = CrossStaffCentreX(O.box);
    const int A = CrossStaffBottomAt(upper, X) - O.box.top;
    const int B = O.box.bottom - CrossStaffTopAt(lower, X);
    if (A > 0 || B > 0)
        return !(A < B);
    const int x = O.stemRect.left;
    const int bottomP = CrossStaffBottomAt(upper, x);
    const int topC = CrossStaffTopAt(lower, x);
    const int gap = topC - bottomP;
    const int q = gap / 4;
    const int cy = CrossStaffCentreY(O.headsBox);
    const int mid = (bottomP + topC + 1) / 2;
    if (cy < bottomP + q)
        return true;
    if (cy >= topC - q)
        return false;
    if (O.sidePeaks <= 0)
        return P.sidePeaks > 0 || !(cy > mid);
    if (P.sidePeaks <= 0)
        return false;
    const int h = lower.staffHeight / 2;
    CRect both;
    both.UnionRect(O.sidePeaksBox, P.sidePeaksBox);
    if (both.bottom < topC - h)
        return true;
    if (both.top > bottomP + h)
        return false;
    if (topC - O.sidePeaksBox.bottom <= P.sidePeaksBox.top - h / 2 - bottomP)
        return false;
    if (P.sidePeaksBox.top - bottomP <= topC - h / 2 - O.sidePeaksBox.bottom)
        return true;
    const int z = (gap + 1) / 2;
    if (O.stemRect.bottom < bottomP + z)
        return true;
    if (O.stemRect.top > topC - z)
        return false;
    const int e = h / 4;
    if (O.sidePeaksBox.bottom > P.sidePeaksBox.bottom + e && cy > mid)
        return false;
    if (P.sidePeaksBox.top < O.sidePeaksBox.top - e && cy < mid)
        return true;
    if (O.sidePeaks == 1)
        return !(P.sidePeaks == 1 && O.headsBox.top - bottomP >= topC - O.headsBox.bottom);
    if (P.sidePeaks == 1)
        return false;
    // The spacing of the peaks: the copy with the closer peaks stays.
    const int pitchO = O.sidePeaksBox.Height() / (O.sidePeaks - 1);
    const int pitchP = P.sidePeaksBox.Height() / (P.sidePeaks - 1);
    return !(pitchO < pitchP);
}

} // namespace

void CLocMgrSet::ResolveStemsBetweenStaves()
{
    NotePass("ResolveStemsBetweenStaves");
    const int nStaves = GetStaveCount();
    for (int c = 1; c < nStaves; ++c) {
        CLocStaveData& lower = *m_staves[c];
        try {
            int p = c - 1;
            if (IsOssiaStaff(lower.params))
                while (p >= 0 && IsOssiaStaff(m_staves[p]->params))
                    --p;
            if (p >= 0 && HasSplitFlag(m_staves[p]->params, STAFF_SPLIT_LEFT_BOTTOM))
                while (p >= 0 && HasSplitFlag(m_staves[p]->params, STAFF_SPLIT_LEFT))
                    --p;
            if (p < 0)
                continue;
            CLocStaveData& upper = *m_staves[p];
            // The copies both staves still hold: one stays.
            int k = 0;
            for (int o = 0; o < lower.stemCount;) {
                if (k > 0)
                    --k;
                CLocStem& O = lower.stems[o];
                bool bORemoved = false;
                while (O.shared && k < upper.stemCount) {
                    CLocStem& P = upper.stems[k];
                    if (P.stemRect.right < O.stemRect.left)
                        break;
                    if (!P.shared || !CrossStaffBoxesMeet(P.stemRect, O.stemRect)) {
                        ++k;
                        continue;
                    }
                    // A tenuto at the other copy's side peaks is a piece of a ledger line.
                    while (P.sidePeaks > 0 && O.ClearTenutoMarksIn(P.sidePeaksBox, lower.params)) {
                    }
                    while (O.sidePeaks > 0 && P.ClearTenutoMarksIn(O.sidePeaksBox, upper.params)) {
                    }
                    if (UpperCopyStays(O, P, upper.params, lower.params)) {
                        P.AssignCrossStaffHeads(upper.params, O, lower.params, false);
                        RemoveStem(c, o);
                        bORemoved = true;
                    } else {
                        O.AssignCrossStaffHeads(lower.params, P, upper.params, true);
                        RemoveStem(p, k);
                    }
                    break;
                }
                if (!bORemoved)
                    ++o;
            }
            // Groups of the two staves that still claim the same heads.
            k = 0;
            for (int o = 0; o < lower.stemCount;) {
                k = std::max(0, k - 2);
                CLocStem& O = lower.stems[o];
                bool bORemoved = false;
                while (k < upper.stemCount) {
                    CLocStem& P = upper.stems[k];
                    if (P.box.right < O.box.left)
                        break;
                    int nThisLoses = 0;
                    if (O.ResolveSharedHeads(P, nThisLoses, lower.params) == 1) {
                        if (nThisLoses == 1) {
                            RemoveStem(c, o);
                            bORemoved = true;
                            break;
                        }
                        RemoveStem(p, k);
                        continue;
                    }
                    if (CrossStaffBoxesMeet(O.headsBox, P.headsBox) || CrossStaffBoxesMeet(O.stemRect, P.headsBox) ||
                        CrossStaffBoxesMeet(O.headsBox, P.stemRect)) {
                        RemoveStem(c, o);
                        bORemoved = true;
                        break;
                    }
                    ++k;
                }
                if (!bORemoved)
                    ++o;
            }
        } catch (const CLocExc&) {
            // The next staff follows.
        }
    }
}

} // namespace tv
