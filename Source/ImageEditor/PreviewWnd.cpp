/*
 * Reduces a 1-bit page to a grey thumbnail by counting pixels in square blocks, draws it centred
 * with an optional frame, and searches a kept copy of the page for its printed area. ShowImage and
 * ShowFilePage wrap their page in a holder and pass it to SetGear, which like SetImage ends in
 * BuildThumbnail. That step sets the reduction, size and offsets which drawing relies on.
 * FindContentRect reads the own page, filled by SetGear with bKeepCopy, but divides by the
 * reduction of the latest thumbnail, so its result fits the thumbnail when both come from the same
 * page.
 */
#include "ImageEditor/PreviewWnd.h"

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Recognition/ImageToolkit/BilevelPixels.h"

#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tv {

namespace {

constexpr int PREVIEW_BAND_WIDTH = 8;
// A row becomes the top or bottom edge only after this many mixed rows in succession, so specks
// and thin lines do not set an edge.
constexpr int PREVIEW_MIXED_ROWS_BEFORE_EDGE = 6;
constexpr double PREVIEW_MIXED_LOW = 0.005;
constexpr double PREVIEW_MIXED_HIGH = 0.995;
constexpr int PREVIEW_BACKGROUND_COLOUR_INDEX = 15;   // COLOR_BTNFACE
constexpr COLORREF PREVIEW_FRAME_COLOUR = 0x7D0000;   // red 0, green 0, blue 125
constexpr int NARROW_NOTHING = -1;
constexpr int NARROW_KEPT = 0;
constexpr int NARROW_MOVED = 1;

// Both limits are exclusive. In a band of 8 columns by 1000 rows, 40 set pixels of 8000 are a
// share of exactly 0.005 and not mixed, while 41 are. Nearly blank and nearly solid parts are thus
// both left out.
bool IsMixedShare(long long nSet, long long nAll)
{
    if (nAll <= 0)
        return false;
    const double dShare = static_cast<double>(nSet) / static_cast<double>(nAll);
    return dShare > PREVIEW_MIXED_LOW && dShare < PREVIEW_MIXED_HIGH;
}

// The printed-area search over one rectangle of a 1-bit page (rows from
// the top, right and bottom inclusive).
class CContentSearch {
public:
    explicit CContentSearch(const DibImage* pPage) : m_pPage(pPage) {}

    // Narrows the rectangle to its mixed bands and rows: NARROW_MOVED when
    // an edge moved, NARROW_KEPT when none did, NARROW_NOTHING (the
    // rectangle left as it was) when the mixed parts enclose nothing.
    int Narrow(CRect& rect) const
    {
        std::vector<int> bandLefts;
        std::vector<bool> bandMixed;
        for (int x = rect.left; x <= rect.right; x += PREVIEW_BAND_WIDTH) {
            // The right edge is inclusive and the last band may be narrower: columns 0 to 19 give
            // bands of 8, 8 and 4. The share below is taken from the real width for that reason.
            const int xEnd = std::min(x + PREVIEW_BAND_WIDTH - 1, rect.right);
            long long nSet = 0;
            for (int y = rect.top; y <= rect.bottom; ++y)
                nSet += CountSet(y, x, xEnd);
            bandLefts.push_back(x);
            bandMixed.push_back(IsMixedShare(nSet, static_cast<long long>(xEnd - x + 1) * (rect.bottom - rect.top + 1)));
        }
        std::vector<bool> rowMixed;
        for (int y = rect.top; y <= rect.bottom; ++y)
            rowMixed.push_back(IsMixedShare(CountSet(y, rect.left, rect.right), rect.right - rect.left + 1));

        // An edge that is not found stays 0. Without a mixed band, or without a bottom edge, the
        // rectangle is empty and the caller's one is left alone.
        CRect found(0, 0, 0, 0);
        const auto firstBand = std::find(bandMixed.begin(), bandMixed.end(), true);
        if (firstBand != bandMixed.end())
            found.left = bandLefts[firstBand - bandMixed.begin()];
        const auto lastBand = std::find(bandMixed.rbegin(), bandMixed.rend(), true);
        // The reverse position is turned into a forward index: with 5 bands and the match one step
        // from the end, 5 - 1 - 1 gives band 3. The edge is that band's first column.
        if (lastBand != bandMixed.rend())
            found.right = bandLefts[bandMixed.rend() - lastBand - 1];
        const int nRows = static_cast<int>(rowMixed.size());
        // The edge is the row after six mixed ones: if rows from index 10 on are mixed, the run
        // reaches 6 at index 16, which becomes the top. An unmixed row starts the count again.
        for (int i = 0, nRun = 0; i < nRows; ++i) {
            if (rowMixed[i] && nRun >= PREVIEW_MIXED_ROWS_BEFORE_EDGE) {
                found.top = rect.top + i;
                break;
            }
            nRun = rowMixed[i] ? nRun + 1 : 0;
        }
        for (int i = nRows - 1, nRun = 0; i > 0; --i) {
            if (rowMixed[i] && nRun >= PREVIEW_MIXED_ROWS_BEFORE_EDGE) {
                found.bottom = rect.top + i;
                break;
            }
            nRun = rowMixed[i] ? nRun + 1 : 0;
        }
        if (found.IsRectEmpty())
            return NARROW_NOTHING;
        // Compared before the caller's rectangle is overwritten, since the answer decides whether
        // a second pass is worthwhile.
        const bool bChanged = found != rect;
        rect = found;
        return bChanged ? NARROW_MOVED : NARROW_KEPT;
    }

private:
    int CountSet(int y, int xFirst, int xLast) const
    {
        const BYTE* pRow = GetImageRow(m_pPage, y);
        int nSet = 0;
        for (int x = xFirst; x <= xLast; ++x)
            nSet += GetBilevelPixel(pRow, x) ? 1 : 0;
        return nSet;
    }

