/*
 * Undoable edits on the chunks of a measure: moving one sideways or into another measure,
 * inserting and deleting. An operation addresses its chunk by ids, so it can still find it after
 * an undo has built the object anew. The moves note in Apply which rank the chunk had, and
 * CreateInverse hands that rank on, so for them it has to follow Apply. Insert and delete turn
 * into each other and pass on the chunk's id in the copied path.
 */
#include "Undo/MeasureChunkOperations.h"

#include "Score/Chunk.h"
#include "Score/ClefChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <iterator>

namespace tv {

namespace {


// Copies ids alone, never object pointers, and leaves the chunk level of the target path as it
// was.
void CopyMeasureLevels(const CScoreObjectPath& from, CScoreObjectPath& to)
{
    for (int nLevel : {CScoreObjectPath::levelPart, CScoreObjectPath::levelSystem, CScoreObjectPath::levelStaff,
                       CScoreObjectPath::levelMeasure})
        to.m_nIds[nLevel] = from.m_nIds[nLevel];
}

} // namespace

COpMeasureChunkBase::COpMeasureChunkBase(CMeasureChunk* pChunk, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    FillFromMeasure(pChunk->GetMeasure());
    // Stored as a CChunk*, the type GetChunk casts back to; another pointer type here could yield
    // a different address there.
    SetPathLevel(CScoreObjectPath::levelChunk, pChunk->GetObjectId(), static_cast<CChunk*>(pChunk));
    SetDepth(DEPTH_CHUNK);
}

CMeasureChunk* COpMeasureChunkBase::GetChunk()
{
    if (!ResolvePath())
        return nullptr;
    return TagCast<CMeasureChunk>(static_cast<CChunk*>(GetPathObject(CScoreObjectPath::levelChunk)));
}

COpMeasureChunkChangeMeasure::COpMeasureChunkChangeMeasure(CMeasureChunk* pChunk, CMeasure* pNewMeasure)
    : COpMeasureChunkBase(pChunk, 0)
{
    FillFromMeasure(pNewMeasure, m_destination);
}

// Swaps the two measures and keeps the chunk's id. If the chunk went from measure 5 to measure 8,
// this one looks for it in 8 and sends it to 5, at the rank it had there.
COpMeasureChunkChangeMeasure::COpMeasureChunkChangeMeasure(const COpMeasureChunkChangeMeasure& source)
    : COpMeasureChunkBase(source, 0), m_nRankTaken(source.m_nRankLeft)
{
    CopyMeasureLevels(source.m_destination, m_path);
    CopyMeasureLevels(source.m_path, m_destination);
}

std::unique_ptr<COperation> COpMeasureChunkChangeMeasure::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpMeasureChunkChangeMeasure(*this));
}

BOOL COpMeasureChunkChangeMeasure::Apply()
{
    // Pointers taken from live objects are good for the first apply only.
    const BOOL bCaptured = m_bCacheValid;
    CMeasureChunk* pChunk = GetChunk();
    if (pChunk == nullptr)
        return FALSE;
    // Without a valid cache m_destination may hold ids alone, as it does in an inverse, so its
    // measure is looked up from the root.
    if (!bCaptured && !m_destination.Resolve(GetRoot(), DEPTH_MEASURE))
        return FALSE;
    auto* pSource = static_cast<CMeasure*>(GetPathObject(CScoreObjectPath::levelMeasure));
    auto* pDestination = static_cast<CMeasure*>(m_destination.m_pObjects[CScoreObjectPath::levelMeasure]);
    if (pDestination == nullptr)
        return FALSE;
    // Read before the chunk leaves, since the inverse takes it as the rank to go back to.
    m_nRankLeft = pSource != nullptr ? pSource->GetRankAtPosition(pChunk) : -1;
    // Lives until Apply returns, so it spans the removal, the insertion and the chaining of the
    // clefs.
    const CBeamOrderGuard beams(pChunk);
    pChunk->RemoveFromMeasure(pSource, FALSE, nullptr);
    pChunk->SetMeasure(pDestination);
    // Needs the chunk to stand in the destination already.
    pDestination->SetRankAtPosition(pChunk, m_nRankTaken);
    ChainClefsAfterMove(pChunk, pSource);
    return TRUE;
}

COpMeasureChunkMove::COpMeasureChunkMove(CMeasureChunk* pChunk, int nNewPosition)
    : COpMeasureChunkBase(pChunk, 1), m_nOld(pChunk->GetPosition()), m_nNew(nNewPosition)
{
}

COpMeasureChunkMove::COpMeasureChunkMove(const COpMeasureChunkMove& source)
    : COpMeasureChunkBase(source, 1), m_nOld(source.m_nNew), m_nNew(source.m_nOld), m_nRankTaken(source.m_nRankLeft)
{
}

BOOL COpMeasureChunkMove::Change(COperationManager* pRecorder, CMeasureChunk* pChunk, int nPosition)
{
    if (IsRecording(pRecorder))
        return pRecorder->RecordOperation(std::make_unique<COpMeasureChunkMove>(pChunk, nPosition));
    pChunk->ApplyPosition(nPosition);
    return TRUE;
}

