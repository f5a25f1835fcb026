#pragma once
// Note groups: the MIDI partners of the notation items that change how
// notes play (marks of a stem, slurs, hairpins, tempo lines, ornaments,
// arpeggios, playback styles). A group holds the MIDI notes it acts on,
// registers with every measure they lie in and renders itself into one
// measure at a time. Attaching a note and registering a measure are each
// one link kept on both sides; either side may start it.

#include "MIDI/MidiObject.h"
#include "MIDI/MidiTrackEvent.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <vector>

namespace tv {

class CDurationChunk;
class CMidiMeasure;
class CMidiNote;
class CMidiTrackEvent;
class CNoteChunk;
class CStemChunk;

class CMidiNoteGroup : public CMidiObject {
public:
    // The kinds in the order a measure renders them.
    enum Kind {
        kindVelocityAsMod = 0,
        kindAccelerando = 1,
        kindFermata = 2,
        kindCrescendo = 3,
        kindSforzato = 4,
        kindSforzando = 5,
        kindStrongAccent = 6,
        kindAccent = 7,
        kindStaccato = 8,
        kindTenuto = 9,
        kindSlur = 10,
        kindArpeggio = 11,
        kindGlissando = 12,
        kindTrill = 13,
        kindUpperMordent = 14,
        kindLowerMordent = 15,
        kindTremolo = 16,
        kindAltTremolo = 17,
        kindTurn = 18,
        kindStyles = 19,
        kindSwing = 20,
        kindRandom = 21,
    };
    // Render classes: 4 the ornaments and the styles group, 5 the styles.
    static constexpr int RENDER_CLASS_ORNAMENT = 4;
    static constexpr int RENDER_CLASS_STYLE = 5;
    static int GetRenderClass(int nKind);

    CMidiNoteGroup(int nKind, int nId);
    // Detaches every event and unregisters from every measure.
    ~CMidiNoteGroup() override;
    CMidiNoteGroup(const CMidiNoteGroup&) = delete;
    CMidiNoteGroup& operator=(const CMidiNoteGroup&) = delete;

    int GetKind() const { return m_nKind; }
    const std::vector<CMidiTrackEvent*>& GetEvents() const { return m_events; }
    const std::vector<CMidiMeasure*>& GetMeasures() const { return m_measures; }
    BOOL HasMeasure(const CMidiMeasure* pMeasure) const;

    // The measure of each event in list order, skipping null and a measure
    // equal to the previous event's.
    virtual void CollectMeasures(std::vector<CMidiMeasure*>& measures) const;
    // Registers with exactly the collected measures.
    virtual void Relink();
    // Attaches the event; true when the note side started the attach.
    virtual BOOL AddEvent(CMidiTrackEvent* pEvent);
    virtual BOOL RemoveEvent(CMidiTrackEvent* pEvent);
    virtual void RemoveAllEvents();
    // An event the group produced is being destroyed.
    virtual void OnEventDeleted(CMidiTrackEvent* /*pEvent*/) {}
    virtual void Render(CMidiMeasure* pMeasure) = 0;
    // Queues the measure of each event for re-rendering.
    virtual void InvalidateMeasures();
    virtual void OnMeasureChanged(CMidiMeasure* pMeasure);
    // The absolute tick of the first event; 0 without events.
    virtual int GetStartTime() const;

    // Each pair returns false when the set already holds (or lacks) the
    // measure; otherwise it links (or unlinks) both sides.
    BOOL RegisterMeasure(CMidiMeasure* pMeasure);
    BOOL UnregisterMeasure(CMidiMeasure* pMeasure);
    // Unregisters from every measure CollectMeasures does not return.
    void DropStaleMeasures();

protected:
    // The base protocols, which the articulation groups replace in part.
    BOOL AttachFromNoteSide(CMidiTrackEvent* pEvent, BOOL& bDone);
    BOOL DetachFromNoteSide(CMidiTrackEvent* pEvent, BOOL& bDone);
    void EraseEvent(CMidiTrackEvent* pEvent);
    BOOL HasEventIn(const CMidiMeasure* pMeasure) const;
    // Holds exactly the MIDI notes of the chunk's heads that stand in a
    // measure; none without a chunk.
    void AttachHeadNotes(const CDurationChunk* pChunk);
    // The MIDI note of the stem's last head when it plays on a track, stands
    // in the measure and this group renders it; null otherwise. pHead gets
    // that head.
    CMidiNote* LastHeadNoteToRender(const CStemChunk& stem, const CMidiMeasure* pMeasure,
                                    const CNoteChunk*& pHead) const;
    std::vector<CMidiTrackEvent*> m_events;

private:
    void SortEvents();

