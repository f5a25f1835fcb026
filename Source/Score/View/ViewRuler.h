#pragma once
// One of the two rulers of a score view, 20 pixels thick along its top
// (horizontal) or left (vertical) edge: the current page as a white strip, a
// scale in the display unit and the markers the editing context puts there.
// A marker pressed and dragged reports its new place to the view when it is
// let go. Positions are score units from the page origin; on screen a
// position lies at page origin - scroll + position x zoom / 100, past the
// 20-pixel corner square.

#include "Mac/MacMFC/Point.h"
#include "Score/Pagging/RulerMarkers.h"

#include <vector>

namespace tv {

class CDC;
class CTonvia4View;

class CViewRuler : public IRulerMarkers {
public:
    static constexpr int THICKNESS = 20;
    // The press tolerance either side of a marker.
    static constexpr int HIT_PIXELS = 5;
    // The least label step; a unit shorter than this labels every i-th unit.
    static constexpr int MIN_LABEL_STEP = 30;

    struct tagMarker {
        BYTE side;
        BYTE simple;
        COLORREF highlight;
        COLORREF shadow;
        COLORREF fill;
        int id;
        int position;
    };

    explicit CViewRuler(bool bVertical);
    void SetView(CTonvia4View* pView) { m_pView = pView; }

    void RemoveAllMarkers() override { m_markers.clear(); }
    void AddMarker(int nPosition, int nID, BYTE bSide, BYTE bSimple, COLORREF crFill = DEFAULT_FILL,
                   COLORREF crShadow = DEFAULT_SHADOW, COLORREF crHighlight = DEFAULT_HIGHLIGHT) override;
    const std::vector<tagMarker>& GetMarkers() const { return m_markers; }
    bool IsVertical() const { return m_bVertical; }
    // 0 while no marker is dragged.
    int GetDraggedID() const { return m_nDraggedID; }

    // Into a device context whose (0, 0) is the view's top-left corner.
    void Draw(CDC* pDC) const;
    // A press at the client point picks the last marker on the pressed half
    // within 5 pixels of it, or none; at zoom 0 nothing is within reach.
    void HitTest(int x, int y);
    // The dragged markers follow the client coordinate along the ruler, not
    // before the page origin; nothing moves at zoom 0.
    void Drag(int nCoordinate);
    // The last dragged marker's place goes to the view; the drag ends.
    void EndDrag();

private:
    // What the view shows now, in pixels along the ruler.
    struct Geometry {
        double dZoom = 0;
        int nScroll = 0;
        int nOrigin = 0;
        int nPageLength = 0;   // score units
        int nViewLength = 0;
        double dUnit = 1;
        // Pixel of a position, from the end of the corner square.
        int ToPixel(int nPosition) const;
        // A client coordinate's distance from the page origin, in
        // hundredths of a pixel; as score units only for a zoom above 0.
        long long ToHundredths(int nCoordinate) const;
        long long ToPosition(long long nHundredths) const;
    };
    Geometry GetGeometry() const;
    // Along and across make a point of the ruler's own orientation.
    CPoint At(int nAlong, int nAcross) const;
    void DrawScale(CDC* pDC, const Geometry& geometry) const;
    void DrawMarker(CDC* pDC, const tagMarker& marker, int p) const;

    CTonvia4View* m_pView = nullptr;
    std::vector<tagMarker> m_markers;
    bool m_bVertical;
    int m_nDraggedID = 0;
};

} // namespace tv
