#pragma once
// List of CObject pointers; serialisable and dynamically creatable.

#include "Mac/MacMFC/List.h"

namespace tv {

extern template class CList<CObject*, CObject*>;

// Owns its nodes, never the objects pointed to.
class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(int nBlockSize = 10);
    ~CObList() override;

    // The count, then each object through the archive's object writer;
    // loading appends the objects read.
    void Serialize(CArchive& ar) override;
};

} // namespace tv
