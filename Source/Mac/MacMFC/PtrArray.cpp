/*
 * Holds the explicit instantiation of the void* array that the header declares extern.
 */
#include "Mac/MacMFC/PtrArray.h"

namespace tv {

template class detail::CArrayImpl<void*, void*, true>;

IMPLEMENT_DYNAMIC(CPtrArray, CObject)

CPtrArray::CPtrArray() = default;
CPtrArray::~CPtrArray() = default;

} // namespace tv
