/*
 * Implements the shared behaviour of chunks that belong to one measure: loading and saving,
 * moving, changing measure, deleting, time and pixel lookup, and creation for inserts. Two fields
 * carry the state, the measure pointer and the position inside that measure. A drag runs from
 * MoveToX through CanMoveTo to MoveTo, while a change of measure either becomes a recorded
 * operation or goes through RemoveFromMeasure and then SetMeasure. Ownership lies with the measure
 * while a chunk is placed and with the caller while it is not, so the release and adopt calls must
 * stay paired. ApplyPosition must follow a stored position whenever the list order, clefs or
 * system times depend on it.
 */
#include "Score/MeasureChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/ScoreToMidi.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DurationChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/JumpChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/LongChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectTags.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace tv {

namespace {

// Checked both when a creator is registered and when a chunk is created. The size must equal the
// number of entries: a larger size would fill the rest with zeros and let tag 0 pass.
constexpr std::array<LONG, 14> INSERTABLE_TAGS = {
    TAG_PITCH_BEND, TAG_CHANNEL_PRESSURE, TAG_CONTROL_CHANGE,  TAG_FINGERING,        TAG_KEY_PRESSURE,
    TAG_META,       TAG_PROGRAM_CHANGE,   TAG_PEDAL_LINE_STEP, TAG_SYSTEM_EXCLUSIVE, TAG_TEMPO_MARK,
    TAG_TEMPO_RUBATO, TAG_TEXT, CVerticalEventChunk::TAG, TAG_CHORD_SYMBOL,
};

constexpr std::array<LONG, 9> KEPT_SPANNER_VIEW_TAGS = {
    TAG_ACCELERANDO_VIEW, TAG_CRESCENDO_VIEW, TAG_HAIRPIN_VIEW, TAG_GLISSANDO_VIEW, TAG_OSSIA_VIEW,
    TAG_PEDAL_LINE_VIEW,  TAG_SLUR_VIEW,      TAG_TREMOLO_VIEW, TAG_TRILL_VIEW,
};

// Both callers in GetTimePosition have already tested for a vertical event, so the 0 covers only a
// chunk of another kind.
int EventTime(const CMeasureChunk& event)
{
    const auto* pEvent = TagCast<CVerticalEventChunk>(&event);
    return pEvent != nullptr ? pEvent->GetTimePosition() : 0;
}

// Through the recorder when there is one; an unplaced chunk has no path to
// record and is placed directly.
void ChangeMeasureOf(CMeasureChunk* pChunk, COperationManager* pRecorder, CMeasure* pMeasure)
{
    // All three conditions are needed: a null target is also handled directly, below.
    if (pRecorder != nullptr && pChunk->GetMeasure() != nullptr && pMeasure != nullptr) {
        pRecorder->RecordOperation(std::make_unique<COpMeasureChunkChangeMeasure>(pChunk, pMeasure));
        return;
    }
    // Declared before the removal so that it stays in scope until the adoption and the clef step
    // are done.
    const CBeamOrderGuard beams(pChunk);
    CMeasure* pFrom = pChunk->GetMeasure();
    // The FALSE keeps the chunk alive between the two measures; SetMeasure below then takes it
    // over as an unplaced chunk. The old measure is remembered in pFrom because the clef step
    // still needs it afterwards.
    if (pFrom != nullptr)
        pChunk->RemoveFromMeasure(pFrom, FALSE, nullptr);
    pChunk->SetMeasure(pMeasure);
    ChainClefsAfterMove(pChunk, pFrom);
}

} // namespace

// Works by exclusion: a tag that CChunk accepts counts as a measure chunk unless it is ruled out
// here, so a new kind with a different parent must be added to the list.
BOOL CMeasureChunk::MatchesTag(LONG tag)
{
    return CChunk::MatchesTag(tag) && !CDurationChunk::MatchesTag(tag) && !CNoteBaseChunk::MatchesTag(tag)
           && tag != TAG_ARPEGGIO && tag != CBarlineChunk::TAG && tag != CJumpChunk::TAG
           && tag != CKeySignatureChunk::TAG && tag != CTimeSignatureChunk::TAG;
}

