/*
 * Exercises a rectangle tracker with bare points, without a window. A drag is a Begin, any number
 * of Track calls and an End, and the tracker's mode links them: Begin sets it, Track uses it to
 * decide which sides move, and End puts it back to HIT_NONE. The tests check first how a resting
 * tracker classifies points, then how each code moves an existing rectangle, and last how a drag
 * that starts from nothing grows and finishes.
 */
#include "ImageEditor/SelectionTracker.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(SelectionTracker, HitCodesFollowTheBandAlongTheEdges)
{
    // Shrunk by 4: (104, 104, 196, 176); grown by 4: (96, 96, 204, 184).
    const CSelectionTracker tracker = CSelectionTracker::FromRect(CRect(100, 100, 200, 180));
    // The bounds are half-open, as in CRect: x = 196 is already the right band while 203 still
    // belongs to it, and 204 is outside. Corners reach further than the overlap of two bands:
    // (104, 103) is level with the inside horizontally, yet counts as top left.
    const struct {
        CPoint point;
        int nCode;
    } cases[] = {
        {{150, 140}, CSelectionTracker::HIT_INSIDE},       {{104, 104}, CSelectionTracker::HIT_INSIDE},
        {{103, 140}, CSelectionTracker::HIT_LEFT},         {{96, 140}, CSelectionTracker::HIT_LEFT},
        {{196, 140}, CSelectionTracker::HIT_RIGHT},        {{203, 140}, CSelectionTracker::HIT_RIGHT},
        {{150, 103}, CSelectionTracker::HIT_TOP},          {{150, 176}, CSelectionTracker::HIT_BOTTOM},
        {{100, 100}, CSelectionTracker::HIT_TOP_LEFT},     {{200, 180}, CSelectionTracker::HIT_BOTTOM_RIGHT},
        {{200, 100}, CSelectionTracker::HIT_TOP_RIGHT},    {{100, 180}, CSelectionTracker::HIT_BOTTOM_LEFT},
        {{104, 103}, CSelectionTracker::HIT_TOP_LEFT},     {{95, 140}, CSelectionTracker::HIT_NONE},
        {{204, 140}, CSelectionTracker::HIT_NONE},         {{150, 184}, CSelectionTracker::HIT_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_EQ(tracker.HitTest(c.point), c.nCode);
    }
    EXPECT_EQ(CSelectionTracker::FromRect(CRect(100, 100, 100, 180)).HitTest(CPoint(100, 140)),
              CSelectionTracker::HIT_NONE)
        << "an empty rectangle";
}

TEST(SelectionTracker, EachCodeDragsItsPartOfTheRectangle)
{
    const CRect start(100, 100, 200, 180);
    const CPoint to(120, 130);
    // HIT_INSIDE shifts the rectangle by the distance dragged: from (150, 140) to (120, 130) is
    // (-30, -10), so 100, 100, 200, 180 becomes 70, 90, 170, 170. The other codes move just the
    // sides they name and leave the opposite ones in place.
    const struct {
        int nCode;
        CPoint from;
        CRect result;
    } cases[] = {
        {CSelectionTracker::HIT_INSIDE, {150, 140}, CRect(70, 90, 170, 170)},
        {CSelectionTracker::HIT_LEFT, {100, 140}, CRect(120, 100, 200, 180)},
        {CSelectionTracker::HIT_RIGHT, {200, 140}, CRect(100, 100, 120, 180)},
        {CSelectionTracker::HIT_TOP, {150, 100}, CRect(100, 130, 200, 180)},
        {CSelectionTracker::HIT_BOTTOM, {150, 180}, CRect(100, 100, 200, 130)},
        {CSelectionTracker::HIT_TOP_LEFT, {100, 100}, CRect(120, 130, 200, 180)},
        {CSelectionTracker::HIT_BOTTOM_RIGHT, {200, 180}, CRect(100, 100, 120, 130)},
        {CSelectionTracker::HIT_TOP_RIGHT, {200, 100}, CRect(100, 130, 120, 180)},
        {CSelectionTracker::HIT_BOTTOM_LEFT, {100, 180}, CRect(120, 100, 200, 130)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCode);
        CSelectionTracker tracker = CSelectionTracker::FromRect(start);
        EXPECT_EQ(tracker.Begin(c.from, nullptr, c.nCode, 0), c.nCode);
        // During a drag HitTest answers with the drag's code whatever the point, here one far
        // outside the rectangle.
        EXPECT_EQ(tracker.HitTest(CPoint(0, 0)), c.nCode) << "the mode while tracking";
        tracker.Track(to);
        EXPECT_EQ(tracker.GetRect(), c.result);
        EXPECT_TRUE(tracker.End(false));
        EXPECT_EQ(tracker.GetMode(), CSelectionTracker::HIT_NONE);
    }
}

TEST(SelectionTracker, ANewRectangleFollowsItsCornerAndEndsNormalisedOrCollapsed)
{
    CSelectionTracker tracker;
    EXPECT_EQ(tracker.Begin(CPoint(50, 60), nullptr, CSelectionTracker::HIT_NONE, 0),
              CSelectionTracker::HIT_BOTTOM_RIGHT);
    EXPECT_EQ(tracker.GetRect(), CRect(50, 60, 50, 60));
    tracker.Track(CPoint(20, 30));
    EXPECT_EQ(tracker.GetRect(), CRect(50, 60, 20, 30)) << "drawn up and to the left";
    // The copy carries the drag in progress, so both ways of ending can be tried on the same
    // unfinished rectangle.
    CSelectionTracker line = tracker;
    EXPECT_TRUE(line.End(false));
    EXPECT_EQ(line.GetRect(), CRect(50, 60, 20, 30)) << "a line keeps its direction";
    EXPECT_TRUE(tracker.End(true));
    EXPECT_EQ(tracker.GetRect(), CRect(20, 30, 50, 60));

    tracker.Begin(CPoint(80, 90), nullptr, CSelectionTracker::HIT_NONE, 0);
    tracker.Track(CPoint(80, 40));
    // A drag from (80, 90) to (80, 40) has height but no width. End(true) refuses it and leaves
    // both corners at (80, 40), so a caller must look at the result before using the rectangle.
    EXPECT_FALSE(tracker.End(true)) << "no width";
    EXPECT_EQ(tracker.GetRect(), CRect(80, 40, 80, 40));
    tracker.Reset();
    EXPECT_TRUE(tracker.GetRect().IsRectEmpty());
    EXPECT_EQ(tracker.HitTest(CPoint(80, 40)), CSelectionTracker::HIT_NONE);
}

} // namespace
} // namespace tv
