#pragma once
// A Tesseract that answers from a script, for the wrapper's and the
// engine's tests: layout analysis gives the scripted line boxes, and each
// recognition gives the next scripted page of lines, words and symbols
// (the last one again once the script runs out). Boxes are in the pixels
// of the image set, as Tesseract reports them. What the wrapper asked is
// recorded: the modes, the images set, the recognitions.

#include "Recognition/ocr/TVPix.h"
#include "Recognition/ocr/TessEngine.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tv::test {

struct ScriptedTessSymbol {
    std::string text;
    TBox box;
};

struct ScriptedTessWord {
    std::string text;
    TBox box;
    std::vector<ScriptedTessSymbol> symbols;
    // -1: the font is not reported; 0 upright; 1 italic.
    int nItalic = -1;
};

struct ScriptedTessLine {
    TBox box;
    std::vector<ScriptedTessWord> words;
};

using ScriptedTessPage = std::vector<ScriptedTessLine>;

// Walks a scripted page line by line (layout) or word by word and symbol
// by symbol (results).
class ScriptedTessIterator : public tesseract_ocr::ITessIterator {
public:
    ScriptedTessIterator(ScriptedTessPage page, bool bResults)
        : m_page(std::move(page))
        , m_bResults(bResults)
    {
        SkipEmptyLines();
    }

    bool Empty(tesseract_ocr::TessLevel) const override { return m_nLine >= m_page.size(); }
    bool BoundingBox(tesseract_ocr::TessLevel level, TBox& box) const override
    {
        if (Empty(level))
            return false;
        const ScriptedTessLine& line = m_page[m_nLine];
        if (level == tesseract_ocr::levelTextLine || !m_bResults)
            box = line.box;
        else if (level == tesseract_ocr::levelWord)
            box = line.words[m_nWord].box;
        else
            box = line.words[m_nWord].symbols[m_nSymbol].box;
        return true;
    }
    bool Next(tesseract_ocr::TessLevel level) override
    {
        if (Empty(level))
            return false;
        if (level == tesseract_ocr::levelTextLine || !m_bResults) {
            NextLine();
        } else if (level == tesseract_ocr::levelWord) {
            NextWord();
        } else if (++m_nSymbol >= m_page[m_nLine].words[m_nWord].symbols.size()) {
            NextWord();
        }
        return !Empty(level);
    }
    bool IsAtBeginningOf(tesseract_ocr::TessLevel level) const override
    {
        if (level == tesseract_ocr::levelTextLine)
            return m_nWord == 0 && m_nSymbol == 0;
        return level == tesseract_ocr::levelWord ? m_nSymbol == 0 : true;
    }
    std::string GetUTF8Text(tesseract_ocr::TessLevel level) const override
    {
        if (Empty(level) || !m_bResults)
            return {};
        const ScriptedTessWord& word = m_page[m_nLine].words[m_nWord];
        return level == tesseract_ocr::levelSymbol ? word.symbols[m_nSymbol].text : word.text;
    }
    bool WordFontAttributes(bool& bItalic) const override
    {
        if (Empty(tesseract_ocr::levelWord) || !m_bResults)
            return false;
        const int nItalic = m_page[m_nLine].words[m_nWord].nItalic;
        bItalic = nItalic == 1;
        return nItalic >= 0;
    }

private:
    void NextLine()
    {
        ++m_nLine;
        m_nWord = 0;
        m_nSymbol = 0;
        SkipEmptyLines();
    }
    void NextWord()
    {
        ++m_nWord;
        m_nSymbol = 0;
        SkipEmptyLines();
    }
    // Words without symbols and lines without words are not there for a
    // walk of results.
    void SkipEmptyLines()
    {
        if (!m_bResults)
            return;
        while (m_nLine < m_page.size()) {
            const std::vector<ScriptedTessWord>& words = m_page[m_nLine].words;
            if (m_nWord >= words.size()) {
                ++m_nLine;
                m_nWord = 0;
            } else if (words[m_nWord].symbols.empty()) {
                ++m_nWord;
            } else {
                return;
            }
        }
    }

    ScriptedTessPage m_page;
    bool m_bResults;
    size_t m_nLine = 0;
    size_t m_nWord = 0;
    size_t m_nSymbol = 0;
};

class ScriptedTessEngine : public tesseract_ocr::ITessEngine {
public:
    void SetPageSegMode(int nMode) override { modes.push_back(nMode); }
    void SetImage(Pix* pImage) override { lastImage = TVPix(pixCopy(nullptr, pImage)); ++nImagesSet; }
    bool Recognize() override
    {
        ++nRecognized;
        return !bRecognizeFails;
    }
    std::unique_ptr<tesseract_ocr::ITessIterator> AnalyseLayout() override
    {
        ++nLayouts;
        return std::make_unique<ScriptedTessIterator>(layout, false);
    }
    std::unique_ptr<tesseract_ocr::ITessIterator> GetIterator() override
    {
        if (results.empty() || nRecognized == 0)
            return nullptr;
        const size_t nIndex = std::min(static_cast<size_t>(nRecognized), results.size()) - 1;
        return std::make_unique<ScriptedTessIterator>(results[nIndex], true);
    }
    void Clear() override { ++nCleared; }

    // The script.
    ScriptedTessPage layout;
    std::vector<ScriptedTessPage> results;
    bool bRecognizeFails = false;

    // What was asked.
    std::vector<int> modes;
    TVPix lastImage;
    int nImagesSet = 0;
    int nRecognized = 0;
    int nLayouts = 0;
    int nCleared = 0;
};

// A word of one symbol per character, each character the same width.
inline ScriptedTessWord ScriptedWordOf(const std::string& text, const TBox& box, int nItalic = -1)
{
    ScriptedTessWord word{text, box, {}, nItalic};
    const int nCount = std::max<int>(1, static_cast<int>(text.size()));
    const int nStep = box.width / nCount;
    for (size_t i = 0; i < text.size(); ++i)
        word.symbols.push_back({text.substr(i, 1), TBox{box.x + static_cast<int>(i) * nStep, box.y, nStep, box.height}});
    return word;
}

} // namespace tv::test