// CChunk takes the tag first and the id second, the reverse of the order here; both are integers,
// so a swap would compile.
CMeasureChunk::CMeasureChunk(int nId, LONG tag) : CChunk(tag, nId) {}

void CMeasureChunk::Read(CZuzReader& reader)
{
    CChunk::Read(reader);
    // front() needs an entry in list 0, which PrepareReferenceLists provides. The two reads must
    // keep the order in which WriteBody writes them, and the position is taken without a range
    // check.
    GetReferenceList(0).front() = reader.ReadInt();
    m_nPosition = reader.ReadInt();
}

void CMeasureChunk::LinkReference(CScoreObject* pObject, CLoadedObjects&)
{
    // Id 0 means that no measure was saved, so it links to nothing.
    const int nMeasureId = GetPendingMeasureId();
    auto* pMeasure = TagCast<CMeasure>(pObject);
    if (nMeasureId != 0 && pMeasure != nullptr && pMeasure->GetObjectId() == nMeasureId)
        m_pMeasure = pMeasure;
}

void CMeasureChunk::MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder)
{
    if (hotSpot.GetSubKind() == CVerticalEventChunk::HOT_SPOT_LYRIC_POSITION) {
        // The row's first measure is one of this chunk's staff.
        CStaff* pStaff = GetStaff();
        // A negative index leaves pFirst null, and the drag then changes nothing.
        const int nIndex = pStaff != nullptr ? pStaff->IndexOfMeasure(hotSpot.GetRowFirstMeasure()) : -1;
        if (CMeasure* pFirst = nIndex >= 0 ? pStaff->GetMeasure(nIndex) : nullptr)
            pFirst->SetParamRecorded(pRecorder, CMeasure::paramLayoutWord, nValue);
        return;
    }
    if (hotSpot.GetSubKind() != HOT_SPOT_POSITION || m_pMeasure == nullptr)
        return;
    // A box without width maps no x to a position.
    if (m_pMeasure->GetLayoutWidth() <= 0)
        return;
    // An x left of the box gives 0 and one right of it gives 0x8000, whatever XToPosition returns
    // for it.
    int nPosition = std::clamp(m_pMeasure->XToPosition(x), 0, static_cast<int>(MEASURE_POSITION_END));
    // Starts as the wanted position, so a CanMoveTo that refuses without writing a proposal leaves
    // it unchanged. A proposal that is written is used as it stands, without another clamp.
    int nAdjusted = nPosition;
    if (!CanMoveTo(nPosition, &nAdjusted, nValue))
        nPosition = nAdjusted;
    MoveTo(pRecorder, nPosition);
}

BOOL CMeasureChunk::Delete(COperationManager* pRecorder)
{
    // On this path a placed chunk is destroyed, so neither this method nor its caller may touch it
    // afterwards.
    if (!IsRecording(pRecorder))
        return DeleteMeasureChunkDirectly(this);
    // The hide is recorded while the chunk is still in its measure. The delete comes after
    // EndOperation and so belongs to the caller's step, not the nested one.
    pRecorder->BeginOperation(IDS_CHANGE_CHUNK_VISIBILITY);
    pRecorder->RecordOperation(std::make_unique<COpHideChunk>(this, FALSE));
    pRecorder->EndOperation();
    pRecorder->RecordOperation(std::make_unique<COpMeasureChunkDel>(this));
    return TRUE;
}

BOOL CMeasureChunk::IsMeasureChunk() const
{
    return TRUE;
}

