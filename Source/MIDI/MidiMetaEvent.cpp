/*
 * Holds the behaviour of a track's meta events: raw data, numbers, SMPTE offsets, texts with their
 * special kinds, and the end of track. An edit arrives as a CMidiParam made by CreateParam, passes
 * through ApplyParam and ends in a Change method. There the path generally forks: an event
 * partnered with a CMetaEvChunk takes the value and hands its bytes to the chunk, while another
 * changes through an undo operation. Several Insert methods fork likewise on FollowsScore.
 * InsertEmpty makes an event without values, so its value follows as a second change inside the
 * same undo step.
 */
#include "MIDI/MidiMetaEvent.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiByteBuffer.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Resources/MidiNames.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Undo/MidiOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/VerticalEventOperations.h"

#include <algorithm>

namespace tv {

// ---------- CMidiMetaEvent

std::vector<BYTE> CMidiMetaEvent::EncodeText(const CString& strText)
{
    // The length comes from the string object, not from a terminator: no closing zero enters the
    // data, and a zero byte inside the text is kept.
    const char* pText = strText.GetString();
    return std::vector<BYTE>(pText, pText + strText.GetLength());
}

CString CMidiMetaEvent::DecodeText(const std::vector<BYTE>& data)
{
    return CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()));
}

CString CMidiMetaEvent::FormatNumber(int nValue)
{
    CString strText;
    strText.Format("%d", nValue);
    return strText;
}

BOOL CMidiMetaEvent::WriteSmf(CMidiByteBuffer& buffer, int /*nKind*/) const
{
    return buffer.WriteBlock({static_cast<BYTE>(statusMeta), static_cast<BYTE>(m_nType)}, GetData());
}

// Feeds the raw bytes to the ReadData of the event's own kind, so the layout of each kind is
// parsed in one place. The answer is dropped: bytes that a kind refuses, such as four bytes for an
// SMPTE offset, leave the event as it was.
void CMidiMetaEvent::SetData(const std::vector<BYTE>& data)
{
    CMidiByteBuffer buffer(static_cast<int>(data.size()), data.data());
    ReadData(static_cast<int>(data.size()), buffer);
}

CString CMidiMetaEvent::GetColumnName(int nColumn) const
{
    if (nColumn == columnP1)
        return LoadStringResource(IDS_COLUMN_META_VALUE);
    return CMidiTrackEvent::GetColumnName(nColumn);
}

// Subclasses answer their value columns first and come here for the rest. The status column shows
// the name of the meta type, the time column is left to the base class, and a column nobody claims
// is empty.
CString CMidiMetaEvent::GetColumnText(int nColumn, int nKind) const
{
    if (nColumn == columnStatus)
        return MidiMetaTypeName(m_nType);
    if (nColumn == columnTime)
        return CMidiTrackEvent::GetColumnText(nColumn, nKind);
    return CString();
}

CMetaEvChunk* CMidiMetaEvent::GetMetaChunk() const
{
    return TagCast<CMetaEvChunk>(GetScorePartner());
}

// Sends the bytes GetData gives at this moment, so a caller must set the new value on the event
// before calling. Without a chunk nothing happens.
void CMidiMetaEvent::UpdateMetaChunk(COperationManager* pManager)
{
    if (CMetaEvChunk* pChunk = GetMetaChunk())
        pChunk->SetData(pManager, GetData());
}

// Decides for the Insert methods whether a new event has to be made as a chunk in the score. A
// null measure answers false, which leads them to InsertEmpty, where null is handled.
BOOL CMidiMetaEvent::FollowsScore(const CMidiMeasure* pMeasure)
{
    const CMidiSystem* pBar = pMeasure != nullptr ? pMeasure->GetBar() : nullptr;
    return pBar != nullptr && pBar->GetScoreSystem() != nullptr && pMeasure->GetScoreMeasure() != nullptr;
}

// Creates a chunk in the score measure and answers the MIDI event that belongs to it, or null when
// the chunk could not be made or has no meta event. The offset is converted from ticks to score
// units, since the chunk is placed in score time. The undo step is opened here, so the Insert
// methods return through this before opening one of their own.
CMidiMetaEvent* CMidiMetaEvent::InsertThroughScore(COperationManager* pManager, int nType, CMidiMeasure* pMeasure,
                                                   int nOffset, const std::vector<BYTE>& data)
{
    CMeasure* pScoreMeasure = pMeasure != nullptr ? pMeasure->GetScoreMeasure() : nullptr;
    if (pScoreMeasure == nullptr || pMeasure->GetBar() == nullptr)
        return nullptr;
    CMidi* pMidi = pMeasure->GetTrack() != nullptr ? pMeasure->GetTrack()->GetMidi() : nullptr;
    // The manager's counter comes first, then the one of the MIDI document; 0 is left when there
    // is neither.
    const int nId = pManager != nullptr ? pManager->NextObjectId() : pMidi != nullptr ? pMidi->NextObjectId() : 0;
    const int nTime = pMeasure->GetBar()->TicksToScoreUnits(nOffset);
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    const CMetaEvChunk* pChunk = CMetaEvChunk::Create(pManager, pScoreMeasure, nId, nType, nTime, data);
    EndStep(pManager);
    return pChunk != nullptr ? EventCast<CMidiMetaEvent>(pChunk->GetMidiEvent()) : nullptr;
}

