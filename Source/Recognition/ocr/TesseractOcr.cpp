/*
 * Reads the text of a page between and around its staves, or of single rectangles on request. A
 * region is read in two passes: a sparse layout pass finds the text lines, then each line is cut
 * out again, recognised as a block and added to the result store. Single words and numbers skip
 * the layout pass and put their symbols straight into the store. Each reading method sets the page
 * segmentation mode it needs, so none depends on what an earlier call left behind.
 */
#include "Recognition/ocr/TesseractOcr.h"

#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Recognition/RecogList.h"
#include "Recognition/StaffTable.h"
#include "Recognition/ocr/OcrPageImages.h"
#include "Recognition/ocr/TVPix.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace tv {
namespace {

// How far a found text line is widened before it is read.
constexpr int TESS_LINE_MARGIN = 10;

const TStaffKnot& FirstTessKnot(const TStaffRecord& staff)
{
    return staff.knots[0];
}

const TStaffKnot& LastTessKnot(const TStaffRecord& staff)
{
    // The clamp keeps the index inside the array: a count of 0 gives the first knot, and a count
    // above the maximum gives the last slot.
    return staff.knots[std::clamp(staff.knotCount(), 1, STAFF_RECORD_MAX_KNOTS) - 1];
}

// The page's Leptonica image, null when there is none.
const TVPix* TessPage(const TOcrPageImages& images)
{
    return images.pPix != nullptr && images.pPix->HasImage() ? images.pPix : nullptr;
}

} // namespace

CTesseractOcr::CTesseractOcr(const CString& dataPath, bool bDefaultMode, CPageScoreBuilder* pBuilder)
    : CTesseractOcr(std::make_unique<tesseract_ocr::RecognitionAPI>(dataPath, bDefaultMode), pBuilder)
{
}

// An API without an engine is fine and reads nothing, but pApi itself must not be null, as the
// methods call through it.
CTesseractOcr::CTesseractOcr(std::unique_ptr<tesseract_ocr::RecognitionAPI> pApi, CPageScoreBuilder* pBuilder)
    : CTextOcr(pBuilder)
    , m_pApi(std::move(pApi))
    , m_interpreter(this)
{
}

CTesseractOcr::~CTesseractOcr() = default;

// Gives one rectangle above the first staff, one for each gap and one below the last, so three
// staves make four. Without staves the list is empty, and RecognizePage then reads nothing.
std::vector<CRect> CTesseractOcr::BuildRecognitionRects(const TStaffTable& staves, int nPageWidth, int nPageHeight)
{
    std::vector<CRect> rects;
    const int nStaves = std::min(staves.staffCount(), STAFF_TABLE_MAX_STAVES);
    if (nStaves <= 0)
        return rects;
    const TStaffRecord& first = staves.records[0];
    rects.emplace_back(0, 0, nPageWidth,
                       std::max(FirstTessKnot(first).lineY(0), LastTessKnot(first).lineY(0)));
    for (int i = 0; i + 1 < nStaves; ++i) {
        const TStaffRecord& upper = staves.records[i];
        const TStaffRecord& lower = staves.records[i + 1];
        rects.emplace_back(std::min(FirstTessKnot(upper).x(), FirstTessKnot(lower).x()),
                           std::min(FirstTessKnot(upper).bottomLineY(), LastTessKnot(upper).bottomLineY()),
                           std::max(LastTessKnot(upper).x(), LastTessKnot(lower).x()),
                           std::max(FirstTessKnot(lower).lineY(0), LastTessKnot(lower).lineY(0)));
    }
    const TStaffRecord& last = staves.records[nStaves - 1];
    rects.emplace_back(0, std::max(FirstTessKnot(last).bottomLineY(), LastTessKnot(last).bottomLineY()), nPageWidth,
                       nPageHeight);
    return rects;
}

