/*
 * Keeps text in heap buffers that several strings may share through a reference count, and copies
 * a buffer only before one of its holders changes it. A string holds just a pointer to the text;
 * the count, length and capacity stand in a header in front of it. Assignment and appending write
 * in place when the buffer is unshared and large enough, and otherwise fill a new buffer before
 * the old one is released. Empty strings start on one static buffer whose count of -1 marks it as
 * shared by all and owned by none. Formatting, searching, trimming and table lookup build on these
 * steps.
 */
#include "Mac/MacMFC/String.h"

#include "Mac/MacMFC/TextConversion.h"
#include "Mac/MacMFC/WinApi/Interlocked.h"
#include "Resources/StringTable.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <locale>
#include <new>
#include <strings.h>

namespace tv {

namespace {

// The same layout as an allocated buffer, header first and text straight after it, so code that
// steps between the two works on the empty buffer without a special case.
struct EmptyBuffer {
    CStringData header;
    char text[1];
};
static_assert(offsetof(EmptyBuffer, text) == sizeof(CStringData));

// Stands for every empty string; never written, counted or freed.
constinit EmptyBuffer g_emptyBuffer = {{-1, 0, 0}, {'\0'}};

CStringData* EmptyData()
{
    return &g_emptyBuffer.header;
}

// Other threads may change the count of a shared buffer at the same time.
LONG RefCount(CStringData* pData)
{
    return std::atomic_ref<LONG>(pData->nRefs).load();
}

// Lengths are added as long long and narrowed here, so a sum past INT_MAX throws instead of
// wrapping to a negative int.
int CheckedLength(long long nLength)
{
    if (nLength < 0 || nLength > INT_MAX)
        AfxThrowInvalidArgument();
    return static_cast<int>(nLength);
}

// Null counts as length 0, which is how the methods that take a C string treat null as empty text.
int SafeStrlen(const char* lpsz)
{
    return lpsz != nullptr ? CheckedLength(static_cast<long long>(std::strlen(lpsz))) : 0;
}

// A buffer of exactly nLength bytes with count 1 and that length.
CStringData* AllocData(int nLength)
{
    if (nLength < 0)
        AfxThrowInvalidArgument();
    // No zero-length block is ever allocated: length 0 gives the static buffer, so a caller must
    // not write to the result of a request for 0 bytes.
    if (nLength == 0)
        return EmptyData();
    // The extra byte holds the terminator and is not part of nAllocLength: a capacity of 5 has
    // text at 0 to 4 and the NUL at 5.
    void* block = ::operator new(sizeof(CStringData) + static_cast<size_t>(nLength) + 1);
    auto* pData = new (block) CStringData{1, nLength, nLength};
    pData->data()[nLength] = '\0';
    return pData;
}

CStringData* AllocCopy(const char* lpch, int nLength)
{
    if (nLength > 0 && lpch == nullptr)
        AfxThrowInvalidArgument();
    CStringData* pData = AllocData(nLength);
    if (nLength > 0)
        std::memcpy(pData->data(), lpch, static_cast<size_t>(nLength));
    return pData;
}

// Gives up one holder's count and frees the block when the last one goes. The static buffer is
// tested first, because its count must stay -1 and it did not come from operator new.
void ReleaseData(CStringData* pData)
{
    if (pData != EmptyData() && InterlockedDecrement(&pData->nRefs) <= 0)
        ::operator delete(pData);
}

int Offset(const char* p, const char* base)
{
    return static_cast<int>(p - base);
}

// The application title and the ids that never load are answered here; the
// string table gives every other text, also an empty one.
BOOL LoadTableText(CString& rString, UINT nID, CString (*pfnLoad)(UINT))
{
    // Handled before the lookup, so pfnLoad is not called for this id.
    if (nID == 128) {
        rString = "Tonvia 64";
        return TRUE;
    }
    // rString is left untouched here. Id 501 is not in the set and goes to the table.
    if (nID == 500 || (nID >= 502 && nID <= 507))
        return FALSE;
    rString = pfnLoad(nID);
    return TRUE;
}

} // namespace

// Takes over the count of 1 that AllocData set, without raising it; the empty buffer the result
// starts with needs no release.
CString CString::Adopt(CStringData* pData)
{
    CString result;
    result.m_pchData = pData->data();
    return result;
}

CString::CString()
    : m_pchData(EmptyData()->data())
{
}

CString::CString(const CString& stringSrc)
    : CString()
{
    CStringData* pSrc = stringSrc.Data();
    // Only the static buffer has a negative count. Its length is 0, so AllocCopy hands the same
    // static buffer back and nothing is counted.
    if (RefCount(pSrc) < 0) {
        m_pchData = AllocCopy(stringSrc.m_pchData, SafeStrlen(stringSrc.m_pchData))->data();
    } else {
        InterlockedIncrement(&pSrc->nRefs);
        m_pchData = stringSrc.m_pchData;
    }
}

CString::CString(CString&& stringSrc) noexcept
    : m_pchData(stringSrc.m_pchData)
{
    // The count moves with the pointer. The source must let go of the buffer, or its destructor
    // would release it a second time.
    stringSrc.m_pchData = EmptyData()->data();
}

CString::CString(const char* lpsz)
    : CString(lpsz, SafeStrlen(lpsz))
{
}

CString::CString(const char* lpch, int nLength)
    : m_pchData(AllocCopy(lpch, nLength)->data())
{
}

// A negative repeat count gives the empty string; memset then covers 0 bytes and leaves the static
// buffer alone.
CString::CString(char ch, int nRepeat)
    : m_pchData(AllocData(std::max(nRepeat, 0))->data())
{
    std::memset(m_pchData, ch, static_cast<size_t>(GetLength()));
}

// Goes through the C string, so the text ends at the first NUL byte even when str is longer.
CString::CString(const std::string& str)
    : CString(str.c_str())
{
}

// Text is stored as UTF-8, so lengths and indexes count bytes, not characters. The temporary byte
// array lives until the delegated constructor has copied it.
CString::CString(const QString& str)
    : CString(str.toUtf8().constData())
{
}

CString::CString(const wchar_t* lpsz)
    : CString()
{
    if (lpsz != nullptr)
        *this = CString(QString::fromWCharArray(lpsz));
}

CString::~CString()
{
    ReleaseData(Data());
}

CString& CString::operator=(const CString& stringSrc)
{
    // Also true for two strings that share one buffer, where the text is already the same.
    if (m_pchData == stringSrc.m_pchData)
        return *this;
    CStringData* pSrc = stringSrc.Data();
    if (RefCount(pSrc) < 0) {
        // Only the empty buffer: an owned buffer is kept, with length 0.
        AssignCopy(pSrc->nDataLength, stringSrc.m_pchData);
    } else {
        InterlockedIncrement(&pSrc->nRefs);
        ReleaseData(Data());
        m_pchData = stringSrc.m_pchData;
    }
    return *this;
}

CString& CString::operator=(CString&& stringSrc) noexcept
{
    // When both strings share a buffer nothing moves, and the source keeps its text.
    if (m_pchData == stringSrc.m_pchData)
        return *this;
    if (RefCount(stringSrc.Data()) < 0) {
        AssignCopy(0, stringSrc.m_pchData);   // never allocates for 0 bytes
    } else {
        ReleaseData(Data());
        m_pchData = stringSrc.m_pchData;
        stringSrc.m_pchData = EmptyData()->data();
    }
    return *this;
}

CString& CString::operator=(const char* lpsz)
{
    AssignCopy(SafeStrlen(lpsz), lpsz);
    return *this;
}

CString& CString::operator=(char ch)
{
    AssignCopy(1, &ch);
    return *this;
}

// std::less_equal orders pointers even when they belong to unrelated blocks, which plain
// comparison does not promise. The terminator's place counts as inside.
bool CString::PointsInto(const char* p) const
{
    std::less_equal<const char*> le;
    return le(m_pchData, p) && le(p, m_pchData + GetAllocLength());
}

// Sets the length and the terminator together. The caller must hold the buffer alone and keep
// nLength within its capacity; neither is checked here.
void CString::SetLength(int nLength)
{
    if (Data() == EmptyData())
        return;   // length 0 already, and the shared buffer is never written
    Data()->nDataLength = nLength;
    m_pchData[nLength] = '\0';
}

// Must run before any write into the text. The copy is exactly as long as the text, so spare
// capacity of a shared buffer is not carried over. The static buffer passes with its count of -1,
// which is harmless only while callers write no bytes at length 0.
void CString::CopyBeforeWrite()
{
    CStringData* pData = Data();
    if (RefCount(pData) <= 1)
        return;
    CStringData* pNew = AllocCopy(m_pchData, pData->nDataLength);
    ReleaseData(pData);
    m_pchData = pNew->data();
}

// The source may lie inside this string's own buffer, so a new buffer is
// filled before the old one is released.
void CString::AssignCopy(int nLength, const char* lpch)
{
    CStringData* pData = Data();
    if (RefCount(pData) > 1 || pData->nAllocLength < nLength) {
        CStringData* pNew = AllocCopy(lpch, nLength);
        ReleaseData(pData);
        m_pchData = pNew->data();
    } else {
        // memmove, because the source may overlap the target, as when a string is assigned a tail
        // of its own text.
        if (nLength > 0)
            std::memmove(m_pchData, lpch, static_cast<size_t>(nLength));
        SetLength(nLength);
    }
}

// Appends in place when the buffer is unshared and has room: "abc" with capacity 10 plus "de"
// writes at index 3 and sets length 5. Otherwise Concat makes a buffer of exactly the joined size,
// so a series of appends allocates each time unless GetBuffer reserved room before.
void CString::ConcatInPlace(int nLength, const char* lpch)
{
    if (nLength == 0)
        return;
    CStringData* pData = Data();
    const int nOldLength = pData->nDataLength;
    const int nNewLength = CheckedLength(static_cast<long long>(nOldLength) + nLength);
    if (RefCount(pData) <= 1 && nNewLength <= pData->nAllocLength) {
        std::memmove(m_pchData + nOldLength, lpch, static_cast<size_t>(nLength));
        SetLength(nNewLength);
    } else {
        *this = Concat(m_pchData, nOldLength, lpch, nLength);
    }
}

CString CString::Concat(const char* lpch1, int nLength1, const char* lpch2, int nLength2)
{
    CString result = Adopt(AllocData(CheckedLength(static_cast<long long>(nLength1) + nLength2)));
    if (nLength1 > 0)
        std::memcpy(result.m_pchData, lpch1, static_cast<size_t>(nLength1));
    if (nLength2 > 0)
        std::memcpy(result.m_pchData + nLength1, lpch2, static_cast<size_t>(nLength2));
    return result;
}

CString operator+(const CString& string1, const CString& string2)
{
    return CString::Concat(string1.m_pchData, string1.GetLength(), string2.m_pchData, string2.GetLength());
}

CString operator+(const CString& string, const char* lpsz)
{
    return CString::Concat(string.m_pchData, string.GetLength(), lpsz, SafeStrlen(lpsz));
}

CString operator+(const char* lpsz, const CString& string)
{
    return CString::Concat(lpsz, SafeStrlen(lpsz), string.m_pchData, string.GetLength());
}

CString operator+(const CString& string, char ch)
{
    return CString::Concat(string.m_pchData, string.GetLength(), &ch, 1);
}

CString operator+(char ch, const CString& string)
{
    return CString::Concat(&ch, 1, string.m_pchData, string.GetLength());
}

CString& CString::operator+=(const CString& string)
{
    ConcatInPlace(string.GetLength(), string.m_pchData);
    return *this;
}

CString& CString::operator+=(const char* lpsz)
{
    ConcatInPlace(SafeStrlen(lpsz), lpsz);
    return *this;
}

CString& CString::operator+=(char ch)
{
    ConcatInPlace(1, &ch);
    return *this;
}

// GetBuffer both unshares the buffer and makes room for one more byte; the INT_MAX test must come
// first, since nOldLength + 1 would overflow.
void CString::AppendChar(char ch)
{
    const int nOldLength = GetLength();
    if (nOldLength == INT_MAX)
        AfxThrowInvalidArgument();
    char* pBuffer = GetBuffer(nOldLength + 1);
    pBuffer[nOldLength] = ch;
    SetLength(nOldLength + 1);
}

char CString::GetAt(int nIndex) const
{
    // An index equal to the length is allowed and reads the terminator; SetAt refuses it.
    if (nIndex < 0 || nIndex > GetLength())
        AfxThrowInvalidArgument();
    return m_pchData[nIndex];
}

bool operator==(const CString& string1, const CString& string2)
{
    return string1.View() == string2.View();
}

bool operator==(const CString& string, const char* lpsz)
{
    return string.View() == std::string_view(lpsz != nullptr ? lpsz : "");
}

std::strong_ordering operator<=>(const CString& string1, const CString& string2)
{
    return string1.View() <=> string2.View();
}

std::strong_ordering operator<=>(const CString& string, const char* lpsz)
{
    return string.View() <=> std::string_view(lpsz != nullptr ? lpsz : "");
}

int CString::CompareNoCase(const char* lpsz) const
{
    return lstrcmpiA(m_pchData, lpsz);
}

// The C search stops at the first NUL byte, so text behind an embedded NUL is not found. Searching
// for NUL itself gives that byte's index, or the length if there is none inside.
int CString::Find(char ch) const
{
    const char* p = std::strchr(m_pchData, ch);
    return p != nullptr ? Offset(p, m_pchData) : -1;
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0 || nStart >= GetLength())
        return -1;
    const char* p = std::strchr(m_pchData + nStart, ch);
    return p != nullptr ? Offset(p, m_pchData) : -1;
}

