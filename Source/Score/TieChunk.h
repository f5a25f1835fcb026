#pragma once
// Ties: an arc from one note head to the next head of the same pitch, so
// that the two sound as one note. A tie has no markers: its ends are the
// heads, which know it as their outgoing (first head) and incoming
// (second head) tie. Its curve is laid out from the heads; its views
// ('tie~') draw it in every measure it crosses.

#include "Score/Direction.h"
#include "Score/TwoAnchorSpannerData.h"

namespace tv {

class CLayoutStaffRow;
class CNoteChunk;
class CTieChunk;

class CTieChunkData : public CTwoAnchorSpannerData<CArcChunkData, CNoteChunk> {
public:
    static constexpr LONG TAG = TAG_TIE;
    // Pending list 2: first head id, second head id.
    static constexpr size_t HEAD_ID_LIST = ANCHOR_ID_LIST;
    // The property of the curve side.
    static constexpr int PROPERTY_BELOW = 1;

    // Below the heads, no heads, no views.
    explicit CTieChunkData(int nId);
    // The heads lose their link; the views go.
    ~CTieChunkData() override;

    // Copied when both heads are selected; the heads are copy-marked too.
    BOOL MarkFromSelection() override;
    // The arc, the two head ids into list 2, the side.
    void Read(CZuzReader& reader) override;
    // The staff as any spanner; a head that list 2 names, only when the
    // head names the tie in turn in the same role.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // A tie that lost a head is destroyed (TRUE).
    BOOL RemoveIfEmpty(COperationManager* pManager, CScoreObjectList* pRemoved) override;
    // Its own flag, a missing head, or a hidden head.
    BOOL IsHidden() const override;
    // Views from the first head's measure to the second's; none unless both
    // heads have stems. Then the layout.
    void RebuildViews() override;
    // The curve's ends from the heads: 1 1/8 steps off the heads on the
    // curve's side; it measures the length from which StoreLaidOutLength
    // sets the control points (a third in, their height by length) and P3.x.
    void LayoutViews() override;
    // After its staff laid out its spanners: the curve as laid out.
    void PostLoad() override;
    // The ends' heights from the heads' pitches and the side, as the
    // layout puts them; a head's pitch change places them at once, so
    // that undo and redo, which lay nothing out, give the same curve.
    void PlaceEnds();
    // One step of its own; undo restores it between the same heads with
    // the same side, visibility and shape.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    void WriteBody(CZuzWriter& writer) override;
    // Property 1 is the side (0 or 1).
    int GetProperty(int nIndex) const override;
    // The first head's; -1 without one.
    int GetVoice() const override;
    // Between the copies the paste map knows of both heads, with the default
    // side and shape; nothing into a tablature staff or when a head's copy
    // is unknown, as a tie missing a head would only wait to be removed.
    CLongChunkData* PasteInto(CStaff* pStaff, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                              int nIgnored, int nOffset) override;

    // The routines of associating: the first head taken becomes the first
    // head, the next the second; detaching forgets the head.
    void AttachNote(CNoteChunk* pHead);
    void DetachNote(CNoteChunk* pHead);
    // 0: the first head, 1: the second; the head links the tie.
    void SetNote(int nIndex, CNoteChunk* pHead);
    // The head is one of the two, or (nDirection 0) anywhere in the chain
    // of ties, backwards (-1) or forwards (1) only.
    BOOL ContainsNote(const CNoteChunk* pHead, int nDirection) const;
    BOOL IsSamePitch() const;
    static int GetControlInset(int nLength) { return nLength / 3; }
    // 48, 128, 256, 512 or 768 by the length against 1, 4, 8 and 16 staff
    // spaces; negative below.
    int GetHeightClass(int nSpace, int nLength) const;
    // The widths of the views before (after) the view whose display item
    // lies in the row, up to the first view in another row.
    int ComputeRowWidthsBefore(const CTieChunk* pView, const CLayoutStaffRow* pRow) const;
    int ComputeRowWidthsAfter(const CTieChunk* pView, const CLayoutStaffRow* pRow) const;
    // The list must not be empty.
    CTieChunk* GetFirstViewUnchecked() const;
    CTieChunk* GetLastViewUnchecked() const;
    // The legacy reader's head id: nWhich 1 the first head, 0 the second.
    void SetNoteRef(int nWhich, int nId);

    CNoteChunk* GetFirstNote() const { return m_pFirst; }
    CNoteChunk* GetSecondNote() const { return m_pSecond; }
    BOOL IsBelow() const { return m_bBelow; }
    // Staff spaces the ends keep from the stems.
    double GetStartInset() const { return m_dStartInset; }
    double GetEndInset() const { return m_dEndInset; }

private:
    // For its atom: see ChangeProperty.
    void SetProperty(int nIndex, int nValue) override;

    int ComputeRowWidths(const CTieChunk* pView, const CLayoutStaffRow* pRow, Direction direction) const;
    // The control points and P3.x take the length the last layout
    // measured, when it measured one.
    void StoreLaidOutLength() override;

    BYTE m_bBelow = 1;
    // The length and the heads' mean staff space the last layout
    // measured; length 0 when it measured none.
    int m_nLaidOutLength = 0;
    int m_nLaidOutSpace = 0;
    double m_dStartInset = 1.2;
    double m_dEndInset = 0.2;
};

// The part of a tie in one measure. It keeps a selection of its own.
class CTieChunk : public CArcChunk {
public:
    static constexpr LONG TAG = TAG_TIE_VIEW;

    CTieChunk(int nId, CTieChunkData* pTie);
    ~CTieChunk() override;

    // The curve over the tie's views in the item's row, running on from
    // the row's start when the tie comes from an earlier row.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    int GetToolId() const override;
    // Over the view's x range and the curve's height; the row widths are
    // computed when first drawn.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    // Nothing to drag.
    void AddHotSpots(IHotSpotPool&, std::vector<int>&, const CLayoutCell*) override {}

    CTieChunkData* GetTie() const { return static_cast<CTieChunkData*>(GetSpanner()); }
};

} // namespace tv
