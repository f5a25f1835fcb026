/*
 * Builds the bytes of a MIDI file in m_buffer and saves them last. Save clears what an earlier run
 * left, then WriteTracks leaves a gap for the file header and walks the model, either all tracks
 * into one chunk or each track into its own. Every walked position goes through WritePosition or
 * EndPendingNotes to WriteEvent, which keeps the chunk's last time and byte count in its
 * TrackRecord. Lengths and the chunk count are known only after the walk, so WriteTrackHeaders and
 * then WriteHeader go back to fill the gaps.
 */
#include "MIDI/MidiFileWriter.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiFlatIterator.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackIterator.h"
#include "Score/SystemSequence.h"

#include <algorithm>

namespace tv {
namespace {

// Four bytes of type, four of length and three 16-bit values: 4 + 4 + 6 = 14.
constexpr int SMF_HEADER_LENGTH = 14;
constexpr int SMF_CHUNK_HEADER_LENGTH = 8;
// Room made before each chunk, so that small tracks do not grow the block.
constexpr int SMF_CHUNK_ROOM = 1024;
// Meta status, type and a zero data length; the delta time before them is written by EndChunk.
constexpr BYTE SMF_END_OF_TRACK[] = {0xFF, 0x2F, 0x00};

// Whether a part's own first track holds more than the timing every part
// repeats (tempo, meter, key, end of track): a part read from a format-2
// file keeps its music there.
BOOL FirstTrackHoldsMusic(const CMidiTrack& track)
{
    for (int m = 0; m < track.GetMeasureCount(); ++m) {
        const CMidiMeasure* pMeasure = track.GetMeasureByIndex(m);
        for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
            const CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
            const int nType = pEvent->GetNumber();
            // An event that is not a meta event counts as music whatever its number, so the status
            // is tested before the types are compared. Other meta events, such as a text, count as
            // well.
            if (pEvent->GetStatus() != CMidiTrackEvent::statusMeta
                || (nType != CMidiTrackEvent::META_TEMPO && nType != 0x58 && nType != 0x59
                    && nType != CMidiTrackEvent::META_END_OF_TRACK))
                return TRUE;
        }
    }
    return FALSE;
}

// Measures sorted by written time while the writer runs, sorted back on
// every way out.
class CWrittenOrderScope {
public:
    // For any other kind both ends of the scope do nothing, so the model is taken to be in played
    // order already.
    CWrittenOrderScope(CMidi& midi, int nKind) : m_midi(midi), m_bActive(nKind == CMidiTrackEvent::timeWritten)
    {
        if (m_bActive)
            m_midi.ResortEvents(CMidiTrackEvent::timeWritten);
    }
    ~CWrittenOrderScope()
    {
        if (m_bActive)
            m_midi.ResortEvents(CMidiTrackEvent::timePlayed);
    }
    // A copy would sort the measures back when it is destroyed, while the first scope is still in
    // use.
    CWrittenOrderScope(const CWrittenOrderScope&) = delete;
    CWrittenOrderScope& operator=(const CWrittenOrderScope&) = delete;

private:
    CMidi& m_midi;
    BOOL m_bActive;
};

} // namespace

CMidiFileWriter::CMidiFileWriter(CMidi& midi) : m_midi(midi) {}

CMidiFileWriter::~CMidiFileWriter() = default;

bool CMidiFileWriter::Save(int nKind, const CString& strPath)
{
    // Everything a run builds up is cleared, so one writer can save repeatedly. The play orders go
    // too, since the model may have changed since they were built.
    m_buffer.Resize(0);
    m_buffer.SetFileName(strPath);
    m_nKind = nKind;
    m_nHeaderOffset = 0;
    m_nChunksLength = 0;
    m_tracks.clear();
    m_pending.clear();
    m_sequences.clear();
    // The order matters: WriteHeader needs the number of records WriteTracks made, and a failure
    // in either stops before SaveFile.
    return WriteTracks() && WriteHeader() && m_buffer.SaveFile(TRUE);
}

