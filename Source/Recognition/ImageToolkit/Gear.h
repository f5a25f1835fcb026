#pragma once
// The page holder of the windows that show or prepare a page: one 1-bit
// page kept with the paper as set bits, a zoom and two rectangles for
// drawing, and a reduced display image with ink set for the screen. Results
// are the new status unless said otherwise.

#include "Mac/MacMFC/Point.h"
#include "Mac/MacMFC/Rect.h"
#include "Recognition/ImageToolkit/DibImage.h"

class QWidget;

namespace tv {

// File errors of CGear::LoadFile.
constexpr int GEAR_UNREADABLE_FILE = -2010;
constexpr int GEAR_MISSING_PAGE = -2006;

class CGear {
public:
    CGear();
    virtual ~CGear();
    CGear(const CGear&) = delete;
    CGear& operator=(const CGear&) = delete;

    // Frees the page and the display image; 0.
    int FreeImage();
    // Page nPage (from 1) of a BMP or TIFF file at 1 bit, the paper set.
    // A file that cannot be opened throws a CFileException; a resource
    // path gives -1.
    int LoadFile(const char* pszPath, int nPage, bool bAsk);
    // A full copy of the image with its first two colour entries; -1 without.
    int SetImage(const DibImage* pImage);
    // SetImage of the other gear's page (-1, the page kept, when it has
    // none), then its zoom and rectangles.
    int CopyFrom(const CGear& other);
    // The image rectangle at 100 %, the display rectangle at the zoom.
    void UpdateRects();
    // The page fitted into the widget's client area, centred; the display
    // rectangle and the zoom are handed out when asked for.
    int FitToWindow(QWidget* pWindow, CRect* pRect = nullptr, int* pZoom = nullptr);
    void BuildDisplayImage();
    // Clockwise by a positive angle; mode 0 by shears keeping the size.
    int Rotate(double dAngle, int nMode);
    // The page alone by save type, or appended (append > 0) to an existing
    // TIFF file whose pages stay as they were; -4 when the file to append
    // to is not a readable TIFF. A failed save leaves the file as it was.
    int Save(const char* pszPath, int nType, int nAppend);
    // The page into a TIFF file: a new file for nIndex <= 0, else appended
    // (a file that is not there yet is created). Code 40 writes it
    // uncompressed, any other code CCITT Group 4. 0, or -1 on failure, which
    // leaves a file already at the path as it was.
    int WritePage(const char* pszPath, int nCode, int nIndex);
    // Colours as 0xRRGGBB; -1 stands for white (A) and black (B).
    int SetColours(int nMode, int nColourA, int nColourB);

    BYTE* GetImageBits() const;
    BITMAPINFO* GetBitmapInfo() const;
    // Bits per pixel, (width, height) stored when asked; 0 without a page.
    int GetImageInfo(int* pSize = nullptr);
    CSize GetSize() const;
    // Horizontal dots per inch, rounded; 0 without a page.
    double GetResolution() const;
    int IsBilevel();

    int m_nStatus = 0;
    int m_nZoom = 100;
    DibImage* m_pImage = nullptr;
    DibImage* m_pDisplayImage = nullptr;   // ink set, first row at the top
    DibImage** m_ppSlot = &m_pImage;
    DWORD m_colourB = 0;
    DWORD m_colourA = 0;
    int m_nMode = 0;
    CRect m_rcDisplay;
    CRect m_rcImage;
    DWORD m_dwRop = 0xCC0020;   // SRCCOPY

private:
    void FreeImages();
};

// True pels per metre of a resolution in dpi.
int DpiToPelsPerMeter(int nDpi);

} // namespace tv