int CString::Find(const char* lpszSub, int nStart) const
{
    // A start equal to the length is accepted, unlike in the search for a character: an empty
    // lpszSub is found there, so in "abc" from 3 the result is 3.
    if (lpszSub == nullptr || nStart < 0 || nStart > GetLength())
        return -1;
    const char* p = std::strstr(m_pchData + nStart, lpszSub);
    return p != nullptr ? Offset(p, m_pchData) : -1;
}

int CString::ReverseFind(char ch) const
{
    const char* p = std::strrchr(m_pchData, ch);
    return p != nullptr ? Offset(p, m_pchData) : -1;
}

int CString::FindOneOf(const char* lpszCharSet) const
{
    if (lpszCharSet == nullptr)
        return -1;
    const char* p = std::strpbrk(m_pchData, lpszCharSet);
    return p != nullptr ? Offset(p, m_pchData) : -1;
}

CString CString::Left(int nCount) const
{
    return CString(m_pchData, std::clamp(nCount, 0, GetLength()));
}

CString CString::Mid(int nFirst) const
{
    nFirst = std::max(nFirst, 0);
    if (nFirst >= GetLength())
        return CString();
    return CString(m_pchData + nFirst, GetLength() - nFirst);
}

// A negative start becomes 0 without shortening the count: Mid(-2, 3) of "abcdef" is "abc". The
// count is limited to what is left after nFirst, so a huge one cannot overflow.
CString CString::Mid(int nFirst, int nCount) const
{
    nFirst = std::max(nFirst, 0);
    if (nFirst >= GetLength())
        return CString();
    return CString(m_pchData + nFirst, std::clamp(nCount, 0, GetLength() - nFirst));
}

