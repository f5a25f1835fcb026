#include "DrawingTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace tv {
namespace {

using test::DrawingFixture;
using test::PaintRecord;

constexpr int CURRENT = CPaintContext::STEP_CURRENT_STAFF;

class NoteDrawing : public DrawingFixture, public ::testing::Test {
protected:
    // Text items as (text, device point), to compare one drawing with
    // another.
    std::vector<std::pair<QString, QPointF>> Glyphs() const
    {
        std::vector<std::pair<QString, QPointF>> glyphs;
        for (const PaintRecord& r : Of(PaintRecord::Text))
            glyphs.push_back({r.text, TextPoint(r)});
        return glyphs;
    }
};

TEST_F(NoteDrawing, StemOfLengthZeroDrawsDownWithUpFlags)
{
    // An eighth on the middle line (y 140).
    const auto flagsOf = [this](int nLength) {
        device.Clear();
        context.DrawStem(1000, 5, 0x8004, 0x8004, nLength, 0, 0);
        return Glyphs();
    };
    const auto up = flagsOf(3 * 256);
    const auto down = flagsOf(-3 * 256);
    const auto zero = flagsOf(0);
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0].first, up[0].first);
    EXPECT_NE(zero[0].first, down[0].first);
    // Tip and far end both on the note: the stem runs down from it.
    const auto rects = Rectangles();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect.left(), 1000 - context.GetLineWidth() / 2);

    // A down stem puts its tremolo strokes a spacing above the tip, an up
    // stem a spacing below it.
    for (const auto& [nLength, dy] : {std::pair{-3 * 256, -20}, std::pair{3 * 256, 20}}) {
        device.Clear();
        context.DrawStem(1000, 4, 0x8004, 0x8004, nLength, 0, 2);
        const auto strokes = Glyphs();
        device.Clear();
        context.DrawStemTremolo(1000 - context.GetLineWidth() / 2, 140 - nLength / 256 * 10 + dy, 2, nLength <= 0);
        EXPECT_EQ(strokes, Glyphs()) << nLength;
    }
}

