#pragma once
// The lines of a text-bearing chunk as 32-bit characters, with the index of
// the text style they are drawn in (1 lyric, 2 title, 3 composer, 4 part
// name, ...).

#include <string>
#include <vector>

namespace tv {

class CChunkTextList {
public:
    // One line of the style.
    CChunkTextList(const std::u32string& text, int nKind);

    void AddItem(const std::u32string& text) { m_lines.push_back(text); }
    // A copy of the line; an index outside the list gives the nearest
    // line, an empty list an empty line.
    std::u32string GetItem(int nIndex) const;
    int GetCount() const { return static_cast<int>(m_lines.size()); }
    int GetKind() const { return m_nKind; }

private:
    std::vector<std::u32string> m_lines;
    int m_nKind = 0;
};

} // namespace tv
