/*
 * Inserts and deletes parts and staves as atoms, and supplies the target lookup for atoms that
 * change one part or staff. Insert and delete are each other's inverse and hand over an index and
 * ids, plus the kind for a staff, rather than the object itself. Part atoms find their target by
 * index in the score, while staff atoms resolve a path of ids each time they are applied. The free
 * functions at the end read and write settings as whole values.
 */
#include "Undo/PartStaffOperations.h"

#include "Score/BarlineChunk.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Undo/SystemOperations.h"

namespace tv {

namespace {

// The ids of the part and its first staff, system, measure and barlines.
tagPartIds IdsOf(const CPart& part)
{
    // Each level down is checked, so a part with no system manager or no first system passes null
    // to ObjectIdOf instead of being dereferenced.
    const CSystemManager* pManager = part.GetSystemManager();
    const CSystem* pSystem = pManager != nullptr ? pManager->GetFirstSystem() : nullptr;
    return {part.GetObjectId(),
            ObjectIdOf(pManager != nullptr ? pManager->GetStaff(0) : nullptr),
            ObjectIdOf(pSystem),
            ObjectIdOf(pSystem != nullptr ? pSystem->GetMeasure(0) : nullptr),
            ObjectIdOf(pSystem != nullptr ? pSystem->GetLeftBarline() : nullptr),
            ObjectIdOf(pSystem != nullptr ? pSystem->GetRightBarline() : nullptr)};
}

} // namespace

COpPartIns::COpPartIns(CScore* pScore, int nIndex, int nPartId, int nStaffId, int nSystemId, int nMeasureId,
                       int nLeftBarlineId, int nRightBarlineId)
    : COpPartIns(pScore, nIndex, {nPartId, nStaffId, nSystemId, nMeasureId, nLeftBarlineId, nRightBarlineId})
{
}

COpPartIns::COpPartIns(CScore* pScore, int nIndex, const tagPartIds& ids)
    : CScoreSettingsOperation(pScore), m_nIndex(nIndex), m_ids(ids)
{
}

std::unique_ptr<COperation> COpPartIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpPartDel(m_pScore, m_nIndex, m_ids));
}

BOOL COpPartIns::Apply()
{
    // All six ids are given again, not just the part's, so that paths kept by other atoms through
    // this staff, system or measure resolve once the part is back.
    return m_pScore->InsertPartAt(m_nIndex, m_ids.nPartId, m_ids.nStaffId, m_ids.nSystemId, m_ids.nMeasureId,
                                  m_ids.nLeftBarlineId, m_ids.nRightBarlineId)
           != nullptr;
}

// The index and ids are read now, while the part exists; after Apply has removed it they could not
// be recovered for the inverse. The part must not be null.
COpPartDel::COpPartDel(CPart* pPart)
    : CScoreSettingsOperation(pPart->GetScore()), m_nIndex(pPart->GetIndex()), m_ids(IdsOf(*pPart))
{
}

COpPartDel::COpPartDel(CScore* pScore, int nIndex, const tagPartIds& ids)
    : CScoreSettingsOperation(pScore), m_nIndex(nIndex), m_ids(ids)
{
}

std::unique_ptr<COperation> COpPartDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpPartIns(m_pScore, m_nIndex, m_ids));
}

BOOL COpPartDel::Apply()
{
    const CPart* pPart = m_pScore->GetPart(m_nIndex);
    // The index alone could name another part. If the atom expects id 40 at index 2 and finds id
    // 41 there, it fails and removes nothing.
    if (pPart == nullptr || pPart->GetObjectId() != m_ids.nPartId)
        return FALSE;
    m_pScore->RemovePartAt(m_nIndex);
    return TRUE;
}

COpStaffIns::COpStaffIns(CPart* pPart, int nIndex, int nStaffId, int nKind)
    : m_nStaffId(nStaffId), m_nIndex(nIndex), m_nKind(nKind)
{
    FillFromPart(pPart);
}

COpStaffIns::COpStaffIns(const CScoreAtomOperation& source, int nStaffId, int nIndex, int nKind)
    : CScoreAtomOperation(source, 0), m_nStaffId(nStaffId), m_nIndex(nIndex), m_nKind(nKind)
{
    // The source may be a delete atom whose path ends at the staff, which does not exist until
    // this atom has run. For staff 12 the path gets 0 at this level and the 12 is kept in
    // m_nStaffId.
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
    // Staves are found by id, so a second one under the same id would make paths ambiguous; the
    // atom fails instead.
    if (pManager == nullptr || pManager->FindStaffById(m_nStaffId) != nullptr)
        return FALSE;
    return pManager->CreateStaff(m_nStaffId, m_nKind, m_nIndex) != nullptr;
}

// Index and kind are copied while the staff is alive, because the inverse needs both to create it
// again at its old place.
COpStaffDel::COpStaffDel(CStaff* pStaff) : m_nIndex(pStaff->GetIndex()), m_nKind(pStaff->GetKind())
{
    FillFromStaff(pStaff);
}

COpStaffDel::COpStaffDel(const CScoreAtomOperation& source, int nStaffId, int nIndex, int nKind)
    : CScoreAtomOperation(source, 0), m_nIndex(nIndex), m_nKind(nKind)
{
    // The reverse of what the insert does: a source filled from a part names no staff, so the id
    // is put into the path for Apply to resolve.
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
    // ResolvePath has just refreshed this pointer, so it is the staff now living under the id,
    // even if that was created again since the atom was made.
    pManager->RemoveStaff(m_path.GetStaff());
    return TRUE;
}

COpStaffBase::COpStaffBase(CStaff* pStaff, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    FillFromStaff(pStaff);
}

CStaff* COpStaffBase::GetTarget()
{
    // Resolved anew on each call. Callers should not keep the pointer between steps, since a staff
    // created again under its id may have another address, and must expect null when the path
    // leads nowhere.
    return ResolvePath() ? m_path.GetStaff() : nullptr;
}

COpPartBase::COpPartBase(CPart* pPart, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    FillFromPart(pPart);
}

CPart* COpPartBase::GetTarget()
{
    return ResolvePath() ? m_path.GetPart() : nullptr;
}

tagStaffNameAbbr GetStaffNameAbbr(const CStaff& staff)
{
    return {staff.GetOwnName(), staff.GetOwnAbbreviation()};
}

void SetStaffNameAbbr(CStaff& staff, const tagStaffNameAbbr& texts)
{
    // Both texts are written together, so changing only one means starting from the pair
    // GetStaffNameAbbr returns.
    staff.SetNameText(texts.strName);
    staff.SetAbbreviationText(texts.strAbbreviation);
}

tagVoiceInstrumentSettings GetStaffVoiceSettings(const CStaff& staff, int nVoice)
{
    return staff.GetVoiceSettings(nVoice);
}

void SetStaffVoiceSettings(CStaff& staff, int nVoice, const tagVoiceInstrumentSettings& settings)
{
    staff.SetVoiceSettings(nVoice, settings);
}

const CScorePageList& GetPartPageList(const CPart& part)
{
    // Callers get a reference, not a copy: an atom that wants the old pages for undo must copy
    // them before SetPartPageList overwrites the list.
    return part.GetPageList();
}

void SetPartPageList(CPart& part, const CScorePageList& pages)
{
    part.GetPageList() = pages;
}

} // namespace tv
