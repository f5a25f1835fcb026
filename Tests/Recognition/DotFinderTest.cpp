// The small-dot finder and the augmentation-dot finder on drawn staves:
// dots in spaces and on lines, dashes and rings refused, the dot net asked
// only where the outline leaves the verdict open.

#include "BeamTestPage.h"
#include "ScriptedNetEngine.h"
#include "Recognition/RunLengthImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::NetEngineLog;
using test::ScriptedNetEngine;

// One staff at rows 100 .. 181 (spacing 20, lines 2 thick, column ink 10):
// line thickness 2, so augmentation dots are 4 .. 13 pixels.
struct DotPage {
    explicit DotPage(const std::function<void(test::StaffPage&)>& draw)
        : page({100}, draw), pLog(std::make_shared<NetEngineLog>()), engine(pLog)
    {
        page.Set().SetNetEngine(&engine);
    }
    ~DotPage() { page.Set().SetNetEngine(nullptr); }

    int Small(const CRect& box, int m, int M, CRect& dot, int margin = 0)
    {
        TStaveParams& params = page.Params(0);
        return page.Set().FindSmallDot(box, params.GetWorkBuffer(5), params.GetWorkBuffer(4), m, M, dot, margin);
    }
    TBox Augmentation(const TBox& search, const std::vector<TBox>& obstacles = {})
    {
        return page.Set().FindAugmentationDot(search, obstacles.data(), static_cast<int>(obstacles.size()),
                                              page.Params(0));
    }
    int DotQuestions() const
    {
        int n = 0;
        for (const NetEngineLog::Question& q : pLog->questions)
            n += q.net == ordivo::NetId::DotNet ? 1 : 0;
        return n;
    }

    BeamTestPage page;
    std::shared_ptr<NetEngineLog> pLog;
    ScriptedNetEngine engine;
};

