/*
 * Checks the drawing of staff symbols by reading back the texts and rectangles that a recording
 * paint device collects, with no image compared. Each fixture test draws through the shared
 * context, filters the device's records by kind and compares their position, size, text or font
 * with worked-out values. The earlier tests call the context's draw methods directly, while the
 * later ones go through a chunk's Draw with a display item that carries the anchor. Records pile
 * up until the device is cleared, so a test clears it between draws it wants to tell apart.
 * Vertical values rest on a top line, step 0x8008, at y 100 with 10 per step, so lines are 20
 * apart.
 */
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/ExpressionChunk.h"
#include "Score/MidiChunk.h"
#include "Score/PedalChunk.h"
#include "../ScoreTestModel.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "DrawingTestContext.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

using test::DrawingFixture;
using test::PaintRecord;

// GoogleTest builds a new fixture object for each test, so rows, origin or paint mode changed in
// one test do not reach the next. Within one test they persist, as do the device's records.
class SymbolDrawing : public DrawingFixture, public ::testing::Test {
protected:
    // The barline stands far enough from 0 that everything left of it keeps a positive x: the
    // outermost dots lie at 5000 - 774 = 4226. The rounding in DotXs relies on that.
    static constexpr int C = 5000;   // barline x at zoom 100

    // (left, width) of the strokes drawn over row 0 (top line 100, half a
    // thin stroke of 45 above).
    std::set<std::pair<int, int>> RowZeroStrokes() const
    {
        // Strokes are picked by their top edge alone, 100 - 45 = 55, which leaves out those that
        // start on a lower row. The set ignores drawing order and merges equal strokes, so one
        // drawn twice would not show here.
        std::set<std::pair<int, int>> strokes;
        for (const Filled& f : Rectangles())
            if (f.rect.top() == 55)
                strokes.insert({f.rect.left() - C, f.rect.width()});
        return strokes;
    }
    // x of the dots drawn, relative to the barline.
    std::set<int> DotXs() const
    {
        std::set<int> xs;
        // A text record gives the glyph's left edge, so half its advance is added to reach the
        // dot's centre. Adding 0.5 before the cast rounds to the nearest integer, which holds for
        // positive values only.
        for (const PaintRecord& r : Of(PaintRecord::Text))
            xs.insert(static_cast<int>(TextPoint(r).x() + QFontMetricsF(r.font).horizontalAdvance(r.text) / 2 + 0.5) - C);
        return xs;
    }
};

