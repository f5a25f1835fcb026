/*
 * Puts Tesseract's C++ API behind the two interfaces, so callers deal in plain strings, boxes and
 * owned pointers. MakeTessEngine initialises an API object and hands it to the engine, which in
 * turn wraps each iterator Tesseract returns. These iterators point into results held by the API
 * object. They must therefore be dropped before the next SetImage, Recognize or Clear, and before
 * the engine itself goes.
 */
#include "Recognition/ocr/TessEngine.h"

#include <tesseract/baseapi.h>
#include <tesseract/capi.h>
#include <tesseract/resultiterator.h>

namespace tv::tesseract_ocr {
namespace {

// The plain cast works because TessLevel uses the same numbers as Tesseract: 2 for text line, 3
// for word, 4 for symbol. A new level must keep to that.
tesseract::PageIteratorLevel ToTessLevel(TessLevel level)
{
    return static_cast<tesseract::PageIteratorLevel>(level);
}

// Layout analysis hands out a page iterator, recognition a result iterator:
// one adapter serves both, the text calls only the latter.
class TessIteratorAdapter : public ITessIterator {
public:
    explicit TessIteratorAdapter(tesseract::PageIterator* pPage)
        : m_pPage(pPage)
    {
    }
    // Both pointers refer to one object, as a ResultIterator is also a PageIterator. The
    // destructor therefore deletes through m_pPage alone; deleting m_pResult too would free it
    // twice.
    explicit TessIteratorAdapter(tesseract::ResultIterator* pResult)
        : m_pPage(pResult)
        , m_pResult(pResult)
    {
    }
    ~TessIteratorAdapter() override { delete m_pPage; }
    TessIteratorAdapter(const TessIteratorAdapter&) = delete;
    TessIteratorAdapter& operator=(const TessIteratorAdapter&) = delete;

    bool Empty(TessLevel level) const override { return m_pPage->Empty(ToTessLevel(level)); }
    bool BoundingBox(TessLevel level, TBox& box) const override
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        if (!m_pPage->BoundingBox(ToTessLevel(level), &left, &top, &right, &bottom))
            return false;
        // Tesseract gives edges, with right and bottom just past the element: 10, 20, 50, 35
        // becomes a box at (10, 20), 40 wide and 15 high.
        box = TBox{left, top, right - left, bottom - top};
        return true;
    }
    bool Next(TessLevel level) override { return m_pPage->Next(ToTessLevel(level)); }
    bool IsAtBeginningOf(TessLevel level) const override { return m_pPage->IsAtBeginningOf(ToTessLevel(level)); }
    std::string GetUTF8Text(TessLevel level) const override
    {
        if (!m_pResult)
            return {};
        char* pszText = m_pResult->GetUTF8Text(ToTessLevel(level));
        // Tesseract may return null, from which a std::string must not be built, so null turns
        // into an empty text.
        std::string text = pszText ? pszText : "";
        TessDeleteText(pszText);
        return text;
    }
    bool WordFontAttributes(bool& bItalic) const override
    {
        if (!m_pResult)
            return false;
        bool bBold = false;
        bool bUnderlined = false;
        bool bMonospace = false;
        bool bSerif = false;
        bool bSmallCaps = false;
        int nPointSize = 0;
        int nFontId = 0;
        bItalic = false;
        // Tesseract wants a place for every attribute, though only the italic flag is passed on.
        // Its return value is the font's name, and null means that it knows no font for the word.
        return m_pResult->WordFontAttributes(&bBold, &bItalic, &bUnderlined, &bMonospace, &bSerif, &bSmallCaps,
                                             &nPointSize, &nFontId) != nullptr;
    }

private:
    tesseract::PageIterator* m_pPage;
    tesseract::ResultIterator* m_pResult = nullptr;
};

class TessBaseEngine : public ITessEngine {
public:
    explicit TessBaseEngine(std::unique_ptr<tesseract::TessBaseAPI> pApi)
        : m_pApi(std::move(pApi))
    {
    }

    void SetPageSegMode(int nMode) override { m_pApi->SetPageSegMode(static_cast<tesseract::PageSegMode>(nMode)); }
    void SetImage(Pix* pImage) override { m_pApi->SetImage(pImage); }
    // Tesseract reports success as 0; the null argument means no progress monitor.
    bool Recognize() override { return m_pApi->Recognize(nullptr) == 0; }
    std::unique_ptr<ITessIterator> AnalyseLayout() override
    {
        tesseract::PageIterator* pIterator = m_pApi->AnalyseLayout();
        // The adapter takes over the iterator that Tesseract allocated. The pointer's static type
        // picks the constructor, and here the text calls stay empty.
        return pIterator ? std::make_unique<TessIteratorAdapter>(pIterator) : nullptr;
    }
    std::unique_ptr<ITessIterator> GetIterator() override
    {
        tesseract::ResultIterator* pIterator = m_pApi->GetIterator();
        return pIterator ? std::make_unique<TessIteratorAdapter>(pIterator) : nullptr;
    }
    void Clear() override { m_pApi->Clear(); }

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_pApi;
};

} // namespace

std::unique_ptr<ITessEngine> MakeTessEngine(const char* pszDataPath, int nEngineMode)
{
    auto pApi = std::make_unique<tesseract::TessBaseAPI>();
    // Init returns 0 on success. On failure the API object is freed on return and the caller gets
    // null.
    if (pApi->Init(pszDataPath, "eng+deu", static_cast<tesseract::OcrEngineMode>(nEngineMode)) != 0)
        return nullptr;
    return std::make_unique<TessBaseEngine>(std::move(pApi));
}

} // namespace tv::tesseract_ocr
