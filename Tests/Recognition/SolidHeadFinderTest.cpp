// The solid-head finder beside a stem on drawn pages: dark squares at the
// staff positions, and the best set of boxes that do not overlap.

#include "BeamTestPage.h"
#include "Recognition/SolidHeadFinder.h"
#include "Recognition/StaffPosition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;

// Staff lines at 100 .. 180 (spacing 20); the stem stands at x 600, 2 wide.
constexpr int SOLID_TEST_STEM_X = 600;

struct TFoundHead {
    int pitch;
    int left;
    CRect box;
};

// Runs the finder over staff positions first .. last beside the stem.
std::vector<TFoundHead> FindSolidHeads(const std::function<void(test::StaffPage&)>& draw, int first = -2,
                                       int last = 10, int stemX = SOLID_TEST_STEM_X)
{
    BeamTestPage page({100}, [&](test::StaffPage& p) {
        p.Stem(stemX, 60, 240);
        draw(p);
    });
    TStaffKnot lines{};
    lines.lineCount() = 5;
    for (int i = 0; i < 5; ++i)
        lines.lineY(i) = 100 + 20 * i;
    CSolidHeadFinder finder(TBox{stemX, 60, 2, 180}, &page.Set(), &page.Params(0));
    for (int p = first; p <= last; ++p)
        finder.positions[finder.positionCount++] = {136 - p, StaffPositionY(lines, p)};
    finder.Run();
    std::vector<TFoundHead> heads;
    for (int i = 0; i < finder.resultCount; ++i)
        heads.push_back({finder.results[i].pitch, finder.results[i].left, finder.results[i].headBox});
    return heads;
}

std::vector<int> Pitches(const std::vector<TFoundHead>& heads)
{
    std::vector<int> pitches;
    for (const TFoundHead& head : heads)
        pitches.push_back(head.pitch);
    return pitches;
}

// A filled head on the left (bLeft) or right of the stem, centred on staff
// position p, the stem running over its edge as an engraver sets it.
void SolidHead(test::StaffPage& page, int p, bool bLeft)
{
    const int cy = 100 + 10 * p;
    page.Oval(bLeft ? SOLID_TEST_STEM_X - 9 : SOLID_TEST_STEM_X + 10, cy, 11, 9, true);
}

TEST(SolidHeadFinder, FindsTheHeadsOfAChordOnTheirPositionsAndSides)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, bool>> heads;   // position, left of the stem
    };
    const std::vector<Case> cases = {
        {"one head in a space", {{3, true}}},
        {"one head on a line", {{4, true}}},
        {"a third", {{4, true}, {6, true}}},
        {"a second, the lower head left of the stem", {{5, true}, {4, false}}},
        {"a ledger-line head and a head in the staff", {{-2, false}, {5, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TFoundHead> heads = FindSolidHeads([&](test::StaffPage& page) {
            for (const auto& [p, bLeft] : c.heads)
                SolidHead(page, p, bLeft);
        });
        ASSERT_EQ(heads.size(), c.heads.size());
        std::vector<int> expected;
        for (const auto& [p, bLeft] : c.heads)
            expected.push_back(136 - p);
        std::vector<int> found = Pitches(heads);
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected);
        for (const TFoundHead& head : heads) {
            bool bLeft = false;
            for (const auto& [p, bHeadLeft] : c.heads)
                if (136 - p == head.pitch)
                    bLeft = bHeadLeft;
            EXPECT_EQ(head.left, bLeft ? 1 : 0) << head.pitch;
            EXPECT_EQ(head.box.Height(), 20);
            EXPECT_EQ(head.box.Width(), 20);
        }
    }
}

TEST(SolidHeadFinder, NothingOnBareStaffOrOffThePage)
{
    EXPECT_TRUE(FindSolidHeads([](test::StaffPage&) {}).empty());
    // A stem at the page's left edge: the regions leave the page.
    EXPECT_TRUE(FindSolidHeads([](test::StaffPage& page) { page.Oval(4, 140, 11, 9, true); }, 4, 4, 8).empty());
    // Repeated positions are looked at once.
    BeamTestPage page({100}, [](test::StaffPage& p) {
        p.Stem(SOLID_TEST_STEM_X, 60, 240);
        SolidHead(p, 4, true);
    });
    CSolidHeadFinder finder(TBox{SOLID_TEST_STEM_X, 60, 2, 180}, &page.Set(), &page.Params(0));
    finder.positions[0] = {132, 140};
    finder.positions[1] = {132, 141};
    finder.positionCount = 2;
    finder.Run();
    EXPECT_EQ(finder.positionCount, 1);
    EXPECT_EQ(finder.resultCount, 1);
}

TEST(SolidHeadFinder, TheCentreMustBeMoreThan699PerMilleBlack)
{
    // A square block left of the stem whose 10 x 10 centre loses 30 or 31
    // pixels, three or four per column so that no light gap appears.
    for (const int cleared : {30, 31}) {
        SCOPED_TRACE(cleared);
        const std::vector<TFoundHead> heads = FindSolidHeads(
            [&](test::StaffPage& page) {
                page.Fill(CRect(580, 130, 600, 150));
                for (int k = 0; k < cleared; ++k)
                    page.Clear(585 + k % 10, 135 + k / 10 * 3 + k % 3);
            },
            4, 4);
        ASSERT_EQ(heads.size(), cleared == 30 ? 1u : 0u);
        if (!heads.empty()) {
            EXPECT_EQ(heads[0].box, CRect(580, 130, 600, 150));
        }
    }
}

TEST(SolidHeadFinder, OverlappingBoxesKeepTheDensestSetThatDoesNotOverlap)
{
    // The boxes of the positions next to a head overlap it by half: only the
    // head's own box stays. Heads a third apart with the position between
    // them dark at its edges keep the pair.
    const std::vector<TFoundHead> one = FindSolidHeads([](test::StaffPage& page) { SolidHead(page, 4, true); }, 2, 6);
    EXPECT_EQ(Pitches(one), (std::vector<int>{132}));
    const std::vector<TFoundHead> pair = FindSolidHeads(
        [](test::StaffPage& page) {
            SolidHead(page, 4, true);
            SolidHead(page, 6, true);
        },
        3, 7);
    std::vector<int> pitches = Pitches(pair);
    std::sort(pitches.begin(), pitches.end());
    EXPECT_EQ(pitches, (std::vector<int>{130, 132}));
}

} // namespace
} // namespace tv
