/*
 * Spanners are created, deleted, moved between staves, given markers in measures and linked to
 * notes, stems or pedal steps by the atoms here. An Apply first resolves the ids of its path, then
 * looks the spanner up by id in a staff or, for markers and links, in the whole part, and returns
 * FALSE when a needed object is missing. Inverses are built from the ids of their source, so
 * objects must be re-created under their old ids. A spanner has to exist before its markers and
 * links can be applied.
 */
#include "Undo/SpannerOperations.h"

#include "Score/DurationChunk.h"
#include "Score/GlissChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TieChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationManager.h"

namespace tv {

namespace {

// Depth 0 serves atoms that read no more than the staff or measure from the path. Deleting a
// marker also reads the chunk pointer, so its path must resolve one level further.
constexpr int DEPTH_SPANNER = 0;
constexpr int DEPTH_MARKER_DELETE = 1;

// In the staff, else in any staff of its part.
CLongChunkData* FindSpannerNear(const CStaff* pStaff, int nId)
{
    if (pStaff == nullptr)
        return nullptr;
    if (CLongChunkData* pSpanner = pStaff->FindSpannerById(nId))
        return pSpanner;
    // A marker or note may lie on another staff than the one that owns its spanner, hence the
    // search through the part.
    const CPart* pPart = pStaff->GetPart();
    return pPart != nullptr ? pPart->FindSpannerById(nId) : nullptr;
}

} // namespace

BOOL RecordOrApply(COperationManager* pRecorder, std::unique_ptr<CScoreAtomOperation> pAtom)
{
    // A recorder takes over the atom and its result is passed on. Without one the atom is applied
    // at once and destroyed on return, relying on the pointers its constructor captured, since
    // nothing here binds or prepares it.
    if (IsRecording(pRecorder))
        return pRecorder->RecordOperation(std::move(pAtom));
    return pAtom->Apply();
}

COpLongChunkBase::COpLongChunkBase(CLongChunkData* pSpanner, int nMergeKey) : CScoreAtomOperation(nMergeKey)
{
    FillFromStaff(pSpanner->GetStaff());
    SetPathLevel(CScoreObjectPath::levelChunk, pSpanner->GetObjectId(), pSpanner);
    SetDepth(DEPTH_SPANNER);
}

CStaff* COpLongChunkBase::GetStaff()
{
    return ResolvePath() ? m_path.GetStaff() : nullptr;
}

// The spanner is looked up by id and not through the cached chunk pointer, so one re-created under
// the same id is found. One that has moved to another staff is not.
CLongChunkData* COpLongChunkBase::GetTarget()
{
    CStaff* pStaff = GetStaff();
    return pStaff != nullptr ? pStaff->FindSpannerById(m_path.m_nIds[CScoreObjectPath::levelChunk]) : nullptr;
}

// Creating and deleting the data.

COpLongChunkCreate::COpLongChunkCreate(CStaff* pStaff, LONG tag, int nId, int nParam)
    : COpLongChunkBase(0), m_tag(tag), m_nParam(nParam)
{
    FillFromStaff(pStaff);
    // Only the id can be stored, as the spanner does not exist until Apply; the staff levels
    // already made the cache valid.
    m_path.m_nIds[CScoreObjectPath::levelChunk] = nId;
    SetDepth(DEPTH_SPANNER);
}

COpLongChunkCreate::COpLongChunkCreate(const CScoreAtomOperation& source, LONG tag, int nParam, int nIndex)
    : COpLongChunkBase(source, 0), m_tag(tag), m_nParam(nParam), m_nIndex(nIndex)
{
}

std::unique_ptr<COperation> COpLongChunkCreate::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpLongChunkDel(*this, m_tag, m_nParam, m_nIndex));
}

