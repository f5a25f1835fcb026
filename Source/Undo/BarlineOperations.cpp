/*
 * Creates and removes jump marks on barlines as undoable atoms, and supplies the lookup that the
 * barline and jump value atoms share. The search goes from the part to the barline to the jump,
 * and a step that finds nothing ends it with null. Insert and delete are each other's inverse and
 * hand on the path and the kind.
 */
#include "Undo/BarlineOperations.h"

#include "Score/BarlineChunk.h"
#include "Score/JumpChunk.h"
#include "Score/Part.h"
#include "Score/SystemManager.h"
#include "Undo/SystemOperations.h"

#include <memory>

namespace tv {

COpBarlineBase::COpBarlineBase(CBarlineChunk* pBarline, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    FillFromPart(pBarline->GetPart());
    m_path.m_nIds[CScoreObjectPath::levelChunk] = pBarline->GetObjectId();
}

COpBarlineBase::COpBarlineBase(CJumpChunk* pJump, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    CBarlineChunk* pBarline = pJump->GetBarline();
    FillFromPart(pBarline != nullptr ? pBarline->GetPart() : nullptr);
    m_path.m_nIds[CScoreObjectPath::levelChunk] = pBarline != nullptr ? pBarline->GetObjectId() : 0;
    m_path.m_nIds[CScoreObjectPath::levelStem] = pJump->GetObjectId();
}

CBarlineChunk* COpBarlineBase::GetBarline()
{
    if (!ResolvePath())
        return nullptr;
    CSystemManager* pManager = GetPathManager(m_path);
    return pManager != nullptr ? pManager->FindBarlineById(m_path.m_nIds[CScoreObjectPath::levelChunk]) : nullptr;
}

CJumpChunk* COpBarlineBase::GetJump()
{
    CBarlineChunk* pBarline = GetBarline();
    return pBarline != nullptr ? pBarline->FindJumpById(GetJumpId()) : nullptr;
}

COpJumpSymbolIns::COpJumpSymbolIns(CBarlineChunk* pBarline, int nJumpId, int nKind)
    : COpBarlineBase(pBarline, 0), m_nKind(nKind)
{
    m_path.m_nIds[CScoreObjectPath::levelStem] = nJumpId;
}

COpJumpSymbolIns::COpJumpSymbolIns(const CScoreAtomOperation& source, int nKind)
    : COpBarlineBase(source, 0), m_nKind(nKind)
{
}

std::unique_ptr<COperation> COpJumpSymbolIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpJumpSymbolDel(*this, m_nKind));
}

BOOL COpJumpSymbolIns::Apply()
{
    // Id 0 is refused as well. The checks come before the jump is created, so a refusal leaves the
    // barline as it was.
    CBarlineChunk* pBarline = GetBarline();
    // One barline never holds two jumps of one id.
    if (pBarline == nullptr || GetJumpId() == 0 || pBarline->FindJumpById(GetJumpId()) != nullptr)
        return FALSE;
    auto pJump = std::make_unique<CJumpChunk>(GetJumpId(), m_nKind);
    pJump->AttachToBarline(pBarline);
    // Until the attach returns, the unique_ptr owns the jump. Without the release it would
    // destroy, at the end of this function, a jump the barline now holds.
    pJump.release();
    return TRUE;
}

// Only the kind is saved besides the path, so the inverse insert brings back neither the placement
// nor the hidden flag.
COpJumpSymbolDel::COpJumpSymbolDel(CJumpChunk* pJump) : COpBarlineBase(pJump, 0), m_nKind(pJump->GetKind()) {}

COpJumpSymbolDel::COpJumpSymbolDel(const CScoreAtomOperation& source, int nKind)
    : COpBarlineBase(source, 0), m_nKind(nKind)
{
}

std::unique_ptr<COperation> COpJumpSymbolDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpJumpSymbolIns(*this, m_nKind));
}

BOOL COpJumpSymbolDel::Apply()
{
    CJumpChunk* pJump = GetJump();
    if (pJump == nullptr)
        return FALSE;
    pJump->Detach(TRUE);
    return TRUE;
}

// Both numbers travel as one value, so a move in two directions is a single atom and its undo
// restores both together.
tagJumpPlacement CBarlineValueAtoms::GetJumpPlacement(const CJumpChunk& jump)
{
    return {jump.GetY(), jump.GetXOffset()};
}

void CBarlineValueAtoms::SetJumpPlacement(CJumpChunk& jump, const tagJumpPlacement& placement)
{
    jump.SetPlacement(placement.nY, placement.nXOffset);
}

} // namespace tv
