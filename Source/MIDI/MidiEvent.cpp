/*
 * Implements the channel messages of a MIDI track: controllers, program changes, channel and key
 * pressure, and pitch bend, on a common base that ties an event to the instrument supplying its
 * channel and port. An edit starts in a table column: CreateParam offers the present value,
 * ApplyParam takes the new one and opens an undo step, and a setter taking the operation manager
 * passes the change on as an operation. Setters without a manager write the fields directly and
 * record nothing. GetMessage packs an event into a message word, WriteSmf puts its bytes into a
 * file buffer, and ReadData takes the data bytes back. Insert makes an empty event first and then
 * sets its values within one step, while Delete records the values before the event goes, so that
 * undo can restore them.
 */
#include "MIDI/MidiEvent.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiByteBuffer.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/MidiNames.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/Chunk.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/MidiChunk.h"
#include "Score/Score.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <utility>

namespace tv {

namespace {

CString FormatNumber(int nValue)
{
    CString strText;
    strText.Format("%d", nValue);
    return strText;
}

} // namespace

int ClampMidiData(int nValue)
{
    // Used for keys, where a transposed or badly read number may leave the seven-bit range: 132
    // becomes 127 and -3 becomes 0.
    return std::clamp(nValue, 0, 127);
}

// ---------- CMidiEvent

BOOL WriteMidiBytes(CMidiByteBuffer& buffer, std::initializer_list<BYTE> bytes)
{
    // An initializer list lies in one contiguous block, so its begin pointer can serve as the byte
    // array.
    return buffer.WriteBytes(static_cast<int>(bytes.size()), bytes.begin());
}

BOOL CMidiEvent::Matches(const CMidiTrackEvent& event)
{
    const int nStatus = event.GetStatus();
    // A note-off counts as a channel event just when it carries a duration; other statuses are
    // tested by range, from note-on up to pitch bend.
    if (nStatus == statusNoteOff)
        return event.HasDuration();
    return nStatus >= statusNoteOn && nStatus <= statusPitchBend;
}

CMidiEvent::~CMidiEvent()
{
    // Gives back the uses that SetInstrument counted on the instrument and on the track; without
    // this both would go on counting a destroyed event.
    if (m_pInstrument == nullptr)
        return;
    m_pInstrument->RemoveEventUse();
    if (CMidiTrack* pTrack = GetTrack())
        pTrack->RemoveEventUse(m_pInstrument);
}

// Moves the event to another instrument and keeps two use counts in step, one on the instrument
// and one on the track. It records nothing, so edits that must be undoable go through
// ChangeInstrument.
void CMidiEvent::SetInstrument(CMidiInstrument* pInstrument)
{
    // Setting the same instrument again must not touch the counts.
    if (pInstrument == m_pInstrument)
        return;
    CMidiTrack* pTrack = GetTrack();
    // The old instrument's uses are released while m_pInstrument still points to it; after the
    // assignment below the old pointer would be lost.
    if (m_pInstrument != nullptr) {
        m_pInstrument->RemoveEventUse();
        if (pTrack != nullptr)
            pTrack->RemoveEventUse(m_pInstrument);
    }
    m_pInstrument = pInstrument;
    if (pInstrument != nullptr) {
        pInstrument->AddEventUse();
        if (pTrack != nullptr)
            pTrack->AddEventUse(pInstrument);
    }
}

int CMidiEvent::GetInstrumentId() const
{
    // Id 0 stands for no instrument, and SetInstrumentById reads it the same way.
    return m_pInstrument != nullptr ? m_pInstrument->GetId() : 0;
}

// Looks the instrument up by id and answers false when a non-zero id is unknown or the event has
// no CMidi; the event then keeps the instrument it had. Id 0 takes the instrument off and
// succeeds.
bool CMidiEvent::SetInstrumentById(int nId)
{
    CMidiInstrument* pInstrument = nullptr;
    if (nId != 0) {
        CMidi* pMidi = GetMidi();
        pInstrument = pMidi != nullptr ? pMidi->GetInstrumentSet().FindById(nId) : nullptr;
        if (pInstrument == nullptr)
            return false;
    }
    SetInstrument(pInstrument);
    return true;
}

// An event whose score partner is a chunk answers the chunk's voice, 0 to 3, in place of a
// channel. A voice outside that range falls through to the instrument's channel, and -1 means
// there is neither. The channel column adds 1, so that case is shown as 0.
int CMidiEvent::GetChannelOrVoice() const
{
    if (const auto* pChunk = TagCast<CChunk>(GetScorePartner())) {
        const int nVoice = pChunk->GetVoice();
        if (nVoice >= 0 && nVoice < 4)
            return nVoice;
    }
    return m_pInstrument != nullptr ? m_pInstrument->GetChannel() : -1;
}

// Builds the part that the GetMessage overrides share: status and channel in the low byte, port in
// the top byte, and the two bytes between left at zero for the data. Status 0xB0 on channel 9 and
// port 2 gives 0x020000B9. Without an instrument the bare status is returned, which reads as
// channel 0 on port 0.
DWORD CMidiEvent::GetStatusWord(int /*nIndex*/) const
{
    if (m_pInstrument == nullptr)
        return static_cast<DWORD>(GetStatus());
    return static_cast<DWORD>(GetStatus() | (m_pInstrument->GetChannel() & 0x0F))
           | static_cast<DWORD>(m_pInstrument->GetPort() & 0xFF) << 24;
}

// The status byte for a file, without the port that GetStatusWord adds. An event without an
// instrument is written on channel 0.
BYTE CMidiEvent::GetChannelStatus(int nStatus) const
{
    return static_cast<BYTE>(nStatus | (m_pInstrument != nullptr ? m_pInstrument->GetChannel() & 0x0F : 0));
}

// Writes three bytes for each message, dropping the port in the top byte of the word. Message
// numbers start at 1. Events with one data byte cannot use this version, because it would add a
// stray zero byte; program change and channel pressure therefore have their own.
BOOL CMidiEvent::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    for (int i = 1; i <= GetMessageCount(); ++i) {
        const DWORD dwMessage = GetMessage(i);
        // Between two messages of one event a zero delta time is needed, so that they fall on the
        // same tick. The delta time before the first message is not written here.
        if (i > 1 && !WriteMidiBytes(buffer, {0x00}))
            return FALSE;
        if (!WriteMidiBytes(buffer, {static_cast<BYTE>(dwMessage), static_cast<BYTE>(dwMessage >> 8),
                                     static_cast<BYTE>(dwMessage >> 16)}))
            return FALSE;
    }
    return TRUE;
}

