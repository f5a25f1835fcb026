/*
 * Implements each memory handle as a pointer to a small heap record that owns a separate malloc
 * buffer and knows its size. Resizing changes the buffer inside the record, so the handle stays
 * valid until GlobalFree deletes both.
 */
#include "Mac/MacMFC/WinApi/GlobalMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace tv {

struct GlobalMemoryBlock {
    void* pData;
    uint64_t nSize;
};

HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes)
{
    auto* pBlock = new (std::nothrow) GlobalMemoryBlock{nullptr, dwBytes};
    if (pBlock == nullptr)
        return nullptr;
    // A block of size 0 is a valid handle without a buffer, so GlobalLock answers null for it.
    if (dwBytes != 0) {
        pBlock->pData = (uFlags & GMEM_ZEROINIT) ? std::calloc(dwBytes, 1) : std::malloc(dwBytes);
        if (pBlock->pData == nullptr) {
            delete pBlock;
            return nullptr;
        }
    }
    return pBlock;
}

void* GlobalLock(HGLOBAL hMem)
{
    return hMem ? hMem->pData : nullptr;
}

BOOL GlobalUnlock(HGLOBAL)
{
    return 0;
}

DWORD GlobalSize(HGLOBAL hMem)
{
    if (hMem == nullptr)
        return 0;
    return static_cast<DWORD>(std::min<uint64_t>(hMem->nSize, std::numeric_limits<DWORD>::max()));
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, size_t dwBytes, UINT uFlags)
{
    if (hMem == nullptr)
        return nullptr;
    if (hMem->nSize == dwBytes)
        return hMem;
    // Handled apart because realloc with size 0 does not behave the same everywhere.
    if (dwBytes == 0) {
        std::free(hMem->pData);
        hMem->pData = nullptr;
        hMem->nSize = 0;
        return hMem;
    }
    // The buffer may move here, so a pointer from an earlier GlobalLock must be fetched again
    // afterwards.
    void* pData = std::realloc(hMem->pData, dwBytes);
    if (pData == nullptr)
        return nullptr;
    // nSize still holds the old size here: growing from 4 to 10 bytes clears bytes 4 to 9.
    if ((uFlags & GMEM_ZEROINIT) && dwBytes > hMem->nSize)
        std::memset(static_cast<char*>(pData) + hMem->nSize, 0, dwBytes - hMem->nSize);
    hMem->pData = pData;
    hMem->nSize = dwBytes;
    return hMem;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    if (hMem != nullptr) {
        std::free(hMem->pData);
        delete hMem;
    }
    return nullptr;
}

void CopyMemory(void* pDestination, const void* pSource, size_t nLength)
{
    // memcpy must not get null pointers even for length 0, so the test lets empty copies pass
    // them.
    if (nLength != 0)
        std::memcpy(pDestination, pSource, nLength);
}

void ZeroMemory(void* pDestination, size_t nLength)
{
    if (nLength != 0)
        std::memset(pDestination, 0, nLength);
}

BOOL CopyRect(RECT* lprcDst, const RECT* lprcSrc)
{
    if (lprcDst == nullptr || lprcSrc == nullptr)
        return FALSE;
    *lprcDst = *lprcSrc;
    return TRUE;
}

} // namespace tv