// Makes the event with its type but without a value; the caller sets the value next, inside its
// own undo step. Answers null without a measure, or when the event found is not of the meta kind.
CMidiMetaEvent* CMidiMetaEvent::InsertEmpty(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset,
                                            int nType, BOOL bNewContent)
{
    if (pMeasure == nullptr)
        return nullptr;
    // A measure that gets content of its own can no longer stand as a repeat of the one before, so
    // the flag goes before the event is created.
    if (bNewContent)
        pMeasure->SetRepeatLast(pManager, FALSE);
    CMidi* pMidi = pMeasure->GetTrack() != nullptr ? pMeasure->GetTrack()->GetMidi() : nullptr;
    const int nId = pManager != nullptr ? pManager->NextObjectId() : pMidi != nullptr ? pMidi->NextObjectId() : 0;
    pMeasure->CreateEvent(pManager, nId, nOffset, statusMeta, nType);
    // New content may lie behind the present end of the track, so the end-of-track event is
    // brought up to date once the new event is in place, through the same manager.
    if (bNewContent && pMeasure->GetTrack() != nullptr)
        pMeasure->GetTrack()->UpdateEndOfTrackUndo(pManager, FALSE);
    // The event is looked up by its id in this measure instead of using the answer of CreateEvent,
    // so an event that ended up outside the measure gives null.
    return EventCast<CMidiMetaEvent>(pMeasure->FindEventById(nId));
}

void CMidiMetaEvent::Delete(COperationManager* pManager)
{
    BeginStep(pManager, IDS_DELETE_MIDI_EVENT);
    // A partnered event is removed by deleting its chunk; the values need no recording here, as
    // the chunk's own deletion gets the manager.
    if (CMetaEvChunk* pChunk = GetMetaChunk()) {
        pChunk->Delete(pManager);
    } else {
        // Recorded without the unchanged-value shortcut: undoing the
        // deletion makes an empty event that takes these values back.
        if (IsRecording(pManager))
            RecordValues(*pManager);
        CMidiTrackEvent::Delete(pManager);
    }
    EndStep(pManager);
}

// The type is compared only for events with the meta status, because the same number means
// something else for a channel event, a key for instance.
BOOL CMidiMetaEvent::IsMetaOf(const CMidiTrackEvent& event, std::initializer_list<int> types)
{
    return event.GetStatus() == statusMeta && std::find(types.begin(), types.end(), event.GetNumber()) != types.end();
}

// ---------- CMidiMetaData

BOOL CMidiMetaData::Matches(const CMidiTrackEvent& event)
{
    // The catch-all kind: a meta type belongs here only when no other kind claims it. A type that
    // gets a class of its own must be excluded here too, or two kinds would match the same event.
    return CMidiMetaEvent::Matches(event) && !CMidiMetaNumber::Matches(event) && !CMidiMetaText::Matches(event)
           && !IsMetaOf(event, {META_END_OF_TRACK, META_TEMPO, META_SMPTE_OFFSET, META_TIME_SIGNATURE,
                                META_KEY_SIGNATURE});
}

std::unique_ptr<CMidiTrackEvent> CMidiMetaData::Clone() const
{
    auto pClone = std::make_unique<CMidiMetaData>(GetObjectId(), GetMetaType());
    CopyBaseTo(*pClone);
    pClone->SetBytes(m_data);
    return pClone;
}

BOOL CMidiMetaData::ReadData(int nLength, CMidiByteBuffer& buffer)
{
    return buffer.ReadBlock(nLength, m_data);
}

CString CMidiMetaData::GetColumnText(int nColumn, int nKind) const
{
    if (nColumn == columnP1)
        return CMidiHexDataParam::FormatBytes(m_data);
    return CMidiMetaEvent::GetColumnText(nColumn, nKind);
}

std::unique_ptr<CMidiParam> CMidiMetaData::CreateParam(int nColumn)
{
    if (nColumn == columnP1)
        return std::make_unique<CMidiHexDataParam>(m_data, this, nColumn, CString());
    return CMidiMetaEvent::CreateParam(nColumn);
}

BOOL CMidiMetaData::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    // A null parameter or another column goes to the base class; only the value column is handled
    // here.
    if (pParam == nullptr || pParam->GetColumn() != columnP1)
        return CMidiMetaEvent::ApplyParam(pManager, pParam);
    return CMidiHexDataParam::ApplyInStep(pManager, pParam,
                                          [&](const std::vector<BYTE>& data) { ChangeData(pManager, data); });
}

// Unchanged bytes leave no undo operation behind. With a chunk the event takes the bytes first,
// because UpdateMetaChunk reads them back from the event, and the undo is then left to the chunk's
// SetData.
void CMidiMetaData::ChangeData(COperationManager* pManager, const std::vector<BYTE>& data)
{
    if (data == m_data)
        return;
    if (GetMetaChunk() != nullptr) {
        SetBytes(data);
        UpdateMetaChunk(pManager);
        return;
    }
    COpMidiMetaDataChg::Change(pManager, this, data);
}

