/*
 * Cuts recognised lyric text into syllables and words and cleans out its shape marks. The free
 * functions do the work on plain strings, and the CLyricTextRoutines methods forward to them; the
 * tv:: prefix there keeps a method from calling itself.
 */
#include "Recognition/ocr/LyricText.h"

#include "Score/Measure.h"

#include <algorithm>
#include <cstring>

namespace tv {

void SplitLyricSyllables(tagLyricLineText& line)
{
    const CString& strText = line.strText;
    // "ab cd" gives 0, 3 and 5, so neighbouring offsets bound a piece together with its separator.
    line.offsets.assign(1, 0);
    for (int i = 0; i < strText.GetLength(); ++i) {
        if (strText[i] == ' ' || strText[i] == '|')
            line.offsets.push_back(i + 1);
    }
    line.offsets.push_back(strText.GetLength());
}

CString ReplaceShapeWildcards(const CString& strText, BOOL bToSpaces)
{
    CString strResult = strText;
    if (!bToSpaces) {
        for (const char* lpszMark : {"~", "@", "^", "*"})
            strResult.Replace(lpszMark, "");
        return strResult;
    }
    for (const char* lpszMark : {"~", "@", "^"})
        strResult.Replace(lpszMark, "*");
    // Triples go before pairs: "~@^" has become "***" here and ends as a single blank.
    strResult.Replace("***", "*");
    strResult.Replace("**", "*");
    strResult.Replace("*", " ");
    return strResult;
}

int NextWordEnd(const CString& strText, int nStart)
{
    const int nLength = strText.GetLength();
    nStart = std::max(nStart, 0);
    int e = -1;
    for (int i = nStart; i < nLength && e < 0; ++i) {
        // strchr also matches the terminating zero of its list, so a zero character is excluded
        // first.
        if (strText[i] != '\0' && std::strchr(" ,.-?!:\"_", strText[i]) != nullptr)
            e = i;
    }
    const int nOpen = strText.Find('(', nStart);
    if (nOpen >= 0 && (nOpen < e || e < 0) && (nOpen == 0 || strText[nOpen - 1] == ' '))
        e = nOpen;
    const int nClose = strText.Find(')', nStart);
    if (nClose >= 0 && (e < 0 || nClose < e)) {
        // The end of the text counts as a blank after the bracket.
        const char chAfter = nClose + 1 < nLength ? strText[nClose + 1] : ' ';
        if (chAfter == ' ' || chAfter == ',' || chAfter == '.')
            return nClose;
    }
    return e;
}

void CLyricTextRoutines::SplitLyricSyllables(tagLyricLineText& line) const
{
    tv::SplitLyricSyllables(line);
}

CString CLyricTextRoutines::ReplaceShapeWildcards(const CString& strText, BOOL bToSpaces) const
{
    return tv::ReplaceShapeWildcards(strText, bToSpaces);
}

} // namespace tv
