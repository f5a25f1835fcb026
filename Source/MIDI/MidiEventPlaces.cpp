/*
 * Takes a snapshot of where events lie (measure, offsets, durations, note-off) and moves them back
 * there. Items are built from a note's first piece, with the whole chain inside one item, and
 * everything is found again by id. Restore works in three steps: the items of each track, then the
 * order within measures, then the removal of bars appended since the snapshot. For that last step
 * KeepAppendedBars has to run after the change, on the snapshot taken before it. AppendBarsAgain
 * brings those bars back under their old ids, which must happen before events can be restored into
 * them.
 */
#include "MIDI/MidiEventPlaces.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"

#include <unordered_map>

namespace tv {

CMidiEventPlaces CMidiEventPlaces::OfDocument(const CMidi& midi)
{
    CMidiEventPlaces places;
    for (int p = 0; p < midi.GetPartCount(); ++p) {
        const CMidiPart* pPart = midi.GetPart(p);
        for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t)
            places.AddTrack(*pPart->GetTrack(t));
        // The count marks where later bars begin: with 8 bars now and 10 afterwards,
        // KeepAppendedBars takes the bars at index 8 and 9.
        places.m_barCounts.emplace_back(pPart->GetObjectId(), pPart->GetBarCount());
    }
    places.m_order = CMidiEventOrder::OfDocument(midi);
    return places;
}

CMidiEventPlaces CMidiEventPlaces::OfEvent(CMidiTrackEvent& event)
{
    CMidiEventPlaces places;
    // A piece or a note-off stands for its note.
    CMidiTrackEvent* pPlaced = &event;
    if (CMidiDurationEndEvent::Matches(event)) {
        if (auto* pStart = EventCast<CMidiNote>(static_cast<CMidiDurationEndEvent&>(event).GetStartEvent()))
            pPlaced = pStart;
    }
    pPlaced = pPlaced->GetFirstPiece();
    const CMidiTrack* pTrack = pPlaced->GetTrack();
    // An event without a track or part, or a note-off that led to no note, gives an empty
    // snapshot, and restoring that changes nothing.
    if (pTrack == nullptr || pTrack->GetPart() == nullptr || !IsPlaced(*pPlaced))
        return places;
    const CMidiPart* pPart = pTrack->GetPart();
    places.m_tracks.push_back(
        {pPart->GetObjectId(), pTrack->GetObjectId(), {ItemOf(*pPlaced)}, pTrack->GetEventsName()});
    places.m_barCounts.emplace_back(pPart->GetObjectId(), pPart->GetBarCount());
    places.m_order = CMidiEventOrder::OfEvent(*pPlaced);
    return places;
}

// True for the events that get an item of their own. Later pieces and note-offs are refused
// because ItemOf reaches them from the first piece; accepting them would record a note several
// times.
bool CMidiEventPlaces::IsPlaced(const CMidiTrackEvent& event)
{
    if (CMidiDurationEndEvent::Matches(event))
        return false;
    const auto* pNote = EventCast<CMidiNote>(&event);
    return pNote == nullptr || pNote->GetPrevPiece() == nullptr;
}

// Describes an event by plain values, so that two states can be compared with ==. A note split
// over three measures gives three pieces in chain order; any other event gives one piece with
// durations of 0. Measure id 0 stands for an event outside a measure.
CMidiEventPlaces::Item CMidiEventPlaces::ItemOf(const CMidiTrackEvent& event)
{
    const auto place = [](const CMidiTrackEvent& placed, int nPlayedDuration, int nWrittenDuration) {
        const CMidiMeasure* pMeasure = placed.GetMeasure();
        return Piece{placed.GetObjectId(),        pMeasure != nullptr ? pMeasure->GetObjectId() : 0,
                     placed.GetPlayedOffset(),    placed.GetWrittenOffset(),
                     nPlayedDuration,             nWrittenDuration};
    };
    Item item;
    const auto* pNote = EventCast<CMidiNote>(&event);
    if (pNote == nullptr) {
        item.pieces.push_back(place(event, 0, 0));
        return item;
    }
    const CMidiNote* pLast = pNote;
    for (const CMidiNote* pPiece = pNote; pPiece != nullptr; pPiece = pPiece->GetNextPiece()) {
        item.pieces.push_back(place(*pPiece, pPiece->GetPlayedDuration(), pPiece->GetWrittenDuration()));
        pLast = pPiece;
    }
    // The note-off is read from the last piece alone. Whether it names the first piece is kept as
    // a flag, since RestoreItem can set that pointer again from the note itself.
    if (const CMidiDurationEndEvent* pEnd = pLast->GetEndEvent()) {
        item.bEnd = true;
        item.nEndWrittenOffset = pEnd->GetWrittenOffset();
        item.bEndNamesNote = pEnd->GetFirstPieceOfNote() != nullptr;
    }
    return item;
}

