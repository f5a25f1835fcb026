#include "Recognition/PageScoreBuilder.h"

#include "Mac/MacMFC/Rect.h"
#include "Recognition/ArcheInfo.h"
#include "Recognition/PageRecognizer.h"
#include "Resources/ResourceIds.h"
#include "Score/AccelerandoChunk.h"
#include "Score/All8Chunk.h"
#include "Score/ImageLine.h"
#include "Score/LongPedalChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TieChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "Score/VerticalEventChunk.h"
#include "BuilderSymbolPage.h"
#include "PageScoreReadBack.h"
#include "RecognitionWorkerPage.h"
#include "RecognizedScoreIds.h"
#include "RunListPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tv {
namespace {

using test::StaffPosition;
using test::BuilderSymbolPage;

constexpr int SPANNER_TEST_FLAG = 0x8000000;

// Pixels at 300 dpi in units.
constexpr int SpannerTestUnits(int v)
{
    return v * 9144 / 300;
}

// The marker of the spanner with the tag among the measure's chunks.
const CLongChunkEnd* MarkerIn(const CMeasure* pMeasure, const CLongChunkData* pSpanner, LONG tag)
{
    for (const auto& pChunk : pMeasure->GetChunks()) {
        const auto* pMarker = TagCast<CLongChunkEnd>(pChunk.get());
        if (pMarker != nullptr && pMarker->GetSpanner() == pSpanner && pMarker->GetTag() == tag)
            return pMarker;
    }
    return nullptr;
}

// An arc from first to second over the span, bowing up unless bDown.
CArcheInfo MakeArc(POINT first, POINT second, RECT span, BOOL bDown = FALSE)
{
    CArcheInfo arc(nullptr, nullptr);
    arc.m_first = first;
    arc.m_second = second;
    arc.m_span = span;
    arc.m_bounds = span;
    arc.m_nCurveDown = bDown ? 1 : 0;
    return arc;
}

TEST(PageScoreBuilderSpanners, LinesOverARectangleGetDataThenMarkersAndTheirAnchor)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    const int nBefore = page.Counter();
    // Pixels 1000 .. 1300 lie at offsets 21336 and 30480 (0x4000) of the
    // one measure: an accelerando there runs to the measure's end.
    const CRect rect(1000, 560, 1300, 580);
    CAccelerandoChunkData* pAccelerando = b.AddAccelerando(0, rect, 3);
    ASSERT_NE(pAccelerando, nullptr);
    EXPECT_EQ(pAccelerando->GetObjectId(), nBefore + 1);
    EXPECT_EQ(pAccelerando->GetBeginMarker()->GetObjectId(), nBefore + 2);
    EXPECT_EQ(pAccelerando->GetEndMarker()->GetObjectId(), nBefore + 3);
    EXPECT_EQ(pAccelerando->GetCreateParam(), 3);
    EXPECT_EQ(pAccelerando->GetStaff(), page.Systems().GetStaff(0));
    EXPECT_EQ(pAccelerando->GetBeginMarker()->GetMeasure(), page.Measure());
    EXPECT_EQ(pAccelerando->GetBeginMarker()->GetPosition(), 21336 * 32768 / 60960);
    EXPECT_EQ(pAccelerando->GetEndMarker()->GetPosition(), 0x7FFF);

    // A trill and a crescendo line keep the end; the trill's anchor is the
    // rectangle's centre.
    CTrillChunkData* pTrill = b.AddTrillLine(0, rect);
    ASSERT_NE(pTrill, nullptr);
    EXPECT_EQ(pTrill->GetEndMarker()->GetPosition(), 0x4000);
    EXPECT_EQ(pTrill->GetBasePitch(), StaffPosition(page, 570) | SPANNER_TEST_FLAG);
    CCrescendoChunkData* pCrescendo = b.AddCrescendoLine(0, rect, 2);
    ASSERT_NE(pCrescendo, nullptr);
    EXPECT_EQ(pCrescendo->GetCreateParam(), 2);
    EXPECT_EQ(pCrescendo->GetEndMarker()->GetPosition(), 0x4000);
    EXPECT_NE(MarkerIn(page.Measure(), pCrescendo, MakeTag("cre[")), nullptr);
    EXPECT_NE(MarkerIn(page.Measure(), pCrescendo, MakeTag("cre]")), nullptr);
    EXPECT_EQ(page.Counter(), nBefore + 9);

    // Over a barline the accelerando's end stays where it is.
    b.AddBarline(0, 1100, -1);
    CAccelerandoChunkData* pLong = b.AddAccelerando(0, CRect(1000, 560, 1600, 580), 1);
    ASSERT_NE(pLong, nullptr);
    EXPECT_EQ(pLong->GetBeginMarker()->GetMeasure(), page.Measure(0));
    EXPECT_EQ(pLong->GetEndMarker()->GetMeasure(), page.Measure(1));
    EXPECT_LT(pLong->GetEndMarker()->GetPosition(), 0x7FFF);
}

