#include "Undo/SystemOperations.h"

#include "Score/BarlineChunk.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"

namespace tv {

CSystemManager* GetPathManager(const CScoreObjectPath& path)
{
    const auto* pPart = static_cast<CPart*>(path.m_pObjects[CScoreObjectPath::levelPart]);
    return pPart != nullptr ? pPart->GetSystemManager() : nullptr;
}

namespace {

CSystem* PathSystem(const CScoreObjectPath& path)
{
    return static_cast<CSystem*>(path.m_pObjects[CScoreObjectPath::levelSystem]);
}

} // namespace

COpSystemIns::COpSystemIns(CPart* pPart, int nSystemId, int nBarlineId, int nIndex, BOOL bTakeRight)
    : m_nSystemId(nSystemId), m_nBarlineId(nBarlineId), m_nIndex(nIndex), m_bTakeRight(bTakeRight)
{
    FillFromPart(pPart);
}

COpSystemIns::COpSystemIns(const CScoreAtomOperation& source, int nSystemId, int nBarlineId, int nIndex,
                           BOOL bTakeRight)
    : CScoreAtomOperation(source, 0), m_nSystemId(nSystemId), m_nBarlineId(nBarlineId), m_nIndex(nIndex),
      m_bTakeRight(bTakeRight)
{
    m_path.m_nIds[CScoreObjectPath::levelSystem] = 0;
}

std::unique_ptr<COperation> COpSystemIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpSystemDel(*this, m_nSystemId, m_nBarlineId, m_nIndex, m_bTakeRight));
}

BOOL COpSystemIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    CSystemManager* pManager = GetPathManager(m_path);
    return pManager != nullptr && pManager->CreateSystem(m_nSystemId, m_nBarlineId, m_nIndex, m_bTakeRight) != nullptr;
}

COpSystemDel::COpSystemDel(CSystem* pSystem, BOOL bFlag)
    : m_nIndex(pSystem->GetIndex()), m_nBarlineId(0), m_bFlag(bFlag)
{
    FillFromSystem(pSystem, TRUE);
    const CBarlineChunk* pBarline = bFlag ? pSystem->GetLeftBarline() : pSystem->GetRightBarline();
    m_nBarlineId = pBarline != nullptr ? pBarline->GetObjectId() : 0;
}

COpSystemDel::COpSystemDel(const CScoreAtomOperation& source, int nSystemId, int nBarlineId, int nIndex, BOOL bFlag)
    : CScoreAtomOperation(source, 0), m_nIndex(nIndex), m_nBarlineId(nBarlineId), m_bFlag(bFlag)
{
    m_path.m_nIds[CScoreObjectPath::levelSystem] = nSystemId;
}

std::unique_ptr<COperation> COpSystemDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpSystemIns(
        *this, m_path.m_nIds[CScoreObjectPath::levelSystem], m_nBarlineId, m_nIndex, m_bFlag));
}

BOOL COpSystemDel::Apply()
{
    if (!ResolvePath())
        return FALSE;
    CSystemManager* pManager = GetPathManager(m_path);
    if (pManager == nullptr)
        return FALSE;
    return pManager->RemoveSystem(PathSystem(m_path), m_bFlag, nullptr) != nullptr;
}

COpSystemFavSysParam::COpSystemFavSysParam(CSystem* pSystem, int nKind, int nValue)
    : m_nKind(nKind), m_nOld(pSystem->GetLayoutParam(nKind)), m_nNew(nValue)
{
    FillFromSystem(pSystem, TRUE);
}

COpSystemFavSysParam::COpSystemFavSysParam(const COpSystemFavSysParam& source, int nOld, int nNew)
    : CScoreAtomOperation(source, 0), m_nKind(source.m_nKind), m_nOld(nOld), m_nNew(nNew)
{
}

std::unique_ptr<COperation> COpSystemFavSysParam::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpSystemFavSysParam(*this, m_nNew, m_nOld));
}

