/*
 * Implements what stems and rests share as chunks that take up time in a measure: note value,
 * dots, voice slot, fermata and the links to event, beam and tuplets. The vertical event owns the
 * chunk and leads it to its measure and time position; the chunk in turn owns its articulation,
 * velocity and fermata groups, while beam and tuplets are plain pointers kept in step on both
 * sides. Edits come in with a recorder and are passed to undo operations, whereas SetParam and
 * ReattachToVerticalEvent make a change directly and refresh what depends on it. After loading,
 * Read leaves only the event's id, and LinkReference turns it into a pointer.
 */
#include "Score/DurationChunk.h"

#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiFermata.h"
#include "MIDI/MidiVelocityAsMod.h"
#include "Resources/ResourceIds.h"
#include "Score/ArticulationDefaults.h"
#include "Score/BeamChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectTags.h"
#include "Score/RestChunk.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationManager.h"
#include "Undo/StemOperations.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tv {

namespace {

// Duration units of a breve, the longest note value.
constexpr DWORD BREVE_DURATION = 0x54000;
// Pitch positions: the own-staff selector and its bottom line.
constexpr int OWN_STAFF_SELECTOR = 0x80000;
// Also the answer of GetTopPosition and GetBottomPosition while the chunk has no measure to ask.
constexpr int OWN_STAFF_BOTTOM_LINE = 0x88000;

// The length functions shift by the note value, and a shift by a negative or too large count is
// undefined, so they test the code here first.
BOOL IsValidNoteValue(int nNoteValue)
{
    return nNoteValue >= CDurationChunk::MIN_NOTE_VALUE && nNoteValue <= CDurationChunk::MAX_NOTE_VALUE;
}

} // namespace

BOOL CDurationChunk::MatchesTag(LONG tag)
{
    // The list is closed: a further kind of duration chunk has to be added here by its tag.
    return tag == CStemChunk::TAG || tag == CRestChunk::TAG || tag == TAG_TAB_STEM;
}

CDurationChunk::CDurationChunk(LONG tag, int nId, int nNoteValue, int nDots)
    : CChunk(tag, nId), m_nNoteValue(nNoteValue), m_nDots(nDots),
      m_nFermataTempo(static_cast<signed char>(GetInternalSettingIntOr(SETTING_FERMATA_TEMPO, DEFAULT_FERMATA_TEMPO)))
{
}

CDurationChunk::~CDurationChunk()
{
    // No views are rebuilt here: the measures around may be going too.
    if (m_pBeamView != nullptr)
        m_pBeamView->RemoveStem(this);
    // The beam is told directly instead of through SetBeam, which passes TRUE to ForgetStem.
    if (m_pBeam != nullptr)
        m_pBeam->ForgetStem(this, FALSE);
    // Loops over a copy, because RemoveTuplet erases from m_tuplets and would invalidate the
    // iteration.
    for (CTupletChunkData* pTuplet : std::vector<CTupletChunkData*>(m_tuplets))
        RemoveTuplet(pTuplet);
}

BOOL CDurationChunk::IsMarked() const
{
    return CChunk::IsMarked() || (m_pVerticalEvent != nullptr && m_pVerticalEvent->IsMarked());
}

void CDurationChunk::Read(CZuzReader& reader)
{
    CChunk::Read(reader);
    // The event's id waits in the reference list until LinkReference meets the object that carries
    // it.
    GetReferenceList(0).front() = reader.ReadInt();
    // Slot, note value and the other local values reach the members only after the checks. The
    // whole record is consumed first, so the reader stands behind it even when the chunk is marked
    // damaged. Order and widths mirror WriteBody.
    const signed char nSlot = reader.ReadSignedByte();
    const signed char nPermanentVoice = reader.ReadSignedByte();
    const WORD wNoteValue = reader.ReadWord();
    const BYTE nDots = reader.ReadByte();
    m_nVoiceNumber = reader.ReadByte();
    m_nFermata = reader.ReadSignedByte();
    m_nFermataTempo = reader.ReadSignedByte();
    const BYTE bHidden = reader.ReadByte();
    m_imageRegion.Read(reader);

    // A slot beyond the four would index past the event's slots, and a code
    // beyond 1 .. 9 shifts the breve by a damaged amount.
    if (nSlot < -1 || nSlot >= VOICE_SLOTS) {
        reader.MarkDamaged("voice slot " + std::to_string(nSlot) + " outside -1.." + std::to_string(VOICE_SLOTS - 1));
        return;
    }
    if (!IsValidNoteValue(wNoteValue)) {
        reader.MarkDamaged("note value code " + std::to_string(wNoteValue) + " invalid");
        return;
    }
    m_nVoiceSlot = nSlot;
    m_nPermanentVoice = nPermanentVoice;
    m_nNoteValue = wNoteValue;
    m_nDots = nDots;
    SetHiddenFlag(bHidden != 0);
}

