#pragma once
// Rhythm for a recognised tablature measure, which carries fret numbers but
// no note values: the chords of voice 0 are read as a sequence of note
// values whose lengths, as shares of the measure's duration, best follow
// the chords' horizontal spacing. The measure's duration is what the
// system's other staves and its time signature agree on.

#include <vector>

namespace tv {

class CDurationChunk;
class CMeasure;
class CSystem;

class TabRhythmEstimator {
public:
    // Every voice-0 chunk of the measure takes its value and dots, directly.
    void Estimate(CMeasure& measure);
    // The duration most of the system agrees on: the content ends of the
    // shown measures of non-tablature staves rounded to eighths, and the
    // time signature counted once more; ties to the first seen. A whole
    // note when nothing counts or the winner is 0.
    static int MeasureDuration(const CSystem* pSystem);

private:
    // A note value with its dots and its share of the measure in percent.
    struct Candidate {
        int nValue = 0;
        int nDots = 0;
        int nTicks = 0;
        double dPercent = 0;
    };
    // Values 128th down to breve, each without and with a dot.
    static std::vector<Candidate> MakeCandidates(int nDuration);
    struct Event {
        double dStart = 0;
        double dEnd = 0;
        CDurationChunk* pChunk = nullptr;
    };

    std::vector<Event> CollectEvents(const CMeasure& measure) const;
};

} // namespace tv
