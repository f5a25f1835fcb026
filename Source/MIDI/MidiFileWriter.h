#pragma once
// Writes a MIDI document as a Standard MIDI File of format 0 (one merged
// track chunk) or 1 (one chunk per track), with the times as played (kind
// 0) or as written (kind 1). The whole file is built in memory and goes to
// disk in one piece at the end, replacing an existing file only once it is
// written completely. Each event writes its own bytes with its full status
// (no running status). A document that follows a score is written along
// its parts' play orders, repeats and jumps unrolled; a note sounding at a
// jump ends there.

#include "Mac/MacMFC/String.h"
#include "MIDI/MidiByteBuffer.h"

#include <map>
#include <memory>
#include <vector>

namespace tv {

class CMidi;
class CMidiNote;
class CMidiPart;
class CMidiSystem;
class CMidiTrack;
class CMidiTrackEvent;
class CSystemSequence;

class CMidiFileWriter {
public:
    explicit CMidiFileWriter(CMidi& midi);
    ~CMidiFileWriter();
    CMidiFileWriter(const CMidiFileWriter&) = delete;
    CMidiFileWriter& operator=(const CMidiFileWriter&) = delete;

    // Whether the file was written; when not, no file was touched.
    bool Save(int nKind, const CString& strPath);
    // The bytes of the last file made.
    const CMidiByteBuffer& GetBuffer() const { return m_buffer; }

    // The steps of Save, each false when a write fails.
    bool WriteTracks();
    bool WriteHeader();
    bool WriteTrack(int nIndex, CMidiTrack* pTrack);
    bool WriteMergedTrack();
    bool WriteTrackHeaders();
    // The delta time and the event's bytes into the chunk of the record;
    // true without writing for an event the kind leaves out, false for an
    // unknown record or a null event.
    bool WriteEvent(int nTrackIndex, const CMidiTrackEvent* pEvent, int nTime);
    // The tracks written, in chunk order: the first part's first track,
    // then every other track but the parts' own first tracks, unless such
    // a track holds more than tempo, meter, key and end of track.
    std::vector<CMidiTrack*> CollectTracks() const;

private:
    struct TrackRecord {
        int nOffset = 0;
        // Never decreases: an event earlier than the one before it is
        // written at that one's time.
        int nLastTime = 0;
        int nBytes = 0;
        // The latest end-of-track time met; -1 for none.
        int nEndOfTrack = -1;
    };
    using PendingNotes = std::vector<CMidiNote*>;

    // One walked position: a note continuing one already sounding is
    // passed over; a note adds itself to the pending notes, an end event
    // takes its note out; end-of-track events wait for the end.
    bool WritePosition(int nTrackIndex, CMidiTrackEvent* pEvent, int nTime, const CMidiSystem* pPreviousBar,
                       PendingNotes& pending);
    // At a jump of the play order every sounding note ends.
    bool EndPendingNotes(int nTrackIndex, PendingNotes& pending, int nTime);
    // Opens the chunk of the record at the cursor.
    void BeginChunk(int nIndex);
    // The one end of track of the chunk and its length in the total.
    bool EndChunk(int nIndex);
    // The part's play order, built once; null for a part without a score.
    CSystemSequence* SequenceOf(CMidiPart* pPart);

    CMidiByteBuffer m_buffer;
    CMidi& m_midi;
    int m_nKind = 0;
    int m_nHeaderOffset = 0;
    int m_nChunksLength = 0;
    std::vector<TrackRecord> m_tracks;
    std::vector<PendingNotes> m_pending;
    std::map<const CMidiPart*, std::unique_ptr<CSystemSequence>> m_sequences;
};

} // namespace tv
