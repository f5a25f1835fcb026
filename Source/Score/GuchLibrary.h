#pragma once
// The chord library: 56-byte chord records in the order the user keeps
// them. Chord symbols look their diagrams and names up in it.

#include "Score/GuitarChunkData.h"

#include <vector>

namespace tv {

class CGuitarChordChunk;

class CGuchLibrary {
public:
    int GetCount() const { return static_cast<int>(m_chords.size()); }
    // Copies record [index] into the chunk; answers the index, or -1 (the
    // chunk unchanged) when out of range.
    int GetChord(int nIndex, CGuitarChordChunk& chunk) const;
    // Copies the chunk's record over record [index]; the index or -1.
    int SetChord(int nIndex, const CGuitarChordChunk& chunk);
    // Appends the chunk's record; answers its index.
    int AddChord(const CGuitarChordChunk& chunk);
    // The first record with the chunk's label and diagram, else -1.
    int FindChord(const CGuitarChordChunk* pChunk) const;
    // The first record at or after the start with the chunk's label, else -1.
    int FindChordByName(const CGuitarChordChunk* pChunk, int nStart) const;

private:
    std::vector<CGuitarChunkData> m_chords;
};

} // namespace tv
