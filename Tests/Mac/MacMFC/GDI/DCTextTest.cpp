/*
 * Checks how a CDC places, decodes, clips and measures text by drawing on a device that records
 * paint calls, so that expectations are points, strings and regions rather than pixels. A TextDC
 * joins such a device, a CDC painting on it and a selected font. A test sets font, alignment,
 * origin or clip region first, then draws, then reads the one recorded item back through Text()
 * and Start(). Widths that depend on glyphs are measured through the same kind of dc instead of
 * being written down. Table rows each get a fresh TextDC, so neither records nor dc state carry
 * over.
 */
#include "Mac/MacMFC/GDI/DC.h"

#include "../../../RecordingPaintDevice.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tv {
namespace {

using test::PaintRecord;
using test::RecordingPaintDevice;

// A paint-time device context at 96 dpi with a 12-pixel DejaVu Sans.
struct TextDC {
    // The painter is opened on device here, so device must stay declared before dc: members are
    // built in declaration order.
    TextDC() : dc(nullptr, new QPainter(&device), nullptr)
    {
        // The negative height asks for a 12-pixel character height, which at 96 dpi is 12 * 72 /
        // 96 = 9 points.
        font.CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
        dc.SelectFont(&font);
    }
    // The one text item drawn.
    PaintRecord Text() const
    {
        // A count other than one is reported but does not stop the test, so an empty record stands
        // in when there is nothing to return.
        const std::vector<PaintRecord> texts = device.RecordsOf(PaintRecord::Text);
        EXPECT_EQ(texts.size(), 1u);
        return texts.empty() ? PaintRecord{} : texts.front();
    }
    // Where the text item starts on the device.
    QPointF Start() const
    {
        // Mapping the first point through the recorded transform gives device coordinates, with
        // origin, rotation and stretch included.
        const PaintRecord text = Text();
        return text.points.isEmpty() ? QPointF() : text.transform.map(text.points.front());
    }
    int Width(const char* text) const { return dc.GetTextExtent(CString(text)).cx; }

