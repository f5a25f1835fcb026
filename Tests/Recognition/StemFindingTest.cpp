// Stems from the stroke finders' lists, the stem net's confirmation of
// doubtful strokes and the beams at the stems' ends, on drawn pages.

#include "BeamTestPage.h"
#include "ScriptedNetEngine.h"
#include "Recognition/LocExc.h"
#include "Recognition/LocStaveData.h"

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using test::BeamTestPage;
using test::NetEngineLog;
using test::ScriptedNetEngine;

// Edges are left, top, right and bottom, with right and bottom exclusive: Stroke(900, 60, 902,
// 150) later comes back as a box 2 wide and 90 high. The rectangle is zeroed before SetShortRect
// fills it.
TShortRect Stroke(int x0, int y0, int x1, int y1)
{
    TShortRect rect{};
    SetShortRect(rect, x0, y0, x1, y1);
    return rect;
}

// A valid beam between two end points, where y1 and y2 give the rows of its upper edge and the
// thickness extends downward from there.
TBeamLine Line(int x1, int y1, int x2, int y2, int thickness)
{
    TBeamLine line;
    line.valid = 1;
    line.x1 = x1;
    line.y1 = y1;
    line.x2 = x2;
    line.y2 = y2;
    line.thickness = thickness;
    line.count = 1;
    return line;
}

// One page with a single staff at row 100 and a scripted engine attached as the net. The engine
// writes into pLog, which the tests read afterwards to see which boxes were asked about.
struct NetPage {
    explicit NetPage(const std::function<void(test::StaffPage&)>& draw = nullptr)
        : page({100}, draw), pLog(std::make_shared<NetEngineLog>()), engine(pLog)
    {
        page.Set().SetNetEngine(&engine);
    }
    // The page keeps a pointer to the engine, and members are destroyed in reverse order, so the
    // engine goes before the page. Detaching it first keeps the page from holding a pointer to a
    // destroyed engine.
    ~NetPage() { page.Set().SetNetEngine(nullptr); }
    CLocStaveData& Data() { return *page.Set().GetStaveData(0); }

    // The declaration order matters: engine is constructed from pLog, so pLog has to be
    // initialised before it.
    BeamTestPage page;
    std::shared_ptr<NetEngineLog> pLog;
    ScriptedNetEngine engine;
};

// The lefts come out in table order, unsorted, so a comparison with an expected list also checks
// where each stem was inserted.
std::vector<int> StemLefts(const CLocStaveData& data)
{
    std::vector<int> lefts;
    for (int i = 0; i < data.stemCount; ++i)
        lefts.push_back(data.stems[i].stemRect.left);
    return lefts;
}

TEST(StemFinding, StrokesBecomeStemsAndCandidatesInListOrder)
{
    NetPage net;
    CLocStaveData& data = net.Data();
    // The strokes at 600 (no width) and 400 (no height) are skipped without ending the loop over
    // the list: 500, which stands between them, still becomes a stem.
    const std::vector<TShortRect> listA = {Stroke(700, 60, 702, 150), Stroke(600, 60, 600, 150),
                                           Stroke(500, 80, 502, 170), Stroke(400, 90, 402, 90)};
    // A zero-width and a zero-height stroke are no candidates.
    const std::vector<TShortRect> listB = {Stroke(900, 60, 902, 150), Stroke(850, 60, 850, 150),
                                           Stroke(800, 60, 802, 60), Stroke(300, 60, 302, 150)};
    data.FindStems(nullptr, listA.data(), int(listA.size()), listB.data(), int(listB.size()));
    EXPECT_EQ(StemLefts(data), (std::vector<int>{700, 500}));
    EXPECT_EQ(data.stems[0].stemRect, CRect(700, 60, 702, 150));
    EXPECT_EQ(data.stems[0].box, data.stems[0].stemRect);
    ASSERT_EQ(data.stemCandidateCount, 2);
    // Candidates are stored as corner and size: 902 - 900 = 2 wide and 150 - 60 = 90 high. The
    // empty strokes between them leave no holes in the table.
    EXPECT_EQ(data.stemCandidates[0], (TBox{900, 60, 2, 90}));
    EXPECT_EQ(data.stemCandidates[1], (TBox{300, 60, 2, 90}));
    // Both candidates went to the stem net, which said nothing.
    EXPECT_EQ(net.pLog->questions.size(), 2u);
}

