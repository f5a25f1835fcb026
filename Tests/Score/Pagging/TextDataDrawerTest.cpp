/*
 * Checks how a CTextDataDrawer lays out, draws, measures and hit-tests the lines of a
 * CChunkTextList in a style taken from a CETextStyleMgr. The TextDrawing fixture ties these
 * together: a test sets up the style table and the lines first, then builds a drawer over both and
 * a DC. Drawing goes through the DC to a recording paint device, and the tests compare the
 * recorded shapes with expected positions or read back what the DC has selected. The caret's
 * inversion depends on the pixels beneath it, so that test paints on an image instead. A last test
 * exercises the list by itself.
 */
#include "Score/Pagging/TextDataDrawer.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "../../RecordingPaintDevice.h"
#include "Score/ChunkTextList.h"
#include "Score/ETextStyleMgr.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tv {
namespace {

using test::PaintRecord;
using test::RecordingPaintDevice;

// Not entry 0: the line height test sets this entry to -30 and still expects -15 for a bad index,
// which has to come from the untouched first entry.
constexpr int kStyle = 1;

// A drawer that notes where its lines go and whether its font was
// selected for them.
class NotingDrawer : public CTextDataDrawer {
public:
    using CTextDataDrawer::CTextDataDrawer;

    struct Line {
        int nLine;
        int x;
        int y;
        bool bFontSelected;
    };
    std::vector<Line> lines;
    // Has to be set before Draw(); while it is null every line is noted as having no font
    // selected.
    CDC* pDC = nullptr;

    void DrawLine(int nLine, int x, int y) override
    {
        // The font is recognised by its height alone: the drawer's line height, such as -15,
        // against the -12 of the fixture's own font. A style that scaled to -12 could not be told
        // apart.
        lines.push_back({nLine, x, y, pDC != nullptr && pDC->GetCurrentFont() != nullptr &&
                                          pDC->GetCurrentFont()->GetRecord().lfHeight == GetLineHeight()});
        // Passing the call on keeps the text reaching the device, which the count of text records
        // depends on.
        CTextDataDrawer::DrawLine(nLine, x, y);
    }
};

// Text in a DejaVu Sans style of the given height and frame flags, on a
// recording device that has a font of its own selected.
class TextDrawing : public ::testing::Test {
protected:
    TextDrawing() : dc(nullptr, new QPainter(&device), nullptr)
    {
        own.CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
        dc.SelectFont(&own);
    }
    void SetStyle(LONG nHeight, DWORD nAttributes)
    {
        // Value-initialised, so the fields not set below are zero and no frame flag is left over
        // from an earlier case.
        tagETextStyle style{};
        std::strcpy(style.logFont.lfFaceName, "DejaVu Sans");
        style.logFont.lfHeight = nHeight;
        style.nAttributes = nAttributes;
        styles.SetAt(kStyle, style);
    }
    // Outlines drawn in a pen of the width.
    std::vector<QRectF> Outlines(PaintRecord::Kind kind, qreal dWidth) const
    {
        std::vector<QRectF> found;
        // Keeps the order of recording. Filled shapes are left out, and the exact width lets a
        // test pick out its own outlines by the pen it expects.
        for (const PaintRecord& record : device.RecordsOf(kind))
            if (record.pen.style() != Qt::NoPen && record.pen.widthF() == dWidth && record.brush.style() == Qt::NoBrush)
                found.push_back(record.rect);
        return found;
    }

