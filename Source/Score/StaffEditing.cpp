// Staff-wide edits: values of symbols, selected stems and events, measure
// layout and voice settings.

#include "Score/Staff.h"

#include "Resources/ResourceIds.h"
#include "Score/AccelerandoChunk.h"
#include "Score/DurationChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/Score.h"
#include "Score/StemChunk.h"
#include "Score/SystemManager.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/SpannerOperations.h"

#include <type_traits>

namespace tv {

// The kind filter is exact: a spanner is changed when it casts to CCrescendoChunkData and its
// create parameter equals nKind. Despite the name, CHairpinChunkData spanners are not touched here
// but in SetDynamicSpanPermill. No undo step is opened, so a caller that wants several such edits
// undone together has to open one around them.
void CStaff::SetHairpinPermill(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    for (const auto& pSpanner : m_spanners) {
        auto* pLine = TagCast<CCrescendoChunkData>(pSpanner.get());
        if (pLine != nullptr && pLine->GetCreateParam() == nKind)
            pLine->ChangeBeginEndPermill(pRecorder, nBegin, nEnd);
    }
}

// Works like SetHairpinPermill, but on CHairpinChunkData. The two classes are told apart by
// TagCast, so the same nKind value can be passed to either method without one reaching the other's
// spanners.
void CStaff::SetDynamicSpanPermill(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    for (const auto& pSpanner : m_spanners) {
        auto* pHairpin = TagCast<CHairpinChunkData>(pSpanner.get());
        if (pHairpin != nullptr && pHairpin->GetCreateParam() == nKind)
            pHairpin->ChangeBeginEndPermill(pRecorder, nBegin, nEnd);
    }
}

void CStaff::SetAccelerandoValues(COperationManager* pRecorder, int nBegin, int nEnd, int nKind)
{
    for (const auto& pSpanner : m_spanners) {
        auto* pLine = TagCast<CAccelerandoChunkData>(pSpanner.get());
        if (pLine != nullptr && pLine->GetCreateParam() == nKind)
            pLine->ChangeBeginEndValues(pRecorder, nBegin, nEnd);
    }
}

void CStaff::SetDynamicVolume(COperationManager* pRecorder, int nVolume, int nCode)
{
    // Slots of m_measures can be null: while a file loads, a slot stays null until its measure is
    // linked. That is why the loops here test each pointer first.
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetDynamicsVolume(pRecorder, nVolume, nCode);
    }
}

void CStaff::SetTempoMarkValue(COperationManager* pRecorder, int nValue, int nCode)
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->SetTempoSymbolTempo(pRecorder, nValue, nCode);
    }
}

// Collects the answers of the measures into one: TRUE when at least one of them deleted something.
BOOL CStaff::DeleteRubatos(COperationManager* pRecorder)
{
    BOOL bDeleted = FALSE;
    for (CMeasure* pMeasure : m_measures) {
        // No early exit after the first hit: the remaining measures must still delete their
        // rubatos, and bDeleted merely remembers that one did.
        if (pMeasure != nullptr && pMeasure->DeleteRubatos(pRecorder))
            bDeleted = TRUE;
    }
    return bDeleted;
}

void CStaff::RelinkPedals()
{
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr)
            pMeasure->RelinkPedals();
    }
}

// Passes dFactor unchanged to each measure, so the evening out is done measure by measure and not
// against one value for the whole staff. The result is TRUE as soon as one measure reports a
// change.
BOOL CStaff::CompressTempoMarks(COperationManager* pRecorder, double dFactor)
{
    BOOL bChanged = FALSE;
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure != nullptr && pMeasure->EvenOutTempos(pRecorder, dFactor))
            bChanged = TRUE;
    }
    return bChanged;
}