CString CString::Right(int nCount) const
{
    nCount = std::clamp(nCount, 0, GetLength());
    return CString(m_pchData + GetLength() - nCount, nCount);
}

// A null set acts as an empty one: nothing is included here, while SpanExcluding then returns the
// text up to its first NUL.
CString CString::SpanIncluding(const char* lpszCharSet) const
{
    return Left(static_cast<int>(std::strspn(m_pchData, lpszCharSet != nullptr ? lpszCharSet : "")));
}

CString CString::SpanExcluding(const char* lpszCharSet) const
{
    return Left(static_cast<int>(std::strcspn(m_pchData, lpszCharSet != nullptr ? lpszCharSet : "")));
}

// Skips leading delimiters, returns the next token and sets iStart behind the delimiter that ended
// it. With "a,,b" and ",": from 0 comes "a" and iStart 2, then "b" and iStart 5, then an empty
// string and iStart -1. Empty tokens are therefore not reported. Null delimiters return the whole
// text and leave iStart as it was.
CString CString::Tokenize(const char* pszTokens, int& iStart) const
{
    if (pszTokens == nullptr)
        return *this;
    // A negative position is taken as the end a previous call reported.
    if (iStart >= 0 && iStart < GetLength()) {
        const char* pToken = m_pchData + iStart;
        pToken += std::strspn(pToken, pszTokens);
        if (pToken < m_pchData + GetLength()) {
            const int nLength = static_cast<int>(std::strcspn(pToken, pszTokens));
            iStart = Offset(pToken, m_pchData) + nLength + 1;
            return CString(pToken, nLength);
        }
    }
    iStart = -1;
    return CString();
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex < 0 || nIndex >= GetLength())
        AfxThrowInvalidArgument();
    CopyBeforeWrite();
    m_pchData[nIndex] = ch;
}