TEST(PageScoreBuilderSpanners, OttavasAndHairpinsTakeTheirKindFromTheirPlace)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    struct Case {
        int nTop, nBottom;
        int nKind;
    };
    // Centred on the middle line (640) or lower: 8vb.
    for (const Case& c : {Case{630, 650, 6}, Case{700, 720, 6}, Case{560, 600, 5}, Case{629, 650, 5}}) {
        SCOPED_TRACE(c.nTop);
        CAll8ChunkData* pOttava = b.AddOttava(0, CRect(1000, c.nTop, 1300, c.nBottom));
        ASSERT_NE(pOttava, nullptr);
        EXPECT_EQ(pOttava->GetKind(), c.nKind);
    }

    // The hairpin's left moves out by 80 / 16 pixels.
    for (const BOOL bOpening : {TRUE, FALSE}) {
        CRect rect(1000, 700, 1300, 720);
        CHairpinChunkData* pHairpin = b.AddHairpin(0, rect, bOpening);
        ASSERT_NE(pHairpin, nullptr);
        EXPECT_EQ(rect.left, 995);
        EXPECT_EQ(pHairpin->GetCreateParam(), bOpening ? 1 : 2);
        EXPECT_EQ(pHairpin->GetBeginMarker()->GetPosition(), (SpannerTestUnits(995) - 9144) * 32768 / 60960);
    }
}

// Two systems of 30480 units each: pixel 300 + 1000 is the cut.
class TupletPage : public BuilderSymbolPage {
public:
    TupletPage() { Builder().AddBarline(0, 1000, -1); }

};

TEST(PageScoreBuilderSpanners, ATupletOverABarlineGoesToTheMeasureThatHoldsMoreOfIt)
{
    struct Case {
        int nLeft, nRight;   // pixels
        int nMeasure;        // where both markers go
        int nBegin, nEnd;
    };
    // 0x6000 of the first measure to 0x1000 of the second: the first holds
    // more; 0x2000 to 0x6000: the second.
    for (const Case& c : {Case{1050, 1425, 0, 0x6000, 0x7FFF}, Case{550, 2050, 1, 1, 0x6000},
                          Case{400, 1050, 0, 3276, 0x6000}}) {
        SCOPED_TRACE(c.nLeft);
        TupletPage page;
        CTupletChunkData* pTuplet = page.Builder().AddTuplet(0, CRect(c.nLeft, 560, c.nRight, 580), 3);
        ASSERT_NE(pTuplet, nullptr);
        EXPECT_EQ(pTuplet->GetBeginMarker()->GetMeasure(), page.Measure(c.nMeasure));
        EXPECT_EQ(pTuplet->GetEndMarker()->GetMeasure(), page.Measure(c.nMeasure));
        EXPECT_EQ(pTuplet->GetBeginMarker()->GetPosition(), c.nBegin);
        EXPECT_EQ(pTuplet->GetEndMarker()->GetPosition(), c.nEnd);
        EXPECT_EQ(pTuplet->GetActual(), 3);
        EXPECT_EQ(pTuplet->GetParam(CTupletChunkData::END_LEFT), CTupletChunkData::DEFAULT_HEIGHT);
    }
}

TEST(PageScoreBuilderSpanners, ATupletsMarkersStandJustOutsideItsEventsAndBelowWhenInverted)
{
    TupletPage page;
    CPageScoreBuilder& b = page.Builder();
    page_test::SettingsScope anyNumber;
    anyNumber.SetInternalBool(SETTING_LIMIT_TO_TRIPLETS, false);
    const int nFirst = b.AddStem(0, 1070, 4, 0, 0, nullptr)->GetVerticalEvent()->GetPosition();
    const int nLast = b.AddStem(0, 1200, 4, 0, 0, nullptr)->GetVerticalEvent()->GetPosition();
    // The first event lies right of the bracket's start, the last left of
    // its end.
    CTupletChunkData* pTuplet = b.AddTuplet(0, CRect(1050, 700, 1250, 660), 5);
    ASSERT_NE(pTuplet, nullptr);
    EXPECT_EQ(pTuplet->GetBeginMarker()->GetPosition(), nFirst - 1);
    EXPECT_EQ(pTuplet->GetEndMarker()->GetPosition(), nLast + 1);
    EXPECT_EQ(pTuplet->GetActual(), 5);
    EXPECT_EQ(pTuplet->GetText(), "5");
    // Bottom above top: a bracket under the notes.
    EXPECT_EQ(pTuplet->GetParam(CTupletChunkData::END_LEFT), 0x87FFA00);
    EXPECT_EQ(pTuplet->GetParam(CTupletChunkData::END_RIGHT), 0x87FFA00);

    // With tuplets limited to triplets a 5 is refused, a 3 taken.
    page_test::SettingsScope settings;
    settings.SetInternalBool(SETTING_LIMIT_TO_TRIPLETS, true);
    const int nCounter = page.Counter();
    EXPECT_EQ(b.AddTuplet(0, CRect(1050, 560, 1250, 580), 5), nullptr);
    EXPECT_EQ(page.Counter(), nCounter);
    EXPECT_NE(b.AddTuplet(0, CRect(1050, 560, 1250, 580), 3), nullptr);
}