void CMidiEventPlaces::AddTrack(const CMidiTrack& track)
{
    const CMidiPart* pPart = track.GetPart();
    if (pPart == nullptr)
        return;
    TrackItems kept{pPart->GetObjectId(), track.GetObjectId(), {}, track.GetEventsName()};
    for (int m = 0; m < track.GetMeasureCount(); ++m) {
        const CMidiMeasure* pMeasure = track.GetMeasureByIndex(m);
        for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
            if (IsPlaced(*pMeasure->GetEvent(i)))
                kept.items.push_back(ItemOf(*pMeasure->GetEvent(i)));
        }
    }
    m_tracks.push_back(std::move(kept));
}

void CMidiEventPlaces::KeepAppendedBars(const CMidi& midi)
{
    // Starting from an empty list lets the function be called again without listing a bar twice.
    m_appended.clear();
    for (const auto& [nPartId, nCount] : m_barCounts) {
        const CMidiPart* pPart = midi.FindPartById(nPartId);
        for (int i = nCount; pPart != nullptr && i < pPart->GetBarCount(); ++i) {
            const CMidiSystem* pBar = pPart->GetBarByIndex(i);
            AppendedBar appended{nPartId, pBar->GetObjectId(), {}};
            for (int t = 0; t < pPart->GetTrackCount(FALSE); ++t) {
                const CMidiTrack* pTrack = pPart->GetTrack(t);
                if (const CMidiMeasure* pMeasure = pBar->GetMeasureOfTrack(pTrack))
                    appended.measures.emplace_back(pTrack->GetObjectId(), pMeasure->GetObjectId());
            }
            m_appended.push_back(std::move(appended));
        }
    }
}

void CMidiEventPlaces::AppendBarsAgain(const CMidi& midi) const
{
    for (const AppendedBar& appended : m_appended) {
        CMidiPart* pPart = midi.FindPartById(appended.nPartId);
        // A bar that is still there is skipped, so a repeated call adds no second one.
        if (pPart == nullptr || pPart->FindBarById(appended.nBarId) != nullptr)
            continue;
        CMidiSystem* pBar = pPart->AddBar(appended.nBarId, pPart->GetBarCount(), FALSE);
        for (const auto& [nTrackId, nMeasureId] : appended.measures) {
            CMidiTrack* pTrack = pPart->FindTrackById(nTrackId);
            // The measure is new and empty but carries its old id, by which RestoreItem looks up
            // its targets. Its index is the number of the track's measures before the bar.
            if (pTrack != nullptr && pBar->GetMeasureOfTrack(pTrack) == nullptr)
                pTrack->InsertMeasure(pTrack->CountMeasuresBefore(pBar), std::make_unique<CMidiMeasure>(nMeasureId), pBar);
        }
    }
}

void CMidiEventPlaces::RemoveAppendedBars(const CMidi& midi) const
{
    // Backwards, so the bar appended last goes first.
    for (auto it = m_appended.rbegin(); it != m_appended.rend(); ++it) {
        CMidiPart* pPart = midi.FindPartById(it->nPartId);
        if (CMidiSystem* pBar = pPart != nullptr ? pPart->FindBarById(it->nBarId) : nullptr)
            pPart->RemoveBar(pBar, TRUE);
    }
}

void CMidiEventPlaces::Restore(const CMidi& midi) const
{
    for (const TrackItems& kept : m_tracks) {
        const CMidiPart* pPart = midi.FindPartById(kept.nPartId);
        CMidiTrack* pTrack = pPart != nullptr ? pPart->FindTrackById(kept.nTrackId) : nullptr;
        if (pTrack == nullptr)
            continue;
        // The track's events by id; an id held twice names none of them.
        std::unordered_map<int, CMidiTrackEvent*> events;
        // The map is filled before any event moves, because moving events while walking the
        // measures would shift the indices. It holds first pieces only; the pieces RestoreItem
        // deletes are later ones, so they are not in it.
        for (int m = 0; m < pTrack->GetMeasureCount(); ++m) {
            const CMidiMeasure* pMeasure = pTrack->GetMeasureByIndex(m);
            for (int i = 0; i < pMeasure->GetEventCount(); ++i) {
                CMidiTrackEvent* pEvent = pMeasure->GetEvent(i);
                if (IsPlaced(*pEvent) && !events.emplace(pEvent->GetObjectId(), pEvent).second)
                    events[pEvent->GetObjectId()] = nullptr;
            }
        }
        for (const Item& item : kept.items) {
            // Only the first piece's id is looked up, as later pieces may be gone or have been
            // made anew. An event that no longer exists is passed over.
            const auto found = events.find(item.pieces.front().nId);
            if (found != events.end() && found->second != nullptr)
                RestoreItem(*pTrack, *found->second, item);
        }
        // Each track-name event put back made its track read its name.
        pTrack->GiveBackEventsName(kept.name);
    }
    // The order comes after all items, since it acts only on measures that hold exactly the kept
    // events. The bars go last, when the restored events have left them.
    m_order.Restore(midi);
    RemoveAppendedBars(midi);
}