void CDurationChunk::LinkReference(CScoreObject* pObject, CLoadedObjects&)
{
    const auto& lists = GetReferenceLists();
    // Once an event is linked, further objects are ignored; a chunk without a stored id has
    // nothing to match.
    if (m_pVerticalEvent != nullptr || lists.empty() || lists.front().empty())
        return;
    auto* pEvent = TagCast<CVerticalEventChunk>(pObject);
    if (pEvent != nullptr && pEvent->GetObjectId() == lists.front().front())
        m_pVerticalEvent = pEvent;
}

int CDurationChunk::GetVoice() const
{
    return m_nVoiceSlot;
}

void CDurationChunk::SetVoice(COperationManager* pRecorder, int nSlot)
{
    // A chunk in the right slot but with another permanent voice still goes on, so that the event
    // can update the permanent voices. The recursion through tied stems below also relies on this
    // early return to come to an end.
    if (nSlot == m_nVoiceSlot && nSlot == m_nPermanentVoice)
        return;
    // A slot beyond the four would index past the event's slots.
    CVerticalEventChunk* pEvent = m_pVerticalEvent;
    if (pEvent == nullptr || nSlot < 0 || nSlot >= VOICE_SLOTS)
        return;
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(std::make_unique<COpDurationChunkVoice>(this, nSlot));
    else
        pEvent->PutIntoSlot(this, nSlot, m_nVoiceSlot);
    pEvent->UpdatePermanentVoices(pRecorder, nSlot);
    // A tied note continues in the same voice.
    for (int nSide = 0; nSide < 2; ++nSide) {
        if (CStemChunk* pTied = GetTiedStem(nSide))
            pTied->SetVoice(pRecorder, nSlot);
    }
}

void CDurationChunk::PrepareReferenceLists()
{
    CChunk::PrepareReferenceLists();
    // Provides the one entry that Read fills with the event's id; calling front() on an empty list
    // would be undefined.
    GetReferenceList(0).assign(1, 0);
}

void CDurationChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CChunk::WriteBody(writer, bCopy);
    // An id of 0 is written for a chunk that lies in no event.
    const int nEventId = m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetObjectId() : 0;
    writer.WriteValue(&nEventId, 4);
    // Each value is copied into a variable of its exact file width, since WriteValue takes an
    // address and a byte count. The fields come to 13 bytes, followed by the image region.
    const signed char nSlot = static_cast<signed char>(m_nVoiceSlot);
    writer.WriteValue(&nSlot, 1);
    const signed char nPermanentVoice = static_cast<signed char>(m_nPermanentVoice);
    writer.WriteValue(&nPermanentVoice, 1);
    const WORD wNoteValue = static_cast<WORD>(m_nNoteValue);
    writer.WriteValue(&wNoteValue, 2);
    const BYTE nDots = static_cast<BYTE>(m_nDots);
    writer.WriteValue(&nDots, 1);
    writer.WriteValue(&m_nVoiceNumber, 1);
    writer.WriteValue(&m_nFermata, 1);
    writer.WriteValue(&m_nFermataTempo, 1);
    const BYTE bHidden = IsHidden() ? 1 : 0;
    writer.WriteValue(&bHidden, 1);
    m_imageRegion.Write(writer);
}

void CDurationChunk::SetVoiceSlot(int nSlot)
{
    m_nVoiceSlot = nSlot;
    // The voice number is derived from the slot only while it is still 0, so slot 2 gives number 3
    // and later moves keep it. A slot of -1 leaves the number at 0.
    if (m_nVoiceNumber == 0)
        m_nVoiceNumber = static_cast<BYTE>(nSlot + 1);
}

CNoteBaseChunk* CDurationChunk::AddHead(std::unique_ptr<CNoteBaseChunk>)
{
    // A chunk without heads takes none: the head passed in is destroyed with the parameter, and
    // null reports the refusal.
    return nullptr;
}

std::unique_ptr<CNoteBaseChunk> CDurationChunk::RemoveHead(CNoteBaseChunk*)
{
    return nullptr;
}

int CDurationChunk::GetPermanentVoice() const
{
    return m_nPermanentVoice;
}

void CDurationChunk::SetPermanentVoice(int nVoice)
{
    m_nPermanentVoice = nVoice;
}

