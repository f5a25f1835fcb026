#pragma once
// Display items: the rectangles that the chunks of a laid-out staff row
// register, the unit of drawing, hit testing and selection. x is relative
// to the row's left, y in 1/256 staff steps with the step flag (the bottom
// line of a five-line staff is 0x8800000).

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/LayoutPool.h"

namespace tv {

class CChunk;
class CLayoutStaffRow;
class CPaintContext;

class CDisplayItem : public CLayoutPoolEntry<CDisplayItem> {
public:
    enum Flags : WORD {
        flagSelectedBarline = 0x04,
        flagExtraBarline = 0x08,
        flagLyric = 0x10,
        flagLine = 0x20,
        flagRepeat = 0x40,
        // The accidental of a head, an item of the head beside its own.
        flagAccidental = 0x100,
        // The pick zones of a chord's marks above and below it; never drawn.
        flagZoneAbove = 0x200,
        flagZoneBelow = 0x400,
        flagZones = flagZoneAbove | flagZoneBelow
    };

    // Stores the rectangle with the smaller coordinates first, the value
    // and the chunk, and registers the item with the chunk.
    void SetItem(CChunk* pChunk, int x1, int y1, int x2, int y2, int nValue);
    void SetItemChunk(CChunk* pChunk) { m_pChunk = pChunk; }
    // The chunk forgets the item, the item leaves its row's lists and the
    // record becomes free.
    void ReleaseItem();
    int GetItemLineSpacing() const;
    // A filter with no tool flags matches every chunk; otherwise the chunk
    // decides whether the tool applies to it, told when the item is the
    // accidental of a head.
    BOOL ItemMatches(DWORD dwToolFlags, int nToolId, DWORD dwModifiers) const;
    // Draws the chunk for the item unless the clip misses it, it has no
    // chunk or it is a tempo mark that is not displayed; adds 1 for a
    // selected, 2 for a marked and 0x10 for a hidden chunk to the flags.
    void DrawItem(CPaintContext& context, int nColorFlags, const RECT* pClip, int nValue);
    BOOL ItemHitsRect(const RECT& rect) const;
    BOOL ContainsPoint(int x, int y) const { return x >= m_nLeft && x <= m_nRight && y >= m_nTop && y <= m_nBottom; }

    int GetLeft() const { return m_nLeft; }
    int GetTop() const { return m_nTop; }
    int GetRight() const { return m_nRight; }
    int GetBottom() const { return m_nBottom; }
    // Width times height, each side capped at 65535: the sort key that puts
    // small items before the large ones around them.
    long long GetArea() const;
    CLayoutStaffRow* GetRow() const { return m_pRow; }
    void SetRow(CLayoutStaffRow* pRow) { m_pRow = pRow; }
    CChunk* GetChunk() const { return m_pChunk; }
    int GetValue() const { return m_nValue; }
    WORD GetFlags() const { return m_nFlags; }
    void SetFlags(WORD nFlags) { m_nFlags = nFlags; }
    // A tie's item keeps the widths of the tie's views before and after it
    // in its row; -1 until computed.
    int GetRowWidthBefore() const { return m_nRowWidthBefore; }
    int GetRowWidthAfter() const { return m_nRowWidthAfter; }
    void SetRowWidths(int nBefore, int nAfter) { m_nRowWidthBefore = nBefore, m_nRowWidthAfter = nAfter; }

private:
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
    CLayoutStaffRow* m_pRow = nullptr;
    CChunk* m_pChunk = nullptr;
    int m_nValue = 0;
    WORD m_nFlags = 0;
    int m_nRowWidthBefore = -1;
    int m_nRowWidthAfter = -1;
};

// The rubber band's test: the rectangle's centre lies within the box
// (smaller coordinates first) widened by half the rectangle on each side.
BOOL RectMeetsBox(const RECT& box, const RECT& rect);

// The score's pool of display items, as the chunks see it.
class CDisplayItemPool : public CLayoutPool<CDisplayItem>, public IDisplayItemPool {
public:
    int NewItem(CChunk* pChunk, int nLeft, int nRight, int nBottom, int nTop, int nAnchorX) override;
    CDisplayItem* GetItem(int nSlot) override { return Get(nSlot); }
    CLayoutStaffRow* GetItemRow(int nSlot) override;
    void ClearItemChunk(int nSlot) override;
    void WithdrawFromRow(int nSlot) override;
    void PushFreeSlot(int nSlot) override { Release(nSlot); }
};

} // namespace tv