// The two lists overflow differently. Surplus strokes of the second list are dropped silently,
// while a surplus stroke in the first list throws.
TEST(StemFinding, TablesHoldAtMost256CandidatesAnd255StemsFromTheList)
{
    NetPage net;
    CLocStaveData& data = net.Data();
    std::vector<TShortRect> strokes;
    // Strokes 1 wide at a pitch of 3 do not touch each other, so none can be lost through overlap
    // and only the table sizes limit the counts.
    for (int i = 0; i < 300; ++i)
        strokes.push_back(Stroke(1100 - 3 * i, 60, 1101 - 3 * i, 150));
    data.FindStems(nullptr, nullptr, 0, strokes.data(), int(strokes.size()));
    EXPECT_EQ(data.stemCandidateCount, 256);
    // The first 256 strokes are the ones kept: the last entry is stroke 255, at 1100 - 765 = 335.
    EXPECT_EQ(data.stemCandidates[255].x, 1100 - 3 * 255);

    NetPage full;
    // The 256th stroke throws, and the 255 stems stored before it stay in the table, so a caller
    // that catches the exception finds it filled.
    EXPECT_THROW(full.Data().FindStems(nullptr, strokes.data(), 256, nullptr, 0), CLocExc_NoEmptyStem);
    EXPECT_EQ(full.Data().stemCount, 255);
    // A full list of 255 does not throw.
    NetPage exact;
    exact.Data().FindStems(nullptr, strokes.data(), 255, nullptr, 0);
    EXPECT_EQ(exact.Data().stemCount, 255);
}

// The parameters are checked before a stroke is stored: after the throw the stem table is still
// empty.
TEST(StemFinding, NoStaffParametersThrows)
{
    NetPage net;
    net.Data().params.Reset();
    const TShortRect stroke = Stroke(300, 60, 302, 150);
    EXPECT_THROW(net.Data().FindStems(nullptr, &stroke, 1, nullptr, 0), CLocExc_BadStaveParams);
    EXPECT_EQ(net.Data().stemCount, 0);
}

