#include "Score/Pagging/SlurOutline.h"

#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "../../RecordingPaintDevice.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tv {
namespace {

using test::PaintRecord;
using test::RecordingPaintDevice;

class SlurOutline : public ::testing::Test {
protected:
    SlurOutline() : dc(nullptr, new QPainter(&device), nullptr)
    {
        pen.CreatePen(PS_SOLID, 1, 0);
        dc.SelectPen(&pen);
    }

    std::vector<PaintRecord> Lines() const { return device.RecordsOf(PaintRecord::Line); }

    RecordingPaintDevice device{QSize(600, 400)};
    CDC dc;
    CPen pen;
};

constexpr POINT kArch[4] = {{50, 200}, {150, 100}, {350, 100}, {450, 200}};

TEST_F(SlurOutline, BandOfTheCurveClosesAtItsEnd)
{
    struct Case {
        int nThickness;
        double dMiddleWidth;
    } const cases[] = {{2, 2.0}, {8, 8.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nThickness);
        device.Clear();
        DrawSlurOutline(&dc, kArch, c.nThickness, FALSE);
        const std::vector<PaintRecord> lines = Lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_TRUE(device.RecordsOf(PaintRecord::Path).empty());
        // The last line closes the band at P3 (lines run through pixel
        // centres; the width correction may move each corner one unit).
        for (const QPointF& p : lines.back().points)
            EXPECT_LE((p - QPointF(450.5, 200.5)).manhattanLength(), 2.0);
        // Edges start at P0; at the top of the arch they lie w apart.
        EXPECT_EQ(lines[0].points[0], QPointF(50.5, 200.5));
        double dTop = 1e9, dBottom = -1e9;
        for (const PaintRecord& line : lines)
            for (const QPointF& p : line.points)
                if (std::abs(p.x() - 250) <= 12) {
                    dTop = std::min(dTop, p.y());
                    dBottom = std::max(dBottom, p.y());
                }
        EXPECT_NEAR(dBottom - dTop, c.dMiddleWidth, 1.0);
    }
}

TEST_F(SlurOutline, StraightBandEmitsWhereTheRoundedPositionMoves)
{
    // A straight band emits only when its width has changed by a unit (at
    // the first step, on the way up to w = 2 and down again) and at the
    // last two steps: five pairs of edges and the closing line.
    const POINT straight[4] = {{0, 100}, {100, 100}, {200, 100}, {300, 100}};
    DrawSlurOutline(&dc, straight, 2, FALSE);
    EXPECT_EQ(Lines().size(), 11u);
    // 160 steps for thickness 8: the band ends at P3 as well.
    device.Clear();
    DrawSlurOutline(&dc, straight, 8, FALSE);
    EXPECT_LE((Lines().back().points[0] - QPointF(300.5, 100.5)).manhattanLength(), 2.0);
}

TEST_F(SlurOutline, FilledBandIsHatched)
{
    DrawSlurOutline(&dc, kArch, 8, TRUE);
    const size_t nFilled = Lines().size();
    device.Clear();
    DrawSlurOutline(&dc, kArch, 8, FALSE);
    EXPECT_GT(nFilled, 2 * Lines().size());
}

TEST_F(SlurOutline, ThinPrintedAndDegenerateCurves)
{
    DrawSlurOutline(&dc, kArch, 1, FALSE);
    ASSERT_EQ(device.RecordsOf(PaintRecord::Path).size(), 1u);
    EXPECT_TRUE(Lines().empty());

    // A printer gets one Bezier with a pen of the full thickness, and the
    // caller's pen back.
    device.Clear();
    dc.m_bPrinting = TRUE;
    DrawSlurOutline(&dc, kArch, 8, TRUE);
    const std::vector<PaintRecord> paths = device.RecordsOf(PaintRecord::Path);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].pen.widthF(), 8.0);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(dc.GetCurrentPen(), &pen);
    dc.m_bPrinting = FALSE;

    device.Clear();
    const POINT loop[4] = {{50, 200}, {150, 100}, {350, 100}, {50, 200}};
    DrawSlurOutline(&dc, loop, 8, FALSE);
    EXPECT_TRUE(device.Records().empty());
}

} // namespace
} // namespace tv
