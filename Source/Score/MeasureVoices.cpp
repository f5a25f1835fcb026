// Voices and beams of a measure: beam groups and runs, voice order, tie
// spans and stem directions by voice.

#include "Score/Measure.h"

#include "Score/BeamChunk.h"
#include "Score/DurationChunk.h"
#include "Score/NoteChunk.h"
#include "Score/ObjectTags.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/TieChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace tv {

// The result is the number of beats in a group times the length of one beat: three beats over 8
// give 3 * (WHOLE_NOTE_DURATION / 8). Without a time signature the measure groups like 4/4.
int CMeasure::GetBeamGroupLength() const
{
    const CTimeSignatureChunk* pTimeSignature = GetTimeSignature();
    if (pTimeSignature == nullptr)
        return GetBeamGroupBeats(4, 4) * (WHOLE_NOTE_DURATION / 4);
    const auto [nNumerator, nDenominator] = pTimeSignature->GetMeter();
    // A meter without a denominator has no beat to group by: a whole bar.
    if (nDenominator <= 0)
        return WHOLE_NOTE_DURATION;
    return GetBeamGroupBeats(nNumerator, nDenominator) * (WHOLE_NOTE_DURATION / nDenominator);
}

// Returns runs of indices into stems, each run to become one beam. A run is cut where nTime /
// nGroupLength or the grace flag changes, and at a quarter or longer. With a group length of 1000
// and unbeamed eighths at 0, 500, 1000 and 1500, the groups are 0, 0, 1, 1 and the runs {0, 1} and
// {2, 3}.
std::vector<std::vector<int>> CMeasure::FindBeamRuns(const std::vector<CBeamCandidate>& stems, int nGroupLength)
{
    constexpr int QUARTER_TYPE = 4;
    std::vector<std::vector<int>> runs;
    if (stems.size() < 2 || nGroupLength <= 0)
        return runs;
    std::vector<int> run;
    const auto closeRun = [&runs, &run] {
        // A lone stem makes no beam and is dropped.
        if (run.size() >= 2)
            runs.push_back(run);
        run.clear();
    };
    DWORD dwGroup = 0;
    BOOL bGrace = FALSE;
    for (size_t i = 0; i < stems.size(); ++i) {
        const CBeamCandidate& stem = stems[i];
        const DWORD dwStemGroup = static_cast<DWORD>(stem.nTime) / static_cast<DWORD>(nGroupLength);
        const BOOL bStemGrace = stem.bGrace ? TRUE : FALSE;
        if (i == 0 || dwStemGroup != dwGroup || bStemGrace != bGrace)
            closeRun();
        dwGroup = dwStemGroup;
        bGrace = bStemGrace;
        // A short stem that already has a beam is passed over without closing the run, so the
        // stems on either side of it may still join.
        if (stem.nDurationType <= QUARTER_TYPE)
            closeRun();
        else if (!stem.bBeamed)
            run.push_back(static_cast<int>(i));
    }
    // The last run has no later stem to close it.
    closeRun();
    return runs;
}

// Rests are left out, so a run can reach across one. FindBeamRuns returns indices into this list,
// so the same list must go to BeamRuns in the same order.
std::vector<CDurationChunk*> CMeasure::CollectVoiceStems(int nVoice) const
{
    std::vector<CDurationChunk*> stems;
    for (const auto& pChunk : m_chunks) {
        const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk);
        CDurationChunk* pVoice = pEvent != nullptr ? pEvent->GetVoiceChunk(nVoice) : nullptr;
        if (pVoice != nullptr && (pVoice->GetTag() == CStemChunk::TAG || pVoice->GetTag() == TAG_TAB_STEM))
            stems.push_back(pVoice);
    }
    return stems;
}

namespace {

// Each run of the stems gets a beam of its own in the staff.
void BeamRuns(COperationManager* pManager, CStaff* pStaff, const std::vector<CDurationChunk*>& stems,
              const std::vector<std::vector<int>>& runs)
{
    // The end stems are aligned once all stems of the run belong to the beam. If a beam cannot be
    // created, the remaining runs stay unbeamed.
    for (const std::vector<int>& run : runs) {
        CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(pManager, pStaff);
        if (pBeam == nullptr)
            return;
        for (int nIndex : run)
            pBeam->AssociateStem(pManager, stems[static_cast<size_t>(nIndex)]);
        pBeam->AlignEndStems(pManager);
    }
}

std::vector<CBeamCandidate> BeamCandidates(const std::vector<CDurationChunk*>& stems)
{
    std::vector<CBeamCandidate> candidates;
    for (const CDurationChunk* pStem : stems)
        candidates.push_back({pStem->GetTimePosition(), pStem->GetNoteValue(), pStem->HasBeam(),
                              pStem->GetGraceKind() != 0});
    return candidates;
}

} // namespace

