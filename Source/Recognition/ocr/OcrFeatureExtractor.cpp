/*
 * Measures a glyph picture and writes the results as one fixed sequence of numbers. Compute first
 * copies the pixels into a TFeatureInk, and each measuring class then works from that copy and
 * keeps its own results. GetFeatures only collects these, so SetPicture and Compute must come
 * before it, and a changed picture needs a new Compute. The picture is touched again in
 * GetFeatures just for the size of its plain view.
 */
#include "Recognition/ocr/OcrFeatureExtractor.h"

#include "Recognition/ocr/PictureInterface.h"
#include "Recognition/ocr/Vector.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// On a 64 x 64 grid, bands of 4 lines make 16 projection bands and bands of 8 lines make 8 profile
// bands, which are the counts GetFeatures reads.
constexpr int FEATURE_PROJECTION_BAND = 4;
constexpr int FEATURE_PROFILE_BAND = 8;
constexpr int FEATURE_PROJECTION_BANDS = 16;
constexpr int FEATURE_PROFILE_BANDS = 8;
constexpr int FEATURE_BANDS = 4;

struct TFeatureRunStep {
    int dx;
    int dy;
};
// Vertical, horizontal, falling and rising diagonal, in the order that
// breaks ties between equally long runs.
constexpr TFeatureRunStep FEATURE_RUN_STEPS[CStrokeDirectionMap::DIRECTIONS] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};

// Positions outside the picture count as paper, so a run ends at the border without a separate
// test.
bool FeatureInkAt(const TFeatureInk& picture, int x, int y)
{
    return x >= 0 && y >= 0 && x < picture.width && y < picture.height && picture.At(x, y) == 1;
}

} // namespace

// Stores strictly 0 or 1, which lets the measurements add pixels up as counts. A negative size
// becomes 0 and leaves the picture empty.
void TFeatureInk::Read(CPictureInterface& picture)
{
    width = std::max(0, picture.GetWidth());
    height = std::max(0, picture.GetHeight());
    ink.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ink[size_t(y) * size_t(width) + size_t(x)] = picture.GetPixel(x, y) == 1 ? 1 : 0;
}

void CBandProjection::Compute(const TFeatureInk& picture)
{
    const int nLines = m_bColumns ? picture.width : picture.height;
    const int nAcross = m_bColumns ? picture.height : picture.width;
    // Rounds down: 66 lines give 16 bands and the last 2 lines are left out.
    m_values.assign(size_t(nLines / FEATURE_PROJECTION_BAND), 0);
    for (size_t k = 0; k < m_values.size(); ++k) {
        int nInk = 0;
        for (int line = int(k) * FEATURE_PROJECTION_BAND; line < int(k + 1) * FEATURE_PROJECTION_BAND; ++line)
            for (int i = 0; i < nAcross; ++i)
                nInk += m_bColumns ? picture.At(line, i) : picture.At(i, line);
        // Integer division drops the remainder, so 7 ink pixels in a band give 1.
        m_values[k] = nInk / FEATURE_PROJECTION_BAND;
    }
}

int CBandProjection::GetValue(int nBand) const
{
    // A negative band turns into a huge unsigned number and so also gives 0.
    return size_t(nBand) < m_values.size() ? m_values[size_t(nBand)] : 0;
}

void CEdgeProfile::Compute(const TFeatureInk& picture)
{
    const bool bColumns = m_edge == Edge::Top || m_edge == Edge::Bottom;
    const int nLines = bColumns ? picture.width : picture.height;
    const int nLength = bColumns ? picture.height : picture.width;
    const bool bFromEnd = m_edge == Edge::Bottom || m_edge == Edge::Right;
    // Starting from the full depth means that a band without ink reports the whole length of its
    // lines.
    m_values.assign(size_t(nLines / FEATURE_PROFILE_BAND), nLength);
    for (size_t k = 0; k < m_values.size(); ++k) {
        for (int line = int(k) * FEATURE_PROFILE_BAND; line < int(k + 1) * FEATURE_PROFILE_BAND; ++line) {
            int nRun = 0;
            while (nRun < nLength) {
                // The run is counted from the chosen edge: with 64 pixels and a start at the far
                // end, run 0 looks at pixel 63.
                const int i = bFromEnd ? nLength - 1 - nRun : nRun;
                if (bColumns ? picture.At(line, i) : picture.At(i, line))
                    break;
                ++nRun;
            }
            m_values[k] = std::min(m_values[k], nRun);
            // No later line can be shorter than 0, so the rest of the band is skipped.
            if (nRun == 0)
                break;
        }
    }
}

int CEdgeProfile::GetValue(int nBand) const
{
    return size_t(nBand) < m_values.size() ? m_values[size_t(nBand)] : 0;
}