void CDurationChunk::ChangePermanentVoice(COperationManager* pRecorder, int nVoice)
{
    if (nVoice == m_nPermanentVoice)
        return;
    COpDurationChunkPermanentVoice::Change(pRecorder, this, nVoice);
    // The other stems of the beam follow; the unchanged test above ends the
    // round trip back to this chunk.
    if (m_pBeam != nullptr)
        m_pBeam->ChangePermanentVoiceOfStems(pRecorder, nVoice);
}

void CDurationChunk::ClearPermanentVoice(COperationManager* pRecorder)
{
    // -1 stands for no permanent voice.
    ChangePermanentVoice(pRecorder, -1);
}

BOOL CDurationChunk::MoveToVerticalEvent(COperationManager* pRecorder, CVerticalEventChunk* pEvent)
{
    // Only a chunk that already lies in an event can move; a new one is placed with
    // AttachToVerticalEvent.
    if (pEvent == nullptr || m_pVerticalEvent == nullptr)
        return FALSE;
    const int nSlot = pEvent->GetFirstFreeSlot();
    if (IsRecording(pRecorder))
        return pRecorder->RecordOperation(std::make_unique<COpDurationChunkChangeVe>(this, pEvent, nSlot));
    return ReattachToVerticalEvent(pEvent, nSlot);
}

BOOL CDurationChunk::ReattachToVerticalEvent(CVerticalEventChunk* pEvent, int nSlot)
{
    // Event and slot are noted first, because detaching clears both and they are needed again if
    // the new event refuses the chunk.
    CVerticalEventChunk* pSource = m_pVerticalEvent;
    const int nSourceSlot = m_nVoiceSlot;
    // A beam whose stems stand in position order keeps them so, as when an
    // event moves.
    const bool bBeamInOrder = m_pBeam != nullptr && m_pBeam->HasStemsInOrder();
    // FALSE keeps the chunk alive. Until an event accepts it again, nothing owns it.
    DetachFromVerticalEvent(FALSE);
    // Set before attaching, since AttachToVerticalEvent asks for the slot held in the member.
    SetVoiceSlot(nSlot);
    if (AttachToVerticalEvent(pEvent)) {
        if (bBeamInOrder && m_pBeam != nullptr)
            m_pBeam->SortStems();
        // The heads spell their pitches under the clef and accidentals of
        // their new place, and the old place's later events lose theirs.
        if (pSource != nullptr)
            pSource->RefreshClefsAndArpeggio();
        pEvent->RefreshClefsAndArpeggio();
        return TRUE;
    }
    // A chunk in no event would belong to no one.
    SetVoiceSlot(nSourceSlot);
    if (pSource != nullptr)
        AttachToVerticalEvent(pSource);
    return FALSE;
}

void CDurationChunk::CollectHeadKeys(std::vector<int>&) const
{
}

void CDurationChunk::CollectNoteHeads(std::vector<CNoteBaseChunk*>&) const
{
}

void CDurationChunk::DrawLedgerLines(CPaintContext&, int) const
{
}

void CDurationChunk::MoveSpannerBegins(COperationManager* pRecorder, int nPosition, BOOL bAnyMeasure, BOOL bForce)
{
    MoveSpannerMarkers(pRecorder, Direction::Previous, nPosition, bAnyMeasure, bForce);
}

void CDurationChunk::MoveSpannerEnds(COperationManager* pRecorder, int nPosition, BOOL bAnyMeasure, BOOL bForce)
{
    MoveSpannerMarkers(pRecorder, Direction::Next, nPosition, bAnyMeasure, bForce);
}

void CDurationChunk::MoveSpannerMarkers(COperationManager* pRecorder, Direction side, int nPosition,
                                        BOOL bAnyMeasure, BOOL bForce)
{
    CMeasure* pMeasure = m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetMeasure() : nullptr;
    if (pMeasure == nullptr)
        return;
    // Previous stands for the begin markers and Next for the end markers, so one body serves both
    // sides.
    const BOOL bBegins = side == Direction::Previous;
    // A marker's move may re-collect the tuplets' elements.
    for (CTupletChunkData* pTuplet : std::vector<CTupletChunkData*>(m_tuplets)) {
        const std::vector<CDurationChunk*>& elements = pTuplet->GetElements();
        // A marker follows only when this chunk's event is the outer one on that side of the
        // tuplet. Events are compared, not chunks, so another voice's chunk in the same event
        // counts as well.
        if (elements.empty() || (bBegins ? elements.front() : elements.back())->GetVerticalEvent() != m_pVerticalEvent)
            continue;
        // A begin marker is forced when the tuplet has a single element, where the first and the
        // last event are the same.
        CLongChunkEnd* pMarker = bBegins ? pTuplet->GetBeginMarker() : pTuplet->GetEndMarker();
        if (pMarker != nullptr)
            pMarker->FollowEvent(pRecorder, pMeasure, nPosition, bAnyMeasure,
                                 bForce || (bBegins && elements.size() < 2));
    }
}

