/*
 * Keeps a pedal line as a sorted list of steps and derives the rest from it: the views that draw
 * it measure by measure, the handles that drag it and the sustain events it plays. Creating or
 * pasting a line runs one operation for the line, finds it again by id, then inserts and
 * associates its steps. RebuildViews makes the views, and LayoutViews hands them their steps. A
 * step stores no role; its place in the list decides it, so a step that moves must have the line
 * sort again. Companions of a step hold no event data and ask their owner.
 */
#include "Score/LongPedalChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiTrackEvent.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/Measure.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/PedalChunk.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/ToolFlags.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <algorithm>

namespace tv {

namespace {

// The hot-spot kinds of an end step and of a change step.
constexpr int HOT_SPOT_KIND_END_STEP = 3;
constexpr int HOT_SPOT_KIND_CHANGE_STEP = 2;

// Yields -1 for a chunk without a measure or in a measure without a system, so SortSteps puts such
// a step ahead of those in systems 0, 1 and so on.
int ChunkSystemIndex(const CMeasureChunk* pChunk)
{
    const CMeasure* pMeasure = pChunk->GetMeasure();
    return pMeasure != nullptr && pMeasure->GetSystem() != nullptr ? pMeasure->GetSystem()->GetIndex() : -1;
}

} // namespace

// ---------- CLongPedalChunkData

CLongPedalChunkData::CLongPedalChunkData(int nId, int nKind) : CViewedSpannerData(TAG, nId), m_nKind(nKind) {}

CLongPedalChunkData::~CLongPedalChunkData()
{
    // The views go first, while line and steps are still whole: they hold plain pointers to the
    // steps, and the destructor of a view calls ForgetView on this line.
    m_views.RemoveAll();
    // A step's destructor has the line forget it.
    while (!m_steps.empty()) {
        CLongPedalStepChunk* pStep = m_steps.back();
        // Each round must shorten the list or the loop would not end. Removal from the measure
        // does it for a placed step; a step without a measure is unlinked and popped by hand, and
        // is not destroyed here.
        if (pStep->GetMeasure() != nullptr) {
            pStep->RemoveFromMeasure(pStep->GetMeasure(), TRUE, nullptr);
        } else {
            pStep->SetSpannerPointer(nullptr);
            m_steps.pop_back();
        }
    }
}

BOOL CLongPedalChunkData::MarkFromSelection()
{
    // Clearing first means that a line no longer selected loses a mark left by an earlier copy.
    // The marks of the steps are set here but not cleared.
    CScoreObject::SetCopyMark(FALSE);
    if (IsSelected()) {
        for (CLongPedalStepChunk* pStep : m_steps)
            pStep->SetCopyMark(TRUE);
        CScoreObject::SetCopyMark(TRUE);
    }
    return IsCopyMarked();
}

void CLongPedalChunkData::Read(CZuzReader& reader)
{
    // The fields must be read in the order in which WriteBody writes them. The step ids are only
    // parked in the pending list; the steps themselves join later through LinkReference or
    // AttachMarker.
    CLongChunkData::Read(reader);
    m_nKind = reader.ReadWord();
    m_nBasePitch = reader.ReadInt();
    m_nHeight = reader.ReadInt();
    reader.ReadIntArray(GetReferenceList(STEP_ID_LIST));
}

void CLongPedalChunkData::LinkReference(CScoreObject* pObject, CLoadedObjects& load)
{
    auto* pStep = TagCast<CLongPedalStepChunk>(pObject);
    if (pStep == nullptr) {
        CLongChunkData::LinkReference(pObject, load);
        return;
    }
    if (HasReference(STEP_ID_LIST, pStep->GetObjectId()))
        AddStep(pStep);
}

void CLongPedalChunkData::RebuildViews()
{
    // Without steps there is no first or last measure to span, so the views are dropped rather
    // than rebuilt.
    if (m_steps.empty()) {
        m_views.RemoveAll();
        return;
    }
    m_views.Rebuild(GetObjectIdCounter(), GetFirstStep()->GetMeasure(), GetLastStep()->GetMeasure(),
                    [this](int nId) { return std::make_unique<CLongPedalChunk>(nId, this); });
    LayoutViews();
}

void CLongPedalChunkData::LayoutViews()
{
    const CLongChunkViewList& views = m_views.Get();
    if (views.empty() || m_steps.empty())
        return;
    const int nTotal = LayOutViewRow(views, GetFirstStep()->GetX(), GetLastStep()->GetX());
    // Keeps the width at 1 or more even when the steps stand at the same x or the row comes out
    // negative: totals of -5, 0 and 1 all give 1, while 2 stays 2.
    m_nTotalWidth = nTotal < 2 ? 1 : nTotal;
    SortSteps();
    // Views and steps both run in staff order: one walk fills the lists.
    auto step = m_steps.begin();
    // The step iterator is not rewound between views, so both sequences must run in the same
    // order. Steps in measures 1, 1 and 3 with views in 1, 2 and 3 give lists of two, none and
    // one. A step whose measure had no view would hold the walk there and leave the later views
    // empty.
    for (CLongChunk* pView : views) {
        auto* pPedalView = static_cast<CLongPedalChunk*>(pView);
        pPedalView->ClearSteps();
        for (; step != m_steps.end() && (*step)->GetMeasure() == pView->GetMeasure(); ++step)
            pPedalView->AddStep(*step);
    }
}

BOOL CLongPedalChunkData::IsComplete() const
{
    // A single step takes the down role, so it needs a second one to release the pedal.
    return m_steps.size() >= 2;
}

void CLongPedalChunkData::AttachMarker(CLongChunkEnd* pMarker)
{
    auto* pStep = TagCast<CLongPedalStepChunk>(pMarker);
    if (pStep != nullptr && HasReference(STEP_ID_LIST, pStep->GetObjectId()))
        AddStep(pStep);
}

void CLongPedalChunkData::DetachMarker(CLongChunkEnd* pMarker)
{
    // Only compares the pointer and does not follow it, so it can serve a marker that is being
    // destroyed. Unlike RemoveStep it leaves the marker's own link to the line as it is.
    std::erase(m_steps, pMarker);
}

BOOL CLongPedalChunkData::Delete(COperationManager* pRecorder, int)
{
    // Begin and End both depend on the recorder being there, not on bHistory, so that they stay
    // paired when a recorder is present but keeps no history.
    if (pRecorder != nullptr)
        pRecorder->BeginOperation(IDS_DELETE_PEDAL);
    const BOOL bHistory = IsRecording(pRecorder);
    if (bHistory) {
        // Both calls set the value already held, so the line looks the same; their use is the
        // entry in the history. Undo runs backwards and reaches them after the line exists again.
        ChangeBasePitch(pRecorder, m_nBasePitch);
        ChangeProperty0(pRecorder, m_nHeight);
    }
    // Over a copy: a step that fails to leave must not hold the loop.
    for (CLongPedalStepChunk* pStep : std::vector<CLongPedalStepChunk*>(m_steps))
        pStep->Delete(pRecorder);
    // The line goes after its steps have left it. It may be gone once this call returns, so what
    // follows uses only the local result and the recorder.
    const BOOL bResult =
        bHistory ? pRecorder->RecordOperation(std::make_unique<COpLongChunkDel>(this)) : DeleteLongChunkDirectly(this);
    if (pRecorder != nullptr)
        pRecorder->EndOperation();
    return bResult;
}

void CLongPedalChunkData::WriteBody(CZuzWriter& writer)
{
    // After the shared part, a line with three steps takes 2 + 4 + 4 + 2 + 3 * 4 = 24 bytes. Read
    // depends on this order and these widths.
    CLongChunkData::WriteBody(writer);
    writer.WriteInt(m_nKind, 2);
    writer.WriteInt(m_nBasePitch, 4);
    writer.WriteInt(m_nHeight, 4);
    writer.WriteInt(static_cast<int>(m_steps.size()), 2);
    for (const CLongPedalStepChunk* pStep : m_steps)
        writer.WriteInt(pStep->GetObjectId(), 4);
}

CLongChunkData* CLongPedalChunkData::PasteInto(CStaff* pStaff, COperationManager* pRecorder,
                                               CPasteAssociationsMap* pPasteMap, int, int nOffset)
{
    if (pStaff == nullptr || pRecorder == nullptr)
        return nullptr;
    const int nId = pRecorder->NextObjectId();
    // The copy keeps the kind: a line of kind 0 would lose its step marks
    // and be refused by the insert tool.
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkCreate>(pStaff, TAG, nId, m_nKind));
    // The operation makes the line inside the staff, so it is fetched back by the id reserved
    // above; a failed creation shows here as null.
    auto* pLine = TagCast<CLongPedalChunkData>(pStaff->FindSpannerById(nId));
    if (pLine == nullptr)
        return nullptr;
    if (pPasteMap != nullptr)
        pPasteMap->Associate(GetObjectId(), pLine);
    pLine->CopyPropertiesFrom(pRecorder, *this);
    for (const CLongPedalStepChunk* pStep : std::vector<CLongPedalStepChunk*>(m_steps)) {
        // The sum counts from the start of the target measure and may lie beyond its end: a step
        // at 240 pasted with offset 480 asks for 720, and the carry then finds the measure that
        // holds it.
        int nPosition = nOffset + pStep->GetPosition();
        CMeasure* pMeasure = CarryPastMeasureEnds(pPasteMap == nullptr ? pStaff->GetMeasure(ChunkSystemIndex(pStep))
                                                                       : FindPastedMeasureStart(*pPasteMap, *pStep),
                                                  nPosition);
        // Skips just this step. The others are still pasted, so the line returned can have fewer
        // steps than its source, or none.
        if (pMeasure == nullptr)
            continue;
        CLongPedalStepChunk* pPasted = CreatePedalStep(pRecorder, pMeasure, nPosition, pLine);
        if (pPasteMap != nullptr && pPasted != nullptr)
            pPasteMap->Associate(pStep->GetObjectId(), pPasted);
    }
    return pLine;
}

