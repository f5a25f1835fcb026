/*
 * Hands Tesseract one rectangle of the page at a time and turns its answers into records in page
 * pixels. SetRegionImage comes first: it cuts and frames the image and stores the region and
 * origin that later calls use to shift and filter boxes. After that, either the layout is analysed
 * for text lines, or RecognizeImage runs and one of the collecting methods walks the result. Each
 * new region replaces the image and the mapping, so results must be collected before the next one
 * is set.
 */
#include "Recognition/ocr/TesseractAPI.h"

#include "Mac/MacMFC/Logging/Logging.h"
#include "Recognition/ocr/OcrResultStore.h"
#include "Recognition/ocr/TVPix.h"

#include <leptonica/allheaders.h>

#include <algorithm>

namespace tv::tesseract_ocr {
namespace {

// The white frame painted inside each image given to Tesseract, and the
// widening that makes room for it.
constexpr int TESS_FRAME = 5;

// The middle of the rows the box covers, rounded up the page: y 10 with height 5 covers rows 10 to
// 14 and gives 12, and height 4 gives 11.
int TessMiddleRow(const TBox& box)
{
    return (2 * box.y + box.height - 1) / 2;
}

bool TessRowInBox(int nRow, const TBox& box)
{
    return nRow >= box.y && nRow < box.y + box.height;
}

// Whether either box's middle row runs through the other: one text line.
bool TessShareLine(const TBox& a, const TBox& b)
{
    // Both directions are needed when heights differ. With a at rows 0 to 29 and b at rows 0 to 9,
    // a's middle row 14 misses b, but b's middle row 4 lies in a, so they share a line.
    return TessRowInBox(TessMiddleRow(b), a) || TessRowInBox(TessMiddleRow(a), b);
}

bool TessHasArea(const TBox& box)
{
    return box.width > 0 && box.height > 0;
}

std::string TrimTessBlanks(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    // A non-blank character exists at this point, so the second search succeeds. For "  ab " first
    // is 2 and the last is 3, which gives a length of 2.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Whether Tesseract reports the current word as italic.
bool IsItalicTessWord(const ITessIterator& it)
{
    bool bItalic = false;
    return it.WordFontAttributes(bItalic) && bItalic;
}

// The image with a white frame inside its four borders; a new image.
TVPix FrameTessImage(const TVPix& image)
{
    const int nWidth = pixGetWidth(image.GetPix());
    const int nHeight = pixGetHeight(image.GetPix());
    BOXA* pFrame = boxaCreate(4);
    if (!pFrame)
        return TVPix();
    // Left, top, right and bottom strips. In an image 100 by 40 the right strip starts at x 95 and
    // the bottom one at y 35.
    const TBox sides[] = {{0, 0, TESS_FRAME, nHeight},
                          {0, 0, nWidth, TESS_FRAME},
                          {nWidth - TESS_FRAME, 0, TESS_FRAME, nHeight},
                          {0, nHeight - TESS_FRAME, nWidth, TESS_FRAME}};
    for (const TBox& side : sides) {
        // L_INSERT hands the box over to the array, so destroying the array frees the boxes as
        // well.
        if (BOX* pBox = boxCreate(side.x, side.y, side.width, side.height))
            boxaAddBox(pFrame, pBox, L_INSERT);
    }
    TVPix framed(pixSetBlackOrWhiteBoxa(image.GetPix(), pFrame, L_SET_WHITE));
    boxaDestroy(&pFrame);
    return framed;
}

} // namespace

void BaseAPI::SetPageSegMode(int nMode)
{
    if (m_pEngine)
        m_pEngine->SetPageSegMode(nMode);
}

void BaseAPI::Clear()
{
    if (m_pEngine)
        m_pEngine->Clear();
}

bool LayoutAnalysisAPI::SetRegionImage(const TVPix& page, const CRect& rect)
{
    // With the default margins each side grows by 10: a rectangle at (100, 200) sized 50 by 20 is
    // cut at (90, 190) sized 70 by 40. The frame then whitens the outer 5 pixels, which leaves 5
    // pixels of real page around the rectangle.
    TBox widened = XYWHFromRect(rect);
    widened.x -= m_nMarginX + TESS_FRAME;
    widened.width += 2 * (m_nMarginX + TESS_FRAME);
    widened.y -= m_nMarginY + TESS_FRAME;
    widened.height += 2 * (m_nMarginY + TESS_FRAME);
    // The region stays the unwidened rectangle, so text found only in the margins is filtered out
    // later.
    m_region = XYWHFromRect(rect);
    const TVPix clipped = CopyPixClipped(page, widened);
    const TVPix framed = clipped.HasImage() ? FrameTessImage(clipped) : TVPix();
    if (!framed.HasImage()) {
        // The whole page at (0, 0) would read text from elsewhere.
        m_origin = POINT{0, 0};
        return false;
    }
    // This holds even where the widened box starts off the page, because CopyPixClipped pads the
    // left and top. With the origin at (90, 190), a box at (12, 11) in the image is at (102, 201)
    // on the page.
    m_origin = POINT{widened.x, widened.y};
    if (Engine())
        Engine()->SetImage(framed.GetPix());
    return true;
}

bool LayoutAnalysisAPI::IsInsideRegion(const TBox& box) const
{
    // The box must lie wholly inside; touching the edges is allowed.
    return box.x >= m_region.x && box.x + box.width <= m_region.x + m_region.width && box.y >= m_region.y &&
           box.y + box.height <= m_region.y + m_region.height;
}

TBox LayoutAnalysisAPI::PageBox(const ITessIterator& iterator, TessLevel level) const
{
    TBox box{0, 0, 0, 0};
    // An element without a box ends up as an empty box at the origin. With margins of 0 or more
    // that point lies outside the region, so IsInsideRegion rejects it.
    if (!iterator.BoundingBox(level, box))
        box = TBox{0, 0, 0, 0};
    box.x += m_origin.x;
    box.y += m_origin.y;
    return box;
}

std::vector<TBox> LayoutAnalysisAPI::AnalyseLines()
{
    std::vector<TBox> lines;
    if (!Engine())
        return lines;
    const std::unique_ptr<ITessIterator> pIterator = Engine()->AnalyseLayout();
    if (!pIterator)
        return lines;
    while (!pIterator->Empty(levelTextLine)) {
        const TBox line = PageBox(*pIterator, levelTextLine);
        if (IsInsideRegion(line))
            lines.push_back(line);
        if (!pIterator->Next(levelTextLine))
            break;
    }
    return lines;
}

std::vector<TBox> LayoutAnalysisAPI::FindTextLines()
{
    std::vector<TBox> boxes = AnalyseLines();
    if (boxes.empty())
        return boxes;
    // The joining below compares each box only with the last line, which relies on this order by
    // top.
    std::stable_sort(boxes.begin(), boxes.end(), [](const TBox& a, const TBox& b) { return a.y < b.y; });
    // The empty first entry stands for "no line yet" and is overwritten by the first box. Example:
    // rows 10 to 29 and rows 14 to 23 are joined, while a box starting at row 40 opens a new line.
    std::vector<TBox> lines{TBox{0, 0, 0, 0}};
    for (const TBox& box : boxes) {
        TBox& last = lines.back();
        if (!TessHasArea(last))
            last = box;
        else if (TessShareLine(last, box))
            last = BoxUnion(last, box);
        else
            lines.push_back(box);
    }
    return lines;
}

RecognitionAPI::RecognitionAPI(const CString& dataPath, bool bDefaultMode)
    : LayoutAnalysisAPI(MakeTessEngine(dataPath.GetString(), bDefaultMode ? TESS_ENGINE_DEFAULT : TESS_ENGINE_LEGACY))
{
    if (!Engine() && !bDefaultMode) {
        LOG(WARNING) << "Tesseract's legacy engine could not be loaded from " << dataPath.GetString()
                     << "; its default engine reads instead";
        ResetEngine(MakeTessEngine(dataPath.GetString(), TESS_ENGINE_DEFAULT));
    }
    // Set last because the mode belongs to the engine object, which may just have been replaced.
    SetPageSegMode(TESS_MODE_BLOCK);
}

RecognitionAPI::RecognitionAPI(std::unique_ptr<ITessEngine> pEngine)
    : LayoutAnalysisAPI(std::move(pEngine))
{
    SetPageSegMode(TESS_MODE_BLOCK);
}

bool RecognitionAPI::RecognizeImage()
{
    return Engine() && Engine()->Recognize();
}

bool RecognitionAPI::Recognize(COcrResultStore& store)
{
    if (!RecognizeImage())
        return false;
    CollectWords(store);
    return true;
}

void RecognitionAPI::CollectWords(COcrResultStore& store)
{
    if (!Engine())
        return;
    const std::unique_ptr<ITessIterator> pIterator = Engine()->GetIterator();
    if (!pIterator)
        return;
    ITessIterator& it = *pIterator;
    // Lines are told apart by the boxes, not by Tesseract's own line starts: line is the union of
    // the words on the current line, and nLine rises when a word no longer shares a row with it.
    TBox line{0, 0, 0, 0};
    int nLine = 1;
    while (!it.Empty(levelTextLine)) {
        const TBox word = PageBox(it, levelWord);
        if (!IsInsideRegion(word)) {
            // A rejected word is skipped along with its symbols and does not affect the line
            // number.
            if (!it.Next(levelWord))
                break;
            continue;
        }
        if (TessHasArea(line) && TessShareLine(word, line)) {
            line = BoxUnion(line, word);
        } else {
            if (TessHasArea(line))
                ++nLine;
            line = word;
        }
        // Text and italics are read before CollectSymbols, which moves the iterator off this word.
        const std::string text = it.GetUTF8Text(levelWord);
        const bool bItalic = IsItalicTessWord(it);
        COcrSymbolResult record;
        record.Rect = RectFromXYWH(word);
        const std::string trimmed = TrimTessBlanks(text);
        record.Recognized = CString(trimmed.data(), static_cast<int>(trimmed.size()));
        record.Group = 1;
        record.Line = nLine;
        record.countBlack = 0;
        // For an italic word this is the byte length of the untrimmed UTF-8 text, so "für" gives
        // 4; symbols carry just 0 or 1.
        record.iItalic = bItalic ? static_cast<int>(text.size()) : 0;
        if (!trimmed.empty())
            store.GetWords().Append(record);
        // This also moves on to the next word, which is why the loop has no Next on this path. A
        // blank word gets no record, but its symbols are still stored.
        CollectSymbols(it, store, nLine, bItalic ? 1 : 0);
    }
}

void RecognitionAPI::CollectWordsPlain(COcrResultStore& store)
{
    if (!Engine())
        return;
    const std::unique_ptr<ITessIterator> pIterator = Engine()->GetIterator();
    if (!pIterator)
        return;
    ITessIterator& it = *pIterator;
    int nLine = 0;
    while (!it.Empty(levelTextLine)) {
        if (nLine == 0 || it.IsAtBeginningOf(levelTextLine))
            ++nLine;
        CollectSymbols(it, store, nLine, IsItalicTessWord(it) ? 1 : 0);
    }
}

void RecognitionAPI::CollectSymbols(ITessIterator& it, COcrResultStore& store, int nLine, int nItalic) const
{
    // The test comes last because the iterator enters at the start of a word and would otherwise
    // stop at once. For "ab" followed by "c" it stores a and b, then stops on c, leaving the
    // iterator ready for the caller.
    do {
        COcrSymbolResult symbol;
        symbol.Rect = RectFromXYWH(PageBox(it, levelSymbol));
        const std::string text = it.GetUTF8Text(levelSymbol);
        symbol.Recognized = CString(text.data(), static_cast<int>(text.size()));
        symbol.Group = 1;
        symbol.Line = nLine;
        symbol.iItalic = nItalic;
        symbol.countBlack = 0;
        store.GetSymbols().Append(symbol);
        if (!it.Next(levelSymbol))
            return;
    } while (!it.Empty(levelTextLine) && !it.IsAtBeginningOf(levelWord));
}

} // namespace tv::tesseract_ocr
