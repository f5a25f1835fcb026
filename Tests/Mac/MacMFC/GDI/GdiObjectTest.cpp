/*
 * Checks the pen, brush, font and region objects and their conversions to and from Qt types and
 * the plain LOGPEN and LOGFONT records. Objects start without a handle and gain one when created,
 * the handle being the object's own address. Font sizes depend on a device's resolution, so the
 * font tests pass images with a set number of dots per metre. The width test compares TextWidth,
 * which remembers results, with MeasureTextWidth, which serves as the reference. Regions hold
 * either bounds alone or a list of rectangles, and a separate null flag stands for no clipping.
 */
#include "Mac/MacMFC/GDI/GdiObject.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tv {
namespace {

// An image whose logical resolution is 96 dpi (3780 dots per metre).
QImage ImageAt96Dpi()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

// The bytes from high to low are transparency, blue, green, red. Transparency is the reverse of
// alpha: 0x80 is 128, so alpha is 255 - 128 = 127. Each row is checked in both directions, so the
// conversion must lose nothing.
TEST(ColorRef, TopByteIsTransparency)
{
    struct Case {
        COLORREF color;
        QColor expected;
    };
    const Case cases[] = {
        {0x000000FF, QColor(255, 0, 0, 255)},
        {0x00123456, QColor(0x56, 0x34, 0x12, 255)},
        {0x80FF0000, QColor(0, 0, 255, 127)},
        {0xFF000000, QColor(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorFromColorRef(c.color), c.expected) << std::hex << c.color;
        EXPECT_EQ(ColorRefFromColor(c.expected), c.color) << std::hex << c.color;
    }
}

TEST(GdiObject, HandleIsTheObjectOnceCreated)
{
    CPen pen;
    EXPECT_EQ(pen.GetSafeHandle(), nullptr);
    pen.CreatePen(PS_SOLID, 1, 0);
    // The cast matters because the handle is the address of the base class part.
    EXPECT_EQ(pen.GetSafeHandle(), static_cast<CGdiObject*>(&pen));
    EXPECT_TRUE(pen.Detach());
    // A second Detach in a row has no handle left to give up and fails.
    EXPECT_FALSE(pen.Detach());
    EXPECT_FALSE(pen.Attach(nullptr));
    EXPECT_TRUE(pen.Attach(&pen));

    CFont font;
    font.CreateStockObject(DEFAULT_GUI_FONT);
    EXPECT_EQ(CFont::FromHandle(font.GetSafeHandle()), &font);
}

// A pen keeps two views: the QPen used to draw and the record returned to callers. A width of 0 or
// less draws at 0.9 but is recorded as 0, so -4 comes back as 0. The two dash-dot styles draw
// solid, yet the record keeps their style number.
TEST(Pen, StyleWidthAndColour)
{
    struct Case {
        int style;
        int width;
        COLORREF color;
        Qt::PenStyle qtStyle;
        double qtWidth;
        LONG logWidth;
        COLORREF logColor;
    };
    const Case cases[] = {
        {PS_SOLID, 0, 0x0000FF, Qt::SolidLine, 0.9, 0, 0x0000FF},
        {PS_DASH, 0, 0x0000FF, Qt::DashLine, 0.9, 0, 0x0000FF},
        {PS_DOT, 3, 0x00FF00, Qt::DotLine, 3.0, 3, 0x00FF00},
        {PS_DASHDOT, 2, 0, Qt::SolidLine, 2.0, 2, 0},
        {PS_DASHDOTDOT, -4, 0, Qt::SolidLine, 0.9, 0, 0},
        {PS_NULL, 1, 0x123456, Qt::NoPen, 1.0, 1, 0x123456},
        {PS_SOLID, 1, 0x80FF0000, Qt::SolidLine, 1.0, 1, 0xFF0000},   // the record has no transparency
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        CPen pen(c.style, c.width, c.color);
        EXPECT_EQ(pen.GetQPen().style(), c.qtStyle);
        EXPECT_DOUBLE_EQ(pen.GetQPen().widthF(), c.qtWidth);
        // The QPen keeps the transparency that the record drops.
        EXPECT_EQ(pen.GetQPen().color(), ColorFromColorRef(c.color));
        LOGPEN log{};
        ASSERT_TRUE(pen.GetLogPen(&log));
        EXPECT_EQ(log.lopnStyle, static_cast<UINT>(c.style));
        EXPECT_EQ(log.lopnWidth.x, c.logWidth);
        EXPECT_EQ(log.lopnWidth.y, c.logWidth);
        EXPECT_EQ(log.lopnColor, c.logColor);

        // A copy through the record draws the same, but is not created.
        CPen copy;
        ASSERT_TRUE(copy.CreatePenIndirect(&log));
        EXPECT_EQ(copy.GetQPen().style(), c.qtStyle);
        // The original style must survive the copy even where the pen draws solid; comparing only
        // Qt styles would miss its loss.
        EXPECT_EQ(copy.GetStyle(), c.style);
        EXPECT_EQ(copy.GetSafeHandle(), nullptr);
    }
    CPen pen;
    EXPECT_FALSE(pen.CreatePenIndirect(nullptr));
    EXPECT_FALSE(pen.GetLogPen(nullptr));
}

// A stock index of another kind is refused and leaves the pen without a handle; the same pen can
// then still take the right one.
TEST(Pen, OnlyTheNullStockPen)
{
    CPen pen;
    EXPECT_FALSE(pen.CreateStockObject(ANSI_VAR_FONT));
    EXPECT_EQ(pen.GetSafeHandle(), nullptr);
    ASSERT_TRUE(pen.CreateStockObject(NULL_PEN));
    EXPECT_EQ(pen.GetStyle(), PS_NULL);
    EXPECT_EQ(pen.GetQPen().style(), Qt::NoPen);
    EXPECT_NE(pen.GetSafeHandle(), nullptr);
}

TEST(Brush, EmptyOrSolid)
{
    CBrush empty;
    EXPECT_EQ(empty.GetQBrush().style(), Qt::NoBrush);
    EXPECT_EQ(empty.GetSafeHandle(), nullptr);
    // A failed call must leave the brush usable, as it is filled with a colour further down.
    EXPECT_FALSE(empty.CreateStockObject(NULL_PEN));

    CBrush solid(0x800000FF);
    EXPECT_EQ(solid.GetQBrush().style(), Qt::SolidPattern);
    // Transparency 0x80 becomes alpha 127, as for plain colours.
    EXPECT_EQ(solid.GetQBrush().color(), QColor(255, 0, 0, 127));
    EXPECT_NE(solid.GetSafeHandle(), nullptr);

    ASSERT_TRUE(empty.CreateSolidBrush(0x00FF00));
    EXPECT_EQ(empty.GetQBrush().color(), QColor(0, 255, 0));
}

// Qt weights here are whole hundreds up to 900: 101 becomes 200, 550 becomes 600, and 1000 is held
// at 900. Zero and negative weights mean no choice and give the weight of a default QFont.
TEST(Font, WeightRoundsUpToTheNextHundred)
{
    struct Case {
        LONG weight;
        int qtWeight;
    };
    const Case cases[] = {
        {0, QFont().weight()}, {-5, QFont().weight()}, {1, 100}, {100, 100}, {101, 200},
        {550, 600}, {700, 700}, {801, 900}, {1000, 900},
    };
    QImage device = ImageAt96Dpi();
    for (const Case& c : cases) {
        CFont font;
        font.CreateFont(-12, 0, 0, 0, c.weight, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
        EXPECT_EQ(font.ToQFont(&device).weight(), c.qtWeight) << c.weight;
    }
}

// Pixel heights turn into points by way of the device: 12 * 72 / 96 = 9 points at 96 dpi, but 12
// points at 72 dpi. The way back gives 9 * 96 / 72 = 12, stored as -12. Weight 550 has become 600
// by then, so the trip keeps the rounded value, not the first one.
TEST(Font, RecordAndQFontRoundTrip)
{
    QImage device96 = ImageAt96Dpi();
    QImage device72(4, 4, QImage::Format_RGB32);
    // 2835 dots per metre are 72 dpi. Setting only the vertical value is enough, since the size
    // follows from the height.
    device72.setDotsPerMeterY(2835);

    CFont font;
    font.CreateFont(-12, 0, 0, 0, 550, 1, 1, 0, 0, 0, 0, 0, 0, "Liberation Serif");
    const QFont qfont = font.ToQFont(&device96);
    EXPECT_EQ(qfont.family(), "Liberation Serif");
    EXPECT_DOUBLE_EQ(qfont.pointSizeF(), 9.0);
    EXPECT_EQ(qfont.weight(), 600);
    EXPECT_TRUE(qfont.italic());
    EXPECT_TRUE(qfont.underline());
    EXPECT_FALSE(qfont.strikeOut());
    EXPECT_DOUBLE_EQ(font.ToQFont(&device72).pointSizeF(), 12.0);

    CFont back;
    ASSERT_TRUE(back.FromQFont(qfont, &device96));
    const LOGFONT& log = back.GetRecord();
    EXPECT_EQ(log.lfHeight, -12);
    EXPECT_EQ(log.lfWeight, 600);
    EXPECT_STREQ(log.lfFaceName, "Liberation Serif");
    EXPECT_EQ(log.lfItalic, 1);
    EXPECT_EQ(log.lfUnderline, 1);
    EXPECT_EQ(log.lfStrikeOut, 0);
    EXPECT_EQ(log.lfWidth, 0);
    EXPECT_NE(back.GetSafeHandle(), nullptr);

    // A positive height comes back as a character height.
    font.CreateFont(12, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, "DejaVu Sans");
    ASSERT_TRUE(back.FromQFont(font.ToQFont(&device96), &device96));
    EXPECT_EQ(back.GetRecord().lfHeight, -12);
    // The weight 0 went out as the default weight and returns as an explicit normal one.
    EXPECT_EQ(back.GetRecord().lfWeight, FW_NORMAL);
    EXPECT_EQ(back.GetRecord().lfStrikeOut, 1);

    QFont odd("DejaVu Sans");
    // 450 is no whole hundred and comes back as FW_NORMAL.
    odd.setWeight(static_cast<QFont::Weight>(450));
    odd.setPointSizeF(9.0);
    ASSERT_TRUE(back.FromQFont(odd, &device96));
    EXPECT_EQ(back.GetRecord().lfWeight, FW_NORMAL);
    // Without a device there is no resolution to turn points into pixels.
    EXPECT_FALSE(back.FromQFont(odd, nullptr));
}

// One font object changed between measurements, on two resolutions and
// without a device: each remembered width is the one the metrics give for
// the font and device of that moment, also once the store has overflowed.
TEST(Font, RememberedWidthFollowsTheFontAndDevice)
{
    struct Step {
        const char* what;
        LONG height;
        LONG weight;
        BYTE italic;
        BYTE charSet;
        const char* face;
    };
    // The first five steps change one property at a time, so a width remembered without regard to
    // that property shows up under its name. The last step returns to the first font after the
    // others have been measured.
    const Step steps[] = {
        {"plain", -12, 0, 0, 0, "DejaVu Sans"},
        {"taller", -20, 0, 0, 0, "DejaVu Sans"},
        {"bold", -20, 700, 0, 0, "DejaVu Sans"},
        {"italic", -20, 700, 1, 0, "DejaVu Sans"},
        {"other face", -20, 700, 1, 0, "Liberation Serif"},
        {"symbol", -20, 0, 0, SYMBOL_CHARSET, "DejaVu Sans"},
        {"back to plain", -12, 0, 0, 0, "DejaVu Sans"},
    };
    // Includes an empty text and one whose byte count (5) differs from its letter count (3).
    const std::string texts[] = {"Allegro", "ma non troppo", "", "\xC3\xA9t\xC3\xA9", "1234"};
    QImage image96 = ImageAt96Dpi();
    QImage image72(4, 4, QImage::Format_RGB32);
    image72.setDotsPerMeterX(2835);
    image72.setDotsPerMeterY(2835);
    QPainter painter96(&image96);
    QPainter painter72(&image72);
    CFont font;
    int nPlainWidth = -1;
    for (const Step& step : steps) {
        font.CreateFont(step.height, 0, 0, 0, step.weight, step.italic, 0, 0, step.charSet, 0, 0, 0, 0, step.face);
        for (const std::string& text : texts) {
            const int nLength = static_cast<int>(text.size());
            // The first pass may compute and store a width, the second may find it in the store.
            // Alternating between two resolutions and no device inside a pass shows whether a
            // width stored for one is handed out for another.
            for (int nPass = 0; nPass < 2; ++nPass) {
                EXPECT_EQ(font.TextWidth(&painter96, text.data(), nLength),
                          font.MeasureTextWidth(&image96, text.data(), nLength))
                    << step.what << " '" << text << "' pass " << nPass;
                EXPECT_EQ(font.TextWidth(&painter72, text.data(), nLength),
                          font.MeasureTextWidth(&image72, text.data(), nLength))
                    << step.what << " '" << text << "' at 72 dpi";
                EXPECT_EQ(font.TextWidth(nullptr, text.data(), nLength),
                          font.MeasureTextWidth(nullptr, text.data(), nLength))
                    << step.what << " '" << text << "' without a device";
            }
        }
        // -1 means not yet measured. The comparison guards against a font change that alters
        // nothing: if both methods kept giving the old width, the checks above would still agree.
        // The last step has the plain height again and is left out.
        if (nPlainWidth < 0) {
            nPlainWidth = font.TextWidth(&painter96, "Allegro", 7);
        } else if (step.height != -12) {
            EXPECT_NE(font.TextWidth(&painter96, "Allegro", 7), nPlainWidth) << step.what;
        }
    }

    // Far more texts than the store keeps: each still measures as the metrics do.
    for (int n = 0; n < 20000; ++n) {
        const std::string text = std::to_string(n);
        const int nLength = static_cast<int>(text.size());
        // An assertion rather than an expectation, so a broken store stops at the first wrong text
        // instead of reporting thousands.
        ASSERT_EQ(font.TextWidth(&painter96, text.data(), nLength),
                  font.MeasureTextWidth(&image96, text.data(), nLength))
            << text;
    }
    // "1" was measured in the loop with the smaller font, so a stale entry would give the wrong
    // width here.
    font.CreateFont(-30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
    EXPECT_EQ(font.TextWidth(&painter96, "1", 1), font.MeasureTextWidth(&image96, "1", 1));
}

TEST(Font, RecordCopiesKeepTheFaceTerminated)
{
    const std::string longFace(300, 'x');
    CFont font;
    ASSERT_TRUE(font.CreateFont(10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, longFace.c_str()));
    // A name of 300 letters is cut so that the terminator still fits in the array.
    EXPECT_EQ(std::strlen(font.GetRecord().lfFaceName), size_t(LF_FACESIZE - 1));

    LOGFONT unterminated;
    // Fills the whole record, including the face name, so no terminator exists anywhere in it. The
    // copy has to end the name itself while keeping the other fields, as the height check shows.
    std::memset(&unterminated, 'y', sizeof unterminated);
    ASSERT_TRUE(font.CreateFontIndirect(&unterminated));
    EXPECT_EQ(std::strlen(font.GetRecord().lfFaceName), size_t(LF_FACESIZE - 1));
    EXPECT_EQ(font.GetRecord().lfHeight, unterminated.lfHeight);
    EXPECT_FALSE(font.CreateFontIndirect(nullptr));

    // Without a buffer the result is the size of the record in bytes; with one it is 1 for success
    // or 0 for failure.
    EXPECT_EQ(font.GetObject(0, nullptr), 284);
    LOGFONT out{};
    // One byte too few must copy nothing at all, not a shortened record, hence the height that is
    // still 0.
    EXPECT_EQ(font.GetObject(283, &out), 0);
    EXPECT_EQ(out.lfHeight, 0);
    EXPECT_EQ(font.GetObject(284, &out), 1);
    EXPECT_EQ(std::memcmp(&out, &font.GetRecord(), sizeof out), 0);
    LOGFONT viaGet{};
    EXPECT_TRUE(font.GetLogFont(&viaGet));
    EXPECT_EQ(std::memcmp(&viaGet, &out, sizeof out), 0);
}

// Both stock fonts give the same record, with weight 0 left for the default. An index that is no
// font is refused and creates nothing.
TEST(Font, StockFonts)
{
    for (int index : {ANSI_VAR_FONT, DEFAULT_GUI_FONT}) {
        CFont font;
        ASSERT_TRUE(font.CreateStockObject(index));
        EXPECT_EQ(font.GetRecord().lfHeight, -10);
        EXPECT_EQ(font.GetRecord().lfWeight, 0);
        EXPECT_STREQ(font.GetRecord().lfFaceName, "Arial");
        EXPECT_NE(font.GetSafeHandle(), nullptr);
    }
    CFont other;
    EXPECT_FALSE(other.CreateStockObject(NULL_PEN));
    EXPECT_EQ(other.GetSafeHandle(), nullptr);
}

// The second argument adds Italic and the third Bold, yet Bold comes first in the name.
TEST(Font, StyledFaceName)
{
    EXPECT_STREQ(StyledFaceName("Arial", TRUE, TRUE), "Arial Bold Italic");
    EXPECT_STREQ(StyledFaceName("Arial", TRUE, FALSE), "Arial Italic");
    EXPECT_STREQ(StyledFaceName("Arial", FALSE, TRUE), "Arial Bold");
    EXPECT_STREQ(StyledFaceName("Arial", FALSE, FALSE), "Arial");
}

TEST(Region, RectanglesBoxesAndTypes)
{
    CRgn region;
    EXPECT_EQ(region.GetSafeHandle(), nullptr);
    // The corners are given in reverse; the region must sort them so that left <= right and top <=
    // bottom.
    ASSERT_TRUE(region.CreateRectRgn(20, 30, 10, 5));
    CRect box;
    EXPECT_EQ(region.GetRgnBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(10, 5, 20, 30));
    EXPECT_NE(region.GetSafeHandle(), nullptr);
    // The failed call leaves the earlier bounds alone, as the next box check relies on.
    EXPECT_FALSE(region.CreateRectRgnIndirect(nullptr));

    // Copying null means no clipping; the bounds stay and a later copy does
    // not clear the flag.
    EXPECT_EQ(region.CopyRgn(nullptr), NULLREGION);
    EXPECT_EQ(region.GetRgnBox(&box), NULLREGION);
    EXPECT_EQ(box, CRect(10, 5, 20, 30));
    CRgn other;
    other.CreateRectRgn(0, 0, 4, 4);
    EXPECT_EQ(region.CopyRgn(&other), SIMPLEREGION);
    // The result above describes the copied shape, while the flag still says no clipping; a caller
    // who wants clipping back has to reset it.
    EXPECT_TRUE(region.HasNullFlag());
}

// RGN_OR is the one mode that combines. The others return 0 and leave the list empty.
TEST(Region, CombineOrCollectsTheRectangles)
{
    CRgn a, b;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(20, 5, 30, 15);

    struct Case {
        int mode;
        int result;
        size_t rects;
    };
    const Case cases[] = {
        {RGN_AND, 0, 0}, {RGN_XOR, 0, 0}, {RGN_DIFF, 0, 0}, {RGN_COPY, 0, 0}, {RGN_OR, COMPLEXREGION, 2},
    };
    for (const Case& c : cases) {
        CRgn region;
        // The target's own rectangle must not end up in the result: RGN_OR gives 2 entries, not 3.
        region.CreateRectRgn(1, 1, 2, 2);
        EXPECT_EQ(region.CombineRgn(&a, &b, c.mode), c.result) << c.mode;
        EXPECT_EQ(region.GetRects().size(), c.rects) << c.mode;
    }

    CRgn both;
    both.CombineRgn(&a, &b, RGN_OR);
    CRect box;
    EXPECT_EQ(both.GetRgnBox(&box), COMPLEXREGION);
    // The box spans both rectangles: left and top from a, right 30 and bottom 15 from b.
    EXPECT_EQ(box, CRect(0, 0, 30, 15));

    // A region with a list contributes its rectangles.
    CRgn three;
    three.CombineRgn(&both, &a, RGN_OR);
    // Rectangles are collected, not merged: a is already part of both, yet it is counted again,
    // giving 2 + 1 = 3.
    EXPECT_EQ(three.GetRects().size(), 3u);
    CRgn copy;
    EXPECT_EQ(copy.CopyRgn(&three), COMPLEXREGION);
    EXPECT_EQ(copy.GetRects().size(), 3u);
}

// Each rectangle is cut on its own: (20, 5, 30, 15) becomes (20, 5, 25, 8). One that lies wholly
// outside stays in the list as an empty (0, 0, 0, 0), so the number of entries does not change. A
// region without clipping covers everything, so its old bounds are ignored and the result is the
// clip itself.
TEST(Region, IntersectClipsEachRectangle)
{
    const CRect clip(5, 0, 25, 8);
    struct Case {
        const char* name;
        bool list;
        bool nullFlag;
        std::vector<CRect> expected;   // the list, or the bounds alone
    };
    const Case cases[] = {
        {"simple", false, false, {CRect(5, 0, 10, 8)}},
        {"list", true, false, {CRect(5, 0, 10, 8), CRect(20, 5, 25, 8), CRect(0, 0, 0, 0)}},
        {"no clipping", false, true, {clip}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRgn a, b, far, region;
        a.CreateRectRgn(0, 0, 10, 10);
        b.CreateRectRgn(20, 5, 30, 15);
        far.CreateRectRgn(40, 40, 50, 50);
        if (c.list) {
            CRgn ab;
            // CombineRgn takes two sources, so the list of three is built in two steps; their
            // order is the order expected in the table.
            ab.CombineRgn(&a, &b, RGN_OR);
            region.CombineRgn(&ab, &far, RGN_OR);
        } else {
            region.CopyRgn(&a);
        }
        // Must be set before the intersection, which reads the flag and then clears it.
        region.SetNullFlag(c.nullFlag);
        region.IntersectWithRect(&clip);
        EXPECT_FALSE(region.HasNullFlag());
        // A simple region has no list, so its result is found in the bounds.
        if (c.list)
            EXPECT_EQ(region.GetRects(), c.expected);
        else
            EXPECT_EQ(region.GetBounds(), c.expected.front());
    }
}

} // namespace
} // namespace tv
