#pragma once
// An arpeggio (tag 'arpg'): the wavy line before a chord that rolls it,
// over a range of pitch positions of its vertical event. Arpeggios of
// several staves chain into one line through their previous (above) and
// next (below) links; each member keeps its own event. Its MIDI partner
// plays the covered notes spread out in time.

#include "Score/Chunk.h"
#include "Score/Direction.h"
#include "Score/ObjectTags.h"

#include <memory>

namespace tv {

class CMidiArpeggio;
class CPasteAssociationsMap;
class CVerticalEventChunk;

class CArpeggioChunk : public CChunk {
public:
    static constexpr LONG TAG = TAG_ARPEGGIO;
    // Kind 1 draws an arrowhead at the lower end.
    static constexpr int KIND_ARROW = 1;
    // A new arpeggio covers every note of its event.
    static constexpr int NEW_TOP = 0x7FFFFFFF;
    static constexpr int NEW_BOTTOM = 0;
    // The spread of a new arpeggio without settings, and the one a deleted
    // arpeggio records (in 1/128 of the chord's time).
    static constexpr int DEFAULT_SPREAD = 32;
    // Application setting: the spread of new arpeggios.
    static constexpr UINT SETTING_SPREAD = 1062;

    // No neighbours, no event, the new range, the spread of the settings.
    CArpeggioChunk(int nId, int nKind);
    // Leaves its event and both neighbours, which refresh their notes.
    ~CArpeggioChunk() override;

    // A new arpeggio of the event through the recorder; null without a
    // recorder or when the event did not take it.
    static CArpeggioChunk* Insert(COperationManager* pRecorder, CVerticalEventChunk* pEvent, int nKind);
    // A copy with this range and spread on the target event, recorded in the
    // paste map and linked to the copies of neighbours already pasted, so
    // the members of a chain may be copied in any order.
    CArpeggioChunk* CopyToEvent(CVerticalEventChunk* pTarget, COperationManager* pRecorder,
                                CPasteAssociationsMap* pPasteMap);

    // The whole chain is selected (deselected) together.
    void Select() override;
    void Deselect() override;
    void Read(CZuzReader& reader) override;
    // The event from list 0; previous and next from list 2, only when the
    // other names this one back and the link closes no loop.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // Sub-kind 0 drags the top, sub-kind 1 the bottom; the other end gives
    // way.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    // A handle at the top of the chain's first member and one at the bottom
    // of its last, in the middle of the item.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // A chain is drawn once, by its last member: one line from the top of
    // the first member's item to the bottom of the last one's.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // In one step: the range and spread are recorded, the whole chain is
    // disconnected and deleted.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    // "Arpeggio".
    int GetToolId() const override;
    // List 0 one id, list 2 two (previous and next).
    void PrepareReferenceLists() override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // The item left of the event's x, wide enough to clear the widest
    // accidental column of the chain, one step beyond each end.
    void LayoutInRow(IDisplayItemPool& pool, int x, int nSpacing, std::vector<int>& rowItems);

    // The legacy reader's id of the neighbour above (Previous) or below
    // (Next); the event's id is the pending owner id.
    void SetPendingNeighbourId(Direction direction, int nId);

    // The event's own side of adopting and releasing: the pointer alone.
    void SetVerticalEventPointer(CVerticalEventChunk* pEvent) { m_pVerticalEvent = pEvent; }
    CVerticalEventChunk* GetVerticalEvent() const { return m_pVerticalEvent; }

    // Recorded links; Disconnect only from a neighbour.
    void Connect(COperationManager* pRecorder, CArpeggioChunk* pLower);
    void Disconnect(COperationManager* pRecorder, CArpeggioChunk* pOther);
    // With bBothSides the other's previous follows.
    void SetNext(CArpeggioChunk* pNext, BOOL bBothSides);
    void SetPrevious(CArpeggioChunk* pPrevious) { m_pPrevious = pPrevious; }
    CArpeggioChunk* GetNext() const { return m_pNext; }
    CArpeggioChunk* GetPrevious() const { return m_pPrevious; }
    CArpeggioChunk* GetFirst();
    CArpeggioChunk* GetLast();

    int GetKind() const { return m_nKind; }
    int GetTop() const { return m_nTop; }
    int GetBottom() const { return m_nBottom; }
    // The pitch position lies in the range; an end that continues into a
    // neighbour of the chain sets no limit there.
    BOOL Covers(int nPitchPosition) const;
    // Pitch positions; the notes refresh.
    void SetRange(int nTop, int nBottom);
    void ChangeRange(COperationManager* pRecorder, int nTop, int nBottom);
    int GetSpread() const { return m_nSpread; }
    void ChangeSpread(COperationManager* pRecorder, int nSpread);

    // Asks the move test of the events of the members above (bUp) and
    // below (bDown); this member's own only when not both are asked, as an
    // event asking both has tested itself.
    BOOL CanChainMoveTo(int nPosition, BOOL bUp, BOOL bDown);
    // This member's event and those of the members above (bUp) and below
    // (bDown) move to the position.
    void MoveChainTo(COperationManager* pRecorder, int nPosition, BOOL bUp, BOOL bDown);

    // The MIDI partner takes the notes of the event in range: an end of
    // the chain cuts at its own limit, the inner side takes all.
    void RefreshMidi();
    CMidiArpeggio* GetMidiArpeggio() const;

private:
    // The direct twin of ChangeSpread, for its atom: the whole chain takes
    // the spread.
    friend struct CArpeggioValueAtoms;
    void SetSpread(int nSpread);
    // Calls visit with every member of the chain, this one first.
    template <class Visit>
    void ForEachInChain(Visit visit);
    // Calls visit with the members above (bUp) and below (bDown), nearest
    // first.
    template <class Visit>
    void ForEachNeighbour(BOOL bUp, BOOL bDown, Visit visit);
    // The range as shown: an open end (a new arpeggio's) reaches the
    // event's outermost head, or the staff's outer line without heads.
    int GetShownTop() const;
    int GetShownBottom() const;

    std::unique_ptr<CMidiArpeggio> m_pMidi;
    CVerticalEventChunk* m_pVerticalEvent = nullptr;
    CArpeggioChunk* m_pPrevious = nullptr;
    CArpeggioChunk* m_pNext = nullptr;
    // Set while Delete deletes the neighbours: a neighbour that still links
    // back (an older file's one-sided link) must not delete this one again.
    bool m_bDeleting = false;
    int m_nKind;
    int m_nTop = NEW_TOP;
    int m_nBottom = NEW_BOTTOM;
    BYTE m_nSpread = DEFAULT_SPREAD;
};

} // namespace tv
