/*
 * Reads a Standard MIDI File, bare or wrapped in a RIFF container, into the parts, tracks, bars
 * and events of a CMidi. Read finds the data, checks the header, lists the track chunks, gives
 * each one a track, and then merges the chunks by time, one event after another. A TrackState
 * holds a chunk's cursor, time, running status and sounding notes, while the instruments and
 * controller records of the channels are shared by all chunks and so depend on the merged order.
 * Bars are appended by MeasureAt as event times need them, within fixed bounds. A failed event
 * ends the whole read; a dropped track ends alone.
 */
#include "MIDI/MidiFileReader.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSysExEvent.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <queue>
#include <vector>

namespace tv {
namespace {

// Format, track count and division, two bytes each.
constexpr int SMF_READ_HEADER_LENGTH = 6;
constexpr DWORD SMF_READ_ID_HEADER = 0x4D546864;   // "MThd"
constexpr DWORD SMF_READ_ID_TRACK = 0x4D54726B;    // "MTrk"
// Bars times tracks a file may make a part hold: far beyond any piece, low
// enough that a single absurd event time cannot exhaust the memory.
constexpr long long SMF_READ_MAX_MEASURES = 1 << 17;
// Bars a file may make a part hold: hours of music at any meter. Each bar
// appended counts the measures of every track before it, so this also
// keeps a single absurd event time from taking minutes.
constexpr long long SMF_READ_MAX_BARS = 1 << 13;
// Events, note pieces included, a file may make the reader hold (some
// 200 bytes each): a fixed room for short files with long notes and one
// per byte, more than a file holds itself (an event takes at least two
// bytes). Notes left sounding over thousands of bars would otherwise ask
// for millions.
constexpr long long SMF_READ_BASE_EVENTS = 1 << 17;
// A file of 1000 bytes gets room for 131072 + 1000 = 132072 events.
constexpr long long SMF_READ_EVENTS_PER_BYTE = 1;

// RIFF stores its sizes low byte first, unlike the MIDI data inside: the bytes 10 02 00 00 (hex)
// are 0x210, or 528.
DWORD RiffNumberAt(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16)
           | (static_cast<DWORD>(p[3]) << 24);
}

// A chunk id another writer may have added: four printable characters.
bool IsForeignChunkId(const BYTE* p)
{
    for (int i = 0; i < 4; ++i) {
        if (p[i] < 0x20 || p[i] > 0x7E)
            return false;
    }
    return true;
}

// Makes the empty event that ReadMetaEvent places before it reads the data into it. A type without
// a case of its own becomes CMidiMetaData instead of an error. End of track does not get here, as
// ReadMetaEvent handles it beforehand.
std::unique_ptr<CMidiMetaEvent> MakeReadMetaEvent(int nId, BYTE nType)
{
    switch (nType) {
    case CMidiMetaEvent::META_SEQUENCE_NUMBER:
        return std::make_unique<CMidiMetaNumber>(nId, 2, nType);
    case CMidiMetaEvent::META_TEXT:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09:
        return std::make_unique<CMidiMetaText>(nId, nType);
    case CMidiMetaEvent::META_COPYRIGHT:
        return std::make_unique<CMidiCopyrightText>(nId);
    case CMidiMetaEvent::META_TRACK_NAME:
        return std::make_unique<CMidiTrackNameText>(nId);
    case CMidiMetaEvent::META_INSTRUMENT_NAME:
        return std::make_unique<CMidiInstrumentNameText>(nId);
    case CMidiMetaEvent::META_LYRIC:
        return std::make_unique<CMidiLyricText>(nId);
    case CMidiMetaEvent::META_CHANNEL_PREFIX:
    case CMidiMetaEvent::META_PORT_PREFIX:
        return std::make_unique<CMidiMetaNumber>(nId, 1, nType);
    case CMidiTrackEvent::META_TEMPO:
        return std::make_unique<CMidiTempo>(nId);
    case CMidiMetaEvent::META_SMPTE_OFFSET:
        return std::make_unique<CMidiMetaSMPTE>(nId);
    case CMidiMetaEvent::META_TIME_SIGNATURE:
        return std::make_unique<CMidiTimeSignature>(nId);
    case CMidiMetaEvent::META_KEY_SIGNATURE:
        return std::make_unique<CMidiMetaKeySignature>(nId);
    default:
        return std::make_unique<CMidiMetaData>(nId, nType);
    }
}

// Kinds whose data is their whole value: one without it is refused, where
// other kinds of length 0 keep their defaults.
bool MetaNeedsData(BYTE nType)
{
    return nType == CMidiTrackEvent::META_TEMPO || nType == CMidiMetaEvent::META_SMPTE_OFFSET
           || nType == CMidiMetaEvent::META_TIME_SIGNATURE || nType == CMidiMetaEvent::META_KEY_SIGNATURE;
}

} // namespace

