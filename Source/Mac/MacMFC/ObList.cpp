#include "Mac/MacMFC/ObList.h"

namespace tv {

template class CList<CObject*, CObject*>;

IMPLEMENT_SERIAL(CObList, CObject, 0)

CObList::CObList(int nBlockSize)
    : CList(nBlockSize)
{
}

CObList::~CObList() = default;

} // namespace tv