TEST(SmallDotFinder, FindsRoundDotsAndRefusesOtherShapes)
{
    struct Case {
        const char* name;
        std::function<void(test::StaffPage&)> draw;
        bool bFound;
    };
    const std::vector<Case> cases = {
        {"dot in a space", [](test::StaffPage& p) { p.RoundDot(296, 106, 9); }, true},
        {"larger dot off the staff", [](test::StaffPage& p) { p.RoundDot(294, 54, 13); }, true},
        // The line's rows are wider than a dot and repeat the rows before.
        {"dot touching a line", [](test::StaffPage& p) { p.RoundDot(296, 112, 9); }, true},
        // Single-pixel tips are no rows of the blob: its middle row is wider
        // than the rest is high.
        {"pointed disc", [](test::StaffPage& p) { p.Dot(300, 110, 4); }, false},
        {"dash", [](test::StaffPage& p) { p.Line(290, 312, 108, 5); }, false},
        {"tall bar", [](test::StaffPage& p) { p.Line(298, 303, 96, 26); }, false},
        {"nothing", [](test::StaffPage&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DotPage page(c.draw);
        const CRect box(280, 45, 330, 135);
        CRect dot;
        const int x = page.Small(box, 4, 14, dot);
        EXPECT_EQ(x != 0, c.bFound);
        if (!c.bFound)
            continue;
        EXPECT_GE(x, dot.right);
        EXPECT_LE(x - dot.right, 1);
        EXPECT_GE(dot.Width(), 6);
        EXPECT_LE(dot.Width(), 12);
        EXPECT_LE(std::abs(dot.Height() - dot.Width()), 3);
    }
}

TEST(SmallDotFinder, ReturnsTheDotBoxAndHonoursTheRightMargin)
{
    DotPage page([](test::StaffPage& p) { p.Dot(300, 60, 5); });
    CRect dot;
    const int x = page.Small(CRect(280, 40, 330, 80), 4, 14, dot);
    ASSERT_NE(x, 0);
    // The rows of single pixels at the top and bottom are no dot rows.
    EXPECT_EQ(dot.top, 56);
    EXPECT_EQ(dot.bottom, 65);
    EXPECT_NEAR(dot.left, 296, 1);
    EXPECT_NEAR(dot.right, 304, 1);
    // A dot ending within the margin of the box's right edge is refused.
    EXPECT_NE(page.Small(CRect(280, 40, 312, 80), 4, 14, dot, 2), 0);
    EXPECT_EQ(page.Small(CRect(280, 40, 308, 80), 4, 14, dot, 6), 0);
    // A box off the page gives no profile and no dot.
    EXPECT_EQ(page.Small(CRect(2000, 40, 2050, 80), 4, 14, dot), 0);
    // A dot smaller than the minimum is not one.
    EXPECT_EQ(page.Small(CRect(280, 40, 330, 80), 12, 14, dot), 0);
}

TEST(AugmentationDotFinder, ClosedSolidDotsNeedNoNetAndOpenOnesAskIt)
{
    struct Case {
        const char* name;
        std::function<void(test::StaffPage&)> draw;
        TBox search;
        int label;   // the dot net's answer, 0 when it is not to be asked
        bool bFound;
    };
    const std::vector<Case> cases = {
        {"dot in a space", [](test::StaffPage& p) { p.RoundDot(296, 106, 9); }, {285, 95, 40, 30}, 0, true},
        {"dot above the staff", [](test::StaffPage& p) { p.RoundDot(295, 75, 11); }, {285, 65, 40, 30}, 0, true},
        // A disc drawn with single-pixel tips is too light without the net.
        {"light dot, net silent", [](test::StaffPage& p) { p.Dot(300, 110, 4); }, {285, 95, 40, 30}, 0, false},
        // Touching a ledger line: open at that end, the net decides.
        {"dot on a ledger line, net yes",
         [](test::StaffPage& p) {
             p.Line(290, 330, 220, 2);
             p.RoundDot(296, 212, 9);
         },
         {285, 200, 40, 30}, 15, true},
        {"dot on a ledger line, net no",
         [](test::StaffPage& p) {
             p.Line(290, 330, 220, 2);
             p.RoundDot(296, 212, 9);
         },
         {285, 200, 40, 30}, ordivo::kRejectLabel, false},
        {"too small", [](test::StaffPage& p) { p.Line(300, 302, 110, 2); }, {285, 95, 40, 30}, 0, false},
        {"too large", [](test::StaffPage& p) { p.Dot(300, 60, 8); }, {280, 40, 50, 40}, 0, false},
        {"ring", [](test::StaffPage& p) { p.Oval(300, 60, 6, 6, false); }, {285, 45, 40, 30}, 0, false},
        {"off the page", [](test::StaffPage& p) { p.RoundDot(296, 106, 9); }, {3000, 95, 40, 30}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DotPage page(c.draw);
        page.engine.SetDefault(ordivo::NetId::DotNet, ScriptedNetEngine::Default::nothing);
        if (c.label != 0) {
            // Every square the finder may ask gets the answer.
            for (int y = 160; y < 240; ++y)
                for (int x = 250; x < 350; ++x)
                    page.engine.Script(ordivo::NetId::DotNet, TBox{x, y, 80, 80}, c.label);
        }
        const TBox dot = page.Augmentation(c.search);
        EXPECT_EQ(dot.width > 0, c.bFound);
        EXPECT_EQ(page.DotQuestions() > 0, c.label != 0);
        if (c.bFound) {
            EXPECT_GE(dot.width, 4);
            EXPECT_LE(dot.width, 13);
        }
    }
}

TEST(AugmentationDotFinder, ObstaclesAndTheRowOrder)
{
    DotPage page([](test::StaffPage& p) {
        p.RoundDot(296, 106, 9);   // in the space above the middle row
        p.RoundDot(326, 126, 9);   // in the space below it
    });
    // Middle row 120: the rows below are tried before those above.
    const TBox search{285, 95, 60, 51};
    const TBox first = page.Augmentation(search);
    ASSERT_GT(first.width, 0);
    EXPECT_GT(first.x, 320);
    // The lower dot meets an obstacle: the upper one is found.
    const TBox second = page.Augmentation(search, {TBox{325, 125, 4, 4}});
    ASSERT_GT(second.width, 0);
    EXPECT_LT(second.x, 310);
    // Both meet one: none.
    EXPECT_EQ(page.Augmentation(search, {TBox{290, 100, 50, 40}}).width, 0);
    EXPECT_EQ(page.DotQuestions(), 0);
}

TEST(AugmentationDotFinder, TheDotNetOnAGivenBox)
{
    DotPage page([](test::StaffPage& p) { p.Dot(300, 110, 4); });
    page.engine.SetDefault(ordivo::NetId::DotNet, ScriptedNetEngine::Default::confirm);
    const CRect dot(296, 106, 305, 115);
    EXPECT_TRUE(page.page.Set().IsDotByNet(dot, 80));
    ASSERT_EQ(page.pLog->questions.size(), 1u);
    EXPECT_EQ(page.pLog->questions[0].box, (TBox{300 - 40, 110 - 40, 80, 80}));
    EXPECT_FALSE(page.page.Set().IsDotByNet(dot, 0));
    // A square reaching past the page is not asked.
    EXPECT_FALSE(page.page.Set().IsDotByNet(CRect(2, 106, 11, 115), 80));
    EXPECT_EQ(page.pLog->questions.size(), 1u);
    page.engine.Script(ordivo::NetId::DotNet, TBox{260, 70, 80, 80}, ordivo::kRejectLabel);
    EXPECT_FALSE(page.page.Set().IsDotByNet(dot, 80));
}

} // namespace
} // namespace tv
