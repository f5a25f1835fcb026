#pragma once
// Playback groups of notes that a score symbol joins: the notes under a
// slur, the trilled notes, the rolled chord of an arpeggio. Each is the
// MIDI partner of its symbol and holds the heads whose notes it shapes;
// what it plays comes with the sequencer.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/MidiSyncObject.h"

#include <vector>

namespace tv {

class CNoteBaseChunk;

class CMidiNoteGroup : public CMidiSyncObject {
public:
    // A head once only.
    void AddNote(const CNoteBaseChunk* pNote);
    void RemoveNote(const CNoteBaseChunk* pNote);
    void Clear();
    BOOL Contains(const CNoteBaseChunk* pNote) const;
    const std::vector<const CNoteBaseChunk*>& GetNotes() const { return m_notes; }
    // The group's events must be made again.
    void Refresh() { ++m_nRefreshCount; }
    int GetRefreshCount() const { return m_nRefreshCount; }

private:
    std::vector<const CNoteBaseChunk*> m_notes;
    int m_nRefreshCount = 0;
};

// Lengthens its notes by the slur's extend duration.
class CMidiSlur : public CMidiNoteGroup {
public:
    // -1: all voices.
    explicit CMidiSlur(int nVoice) : m_nVoice(nVoice) {}
    int GetVoice() const { return m_nVoice; }

private:
    int m_nVoice;
};

// Plays its notes as alternations at the trill's permutation level.
class CMidiTrill : public CMidiNoteGroup {
public:
    explicit CMidiTrill(int nVoice) : m_nVoice(nVoice) {}
    int GetVoice() const { return m_nVoice; }

private:
    int m_nVoice;
};

// Plays its notes rolled over spread / 128 of the time to the end of the
// chord's shortest note.
class CMidiArpeggio : public CMidiNoteGroup {
};

} // namespace tv
