#pragma once
// A scan view window double: it keeps what the score view sets and holds
// the page image a test gives it.

#include "Mac/MacMFC/Rect.h"
#include "Score/View/ScanViewWindow.h"

namespace tv::viewtest {

// The scan view window as the view sees it.
class FakeScanViewWindow : public IScanViewWindow {
public:
    bool IsVisible() const override { return bVisible; }
    void Show(bool bShow) override { bVisible = bShow; }
    bool IsShownByUser() const override { return bByUser; }
    void SetShownByUser(bool bShown) override { bByUser = bShown; }
    void SelectZoomEntry(int nEntry) override { nZoomEntry = nEntry; }
    bool IsZoomEntryCurrent(int nEntry) const override { return nEntry == nZoomEntry; }
    DWORD GetContentWord() const override { return dwContent; }
    void SetContentWord(DWORD dwNew) override { dwContent = dwNew; }
    void Refresh() override { ++nRefreshes; }
    CTonvia4View* GetSourceView() const override { return pSource; }
    void SetSourceView(CTonvia4View* pView) override { pSource = pView; }
    BOOL LoadPageImage(const char*, int) override { return FALSE; }
    CSize GetImageSize() const override { return sizeImage; }
    double GetImageResolution() const override { return dResolution; }
    const CBitmap* GetScaledBitmap(int) override { return pScaled; }
    CPoint GetFocusPoint() const override { return ptFocus; }
    void SetFocusPoint(const CPoint* pPoint) override
    {
        if (pPoint != nullptr)
            ptFocus = *pPoint;
        ++nRefreshes;
    }
    CRect GetDrawingRect() const override { return CRect(0, 0, 200, 200); }

    CTonvia4View* pSource = nullptr;
    CPoint ptFocus;
    bool bVisible = false;
    bool bByUser = false;
    int nZoomEntry = 0;
    DWORD dwContent = CONTENT_IMAGE | 1;
    int nRefreshes = 0;
    // The page image: none unless a test gives one.
    CSize sizeImage;
    double dResolution = 0.0;
    const CBitmap* pScaled = nullptr;
};

} // namespace tv::viewtest