BOOL COpLongChunkCreate::Apply()
{
    CStaff* pStaff = GetStaff();
    const int nId = m_path.m_nIds[CScoreObjectPath::levelChunk];
    // An id already present on the staff is refused, so applying twice does not add a second
    // spanner.
    if (pStaff == nullptr || pStaff->FindSpannerById(nId) != nullptr)
        return FALSE;
    std::unique_ptr<CLongChunkData> pSpanner = CreateLongChunkOfKind(m_tag, nId, m_nParam);
    if (!pSpanner)
        return FALSE;
    pStaff->AddSpanner(std::move(pSpanner), m_nIndex);
    return TRUE;
}

// Kind, parameter and place are read now because the inverse needs them once the spanner is gone.
// They are all it restores: markers and links need atoms of their own.
COpLongChunkDel::COpLongChunkDel(CLongChunkData* pSpanner)
    : COpLongChunkBase(pSpanner, 0), m_tag(pSpanner->GetTag()), m_nParam(pSpanner->GetCreateParam()),
      m_nIndex(pSpanner->GetStaff() != nullptr ? pSpanner->GetStaff()->IndexOfSpanner(pSpanner) : -1)
{
}

COpLongChunkDel::COpLongChunkDel(const CScoreAtomOperation& source, LONG tag, int nParam, int nIndex)
    : COpLongChunkBase(source, 0), m_tag(tag), m_nParam(nParam), m_nIndex(nIndex)
{
}

std::unique_ptr<COperation> COpLongChunkDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpLongChunkCreate(*this, m_tag, m_nParam, m_nIndex));
}

BOOL COpLongChunkDel::Apply()
{
    if (GetStaff() == nullptr)
        return FALSE;
    // A spanner that is already gone counts as deleted; only an unresolved staff makes this fail.
    if (CLongChunkData* pSpanner = GetTarget())
        pSpanner->Destroy(nullptr);
    return TRUE;
}

// Markers.

COpLongChunkEndCreate::COpLongChunkEndCreate(CLongChunkData* pSpanner, CMeasure* pMeasure, LONG tag, int nMarkerId,
                                             int nPosition)
    : m_tag(tag), m_nPosition(nPosition)
{
    FillFromMeasure(pMeasure);
    m_path.m_nIds[CScoreObjectPath::levelChunk] = nMarkerId;
    // The stem level carries the spanner's id here, not a stem's. Apply hands it to
    // FindSpannerNear, and no pointer is stored beside it.
    m_path.m_nIds[CScoreObjectPath::levelStem] = pSpanner->GetObjectId();
    SetDepth(DEPTH_SPANNER);
}

COpLongChunkEndCreate::COpLongChunkEndCreate(const CScoreAtomOperation& source, LONG tag, int nPosition, int nRank)
    : CScoreAtomOperation(source, 0), m_tag(tag), m_nPosition(nPosition), m_nRank(nRank)
{
    // The base copied the depth of the deletion, which is 1. The marker does not exist yet, so the
    // path must resolve without it.
    SetDepth(DEPTH_SPANNER);
}

std::unique_ptr<COperation> COpLongChunkEndCreate::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpLongChunkEndDel(*this, m_tag, m_nPosition, m_nRank));
}

BOOL COpLongChunkEndCreate::Apply()
{
    if (!ResolvePath() || !CLongChunkEnd::MatchesTag(m_tag))
        return FALSE;
    CMeasure* pMeasure = m_path.GetMeasure();
    CLongChunkData* pSpanner =
        pMeasure != nullptr ? FindSpannerNear(pMeasure->GetStaff(), m_path.m_nIds[CScoreObjectPath::levelStem])
                            : nullptr;
    if (pSpanner == nullptr)
        return FALSE;
    // The marker gets its recorded id back, so other atoms that name it by id can still find it.
    auto pMarker = std::make_unique<CLongChunkEnd>(m_path.m_nIds[CScoreObjectPath::levelChunk], m_tag);
    pMarker->SetPosition(m_nPosition);
    auto* pPlaced = static_cast<CLongChunkEnd*>(pMeasure->AdoptChunk(std::move(pMarker)));
    // A marker whose deletion is undone takes its place among the chunks
    // of its position again.
    pMeasure->SetRankAtPosition(pPlaced, m_nRank);
    pSpanner->AttachMarker(pPlaced);
    // Whether the spanner accepted the marker is read from the marker's own link. If it does not
    // name this spanner, the marker is taken out of the measure again and the apply fails.
    if (pPlaced->GetSpanner() == pSpanner) {
        pSpanner->OnMarkersChanged();
        return TRUE;
    }
    // A marker of another kind: the spanner would not know it.
    pPlaced->RemoveFromMeasure(pMeasure, TRUE, nullptr);
    return FALSE;
}

