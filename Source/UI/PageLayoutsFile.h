#pragma once
// Where the user's library of page layouts is kept.

#include "Mac/MacMFC/String.h"

namespace tv {

// "pages.tvp" in the folder "Pages" of the per-user data folder; with
// bCreateFolders every folder along the way is made first.
CString GetPageLayoutsFilePath(bool bCreateFolders);

} // namespace tv
