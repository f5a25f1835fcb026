#include "Recognition/OttavaLocator.h"

#include "BuilderPage.h"
#include "DrawnPage.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Recognition/LocMgrSet.h"
#include "ScriptedTextOcr.h"
#include "Recognition/Tuplet.h"
#include "Score/All8Chunk.h"
#include "Score/TupletChunk.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::ScriptedTextOcrScope;
using test::ScriptedWord;
using test::StaffPage;

// Staves of spacing 20 (height 80) from column 300 to 2300 at the tops
// given, their set's per-staff data made; the ottavas are drawn before the
// page is run.
class OttavaPage {
public:
    explicit OttavaPage(std::initializer_list<int> tops) : page(2550, 1400), m_tops(tops) {}

    // An ottava line at row y from x: the figure (20 high, no component
    // of the line), dashes 12 by 3 with gaps of 8, and a hook of 22 rows
    // 4 columns right of the last dash: +1 down, -1 up, 0 none. The
    // figure's box is scripted to read as the text given.
    void DrawOttava(int x, int y, int nDashes, int nHook, const char* pszText = "8va", int nDashHeight = 3)
    {
        const CRect figure(x, y - 10, x + 14, y + 10);
        page.Fill(figure);
        int left = x + 20;
        for (int i = 0; i < nDashes; ++i, left += 20)
            page.Fill(CRect(left, y, left + 12, y + nDashHeight));
        const int hookX = left - 8 + 4;
        if (nHook > 0)
            page.Fill(CRect(hookX, y, hookX + 2, y + 22));
        else if (nHook < 0)
            page.Fill(CRect(hookX, y - 19, hookX + 2, y + 3));
        characters.push_back(ScriptedWord{pszText, figure});
    }

    // The locator run over the page as drawn, with the progress given.
    COttavaLocator& Run(CProgressInterface* pProgress = nullptr)
    {
        pRun = std::make_unique<DrawnPageRun>(page);
        int i = 0;
        for (int top : m_tops) {
            FillStraightStaff(pRun->table->records[i], 300, 2300, top, 0, 20);
            pRun->table->records[i].columnInk() = 10;
            ++i;
        }
        pRun->table->staffCount() = i;
        for (size_t k = 0; k < splitStaves.size(); ++k)
            pRun->table->records[splitStaves[k]].splitFlags() = STAFF_SPLIT_LEFT;
        for (int s = 0; s < i; ++s)
            pRun->Set().InitStaveParams(s, &pRun->table->records[s], &pRun->recognizer.GetBitmap(), 20, 22, 30);
        ScriptedTextOcrScope scope([this](test::ScriptedTextOcr& ocr) { ocr.ScriptCharacters(characters); });
        COttavaLocator& ottavas = pRun->Set().m_ottavas;
        ottavas.Run(*pRun->table, pProgress);
        nEngines = scope.nMade;
        return ottavas;
    }

    StaffPage page;
    std::vector<ScriptedWord> characters;
    std::vector<int> splitStaves;
    std::unique_ptr<DrawnPageRun> pRun;
    int nEngines = 0;

private:
    std::vector<int> m_tops;
};

} // namespace