    const DibImage* m_pPage;
};

} // namespace

BEGIN_MESSAGE_MAP(CPreviewWnd, CStatic)
    ON_MESSAGE_SIG(WM_PAINT, AfxSig_vv, OnPaint)
END_MESSAGE_MAP()

CPreviewWnd::CPreviewWnd() = default;

CPreviewWnd::~CPreviewWnd()
{
    DropThumbnail();
    m_ownPage.FreeImage();
}

// A page of 2480 x 3508 in a client area of 360 x 460 gives quotients 6 and 7. At 7 the height is
// still 501, so the loop goes on to 8, where 310 x 438 fits.
int CPreviewWnd::ComputeReduction(int nImageWidth, int nImageHeight, int nClientWidth, int nClientHeight)
{
    if (nClientWidth <= 0 || nClientHeight <= 0)
        return 1;
    const int nByWidth = nImageWidth / nClientWidth;
    const int nByHeight = nImageHeight / nClientHeight;
    int nFactor = nByWidth > nByHeight ? nByWidth : nByHeight;
    // A page smaller than the client area gives quotient 0; factor 1 shows it at its own size and
    // avoids a division by zero below.
    if (nFactor <= 0)
        nFactor = 1;
    while (nImageWidth / nFactor > nClientWidth || nImageHeight / nFactor > nClientHeight)
        ++nFactor;
    return nFactor;
}

// The size and reduction of the last thumbnail are kept, so HasThumbnail, not the size, tells
// whether there is one.
void CPreviewWnd::DropThumbnail()
{
    m_bThumbnailValid = false;
    m_thumbnail.SetPixmap(nullptr);
}

void CPreviewWnd::ComputeOffsets()
{
    CRect client;
    GetClientRect(&client);
    m_nXOffset = client.left + (client.Width() - m_nPreviewWidth) / 2;
    m_nYOffset = client.top + (client.Height() - m_nPreviewHeight) / 2;
}

