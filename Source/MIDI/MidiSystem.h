#pragma once
// One bar of a MIDI part, across all its tracks: start tick, meter, repeat
// count and one measure slot per track. A bar that follows a score is the
// partner of one score system; its repeat count mirrors the system's
// multi-measure rest, so one bar may stand for several equal measures.
// Event times in its measures are offsets from its start.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "MIDI/MidiObject.h"
#include "Score/Direction.h"

#include <cstdint>
#include <vector>

namespace tv {

class CMidi;
class CMidiMeasure;
class CMidiPart;
class CMidiTrack;
class CMidiMetaKeySignature;
class CMidiTimeSignature;
class CMidiTrackEvent;
class COperationManager;
class CSystem;

// The meter of a bar, kept as the time-signature event writes it.
struct CMidiMeter {
    int nNumerator = 4;
    int nDenominator = 4;
    int nClocks = 120;
    int nThirtySeconds = 8;

    bool operator==(const CMidiMeter&) const = default;
};

// Orders of one track's events across bars, for stable sorts: the earlier
// bar, then the measure's played order. A null event comes last.
BOOL EventBeforeByTime(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB);
// Notes by key first, then as above.
BOOL EventBeforeByKey(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB);

class CMidiSystem : public CMidiObject {
public:
    // Score duration units of a quarter note, which lasts one division.
    static constexpr std::int64_t SCORE_UNITS_PER_QUARTER = 43008;

    CMidiSystem(int nId, CMidiPart* pPart);
    ~CMidiSystem() override;
    CMidiSystem(const CMidiSystem&) = delete;
    CMidiSystem& operator=(const CMidiSystem&) = delete;

    CMidiPart* GetPart() const { return m_pPart; }
    CMidiSystem* GetNext() const;
    CMidiSystem* GetPrev() const;
    CSystem* GetScoreSystem() const;
    int GetBarIndex() const { return m_nBarIndex; }
    void SetBarIndex(int nIndex) { m_nBarIndex = nIndex; }

    // Measure slots, one per track of the part.
    int GetMeasureCount() const { return static_cast<int>(m_measures.size()); }
    CMidiMeasure* GetMeasure(int nIndex) const { return m_measures[static_cast<size_t>(nIndex)]; }
    void SetMeasure(int nIndex, CMidiMeasure* pMeasure) { m_measures[static_cast<size_t>(nIndex)] = pMeasure; }
    CMidiMeasure* GetFirstMeasure() const;
    CMidiMeasure* GetMeasureOfTrack(const CMidiTrack* pTrack) const;
    CMidiMeasure* FindMeasureById(int nId) const;
    // The slot after (before) the measure's; null at the ends or for a
    // measure of another bar.
    CMidiMeasure* GetMeasureBelow(const CMidiMeasure* pMeasure) const;
    CMidiMeasure* GetMeasureAbove(const CMidiMeasure* pMeasure) const;
    // Every event of this bar's first measure goes to the other bar's first
    // measure (when the score joins two systems), recorded when the manager
    // keeps a history and both bars follow score systems, so that undo
    // brings the events back.
    void MoveFirstTrackEventsTo(CMidiSystem* pBar, COperationManager* pManager);
    // The move itself, of the events with the listed ids that the first
    // measure holds.
    void MoveFirstTrackEventsDirect(CMidiSystem* pBar, const std::vector<int>& eventIds);
    // The ids of the first measure's events, in its order.
    std::vector<int> GetFirstTrackEventIds() const;
    // Whether a measure of the bar holds an event with its third selection
    // byte set; the range of such tracks from 1 on into the outputs, both 0
    // when only the first track has one. Without outputs, the first track's
    // measure alone may answer.
    BOOL GetSelStateTrackRange(int* pFirst, int* pLast) const;
    // Every measure goes stale, then the part renders them with their note
    // groups regrouped.
    void InvalidateMeasures();
    void InsertMeasureSlot(int nIndex);
    void RemoveMeasureSlot(int nIndex);