BOOL COpSystemFavSysParam::Apply()
{
    if (!ResolvePath())
        return FALSE;
    PathSystem(m_path)->SetLayoutParam(m_nKind, m_nNew);
    return TRUE;
}

COpSystemResize::COpSystemResize(CSystem* pSystem, int nWidth)
    : CScoreAtomOperation(MERGE_KEY), m_nOld(pSystem->GetWidth()), m_nNew(nWidth)
{
    FillFromSystem(pSystem, TRUE);
}

COpSystemResize::COpSystemResize(const COpSystemResize& source, int nOld, int nNew)
    : CScoreAtomOperation(source, MERGE_KEY), m_nOld(nOld), m_nNew(nNew)
{
}

std::unique_ptr<COperation> COpSystemResize::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpSystemResize(*this, m_nNew, m_nOld));
}

BOOL COpSystemResize::Apply()
{
    if (!ResolvePath())
        return FALSE;
    PathSystem(m_path)->SetWidth(m_nNew);
    return TRUE;
}

BOOL COpSystemResize::CanMerge(const COperation& later) const
{
    const auto* pLater = dynamic_cast<const COpSystemResize*>(&later);
    return pLater != nullptr && IsSameTarget(*pLater) && pLater->m_nOld == m_nNew;
}

BOOL COpSystemResize::Merge(std::unique_ptr<COperation> later)
{
    m_nNew = static_cast<const COpSystemResize&>(*later).m_nNew;
    return TRUE;
}

COpSystemSetMultiRest::COpSystemSetMultiRest(CSystem* pSystem, int nCount)
    : m_nOld(pSystem->GetMultiRest()), m_nNew(nCount)
{
    FillFromSystem(pSystem, TRUE);
}

COpSystemSetMultiRest::COpSystemSetMultiRest(const COpSystemSetMultiRest& source, int nOld, int nNew)
    : CScoreAtomOperation(source, 0), m_nOld(nOld), m_nNew(nNew)
{
}

std::unique_ptr<COperation> COpSystemSetMultiRest::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpSystemSetMultiRest(*this, m_nNew, m_nOld));
}

BOOL COpSystemSetMultiRest::Apply()
{
    if (!ResolvePath())
        return FALSE;
    PathSystem(m_path)->SetMultiRest(m_nNew);
    return TRUE;
}

COpSwapMeasures::COpSwapMeasures(CStaff* pStaffA, CSystem* pSystemA, CStaff* pStaffB, CSystem* pSystemB)
{
    FillFromStaff(pStaffA);
    FillFromSystem(pSystemA, FALSE);
    FillFromStaff(pStaffB, m_second);
    FillFromSystem(pSystemB, FALSE, m_second);
}

COpSwapMeasures::COpSwapMeasures(const COpSwapMeasures& source) : CScoreAtomOperation(source, 0)
{
    m_second = source.m_second;
    m_second.m_nIds[CScoreObjectPath::levelPart] = source.m_path.m_nIds[CScoreObjectPath::levelPart];
}

std::unique_ptr<COperation> COpSwapMeasures::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpSwapMeasures(*this));
}

BOOL COpSwapMeasures::Apply()
{
    // The second path starts out filled from live objects, like the first.
    const BOOL bCaptured = m_bCacheValid;
    if (!ResolvePath() || (!bCaptured && !m_second.Resolve(GetRoot(), 0)))
        return FALSE;
    CSystemManager* pManager = GetPathManager(m_path);
    if (pManager == nullptr)
        return FALSE;
    auto* pStaffA = static_cast<CStaff*>(m_path.m_pObjects[CScoreObjectPath::levelStaff]);
    auto* pStaffB = static_cast<CStaff*>(m_second.m_pObjects[CScoreObjectPath::levelStaff]);
    pManager->SwapMeasures(pStaffA, pManager->IndexOfSystem(PathSystem(m_path)), pStaffB,
                           pManager->IndexOfSystem(PathSystem(m_second)));
    return TRUE;
}

} // namespace tv
