#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/String.h"
#include "Score/Layout/ChunkHandle.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "DrawingTestContext.h"
#include "../ScorePageTestSupport.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <vector>

namespace tv {
namespace {

using test::DrawingFixture;
using test::DrawingPageKey;
using test::DrawingRowKey;
using test::PaintRecord;
using PC = CPaintContext;

// The overlays over the two rows of the drawing fixture (row 0: top line
// 100, bottom 180, extent above 100; row 1: 280 to 360, extent above 100;
// no extent below), on a white page with black ink and a highlight colour
// of its own.
class OverlayDrawing : public DrawingFixture, public ::testing::Test {
protected:
    static constexpr COLORREF HIGHLIGHT = 0x6DA4F4;

    OverlayDrawing()
    {
        SetColours(0xFFFFFF, 0x000000);
        settings.SetDword(PC::ROLE_PROPERTIES[static_cast<size_t>(PC::ROLE_HIGHLIGHTED)], HIGHLIGHT);
        context.BeginPaint(&dc, FALSE, FALSE);
    }

    void SetColours(COLORREF crPage, COLORREF crInk)
    {
        settings.SetDword(PC::ROLE_PROPERTIES[static_cast<size_t>(PC::ROLE_PAGE)], crPage);
        settings.SetDword(PC::PROPERTY_DEFAULT_COLOR, crInk);
        context.BeginPaint(&dc, FALSE, FALSE);
    }

    // A handle of the pool at a score x on the row and a fine position.
    CChunkHandle& Handle(int x, int nPosition)
    {
        const int nIndex = handles.Take();
        handles.Get(nIndex)->Set(x, nPosition, 0, nullptr, 0);
        return *handles.Get(nIndex);
    }

