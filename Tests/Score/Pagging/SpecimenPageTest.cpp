#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/String.h"
#include "Score/ChunkTextList.h"
#include "Score/ETextStyleMgr.h"
#include "Score/GuitarChunkData.h"
#include "Score/Pagging/GuitarChordChunkDrawer.h"
#include "DrawingTestContext.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

// One A4 page (1/360 mm) at zoom 1.5, written to specimen-page.png in the
// working folder for a person to look at. The first line is a system of
// two staves with the staff symbols; every spanner kind starts in it and
// ends in the second line, whose arpeggio runs over both its staves; the
// third line, one staff, holds the marks, a text, a rehearsal mark and a
// chord diagram.
class SpecimenPage {
public:
    static constexpr int WIDTH = 75600;
    static constexpr int HEIGHT = 106920;
    static constexpr int MARGIN = 7200;
    static constexpr int SPACING = 720;
    // The lines' width: each spanner's second segment is measured from the
    // start of the second line.
    static constexpr int LINE = WIDTH - 2 * MARGIN;
    static constexpr double ZOOM = 1.5;
    static constexpr int ROWS = 5;

    SpecimenPage() : image(1140, 1610, QImage::Format_RGB32), context(&styles)
    {
        image.fill(Qt::white);
        CDC dc(nullptr, new QPainter(&image), nullptr);
        context.SetZoom(ZOOM);
        context.ResetPages(CPaintContext::ARRANGE_PRINT);
        context.AddPage(test::DrawingPageKey(), WIDTH, HEIGHT, MARGIN, MARGIN, MARGIN, MARGIN, 0, 0, FALSE);
        // Lines of two, two and one staves, four spaces apart.
        context.SetXOrigin(MARGIN);
        context.SetRunningY(MARGIN);
        const int lineOf[ROWS] = {0, 0, 1, 1, 2};
        for (int i = 0; i < ROWS; ++i) {
            if (i > 0 && lineOf[i] != lineOf[i - 1])
                context.SetRunningY(context.GetRunningY() + 4 * SPACING);
            const bool bFirst = i == 0 || lineOf[i] != lineOf[i - 1];
            const bool bLast = i == ROWS - 1 || lineOf[i] != lineOf[i + 1];
            context.AddStaffRow(i, Row(i), 0, 6 * SPACING, SPACING, 6 * SPACING, i < 4 ? 2 : 1, FALSE, FALSE, bFirst,
                                bLast, FALSE, {}, 0x8008, 0x8000);
        }
        context.BeginPaint(&dc, FALSE, FALSE);
        context.DrawPageMargins(test::DrawingPageKey(), MARGIN, MARGIN, MARGIN, MARGIN);
        context.PushColor(CPaintContext::COLOR_BLACK, -1, 0);
        context.DrawPageNumber(test::DrawingPageKey(), FALSE, MARGIN / 2, MARGIN, MARGIN, 0, 1);
        for (int nLine = 0; nLine < 2; ++nLine) {
            context.DrawSystemBracket(Row(2 * nLine), Row(2 * nLine + 1));
            context.DrawSystemBrace(Row(2 * nLine), Row(2 * nLine + 1), TRUE);
        }
        for (int i = 0; i < ROWS; ++i)
            DrawStaff(i);
        DrawStaffSymbols();
        for (int nLine = 0; nLine < 2; ++nLine)
            DrawSpanners(nLine);
        DrawArpeggio();
        DrawMarks();
        context.PopColors(1);
        context.EndPaint();
    }

    // A fine position on the current staff.
    static int Pos(int nStep) { return (0x80000 | nStep) << 8; }
    static const CLayoutStaffRow* Row(int n) { return test::DrawingRowKey(n); }

    // Device y range of a row from its extent above to its extent below.
    std::pair<int, int> RowBand(int n)
    {
        context.SetCurrentStaff(Row(n));
        const tagStaffRowRecord* pRow = context.GetCurrentRow();
        return {pRow->topY - pRow->extentAbove, pRow->topY + 4 * pRow->lineSpacing + pRow->extentBelow};
    }
    int DeviceX(int x) const { return static_cast<int>((MARGIN + x) * ZOOM / 100); }

