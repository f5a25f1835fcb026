#pragma once
// What the staff's lyric correction needs of the OCR word list and its text
// routines, which live in recognition, a layer above the score model:
// recognition installs the routines at start-up, and the caller hands in
// the word list.

#include "Mac/MacMFC/String.h"

namespace tv {

class CProgressInterface;
struct tagLyricLineText;

// A word list that corrects a verse line: words apart by blanks, the
// syllables of a word by '|'.
class ILyricDictionary {
public:
    virtual ~ILyricDictionary() = default;
    // Corrects the line's text in place.
    virtual void CorrectLyricLine(tagLyricLineText& line, CProgressInterface* pProgress) const = 0;
};

class ILyricTextRoutines {
public:
    virtual ~ILyricTextRoutines() = default;
    // The line's syllable start offsets from its text.
    virtual void SplitLyricSyllables(tagLyricLineText& line) const = 0;
    // The shape marks of the recognised text removed, or made blanks.
    virtual CString ReplaceShapeWildcards(const CString& strText, BOOL bToSpaces) const = 0;
};

// The routines in use, or null; the caller keeps them alive while installed.
ILyricTextRoutines* GetLyricTextRoutines();
void SetLyricTextRoutines(ILyricTextRoutines* pRoutines);

} // namespace tv
