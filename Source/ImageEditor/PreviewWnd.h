#pragma once
// The small page preview of the image dialogs: a page of any size reduced
// by a whole factor to a grey thumbnail that fits the bound widget, drawn
// centred, optionally as a negative, with a rectangle framed on it. The
// widget is a paint frame, which paints through OnDraw, or a label, which
// shows the thumbnail as its pixmap.

#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/Rect.h"
#include "Recognition/ImageToolkit/Gear.h"

namespace tv {

class CPreviewWnd : public CStatic {
    DECLARE_MESSAGE_MAP()
public:
    CPreviewWnd();
    ~CPreviewWnd() override;

    // A thumbnail of a 1-bit toolkit image, its set bits dark: 1, or 0 for
    // an image of more bits (no thumbnail then). A null image keeps the
    // thumbnail and answers 0.
    int SetImage(const DibImage* pImage);
    // A thumbnail of the holder's page, its clear bits dark; with bKeepCopy
    // the page is also copied into the own page, fitted to the widget.
    // False without a page.
    bool SetGear(const CGear& gear, bool bKeepCopy);
    // SetGear of the image through a holder that borrows it; the caller
    // keeps the image. A null image drops the thumbnail: false.
    bool ShowImage(DibImage* pImage, bool bKeepCopy);
    // Page nPage (from 1) of an image file (UTF-8 path) in black on white;
    // a null path clears the preview. False when nothing is shown.
    bool ShowFilePage(const char* pszPath, int nPage);
    // The printed area of the own page, in thumbnail pixels: true when it
    // is not empty. A page without one gives an empty rectangle; without an
    // own page the rectangle stays as it is.
    bool FindContentRect(CRect* pRect);

    void OnDraw(CDC* pDC) override;
    void OnPaint() override;

    // The reduction of a W x H page into a w x h client area: the smallest
    // whole factor, from the larger quotient on, at which it fits.
    static int ComputeReduction(int nImageWidth, int nImageHeight, int nClientWidth, int nClientHeight);

    int GetPreviewWidth() const { return m_nPreviewWidth; }
    int GetPreviewHeight() const { return m_nPreviewHeight; }
    int GetReduction() const { return m_nReduction; }
    int GetXOffset() const { return m_nXOffset; }
    int GetYOffset() const { return m_nYOffset; }
    bool HasThumbnail() const { return m_bThumbnailValid; }
    CBitmap& GetThumbnail() { return m_thumbnail; }
    const CGear& GetOwnPage() const { return m_ownPage; }

    bool m_bInverted = false;   // draw the thumbnail as its negative
    CRect m_rcFrame;            // outlined on the thumbnail, in its pixels

private:
    // Builds the thumbnail of a 1-bit page, counting set or clear bits;
    // false, with no thumbnail, for an empty client area.
    bool BuildThumbnail(const DibImage* pPage, bool bCountSetBits);
    void DropThumbnail();
    // Where the thumbnail stands, centred in the client rectangle.
    void ComputeOffsets();

    int m_nPreviewWidth = 0;
    int m_nPreviewHeight = 0;
    int m_nImageWidth = 0;
    int m_nImageHeight = 0;
    int m_nReduction = 1;
    int m_nXOffset = 0;
    int m_nYOffset = 0;
    bool m_bThumbnailValid = false;
    CBitmap m_thumbnail;
    CGear m_ownPage;
};

} // namespace tv
