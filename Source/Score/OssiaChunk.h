#pragma once
// Ossias: the stretch of an ossia staff that is shown, between a begin
// marker 'oss[' and an end marker 'oss]' in the ossia staff's measures.
// The ossia carries no music and draws nothing: its views ('oss~') mark
// the measures the ossia staff shows and give a hit area to select and
// delete it by.

#include "Score/ViewedSpannerData.h"

namespace tv {

class COssiaChunkData : public CViewedSpannerData<CLongChunkData> {
public:
    static constexpr LONG TAG = TAG_OSSIA;
    // The fixed height of its handles and hit band.
    static constexpr int HANDLE_HEIGHT = 0x08800400;
    // Markers nearer than these to a measure's edges snap to the edge.
    static constexpr int SNAP_BEGIN = 1638;
    static constexpr int SNAP_END = 31130;
    static constexpr int EDGE_END = 0x7FFF;

    explicit COssiaChunkData(int nId);
    // The views go.
    ~COssiaChunkData() override;

    // Views from marker to marker, then the layout.
    void RebuildViews() override;
    // A marker at a measure's edge covers that whole measure.
    void LayoutViews() override;
    // In the caller's step; undo re-creates the ossia and its markers.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    // Markers near a measure's edges snap to it; the begin stays before
    // the end.
    void OnMarkerMoved(COperationManager* pRecorder) override;
    BOOL HasBasePitch() const override;
    int GetBasePitch() const override { return HANDLE_HEIGHT; }
    // An ossia with its markers where the paste map sent this one's.
    CLongChunkData* PasteInto(CStaff* pStaff, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                              int nIgnored, int nOffset) override;

    // A new ossia over the measures of an ossia staff, with its markers:
    // ids for the ossia and its two markers, recorded with a history, made
    // directly otherwise. Null when it cannot be made.
    static COssiaChunkData* Create(COperationManager* pRecorder, CMeasure* pBegin, int nBegin, CMeasure* pEnd,
                                   int nEnd);
};

// The ossia in one measure: selects the whole ossia, draws nothing.
class COssiaChunk : public CWholeSpannerView<COssiaChunkData> {
public:
    static constexpr LONG TAG = TAG_OSSIA_VIEW;

    COssiaChunk(int nId, COssiaChunkData* pOssia);

    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // Only a rectangle selection picks it, and not with mode bit 0.
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    // Over the view, one step around the handle height.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
};

} // namespace tv