// Fills a run-length map for each direction, then gives every ink pixel the class of its longest
// run. The second parameter is not used.
void CStrokeDirectionMap::Compute(const TFeatureInk& picture, int)
{
    m_nWidth = picture.width;
    m_nHeight = picture.height;
    const size_t nCells = size_t(m_nWidth) * size_t(m_nHeight);
    for (int d = 0; d < DIRECTIONS; ++d) {
        std::vector<int>& runs = m_runs[d];
        runs.assign(nCells, 0);
        m_maxRuns[d] = 0;
        m_classCounts[d] = 0;
        const TFeatureRunStep step = FEATURE_RUN_STEPS[d];
        for (int y = 0; y < m_nHeight; ++y) {
            for (int x = 0; x < m_nWidth; ++x) {
                // Measure each run once, from its first pixel.
                if (!picture.At(x, y) || FeatureInkAt(picture, x - step.dx, y - step.dy))
                    continue;
                int nLength = 0;
                while (FeatureInkAt(picture, x + nLength * step.dx, y + nLength * step.dy))
                    ++nLength;
                // Each pixel of the run receives the full length, so a vertical stroke of 5 pixels
                // stores 5 in all five cells.
                for (int i = 0; i < nLength; ++i)
                    runs[Index(x + i * step.dx, y + i * step.dy)] = nLength;
                m_maxRuns[d] = std::max(m_maxRuns[d], nLength);
            }
        }
    }
    m_classes.assign(nCells, 0);
    for (size_t i = 0; i < nCells; ++i) {
        if (!picture.ink[i])
            continue;
        int nBest = 0;
        // The strict comparison keeps the earlier direction on a tie: a lone pixel has length 1 in
        // all four and counts as vertical.
        for (int d = 1; d < DIRECTIONS; ++d)
            if (m_runs[d][i] > m_runs[nBest][i])
                nBest = d;
        // Classes are shifted by one because 0 stands for paper.
        m_classes[i] = nBest + 1;
        m_classCounts[nBest] += 1;
    }
}

void CStrokeDirectionMap::ZoneRunAverages(int nColumnBand, int nRowBand, int nBands, double* pOut) const
{
    // Multiplying before dividing lets the bands cover the full width without gaps: 10 columns in
    // 4 bands split at 0, 2, 5, 7 and 10.
    const int x0 = nColumnBand * m_nWidth / nBands;
    const int x1 = (nColumnBand + 1) * m_nWidth / nBands;
    const int y0 = nRowBand * m_nHeight / nBands;
    const int y1 = (nRowBand + 1) * m_nHeight / nBands;
    const double dArea = double(x1 - x0) * double(y1 - y0);
    for (int d = 0; d < DIRECTIONS; ++d) {
        double dSum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                dSum += m_runs[d][Index(x, y)];
        // The divisor is the whole zone with its paper, so sparse zones score low; a zone without
        // area gives 0.
        pOut[d] = dArea > 0 ? dSum / dArea : 0;
    }
}

void CStrokeDirectionMap::ClassFractions(int x0, int x1, int y0, int y1, double* pOut) const
{
    // Slot 0 collects the paper pixels and stays out of the ink total below.
    int counts[DIRECTIONS + 1] = {};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ++counts[m_classes[Index(x, y)]];
    const int nInk = counts[1] + counts[2] + counts[3] + counts[4];
    for (int d = 0; d < DIRECTIONS; ++d)
        pOut[d] = nInk > 0 ? double(counts[d + 1]) / nInk : 0;
}

void CStrokeDirectionMap::RowBandClassFractions(int nBand, int nBands, double* pOut) const
{
    ClassFractions(0, m_nWidth, nBand * m_nHeight / nBands, (nBand + 1) * m_nHeight / nBands, pOut);
}

void CStrokeDirectionMap::ColumnBandClassFractions(int nBand, int nBands, double* pOut) const
{
    ClassFractions(nBand * m_nWidth / nBands, (nBand + 1) * m_nWidth / nBands, 0, m_nHeight, pOut);
}

void CStrokeDirectionMap::MaximalRuns(int* pOut) const
{
    std::copy_n(m_maxRuns, DIRECTIONS, pOut);
}

void CRunCounter::Compute(const TFeatureInk& picture)
{
    const int nLines = m_bColumns ? picture.width : picture.height;
    const int nLength = m_bColumns ? picture.height : picture.width;
    m_counts.assign(size_t(nLines), 0);
    m_nTotal = 0;
    for (int line = 0; line < nLines; ++line) {
        int nPrevious = 0;
        for (int i = 0; i < nLength; ++i) {
            const int nInk = m_bColumns ? picture.At(line, i) : picture.At(i, line);
            // A run is counted where ink follows paper or the line's start, so 0 1 1 0 1 adds 2.
            m_counts[size_t(line)] += nInk && !nPrevious;
            nPrevious = nInk;
        }
        m_nTotal += m_counts[size_t(line)];
    }
}