TEST_F(NoteDrawing, LedgerLinesAreClampedAndShortenedBesideSeconds)
{
    // Spacing 20: half length 6 * 20 / 4 = 30, head width 22; x 1000.
    struct Case {
        const char* name;
        int nLowLeft, nHighLeft, nLowRight, nHighRight;
        std::vector<std::pair<int, int>> lines;   // left, right of each
    };
    const Case cases[] = {
        {"two below on the left", 0x7FFC, 0x8000, 0x8000, 0x8000, {{970, 1008}, {970, 1008}}},
        {"a second right of an up-stem", 0x7FFC, 0x8000, 0x7FFA, 0x8000, {{970, 1030}, {970, 1030}, {992, 1030}}},
        {"above, a note on each side", 0x8008, 0x800C, 0x8008, 0x800A, {{970, 1030}, {970, 1008}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Clear();
        context.DrawLedgerLines(1000, c.nLowLeft, c.nHighLeft, c.nLowRight, c.nHighRight, 0, 0x8000, 0x8008);
        const auto rects = Rectangles();
        ASSERT_EQ(rects.size(), c.lines.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(rects[i].rect.left(), c.lines[i].first);
            EXPECT_EQ(rects[i].rect.right() + 1, c.lines[i].second);
            EXPECT_EQ(rects[i].rect.height(), 91);
        }
    }
    // Far outside the staff: 25 lines on that side at most.
    device.Clear();
    context.DrawLedgerLines(1000, 0x8000 - 300, 0x8000, 0x8000, 0x8000, 0, 0x8000, 0x8008);
    EXPECT_EQ(Rectangles().size(), 25u);
}

TEST_F(NoteDrawing, OrnamentsAboveStackOverTheTenuto)
{
    std::array<BYTE, 15> record{};
    record[4] = 0xFF;    // tenuto above
    record[5] = 0xFF;    // inverted mordent above
    record[13] = 3;      // its accidental
    context.DrawArticulations(1000, CURRENT | 0x8005, CURRENT | 0x7FFD, record.data(), 0);
    const auto drawn = Glyphs();

    // The tenuto at the first free step; the mordent raised to 0x800B;
    // its accidental one step above the next free step.
    device.Clear();
    context.DrawArticulation(1000, context.StepToY(0x8005), 1, TRUE);
    context.DrawArticulation(1000, context.StepToY(0x800B), 5, TRUE);
    context.DrawSmallAccidental(1000, context.StepToY(0x800E), 3, FALSE);
    EXPECT_EQ(drawn, Glyphs());
}

TEST_F(NoteDrawing, BeamBandGivesTheThinnerEndItsUnit)
{
    // From the bottom line (y 180) rising 100 fine units: the left end is
    // 8 thick, the right end would be 7 and gets one more.
    context.DrawBeamBand(2000, 100, 1000, 1500, 2500, 0x8800000, FALSE, FALSE);
    const auto polygons = Of(PaintRecord::Polygon);
    ASSERT_EQ(polygons.size(), 1u);
    const QPolygonF expected{QPointF(1000, 180), QPointF(3000, 177), QPointF(3000, 185), QPointF(1000, 188)};
    EXPECT_EQ(polygons[0].transform.map(polygons[0].points), expected);
    ASSERT_TRUE(polygons[0].clipped);
    EXPECT_EQ(polygons[0].clip.boundingRect(), QRect(QPoint(1500, 176), QPoint(2499, 188)));
    EXPECT_FALSE(dc.GetPainter()->hasClipping());

    // A secondary band is half as thick and narrowed by half a spacing.
    device.Clear();
    context.DrawBeamBand(2000, 0, 1000, 1500, 2500, 0x8800000, FALSE, TRUE);
    const auto secondary = Of(PaintRecord::Polygon);
    ASSERT_EQ(secondary.size(), 1u);
    EXPECT_EQ(secondary[0].clip.boundingRect().left(), 1510);
    EXPECT_EQ(secondary[0].clip.boundingRect().right(), 2489);

    // Nothing for an empty range or no width.
    device.Clear();
    context.DrawBeamBand(2000, 0, 1000, 1500, 1500, 0x8800000, FALSE, FALSE);
    context.DrawBeamBand(0, 0, 1000, 1500, 2500, 0x8800000, FALSE, FALSE);
    EXPECT_TRUE(device.Records().empty());
}

TEST_F(NoteDrawing, BeamLinesStackAwayFromTheStems)
{
    struct Case {
        BOOL bDown, bSmall;
        std::vector<int> tops;   // upper edge of each band, device y
    };
    // Fine position 0x8800000 is y 180; 256 fine units are 10 device units.
    for (const Case& c : {Case{FALSE, FALSE, {180, 195}}, Case{TRUE, FALSE, {173, 158}}, Case{FALSE, TRUE, {180, 188}}}) {
        SCOPED_TRACE(c.bDown * 2 + c.bSmall);
        device.Clear();
        context.DrawBeamLines(2, 1000, 0, 0, 0, 1000, 0x8800000, c.bDown, c.bSmall);
        const auto bands = Of(PaintRecord::Polygon);
        ASSERT_EQ(bands.size(), c.tops.size());
        for (size_t i = 0; i < bands.size(); ++i)
            EXPECT_NEAR(bands[i].transform.map(bands[i].points)[0].y(), c.tops[i], 1);
    }
}

TEST_F(NoteDrawing, DashedLineDashesAlongTheLongerAxis)
{
    struct Case {
        const char* name;
        int x1, y1, x2, y2;
        size_t nDashes;
    };
    const Case cases[] = {
        {"both ends coincide", 50, 50, 50, 50, 0},
        {"left to right", 0, 0, 100, 10, 6},
        {"right to left", 100, 0, 0, 0, 6},
        {"steep", 0, 0, 5, 45, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Clear();
        context.DrawDashedLine(c.x1, c.y1, c.x2, c.y2, 10);
        EXPECT_EQ(Of(PaintRecord::Line).size(), c.nDashes);
    }
}

TEST_F(NoteDrawing, TablatureRhythmStandsAboveOrBelowTheStaff)
{
    // Spacing 20, top line 100, bottom line 180; the stem 60 wide.
    struct Case {
        const char* name;
        BOOL bAbove;
        QRect stem;        // the stem rectangle
    };
    const Case cases[] = {
        {"above: from a spacing over the top line up a spacing and a half", TRUE, QRect(QPoint(980, 50), QPoint(1039, 79))},
        {"below: from a spacing under the bottom line down", FALSE, QRect(QPoint(970, 200), QPoint(1029, 229))},
    };
    std::vector<std::vector<QPointF>> rests;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Clear();
        context.DrawTabStem(1000, 5, 1, c.bAbove);
        const auto rects = Rectangles();
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_EQ(rects[0].rect.normalized(), c.stem);
        // Flag, head and one dot.
        EXPECT_EQ(Of(PaintRecord::Text).size(), 3u);
        // A half note has a hollow head and a stem, a whole note no stem.
        device.Clear();
        context.DrawTabStem(1000, 2, 0, c.bAbove);
        EXPECT_TRUE(Rectangles().empty());

        device.Clear();
        context.DrawTabRestSymbol(1000, 4, 2, c.bAbove);
        const auto texts = Of(PaintRecord::Text);
        ASSERT_EQ(texts.size(), 3u);
        rests.emplace_back();
        for (const PaintRecord& r : texts)
            rests.back().push_back(TextPoint(r));
        // Dots 3/8 of a spacing apart.
        EXPECT_NEAR(TextPoint(texts[2]).x() - TextPoint(texts[1]).x(), 3 * 20 / 8, 1);
    }
    // A rest and its dots a spacing and a half above the top line, or half a
    // spacing below the line under the staff: 140 apart.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(rests[1][i].y() - rests[0][i].y(), 140, 0.5);
        EXPECT_NEAR(rests[1][i].x(), rests[0][i].x(), 0.5);
    }
}

TEST_F(NoteDrawing, TablatureFretOverItsHaloAndTheEntryFrame)
{
    context.DrawTabFretNumber(1000, 0x8002 | CURRENT, 12);
    const auto texts = Of(PaintRecord::Text);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(dc.GetTextColor(), 0u);

    device.Clear();
    context.DrawTabEntryFrame(1000, 0x8800000, 1100, 0x8808000);
    const auto lines = Of(PaintRecord::Line);
    ASSERT_EQ(lines.size(), 4u);
    // A closed outline in dark red, 182 wide at zoom 100.
    EXPECT_EQ(lines[0].pen.color(), QColor(0xAA, 0, 0));
    EXPECT_EQ(lines[0].pen.width(), 182);
    EXPECT_EQ(lines[0].points[0], lines[3].points[1]);
}

TEST_F(NoteDrawing, NothingWithoutADeviceContext)
{
    context.EndPaint();
    context.DrawStem(1000, 6, 0x8004, 0x8004, 512, 0, 1);
    context.DrawLedgerLines(1000, 0x7FF0, 0x8000, 0x7FF0, 0x8000, 0, 0x8000, 0x8008);
    context.DrawBeamBand(2000, 0, 1000, 1500, 2500, 0x8800000, FALSE, FALSE);
    context.DrawCrossStaffLine(0, 0x8800000, 1000, 0x8800000, TRUE, 0, 0);
    context.DrawTabEntryFrame(0, 0x8800000, 100, 0x8808000);
    EXPECT_TRUE(device.Records().empty());
}

} // namespace
} // namespace tv
