#include "Recognition/ClefDetection.h"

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