// The same barline kind draws differently by place: a repeat sign loses its start half in the last
// column, and the line's own barline is reduced to a single stroke.
TEST_F(SymbolDrawing, BarlineKindsChangeAtTheLineStartAndEnd)
{
    // Zoom 100: thin 91, gap 182, thick 274, halfThick 137, halfGap 91,
    // halfThin 46, dotGap 182.
    using S = std::set<std::pair<int, int>>;
    // Strokes are (left edge, width) and dots are centres, both relative to the barline. bOwn
    // marks the line's own barline and bLast the last column.
    struct Case {
        const char* name;
        int nKind;
        BOOL bOwn, bLast;
        S strokes;
        std::set<int> dots;
    };
    // The values follow from the widths above. A thick stroke is centred, so it starts at -137;
    // the thin stroke before it starts at -(137 + 182 + 91) = -410, the one after it at 137 + 182
    // = 319. Dots are centred two gaps of 182 beyond the thin stroke's outer edge: 319 + 91 + 364
    // = 774.
    const Case cases[] = {
        {"single", 1, FALSE, FALSE, {{0, 91}}, {}},
        {"double", 2, FALSE, FALSE, {{-137, 91}, {91, 91}}, {}},
        {"final", 3, FALSE, FALSE, {{-137, 274}, {-410, 91}}, {}},
        {"repeat both inside the line", 6, FALSE, FALSE, {{-137, 274}, {319, 91}, {-410, 91}}, {774, -774}},
        {"repeat both in the last column is a repeat end", 6, FALSE, TRUE, {{-137, 274}, {-410, 91}}, {-774}},
        {"repeat start in the last column is single", 4, FALSE, TRUE, {{0, 91}}, {}},
        {"final then repeat start inside the line is a repeat start", 8, FALSE, FALSE, {{-137, 274}, {319, 91}}, {774}},
        {"double then repeat start in the last column is double", 7, FALSE, TRUE, {{-137, 91}, {91, 91}}, {}},
        {"every kind at the line's own barline is single", 6, TRUE, FALSE, {{0, 91}}, {}},
        {"kind 0 draws nothing", 0, FALSE, FALSE, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Clear();
        context.SetXOrigin(C);
        context.DrawBarline(c.nKind, c.bOwn, c.bLast);
        EXPECT_EQ(RowZeroStrokes(), c.strokes);
        // Two dots per row in each repeat sign.
        EXPECT_EQ(Of(PaintRecord::Text).size(), 4 * c.dots.size());
        std::set<int> dots;
        for (int x : DotXs())
            dots.insert(x);
        // Half a glyph's advance depends on the font, so a dot may be off by one. Each x stands
        // for four texts, two dots on each of two rows; a full repeat sign with dots at 774 and
        // -774 therefore needs eight.
        for (int x : c.dots)
            EXPECT_TRUE(std::any_of(dots.begin(), dots.end(), [x](int d) { return std::abs(d - x) <= 1; })) << x;
    }
}

// A row with spans takes part in a barline only where x falls inside one of them, and a row below
// that joins upwards must then find the next row that is present at that x.
TEST_F(SymbolDrawing, OssiaRowGetsStrokesOnlyOverItsSpans)
{
    // Row 1 is an ossia over 0..1000 that lets barlines pass; row 2 joins
    // the rows above. Rows: tops 100, 280, 460; bottoms 180, 360, 540.
    AddRows({{}, {FALSE, TRUE, TRUE, {{0, 1000}}}, {TRUE, FALSE, FALSE, {}}});
    struct Case {
        int x;
        std::vector<std::pair<int, int>> spans;   // top line, bottom line
    };
    // At x 500 row 2's stroke starts at the ossia's top line, 280, and so overlaps the ossia's own
    // stroke. Nothing bridges 180 to 280, because the ossia does not join row 0. The order of the
    // spans is the drawing order, since the rectangles are compared by index.
    const Case cases[] = {
        // Inside the ossia: it gets its stroke, and row 2 joins it.
        {500, {{100, 180}, {280, 360}, {280, 540}}},
        // Outside it: row 2's stroke reaches past it to row 0.
        {2000, {{100, 180}, {100, 540}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        device.Clear();
        context.SetXOrigin(c.x);
        context.DrawBarlineStroke(c.x, 91, FALSE);
        const auto rects = Rectangles();
        ASSERT_EQ(rects.size(), c.spans.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            // Strokes overshoot the outer lines by half a thin stroke, 91 / 2 = 45 in integers, so
            // the span 100 to 180 covers 55 to 225. QRect::bottom() is the last row inside the
            // rectangle, hence the + 1.
            EXPECT_EQ(rects[i].rect.top(), c.spans[i].first - 45);
            EXPECT_EQ(rects[i].rect.bottom() + 1, c.spans[i].second + 45);
        }
    }
}

// Bit n of the mask stands for ending n + 1, so 0b101 gives 1 and 3. Each number brings its own
// leading space and full stop.
TEST_F(SymbolDrawing, EndingLabelNamesEachSetBit)
{
    context.SetXOrigin(C);
    context.DrawBarlineEnding(FALSE, FALSE, 0b101, FALSE);
    const auto texts = Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, " 1. 3.");
    EXPECT_NEAR(TextPoint(texts[0]).x(), C, 1);
    EXPECT_NEAR(TextPoint(texts[0]).y(), 100 - 40, 1);
    // Bracket: the bar from 25 above the top line up 4.25 spacings, the
    // roof four spacings long.
    const auto rects = Rectangles();
    ASSERT_EQ(rects.size(), 2u);
    // A QRect built from two points includes both corners. The bar is thus 91 wide and 80 high,
    // and the roof 80 wide, four spacings of 20, and 91 high.
    EXPECT_EQ(rects[0].rect, QRect(QPoint(C, 15), QPoint(C + 90, 94)));
    EXPECT_EQ(rects[1].rect, QRect(QPoint(C, 15), QPoint(C + 79, 105)));

    // No bracket in the last column; the closing hook only away from the
    // line's own barline.
    device.Clear();
    // The second argument marks the last column and the fourth asks for the closing hook. With
    // label and bracket gone, both rectangles belong to the hook.
    context.DrawBarlineEnding(FALSE, TRUE, 0b1, TRUE);
    EXPECT_TRUE(Of(PaintRecord::Text).empty());
    EXPECT_EQ(Rectangles().size(), 2u);
    device.Clear();
    // Only the first argument, the line's own barline, differs from the call before, and it
    // removes the hook as well.
    context.DrawBarlineEnding(TRUE, TRUE, 0b1, TRUE);
    EXPECT_TRUE(device.Records().empty());
}

// Zero and negative numbers draw nothing. Others are centred on the x origin, with the baseline 10
// above whichever is higher, the top line or the step to be cleared.
TEST_F(SymbolDrawing, MeasureNumberStandsHalfASpacingAboveTheStaff)
{
    context.SetXOrigin(C);
    context.DrawMeasureNumber(0);
    context.DrawMeasureNumber(-3);
    EXPECT_TRUE(device.Records().empty());
    context.DrawMeasureNumber(24);
    const auto texts = Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "24");
    EXPECT_NEAR(TextPoint(texts[0]).x() + QFontMetricsF(texts[0].font).horizontalAdvance("24") / 2, C, 1);
    EXPECT_NEAR(TextPoint(texts[0]).y(), 100 - 10, 1);
    EXPECT_NEAR(context.GetMeasureNumberWidth(24), QFontMetricsF(texts[0].font).horizontalAdvance("24"), 1);

    // Over a symbol reaching higher it stands half a spacing above that.
    struct Case {
        int nClearStep;
        int nBaseline;
    };
    // Step 0x8008 is the top line itself and changes nothing: 100 - 10 = 90. Step 0x800D is five
    // steps higher, at y 50, which puts the baseline at 40.
    const Case cases[] = {{0x8008, 90}, {0x8009, 80}, {0x800D, 40}};
    for (const Case& c : cases) {
        device.Clear();
        context.DrawMeasureNumber(24, c.nClearStep);
        ASSERT_EQ(Of(PaintRecord::Text).size(), 1u);
        EXPECT_NEAR(TextPoint(Of(PaintRecord::Text)[0]).y(), c.nBaseline, 1) << std::hex << c.nClearStep;
    }
}

TEST_F(SymbolDrawing, TablatureStringNamesAndMetersSitOnTheirLines)
{
    // A string name over a halo of the page colour around it, then the
    // name itself.
    context.DrawTabStringName(1000, 0x8002, "A");
    auto texts = Of(PaintRecord::Text);
    // Three texts mean at least two halo copies before the name. The check also has to stop the
    // test early, because the mean below divides by the count less one.
    ASSERT_GE(texts.size(), 3u);
    double dSum = 0;
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text, "A");
        dSum += TextPoint(texts[i]).y();
    }
    // The last text is the name and those before it are the halo. Their mean height must equal the
    // name's, so the halo surrounds it evenly instead of leaning up or down.
    EXPECT_NEAR(dSum / static_cast<double>(texts.size() - 1), TextPoint(texts.back()).y(), 0.5);
    // Black is the text colour left behind, so the page colour used for the halo does not carry
    // over into later drawing.
    EXPECT_EQ(dc.GetTextColor(), 0u);

    // A tablature meter stands a spacing and a half above the top line in
    // half-size figures; an ordinary one on the middle line.
    std::vector<PaintRecord> meters;
    // The order fixes the indexes used below: meters[0] is the ordinary meter, meters[1] the
    // tablature one. The first text drawn stands for each.
    for (const BOOL bTablature : {FALSE, TRUE}) {
        device.Clear();
        context.DrawTimeSignatureSymbol(1000, 3, 4, bTablature);
        texts = Of(PaintRecord::Text);
        ASSERT_FALSE(texts.empty());
        meters.push_back(texts[0]);
    }
    EXPECT_NEAR(QFontMetricsF(meters[1].font).height() / QFontMetricsF(meters[0].font).height(), 0.5, 0.1);
    EXPECT_LT(TextPoint(meters[1]).y(), 100);
    EXPECT_GT(TextPoint(meters[0]).y(), 100);
}