namespace {

// Runs the measure operation on each measure in order, as one step of the
// name when a recorder is given; TRUE when any measure answers TRUE.
template <typename Operation>
BOOL RunOnStaffMeasures(COperationManager* pRecorder, UINT nNameId, const std::vector<CMeasure*>& measures,
                        Operation&& operation)
{
    // The step is opened before the first measure and closed after the last, even if no measure
    // changes. The operation has to use the same recorder itself, since it receives nothing but
    // the measure.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(nNameId);
    BOOL bAny = FALSE;
    for (CMeasure* pMeasure : measures) {
        if (pMeasure == nullptr)
            continue;
        // The branch is chosen at compile time because a void result cannot stand in an if
        // condition. For void operations bAny stays FALSE, so the return value means something
        // only for operations that answer.
        if constexpr (std::is_void_v<std::invoke_result_t<Operation&, CMeasure&>>)
            operation(*pMeasure);
        else if (operation(*pMeasure))
            bAny = TRUE;
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return bAny;
}

} // namespace

void CStaff::SetArpeggioProperty(COperationManager* pRecorder, int nValue)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures,
                       [&](CMeasure& measure) { measure.SetArpeggioProperty(pRecorder, nValue); });
}

void CStaff::ChangeDurationParams(COperationManager* pRecorder, int nParam, int nValue, BOOL bStems, BOOL bRests)
{
    // The parameters arrive as stems, rests but ChangeDurationParam takes rests, stems. Both are
    // BOOL, so the compiler would accept a swapped call without a word; keep the order when
    // editing.
    RunOnStaffMeasures(pRecorder, 0, m_measures, [&](CMeasure& measure) {
        measure.ChangeDurationParam(pRecorder, nParam, nValue, bRests, bStems);
    });
}

BOOL CStaff::ResetVelocities(COperationManager* pRecorder)
{
    // The lambda returns the measure's answer, which makes the helper take its non-void branch and
    // report whether any velocity was reset.
    return RunOnStaffMeasures(pRecorder, 0, m_measures,
                              [&](CMeasure& measure) { return measure.ResetVelocities(pRecorder); });
}

BOOL CStaff::CompressVelocities(COperationManager* pRecorder, double dFraction)
{
    return RunOnStaffMeasures(pRecorder, 0, m_measures,
                              [&](CMeasure& measure) { return measure.EvenOutVelocities(pRecorder, dFraction); });
}

void CStaff::ResetSelectedStems(COperationManager* pRecorder)
{
    RunOnStaffMeasures(pRecorder, IDS_CHANGE_ARTICULATION, m_measures,
                       [&](CMeasure& measure) { measure.ClearSelectedArticulations(pRecorder); });
}

void CStaff::ToggleSelectedParam5(COperationManager* pRecorder)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures,
                       [&](CMeasure& measure) { measure.ToggleSelectedStemsParam5(pRecorder); });
}

void CStaff::ChangeSelectedArticulation(COperationManager* pRecorder, int nType, BOOL bAbove)
{
    RunOnStaffMeasures(pRecorder, IDS_CHANGE_ARTICULATION, m_measures,
                       [&](CMeasure& measure) { measure.ChangeSelectedArticulations(pRecorder, nType, bAbove); });
}

void CStaff::ApplyToSelectedChunks(COperationManager* pRecorder, int nParam, int nValue)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures,
                       [&](CMeasure& measure) { measure.SetSelectedVoiceParams(pRecorder, nParam, nValue); });
}

void CStaff::SetNoteParam4Matching(COperationManager* pRecorder, const CNoteChunk* pModel, int nShape)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures,
                       [&](CMeasure& measure) { measure.SetMatchingNoteHeadParam(pRecorder, pModel, nShape); });
}

void CStaff::SetSelectedNotesParam4(COperationManager* pRecorder, int nShape)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures,
                       [&](CMeasure& measure) { measure.SetSelectedNoteHeadParam(pRecorder, nShape); });
}

void CStaff::RelinkTies(COperationManager* pRecorder)
{
    RunOnStaffMeasures(pRecorder, IDS_INSERT_MULTIPLE_TIE, m_measures,
                       [&](CMeasure& measure) { measure.RepairTiesOnStems(pRecorder); });
}

