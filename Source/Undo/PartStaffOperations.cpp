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

COpStaffBracketing::COpStaffBracketing(CStaff* pStaff, int nFlags) : m_nOld(pStaff->GetFlags()), m_nNew(nFlags)
{
    FillFromStaff(pStaff);
}

COpStaffBracketing::COpStaffBracketing(const COpStaffBracketing& source, int nOld, int nNew)
    : CScoreAtomOperation(source, 0), m_nOld(nOld), m_nNew(nNew)
{
}

std::unique_ptr<COperation> COpStaffBracketing::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpStaffBracketing(*this, m_nNew, m_nOld));
}

BOOL COpStaffBracketing::Apply()
{
    if (!ResolvePath())
        return FALSE;
    PathStaff(m_path)->SetFlags(m_nNew);
    return TRUE;
}

COpStaffDrumSet::COpStaffDrumSet(CStaff* pStaff, const PercussionMap& map)
    : m_old(pStaff->GetPercussionMap()), m_new(map)
{
    FillFromStaff(pStaff);
}

COpStaffDrumSet::COpStaffDrumSet(const COpStaffDrumSet& source, const PercussionMap& oldMap,
                                 const PercussionMap& newMap)
    : CScoreAtomOperation(source, 0), m_old(oldMap), m_new(newMap)
{
}

std::unique_ptr<COperation> COpStaffDrumSet::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpStaffDrumSet(*this, m_new, m_old));
}

BOOL COpStaffDrumSet::Apply()
{
    if (!ResolvePath())
        return FALSE;
    PathStaff(m_path)->SetPercussionMap(m_new);
    return TRUE;
}

COpStaffNameAbbr::COpStaffNameAbbr(CStaff* pStaff, const CString& strName, const CString& strAbbreviation)
    : m_strOldName(pStaff->GetOwnName()), m_strOldAbbreviation(pStaff->GetOwnAbbreviation()), m_strNewName(strName),
      m_strNewAbbreviation(strAbbreviation)
{
    FillFromStaff(pStaff);
}

COpStaffNameAbbr::COpStaffNameAbbr(const COpStaffNameAbbr& source, const CString& strOldName,
                                   const CString& strOldAbbreviation, const CString& strNewName,
                                   const CString& strNewAbbreviation)
    : CScoreAtomOperation(source, 0), m_strOldName(strOldName), m_strOldAbbreviation(strOldAbbreviation),
      m_strNewName(strNewName), m_strNewAbbreviation(strNewAbbreviation)
{
}

std::unique_ptr<COperation> COpStaffNameAbbr::CreateInverse() const
{
    return std::unique_ptr<COperation>(
        new COpStaffNameAbbr(*this, m_strNewName, m_strNewAbbreviation, m_strOldName, m_strOldAbbreviation));
}

BOOL COpStaffNameAbbr::Apply()
{
    if (!ResolvePath())
        return FALSE;
    PathStaff(m_path)->SetNameText(m_strNewName);
    PathStaff(m_path)->SetAbbreviationText(m_strNewAbbreviation);
    return TRUE;
}

COpStaffTemplate::COpStaffTemplate(CStaff* pStaff, int nIndex) : m_nOld(pStaff->GetTemplateIndex()), m_nNew(nIndex)
{
    FillFromStaff(pStaff);
}

COpStaffTemplate::COpStaffTemplate(const COpStaffTemplate& source, int nOld, int nNew)
    : CScoreAtomOperation(source, 0), m_nOld(nOld), m_nNew(nNew)
{
}

std::unique_ptr<COperation> COpStaffTemplate::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpStaffTemplate(*this, m_nNew, m_nOld));
}

BOOL COpStaffTemplate::Apply()
{
    if (!ResolvePath())
        return FALSE;
    PathStaff(m_path)->SetTemplateIndex(m_nNew);
    return TRUE;
}

COpPartName::COpPartName(CPart* pPart, const CString& strName) : m_strOld(pPart->GetName()), m_strNew(strName)
{
    FillFromPart(pPart);
}

COpPartName::COpPartName(const COpPartName& source, const CString& strOld, const CString& strNew)
    : CScoreAtomOperation(source, 0), m_strOld(strOld), m_strNew(strNew)
{
}

std::unique_ptr<COperation> COpPartName::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpPartName(*this, m_strNew, m_strOld));
}

BOOL COpPartName::Apply()
{
    if (!ResolvePath())
        return FALSE;
    PathPart(m_path)->SetNameText(m_strNew);
    return TRUE;
}

COpPartPageTemplates::COpPartPageTemplates(CPart* pPart, const CScorePageList& pages)
    : m_old(pPart->GetPageList()), m_new(pages)
{
    FillFromPart(pPart);
}

COpPartPageTemplates::COpPartPageTemplates(const COpPartPageTemplates& source, const CScorePageList& oldPages,
                                           const CScorePageList& newPages)
    : CScoreAtomOperation(source, 0), m_old(oldPages), m_new(newPages)
{
}

std::unique_ptr<COperation> COpPartPageTemplates::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpPartPageTemplates(*this, m_new, m_old));
}

BOOL COpPartPageTemplates::Apply()
{
    if (!ResolvePath())
        return FALSE;
    PathPart(m_path)->GetPageList() = m_new;
    return TRUE;
}

COpPartParam::COpPartParam(CPart* pPart, int nKind, int nValue)
    : m_nKind(nKind), m_nOld(pPart->GetParam(nKind)), m_nNew(nValue)
{
    FillFromPart(pPart);
}

COpPartParam::COpPartParam(const COpPartParam& source, int nOld, int nNew)
    : CScoreAtomOperation(source, 0), m_nKind(source.m_nKind), m_nOld(nOld), m_nNew(nNew)
{
}

std::unique_ptr<COperation> COpPartParam::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpPartParam(*this, m_nNew, m_nOld));
}

BOOL COpPartParam::Apply()
{
    if (!ResolvePath())
        return FALSE;
    PathPart(m_path)->ApplyParam(m_nKind, m_nNew);
    return TRUE;
}

} // namespace tv
