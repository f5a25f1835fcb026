/*
 * Undoable edits of the MIDI document: bars, tracks, measures, events, timing, division and
 * instruments. An operation on an object inside a part keeps ids from the part downwards and
 * resolves them when it applies. Inserts and deletes turn into each other and reuse the same id,
 * so operations recorded around them still find their object. Timing changes take a snapshot of
 * event places before they act, and their inverse restores it rather than computing backwards.
 * Several inverses carry values that Apply has stored, so CreateInverse has to follow Apply.
 */
#include "Undo/MidiOperations.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

namespace tv {

// Addresses the document itself: depth -1 stands for no path level at all, and GetTarget takes the
// root without resolving anything.
COpMidiRootBase::COpMidiRootBase(CMidi* pMidi, int nMergeKey) : CMidiAtomOperation(nMergeKey)
{
    SetRoot(pMidi);
    SetDepth(-1);
}

CMidi* COpMidiRootBase::GetTarget()
{
    // The cast relies on the root being a CMidi, which holds for the roots set in these
    // constructors. Before a root is set the result is null.
    return static_cast<CMidi*>(GetRoot());
}

// The bar must already belong to a part, since both the root and the part id are read through it.
COpMidiBarBase::COpMidiBarBase(CMidiSystem* pBar, int nMergeKey) : CMidiAtomOperation(nMergeKey)
{
    CMidiPart* pPart = pBar->GetPart();
    SetRoot(pPart->GetMidi());
    SetPathId(CMidiObjectPath::levelPart, pPart->GetObjectId());
    SetPathId(CMidiObjectPath::levelSystem, pBar->GetObjectId());
    SetDepth(CMidiObjectPath::levelSystem);
}

CMidiSystem* COpMidiBarBase::GetTarget()
{
    if (!ResolvePath())
        return nullptr;
    return static_cast<CMidiSystem*>(GetPathObject(CMidiObjectPath::levelSystem));
}

// Collects the bar's meter and those of the bars after it up to the next one with a time signature
// of its own. If bar 3 is asked for and bar 6 has the next time signature, the list gets the
// meters of bars 4 and 5.
CMidiValueAtoms::TBarMeters CMidiValueAtoms::GetBarMeters(const CMidiSystem& bar)
{
    TBarMeters meters(bar.GetMeter());
    for (const CMidiSystem* pBar = bar.GetNext(); pBar != nullptr && pBar->GetTimeSignatureEvent() == nullptr;
         pBar = pBar->GetNext())
        meters.following.push_back(pBar->GetMeter());
    return meters;
}

void CMidiValueAtoms::SetBarMeters(CMidiSystem& bar, const TBarMeters& meters)
{
    // Has to come first: setting this meter also reaches the bars after it, and would overwrite
    // the kept ones if it ran last.
    bar.SetMeterValues(meters.meter);
    // Each kept meter passes on to the bars after it, which the next one
    // then sets in turn.
    CMidiSystem* pBar = bar.GetNext();
    for (const CMidiMeter& meter : meters.following) {
        // Fewer bars may follow now than when the meters were taken; the meters left over are
        // dropped.
        if (pBar == nullptr)
            break;
        pBar->SetMeterValues(meter);
        pBar = pBar->GetNext();
    }
}

CMidiValueAtoms::TText CMidiValueAtoms::GetText(const CMidiMetaText& event)
{
    TText text(event.GetString());
    const CMidiTrack* pTrack = event.GetTrack();
    // The track's name is kept for track name events alone; for other texts trackName stays as
    // constructed.
    if (pTrack != nullptr && EventCast<CMidiTrackNameText>(&event) != nullptr)
        text.trackName = pTrack->GetEventsName();
    return text;
}

void CMidiValueAtoms::SetText(CMidiMetaText& event, const TText& text)
{
    event.SetString(text.text);
    // Runs after SetString, so the kept name is what the track ends up with whatever the new
    // string did to it.
    if (CMidiTrack* pTrack = event.GetTrack())
        pTrack->GiveBackEventsName(text.trackName);
}

TMidiInstrumentAllocation CMidiValueAtoms::GetInstrumentAllocation(const CMidi& midi)
{
    return midi.GetInstrumentSet().GetAllocation();
}

void CMidiValueAtoms::SetInstrumentAllocation(CMidi& midi, const TMidiInstrumentAllocation& allocation)
{
    midi.GetInstrumentSet().SetAllocation(allocation);
}

COpMidiSystemIns::COpMidiSystemIns(CMidiPart* pPart, int nBarId, int nIndex)
    : COpMidiSystemIns(pPart->GetMidi(), pPart->GetObjectId(), nBarId, nIndex)
{
}

// The path ends at the part and the bar's id is kept apart, because the bar does not exist until
// Apply has run.
COpMidiSystemIns::COpMidiSystemIns(CMidiPathRoot* pRoot, int nPartId, int nBarId, int nIndex)
    : m_nBarId(nBarId), m_nIndex(nIndex)
{
    SetRoot(pRoot);
    SetPathId(CMidiObjectPath::levelPart, nPartId);
    SetDepth(CMidiObjectPath::levelPart);
}

BOOL COpMidiSystemIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pPart = static_cast<CMidiPart*>(GetPathObject(CMidiObjectPath::levelPart));
    return pPart->AddBar(m_nBarId, m_nIndex, FALSE) != nullptr;
}

// Passes on the bar id and the index, so a bar that is deleted and inserted again is found under
// its old id at its old index.
std::unique_ptr<COperation> COpMidiSystemIns::CreateInverse() const
{
    return std::make_unique<COpMidiSystemDel>(GetRoot(), GetPath().m_nIds[CMidiObjectPath::levelPart], m_nBarId, m_nIndex);
}

