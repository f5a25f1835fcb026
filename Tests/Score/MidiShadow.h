#pragma once
// A MIDI part beside a test grid, for the tests of what note groups the
// chunks make: a track per staff and a bar per system, each score measure
// linked to its MIDI measure, and a MIDI note for every head on request.

#include "../MIDI/MidiTestModel.h"
#include "MIDI/MidiNoteGroup.h"
#include "ScoreTestModel.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace tv::scoretest {

class MidiShadow {
public:
    // Grid: anything with Measure(staff, system).
    template <typename Grid>
    MidiShadow(Grid& grid, int nStaves, int nSystems)
        : m_measure([&grid](int s, int k) { return grid.Measure(s, k); }), m_nStaves(nStaves), m_nSystems(nSystems)
    {
        CMidiPart* pPart = doc.midi.AddPart(0);
        for (int s = 0; s < nStaves; ++s)
            pPart->AppendTrack(std::make_unique<CMidiTrack>(doc.midi.NextObjectId(), FALSE));
        for (int k = 0; k < nSystems; ++k)
            pPart->AppendBar(TRUE);
        for (int s = 0; s < nStaves; ++s)
            for (int k = 0; k < nSystems; ++k)
                grid.Measure(s, k)->SyncWith(pPart->GetTrack(s + 1)->GetMeasureByIndex(k));
    }

    // Every head of the grid without a MIDI note gets one at its event's
    // place, in head order.
    void LinkHeads()
    {
        for (int s = 0; s < m_nStaves; ++s)
            for (int k = 0; k < m_nSystems; ++k)
                LinkHeadsOf(*m_measure(s, k));
    }

    midi_test::MidiOnlyDocument doc;

private:
    void LinkHeadsOf(const CMeasure& measure)
    {
        CMidiMeasure* pMidiMeasure = measure.GetMidiMeasure();
        for (const auto& pChunk : measure.GetChunks()) {
            const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
            if (pEvent == nullptr)
                continue;
            for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
                const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
                if (pVoice == nullptr)
                    continue;
                std::vector<CNoteBaseChunk*> heads;
                pVoice->CollectNoteHeads(heads);
                for (CNoteBaseChunk* pHead : heads) {
                    if (pHead->GetMidiNote() != nullptr)
                        continue;
                    // Sixteen units to the tick keep the events' order.
                    auto pNote = std::make_unique<CMidiNote>(doc.midi.NextObjectId(), pHead->GetMidiKey(TRUE), 80,
                                                             pEvent->GetPosition() / 16, 10);
                    static_cast<CMidiNote*>(pMidiMeasure->AddEvent(std::move(pNote)))->SyncWithChunk(pHead);
                }
            }
        }
    }

    std::function<CMeasure*(int, int)> m_measure;
    int m_nStaves;
    int m_nSystems;
};

// The heads whose MIDI notes the group holds, in the group's order.
inline std::vector<const CNoteBaseChunk*> HeldHeads(const CMidiNoteGroup& group)
{
    std::vector<const CNoteBaseChunk*> heads;
    for (const CMidiTrackEvent* pEvent : group.GetEvents())
        if (const auto* pNote = dynamic_cast<const CMidiNote*>(pEvent))
            heads.push_back(pNote->GetNoteChunk());
    return heads;
}

inline BOOL HoldsHead(const CMidiNoteGroup& group, const CNoteBaseChunk* pHead)
{
    const std::vector<const CNoteBaseChunk*> heads = HeldHeads(group);
    return std::find(heads.begin(), heads.end(), pHead) != heads.end();
}

} // namespace tv::scoretest
