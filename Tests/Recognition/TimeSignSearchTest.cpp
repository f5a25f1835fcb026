#include "Recognition/LocMgrTimeSign.h"

#include "DrawnPage.h"
#include "Recognition/InkComponentFinder.h"
#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/Ordivo/Image.h"
#include "Recognition/Ordivo/Ordivo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tv {
namespace {

using test::DrawnPageRun;
using test::StaffPage;

// The two time-signature nets of a test: the digit net reads 3 above the
// middle line and 4 below it, the C net answers its label; both log what
// they are asked.
class TimeSignNets : public ordivo::Ordivo {
public:
    ordivo::SymbolData RecognizeTimeSignNumber(const TBox& box) override
    {
        digitBoxes.push_back(box);
        ordivo::SymbolData data;
        data.box = box;
        data.label = box.y < 120 ? 171 + upper : 171 + lower;
        return data;
    }
    ordivo::SymbolData RecognizeSemicircleTimeSign(const TBox& box) override
    {
        symbolBoxes.push_back(box);
        ordivo::SymbolData data;
        data.box = box;
        data.label = symbolLabel;
        return data;
    }

    int upper = 3;
    int lower = 4;
    int symbolLabel = 125;
    std::vector<TBox> digitBoxes;
    std::vector<TBox> symbolBoxes;
};

// A staff of spacing 20 with its lines at rows 100 .. 180 from x 50 to
// 1150, line weight 100 (ink threshold 200), and what the test draws on it.
class TimeSignSearchPage {
public:
    TimeSignSearchPage() : page(1200, 300) { page.StraightStaff(record, 50, 1150, 100); }

    // Digits as blocks: the upper one between the top and the middle line,
    // the lower one from the middle line to 5 rows below the bottom line.
    void Digits(int x, int width, bool bLower = true)
    {
        page.Fill(CRect(x, 102, x + width, 139));
        if (bLower)
            page.Fill(CRect(x, 142, x + width, 186));
    }
    // A C between the second and the fourth line: a thick left side and
    // two arms.
    void SemiCircle(int x)
    {
        page.Fill(CRect(x, 124, x + 8, 157));
        page.Fill(CRect(x, 124, x + 26, 128));
        page.Fill(CRect(x, 153, x + 26, 157));
    }

    // Runs the search over the page drawn, the stems given in the staff's
    // table, the clef entries in the set.
    std::vector<TTimeSignData> Search(const std::vector<CRect>& stems = {}, const std::vector<CRect>& clefs = {})
    {
        run = std::make_unique<DrawnPageRun>(page);
        CLocMgrSet& set = run->Set();
        set.InitStaveParams(0, &record, &run->recognizer.GetBitmap(), 10, 12, 10);
        CLocStaveData& stave = *set.GetStaveData(0);
        for (const CRect& rect : stems) {
            CLocStem stem(nullptr, true);
            stem.stemRect = rect;
            stave.InsertStemSorted(stem);
        }
        for (const CRect& rect : clefs)
            set.m_clef.AddEntry(0, rect, 0);
        m_pCopy = MakeEightBitPageCopy(run->recognizer.GetBitmap(), run->PageBits());
        m_pFinder = std::make_unique<CInkComponentFinder>(m_pCopy.get());
        set.SetComponentFinder(m_pFinder.get());
        set.SetNetEngine(&nets);
        std::vector<TTimeSignData> candidates;
        set.m_timeSign.SearchStaff(stave, candidates);
        set.SetNetEngine(nullptr);
        set.SetComponentFinder(nullptr);
        return candidates;
    }