TEST_F(SymbolDrawing, OctaveClefPlacesItsEight)
{
    // Treble with "8" below at the G line (y 160), spacing 20: the "8" lies
    // 2.5 l right of and below the clef's point, l = 15 small, 20 full.
    for (const auto& [bSmall, l] : {std::pair{TRUE, 15}, std::pair{FALSE, 20}}) {
        SCOPED_TRACE(bSmall);
        device.Clear();
        context.DrawClefSymbol(7, 1000, 0x8002, bSmall);
        const auto texts = Of(PaintRecord::Text);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, "8");
        const double centre = TextPoint(texts[0]).x() + QFontMetricsF(texts[0].font).horizontalAdvance("8") / 2;
        // Integer division matters for the small clef: l = 15 gives 7 + 30 = 37, so the centre is
        // at 1037 and the baseline at 197. The full size gives 10 + 40 = 50, so 1050 and 210.
        EXPECT_NEAR(centre, 1000 + l / 2 + 2 * l, 1);
        EXPECT_NEAR(TextPoint(texts[0]).y(), 160 + l / 2 + 2 * l, 1);
    }
}

// Measures the real ink of each clef and compares it with the step CClefChunk::GetSymbolTopStep
// answers, so a change to a glyph, its font size or that table must keep the two in agreement.
TEST_F(SymbolDrawing, ClefSymbolsReachUpToTheTopStepTheirKindAnswers)
{
    // The glyph kind and reference step each clef kind draws with.
    struct Case {
        int nKind;
        int nGlyph;
        int nStep;
    };
    // Kinds 3, 4, 5 and 12 share glyph 4 and differ only in the step it is placed on, so their top
    // steps must differ too.
    const Case cases[] = {{1, 1, 0x8002}, {2, 2, 0x8006}, {3, 4, 0x8002},  {4, 4, 0x8004},
                          {5, 4, 0x8006}, {6, 6, 0x8002}, {7, 7, 0x8002},  {8, 8, 0x8006},
                          {9, 9, 0x8006}, {10, 10, 0x8004}, {11, 11, 0x8006}, {12, 4, 0x8000}};
    for (const Case& c : cases)
        for (const BOOL bSmall : {FALSE, TRUE}) {
            SCOPED_TRACE(std::to_string(c.nKind) + (bSmall ? " small" : " full size"));
            device.Clear();
            context.DrawClefSymbol(c.nGlyph, 1000, c.nStep, bSmall);
            // The start value lies far below any staff. If nothing were drawn, dStep would be
            // hugely negative and the lower bound would fail.
            double dTop = 1e9;
            for (const PaintRecord& record : Of(PaintRecord::Text))
                dTop = std::min(dTop, QFontMetricsF(record.font, &device).tightBoundingRect(record.text).top()
                                          + TextPoint(record).y());
            // The top line (step 0x8008) lies at y 100, a step is 10 high.
            const double dStep = 0x8008 + (100 - dTop) / 10;
            const int nTop = CClefChunk::GetSymbolTopStep(c.nKind, bSmall);
            // The answer may lie at most a quarter step below the ink and less than 1.25 steps
            // above it: in effect the ink's top rounded up to a whole step. Ink up to y 80 is step
            // 0x800A.
            EXPECT_LE(dStep, nTop + 0.25);
            EXPECT_GT(dStep, nTop - 1.25);
        }
}

