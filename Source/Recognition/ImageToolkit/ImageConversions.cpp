/*
 * Converts toolkit images between depths, row by row through ConvertRows, which creates the
 * destination and hands each row pair to a small converter. The in-place functions build the
 * result in a second record and let TakeImage swap it in, so the caller's record keeps its
 * address. ConvertToBilevel chains the steps: grey first, then the threshold, which sets ink bits,
 * then NormaliseBilevel, which turns a mostly clear page so that its paper is set.
 * FindGreyThreshold supplies a level for such a call from the grey histogram.
 */
#include "Recognition/ImageToolkit/ImageConversions.h"

#include "Recognition/ImageToolkit/ToolkitMessages.h"
#include "Recognition/Ordivo/Image.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tv {
namespace {

// Creates an image of the kind with the source's size and resolution and
// fills each row from the source row through convertRow(in, out, width).
template <class ConvertRow>
int ConvertRows(DibImage* pDestination, const DibImage* pSource, int nKind, ConvertRow convertRow)
{
    const int w = GetImageWidth(pSource);
    const int h = GetImageHeight(pSource);
    // The height goes before the width here. A failure is returned before any row is touched.
    const int nResult = CreateDerivedImage(pDestination, pSource, h, w, nKind);
    if (nResult != 0)
        return nResult;
    for (int y = 0; y < h; ++y)
        convertRow(GetImageRow(pSource, y), GetImageRow(pDestination, y), w);
    return 0;
}

// Grey of pixels of nBytes bytes whose first three bytes are colours.
int ColourToGrey(DibImage* pDestination, const DibImage* pSource, int nBytes)
{
    // A plain mean does not depend on the order of the colours, and the sum is an int, so it
    // cannot overflow a byte: 30, 60 and 100 give 190 / 3 = 63. With four bytes a pixel the last
    // is stepped over.
    return ConvertRows(pDestination, pSource, IMAGE_GREY, [nBytes](const BYTE* pIn, BYTE* pOut, int w) {
        for (int x = 0; x < w; ++x, pIn += nBytes)
            pOut[x] = static_cast<BYTE>((pIn[0] + pIn[1] + pIn[2]) / 3);
    });
}

// The record takes the new image; its old block goes.
void TakeImage(DibImage* pImage, const DibImage& replacement)
{
    // The record is copied as it stands, so both records name the same block afterwards and the
    // caller must not free its replacement.
    std::free(pImage->pInfo);
    *pImage = replacement;
}

} // namespace

