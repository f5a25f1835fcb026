#include "Score/ToolPaletteState.h"

#include "Score/Chunk.h"

namespace tv {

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