std::vector<CMidiTrack*> CMidiFileWriter::CollectTracks() const
{
    std::vector<CMidiTrack*> tracks;
    CMidiTrack* pFirst = m_midi.GetFirstTrack();
    if (pFirst != nullptr)
        tracks.push_back(pFirst);
    for (CMidiTrack* pTrack = m_midi.GetNextTrack(nullptr); pTrack != nullptr; pTrack = m_midi.GetNextTrack(pTrack)) {
        // The first track was added above and must not come twice. Two parts of two tracks each,
        // both first tracks holding only timing, give three chunks.
        if (pTrack != pFirst && (!pTrack->IsFirstTrack() || FirstTrackHoldsMusic(*pTrack)))
            tracks.push_back(pTrack);
    }
    return tracks;
}

bool CMidiFileWriter::WriteTracks()
{
    m_buffer.SetCursor(0);
    m_buffer.EnsureRoom(std::max(SMF_CHUNK_ROOM, m_nHeaderOffset + SMF_HEADER_LENGTH));
    // With a header offset of 0 the first chunk starts at byte 14.
    m_buffer.SetCursor(m_nHeaderOffset + SMF_HEADER_LENGTH);
    bool bWritten = true;
    {
        // The inner block ends this scope once the walk is over, so the track iterators are gone
        // before the measures are sorted back.
        const CWrittenOrderScope order(m_midi, m_nKind);
        if (m_midi.GetSmfFormat() == 0) {
            bWritten = WriteMergedTrack();
        } else {
            const std::vector<CMidiTrack*> tracks = CollectTracks();
            for (size_t i = 0; i < tracks.size() && bWritten; ++i)
                bWritten = WriteTrack(static_cast<int>(i), tracks[i]);
        }
    }
    if (!bWritten || !WriteTrackHeaders())
        return false;
    // The size comes from the counted bytes: a single chunk with 20 bytes of events gives 14 + 20
    // + 8 = 42.
    m_buffer.Resize(m_nHeaderOffset + SMF_HEADER_LENGTH + m_nChunksLength);
    return true;
}

bool CMidiFileWriter::WriteHeader()
{
    m_buffer.SetCursor(m_nHeaderOffset);
    // The model knows formats 0 and 1; anything else is written as 1.
    const int nFormat = m_midi.GetSmfFormat() == 0 ? 0 : 1;
    // The 6 is the length of the three 16-bit values that follow it: format, number of chunks and
    // division.
    return m_buffer.WriteString("MThd") && m_buffer.WriteInt32BE(6) && m_buffer.WriteInt16BE(nFormat)
           && m_buffer.WriteInt16BE(static_cast<int>(m_tracks.size())) && m_buffer.WriteInt16BE(m_midi.GetDivision());
}

void CMidiFileWriter::BeginChunk(int nIndex)
{
    if (static_cast<size_t>(nIndex) >= m_tracks.size())
        m_tracks.resize(static_cast<size_t>(nIndex) + 1);
    // Taken after the resize, which can move the records.
    TrackRecord& record = m_tracks[static_cast<size_t>(nIndex)];
    record = TrackRecord();
    record.nOffset = m_buffer.GetCursor();
    m_buffer.EnsureRoom(SMF_CHUNK_ROOM);
    // The chunk's type and length are filled in later by WriteTrackHeaders, at nOffset.
    m_buffer.SetCursor(record.nOffset + SMF_CHUNK_HEADER_LENGTH);
}