void CStaff::RefreshEventLayouts()
{
    // A null recorder means that no undo step is opened. The same holds for UpdateTimePositions,
    // SetParam0 to SetParam2 and the copy marks.
    RunOnStaffMeasures(nullptr, 0, m_measures, [](CMeasure& measure) { measure.RefreshEventLayout(); });
}

void CStaff::SwapSelectedStemOffsets(COperationManager* pRecorder)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures,
                       [&](CMeasure& measure) { measure.SwapSelectedVoices(pRecorder); });
}

// Walks the duration chunks of the staff directly instead of going through the measures, so it has
// to open and close its own step.
void CStaff::ReleaseSelectedFixedVoices(COperationManager* pRecorder)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    // The next chunk is looked up from the current one after ClearPermanentVoice has run, so that
    // call must leave the chunk in its place for the walk to go on.
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        if (pChunk->IsSelected())
            pChunk->ClearPermanentVoice(pRecorder);
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

// Takes a snapshot of the selected stems in walk order. Duration chunks of other classes are
// dropped even when selected. The pointers are not owned and hold good only while the stems exist.
std::vector<CStemChunk*> CStaff::CollectSelectedStems() const
{
    std::vector<CStemChunk*> stems;
    for (CDurationChunk* pChunk = NextDurationChunk(nullptr); pChunk != nullptr; pChunk = NextDurationChunk(pChunk)) {
        if (auto* pStem = TagCast<CStemChunk>(pChunk); pStem != nullptr && pStem->IsSelected())
            stems.push_back(pStem);
    }
    return stems;
}

BOOL CStaff::FlipSelectedStems(COperationManager* pRecorder)
{
    // Collected first: a flip may re-sort the voices of an event.
    const std::vector<CStemChunk*> stems = CollectSelectedStems();
    // Tested before BeginOperation, so that a call with no selected stem leaves no empty step
    // behind and the caller learns from FALSE that nothing was done.
    if (stems.empty())
        return FALSE;
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    for (CStemChunk* pStem : stems)
        pStem->FlipStem(pRecorder, FALSE);
    // Voices are put in order once, after the last flip, starting from the first measure. It
    // happens before EndOperation so that the reordering belongs to the same step as the flips and
    // is undone with them.
    if (CMeasure* pFirst = GetNextMeasure(nullptr))
        pFirst->ReorderVoices(pRecorder, FALSE, FALSE);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return TRUE;
}

// Unlike FlipSelectedStems this gives no answer and opens its step even when the list is empty. It
// does not reorder voices afterwards either.
void CStaff::SplitSelectedChords(COperationManager* pRecorder)
{
    // Collected first: every split adds a stem.
    const std::vector<CStemChunk*> stems = CollectSelectedStems();
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    for (CStemChunk* pStem : stems)
        pStem->SplitChord(pRecorder);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CStaff::MergeSelectedEvents(COperationManager* pRecorder)
{
    RegroupSelectedEvents(pRecorder, &CMeasure::JoinSelectedEvents);
}

void CStaff::SpreadSelectedEvents(COperationManager* pRecorder)
{
    RegroupSelectedEvents(pRecorder, &CMeasure::SplitSelectedEvents);
}

// Shared body of merging and spreading: the two differ only in the measure method passed as
// pRegroup, which must take the recorder and return nothing.
void CStaff::RegroupSelectedEvents(COperationManager* pRecorder, void (CMeasure::*pRegroup)(COperationManager*))
{
    // This outer step encloses the one RunOnStaffMeasures opens for itself, so the steps are
    // nested. Without it the call to ReorderVoices below would fall outside the step of the
    // regrouping.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    RunOnStaffMeasures(pRecorder, 0, m_measures, [&](CMeasure& measure) { (measure.*pRegroup)(pRecorder); });
    if (CMeasure* pFirst = GetNextMeasure(nullptr))
        pFirst->ReorderVoices(pRecorder, FALSE, FALSE);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

// A null bound stands for that end of the staff. With 8 measures, pFirst null and pLast at index
// 3, the range is 0 to 3; with both null it is 0 to 7.
void CStaff::DeleteVoiceInRange(COperationManager* pRecorder, const CMeasure* pFirst, const CMeasure* pLast,
                                int nVoice)
{
    const int nFirst = pFirst != nullptr ? IndexOfMeasure(pFirst) : 0;
    const int nLast = pLast != nullptr ? IndexOfMeasure(pLast) : GetMeasureCount() - 1;
    // A negative index ends the call before a step is opened. An empty staff with null bounds gets
    // here too, as its last index is 0 - 1 = -1.
    if (nFirst < 0 || nLast < 0)
        return;
    RunOnStaffMeasures(pRecorder, 0, MeasuresInRange(nFirst, nLast),
                       [&](CMeasure& measure) { measure.DeleteVoice(pRecorder, nVoice); });
}

void CStaff::ApplyToChunks(COperationManager* pRecorder, LONG tag, BOOL bSelectedOnly, int nPlacement)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures, [&](CMeasure& measure) {
        measure.SetChunkPlacement(pRecorder, tag, bSelectedOnly, nPlacement);
    });
}

