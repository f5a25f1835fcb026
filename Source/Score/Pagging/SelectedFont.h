#pragma once
// A font selected into a device context for the life of the object, with
// transparent text of a given colour and alignment; destruction puts the
// context back as it was.

#include "Mac/MacMFC/GDI/GdiObject.h"

namespace tv {

class CDC;

class CSelectedFont {
public:
    // The font is the style's face, weight and slant at the given height.
    CSelectedFont(CDC* pDC, int nHeight, const LOGFONT& style, UINT nAlign, COLORREF crText);
    ~CSelectedFont();
    CSelectedFont(const CSelectedFont&) = delete;
    CSelectedFont& operator=(const CSelectedFont&) = delete;

    BOOL IsSelected() const { return m_bSelected; }

private:
    CDC* m_pDC = nullptr;
    CFont m_font;
    CFont* m_pPreviousFont = nullptr;
    COLORREF m_crPreviousText = 0;
    int m_nPreviousBkMode = 0;
    UINT m_nPreviousAlign = 0;
    BOOL m_bSelected = FALSE;
};

} // namespace tv
