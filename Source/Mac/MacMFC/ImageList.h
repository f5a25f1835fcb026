#pragma once
// Image list: carries a handle that nothing in the program fills.

#include "Mac/MacMFC/Object.h"

namespace tv {

struct IMAGELIST;
using HIMAGELIST = IMAGELIST*;

class CImageList : public CObject {
    DECLARE_DYNCREATE(CImageList)
public:
    CImageList();
    ~CImageList() override;

    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    HIMAGELIST m_hImageList = nullptr;
};

} // namespace tv
