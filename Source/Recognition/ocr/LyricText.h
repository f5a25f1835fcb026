#pragma once
// The text routines of the OCR word list that the score's lyric correction
// uses, and their installation in the score model.

#include "Mac/MacMFC/String.h"
#include "Score/LyricCorrection.h"

namespace tv {

// The offsets 0, then one past every blank or '|', then the text's length.
void SplitLyricSyllables(tagLyricLineText& line);
// The shape marks '~', '@', '^' and '*' removed; with bToSpaces they become
// '*' instead, runs of '*' shrink to one and that one becomes a blank.
// '$' stays in both cases.
CString ReplaceShapeWildcards(const CString& strText, BOOL bToSpaces);
// Where the word from nStart ends: the first blank or punctuation mark
// (,.-?!:"_), an opening bracket at nStart after a blank or at the text's
// start, or an earlier closing bracket that ends the text or stands before a
// blank, ',' or '.'; -1 when the word runs to the end.
int NextWordEnd(const CString& strText, int nStart);

class CLyricTextRoutines : public ILyricTextRoutines {
public:
    void SplitLyricSyllables(tagLyricLineText& line) const override;
    CString ReplaceShapeWildcards(const CString& strText, BOOL bToSpaces) const override;
};

} // namespace tv
