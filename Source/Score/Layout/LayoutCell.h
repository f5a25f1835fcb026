#pragma once
// Where the row layout placed a chunk in one staff row, as far as the
// chunk's hot spots need it.

namespace tv {

class CDisplayItem;

class CLayoutCell {
public:
    explicit CLayoutCell(int nX) : m_nX(nX), m_nRight(nX) {}
    CLayoutCell(int nX, int nRight) : m_nX(nX), m_nRight(nRight) {}
    // The cell of a display item: its edges, and the item itself for its
    // anchor, flags and row.
    CLayoutCell(int nX, int nRight, const CDisplayItem* pItem) : m_nX(nX), m_nRight(nRight), m_pItem(pItem) {}

    // The left edge of the chunk's item, and its right edge.
    int GetX() const { return m_nX; }
    int GetRight() const { return m_nRight; }
    // Null for a cell made without an item.
    const CDisplayItem* GetItem() const { return m_pItem; }

private:
    int m_nX;
    int m_nRight;
    const CDisplayItem* m_pItem = nullptr;
};

} // namespace tv
