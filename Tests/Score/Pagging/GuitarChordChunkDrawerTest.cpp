// The chord drawer on a recording device: diagram geometry at a zoom where
// the string and fret spacings are 4 units, the name and its colours, and a
// chord symbol of a measure drawn as its display kind says.

#include "Score/Pagging/GuitarChordChunkDrawer.h"

#include "Score/GuitarChordChunk.h"
#include "Score/GuitarChunkData.h"
#include "Score/Layout/DisplayItem.h"
#include "DrawingTestContext.h"
#include "../ScoreTestModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <span>
#include <vector>

namespace tv {
namespace {

using test::PaintRecord;

// A COLORREF holds red in its low byte and blue in its third, hence 0x0000FF for red. The three
// colours differ so that a record's pen tells whether it belongs to the grid, a mark or the name.
constexpr COLORREF CHORD_TEST_GRID = 0x0000FF;   // red
constexpr COLORREF CHORD_TEST_DOT = 0xFF0000;    // blue
constexpr COLORREF CHORD_TEST_OWN = 0x00FF00;    // green

// Draws straight to the fixture's dc with a zoom and scale of its own; the paint context at zoom
// 100 supplies only its colour flags to these tests.
class GuitarChordDrawerTest : public test::DrawingFixture, public ::testing::Test {
protected:
    GuitarChordDrawerTest()
    {
        // The default shape is six strings by five frets. Position 1 means the diagram starts at
        // the first fret, so no fret label gets among the recorded texts.
        chord.shape = CGuitarChunkData::DEFAULT_SHAPE;
        chord.position = 1;
        // Copies at most one character less than the field holds. The font starts zeroed, so the
        // name stays terminated. A negative height asks GDI for the character height rather than
        // the cell height.
        std::strncpy(font.lfFaceName, "Times New Roman", LF_FACESIZE - 1);
        font.lfHeight = -16;
    }

    // Score mode at zoom 1.1 and scale 100: S = F = 4, lines 1 thick,
    // marker radius 2, lift 3, offset 1. The diagram is centred on x 100
    // with its lowest fret line at y 200.
    void DrawDiagram(int nAppearance = CGuitarChordChunkDrawer::APPEARANCE_DIAGRAM, int nFlags = 0)
    {
        // A new drawer is made for each call, but it works on the fixture's chord, so tests change
        // the chord first and can look afterwards at what drawing did to it.
        CGuitarChordChunkDrawer drawer(&chord, "Am", &font, CHORD_TEST_OWN);
        drawer.SetScaleMode(CGuitarChordChunkDrawer::SCALE_SCORE);
        drawer.Draw(&dc, nullptr, 100, 200, 100, 1.1, stringXs, fretYs, CHORD_TEST_GRID, CHORD_TEST_DOT, nFlags,
                    nAppearance);
    }
    // Selects records by pen colour, which separates crosses from grid lines, since both are
    // recorded as lines.
    std::vector<PaintRecord> DotColoured(PaintRecord::Kind kind) const
    {
        std::vector<PaintRecord> found;
        for (const PaintRecord& r : Of(kind))
            if (r.pen.color() == ColorFromColorRef(CHORD_TEST_DOT))
                found.push_back(r);
        return found;
    }

