#pragma once
// One 8-connected piece of ink of a text image, with its own bitmap, and
// the extraction of all pieces of an image.

#include <climits>
#include <memory>
#include <vector>

namespace tv {

class CImage;

class CBlob {
public:
    // Bounding box in text-image pixels, (x, y) its top-left pixel.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Smallest horizontal gap to a blob on the left that starts above it.
    int gapLeft = INT_MAX;
    // Smallest vertical gap to a blob below whose columns contain it.
    int gapBelow = INT_MAX;
    // Cached dot test: -1 untested, 0 no, 1 yes.
    int dotFlag = -1;
    // -1 no diaeresis; 0 the blob is a joined pair of diaeresis dots; above
    // 0 a diaeresis lies that many rows above the blob's top.
    int umlautOffset = -1;

    // Ink as cleared bits on a background of set bits; copies of the blob
    // share it.
    const std::shared_ptr<CImage>& GetBitmap() const { return m_pBitmap; }
    // A new bitmap makes the ink count unknown (-1).
    void SetBitmap(std::shared_ptr<CImage> pBitmap);
    int GetInkCount() const { return m_nInkCount; }
    void SetInkCount(int nCount) { m_nInkCount = nCount; }

    int Bottom() const { return y + height - 1; }
    int Right() const { return x + width - 1; }

    // This blob grows to the union of both boxes; the ink of both is kept
    // where the boxes overlap, and the ink counts add up.
    void Join(const CBlob& other);

private:
    std::shared_ptr<CImage> m_pBitmap;
    int m_nInkCount = 0;
};

// The blobs of a 1-bit image whose set bits are ink, in the order of their
// first (top-left-most) pixel; the collected bits are cleared. Blobs wider
// than 350 or higher than 250 pixels are dropped.
std::vector<CBlob> ExtractBlobs(CImage& image);

} // namespace tv