TEST(StemFinding, CandidatesCoveringHalfAStemAreDroppedTheRestAskTheNet)
{
    // The stem is 4 x 100 = 400 pixels; a candidate 4 wide overlapping it
    // by 50 rows covers 500 per mille of the smaller box.
    struct Case {
        // Coverage is the shared area over the smaller box's area, and 500 per mille is already
        // enough to drop a candidate. Rows 150 to 199 share 4 x 50 = 200 of 400 pixels, which is
        // 500; starting one row lower leaves 196, which is 490, and the net is asked. The small
        // stroke's 20 pixels lie wholly inside the stem, giving 1000, although they are only a
        // twentieth of the stem.
        const char* what;
        TShortRect candidate;
        bool bAsked;
    };
    const std::vector<Case> cases = {
        {"half", Stroke(500, 150, 504, 250), false},
        {"just under half", Stroke(500, 151, 504, 251), true},
        {"small inside", Stroke(501, 120, 503, 130), false},
        {"beside", Stroke(505, 100, 509, 200), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetPage net;
        const TShortRect stem = Stroke(500, 100, 504, 200);
        net.Data().FindStems(nullptr, &stem, 1, &c.candidate, 1);
        EXPECT_EQ(net.pLog->questions.size(), c.bAsked ? 1u : 0u);
        // A covered candidate is also taken out of the candidate table, not just left unasked.
        EXPECT_EQ(net.Data().stemCandidateCount, c.bAsked ? 1 : 0);
    }
}

// Stems are kept right to left, so a confirmed candidate is inserted at its place by column
// instead of being appended.
TEST(StemFinding, TheStemNetInsertsConfirmedCandidatesInOrder)
{
    const std::vector<TShortRect> listA = {Stroke(700, 60, 702, 150), Stroke(500, 60, 502, 150)};
    const std::vector<TShortRect> listB = {Stroke(900, 61, 902, 151), Stroke(600, 60, 602, 150),
                                           Stroke(500, 160, 502, 190), Stroke(300, 60, 302, 150)};
    // The square of three line spacings (60) around (900, 105).
    const TBox square{900 - 30, 105 - 30, 60, 60};
    {
        NetPage net;
        net.engine.SetDefault(ordivo::NetId::StemMiddlesNet, ScriptedNetEngine::Default::confirm);
        net.Data().FindStems(nullptr, listA.data(), 2, listB.data(), 4);
        EXPECT_EQ(StemLefts(net.Data()), (std::vector<int>{900, 700, 600, 500, 500, 300}));
        // Two stems may share a left edge. The candidate at rows 160 to 189 lies below the list's
        // stem at rows 60 to 149, so it is not dropped as covered, and it is placed after that
        // stem.
        EXPECT_EQ(net.Data().stems[4].stemRect, CRect(500, 160, 502, 190));
        ASSERT_FALSE(net.pLog->questions.empty());
        EXPECT_EQ(net.pLog->questions[0].net, ordivo::NetId::StemMiddlesNet);
        EXPECT_EQ(net.pLog->questions[0].box, square);
    }
    {
        NetPage net;
        // The answer is scripted for this one square only. The other three candidates get no
        // answer and stay out, which shows that each is decided by the reply to its own box.
        net.engine.Script(ordivo::NetId::StemMiddlesNet, square, 191);
        net.Data().FindStems(nullptr, listA.data(), 2, listB.data(), 4);
        EXPECT_EQ(StemLefts(net.Data()), (std::vector<int>{900, 700, 500}));
    }
    {
        // The net saying nothing leaves list A's stems only.
        NetPage net;
        net.Data().FindStems(nullptr, listA.data(), 2, listB.data(), 4);
        EXPECT_EQ(StemLefts(net.Data()), (std::vector<int>{700, 500}));
        EXPECT_EQ(net.pLog->questions.size(), 4u);
    }
}

// Here the table is filled to LOC_STAVE_STEMS directly with groups, past the 255 stems the stroke
// list may supply, so that inserting one more confirmed candidate has no room.
TEST(StemFinding, AConfirmedCandidateMeetingAFullTableFailsThePage)
{
    NetPage net;
    net.engine.SetDefault(ordivo::NetId::StemMiddlesNet, ScriptedNetEngine::Default::confirm);
    CLocStaveData& data = net.Data();
    for (int i = 0; i < LOC_STAVE_STEMS; ++i)
        net.page.AddGroup(0, CRect(1150 - 4 * i, 300, 1151 - 4 * i, 400));
    // The candidate is written straight into the table, bypassing FindStems. Its rows 60 to 149
    // are clear of the groups' rows 300 to 399, so it is not dropped as covered and reaches the
    // net.
    data.stemCandidates[0] = TBox{50, 60, 2, 90};
    data.stemCandidateCount = 1;
    try {
        data.VerifyStemCandidates();
        FAIL() << "no exception";
    } catch (const CLocExc_BadNumStem& e) {
        EXPECT_EQ(e.GetDescription(), CString("CLocExc_BadNumStem(256)"));
    }
}

// A stem 2 wide over x 300-301 from y 200 to 400 below a staff at 100
// (spacing 20, filled heads 20 wide), with the beams the case draws.
struct EndBeamCase {
    const char* what;
    std::function<void(test::StaffPage&)> draw;
    bool bUpper;
    bool bLower;
    int count;   // beams drawn
};

TEST(StemFinding, EndBeamsLeaveTheStemsEndsOnEitherSide)
{
    // Draws n beams 8 thick at a pitch of 12, leaving 4 clear rows between them, stacked from the
    // stem's end toward its middle. With bDown, y is the exclusive bottom of the outermost beam: y
    // = 400 puts the upper edges at 392, 380 and so on. The inner lambda captures by value because
    // it is called after this one has returned.
    const auto beams = [](int x0, int x1, int y, int n, bool bDown) {
        return [=](test::StaffPage& p) {
            for (int k = 0; k < n; ++k)
                p.Beam(x0, bDown ? y - 8 - 12 * k : y + 12 * k, x1, bDown ? y - 8 - 12 * k : y + 12 * k, 8);
        };
    };
    std::vector<EndBeamCase> cases = {
        {"none", nullptr, false, false, 0},
        {"upper right", beams(302, 402, 200, 1, false), true, false, 1},
        {"upper left", beams(200, 300, 200, 1, false), true, false, 1},
        {"upper through", beams(200, 402, 200, 1, false), true, false, 1},
        {"lower right", beams(302, 402, 400, 1, true), false, true, 1},
        {"lower left", beams(200, 300, 400, 1, true), false, true, 1},
    };
    for (int n = 2; n <= 4; ++n) {
        cases.push_back({"upper stack", beams(302, 402, 200, n, false), true, false, n});
        cases.push_back({"lower stack", beams(200, 300, 400, n, true), false, true, n});
    }
    for (const EndBeamCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.count));
        NetPage net([&](test::StaffPage& p) {
            p.Stem(300, 200, 400);
            if (c.draw)
                c.draw(p);
        });
        const TShortRect stem = Stroke(300, 200, 302, 400);
        net.Data().FindStems(nullptr, &stem, 1, nullptr, 0);
        ASSERT_EQ(net.Data().stemCount, 1);
        const CLocStem& group = net.Data().stems[0];
        EXPECT_EQ(group.beams[CLocStem::endUpper].valid, c.bUpper ? 1 : 0);
        EXPECT_EQ(group.beams[CLocStem::endLower].valid, c.bLower ? 1 : 0);
        // Without a beam this refers to the lower end's empty entry, which is why the loop
        // continues before the checks that read it.
        const TBeamLine& found = group.beams[c.bUpper ? CLocStem::endUpper : CLocStem::endLower];
        if (c.count == 0)
            continue;
        // The outermost beam, on its upper edge.
        EXPECT_EQ(found.y1, c.bUpper ? 200 : 392);
        EXPECT_EQ(found.thickness, 8);
        EXPECT_LT(found.x1, found.x2);
        // A beam that meets the stem at its very end leaves the stem's rectangle as it was.
        EXPECT_EQ(group.stemRect, CRect(300, 200, 302, 400));
    }
}

