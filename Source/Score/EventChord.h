#pragma once
// The notes of one vertical event grouped by sounding key, for comparing a
// tablature staff with the notation staff above it. Each group holds one
// MIDI key (a tied note counts with the key its tie starts from) and the
// notes of that key; groups run from the lowest key up, and within a group
// the note of the shorter written value (then of fewer dots) comes first.

#include <vector>

namespace tv {

class CNoteBaseChunk;
class CVerticalEventChunk;

class EventChord {
public:
    struct KeyGroup {
        int nKey = 0;
        std::vector<CNoteBaseChunk*> notes;
    };

    explicit EventChord(CVerticalEventChunk* pEvent) : m_pEvent(pEvent) {}

    // The note joins the group of its key, or opens a new one at the end.
    void AddNote(CNoteBaseChunk* pNote);
    // Groups by key, notes by value code (greater first) and dots (fewer
    // first); both stable.
    void Sort();

    CVerticalEventChunk* GetEvent() const { return m_pEvent; }
    const std::vector<KeyGroup>& GetGroups() const { return m_groups; }
    int GetGroupCount() const { return static_cast<int>(m_groups.size()); }
    // The chord of the other staff this one was matched with; null before.
    EventChord* GetPartner() const { return m_pPartner; }
    void SetPartner(EventChord* pPartner) { m_pPartner = pPartner; }

private:
    CVerticalEventChunk* m_pEvent;
    std::vector<KeyGroup> m_groups;
    EventChord* m_pPartner = nullptr;
};

} // namespace tv
