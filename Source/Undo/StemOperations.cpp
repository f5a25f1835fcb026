/*
 * Undoable edits of the stems and rests in a vertical event's voice slots: creating, deleting,
 * changing the slot and moving to another event. An operation keeps a path of object ids, and
 * Apply resolves it to the live chunk before changing anything. CreateInverse builds the opposite
 * operation from the same path, with old and new values exchanged where there are two. The insert
 * and the event move write the slot really obtained back into themselves, so an inverse that is to
 * carry that slot has to be created after Apply.
 */
#include "Undo/StemOperations.h"

#include "IO/ZuzFormat.h"
#include "Score/RestChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/VerticalEventChunk.h"

namespace tv {

namespace {

constexpr int DEPTH_DURATION_CHUNK = 2;

// Fills the levels down to the event from a live event.
void FillFromEvent(CVerticalEventChunk* pEvent, CScoreObjectPath& path)
{
    CScoreAtomOperation::FillFromMeasure(pEvent->GetMeasure(), path);
    path.m_nIds[CScoreObjectPath::levelChunk] = pEvent->GetObjectId();
    path.m_pObjects[CScoreObjectPath::levelChunk] = static_cast<CChunk*>(pEvent);
}

// Copies ids from the part level to the chunk level, without object pointers. The stem level is
// left alone, so a path redirected to another event still names the same duration chunk.
void CopyEventLevels(const CScoreObjectPath& from, CScoreObjectPath& to)
{
    for (int nLevel = CScoreObjectPath::levelPart; nLevel <= CScoreObjectPath::levelChunk; ++nLevel)
        to.m_nIds[nLevel] = from.m_nIds[nLevel];
}

} // namespace

COpDurationChunkBase::COpDurationChunkBase(CDurationChunk* pChunk, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    CVerticalEventChunk* pEvent = pChunk->GetVerticalEvent();
    FillFromMeasure(pChunk->GetMeasure());
    // Objects go in as CChunk* because the readers cast back to exactly that type before TagCast.
    SetPathLevel(CScoreObjectPath::levelChunk, ObjectIdOf(pEvent),
                 static_cast<CChunk*>(pEvent));
    SetPathLevel(CScoreObjectPath::levelStem, pChunk->GetObjectId(), static_cast<CChunk*>(pChunk));
    SetDepth(DEPTH_DURATION_CHUNK);
}

COpDurationChunkBase::COpDurationChunkBase(const CScoreAtomOperation& source, int nMergeKey)
    : CScoreAtomOperation(source, nMergeKey)
{
    // The source can be an insert, whose depth ends at the event; without this the stem level
    // would not be resolved.
    SetDepth(DEPTH_DURATION_CHUNK);
}

CDurationChunk* COpDurationChunkBase::GetDurationChunk()
{
    if (!ResolvePath())
        return nullptr;
    return TagCast<CDurationChunk>(static_cast<CChunk*>(GetPathObject(CScoreObjectPath::levelStem)));
}

COpStemIns::COpStemIns(CVerticalEventChunk* pEvent, LONG tag, int nVoice, int nId, int nNoteValue)
    : m_tag(tag), m_nVoice(nVoice), m_nNoteValue(nNoteValue)
{
    FillFromMeasure(pEvent->GetMeasure());
    SetPathLevel(CScoreObjectPath::levelChunk, pEvent->GetObjectId(), static_cast<CChunk*>(pEvent));
    // The chunk does not exist yet, so the level holds its future id and a null object. The
    // inverse deletion finds the chunk by this id.
    SetPathLevel(CScoreObjectPath::levelStem, nId, nullptr);
    SetDepth(DEPTH_EVENT);
}

COpStemIns::COpStemIns(const CScoreAtomOperation& source, LONG tag, int nVoice, int nNoteValue)
    : CScoreAtomOperation(source, 0), m_tag(tag), m_nVoice(nVoice), m_nNoteValue(nNoteValue)
{
    // The source is a deletion of depth 2. Its chunk is gone when this insert runs, so resolving
    // must end at the event.
    SetDepth(DEPTH_EVENT);
}

std::unique_ptr<COperation> COpStemIns::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpStemDel(*this, m_tag, m_nVoice, m_nNoteValue));
}

BOOL COpStemIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pEvent = TagCast<CVerticalEventChunk>(static_cast<CChunk*>(GetPathObject(CScoreObjectPath::levelChunk)));
    if (pEvent == nullptr)
        return FALSE;
    const int nId = GetPath().m_nIds[CScoreObjectPath::levelStem];
    std::unique_ptr<CDurationChunk> pChunk;
    // The tag selects a stem, rest or tabulature stem; another tag fails before the event is
    // touched.
    if (m_tag == CStemChunk::TAG)
        pChunk = std::make_unique<CStemChunk>(nId, m_nNoteValue);
    else if (m_tag == CRestChunk::TAG)
        pChunk = std::make_unique<CRestChunk>(nId, m_nNoteValue);
    else if (m_tag == CTabulatureStemChunk::TAG)
        pChunk = std::make_unique<CTabulatureStemChunk>(nId, m_nNoteValue);
    else
        return FALSE;
    pChunk->SetVoiceSlot(m_nVoice);
    // A refused chunk is still owned by the unique_ptr and dies with it; release below gives it up
    // once the event has taken it.
    if (!pChunk->AttachToVerticalEvent(pEvent))
        return FALSE;
    // The event may have chosen another slot: inverse and redo address it.
    m_nVoice = pChunk.release()->GetVoiceSlot();
    return TRUE;
}