int CString::Insert(int nIndex, const char* lpsz)
{
    const int nOldLength = GetLength();
    const int nInsertLength = SafeStrlen(lpsz);
    if (nInsertLength == 0)
        return nOldLength;
    nIndex = std::clamp(nIndex, 0, nOldLength);
    const int nNewLength = CheckedLength(static_cast<long long>(nOldLength) + nInsertLength);
    CStringData* pData = Data();
    // A text from this buffer also forces a new one, because shifting the tail in place could
    // overwrite it before it is copied.
    if (RefCount(pData) > 1 || pData->nAllocLength < nNewLength || PointsInto(lpsz)) {
        CString result = Adopt(AllocData(nNewLength));
        std::memcpy(result.m_pchData, m_pchData, static_cast<size_t>(nIndex));
        std::memcpy(result.m_pchData + nIndex, lpsz, static_cast<size_t>(nInsertLength));
        std::memcpy(result.m_pchData + nIndex + nInsertLength, m_pchData + nIndex,
                    static_cast<size_t>(nOldLength - nIndex));
        *this = std::move(result);
    } else {
        // Opens the gap from the old tail, then fills it: "XY" into "abcd" at 2 moves "cd" to
        // index 4, writes at 2 and sets length 6. The terminator is not moved; SetLength writes
        // it.
        std::memmove(m_pchData + nIndex + nInsertLength, m_pchData + nIndex,
                     static_cast<size_t>(nOldLength - nIndex));
        std::memcpy(m_pchData + nIndex, lpsz, static_cast<size_t>(nInsertLength));
        SetLength(nNewLength);
    }
    return nNewLength;
}

