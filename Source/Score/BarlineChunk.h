#pragma once
// The boundary between two consecutive systems of a part (tag 'brln'). One
// barline serves every staff at that boundary: it is the right barline of
// the system before it and the left barline of the system after it. It
// carries the barline kind, the alternative endings that start or stop
// there, the repeat count of the section that ends there, the page-layout
// choice, the bar number shown there and the jump marks attached to it.
//
// It has no single owner: the systems on its two sides hold it together,
// and detached from the last of them it deletes itself.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Chunk.h"

#include <memory>
#include <vector>

namespace tv {

class CJumpChunk;
class COperationManager;
class IPropertiesOwner;
class CPart;
class CSystem;

// Streams from this version on carry the repeat count.
constexpr WORD ZUZ_VERSION_BARLINE_REPEAT_COUNT = 518;

class CBarlineChunk : public CChunk {
public:
    static constexpr LONG TAG = MakeTag("brln");

    enum Kind {
        kindSingle = 1,
        kindDouble,
        kindFinal,
        kindStartRepeat,
        kindEndRepeat,
        kindEndAndStartRepeat,
        kindStartRepeatAfterDouble,
        kindStartRepeatAfterFinal
    };
    // GetParam / ApplyParam.
    enum Param { paramKind, paramHidden, paramPageLayout, paramRepeatCount };
    enum PageLayout { pageLayoutDefault, pageLayoutBreakPage, pageLayoutKeepSystem };
    // Side of SetSystem: the system after the barline (1) or before it (0).
    static constexpr int SIDE_BEFORE = 0;
    static constexpr int SIDE_AFTER = 1;
    static constexpr int DEFAULT_REPEAT_COUNT = 2;
    // The ending mask recognition gives an ending still to be numbered.
    static constexpr DWORD AUTOMATIC_ENDING = 255;
    // Document settings of bar numbers: "Number first measure", and the
    // "Appearance" of the numbers.
    static constexpr UINT PROPERTY_NUMBER_FIRST_MEASURE = 8241;
    static constexpr UINT PROPERTY_MEASURE_NUMBERS = 8243;
    enum BarNumbers { NUMBERS_NONE, NUMBERS_EVERY_STAFF, NUMBERS_EVERY_MEASURE };
    // Sub-kinds of the hot spot a barline is dragged by: the barline that
    // ends a row scales the whole line, one that only moves the start of
    // the system after it, one between two systems of a row.
    static constexpr int HOT_SPOT_ROW_END = 2;
    static constexpr int HOT_SPOT_SYSTEM_AFTER = 3;
    static constexpr int HOT_SPOT_BETWEEN = 4;

    // Single, no systems, no part, no jumps, no endings, repeat count 2,
    // default page layout.
    explicit CBarlineChunk(int nId);
    CBarlineChunk(int nId, CPart* pPart, int nKind);
    // Deletes every jump; systems that still hold it forget it.
    ~CBarlineChunk() override;

    CSystem* GetSystemBefore() const { return m_pSystemBefore; }
    CSystem* GetSystemAfter() const { return m_pSystemAfter; }
    CPart* GetPart() const { return m_pPart; }
    void SetPart(CPart* pPart) { m_pPart = pPart; }

    // SIDE_AFTER: becomes the system's left barline and this barline's
    // system after; SIDE_BEFORE: the system's right barline and this
    // barline's system before. The system first lets go of the barline it
    // had on that side.
    void SetSystem(CSystem* pSystem, int nSide);
    // Clears the side that points to the system and the system's pointer on
    // that side. Left with neither system, the barline appends itself and
    // its jumps to pRemoved (when given; identities only) and deletes
    // itself.
    // See CSystem::DropUnconfirmedBarlines; run after it.
    void DropUnconfirmedSystems();
    void DetachSystem(CSystem* pSystem, CScoreObjectList* pRemoved);
    // Ending numbers OR-ed in, the larger repeat count, either stop flag;
    // the other's jumps move here.
    void MergeFrom(CBarlineChunk& other);

    int GetBarNumber() const { return m_nBarNumber; }
    void SetBarNumber(int nBarNumber) { m_nBarNumber = nBarNumber; }
    int GetKind() const { return m_nKind; }
    // A start-repeat kind, whose dots take room after the barline.
    BOOL IsStartRepeat() const;
    // Bit n - 1: ending n starts here.
    DWORD GetEndingNumbers() const { return m_dwEndingNumbers; }
    void SetEndingNumbersDirect(DWORD dwEndings) { m_dwEndingNumbers = dwEndings; }
    BOOL IsEndingStop() const { return m_bEndingStop; }
    void SetEndingStopDirect(BOOL bStop) { m_bEndingStop = bStop ? 1 : 0; }
    int GetRepeatCount() const { return m_nRepeatCount; }
    int GetPageLayout() const { return m_nPageLayout; }