// Copies the offsets and the instrument to a clone. Going through SetInstrument rather than
// assigning the pointer counts the clone as a further use, which its destructor later gives back.
void CMidiEvent::CopyBaseTo(CMidiEvent& clone) const
{
    clone.SetOffsets(GetPlayedOffset(), GetWrittenOffset());
    clone.SetInstrument(m_pInstrument);
}

std::unique_ptr<CMidiParam> CMidiEvent::MakeDataParam(int nValue, int nColumn)
{
    return std::make_unique<CMidiNumericBoundParam>(nValue, 0, 127, this, nColumn, CString(), 10, 0);
}

// First half of the Insert methods: creates an event with no values yet and gives it its
// instrument, leaving the caller to set the values inside the step it has opened. Answers null
// without a measure, or when the created event is not of the expected kind, so callers test the
// result.
CMidiEvent* CMidiEvent::InsertEmpty(COperationManager* pManager, CMidiMeasure* pMeasure, CMidiInstrument* pInstrument,
                                    int nOffset, int nStatus)
{
    if (pMeasure == nullptr)
        return nullptr;
    CMidi* pMidi = pMeasure->GetTrack() != nullptr ? pMeasure->GetTrack()->GetMidi() : nullptr;
    // The id comes from the operation manager if there is one, otherwise from the CMidi; it is 0
    // only if neither can be reached.
    const int nId = pManager != nullptr ? pManager->NextObjectId() : pMidi != nullptr ? pMidi->NextObjectId() : 0;
    pMeasure->SetRepeatLastFlag(FALSE);
    auto* pEvent = EventCast<CMidiEvent>(pMeasure->CreateEvent(pManager, nId, nOffset, nStatus, 0));
    if (CMidiTrack* pTrack = pMeasure->GetTrack())
        pTrack->UpdateEndOfTrackUndo(pManager, FALSE);
    // The instrument is set through ChangeInstrument, not SetInstrument, so that it becomes part
    // of the undo step when recording.
    if (pEvent != nullptr)
        pEvent->ChangeInstrument(pManager, pInstrument);
    return pEvent;
}

std::unique_ptr<CMidiParam> CMidiEvent::CreateParam(int nColumn)
{
    if (nColumn == columnChannel)
        return std::make_unique<CMidiChannelParam>(GetChannelOrVoice(), this, nColumn, CString());
    return CMidiTrackEvent::CreateParam(nColumn);
}

CString CMidiEvent::GetColumnText(int nColumn, int nKind) const
{
    if (nColumn == columnChannel)
        return FormatNumber(GetChannelOrVoice() + 1);
    return CMidiTrackEvent::GetColumnText(nColumn, nKind);
}

// Shared frame for the column edits: one undo step around the given change. The parameter's type
// is checked before the step is opened, so a parameter that is not numeric answers FALSE and
// leaves no step behind.
BOOL CMidiEvent::ApplyNumericParam(COperationManager* pManager, CMidiParam* pParam, UINT nStepId,
                                   const std::function<void(int)>& apply)
{
    const auto* pNumeric = dynamic_cast<const CMidiNumericParam*>(pParam);
    if (pNumeric == nullptr)
        return FALSE;
    BeginStep(pManager, nStepId);
    apply(pNumeric->GetValue());
    EndStep(pManager);
    return TRUE;
}

// Handles the channel column, which means two things: with a score partner the number is a voice,
// otherwise a MIDI channel. Other columns and a null parameter go to the base class.
BOOL CMidiEvent::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetColumn() != columnChannel)
        return CMidiTrackEvent::ApplyParam(pManager, pParam);
    const auto* pNumeric = dynamic_cast<const CMidiNumericParam*>(pParam);
    if (pNumeric == nullptr)
        return FALSE;
    const int nValue = pNumeric->GetValue();
    if (GetScorePartner() != nullptr) {
        BeginStep(pManager, IDS_CHANGE_VOICE);
        // The remainder keeps the voice within 0 to 3 for non-negative input: 5 becomes 1.
        SetVoice(pManager, nValue % 4);
        EndStep(pManager);
        // The measure reorders its voices after the new voice is in place, since the order has to
        // be worked out from the changed state.
        if (CMidiMeasure* pMeasure = GetMeasure())
            pMeasure->ReorderScoreVoices(pManager);
        return TRUE;
    }
    BeginStep(pManager, IDS_CHANGE_MIDI_CHANNEL);
    // The remainder keeps non-negative input within the sixteen channels: 17 becomes 1.
    SetChannel(pManager, nValue % 16);
    EndStep(pManager);
    return TRUE;
}

