#include "Undo/NoteOperations.h"

#include "Score/NoteChunk.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/VerticalEventChunk.h"

namespace tv {

namespace {


// Fills measure, event and stem levels of the path from a live stem.
void FillFromStem(CDurationChunk* pStem, CScoreObjectPath& path)
{
    CVerticalEventChunk* pEvent = pStem->GetVerticalEvent();
    CScoreAtomOperation::FillFromMeasure(pStem->GetMeasure(), path);
    path.m_nIds[CScoreObjectPath::levelChunk] = ObjectIdOf(pEvent);
    path.m_pObjects[CScoreObjectPath::levelChunk] = static_cast<CChunk*>(pEvent);
    path.m_nIds[CScoreObjectPath::levelStem] = pStem->GetObjectId();
    path.m_pObjects[CScoreObjectPath::levelStem] = static_cast<CChunk*>(pStem);
}

void CopyStemLevels(const CScoreObjectPath& from, CScoreObjectPath& to)
{
    for (int nLevel = CScoreObjectPath::levelPart; nLevel <= CScoreObjectPath::levelStem; ++nLevel)
        to.m_nIds[nLevel] = from.m_nIds[nLevel];
}

} // namespace

COpNoteBase::COpNoteBase(CNoteBaseChunk* pHead, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    // Any stem kind: a path without the stem's levels resolves nowhere
    // once the stem has been re-created.
    if (CDurationChunk* pStem = pHead->GetStem())
        FillFromStem(pStem, m_path);
    SetPathLevel(CScoreObjectPath::levelNote, pHead->GetObjectId(), static_cast<CChunk*>(pHead));
    SetDepth(DEPTH_NOTE);
}

COpNoteBase::COpNoteBase(const CScoreAtomOperation& source, int nMergeKey) : CScoreAtomOperation(source, nMergeKey)
{
    SetDepth(DEPTH_NOTE);
}

CNoteBaseChunk* COpNoteBase::GetHead()
{
    if (!ResolvePath())
        return nullptr;
    return TagCast<CNoteBaseChunk>(static_cast<CChunk*>(GetPathObject(CScoreObjectPath::levelNote)));
}

COpNoteIns::COpNoteIns(CDurationChunk* pStem, int nId)
{
    FillFromStem(pStem, m_path);
    SetPathLevel(CScoreObjectPath::levelNote, nId, nullptr);
    SetDepth(DEPTH_STEM);
}

COpNoteIns::COpNoteIns(const CScoreAtomOperation& source) : CScoreAtomOperation(source, 0)
{
    SetDepth(DEPTH_STEM);
}

std::unique_ptr<COperation> COpNoteIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpNoteDel(*this));
}

BOOL COpNoteIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pChunk = static_cast<CChunk*>(GetPathObject(CScoreObjectPath::levelStem));
    const int nId = GetPath().m_nIds[CScoreObjectPath::levelNote];
    if (auto* pTabStem = TagCast<CTabulatureStemChunk>(pChunk))
        return pTabStem->CreateHead(nId) != nullptr;
    auto* pStem = TagCast<CStemChunk>(pChunk);
    return pStem != nullptr && pStem->CreateHead(nId) != nullptr;
}

COpNoteDel::COpNoteDel(CNoteBaseChunk* pHead) : COpNoteBase(pHead, 0) {}

COpNoteDel::COpNoteDel(const CScoreAtomOperation& source) : COpNoteBase(source, 0) {}

std::unique_ptr<COperation> COpNoteDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpNoteIns(*this));
}

BOOL COpNoteDel::Apply()
{
    CNoteBaseChunk* pHead = GetHead();
    if (pHead == nullptr)
        return FALSE;
    pHead->DeleteDirect();
    return TRUE;
}

COpNoteHeadChgStem::COpNoteHeadChgStem(CNoteBaseChunk* pHead, CDurationChunk* pTarget) : COpNoteBase(pHead, 0)
{
    FillFromStem(pTarget, m_target);
}

COpNoteHeadChgStem::COpNoteHeadChgStem(const COpNoteHeadChgStem& source) : COpNoteBase(source, 0)
{
    CopyStemLevels(source.m_target, m_path);
    CopyStemLevels(source.m_path, m_target);
}

std::unique_ptr<COperation> COpNoteHeadChgStem::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpNoteHeadChgStem(*this));
}

BOOL COpNoteHeadChgStem::Apply()
{
    CNoteBaseChunk* pHead = GetHead();
    if (pHead == nullptr || !m_target.Resolve(GetRoot(), DEPTH_STEM))
        return FALSE;
    auto* pTarget = TagCast<CDurationChunk>(static_cast<CChunk*>(m_target.m_pObjects[CScoreObjectPath::levelStem]));
    if (pTarget == nullptr)
        return FALSE;
    pHead->ChangeStem(nullptr, pTarget);
    return TRUE;
}

} // namespace tv