void CTesseractOcr::RecognizePage(const TRecogPageInfo& page, const TStaffTable& staves, CProgressInterface*)
{
    const BITMAPINFOHEADER* pHeader = page.pBitmapHeader;
    // A bitmap's height is negative when its rows are stored top down, hence the abs. The
    // rectangles are measured on this bitmap but cut from pTextPage, so both must use the same
    // pixel coordinates.
    m_recognitionRects =
        pHeader ? BuildRecognitionRects(staves, pHeader->biWidth, std::abs(pHeader->biHeight)) : std::vector<CRect>();
    if (page.pTextPage != nullptr && page.pTextPage->HasImage()) {
        for (const CRect& rect : m_recognitionRects)
            RecognizeTextRegion(*page.pTextPage, rect);
    }
    // Drops only Tesseract's image and results; the words already collected are in m_store.
    m_pApi->Clear();
}

void CTesseractOcr::RecognizeRegion(const TOcrPageImages& images, const CRect& rect)
{
    if (const TVPix* pPage = TessPage(images))
        RecognizeTextRegion(*pPage, rect);
}

void CTesseractOcr::RecognizeTextRegion(const TVPix& page, const CRect& rect)
{
    if (rect.IsRectEmpty() || !m_pApi->HasEngine())
        return;
    m_pApi->SetPageSegMode(tesseract_ocr::TESS_MODE_SPARSE);
    const bool bImage = m_pApi->SetRegionImage(page, rect);
    // The lines are copied out in page pixels before the second pass, because each SetRegionImage
    // below replaces the image they were found in.
    const std::vector<TBox> lines = bImage ? m_pApi->FindTextLines() : std::vector<TBox>();
    m_pApi->SetPageSegMode(tesseract_ocr::TESS_MODE_BLOCK);
    for (const TBox& line : lines) {
        if (line.width <= 0 || line.height <= 0)
            continue;
        CRect lineRect = RectFromXYWH(line);
        lineRect.InflateRect(TESS_LINE_MARGIN, TESS_LINE_MARGIN);
        if (m_pApi->SetRegionImage(page, lineRect) && m_pApi->RecognizeImage())
            RecognizeLine();
    }
}

void CTesseractOcr::RecognizeLine()
{
    COcrResultStore fresh;
    m_pApi->CollectWords(fresh);
    m_store.AppendRegion(std::move(fresh));
}

void CTesseractOcr::RecognizeWord(const TOcrPageImages& images, const CRect& rect)
{
    const TVPix* pPage = TessPage(images);
    if (rect.IsRectEmpty() || !pPage)
        return;
    m_pApi->SetPageSegMode(tesseract_ocr::TESS_MODE_WORD);
    // Without an engine SetRegionImage can still succeed, but RecognizeImage is then false and
    // nothing is collected.
    if (m_pApi->SetRegionImage(*pPage, rect) && m_pApi->RecognizeImage())
        m_pApi->CollectWordsPlain(m_store);
}

int CTesseractOcr::ReadNumber(const TOcrPageImages& images, const CRect& rect)
{
    const TVPix* pPage = TessPage(images);
    if (rect.IsRectEmpty() || !pPage)
        return -1;
    m_pApi->SetPageSegMode(tesseract_ocr::TESS_MODE_BLOCK);
    // The store may already hold symbols from earlier reads, so the count marks where the new ones
    // begin: with 40 present, the first new symbol has index 40.
    const int nBefore = m_store.GetSymbols().GetCount();
    if (!m_pApi->SetRegionImage(*pPage, rect) || !m_pApi->RecognizeImage())
        return -1;
    m_pApi->CollectWordsPlain(m_store);
    if (m_store.GetSymbols().GetCount() <= nBefore)
        return -1;
    // Only the first new symbol is converted. All symbols read here remain in the store.
    return NumberFromText(m_store.GetSymbols()[nBefore].Recognized);
}

CString CTesseractOcr::Dump() const
{
    std::ostringstream os;
    os << "Rectognition rectangles[" << m_recognitionRects.size() << "]:\n";
    for (const CRect& rect : m_recognitionRects)
        os << "rect: " << XYWHFromRect(rect).ToString() << '\n';
    // The base class's dump follows the rectangles, written with its explicit length.
    const CString base = CTextOcr::Dump();
    os.write(base.GetString(), base.GetLength());
    const std::string text = os.str();
    return CString(text.data(), static_cast<int>(text.size()));
}

} // namespace tv