std::unique_ptr<COperation> COpMeasureChunkMove::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpMeasureChunkMove(*this));
}

BOOL COpMeasureChunkMove::Apply()
{
    CMeasureChunk* pChunk = GetChunk();
    if (pChunk == nullptr)
        return FALSE;
    const CMeasure* pMeasure = pChunk->GetMeasure();
    // Read before the position changes; after ApplyPosition it would be the rank at the new
    // position.
    m_nRankLeft = pMeasure != nullptr ? pMeasure->GetRankAtPosition(pChunk) : -1;
    pChunk->ApplyPosition(m_nNew, m_nRankTaken);
    // A redo puts the chunk where this apply did.
    if (pMeasure != nullptr)
        m_nRankTaken = pMeasure->GetRankAtPosition(pChunk);
    return TRUE;
}

// A later move folds in when it starts where this one ends: 0 to 10 followed by 10 to 25 merges,
// followed by 12 to 25 it does not.
BOOL COpMeasureChunkMove::CanMerge(const COperation& later) const
{
    const auto* pLater = dynamic_cast<const COpMeasureChunkMove*>(&later);
    return pLater != nullptr && IsSameTarget(*pLater) && pLater->m_nOld == m_nNew;
}

// Relies on CanMerge having checked the type. The old position and m_nRankLeft stay those of the
// first move, so undoing the merged 0 to 25 goes straight back to 0 at the original rank.
BOOL COpMeasureChunkMove::Merge(std::unique_ptr<COperation> later)
{
    const auto& move = static_cast<const COpMeasureChunkMove&>(*later);
    m_nNew = move.m_nNew;
    m_nRankTaken = move.m_nRankTaken;
    return TRUE;
}

COpMeasureChunkIns::COpMeasureChunkIns(CMeasure* pMeasure, LONG tag, int nId, int nPosition, int nCreateParam)
    : m_tag(tag), m_nPosition(nPosition), m_nCreateParam(nCreateParam)
{
    FillFromMeasure(pMeasure);
    // The chunk level names the chunk to come; depth 0 keeps the path from
    // looking for it.
    SetPathLevel(CScoreObjectPath::levelChunk, nId, nullptr);
    SetDepth(DEPTH_MEASURE);
}

COpMeasureChunkIns::COpMeasureChunkIns(const CScoreAtomOperation& source, LONG tag, int nPosition, int nCreateParam,
                                       int nRank)
    : CScoreAtomOperation(source, 0), m_tag(tag), m_nPosition(nPosition), m_nCreateParam(nCreateParam), m_nRank(nRank)
{
    // The source delete reaches down to the chunk, which no longer exists when this insert
    // applies, so the path is cut back to the measure.
    SetDepth(DEPTH_MEASURE);
}

std::unique_ptr<COperation> COpMeasureChunkIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpMeasureChunkDel(*this, m_tag, m_nPosition, m_nCreateParam, m_nRank));
}

BOOL COpMeasureChunkIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pMeasure = static_cast<CMeasure*>(GetPathObject(CScoreObjectPath::levelMeasure));
    CMeasureChunk* pChunk = InsertMeasureChunkDirectly(m_tag, GetPath().m_nIds[CScoreObjectPath::levelChunk], pMeasure,
                                                       m_nPosition, m_nCreateParam);
    if (pChunk == nullptr)
        return FALSE;
    // A chunk whose deletion is undone takes its place among the chunks of
    // its position again.
    pMeasure->SetRankAtPosition(pChunk, m_nRank);
    return TRUE;
}

COpMeasureChunkDel::COpMeasureChunkDel(CMeasureChunk* pChunk)
    : COpMeasureChunkBase(pChunk, 0), m_tag(pChunk->GetTag()), m_nPosition(pChunk->GetPosition()),
      m_nCreateParam(pChunk->GetCreateParam()),
      m_nRank(pChunk->GetMeasure() != nullptr ? pChunk->GetMeasure()->GetRankAtPosition(pChunk) : -1)
{
}

COpMeasureChunkDel::COpMeasureChunkDel(const CScoreAtomOperation& source, LONG tag, int nPosition, int nCreateParam,
                                       int nRank)
    : COpMeasureChunkBase(source, 0), m_tag(tag), m_nPosition(nPosition), m_nCreateParam(nCreateParam), m_nRank(nRank)
{
    // The insert stopped at the measure; its chunk level already holds the id that has to be
    // looked up now.
    SetDepth(DEPTH_CHUNK);
}

std::unique_ptr<COperation> COpMeasureChunkDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpMeasureChunkIns(*this, m_tag, m_nPosition, m_nCreateParam, m_nRank));
}

BOOL COpMeasureChunkDel::Apply()
{
    CMeasureChunk* pChunk = GetChunk();
    if (pChunk == nullptr)
        return FALSE;
    return DeleteMeasureChunkDirectly(pChunk);
}

} // namespace tv
