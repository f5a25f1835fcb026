#pragma once
// Where some events lie: each event's measure and offsets, a note with every
// tied piece's measure, offsets and lengths and its note-off's written
// offset, the order of the measures that hold them, and the names of their
// tracks, which a track-name event re-placed may change. Re-placing events
// by their ticks cannot bring back an event that lay past its bar's end (a
// meter change shrinks a bar under its events, a move keeps a note whole),
// so the undo atoms of re-placing edits take the places before and put them
// back instead of re-placing by tick.

#include "Mac/MacMFC/String.h"
#include "MIDI/MidiEventOrder.h"

#include <optional>
#include <utility>
#include <vector>

namespace tv {

class CMidi;
class CMidiTrack;
class CMidiTrackEvent;

class CMidiEventPlaces {
public:
    // Every event of the document.
    static CMidiEventPlaces OfDocument(const CMidi& midi);
    // The event, a note with all its pieces.
    static CMidiEventPlaces OfEvent(CMidiTrackEvent& event);

    // After the edit: the bars it appended to reach ticks past the last
    // bar (re-placing appends them without undo).
    void KeepAppendedBars(const CMidi& midi);
    // Before the edit is made again (a redo): the bars it appended the last
    // time, under their ids and with their measures, so that it appends none
    // of its own.
    void AppendBarsAgain(const CMidi& midi) const;

    // Puts every kept event that is still in its track back into its kept
    // measure at its kept offsets, a note with the kept pieces (made or
    // deleted as needed) and lengths, gives each track its kept name back,
    // then each kept measure's order, and takes the appended bars away
    // again. An event whose kept measures are gone stays where it is.
    void Restore(const CMidi& midi) const;

private:
    struct Piece {
        int nId;
        int nMeasureId;
        int nPlayedOffset;
        int nWrittenOffset;
        int nPlayedDuration;
        int nWrittenDuration;
        bool operator==(const Piece&) const = default;
    };
    // An event, or a note with its pieces in chain order.
    struct Item {
        std::vector<Piece> pieces;
        // The last piece's note-off: whether there is one, its written
        // offset, and whether it names the note as the first piece.
        bool bEnd = false;
        int nEndWrittenOffset = 0;
        bool bEndNamesNote = false;
        bool operator==(const Item&) const = default;
    };
    struct TrackItems {
        int nPartId;
        int nTrackId;
        std::vector<Item> items;
        // CMidiTrack::GetEventsName.
        std::optional<CString> name;
    };
    // A bar the edit appended, with the ids of its measures by track.
    struct AppendedBar {
        int nPartId;
        int nBarId;
        std::vector<std::pair<int, int>> measures;
    };

    // Events that stand for themselves: no note-off, no later piece.
    static bool IsPlaced(const CMidiTrackEvent& event);
    static Item ItemOf(const CMidiTrackEvent& event);
    void AddTrack(const CMidiTrack& track);
    static void RestoreItem(CMidiTrack& track, CMidiTrackEvent& event, const Item& kept);
    void RemoveAppendedBars(const CMidi& midi) const;

    std::vector<TrackItems> m_tracks;
    CMidiEventOrder m_order;
    // Each part's bar count before the edit, by part id.
    std::vector<std::pair<int, int>> m_barCounts;
    std::vector<AppendedBar> m_appended;
};

} // namespace tv
