#pragma once
// Where the row layout placed a chunk in one staff row, as far as the
// chunk's hot spots need it.

namespace tv {

class CLayoutCell {
public:
    explicit CLayoutCell(int nX) : m_nX(nX), m_nRight(nX) {}
    CLayoutCell(int nX, int nRight) : m_nX(nX), m_nRight(nRight) {}

    // The left edge of the chunk's item, and its right edge.
    int GetX() const { return m_nX; }
    int GetRight() const { return m_nRight; }

private:
    int m_nX;
    int m_nRight;
};

} // namespace tv
