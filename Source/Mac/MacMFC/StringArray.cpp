/*
 * Holds the single explicit instantiation that the header's extern template declaration refers to.
 */
#include "Mac/MacMFC/StringArray.h"

namespace tv {

template class detail::CArrayImpl<CString, const CString&, true>;

IMPLEMENT_SERIAL(CStringArray, CObject, 0)

CStringArray::CStringArray() = default;
CStringArray::~CStringArray() = default;

} // namespace tv
