#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Resources/ResourceIds.h"
#include "BeamTestPage.h"
#include "ScriptedNetEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::NetEngineLog;
using test::ScriptedNetEngine;
using test::StaffPage;

constexpr int SHORT_TIE_NONE = 171;
constexpr int SHORT_TIE_BELOW = 207;
constexpr int SHORT_TIE_ABOVE = 208;

// A short-tie net that gives every square one label and keeps the squares.
class ShortTieEngine : public ScriptedNetEngine {
public:
    explicit ShortTieEngine(int nLabel) : ScriptedNetEngine(std::make_shared<NetEngineLog>()), m_nLabel(nLabel) {}
    ordivo::SymbolData RecognizeShortTie(const TBox& box) override
    {
        squares.push_back(box);
        ordivo::SymbolData answer;
        answer.label = m_nLabel;
        return answer;
    }
    std::vector<TBox> squares;

private:
    int m_nLabel;
};

// A tie 2 pixels thick from x0 to x1 - 1: level over its middle at row
// (its outer edge), each end falling a row every two columns over its last
// 2 (h - 1) columns towards the notes (a +1 above them, -1 below), so that
// the ends rise h rows from the row to the stroke's inner edge.
void DrawShortTie(StaffPage& p, int x0, int x1, int row, int h, int a)
{
    for (int x = x0; x < x1; ++x) {
        const int fromEnd = std::min(x - x0, x1 - 1 - x);
        const int dy = std::max(0, h - 1 - fromEnd / 2);
        const int y = a > 0 ? row + dy : row - dy - 1;
        p.Line(x, x + 1, y, 2);
    }
}

// One staff, top line 300 (spacing 20, H 80, column ink 10); heads of
// 15 x 11 pixels.
class ShortTiePage {
public:
    explicit ShortTiePage(const std::function<void(StaffPage&)>& draw) : page({300}, draw) {}
    ~ShortTiePage() { page.Set().SetNetEngine(nullptr); }

    // A one-head group at centre (cx, cy) with the pitch; added right to
    // left, as the groups are stored.
    void AddHead(int cx, int cy, int nPitch)
    {
        CLocStem& group = page.AddGroup(0, CRect(cx + 7, cy - 60, cx + 9, cy));
        group.notes[0] = CLocNote(&page.Set(), CRect(cx - 7, cy - 5, cx + 8, cy + 6), nPitch, -1, 0);
        group.noteCount = 1;
    }
    CArcLocator& Find(ShortTieEngine* pEngine)
    {
        page.Set().SetNetEngine(pEngine);
        CArcLocator& locator = page.Set().m_arcs;
        locator.SelectStaff(*page.run->table, 0);
        locator.FindShortTies();
        return locator;
    }

    BeamTestPage page;
};

TEST(ArcShortTies, ATieBetweenNeighboursIsStoredOnceWhenTheNetConfirmsItsSide)
{
    struct Case {
        const char* what;
        int a;        // the tie's side
        int nLabel;   // the net's answer, 0 no engine
        int nTies;
    };
    const Case cases[] = {
        {"above, confirmed", 1, SHORT_TIE_ABOVE, 1},
        {"below, confirmed", -1, SHORT_TIE_BELOW, 1},
        {"above, read as nothing", 1, SHORT_TIE_NONE, 0},
        {"below, read as a tie above", -1, SHORT_TIE_ABOVE, 0},
        {"above, read as a tie below", 1, SHORT_TIE_BELOW, 0},
        {"no net engine", 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Heads in the space above the staff; the tie over or under them.
        ShortTiePage page([&](StaffPage& p) {
            p.Oval(500, 290, 7, 5, true);
            p.Oval(560, 290, 7, 5, true);
            DrawShortTie(p, 503, 558, c.a > 0 ? 272 : 308, 8, c.a);
        });
        page.AddHead(560, 290, 137);
        page.AddHead(500, 290, 137);
        ShortTieEngine engine(c.nLabel);
        CArcLocator& locator = page.Find(c.nLabel != 0 ? &engine : nullptr);
        ASSERT_EQ(locator.GetArcCount(), c.nTies);
        if (c.nLabel != 0) {
            EXPECT_FALSE(engine.squares.empty());
        }
        for (const TBox& square : engine.squares)
            EXPECT_EQ(square.width, 80);
        if (c.nTies == 0)
            continue;
        const CArcheInfo& tie = locator.GetArc(0);
        EXPECT_EQ(tie.m_nKind, TOOL_TIE);
        EXPECT_EQ(tie.m_nCurveDown, c.a < 0 ? 1 : 0);
        EXPECT_EQ(tie.m_nStaff, 0);
        EXPECT_NEAR(tie.m_first.x, 503, 1);
        EXPECT_NEAR(tie.m_second.x, 557, 1);
    }
}

TEST(ArcShortTies, NeighboursWithinSPlusHAreScannedAndTheEndsMustRiseEnough)
{
    struct Case {
        const char* what;
        int nGap;     // from the left head's last column to the right head's first
        int x0, x1;   // the tie's columns
        int nHeadY;   // the heads' centre row
        int row, h;
        int nTies;
    };
    // s 20, H 80: heads up to s + H = 100 apart are paired; the rise must
    // reach s / 5 = 4, and s / 4 = 5 unless an end lies clear of the lines.
    // Heads at 290 stand above the staff, at 310 in its first space, where
    // the tie's ends reach the top line.
    const Case cases[] = {
        {"5 s apart", 100, 540, 600, 290, 272, 8, 1},
        {"6 s apart", 120, 550, 610, 290, 272, 8, 0},
        {"a rise of 3", 40, 503, 558, 290, 272, 3, 0},
        {"a rise of 4 clear of the lines", 40, 503, 558, 290, 272, 4, 1},
        // The ends run into the line, which they follow to its last row, 301.
        {"a rise of 4 with both ends on the top line", 40, 503, 558, 310, 297, 3, 0},
        {"a rise of 5 with both ends on the top line", 40, 503, 558, 310, 296, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int right = 507 + c.nGap + 7;
        ShortTiePage page([&](StaffPage& p) {
            p.Oval(500, c.nHeadY, 7, 5, true);
            p.Oval(right, c.nHeadY, 7, 5, true);
            DrawShortTie(p, c.x0, c.x1, c.row, c.h, 1);
        });
        const int nPitch = c.nHeadY == 290 ? 137 : 135;
        page.AddHead(right, c.nHeadY, nPitch);
        page.AddHead(500, c.nHeadY, nPitch);
        ShortTieEngine engine(SHORT_TIE_ABOVE);
        EXPECT_EQ(page.Find(&engine).GetArcCount(), c.nTies);
    }
}

TEST(ArcShortTies, ATieIntoTheFirstHeadFromTheMarginIsFoundThroughAPhantomHead)
{
    ShortTiePage page([](StaffPage& p) {
        p.Oval(500, 290, 7, 5, true);
        p.Oval(560, 290, 7, 5, true);
        DrawShortTie(p, 430, 497, 272, 8, 1);
    });
    page.AddHead(560, 290, 137);
    page.AddHead(500, 290, 137);
    ShortTieEngine engine(SHORT_TIE_ABOVE);
    CArcLocator& locator = page.Find(&engine);
    ASSERT_EQ(locator.GetArcCount(), 1);
    EXPECT_NEAR(locator.GetArc(0).m_first.x, 430, 1);
    EXPECT_NEAR(locator.GetArc(0).m_second.x, 496, 1);
}

} // namespace
} // namespace tv