int CString::Delete(int nIndex, int nCount)
{
    nIndex = std::max(nIndex, 0);
    const int nOldLength = GetLength();
    if (nCount > 0 && nIndex < nOldLength) {
        // Limits the count to the bytes after nIndex, so INT_MAX can be passed to cut off the
        // rest.
        nCount = std::min(nCount, nOldLength - nIndex);
        CopyBeforeWrite();
        std::memmove(m_pchData + nIndex, m_pchData + nIndex + nCount,
                     static_cast<size_t>(nOldLength - nIndex - nCount));
        SetLength(nOldLength - nCount);
    }
    return nOldLength;
}

int CString::Replace(char chOld, char chNew)
{
    if (chOld == chNew)
        return 0;
    const int nLength = GetLength();
    int nCount = 0;
    for (int i = 0; i < nLength; ++i) {
        if (m_pchData[i] == chOld) {
            // The copy waits for the first match, so a shared buffer without chOld stays shared.
            // m_pchData is read afresh each time because the copy changes it.
            if (nCount++ == 0)
                CopyBeforeWrite();
            m_pchData[i] = chNew;
        }
    }
    return nCount;
}

// Counts the matches first, so that the buffer grows at most once, then replaces from left to
// right. "aXbX" with "X" to "12" has 2 matches and a new length of 4 + (2 - 1) * 2 = 6; the length
// runs 4, 5, 6. It moves in one direction only, so a buffer that holds both the old and the final
// length holds every step.
int CString::Replace(const char* lpszOld, const char* lpszNew)
{
    const int nSourceLength = SafeStrlen(lpszOld);
    if (nSourceLength == 0)
        return 0;
    // Either text may lie inside this buffer, which the steps below move.
    const std::string oldText(lpszOld, static_cast<size_t>(nSourceLength));
    const std::string newText(lpszNew != nullptr ? lpszNew : "");
    const int nReplacementLength = CheckedLength(static_cast<long long>(newText.size()));

    // Text after a NUL byte is searched too, segment by segment.
    int nCount = 0;
    const char* pEnd = m_pchData + GetLength();
    for (const char* pStart = m_pchData; pStart < pEnd; pStart += std::strlen(pStart) + 1) {
        const char* pTarget;
        while ((pTarget = std::strstr(pStart, oldText.c_str())) != nullptr) {
            ++nCount;
            pStart = pTarget + nSourceLength;
        }
    }
    if (nCount == 0)
        return 0;

    CopyBeforeWrite();
    int nLength = GetLength();
    const int nNewLength = CheckedLength(
        nLength + static_cast<long long>(nReplacementLength - nSourceLength) * nCount);
    if (GetAllocLength() < nNewLength) {
        CString grown = Adopt(AllocData(nNewLength));
        std::memcpy(grown.m_pchData, m_pchData, static_cast<size_t>(nLength));
        grown.SetLength(nLength);
        *this = std::move(grown);
    }

    char* pStart = m_pchData;
    char* pLast = m_pchData + nLength;
    while (pStart < pLast) {
        char* pTarget;
        while ((pTarget = std::strstr(pStart, oldText.c_str())) != nullptr) {
            // Bytes behind the match, including any after an embedded NUL; for the first match in
            // "aXbX" that is 4 - (1 + 1) = 2.
            const int nBalance = nLength - (Offset(pTarget, m_pchData) + nSourceLength);
            std::memmove(pTarget + nReplacementLength, pTarget + nSourceLength, static_cast<size_t>(nBalance));
            std::memcpy(pTarget, newText.data(), static_cast<size_t>(nReplacementLength));
            // Continues behind the inserted text, so a replacement that contains the old text is
            // not searched again and the loop ends.
            pStart = pTarget + nReplacementLength;
            nLength += nReplacementLength - nSourceLength;
            // The move leaves out the terminator, and the next strstr needs it at the new end.
            m_pchData[nLength] = '\0';
            pLast = m_pchData + nLength;
        }
        pStart += std::strlen(pStart) + 1;
    }
    SetLength(nNewLength);
    return nCount;
}

