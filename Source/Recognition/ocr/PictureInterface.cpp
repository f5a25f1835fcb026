/*
 * Reduces a rectangle of an image to a 64 x 64 grid of ones and zeros and answers pixel queries
 * from either the grid or the rectangle. Setting an image stores the rectangle and fills the grid
 * from it at once. The centroid path trims speckle rows and then scales around the ink's centre,
 * while the stretched path samples the rectangle evenly. Scaled coordinates go through RoundValue,
 * so a change to that rounding shifts the grids of both paths.
 */
#include "Recognition/ocr/PictureInterface.h"

#include "Recognition/ImageToolkit/Image.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

constexpr int PICTURE_GRID_CENTRE = PICTURE_GRID_SIZE / 2;

int PictureGridCell(const int* pGrid, int x, int y)
{
    // The casts turn a negative coordinate into a huge one, so one comparison per axis covers both
    // ends.
    if (unsigned(x) >= unsigned(PICTURE_GRID_SIZE) || unsigned(y) >= unsigned(PICTURE_GRID_SIZE))
        return -1;
    return pGrid[x * PICTURE_GRID_SIZE + y];
}

} // namespace

// Rounds hundredths into tenths and then tenths into units, each time going up only on a digit
// above 5. 2.56 runs through 256, 266, 26.6, 36.6 and 3.66 to 3, while 2.5 stops at 25 and gives
// 2. For a negative value fmod is never above 5, so only the truncation acts.
int RoundValue(double dValue)
{
    double y = dValue * 100;
    if (std::fmod(std::trunc(y), 10) > 5)
        y += 10;
    y /= 10;
    if (std::fmod(std::trunc(y), 10) > 5)
        y += 10;
    y /= 10;
    return static_cast<int>(std::trunc(y));
}

int TPictureRect::GetPixel(int x, int y) const
{
    const int nX = left + x;
    const int nY = top + y;
    if (!pImage || x < 0 || y < 0 || nX > right || nY > bottom)
        return -1;
    if (nX < 0 || nY < 0 || nX >= pImage->GetWidth() || nY >= pImage->GetHeight())
        return -1;
    return pImage->GetPixel(nX, nY);
}

int TPictureRect::GetWidth() const
{
    return std::max(1, right - left);
}

int TPictureRect::GetHeight() const
{
    return std::max(1, bottom - top);
}

void TPictureRect::Set(CImage* pNewImage, int nWidth, int nHeight, int x, int y)
{
    pImage = pNewImage;
    width = nWidth;
    height = nHeight;
    left = x;
    right = x + nWidth - 1;
    top = y;
    bottom = y + nHeight - 1;
}

int TPictureRect::FillStretched(int* pGrid) const
{
    const double dStepX = GetWidth() / double(PICTURE_GRID_SIZE);
    const double dStepY = GetHeight() / double(PICTURE_GRID_SIZE);
    int nCell = 0;
    for (int gy = 0; gy < PICTURE_GRID_SIZE; ++gy) {
        for (int gx = 0; gx < PICTURE_GRID_SIZE; ++gx) {
            nCell = GetPixel(RoundValue(dStepX * gx), RoundValue(dStepY * gy)) != 0 ? 1 : 0;
            pGrid[gx * PICTURE_GRID_SIZE + gy] = nCell;
        }
    }
    return nCell;
}

bool CNormalizedPictureInterface::Normalize()
{
    NormalizeAroundCentroid();
    return true;
}

int CNormalizedPictureInterface::GetPixel(int x, int y)
{
    return m_bNormalized ? PictureGridCell(m_grid, x, y) : m_rect.GetPixel(x, y);
}

int CNormalizedPictureInterface::GetWidth()
{
    return m_bNormalized ? PICTURE_GRID_SIZE : m_rect.GetWidth();
}

int CNormalizedPictureInterface::GetHeight()
{
    return m_bNormalized ? PICTURE_GRID_SIZE : m_rect.GetHeight();
}

void CNormalizedPictureInterface::SetImage(CImage* pImage, const CRect& rect, int x, int y)
{
    m_rect.Set(pImage, rect.Width(), rect.Height(), x, y);
    // Trimming comes first, because the centroid and the scale are measured over the rows that
    // remain.
    TrimRows();
    NormalizeAroundCentroid();
}

void CNormalizedPictureInterface::SetImageStretched(CImage* pImage, const CRect& rect, int x, int y)
{
    m_rect.Set(pImage, rect.Width(), rect.Height(), x, y);
    m_rect.FillStretched(m_grid);
}

