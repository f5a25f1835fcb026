#pragma once
// What the editing context fills a view's ruler through: the draggable
// markers that stand for layout values (margins, indents, staff positions).
// The view's rulers implement it; the context only adds markers.

#include "Mac/MacMFC/WinApi/WinUser.h"

namespace tv {

class IRulerMarkers {
public:
    // Marker colours of the plain form, COLORREF (red in the low byte).
    static constexpr COLORREF DEFAULT_HIGHLIGHT = 0x00FF00;
    static constexpr COLORREF DEFAULT_SHADOW = 0x008000;
    static constexpr COLORREF DEFAULT_FILL = 0x0000C4;

    virtual ~IRulerMarkers() = default;

    virtual void RemoveAllMarkers() = 0;
    // Appended after the markers there are. The position is in score units
    // from the page origin, 0 for a negative one; side 1 is the top half of
    // a horizontal ruler or the left half of a vertical one; a simple marker
    // is drawn as a plain mark on a vertical ruler.
    virtual void AddMarker(int nPosition, int nID, BYTE bSide, BYTE bSimple, COLORREF crFill = DEFAULT_FILL,
                           COLORREF crShadow = DEFAULT_SHADOW, COLORREF crHighlight = DEFAULT_HIGHLIGHT) = 0;
};

} // namespace tv
