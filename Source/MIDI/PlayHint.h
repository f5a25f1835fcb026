#pragma once
// The view hints of playback: a note that starts or stops sounding (hint 1,
// to all views of the document) and the play position (hint 2, to the MIDI
// views while playing and to all views when playback stops). They live on
// the stack of the call that sends them.

#include "Mac/MacMFC/Object.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiPlayFeeder.h"

#include <vector>

namespace tv {

class CMidi;
class CMidiPart;
class CNoteBaseChunk;

class CPlayHighlight : public CObject {
public:
    static constexpr int HINT = 1;

    CPlayHighlight(const tagPlayCursor& cursor, CMidiTrackEvent* pEvent, CNoteBaseChunk* pNoteChunk, BOOL bOn)
        : m_cursor(cursor), m_pEvent(pEvent), m_pNoteChunk(pNoteChunk), m_bOn(bOn)
    {
    }

    const tagPlayCursor& GetCursor() const { return m_cursor; }
    // A note-off's note-on partner.
    CMidiTrackEvent* GetEvent() const { return m_pEvent; }
    // The score head of the first piece of the note's tie chain; null for
    // an event that is no note.
    CNoteBaseChunk* GetNoteChunk() const { return m_pNoteChunk; }
    BOOL IsOn() const { return m_bOn; }

private:
    tagPlayCursor m_cursor;
    CMidiTrackEvent* m_pEvent;
    CNoteBaseChunk* m_pNoteChunk;
    BOOL m_bOn;
};

class CPlayTimeHint : public CMidiHint {
public:
    static constexpr int HINT = 2;

    CPlayTimeHint(CMidi* pMidi, std::vector<int> partPositions, int nPlayTick, int nPlaying, BOOL bScrub,
                  BOOL bForward)
        : CMidiHint(HINT), m_pMidi(pMidi), m_partPositions(std::move(partPositions)), m_nPlayTick(nPlayTick),
          m_nPlaying(nPlaying), m_bScrub(bScrub), m_bForward(bForward)
    {
    }

    CMidi* GetMidi() const { return m_pMidi; }
    // The part's score position; -1 for no part.
    int GetPartPosition(const CMidiPart* pPart) const;
    int GetPlayTick() const { return m_nPlayTick; }
    // 1 while playing, 0 in the hint sent on stop.
    int GetPlaying() const { return m_nPlaying; }
    BOOL IsScrub() const { return m_bScrub; }
    BOOL IsForward() const { return m_bForward; }

private:
    CMidi* m_pMidi;
    std::vector<int> m_partPositions;
    int m_nPlayTick;
    int m_nPlaying;
    BOOL m_bScrub;
    BOOL m_bForward;
};

} // namespace tv
