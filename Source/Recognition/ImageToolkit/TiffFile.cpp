#include "Recognition/ImageToolkit/TiffFile.h"

#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/IO/MirrorFile.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Recognition/ImageToolkit/ToolkitMessages.h"

#include <tiffio.h>

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace tv {

namespace {

constexpr float DEFAULT_RESOLUTION = 200;
// Above this a resolution is no page's: it reads as the default.
constexpr float MAX_RESOLUTION = 1000000;
constexpr int SAVE_TYPE_PLAIN = 40;

char g_szSoftware[257] = " TIFFCOMMENT ";

ThresholdQuestion g_pThresholdQuestion = nullptr;

void OnTIFFError(const char* pszModule, const char* pszFormat, va_list args)
{
    ToolkitMessageV(pszModule ? pszModule : "libtiff", TOOLKIT_MESSAGE_ERROR, pszFormat, args);
}

void OnTIFFWarning(const char* pszModule, const char* pszFormat, va_list args)
{
    ToolkitMessageV(pszModule ? pszModule : "libtiff", TOOLKIT_MESSAGE_WARNING, pszFormat, args);
}

void InstallHandlers()
{
    TIFFSetErrorHandler(OnTIFFError);
    TIFFSetWarningHandler(OnTIFFWarning);
}

TiffFile* OpenTIFF(const char* pszPath, const char* pszMode, int32_t nMode)
{
    if (!pszPath)
        return nullptr;
    InstallHandlers();
    // The library's own buffers are refused beyond the largest page the
    // toolkit holds, whatever sizes a file claims.
    TIFFOpenOptions* pOptions = TIFFOpenOptionsAlloc();
    if (pOptions)
        TIFFOpenOptionsSetMaxSingleMemAlloc(pOptions, INT_MAX);
    tiff* pTiff = TIFFOpenExt(pszPath, pszMode, pOptions);
    TIFFOpenOptionsFree(pOptions);
    if (!pTiff)
        return nullptr;
    auto* pFile = static_cast<TiffFile*>(std::calloc(1, sizeof(TiffFile)));
    if (!pFile) {
        TIFFClose(pTiff);
        return nullptr;
    }
    pFile->pTiff = pTiff;
    pFile->nMode = nMode;
    return pFile;
}

// The page's resolutions in dpi from the stored values and unit.
void ResolvePageResolution(tiff* pTiff, uint32_t nWidth, float& xRes, float& yRes)
{
    uint16_t nUnit = 0;
    if (TIFFGetField(pTiff, TIFFTAG_RESOLUTIONUNIT, &nUnit)) {
        if (nUnit == RESUNIT_NONE) {
            // A page without a unit is taken as four inches wide, keeping
            // the stored aspect; without a vertical value both are equal.
            const float oldX = xRes;
            const float oldY = yRes;
            yRes = static_cast<float>(nWidth / 4);
            xRes = oldY > 0 && oldX > 0 ? yRes * oldX / oldY : yRes;
        } else if (nUnit == RESUNIT_CENTIMETER) {
            xRes *= 2.54f;
            yRes *= 2.54f;
        }
    }
    for (float* pRes : {&xRes, &yRes})
        if (!std::isfinite(*pRes) || *pRes < 1 || *pRes > MAX_RESOLUTION)
            *pRes = DEFAULT_RESOLUTION;
}

// The fewest stored bytes a page's strips can hold it in, from the decoded
// bytes and rows the codec must give. A stored byte yields at most 64 bytes
// in PackBits (a two-byte run repeats a byte 128 times), 4,096 x 8 / 9 in LZW
// (a code of at least 9 bits stands for at most 4,096 bytes) and 1,032 in
// Deflate; the CCITT codings take at least one bit a row (a blank row of any
// width is one code). Other codings (JPEG with its end-of-band runs, JBIG)
// have no bound: a byte, and the budget keeps them in check.
uint64_t TiffStoredBytesNeeded(uint16_t nCompression, uint64_t nDecoded, uint64_t nRows)
{
    const auto over = [](uint64_t n, uint64_t d) { return (n + d - 1) / d; };
    switch (nCompression) {
    case COMPRESSION_NONE: return nDecoded;
    case COMPRESSION_PACKBITS: return over(nDecoded, 64);
    case COMPRESSION_LZW: return over(nDecoded * 9, 4096 * 8);
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return over(nDecoded, 1032);
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return over(nRows, 8);
    default: return 1;
    }
}

// The bytes of the current page's strips; false when a strip reaches past
// the end of the file.
bool SumTiffStrips(tiff* pTiff, uint64_t nFileSize, uint64_t& nStored)
{
    nStored = 0;
    const uint32_t nStrips = TIFFNumberOfStrips(pTiff);
    for (uint32_t i = 0; i < nStrips; ++i) {
        int nError = 0;
        const uint64_t nOffset = TIFFGetStrileOffsetWithErr(pTiff, i, &nError);
        const uint64_t nCount = TIFFGetStrileByteCountWithErr(pTiff, i, &nError);
        if (nError != 0 || nOffset > nFileSize || nCount > nFileSize - nOffset)
            return false;
        nStored += nCount;
    }
    return true;
}

// Whether the current page's sizes fit its strips, the file and the file's
// budget; a page that fits is counted against the file. Pages of one file
// never share stored bytes, so together they need at most the file's size.
// A page that does not fit leaves its reason in the file's fault.
bool TiffPageFitsFile(TiffFile* pFile, uint64_t nDecoded, uint64_t nRows, uint64_t nPageBytes)
{
    tiff* pTiff = pFile->pTiff;
    const uint64_t nFileSize = TIFFGetSizeProc(pTiff)(TIFFClientdata(pTiff));
    uint64_t nStored = 0;
    if (TIFFIsTiled(pTiff)) {
        pFile->nFault = faultUnsupportedKind;
        return false;
    }
    // Strips that reach past the end are those of a file cut short.
    if (!SumTiffStrips(pTiff, nFileSize, nStored)) {
        pFile->nFault = faultCut;
        return false;
    }
    uint16_t nCompression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_COMPRESSION, &nCompression);
    const uint64_t nNeeded = TiffStoredBytesNeeded(nCompression, nDecoded, nRows);
    if (nStored < nNeeded || nNeeded > nFileSize - std::min(nFileSize, pFile->nStoredBytes)) {
        pFile->nFault = faultDamaged;
        return false;
    }
    if (nPageBytes > TIFF_READ_BUDGET - std::min(TIFF_READ_BUDGET, pFile->nPageBytes)) {
        pFile->nFault = faultTooLarge;
        return false;
    }
    pFile->nStoredBytes += nNeeded;
    pFile->nPageBytes += nPageBytes;
    return true;
}

// Whether the library decodes the current page's compression.
bool HasTiffCodec(tiff* pTiff)
{
    uint16_t nCompression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_COMPRESSION, &nCompression);
    return TIFFIsCODECConfigured(nCompression) != 0;
}

