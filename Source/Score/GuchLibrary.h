#pragma once
// The chord library: 56-byte chord records in the order the user keeps
// them. Chord symbols look their diagrams and names up in it.
//
// The file ("glib", little-endian): the magic, a 32-bit version (3 is
// written, 0 to 3 are read), a signed 32-bit count, then the records:
// 56 bytes each in version 3, 70 bytes in older files, of which the last
// 56 are the record. Versions 0 and 1 store barre rows one higher.

#include "Mac/MacMFC/String.h"
#include "Score/GuitarChunkData.h"

#include <vector>

namespace tv {

class CGuitarChordChunk;

// The user's library in the per-user data folder, and the built-in one.
constexpr const char* CHORD_LIBRARY_FILE = "Tonvia.GCL";
constexpr const char* CHORD_LIBRARY_RESOURCE = ":/chords.dat";
// The version written.
constexpr DWORD CHORD_LIBRARY_VERSION = 3;
// Bit 7 of the position byte: the primary variant of a label.
constexpr BYTE CHORD_PRIMARY_VARIANT = 0x80;

// -1, 0 or 1. Root, then quality in its long spelling (an empty quality
// and "maj" are one when neither chord has an extension or alteration),
// extension byte by byte, alterations ignoring ASCII case, then bass.
int CompareChordLabels(const CGuitarChunkData& a, const CGuitarChunkData& b);
// First fret, strings, rows, then the used string words, all unsigned.
int CompareChordDiagrams(const CGuitarChunkData& a, const CGuitarChunkData& b);
// The library order: label, the primary variant first, then diagram.
int CompareGuitarChords(const CGuitarChunkData& a, const CGuitarChunkData& b);
// Sets the path of the user's library; answers its length.
int GetChordLibraryPath(CString& strPath);

class CGuchLibrary {
public:
    int GetCount() const { return static_cast<int>(m_chords.size()); }
    // Record [index]; the index must be in range.
    const CGuitarChunkData& GetAt(int nIndex) const { return m_chords.at(static_cast<size_t>(nIndex)); }

    // The user's library, else the built-in one (message 160 when that
    // fails too). Answers the count, or a negative value with the library
    // unchanged. A user file that exists but does not load is remembered
    // as damaged (IsUserFileDamaged).
    int Load();
    // The built-in library alone; message 160 when it does not load.
    int LoadDefault();
    // Replaces the content by the file's records (":" names a resource);
    // answers their count, or -1 with the library unchanged. Fewer than 12
    // bytes fail silently; a foreign, newer or damaged file shows message
    // 161. An old file cut inside a record keeps the records before the cut.
    int LoadFile(const char* lpszPath);
    // Writes the header and every record through a mirror: the old file
    // stays whole unless the new one was written completely. 0, or -1 when
    // nothing was written, also for the damaged user file until its
    // overwrite is allowed.
    int SaveFile(const char* lpszPath);
    // Whether the last Load met a user file that exists but did not load;
    // saves leave such a file alone until the user agrees.
    BOOL IsUserFileDamaged() const { return m_bUserFileDamaged; }
    void AllowUserFileOverwrite() { m_bUserFileDamaged = FALSE; }

    // Copies record [index] into the chunk; answers the index, or -1 (the
    // chunk unchanged) when out of range.
    int GetChord(int nIndex, CGuitarChordChunk& chunk) const;
    // Copies the chunk's record over record [index]; the index or -1.
    int SetChord(int nIndex, const CGuitarChordChunk& chunk);
    // Appends the chunk's record; answers its index.
    int AddChord(const CGuitarChordChunk& chunk);
    // Removes record [index]; the records behind it move down. FALSE when
    // out of range.
    BOOL RemoveChord(int nIndex);
    void RemoveAll() { m_chords.clear(); }
    // The first record with the chunk's label and diagram, else -1.
    int FindChord(const CGuitarChordChunk* pChunk) const;
    // The first record at or after the start with the chunk's label, else -1.
    int FindChordByName(const CGuitarChordChunk* pChunk, int nStart) const;
    // How many records share the label of record [position]; the position
    // becomes the number of those at or before it minus one. An index out
    // of range gives 0 and position -1.
    int CountVariants(int& nPosition) const;
    // Flags record [index] as the primary variant of its label and clears
    // the flag on the others; answers their number (0 out of range).
    int SetPrimary(int nIndex);
    // Into library order; answers the count.
    int Sort();

private:
    std::vector<CGuitarChunkData> m_chords;
    BOOL m_bUserFileDamaged = FALSE;
};

} // namespace tv
