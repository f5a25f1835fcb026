#include "Recognition/SingleDigits.h"

#include "DrawnPage.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/ocr/DummyOcr.h"
#include "ScriptedNetEngine.h"
#include "ScriptedTextOcr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::ScriptedTextOcr;
using test::ScriptedWord;
using test::StaffPage;

// A digit-sized box below the second staff (spacing 20, top line at 300):
// the net is asked about the square of side 24 around it.
constexpr TBox DIGIT_BOX{300, 230, 12, 16};

// The digit net names the digit of its label for whatever square it is
// asked about, and the scripted engine logs the question.
class DigitNetEngine : public test::ScriptedNetEngine {
public:
    using ScriptedNetEngine::ScriptedNetEngine;
    ordivo::SymbolData RecognizeSingleDigit(const TBox& box) override
    {
        ScriptedNetEngine::RecognizeSingleDigit(box);
        return label != 0 ? ordivo::SymbolData{box, label, 1.0f} : ordivo::SymbolData{};
    }
    int label = 20;
};

// Two staves with per-staff data on a blank page, the digit net lent to
// the set and a text engine given to the collector.
class DigitPage {
public:
    DigitPage() : page(600, 400), run(page), nets(log)
    {
        FillStraightStaff(run.table->records[0], 50, 550, 100, 0);
        FillStraightStaff(run.table->records[1], 50, 550, 300, 0);
        run.table->staffCount() = 2;
        for (int i = 0; i < 2; ++i)
            Set().InitStaveParams(i, &run.table->records[i], &run.recognizer.GetBitmap(), 20, 22, 10);
        Set().SetNetEngine(&nets);
        Digits().SetTextEngine(&text);
    }
    ~DigitPage()
    {
        Set().SetNetEngine(nullptr);
        Digits().SetTextEngine(nullptr);
    }

    CLocMgrSet& Set() { return run.Set(); }
    CSingleDigits& Digits() { return Set().m_singleDigits; }
    bool Add(const TBox& box, int nStaff = 1)
    {
        const TStaveParams& params = Set().GetStaveData(std::clamp(nStaff, 0, 1))->params;
        return Digits().AddDigit(box, nStaff, params);
    }
    // The squares the digit net was asked about.
    std::vector<TBox> Asked() const
    {
        std::vector<TBox> boxes;
        for (const test::NetEngineLog::Question& q : log->questions)
            if (q.net == ordivo::NetId::SingleDigitsNet)
                boxes.push_back(q.box);
        return boxes;
    }

    StaffPage page;
    DrawnPageRun run;
    std::shared_ptr<test::NetEngineLog> log = std::make_shared<test::NetEngineLog>();
    DigitNetEngine nets;
    ScriptedTextOcr text;
};

