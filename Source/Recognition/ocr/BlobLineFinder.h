#pragma once
// Text lines of a text image: its blobs without noise and blobs outside the
// text regions, detached dots glued to their letters, chained left to right.

#include "Mac/MacMFC/Rect.h"
#include "Recognition/ocr/Blob.h"

#include <memory>
#include <vector>

namespace tv {

class CBlobLineFinder;

class CBlobLine {
public:
    explicit CBlobLine(CBlobLineFinder* pFinder) : m_pFinder(pFinder) {}

    // Left to right, in the order the finder took them.
    std::vector<CBlob>& GetBlobs() { return m_blobs; }
    const std::vector<CBlob>& GetBlobs() const { return m_blobs; }
    CBlobLineFinder* GetFinder() const { return m_pFinder; }

private:
    std::vector<CBlob> m_blobs;
    CBlobLineFinder* m_pFinder;
};

class CBlobLineFinder {
public:
    // The text regions in page pixels and the page position of the text
    // image's top-left corner, which the regions are shifted by before blobs
    // are tested against them.
    void SetRegions(const std::vector<CRect>& regions, POINT imageOrigin = {0, 0});
    // The text image, ink as set bits; consumed by FindLines.
    void SetImage(std::unique_ptr<CImage> pImage);
    void FindLines();

    const std::vector<std::unique_ptr<CBlobLine>>& GetLines() const { return m_lines; }
    // The blobs not taken into a line.
    const std::vector<CBlob>& GetBlobs() const { return m_blobs; }

    // The steps of FindLines, over the finder's blob vector.
    static bool IsTinyBlob(const CBlob& blob);
    void RemoveBlobsOutsideRegions();
    bool IsDot(CBlob& blob) const;
    void JoinDots();
    // One line taken out of the blob vector; null when none is left.
    std::unique_ptr<CBlobLine> NextLine(int nMeanHeight);

    void SetBlobs(std::vector<CBlob> blobs) { m_blobs = std::move(blobs); }

private:
    std::unique_ptr<CImage> m_pImage;
    std::vector<CBlob> m_blobs;
    std::vector<std::unique_ptr<CBlobLine>> m_lines;
    std::vector<CRect> m_regions;
    POINT m_imageOrigin = {0, 0};
};

} // namespace tv