int KindOfPage(uint16_t nBits, uint16_t nSamples)
{
    if (nBits == 1)
        return IMAGE_BILEVEL;
    switch (nSamples) {
    case 1: return IMAGE_GREY;
    case 2: return IMAGE_GREY_ALPHA;
    case 3: return IMAGE_RGB;
    default: return IMAGE_RGBA;
    }
}

// The page brought to 1 bit in the record, the old block freed; false when
// its kind has no way there. With bAsk the user settles the threshold.
bool BringToBilevel(DibImage* pPage, bool bAsk)
{
    const int nKind = GetImageKind(pPage);
    if (nKind == IMAGE_BILEVEL)
        return true;
    if (nKind != IMAGE_GREY && ConvertToGrey(pPage) != 0)
        return false;
    if (GetImageKind(pPage) != IMAGE_GREY)
        return false;
    DibImage bilevel = {};
    int nThreshold = FindGreyThreshold(pPage);
    if (bAsk && g_pThresholdQuestion != nullptr)
        nThreshold = g_pThresholdQuestion(nThreshold);
    if (ThresholdGrey(&bilevel, pPage, nThreshold) != 0)
        return false;
    DestroyImage(pPage);
    *pPage = bilevel;
    return true;
}

ImageShell* ReadShell(TiffFile* pFile, bool bBilevel, bool bAsk)
{
    if (!pFile)
        return nullptr;
    ImageShell* pShell = NewShell();
    if (!pShell)
        return nullptr;
    for (;;) {
        DibImage page = {};
        bool bRead = ReadTIFFImage(pFile, &page) == 0;
        if (bRead && bBilevel && !BringToBilevel(&page, bAsk)) {
            pFile->nFault = faultUnsupportedKind;
            bRead = false;
        }
        if (bRead && AddImage(pShell, &page) != 0) {
            pFile->nFault = faultTooLarge;
            bRead = false;
        }
        if (!bRead) {
            DestroyImage(&page);
            FreeShell(pShell);
            return nullptr;
        }
        if (TIFFLastDirectory(pFile->pTiff))
            return pShell;
        // A page the file names but that does not read: the pages from it
        // on would be lost without a word, so the file is refused.
        const uint64_t nDirectory = TIFFCurrentDirOffset(pFile->pTiff);
        if (NextTIFFImage(pFile) != 1) {
            pFile->nFault = DiagnoseTiffFile(TIFFFileName(pFile->pTiff), nDirectory);
            FreeShell(pShell);
            return nullptr;
        }
    }
}