void CMeasure::BeamVoices(COperationManager* pManager)
{
    for (int nVoice = 0; nVoice < CDurationChunk::VOICE_SLOTS; ++nVoice)
        BeamVoice(pManager, CollectVoiceStems(nVoice));
}

// Beams with more than one view and beams that start on a grace note are kept. Their stems still
// report a beam, so FindBeamRuns passes over them.
void CMeasure::RebeamVoices(COperationManager* pManager)
{
    std::vector<CBeamChunkData*> beams;
    for (const auto& pChunk : m_chunks) {
        const CBeamChunk* pView = TagCast<CBeamChunk>(pChunk);
        CBeamChunkData* pBeam = pView != nullptr ? pView->GetBeam() : nullptr;
        if (pBeam != nullptr && pBeam->GetViews().size() <= 1 && !pBeam->IsFirstStemGrace())
            beams.push_back(pBeam);
    }
    // Deleting in a second loop keeps the walk over m_chunks independent of what Delete does to
    // that list.
    for (CBeamChunkData* pBeam : beams)
        pBeam->Delete(pManager, 0);
    BeamVoices(pManager);
}

void CMeasure::BeamVoice(COperationManager* pManager, const std::vector<CDurationChunk*>& stems)
{
    BeamRuns(pManager, m_pStaff, stems, FindBeamRuns(BeamCandidates(stems), GetBeamGroupLength()));
}

// Takes over the extent of the other measure's beams instead of the grouping by meter. For a model
// beam from 0 to 1500, this measure's stems of the same voice from 0 to 1500 inclusive go under
// one beam, even if the group length is 1000. Tablature stems are left out on both sides.
void CMeasure::CopyBeamsFrom(COperationManager* pManager, const CMeasure& other)
{
    for (int nVoice = 0; nVoice < CDurationChunk::VOICE_SLOTS; ++nVoice) {
        for (const CDurationChunk* pStart : other.CollectVoiceStems(nVoice)) {
            const CBeamChunkData* pModel = pStart->GetBeam();
            if (pStart->GetTag() != CStemChunk::TAG || pModel == nullptr || !pStart->IsBeamStart())
                continue;
            const int nFrom = pStart->GetTimePosition();
            const int nTo = pModel->GetLastStem()->GetTimePosition();
            std::vector<CDurationChunk*> span;
            for (CDurationChunk* pStem : CollectVoiceStems(nVoice)) {
                if (pStem->GetTag() == CStemChunk::TAG && pStem->GetTimePosition() >= nFrom
                    && pStem->GetTimePosition() <= nTo)
                    span.push_back(pStem);
            }
            // One group: only the run rule splits the span.
            std::vector<CBeamCandidate> candidates = BeamCandidates(span);
            // With every time at 0 and the largest group length, all stems fall into group 0.
            // Quarters, changes of the grace flag and existing beams still count.
            for (CBeamCandidate& candidate : candidates)
                candidate.nTime = 0;
            BeamRuns(pManager, m_pStaff, span, FindBeamRuns(candidates, INT_MAX));
        }
    }
}

// The count is built up from 0, so it also shrinks when lyrics have gone.
void CMeasure::UpdateLyricLineCount()
{
    int nCount = 0;
    for (const auto& pChunk : m_chunks) {
        if (const CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(pChunk))
            nCount = std::max(nCount, pEvent->GetLyricCount());
    }
    m_nLyricLineCount = nCount;
}

