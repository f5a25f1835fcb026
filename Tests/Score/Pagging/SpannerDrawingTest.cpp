// Spanners drawn at zoom 100 on a row of spacing 20: the paint context's
// spanner routines, and what the views of ottava lines, tremolos, slurs,
// ties, trill lines, tuplets, arpeggios and pedal lines ask of the device
// through their items.

#include "../../Undo/UndoTestModel.h"
#include "../GridTestSupport.h"
#include "Resources/ResourceIds.h"
#include "Score/All8Chunk.h"
#include "Score/AccelerandoChunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/ClefChunk.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "../Layout/RecordingPaintContext.h"
#include "Score/LongPedalChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/NoteChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/Score.h"
#include "Score/SlurChunk.h"
#include "DrawingTestContext.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/TieChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "../ScorePageTestSupport.h"
#include "../ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

using test::PaintRecord;

// The least and the largest x that line records reach.
std::pair<double, double> LineXRange(const std::vector<PaintRecord>& lines)
{
    double lo = 1e9;
    double hi = -1e9;
    for (const PaintRecord& line : lines)
        for (const QPointF& point : line.points) {
            lo = std::min(lo, point.x());
            hi = std::max(hi, point.x());
        }
    return {lo, hi};
}

// The points a run of connected lines passes through, on the device grid
// (the device takes pixel centres: half a unit on).
std::vector<QPoint> LineChain(const std::vector<PaintRecord>& lines)
{
    std::vector<QPoint> chain;
    for (const PaintRecord& line : lines) {
        if (chain.empty())
            chain.push_back((line.points[0] - QPointF(0.5, 0.5)).toPoint());
        chain.push_back((line.points[1] - QPointF(0.5, 0.5)).toPoint());
    }
    return chain;
}

// The glyphs and polygons of a drawing, where they land.
std::vector<std::pair<QString, QPolygonF>> ArpeggioShapes(const test::RecordingPaintDevice& device)
{
    std::vector<std::pair<QString, QPolygonF>> shapes;
    for (const PaintRecord& r : device.Records()) {
        if (r.kind == PaintRecord::Text)
            shapes.push_back({r.text, QPolygonF({test::DrawingFixture::TextPoint(r)})});
        else if (r.kind == PaintRecord::Polygon)
            shapes.push_back({QString(), r.points});
    }
    return shapes;
}

class SpannerDrawing : public test::DrawingFixture, public ::testing::Test {
protected:
    // Every view of the spanner drawn with its item at its begin x.
    void DrawViews(CLongChunkData& spanner, int nFlags = CPaintContext::COLOR_FULL)
    {
        CScoreObjectList views;
        spanner.CollectViews(views);
        for (CScoreObject* pObject : views) {
            auto* pView = static_cast<CLongChunk*>(pObject);
            CDisplayItem item;
            item.SetItem(nullptr, pView->GetBeginX(), 0, pView->GetEndX(), 0, pView->GetBeginX());
            pView->Draw(context, &item, nFlags, 0);
        }
    }
    // The records of one view drawn with an item over its own stretch, as
    // when its measure starts a row.
    std::vector<PaintRecord> DrawView(CLongChunk* pView, PaintRecord::Kind kind)
    {
        CDisplayItem item;
        item.SetItem(nullptr, pView->GetBeginX(), 0, pView->GetEndX(), 0, pView->GetBeginX());
        device.Clear();
        pView->Draw(context, &item, CPaintContext::COLOR_FULL, 0);
        return Of(kind);
    }
    // A word-and-line spanner of the kind from the first measure into the
    // second, with its own text (empty: none), its views built.
    template <class Line>
    Line* WordLine(int nKind, const char* pszText)
    {
        auto* pLine = TagCast<Line>(CreateSpannerWithMarkers(nullptr, Line::TAG, grid.Measure(0, 0), 0x2000,
                                                             grid.Measure(0, 1), 0x4000, nKind));
        if (pLine != nullptr) {
            COpLongChunkUncommonName::Change(nullptr, pLine, pszText);
            pLine->RebuildViews();
        }
        return pLine;
    }
    CNoteChunk* Head(int nSystem, int nPosition)
    {
        CVerticalEventChunk* pEvent =
            scoretest::PlaceEvent(grid.Measure(0, nSystem), nPosition, m_nNextId++, {scoretest::QUARTER});
        return scoretest::AddHead(pEvent, 0, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + 4);
    }
    // A row of the staff over the measures of the systems, its items built.
    std::unique_ptr<CLayoutStaffRow> BuildRow(CLayoutPools& pools, std::initializer_list<int> systems)
    {
        auto pRow = std::make_unique<CLayoutStaffRow>(grid.Staff(0), nullptr, pools);
        for (const int nSystem : systems)
            pRow->AddMeasure(grid.Measure(0, nSystem));
        pRow->FinishRange();
        pRow->BuildItems({}, FALSE);
        return pRow;
    }
    CStemChunk* Stem(int nSystem, int nPosition)
    {
        CVerticalEventChunk* pEvent =
            scoretest::PlaceEvent(grid.Measure(0, nSystem), nPosition, m_nNextId++, {scoretest::HALF});
        scoretest::AddHead(pEvent, 0, 3000 + m_nNextId++, STAFF_STEP_BOTTOM_LINE + 4);
        return static_cast<CStemChunk*>(pEvent->GetVoiceChunk(0));
    }

    scoretest::TestGrid grid{1, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    int m_nNextId = 1;
};

TEST_F(SpannerDrawing, AnOttavaShowsItsTextOnceAndADashedLineWithAHookToTheStaff)
{
    auto* pOttava = TagCast<CAll8ChunkData>(CreateSpannerWithMarkers(nullptr, CAll8ChunkData::TAG, grid.Measure(0, 0),
                                                                     0x2000, grid.Measure(0, 1), 0x4000,
                                                                     CAll8ChunkData::KIND_ALTA));
    pOttava->RebuildViews();
    DrawViews(*pOttava);
    const std::vector<PaintRecord> texts = Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("8va"));
    // Per view a dashed line at the height and, where the line ends, a
    // solid hook one step down toward the staff.
    // The device takes pixel centres: half a unit on.
    const double y = context.PositionToY(pOttava->GetBasePitch()) + 0.5;
    const double yHook = context.PositionToY(pOttava->GetBasePitch() - 256) + 0.5;
    int nHooks = 0;
    int nDashed = 0;
    for (const PaintRecord& line : Of(PaintRecord::Line)) {
        EXPECT_TRUE(line.clipped);
        if (line.pen.style() == Qt::SolidLine) {
            ++nHooks;
            EXPECT_EQ(line.points[0].y(), y);
            EXPECT_EQ(line.points[1].y(), yHook);
        } else {
            ++nDashed;
            EXPECT_EQ(line.points[0].y(), y);
        }
    }
    EXPECT_EQ(nHooks, 2);
    EXPECT_EQ(nDashed, 2);
    EXPECT_EQ(dc.GetTextColor(), 0u);
}

