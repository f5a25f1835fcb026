/*
 * Keeps MIDI data such as control changes, pitch bends, program changes and text as chunks of a
 * score measure, and keeps the playing events in step with them. Each chunk holds one state
 * record, whose kind decides what its two values mean and how it is stored. Recorded edits build a
 * changed copy of the state and pass it to an undoable operation, while loading and direct edits
 * set the state at once and refresh the playing event. New chunks are inserted first and given
 * their full state afterwards. Moves to another MIDI bar change the measure before the time or
 * position.
 */
#include "Score/MidiChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiSystem.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/ToolFlags.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/MeasureSymbolOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace tv {

namespace {

// The kinds that MatchesTag accepts. A kind added here also needs its values in RecordValuesOf, or
// Read and WriteBody will leave them out.
constexpr std::array<LONG, 7> MIDI_CHUNK_TAGS = {
    TAG_CONTROL_CHANGE, TAG_PROGRAM_CHANGE,     TAG_PITCH_BEND, TAG_CHANNEL_PRESSURE,
    TAG_KEY_PRESSURE,   TAG_SYSTEM_EXCLUSIVE, TAG_META,
};

// A value of a kind's record after the shared part: the state member and
// its width in bytes.
struct CMidiRecordValue {
    // A member pointer lets Read and WriteBody walk the same table, so the order of values on both
    // sides stays the same.
    int CMidiChunkState::*pMember;
    // Read takes a width of 1 through ReadByte and every other width as a full int, so a new width
    // needs a change there too.
    int nBytes;
};

// The values of the kind's record, in record order.
std::span<const CMidiRecordValue> RecordValuesOf(LONG kind)
{
    // These tables are static because the returned span only points at them and must outlive the
    // call.
    static constexpr CMidiRecordValue CONTROL[] = {{&CMidiChunkState::nValue1, 4}, {&CMidiChunkState::nValue2, 4}};
    static constexpr CMidiRecordValue CHANNEL_PRESSURE[] = {{&CMidiChunkState::nValue2, 4}};
    // The pressure comes before the key here, the reverse of the state's order. Swapping the two
    // would misread stored records.
    static constexpr CMidiRecordValue KEY_PRESSURE[] = {{&CMidiChunkState::nValue2, 4}, {&CMidiChunkState::nValue1, 4}};
    static constexpr CMidiRecordValue FIRST_VALUE[] = {{&CMidiChunkState::nValue1, 4}};
    static constexpr CMidiRecordValue PROGRAM[] = {{&CMidiChunkState::nValue1, 1}};
    switch (kind) {
    case TAG_CONTROL_CHANGE:
        return CONTROL;
    case TAG_CHANNEL_PRESSURE:
        return CHANNEL_PRESSURE;
    case TAG_KEY_PRESSURE:
        return KEY_PRESSURE;
    case TAG_PITCH_BEND:
        return FIRST_VALUE;
    case TAG_PROGRAM_CHANGE:
        return PROGRAM;
    default:
        // System-exclusive and meta records have no plain values; their content follows as a data
        // block.
        return {};
    }
}

// System-exclusive and meta records end with their data as a block.
BOOL HasDataBlock(LONG kind)
{
    return kind == TAG_SYSTEM_EXCLUSIVE || kind == TAG_META;
}

// The arguments follow the member order of CMidiChunkState, which the brace initialisation depends
// on. nDetail holds the status of a system-exclusive event or the type of a meta event and is 0
// for the other kinds created here.
CMidiChunkState MakeState(LONG kind, int nTime, int nVoice, int nDetail, int nValue1, int nValue2,
                          std::vector<BYTE> data = {})
{
    return CMidiChunkState{kind, nTime, nVoice, nDetail, nValue1, nValue2, std::move(data)};
}

} // namespace