    StaffPage page;
    TStaffRecord record{};
    TimeSignNets nets;
    std::unique_ptr<DrawnPageRun> run;

private:
    std::unique_ptr<ordivo::Image> m_pCopy;
    std::unique_ptr<CInkComponentFinder> m_pFinder;
};

// Digits fill every space: each digit box is classified once, upper and
// lower box apart, and the readings of one place join one candidate.
TEST(TimeSignSearch, DigitPairsAreClassifiedOncePerBoxAndJoin)
{
    TimeSignSearchPage p;
    p.Digits(300, 30);
    const std::vector<TTimeSignData> candidates = p.Search();
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].m_numerator, 3);
    EXPECT_EQ(candidates[0].m_denominator, 4);
    EXPECT_EQ(candidates[0].m_parts[0].m_bFromNets, 1);
    // The column test takes two columns: the box starts one column left of
    // the ink. It reaches below the bottom line as far as the ink does.
    EXPECT_EQ(candidates[0].m_rc.left, 299);
    EXPECT_EQ(candidates[0].m_rc.top, 100);
    EXPECT_EQ(candidates[0].m_rc.bottom, 186);
    // Questions come in pairs, upper then lower, never one pair twice in a
    // row.
    const std::vector<TBox>& asked = p.nets.digitBoxes;
    ASSERT_GE(asked.size(), 2u);
    ASSERT_EQ(asked.size() % 2, 0u);
    for (size_t i = 0; i < asked.size(); i += 2) {
        EXPECT_LT(asked[i].y, asked[i + 1].y);
        if (i >= 2) {
            EXPECT_FALSE(asked[i] == asked[i - 2] && asked[i + 1] == asked[i - 1]) << i;
        }
    }
    // At most the window at the box's left edge and the one at its right
    // edge see other boxes.
    EXPECT_LE(asked.size(), 4u);

    // A meter the table does not know is no candidate.
    TimeSignSearchPage q;
    q.Digits(300, 30);
    q.nets.upper = 7;
    q.nets.lower = 3;
    EXPECT_TRUE(q.Search().empty());
    EXPECT_FALSE(q.nets.digitBoxes.empty());
}

