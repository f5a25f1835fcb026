#pragma once
// The base of every notational object of a score: measure contents,
// the duration chunks in the voices of a vertical event, note heads,
// barlines, key and time signatures, jumps and arpeggios. To a score
// object it adds a hidden flag, the framing of its ZUZ record, and the slot
// numbers of the display items and hot spots that the page layout made for
// it, so that it can withdraw them when it goes.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScoreObject.h"

#include <vector>

namespace tv {

class CDisplayItem;
class CLayoutCell;
class CLayoutStaffRow;
class COperationManager;
class CPaintContext;
class CScoreContext;
class CToolPaletteState;
class CZuzWriter;
class IDisplayItemPool;
class IHotSpot;
class IHotSpotPool;

class CChunk : public CScoreObject {
public:
    // Every kind but the containers (score, part, staff, system, measure)
    // and the spanners' data records.
    static BOOL MatchesTag(LONG tag);

    // Not hidden, no registrations.
    CChunk(LONG tag, int nId);
    // Withdraws every display item and hot spot it still owns.
    ~CChunk() override;
    CChunk(const CChunk&) = delete;
    CChunk& operator=(const CChunk&) = delete;

    // Reads no body bytes; prepares the reference lists.
    void Read(CZuzReader& reader) override;

    virtual BOOL IsHidden() const;
    virtual int GetId() const;

    virtual void AddHotSpot(IHotSpotPool* pPool, int nSlot);
    // Removes every occurrence of the slot; with bRelease the hot spot also
    // leaves its row and the slot goes back to the pool.
    virtual void RemoveHotSpot(int nSlot, BOOL bRelease);
    // A drag of one of the chunk's hot spots to x.
    virtual void MoveToX(const IHotSpot& hotSpot, int x, int nValue, COperationManager* pRecorder);
    // With a point: whether a drag of the hot spot to it moves every hot
    // spot of the row with the same kind and id. Without one: whether the
    // hot spot joins such a group drag. The base takes no group drags.
    virtual BOOL TakesGroupDrag(const IHotSpot& hotSpot, const POINT* pPoint, COperationManager* pRecorder);
    virtual void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell);
    virtual void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) = 0;
    // The caller has an undo step open. FALSE: nothing deleted.
    virtual BOOL Delete(COperationManager* pRecorder);
    // When the slot is registered: removes every occurrence and the item
    // forgets the chunk; with bRelease the item also leaves its row and the
    // slot goes back to the pool.
    virtual void RemoveDisplayItem(int nSlot, BOOL bRelease);
    // Forgets every display slot without telling the pool.
    virtual void ClearDisplayItems();
    virtual void AddDisplayItem(IDisplayItemPool* pPool, int nSlot);
    virtual void SetVoice(COperationManager* pRecorder, int nVoice);
    virtual BOOL HasContent() const;
    // FALSE for a chunk left over that its measure's clean-up removes.
    virtual BOOL IsValid() const;
    // -1: no voice.
    virtual int GetVoice() const;
    virtual CChunk* FindChildById(int nId);
    virtual BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers);
    // The palette tool id of the symbol.
    virtual int GetToolId() const = 0;
    virtual int GetMatchingToolIdA(const CToolPaletteState& state) const;
    virtual int GetMatchingToolIdB(const CToolPaletteState& state) const;
    virtual int GetMatchingToolIdC(const CToolPaletteState& state) const;
    virtual int GetMatchingToolIdD(const CToolPaletteState& state) const;
    virtual BOOL IsSimpleMeasureChunk() const;
    virtual BOOL IsMeasureChunk() const;
    // The chunk's record (frame and body), then the records that follow it.
    virtual void WriteRecord(CZuzWriter& writer, BOOL bCopy);
    // Records that follow the chunk's own; with bCopy only copy-marked parts.
    virtual void WriteDependents(CZuzWriter& writer, BOOL bCopy);
    // Exactly three pending reference lists.
    virtual void PrepareReferenceLists();
    virtual BOOL IsSelectedDeep() const;
    // TRUE for the begin and end markers of spanners.
    virtual BOOL IsSpannerEnd() const;
    virtual void WriteBody(CZuzWriter& writer, BOOL bCopy);

    // Draws the chunk at each of its items in list order, each with its own
    // staff row current; COLOR_FULL is set for the items of pRow (of every
    // row when null) and cleared for the others. The staff current before,
    // if any, is current again afterwards.
    virtual void DrawAtDisplayItems(CPaintContext& context, const CLayoutStaffRow* pRow, int nFlags, int nMode);
    // Draws only the items of pRow, with pEmphasised current: COLOR_FULL is
    // set for the items of the emphasised row and cleared for the others.
    // The staff current before, if any, is current again afterwards.
    void DrawInRow(const CLayoutStaffRow* pRow, CPaintContext& context, const CLayoutStaffRow* pEmphasised,
                   int nFlags, int nMode);
    // The item of the first display registration of that row (any row when
    // null); null when there is none.
    CDisplayItem* FindDisplayItem(const CLayoutStaffRow* pRow) const;
    CDisplayItem* GetFirstDisplayItem() const;
    const std::vector<int>& GetDisplayItems() const { return m_displayItems; }
    const std::vector<int>& GetHotSpots() const { return m_hotSpots; }

    // The legacy reader's way to fill the pending reference lists: the
    // owner id as the first entry of list 0, further ids appended to list 1
    // or 2.
    void SetPendingOwnerId(int nId);
    void AddPendingReference1(int nId);
    void AddPendingReference2(int nId);

protected:
    // Stores the flag; no undo. The hide atoms of the kinds reach it.
    friend struct CBarlineValueAtoms;
    friend struct CKeySignatureValueAtoms;
    friend struct CMeasureChunkValueAtoms;
    friend struct CStemValueAtoms;
    friend struct CTimeSignatureValueAtoms;
    virtual void SetHiddenFlag(BOOL bHidden);

private:
    std::vector<int> m_displayItems;
    IDisplayItemPool* m_pDisplayPool = nullptr;
    std::vector<int> m_hotSpots;
    IHotSpotPool* m_pHotSpotPool = nullptr;
    BYTE m_bHidden = 0;
};

} // namespace tv