// Moves the chunk to the measure of its own staff that stands in the score system of pBar. TRUE
// means the caller may go on, which includes the cases with nothing to follow: no bar, no MIDI
// measure, or the right bar already. FALSE means that no target measure was found and the chunk
// has not moved.
BOOL FollowMidiBar(CMeasureChunk* pChunk, COperationManager* pRecorder, CMidiSystem* pBar)
{
    CMeasure* pMeasure = pChunk->GetMeasure();
    CMidiMeasure* pMidiMeasure = pMeasure != nullptr ? pMeasure->GetMidiMeasure() : nullptr;
    if (pBar == nullptr || pMidiMeasure == nullptr || pMidiMeasure->GetBar() == pBar)
        return TRUE;
    CStaff* pStaff = pChunk->GetStaff();
    CSystem* pSystem = pBar->GetScoreSystem();
    CMeasure* pTarget = pStaff != nullptr && pSystem != nullptr ? pStaff->GetMeasure(pSystem->GetIndex()) : nullptr;
    if (pTarget == nullptr)
        return FALSE;
    pChunk->ChangeMeasure(pRecorder, pTarget);
    return TRUE;
}

void MoveChunkToMidiTime(CMeasureChunk* pChunk, COperationManager* pRecorder, CMidiSystem* pBar, int nTime)
{
    if (pChunk->GetMeasure() == nullptr || !FollowMidiBar(pChunk, pRecorder, pBar))
        return;
    // The measure is fetched again because FollowMidiBar may have changed it. A negative time is
    // raised to 0 first, since the cast would turn -5 into 4294967291.
    const int nPosition = pChunk->GetMeasure()->TimeToPosition(static_cast<DWORD>(std::max(nTime, 0)));
    // An unchanged position is skipped, so that no empty move reaches the recorder.
    if (nPosition != pChunk->GetPosition() && pChunk->CanMoveTo(nPosition, nullptr, 0))
        pChunk->MoveTo(pRecorder, nPosition);
}

// ---------- IControlChange

IControlChange::~IControlChange()
{
    // Listeners hold a pointer back to this source, which must be cleared before it goes. The loop
    // runs over m_listeners itself, so SetControlSource must not change that list.
    for (CMidiControlEvent* pEvent : m_listeners)
        pEvent->SetControlSource(nullptr, -1);
}

// An event is listed once at most. Adding it again does nothing, and nIndex is then not passed on.
void IControlChange::AddListener(CMidiControlEvent* pEvent, int nIndex)
{
    if (pEvent == nullptr || std::find(m_listeners.begin(), m_listeners.end(), pEvent) != m_listeners.end())
        return;
    m_listeners.push_back(pEvent);
    pEvent->SetControlSource(this, nIndex);
}

// An event that is not listed, null included, is ignored, so an event tied to another source keeps
// it.
void IControlChange::RemoveListener(CMidiControlEvent* pEvent)
{
    const auto it = std::find(m_listeners.begin(), m_listeners.end(), pEvent);
    if (it == m_listeners.end())
        return;
    m_listeners.erase(it);
    pEvent->SetControlSource(nullptr, -1);
}

// The longest-listed event, or null without listeners. CControlEvChunk uses it as its playing
// event.
CMidiControlEvent* IControlChange::GetFirstListener() const
{
    return m_listeners.empty() ? nullptr : m_listeners.front();
}

// ---------- CMidiChunk

BOOL CMidiChunk::MatchesTag(LONG tag)
{
    return std::find(MIDI_CHUNK_TAGS.begin(), MIDI_CHUNK_TAGS.end(), tag) != MIDI_CHUNK_TAGS.end();
}

CMidiChunk::CMidiChunk(int nId, LONG tag, int nDetail) : CMeasureChunk(nId, tag)
{
    // The kind must be set before Read, which does not load it but uses it to choose the record's
    // values.
    m_state.kind = tag;
    m_state.nDetail = nDetail;
}

