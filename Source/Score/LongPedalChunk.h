#pragma once
// Pedal lines: a sustain-pedal bracket under a staff from the pedal-down
// step to the pedal-up step, with pedal changes at the steps between. The
// steps ('ped^') are measure chunks anchored to the line; each emits
// sustain control changes for the four voices of its staff and keeps
// companions ('lpv~') in the other staves of its brace group, as the pedal
// marks do. The views ('ped~') draw the line in every measure it crosses.

#include "Score/GroupCompanions.h"
#include "Score/MidiChunk.h"
#include "Score/ViewedSpannerData.h"

#include <vector>

namespace tv {

class CLongPedalStepChunk;
class CLongPedalStepVisitingChunk;

class CLongPedalChunkData : public CViewedSpannerData<CLongChunkData> {
public:
    static constexpr LONG TAG = TAG_PEDAL_LINE;
    // Kind 8 marks the intermediate steps, kind 7 does not.
    static constexpr int KIND_PLAIN = 7;
    static constexpr int KIND_MARKED = 8;
    static constexpr int DEFAULT_BASE_PITCH = 0x087FF000;
    static constexpr int DEFAULT_HEIGHT = 2304;
    // Pending list 2: the step ids.
    static constexpr size_t STEP_ID_LIST = EXTRA_ID_LIST;

    // No steps, no views, the default base pitch and height.
    CLongPedalChunkData(int nId, int nKind);
    // The views and the steps leave their measures and are destroyed.
    ~CLongPedalChunkData() override;

    // Copied when selected; every step is copy-marked then.
    BOOL MarkFromSelection() override;
    // The shared part, kind, base pitch, height and the step ids.
    void Read(CZuzReader& reader) override;
    // A step that list 2 names joins the steps; others go to the base.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // A view in every measure from the first step's to the last step's.
    void RebuildViews() override;
    // The views from step to step; each view lists the steps in its measure.
    void LayoutViews() override;
    // At least two steps.
    BOOL IsComplete() const override;
    // A step naming the line while it loads, when list 2 names it too.
    void AttachMarker(CLongChunkEnd* pMarker) override;
    // A step that goes leaves the steps.
    void DetachMarker(CLongChunkEnd* pMarker) override;
    int GetCreateParam() const override { return m_nKind; }
    // Step "Delete pedal": base pitch and height first, so that undo gives
    // them back to the re-created line, then every step, then the line.
    BOOL Delete(COperationManager* pRecorder, int nFlag) override;
    // Kind, base pitch, height, step count (2 bytes) and step ids.
    void WriteBody(CZuzWriter& writer) override;
    BOOL HasBasePitch() const override { return TRUE; }
    int GetBasePitch() const override { return m_nBasePitch; }
    // Property 0 is the height.
    int GetProperty0() const override { return m_nHeight; }
    void SetProperty0(int nValue) override { m_nHeight = nValue; }
    // A line of this kind in the staff with the base pitch and height; a
    // step goes where the paste map sent its measure's start, carried on by
    // the offset: past its measure's end into the staff's next measure,
    // past the last none is made, nor for a measure the map does not know.
    // The map records the copies of the line and of its steps. Without a
    // map a step's measure is the staff's measure of the step's system.
    // Null without a recorder or when the line was not made.
    CLongChunkData* PasteInto(CStaff* pStaff, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                              int nIgnored, int nOffset) override;
    // Base pitch, then height.
    void CopyPropertiesFrom(COperationManager* pRecorder, const CLongChunkData& source) override;

    // The attach routine: the step joins the sorted steps and names the line.
    void AddStep(CLongPedalStepChunk* pStep);
    // The detach routine: the step forgets the line and leaves the steps.
    void RemoveStep(CLongPedalStepChunk* pStep);
    const std::vector<CLongPedalStepChunk*>& GetSteps() const { return m_steps; }
    CLongPedalStepChunk* GetFirstStep() const { return m_steps.empty() ? nullptr : m_steps.front(); }
    CLongPedalStepChunk* GetLastStep() const { return m_steps.empty() ? nullptr : m_steps.back(); }
    int GetKind() const { return m_nKind; }
    int GetHeight() const { return m_nHeight; }
    // The height (property 0), recorded in the caller's step.
    void SetHeight(COperationManager* pRecorder, int nHeight) { ChangeProperty0(pRecorder, nHeight); }
    // The widths of all views; at least 1.
    int GetTotalWidth() const { return m_nTotalWidth; }
    int GetToolId() const;
    // By the index of the step's system, then by position; stable. A step
    // that moves sorts them, so the first and last steps are those of the
    // positions, not of the last layout, also in a redo that lays out
    // nothing.
    void SortSteps();

private:
    // For its atom: see ChangeBasePitch.
    void SetBasePitch(int nValue) override { m_nBasePitch = nValue; }

    std::vector<CLongPedalStepChunk*> m_steps;
    int m_nKind;
    int m_nBasePitch = DEFAULT_BASE_PITCH;
    int m_nHeight = DEFAULT_HEIGHT;
    int m_nTotalWidth = 1;
};

// A new line of the kind in pFirst's staff with steps at nFirst in pFirst
// and nLast in pLast, recorded with a history, else made directly; opens
// no step. Null without a recorder or when the line was not made.
CLongPedalChunkData* CreatePedalLine(COperationManager* pRecorder, int nKind, CMeasure* pFirst, int nFirst,
                                     CMeasure* pLast, int nLast);
// A new step of the line at the position; null when it was not made.
CLongPedalStepChunk* CreatePedalStep(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition,
                                     CLongPedalChunkData* pLine);

// The line in one measure.
class CLongPedalChunk : public CLongChunk {
public:
    static constexpr LONG TAG = TAG_PEDAL_LINE_VIEW;