void FormatDateTime(char (&szText)[64])
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    std::snprintf(szText, sizeof(szText), "%04d:%02d:%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

bool IsReadableTIFF(const char* pszPath)
{
    TiffFile* pFile = OpenTIFFRead(pszPath);
    if (!pFile)
        return false;
    CloseTIFF(pFile);
    return true;
}

// A TIFF written into a mirror of its target (CMirrorFile), so that a save
// that fails half-way, on a full disk or at a size limit, leaves the target
// as it was: the mirror replaces the target only when Commit finds every
// write done. libtiff writes through the file object; what the object
// throws is caught and remembered here.
class MirroredTiff {
public:
    MirroredTiff() = default;
    MirroredTiff(const MirroredTiff&) = delete;
    MirroredTiff& operator=(const MirroredTiff&) = delete;
    // An uncommitted mirror is deleted.
    ~MirroredTiff();

    // The mirror, empty or (bAppend) holding the target's bytes, open for
    // libtiff to add pages; false when it cannot be made.
    bool Open(const char* pszPath, bool bAppend);
    TiffFile* File() { return &m_file; }
    // Closes the handle and renames the mirror over the target: 0, or -1
    // when a write failed or the rename did, the target kept.
    int Commit();

private:
    // The file object's call; false, and remembered, when it throws.
    template <class Call>
    bool Guarded(Call call);
    bool CopyTarget(const char* pszPath);

    static MirroredTiff& Of(thandle_t hClient) { return *static_cast<MirroredTiff*>(hClient); }
    static tmsize_t ReadProc(thandle_t hClient, void* pBuffer, tmsize_t nSize);
    static tmsize_t WriteProc(thandle_t hClient, void* pBuffer, tmsize_t nSize);
    static toff_t SeekProc(thandle_t hClient, toff_t nOffset, int nWhence);
    static toff_t SizeProc(thandle_t hClient);
    // The mirror is closed by Commit or the destructor, never by libtiff,
    // and is not mapped.
    static int CloseProc(thandle_t) { return 0; }
    static int MapProc(thandle_t, void**, toff_t*) { return 0; }
    static void UnmapProc(thandle_t, void*, toff_t) {}

    CMirrorFile m_mirror;
    TiffFile m_file = {nullptr, 1, nullptr, 0, 0, faultNone};
    bool m_bFailed = false;
};

MirroredTiff::~MirroredTiff()
{
    if (!m_file.pTiff)
        return;
    InstallHandlers();
    TIFFClose(m_file.pTiff);
}

template <class Call>
bool MirroredTiff::Guarded(Call call)
{
    try {
        call();
        return true;
    } catch (CFileException* pException) {
        pException->Delete();
        m_bFailed = true;
        return false;
    }
}

bool MirroredTiff::Open(const char* pszPath, bool bAppend)
{
    if (!pszPath || !m_mirror.Open(pszPath, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary))
        return false;
    if (bAppend && !CopyTarget(pszPath))
        return false;
    InstallHandlers();
    m_file.pTiff = TIFFClientOpen(pszPath, bAppend ? "a" : "w", this, ReadProc, WriteProc, SeekProc, CloseProc,
                                  SizeProc, MapProc, UnmapProc);
    return m_file.pTiff != nullptr && !m_bFailed;
}

bool MirroredTiff::CopyTarget(const char* pszPath)
{
    CFile target;
    if (!target.Open(pszPath, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    std::vector<BYTE> buffer(size_t(1) << 16);
    bool bWhole = false;
    const bool bCopied = Guarded([&] {
        uint64_t nCopied = 0;
        for (UINT n; (n = target.Read(buffer.data(), UINT(buffer.size()))) > 0; nCopied += n)
            m_mirror.Write(buffer.data(), n);
        // A failed read ends the loop as the end does; the length tells.
        bWhole = nCopied == target.GetLength();
        m_mirror.Seek(0, CFile::begin);
    });
    return bCopied && bWhole;
}

tmsize_t MirroredTiff::ReadProc(thandle_t hClient, void* pBuffer, tmsize_t nSize)
{
    if (nSize < 0 || uint64_t(nSize) > UINT_MAX)
        return -1;
    return Of(hClient).m_mirror.Read(pBuffer, static_cast<UINT>(nSize));
}

tmsize_t MirroredTiff::WriteProc(thandle_t hClient, void* pBuffer, tmsize_t nSize)
{
    MirroredTiff& self = Of(hClient);
    // Pages are smaller than INT_MAX bytes; a larger block is a fault.
    if (nSize < 0 || uint64_t(nSize) > UINT_MAX) {
        self.m_bFailed = true;
        return -1;
    }
    return self.Guarded([&] { self.m_mirror.Write(pBuffer, static_cast<UINT>(nSize)); }) ? nSize : -1;
}

toff_t MirroredTiff::SeekProc(thandle_t hClient, toff_t nOffset, int nWhence)
{
    MirroredTiff& self = Of(hClient);
    const UINT nFrom = nWhence == SEEK_SET ? CFile::begin : nWhence == SEEK_END ? CFile::end : CFile::current;
    toff_t nPosition = toff_t(-1);
    self.Guarded([&] {
        self.m_mirror.Seek(static_cast<LONGLONG>(nOffset), nFrom);
        nPosition = self.m_mirror.GetPosition();
    });
    return nPosition;
}

toff_t MirroredTiff::SizeProc(thandle_t hClient)
{
    MirroredTiff& self = Of(hClient);
    toff_t nLength = 0;
    self.Guarded([&] { nLength = self.m_mirror.GetLength(); });
    return nLength;
}

int MirroredTiff::Commit()
{
    InstallHandlers();
    TIFFClose(m_file.pTiff);
    m_file.pTiff = nullptr;
    return !m_bFailed && Guarded([&] { m_mirror.Close(); }) ? 0 : -1;
}

} // namespace

ImageFileFault DiagnoseTiffFile(const char* pszPath, uint64_t nAfterDirectory)
{
    QFile file(QString::fromUtf8(pszPath));
    if (!file.open(QIODevice::ReadOnly))
        return faultUnopened;
    const uint64_t nSize = uint64_t(file.size());
    const QByteArray head = file.read(16);
    if (head.size() < 4)
        return faultNotImage;
    const bool bLittle = head.startsWith("II");
    if ((!bLittle && !head.startsWith("MM")) || (head[bLittle ? 2 : 3] != 42 && head[bLittle ? 2 : 3] != 43)
        || head[bLittle ? 3 : 2] != 0)
        return faultNotImage;
    const bool bBig = head[bLittle ? 2 : 3] == 43;
    // Classic files count entries in 2 bytes of 12 and link by 4-byte
    // offsets, BigTIFF files in 8 bytes of 20 and by 8-byte offsets.
    const int nCountBytes = bBig ? 8 : 2;
    const uint64_t nEntryBytes = bBig ? 20 : 12;
    const int nOffsetBytes = bBig ? 8 : 4;
    // The number of nBytes at the offset; false when the file ends first.
    const auto read = [&](uint64_t nAt, int nBytes, uint64_t& value) {
        if (nAt > nSize || uint64_t(nBytes) > nSize - nAt || !file.seek(qint64(nAt)))
            return false;
        const QByteArray bytes = file.read(nBytes);
        if (bytes.size() != nBytes)
            return false;
        value = 0;
        for (int i = 0; i < nBytes; ++i)
            value = (value << 8) | static_cast<unsigned char>(bytes[bLittle ? nBytes - 1 - i : i]);
        return true;
    };
    uint64_t nDirectory = 0;
    uint64_t nCount = 0;
    if (nAfterDirectory == 0) {
        if (!read(bBig ? 8 : 4, nOffsetBytes, nDirectory))
            return faultCut;
    } else if (!read(nAfterDirectory, nCountBytes, nCount) || nCount > (nSize - nAfterDirectory) / nEntryBytes
               || !read(nAfterDirectory + nCountBytes + nCount * nEntryBytes, nOffsetBytes, nDirectory)) {
        return faultCut;
    }
    if (!read(nDirectory, nCountBytes, nCount) || nCount > (nSize - nDirectory) / nEntryBytes
        || nDirectory + nCountBytes + nCount * nEntryBytes + nOffsetBytes > nSize)
        return faultCut;
    return faultDamaged;
}

void SetThresholdQuestion(ThresholdQuestion pQuestion)
{
    g_pThresholdQuestion = pQuestion;
}

TiffFile* OpenTIFFRead(const char* pszPath)
{
    return OpenTIFF(pszPath, "r", 0);
}

TiffFile* OpenTIFFWrite(const char* pszPath)
{
    return OpenTIFF(pszPath, "w", 1);
}

void CloseTIFF(TiffFile* pFile)
{
    if (!pFile)
        return;
    InstallHandlers();
    TIFFClose(pFile->pTiff);
    std::free(pFile);
}

int NextTIFFImage(TiffFile* pFile)
{
    if (pFile->nMode != 0) {
        ToolkitMessage("NextTIFFImage", TOOLKIT_MESSAGE_ERROR, "fichier TIFF pas en lecture");
        return -4;
    }
    InstallHandlers();
    return TIFFReadDirectory(pFile->pTiff) ? 1 : 0;
}

int ReadTIFFImage(TiffFile* pFile, DibImage* pImage)
{
    InstallHandlers();
    tiff* pTiff = pFile->pTiff;
    const auto refuse = [pFile](ImageFileFault fault, int nResult) {
        pFile->nFault = fault;
        return nResult;
    };
    uint32_t nHeight = 0;
    uint32_t nWidth = 0;
    uint16_t nPhotometric = 0;
    uint16_t nPlanar = PLANARCONFIG_CONTIG;
    uint16_t nBits = 1;
    uint16_t nSamples = 1;
    uint16_t nOrientation = ORIENTATION_TOPLEFT;
    TIFFGetField(pTiff, TIFFTAG_IMAGELENGTH, &nHeight);
    TIFFGetField(pTiff, TIFFTAG_IMAGEWIDTH, &nWidth);
    TIFFGetField(pTiff, TIFFTAG_PHOTOMETRIC, &nPhotometric);
    TIFFGetField(pTiff, TIFFTAG_PLANARCONFIG, &nPlanar);
    TIFFGetField(pTiff, TIFFTAG_BITSPERSAMPLE, &nBits);
    if (nBits != 1 && nBits != 8)
        return refuse(faultUnsupportedKind, -4);
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_SAMPLESPERPIXEL, &nSamples);
    // One bit a sample fits a 1-bit row only as a single sample; with one
    // sample both planar layouts are the same.
    if (nSamples < 1 || nSamples > 4 || (nBits == 1 && nSamples != 1))
        return refuse(faultUnsupportedKind, -4);
    if (nBits == 1)
        nPlanar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(pTiff, TIFFTAG_ORIENTATION, &nOrientation);
    float xRes = 0;
    float yRes = 0;
    TIFFGetField(pTiff, TIFFTAG_XRESOLUTION, &xRes);
    TIFFGetField(pTiff, TIFFTAG_YRESOLUTION, &yRes);
    ResolvePageResolution(pTiff, nWidth, xRes, yRes);

    if (nWidth == 0 || nHeight == 0)
        return refuse(faultDamaged, -4);
    if (nWidth > INT_MAX || nHeight > INT_MAX)
        return refuse(faultTooLarge, -4);
    // Scanlines of YCbCr samples come as subsampled blocks, not as rows of
    // pixels: the JPEG codec turns them into RGB rows, other codings are
    // refused.
    if (nPhotometric == PHOTOMETRIC_YCBCR) {
        uint16_t nCompression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(pTiff, TIFFTAG_COMPRESSION, &nCompression);
        if (nCompression != COMPRESSION_JPEG || !TIFFSetField(pTiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
            return refuse(faultUnsupportedKind, -4);
    }
    // The library fills whole scanlines: they must fit the rows read into.
    const int nKind = KindOfPage(nBits, nSamples);
    const uint64_t nStride = ((uint64_t(nWidth) * nBits * nSamples + 31) >> 3) & ~uint64_t(3);
    const uint64_t nPageBytes = nStride * nHeight;
    const uint64_t nRowBytes = nPlanar == PLANARCONFIG_SEPARATE ? nWidth : nStride;
    const uint64_t nScanline = TIFFScanlineSize64(pTiff);
    if (nScanline == 0 || nScanline > nRowBytes)
        return refuse(faultDamaged, -4);
    if (nPageBytes > INT_MAX)
        return refuse(faultTooLarge, -1);
    const uint64_t nPlanes = nPlanar == PLANARCONFIG_SEPARATE ? nSamples : 1;
    if (!TiffPageFitsFile(pFile, nScanline * nHeight * nPlanes, uint64_t(nHeight) * nPlanes, nPageBytes))
        return -4;
    // The first row is decoded before the page is made: a coding the library
    // lacks, or one whose sizes the strips cannot bound, fails here when its
    // strip is none of this page's, before the size the page only claims is
    // allocated. LoadTiff reads the row again from the strip's start.
    std::vector<BYTE> firstRow(static_cast<size_t>(nScanline));
    if (TIFFReadScanline(pTiff, firstRow.data(), 0, 0) < 0)
        return refuse(HasTiffCodec(pTiff) ? faultDamaged : faultUnsupportedKind, -4);

    const int nResult = CreateImage(pImage, static_cast<int>(nHeight), static_cast<int>(nWidth), nKind);
    if (nResult != 0)
        return refuse(faultTooLarge, nResult);
    SetXResolution(pImage, static_cast<int>(xRes));
    SetYResolution(pImage, static_cast<int>(yRes));
    if (LoadTiff(pFile, pImage, nOrientation, nSamples, nPlanar) != 0) {
        DestroyImage(pImage);
        return refuse(faultDamaged, -4);
    }
    if (nBits == 1 && nPhotometric == PHOTOMETRIC_MINISBLACK)
        Invert(pImage);
    return 0;
}

int LoadTiff(TiffFile* pFile, DibImage* pImage, int nOrientation, int nSamples, int nPlanar)
{
    InstallHandlers();
    tiff* pTiff = pFile->pTiff;
    const int h = GetImageHeight(pImage);
    const int w = GetImageWidth(pImage);
    if (nOrientation != ORIENTATION_TOPLEFT && nOrientation != ORIENTATION_BOTLEFT)
        ToolkitMessage("LoadTiff", TOOLKIT_MESSAGE_WARNING, "Orientation non geree: %d", nOrientation);
    const auto targetRow = [&](int j) {
        return GetImageRow(pImage, nOrientation == ORIENTATION_BOTLEFT ? h - 1 - j : j);
    };
    // A row that fails leaves the rest unread: what is in the image then is
    // no page, so the caller drops it.
    if (nPlanar == PLANARCONFIG_CONTIG) {
        for (int j = 0; j < h; ++j)
            if (TIFFReadScanline(pTiff, targetRow(j), static_cast<uint32_t>(j), 0) < 0)
                return -4;
    } else if (nPlanar == PLANARCONFIG_SEPARATE) {
        std::vector<BYTE> plane(size_t(w), 0);
        for (int s = 0; s < nSamples; ++s) {
            for (int j = 0; j < h; ++j) {
                if (TIFFReadScanline(pTiff, plane.data(), static_cast<uint32_t>(j), static_cast<uint16_t>(s)) < 0)
                    return -4;
                BYTE* pRow = targetRow(j);
                for (int k = 0; k < w; ++k)
                    pRow[s + nSamples * k] = plane[size_t(k)];
            }
        }
    }
    return 0;
}

void GetTIFFCompression(TiffFile* pFile, uint16_t* pCompression)
{
    InstallHandlers();
    TIFFGetFieldDefaulted(pFile->pTiff, TIFFTAG_COMPRESSION, pCompression);
}

ImageShell* ReadTIFFShell(TiffFile* pFile)
{
    return ReadShell(pFile, false, false);
}

ImageShell* ReadTIFFShellBilevel(TiffFile* pFile, bool bAsk)
{
    return ReadShell(pFile, true, bAsk);
}

ImageShell* LoadBilevelTIFF(const char* pszPath, bool bAsk)
{
    TiffFile* pFile = OpenTIFFRead(pszPath);
    if (!pFile)
        return nullptr;
    ImageShell* pShell = ReadTIFFShellBilevel(pFile, bAsk);
    CloseTIFF(pFile);
    return pShell;
}

int CompressTIFF(tiff* pTiff, const DibImage* pImage, int nCompression)
{
    InstallHandlers();
    const int nKind = GetImageKind(pImage);
    const uint32_t nWidth = static_cast<uint32_t>(GetImageWidth(pImage));
    const uint32_t nHeight = static_cast<uint32_t>(GetImageHeight(pImage));
    TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, nWidth);
    TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, nHeight);
    TIFFSetField(pTiff, TIFFTAG_COMPRESSION, nCompression);
    TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    if (nKind != IMAGE_BILEVEL && nKind != IMAGE_GREY) {
        ToolkitMessage("CompressTIFF", TOOLKIT_MESSAGE_ERROR, "Ne gere pas ce type d'image");
        return -4;
    }
    const bool bBilevel = nKind == IMAGE_BILEVEL;
    TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, bBilevel ? 1 : 8);
    TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, bBilevel ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, nHeight);
    char szDateTime[64];
    FormatDateTime(szDateTime);
    TIFFSetField(pTiff, TIFFTAG_DATETIME, szDateTime);
    TIFFSetField(pTiff, TIFFTAG_SOFTWARE, g_szSoftware);
    const int xRes = GetXResolution(pImage);
    const int yRes = GetYResolution(pImage);
    if (xRes != 0 && yRes != 0) {
        TIFFSetField(pTiff, TIFFTAG_XRESOLUTION, static_cast<float>(xRes));
        TIFFSetField(pTiff, TIFFTAG_YRESOLUTION, static_cast<float>(yRes));
    }
    for (uint32_t y = 0; y < nHeight; ++y)
        if (TIFFWriteScanline(pTiff, GetImageRow(pImage, static_cast<int>(y)), y, 0) < 0)
            return -1;
    return 0;
}

