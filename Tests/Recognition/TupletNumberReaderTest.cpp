#include "Recognition/TupletNumberReader.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/StaffTable.h"
#include "BeamTestPage.h"
#include "ScriptedTextOcr.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::ScriptedTextOcr;
using test::ScriptedTextOcrScope;
using test::ScriptedWord;
using test::StaffPage;

// A staff with its lines at 300 .. 380 (spacing 20, lines 2 rows thick,
// column ink 10) and a reader over its page.
struct NumberPage {
    explicit NumberPage(const std::function<void(StaffPage&)>& draw = {}) : page({300}, draw) {}
    CTupletNumberReader Reader() { return CTupletNumberReader(&page.Set(), page.Set().GetRunImage(), page.Params(0)); }
    TStaffKnot LinesAt(int x)
    {
        TStaffKnot lines{};
        lines.x() = x;
        lines.lineCount() = 5;
        GetStaffLinesAt(&lines, &page.run->table->records[0]);
        return lines;
    }

    BeamTestPage page;
};

TEST(TupletNumberReader, ThePagesCharactersAndDigitsAreReadFirstWithANeighbourAsTensOrUnits)
{
    const CRect box(500, 200, 512, 220);
    struct Case {
        const char* what;
        std::vector<ScriptedWord> characters;   // read on the page
        std::vector<TSingleDigit> digits;
        std::optional<CRect> timeSignature;
        int nNumber;
        CRect result;
    };
    const CRect digit(502, 202, 510, 218);
    const Case cases[] = {
        {"a digit", {{"3", digit}}, {}, {}, 3, digit},
        {"O as 0", {{"O", digit}}, {}, {}, 0, digit},
        {"a letter", {{"x", digit}}, {}, {}, -1, box},
        // The neighbour's box, 8 wide, ends or starts 2 columns away.
        {"a left neighbour", {{"1", CRect(485, 202, 497, 218)}, {"2", digit}}, {}, {}, 12, CRect(485, 202, 510, 218)},
        {"a right neighbour", {{"1", digit}, {"5", CRect(514, 202, 522, 218)}}, {}, {}, 15, CRect(502, 202, 522, 218)},
        {"a neighbour too far", {{"1", CRect(480, 202, 491, 218)}, {"2", digit}}, {}, {}, 2, digit},
        {"a digit record", {}, {{TBox{500, 200, 12, 20}, 4}}, {}, 4, box},
        {"two digit records",
         {},
         {{TBox{484, 200, 12, 20}, 1}, {TBox{500, 200, 12, 20}, 5}},
         {},
         15,
         CRect(484, 200, 512, 220)},
        // A time signature over half the box owns its ink: nothing read.
        {"a time signature over half", {{"3", digit}}, {}, CRect(500, 200, 512, 210), -1, CRect()},
        {"a time signature under half", {{"3", digit}}, {}, CRect(500, 200, 512, 209), 3, digit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedTextOcrScope engines;
        NumberPage page;
        ScriptedTextOcr text;
        text.AddLine(c.characters);
        page.page.Set().m_singleDigits.m_digits = c.digits;
        if (c.timeSignature)
            page.page.Set().m_timeSign.AddEntry(0, *c.timeSignature, 4);
        CTupletNumberReader reader = page.Reader();
        reader.SetPageText(&text);
        CRect result;
        EXPECT_EQ(reader.ReadNumber(result, box, false), c.nNumber);
        EXPECT_EQ(result, c.result);
        // Known results need no text engine.
        EXPECT_EQ(engines.nMade, 0);
    }
}

TEST(TupletNumberReader, ATracedDigitIsGivenToTheTextEngineOnlyWhenOneToThreeSpacingsHigh)
{
    for (int h : {19, 20, 60, 61}) {
        SCOPED_TRACE(h);
        const CRect stroke(600, 150, 606, 150 + h);
        ScriptedTextOcrScope engines(
            [&](ScriptedTextOcr& engine) { engine.ScriptCharacters({{"3", stroke}}); });
        NumberPage page([&](StaffPage& p) { p.Fill(stroke); });
        CTupletNumberReader reader = page.Reader();
        CRect result;
        const bool bRead = h >= 20 && h <= 60;
        EXPECT_EQ(reader.ReadNumber(result, CRect(590, 140, 616, 220), false), bRead ? 3 : -1);
        // The four traced boxes are one here: read once.
        EXPECT_EQ(engines.nMade, bRead ? 1 : 0);
        if (bRead) {
            EXPECT_EQ(result, stroke);
        }
    }
}

// Traced ink that lies in a word the page's text engine read is a letter
// of it: no one-shot reading makes a digit of it. A word beside the ink, or
// a short one with a 3, leaves it to be read.
TEST(TupletNumberReader, InkInAWordOfThePagesTextIsNotReadAsADigit)
{
    const CRect stroke(600, 150, 606, 180);
    struct Case {
        const char* word;
        CRect rect;
        bool bRead;
    };
    const Case cases[] = {{"Allegro", CRect(560, 145, 660, 185), false},
                          {"Allegro", CRect(604, 145, 700, 185), true},
                          {"(3)", CRect(595, 145, 612, 185), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.left);
        ScriptedTextOcrScope engines(
            [&](ScriptedTextOcr& engine) { engine.ScriptCharacters({{"3", stroke}}); });
        NumberPage page([&](StaffPage& p) { p.Fill(stroke); });
        ScriptedTextOcr text;
        text.AddLine({{c.word, c.rect}});
        CTupletNumberReader reader = page.Reader();
        reader.SetPageText(&text);
        CRect result;
        EXPECT_EQ(reader.ReadNumber(result, CRect(590, 140, 616, 220), false), c.bRead ? 3 : -1);
        EXPECT_EQ(engines.nMade, c.bRead ? 1 : 0);
    }
}

TEST(TupletNumberReader, TheTraceCrossesAStaffLineThroughTheDigit)
{
    // A stroke from row 290 to 314 through the top line.
    NumberPage page([](StaffPage& p) { p.Fill(CRect(600, 290, 606, 315)); });
    const CTupletNumberReader reader = page.Reader();
    const CRect box(590, 285, 616, 320);
    const int w = static_cast<int>(1.7 * 20);
    EXPECT_EQ(reader.TraceStrokeBox(box, page.LinesAt(603), w), CRect(600, 290, 606, 315));
    // Extended up past the box's top when it reaches it.
    const CRect traced = reader.TraceStrokeBox(CRect(590, 295, 616, 320), page.LinesAt(603), w);
    EXPECT_EQ(traced, CRect(600, 295, 606, 315));
    EXPECT_EQ(reader.ExtendStrokeBox(CRect(590, 295, 616, 320), traced, page.LinesAt(603), w),
              CRect(600, 290, 606, 315));
}

TEST(TupletNumberReader, ABoxStraddlingAnOuterLineIsReadAgainJustOutsideTheStaff)
{
    NumberPage page;
    const CTupletNumberReader reader = page.Reader();
    const TStaffKnot lines = page.LinesAt(603);
    struct Case {
        const char* what;
        CRect box;
        bool bMoved;
        CRect moved;
    };
    // Below, the fifth line's two rows are stepped over.
    const Case cases[] = {
        {"the top line", CRect(590, 290, 616, 320), true, CRect(590, 270, 616, 300)},
        {"the fifth line", CRect(590, 370, 616, 400), true, CRect(590, 382, 616, 412)},
        {"inside the staff", CRect(590, 305, 616, 335), false, CRect()},
        {"above the staff", CRect(590, 250, 616, 280), false, CRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRect moved;
        ASSERT_EQ(reader.MoveBoxOutOfStaff(moved, c.box, lines), c.bMoved);
        if (c.bMoved) {
            EXPECT_EQ(moved, c.moved);
        }
    }

    // A digit record above the staff, where the box straddling the top line
    // is moved to.
    ScriptedTextOcrScope engines;
    page.page.Set().m_singleDigits.m_digits.push_back({TBox{595, 276, 16, 22}, 4});
    CTupletNumberReader reading = page.Reader();
    CRect result;
    EXPECT_EQ(reading.ReadNumber(result, CRect(590, 290, 616, 320), false), 4);
    EXPECT_EQ(result, CRect(595, 276, 611, 298));
    EXPECT_EQ(reading.ReadNumber(result, CRect(590, 290, 616, 320), true), -1);
}

} // namespace
} // namespace tv