// Here the bar id goes into the path too, as the bar has to be found. The index plays no part in
// the delete and is kept for the insert that undoes it.
COpMidiSystemDel::COpMidiSystemDel(CMidiPathRoot* pRoot, int nPartId, int nBarId, int nIndex)
    : m_nBarId(nBarId), m_nIndex(nIndex)
{
    SetRoot(pRoot);
    SetPathId(CMidiObjectPath::levelPart, nPartId);
    SetPathId(CMidiObjectPath::levelSystem, nBarId);
    SetDepth(CMidiObjectPath::levelSystem);
}

BOOL COpMidiSystemDel::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pPart = static_cast<CMidiPart*>(GetPathObject(CMidiObjectPath::levelPart));
    auto* pBar = static_cast<CMidiSystem*>(GetPathObject(CMidiObjectPath::levelSystem));
    return pPart->RemoveBar(pBar, TRUE) != nullptr;
}

std::unique_ptr<COperation> COpMidiSystemDel::CreateInverse() const
{
    return std::make_unique<COpMidiSystemIns>(GetRoot(), GetPath().m_nIds[CMidiObjectPath::levelPart], m_nBarId, m_nIndex);
}

// Picks the event class in three steps: channel messages by the upper half of the status, then
// system messages by the full status, then meta events by type. The caller owns the result and
// sets offsets and data itself; null means the status is unknown.
std::unique_ptr<CMidiTrackEvent> CreateMidiEvent(int nId, int nStatus, int nType)
{
    // The lower four bits of a channel message are its channel and must not affect the choice:
    // 0x93 & 0xF0 gives 0x90, a note-on.
    switch (nStatus & 0xF0) {
    // A note read from a file as a note-off keeps that status; end events
    // are never made here, their notes make them.
    case CMidiTrackEvent::statusNoteOff:
    case CMidiTrackEvent::statusNoteOn: return std::make_unique<CMidiNote>(nId, nStatus & 0xF0);
    case CMidiTrackEvent::statusKeyPressure: return std::make_unique<CMidiKeyPressure>(nId);
    case CMidiTrackEvent::statusControl: return std::make_unique<CMidiControlEvent>(nId);
    case CMidiTrackEvent::statusProgram: return std::make_unique<CMidiProgramChange>(nId);
    case CMidiTrackEvent::statusChannelPressure: return std::make_unique<CMidiChannelPressure>(nId);
    case CMidiTrackEvent::statusPitchBend: return std::make_unique<CMidiPitchBend>(nId);
    default: break;
    }
    // Statuses from 0xF0 up have no channel part, so here the whole byte counts.
    switch (nStatus) {
    case CMidiTrackEvent::statusSysEx: return std::make_unique<CMidiSysExEvent>(nId);
    case CMidiTrackEvent::statusSysCommon: return std::make_unique<CMidiSysCommon>(nId, nType);
    case CMidiTrackEvent::statusMeta: break;
    default: return nullptr;
    }
    switch (nType) {
    case CMidiMetaEvent::META_SEQUENCE_NUMBER:
    case CMidiMetaEvent::META_CHANNEL_PREFIX:
    case CMidiMetaEvent::META_PORT_PREFIX: return std::make_unique<CMidiMetaNumber>(nId, -1, nType);
    case CMidiMetaEvent::META_TEXT:
    case 0x06:
    case 0x07:
    case 0x08:
    // These types get the plain text class but keep their own type number.
    case 0x09: return std::make_unique<CMidiMetaText>(nId, nType);
    case CMidiMetaEvent::META_COPYRIGHT: return std::make_unique<CMidiCopyrightText>(nId);
    case CMidiMetaEvent::META_TRACK_NAME: return std::make_unique<CMidiTrackNameText>(nId);
    case CMidiMetaEvent::META_INSTRUMENT_NAME: return std::make_unique<CMidiInstrumentNameText>(nId);
    case CMidiMetaEvent::META_LYRIC: return std::make_unique<CMidiLyricText>(nId);
    case CMidiTrackEvent::META_END_OF_TRACK: return std::make_unique<CMidiMetaEOT>(nId);
    case CMidiTrackEvent::META_TEMPO: return std::make_unique<CMidiTempo>(nId);
    case CMidiMetaEvent::META_SMPTE_OFFSET: return std::make_unique<CMidiMetaSMPTE>(nId);
    case CMidiMetaEvent::META_TIME_SIGNATURE: return std::make_unique<CMidiTimeSignature>(nId);
    case CMidiMetaEvent::META_KEY_SIGNATURE: return std::make_unique<CMidiMetaKeySignature>(nId);
    // A meta type without a class of its own is kept as data under its number rather than refused.
    default: return std::make_unique<CMidiMetaData>(nId, nType);
    }
}

namespace {

// The path ids of a measure: part, bar, track and the measure itself.
void SetMeasurePath(CMidiAtomOperation& operation, const CMidiMeasure& measure)
{
    // The measure must stand in a track and a bar, and the track in a part. The event level and
    // the depth are left to the caller, since some operations address the measure and others an
    // event in it.
    const CMidiTrack* pTrack = measure.GetTrack();
    const CMidiPart* pPart = pTrack->GetPart();
    operation.SetRoot(pPart->GetMidi());
    operation.SetPathId(CMidiObjectPath::levelPart, pPart->GetObjectId());
    operation.SetPathId(CMidiObjectPath::levelSystem, measure.GetBar()->GetObjectId());
    operation.SetPathId(CMidiObjectPath::levelTrack, pTrack->GetObjectId());
    operation.SetPathId(CMidiObjectPath::levelMeasure, measure.GetObjectId());
}

} // namespace

