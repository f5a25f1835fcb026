#pragma once
// What the score view asks of the scan view window, the main window's
// window beside the score that shows the page image a recognised score came
// from, or the score drawn at that image's scale. The window lives above
// the view library; the program installs it, tests install a double.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

class CBitmap;
class CTonvia4View;

class IScanViewWindow {
public:
    // The content word: the zoom code in its low byte (1 100 %, 2 50 %,
    // 4 25 %), what the window shows, a bit that skips one refresh, and
    // whether the window follows the pointer.
    static constexpr DWORD CONTENT_ZOOM_MASK = 0xFF;
    static constexpr DWORD CONTENT_IMAGE = 0x100;
    static constexpr DWORD CONTENT_SCORE = 0x200;
    static constexpr DWORD CONTENT_SKIP_REFRESH = 0x8000;
    static constexpr DWORD CONTENT_FOLLOW = 0x10000;

    virtual ~IScanViewWindow() = default;

    virtual bool IsVisible() const = 0;
    virtual void Show(bool bShow) = 0;
    // Kept apart from the visibility: the user asked for the window.
    virtual bool IsShownByUser() const = 0;
    virtual void SetShownByUser(bool bShown) = 0;
    // The zoom entries 0-2 (100 %, 50 %, 25 %).
    virtual void SelectZoomEntry(int nEntry) = 0;
    virtual bool IsZoomEntryCurrent(int nEntry) const = 0;
    virtual DWORD GetContentWord() const = 0;
    virtual void SetContentWord(DWORD dwContent) = 0;
    virtual void Refresh() = 0;

    // The view the window follows and draws through; null for none.
    virtual CTonvia4View* GetSourceView() const = 0;
    virtual void SetSourceView(CTonvia4View* pView) = 0;
    // The page (from 1) of the image file becomes the window's image; the
    // same path and page load once. No path clears the image. TRUE when a
    // new image was loaded.
    virtual BOOL LoadPageImage(const char* pszPath, int nPage) = 0;
    // The loaded image's size in pixels and resolution in dots per inch;
    // an empty size without an image.
    virtual CSize GetImageSize() const = 0;
    virtual double GetImageResolution() const = 0;
    // The image scaled to the percentage, kept until another percentage or
    // image is asked for; null without an image.
    virtual const CBitmap* GetScaledBitmap(int nPercent) = 0;
    // The point shown at the window's centre: page-image pixels for the
    // image, view pixels for the score.
    virtual CPoint GetFocusPoint() const = 0;
    // Stores the point when one is given, then repaints.
    virtual void SetFocusPoint(const CPoint* pPoint) = 0;
    // The drawing area's client rectangle.
    virtual CRect GetDrawingRect() const = 0;

    // The zoom entry of a zoom command (285-287); -1 for any other id.
    static int FindZoomEntry(UINT nID);
    // The zoom code of an entry (1, 2, 4) and the percentage of a code
    // (50 for 2, 25 for 4, 100 for any other).
    static DWORD ZoomCodeOfEntry(int nEntry);
    static int ZoomPercentOfCode(DWORD dwCode);
};

// The installed window, null while there is none.
IScanViewWindow* GetScanViewWindow();
void SetScanViewWindow(IScanViewWindow* pWindow);

} // namespace tv