void CZoneDensity::Compute(const TFeatureInk& picture)
{
    std::fill(std::begin(m_values), std::end(m_values), 0.0);
    const int nZoneWidth = picture.width / ZONES_PER_SIDE;
    const int nZoneHeight = picture.height / ZONES_PER_SIDE;
    // A picture narrower or lower than 4 has no zones; the columns and rows
    // past the last whole zone are not counted.
    if (nZoneWidth == 0 || nZoneHeight == 0)
        return;
    for (int y = 0; y < nZoneHeight * ZONES_PER_SIDE; ++y)
        for (int x = 0; x < nZoneWidth * ZONES_PER_SIDE; ++x)
            m_values[x / nZoneWidth + ZONES_PER_SIDE * (y / nZoneHeight)] += picture.At(x, y);
    for (double& dValue : m_values)
        dValue /= double(nZoneWidth) * nZoneHeight;
}

void COcrFeatureExtractor::Compute(int nFlag)
{
    // The pixels must be read first, as every measurement below works on this copy.
    m_ink.Read(*m_pPicture);
    m_columnProjection.Compute(m_ink);
    m_rowProjection.Compute(m_ink);
    m_topProfile.Compute(m_ink);
    m_bottomProfile.Compute(m_ink);
    m_leftProfile.Compute(m_ink);
    m_rightProfile.Compute(m_ink);
    m_directions.Compute(m_ink, nFlag);
    m_columnRuns.Compute(m_ink);
    m_rowRuns.Compute(m_ink);
    m_zoneDensity.Compute(m_ink);
}

// Writes the components in the order the trained tables expect: shape ratio 0, longest runs 1 to
// 4, zone runs 5 to 68, row classes 69 to 84, column classes 85 to 100, densities 101 to 116, run
// totals 117 and 118, profiles 119 to 150, projections 151 to 182. Moving one block shifts the
// index of others.
void COcrFeatureExtractor::GetFeatures(int nLimit, CVector& out, int* pWidth, int* pHeight)
{
    const int nCount = std::min(nLimit, out.GetSize());
    int nIndex = 0;
    const auto store = [&](double dValue) {
        if (nIndex < nCount)
            out.SetAt(nIndex, dValue);
        // The index advances even when nothing is stored, so a smaller limit only cuts off the
        // tail.
        ++nIndex;
    };
    const auto storeRounded = [&](const double* pValues, int n, double dFactor) {
        for (int i = 0; i < n; ++i)
            store(RoundValue(pValues[i] * dFactor));
    };

    // The size is taken from the plain view because the normalised one no longer shows the glyph's
    // proportions. The picture is left in its normalised view.
    m_pPicture->SetNormalizedView(false);
    *pWidth = m_pPicture->GetWidth();
    *pHeight = m_pPicture->GetHeight();
    m_pPicture->SetNormalizedView(true);
    // Ten times height over width, cut to a whole number: 30 high and 20 wide gives 15. Very
    // narrow glyphs stop at 99.
    store(std::min(99.0, std::trunc(10.0 * *pHeight / *pWidth)));

    int maxRuns[CStrokeDirectionMap::DIRECTIONS];
    m_directions.MaximalRuns(maxRuns);
    for (int nRun : maxRuns)
        store(nRun);
    double values[CStrokeDirectionMap::DIRECTIONS];
    // The outer index is the column band here, so these zones run down each column, whereas the
    // densities further on run along each row.
    for (int j = 0; j < FEATURE_BANDS; ++j) {
        for (int k = 0; k < FEATURE_BANDS; ++k) {
            m_directions.ZoneRunAverages(j, k, FEATURE_BANDS, values);
            storeRounded(values, CStrokeDirectionMap::DIRECTIONS, 1);
        }
    }
    for (int j = 0; j < FEATURE_BANDS; ++j) {
        m_directions.RowBandClassFractions(j, FEATURE_BANDS, values);
        storeRounded(values, CStrokeDirectionMap::DIRECTIONS, 100);
    }
    for (int j = 0; j < FEATURE_BANDS; ++j) {
        m_directions.ColumnBandClassFractions(j, FEATURE_BANDS, values);
        storeRounded(values, CStrokeDirectionMap::DIRECTIONS, 100);
    }
    for (int nZone = 0; nZone < CZoneDensity::ZONES_PER_SIDE * CZoneDensity::ZONES_PER_SIDE; ++nZone)
        store(RoundValue(m_zoneDensity.GetValue(nZone) * 100));

    store(m_rowRuns.GetTotal());
    store(m_columnRuns.GetTotal());
    for (const CEdgeProfile* pProfile : {&m_topProfile, &m_bottomProfile, &m_leftProfile, &m_rightProfile})
        for (int k = 0; k < FEATURE_PROFILE_BANDS; ++k)
            store(pProfile->GetValue(k));
    // Bands that a smaller picture does not have read as 0, which keeps the later positions fixed.
    for (int k = 0; k < FEATURE_PROJECTION_BANDS; ++k)
        store(m_columnProjection.GetValue(k));
    for (int k = 0; k < FEATURE_PROJECTION_BANDS; ++k)
        store(m_rowProjection.GetValue(k));
}

} // namespace tv