TEST(SingleDigits, TheDigitIsTheNetsLabelForASquareAroundTheBox)
{
    struct Case {
        int label;
        int digit;   // 0: none
    };
    const Case cases[] = {{18, 1}, {20, 3}, {22, 5}, {171, 0}, {0, 0}, {17, 0}, {23, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DigitPage p;
        p.nets.label = c.label;
        EXPECT_EQ(p.Add(DIGIT_BOX), c.digit != 0);
        ASSERT_EQ(p.Digits().m_digits.size(), c.digit != 0 ? 1u : 0u);
        if (c.digit != 0) {
            EXPECT_EQ(p.Digits().m_digits[0].m_box, DIGIT_BOX);
            EXPECT_EQ(p.Digits().m_digits[0].m_digit, c.digit);
        }
    }

    // The square's side is a quarter of 6 x the larger side + 2, centred
    // on the box's middle pixel.
    struct Square {
        TBox box;
        TBox asked;
    };
    const Square squares[] = {
        {DIGIT_BOX, {293, 225, 24, 24}},
        {{300, 230, 10, 15}, {293, 226, 23, 23}},
    };
    for (const Square& s : squares) {
        SCOPED_TRACE(s.box.ToString());
        DigitPage p;
        EXPECT_TRUE(p.Add(s.box));
        EXPECT_EQ(p.Asked(), std::vector<TBox>{s.asked});
    }

    DigitPage p;
    ASSERT_TRUE(p.Add(DIGIT_BOX));
    ASSERT_TRUE(p.Add(TBox{400, 230, 12, 16}));
    EXPECT_EQ(p.Digits().m_digits.size(), 2u);
    p.Set().Clear();
    EXPECT_TRUE(p.Digits().m_digits.empty());
}

TEST(SingleDigits, ABoxMustBeSizedLikeADigitOfItsStaff)
{
    // Spacing 20: widths 5 to 26, heights 15 to 32, never wider than tall.
    struct Case {
        int width;
        int height;
        bool bTaken;
    };
    const Case cases[] = {
        {12, 16, true},  {5, 16, true},   {4, 16, false},  {26, 27, true},  {27, 28, false},
        {12, 15, true},  {12, 14, false}, {12, 32, true},  {12, 33, false}, {16, 16, true},
        {17, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        DigitPage p;
        EXPECT_EQ(p.Add(TBox{300, 230, c.width, c.height}), c.bTaken);
        EXPECT_EQ(p.Asked().size(), c.bTaken ? 1u : 0u);
    }
}

TEST(SingleDigits, ABoxOnAStaffSignsColumnsOrOffThePageIsRefusedBeforeTheNet)
{
    struct Case {
        const char* what;
        int nStaff;
        TBox box;
        bool bTaken;
    };
    const Case cases[] = {
        {"clear of the signs", 1, DIGIT_BOX, true},
        {"on the clef's columns", 1, {150, 230, 12, 16}, false},
        {"on another staff's clef columns", 0, {150, 130, 12, 16}, true},
        {"right of the key signature", 1, {190, 230, 12, 16}, true},
        {"one column into the key signature", 1, {189, 230, 12, 16}, false},
        {"one column into the time signature", 1, {229, 230, 12, 16}, false},
        {"staff without data", 2, DIGIT_BOX, false},
        {"no staff", -1, DIGIT_BOX, false},
        {"past the page's right edge", 1, {590, 230, 12, 16}, false},
        {"square past the page's left edge", 1, {2, 230, 12, 16}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DigitPage p;
        p.Set().m_clef.AddEntry(1, CRect(140, 290, 165, 390), 1);
        p.Set().m_keySign.AddEntry(1, CRect(170, 300, 190, 380), 0x102);
        p.Set().m_timeSign.AddEntry(1, CRect(210, 300, 230, 380), 0);
        EXPECT_EQ(p.Add(c.box, c.nStaff), c.bTaken);
        EXPECT_EQ(p.Asked().size(), c.bTaken ? 1u : 0u);
    }
}

TEST(SingleDigits, AWordHidesADigitWhenItCoversThreeQuartersOfIt)
{
    // The box has 192 pixels; 12 x 12 of them are 750 per mille.
    const CRect over(300, 230, 312, 246);
    struct Case {
        const char* text;
        CRect rect;
        bool bCovered;
    };
    const Case cases[] = {
        {"dolce", over, true},
        {"dolce", CRect(300, 230, 312, 242), true},
        {"dolce", CRect(300, 230, 311, 243), false},
        {"dolce", CRect(400, 230, 440, 246), false},
        {"3", over, false},
        {"(3)", over, false},
        {"13th", over, true},
        {"3\xE2\x80\x94", over, false},   // "3" and an em dash: two characters
        {"\xE2\x80\x94\xE2\x80\x94", over, true},
        {"*", over, false},
        {"**)", over, false},
        {"*ab", over, true},   // a word whose first letter was not read
        {"~tr", over, false},
        {"~tr.", over, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DigitPage p;
        p.text.AddLine({{"cresc.", CRect(100, 20, 160, 40)}, {c.text, c.rect}});
        EXPECT_EQ(p.Digits().IsCoveredByText(DIGIT_BOX), c.bCovered);
        EXPECT_EQ(p.Add(DIGIT_BOX), !c.bCovered);
    }
}

// A glyph the engine could not read hides the digit under it on a line
// where it read words (a lyric's "s" whose word went unread); not on a line
// of no words, not when it covers less than three quarters, and a glyph it
// read never does.
TEST(SingleDigits, AnUnreadLetterOfALineOfWordsHidesADigit)
{
    const CRect over(300, 230, 312, 246);
    struct Case {
        const char* what;
        int nGroup;
        int nLine;
        CRect rect;
        bool bCovered;
    };
    const Case cases[] = {
        {"unread, on the line of words", -1, 9, over, true},
        {"unread, on a line of no words", -1, 4, over, false},
        {"unread, covering less", -1, 9, CRect(300, 230, 311, 243), false},
        {"read", 1, 9, over, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DigitPage p;
        p.text.AddLine({{"sea", CRect(100, 230, 160, 246)}});
        p.text.GetLineResults().back()[0].Line = 9;
        COcrSymbolResult glyph;
        glyph.Rect = c.rect;
        glyph.Recognized = "@";
        glyph.Group = c.nGroup;
        glyph.Line = c.nLine;
        p.text.GetSymbolResults().Append(glyph);
        EXPECT_EQ(p.Digits().IsCoveredByText(DIGIT_BOX), c.bCovered);
        EXPECT_EQ(p.Add(DIGIT_BOX), !c.bCovered);
    }
}

TEST(SingleDigits, WithoutAnEngineThatReadsTextNoDigitIsCollected)
{
    DummyOcr dummy;
    ScriptedTextOcr scripted;
    struct Case {
        const char* what;
        const CTextOcr* pText;
        bool bTaken;
    };
    const Case cases[] = {
        {"no engine", nullptr, false},
        {"an engine that reads nothing", &dummy, false},
        {"an engine that read no words here", &scripted, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DigitPage p;
        p.Digits().SetTextEngine(c.pText);
        EXPECT_EQ(p.Digits().IsCoveredByText(DIGIT_BOX), !c.bTaken);
        EXPECT_EQ(p.Add(DIGIT_BOX), c.bTaken);
        EXPECT_EQ(p.Asked().size(), c.bTaken ? 1u : 0u);
    }
}

} // namespace
} // namespace tv