// Must take the fields in the order in which WriteBody puts them. The values go into a copy first,
// and SetState then refreshes the playing event once, with the record complete.
void CMidiChunk::Read(CZuzReader& reader)
{
    CMeasureChunk::Read(reader);
    m_state.nDetail = reader.ReadInt();
    m_state.nTime = reader.ReadInt();
    // Read as signed because system-exclusive and meta events are created with voice -1.
    m_state.nVoice = reader.ReadSignedByte();
    CMidiChunkState state = m_state;
    for (const CMidiRecordValue& value : RecordValuesOf(state.kind))
        state.*value.pMember = value.nBytes == 1 ? reader.ReadByte() : reader.ReadInt();
    if (HasDataBlock(state.kind))
        reader.ReadByteVector(state.data);
    SetState(state);
}

void CMidiChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CMeasureChunk::WriteBody(writer, bCopy);
    writer.WriteInt(m_state.nDetail, 4);
    writer.WriteInt(m_state.nTime, 4);
    writer.WriteInt(m_state.nVoice, 1);
    for (const CMidiRecordValue& value : RecordValuesOf(m_state.kind))
        writer.WriteInt(m_state.*value.pMember, value.nBytes);
    // A block longer than its 2-byte length is refused by the writer.
    if (HasDataBlock(m_state.kind))
        writer.WriteBlock(m_state.data.data(), static_cast<int>(m_state.data.size()));
}

BOOL CMidiChunk::Delete(COperationManager* pRecorder)
{
    // Applies the unchanged state before the chunk goes, so that a recorder gets the full state
    // ahead of the deletion. ChangeValue would not do here, as it drops a value that has not
    // changed.
    ApplyState(pRecorder, m_state);
    return CMeasureChunk::Delete(pRecorder);
}

void CMidiChunk::SetVoice(COperationManager* pRecorder, int nVoice)
{
    ChangeValue(pRecorder, &CMidiChunkState::nVoice, nVoice);
}

// By default a MIDI chunk draws nothing, takes no place in the row and accepts no tool;
// CProgramChangeChunk gives its own versions of all three.
void CMidiChunk::Draw(CPaintContext&, CDisplayItem*, int, int)
{
}

void CMidiChunk::LayoutInRow(IDisplayItemPool&, int, int, std::vector<int>&)
{
}

BOOL CMidiChunk::AcceptsTool(CScoreContext*, DWORD, int, DWORD)
{
    return FALSE;
}

// Needs a recorder, which supplies the id of the copy. A position past the end of the measure is
// carried over into the measures that follow: one and a half times MEASURE_POSITION_END lands in
// the middle of the next one, while exactly MEASURE_POSITION_END stays. If the staff ends first,
// nothing is copied.
void CMidiChunk::CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap*,
                               const CPasteOptions*, int nPositionOffset)
{
    if (pMeasure == nullptr || pRecorder == nullptr)
        return;
    int n = nPositionOffset + GetPosition();
    while (n > MEASURE_POSITION_END) {
        pMeasure = pMeasure->GetNextInStaff();
        if (pMeasure == nullptr)
            return;
        n -= MEASURE_POSITION_END;
    }
    CMidiChunkState state = m_state;
    // The time is worked out anew from the position, because the target measure can have a
    // different length.
    state.nTime = static_cast<int>(pMeasure->PositionToTime(n));
    if (const auto* pControl = TagCast<CControlEvChunk>(this)) {
        state.nValue1 = pControl->GetEventController(0);
        state.nValue2 = pControl->GetEventValue(0);
    }
    // A program change is drawn at its position, so it gets one that matches its time; the other
    // kinds are inserted at 0.
    const int nX = m_state.kind == TAG_PROGRAM_CHANGE ? pMeasure->TimeToPosition(state.nTime) : 0;
    CreateWithState(pRecorder, pMeasure, pRecorder->NextObjectId(), nX, state);
}

// Sets the state without recording it. Edits that should be undoable go through ApplyState.
void CMidiChunk::SetState(const CMidiChunkState& state)
{
    m_state = state;
    RefillPlayingEvent();
}