// Reads the source through the base class getters, so it need not be a pedal line; its property 0
// becomes the height here.
void CLongPedalChunkData::CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source)
{
    ChangeBasePitch(pRecorder, source.GetBasePitch());
    ChangeProperty0(pRecorder, source.GetProperty0());
}

void CLongPedalChunkData::AddStep(CLongPedalStepChunk* pStep)
{
    if (pStep == nullptr)
        return;
    // A step can arrive twice, through LinkReference and through AttachMarker. It is then listed
    // once, but sorted and linked again, which does no harm.
    if (std::find(m_steps.begin(), m_steps.end(), pStep) == m_steps.end())
        m_steps.push_back(pStep);
    SortSteps();
    pStep->SetPedalLine(this);
}

void CLongPedalChunkData::RemoveStep(CLongPedalStepChunk* pStep)
{
    // A step that is not in this list is left untouched, since its link may name another line.
    if (pStep == nullptr || std::find(m_steps.begin(), m_steps.end(), pStep) == m_steps.end())
        return;
    pStep->SetPedalLine(nullptr);
    std::erase(m_steps, pStep);
}

int CLongPedalChunkData::GetToolId() const
{
    return m_nKind == KIND_PLAIN ? TOOL_PEDAL_LINE_PLAIN : TOOL_PEDAL_LINE;
}

