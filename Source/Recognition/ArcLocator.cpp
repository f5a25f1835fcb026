/*
 * Runs the arc and tuplet search over one page and owns the records it finds. LocatePage takes
 * beam tuplets first, then selects each staff in turn and scans the band around it, and cleans up
 * once the whole page is known. SelectStaff sets the current staff and its parameters, which the
 * band and the searches read, so it must come before them. RemoveClosedArcs compares arcs across
 * staves, which is why it waits for the last band.
 */
#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/RecogList.h"
#include "Recognition/RunLengthImage.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// Ends closer than this close a loop with their mirror arc.
constexpr double CLOSED_ARC_DISTANCE = 10.0;

double ArcEndDistance(const POINT& a, const POINT& b)
{
    // The caller's test is strict: ends at (100, 50) and (106, 58) are exactly 10 apart and do not
    // count as close.
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

} // namespace

CArcLocator::CArcLocator(CRunLengthImage* pRunImage, CLocMgrSet* pSet) : m_pRunImage(pRunImage), m_pSet(pSet) {}

CArcLocator::~CArcLocator()
{
    Clear();
}

void CArcLocator::Clear()
{
    m_arcs.clear();
    m_tuplets.clear();
    m_endings.clear();
}

void CArcLocator::AddArc(const CArcheInfo& arc)
{
    // Each arc has its own allocation, so a reference from GetArc survives growth of the list and
    // the removal of other arcs.
    m_arcs.push_back(std::make_unique<CArcheInfo>(arc));
}

void CArcLocator::RemoveArc(int i)
{
    m_arcs.erase(m_arcs.begin() + i);
}

const TStaveParams& CArcLocator::StaffParams(int i) const
{
    return m_pSet->GetStaveData(i)->params;
}

int CArcLocator::PageWidth() const
{
    return m_pRunImage->GetWidth();
}

int CArcLocator::PageHeight() const
{
    return m_pRunImage->GetHeight();
}

void CArcLocator::LocatePage(TRecogPageInfo*, TStaffTable& table, BYTE* const*)
{
    m_pStaffTable = &table;
    const bool bTuplets = RecogSettingBool(SETTING_RECOGNIZE_TUPLETS);
    const int nStaves = std::clamp<int>(table.staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    if (bTuplets)
        FindBeamTuplets();
    for (int i = 0; i < nStaves; ++i) {
        SelectStaff(table, i);
        // A staff the pipeline set no parameters up for has no sizes to
        // search by.
        if (m_params.valid == 0 || m_params.pStaff == nullptr)
            continue;
        ScanStaffBand(GetStaffBand());
        FindShortTies();
    }
    if (bTuplets)
        FindBracketsBesideNumbers();
    RemoveClosedArcs();
    if (bTuplets && m_tupletPasses.complete) {
        for (const auto& pTuplet : m_tuplets) {
            if (pTuplet->HasBothHalves())
                continue;
            // The bracket line is traced with its own staff's sizes.
            SelectStaff(table, pTuplet->staff);
            m_tupletPasses.complete(*pTuplet, m_params);
        }
    }
    // Runs after the completion pass, so brackets that have just gained their second half count
    // too.
    RemoveArcsUnderBrackets();
}

void CArcLocator::SelectStaff(TStaffTable& table, int i)
{
    m_pStaffTable = &table;
    m_nStaffCount = std::clamp<int>(table.staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    m_nCurrentStaff = i;
    // A copy: later changes to the set's block do not reach m_params until the staff is selected
    // again.
    m_params = m_pSet->GetOrCreateStaveData(i)->params;
    m_pStaff = m_params.pStaff != nullptr ? m_params.pStaff : &table.records[i];
}

CRect CArcLocator::GetStaffBand() const
{
    const TStaffRecord& staff = *m_pStaff;
    const int x = staff.leftX();
    const int H = m_params.staffHeight;
    const int top = TopAt(x);
    const int i = m_nCurrentStaff;
    CRect band(staff.leftX(), 0, staff.rightX(), 0);
    if (i == 0 || staff.splitFlags() != 0) {
        band.top = std::max(0, top - 2 * H);
    } else {
        const TStaveParams& previous = StaffParams(i - 1);
        // Halfway between the previous staff's bottom line and this top line: with tops at 200 and
        // 300 and a height of 40, (200 + 40 + 300) / 2 = 270.
        band.top = (SpannerTopLineAt(previous, x) + previous.staffHeight + top) / 2;
    }
    if (i + 1 < m_nStaffCount && m_pStaffTable->records[i + 1].splitFlags() == 0)
        band.bottom = (SpannerTopLineAt(StaffParams(i + 1), x) + top + H) / 2;
    else
        band.bottom = std::min(top + 3 * H, PageHeight());
    // The fallback bottom is 3H because it is measured from the top line, which leaves 2H below
    // the bottom line.
    return band;
}

bool CArcLocator::RemoveClosedArcs()
{
    bool bRemoved = false;
    // The index advances only when arc i stays, since a removal moves the next arc into its place.
    for (int i = 0; i < GetArcCount();) {
        const CArcheInfo& arc = GetArc(i);
        if (arc.IsHairpin()) {
            ++i;
            continue;
        }
        // Rows grow downwards, so a bottom smaller than the top line's y puts the whole arc above
        // the staff.
        const bool bStray = arc.m_nStaff == 0 && arc.m_nCurveDown != 0 &&
                            arc.m_bounds.bottom < SpannerTopLineAt(StaffParams(0), arc.m_bounds.left);
        bool bPairGone = false;
        for (int j = i + 1; j < GetArcCount();) {
            const CArcheInfo& other = GetArc(j);
            if (other.IsHairpin() || (other.m_nCurveDown != 0) == (arc.m_nCurveDown != 0)) {
                ++j;
                continue;
            }
            if (bStray) {
                // An upward arc over the stray one, within its span.
                if (other.m_bounds.bottom < arc.m_bounds.bottom && other.m_bounds.left > arc.m_first.x &&
                    other.m_bounds.right < arc.m_second.x) {
                    RemoveArc(j);
                    bRemoved = true;
                    continue;
                }
            } else if (ArcEndDistance(arc.m_first, other.m_first) < CLOSED_ARC_DISTANCE ||
                       ArcEndDistance(arc.m_second, other.m_second) < CLOSED_ARC_DISTANCE) {
                // The later index goes first; removing i before it would shift j onto the wrong
                // arc. After that arc is gone, so the loop must end here.
                RemoveArc(j);
                RemoveArc(i);
                bRemoved = bPairGone = true;
                break;
            }
            ++j;
        }
        if (bPairGone)
            continue;
        // The stray arc goes last, because its bounds and ends were needed to test the others.
        if (bStray) {
            RemoveArc(i);
            bRemoved = true;
            continue;
        }
        ++i;
    }
    return bRemoved;
}

} // namespace tv