int BilevelToGrey(DibImage* pDestination, const DibImage* pSource)
{
    return ConvertRows(pDestination, pSource, IMAGE_GREY, [](const BYTE* pIn, BYTE* pOut, int w) {
        // A whole byte's eight pixels at a time, then the rest.
        int x = 0;
        for (; x + 8 <= w; x += 8) {
            const BYTE bits = pIn[x >> 3];
            for (int i = 0; i < 8; ++i)
                pOut[x + i] = (bits & (0x80 >> i)) ? 0 : 255;
        }
        // At a width of 10 these are pixels 8 and 9, read from bits 7 and 6 of the second byte.
        for (; x < w; ++x)
            pOut[x] = (pIn[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    });
}

int RGBToGrey(DibImage* pDestination, const DibImage* pSource)
{
    return ColourToGrey(pDestination, pSource, 3);
}

int RGBAToGrey(DibImage* pDestination, const DibImage* pSource)
{
    return ColourToGrey(pDestination, pSource, 4);
}

int GreyAlphaToGrey(DibImage* pDestination, const DibImage* pSource)
{
    return ConvertRows(pDestination, pSource, IMAGE_GREY, [](const BYTE* pIn, BYTE* pOut, int w) {
        for (int x = 0; x < w; ++x)
            pOut[x] = pIn[2 * x];
    });
}

int ConvertToGrey(DibImage* pImage)
{
    int (*convert)(DibImage*, const DibImage*) = nullptr;
    switch (GetImageKind(pImage)) {
    case IMAGE_GREY: return 0;
    case IMAGE_BILEVEL: convert = BilevelToGrey; break;
    case IMAGE_RGB: convert = RGBToGrey; break;
    case IMAGE_RGBA: convert = RGBAToGrey; break;
    case IMAGE_GREY_ALPHA: convert = GreyAlphaToGrey; break;
    default: return -1;
    }
    // The source is still being read while the result is written, so the result needs its own
    // record. When the conversion fails, the image stays as it was.
    DibImage grey{};
    const int nResult = convert(&grey, pImage);
    if (nResult != 0)
        return nResult;
    TakeImage(pImage, grey);
    return 0;
}

int ConvertToGrey(DibImage** ppSlot)
{
    if (!ppSlot || !*ppSlot)
        return -1;
    return ConvertToGrey(*ppSlot) == 0 ? 0 : -1;
}

DibImage* ReplaceWithGrey(DibImage* pRGB)
{
    if (!pRGB)
        return nullptr;
    // The source is freed below even when no grey image could be made, so the caller must drop its
    // pointer in either case.
    DibImage* pGrey = NewImage();
    if (pGrey && RGBToGrey(pGrey, pRGB) != 0) {
        FreeImage(pGrey);
        pGrey = nullptr;
    }
    FreeImage(pRGB);
    return pGrey;
}

int ThresholdGrey(DibImage* pDestination, const DibImage* pSource, int t)
{
    const BYTE threshold = static_cast<BYTE>(t);
    return ConvertRows(pDestination, pSource, IMAGE_BILEVEL, [threshold](const BYTE* pIn, BYTE* pOut, int w) {
        // Bits packed from bit 7 with a moving mask; a partial last byte
        // keeps its bits beyond the width clear.
        BYTE packed = 0;
        BYTE mask = 0x80;
        for (int x = 0; x < w; ++x) {
            if (pIn[x] < threshold)
                packed |= mask;
            mask >>= 1;
            if (mask == 0) {
                *pOut++ = packed;
                packed = 0;
                mask = 0x80;
            }
        }
        // The mask is back at 0x80 when the last byte was already stored. A width of 10 leaves two
        // bits and mask 0x20, so one more byte is written; a width of 16 leaves none, and a write
        // here would go past the row's pixels.
        if (mask != 0x80)
            *pOut = packed;
    });
}

int FindGreyThreshold(const DibImage* pImage)
{
    const int w = GetImageWidth(pImage);
    const int h = GetImageHeight(pImage);
    double histogram[256] = {};
    for (int y = 0; y < h; ++y) {
        const BYTE* pRow = GetImageRow(pImage, y);
        for (int x = 0; x < w; ++x)
            histogram[pRow[x]] += 1;
    }
    // Dividing by the pixel count turns the histogram into shares that sum to 1, so the image must
    // have at least one pixel.
    const double total = double(w) * double(h);
    double p[256];
    double mean = 0;
    double meanSquare = 0;
    for (int v = 0; v < 256; ++v) {
        p[v] = histogram[v] / total;
        mean += v * p[v];
        meanSquare += double(v) * v * p[v];
    }
    // Mean of the squares less the square of the mean: the spread of all grey values, the
    // yardstick for each split below.
    const double variance = meanSquare - mean * mean;

    // The weights and first moments above each t, summed from the top so
    // that an empty upper class sums to exactly 0.
    double omegaAbove[256];
    double sumAbove[256];
    omegaAbove[255] = 0;
    sumAbove[255] = 0;
    for (int t = 254; t >= 0; --t) {
        omegaAbove[t] = omegaAbove[t + 1] + p[t + 1];
        sumAbove[t] = sumAbove[t + 1] + (t + 1) * p[t + 1];
    }

    // Adding empty bins changes no sum, so splits in the same gap give equal
    // criteria and the lower t is kept.
    int best = 0;
    double bestRho = 0;
    double omega0 = 0;
    double sum0 = 0;
    // Each t splits the greys into 0..t and t + 1..255. The lower weight and moment grow along the
    // way, while the upper ones come from the tables.
    for (int t = 0; t < 256; ++t) {
        omega0 += p[t];
        sum0 += t * p[t];
        const double omega1 = omegaAbove[t];
        const double sum1 = sumAbove[t];
        // An empty class gets a stand-by mean to avoid dividing by zero; its weight of 0 keeps
        // that mean out of a and b.
        const double mu0 = omega0 != 0 ? sum0 / omega0 : 0;
        const double mu1 = omega1 != 0 ? sum1 / omega1 : 255;
        const double a = mu0 * omega0 + mu1 * omega1;
        const double b = mu0 * mu0 * omega0 + mu1 * mu1 * omega1;
        // Here a is the overall mean and b - a * a the variance between the two classes. The
        // quotient below is thus the square root of that variance's share of the total, from 0 to
        // 1. With half the pixels at 0 and half at 200, a is 100, b is 20000 and the variance
        // 10000, so t = 0 already scores 1 and the answer is 0 + 20. A page of a single grey has
        // no variance, scores 0 throughout and also gives 20.
        const double v = (b - a * a) * variance;
        const double rho = v > 0 ? (mu0 * sum0 + mu1 * sum1 - a * mean) / std::sqrt(v) : 0;
        if (t == 0 || rho > bestRho) {
            best = t;
            bestRho = rho;
        }
    }
    // ThresholdGrey takes its level as a byte, so without the cap a best of 240 would give 260 and
    // wrap to 4.
    return std::min(best + 20, 254);
}

int ReduceToBilevel(DibImage* pImage, int t)
{
    switch (GetImageKind(pImage)) {
    case IMAGE_BILEVEL: return 0;
    case IMAGE_GREY: break;
    case IMAGE_RGB:
    case IMAGE_RGBA:
    case IMAGE_GREY_ALPHA:
        if (ConvertToGrey(pImage) != 0)
            return -1;
        break;
    default: return -1;
    }
    // From here the image is grey. If the threshold step fails, a colour image has already been
    // changed to grey and stays so.
    DibImage bilevel{};
    if (ThresholdGrey(&bilevel, pImage, t) != 0)
        return -1;
    TakeImage(pImage, bilevel);
    return 0;
}

int ConvertToBilevel(DibImage** ppSlot, int t)
{
    if (!ppSlot || !*ppSlot)
        return -1;
    // Noted before the reduction, because afterwards both cases look alike: a page that came in as
    // 1-bit must keep its bits and colour entries.
    const bool bWasBilevel = GetImageBitCount(*ppSlot) == 1;
    if (ReduceToBilevel(*ppSlot, t) != 0)
        return -1;
    if (bWasBilevel || GetImageBitCount(*ppSlot) != 1)
        return 0;
    NormaliseBilevel(ppSlot, nullptr);
    return 0;
}

void NormaliseBilevel(DibImage** ppSlot, DibImage** ppSourceSlot)
{
    if (!ppSlot || !*ppSlot)
        return;
    DibImage* pImage = *ppSlot;
    if (ppSourceSlot && *ppSourceSlot) {
        // Only between images that have a colour pair to give and to take.
        const DibImage* pSource = *ppSourceSlot;
        if (GetImageBitCount(pSource) <= 8 && GetImageBitCount(pImage) <= 8)
            std::memcpy(GetColorTable(pImage->pInfo), GetColorTable(pSource->pInfo), 2 * sizeof(RGBQUAD));
        return;
    }
    if (GetImageBitCount(pImage) != 1)
        return;
    // The majority decides what counts as paper. A thresholded page with 10 % ink has 10 % of its
    // bits set and is inverted; one with 60 % ink is left as it is.
    if (GetSetBitFraction(pImage) < 0.5)
        Invert(pImage);
    RGBQUAD* pTable = GetColorTable(pImage->pInfo);
    pTable[0] = {255, 255, 255, 0};
    pTable[1] = {0, 0, 0, 0};
}

double GetSetBitFraction(const DibImage* pImage)
{
    // Left-over pixels are not counted, which keeps padding bits out of the result: a width of 20
    // counts 2 bytes and ignores the last 4 pixels.
    const int nBytes = std::max(GetImageWidth(pImage), 8) / 8;
    const int h = GetImageHeight(pImage);
    long long nSet = 0;
    for (int y = 0; y < h; ++y) {
        const BYTE* pRow = GetImageRow(pImage, y);
        for (int i = 0; i < nBytes; ++i)
            nSet += std::popcount(pRow[i]);
    }
    return double(nSet) / (double(nBytes) * 8 * h);
}

int Invert(DibImage* pImage)
{
    const int nKind = GetImageKind(pImage);
    if (nKind != IMAGE_BILEVEL && nKind != IMAGE_GREY) {
        ToolkitMessage("Invert", TOOLKIT_MESSAGE_ERROR, "Image type not handled");
        return IMAGE_UNSUPPORTED;
    }
    // For 1-bit rows the whole stride is flipped, padding included, so bits beyond the width must
    // not be taken as clear afterwards.
    const int nBytes = nKind == IMAGE_BILEVEL ? GetImageStride(pImage) : GetImageWidth(pImage);
    for (int y = 0; y < GetImageHeight(pImage); ++y) {
        BYTE* pRow = GetImageRow(pImage, y);
        for (int i = 0; i < nBytes; ++i)
            pRow[i] = static_cast<BYTE>(~pRow[i]);
    }
    return 0;
}

int InvertImage(DibImage* pImage)
{
    if (!pImage)
        return -1;
    Invert(pImage);
    return 0;
}

int InvertImage(DibImage** ppSlot)
{
    return ppSlot ? InvertImage(*ppSlot) : -1;
}

int ToNetImage(std::shared_ptr<ordivo::Image>* pHolder, const DibImage* pImage)
{
    if (!pHolder || GetImageBitCount(pImage) != 8)
        return -1;
    const int w = GetImageWidth(pImage);
    const int h = GetImageHeight(pImage);
    auto netImage = std::make_shared<ordivo::Image>(unsigned(w), unsigned(h), ordivo::Image::kGray);
    // Rows packed one after another, the top row first; an empty image has
    // no pixels to fill.
    if (unsigned char* pOut = netImage->data()) {
        // Copied row by row because the target has no padding between rows, while toolkit rows may
        // be padded and are reached through GetImageRow.
        for (int y = 0; y < h; ++y)
            std::memcpy(pOut + size_t(w) * size_t(y), GetImageRow(pImage, y), size_t(w));
    }
    *pHolder = std::move(netImage);
    return 0;
}

} // namespace tv