    // The parameter table: 0 kind, 1 hidden (0 or 1), 2 page layout, 3
    // repeat count; 0 for others, which ApplyParam ignores.
    int GetParam(int nParam) const;
    // Recorded when the recorder keeps a history, else applied directly.
    void SetParam(COperationManager* pRecorder, int nParam, int nValue);
    // The ending flags, each followed by NormaliseKind; the part renumbers
    // its bars.
    void SetEndingStop(COperationManager* pRecorder, BOOL bStop);
    void SetEndingNumbers(COperationManager* pRecorder, DWORD dwEndings);
    // After a change of endings or stop: an ending that stops here with new
    // endings is an end repeat, one that only stops on a single or double
    // barline is final, new endings without a stop make it single. A
    // change of kind goes through SetParam.
    void NormaliseKind(COperationManager* pRecorder);
    // The kind NormaliseKind gives.
    int GetNormalisedKind() const;
    // Kind, ending stop and ending numbers (each normalising the target's
    // kind) and a copy of every jump go to the target; nothing without a
    // recorder.
    void CopyPropertiesTo(CBarlineChunk* pTarget, COperationManager* pRecorder) const;
    // Joins the systems on its two sides: the jumps and endings go, the
    // repeat count returns to 2, the later system's measures merge into the
    // earlier one, which takes both widths, and the later system is
    // deleted. FALSE at a part's ends. The caller holds the undo step.
    BOOL RemoveBarline(COperationManager* pRecorder, BOOL bKeepPositions);
    // The barline where the endings starting here stop: the next barline
    // with the stop flag, or the part's last one; null without endings or
    // when other endings start first.
    CBarlineChunk* FindEndingStop() const;
    // For a barline with the stop flag: the endings of the barline they
    // start at (given in pStart when not null); 0 otherwise.
    DWORD GetStoppingEnding(CBarlineChunk** pStart) const;

    // Ids of the systems before and after and of the part, as the reader
    // of old versions finds them (zero system ids are left out).
    void SetReferenceIds(int nPartId, int nBeforeId, int nAfterId);
    void AddJumpRefId(int nId);

    // The jumps in insertion order, which it owns.
    std::vector<CJumpChunk*> GetJumps() const;
    // The jump's own side of attaching (CJumpChunk::AttachToBarline): adopts
    // a jump its caller held.
    void AddJump(CJumpChunk* pJump);
    // Hands the jump out of the list to the caller; null when it is not
    // listed here.
    std::unique_ptr<CJumpChunk> ReleaseJump(const CJumpChunk* pJump);
    // Null (FALSE) when none has the id, the index or the kind.
    CJumpChunk* FindJumpById(int nId) const;
    CJumpChunk* JumpAt(int nIndex) const;
    CJumpChunk* FindJumpOfKind(int nKind) const;
    BOOL HasJumpOfKind(int nKind) const;
    // flags[kind] = 1 for the kind of every jump (kinds inside the vector).
    void MarkJumpKinds(std::vector<BYTE>& flags) const;
    // Takes the jump off the list; the jump is not destroyed, whoever
    // removes it holds it.
    void RemoveJump(const CJumpChunk* pJump);
    // Own marks and the jumps'.
    void ClearMarks();

    void Read(CZuzReader& reader) override;
    // 'syst' of list 0 (either side, both may match one system), 'part' of
    // list 1, 'repe' of list 2 appended in the order linked.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // The jumps, then the barline.
    void CollectInto(CScoreObjectList& objects) override;
    // One hot spot at the barline's x, none at a row's start or on the
    // separate start-repeat sign.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // Dragging the barline resizes the systems around it, or every system
    // of the line for a row's end; each keeps a width of at least 1.
    void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder) override;
    // One line over every row of its layout line, with its bar number and
    // endings over the top row.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    int GetToolId() const override;
    // Only by the removal of the barline between two systems.
    BOOL Delete(COperationManager* pRecorder) override;
    // The jumps' records.
    void WriteDependents(CZuzWriter& writer, BOOL bCopy) override;
    // List 0 two ids, list 1 one, list 2 the jumps.
    void PrepareReferenceLists() override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;

private:
    friend class CSystem;
    // The direct twins of SetParam, SetEndingStop and SetEndingNumbers, for
    // their atoms; the ending flags renumber the part's bars.
    friend struct CBarlineValueAtoms;
    void ApplyParam(int nParam, int nValue);
    void StoreEndingStop(BOOL bStop);
    void StoreEndingNumbers(DWORD dwEndings);

    // The part's bar numbers follow the endings.
    void RenumberPartBars();
    // Whether the item is its row's own opening barline (the start-repeat
    // sign after the opening signs is not) or the barline that ends the
    // row; FALSE when the item lies in no row with measures.
    BOOL FindRowPlace(const CDisplayItem& item, BOOL* pRowStart, BOOL* pRowEnd) const;
    // The bar number shows by the settings: at every barline or only at a
    // line's own, never at a line's end, over endings or on the separate
    // start-repeat sign; the part's first only with "Number first measure".
    BOOL ShowsBarNumber(const IPropertiesOwner* pSettings, const CDisplayItem* pItem, BOOL bOwn, BOOL bLast) const;

    CSystem* m_pSystemBefore = nullptr;
    CSystem* m_pSystemAfter = nullptr;
    CPart* m_pPart = nullptr;
    int m_nBarNumber = 0;
    int m_nKind = kindSingle;
    DWORD m_dwEndingNumbers = 0;
    int m_nRepeatCount = DEFAULT_REPEAT_COUNT;
    BYTE m_bEndingStop = 0;
    int m_nPageLayout = pageLayoutDefault;
    std::vector<std::unique_ptr<CJumpChunk>> m_jumps;
};

// After a load is linked: systems and barlines that name each other one way
// only forget each other, and every barline a system holds leaves the load
// to its systems.
void SettleLoadedBarlines(CLoadedObjects& objects);

} // namespace tv
