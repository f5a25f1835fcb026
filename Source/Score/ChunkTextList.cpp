#include "Score/ChunkTextList.h"

#include <algorithm>

namespace tv {

CChunkTextList::CChunkTextList(const std::u32string& text, int nKind) : m_lines{text}, m_nKind(nKind) {}

std::u32string CChunkTextList::GetItem(int nIndex) const
{
    if (m_lines.empty())
        return {};
    return m_lines[static_cast<size_t>(std::clamp(nIndex, 0, GetCount() - 1))];
}

} // namespace tv
