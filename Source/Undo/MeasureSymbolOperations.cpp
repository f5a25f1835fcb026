/*
 * Inserts and deletes simple measure symbols by tag and kind so that both can be undone. Each
 * operation turns into the other with the same tag, kind and position, and the chunk's id travels
 * in the copied path. An insert resolves the path down to the measure and a delete down to the
 * chunk, so the depth is set anew when one is made from the other.
 */
#include "Undo/MeasureSymbolOperations.h"

#include "Score/Chunk.h"
#include "Score/Measure.h"
#include "Score/MeasureSimplePosChunk.h"

namespace tv {

COpSimpleMeasureChunkIns::COpSimpleMeasureChunkIns(CMeasure* pMeasure, LONG tag, int nKind, int nId, int nPosition)
    : m_tag(tag), m_nKind(nKind), m_nPosition(nPosition)
{
    FillFromMeasure(pMeasure);
    // The chunk level names the chunk to come; depth 0 keeps the path from
    // looking for it.
    SetPathLevel(CScoreObjectPath::levelChunk, nId, nullptr);
    SetDepth(DEPTH_MEASURE);
}

COpSimpleMeasureChunkIns::COpSimpleMeasureChunkIns(const CScoreAtomOperation& source, LONG tag, int nKind,
                                                   int nPosition)
    : CScoreAtomOperation(source, 0), m_tag(tag), m_nKind(nKind), m_nPosition(nPosition)
{
    // The source delete reaches down to a chunk that is gone by now, and resolving it would fail.
    SetDepth(DEPTH_MEASURE);
}

std::unique_ptr<COperation> COpSimpleMeasureChunkIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpSimpleMeasureChunkDel(*this, m_tag, m_nKind, m_nPosition));
}

BOOL COpSimpleMeasureChunkIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pMeasure = static_cast<CMeasure*>(GetPathObject(CScoreObjectPath::levelMeasure));
    // Reuses the id kept in the path, so later operations on the symbol find the new object.
    return InsertSimpleMeasureChunkDirectly(m_tag, GetPath().m_nIds[CScoreObjectPath::levelChunk], m_nKind, pMeasure,
                                            m_nPosition)
           != nullptr;
}

COpSimpleMeasureChunkDel::COpSimpleMeasureChunkDel(CSimpleMeasureChunk* pChunk)
    : COpMeasureChunkBase(pChunk, 0), m_tag(pChunk->GetTag()), m_nKind(pChunk->GetKind()),
      m_nPosition(pChunk->GetPosition())
{
}

COpSimpleMeasureChunkDel::COpSimpleMeasureChunkDel(const CScoreAtomOperation& source, LONG tag, int nKind,
                                                   int nPosition)
    : COpMeasureChunkBase(source, 0), m_tag(tag), m_nKind(nKind), m_nPosition(nPosition)
{
    SetDepth(DEPTH_CHUNK);
}

std::unique_ptr<COperation> COpSimpleMeasureChunkDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpSimpleMeasureChunkIns(*this, m_tag, m_nKind, m_nPosition));
}

BOOL COpSimpleMeasureChunkDel::Apply()
{
    // A chunk of another class under this id makes the delete fail instead of being destroyed.
    auto* pChunk = TagCast<CSimpleMeasureChunk>(GetChunk());
    if (pChunk == nullptr)
        return FALSE;
    return DeleteSimpleMeasureChunkDirectly(pChunk);
}

} // namespace tv
