// Barline compaction and repeat dots: every staff's block keeps only its
// barlines, and the barline beside the two dots of a repeat sign gets the
// repeat bit.

#include "Recognition/PageRecognizer.h"

#include <algorithm>

namespace tv {

void CPageRecognizer::FindRepeatMarks()
{
    const int u = unit;
    const int count = std::clamp(pStaffTable->staffCount(), 0, STAFF_TABLE_MAX_STAVES);
    for (int s = 0; s < count; ++s) {
        SelectBarlineStaff(s);
        TBarlineEntry* pBlock = m_staffPass.pCurrentBlock;
        int kept = 1;
        for (int e = 1; e < pBlock[0].SlotCount(); ++e)
            if (pBlock[e].kind() != 0)
                pBlock[kept++] = pBlock[e];
        pBlock[0].left() = static_cast<int16_t>(kept);

        int i = 2;
        while (i < kept) {
            const int distance = pBlock[i].left() - pBlock[i - 1].left();
            if (distance >= 8 * u) {
                ++i;
                continue;
            }
            const int P = pBlock[i - 1].kind() & (BARLINE_THIN | BARLINE_THICK);
            const int Q = pBlock[i].kind() & (BARLINE_THIN | BARLINE_THICK);
            if (P == BARLINE_THICK && Q == BARLINE_THIN) {
                FindRepeatDots(pBlock[i], 1, 6, distance);
            } else if (P == BARLINE_THIN && Q == BARLINE_THICK) {
                FindRepeatDots(pBlock[i - 1], -1, 6, distance);
            } else if (P == BARLINE_THICK && Q == BARLINE_THICK) {
                FindRepeatDots(pBlock[i], 1, 4, distance);
                FindRepeatDots(pBlock[i - 1], -1, 4, distance);
            } else if (P == BARLINE_THIN && Q == BARLINE_THIN && distance < (u >> 1) + 4 * u) {
                FindRepeatDots(pBlock[i], 1, 2, distance);
                FindRepeatDots(pBlock[i - 1], -1, 2, distance);
            }
            // A thick line followed by a thin one may open the next pair.
            const bool bChained = i + 1 < kept && (pBlock[i].kind() & BARLINE_THICK) != 0 &&
                                  (pBlock[i + 1].kind() & BARLINE_THIN) != 0;
            i += bChained ? 1 : 2;
        }
    }
}

bool CPageRecognizer::FindRepeatDots(TBarlineEntry& entry, int side, int pattern, int nPairDistance)
{
    const int u = unit;
    const int k = pStaffTable->currentRecord->columnInk();
    int16_t* pProfile = m_staffPass.profile;
    const bool bRight = side > 0;
    auto columns = [this](int x0, int y0, int x1, int y1, int16_t* pInto = nullptr) {
        return ProbeStaffPassRect(runs, true, x0, y0, x1, y1, pInto);
    };
    auto rows = [this](int x0, int y0, int x1, int y1) { return ProbeStaffPassRect(runs, false, x0, y0, x1, y1); };
    // The columns [from, from + width) beside the line, outwards from e.
    auto strip = [bRight](int e, int offset, int width, int& x0, int& x1) {
        x0 = bRight ? e + offset : e - offset - width;
        x1 = x0 + width;
    };

    // 1. The column beside the line and the staff's lines there; the dots
    // need the four spaces of a five-line staff.
    const int h = std::max(u >> 1, 1);
    const int e = bRight ? entry.right() + h : entry.left() - h;
    TStaffKnot lines{};
    lines.x() = e;
    GetCurrentStaffLinesAt(&pStaffTable, &lines);
    if (lines.lineCount() < 5)
        return false;
    int y[5];
    for (int j = 0; j < 5; ++j)
        y[j] = lines.lineY(j);
    const int yLast = lines.lineY(std::min(lines.lineCount(), STAFF_KNOT_MAX_LINES) - 1);
    const int height = yLast - y[0];

    // 2. The white gap beside the line.
    int x0 = 0;
    int x1 = 0;
    strip(e, 1, 5 * u - 1, x0, x1);
    if (x1 - x0 > STAFF_PASS_PROFILE_LENGTH)
        return false;
    const TStaffPassProbe gapStrip = columns(x0, y[0], x1, yLast, pProfile);
    int g = 0;
    if (x1 > x0 && gapStrip.nMax > 0) {
        const int nColumns = x1 - x0;
        for (int c = 0; c < nColumns; ++c) {
            const int at = bRight ? c : nColumns - 1 - c;
            if (pProfile[at] > gapStrip.nMean)
                break;
            ++g;
        }
    }

    // 3. No tall stroke right beside the line.
    const int l = std::max(2 * u, u + g);
    strip(e, 0, l, x0, x1);
    if (columns(x0, y[0], x1, yLast).nMax > height - (height >> 2))
        return false;

    // 4. Nothing as tall as the inner spaces a little farther out.
    if (bRight)
        x0 = e, x1 = e + l;
    else
        x0 = e - 6 * u, x1 = e - 3 * u;
    if (columns(x0, y[1], x1, y[3]).nMax > (y[3] - y[1]) - u + ((u + 2) >> 2))
        return false;

    // 5. A dot in each of the two middle spaces, the outer spaces empty.
    const int A = nPairDistance > 3 * u ? 5 * u : 4 * u;
    const int w = std::max(u, std::min(u + (u >> 1), k >> 1));
    strip(e, 0, A, x0, x1);
    for (int j = 0; j < 4; ++j) {
        int top = y[j] + u + (u >> 1);
        int bottom = y[j + 1] - u - (u >> 1);
        if (bottom - top < u) {
            top = y[j] + u;
            bottom = y[j + 1] - u;
        }
        if (bottom - top < u) {
            top -= (u + 2) >> 2;
            bottom += (u + 2) >> 2;
        }
        const TStaffPassProbe across = rows(x0, top, x1, bottom);
        const TStaffPassProbe down = columns(x0, top, x1, bottom);
        if (j == 1 || j == 2) {
            const bool bDot = across.nMax >= w || down.nMax >= w || (across.nMax >= u && across.nMin <= u >> 1) ||
                              (down.nMax >= u && down.nMin <= u >> 1);
            if (!bDot)
                return false;
        } else if (!(across.nMax < w || down.nMax < w)) {
            return false;
        }
    }

    // 6. On the right, the first thing past the gap must be a dot that
    // leaves its space some white, not a block that fills it.
    if (bRight && (pattern == 6 || pattern == 2)) {
        const int left = e;
        const int right = e + A + 2 * u;
        const int nColumns = right - left;
        if (nColumns > STAFF_PASS_PROFILE_LENGTH)
            return false;
        const TStaffPassProbe shape = columns(left, y[1], right, y[3], pProfile);
        int cut = nColumns;
        if (nColumns > 3 && shape.nMax > 0) {
            // Down past the line's edge, up the dot, down its far side.
            int c = 2;
            while (c + 1 < nColumns && pProfile[c + 1] <= pProfile[c])
                ++c;
            while (c + 1 < nColumns && pProfile[c + 1] >= pProfile[c])
                ++c;
            while (c + 1 < nColumns && pProfile[c + 1] < pProfile[c])
                ++c;
            cut = std::clamp(c + 1, 1, nColumns);
        }
        const int margin = std::max((u + 1) >> 1, 3);
        for (const int j : {1, 2}) {
            const int tallest = columns(left, y[j], left + cut, y[j + 1] + 1).nMax;
            const bool bFilled = rows(left, y[j], left + cut, y[j + 1] + 1).nMin > 0;
            if (tallest > (y[j + 1] - y[j]) - margin && bFilled)
                return false;
        }
    }

    // 7.
    entry.kind() = static_cast<int16_t>(entry.kind() + BARLINE_REPEAT_DOTS);
    return true;
}

} // namespace tv