TEST(PageScoreBuilderSpanners, APedalLineHasEndStepsThenOneStepPerChange)
{
    TupletPage page;
    CPageScoreBuilder& b = page.Builder();
    page.Measure(1)->SetShown(nullptr, FALSE);
    // Nothing where an end finds no measure.
    EXPECT_EQ(b.AddLongPedal(0, CRect(500, 700, 1500, 740), {}), nullptr);
    page.Measure(1)->SetShown(nullptr, TRUE);

    const int nBefore = page.Counter();
    CLongPedalChunkData* pLine = b.AddLongPedal(0, CRect(500, 700, 1500, 740), {700, 1200, 800});
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(pLine->GetObjectId(), nBefore + 1);
    EXPECT_EQ(pLine->GetKind(), CLongPedalChunkData::KIND_MARKED);
    EXPECT_EQ(pLine->GetBasePitch(), StaffPosition(page, 740) | SPANNER_TEST_FLAG);
    EXPECT_EQ(pLine->GetHeight(), StaffPosition(page, 700) - StaffPosition(page, 740));
    ASSERT_EQ(pLine->GetSteps().size(), 5u);
    std::set<int> ids;
    for (const CLongPedalStepChunk* pStep : pLine->GetSteps())
        ids.insert(pStep->GetObjectId());
    EXPECT_EQ(ids, (std::set<int>{nBefore + 2, nBefore + 3, nBefore + 4, nBefore + 5, nBefore + 6}));
    // Steps sort by system, then position.
    EXPECT_EQ(pLine->GetSteps().front()->GetMeasure(), page.Measure(0));
    EXPECT_EQ(pLine->GetSteps().back()->GetMeasure(), page.Measure(1));

    // A change with no measure ends the list.
    page.Measure(1)->SetShown(nullptr, FALSE);
    CLongPedalChunkData* pShort = b.AddLongPedal(0, CRect(500, 700, 900, 740), {600, 1600, 700});
    ASSERT_NE(pShort, nullptr);
    EXPECT_EQ(pShort->GetSteps().size(), 3u);
}

TEST(PageScoreBuilderSpanners, ASlursEndsMoveOutAndItsBowsComeFromTheSpan)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    // Staff height 80: the start moves 20 pixels left, the end 5 right.
    const CArcheInfo arc = MakeArc({1000, 630}, {1300, 632}, RECT{1000, 600, 1300, 632});
    const int nBefore = page.Counter();
    b.AddSlur(0, arc);
    const CStaff& staff = *page.Systems().GetStaff(0);
    ASSERT_EQ(staff.GetSpanners().size(), 1u);
    const auto* pSlur = TagCast<CSlurChunkData>(staff.GetSpanners().front().get());
    ASSERT_NE(pSlur, nullptr);
    EXPECT_EQ(pSlur->GetObjectId(), nBefore + 1);
    const int xStart = SpannerTestUnits(980);
    const int xEnd = SpannerTestUnits(1305);
    const int xMiddle = SpannerTestUnits(1150);
    EXPECT_EQ(pSlur->GetBeginMarker()->GetPosition(), (xStart - 9144) * 32768 / 60960);
    EXPECT_EQ(pSlur->GetEndMarker()->GetPosition(), (xEnd - 9144) * 32768 / 60960);
    const int nStart = StaffPosition(page, 630) | SPANNER_TEST_FLAG;
    const int nEnd = StaffPosition(page, 632) | SPANNER_TEST_FLAG;
    const int h = StaffPosition(page, 600) | SPANNER_TEST_FLAG;
    EXPECT_EQ(pSlur->GetPoint(0).y, nStart);
    EXPECT_EQ(pSlur->GetPoint(3).y, nEnd);
    EXPECT_EQ(pSlur->GetPoint(1), (tagArcPoint{(xMiddle - xStart) / 3, h - nStart}));
    EXPECT_EQ(pSlur->GetPoint(2), (tagArcPoint{(xEnd - xMiddle) / 3, h - nEnd}));

    // Bowing downward: the bows reach the span's bottom.
    b.AddSlur(0, MakeArc({1000, 700}, {1300, 700}, RECT{1000, 700, 1300, 730}, TRUE));
    const auto* pDown = TagCast<CSlurChunkData>(staff.GetSpanners().back().get());
    ASSERT_NE(pDown, nullptr);
    EXPECT_EQ(pDown->GetPoint(1).y, StaffPosition(page, 730) - StaffPosition(page, 700));
}