    // Stays ahead of dc: members are constructed in this order, and the painter given to dc opens
    // on this device.
    RecordingPaintDevice device{QSize(600, 600)};
    CDC dc;
    CFont own;
    CETextStyleMgr styles;
    CChunkTextList text{U"ab", kStyle};
};

// The zoom of 100 exposes the scale that whole pixels hide: 1524 for 1600 is a factor of 0.9525.
// At zoom 1 that makes 15.24 of 16 and 16.19 of 17, hence 15 and 16. The sign stays negative, as
// in the style.
TEST_F(TextDrawing, LineHeightIsTheStyleHeightScaledByTheZoom)
{
    struct Case {
        LONG nStyleHeight;
        double dZoom;
        int nKind;
        int nLineHeight;
    };
    const Case cases[] = {
        {-16, 1.0, kStyle, -15},
        {-16, 100.0, kStyle, -1524},
        {-17, 1.0, kStyle, -16},
        // A style index outside the table reads the first style (16 high).
        {-30, 1.0, 99, -15},
        {-30, 1.0, -1, -15},
    };
    for (const Case& c : cases) {
        SetStyle(c.nStyleHeight, 0);
        const CChunkTextList kind(U"x", c.nKind);
        const CTextDataDrawer drawer(&dc, &kind, &styles, c.dZoom, false);
        EXPECT_EQ(drawer.GetLineHeight(), c.nLineHeight) << c.nStyleHeight << " " << c.dZoom << " " << c.nKind;
    }
}

TEST_F(TextDrawing, LinesRunDownwardWithTheFontSelectedOnlyWhileDrawing)
{
    SetStyle(-16, 0);
    text.AddItem(U"cd");
    text.AddItem(U"ef");
    for (const bool bCentred : {false, true}) {
        NotingDrawer drawer(&dc, &text, &styles, 1.0, bCentred);
        drawer.pDC = &dc;
        drawer.Draw(100, 200);
        ASSERT_EQ(drawer.lines.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(drawer.lines[static_cast<size_t>(i)].nLine, i);
            EXPECT_EQ(drawer.lines[static_cast<size_t>(i)].x, 100);
            EXPECT_EQ(drawer.lines[static_cast<size_t>(i)].y, 215 + 15 * i);
            EXPECT_TRUE(drawer.lines[static_cast<size_t>(i)].bFontSelected);
        }
        EXPECT_EQ(drawer.GetTotalHeight(), 45);
        EXPECT_EQ(dc.GetCurrentFont(), &own);
        // SetTextAlign() returns the previous alignment, so this reads what Draw() left behind and
        // also resets it for the next pass.
        EXPECT_EQ(dc.SetTextAlign(TA_TOP), bCentred ? TA_BOTTOM | TA_CENTER : TA_BOTTOM);
        // The device is not cleared between the passes, so the second one finds 3 + 3 records.
        EXPECT_EQ(device.RecordsOf(PaintRecord::Text).size(), bCentred ? 6u : 3u);
    }
}

// Widths have to come from the style's font even though the DC has another one selected, and that
// other font has to be back afterwards.
TEST_F(TextDrawing, MeasuresInItsOwnFont)
{
    SetStyle(-16, 0);
    text.AddItem(U"abcdef");
    CTextDataDrawer drawer(&dc, &text, &styles, 1.0, false);
    const int nWhole = drawer.GetLineExtent(0);
    ASSERT_GT(nWhole, 0);
    // A count not below the length, negative ones too, is the whole line.
    EXPECT_EQ(drawer.GetPrefixWidth(0, 2), nWhole);
    EXPECT_EQ(drawer.GetPrefixWidth(0, 0x7FFFFFFF), nWhole);
    EXPECT_EQ(drawer.GetPrefixWidth(0, -1), nWhole);
    EXPECT_LT(drawer.GetPrefixWidth(0, 1), nWhole);
    EXPECT_EQ(drawer.GetPrefixWidth(0, 0), 0);
    EXPECT_EQ(drawer.GetLineWidth(0), nWhole);
    EXPECT_EQ(drawer.GetMaxLineWidth(), drawer.GetLineWidth(1));
    EXPECT_EQ(drawer.GetMaxLineExtent(), drawer.GetLineExtent(1));
    EXPECT_GT(drawer.GetLineExtent(1), nWhole);
    // The 12-pixel font of the context measures "ab" narrower.
    EXPECT_LT(dc.GetTextExtent(CString("ab")).cx, nWhole);
    EXPECT_EQ(dc.GetCurrentFont(), &own);
}

TEST_F(TextDrawing, HitTestFindsLineAndCharacter)
{
    SetStyle(-16, 0);
    text.AddItem(U"abcd");
    text.AddItem(U"abc");
    CTextDataDrawer drawer(&dc, &text, &styles, 1.0, false);
    const int w1 = drawer.GetPrefixWidth(2, 1);
    const int w2 = drawer.GetPrefixWidth(2, 2);
    struct Case {
        const char* name;
        int x;
        int y;
        int nLine;
        int nCharacter;
    };
    const Case cases[] = {
        {"left of the text", 0, 31, 2, -1},
        {"in the first character", w1, 31, 2, 0},
        {"in the second character", w1 + 1, 31, 2, 1},
        {"at the second's end", w2, 31, 2, 1},
        {"beyond the line's end", 500, 31, 2, 3},
        {"first line", 500, 14, 0, 2},
        {"second line", 500, 15, 1, 4},
    };
    for (const Case& c : cases) {
        // No case expects 99, so an output that HitTest() failed to write would show.
        int nCharacter = 99;
        int nLine = 99;
        drawer.HitTest(c.x, c.y, &nCharacter, &nLine);
        EXPECT_EQ(nLine, c.nLine) << c.name;
        EXPECT_EQ(nCharacter, c.nCharacter) << c.name;
    }
    EXPECT_EQ(dc.GetCurrentFont(), &own);
}

TEST_F(TextDrawing, AnEmptyStyleTableGivesAZeroHeightThatHitTestsToTheFirstLine)
{
    styles.RemoveAll();
    CTextDataDrawer drawer(&dc, &text, &styles, 1.0, false);
    EXPECT_EQ(drawer.GetLineHeight(), 0);
    int nCharacter = 99;
    int nLine = 99;
    // A y of 40 cannot be divided by a line height of zero, so the line has to come out as 0
    // without that division.
    drawer.HitTest(0, 40, &nCharacter, &nLine);
    EXPECT_EQ(nLine, 0);
    EXPECT_EQ(nCharacter, -1);
    // A null style table counts like an empty one: no height, and no failure.
    CTextDataDrawer unstyled(&dc, &text, nullptr, 1.0, false);
    EXPECT_EQ(unstyled.GetTotalHeight(), 0);
}

TEST_F(TextDrawing, TheFrameShapeFollowsTheStyleFlags)
{
    struct Case {
        const char* name;
        DWORD nAttributes;
        bool bCentred;
        int nEllipses;
        int nRectangles;
    };
    const Case cases[] = {
        {"no frame", 0, false, 0, 0},
        {"ellipse", TEXT_STYLE_FRAME, false, 1, 0},
        {"rectangle", TEXT_STYLE_FRAME | 2, false, 0, 1},
        {"rectangle by the other shape bit", TEXT_STYLE_FRAME | 4, false, 0, 1},
        {"centred text framed from its x", TEXT_STYLE_FRAME | 2, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the outlines of the previous case, which would otherwise be counted again.
        device.Clear();
        SetStyle(-16, c.nAttributes);
        CPen* pPen = dc.GetCurrentPen();
        CTextDataDrawer drawer(&dc, &text, &styles, 1.0, c.bCentred);
        drawer.Draw(100, 200);
        const int w = drawer.GetMaxLineExtent();
        // 6 pixels outside the text (9 across for the ellipse), a 2-pixel pen.
        const std::vector<QRectF> ellipses = Outlines(PaintRecord::Ellipse, 2);
        const std::vector<QRectF> rectangles = Outlines(PaintRecord::Rect, 2);
        // Stops here on a wrong count, since the checks below index the first element.
        ASSERT_EQ(static_cast<int>(ellipses.size()), c.nEllipses);
        ASSERT_EQ(static_cast<int>(rectangles.size()), c.nRectangles);
        if (c.nEllipses > 0) {
            // The box starts at 100 - 9 = 91 and 200 - 6 = 194. The half pixel is the centre of
            // the edge pixel, and the 1 taken off each size reflects that GDI leaves out the right
            // and bottom edges.
            EXPECT_EQ(ellipses[0], QRectF(91.5, 194.5, w + 18 - 1, 15 + 12 - 1));
        }
        if (c.nRectangles > 0) {
            // The same left edge holds for the centred case: the frame does not move by half the
            // text's width.
            EXPECT_EQ(rectangles[0], QRectF(94.5, 194.5, w + 12 - 1, 15 + 12 - 1));
        }
        EXPECT_EQ(dc.GetCurrentPen(), pPen);
    }
}

TEST_F(TextDrawing, CaretAndSelectionSpanTheLineBoxes)
{
    SetStyle(-17, 0);
    text.AddItem(U"abcd");
    text.AddItem(U"xyz");
    CTextDataDrawer drawer(&dc, &text, &styles, 1.0, false);
    ASSERT_EQ(drawer.GetLineHeight(), -16);

    // Two pixels wide, from 1 below the line's bottom (117) to 19 above it.
    CPen* pPen = dc.GetCurrentPen();
    // The caret covers columns 49 and 50, one on each side of the given x.
    drawer.DrawCaret(50, 100, 0, 0);
    const std::vector<PaintRecord> strokes = device.RecordsOf(PaintRecord::Line);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].points, QPolygonF({QPointF(49.5, 117.5), QPointF(49.5, 98.5)}));
    EXPECT_EQ(strokes[1].points, QPolygonF({QPointF(50.5, 117.5), QPointF(50.5, 98.5)}));
    EXPECT_EQ(dc.GetCurrentPen(), pPen);