void CLongPedalChunkData::SortSteps()
{
    // Positions count within a measure, so the system has to be compared first: system 1 at 900
    // comes before system 2 at 0. Steps at the same place keep their order in the list, which
    // keeps their roles from swapping at each sort.
    std::stable_sort(m_steps.begin(), m_steps.end(), [](const CLongPedalStepChunk* a, const CLongPedalStepChunk* b) {
        const int nSystemA = ChunkSystemIndex(a);
        const int nSystemB = ChunkSystemIndex(b);
        return nSystemA != nSystemB ? nSystemA < nSystemB : a->GetPosition() < b->GetPosition();
    });
}

CLongPedalChunkData* CreatePedalLine(COperationManager* pRecorder, int nKind, CMeasure* pFirst, int nFirst,
                                     CMeasure* pLast, int nLast)
{
    CStaff* pStaff = pFirst != nullptr ? pFirst->GetStaff() : nullptr;
    if (pRecorder == nullptr || pStaff == nullptr)
        return nullptr;
    const int nId = pRecorder->NextObjectId();
    RecordOrApply(pRecorder, std::make_unique<COpLongChunkCreate>(pStaff, CLongPedalChunkData::TAG, nId, nKind));
    auto* pLine = TagCast<CLongPedalChunkData>(pStaff->FindSpannerById(nId));
    if (pLine == nullptr)
        return nullptr;
    // CreatePedalStep refuses a null measure by itself, so a null pLast still gives a line, with
    // the first step alone.
    CreatePedalStep(pRecorder, pFirst, nFirst, pLine);
    CreatePedalStep(pRecorder, pLast, nLast, pLine);
    return pLine;
}