    std::vector<CMidiMeasure*> m_measures;
    int m_nKind;
};

// The rendering rule: whether the group may change a note whose groups,
// in attach order, are given. The first ornament attached wins, a
// glissando renders past ornaments, nothing of kinds 12-19 past a style.
BOOL GroupRendersNote(const std::vector<CMidiNoteGroup*>& noteGroups, const CMidiNoteGroup* pGroup);

// The events a group added and owns, one run per measure in time order.
// The clearing flag is set while the group deletes them itself, so that
// OnEventDeleted then forgets nothing.
class CMidiEventAddingGroup {
public:
    using List = std::vector<CMidiTrackEvent*>;
    ~CMidiEventAddingGroup() { DeleteAll(); }

    List& GetAdded() { return m_added; }
    const List& GetAdded() const { return m_added; }
    BOOL IsClearing() const { return m_bClearing; }
    void DeleteAll();
    void DeleteRange(List::iterator from, List::iterator to);
    void DeleteOutside(const std::vector<CMidiMeasure*>& measures);
    void ForgetEvent(CMidiTrackEvent* pEvent);
    // The tied pieces that follow the note become the producer's and join
    // the list once each.
    void AdoptTiedPieces(const CMidiNote& note, CMidiNoteGroup& producer);
    // Into bar and played-offset order.
    void SortAdded();

private:
    List m_added;
    BOOL m_bClearing = FALSE;
};

// The notes a group added and owns. A listed note stands for the chain of
// tied pieces that follows it.
class CMidiNoteAddingGroup {
public:
    using List = std::vector<CMidiNote*>;
    ~CMidiNoteAddingGroup() { DeleteAll(TRUE); }

    List& GetAdded() { return m_added; }
    const List& GetAdded() const { return m_added; }
    BOOL IsClearing() const { return m_bClearing; }
    void DeleteAll(BOOL bTiedPieces);
    void DeleteRange(List::iterator from, List::iterator to, BOOL bTiedPieces);
    void DeleteInMeasure(const CMidiMeasure* pMeasure, BOOL bTiedPieces);
    void DeleteOutside(const std::vector<CMidiMeasure*>& measures, BOOL bTiedPieces);
    // DeleteOutside with the measures the group collects.
    void PruneAddedNotes(const CMidiNoteGroup& group, BOOL bTiedPieces);
    void ForgetNote(CMidiTrackEvent* pEvent);
    // The tied pieces that follow the note become the producer's and join
    // the list once each.
    void AdoptTiedPieces(const CMidiNote& note, CMidiNoteGroup& producer);
    // Into bar and played-offset order.
    void SortAdded();

private:
    // Deletes the listed notes (erasing them first) with their pieces.
    void DeleteNotes(const List& notes, BOOL bTiedPieces);
    void Erase(const CMidiNote* pNote);

    List m_added;
    BOOL m_bClearing = FALSE;
};

// The first item of an added list that lies in the measure, and the item
// after the first run of such items; both the end when there is none.
template <typename List>
typename List::iterator FindFirstAddedInMeasure(List& list, const CMidiMeasure* pMeasure)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->GetMeasure() == pMeasure)
            return it;
    return list.end();
}
template <typename List>
typename List::iterator FindEndOfAddedRun(List& list, const CMidiMeasure* pMeasure)
{
    auto it = FindFirstAddedInMeasure(list, pMeasure);
    while (it != list.end() && (*it)->GetMeasure() == pMeasure)
        ++it;
    return it;
}

