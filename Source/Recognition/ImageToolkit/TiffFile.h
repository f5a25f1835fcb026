#pragma once
// TIFF page images through libtiff: a page becomes a toolkit image of its
// kind (1-bit pages with ink set), the pages of a file a list, and kind-0 and
// kind-1 images are written with one of four compressions. The toolkit's
// hooks take the library's errors and warnings before every call.

#include "Recognition/ImageToolkit/ImageFileFault.h"
#include "Recognition/ImageToolkit/ImageShell.h"

#include <cstdint>

struct tiff;

namespace tv {

// libtiff's Compression values the writers take.
constexpr int TIFF_COMPRESSION_NONE = 1;
constexpr int TIFF_COMPRESSION_G4 = 4;
constexpr int TIFF_COMPRESSION_LZW = 5;
constexpr int TIFF_COMPRESSION_PACKBITS = 32773;

// The decoded bytes all pages read from one file may take together. A file
// of a hundred 600-dpi grey A4 pages (3.5 GB) still reads; a small file whose
// directories claim huge pages is refused before they are allocated.
constexpr uint64_t TIFF_READ_BUDGET = uint64_t(4) << 30;

struct TiffFile {
    tiff* pTiff;
    int32_t nMode;   // 0 opened for reading, 1 for writing
    void* pBuffer;   // always null
    // What the pages read so far take: the stored bytes they need at least,
    // against the file's size, and their decoded bytes, against the budget.
    uint64_t nStoredBytes;
    uint64_t nPageBytes;
    // Why the last page that failed to read was refused.
    ImageFileFault nFault;
};

// Asks the user for the threshold of a grey page, given the proposed one
// (0 to 255), and answers the value to use. The user interface installs it
// at start-up; without one the proposed value stands.
using ThresholdQuestion = int (*)(int nProposed);
void SetThresholdQuestion(ThresholdQuestion pQuestion);

// The file for reading on its first page, or null.
TiffFile* OpenTIFFRead(const char* pszPath);
// A new or truncated file for writing, or null.
TiffFile* OpenTIFFWrite(const char* pszPath);
void CloseTIFF(TiffFile* pFile);
// Reading: 1 when the file moved to another page, 0 after the last. -4 on a
// file opened for writing.
int NextTIFFImage(TiffFile* pFile);
// The current page into the record: 0, -4 for a page the toolkit cannot
// hold, whose sizes do not add up, whose strips cannot hold its rows or
// whose rows fail to read (the record is then left empty; a first row that
// fails refuses the page before it is made), or the error of CreateImage.
// JPEG pages of YCbCr samples read as RGB. A refusal leaves its reason in
// the file's fault.
int ReadTIFFImage(TiffFile* pFile, DibImage* pImage);
// The rows of the current page into the created image, bottom-left pages
// turned upright. Samples of separate planes are interleaved. 0, or -4 at
// the first row the library fails to read.
int LoadTiff(TiffFile* pFile, DibImage* pImage, int nOrientation, int nSamples, int nPlanar);
// The current page's Compression tag.
void GetTIFFCompression(TiffFile* pFile, uint16_t* pCompression);
// Every page from the current one on, in its own kind or brought to 1 bit
// per pixel; null when a page fails or cannot be brought to 1 bit, its
// reason in the file's fault. A grey or colour page is cut at its own
// threshold, which with bAsk the user confirms or changes first.
ImageShell* ReadTIFFShell(TiffFile* pFile);
ImageShell* ReadTIFFShellBilevel(TiffFile* pFile, bool bAsk);
ImageShell* LoadBilevelTIFF(const char* pszPath, bool bAsk);

// Why a TIFF file's chain of page directories breaks at the directory that
// follows the one at nAfterDirectory (0: at the header's first one): cut
// when that directory lies past the end or reaches past it, damaged when it
// is there. faultNotImage for a file that is no TIFF, faultUnopened for one
// that cannot be read.
ImageFileFault DiagnoseTiffFile(const char* pszPath, uint64_t nAfterDirectory);

// Writes the tags and rows of a kind-0 or kind-1 image: 0, -4 for another
// kind, -1 when the library fails to write a row.
int CompressTIFF(tiff* pTiff, const DibImage* pImage, int nCompression);
// Every function below that saves to a path writes a new file beside it
// and renames that over the path once every byte is written: a save that
// fails, whatever the cause, leaves a file already there as it was and no
// other file behind.
//
// A one-page file: 0, -5 when it cannot be created, CompressTIFF's error,
// or -1 when writing fails.
int SaveTIFF(const char* pszPath, const DibImage* pImage, int nCompression);
int SaveTIFFG4(const char* pszPath, const DibImage* pImage);
int SaveTIFFPlain(const char* pszPath, const DibImage* pImage);
// One page, closed with its directory; CompressTIFF's error writes none.
int WriteTIFFPage(TiffFile* pFile, const DibImage* pImage, int nCompression);
// Every image of the list in order: 0; -4 when a page was left out (the
// others are written; with none written the file is not replaced); -1
// (Group 4) or -5 when the file cannot be created; -1 when writing fails.
int SaveShellTIFF(const char* pszPath, const ImageShell* pShell, int nCompression);
// The page as a further page of an existing TIFF file: the file is copied
// beside itself, the page appended to the copy and the copy renamed over
// the file, so the earlier pages stay as they were and a failure leaves the
// file untouched. 0, -4 when the file is not a readable TIFF or the page's
// kind cannot be written, -1 on a file error.
int AppendTIFFPage(const char* pszPath, const DibImage* pImage, int nCompression);
// One image: type 40 uncompressed, any other Group 4.
int SaveImage(const char* pszPath, const DibImage* pImage, int nType);
// The text of the Software tag, at most 256 characters.
void SetTIFFSoftware(const char* pszText);

} // namespace tv
