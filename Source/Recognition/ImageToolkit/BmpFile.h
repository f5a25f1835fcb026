#pragma once
// Windows BMP files and packed device-independent bitmaps as toolkit images.
// A 1-bit image ends with the darker colour set, whatever the order of the
// file's colour table.

#include "Mac/MacMFC/WinApi/GlobalMemory.h"
#include "Recognition/ImageToolkit/ImageFileFault.h"
#include "Recognition/ImageToolkit/ImageShell.h"

namespace tv {

// Status words of the file readers.
constexpr int BMP_STATUS_READ = 1024;         // the file was read into memory
constexpr int BMP_STATUS_COMPRESSED = 1025;   // a compressed bitmap, not read

// One image of an uncompressed BMP file, in its own kind or (bilevel) at
// 1 bit per pixel; null for a file that cannot be read or is not such a
// BMP. The status word, when given, becomes BMP_STATUS_READ once the file
// is in memory, BMP_STATUS_COMPRESSED for a compressed bitmap. The fault,
// when given, says why a file was refused (faultNotImage when it is no
// BMP), faultNone when it read.
DibImage* ReadBMPImage(const char* pszPath, WORD* pStatus, bool bBilevel, ImageFileFault* pFault = nullptr);
// ReadBMPImage's image in a new list, or null.
ImageShell* LoadBMP(const char* pszPath, WORD* pStatus, ImageFileFault* pFault = nullptr);
ImageShell* LoadBilevelBMP(const char* pszPath, WORD* pStatus, ImageFileFault* pFault = nullptr);

// Writes the list's first image as a BMP file; 0, or -2 without an image or
// when the file cannot be created or written. The file is written beside
// the path and renamed over it when complete, so a failed save leaves a
// file already there as it was.
int SaveShellBMP(const char* pszPath, const ImageShell* pShell);

// The image of a packed bitmap (header, colour table, pixels) in the block;
// 0, or -1 for an unsupported depth, a block too short for what its header
// claims, or no memory.
int ImageFromPackedDIB(HGLOBAL hBlock, DibImage* pImage);
// The same in a new record, or null.
DibImage* NewImageFromPackedDIB(HGLOBAL hBlock);
// A new image in the slot: from a copy of the packed bitmap when given, else
// a cleared 1-bit image of the size; a 1-bit result is normalised with
// the paper set. 0, or -1 without a slot or an image.
int CreateImageFromDIB(int nHeight, int nWidth, int nReserved, const BITMAPINFOHEADER* pPacked, DibImage** ppSlot);
// A new image of the header's size and depth holding stride x height bytes
// of the bits, inverted when the pair's colour 0 is the darker one; null for
// an unsupported depth.
DibImage* ImageFromDIBBits(const BITMAPINFOHEADER* pHeader, const RGBQUAD* pColours, const BYTE* pBits);

} // namespace tv
