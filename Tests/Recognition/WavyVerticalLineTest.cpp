#include "Recognition/WavyVerticalLine.h"

#include "DrawnPage.h"
#include "WavyLineDrawing.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::DrawZigzag;
using test::StaffPage;

// Zigzags at column 100 swing 3 pixels either side with strokes 5 wide:
// their ink fills columns 97 .. 107.
constexpr int WAVY_X = 100;
constexpr int WAVY_TOP = 50;

CRect ZigzagBox(int height)
{
    return CRect(WAVY_X - 3, WAVY_TOP, WAVY_X + 8, WAVY_TOP + height);
}

// The test over the page drawn, with a buffer of the capacity (guarded past
// its end) and the period limit.
struct WavyRun {
    WavyRun(const StaffPage& page, int nCapacity) : run(page), buffer(size_t(nCapacity) + 16, GUARD), capacity(nCapacity)
    {
    }
    bool Test(CRect& box, int nPeriodLimit)
    {
        return IsWavyVerticalLine(run.recognizer.GetRuns(), box, buffer.data(), capacity, nPeriodLimit);
    }
    bool GuardsKept() const
    {
        for (size_t i = size_t(capacity); i < buffer.size(); ++i)
            if (buffer[i] != GUARD)
                return false;
        return true;
    }

    static constexpr int16_t GUARD = 0x5A5A;
    DrawnPageRun run;
    std::vector<int16_t> buffer;
    int capacity;
};

TEST(WavyVerticalLine, ProfileSpreadIsMaxMinusMinOverTheRange)
{
    const std::vector<int16_t> values = {4, -3, 9, 2, 2, 7, 0, 5, 1, 6, 8, -7, 3, 2, 30};
    struct Case {
        int start;
        int end;
        int spread;
    };
    const Case cases[] = {
        {0, 1, 0},     // one value
        {0, 8, 12},    // one vector step
        {0, 11, 12},   // a step and a tail
        {3, 14, 15},   // a low value in the tail
        {0, 15, 37},   // the last value the largest
        {9, 11, 2},    // a tail alone
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfileSpread(values.data(), c.start, c.end), c.spread) << c.start << ".." << c.end;
    EXPECT_EQ(ProfileSpread(values.data(), 5, 5), INT_MIN + 1);
    EXPECT_EQ(ProfileSpread(values.data(), 6, 2), INT_MIN + 1);
}

TEST(WavyVerticalLine, AZigzagIsFoundAndItsBoxTightened)
{
    // 120 rows of period 20; the box asked about has paper around the ink.
    StaffPage page(300, 300);
    DrawZigzag(page, WAVY_X, WAVY_TOP, WAVY_TOP + 120, 3, 20, 5);
    WavyRun run(page, 1000);
    CRect tight = ZigzagBox(120);
    ASSERT_TRUE(run.Test(tight, 20));
    EXPECT_EQ(tight.top, WAVY_TOP);
    EXPECT_EQ(tight.bottom, WAVY_TOP + 120);
    EXPECT_LE(tight.left, WAVY_X - 1);
    EXPECT_GE(tight.right, WAVY_X + 6);

    // The core depends on the ink's columns, not on the paper beside them.
    CRect wide(WAVY_X - 12, WAVY_TOP, WAVY_X + 16, WAVY_TOP + 120);
    ASSERT_TRUE(run.Test(wide, 20));
    EXPECT_EQ(wide, tight);
    // Paper rows above and below are trimmed off.
    CRect tall(WAVY_X - 3, WAVY_TOP - 5, WAVY_X + 8, WAVY_TOP + 125);
    ASSERT_TRUE(run.Test(tall, 20));
    EXPECT_EQ(tall.top, WAVY_TOP);
    EXPECT_EQ(tall.bottom, WAVY_TOP + 120);
    EXPECT_TRUE(run.GuardsKept());
}