COpLongChunkEndDel::COpLongChunkEndDel(CLongChunkEnd* pMarker)
    : m_tag(pMarker->GetTag()), m_nPosition(pMarker->GetPosition()),
      m_nRank(pMarker->GetMeasure() != nullptr ? pMarker->GetMeasure()->GetRankAtPosition(pMarker) : -1)
{
    FillFromMeasure(pMarker->GetMeasure());
    // The pointer is kept as void* and read back as CChunk*, so it must be converted to CChunk*
    // before it is stored; another base could have a different address.
    SetPathLevel(CScoreObjectPath::levelChunk, pMarker->GetObjectId(), static_cast<CChunk*>(pMarker));
    m_path.m_nIds[CScoreObjectPath::levelStem] = ObjectIdOf(pMarker->GetSpanner());
    SetDepth(DEPTH_MARKER_DELETE);
}

COpLongChunkEndDel::COpLongChunkEndDel(const CScoreAtomOperation& source, LONG tag, int nPosition, int nRank)
    : CScoreAtomOperation(source, 0), m_tag(tag), m_nPosition(nPosition), m_nRank(nRank)
{
    // The source was a creation of depth 0, but Apply needs the marker's own pointer, so the depth
    // goes up to 1.
    SetDepth(DEPTH_MARKER_DELETE);
}

std::unique_ptr<COperation> COpLongChunkEndDel::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpLongChunkEndCreate(*this, m_tag, m_nPosition, m_nRank));
}

BOOL COpLongChunkEndDel::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pMarker = TagCast<CLongChunkEnd>(static_cast<CChunk*>(GetPathObject(CScoreObjectPath::levelChunk)));
    if (pMarker == nullptr)
        return FALSE;
    // Fetched before the removal, because the marker is not to be read afterwards, while its
    // spanner still has to be told.
    CLongChunkData* pSpanner = pMarker->GetSpanner();
    if (!pMarker->RemoveFromMeasure(pMarker->GetMeasure(), TRUE, nullptr))
        return FALSE;
    if (pSpanner != nullptr)
        pSpanner->OnMarkersChanged();
    return TRUE;
}

// Links.

COpLongChunkAssociate::COpLongChunkAssociate(CLongChunkData* pSpanner, CChunk* pObject)
    : m_nSpannerId(pSpanner->GetObjectId())
{
    // Climbs from a note to its stem to its event, storing each level on the way. The first match
    // fixes the depth, since later steps set it only while it is 0: a note gives DEPTH_NOTE, a
    // stem DEPTH_STEM, an event alone DEPTH_EVENT.
    CChunk* pWalk = pObject;
    if (auto* pNote = TagCast<CNoteBaseChunk>(pWalk)) {
        SetPathLevel(CScoreObjectPath::levelNote, pNote->GetObjectId(), static_cast<CChunk*>(pNote));
        SetDepth(DEPTH_NOTE);
        pWalk = pNote->GetStem();
    }
    if (auto* pStem = TagCast<CDurationChunk>(pWalk)) {
        SetPathLevel(CScoreObjectPath::levelStem, pStem->GetObjectId(), static_cast<CChunk*>(pStem));
        if (GetDepth() == 0)
            SetDepth(DEPTH_STEM);
        pWalk = pStem->GetVerticalEvent();
    }
    if (auto* pChunk = TagCast<CMeasureChunk>(pWalk)) {
        SetPathLevel(CScoreObjectPath::levelChunk, pChunk->GetObjectId(), static_cast<CChunk*>(pChunk));
        if (GetDepth() == 0)
            SetDepth(DEPTH_EVENT);
        FillFromMeasure(pChunk->GetMeasure());
    }
}