void CDurationChunk::UpdateHeadKeys()
{
}

int CDurationChunk::GetLeftExtent() const
{
    // Room is needed on the left for accidentals only; the right side reports 0.
    return GetAccidentalSpace();
}

int CDurationChunk::GetRightExtent() const
{
    return 0;
}

void CDurationChunk::MoveBy(COperationManager*, int, int) {}

int CDurationChunk::GetImageLeft() const
{
    return m_imageRegion.rect.left;
}

int CDurationChunk::GetImageRight() const
{
    return m_imageRegion.rect.right;
}

int CDurationChunk::GetImageTop() const
{
    return m_imageRegion.rect.top;
}

int CDurationChunk::GetImageBottom() const
{
    return m_imageRegion.rect.bottom;
}

int CDurationChunk::GetParam(int nType) const
{
    switch (nType) {
    case paramDots:
        return m_nDots;
    case paramVoiceNumber:
        return m_nVoiceNumber;
    case paramNoteValue:
        return m_nNoteValue;
    case paramFermata:
        return m_nFermata;
    case paramFermataTempo:
        return m_nFermataTempo;
    default:
        return 0;
    }
}

void CDurationChunk::SetParam(int nType, int nValue)
{
    switch (nType) {
    case paramDots:
        // Breaking out of the switch leads to the time update below, while the cases that return
        // change no length.
        m_nDots = std::clamp(nValue, 0, MAX_DOTS);
        break;
    case paramVoiceNumber:
        m_nVoiceNumber = static_cast<BYTE>(nValue);
        // The byte orders the chunks of the event side by side.
        if (m_pVerticalEvent != nullptr)
            m_pVerticalEvent->RebuildVoiceLinks();
        // Returns early because the voice number affects the order within the event, not the time
        // positions.
        return;
    case paramNoteValue:
        // A code outside 1 .. 9 has no length.
        if (!IsValidNoteValue(nValue))
            return;
        m_nNoteValue = nValue;
        break;
    case paramFermata:
        m_nFermata = static_cast<signed char>(nValue);
        UpdateFermataGroup();
        return;
    case paramFermataTempo:
        m_nFermataTempo = static_cast<signed char>(nValue);
        UpdateFermataGroup();
        return;
    default:
        return;
    }
    // A new length moves every later event of the measure, and a new
    // content end may change the flags of the system's other measures.
    if (CMeasure* pMeasure = GetMeasure()) {
        if (CSystem* pSystem = pMeasure->GetSystem())
            pSystem->UpdateTimePositions();
        else
            pMeasure->UpdateTimePositions();
    }
    // Both chords of a two-note tremolo are written with the whole figure.
    CDurationChunk* pPartner = GetTremoloPartner();
    // The comparison ends the exchange between the two chords, as each calls the other. The stored
    // value is passed on instead of nValue, so the partner receives the dots already clamped.
    if (pPartner != nullptr && pPartner->GetParam(nType) != GetParam(nType))
        pPartner->SetParam(nType, GetParam(nType));
}

int CDurationChunk::GetGraceKind() const
{
    return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetGraceKind() : 0;
}

BOOL CDurationChunk::HasTremolo() const
{
    return FALSE;
}

CLongTremoloChunkData* CDurationChunk::GetTremolo() const
{
    return nullptr;
}

CDurationChunk* CDurationChunk::GetTremoloPartner() const
{
    return nullptr;
}

BOOL CDurationChunk::HasBeam() const
{
    return GetBeam() != nullptr;
}

CBeamChunkData* CDurationChunk::GetBeam() const
{
    return m_pBeam;
}

BOOL CDurationChunk::SetBeam(CBeamChunkData* pBeam)
{
    if (pBeam == m_pBeam)
        return FALSE;
    // The member changes before either beam is told, so a nested call with the same beam ends at
    // the test above. The old beam lets go before the new one takes the stem.
    CBeamChunkData* pOld = std::exchange(m_pBeam, pBeam);
    if (pOld != nullptr)
        pOld->ForgetStem(this, TRUE);
    if (pBeam != nullptr)
        pBeam->AddStem(this);
    return TRUE;
}

