#include "Recognition/ImageToolkit/ToolkitPageDecoder.h"

#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ImageFiles.h"

namespace tv {

namespace {

// Headers hold dpi x 39 in their pels-per-metre fields.
constexpr double DECODER_PELS_PER_METER_PER_DPI = 39;
// Pages that are neither 1-bit nor grey are cut at the middle grey.
constexpr int DECODER_COLOUR_THRESHOLD = 128;

// The page made 1-bit with the ink set. 1-bit pages hold the ink set
// already; a threshold leaves the paper set, so it is inverted back.
bool MakeInkBilevel(DibImage* pImage)
{
    if (GetImageBitCount(pImage) == 1)
        return true;
    const int nThreshold = GetImageKind(pImage) == IMAGE_GREY ? FindGreyThreshold(pImage) : DECODER_COLOUR_THRESHOLD;
    return ConvertToBilevel(&pImage, nThreshold) == 0 && InvertImage(pImage) == 0;
}

} // namespace

bool CToolkitPageDecoder::DecodePage(const CString& strPath, int nPage, int& nPageCount, double& dResolution,
                                     PageImageBitmap& bitmap)
{
    ImageShell* pShell = LoadImageFile(strPath, nullptr);
    if (!pShell)
        return false;
    nPageCount = GetShellCount(pShell);
    DibImage* pImage = nPage >= 0 && nPage < nPageCount ? GetShellImage(pShell, nPage) : nullptr;
    const bool bDecoded = pImage != nullptr && MakeInkBilevel(pImage);
    if (bDecoded) {
        dResolution = pImage->pInfo->bmiHeader.biXPelsPerMeter / DECODER_PELS_PER_METER_PER_DPI;
        bitmap.width = GetImageWidth(pImage);
        bitmap.height = GetImageHeight(pImage);
        bitmap.bits.assign(pImage->pBits, pImage->pBits + size_t(pImage->nStride) * size_t(bitmap.height));
    }
    FreeShell(pShell);
    return bDecoded;
}

} // namespace tv
