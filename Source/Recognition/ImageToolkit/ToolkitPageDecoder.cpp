/*
 * Loads the file into a toolkit shell, copies the resolution, size and bits of the wanted page out
 * of it, and frees the shell before returning.
 */
#include "Recognition/ImageToolkit/ToolkitPageDecoder.h"

#include "Recognition/ImageToolkit/ImageFiles.h"

namespace tv {

namespace {

// Headers hold dpi x 39 in their pels-per-metre fields.
constexpr double DECODER_PELS_PER_METER_PER_DPI = 39;

} // namespace

bool CToolkitPageDecoder::DecodePage(const CString& strPath, int nPage, int& nPageCount, double& dResolution,
                                     PageImageBitmap& bitmap)
{
    ImageShell* pShell = LoadBilevelFile(strPath, nullptr, false);
    if (!pShell)
        return false;
    nPageCount = GetShellCount(pShell);
    // The count has already gone back to the caller, so a page number out of range returns false
    // with nPageCount still set.
    const bool bFound = nPage >= 0 && nPage < nPageCount;
    if (bFound) {
        const DibImage* pImage = GetShellImage(pShell, nPage);
        dResolution = pImage->pInfo->bmiHeader.biXPelsPerMeter / DECODER_PELS_PER_METER_PER_DPI;
        bitmap.width = GetImageWidth(pImage);
        bitmap.height = GetImageHeight(pImage);
        // Taken as a copy because the shell is freed below; rows stay nStride bytes apart.
        bitmap.bits.assign(pImage->pBits, pImage->pBits + size_t(pImage->nStride) * size_t(bitmap.height));
    }
    FreeShell(pShell);
    return bFound;
}

} // namespace tv