CMidiMetaData* CMidiMetaData::Insert(COperationManager* pManager, int nType, CMidiMeasure* pMeasure, int nOffset,
                                     const std::vector<BYTE>& data)
{
    if (FollowsScore(pMeasure))
        return EventCast<CMidiMetaData>(InsertThroughScore(pManager, nType, pMeasure, nOffset, data));
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    auto* pEvent = EventCast<CMidiMetaData>(InsertEmpty(pManager, pMeasure, nOffset, nType));
    if (pEvent != nullptr)
        pEvent->ChangeData(pManager, data);
    EndStep(pManager);
    return pEvent;
}

CMidiTrackEvent* CMidiMetaData::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    return Insert(pManager, GetMetaType(), pMeasure, nOffset, m_data);
}

void CMidiMetaData::RecordValues(COperationManager& manager)
{
    // Records a change to the value the event already has. It alters nothing now, but its undo
    // puts the value back into the empty event that undoing a deletion creates.
    manager.RecordOperation(std::make_unique<COpMidiMetaDataChg>(this, GetData()));
}

// ---------- CMidiMetaNumber

CMidiMetaNumber::CMidiMetaNumber(int nId, int nByteCount, int nType) : CMidiMetaEvent(nId, nType)
{
    // A count of 0 or less asks for the usual width of the type: 2 bytes for a sequence number, 1
    // for a channel or port prefix, 4 for others. The cap of 4 is the size of the DWORD that holds
    // the value.
    if (nByteCount <= 0)
        nByteCount = nType == META_SEQUENCE_NUMBER ? 2 : (nType == META_CHANNEL_PREFIX || nType == META_PORT_PREFIX ? 1 : 4);
    m_nByteCount = std::min(nByteCount, 4);
}

std::unique_ptr<CMidiTrackEvent> CMidiMetaNumber::Clone() const
{
    auto pClone = std::make_unique<CMidiMetaNumber>(GetObjectId(), m_nByteCount, GetMetaType());
    CopyBaseTo(*pClone);
    pClone->SetValue(m_dwValue);
    return pClone;
}

std::vector<BYTE> CMidiMetaNumber::GetData() const
{
    std::vector<BYTE> data;
    // Highest byte first, as MIDI files store numbers: with a width of 2 the value 0x0102 gives 01
    // 02. Bits above the width are not written, so 0x0102 with a width of 1 gives only 02.
    for (int i = m_nByteCount - 1; i >= 0; --i)
        data.push_back(static_cast<BYTE>(m_dwValue >> (8 * i)));
    return data;
}

BOOL CMidiMetaNumber::ReadData(int nLength, CMidiByteBuffer& buffer)
{
    BYTE bytes[4] = {};
    // Data shorter than the width fails before the value is touched. Longer data is accepted, but
    // only the first m_nByteCount bytes are read.
    if (nLength < m_nByteCount || !buffer.ReadBytes(m_nByteCount, bytes))
        return FALSE;
    DWORD dwValue = 0;
    // The reverse of GetData: the bytes 01 02 give 0x01, then 0x01 << 8 | 0x02 = 0x0102.
    for (int i = 0; i < m_nByteCount; ++i)
        dwValue = (dwValue << 8) | bytes[i];
    m_dwValue = dwValue;
    return TRUE;
}

CString CMidiMetaNumber::GetColumnText(int nColumn, int nKind) const
{
    if (nColumn == columnP1)
        return FormatNumber(static_cast<int>(m_dwValue));
    return CMidiMetaEvent::GetColumnText(nColumn, nKind);
}

std::unique_ptr<CMidiParam> CMidiMetaNumber::CreateParam(int nColumn)
{
    if (nColumn == columnP1)
        return std::make_unique<CMidiNumericParam>(static_cast<int>(m_dwValue), this, nColumn, CString(), 10);
    return CMidiMetaEvent::CreateParam(nColumn);
}

BOOL CMidiMetaNumber::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetColumn() != columnP1)
        return CMidiMetaEvent::ApplyParam(pManager, pParam);
    const auto* pNumber = dynamic_cast<const CMidiNumericParam*>(pParam);
    if (pNumber == nullptr)
        return FALSE;
    BeginStep(pManager, IDS_CHANGE_MIDI_EVENT);
    ChangeValue(pManager, static_cast<DWORD>(pNumber->GetValue()));
    EndStep(pManager);
    return TRUE;
}

void CMidiMetaNumber::ChangeValue(COperationManager* pManager, DWORD dwValue)
{
    if (dwValue == m_dwValue)
        return;
    // Same order as in ChangeData: the value is set first, since the chunk is filled from GetData.
    if (GetMetaChunk() != nullptr) {
        SetValue(dwValue);
        UpdateMetaChunk(pManager);
        return;
    }
    COpMidiMetaNumberChg::Change(pManager, this, dwValue);
}

CMidiMetaNumber* CMidiMetaNumber::Insert(COperationManager* pManager, int nType, CMidiMeasure* pMeasure, int nOffset,
                                         DWORD dwValue)
{
    if (FollowsScore(pMeasure)) {
        // A local event serves only to turn the number into bytes. Its count of 0 selects the
        // usual width of the type, so a channel prefix reaches the chunk as one byte.
        CMidiMetaNumber scratch(-1, 0, nType);
        scratch.SetValue(dwValue);
        return EventCast<CMidiMetaNumber>(InsertThroughScore(pManager, nType, pMeasure, nOffset, scratch.GetData()));
    }
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    auto* pEvent = EventCast<CMidiMetaNumber>(InsertEmpty(pManager, pMeasure, nOffset, nType));
    if (pEvent != nullptr)
        pEvent->ChangeValue(pManager, dwValue);
    EndStep(pManager);
    return pEvent;
}