void CStaff::SetMeasureParams(COperationManager* pRecorder, int nLength0, int nLength1, int nLength2)
{
    RunOnStaffMeasures(pRecorder, 0, m_measures, [&](CMeasure& measure) {
        measure.SetLayoutLengths(pRecorder, nLength0, nLength1, nLength2);
    });
}

// Writes the same parameter as SetParam2, but for a range and through the recorder.
void CStaff::SetLineSpacingRange(COperationManager* pRecorder, int nSpacing, int nFirst, int nLast)
{
    RunOnStaffMeasures(pRecorder, 0, MeasuresInRange(nFirst, nLast), [&](CMeasure& measure) {
        measure.SetParamRecorded(pRecorder, CMeasure::paramLayoutLength2, nSpacing);
    });
}

void CStaff::SetLineLayoutRange(COperationManager* pRecorder, int nFirst, int nLast, int nLineCount,
                                int nFirstLineStep, int nHiddenLines)
{
    // All three line parameters are set within one step, so undo cannot leave a measure with the
    // new line count and the old first line or hidden lines.
    RunOnStaffMeasures(pRecorder, 0, MeasuresInRange(nFirst, nLast), [&](CMeasure& measure) {
        measure.SetParamRecorded(pRecorder, CMeasure::paramStaffLineCount, nLineCount);
        measure.SetParamRecorded(pRecorder, CMeasure::paramFirstLineStep, nFirstLineStep);
        measure.SetParamRecorded(pRecorder, CMeasure::paramHiddenLineMask, nHiddenLines);
    });
}

// Sets one layout length on the whole staff without recording it, as do SetParam1 and SetParam2
// for the other two. SetMeasureParams sets the three together with a recorder.
void CStaff::SetParam0(int nValue)
{
    RunOnStaffMeasures(nullptr, 0, m_measures, [&](CMeasure& measure) {
        measure.SetParamRecorded(nullptr, CMeasure::paramLayoutLength0, nValue);
    });
}

void CStaff::SetParam1(int nValue)
{
    RunOnStaffMeasures(nullptr, 0, m_measures, [&](CMeasure& measure) {
        measure.SetParamRecorded(nullptr, CMeasure::paramLayoutLength1, nValue);
    });
}

void CStaff::SetParam2(int nValue)
{
    RunOnStaffMeasures(nullptr, 0, m_measures, [&](CMeasure& measure) {
        measure.SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, nValue);
    });
}

