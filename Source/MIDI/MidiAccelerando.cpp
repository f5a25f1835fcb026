/*
 * Turns a tempo line of the score into a staircase of tempo events, about ten steps long, on the
 * first track. Render handles one bar per call: it finds the tempo in force before the line,
 * reuses the events the group already has in that bar, adds missing ones and deletes the surplus.
 * The list of added events is the state kept between calls, and CollectMeasures decides which
 * measures may keep theirs.
 */
#include "MIDI/MidiAccelerando.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Score/TempoChunk.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tv {

namespace {

CMidiMeasure* FirstTrackMeasureOf(const CMidiMeasure* pMeasure)
{
    return pMeasure != nullptr && pMeasure->GetBar() != nullptr ? pMeasure->GetBar()->GetFirstMeasure() : nullptr;
}

} // namespace

// The tempos lie in the first track even when the group's notes are on another, so those measures
// count as the group's too; otherwise DeleteOutside would not spare them. The copy is iterated
// because push_back may reallocate the vector.
void CMidiAccelerando::CollectMeasures(std::vector<CMidiMeasure*>& measures) const
{
    CMidiNoteGroup::CollectMeasures(measures);
    const std::vector<CMidiMeasure*> own(measures);
    for (const CMidiMeasure* pMeasure : own) {
        CMidiMeasure* pFirst = FirstTrackMeasureOf(pMeasure);
        if (pFirst != nullptr && std::find(measures.begin(), measures.end(), pFirst) == measures.end())
            measures.push_back(pFirst);
    }
}

// Skips the group's own tempos, or a second Render would scale from its own earlier output.
int CMidiAccelerando::FindBaseTempo(const CMidiTrack& track, int nTick) const
{
    const CMidiTrackEvent* pEvent = track.FindEventBefore(nTick + 1, CMidiTrackEvent::statusMeta, CMidiTrackEvent::META_TEMPO);
    while (pEvent != nullptr && pEvent->GetNoteGroup() == this)
        pEvent = track.FindPrevEvent(pEvent, CMidiTrackEvent::statusMeta, CMidiTrackEvent::META_TEMPO);
    if (const auto* pTempo = EventCast<CMidiTempo>(pEvent))
        return pTempo->GetMicrosecondsPerQuarter();
    const CMidi* pMidi = track.GetMidi();
    return pMidi != nullptr ? pMidi->GetFirstTempoMicroseconds() : CMidiTempo::DEFAULT_MICROSECONDS;
}

void CMidiAccelerando::Render(CMidiMeasure* pMeasure)
{
    const auto* pLine = TagCast<CTempoChunkData>(GetScorePartner());
    CMidiMeasure* pFirst = FirstTrackMeasureOf(pMeasure);
    if (pLine == nullptr || pFirst == nullptr || pFirst->GetTrack() == nullptr) {
        DeleteAll();
        return;
    }
    CMidiTrack& track = *pFirst->GetTrack();
    List& added = GetAdded();
    // Indexes, not iterators, since the insert below invalidates iterators.
    auto nNext = static_cast<size_t>(FindFirstAddedInMeasure(added, pFirst) - added.begin());
    auto nEnd = static_cast<size_t>(FindEndOfAddedRun(added, pFirst) - added.begin());

    const int nFrom = pLine->GetStartTick();
    const int nTo = pLine->GetEndTick();
    const int nSpan = nTo - nFrom;
    const int nBase = nFrom < nTo ? FindBaseTempo(track, nFrom) : 0;
    // Steps are computed in whole beats a minute; nBase stays in microseconds so that the last
    // step restores it without rounding.
    const int nBpm = CMidiTempo::Convert(nBase);
    const int nStartBpm = nBpm * pLine->GetBeginValue() / 100;
    const int nDelta = nBpm * pLine->GetEndValue() / 100 - nStartBpm;
    const int nStep = nSpan / 10;
    if (nFrom < nTo && nStep > 0 && nDelta != 0) {
        const int nBarStart = pFirst->GetStartTick();
        const int nBarEnd = nBarStart + pFirst->GetLength();
        int nTick = nFrom;
        // Backs up to the last step at or before the bar start. From 0 with step 48, a bar at 480
        // gives 480, then 528 as its first step; 480 itself falls to the bar before.
        if (nFrom < nBarStart)
            nTick = nBarStart - (nBarStart - nFrom) % nStep;
        nTick += nStep;
        // One step short of the span, so the full change is reached before the closing step. Span
        // 480, 120 to 180: tick 48 gives 48 * 60 / 432 = 6, so 126; tick 432 gives 180.
        const std::int64_t nDivisor = nSpan - nStep;
        std::int64_t nGrowth = static_cast<std::int64_t>(nTick - nFrom) * nDelta;
        CMidiTempo* pLast = nullptr;
        while (nTick <= nTo && nTick <= nBarEnd) {
            CMidiTempo* pTempo = nullptr;
            if (nNext < nEnd) {
                pTempo = static_cast<CMidiTempo*>(added[nNext]);
            } else {
                CMidi* pMidi = track.GetMidi();
                auto pNew = std::make_unique<CMidiTempo>(pMidi != nullptr ? pMidi->NextObjectId() : 0);
                pTempo = pNew.get();
                std::unique_ptr<CMidiTrackEvent> pEvent = std::move(pNew);
                if (!track.PlaceNewEvent(pEvent, nTick, TRUE))
                    break;
                added.insert(added.begin() + static_cast<std::ptrdiff_t>(nNext), pTempo);
                ++nEnd;
            }
            ++nNext;
            pTempo->SetNoteGroup(this);
            pTempo->SetBpm(static_cast<int>(nGrowth / nDivisor) + nStartBpm);
            track.PlaceEvent(pTempo, nTick, TRUE);
            pLast = pTempo;
            nTick += nStep;
            nGrowth += static_cast<std::int64_t>(nStep) * nDelta;
        }
        // The line ends in this bar: its last step gives the tempo back.
        if (pLast != nullptr && nBarEnd >= nTo)
            pLast->SetMicrosecondsPerQuarter(nBase);
    }
    // Drops what this bar no longer needs, which is its whole run when the line is too short or
    // changes nothing.
    DeleteRange(added.begin() + static_cast<std::ptrdiff_t>(nNext), added.begin() + static_cast<std::ptrdiff_t>(nEnd));
    std::vector<CMidiMeasure*> measures;
    CollectMeasures(measures);
    DeleteOutside(measures);
}

} // namespace tv