void CMeasureChunk::PrepareReferenceLists()
{
    CChunk::PrepareReferenceLists();
    // Replaces whatever the list held by a single 0, so Read can store into front() and
    // GetPendingMeasureId answers 0 until then.
    GetReferenceList(0).assign(1, 0);
}

void CMeasureChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CChunk::WriteBody(writer, bCopy);
    // An unplaced chunk writes 0, which LinkReference treats as no measure.
    const int nMeasureId = m_pMeasure != nullptr ? m_pMeasure->GetObjectId() : 0;
    writer.WriteValue(&nMeasureId, 4);
    writer.WriteValue(&m_nPosition, 4);
}

BOOL CMeasureChunk::IsIgnoredAsContent() const
{
    return FALSE;
}

BOOL CMeasureChunk::IsCompanion() const
{
    return FALSE;
}

BOOL CMeasureChunk::IsSpannerViewKept() const
{
    return std::find(KEPT_SPANNER_VIEW_TAGS.begin(), KEPT_SPANNER_VIEW_TAGS.end(), GetTag())
           != KEPT_SPANNER_VIEW_TAGS.end();
}

void CMeasureChunk::ClearMarkedAll()
{
    ClearMarked();
}

// The base stores no name: setting one has no effect and the getter answers an empty string.
void CMeasureChunk::SetUncommonName(const CString&)
{
}

CString CMeasureChunk::GetUncommonName() const
{
    return CString();
}

BOOL CMeasureChunk::SetMeasure(CMeasure* pMeasure)
{
    // Also covers null to null, where the chunk simply stays with its caller.
    if (pMeasure == m_pMeasure)
        return FALSE;
    // A chunk in no measure's list is its caller's, handed over here.
    std::unique_ptr<CMeasureChunk> pOwned = m_pMeasure != nullptr ? m_pMeasure->ReleaseChunk(this, nullptr) : nullptr;
    // Takes ownership of the raw pointer, so a holder of an unplaced chunk must give up its own
    // owning pointer before the call, or the chunk would be destroyed twice.
    if (pOwned == nullptr)
        pOwned.reset(this);
    m_pMeasure = nullptr;
    if (pMeasure != nullptr)
        pMeasure->AdoptChunk(std::move(pOwned));
    else
        pOwned.release();
    // With a null measure the MIDI event stays where it was, because MoveMidiEventTo ignores a
    // null target.
    MoveMidiEventTo(pMeasure != nullptr ? pMeasure->GetMidiMeasure() : nullptr);
    return TRUE;
}

CMidiTrackEvent* CMeasureChunk::GetMidiEvent() const
{
    CMidiSyncObject* pPartner = GetSyncPartner();
    return pPartner != nullptr ? pPartner->AsTrackEvent() : nullptr;
}

void CMeasureChunk::MoveMidiEventTo(CMidiMeasure* pMidiMeasure)
{
    CMidiTrackEvent* pEvent = GetMidiEvent();
    CMidiMeasure* pFrom = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    // Besides a null target, an event that sits in no measure or is already in the right one is
    // left alone.
    if (pMidiMeasure == nullptr || pFrom == nullptr || pFrom == pMidiMeasure)
        return;
    pMidiMeasure->AddEvent(pFrom->RemoveEvent(pEvent, FALSE));
}

BOOL CMeasureChunk::RemoveFromMeasure(CMeasure* pMeasure, BOOL bDelete, CScoreObjectList* pRemoved)
{
    // A null measure or one that does not hold the chunk changes nothing, neither the list nor the
    // MIDI events.
    if (pMeasure == nullptr || pMeasure != m_pMeasure)
        return FALSE;
    // The MIDI events stay in their measure until the chunk lands in another
    // one; they go with a deleted chunk.
    if (CMidiTrackEvent* pEvent = GetMidiEvent(); bDelete && pEvent != nullptr && pEvent->GetMeasure() != nullptr)
        pEvent->GetMeasure()->RemoveEvent(pEvent, TRUE);
    // Both MIDI removals must come before ReleaseChunk, while the chunk still has its measure and
    // is certain to exist.
    if (bDelete && pMeasure->GetMidiMeasure() != nullptr)
        RemoveControlChangeEvents(this);
    std::unique_ptr<CMeasureChunk> pReleased = pMeasure->ReleaseChunk(this, pRemoved);
    // With bDelete this chunk is gone on return.
    if (!bDelete)
        pReleased.release();
    return TRUE;
}

