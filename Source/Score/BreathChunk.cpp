#include "Score/BreathChunk.h"

#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Pagging/PaintContext.h"

namespace tv {

namespace {

constexpr DWORD TOOL_FLAG_INSERT = 0x10;
constexpr DWORD TOOL_FLAG_REMOVE = 0x40;
constexpr DWORD TOOL_FLAG_PROPERTIES = 0x100;
constexpr DWORD TOOL_FLAG_SELECT = 0x10000;

} // namespace

CBreathChunk::CBreathChunk(int nId) : CSimpleMeasureChunk(nId, TAG, DEFAULT_PLACEMENT)
{
    UpdateWidth();
}

void CBreathChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr)
        return;
    context.PushColor(nFlags, GetVoice(), 0);
    context.DrawBreath(pItem->GetValue(), GetPlacement());
    context.PopColors(1);
}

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