// Gives the buffer up, whereas assigning an empty text to an unshared string keeps its capacity.
void CString::Empty()
{
    ReleaseData(Data());
    m_pchData = EmptyData()->data();
}

// Converts byte by byte with the global C++ locale, so the length never changes.
void CString::MakeLower()
{
    CopyBeforeWrite();
    if (!IsEmpty())
        std::use_facet<std::ctype<char>>(std::locale()).tolower(m_pchData, m_pchData + GetLength());
}

void CString::MakeUpper()
{
    CopyBeforeWrite();
    if (!IsEmpty())
        std::use_facet<std::ctype<char>>(std::locale()).toupper(m_pchData, m_pchData + GetLength());
}

namespace {

bool IsSpace(char ch)
{
    // The cast is needed because isspace is undefined for negative values other than EOF, and
    // UTF-8 bytes from 0x80 up are negative where char is signed.
    return std::isspace(static_cast<unsigned char>(ch)) != 0;
}

} // namespace

void CString::TrimLeft()
{
    CopyBeforeWrite();
    char* const pEnd = m_pchData + GetLength();
    const int nRemoved = Offset(std::find_if_not(m_pchData, pEnd, IsSpace), m_pchData);
    if (nRemoved > 0)
        Delete(0, nRemoved);
}

void CString::TrimLeft(char chTarget)
{
    CopyBeforeWrite();
    char* const pEnd = m_pchData + GetLength();
    const int nRemoved = Offset(std::find_if(m_pchData, pEnd, [chTarget](char ch) { return ch != chTarget; }),
                                m_pchData);
    if (nRemoved > 0)
        Delete(0, nRemoved);
}

void CString::TrimRight()
{
    CopyBeforeWrite();
    int nLength = GetLength();
    while (nLength > 0 && IsSpace(m_pchData[nLength - 1]))
        --nLength;
    if (nLength < GetLength())
        SetLength(nLength);
}

// Returns the new length, or 0 when nothing was cut: "7.500" without its trailing '0' bytes
// becomes "7.5" and gives 3. Text made up only of chTarget also gives 0.
int CString::TrimRight(char chTarget)
{
    CopyBeforeWrite();
    int nLength = GetLength();
    while (nLength > 0 && m_pchData[nLength - 1] == chTarget)
        --nLength;
    if (nLength == GetLength())
        return 0;
    SetLength(nLength);
    return nLength;
}

