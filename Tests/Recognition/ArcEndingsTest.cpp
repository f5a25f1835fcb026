#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "BeamTestPage.h"
#include "ScriptedTextOcr.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace tv {
namespace {

using test::BeamTestPage;
using test::ScriptedTextOcrScope;
using test::ScriptedWord;
using test::StaffPage;

// Staves of spacing 20 (H 80, L 22, T 8, column ink 10) on a 1200 x 900
// page.
class EndingPage {
public:
    EndingPage(std::initializer_list<int> tops, const std::function<void(StaffPage&)>& draw) : page(tops, draw) {}

    CArcLocator& Search()
    {
        CArcLocator& locator = page.Set().m_arcs;
        locator.LocatePage(nullptr, *page.run->table, nullptr);
        return locator;
    }
    // The run offered to the ending search of staff i.
    bool FindOn(int i, const CRect& run)
    {
        CArcLocator& locator = page.Set().m_arcs;
        locator.SelectStaff(*page.run->table, i);
        return locator.FindEnding(run);
    }
    CArcLocator& Locator() { return page.Set().m_arcs; }

    BeamTestPage page;
};

// A bracket 3 pixels thick over columns x0 .. x1 - 1 from row y, with
// hooks of the given depths (0 none) 3 columns wide at its ends.
void DrawEnding(StaffPage& p, int x0, int x1, int y, int nLeftHook, int nRightHook, int nThickness = 3)
{
    p.Line(x0, x1, y, nThickness);
    if (nLeftHook > 0)
        p.Fill(CRect(x0, y, x0 + 3, y + nLeftHook));
    if (nRightHook > 0)
        p.Fill(CRect(x1 - 3, y, x1, y + nRightHook));
}

TEST(ArcEndings, ABracketWithAHookOf1Point5SpacesIsAnEndingOfItsStaff)
{
    struct Case {
        const char* what;
        int nLeftHook, nRightHook, nThickness;
        bool bFound;
        int nOpens, nCloses;
    };
    // s 20: hooks of 30 rows or more open or close; T 8: a line whose
    // column runs average 7.2 or more is no line.
    const Case cases[] = {
        {"a first ending", 35, 35, 3, true, 1, 1},
        {"the closing half of a first ending", 0, 30, 3, true, 0, 1},
        {"an open second ending", 35, 0, 3, true, 1, 0},
        {"hooks of 29 rows", 29, 29, 3, false, 0, 0},
        {"no hooks", 0, 0, 3, false, 0, 0},
        {"a line 8 rows thick", 35, 35, 8, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EndingPage page({300}, [&](StaffPage& p) {
            DrawEnding(p, 400, 800, 240, c.nLeftHook, c.nRightHook, c.nThickness);
        });
        const CArcLocator& locator = page.Search();
        ASSERT_EQ(locator.GetEndingCount(), c.bFound ? 1 : 0);
        if (!c.bFound)
            continue;
        const CEnding& ending = locator.GetEnding(0);
        EXPECT_EQ(ending.staff, 0);
        EXPECT_EQ(ending.opens, c.nOpens);
        EXPECT_EQ(ending.closes, c.nCloses);
        EXPECT_EQ(ending.numbers, 0);
        EXPECT_EQ(ending.rect, CRect(400, 240, 800, 240 + std::max(c.nLeftHook, c.nRightHook)));
    }
}

TEST(ArcEndings, ABracketBelowAStaffBelongsToTheNextStaffAndBelowTheLastToNone)
{
    EndingPage two({300, 600}, [](StaffPage& p) { DrawEnding(p, 400, 800, 540, 35, 35); });
    ASSERT_TRUE(two.FindOn(0, CRect(400, 540, 800, 540)));
    EXPECT_EQ(two.Locator().GetEnding(0).staff, 1);
    // Stored once: the same bracket offered again lies inside it.
    EXPECT_FALSE(two.FindOn(1, CRect(400, 540, 800, 540)));

    EndingPage one({300}, [](StaffPage& p) { DrawEnding(p, 400, 800, 440, 35, 35); });
    EXPECT_FALSE(one.FindOn(0, CRect(400, 440, 800, 440)));
    EXPECT_EQ(one.Locator().GetEndingCount(), 0);
}

TEST(ArcEndings, ABracketWhoseLineRowsEndAColumnApartIsStoredOnce)
{
    // The line's top row stops a column short of the hooks, whose corners
    // the rows below reach: the rows give rectangles a column apart, neither
    // inside the other.
    EndingPage page({300}, [](StaffPage& p) {
        p.Line(401, 799, 240, 1);
        p.Line(400, 800, 241, 2);
        p.Fill(CRect(400, 241, 403, 276));
        p.Fill(CRect(797, 241, 800, 276));
    });
    const CArcLocator& locator = page.Search();
    ASSERT_EQ(locator.GetEndingCount(), 1);
    EXPECT_EQ(locator.GetEnding(0).rect.top, 240);
    EXPECT_EQ(locator.GetEnding(0).closes, 1);
}

TEST(ArcEndings, NumbersInsideTheOpeningHookAreReadWhileEachStartsWithin2SpacesOfTheLast)
{
    struct Case {
        const char* what;
        std::vector<ScriptedWord> characters;
        int nNumbers;
    };
    const Case cases[] = {
        {"1 and 2", {{"1", CRect(410, 248, 420, 264)}, {"2", CRect(430, 248, 440, 264)}}, 3},
        {"1 and a far 2", {{"1", CRect(410, 248, 420, 264)}, {"2", CRect(461, 248, 471, 264)}}, 1},
        {"I, a comma and 3", {{"I", CRect(410, 248, 414, 264)}, {",", CRect(416, 260, 418, 266)},
                              {"3", CRect(422, 248, 432, 264)}}, 5},
        {"l and 8", {{"l", CRect(410, 248, 414, 264)}, {"8", CRect(420, 248, 430, 264)}}, 129},
        {"nothing read", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedTextOcrScope scope([&](test::ScriptedTextOcr& engine) { engine.ScriptCharacters(c.characters); });
        EndingPage page({300}, [](StaffPage& p) { DrawEnding(p, 400, 800, 240, 35, 35); });
        const CArcLocator& locator = page.Search();
        ASSERT_EQ(locator.GetEndingCount(), 1);
        EXPECT_EQ(locator.GetEnding(0).numbers, c.nNumbers);
        EXPECT_EQ(scope.nMade, 1);
    }
}

} // namespace
} // namespace tv
