#include "Recognition/ImageToolkit/ImageFiles.h"

#include "Recognition/ImageToolkit/BmpFile.h"
#include "Recognition/ImageToolkit/TiffFile.h"

#include <cstdlib>

namespace tv {

namespace {

ImageShell* LoadFile(const char* pszPath, WORD* pStatus, bool bBilevel, bool bAsk)
{
    ImageShell* pShell = bBilevel ? LoadBilevelBMP(pszPath, pStatus) : LoadBMP(pszPath, pStatus);
    if (pShell)
        return pShell;
    TiffFile* pFile = OpenTIFFRead(pszPath);
    if (!pFile)
        return nullptr;
    if (pStatus) {
        uint16_t nCompression = 0;
        GetTIFFCompression(pFile, &nCompression);
        *pStatus = nCompression;
    }
    pShell = bBilevel ? ReadTIFFShellBilevel(pFile, bAsk) : ReadTIFFShell(pFile);
    CloseTIFF(pFile);
    return pShell;
}

} // namespace

int TIFFCompressionOfSaveType(int nType)
{
    switch (nType) {
    case 1:
    case 40: return TIFF_COMPRESSION_NONE;
    case 4:
    case 262184: return TIFF_COMPRESSION_G4;
    case 5:
    case 524328: return TIFF_COMPRESSION_LZW;
    case 32773:
    case 65576: return TIFF_COMPRESSION_PACKBITS;
    default: return 0;
    }
}

ImageShell* LoadImageFile(const char* pszPath, WORD* pStatus)
{
    return LoadFile(pszPath, pStatus, false, false);
}

ImageShell* LoadBilevelFile(const char* pszPath, WORD* pStatus, bool bAsk)
{
    return LoadFile(pszPath, pStatus, true, bAsk);
}

int GetImageFilePageCount(const char* pszPath, int* pCount)
{
    WORD nStatus = 0;
    ImageShell* pShell = LoadBilevelFile(pszPath, &nStatus, false);
    const bool bRead = pShell != nullptr;
    if (pCount)
        *pCount = bRead ? GetShellCount(pShell) : 0;
    FreeShell(pShell);
    if (nStatus == BMP_STATUS_COMPRESSED)
        return IMAGE_FILE_COMPRESSED_BMP;
    return bRead ? 0 : -1;
}

int SaveShell(const char* pszPath, const ImageShell* pShell, int nType)
{
    SetTIFFSoftware("KESTO");
    if (nType == SAVE_TYPE_BMP)
        return SaveShellBMP(pszPath, pShell);
    const int nCompression = TIFFCompressionOfSaveType(nType);
    if (nCompression == 0)
        return -4;
    return SaveShellTIFF(pszPath, pShell, nCompression);
}

int SaveImages(const char* pszPath, const DibImage* const* ppImages, int nCount, int nType)
{
    if (!pszPath || !ppImages)
        return -4;
    ImageShell* pShell = NewShell();
    if (!pShell)
        return -1;
    for (int i = 0; i < nCount; ++i) {
        DibImage copy = {};
        int nResult = CopyImage(&copy, ppImages[i]);
        if (nResult == 0 && AddImage(pShell, &copy) != 0) {
            DestroyImage(&copy);
            nResult = -1;
        }
        if (nResult != 0) {
            FreeShell(pShell);
            return nResult;
        }
    }
    const int nResult = SaveShell(pszPath, pShell, nType);
    FreeShell(pShell);
    return nResult;
}

} // namespace tv
