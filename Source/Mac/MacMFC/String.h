#pragma once
// The framework's string: UTF-8 bytes behind a counted header, shared between
// copies and copied before the first write to a shared buffer. Lengths and
// indexes count bytes.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <compare>
#include <cstdarg>
#include <string>
#include <string_view>

class QString;

namespace tv {

// Header in front of every string buffer; the text follows it directly,
// with room for nAllocLength bytes and a terminating NUL.
struct CStringData {
    LONG nRefs;          // -1: the shared empty buffer, never counted or freed
    LONG nDataLength;    // bytes of text, without the terminator
    LONG nAllocLength;   // capacity in bytes, without the terminator

    char* data() { return reinterpret_cast<char*>(this + 1); }
};

class CString {
public:
    CString();
    CString(const CString& stringSrc);
    CString(CString&& stringSrc) noexcept;
    CString(const char* lpsz);                   // null gives the empty string
    CString(const char* lpch, int nLength);      // exactly nLength bytes, NULs included
    CString(char ch, int nRepeat);
    explicit CString(const std::string& str);    // up to the first NUL
    explicit CString(const QString& str);        // UTF-8, up to the first NUL
    explicit CString(const wchar_t* lpsz);
    ~CString();

    CString& operator=(const CString& stringSrc);
    CString& operator=(CString&& stringSrc) noexcept;
    CString& operator=(const char* lpsz);
    CString& operator=(char ch);

    CString& operator+=(const CString& string);
    CString& operator+=(const char* lpsz);
    CString& operator+=(char ch);
    void AppendChar(char ch);

    int GetLength() const { return Data()->nDataLength; }
    int GetAllocLength() const { return Data()->nAllocLength; }
    BOOL IsEmpty() const { return GetLength() == 0; }
    const char* GetString() const { return m_pchData; }
    operator const char*() const { return m_pchData; }
    // Index 0..length; the terminator may be read.
    char GetAt(int nIndex) const;
    char operator[](int nIndex) const { return GetAt(nIndex); }

    int CompareNoCase(const char* lpsz) const;

    int Find(char ch) const;
    int Find(char ch, int nStart) const;
    int Find(const char* lpszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* lpszCharSet) const;

    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(const char* lpszCharSet) const;
    CString SpanExcluding(const char* lpszCharSet) const;
    // The next token at or after iStart; iStart moves past it, or becomes -1
    // (with an empty result) when no token is left.
    CString Tokenize(const char* pszTokens, int& iStart) const;

    void SetAt(int nIndex, char ch);
    int Insert(int nIndex, const char* lpsz);
    int Delete(int nIndex, int nCount = 1);
    int Replace(char chOld, char chNew);
    int Replace(const char* lpszOld, const char* lpszNew);
    void Empty();
    void MakeLower();
    void MakeUpper();
    void TrimLeft();
    void TrimLeft(char chTarget);
    void TrimRight();
    int TrimRight(char chTarget);

    char* GetBuffer();
    char* GetBuffer(int nMinBufLength);
    char* GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);

    // Both forms turn every "\r" of the result into "\n".
    void Format(const char* lpszFormat, ...) __attribute__((format(printf, 2, 3)));
    void Format(UINT nFormatID, ...);
    void FormatV(const char* lpszFormat, va_list argList) __attribute__((format(printf, 2, 0)));
    BOOL LoadString(UINT nID);

    QString ToQString() const;
    std::string ToStdString() const;
    std::wstring ToStdWString() const;

    friend CString operator+(const CString& string1, const CString& string2);
    friend CString operator+(const CString& string, const char* lpsz);
    friend CString operator+(const char* lpsz, const CString& string);
    friend CString operator+(const CString& string, char ch);
    friend CString operator+(char ch, const CString& string);

    // Byte-wise over the stored text; a null C text counts as empty.
    friend bool operator==(const CString& string1, const CString& string2);
    friend bool operator==(const CString& string, const char* lpsz);
    friend std::strong_ordering operator<=>(const CString& string1, const CString& string2);
    friend std::strong_ordering operator<=>(const CString& string, const char* lpsz);

private:
    CStringData* Data() const { return reinterpret_cast<CStringData*>(m_pchData) - 1; }
    std::string_view View() const { return {m_pchData, static_cast<size_t>(GetLength())}; }
    bool PointsInto(const char* p) const;

    static CString Adopt(CStringData* pData);
    static CString Concat(const char* lpch1, int nLength1, const char* lpch2, int nLength2);

    void CopyBeforeWrite();
    void AssignCopy(int nLength, const char* lpch);
    void ConcatInPlace(int nLength, const char* lpch);
    void SetLength(int nLength);

    char* m_pchData;
};

// Case-insensitive by the C library's rule for 8-bit text (ASCII letters
// fold to lower case): < 0, 0 or > 0. A null text counts as empty.
int lstrcmpiA(const char* lpszString1, const char* lpszString2);

// The text of string resource nID, empty when it has none.
CString LoadResourceText(UINT nID);

} // namespace tv