TEST_F(SpannerDrawing, ATremoloDrawsItsStrokesBetweenTheStems)
{
    CStemChunk* pFirst = Stem(0, 0x1000);
    Stem(0, 0x4000);
    CLongTremoloChunkData* pTremolo = InsertTwoNoteTremolo(&manager, pFirst, TOOL_TWO_NOTE_TREMOLO_1 + 2);
    ASSERT_NE(pTremolo, nullptr);
    pTremolo->LayoutViews();
    EXPECT_EQ(pTremolo->GetLength(), 0x3000 * 8000 / 0x8000);
    EXPECT_EQ(pTremolo->GetFirstEnd(), pFirst->GetTopY(TRUE));
    DrawViews(*pTremolo);
    EXPECT_EQ(Of(PaintRecord::Polygon).size(), 3u);
}

// The routines at zoom 100 on row 0 (top line y 100, spacing 20): device
// x equals score x; a fine position two steps above the top line is y 80.
class SpannerRoutines : public test::DrawingFixture, public ::testing::Test {
protected:
    static constexpr int ABOVE = 0x8801000;   // step 16: y 20
    static constexpr int BELOW = 0x87FFC00;   // step -4: y 220

    // The bounding rectangle of a clip made from (l, t, r, b), right and
    // bottom exclusive.
    static QRect ClipRect(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); }
};

TEST_F(SpannerRoutines, ASlurRunsThroughItsPointsClippedToTheSegmentAndItsHeight)
{
    // Ends on the middle line (y 140), control points two steps above the
    // top line (y 60).
    const std::array<POINT, 4> points = {{{100, 0x8800400}, {300, 0x8800C00}, {700, 0x8800C00}, {900, 0x8800400}}};
    context.DrawSlur(points, 400, 600);
    const std::vector<PaintRecord> lines = Of(PaintRecord::Line);
    ASSERT_FALSE(lines.empty());
    for (const PaintRecord& line : lines) {
        ASSERT_TRUE(line.clipped);
        EXPECT_EQ(line.clip.boundingRect(), ClipRect(400, 60 - 5, 600, 140 + 5));
    }
    // The whole band is drawn, the clip keeps the segment.
    const auto [lo, hi] = LineXRange(lines);
    EXPECT_NEAR(lo, 100, 1.5);
    EXPECT_NEAR(hi, 900, 1.5);
    // The clip goes with the routine.
    dc.MoveTo(0, 0);
    dc.LineTo(10, 10);
    EXPECT_FALSE(device.Records().back().clipped);

    // A line spacing under 12 draws the plain curve, one unit thick.
    device.Clear();
    context.AddStaffRow(2, test::DrawingRowKey(2), 0, 100, 10, 0, 3, FALSE, FALSE, FALSE, TRUE, FALSE, {}, 0x8008,
                        0x8000);
    context.SetCurrentStaff(test::DrawingRowKey(2));
    context.DrawSlur(points, 0, 1000);
    EXPECT_TRUE(Of(PaintRecord::Line).empty());
    EXPECT_EQ(Of(PaintRecord::Path).size(), 1u);
}

TEST_F(SpannerRoutines, ATrillShowsItsSignWhereAskedAndItsLineOnlyWhenItHasLength)
{
    // The line starts two spacings after the sign at x 100: at 140.
    struct Case {
        BOOL bShowSign;
        int nSpanEnd;
        size_t nSigns;
        int nLineLength;   // 0: no line
    };
    for (const Case& c : {Case{TRUE, 500, 1, 360}, Case{FALSE, 500, 0, 360}, Case{TRUE, 140, 1, 0},
                          Case{TRUE, 120, 1, 0}, Case{FALSE, 100, 0, 0}}) {
        SCOPED_TRACE(c.nSpanEnd);
        device.Clear();
        context.DrawTrill(c.bShowSign, 100, 50, 300, c.nSpanEnd, ABOVE, 0x80);
        const std::vector<PaintRecord> drawn = Of(PaintRecord::Text);
        device.Clear();
        if (c.bShowSign)
            context.DrawTrillSign(100, 20, 0x80);
        if (c.nLineLength > 0)
            context.DrawTrillLine(140, 20, c.nLineLength);
        const std::vector<PaintRecord> expected = Of(PaintRecord::Text);
        ASSERT_EQ(drawn.size(), expected.size());
        ASSERT_EQ(drawn.size(), c.nSigns + (c.nLineLength > 0 ? 1 : 0));
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].text, expected[i].text);
            EXPECT_EQ(TextPoint(drawn[i]), TextPoint(expected[i]));
            // Only the line is clipped: to the segment, a spacing around it.
            EXPECT_EQ(drawn[i].clipped, i >= c.nSigns);
            if (drawn[i].clipped) {
                EXPECT_EQ(drawn[i].clip.boundingRect(), ClipRect(50, 0, 300, 40));
            }
        }
    }
}

TEST_F(SpannerRoutines, ATupletLabelStandsInsideOrOutsideTheBracketOnEitherSide)
{
    // Bracket from x 100 to 500, level; the label is centred at x 300.
    struct Case {
        BOOL bInside;
        bool bBelow;
        int nStyle;
        bool bTopCentred;
        int nOffset;   // from the bracket's height
    };
    const int flat = CPaintContext::TUPLET_FLAT;
    const int round = CPaintContext::TUPLET_ROUND;
    for (const Case& c : {Case{FALSE, false, flat, false, -10}, Case{TRUE, false, flat, true, 10},
                          Case{FALSE, true, flat, true, 10}, Case{TRUE, true, flat, false, -10},
                          Case{FALSE, false, round, false, -20}, Case{TRUE, false, round, true, 20},
                          Case{FALSE, true, round, true, 20}, Case{TRUE, true, round, false, -10}}) {
        SCOPED_TRACE(testing::Message() << c.bInside << c.bBelow << c.nStyle);
        const int nPosition = c.bBelow ? BELOW : ABOVE;
        const int y = c.bBelow ? 220 : 20;
        device.Clear();
        context.DrawTuplet(100, nPosition, 0, 1000, 500, nPosition, "3", c.nStyle, FALSE, c.bInside);
        const std::vector<PaintRecord> drawn = Of(PaintRecord::Text);
        device.Clear();
        if (c.bTopCentred)
            context.DrawTextTopCentered(300, y + c.nOffset, CScoreFonts::SLOT_TUPLET, "3");
        else
            context.DrawTextCentered(300, y + c.nOffset, CScoreFonts::SLOT_TUPLET, "3");
        const std::vector<PaintRecord> expected = Of(PaintRecord::Text);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].text, QStringLiteral("3"));
        EXPECT_EQ(TextPoint(drawn[0]), TextPoint(expected[0]));
    }
}