    // From the second character of the first line to the second of the
    // last: the middle line whole.
    CPen pen(PS_SOLID, 3, 0);
    // The selection is drawn in whatever pen the DC holds, so the width of 3 identifies its
    // rectangles.
    dc.SelectPen(&pen);
    device.Clear();
    drawer.DrawSelection(&dc, 50, 100, 1, 0, 2, 2);
    const std::vector<QRectF> rows = Outlines(PaintRecord::Rect, 3);
    ASSERT_EQ(rows.size(), 3u);
    const double left = 49.5;
    // Rows begin one pixel left of the text's x, hence 49.5, and a partly selected row is offset
    // by the width of the characters before the selection.
    EXPECT_EQ(rows[0].left(), left + drawer.GetPrefixWidth(0, 1));
    EXPECT_EQ(rows[0].right(), left + drawer.GetLineWidth(0) - 1);
    EXPECT_EQ(rows[0].top(), 98.5);
    EXPECT_EQ(rows[1].left(), left);
    EXPECT_EQ(rows[1].right(), left + drawer.GetLineWidth(1) - 1);
    EXPECT_EQ(rows[1].top(), 98.5 + 16);
    // The last row ends after two characters of "xyz", not at the line's end.
    EXPECT_EQ(rows[2].right(), left + drawer.GetPrefixWidth(2, 2) - 1);
    EXPECT_EQ(dc.GetCurrentFont(), &own);
}

