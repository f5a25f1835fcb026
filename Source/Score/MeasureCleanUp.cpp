// Clean-up passes over a measure: recognised events joined, lyric lines
// compacted, velocities and tempos evened out, marks refreshed.

#include "Score/Measure.h"

#include "Score/DurationChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/MeasureChunk.h"
#include "Score/PedalChunk.h"
#include "Score/Staff.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Score/VisitingVe.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>

namespace tv {

namespace {

// Application setting: how close recognised events are joined (0 exactly
// aligned, 1 .. 4 within 1/8, 1/4, 1/2, 3/4 of a head); -1 when missing.
constexpr UINT PROPERTY_JOIN_OFFSET_VOICES = 525;

// The head width scaled by the join setting.
double ScaleJoinDistance(double dWidth, int nSetting)
{
    // With a head width of 12, setting 2 joins within 3 and setting 3 within 6. A setting above 4
    // falls to the default and allows a whole head width.
    switch (nSetting) {
    case 0:
        return 0;
    case 1:
        return dWidth / 8;
    case 2:
        return dWidth / 4;
    case 3:
        return dWidth / 2;
    case 4:
        return dWidth * 3 / 4;
    default:
        return dWidth;
    }
}

} // namespace

// Merging runs before the lyric lines are compacted because it copies lyrics between events and
// deletes emptied ones, which can change which lines are in use. Time positions come last, once
// the set of events is final.
void CMeasure::CleanUpRecognisedEvents(COperationManager* pManager)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->RefreshVoices();
    const IPropertiesOwner* pSettings = GetSettings();
    // Without settings the value is -1 and merging is skipped, while lyrics and time positions are
    // still brought up to date.
    const int nSetting = pSettings != nullptr ? pSettings->GetInt(PROPERTY_JOIN_OFFSET_VOICES) : -1;
    if (nSetting >= 0) {
        int nSum = 0;
        int nCount = 0;
        for (const CVerticalEventChunk* pEvent : events) {
            if (!pEvent->IsGrace())
                pEvent->SumHeadImageWidths(nSum, nCount);
        }
        // Grace events are left out of the average so that their heads do not shift it. If nothing
        // was counted, the layout length stands in, which also avoids a division by zero.
        const double dWidth = nCount > 0 ? static_cast<double>(nSum) / nCount : m_nLayoutLength2;
        // Adding 0.5 before the cast rounds to the nearest whole: a width of 13 with setting 2
        // gives 3.25 and so 3, with setting 3 it gives 6.5 and so 7.
        MergeCloseEvents(static_cast<int>(ScaleJoinDistance(dWidth, nSetting) + 0.5), pManager);
    }
    CompactLyricLines();
    UpdateTimePositions();
}

// Walks the events from left to right with one current target. Each later event either gives its
// voices to the target or becomes the next target itself, so several close events can end up in
// one.
void CMeasure::MergeCloseEvents(int nThreshold, COperationManager* pManager)
{
    constexpr int MAX_LINES = 5;
    if (m_nStaffLineCount > MAX_LINES)
        return;
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    std::erase_if(events, [](const CVerticalEventChunk* pEvent) { return pEvent->IsGrace(); });
    // Only the leading run of events with tablature stems is passed over; the first event without
    // one becomes the first target.
    const auto first =
        std::find_if(events.begin(), events.end(), [](const auto* pEvent) { return !pEvent->HasTablatureStem(); });
    if (first == events.end())
        return;
    CVerticalEventChunk* pTarget = *first;
    int nVoiceNumber = 1;
    for (auto it = first + 1; it != events.end(); ++it) {
        CVerticalEventChunk* pEvent = *it;
        // An event without voices neither joins nor becomes a target; the sweep at the end removes
        // it.
        if (!pEvent->HasVoices())
            continue;
        // The gap runs from the target's right edge to the event's left edge and is negative when
        // they overlap, which is within any threshold from 0 up. With a threshold of 3 and a right
        // edge at 100, an event at 103 may join and one at 104 starts a new target.
        const LONGLONG nGap = static_cast<LONGLONG>(pEvent->GetScanLeft()) - pTarget->GetScanRight();
        if (nThreshold < nGap || !pTarget->CanMergeWith(*pEvent)) {
            pTarget = pEvent;
            nVoiceNumber = 1;
            continue;
        }
        // The markers of what begins or ends at the joining event go around
        // the event it joins, before its voices move there.
        pEvent->MoveSpannerBeginsWith(pManager, pTarget->GetPosition() - 1, FALSE, FALSE);
        pEvent->MoveSpannerEndsWith(pManager, pTarget->GetPosition() + 1, FALSE, FALSE);
        // Asks for the first voice each time, as the one before has been detached. If the target
        // refuses a voice, it goes back to its event and the loop must stop, or the same voice
        // would keep coming up. Such an event still has voices and survives the sweep below.
        while (CDurationChunk* pVoice = pEvent->GetNextVoiceChunk(nullptr)) {
            pVoice->DetachFromVerticalEvent(FALSE);
            if (!pVoice->AttachToVerticalEvent(pTarget)) {
                pVoice->AttachToVerticalEvent(pEvent);
                break;
            }
            // Numbering goes on over all events joining the same target: one with two voices and
            // then one with a single voice yield 1, 2 and 3.
            pVoice->SetVoiceNumber(nullptr, nVoiceNumber++);
        }
        pTarget->SortVoicesByScanLeft();
        // Lyrics only fill gaps: where both events have a syllable on a line, the target's stays.
        const int nLines = std::max(pTarget->GetLyricCount(), pEvent->GetLyricCount());
        for (int nLine = 0; nLine < nLines; ++nLine) {
            const tagLyric lyric = pEvent->GetLyric(nLine);
            if (pTarget->GetLyric(nLine).empty && !lyric.empty)
                pTarget->StoreLyric(lyric, nLine);
        }
    }
    // Deletion waits until the walk is over, since the list above holds plain pointers. The events
    // are collected anew, so grace events are checked here too.
    std::vector<CVerticalEventChunk*> left;
    CollectVerticalEvents(left);
    for (CVerticalEventChunk* pEvent : left) {
        if (!pEvent->HasVoices())
            DeleteMeasureChunkDirectly(pEvent);
    }
}

