#pragma once
// The playback of a fermata on a note or rest: the tempo drops to the
// fermata's percentage where the chord starts and comes back where it
// ends, with two tempo events on the first track that the group owns.
// Where fermatas of several staves overlap, the longer one keeps the
// tempo slow until its own end.

#include "MIDI/MidiNoteGroup.h"

namespace tv {

class CMidiTempo;
class CMidiTrack;

class CMidiFermata : public CMidiNoteGroup {
public:
    explicit CMidiFermata(int nId) : CMidiNoteGroup(kindFermata, nId) {}
    // Deletes its tempo events and leaves its chunk's measures.
    ~CMidiFermata() override;

    // The chunk it plays (null unbinds): registers with the chunk's MIDI
    // measure and the first track's measure of its bar, and takes the
    // MIDI notes of its heads.
    void SetChunk(const CDurationChunk* pChunk);
    const CDurationChunk* GetChunk() const { return m_pChunk; }
    CMidiTempo* GetSlowDownEvent() const { return m_pSlowDown; }
    CMidiTempo* GetRestoreEvent() const { return m_pRestore; }
    // Bar start plus the chunk's played onset and duration; 0 unbound.
    int GetEndTime() const;
    void DeleteTempoEvents();

    void CollectMeasures(std::vector<CMidiMeasure*>& measures) const override;
    void Relink() override;
    void OnEventDeleted(CMidiTrackEvent* pEvent) override;
    void Render(CMidiMeasure* pMeasure) override;
    void InvalidateMeasures() override;
    void OnMeasureChanged(CMidiMeasure* /*pMeasure*/) override { InvalidateMeasures(); }
    // Bar start plus the chunk's time position; 0 unbound.
    int GetStartTime() const override;

private:
    CMidiMeasure* GetChunkMeasure() const;
    // The slowed bpm of the bound fermata, 0 when it plays none.
    int GetSlowBpm() const;
    // The latest tempo event of the track at or before the tick that no
    // fermata made; null when none.
    static const CMidiTempo* FindBaseTempo(const CMidiTrack& track, int nTick);
    // The tempo event to set at the tick: the slot's own, one another
    // group made there (the slot is then emptied), or the slot's, made
    // when empty; null when the track has no bar at the tick.
    CMidiTempo* PlaceTempo(CMidiTrack& track, int nTick, CMidiTempo*& pSlot, BOOL bAtBarEnd);

    const CDurationChunk* m_pChunk = nullptr;
    CMidiTempo* m_pSlowDown = nullptr;
    CMidiTempo* m_pRestore = nullptr;
    BOOL m_bClearing = FALSE;
};

} // namespace tv
