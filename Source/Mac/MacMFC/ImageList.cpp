/*
 * Supplies CImageList's runtime class data and its defaulted constructor and destructor.
 */
#include "Mac/MacMFC/ImageList.h"

namespace tv {

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

} // namespace tv