TEST_F(SpannerRoutines, ATupletBracketHooksTowardItsNotesInItsStyle)
{
    // Two steps make a hook of 20, 10 on a tablature staff; the band is
    // 45 thick at zoom 100.
    struct Case {
        int nPosition;
        BOOL bTablature;
        int nHookY;
    };
    for (const Case& c : {Case{ABOVE, FALSE, 20 + 20}, Case{BELOW, FALSE, 220 - 20}, Case{ABOVE, TRUE, 20 + 10},
                          Case{BELOW, TRUE, 220 - 10}}) {
        SCOPED_TRACE(testing::Message() << c.nPosition << c.bTablature);
        device.Clear();
        context.DrawTuplet(100, c.nPosition, 200, 300, 500, c.nPosition, "3", CPaintContext::TUPLET_BEAMED,
                           c.bTablature, FALSE);
        const std::vector<PaintRecord> polygons = Of(PaintRecord::Polygon);
        ASSERT_EQ(polygons.size(), 1u);
        const int t = c.nPosition == ABOVE ? 20 : 220;
        const int F = c.nHookY;
        const std::vector<QPoint> corners = {{100, F}, {100, t},      {500, t},      {500, F},
                                             {455, F}, {455, t + 45}, {145, t + 45}, {145, F}};
        ASSERT_EQ(polygons[0].points.size(), 8);
        for (size_t i = 0; i < corners.size(); ++i)
            EXPECT_EQ(polygons[0].points[static_cast<int>(i)].toPoint(), corners[i]) << i;
        ASSERT_TRUE(polygons[0].clipped);
        EXPECT_EQ(polygons[0].clip.boundingRect(), ClipRect(200, 0, 301, context.StepToY(0)));
    }

    // Round: a curve and no band; none: the label alone.
    device.Clear();
    context.DrawTuplet(100, ABOVE, 0, 1000, 500, ABOVE, "3", CPaintContext::TUPLET_ROUND, FALSE, FALSE);
    EXPECT_TRUE(Of(PaintRecord::Polygon).empty());
    EXPECT_FALSE(Of(PaintRecord::Line).empty());
    device.Clear();
    context.DrawTuplet(100, ABOVE, 0, 1000, 500, ABOVE, "3", CPaintContext::TUPLET_NONE, FALSE, FALSE);
    EXPECT_TRUE(Of(PaintRecord::Polygon).empty());
    EXPECT_TRUE(Of(PaintRecord::Line).empty());
    EXPECT_EQ(Of(PaintRecord::Text).size(), 1u);
}

TEST_F(SpannerRoutines, APedalLineNotchesAtEachChangeAndIsClippedToItsSegment)
{
    // The line at y 260, the ticks up to y 220, the notches up to y 240,
    // a spacing (20) wide on each side; changes count from the segment's
    // start (200).
    constexpr int LINE = 0x87FF800;
    constexpr int TICK = 0x87FFC00;
    struct Case {
        const char* name;
        std::vector<int> changes;
        std::vector<QPoint> chain;
    };
    const std::vector<QPoint> start = {{50, 220}, {50, 260}};
    const std::vector<QPoint> end = {{650, 260}, {650, 220}};
    const auto join = [&](std::vector<QPoint> middle) {
        std::vector<QPoint> chain = start;
        chain.insert(chain.end(), middle.begin(), middle.end());
        chain.insert(chain.end(), end.begin(), end.end());
        return chain;
    };
    for (const Case& c :
         {Case{"no change", {}, join({})},
          Case{"change at the segment's start", {0}, join({{180, 260}, {200, 240}, {220, 260}})},
          Case{"two changes",
               {100, 300},
               join({{280, 260}, {300, 240}, {320, 260}, {480, 260}, {500, 240}, {520, 260}})}}) {
        SCOPED_TRACE(c.name);
        device.Clear();
        context.DrawPedalLine(50, 200, 600, 650, LINE, TICK, c.changes);
        const std::vector<PaintRecord> lines = Of(PaintRecord::Line);
        EXPECT_EQ(LineChain(lines), c.chain);
        for (const PaintRecord& line : lines) {
            ASSERT_TRUE(line.clipped);
            EXPECT_EQ(line.clip.boundingRect(), ClipRect(199, 219, 601, 261));
        }
    }

    // Kind 7: the start tick, a diagonal from its foot to the end tick's
    // top, the end tick; the same clip.
    device.Clear();
    context.DrawPedalLineKind7(50, 200, 600, 650, LINE, TICK);
    const std::vector<PaintRecord> lines = Of(PaintRecord::Line);
    EXPECT_EQ(LineChain(lines), (std::vector<QPoint>{{50, 220}, {50, 260}, {650, 220}, {650, 260}}));
    for (const PaintRecord& line : lines) {
        ASSERT_TRUE(line.clipped);
        EXPECT_EQ(line.clip.boundingRect(), ClipRect(199, 219, 601, 261));
    }
    // The clip goes with the routine.
    dc.MoveTo(0, 0);
    dc.LineTo(10, 10);
    EXPECT_FALSE(device.Records().back().clipped);
}

TEST_F(SpannerRoutines, AHairpinOpensTowardTheEndOfACrescendoAndTheStartOfADecrescendo)
{
    // Upper edge y 0, lower edge y 40; the span runs from 100 to 500, the
    // segment shows 200 to 400. At zoom 100 the pen is 91 thick.
    constexpr int nUpper = 0x8801200;
    constexpr int nLower = 0x8800E00;
    context.PushColorValue(0x0000FF);
    struct Case {
        BOOL bCrescendo;
        int nOpen;
        int nPoint;
    };
    for (const Case& c : {Case{TRUE, 500, 100}, Case{FALSE, 100, 500}}) {
        SCOPED_TRACE(c.bCrescendo);
        device.Clear();
        context.DrawHairpin(100, 200, 400, 500, c.bCrescendo, nUpper, nLower);
        const std::vector<PaintRecord> lines = Of(PaintRecord::Line);
        ASSERT_EQ(lines.size(), 2u);
        // From the lower edge at the open end to the point, then back out
        // to the upper edge.
        const std::vector<QPointF> expected = {{double(c.nOpen), 40}, {double(c.nPoint), 20},
                                               {double(c.nPoint), 20}, {double(c.nOpen), 0}};
        for (size_t i = 0; i < expected.size(); ++i) {
            const QPointF drawn = lines[i / 2].points[static_cast<int>(i % 2)];
            EXPECT_NEAR(drawn.x(), expected[i].x(), 1) << i;
            EXPECT_NEAR(drawn.y(), expected[i].y(), 1) << i;
        }
        for (const PaintRecord& line : lines) {
            EXPECT_EQ(line.pen.color(), QColor(255, 0, 0));
            EXPECT_EQ(line.pen.width(), 91);
            EXPECT_EQ(line.pen.style(), Qt::SolidLine);
            ASSERT_TRUE(line.clipped);
            EXPECT_EQ(line.clip.boundingRect(), ClipRect(200, -92, 400, 132));
        }
    }
    // The pen and the clip go with the routine.
    device.Clear();
    dc.MoveTo(0, 0);
    dc.LineTo(10, 10);
    EXPECT_FALSE(device.Records().back().clipped);
    EXPECT_NE(device.Records().back().pen.width(), 91);
    context.PopColors(1);
}