void CMeasureChunk::MoveToMeasure(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition)
{
    // The measure changes first, because MoveTo looks at m_pMeasure to choose between recording
    // and a direct move. A chunk that was unplaced is therefore adopted directly, but its move
    // then goes to the recorder.
    if (pMeasure != m_pMeasure)
        ChangeMeasureOf(this, pRecorder, pMeasure);
    MoveTo(pRecorder, nPosition);
}

void CMeasureChunk::MoveTo(COperationManager* pRecorder, int nPosition)
{
    // An unplaced chunk has no path to record: it is moved directly.
    COpMeasureChunkMove::Change(m_pMeasure != nullptr ? pRecorder : nullptr, this, nPosition);
}

// Accepts every position and leaves pAdjusted untouched, which is why callers fill in their
// proposal variables beforehand.
BOOL CMeasureChunk::CanMoveTo(int, int*, int)
{
    return TRUE;
}

void CMeasureChunk::ChangeMeasure(COperationManager* pRecorder, CMeasure* pMeasure)
{
    if (pMeasure != m_pMeasure)
        ChangeMeasureOf(this, pRecorder, pMeasure);
}

int CMeasureChunk::GetPlacement() const
{
    return 0;
}

void CMeasureChunk::SetPlacement(COperationManager*, int)
{
}

// Tries the other's position, then this chunk's proposal, then the other's counter-proposal. Say
// the other stands at 500 and this chunk refuses but proposes 480: if the other accepts 480, both
// go there; if it proposes 470 and this chunk accepts, both go to 470. If that fails too, neither
// has moved. pOther must not be null.
BOOL CMeasureChunk::AlignTo(COperationManager* pRecorder, CMeasureChunk* pOther, int nContext)
{
    const int nTarget = pOther->GetPosition();
    int nOwnProposal = nTarget;
    if (CanMoveTo(nTarget, &nOwnProposal, nContext)) {
        MoveTo(pRecorder, nTarget);
        return TRUE;
    }
    int nOtherProposal = nOwnProposal;
    if (pOther->CanMoveTo(nOwnProposal, &nOtherProposal, nContext)) {
        pOther->MoveTo(pRecorder, nOwnProposal);
        MoveTo(pRecorder, nOwnProposal);
        return TRUE;
    }
    // Only this chunk is asked, since the position is the other's own proposal; no further
    // counter-proposal is wanted, hence the null.
    if (CanMoveTo(nOtherProposal, nullptr, nContext)) {
        MoveTo(pRecorder, nOtherProposal);
        pOther->MoveTo(pRecorder, nOtherProposal);
        return TRUE;
    }
    return FALSE;
}

void CMeasureChunk::SetPosition(int nPosition)
{
    m_nPosition = nPosition;
}

void CMeasureChunk::RefreshVoices()
{
}

BOOL CMeasureChunk::IsPartSelected(LONG) const
{
    return IsSelected();
}

IPropertiesOwner* CMeasureChunk::GetDocumentProperties() const
{
    // Each link may be missing, for instance in an unplaced chunk, and the answer is then null.
    const CSystem* pSystem = m_pMeasure != nullptr ? m_pMeasure->GetSystem() : nullptr;
    return pSystem != nullptr ? pSystem->GetDocumentSettings() : nullptr;
}

void CMeasureChunk::CopyToMeasure(CMeasure*, COperationManager*, CPasteAssociationsMap*, const CPasteOptions*, int)
{
}

