/*
 * Puts clefs into a measure and takes them out as undoable atoms. Both directions carry the id,
 * position and rank, so an undone delete returns the clef to its place. The path stops at the
 * measure for an insert and goes down to the clef for a delete.
 */
#include "Undo/ClefOperations.h"

#include "Score/ClefChunk.h"
#include "Score/Measure.h"

namespace tv {

COpClefIns::COpClefIns(CMeasure* pMeasure, int nPosition, int nId) : m_nPosition(nPosition)
{
    FillFromMeasure(pMeasure);
    // The chunk level names the clef to come; depth 0 keeps the path from
    // looking for it.
    SetPathLevel(CScoreObjectPath::levelChunk, nId, nullptr);
    SetDepth(DEPTH_MEASURE);
}

COpClefIns::COpClefIns(const CScoreAtomOperation& source, int nPosition, int nRank)
    : CScoreAtomOperation(source, 0), m_nPosition(nPosition), m_nRank(nRank)
{
    SetDepth(DEPTH_MEASURE);
}

std::unique_ptr<COperation> COpClefIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpClefDel(*this, m_nPosition, m_nRank));
}

BOOL COpClefIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pMeasure = static_cast<CMeasure*>(GetPathObject(CScoreObjectPath::levelMeasure));
    const int nId = GetPath().m_nIds[CScoreObjectPath::levelChunk];
    // An id already present in the measure is refused, so applying the insert twice cannot add a
    // second chunk with it.
    if (pMeasure == nullptr || pMeasure->FindChunkById(nId) != nullptr)
        return FALSE;
    return InsertClefDirectly(pMeasure, m_nPosition, nId, m_nRank) != nullptr;
}

// The rank must be read while the clef is still in its measure. A clef of rank 1 is inserted again
// with rank 1, where -1 would put it after the other chunks.
COpClefDel::COpClefDel(CClefChunk* pClef)
    : COpMeasureChunkBase(pClef, 0), m_nPosition(pClef->GetPosition()),
      m_nRank(pClef->GetMeasure() != nullptr ? pClef->GetMeasure()->GetRankAtPosition(pClef) : -1)
{
}

COpClefDel::COpClefDel(const CScoreAtomOperation& source, int nPosition, int nRank)
    : COpMeasureChunkBase(source, 0), m_nPosition(nPosition), m_nRank(nRank)
{
    SetDepth(DEPTH_CHUNK);
}

std::unique_ptr<COperation> COpClefDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpClefIns(*this, m_nPosition, m_nRank));
}

BOOL COpClefDel::Apply()
{
    auto* pClef = TagCast<CClefChunk>(GetChunk());
    if (pClef == nullptr)
        return FALSE;
    DeleteClefDirectly(pClef);
    return TRUE;
}

} // namespace tv
