#pragma once
// The program's own text engine. A page is read in the areas above, between
// and below the staves: blob by blob with the glyph recogniser, then the
// character net of the page's net engine overrules the glyphs where it is
// sure (per-label thresholds), stray dots and commas go, letters with a
// diaeresis and ß are re-read one by one with Tesseract, and the line and
// word stages build the results. Texts handed out are UTF-8: the glyph
// recogniser's Mac OS Roman letters are converted once a call's results are
// built.
//
// One engine per page or query and worker thread; results accumulate over
// its calls.

#include "Recognition/Ordivo/SymbolData.h"
#include "Recognition/ocr/OcrInterpreter.h"
#include "Recognition/ocr/TextOcr.h"

#include <functional>
#include <memory>
#include <vector>

namespace tv {

class CImage;
class COcrRecognizer;
class TVPix;

namespace tesseract_ocr {
class RecognitionAPI;
}

// When the character net overrules a glyph, by the net's best label. A
// net symbol with no glyph of its own is added above fNew; a glyph is
// marked unknown below fReject; an unknown glyph, or a blob the glyph
// recogniser cut in pieces, takes the net's label above fSame when the net
// agrees with the glyph's alternative, else above fA1 with the second-best
// score below fA2; a read glyph takes it above fB1 with the second-best
// below fB2. Compared strictly, as floats.
struct TNetMergeThresholds {
    float fNew = 0.44f;
    float fSame = 0.8f;
    float fA1 = 0.87f;
    float fA2 = 0.02f;
    float fB1 = 0.9999f;
    float fB2 = 0.0007f;
    float fReject = 0.01f;
};

// The thresholds of a net label; labels outside 0..95 get the defaults.
const TNetMergeThresholds& NetMergeThresholds(int nLabel);

// The text of a net label: " " for 1, the character for 2..95, "X" for 0;
// other labels leave the text as it is.
void NetLabelText(CString& text, int nLabel);
// The net label of a glyph text, also of the glyph classifier's raw labels
// ("_A", "sd", ...); 0 for none.
int NetLabelOfText(const CString& text);
// ! " ( ) , - . : ; ? _
bool IsNetPunctuationLabel(int nLabel);
// Gives the record the net symbol's best answer when that is a letter, a
// digit or punctuation; false, the record untouched, for any other label.
bool ApplyNetLabel(COcrSymbolResult& record, const ordivo::ComplexSymbolData& symbol);
// Left, then top, right and bottom.
bool CompareSymbolRects(const COcrSymbolResult& a, const COcrSymbolResult& b);

// The net engine's symbol list.
using NetSymbolList = std::vector<std::shared_ptr<ordivo::ComplexSymbolData>>;

class CTVOcr : public CTextOcr {
public:
    // Makes the Tesseract of the umlaut check; null or one without an engine
    // leaves the umlauts as they were read.
    using UmlautReaderFactory = std::function<std::unique_ptr<tesseract_ocr::RecognitionAPI>()>;

    // The net engine is the page's (not owned, may be null: no net answers).
    CTVOcr(ordivo::Ordivo* pOrdivo, CPageScoreBuilder* pBuilder);
    ~CTVOcr() override;

    void RecognizePage(const TRecogPageInfo& page, const TStaffTable& staves, CProgressInterface* pProgress) override;
    void RecognizeRegion(const TOcrPageImages& images, const CRect& rect) override;
    void RecognizeWord(const TOcrPageImages& images, const CRect& rect) override;
    int ReadNumber(const TOcrPageImages& images, const CRect& rect) override;
    COcrSymbolList& GetSymbolResults() override;
    const COcrSymbolList& GetSymbolResults() const override;
    COcrLineResults& GetLineResults() override;
    const COcrLineResults& GetLineResults() const override;
    const COcrLineInfos& GetLineInfos() const override;
    void Interpret(CLocMgrSet* pLocMgrs) override { m_interpreter.Interpret(pLocMgrs); }

    // The steps of page recognition, public for the tests.

    // The text regions in page pixels: above the first staff (not clipped),
    // between each two staves and below the last (clipped to the page).
    void BuildTextRegions(const TOcrPageImages& images, const TStaffTable& staves);
    const std::vector<CRect>& GetRegions() const { return m_regions; }
    // The union of the non-empty regions; empty when there is none.
    static CRect UnionOfRegions(const std::vector<CRect>& regions);
    // The net's character symbols, sorted by box x, then y, once a page is
    // read.
    NetSymbolList& GetNetSymbols() { return m_netSymbols; }
    // The net symbols over the glyph list.
    void MergeNetSymbols();
    // Read dots and commas that overlap another glyph go.
    void RemoveStrayPunctuation();
    // ä, ö, ü and ß re-read with Tesseract on the page.
    void CheckUmlauts(const TVPix* pPage);
    void SetUmlautReaderFactory(UmlautReaderFactory factory) { m_umlautReaderFactory = std::move(factory); }
    // The line and word stages over the region, then the texts as UTF-8.
    void BuildResults(const CRect& region);

private:
    // Finds the text lines of the region image (ink as cleared bits; the
    // regions lie at origin on it) and reads their blobs, skipping those at
    // least nMaxBlobWidth wide. With progress, opens the page's sub-range and
    // advances it by a step a line.
    void RecognizeTextLines(std::unique_ptr<CImage> pRegionImage, POINT origin, int nMaxBlobWidth,
                            CProgressInterface* pProgress);
    // The glyph of the net symbol at or after the cursor, which then points
    // at it; further glyphs in the box may go.
    bool FindOwnSymbol(int& nCursor, const ordivo::ComplexSymbolData& symbol);
    // The Mac OS Roman letters of every result text as UTF-8.
    void ConvertResultTexts();
    // Cuts the rectangle, clipped to the packed page, out with ink as set
    // bits and hands it to read with the page as the recogniser's secondary
    // image; false when nothing of it lies on the page.
    bool ReadOnPage(const TOcrPageImages& images, const CRect& rect,
                    const std::function<void(CImage& cut, const CRect& clipped)>& read);

    ordivo::Ordivo* m_pOrdivo;
    NetSymbolList m_netSymbols;
    std::unique_ptr<COcrRecognizer> m_pRecognizer;
    std::vector<CRect> m_regions;
    COcrInterpreter m_interpreter;
    UmlautReaderFactory m_umlautReaderFactory;
};

} // namespace tv
