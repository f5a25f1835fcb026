#pragma once
// Drag handles: the grab points that the chunks of the current staff row
// register while the row is drawn in the nudge mode. A handle is named
// independently of the layout by its CChunkRef, so that a drag finds it
// again after a re-layout.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Layout/LayoutPool.h"

namespace tv {

class CChunk;
class CLayoutStaffRow;
class COperationManager;

struct CChunkRef {
    int nChunkId = 0;
    UINT nKind = 0;
    UINT nId = 0;
};

class CChunkHandle : public CLayoutPoolEntry<CChunkHandle>, public IHotSpot {
public:
    // Flag: the chunk moves itself to the new x, no measure look-up.
    static constexpr UINT FLAG_MOVES_ITSELF = HOT_SPOT_FLAG_MOVES_ITSELF;

    // Stores the values; the chunk records the handle.
    void Set(int nXOffset, int nYValue, UINT nKind, CChunk* pChunk, UINT nId);
    // Makes the two handles each other's partners; an earlier partner of
    // either is unlinked first.
    void LinkPartner(int nIndex);
    CChunkHandle* GetPartner() const;
    // Both links cleared; answers the former partner.
    CChunkHandle* UnlinkPartner();
    // The chunk forgets the handle, the row drops it, the partner's link is
    // cleared and the record becomes free. Answers the former partner.
    CChunkHandle* Release();
    CChunkRef GetReference() const;
    // A drag of the grab point to (x, y), x on the row: when the chunk takes
    // the drag as a group, every handle of the row with this kind and id
    // that joins group drags moves by the same distance; otherwise this
    // one moves there.
    void DragTo(int x, int y, COperationManager* pRecorder);
    // Moves the chunk so that its grab point lands on (x, y); x on the row.
    // A spanner view's anchors are unmarked during the move and marked
    // again after it.
    void MoveTo(int x, int y, COperationManager* pRecorder);
    void MoveBy(int dx, int dy, COperationManager* pRecorder) { MoveTo(dx + m_nXOffset, dy + m_nYValue, pRecorder); }
    // Whether the handle joins a group drag of its kind and id.
    BOOL CanDragGroup();
    // A drag starts: a spanner view's anchors are marked.
    void BeginSpannerDrag();

    int GetSubKind() const override { return static_cast<int>(m_nId); }
    const CMeasure* GetRowFirstMeasure() const override;
    const CMeasure* GetRowLastMeasure() const override;
    int GetXOffset() const override { return m_nXOffset; }
    int GetStoredOffset() const override { return m_nStoredOffset; }
    // A handle that moves its chunk itself hands x on the row: the offset
    // counts from the measure's left edge in the row.
    BOOL GetOffsetInMeasure(const CMeasure* pMeasure, int x, int* pOffset) const override;

    CLayoutStaffRow* GetRow() const override { return m_pRow; }
    void SetRow(CLayoutStaffRow* pRow) { m_pRow = pRow; }
    CChunk* GetChunk() const { return m_pChunk; }
    UINT GetId() const { return m_nId; }
    UINT GetKind() const { return m_nKind; }
    int GetYValue() const { return m_nYValue; }
    UINT GetFlags() const { return m_nFlags; }
    void SetFlags(UINT nFlags) { m_nFlags = nFlags; }
    int GetPartnerIndex() const { return m_nPartner; }
    void SetStoredOffset(int nOffset) { m_nStoredOffset = nOffset; }
    int GetWidth() const { return m_nWidth; }
    void SetWidth(int nWidth) { m_nWidth = nWidth; }
    // Where the handle was last drawn, device units, for hit tests.
    POINT GetDevicePosition() const { return m_ptDevice; }
    void SetDevicePosition(POINT point) { m_ptDevice = point; }

private:
    CLayoutStaffRow* m_pRow = nullptr;
    CChunk* m_pChunk = nullptr;
    UINT m_nId = 0;
    UINT m_nKind = 0;
    int m_nPartner = -1;
    int m_nXOffset = 0;
    int m_nYValue = 0;
    UINT m_nFlags = 0;
    int m_nStoredOffset = 0;
    int m_nWidth = 0;
    POINT m_ptDevice = {0, 0};
};

// The score's pool of drag handles, as the chunks see it.
class CChunkHandlePool : public CLayoutPool<CChunkHandle>, public IHotSpotPool {
public:
    int NewHotSpot(CChunk* pOwner, int x, int nValue, int nKind, int nSubKind) override;
    void WithdrawFromRow(int nSlot) override;
    void PushFreeSlot(int nSlot) override;
    void SetStoredOffset(int nSlot, int nOffset) override;
    void SetFlags(int nSlot, UINT nFlags) override;
    void SetWidth(int nSlot, int nWidth) override;
    void LinkPartners(int nSlot, int nOtherSlot) override;
};

} // namespace tv
