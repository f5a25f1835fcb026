#pragma once
// The text engine over Tesseract (settings 1 and 2 of the engine choice).
// A page is read region by region outside the staves: layout analysis in
// sparse mode finds each region's text lines, then every line is read on
// its own framed crop in block mode, and its tidied results are merged
// into the engine's store under fresh line numbers. The results are the
// same records as the own engine's, so the interpreter need not know which
// engine ran.

#include "Recognition/ocr/OcrInterpreter.h"
#include "Recognition/ocr/TesseractAPI.h"
#include "Recognition/ocr/TextOcr.h"

#include <memory>
#include <vector>

namespace tv {

class CTesseractOcr : public CTextOcr {
public:
    // Tesseract from the data folder, in its default engine mode or the
    // legacy one.
    CTesseractOcr(const CString& dataPath, bool bDefaultMode, CPageScoreBuilder* pBuilder);
    // Over a given wrapper.
    CTesseractOcr(std::unique_ptr<tesseract_ocr::RecognitionAPI> pApi, CPageScoreBuilder* pBuilder);
    ~CTesseractOcr() override;

    void RecognizePage(const TRecogPageInfo& page, const TStaffTable& staves, CProgressInterface* pProgress) override;
    void RecognizeRegion(const TOcrPageImages& images, const CRect& rect) override;
    void RecognizeWord(const TOcrPageImages& images, const CRect& rect) override;
    // Only the first symbol read counts: "12" gives 1.
    int ReadNumber(const TOcrPageImages& images, const CRect& rect) override;
    COcrSymbolList& GetSymbolResults() override { return m_store.GetSymbols(); }
    const COcrSymbolList& GetSymbolResults() const override { return m_store.GetSymbols(); }
    COcrLineResults& GetLineResults() override { return m_store.GetLineResults(); }
    const COcrLineResults& GetLineResults() const override { return m_store.GetLineResults(); }
    const COcrLineInfos& GetLineInfos() const override { return m_store.GetLineInfos(); }
    void Interpret(CLocMgrSet* pLocMgrs) override { m_interpreter.Interpret(pLocMgrs); }
    // The recognition rectangles first, then the base's text form.
    CString Dump() const override;

    // The page's text regions above, between and below the staves, not
    // clipped to the page of that width and height.
    static std::vector<CRect> BuildRecognitionRects(const TStaffTable& staves, int nPageWidth, int nPageHeight);
    const std::vector<CRect>& GetRecognitionRects() const { return m_recognitionRects; }

private:
    // Finds the region's lines, then reads each line on its own.
    void RecognizeTextRegion(const TVPix& page, const CRect& rect);
    // The words of the line just recognised, tidied into the store.
    void RecognizeLine();

    std::unique_ptr<tesseract_ocr::RecognitionAPI> m_pApi;
    std::vector<CRect> m_recognitionRects;
    COcrResultStore m_store;
    COcrInterpreter m_interpreter;
};

} // namespace tv
