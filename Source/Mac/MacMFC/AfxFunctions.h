#pragma once
// The framework's free functions.

#include "Mac/MacMFC/String.h"

namespace tv {

// Fills the placeholders %1..%9 and %A..%Z of the format with the texts
// 0..34; a placeholder beyond the count becomes '?', a null text nothing.
void AfxFormatStrings(CString& rString, const char* lpszFormat, const char* const* rglpsz, int nString);
// The string of the id with its placeholders filled; the target is left as
// it was when the string does not load.
void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2);
// The sub-string of the given index between separators; false (and an empty
// target) when the text has fewer parts, false and no change for a null text.
BOOL AfxExtractSubString(CString& rString, const char* lpszFullString, int iSubString, char chSep = '\n');
// The path made absolute against the current folder, with "." and ".."
// resolved, into a buffer of MAX_PATH bytes. FALSE, with the buffer left as
// it was, when the path cannot be resolved or its absolute form does not
// fit (a cut path would name another file).
BOOL AfxFullPath(char* lpszPathOut, const char* lpszFileIn);

} // namespace tv