// Interpolates linearly between the nearest vertical events before and after the chunk. With no
// events and no time signature the range is positions 0 to 32768 and times 0 to 172032, so
// position 16384 gives 86016. A position beyond 0x8000 with no later event extrapolates past the
// end of the bar.
int CMeasureChunk::GetTimePosition() const
{
    if (m_pMeasure == nullptr)
        return 0;
    const auto& chunks = m_pMeasure->GetChunks();
    // The neighbours are found by list order, not by comparing positions, so the result relies on
    // the measure's list being sorted. Among chunks at one position, the rank decides on which
    // side an event counts.
    const auto self = std::find_if(chunks.begin(), chunks.end(), Holds(this));
    if (self == chunks.end())
        return 0;

    int nBeforePosition = 0;
    int nBeforeTime = 0;
    // Each event overwrites the previous one, so the last event before the chunk remains; without
    // one, the measure's start serves.
    for (auto it = chunks.begin(); it != self; ++it) {
        if (IsA<CVerticalEventChunk>(*it)) {
            nBeforePosition = (*it)->GetPosition();
            nBeforeTime = EventTime(**it);
        }
    }
    // Defaults for a chunk after the last event: the right edge, at the time signature's bar
    // length or else a whole note.
    int nAfterPosition = MEASURE_POSITION_END;
    int nAfterTime = WHOLE_NOTE_DURATION;
    const auto after = std::find_if(self + 1, chunks.end(), [](const auto& p) { return IsA<CVerticalEventChunk>(p); });
    if (after != chunks.end()) {
        nAfterPosition = (*after)->GetPosition();
        nAfterTime = EventTime(**after);
    } else if (const CTimeSignatureChunk* pTimeSignature = m_pMeasure->GetTimeSignature()) {
        nAfterTime = pTimeSignature->GetBarLength();
    }

    // Prevents a division by zero when both neighbours share a position, and rejects times that
    // run backwards.
    if (nAfterPosition - nBeforePosition <= 0 || nAfterTime < nBeforeTime)
        return 0;
    // A chunk left of the box counts as standing at 0. The 64-bit type is needed: 172032 times
    // 32768 is 5637144576, more than an int holds.
    const LONGLONG nOffset = std::max(m_nPosition, 0) - nBeforePosition;
    return nBeforeTime
           + static_cast<int>(static_cast<LONGLONG>(nAfterTime - nBeforeTime) * nOffset
                              / (nAfterPosition - nBeforePosition));
}

// With a layout left of 100 and a width of 400, position 8192 gives 100 + 400 * 0.25 = 200.
// Positions outside 0 to 0x8000 give an x outside the box, and the fraction of a pixel is cut off.
int CMeasureChunk::GetX() const
{
    if (m_pMeasure == nullptr)
        return 0;
    return m_pMeasure->GetLayoutLeft()
           + static_cast<int>(m_pMeasure->GetLayoutWidth() * static_cast<double>(m_nPosition) / 32768.0);
}

LONGLONG CMeasureChunk::GetOrderKey() const
{
    const CSystem* pSystem = m_pMeasure != nullptr ? m_pMeasure->GetSystem() : nullptr;
    const int nSystemIndex = pSystem != nullptr ? pSystem->GetIndex() : 0;
    // System 2 with position 0x4000 gives 0x200004000. The cast to DWORD keeps the sign bits of a
    // negative position out of the half that holds the system index.
    return static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<DWORD>(nSystemIndex)) << 32)
                                 | static_cast<DWORD>(m_nPosition));
}

CStaff* CMeasureChunk::GetStaff() const
{
    return m_pMeasure != nullptr ? m_pMeasure->GetStaff() : nullptr;
}

int CMeasureChunk::GetPendingMeasureId() const
{
    const auto& lists = GetReferenceLists();
    // Emptiness is tested at both levels first, since front() on an empty list is undefined.
    return lists.empty() || lists.front().empty() ? 0 : lists.front().front();
}

