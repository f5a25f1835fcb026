// The shape checks of a symbol that the staves of a system voted for: a
// C with a stroke through it, and a C closed on its left between the second
// and the fourth line.

#include "Recognition/TimeSignatureReader.h"

#include "Recognition/StaffTable.h"

#include <algorithm>

namespace tv {

namespace {

// Whether a run [j, j + l) lines up with the stroke [i, i + w).
bool LinesUpWithStroke(int j, int l, int i, int w, int u)
{
    if (j >= i && j <= i + std::max(w, u))
        return true;
    return j + std::max(l, u) >= i && i + std::max(w, u) >= j + l;
}

} // namespace

bool CTimeSignatureReader::IsCutTimeShape(const TShortRect& box)
{
    const TStaffKnot lines = LinesAt(box.left);
    const int y0 = lines.lineY(0);
    const int y2 = lines.lineY(2);
    const int y3 = lines.lineY(3);
    const int y4 = lines.lineY(4);
    const int e = y4 - y0;
    const int o = (e + 8) / 16;
    const int t = o + (e + 1) / 2;
    const int u = (m_nUnit + 1) / 2;
    // 1: the stroke through the box.
    const Profile all = Columns(box.left, box.top, box.right, box.bottom, m_buffer);
    if (all.n <= 0 || all.nMax < y3 - y0)
        return false;
    int i = 0;
    while (i < all.n && all[i] != all.nMax)
        ++i;
    int w = 0;
    while (i + w < all.n && all[i + w] == all.nMax)
        ++w;
    // 2: the C's left curve before it.
    bool bCurve = false;
    for (int x = 0; x < i && !bCurve; ++x)
        bCurve = all[x] >= (y4 - y0 + 4) / 4;
    if (!bCurve)
        return false;
    // 3 and 4: the arcs above and below the middle line meet the stroke.
    for (const auto& [top, bottom] : {std::pair{y0 - (e + 4) / 8, y2}, std::pair{y2, y4 + (e + 4) / 8}}) {
        const Profile part = Columns(box.left, top, box.right, bottom + 1, m_buffer);
        if (part.n <= 0 || part.nMax < o || part.nMax > t)
            return false;
        int j = 0;
        while (j < part.n && part[j] != part.nMax)
            ++j;
        int l = 0;
        while (j + l < part.n && part[j + l] == part.nMax)
            ++l;
        if (!LinesUpWithStroke(j, l, i, w, u))
            return false;
    }
    return true;
}

bool CTimeSignatureReader::IsCommonTimeShape(const TShortRect& box)
{
    const TStaffKnot lines = LinesAt(box.left);
    const int y0 = lines.lineY(0);
    const int y1 = lines.lineY(1);
    const int y2 = lines.lineY(2);
    const int y3 = lines.lineY(3);
    const int y4 = lines.lineY(4);
    const int e = y4 - y0;
    const int b = (e + 8) / 16;
    const int L = box.left;
    const int R = box.right;
    const int middle = (L + R) / 2;
    // 1: the top space is empty, or one a little higher.
    const Profile top = Rows(L, y0 + b, R, y1 - b + 1, m_buffer);
    if (top.n <= 0 || top.nMean != 0) {
        const int up = (m_nUnit + 2) / 4;
        const Profile higher = Rows(L, y0 + b - up, R, y1 - b - up + 1, m_buffer);
        if (higher.n <= 0 || higher.nMean != 0)
            return false;
    }
    // 2: no stroke reaches up through the second line.
    const Profile upper = Columns(L, y0 + (e + 4) / 8, R, y1 + 1, m_buffer);
    if (upper.n <= 0 || upper.nMax > upper.nMean + 4)
        return false;
    // 3 and 4: the same below.
    const Profile bottom = Rows(L, y3 + b, R, y4 - b + 1, m_buffer);
    if (bottom.n <= 0 || bottom.nMean != 0)
        return false;
    const Profile lower = Columns(L, y3, R, y4 - (e + 4) / 8 + 1, m_buffer);
    if (lower.n <= 0 || lower.nMax > lower.nMean + 4)
        return false;
    // 5: ink between the second and the fourth line.
    const Profile inner = Rows(L, y1 + b, R, y3 - b + 1, m_buffer);
    if (inner.n <= 0 || inner.nMean < b)
        return false;
    // 6: the lower arc's end on the right.
    const Profile arc = Columns(middle, y2 + b, R, y3 + 1, m_buffer);
    if (arc.n <= 0 || arc.nMax < arc.nMean + 2)
        return false;
    // 7: a closed left side.
    const Profile leftUpper = Rows(L, y1, middle + 1, y2 + 1, m_buffer);
    if (leftUpper.n <= 0 || leftUpper.nMin <= 0)
        return false;
    const Profile leftLower = Rows(L, y2, middle + 1, y3 + 1, m_buffer);
    return leftLower.n > 0 && leftLower.nMin > 0;
}

} // namespace tv
