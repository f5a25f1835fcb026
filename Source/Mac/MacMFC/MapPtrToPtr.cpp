/*
 * Holds the one instantiation of the pointer map that its header declares extern.
 */
#include "Mac/MacMFC/MapPtrToPtr.h"

namespace tv {

template class CMap<void*, void*, void*, void*>;

IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)

CMapPtrToPtr::CMapPtrToPtr(int nBlockSize)
    : CMap(nBlockSize)
{
}

CMapPtrToPtr::~CMapPtrToPtr() = default;

} // namespace tv