void CMeasureChunk::ApplyPosition(int nPosition, int nRank)
{
    SetPosition(nPosition);
    // An unplaced chunk only stores the position; nothing below applies without a measure.
    if (m_pMeasure == nullptr)
        return;
    // Sorting reads the position just stored, and the rank comes second because it orders the
    // chunk only among those that share this position.
    m_pMeasure->SortChunks();
    m_pMeasure->SetRankAtPosition(this, nRank);
    // An event that passed a clef or another event, or a clef that passed
    // events, changes what spells the heads: on every move, undo and redo.
    if (IsA<CVeBaseChunk>(this) || IsA<CClefChunk>(this))
        m_pMeasure->ResolveClefs();
    // Follows the sort because times depend on the order of the events in the list.
    if (CSystem* pSystem = m_pMeasure->GetSystem())
        pSystem->UpdateTimePositions();
    // A spanner is told last, when its marker already has its final place in the list; a marker
    // without a spanner is skipped.
    const auto* pMarker = TagCast<CLongChunkEnd>(this);
    if (pMarker != nullptr && pMarker->GetSpanner() != nullptr)
        pMarker->GetSpanner()->OnMarkersChanged();
}

void CMeasureChunk::SetHidden(CMeasureChunk* pChunk, COperationManager* pRecorder, BOOL bHidden)
{
    COpHideChunk::ChangeInStep(pRecorder, IDS_CHANGE_CHUNK_VISIBILITY, pChunk, bHidden);
}

namespace {

// Every chunk but this one in the measures of this chunk's system whose
// staff belongs to a brace group, until the test accepts one.
CMeasureChunk* FindInBracedMeasuresOfSystem(const CMeasureChunk& self,
                                            const std::function<bool(const CMeasureChunk&)>& test)
{
    const CMeasure* pMeasure = self.GetMeasure();
    const CSystem* pSystem = pMeasure != nullptr ? pMeasure->GetSystem() : nullptr;
    if (pSystem == nullptr)
        return nullptr;
    // Answers the first match in the system's measure order. Only the chunk itself is left out, so
    // other chunks in its own measure are tested too if that staff is braced.
    for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
        const CMeasure* pOther = pSystem->GetMeasure(s);
        const CStaff* pStaff = pOther != nullptr ? pOther->GetStaff() : nullptr;
        if (pStaff == nullptr || (pStaff->GetFlags() & CStaff::flagBraceGroup) == 0)
            continue;
        for (const auto& pChunk : pOther->GetChunks()) {
            if (pChunk.get() != &self && test(*pChunk))
                return pChunk.get();
        }
    }
    return nullptr;
}

// The relative dynamic a view shows; null for other chunks.
const CRelativeDynamicChunkData* RelativeDynamicOfView(const CMeasureChunk& chunk)
{
    const auto* pView = TagCast<CLongChunk>(&chunk);
    return pView != nullptr ? TagCast<CRelativeDynamicChunkData>(pView->GetSpanner()) : nullptr;
}

// The position of a spanner's marker; -1 without it.
int MarkerPosition(const CLongChunkEnd* pMarker)
{
    // Two spanners that both lack the marker compare as equal here.
    return pMarker != nullptr ? pMarker->GetPosition() : -1;
}

} // namespace

CMeasureChunk* CMeasureChunk::FindLinkedDynamics() const
{
    const auto* pMark = TagCast<CDynaSymbolChunk>(this);
    if (pMark == nullptr)
        return nullptr;
    return FindInBracedMeasuresOfSystem(*this, [pMark](const CMeasureChunk& chunk) {
        const auto* pOther = TagCast<CDynaSymbolChunk>(&chunk);
        // The match is exact: marks at 8192 and 8193 are not twins.
        return pOther != nullptr && pOther->GetPosition() == pMark->GetPosition()
               && pOther->GetKind() == pMark->GetKind() && pOther->GetPlacement() == pMark->GetPlacement()
               && pOther->GetVolume() == pMark->GetVolume();
    });
}

