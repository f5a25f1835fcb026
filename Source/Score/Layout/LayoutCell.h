#pragma once
// Where the row layout placed a chunk in one staff row, as far as the
// chunk's hot spots need it.

namespace tv {

class CLayoutCell {
public:
    explicit CLayoutCell(int nX) : m_nX(nX) {}

    int GetX() const { return m_nX; }

private:
    int m_nX;
};

} // namespace tv