// Must run after m_state has changed, since the event is told to sync from the chunk. An event
// without a MIDI measure is left as it is.
void CMidiChunk::RefillPlayingEvent()
{
    CMidiTrackEvent* pEvent = GetPlayingEvent();
    CMidiMeasure* pMidiMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    if (pMidiMeasure == nullptr)
        return;
    pEvent->SyncFromChunk();
    pMidiMeasure->Invalidate(FALSE);
}

CMidiTrackEvent* CMidiChunk::GetPlayingEvent() const
{
    return GetMidiEvent();
}

void CMidiChunk::ApplyState(COperationManager* pRecorder, const CMidiChunkState& state)
{
    // An unplaced chunk has no path to record: it is set directly.
    COpMidiChunkChg::Change(GetMeasure() != nullptr ? pRecorder : nullptr, this, state);
}

// An unchanged value returns early, so that setting the same value twice adds no undo step.
void CMidiChunk::ChangeValue(COperationManager* pRecorder, int CMidiChunkState::*pMember, int nValue)
{
    if (m_state.*pMember == nValue)
        return;
    CMidiChunkState state = m_state;
    state.*pMember = nValue;
    ApplyState(pRecorder, state);
}

// The bar is followed first, as nTime counts within it. If no target measure is found, the time
// stays as it was. The position is not touched here, unlike in MoveChunkToMidiTime.
void CMidiChunk::MoveToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nTime)
{
    if (GetMeasure() == nullptr || !FollowMidiBar(this, pRecorder, pBar))
        return;
    ChangeValue(pRecorder, &CMidiChunkState::nTime, nTime);
}

// Unrecorded. The position is derived from the time in the current measure, or is 0 without one; a
// negative time is raised to 0 for the position but stored as given.
void CMidiChunk::SetTimeDirect(int nTime)
{
    m_state.nTime = nTime;
    CMeasure* pMeasure = GetMeasure();
    SetPosition(pMeasure != nullptr ? pMeasure->TimeToPosition(static_cast<DWORD>(std::max(nTime, 0))) : 0);
    RefillPlayingEvent();
}

// Inserts a chunk that knows only its kind, id, position and detail, then applies the whole state
// to it. Returns null without a measure, or if no MIDI chunk with that id is found after the
// insertion.
CMidiChunk* CMidiChunk::CreateWithState(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nPosition,
                                        const CMidiChunkState& state)
{
    if (pMeasure == nullptr)
        return nullptr;
    if (IsRecording(pRecorder))
        pRecorder->RecordOperation(
            std::make_unique<COpMeasureChunkIns>(pMeasure, state.kind, nId, nPosition, state.nDetail));
    else
        InsertMeasureChunkDirectly(state.kind, nId, pMeasure, nPosition, state.nDetail);
    // The insertion does not hand back the chunk, so it is looked up by id. This relies on
    // RecordOperation having already carried the insertion out, and on nId being unique in the
    // measure.
    auto* pChunk = TagCast<CMidiChunk>(pMeasure->FindChunkById(nId));
    if (pChunk != nullptr)
        pChunk->ApplyState(pRecorder, state);
    return pChunk;
}


// ---------- CControlEvChunk

int CControlEvChunk::GetEventVoice(int) const
{
    // The event index is ignored in these accessors because the chunk holds a single event.
    return GetState().nVoice;
}

int CControlEvChunk::GetEventController(int) const
{
    return GetState().nValue1;
}

int CControlEvChunk::GetEventValue(int) const
{
    return GetState().nValue2;
}

void CControlEvChunk::SetEventValue(COperationManager* pRecorder, int, int nValue)
{
    ChangeValue(pRecorder, &CMidiChunkState::nValue2, nValue);
}

int CControlEvChunk::GetEventTime(int) const
{
    return GetState().nTime;
}

CMidiTrackEvent* CControlEvChunk::GetPlayingEvent() const
{
    // The playing event is the first one listening to this source, not the one from GetMidiEvent
    // as in the base class.
    return GetFirstListener();
}

