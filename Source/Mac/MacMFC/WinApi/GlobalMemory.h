#pragma once
// Global-memory blocks: a data pointer and a 64-bit size behind a handle.
// The data never moves while the block exists, so locking is only a read
// of the pointer. Blocks may be used from any thread, one at a time each.

#include "Mac/MacMFC/WinApi/WinDef.h"

namespace tv {

struct GlobalMemoryBlock;
using HGLOBAL = GlobalMemoryBlock*;

constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;

// A new block of the size, zero-filled with GMEM_ZEROINIT (other flags are
// ignored); null when memory runs out.
HGLOBAL GlobalAlloc(UINT uFlags, size_t dwBytes);
// The block's data; null for a null block.
void* GlobalLock(HGLOBAL hMem);
// Does nothing; 0.
BOOL GlobalUnlock(HGLOBAL hMem);
// The block's size, saturated at 0xFFFFFFFF; 0 for a null block.
DWORD GlobalSize(HGLOBAL hMem);
// Resizes the block's data, keeping the bytes up to the smaller size and
// zero-filling growth with GMEM_ZEROINIT. Answers the same handle; null,
// with the block untouched, for a null block or when memory runs out.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, size_t dwBytes, UINT uFlags);
// Frees the data and the block; answers null.
HGLOBAL GlobalFree(HGLOBAL hMem);

void CopyMemory(void* pDestination, const void* pSource, size_t nLength);
void ZeroMemory(void* pDestination, size_t nLength);
// Copies the four edges; FALSE when either rectangle is null.
BOOL CopyRect(RECT* lprcDst, const RECT* lprcSrc);

} // namespace tv
