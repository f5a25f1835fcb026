/*
 * Turns a text image into lines of blobs. FindLines extracts the blobs, drops the tiny ones and
 * those outside the regions, joins dots to their letters and then calls NextLine until it returns
 * null. All steps share m_blobs, which shrinks as blobs are dropped, absorbed or moved into a
 * line. The region sweep and the pair loops of JoinDots depend on its order by top row, so both
 * sort first. Extraction clears the image's ink, so another run needs a new SetImage, and its
 * lines are appended to the earlier ones.
 */
#include "Recognition/ocr/BlobLineFinder.h"

#include "Recognition/ImageToolkit/Image.h"

#include <algorithm>

namespace tv {

namespace {

// Blobs further apart than this are never joined.
constexpr int BLOB_JOIN_REACH = 100;
// At most this many blobs near the top measure a new line.
constexpr size_t LINE_SAMPLE_BLOBS = 100;

void SortBlobsByTop(std::vector<CBlob>& blobs)
{
    std::stable_sort(blobs.begin(), blobs.end(), [](const CBlob& a, const CBlob& b) { return a.y < b.y; });
}

// Horizontal distance between two blobs whose columns do not overlap; -1
// when they do.
int BlobColumnDistance(const CBlob& p, const CBlob& q)
{
    // Neighbouring columns give 1, not 0: a right edge at 14 and a left edge at 17 give 3, with
    // two empty columns between.
    if (q.x > p.Right())
        return q.x - p.Right();
    if (p.x > q.Right())
        return p.x - q.Right();
    return -1;
}

// Index of the leftmost blob that passes the test (the first among equals),
// or -1.
template <class Test> int LeftmostBlob(const std::vector<CBlob>& blobs, Test test)
{
    int nBest = -1;
    for (size_t i = 0; i < blobs.size(); ++i)
        if (test(blobs[i]) && (nBest < 0 || blobs[i].x < blobs[size_t(nBest)].x))
            nBest = static_cast<int>(i);
    return nBest;
}

} // namespace

void CBlobLineFinder::SetRegions(const std::vector<CRect>& regions, POINT imageOrigin)
{
    m_regions = regions;
    m_imageOrigin = imageOrigin;
}

void CBlobLineFinder::SetImage(std::unique_ptr<CImage> pImage)
{
    m_pImage = std::move(pImage);
}

void CBlobLineFinder::FindLines()
{
    if (!m_pImage)
        return;
    m_blobs = ExtractBlobs(*m_pImage);
    std::erase_if(m_blobs, IsTinyBlob);
    RemoveBlobsOutsideRegions();
    JoinDots();
    if (m_blobs.empty())
        return;
    double dHeights = 0;
    for (const CBlob& blob : m_blobs)
        dHeights += blob.height;
    // The mean is taken after the joins, so that a joined dot counts with its letter; the empty
    // check above rules out a division by zero.
    const int nMeanHeight = static_cast<int>(dHeights / double(m_blobs.size()));
    // NextLine also returns null when no remaining blob can start a line, so m_blobs may still
    // hold some afterwards.
    while (std::unique_ptr<CBlobLine> pLine = NextLine(nMeanHeight))
        m_lines.push_back(std::move(pLine));
}

bool CBlobLineFinder::IsTinyBlob(const CBlob& blob)
{
    // This is the area of the box, not the ink: 2 by 4 is dropped and 3 by 3 stays.
    return blob.width * blob.height < 9;
}

void CBlobLineFinder::RemoveBlobsOutsideRegions()
{
    SortBlobsByTop(m_blobs);
    if (m_regions.empty())
        return;
    // Blob rows count from the text image's top, the regions from the page's.
    std::vector<CRect> regions = m_regions;
    for (CRect& region : regions)
        region.OffsetRect(-m_imageOrigin.x, -m_imageOrigin.y);
    size_t nRegion = 0;
    size_t i = 0;
    while (i < m_blobs.size()) {
        const CBlob& blob = m_blobs[i];
        // Blobs and regions are walked downwards together and a passed region is not tried again,
        // so the regions must be given from top to bottom.
        if (blob.y > regions[nRegion].bottom && ++nRegion == regions.size())
            break;
        const CRect& region = regions[nRegion];
        if (blob.y >= region.top && blob.Bottom() <= region.bottom)
            ++i;
        else
            m_blobs.erase(m_blobs.begin() + std::ptrdiff_t(i));
    }
    // After a break, the blobs from i on start below the last region and are cut off here;
    // otherwise i equals the size and nothing changes.
    m_blobs.resize(i);
}

bool CBlobLineFinder::IsDot(CBlob& blob) const
{
    if (blob.dotFlag >= 0)
        return blob.dotFlag == 1;
    // The "no" is stored first, so that each early return below leaves it cached.
    blob.dotFlag = 0;
    const double dRatio = double(blob.width) / double(blob.height);
    // Small blobs get a wider band, since a single pixel shifts their ratio more: 6 by 9 gives
    // 0.67 and passes, while 12 by 18 has the same shape and fails against 0.8.
    const bool bSmall = std::max(blob.width, blob.height) < 10;
    if (dRatio < (bSmall ? 0.65 : 0.8) || dRatio > (bSmall ? 1.4 : 1.2))
        return false;
    const int nImageHeight = m_pImage ? m_pImage->GetHeight() : 0;
    // At least two image rows must remain below a dot. Without an image the height is 0 and no
    // blob passes.
    if (blob.y + blob.height > nImageHeight - 2 || !blob.GetBitmap())
        return false;
    // The rim, where a round dot has blank corners, is left out. An 8 by 8 blob is judged by its
    // inner 4 by 4 pixels and needs 15 of the 16 inked.
    const int m = (blob.width > 4 && blob.height > 4) ? 2 : (blob.width > 2 && blob.height > 2) ? 1 : 0;
    const CImage& bitmap = *blob.GetBitmap();
    int nInk = 0;
    for (int y = m; y < blob.height - m; ++y)
        for (int x = m; x < blob.width - m; ++x)
            nInk += bitmap.GetPixel(x, y) == 0;
    if (double(nInk) / double((blob.height - 2 * m) * (blob.width - 2 * m)) >= 0.9)
        blob.dotFlag = 1;
    return blob.dotFlag == 1;
}

void CBlobLineFinder::JoinDots()
{
    SortBlobsByTop(m_blobs);
    std::vector<CBlob>& blobs = m_blobs;
    // gap: rows between P's bottom and Q's top, negative when they overlap.
    const auto gapOf = [](const CBlob& p, const CBlob& q) { return q.y - (p.y + p.height) + 1; };

    // This pass completes gapBelow for all blobs before any join, because the second pass reads it
    // for both blobs of a pair.
    for (size_t i = 0; i < blobs.size(); ++i) {
        CBlob& p = blobs[i];
        for (size_t j = i + 1; j < blobs.size(); ++j) {
            const CBlob& q = blobs[j];
            const int gap = gapOf(p, q);
            if (gap <= BLOB_JOIN_REACH && p.x >= q.x && p.Right() <= q.x + q.width + 4)
                p.gapBelow = std::min(p.gapBelow, gap);
        }
    }

    for (size_t i = 0; i < blobs.size(); ++i) {
        for (size_t j = i + 1; j < blobs.size(); ++j) {
            CBlob& p = blobs[i];
            CBlob& q = blobs[j];
            if (q.y - p.y - p.height >= BLOB_JOIN_REACH)
                continue;
            // When q later takes its turn as p, the branch for a dot over a letter demands a
            // vertical gap smaller than this one, so a nearer left neighbour prevents that join.
            if (q.x > p.x && q.y < p.y + p.height - 1 && p.y < q.y - q.height)
                q.gapLeft = std::min(q.gapLeft, q.x - (p.x + p.width) + 1);
            // The gap is q's top minus p's bottom row: rows 10 to 14 above a blob starting at 17
            // give 3. At 0 they share one row and can only join as a diaeresis.
            const int gap = gapOf(p, q);
            if (gap > p.gapBelow)
                continue;

            bool bJoin = false;
            const int nMinHeight = std::min(p.height, q.height);
            const int nDistance = BlobColumnDistance(p, q);
            // Two dots side by side: if both are 6 high, their tops may differ by 2 rows and their
            // column distance may be up to 11.
            if (IsDot(p) && IsDot(q) && q.y - p.y < 0.5 * nMinHeight && nDistance >= 0 && nDistance < 2 * nMinHeight) {
                p.Join(q);
                p.umlautOffset = 0;
                for (size_t s = j; s < blobs.size(); ++s) {
                    CBlob& letter = blobs[s];
                    const int gapS = gapOf(p, letter);
                    if (gapS > 0 && p.x >= letter.x - 5 && p.Right() <= letter.x + letter.width + 4
                        && gapS < letter.height / 2 && gapS < p.gapLeft && gapS < 3 * p.height
                        && 2 * p.height < letter.height) {
                        // A pair with its top at row 20 over a letter starting at row 30 gives the
                        // letter 10; the pair stays a blob of its own.
                        letter.umlautOffset = letter.y - p.y;
                        break;
                    }
                }
                bJoin = true;
            } else if (gap > 0) {
                // Three shapes are joined across a gap: a dot over a taller blob as in i, a dot
                // under one as in an exclamation mark, and two stacked dots as in a colon. In the
                // first, a dot 5 high with gap 4 over a blob 20 high meets the height limits: 4 <
                // 10, 4 < 15 and 10 < 20.
                if (p.x >= q.x && p.Right() <= q.x + q.width + 4 && gap < q.height / 2 && gap < p.gapLeft
                    && gap < 3 * p.height && 2 * p.height < q.height) {
                    if (!IsDot(p))
                        continue;
                    p.Join(q);
                    bJoin = true;
                } else if (q.x >= p.x - 5 && q.Right() <= p.x + p.width + 4 && gap < p.height / 2
                           && gap < q.gapBelow && gap < 3 * q.height && 2 * q.height < p.height) {
                    if (!IsDot(q))
                        continue;
                    p.Join(q);
                    bJoin = true;
                } else if (p.x >= q.x - 5 && p.Right() <= q.x + q.width + 4 && gap < 2 * q.height && IsDot(p)
                           && IsDot(q)) {
                    p.Join(q);
                    bJoin = true;
                }
            } else if (gap < 0) {
                if (q.x >= p.x && q.Right() <= p.Right() && p.height > -gap) {
                    if (!IsDot(q))
                        continue;
                    p.Join(q);
                    bJoin = true;
                }
            }
            if (bJoin) {
                // q's ink now lives in p. The erase moves the later blobs down, and the break ends
                // p's turn, so p absorbs at most one blob.
                blobs.erase(blobs.begin() + std::ptrdiff_t(j));
                break;
            }
        }
    }
}

std::unique_ptr<CBlobLine> CBlobLineFinder::NextLine(int nMeanHeight)
{
    if (m_blobs.empty())
        return nullptr;
    int nTop = m_blobs.front().y;
    for (const CBlob& blob : m_blobs)
        nTop = std::min(nTop, blob.y);
    double dTops = 0;
    double dBottoms = 0;
    size_t nTaken = 0;
    for (const CBlob& blob : m_blobs) {
        if (nTaken == LINE_SAMPLE_BLOBS)
            break;
        if (blob.y < nTop + 8) {
            dTops += blob.y;
            dBottoms += blob.Bottom();
            ++nTaken;
        }
    }
    // The topmost blob always meets the test above, so nTaken is at least 1.
    const double dMeanTop = dTops / double(nTaken);
    const double dMeanBottom = dBottoms / double(nTaken);
    int h = static_cast<int>(dMeanBottom - dMeanTop + 0.5);
    int nBase;
    // With three blobs, a mean top of 40, a mean bottom of 50 and a page mean of 30, h becomes 20
    // and the base row 60.
    if (nTaken < 8) {
        // Too few blobs to trust their own height: lean on the page's.
        h = (nMeanHeight + h) / 2;
        nBase = static_cast<int>(h + dMeanTop + 0.5);
    } else {
        nBase = static_cast<int>(dMeanBottom + 0.5);
    }

    int nNext = LeftmostBlob(m_blobs, [nBase](const CBlob& blob) { return blob.y + blob.height / 2 <= nBase; });
    if (nNext < 0)
        return nullptr;
    auto pLine = std::make_unique<CBlobLine>(this);
    int c = static_cast<int>((dMeanTop + dMeanBottom) * 0.5 + 0.5);
    bool bStart = true;
    while (nNext >= 0) {
        const CBlob blob = m_blobs[size_t(nNext)];
        m_blobs.erase(m_blobs.begin() + nNext);
        pLine->GetBlobs().push_back(blob);
        // The line's middle follows sloping text by a quarter of each step: from 50, a blob with
        // its middle at 54 moves it to 51. Small marks do not pull it.
        if (!bStart && (blob.width > 5 || blob.height > h / 2))
            c = (blob.height / 2 + 3 * c + blob.y) / 4;
        bStart = false;
        const int cx = blob.x;
        // Only a middle too far below the line's stops a blob.
        nNext = LeftmostBlob(m_blobs, [cx, c, h](const CBlob& b) {
            return b.x >= cx && (b.y + b.height / 2) - c < 3 * h / 4;
        });
    }
    return pLine;
}

} // namespace tv
