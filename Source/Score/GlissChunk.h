#pragma once
// Glissandos: a straight line from one note head to a later one. A
// glissando has no markers: its ends are the heads, which know it as their
// outgoing (first head) and incoming (second head) glissando. Its views
// ('gli~') draw the line in every measure it crosses; its MIDI partner
// plays the slide.

#include "Score/TwoAnchorSpannerData.h"

#include <memory>

namespace tv {

class CMidiGlissando;
class CNoteChunk;

class CGlissChunkData : public CTwoAnchorSpannerData<CLongChunkData, CNoteChunk> {
public:
    static constexpr LONG TAG = TAG_GLISSANDO;
    // Pending list 2: first head id, second head id.
    static constexpr size_t HEAD_ID_LIST = ANCHOR_ID_LIST;
    // Staff spaces between a stem and the line's end beside a displaced
    // head, and beside a head on the stem's other side.
    static constexpr double INSET_NEAR = 0.3;
    static constexpr double INSET_FAR = 1.3;

    // No heads, no views; a MIDI partner.
    explicit CGlissChunkData(int nId);
    // The heads lose their link; the views and the MIDI partner go.
    ~CGlissChunkData() override;

    // Copied with its first head selected; the heads are copy-marked too.
    BOOL MarkFromSelection() override;
    // The staff as any spanner; a head that list 2 names, only when the
    // head names the glissando in turn in the same role.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // Views from the first head's measure to the second's, then the
    // layout; none unless both heads have stems.
    void RebuildViews() override;
    // From stem to stem; the insets by the heads' sides of their stems.
    void LayoutViews() override;
    // One step of its own; undo re-attaches both heads in their roles.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    // Between the copies the paste map knows of both heads; nothing when a
    // head's copy is unknown or no staff head, as a glissando missing a
    // head would only be left incomplete.
    CLongChunkData* PasteInto(CStaff* pStaff, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                              int nIgnored, int nOffset) override;
    void RebuildMidiPartner() override;

    // The routines of associating: the first head taken starts the line,
    // the next ends it; removing forgets the head in its role.
    void AddHead(CNoteChunk* pHead);
    void RemoveHead(CNoteChunk* pHead);
    CMidiGlissando* GetMidiPartner() const;

    CNoteChunk* GetFirstHead() const { return m_pFirst; }
    CNoteChunk* GetSecondHead() const { return m_pSecond; }
    double GetStartInset() const { return m_dStartInset; }
    double GetEndInset() const { return m_dEndInset; }
    int GetLength() const { return m_nLength; }

private:
    // 0: the first head, 1: the second; the head links the glissando.
    void SetHead(int nIndex, CNoteChunk* pHead);

    std::unique_ptr<CMidiGlissando> m_pMidiGlissando;
    double m_dStartInset = INSET_FAR;
    double m_dEndInset = INSET_NEAR;
    int m_nLength = 1;
};

// The part of the line in one measure. It keeps a selection of its own.
class CGlissChunk : public CLongChunk {
public:
    static constexpr LONG TAG = TAG_GLISSANDO_VIEW;

    CGlissChunk(int nId, CGlissChunkData* pGlissando);
    ~CGlissChunk() override;

    // Its own part of the one straight line, one step below the heads.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    int GetToolId() const override;
    // Over the view's x range, a fixed band of the staff.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    // Nothing to drag.
    void AddHotSpots(IHotSpotPool&, std::vector<int>&, const CLayoutCell*) override {}

    CGlissChunkData* GetGlissando() const { return static_cast<CGlissChunkData*>(GetSpanner()); }
};

} // namespace tv