COpLongChunkAssociate::COpLongChunkAssociate(const CScoreAtomOperation& source, int nSpannerId, BOOL bLink)
    : CScoreAtomOperation(source, 0), m_nSpannerId(nSpannerId), m_bLink(bLink)
{
}

std::unique_ptr<COperation> COpLongChunkAssociate::CreateInverse() const
{
    // Link and unlink share the path and Apply and differ in the flag, so each inverse copies the
    // ids and turns the flag round.
    if (m_bLink)
        return std::unique_ptr<COperation>(new COpLongChunkDeassociate(*this, m_nSpannerId));
    return std::unique_ptr<COperation>(new COpLongChunkAssociate(*this, m_nSpannerId, TRUE));
}

BOOL COpLongChunkAssociate::Apply()
{
    if (!ResolvePath())
        return FALSE;
    CLongChunkData* pSpanner = FindSpannerNear(m_path.GetStaff(), m_nSpannerId);
    auto* pTie = TagCast<CTieChunkData>(pSpanner);
    auto* pGlissando = TagCast<CGlissChunkData>(pSpanner);
    if (pTie != nullptr || pGlissando != nullptr) {
        // Ties and glissandi hold note heads. Id 0 at this level means the atom was made from a
        // stem or an event, and the apply is refused.
        auto* pHead = m_path.m_nIds[CScoreObjectPath::levelNote] != 0
                          ? TagCast<CNoteChunk>(static_cast<CChunk*>(GetPathObject(CScoreObjectPath::levelNote)))
                          : nullptr;
        if (pHead == nullptr)
            return FALSE;
        if (pTie != nullptr && m_bLink)
            pTie->AttachNote(pHead);
        else if (pTie != nullptr)
            pTie->DetachNote(pHead);
        else if (m_bLink)
            pGlissando->AddHead(pHead);
        else
            pGlissando->RemoveHead(pHead);
        return TRUE;
    }
    if (auto* pLine = TagCast<CLongPedalChunkData>(pSpanner)) {
        // A pedal step is itself a chunk of the measure, so it is taken from the chunk level, not
        // the stem level.
        auto* pStep = TagCast<CLongPedalStepChunk>(static_cast<CChunk*>(GetPathObject(CScoreObjectPath::levelChunk)));
        if (pStep == nullptr)
            return FALSE;
        if (m_bLink)
            pLine->AddStep(pStep);
        else
            pLine->RemoveStep(pStep);
        return TRUE;
    }
    auto* pStem = TagCast<CDurationChunk>(static_cast<CChunk*>(GetPathObject(CScoreObjectPath::levelStem)));
    if (pStem == nullptr || m_path.m_nIds[CScoreObjectPath::levelStem] == 0)
        return FALSE;
    if (auto* pTremolo = TagCast<CLongTremoloChunkData>(pSpanner)) {
        // A tremolo accepts only a CStemChunk, whereas the beam below takes any CDurationChunk.
        auto* pTremoloStem = TagCast<CStemChunk>(pStem);
        if (pTremoloStem == nullptr)
            return FALSE;
        if (m_bLink)
            pTremolo->AddStem(pTremoloStem);
        else
            pTremolo->RemoveStem(pTremoloStem);
        // The pair of a tremolo shares its duration: the measure's times
        // change, and with its content end the flags of its system.
        if (CMeasure* pMeasure = pTremoloStem->GetMeasure()) {
            // The system recomputes the times when there is one; a measure outside a system
            // updates itself alone.
            if (CSystem* pSystem = pMeasure->GetSystem())
                pSystem->UpdateTimePositions();
            else
                pMeasure->UpdateTimePositions();
        }
        return TRUE;
    }
    // Of the kinds anchored to stems the beam is left.
    auto* pBeam = TagCast<CBeamChunkData>(pSpanner);
    if (pBeam == nullptr)
        return FALSE;
    if (m_bLink)
        pBeam->AddStem(pStem);
    else
        pBeam->RemoveStem(pStem);
    return TRUE;
}