int SaveTIFF(const char* pszPath, const DibImage* pImage, int nCompression)
{
    MirroredTiff out;
    if (!out.Open(pszPath, false))
        return -5;
    // The directory is written before closing so that a failure shows.
    const int nResult = WriteTIFFPage(out.File(), pImage, nCompression);
    return nResult != 0 ? nResult : out.Commit();
}

int SaveTIFFG4(const char* pszPath, const DibImage* pImage)
{
    return SaveTIFF(pszPath, pImage, TIFF_COMPRESSION_G4);
}

int SaveTIFFPlain(const char* pszPath, const DibImage* pImage)
{
    return SaveTIFF(pszPath, pImage, TIFF_COMPRESSION_NONE);
}

int WriteTIFFPage(TiffFile* pFile, const DibImage* pImage, int nCompression)
{
    const int nResult = CompressTIFF(pFile->pTiff, pImage, nCompression);
    if (nResult != 0)
        return nResult;
    InstallHandlers();
    return TIFFWriteDirectory(pFile->pTiff) ? 0 : -1;
}

int SaveShellTIFF(const char* pszPath, const ImageShell* pShell, int nCompression)
{
    MirroredTiff out;
    if (!out.Open(pszPath, false))
        return nCompression == TIFF_COMPRESSION_G4 ? -1 : -5;
    int nResult = 0;
    int nWritten = 0;
    for (int i = 0; i < GetShellCount(pShell); ++i) {
        const int nPage = WriteTIFFPage(out.File(), GetShellImage(pShell, i), nCompression);
        if (nPage == 0)
            ++nWritten;
        else if (nResult == 0)
            nResult = nPage;
    }
    // A list none of whose pages could be written replaces nothing.
    if (nWritten == 0 && GetShellCount(pShell) > 0)
        return nResult;
    const int nCommitted = out.Commit();
    return nCommitted != 0 ? nCommitted : nResult;
}

int AppendTIFFPage(const char* pszPath, const DibImage* pImage, int nCompression)
{
    if (!pszPath || !IsReadableTIFF(pszPath))
        return -4;
    MirroredTiff out;
    if (!out.Open(pszPath, true))
        return -1;
    const int nResult = WriteTIFFPage(out.File(), pImage, nCompression);
    return nResult != 0 ? nResult : out.Commit();
}

int SaveImage(const char* pszPath, const DibImage* pImage, int nType)
{
    SetTIFFSoftware("KESTO");
    return nType == SAVE_TYPE_PLAIN ? SaveTIFFPlain(pszPath, pImage) : SaveTIFFG4(pszPath, pImage);
}

void SetTIFFSoftware(const char* pszText)
{
    std::strncpy(g_szSoftware, pszText, sizeof(g_szSoftware) - 1);
    g_szSoftware[sizeof(g_szSoftware) - 1] = '\0';
}

} // namespace tv
