/*
 * Finds a bar's neighbours and measures, works out its length in ticks, and changes its meter so
 * that the following bars stay in step. Neighbours come from the part by bar index, so an
 * unnumbered bar has none. Lengths derive from the division, the repeat count and either the meter
 * or the score system's duration. Start ticks are stored, not derived, so the setters for meter,
 * own meter and repeat count end by having the part recompute them from this bar on.
 */
#include "MIDI/MidiSystem.h"

#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiNote.h"
#include "MIDI/MidiTrackEvent.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Score/System.h"
#include "Undo/OperationManager.h"
#include "Undo/SystemOperations.h"

#include <algorithm>
#include <limits>

namespace tv {

namespace {

// The -1 for an event without a measure or bar sorts such events ahead of those in numbered bars,
// which count from 0.
int EventBarIndex(const CMidiTrackEvent& event)
{
    const CMidiMeasure* pMeasure = event.GetMeasure();
    const CMidiSystem* pBar = pMeasure != nullptr ? pMeasure->GetBar() : nullptr;
    return pBar != nullptr ? pBar->GetBarIndex() : -1;
}

} // namespace

BOOL EventBeforeByTime(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB)
{
    // Two null pointers give FALSE in both directions, so they rank as equal, which a sort needs.
    if (pA == nullptr || pB == nullptr)
        return pA != nullptr;
    const int nBarA = EventBarIndex(*pA);
    const int nBarB = EventBarIndex(*pB);
    if (nBarA != nBarB)
        return nBarA < nBarB;
    // Event times are offsets within a bar, so the played order decides only after the bars agree.
    return CMidiMeasure::PlayedBefore(*pA, *pB);
}

BOOL EventBeforeByKey(const CMidiTrackEvent* pA, const CMidiTrackEvent* pB)
{
    const auto* pNoteA = EventCast<CMidiNote>(pA);
    const auto* pNoteB = EventCast<CMidiNote>(pB);
    // Notes of equal key, and pairs in which one event is not a note, fall through to the time
    // order.
    if (pNoteA != nullptr && pNoteB != nullptr && pNoteA->GetKey() != pNoteB->GetKey())
        return pNoteA->GetKey() < pNoteB->GetKey();
    return EventBeforeByTime(pA, pB);
}

CMidiSystem::CMidiSystem(int nId, CMidiPart* pPart)
    : CMidiObject(nId), m_pPart(pPart)
{
    // Slot i stands for the part's track i and stays null until SetMeasure fills it. The bar index
    // also starts unset, at -1, and until SetBarIndex gives one, GetNext and GetPrev answer null.
    if (pPart != nullptr)
        m_measures.assign(static_cast<size_t>(pPart->GetTrackCount(FALSE)), nullptr);
}

// The measures belong to their tracks.
CMidiSystem::~CMidiSystem() = default;

CMidiSystem* CMidiSystem::GetNext() const
{
    // Without the test for a negative index, an unnumbered bar (-1) would ask for bar 0 and take
    // the part's first bar as its successor.
    return m_pPart != nullptr && m_nBarIndex >= 0 ? m_pPart->GetBarByIndex(m_nBarIndex + 1) : nullptr;
}

CMidiSystem* CMidiSystem::GetPrev() const
{
    return m_pPart != nullptr && m_nBarIndex > 0 ? m_pPart->GetBarByIndex(m_nBarIndex - 1) : nullptr;
}

CSystem* CMidiSystem::GetScoreSystem() const
{
    return TagCast<CSystem>(GetScorePartner());
}

CMidiMeasure* CMidiSystem::GetFirstMeasure() const
{
    return m_measures.empty() ? nullptr : m_measures.front();
}

CMidiMeasure* CMidiSystem::GetMeasureOfTrack(const CMidiTrack* pTrack) const
{
    // The track's index doubles as its slot. A track of another part may have an index that fits
    // here too, so the part is compared first; otherwise an unrelated measure would come back.
    if (pTrack == nullptr || pTrack->GetPart() != m_pPart)
        return nullptr;
    const int nIndex = pTrack->GetIndex();
    return nIndex >= 0 && nIndex < GetMeasureCount() ? GetMeasure(nIndex) : nullptr;
}

CMidiMeasure* CMidiSystem::FindMeasureById(int nId) const
{
    const auto it = std::find_if(m_measures.begin(), m_measures.end(), [nId](const CMidiMeasure* pMeasure) {
        return pMeasure != nullptr && pMeasure->GetObjectId() == nId;
    });
    return it != m_measures.end() ? *it : nullptr;
}

CMidiMeasure* CMidiSystem::GetAdjacentMeasure(const CMidiMeasure* pMeasure, Direction direction) const
{
    const auto it = std::find(m_measures.begin(), m_measures.end(), pMeasure);
    // The search for a null pointer would succeed on an empty slot, so null is refused whatever
    // the search found.
    if (pMeasure == nullptr || it == m_measures.end())
        return nullptr;
    // The difference of iterators is signed, so a step back from slot 0 falls below 0 and fails
    // the range test instead of wrapping round.
    const auto nIndex = (it - m_measures.begin()) + StepOf(direction);
    return nIndex >= 0 && nIndex < GetMeasureCount() ? m_measures[static_cast<size_t>(nIndex)] : nullptr;
}

CMidiMeasure* CMidiSystem::GetMeasureBelow(const CMidiMeasure* pMeasure) const
{
    return GetAdjacentMeasure(pMeasure, Direction::Next);
}

CMidiMeasure* CMidiSystem::GetMeasureAbove(const CMidiMeasure* pMeasure) const
{
    return GetAdjacentMeasure(pMeasure, Direction::Previous);
}

void CMidiSystem::MoveFirstTrackEventsTo(CMidiSystem* pBar, COperationManager* pManager)
{
    CSystem* pSystem = GetScoreSystem();
    CSystem* pOther = pBar != nullptr ? pBar->GetScoreSystem() : nullptr;
    // The operation refers to score systems and not to bars, so both must exist. In the other
    // cases the events move at once and nothing is recorded.
    if (IsRecording(pManager) && pSystem != nullptr && pOther != nullptr)
        pManager->RecordOperation(std::make_unique<COpSystemMoveBarEvents>(pSystem, pOther));
    else
        MoveFirstTrackEventsDirect(pBar, GetFirstTrackEventIds());
}

void CMidiSystem::MoveFirstTrackEventsDirect(CMidiSystem* pBar, const std::vector<int>& eventIds)
{
    CMidiMeasure* pFrom = GetFirstMeasure();
    CMidiMeasure* pTo = pBar != nullptr ? pBar->GetFirstMeasure() : nullptr;
    if (pFrom == nullptr || pTo == nullptr || pFrom == pTo)
        return;
    // Each id is looked up afresh because the source measure shrinks during the loop; an id it
    // does not hold is skipped. What RemoveEvent returns goes straight into AddEvent, so the event
    // passes from one measure to the other.
    for (int nId : eventIds) {
        if (CMidiTrackEvent* pEvent = pFrom->FindEventById(nId))
            pTo->AddEvent(pFrom->RemoveEvent(pEvent, FALSE));
    }
}

// Ids stay usable while the events change measures, whereas an index loop that moved events as it
// went would skip some of them.
std::vector<int> CMidiSystem::GetFirstTrackEventIds() const
{
    std::vector<int> ids;
    const CMidiMeasure* pFirst = GetFirstMeasure();
    for (int i = 0; pFirst != nullptr && i < pFirst->GetEventCount(); ++i)
        ids.push_back(pFirst->GetEvent(i)->GetObjectId());
    return ids;
}

BOOL CMidiSystem::GetSelStateTrackRange(int* pFirst, int* pLast) const
{
    // The outputs count only as a pair: if one pointer is null, neither is written and the call is
    // a plain yes-or-no question.
    const bool bOutputs = pFirst != nullptr && pLast != nullptr;
    if (bOutputs)
        *pFirst = *pLast = 0;
    if (m_measures.empty())
        return FALSE;
    const auto counts = [this](int nIndex) {
        const CMidiMeasure* pMeasure = m_measures[static_cast<size_t>(nIndex)];
        return pMeasure != nullptr && pMeasure->HasSelStateEvent();
    };
    const BOOL bFirstCounts = counts(0);
    if (bFirstCounts && !bOutputs)
        return TRUE;
    int nLow = -1;
    int nHigh = -1;
    // Matches in tracks 0, 2 and 5 give the range 2 to 5, with tracks 3 and 4 inside it although
    // they have none. A match in track 0 alone leaves the range at 0 to 0 but still answers TRUE.
    for (int i = 1; i < GetMeasureCount(); ++i) {
        if (counts(i)) {
            nLow = nLow < 0 ? i : nLow;
            nHigh = i;
        }
    }
    if (nLow > 0 && bOutputs) {
        *pFirst = nLow;
        *pLast = nHigh;
    }
    return nLow > 0 || bFirstCounts;
}

void CMidiSystem::InvalidateMeasures()
{
    for (CMidiMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->Invalidate(FALSE);
    }
    // The part is asked once, after the whole bar is marked, so that it finds the stale measures
    // together.
    if (m_pPart != nullptr)
        m_pPart->FlushPendingUpdates(TRUE);
}

void CMidiSystem::InsertMeasureSlot(int nIndex)
{
    // The index may equal the slot count, which appends. Slots must be inserted and removed in
    // step with the part's tracks, because GetMeasureOfTrack uses the track's index as the slot.
    m_measures.insert(m_measures.begin() + nIndex, nullptr);
}

void CMidiSystem::RemoveMeasureSlot(int nIndex)
{
    // The index must be below the slot count. Only the pointer goes; the measure itself is not
    // deleted here.
    m_measures.erase(m_measures.begin() + nIndex);
}

CMidi* CMidiSystem::GetMidi() const
{
    return m_pPart != nullptr ? m_pPart->GetMidi() : nullptr;
}

int CMidiSystem::GetDivision() const
{
    const CMidi* pMidi = GetMidi();
    return pMidi != nullptr ? pMidi->GetDivision() : 0;
}

int CMidiSystem::GetBeatTicks() const
{
    if (m_meter.nDenominator == 0 || GetMidi() == nullptr)
        return 0;
    // At a division of 480, a beat is 480 ticks in 4/4 and 240 in 6/8. A very large denominator
    // can round this down to 0, which the callers test for.
    return GetDivision() * 4 / m_meter.nDenominator;
}

int CMidiSystem::GetBarLength() const
{
    const std::int64_t nDivision = GetDivision();
    if (!m_bOwnMeter) {
        // A score duration of 129024 units is three quarters, so at a division of 480 it gives 480
        // * 129024 / 43008 = 1440 ticks. The 64-bit product is formed before the division to keep
        // precision.
        if (const CSystem* pSystem = GetScoreSystem())
            return ClampToInt(nDivision * pSystem->GetDuration() / SCORE_UNITS_PER_QUARTER);
    }
    if (m_meter.nDenominator == 0)
        return 0;
    // This also serves a bar that should follow the score but has no system. For 6/8 at 480 it
    // gives 480 * 6 * 4 / 8 = 1440.
    return ClampToInt(nDivision * m_meter.nNumerator * 4 / m_meter.nDenominator);
}

int CMidiSystem::GetLength() const
{
    return ClampToInt(static_cast<std::int64_t>(GetBarLength()) * m_nRepeatCount);
}

int CMidiSystem::GetEndTick() const
{
    // Using the next bar's start leaves no gap between the two, but it needs start ticks that are
    // up to date.
    if (const CMidiSystem* pNext = GetNext())
        return pNext->GetStartTick();
    return ClampToInt(static_cast<std::int64_t>(m_nStartTick) + GetLength());
}

int CMidiSystem::GetLengthAt(int nDivision) const
{
    if (m_meter.nDenominator == 0)
        return 0;
    // The quotient is rounded down before the repeat count multiplies it, the same order as in
    // GetLength, so both agree for a bar measured by its meter.
    return ClampToInt(static_cast<std::int64_t>(nDivision) * m_meter.nNumerator * 4 / m_meter.nDenominator * m_nRepeatCount);
}

int CMidiSystem::ScoreUnitsToTicks(std::int64_t nUnits) const
{
    return ClampToInt(nUnits * GetDivision() / SCORE_UNITS_PER_QUARTER);
}

int CMidiSystem::TicksToScoreUnits(int nTicks) const
{
    const int nDivision = GetDivision();
    if (nDivision == 0)
        return 0;
    // The constant is 64 bits wide, so the product does not overflow an int. The result is
    // truncated: at 480, one tick is 89.6 units and becomes 89.
    return ClampToInt(nTicks * SCORE_UNITS_PER_QUARTER / nDivision);
}

int CMidiSystem::TickToBeat(int nTickInBar, int& nTickInBeat) const
{
    const int nBeatTicks = GetBeatTicks();
    // Without a beat length the whole offset counts as ticks of beat 0, which also avoids dividing
    // by 0.
    if (nBeatTicks <= 0) {
        nTickInBeat = nTickInBar;
        return 0;
    }
    // Beats count from 0: tick 500 at 480 ticks a beat is beat 1, tick 20.
    nTickInBeat = nTickInBar % nBeatTicks;
    return nTickInBar / nBeatTicks;
}

void CMidiSystem::SplitDuration(int nDuration, int& nMeasures, int& nBeats, int* pTicks) const
{
    int nTicks = 0;
    nMeasures = 0;
    nBeats = 0;
    // The helper adds to its outputs, because it calls itself for later meters, so they have to be
    // zeroed first.
    AddSplitDuration(nDuration, nMeasures, nBeats, nTicks);
    if (pTicks != nullptr)
        *pTicks = nTicks;
}

void CMidiSystem::AddSplitDuration(int nDuration, int& nMeasures, int& nBeats, int& nTicks) const
{
    const int nBeatTicks = GetBeatTicks();
    const int nLength = GetLength();
    if (nBeatTicks <= 0 || nLength <= 0)
        return;
    int nRest = nDuration - nLength;
    for (const CMidiSystem* pBar = GetNext(); pBar != nullptr && nRest > 0; pBar = pBar->GetNext()) {
        // Take a 4/4 bar of 1920 ticks followed by a last bar in 3/4, and a duration of 3840. The
        // rest of 1920 goes to the 3/4 bar, which adds 1 measure and 1 beat; this bar keeps 1920
        // and adds 1 measure, so the result is 2 measures and 1 beat.
        if (pBar->m_meter == m_meter) {
            nRest -= nLength;
            continue;
        }
        pBar->AddSplitDuration(nRest, nMeasures, nBeats, nTicks);
        nDuration -= nRest;
        break;
    }
    nMeasures += nDuration / nLength;
    nBeats += nDuration % nLength / nBeatTicks;
    nTicks += nDuration % nLength % nBeatTicks;
}

int CMidiSystem::DurationToTicks(int nMeasures, int nBeats, int nTicks) const
{
    const std::int64_t nLength = GetLength();
    std::int64_t nSum = 0;
    for (const CMidiSystem* pBar = this; pBar != nullptr && nMeasures > 0; pBar = pBar->GetNext()) {
        // With the same two bars, 2 measures and 1 beat take 1920 here, then the 3/4 bar receives
        // 1 measure and 1 beat and adds 1440 + 480, giving 3840 again.
        if (!(pBar->m_meter == m_meter))
            return ClampToInt(nSum + pBar->DurationToTicks(nMeasures, nBeats, nTicks));
        nSum += nLength;
        --nMeasures;
    }
    // Dropping the measures past the end would shorten a length that
    // SplitDuration wrote out.
    nSum += nLength * nMeasures;
    return ClampToInt(nSum + static_cast<std::int64_t>(nBeats) * GetBeatTicks() + nTicks);
}

void CMidiSystem::RecomputeStartTicks()
{
    if (m_pPart != nullptr && m_nBarIndex >= 0)
        m_pPart->RecomputeStartTicks(m_nBarIndex);
}

void CMidiSystem::SetTimeSignature(int nNumerator, int nDenominator, int nClocks, int nThirtySeconds)
{
    SetTimeSignature(CMidiMeter{nNumerator, nDenominator, nClocks, nThirtySeconds});
}

void CMidiSystem::SetTimeSignature(const CMidiMeter& meter)
{
    SetMeterValues(meter);
    // The values must be stored first, because this test compares the bar's meter with that of the
    // bar before. The event needs no values: it reads its meter from the bar.
    if (NeedsTimeSignatureEvent())
        GetFirstMeasure()->AddEvent(std::make_unique<CMidiTimeSignature>(GetMidi() != nullptr ? GetMidi()->NextObjectId() : 0));
}

void CMidiSystem::SetMeterValues(const CMidiMeter& meter)
{
    // Bar lengths divide by the denominator.
    if (meter.nDenominator < 1)
        return;
    AssignMeter(meter);
    // Time-signature events mark where meters begin: the following bars
    // take the meter up to the next one. Where every run of bars holds one
    // meter, a bar that has it already passes it on unchanged.
    BOOL bRunsAsked = FALSE;
    for (CMidiSystem* pBar = GetNext(); pBar != nullptr && pBar->GetTimeSignatureEvent() == nullptr;
         pBar = pBar->GetNext()) {
        // The part is asked at most once in a call, at the first bar that has the meter already.
        // If its answer is no, the walk goes on to the next time-signature event.
        if (pBar->m_meter == meter && !bRunsAsked) {
            bRunsAsked = TRUE;
            // The part cannot be null here, since GetNext finds a bar only through it.
            if (m_pPart->AreMeterRunsWhole())
                break;
        }
        pBar->AssignMeter(meter);
    }
    // One pass after the loop covers the bars changed above, which all follow this one.
    RecomputeStartTicks();
}

void CMidiSystem::AssignMeter(const CMidiMeter& meter)
{
    if (m_meter == meter)
        return;
    // The meter is stored before the part is told, so a handler that reads the bar finds the new
    // value.
    m_meter = meter;
    if (m_pPart != nullptr) {
        m_pPart->OnBarLengthChanged(this);
        m_pPart->InvalidateMeterRuns();
    }
}

// The flag decides whether GetBarLength uses the meter or the score's duration, so the length may
// change with it. The score's time positions and the start ticks are brought up to date before the
// measures are rendered again.
void CMidiSystem::SetOwnMeter(BOOL bOwn)
{
    if (m_bOwnMeter == bOwn)
        return;
    m_bOwnMeter = bOwn;
    if (m_pPart != nullptr && m_nBarIndex >= 0) {
        m_pPart->OnOwnMeterChanged(bOwn);
        m_pPart->OnBarLengthChanged(this);
    }
    if (CSystem* pSystem = GetScoreSystem())
        pSystem->UpdateTimePositions();
    RecomputeStartTicks();
    InvalidateMeasures();
}

void CMidiSystem::SetRepeatCount(int nCount)
{
    // A count of 0 or below becomes 1; a factor of 0 would give the bar no length.
    const int nRepeatCount = std::max(nCount, 1);
    if (nRepeatCount != m_nRepeatCount && m_pPart != nullptr)
        m_pPart->OnBarLengthChanged(this);
    m_nRepeatCount = nRepeatCount;
    RecomputeStartTicks();
}

BOOL CMidiSystem::IsScoreMultiRest() const
{
    const CSystem* pSystem = GetScoreSystem();
    return pSystem != nullptr && pSystem->GetMultiRest() > 0;
}

void CMidiSystem::SetScoreMultiRest(COperationManager* pManager, int nCount)
{
    CSystem* pSystem = GetScoreSystem();
    // An unchanged count returns before an operation is made. The bar's own repeat count is not
    // written here.
    if (pSystem == nullptr || pSystem->GetMultiRest() == nCount)
        return;
    COpSystemSetMultiRest::Change(pManager, pSystem, nCount);
}

void CMidiSystem::ClearScoreMultiRest(COperationManager* pManager)
{
    if (IsScoreMultiRest())
        SetScoreMultiRest(pManager, 0);
}

} // namespace tv
