/*
 * Draws one breath glyph in the color of its voice and selection, keeps a fixed width of 1, and
 * answers which tools may act on it.
 */
#include "Score/BreathChunk.h"

#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/ToolFlags.h"

namespace tv {

CBreathChunk::CBreathChunk(int nId) : CSimpleMeasureChunk(nId, TAG, DEFAULT_PLACEMENT)
{
    UpdateWidth();
}

void CBreathChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr)
        return;
    // One color is pushed and one popped, so the color stack leaves here as it came.
    context.PushColor(nFlags | (IsSelected() ? CPaintContext::COLOR_SELECTED : 0), GetVoice(), 0);
    context.DrawBreath(pItem->GetValue(), GetPlacement());
    context.PopColors(1);
}

// Modifier bit 0 accepts any tool; otherwise the tool flags decide, with tool id 0 also matching
// for removal.
BOOL CBreathChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0 && (nToolId == TOOL_BREATH || nToolId == 0))
        return TRUE;
    if ((dwToolFlags & TOOL_FLAG_PROPERTIES) != 0)
        return TRUE;
    return (dwToolFlags & TOOL_FLAG_INSERT) != 0 && (dwToolFlags & TOOL_FLAG_SELECT) != 0 && nToolId == 0;
}

int CBreathChunk::GetToolId() const
{
    return TOOL_BREATH;
}

void CBreathChunk::UpdateWidth()
{
    SetWidth(1);
}

} // namespace tv
