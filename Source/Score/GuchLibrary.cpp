#include "Score/GuchLibrary.h"

#include "Score/GuitarChordChunk.h"

#include <algorithm>
#include <string>

namespace tv {

namespace {

std::string LongLabel(const CGuitarChordChunk& chunk)
{
    std::string label;
    chunk.GetLabel(label, true);
    return label;
}

// The diagram without the primary flag, which marks a variant, not a shape.
bool HasSameDiagram(const CGuitarChunkData& a, const CGuitarChunkData& b)
{
    return a.shape == b.shape && (a.position & 0x7F) == (b.position & 0x7F)
           && std::equal(std::begin(a.strings), std::end(a.strings), std::begin(b.strings));
}

} // namespace

int CGuchLibrary::GetChord(int nIndex, CGuitarChordChunk& chunk) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return -1;
    chunk.Data() = m_chords[nIndex];
    return nIndex;
}

int CGuchLibrary::SetChord(int nIndex, const CGuitarChordChunk& chunk)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return -1;
    m_chords[nIndex] = chunk.GetData();
    return nIndex;
}

int CGuchLibrary::AddChord(const CGuitarChordChunk& chunk)
{
    m_chords.push_back(chunk.GetData());
    return GetCount() - 1;
}

int CGuchLibrary::FindChord(const CGuitarChordChunk* pChunk) const
{
    if (pChunk == nullptr)
        return -1;
    const std::string label = LongLabel(*pChunk);
    CGuitarChordChunk entry;
    for (int i = 0; i < GetCount(); ++i) {
        GetChord(i, entry);
        if (LongLabel(entry) == label && HasSameDiagram(m_chords[i], pChunk->GetData()))
            return i;
    }
    return -1;
}

int CGuchLibrary::FindChordByName(const CGuitarChordChunk* pChunk, int nStart) const
{
    if (pChunk == nullptr)
        return -1;
    const std::string label = LongLabel(*pChunk);
    CGuitarChordChunk entry;
    for (int i = std::max(nStart, 0); i < GetCount(); ++i) {
        GetChord(i, entry);
        if (LongLabel(entry) == label)
            return i;
    }
    return -1;
}

} // namespace tv