void CControlEvChunk::MoveEventToTime(COperationManager* pRecorder, CMidiSystem* pBar, int, int nTime)
{
    MoveToTime(pRecorder, pBar, nTime);
}


// The controller goes into nValue1 and its value into nValue2. The position is 0, since nTime says
// when the event happens.
CControlEvChunk* CControlEvChunk::Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nTime,
                                         int nVoice, int nController, int nValue)
{
    return TagCast<CControlEvChunk>(
        CreateWithState(pRecorder, pMeasure, nId, 0, MakeState(TAG, nTime, nVoice, 0, nController, nValue)));
}

// ---------- CChanPressureChunk

void CChanPressureChunk::SetPressure(COperationManager* pRecorder, int nPressure)
{
    // Channel pressure lives in nValue2, the only value its record stores.
    ChangeValue(pRecorder, &CMidiChunkState::nValue2, nPressure);
}


CChanPressureChunk* CChanPressureChunk::Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nTime,
                                               int nVoice, int nPressure)
{
    return TagCast<CChanPressureChunk>(
        CreateWithState(pRecorder, pMeasure, nId, 0, MakeState(TAG, nTime, nVoice, 0, 0, nPressure)));
}

// ---------- CKeyPressureChunk

void CKeyPressureChunk::SetKey(COperationManager* pRecorder, int nKey)
{
    ChangeValue(pRecorder, &CMidiChunkState::nValue1, nKey);
}


// Takes the pressure before the key, while the state holds the key in nValue1 and the pressure in
// nValue2, so the two change places in the call below.
CKeyPressureChunk* CKeyPressureChunk::Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nTime,
                                             int nVoice, int nPressure, int nKey)
{
    return TagCast<CKeyPressureChunk>(
        CreateWithState(pRecorder, pMeasure, nId, 0, MakeState(TAG, nTime, nVoice, 0, nKey, nPressure)));
}

// ---------- CPitchBendChunk

void CPitchBendChunk::SetValue(COperationManager* pRecorder, int nValue)
{
    ChangeValue(pRecorder, &CMidiChunkState::nValue1, nValue);
}


CPitchBendChunk* CPitchBendChunk::Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nTime,
                                         int nVoice, int nValue)
{
    return TagCast<CPitchBendChunk>(
        CreateWithState(pRecorder, pMeasure, nId, 0, MakeState(TAG, nTime, nVoice, 0, nValue, 0)));
}

// ---------- CProgramChangeChunk

int CProgramChangeChunk::GetMarkPlacement() const
{
    const int nVoice = GetState().nVoice;
    // Voices 2 and 3 have a placement of their own; LayoutInRow and Draw both ask here, so the box
    // and the mark stay together.
    return nVoice == 2 || nVoice == 3 ? PLACEMENT_LOWER_VOICES : PLACEMENT;
}

void CProgramChangeChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    // The mark is meant for the screen and is left out of printed output.
    if (pItem == nullptr || GetStaff() == nullptr || context.IsPrintOutput())
        return;
    context.PushColor(nFlags, GetState().nVoice, 0);
    context.DrawProgramChange(pItem->GetValue(), GetMarkPlacement());
    // Takes off the one colour pushed above, so that later items are not drawn in it.
    context.PopColors(1);
}

void CProgramChangeChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems)
{
    CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return;
    // Scales the position to the measure's layout width: position 16384 in a width of 400 lies 200
    // to the right of the measure's left edge.
    const int x = nXOffset + pMeasure->GetLayoutLeft() +
                  static_cast<int>(std::trunc(pMeasure->GetLayoutWidth() * GetPosition() / 32768.0));
    // The box's top edge lies one step above the mark's placement.
    const int nTop = GetMarkPlacement() + 0x100;
    // The box is 0x200 high and reaches 0x100 to either side of the placement. It is centred on x,
    // and an odd width loses one unit: 21 gives 10 on each side.
    rowItems.push_back(pool.NewItem(this, x - nWidth / 2, x + nWidth / 2, nTop - 0x200, nTop, x));
}