    page_test::SettingsScope settings;
    CChunkHandlePool handles;
};

TEST_F(OverlayDrawing, LineHighlightMixesSevenEighthsPageWithTheInkOverTheLinesExtent)
{
    struct Case {
        const char* name;
        COLORREF crPage, crInk, crFill;
    };
    const Case cases[] = {
        {"white page, black ink", 0xFFFFFF, 0x000000, 0xDFDFDF},
        {"black page, white ink", 0x000000, 0xFFFFFF, 0x1F1F1F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetColours(c.crPage, c.crInk);
        device.Clear();
        context.SetCurrentStaff(DrawingRowKey(0));
        context.DrawLineHighlight(DrawingRowKey(0), DrawingRowKey(1));
        const auto rects = Rectangles();
        ASSERT_EQ(rects.size(), 1u);
        // Ten units inside the page, from row 0's extent above to row 1's
        // bottom line.
        EXPECT_EQ(rects[0].rect, QRect(10, 0, 9980, 360));
        EXPECT_EQ(rects[0].color, ColorFromColorRef(c.crFill));
        EXPECT_EQ(context.GetCurrentStaffKey(), DrawingRowKey(1));
    }
}

TEST_F(OverlayDrawing, StaffBandsEdgeEachRowOfTheFirstRowsPage)
{
    // Two rows of one line on one page: four bars, each 2 units high
    // around an edge of a row's extent.
    context.DrawLineStaffBands(DrawingRowKey(0), DrawingRowKey(1));
    std::vector<QRect> bars;
    for (const auto& filled : Rectangles()) {
        bars.push_back(filled.rect);
        EXPECT_EQ(filled.color, ColorFromColorRef(HIGHLIGHT));
    }
    EXPECT_EQ(bars, (std::vector<QRect>{QRect(10, 179, 9980, 2), QRect(10, -1, 9980, 2), QRect(10, 359, 9980, 2),
                                        QRect(10, 179, 9980, 2)}));
    EXPECT_EQ(context.GetCurrentStaffKey(), DrawingRowKey(1));

    // Rows 0 and 1 on a first page, row 2 on the next: from row 1 to row 2
    // only row 1 gets bars, from the first page's left edge to the second
    // page's right edge.
    context.ResetPages(PC::ARRANGE_HORIZONTAL);
    context.AddPage(DrawingPageKey(), 10000, 20000, 0, 0, 0, 0, 0, 0, FALSE);
    for (int i = 0; i < 2; ++i)
        context.AddStaffRow(i, DrawingRowKey(i), 0, 100, 20, 0, 2, FALSE, FALSE, i == 0, i == 1, FALSE, {}, 0x8008,
                            0x8000);
    context.AddPage(nullptr, 10000, 20000, 0, 0, 0, 0, 0, 0, FALSE);
    context.AddStaffRow(2, DrawingRowKey(2), 0, 100, 20, 0, 1, FALSE, FALSE, TRUE, TRUE, FALSE, {}, 0x8008, 0x8000);
    device.Clear();
    context.DrawLineStaffBands(DrawingRowKey(1), DrawingRowKey(2));
    const auto rects = Rectangles();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].rect.left(), context.GetPageRect(0).left + 10);
    EXPECT_EQ(rects[0].rect.right() + 1, context.GetPageRect(1).right - 10);
}

TEST_F(OverlayDrawing, LineMarkerPointsAtTheTopLinePlusTheOffsetAndAnswersItsRectangle)
{
    struct Case {
        const char* name;
        double dZoom;
        int nXOrigin;
        RECT expected;
    };
    // x 50 and an offset of 80 below row 0's top line at y 100.
    const Case cases[] = {
        {"zoom 100", 100.0, 0, RECT{40, 173, 47, 187}},
        {"zoom 200, origin 100", 200.0, 100, RECT{290, 253, 297, 267}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Clear();
        context.SetZoom(c.dZoom);
        context.SetXOrigin(c.nXOrigin);
        const RECT rect = context.DrawLineMarker(50, 80);
        EXPECT_EQ(CRect(rect), CRect(c.expected));
        const auto polygons = Of(PaintRecord::Polygon);
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_EQ(polygons[0].points.boundingRect().toRect(), QRect(c.expected.left, c.expected.top, 7, 14));
        EXPECT_EQ(polygons[0].brush.color(), ColorFromColorRef(HIGHLIGHT));
        EXPECT_EQ(polygons[0].pen.color(), QColor(Qt::black));
    }

    // Without a device context nothing is drawn and nothing can be hit.
    device.Clear();
    context.EndPaint();
    EXPECT_TRUE(CRect(context.DrawLineMarker(50, 80)).IsRectEmpty());
    EXPECT_TRUE(device.Records().empty());
}

TEST_F(OverlayDrawing, AShapeHandleIsASquareThatKeepsItsDevicePoint)
{
    // x 300 on the row at origin 100, on the middle line (y 140).
    context.SetXOrigin(100);
    CChunkHandle& handle = Handle(300, 0x800400);
    context.DrawShapeHandle(handle);
    EXPECT_EQ(CPoint(handle.GetDevicePosition()), CPoint(400, 140));
    const auto rects = Rectangles();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, QRect(398, 138, 5, 5));
    EXPECT_EQ(rects[0].color, ColorFromColorRef(HIGHLIGHT));
    EXPECT_EQ(device.RecordsOf(PaintRecord::Rect).back().pen.color(), QColor(0x55, 0x55, 0x55));
}

TEST_F(OverlayDrawing, AShapeHandleIsLinkedOnlyToAPartner)
{
    CChunkHandle& first = Handle(300, 0x800400);
    const int nFirst = first.GetIndex();
    context.DrawShapeHandleLink(first);
    EXPECT_TRUE(device.Records().empty());

    const int nSecond = Handle(500, 0x800000).GetIndex();
    handles.Get(nFirst)->LinkPartner(nSecond);
    context.DrawShapeHandleLink(*handles.Get(nFirst));
    const auto lines = Of(PaintRecord::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, QPolygonF({QPointF(300.5, 140.5), QPointF(500.5, 180.5)}));
    EXPECT_EQ(lines[0].pen.style(), Qt::DotLine);
    EXPECT_EQ(lines[0].pen.color(), ColorFromColorRef(HIGHLIGHT));

    // A partner that went back to the pool leaves no link.
    device.Clear();
    handles.PushFreeSlot(nSecond);
    context.DrawShapeHandleLink(*handles.Get(nFirst));
    EXPECT_TRUE(device.Records().empty());
}

TEST_F(OverlayDrawing, TempoAndVelocityOverlaysDrawThickLinesInTheirColours)
{
    // Fine positions: 0x800400 is the middle line (y 140), 0x800000 the
    // bottom line (180), 0x800800 the top line (100); the velocity base
    // line lies seven steps below the bottom line (250), velocity 127
    // reaches y 32.
    constexpr int kTop127 = CLayoutStaffRow::LEVEL_LOW + 127 * CLayoutStaffRow::VELOCITY_SCALE;
    struct Case {
        const char* name;
        std::function<void(CPaintContext&)> draw;
        QPolygonF points;
        QColor color;
    };
    const Case cases[] = {
        {"tempo curve step", [](CPaintContext& c) { c.DrawTempoCurveStep(100, 400, 0x800400); },
         QPolygonF({QPointF(100.5, 140.5), QPointF(400.5, 140.5)}), QColor(0xFF, 0x80, 0x00)},
        {"rule in the given colour", [](CPaintContext& c) { c.DrawOverlayRule(200, 0x800000, 0x800800, 0x008092); },
         QPolygonF({QPointF(200.5, 180.5), QPointF(200.5, 100.5)}), QColor(0x92, 0x80, 0x00)},
        {"velocity 127", [](CPaintContext& c) { c.DrawVelocityBar(998, kTop127); },
         QPolygonF({QPointF(998.5, 32.5), QPointF(998.5, 250.5)}), QColor(0x00, 0xAA, 0x00)},
        {"velocity 0 has no length, on the base line",
         [](CPaintContext& c) { c.DrawVelocityBar(998, CLayoutStaffRow::LEVEL_LOW); },
         QPolygonF({QPointF(998.5, 250.5), QPointF(998.5, 250.5)}), QColor(0x00, 0xAA, 0x00)},
        {"velocity x is a score x from the origin, zoomed",
         [](CPaintContext& c) {
             c.SetZoom(50.0);
             c.SetXOrigin(1000);
             c.DrawVelocityBar(998, CLayoutStaffRow::LEVEL_LOW);
         },
         QPolygonF({QPointF(999.5, 250.5), QPointF(999.5, 250.5)}), QColor(0x00, 0xAA, 0x00)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Clear();
        c.draw(context);
        const auto lines = Of(PaintRecord::Line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].points, c.points);
        EXPECT_EQ(lines[0].pen.color(), c.color);
        EXPECT_EQ(lines[0].pen.width(), 3);
        EXPECT_EQ(lines[0].pen.style(), Qt::SolidLine);
    }
}

TEST_F(OverlayDrawing, TempoLabelIsCentredOnItsBaseline)
{
    // Fine position 0x800f00 lies seven steps above the top line: y 30.
    context.DrawOverlayLabel(300, 0x800f00, CString("BPM=120"));
    const auto texts = Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, QStringLiteral("BPM=120"));
    const double w = QFontMetricsF(texts[0].font).horizontalAdvance(texts[0].text);
    EXPECT_NEAR(TextPoint(texts[0]).x() + w / 2, 300, 2);
    EXPECT_NEAR(TextPoint(texts[0]).y(), 30, 1);
}

