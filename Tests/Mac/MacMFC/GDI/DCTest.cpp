/*
 * Checks CDC, the device context drawn through a QPainter, in two ways: a recording device shows
 * the exact geometry, pens, brushes and clips of the drawing calls, and a white image shows the
 * pixels that come out. Coordinates get the viewport origin in force at the time of the call,
 * often plus half a pixel to hit pixel centres. Selected objects are held by pointer and handed
 * back on the next selection. The context deletes its painter, so the device must outlive it, and
 * an image is judged after the painting ends or from a copy.
 */
#include "Mac/MacMFC/GDI/DC.h"

#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/Wnd.h"
#include "../../../RecordingPaintDevice.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace tv {
namespace {

using test::PaintRecord;
using test::RecordingPaintDevice;

// A COLORREF holds red in the lowest byte, so 0x0000FF is red and 0xFF0000 blue, the reverse of
// QRgb.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

// A paint-time device context over a recording device.
struct RecordedDC {
    // The member order matters: the device is built before the painter that draws on it, and is
    // destroyed after the context, which deletes that painter.
    explicit RecordedDC(CWnd* pWnd = nullptr, int nDpi = 96) : device(QSize(400, 300), nDpi), dc(pWnd, new QPainter(&device), nullptr) {}
    RecordingPaintDevice device;
    CDC dc;
};

// A paint-time device context over a white image.
struct ImageDC {
    // As in RecordedDC, the image has to stand before the context. It is built by MakeWhite in the
    // initialiser list, because the painter begins on it right afterwards.
    explicit ImageDC(int w = 60, int h = 40) : image(MakeWhite(w, h)), dc(nullptr, new QPainter(&image), nullptr) {}
    // Ends the painting and answers the picture.
    const QImage& Finish()
    {
        // DeleteDC ends the painting, so the drawing is complete in the image. The result is a
        // reference to the member and holds only as long as the ImageDC.
        dc.DeleteDC();
        return image;
    }
    static QImage MakeWhite(int w, int h)
    {
        QImage white(w, h, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }
    QImage image;
    CDC dc;
};

// Runs of non-white pixels along a row: their count and the longest.
struct Runs {
    int count = 0;
    int longest = 0;
};
// Looks at the pixels from x0 up to but not including x1. A row ". # # . #" gives a count of 2 and
// a longest run of 2.
Runs InkRuns(const QImage& image, int y, int x0, int x1)
{
    Runs runs;
    int current = 0;
    for (int x = x0; x < x1; ++x) {
        if (image.pixel(x, y) != qRgb(255, 255, 255)) {
            // The counter is 0 only at the first pixel of a run, so a run is counted once, at its
            // start.
            if (current++ == 0)
                ++runs.count;
            runs.longest = std::max(runs.longest, current);
        } else {
            current = 0;
        }
    }
    return runs;
}

TEST(DeviceContext, RectangleFillsInsideAndOutlinesOnPixelCentres)
{
    struct Case {
        const char* name;
        int penStyle;   // -1: no pen selected
        bool outlined;
        QColor outline;
    };
    // A context without a selected pen still outlines, in black. Only a selected PS_NULL pen
    // leaves the outline out, which cuts the records from two to one.
    const Case cases[] = {
        {"selected pen", PS_SOLID, true, QColor(0, 0, 255)},
        {"no pen", -1, true, QColor(0, 0, 0)},
        {"null pen", PS_NULL, false, QColor()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedDC r;
        CPen pen(c.penStyle < 0 ? PS_SOLID : c.penStyle, 1, kBlue);
        CBrush brush(kRed);
        if (c.penStyle >= 0)
            r.dc.SelectPen(&pen);
        r.dc.SelectBrush(&brush);
        r.dc.SetViewportOrg(5, 5);
        // The corners come in reversed order and must be sorted to 10..20, then moved by the
        // origin to 15..25. The fill is one pixel smaller than that, 9 by 9 from 15. The outline
        // has the same size but starts at 15.5, so a 1-pixel pen covers pixels 15 and 24 exactly.
        EXPECT_TRUE(r.dc.Rectangle(20, 20, 10, 10));

        const std::vector<PaintRecord> rects = r.device.RecordsOf(PaintRecord::Rect);
        ASSERT_EQ(rects.size(), c.outlined ? 2u : 1u);
        EXPECT_EQ(rects[0].rect, QRectF(15, 15, 9, 9));
        EXPECT_EQ(rects[0].brush.color(), QColor(255, 0, 0));
        // Fill and outline are two separate drawings, because they need different offsets. The
        // fill has no pen and the outline no brush, so neither adds to the other.
        EXPECT_EQ(rects[0].pen.style(), Qt::NoPen);
        if (c.outlined) {
            EXPECT_EQ(rects[1].rect, QRectF(15.5, 15.5, 9, 9));
            EXPECT_EQ(rects[1].pen.color(), c.outline);
            EXPECT_EQ(rects[1].brush.style(), Qt::NoBrush);
        }
    }

    // In pixels: the outline covers the first and last of the |dx| pixels.
    ImageDC i;
    CPen pen(PS_SOLID, 1, kBlue);
    CBrush brush(kRed);
    i.dc.SelectPen(&pen);
    i.dc.SelectBrush(&brush);
    i.dc.SetViewportOrg(5, 5);
    CRect rect(10, 10, 20, 20);
    i.dc.RectangleRect(&rect);
    const QImage& image = i.Finish();
    EXPECT_EQ(image.pixel(14, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(15, 20), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(16, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(23, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(24, 20), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(25, 20), qRgb(255, 255, 255));
}

TEST(DeviceContext, LinesTakeTheOriginOfEachCall)
{
    RecordedDC r;
    CPen pen(PS_SOLID, 2, kRed);
    r.dc.SelectPen(&pen);
    r.dc.SetViewportOrg(100, 0);
    // The position is stored with the origin of this call, here 100.5, and isn't moved when the
    // origin changes. The line therefore starts at 100.5 and ends at 10.5, its end using the new
    // origin of 0.
    EXPECT_EQ(r.dc.MoveTo(0, 0), CPoint(0, 0));
    r.dc.SetViewportOrg(0, 0);
    EXPECT_TRUE(r.dc.LineTo(10, 0));
    r.dc.OffsetViewportOrg(1, 2);
    // The answer is the earlier point as the caller gave it, (10, 0), without the origin. The new
    // origin (1, 2) plus the half pixel turns (3, 3) into (4.5, 5.5).
    EXPECT_EQ(r.dc.MoveToPoint(CPoint(3, 3)), CPoint(10, 0));
    r.dc.LineToPoint(CPoint(5, 5));

    const std::vector<PaintRecord> lines = r.device.RecordsOf(PaintRecord::Line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points, QPolygonF({QPointF(100.5, 0.5), QPointF(10.5, 0.5)}));
    EXPECT_EQ(lines[0].pen.color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(lines[0].pen.widthF(), 2.0);
    EXPECT_EQ(lines[1].points, QPolygonF({QPointF(4.5, 5.5), QPointF(6.5, 7.5)}));
}

TEST(DeviceContext, PolylineJoinsThePointsInOrderWithTheOrigin)
{
    RecordedDC r;
    CPen pen(PS_SOLID, 3, kRed);
    r.dc.SelectPen(&pen);
    r.dc.SetViewportOrg(10, 20);
    r.dc.MoveTo(1, 1);
    const POINT points[] = {{0, 0}, {30, 0}, {30, 15}, {5, 15}};
    EXPECT_TRUE(r.dc.Polyline(points, 4));
    // Fewer than two points or a null array is refused and records nothing, which is why a single
    // record is expected below.
    EXPECT_FALSE(r.dc.Polyline(points, 1));
    EXPECT_FALSE(r.dc.Polyline(nullptr, 4));
    const std::vector<PaintRecord> lines = r.device.RecordsOf(PaintRecord::Polygon);
    ASSERT_EQ(lines.size(), 1u) << "one path, not four lines";
    EXPECT_EQ(lines[0].polygonMode, QPaintEngine::PolylineMode);
    EXPECT_EQ(lines[0].points,
              QPolygonF({QPointF(10.5, 20.5), QPointF(40.5, 20.5), QPointF(40.5, 35.5), QPointF(15.5, 35.5)}));
    EXPECT_DOUBLE_EQ(lines[0].pen.widthF(), 3.0);
    EXPECT_EQ(lines[0].pen.color(), QColor(255, 0, 0));

    // In pixels: a 3-pixel pen covers three rows of the first segment and
    // the current position does not move.
    ImageDC i;
    i.dc.SelectPen(&pen);
    EXPECT_TRUE(i.dc.Polyline(points, 4));
    // The line centre of the first segment is at y = 0.5, so a pen 3 wide covers -1 to 2, of which
    // rows 0 and 1 are inside the image. This LineTo starts at (0, 0); had Polyline moved the
    // position to (5, 15), the line would miss pixel (0, 20).
    i.dc.LineTo(0, 30);
    const QImage& image = i.Finish();
    EXPECT_EQ(image.pixel(15, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(15, 1), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(15, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(15, 15), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 20), qRgb(255, 0, 0)) << "LineTo starts at the earlier position (0, 0)";
}

TEST(DeviceContext, ShapesAndFillsAddTheOrigin)
{
    struct Expected {
        PaintRecord::Kind kind;
        QRectF rect;
        QPolygonF points;
        QColor color;   // the brush's for fills, the pen's for outlines
    };
    const POINT corners[] = {{0, 0}, {10, 0}, {5, 7}, {9, 9}};
    const CRect box(0, 0, 10, 10);
    CBrush brush(kBlue);
    struct Case {
        const char* name;
        std::function<BOOL(CDC&)> draw;
        std::vector<Expected> expected;
    };
    // All shapes are moved by the origin (3, 4), but the half pixel differs: rectangles and the
    // ellipse get it, polygon corners don't, and a Bézier curve gets it on its start point only.
    // Outlines of a 10 by 10 box are 9 by 9. The last two cases negate the result, so they pass
    // when the call is refused and nothing is recorded.
    const Case cases[] = {
        {"ellipse", [](CDC& dc) { return dc.Ellipse(10, 20, 0, 0); },
         {{PaintRecord::Ellipse, QRectF(3.5, 4.5, 9, 19), {}, QColor(0, 0, 255)}}},
        {"polygon", [&](CDC& dc) { return dc.Polygon(corners, 3); },
         {{PaintRecord::Polygon, {}, QPolygonF({QPointF(3, 4), QPointF(13, 4), QPointF(8, 11)}), QColor(0, 0, 255)}}},
        {"bezier", [&](CDC& dc) { return dc.PolyBezier(corners, 4); },
         {{PaintRecord::Path, {}, QPolygonF({QPointF(3.5, 4.5), QPointF(13, 4), QPointF(8, 11), QPointF(12, 13)}),
           QColor()}}},
        {"frame", [&](CDC& dc) { dc.FrameRect(&box, &brush); return TRUE; },
         {{PaintRecord::Rect, QRectF(3.5, 4.5, 9, 9), {}, QColor()}}},
        {"fill", [&](CDC& dc) { dc.FillRect(&box, &brush); return TRUE; },
         {{PaintRecord::Rect, QRectF(3.5, 4.5, 10, 10), {}, QColor(0, 0, 255)}}},
        {"solid fill", [](CDC& dc) { dc.FillSolidRect(1, 2, 5, 6, kRed); return TRUE; },
         {{PaintRecord::Rect, QRectF(4.5, 6.5, 5, 6), {}, QColor(255, 0, 0)}}},
        {"pattern", [](CDC& dc) { return dc.PatBlt(1, 2, 5, 6, 0); },
         {{PaintRecord::Rect, QRectF(4.5, 6.5, 5, 6), {}, QColor(0, 0, 255)}}},
        {"selection", [&](CDC& dc) { dc.DrawSelectionRect(&box); return TRUE; },
         {{PaintRecord::Rect, QRectF(3.5, 4.5, 10, 10), {}, QColor(127, 127, 255, 51)},
          {PaintRecord::Rect, QRectF(3.5, 4.5, 9, 9), {}, QColor()}}},
        {"bezier of three points", [&](CDC& dc) { return !dc.PolyBezier(corners, 3); }, {}},
        {"polygon without points", [](CDC& dc) { return !dc.Polygon(nullptr, 3); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new context, so records, the current position and selected objects
        // don't carry over.
        RecordedDC r;
        CBrush selected(kBlue);
        r.dc.SelectBrush(&selected);
        r.dc.SetViewportOrg(3, 4);
        EXPECT_TRUE(c.draw(r.dc));
        const std::vector<PaintRecord>& records = r.device.Records();
        ASSERT_EQ(records.size(), c.expected.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].kind, c.expected[i].kind);
            EXPECT_EQ(records[i].rect, c.expected[i].rect);
            EXPECT_EQ(records[i].points, c.expected[i].points);
            // An invalid colour marks a record whose brush isn't compared. The pens of such
            // outlines are checked in OutlinesWithoutFill.
            if (c.expected[i].color.isValid()) {
                EXPECT_EQ(records[i].brush.color(), c.expected[i].color);
            }
        }
    }
}

TEST(DeviceContext, OutlinesWithoutFill)
{
    RecordedDC r;
    CBrush brush(kRed);
    const CRect box(0, 0, 10, 10);
    r.dc.FrameRect(&box, &brush);
    const POINT curve[] = {{0, 0}, {1, 5}, {2, 5}, {3, 0}};
    r.dc.PolyBezier(curve, 4);
    r.dc.DrawSelectionRect(&box);
    // The four records are the frame, the curve, and the fill and outline of the selection.
    // FrameRect takes a brush but uses its colour for a 1-pixel pen, and the selection outline is
    // 2 wide and slightly transparent.
    const std::vector<PaintRecord>& records = r.device.Records();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].pen.color(), QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(records[0].pen.widthF(), 1.0);
    EXPECT_EQ(records[0].brush.style(), Qt::NoBrush);
    EXPECT_EQ(records[1].brush.style(), Qt::NoBrush);
    EXPECT_EQ(records[3].pen.color(), QColor(127, 127, 255, 229));
    EXPECT_DOUBLE_EQ(records[3].pen.widthF(), 2.0);
    EXPECT_EQ(records[3].brush.style(), Qt::NoBrush);
}

TEST(DeviceContext, PenStylesDrawDashedDottedSolidOrNothing)
{
    struct Case {
        int style;
        int minRuns, maxRuns;
        int maxLongest;
    };
    // The line is 100 pixels long. Ranges are used for dashes and dots because the exact pattern
    // depends on the rasteriser, while the limits still tell them apart: runs of up to 6 pixels
    // against up to 2. PS_DASHDOT is expected to draw one unbroken line, just like PS_SOLID.
    const Case cases[] = {
        {PS_SOLID, 1, 1, 120},
        {PS_DASHDOT, 1, 1, 120},
        {PS_DASH, 10, 30, 6},
        {PS_DOT, 25, 60, 2},
        {PS_NULL, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ImageDC i(120, 10);
        CPen pen(c.style, 1, 0);
        i.dc.SelectPen(&pen);
        i.dc.MoveTo(5, 5);
        i.dc.LineTo(105, 5);
        const Runs runs = InkRuns(i.Finish(), 5, 0, 120);
        EXPECT_GE(runs.count, c.minRuns);
        EXPECT_LE(runs.count, c.maxRuns);
        EXPECT_LE(runs.longest, c.maxLongest);
    }
}

TEST(DeviceContext, EveryRasterModeCombinesTheFillWithTheDestinationBitByBit)
{
    using Rgb = uint32_t;
    // The fill differs in all three channels and has mixed bits, so swapped channels or a wrong
    // operator show up. Over 0x336699, R2_MASKPEN gives 0x300611 and R2_XORPEN gives 0xC369CC.
    const Rgb fill = 0xF00F55;
    const struct {
        int nMode;
        Rgb (*combine)(Rgb p, Rgb d);
    } cases[] = {
        {R2_BLACK, [](Rgb, Rgb) -> Rgb { return 0; }},
        {R2_NOTMERGEPEN, [](Rgb p, Rgb d) -> Rgb { return ~(p | d); }},
        {R2_MASKNOTPEN, [](Rgb p, Rgb d) -> Rgb { return ~p & d; }},
        {R2_NOTCOPYPEN, [](Rgb p, Rgb) -> Rgb { return ~p; }},
        {R2_MASKPENNOT, [](Rgb p, Rgb d) -> Rgb { return p & ~d; }},
        {R2_NOT, [](Rgb, Rgb d) -> Rgb { return ~d; }},
        {R2_XORPEN, [](Rgb p, Rgb d) -> Rgb { return p ^ d; }},
        {R2_NOTMASKPEN, [](Rgb p, Rgb d) -> Rgb { return ~(p & d); }},
        {R2_MASKPEN, [](Rgb p, Rgb d) -> Rgb { return p & d; }},
        {R2_NOTXORPEN, [](Rgb p, Rgb d) -> Rgb { return ~(p ^ d); }},
        {R2_NOP, [](Rgb, Rgb d) -> Rgb { return d; }},
        {R2_MERGENOTPEN, [](Rgb p, Rgb d) -> Rgb { return ~p | d; }},
        {R2_COPYPEN, [](Rgb p, Rgb) -> Rgb { return p; }},
        {R2_MERGEPENNOT, [](Rgb p, Rgb d) -> Rgb { return p | ~d; }},
        {R2_MERGEPEN, [](Rgb p, Rgb d) -> Rgb { return p | d; }},
        {R2_WHITE, [](Rgb, Rgb) -> Rgb { return 0xFFFFFF; }},
    };
    // The mixed colour tests the bits in combination, while white and black give the results for
    // destination bits that are all 1 or all 0.
    const Rgb destinations[] = {0x336699, 0xFFFFFF, 0x000000};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMode);
        ImageDC i(30, 10);
        // The three stripes are painted while the context is still in R2_COPYPEN. Setting the mode
        // first would combine them with the white background.
        for (int k = 0; k < 3; ++k)
            i.dc.FillSolidRect(10 * k, 0, 10, 10, ColorRefFromColor(QColor::fromRgb(destinations[k])));
        EXPECT_EQ(i.dc.SetROP2(c.nMode), R2_COPYPEN);
        i.dc.FillSolidRect(0, 0, 30, 10, ColorRefFromColor(QColor::fromRgb(fill)));
        const QImage& image = i.Finish();
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            // The top byte is masked off on both sides: the image holds alpha there, and the ~ in
            // the lambdas sets those bits. The sample at 10k + 5 is the middle of stripe k.
            EXPECT_EQ(image.pixel(10 * k + 5, 5) & 0xFFFFFF, c.combine(fill, destinations[k]) & 0xFFFFFF);
        }
    }
}

TEST(DeviceContext, AnExclusiveOrLineDrawnTwiceLeavesNoTrace)
{
    ImageDC i(30, 10);
    i.dc.FillSolidRect(10, 0, 10, 10, 0);
    // A copy is needed because the painting goes on in the same image; a reference would show the
    // later state.
    const QImage before = i.image.copy();
    i.dc.SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 0, 0x808080);
    i.dc.SelectPen(&pen);
    i.dc.MoveTo(0, 5);
    i.dc.LineTo(30, 5);
    const QImage once = i.image.copy();
    // The first LineTo moved the position to the end of the line, so MoveTo has to bring it back
    // for the second pass to hit the same pixels.
    i.dc.MoveTo(0, 5);
    i.dc.LineTo(30, 5);
    const QImage& twice = i.Finish();
    // On white each channel is 0xFF ^ 0x80 = 0x7F, and on black 0x00 ^ 0x80 = 0x80. A second pass
    // with the same value restores both, so antialiased or partly covered pixels would break the
    // final comparison.
    EXPECT_EQ(once.pixel(5, 5) & 0xFFFFFF, 0x7F7F7Fu);    // on white
    EXPECT_EQ(once.pixel(15, 5) & 0xFFFFFF, 0x808080u);   // on black
    EXPECT_EQ(twice, before);
}

TEST(DeviceContext, SetROP2AnswersThePreviousModeAndRefusesUnknownOnes)
{
    RecordedDC r;
    QPainter& painter = *r.dc.GetPainter();
    EXPECT_EQ(r.dc.SetROP2(R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(painter.compositionMode(), QPainter::RasterOp_SourceXorDestination);
    EXPECT_EQ(r.dc.SetROP2(R2_NOT), R2_XORPEN);
    // The value 0 can stand for failure because it is no valid mode. After a refusal the painter
    // and the remembered mode are unchanged, as the R2_NOT answered by the next valid call shows.
    for (const int nUnknown : {0, R2_WHITE + 1, -1}) {
        SCOPED_TRACE(nUnknown);
        EXPECT_EQ(r.dc.SetROP2(nUnknown), 0);
        EXPECT_EQ(painter.compositionMode(), QPainter::RasterOp_NotDestination);
    }
    EXPECT_EQ(r.dc.SetROP2(R2_COPYPEN), R2_NOT);
    // R2_COPYPEN maps to SourceOver and not to a raster operation, so drawing with a partly
    // transparent colour still blends in the default mode.
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);

    CDC noPainter;
    // Without a painter the mode is still remembered, and the next call answers it.
    EXPECT_EQ(noPainter.SetROP2(R2_XORPEN), R2_COPYPEN);
    EXPECT_EQ(noPainter.SetROP2(R2_COPYPEN), R2_XORPEN);
}

TEST(DeviceContext, ClipRegionsOfAPaintTimeContext)
{
    QWidget widget;
    widget.resize(200, 100);
    CWnd wnd;
    wnd.m_hWnd = &widget;
    RecordedDC r(&wnd);

    CRgn square;
    square.CreateRectRgn(10, 10, 50, 50);
    CRgn left, right, both;
    left.CreateRectRgn(0, 0, 10, 10);
    right.CreateRectRgn(20, 0, 30, 10);
    both.CombineRgn(&left, &right, RGN_OR);
    CRgn none;
    // A copy of a null region is a region object without an area. It is treated differently from
    // passing a null pointer, as the last step shows.
    none.CopyRgn(nullptr);

    struct Step {
        const char* name;
        std::function<void(CDC&)> action;
        bool clipped;
        QRegion clip;
        int type;
        CRect box;
    };
    // The steps build on each other in one context, so their order counts. The intersection takes
    // (10, 10, 50, 50) and (30, 0, 80, 40) to (30, 10, 50, 40), which QRegion writes as x, y,
    // width and height. Without a clip the box is the window, 200 by 100, and the type is
    // NULLREGION. Selecting the copy of none also turns clipping off but answers an empty box.
    const Step steps[] = {
        {"window", [](CDC&) {}, false, QRegion(), NULLREGION, CRect(0, 0, 200, 100)},
        {"select", [&](CDC& dc) { dc.SelectClipRgn(&square); }, true, QRegion(10, 10, 40, 40), SIMPLEREGION,
         CRect(10, 10, 50, 50)},
        {"intersect", [](CDC& dc) { dc.IntersectClipRect(30, 0, 80, 40); }, true, QRegion(30, 10, 20, 30),
         SIMPLEREGION, CRect(30, 10, 50, 40)},
        {"select none", [](CDC& dc) { dc.SelectClipRgn(nullptr); }, false, QRegion(), NULLREGION,
         CRect(0, 0, 200, 100)},
        {"intersect after none", [](CDC& dc) { dc.IntersectClipRect(5, 5, 20, 20); }, true,
         QRegion(5, 5, 15, 15), SIMPLEREGION, CRect(5, 5, 20, 20)},
        {"select two rectangles", [&](CDC& dc) { dc.SelectClipRgn(&both); }, true,
         QRegion(0, 0, 10, 10) + QRegion(20, 0, 10, 10), COMPLEXREGION, CRect(0, 0, 30, 10)},
        {"select a copy of none", [&](CDC& dc) { dc.SelectClipRgn(&none); }, false, QRegion(), NULLREGION,
         CRect(0, 0, 0, 0)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.action(r.dc);
        r.device.Clear();
        // The one-pixel fill is a probe: the device records the painter's clip only together with
        // a drawing. Clearing first keeps the records down to this one.
        r.dc.FillSolidRect(0, 0, 1, 1, 0);
        ASSERT_EQ(r.device.Records().size(), 1u);
        const PaintRecord& record = r.device.Records().front();
        EXPECT_EQ(record.clipped, step.clipped);
        if (step.clipped) {
            EXPECT_EQ(record.clip, step.clip);
        }
        CRect box;
        EXPECT_EQ(r.dc.GetClipBox(&box), step.type);
        EXPECT_EQ(box, step.box);
    }
}

TEST(DeviceContext, ChangingTheClipRestoresThePainterState)
{
    RecordedDC r;
    CRgn square;
    square.CreateRectRgn(10, 10, 50, 50);
    r.dc.SelectClipRgn(&square);
    CPen pen(PS_SOLID, 3, kRed);
    r.dc.SelectPen(&pen);
    // The line makes the painter use the red pen, so there is something for the clip change to
    // undo.
    r.dc.LineTo(5, 5);
    r.dc.SetROP2(R2_NOT);
    // Changing the clip takes the painter back to an earlier state, which drops the pen and the
    // raster mode along with the clip. Code that needs a mode in a clipped area must set it after
    // choosing the clip.
    r.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(r.dc.GetPainter()->compositionMode(), QPainter::CompositionMode_SourceOver);
    EXPECT_NE(r.dc.GetPainter()->pen().color(), QColor(255, 0, 0));
    EXPECT_FALSE(r.dc.GetPainter()->hasClipping());
}

TEST(DeviceContext, IntersectWithoutWindowClipsToTheRectangle)
{
    RecordingPaintDevice device;
    CDC dc;
    ASSERT_TRUE(dc.Attach(new QPainter(&device)));
    // This context has no window to intersect with, so the rectangle itself becomes the clip. From
    // 5 to 25 and 6 to 26 makes 20 by 20.
    dc.IntersectClipRect(5, 6, 25, 26);
    dc.FillSolidRect(0, 0, 1, 1, 0);
    ASSERT_EQ(device.Records().size(), 1u);
    EXPECT_TRUE(device.Records()[0].clipped);
    EXPECT_EQ(device.Records()[0].clip, QRegion(5, 6, 20, 20));
}

TEST(DeviceContext, StateDefaultsAndSetters)
{
    RecordedDC r(nullptr, 120);
    CDC& dc = r.dc;
    EXPECT_EQ(dc.GetTextColor(), 0u);
    EXPECT_EQ(dc.GetBkColor(), 0xFFFFFFu);
    EXPECT_EQ(dc.SetTextColor(kRed), 0u);
    EXPECT_EQ(dc.GetTextColor(), kRed);
    EXPECT_EQ(dc.SetBkColor(kBlue), 0xFFFFFFu);
    EXPECT_EQ(dc.GetBkColor(), kBlue);
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(dc.SetBkMode(OPAQUE), TRANSPARENT);
    EXPECT_EQ(dc.SetTextAlign(TA_BASELINE), TA_TOP);
    EXPECT_EQ(dc.SetTextAlign(TA_TOP), TA_BASELINE);
    EXPECT_EQ(dc.SetViewportOrg(3, 4), CPoint(0, 0));
    // The origin setters answer the origin before the change. The offset is added to it, so (3, 4)
    // and (10, 20) make the (13, 24) that the next call answers.
    EXPECT_EQ(dc.OffsetViewportOrg(10, 20), CPoint(3, 4));
    EXPECT_EQ(dc.SetViewportOrgPoint(CPoint(1, 1)), CPoint(13, 24));
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(1, 1));
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 120);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 120);
    EXPECT_EQ(dc.GetDeviceCaps(8), 0);
    EXPECT_EQ(dc.GetNearestColor(0x123456), 0x123456u);
    EXPECT_EQ(GetNearestColor(dc.GetPainter(), 0x123456), 0x123456u);
    EXPECT_FALSE(dc.IsPrinting());

    // Every device context starts with the same 10-pixel "Geneva".
    ASSERT_NE(dc.GetCurrentFont(), nullptr);
    EXPECT_STREQ(dc.GetCurrentFont()->GetRecord().lfFaceName, "Geneva");
    EXPECT_EQ(dc.GetCurrentFont()->GetRecord().lfHeight, 10);
    CDC other;
    // The default font is one shared object, compared here by address, so a change to it would
    // show in all contexts that use it. A context without a painter has the font too, but answers
    // 0 for the resolution.
    EXPECT_EQ(other.GetCurrentFont(), dc.GetCurrentFont());
    EXPECT_EQ(other.GetDeviceCaps(LOGPIXELSY), 0);

    // The paint-time fill starts transparent in the painter's colour.
    QPainter* pPainter = dc.GetPainter();
    EXPECT_EQ(pPainter->brush().style(), Qt::SolidPattern);
    EXPECT_EQ(pPainter->brush().color().alpha(), 0);
    // The colour has a different value in each channel, so the checks show that the two methods
    // change only the alpha and keep red, green and blue.
    pPainter->setBrush(QColor(10, 20, 30, 40));
    dc.MakeBrushOpaque();
    EXPECT_EQ(pPainter->brush().color(), QColor(10, 20, 30, 255));
    dc.MakeBrushTransparent();
    EXPECT_EQ(pPainter->brush().color(), QColor(10, 20, 30, 0));

    CPen pen;
    CBrush brush;
    CFont font;
    // No pen or brush is selected at first, so the first selection answers null, while the first
    // font selection answers the shared default. Selecting a null brush is allowed and hands back
    // the one before.
    EXPECT_EQ(dc.SelectPen(&pen), nullptr);
    EXPECT_EQ(dc.GetCurrentPen(), &pen);
    EXPECT_EQ(dc.SelectBrush(&brush), nullptr);
    EXPECT_EQ(dc.SelectBrush(nullptr), &brush);
    EXPECT_EQ(dc.SelectFont(&font), other.GetCurrentFont());
}

TEST(DeviceContext, LiveContextsFindTheirPainter)
{
    RecordingPaintDevice device;
    QPainter* pPainter = new QPainter(&device);
    QPainter stranger;
    // This context has no painter during the whole test. Looking up a null handle must answer null
    // instead of finding it.
    CDC empty;
    {
        CDC dc;
        EXPECT_FALSE(dc.Attach(nullptr));
        ASSERT_TRUE(dc.Attach(pPainter));
        EXPECT_EQ(CDC::FromHandle(pPainter), &dc);
        EXPECT_EQ(CDC::FromHandle(&stranger), nullptr);
        EXPECT_EQ(CDC::FromHandle(nullptr), nullptr);
        // Detach hands the painter back without deleting it, and the context is no longer found
        // through it. With nothing attached, DeleteDC answers false.
        EXPECT_EQ(dc.Detach(), pPainter);
        EXPECT_EQ(CDC::FromHandle(pPainter), nullptr);
        EXPECT_FALSE(dc.DeleteDC());
        // Attached once more so that the destructor at the end of the scope deletes the painter;
        // otherwise the test would have to do it. Afterwards the pointer is used only as an
        // address to look up.
        dc.Attach(pPainter);
    }
    // The context deleted its painter; a new one may reuse the address.
    EXPECT_EQ(CDC::FromHandle(pPainter), nullptr);

    // A paint context for no window has no painter, so code using it has to check before drawing.
    CPaintDC paint(nullptr);
    EXPECT_EQ(paint.GetPainter(), nullptr);
}

TEST(SelectObject, SelectsEachKindIntoTheContextOfThePainter)
{
    RecordedDC r;
    QPainter* hdc = r.dc.GetPainter();
    CPen pen1(PS_SOLID, 1, 0), pen2(PS_DOT, 1, 0);
    CBrush brush1(0), brush2(kRed);
    CFont font;
    font.CreateStockObject(DEFAULT_GUI_FONT);
    CFont* pDefault = r.dc.GetCurrentFont();

    // The kind of the object decides which slot is filled, and the answer is the earlier object of
    // that same kind. Selecting a brush therefore leaves the pen alone.
    EXPECT_EQ(SelectObject(hdc, pen1.GetSafeHandle()), nullptr);
    EXPECT_EQ(SelectObject(hdc, pen2.GetSafeHandle()), static_cast<CGdiObject*>(&pen1));
    EXPECT_EQ(r.dc.GetCurrentPen(), &pen2);
    EXPECT_EQ(SelectObject(hdc, brush1.GetSafeHandle()), nullptr);
    EXPECT_EQ(SelectObject(hdc, brush2.GetSafeHandle()), static_cast<CGdiObject*>(&brush1));
    EXPECT_EQ(SelectObject(hdc, font.GetSafeHandle()), static_cast<CGdiObject*>(pDefault));
    EXPECT_EQ(r.dc.GetCurrentFont(), &font);

    // A region, a null object and a painter that belongs to no context all answer null. The last
    // two checks show that these calls didn't disturb the selected pen and font.
    CRgn region;
    region.CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(SelectObject(hdc, region.GetSafeHandle()), nullptr);
    EXPECT_EQ(SelectObject(hdc, nullptr), nullptr);
    QPainter stranger;
    EXPECT_EQ(SelectObject(&stranger, pen1.GetSafeHandle()), nullptr);
    EXPECT_EQ(r.dc.GetCurrentPen(), &pen2);
    EXPECT_EQ(r.dc.GetCurrentFont(), &font);
}

TEST(DeleteDC, DeletesThePainterOnce)
{
    RecordedDC r;
    // The context owning this painter has to drop it as it is deleted. Otherwise the destructor of
    // r would delete it a second time.
    EXPECT_TRUE(DeleteDC(r.dc.GetPainter()));
    EXPECT_EQ(r.dc.GetPainter(), nullptr);

    RecordingPaintDevice device;
    // A painter that no context knows is deleted as well, so the test hands over the new object
    // and keeps no pointer to it.
    EXPECT_TRUE(DeleteDC(new QPainter(&device)));
}

} // namespace
} // namespace tv
