#pragma once
// The decisions of the clef passes that need no page: the clef code at a
// staff start from the three families' best scores, a C clef's line from
// its box against the staff, the windows a treble or C-clef search scores
// along its column profile, and the windows a clef-change search keeps.

#include "Mac/MacMFC/ShortRect.h"

#include <cstdint>
#include <functional>

namespace tv {

// Clef codes of the clef manager's entries and of the page score's clefs.
constexpr int CLEF_CODE_NONE = 0;
constexpr int CLEF_CODE_TREBLE = 1;
constexpr int CLEF_CODE_BASS = 2;
constexpr int CLEF_CODE_C_LINE2 = 3;
constexpr int CLEF_CODE_ALTO = 4;
constexpr int CLEF_CODE_TENOR = 5;
constexpr int CLEF_CODE_PERCUSSION = 10;
// Added to the code of a clef standing inside a measure.
constexpr int CLEF_CODE_INSIDE = 0x80;

// The staff-start acceptance of each family's score.
constexpr double CLEF_ACCEPT_TREBLE = 0.64;
constexpr double CLEF_ACCEPT_BASS = 0.66;
constexpr double CLEF_ACCEPT_C = 0.55;
// A clef change is taken from this score up.
constexpr double CLEF_ACCEPT_CHANGE = 0.86;

// Which family wins a staff start.
enum TStaffStartClef { staffStartNone, staffStartTreble, staffStartBass, staffStartC, staffStartPercussion };

// The winner of the three scores (ties to treble, then bass): a score above
// its threshold that a larger score not above its own beats gives none;
// with all three at or below their thresholds, the percussion test.
TStaffStartClef DecideStaffStartClef(double bass, double treble, double c);

// The code of a C clef whose box spans [top, bottom) on a staff whose top
// and bottom lines lie at U and S: 4 centred, 5 placed high, 3 low.
int CClefCodeAt(int top, int bottom, int U, int S);

// The windows [s, e] of a treble or C-clef search over the column counts c
// of W columns: each run of counts above m, alone and from the start of the
// one or two runs before it, while the window stays within a columns and
// the gap to the earlier run within a / 2; windows narrower than a / 4 or
// wider than a are not handed on. A C clef's thick and thin bar are two
// runs: when the two runs before a run's predecessor are such bars (both
// reaching nBarCount, at most a / 8 apart), the window also reaches back to
// the thick one, so that one window holds both bars and the curves. The
// treble search passes nBarCount 0.
void WalkClefRuns(const int16_t* c, int W, int m, int a, int nBarCount,
                  const std::function<void(int s, int e)>& window);

// The clef-change windows of one finder's search: of windows that overlap
// in x the better one stays (the later one on a tie), one apart from the
// current best emits that best. Only windows above CLEF_ACCEPT_CHANGE are
// offered.
class CClefChangeCollector {
public:
    using EmitBox = std::function<void(const TShortRect& box)>;
    explicit CClefChangeCollector(EmitBox emit) : m_emit(std::move(emit)) {}

    void Offer(double score, const TShortRect& box);
    // Emits the current best, if any.
    void Finish();

private:
    EmitBox m_emit;
    bool m_bHasBest = false;
    double m_bestScore = 0.0;
    TShortRect m_best{};
};

} // namespace tv