// Notes at known image places: a stem at x with one head of the step over
// the rectangle centred at x - 10, y.
CNoteChunk* AddNoteAt(CPageScoreBuilder& b, int x, int y, int nStep)
{
    b.AddStem(0, x, 4, 0, 0, nullptr);
    return b.AddNoteHead(nStep, 0, 0, CRect(x - 20, y - 10, x, y + 10));
}

// A page on which the arcs made are drawn: a stroke three pixels thick
// along half a sine wave from end to end, its middle at the span's far
// edge. Each arc reads the page as it was once it was drawn.
class InkedArcs {
public:
    CArcheInfo Arc(POINT first, POINT second, RECT span, BOOL bDown = FALSE)
    {
        const double far = bDown ? span.bottom : span.top;
        for (int x = first.x; x <= second.x; ++x) {
            const double u = double(x - first.x) / std::max<int>(second.x - first.x, 1);
            const double line = first.y + (second.y - first.y) * u;
            const int y = static_cast<int>(std::lround(line + (far - (first.y + second.y) / 2.0) * std::sin(M_PI * u)));
            m_page.Fill(x, y - 1, x, y + 1);
        }
        return Bare(first, second, span, bDown);
    }
    // The arc over the page as it is, nothing drawn for it.
    CArcheInfo Bare(POINT first, POINT second, RECT span, BOOL bDown = FALSE)
    {
        m_images.push_back(std::make_unique<BuiltRunLists>(m_page));
        CArcheInfo arc = MakeArc(first, second, span, bDown);
        arc.m_pRunImage = &m_images.back()->image;
        return arc;
    }

private:
    RunListPage m_page{2600, 1000};
    std::vector<std::unique_ptr<BuiltRunLists>> m_images;
};

