/*
 * Reduces the ink of a box to averaged moments up to third order, taken first about the box centre
 * and then shifted to the ink's centroid. Compute fills all the state; the other methods only read
 * the central moments, so it must run before them. The Phi values combine these so that rotating
 * the axes leaves them unchanged.
 */
#include "Recognition/ShapeMoments.h"

#include "Recognition/RunLengthImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tv {

namespace {

// The black pixels of the box as (column, row) offsets from its corner,
// read run by run down each column; the page's outside is paper.
std::vector<std::pair<int, int>> BoxInkOffsets(const CRunLengthImage& runs, const CRect& box)
{
    std::vector<std::pair<int, int>> ink;
    const int top = std::max<int>(box.top, 0);
    const int bottom = std::min<int>(box.bottom, runs.GetHeight());
    for (int x = std::max<int>(box.left, 0); x < std::min<int>(box.right, runs.GetWidth()); ++x) {
        for (int y = top; y < bottom;) {
            int start = y;
            int end = y;
            const int kind = runs.GetColumnRunAt(x, start, end);
            // An empty run would leave y where it is and loop forever.
            if (end <= y)
                break;
            // Starts at y, since the lookup may set start above the box. Offsets count from the
            // unclipped corner: with box.left = -5, page column 0 gives 5.
            if (kind == RUN_BLACK)
                for (int row = y; row < std::min(end, bottom); ++row)
                    ink.emplace_back(x - box.left, row - box.top);
            y = end;
        }
    }
    return ink;
}

} // namespace

void CShapeMoments::Compute(const CRect& box)
{
    m_box = box;
    m_scale = m_meanX = m_meanY = 0;
    m_m11 = m_m20 = m_m02 = m_m03 = m_m30 = m_m12 = m_m21 = 0;
    m_mu11 = m_mu20 = m_mu02 = m_mu12 = m_mu21 = m_mu30 = m_mu03 = 0;
    const std::vector<std::pair<int, int>> ink = BoxInkOffsets(*m_pRunImage, box);
    m_count = static_cast<int>(ink.size());
    const int w = box.Width();
    const int h = box.Height();
    // The count is already stored here, so a box one pixel wide reports its ink with all moments
    // zero.
    if (m_count == 0 || w < 2 || h < 2)
        return;
    // Half the box diagonal, 25 for a 30 by 40 box, makes the coordinates independent of size.
    m_scale = std::sqrt(double(w) * w + double(h) * h) / 2;
    for (const auto& [j, i] : ink) {
        const double x = (j - w / 2) / m_scale;
        const double y = (i - h / 2) / m_scale;
        m_meanX += x;
        m_meanY += y;
        m_m11 += x * y;
        m_m20 += x * x;
        m_m02 += y * y;
        m_m03 += y * y * y;
        m_m30 += x * x * x;
        m_m12 += x * y * y;
        m_m21 += x * x * y;
    }
    // Dividing by the count gives means, so the amount of ink does not scale the moments.
    for (double* pSum : {&m_meanX, &m_meanY, &m_m11, &m_m20, &m_m02, &m_m03, &m_m30, &m_m12, &m_m21})
        *pSum /= m_count;
    const double a = m_meanX;
    const double b = m_meanY;
    m_mu20 = m_m20 - a * a;
    m_mu02 = m_m02 - b * b;
    m_mu11 = m_m11 - a * b;
    // The mean of (x - a) cubed, expanded: for x = 0, 0, 3 the mean is 1, and 9 - 9 + 2 = 2.
    m_mu30 = m_m30 - 3 * m_m20 * a + 2 * a * a * a;
    m_mu03 = m_m03 - 3 * m_m02 * b + 2 * b * b * b;
    m_mu21 = m_m21 - b * m_m20 - 2 * a * m_m11 + 2 * a * a * b;
    m_mu12 = m_m12 - a * m_m02 - 2 * b * m_m11 + 2 * b * b * a;
}

double CShapeMoments::CentralMoment(int p, int q) const
{
    // The orders form a two-digit key, so (0, 2) is 2; other orders, (0, 0) included, give 0.
    switch (p * 10 + q) {
    case 20: return m_mu20;
    case 2: return m_mu02;
    case 11: return m_mu11;
    case 30: return m_mu30;
    case 3: return m_mu03;
    case 21: return m_mu21;
    case 12: return m_mu12;
    default: return 0;
    }
}

double CShapeMoments::Phi1() const
{
    // The mean squared distance of the ink from its centroid, in scaled units.
    return m_mu20 + m_mu02;
}

double CShapeMoments::Phi2() const
{
    const double d = m_mu20 - m_mu02;
    // The difference between the variances along the two principal axes, 0 when the spread is
    // equal in both.
    return std::sqrt(d * d + 4 * m_mu11 * m_mu11);
}

double CShapeMoments::Phi3() const
{
    const double a = m_mu30 - 3 * m_mu12;
    const double b = 3 * m_mu21 - m_mu03;
    return std::sqrt(a * a + b * b);
}

double CShapeMoments::Phi4() const
{
    const double a = m_mu30 + m_mu12;
    const double b = m_mu21 + m_mu03;
    return std::sqrt(a * a + b * b);
}

double CShapeMoments::Phi5() const
{
    const double s = m_mu30 + m_mu12;
    const double t = m_mu21 + m_mu03;
    // The sum can be negative, so the root is taken of its magnitude and the sign is lost.
    return std::sqrt(std::abs((m_mu30 - 3 * m_mu12) * s * (s * s - 3 * t * t) +
                              (3 * m_mu21 - m_mu03) * t * (3 * s * s - t * t)));
}

double CShapeMoments::Phi6() const
{
    const double s = m_mu30 + m_mu12;
    const double t = m_mu21 + m_mu03;
    return std::sqrt(std::abs((m_mu20 - m_mu02) * (s * s - t * t) + 4 * m_mu11 * s * t));
}

} // namespace tv
