#pragma once
// The rubber band the editing context drags with the mouse: where the drag
// began and where its corner is now, each in document pixels (device pixels
// of the view's content) and in zoom-independent logical units.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"

namespace tv {

// A point of a mouse action as the editing context hands it on: the
// document-pixel point, the same point in logical units, and the action's
// flags, which the rubber band does not keep.
struct tagClickRecord {
    CPoint ptPixel;
    CPoint ptLogical;
    UINT nFlags = 0;
};

class CSelectionRect {
public:
    // A click at a document-pixel distance of at most this is no rectangle.
    static constexpr int CLICK_SLOP = 40;

    CSelectionRect() = default;
    virtual ~CSelectionRect() = default;

    // Start and corner both become the record's points.
    void Begin(const tagClickRecord& point);
    void MoveCorner(const tagClickRecord& point);
    // The points as records without flags.
    tagClickRecord GetStart() const;
    tagClickRecord GetCorner() const;

    // Start and corner lie more than CLICK_SLOP document pixels apart in x
    // or in y.
    bool IsLargerThanClick() const;
    // Upward: the corner lies above the start.
    void UpdateDirection();
    bool IsUpward() const { return m_bUpward; }
    // From start to corner in document pixels, not normalised.
    CRect GetDragRect() const;

    // Whether the band is shown; a change marks it for redrawing until the
    // drawing clears the mark.
    void SetVisible(bool bVisible)
    {
        m_bVisible = bVisible;
        m_bChanged = true;
    }
    bool IsVisible() const { return m_bVisible; }
    bool IsChanged() const { return m_bChanged; }
    void ClearChanged() { m_bChanged = false; }

private:
    struct PointPair {
        CPoint ptPixel;
        CPoint ptLogical;
    };

    static PointPair PairOf(const tagClickRecord& point) { return {point.ptPixel, point.ptLogical}; }
    static tagClickRecord RecordOf(const PointPair& pair) { return {pair.ptPixel, pair.ptLogical, 0}; }

    PointPair m_start;
    PointPair m_corner;
    bool m_bUpward = false;
    bool m_bVisible = false;
    bool m_bChanged = false;
};

} // namespace tv
