// Beam counts at stem ends on drawn pages: the parallel bars along the stem
// from the first beam inwards, and beyond it towards the stem's tip.

#include "BeamTestPage.h"
#include "Recognition/LocStaveData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tv {
namespace {

using test::BeamTestPage;

// The staff lies at rows 100 .. 180; stems stand below it, 2 wide at x 600.
constexpr int BEAM_COUNT_STEM_X = 600;
constexpr int BEAM_COUNT_STEM_TOP = 220;
constexpr int BEAM_COUNT_STEM_BOTTOM = 380;
constexpr int BEAM_COUNT_T = BeamTestPage::BEAM;   // beam thickness 8
constexpr int BEAM_COUNT_PITCH = 12;               // beam to beam, a gap of 4

struct BeamStack {
    bool bUpper = true;
    int nLeft = 0;   // beams drawn to the left of the stem
    int nRight = 0;
};

// The stem and its beams; beam k lies k pitches inwards from the end.
void DrawBeamStack(test::StaffPage& page, const BeamStack& stack)
{
    page.Stem(BEAM_COUNT_STEM_X, BEAM_COUNT_STEM_TOP, BEAM_COUNT_STEM_BOTTOM);
    for (int side = 0; side < 2; ++side) {
        const int n = side == 0 ? stack.nLeft : stack.nRight;
        for (int k = 0; k < n; ++k) {
            const int y = stack.bUpper ? BEAM_COUNT_STEM_TOP + k * BEAM_COUNT_PITCH
                                       : BEAM_COUNT_STEM_BOTTOM - BEAM_COUNT_T - k * BEAM_COUNT_PITCH;
            const int x1 = side == 0 ? BEAM_COUNT_STEM_X - 80 : BEAM_COUNT_STEM_X;
            page.Fill(CRect(x1, y, x1 + 82, y + BEAM_COUNT_T));
        }
    }
}

// A page with the stack drawn and its stem's end given its first beam as
// the beam manager attaches it.
struct BeamCountPage {
    explicit BeamCountPage(const BeamStack& stack, const std::function<void(test::StaffPage&)>& extra = nullptr)
        : page({100}, [&](test::StaffPage& p) {
              DrawBeamStack(p, stack);
              if (extra)
                  extra(p);
          })
    {
        CLocStem& group =
            page.AddGroup(0, CRect(BEAM_COUNT_STEM_X, BEAM_COUNT_STEM_TOP, BEAM_COUNT_STEM_X + 2, BEAM_COUNT_STEM_BOTTOM));
        pStem = &group;
        nEnd = stack.bUpper ? CLocStem::endUpper : CLocStem::endLower;
        const int y = stack.bUpper ? BEAM_COUNT_STEM_TOP : BEAM_COUNT_STEM_BOTTOM - BEAM_COUNT_T;
        const int left = stack.nLeft > 0 ? BEAM_COUNT_STEM_X - 80 : BEAM_COUNT_STEM_X;
        const int right = stack.nRight > 0 ? BEAM_COUNT_STEM_X + 82 : BEAM_COUNT_STEM_X + 2;
        EXPECT_TRUE(group.AttachBeam(y, left, right, BEAM_COUNT_T, 0.0, nEnd));
    }
    TStemEnd& End() { return pStem->ends[nEnd]; }
    TStaveParams& Params() { return page.Params(0); }

