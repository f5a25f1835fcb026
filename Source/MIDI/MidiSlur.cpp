/*
 * Renders a slur by stretching the played lengths of its notes within one measure. The group's
 * latest note end is found first and caps the new lengths. Pieces that arise from a stretched note
 * are then adopted into the group, so that RemoveEvent can delete them again.
 */
#include "MIDI/MidiSlur.h"

#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "Score/SlurChunk.h"

#include <algorithm>

namespace tv {

BOOL CMidiSlur::RemoveEvent(CMidiTrackEvent* pEvent)
{
    // The measure is read before the base class takes the event out, so the clean-up does not
    // depend on the state the event is left in.
    CMidiMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
    const BOOL bResult = CMidiNoteGroup::RemoveEvent(pEvent);
    if (pMeasure != nullptr)
        DeleteInMeasure(pMeasure, TRUE);
    return bResult;
}

void CMidiSlur::Render(CMidiMeasure* pMeasure)
{
    const auto* pSlur = TagCast<CSlurChunkData>(GetScorePartner());
    if (pSlur == nullptr)
        return;
    const int nPercent = pSlur->GetExtendDuration();
    const BOOL bLengthen = !pSlur->IsExtendDurationOff();
    int nEnd = 0;
    for (const CMidiTrackEvent* pEvent : GetEvents())
        if (const auto* pNote = EventCast<CMidiNote>(pEvent))
            nEnd = std::max(nEnd, pNote->GetAbsoluteTime() + pNote->GetPlayedDuration());
    // The loop runs over a copy, since adopting tied pieces may change the group's own list.
    for (CMidiTrackEvent* pEvent : std::vector<CMidiTrackEvent*>(GetEvents())) {
        auto* pNote = EventCast<CMidiNote>(pEvent);
        if (pNote == nullptr || pNote->GetMeasure() != pMeasure || pNote->GetNextPiece() != nullptr)
            continue;
        int nLength = pNote->GetPlayedDuration();
        if (bLengthen)
            nLength += nPercent * nLength / 100;
        const int nStart = pNote->GetAbsoluteTime();
        // With 20 percent, a note of 480 ticks at 960 would get 576 and end at 1536; if the slur
        // ends at 1500 it gets 540.
        if (nStart + nLength > nEnd)
            nLength = nEnd - nStart;
        if (nLength > 0)
            SetPlayedLength(*pNote, nLength);
        AdoptTiedPieces(*pNote, *this);
    }
    SortAdded();
}

} // namespace tv