void CMidiEvent::SetVoice(COperationManager* pManager, int nVoice)
{
    if (auto* pChunk = TagCast<CChunk>(GetScorePartner()))
        pChunk->SetVoice(pManager, nVoice);
}

// Asks the part which instrument applies to this event on its present channel and port, and
// changes to it. If the part finds none, the event keeps the instrument it has.
void CMidiEvent::SyncInstrument(COperationManager* pManager)
{
    const CMidiTrack* pTrack = GetTrack();
    CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    if (pPart == nullptr || m_pInstrument == nullptr)
        return;
    CMidiInstrument* pFound = pPart->FindProgramInstrument(this, m_pInstrument->GetChannel(), m_pInstrument->GetPort());
    if (pFound != nullptr)
        ChangeInstrument(pManager, pFound);
}

// A program change does not look up an instrument for itself as other events do; it has the part
// apply its program changes instead.
void CMidiProgramChange::SyncInstrument(COperationManager* pManager)
{
    const CMidiTrack* pTrack = GetTrack();
    if (CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr)
        pPart->ApplyProgramChanges(pManager);
}

int CMidiEvent::GetChannel() const
{
    return m_pInstrument != nullptr ? m_pInstrument->GetChannel() : -1;
}

void CMidiEvent::SetChannel(COperationManager* pManager, int nChannel)
{
    // GetChannel answers -1 without an instrument, so passing -1 to such an event ends here as no
    // change.
    if (nChannel == GetChannel())
        return;
    CMidi* pMidi = GetMidi();
    // The instrument route below needs a recording manager, a CMidi to hold the instruments and a
    // channel that can be looked up. If one of these is lacking, the channel operation takes over.
    if (!IsRecording(pManager) || pMidi == nullptr || nChannel < 0) {
        COpMidiEventChanChg::Change(pManager, this, nChannel);
        return;
    }
    // Recorded as the change to the channel's instrument, made in the same
    // step when the channel has none: undo then gives back the very
    // instrument the event had, also where several share its channel, and
    // takes a made one away again.
    CMidiInstrumentSet& instruments = pMidi->GetInstrumentSet();
    // The lookup by channel validates the allocation, which sorts the set
    // and moves instruments: recorded first, so that undo puts them back.
    instruments.ValidateAllocation(pManager);
    // The new instrument takes over the port of the event's present one, or port 0 if it has none,
    // so a change of channel does not move the event to another port.
    if (instruments.FindByChannel(nChannel) == nullptr) {
        pManager->RecordOperation(std::make_unique<COpMidiInstrumentIns>(TMidiInstrumentFields{
            pMidi->NextObjectId(), CMidiInstrument::PROGRAM_FROM_STAFF,
            m_pInstrument != nullptr ? m_pInstrument->GetPort() : 0, nChannel, FALSE, TRUE}));
    }
    // Looked up again, because the operation above may just have put the instrument into the set.
    if (const CMidiInstrument* pInstrument = instruments.FindByChannel(nChannel))
        COpMidiEventInstrChg::Change(pManager, this, pInstrument->GetId());
}

// Moves the event to a channel without recording: it takes the channel's instrument, or creates
// one if the channel has none. A negative channel, or an event without a CMidi, leaves the event
// as it was.
void CMidiEvent::ApplyChannel(int nChannel)
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr || nChannel < 0)
        return;
    CMidiInstrument* pInstrument = pMidi->GetInstrumentSet().FindByChannel(nChannel);
    if (pInstrument == nullptr)
        pInstrument = pMidi->CreateInstrumentForChannel(nChannel);
    SetInstrument(pInstrument);
}

void CMidiEvent::ChangeInstrument(COperationManager* pManager, CMidiInstrument* pInstrument)
{
    if (pInstrument == m_pInstrument)
        return;
    // The operation is given the instrument's id rather than a pointer, with 0 for none, matching
    // GetInstrumentId and SetInstrumentById.
    if (IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiEventInstrChg>(this, pInstrument != nullptr ? pInstrument->GetId() : 0));
    else
        SetInstrument(pInstrument);
}

void CMidiEvent::Delete(COperationManager* pManager)
{
    // The instrument is taken off before the event is deleted. Undo runs backwards, so the event
    // is back in place by the time its instrument is set again.
    ChangeInstrument(pManager, nullptr);
    CMidiTrackEvent::Delete(pManager);
}

// ---------- CMidiControlEvent

CMidiControlEvent::CMidiControlEvent(int nId, int nController, int nValue)
    : CMidiEvent(nId, statusControl), m_nController(nController), m_nValue(nValue)
{
}

std::unique_ptr<CMidiTrackEvent> CMidiControlEvent::Clone() const
{
    // The clone keeps the object id of its original. Its control source is not copied, so the
    // clone is not linked to the score through it.
    auto pClone = std::make_unique<CMidiControlEvent>(GetObjectId());
    CopyBaseTo(*pClone);
    pClone->SetControlValue(GetControl());
    return pClone;
}

// The value as the table's first data column shows it: the high seven bits of a fourteen-bit
// controller, so 8197 gives 64. The remaining low bits, here 5, appear in the second data column.
int CMidiControlEvent::GetValue7() const
{
    if (IsFourteenBit())
        return m_nValue >> 7 & 0x7F;
    if (m_nController >= 32 && m_nController <= 63)
        return m_nValue & 0x7F;
    return m_nValue;
}

void CMidiControlEvent::SetController(int nController)
{
    m_nController = nController;
    OnOrderKeyChanged();
}

