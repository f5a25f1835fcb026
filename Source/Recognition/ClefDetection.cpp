#include "Recognition/ClefDetection.h"

#include <algorithm>
#include <cstdlib>

namespace tv {

TStaffStartClef DecideStaffStartClef(double bass, double treble, double c)
{
    if (treble <= CLEF_ACCEPT_TREBLE && bass <= CLEF_ACCEPT_BASS && c <= CLEF_ACCEPT_C)
        return staffStartPercussion;
    if (treble > CLEF_ACCEPT_TREBLE && treble >= bass && treble >= c)
        return staffStartTreble;
    if (bass > CLEF_ACCEPT_BASS && bass >= c)
        return staffStartBass;
    // A C clef beaten by a larger score that is not above its own threshold
    // gives nothing, as the other families do.
    if (c > CLEF_ACCEPT_C && c >= treble && c >= bass)
        return staffStartC;
    return staffStartNone;
}

int CClefCodeAt(int top, int bottom, int U, int S)
{
    const int V = top - U;
    const int D = S - bottom;
    if (std::abs(V - D) < (S - U + 2) / 4)
        return CLEF_CODE_ALTO;
    return V < D ? CLEF_CODE_TENOR : CLEF_CODE_C_LINE2;
}

void WalkClefRuns(const int16_t* c, int W, int m, int a, int nBarCount,
                  const std::function<void(int s, int e)>& window)
{
    struct Run {
        int start = -1;
        int end = -1;
        int peak = 0;
    };
    // The runs before the current one, the latest first.
    Run prev[3];
    const auto isBar = [&](const Run& r) { return nBarCount > 0 && r.start >= 0 && r.peak >= nBarCount; };
    int i = 0;
    while (i < W) {
        if (c[i] <= m) {
            ++i;
            continue;
        }
        int start = i;
        while (start > 0 && c[start - 1] > m && start - 1 > prev[0].end)
            --start;
        int end = i;
        int peak = c[i];
        // Columns at or below m, quartered at every column above it.
        int nLow = 0;
        int j = i + 1;
        for (; j < W; ++j) {
            if (c[j] > m) {
                nLow /= 4;
                end = j;
                peak = std::max<int>(peak, c[j]);
                continue;
            }
            if (6 * c[j] <= 5 * m)
                break;
            if (++nLow > m / 4)
                break;
        }
        // The run ends at its last column above m: the dips it tolerated
        // after that belong to no clef stroke.
        if (peak > 0) {
            const auto offer = [&](int s) {
                const int width = end - s;
                if (4 * width >= a && width <= a)
                    window(s, end);
            };
            offer(start);
            const bool bBarPair =
                isBar(prev[1]) && isBar(prev[2]) && 8 * (prev[1].start - prev[2].end - 1) <= a;
            for (int k = 0; k < (bBarPair ? 3 : 2); ++k) {
                if (prev[k].start < 0 || end - prev[k].start > a || 2 * (start - prev[k].end) > a)
                    break;
                offer(prev[k].start);
            }
        }
        prev[2] = prev[1];
        prev[1] = prev[0];
        prev[0] = Run{start, end, peak};
        i = std::max(j, end + 1);
    }
}

void CClefChangeCollector::Offer(double score, const TShortRect& box)
{
    if (!m_bHasBest) {
        m_bHasBest = true;
    } else if (!ShortRectsOverlapInX(box, m_best)) {
        m_emit(m_best);
    } else if (score < m_bestScore) {
        return;
    }
    m_bestScore = score;
    m_best = box;
}

void CClefChangeCollector::Finish()
{
    if (m_bHasBest)
        m_emit(m_best);
    m_bHasBest = false;
}

} // namespace tv
