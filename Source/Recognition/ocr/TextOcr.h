#pragma once
// The text engine every reader of a page's text talks to: it recognises a
// page, a rectangle, a word or a number, keeps what it found in lists the
// caller reads (and may change) in place, and turns the page's lines into
// score objects through the page score builder. Results accumulate over an
// engine's calls, so callers take a fresh engine per page or per query.
// An engine belongs to one worker thread.

#include "Mac/MacMFC/String.h"
#include "Recognition/ocr/OcrResultStore.h"

#include <functional>
#include <memory>

namespace ordivo {
class Ordivo;
}

namespace tv {

class CLocMgrSet;
class CPageScoreBuilder;
class CProgressInterface;
struct TOcrPageImages;
struct TRecogPageInfo;
struct TStaffTable;

// Which engine the factory makes: 0 the own engine, 1 Tesseract's legacy
// engine, 2 Tesseract's default engine, 3 none.
constexpr UINT PROPERTY_OCR_ENGINE = 8359;

class CTextOcr;

// Makes the engines in CTextOcr::Create's place while set, for tests that
// script what the page's text engine answers (null: no engine could be
// made). An empty one gives the settings' choice back. Set it before a job
// starts, never while one runs.
using TextOcrFactory =
    std::function<std::unique_ptr<CTextOcr>(ordivo::Ordivo* pOrdivo, CPageScoreBuilder* pBuilder)>;
void SetTextOcrFactory(TextOcrFactory factory);

class CTextOcr {
public:
    // A new engine of the kind the settings choose, never null. An unknown
    // choice is logged and gives the own engine. A test factory, when set,
    // makes it instead.
    static std::unique_ptr<CTextOcr> Create(ordivo::Ordivo* pOrdivo, CPageScoreBuilder* pBuilder);

    virtual ~CTextOcr() = default;
    CTextOcr(const CTextOcr&) = delete;
    CTextOcr& operator=(const CTextOcr&) = delete;

    // The text outside the staves: above the first, between two, below the
    // last.
    virtual void RecognizePage(const TRecogPageInfo& page, const TStaffTable& staves,
                               CProgressInterface* pProgress) = 0;
    // The text inside one rectangle of the page (page pixels).
    virtual void RecognizeRegion(const TOcrPageImages& images, const CRect& rect) = 0;
    // One word or single character.
    virtual void RecognizeWord(const TOcrPageImages& images, const CRect& rect) = 0;
    // The non-negative number written in the rectangle, -1 when none is read.
    virtual int ReadNumber(const TOcrPageImages& images, const CRect& rect) = 0;
    virtual COcrSymbolList& GetSymbolResults() = 0;
    virtual const COcrSymbolList& GetSymbolResults() const = 0;
    virtual COcrLineResults& GetLineResults() = 0;
    virtual const COcrLineResults& GetLineResults() const = 0;
    virtual const COcrLineInfos& GetLineInfos() const = 0;
    // Turns the page's lines into score objects through the builder.
    virtual void Interpret(CLocMgrSet* pLocMgrs) = 0;
    // Whether the engine reads text at all; one that reads none stands for
    // no engine where a pass asks whether the page has one.
    virtual bool ReadsText() const { return true; }
    // The line infos, line results and symbols as text.
    virtual CString Dump() const;

    // Tesseract's language data: "tesseract" in the program's resources
    // folder.
    static CString TesseractDataPath();

    // The number a recognised text gives: its atoi value, -1 when that is 0
    // and the text does not begin with '0' (a letter, an empty text).
    static int NumberFromText(const CString& text);

    CPageScoreBuilder* GetBuilder() const { return m_pBuilder; }

protected:
    explicit CTextOcr(CPageScoreBuilder* pBuilder)
        : m_pBuilder(pBuilder)
    {
    }

private:
    // Null for the short-lived engines of one rectangle.
    CPageScoreBuilder* m_pBuilder;
};

} // namespace tv