CLongChunkData* CMeasureChunk::FindLinkedSpanner() const
{
    const CRelativeDynamicChunkData* pSpanner = RelativeDynamicOfView(*this);
    if (pSpanner == nullptr)
        return nullptr;
    const auto matches = [pSpanner](const CMeasureChunk& chunk) {
        const CRelativeDynamicChunkData* pOther = RelativeDynamicOfView(chunk);
        // Excluding the spanner itself is necessary because the search skips only this one view;
        // another view of the same spanner would otherwise match on every value.
        return pOther != nullptr && pOther != pSpanner && pOther->GetTag() == pSpanner->GetTag()
               && pOther->GetCreateParam() == pSpanner->GetCreateParam()
               && pOther->GetBeginPermill() == pSpanner->GetBeginPermill()
               && pOther->GetEndPermill() == pSpanner->GetEndPermill()
               && MarkerPosition(pOther->GetBeginMarker()) == MarkerPosition(pSpanner->GetBeginMarker())
               && MarkerPosition(pOther->GetEndMarker()) == MarkerPosition(pSpanner->GetEndMarker());
    };
    const CMeasureChunk* pFound = FindInBracedMeasuresOfSystem(*this, matches);
    // The static cast holds because the test accepts only chunks that RelativeDynamicOfView has
    // already cast to CLongChunk.
    return pFound != nullptr ? static_cast<const CLongChunk*>(pFound)->GetSpanner() : nullptr;
}

void CMeasureChunk::SetUncommonNameUndoable(CMeasureChunk* pChunk, COperationManager* pRecorder,
                                            const CString& strName)
{
    COpMeasureChunkSetUncommonName::Change(pRecorder, pChunk, strName);
}

BOOL DeleteMeasureChunkDirectly(CMeasureChunk* pChunk)
{
    // The TRUE destroys a placed chunk, so pChunk must not be used after this call.
    pChunk->RemoveFromMeasure(pChunk->GetMeasure(), TRUE, nullptr);
    return TRUE;
}

BOOL IsInsertableMeasureChunkTag(LONG tag)
{
    return std::find(INSERTABLE_TAGS.begin(), INSERTABLE_TAGS.end(), tag) != INSERTABLE_TAGS.end();
}

MeasureChunkCreator RegisterMeasureChunkCreator(LONG tag, MeasureChunkCreator creator)
{
    if (!IsInsertableMeasureChunkTag(tag))
        return {};
    return CScoreObjectFactory::Global().Replace(tag, std::move(creator));
}

std::unique_ptr<CMeasureChunk> CreateMeasureChunk(LONG tag, int nId, int nCreateParam)
{
    // The factory table is global, so this test keeps a creator registered there for some other
    // tag from being reached by an insert.
    if (!IsInsertableMeasureChunkTag(tag))
        return nullptr;
    return CScoreObjectFactory::Global().CreateAs<CMeasureChunk>(tag, nId, nCreateParam);
}

CMeasureChunk* InsertMeasureChunkDirectly(LONG tag, int nId, CMeasure* pMeasure, int nPosition, int nCreateParam)
{
    if (pMeasure == nullptr)
        return nullptr;
    std::unique_ptr<CMeasureChunk> pChunk = CreateMeasureChunk(tag, nId, nCreateParam);
    if (pChunk == nullptr)
        return nullptr;
    // Set before the adoption, so the measure receives the chunk with its position in place.
    // SetPosition suffices, as there is no measure yet to re-sort.
    pChunk->SetPosition(nPosition);
    // Ownership passes to the measure here, and the caller gets a plain pointer that it must not
    // delete.
    return pMeasure->AdoptChunk(std::move(pChunk));
}

} // namespace tv
