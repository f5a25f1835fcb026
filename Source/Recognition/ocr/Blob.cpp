/*
 * Cuts a text image into connected pieces of ink and merges two such pieces on request.
 * ExtractBlobs floods outward from each set pixel it meets, row by row, and gives every piece it
 * keeps a cropped bitmap, a box and an ink count. Polarity turns over on the way: ink is a set bit
 * in the scanned image but a cleared bit in a blob's bitmap, and Join relies on the latter.
 */
#include "Recognition/ocr/Blob.h"

#include "Recognition/ImageToolkit/Image.h"

#include <algorithm>
#include <deque>

namespace tv {

namespace {

constexpr int BLOB_MAX_WIDTH = 350;
constexpr int BLOB_MAX_HEIGHT = 250;

struct TBlobPoint {
    int x;
    int y;
};

// Clears the ink of source (cleared bits) in target, at the offset.
void CopyBlobInk(CImage& target, const CImage& source, int dx, int dy)
{
    // Only ink is written, so where two boxes overlap the background of one blob cannot wipe out
    // the ink of the other.
    for (int j = 0; j < source.GetHeight(); ++j)
        for (int i = 0; i < source.GetWidth(); ++i)
            if (source.GetPixel(i, j) == 0)
                target.SetPixel(i + dx, j + dy, 0);
}

} // namespace

void CBlob::SetBitmap(std::shared_ptr<CImage> pBitmap)
{
    m_pBitmap = std::move(pBitmap);
    m_nInkCount = -1;
}

void CBlob::Join(const CBlob& other)
{
    const int left = std::min(x, other.x);
    const int top = std::min(y, other.y);
    const int right = std::max(Right(), other.Right());
    const int bottom = std::max(Bottom(), other.Bottom());
    // Right and bottom are inclusive, hence the + 1: columns 10 to 14 joined with 20 to 23 give a
    // width of 14.
    auto pJoined = std::make_shared<CImage>(right - left + 1, bottom - top + 1);
    pJoined->Fill(1);
    if (m_pBitmap)
        CopyBlobInk(*pJoined, *m_pBitmap, x - left, y - top);
    if (other.m_pBitmap)
        CopyBlobInk(*pJoined, *other.m_pBitmap, other.x - left, other.y - top);

    // An unknown count stays unknown; the overlap of two blobs of one image
    // holds no ink, so the sum is the joined blob's ink.
    const int nInk = (m_nInkCount < 0 || other.m_nInkCount < 0) ? -1 : m_nInkCount + other.m_nInkCount;
    // SetBitmap resets the count to -1, so the sum is stored after it. The box changes last
    // because the edges and copy offsets above are taken from the old one.
    SetBitmap(std::move(pJoined));
    m_nInkCount = nInk;
    x = left;
    y = top;
    width = right - left + 1;
    height = bottom - top + 1;
}

std::vector<CBlob> ExtractBlobs(CImage& image)
{
    std::vector<CBlob> blobs;
    const int nWidth = image.GetWidth();
    const int nHeight = image.GetHeight();
    std::deque<TBlobPoint> queue;
    std::vector<TBlobPoint> points;
    for (int y0 = 0; y0 < nHeight; ++y0) {
        for (int x0 = 0; x0 < nWidth; ++x0) {
            if (!image.GetPixel(x0, y0))
                continue;
            // A pixel is cleared when it is queued, not when it is taken out, so none is queued
            // twice and points.size() is the exact ink count.
            image.SetPixel(x0, y0, 0);
            queue.push_back({x0, y0});
            points.clear();
            int minX = x0, maxX = x0, minY = y0, maxY = y0;
            while (!queue.empty()) {
                const TBlobPoint p = queue.front();
                queue.pop_front();
                points.push_back(p);
                for (int y = std::max(0, p.y - 1); y <= std::min(nHeight - 1, p.y + 1); ++y) {
                    for (int x = std::max(0, p.x - 1); x <= std::min(nWidth - 1, p.x + 1); ++x) {
                        if (!image.GetPixel(x, y))
                            continue;
                        image.SetPixel(x, y, 0);
                        queue.push_back({x, y});
                        minX = std::min(minX, x);
                        maxX = std::max(maxX, x);
                        minY = std::min(minY, y);
                        maxY = std::max(maxY, y);
                    }
                }
            }
            const int width = maxX - minX + 1;
            const int height = maxY - minY + 1;
            // The pixels of an oversized piece are already cleared, so no part of it can come up
            // again as a smaller blob. A piece of exactly 350 by 250 is kept.
            if (width > BLOB_MAX_WIDTH || height > BLOB_MAX_HEIGHT)
                continue;
            auto pBitmap = std::make_shared<CImage>(width, height);
            pBitmap->Fill(1);
            for (const TBlobPoint& p : points)
                pBitmap->SetPixel(p.x - minX, p.y - minY, 0);
            CBlob& blob = blobs.emplace_back();
            blob.x = minX;
            blob.y = minY;
            blob.width = width;
            blob.height = height;
            blob.SetBitmap(std::move(pBitmap));
            blob.SetInkCount(static_cast<int>(points.size()));
        }
    }
    return blobs;
}

} // namespace tv