    CGuitarChunkData chord;
    LOGFONT font{};
    int stringXs[16] = {};
    int fretYs[16] = {};
};

TEST_F(GuitarChordDrawerTest, GridHasTheNutFretsAndStringsAtTheirSpacings)
{
    DrawDiagram();
    // Six strings have five gaps of 4, so the grid is 20 wide and runs from 90 to 110 around x
    // 100. Five fret lines have four gaps, 16 in all, which puts the nut at 200 - 16 = 184.
    EXPECT_EQ(std::vector<int>(stringXs, stringXs + 6), (std::vector<int>{90, 94, 98, 102, 106, 110}));
    EXPECT_EQ(std::vector<int>(fretYs, fretYs + 5), (std::vector<int>{184, 188, 192, 196, 200}));
    // Sets are used so that a line drawn more than once, or in another order, does not matter.
    std::set<int> rows;
    std::set<int> columns;
    for (const PaintRecord& line : Of(PaintRecord::Line)) {
        EXPECT_EQ(line.pen.color(), ColorFromColorRef(CHORD_TEST_GRID));
        // The device takes pixel centres: half a unit on.
        if (line.points[0].y() == line.points[1].y()) {
            rows.insert(static_cast<int>(line.points[0].y()));
            EXPECT_EQ(line.points[0].x(), 90.5);
            EXPECT_EQ(line.points[1].x(), 111.5) << "to the last string and one line further";
        } else {
            columns.insert(static_cast<int>(line.points[0].x()));
            EXPECT_EQ(line.points[0].y(), 184.5);
            EXPECT_EQ(line.points[1].y(), 200.5);
        }
    }
    EXPECT_EQ(rows, (std::set<int>{184, 188, 192, 196, 200}));
    EXPECT_EQ(columns, (std::set<int>{90, 94, 98, 102, 106, 110}));
    EXPECT_TRUE(Of(PaintRecord::Text).empty()) << "no name, no label from the first fret";
}

TEST_F(GuitarChordDrawerTest, StringMarksShowOnlyWithinTheFretsShown)
{
    // An entry holds the fret in its low four bits and the mark in the next ones: 0x10 for a
    // played string, 0x20 for a cross. A played string with fret 0 is an open one. Fret 3 lies
    // between the lines at 192 and 196, so its dot is centred on y 194.
    struct Case {
        WORD entry;
        int nEllipses;
        int nLines;
        QPointF centre;    // of the ellipse
        bool bWhiteFill;
    };
    const Case cases[] = {
        // A dot in the middle of fret 3 of string 1.
        {0x0013, 1, 0, QPointF(94, 194), false},
        // An open circle above the nut.
        {0x0010, 1, 0, QPointF(94, 182), true},
        // A cross above the nut.
        {0x0020, 0, 2, QPointF(), false},
        // Both mark bits, and a fret beyond the five shown: nothing.
        {0x0035, 0, 0, QPointF(), false},
        {0x0017, 0, 0, QPointF(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Zero entries draw no mark, so whatever is found in the dot colour comes from string 1.
        std::fill(std::begin(chord.strings), std::end(chord.strings), 0);
        chord.strings[1] = c.entry;
        device.Clear();
        DrawDiagram();
        const auto ellipses = DotColoured(PaintRecord::Ellipse);
        ASSERT_EQ(static_cast<int>(ellipses.size()), c.nEllipses);
        if (c.nEllipses == 1) {
            EXPECT_EQ(ellipses[0].rect.center(), c.centre);
            // Compares two truth values: an open circle must be filled white, and a fretted dot
            // must not be.
            EXPECT_EQ(ellipses[0].brush.color() == QColor(Qt::white), c.bWhiteFill);
        }
        const auto lines = DotColoured(PaintRecord::Line);
        ASSERT_EQ(static_cast<int>(lines.size()), c.nLines);
        if (c.nLines == 2) {
            // Corner to corner over (94, 181), one further at the thin
            // pen's far ends.
            EXPECT_EQ(lines[0].points, QPolygonF({QPointF(92.5, 179.5), QPointF(97.5, 184.5)}));
            EXPECT_EQ(lines[1].points, QPolygonF({QPointF(92.5, 183.5), QPointF(97.5, 178.5)}));
        }
    }
}

TEST_F(GuitarChordDrawerTest, BarresBulgeOverTheirStringsAndStopAtTheLastString)
{
    // Fret 3 from string 0 to string 5, and to string 15 (beyond the six).
    for (const WORD entry : {WORD{0x5380}, WORD{0xF380}}) {
        SCOPED_TRACE(entry);
        std::fill(std::begin(chord.strings), std::end(chord.strings), 0);
        // A barre entry holds its last string in the top four bits, its fret in the next four, and
        // the bit 0x80. So 0x5380 runs to string 5 on fret 3, and 0xF380 names string 15, which is
        // cut back to the last string and must give the same curves.
        chord.strings[0] = entry;
        device.Clear();
        DrawDiagram();
        const auto curves = DotColoured(PaintRecord::Path);
        // 20 wide: a rise of 5 (a quarter of the width) in five curves.
        ASSERT_EQ(curves.size(), 5u);
        // The five curves share their end points, and their control points move one unit inwards
        // and upwards each time. They start at (96, 189) and (104, 189) and meet at (100, 185) for
        // j = 4, which makes the bulge thicker in the middle than at its ends.
        for (size_t j = 0; j < curves.size(); ++j) {
            const QPolygonF& p = curves[j].points;
            ASSERT_EQ(p.size(), 4);
            const double d = static_cast<double>(j);
            EXPECT_EQ(p[0], QPointF(90.5, 194.5));
            EXPECT_EQ(p[1], QPointF(96 + d, 189 - d));
            EXPECT_EQ(p[2], QPointF(104 - d, 189 - d));
            EXPECT_EQ(p[3], QPointF(110, 194));
        }
    }
    // A barre that would end at or before its own string is not drawn.
    chord.strings[0] = 0;
    chord.strings[2] = 0x1380;
    device.Clear();
    DrawDiagram();
    EXPECT_TRUE(DotColoured(PaintRecord::Path).empty());
}

TEST_F(GuitarChordDrawerTest, StartingFretLabelStandsRightOfTheNut)
{
    // A diagram that starts above the first fret is labelled with its position. The text stands 2
    // units right of the last string at 110 and level with the nut at 184, in the grid's colour.
    chord.position = 5;
    DrawDiagram();
    const auto texts = Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("5fr."));
    EXPECT_EQ(TextPoint(texts[0]), QPointF(112, 184));
    EXPECT_EQ(texts[0].pen.color(), ColorFromColorRef(CHORD_TEST_GRID));
}

TEST_F(GuitarChordDrawerTest, NameTakesItsColourFromTheFlags)
{
    struct Case {
        int nFlags;
        COLORREF crExpected;
    };
    // The rows fix the order of precedence. Selected or highlighted gives the grid colour even
    // when full or black is set too; next black beats full, full gives the chord's own colour, and
    // no flag gives the grid colour again.
    const Case cases[] = {{0, CHORD_TEST_GRID},    {CPaintContext::COLOR_FULL, CHORD_TEST_OWN},
                          {CPaintContext::COLOR_BLACK, 0}, {CPaintContext::COLOR_FULL | CPaintContext::COLOR_BLACK, 0},
                          {CPaintContext::COLOR_FULL | CPaintContext::COLOR_SELECTED, CHORD_TEST_GRID},
                          {CPaintContext::COLOR_HIGHLIGHTED | CPaintContext::COLOR_BLACK, CHORD_TEST_GRID}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFlags);
        device.Clear();
        DrawDiagram(CGuitarChordChunkDrawer::APPEARANCE_NAME, c.nFlags);
        const auto texts = Of(PaintRecord::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].pen.color(), ColorFromColorRef(c.crExpected));
    }
}

TEST_F(GuitarChordDrawerTest, AppearanceChoosesDiagramAndName)
{
    struct Case {
        int nAppearance;
        bool bGrid;
        int nTexts;
    };
    // Kind 0 draws both parts, 1 the diagram alone, 2 the name alone, and 3 neither.
    for (const Case& c : {Case{0, true, 1}, Case{1, true, 0}, Case{2, false, 1}, Case{3, false, 0}}) {
        SCOPED_TRACE(c.nAppearance);
        device.Clear();
        DrawDiagram(c.nAppearance);
        EXPECT_EQ(!Of(PaintRecord::Line).empty(), c.bGrid);
        const auto texts = Of(PaintRecord::Text);
        ASSERT_EQ(static_cast<int>(texts.size()), c.nTexts);
        // Without a name there is no first text to read.
        if (c.nTexts == 0)
            continue;
        EXPECT_EQ(texts[0].text, QStringLiteral("Am"));
        // Alone on the lowest fret line; above the grid (1.5 frets over
        // the nut) with the diagram.
        const double yBaseline = c.nAppearance == 2 ? 200 : 184 - 6;
        EXPECT_EQ(TextPoint(texts[0]).y(), yBaseline);
    }
}

TEST_F(GuitarChordDrawerTest, LengthsFollowScaleModeZoomAndScale)
{
    struct Case {
        int nMode;
        double dZoom;
        int nScale;
        int nStringSpacing;
        int nFretSpacing;
    };
    // String and fret spacing are worked out separately and need not be equal: score mode at zoom
    // 1.0 and scale 200 gives 8 and 9.
    const Case cases[] = {
        {CGuitarChordChunkDrawer::SCALE_SCORE, 1.1, 100, 4, 4},
        {CGuitarChordChunkDrawer::SCALE_SCORE, 1.0, 200, 8, 9},
        {CGuitarChordChunkDrawer::SCALE_DIALOG, 50.0, 100, 7, 8},
        // Any other mode collapses the diagram to a point.
        {2, 1.1, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMode);
        CGuitarChordChunkDrawer drawer(&chord, "", &font, 0);
        drawer.SetScaleMode(c.nMode);
        drawer.Draw(&dc, nullptr, 100, 200, c.nScale, c.dZoom, stringXs, fretYs, 0, 0, 0,
                    CGuitarChordChunkDrawer::APPEARANCE_DIAGRAM);
        EXPECT_EQ(stringXs[1] - stringXs[0], c.nStringSpacing);
        EXPECT_EQ(fretYs[1] - fretYs[0], c.nFretSpacing);
        // The lowest fret line stays at the given y in each mode, so a change of size moves the
        // nut and not the foot of the diagram.
        EXPECT_EQ(fretYs[4], 200);
    }
}

TEST_F(GuitarChordDrawerTest, CentredAndLeftAlignedPlaceTheDiagramsMiddleAndEdge)
{
    CGuitarChordChunkDrawer drawer(&chord, "C", &font, 0);
    drawer.SetScaleMode(CGuitarChordChunkDrawer::SCALE_SCORE);
    // Here y is the middle of the grid, whereas Draw takes it as the lowest fret line. Comparing
    // the sum of the outer lines with twice the centre avoids halving an odd number.
    drawer.DrawCentred(&dc, nullptr, 100, 200, 100, 1.1, stringXs, fretYs, 0, 0, 0);
    EXPECT_EQ(stringXs[0] + stringXs[5], 200);
    EXPECT_EQ(fretYs[0] + fretYs[4], 400);
    EXPECT_EQ(Of(PaintRecord::Text).size(), 1u) << "the name too";
    // Now x is the first string, while y is still the middle. The device is not cleared because
    // only the position arrays are checked from here on.
    drawer.DrawLeftAligned(&dc, nullptr, 100, 200, 100, 1.1, stringXs, fretYs, 0, 0, 0);
    EXPECT_EQ(stringXs[0], 100);
    EXPECT_EQ(fretYs[0] + fretYs[4], 400);
}

TEST_F(GuitarChordDrawerTest, PositionArraysAreFilledOnlyAsFarAsTheirSizeGoes)
{
    // Fifteen strings and fifteen frets into arrays of 6 and 4 entries,
    // each followed by guard values that must stay; the grid is drawn whole.
    constexpr int GUARD = 0x5A5A5A5A;
    // The high four bits of the shape count the strings and the low four the frets, so 0xFF asks
    // for fifteen of each, more than either span can take.
    chord.shape = 0xFF;
    CGuitarChordChunkDrawer drawer(&chord, "C", &font, 0);
    drawer.SetScaleMode(CGuitarChordChunkDrawer::SCALE_SCORE);
    const struct {
        const char* name;
        std::function<void(std::span<int>, std::span<int>)> call;
    } calls[] = {
        {"Draw", [&](std::span<int> xs, std::span<int> ys) {
             drawer.Draw(&dc, nullptr, 100, 200, 100, 1.1, xs, ys, 0, 0, 0, CGuitarChordChunkDrawer::APPEARANCE_FULL);
         }},
        {"DrawCentred", [&](std::span<int> xs, std::span<int> ys) {
             drawer.DrawCentred(&dc, nullptr, 100, 200, 100, 1.1, xs, ys, 0, 0, 0);
         }},
        {"DrawLeftAligned", [&](std::span<int> xs, std::span<int> ys) {
             drawer.DrawLeftAligned(&dc, nullptr, 100, 200, 100, 1.1, xs, ys, 0, 0, 0);
         }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        std::array<int, 8> xs;
        std::array<int, 8> ys;
        // The whole arrays are filled, but the drawer gets spans over the first 6 and 4 entries. A
        // write past a span's end would replace a guard value.
        xs.fill(GUARD);
        ys.fill(GUARD);
        device.Clear();
        c.call(std::span<int>(xs).first(6), std::span<int>(ys).first(4));
        // Gaps are compared instead of positions because the three calls place the grid
        // differently for the same x and y.
        for (size_t i = 1; i < 6; ++i)
            EXPECT_EQ(xs[i] - xs[i - 1], 4) << i;
        for (size_t i = 1; i < 4; ++i)
            EXPECT_EQ(ys[i] - ys[i - 1], 4) << i;
        EXPECT_EQ(xs[6], GUARD);
        EXPECT_EQ(xs[7], GUARD);
        EXPECT_EQ(ys[4], GUARD);
        EXPECT_EQ(ys[5], GUARD);
        // All 15 string lines and 14 fret lines below the nut are drawn.
        std::set<qreal> columns;
        // A line whose ends share an x is a string. Finding 15 of them shows that the short span
        // limits what is reported and not what is drawn.
        for (const PaintRecord& line : Of(PaintRecord::Line))
            if (line.points[0].x() == line.points[1].x())
                columns.insert(line.points[0].x());
        EXPECT_EQ(columns.size(), 15u);
    }

    // Without arrays the same grid is drawn and nothing is written.
    device.Clear();
    // Empty spans are allowed for a caller that does not need the positions.
    drawer.Draw(&dc, nullptr, 100, 200, 100, 1.1, {}, {}, 0, 0, 0, CGuitarChordChunkDrawer::APPEARANCE_DIAGRAM);
    EXPECT_FALSE(Of(PaintRecord::Line).empty());
}

TEST_F(GuitarChordDrawerTest, AShapeWithoutStringsOrFretsIsDrawnAsSixAndFive)
{
    for (const BYTE shape : {BYTE{0x00}, BYTE{0x60}, BYTE{0x05}}) {
        SCOPED_TRACE(shape);
        chord.shape = shape;
        // Filled with -1 so that entry 6 shows whether anything was written beyond the six
        // strings.
        std::fill(std::begin(stringXs), std::end(stringXs), -1);
        DrawDiagram();
        // Drawing repairs the shape in the chord's own data, so the change outlasts the call. A
        // count of zero is replaced on its own: 0x60 keeps its six strings and gains five frets,
        // 0x05 keeps its five frets and gains six strings.
        EXPECT_EQ(chord.shape, CGuitarChunkData::DEFAULT_SHAPE);
        EXPECT_EQ(stringXs[5], 110);
        EXPECT_EQ(stringXs[6], -1);
        EXPECT_EQ(fretYs[4], 200);
    }
    // A four-string diagram keeps its strings and gets five frets.
    chord.shape = 0x40;
    DrawDiagram();
    EXPECT_EQ(chord.shape, 0x45);
}

TEST_F(GuitarChordDrawerTest, NothingWithoutADeviceContextOrAChord)
{
    // A shape of 0 would be repaired by a real drawing. Finding it still 0 shows that a missing
    // device context is noticed before the chord is touched.
    chord.shape = 0;
    CGuitarChordChunkDrawer drawer(&chord, "Am", &font, 0);
    drawer.SetScaleMode(CGuitarChordChunkDrawer::SCALE_SCORE);
    drawer.Draw(nullptr, nullptr, 100, 200, 100, 1.1, stringXs, fretYs, 0, 0, 0, 0);
    EXPECT_EQ(chord.shape, 0);
    // Chord and font are both null here, so the drawer has to return before it reads either of
    // them.
    CGuitarChordChunkDrawer empty(nullptr, "Am", nullptr, 0);
    empty.Draw(&dc, nullptr, 100, 200, 100, 1.1, stringXs, fretYs, 0, 0, 0, 0);
    empty.DrawCentred(&dc, nullptr, 100, 200, 100, 1.1, stringXs, fretYs, 0, 0, 0);
    EXPECT_TRUE(device.Records().empty());
}

// A chord symbol of a measure, drawn through its item at x 1000 at zoom
// 100: its lowest fret line lies at its placement.
class GuitarChordChunkDrawing : public test::DrawingFixture, public ::testing::Test {
protected:
    // The chord sits in a real measure because drawing needs its staff. Position 1 keeps a fret
    // label out of the texts, and the single played string on fret 2 gives exactly one ellipse to
    // count.
    GuitarChordChunkDrawing()
    {
        pChord = scoretest::Place<CGuitarChordChunk>(grid.Measure(0, 0), 0x2000, 70);
        pChord->SetName(6, 0, "m", nullptr, nullptr);
        pChord->Data().position = 1;
        pChord->Data().strings[4] = CGuitarChunkData::MARK_PLAYED | 2;
        item.SetItem(nullptr, 1000, 0, 1040, 0, 1000);
    }
    // The bands of the grid: at zoom 100 lines are 12 units thick.
    std::set<int> BandBottoms() const
    {
        // Lines this thick arrive as filled rectangles, not as pen lines, and the ones wider than
        // they are high belong to the frets. QRect's bottom is the last row inside, so 1 is added
        // to get the edge below the band.
        std::set<int> bottoms;
        for (const Filled& f : Rectangles())
            if (f.rect.width() > f.rect.height())
                bottoms.insert(f.rect.bottom() + 1);
        return bottoms;
    }

    // Must be declared ahead of the pointer's use in the constructor body and live as long as the
    // fixture, since the chord was placed in one of its measures.
    scoretest::TestGrid grid{1, 1};
    CGuitarChordChunk* pChord = nullptr;
    CDisplayItem item;
};

TEST_F(GuitarChordChunkDrawing, ShowsNameAndDiagramAsItsDisplayKindSays)
{
    struct Case {
        int nOverride;
        bool bDiagram;
        bool bName;
    };
    // Taken once for all rows, as the display kind changes what is shown and not where. The lower
    // edge of the lowest fret band is expected exactly at this y.
    const int yLowest = context.PositionToY(pChord->GetPlacement());
    for (const Case& c : {Case{1, true, true}, Case{2, true, false}, Case{3, false, true}, Case{4, false, false}}) {
        SCOPED_TRACE(c.nOverride);
        // These kinds count from 1, while the drawer's appearances in the earlier tests count from
        // 0 in the same order.
        pChord->SetDisplayOverride(c.nOverride);
        device.Clear();
        pChord->Draw(context, &item, CPaintContext::COLOR_FULL, 0);
        EXPECT_EQ(BandBottoms().count(yLowest) == 1, c.bDiagram);
        EXPECT_EQ(Of(PaintRecord::Ellipse).size(), c.bDiagram ? 1u : 0u) << "the dot on fret 2";
        std::vector<QString> texts;
        for (const PaintRecord& r : Of(PaintRecord::Text))
            texts.push_back(r.text);
        EXPECT_EQ(texts, c.bName ? std::vector<QString>{QStringLiteral("Amin")} : std::vector<QString>{});
        // The text colour must be black again after each drawing, also when no name was drawn.
        EXPECT_EQ(dc.GetTextColor(), 0u);
    }
}

TEST_F(GuitarChordChunkDrawing, NothingWithoutAStaff)
{
    // This chord was never placed in a measure, so it has no staff to take a height from. The item
    // alone, which supplies the x, is not enough to draw it.
    CGuitarChordChunk loose(71);
    loose.Draw(context, &item, CPaintContext::COLOR_FULL, 0);
    EXPECT_TRUE(device.Records().empty());
}

} // namespace
} // namespace tv