// With neighbours allowed, the next measure gets a full call, which passes on from measure to
// measure until the staff ends or a tablature measure returns at once. The previous measure is
// asked for its grace events only, and that call goes no further.
void CMeasure::ReorderVoices(COperationManager* pManager, BOOL bGraceOnly, BOOL bNoNeighbours)
{
    if (IsTablature())
        return;
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    // Grace events follow the ordinary ones, whose order they lead into.
    if (!bGraceOnly) {
        for (CVerticalEventChunk* pEvent : events) {
            if (pEvent->GetGraceKind() == CVerticalEventChunk::graceNone)
                pEvent->ReorderVoices(pManager);
        }
    }
    for (CVerticalEventChunk* pEvent : events) {
        if (pEvent->GetGraceKind() != CVerticalEventChunk::graceNone)
            pEvent->ReorderVoices(pManager);
    }
    if (!bGraceOnly && !bNoNeighbours) {
        if (CMeasure* pNext = GetNextInStaff())
            pNext->ReorderVoices(pManager, FALSE, FALSE);
        if (CMeasure* pPrevious = GetPreviousInStaff())
            pPrevious->ReorderVoices(pManager, TRUE, FALSE);
    }
    // Timing runs one clock per voice slot, so the times must be worked out again once chunks have
    // changed slots.
    if (m_pSystem != nullptr)
        m_pSystem->UpdateTimePositions();
    else
        UpdateTimePositions();
}

void CMeasure::ReorderVoicesHere(COperationManager* pManager)
{
    ReorderVoices(pManager, FALSE, TRUE);
}

// Follows ties from measure to measure in each direction until a step gets no further. With ties
// from system 3 into 4 and from 4 into 5, a call on the measure in system 5 sets pFirst to the one
// in system 3. The measures come from this staff by system index; without a staff both ends are
// this measure.
void CMeasure::GetTieSpan(CMeasure*& pFirst, CMeasure*& pLast)
{
    // One step: the furthest system the ties of a measure's views reach,
    // by the measure of the tie's first (backwards) or second head.
    const auto step = [](const CMeasure* pMeasure, BOOL bForward) {
        int nIndex = pMeasure->GetSystemIndex();
        const int nOwn = nIndex;
        for (const auto& pChunk : pMeasure->m_chunks) {
            const auto* pView = TagCast<CTieChunk>(pChunk.get());
            const CTieChunkData* pTie = pView != nullptr ? pView->GetTie() : nullptr;
            const CNoteChunk* pHead = pTie == nullptr ? nullptr : bForward ? pTie->GetSecondNote() : pTie->GetFirstNote();
            const CMeasure* pOther = pHead != nullptr && pHead->GetStem() != nullptr ? pHead->GetStem()->GetMeasure() : nullptr;
            if (pOther == nullptr || pOther->GetSystem() == nullptr)
                continue;
            const int nOther = pOther->GetSystem()->GetIndex();
            nIndex = bForward ? std::max(nIndex, nOther) : std::min(nIndex, nOther);
        }
        // -1 tells the loops below to stop. Every other result lies strictly further out than the
        // current system, so the loops come to an end.
        return nIndex == nOwn ? -1 : nIndex;
    };
    pFirst = pLast = this;
    if (m_pStaff == nullptr)
        return;
    for (int nIndex; (nIndex = step(pFirst, FALSE)) >= 0 && m_pStaff->GetMeasure(nIndex) != nullptr;)
        pFirst = m_pStaff->GetMeasure(nIndex);
    for (int nIndex; (nIndex = step(pLast, TRUE)) >= 0 && m_pStaff->GetMeasure(nIndex) != nullptr;)
        pLast = m_pStaff->GetMeasure(nIndex);
}

// Turns nine eighths of the spacing unit into position units: a unit of 16 and a width of 1000
// give 18 / 1000 of MEASURE_POSITION_END, truncated.
int CMeasure::GetSnapTolerance() const
{
    const int nWidth = GetSystemWidth();
    if (nWidth <= 0)
        return 0;
    return static_cast<int>(std::trunc((m_nSpacingUnit * 9 / 8) / static_cast<double>(nWidth) * MEASURE_POSITION_END));
}

void CMeasure::FlipSecondAndFourthVoiceStems(COperationManager* pManager)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        // Slots count from 0, so these are the second and fourth voices. A slot that holds a rest
        // fails the cast and is left alone.
        for (int nVoice : {1, 3}) {
            if (auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(nVoice)))
                pStem->FlipStem(pManager, FALSE);
        }
    }
}

// Each event goes where the other measure puts the same time, either on an event there or between
// two by interpolation. Events that share a time get the same target.
void CMeasure::AlignEventsTo(COperationManager* pManager, const CMeasure& other)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    // Targets first: moving re-times this measure, and the other may be it.
    std::vector<int> targets;
    for (const CVerticalEventChunk* pEvent : events)
        targets.push_back(other.TimeToPosition(pEvent->GetTime()));
    for (size_t i = 0; i < events.size(); ++i)
        events[i]->MoveTo(pManager, targets[i]);
}

} // namespace tv