void CMidiControlEvent::SetValue(int nValue)
{
    // The mask depends on the controller in force, so the controller has to be set before the
    // value. With a seven-bit controller 200 is cut to 72.
    m_nValue = nValue & (IsFourteenBit() ? 0x3FFF : 0x7F);
    OnOrderKeyChanged();
}

// Replaces the low seven bits and keeps the high ones of a fourteen-bit value; for other
// controllers the byte is the whole value.
void CMidiControlEvent::SetLowByte(int nByte)
{
    m_nValue = IsFourteenBit() ? (m_nValue & 0x3F80) | (nByte & 0x7F) : nByte & 0x7F;
    OnOrderKeyChanged();
}

// Sets the high seven bits and clears the low ones, so the low byte must be set after it: high 64
// gives 8192, and low 5 then makes 8197. In the other order the low byte would be lost. A
// seven-bit controller has no high byte, and its value becomes 0.
void CMidiControlEvent::SetHighByte(int nByte)
{
    m_nValue = IsFourteenBit() ? (nByte & 0x7F) << 7 : 0;
    OnOrderKeyChanged();
}

// Message 1 carries the high seven bits on the controller itself, message 2 the low seven on the
// controller 32 higher. A fourteen-bit value of 8197 on controller n is thus sent as 64 on n and 5
// on n + 32. A negative index gives 0.
DWORD CMidiControlEvent::GetMessage(int nIndex) const
{
    if (nIndex < 0)
        return 0;
    if (nIndex >= 2 && IsFourteenBit())
        return GetStatusWord(nIndex) | static_cast<DWORD>(m_nController + 32) << 8 | static_cast<DWORD>(m_nValue & 0x7F) << 16;
    const int nData = IsFourteenBit() ? m_nValue >> 7 & 0x7F : m_nValue & 0x7F;
    return GetStatusWord(nIndex) | static_cast<DWORD>(m_nController & 0xFF) << 8 | static_cast<DWORD>(nData) << 16;
}

BOOL CMidiControlEvent::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    const DWORD dwMessage = GetMessage(1);
    const BYTE byStatus = static_cast<BYTE>(dwMessage);
    // While the instrument is muted its volume is written as 0, with no fine message after it. The
    // event's own value stays as it is, so nothing is lost when the mute ends.
    if (m_nController == CONTROLLER_VOLUME && GetInstrument() != nullptr && GetInstrument()->IsMuted())
        return WriteMidiBytes(buffer, {byStatus, static_cast<BYTE>(m_nController), 0});
    if (!WriteMidiBytes(buffer, {byStatus, static_cast<BYTE>(dwMessage >> 8), static_cast<BYTE>(dwMessage >> 16)}))
        return FALSE;
    // The reader merges the fine controller into this one: without its own
    // message the low seven bits would be lost on the next save.
    if (!IsFourteenBit() || (m_nValue & 0x7F) == 0)
        return TRUE;
    // The fine message follows at a zero delta time, on the same tick. It could be left out above
    // when the low bits are zero, because ReadData starts a fourteen-bit value with zero low bits
    // anyway.
    const DWORD dwFine = GetMessage(2);
    return WriteMidiBytes(buffer, {0x00, byStatus, static_cast<BYTE>(dwFine >> 8), static_cast<BYTE>(dwFine >> 16)});
}

BOOL CMidiControlEvent::ReadData(CMidiByteBuffer& buffer)
{
    BYTE data[2] = {};
    if (!buffer.ReadBytes(2, data))
        return FALSE;
    // The controller has to be stored first, because IsFourteenBit depends on it. A data byte of
    // 64 then becomes 8192 for a fourteen-bit controller and stays 64 for others.
    m_nController = data[0];
    m_nValue = IsFourteenBit() ? data[1] << 7 & 0x3FFF : data[1] & 0x7F;
    return TRUE;
}

int CMidiControlEvent::GetColumnCount() const
{
    // The seventh column holds the low seven bits, which just the fourteen-bit controllers have.
    return IsFourteenBit() ? 7 : 6;
}

CString CMidiControlEvent::GetControllerName(int nController)
{
    return MidiControllerName(nController);
}

CString CMidiControlEvent::GetColumnName(int nColumn) const
{
    if (nColumn == columnP1)
        return LoadStringResource(IsFourteenBit() ? IDS_COLUMN_MSB : IDS_COLUMN_VALUE);
    if (nColumn == columnP2 && IsFourteenBit())
        return LoadStringResource(IDS_COLUMN_LSB);
    return CMidiEvent::GetColumnName(nColumn);
}

CString CMidiControlEvent::GetColumnText(int nColumn, int nKind) const
{
    if (nColumn == columnStatus)
        return GetControllerName(m_nController);
    if (nColumn == columnP1)
        return FormatNumber(GetValue7());
    if (nColumn == columnP2 && IsFourteenBit())
        return FormatNumber(m_nValue & 0x7F);
    return CMidiEvent::GetColumnText(nColumn, nKind);
}

std::unique_ptr<CMidiParam> CMidiControlEvent::CreateParam(int nColumn)
{
    if (nColumn == columnP1)
        return MakeDataParam(GetValue7(), nColumn);
    if (nColumn == columnP2 && IsFourteenBit())
        return MakeDataParam(m_nValue & 0x7F, nColumn);
    return CMidiEvent::CreateParam(nColumn);
}