    CLongPedalChunk(int nId, CLongPedalChunkData* pLine);
    ~CLongPedalChunk() override;

    // Those of its steps.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // The line over the whole span, clipped to this view: plain for kind
    // 7, else with a notch at each change step in this view's measure.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    // Over the view (and the overhang on the last) from the base pitch to
    // the top of the bracket.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;

    CLongPedalChunkData* GetPedalLine() const { return static_cast<CLongPedalChunkData*>(GetSpanner()); }
    // The steps in this view's measure, filled by the line's layout.
    const std::vector<CLongPedalStepChunk*>& GetSteps() const { return m_steps; }
    void ClearSteps() { m_steps.clear(); }
    void AddStep(CLongPedalStepChunk* pStep) { m_steps.push_back(pStep); }

private:
    std::vector<CLongPedalStepChunk*> m_steps;
};

// A step of a line: pedal down (the first), a change, or pedal up (the
// last). Its record is the marker record.
class CLongPedalStepChunk : public CLongChunkEnd, public IControlChange {
public:
    static constexpr LONG TAG = TAG_PEDAL_LINE_STEP;
    // The sub-kinds of its hot spots: bit 1 moves the step, bit 2 the base
    // pitch, bit 4 the top of the bracket.
    static constexpr int SPOT_POSITION = 1;
    static constexpr int SPOT_BASE = 2;
    static constexpr int SPOT_TOP = 4;

    explicit CLongPedalStepChunk(int nId);
    // The companions leave their measures with it.
    ~CLongPedalStepChunk() override;

    // By the hot spot's bits: base pitch, height, position.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    // An end step: two handles, at the base and at the top; a change step
    // one in the middle.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // Leaves its line (recorded), then goes as any measure chunk; the line
    // stays.
    BOOL Delete(COperationManager* pRecorder) override;
    // Both bring the companions along and sort the line's steps again.
    BOOL SetMeasure(CMeasure* pMeasure) override;
    void SetPosition(int nPosition) override;

    // Sustain for every voice: down 0, 127; a change 0, 0, 127; up 0. None
    // without a line.
    int GetEventCount() const override;
    int GetEventVoice(int nIndex) const override;
    int GetEventController(int nIndex) const override;
    int GetEventValue(int nIndex) const override;
    // The values are fixed by the step's place in the line.
    void SetEventValue(COperationManager* pRecorder, int nIndex, int nValue) override;
    int GetEventTime(int nIndex) const override;
    void MoveEventToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nIndex, int nTime) override;

    CLongPedalChunkData* GetPedalLine() const { return static_cast<CLongPedalChunkData*>(GetSpanner()); }
    void SetPedalLine(CLongPedalChunkData* pLine);
    // The first test wins for a line with one step.
    BOOL IsFirstStep() const;
    BOOL IsLastStep() const;

    // Drops companions outside the group or system, moves the others to
    // the step's position and adds the missing ones.
    void UpdateVisitors();
    void PruneVisitors();
    void AddVisitor(CStaff* pStaff);
    std::vector<CLongPedalStepVisitingChunk*> GetVisitors() const
    {
        return m_visitors.GetAs<CLongPedalStepVisitingChunk>();
    }
    // The companion's own side of leaving.
    void ForgetVisitor(CLongPedalStepVisitingChunk* pVisitor);

private:
    enum Role { roleDown, roleChange, roleUp };
    Role GetRole() const;
    CGroupCompanions::Factory VisitorFactory();

    CGroupCompanions m_visitors;
};

// Made at run time only: never written, read or drawn; it emits its
// step's events.
class CLongPedalStepVisitingChunk : public CMeasureChunk, public IControlChange {
public:
    static constexpr LONG TAG = TAG_PEDAL_LINE_STEP_VISITOR;

    CLongPedalStepVisitingChunk(int nId, CLongPedalStepChunk* pOwner);
    ~CLongPedalStepVisitingChunk() override;

    void Read(CZuzReader& reader) override;
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    void WriteRecord(CZuzWriter& writer, BOOL bCopy) override;
    BOOL IsCompanion() const override;
    // Goes with its owner only: alone it refuses, as an atom of its own
    // would name an object the owner makes again under another id.
    BOOL Delete(COperationManager* pRecorder) override;
    // Its place is its owner's, which would put it back at its next move:
    // alone it stays, and no step records a place undo could not find.
    void MoveToMeasure(COperationManager* pRecorder, CMeasure* pMeasure, int nPosition) override;
    void MoveTo(COperationManager* pRecorder, int nPosition) override;
    void ChangeMeasure(COperationManager* pRecorder, CMeasure* pMeasure) override;
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    int GetToolId() const override;

    int GetEventCount() const override;
    int GetEventVoice(int nIndex) const override;
    int GetEventController(int nIndex) const override;
    int GetEventValue(int nIndex) const override;
    void SetEventValue(COperationManager* pRecorder, int nIndex, int nValue) override;
    int GetEventTime(int nIndex) const override;
    void MoveEventToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nIndex, int nTime) override;

    CLongPedalStepChunk* GetOwner() const { return m_pOwner; }

private:
    CLongPedalStepChunk* m_pOwner;
};

} // namespace tv