TEST(PageScoreBuilderSpanners, TiesJoinNotesOfOnePitchOrReachOverALineBreak)
{
    InkedArcs ink;
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    CNoteChunk* pFirst = AddNoteAt(b, 1010, 640, 132);
    CNoteChunk* pSecond = AddNoteAt(b, 1210, 640, 132);
    const std::vector<tagImageLine> none;

    // Ends 61 pixels apart in height (more than 3 x 20): no tie.
    EXPECT_FALSE(b.AddTie(0, ink.Arc({1015, 628}, {1185, 689}, RECT{1015, 620, 1185, 689}), none));
    // A span taller than 5 x 20.
    EXPECT_FALSE(b.AddTie(0, ink.Arc({1015, 628}, {1185, 628}, RECT{1015, 527, 1185, 628}), none));
    const int nBefore = page.Counter();
    ASSERT_TRUE(b.AddTie(0, ink.Arc({1015, 628}, {1185, 628}, RECT{1015, 615, 1185, 628}), none));
    const CTieChunkData* pTie = pFirst->GetTie(CNoteChunk::TIE_OUTGOING);
    ASSERT_NE(pTie, nullptr);
    EXPECT_EQ(pTie->GetObjectId(), nBefore + 1);
    EXPECT_EQ(pTie->GetFirstNote(), pFirst);
    EXPECT_EQ(pTie->GetSecondNote(), pSecond);
    EXPECT_FALSE(pTie->IsBelow());
    EXPECT_EQ(pTie->GetStaff(), page.Systems().GetStaff(0));
    // The notes are tied now: a second arc finds none to use.
    EXPECT_FALSE(b.AddTie(0, ink.Arc({1015, 652}, {1185, 652}, RECT{1015, 652, 1185, 665}, TRUE), none));

    // Heads of different pitches take no tie.
    CNoteChunk* pLow = AddNoteAt(b, 1410, 640, 132);
    AddNoteAt(b, 1610, 650, 131);
    EXPECT_FALSE(b.AddTie(0, ink.Arc({1415, 628}, {1585, 628}, RECT{1415, 615, 1585, 628}), none));
    EXPECT_EQ(pLow->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);

    // Nor does an arc from a head over another note to the next head of
    // its pitch: a slur.
    CNoteChunk* pFrom = AddNoteAt(b, 1810, 640, 132);
    AddNoteAt(b, 1910, 650, 131);
    AddNoteAt(b, 2010, 640, 132);
    EXPECT_FALSE(b.AddTie(0, ink.Arc({1815, 628}, {1985, 628}, RECT{1815, 615, 1985, 628}), none));
    EXPECT_EQ(pFrom->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
}

// Repeated heads of one pitch are tied only by an arc the page shows, from
// head to head, onto a head that prints no accidental of its own.
TEST(PageScoreBuilderSpanners, ATieNeedsItsArcOnThePageFromHeadToHeadOfOnePitch)
{
    struct Case {
        const char* what;
        bool bInked;             // the arc is drawn on the page
        POINT first, second;     // its ends; the heads stand at x 1390-1410 and 1590-1610
        int nSecondAccidental;   // the second head's printed sign (CNoteChunk::Accidental)
        bool bTied;
    };
    const Case cases[] = {
        {"an arc from head to head", true, {1415, 628}, {1585, 628}, 0, true},
        {"no arc on the page", false, {1415, 628}, {1585, 628}, 0, false},
        {"an arc ending far left of the second head", true, {1415, 628}, {1500, 628}, 0, false},
        {"an arc leaving far above the first head", true, {1415, 580}, {1585, 628}, 0, false},
        {"a second head with a natural", true, {1415, 628}, {1585, 628}, CNoteChunk::accNatural, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuilderSymbolPage page;
        CPageScoreBuilder& b = page.Builder();
        InkedArcs ink;
        CNoteChunk* pFirst = AddNoteAt(b, 1410, 640, 132);
        AddNoteAt(b, 1610, 640, 132)->SetAccidentalDirect(c.nSecondAccidental);
        const RECT span{c.first.x, std::min(c.first.y, c.second.y) - 13, c.second.x, std::max(c.first.y, c.second.y)};
        const CArcheInfo arc = c.bInked ? ink.Arc(c.first, c.second, span) : ink.Bare(c.first, c.second, span);
        EXPECT_EQ(b.AddTie(0, arc, {}) != FALSE, c.bTied);
        EXPECT_EQ(pFirst->GetTie(CNoteChunk::TIE_OUTGOING) != nullptr, c.bTied);
    }
}

TEST(PageScoreBuilderSpanners, ATieAtTheLinesEndGoesToTheNextLineAndOneAtItsStartComesFromThePrevious)
{
    InkedArcs ink;
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    const std::vector<tagImageLine> none;
    CNoteChunk* pOpening = AddNoteAt(b, 400, 640, 132);
    CNoteChunk* pClosing = AddNoteAt(b, 2200, 640, 132);
    // An arc leaving the last note with nothing after it.
    ASSERT_TRUE(b.AddTie(0, ink.Arc({2205, 652}, {2290, 652}, RECT{2205, 652, 2290, 660}, TRUE), none));
    const CTieChunkData* pOut = pClosing->GetTie(CNoteChunk::TIE_OUTGOING);
    ASSERT_NE(pOut, nullptr);
    EXPECT_EQ(pOut->GetSecondNote(), nullptr);
    EXPECT_TRUE(pOut->IsBelow());
    // An arc arriving at the first note with nothing before it.
    ASSERT_TRUE(b.AddTie(0, ink.Arc({300, 628}, {385, 628}, RECT{300, 620, 385, 628}), none));
    const CTieChunkData* pIn = pOpening->GetTie(CNoteChunk::TIE_INCOMING);
    ASSERT_NE(pIn, nullptr);
    EXPECT_EQ(pIn->GetFirstNote(), nullptr);
    EXPECT_EQ(pIn->GetSecondNote(), pOpening);

    // One note at both ends: the side of its centre decides.
    CNoteChunk* pLast = AddNoteAt(b, 2250, 600, 136);
    ASSERT_TRUE(b.AddTie(0, ink.Arc({2252, 590}, {2290, 590}, RECT{2252, 585, 2290, 590}), none));
    ASSERT_NE(pLast->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
    EXPECT_EQ(pLast->GetTie(CNoteChunk::TIE_INCOMING), nullptr);
}

TEST(PageScoreBuilderSpanners, ATieOffTheLinesEndIsRefusedAndTieOrSlurTellsWhichItMade)
{
    InkedArcs ink;
    TupletPage page;
    CPageScoreBuilder& b = page.Builder();
    const std::vector<tagImageLine> none;
    // The note stands in the line's first system: nothing follows there.
    AddNoteAt(b, 1200, 640, 132);
    const CArcheInfo arc = ink.Arc({1205, 628}, {1290, 628}, RECT{1205, 620, 1290, 628});
    EXPECT_FALSE(b.AddTie(0, arc, none));
    // A later event right of the note blocks a tie to the next line.
    AddNoteAt(b, 2100, 640, 132);
    AddNoteAt(b, 2250, 500, 140);
    EXPECT_FALSE(b.AddTie(0, ink.Arc({2105, 628}, {2190, 628}, RECT{2105, 620, 2190, 628}), none));

    int nTool = 0;
    EXPECT_FALSE(b.AddTieOrSlur(0, arc, FALSE, nTool, none));
    EXPECT_EQ(nTool, 0);
    const size_t nSpanners = page.Systems().GetStaff(0)->GetSpanners().size();
    EXPECT_TRUE(b.AddTieOrSlur(0, arc, TRUE, nTool, none));
    EXPECT_EQ(nTool, TOOL_LEGATO);
    EXPECT_EQ(page.Systems().GetStaff(0)->GetSpanners().size(), nSpanners + 1);
    CNoteChunk* pFirst = AddNoteAt(b, 1500, 660, 130);
    AddNoteAt(b, 1700, 660, 130);
    EXPECT_TRUE(b.AddTieOrSlur(0, ink.Arc({1505, 648}, {1675, 648}, RECT{1505, 640, 1675, 648}), TRUE, nTool, none));
    EXPECT_EQ(nTool, TOOL_TIE);
    EXPECT_NE(pFirst->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);
}

// An ossia staff record over pixels left .. right whose top line lies at
// top, spacing 10.
TStaffRecord OssiaRecord(int left, int right, int top)
{
    TStaffRecord record;
    FillStraightStaff(record, left, right, top, 0, 10);
    record.ossiaMark() = 1;
    return record;
}

TEST(PageScoreBuilderSpanners, TwoOssiasOnOneLineEachGetAStaffAboveTheRealOne)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    b.AddBarline(0, 1000, -1);
    const int nBefore = page.Counter();
    b.AddOssia(OssiaRecord(500, 900, 520), 0, 0);
    CSystemManager& systems = page.Systems();
    ASSERT_EQ(systems.GetStaffCount(), 2);
    CStaff* pFirstOssia = systems.GetStaff(0);
    EXPECT_EQ(pFirstOssia->GetKind(), CStaff::kindOssiaAbove);
    EXPECT_EQ(pFirstOssia->GetObjectId(), nBefore + 1);
    const TBuilderLine& line = *b.GetCursorLine(0);
    ASSERT_EQ(line.staves.size(), 2u);
    EXPECT_EQ(line.staves[0].bOssia, 1);
    EXPECT_EQ(line.staves[0].box, (TShortRect{500, 520, 900, 560}));
    EXPECT_EQ(line.staves[0].nLineSpacing, 10);
    EXPECT_EQ(b.GetCursorStaffNumber(0), 0);
    // Its measures are on the page in both systems of the line, spaced a
    // quarter of its box.
    for (int k = 0; k < 2; ++k) {
        const CMeasure* pMeasure = page.System(k)->GetMeasure(0);
        EXPECT_EQ(pMeasure->GetStaff(), pFirstOssia);
        EXPECT_TRUE(pMeasure->IsShown());
        EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength2), 40 * 9144 / 300 / 4);
    }
    ASSERT_EQ(pFirstOssia->GetSpanners().size(), 1u);
    const auto* pData = TagCast<COssiaChunkData>(pFirstOssia->GetSpanners().front().get());
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->GetBeginMarker()->GetMeasure(), page.System(0)->GetMeasure(0));
    EXPECT_EQ(pData->GetBeginMarker()->GetPosition(), (SpannerTestUnits(500) - 9144) * 32768 / 30480);
    EXPECT_EQ(pData->GetEndMarker()->GetMeasure(), page.System(0)->GetMeasure(0));

    // The cursor is on the first ossia's entry: the second moves past it
    // to the staff and goes in just above it.
    b.AddOssia(OssiaRecord(1400, 1800, 520), 1, 0);
    ASSERT_EQ(systems.GetStaffCount(), 3);
    EXPECT_EQ(systems.GetStaff(0), pFirstOssia);
    EXPECT_TRUE(systems.GetStaff(1)->IsOssia());
    EXPECT_FALSE(systems.GetStaff(2)->IsOssia());
    ASSERT_EQ(line.staves.size(), 3u);
    EXPECT_EQ(line.staves[1].bOssia, 1);
    EXPECT_EQ(line.staves[2].bOssia, 0);
    EXPECT_EQ(b.GetCursorStaffNumber(0), 1);
    const auto* pSecond = TagCast<COssiaChunkData>(systems.GetStaff(1)->GetSpanners().front().get());
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetBeginMarker()->GetMeasure(), page.System(1)->GetMeasure(1));
    // The real staff's measure is the line's third on the page, also in a
    // system cut off later: its measures are on the page as the cut one's.
    EXPECT_EQ(CPageScoreBuilder::GetPageMeasure(page.System(0), 2)->GetStaff(), systems.GetStaff(2));
    b.AddBarline(0, 1500, -1);
    ASSERT_EQ(systems.GetSystemCount(), 3);
    for (int s = 0; s < 3; ++s)
        EXPECT_TRUE(page.System(2)->GetMeasure(s)->IsShown()) << s;
    EXPECT_EQ(CPageScoreBuilder::GetPageMeasure(page.System(2), 2)->GetStaff(), systems.GetStaff(2));
    test::ExpectUniqueIds(test::CollectScoreIds(page.Score()));
}