CMidiFileReader::CMidiFileReader(const CString& strPath) : m_file(strPath)
{
}

CMidiFileReader::~CMidiFileReader() = default;

bool CMidiFileReader::Read(CMidi& midi)
{
    m_pMidi = &midi;
    // Cleared before the file is opened, so a file that cannot be read leaves the document without
    // parts.
    midi.RemoveAllParts();
    if (!m_file.LoadFile() || m_file.GetLength() <= 7) {
        m_buffer.FormatError(IDS_MIDI_FILE_MISSING, {});
        return false;
    }
    int nStart = 0;
    int nLength = 0;
    if (!LocateData(nStart, nLength))
        return false;
    // Cursors in m_buffer count from here; Fail adds this start to report a position in the file
    // itself.
    m_nDataStart = nStart;
    m_buffer = CMidiByteBuffer(nLength, m_file.GetData() + nStart);
    m_nEventRoom = SMF_READ_BASE_EVENTS + SMF_READ_EVENTS_PER_BYTE * nLength;
    m_bBeyondBound = false;
    int nFormat = 0;
    int nCount = 0;
    if (!ReadHeader(nFormat, nCount))
        return false;
    // A header that counts no tracks before track chunks contradicts them.
    if (nCount == 0)
        return !HoldsTrackChunk() || Fail(10, IDS_FILE_CORRUPTED);
    std::vector<std::pair<int, int>> chunks;
    // The steps run in this order and stop at the first failure. Parts filled up to then are
    // removed, so a failed read leaves no half-read document.
    if (!FindTrackChunks(nCount, chunks) || !PrepareTracks(nFormat, chunks) || !ReadTracks()) {
        midi.RemoveAllParts();
        return false;
    }
    return true;
}

// Gives the range of the MIDI data within the file. Without a RIFF mark that is the whole file;
// whether it is MIDI at all is left to ReadHeader. The positions reported here already count from
// the start of the file.
bool CMidiFileReader::LocateData(int& nStart, int& nLength)
{
    const BYTE* pData = m_file.GetData();
    const int nFileLength = m_file.GetLength();
    if (std::memcmp(pData, "RIFF", 4) != 0) {
        nStart = 0;
        nLength = nFileLength;
        return true;
    }
    // "RIFF", size, "RMID", then sub-chunks of which "data" holds the file.
    if (nFileLength < 12 || std::memcmp(pData + 8, "RMID", 4) != 0)
        return FailWithoutText(0);
    long long nOffset = 12;
    // A sub-chunk of size 5 whose body starts at 20 is followed by one pad byte, so the next
    // begins at 26. The sums are 64 bits wide because a size field may hold almost 4 GB.
    while (nOffset + 8 <= nFileLength) {
        const long long nSize = RiffNumberAt(pData + nOffset + 4);
        const long long nBody = nOffset + 8;
        if (std::memcmp(pData + nOffset, "data", 4) == 0) {
            if (nSize > nFileLength - nBody)
                return FailWithoutText(static_cast<LONG>(nOffset));
            nStart = static_cast<int>(nBody);
            nLength = static_cast<int>(nSize);
            return true;
        }
        // RIFF pads a chunk of odd size to an even length.
        nOffset = nBody + nSize + (nSize & 1);
    }
    // The size of the last sub-chunk may have carried nOffset past the end, so the reported
    // position is held to the file's length.
    return FailWithoutText(static_cast<LONG>(std::min<long long>(nOffset, nFileLength)));
}

bool CMidiFileReader::ReadHeader(int& nFormat, int& nCount)
{
    DWORD dwLength = 0;
    BYTE header[SMF_READ_HEADER_LENGTH] = {};
    // The length is tested before the bytes are read: a header shorter than six bytes or longer
    // than the data left is refused.
    if (!m_buffer.ReadChunkHeader(SMF_READ_ID_HEADER, dwLength) || dwLength < DWORD(SMF_READ_HEADER_LENGTH)
        || dwLength > DWORD(m_buffer.GetRemaining()) || !m_buffer.ReadBytes(SMF_READ_HEADER_LENGTH, header))
        return Fail(0, IDS_NOT_MIDI_FILE);
    // MIDI numbers come high byte first: 01 E0 (hex) as the division is 480.
    nFormat = header[0] << 8 | header[1];
    nCount = header[2] << 8 | header[3];
    const int nDivision = header[4] << 8 | header[5];
    // With no ticks to a quarter every bar would be empty, and no number of
    // bars would reach an event's time.
    if (nDivision == 0)
        return Fail(12, IDS_NOT_MIDI_FILE);
    m_pMidi->SetDivisionValue(nDivision);
    // The document knows 0 and 1 here, while nFormat keeps the file's own value, by which
    // PrepareTracks gives each chunk of format 2 its own part.
    m_pMidi->SetSmfFormat(nFormat == 0 ? 0 : 1);
    // Goes by the stated length, so a header longer than six bytes has its extra bytes skipped.
    m_buffer.SetCursor(8 + static_cast<int>(dwLength));
    return true;
}

