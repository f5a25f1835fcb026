// The PDF converter the program runs before it reads a PDF: every page of
// the PDF rendered in grey at 350 dpi into one multi-page TIFF.
//
//   pdf2img64 -r 350 -gray -multipage <pdf> <tif>
//
// Only that call is accepted; the last two arguments are paths even when
// they start with '-'. Each page is announced on standard output as
// "Processing page i of n..." before it is rendered, one flushed line per
// page, since the program reads the lines through a pipe while the pages
// render. The pages go to a temporary file beside the target, which is
// renamed onto the target only when every page is written, so that a
// failed, cancelled or killed run never leaves a partial TIFF at the
// target. Exit status 0 on success; otherwise 1 (2 for a wrong call) with
// one line on standard error.

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <tiffio.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int RESOLUTION = 350;
constexpr uint32_t ROWS_PER_STRIP = 64;
// Larger pages (about 1.45 m a side at 350 dpi) come from damaged or
// hostile files; rendering them would exhaust memory.
constexpr double MAX_PAGE_PIXELS_PER_SIDE = 20000.0;

// The temporary file while it exists, for the termination handler.
char g_tempPath[4096] = "";
std::string g_lastLibraryMessage;

void RemoveTempOnSignal(int nSignal)
{
    if (g_tempPath[0] != '\0')
        unlink(g_tempPath);
    signal(nSignal, SIG_DFL);
    raise(nSignal);
}

void KeepPopplerMessage(const std::string& strMessage, void*)
{
    g_lastLibraryMessage = strMessage;
}

void KeepTiffMessage(const char* pszModule, const char* pszFormat, va_list args)
{
    char buffer[512];
    vsnprintf(buffer, sizeof buffer, pszFormat, args);
    g_lastLibraryMessage = std::string(pszModule != nullptr ? pszModule : "libtiff") + ": " + buffer;
}

int Fail(const std::string& strMessage)
{
    std::string strLine = "pdf2img64: " + strMessage;
    if (!g_lastLibraryMessage.empty())
        strLine += " (" + g_lastLibraryMessage + ")";
    std::fprintf(stderr, "%s\n", strLine.c_str());
    if (g_tempPath[0] != '\0') {
        unlink(g_tempPath);
        g_tempPath[0] = '\0';
    }
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* pTiff) const { TIFFClose(pTiff); }
};

// One grey page as a directory of the open TIFF: 8-bit samples, 0 black.
bool WritePage(TIFF* pTiff, const poppler::image& image, int nPage, int nPages)
{
    const int nWidth = image.width();
    const int nHeight = image.height();
    TIFFSetField(pTiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(pTiff, TIFFTAG_PAGENUMBER, nPage - 1, nPages);
    TIFFSetField(pTiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(nWidth));
    TIFFSetField(pTiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(nHeight));
    TIFFSetField(pTiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(pTiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(pTiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(pTiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(pTiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(pTiff, TIFFTAG_ROWSPERSTRIP, ROWS_PER_STRIP);
    TIFFSetField(pTiff, TIFFTAG_XRESOLUTION, static_cast<float>(RESOLUTION));
    TIFFSetField(pTiff, TIFFTAG_YRESOLUTION, static_cast<float>(RESOLUTION));
    TIFFSetField(pTiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(pTiff, TIFFTAG_SOFTWARE, "pdf2img64");
    const char* pRows = image.const_data();
    for (int y = 0; y < nHeight; ++y) {
        auto* pRow = const_cast<char*>(pRows + static_cast<size_t>(y) * image.bytes_per_row());
        if (TIFFWriteScanline(pTiff, pRow, static_cast<uint32_t>(y), 0) < 0)
            return false;
    }
    return TIFFWriteDirectory(pTiff) != 0;
}

bool PageFitsLimit(const poppler::page& page)
{
    const poppler::rectf rect = page.page_rect(poppler::crop_box);
    const double dWidth = rect.width() / 72.0 * RESOLUTION;
    const double dHeight = rect.height() / 72.0 * RESOLUTION;
    return dWidth >= 1.0 && dHeight >= 1.0 && dWidth <= MAX_PAGE_PIXELS_PER_SIDE && dHeight <= MAX_PAGE_PIXELS_PER_SIDE;
}

int Convert(const char* pszPdf, const char* pszTiff)
{
    poppler::set_debug_error_function(&KeepPopplerMessage, nullptr);
    TIFFSetErrorHandler(&KeepTiffMessage);
    TIFFSetWarningHandler(nullptr);

    std::unique_ptr<poppler::document> pDocument(poppler::document::load_from_file(pszPdf));
    if (pDocument == nullptr)
        return Fail(std::string("cannot read the PDF file ") + pszPdf);
    if (pDocument->is_locked())
        return Fail("the PDF file is locked by a password");
    const int nPages = pDocument->pages();
    if (nPages <= 0)
        return Fail("the PDF file has no pages");

    const std::string strTemp = std::string(pszTiff) + ".XXXXXX";
    if (strTemp.size() >= sizeof g_tempPath)
        return Fail("the TIFF path is too long");
    char tempPath[sizeof g_tempPath];
    std::strcpy(tempPath, strTemp.c_str());
    const int fd = mkstemp(tempPath);
    if (fd < 0)
        return Fail(std::string("cannot create a file beside ") + pszTiff + ": " + std::strerror(errno));
    std::strcpy(g_tempPath, tempPath);
    // mkstemp makes the file private; the result gets the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::unique_ptr<TIFF, TiffCloser> pTiff(TIFFFdOpen(fd, tempPath, "w"));
    if (pTiff == nullptr) {
        close(fd);
        return Fail("cannot write the TIFF file");
    }

    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    for (int i = 0; i < nPages; ++i) {
        std::printf("Processing page %d of %d...\n", i + 1, nPages);
        std::fflush(stdout);
        std::unique_ptr<poppler::page> pPage(pDocument->create_page(i));
        if (pPage == nullptr)
            return Fail("cannot read page " + std::to_string(i + 1));
        if (!PageFitsLimit(*pPage))
            return Fail("page " + std::to_string(i + 1) + " is empty or too large");
        const poppler::image image = renderer.render_page(pPage.get(), RESOLUTION, RESOLUTION);
        if (!image.is_valid() || image.format() != poppler::image::format_gray8)
            return Fail("cannot render page " + std::to_string(i + 1));
        if (!WritePage(pTiff.get(), image, i + 1, nPages))
            return Fail("cannot write page " + std::to_string(i + 1));
    }
    // TIFFClose flushes the last directory and closes the descriptor.
    TIFF* pDone = pTiff.release();
    TIFFFlush(pDone);
    TIFFClose(pDone);
    if (std::rename(tempPath, pszTiff) != 0)
        return Fail(std::string("cannot replace ") + pszTiff + ": " + std::strerror(errno));
    g_tempPath[0] = '\0';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 7 || std::strcmp(argv[1], "-r") != 0 || std::strcmp(argv[2], "350") != 0 ||
        std::strcmp(argv[3], "-gray") != 0 || std::strcmp(argv[4], "-multipage") != 0) {
        std::fprintf(stderr, "usage: pdf2img64 -r 350 -gray -multipage <pdf> <tif>\n");
        return 2;
    }
    // The program stops a cancelled run with SIGTERM; an interrupted run
    // takes its temporary file with it.
    signal(SIGTERM, &RemoveTempOnSignal);
    signal(SIGINT, &RemoveTempOnSignal);
    signal(SIGHUP, &RemoveTempOnSignal);
    return Convert(argv[5], argv[6]);
}
