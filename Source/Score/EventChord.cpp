/*
 * Collects the notes of one event into groups by MIDI key as they arrive, in no key order, so Sort
 * has to run after the last AddNote before a reader may rely on the order.
 */
#include "Score/EventChord.h"

#include "Score/DurationChunk.h"
#include "Score/NoteChunk.h"

#include <algorithm>

namespace tv {

void EventChord::AddNote(CNoteBaseChunk* pNote)
{
    if (pNote == nullptr)
        return;
    const int nKey = pNote->GetMidiKey(FALSE);
    const auto it = std::find_if(m_groups.begin(), m_groups.end(),
                                 [nKey](const KeyGroup& group) { return group.nKey == nKey; });
    if (it != m_groups.end())
        it->notes.push_back(pNote);
    else
        m_groups.push_back({nKey, {pNote}});
}

void EventChord::Sort()
{
    std::stable_sort(m_groups.begin(), m_groups.end(),
                     [](const KeyGroup& a, const KeyGroup& b) { return a.nKey < b.nKey; });
    // The shortest note leads: the greater value code, then fewer dots.
    const auto leads = [](const CNoteBaseChunk* pA, const CNoteBaseChunk* pB) {
        // A note without a stem counts as value code 0 with no dots instead of being skipped.
        // Notes with codes 2, 3 with one dot, and 3 undotted end up as 3 undotted, 3 dotted, 2.
        const CDurationChunk* pStemA = pA->GetStem();
        const CDurationChunk* pStemB = pB->GetStem();
        const int nValueA = pStemA != nullptr ? pStemA->GetNoteValue() : 0;
        const int nValueB = pStemB != nullptr ? pStemB->GetNoteValue() : 0;
        if (nValueA != nValueB)
            return nValueA > nValueB;
        const int nDotsA = pStemA != nullptr ? pStemA->GetDots() : 0;
        const int nDotsB = pStemB != nullptr ? pStemB->GetDots() : 0;
        return nDotsA < nDotsB;
    };
    for (KeyGroup& group : m_groups)
        std::stable_sort(group.notes.begin(), group.notes.end(), leads);
}

} // namespace tv
