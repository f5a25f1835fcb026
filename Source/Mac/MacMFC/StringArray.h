#pragma once
// Growable array of strings.

#include "Mac/MacMFC/Array.h"
#include "Mac/MacMFC/String.h"

namespace tv {

extern template class detail::CArrayImpl<CString, const CString&, true>;

// Owns its strings: new elements are empty strings, strings dropped by
// shrinking are destroyed. Without storage, SetSize allocates exactly the new
// size.
class CStringArray : public detail::CArrayImpl<CString, const CString&, true> {
    DECLARE_SERIAL(CStringArray)
public:
    CStringArray();
    ~CStringArray() override;
};

} // namespace tv
