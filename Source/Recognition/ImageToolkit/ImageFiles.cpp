/*
 * Loads and saves page files, choosing between the BMP and TIFF code. Loading tries BMP first and
 * then TIFF, and when both decline it works out one fault to report; the public loaders differ in
 * whether pages are reduced to 1 bit. Saving gathers copies of the pages in a shell and lets the
 * save type pick the format and compression.
 */
#include "Recognition/ImageToolkit/ImageFiles.h"

#include "Recognition/ImageToolkit/BmpFile.h"
#include "Recognition/ImageToolkit/TiffFile.h"

#include <QByteArray>
#include <QFile>

#include <cstdlib>

namespace tv {

namespace {

// Whether the file starts as an image of another format than BMP and
// TIFF: PNG, JPEG, GIF or WebP.
bool HasOtherImageSignature(const char* pszPath)
{
    QFile file(QString::fromUtf8(pszPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    // RIFF is a container for other data as well, so the form name at bytes 8 to 11 has to match
    // too.
    return head.startsWith("\x89PNG\r\n\x1a\n") || head.startsWith("\xff\xd8\xff") || head.startsWith("GIF8")
        || (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP");
}

ImageShell* LoadFile(const char* pszPath, WORD* pStatus, bool bBilevel, bool bAsk, ImageFileFault& fault)
{
    ImageFileFault bmpFault = faultNone;
    ImageShell* pShell =
        bBilevel ? LoadBilevelBMP(pszPath, pStatus, &bmpFault) : LoadBMP(pszPath, pStatus, &bmpFault);
    fault = faultNone;
    if (pShell)
        return pShell;
    // A bitmap that read but found no list to go into.
    if (bmpFault == faultNone)
        bmpFault = faultTooLarge;
    // The BMP reader has already had its turn, so its fault is kept for the case that the file
    // does not open as TIFF either.
    TiffFile* pFile = OpenTIFFRead(pszPath);
    if (!pFile) {
        // A file that starts as a BMP, or does not open at all, is judged
        // by the BMP reader; one that is no TIFF either may be an image of
        // another kind.
        if (bmpFault != faultNotImage)
            fault = bmpFault;
        else if (const ImageFileFault tiffFault = DiagnoseTiffFile(pszPath, 0); tiffFault != faultNotImage)
            fault = tiffFault;
        else
            fault = HasOtherImageSignature(pszPath) ? faultUnsupportedKind : faultNotImage;
        return nullptr;
    }
    // For a TIFF the status becomes the compression of the file, replacing what the BMP attempt
    // left there.
    if (pStatus) {
        uint16_t nCompression = 0;
        GetTIFFCompression(pFile, &nCompression);
        *pStatus = nCompression;
    }
    pShell = bBilevel ? ReadTIFFShellBilevel(pFile, bAsk) : ReadTIFFShell(pFile);
    // The fault is read from the open file's record, so this must come before CloseTIFF.
    if (!pShell)
        fault = pFile->nFault != faultNone ? pFile->nFault : faultDamaged;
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

ImageShell* LoadImageFile(const char* pszPath, WORD* pStatus, ImageFileFault* pFault)
{
    // A local takes the fault because LoadFile needs a reference, while the caller may pass null.
    ImageFileFault fault = faultNone;
    ImageShell* pShell = LoadFile(pszPath, pStatus, false, false, fault);
    if (pFault)
        *pFault = fault;
    return pShell;
}

ImageShell* LoadBilevelFile(const char* pszPath, WORD* pStatus, bool bAsk, ImageFileFault* pFault)
{
    ImageFileFault fault = faultNone;
    ImageShell* pShell = LoadFile(pszPath, pStatus, true, bAsk, fault);
    if (pFault)
        *pFault = fault;
    return pShell;
}

int GetImageFilePageCount(const char* pszPath, int* pCount, ImageFileFault* pFault)
{
    WORD nStatus = 0;
    ImageShell* pShell = LoadBilevelFile(pszPath, &nStatus, false, pFault);
    // Noted before the shell is freed, since the answer below still depends on it.
    const bool bRead = pShell != nullptr;
    if (pCount)
        *pCount = bRead ? GetShellCount(pShell) : 0;
    FreeShell(pShell);
    // The status set by the BMP attempt is still there, as a failed TIFF open does not write it.
    // This gives a compressed BMP its own code instead of the general -1.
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
    // A type with no known compression is refused before the file is touched.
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
        // The shell gets copies, so freeing it later leaves the caller's images alone.
        DibImage copy = {};
        int nResult = CopyImage(&copy, ppImages[i]);
        // Once added, the copy belongs to the shell; if adding fails it is still owned here and
        // has to be destroyed separately.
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