// Tag, slot and note value are read now because the chunk is gone after Apply. The inverse insert
// rebuilds the chunk from these and the id in the path; nothing else of it is recorded here.
COpStemDel::COpStemDel(CDurationChunk* pChunk)
    : COpDurationChunkBase(pChunk, 0), m_tag(pChunk->GetTag()), m_nVoice(pChunk->GetVoiceSlot()),
      m_nNoteValue(pChunk->GetNoteValue())
{
}

COpStemDel::COpStemDel(const CScoreAtomOperation& source, LONG tag, int nVoice, int nNoteValue)
    : COpDurationChunkBase(source, 0), m_tag(tag), m_nVoice(nVoice), m_nNoteValue(nNoteValue)
{
}

std::unique_ptr<COperation> COpStemDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpStemIns(*this, m_tag, m_nVoice, m_nNoteValue));
}

BOOL COpStemDel::Apply()
{
    CDurationChunk* pChunk = GetDurationChunk();
    if (pChunk == nullptr)
        return FALSE;
    pChunk->DetachFromVerticalEvent(TRUE);
    return TRUE;
}

// Serves as the setter of COpStemHeight, so the extent is computed again whenever that operation
// stores a length.
void StoreStemLengthAndExtent(CStemChunk& stem, int nLength)
{
    stem.StoreStemLength(nLength);
    stem.ComputeExtent();
}

COpDurationChunkVoice::COpDurationChunkVoice(CDurationChunk* pChunk, int nSlot)
    : COpDurationChunkBase(pChunk, 0), m_nOld(pChunk->GetVoiceSlot()), m_nNew(nSlot)
{
}

COpDurationChunkVoice::COpDurationChunkVoice(const COpDurationChunkVoice& source, int nOld, int nNew)
    : COpDurationChunkBase(source, 0), m_nOld(nOld), m_nNew(nNew)
{
}

std::unique_ptr<COperation> COpDurationChunkVoice::CreateInverse() const
{
    // The slots change places: a move from slot 0 to slot 2 gives an inverse with old 2 and new 0.
    return std::unique_ptr<COperation>(new COpDurationChunkVoice(*this, m_nNew, m_nOld));
}

BOOL COpDurationChunkVoice::Apply()
{
    CDurationChunk* pChunk = GetDurationChunk();
    CVerticalEventChunk* pEvent = pChunk != nullptr ? pChunk->GetVerticalEvent() : nullptr;
    // The slot being left is read from the chunk itself; m_nOld serves the inverse.
    return pEvent != nullptr && pEvent->PutIntoSlot(pChunk, m_nNew, pChunk->GetVoiceSlot());
}

COpDurationChunkChangeVe::COpDurationChunkChangeVe(CDurationChunk* pChunk, CVerticalEventChunk* pDestination,
                                                   int nSlot)
    : COpDurationChunkBase(pChunk, 0), m_nOld(pChunk->GetVoiceSlot()), m_nNew(nSlot)
{
    FillFromEvent(pDestination, m_destination);
}

COpDurationChunkChangeVe::COpDurationChunkChangeVe(const COpDurationChunkChangeVe& source)
    : COpDurationChunkBase(source, 0), m_nOld(source.m_nNew), m_nNew(source.m_nOld)
{
    // The path now leads to the event the chunk was moved into, and the destination becomes the
    // event it came from. Both copies read from the source, so their order does not matter.
    CopyEventLevels(source.m_destination, m_path);
    CopyEventLevels(source.m_path, m_destination);
}

std::unique_ptr<COperation> COpDurationChunkChangeVe::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpDurationChunkChangeVe(*this));
}

BOOL COpDurationChunkChangeVe::Apply()
{
    CDurationChunk* pChunk = GetDurationChunk();
    // The destination has its own path and must be resolved separately, down to the event. Both
    // ends are checked before the chunk is moved.
    if (pChunk == nullptr || !m_destination.Resolve(GetRoot(), DEPTH_EVENT))
        return FALSE;
    auto* pDestination =
        TagCast<CVerticalEventChunk>(static_cast<CChunk*>(m_destination.m_pObjects[CScoreObjectPath::levelChunk]));
    if (pDestination == nullptr)
        return FALSE;
    if (!pChunk->ReattachToVerticalEvent(pDestination, m_nNew))
        return FALSE;
    // The event may have chosen the slot: the inverse returns from it.
    m_nNew = pChunk->GetVoiceSlot();
    return TRUE;
}

} // namespace tv
