/*
 * Finds the file of a scanned page, has the installed decoder turn the page into a bitmap, and
 * works out the scale to show it at. Load drives this: it clears the old state, searches for the
 * file, then decodes into local variables and copies them over only on success. The decoder is one
 * pointer shared by all images, so it has to be installed before Load is called.
 */
#include "Score/PageImage.h"

#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/Paths.h"
#include "Score/ScorePage.h"

#include <algorithm>
#include <cmath>

#include <list>
#include <utility>

namespace tv {

namespace {

IPageImageDecoder* g_pPageImageDecoder = nullptr;

bool OpensForReading(const CString& strPath)
{
    // Tested by really opening the file, so one that exists but cannot be read counts as not found
    // and the search goes on.
    CFile file;
    return file.Open(strPath, CFile::modeRead | CFile::typeBinary);
}

constexpr double PAGE_IMAGE_DEFAULT_RESOLUTION = 300.0;
// Images of lower resolution are stretched to the page.
constexpr double PAGE_IMAGE_STRETCH_BELOW_RESOLUTION = 200.0;

bool IsImageExtension(CString strExtension)
{
    // The extension comes by value, so lowering its case leaves the caller's string alone. It is
    // compared with its leading dot.
    strExtension.MakeLower();
    return strExtension == ".tif" || strExtension == ".tiff" || strExtension == ".pdf" || strExtension == ".bmp";
}

} // namespace

IPageImageDecoder* GetPageImageDecoder()
{
    return g_pPageImageDecoder;
}

void SetPageImageDecoder(IPageImageDecoder* pDecoder)
{
    g_pPageImageDecoder = pDecoder;
}

tagPageImage::tagPageImage(std::string strPath, int nPage) : path(std::move(strPath)), page(nPage) {}

CString tagPageImage::FindFile(const CString& strFolder, const CString& strDocumentPath) const
{
    const CString strPath(path);
    if (OpensForReading(strPath))
        return strPath;
    if (strFolder.IsEmpty())
        return CString();

    const CString strBeside = strFolder + "/" + PathGetFileName(strPath);
    if (OpensForReading(strBeside))
        return strBeside;

    // An image renamed after the document.
    const CString strTitle = PathGetTitle(strDocumentPath);
    if (strTitle.IsEmpty())
        return CString();
    std::list<CString> files;
    FindFiles(strFolder, files, FALSE);
    for (const CString& strFile : files) {
        // The first file with a matching title and extension decides: if it does not open, the
        // search ends without trying later ones.
        if (PathGetTitle(strFile) == strTitle && IsImageExtension(PathGetExtension(strFile)))
            return OpensForReading(strFile) ? strFile : CString();
    }
    return CString();
}

bool tagPageImage::Load(const CString& strFolder, const CString& strDocumentPath)
{
    // Reset before any early return, so a failed reload does not pass for loaded. The bitmap and
    // resolution of an earlier load stay in place, so check this flag before using them.
    loaded = false;
    pageCount = -1;
    if (path.empty())
        return false;

    const CString strFile = FindFile(strFolder, strDocumentPath);
    if (strFile.IsEmpty())
        return false;
    // Stored before decoding, so the found path is kept even when the decoder is absent or fails.
    path = strFile.ToStdString();

    IPageImageDecoder* pDecoder = GetPageImageDecoder();
    if (pDecoder == nullptr)
        return false;
    PageImageBitmap decoded;
    double dResolution = 0.0;
    if (!pDecoder->DecodePage(strFile, page, pageCount, dResolution, decoded))
        return false;
    resolution = dResolution;
    bitmap = std::move(decoded);
    loaded = true;
    return true;
}

double GetImageScale(SIZE pageSize, double dResolution, SIZE imageSize)
{
    // Written as a negated comparison so that NaN is caught too. The default of 300 then lies
    // above the stretch limit, so such images keep their plain scale.
    if (!(dResolution > 0.0) || !std::isfinite(dResolution))
        dResolution = PAGE_IMAGE_DEFAULT_RESOLUTION;
    double dScale = UNITS_PER_INCH / dResolution;
    if (dResolution < PAGE_IMAGE_STRETCH_BELOW_RESOLUTION && imageSize.cx > 0 && imageSize.cy > 0) {
        const double dHeightRatio = (double(pageSize.cy) / UNITS_PER_INCH) / (imageSize.cy / dResolution);
        const double dWidthRatio = (double(pageSize.cx) / UNITS_PER_INCH) / (imageSize.cx / dResolution);
        // The smaller ratio keeps the whole image on the page and its proportions intact. At 100
        // dpi, 850 by 1100 pixels measure 8.5 by 11 inches; on a page of 17 by 33 inches the
        // ratios are 2 and 3, and the scale doubles.
        dScale *= std::min(dHeightRatio, dWidthRatio);
    }
    return dScale;
}

} // namespace tv