char* CString::GetBuffer()
{
    return GetBuffer(GetLength());
}

// Makes the buffer unshared with room for at least nMinBufLength bytes and keeps text and length.
// After writing, the caller sets the length with ReleaseBuffer. An empty string asked for 0 bytes
// may return the static buffer, which must not be written.
char* CString::GetBuffer(int nMinBufLength)
{
    CStringData* pData = Data();
    if (RefCount(pData) > 1 || pData->nAllocLength < nMinBufLength) {
        const int nLength = pData->nDataLength;
        CString grown = Adopt(AllocData(std::max(nMinBufLength, nLength)));
        std::memcpy(grown.m_pchData, m_pchData, static_cast<size_t>(nLength));
        grown.SetLength(nLength);
        *this = std::move(grown);
    }
    return m_pchData;
}

// When the string grows, the bytes behind the old text are undefined until the caller writes them.
char* CString::GetBufferSetLength(int nNewLength)
{
    if (nNewLength < 0)
        AfxThrowInvalidArgument();
    GetBuffer(nNewLength);
    SetLength(nNewLength);
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength)
{
    // If the string was copied since GetBuffer, this keeps only the bytes within the old length,
    // so take no copy between the two calls.
    CopyBeforeWrite();
    // The writer may have filled the terminator's place too.
    if (nNewLength == -1)
        nNewLength = static_cast<int>(strnlen(m_pchData, static_cast<size_t>(GetAllocLength())));
    if (nNewLength < 0 || nNewLength > GetAllocLength())
        AfxThrowInvalidArgument();
    SetLength(nNewLength);
}

void CString::Format(const char* lpszFormat, ...)
{
    va_list argList;
    va_start(argList, lpszFormat);
    FormatV(lpszFormat, argList);
    va_end(argList);
    // Runs on the finished text, so carriage returns that came from the arguments are changed as
    // well.
    Replace("\r", "\n");
}

void CString::Format(UINT nFormatID, ...)
{
    CString format;
    // For an id that does not load, format stays empty and FormatV empties this string.
    LoadTableText(format, nFormatID, LoadFormatStringResource);
    va_list argList;
    va_start(argList, nFormatID);
    FormatV(format, argList);
    va_end(argList);
    Replace("\r", "\n");
}

// Measured first, then formatted into a buffer of exactly that size, so the
// arguments may also come from this string.
void CString::FormatV(const char* lpszFormat, va_list argList)
{
    int nLength = -1;
    if (lpszFormat != nullptr) {
        va_list measureList;
        // Measuring uses up an argument list, so it works on a copy and leaves argList for the
        // second pass.
        va_copy(measureList, argList);
        nLength = std::vsnprintf(nullptr, 0, lpszFormat, measureList);
        va_end(measureList);
    }
    if (nLength <= 0) {
        Empty();   // also for a format the C library rejects
        return;
    }
    CString result = Adopt(AllocData(nLength));
    // The size passed includes the terminator, for which AllocData keeps its extra byte; with
    // nLength alone the last character would be cut.
    std::vsnprintf(result.m_pchData, static_cast<size_t>(nLength) + 1, lpszFormat, argList);
    *this = std::move(result);
}

BOOL CString::LoadString(UINT nID)
{
    return LoadTableText(*this, nID, LoadStringResource);
}

// The load result is dropped: an id that does not load gives an empty string.
CString LoadResourceText(UINT nID)
{
    CString strText;
    strText.LoadString(nID);
    return strText;
}

QString CString::ToQString() const
{
    // Passes the stored length, so embedded NUL bytes are kept; ToStdString and ToStdWString stop
    // at the first one.
    return QString::fromUtf8(m_pchData, GetLength());
}

std::string CString::ToStdString() const
{
    return std::string(m_pchData);
}

std::wstring CString::ToStdWString() const
{
    return Utf8ToWide(ToStdString());
}

// Null compares as empty text on either side, since strcasecmp itself must not be given null.
int lstrcmpiA(const char* lpszString1, const char* lpszString2)
{
    return strcasecmp(lpszString1 != nullptr ? lpszString1 : "", lpszString2 != nullptr ? lpszString2 : "");
}

} // namespace tv