// Deletes an event a group made, in a measure or nowhere, without calling
// the group back.
void DeleteProducedEvent(CMidiTrackEvent* pEvent);

// The MIDI notes of a chunk's heads in head order, skipping heads without one.
std::vector<CMidiNote*> CollectHeadNotes(const CDurationChunk& chunk);

// One measure's run of an added-notes list while its group renders: notes
// are reused from the front of the run, refilled from their source, and
// new ones are made at its end; Finish deletes what the render left over.
class CAddedNoteRun {
public:
    // Without a measure the whole list is the run.
    CAddedNoteRun(CMidiNoteAddingGroup& added, CMidiNoteGroup& producer, const CMidiMeasure* pMeasure);
    // A note with the source's values and the group as producer: the next
    // of the run, else a new one in the source's measure.
    CMidiNote* Take(const CMidiNote& source);
    // Deletes the unused rest of the run with its tied pieces, then every
    // added note of a measure the group no longer covers.
    void Finish();

private:
    CMidiNoteAddingGroup& m_added;
    CMidiNoteGroup& m_producer;
    size_t m_nNext;
    size_t m_nEnd;
};

// Splitting a note into a chain: the note's next tied piece is cut off
// and later linked to the last note of the chain, by a tie or a split link.
CMidiNote* CutTiedPiece(CMidiNote& note);
void LinkTiedPiece(CMidiNote& last, CMidiNote* pPiece, BOOL bTie);
// Sets the played duration through the note's track (which splits it into
// tied pieces as needed) and keeps the written duration.
void SetPlayedLength(CMidiNote& note, int nLength);
// Places the note through its track and keeps its written offset and
// duration.
void PlacePlayed(CMidiNote& note, int nTick, int nLength);

class CMidiNormalEventAddingGroup : public CMidiNoteGroup, public CMidiEventAddingGroup {
public:
    using CMidiNoteGroup::CMidiNoteGroup;
    void OnEventDeleted(CMidiTrackEvent* pEvent) override { ForgetEvent(pEvent); }
};

class CMidiNormalNoteAddingGroup : public CMidiNoteGroup, public CMidiNoteAddingGroup {
public:
    using CMidiNoteGroup::CMidiNoteGroup;
    void OnEventDeleted(CMidiTrackEvent* pEvent) override { ForgetNote(pEvent); }
};

// A group a duration chunk holds for one of its marks. It holds the MIDI
// notes of the chunk's heads and registers with the chunk's MIDI measure.
class CMidiArticulationGroup : public CMidiNoteGroup {
public:
    using CMidiNoteGroup::CMidiNoteGroup;
    ~CMidiArticulationGroup() override;

    CDurationChunk* GetChunk() const { return m_pChunk; }
    // Binds the chunk (null unbinds) and takes its heads' MIDI notes again.
    virtual void SetChunk(CDurationChunk* pChunk);

    void CollectMeasures(std::vector<CMidiMeasure*>& measures) const override;
    void Relink() override;
    BOOL AddEvent(CMidiTrackEvent* pEvent) override;
    BOOL RemoveEvent(CMidiTrackEvent* pEvent) override;
    // Of the MIDI note of the chunk's first head that has one.
    int GetStartTime() const override;

protected:
    // The low 7 bits of a percentage byte of the bound stem; -1 when its
    // bit 7 switches it off, or without a stem.
    int GetPercent(int nByte) const;
    // Called when the bound chunk changes, before the notes are taken.
    virtual void OnChunkChanged() {}

private:
    CMidiMeasure* GetChunkMeasure() const;
    void Unbind();

    CDurationChunk* m_pChunk = nullptr;
};

class CMidiArticulationNoteAddingGroup : public CMidiArticulationGroup, public CMidiNoteAddingGroup {
public:
    using CMidiArticulationGroup::CMidiArticulationGroup;
    void OnEventDeleted(CMidiTrackEvent* pEvent) override { ForgetNote(pEvent); }
};

} // namespace tv