// A marker's x from the line's left edge, in units.
int MarkerX(BuilderSymbolPage& page, const CLongChunkEnd& marker)
{
    const CMeasure* pMeasure = marker.GetMeasure();
    const CSystem* pSystem = pMeasure->GetSystem();
    int x = 0;
    for (int k = 0; page.System(k) != pSystem; ++k)
        x += page.System(k)->GetWidth();
    const int nStart = pMeasure->GetStartOffset();
    return x + nStart + marker.GetPosition() * (pSystem->GetWidth() - nStart) / 32768;
}

// The ossias go in before the barlines cut the line into columns: a cut
// before the ossia and one under it leave its markers where they stood,
// in the columns that now hold those places.
TEST(PageScoreBuilderSpanners, AnOssiasMarkersKeepTheirPlaceWhenBarlinesCutTheirColumn)
{
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    b.AddOssia(OssiaRecord(1400, 1800, 520), 0, 0);
    CStaff* pOssia = page.Systems().GetStaff(0);
    ASSERT_EQ(pOssia->GetSpanners().size(), 1u);
    const CLongChunkData& spanner = *pOssia->GetSpanners().front();
    const int nBegin = MarkerX(page, *spanner.GetBeginMarker());
    const int nEnd = MarkerX(page, *spanner.GetEndMarker());

    // From the line's left edge at 300: before the ossia, then under it.
    b.AddBarline(0, 800, -1);
    b.AddBarline(0, 1300, -1);
    ASSERT_EQ(page.Systems().GetSystemCount(), 3);
    EXPECT_EQ(spanner.GetBeginMarker()->GetMeasure(), page.System(1)->GetMeasure(0));
    EXPECT_EQ(spanner.GetEndMarker()->GetMeasure(), page.System(2)->GetMeasure(0));
    EXPECT_NEAR(MarkerX(page, *spanner.GetBeginMarker()), nBegin, 2);
    EXPECT_NEAR(MarkerX(page, *spanner.GetEndMarker()), nEnd, 2);
    EXPECT_TRUE(page.System(0)->GetMeasure(0)->GetChunks().empty());
}