bool CPreviewWnd::BuildThumbnail(const DibImage* pPage, bool bCountSetBits)
{
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return false;
    const int nWidth = GetImageWidth(pPage);
    const int nHeight = GetImageHeight(pPage);
    const int f = ComputeReduction(nWidth, nHeight, client.Width(), client.Height());
    m_nImageWidth = nWidth;
    m_nImageHeight = nHeight;
    m_nReduction = f;
    // The division drops the remainder: 3508 rows at factor 8 give 438 blocks, and the last four
    // stored rows, the top of the page, enter none.
    m_nPreviewWidth = nWidth / f;
    m_nPreviewHeight = nHeight / f;
    const int tw = m_nPreviewWidth;
    const int th = m_nPreviewHeight;
    // A very long, narrow page can vanish: 5 x 9000 in 360 x 460 needs factor 20, which leaves a
    // width of 0.
    if (tw <= 0 || th <= 0)
        return false;

    // Block values over the rows as stored, the page's bottom row first.
    std::vector<int> values(static_cast<size_t>(tw) * th);
    int nLargest = 0;
    for (int i = 0; i < th; ++i) {
        for (int j = 0; j < tw; ++j) {
            int nCount = 0;
            for (int r = f * i; r < f * i + f && r < nHeight; ++r) {
                const BYTE* pRow = pPage->pBits + static_cast<size_t>(r) * pPage->nStride;
                for (int c = f * j; c < f * j + f && c < nWidth; ++c)
                    nCount += GetBilevelPixel(pRow, c) == bCountSetBits ? 1 : 0;
            }
            // Scaled so that a fully counted block is 255; 16 of 64 pixels give 63.
            const int nValue = nCount * 255 / (f * f);
            values[static_cast<size_t>(i) * tw + j] = nValue;
            nLargest = std::max(nLargest, nValue);
        }
    }
    // The densest block black, the rest on the 255 x^2 curve; stored rows
    // go from the bottom up, so the thumbnail's rows are turned upright.
    std::vector<BYTE> greys(values.size(), 255);
    // When nothing was counted the greys stay white, and the division by nLargest is avoided.
    if (nLargest > 0) {
        for (int i = 0; i < th; ++i) {
            for (int j = 0; j < tw; ++j) {
                // The densest block has x = 0 and grey 0. A block of half that value has x = 0.5,
                // so 255 - trunc(191.25) makes it 64, darker than a linear scale would.
                const double x = 1.0 - static_cast<double>(values[static_cast<size_t>(i) * tw + j]) / nLargest;
                greys[static_cast<size_t>(th - 1 - i) * tw + j] =
                    static_cast<BYTE>(255 - static_cast<int>(std::trunc(255.0 * (1.0 - x * x))));
            }
        }
    }
    m_thumbnail.SetGreyImage(tw, th, greys.data());
    m_bThumbnailValid = true;
    ComputeOffsets();
    return true;
}

int CPreviewWnd::SetImage(const DibImage* pImage)
{
    if (pImage == nullptr || pImage->pInfo == nullptr) {
        Invalidate();
        return 0;
    }
    // Dropped only after the null check above, which is how a null image keeps the old thumbnail.
    DropThumbnail();
    const bool bBuilt = GetImageBitCount(pImage) == 1 && BuildThumbnail(pImage, true);
    Invalidate();
    return bBuilt ? 1 : 0;
}

bool CPreviewWnd::SetGear(const CGear& gear, bool bKeepCopy)
{
    DropThumbnail();
    const DibImage* pPage = gear.m_pImage;
    const bool bHasPage = pPage != nullptr && pPage->pInfo != nullptr && GetImageWidth(pPage) > 0 &&
                          GetImageHeight(pPage) > 0 && GetImageBitCount(pPage) == 1;
    if (!bHasPage) {
        Invalidate();
        return false;
    }
    // Without bKeepCopy an earlier own page stays in place, and FindContentRect goes on searching
    // it.
    if (bKeepCopy) {
        m_ownPage.FreeImage();
        m_ownPage.CopyFrom(gear);
        m_ownPage.FitToWindow(m_hWnd);
    }
    // The result is not passed on: true from SetGear means that there was a page, even if an empty
    // client area gave no thumbnail.
    BuildThumbnail(pPage, false);
    if (auto* pLabel = qobject_cast<QLabel*>(m_hWnd); pLabel != nullptr && m_thumbnail.GetQPixmap() != nullptr)
        pLabel->setPixmap(*m_thumbnail.GetQPixmap());
    Invalidate();
    return true;
}

bool CPreviewWnd::ShowImage(DibImage* pImage, bool bKeepCopy)
{
    if (pImage == nullptr) {
        DropThumbnail();
        Invalidate();
        return false;
    }
    CGear holder;
    holder.m_pImage = pImage;
    holder.UpdateRects();
    const bool bShown = SetGear(holder, bKeepCopy);
    // The image stays the caller's.
    holder.m_pImage = nullptr;
    return bShown;
}

