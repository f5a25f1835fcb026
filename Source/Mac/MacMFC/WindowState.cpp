/*
 * Reads and writes integers and rectangles in the application's profile, each addressed by one
 * string-table entry that holds section, key and default on lines of their own. Every public
 * function splits that entry anew and hands the section and key to the CWinApp that AfxGetApp
 * returns. Without an application the integer read still yields the default, while the other three
 * report FALSE. Nothing is kept between calls.
 */
#include "Mac/MacMFC/WindowState.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApp.h"

#include <cstdint>
#include <memory>

namespace tv {

namespace {

constexpr UINT STORED_RECT_BYTES = 8;

struct WindowStateDescriptor {
    CString strSection;
    CString strKey;
    CString strDefault;
};

// Cuts the text at its first line feed into the part before it and the
// rest; without one the whole text is both.
CString CutDescriptorLine(CString& strText)
{
    const int nBreak = strText.Find('\n');
    if (nBreak < 0)
        return strText;
    // Copied out first, because the next statement overwrites the text it is taken from.
    const CString strLine = strText.Left(nBreak);
    strText = strText.Mid(nBreak + 1);
    return strLine;
}

WindowStateDescriptor SplitDescriptor(UINT nDescriptorID)
{
    CString strText;
    strText.LoadString(nDescriptorID);
    WindowStateDescriptor descriptor;
    descriptor.strSection = CutDescriptorLine(strText);
    descriptor.strKey = CutDescriptorLine(strText);
    descriptor.strDefault = strText;
    return descriptor;
}

// Read from the last character back; a '-' negates what was read and ends
// it. Other characters are not checked; the sum wraps rather than overflows.
int DescriptorDefault(const CString& strDefault)
{
    uint32_t nSum = 0;
    uint32_t nWeight = 1;
    // For "-15" the 5 adds 5, the 1 adds 10 and the '-' returns -15. An empty text skips the loop
    // and gives 0.
    for (int i = strDefault.GetLength() - 1; i >= 0; --i) {
        const char ch = strDefault[i];
        if (ch == '-')
            return -static_cast<int>(nSum);
        nSum += nWeight * static_cast<uint32_t>(ch - '0');
        nWeight *= 10;
    }
    return static_cast<int>(nSum);
}

LONG StoredEdge(const BYTE* pBytes)
{
    // The bytes F6 FF combine to 0xFFF6, which the step through int16_t turns into -10, so
    // negative edges survive.
    return static_cast<int16_t>(static_cast<uint16_t>(pBytes[0] | pBytes[1] << 8));
}

} // namespace

int GetProfileIntById(UINT nDescriptorID)
{
    const WindowStateDescriptor descriptor = SplitDescriptor(nDescriptorID);
    const int nDefault = DescriptorDefault(descriptor.strDefault);
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr ? pApp->GetProfileInt(descriptor.strSection, descriptor.strKey, nDefault) : nDefault;
}

BOOL WriteProfileIntById(UINT nDescriptorID, int nValue)
{
    const WindowStateDescriptor descriptor = SplitDescriptor(nDescriptorID);
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->WriteProfileInt(descriptor.strSection, descriptor.strKey, nValue);
}

BOOL GetProfileRectById(UINT nDescriptorID, RECT* pRect)
{
    CWinApp* pApp = AfxGetApp();
    if (pRect == nullptr || pApp == nullptr)
        return FALSE;
    const WindowStateDescriptor descriptor = SplitDescriptor(nDescriptorID);
    BYTE* pData = nullptr;
    UINT nBytes = 0;
    const BOOL bStored = pApp->GetProfileBinary(descriptor.strSection, descriptor.strKey, &pData, &nBytes);
    // Owns the buffer before the result is tested, so both returns below free it.
    const std::unique_ptr<BYTE[]> data(pData);
    if (!bStored)
        return FALSE;
    BYTE bytes[STORED_RECT_BYTES] = {};
    // Bytes past the eighth are ignored.
    for (UINT i = 0; i < nBytes && i < STORED_RECT_BYTES; ++i)
        bytes[i] = pData[i];
    *pRect = RECT{StoredEdge(bytes), StoredEdge(bytes + 2), StoredEdge(bytes + 4), StoredEdge(bytes + 6)};
    return TRUE;
}

BOOL WriteProfileRectById(UINT nDescriptorID, const RECT& rect)
{
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return FALSE;
    const WindowStateDescriptor descriptor = SplitDescriptor(nDescriptorID);
    BYTE bytes[STORED_RECT_BYTES];
    const LONG edges[] = {rect.left, rect.top, rect.right, rect.bottom};
    for (int i = 0; i < 4; ++i) {
        // -10 is stored as F6 FF; 70000 does not fit and would be read back as 4464.
        const auto nEdge = static_cast<uint16_t>(edges[i]);
        bytes[2 * i] = static_cast<BYTE>(nEdge & 0xFF);
        bytes[2 * i + 1] = static_cast<BYTE>(nEdge >> 8);
    }
    return pApp->WriteProfileBinary(descriptor.strSection, descriptor.strKey, bytes, STORED_RECT_BYTES);
}

} // namespace tv