TEST(WavyVerticalLine, LinesThatAreNotRegularZigzagsFail)
{
    struct Case {
        const char* what;
        std::function<void(StaffPage&)> draw;
        CRect box;
        int nPeriodLimit;
        bool bWavy;
    };
    const Case cases[] = {
        {"a straight stroke", [](StaffPage& p) { p.Fill(CRect(WAVY_X, WAVY_TOP, WAVY_X + 3, WAVY_TOP + 120)); },
         CRect(WAVY_X - 2, WAVY_TOP, WAVY_X + 5, WAVY_TOP + 120), 20, false},
        {"a zigzag with an empty row in its middle part",
         [](StaffPage& p) {
             DrawZigzag(p, WAVY_X, WAVY_TOP, WAVY_TOP + 60, 3, 20, 5);
             DrawZigzag(p, WAVY_X, WAVY_TOP + 61, WAVY_TOP + 120, 3, 20, 5);
         },
         ZigzagBox(120), 20, false},
        {"a zigzag of period 20 under a limit of 14",
         [](StaffPage& p) { DrawZigzag(p, WAVY_X, WAVY_TOP, WAVY_TOP + 120, 3, 20, 5); }, ZigzagBox(120), 14, true},
        {"the same zigzag under a limit of 13 (its period above 3/2 of it)",
         [](StaffPage& p) { DrawZigzag(p, WAVY_X, WAVY_TOP, WAVY_TOP + 120, 3, 20, 5); }, ZigzagBox(120), 13, false},
        {"a zigzag over the upper half, one slow swing below",
         [](StaffPage& p) {
             DrawZigzag(p, WAVY_X, WAVY_TOP, WAVY_TOP + 100, 3, 20, 5);
             DrawZigzag(p, WAVY_X, WAVY_TOP + 100, WAVY_TOP + 200, 3, 200, 5);
         },
         ZigzagBox(200), 20, false},
        // Strokes 9 wide swinging 4 either side (as engraved arpeggios are):
        // columns x - 1 .. x + 9 are each inked in more than a third of the
        // rows, so the core is 11 columns, widened to 21: 60 rows are three
        // times the core, not three times the widened box.
        {"a zigzag of thick strokes under three times its widened core",
         [](StaffPage& p) { DrawZigzag(p, WAVY_X, WAVY_TOP, WAVY_TOP + 60, 4, 18, 9); },
         CRect(WAVY_X - 4, WAVY_TOP, WAVY_X + 13, WAVY_TOP + 60), 20, true},
        {"the same zigzag with two waves only",
         [](StaffPage& p) { DrawZigzag(p, WAVY_X, WAVY_TOP, WAVY_TOP + 36, 4, 18, 9); },
         CRect(WAVY_X - 4, WAVY_TOP, WAVY_X + 13, WAVY_TOP + 36), 20, false},
        {"a box less than twice as high as wide",
         [](StaffPage& p) { DrawZigzag(p, WAVY_X, WAVY_TOP, WAVY_TOP + 40, 3, 10, 5); },
         CRect(WAVY_X - 3, WAVY_TOP, WAVY_X + 18, WAVY_TOP + 40), 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StaffPage page(300, 400);
        c.draw(page);
        WavyRun run(page, 1000);
        CRect box = c.box;
        EXPECT_EQ(run.Test(box, c.nPeriodLimit), c.bWavy);
        if (!c.bWavy) {
            EXPECT_EQ(box, c.box) << "a refused box is left as it was";
        }
    }
}

TEST(WavyVerticalLine, ABufferTooSmallRefusesTheLineUntouchedPastItsEnd)
{
    // The outlines need 2 × 120 values.
    StaffPage page(300, 300);
    DrawZigzag(page, WAVY_X, WAVY_TOP, WAVY_TOP + 120, 3, 20, 5);
    for (const int capacity : {0, 10, 120, 239, 240}) {
        SCOPED_TRACE(capacity);
        WavyRun run(page, capacity);
        CRect box = ZigzagBox(120);
        EXPECT_EQ(run.Test(box, 20), capacity == 240);
        EXPECT_TRUE(run.GuardsKept());
    }
}

TEST(WavyVerticalLine, ABarlineCandidateTallerThanThePassBufferIsRefused)
{
    // The pass's buffer holds the outlines of lines up to 1000 rows; the
    // period limit is a fifth of the candidate's height.
    StaffPage page(300, 1300);
    DrawZigzag(page, WAVY_X, WAVY_TOP, WAVY_TOP + 1100, 3, 20, 5);
    DrawnPageRun run(page);
    struct Case {
        int height;
        bool bWavy;
    };
    for (const Case c : {Case{1000, true}, Case{1100, false}}) {
        SCOPED_TRACE(c.height);
        TShortRect candidate;
        SetShortRect(candidate, WAVY_X - 3, WAVY_TOP, WAVY_X + 8, WAVY_TOP + c.height);
        EXPECT_EQ(run.recognizer.IsWavyBarlineCandidate(candidate), c.bWavy);
    }
    // Only the buffer refuses the taller one.
    std::vector<int16_t> buffer(2200);
    CRect box = ZigzagBox(1100);
    EXPECT_TRUE(IsWavyVerticalLine(run.recognizer.GetRuns(), box, buffer.data(), 2200, 1100 / 5));
}

} // namespace
} // namespace tv
