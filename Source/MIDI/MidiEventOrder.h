#pragma once
// The order of the events in some measures, kept by keys that survive the
// re-placing of notes: re-placing may delete the later pieces of a split
// note and make new ones, so a piece and a note-off are known by their
// note's first piece and their place in its chain, every other event by its
// id. Undo atoms that re-place events take it before and put it back after
// re-placing, since the placement itself cannot tell the order of events at
// one tick.

#include <tuple>
#include <vector>

namespace tv {

class CMidi;
class CMidiMeasure;
class CMidiTrackEvent;

class CMidiEventOrder {
public:
    // Every measure of the document.
    static CMidiEventOrder OfDocument(const CMidi& midi);
    // The measures that hold the event, and for a note every piece and its
    // note-off.
    static CMidiEventOrder OfEvent(CMidiTrackEvent& event);

    bool IsEmpty() const { return m_measures.empty(); }
    // Puts each measure's events back into the kept order where the measure
    // still holds exactly the kept events.
    void Restore(const CMidi& midi) const;

    bool operator==(const CMidiEventOrder&) const = default;

private:
    // First piece's or event's id, place in the chain, 1 for a note-off.
    using Key = std::tuple<int, int, int>;
    struct MeasureOrder {
        int nPartId;
        int nTrackId;
        int nMeasureId;
        std::vector<Key> keys;
        bool operator==(const MeasureOrder&) const = default;
    };

    void Add(const CMidiMeasure& measure);
    static Key KeyOf(const CMidiTrackEvent& event);

    std::vector<MeasureOrder> m_measures;
};

} // namespace tv