// Walks the chunks from the cursor without moving it. An id that is not four printable characters
// ends the walk, since the length after it means nothing. The offset is 64 bits wide, so a huge
// length simply ends the loop.
bool CMidiFileReader::HoldsTrackChunk()
{
    for (long long nChunk = m_buffer.GetCursor(); nChunk + 8 <= m_buffer.GetLength();) {
        const BYTE* p = m_buffer.GetData() + nChunk;
        if (std::memcmp(p, "MTrk", 4) == 0)
            return true;
        if (!IsForeignChunkId(p))
            return false;
        nChunk += 8 + (static_cast<long long>(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7]);
    }
    return false;
}

// Lists the start and length of the bodies of nCount track chunks. Foreign chunks between them are
// skipped and do not count, so a file with one of these and two tracks still needs both track
// chunks to satisfy a count of 2. What follows the last counted track is not looked at.
bool CMidiFileReader::FindTrackChunks(int nCount, std::vector<std::pair<int, int>>& chunks)
{
    while (static_cast<int>(chunks.size()) < nCount) {
        const int nChunk = m_buffer.GetCursor();
        DWORD dwLength = 0;
        if (m_buffer.GetRemaining() < 8)
            return Fail(nChunk, IDS_MIDI_UNEXPECTED_END);
        const bool bTrack = m_buffer.ReadChunkHeader(SMF_READ_ID_TRACK, dwLength);
        if (!bTrack) {
            if (!IsForeignChunkId(m_buffer.GetData() + nChunk))
                return Fail(nChunk, IDS_MIDI_WRONG_TRACK_HEADER);
            const BYTE* p = m_buffer.GetData() + nChunk + 4;
            dwLength = (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3];
            // Set from nChunk, so it does not matter where the refused header read left the
            // cursor.
            m_buffer.SetCursor(nChunk + 8);
        }
        // Checked for foreign chunks as well, since their length moves the cursor too.
        if (dwLength > DWORD(m_buffer.GetRemaining()))
            return Fail(nChunk, IDS_MIDI_UNEXPECTED_END);
        if (bTrack)
            chunks.emplace_back(m_buffer.GetCursor(), static_cast<int>(dwLength));
        m_buffer.SetCursor(m_buffer.GetCursor() + static_cast<int>(dwLength));
    }
    return true;
}

bool CMidiFileReader::PrepareTracks(int nFormat, const std::vector<std::pair<int, int>>& chunks)
{
    // This part's own first track takes the first chunk. Further chunks join the part as new
    // tracks, or get parts of their own in format 2.
    CMidiPart* pPart = m_pMidi->AddPart(0);
    m_tracks.resize(chunks.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
        TrackState& state = m_tracks[i];
        if (i == 0) {
            state.pTrack = pPart->GetFirstTrack();
        } else if (nFormat < 2) {
            auto pTrack = std::make_unique<CMidiTrack>(m_pMidi->NextObjectId(), FALSE);
            state.pTrack = pTrack.get();
            pPart->AppendTrack(std::move(pTrack));
        } else {
            // Each chunk its own part; the first chunk's part ends up last.
            CMidiPart* pOwn = m_pMidi->AddPart(static_cast<int>(i) - 1);
            state.pTrack = pOwn->GetFirstTrack();
        }
        if (state.pTrack == nullptr || state.pTrack->GetPart() == nullptr)
            return Fail(chunks[i].first, IDS_MIDI_WRONG_TRACK_HEADER);
        state.pPart = state.pTrack->GetPart();
        state.nCursor = chunks[i].first;
        state.nEnd = chunks[i].first + chunks[i].second;
        // The first delta time is read here because ReadTracks needs every chunk's time before it
        // can order them. An empty chunk keeps its track but does not enter the queue.
        if (state.nCursor < state.nEnd) {
            DWORD dwDelta = 0;
            m_buffer.SetCursor(state.nCursor);
            // The buffer goes on past this chunk, so a number that runs over its end can be read
            // without error and has to be caught by the cursor.
            if (!m_buffer.ReadVarLen(dwDelta) || m_buffer.GetCursor() > state.nEnd)
                return Fail(state.nCursor, IDS_MIDI_UNEXPECTED_END);
            state.nTime = static_cast<int>(dwDelta);
            state.nCursor = m_buffer.GetCursor();
        }
    }
    return true;
}

