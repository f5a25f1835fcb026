#include "Score/StemChunk.h"

#include "IO/ZuzFormat.h"

namespace tv {

namespace {

// Tool "Note 2/1"; the other note values follow it.
constexpr int TOOL_NOTE_BREVE = 16400;

} // namespace

CStemChunk::CStemChunk(int nId, int nNoteValue, int nDots) : CDurationChunk(MakeTag("stem"), nId, nNoteValue, nDots) {}

void CStemChunk::Draw(CPaintContext&, CDisplayItem*, int, int)
{
}

int CStemChunk::GetToolId() const
{
    return TOOL_NOTE_BREVE + GetNoteValue() - MIN_NOTE_VALUE;
}

int CStemChunk::GetAccidentalSpace() const
{
    // No heads, so no accidentals yet.
    return 0;
}

BOOL CStemChunk::HasHeads() const
{
    return TRUE;
}

} // namespace tv
