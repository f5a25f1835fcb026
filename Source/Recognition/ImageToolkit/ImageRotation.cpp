/*
 * Turns 1-bit and grey images into a new image sized for the turned page. Rotate normalises the
 * angle and picks the routine; the exact turns and RotateByAngle walk the destination and look
 * each pixel up in the source, while RotateBilevelByAngle walks the source and places its ink.
 * Each path that moves pixels ends by composing the placement with the point where the source's
 * origin lands. RotateInPlace and RotateImage wrap this for callers that want the same record
 * changed.
 */
#include "Recognition/ImageToolkit/ImageRotation.h"

#include "Recognition/ImageToolkit/BilevelPixels.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ShearRotation.h"
#include "Recognition/ImageToolkit/ToolkitMessages.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace tv {
namespace {

constexpr double DEGREES_PER_RADIAN = 57.29577951308232;

double ToRadians(double dAngle)
{
    return dAngle * std::numbers::pi / 180;
}

// The destination of a turn, cleared, with the source's kind and resolution.
// -4 (reported) for a kind whose pixels the turns do not move.
int CreateTurnedImage(DibImage* pDestination, const DibImage* pSource, int nHeight, int nWidth)
{
    const int nKind = GetImageKind(pSource);
    const int nResult = CreateDerivedImage(pDestination, pSource, nHeight, nWidth, nKind);
    if (nResult != 0)
        return nResult;
    // The kind is tested after the destination has been made, so a -4 return leaves an image in
    // pDestination that the caller must still destroy.
    if (nKind != IMAGE_BILEVEL && nKind != IMAGE_GREY) {
        ToolkitMessage("Rotate", TOOLKIT_MESSAGE_ERROR, "Image type not supported");
        return IMAGE_UNSUPPORTED;
    }
    return 0;
}

// Fills every destination pixel (x', y') from the source pixel (x, y) that
// sourceOf(x', y') names, or with the fill colour where that lies outside
// the source. A 1-bit destination starts cleared.
template <class SourceOf>
void SamplePixels(DibImage* pDestination, const DibImage* pSource, bool bFillPaper, SourceOf sourceOf)
{
    const bool bBilevel = GetImageKind(pSource) == IMAGE_BILEVEL;
    const int w = GetImageWidth(pSource);
    const int h = GetImageHeight(pSource);
    const BYTE fillGrey = bFillPaper ? 255 : 0;
    for (int yOut = 0; yOut < GetImageHeight(pDestination); ++yOut) {
        BYTE* pOut = GetImageRow(pDestination, yOut);
        for (int xOut = 0; xOut < GetImageWidth(pDestination); ++xOut) {
            const auto [x, y] = sourceOf(xOut, yOut);
            const bool bInside = x >= 0 && x < w && y >= 0 && y < h;
            if (bBilevel) {
                // The destination starts clear, so only ink has to be written. Outside the source
                // that happens just when the fill is ink.
                if (bInside ? GetBilevelPixel(GetImageRow(pSource, y), x) : !bFillPaper)
                    SetBilevelPixel(pOut, xOut, true);
            } else {
                pOut[xOut] = bInside ? GetImageRow(pSource, y)[x] : fillGrey;
            }
        }
    }
}

// The exact turns: a destination of the given size, filled pixel by pixel.
template <class SourceOf>
int TurnExactly(DibImage* pDestination, const DibImage* pSource, int nHeight, int nWidth, SourceOf sourceOf)
{
    const int nResult = CreateTurnedImage(pDestination, pSource, nHeight, nWidth);
    if (nResult != 0)
        return nResult;
    // An exact turn maps each destination pixel to one inside the source, so the fill passed here
    // never shows.
    SamplePixels(pDestination, pSource, true, sourceOf);
    return 0;
}

// Bit k of the index moves to bit 7 - k, so 0x01 gives 0x80 and 0xB0 gives 0x0D.
std::array<BYTE, 256> MakeBitReversal()
{
    std::array<BYTE, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            reversed |= ((v >> bit) & 1) << (7 - bit);
        table[v] = static_cast<BYTE>(reversed);
    }
    return table;
}

// The cosine and sine of a turn and the size of the page it makes.
struct Turn {
    double c;
    double s;
    int nWidth;
    int nHeight;
};

// The size is the bounding box of the turned page, rounded to the nearest pixel. A 100 x 200 page
// at 30 degrees gives 200 x 0.5 + 100 x 0.866 = 187 wide and 100 x 0.5 + 200 x 0.866 = 223 high.
Turn TurnOf(const DibImage* pSource, double dAngle)
{
    const double theta = dAngle / DEGREES_PER_RADIAN;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const int w = GetImageWidth(pSource);
    const int h = GetImageHeight(pSource);
    return {c, s, static_cast<int>(h * std::fabs(s) + w * std::fabs(c) + 0.5),
        static_cast<int>(w * std::fabs(s) + h * std::fabs(c) + 0.5)};
}

} // namespace