TEST(PageScoreBuilderSpanners, ApplyOssiasMakesTheMarkedRecordsStavesAndRenumbersTheEntries)
{
    test::BuilderPage page;
    page.AddStaff(300, 2300, 600);
    page.AddStaff(300, 2300, 1000);
    page.BuildPage(nullptr, false);
    // The ossia walk put a record above the second staff.
    auto pTable = std::make_unique<TStaffTable>();
    *pTable = TStaffTable{};
    FillStraightStaff(pTable->records[0], 300, 2300, 600, 0);
    pTable->records[1] = OssiaRecord(800, 1200, 930);
    FillStraightStaff(pTable->records[2], 300, 2300, 1000, 0);
    pTable->staffCount() = 3;
    CPageScoreBuilder& b = page.Builder();
    b.ApplyOssias(*pTable);

    const TBuilderLineList& lines = *b.GetLineList();
    ASSERT_EQ(lines.CountStaves(), 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(lines.GetStaff(n)->nPageIndex, n);
    EXPECT_EQ(lines.GetStaff(1)->bOssia, 1);
    EXPECT_EQ(lines.GetStaff(1)->pLine, lines.GetLine(1));
    EXPECT_EQ(b.GetCursorLineNumber(3), -1);
    ASSERT_EQ(page.Systems().GetStaffCount(), 2);
    EXPECT_TRUE(page.Systems().GetStaff(0)->IsOssia());
    // Spacing again: the ossia's measure has the room above the staff.
    const CMeasure* pOssia = page.Systems().GetSystem(1)->GetMeasure(0);
    EXPECT_TRUE(pOssia->IsShown());
    EXPECT_EQ(pOssia->GetParam(CMeasure::paramLayoutLength0), (930 - 680) * 9144 / 300 / 2);
    // Selecting by the table's index reaches the staff below the ossia.
    ASSERT_TRUE(b.SelectStaffByIndex(0, 2));
    int nOffset = 0;
    EXPECT_EQ(b.LocateMeasure(0, 9144 + 100, nOffset)->GetStaff(), page.Systems().GetStaff(1));
    b.FinishPage();

    test::ReadBackScore readBack(page.Score());
    if (HasFatalFailure())
        return;
    CScore& loaded = readBack.Score();
    const CSystemManager& systems = *loaded.GetPart(0)->GetSystemManager();
    ASSERT_EQ(systems.GetStaffCount(), 2);
    EXPECT_TRUE(systems.GetStaff(0)->IsOssia());
    ASSERT_EQ(systems.GetStaff(0)->GetSpanners().size(), 1u);
    EXPECT_TRUE(IsA<COssiaChunkData>(systems.GetStaff(0)->GetSpanners().front().get()));
}

TEST(PageScoreBuilderSpanners, APageOfSpannersAndTiesSavesAndReadsBackUnchanged)
{
    InkedArcs ink;
    BuilderSymbolPage page;
    CPageScoreBuilder& b = page.Builder();
    b.AddBarline(0, 1000, -1);
    const int nStart = page.Counter();
    b.AddAccelerando(0, CRect(400, 560, 700, 580), 1);
    b.AddOttava(0, CRect(400, 540, 1500, 560));
    b.AddCrescendoLine(0, CRect(600, 700, 800, 720), 1);
    CRect hairpin(900, 700, 1400, 720);
    b.AddHairpin(0, hairpin, TRUE);
    b.AddTrillLine(0, CRect(1500, 560, 1700, 580));
    b.AddStem(0, 1400, 4, 0, 0, nullptr);
    b.AddTuplet(0, CRect(1350, 560, 1450, 580), 3);
    b.AddLongPedal(0, CRect(400, 740, 1900, 760), {800, 1600});
    b.AddSlur(0, MakeArc({500, 630}, {900, 630}, RECT{500, 610, 900, 630}));
    CNoteChunk* pFirst = AddNoteAt(b, 1810, 640, 132);
    AddNoteAt(b, 2010, 640, 132);
    ASSERT_TRUE(b.AddTie(0, ink.Arc({1815, 628}, {1985, 628}, RECT{1815, 615, 1985, 628}), {}));
    ASSERT_NE(pFirst->GetTie(CNoteChunk::TIE_OUTGOING), nullptr);

    const auto pReadBack = test::FinishAndReadBack(page, nStart);
    if (HasFatalFailure())
        return;
    CScore& loaded = pReadBack->Score();
    // Each spanner comes back with its kind and its markers' places.
    const auto spannersOf = [](const CStaff& staff) {
        std::multiset<std::pair<LONG, std::pair<int, int>>> spanners;
        for (const auto& pSpanner : staff.GetSpanners()) {
            const CLongChunkEnd* pBegin = pSpanner->GetBeginMarker();
            const CLongChunkEnd* pEnd = pSpanner->GetEndMarker();
            spanners.insert({pSpanner->GetTag(),
                             {pBegin != nullptr ? pBegin->GetPosition() : -1, pEnd != nullptr ? pEnd->GetPosition() : -1}});
        }
        return spanners;
    };
    EXPECT_EQ(spannersOf(*loaded.GetPart(0)->GetSystemManager()->GetStaff(0)),
              spannersOf(*page.Systems().GetStaff(0)));
}

TEST(PageScoreBuilderSpanners, APageRecognisedWithAnOssiaGetsItsOssiaStaff)
{
    test::LoadedGeneratedPage page(QStringLiteral("single-staff-150"));
    ASSERT_NE(page.info.pBitmapHeader, nullptr);
    test::RecognitionWorkerPage worker;
    worker.m_settings.SetInternalBool(SETTING_RECOGNIZE_OSSIAS, true);
    CPageRecognizer recognizer(&worker.m_context);
    // The first search finds an ossia staff.
    bool bFound = false;
    recognizer.GetLocMgrs().SetOssiaDetector([&bFound](const TStaffRecord&, int16_t*, TShortRect box, int16_t nIndex,
                                                       int16_t& nRight, TStaffTable& table, int16_t) {
        if (!bFound)
            InsertFoundOssia(table, nIndex, box, nRight);
        bFound = true;
    });
    ASSERT_TRUE(recognizer.RecognizePage(&page.info, nullptr));
    ASSERT_TRUE(bFound);
    const CSystemManager& systems = *worker.m_pBuilder->GetPart()->GetSystemManager();
    int nOssias = 0;
    const CStaff* pOssia = nullptr;
    for (int s = 0; s < systems.GetStaffCount(); ++s) {
        if (systems.GetStaff(s)->IsOssia()) {
            ++nOssias;
            pOssia = systems.GetStaff(s);
        }
    }
    ASSERT_EQ(nOssias, 1);
    ASSERT_EQ(pOssia->GetSpanners().size(), 1u);
    EXPECT_TRUE(IsA<COssiaChunkData>(pOssia->GetSpanners().front().get()));
}

} // namespace
} // namespace tv
