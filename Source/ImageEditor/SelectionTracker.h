#pragma once
// The rectangle the image view's selection, line and zoom tools drag, in
// view pixels: which part of it a point is on (the hit codes), how a drag
// of that part changes it, and the brush stroke drawn meanwhile.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinUser.h"

#include <vector>

namespace tv {

class CDC;
class CWnd;

class CSelectionTracker {
public:
    // Hit codes: the part of the rectangle a drag moves.
    static constexpr int HIT_NONE = 0;
    static constexpr int HIT_INSIDE = 1;
    static constexpr int HIT_LEFT = 2;
    static constexpr int HIT_RIGHT = 3;
    static constexpr int HIT_TOP = 4;
    static constexpr int HIT_BOTTOM = 5;
    static constexpr int HIT_TOP_LEFT = 6;
    static constexpr int HIT_BOTTOM_RIGHT = 7;
    static constexpr int HIT_TOP_RIGHT = 8;
    static constexpr int HIT_BOTTOM_LEFT = 9;
    // Half the width of the band along the edges that resizes.
    static constexpr int BAND = 4;

    CSelectionTracker() = default;
    static CSelectionTracker FromRect(const RECT& rect);

    // Empty rectangle, anchor (0, 0), idle.
    void Reset();
    // Code 0 starts a new rectangle at the point whose bottom-right corner
    // follows; other codes drag that part of the rectangle. The view gets
    // the mouse until End. Answers the mode.
    int Begin(POINT point, CWnd* pView, int nCode, int nValue);
    // The mode while tracking; else the part of the rectangle under the
    // point (HIT_NONE outside the band or for an empty rectangle).
    int HitTest(POINT point) const;
    // Moves the dragged part to the point.
    void Track(POINT point);
    // Ends the drag and gives the mouse back. Normalising, an empty
    // rectangle collapses to its top-left corner and answers false.
    bool End(bool bNormalise);
    // The outline, inverting what it covers; nothing for an empty one.
    void DrawFrame(CDC* pDC) const;
    // The diagonal from top-left to bottom-right with a solid pen in the
    // drawing mode; the device context's pen and mode are kept.
    void DrawLine(CDC* pDC, int nWidth, COLORREF crColor, int nDrawMode) const;

    CRect& GetRect() { return m_rect; }
    const CRect& GetRect() const { return m_rect; }
    int GetMode() const { return m_nMode; }
    // The brush stroke in image pixels, in drawing order.
    std::vector<CPoint>& GetStroke() { return m_stroke; }

private:
    CRect m_rect;
    CPoint m_anchor;
    int m_nMode = HIT_NONE;
    int m_nValue = 0;
    std::vector<CPoint> m_stroke;
};

} // namespace tv