CMidiTrackEvent* CMidiMetaNumber::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    return Insert(pManager, GetMetaType(), pMeasure, nOffset, m_dwValue);
}

void CMidiMetaNumber::RecordValues(COperationManager& manager)
{
    manager.RecordOperation(std::make_unique<COpMidiMetaNumberChg>(this, GetValue()));
}

// ---------- CMidiMetaSMPTE

namespace {

// The largest value of each SMPTE column from 5 on.
constexpr int kSmpteMaximum[5] = {127, 59, 59, 29, 99};

} // namespace

std::unique_ptr<CMidiTrackEvent> CMidiMetaSMPTE::Clone() const
{
    auto pClone = std::make_unique<CMidiMetaSMPTE>(GetObjectId());
    CopyBaseTo(*pClone);
    pClone->SetBytes(GetBytes());
    return pClone;
}

TSmpteOffset CMidiMetaSMPTE::GetOffset() const
{
    // Packs the four time fields with the hours on top, so 1 h, 2 min, 3 s and 4 frames become
    // 0x01020304. The fraction does not fit and travels beside it; SetOffset takes the same layout
    // apart.
    const DWORD dwTime = (static_cast<DWORD>(m_nHours) << 24) | (static_cast<DWORD>(m_nMinutes) << 16)
                         | (static_cast<DWORD>(m_nSeconds) << 8) | m_nFrames;
    return {dwTime, m_nFraction};
}

void CMidiMetaSMPTE::SetOffset(const TSmpteOffset& offset)
{
    // Each cast keeps only the lowest byte of the shifted value, which drops the fields above it:
    // 0x01020304 >> 16 is 0x0102, and the minutes become 2.
    m_nHours = static_cast<BYTE>(offset.dwTime >> 24);
    m_nMinutes = static_cast<BYTE>(offset.dwTime >> 16);
    m_nSeconds = static_cast<BYTE>(offset.dwTime >> 8);
    m_nFrames = static_cast<BYTE>(offset.dwTime);
    m_nFraction = offset.nFraction;
}

// The order of the bytes is that of the file data and also of the five value columns, which index
// GetBytes directly. A change of order here would shift the columns as well.
void CMidiMetaSMPTE::SetBytes(const Bytes& bytes)
{
    m_nHours = bytes[0];
    m_nMinutes = bytes[1];
    m_nSeconds = bytes[2];
    m_nFrames = bytes[3];
    m_nFraction = bytes[4];
}

std::vector<BYTE> CMidiMetaSMPTE::GetData() const
{
    const Bytes bytes = GetBytes();
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

BOOL CMidiMetaSMPTE::ReadData(int nLength, CMidiByteBuffer& buffer)
{
    Bytes bytes{};
    // Needs all five bytes. On failure the fields keep their values, because the bytes are
    // gathered in a local array first.
    if (nLength < 5 || !buffer.ReadBytes(5, bytes.data()))
        return FALSE;
    SetBytes(bytes);
    return TRUE;
}

CString CMidiMetaSMPTE::GetColumnName(int nColumn) const
{
    // The five names are taken by adding the column's distance from columnP1 to the hours string
    // id, so their ids must stay consecutive and in field order.
    if (nColumn >= columnP1 && nColumn < columnP1 + 5)
        return LoadStringResource(IDS_COLUMN_SMPTE_HOURS + static_cast<UINT>(nColumn - columnP1));
    return CMidiMetaEvent::GetColumnName(nColumn);
}

CString CMidiMetaSMPTE::GetColumnText(int nColumn, int nKind) const
{
    if (nColumn >= columnP1 && nColumn < columnP1 + 5)
        return FormatNumber(GetBytes()[static_cast<size_t>(nColumn - columnP1)]);
    return CMidiMetaEvent::GetColumnText(nColumn, nKind);
}

std::unique_ptr<CMidiParam> CMidiMetaSMPTE::CreateParam(int nColumn)
{
    if (nColumn >= columnP1 && nColumn < columnP1 + 5) {
        const size_t nIndex = static_cast<size_t>(nColumn - columnP1);
        // The column's distance from columnP1 picks both the present byte and its upper limit; the
        // minutes, at distance 1, run from 0 to 59.
        return std::make_unique<CMidiNumericBoundParam>(GetBytes()[nIndex], 0, kSmpteMaximum[nIndex], this, nColumn,
                                                        CString(), 10, 0);
    }
    return CMidiMetaEvent::CreateParam(nColumn);
}

BOOL CMidiMetaSMPTE::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetColumn() < columnP1 || pParam->GetColumn() >= columnP1 + 5)
        return CMidiMetaEvent::ApplyParam(pManager, pParam);
    const auto* pNumber = dynamic_cast<const CMidiNumericParam*>(pParam);
    if (pNumber == nullptr)
        return FALSE;
    // One column edits one byte, but the offset changes as a whole: the other four bytes are
    // carried over from the present value.
    Bytes bytes = GetBytes();
    bytes[static_cast<size_t>(pParam->GetColumn() - columnP1)] = static_cast<BYTE>(pNumber->GetValue());
    BeginStep(pManager, IDS_CHANGE_SMPTE_OFFSET);
    ChangeOffset(pManager, bytes);
    EndStep(pManager);
    return TRUE;
}