TEST_F(SpannerRoutines, AWordSpannerWritesItsWordWhereItBeginsAndStartsItsLineAfterTheWord)
{
    // The routine, the word it writes and how many spacings (20) its line
    // leaves for the word: five, ten, or the text's length in bytes.
    using Draw = std::function<void(int nSpanStart, int nSegStart, BOOL bShowLine)>;
    struct Case {
        const char* pszName;
        Draw draw;
        std::function<void(int x, int y)> word;
        int nSpacings;
    };
    const int nFlags = CPaintContext::COLOR_FULL;
    const std::vector<Case> cases = {
        {"tempo change",
         [&](int a, int b, BOOL l) { context.DrawTempoChangeLine(100, ABOVE, 9, nFlags, l, a, b, 800, 900); },
         [&](int x, int y) { context.DrawTempoChangeWord(x, y, 9); }, 5},
        {"tempo text",
         [&](int a, int b, BOOL l) { context.DrawTempoTextLine(100, ABOVE, "Presto", nFlags, l, a, b, 800, 900); },
         [&](int x, int y) { context.DrawTempoText(x, y, "Presto"); }, 6},
        {"hairpin word",
         [&](int a, int b, BOOL l) { context.DrawHairpinWordLine(100, ABOVE, FALSE, nFlags, l, a, b, 800, 900); },
         [&](int x, int y) { context.DrawHairpinWord(x, y, FALSE); }, 10},
        {"dynamic text",
         [&](int a, int b, BOOL l) { context.DrawDynamicTextLine(100, ABOVE, "mf!!", nFlags, l, a, b, 800, 900); },
         [&](int x, int y) { context.DrawDynamicText(x, y, "mf!!"); }, 4},
    };
    // The line takes the hidden colour.
    page_test::SettingsScope settings;
    settings.SetDword(CPaintContext::ROLE_PROPERTIES[static_cast<size_t>(CPaintContext::ROLE_HIDDEN)], 0x0000FF);
    context.BeginPaint(&dc, FALSE, FALSE);
    const COLORREF crText = dc.GetTextColor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        device.Clear();
        context.Prepare(&dc, SPACING, context.GetPaintTextSpacing(), context.GetZoom());
        c.word(100, 20);
        const std::vector<PaintRecord> word = Of(PaintRecord::Text);
        ASSERT_EQ(word.size(), 1u);

        // Where the spanner begins: the word, and the dashed line from
        // after it to the span's end, hooked one step down to the staff.
        device.Clear();
        c.draw(100, 100, TRUE);
        const std::vector<PaintRecord> texts = Of(PaintRecord::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, word[0].text);
        EXPECT_EQ(TextPoint(texts[0]), TextPoint(word[0]));
        EXPECT_EQ(dc.GetTextColor(), crText);
        const std::vector<PaintRecord> lines = Of(PaintRecord::Line);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].pen.style(), Qt::DashLine);
        EXPECT_NEAR(lines[0].points[0].x(), 100 + c.nSpacings * SPACING, 1);
        EXPECT_NEAR(lines[0].points[1].x(), 900, 1);
        EXPECT_EQ(lines[1].pen.style(), Qt::SolidLine);
        EXPECT_NEAR(lines[1].points[1].y(), 30, 1);
        for (const PaintRecord& line : lines) {
            EXPECT_EQ(line.pen.color(), QColor(255, 0, 0));
            ASSERT_TRUE(line.clipped);
            EXPECT_EQ(line.clip.boundingRect().left(), 100);
            EXPECT_EQ(line.clip.boundingRect().right(), 800);
        }

        // Without the line only the word; in a later segment only the line,
        // clipped to that segment.
        device.Clear();
        c.draw(100, 100, FALSE);
        EXPECT_EQ(Of(PaintRecord::Text).size(), 1u);
        EXPECT_TRUE(Of(PaintRecord::Line).empty());
        device.Clear();
        c.draw(100, 500, TRUE);
        EXPECT_TRUE(Of(PaintRecord::Text).empty());
        ASSERT_FALSE(Of(PaintRecord::Line).empty());
        EXPECT_EQ(Of(PaintRecord::Line)[0].clip.boundingRect().left(), 500);
    }
}

TEST_F(SpannerRoutines, NothingIsDrawnWithoutADeviceContext)
{
    context.EndPaint();
    const std::array<POINT, 4> points = {{{100, ABOVE}, {200, ABOVE}, {300, ABOVE}, {400, ABOVE}}};
    context.DrawSlur(points, 0, 1000);
    context.DrawTrill(TRUE, 100, 0, 1000, 900, ABOVE, 0);
    context.DrawTuplet(100, ABOVE, 0, 1000, 500, ABOVE, "3", CPaintContext::TUPLET_FLAT, FALSE, TRUE);
    context.DrawPedalLine(100, 100, 500, 500, BELOW, ABOVE, {200});
    context.DrawPedalLineKind7(100, 100, 500, 500, BELOW, ABOVE);
    context.DrawHairpin(100, 100, 500, 500, TRUE, ABOVE + 256, ABOVE - 256);
    context.DrawHairpinWordLine(100, ABOVE, TRUE, CPaintContext::COLOR_FULL, TRUE, 100, 100, 900, 900);
    context.DrawTempoTextLine(100, ABOVE, "Presto", CPaintContext::COLOR_FULL, TRUE, 100, 100, 900, 900);
    EXPECT_TRUE(device.Records().empty());
}

