#include "Recognition/ArcLocator.h"

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/PageScoreBuilder.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/NoteChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/TieChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/TupletChunk.h"
#include "BeamTestPage.h"
#include "BuilderSymbolPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

namespace tv {
namespace {

using test::BeamTestPage;
using test::BuilderSymbolPage;
using test::StaffPage;

// A builder page (one staff, lines 600 .. 680 from x 300 to 2300) and a
// location-manager set over a drawn page of the same staff, whose locator
// holds the records handed over.
class TransferPage {
public:
    explicit TransferPage(const std::function<void(StaffPage&)>& draw = {}) : set({600}, draw, 20, 2400, 900) {}

    CPageScoreBuilder& Builder() { return page.Builder(); }
    CLocMgrSet& Set() { return set.Set(); }
    CArcLocator& Locator() { return Set().m_arcs; }
    const CStaff& Staff() { return *page.Systems().GetStaff(0); }

    // A tie or slur candidate from first to second over the bounds (its
    // span too), bowing down when nCurveDown is set.
    CArcheInfo& AddArc(POINT first, POINT second, RECT bounds, int nCurveDown = 0, int nKind = TOOL_LEGATO)
    {
        CArcheInfo arc(Set().GetRunImage(), &Set());
        arc.m_nKind = nKind;
        arc.m_first = first;
        arc.m_second = second;
        arc.m_bounds = bounds;
        arc.m_span = bounds;
        arc.m_nCurveDown = nCurveDown;
        Locator().AddArc(arc);
        return Locator().GetArc(Locator().GetArcCount() - 1);
    }
    // A stem at x with heads at the rows and steps given.
    std::vector<CNoteChunk*> AddChord(int x, std::initializer_list<std::pair<int, int>> heads)
    {
        Builder().AddStem(0, x, 4, 0, 0, nullptr);
        std::vector<CNoteChunk*> notes;
        for (const auto& [y, nStep] : heads)
            notes.push_back(Builder().AddNoteHead(nStep, 0, 0, CRect(x - 20, y - 10, x, y + 10)));
        return notes;
    }
    void Transfer() { Locator().TransferToBuilder(&Builder(), 0, &Set()); }

    template <class T> int CountSpanners()
    {
        int n = 0;
        for (const auto& pSpanner : Staff().GetSpanners())
            n += IsA<T>(pSpanner.get()) ? 1 : 0;
        return n;
    }