    QImage image;

private:
    void UseRow(int n)
    {
        context.SetCurrentStaff(Row(n));
        context.UseStaffXOrigin();
    }

    void DrawStaff(int n)
    {
        UseRow(n);
        context.DrawStaffLines(5, 0x8000, 0, LINE, FALSE, FALSE, FALSE, FALSE);
        context.DrawClefSymbol(n % 2 == 0 ? 1 : 2, 400, n % 2 == 0 ? 0x8002 : 0x8006, FALSE);
        context.PushXOrigin();
        context.SetXOrigin(context.GetXOrigin() + LINE);
        context.DrawBarline(n == ROWS - 1 ? 3 : 0, FALSE, TRUE);
        context.PopXOrigin();
    }

    // Key and time signatures, notes, rests and beams of the first line.
    void DrawStaffSymbols()
    {
        for (int i = 0; i < 2; ++i) {
            UseRow(i);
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
        // The notes a tie and a glissando join across the line break.
        for (int nLine = 0; nLine < 2; ++nLine) {
            UseRow(2 * nLine);
            context.DrawNote(nLine == 0 ? 57000 : 2500, 4, 0x8004, TRUE, 0);
            UseRow(2 * nLine + 1);
            context.DrawNote(nLine == 0 ? 55000 : 4500, 4, nLine == 0 ? 0x8002 : 0x8006, TRUE, 0);
        }
    }

    // A spanner from xStart of the first line to xEnd of the second, as its
    // draw passes it for the line: the whole extent in the line's x, and
    // the part of the line that it covers.
    struct Segment {
        int nSpanStart, nSegStart, nSegEnd, nSpanEnd;
        bool bBegins;
    };
    static Segment SegmentOf(int nLine, int xStart, int xEnd)
    {
        if (nLine == 0)
            return {xStart, xStart, LINE, LINE + xEnd, true};
        return {xStart - LINE, 0, xEnd, xEnd, false};
    }
    // A curve over its whole extent, through the line's x.
    static std::array<POINT, 4> Arc(const Segment& s, int nEndStep, int nTopStep)
    {
        const int nLength = s.nSpanEnd - s.nSpanStart;
        return {POINT{s.nSpanStart, Pos(nEndStep)}, POINT{s.nSpanStart + nLength / 4, Pos(nTopStep)},
                POINT{s.nSpanEnd - nLength / 4, Pos(nTopStep)}, POINT{s.nSpanEnd, Pos(nEndStep)}};
    }

    void DrawSpanners(int nLine)
    {
        constexpr int FLAGS = CPaintContext::COLOR_FULL;
        // Upper staff, above: slur, tie, trill, accelerando line, 8va.
        UseRow(2 * nLine);
        Segment s = SegmentOf(nLine, 26000, 8000);
        context.PushColor(CPaintContext::COLOR_FULL | CPaintContext::COLOR_SLUR, -1, 0);
        context.DrawSlur(Arc(s, 0x8009, 0x800C), s.nSegStart, s.nSegEnd);
        context.PopColors(1);
        s = SegmentOf(nLine, 57400, 2100);
        context.DrawSlur(Arc(s, 0x8005, 0x8007), s.nSegStart, s.nSegEnd);
        s = SegmentOf(nLine, 46000, 22000);
        context.DrawTrill(s.bBegins, s.nSpanStart, s.nSegStart, s.nSegEnd, s.nSpanEnd, Pos(0x800D), 0);
        s = SegmentOf(nLine, 40000, 30000);
        context.DrawTempoChangeLine(s.nSpanStart, Pos(0x8011), 3, FLAGS | CPaintContext::COLOR_NUDGE, TRUE, s.nSpanStart, s.nSegStart,
                                    s.nSegEnd, s.nSpanEnd);
        s = SegmentOf(nLine, 30000, 14000);
        context.DrawOctaveLine(s.bBegins, s.nSpanStart, s.nSegStart, s.nSegEnd, s.nSpanEnd, TRUE, Pos(0x8014));
        // Upper staff, below: crescendo hairpin and word.
        s = SegmentOf(nLine, 28000, 10000);
        context.DrawHairpin(s.nSpanStart, s.nSegStart, s.nSegEnd, s.nSpanEnd, TRUE, Pos(0x7FFD), Pos(0x7FFB));
        s = SegmentOf(nLine, 44000, 26000);
        context.DrawHairpinWordLine(s.nSpanStart, Pos(0x7FF9), TRUE, FLAGS | CPaintContext::COLOR_NUDGE, TRUE, s.nSpanStart,
                                    s.nSegStart, s.nSegEnd, s.nSpanEnd);

        // Lower staff, above: tuplet, free tempo text, free dynamic text.
        UseRow(2 * nLine + 1);
        s = SegmentOf(nLine, 30000, 6000);
        context.DrawTuplet(s.nSpanStart, Pos(0x800A), s.nSegStart, s.nSegEnd, s.nSpanEnd, Pos(0x800A), "3", 0, FALSE,
                           FALSE);
        s = SegmentOf(nLine, 38000, 18000);
        context.DrawTempoTextLine(s.nSpanStart, Pos(0x800D), "poco rall.", FLAGS | CPaintContext::COLOR_NUDGE, TRUE, s.nSpanStart,
                                  s.nSegStart, s.nSegEnd, s.nSpanEnd);
        s = SegmentOf(nLine, 50000, 28000);
        context.DrawDynamicTextLine(s.nSpanStart, Pos(0x8010), "dim.", FLAGS | CPaintContext::COLOR_NUDGE, TRUE, s.nSpanStart,
                                    s.nSegStart, s.nSegEnd, s.nSpanEnd);
        // Lower staff, below: glissando, decrescendo, 8vb, the two pedals.
        s = SegmentOf(nLine, 55000, 4500);
        context.DrawGlissando(s.nSpanStart + 300, Pos(0x8001), s.nSpanEnd - 300, Pos(0x8005), s.nSegStart,
                              s.nSegEnd);
        s = SegmentOf(nLine, 34000, 16000);
        context.DrawHairpin(s.nSpanStart, s.nSegStart, s.nSegEnd, s.nSpanEnd, FALSE, Pos(0x7FFD), Pos(0x7FFB));
        s = SegmentOf(nLine, 48000, 30000);
        context.DrawOctaveLine(s.bBegins, s.nSpanStart, s.nSegStart, s.nSegEnd, s.nSpanEnd, FALSE, Pos(0x7FF9));
        s = SegmentOf(nLine, 27000, 12000);
        context.DrawPedalLine(s.nSpanStart, s.nSegStart, s.nSegEnd, s.nSpanEnd, Pos(0x7FF6), Pos(0x7FF8),
                              std::vector<int>{nLine == 0 ? 12000 : 5000});
        s = SegmentOf(nLine, 44000, 24000);
        context.DrawPedalLineKind7(s.nSpanStart, s.nSegStart, s.nSegEnd, s.nSpanEnd, Pos(0x7FF3), Pos(0x7FF5));
    }

    void DrawArpeggio()
    {
        for (int i = 2; i < 4; ++i) {
            UseRow(i);
            for (const int nStep : {0x8002, 0x8004, 0x8006})
                context.DrawNote(38000, 4, nStep, TRUE, 0);
        }
        UseRow(2);
        context.DrawArpeggioLine(36800, Row(2), Pos(0x8007), Row(3), Pos(0x8001), TRUE);
    }

    void DrawMarks()
    {
        UseRow(4);
        // Above: rehearsal mark, text, chord diagram, tempo marks.
        DrawText(0, Pos(0x8014), CChunkTextList(U"A", TEXT_STYLE_REHEARSAL_MARKS), 0);
        DrawText(4000, Pos(0x8014), CChunkTextList(U"Allegretto grazioso", 1), 0);
        DrawText(4000, Pos(0x800E), CChunkTextList(U"(a style outside the table)", 40), 0);
        CGuitarChunkData chord;
        chord.shape = CGuitarChunkData::DEFAULT_SHAPE;
        chord.position = 1;
        const WORD am[6] = {0x20, 0x10, 0x12, 0x12, 0x11, 0x10};
        std::copy(std::begin(am), std::end(am), chord.strings);
        LOGFONT font{};
        std::strncpy(font.lfFaceName, "Liberation Serif", LF_FACESIZE - 1);
        font.lfHeight = -16;
        CGuitarChordChunkDrawer drawer(&chord, "Am", &font, 0x000000);
        drawer.SetScaleMode(CGuitarChordChunkDrawer::SCALE_SCORE);
        context.DrawGuitarChord(32000, Pos(0x800B), 200, drawer, CPaintContext::COLOR_FULL, 0);
        context.DrawProgramChange(24000, Pos(0x800C));
        context.DrawTempoMark(40000, Pos(0x800B), 4, 1, 96);
        context.DrawTempoSymbol(47000, Pos(0x800B), 5);
        context.DrawTempoSymbolText(53000, Pos(0x800B), "Lento");
        context.DrawTempoRubato(59000, Pos(0x800B), 15);
        // Below: dynamics, a dynamic text, an expression, pedal marks and
        // a program change.
        int x = 1000;
        for (const int nKind : {4, 5, 7, 9, 12, 15}) {
            context.DrawDynamicSymbol(x, Pos(0x7FFB), nKind);
            x += 4000;
        }
        context.DrawDynamicSymbolText(x, Pos(0x7FFB), "sub. p");
        context.DrawExpression(x + 8000, Pos(0x7FFB), "dolce");
        for (int nKind = 0; nKind <= 2; ++nKind)
            context.DrawPedalSymbol(x + 16000 + 5000 * nKind, Pos(0x7FF9), nKind);
        context.DrawProgramChange(x + 32000, Pos(0x7FFC));
    }

    // In its style's colour, as a text chunk draws itself.
    void DrawText(int x, int nPosition, const CChunkTextList& text, int nFlags)
    {
        context.PushColor(nFlags | CPaintContext::COLOR_FULL | CPaintContext::COLOR_GIVEN, -1,
                          styles.GetStyle(text.GetKind()).crColor);
        context.DrawTextBlock(x, nPosition, text);
        context.PopColors(1);
    }

    CETextStyleMgr styles;
    CPaintContext context;
};

// Whether a device rectangle of the image holds a pixel darker than mid
// grey.
bool SpecimenHasInk(const QImage& image, int nLeft, int nTop, int nRight, int nBottom)
{
    for (int y = std::max(nTop, 0); y < std::min(nBottom, image.height()); ++y)
        for (int x = std::max(nLeft, 0); x < std::min(nRight, image.width()); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return true;
    return false;
}

TEST(SpecimenPage, DrawsStavesSpannersSplitOverTwoLinesMarksAndAChord)
{
    SpecimenPage page;
    page.image.save(QDir::current().filePath("specimen-page.png"));

    // Ink in the band of every staff row; the sheet ends white below the
    // page.
    for (int i = 0; i < SpecimenPage::ROWS; ++i) {
        SCOPED_TRACE(i);
        const auto [nTop, nBottom] = page.RowBand(i);
        EXPECT_TRUE(SpecimenHasInk(page.image, page.DeviceX(0), nTop, page.DeviceX(SpecimenPage::LINE), nBottom));
    }
    const int nPageBottom = static_cast<int>(SpecimenPage::HEIGHT * SpecimenPage::ZOOM / 100);
    EXPECT_FALSE(SpecimenHasInk(page.image, 0, nPageBottom + 2, page.image.width(), page.image.height()));

    // Spanners are clipped to their segment: nothing of the first line's
    // runs past its end into the margin, though every spanner goes on, and
    // nothing of the second line's reaches back over the margin left of
    // its brace, though every one began far to the left.
    const int nLineEnd = page.DeviceX(SpecimenPage::LINE);
    const int nPageRight = static_cast<int>(SpecimenPage::WIDTH * SpecimenPage::ZOOM / 100);
    const int nFirstTop = page.RowBand(0).first;
    const int nFirstBottom = page.RowBand(1).second;
    EXPECT_FALSE(SpecimenHasInk(page.image, nLineEnd + 4, nFirstTop, nPageRight - 2, nFirstBottom));
    const int nSecondTop = page.RowBand(2).first;
    const int nSecondBottom = page.RowBand(3).second;
    EXPECT_FALSE(SpecimenHasInk(page.image, 0, nSecondTop, page.DeviceX(0) - 50, nSecondBottom));
}

} // namespace
} // namespace tv