bool CMidiFileWriter::EndChunk(int nIndex)
{
    // One end of track closes every chunk, after its last event: a track
    // of the model may have none, or meet its own twice in a repeat.
    TrackRecord& record = m_tracks[static_cast<size_t>(nIndex)];
    // Silence after the last event is kept: with the last event at 960 and the end of track at
    // 1920, the delta is 960, two bytes, and the chunk grows by 5. An end of track that is missing
    // (-1) or earlier gives a delta of 0.
    const int nTime = std::max(record.nEndOfTrack, record.nLastTime);
    const int nStart = m_buffer.GetCursor();
    if (!m_buffer.WriteVarLen(static_cast<DWORD>(nTime - record.nLastTime))
        || !m_buffer.WriteBytes(static_cast<int>(sizeof(SMF_END_OF_TRACK)), SMF_END_OF_TRACK))
        return false;
    record.nLastTime = nTime;
    record.nBytes += m_buffer.GetCursor() - nStart;
    // nBytes leaves out the chunk's own header, as the length field in the file does, so the total
    // adds it here.
    m_nChunksLength += record.nBytes + SMF_CHUNK_HEADER_LENGTH;
    return true;
}

CSystemSequence* CMidiFileWriter::SequenceOf(CMidiPart* pPart)
{
    if (pPart == nullptr)
        return nullptr;
    // A null play order is stored too, so a part without a score is asked only once. The map owns
    // the result, which stays valid until the next Save clears it.
    auto found = m_sequences.find(pPart);
    if (found == m_sequences.end())
        found = m_sequences.emplace(pPart, pPart->CollectScoreSystems()).first;
    return found->second.get();
}

bool CMidiFileWriter::WriteTrack(int nIndex, CMidiTrack* pTrack)
{
    BeginChunk(nIndex);
    m_pending.assign(1, PendingNotes());
    CMidiTrackIterator iterator(TRUE, pTrack, SequenceOf(pTrack->GetPart()), FALSE);
    iterator.Seek(m_nKind, -1);
    while (iterator.Next()) {
        const int nTime = iterator.GetTime(m_nKind);
        // A bar marker carries no event to write; it only ends the notes still sounding at its
        // time.
        const bool bWritten = iterator.IsBarMarker() ? EndPendingNotes(nIndex, m_pending[0], nTime)
                                                     : WritePosition(nIndex, iterator.GetEvent(), nTime,
                                                                     iterator.GetPreviousBar(), m_pending[0]);
        if (!bWritten)
            return false;
    }
    return EndChunk(nIndex);
}

bool CMidiFileWriter::WriteMergedTrack()
{
    BeginChunk(0);
    // Each part has its own list, because a jump in one part must not end another part's notes. At
    // least one list is made, so the clamp below has a valid upper bound even without parts.
    m_pending.assign(static_cast<size_t>(std::max(m_midi.GetPartCount(), 1)), PendingNotes());
    CMidiFlatIterator iterator(TRUE, CollectTracks(), TRUE);
    iterator.Seek(m_nKind, -1);
    while (iterator.Next()) {
        const int nTime = iterator.GetTime(m_nKind);
        const CMidiPart* pPart = iterator.GetPart();
        const int nPart = std::clamp(pPart != nullptr ? pPart->GetPartIndex() : 0, 0,
                                     static_cast<int>(m_pending.size()) - 1);
        PendingNotes& pending = m_pending[static_cast<size_t>(nPart)];
        const bool bWritten = iterator.IsBarMarker()
                                  ? EndPendingNotes(0, pending, nTime)
                                  : WritePosition(0, iterator.GetEvent(), nTime,
                                                  iterator.GetCurrentIterator()->GetPreviousBar(), pending);
        if (!bWritten)
            return false;
    }
    return EndChunk(0);
}

bool CMidiFileWriter::WriteTrackHeaders()
{
    const int nEnd = m_buffer.GetCursor();
    for (const TrackRecord& record : m_tracks) {
        m_buffer.SetCursor(record.nOffset);
        if (!m_buffer.WriteString("MTrk") || !m_buffer.WriteInt32BE(static_cast<DWORD>(record.nBytes)))
            return false;
    }
    // Back to the end of the last chunk, where the cursor stood before the headers were filled in.
    m_buffer.SetCursor(nEnd);
    return true;
}