CLongPedalStepChunk* CreatePedalStep(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition,
                                     CLongPedalChunkData* pLine)
{
    if (pRecorder == nullptr || pMeasure == nullptr || pLine == nullptr)
        return nullptr;
    // Two operations in a fixed order: the step must exist in the measure before the line can take
    // it, and undo then separates them before it removes the step. If the step is not found after
    // the insertion, no association is made.
    const int nId = pRecorder->NextObjectId();
    RecordOrApply(pRecorder,
                  std::make_unique<COpMeasureChunkIns>(pMeasure, CLongPedalStepChunk::TAG, nId, nPosition, 0));
    auto* pStep = TagCast<CLongPedalStepChunk>(pMeasure->FindChunkById(nId));
    if (pStep != nullptr)
        RecordOrApply(pRecorder, std::make_unique<COpLongChunkAssociate>(pLine, pStep));
    return pStep;
}

// ---------- CLongPedalChunk

CLongPedalChunk::CLongPedalChunk(int nId, CLongPedalChunkData* pLine) : CLongChunk(nId, TAG, pLine) {}

CLongPedalChunk::~CLongPedalChunk()
{
    // The line lists its views by plain pointer, so a view has to sign off however it comes to be
    // destroyed.
    if (CLongPedalChunkData* pLine = GetPedalLine())
        pLine->ForgetView(this);
}

void CLongPedalChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    for (CLongPedalStepChunk* pStep : m_steps)
        pStep->AddHotSpots(pool, rowSlots, pCell);
}

void CLongPedalChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    const CLongPedalChunkData* pLine = GetPedalLine();
    if (pItem == nullptr || pLine == nullptr)
        return;
    const int s = context.GetItemLineSpacing(*pItem);
    // The item stands at the view's begin x; the line is drawn in the
    // measure's coordinates, where the whole line starts before this view.
    context.PushXOrigin();
    // Takes the begin x out of the item's value, which leaves the row offset: a value of 500 with
    // begin x 120 shifts the origin by 380, and measure x 120 lands on 500 again.
    context.SetXOrigin(context.GetXOrigin() + pItem->GetValue() - GetBeginX());
    context.PushColor(pLine->IsSelected() ? nFlags | CPaintContext::COLOR_SELECTED : nFlags, -1, 0);
    // The span covers the whole line and usually reaches outside this view. With begin x 120 and
    // 300 of the line in earlier views it starts at -180.
    const int nSpanStart = GetBeginX() - GetWidthBefore();
    const int nSegEnd = GetEndX() + GetEndOverhang(s);
    const int nSpanEnd = GetEndX() + GetDistanceToEnd(s);
    const int nBase = pLine->GetBasePitch();
    const int nTop = nBase + pLine->GetHeight();
    if (pLine->GetKind() == CLongPedalChunkData::KIND_PLAIN) {
        context.DrawPedalLineKind7(nSpanStart, GetBeginX(), nSegEnd, nSpanEnd, nBase, nTop);
    } else {
        std::vector<int> changes;
        // The two ends are no changes and get no notch. The offsets count from the view's begin,
        // not from the measure: a step at x 200 in a view beginning at 120 gives 80.
        for (const CLongPedalStepChunk* pStep : m_steps)
            if (pStep != pLine->GetFirstStep() && pStep != pLine->GetLastStep())
                changes.push_back(pStep->GetX() - GetBeginX());
        context.DrawPedalLine(nSpanStart, GetBeginX(), nSegEnd, nSpanEnd, nBase, nTop, changes);
    }
    context.PopColors(1);
    context.PopXOrigin();
}