bool CMidiFileReader::ReadTracks()
{
    // By time, then by a rank: chunk order at first; a track that just read
    // goes before the others of its time, so that it keeps the lead. A heap
    // in a vector: no allocation per event.
    std::priority_queue<std::pair<long long, long long>, std::vector<std::pair<long long, long long>>, std::greater<>>
        queue;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        if (m_tracks[i].nCursor < m_tracks[i].nEnd)
            queue.emplace(m_tracks[i].nTime, static_cast<long long>(i));
    }
    long long nLeadRank = 0;
    while (!queue.empty()) {
        // The low 32 bits hold the track index and the rest the rank. Rank -1 with index 2 is
        // -4294967296 + 2; the mask gives 2 again, and the negative value sorts before the plain
        // indexes at the same time.
        const size_t nIndex = static_cast<size_t>(queue.top().second & 0xFFFFFFFF);
        queue.pop();
        TrackState& state = m_tracks[nIndex];
        m_buffer.SetCursor(state.nCursor);
        const EventResult result = ReadEvent(state);
        // The event bound is tested apart from the result, because a note that used up the room
        // comes back as a dropped event, which alone would let the other tracks go on.
        if (result == eventFailed || m_bBeyondBound)
            return false;
        // The track is not queued again, but what it has read stays and the others go on. Read may
        // still return true, with the text and position of the drop recorded.
        if (result == eventDropped) {
            Fail(m_buffer.GetCursor(), IDS_MIDI_TRACK_DROPPED);
            continue;
        }
        if (state.bEndOfTrack)
            continue;
        // The chunk ran out without an end-of-track event, so its sounding notes are ended here.
        if (m_buffer.GetCursor() >= state.nEnd) {
            EndChunk(state, state.nTime);
            if (m_bBeyondBound)
                return false;
            continue;
        }
        const int nDeltaAt = m_buffer.GetCursor();
        DWORD dwDelta = 0;
        if (!m_buffer.ReadVarLen(dwDelta) || m_buffer.GetCursor() > state.nEnd)
            return Fail(nDeltaAt, IDS_MIDI_UNEXPECTED_END);
        state.nCursor = m_buffer.GetCursor();
        // Added in 64 bits, so that a sum past INT_MAX is seen below instead of overflowing.
        const long long nTime = static_cast<long long>(state.nTime) + dwDelta;
        // A delta time with no event after it ends the chunk.
        if (state.nCursor >= state.nEnd) {
            EndChunk(state, nTime);
            if (m_bBeyondBound)
                return false;
            continue;
        }
        if (nTime > INT_MAX) {
            Fail(nDeltaAt, IDS_MIDI_TRACK_DROPPED);
            continue;
        }
        state.nTime = static_cast<int>(nTime);
        // The rank falls with each event read, so the latest reader comes first among equal times,
        // ahead of earlier readers too.
        --nLeadRank;
        queue.emplace(nTime, nLeadRank * (1LL << 32) + static_cast<long long>(nIndex));
    }
    return true;
}

// Reads one event at the cursor, its delta time already taken. At least one byte is there, as only
// chunks with bytes left are queued.
CMidiFileReader::EventResult CMidiFileReader::ReadEvent(TrackState& state)
{
    const int nAt = m_buffer.GetCursor();
    // Only an instrument name right after it takes a channel prefix's place.
    if (m_buffer.GetData()[nAt] != 0xFF)
        state.pChannelPrefix = nullptr;
    BYTE nStatus = m_buffer.GetData()[nAt];
    // The cursor stays on this byte, which is the first data byte of the event. After a status 90
    // (hex), the bytes 3C 40 alone make another note event on the same channel.
    if (nStatus < 0x80) {
        // A data byte: the running status's event goes on.
        if (state.nRunningStatus == 0)
            return FailEvent(nAt, IDS_MIDI_WRONG_STATUS);
        nStatus = state.nRunningStatus;
    } else {
        m_buffer.SetCursor(nAt + 1);
        // Only channel statuses are kept as running status; a system or meta event in between
        // leaves the kept one standing.
        if (nStatus < 0xF0)
            state.nRunningStatus = nStatus;
    }
    if (nStatus < 0xF0)
        return ReadChannelEvent(state, nStatus);
    if (nStatus == 0xF0 || nStatus == 0xF7)
        return ReadSysExEvent(state, nStatus);
    if (nStatus == 0xFF) {
        if (m_buffer.GetCursor() >= state.nEnd)
            return FailEvent(m_buffer.GetCursor(), IDS_MIDI_UNEXPECTED_END);
        const BYTE nType = m_buffer.GetData()[m_buffer.GetCursor()];
        m_buffer.SetCursor(m_buffer.GetCursor() + 1);
        return ReadMetaEvent(state, nType);
    }
    return FailEvent(nAt, IDS_MIDI_WRONG_STATUS);
}

