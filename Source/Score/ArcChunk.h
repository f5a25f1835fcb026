#pragma once
// The shared base of slurs and ties: spanner data shaped by four control
// points, and the base of their views.
//
// P0 and P3 are the ends: their y a staff position word, P3.x the whole
// length the layout found. P1 and P2 are the control points: x the
// distance from the start (P1) or back from the end (P2), y the height
// over the end's y in 1/256 step; positive curves upward.

#include "Score/LongChunk.h"

#include <array>

namespace tv {

// A control point of an arc, in layout units.
struct tagArcPoint {
    int x = 0;
    int y = 0;
    bool operator==(const tagArcPoint&) const = default;
};

class CArcChunkData : public CLongChunkData {
public:
    static constexpr int POINT_COUNT = 4;
    // Two steps in 1/256 step: the least height of a control point, the
    // distance of an end from its notes.
    static constexpr int TWO_STEPS = 512;

    static BOOL MatchesTag(LONG tag) { return tag == TAG_SLUR || tag == TAG_TIE; }

    // The shared part, then the four points.
    void Read(CZuzReader& reader) override;
    // With a history the points go into the caller's step first, so that
    // undo gives the re-created arc its shape; then the spanner's deletion.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    void WriteBody(CZuzWriter& writer) override;

    // The point of the index 0 .. 3; a zero point for any other index.
    tagArcPoint GetPoint(int nIndex) const;
    // Recorded in the caller's step with a history, else set directly.
    void ChangePoint(COperationManager* pRecorder, int nIndex, const tagArcPoint& point);
    // Rebuilds and lays out the views, which set points from the notes and
    // the layout, and stores what the layout measured; with a history the
    // points they set are recorded in the caller's step, so that redo gives
    // the shape back.
    void LayOutRecorded(COperationManager* pRecorder);

    // Both control heights take the side, their sizes kept.
    void SetCurveSide(COperationManager* pRecorder, BOOL bAbove);
    // Control heights that suit the ends: ±512 for ends less than two
    // steps apart; otherwise the control point at the lower end rises
    // (or falls) 3/4 of the way to the other end, the other keeps 375.
    void AdjustControlPoints(COperationManager* pRecorder);
    // The y of P0 (bStart) or P3; x kept.
    void SetEndHeight(COperationManager* pRecorder, BOOL bStart, int nHeight);
    int GetEndHeight(BOOL bStart) const;
    // P1 lies below P0.
    BOOL IsCurveBelow() const;
    // The lowest and highest y the points reach: the ends and the ends
    // plus their control heights.
    void GetVerticalExtent(int& nBottom, int& nTop) const;

protected:
    // Control points (1200, -256) each, the rest 0.
    CArcChunkData(LONG tag, int nId);
    // With a history, every point at its present value.
    void RecordPoints(COperationManager* pRecorder);
    // Stores what the last layout measured that the file keeps and nothing
    // draws (a slur's length). Only a layout made on purpose (creation,
    // LayOutRecorded) and a load store it: a layout that follows an edit
    // would store it unrecorded, and redo, which lays nothing out, would
    // leave another value.
    virtual void StoreLaidOutLength();

    // The direct path of the kinds and of ChangePoint's atom; indices
    // outside 0 .. 3 are ignored.
    friend struct CSpannerValueAtoms;
    void SetPoint(int nIndex, const tagArcPoint& point);

private:
    std::array<tagArcPoint, POINT_COUNT> m_points{};
};

// The base of the views of slurs and ties.
class CArcChunk : public CLongChunk {
public:
    // The arc's.
    int GetVoice() const override;
    CArcChunkData* GetArc() const;
    // A box from nLeft to nRight over the points' vertical extent,
    // anchored at nAnchor.
    void AddArcItem(IDisplayItemPool& pool, int nLeft, int nRight, int nAnchor, std::vector<int>& rowItems);

protected:
    using CLongChunk::CLongChunk;
};

} // namespace tv
