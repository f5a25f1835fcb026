#pragma once
// Reads a Standard MIDI File of format 0, 1 or 2, bare or in a RIFF "RMID"
// container, into a MIDI model. Files come from anywhere: every length and
// count is checked against the bytes left before anything is sized by it,
// and a damaged file gives a message and the byte position it was found
// at, the model left without parts.

#include "MIDI/MidiByteBuffer.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tv {

class CMidi;
class CMidiControlEvent;
class CMidiInstrument;
class CMidiMeasure;
class CMidiMetaEvent;
class CMidiNote;
class CMidiPart;
class CMidiSystem;
class CMidiTrack;
class CMidiTrackEvent;

class CMidiFileReader {
public:
    explicit CMidiFileReader(const CString& strPath);
    ~CMidiFileReader();
    CMidiFileReader(const CMidiFileReader&) = delete;
    CMidiFileReader& operator=(const CMidiFileReader&) = delete;

    // Whether the file was read into the model. A failure leaves its text
    // (empty for a damaged RIFF container); a success with a text dropped a
    // track whose times ran out of range, which the user is to be told.
    bool Read(CMidi& midi);

    const CString& GetErrorText() const { return m_buffer.GetErrorText(); }
    // Offsets from the start of the file: where reading stopped (or the
    // track was dropped), and where the MIDI data begins (after a RIFF
    // container's headers).
    LONG GetPosition() const { return m_nPosition; }
    LONG GetDataStart() const { return m_nDataStart; }

private:
    enum EventResult { eventRead, eventFailed, eventDropped };

    struct ChannelRecord {
        CMidiInstrument* pInstrument = nullptr;
        // The last coarse controller (0-31) read on the channel, and its tick.
        CMidiControlEvent* pCoarse[32] = {};
        int nCoarseTime[32] = {};
    };
    struct PendingNote {
        CMidiNote* pNote;
        int nStart;
    };
    struct TrackState {
        CMidiTrack* pTrack = nullptr;
        CMidiPart* pPart = nullptr;
        // Where the search for the next event's bar starts.
        CMidiSystem* pBar = nullptr;
        BYTE nRunningStatus = 0;
        BYTE nChannel = 0xFF;
        int nCursor = 0;
        int nEnd = 0;
        bool bEndOfTrack = false;
        int nTime = 0;
        // The channel prefix read as the last event, null for another.
        CMidiMetaEvent* pChannelPrefix = nullptr;
        // Notes whose note-off is still to come, by channel * 128 + key,
        // the latest last: a note-off ends the latest one of its track.
        std::map<int, std::vector<PendingNote>> pending;
    };

    // Finds the MIDI data inside a RIFF "RMID" container; the whole file
    // without one.
    bool LocateData(int& nStart, int& nLength);
    bool ReadHeader(int& nFormat, int& nCount);
    // The offsets and lengths of the first nCount track chunks; chunks of
    // other types are skipped by their length.
    bool FindTrackChunks(int nCount, std::vector<std::pair<int, int>>& chunks);
    // Whether a track chunk follows the header, past chunks of other types.
    bool HoldsTrackChunk();
    bool PrepareTracks(int nFormat, const std::vector<std::pair<int, int>>& chunks);
    bool ReadTracks();
    EventResult ReadEvent(TrackState& state);
    EventResult ReadChannelEvent(TrackState& state, BYTE nStatus);
    EventResult ReadSysExEvent(TrackState& state, BYTE nStatus);
    EventResult ReadMetaEvent(TrackState& state, BYTE nType);
    EventResult EndTrack(TrackState& state);
    // A chunk that ends without an end-of-track event: the notes still
    // sounding end with it, at its last delta time.
    void EndChunk(TrackState& state, long long nEnd);
    // Every pending note of the track ends at the time, at its own
    // velocity; false, none ended, when that time's bar cannot be made.
    bool FinishPendingNotes(TrackState& state, int nEnd);
    // The length of a meta or system-exclusive event, within the chunk.
    bool ReadDataLength(const TrackState& state, int& nLength);
    // Into the track's measure of the bar holding the time; false, the
    // event deleted, when that bar cannot be made.
    CMidiTrackEvent* PlaceEvent(TrackState& state, int nTime, std::unique_ptr<CMidiTrackEvent> pEvent);
    // The track's measure in the bar holding the time, bars appended as
    // needed; null when that would take more bars than a file can sensibly
    // ask for.
    CMidiMeasure* MeasureAt(TrackState& state, int nTime);
    CMidiInstrument* ChannelInstrument(int nChannel);
    CMidiInstrument* NewChannelInstrument(int nChannel);
    bool FinishNote(TrackState& state, const PendingNote& pending, int nEnd, int nOffVelocity);
    // Counts events about to be made against what the file may ask for;
    // past that the read fails as corrupted.
    bool TakeEventRoom(long long nEvents);
    bool Fail(int nCursor, UINT nStringId);
    EventResult FailEvent(int nCursor, UINT nStringId);
    bool FailWithoutText(LONG nPosition);

    CMidiByteBuffer m_file;
    // The Standard MIDI File alone; its offsets count from m_nDataStart.
    CMidiByteBuffer m_buffer;
    CMidi* m_pMidi = nullptr;
    ChannelRecord m_channels[16];
    std::vector<TrackState> m_tracks;
    LONG m_nPosition = 0;
    LONG m_nDataStart = 0;
    // Events the file may still make the reader hold, and whether it asked
    // for more.
    long long m_nEventRoom = 0;
    bool m_bBeyondBound = false;
};

} // namespace tv