void CDurationChunk::CopyToVerticalEvent(CVerticalEventChunk*, int, COperationManager*, CPasteAssociationsMap*,
                                         const CPasteOptions*)
{
}

void CDurationChunk::PassHiddenTo(COperationManager* pRecorder, CDurationChunk* pCopy) const
{
    // Only the hidden state is passed on; a copy that is already hidden stays so when this chunk
    // is visible.
    if (IsHidden())
        pCopy->ChangeHidden(pRecorder, TRUE);
}

int CDurationChunk::GetLayoutX() const
{
    return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetX() : 0;
}

int CDurationChunk::GetTopEnd() const
{
    // The two kinds keep their ends in their own classes, so the tag decides whom to ask. Anything
    // else answers 0.
    if (const auto* pStem = TagCast<CStemChunk>(this))
        return pStem->GetTopY(FALSE);
    const auto* pRest = TagCast<CRestChunk>(this);
    return pRest != nullptr ? pRest->GetTopY() : 0;
}

int CDurationChunk::GetBottomEnd() const
{
    if (const auto* pStem = TagCast<CStemChunk>(this))
        return pStem->GetBottomY(FALSE);
    const auto* pRest = TagCast<CRestChunk>(this);
    return pRest != nullptr ? pRest->GetBottomY() : 0;
}

std::vector<CDurationChunk::TupletRatio> CDurationChunk::GetTupletRatios() const
{
    std::vector<TupletRatio> ratios;
    for (const CTupletChunkData* pTuplet : m_tuplets) {
        // A ratio with 0 actual notes is left out, since callers divide by that number or multiply
        // with it.
        if (pTuplet->GetActual() != 0)
            ratios.push_back({pTuplet->GetActual(), pTuplet->GetNormal()});
    }
    return ratios;
}

void CDurationChunk::AddTuplet(CTupletChunkData* pTuplet)
{
    // The link is kept on both sides: the tuplet in this list and this chunk among the tuplet's
    // elements. RemoveTuplet undoes both.
    m_tuplets.push_back(pTuplet);
    pTuplet->AddElement(this);
}

void CDurationChunk::RemoveTuplet(CTupletChunkData* pTuplet)
{
    m_tuplets.erase(std::remove(m_tuplets.begin(), m_tuplets.end(), pTuplet), m_tuplets.end());
    pTuplet->RemoveElement(this);
}

CTupletChunkData* CDurationChunk::GetTuplet(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetTupletCount() ? m_tuplets[static_cast<size_t>(nIndex)] : nullptr;
}

void CDurationChunk::AddArticulationGroup(std::unique_ptr<CMidiArticulationGroup> pGroup)
{
    if (pGroup == nullptr)
        return;
    // Taken before the move into the list, after which pGroup is null.
    CMidiArticulationGroup* pAdded = pGroup.get();
    // Keeps the groups ordered by kind, then by start time. upper_bound places a new group behind
    // those equal to it, so equal groups stay in the order they were added.
    const auto it = std::upper_bound(m_articulationGroups.begin(), m_articulationGroups.end(), pGroup,
                                     [](const auto& a, const auto& b) {
                                         if (a->GetKind() != b->GetKind())
                                             return a->GetKind() < b->GetKind();
                                         return a->GetStartTime() < b->GetStartTime();
                                     });
    m_articulationGroups.insert(it, std::move(pGroup));
    // The group learns its chunk only after the chunk holds the group.
    pAdded->SetChunk(this);
}

void CDurationChunk::ClearArticulationGroups()
{
    m_articulationGroups.clear();
}

void CDurationChunk::UpdateVelocityGroup()
{
    constexpr UINT SETTING_VELOCITY_AS_MODULATION = 1825;
    // A chunk without heads, such as a rest, has no velocities to turn into modulation.
    if (!HasHeads())
        return;
    const IPropertiesOwner* pSettings = GetSettings();
    // The group exists only while the setting is on; missing settings count as off, and a group
    // from before is dropped.
    if (pSettings == nullptr || !pSettings->GetVisibleBoolOr(SETTING_VELOCITY_AS_MODULATION, false)) {
        SetVelocityModGroup(nullptr);
        return;
    }
    if (m_pVelocityGroup == nullptr)
        SetVelocityModGroup(std::make_unique<CMidiVelocityAsMod>(-1));
    else
        m_pVelocityGroup->SetChunk(this);
}

void CDurationChunk::SetVelocityModGroup(std::unique_ptr<CMidiVelocityAsMod> pGroup)
{
    // The old group is cut off from the chunk before the assignment destroys it, and the new one
    // is connected once it is stored.
    if (m_pVelocityGroup != nullptr)
        m_pVelocityGroup->SetChunk(nullptr);
    m_pVelocityGroup = std::move(pGroup);
    if (m_pVelocityGroup != nullptr)
        m_pVelocityGroup->SetChunk(this);
}