int Rotate(DibImage* pDestination, const DibImage* pSource, double dAngle, int bFillPaper)
{
    ToolkitMessage("Rotate", TOOLKIT_MESSAGE_TRACE, "Rotation d'image d'un angle = %f", dAngle);
    double a = dAngle;
    // One full turn is taken off or added at most: 270 becomes -90 and -180 becomes 180, so both
    // reach an exact turn. Angles in (-540, 540] end up in (-180, 180].
    if (a > 180)
        a -= 360;
    else if (a <= -180)
        a += 360;
    // The comparisons are exact, so 90.001 is not an exact turn and goes on to the routines for
    // free angles.
    if (a == -90)
        return RotateMinus90(pDestination, pSource);
    if (a == 90)
        return Rotate90(pDestination, pSource);
    if (a == 180)
        return Rotate180(pDestination, pSource);
    if (a == 0)
        return CopyImage(pDestination, pSource);
    // RotateBilevelByAngle writes nothing but ink into a cleared page, so it can serve paper fill
    // alone.
    if (bFillPaper && GetImageKind(pSource) == IMAGE_BILEVEL)
        return RotateBilevelByAngle(pDestination, pSource, a);
    return RotateByAngle(pDestination, pSource, a, bFillPaper);
}

// Working back from the destination gives each of its pixels a value, so the turned page has no
// holes; the nearest source pixel is taken without blending.
int RotateByAngle(DibImage* pDestination, const DibImage* pSource, double dAngle, int bFillPaper)
{
    const auto [c, s, nWidth, nHeight] = TurnOf(pSource, dAngle);
    const int w = GetImageWidth(pSource);
    const int h = GetImageHeight(pSource);
    const int nResult = CreateTurnedImage(pDestination, pSource, nHeight, nWidth);
    if (nResult != 0)
        return nResult;
    const int m = nHeight / 2;
    const int o = nWidth / 2;
    // Both halves are integer divisions, so a width of 101 turns about column 50.
    const double cx = w / 2;
    const double cy = h / 2;
    // The inverse of the placement below: for each destination pixel, the
    // source pixel that turns onto it.
    SamplePixels(pDestination, pSource, bFillPaper != 0, [&, c = c, s = s](int j, int i) {
        // For the 100 x 200 page at 30 degrees, o is 93 and m is 111. Destination pixel (93, 111)
        // has dx = dy = 0 and so reads source pixel (50, 100), the centre.
        const double dx = j - o;
        const double dy = i - m;
        return std::pair(static_cast<int>(dx * c - dy * s + cx + 0.5), static_cast<int>(dy * c + dx * s + cy + 0.5));
    });
    ComposePlacement(pSource, pDestination, o - cx * c - cy * s, m - cy * c + cx * s, ToRadians(dAngle));
    return 0;
}

// Working forward from the source costs little on a mostly white page, but rounding can put two
// ink pixels in one place and leave a neighbour clear.
int RotateBilevelByAngle(DibImage* pDestination, const DibImage* pSource, double dAngle)
{
    const auto [c, s, nWidth, nHeight] = TurnOf(pSource, dAngle);
    const int w = GetImageWidth(pSource);
    const int h = GetImageHeight(pSource);
    // When the rounded size does not change, the page is copied unturned: 0.1 degree on a 100 x
    // 200 page still gives 100 x 200.
    if (nWidth == w && nHeight == h)
        return CopyImage(pDestination, pSource);
    const int nResult = CreateDerivedImage(pDestination, pSource, nHeight, nWidth, IMAGE_BILEVEL);
    if (nResult != 0)
        return nResult;
    const double hx = nWidth * 0.5;
    const double hy = nHeight * 0.5;
    const double fx = w * 0.5;
    const double fy = h * 0.5;
    for (int y = 0; y < h; ++y) {
        const BYTE* pRow = GetImageRow(pSource, y);
        for (int x = 0; x < w; ++x) {
            if (pRow[x >> 3] == 0) {
                // Moves x to the last column of this byte, and the loop's increment then starts
                // the next one: 16 becomes 23, then 24.
                x |= 7;   // the whole byte is paper
                continue;
            }
            if (!GetBilevelPixel(pRow, x))
                continue;
            const int xOut = static_cast<int>((x - fx) * c + (y - fy) * s + hx);
            const int yOut = static_cast<int>((y - fy) * c - (x - fx) * s + hy);
            // Rounding can push a corner pixel just past the edge, where writing it would leave
            // the row or the block.
            if (xOut >= 0 && xOut < nWidth && yOut >= 0 && yOut < nHeight)
                SetBilevelPixel(GetImageRow(pDestination, yOut), xOut, true);
        }
    }
    ComposePlacement(pSource, pDestination, hx - fx * c - fy * s, fx * s + hy - fy * c, ToRadians(dAngle));
    return 0;
}

