#include "Score/Layout/LayoutStaffRow.h"

#include "Score/Layout/LayoutPools.h"
#include "Score/Measure.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

#include <algorithm>

namespace tv {

namespace {

// The three staff groups: membership, start and end flags.
struct GroupFlags {
    int nMember;
    int nStart;
    int nEnd;
};
constexpr GroupFlags GROUPS[] = {
    {CStaff::flagBarlineGroup, CStaff::flagBarlineFirst, CStaff::flagBarlineLast},
    {CStaff::flagBracketGroup, CStaff::flagBracketFirst, CStaff::flagBracketLast},
    {CStaff::flagBraceGroup, CStaff::flagBraceFirst, CStaff::flagBraceLast},
};

// Whether the walk from pFrom (included) towards pStop (excluded) meets a
// staff with the flag, or runs out of staves first.
BOOL GroupEdgeHidden(const CStaff* pFrom, const CStaff* pStop, int nFlag, Direction direction)
{
    for (const CStaff* pStaff = pFrom; pStaff != pStop; pStaff = direction == Direction::Next
                                                                      ? pStaff->GetStaffBelow()
                                                                      : pStaff->GetStaffAbove()) {
        if (pStaff == nullptr || (pStaff->GetFlags() & nFlag) != 0)
            return TRUE;
    }
    return FALSE;
}

} // namespace

CLayoutStaffRow::CLayoutStaffRow(CStaff* pStaff, CLayoutLine* pLine, CLayoutPools& pools)
    : m_pools(pools), m_pStaff(pStaff), m_pLine(pLine),
      m_nFlags((pStaff != nullptr ? pStaff->GetFlags() : 0) | FLAG_ROW)
{
}

CLayoutStaffRow::~CLayoutStaffRow()
{
    ClearItems(FALSE);
    ClearHandles();
    ClearVelocityPoints();
    ClearTempoPoints();
}

void CLayoutStaffRow::AddMeasure(CMeasure* pMeasure)
{
    if (m_measures.empty()) {
        m_nLineSpacing = std::max(1, pMeasure->GetParam(CMeasure::paramLayoutLength2));
        m_nSpaceAbove = pMeasure->GetParam(CMeasure::paramLayoutLength0);
        m_nSpaceBelow = pMeasure->GetParam(CMeasure::paramLayoutLength1);
        m_nTopStep = pMeasure->GetTopStep();
        m_nBottomStep = pMeasure->GetBottomStep();
    }
    m_measures.push_back(pMeasure);
    pMeasure->SetSpacingUnit(m_nLineSpacing);
    m_nTopStep = std::max(m_nTopStep, pMeasure->GetTopStep());
    m_nBottomStep = std::min(m_nBottomStep, pMeasure->GetBottomStep());
}

void CLayoutStaffRow::FinishRange()
{
    if (m_nTopStep - m_nBottomStep <= 4) {
        m_nTopStep = STEP_TOP_LINE;
        m_nBottomStep = STEP_BOTTOM_LINE;
    }
}

void CLayoutStaffRow::FixGroupFlags(const CStaff* pAbove, const CStaff* pBelow)
{
    for (const GroupFlags& group : GROUPS) {
        if ((m_nFlags & group.nMember) == 0)
            continue;
        if ((m_nFlags & group.nStart) == 0
            && (pAbove == nullptr || GroupEdgeHidden(m_pStaff, pAbove, group.nStart, Direction::Previous)))
            m_nFlags |= group.nStart;
        if ((m_nFlags & group.nEnd) == 0
            && (pBelow == nullptr || GroupEdgeHidden(m_pStaff, pBelow, group.nEnd, Direction::Next)))
            m_nFlags |= group.nEnd;
    }
}

int CLayoutStaffRow::GetStaffHeight() const
{
    return (m_nTopStep - m_nBottomStep) * m_nLineSpacing / 2;
}

void CLayoutStaffRow::ScaleSpaces(double dFactor)
{
    m_nSpaceAbove = static_cast<int>(m_nSpaceAbove * dFactor);
    m_nSpaceBelow = static_cast<int>(m_nSpaceBelow * dFactor);
}

int CLayoutStaffRow::GetIndexOfStaff() const
{
    return m_pStaff != nullptr ? m_pStaff->GetIndex() : -1;
}

BOOL CLayoutStaffRow::IsOssia() const
{
    return m_pStaff != nullptr && m_pStaff->IsOssia();
}

BOOL CLayoutStaffRow::IsTablature() const
{
    return m_pStaff != nullptr && m_pStaff->IsTablature();
}

namespace {

// Frees every record of the list through the record's own release, which
// also takes the index out of the row's lists.
template <class Release>
void ReleaseAll(std::vector<int>& indices, Release release)
{
    const std::vector<int> held = indices;
    for (int nIndex : held)
        release(nIndex);
    indices.clear();
}

} // namespace

void CLayoutStaffRow::ClearItems(BOOL bKeepOrdinary)
{
    auto release = [this](int nIndex) {
        if (CDisplayItem* pItem = m_pools.items.Get(nIndex))
            pItem->ReleaseItem();
    };
    ReleaseAll(m_lyricItems, release);
    if (!bKeepOrdinary) {
        ReleaseAll(m_items, release);
        ReleaseAll(m_lineItems, release);
        m_bItemsBuilt = FALSE;
    }
}

void CLayoutStaffRow::ClearHandles()
{
    ReleaseAll(m_handles, [this](int nIndex) {
        if (CChunkHandle* pHandle = m_pools.handles.Get(nIndex))
            pHandle->Release();
    });
    m_bHandlesBuilt = FALSE;
}

void CLayoutStaffRow::ClearVelocityPoints()
{
    ReleaseAll(m_velocityPoints, [this](int nIndex) { m_pools.velocityPoints.Release(nIndex); });
    m_bVelocityBuilt = FALSE;
}

void CLayoutStaffRow::ClearTempoPoints()
{
    ReleaseAll(m_tempoPoints, [this](int nIndex) { m_pools.tempoPoints.Release(nIndex); });
    m_bTempoBuilt = FALSE;
    m_nCachedTempo = -1;
}

void CLayoutStaffRow::RemoveItemIndex(int nIndex)
{
    std::erase(m_items, nIndex);
    std::erase(m_lineItems, nIndex);
    std::erase(m_lyricItems, nIndex);
}

void CLayoutStaffRow::RemoveHandleIndex(int nIndex)
{
    std::erase(m_handles, nIndex);
}

} // namespace tv
