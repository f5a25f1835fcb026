#pragma once
// The narrow view of Tesseract that the text engine's wrapper works through:
// one TessBaseAPI and its page and result iterators, as an interface, so
// that tests can script what Tesseract answers. MakeTessEngine gives the
// real one. Texts come back as UTF-8 strings; the adapter frees Tesseract's
// copies.

#include "Mac/MacMFC/Box.h"

#include <memory>
#include <string>

struct Pix;

namespace tv::tesseract_ocr {

// Tesseract's page iterator levels.
enum TessLevel { levelTextLine = 2, levelWord = 3, levelSymbol = 4 };

// Tesseract's page segmentation modes.
constexpr int TESS_MODE_BLOCK = 6;
constexpr int TESS_MODE_WORD = 8;
constexpr int TESS_MODE_CHARACTER = 10;
constexpr int TESS_MODE_SPARSE = 11;

// Tesseract's engine modes: the legacy engine alone, or its default.
constexpr int TESS_ENGINE_LEGACY = 0;
constexpr int TESS_ENGINE_DEFAULT = 3;

// A page iterator; the result iterator's calls answer nothing on one that
// came from layout analysis.
class ITessIterator {
public:
    virtual ~ITessIterator() = default;
    // Past the last element of the level.
    virtual bool Empty(TessLevel level) const = 0;
    // The element's box in image pixels; false (box untouched) when it has
    // none.
    virtual bool BoundingBox(TessLevel level, TBox& box) const = 0;
    // Moves to the start of the next element of the level; false at the end.
    virtual bool Next(TessLevel level) = 0;
    virtual bool IsAtBeginningOf(TessLevel level) const = 0;
    // The element's text.
    virtual std::string GetUTF8Text(TessLevel level) const = 0;
    // Whether the current word is italic; false when Tesseract does not say.
    virtual bool WordFontAttributes(bool& bItalic) const = 0;
};

class ITessEngine {
public:
    virtual ~ITessEngine() = default;
    virtual void SetPageSegMode(int nMode) = 0;
    // Tesseract keeps its own copy of the image.
    virtual void SetImage(Pix* pImage) = 0;
    // True on success.
    virtual bool Recognize() = 0;
    // Null when there is no layout.
    virtual std::unique_ptr<ITessIterator> AnalyseLayout() = 0;
    // Null when nothing was recognised.
    virtual std::unique_ptr<ITessIterator> GetIterator() = 0;
    virtual void Clear() = 0;
};

// A Tesseract for the languages English and German from the data folder in
// the engine mode; null when its initialisation fails.
std::unique_ptr<ITessEngine> MakeTessEngine(const char* pszDataPath, int nEngineMode);

} // namespace tv::tesseract_ocr