CMidiFileReader::EventResult CMidiFileReader::ReadChannelEvent(TrackState& state, BYTE nStatus)
{
    const int nKind = nStatus & 0xF0;
    const int nChannel = nStatus & 0x0F;
    // Program change and channel pressure carry one data byte, the other channel events two.
    const int nDataBytes = nKind == 0xC0 || nKind == 0xD0 ? 1 : 2;
    // Measured to the end of the chunk, not of the buffer, where the next chunk's bytes would be
    // taken for data.
    if (state.nEnd - m_buffer.GetCursor() < nDataBytes)
        return FailEvent(m_buffer.GetCursor(), IDS_MIDI_UNEXPECTED_END);
    const int nId = m_pMidi->NextObjectId();
    std::unique_ptr<CMidiEvent> pEvent;
    switch (nKind) {
    case 0x80:
    case 0x90:
        pEvent = std::make_unique<CMidiNote>(nId, nKind);
        break;
    case 0xA0:
        pEvent = std::make_unique<CMidiKeyPressure>(nId);
        break;
    case 0xB0:
        pEvent = std::make_unique<CMidiControlEvent>(nId);
        break;
    case 0xC0:
        pEvent = std::make_unique<CMidiProgramChange>(nId);
        break;
    case 0xD0:
        pEvent = std::make_unique<CMidiChannelPressure>(nId);
        break;
    default:
        pEvent = std::make_unique<CMidiPitchBend>(nId);
        break;
    }
    CMidiInstrument* pInstrument = ChannelInstrument(nChannel);
    // The channel plays program 0 until a program change says otherwise, so a change to 0 keeps
    // this instrument.
    if (pInstrument->GetProgram() == CMidiInstrument::PROGRAM_FROM_STAFF)
        pInstrument->SetProgram(0);
    if (!pEvent->ReadData(m_buffer))
        return FailEvent(m_buffer.GetCursor(), IDS_MIDI_UNEXPECTED_END);
    state.nChannel = static_cast<BYTE>(nChannel);
    const int nTime = state.nTime;

    // Asks the event for its status now that its data is read, not nKind. A note-off is not placed
    // itself: it ends a sounding note and then goes away.
    if (pEvent->GetStatus() == CMidiTrackEvent::statusNoteOff) {
        const auto* pOff = static_cast<const CMidiNote*>(pEvent.get());
        // Channel and key make one number, as a key takes seven bits: key 60 on channel 1 is 128 +
        // 60 = 188. An off that finds no sounding note is passed over.
        auto found = state.pending.find(nChannel << 7 | pOff->GetKey());
        if (found == state.pending.end() || found->second.empty())
            return eventRead;
        // Of several notes sounding on the same key, the one started last ends first. It is copied
        // because pop_back destroys the entry.
        const PendingNote pending = found->second.back();
        found->second.pop_back();
        return FinishNote(state, pending, nTime, pOff->GetVelocity()) ? eventRead : eventDropped;
    }
    // Only events that are kept count as uses of the instrument.
    pEvent->SetInstrument(pInstrument);
    if (auto* pChange = EventCast<CMidiProgramChange>(pEvent.get())) {
        // Another program gets an instrument of its own, since the channel's earlier events still
        // refer to the old one and must keep its program.
        if (pChange->GetProgram() != pInstrument->GetProgram()) {
            pInstrument = NewChannelInstrument(nChannel);
            pChange->SetInstrument(pInstrument);
        }
        pInstrument->SetProgram(pChange->GetProgram());
        pChange->SetFollowsInstrument(TRUE);
    }
    if (auto* pControl = EventCast<CMidiControlEvent>(pEvent.get())) {
        const int nController = pControl->GetController();
        ChannelRecord& record = m_channels[nChannel];
        if (nController >= 32 && nController < 64) {
            // The fine half of a controller pair at its coarse half's tick
            // becomes the coarse event's low 7 bits.
            const int nCoarse = nController - 32;
            // Controller 39 at tick 480 finds the event of controller 7 at 480 and becomes its low
            // bits, with no event placed. The record is then cleared, so a second 39 at that tick
            // is placed as an ordinary event.
            if (record.pCoarse[nCoarse] != nullptr && record.nCoarseTime[nCoarse] == nTime) {
                record.pCoarse[nCoarse]->SetLowByte(pControl->GetValue7());
                record.pCoarse[nCoarse] = nullptr;
                return eventRead;
            }
        }
        CMidiTrackEvent* pPlaced = PlaceEvent(state, nTime, std::move(pEvent));
        if (pPlaced == nullptr)
            return eventDropped;
        // Remembered only once placed, because the pointer must be to the event the measure holds.
        if (nController < 32) {
            record.pCoarse[nController] = static_cast<CMidiControlEvent*>(pPlaced);
            record.nCoarseTime[nController] = nTime;
        }
        return eventRead;
    }
    CMidiTrackEvent* pPlaced = PlaceEvent(state, nTime, std::move(pEvent));
    if (pPlaced == nullptr)
        return eventDropped;
    // The note has no length yet. It waits with its start time for its note-off, or for the end of
    // the track.
    if (auto* pNote = EventCast<CMidiNote>(pPlaced))
        state.pending[nChannel << 7 | pNote->GetKey()].push_back({pNote, nTime});
    return eventRead;
}

