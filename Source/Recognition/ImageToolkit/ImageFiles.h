#pragma once
// Page image files of either format: a BMP file is tried first, then TIFF;
// lists are saved by save type.

#include "Recognition/ImageToolkit/ImageFileFault.h"
#include "Recognition/ImageToolkit/ImageShell.h"

namespace tv {

// Save types of SaveShell and SaveImages; each format has two spellings.
constexpr int SAVE_TYPE_BMP = 1024;
// Result of GetImageFilePageCount for a compressed BMP file.
constexpr int IMAGE_FILE_COMPRESSED_BMP = -2040;

// A BMP file as one image, or every page of a TIFF file, in their own kinds
// or at 1 bit per pixel; null when neither reads. The status word receives
// the BMP reader's status, then the first TIFF page's Compression tag. The
// fault, when given, says why the file did not read (faultNone when it
// did): the reader of the format the file starts as decides.
ImageShell* LoadImageFile(const char* pszPath, WORD* pStatus, ImageFileFault* pFault = nullptr);
ImageShell* LoadBilevelFile(const char* pszPath, WORD* pStatus, bool bAsk, ImageFileFault* pFault = nullptr);
// The count of pages (0 when nothing was read): 0, -1 when the file did not
// read, IMAGE_FILE_COMPRESSED_BMP for a compressed BMP; the fault as
// LoadBilevelFile gives it.
int GetImageFilePageCount(const char* pszPath, int* pCount, ImageFileFault* pFault = nullptr);

// The TIFF compression of a save type; 0 for BMP and unknown types.
int TIFFCompressionOfSaveType(int nType);
// The list by save type (Software "KESTO" in TIFF files): 0, -4 for an
// unknown type or a page left out, or the writer's error. A failed save
// leaves a file already at the path as it was.
int SaveShell(const char* pszPath, const ImageShell* pShell, int nType);
// Copies of the images saved as SaveShell does; the caller keeps its own.
// -4 for a null path or array, -1 when a copy cannot be made.
int SaveImages(const char* pszPath, const DibImage* const* ppImages, int nCount, int nType);

} // namespace tv