// One staff at 600: the region above reaches 2H (160) up, the one below
// from the bottom line to 3H below the top line (840).
TEST(OttavaLocator, TheRegionsReachTwoStaffHeightsUpAndThreeDown)
{
    struct Case {
        int y;
        int nHook;
        bool bFound;
    };
    const Case cases[] = {{450, 1, true}, {430, 1, false}, {820, -1, true}, {850, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        OttavaPage page({600});
        page.DrawOttava(1000, c.y, 5, c.nHook);
        const COttavaLocator& ottavas = page.Run();
        ASSERT_EQ(ottavas.m_ottavas.size(), c.bFound ? 1u : 0u);
        if (!c.bFound)
            continue;
        const TOttava& ottava = ottavas.m_ottavas[0];
        EXPECT_EQ(ottava.staff, 0);
        EXPECT_EQ(ottava.direction, c.nHook);
        EXPECT_EQ(ottava.parts.size(), 5u);
        // The figure's box, reaching to a spacing short of the last dash.
        EXPECT_EQ(ottava.rect, CRect(1000, c.y - 10, 1020 + 4 * 20 + 12 - 20, c.y + 10));
    }
}

// Dashes alike in size within two spacings of one another make one
// cluster, read with one text engine; its ottava needs a symbol read
// beginning with 8 or g.
TEST(OttavaLocator, ClustersOfAlikeDashesAreReadForAnEightOrG)
{
    struct Case {
        const char* pszName;
        const char* pszText;
        int nDashHeight;
        int nDashes;
        int nEngines;
        size_t nOttavas;
    };
    const Case cases[] = {
        {"8va", "8va", 3, 4, 1, 1},   {"gva", "gva", 3, 4, 1, 1},     {"other text", "va", 3, 4, 1, 0},
        {"one dash", "8va", 3, 1, 0, 0}, {"tall dashes", "8va", 11, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        OttavaPage page({600});
        page.DrawOttava(1000, 520, c.nDashes, 0, c.pszText, c.nDashHeight);
        EXPECT_EQ(page.Run().m_ottavas.size(), c.nOttavas);
        EXPECT_EQ(page.nEngines, c.nEngines);
    }
    // A gap of two spacings splits the line into two clusters.
    OttavaPage page({600});
    page.DrawOttava(1000, 520, 3, 0);
    for (int left = 1080; left < 1200; left += 20)
        page.page.Fill(CRect(left + 40, 520, left + 52, 523));
    page.Run();
    EXPECT_EQ(page.nEngines, 2);
    // Dashes twice as tall as the one before do not join it.
    OttavaPage mixed({600});
    mixed.page.Fill(CRect(1000, 520, 1012, 523));
    mixed.page.Fill(CRect(1020, 520, 1032, 528));
    mixed.Run();
    EXPECT_EQ(mixed.nEngines, 0);
}

// A line hooked down above its staff and one hooked up below it stay;
// one that reaches into its staff goes, and of two copies between two
// staves the one nearer to its staff stays.
TEST(OttavaLocator, FinishKeepsTheWellPlacedAndTheNearerOfTwo)
{
    {
        OttavaPage page({600});
        page.DrawOttava(1000, 560, 5, 1);
        // Its figure read down into the staff.
        page.characters.back().rect = CRect(1000, 570, 1014, 610);
        EXPECT_TRUE(page.Run().m_ottavas.empty());
    }
    {
        OttavaPage page({600, 900});
        page.DrawOttava(1000, 710, 5, 0);
        page.DrawOttava(1600, 870, 5, 0);
        const COttavaLocator& ottavas = page.Run();
        ASSERT_EQ(ottavas.m_ottavas.size(), 2u);
        EXPECT_EQ(ottavas.m_ottavas[0].staff, 0);
        EXPECT_EQ(ottavas.m_ottavas[0].rect.left, 1000);
        EXPECT_EQ(ottavas.m_ottavas[1].staff, 1);
        EXPECT_EQ(ottavas.m_ottavas[1].rect.left, 1600);
        EXPECT_TRUE(ottavas.IsInOttava(CRect(1030, 700, 1040, 705)));
        EXPECT_FALSE(ottavas.IsInOttava(CRect(1030, 730, 1040, 740)));
    }
    {
        // The lower staff split off: its region above starts 2H over it,
        // and the upper staff's below ends 3H under its top line.
        OttavaPage page({600, 900});
        page.splitStaves = {1};
        page.DrawOttava(1000, 710, 5, 0);
        const COttavaLocator& ottavas = page.Run();
        ASSERT_EQ(ottavas.m_ottavas.size(), 1u);
        EXPECT_EQ(ottavas.m_ottavas[0].staff, 0);
        EXPECT_EQ(page.nEngines, 1);
    }
}

// A cancel after the first staff keeps what that staff gave.
TEST(OttavaLocator, ACancelKeepsWhatWasFound)
{
    OttavaPage page({600, 1000});
    page.DrawOttava(1000, 520, 5, 1);
    page.DrawOttava(1000, 920, 5, 1);
    CProgressInterface progress(CProgressInterface::Task{});
    progress.Cancel();
    const COttavaLocator& ottavas = page.Run(&progress);
    ASSERT_EQ(ottavas.m_ottavas.size(), 1u);
    EXPECT_EQ(ottavas.m_ottavas[0].staff, 0);
}

// Each ottava becomes a spanner of its staff, above or below by its box.
TEST(OttavaLocator, TransferGivesEachItsSpanner)
{
    test::BuilderPage builder;
    builder.AddStaff(300, 2300, 600);
    builder.BuildPage(nullptr, false);
    OttavaPage page({600});
    page.DrawOttava(1000, 520, 5, 1);
    page.DrawOttava(1000, 760, 5, -1);
    COttavaLocator& ottavas = page.Run();
    ASSERT_EQ(ottavas.m_ottavas.size(), 2u);
    ottavas.Transfer(&builder.Builder(), 0);
    std::vector<int> kinds;
    for (const auto& pSpanner : builder.Systems().GetStaff(0)->GetSpanners())
        if (const auto* pOttava = TagCast<CAll8ChunkData>(pSpanner.get()))
            kinds.push_back(pOttava->GetKind());
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_NE(kinds[0], kinds[1]);
}

// An 8 read on a found ottava line is its figure, no tuplet's number: the
// tuplet is not emitted; another number there, or an 8 elsewhere, is.
TEST(OttavaLocator, AnEightOnAFoundOttavaIsNoTuplet)
{
    OttavaPage page({600});
    page.DrawOttava(1000, 520, 5, 1);
    ASSERT_EQ(page.Run().m_ottavas.size(), 1u);
    struct Case {
        int number;
        CRect numberBox;
        size_t tuplets;
    };
    const CRect onFigure(1002, 512, 1012, 528);
    const CRect elsewhere(1600, 512, 1610, 528);
    for (const Case& c : {Case{8, onFigure, 0u}, Case{3, onFigure, 1u}, Case{8, elsewhere, 1u}}) {
        SCOPED_TRACE(c.number);
        test::BuilderPage builder;
        builder.AddStaff(300, 2300, 600);
        builder.BuildPage(nullptr, false);
        // Tuplets of other numbers than 3 kept.
        page_test::SettingsScope settings;
        settings.SetInternalBool(SETTING_LIMIT_TO_TRIPLETS, false);
        CPageScoreBuilder& b = builder.Builder();
        b.SelectStaffByIndex(0, 0);
        for (int x = c.numberBox.left - 60; x <= c.numberBox.left + 60; x += 40)
            b.AddStem(0, x, 5, 0, 0, nullptr);
        CTuplet tuplet(page.pRun->Set().GetRunImage(), &page.pRun->Set());
        tuplet.number = c.number;
        tuplet.numberBox = c.numberBox;
        tuplet.box = CRect(c.numberBox.left - 80, c.numberBox.top, c.numberBox.right + 80, c.numberBox.bottom);
        tuplet.placement = -1;
        tuplet.Emit(&b, 0);
        size_t nTuplets = 0;
        for (const auto& pSpanner : builder.Systems().GetStaff(0)->GetSpanners())
            nTuplets += IsA<CTupletChunkData>(pSpanner.get()) ? 1 : 0;
        EXPECT_EQ(nTuplets, c.tuplets);
    }
}

} // namespace tv
