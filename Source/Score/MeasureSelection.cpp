// Measure-wide edits of chunk parameters, lyric lines and text styles, and
// the measure's part in the selection.

#include "Score/Measure.h"

#include "Resources/ResourceIds.h"
#include "Score/ArpeggioChunk.h"
#include "Score/DurationChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/MeasureChunk.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/RestChunk.h"
#include "Score/SelectionCollector.h"
#include "Score/StemChunk.h"
#include "Score/TextChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Score/VisitingVe.h"
#include "Undo/MeasureOperations.h"
#include "Undo/OperationManager.h"

#include <algorithm>
#include <climits>

namespace tv {

// Looks each text up by its current kind and changes it at most once. With a map of 1 to 2 and 2
// to 3, a text of kind 1 ends as 2, not 3. Kinds that are not in the map stay as they are.
void CMeasure::RemapTextStyles(COperationManager* pManager, const std::map<int, int>& styleMap)
{
    for (const auto& pChunk : m_chunks) {
        auto* pText = TagCast<CTextChunk>(pChunk);
        // Rehearsal marks keep their own style.
        if (pText == nullptr || IsA<CRehearsalChunk>(pText))
            continue;
        if (const auto it = styleMap.find(pText->GetText().GetKind()); it != styleMap.end())
            pText->SetStyle(pManager, it->second);
    }
}

// The two flags choose the kinds of voices to change, and with both FALSE nothing changes.
// Selection plays no part here, unlike in SetSelectedVoiceParams.
void CMeasure::ChangeDurationParam(COperationManager* pRecorder, int nParam, int nValue, BOOL bRests, BOOL bStems)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
            if (pVoice != nullptr && ((bRests && IsA<CRestChunk>(pVoice)) || (bStems && IsA<CStemChunk>(pVoice))))
                pVoice->ChangeParam(pRecorder, nParam, nValue);
        }
    }
}

// Writes only to events whose average differs from the default. The answer tells whether any event
// was written to, so FALSE means nothing was recorded for this measure.
BOOL CMeasure::ResetVelocities(COperationManager* pRecorder)
{
    constexpr int DEFAULT_VELOCITY = 85;
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    BOOL bChanged = FALSE;
    for (CVerticalEventChunk* pEvent : events) {
        if (pEvent->GetAverageVelocity() != DEFAULT_VELOCITY) {
            pEvent->SetVelocity(pRecorder, DEFAULT_VELOCITY);
            bChanged = TRUE;
        }
    }
    return bChanged;
}

void CMeasure::DeleteLyricLine(COperationManager* pRecorder, int nLine)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->DeleteLyricLine(pRecorder, nLine);
}

void CMeasure::InsertLyricLine(COperationManager* pRecorder, int nLine)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->InsertLyricLine(pRecorder, nLine);
}

void CMeasure::SetChunkPlacement(COperationManager* pRecorder, LONG tag, BOOL bSelectedOnly, int nPlacement)
{
    // The loop walks a snapshot, so it does not depend on the chunk list staying unchanged while
    // placements are set.
    for (CMeasureChunk* pChunk : GetChunkSnapshot()) {
        if (pChunk->GetTag() == tag && (!bSelectedOnly || pChunk->IsSelected()))
            pChunk->SetPlacement(pRecorder, nPlacement);
    }
}

// Uses the same filter as SetChunkPlacement. When no chunk matches, the answer is INT_MAX, which
// callers must tell apart from a real placement; it also lets them take the minimum over several
// measures without a special case.
int CMeasure::GetChunkPlacementMin(LONG tag, BOOL bSelectedOnly) const
{
    int nMin = INT_MAX;
    for (const auto& pChunk : m_chunks) {
        if (pChunk->GetTag() == tag && (!bSelectedOnly || pChunk->IsSelected()))
            nMin = std::min(nMin, pChunk->GetPlacement());
    }
    return nMin;
}

