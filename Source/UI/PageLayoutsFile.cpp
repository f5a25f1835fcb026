#include "UI/PageLayoutsFile.h"

#include "Mac/MacMFC/Paths.h"

namespace tv {

CString GetPageLayoutsFilePath(bool bCreateFolders)
{
    const CString strFolder = PathInAppDataDir("Pages");
    if (bCreateFolders)
        CreatePathDirectories(strFolder);
    return strFolder + "/pages.tvp";
}

} // namespace tv