TEST_F(SpannerDrawing, ASlurOverTwoRowsDrawsItsWholeCurveClippedToEachView)
{
    // The first measure ends a justified line.
    grid.System(0)->ScaleDisplayWidth(1.25);
    CSlurChunkData* pSlur = CreateSlur(nullptr, grid.Measure(0, 0), 0x2000, grid.Measure(0, 1), 0x4000);
    ASSERT_NE(pSlur, nullptr);
    pSlur->RebuildViews();
    CLongChunk* pFirst = pSlur->GetFirstView();
    CLongChunk* pLast = pSlur->GetLastView();
    ASSERT_NE(pFirst, pLast);
    EXPECT_EQ(pFirst->GetEndX(), grid.System(0)->GetDisplayWidth());
    // Each view shows its own stretch; the curve runs on past it into the
    // other row.
    for (CLongChunk* pView : {pFirst, pLast}) {
        SCOPED_TRACE(pView == pFirst ? "first" : "last");
        const std::vector<PaintRecord> lines = DrawView(pView, PaintRecord::Line);
        ASSERT_FALSE(lines.empty());
        for (const PaintRecord& line : lines) {
            ASSERT_TRUE(line.clipped);
            EXPECT_EQ(line.clip.boundingRect().left(), pView->GetBeginX());
            EXPECT_EQ(line.clip.boundingRect().right(), pView->GetEndX() - 1);
        }
        const auto [lo, hi] = LineXRange(lines);
        if (pView == pFirst) {
            EXPECT_NEAR(lo, pView->GetBeginX(), 1.5);
            EXPECT_GT(hi, pView->GetEndX() + pView->GetWidthAfter() - 2);
        } else {
            EXPECT_LT(lo, pView->GetBeginX() - pView->GetWidthBefore() + 20);
            EXPECT_NEAR(hi, pView->GetEndX(), 1.5);
        }
    }
    EXPECT_EQ(dc.GetTextColor(), 0u);

    // The slur colour, selected and hidden, in the slur's voice.
    pSlur->Select();
    COpHideLongChunk::Change(nullptr, pSlur, TRUE);
    COpLongChunkVoice::Change(nullptr, pSlur, 2);
    layouttest::CRecordingPaintContext recording;
    CDisplayItem item;
    item.SetItem(nullptr, pFirst->GetBeginX(), 0, pFirst->GetEndX(), 0, pFirst->GetBeginX());
    pFirst->Draw(recording, &item, CPaintContext::COLOR_FULL, 0);
    const int nFlags = CPaintContext::COLOR_FULL | CPaintContext::COLOR_SLUR | CPaintContext::COLOR_SELECTED |
                       CPaintContext::COLOR_HIDDEN;
    EXPECT_EQ(recording.CallsStartingWith("PushColor"),
              std::vector<std::string>{"PushColor " + std::to_string(nFlags) + " 2"});
}

TEST_F(SpannerDrawing, ATieDrawsOneCurveOverItsViewsInARowAndRunsOnFromAnEarlierRow)
{
    CTieChunkData* pTie = Head(0, 0x6000)->TieTo(&manager, Head(1, 0x1000), FALSE, TRUE);
    ASSERT_NE(pTie, nullptr);
    CLongChunk* pFirst = pTie->GetFirstView();
    CLongChunk* pLast = pTie->GetLastView();
    ASSERT_NE(pFirst, pLast);
    const int w0 = pFirst->GetEndX() - pFirst->GetBeginX();
    const int w1 = pLast->GetEndX() - pLast->GetBeginX();
    // The x the drawn band reaches on the left and the right, and its clip.
    struct Drawn {
        std::pair<double, double> range;
        QRect clip;
    };
    const auto draw = [&](CLongChunk* pView, CDisplayItem* pItem) {
        device.Clear();
        pView->Draw(context, pItem, CPaintContext::COLOR_FULL, 0);
        const std::vector<PaintRecord> lines = Of(PaintRecord::Line);
        return Drawn{LineXRange(lines), lines.empty() ? QRect() : lines[0].clip.boundingRect()};
    };

    {
        // Both measures in one row: each view draws the tie from the first
        // head to the second, over its own item.
        CLayoutPools pools;
        const auto pRow = BuildRow(pools, {0, 1});
        CDisplayItem* pItem0 = pFirst->FindDisplayItem(pRow.get());
        CDisplayItem* pItem1 = pLast->FindDisplayItem(pRow.get());
        ASSERT_NE(pItem0, nullptr);
        ASSERT_NE(pItem1, nullptr);
        EXPECT_EQ(pItem0->GetRowWidthBefore(), -1);
        EXPECT_EQ(pItem0->GetRowWidthAfter(), -1);
        const Drawn first = draw(pFirst, pItem0);
        const Drawn last = draw(pLast, pItem1);
        EXPECT_EQ(pItem0->GetRowWidthBefore(), 0);
        EXPECT_EQ(pItem0->GetRowWidthAfter(), w1);
        EXPECT_EQ(pItem1->GetRowWidthBefore(), w0);
        EXPECT_EQ(pItem1->GetRowWidthAfter(), 0);
        const int g = pItem0->GetItemLineSpacing();
        const int nStart = static_cast<int>(g * pTie->GetStartInset());
        const int nEnd = static_cast<int>(g * pTie->GetEndInset());
        EXPECT_NEAR(first.range.first, pItem0->GetLeft() + nStart, 1.5);
        EXPECT_NEAR(first.range.second, pItem0->GetRight() + w1 - nEnd, 1.5);
        EXPECT_NEAR(last.range.first, pItem1->GetLeft() - w0 + nStart, 1.5);
        EXPECT_NEAR(last.range.second, pItem1->GetRight() - nEnd, 1.5);
        EXPECT_EQ(first.clip.left(), pItem0->GetLeft());
        EXPECT_EQ(last.clip.left(), pItem1->GetLeft());
    }
    {
        // The second measure starts the next row: the tie runs out to the
        // end of the first row and comes in from half a staff space before
        // the second measure's box, without the insets.
        CLayoutPools pools;
        const auto pUpper = BuildRow(pools, {0});
        const auto pLower = BuildRow(pools, {1});
        CDisplayItem* pItem0 = pFirst->FindDisplayItem(pUpper.get());
        CDisplayItem* pItem1 = pLast->FindDisplayItem(pLower.get());
        ASSERT_NE(pItem0, nullptr);
        ASSERT_NE(pItem1, nullptr);
        ASSERT_EQ(pItem0->GetRight(), pUpper->GetWidth());
        ASSERT_EQ(pItem1->GetLeft(), 0);
        const Drawn first = draw(pFirst, pItem0);
        EXPECT_EQ(pItem0->GetRowWidthAfter(), 0);
        EXPECT_NEAR(first.range.second, pUpper->GetWidth(), 1.5);
        const Drawn last = draw(pLast, pItem1);
        EXPECT_EQ(pItem1->GetRowWidthBefore(), 0);
        const CMeasure* pMeasure = grid.Measure(0, 1);
        EXPECT_NEAR(last.range.first, pMeasure->GetLayoutLeft() - pMeasure->GetSpacingUnit() / 2, 1.5);
    }
}