void CMidiMetaSMPTE::ChangeOffset(COperationManager* pManager, const Bytes& bytes)
{
    if (bytes == GetBytes())
        return;
    if (GetMetaChunk() != nullptr) {
        SetBytes(bytes);
        UpdateMetaChunk(pManager);
        return;
    }
    // The undo operation works with a TSmpteOffset, so a local event converts the bytes to that
    // form.
    CMidiMetaSMPTE target(-1);
    target.SetBytes(bytes);
    COpMidiSMPTEChg::Change(pManager, this, target.GetOffset());
}

CMidiMetaSMPTE* CMidiMetaSMPTE::Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset,
                                       const Bytes& bytes)
{
    if (FollowsScore(pMeasure)) {
        CMidiMetaSMPTE scratch(-1);
        scratch.SetBytes(bytes);
        return EventCast<CMidiMetaSMPTE>(
            InsertThroughScore(pManager, META_SMPTE_OFFSET, pMeasure, nOffset, scratch.GetData()));
    }
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    auto* pEvent = EventCast<CMidiMetaSMPTE>(InsertEmpty(pManager, pMeasure, nOffset, META_SMPTE_OFFSET));
    if (pEvent != nullptr)
        pEvent->ChangeOffset(pManager, bytes);
    EndStep(pManager);
    return pEvent;
}

CMidiTrackEvent* CMidiMetaSMPTE::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    return Insert(pManager, pMeasure, nOffset, GetBytes());
}

void CMidiMetaSMPTE::RecordValues(COperationManager& manager)
{
    manager.RecordOperation(std::make_unique<COpMidiSMPTEChg>(this, GetOffset()));
}

// ---------- CMidiMetaText and its kinds

BOOL CMidiMetaText::Matches(const CMidiTrackEvent& event)
{
    // Takes the run of types from META_TEXT up to 0x09, the special text kinds included.
    // CMidiMetaData excludes its events by this same test, so the two ranges cannot drift apart.
    return CMidiMetaEvent::Matches(event) && event.GetNumber() >= META_TEXT && event.GetNumber() <= 0x09;
}

std::unique_ptr<CMidiTrackEvent> CMidiMetaText::Clone() const
{
    auto pClone = std::make_unique<CMidiMetaText>(GetObjectId(), GetMetaType());
    CopyBaseTo(*pClone);
    pClone->SetString(GetString());
    return pClone;
}

BOOL CMidiMetaText::ReadData(int nLength, CMidiByteBuffer& buffer)
{
    if (nLength < 0)
        return FALSE;
    std::vector<BYTE> bytes;
    // A length beyond the end of the buffer is not a failure here: nothing is read, the text
    // becomes empty and the answer is still TRUE. Only a negative length is refused.
    if (nLength <= buffer.GetRemaining()) {
        bytes.resize(static_cast<size_t>(nLength));
        if (nLength > 0)
            buffer.ReadBytes(nLength, bytes.data());
    }
    SetString(DecodeText(bytes));
    return TRUE;
}

CString CMidiMetaText::GetColumnText(int nColumn, int nKind) const
{
    if (nColumn == columnP1)
        return GetString();
    return CMidiMetaEvent::GetColumnText(nColumn, nKind);
}

std::unique_ptr<CMidiParam> CMidiMetaText::CreateParam(int nColumn)
{
    if (nColumn == columnP1)
        return std::make_unique<CMidiStringParam>(GetString(), this, nColumn, CString(), -1);
    return CMidiMetaEvent::CreateParam(nColumn);
}

BOOL CMidiMetaText::ApplyParam(COperationManager* pManager, CMidiParam* pParam)
{
    if (pParam == nullptr || pParam->GetColumn() != columnP1)
        return CMidiMetaEvent::ApplyParam(pManager, pParam);
    const auto* pText = dynamic_cast<const CMidiStringParam*>(pParam);
    // An unchanged text answers FALSE before a step is opened, so confirming an edit without
    // changes leaves nothing to undo.
    if (pText == nullptr || pText->GetText() == GetString())
        return FALSE;
    BeginStep(pManager, IDS_CHANGE_TEXT);
    ChangeString(pManager, pText->GetText());
    EndStep(pManager);
    return TRUE;
}

// Does not compare with the present text, unlike the Change methods of the other kinds; ApplyParam
// does so for edits.
void CMidiMetaText::ChangeString(COperationManager* pManager, const CString& strText)
{
    if (GetMetaChunk() != nullptr) {
        SetString(strText);
        UpdateMetaChunk(pManager);
        return;
    }
    COpMidiTextChg::Change(pManager, this, strText);
}

CMidiMetaText* CMidiMetaText::Insert(COperationManager* pManager, int nType, CMidiMeasure* pMeasure, int nOffset,
                                     const CString& strText)
{
    if (FollowsScore(pMeasure)) {
        CMidiMetaText scratch(-1, nType);
        scratch.SetString(strText);
        return EventCast<CMidiMetaText>(InsertThroughScore(pManager, nType, pMeasure, nOffset, scratch.GetData()));
    }
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    auto* pEvent = EventCast<CMidiMetaText>(InsertEmpty(pManager, pMeasure, nOffset, nType));
    if (pEvent != nullptr)
        pEvent->ChangeString(pManager, strText);
    EndStep(pManager);
    return pEvent;
}