// Nine steps are passed for each of the two groups, but each stops at seven, giving 14 texts.
// These form one evenly spaced run with 13 gaps of 20, so 260 from first to last.
TEST_F(SymbolDrawing, KeySignatureDrawsAtMostSevenOfEach)
{
    const int steps[9] = {0x8008, 0x8005, 0x8009, 0x8006, 0x8003, 0x8007, 0x8004, 0x8008, 0x8005};
    context.DrawKeySignature(0, 128, 9, steps, 9, steps);
    const auto texts = Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 14u);
    // One spacing apart from half a spacing on.
    EXPECT_NEAR(TextPoint(texts[13]).x() - TextPoint(texts[0]).x(), 13 * 20, 12);
}

TEST_F(SymbolDrawing, JumpKindsDrawTheirWordOrNothing)
{
    struct Case {
        int nKind;
        const char* pszText;
    };
    for (const Case& c : {Case{5, "Fine"}, Case{11, "D.C."}, Case{1, "d.c. al coda"}, Case{10, nullptr}, Case{99, nullptr}}) {
        SCOPED_TRACE(c.nKind);
        device.Clear();
        // A position holds the step above its low eight bits, with 0x80000 added: 0x8800000 is
        // step 0x8000, the bottom line. Kinds without a word, such as 10 and 99, must draw
        // nothing.
        context.DrawJump(1000, 0x8800000, c.nKind);
        const auto texts = Of(PaintRecord::Text);
        if (c.pszText == nullptr) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.pszText);
    }
}