    // Time.
    int GetStartTick() const { return m_nStartTick; }
    void SetStartTick(int nTick) { m_nStartTick = nTick; }
    int GetBeatTicks() const;
    // One measure's length.
    int GetBarLength() const;
    // The bar length times the repeat count.
    int GetLength() const;
    int GetEndTick() const;
    // The length from the meter alone at another division.
    int GetLengthAt(int nDivision) const;
    int ScoreUnitsToTicks(std::int64_t nUnits) const;
    int TicksToScoreUnits(int nTicks) const;
    int TickToBeat(int nTickInBar, int& nTickInBeat) const;
    // A duration from this bar on as measures of this bar's meter, then
    // beats and ticks; the part past a change of meter is split by the bar
    // that changes it. Needs bars with a length and a beat above 0.
    void SplitDuration(int nDuration, int& nMeasures, int& nBeats, int* pTicks) const;
    // The reverse: whole measures while the meter stays this bar's, the rest
    // handed to the first bar of another meter, then beats and ticks of the
    // bar the walk ends in. Measures past the last bar keep its length.
    int DurationToTicks(int nMeasures, int nBeats, int nTicks) const;
    // Starts of this bar and the following ones.
    void RecomputeStartTicks();

    // Meter.
    const CMidiMeter& GetMeter() const { return m_meter; }
    int GetNumerator() const { return m_meter.nNumerator; }
    int GetDenominator() const { return m_meter.nDenominator; }
    // Stores the meter here and in the following bars up to the next bar
    // with its own time-signature event, and gives this bar one where a
    // meter begins; no undo.
    void SetTimeSignature(int nNumerator, int nDenominator, int nClocks, int nThirtySeconds);
    void SetTimeSignature(const CMidiMeter& meter);
    // The meter values alone, without the event: what the undo atom sets,
    // so that undo leaves exactly the events it found (the recorded change
    // records the event first).
    void SetMeterValues(const CMidiMeter& meter);
    // The time-signature event of the first measure, null for none.
    CMidiTimeSignature* GetTimeSignatureEvent() const;
    // Whether a meter begins here (the first bar, or one of another meter
    // than the bar before) and the first measure has no event for it.
    BOOL NeedsTimeSignatureEvent() const;
    // Nothing when numerator and denominator are unchanged and the event
    // exists; else SetMeterFull with the bar's clocks and 32nds.
    void SetMeter(COperationManager* pManager, int nNumerator, int nDenominator);
    // With undo: through the score system when there is one. Answers the
    // bar's time-signature event.
    CMidiTimeSignature* SetMeterFull(COperationManager* pManager, const CMidiMeter& meter);
    // Changes the tempo in effect at the bar's start, or inserts one here.
    void SetTempo(COperationManager* pManager, int nMicroseconds);

    // Key signatures, per track (by index in the part).
    // The latest before the bar's end, else the first in the bar's
    // measure of the track; null for none.
    CMidiMetaKeySignature* GetKeySignature(int nTrackIndex) const;
    CMidiMetaKeySignature* GetAnyKeySignature() const;
    // No undo: an event at the bar's start where the key changes, none
    // where the bar before has the key already.
    void SetKeySignature(int nTrackIndex, int nKey, int nMode);
    void RemoveKeySignature(int nTrackIndex);
    // With undo, on every measure of the bar.
    void ChangeKeySignature(COperationManager* pManager, int nKey, int nMode);
    BOOL HasOwnMeter() const { return m_bOwnMeter; }
    void SetOwnMeter(BOOL bOwn);
    int GetRepeatCount() const { return m_nRepeatCount; }
    // Never below 1.
    void SetRepeatCount(int nCount);
    BOOL IsScoreMultiRest() const;
    // The linked score system's multi-measure rest count, which this bar's
    // repeat count follows; recorded when the manager records. Nothing
    // without a score system; clearing only a count above 0.
    void SetScoreMultiRest(COperationManager* pManager, int nCount);
    void ClearScoreMultiRest(COperationManager* pManager);

private:
    CMidi* GetMidi() const;
    int GetDivision() const;
    CMidiMeasure* GetAdjacentMeasure(const CMidiMeasure* pMeasure, Direction direction) const;
    // Stores the meter, telling the part when it changes.
    void AssignMeter(const CMidiMeter& meter);
    void AddSplitDuration(int nDuration, int& nMeasures, int& nBeats, int& nTicks) const;

    CMidiPart* m_pPart;
    std::vector<CMidiMeasure*> m_measures;
    int m_nStartTick = 0;
    CMidiMeter m_meter;
    int m_nRepeatCount = 1;
    BOOL m_bOwnMeter = TRUE;
    int m_nBarIndex = -1;
};

} // namespace tv
