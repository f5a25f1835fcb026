/*
 * Ramps the velocities of a group's notes in a straight line from the group's first event to its
 * last, one measure per call. The two end values come from the score partner; without one, or when
 * both are equal, the notes are left alone.
 */
#include "MIDI/MidiCrescendo.h"

#include "MIDI/MidiEvent.h"
#include "MIDI/MidiNote.h"
#include "Score/DynamicCommonChunk.h"

namespace tv {

void CMidiCrescendo::Render(CMidiMeasure* pMeasure)
{
    const auto* pData = TagCast<CDynamicCommonChunkData>(GetScorePartner());
    const std::vector<CMidiTrackEvent*>& events = GetEvents();
    if (pData == nullptr || events.empty())
        return;
    const int nFrom = pData->GetBeginVelocity();
    const int nTo = pData->GetEndVelocity();
    if (nFrom == nTo)
        return;
    const int nFirst = events.front()->GetAbsoluteTime();
    const int nSpan = events.back()->GetAbsoluteTime() - nFirst;
    for (CMidiTrackEvent* pEvent : events) {
        auto* pNote = EventCast<CMidiNote>(pEvent);
        if (pNote == nullptr || pNote->GetMeasure() != pMeasure)
            continue;
        int nVelocity = nFrom;
        // Multiplying before dividing keeps the integer ramp from collapsing to 0: from 40 to 80
        // over 960 ticks, a note at 480 gets 40 + 480 * 40 / 960 = 60. With no span, the begin
        // velocity holds.
        if (nSpan > 0)
            nVelocity += (pNote->GetAbsoluteTime() - nFirst) * (nTo - nFrom) / nSpan;
        nVelocity = ClampMidiData(nVelocity);
        pNote->SetVelocities(nVelocity, nVelocity, FALSE);
        pNote->SetOffVelocities(nVelocity, nVelocity, FALSE);
    }
}

} // namespace tv
