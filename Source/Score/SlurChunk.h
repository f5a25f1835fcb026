#pragma once
// Slurs: an arc between a begin marker 'slu[' and an end marker 'slu]'
// over the stems of its voice (or of all voices). The slur lists those
// stems as its anchors and lengthens their notes in playback by its
// extend duration, through its MIDI partner; its views ('slu~') draw the
// curve in every measure it crosses.

#include "Score/ArcChunk.h"
#include "Score/ViewedSpannerData.h"

#include <memory>
#include <vector>

namespace tv {

class CMidiSlur;
class CSlurChunk;
class CStemChunk;
class CVerticalEventChunk;

// The extend duration as the setter takes it: the percentage and whether
// the lengthening is on.
struct tagSlurExtension {
    int nValue = 0;
    BOOL bOn = TRUE;
    bool operator==(const tagSlurExtension&) const = default;
};

class CSlurChunkData : public CVoicedSpannerData<CViewedSpannerData<CArcChunkData>> {
public:
    static constexpr LONG TAG = TAG_SLUR;
    // Bit 7 of the extend duration switches the lengthening off.
    static constexpr int EXTEND_OFF = 0x80;
    // The extend duration of a new slur where the settings hold none.
    static constexpr int DEFAULT_EXTEND_DURATION = 25;

    // Both ends two steps above a five-line staff, curving upward; all
    // voices; the extend duration of the settings; a MIDI partner.
    explicit CSlurChunkData(int nId);
    // The stems drop it; the views and the MIDI partner go.
    ~CSlurChunkData() override;

    // The arc, then voice, extend duration and spare flag; an end without
    // a staff reference (older files) is on the own staff.
    void Read(CZuzReader& reader) override;
    // Views from the begin marker's measure to the end marker's, the
    // anchors, the layout.
    void RebuildViews() override;
    // The shared layout from marker to marker; it measures the length that
    // StoreLaidOutLength puts into P3.x.
    void LayoutViews() override;
    // After its staff laid out its spanners: the length as laid out.
    void PostLoad() override;
    // Both markers are there.
    BOOL IsComplete() const override;
    // One step of its own; undo restores voice, visibility, shape, markers
    // and extend duration.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    void WriteBody(CZuzWriter& writer) override;
    // -(9s/16) before a continued view, (9s/8) × 3/4 after one.
    int GetBeginOverhang(int nLineSpacing) const override;
    int GetEndOverhang(int nLineSpacing) const override;
    // Not into a tablature staff. The markers go where the paste map sent
    // this slur's, carried on by the offset; the copy keeps the shape,
    // moved up or down with its first head.
    CLongChunkData* PasteInto(CStaff* pStaff, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                              int nIgnored, int nOffset) override;
    // Same shape, percentage and switch.
    void CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source) override;
    void OnVoiceChanged() override;
    void RebuildMidiPartner() override;
    void MarkAnchors(BOOL bFlag) override;

    // The percentage (bit 7 off) and the switch.
    int GetExtendDuration() const { return m_nExtendDuration & ~EXTEND_OFF; }
    BOOL IsExtendDurationOff() const { return (m_nExtendDuration & EXTEND_OFF) != 0; }
    // The plain setter: the MIDI slur refreshes, playback learns of it.
    void SetExtendDurationValue(int nValue, BOOL bOn);
    // In a step of its own ("Slur properties").
    void SetExtendDuration(COperationManager* pRecorder, int nValue, BOOL bOn);
    tagSlurExtension GetExtension() const { return {GetExtendDuration(), !IsExtendDurationOff()}; }
    int GetSpareFlag() const { return m_nSpareFlag; }
    // Recorded in the caller's step with a history, else set directly.
    void ChangeExtension(COperationManager* pRecorder, int nValue, BOOL bOn);

    // Both ends two steps off the outer extents of the first and last
    // anchored events, on the side asked, then control points to suit.
    void SetDirection(COperationManager* pRecorder, BOOL bBelow);
    // Control point 1 or 2 dragged nDeltaX away from its end and to the
    // height y, in the caller's step: x stays at least 0; a height less
    // than one step from the end becomes one step, upward when above it.
    void DragControlPoint(COperationManager* pRecorder, int nIndex, int nDeltaX, int y);
    // The stem's own side of taking up and dropping the slur.
    void AddStem(CStemChunk* pStem);
    void RemoveStem(CStemChunk* pStem);
    void DetachAllStems();
    // The stems of the voice between the markers become the anchors; the
    // end marker then stands one unit after the last of them when that one
    // is in the marker's measure.
    void RebuildAnchors();
    // The anchors collected again; with a history the move of the end
    // marker behind the last of them is recorded in the caller's step, so
    // that redo, which refreshes nothing, puts the marker there too.
    void SettleEndMarker(COperationManager* pRecorder);
    BOOL StartsAtEvent(const CVerticalEventChunk* pEvent) const;
    BOOL EndsAtEvent(const CVerticalEventChunk* pEvent) const;
    // How many events the anchors span.
    int CountAnchorEvents() const;
    const std::vector<CStemChunk*>& GetAnchors() const { return m_anchors; }
    CMidiSlur* GetMidiSlur() const;

private:
    friend struct CSpannerValueAtoms;
    // For its atom: see ChangeExtension.
    void SetExtension(const tagSlurExtension& extension) { SetExtendDurationValue(extension.nValue, extension.bOn); }
    // P3.x takes the length the last layout measured, when it measured one.
    void StoreLaidOutLength() override;

    std::vector<CStemChunk*> m_anchors;
    std::unique_ptr<CMidiSlur> m_pMidiSlur;
    int m_nExtendDuration;
    BYTE m_nSpareFlag = 0;
    // The length the last layout measured; 0 when it measured none.
    int m_nLaidOutLength = 0;
};

// A slur in the begin measure's staff with its two markers, in the
// caller's step. Null when it cannot be made.
CSlurChunkData* CreateSlur(COperationManager* pRecorder, CMeasure* pBegin, int nBegin, CMeasure* pEnd, int nEnd);

// The curve in one measure.
class CSlurChunk : public CWholeSpannerView<CSlurChunkData, CArcChunk> {
public:
    static constexpr LONG TAG = TAG_SLUR_VIEW;
    // Hot spots: the ends (0, 3) and control points (1, 2).
    static constexpr int HOT_SPOT_START = 0;
    static constexpr int HOT_SPOT_START_CONTROL = 1;
    static constexpr int HOT_SPOT_END_CONTROL = 2;
    static constexpr int HOT_SPOT_END = 3;

    CSlurChunk(int nId, CSlurChunkData* pSlur);

    // The curve of the view, clamped, over its item in the slur colour.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    // From the begin to the end x, with the overhangs of a continued curve.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    // The first view's start and first control point, the last view's
    // second control point and end, at the unclamped curve; each pair is
    // linked and keeps the overhang of its side.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // An end takes the height and its marker follows, the overhang off; a
    // control point moves by the drag from where its hot spot was made.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;

    // The four points of the curve between x0 and x1 in a row of line
    // spacing s; with bClamp a continued view runs on past its edges and
    // the control points stay within the ends.
    std::array<tagArcPoint, CArcChunkData::POINT_COUNT> ComputeCurve(int x0, int x1, int s, BOOL bClamp) const;
};

} // namespace tv