void CMeasure::CompactLyricLines()
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    int nLines = 0;
    for (const CVerticalEventChunk* pEvent : events)
        nLines = std::max(nLines, pEvent->GetLyricCount());
    for (int nLine = nLines - 1; nLine >= 0; --nLine) {
        if (!IsLyricLineEmpty(nLine))
            continue;
        for (CVerticalEventChunk* pEvent : events) {
            const int nCount = pEvent->GetLyricCount();
            for (int i = nLine; i + 1 < nCount; ++i) {
                tagLyric moved = pEvent->GetLyric(i + 1);
                // A lyric carries its own line number, which has to follow it to the new slot.
                moved.line = i;
                pEvent->StoreLyric(moved, i);
            }
            // Clears the slot left over at the end. An event with too few lines to reach nLine
            // must be skipped, or its last lyric would be wiped.
            if (nLine < nCount)
                pEvent->StoreLyric(tagLyric(), nCount - 1);
        }
    }
    for (CVerticalEventChunk* pEvent : events) {
        pEvent->TrimTrailingEmptyLyrics();
        if (pEvent->GetLyricCount() > 1) {
            UpdateLyricLineCount();
            return;
        }
    }
    // Reached only when no event has more than one line left. A single lyric still numbered for a
    // higher line is renumbered to 0.
    for (CVerticalEventChunk* pEvent : events) {
        tagLyric lyric = pEvent->GetLyric(0);
        if (pEvent->GetLyricCount() == 1 && lyric.line > 0) {
            lyric.line = 0;
            pEvent->StoreLyric(lyric, 0);
        }
    }
    UpdateLyricLineCount();
}

// Moves each event's average velocity towards the middle of the loudest and softest by the given
// fraction. With 40 and 100 the middle is 70, and a fraction of 0.5 lifts 40 to 55.
BOOL CMeasure::EvenOutVelocities(COperationManager* pManager, double dFraction)
{
    constexpr int MAX_VELOCITY = 127;
    if (dFraction <= 0 || dFraction >= 1)
        return FALSE;
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    // Rests have no velocity to even out.
    std::erase_if(events, [](const CVerticalEventChunk* pEvent) { return pEvent->CountHeads() == 0; });
    // The start values are crossed on purpose of the test below: with no events, low stays 127 and
    // high 0, so nothing is done. Equal velocities stop there as well.
    int nHigh = 0;
    int nLow = MAX_VELOCITY;
    for (const CVerticalEventChunk* pEvent : events) {
        nHigh = std::max(nHigh, pEvent->GetAverageVelocity());
        nLow = std::min(nLow, pEvent->GetAverageVelocity());
    }
    if (nLow >= nHigh)
        return FALSE;
    const int nMiddle = (nHigh + nLow) / 2;
    BOOL bChanged = FALSE;
    for (CVerticalEventChunk* pEvent : events) {
        const int nOld = pEvent->GetAverageVelocity();
        const int nNew = std::clamp(nOld + static_cast<int>((nMiddle - nOld) * dFraction + 0.5), 0, MAX_VELOCITY);
        // A small step can vanish in the cast: 69 with a middle of 70 and a fraction of 0.3 gives
        // 0.8, cut to 0, and nothing is recorded.
        if (nNew != nOld) {
            pEvent->SetVelocity(pManager, nNew);
            bChanged = TRUE;
        }
    }
    return bChanged;
}

