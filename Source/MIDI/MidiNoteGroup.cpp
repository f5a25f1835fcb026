#include "MIDI/MidiNoteGroup.h"

#include <algorithm>

namespace tv {

void CMidiNoteGroup::AddNote(const CNoteBaseChunk* pNote)
{
    if (pNote != nullptr && !Contains(pNote))
        m_notes.push_back(pNote);
}

void CMidiNoteGroup::RemoveNote(const CNoteBaseChunk* pNote)
{
    m_notes.erase(std::remove(m_notes.begin(), m_notes.end(), pNote), m_notes.end());
}

void CMidiNoteGroup::Clear()
{
    m_notes.clear();
}

BOOL CMidiNoteGroup::Contains(const CNoteBaseChunk* pNote) const
{
    return std::find(m_notes.begin(), m_notes.end(), pNote) != m_notes.end();
}

} // namespace tv