// What keeps a digit box from the net: spaces not all inked, a box too
// narrow or too wide, a wide gap in an upper space anywhere or in a lower
// one at the centre column, a stem reaching a space beyond the staff.
TEST(TimeSignSearch, DigitBoxesNeedInkInEverySpaceAndTheirSize)
{
    struct Case {
        const char* name;
        std::function<void(TimeSignSearchPage&)> draw;
        std::vector<CRect> stems;
        bool bAsked;
    };
    const std::vector<Case> cases = {
        {"upper digit only", [](TimeSignSearchPage& p) { p.Digits(300, 30, false); }, {}, false},
        // The box is two columns wider than the ink.
        {"narrower than a spacing", [](TimeSignSearchPage& p) { p.Digits(300, 17); }, {}, false},
        {"one spacing wide", [](TimeSignSearchPage& p) { p.Digits(300, 18); }, {}, true},
        {"wider than three spacings", [](TimeSignSearchPage& p) { p.Digits(300, 62); }, {}, false},
        {"three spacings wide", [](TimeSignSearchPage& p) { p.Digits(300, 58); }, {}, true},
        // Sixteen columns whose two-column test finds no ink.
        {"an upper gap of 16 columns",
         [](TimeSignSearchPage& p) {
             p.Digits(300, 50);
             for (int x = 310; x < 327; ++x)
                 for (int y = 102; y < 120; ++y)
                     p.page.Clear(x, y);
         },
         {},
         false},
        {"lower gap away from the centre",
         [](TimeSignSearchPage& p) {
             p.Digits(300, 50);
             for (int x = 303; x < 320; ++x)
                 for (int y = 162; y < 186; ++y)
                     p.page.Clear(x, y);
         },
         {},
         true},
        {"lower gap over the centre",
         [](TimeSignSearchPage& p) {
             p.Digits(300, 50);
             for (int x = 318; x < 336; ++x)
                 for (int y = 162; y < 186; ++y)
                     p.page.Clear(x, y);
         },
         {},
         false},
        {"a stem from above the staff through the digits",
         [](TimeSignSearchPage& p) { p.Digits(300, 30); }, {CRect(310, 70, 312, 150)}, false},
        {"a stem inside the staff", [](TimeSignSearchPage& p) { p.Digits(300, 30); }, {CRect(310, 105, 312, 175)},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeSignSearchPage p;
        c.draw(p);
        const std::vector<TTimeSignData> candidates = p.Search(c.stems);
        EXPECT_EQ(!p.nets.digitBoxes.empty(), c.bAsked);
        EXPECT_EQ(candidates.size(), c.bAsked ? 1u : 0u);
    }
}

// A C between the second and fourth line is one group classified once,
// its box made square over the staff; a stem through it that reaches
// beyond the staff vetoes it, one inside the staff does not, and a group
// over a clef is never classified.
TEST(TimeSignSearch, SemicircleGroupsAreClassifiedUnlessVetoed)
{
    struct Case {
        const char* name;
        std::vector<CRect> stems;
        std::vector<CRect> clefs;
        int label;
        int nAsked;
        int denominator;   // of the candidate, 0 for none
    };
    const Case cases[] = {
        {"common time", {}, {}, 125, 1, 4},
        {"cut time", {}, {}, 126, 1, 2},
        {"another label", {}, {}, 20, 1, 0},
        {"a stem reaching above the staff", {CRect(512, 90, 514, 170)}, {}, 125, 0, 0},
        {"a stem inside the staff", {CRect(512, 110, 514, 170)}, {}, 125, 1, 4},
        {"over a clef", {}, {CRect(490, 90, 520, 190)}, 125, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeSignSearchPage p;
        p.SemiCircle(500);
        p.nets.symbolLabel = c.label;
        const std::vector<TTimeSignData> candidates = p.Search(c.stems, c.clefs);
        ASSERT_EQ(static_cast<int>(p.nets.symbolBoxes.size()), c.nAsked);
        EXPECT_TRUE(p.nets.digitBoxes.empty());
        if (c.nAsked > 0) {
            const TBox& asked = p.nets.symbolBoxes[0];
            EXPECT_EQ(asked.width, asked.height);
            EXPECT_EQ(asked.y, 100);
            EXPECT_EQ(asked.height, 81);
        }
        if (c.denominator == 0) {
            EXPECT_TRUE(candidates.empty());
            continue;
        }
        ASSERT_EQ(candidates.size(), 1u);
        EXPECT_EQ(candidates[0].m_numerator, 0);
        EXPECT_EQ(candidates[0].m_denominator, c.denominator);
        EXPECT_NEAR(candidates[0].m_rc.left, 500, 3);
        EXPECT_EQ(candidates[0].m_rc.top, 120);
    }
}

// A C read as common time keeps between the second and fourth line: ink of
// its columns that reaches a third of a spacing into an outer space, as a
// dotted quarter rest's stroke and hook do, refuses it; an overshoot
// beside a line or a speck does not, nor does a cut time's stroke.
TEST(TimeSignSearch, ACommonTimeWhoseInkReachesAnOuterSpaceIsNoTimeSignature)
{
    struct Case {
        const char* name;
        std::vector<CRect> extra;
        int label;
        int denominator;   // of the candidate, 0 for none
    };
    const Case cases[] = {
        {"the C alone", {}, 125, 4},
        {"a stroke up into the top space", {CRect(504, 106, 507, 124)}, 125, 0},
        {"a hook down into the bottom space", {CRect(510, 157, 514, 172)}, 125, 0},
        {"an overshoot beside the lines", {CRect(500, 121, 526, 124), CRect(500, 157, 526, 160)}, 125, 4},
        {"a speck in the top space", {CRect(512, 108, 515, 111)}, 125, 4},
        {"a cut time's stroke", {CRect(512, 92, 515, 190)}, 126, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeSignSearchPage p;
        p.SemiCircle(500);
        for (const CRect& rect : c.extra)
            p.page.Fill(rect);
        p.nets.symbolLabel = c.label;
        // The digit net reads nothing: a stroke through every space is
        // asked as digits too.
        p.nets.upper = 0;
        // The stroke through the C parts its boxes: more than one candidate
        // may come, each of the meter read.
        const std::vector<TTimeSignData> candidates = p.Search();
        EXPECT_EQ(candidates.empty(), c.denominator == 0);
        for (const TTimeSignData& candidate : candidates)
            EXPECT_EQ(candidate.m_denominator, c.denominator);
    }
}

// The group's box is the one whose right end most later boxes share, the
// first on ties, for a group of any size; groups split where a box meets
// none of the group so far.
TEST(TimeSignSearch, SemicircleBoxesGroupAndPickTheCommonRightEnd)
{
    EXPECT_EQ(PickSemicircleBox({}), TBox{});
    EXPECT_EQ(PickSemicircleBox({{10, 0, 20, 10}, {12, 0, 19, 10}, {14, 0, 30, 10}, {16, 0, 15, 10}}),
              (TBox{10, 0, 20, 10}));
    EXPECT_EQ(PickSemicircleBox({{10, 0, 30, 10}, {12, 0, 19, 10}, {14, 0, 16, 10}}), (TBox{12, 0, 19, 10}));
    // 150 boxes: the last 101 end together.
    std::vector<TBox> many;
    for (int i = 0; i < 49; ++i)
        many.push_back({i, 0, 100 + 5 * i, 10});
    for (int i = 0; i < 101; ++i)
        many.push_back({200 + i, 0, 500 - i, 10});
    EXPECT_EQ(PickSemicircleBox(many), (TBox{200, 0, 500, 10}));

    std::vector<TBox> groups;
    CLocMgrTimeSign::GroupSemicircleBoxes(
        {{10, 0, 20, 10}, {25, 0, 10, 10}, {40, 0, 10, 10}, {45, 0, 10, 10}, {60, 20, 5, 5}}, groups);
    EXPECT_EQ(groups, (std::vector<TBox>{{10, 0, 20, 10}, {40, 0, 10, 10}, {60, 20, 5, 5}}));
}

} // namespace
} // namespace tv
