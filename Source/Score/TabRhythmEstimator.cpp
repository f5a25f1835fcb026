/*
 * Estimates note values from where a measure's events stand: the distance to the next event is
 * read as a share of the measure's duration. MeasureDuration settles that duration from other
 * staves and the time signature, MakeCandidates turns plain and dotted values into percentages of
 * it, and CollectEvents does the same for positions. Estimate then matches the two scales from
 * left to right and writes the results back.
 */
#include "Score/TabRhythmEstimator.h"

#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/MeasureChunk.h"
#include "Score/System.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tv {

namespace {

constexpr LONGLONG TAB_RHYTHM_EIGHTH = WHOLE_NOTE_DURATION / 8;

// The multiple of an eighth nearest to the duration.
int RoundToEighths(DWORD dwDuration)
{
    // Halves go up: 2.5 eighths become 3, 2.4 become 2.
    const LONGLONG nShifted = static_cast<LONGLONG>(dwDuration) + TAB_RHYTHM_EIGHTH / 2;
    return ClampToInt(nShifted - nShifted % TAB_RHYTHM_EIGHTH);
}

// Adds one to the duration's count, or enters it with the count.
void CountDuration(std::vector<std::pair<int, int>>& counts, int nDuration, int nCount)
{
    const auto it = std::find_if(counts.begin(), counts.end(),
                                 [nDuration](const auto& entry) { return entry.first == nDuration; });
    if (it != counts.end())
        it->second += nCount;
    else
        counts.emplace_back(nDuration, nCount);
}

} // namespace

int TabRhythmEstimator::MeasureDuration(const CSystem* pSystem)
{
    if (pSystem == nullptr)
        return WHOLE_NOTE_DURATION;
    std::vector<std::pair<int, int>> counts;
    for (int i = 0; i < pSystem->GetMeasureCount(); ++i) {
        const CMeasure* pMeasure = pSystem->GetMeasure(i);
        if (pMeasure == nullptr || pMeasure->IsTablature() || !pMeasure->IsShown()
            || pMeasure->GetContentEnd() == 0)
            continue;
        CountDuration(counts, RoundToEighths(pMeasure->GetContentEnd()), 1);
    }
    if (const CTimeSignatureChunk* pTimeSignature = pSystem->GetTimeSignature())
        CountDuration(counts, pTimeSignature->GetBarLength(), 1);
    else if (counts.empty())
        counts.emplace_back(WHOLE_NOTE_DURATION, 0);
    int nDuration = WHOLE_NOTE_DURATION;
    int nBest = 0;
    for (const auto& [nValue, nCount] : counts) {
        // The strict comparison lets the value entered first win a tie: staves of 6, 6 and 8
        // eighths with a signature of 8 make two votes each, and 6 wins. An entry with count 0
        // cannot win, so the whole note stands.
        if (nCount > nBest) {
            nDuration = nValue;
            nBest = nCount;
        }
    }
    // Content rounded down to nothing, or a signature of no length, would
    // leave no duration to share out.
    return nDuration > 0 ? nDuration : WHOLE_NOTE_DURATION;
}

std::vector<TabRhythmEstimator::Candidate> TabRhythmEstimator::MakeCandidates(int nDuration)
{
    std::vector<Candidate> candidates;
    // From the shortest value to the longest, plain before dotted, so lengths rise along the list;
    // the tie rule in Estimate relies on that. The duration must not be 0, which MeasureDuration
    // ensures.
    for (int nValue = CDurationChunk::MAX_NOTE_VALUE; nValue >= CDurationChunk::MIN_NOTE_VALUE; --nValue) {
        for (int nDots = 0; nDots <= 1; ++nDots) {
            const int nTicks = static_cast<int>(CDurationChunk::GetNoteValueLength(nValue, nDots));
            candidates.push_back({nValue, nDots, nTicks, nTicks * 100.0 / nDuration});
        }
    }
    return candidates;
}

std::vector<TabRhythmEstimator::Event> TabRhythmEstimator::CollectEvents(const CMeasure& measure) const
{
    std::vector<CVerticalEventChunk*> vertical;
    measure.CollectVerticalEvents(vertical);
    std::vector<Event> events;
    if (vertical.empty())
        return events;
    const int nFirst = vertical.front()->GetPosition();
    // At least 1, because the positions are divided by it.
    const double dSpan = std::max(MEASURE_POSITION_END - nFirst, 1);
    for (CVerticalEventChunk* pEvent : vertical) {
        // An event without a chunk in voice slot 0 is left out, so the one before it reaches on to
        // the next that has one.
        if (CDurationChunk* pChunk = pEvent->GetVoiceChunk(0))
            events.push_back({(pEvent->GetPosition() - nFirst) * 100.0 / dSpan, 0, pChunk});
    }
    for (size_t i = 0; i + 1 < events.size(); ++i)
        events[i].dEnd = events[i + 1].dStart;
    if (!events.empty())
        events.back().dEnd = std::max(events.back().dStart, 100.0);
    return events;
}

void TabRhythmEstimator::Estimate(CMeasure& measure)
{
    const std::vector<Candidate> candidates = MakeCandidates(MeasureDuration(measure.GetSystem()));
    struct Choice {
        CDurationChunk* pChunk;
        int nValue;
        int nDots;
    };
    std::vector<Choice> choices;
    double dSum = 0;
    // An event is judged by where the running sum would end, not by its own width, so later events
    // make up for earlier rounding. In a whole-note measure with starts at 0, 30 and 50 percent,
    // the first takes a quarter (25 is nearer to 30 than 37.5), the second a quarter that ends at
    // 50, and the last a half that ends at 100.
    for (const Event& event : CollectEvents(measure)) {
        const Candidate* pBest = nullptr;
        double dBestDistance = 0;
        for (const Candidate& candidate : candidates) {
            const double dDistance = std::fabs(dSum + candidate.dPercent - event.dEnd);
            // Ties go to the later, longer value.
            if (pBest == nullptr || dDistance <= dBestDistance) {
                pBest = &candidate;
                dBestDistance = dDistance;
            }
        }
        choices.push_back({event.pChunk, pBest->nValue, pBest->nDots});
        dSum += pBest->dPercent;
    }
    // Set only now: a new value re-times the measure under the walk.
    for (const Choice& choice : choices) {
        choice.pChunk->ChangeNoteValue(nullptr, choice.nValue);
        choice.pChunk->SetDots(nullptr, choice.nDots, FALSE);
    }
}

} // namespace tv
