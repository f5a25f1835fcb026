#include "Score/RestChunk.h"

#include "IO/ZuzFormat.h"

namespace tv {

namespace {

// Tool "Rest 2/1"; the other note values follow it.
constexpr int TOOL_REST_BREVE = 16422;
// Note value of the half, the shortest long rest.
constexpr int NOTE_VALUE_HALF = 3;

} // namespace

CRestChunk::CRestChunk(int nId, int nNoteValue, int nDots) : CDurationChunk(MakeTag("rest"), nId, nNoteValue, nDots) {}

void CRestChunk::Draw(CPaintContext&, CDisplayItem*, int, int)
{
}

int CRestChunk::GetToolId() const
{
    return TOOL_REST_BREVE + GetNoteValue() - MIN_NOTE_VALUE;
}

int CRestChunk::GetAccidentalSpace() const
{
    return 0;
}

BOOL CRestChunk::HasHeads() const
{
    return FALSE;
}

BOOL CRestChunk::IsLongRest() const
{
    return GetNoteValue() <= NOTE_VALUE_HALF;
}

} // namespace tv