BOOL CMidiControlEvent::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    const int nColumn = pParam != nullptr ? pParam->GetColumn() : -1;
    // The second data column belongs to this class only for fourteen-bit controllers; otherwise it
    // is left to the base class.
    if (nColumn != columnP1 && (nColumn != columnP2 || !IsFourteenBit()))
        return CMidiEvent::ApplyParam(pManager, pParam);
    return ApplyNumericParam(pManager, pParam, IDS_CHANGE_CONTROLLER_VALUE, [&](int v) {
        int nValue = v;
        // An edit of one half must keep the other. With 8197 present, setting the high column to
        // 65 gives 65 × 128 + 5 = 8325, and setting the low column to 9 gives 8201.
        if (IsFourteenBit())
            nValue = nColumn == columnP1 ? (v << 7 & 0x3FFF) | (m_nValue & 0x7F) : (v & 0x7F) | (m_nValue & 0x3F80);
        if (nValue != m_nValue)
            SetControl(pManager, m_nController, nValue);
    });
}

void CMidiControlEvent::SetControlValue(const CMidiControlValue& control)
{
    SetController(control.nController);
    SetValue(control.nValue);
}

CMidiControlEvent::~CMidiControlEvent()
{
    // The source may still list this event as a listener and would be left with a dangling
    // pointer.
    if (m_pControlSource != nullptr)
        m_pControlSource->RemoveListener(this);
}

// Stores the link and the event's index within the source. It does not register the event as a
// listener; that has to be done by the caller or the source.
void CMidiControlEvent::SetControlSource(IControlChange* pSource, int nIndex)
{
    m_pControlSource = pSource;
    m_nControlIndex = nIndex;
}

void CMidiControlEvent::SetControl(COperationManager* pManager, int nController, int nValue)
{
    // The source is told first, even when the event already holds the value, and receives the
    // index and value but not the controller. If it has updated this event by the time it returns,
    // the comparison below finds nothing left to do.
    if (m_pControlSource != nullptr)
        m_pControlSource->SetEventValue(pManager, m_nControlIndex, nValue);
    if (nController == m_nController && nValue == m_nValue)
        return;
    COpMidiControlChg::Change(pManager, this, nController, nValue);
}

// An event with a control source is not moved directly: the source is asked to move it, with the
// position given as bar and distance into the bar. If no bar contains the tick, nothing moves.
void CMidiControlEvent::SetTime(COperationManager* pManager, int nTick)
{
    if (m_pControlSource == nullptr) {
        CMidiEvent::SetTime(pManager, nTick);
        return;
    }
    CMidiPart* pPart = GetMeasure() != nullptr ? GetMeasure()->GetPart() : nullptr;
    CMidiSystem* pBar = pPart != nullptr ? pPart->FindBarContaining(nTick, FALSE) : nullptr;
    // The tick is absolute, so the start of the bar comes off before the conversion: tick 2400 in
    // a bar starting at 1920 converts 480 ticks.
    if (pBar != nullptr)
        m_pControlSource->MoveEventToTime(pManager, pBar, m_nControlIndex,
                                          pBar->TicksToScoreUnits(nTick - pBar->GetStartTick()));
}

// Deletes the chunk behind the event if its control source has one, since the event is derived
// from it; otherwise deletes the event alone. Either way the work forms one undo step.
void CMidiControlEvent::Delete(COperationManager* pManager)
{
    BeginStep(pManager, IDS_DELETE_MIDI_EVENT);
    if (CMidiChunk* pChunk = m_pControlSource != nullptr ? m_pControlSource->GetMidiChunk() : nullptr) {
        pChunk->Delete(pManager);
    } else {
        // The delete carries no values: a change to the present ones brings
        // them back when it is undone.
        if (IsRecording(pManager))
            pManager->RecordOperation(std::make_unique<COpMidiControlChg>(this, GetControl()));
        CMidiEvent::Delete(pManager);
    }
    EndStep(pManager);
}

// The copy is a new event on the same instrument with the same value. It gets no control source,
// so later edits to it do not reach the original's.
CMidiTrackEvent* CMidiControlEvent::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    return Insert(pManager, pMeasure, GetInstrument(), nOffset, m_nController, m_nValue);
}

CMidiControlEvent* CMidiControlEvent::Insert(COperationManager* pManager, CMidiMeasure* pMeasure,
                                             CMidiInstrument* pInstrument, int nOffset, int nController, int nValue)
{
    // The step encloses both the creation and the value change, so one undo removes the whole
    // insertion. It is closed even when no event could be made.
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    auto* pEvent = EventCast<CMidiControlEvent>(InsertEmpty(pManager, pMeasure, pInstrument, nOffset, statusControl));
    if (pEvent != nullptr)
        pEvent->SetControl(pManager, nController, nValue);
    EndStep(pManager);
    return pEvent;
}

// ---------- CMidiProgramChange

std::unique_ptr<CMidiTrackEvent> CMidiProgramChange::Clone() const
{
    auto pClone = std::make_unique<CMidiProgramChange>(GetObjectId());
    CopyBaseTo(*pClone);
    // GetProgram gives the program in effect, so a program that came from the instrument reaches
    // the clone as a plain number.
    pClone->SetProgram(GetProgram());
    return pClone;
}

// The program has two possible homes: the event's own byte, or the instrument when the event
// follows it. A following event without an instrument answers 0.
int CMidiProgramChange::GetProgram() const
{
    if (!m_bFollowsInstrument)
        return m_byProgram;
    return GetInstrument() != nullptr ? GetInstrument()->GetProgram() : 0;
}

void CMidiProgramChange::SetProgramValue(const CMidiProgramValue& program)
{
    // The flag must be set first, because SetProgram looks at it to decide whether the instrument
    // gets the number too.
    SetFollowsInstrument(program.bFollowsInstrument);
    SetProgram(program.nProgram);
}