TEST_F(SpannerDrawing, ATrillShowsItsSignInItsFirstViewOnly)
{
    auto* pTrill = TagCast<CTrillChunkData>(
        CreateSpannerWithMarkers(nullptr, CTrillChunkData::TAG, grid.Measure(0, 0), 0x2000, grid.Measure(0, 1), 0x4000));
    ASSERT_NE(pTrill, nullptr);
    pTrill->RebuildViews();
    DrawViews(*pTrill);
    const std::vector<PaintRecord> texts = Of(PaintRecord::Text);
    EXPECT_EQ(dc.GetTextColor(), 0u);
    device.Clear();
    context.DrawTrillSign(0, 0, 0);
    const QString sign = Of(PaintRecord::Text).at(0).text;
    int nSigns = 0;
    int nLines = 0;
    for (const PaintRecord& text : texts)
        ++(text.text == sign ? nSigns : nLines);
    EXPECT_EQ(nSigns, 1);
    EXPECT_EQ(nLines, 2);
}

TEST_F(SpannerDrawing, ATupletOnATablatureStaffShowsOnlyWhereTheRhythmShows)
{
    InsertClefDirectly(grid.Measure(0, 0), 0, 90)->SetKind(CClefChunk::kindTablature);
    CTupletChunkData* pTuplet = CreateTuplet(nullptr, grid.Measure(0, 0), 0x1000, grid.Measure(0, 0), 0x6000);
    ASSERT_NE(pTuplet, nullptr);
    pTuplet->RebuildViews();
    CLongChunk* pView = pTuplet->GetFirstView();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(DrawView(pView, PaintRecord::Text).size(), 1u);

    // Without "Print note values": only on the screen at full strength, in
    // the hidden colour.
    page_test::SettingsScope settings;
    settings.SetBool(CPaintContext::PROPERTY_PRINT_NOTE_VALUES, false);
    settings.SetDword(CPaintContext::ROLE_PROPERTIES[static_cast<size_t>(CPaintContext::ROLE_HIDDEN)], 0x0000FF);
    context.BeginPaint(&dc, FALSE, FALSE);
    CDisplayItem item;
    item.SetItem(nullptr, pView->GetBeginX(), 0, pView->GetEndX(), 0, pView->GetBeginX());
    device.Clear();
    pView->Draw(context, &item, 0, 0);
    EXPECT_TRUE(Of(PaintRecord::Text).empty());
    const std::vector<PaintRecord> shown = DrawView(pView, PaintRecord::Text);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].pen.color(), QColor(255, 0, 0));
    context.BeginPaint(&dc, FALSE, TRUE);
    EXPECT_TRUE(DrawView(pView, PaintRecord::Text).empty());
}