COpMidiEventIns::COpMidiEventIns(CMidiMeasure* pMeasure, int nEventId, int nOffset, int nStatus, int nType)
    : m_nEventId(nEventId), m_nOffset(nOffset), m_nStatus(nStatus), m_nType(nType)
{
    // Tempo and time-signature events land in the bar's first measure,
    // where the inverse must find them.
    const bool bFirstMeasureKind = nStatus == CMidiTrackEvent::statusMeta
                                   && (nType == CMidiTrackEvent::META_TEMPO || nType == CMidiMetaEvent::META_TIME_SIGNATURE);
    if (bFirstMeasureKind && pMeasure->GetBar() != nullptr && pMeasure->GetBar()->GetFirstMeasure() != nullptr)
        pMeasure = pMeasure->GetBar()->GetFirstMeasure();
    // Uses the measure chosen above, not the one passed in, so that path and event agree.
    SetMeasurePath(*this, *pMeasure);
    SetDepth(CMidiObjectPath::levelMeasure);
}

// Builds the insert that undoes a delete. The event id moves from the path to m_nEventId and its
// level is cleared, as the path may go no deeper than the measure while the event is missing.
COpMidiEventIns::COpMidiEventIns(const CMidiAtomOperation& source, int nEventId, int nOffset, int nStatus, int nType,
                                 int nIndex, std::optional<CString> trackName)
    : CMidiAtomOperation(source, 0), m_nEventId(nEventId), m_nOffset(nOffset), m_nStatus(nStatus), m_nType(nType),
      m_nIndex(nIndex), m_trackNameAfter(std::move(trackName))
{
    SetPathId(CMidiObjectPath::levelEvent, 0);
    SetDepth(CMidiObjectPath::levelMeasure);
}

BOOL COpMidiEventIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pTrack = static_cast<CMidiTrack*>(GetPathObject(CMidiObjectPath::levelTrack));
    auto* pMeasure = static_cast<CMidiMeasure*>(GetPathObject(CMidiObjectPath::levelMeasure));
    // Taken before the event is added, since adding it may change the name; the inverse gives this
    // value back.
    m_trackNameBefore = pTrack->GetEventsName();
    // A negative index means a new event, which CreateEvent places by its offset. An index of 0 or
    // more comes from a deleted event and is honoured exactly, which keeps the order among events
    // at the same offset.
    if (m_nIndex < 0) {
        if (pMeasure->CreateEvent(nullptr, m_nEventId, m_nOffset, m_nStatus, m_nType) == nullptr)
            return FALSE;
    } else {
        // A deleted event comes back into its own measure at its place.
        std::unique_ptr<CMidiTrackEvent> pNew = CreateMidiEvent(m_nEventId, m_nStatus, m_nType);
        if (pNew == nullptr)
            return FALSE;
        // Set while the event is still outside the measure, so that it is added with its offset in
        // place.
        pNew->SetOffsets(m_nOffset, m_nOffset);
        // Ownership passes to the measure; the returned pointer is the one to use from here on.
        CMidiTrackEvent* pEvent = pMeasure->AddEventHere(std::move(pNew));
        pMeasure->MoveEventToIndex(pEvent, m_nIndex);
    }
    pTrack->GiveBackEventsName(m_trackNameAfter);
    return TRUE;
}

// Reads m_trackNameBefore, which Apply fills, so that undoing the insert also takes back what it
// did to the track's name.
std::unique_ptr<COperation> COpMidiEventIns::CreateInverse() const
{
    return std::make_unique<COpMidiEventDel>(*this, m_nEventId, m_nOffset, m_nStatus, m_nType, m_trackNameBefore);
}

// Reads offset, status, number and index from the live event, which must stand in a measure. They
// are what the undoing insert needs to choose the class and the place again.
COpMidiEventDel::COpMidiEventDel(CMidiTrackEvent* pEvent)
    : m_nOffset(pEvent->GetPlayedOffset()), m_nStatus(pEvent->GetStatus()), m_nType(pEvent->GetNumber()),
      m_nIndex(pEvent->GetMeasure()->GetEventIndex(pEvent))
{
    SetMeasurePath(*this, *pEvent->GetMeasure());
    SetPathId(CMidiObjectPath::levelEvent, pEvent->GetObjectId());
    SetDepth(CMidiObjectPath::levelEvent);
}

// Builds the delete that undoes an insert: the inserted event's id is added to a path that ended
// at the measure.
COpMidiEventDel::COpMidiEventDel(const CMidiAtomOperation& source, int nEventId, int nOffset, int nStatus, int nType,
                                 std::optional<CString> trackName)
    : CMidiAtomOperation(source, 0), m_nOffset(nOffset), m_nStatus(nStatus), m_nType(nType),
      m_trackNameAfter(std::move(trackName))
{
    SetPathId(CMidiObjectPath::levelEvent, nEventId);
    SetDepth(CMidiObjectPath::levelEvent);
}

BOOL COpMidiEventDel::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pTrack = static_cast<CMidiTrack*>(GetPathObject(CMidiObjectPath::levelTrack));
    auto* pMeasure = static_cast<CMidiMeasure*>(GetPathObject(CMidiObjectPath::levelMeasure));
    // Must precede the removal, which may change the name the track takes from its events.
    m_trackNameBefore = pTrack->GetEventsName();
    pMeasure->RemoveEvent(static_cast<CMidiTrackEvent*>(GetPathObject(CMidiObjectPath::levelEvent)), TRUE);
    pTrack->GiveBackEventsName(m_trackNameAfter);
    return TRUE;
}