// Always keeps the number in the event, and passes it to the instrument when the event follows it.
// Other events that follow the same instrument then answer the new program as well.
void CMidiProgramChange::SetProgram(int nProgram)
{
    m_byProgram = static_cast<BYTE>(nProgram);
    if (m_bFollowsInstrument && GetInstrument() != nullptr)
        GetInstrument()->SetProgram(nProgram);
}

DWORD CMidiProgramChange::GetMessage(int nIndex) const
{
    return GetStatusWord(nIndex) | static_cast<DWORD>(GetProgram() & 0x7F) << 8;
}

// A program change has one data byte, so it writes two bytes instead of using the base class's
// three.
BOOL CMidiProgramChange::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    return WriteMidiBytes(buffer, {GetChannelStatus(statusProgram), static_cast<BYTE>(GetProgram())});
}

BOOL CMidiProgramChange::ReadData(CMidiByteBuffer& buffer)
{
    BYTE byProgram = 0;
    if (!buffer.ReadBytes(1, &byProgram))
        return FALSE;
    m_byProgram = byProgram;
    return TRUE;
}

CString CMidiProgramChange::GetText() const
{
    const CMidiInstrument* pInstrument = GetInstrument();
    const CMidi* pMidi = GetMidi();
    // Percussion gets no text, since its program number is not looked up as an instrument name;
    // the same holds without an instrument or a CMidi. Without a score the names come from scheme
    // 0.
    if (pInstrument == nullptr || pInstrument->IsPercussion() || pMidi == nullptr)
        return CString();
    const CScore* pScore = pMidi->GetScore();
    return GetInstrumentName(GetProgram(), pScore != nullptr ? pScore->GetInstrumentTemplates().instrumentScheme : 0);
}

std::unique_ptr<CMidiParam> CMidiProgramChange::CreateParam(int nColumn)
{
    if (nColumn == columnP1)
        return std::make_unique<CMidiInstrumentParam>(GetProgram(), this, nColumn, CString());
    // Within a score, a program change that follows its instrument offers no channel to edit, and
    // null says so.
    if (nColumn == columnChannel && m_bFollowsInstrument && GetMidi() != nullptr && GetMidi()->GetScore() != nullptr)
        return nullptr;
    return CMidiEvent::CreateParam(nColumn);
}

CString CMidiProgramChange::GetColumnName(int nColumn) const
{
    return nColumn == columnP1 ? LoadStringResource(IDS_COLUMN_INSTRUMENT) : CMidiEvent::GetColumnName(nColumn);
}

CString CMidiProgramChange::GetColumnText(int nColumn, int nKind) const
{
    return nColumn == columnP1 ? GetText() : CMidiEvent::GetColumnText(nColumn, nKind);
}

BOOL CMidiProgramChange::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetColumn() != columnP1)
        return CMidiEvent::ApplyParam(pManager, pParam);
    return ApplyNumericParam(pManager, pParam, IDS_CHANGE_INSTRUMENT, [&](int nValue) {
        // Compared with the program in effect, not with the stored byte, which may differ while
        // the event follows its instrument. The follow flag is passed on unchanged.
        if (nValue != GetProgram())
            ChangeProgram(pManager, nValue, m_bFollowsInstrument);
    });
}

void CMidiProgramChange::ChangeProgram(COperationManager* pManager, int nProgram, BOOL bFollowsInstrument)
{
    COpMidiPChChg::Change(pManager, this, nProgram, bFollowsInstrument);
}

void CMidiProgramChange::Delete(COperationManager* pManager)
{
    const CMidiTrack* pTrack = GetTrack();
    // On a track with a staff, a program change that follows its instrument cannot be deleted on
    // its own. The test comes before BeginStep, so a refused delete opens no step.
    if (m_bFollowsInstrument && pTrack != nullptr && pTrack->GetStaff() != nullptr)
        return;
    BeginStep(pManager, IDS_DELETE_MIDI_EVENT);
    // Records a change to the present values, so that undo fills the restored event again, as in
    // CMidiControlEvent.
    if (IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiPChChg>(this, GetProgramValue()));
    CMidiEvent::Delete(pManager);
    EndStep(pManager);
}

CMidiTrackEvent* CMidiProgramChange::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    // The copy gets the program in effect as a fixed number and does not follow the instrument, so
    // later changes of the instrument's program leave it alone.
    return Insert(pManager, pMeasure, GetInstrument(), nOffset, GetProgram(), FALSE);
}

CMidiProgramChange* CMidiProgramChange::Insert(COperationManager* pManager, CMidiMeasure* pMeasure,
                                               CMidiInstrument* pInstrument, int nOffset, int nProgram,
                                               BOOL bFollowsInstrument)
{
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    auto* pEvent = EventCast<CMidiProgramChange>(InsertEmpty(pManager, pMeasure, pInstrument, nOffset, statusProgram));
    if (pEvent != nullptr)
        pEvent->ChangeProgram(pManager, nProgram, bFollowsInstrument);
    EndStep(pManager);
    return pEvent;
}

// ---------- CMidiChannelPressure

BOOL CMidiChannelPressure::Matches(const CMidiTrackEvent& event)
{
    // Key pressure matches too, because CMidiKeyPressure builds on this class.
    return event.GetStatus() == statusChannelPressure || event.GetStatus() == statusKeyPressure;
}

std::unique_ptr<CMidiTrackEvent> CMidiChannelPressure::Clone() const
{
    auto pClone = std::make_unique<CMidiChannelPressure>(GetObjectId());
    CopyBaseTo(*pClone);
    pClone->m_nPressure = m_nPressure;
    return pClone;
}