COpLongChunkDeassociate::COpLongChunkDeassociate(CLongChunkData* pSpanner, CChunk* pObject)
    : COpLongChunkAssociate(pSpanner, pObject)
{
    // The base constructor captures the path just as for a link; only the direction changes here.
    SetUnlink();
}

COpLongChunkDeassociate::COpLongChunkDeassociate(const CScoreAtomOperation& source, int nSpannerId)
    : COpLongChunkAssociate(source, nSpannerId, FALSE)
{
}

// Staff change.

COpLongChunkChangeStaff::COpLongChunkChangeStaff(CLongChunkData* pSpanner, CStaff* pNewStaff)
    : COpLongChunkBase(pSpanner, 0)
{
    // The destination has no cache flag of its own: m_bCacheValid speaks for both paths.
    FillFromStaff(pNewStaff, m_destination);
}

// This is the copy constructor, yet it builds the inverse: copying such an atom reverses it. The
// old index is known only after the source's Apply, so the inverse must be made after it to put
// the spanner back in its place.
COpLongChunkChangeStaff::COpLongChunkChangeStaff(const COpLongChunkChangeStaff& source)
    : COpLongChunkBase(source, 0), m_nDestinationIndex(source.m_nSourceIndex)
{
    // For a move from staff 5 to staff 8, the inverse gets 8 in its path and 5 as destination. The
    // spanner's id stays as the base copied it.
    for (int nLevel : {CScoreObjectPath::levelPart, CScoreObjectPath::levelStaff}) {
        m_path.m_nIds[nLevel] = source.m_destination.m_nIds[nLevel];
        m_destination.m_nIds[nLevel] = source.m_path.m_nIds[nLevel];
    }
}

std::unique_ptr<COperation> COpLongChunkChangeStaff::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpLongChunkChangeStaff(*this));
}

BOOL COpLongChunkChangeStaff::Apply()
{
    // Pointers taken from live objects are good for the first apply only.
    const BOOL bCaptured = m_bCacheValid;
    // Must come after bCaptured is read, because GetTarget resolves the path and thereby sets the
    // flag.
    CLongChunkData* pSpanner = GetTarget();
    if (pSpanner == nullptr)
        return FALSE;
    if (!bCaptured && !m_destination.Resolve(GetRoot(), DEPTH_SPANNER))
        return FALSE;
    CStaff* pDestination = m_destination.GetStaff();
    CStaff* pStaff = m_path.GetStaff();
    if (pDestination == nullptr || pDestination == pStaff)
        return FALSE;
    // The index has to be read before the removal; it becomes the destination index of the
    // inverse.
    m_nSourceIndex = pStaff->IndexOfSpanner(pSpanner);
    // Ownership passes straight from one staff to the other, so the spanner stays the same object.
    pDestination->AddSpanner(pStaff->RemoveSpanner(pSpanner), m_nDestinationIndex);
    return TRUE;
}

void CSpannerValueAtoms::ApplyVoice(CLongChunkData& spanner, int nVoice)
{
    // The voice is stored first so that OnVoiceChanged finds the new value in place.
    spanner.SetVoice(nVoice);
    spanner.OnVoiceChanged();
}

} // namespace tv
