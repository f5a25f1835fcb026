#pragma once
// The image toolkit's page image: a device-independent bitmap in one heap
// block (the 40-byte header, the colour table, then the pixel rows stored
// bottom-up) with the placement that crops and rotations carry along.
//
// The toolkit is plain records and free functions with integer results:
// 0 success, -1 out of memory, a null image or a failed conversion, -4 an
// unsupported kind or a rectangle outside the image.
//
// Resolutions are stored as dpi x 39 in the pels-per-metre fields, so a new
// image reads as 200 dpi.

#include "Mac/MacMFC/WinApi/WinGdi.h"

namespace tv {

// Image kinds; 5 and anything above 7 are not supported.
constexpr int IMAGE_BILEVEL = 0;      // 1 bit, set bit = ink, leftmost pixel in bit 7
constexpr int IMAGE_GREY = 1;         // 8 bits, 0 black, 255 white, grey-ramp table
constexpr int IMAGE_RGB = 2;          // 24 bits: blue, green, red
constexpr int IMAGE_PALETTE = 3;      // 8 bits through a colour table
constexpr int IMAGE_GREY4 = 4;        // 4 bits, leftmost pixel in the high nibble
constexpr int IMAGE_RGBA = 6;         // 32 bits: blue, green, red, fourth byte
constexpr int IMAGE_GREY_ALPHA = 7;   // 16 bits: grey, then alpha

constexpr int IMAGE_UNSUPPORTED = -4;

struct DibImage {
    BITMAPINFO* pInfo;   // owned block: header, colour table, pixel rows
    BYTE* pBits;         // the bottom row, inside pInfo's block
    int nStride;         // bytes a row, whole 32-bit words
    BYTE* pTopRow;       // pBits + (height - 1) x stride
    int nTag;            // carried along by copies, crops and rotations
    // The rigid transform from the ancestor image's coordinates into this
    // image's: (u, v) lies at (x + u cos a + v sin a, y - u sin a + v cos a).
    double xPlacement;
    double yPlacement;
    double anglePlacement;   // radians
};
// Records are copied whole (a page list keeps its own copy).
static_assert(sizeof(DibImage) == 64);

// Fills every field of the record with a new image of the kind, its pixels
// cleared. -1 when memory runs out or when a negative size or a stride x
// height beyond 2 GiB is asked for; -4 for an unsupported kind.
int CreateImage(DibImage* pImage, int nHeight, int nWidth, int nKind);
// CreateImage, the new image taking the source's resolutions as they read
// in dpi.
int CreateDerivedImage(DibImage* pDestination, const DibImage* pSource, int nHeight, int nWidth, int nKind);
// A zeroed record, or null.
DibImage* NewImage();
// A record holding a new, cleared kind-0 image, or null.
DibImage* NewBilevelImage(int nHeight, int nWidth);
// Frees the block only, for records that live elsewhere; the record is zeroed.
void DestroyImage(DibImage* pImage);
// Frees the block and the record.
void FreeImage(DibImage* pImage);
// A copy of the source's kind, size, pixels and colour table, with its
// placement and tag and its resolutions rounded down to a multiple of 39.
int CopyImage(DibImage* pDestination, const DibImage* pSource);

// -1 for a null image; else 0, storing the pixels or the block when asked.
int QueryImageBits(const DibImage* pImage, BYTE** ppBits);
int QueryImageHeader(const DibImage* pImage, BITMAPINFO** ppInfo);

// Accessors without checks: the image must exist.
BITMAPINFO* GetImageHeader(const DibImage* pImage);
BYTE* GetImageBits(const DibImage* pImage);
int GetImageWidth(const DibImage* pImage);
int GetImageHeight(const DibImage* pImage);
int GetImageStride(const DibImage* pImage);
// Row y counted from the top.
BYTE* GetImageRow(const DibImage* pImage, int y);
// From one row to the next one down: -stride.
int GetRowStep(const DibImage* pImage);
void GetImageSize(const DibImage* pImage, int* pWidth, int* pHeight);
// 0 for a null image.
int GetImageBitCount(const DibImage* pImage);
// The kind the header describes; -4 without a header or for another depth.
// An 8-bit image is kind 1 only while its table is the ascending grey ramp.
int GetImageKind(const DibImage* pImage);

int GetXResolution(const DibImage* pImage);
int GetYResolution(const DibImage* pImage);
void SetXResolution(DibImage* pImage, int nDpi);
void SetYResolution(DibImage* pImage, int nDpi);
void SetXPelsPerMeter(DibImage* pImage, LONG nValue);
void SetYPelsPerMeter(DibImage* pImage, LONG nValue);

// The destination's placement becomes the source's followed by a turn of
// dAngle radians and a shift; the tag is carried over.
void ComposePlacement(const DibImage* pSource, DibImage* pDestination, double dx, double dy, double dAngle);

// The colour-table entries the header announces: biClrUsed, else 2, 16 or
// 256 for 1, 4 or 8 bits, else 0.
int GetColorCount(const BITMAPINFOHEADER* pHeader);
// The colour table that follows the header.
RGBQUAD* GetColorTable(BITMAPINFO* pInfo);

} // namespace tv
