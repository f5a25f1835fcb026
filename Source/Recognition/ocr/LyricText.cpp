#include "Recognition/ocr/LyricText.h"

#include "Score/Measure.h"

namespace tv {

void SplitLyricSyllables(tagLyricLineText& line)
{
    const CString& strText = line.strText;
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
    strResult.Replace("***", "*");
    strResult.Replace("**", "*");
    strResult.Replace("*", " ");
    return strResult;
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
