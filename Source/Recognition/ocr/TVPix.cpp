#include "Recognition/ocr/TVPix.h"

#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Recognition/ImageToolkit/ImageShell.h"

namespace tv {

TVPix::~TVPix()
{
    Clear();
}

void TVPix::LoadTiff(const char* pszPath, int nPage)
{
    Clear();
    WORD wStatus = 0;
    ImageShell* pShell = pszPath ? LoadImageFile(pszPath, &wStatus) : nullptr;
    if (!pShell)
        return;
    const int nIndex = nPage < 0 ? 0 : nPage;
    if (nIndex < GetShellCount(pShell)) {
        DibImage* pImage = NewImage();
        if (pImage && CopyImage(pImage, GetShellImage(pShell, nIndex)) == 0)
            m_pImage = pImage;
        else
            FreeImage(pImage);
    }
    FreeShell(pShell);
}

void TVPix::Clear()
{
    FreeImage(m_pImage);
    m_pImage = nullptr;
}

} // namespace tv