CMidiTrackEvent* CMidiMetaText::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    return Insert(pManager, GetMetaType(), pMeasure, nOffset, GetString());
}

void CMidiMetaText::RecordValues(COperationManager& manager)
{
    manager.RecordOperation(std::make_unique<COpMidiTextChg>(this, GetString()));
}

std::unique_ptr<CMidiTrackEvent> CMidiTrackNameText::Clone() const
{
    auto pClone = std::make_unique<CMidiTrackNameText>(GetObjectId());
    CopyBaseTo(*pClone);
    // GetString gives the track's name when there is a staff, so the clone holds the name that was
    // shown and not the event's stored text.
    pClone->SetString(GetString());
    return pClone;
}

// On a track with a staff the track's name wins over the text stored in the event, so the event
// shows the current name even after a change made elsewhere.
CString CMidiTrackNameText::GetString() const
{
    const CMidiTrack* pTrack = GetTrack();
    if (pTrack != nullptr && pTrack->GetStaff() != nullptr)
        return pTrack->GetName();
    return GetOwnText();
}

// Stores the text and passes it on as the track's name where this event decides it. An event
// outside a measure or track only stores its text.
void CMidiTrackNameText::SetString(const CString& strText)
{
    CMidiMetaText::SetString(strText);
    CMidiMeasure* pMeasure = GetMeasure();
    CMidiTrack* pTrack = GetTrack();
    if (pMeasure == nullptr || pTrack == nullptr)
        return;
    if (pTrack->GetStaff() == nullptr) {
        // A track without a staff is named by its first track-name event.
        const CMidiTrackEvent* pFrom = this;
        // Walks back through the track for an earlier name event and leaves the track's name alone
        // when there is one. The search starts before this event in its own measure; pFrom is null
        // from the next round on, which searches the earlier measures from their last event.
        for (const CMidiMeasure* pIn = pMeasure; pIn != nullptr; pIn = pIn->GetPrev(), pFrom = nullptr) {
            if (pIn->FindPrevOfKind(pFrom, statusMeta, META_TRACK_NAME) != nullptr)
                return;
        }
    }
    pTrack->SetName(strText);
}

// With a staff the name is changed there through the manager, the text serving as both name and
// abbreviation. The event's own text is changed afterwards in either case.
void CMidiTrackNameText::ChangeString(COperationManager* pManager, const CString& strText)
{
    const CMidiTrack* pTrack = GetTrack();
    if (CStaff* pStaff = pTrack != nullptr ? pTrack->GetStaff() : nullptr)
        pStaff->SetNameAndAbbreviation(pManager, strText, strText);
    CMidiMetaText::ChangeString(pManager, strText);
}

BOOL CMidiTrackNameText::Attach(CMidiMeasure* pMeasure)
{
    // The base class attaches first, so that the event is already in its measure when the track
    // reads its name from the events.
    const BOOL bAttached = CMidiMetaText::Attach(pMeasure);
    // A staff names its track itself: an event coming or going (an empty
    // one made by an insert, say) must not rename the staff unrecorded.
    if (bAttached && GetTrack() != nullptr && GetTrack()->GetStaff() == nullptr)
        GetTrack()->ReadNameFromEvents();
    return bAttached;
}

std::unique_ptr<CMidiTrackEvent> CMidiTrackNameText::Detach(CMidiMeasure* pMeasure, BOOL bDelete)
{
    // Read while the event is still there: deleting it keeps the name.
    if (bDelete && pMeasure == GetMeasure() && GetTrack() != nullptr && GetTrack()->GetStaff() == nullptr)
        GetTrack()->ReadNameFromEvents();
    return CMidiMetaText::Detach(pMeasure, bDelete);
}

std::unique_ptr<CMidiTrackEvent> CMidiInstrumentNameText::Clone() const
{
    auto pClone = std::make_unique<CMidiInstrumentNameText>(GetObjectId());
    CopyBaseTo(*pClone);
    // The instrument is linked before the text is set. SetString then gives the instrument the
    // name it already has, and the clone's own text gets that name too.
    pClone->SetInstrument(m_pInstrument);
    pClone->SetString(GetString());
    return pClone;
}

// 0 stands for no instrument, and SetInstrumentById reads it the same way, so an id stored by an
// undo operation can also restore the unlinked state.
int CMidiInstrumentNameText::GetInstrumentId() const
{
    return m_pInstrument != nullptr ? m_pInstrument->GetId() : 0;
}

// An unknown id, or a nonzero one without a MIDI document to search, answers false and keeps the
// present link. The pointer refers to an entry of the document's instrument set and is not owned
// here.
bool CMidiInstrumentNameText::SetInstrumentById(int nId)
{
    if (nId == 0) {
        m_pInstrument = nullptr;
        return true;
    }
    CMidi* pMidi = GetMidi();
    CMidiInstrument* pInstrument = pMidi != nullptr ? pMidi->GetInstrumentSet().FindById(nId) : nullptr;
    if (pInstrument == nullptr)
        return false;
    m_pInstrument = pInstrument;
    return true;
}