std::unique_ptr<COperation> COpMidiEventDel::CreateInverse() const
{
    // Hands over the index as well, which sends the insert down its branch for returning events.
    return std::make_unique<COpMidiEventIns>(*this, GetPath().m_nIds[CMidiObjectPath::levelEvent], m_nOffset, m_nStatus,
                                             m_nType, m_nIndex, m_trackNameBefore);
}

// Holds a snapshot of the event order and no path below the document. Of an operation and its
// inverse just one acts: the one with m_bRestore set puts the order back, the other succeeds
// without a change.
COpMidiKeepEventOrder::COpMidiKeepEventOrder(CMidi* pMidi, CMidiEventOrder order) : m_order(std::move(order))
{
    SetRoot(pMidi);
    SetDepth(-1);
}

void COpMidiKeepEventOrder::Record(COperationManager* pManager, CMidiTrackEvent& event)
{
    // An event outside a document has no order to keep, so nothing is recorded for it.
    if (IsRecording(pManager) && event.GetMidi() != nullptr)
        pManager->RecordOperation(std::make_unique<COpMidiKeepEventOrder>(event.GetMidi(), CMidiEventOrder::OfEvent(event)));
}

void COpMidiKeepEventOrder::Record(COperationManager* pManager, CMidi& midi)
{
    if (IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiKeepEventOrder>(&midi, CMidiEventOrder::OfDocument(midi)));
}

BOOL COpMidiKeepEventOrder::Apply()
{
    // Without a root there is nothing to restore, yet the operation still counts as applied.
    if (m_bRestore && GetRoot() != nullptr)
        m_order.Restore(*static_cast<CMidi*>(GetRoot()));
    return TRUE;
}

std::unique_ptr<COperation> COpMidiKeepEventOrder::CreateInverse() const
{
    // The copy carries the same snapshot; flipping the flag swaps which direction acts.
    auto pInverse = std::make_unique<COpMidiKeepEventOrder>(*this);
    pInverse->m_bRestore = !m_bRestore;
    return pInverse;
}

// The landed ids start out as the event's present bar and measure, and Apply replaces them once
// the event has moved.
COpMidiEventTimeChg::COpMidiEventTimeChg(CMidiTrackEvent* pEvent, int nTick, BOOL bAtBarEnd)
    : m_nOldTick(pEvent->GetAbsoluteTime()), m_nNewTick(nTick), m_bAtBarEnd(bAtBarEnd)
{
    SetMeasurePath(*this, *pEvent->GetMeasure());
    SetPathId(CMidiObjectPath::levelEvent, pEvent->GetObjectId());
    SetDepth(CMidiObjectPath::levelEvent);
    m_nLandedBarId = GetPath().m_nIds[CMidiObjectPath::levelSystem];
    m_nLandedMeasureId = GetPath().m_nIds[CMidiObjectPath::levelMeasure];
}

// Addresses the event through the bar and measure where the source's Apply left it; the copied
// path still names the place it came from. Part, track and event ids carry over unchanged. The
// snapshot comes along, and the restore flag is flipped.
COpMidiEventTimeChg::COpMidiEventTimeChg(const COpMidiEventTimeChg& source, int nOldTick, int nNewTick)
    : CMidiAtomOperation(source, 0), m_nOldTick(nOldTick), m_nNewTick(nNewTick), m_bAtBarEnd(source.m_bAtBarEnd),
      m_places(source.m_places), m_bRestore(!source.m_bRestore)
{
    SetPathId(CMidiObjectPath::levelSystem, source.m_nLandedBarId);
    SetPathId(CMidiObjectPath::levelMeasure, source.m_nLandedMeasureId);
}

BOOL COpMidiEventTimeChg::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pTrack = static_cast<CMidiTrack*>(GetPathObject(CMidiObjectPath::levelTrack));
    auto* pEvent = static_cast<CMidiTrackEvent*>(GetPathObject(CMidiObjectPath::levelEvent));
    // Restoring ignores the ticks and puts back the places of the snapshot, so whatever else the
    // snapshot covers returns along with the event.
    if (m_bRestore) {
        if (CMidi* pMidi = pEvent->GetMidi())
            m_places.Restore(*pMidi);
    } else {
        // The snapshot has to precede the move, or it would hold the new place.
        m_places = CMidiEventPlaces::OfEvent(*pEvent);
        if (!pTrack->MoveEvent(pEvent, m_nNewTick, m_bAtBarEnd))
            return FALSE;
    }
    // The inverse finds the event where it landed; a redo starts from
    // where this one did.
    if (const CMidiMeasure* pLanded = pEvent->GetMeasure()) {
        // If an event goes from bar id 7 to bar id 9, the inverse resolves through 9. Its own
        // Apply then notes 7, through which the redo resolves.
        m_nLandedBarId = pLanded->GetBar()->GetObjectId();
        m_nLandedMeasureId = pLanded->GetObjectId();
    }
    return TRUE;
}

std::unique_ptr<COperation> COpMidiEventTimeChg::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpMidiEventTimeChg(*this, m_nNewTick, m_nOldTick));
}

COpMidiDivisionChg::COpMidiDivisionChg(CMidi* pMidi, int nDivision)
    : COpMidiRootBase(pMidi, 0), m_nOldDivision(pMidi->GetDivision()), m_nNewDivision(nDivision)
{
}

BOOL COpMidiDivisionChg::Change(COperationManager* pManager, CMidi* pMidi, int nDivision)
{
    // While recording, the change is left to the operation and its Apply; without a recorder it is
    // made on the spot and cannot be undone.
    if (IsRecording(pManager))
        return pManager->RecordOperation(std::make_unique<COpMidiDivisionChg>(pMidi, nDivision));
    pMidi->SetDivision(nDivision);
    return TRUE;
}

