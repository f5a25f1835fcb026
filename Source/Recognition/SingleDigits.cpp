#include "Recognition/SingleDigits.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/PageRecognizer.h"
#include "Recognition/ocr/TextOcr.h"

#include <algorithm>
#include <cctype>

namespace tv {

namespace {

// The number of characters of UTF-8 text; an em dash counts as one, like
// the hyphen it stands for.
int SingleDigitCharCount(const CString& text)
{
    const char* p = text.GetString();
    return static_cast<int>(std::count_if(p, p + text.GetLength(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Words the text engine reads around digits without hiding them: single
// characters, footnote marks, short trills and a tuplet's "3" read as a word.
// A "*" before letters is no footnote mark but a letter the engine could not
// read (the line builder's mark of a wide unknown glyph): that word hides
// the digits under it.
bool IsIgnoredDigitWord(const CString& text)
{
    const int n = SingleDigitCharCount(text);
    if (n <= 1)
        return true;
    const char* p = text.GetString();
    if (text[0] == '*')
        return std::none_of(p, p + text.GetLength(),
                            [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    if (text[0] == '~' && n <= 3)
        return true;
    return n <= 3 && text.Find('3') >= 0;
}

} // namespace

bool CSingleDigits::AddDigit(const TBox& box, int nStaff, const TStaveParams& params)
{
    if (!m_pSet->IsInsidePage(box) || nStaff < 0 || nStaff >= m_pSet->GetStaveCount() || params.pStaff == nullptr)
        return false;
    if (StandsOnStaffSign(box, nStaff))
        return false;

    const int s = params.pStaff->lineSpacing();
    const int w = box.width;
    const int h = box.height;
    if (w < (s + 2) / 4 || w > (13 * s + 5) / 10 || h < (3 * s + 2) / 4 || h > (16 * s + 1) / 10 || h < w)
        return false;
    if (IsCoveredByText(box))
        return false;

    // The net sees the digit in a square of about one and a half times its
    // larger side.
    const int m = 6 * std::max(w, h) + 2;
    const TBox square{(2 * box.x + w - 1) / 2 - m / 8, (2 * box.y + h - 1) / 2 - m / 8, m / 4, m / 4};
    ordivo::Ordivo* pEngine = m_pSet->GetNetEngine();
    if (pEngine == nullptr || !m_pSet->IsInsidePage(square))
        return false;
    const ordivo::SymbolData verdict = pEngine->RecognizeSingleDigit(square);
    if (verdict.box.width <= 0 || verdict.box.height <= 0 || verdict.label < SINGLE_DIGIT_FIRST_LABEL ||
        verdict.label > SINGLE_DIGIT_LAST_LABEL)
        return false;
    m_digits.push_back(TSingleDigit{box, verdict.label - (SINGLE_DIGIT_FIRST_LABEL - 1)});
    return true;
}

bool CSingleDigits::StandsOnStaffSign(const TBox& box, int nStaff) const
{
    const CLocMgr* managers[] = {&m_pSet->m_clef, &m_pSet->m_keySign, &m_pSet->m_timeSign};
    for (const CLocMgr* pManager : managers)
        for (int i = 0; i < pManager->GetCount(); ++i) {
            const CLocMgr::TLocMgrData& entry = pManager->GetAt(i);
            if (entry.m_staff == nStaff && entry.m_rc.left < box.x + box.width && box.x < entry.m_rc.right)
                return true;
        }
    return false;
}

const CTextOcr* CSingleDigits::TextEngine() const
{
    if (m_pText != nullptr)
        return m_pText;
    const CPageRecognizer* pRecognizer = m_pSet->GetRecognizer();
    return pRecognizer != nullptr ? pRecognizer->GetTextOcr() : nullptr;
}

bool CSingleDigits::IsCoveredByText(const TBox& box) const
{
    const CTextOcr* pText = TextEngine();
    return pText == nullptr || !pText->ReadsText() || LiesInTextWord(*pText, box) ||
           LiesUnderUnreadLetter(*pText, box);
}

bool LiesUnderUnreadLetter(const CTextOcr& text, const TBox& box)
{
    const int area = box.width * box.height;
    if (area <= 0)
        return false;
    std::vector<int> linesWithWords;
    for (const COcrSymbolList& line : text.GetLineResults())
        for (const COcrSymbolResult& word : line)
            linesWithWords.push_back(word.Line);
    for (const COcrSymbolResult& glyph : text.GetSymbolResults()) {
        if (!glyph.IsUnknown() ||
            std::find(linesWithWords.begin(), linesWithWords.end(), glyph.Line) == linesWithWords.end())
            continue;
        if (BoxOverlapArea(XYWHFromRect(glyph.Rect), box) * 1000 / area >= 750)
            return true;
    }
    return false;
}

bool LiesInTextWord(const CTextOcr& text, const TBox& box)
{
    const int area = box.width * box.height;
    if (area <= 0)
        return false;
    for (const COcrSymbolList& line : text.GetLineResults())
        for (const COcrSymbolResult& word : line) {
            if (IsIgnoredDigitWord(word.Recognized))
                continue;
            if (BoxOverlapArea(XYWHFromRect(word.Rect), box) * 1000 / area >= 750)
                return true;
        }
    return false;
}

} // namespace tv
