#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/String.h"
#include "DrawingTestContext.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace tv {
namespace {

// One A4 page (1/360 mm) with a system of two staves at zoom 1, drawn with
// the page, staff and symbol routines and written to specimen-page.png in
// the working folder for a person to look at.
TEST(SpecimenPage, DrawsAPageWithTwoStaffRows)
{
    constexpr int kWidth = 75600;
    constexpr int kHeight = 106920;
    constexpr int kMargin = 7200;
    constexpr int kSpacing = 720;
    constexpr int kStaffWidth = kWidth - 2 * kMargin;
    QImage image(800, 1120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CDC dc(nullptr, new QPainter(&image), nullptr);
        CPaintContext context(nullptr);
        context.SetZoom(1.0);
        context.ResetPages(CPaintContext::ARRANGE_PRINT);
        context.AddPage(test::DrawingPageKey(), kWidth, kHeight, kMargin, kMargin, kMargin, kMargin, 0, 0, FALSE);
        for (int i = 0; i < 2; ++i)
            context.AddStaffRow(i, test::DrawingRowKey(i), 0, 5 * kSpacing, kSpacing, 2 * kSpacing, 2, FALSE, FALSE,
                                i == 0, i == 1, FALSE, {}, 0x8008, 0x8000);
        context.BeginPaint(&dc, FALSE, FALSE);
        context.DrawPageMargins(test::DrawingPageKey(), kMargin, kMargin, kMargin, kMargin);
        context.PushColor(CPaintContext::COLOR_BLACK, -1, 0);
        context.DrawPageNumber(test::DrawingPageKey(), FALSE, kMargin / 2, kMargin, kMargin, 0, 1);
        context.DrawSystemBracket(test::DrawingRowKey(0), test::DrawingRowKey(1));
        context.DrawSystemBrace(test::DrawingRowKey(0), test::DrawingRowKey(1), TRUE);
        for (int i = 0; i < 2; ++i) {
            context.SetCurrentStaff(test::DrawingRowKey(i));
            context.UseStaffXOrigin();
            context.DrawStaffLines(5, 0x8000, 0, kStaffWidth, FALSE, FALSE, FALSE, FALSE);
            context.DrawClefSymbol(i == 0 ? 1 : 2, 400, i == 0 ? 0x8002 : 0x8006, FALSE);
            const std::array<int, 2> sharps = {0x8008, 0x8005};
            context.DrawKeySignature(3000, 128, 0, nullptr, 2, sharps.data());
            context.DrawTimeSignatureSymbol(5400, 3, 4, FALSE);
            context.DrawStem(8000, 4, 0x8003, 0x8003, 7 * 256, 0, 0);
            context.DrawNote(8000, 4, 0x8003, TRUE, 0);
            context.DrawStem(11000, 5, 0x7FFD, 0x7FFD, 7 * 256, 0, 0);
            context.DrawNote(11000, 5, 0x7FFD, TRUE, 0);
            context.DrawLedgerLines(11000, 0x7FFD, 0x8000, 0x8000, 0x8000, 0, 0x8000, 0x8008);
            context.DrawRestSymbol(14000, 4, 0x8004);
            context.DrawBeamLines(2, 6000, 512, 17000, 17000, 23000, (0x80000 | 0x800B) << 8, FALSE, FALSE);
        }
        context.SetCurrentStaff(test::DrawingRowKey(0));
        context.UseStaffXOrigin();
        context.PushXOrigin();
        context.SetXOrigin(context.GetXOrigin() + kStaffWidth);
        context.DrawBarline(3, FALSE, TRUE);
        context.PopXOrigin();
        context.PopColors(1);
        context.EndPaint();
    }
    image.save(QDir::current().filePath("specimen-page.png"));

    // The sheet stays white without colour settings: ink on the staff
    // lines of both staves and the margins, and nothing below the page.
    int nInkRows = 0;
    for (int y = 0; y < image.height(); ++y)
        if (qGray(image.pixel(image.width() / 2, y)) < 96)
            ++nInkRows;
    EXPECT_GE(nInkRows, 10);
    EXPECT_LT(nInkRows, 100);
    const int nLastRow = image.height() - 1;
    for (int x = 0; x < image.width(); x += 7)
        EXPECT_EQ(qGray(image.pixel(x, nLastRow)), 255) << x;
}

} // namespace
} // namespace tv