// Gives the hidden measures at the start of the staff the layout lengths of the first visible one,
// so that they match it if shown later. Without a visible measure, or if its third length is -1,
// nothing is copied.
void CStaff::CopyParamsToHiddenStart(COperationManager* pRecorder)
{
    const CMeasure* pVisible = FirstVisibleMeasure();
    if (pVisible == nullptr || pVisible->GetParam(CMeasure::paramLayoutLength2) == -1)
        return;
    const int nLength0 = pVisible->GetParam(CMeasure::paramLayoutLength0);
    const int nLength1 = pVisible->GetParam(CMeasure::paramLayoutLength1);
    const int nLength2 = pVisible->GetParam(CMeasure::paramLayoutLength2);
    // The range stops just before the visible measure. If that is at index 3, measures 0 to 2 are
    // set; if it is at index 0, the range runs from 0 to -1 and holds no measure in front of it.
    RunOnStaffMeasures(pRecorder, 0, MeasuresInRange(0, IndexOfMeasure(pVisible) - 1), [&](CMeasure& measure) {
        measure.SetLayoutLengths(pRecorder, nLength0, nLength1, nLength2);
    });
}

void CStaff::UpdateTimePositions()
{
    RunOnStaffMeasures(nullptr, 0, m_measures, [](CMeasure& measure) { measure.UpdateTimePositions(); });
}

void CStaff::ShowHiddenMeasures(COperationManager* pRecorder, int nFirst, int nLast, BOOL bWithRest)
{
    RunOnStaffMeasures(pRecorder, IDS_SHOW_HIDE_MEASURE, MeasuresInRange(nFirst, nLast), [&](CMeasure& measure) {
        // This return leaves the lambda, not the method: a measure already shown is passed over
        // and gets no whole rest, and the walk goes on with the next one.
        if (measure.IsShown())
            return;
        measure.SetShown(pRecorder, TRUE);
        if (bWithRest)
            measure.InsertCentredWholeRest(pRecorder);
    });
}

// Works inwards from both ends of the staff, as far as the first measure with events on each side.
// With event counts 0, 0, 3, 5, 0 the first loop handles measures 0, 1 and 2, the second 4 and 3.
void CStaff::FixSpannerMarkersAtEnds(COperationManager* pRecorder, CScoreObjectList* pRemoved)
{
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(0);
    for (CMeasure* pMeasure : m_measures) {
        if (pMeasure == nullptr)
            continue;
        pMeasure->FixLeadingSpannerMarkers(pRecorder, pRemoved);
        // The count is tested after the fix, so the first measure with events is handled too
        // before the loop stops. If no measure has events, both loops run over the whole staff.
        if (pMeasure->CountVerticalEvents() > 0)
            break;
    }
    for (auto it = m_measures.rbegin(); it != m_measures.rend(); ++it) {
        if (*it == nullptr)
            continue;
        (*it)->FixTrailingSpannerMarkers(pRecorder, pRemoved);
        if ((*it)->CountVerticalEvents() > 0)
            break;
    }
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CStaff::AttachToSystems(COperationManager* pRecorder)
{
    // Does nothing until the staff has an owner, which for a loaded staff is set in LinkReference
    // when its part arrives. The owner is told the staff by index, not by pointer.
    if (m_pOwner != nullptr)
        m_pOwner->CreateMissingMeasures(m_pOwner->IndexOfStaff(this), pRecorder);
}

void CStaff::SetCopyMarkByVoices(const int* pVoices, int nCount, BOOL bClearOthers)
{
    // These marks decide what a copy contains: when Write is called with bCopy, it leaves out
    // spanners that are not marked. bClearOthers reaches the measures alone; the spanners get just
    // the voices and their count.
    RunOnStaffMeasures(nullptr, 0, m_measures,
                       [&](CMeasure& measure) { measure.MarkVoicesForCopy(pVoices, nCount, bClearOthers, FALSE); });
    for (const auto& pSpanner : m_spanners)
        pSpanner->CopyMarkVoices(pVoices, nCount);
}

} // namespace tv