// Forward, the division is set and the events follow by computation, which may round. The inverse
// therefore uses RestoreDivision together with the snapshot instead of converting back.
BOOL COpMidiDivisionChg::Apply()
{
    CMidi* pMidi = GetTarget();
    if (pMidi == nullptr)
        return FALSE;
    if (m_bRestore) {
        // In an inverse the two divisions are swapped, so m_nNewDivision is the earlier one:
        // undoing 480 to 960 restores 480.
        pMidi->RestoreDivision(m_nNewDivision);
        m_places.Restore(*pMidi);
        return TRUE;
    }
    // Taken before anything changes, and into a local, because m_places still holds the snapshot
    // of an earlier apply that the next step needs.
    CMidiEventPlaces places = CMidiEventPlaces::OfDocument(*pMidi);
    m_places.AppendBarsAgain(*pMidi);
    pMidi->SetDivision(m_nNewDivision);
    // Completes the new snapshot after the change, when the appended bars exist; then it may
    // replace the old one.
    places.KeepAppendedBars(*pMidi);
    m_places = std::move(places);
    return TRUE;
}

// Copies the operation with the snapshot Apply took, swaps the values and flips the direction. An
// inverse made before Apply would lack that snapshot.
std::unique_ptr<COperation> COpMidiDivisionChg::CreateInverse() const
{
    auto pInverse = std::make_unique<COpMidiDivisionChg>(*this);
    std::swap(pInverse->m_nOldDivision, pInverse->m_nNewDivision);
    pInverse->m_bRestore = !m_bRestore;
    return pInverse;
}

COpMidiEventDurationChg::COpMidiEventDurationChg(CMidiNote* pNote, int nDuration)
    : COpMidiEventOf<CMidiNote>(pNote, 0), m_nOldDuration(pNote->GetPlayedTotalDuration()), m_nNewDuration(nDuration)
{
}

BOOL COpMidiEventDurationChg::Change(COperationManager* pManager, CMidiNote* pNote, int nDuration)
{
    if (IsRecording(pManager))
        return pManager->RecordOperation(std::make_unique<COpMidiEventDurationChg>(pNote, nDuration));
    pNote->PlaceTotalDuration(nDuration);
    return TRUE;
}

// Follows the same steps as the division change, but its snapshot covers one note instead of the
// document.
BOOL COpMidiEventDurationChg::Apply()
{
    CMidiNote* pNote = GetTarget();
    CMidi* pMidi = pNote != nullptr ? pNote->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return FALSE;
    // The duration numbers are not used on this branch; the snapshot alone brings the note back.
    if (m_bRestore) {
        m_places.Restore(*pMidi);
        return TRUE;
    }
    // The order matters: snapshot the present state, repeat the bars of an earlier apply, place
    // the duration, then complete the snapshot.
    CMidiEventPlaces places = CMidiEventPlaces::OfEvent(*pNote);
    m_places.AppendBarsAgain(*pMidi);
    pNote->PlaceTotalDuration(m_nNewDuration);
    places.KeepAppendedBars(*pMidi);
    m_places = std::move(places);
    return TRUE;
}

// Keeps the path as it is, unlike the time changes, which have to address the event where it
// landed.
std::unique_ptr<COperation> COpMidiEventDurationChg::CreateInverse() const
{
    auto pInverse = std::make_unique<COpMidiEventDurationChg>(*this);
    std::swap(pInverse->m_nOldDuration, pInverse->m_nNewDuration);
    pInverse->m_bRestore = !m_bRestore;
    return pInverse;
}

// Changes start and length in one step, so that undo needs a single snapshot. The landed ids begin
// as the note's present place.
COpMidiEventTimeDurationChg::COpMidiEventTimeDurationChg(CMidiNote* pNote, int nTick, int nDuration)
    : m_nOldTick(pNote->GetAbsoluteTime()), m_nNewTick(nTick),
      m_nOldDuration(pNote->GetTotalDuration(CMidiTrackEvent::timePlayed)), m_nNewDuration(nDuration)
{
    SetMeasurePath(*this, *pNote->GetMeasure());
    SetPathId(CMidiObjectPath::levelEvent, pNote->GetObjectId());
    SetDepth(CMidiObjectPath::levelEvent);
    m_nLandedBarId = GetPath().m_nIds[CMidiObjectPath::levelSystem];
    m_nLandedMeasureId = GetPath().m_nIds[CMidiObjectPath::levelMeasure];
}

// The inverse: both pairs swapped, addressed where the note landed.
COpMidiEventTimeDurationChg::COpMidiEventTimeDurationChg(const COpMidiEventTimeDurationChg& source)
    : CMidiAtomOperation(source, 0), m_nOldTick(source.m_nNewTick), m_nNewTick(source.m_nOldTick),
      m_nOldDuration(source.m_nNewDuration), m_nNewDuration(source.m_nOldDuration), m_places(source.m_places),
      m_bRestore(!source.m_bRestore)
{
    SetPathId(CMidiObjectPath::levelSystem, source.m_nLandedBarId);
    SetPathId(CMidiObjectPath::levelMeasure, source.m_nLandedMeasureId);
    // Set here as well, so an inverse already has a valid place before its own Apply updates it.
    m_nLandedBarId = source.m_nLandedBarId;
    m_nLandedMeasureId = source.m_nLandedMeasureId;
}