// The destination is h wide and w high, and its top row is the source's last column read
// downwards. With a 3 x 2 source, destination (0, 0) comes from (2, 0) and (1, 2) from (0, 1).
int Rotate90(DibImage* pDestination, const DibImage* pSource)
{
    const int w = GetImageWidth(pSource);
    const int h = GetImageHeight(pSource);
    const int nResult = TurnExactly(pDestination, pSource, w, h, [w](int x, int y) { return std::pair(w - 1 - y, x); });
    if (nResult == 0)
        ComposePlacement(pSource, pDestination, 0, w, std::numbers::pi / 2);
    return nResult;
}

// The top row is the source's first column read upwards: with a 3 x 2 source, destination (0, 0)
// comes from (0, 1).
int RotateMinus90(DibImage* pDestination, const DibImage* pSource)
{
    const int h = GetImageHeight(pSource);
    const int nResult = TurnExactly(pDestination, pSource, GetImageWidth(pSource), h, [h](int x, int y) { return std::pair(y, h - 1 - x); });
    if (nResult == 0)
        ComposePlacement(pSource, pDestination, h, 0, -std::numbers::pi / 2);
    return nResult;
}

int Rotate180(DibImage* pDestination, const DibImage* pSource)
{
    const int w = GetImageWidth(pSource);
    const int h = GetImageHeight(pSource);
    int nResult = 0;
    // Only a width that fills its last byte can be reversed bytewise; otherwise the unused bits at
    // the row's end would land at its start.
    if (GetImageKind(pSource) == IMAGE_BILEVEL && w % 8 == 0) {
        // Whole bytes: each destination byte is a source byte from the other
        // end of the row, its bits reversed.
        static const std::array<BYTE, 256> reversal = MakeBitReversal();
        nResult = CreateTurnedImage(pDestination, pSource, h, w);
        if (nResult != 0)
            return nResult;
        const int nBytes = w / 8;
        for (int y = 0; y < h; ++y) {
            const BYTE* pIn = GetImageRow(pSource, h - 1 - y);
            BYTE* pOut = GetImageRow(pDestination, y);
            for (int i = 0; i < nBytes; ++i)
                pOut[i] = reversal[pIn[nBytes - 1 - i]];
        }
    } else {
        nResult = TurnExactly(pDestination, pSource, h, w, [w, h](int x, int y) { return std::pair(w - 1 - x, h - 1 - y); });
        if (nResult != 0)
            return nResult;
    }
    ComposePlacement(pSource, pDestination, w, h, std::numbers::pi);
    return 0;
}

int RotateInPlace(DibImage* pImage, double dAngle)
{
    if (!pImage)
        return -1;
    DibImage rotated{};
    if (Rotate(&rotated, pImage, dAngle, TRUE) != 0) {
        // A failed Rotate may already have made its destination, which has to be released here.
        DestroyImage(&rotated);
        return -1;
    }
    // The old block goes only after the turn has succeeded. The record then owns the new block, so
    // rotated must not be destroyed, and pointers into the old pixels are no longer valid.
    std::free(pImage->pInfo);
    *pImage = rotated;
    if (dAngle == 90 || dAngle == -90) {
        BITMAPINFOHEADER& header = pImage->pInfo->bmiHeader;
        std::swap(header.biXPelsPerMeter, header.biYPelsPerMeter);
    }
    return 0;
}

int RotateImage(DibImage* pImage, double dAngle, int nMode)
{
    if (!pImage)
        return -1;
    if (nMode == 0) {
        ShearRotate(pImage->pInfo, dAngle, TRUE, pImage->pBits);
        return 0;
    }
    // The corners are filled with paper while the page is inverted, so inverting back turns them
    // into ink.
    InvertImage(pImage);
    // Rotate turns counter-clockwise, hence the complement: 10.7 is cut to 10, gives 350 and is
    // normalised to -10.
    const int nResult = RotateInPlace(pImage, 360 - std::trunc(dAngle));
    // This also runs after a failure, because RotateInPlace then leaves the inverted image as it
    // was.
    InvertImage(pImage);
    return nResult == 0 ? 0 : -1;
}

} // namespace tv