bool CMidiFileWriter::WritePosition(int nTrackIndex, CMidiTrackEvent* pEvent, int nTime,
                                    const CMidiSystem* pPreviousBar, PendingNotes& pending)
{
    if (pEvent->IsEndOfTrack()) {
        TrackRecord& record = m_tracks[static_cast<size_t>(nTrackIndex)];
        record.nEndOfTrack = std::max(record.nEndOfTrack, nTime);
        return true;
    }
    // Tested before the pending notes are touched, so an event this kind leaves out neither adds a
    // note nor ends one.
    if (!pEvent->IsIncluded(m_nKind))
        return true;
    if (CMidiNote* pNote = EventCast<CMidiNote>(pEvent)) {
        // A later piece continues a note already sounding, unless the play
        // order jumped to it.
        const CMidiNote* pPrev = pNote->GetPrevPiece();
        // A note tied from bar 4 into bar 5 is passed over when bar 5 follows bar 4. If the play
        // order jumps from bar 8 to bar 5, the previous bar is 8 and the piece is written as a new
        // note.
        if (pPrev != nullptr && pPrev->GetMeasure() != nullptr
            && (pPrev->GetMeasure() == pNote->GetMeasure()
                || (pPreviousBar != nullptr && pPrev->GetMeasure()->GetBar() == pPreviousBar)))
            return true;
        // The first tied piece stands for the whole note, so that the end event, which may belong
        // to a later piece, finds the same entry.
        CMidiNote* pFirst = pNote->GetFirstTiedPiece();
        if (std::find(pending.begin(), pending.end(), pFirst) == pending.end())
            pending.push_back(pFirst);
    } else if (const auto* pEnd = EventCast<CMidiDurationEndEvent>(pEvent)) {
        CMidiNote* pFirst = pEnd->GetFirstPieceOfNote();
        if (pFirst == nullptr) {
            if (auto* pStart = EventCast<CMidiNote>(static_cast<CMidiTrackEvent*>(pEnd->GetStartEvent())))
                pFirst = pStart->GetFirstTiedPiece();
        }
        std::erase(pending, pFirst);
    }
    return WriteEvent(nTrackIndex, pEvent, nTime);
}

bool CMidiFileWriter::EndPendingNotes(int nTrackIndex, PendingNotes& pending, int nTime)
{
    for (CMidiNote* pFirst : pending) {
        // The end event of the note is written at the jump's time instead of its own. A note
        // without one leaves the list with nothing written.
        const CMidiDurationEndEvent* pEnd = pFirst->GetLastEndEvent();
        if (pEnd != nullptr && !WriteEvent(nTrackIndex, pEnd, nTime))
            return false;
    }
    pending.clear();
    return true;
}

bool CMidiFileWriter::WriteEvent(int nTrackIndex, const CMidiTrackEvent* pEvent, int nTime)
{
    if (nTrackIndex < 0 || static_cast<size_t>(nTrackIndex) >= m_tracks.size() || pEvent == nullptr)
        return false;
    // Repeated here because EndPendingNotes passes end events that WritePosition has not tested.
    if (!pEvent->IsIncluded(m_nKind))
        return true;
    TrackRecord& record = m_tracks[static_cast<size_t>(nTrackIndex)];
    const int nStart = m_buffer.GetCursor();
    // With the last time at 480, an event at 470 gets a delta of 0 and the last time stays 480;
    // one at 500 gets 20.
    const int nDelta = std::max(nTime - record.nLastTime, 0);
    if (!m_buffer.WriteVarLen(static_cast<DWORD>(nDelta)) || !pEvent->WriteSmf(m_buffer, m_nKind))
        return false;
    record.nLastTime += nDelta;
    record.nBytes += m_buffer.GetCursor() - nStart;
    return true;
}

} // namespace tv
