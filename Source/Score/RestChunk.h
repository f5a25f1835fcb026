#pragma once
// A rest (tag 'rest'): a duration chunk without note heads, drawn at a
// pitch position (its reference line and staff selector; the middle line
// of the own staff by default).

#include "Score/DurationChunk.h"
#include "Score/StaffPositionWord.h"

namespace tv {

class CRestChunk : public CDurationChunk {
public:
    static constexpr LONG TAG = MakeTag("rest");

    static constexpr int DEFAULT_POSITION = PITCH_MIDDLE_LINE;
    // The sub-kind of the position handle.
    static constexpr int HOT_SPOT_REST_POSITION = 6;

    CRestChunk(int nId, int nNoteValue = 4, int nDots = 0);

    void Read(CZuzReader& reader) override;
    // The position handle: the rest moves to the step of y (nValue).
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    // The position handle, except under a tablature clef.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // The rest's display item in a staff row (its measure at x), anchored
    // at its left edge, where it draws: the glyph's box, a whole rest alone
    // in its event one head column further left; on a tablature staff a
    // head column wide around the event's x, over the staff and five steps
    // below it (five steps higher for the first voice).
    void AddHitAreas(IDisplayItemPool& pool, int nHeadWidth, int x, std::vector<int>& rowItems) override;
    // In a step of its own: with a history the values re-creating the rest
    // would not restore are recorded first, then the deletion.
    BOOL Delete(COperationManager* pRecorder) override;
    // "Rest 2/1" (16422) .. "Rest 1/128" (16430) by note value; 16403
    // outside the codes.
    // Another rest value, dots up to 6, the fermata and tuplets insert;
    // the rest, its dots and its fermata remove.
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    BOOL HasHeads() const override;
    int GetAccidentalSpace() const override;
    // A new rest in the slot with this one's dots, voice number, fermata,
    // position and hidden flag, recorded in the paste map; on any staff.
    void CopyToVerticalEvent(CVerticalEventChunk* pEvent, int nSlot, COperationManager* pRecorder,
                             CPasteAssociationsMap* pPasteMap, const CPasteOptions* pOptions) override;

    // A new rest with the recorder's next id in the slot (-1: the first
    // free one); null without a recorder or when the event refuses it.
    static CDurationChunk* Insert(COperationManager* pRecorder, CVerticalEventChunk* pEvent, int nSlot,
                                  int nNoteValue);

    int GetPosition() const { return m_nPosition; }
    // Both the position.
    int GetTopPosition() const override { return m_nPosition; }
    int GetBottomPosition() const override { return m_nPosition; }
    // In the caller's step.
    void ChangePosition(COperationManager* pRecorder, int nPosition);
    // In the caller's step; the rest keeps its staff.
    void MoveBy(COperationManager* pRecorder, int nSteps, int nStaffShift) override;

    // The glyph's extent in 1/256 step.
    int GetTopY() const;
    int GetBottomY() const;
    // The glyph's width in quarters of a head width.
    int GetRightExtent() const override;
    // A whole rest alone in its event, off a tablature staff: it stands
    // centred on the event, a head column left of the event's x.
    BOOL IsCentredOnEvent() const;
    BOOL IsOnStaffAbove() const { return GetPitchSelector(m_nPosition) == PITCH_SELECTOR_ABOVE; }
    BOOL IsOnStaffBelow() const { return GetPitchSelector(m_nPosition) == PITCH_SELECTOR_BELOW; }
    BOOL IsOnOwnStaff() const { return GetPitchSelector(m_nPosition) == PITCH_SELECTOR_OWN; }
    // A breve, whole or half rest: in a voice it lasts its value (at most a
    // measure) from where the voice stands rather than from its event.
    BOOL IsLongRest() const;

private:
    // The direct twin of ChangePosition, for its atom; no undo.
    friend struct CStemValueAtoms;
    void SetPosition(int nPosition);

    int m_nPosition = DEFAULT_POSITION;
};

} // namespace tv