    BuilderSymbolPage page;
    BeamTestPage set;
};

CTuplet Bracket(CLocMgrSet& set, const CRect& left, const CRect& right, int nKind, int nNumber = 3)
{
    CTuplet tuplet(set.GetRunImage(), &set);
    tuplet.placement = 1;
    tuplet.SetLeftHalf(left);
    tuplet.SetRightHalf(right);
    tuplet.state = nKind;
    tuplet.number = nNumber;
    tuplet.numberBox = CRect(left.right, left.top - 10, right.left, left.top + 10);
    return tuplet;
}

// A stroke three pixels thick along half a sine wave from (x0, y) to (x1, y)
// whose middle lies depth rows lower (negative: higher): an arc's ink.
void DrawTransferBow(StaffPage& p, int x0, int x1, int y, int depth)
{
    for (int x = x0; x <= x1; ++x) {
        const int yx = y + static_cast<int>(std::lround(depth * std::sin(M_PI * (x - x0) / (x1 - x0))));
        p.Fill(CRect(x, yx - 1, x + 1, yx + 2));
    }
}

TEST(ArcTransfer, TiesComeFirstThenSlursUnlessTwoTiesEncloseThem)
{
    // The two ties are on the page.
    TransferPage page([](StaffPage& p) {
        DrawTransferBow(p, 1015, 1185, 588, -13);
        DrawTransferBow(p, 1015, 1185, 692, 13);
    });
    // Chords of three heads, the middle ones a step apart.
    const auto left = page.AddChord(1010, {{600, 136}, {640, 132}, {680, 128}});
    page.AddChord(1210, {{600, 136}, {650, 131}, {680, 128}});
    const auto low = page.AddChord(1410, {{640, 132}});
    page.AddChord(1610, {{650, 131}});

    // Stored first: between different pitches, inside the two ties below.
    CArcheInfo& enclosed = page.AddArc({1015, 628}, {1185, 638}, RECT{1015, 620, 1185, 638});
    CArcheInfo& above = page.AddArc({1015, 588}, {1185, 588}, RECT{1015, 575, 1185, 588});
    CArcheInfo& below = page.AddArc({1015, 692}, {1185, 692}, RECT{1015, 692, 1185, 705}, 1);
    // A slur between different pitches with no tie near it.
    CArcheInfo& slur = page.AddArc({1415, 628}, {1585, 638}, RECT{1415, 615, 1585, 638});
    page.Transfer();

    EXPECT_EQ(above.m_nKind, TOOL_TIE);
    EXPECT_EQ(below.m_nKind, TOOL_TIE);
    EXPECT_NE(left[0]->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
    EXPECT_NE(left[2]->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
    EXPECT_TRUE(left[2]->GetTie(CNoteChunk::TIE_OUTGOING)->IsBelow());
    EXPECT_EQ(enclosed.m_nEmitted, 0);
    EXPECT_EQ(left[1]->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
    EXPECT_EQ(slur.m_nEmitted, 1);
    EXPECT_EQ(slur.m_nKind, TOOL_LEGATO);
    EXPECT_EQ(low[0]->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
    EXPECT_EQ(page.CountSpanners<CSlurChunkData>(), 1);
    EXPECT_EQ(page.CountSpanners<CTieChunkData>(), 2);
}

TEST(ArcTransfer, ArcsUnderATupletUnderAFermataOrDuplicatingAHairpinAreLeftOut)
{
    TransferPage page;
    page.AddChord(1010, {{640, 132}});
    page.AddChord(1210, {{650, 131}});
    page.AddChord(1610, {{650, 131}});
    page.AddChord(1810, {{640, 132}});
    page.AddChord(2010, {{650, 131}});
    page.AddChord(2210, {{640, 132}});
    // A complete bracket over the first pair, its hooks down to 600,
    // claims the arc inside it.
    page.Locator().StoreTuplet(
        Bracket(page.Set(), CRect(1000, 560, 1090, 600), CRect(1130, 560, 1220, 600), tupletBracket));
    CArcheInfo& claimed = page.AddArc({1015, 598}, {1185, 608}, RECT{1015, 585, 1185, 608});
    // A group's fermata, grown by half its size (1580 .. 1820, 568 ..
    // 648), holds the second pair's arc: the arc is the fermata's arch.
    CLocStem& held = page.set.AddGroup(0, CRect(1700, 560, 1704, 640));
    held.marks = 1 << CLocStem::markFermataAbove;
    held.markBoxes[CLocStem::markFermataAbove] = CRect(1640, 590, 1760, 630);
    CArcheInfo& arch = page.AddArc({1615, 628}, {1785, 628}, RECT{1615, 600, 1785, 628});
    // A rest's fermata zone (1980 .. 2240, 573 .. 643) holds the third
    // pair's arc; the zone stays empty until the rest is emitted.
    page.Set().m_rest.AddEntry(0, CRect(2090, 640, 2130, 680), 4);
    static_cast<CLocMgrRest::TRestData&>(page.Set().m_rest.GetAt(0)).m_rcZone = CRect(2045, 590, 2175, 625);
    CArcheInfo& restArch = page.AddArc({2015, 628}, {2185, 628}, RECT{2015, 600, 2185, 628});
    // An arc reaching past the group's grown fermata box is placed.
    CArcheInfo& past = page.AddArc({1575, 628}, {1785, 628}, RECT{1575, 600, 1785, 628});

    struct Case {
        const char* what;
        RECT first, second;
        bool bFirst, bSecond;   // emitted
    };
    const Case cases[] = {
        {"a larger first hairpin drops the second", {400, 700, 700, 730}, {420, 702, 680, 728}, true, false},
        {"equal hairpins drop each other", {400, 700, 700, 730}, {400, 700, 700, 730}, false, false},
        {"hairpins sharing less than half stay", {400, 700, 700, 730}, {600, 700, 900, 730}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferPage hairpins;
        CArcheInfo& first = hairpins.AddArc({}, {}, c.first, 0, TOOL_HAIRPIN_CRESCENDO);
        CArcheInfo& second = hairpins.AddArc({}, {}, c.second, 0, TOOL_HAIRPIN_CRESCENDO);
        // Of another kind a hairpin is no duplicate.
        CArcheInfo& other = hairpins.AddArc({}, {}, c.second, 0, TOOL_HAIRPIN_DECRESCENDO);
        hairpins.Transfer();
        EXPECT_EQ(first.m_nEmitted != 0, c.bFirst);
        EXPECT_EQ(second.m_nEmitted != 0, c.bSecond);
        EXPECT_EQ(other.m_nEmitted, 1);
        EXPECT_EQ(hairpins.CountSpanners<CHairpinChunkData>(), int(c.bFirst) + int(c.bSecond) + 1);
    }

    page.Transfer();
    EXPECT_EQ(claimed.m_nEmitted, 0);
    EXPECT_EQ(arch.m_nEmitted, 0);
    EXPECT_EQ(restArch.m_nEmitted, 0);
    EXPECT_EQ(past.m_nEmitted, 1);
    EXPECT_EQ(page.CountSpanners<CSlurChunkData>(), 1);
    EXPECT_EQ(page.CountSpanners<CTupletChunkData>(), 1);
}

TEST(ArcTransfer, OnlyCompleteTupletsThatDuplicateNoMoreTrustedOneAreEmitted)
{
    const CRect left(1000, 560, 1090, 575);
    const CRect right(1130, 560, 1220, 575);
    struct Case {
        const char* what;
        int nFirstKind, nSecondKind;
        int nSecondPlacement;
        bool bFirst, bSecond;   // emittable
    };
    const Case cases[] = {
        {"an earlier bracket", tupletBracket, tupletBracket, 1, true, false},
        {"a number on a beam under a bracket", tupletOnBeam, tupletBracket, 1, false, true},
        {"a bracket is only compared with brackets", tupletBracket, tupletOnBeam, 1, true, false},
        {"an arc is compared with every kind", tupletArc, tupletBracket, 1, false, true},
        {"the other direction", tupletBracket, tupletBracket, -1, true, true},
        {"an unset tuplet is never emitted", tupletUnset, tupletOnBeam, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TransferPage page;
        page.Locator().StoreTuplet(Bracket(page.Set(), left, right, c.nFirstKind));
        CTuplet second = Bracket(page.Set(), left, right, c.nSecondKind);
        second.placement = c.nSecondPlacement;
        page.Locator().StoreTuplet(second);
        EXPECT_EQ(page.Locator().IsTupletEmittable(0), c.bFirst);
        EXPECT_EQ(page.Locator().IsTupletEmittable(1), c.bSecond);
    }

    TransferPage page;
    CTuplet half(page.Set().GetRunImage(), &page.Set());
    half.state = tupletBracket;
    half.SetLeftHalf(left);
    page.Locator().StoreTuplet(half);
    page.Locator().StoreTuplet(Bracket(page.Set(), left + CPoint(600, 0), right + CPoint(600, 0), tupletBracket));
    page.Locator().StoreTuplet(Bracket(page.Set(), left + CPoint(900, 0), right + CPoint(900, 0), tupletOnBeam));
    EXPECT_FALSE(page.Locator().IsTupletEmittable(0));
    EXPECT_FALSE(page.Locator().IsTupletEmittable(3));
    // A long pedal under the box.
    page.Set().m_longPedal.AddEntry(0, CRect(1580, 570, 1700, 600), 0);
    EXPECT_FALSE(page.Locator().IsTupletEmittable(1));
    EXPECT_TRUE(page.Locator().IsTupletEmittable(2));
    page.Transfer();
    EXPECT_EQ(page.CountSpanners<CTupletChunkData>(), 1);
}

TEST(ArcTransfer, DigitsUnderATupletsNumberAskForItsKind)
{
    TransferPage page;
    CArcLocator& locator = page.Locator();
    const CRect left(1000, 560, 1090, 575);
    const CRect right(1130, 560, 1220, 575);
    locator.StoreTuplet(Bracket(page.Set(), left, right, tupletOnBeam));
    locator.StoreTuplet(Bracket(page.Set(), left + CPoint(400, 0), right + CPoint(400, 0), tupletBracket));
    // The number boxes are 1090 .. 1130 and 1490 .. 1530, rows 550 .. 570.
    struct Case {
        CRect digit;
        int nKind;   // -1 none
    };
    const Case cases[] = {
        {CRect(1100, 552, 1120, 570), tupletOnBeam},
        {CRect(1500, 552, 1520, 570), tupletBracket},
        // 650 per mille covered is more than 649; 640 is not.
        {CRect(1110, 550, 1130, 570) + CPoint(7, 0), tupletOnBeam},
        {CRect(1110, 550, 1135, 570) + CPoint(11, 0), -1},
    };
    for (const Case& c : cases) {
        const CTuplet* pTuplet = locator.FindTupletAt(c.digit);
        EXPECT_EQ(pTuplet != nullptr ? pTuplet->state : -1, c.nKind) << c.digit.left;
    }
    // Only a number on a beam goes under a fingering kept.
    locator.RemoveNumberTupletAt(CRect(1500, 552, 1520, 570));
    EXPECT_EQ(locator.GetTupletCount(), 2);
    locator.RemoveNumberTupletAt(CRect(1100, 552, 1120, 570));
    ASSERT_EQ(locator.GetTupletCount(), 1);
    EXPECT_EQ(locator.GetTuplet(0).state, tupletBracket);
}

TEST(ArcTransfer, ACandidateTouchingATupletGoesAndOneThatCompletesAHalfMergesIntoIt)
{
    TransferPage page;
    CArcLocator& locator = page.Locator();
    CTuplet half(page.Set().GetRunImage(), &page.Set());
    half.placement = 1;
    half.SetLeftHalf(CRect(1000, 560, 1090, 575));
    locator.AddTuplet(half);
    ASSERT_EQ(locator.GetTupletCount(), 1);

    // Touching on an edge is touching.
    CTuplet touching(half);
    touching.box = CRect(1090, 575, 1100, 580);
    locator.AddTuplet(touching);
    EXPECT_EQ(locator.GetTupletCount(), 1);

    CTuplet other(page.Set().GetRunImage(), &page.Set());
    other.placement = 1;
    other.SetRightHalf(CRect(1130, 560, 1220, 575));
    // Without a merge the other half is stored on its own.
    CArcLocator::TTupletPasses passes;
    passes.merge = [](CTuplet& stored, const CTuplet& candidate, const TStaveParams&, int& nNumber, CRect& box) {
        if (!candidate.leftHalf.IsRectEmpty() || stored.placement != candidate.placement)
            return false;
        stored.SetRightHalf(candidate.rightHalf);
        nNumber = 1;
        box = CRect(1095, 555, 1125, 580);
        return true;
    };
    locator.SetTupletPasses(passes);
    locator.AddTuplet(other);
    ASSERT_EQ(locator.GetTupletCount(), 1);
    const CTuplet& merged = locator.GetTuplet(0);
    EXPECT_TRUE(merged.HasBothHalves());
    EXPECT_EQ(merged.box, CRect(1000, 560, 1220, 575));
    EXPECT_EQ(merged.number, 3);   // read as 1
    EXPECT_EQ(merged.numberBox, CRect(1095, 555, 1125, 580));
    EXPECT_EQ(merged.state, tupletBracket);
    EXPECT_TRUE(locator.IsTupletEmittable(0));
}

TEST(ArcTransfer, EndingsMarkTheirBarlinesUnlessTheyStandOverAGuitarFrame)
{
    TransferPage page;
    page.Builder().AddBarline(0, 1000, -1);
    CSystem* pFirst = page.page.System(0);
    CSystem* pSecond = page.page.System(1);
    // A closing ending without a number near the cut, an open second
    // ending at the line's start, and a closing one over a chord frame.
    CEnding first(0, CRect(1250, 500, 2250, 520), TRUE, TRUE);
    CEnding second(0, CRect(350, 500, 600, 520), TRUE, FALSE);
    second.numbers = 2;
    CEnding framed(0, CRect(350, 440, 600, 460), FALSE, TRUE);
    page.Set().AddGuitarGrid(0, CRect(500, 400, 560, 455));
    page.Locator().AddEnding(first);
    page.Locator().AddEnding(framed);
    page.Locator().AddEnding(second);
    page.Transfer();
    EXPECT_EQ(pSecond->GetLeftBarline()->GetEndingNumbers(), CBarlineChunk::AUTOMATIC_ENDING);
    EXPECT_TRUE(pSecond->GetRightBarline()->IsEndingStop());
    EXPECT_EQ(pFirst->GetLeftBarline()->GetEndingNumbers(), 2u);
    EXPECT_FALSE(pFirst->GetRightBarline()->IsEndingStop());
    EXPECT_FALSE(pFirst->GetLeftBarline()->IsEndingStop());
}

TEST(ArcTransfer, WorkersTransferringAtOnceLeaveThePalettesModeAsItWas)
{
    CToolPaletteState& tools = GetToolPaletteState();
    const DWORD saved = tools.GetModeFlags();
    tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_DELETE);
    TransferPage pages[2];
    for (TransferPage& page : pages) {
        page.AddChord(1010, {{640, 132}});
        page.AddChord(1210, {{650, 131}});
        for (int k = 0; k < 40; ++k)
            page.AddArc({1015, 628 - k}, {1185, 638 - k}, RECT{1015, 615 - k, 1185, 638 - k});
        page.AddArc({}, {}, RECT{400, 700, 700, 730}, 0, TOOL_HAIRPIN_CRESCENDO);
    }
    std::thread worker([&pages] { pages[1].Transfer(); });
    pages[0].Transfer();
    worker.join();
    for (TransferPage& page : pages)
        EXPECT_EQ(page.CountSpanners<CSlurChunkData>(), 40);
    EXPECT_EQ(tools.GetModeFlags() & CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_DELETE);
    tools.SetModeFlags(~DWORD(0), saved);
}

} // namespace
} // namespace tv