BOOL CLongPedalChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    // The tests run in order and the first match decides. Modifier bit 1 comes first and accepts
    // whatever the tool is.
    if ((dwModifiers & 1) != 0)
        return TRUE;
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0
        && (nToolId == 0 || nToolId == TOOL_PEDAL_LINE || nToolId == TOOL_PEDAL_LINE_PLAIN))
        return TRUE;
    // This answer is final for the marked line tool: a line of kind 7 refuses it even when the
    // properties flag is set too.
    if ((dwToolFlags & TOOL_FLAG_INSERT) != 0 && nToolId == TOOL_PEDAL_LINE)
        return GetPedalLine() != nullptr && GetPedalLine()->GetKind() == CLongPedalChunkData::KIND_MARKED;
    if ((dwToolFlags & TOOL_FLAG_PROPERTIES) != 0)
        return TRUE;
    const DWORD dwInsertSelect = TOOL_FLAG_INSERT | TOOL_FLAG_SELECT;
    // Needs both flags together with tool 0; insert or select alone is refused.
    return (dwToolFlags & dwInsertSelect) == dwInsertSelect && nToolId == 0;
}

int CLongPedalChunk::GetToolId() const
{
    return GetPedalLine() != nullptr ? GetPedalLine()->GetToolId() : TOOL_PEDAL_LINE;
}

void CLongPedalChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int, std::vector<int>& rowItems)
{
    const CLongPedalChunkData* pLine = GetPedalLine();
    if (pLine == nullptr)
        return;
    const int nSpacing = GetMeasure() != nullptr ? GetMeasure()->GetSpacingUnit() : 0;
    const int nBase = pLine->GetBasePitch();
    // The last argument repeats the begin x; Draw takes it back from the item to find its origin.
    rowItems.push_back(pool.NewItem(this, nXOffset + GetBeginX(), nXOffset + GetEndX() + GetEndOverhang(nSpacing),
                                    nBase, nBase + pLine->GetHeight(), nXOffset + GetBeginX()));
}

// ---------- CLongPedalStepChunk

CLongPedalStepChunk::CLongPedalStepChunk(int nId) : CLongChunkEnd(nId, TAG) {}

CLongPedalStepChunk::~CLongPedalStepChunk()
{
    // Done while the step is still whole, because each companion's destructor calls back into
    // ForgetVisitor.
    m_visitors.RemoveAll();
}

void CLongPedalStepChunk::MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder)
{
    CLongPedalChunkData* pLine = GetPedalLine();
    const int nSpot = hotSpot.GetSubKind();
    // The bits are tested one by one, as an end handle carries two of them and can change pitch
    // and position in one drag. Moving the base leaves the height alone, so the top moves along
    // with it.
    if (pLine != nullptr && (nSpot & SPOT_BASE) != 0)
        pLine->ChangeBasePitch(pRecorder, nValue);
    // The dragged value is the new top, while the line stores a height: with the base at 1000, a
    // drag to 3500 gives 2500.
    if (pLine != nullptr && (nSpot & SPOT_TOP) != 0)
        pLine->ChangeProperty0(pRecorder, nValue - pLine->GetBasePitch());
    if ((nSpot & SPOT_POSITION) != 0)
        CLongChunkEnd::MoveToX(hotSpot, x - hotSpot.GetStoredOffset(), nValue, pRecorder);
}

void CLongPedalStepChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    const CLongPedalChunkData* pLine = GetPedalLine();
    if (pLine == nullptr)
        return;
    const int x = GetX() + (pCell != nullptr ? pCell->GetX() : 0);
    const int nBase = pLine->GetBasePitch();
    const auto add = [&](int nValue, int nKind, int nSpot) {
        const int nSlot = pool.NewHotSpot(this, x, nValue, nKind, nSpot);
        pool.SetFlags(nSlot, HOT_SPOT_FLAG_MOVES_ITSELF);
        rowSlots.push_back(nSlot);
    };
    if (GetRole() == roleChange) {
        // Halfway up the bracket, 1152 above the base for the default height of 2304. A change
        // step can only be moved sideways, so its handle carries the position bit alone.
        add(nBase + pLine->GetHeight() / 2, HOT_SPOT_KIND_CHANGE_STEP, SPOT_POSITION);
        return;
    }
    add(nBase, HOT_SPOT_KIND_END_STEP, SPOT_POSITION | SPOT_BASE);
    add(nBase + pLine->GetHeight(), HOT_SPOT_KIND_END_STEP, SPOT_POSITION | SPOT_TOP);
}