BOOL CMeasure::EvenOutTempos(COperationManager* pManager, double dFraction)
{
    constexpr int LOWEST_TEMPO = 30;
    constexpr int HIGHEST_TEMPO = 200;
    if (dFraction <= 0 || dFraction >= 1)
        return FALSE;
    std::vector<CTempoMarkChunk*> marks;
    for (const auto& pChunk : m_chunks) {
        if (auto* pMark = TagCast<CTempoMarkChunk>(pChunk))
            marks.push_back(pMark);
    }
    // The start values are also the tempo limits. Without marks, low 200 stays above high 30 and
    // nothing happens; a lone mark at 240 gives low 200 and high 240 and is clamped to 200.
    int nHigh = LOWEST_TEMPO;
    int nLow = HIGHEST_TEMPO;
    for (const CTempoMarkChunk* pMark : marks) {
        nHigh = std::max(nHigh, pMark->GetBeatsPerMinute());
        nLow = std::min(nLow, pMark->GetBeatsPerMinute());
    }
    if (nLow >= nHigh)
        return FALSE;
    const int nMiddle = (nHigh + nLow) / 2;
    BOOL bChanged = FALSE;
    for (CTempoMarkChunk* pMark : marks) {
        const int nOld = pMark->GetBeatsPerMinute();
        const int nNew =
            std::clamp(nOld + static_cast<int>((nMiddle - nOld) * dFraction + 0.5), LOWEST_TEMPO, HIGHEST_TEMPO);
        if (nNew != nOld) {
            // Beat unit and dots are handed back as they are, so only the number changes.
            pMark->SetProperties(pManager, pMark->GetBeatUnit(), pMark->GetDots(), nNew);
            bChanged = TRUE;
        }
    }
    return bChanged;
}

void CMeasure::SetDynamicsVolume(COperationManager* pManager, int nVolume, int nCode)
{
    for (const auto& pChunk : m_chunks) {
        auto* pSymbol = TagCast<CDynaSymbolChunk>(pChunk);
        if (pSymbol != nullptr && pSymbol->GetKind() == nCode)
            pSymbol->ChangeVolume(pManager, nVolume);
    }
}

void CMeasure::SetTempoSymbolTempo(COperationManager* pManager, int nTempo, int nCode)
{
    for (const auto& pChunk : m_chunks) {
        auto* pWord = TagCast<CTempoSymbolChunk>(pChunk);
        if (pWord != nullptr && pWord->GetKind() == nCode)
            pWord->ChangeTempoValue(pManager, nTempo);
    }
}

BOOL CMeasure::DeleteRubatos(COperationManager* pManager)
{
    // Deleting while walking m_chunks would disturb the walk, so the rubatos are gathered first.
    // One refused deletion does not keep the others from being tried.
    std::vector<CMeasureChunk*> rubatos;
    for (const auto& pChunk : m_chunks) {
        if (IsA<CTempoRubatoChunk>(pChunk))
            rubatos.push_back(pChunk.get());
    }
    BOOL bDeleted = FALSE;
    for (CMeasureChunk* pRubato : rubatos) {
        if (pRubato->Delete(pManager))
            bDeleted = TRUE;
    }
    return bDeleted;
}

void CMeasure::RelinkPedals()
{
    // Collected first: relinking adds and removes companions.
    std::vector<CPedalChunk*> marks;
    std::vector<CLongPedalStepChunk*> steps;
    for (const auto& pChunk : m_chunks) {
        if (auto* pMark = TagCast<CPedalChunk>(pChunk))
            marks.push_back(pMark);
        else if (auto* pStep = TagCast<CLongPedalStepChunk>(pChunk))
            steps.push_back(pStep);
    }
    // The lists hold plain pointers, so updating one mark or step must not destroy another that is
    // still waiting here.
    for (CPedalChunk* pMark : marks)
        pMark->UpdateVisitors();
    for (CLongPedalStepChunk* pStep : steps)
        pStep->UpdateVisitors();
}

} // namespace tv