BOOL COpMidiEventTimeDurationChg::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pTrack = static_cast<CMidiTrack*>(GetPathObject(CMidiObjectPath::levelTrack));
    // An event under this id that is not a note makes the operation fail.
    auto* pNote = EventCast<CMidiNote>(static_cast<CMidiTrackEvent*>(GetPathObject(CMidiObjectPath::levelEvent)));
    CMidi* pMidi = pNote != nullptr ? pNote->GetMidi() : nullptr;
    if (pMidi == nullptr)
        return FALSE;
    if (m_bRestore) {
        m_places.Restore(*pMidi);
    } else {
        CMidiEventPlaces places = CMidiEventPlaces::OfEvent(*pNote);
        m_places.AppendBarsAgain(*pMidi);
        // On failure the new snapshot is discarded with the local, and m_places keeps the earlier
        // one.
        if (!pTrack->PlaceNote(pNote, m_nNewTick, m_nNewDuration))
            return FALSE;
        places.KeepAppendedBars(*pMidi);
        m_places = std::move(places);
    }
    // Noted on both branches, as a restore may also take the note to another measure, where the
    // next inverse has to find it.
    if (const CMidiMeasure* pLanded = pNote->GetMeasure()) {
        m_nLandedBarId = pLanded->GetBar()->GetObjectId();
        m_nLandedMeasureId = pLanded->GetObjectId();
    }
    return TRUE;
}

std::unique_ptr<COperation> COpMidiEventTimeDurationChg::CreateInverse() const
{
    return std::unique_ptr<COperation>(new COpMidiEventTimeDurationChg(*this));
}

// The path names bar and track, and the depth reaches the track, so both are resolved while the
// measure to come is not looked for.
COpMidiMeasureIns::COpMidiMeasureIns(CMidiTrack* pTrack, CMidiSystem* pBar, int nMeasureId) : m_nMeasureId(nMeasureId)
{
    const CMidiPart* pPart = pTrack->GetPart();
    SetRoot(pPart->GetMidi());
    SetPathId(CMidiObjectPath::levelPart, pPart->GetObjectId());
    SetPathId(CMidiObjectPath::levelSystem, pBar->GetObjectId());
    SetPathId(CMidiObjectPath::levelTrack, pTrack->GetObjectId());
    SetDepth(CMidiObjectPath::levelTrack);
}

// Clears the measure and event levels copied from the delete, as neither object exists when the
// insert applies.
COpMidiMeasureIns::COpMidiMeasureIns(const CMidiAtomOperation& source, int nMeasureId)
    : CMidiAtomOperation(source, 0), m_nMeasureId(nMeasureId)
{
    SetPathId(CMidiObjectPath::levelMeasure, 0);
    SetPathId(CMidiObjectPath::levelEvent, 0);
    SetDepth(CMidiObjectPath::levelTrack);
}

BOOL COpMidiMeasureIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pBar = static_cast<CMidiSystem*>(GetPathObject(CMidiObjectPath::levelSystem));
    auto* pTrack = static_cast<CMidiTrack*>(GetPathObject(CMidiObjectPath::levelTrack));
    // A track has at most one measure in a bar, so a second one is refused.
    if (pBar->GetMeasureOfTrack(pTrack) != nullptr)
        return FALSE;
    // The index counts the track's measures in earlier bars and is not the bar's own index. With
    // measures in the first, second and fourth bars, one for the third goes in at index 2. The new
    // measure is empty, so its events need operations of their own.
    return pTrack->InsertMeasure(pTrack->CountMeasuresBefore(pBar), std::make_unique<CMidiMeasure>(m_nMeasureId), pBar);
}

std::unique_ptr<COperation> COpMidiMeasureIns::CreateInverse() const
{
    return std::make_unique<COpMidiMeasureDel>(*this, m_nMeasureId);
}

COpMidiMeasureDel::COpMidiMeasureDel(CMidiMeasure* pMeasure)
{
    SetMeasurePath(*this, *pMeasure);
    SetDepth(CMidiObjectPath::levelMeasure);
}

// The inserted measure's id goes back into the path, and the depth goes one level further so that
// the measure is resolved.
COpMidiMeasureDel::COpMidiMeasureDel(const CMidiAtomOperation& source, int nMeasureId) : CMidiAtomOperation(source, 0)
{
    SetPathId(CMidiObjectPath::levelMeasure, nMeasureId);
    SetDepth(CMidiObjectPath::levelMeasure);
}

BOOL COpMidiMeasureDel::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pTrack = static_cast<CMidiTrack*>(GetPathObject(CMidiObjectPath::levelTrack));
    auto* pMeasure = static_cast<CMidiMeasure*>(GetPathObject(CMidiObjectPath::levelMeasure));
    pTrack->RemoveMeasure(pMeasure, TRUE);
    return TRUE;
}

std::unique_ptr<COperation> COpMidiMeasureDel::CreateInverse() const
{
    // Passes on the id alone; content the measure had is not part of this pair.
    return std::make_unique<COpMidiMeasureIns>(*this, GetPath().m_nIds[CMidiObjectPath::levelMeasure]);
}

// Delegates to the constructor that takes ids, which the inverse also uses when there is no live
// track to read from.
COpMidiTrackIns::COpMidiTrackIns(CMidiPart* pPart, int nTrackId, int nIndex, const CString& strName)
    : COpMidiTrackIns(pPart->GetMidi(), pPart->GetObjectId(), nTrackId, nIndex, strName)
{
}

COpMidiTrackIns::COpMidiTrackIns(CMidiPathRoot* pRoot, int nPartId, int nTrackId, int nIndex, const CString& strName)
    : m_nTrackId(nTrackId), m_nIndex(nIndex), m_strName(strName)
{
    SetRoot(pRoot);
    SetPathId(CMidiObjectPath::levelPart, nPartId);
    SetDepth(CMidiObjectPath::levelPart);
}