void CDurationChunk::UpdateFermataGroup()
{
    // A fermata of 0 means none. Otherwise an existing group is kept and only marks its measures,
    // since SetParam also comes here when just the value or the tempo changed.
    if (m_nFermata == 0) {
        SetFermataGroup(nullptr);
        return;
    }
    if (m_pFermataGroup == nullptr)
        SetFermataGroup(std::make_unique<CMidiFermata>(-1));
    else
        m_pFermataGroup->InvalidateMeasures();
}

void CDurationChunk::SetFermataGroup(std::unique_ptr<CMidiFermata> pGroup)
{
    if (m_pFermataGroup != nullptr)
        m_pFermataGroup->SetChunk(nullptr);
    m_pFermataGroup = std::move(pGroup);
    if (m_pFermataGroup != nullptr) {
        m_pFermataGroup->SetChunk(this);
        m_pFermataGroup->InvalidateMeasures();
    }
}

// Hands the same chunk to every group again, so that groups set up earlier can take up its present
// heads.
void CDurationChunk::RetakeHeadNotes()
{
    for (const auto& pGroup : m_articulationGroups)
        pGroup->SetChunk(this);
    if (m_pVelocityGroup != nullptr)
        m_pVelocityGroup->SetChunk(this);
    if (m_pFermataGroup != nullptr)
        m_pFermataGroup->SetChunk(this);
}

CMidiArticulationGroup* CDurationChunk::GetArticulationGroup(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetArticulationGroupCount() ? m_articulationGroups[static_cast<size_t>(nIndex)].get()
                                                               : nullptr;
}

int CDurationChunk::GetTopPosition() const
{
    const CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return OWN_STAFF_BOTTOM_LINE;
    return OWN_STAFF_SELECTOR + pMeasure->GetParam(CMeasure::paramFirstLineStep)
           + 2 * (pMeasure->GetParam(CMeasure::paramStaffLineCount) - 1);
}

int CDurationChunk::GetBottomPosition() const
{
    const CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return OWN_STAFF_BOTTOM_LINE;
    return OWN_STAFF_SELECTOR + pMeasure->GetParam(CMeasure::paramFirstLineStep);
}

BOOL CDurationChunk::IsStemDown() const
{
    return FALSE;
}

BOOL CDurationChunk::IsBeamStart() const
{
    return m_pBeam != nullptr && m_pBeam->GetFirstStem() == this;
}

int CDurationChunk::GetBeamVoice() const
{
    return m_pBeam != nullptr ? m_pBeam->GetVoice() : -1;
}

int CDurationChunk::GetNoteValueToolId() const
{
    const int nNoteValue = m_nNoteValue;
    // Codes without a tool fall back to the quarter.
    if (nNoteValue < MIN_NOTE_VALUE || nNoteValue > MAX_NOTE_VALUE)
        return TOOL_NOTE_QUARTER;
    // Relies on the note tools having consecutive ids from the breve on: code 1 gives the breve,
    // code 4 the id three further.
    return TOOL_NOTE_BREVE + nNoteValue - MIN_NOTE_VALUE;
}

int CDurationChunk::GetBeamToolId() const
{
    const CBeamChunkData* pBeam = GetBeam();
    if (pBeam == nullptr)
        return 0;
    // Asked before the last stem, so a beam with a single stem reports the right-beam tool.
    if (pBeam->GetFirstStem() == this)
        return TOOL_RIGHT_BEAM;
    return pBeam->GetLastStem() == this ? TOOL_LEFT_BEAM : TOOL_MIDDLE_BEAM;
}

int CDurationChunk::GetDotsToolId() const
{
    if (m_nDots == 0)
        return 0;
    return m_nDots == 2 ? TOOL_DOUBLE_DOT : TOOL_DOT;
}

BOOL CDurationChunk::IsTremoloStart() const
{
    return FALSE;
}

int CDurationChunk::GetTremoloVoice() const
{
    return GetTremolo() != nullptr ? GetTremolo()->GetVoice() : -1;
}

CStemChunk* CDurationChunk::GetTiedStem(int) const
{
    return nullptr;
}

int CDurationChunk::GetVerticalEventPosition() const
{
    return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetPosition() : 0;
}

CDynaSymbolChunk* CDurationChunk::GetDynamicsInForce() const
{
    return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetDynamics() : nullptr;
}