// The removal tool applies when it is set to no particular object or to program changes; the
// properties tools apply whatever the id.
BOOL CProgramChangeChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD)
{
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0 && (nToolId == 0 || nToolId == TOOL_PROGRAM_CHANGE))
        return TRUE;
    return (dwToolFlags & (TOOL_FLAG_PROPERTIES | TOOL_FLAG_PROPERTIES_DIALOG)) != 0;
}

void CProgramChangeChunk::SetProgram(COperationManager* pRecorder, int nProgram)
{
    // The record stores the program in one byte, so it is cut to that here: 300 becomes 44. The
    // mask comes before the comparison in ChangeValue, so an equal result records nothing.
    ChangeValue(pRecorder, &CMidiChunkState::nValue1, nProgram & 0xFF);
}


CProgramChangeChunk* CProgramChangeChunk::Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nTime,
                                                 int nVoice, int nProgram)
{
    // Needed before the call below, which uses the measure to find the position before
    // CreateWithState makes its own check.
    if (pMeasure == nullptr)
        return nullptr;
    return TagCast<CProgramChangeChunk>(
        CreateWithState(pRecorder, pMeasure, nId, pMeasure->TimeToPosition(static_cast<DWORD>(std::max(nTime, 0))),
                        MakeState(TAG, nTime, nVoice, 0, nProgram & 0xFF, 0)));
}

// ---------- CSysExEvChunk and CMetaEvChunk



CSysExEvChunk* CSysExEvChunk::Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nStatus,
                                     int nTime, const std::vector<BYTE>& data)
{
    // The status goes into nDetail, and voice -1 marks the event as belonging to no single voice.
    return TagCast<CSysExEvChunk>(
        CreateWithState(pRecorder, pMeasure, nId, 0, MakeState(TAG, nTime, -1, nStatus, 0, 0, data)));
}

// A track name is not copied; all other meta events follow the base class.
void CMetaEvChunk::CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                                 const CPasteOptions* pOptions, int nPositionOffset)
{
    if (GetState().nDetail != TYPE_TRACK_NAME)
        CMidiChunk::CopyToMeasure(pMeasure, pRecorder, pPasteMap, pOptions, nPositionOffset);
}


CMetaEvChunk* CMetaEvChunk::Create(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nType, int nTime,
                                   const std::vector<BYTE>& data)
{
    return TagCast<CMetaEvChunk>(
        CreateWithState(pRecorder, pMeasure, nId, 0, MakeState(TAG, nTime, -1, nType, 0, 0, data)));
}

CMetaEvChunk* CMetaEvChunk::CreateText(COperationManager* pRecorder, CMeasure* pMeasure, int nId, int nType,
                                       int nTime, const CString& strText)
{
    return Create(pRecorder, pMeasure, nId, nType, nTime, CMidiMetaEvent::EncodeText(strText));
}

CString CMetaEvChunk::GetText() const
{
    return CMidiMetaEvent::DecodeText(GetState().data);
}

// Compares the whole block first, so that setting equal data adds no undo step.
void CMidiChunk::SetData(COperationManager* pRecorder, const std::vector<BYTE>& data)
{
    if (data == GetState().data)
        return;
    CMidiChunkState state = GetState();
    state.data = data;
    ApplyState(pRecorder, state);
}

void CMetaEvChunk::SetText(COperationManager* pRecorder, const CString& strText)
{
    SetData(pRecorder, CMidiMetaEvent::EncodeText(strText));
}

// Sets the text without recording it and refreshes the playing event even if the text is the same.
// SetText is the undoable counterpart.
void CMetaEvChunk::SetTextDirect(const CString& strText)
{
    CMidiChunkState state = GetState();
    state.data = CMidiMetaEvent::EncodeText(strText);
    SetState(state);
}

} // namespace tv