// A tuplet in one measure of a score whose documents set the bracket style
// and "Inside Bracket".
TEST(TupletDrawing, TheBracketFollowsTheScoresStyleAndTheLabelItsPlace)
{
    struct Case {
        int nStyle;
        bool bInside;
        size_t nPolygons;
        bool bLevel;
        bool bCurve;
    };
    for (const Case& c : {Case{0, false, 1, true, false}, Case{1, false, 1, false, false},
                          Case{2, false, 0, false, true}, Case{3, false, 0, false, false},
                          Case{0, true, 1, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.nStyle << " " << c.bInside);
        scoretest::SettingsDocument document({{8208, c.nStyle}}, {{8209, c.bInside}});
        CScore score;
        score.SetDocument(&document);
        CSystemManager& manager = scoretest::AddGridPart(score, 1, 1);
        CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
        CTupletChunkData* pTuplet = CreateTuplet(nullptr, pMeasure, 0x1000, pMeasure, 0x6000);
        ASSERT_NE(pTuplet, nullptr);
        COpTupletParam::Change(nullptr, pTuplet, CTupletChunkData::END_RIGHT, 0x8800C00);
        pTuplet->RebuildViews();
        CLongChunk* pView = pTuplet->GetFirstView();

        test::DrawingFixture fixture;
        CDisplayItem item;
        item.SetItem(nullptr, pView->GetBeginX(), 0, pView->GetEndX(), 0, pView->GetBeginX());
        pView->Draw(fixture.context, &item, CPaintContext::COLOR_FULL, 0);
        const std::vector<PaintRecord> polygons = fixture.Of(PaintRecord::Polygon);
        ASSERT_EQ(polygons.size(), c.nPolygons);
        if (!polygons.empty()) {
            EXPECT_EQ(polygons[0].points[1].y() == polygons[0].points[2].y(), c.bLevel);
        }
        EXPECT_EQ(!fixture.Of(PaintRecord::Line).empty(), c.bCurve);
        const std::vector<PaintRecord> texts = fixture.Of(PaintRecord::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, QStringLiteral("3"));
        // Above the notes the label stands over the bracket's middle, or
        // under it when inside.
        const int y = (fixture.context.PositionToY(pTuplet->GetLeftPosition()) +
                       fixture.context.PositionToY(static_cast<CTupletChunk*>(pView)->GetEndHeight())) /
                      2;
        EXPECT_EQ(test::DrawingFixture::TextPoint(texts[0]).y() > y, c.bInside);
    }
}

TEST_F(SpannerDrawing, AnArpeggioLineRunsAcrossStavesAndLeavesTheCurrentStaff)
{
    // A third row of spacing 10: top line at 460, bottom line at 500.
    context.AddStaffRow(2, test::DrawingRowKey(2), 0, 100, 10, 0, 3, FALSE, FALSE, FALSE, TRUE, FALSE, {}, 0x8008,
                        0x8000);
    context.SetCurrentStaff(test::DrawingRowKey(0));
    const int nTopLine = (CPaintContext::STEP_CURRENT_STAFF | 0x8008) << 8;
    const int nBottomLine = (CPaintContext::STEP_CURRENT_STAFF | 0x8000) << 8;
    context.DrawArpeggioLine(1000, test::DrawingRowKey(1), nTopLine, test::DrawingRowKey(2), nBottomLine, TRUE);
    const auto drawn = ArpeggioShapes(device);
    EXPECT_EQ(context.GetCurrentStaffKey(), test::DrawingRowKey(0));
    EXPECT_EQ(context.GetStaffTopY(), TOP);
    // The wave is sized by the staff where the line begins (spacing 20).
    EXPECT_EQ(context.GetLineSpacing(), SPACING);

    device.Clear();
    context.Prepare(&dc, SPACING, context.GetPaintTextSpacing(), context.GetZoom());
    context.DrawArpeggio(1000, 280, 500, TRUE);
    const auto expected = ArpeggioShapes(device);
    ASSERT_GT(expected.size(), 3u);
    EXPECT_TRUE(expected.back().first.isEmpty()) << "the arrowhead";
    EXPECT_EQ(drawn, expected);
}

TEST_F(SpannerDrawing, AnArpeggioChainIsDrawnOnceByItsLastMember)
{
    // The pool outlives the chunks, which withdraw their items.
    CDisplayItemPool pool;
    CArpeggioChunk upper(1, 0);
    CArpeggioChunk lower(2, CArpeggioChunk::KIND_ARROW);
    upper.SetNext(&lower, TRUE);
    // Items reach one step beyond the ends: above the upper staff's top
    // line, below the lower staff's bottom line.
    const int nAbove = (CPaintContext::STEP_CURRENT_STAFF | 0x8009) << 8;
    const int nBelow = (CPaintContext::STEP_CURRENT_STAFF | 0x7FFF) << 8;
    const int nMiddle = (CPaintContext::STEP_CURRENT_STAFF | 0x8004) << 8;
    CDisplayItem* pUpperItem = pool.GetItem(pool.NewItem(&upper, 960, 990, nMiddle, nAbove, 990));
    CDisplayItem* pLowerItem = pool.GetItem(pool.NewItem(&lower, 960, 990, nBelow, nMiddle, 990));
    pUpperItem->SetRow(const_cast<CLayoutStaffRow*>(test::DrawingRowKey(0)));
    pLowerItem->SetRow(const_cast<CLayoutStaffRow*>(test::DrawingRowKey(1)));

    upper.Draw(context, pUpperItem, CPaintContext::COLOR_FULL, 0);
    EXPECT_TRUE(device.Records().empty()) << "the upper member leaves the line to the last";
    lower.Draw(context, pLowerItem, CPaintContext::COLOR_FULL, 0);
    const auto drawn = ArpeggioShapes(device);

    // A drawing mode asked of the upper member draws the chain through the
    // last one's item.
    device.Clear();
    upper.Draw(context, pUpperItem, CPaintContext::COLOR_FULL, 1);
    EXPECT_EQ(ArpeggioShapes(device), drawn);

    // From y 90 on the upper staff to y 370 on the lower, with the arrow.
    device.Clear();
    context.DrawArpeggioLine(990, test::DrawingRowKey(0), nAbove, test::DrawingRowKey(1), nBelow, TRUE);
    EXPECT_EQ(context.PositionToY(nAbove), TOP - SPACING / 2);
    EXPECT_EQ(drawn, ArpeggioShapes(device));
    EXPECT_EQ(dc.GetTextColor(), 0u);

    // The row keys are no rows: the items leave them before the chunks,
    // going, withdraw their items from their rows.
    pUpperItem->SetRow(nullptr);
    pLowerItem->SetRow(nullptr);
}

TEST_F(SpannerDrawing, APedalLineNotchesAtItsChangeStepsOnlyInTheirMeasureAndNotForKind7)
{
    for (const int nKind : {CLongPedalChunkData::KIND_MARKED, CLongPedalChunkData::KIND_PLAIN}) {
        SCOPED_TRACE(nKind);
        manager.BeginOperation(44131);
        CLongPedalChunkData* pLine =
            CreatePedalLine(&manager, nKind, grid.Measure(0, 0), 0x1000, grid.Measure(0, 1), 0x6000);
        ASSERT_NE(pLine, nullptr);
        CLongPedalStepChunk* pChange = CreatePedalStep(&manager, grid.Measure(0, 0), 0x4000, pLine);
        manager.EndOperation();
        ASSERT_NE(pChange, nullptr);
        pLine->RebuildViews();
        auto* pFirst = static_cast<CLongPedalChunk*>(pLine->GetFirstView());
        auto* pLast = static_cast<CLongPedalChunk*>(pLine->GetLastView());
        ASSERT_NE(pFirst, pLast);
        const int yl = context.PositionToY(pLine->GetBasePitch());
        const int yt = context.PositionToY(pLine->GetBasePitch() + pLine->GetHeight());
        const int ym = (yl + yt) / 2;
        const int s = SPACING;
        // Each view draws the whole line in its measure's coordinates.
        const int x0 = pLine->GetFirstStep()->GetX();
        const int x1 = pFirst->GetEndX() + pFirst->GetWidthAfter();
        const int xc = pChange->GetX();
        const std::vector<PaintRecord> first = DrawView(pFirst, PaintRecord::Line);
        const std::vector<PaintRecord> last = DrawView(pLast, PaintRecord::Line);
        if (nKind == CLongPedalChunkData::KIND_MARKED) {
            EXPECT_EQ(LineChain(first), (std::vector<QPoint>{{x0, yt}, {x0, yl}, {xc - s, yl}, {xc, ym}, {xc + s, yl},
                                                             {x1, yl}, {x1, yt}}));
            const int x2 = pLast->GetBeginX() - pLast->GetWidthBefore();
            const int x3 = pLine->GetLastStep()->GetX();
            EXPECT_EQ(LineChain(last), (std::vector<QPoint>{{x2, yt}, {x2, yl}, {x3, yl}, {x3, yt}}));
        } else {
            EXPECT_EQ(LineChain(first), (std::vector<QPoint>{{x0, yt}, {x0, yl}, {x1, yt}, {x1, yl}}));
        }
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first[0].clip.boundingRect().left(), pFirst->GetBeginX() - 1);
        EXPECT_EQ(first[0].clip.boundingRect().right(), pFirst->GetEndX());
        EXPECT_EQ(dc.GetTextColor(), 0u);

        // The role colour, plus the selected flag with the line selected,
        // for no voice.
        pLine->Select();
        layouttest::CRecordingPaintContext recording;
        CDisplayItem item;
        item.SetItem(nullptr, pFirst->GetBeginX(), 0, pFirst->GetEndX(), 0, pFirst->GetBeginX());
        pFirst->Draw(recording, &item, CPaintContext::COLOR_FULL, 0);
        const int nFlags = CPaintContext::COLOR_FULL | CPaintContext::COLOR_SELECTED;
        EXPECT_EQ(recording.CallsStartingWith("PushColor"),
                  std::vector<std::string>{"PushColor " + std::to_string(nFlags) + " -1"});
    }
}

