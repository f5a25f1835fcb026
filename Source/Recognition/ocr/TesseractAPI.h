#pragma once
// The Tesseract wrapper of the text engines: one Tesseract instance, the
// page rectangle it reads, and the walk of its iterators into result
// records in page pixels.
//
// LayoutAnalysisAPI cuts a rectangle of the page (widened by the margins
// and 5 pixels, framed white) into Tesseract's image and finds the text
// lines in it; RecognitionAPI reads the words and symbols. Boxes Tesseract
// reports are moved back to the page by the image's origin, and words
// outside the rectangle are dropped.
//
// Without a Tesseract (its initialisation failed) every call does nothing
// and finds nothing. A rectangle wholly off the page gives no image, and
// then nothing is read.

#include "Mac/MacMFC/Box.h"
#include "Mac/MacMFC/String.h"
#include "Recognition/ocr/TessEngine.h"

#include <memory>
#include <vector>

namespace tv {

class COcrResultStore;
class TVPix;

namespace tesseract_ocr {

class BaseAPI {
public:
    explicit BaseAPI(std::unique_ptr<ITessEngine> pEngine)
        : m_pEngine(std::move(pEngine))
    {
    }
    virtual ~BaseAPI() = default;
    BaseAPI(const BaseAPI&) = delete;
    BaseAPI& operator=(const BaseAPI&) = delete;

    bool HasEngine() const { return m_pEngine != nullptr; }
    void SetPageSegMode(int nMode);
    // Tesseract's own Clear: drops the image and the results.
    void Clear();

protected:
    // Null when Tesseract could not be initialised.
    ITessEngine* Engine() const { return m_pEngine.get(); }
    void ResetEngine(std::unique_ptr<ITessEngine> pEngine) { m_pEngine = std::move(pEngine); }

private:
    std::unique_ptr<ITessEngine> m_pEngine;
};

class LayoutAnalysisAPI : public BaseAPI {
public:
    using BaseAPI::BaseAPI;

    // Extra margins around each rectangle set.
    void SetMargins(int x, int y)
    {
        m_nMarginX = x;
        m_nMarginY = y;
    }
    // Gives Tesseract the rectangle of the page (page pixels) as its image;
    // false when no image comes out, and then nothing is to be read.
    bool SetRegionImage(const TVPix& page, const CRect& rect);
    // The text lines of the image that lie inside the rectangle, in page
    // pixels.
    std::vector<TBox> AnalyseLines();
    // AnalyseLines sorted by top, lines whose middle rows lie within each
    // other joined.
    std::vector<TBox> FindTextLines();

    const TBox& GetRegion() const { return m_region; }
    POINT GetOrigin() const { return m_origin; }

protected:
    // Whether the box (page pixels) lies inside the current rectangle.
    bool IsInsideRegion(const TBox& box) const;
    // The element's box moved to the page; all zero when it has none.
    TBox PageBox(const ITessIterator& iterator, TessLevel level) const;

private:
    TBox m_region{0, 0, 0, 0};
    POINT m_origin{0, 0};
    int m_nMarginX = 5;
    int m_nMarginY = 5;
};

class RecognitionAPI : public LayoutAnalysisAPI {
public:
    // Tesseract for English and German from the data folder, in its default
    // engine mode when bDefaultMode is set, else in the legacy mode; when
    // the legacy engine cannot be loaded, a warning is logged and the
    // default mode is tried. The page segmentation mode is 6.
    RecognitionAPI(const CString& dataPath, bool bDefaultMode);
    // Over a given Tesseract (null: none).
    explicit RecognitionAPI(std::unique_ptr<ITessEngine> pEngine);

    // Recognises the current image; on success collects its words.
    bool Recognize(COcrResultStore& store);
    // Tesseract's recognition alone.
    bool RecognizeImage();
    // The words inside the rectangle with their symbols, numbered by line.
    void CollectWords(COcrResultStore& store);
    // The symbols of every word, numbered by line; no word records.
    void CollectWordsPlain(COcrResultStore& store);

private:
    // The symbols of the current word, from where the iterator stands to
    // the start of the next word.
    void CollectSymbols(ITessIterator& iterator, COcrResultStore& store, int nLine, int nItalic) const;
};

} // namespace tesseract_ocr
} // namespace tv
