#include "Undo/PartStaffOperations.h"

#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Undo/SystemOperations.h"

namespace tv {

namespace {

CStaff* PathStaff(const CScoreObjectPath& path)
{
    return static_cast<CStaff*>(path.m_pObjects[CScoreObjectPath::levelStaff]);
}

CPart* PathPart(const CScoreObjectPath& path)
{
    return static_cast<CPart*>(path.m_pObjects[CScoreObjectPath::levelPart]);
}

} // namespace

COpStaffIns::COpStaffIns(CPart* pPart, int nIndex, int nStaffId, int nKind)
    : m_nStaffId(nStaffId), m_nIndex(nIndex), m_nKind(nKind)
{
    FillFromPart(pPart);
}

COpStaffIns::COpStaffIns(const CScoreAtomOperation& source, int nStaffId, int nIndex, int nKind)
    : CScoreAtomOperation(source, 0), m_nStaffId(nStaffId), m_nIndex(nIndex), m_nKind(nKind)
{
    m_path.m_nIds[CScoreObjectPath::levelStaff] = 0;
}

std::unique_ptr<COperation> COpStaffIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpStaffDel(*this, m_nStaffId, m_nIndex, m_nKind));
}

BOOL COpStaffIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    CSystemManager* pManager = GetPathManager(m_path);
    if (pManager == nullptr || pManager->FindStaffById(m_nStaffId) != nullptr)
        return FALSE;
    return pManager->CreateStaff(m_nStaffId, m_nKind, m_nIndex) != nullptr;
}

COpStaffDel::COpStaffDel(CStaff* pStaff) : m_nIndex(pStaff->GetIndex()), m_nKind(pStaff->GetKind())
{
    FillFromStaff(pStaff);
}

COpStaffDel::COpStaffDel(const CScoreAtomOperation& source, int nStaffId, int nIndex, int nKind)
    : CScoreAtomOperation(source, 0), m_nIndex(nIndex), m_nKind(nKind)
{
    m_path.m_nIds[CScoreObjectPath::levelStaff] = nStaffId;
}

std::unique_ptr<COperation> COpStaffDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(
        new COpStaffIns(*this, m_path.m_nIds[CScoreObjectPath::levelStaff], m_nIndex, m_nKind));
}

BOOL COpStaffDel::Apply()
{
    if (!ResolvePath())
        return FALSE;
    CSystemManager* pManager = GetPathManager(m_path);
    if (pManager == nullptr)
        return FALSE;
    pManager->RemoveStaff(PathStaff(m_path));
    return TRUE;
}

COpStaffBase::COpStaffBase(CStaff* pStaff, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    FillFromStaff(pStaff);
}

CStaff* COpStaffBase::GetTarget()
{
    return ResolvePath() ? PathStaff(m_path) : nullptr;
}

COpPartBase::COpPartBase(CPart* pPart, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    FillFromPart(pPart);
}

CPart* COpPartBase::GetTarget()
{
    return ResolvePath() ? PathPart(m_path) : nullptr;
}

tagStaffNameAbbr GetStaffNameAbbr(const CStaff& staff)
{
    return {staff.GetOwnName(), staff.GetOwnAbbreviation()};
}

void SetStaffNameAbbr(CStaff& staff, const tagStaffNameAbbr& texts)
{
    staff.SetNameText(texts.strName);
    staff.SetAbbreviationText(texts.strAbbreviation);
}

const CScorePageList& GetPartPageList(const CPart& part)
{
    return part.GetPageList();
}

void SetPartPageList(CPart& part, const CScorePageList& pages)
{
    part.GetPageList() = pages;
}

} // namespace tv
