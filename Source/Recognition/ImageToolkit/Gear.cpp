/*
 * Keeps one page image and a second, scaled copy prepared for the screen, along with the zoom and
 * rectangles that tie them together. A page comes from a file or another image, is copied into an
 * image of its own and normalised; the display copy is then derived from it and rebuilt after a
 * load, a fit or a rotation. Many of the operations leave their outcome in a shared status, where
 * 0 means success. Saving works on the page image itself, which holds paper as set bits and is
 * inverted for the time of the write.
 */
#include "Recognition/ImageToolkit/Gear.h"

#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/Units.h"
#include "Mac/MacMFC/Wnd.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ImageCrops.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Recognition/ImageToolkit/ImageRotation.h"
#include "Recognition/ImageToolkit/ImageScaling.h"
#include "Recognition/ImageToolkit/TiffFile.h"

#include <QWidget>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace tv {

namespace {

// A display pixel is set when its box of page pixels is almost all paper.
constexpr int DISPLAY_THRESHOLD = 20;

// Crops the full rectangle to get a separate image, so the result outlives the source and has to
// be freed on its own.
DibImage* CopyWhole(const DibImage* pImage)
{
    return CopySubImage(pImage, 0, 0, GetImageWidth(pImage), GetImageHeight(pImage));
}

} // namespace

CGear::CGear() = default;

CGear::~CGear()
{
    if (m_pImage && m_pImage->pBits) {
        m_nStatus = 0;
        FreeImages();
    }
}

// Both images go together, since the display copy is made from the page. The tv:: prefix is needed
// because the member FreeImage hides the free function. Clearing the pointers lets this run again
// without a double free.
void CGear::FreeImages()
{
    tv::FreeImage(m_pImage);
    m_pImage = nullptr;
    tv::FreeImage(m_pDisplayImage);
    m_pDisplayImage = nullptr;
}

int CGear::FreeImage()
{
    FreeImages();
    m_nStatus = 0;
    return 0;
}

// nPage counts from 1. A path that cannot be opened leaves the current image in place, but once
// the file is open the old images are gone, so a later failure leaves the gear empty.
int CGear::LoadFile(const char* pszPath, int nPage, bool bAsk)
{
    m_nStatus = -1;
    if (!pszPath) {
        BuildDisplayImage();
        return -1;
    }
    // Opening first tests the path before anything is freed. The handle stays open, denying
    // writers, while the loader reads the file by its path.
    CFile file(pszPath, CFile::modeRead | CFile::shareDenyWrite);
    if (!file.m_hFile)
        return -1;
    m_nStatus = 0;
    FreeImages();

    ImageShell* pShell = LoadBilevelFile(pszPath, nullptr, bAsk);
    if (!pShell) {
        m_nStatus = GEAR_UNREADABLE_FILE;
        return m_nStatus;
    }
    if (nPage < 1 || nPage > GetShellCount(pShell)) {
        FreeShell(pShell);
        m_nStatus = GEAR_MISSING_PAGE;
        return m_nStatus;
    }
    // Page 1 is list index 0. The copy has to be made before the list is freed.
    m_pImage = CopyWhole(GetShellImage(pShell, nPage - 1));
    NormaliseBilevel(m_ppSlot, nullptr);
    // The rectangles must match the new page before the display image is built, because its size
    // is taken from m_rcDisplay.
    UpdateRects();
    m_nStatus = m_pImage ? 0 : -1;
    FreeShell(pShell);
    BuildDisplayImage();
    return m_nStatus;
}

// The gear's images are freed before the copy is taken, so pImage must not be one of them.
// Rectangles and zoom stay as they were, and no display image is built.
int CGear::SetImage(const DibImage* pImage)
{
    FreeImages();
    m_nStatus = -1;
    if (!pImage)
        return m_nStatus;
    m_pImage = CopyWhole(pImage);
    if (!m_pImage)
        return m_nStatus;
    DibImage* pSource = const_cast<DibImage*>(pImage);
    NormaliseBilevel(&m_pImage, &pSource);
    m_nStatus = 0;
    return m_nStatus;
}

// Zoom and rectangles are taken over even when there is no image to copy and the result is -1.
int CGear::CopyFrom(const CGear& other)
{
    const int nResult = *other.m_ppSlot ? SetImage(*other.m_ppSlot) : -1;
    m_nZoom = other.m_nZoom;
    m_rcDisplay = other.m_rcDisplay;
    m_rcImage = other.m_rcImage;
    return nResult;
}

