/*
 * Checks how the paint context draws the parts of a page: staff lines, measure fills, page text,
 * braces, brackets, lyric extenders, images and rests. The drawing goes to a recording device, and
 * each test reads the records back as rectangles, texts or pixmaps, in the order they were
 * painted. Records pile up until the device is cleared, so loops clear it before each case. Text
 * widths are measured with the font found in the record, which keeps the expected positions
 * independent of the face in use.
 */
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/String.h"
#include "DrawingTestContext.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tv {
namespace {

using test::DrawingFixture;
using test::PaintRecord;
using PC = CPaintContext;

// GoogleTest builds a new object for each test, so a zoom, origin or current staff set in one test
// does not carry over into the next.
class PageDrawing : public DrawingFixture, public ::testing::Test {};

TEST_F(PageDrawing, StaffLinesSkipHiddenLinesAndKeepAtLeastOneUnit)
{
    struct Case {
        const char* name;
        double dZoom;
        int nMask;
        std::vector<int> ys;   // line centres drawn
        int nThickness;
    };
    // The lines come bottom up, from y 180 to y 100. Zoom 1 would shrink the thickness of 91 to
    // less than one unit, hence the minimum of 1. The line centres stay the same at both zooms.
    const Case cases[] = {
        {"all five at zoom 100", 100.0, 0, {180, 160, 140, 120, 100}, 91},
        {"mask 0b00100 leaves out the middle line", 100.0, 0b00100, {180, 160, 120, 100}, 91},
        {"zoom 1 still draws one unit", 1.0, 0, {180, 160, 140, 120, 100}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Clear();
        context.SetZoom(c.dZoom);
        context.SetXOrigin(1000);
        context.DrawStaffLines(5, 0x8000, c.nMask, 2000, FALSE, FALSE, FALSE, FALSE);
        const auto rects = Rectangles();
        ASSERT_EQ(rects.size(), c.ys.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            const QRect r = rects[i].rect;
            EXPECT_EQ(r.height(), c.nThickness);
            // The thickness is spread around the line's centre with integer division: 180 - 91 / 2
            // = 135 for the bottom line at zoom 100, and 180 - 0 = 180 when it is one unit thick.
            EXPECT_EQ(r.top(), c.ys[i] - c.nThickness / 2);
            // The x origin does scale with the zoom: 1000 at zoom 100, but 10 at zoom 1.
            EXPECT_EQ(r.left(), static_cast<int>(1000 * c.dZoom / 100));
        }
    }
}

TEST_F(PageDrawing, MeasureFillTakesSelectedOverErrorAndNoErrorInPrint)
{
    struct Case {
        const char* name;
        BOOL bSelected, bError, bErase, bPrint;
        bool bFilled;
        // Read only when bFilled is set; the 0 in the other cases stands for no role.
        int nRole;
    };
    const Case cases[] = {
        {"selected and error", TRUE, TRUE, FALSE, FALSE, true, PC::ROLE_SELECTED_MEASURE},
        {"error on screen", FALSE, TRUE, FALSE, FALSE, true, PC::ROLE_ERROR},
        {"error in print output", FALSE, TRUE, FALSE, TRUE, false, 0},
        {"erase only", FALSE, FALSE, TRUE, FALSE, true, PC::ROLE_PAGE},
        {"neither", FALSE, FALSE, FALSE, FALSE, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The print flag belongs to the paint session, so each case begins its own. Clearing
        // afterwards leaves only what DrawStaffLines paints.
        context.BeginPaint(&dc, FALSE, c.bPrint);
        device.Clear();
        context.DrawStaffLines(5, 0x8000, 0, 2000, FALSE, c.bSelected, c.bError, c.bErase);
        const auto rects = Rectangles();
        // Five staff lines, plus one rectangle for a fill. The fill has to be record 0: painted
        // later, it would cover the lines.
        ASSERT_EQ(rects.size(), c.bFilled ? 6u : 5u);
        if (c.bFilled) {
            // The fill reaches from the top line's centre at 100 to the bottom line's at 180, over
            // the full width of 2000.
            EXPECT_EQ(rects[0].rect, QRect(0, 100, 2000, 80));
            EXPECT_EQ(rects[0].color, ColorFromColorRef(context.GetRoleColor(c.nRole)));
        }
    }
}

TEST_F(PageDrawing, PageNumberAlignsBetweenTheMargins)
{
    // Left margin 500, right margin 400 on a 10000-wide page: g = 500,
    // o = 9600.
    struct Case {
        int nAlignment;
        int x;          // the anchor
        double dShare;  // of the number's width left of the anchor
    };
    // The centred anchor lies midway between the margins: (500 + 9600) / 2 = 5050. Text is
    // recorded at its left end, so the share of the width left of the anchor is subtracted: none,
    // half or all of it.
    for (const Case& c : {Case{-1, 500, 0.0}, Case{0, 5050, 0.5}, Case{1, 9600, 1.0}}) {
        SCOPED_TRACE(c.nAlignment);
        device.Clear();
        context.DrawPageNumber(test::DrawingPageKey(), FALSE, 300, 500, 400, c.nAlignment, 17);
        const auto texts = Of(PaintRecord::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "17");
        const double w = QFontMetricsF(texts[0].font).horizontalAdvance("17");
        EXPECT_NEAR(TextPoint(texts[0]).x(), c.x - c.dShare * w, 2);
        // On the baseline at the bottom margin.
        EXPECT_NEAR(TextPoint(texts[0]).y(), 20000 - 300, 1);
    }
}

TEST_F(PageDrawing, MessageSkipsEmptyLinesAndStopsAtTheBottom)
{
    context.DrawPageMessage(test::DrawingPageKey(), CString("First\r\n\r\nSecond"), nullptr);
    auto texts = Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "First");
    EXPECT_EQ(texts[1].text, "Second");
    // The rows are 20 apart, so the empty line between them takes up no height; a blank row would
    // make the distance 40.
    EXPECT_NEAR(texts[1].points[0].y() - texts[0].points[0].y(), 20, 0.5);

    // A clip ending inside the second row keeps only the first.
    device.Clear();
    const RECT clip{0, 0, 5000, 40};
    context.DrawPageMessage(test::DrawingPageKey(), CString("First\nSecond"), &clip);
    EXPECT_EQ(Of(PaintRecord::Text).size(), 1u);
}

TEST_F(PageDrawing, BraceMovesLeftOfABracket)
{
    // Keeps the x of both passes, since the shift is checked as the difference between them.
    std::vector<double> xs;
    for (const BOOL bShift : {FALSE, TRUE}) {
        device.Clear();
        context.DrawSystemBrace(test::DrawingRowKey(0), test::DrawingRowKey(1), bShift);
        const auto texts = Of(PaintRecord::Text);
        ASSERT_EQ(texts.size(), 1u);
        // The brace is a single character sized to span both staves, from y 100 to 360: 260 * 10 /
        // 9 = 288.9, which MulDiv rounds to 289. The factor 96 / 72 turns the font's points into
        // pixels.
        EXPECT_EQ(texts[0].text, "{");
        // Character height MulDiv(360 - 100, 10, 9) pixels.
        EXPECT_NEAR(texts[0].font.pointSizeF() * 96 / 72, 289, 0.5);
        xs.push_back(TextPoint(texts[0]).x());
    }
    // Right-aligned at the staff's x 0; four bracket thicknesses (274)
    // further left beside a bracket.
    EXPECT_LT(xs[0], 0);
    // The face's stretch to its asked width moves the point a little.
    EXPECT_NEAR(xs[0] - xs[1], 1096, 15);
    // The last staff stays current.
    EXPECT_EQ(context.GetCurrentStaffKey(), test::DrawingRowKey(1));
}

TEST_F(PageDrawing, BracketBarSpansTheStaves)
{
    context.DrawSystemBracket(test::DrawingRowKey(0), test::DrawingRowKey(1));
    const auto rects = Rectangles();
    ASSERT_EQ(rects.size(), 1u);
    // The bar is 274 wide and lies left of the staff's x 0, from three thicknesses out (-822) to
    // two (-548). QRect corners are inclusive, hence -549 and 359.
    EXPECT_EQ(rects[0].rect, QRect(QPoint(-822, 100), QPoint(-549, 359)));
    EXPECT_EQ(Of(PaintRecord::Text).size(), 2u);
}

TEST_F(PageDrawing, LyricExtenderFillsTheSpanWithCopies)
{
    // A first drawing made only to get at the font. However many copies it holds, they form one
    // text record.
    context.DrawLyricExtender(0, 50, 0x8800000, 0, 0, CString("_"), FALSE);
    const auto one = Of(PaintRecord::Text);
    ASSERT_EQ(one.size(), 1u);
    const int m = static_cast<int>(QFontMetrics(one[0].font).horizontalAdvance('_'));
    // With an advance of 1, m / 2 would be 0, and the second case below would lose its bit beyond
    // three copies.
    ASSERT_GT(m, 1);

    struct Case {
        const char* name;
        int x1, x2;
        BOOL bSnap;
        int nCopies;   // 0: nothing drawn
        int x;
    };
    // With m = 10, the first span runs from 100 back to 94. The second is 35 long and needs four
    // copies, the last running past its end. In the third, the start 11 snaps up to 20, and four
    // copies cover the 31 units left to 51.
    const Case cases[] = {
        {"span ending before it starts", 100, 100 - m / 2 - 1, FALSE, 0, 0},
        {"three copies and a bit", 100, 100 + 3 * m + m / 2, FALSE, 4, 100},
        {"snap moves the start up to a multiple", m + 1, 5 * m + 1, TRUE, 4, 2 * m},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.Clear();
        context.DrawLyricExtender(c.x1, c.x2, 0x8800000, 0, 0, CString("_"), c.bSnap);
        const auto texts = Of(PaintRecord::Text);
        if (c.nCopies == 0) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, QString(c.nCopies, '_'));
        EXPECT_EQ(texts[0].points[0].x(), c.x);
    }
}

TEST_F(PageDrawing, TitleIsCentredAndComposerRightAlignedAboveTheirOffset)
{
    // The page is 10000 wide without margins; each block ends at its offset.
    context.DrawPageTitle(600, CString("Sonata"));
    context.DrawPageComposer(900, CString("Anon"));
    const auto texts = Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Sonata");
    EXPECT_EQ(texts[1].text, "Anon");
    const double wTitle = QFontMetricsF(texts[0].font).horizontalAdvance("Sonata");
    const double wComposer = QFontMetricsF(texts[1].font).horizontalAdvance("Anon");
    EXPECT_NEAR(TextPoint(texts[0]).x() + wTitle / 2, 5000, 2);
    EXPECT_NEAR(TextPoint(texts[1]).x() + wComposer, 10000, 2);
    // The gap between baseline and offset depends on the font, so the check only asks for a
    // baseline at or above the offset and less than two text heights away.
    for (const auto& [record, nOffset] : {std::pair{texts[0], 600}, std::pair{texts[1], 900}}) {
        EXPECT_LE(TextPoint(record).y(), nOffset);
        EXPECT_GT(TextPoint(record).y(), nOffset - 2 * QFontMetricsF(record.font).height());
    }
}

TEST_F(PageDrawing, StaffNameIsCentredOnItsStaff)
{
    context.DrawStaffName(test::DrawingRowKey(1), CString("Viola"), 300, FALSE);
    const auto texts = Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(TextPoint(texts[0]).x(), 300, 1);
    // Row 1's middle line lies at 320: the text's middle stays within a
    // few units of it.
    const QFontMetricsF metrics(texts[0].font);
    // The recorded point is on the baseline: subtracting the ascent gives the top of the text, and
    // adding half the height gives its middle.
    EXPECT_NEAR(TextPoint(texts[0]).y() - metrics.ascent() + metrics.height() / 2, 320, 6);
    // Drawing a name makes its staff current and leaves it so, which matters to later calls that
    // work on the current staff.
    EXPECT_EQ(context.GetCurrentStaffKey(), test::DrawingRowKey(1));
}

TEST_F(PageDrawing, ImagePageDrawsTheBitmapUnscaledAtThePageCorner)
{
    CBitmap bitmap;
    // One byte per pixel, 600 in all.
    const std::vector<BYTE> grey(30 * 20, 128);
    ASSERT_TRUE(bitmap.SetGreyImage(30, 20, grey.data()));
    // Were the zoom applied, the image would shrink to 15 by 10.
    context.SetZoom(50);
    context.DrawPageImage(test::DrawingPageKey(), &bitmap, nullptr);
    const auto pixmaps = Of(PaintRecord::Pixmap);
    ASSERT_EQ(pixmaps.size(), 1u);
    EXPECT_EQ(pixmaps[0].rect, QRectF(0, 0, 30, 20));
    EXPECT_EQ(pixmaps[0].source, QRectF(0, 0, 30, 20));

    // Nothing without a bitmap or for a page the context does not know.
    device.Clear();
    context.DrawPageImage(test::DrawingPageKey(), nullptr, nullptr);
    context.DrawPageImage(nullptr, &bitmap, nullptr);
    EXPECT_TRUE(device.Records().empty());
}

TEST_F(PageDrawing, MultiRestSignHasItsCountAboveTheStaff)
{
    // The sign itself is recorded first and the count second, so the checks below read texts[1]. A
    // step is half the spacing of 20, which puts the count at 100 - 10 = 90.
    context.DrawMultiRestSign(1000, 12);
    const auto texts = Of(PaintRecord::Text);
    ASSERT_EQ(texts.size(), 2u);
    // The count centred a step above the top line (y 90).
    EXPECT_EQ(texts[1].text, "12");
    const double w = QFontMetricsF(texts[1].font).horizontalAdvance("12");
    EXPECT_NEAR(TextPoint(texts[1]).x() + w / 2, 1000, 1);
    EXPECT_NEAR(TextPoint(texts[1]).y(), 90, 1);
}

TEST_F(PageDrawing, NothingWithoutADeviceContextAndColoursBalance)
{
    context.PushColorValue(0x123456);
    // Taken after the push, so it holds the colour the three drawings must restore. Each has to
    // pop as many colours as it pushes, or the pen or text colour would differ afterwards.
    const QColor before = dc.GetPainter()->pen().color();
    context.DrawPageMargins(test::DrawingPageKey(), 100, 100, 100, 100);
    context.DrawSystemBracket(test::DrawingRowKey(0), test::DrawingRowKey(1));
    context.DrawStaffLines(5, 0x8000, 0, 2000, FALSE, TRUE, FALSE, FALSE);
    EXPECT_EQ(dc.GetPainter()->pen().color(), before);
    EXPECT_EQ(dc.GetTextColor(), 0x123456u);
    // Removes the test's own colour while the device context is still attached.
    context.PopColors(1);

    // Ends the session before clearing, so that a record found below could only come from a
    // drawing made without a device context.
    context.EndPaint();
    device.Clear();
    context.DrawPageMargins(test::DrawingPageKey(), 100, 100, 100, 100);
    context.DrawStaffLines(5, 0x8000, 0, 2000, FALSE, TRUE, FALSE, FALSE);
    context.DrawSystemBrace(test::DrawingRowKey(0), test::DrawingRowKey(1), FALSE);
    EXPECT_TRUE(device.Records().empty());
}

} // namespace
} // namespace tv