CString CMidiInstrumentNameText::GetString() const
{
    return m_pInstrument != nullptr ? m_pInstrument->GetName() : GetOwnText();
}

// Renames the linked instrument itself, so other events linked to it show the new name as well.
// The text is also stored in the event, which then still has it when the link is removed.
void CMidiInstrumentNameText::SetString(const CString& strText)
{
    if (m_pInstrument != nullptr)
        m_pInstrument->SetName(strText);
    CMidiMetaText::SetString(strText);
}

BOOL CMidiInstrumentNameText::WriteSmf(CMidiByteBuffer& buffer, int nKind) const
{
    // A channel prefix goes ahead of the name to tell which channel it belongs to: the length 1,
    // then the channel. The closing 0x00 is the delta time of the name event that follows, since a
    // MIDI file needs one before each event and the base WriteSmf writes none.
    if (m_pInstrument != nullptr
        && !WriteMidiBytes(buffer, {static_cast<BYTE>(statusMeta), static_cast<BYTE>(META_CHANNEL_PREFIX), 1,
                                    static_cast<BYTE>(m_pInstrument->GetChannel()), 0x00}))
        return FALSE;
    return CMidiMetaText::WriteSmf(buffer, nKind);
}

void CMidiInstrumentNameText::Delete(COperationManager* pManager)
{
    BeginStep(pManager, IDS_DELETE_MIDI_EVENT);
    // The values are recorded while the instrument is still linked. After the change to 0 below,
    // GetString would give the event's own text and GetInstrumentId would give 0.
    if (IsRecording(pManager))
        RecordValues(*pManager);
    COpMidiTextInstrChg::Change(pManager, this, 0);
    CMidiTrackEvent::Delete(pManager);
    EndStep(pManager);
}

// Makes a plain event even where the measure follows the score. No text is set: the name shown
// comes from the linked instrument. A null instrument links none.
CMidiInstrumentNameText* CMidiInstrumentNameText::Insert(COperationManager* pManager, CMidiMeasure* pMeasure,
                                                         int nOffset, CMidiInstrument* pInstrument)
{
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    auto* pEvent = EventCast<CMidiInstrumentNameText>(InsertEmpty(pManager, pMeasure, nOffset, META_INSTRUMENT_NAME));
    if (pEvent != nullptr)
        COpMidiTextInstrChg::Change(pManager, pEvent, pInstrument != nullptr ? pInstrument->GetId() : 0);
    EndStep(pManager);
    return pEvent;
}

CMidiTrackEvent* CMidiInstrumentNameText::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    return Insert(pManager, pMeasure, nOffset, m_pInstrument);
}

void CMidiInstrumentNameText::RecordValues(COperationManager& manager)
{
    // Text and link are changed by separate operations, so both have to be recorded for a deleted
    // event to come back complete.
    CMidiMetaText::RecordValues(manager);
    manager.RecordOperation(std::make_unique<COpMidiTextInstrChg>(this, GetInstrumentId()));
}

std::unique_ptr<CMidiTrackEvent> CMidiLyricText::Clone() const
{
    auto pClone = std::make_unique<CMidiLyricText>(GetObjectId());
    CopyBaseTo(*pClone);
    pClone->SetString(GetString());
    return pClone;
}

// Null for a lyric that is not made from a vertical event of the score; the methods below then
// fall back on the event's own text.
CVerticalEventChunk* CMidiLyricText::GetVerticalEvent() const
{
    return TagCast<CVerticalEventChunk>(GetScorePartner());
}

// Splits a lyric text into syllable and separator. A closing space ends the word, anything else
// gives a hyphen. With bWholeText FALSE the last character is cut off as the separator: "la "
// gives "la" with a space, "la-" gives "la" with a hyphen. An empty text becomes an underscore,
// and a single character is kept, since cutting it would leave nothing.
tagLyric CMidiLyricText::MakeSyllable(const CString& strText, BOOL bWholeText)
{
    if (strText.IsEmpty())
        return tagLyric("_", ' ', 0);
    const int nLength = strText.GetLength();
    const char chLast = strText[nLength - 1];
    const char chSeparator = chLast == ' ' ? ' ' : '-';
    if (bWholeText || nLength == 1)
        return tagLyric(strText, chSeparator, 0);
    return tagLyric(strText.Left(nLength - 1), chSeparator, 0);
}

CMidiLyricItem CMidiLyricText::GetSyllable() const
{
    CMidiLyricItem item;
    item.nOffset = GetPlayedOffset();
    const CVerticalEventChunk* pEvent = GetVerticalEvent();
    const CMidiSystem* pBar = GetMeasure() != nullptr ? GetMeasure()->GetBar() : nullptr;
    // Without a vertical event or a bar there is no duration to convert, so the item's length
    // keeps its default and the syllable comes from the event's text.
    if (pEvent == nullptr || pBar == nullptr) {
        item.syllable = MakeSyllable(GetString(), FALSE);
        return item;
    }
    // Only the first verse is given, as one MIDI lyric event carries one text; CollectLyrics reads
    // the other verses from the score.
    item.syllable = pEvent->GetLyric(0);
    item.nLength = pBar->ScoreUnitsToTicks(pEvent->GetLongestDuration(FALSE));
    return item;
}

