/*
 * Matches boxes against two pedal symbols, down and up, and hands accepted ones to the page score.
 * Each Recognize returns the feature distance cut to an integer, or -1 for no match, testing size
 * against the staff spacing first, then distance and position, and the profiles last. The profile
 * tests read m_pBuffer after each profile call, so one profile must be used up before the next is
 * built.
 */
#include "Recognition/PedalSymbol.h"

#include "Recognition/DynamicsClassifier.h"
#include "Recognition/PageScoreBuilder.h"
#include "Resources/ResourceIds.h"
#include "Score/PedalChunk.h"

namespace tv {

void CPedalSymbol::Emit(int i, CPageScoreBuilder* pBuilder, int nCursor)
{
    pBuilder->AddPedal(nCursor, GetAt(i).m_rc,
                       m_nKind == TOOL_PEDAL_DOWN ? CPedalBaseChunk::kindPed : CPedalBaseChunk::kindStar);
}

// A distance equal to the limit still passes. The callers take a negative result as no match.
double CPedalSymbol::DistanceWithinLimit(const CDynamicsClassifier& classifier) const
{
    const double d = FeatureDistance(classifier.GetFeatures(), m_reference);
    return d > m_nLimit ? -1 : d;
}

// Where no staff lines are found at the box's middle column the answer is false, so the box is not
// turned away for its position.
bool CPedalSymbol::EndsAboveStaff(const CRect& box, int nStaff) const
{
    int top = 0;
    int bottom = 0;
    int spacing = 0;
    return StaffLinesAt(nStaff, (box.left + box.right) / 2, top, bottom, spacing) && box.bottom - 1 < top;
}

CPedalPed::CPedalPed(CLocMgrSet* pSet) : CPedalSymbol(pSet)
{
    SetKind(TOOL_PEDAL_DOWN, {278, 167, 25, 13, 0, 5}, 45);
}

int CPedalPed::Recognize(const CRect& box, int nStaff, CDynamicsClassifier* pClassifier)
{
    if (pClassifier == nullptr)
        return -1;
    const int s = Spacing(nStaff);
    const int w = box.Width();
    const int h = box.Height();
    // With s = 20, a box 60 wide and 40 high passes, while one 50 high is too tall.
    if (2.9 * s > w || 1.62 * s > h || h > 2.3 * s || w > 3.8 * s)
        return -1;
    const double d = DistanceWithinLimit(*pClassifier);
    if (d < 0 || EndsAboveStaff(box, 0) || EndsAboveStaff(box, nStaff))
        return -1;
    if (!HasPedProfiles(box, s) || !OpensLowOnTheLeft(box, s))
        return -1;
    return static_cast<int>(d);
}

bool CPedalPed::HasPedProfiles(const CRect& box, int s)
{
    const int w = box.Width();
    const int h = box.Height();
    TSymbolProfile rows;
    // With s = 20 a heaviest row of 28 is too light, since 32 - 3 = 29.
    if (!RowProfile(box.left, box.top, box.right, box.bottom, rows) || 1.6 * s - 3 > rows.nMax)
        return false;
    bool bHeavyLow = false;
    // One of the lowest rows must come within 3 of the heaviest; for h = 40 these are rows 30 to
    // 39.
    for (int r = static_cast<int>(0.75 * h); r < h && !bHeavyLow; ++r)
        bHeavyLow = m_pBuffer[r] + 3 >= rows.nMax;
    if (!bHeavyLow)
        return false;

    TSymbolProfile columns;
    if (!ColumnProfile(box.left, box.top, box.right, box.bottom, columns))
        return false;
    bool bStem = false;
    // The column with the most ink must occur in the left third, for w = 66 within columns 0 to
    // 21.
    for (int c = 0; c < w / 3 && !bStem; ++c)
        bStem = m_pBuffer[c] == columns.nMax;
    if (!bStem)
        return false;
    if (columns.nMin != 0)
        return true;
    // Left to right: a gap after the last stem-high column lowers the
    // limit to a dot's height; a second gap after it is too many.
    int limit = static_cast<int>(0.9 * h);
    int lastMax = -1;
    int gaps = 0;
    bool bInGap = false;
    for (int c = 0; c < w; ++c) {
        const int count = m_pBuffer[c];
        if (count == columns.nMax) {
            lastMax = c;
            gaps = 0;
            bInGap = false;
        } else if (count == 0) {
            // bInGap makes neighbouring empty columns count as one gap, and gaps before the first
            // stem-high column are not counted. With h = 40 and s = 20 the limit drops from 36 to
            // 10.
            if (!bInGap && lastMax >= 0 && ++gaps > 1)
                return false;
            bInGap = true;
            if (lastMax >= 0)
                limit = static_cast<int>(0.5 * s);
            continue;
        }
        bInGap = false;
        if (count > limit)
            return false;
    }
    return true;
}

bool CPedalPed::OpensLowOnTheLeft(const CRect& box, int s) const
{
    const int cx = (box.left + box.right) / 2;
    // The first row, from a third of the height down, whose run from the left edge passes the
    // middle column decides. With s = 20 it may lie 3 rows above the last row but not 5; if there
    // is none, the box passes.
    for (int y = box.top + box.Height() / 3; y < box.bottom; ++y) {
        int start = 0;
        int end = 0;
        if (RowRun(box.left, y, start, end) && end - 1 > cx)
            return box.bottom - 1 - y <= 0.2 * s;
    }
    return true;
}

CPedalStar::CPedalStar(CLocMgrSet* pSet) : CPedalSymbol(pSet)
{
    SetKind(TOOL_PEDAL_UP, {227, 8, 5, 2, 0, 0}, 35);
}

int CPedalStar::Recognize(const CRect& box, int nStaff, CDynamicsClassifier* pClassifier)
{
    if (pClassifier == nullptr)
        return -1;
    const int s = Spacing(nStaff);
    const int w = box.Width();
    const int h = box.Height();
    // Without the test on s, a spacing of 0 would let a box of any size through.
    if (s <= 0 || 0.7 * s > w || 0.7 * s > h)
        return -1;
    const double d = DistanceWithinLimit(*pClassifier);
    // A box of 20 by 20 with 150 ink pixels fails, as 0.4 of its area is 160.
    if (d < 0 || pClassifier->GetInkCount() < 0.4 * w * h || EndsAboveStaff(box, 0))
        return -1;
    if (!HasStarProfiles(box, s))
        return -1;
    return static_cast<int>(d);
}

bool CPedalStar::HasStarProfiles(const CRect& box, int s)
{
    TSymbolProfile rows;
    // An empty row or one inked across the whole width rules the symbol out.
    if (!RowProfile(box.left, box.top, box.right, box.bottom, rows) || rows.nMin == 0 || rows.nMax == box.Width())
        return false;
    const int cy = box.top + box.Height() / 2;
    int start = 0;
    int end = 0;
    int x = box.left;
    if (RowRun(x, cy, start, end))
        x = end;
    if (RowRun(x, cy, start, end))
        return true;
    for (int c = start; c < end; ++c) {
        int top = 0;
        int bottom = 0;
        if (!ColumnRun(c, cy, top, bottom) && bottom - top > 2 * s)
            return false;
    }
    return true;
}

} // namespace tv
