#pragma once
// Hash map from pointers to pointers.

#include "Mac/MacMFC/Map.h"

namespace tv {

extern template class CMap<void*, void*, void*, void*>;

// Owns its table and associations, never the objects pointed to.
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(int nBlockSize = 10);
    ~CMapPtrToPtr() override;
};

} // namespace tv