// Has one data byte, so bits 16 to 23 of the word stay zero.
DWORD CMidiChannelPressure::GetMessage(int nIndex) const
{
    return GetStatusWord(nIndex) | static_cast<DWORD>(m_nPressure & 0x7F) << 8;
}

BOOL CMidiChannelPressure::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    return WriteMidiBytes(buffer, {GetChannelStatus(statusChannelPressure), static_cast<BYTE>(m_nPressure)});
}

BOOL CMidiChannelPressure::ReadData(CMidiByteBuffer& buffer)
{
    BYTE byPressure = 0;
    if (!buffer.ReadBytes(1, &byPressure))
        return FALSE;
    m_nPressure = byPressure;
    return TRUE;
}

std::unique_ptr<CMidiParam> CMidiChannelPressure::CreateParam(int nColumn)
{
    if (nColumn == columnP1)
        return MakeDataParam(m_nPressure, nColumn);
    return CMidiEvent::CreateParam(nColumn);
}

CString CMidiChannelPressure::GetColumnName(int nColumn) const
{
    return nColumn == columnP1 ? LoadStringResource(IDS_COLUMN_PRESSURE) : CMidiEvent::GetColumnName(nColumn);
}

CString CMidiChannelPressure::GetColumnText(int nColumn, int nKind) const
{
    return nColumn == columnP1 ? FormatNumber(m_nPressure) : CMidiEvent::GetColumnText(nColumn, nKind);
}

BOOL CMidiChannelPressure::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetColumn() != columnP1)
        return CMidiEvent::ApplyParam(pManager, pParam);
    return ApplyNumericParam(pManager, pParam, IDS_CHANGE_CHANNEL_PRESSURE, [&](int nValue) {
        SetPressure(pManager, nValue);
    });
}

void CMidiChannelPressure::SetPressure(COperationManager* pManager, int nPressure)
{
    if (nPressure == m_nPressure)
        return;
    COpMidiChannelPressureChg::Change(pManager, this, nPressure);
}

// The part of Delete that depends on the kind of pressure: here the pressure alone is recorded,
// while CMidiKeyPressure has a version that records the key with it.
void CMidiChannelPressure::RecordValues(COperationManager* pManager)
{
    if (IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiChannelPressureChg>(this, m_nPressure));
}

void CMidiChannelPressure::Delete(COperationManager* pManager)
{
    BeginStep(pManager, IDS_DELETE_MIDI_EVENT);
    // Must come before the deletion, so that undo restores the event first and then its values.
    RecordValues(pManager);
    CMidiEvent::Delete(pManager);
    EndStep(pManager);
}

CMidiTrackEvent* CMidiChannelPressure::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    return Insert(pManager, pMeasure, GetInstrument(), nOffset, m_nPressure);
}

CMidiChannelPressure* CMidiChannelPressure::Insert(COperationManager* pManager, CMidiMeasure* pMeasure,
                                                   CMidiInstrument* pInstrument, int nOffset, int nPressure)
{
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    auto* pEvent =
        EventCast<CMidiChannelPressure>(InsertEmpty(pManager, pMeasure, pInstrument, nOffset, statusChannelPressure));
    if (pEvent != nullptr)
        pEvent->SetPressure(pManager, nPressure);
    EndStep(pManager);
    return pEvent;
}

// ---------- CMidiKeyPressure

std::unique_ptr<CMidiTrackEvent> CMidiKeyPressure::Clone() const
{
    auto pClone = std::make_unique<CMidiKeyPressure>(GetObjectId());
    CopyBaseTo(*pClone);
    pClone->m_nPressure = m_nPressure;
    pClone->SetKeyValue(m_nKey);
    return pClone;
}

// Packs the key as written, without the instrument's transposition, which WriteSmf applies for the
// file.
DWORD CMidiKeyPressure::GetMessage(int nIndex) const
{
    return GetStatusWord(nIndex) | static_cast<DWORD>(m_nKey & 0x7F) << 8 | static_cast<DWORD>(m_nPressure & 0x7F) << 16;
}

BOOL CMidiKeyPressure::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    // Transposed past the keys, the byte would not be a data byte.
    const int nTranspose = GetInstrument() != nullptr ? GetInstrument()->GetTranspose() : 0;
    // With key 120 and a transposition of 12 the sum is 132, written as 127. The stored key does
    // not change.
    return WriteMidiBytes(buffer, {GetChannelStatus(statusKeyPressure), static_cast<BYTE>(ClampMidiData(m_nKey + nTranspose)),
                                   static_cast<BYTE>(m_nPressure)});
}

BOOL CMidiKeyPressure::ReadData(CMidiByteBuffer& buffer)
{
    BYTE data[2] = {};
    if (!buffer.ReadBytes(2, data))
        return FALSE;
    // A damaged file may hold a key byte above 127; 200 is stored as 127, so the key stays within
    // the keyboard's range.
    m_nKey = ClampMidiData(data[0]);
    m_nPressure = data[1];
    return TRUE;
}

std::unique_ptr<CMidiParam> CMidiKeyPressure::CreateParam(int nColumn)
{
    if (nColumn == columnPitch)
        return std::make_unique<CMidiPitchParam>(m_nKey, this, nColumn, CString());
    return CMidiChannelPressure::CreateParam(nColumn);
}

CString CMidiKeyPressure::GetColumnText(int nColumn, int nKind) const
{
    return nColumn == columnPitch ? GetKeyName(m_nKey) : CMidiChannelPressure::GetColumnText(nColumn, nKind);
}

