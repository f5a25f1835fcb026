/*
 * Writes down the sequence of events in a measure as a list of keys and later sorts the same
 * measure by that list. Both factory functions feed measures to Add, which turns events into keys
 * through KeyOf; Restore computes the keys of the present events afresh and matches them with the
 * kept ones. Parts, tracks and measures are held by id and not by pointer, so a snapshot outlives
 * objects that are deleted and made again under their old ids. A measure is either put fully in
 * order or left as it is.
 */
#include "MIDI/MidiEventOrder.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiEvent.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"

#include <algorithm>

namespace tv {

namespace {

// The note a piece or note-off belongs to, with the piece's place in it.
std::pair<const CMidiNote*, int> NoteAndPiece(const CMidiNote* pPiece)
{
    // The third piece of a chain steps back twice and gives the first piece with 2; an unsplit
    // note gives itself with 0.
    int nPlace = 0;
    while (pPiece->GetPrevPiece() != nullptr) {
        pPiece = pPiece->GetPrevPiece();
        ++nPlace;
    }
    return {pPiece, nPlace};
}

} // namespace

CMidiEventOrder CMidiEventOrder::OfDocument(const CMidi& midi)
{
    CMidiEventOrder order;
    for (int p = 0; p < midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = midi.GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
            const CMidiTrack* pTrack = pPart->GetTrack(t);
            for (int m = 0; m < pTrack->GetMeasureCount(); ++m)
                order.Add(*pTrack->GetMeasureByIndex(m));
        }
    }
    return order;
}

CMidiEventOrder CMidiEventOrder::OfEvent(CMidiTrackEvent& event)
{
    CMidiEventOrder order;
    std::vector<const CMidiMeasure*> measures;
    const auto add = [&](const CMidiTrackEvent* pEvent) {
        const CMidiMeasure* pMeasure = pEvent != nullptr ? pEvent->GetMeasure() : nullptr;
        if (pMeasure != nullptr && std::find(measures.begin(), measures.end(), pMeasure) == measures.end())
            measures.push_back(pMeasure);
    };
    add(&event);
    // A split note can touch several measures, so the walk starts at the first piece whichever
    // piece was passed in.
    if (auto* pNote = EventCast<CMidiNote>(&event)) {
        for (const CMidiNote* pPiece = pNote->GetFirstTiedPiece(); pPiece != nullptr; pPiece = pPiece->GetNextPiece()) {
            add(pPiece);
            add(pPiece->GetEndEvent());
        }
    }
    for (const CMidiMeasure* pMeasure : measures)
        order.Add(*pMeasure);
    return order;
}

CMidiEventOrder::Key CMidiEventOrder::KeyOf(const CMidiTrackEvent& event)
{
    if (const auto* pNote = EventCast<CMidiNote>(&event)) {
        const auto [pFirst, nPlace] = NoteAndPiece(pNote);
        return {pFirst->GetObjectId(), nPlace, 0};
    }
    // A note-off borrows the key of the piece it ends: note 40 in two pieces gives {40, 0, 0} and
    // {40, 1, 0}, and the note-off of the second piece {40, 1, 1}.
    if (CMidiDurationEndEvent::Matches(event)) {
        const auto& end = static_cast<const CMidiDurationEndEvent&>(event);
        if (const auto* pStart = EventCast<CMidiNote>(end.GetStartEvent())) {
            const auto [pFirst, nPlace] = NoteAndPiece(pStart);
            return {pFirst->GetObjectId(), nPlace, 1};
        }
    }
    return {event.GetObjectId(), 0, 0};
}

void CMidiEventOrder::Add(const CMidiMeasure& measure)
{
    const CMidiTrack* pTrack = measure.GetTrack();
    const CMidiPart* pPart = pTrack != nullptr ? pTrack->GetPart() : nullptr;
    // Restore reaches a measure through its part and track, so one without them is not kept.
    if (pPart == nullptr)
        return;
    MeasureOrder order{pPart->GetObjectId(), pTrack->GetObjectId(), measure.GetObjectId(), {}};
    for (int i = 0; i < measure.GetEventCount(); ++i)
        order.keys.push_back(KeyOf(*measure.GetEvent(i)));
    m_measures.push_back(std::move(order));
}

void CMidiEventOrder::Restore(const CMidi& midi) const
{
    for (const MeasureOrder& kept : m_measures) {
        const CMidiPart* pPart = midi.FindPartById(kept.nPartId);
        const CMidiTrack* pTrack = pPart != nullptr ? pPart->FindTrackById(kept.nTrackId) : nullptr;
        CMidiMeasure* pMeasure = pTrack != nullptr ? pTrack->FindMeasureById(kept.nMeasureId) : nullptr;
        if (pMeasure == nullptr || pMeasure->GetEventCount() != static_cast<int>(kept.keys.size()))
            continue;
        std::vector<std::pair<Key, CMidiTrackEvent*>> events;
        for (int i = 0; i < pMeasure->GetEventCount(); ++i)
            events.emplace_back(KeyOf(*pMeasure->GetEvent(i)), pMeasure->GetEvent(i));
        std::vector<CMidiTrackEvent*> wanted;
        for (const Key& key : kept.keys) {
            // A matched entry is erased, so no event is taken twice; a key without a match leaves
            // the list short and the measure untouched.
            const auto it = std::find_if(events.begin(), events.end(), [&](const auto& entry) { return entry.first == key; });
            if (it == events.end())
                break;
            wanted.push_back(it->second);
            events.erase(it);
        }
        if (wanted.size() != kept.keys.size())
            continue;
        // Filling from index 0 upwards leaves the places already filled alone: B, C, A becomes A,
        // B, C with the first move.
        for (size_t i = 0; i < wanted.size(); ++i)
            pMeasure->MoveEventToIndex(wanted[i], static_cast<int>(i));
    }
}

} // namespace tv
