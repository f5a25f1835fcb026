#pragma once
// Pedal marks under a staff: Ped (sustain down) and the star (up). Each
// emits sustain control changes for the four voices of its staff and keeps
// invisible companions in the other staves of its brace group, in the same
// system, so that their voices are pedalled too.

#include "Score/GroupCompanions.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/MidiChunk.h"
#include "Score/ObjectTags.h"

#include <vector>

namespace tv {

class CVisitingPedalChunk;

class CPedalBaseChunk : public CSimpleMeasureChunk, public IControlChange {
public:
    static constexpr int PLACEMENT = 0x087FF900;
    // A pedal mark sends its controller on each of the voices; down is 127.
    static constexpr int VOICE_COUNT = 4;
    static constexpr int DOWN_VALUE = 127;
    enum Kind { kindStar = 0, kindPed = 1 };

    CPedalBaseChunk(int nId, LONG tag, int nKind);

    // Ped: 0 then 127 for each voice in turn; star: 0 for each voice.
    int GetEventCount() const override;
    int GetEventVoice(int nIndex) const override;
    int GetEventController(int nIndex) const override;
    int GetEventValue(int nIndex) const override;
    // A pedal's values are fixed by its kind.
    void SetEventValue(COperationManager* pRecorder, int nIndex, int nValue) override;
    int GetEventTime(int nIndex) const override;
};

class CPedalChunk : public CPedalBaseChunk {
public:
    static constexpr LONG TAG = TAG_PEDAL;

    CPedalChunk(int nId, int nKind);
    // The companions leave their measures with it.
    ~CPedalChunk() override;

    // Through the simple-symbol insert; null when none was made.
    static CPedalChunk* Create(COperationManager* pRecorder, CMeasure* pMeasure, int nKind, int nPosition);

    // The mark of the kind at the item's anchor and the placement.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    // Both bring the companions along.
    BOOL SetMeasure(CMeasure* pMeasure) override;
    void SetPosition(int nPosition) override;
    void UpdateWidth() override;
    void MoveEventToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nIndex, int nTime) override;

    // Drops companions outside the group or system, moves the others to
    // the mark's position and adds the missing ones.
    void UpdateVisitors();
    void PruneVisitors();
    // A companion in the staff's measure of the mark's system; none when
    // the staff has no measure there.
    void AddVisitor(CStaff* pStaff);
    std::vector<CVisitingPedalChunk*> GetVisitors() const { return m_visitors.GetAs<CVisitingPedalChunk>(); }
    // The companion's own side of leaving.
    void ForgetVisitor(CVisitingPedalChunk* pVisitor);

private:
    CGroupCompanions::Factory VisitorFactory();

    CGroupCompanions m_visitors;
};

// Made at run time only: never written, read or drawn.
class CVisitingPedalChunk : public CPedalBaseChunk {
public:
    static constexpr LONG TAG = TAG_VISITING_PEDAL;

    CVisitingPedalChunk(int nId, int nKind, CPedalChunk* pOwner);
    ~CVisitingPedalChunk() override;

    void Read(CZuzReader& reader) override;
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    void WriteRecord(CZuzWriter& writer, BOOL bCopy) override;
    BOOL IsCompanion() const override;
    // Goes with its owner only: alone it refuses, as an atom of its own
    // would name an object the owner makes again under another id.
    BOOL Delete(COperationManager* pRecorder) override;
    void UpdateWidth() override;
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    int GetToolId() const override;
    void MoveEventToTime(COperationManager* pRecorder, CMidiSystem* pBar, int nIndex, int nTime) override;

    CPedalChunk* GetOwner() const { return m_pOwner; }

private:
    CPedalChunk* m_pOwner;
};

} // namespace tv