    RecordingPaintDevice device;
    CDC dc;
    CFont font;
};

// The point (50, 40) with the origin at (3, 4) is (53, 44) on the device; dx and dy are the
// further move to the left end of the baseline. Top alignment puts the baseline 12 lower, bottom
// alignment 3 higher.
TEST(TextOut, AlignmentMovesToTheBaselineStart)
{
    struct Case {
        const char* name;
        UINT align;
        int dx;   // in half text widths
        int dy;
    };
    const Case cases[] = {
        {"top left", TA_TOP | TA_LEFT, 0, 12},
        {"baseline", TA_BASELINE, 0, 0},
        {"bottom", TA_BOTTOM, 0, -3},
        {"centre on the baseline", TA_CENTER | TA_BASELINE, -1, 0},
        {"top right", TA_RIGHT | TA_TOP, -2, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDC t;
        t.dc.SetViewportOrg(3, 4);
        t.dc.SetTextAlign(c.align);
        // The low byte of a COLORREF is red, hence QColor(255, 0, 0) below.
        t.dc.SetTextColor(0x0000FF);
        const int w = t.Width("Hello");
        // With a width near zero the centred and right-aligned rows would expect the same x as the
        // left-aligned ones and prove nothing.
        ASSERT_GT(w, 20);
        EXPECT_TRUE(t.dc.TextOutString(50, 40, "Hello"));
        const PaintRecord text = t.Text();
        EXPECT_EQ(text.text, "Hello");
        EXPECT_EQ(text.font.family(), "DejaVu Sans");
        EXPECT_DOUBLE_EQ(text.font.pointSizeF(), 9.0);
        EXPECT_EQ(text.pen.color(), QColor(255, 0, 0));
        // Integer division truncates toward zero: for w = 31 the centred row gives -31 / 2 = -15,
        // so x is 38, while the right-aligned row moves the full 31.
        EXPECT_EQ(t.Start(), QPointF(53 + c.dx * w / 2, 44 + c.dy));
    }
}

// Orientation is in tenths of a degree, so 900 is a quarter turn.
TEST(TextOut, UprightFontsReadUpwards)
{
    TextDC t;
    CFont upright;
    upright.CreateFont(-12, 0, 0, 900, 0, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    t.dc.SelectFont(&upright);
    t.dc.SetTextAlign(TA_CENTER | TA_BASELINE);
    const int w = t.Width("Hello");
    t.dc.TextOutString(50, 40, "Hello");
    // Centring works along the text's own direction. As the text runs up the screen, its start
    // lies half a width below the point and x stays at 50.
    EXPECT_EQ(t.Start(), QPointF(50, 40 + w / 2));
    const QTransform turn = t.Text().transform;
    // Device y grows downwards, so 10 units along the text must come out as (0, -10).
    EXPECT_EQ(turn.map(QPointF(10, 0)) - turn.map(QPointF(0, 0)), QPointF(0, -10));

    // Other orientations draw nothing.
    CFont slanted;
    slanted.CreateFont(-12, 0, 0, 450, 0, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    t.dc.SelectFont(&slanted);
    // The upright text is still recorded; without clearing it the check for no text items would
    // fail.
    t.device.Clear();
    // Success is reported even though nothing is drawn.
    EXPECT_TRUE(t.dc.TextOutString(50, 40, "Hello"));
    EXPECT_TRUE(t.device.RecordsOf(PaintRecord::Text).empty());
}

// A font with a non-zero width is stretched so that its average character gets that width. If the
// text measures 61, natural is 61 / 9 = 6.78, the font asks for lround(13.56) = 14, and the factor
// f is 14 / 6.78, about 2.066.
TEST(TextOut, AverageWidthStretchesFromTheStart)
{
    TextDC t;
    const char* kText = "Wide text";
    const int n = 9;
    const double natural = static_cast<double>(t.Width(kText)) / n;
    CFont wide;
    wide.CreateFont(-12, static_cast<int>(std::lround(2 * natural)), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    t.dc.SelectFont(&wide);
    t.dc.SetTextAlign(TA_BASELINE);
    t.dc.TextOut(100, 40, kText, n);
    const PaintRecord text = t.Text();
    const double f = std::lround(2 * natural) / natural;
    EXPECT_NEAR(text.transform.m11(), f, 1e-9);
    // The stretch is horizontal only; the height must not change.
    EXPECT_DOUBLE_EQ(text.transform.m22(), 1.0);
    EXPECT_LE(t.Start().x(), 100.0);
    // The start may fall short of 100 by less than one stretched unit, which leaves room for a
    // position held in whole unstretched units: with f = 2.066, 100 / f is 48.4, and 48 maps back
    // to about 99.1.
    EXPECT_GT(t.Start().x(), 100.0 - f);
    EXPECT_EQ(t.Start().y(), 40.0);
}

// The selected font decides how bytes become characters. A symbol font maps each byte to U+F000
// plus its value and runs through NULs up to the count; another font reads UTF-8 and stops at the
// count or a NUL, whichever comes first; without a font the bytes are Latin-1.
TEST(TextOut, BytesByFontKind)
{
    struct Case {
        const char* name;
        bool symbol;
        bool noFont;
        std::string bytes;
        // Counts bytes, not characters: the three letters of the UTF-8 row take 5.
        int count;
        QString drawn;
        QPointF start;   // TA_TOP moves only with a font
    };
    const Case cases[] = {
        {"symbol byte", true, false, "A", 1, QString(QChar(0xF041)), QPointF(10, 32)},
        {"symbol bytes past a NUL", true, false, std::string("A\0B", 3), 3,
         QString(QChar(0xF041)) + QChar(0xF000) + QChar(0xF042), QPointF(10, 32)},
        {"UTF-8", false, false, "\xC3\xA9t\xC3\xA9", 5, QString::fromUtf8("\xC3\xA9t\xC3\xA9"), QPointF(10, 32)},
        {"UTF-8 stops at the count", false, false, "abcdef", 3, "abc", QPointF(10, 32)},
        {"UTF-8 stops at a NUL", false, false, std::string("ab\0cd", 5), 5, "ab", QPointF(10, 32)},
        {"no font: Latin-1", false, true, "\xE9t\xE9", 3, QString::fromLatin1("\xE9t\xE9"), QPointF(10, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDC t;
        CFont symbol;
        symbol.CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
        if (c.symbol)
            t.dc.SelectFont(&symbol);
        if (c.noFont)
            t.dc.SelectFont(nullptr);
        // The text is copied into a buffer of exactly its bytes.
        const std::vector<char> buffer(c.bytes.begin(), c.bytes.end());
        // No terminator follows the last byte, so where the count equals the buffer size it alone
        // ends the read.
        EXPECT_TRUE(t.dc.TextOut(10, 20, buffer.data(), c.count));
        EXPECT_EQ(t.Text().text, c.drawn);
        EXPECT_EQ(t.Start(), c.start);
    }
}

// The stretch factor divides by the text's natural average width, so empty text could yield an
// infinite or undefined scale. An empty string, a zero count and a null pointer must all succeed
// without drawing text.
TEST(TextOut, StretchNeedsAWidthToStretch)
{
    TextDC t;
    CFont wide;
    wide.CreateFont(-12, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    t.dc.SelectFont(&wide);
    EXPECT_TRUE(t.dc.TextOut(10, 20, "", 1));
    EXPECT_TRUE(t.dc.TextOut(10, 20, "abc", 0));
    EXPECT_TRUE(t.dc.TextOut(10, 20, nullptr, 3));
    for (const PaintRecord& record : t.device.Records())
        EXPECT_TRUE(std::isfinite(record.transform.m11()));
    EXPECT_TRUE(t.device.RecordsOf(PaintRecord::Text).empty());
}

// The result is 0 even when the text is drawn, so only the record shows success. The expected
// baselines lie 9 below the top edge, 6 below the middle (20 + 6 = 26) and 6 above the bottom edge
// (30 - 6 = 24).
TEST(DrawText, AlignsOneLineInTheRectangle)
{
    // The rectangle is (10, 10, 60, 30) and h is 12.
    TextDC probe;
    // Measured on a separate TextDC because the table is built before any row has its own; both
    // use the same font. With a = 13 the centred x is (70 - 13) / 2 = 28.
    const int a = probe.Width("Hi");
    const struct {
        const char* name;
        UINT format;
        int x;
        int y;
    } cases[] = {
        {"top left", DT_LEFT | DT_TOP | DT_SINGLELINE, 10, 19},
        {"centred", DT_CENTER | DT_VCENTER | DT_SINGLELINE, (70 - a) / 2, 26},
        {"bottom right", DT_RIGHT | DT_BOTTOM, 60 - a, 24},
        {"word break is ignored", DT_WORDBREAK | DT_NOPREFIX, 10, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextDC t;
        CRect rect(10, 10, 60, 30);
        EXPECT_EQ(t.dc.DrawText("Hi", 2, &rect, c.format), 0);
        EXPECT_EQ(t.Text().text, "Hi");
        EXPECT_EQ(t.Start(), QPointF(c.x, c.y));
    }
}

TEST(DrawText, EllipsisAndClipping)
{
    const char* kLong = "Hello wonderful world";
    struct Case {
        const char* name;
        UINT format;
        bool ellipsis;
        bool clipped;
    };
    const Case cases[] = {
        {"ellipsis", DT_END_ELLIPSIS, true, true},
        {"clipped", DT_LEFT, false, true},
        {"no clip", DT_NOCLIP, false, false},
        {"measure only draws", DT_CALCRECT, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDC t;
        t.dc.SetViewportOrg(5, 0);
        CRect rect(10, 10, 60, 30);
        // The count does not shorten the text.
        t.dc.DrawText(kLong, 3, &rect, c.format);
        // The rectangle is input only, even with DT_CALCRECT.
        EXPECT_EQ(rect, CRect(10, 10, 60, 30));
        const PaintRecord text = t.Text();
        EXPECT_EQ(text.clipped, c.clipped);
        if (c.clipped) {
            // The clip is in device coordinates: the left edge 10 plus the origin 5 is 15, and the
            // size stays 50 by 20.
            EXPECT_EQ(text.clip, QRegion(15, 10, 50, 20));
        }
        // The clip lasts for the one call and must be gone from the painter afterwards.
        EXPECT_FALSE(t.dc.GetPainter()->hasClipping());
        if (!c.ellipsis) {
            EXPECT_EQ(text.text, kLong);
            continue;
        }
        ASSERT_TRUE(text.text.endsWith("..."));
        const CString prefix(text.text.chopped(3));
        // The dots are reserved first. The prefix must be the longest that fits in what remains of
        // the 50 pixels: it fits, and one more letter would not.
        const int room = 50 - t.Width("...");
        EXPECT_GT(prefix.GetLength(), 0);
        EXPECT_TRUE(CString(kLong).Left(prefix.GetLength()) == prefix);
        EXPECT_LE(t.Width(prefix), room);
        EXPECT_GT(t.Width(CString(kLong).Left(prefix.GetLength() + 1)), room);
    }
}

// Each of the nine letters takes two UTF-8 bytes. Shortening byte by byte could split a pair, and
// the stray half would decode to the replacement character.
TEST(DrawText, EllipsisKeepsWholeCharacters)
{
    TextDC t;
    CRect rect(0, 0, 40, 20);
    t.dc.DrawTextString(CString("\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC\xC3\xA4\xC3\xB6\xC3\xBC"), &rect,
                        DT_END_ELLIPSIS);
    const QString drawn = t.Text().text;
    EXPECT_TRUE(drawn.endsWith("..."));
    EXPECT_FALSE(drawn.contains(QChar::ReplacementCharacter));
}

// Null text, a null rectangle and a missing font each make the call return 0 with nothing
// recorded. As drawing returns 0 too, the empty record list is the real check.
TEST(DrawText, NeedsTextFontAndRectangle)
{
    TextDC t;
    CRect rect(0, 0, 40, 20);
    EXPECT_EQ(t.dc.DrawText(nullptr, 0, &rect, 0), 0);
    EXPECT_EQ(t.dc.DrawText("a", 1, nullptr, 0), 0);
    t.dc.SelectFont(nullptr);
    EXPECT_EQ(t.dc.DrawText("a", 1, &rect, 0), 0);
    EXPECT_EQ(t.dc.ExtTextOut(0, 0, ETO_CLIPPED, &rect, "a"), 0);
    EXPECT_TRUE(t.device.Records().empty());
}

// With the origin at (2, 2) the rectangle becomes (12, 22) with size 50 by 20. The region ends at
// x = 30, which leaves a width of 18.
TEST(ExtTextOut, ClipsToTheRectangleAndTheRegion)
{
    struct Case {
        const char* name;
        UINT options;
        bool region;
        bool clipped;
        QRegion clip;
    };
    const Case cases[] = {
        {"unclipped", 0, false, false, QRegion()},
        {"clipped", ETO_CLIPPED, false, true, QRegion(12, 22, 50, 20)},
        {"clipped in a region", ETO_CLIPPED, true, true, QRegion(12, 22, 18, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextDC t;
        CRgn left;
        left.CreateRectRgn(0, 0, 30, 100);
        // Selected while the origin is still (0, 0), so the region's edge is at 30 on the device.
        if (c.region)
            t.dc.SelectClipRgn(&left);
        t.dc.SetViewportOrg(2, 2);
        CRect rect(10, 20, 60, 40);
        EXPECT_EQ(t.dc.ExtTextOut(7, 99, c.options, &rect, "Hi"), 0);
        const PaintRecord text = t.Text();
        EXPECT_EQ(text.text, "Hi");
        // The y comes from the rectangle, not from the 99 passed in: 20 + 2 + 12 = 34. The x
        // appears on the device as the 7 passed in.
        EXPECT_EQ(t.Start(), QPointF(7, 34));
        EXPECT_EQ(text.clipped, c.clipped);
        if (c.clipped) {
            EXPECT_EQ(text.clip, c.clip);
        }
        // A clip added for the call is removed again, while one selected by the caller must
        // survive.
        EXPECT_EQ(t.dc.GetPainter()->hasClipping(), c.region);
    }
}

TEST(TextExtent, HeightsAndWidths)
{
    TextDC t;
    const CSize whole = t.dc.GetTextExtent(CString("abc"));
    EXPECT_GT(whole.cx, 0);
    // This overload returns the height with the sign the font was created with; the counted forms
    // return it positive.
    EXPECT_EQ(whole.cy, -12);
    EXPECT_EQ(t.dc.GetTextExtent("abc", 3), CSize(whole.cx, 12));
    EXPECT_EQ(t.dc.GetTextExtentCount("abc", 3), CSize(whole.cx, 12));
    EXPECT_LT(t.dc.GetTextExtentCount("abc", 2).cx, whole.cx);

    t.dc.SelectFont(nullptr);
    EXPECT_EQ(t.dc.GetTextExtent(CString("abc")), CSize(0, 0));
    EXPECT_EQ(t.dc.GetTextExtentCount("abc", 3), CSize(0, 0));
}

TEST(TextMetrics, FromTheFontOnTheDevice)
{
    TextDC t;
    CFont font;
    font.CreateFont(-12, 0, 0, 0, 700, 1, 0, 1, SYMBOL_CHARSET, 0, 0, 0, 0x22, "DejaVu Sans");
    t.dc.SelectFont(&font);
    TEXTMETRIC tm{};
    // A marker value: the field is not filled in, so 77 must still be there after the call.
    tm.tmDigitizedAspectX = 77;
    ASSERT_TRUE(t.dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, -12);
    EXPECT_GT(tm.tmAscent, 0);
    EXPECT_GT(tm.tmDescent, 0);
    // The signed height is subtracted, so -12 adds 12.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmAscent + tm.tmDescent + 12);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, 700);
    EXPECT_EQ(tm.tmItalic, 1);
    EXPECT_EQ(tm.tmUnderlined, 0);
    EXPECT_EQ(tm.tmStruckOut, 1);
    EXPECT_EQ(tm.tmPitchAndFamily, 0x22);
    EXPECT_EQ(tm.tmCharSet, 0);
    EXPECT_EQ(tm.tmDigitizedAspectX, 77);

    EXPECT_FALSE(t.dc.GetTextMetrics(nullptr));
    CFont faceless;
    // A font without a face name is refused just like no font at all.
    faceless.CreateFont(-12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "");
    t.dc.SelectFont(&faceless);
    EXPECT_FALSE(t.dc.GetTextMetrics(&tm));
    t.dc.SelectFont(nullptr);
    EXPECT_FALSE(t.dc.GetTextMetrics(&tm));
}

} // namespace
} // namespace tv