BOOL CMidiKeyPressure::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetColumn() != columnPitch)
        return CMidiChannelPressure::ApplyParam(pManager, pParam);
    return ApplyNumericParam(pManager, pParam, IDS_CHANGE_KEY_PRESSURE, [&](int nValue) {
        SetKey(pManager, nValue);
    });
}

void CMidiKeyPressure::SetKey(COperationManager* pManager, int nKey)
{
    if (nKey == m_nKey)
        return;
    // The operation carries pressure and key together, so the present pressure is passed along to
    // keep it.
    COpMidiKeyPressureChg::Change(pManager, this, m_nPressure, nKey);
}

void CMidiKeyPressure::SetKeyPressure(const CMidiKeyPressureValue& value)
{
    m_nPressure = value.nPressure;
    SetKeyValue(value.nKey);
}

void CMidiKeyPressure::RecordValues(COperationManager* pManager)
{
    if (IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiKeyPressureChg>(this, GetKeyPressure()));
}

CMidiTrackEvent* CMidiKeyPressure::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    return Insert(pManager, pMeasure, GetInstrument(), nOffset, m_nKey, m_nPressure);
}

CMidiKeyPressure* CMidiKeyPressure::Insert(COperationManager* pManager, CMidiMeasure* pMeasure,
                                           CMidiInstrument* pInstrument, int nOffset, int nKey, int nPressure)
{
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    auto* pEvent = EventCast<CMidiKeyPressure>(InsertEmpty(pManager, pMeasure, pInstrument, nOffset, statusKeyPressure));
    if (pEvent != nullptr) {
        // Key and pressure are two separate changes, but both lie in the step opened above and are
        // undone together.
        pEvent->SetKey(pManager, nKey);
        pEvent->SetPressure(pManager, nPressure);
    }
    EndStep(pManager);
    return pEvent;
}

// ---------- CMidiPitchBend

std::unique_ptr<CMidiTrackEvent> CMidiPitchBend::Clone() const
{
    auto pClone = std::make_unique<CMidiPitchBend>(GetObjectId());
    CopyBaseTo(*pClone);
    pClone->m_nBend = m_nBend;
    return pClone;
}

// The bend is stored around a centre of 0 and sent with 8192 added, as fourteen bits, low seven
// first. Adding 8192 does not alter the low seven bits, so they are taken straight from the stored
// value. Bend 0 gives data bytes 0 and 64, and bend -1 gives 127 and 63.
DWORD CMidiPitchBend::GetMessage(int nIndex) const
{
    return GetStatusWord(nIndex) | static_cast<DWORD>(m_nBend & 0x7F) << 8
           | static_cast<DWORD>((m_nBend + 8192) >> 7 & 0x7F) << 16;
}

BOOL CMidiPitchBend::ReadData(CMidiByteBuffer& buffer)
{
    BYTE data[2] = {};
    if (!buffer.ReadBytes(2, data))
        return FALSE;
    // Reverses GetMessage: bytes 0 and 64 give bend 0, 0 and 0 give -8192, and 127 and 127 give
    // 8191.
    m_nBend = data[1] * 128 + data[0] - 8192;
    return TRUE;
}

std::unique_ptr<CMidiParam> CMidiPitchBend::CreateParam(int nColumn)
{
    // The limits are those of fourteen bits around the centre; a bend outside them would wrap when
    // GetMessage masks it.
    if (nColumn == columnP1)
        return std::make_unique<CMidiNumericBoundParam>(m_nBend, -8192, 8191, this, nColumn, CString(), 10, 0);
    return CMidiEvent::CreateParam(nColumn);
}

CString CMidiPitchBend::GetColumnName(int nColumn) const
{
    return nColumn == columnP1 ? LoadStringResource(IDS_COLUMN_PITCH_BEND) : CMidiEvent::GetColumnName(nColumn);
}

CString CMidiPitchBend::GetColumnText(int nColumn, int nKind) const
{
    return nColumn == columnP1 ? FormatNumber(m_nBend) : CMidiEvent::GetColumnText(nColumn, nKind);
}

BOOL CMidiPitchBend::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetColumn() != columnP1)
        return CMidiEvent::ApplyParam(pManager, pParam);
    return ApplyNumericParam(pManager, pParam, IDS_CHANGE_PITCH_BEND, [&](int nValue) {
        SetBend(pManager, nValue);
    });
}

void CMidiPitchBend::SetBend(COperationManager* pManager, int nBend)
{
    if (nBend == m_nBend)
        return;
    COpMidiPitchBendChg::Change(pManager, this, nBend);
}

void CMidiPitchBend::Delete(COperationManager* pManager)
{
    BeginStep(pManager, IDS_DELETE_MIDI_EVENT);
    // The present bend is recorded ahead of the deletion, because the delete itself carries no
    // values.
    if (IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiPitchBendChg>(this, m_nBend));
    CMidiEvent::Delete(pManager);
    EndStep(pManager);
}

CMidiTrackEvent* CMidiPitchBend::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    return Insert(pManager, pMeasure, GetInstrument(), nOffset, m_nBend);
}

CMidiPitchBend* CMidiPitchBend::Insert(COperationManager* pManager, CMidiMeasure* pMeasure,
                                       CMidiInstrument* pInstrument, int nOffset, int nBend)
{
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    auto* pEvent = EventCast<CMidiPitchBend>(InsertEmpty(pManager, pMeasure, pInstrument, nOffset, statusPitchBend));
    if (pEvent != nullptr)
        pEvent->SetBend(pManager, nBend);
    EndStep(pManager);
    return pEvent;
}

} // namespace tv