// Reads the length before the data of a sysex or meta event. Both the number itself and the data
// it promises must lie within the chunk; the first check keeps the difference in the second from
// going below 0.
bool CMidiFileReader::ReadDataLength(const TrackState& state, int& nLength)
{
    DWORD dwLength = 0;
    const int nAt = m_buffer.GetCursor();
    if (!m_buffer.ReadVarLen(dwLength) || m_buffer.GetCursor() > state.nEnd)
        return Fail(nAt, IDS_MIDI_UNEXPECTED_END);
    if (dwLength > DWORD(state.nEnd - m_buffer.GetCursor()))
        return Fail(m_buffer.GetCursor(), IDS_MIDI_UNEXPECTED_END);
    nLength = static_cast<int>(dwLength);
    return true;
}

CMidiFileReader::EventResult CMidiFileReader::ReadSysExEvent(TrackState& state, BYTE nStatus)
{
    int nLength = 0;
    if (!ReadDataLength(state, nLength))
        return eventFailed;
    const int nDataEnd = m_buffer.GetCursor() + nLength;
    const int nId = m_pMidi->NextObjectId();
    std::unique_ptr<CMidiSysExEvent> pEvent;
    if (nStatus == 0xF0)
        pEvent = std::make_unique<CMidiSysExEvent>(nId);
    else
        pEvent = std::make_unique<CMidiSysCommon>(nId, 0);
    if (!pEvent->ReadData(nLength, m_buffer))
        return FailEvent(m_buffer.GetCursor(), IDS_MIDI_UNEXPECTED_END);
    // Goes by the stated length, however much of the data the event has consumed.
    m_buffer.SetCursor(nDataEnd);
    return PlaceEvent(state, state.nTime, std::move(pEvent)) != nullptr ? eventRead : eventDropped;
}

CMidiFileReader::EventResult CMidiFileReader::ReadMetaEvent(TrackState& state, BYTE nType)
{
    const int nLengthAt = m_buffer.GetCursor();
    int nLength = 0;
    if (!ReadDataLength(state, nLength))
        return eventFailed;
    const int nDataStart = m_buffer.GetCursor();
    const int nDataEnd = nDataStart + nLength;
    // No event is placed for this one; the track itself keeps the end time.
    if (nType == CMidiTrackEvent::META_END_OF_TRACK) {
        m_buffer.SetCursor(nDataEnd);
        return EndTrack(state);
    }
    // Placed first: a time signature's data sets the meter of its bar.
    auto* pEvent = static_cast<CMidiMetaEvent*>(
        PlaceEvent(state, state.nTime, MakeReadMetaEvent(m_pMidi->NextObjectId(), nType)));
    // The cursor still stands before the data here, which does no harm as a dropped track is not
    // read further.
    if (pEvent == nullptr)
        return eventDropped;
    // Taken and cleared at once, so the prefix counts only for the meta event right after it. If
    // this event is itself a prefix, it is remembered again at the end.
    CMidiMetaEvent* pPrefix = state.pChannelPrefix;
    state.pChannelPrefix = nullptr;
    if (auto* pName = EventCast<CMidiInstrumentNameText>(static_cast<CMidiTrackEvent*>(pEvent))) {
        // A channel prefix may carry any byte, and a value of 16 or more has no entry in
        // m_channels.
        if (state.nChannel < 16)
            pName->SetInstrument(ChannelInstrument(state.nChannel));
        // The name writes its instrument's channel prefix itself: the one
        // read just before it would be written twice on the next save.
        if (pPrefix != nullptr && pName->GetInstrument() != nullptr && pPrefix->GetMeasure() != nullptr
            && pPrefix->GetAbsoluteTime() == state.nTime)
            pPrefix->GetMeasure()->RemoveEvent(pPrefix, TRUE);
    }
    if ((nLength > 0 || MetaNeedsData(nType)) && !pEvent->ReadData(nLength, m_buffer)) {
        // The event was placed before its data was read, so a refusal has to take it out again.
        pEvent->GetMeasure()->RemoveEvent(pEvent, TRUE);
        // The data lies within the chunk: the kind refused its length, or
        // a meter its values.
        const BYTE* pData = m_buffer.GetData() + nDataStart;
        // The length is tested first, so the two values are read only where they exist. Bad values
        // are reported at the data, a bad length at the length byte.
        if (nType == CMidiMetaEvent::META_TIME_SIGNATURE && nLength >= 4
            && !CMidiTimeSignature::IsUsableFileMeter(pData[0], pData[1]))
            return FailEvent(nDataStart, IDS_MIDI_WRONG_TIME_SIGNATURE);
        return FailEvent(nLengthAt, IDS_MIDI_WRONG_META_LENGTH);
    }
    m_buffer.SetCursor(nDataEnd);
    if (nType == CMidiMetaEvent::META_CHANNEL_PREFIX) {
        state.nChannel = static_cast<BYTE>(static_cast<const CMidiMetaNumber*>(pEvent)->GetValue());
        state.pChannelPrefix = pEvent;
    }
    return eventRead;
}

