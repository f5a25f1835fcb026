/*
 * Splits a beam's stems into runs for one level and turns the current run into a bar. The
 * constructor filters and sorts the stems once and finds the first run; Next searches on from
 * m_last, and the walk is over when Differs(End()) turns false. FindRun and GetBar both ask
 * LevelAt whether a stem carries the level, so they agree on a run's ends.
 */
#include "Recognition/BeamStemRun.h"

#include "Recognition/LocBeamPage.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/StaffTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tv {

TBeamStemRun::TBeamStemRun(const CLocBeamPage* pBeam, int nLevel)
    : m_pBeam(pBeam), m_level(nLevel), m_pStems(std::make_shared<std::vector<const CLocStem*>>())
{
    CollectStems();
    FindRun(0);
}

TBeamStemRun TBeamStemRun::End() const
{
    // The copy shares the stem list, and the empty range at its size is what FindRun leaves when
    // no run remains.
    TBeamStemRun end = *this;
    end.m_first = end.m_last = static_cast<int>(m_pStems->size());
    return end;
}

bool TBeamStemRun::Differs(const TBeamStemRun& other) const
{
    return m_pBeam != other.m_pBeam || m_level != other.m_level || m_first != other.m_first ||
           m_last != other.m_last;
}

void TBeamStemRun::CollectStems()
{
    // With fewer than two stems the list stays empty, so the walk starts at its end.
    if (m_pBeam->stemCount < 2)
        return;
    for (int i = 0; i < m_pBeam->stemCount; ++i) {
        const CLocStem* pStem = m_pBeam->GetStem(i);
        const int centreY = (pStem->box.top + pStem->box.bottom) / 2;
        const int beamY = m_pBeam->line.GetYAt((pStem->box.left + pStem->box.right) / 2);
        if (m_level == 0 || (m_level > 0 && centreY >= beamY) || (m_level < 0 && centreY < beamY))
            m_pStems->push_back(pStem);
    }
    std::stable_sort(m_pStems->begin(), m_pStems->end(),
                     [](const CLocStem* a, const CLocStem* b) { return a->box.left < b->box.left; });
}

bool TBeamStemRun::LevelAt(const CLocStem& stem, int nSide, int& x, int& y1, int& y2) const
{
    // A stem below the beam carries it at its upper end.
    const int centreY = (stem.box.top + stem.box.bottom) / 2;
    const int nEnd = centreY >= m_pBeam->line.GetYAt((stem.box.left + stem.box.right) / 2) ? CLocStem::endUpper
                                                                                           : CLocStem::endLower;
    // Levels 0, 1 and -1 all read beam index 0, and level -3 reads index 2.
    const int k = std::max(std::abs(m_level), 1) - 1;
    return stem.GetBeamLine(nEnd, nSide, k, x, y1, y2);
}

void TBeamStemRun::FindRun(int nStart)
{
    const int size = static_cast<int>(m_pStems->size());
    if (m_level == 0) {
        // Next passes the list size here, so level 0 yields its one run only once.
        m_first = nStart != 0 ? size : 0;
        m_last = size;
        return;
    }
    int x = 0, y1 = 0, y2 = 0;
    for (int i = nStart; i < size; ++i) {
        const CLocStem& stem = *(*m_pStems)[i];
        if (!LevelAt(stem, 1, x, y1, y2) && !LevelAt(stem, 0, x, y1, y2))
            continue;
        m_first = i;
        m_last = i + 1;
        // A following stem must carry the level on its left to stay in the run; one that doesn't
        // is tried as a new start by Next.
        while (m_last < size && LevelAt(*(*m_pStems)[m_last], 0, x, y1, y2))
            ++m_last;
        return;
    }
    m_first = m_last = size;
}

ordivo::TSlantBar TBeamStemRun::GetBar() const
{
    if (m_first >= m_last)
        return {};
    const int middle = m_pBeam->stemCount / 2;
    const TBeamStemEntry& entry = m_pBeam->GetStemEntry(middle);
    CLocMgrSet& set = *m_pBeam->line.pLocSet;
    const int s = set.GetStaveData(entry.staff)->params.pStaff->lineSpacing();
    const double slope = m_pBeam->line.slope;
    const CLocStem& first = *(*m_pStems)[m_first];
    const CLocStem& last = *(*m_pStems)[m_last - 1];
    int xa = 0, ya1 = 0, ya2 = 0;
    int xb = 0, yb1 = 0, yb2 = 0;
    bool bOuter = LevelAt(first, 0, xa, ya1, ya2);
    if (!bOuter && !LevelAt(first, 1, xa, ya1, ya2))
        return {};
    // Taken before ya1 moves, since ya2 stays behind.
    const int firstHeight = ya2 - ya1;
    if (bOuter) {
        // With a line spacing of 16 and a slope of 0.25 the end goes 16 columns left and 4 rows
        // up.
        ya1 -= static_cast<int>(std::lround(s * slope));
        xa -= s;
    }
    bOuter = LevelAt(last, 1, xb, yb1, yb2);
    if (!bOuter && !LevelAt(last, 0, xb, yb1, yb2))
        return {};
    const int lastHeight = yb2 - yb1;
    if (bOuter) {
        yb1 += static_cast<int>(std::lround(s * slope));
        xb += s;
    }
    const ordivo::TSlantBar bar = ordivo::TSlantBar().Set(xa, ya1, xb, yb1, (firstHeight + lastHeight) / 2);
    if (bar.x2 < bar.x1 || !set.IsInsidePage(bar.GetBoundingBox()))
        return {};
    return bar;
}

} // namespace tv
