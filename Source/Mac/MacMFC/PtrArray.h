#pragma once
// Growable array of untyped pointers.

#include "Mac/MacMFC/Array.h"

namespace tv {

extern template class detail::CArrayImpl<void*, void*, true>;

// Owns its buffer, never the objects pointed to. Without storage, SetSize
// allocates exactly the new size.
class CPtrArray : public detail::CArrayImpl<void*, void*, true> {
    DECLARE_DYNAMIC(CPtrArray)
public:
    CPtrArray();
    ~CPtrArray() override;
};

} // namespace tv
