#pragma once
// Free symbols placed above, on or below a staff at a horizontal position
// of a measure (texts, chord symbols, tempo marks, breath marks, dynamics,
// expressions, pedal marks). The placement is a staff position word (see
// StaffPositionWord.h); the symbol is dragged in both directions, across
// measure boundaries, by one hot spot.
//
// CSimpleMeasureChunk narrows this to one-glyph symbols named by a kind
// code: they have a box in the staff row, are created and deleted by tag
// through their own undo atoms, and paste themselves.

#include "Score/MeasureChunk.h"

#include <memory>

namespace tv {

class CMeasureSimplePosChunk : public CMeasureChunk {
public:
    // The simple symbols, texts, chord symbols and tempo marks.
    static BOOL MatchesTag(LONG tag);

    CMeasureSimplePosChunk(int nId, LONG tag, int nPlacement);

    // After the measure chunk's fields: placement and (from version 582)
    // the hidden byte. A placement without a staff reference counts on the
    // own staff.
    void Read(CZuzReader& reader) override;
    // Sub-kind 7: records the new placement and moves the chunk to the
    // position under x, into the neighbouring measure of the staff when x
    // lies beyond the measure and the measure is not at that end of its row.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    // One hot spot at the cell's x that drags the placement (kind 3,
    // sub-kind 7).
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // With a history, records the placement and visibility that re-creating
    // the chunk would not give back, then deletes as a measure chunk does.
    BOOL Delete(COperationManager* pRecorder) override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    int GetPlacement() const override;
    // SetPlacementUndoable.
    void SetPlacement(COperationManager* pRecorder, int nPlacement) override;

    // Recorded in the caller's step (nothing changes outside one) when the
    // recorder keeps a history; otherwise, and for an unplaced chunk, the
    // placement is stored directly.
    static void SetPlacementUndoable(CMeasureSimplePosChunk* pChunk, COperationManager* pRecorder, int nPlacement);

protected:
    // Stores the placement; no undo, nothing else updated. The direct twin
    // of SetPlacementUndoable, for its atom.
    friend struct CMeasureChunkValueAtoms;
    void StorePlacement(int nPlacement) { m_nPlacement = nPlacement; }

private:
    int m_nPlacement;
};

class CSimpleMeasureChunk : public CMeasureSimplePosChunk {
public:
    // IsSimpleMeasureChunkTag.
    static BOOL MatchesTag(LONG tag);

    // Width 2, kind 0.
    CSimpleMeasureChunk(int nId, LONG tag, int nPlacement);

    // After the positioned chunk's fields: the 2-byte kind.
    void Read(CZuzReader& reader) override;
    // UpdateWidth.
    void PostLoad() override;
    // One undo step "Delete symbol": placement and visibility, then the
    // delete atom. Answers whether the delete was recorded.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL IsSimpleMeasureChunk() const override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // One item: from half a glyph left of the anchor to width glyphs right
    // of it, from GetStepsBelow steps under the placement to GetStepsAbove
    // steps over it.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    // Inserts a chunk of the same tag and kind into the measure at the
    // position plus the offset and gives it this chunk's placement.
    void CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                       const CPasteOptions* pOptions, int nPositionOffset) override;

    // How many steps the box reaches above and below the placement.
    virtual int GetStepsAbove() const;
    virtual int GetStepsBelow() const;
    // Recomputes the width from the symbol's text or kind.
    virtual void UpdateWidth() = 0;

    int GetKind() const { return m_wKind; }
    void SetKind(int nKind) { m_wKind = static_cast<WORD>(nKind); }
    int GetWidth() const { return m_nWidth; }

protected:
    void SetWidth(int nWidth) { m_nWidth = nWidth; }
    // The copy CopyToMeasure makes, with this chunk's placement; null when
    // none was made.
    CSimpleMeasureChunk* CopySymbolTo(CMeasure* pMeasure, COperationManager* pRecorder, int nPositionOffset);

private:
    int m_nWidth = 2;
    WORD m_wKind = 0;
};

// Takes a new id from the recorder; with a history records the insert,
// otherwise the chunk is created directly. Answers the new chunk, or null
// when none was created (a tag outside the simple kinds, no recorder).
CSimpleMeasureChunk* CreateSimpleMeasureChunk(COperationManager* pRecorder, CMeasure* pMeasure, LONG tag, int nKind,
                                              int nPosition);

// The factory of simple symbols ('brth', 'dyns', 'expr', 'pedl', 'temp'),
// made through the score's creator table (ScoreObjectFactory.h). A creator
// answers a simple symbol and gets its kind.
using SimpleMeasureChunkCreator = ScoreObjectCreator;
// Installs the creator of the tag in the table and answers the one it
// replaces (empty when none); an empty creator unregisters. Another tag is
// refused: nothing changes and the answer is empty.
SimpleMeasureChunkCreator RegisterSimpleMeasureChunkCreator(LONG tag, SimpleMeasureChunkCreator creator);
BOOL IsSimpleMeasureChunkTag(LONG tag);
// Creates the chunk, sets its position and places it in the measure;
// answers the placed chunk, or null (and nothing placed) for a tag outside
// the simple kinds or without a creator, or no measure.
// A dynamics symbol makes the staff relink its dynamics.
CSimpleMeasureChunk* InsertSimpleMeasureChunkDirectly(LONG tag, int nId, int nKind, CMeasure* pMeasure,
                                                      int nPosition);
// Takes the symbol out of its measure and destroys it, no undo; a
// dynamics symbol makes the staff relink its dynamics. TRUE.
BOOL DeleteSimpleMeasureChunkDirectly(CSimpleMeasureChunk* pChunk);

} // namespace tv