void CNormalizedPictureInterface::TrimRows()
{
    // With right - left at 20 the threshold is 2; from 26 on it is 3.
    const int nThreshold = std::min(3, RoundValue(0.1 * (m_rect.right - m_rect.left)));
    // Off the image or the rectangle counts as ink, so that a glyph cut by an
    // edge keeps its rows.
    const auto rowInk = [this](int r) {
        int nInk = 0;
        for (int x = 0; x <= m_rect.right - m_rect.left; ++x)
            nInk += m_rect.GetPixel(x, r) != 0;
        return nInk;
    };
    int nDropped = 0;
    while (nDropped < m_rect.bottom - m_rect.top && rowInk(nDropped) <= nThreshold)
        ++nDropped;
    for (int r = m_rect.bottom - m_rect.top; r >= 0 && rowInk(r) <= nThreshold; --r)
        --m_rect.bottom;
    // The top moves only now, since rowInk counts its rows from it and the loop above would
    // otherwise read the wrong ones. If no row exceeds the threshold, bottom ends above top, every
    // read gives -1 and the centroid grid comes out blank.
    m_rect.top += nDropped;
}

void CNormalizedPictureInterface::NormalizeAroundCentroid()
{
    const int nWidth = m_rect.GetWidth();
    const int nHeight = m_rect.GetHeight();
    double dSum = 0;
    double dSumX = 0;
    double dSumY = 0;
    for (int x = 0; x < nWidth; ++x) {
        for (int y = 0; y < nHeight; ++y) {
            const int p = m_rect.GetPixel(x, y);
            if (p >= 0) {
                dSum += p;
                dSumX += x * p;
                dSumY += y * p;
            }
        }
    }
    m_dInkDensity = dSum / (double(nWidth) * nHeight);
    const int cx = dSum > 0 ? RoundValue(dSumX / dSum) : 0;
    const int cy = dSum > 0 ? RoundValue(dSumY / dSum) : 0;

    int nFarthest = 0;
    for (int x = 0; x < nWidth; ++x)
        for (int y = 0; y < nHeight; ++y)
            if (m_rect.GetPixel(x, y) == 1)
                nFarthest = std::max(nFarthest, (cx - x) * (cx - x) + (cy - y) * (cy - y));
    const double r = std::sqrt(double(nFarthest));
    // With the farthest ink 3 across and 4 down from the centre, r is 5 and the scale is 12 / 64 =
    // 0.1875 pixels per cell. The cells then span -6 to 6 around the centre, which holds the ink
    // in every direction.
    m_dScale = (2 * std::trunc(r) + 2) / PICTURE_GRID_SIZE;

    for (int gy = 0; gy < PICTURE_GRID_SIZE; ++gy) {
        for (int gx = 0; gx < PICTURE_GRID_SIZE; ++gx) {
            const int x = RoundValue((gx - PICTURE_GRID_CENTRE) * m_dScale) + cx;
            const int y = RoundValue((gy - PICTURE_GRID_CENTRE) * m_dScale) + cy;
            // The square around the ink can reach past the rectangle; those samples read -1 and
            // become paper here, unlike in FillStretched.
            m_grid[gx * PICTURE_GRID_SIZE + gy] = m_rect.GetPixel(x, y) == 1 ? 1 : 0;
        }
    }
}

bool CNormalizedPictureInterfaceOld::Normalize()
{
    m_own.FillStretched(m_grid);
    return true;
}

int CNormalizedPictureInterfaceOld::GetPixel(int x, int y)
{
    return m_bOwnNormalized ? PictureGridCell(m_grid, x, y) : m_own.GetPixel(x, y);
}

int CNormalizedPictureInterfaceOld::GetWidth()
{
    return m_bOwnNormalized ? PICTURE_GRID_SIZE : m_own.GetWidth();
}

int CNormalizedPictureInterfaceOld::GetHeight()
{
    return m_bOwnNormalized ? PICTURE_GRID_SIZE : m_own.GetHeight();
}

// A null image gives a rectangle without size whose reads are all -1, so the grid fills with ones
// and the answer is 1.
int CNormalizedPictureInterfaceOld::SetImage(CImage* pImage)
{
    const int nWidth = pImage ? pImage->GetWidth() : 0;
    const int nHeight = pImage ? pImage->GetHeight() : 0;
    m_own.Set(pImage, nWidth, nHeight, 0, 0);
    return m_own.FillStretched(m_grid);
}

} // namespace tv