CMeasure* CDurationChunk::GetMeasure() const
{
    return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetMeasure() : nullptr;
}

int CDurationChunk::GetTimePosition() const
{
    return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetTimePosition() : 0;
}

DWORD CDurationChunk::GetNoteValueLength(int nNoteValue, int nDots)
{
    if (!IsValidNoteValue(nNoteValue))
        return 0;
    // Each code halves the one before: code 1 is the breve with 344064 units, code 4 the quarter
    // with 344064 >> 3 = 43008.
    DWORD dwLength = BREVE_DURATION >> (nNoteValue - 1);
    DWORD dwAddition = dwLength;
    // Every dot adds half of the previous addition. A quarter with one dot has 43008 + 21504 =
    // 64512 units, with two dots 75264. The loop stops early once the addition reaches 0.
    for (int i = 0; i < nDots && dwAddition != 0; ++i) {
        dwAddition /= 2;
        dwLength += dwAddition;
    }
    return dwLength;
}

int CDurationChunk::GetLengthInDivisions(int nDivisions) const
{
    if (!IsValidNoteValue(m_nNoteValue))
        return 0;
    constexpr int QUARTER = 4;
    // nDivisions is the length of a quarter. With 12 divisions a half (code 3) takes 12 << 1 = 24
    // and an eighth (code 5) 12 >> 1 = 6.
    int nLength = m_nNoteValue <= QUARTER ? nDivisions << (QUARTER - m_nNoteValue) : nDivisions >> (m_nNoteValue - QUARTER);
    int nAddition = nLength;
    for (int i = 0; i < m_nDots && nAddition != 0; ++i) {
        nAddition /= 2;
        nLength += nAddition;
    }
    // Nested tuplets apply one after the other, each rounding down. A dotted eighth of 9 divisions
    // in a 3:2 triplet comes to 9 * 2 / 3 = 6.
    for (const TupletRatio& ratio : GetTupletRatios()) {
        if (ratio.nActual > 0)
            nLength = nLength * ratio.nNormal / ratio.nActual;
    }
    // Each chord of a two-note tremolo is written with the length of the whole figure, so it
    // sounds for half of it.
    if (HasTremolo())
        nLength /= 2;
    return nLength;
}

int CDurationChunk::GetDivisionsNeeded() const
{
    constexpr int QUARTER = 4;
    // Counts how finely a quarter must be divided for the note value, its dots and its tuplets. An
    // eighth needs 2, with a dot 4, and in a 3:2 triplet 4 * 3 = 12.
    int nNeeded = (m_nNoteValue <= QUARTER ? 1 : 1 << (m_nNoteValue - QUARTER)) << m_nDots;
    for (const TupletRatio& ratio : GetTupletRatios())
        nNeeded *= ratio.nActual;
    return nNeeded;
}

BOOL CDurationChunk::GetTimeModification(int& nActual, int& nNormal) const
{
    const std::vector<TupletRatio> ratios = GetTupletRatios();
    // On FALSE both outputs are left untouched, so the caller must not read them.
    if (ratios.empty() && !HasTremolo())
        return FALSE;
    // A tremolo counts as a 2:1 ratio and multiplies with the tuplets. Inside a 3:2 triplet the
    // result is 6:2, which is not reduced.
    nActual = HasTremolo() ? 2 : 1;
    nNormal = 1;
    for (const TupletRatio& ratio : ratios) {
        nActual *= ratio.nActual;
        nNormal *= ratio.nNormal;
    }
    return TRUE;
}

DWORD CDurationChunk::GetDuration(BOOL bRaw) const
{
    DWORD dwLength = GetNoteValueLength(m_nNoteValue, m_nDots);
    for (const TupletRatio& ratio : GetTupletRatios()) {
        // A negative normal count would turn into a huge number in the unsigned cast, and an
        // actual count of 0 would divide by 0. The product is formed in 64 bits, as it can exceed
        // 32. A quarter in a 3:2 triplet gives 43008 * 2 / 3 = 28672.
        if (ratio.nActual > 0 && ratio.nNormal >= 0)
            dwLength = static_cast<DWORD>(static_cast<uint64_t>(dwLength) * static_cast<DWORD>(ratio.nNormal)
                                          / static_cast<DWORD>(ratio.nActual));
    }
    if (HasTremolo())
        dwLength /= 2;
    // The raw length has dots, tuplets and tremolo applied, but neither the shortening for grace
    // notes nor the event's time offset.
    if (bRaw)
        return dwLength;
    switch (GetGraceKind()) {
    case CVerticalEventChunk::graceAcciaccatura:
        // Two fifths of the written length: an eighth of 21504 units becomes 8601.
        dwLength = static_cast<DWORD>(static_cast<uint64_t>(dwLength) * 6 / 15);
        break;
    case CVerticalEventChunk::graceAppoggiatura:
        // One third of the written length: an eighth of 21504 units becomes 7168.
        dwLength /= 3;
        break;
    default:
        break;
    }
    const DWORD dwOffset = m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetTimeOffset() : 0;
    // The comparison comes first because the values are unsigned; an offset beyond the length
    // would wrap to a huge duration instead of 0.
    return dwLength > dwOffset ? dwLength - dwOffset : 0;
}

