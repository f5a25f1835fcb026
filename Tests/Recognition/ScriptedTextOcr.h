#pragma once
// The location test kit: a text engine that answers from a script. Its
// line results are the words the test adds (AddLine), a region or a word
// read gives the scripted characters that meet it, ReadNumber answers the
// number scripted for the rectangle, else the digits scripted whose boxes
// have their centres in it, left to right (else -1), and what the pipeline
// asked is counted. ScriptedTextOcrScope makes it the engine every
// pipeline of the scope gets (through CTextOcr::Create's test hook) and
// keeps the last one made for the test to read.

#include "Recognition/ocr/DummyOcr.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace tv::test {

struct ScriptedWord {
    std::string text;
    CRect rect;
    // The engine's second reading.
    std::string alternative = {};
};

class ScriptedTextOcr : public DummyOcr {
public:
    // One text line of words, in reading order.
    void AddLine(const std::vector<ScriptedWord>& words)
    {
        COcrSymbolList line;
        for (const ScriptedWord& word : words) {
            COcrSymbolResult result;
            result.Rect = word.rect;
            result.Recognized = CString(word.text.c_str());
            result.Group = 1;
            line.Append(result);
        }
        GetLineResults().push_back(line);
    }
    void ScriptNumber(const CRect& rect, int nNumber) { m_numbers[Key(rect)] = nNumber; }
    // A digit printed in the box: read as part of the number of any
    // rectangle that holds the box's centre.
    void ScriptDigit(const CRect& box, int nDigit) { m_digits.emplace_back(box, nDigit); }
    // The characters a region read gives, those inside the region in order.
    void ScriptCharacters(const std::vector<ScriptedWord>& characters) { m_characters = characters; }

    void RecognizeRegion(const TOcrPageImages& images, const CRect& rect) override
    {
        regionsRead.push_back(rect);
        if (onRegion)
            onRegion(images, rect);
        ReadCharacters(rect);
    }
    void RecognizeWord(const TOcrPageImages&, const CRect& rect) override { ReadCharacters(rect); }

    void RecognizePage(const TRecogPageInfo&, const TStaffTable&, CProgressInterface*) override { ++nPagesRead; }
    int ReadNumber(const TOcrPageImages&, const CRect& rect) override
    {
        const auto found = m_numbers.find(Key(rect));
        if (found != m_numbers.end())
            return found->second;
        std::vector<std::pair<int, int>> digits;
        for (const auto& [box, nDigit] : m_digits)
            if (rect.PtInRect(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2}))
                digits.emplace_back(box.left, nDigit);
        if (digits.empty())
            return -1;
        std::sort(digits.begin(), digits.end());
        int nNumber = 0;
        for (const auto& digit : digits)
            nNumber = 10 * nNumber + digit.second;
        return nNumber;
    }
    void Interpret(CLocMgrSet*) override { ++nInterpreted; }
    // Its words stand for text read.
    bool ReadsText() const override { return true; }

    int nPagesRead = 0;
    int nInterpreted = 0;
    std::vector<CRect> regionsRead;
    // Told of every region read with the page it was read on; the engine
    // may go before the test looks.
    std::function<void(const TOcrPageImages&, const CRect&)> onRegion;

private:
    using RectKey = std::tuple<int, int, int, int>;
    static RectKey Key(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }
    // The scripted characters that meet the rectangle, in order.
    void ReadCharacters(const CRect& rect)
    {
        GetSymbolResults().Clear();
        for (const ScriptedWord& character : m_characters) {
            CRect common;
            if (!common.IntersectRect(character.rect, rect))
                continue;
            COcrSymbolResult result;
            result.Rect = character.rect;
            result.Recognized = CString(character.text.c_str());
            result.Alternative = CString(character.alternative.c_str());
            result.Group = 1;
            GetSymbolResults().Append(result);
        }
    }

    std::map<RectKey, int> m_numbers;
    std::vector<std::pair<CRect, int>> m_digits;
    std::vector<ScriptedWord> m_characters;
};

class ScriptedTextOcrScope {
public:
    // Each engine made is scripted by the function before the pipeline
    // gets it.
    explicit ScriptedTextOcrScope(std::function<void(ScriptedTextOcr&)> script = {})
    {
        SetTextOcrFactory([this, script = std::move(script)](ordivo::Ordivo*, CPageScoreBuilder*) {
            auto pEngine = std::make_unique<ScriptedTextOcr>();
            if (script)
                script(*pEngine);
            pLast = pEngine.get();
            ++nMade;
            return std::unique_ptr<CTextOcr>(std::move(pEngine));
        });
    }
    ~ScriptedTextOcrScope() { SetTextOcrFactory({}); }
    ScriptedTextOcrScope(const ScriptedTextOcrScope&) = delete;
    ScriptedTextOcrScope& operator=(const ScriptedTextOcrScope&) = delete;

    // The last engine made; it lives only as long as its pipeline.
    ScriptedTextOcr* pLast = nullptr;
    int nMade = 0;
};

} // namespace tv::test