CMidiFileReader::EventResult CMidiFileReader::EndTrack(TrackState& state)
{
    // Set before anything can fail; ReadTracks then leaves the chunk, and bytes after the
    // end-of-track event are not read.
    state.bEndOfTrack = true;
    // Ends the notes first, then makes sure there is a bar at the end time even when no note was
    // sounding.
    if (!FinishPendingNotes(state, state.nTime) || MeasureAt(state, state.nTime) == nullptr)
        return eventDropped;
    state.pTrack->SetEndOfTrack(state.nTime);
    return eventRead;
}

void CMidiFileReader::EndChunk(TrackState& state, long long nEnd)
{
    // Where no bar may reach that time, they end at the chunk's last event.
    if (nEnd > INT_MAX || !FinishPendingNotes(state, static_cast<int>(nEnd)))
        FinishPendingNotes(state, state.nTime);
}

// Ends the notes still sounding at nEnd, with their own velocity as the release velocity. False
// means that no bar could be made there or that the event room ran out.
bool CMidiFileReader::FinishPendingNotes(TrackState& state, int nEnd)
{
    // Keys whose notes have all ended stay in the map with an empty stack, so the stacks are
    // looked at rather than the map's size.
    const bool bPending = std::any_of(state.pending.begin(), state.pending.end(),
                                      [](const auto& entry) { return !entry.second.empty(); });
    // All end or none: the end's bar is made before the first note takes it.
    if (!bPending)
        return true;
    if (MeasureAt(state, nEnd) == nullptr)
        return false;
    for (auto& [nKey, stack] : state.pending) {
        for (const PendingNote& pending : stack) {
            if (!FinishNote(state, pending, nEnd, pending.pNote->GetVelocity()) && m_bBeyondBound)
                return false;
        }
        // Emptied so that a later call for this track does not end the same notes again.
        stack.clear();
    }
    return true;
}

// Places an event by absolute time and returns the pointer to it, or null when the time is out of
// bounds or the room is used up. The event is destroyed in that case, so callers must go on with
// the returned pointer.
CMidiTrackEvent* CMidiFileReader::PlaceEvent(TrackState& state, int nTime, std::unique_ptr<CMidiTrackEvent> pEvent)
{
    CMidiMeasure* pMeasure = MeasureAt(state, nTime);
    if (pMeasure == nullptr || !TakeEventRoom(1))
        return nullptr;
    // MeasureAt has just set this to the bar that holds nTime.
    CMidiSystem* pBar = state.pBar;
    int nOffset = nTime - pBar->GetStartTick();
    // A time signature late in a bar starts the next one.
    if (EventCast<CMidiTimeSignature>(pEvent.get()) != nullptr && nOffset > pBar->GetLength() / 2) {
        // In a bar of 1920 ticks a time signature at 961 moves to the next bar, while one at 960
        // stays and counts from its own bar. The next bar is appended if there is none.
        pMeasure = MeasureAt(state, pBar->GetEndTick());
        if (pMeasure == nullptr)
            return nullptr;
        nOffset = 0;
    }
    pEvent->SetOffsets(nOffset, nOffset);
    return pMeasure->AddEvent(std::move(pEvent));
}