BOOL COpMidiTrackIns::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pPart = static_cast<CMidiPart*>(GetPathObject(CMidiObjectPath::levelPart));
    // An index equal to the track count is allowed and appends: with 3 tracks, 0 to 3 are valid.
    if (m_nIndex < 0 || m_nIndex > pPart->GetTrackCount(FALSE))
        return FALSE;
    auto pTrack = std::make_unique<CMidiTrack>(m_nTrackId, FALSE);
    // Named before it joins the part, which takes ownership in the next step.
    pTrack->SetName(m_strName);
    return pPart->InsertTrack(m_nIndex, std::move(pTrack));
}

std::unique_ptr<COperation> COpMidiTrackIns::CreateInverse() const
{
    return std::make_unique<COpMidiTrackDel>(GetRoot(), GetPath().m_nIds[CMidiObjectPath::levelPart], m_nTrackId, m_nIndex,
                                             m_strName);
}

// Reads part, ids, index and own name from the live track; the undoing insert has nothing else to
// rebuild it from.
COpMidiTrackDel::COpMidiTrackDel(CMidiTrack* pTrack)
    : COpMidiTrackDel(pTrack->GetPart()->GetMidi(), pTrack->GetPart()->GetObjectId(), pTrack->GetObjectId(),
                      pTrack->GetIndex(), pTrack->GetOwnName())
{
}

COpMidiTrackDel::COpMidiTrackDel(CMidiPathRoot* pRoot, int nPartId, int nTrackId, int nIndex, const CString& strName)
    : m_nIndex(nIndex), m_strName(strName)
{
    SetRoot(pRoot);
    SetPathId(CMidiObjectPath::levelPart, nPartId);
    SetPathId(CMidiObjectPath::levelTrack, nTrackId);
    SetDepth(CMidiObjectPath::levelTrack);
}

BOOL COpMidiTrackDel::Apply()
{
    if (!ResolvePath())
        return FALSE;
    auto* pPart = static_cast<CMidiPart*>(GetPathObject(CMidiObjectPath::levelPart));
    auto* pTrack = static_cast<CMidiTrack*>(GetPathObject(CMidiObjectPath::levelTrack));
    pPart->RemoveTrack(pTrack, TRUE);
    return TRUE;
}

// The track comes back with its id, index and name, but without measures.
std::unique_ptr<COperation> COpMidiTrackDel::CreateInverse() const
{
    return std::make_unique<COpMidiTrackIns>(GetRoot(), GetPath().m_nIds[CMidiObjectPath::levelPart],
                                             GetPath().m_nIds[CMidiObjectPath::levelTrack], m_nIndex, m_strName);
}

COpMidiEventBase::COpMidiEventBase(CMidiTrackEvent* pEvent, int nMergeKey) : CMidiAtomOperation(nMergeKey)
{
    SetMeasurePath(*this, *pEvent->GetMeasure());
    SetPathId(CMidiObjectPath::levelEvent, pEvent->GetObjectId());
    SetDepth(CMidiObjectPath::levelEvent);
}

// Resolves anew on each call, so the pointer should be used at once and not kept across changes to
// the document.
CMidiTrackEvent* COpMidiEventBase::GetTarget()
{
    if (!ResolvePath())
        return nullptr;
    return static_cast<CMidiTrackEvent*>(GetPathObject(CMidiObjectPath::levelEvent));
}

// Instruments live in the document's set and not in the part tree, so the id is kept apart from
// the path. No root is set here: SetRoot or Bind must do that before the operation can apply.
COpMidiInstrumentBase::COpMidiInstrumentBase(int nInstrumentId, int nMergeKey)
    : CMidiAtomOperation(nMergeKey), m_nInstrumentId(nInstrumentId)
{
    SetDepth(-1);
}

CMidiInstrumentSet* COpMidiInstrumentBase::GetInstrumentSet() const
{
    auto* pMidi = static_cast<CMidi*>(GetRoot());
    return pMidi != nullptr ? &pMidi->GetInstrumentSet() : nullptr;
}

BOOL COpMidiInstrumentBase::ResolveInstrument()
{
    // Id 0 stands for no instrument and counts as resolved, while GetTarget returns null for it. A
    // caller that accepts 0 has to tell the two cases apart.
    if (m_nInstrumentId == 0)
        return TRUE;
    const CMidiInstrumentSet* pSet = GetInstrumentSet();
    return pSet != nullptr && pSet->FindById(m_nInstrumentId) != nullptr;
}

CMidiInstrument* COpMidiInstrumentBase::GetTarget()
{
    const CMidiInstrumentSet* pSet = GetInstrumentSet();
    return pSet != nullptr && m_nInstrumentId != 0 ? pSet->FindById(m_nInstrumentId) : nullptr;
}

// Takes a copy of the instrument that outlives it. Without a set the index is -1 and the solo flag
// is off.
TMidiInstrumentFields TMidiInstrumentFields::Of(const CMidiInstrument& instrument, const CMidiInstrumentSet* pSet)
{
    // The braces fill the first seven members in the order they are declared, so reordering those
    // members would mix up the values.
    TMidiInstrumentFields fields{instrument.GetId(),      instrument.GetStoredProgram(), instrument.GetPort(),
                                 instrument.GetChannel(), instrument.IsPercussion(),     instrument.IsChannelFixed(),
                                 pSet != nullptr ? pSet->IndexOf(&instrument) : -1};
    fields.nTranspose = instrument.m_nTranspose;
    fields.nCurrentProgram = instrument.m_nCurrentProgram;
    fields.nPan = instrument.m_nPan;
    fields.nVolume = instrument.m_nVolume;
    fields.bPanSet = instrument.m_bPanSet;
    fields.bVolumeSet = instrument.m_bVolumeSet;
    fields.bMuted = instrument.m_bMuted;
    fields.strName = instrument.m_strName;
    fields.bReallocate = instrument.m_bReallocate;
    fields.bSolo = pSet != nullptr && pSet->GetSolo() == &instrument;
    // The staff is kept by id, because a pointer could be stale by the time the instrument
    // returns; GetStaff also fills in the voice.
    if (const CStaff* pStaff = instrument.GetStaff(&fields.nVoice))
        fields.nStaffId = pStaff->GetObjectId();
    return fields;
}

