/*
 * Holds the explicit instantiation of the void* list that the header declares extern.
 */
#include "Mac/MacMFC/PtrList.h"

namespace tv {

template class CList<void*, void*>;

IMPLEMENT_DYNAMIC(CPtrList, CObject)

CPtrList::CPtrList(int nBlockSize)
    : CList(nBlockSize)
{
}

CPtrList::~CPtrList() = default;

} // namespace tv