TEST(StemFinding, AStemTipAboveABeamIsCutAtTheGapWithinAThirdOfTheStem)
{
    // The stem runs from 40 to 190 (H 150); its tip, a blot over rows
    // 40-41 that no trace follows, stands above a beam whose top meets the
    // stem at row 41 + g.
    // Small gaps the first trace crosses itself, leaving the top alone.
    struct Case {
        // Rows from the blot's last row, 41, to the beam's top, so g - 1 rows are clear. A cut
        // moves the stem's top to 41 + g: 20 gives 61 and 49 gives 90. The limit is 150 / 3 = 50,
        // and a gap of 50 already counts as too far, so neither beam nor cut follows.
        int g;
        bool bBeam;
        int top;   // of the stem afterwards
    };
    const std::vector<Case> cases = {{3, true, 40},   {4, true, 40},   {20, true, 61},
                                     {49, true, 90},  {50, false, 40}, {70, false, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        NetPage net([&](test::StaffPage& p) {
            p.Fill(CRect(296, 40, 306, 42));
            p.Stem(300, 41 + c.g, 190);
            p.Beam(302, 41 + c.g, 402, 41 + c.g, 8);
        });
        // The stroke spans the blot, the gap and the stem as one piece, so the gap has to be found
        // from the page's ink.
        const TShortRect stem = Stroke(300, 40, 302, 190);
        net.Data().FindStems(nullptr, &stem, 1, nullptr, 0);
        const CLocStem& group = net.Data().stems[0];
        EXPECT_EQ(group.beams[CLocStem::endUpper].valid, c.bBeam ? 1 : 0);
        EXPECT_EQ(group.stemRect.top, c.top);
        if (c.bBeam) {
            EXPECT_EQ(group.beams[CLocStem::endUpper].thickness, 8);
        }
        EXPECT_EQ(group.stemRect.bottom, 190);
    }
}

// The gap's ends are both inclusive and given in scan order: ink up to row 19 and again from 22
// gives 20 and 21, while scanning upward from 59 gives 44 first and then 40. Clear rows before the
// first ink are not a gap. When a scan finds none, both outputs are set to -1.
TEST(StemFinding, FindStemGapNeedsTwoClearRowsBetweenInk)
{
    // Column 300-301 inked on the rows the case gives, over rows 0-99.
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> ink;   // [from, to)
        int yFrom, yTo;
        bool bFound;
        int gapStart, gapEnd;
    };
    const std::vector<Case> cases = {
        {"two clear rows", {{10, 20}, {22, 60}}, 10, 60, true, 20, 21},
        {"one clear row", {{10, 20}, {21, 60}}, 10, 60, false, -1, -1},
        {"clear from the start", {{30, 60}}, 10, 60, false, -1, -1},
        {"upward", {{10, 40}, {45, 60}}, 59, 10, true, 44, 40},
        {"solid", {{10, 60}}, 10, 60, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetPage net([&](test::StaffPage& p) {
            for (const auto& [from, to] : c.ink)
                p.Stem(300, from, to);
        });
        CLocStem stem(&net.page.Set(), true);
        stem.stemRect = CRect(300, 10, 302, 60);
        int gapStart = 7;
        int gapEnd = 7;
        EXPECT_EQ(stem.FindStemGap(true, c.yFrom, c.yTo, 300, 301, gapStart, gapEnd), c.bFound);
        EXPECT_EQ(gapStart, c.gapStart);
        EXPECT_EQ(gapEnd, c.gapEnd);
    }
    NetPage net([](test::StaffPage& p) { p.Stem(300, 10, 60); });
    CLocStem stem(&net.page.Set(), true);
    int gapStart = 7;
    int gapEnd = 7;
    // A range of just two neighbouring rows returns false before the outputs are touched, so they
    // keep their 7 instead of becoming -1. Callers have to go by the return value.
    EXPECT_FALSE(stem.FindStemGap(true, 20, 21, 300, 301, gapStart, gapEnd));
    EXPECT_EQ(gapStart, 7);
    EXPECT_EQ(gapEnd, 7);
}

// The current beam is 100 long and the spacing 20. A beam 120 long wins by its length alone. One
// 108 long wins only at the upper end, and only when ink lies directly over the current beam. A
// current beam at row 4 has no room for an 8-row band above it, which counts as no ink.
TEST(StemFinding, ChooseBeamKeepsTheCurrentUnlessTheOtherIsClearlyBetter)
{
    // A stem over 300-301; the current beam 302-402 at row 200, 8 thick.
    const TBeamLine current = Line(302, 200, 402, 200, 8);
    struct Case {
        const char* what;
        bool bInkAbove;   // a band of ink over the current beam
        TBeamLine cur;
        TBeamLine other;
        bool bLower;
        bool bOther;
    };
    TBeamLine missing;
    const std::vector<Case> cases = {
        {"both missing", false, missing, missing, false, false},
        {"current missing", false, missing, Line(302, 180, 402, 180, 8), false, true},
        {"other missing", false, current, missing, false, false},
        {"same ends", false, current, Line(304, 190, 400, 190, 8), false, false},
        {"other longer by a spacing", false, current, Line(302, 190, 422, 190, 8), false, true},
        {"ink above", true, current, Line(302, 190, 410, 190, 8), false, true},
        {"ink above, lower end", true, current, Line(302, 190, 410, 190, 8), true, false},
        {"clean above", false, current, Line(302, 190, 410, 190, 8), false, false},
        {"band off the page", false, Line(302, 4, 402, 4, 8), Line(302, 0, 410, 0, 8), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NetPage net([&](test::StaffPage& p) {
            // The current beam's ink is drawn at row 200 in every case; the extra band fills rows
            // 192 to 199 and so touches its upper edge.
            p.Beam(302, 200, 403, 200, 8);
            if (c.bInkAbove)
                p.Beam(302, 192, 403, 192, 8);
        });
        CLocStem stem(&net.page.Set(), true);
        stem.stemRect = CRect(300, 100, 302, 208);
        const TBeamLine chosen = stem.ChooseBeam(c.cur, c.other, c.bLower, net.page.Params(0));
        const TBeamLine& expected = c.bOther ? c.other : c.cur;
        EXPECT_EQ(chosen.valid, expected.valid);
        // Wherever both beams are valid they differ in x2 and y1, so these two values tell which
        // one was returned.
        EXPECT_EQ(chosen.x2, expected.x2);
        EXPECT_EQ(chosen.y1, expected.y1);
    }
}

TEST(StemFinding, TheSecondSearchGivesAStemWithoutBeamsTheFittersCandidates)
{
    NetPage net([](test::StaffPage& p) {
        p.Stem(300, 60, 160);
        p.Beam(302, 60, 402, 60, 8);
    });
    CLocStaveData& data = net.Data();
    const TShortRect stem = Stroke(300, 60, 302, 160);
    data.FindStems(nullptr, &stem, 1, nullptr, 0);
    ASSERT_EQ(data.stems[0].beams[CLocStem::endUpper].valid, 1);
    // The first search has just shown that this beam can be found. Clearing it leaves a stem
    // without beams, so a valid upper beam afterwards can only come from the second call. The
    // lower end has no ink beside it and must stay empty.
    data.stems[0].beams[CLocStem::endUpper].Clear();
    data.FindStemBeams(true);
    EXPECT_EQ(data.stems[0].beams[CLocStem::endUpper].valid, 1);
    EXPECT_EQ(data.stems[0].beams[CLocStem::endLower].valid, 0);
}

} // namespace
} // namespace tv