// Keeps both top-left corners and recomputes the far ones. Zoom is a percentage and the division
// truncates: a width of 1001 at zoom 25 gives 250.
void CGear::UpdateRects()
{
    if (!m_pImage)
        return;
    const int w = GetImageWidth(m_pImage);
    const int h = GetImageHeight(m_pImage);
    m_rcImage.right = m_rcImage.left + w;
    m_rcImage.bottom = m_rcImage.top + h;
    m_rcDisplay.right = m_rcDisplay.left + m_nZoom * w / 100;
    m_rcDisplay.bottom = m_rcDisplay.top + m_nZoom * h / 100;
}

// Scales the page to the largest size that fits the client area and centres it. A page of 1000 x
// 2000 in a 500 x 500 window is limited by height: the scale is 0.25, the rectangle 250 x 500,
// shifted right by 125, and the zoom 25.
int CGear::FitToWindow(QWidget* pWindow, CRect* pRect, int* pZoom)
{
    m_nStatus = -1;
    if (!m_pImage)
        return -1;
    CRect client;
    if (CWnd* pWnd = CWnd::FromHandle(pWindow))
        pWnd->GetClientRect(&client);
    const int cw = client.Width();
    const int ch = client.Height();
    const int w = GetImageWidth(m_pImage);
    const int h = GetImageHeight(m_pImage);
    // Keeps zero sizes out of the divisions below; the status is still -1 here.
    if (cw <= 0 || ch <= 0 || w <= 0 || h <= 0)
        return m_nStatus;

    m_nStatus = 0;
    const bool bFitsWidth = double(w) / h >= double(cw) / ch;
    const double x = bFitsWidth ? double(cw) / w : double(ch) / h;
    m_rcDisplay.SetRect(0, 0, static_cast<int>(w * x), static_cast<int>(h * x));
    if (bFitsWidth)
        m_rcDisplay.OffsetRect(0, static_cast<int>(ch - h * x) / 2);
    else
        m_rcDisplay.OffsetRect(static_cast<int>(cw - w * x) / 2, 0);
    if (pRect)
        *pRect = m_rcDisplay;
    m_nZoom = bFitsWidth ? 100 * m_rcDisplay.Width() / w : 100 * m_rcDisplay.Height() / h;
    // Looks at the tenths digit of the percentage and rounds up only from 6: a scale of 0.257
    // turns 25 into 26, while 25.5 percent stays at 25.
    if (static_cast<int>(x * 1000) % 10 > 5)
        ++m_nZoom;
    if (pZoom)
        *pZoom = m_nZoom;
    BuildDisplayImage();
    return m_nStatus;
}

// If scaling fails, the old display image is already gone and the pointer is null.
void CGear::BuildDisplayImage()
{
    if (!m_pImage)
        return;
    tv::FreeImage(m_pDisplayImage);
    m_pDisplayImage = ScaleBilevel(m_pImage, m_rcDisplay.Width(), m_rcDisplay.Height(), DISPLAY_THRESHOLD);
    if (!m_pDisplayImage)
        return;
    // Ink set and the top row first in memory, as the screen wants it.
    const int h = GetImageHeight(m_pDisplayImage);
    // The stride is a multiple of 4, so whole rows can be swapped and inverted as 32-bit words,
    // padding included.
    const size_t nWords = size_t(m_pDisplayImage->nStride) / 4;
    auto* pWords = reinterpret_cast<uint32_t*>(m_pDisplayImage->pBits);
    // Swaps rows from the outside in; with 5 rows the pairs are 0 and 4, then 1 and 3, and row 2
    // stays. Afterwards GetImageRow's top-down numbering no longer holds for this image.
    for (int i = 0; i < h / 2; ++i)
        std::swap_ranges(pWords + size_t(i) * nWords, pWords + size_t(i + 1) * nWords,
                         pWords + size_t(h - 1 - i) * nWords);
    for (size_t k = 0; k < nWords * size_t(h); ++k)
        pWords[k] = ~pWords[k];
}