BOOL CLongPedalStepChunk::Delete(COperationManager* pRecorder)
{
    // The step leaves the line before it leaves the measure, so undo first puts it back in its
    // measure and then joins it to the line.
    if (CLongPedalChunkData* pLine = GetPedalLine()) {
        if (IsRecording(pRecorder))
            pRecorder->RecordOperation(std::make_unique<COpLongChunkDeassociate>(pLine, this));
        else
            pLine->RemoveStep(this);
    }
    return CMeasureChunk::Delete(pRecorder);
}

BOOL CLongPedalStepChunk::SetMeasure(CMeasure* pMeasure)
{
    // The base call comes first because the companions and the sort both read the new measure.
    // They run whatever it returns.
    const BOOL bChanged = CLongChunkEnd::SetMeasure(pMeasure);
    UpdateVisitors();
    if (CLongPedalChunkData* pLine = GetPedalLine())
        pLine->SortSteps();
    return bChanged;
}

void CLongPedalStepChunk::SetPosition(int nPosition)
{
    // Sorting afterwards can change roles: of steps at 0, 480 and 960 in one measure, moving the
    // first to 1200 makes it the pedal up and the one at 480 the pedal down.
    CLongChunkEnd::SetPosition(nPosition);
    UpdateVisitors();
    if (CLongPedalChunkData* pLine = GetPedalLine())
        pLine->SortSteps();
}

int CLongPedalStepChunk::GetEventCount() const
{
    // GetRole calls a step without a line a change, so without this test it would report events
    // for a pedal that belongs to nothing.
    if (GetPedalLine() == nullptr)
        return 0;
    // With four voices, a down step has 8 events, a change 12 and an up step 4. GetEventVoice and
    // GetEventValue split the index by the same 2, 3 and 1 per voice and must change together with
    // this.
    switch (GetRole()) {
    case roleDown:
        return 2 * CPedalBaseChunk::VOICE_COUNT;
    case roleChange:
        return 3 * CPedalBaseChunk::VOICE_COUNT;
    case roleUp:
        break;
    }
    return CPedalBaseChunk::VOICE_COUNT;
}

int CLongPedalStepChunk::GetEventVoice(int nIndex) const
{
    // Events run voice by voice: in a change step, indexes 0 to 2 belong to voice 0 and index 7 to
    // voice 2, as 7 / 3 is 2.
    switch (GetRole()) {
    case roleDown:
        return nIndex / 2 % CPedalBaseChunk::VOICE_COUNT;
    case roleChange:
        return nIndex / 3 % CPedalBaseChunk::VOICE_COUNT;
    case roleUp:
        break;
    }
    return nIndex % CPedalBaseChunk::VOICE_COUNT;
}

int CLongPedalStepChunk::GetEventController(int) const
{
    return CMidiTrackEvent::CONTROLLER_SUSTAIN;
}

int CLongPedalStepChunk::GetEventValue(int nIndex) const
{
    // The press is the last event of its voice: index 1 of 0 and 1 for a down step, index 2 of 0
    // to 2 for a change. GetEventTime gives all of them the same time, so the index order alone
    // puts the release before the press.
    switch (GetRole()) {
    case roleDown:
        return nIndex % 2 == 1 ? CPedalBaseChunk::DOWN_VALUE : 0;
    case roleChange:
        return nIndex % 3 == 2 ? CPedalBaseChunk::DOWN_VALUE : 0;
    case roleUp:
        break;
    }
    return 0;
}

void CLongPedalStepChunk::SetEventValue(COperationManager*, int, int)
{
}

int CLongPedalStepChunk::GetEventTime(int) const
{
    return GetTimePosition();
}

void CLongPedalStepChunk::MoveEventToTime(COperationManager* pRecorder, CMidiSystem* pBar, int, int nTime)
{
    // Moves the whole step whichever event was dragged, as its events share one time.
    MoveChunkToMidiTime(this, pRecorder, pBar, nTime);
}

void CLongPedalStepChunk::SetPedalLine(CLongPedalChunkData* pLine)
{
    SetSpannerPointer(pLine);
}

BOOL CLongPedalStepChunk::IsFirstStep() const
{
    return GetPedalLine() != nullptr && GetPedalLine()->GetFirstStep() == this;
}

BOOL CLongPedalStepChunk::IsLastStep() const
{
    return GetPedalLine() != nullptr && GetPedalLine()->GetLastStep() == this;
}

