#pragma once
// The page layout editor's preview: a page at its proportions, centred in
// the window with a drop shadow, and the four margin lines drawn across
// the whole page. Lengths are in 1/360 mm.

#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Rect.h"

namespace tv {

class CPagePreviewWnd : public CStatic {
public:
    // The fraction of the tighter client extent that the page fills.
    static constexpr double PAGE_FILL = 0.95;

    CPagePreviewWnd();
    ~CPagePreviewWnd() override;

    // Stores the page and repaints the bound widget; TRUE.
    BOOL SetPage(const CSize& sizePage, const CRect& rectMargins, int nShadow);

    // The page's rectangle in the client rectangle and the scale from page
    // units to pixels. A page without width or height has no scale: false,
    // an empty rectangle and a scale of 0.
    bool GetPageRect(const CRect& rectClient, CRect& rectPage, double& dScale) const;
    // Draws nothing for a page that has no scale.
    void DrawPage(CDC* pDC, const CRect& rectClient) const;
    // A client point in page units, (0, 0) for a page without scale.
    CPoint ClientToPage(CPoint ptClient) const;

    void OnDraw(CDC* pDC) override;

    const CRect& GetMargins() const { return m_rectMargins; }
    const CSize& GetPageSize() const { return m_sizePage; }

private:
    CRect m_rectMargins;   // left, top, right, bottom
    CSize m_sizePage;
    int m_nShadow = 0;
};

} // namespace tv
