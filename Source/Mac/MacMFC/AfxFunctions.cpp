#include "Mac/MacMFC/AfxFunctions.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace tv {

namespace {

// The text index a placeholder character names, or -1 when '%' followed by
// the character is ordinary text.
int PlaceholderIndex(char ch)
{
    if (ch >= '1' && ch <= '9')
        return ch - '1';
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A' + 9;
    return -1;
}

} // namespace

void AfxFormatStrings(CString& rString, const char* lpszFormat, const char* const* rglpsz, int nString)
{
    if (lpszFormat == nullptr)
        lpszFormat = "";
    if (rglpsz == nullptr || nString < 0)
        nString = 0;

    long long nTotal = 0;
    for (const char* pch = lpszFormat; *pch != '\0'; ++pch) {
        const int i = pch[0] == '%' ? PlaceholderIndex(pch[1]) : -1;
        if (i < 0) {
            ++nTotal;
            continue;
        }
        ++pch;
        if (i >= nString)
            ++nTotal;
        else if (rglpsz[i] != nullptr)
            nTotal += static_cast<long long>(std::strlen(rglpsz[i]));
    }
    if (nTotal > INT_MAX)
        AfxThrowInvalidArgument();

    // Built apart from the target, as the texts may come from it.
    CString result;
    char* const pStart = result.GetBuffer(static_cast<int>(nTotal));
    char* pOut = pStart;
    for (const char* pch = lpszFormat; *pch != '\0'; ++pch) {
        const int i = pch[0] == '%' ? PlaceholderIndex(pch[1]) : -1;
        if (i < 0) {
            *pOut++ = *pch;
            continue;
        }
        ++pch;
        if (i >= nString) {
            *pOut++ = '?';
        } else if (rglpsz[i] != nullptr) {
            const size_t nLength = std::strlen(rglpsz[i]);
            std::memcpy(pOut, rglpsz[i], nLength);
            pOut += nLength;
        }
    }
    result.ReleaseBuffer(static_cast<int>(pOut - pStart));
    rString = result;
}

void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1)
{
    CString format;
    if (format.LoadString(nIDS))
        AfxFormatStrings(rString, format, &lpsz1, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2)
{
    CString format;
    const char* texts[] = {lpsz1, lpsz2};
    if (format.LoadString(nIDS))
        AfxFormatStrings(rString, format, texts, 2);
}

BOOL AfxExtractSubString(CString& rString, const char* lpszFullString, int iSubString, char chSep)
{
    if (lpszFullString == nullptr)
        return FALSE;
    const char* pStart = lpszFullString;
    const char* const pEnd = pStart + std::strlen(pStart);
    auto nextSeparator = [&]() {
        return static_cast<const char*>(std::memchr(pStart, chSep, static_cast<size_t>(pEnd - pStart)));
    };
    if (iSubString < 0) {
        rString.Empty();   // no such part, like an index beyond the last
        return FALSE;
    }
    for (int i = 0; i < iSubString; ++i) {
        const char* pSeparator = nextSeparator();
        if (pSeparator == nullptr) {
            rString.Empty();
            return FALSE;
        }
        pStart = pSeparator + 1;
    }
    const char* pSeparator = nextSeparator();
    rString = CString(pStart, static_cast<int>((pSeparator != nullptr ? pSeparator : pEnd) - pStart));
    return TRUE;
}

BOOL AfxFullPath(char* lpszPathOut, const char* lpszFileIn)
{
    if (lpszPathOut == nullptr || lpszFileIn == nullptr)
        return FALSE;
    std::error_code error;
    // Paths are UTF-8 bytes, passed to the file system unconverted.
    const std::filesystem::path absolute = std::filesystem::absolute(std::string(lpszFileIn), error);
    if (error)
        return FALSE;
    const std::string full = absolute.lexically_normal().native();
    if (full.size() >= static_cast<size_t>(MAX_PATH))
        return FALSE;
    std::memcpy(lpszPathOut, full.c_str(), full.size() + 1);
    return TRUE;
}

} // namespace tv