// Rebuilds the instrument with its old id. Index, solo and staff are left out, as they need the
// set and the score; COpMidiInstrumentIns::Apply adds them.
std::unique_ptr<CMidiInstrument> TMidiInstrumentFields::Make() const
{
    auto pInstrument = std::make_unique<CMidiInstrument>(nId);
    pInstrument->m_nProgram = nProgram;
    pInstrument->m_nPort = nPort;
    pInstrument->m_nChannel = nChannel;
    pInstrument->m_bPercussion = bPercussion;
    pInstrument->m_bChannelFixed = bChannelFixed;
    pInstrument->m_nTranspose = nTranspose;
    pInstrument->m_nCurrentProgram = nCurrentProgram;
    pInstrument->m_nPan = nPan;
    pInstrument->m_nVolume = nVolume;
    pInstrument->m_bPanSet = bPanSet;
    pInstrument->m_bVolumeSet = bVolumeSet;
    pInstrument->m_bMuted = bMuted;
    pInstrument->m_strName = strName;
    pInstrument->m_bReallocate = bReallocate;
    return pInstrument;
}

namespace {

// The staff of the id in the document's score, or null.
CStaff* FindScoreStaff(const CMidi* pMidi, int nStaffId)
{
    // A missing document, a staff id of 0 or a document without a score leaves pScore null, and
    // the loop then does not run.
    const CScore* pScore = pMidi != nullptr && nStaffId != 0 ? pMidi->GetScore() : nullptr;
    for (int p = 0; pScore != nullptr && p < pScore->GetPartCount(); ++p) {
        if (CStaff* pStaff = pScore->GetPart(p)->GetSystemManager()->FindStaffById(nStaffId))
            return pStaff;
    }
    return nullptr;
}

} // namespace

COpMidiInstrumentIns::COpMidiInstrumentIns(const TMidiInstrumentFields& fields)
    : COpMidiInstrumentBase(fields.nId, 0), m_fields(fields)
{
}

BOOL COpMidiInstrumentIns::Apply()
{
    CMidiInstrumentSet* pSet = GetInstrumentSet();
    // Id 0 is reserved for no instrument, and a second instrument with the same id would make
    // lookups ambiguous.
    if (pSet == nullptr || m_fields.nId == 0 || pSet->FindById(m_fields.nId) != nullptr)
        return FALSE;
    // Joins the set first: the solo state and the staff link below need the pointer to the
    // instrument the set now owns.
    CMidiInstrument* pAdded = pSet->AddExisting(m_fields.Make(), m_fields.nIndex);
    if (m_fields.bSolo)
        pSet->SetSolo(pAdded);
    // If the staff is no longer in the score, the instrument still comes back, just without a
    // staff.
    if (CStaff* pStaff = FindScoreStaff(pSet->GetMidi(), m_fields.nStaffId))
        pAdded->SetStaff(pStaff, m_fields.nVoice);
    return TRUE;
}

std::unique_ptr<COperation> COpMidiInstrumentIns::CreateInverse() const
{
    auto pInverse = std::make_unique<COpMidiInstrumentDel>(m_fields);
    // The constructor from fields sets no root, so it is passed on here.
    pInverse->SetRoot(GetRoot());
    return pInverse;
}

COpMidiInstrumentDel::COpMidiInstrumentDel(CMidiInstrument* pInstrument, const CMidiInstrumentSet* pSet)
    : COpMidiInstrumentDel(TMidiInstrumentFields::Of(*pInstrument, pSet))
{
}

COpMidiInstrumentDel::COpMidiInstrumentDel(const TMidiInstrumentFields& fields)
    : COpMidiInstrumentBase(fields.nId, 0), m_fields(fields)
{
}

namespace {

// Whether an instrument-name event of the document names the instrument.
BOOL IsInstrumentNamed(const CMidi& midi, const CMidiInstrument* pInstrument)
{
    // Walks through parts, tracks, measures and events, so its cost grows with the document.
    for (int p = 0; p < midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = midi.GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
            const CMidiTrack* pTrack = pPart->GetTrack(t);
            for (int m = 0; m < pTrack->GetMeasureCount(); ++m) {
                const CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m);
                for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
                    const auto* pName = EventCast<CMidiInstrumentNameText>(pMeasure->GetEvent(i));
                    if (pName != nullptr && pName->GetInstrument() == pInstrument)
                        return TRUE;
                }
            }
        }
    }
    return FALSE;
}

} // namespace

BOOL COpMidiInstrumentDel::Apply()
{
    // An instrument that events still play on or name stays: they would
    // keep a pointer to a deleted instrument.
    CMidiInstrument* pInstrument = GetTarget();
    // The cheap use counts are tested before the document is searched for names. The root is valid
    // by then, since GetTarget finds nothing without it.
    if (pInstrument == nullptr || pInstrument->GetEventUseCount() > 0 || pInstrument->GetNoteUseCount() > 0
        || IsInstrumentNamed(*static_cast<CMidi*>(GetRoot()), pInstrument))
        return FALSE;
    return GetInstrumentSet()->Remove(pInstrument);
}

std::unique_ptr<COperation> COpMidiInstrumentDel::CreateInverse() const
{
    // The fields date from when this delete was built, so changes made to the instrument between
    // then and Apply would not come back.
    auto pInverse = std::make_unique<COpMidiInstrumentIns>(m_fields);
    pInverse->SetRoot(GetRoot());
    return pInverse;
}

} // namespace tv