void CDurationChunk::SetDots(COperationManager* pRecorder, int nValue, BOOL bRelative)
{
    // Clamped before the operation is made, so it is given a count that SetParam can store as it
    // is. Taking a dot from a chunk without dots asks for 0 again.
    const int nDots = std::clamp(bRelative ? m_nDots + nValue : nValue, 0, MAX_DOTS);
    COpStemParamChg::ChangeInStep(pRecorder, IDS_CHANGE_DOTS, this, paramDots, nDots);
}

void CDurationChunk::SetVoiceNumber(COperationManager* pRecorder, int nValue)
{
    ChangeParam(pRecorder, paramVoiceNumber, nValue);
}

void CDurationChunk::ChangeNoteValue(COperationManager* pRecorder, int nNoteValue)
{
    ChangeParam(pRecorder, paramNoteValue, nNoteValue);
}

void CDurationChunk::ChangeFermata(COperationManager* pRecorder, int nValue)
{
    // Narrowed as in SetParam, so the value handed to the operation equals the one that will be
    // stored.
    ChangeParam(pRecorder, paramFermata, static_cast<signed char>(nValue));
}

void CDurationChunk::ChangeParam(COperationManager* pRecorder, int nType, int nValue)
{
    COpStemParamChg::Change(pRecorder, this, nType, nValue);
}

void CDurationChunk::ToggleBeamSide(COperationManager* pRecorder)
{
    // Any side other than 0 switches back to 0.
    ChangeParam(pRecorder, CStemChunk::paramPartialBeamSide, GetPartialBeamSide() == 0 ? 1 : 0);
}

void CDurationChunk::ChangeHidden(COperationManager* pRecorder, BOOL bHidden)
{
    COpHideDurationChunk::ChangeInStep(pRecorder, IDS_CHANGE_CHUNK_VISIBILITY, this, bHidden);
}

BOOL CDurationChunk::AttachToVerticalEvent(CVerticalEventChunk* pEvent)
{
    // A chunk that lies in another event must be detached first: the pointer is simply replaced
    // below, and the old event is not told.
    if (pEvent == m_pVerticalEvent)
        return TRUE;
    // Set before the event is asked, so the chunk already leads to it during AcceptVoiceChunk. A
    // refusal clears the pointer again and leaves the chunk without an event.
    m_pVerticalEvent = pEvent;
    int nSlot = m_nVoiceSlot;
    if (pEvent == nullptr || !pEvent->AcceptVoiceChunk(this, nSlot)) {
        m_pVerticalEvent = nullptr;
        return FALSE;
    }
    // The slot is stored only after the chunk is accepted, and before the links are rebuilt,
    // because it may also supply the voice number that orders the chunks.
    SetVoiceSlot(nSlot);
    pEvent->RebuildVoiceLinks();
    UpdateVelocityGroup();
    std::vector<CNoteBaseChunk*> heads;
    // Stays empty for chunks without heads, so only real heads bring their MIDI notes in line with
    // the new place.
    CollectNoteHeads(heads);
    for (CNoteBaseChunk* pHead : heads)
        pHead->SyncMidiNote();
    return TRUE;
}

void CDurationChunk::DetachFromVerticalEvent(BOOL bDelete)
{
    // The event that holds it lets it go; unless kept, it goes at the end.
    std::unique_ptr<CDurationChunk> pReleased;
    // The event hands its ownership to the local pointer. With bDelete the chunk is destroyed when
    // that pointer leaves scope, after the members below are reset, and the caller must not use
    // the chunk any more.
    if (m_pVerticalEvent != nullptr)
        pReleased = m_pVerticalEvent->ReleaseVoiceChunk(this);
    m_pVerticalEvent = nullptr;
    m_nVoiceSlot = -1;
    // Gives up the pointer without destroying the chunk, so the caller has to find it a new owner,
    // as ReattachToVerticalEvent does.
    if (!bDelete)
        pReleased.release();
}

} // namespace tv
