#pragma once
// Walks a beam's stems, left to right, in runs that share one beam level:
// level 0 takes every stem as one run; level k > 0 the stems below the beam
// line with a k-th beam joining them, level -k those above it.

#include "Recognition/Ordivo/SlantBar.h"

#include <memory>
#include <vector>

namespace tv {

struct CLocBeamPage;
struct CLocStem;

class TBeamStemRun {
public:
    // Collects the stems and stands on the first run.
    TBeamStemRun(const CLocBeamPage* pBeam, int nLevel);
    // The end of the walk: the same stems, past the last run.
    TBeamStemRun End() const;

    bool Differs(const TBeamStemRun& other) const;
    void Next() { FindRun(m_last); }
    int First() const { return m_first; }
    int Last() const { return m_last; }
    const std::vector<const CLocStem*>& Stems() const { return *m_pStems; }

    // The slanted bar of the level over the current run, reaching one line
    // spacing past a run end whose stem carries the beam on its outer side;
    // an empty bar when an end stem lacks the level or the bar leaves the
    // page.
    ordivo::TSlantBar GetBar() const;

private:
    void CollectStems();
    void FindRun(int nStart);
    // Whether the stem carries beam |level| on its side (0 left, 1 right),
    // with that beam's rows.
    bool LevelAt(const CLocStem& stem, int nSide, int& x, int& y1, int& y2) const;

    const CLocBeamPage* m_pBeam;
    int m_level;
    int m_first = 0;
    int m_last = 0;
    std::shared_ptr<std::vector<const CLocStem*>> m_pStems;
};

} // namespace tv
