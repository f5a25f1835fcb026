#pragma once
// Note heads beside a stem: at every staff position along the stem, on
// both sides, inside the staff and on its ledger lines, a head-sized box is
// checked by shape and then by the line or the space net. Lives on the
// stack of the stem's note search for one run.

#include "Mac/MacMFC/Box.h"
#include "Recognition/LocStaveData.h"

#include <vector>

namespace tv {

struct TStaffKnot;
struct TStaveParams;

struct TStemProbeFrame {
    int headWidth = 0;
    int headHeight = 0;
    // The rows of the beams at the stem's top (0) and bottom (1) end, grown
    // by half a spacing; empty at an end without a beam.
    TBox beamZone[2] = {};
    // The stem grown by half a spacing at both ends.
    TBox stemSpan{};
};

class CStemNoteProbe {
public:
    static constexpr int MAX_RESULTS = 16;

    struct TResults {
        TNoteTry tries[MAX_RESULTS];
        int count = 0;
    };

    // The stem, its head candidates [pFirst, pEnd) and its staff's
    // parameters; none owned.
    CStemNoteProbe(CLocStem* pStem, const TNoteTry* pFirst, const TNoteTry* pEnd, TStaveParams* pParams);

    // The heads the nets confirm beside the stem, at most MAX_RESULTS.
    void Run(TResults& results);

    TStemProbeFrame ComputeFrame() const;
    // The candidates within the staff's reach, and the positions between
    // them and the stem's ends; only with candidates and five lines.
    void ProbeStaffPositions(const TStemProbeFrame& frame, TResults& results);
    void ProbeLedgerLines(const TStemProbeFrame& frame, TResults& results);
    // One group of ledger lines, nearest the staff first.
    void ProbeLedgerGroup(const std::vector<TBox>& group, const TStaffKnot& lines, const TStemProbeFrame& frame,
                          TResults& results);
    // Head boxes left and right of the stem at staff position p, row y.
    void ProbePosition(int p, int y, const TStemProbeFrame& frame, TResults& results);
    // Checks one candidate into the note; whether it went as far as the net.
    bool CheckCandidate(const TNoteTry& candidate, CLocNote& note, TResults& results);

private:
    CLocStem* m_pStem;
    const TNoteTry* m_pFirst;
    const TNoteTry* m_pEnd;
    TStaveParams* m_pParams;
};

} // namespace tv