// A lyric that belongs to a vertical event is changed in the score, as its first verse. The text
// counts as a whole syllable there, so no character is cut off.
void CMidiLyricText::ChangeString(COperationManager* pManager, const CString& strText)
{
    if (CVerticalEventChunk* pEvent = GetVerticalEvent()) {
        COpVeLyric::Change(pManager, pEvent, 0, MakeSyllable(strText, TRUE));
        return;
    }
    CMidiMetaText::ChangeString(pManager, strText);
}

std::unique_ptr<CMidiParam> CMidiLyricText::CreateParam(int nColumn)
{
    // The time of such a lyric is that of its vertical event, so no editor is offered for the
    // column.
    if (nColumn == columnTime && GetVerticalEvent() != nullptr)
        return nullptr;
    return CMidiMetaText::CreateParam(nColumn);
}

// With a score measure the text becomes the first verse of the vertical event at that time, and
// the answer is the lyric event belonging to it, null when there is none. Without a score measure
// or a bar a plain event is inserted.
CMidiLyricText* CMidiLyricText::Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset,
                                       const CString& strText)
{
    CMeasure* pScoreMeasure = pMeasure != nullptr ? pMeasure->GetScoreMeasure() : nullptr;
    if (pScoreMeasure == nullptr || pMeasure->GetBar() == nullptr)
        return InsertEvent(pManager, pMeasure, nOffset, strText);
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    // Held at 0 before the cast, because a negative time would turn into a huge unsigned one.
    const DWORD dwTime = static_cast<DWORD>(std::max(pMeasure->GetBar()->TicksToScoreUnits(nOffset), 0));
    // An existing vertical event at this time is used again, and its first verse is replaced; a
    // new one is inserted only when the time is free.
    CVerticalEventChunk* pEvent = pScoreMeasure->FindVerticalEventAtTime(dwTime, FALSE);
    if (pEvent == nullptr)
        pEvent = CVerticalEventChunk::Insert(pManager, pScoreMeasure, pScoreMeasure->TimeToPosition(dwTime));
    if (pEvent != nullptr) {
        // The local event has no vertical event, so GetSyllable splits its text by the rule for
        // MIDI lyrics, where the last character is the separator.
        CMidiLyricText scratch(-1);
        scratch.SetString(strText);
        pEvent->SetLyric(pManager, 0, scratch.GetSyllable().syllable);
    }
    EndStep(pManager);
    return pEvent != nullptr ? EventCast<CMidiLyricText>(pEvent->GetMidiEvent()) : nullptr;
}

// Adds a lyric to the MIDI track alone. The new event has no vertical event as partner, so the
// text is stored in the event itself.
CMidiLyricText* CMidiLyricText::InsertEvent(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset,
                                            const CString& strText)
{
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    auto* pEvent = EventCast<CMidiLyricText>(InsertEmpty(pManager, pMeasure, nOffset, META_LYRIC));
    if (pEvent != nullptr)
        pEvent->ChangeString(pManager, strText);
    EndStep(pManager);
    return pEvent;
}

CMidiTrackEvent* CMidiLyricText::CopyTo(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    // Goes past Insert on purpose of the target: the copy stays a MIDI event with its full text,
    // separator included, and the lyrics of the score are untouched.
    return InsertEvent(pManager, pMeasure, nOffset, GetString());
}

// ---------- CMidiMetaEOT

CMidiMetaEOT::~CMidiMetaEOT()
{
    // The track keeps a pointer to its end event; without this call it would point to a deleted
    // object.
    if (m_pOwnerTrack != nullptr)
        m_pOwnerTrack->ForgetEndOfTrack(this);
}

std::unique_ptr<CMidiTrackEvent> CMidiMetaEOT::Clone() const
{
    auto pClone = std::make_unique<CMidiMetaEOT>(GetObjectId());
    CopyBaseTo(*pClone);
    return pClone;
}

// Moves the end of the track to an absolute tick. An event in no measure, or one already at that
// tick, is left alone. Either the recorded operation makes the move or the track does it directly,
// never both.
void CMidiMetaEOT::SetTime(COperationManager* pManager, int nTick)
{
    if (GetMeasure() == nullptr || nTick == GetAbsoluteTime())
        return;
    if (IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiEventTimeChg>(this, nTick, TRUE));
    else if (CMidiTrack* pTrack = GetTrack())
        pTrack->MoveEvent(this, nTick, TRUE);
}

// Removes the event alone, without recording values first: an end of track has nothing but its
// position.
void CMidiMetaEOT::Delete(COperationManager* pManager)
{
    if (IsRecording(pManager))
        pManager->RecordOperation(std::make_unique<COpMidiEventDel>(this));
    else if (GetMeasure() != nullptr)
        GetMeasure()->RemoveEvent(this, TRUE);
}

CMidiMetaEOT* CMidiMetaEOT::Insert(COperationManager* pManager, CMidiMeasure* pMeasure, int nOffset)
{
    BeginStep(pManager, IDS_INSERT_MIDI_EVENT);
    // FALSE marks the end of track as no content: the measure keeps its repeat flag, and
    // InsertEmpty does not go on to update the end of track.
    auto* pEvent = EventCast<CMidiMetaEOT>(InsertEmpty(pManager, pMeasure, nOffset, META_END_OF_TRACK, FALSE));
    EndStep(pManager);
    return pEvent;
}

} // namespace tv