TEST_F(OverlayDrawing, RubberBandIsNormalisedAndNeedsARectangle)
{
    context.DrawRubberBand(nullptr);
    EXPECT_TRUE(device.Records().empty());
    // Dragged up and to the left.
    const RECT dragged{300, 200, 100, 50};
    context.DrawRubberBand(&dragged);
    const auto rects = Of(PaintRecord::Rect);
    ASSERT_FALSE(rects.empty());
    for (const PaintRecord& record : rects)
        EXPECT_EQ(record.rect.toAlignedRect().topLeft(), QPoint(100, 50));
    EXPECT_EQ(rects.front().rect.size(), QSizeF(200, 150));
}

TEST_F(OverlayDrawing, EveryOverlayLeavesThePenAndTextColourItFound)
{
    CChunkHandle& handle = Handle(300, 0x800400);
    handle.LinkPartner(Handle(500, 0x800000).GetIndex());
    const RECT band{10, 10, 50, 50};
    const std::function<void()> draws[] = {
        [&] { context.DrawLineStaffBands(DrawingRowKey(0), DrawingRowKey(1)); },
        [&] { context.DrawLineHighlight(DrawingRowKey(0), DrawingRowKey(1)); },
        [&] { context.DrawLineMarker(50, 0); },
        [&] { context.DrawShapeHandle(handle); },
        [&] { context.DrawShapeHandleLink(handle); },
        [&] { context.DrawTempoCurveStep(0, 100, 0x800400); },
        [&] { context.DrawOverlayRule(0, 0x800000, 0x800800, 0x008092); },
        [&] { context.DrawOverlayLabel(0, 0x800f00, CString("BPM=60")); },
        [&] { context.DrawVelocityBar(0, CLayoutStaffRow::LEVEL_LOW + 440); },
        [&] { context.DrawRubberBand(&band); },
    };
    context.PushColorValue(0x123456);
    const CPen* pPen = dc.GetCurrentPen();
    for (size_t i = 0; i < std::size(draws); ++i) {
        SCOPED_TRACE(i);
        draws[i]();
        EXPECT_EQ(dc.GetCurrentPen(), pPen);
        EXPECT_EQ(dc.GetTextColor(), 0x123456u);
    }
    context.PopColors(1);
}

} // namespace
} // namespace tv