TEST_F(TextDrawing, TheCaretInvertsWhatLiesUnderIt)
{
    SetStyle(-17, 0);
    QImage image(100, 70, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC imageDC(nullptr, new QPainter(&image), nullptr);
    imageDC.FillSolidRect(50, 0, 50, 70, 0);   // ink on the right half
    CTextDataDrawer drawer(&imageDC, &text, &styles, 1.0, false);
    // One caret on white paper and one on black ink: the first must come out black, the second
    // white.
    drawer.DrawCaret(20, 40, 0, 0);
    drawer.DrawCaret(70, 40, 0, 0);
    // SetROP2() returns the mode that was in force, so the call itself does the reading.
    EXPECT_EQ(imageDC.SetROP2(R2_COPYPEN), R2_COPYPEN) << "the drawing mode is restored";
    imageDC.DeleteDC();

    // Two columns from 1 below the line's bottom (57) to 19 above it.
    for (const int y : {40, 57}) {
        SCOPED_TRACE(y);
        // The mask drops the alpha byte. The line runs from 40 to 40 + 16 = 56, so y 57 is the
        // caret's lowest row.
        EXPECT_EQ(image.pixel(19, y) & 0xFFFFFF, 0u);
        EXPECT_EQ(image.pixel(20, y) & 0xFFFFFF, 0u);
        EXPECT_EQ(image.pixel(69, y) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(image.pixel(70, y) & 0xFFFFFF, 0xFFFFFFu);
    }
    EXPECT_EQ(image.pixel(21, 45) & 0xFFFFFF, 0xFFFFFFu) << "paper beside the caret";
    EXPECT_EQ(image.pixel(20, 62) & 0xFFFFFF, 0xFFFFFFu) << "paper below the caret";
    EXPECT_EQ(image.pixel(71, 45) & 0xFFFFFF, 0u) << "ink beside the caret";
}

TEST(ChunkTextList, ItemsAreKeptWithinTheList)
{
    CChunkTextList list(U"first", 2);
    list.AddItem(U"second");
    EXPECT_EQ(list.GetKind(), 2);
    EXPECT_EQ(list.GetCount(), 2);
    // Indexes are clamped: -3 reads the first item, and 7 the last one of two.
    EXPECT_EQ(list.GetItem(-3), U"first");
    EXPECT_EQ(list.GetItem(1), U"second");
    EXPECT_EQ(list.GetItem(7), U"second");
}

} // namespace
} // namespace tv