bool CPreviewWnd::ShowFilePage(const char* pszPath, int nPage)
{
    DropThumbnail();
    if (pszPath == nullptr) {
        Invalidate();
        return false;
    }
    CGear holder;
    try {
        if (holder.LoadFile(pszPath, nPage, false) != 0)
            return false;
    } catch (CFileException* pError) {
        pError->Delete();
        return false;
    }
    holder.SetColours(0, 0xFFFFFF, 0x000000);
    return SetGear(holder, false);
}

bool CPreviewWnd::FindContentRect(CRect* pRect)
{
    const DibImage* pPage = m_ownPage.m_pImage;
    if (pRect == nullptr || pPage == nullptr || pPage->pInfo == nullptr || GetImageBitCount(pPage) != 1)
        return false;
    const int nWidth = GetImageWidth(pPage);
    const int nHeight = GetImageHeight(pPage);
    CRect rect(0, 0, nWidth - 1, nHeight - 1);
    const CContentSearch search(pPage);
    // A page without mixed parts has no printed area; widening the whole
    // page by the margin would report one.
    const int nFirst = search.Narrow(rect);
    if (nFirst == NARROW_NOTHING) {
        *pRect = CRect(0, 0, 0, 0);
        return false;
    }
    // After the first cut the shares are measured against a smaller area, so blank margins no
    // longer thin them out. If the second pass finds nothing, it leaves the first result standing.
    if (nFirst == NARROW_MOVED)
        search.Narrow(rect);
    // The margin is 1/32 of the shorter side, 77 pixels for 2480 x 3508, and is clamped to the
    // page before the reduction to thumbnail pixels.
    const int m = std::min(nWidth / 32, nHeight / 32);
    rect.left = std::max(rect.left - m, 0);
    rect.top = std::max(rect.top - m, 0);
    rect.right = std::min(rect.right + m, nWidth - 1);
    rect.bottom = std::min(rect.bottom + m, nHeight - 1);
    const int f = std::max(m_nReduction, 1);
    *pRect = CRect(rect.left / f, rect.top / f, rect.right / f, rect.bottom / f);
    return !pRect->IsRectEmpty();
}

void CPreviewWnd::OnDraw(CDC* pDC)
{
    ComputeOffsets();
    if (m_thumbnail.GetQPixmap() == nullptr || pDC == nullptr)
        return;
    // The negative comes from the source inverted: inverting the
    // destination would show the background's negative, not the page's.
    if (m_bInverted)
        pDC->SetROP2(R2_NOTCOPYPEN);
    const CRect target(m_nXOffset, m_nYOffset, m_nXOffset + m_nPreviewWidth, m_nYOffset + m_nPreviewHeight);
    pDC->DrawBitmap(&target, &m_thumbnail, nullptr);
    if (m_bInverted)
        pDC->SetROP2(R2_NOT);
    if (!m_rcFrame.IsRectNull()) {
        CPen pen(PS_SOLID, 2, PREVIEW_FRAME_COLOUR);
        CPen* pOldPen = pDC->SelectPen(&pen);
        // A copy is shifted and normalized, so m_rcFrame stays in thumbnail pixels for the next
        // drawing.
        CRect frame = m_rcFrame;
        frame.OffsetRect(m_nXOffset, m_nYOffset);
        frame.NormalizeRect();
        pDC->MoveTo(frame.left, frame.top);
        pDC->LineTo(frame.right, frame.top);
        pDC->LineTo(frame.right, frame.bottom);
        pDC->LineTo(frame.left, frame.bottom);
        pDC->LineTo(frame.left, frame.top);
        // The local pen must be out of the device context before it is destroyed at the end of
        // this block.
        pDC->SelectPen(pOldPen);
    }
}

// Fills the background and, for a negative, inverts the thumbnail's area; the thumbnail itself is
// drawn in OnDraw.
void CPreviewWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(PREVIEW_BACKGROUND_COLOUR_INDEX));
    ComputeOffsets();
    if (m_bInverted) {
        dc.SetROP2(R2_NOT);
        dc.Rectangle(m_nXOffset, m_nYOffset, m_nXOffset + m_nPreviewWidth, m_nYOffset + m_nPreviewHeight);
    }
}

} // namespace tv