    BeamTestPage page;
    CLocStem* pStem = nullptr;
    int nEnd = 0;
};

TEST(StemBeamCount, CountsTheParallelBeamsOnEachSideAtBothEnds)
{
    const std::vector<BeamStack> cases = {
        {true, 0, 1}, {true, 0, 2}, {true, 0, 3}, {true, 0, 4}, {true, 2, 0},  {true, 3, 3},
        {false, 1, 0}, {false, 2, 0}, {false, 4, 0}, {false, 0, 3}, {false, 2, 4},
    };
    for (const BeamStack& stack : cases) {
        SCOPED_TRACE(testing::Message() << (stack.bUpper ? "upper" : "lower") << " end, " << stack.nLeft
                                        << " left, " << stack.nRight << " right");
        BeamCountPage page(stack);
        page.pStem->CountEndBeams(page.nEnd, page.Params());
        EXPECT_EQ(page.End().leftBeams, stack.nLeft);
        EXPECT_EQ(page.End().rightBeams, stack.nRight);
    }
}

// Beams as engraved: thicker than their gaps, slanted, and at the first
// and last stems of a group leaving to one side only.
struct EngravedStack {
    const char* what;
    bool bUpper;
    int nLeft;
    int nRight;
    int nDrawn;      // thickness drawn
    int nAttached;   // thickness the end's first beam was attached with
};

constexpr int ENGRAVED_PITCH = 16;
constexpr double ENGRAVED_SLOPE = 0.125;

// Row of beam k's edge towards the stem's tip at column x.
int EngravedBeamRow(const EngravedStack& c, int k, int x)
{
    const int atStem = c.bUpper ? BEAM_COUNT_STEM_TOP + k * ENGRAVED_PITCH
                                : BEAM_COUNT_STEM_BOTTOM - c.nDrawn - k * ENGRAVED_PITCH;
    return atStem + static_cast<int>(std::lround(ENGRAVED_SLOPE * (x - BEAM_COUNT_STEM_X)));
}

TEST(StemBeamCount, EngravedStacksCountEveryBeamOnceOnTheSidesTheyLeave)
{
    const std::vector<EngravedStack> cases = {
        {"first stem, stem down, two beams", false, 0, 2, 10, 10},
        {"first stem, stem down, three beams", false, 0, 3, 10, 10},
        {"last stem, stem down, three beams", false, 3, 0, 10, 10},
        {"first stem, stem up, three beams", true, 0, 3, 10, 10},
        {"inner stem, stem down, beams thicker than attached", false, 3, 3, 11, 9},
        {"inner stem, stem up, beams thicker than attached", true, 3, 3, 11, 9},
        {"inner stem, stem down, four beams", false, 4, 4, 10, 10},
    };
    for (const EngravedStack& c : cases) {
        SCOPED_TRACE(c.what);
        BeamTestPage page({100}, [&](test::StaffPage& p) {
            p.Stem(BEAM_COUNT_STEM_X, BEAM_COUNT_STEM_TOP, BEAM_COUNT_STEM_BOTTOM);
            for (int side = 0; side < 2; ++side)
                for (int k = 0; k < (side == 0 ? c.nLeft : c.nRight); ++k) {
                    const int x1 = side == 0 ? BEAM_COUNT_STEM_X - 90 : BEAM_COUNT_STEM_X;
                    const int x2 = x1 + 92;
                    p.Beam(x1, EngravedBeamRow(c, k, x1), x2, EngravedBeamRow(c, k, x2), c.nDrawn);
                }
        });
        CLocStem& stem = page.AddGroup(
            0, CRect(BEAM_COUNT_STEM_X, BEAM_COUNT_STEM_TOP, BEAM_COUNT_STEM_X + 2, BEAM_COUNT_STEM_BOTTOM));
        const int nEnd = c.bUpper ? CLocStem::endUpper : CLocStem::endLower;
        const int y = c.bUpper ? BEAM_COUNT_STEM_TOP : BEAM_COUNT_STEM_BOTTOM - c.nAttached;
        ASSERT_TRUE(stem.AttachBeam(y, c.nLeft > 0 ? BEAM_COUNT_STEM_X - 90 : BEAM_COUNT_STEM_X,
                                    c.nRight > 0 ? BEAM_COUNT_STEM_X + 92 : BEAM_COUNT_STEM_X + 2, c.nAttached,
                                    ENGRAVED_SLOPE, nEnd));
        stem.CountEndBeams(nEnd, page.Params(0));
        EXPECT_EQ(stem.ends[nEnd].leftBeams, c.nLeft);
        EXPECT_EQ(stem.ends[nEnd].rightBeams, c.nRight);
    }
}

TEST(StemBeamCount, EngravedBeamsBeyondTheFirstAreCountedOnce)
{
    // The end's first beam is the innermost of three engraved ones.
    const EngravedStack c{"", true, 3, 3, 11, 9};
    BeamTestPage page({100}, [&](test::StaffPage& p) {
        p.Stem(BEAM_COUNT_STEM_X, BEAM_COUNT_STEM_TOP, BEAM_COUNT_STEM_BOTTOM);
        for (int k = 0; k < 3; ++k)
            p.Beam(BEAM_COUNT_STEM_X - 90, EngravedBeamRow(c, k, BEAM_COUNT_STEM_X - 90), BEAM_COUNT_STEM_X + 92,
                   EngravedBeamRow(c, k, BEAM_COUNT_STEM_X + 92), c.nDrawn);
    });
    CLocStem& stem = page.AddGroup(
        0, CRect(BEAM_COUNT_STEM_X, BEAM_COUNT_STEM_TOP, BEAM_COUNT_STEM_X + 2, BEAM_COUNT_STEM_BOTTOM));
    const int inner = EngravedBeamRow(c, 2, BEAM_COUNT_STEM_X);
    ASSERT_TRUE(stem.AttachBeam(inner, BEAM_COUNT_STEM_X - 90, BEAM_COUNT_STEM_X + 92, c.nAttached, ENGRAVED_SLOPE,
                                CLocStem::endUpper));
    stem.stemRect.top = BEAM_COUNT_STEM_TOP;
    stem.CountBeamsBeyond(CLocStem::endUpper, page.Params(0));
    EXPECT_EQ(stem.ends[CLocStem::endUpper].leftBeams, 3);
    EXPECT_EQ(stem.ends[CLocStem::endUpper].rightBeams, 3);
    EXPECT_EQ(stem.ends[CLocStem::endUpper].firstBeamY, BEAM_COUNT_STEM_TOP);
}

TEST(StemBeamCount, AnEndAlreadyCountedOrWithoutBeamIsLeftAlone)
{
    BeamCountPage page({true, 0, 3});
    TStemEnd& end = page.End();
    end.rightBeams = 2;
    const TStemEnd before = end;
    page.pStem->CountEndBeams(page.nEnd, page.Params());
    EXPECT_EQ(end.rightBeams, 2);
    EXPECT_EQ(end.lastBeamYRight, before.lastBeamYRight);

    page.pStem->ClearEnd(page.nEnd);
    page.pStem->CountEndBeams(page.nEnd, page.Params());
    EXPECT_EQ(end.rightBeams, 0);
    EXPECT_EQ(end.leftBeams, 0);
}

TEST(StemBeamCount, AnOffsetBarCountsOnlyWhenItRunsOnAlongTheSlope)
{
    // The second beam lies half a step lower than expected: long, it still
    // counts; a stub of the same offset and only a head width long does not.
    const int y = BEAM_COUNT_STEM_TOP + BEAM_COUNT_PITCH + BEAM_COUNT_T / 2 + 2;
    for (const int length : {82, 12}) {
        SCOPED_TRACE(length);
        BeamCountPage page({true, 0, 1}, [&](test::StaffPage& p) {
            p.Fill(CRect(BEAM_COUNT_STEM_X, y, BEAM_COUNT_STEM_X + length, y + BEAM_COUNT_T));
        });
        page.pStem->CountEndBeams(page.nEnd, page.Params());
        EXPECT_EQ(page.End().rightBeams, length > 30 ? 2 : 1);
    }
}

TEST(StemBeamCount, BeamsBeyondTheFirstAddToEverySideAndStopAtFour)
{
    // The end's first beam is the innermost of the stack: the bars beyond it
    // towards the tip are counted, on both sides of a beam that crosses.
    struct Case {
        int nDrawn;
        int nExpected;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{6, 4}}) {
        SCOPED_TRACE(c.nDrawn);
        BeamCountPage page({true, c.nDrawn, c.nDrawn});
        TStemEnd& end = page.End();
        const int inner = BEAM_COUNT_STEM_TOP + (c.nDrawn - 1) * BEAM_COUNT_PITCH;
        end.firstBeamY = inner;
        end.lastBeamYLeft = end.lastBeamYRight = inner + BEAM_COUNT_T;
        page.pStem->CountBeamsBeyond(page.nEnd, page.Params());
        EXPECT_EQ(end.leftBeams, c.nExpected);
        EXPECT_EQ(end.rightBeams, c.nExpected);
        EXPECT_LE(end.firstBeamY, inner);
    }
    // An end without a beam is left alone.
    BeamCountPage bare({true, 0, 2});
    bare.pStem->ClearEnd(bare.nEnd);
    bare.pStem->CountBeamsBeyond(bare.nEnd, bare.Params());
    EXPECT_EQ(bare.End().rightBeams, 0);
}

} // namespace
} // namespace tv