// Finds the track's measure at a time, appending bars to the part when it ends before that. On
// success state.pBar is the bar found, which PlaceEvent and FinishNote rely on.
CMidiMeasure* CMidiFileReader::MeasureAt(TrackState& state, int nTime)
{
    CMidiPart* pPart = state.pPart;
    // Starts from the track's last bar, so times that mostly rise need few steps. A time before
    // that bar, as after a time signature moved on to the next one, starts over from the first.
    CMidiSystem* pBar = state.pBar != nullptr ? state.pBar : pPart->GetFirstSystem();
    if (pBar != nullptr && pBar->GetStartTick() > nTime)
        pBar = pPart->GetFirstSystem();
    while (pBar != nullptr && nTime >= pBar->GetEndTick() && pBar->GetNext() != nullptr)
        pBar = pBar->GetNext();
    if (pBar == nullptr || nTime >= pBar->GetEndTick()) {
        // Bars of the last bar's meter until one holds the time; a time
        // that would take more than any piece has is refused beforehand.
        const long long nTracks = std::max(1, pPart->GetTrackCount(FALSE));
        long long nNeeded = 1;
        if (pBar != nullptr) {
            const int nLength = pBar->GetLength();
            if (nLength <= 0)
                return nullptr;
            // With the last bar ending at 3840 and 1920 ticks long, time 6000 needs 2160 / 1920 +
            // 1 = 2 more bars, up to 7680.
            nNeeded = (static_cast<long long>(nTime) - pBar->GetEndTick()) / nLength + 1;
        }
        const long long nBars = pPart->GetBarCount() + nNeeded;
        // Up to 16 tracks may reach the full 8192 bars; 32 tracks stop at 4096, where the product
        // meets the bound on measures.
        if (nBars > SMF_READ_MAX_BARS || nBars * nTracks > SMF_READ_MAX_MEASURES)
            return nullptr;
        while (pBar == nullptr || nTime >= pBar->GetEndTick()) {
            const CMidiSystem* pLast = pBar;
            pBar = pPart->AppendBar(TRUE);
            if (pLast != nullptr)
                pBar->SetTimeSignature(pLast->GetMeter());
            // Checked again for each bar, because for a part without bars the count above assumed
            // just one.
            if (pBar->GetLength() <= 0 || pPart->GetBarCount() * nTracks > SMF_READ_MAX_MEASURES)
                return nullptr;
        }
    }
    state.pBar = pBar;
    return pBar->GetMeasureOfTrack(state.pTrack);
}

// Instruments are made when a channel is first used, so unused channels add none to the document.
CMidiInstrument* CMidiFileReader::ChannelInstrument(int nChannel)
{
    CMidiInstrument* pInstrument = m_channels[nChannel].pInstrument;
    return pInstrument != nullptr ? pInstrument : NewChannelInstrument(nChannel);
}

CMidiInstrument* CMidiFileReader::NewChannelInstrument(int nChannel)
{
    CMidiInstrument* pInstrument = m_pMidi->AddInstrument();
    pInstrument->SetPort(0);
    pInstrument->SetChannel(nChannel);
    pInstrument->SetTranspose(0);
    pInstrument->SetChannelFixed(TRUE);
    // Channel 9, counted from 0, is the drum channel of General MIDI.
    pInstrument->SetPercussion(nChannel == 9);
    // From now on the channel's events take this instrument. The one before stays in the document
    // for the events that already refer to it.
    m_channels[nChannel].pInstrument = pInstrument;
    return pInstrument;
}

// Gives a placed note its length and release velocity once its end is known. False leaves the note
// as it was placed.
bool CMidiFileReader::FinishNote(TrackState& state, const PendingNote& pending, int nEnd, int nOffVelocity)
{
    // The bar of the note's end must exist before the note is split into it.
    if (MeasureAt(state, nEnd) == nullptr)
        return false;
    // Each bar after the note's own holds a piece of it.
    const CMidiMeasure* pStart = pending.pNote->GetMeasure();
    // A note from bar 2 to bar 5 takes room for three more pieces. One ending exactly on a barline
    // counts the bar after it too, since that is where MeasureAt puts the tick.
    const int nFirstBar = pStart != nullptr && pStart->GetBar() != nullptr ? pStart->GetBar()->GetBarIndex() : 0;
    if (!TakeEventRoom(std::max(state.pBar->GetBarIndex() - nFirstBar, 0)))
        return false;
    state.pTrack->SetNoteDuration(pending.pNote, nEnd - pending.nStart);
    pending.pNote->SetOffVelocity(nOffVelocity, TRUE);
    return true;
}

// Takes room for all the events asked for or for none. The error is recorded only the first time,
// so its position stays that of the first excess, and the flag stays set to make ReadTracks stop.
bool CMidiFileReader::TakeEventRoom(long long nEvents)
{
    if (nEvents <= m_nEventRoom) {
        m_nEventRoom -= nEvents;
        return true;
    }
    if (!m_bBeyondBound)
        Fail(m_buffer.GetCursor(), IDS_FILE_CORRUPTED);
    m_bBeyondBound = true;
    return false;
}

// Records the error and returns false, so a caller can return the call itself. ReadTracks ignores
// the result where it only notes a dropped track.
bool CMidiFileReader::Fail(int nCursor, UINT nStringId)
{
    m_nPosition = m_nDataStart + nCursor;
    m_buffer.FormatError(nStringId, {});
    return false;
}

// The same for the event readers, whose failure ends the whole read.
CMidiFileReader::EventResult CMidiFileReader::FailEvent(int nCursor, UINT nStringId)
{
    Fail(nCursor, nStringId);
    return eventFailed;
}

// For failures before m_buffer holds the data: the position already counts from the start of the
// file, and no text is set.
bool CMidiFileReader::FailWithoutText(LONG nPosition)
{
    m_nPosition = nPosition;
    return false;
}

} // namespace tv