TEST_F(SpannerDrawing, APedalLineOverTwoRowsRunsOnPastEachRowsEdge)
{
    manager.BeginOperation(44131);
    CLongPedalChunkData* pLine = CreatePedalLine(&manager, CLongPedalChunkData::KIND_MARKED, grid.Measure(0, 0),
                                                 0x2000, grid.Measure(0, 1), 0x4000);
    manager.EndOperation();
    ASSERT_NE(pLine, nullptr);
    pLine->RebuildViews();
    CLayoutPools pools;
    const auto pUpper = BuildRow(pools, {0});
    const auto pLower = BuildRow(pools, {1});
    CLongChunk* pFirst = pLine->GetFirstView();
    CLongChunk* pLast = pLine->GetLastView();
    CDisplayItem* pItem0 = pFirst->FindDisplayItem(pUpper.get());
    CDisplayItem* pItem1 = pLast->FindDisplayItem(pLower.get());
    ASSERT_NE(pItem0, nullptr);
    ASSERT_NE(pItem1, nullptr);
    // Row x: the line leaves the upper row past its item and enters the
    // lower one from before its item, clipped to each item.
    const auto draw = [&](CLongChunk* pView, CDisplayItem* pItem) {
        device.Clear();
        pView->Draw(context, pItem, CPaintContext::COLOR_FULL, 0);
        return Of(PaintRecord::Line);
    };
    const std::vector<PaintRecord> upper = draw(pFirst, pItem0);
    ASSERT_FALSE(upper.empty());
    const auto [lo0, hi0] = LineXRange(upper);
    EXPECT_NEAR(lo0, pItem0->GetLeft(), 1);
    EXPECT_NEAR(hi0, pItem0->GetRight() + pFirst->GetWidthAfter(), 1);
    EXPECT_EQ(upper[0].clip.boundingRect().left(), pItem0->GetLeft() - 1);
    EXPECT_EQ(upper[0].clip.boundingRect().right(), pItem0->GetRight());
    const std::vector<PaintRecord> lower = draw(pLast, pItem1);
    ASSERT_FALSE(lower.empty());
    const auto [lo1, hi1] = LineXRange(lower);
    EXPECT_NEAR(lo1, pItem1->GetLeft() - pLast->GetWidthBefore(), 1);
    EXPECT_NEAR(hi1, pItem1->GetRight(), 1);
    EXPECT_EQ(lower[0].clip.boundingRect().left(), pItem1->GetLeft() - 1);
}

TEST_F(SpannerDrawing, AHairpinOverTwoRowsDrawsEachViewsPartOfOneWedge)
{
    // The first measure ends a justified line.
    grid.System(0)->ScaleDisplayWidth(1.25);
    for (const int nKind : {CDynamicCommonChunkData::kindCrescendo, CDynamicCommonChunkData::kindDecrescendo}) {
        SCOPED_TRACE(nKind);
        auto* pHairpin = TagCast<CHairpinChunkData>(CreateSpannerWithMarkers(
            nullptr, CHairpinChunkData::TAG, grid.Measure(0, 0), 0x2000, grid.Measure(0, 1), 0x4000, nKind));
        ASSERT_NE(pHairpin, nullptr);
        pHairpin->RebuildViews();
        CLongChunk* pFirst = pHairpin->GetFirstView();
        CLongChunk* pLast = pHairpin->GetLastView();
        ASSERT_NE(pFirst, pLast);
        const int yUpper = context.PositionToY(pHairpin->GetBasePitch() + pHairpin->GetOpening());
        const int yLower = context.PositionToY(pHairpin->GetBasePitch() - pHairpin->GetOpening());
        const int yMid = (yUpper + yLower) / 2;
        for (CLongChunk* pView : {pFirst, pLast}) {
            SCOPED_TRACE(pView == pFirst ? "first" : "last");
            const std::vector<PaintRecord> lines = DrawView(pView, PaintRecord::Line);
            ASSERT_EQ(lines.size(), 2u);
            // The wedge runs over the whole span, in this view's
            // coordinates (the first view's end through the overhang), and
            // is clipped to the view.
            const int nStart = pView->GetBeginX() - pView->GetWidthBefore();
            const int nEnd = pView->GetEndX() + pView->GetDistanceToEnd(SPACING);
            EXPECT_EQ(nEnd, pView == pFirst ? pView->GetEndX() + pView->GetWidthAfter() + SPACING * 9 / 8
                                            : pView->GetEndX());
            const bool bCrescendo = nKind == CDynamicCommonChunkData::kindCrescendo;
            const int nOpen = bCrescendo ? nEnd : nStart;
            const int nPoint = bCrescendo ? nStart : nEnd;
            EXPECT_NEAR(lines[0].points[0].x(), nOpen, 1);
            EXPECT_NEAR(lines[0].points[0].y(), yLower, 1);
            EXPECT_NEAR(lines[0].points[1].x(), nPoint, 1);
            EXPECT_NEAR(lines[0].points[1].y(), yMid, 1);
            EXPECT_NEAR(lines[1].points[1].x(), nOpen, 1);
            EXPECT_NEAR(lines[1].points[1].y(), yUpper, 1);
            for (const PaintRecord& line : lines) {
                ASSERT_TRUE(line.clipped);
                EXPECT_EQ(line.clip.boundingRect().left(), pView->GetBeginX());
                EXPECT_EQ(line.clip.boundingRect().right(), pView->GetEndX() - 1);
            }
        }
        EXPECT_EQ(dc.GetTextColor(), 0u);
    }
}

TEST_F(SpannerDrawing, ACrescendoLineWritesItsTextOrItsWordOnceAndShowsItsLineInTheEditingModes)
{
    struct Case {
        int nKind;
        const char* pszText;
        QString expected;
    };
    for (const Case& c : {Case{CDynamicCommonChunkData::kindCrescendo, "", QStringLiteral("crescendo")},
                          Case{CDynamicCommonChunkData::kindDecrescendo, "", QStringLiteral("decrescendo")},
                          Case{CDynamicCommonChunkData::kindCrescendo, "cresc. poco", QStringLiteral("cresc. poco")}}) {
        SCOPED_TRACE(c.pszText);
        auto* pLine = WordLine<CCrescendoChunkData>(c.nKind, c.pszText);
        ASSERT_NE(pLine, nullptr);
        for (const int nMode : {0, CPaintContext::COLOR_NUDGE, CPaintContext::COLOR_SHOW_HIDDEN}) {
            SCOPED_TRACE(nMode);
            device.Clear();
            DrawViews(*pLine, CPaintContext::COLOR_FULL | nMode);
            const std::vector<PaintRecord> texts = Of(PaintRecord::Text);
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0].text, c.expected);
            // Per view the dashed line and its hook, clipped to the view.
            EXPECT_EQ(Of(PaintRecord::Line).size(), nMode == 0 ? 0u : 4u);
        }
    }
}

TEST_F(SpannerDrawing, AnAccelerandoLineWritesItsKindsWordOrItsOwnText)
{
    struct Case {
        int nKind;
        const char* pszText;
        QString expected;   // empty: no word
    };
    for (const Case& c : {Case{3, "", QStringLiteral("accel.")}, Case{4, "", QStringLiteral("decel.")},
                          Case{9, "", QStringLiteral("rit.")}, Case{9, "allarg.", QStringLiteral("allarg.")}}) {
        SCOPED_TRACE(c.nKind);
        auto* pLine = WordLine<CAccelerandoChunkData>(c.nKind, c.pszText);
        ASSERT_NE(pLine, nullptr);
        device.Clear();
        DrawViews(*pLine, CPaintContext::COLOR_FULL | CPaintContext::COLOR_NUDGE);
        const std::vector<PaintRecord> texts = Of(PaintRecord::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, c.expected);
        EXPECT_EQ(Of(PaintRecord::Line).size(), 4u);
        EXPECT_EQ(dc.GetTextColor(), 0u);
    }
}

} // namespace
} // namespace tv