// The first two colours are saved and put back around the turn, so the table must have at least
// two entries. It is looked up afresh afterwards, in whatever block the record then holds.
// Rectangles and display image are renewed whatever the result.
int CGear::Rotate(double dAngle, int nMode)
{
    if (!m_ppSlot || !*m_ppSlot)
        return m_nStatus = -1;
    RGBQUAD colours[2];
    std::memcpy(colours, GetColorTable((*m_ppSlot)->pInfo), sizeof(colours));
    m_nStatus = RotateImage(*m_ppSlot, dAngle, nMode);
    std::memcpy(GetColorTable((*m_ppSlot)->pInfo), colours, sizeof(colours));
    UpdateRects();
    BuildDisplayImage();
    return m_nStatus;
}

// Appends only when asked and the file exists; otherwise SaveImage writes the file. The page is
// inverted in place, so every path must reach the second inversion, and an early return between
// the two would leave ink and paper exchanged.
int CGear::Save(const char* pszPath, int nType, int nAppend)
{
    m_nStatus = -1;
    if (!m_pImage || !pszPath)
        return m_nStatus;
    // Files hold ink as set bits.
    InvertImage(m_pImage);
    std::error_code error;
    if (nAppend > 0 && std::filesystem::exists(pszPath, error)) {
        const int nCompression = TIFFCompressionOfSaveType(nType);
        m_nStatus = nCompression == 0 ? -4 : AppendTIFFPage(pszPath, m_pImage, nCompression);
    } else {
        m_nStatus = SaveImage(pszPath, m_pImage, nType) == 0 ? 0 : -1;
    }
    InvertImage(m_pImage);
    return m_nStatus;
}

// Index 0 starts the file and higher indexes append to it. Codes other than 40 become type 4.
int CGear::WritePage(const char* pszPath, int nCode, int nIndex)
{
    // Save types 40 (uncompressed) and 4 (Group 4) of SaveShell.
    const int nType = nCode == 40 ? 40 : 4;
    return Save(pszPath, nType, nIndex > 0 ? 1 : 0) == 0 ? 0 : -1;
}

// A value of -1 selects the default, white for the first colour and black for the second; others
// are cut to 24 bits.
int CGear::SetColours(int nMode, int nColourA, int nColourB)
{
    if (!m_pImage)
        return -1;
    m_colourA = nColourA == -1 ? 0xFFFFFF : DWORD(nColourA) & 0xFFFFFF;
    m_colourB = nColourB == -1 ? 0 : DWORD(nColourB) & 0xFFFFFF;
    m_nMode = nMode;
    return 0;
}

BYTE* CGear::GetImageBits() const
{
    return m_pImage ? m_pImage->pBits : nullptr;
}

BITMAPINFO* CGear::GetBitmapInfo() const
{
    return m_pImage ? m_pImage->pInfo : nullptr;
}

// Returns the bit depth, with 0 for no image, rather than a status. pSize, when given, needs room
// for two values, width then height.
int CGear::GetImageInfo(int* pSize)
{
    if (!m_pImage) {
        if (pSize)
            pSize[0] = pSize[1] = 0;
        m_nStatus = -1;
        return 0;
    }
    if (pSize)
        GetImageSize(m_pImage, &pSize[0], &pSize[1]);
    m_nStatus = 0;
    return GetImageBitCount(m_pImage);
}

CSize CGear::GetSize() const
{
    if (!m_pImage)
        return CSize(0, 0);
    return CSize(GetImageWidth(m_pImage), GetImageHeight(m_pImage));
}

// Uses the horizontal field only and rounds to the nearest whole number. It does not use
// GetXResolution's factor of 39, so the two can differ for the same header.
double CGear::GetResolution() const
{
    if (!m_pImage)
        return 0;
    const double dInches = ConvertLength(m_pImage->pInfo->bmiHeader.biXPelsPerMeter, UNIT_INCHES, UNIT_METRES, 0);
    return static_cast<int>(dInches + 0.5);
}

// Reads the header without a null check, so an image must be present.
int CGear::IsBilevel()
{
    m_nStatus = 0;
    const BITMAPINFOHEADER& header = m_pImage->pInfo->bmiHeader;
    return header.biBitCount <= 1 && header.biCompression == 0 ? 1 : 0;
}

// The cast drops the fraction, where GetResolution rounds.
int DpiToPelsPerMeter(int nDpi)
{
    return static_cast<int>(ConvertLength(nDpi, UNIT_METRES, UNIT_INCHES, 0));
}

} // namespace tv