TEST_F(SymbolDrawing, ChunksDrawThroughTheirItems)
{
    CClefChunk clef(1);
    clef.SetKind(CClefChunk::kindBass);
    CDisplayItem item;
    item.SetItem(nullptr, 1200, 0, 1300, 0, 1200);
    clef.Draw(context, &item, CPaintContext::COLOR_FULL, 0);
    const auto texts = Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    // A bass clef hangs from the F line (step 0x8006, y 120).
    EXPECT_NEAR(TextPoint(texts[0]).x(), 1200, 1);
    EXPECT_EQ(dc.GetTextColor(), 0u);

    // A barline outside any laid-out line has nowhere to draw.
    device.Clear();
    CBarlineChunk barline(2, nullptr, CBarlineChunk::kindFinal);
    barline.Draw(context, &item, 0, 0);
    EXPECT_TRUE(device.Records().empty());
}

TEST_F(SymbolDrawing, AnExpressionDrawsItsTextAtTheItemsAnchorAndItsPlacement)
{
    CExpressionChunk expression(7);
    expression.SetUncommonName("espr.");
    expression.StorePlacement(0x08800A00);
    CDisplayItem item;
    // The last value is the anchor x. It differs from the 1200 given first, so drawing from the
    // wrong one would show.
    item.SetItem(nullptr, 1200, 0, 1300, 0, 1210);
    expression.Draw(context, &item, CPaintContext::COLOR_FULL, 0);
    const auto drawn = Of(PaintRecord::Text);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].text, QStringLiteral("espr."));
    EXPECT_EQ(dc.GetTextColor(), 0u);

    device.Clear();
    // Sets the full staff spacing again, so the expected drawing does not depend on what the
    // chunk's Draw left in the context.
    context.Prepare(&dc, SPACING, context.GetPaintTextSpacing(), context.GetZoom());
    context.DrawExpressionText(1210, context.PositionToY(0x08800A00), "espr.");
    const auto expected = Of(PaintRecord::Text);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(TextPoint(drawn[0]), TextPoint(expected[0]));
    EXPECT_EQ(drawn[0].font, expected[0].font);
}

// Each pair shares one kind, 7 for the dynamics and 5 for the tempo words, so the difference in
// output comes from the uncommon name alone.
TEST_F(SymbolDrawing, WordMarksDrawTheirOwnTextElseTheirKindsWord)
{
    CDynaSymbolChunk dynamic(1, 7);
    CDynaSymbolChunk dynamicText(2, 7);
    dynamicText.SetUncommonName("poco f");
    CTempoSymbolChunk tempo(3, 5);
    CTempoSymbolChunk tempoText(4, 5);
    tempoText.SetUncommonName("Vivace");
    CTempoRubatoChunk rubato(5);
    rubato.SetPermill(15);
    struct Case {
        CChunk* pChunk;
        const char* pszText;
    };
    const Case cases[] = {
        {&dynamic, "mf"}, {&dynamicText, "poco f"}, {&tempo, "Allegro"}, {&tempoText, "Vivace"},
        {&rubato, "R=15\u2030"},
    };
    CDisplayItem item;
    item.SetItem(nullptr, 1200, 0, 1300, 0, 1210);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        device.Clear();
        c.pChunk->Draw(context, &item, CPaintContext::COLOR_FULL, 0);
        const auto texts = Of(PaintRecord::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, QString::fromUtf8(c.pszText));
    }
    EXPECT_EQ(dc.GetTextColor(), 0u);
}