void CMeasure::DeselectAll()
{
    for (const auto& pChunk : m_chunks)
        pChunk->Deselect();
    // The key signature is reached through its own pointer, which may be null.
    if (m_pKeySignature != nullptr)
        m_pKeySignature->Deselect();
    DeselectMeasure();
}

// Hands over the time signature first, then the chunks in list order, and the measure itself last,
// whatever their own selection state is.
void CMeasure::CollectAll(ISelectionCollector& collector)
{
    if (CTimeSignatureChunk* pTimeSignature = GetTimeSignature())
        collector.AddChunk(pTimeSignature);
    for (const auto& pChunk : m_chunks) {
        // A vertical event is represented by its voices and is not added itself. Visiting events
        // are left out altogether.
        if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk)) {
            pEvent->AddVoicesToSelection(collector);
        } else if (!IsA<CVisitingVe>(pChunk)) {
            collector.AddChunk(pChunk.get());
        }
    }
    collector.AddMeasure(this);
}

void CMeasure::CollectSelection(ISelectionCollector& collector)
{
    // A selected measure stands for all its content, so the flags of single chunks no longer
    // matter. Returning here keeps selected chunks from being added a second time below. Only this
    // path adds the measure itself to the collector.
    if (m_bMeasureSelected) {
        CollectAll(collector);
        return;
    }
    if (CTimeSignatureChunk* pTimeSignature = GetTimeSignature(); pTimeSignature != nullptr && pTimeSignature->IsSelected())
        collector.AddChunk(pTimeSignature);
    for (const auto& pChunk : m_chunks) {
        if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk)) {
            pEvent->AddSelectedVoicesToSelection(collector);
        } else if (pChunk->IsSelected() && !IsA<CVisitingVe>(pChunk)) {
            collector.AddChunk(pChunk.get());
        }
    }
}

// Covers the same three groups as DeselectAll: the chunks, the key signature and the measure.
void CMeasure::ClearMarks()
{
    for (const auto& pChunk : m_chunks)
        pChunk->ClearMarked();
    if (m_pKeySignature != nullptr)
        m_pKeySignature->ClearMarked();
    ClearMeasureMarked();
}

// Works without a recorder, so the move leaves no undo step of its own. A null target or this
// measure itself changes nothing.
void CMeasure::MoveChunksTo(CMeasure* pTarget)
{
    if (pTarget == nullptr || pTarget == this)
        return;
    // Moving a chunk to another measure can alter m_chunks, so the loop runs over a snapshot
    // instead of the live list.
    for (CMeasureChunk* pChunk : GetChunkSnapshot())
        pChunk->SetMeasure(pTarget);
}

// Counts events, not voices: an event with two selected voices adds one.
int CMeasure::CountEventsWithSelection() const
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [](const auto* pEvent) { return pEvent->IsPartSelected(0); }));
}

namespace {

// Every stem of the measure's events (only selected ones with bSelected).
std::vector<CStemChunk*> CollectMeasureStems(const CMeasure& measure, BOOL bSelected)
{
    std::vector<CVerticalEventChunk*> events;
    measure.CollectVerticalEvents(events);
    std::vector<CStemChunk*> stems;
    for (CVerticalEventChunk* pEvent : events) {
        for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            // Whatever is not a stem, such as a rest, drops out at this cast.
            auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(nSlot));
            if (pStem != nullptr && (!bSelected || pStem->IsSelected()))
                stems.push_back(pStem);
        }
    }
    return stems;
}

} // namespace

// The measure only passes the request on; each event finds its own selected voices.
void CMeasure::ToggleSelectedStemsParam5(COperationManager* pRecorder)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->ToggleBeamSideOfSelected(pRecorder);
}

// Takes the selected voices of any kind, whereas ChangeDurationParam picks rests or stems and
// ignores the selection.
void CMeasure::SetSelectedVoiceParams(COperationManager* pRecorder, int nParam, int nValue)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        for (CDurationChunk* pVoice : pEvent->GetSelectedVoices())
            pVoice->ChangeParam(pRecorder, nParam, nValue);
    }
}

