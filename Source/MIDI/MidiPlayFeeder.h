#pragma once
// Turns a MIDI document into the sequencer engine's input: walks it in play
// order with a flat iterator and puts one record per message into the
// engine's ring buffer, and hears back which records the engine took, to
// move the play positions, light the sounding notes and follow tempo,
// volume, pan and program. It also loops the play range, ends held notes at
// repeat jumps, keeps a note-off from cutting a later note of the same key
// and fills both ways while scrubbing. GUI thread only.
//
// A record's payload is the serial number of its pending entry, never a
// pointer: an entry removed with its track or event may still have a record
// waiting in the buffer, and its number then just finds nothing.

#include "MIDI/Timer/Timer16.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace tv {

class CMidi;
class CMidiFlatIterator;
class CMidiNote;
class CMidiPart;
class CMidiPlayController;
class CMidiTrack;
class CMidiTrackEvent;

// Where a record came from: the event (null for a jump of the play order in
// a part), its part, its score tick and the message index.
struct tagPlayCursor {
    CMidiTrackEvent* pEvent = nullptr;
    CMidiPart* pPart = nullptr;
    int nScoreTick = 0;
    int nMsgIndex = 0;
};

class CMidiPlayFeeder {
public:
    static constexpr DWORD BUFFER_RECORDS = 4096;
    // Channel × 128 + key.
    static constexpr int NOTE_END_ENTRIES = 2048;

    explicit CMidiPlayFeeder(CMidiPlayController* pController);
    ~CMidiPlayFeeder();
    CMidiPlayFeeder(const CMidiPlayFeeder&) = delete;
    CMidiPlayFeeder& operator=(const CMidiPlayFeeder&) = delete;

    HCIRCBUF16 GetBuffer() const { return m_hBuffer; }
    // Positions the iterator at the tick (score ticks in scrub mode, play
    // ticks otherwise); whether it stands on an event.
    BOOL Seek(BOOL bScrub, int nTick);
    // A new playback from the controller's play tick: the start record and
    // the first fill.
    void Restart();
    // Normal play; false when nothing more can be put.
    BOOL Fill();
    BOOL ScrubFill();
    // Scrub mode: ScrubFill; otherwise Fill, or true while records wait to
    // be taken.
    BOOL Refill();
    // The engine took the record with this payload, and every one before.
    void OnTaken(void* pPayload);
    void ScrubTo(int nTick);
    int GetScrubPosition() const { return m_nScrubPos; }
    // Empties the buffer and the lists, ends the highlights, drops the
    // iterator.
    void Reset();
    void ClearHighlights();
    BOOL IsForward() const;
    void Detach(CMidi* pMidi);
    void OnTrackInserted(CMidiTrack* pTrack);
    void OnTrackRemoved(CMidiTrack* pTrack);
    void OnEventRemoved(CMidiTrackEvent* pEvent);

    // For tests and the views: what waits to be taken and what sounds.
    int GetPendingCount() const { return static_cast<int>(m_pending.size()); }
    const std::vector<tagPlayCursor>& GetSounding() const { return m_sounding; }

private:
    struct PendingEntry {
        uint64_t nSerial;
        tagPlayCursor cursor;
    };

    CMidi* GetMidi() const;
    // The cursor of the iterator's position with the message index.
    tagPlayCursor CursorHere(int nMsgIndex) const;
    // Appends a pending entry and answers its payload.
    void* AddPending(const tagPlayCursor& cursor);
    // False when the buffer refused it.
    BOOL Put(int nTime, DWORD dwMessage, DWORD dwBackMessage, void* pPayload, void* pBackPayload);
    BOOL IsFull() const;
    BOOL LoopBack(int nTime);
    BOOL ReleaseHeld(int nTime, CMidiPart* pPart);
    // Whether the event at the iterator is put at all.
    BOOL ShouldPut(CMidiTrackEvent* pEvent, int nTime) const;
    // Held notes and noteEnd at a message index of 1.
    BOOL TrackNoteAtFirstMessage(CMidiTrackEvent* pEvent, CMidiPart* pPart);
    void TakeEntry(const tagPlayCursor& cursor);
    void Highlight(const tagPlayCursor& cursor, CMidiTrackEvent* pEvent, BOOL bOn);
    std::vector<CMidiNote*>* HeldListOf(CMidiPart* pPart);
    void ResetHeldNotes();
    void ZeroNoteEnd();
    void DropEntriesIf(const CMidiTrack* pTrack, const CMidiTrackEvent* pEvent);

    CMidiPlayController* m_pController;
    HCIRCBUF16 m_hBuffer = 0;
    std::deque<PendingEntry> m_pending;
    uint64_t m_nNextSerial = 1;
    std::vector<tagPlayCursor> m_sounding;
    std::unique_ptr<CMidiFlatIterator> m_pIterator;
    BOOL m_bIteratorUnfolds = FALSE;
    // The message of the iterator's event to put next; 0 when the event is
    // done and the iterator must move on.
    int m_nMsgIndex = 0;
    // The play tick of the last position walked.
    int m_nLastTime = 0;
    std::vector<std::vector<CMidiNote*>> m_heldNotes;
    int m_nScrubPos = 0;
    int m_nScrubLow = 0;
    int m_nScrubHigh = 0;
    std::unique_ptr<int32_t[]> m_pNoteEnd;
};

} // namespace tv
