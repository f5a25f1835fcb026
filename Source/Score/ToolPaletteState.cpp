#include "Score/ToolPaletteState.h"

#include "Score/Chunk.h"

namespace tv {

namespace {

bool IsPaletteTool(int nToolId)
{
    return nToolId >= CToolPaletteState::FIRST_TOOL
           && nToolId < CToolPaletteState::FIRST_TOOL + CToolPaletteState::TOOL_COUNT;
}

} // namespace

BYTE CToolPaletteState::GetToolFlags(int nToolId) const
{
    return IsPaletteTool(nToolId) ? m_toolFlags[static_cast<size_t>(nToolId - FIRST_TOOL)] : 0;
}

void CToolPaletteState::SetToolFlags(int nToolId, BYTE bFlags)
{
    if (IsPaletteTool(nToolId))
        m_toolFlags[static_cast<size_t>(nToolId - FIRST_TOOL)] = bFlags;
}

int CToolPaletteState::GetSelectedTool() const
{
    constexpr BYTE bSelectedExclusive = TOOL_EXCLUSIVE | TOOL_SELECTED;
    for (int i = 0; i < TOOL_COUNT; ++i) {
        if ((m_toolFlags[static_cast<size_t>(i)] & bSelectedExclusive) == bSelectedExclusive)
            return FIRST_TOOL + i;
    }
    return 0;
}

CToolPaletteState& GetToolPaletteState()
{
    static CToolPaletteState state;
    return state;
}

BOOL IsDrawable(const CChunk* pChunk)
{
    return pChunk != nullptr
           && (!pChunk->IsHidden() || GetToolPaletteState().HasMode(CToolPaletteState::MODE_SHOW_HIDDEN));
}

} // namespace tv