// The model is handed to each event, which decides which of its heads match it.
void CMeasure::SetMatchingNoteHeadParam(COperationManager* pRecorder, const CNoteChunk* pModel, int nShape)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->SetHeadShapes(pRecorder, pModel, nShape);
}

void CMeasure::SetSelectedNoteHeadParam(COperationManager* pRecorder, int nShape)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->SetHeadShapesOfSelected(pRecorder, nShape);
}

void CMeasure::ChangeSelectedArticulations(COperationManager* pRecorder, int nType, BOOL bAbove)
{
    // Leaving before BeginOperation keeps a measure without selected stems from opening an undo
    // step that would hold no change.
    if (CollectMeasureStems(*this, TRUE).empty())
        return;
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    // The begin and end calls bracket the loop, so the changes to all events form one undo step.
    // Without a recorder the events are still changed, with null passed on.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_CHANGE_ARTICULATION);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->SetArticulationOfSelected(pRecorder, nType, bAbove);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CMeasure::ClearSelectedArticulations(COperationManager* pRecorder)
{
    if (CollectMeasureStems(*this, TRUE).empty())
        return;
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    // Clearing uses the same string as changing, so both steps carry the same name in the history.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_CHANGE_ARTICULATION);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->ResetSelectedStems(pRecorder);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CMeasure::InsertTiesOnStems(COperationManager* pRecorder)
{
    // Takes the stems of all events, selected or not. The list is complete before the first tie is
    // inserted, so the insertions cannot affect which stems are visited.
    const std::vector<CStemChunk*> stems = CollectMeasureStems(*this, FALSE);
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_INSERT_MULTIPLE_TIE);
    for (CStemChunk* pStem : stems)
        pStem->InsertMultipleTie(pRecorder, FALSE);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

void CMeasure::RepairTiesOnStems(COperationManager* pRecorder)
{
    const std::vector<CStemChunk*> stems = CollectMeasureStems(*this, FALSE);
    // Shares its step name with InsertTiesOnStems, though it repairs ties instead of inserting
    // them.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_INSERT_MULTIPLE_TIE);
    for (CStemChunk* pStem : stems)
        pStem->RepairTies(pRecorder);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
}

// Takes no recorder: the links are rebuilt from the events and are not an edit to undo.
void CMeasure::RefreshEventLayout()
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->RebuildVoiceLinks();
}

void CMeasure::SetArpeggioProperty(COperationManager* pRecorder, int nValue)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events) {
        // Only the low byte of the value is used: 300 arrives as 44, and -1 as 255. Events without
        // an arpeggio are skipped.
        if (CArpeggioChunk* pArpeggio = pEvent->GetArpeggio())
            pArpeggio->ChangeSpread(pRecorder, nValue & 0xFF);
    }
}

void CMeasure::SwapSelectedVoices(COperationManager* pRecorder)
{
    std::vector<CVerticalEventChunk*> events;
    CollectVerticalEvents(events);
    for (CVerticalEventChunk* pEvent : events)
        pEvent->SwapSelectedVoiceNumbers(pRecorder);
}

// A remap with a single entry: texts of kind nStyle go to style 0 and all others stay. Rehearsal
// marks are left out there too.
void CMeasure::ResetTextStyle(COperationManager* pRecorder, int nStyle)
{
    RemapTextStyles(pRecorder, {{nStyle, 0}});
}

// Applies to selected texts whatever their present style, while RemapTextStyles goes by style and
// ignores the selection.
void CMeasure::SetSelectedTextStyle(COperationManager* pRecorder, int nStyle)
{
    for (const auto& pChunk : m_chunks) {
        auto* pText = TagCast<CTextChunk>(pChunk);
        // Rehearsal marks keep their own style.
        if (pText != nullptr && !IsA<CRehearsalChunk>(pText) && pText->IsSelected())
            pText->SetStyle(pRecorder, nStyle);
    }
}

} // namespace tv