TEST_F(SymbolDrawing, TempoMarksUseThreeQuartersOfTheStaffSize)
{
    CTempoMarkChunk mark(1);
    mark.SetValues(4, 1, 96, 1);
    CDisplayItem item;
    item.SetItem(nullptr, 1200, 0, 1300, 0, 1210);
    mark.Draw(context, &item, CPaintContext::COLOR_FULL, 0);
    const auto drawn = Of(PaintRecord::Text);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().text, QStringLiteral(" = 96  "));
    // The reduced spacing, 15 for a staff spacing of 20, is still set when Draw returns. Code that
    // draws next in the same context has to set its own size.
    EXPECT_EQ(context.GetLineSpacing(), SPACING * 3 / 4);
    EXPECT_EQ(TextPoint(drawn[0]).x(), 1210);
}

TEST_F(SymbolDrawing, ProgramChangeMarksStandAboveOrBelowAndStayOffPrint)
{
    // The variant above the staff from the middle line up.
    for (const int nPosition : {0x08800C00, 0x08800400, 0x087FFC00}) {
        SCOPED_TRACE(nPosition);
        device.Clear();
        // The y and the above-or-below choice must both come out of the position alone. Step
        // 0x8004, the middle line, already counts as above; 0x087FFC00 is step 0x7FFC, four steps
        // under the bottom line, and takes the other variant.
        context.DrawProgramChange(1000, nPosition);
        const auto drawn = Of(PaintRecord::Text);
        device.Clear();
        context.DrawProgramChangeMark(1000, context.PositionToY(nPosition), nPosition >= 0x08800400);
        const auto expected = Of(PaintRecord::Text);
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_EQ(drawn[0].text, expected[0].text);
        EXPECT_EQ(TextPoint(drawn[0]), TextPoint(expected[0]));
    }

    // These chunks must sit in a measure of a grid, because a chunk without a staff draws nothing,
    // as the last check shows for a pedal.
    scoretest::TestGrid grid{1, 1};
    auto* pChange = scoretest::Place<CProgramChangeChunk>(grid.Measure(0, 0), 0x1000, 7);
    auto* pPedal = scoretest::Place<CPedalChunk>(grid.Measure(0, 0), 0x2000, 8, CPedalChunk::kindPed);
    CDisplayItem item;
    item.SetItem(nullptr, 1200, 0, 1300, 0, 1210);
    for (CChunk* pChunk : std::initializer_list<CChunk*>{pChange, pPedal}) {
        device.Clear();
        pChunk->Draw(context, &item, CPaintContext::COLOR_FULL, 0);
        EXPECT_EQ(Of(PaintRecord::Text).size(), 1u);
    }
    // The third argument turns on print output, which stays on for the rest of the test. The pedal
    // still draws in it, so the loose pedal's empty result below comes from its lack of a staff.
    context.BeginPaint(&dc, FALSE, TRUE);
    device.Clear();
    pChange->Draw(context, &item, CPaintContext::COLOR_FULL, 0);
    EXPECT_TRUE(device.Records().empty()) << "not in print output";
    pPedal->Draw(context, &item, CPaintContext::COLOR_FULL, 0);
    EXPECT_EQ(Of(PaintRecord::Text).size(), 1u);
    CPedalChunk loose(9, CPedalChunk::kindPed);
    device.Clear();
    loose.Draw(context, &item, CPaintContext::COLOR_FULL, 0);
    EXPECT_TRUE(device.Records().empty()) << "nothing without a staff";
}

// The name carries no octave, so notes 60 and 0, five octaves apart, are both C.
TEST(MidiNoteLetterName, SpellsBlackKeysAsSharps)
{
    const std::pair<int, const char*> cases[] = {{60, "C"}, {61, "C#"}, {64, "E"}, {65, "F"}, {70, "A#"}, {71, "B"}, {0, "C"}};
    for (const auto& [nNote, pszName] : cases)
        EXPECT_STREQ(MidiNoteLetterName(nNote).GetString(), pszName) << nNote;
}

} // namespace
} // namespace tv