void CMidiEventPlaces::RestoreItem(CMidiTrack& track, CMidiTrackEvent& event, const Item& kept)
{
    // An event already in its kept state is not taken out and added again.
    if (ItemOf(event) == kept)
        return;
    // All target measures are looked up before anything is changed: if one is missing, the event
    // stays whole where it is.
    std::vector<CMidiMeasure*> measures;
    for (const Piece& piece : kept.pieces) {
        CMidiMeasure* pMeasure = track.FindMeasureById(piece.nMeasureId);
        if (pMeasure == nullptr)
            return;
        measures.push_back(pMeasure);
    }
    auto* pNote = EventCast<CMidiNote>(&event);
    if (pNote == nullptr) {
        const Piece& piece = kept.pieces.front();
        CMidiMeasure* pFrom = event.GetMeasure();
        // Within the same measure new offsets are enough, and the event keeps its owner.
        if (pFrom == measures.front()) {
            event.SetOffsets(piece.nPlayedOffset, piece.nWrittenOffset);
            return;
        }
        std::unique_ptr<CMidiTrackEvent> pOwned = pFrom->RemoveEvent(&event, FALSE);
        event.SetOffsets(piece.nPlayedOffset, piece.nWrittenOffset);
        // Into this very measure: a tempo stays in its own track.
        measures.front()->AddEventHere(std::move(pOwned));
        return;
    }
    std::vector<CMidiNote*> chain;
    // The last check before the first change, as every piece needs a measure to be removed from.
    for (CMidiNote* pPiece = pNote; pPiece != nullptr; pPiece = pPiece->GetNextPiece()) {
        if (pPiece->GetMeasure() == nullptr)
            return;
        chain.push_back(pPiece);
    }
    // Every piece leaves its measure, the note-off with the last one; pieces
    // past the kept ones go, missing ones are made as a split makes them.
    std::vector<std::unique_ptr<CMidiTrackEvent>> owned;
    // From here owned[i] owns chain[i], so both lists must grow and shrink together.
    for (CMidiNote* pPiece : chain)
        owned.push_back(pPiece->GetMeasure()->RemoveEvent(pPiece, FALSE));
    // With three pieces present and two kept, the third is destroyed here. Working from the end
    // spares the first piece, which pNote and the caller's map point to.
    while (chain.size() > kept.pieces.size()) {
        owned.pop_back();
        chain.pop_back();
    }
    while (chain.size() < kept.pieces.size()) {
        // chain.size() is the index of the next missing piece: with one present and three kept,
        // pieces 1 and 2 are made, each from the one before it. They take the kept ids, so that
        // the item compares equal afterwards.
        auto pMade = std::make_unique<CMidiNote>(kept.pieces[chain.size()].nId, *chain.back());
        pMade->SetInstrumentCounted(pNote->GetInstrument());
        pMade->SetPrevPiece(chain.back());
        chain.push_back(pMade.get());
        owned.push_back(std::move(pMade));
    }
    // Offsets and durations are set while the pieces are outside any measure, so AddEventHere
    // receives them with their final values.
    for (size_t i = 0; i < chain.size(); ++i) {
        const Piece& piece = kept.pieces[i];
        chain[i]->SetOffsets(piece.nPlayedOffset, piece.nWrittenOffset);
        chain[i]->SetDurations(piece.nPlayedDuration, piece.nWrittenDuration);
    }
    // From the last piece, which makes the note-off in its own measure.
    for (size_t i = chain.size(); i-- > 0;)
        measures[i]->AddEventHere(std::move(owned[i]));
    // Fetched only now, because adding the last piece may have made a new note-off, whose own
    // values the kept ones replace.
    CMidiDurationEndEvent* pEnd = chain.back()->GetEndEvent();
    if (pEnd != nullptr && kept.bEnd) {
        pEnd->SetWrittenOffset(kept.nEndWrittenOffset);
        pEnd->SetFirstPieceOfNote(kept.bEndNamesNote ? pNote : nullptr);
    }
}

} // namespace tv