void CLongPedalStepChunk::UpdateVisitors()
{
    m_visitors.Update(*this, VisitorFactory());
}

void CLongPedalStepChunk::PruneVisitors()
{
    m_visitors.Prune(*this);
}

void CLongPedalStepChunk::AddVisitor(CStaff* pStaff)
{
    m_visitors.Add(*this, pStaff, VisitorFactory());
}

void CLongPedalStepChunk::ForgetVisitor(CLongPedalStepVisitingChunk* pVisitor)
{
    m_visitors.Forget(pVisitor);
}

CLongPedalStepChunk::Role CLongPedalStepChunk::GetRole() const
{
    // Worked out afresh at each call. The first test comes before the last, so a lone step is a
    // down step; a step without a line fails both and falls through to change, which is why
    // GetEventCount and AddHotSpots check the line beforehand.
    if (IsFirstStep())
        return roleDown;
    return IsLastStep() ? roleUp : roleChange;
}

CGroupCompanions::Factory CLongPedalStepChunk::VisitorFactory()
{
    // The companion keeps the plain pointer captured here. It stays valid because the step removes
    // its companions in its destructor.
    return [this](int nId) { return std::make_unique<CLongPedalStepVisitingChunk>(nId, this); };
}

// ---------- CLongPedalStepVisitingChunk

CLongPedalStepVisitingChunk::CLongPedalStepVisitingChunk(int nId, CLongPedalStepChunk* pOwner)
    : CMeasureChunk(nId, TAG), m_pOwner(pOwner)
{
}

CLongPedalStepVisitingChunk::~CLongPedalStepVisitingChunk()
{
    if (m_pOwner != nullptr)
        m_pOwner->ForgetVisitor(this);
}

void CLongPedalStepVisitingChunk::Read(CZuzReader&)
{
}

void CLongPedalStepVisitingChunk::Draw(CPaintContext&, CDisplayItem*, int, int)
{
}

void CLongPedalStepVisitingChunk::WriteRecord(CZuzWriter&, BOOL)
{
}

BOOL CLongPedalStepVisitingChunk::IsCompanion() const
{
    return TRUE;
}

BOOL CLongPedalStepVisitingChunk::Delete(COperationManager*)
{
    return FALSE;
}

void CLongPedalStepVisitingChunk::MoveToMeasure(COperationManager*, CMeasure*, int)
{
}

void CLongPedalStepVisitingChunk::MoveTo(COperationManager*, int)
{
}

void CLongPedalStepVisitingChunk::ChangeMeasure(COperationManager*, CMeasure*)
{
}

void CLongPedalStepVisitingChunk::LayoutInRow(IDisplayItemPool&, int, int, std::vector<int>&)
{
}

int CLongPedalStepVisitingChunk::GetToolId() const
{
    return 0;
}

int CLongPedalStepVisitingChunk::GetEventCount() const
{
    // Zero events without an owner, so a caller that stays within the count does not meet the
    // fallback zeros below. Nothing is cached: when the owner's role changes, its companions
    // report the new events at once.
    return m_pOwner != nullptr ? m_pOwner->GetEventCount() : 0;
}

int CLongPedalStepVisitingChunk::GetEventVoice(int nIndex) const
{
    return m_pOwner != nullptr ? m_pOwner->GetEventVoice(nIndex) : 0;
}

int CLongPedalStepVisitingChunk::GetEventController(int nIndex) const
{
    return m_pOwner != nullptr ? m_pOwner->GetEventController(nIndex) : 0;
}

int CLongPedalStepVisitingChunk::GetEventValue(int nIndex) const
{
    return m_pOwner != nullptr ? m_pOwner->GetEventValue(nIndex) : 0;
}

void CLongPedalStepVisitingChunk::SetEventValue(COperationManager*, int, int)
{
}

int CLongPedalStepVisitingChunk::GetEventTime(int nIndex) const
{
    return m_pOwner != nullptr ? m_pOwner->GetEventTime(nIndex) : 0;
}

void CLongPedalStepVisitingChunk::MoveEventToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nIndex,
                                                  int nTime)
{
    // Moves the owner, not this chunk; the companion follows when the owner updates its visitors.
    if (m_pOwner != nullptr)
        m_pOwner->MoveEventToTime(pRecorder, pBar, nIndex, nTime);
}

} // namespace tv
