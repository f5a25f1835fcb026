/*
 * Runs a staff row over small hand-made measure grids and checks its step range, page geometry,
 * queries, edits, display items, handles, overlays and drawing. A row first collects its measures;
 * registering it with a context and then setting its geometry gives its page position, while
 * BuildItems turns the measures' chunks into item records. Hit tests, handles and velocity points
 * work from those items, so they need them built first. The records live in shared pools, and rows
 * and chunks refer to them by index. Drawing goes to recording contexts or devices whose logged
 * calls are compared with the expected ones. Tool modes and settings are global, so tests that
 * change them put them back.
 */
#include "Score/Layout/LayoutStaffRow.h"

#include "../../Undo/UndoTestModel.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "../../RecordingPaintDevice.h"
#include "../GridTestSupport.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPools.h"
#include "LayoutTestChunks.h"
#include "RecordingPaintContext.h"
#include "TestLayoutContext.h"
#include "Score/BarlineChunk.h"
#include "Score/ETextStyleMgr.h"
#include "Score/KeySignatureChunk.h"
#include "Score/ObjectTags.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TempoSymbolChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/ToolPaletteState.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/MeasureSymbolOperations.h"
#include "Undo/SpannerOperations.h"

#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace tv {
namespace {

using layouttest::CRecordingPaintContext;
using layouttest::ItemChunk;
using scoretest::AddHead;
using scoretest::Place;
using scoretest::PlaceEvent;
using scoretest::EIGHTH;
using scoretest::HALF;
using scoretest::QUARTER;
using scoretest::TestGrid;

// A row of one staff over every system of the grid.
std::unique_ptr<CLayoutStaffRow> MakeRow(TestGrid& grid, CLayoutPools& pools, int nStaff)
{
    // The row keeps working with the pools after this helper returns, so the caller has to declare
    // its pools before the row and let them outlive it.
    auto pRow = std::make_unique<CLayoutStaffRow>(grid.Staff(nStaff), nullptr, pools);
    for (int k = 0; k < grid.manager.GetSystemCount(); ++k)
        pRow->AddMeasure(grid.Measure(nStaff, k));
    // The range is finished only after the last measure has been added, because a later measure
    // may still widen it. Tests that only build items or read flags create their row directly and
    // leave this step out.
    pRow->FinishRange();
    return pRow;
}

// Registers the row alone at zoom 100 and places it at x.
void PlaceRow(CRecordingPaintContext& context, CLayoutStaffRow& row, int x)
{
    // The order matters: the origin supplies the row's left edge, registering hands the staff's
    // lengths to the context, and SetGeometry then reads the resulting position back.
    context.SetXOrigin(x);
    row.RegisterGeometry(context);
    row.SetGeometry(context);
}

// A staff of n lines reaches 2 x (n - 1) steps above its first line. One line at 0x8004 or three
// from 0x8002 lie inside 0x8000 to 0x8008 and are widened to that range. A staff that reaches
// outside it keeps its own limits: six lines from 0x7FFE end at 0x8008, and four lines from 0x8004
// end at 0x800A with the bottom left at 0x8004.
TEST(LayoutStaffRowRange, RowsAreNeverLowerThanAFiveLineStaff)
{
    struct Case {
        int nLines;
        int nFirstStep;
        int nTop;
        int nBottom;
    };
    for (const Case& c : {Case{1, 0x8004, 0x8008, 0x8000}, Case{3, 0x8002, 0x8008, 0x8000},
                          Case{5, 0x8000, 0x8008, 0x8000}, Case{6, 0x7FFE, 0x8008, 0x7FFE},
                          Case{4, 0x8004, 0x800A, 0x8004}}) {
        TestGrid grid(1, 1);
        // The line count and first step are set before the row is made, since the range is worked
        // out from the measures while MakeRow adds them.
        grid.Measure(0, 0)->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, c.nLines);
        grid.Measure(0, 0)->SetParamRecorded(nullptr, CMeasure::paramFirstLineStep, c.nFirstStep);
        CLayoutPools pools;
        const auto pRow = MakeRow(grid, pools, 0);
        EXPECT_EQ(pRow->GetTopStep(), c.nTop) << c.nLines;
        EXPECT_EQ(pRow->GetBottomStep(), c.nBottom) << c.nLines;
    }
}

// The spaces and the line spacing come from the first measure alone, so the 900s of the second are
// ignored. The step range takes in both: seven lines from 0x7FFE reach 0x7FFE + 12 = 0x800A, which
// is above the first measure's staff.
TEST(LayoutStaffRowRange, TheFirstMeasureGivesSpacingAndEveryMeasureWidensTheRange)
{
    TestGrid grid(1, 2);
    CMeasure* pFirst = grid.Measure(0, 0);
    CMeasure* pSecond = grid.Measure(0, 1);
    pFirst->SetLayoutLengths(nullptr, 300, 400, 600);
    pSecond->SetLayoutLengths(nullptr, 900, 900, 900);
    pSecond->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 7);
    pSecond->SetParamRecorded(nullptr, CMeasure::paramFirstLineStep, 0x7FFE);
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    EXPECT_EQ(pRow->GetSpaceAbove(), 300);
    EXPECT_EQ(pRow->GetSpaceBelow(), 400);
    EXPECT_EQ(pRow->GetLineSpacing(), 600);
    // The second measure has a spacing of 900 of its own but reports 600, so making the row also
    // hands the row's spacing on to its measures.
    EXPECT_EQ(pSecond->GetSpacingUnit(), 600);
    EXPECT_EQ(pRow->GetTopStep(), 0x800A);
    EXPECT_EQ(pRow->GetBottomStep(), 0x7FFE);
    // A step is half a line spacing, so the 12 steps from 0x7FFE to 0x800A give a height of 3600.
    EXPECT_EQ(pRow->GetStaffHeight(), 12 * 600 / 2);

    pFirst->SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, 0);
    // A spacing of zero comes out as 1, so code that works with the spacing of a row never meets a
    // zero here. A new row is made because the first one was built with the old length.
    EXPECT_EQ(MakeRow(grid, pools, 0)->GetLineSpacing(), 1);
}

// Staves 0..3: a brace over 0..2 and a bracket over 1..3.
TEST(LayoutStaffRowGroups, AGroupWhoseEdgeStaffIsHiddenClosesAtTheShownStaff)
{
    TestGrid grid(4, 1);
    const int brace = CStaff::flagBraceGroup;
    const int bracket = CStaff::flagBracketGroup;
    grid.Staff(0)->SetBracketing(nullptr, brace | CStaff::flagBraceFirst);
    // Staves 1 and 2 belong to both groups. That is what lets one case check that closing the
    // brace leaves the bracket alone, and the other way round.
    grid.Staff(1)->SetBracketing(nullptr, brace | bracket | CStaff::flagBracketFirst);
    grid.Staff(2)->SetBracketing(nullptr, brace | bracket | CStaff::flagBraceLast);
    grid.Staff(3)->SetBracketing(nullptr, bracket | CStaff::flagBracketLast);

    struct Case {
        int nStaff;
        int nAbove;  // -1: no row above
        int nBelow;  // -1: no row below
        int nAdded;
    };
    const int none = 0;
    for (const Case& c : {
             // Staff 0 hidden: staff 1 starts the brace.
             Case{1, -1, 2, CStaff::flagBraceFirst},
             // Staff 2 hidden: staff 1 ends the brace, staff 3 is below.
             Case{1, 0, 3, CStaff::flagBraceLast},
             // Staff 3 hidden: staff 2 ends the bracket.
             Case{2, 1, -1, CStaff::flagBracketLast},
             // Staves 1 and 2 hidden: staff 3 is alone in the bracket.
             Case{3, 0, -1, CStaff::flagBracketFirst},
             // Everything shown: nothing to close.
             Case{1, 0, 2, none},
         }) {
        // The row is built without measures, since FixGroupFlags needs only the staff's own flags
        // and the staves shown directly above and below. A null neighbour stands for the edge of
        // the line. In the second case staff 1 has staff 3 below it, which shares the bracket but
        // not the brace, so only the brace is closed.
        CLayoutPools pools;
        CLayoutStaffRow row(grid.Staff(c.nStaff), nullptr, pools);
        row.FixGroupFlags(c.nAbove >= 0 ? grid.Staff(c.nAbove) : nullptr,
                          c.nBelow >= 0 ? grid.Staff(c.nBelow) : nullptr);
        // Only the group bits are compared, which keeps the check independent of whatever other
        // flags the row carries.
        const int nGroups = brace | bracket | CStaff::flagBraceFirst | CStaff::flagBraceLast | CStaff::flagBracketFirst
                            | CStaff::flagBracketLast;
        EXPECT_EQ(row.GetFlags() & nGroups, (grid.Staff(c.nStaff)->GetFlags() | c.nAdded) & nGroups)
            << c.nStaff << " " << c.nAbove << " " << c.nBelow;
    }
}

// The band is 5632 levels high, from 0x7ff900 to 0x800f00, for values from -150 to 150. A value v
// lands at 0x7ff900 + (v + 150) x 5632 / 300 in whole numbers: -149 adds 18, and 0 adds 2816,
// which gives 0x800400. Values past either end stay on the edge.
TEST(LayoutStaffRowOverlay, TempoLevelsAreClampedToTheBand)
{
    struct Case {
        int nValue;
        int nLevel;
    };
    for (const Case& c : {Case{-1000, 0x7ff900}, Case{-150, 0x7ff900}, Case{-149, 0x7ff900 + 5632 / 300},
                          Case{0, 0x800400}, Case{150, 0x800f00}, Case{200, 0x800f00}})
        EXPECT_EQ(CLayoutStaffRow::TempoToY(c.nValue), c.nLevel) << c.nValue;
}

TEST(LayoutStaffRowGeometry, RegistersItsStaffAndTakesItsPlaceFromTheContext)
{
    TestGrid grid(2, 2);
    grid.Staff(1)->SetBracketing(nullptr, CStaff::flagBarlineGroup | CStaff::flagBarlineLast);
    // The three lengths are the space above, the space below and the line spacing, in that order.
    // The context receives them as 1000 500 2000, with the spacing between the two spaces.
    grid.Measure(1, 0)->SetLayoutLengths(nullptr, 1000, 2000, 500);
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 1);
    CRecordingPaintContext context;
    // The running y is where the staves registered so far end. The row's top line comes one space
    // above further down, at 10000 + 1000 = 11000.
    context.SetRunningY(10000);
    PlaceRow(context, *pRow, 700);
    // The last two numbers are the top and bottom step of a five-line staff, 0x8008 and 0x8000
    // written in decimal.
    EXPECT_EQ(context.calls.back(), "AddStaffRow 1 0 1000 500 2000 1 1 0 1 1 0 0 32776 32768");
    EXPECT_EQ(pRow->GetLeft(), 700);
    // The right edge still equals the left one, because nothing has been drawn yet; it is the
    // drawing that moves it on by the widths of the measures.
    EXPECT_EQ(pRow->GetRight(), 700);
    EXPECT_EQ(pRow->GetTop(), 11000);
    // The middle line of the five lies two spacings below the top line.
    EXPECT_EQ(pRow->GetMiddle(), 11000 + 2 * 500);
}

// Staff numbers start at zero and run on through the score. The first part holds two staves after
// the addition, numbers 0 and 1, so the first staff of the second part is number 2.
TEST(LayoutStaffRowGeometry, StaffNumbersCountTheStavesOfEarlierParts)
{
    CScore score;
    CPart* pFirst = score.InsertPartAt(0, 10, 11, 12, 13, 14, 15);
    CPart* pSecond = score.InsertPartAt(1, 20, 21, 22, 23, 24, 25);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // The added staff goes in at index 1 of the first part, behind the staff that the part already
    // has.
    CStaff* pAdded = pFirst->GetSystemManager()->CreateStaff(16, CStaff::kindNormal, 1);
    ASSERT_NE(pAdded, nullptr);
    CLayoutPools pools;
    EXPECT_EQ(CLayoutStaffRow(pAdded, nullptr, pools).GetStaffNumber(), 1);
    EXPECT_EQ(CLayoutStaffRow(pSecond->GetSystemManager()->GetStaff(0), nullptr, pools).GetStaffNumber(), 2);
}

// The measures are 10000, 5000 and 10000 wide, and the row starts at 1000, so the barlines stand
// at page x 11000 and 16000 and the row ends at 26000. An x on a barline belongs to the measure on
// its right, and the end of the row belongs to no measure.
TEST(LayoutStaffRowQueries, MeasureAtXTakesTheRowLeftOff)
{
    TestGrid grid(1, 3);
    grid.System(1)->SetWidthRecorded(nullptr, 5000);
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    CRecordingPaintContext context;
    PlaceRow(context, *pRow, 1000);

    // With clamping, an x outside the row finds the nearest measure, but the offset itself is not
    // clamped: 999 gives -1 in the first measure, and 26100 gives 10100 in the last one, which is
    // only 10000 wide.
    struct Case {
        int x;
        BOOL bClamp;
        int nMeasure;  // -1: none
        int nOffset;
    };
    for (const Case& c : {Case{1000, FALSE, 0, 0}, Case{1000 + 9999, FALSE, 0, 9999}, Case{1000 + 10000, FALSE, 1, 0},
                          Case{1000 + 14000, FALSE, 1, 4000}, Case{1000 + 15000, FALSE, 2, 0},
                          Case{999, FALSE, -1, 0}, Case{999, TRUE, 0, -1}, Case{1000 + 25000, FALSE, -1, 0},
                          Case{1000 + 25100, TRUE, 2, 10100}}) {
        int nOffset = 12345;
        const CMeasure* pFound = pRow->MeasureAtX(c.x, c.bClamp, &nOffset);
        if (c.nMeasure < 0) {
            EXPECT_EQ(pFound, nullptr) << c.x;
            // The offset is left unchecked when no measure is found, so callers must not rely on
            // its value in that case.
            continue;
        }
        EXPECT_EQ(pFound, grid.Measure(0, c.nMeasure)) << c.x;
        EXPECT_EQ(nOffset, c.nOffset) << c.x;
    }
    // GetMeasureX counts from the row's left edge and not from the page, so the result is 10000 +
    // 5000 without the 1000 of the origin. OffsetInMeasure takes a page x instead.
    EXPECT_EQ(pRow->GetMeasureX(grid.Measure(0, 2)), 15000);
    EXPECT_EQ(pRow->OffsetInMeasure(grid.Measure(0, 1), 1000 + 10500), 500);
    // The offset may run past the measure: 21500 on the page is 20500 in the row and 10500 from
    // the start of a measure that is 5000 wide.
    EXPECT_EQ(pRow->OffsetInMeasure(grid.Measure(0, 1), 1000 + 20500), 10500);
    // A measure outside the row gives -1, which cannot be mistaken for the first measure's 0.
    EXPECT_EQ(pRow->GetMeasureX(nullptr), -1);
}

// The chunk walk runs through the measures in order and steps over empty stretches between them. A
// null start means the first chunk, and a tag of 0 lets any chunk through. With the text tag the
// walk goes from the first measure's text past the event to the text in the third measure.
TEST(LayoutStaffRowQueries, ChunkWalksAndLyricQueriesCoverTheRowsMeasures)
{
    TestGrid grid(1, 3);
    ItemChunk* pText = Place<ItemChunk>(grid.Measure(0, 0), 100, 50);
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 1), 200, 60, {QUARTER});
    ItemChunk* pLater = Place<ItemChunk>(grid.Measure(0, 2), 0, 51);
    pEvent->StoreLyric(tagLyric(CString("la"), ' ', 1), 1);
    // The line count is kept in the measure, so it is brought up to date after the lyric has been
    // stored directly in the event.
    grid.Measure(0, 1)->UpdateLyricLineCount();
    // The level is set on the first measure, which is the one the row takes its lyrics level from.
    grid.Measure(0, 0)->SetParamRecorded(nullptr, CMeasure::paramLayoutWord, 0x087FF900);
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);

    EXPECT_EQ(pRow->NextChunk(nullptr, 0), pText);
    EXPECT_EQ(pRow->NextChunk(pText, MakeTag("text")), pLater);
    EXPECT_EQ(pRow->NextChunk(pLater, 0), nullptr);
    EXPECT_EQ(pRow->FirstVerticalEvent(), pEvent);
    // This chunk stands in no measure of the row, so the walk cannot find a place to go on from
    // and ends at once.
    ItemChunk stranger(99);
    EXPECT_EQ(pRow->NextChunk(&stranger, 0), nullptr);

    EXPECT_EQ(pRow->GetMaxLyricLines(), 2);
    EXPECT_TRUE(pRow->HasLyricLines());
    EXPECT_TRUE(pRow->IsLyricLineEmpty(0));
    EXPECT_FALSE(pRow->IsLyricLineEmpty(1));
    EXPECT_EQ(pRow->GetLyricsLevel(), 0x087FF900);
    // The staff is a regular one without ossia ranges, and the answer at any x in it is then 0.
    EXPECT_EQ(pRow->OssiaValueAt(0), 0);
}

// A measure without a starting key needs no room, and an index past the end or below zero also
// gives 0, so callers may ask about a neighbour that does not exist.
TEST(LayoutStaffRowQueries, KeyRoomIsFullAtTheLineStartAndOnlyWhereAKeyStartsLater)
{
    TestGrid grid(1, 3);
    CLayoutPools pools;
    const auto pPlain = MakeRow(grid, pools, 0);
    EXPECT_EQ(pPlain->GetKeyWidth(0), 0);
    EXPECT_EQ(pPlain->GetKeyWidth(7), 0);
    EXPECT_EQ(pPlain->GetClefWidth(-1), 0);

    CKeySignatureChunk* pHeld = InsertKeySignatureDirectly(grid.Measure(0, 1), 70);
    pHeld->Set(2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    // The row is made again once the key is in place. Only measure 1 starts the key; measure 2
    // merely continues it and so needs no room.
    const auto pRow = MakeRow(grid, pools, 0);
    const int nSpacing = pRow->GetLineSpacing();
    EXPECT_EQ(pRow->GetKeyWidth(1), pHeld->GetWidth(nSpacing, TRUE));
    EXPECT_GT(pRow->GetKeyWidth(1), 0);
    EXPECT_EQ(pRow->GetKeyWidth(2), 0);
}

// The three lengths are written together in a measure, so changing one has to carry the other two
// over. After the three edits both measures hold 1, 2 and 3.
TEST(LayoutStaffRowEditing, SpacingEditsKeepTheOtherTwoLengths)
{
    TestGrid grid(1, 2);
    grid.Measure(0, 0)->SetLayoutLengths(nullptr, 100, 200, 300);
    grid.Measure(0, 1)->SetLayoutLengths(nullptr, 110, 210, 310);
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    pRow->SetSpaceAbove(nullptr, 1);
    pRow->SetSpaceBelow(nullptr, 2);
    pRow->SetLineSpacing(nullptr, 3);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(grid.Measure(0, k)->GetParam(CMeasure::paramLayoutLength0), 1);
        EXPECT_EQ(grid.Measure(0, k)->GetParam(CMeasure::paramLayoutLength1), 2);
        EXPECT_EQ(grid.Measure(0, k)->GetParam(CMeasure::paramLayoutLength2), 3);
    }
    // The second measure gets lengths that differ from the first one's. The kept values must come
    // from the measure itself: 110 and 310 remain, and not the 1 and 3 of the first measure.
    grid.Measure(0, 1)->SetLayoutLengths(nullptr, 110, 210, 310);
    pRow->SetSpaceBelow(nullptr, 7);
    EXPECT_EQ(grid.Measure(0, 1)->GetParam(CMeasure::paramLayoutLength0), 110);
    EXPECT_EQ(grid.Measure(0, 1)->GetParam(CMeasure::paramLayoutLength2), 310);
}

TEST(LayoutStaffRowEditing, LyricLinesAreInsertedAndDeletedInEveryEvent)
{
    TestGrid grid(1, 2);
    CVerticalEventChunk* pA = PlaceEvent(grid.Measure(0, 0), 100, 60, {QUARTER});
    CVerticalEventChunk* pB = PlaceEvent(grid.Measure(0, 1), 100, 61, {QUARTER});
    pA->StoreLyric(tagLyric(CString("one"), ' ', 0), 0);
    pB->StoreLyric(tagLyric(CString("two"), ' ', 0), 0);
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);

    pRow->InsertLyricLine(nullptr, 0);
    for (CVerticalEventChunk* pEvent : {pA, pB}) {
        EXPECT_EQ(pEvent->GetLyricCount(), 2);
        EXPECT_TRUE(pEvent->GetLyric(0).text.IsEmpty());
    }
    EXPECT_EQ(pA->GetLyric(1).text, CString("one"));
    EXPECT_EQ(pRow->GetMaxLyricLines(), 2);
    EXPECT_TRUE(pRow->IsLyricLineEmpty(0));

    pRow->DeleteLyricLine(nullptr, 0);
    EXPECT_EQ(pB->GetLyric(0).text, CString("two"));
    EXPECT_FALSE(pRow->IsLyricLineEmpty(0));
}

// Eight texts are expected: five syllables, one hyphen and two extenders. The lone underscore on
// the fourth event is not drawn as a syllable of its own; it only marks where the extender after
// "sun" ends.
TEST(LayoutStaffRowDrawing, LyricsJoinTheirSyllablesWithHyphensAndExtenderLines)
{
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    struct Syllable {
        int nLine;
        const char* pszText;
        char chSeparator;
        int nWidth;
    };
    // "lo-ve sun__" on line 0, "A ... end__" on line 1 ending the row.
    const std::vector<std::vector<Syllable>> lyrics = {
        {{0, "lo", '-', 400}, {1, "A", ' ', 200}},
        {{0, "ve", ' ', 300}},
        {{0, "sun", '_', 500}},
        {{0, "_", ' ', 0}},
        {{1, "end", '_', 600}},
    };
    std::vector<CVerticalEventChunk*> events;
    for (size_t i = 0; i < lyrics.size(); ++i) {
        CVerticalEventChunk* pEvent =
            PlaceEvent(pMeasure, 0x1000 * static_cast<int>(i + 1), 60 + static_cast<int>(i), {QUARTER});
        for (const Syllable& syllable : lyrics[i]) {
            tagLyric lyric(CString(syllable.pszText), syllable.chSeparator, syllable.nLine);
            // The widths are set by hand so that the ends of the syllables are known whatever the
            // font: "lo" reaches 200 to either side of its item, "ve" 150, "sun" 250 and "end"
            // 300.
            lyric.width = syllable.nWidth;
            pEvent->StoreLyric(lyric, syllable.nLine);
        }
        events.push_back(pEvent);
    }
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    // The lyric pass alone is enough here, as the drawing of lyrics needs only the lyric items.
    pRow->BuildItems({}, TRUE);
    ASSERT_EQ(pRow->GetLyricItems().size(), lyrics.size());
    // The value of a lyric item is its anchor, the x that the syllable is centred on, counted from
    // the row's left edge.
    const auto x = [&](size_t i) { return pools.items.Get(pRow->FindLyricItem(events[i]))->GetValue(); };

    test::RecordingPaintDevice device(QSize(20000, 4000));
    CDC dc(nullptr, new QPainter(&device), nullptr);
    CETextStyleMgr styles;
    CRecordingPaintContext context(&styles);
    PlaceRow(context, *pRow, 0);
    context.BeginPaint(&dc, FALSE, FALSE);
    struct Drawn {
        QString text;
        double left, centre, right, y;
    };
    const auto draw = [&] {
        device.Clear();
        pRow->DrawLyrics(context);
        std::vector<Drawn> drawn;
        for (const test::PaintRecord& r : device.RecordsOf(test::PaintRecord::Text)) {
            // The recorded point is mapped through the transform that was in force when the text
            // was drawn, so that texts painted under different transforms can be compared in
            // device units.
            const QPointF p = r.transform.map(r.points[0]);
            const double w = QFontMetricsF(r.font).horizontalAdvance(r.text);
            drawn.push_back({r.text, p.x(), p.x() + w / 2, p.x() + w, p.y()});
        }
        return drawn;
    };
    // Row positions become device positions by adding the origin first and scaling afterwards, the
    // same frame that the recorded texts are mapped into.
    const auto dev = [&](int n) { return static_cast<double>(context.ToDevice(n + context.GetXOrigin())); };

    const std::vector<Drawn> drawn = draw();
    ASSERT_EQ(drawn.size(), 8u);
    const QString texts[] = {"lo", "-", "A", "ve", "sun", "_", "end", "_"};
    for (size_t i = 0; i < drawn.size(); ++i)
        EXPECT_TRUE(drawn[i].text.startsWith(texts[i])) << i << ": " << drawn[i].text.toStdString();
    // Syllables centre on their items; the hyphen halfway from the end of
    // "lo" to the start of "ve".
    EXPECT_NEAR(drawn[0].centre, dev(x(0)), 2);
    // The gap runs from x(0) + 200, the right end of "lo", to x(1) - 150, the left end of "ve";
    // the hyphen is centred on the middle of it.
    EXPECT_NEAR(drawn[1].centre, dev((x(0) + 200 + x(1) - 150) / 2), 2);
    EXPECT_NEAR(drawn[3].centre, dev(x(1)), 2);
    EXPECT_GT(drawn[2].y, drawn[0].y);
    // The extender runs from the end of "sun" to its own item; the last
    // one from the end of "end" towards the middle of what is left of the
    // row. Whole copies of "_" end within one copy of the target.
    const auto reaches = [](const Drawn& line, double target) {
        // An extender is a run of whole underscores, so its end can miss the target by up to the
        // width of one character. The extra unit allows for rounding.
        return std::abs(line.right - target) <= (line.right - line.left) / line.text.size() + 1;
    };
    EXPECT_NEAR(drawn[5].left, dev(x(2) + 250), 1);
    EXPECT_TRUE(reaches(drawn[5], dev(x(3))));
    EXPECT_NEAR(drawn[7].left, dev(x(4) + 300), 1);
    // This extender has no later event to end at, so its target is half of the distance from its
    // item to the end of the row.
    EXPECT_TRUE(reaches(drawn[7], dev(x(4) + (pRow->GetWidth() - x(4)) / 2)));

    // The line being edited in place is left to the editor.
    events[0]->SetLyricLineInEdit(1);
    const std::vector<Drawn> editing = draw();
    ASSERT_EQ(editing.size(), 7u);
    EXPECT_EQ(editing[2].text, QString("ve"));
}

// The lyric level belongs to the whole row but is stored in its first measure, while the handle is
// offered at an event that has a lyric. The event is placed in the second measure so that writing
// to the event's own measure would show.
TEST(LayoutStaffRowHandles, TheLyricHandleDragsTheLyricPositionOfTheRowsFirstMeasure)
{
    TestGrid grid(1, 2);
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 1), 0x2000, 60, {QUARTER});
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    // The items are rebuilt before the handles because chunks add their handles at their items.
    // Pointers from an earlier build must not be used after another call.
    const auto build = [&] {
        pRow->BuildItems({}, FALSE);
        pRow->BuildHandles();
        return pRow->FindHandleByKeys(1, CVerticalEventChunk::HOT_SPOT_LYRIC_POSITION);
    };
    // An event without a lyric offers no lyric handle, so the search returns null.
    EXPECT_EQ(build(), nullptr);

    pEvent->StoreLyric(tagLyric(CString("la"), ' ', 0), 0);
    CChunkHandle* pHandle = build();
    ASSERT_NE(pHandle, nullptr);
    EXPECT_EQ(pHandle->GetChunk(), pEvent);
    EXPECT_EQ(pHandle->GetXOffset(), 0);
    // The handle starts at the level stored in the measures, so a drag begins where the lyrics
    // actually stand.
    EXPECT_EQ(pHandle->GetYValue(), 0x087FF900);

    // A history is set up only for the drag: the move is recorded through the manager and must be
    // open to undo as one step.
    undotest::TestDocument document(&grid);
    COperationHistory history(&document);
    COperationManager manager(&document, &history, &grid.counter);
    manager.BeginOperation(44090);
    pHandle->MoveTo(0, 0x08800200, &manager);
    manager.EndOperation();
    EXPECT_EQ(grid.Measure(0, 0)->GetParam(CMeasure::paramLayoutWord), 0x08800200);
    EXPECT_EQ(grid.Measure(0, 1)->GetParam(CMeasure::paramLayoutWord), 0x087FF900);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(grid.Measure(0, 0)->GetParam(CMeasure::paramLayoutWord), 0x087FF900);
}

// The setting works the other way round from what its name may suggest: with 0 the one event gets
// its lyric item, and with 1 the lyric pass builds none.
TEST(LayoutStaffRowItems, TheLyricsSettingDecidesWhetherLyricItemsAreRebuilt)
{
    for (int nLyrics : {0, 1}) {
        CLayoutPools pools;
        scoretest::SettingsDocument document({{CLayoutStaffRow::PROPERTY_LYRICS, nLyrics}});
        CScore score;
        // The row is given nothing but its staff, a null and the pools, so the setting has to
        // reach it by way of the score and its document.
        score.SetDocument(&document);
        auto pPart = std::make_unique<CPart>(1);
        pPart->InitEmpty(&score, &score.GetObjectIdCounter());
        // The manager belongs to the part object, which stays where it is when its unique_ptr is
        // moved into the score below; this pointer therefore remains valid.
        CSystemManager* pManager = pPart->GetSystemManager();
        scoretest::BuildGrid(*pManager, 1, 2);
        score.AddPart(std::move(pPart));
        PlaceEvent(pManager->GetSystem(1)->GetMeasure(0), 0x2000, 60, {QUARTER});
        CLayoutStaffRow row(pManager->GetStaff(0), nullptr, pools);
        for (int k = 0; k < 2; ++k)
            row.AddMeasure(pManager->GetSystem(k)->GetMeasure(0));
        row.BuildItems({}, TRUE);
        EXPECT_EQ(row.GetLyricItems().size(), nLyrics == 0 ? 1u : 0u) << nLyrics;
        // A lyric pass does not count as building the items. A later draw can still see that the
        // ordinary ones are missing.
        EXPECT_FALSE(row.AreItemsBuilt());
    }
}

// Without an editing context a row normally gets the flag 128. Property 1539 set to true changes
// this to 8, the flag that an active row has on the screen, and set to false brings 128 back.
TEST(LayoutStaffRowDrawing, PrintColoursKeepPrintedRowsInColour)
{
    TestGrid grid(1, 1);
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    CRecordingPaintContext context;
    IPropertiesOwner settings;
    settings.CreateVisibleSet(false);
    auto pItem = std::make_unique<CPropertyItem_bool>(1539);
    pItem->Init(true, false);
    settings.GetVisibleSet()->AddItem(std::move(pItem));
    // The settings are global and the replacement lives on this stack frame, so the old pointer is
    // kept and must be put back before the test returns. The checks in between are expectations,
    // which do not leave the test early.
    IPropertiesOwner* pPrevious = GetSettings();
    SetSettings(&settings);
    EXPECT_EQ(pRow->GetColorFlags(context, nullptr), 8);
    settings.SetVisibleBool(1539, false);
    EXPECT_EQ(pRow->GetColorFlags(context, nullptr), 128);
    SetSettings(pPrevious);
}

// Sets the tool-palette mode flags for a test and restores them after.
class ToolModes {
public:
    // The saved word is read before anything is changed, so nested or repeated uses each return to
    // the state they found.
    explicit ToolModes(DWORD dwModes) : m_dwSaved(GetToolPaletteState().GetModeFlags())
    {
        // The first argument is the mask of the bits to change. A full mask replaces the whole
        // word, so modes left on by other code cannot leak into the test.
        GetToolPaletteState().SetModeFlags(0xFFFFFFFF, dwModes);
    }
    ~ToolModes() { GetToolPaletteState().SetModeFlags(0xFFFFFFFF, m_dwSaved); }

private:
    DWORD m_dwSaved;
};

// Without an editing context, or when printing, previewing or making an image, the flag is 128 and
// the active row and tool modes have no say. Otherwise the flags add up: 8 for the active row,
// 4096 for the nudge mode and 8192 for showing hidden objects, so an active row in the nudge mode
// gives 4104.
TEST(LayoutStaffRowDrawing, ColourFlagsFollowTheTargetTheRowAndTheToolModes)
{
    TestGrid grid(1, 1);
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    CRecordingPaintContext context;
    struct Case {
        BOOL bEditing;
        BOOL bPrint;
        BOOL bPreview;
        BOOL bImage;
        BOOL bActive;
        DWORD dwModes;
        int nFlags;
    };
    const DWORD nudge = CToolPaletteState::MODE_NUDGE;
    const DWORD hidden = CToolPaletteState::MODE_SHOW_HIDDEN;
    for (const Case& c : {Case{FALSE, FALSE, FALSE, FALSE, TRUE, 0, 128},
                          Case{TRUE, TRUE, FALSE, FALSE, TRUE, 0, 128},
                          Case{TRUE, FALSE, TRUE, FALSE, TRUE, nudge, 128},
                          Case{TRUE, FALSE, FALSE, TRUE, TRUE, hidden, 128},
                          Case{TRUE, FALSE, FALSE, FALSE, TRUE, 0, 8},
                          Case{TRUE, FALSE, FALSE, FALSE, FALSE, 0, 0},
                          Case{TRUE, FALSE, FALSE, FALSE, TRUE, nudge, 4104},
                          Case{TRUE, FALSE, FALSE, FALSE, FALSE, nudge, 4096},
                          Case{TRUE, FALSE, FALSE, FALSE, FALSE, nudge | hidden, 4096 + 8192},
                          Case{TRUE, FALSE, FALSE, FALSE, TRUE, hidden, 8 + 8192}}) {
        // The guard lives for one pass of the loop, so the modes of one case are gone before the
        // next one sets its own.
        const ToolModes modes(c.dwModes);
        layouttest::CTestLayoutContext editing;
        editing.bPreview = c.bPreview;
        editing.bImage = c.bImage;
        editing.bActive = c.bActive;
        // The print state comes from the paint context, whereas preview, image and active row come
        // from the editing context.
        context.BeginPaint(nullptr, FALSE, c.bPrint);
        EXPECT_EQ(pRow->GetColorFlags(context, c.bEditing ? &editing : nullptr), c.nFlags)
            << c.bEditing << c.bPrint << c.bPreview << c.bImage << c.bActive << " " << c.dwModes;
    }
}


// x of a vertical event's items in a grid system laid out from 1000 over
// 8000 units, at the row's line spacing.
int EventX(const CLayoutStaffRow& row, int nPosition)
{
    // Position 0x8000 is the full measure, so 0x4000 lies 4000 into the box and the result is 5000
    // plus nine sixteenths of the line spacing. The result counts from the measure; the caller
    // adds the widths of the measures before it.
    return 1000 + 8000 * nPosition / 0x8000 + row.GetLineSpacing() * 9 / 16;
}

// The item of the chunk in the row.
const CDisplayItem* ItemOf(const CChunk* pChunk, const CLayoutStaffRow& row)
{
    // The result is null when the chunk has no item in this row, and several tests use this to
    // tell that an item was left out.
    return pChunk->FindDisplayItem(&row);
}

// Items stand at their measure's x plus their own position, so the text at 200 in the second
// measure lies at 12200. The list is ordered by size so that a hit test finds the small item lying
// on top of a large one before the large one itself.
TEST(LayoutStaffRowItems, MeasuresRegisterTheirItemsAtTheirXInTheRow)
{
    TestGrid grid(1, 2);
    grid.System(0)->SetWidthRecorded(nullptr, 12000);
    ItemChunk* pBig = Place<ItemChunk>(grid.Measure(0, 0), 50, 50, MakeTag("text"), 5000, 0x87FF000, 0x8801000);
    ItemChunk* pSmall = Place<ItemChunk>(grid.Measure(0, 0), 100, 51);
    ItemChunk* pLater = Place<ItemChunk>(grid.Measure(0, 1), 200, 52);
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 1), 0x4000, 60, {QUARTER});
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    pRow->BuildItems({}, FALSE);
    EXPECT_TRUE(pRow->AreItemsBuilt());

    // Small items first; the event has its column over the staves, its
    // stem and a lyric item.
    std::vector<const CChunk*> order;
    for (int nIndex : pRow->GetItems())
        order.push_back(pools.items.Get(nIndex)->GetChunk());
    // The first three places are the stem and the two small texts. The large text and the event's
    // column over the staves make up the rest of the five.
    ASSERT_EQ(order.size(), 5u);
    // The stem without heads has no area.
    EXPECT_EQ(order[0], pEvent->GetVoiceChunk(0));
    EXPECT_EQ(order[1], pSmall);
    EXPECT_EQ(order[2], pLater);
    EXPECT_EQ(ItemOf(pSmall, *pRow)->GetLeft(), 100);
    EXPECT_EQ(ItemOf(pLater, *pRow)->GetLeft(), 12000 + 200);
    ASSERT_EQ(pRow->GetLyricItems().size(), 1u);
    EXPECT_EQ(pRow->FindLyricItem(pEvent), pRow->GetLyricItems()[0]);
    EXPECT_EQ(pools.items.Get(pRow->GetLyricItems()[0])->GetLeft(), 12000 + EventX(*pRow, 0x4000));
    // Both lists have to point back at the row, because a record in the shared pool is told apart
    // by the row it names.
    for (const std::vector<int>* pList : {&pRow->GetItems(), &pRow->GetLyricItems()})
        for (int nIndex : *pList)
            EXPECT_EQ(pools.items.Get(nIndex)->GetRow(), pRow.get());

    // Hit tests take page x and flagged staff steps.
    CRecordingPaintContext context;
    PlaceRow(context, *pRow, 300);
    // With the row at 300, page x 450 is 150 in the row. That lies in the small item, 100 to 200,
    // as well as in the large one, 50 to 5050, and the small one wins. At 1000 only the large one
    // is left.
    EXPECT_EQ(pRow->HitTestItem(300 + 150, 0x88004, 0, 0, 0), ItemOf(pSmall, *pRow));
    EXPECT_EQ(pRow->HitTestItem(300 + 1000, 0x88004, 0, 0, 0), ItemOf(pBig, *pRow));
    EXPECT_EQ(pRow->HitTestItem(300 + 1000, 0x88009, 0, 0, 0), ItemOf(pBig, *pRow));
    // A step counts 256 item units. The large item ends at 0x8801000, which is step 0x88010, so
    // 0x88011 is just above it.
    EXPECT_EQ(pRow->HitTestItem(300 + 1000, 0x88011, 0, 0, 0), nullptr);
    // This x lies left of the row's start at 300. Taken as a row position it would have hit the
    // small item, so the check shows that the origin is subtracted.
    EXPECT_EQ(pRow->HitTestItem(150, 0x88004, 0, 0, 0), nullptr);
    // A filter skips the small item for the large one around it.
    pBig->nAcceptedTool = 9;
    EXPECT_EQ(pRow->HitTestItem(300 + 150, 0x88004, 1, 9, 0), ItemOf(pBig, *pRow));

    // Rebuilding frees the old records first.
    const int nFree = pools.items.GetFreeCount();
    pRow->BuildItems({}, FALSE);
    EXPECT_EQ(pools.items.GetFreeCount(), nFree);
    // The lyric pass keeps the ordinary items.
    const std::vector<int> ordinary = pRow->GetItems();
    pRow->BuildItems({}, TRUE);
    EXPECT_EQ(pRow->GetItems(), ordinary);
    EXPECT_EQ(pRow->GetLyricItems().size(), 1u);
    EXPECT_EQ(pools.items.GetFreeCount(), nFree);
}

// The items' boxes are worked out from the line spacing s and a head width w of 9 s / 8, with the
// event itself at x = 1000 + 4000 = 5000. Their anchors then have to be the x at which the stems
// are drawn.
TEST(LayoutStaffRowItems, EventsRegisterTheirStemsAndRestsWhichDrawAtTheirItems)
{
    TestGrid grid(1, 1);
    // A negative duration makes a rest, so slot 1 holds a rest chunk between two stems; the casts
    // below depend on this order.
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x4000, 60, {QUARTER, -HALF, EIGHTH});
    // An up stem with its head left of it, an eighth (a flag) with a second
    // on its right, and a half rest.
    AddHead(pEvent, 0, 601, STAFF_STEP_BOTTOM_LINE + 2);
    AddHead(pEvent, 2, 603, STAFF_STEP_BOTTOM_LINE + 4);
    AddHead(pEvent, 2, 604, STAFF_STEP_BOTTOM_LINE + 5);
    for (int nSlot : {0, 2})
        static_cast<CStemChunk*>(pEvent->GetVoiceChunk(nSlot))->SortHeads();
    auto* pStem = static_cast<CStemChunk*>(pEvent->GetVoiceChunk(0));
    auto* pRest = static_cast<CRestChunk*>(pEvent->GetVoiceChunk(1));
    auto* pEighth = static_cast<CStemChunk*>(pEvent->GetVoiceChunk(2));
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    pRow->BuildItems({}, FALSE);
    const int s = pRow->GetLineSpacing();
    const int w = s * 9 / 8;
    const int x = 1000 + 8000 * 0x4000 / 0x8000;

    struct Box {
        int nLeft, nRight, nTop, nBottom, nAnchor;
        bool operator==(const Box&) const = default;
    };
    // A chunk without an item gives a box of zeros, so a missing item shows as a failed comparison
    // and not as a null access.
    const auto box = [&](const CChunk* pChunk) {
        const CDisplayItem* pItem = ItemOf(pChunk, *pRow);
        return pItem == nullptr ? Box{}
                                : Box{pItem->GetLeft(), pItem->GetRight(), pItem->GetTop(), pItem->GetBottom(),
                                      pItem->GetValue()};
    };
    // The up stem stands right of its head column; the arrangement sets the
    // rest one column quarter right of the event, beside the quarter's stem,
    // and the eighth, which reaches right over its second and its flag, nine
    // quarters right, beside the rest.
    ASSERT_EQ(pRest->GetColumnOffset(), 1);
    ASSERT_EQ(pEighth->GetColumnOffset(), 9);
    // A column offset counts quarters of a line spacing: 1 gives s / 4 and 9 gives 9 s / 4, both
    // measured from the event's x.
    const int xRest = x + s / 4;
    const int xEighth = x + 9 * s / 4;
    // Positions grow upwards on the staff, so the top of an item holds the lower position and its
    // bottom the higher one. The anchor is at x + w, where the stem stands to the right of its
    // head.
    EXPECT_EQ(box(pStem), (Box{x, x + w, pStem->GetBottomY(FALSE), pStem->GetTopY(FALSE), x + w}));
    // The eighth is two head widths wide, one for each side of its stem, and its anchor lies
    // between them.
    EXPECT_EQ(box(pEighth),
              (Box{xEighth, xEighth + 2 * w, pEighth->GetBottomY(FALSE), pEighth->GetTopY(FALSE), xEighth + w}));
    EXPECT_EQ(box(pRest), (Box{xRest, xRest + w * 8 / 4, pRest->GetBottomY(), pRest->GetTopY(), xRest}));
    // The event's own column spans the three staves.
    EXPECT_EQ(box(pEvent), (Box{x - 1, x - 1 + w, 0x01000000 - 1, 0x20FFFF00 + 1, x}));

    // A hidden voice is laid out only while hidden objects are shown.
    pRest->ChangeHidden(nullptr, TRUE);
    pRow->BuildItems({}, FALSE);
    EXPECT_EQ(ItemOf(pRest, *pRow), nullptr);
    // The mode is switched on only around the rebuild. It decides whether the hidden rest gets an
    // item, and the item stays after the mode has been switched off.
    GetToolPaletteState().SetModeFlags(CToolPaletteState::MODE_SHOW_HIDDEN, CToolPaletteState::MODE_SHOW_HIDDEN);
    pRow->BuildItems({}, FALSE);
    GetToolPaletteState().SetModeFlags(CToolPaletteState::MODE_SHOW_HIDDEN, 0);
    EXPECT_NE(ItemOf(pRest, *pRow), nullptr);

    // Drawn, the stems stand at their items' x; the event itself draws nothing.
    test::RecordingPaintDevice device(QSize(20000, 2000));
    CDC dc(nullptr, new QPainter(&device), nullptr);
    CRecordingPaintContext context;
    PlaceRow(context, *pRow, 0);
    context.BeginPaint(&dc, FALSE, FALSE);
    pRow->DrawItems(context, nullptr, nullptr);
    std::vector<int> stemCentres;
    for (const test::PaintRecord& record : device.RecordsOf(test::PaintRecord::Rect))
        if (record.brush.style() == Qt::SolidPattern && record.rect.height() > s)
            stemCentres.push_back(static_cast<int>(record.rect.center().x() + 0.5));
    EXPECT_EQ(stemCentres, (std::vector<int>{x + w, xEighth + w}));
    // A depth of zero shows that the colours pushed during the drawing were all popped again.
    EXPECT_EQ(context.nColorDepth, 0);
}

// The middle event belongs to staff 1 by its measure, but its head's pitch position points to the
// staff above. Two lines are expected, one from each neighbour of the same voice, and they meet at
// the chord's lower side.
TEST(LayoutStaffRowDrawing, AChordOnTheStaffAboveIsJoinedToItsVoicesNeighbours)
{
    TestGrid grid(2, 1);
    CMeasure* pMeasure = grid.Measure(1, 0);
    CVerticalEventChunk* pBefore = PlaceEvent(pMeasure, 0x1000, 60, {QUARTER});
    CVerticalEventChunk* pCross = PlaceEvent(pMeasure, 0x3000, 61, {QUARTER});
    CVerticalEventChunk* pAfter = PlaceEvent(pMeasure, 0x5000, 62, {QUARTER});
    AddHead(pBefore, 0, 601, STAFF_STEP_BOTTOM_LINE + 8);
    AddHead(pCross, 0, 611, MakePitchPosition(STAFF_STEP_BOTTOM_LINE, PITCH_SELECTOR_ABOVE));
    AddHead(pAfter, 0, 621, STAFF_STEP_BOTTOM_LINE + 8);
    for (CVerticalEventChunk* pEvent : {pBefore, pCross, pAfter})
        static_cast<CStemChunk*>(pEvent->GetVoiceChunk(0))->SortHeads();
    pMeasure->UpdateTimePositions();
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 1);
    pRow->BuildItems({}, FALSE);

    test::RecordingPaintDevice device(QSize(20000, 2000));
    CDC dc(nullptr, new QPainter(&device), nullptr);
    CRecordingPaintContext context;
    PlaceRow(context, *pRow, 0);
    context.BeginPaint(&dc, FALSE, FALSE);
    const int s = pRow->GetLineSpacing();
    // Drawn alone, an own-staff chord draws no line; the chord above one to
    // each neighbour, from the neighbour's right to its own left.
    const auto lines = [&](CVerticalEventChunk* pEvent) {
        device.Clear();
        CDurationChunk* pVoice = pEvent->GetVoiceChunk(0);
        // The voice is drawn by itself, without the row's other items, so the recorded lines can
        // only come from this one chord.
        pVoice->Draw(context, pVoice->FindDisplayItem(pRow.get()), CPaintContext::COLOR_FULL, 0);
        return device.RecordsOf(test::PaintRecord::Line);
    };
    EXPECT_TRUE(lines(pBefore).empty());
    const auto joined = lines(pCross);
    ASSERT_EQ(joined.size(), 2u);
    const CDisplayItem* pBeforeItem = ItemOf(pBefore->GetVoiceChunk(0), *pRow);
    const CDisplayItem* pCrossItem = ItemOf(pCross->GetVoiceChunk(0), *pRow);
    const CDisplayItem* pAfterItem = ItemOf(pAfter->GetVoiceChunk(0), *pRow);
    // The lines keep half a line spacing away from the items at both ends, so that they do not
    // touch the heads.
    EXPECT_NEAR(joined[0].points[0].x(), pBeforeItem->GetRight() + s / 2, 1);
    EXPECT_NEAR(joined[0].points[1].x(), pCrossItem->GetLeft() - s / 2, 1);
    EXPECT_NEAR(joined[1].points[0].x(), pCrossItem->GetRight() + s / 2, 1);
    EXPECT_NEAR(joined[1].points[1].x(), pAfterItem->GetLeft() - s / 2, 1);
    // From two steps over the neighbours' highest point to two steps under
    // the chord's lowest.
    const int nGap = 2 * STAFF_POSITION_STEP_UNIT;
    EXPECT_NEAR(joined[0].points[0].y(), context.PositionToY(pBeforeItem->GetBottom() + nGap), 1);
    EXPECT_NEAR(joined[0].points[1].y(), context.PositionToY(pCrossItem->GetTop() - nGap), 1);
    EXPECT_NEAR(joined[1].points[0].y(), context.PositionToY(pCrossItem->GetTop() - nGap), 1);
    EXPECT_NEAR(joined[1].points[1].y(), context.PositionToY(pAfterItem->GetBottom() + nGap), 1);
    EXPECT_EQ(context.nColorDepth, 0);
}

// An item is known in three places: the pool, the row's list and the chunk's list. Whichever side
// lets go first, the other places must drop the index too, or it would later refer to somebody
// else's record.
TEST(LayoutStaffRowItems, ItemsLeaveTheRowWithTheirChunkOrTheirRelease)
{
    TestGrid grid(1, 1);
    ItemChunk* pKept = Place<ItemChunk>(grid.Measure(0, 0), 100, 50);
    ItemChunk* pDoomed = Place<ItemChunk>(grid.Measure(0, 0), 300, 51);
    CLayoutPools pools;
    auto pRow = MakeRow(grid, pools, 0);
    pRow->BuildItems({}, FALSE);
    const int nDoomed = pDoomed->GetDisplayItems().front();
    const int nKept = pKept->GetDisplayItems().front();

    // Releasing the chunk destroys it together with its items, so only the saved index may be used
    // for the checks that follow.
    grid.Measure(0, 0)->ReleaseChunk(pDoomed, nullptr);
    EXPECT_EQ(pRow->GetItems(), std::vector<int>{nKept});
    EXPECT_EQ(pools.items.Get(nDoomed), nullptr);

    // This time the item is released and the chunk stays; both the row and the chunk have to
    // forget the index.
    pools.items.Get(nKept)->ReleaseItem();
    EXPECT_TRUE(pRow->GetItems().empty());
    EXPECT_TRUE(pKept->GetDisplayItems().empty());

    // A freed index taken by another row is not the first row's to free.
    pRow->BuildItems({}, FALSE);
    const int nAgain = pKept->GetDisplayItems().front();
    // The index is taken from the chunk and freed in the pool behind the row's back, so the first
    // row still lists it. This sets up a stale index on purpose.
    pKept->RemoveDisplayItem(nAgain, FALSE);
    pools.items.Release(nAgain);
    CLayoutStaffRow other(grid.Staff(0), nullptr, pools);
    other.AddMeasure(grid.Measure(0, 0));
    other.BuildItems({}, FALSE);
    // The rest of the test makes sense only if the pool has handed out the same index again, so
    // this is asserted first.
    ASSERT_EQ(pKept->GetDisplayItems().front(), nAgain);
    // The first row is destroyed with the index still in its list. It must compare the record's
    // row with itself before freeing it, or the other row would lose its item.
    pRow.reset();
    ASSERT_NE(pools.items.Get(nAgain), nullptr);
    EXPECT_EQ(pools.items.Get(nAgain)->GetRow(), &other);
}

// Barlines are placed from the columns. The right one of the first system stands at 10000 - 100 =
// 9900 and that of the second at 20000 - 40 = 19960, each one line spacing wide.
TEST(LayoutStaffRowItems, BarlinesStandAtTheColumnEdgesAndOnlyTheFirstRowSelectsThem)
{
    TestGrid grid(1, 2);
    grid.System(0)->SetBarline(TRUE, new CBarlineChunk(80, &grid.part, CBarlineChunk::kindStartRepeat), nullptr);
    grid.System(0)->SetBarline(FALSE, new CBarlineChunk(81, &grid.part, CBarlineChunk::kindSingle), nullptr);
    grid.System(1)->SetBarline(FALSE, new CBarlineChunk(82, &grid.part, CBarlineChunk::kindFinal), nullptr);
    tagLayoutColumn first;
    // The left repeat needs two of these values: its barline is s + (1300 - 900) wide, and its
    // repeat sign is centred on 900 and reaches one spacing to either side.
    first.nTimeEnd = 900;
    first.nNotesStart = 1300;
    first.nEndPad = 100;
    tagLayoutColumn second;
    second.nEndPad = 40;
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    pRow->BuildItems({first, second}, FALSE);
    const int s = pRow->GetLineSpacing();

    struct Expected {
        const CChunk* pChunk;
        int nLeft, nRight, nFlags;
    };
    const BYTE line = CDisplayItem::flagLine;
    const BYTE selected = CDisplayItem::flagSelectedBarline;
    // The left repeat barline reaches to the notes, its repeat sign stands
    // at the time signature's end.
    const std::vector<Expected> expected = {
        {grid.System(0)->GetLeftBarline(), 0, s + 400, line | selected},
        {grid.System(0)->GetLeftBarline(), 900 - s, 900 + s, line | CDisplayItem::flagRepeat},
        {grid.System(0)->GetRightBarline(), 9900, 9900 + s, line | selected},
        {grid.System(1)->GetRightBarline(), 19960, 19960 + s, line | selected},
    };
    ASSERT_EQ(pRow->GetLineItems().size(), expected.size());
    // The order of the list is checked as well: system by system, the left barline and its sign
    // before the right one. Only the repeat sign goes without the flag of a selected barline.
    for (size_t i = 0; i < expected.size(); ++i) {
        const CDisplayItem* pItem = pools.items.Get(pRow->GetLineItems()[i]);
        EXPECT_EQ(pItem->GetChunk(), expected[i].pChunk) << i;
        EXPECT_EQ(pItem->GetLeft(), expected[i].nLeft) << i;
        EXPECT_EQ(pItem->GetRight(), expected[i].nRight) << i;
        EXPECT_EQ(pItem->GetFlags(), expected[i].nFlags) << i;
    }

    // The line items draw in the line's last row, each once.
    CRecordingPaintContext context;
    PlaceRow(context, *pRow, 0);
    pRow->DrawLineItems(context, nullptr);
    EXPECT_EQ(context.calls.size(), 1u);
}

// The ossia runs from position 0x2000 to 0x4000, which is x 3000 to 5000. Touching the range is
// enough to be kept: the item from 2950 to 3050 stays, and so does the one from 2500 to 5500 that
// covers it. Those at 2000 and at 14000, in the second measure, are released.
TEST(LayoutStaffRowItems, AnOssiaRowKeepsWhatLiesInItsOssiasAndReleasesTheRest)
{
    // The layout box of each measure runs from 1000 to 9000: the ossia
    // covers 3000 to 5000 of the ossia staff's first measure.
    TestGrid grid(2, 2);
    grid.Staff(0)->SetKind(CStaff::kindOssiaAbove);
    COssiaChunkData* pOssia =
        COssiaChunkData::Create(nullptr, grid.Measure(0, 0), 0x2000, grid.Measure(0, 0), 0x4000);
    ASSERT_NE(pOssia, nullptr);
    // The ossia is represented in the measures by its views, so these have to exist before the row
    // builds its items.
    pOssia->RebuildViews();
    ItemChunk* pBefore = Place<ItemChunk>(grid.Measure(0, 0), 2000, 50);
    ItemChunk* pInside = Place<ItemChunk>(grid.Measure(0, 0), 4000, 51);
    ItemChunk* pEndingInside = Place<ItemChunk>(grid.Measure(0, 0), 2950, 52);
    ItemChunk* pAcross = Place<ItemChunk>(grid.Measure(0, 0), 2500, 53, MakeTag("text"), 3000);
    ItemChunk* pLater = Place<ItemChunk>(grid.Measure(0, 1), 4000, 54);
    // Position 0x3000 gives x 4000, inside the range, and 0x6000 gives 7000, outside. This decides
    // which of the two lyric items survives the lyric pass.
    CVerticalEventChunk* pSung = PlaceEvent(grid.Measure(0, 0), 0x3000, 60, {QUARTER});
    CVerticalEventChunk* pUnsung = PlaceEvent(grid.Measure(0, 0), 0x6000, 61, {QUARTER});
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    pRow->BuildItems({}, FALSE);

    ASSERT_EQ(pRow->GetOssiaRanges().size(), 1u);
    const tagOssiaRange range = pRow->GetOssiaRanges()[0];
    EXPECT_EQ(range.nFrom, 3000);
    EXPECT_EQ(range.nTo, 5000);
    EXPECT_EQ(range.nValue, pOssia->GetObjectId());
    EXPECT_EQ(pRow->OssiaValueAt(4000), pOssia->GetObjectId());
    // One unit past the end of the range the value is 0 again, the same answer as in a row without
    // an ossia.
    EXPECT_EQ(pRow->OssiaValueAt(5001), 0);
    for (const auto& [pChunk, bKept] : {std::pair<const ItemChunk*, bool>{pBefore, false}, {pInside, true},
                                        {pEndingInside, true}, {pAcross, true}, {pLater, false}})
        EXPECT_EQ(ItemOf(pChunk, *pRow) != nullptr, bKept) << pChunk->GetPosition();
    EXPECT_NE(ItemOf(pOssia->GetFirstView(), *pRow), nullptr);

    // A pass over the lyrics keeps the ranges and only the lyric items
    // inside them.
    pRow->BuildItems({}, TRUE);
    EXPECT_EQ(pRow->GetOssiaRanges().size(), 1u);
    EXPECT_GE(pRow->FindLyricItem(pSung), 0);
    EXPECT_EQ(pRow->FindLyricItem(pUnsung), -1);
    EXPECT_NE(ItemOf(pInside, *pRow), nullptr);

    // A row of a regular staff has no ranges and keeps everything.
    const auto pRegular = MakeRow(grid, pools, 1);
    // The item is placed after the row was made but before its items are built. The row looks into
    // its measures only while building, so it still finds it.
    Place<ItemChunk>(grid.Measure(1, 0), 100, 70);
    pRegular->BuildItems({}, FALSE);
    EXPECT_TRUE(pRegular->GetOssiaRanges().empty());
    EXPECT_FALSE(pRegular->GetItems().empty());
}

// The row is registered but its items are not yet built, so the draw has to build them, work out
// the edges and then paint the staves. The widths of 12000 and 10000 put the second staff at 12500
// and the right edge at 22500.
TEST(LayoutStaffRowDrawing, RowsDrawTheirStavesAndItemsThroughTheContext)
{
    TestGrid grid(1, 2);
    grid.System(0)->SetWidthRecorded(nullptr, 12000);
    ItemChunk* pChunk = Place<ItemChunk>(grid.Measure(0, 0), 100, 50);
    ItemChunk* pFar = Place<ItemChunk>(grid.Measure(0, 1), 9000, 51);
    pChunk->Select();
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    CRecordingPaintContext context;
    context.SetXOrigin(500);
    pRow->RegisterGeometry(context);
    // Registering has already logged a call, which is removed so that the list below holds the
    // drawing alone.
    context.calls.clear();

    // Drawing builds the items, places the row and draws each measure's
    // staff at its x, in the row's colour.
    layouttest::CTestLayoutContext editing;
    editing.bActive = TRUE;
    pRow->Draw(context, &editing);
    EXPECT_TRUE(pRow->AreItemsBuilt());
    EXPECT_EQ(pRow->GetLeft(), 500);
    EXPECT_EQ(pRow->GetRight(), 500 + 22000);
    EXPECT_EQ(context.calls, (std::vector<std::string>{"PushColor 8 -1", "DrawStaffLines 500 5 32768 0 12000 0 0 0 0",
                                                       "DrawStaffLines 12500 5 32768 0 10000 0 0 0 0",
                                                       "PopColors 1"}));
    // The origin moves along the measures during the drawing and has to be back at the row's start
    // afterwards, or a following row would be shifted.
    EXPECT_EQ(context.GetXOrigin(), 500);

    // Items draw in their plain pass, a selected chunk flagged, the clip
    // leaving out what lies outside it.
    const RECT clip = {0, 0, 3000, 1000};
    pRow->DrawItems(context, &editing, &clip);
    // The first number is the item's x in the row. The flag 8 of the active row is joined by 1
    // because the chunk is selected.
    EXPECT_EQ(pChunk->draws, (std::vector<ItemChunk::Call>{{100, 8 | 1, 0}}));
    // The second item lies at page x 500 + 12000 + 9000 = 21500, far beyond the clip's right edge
    // at 3000.
    EXPECT_TRUE(pFar->draws.empty());
    // Without a clip everything is drawn, and without an editing context the flag is 128.
    pRow->DrawItems(context, nullptr, nullptr);
    EXPECT_EQ(pFar->draws, (std::vector<ItemChunk::Call>{{21000, 128, 0}}));
}

// Each of the two chunks adds one handle with the keys 3 and 1. A search by keys alone therefore
// finds the first chunk's handle, and a search that also names the chunk finds the right one.
TEST(LayoutStaffRowHandles, ChunksAddHandlesAtTheirItemsAndTheRowFindsAndMovesThem)
{
    TestGrid grid(1, 1);
    ItemChunk* pFirst = Place<ItemChunk>(grid.Measure(0, 0), 100, 50);
    ItemChunk* pSecond = Place<ItemChunk>(grid.Measure(0, 0), 600, 51, MakeTag("text"), 400);
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    pRow->BuildItems({}, FALSE);
    pRow->BuildHandles();
    ASSERT_TRUE(pRow->AreHandlesBuilt());
    ASSERT_EQ(pRow->GetHandles().size(), 2u);
    for (int nIndex : pRow->GetHandles())
        EXPECT_EQ(pools.handles.Get(nIndex)->GetRow(), pRow.get());

    CChunkHandle* pHandle = pRow->FindHandle(pSecond, 3, 1);
    ASSERT_NE(pHandle, nullptr);
    EXPECT_EQ(pHandle->GetXOffset(), 600);
    EXPECT_EQ(pRow->FindHandleByKeys(3, 1), pRow->FindHandle(pFirst, 3, 1));
    EXPECT_EQ(pRow->FindHandle(pFirst, 3, 2), nullptr);
    // A point hits a handle when it is at most 3 away in either direction: 603 still finds the
    // handle at 600, and 604 does not.
    EXPECT_EQ(pRow->FindHandleAt(POINT{603, 0x8804 - 3}), pHandle);
    EXPECT_EQ(pRow->FindHandleAt(POINT{604, 0x8804}), nullptr);

    // Both handles move by the same offset through their chunks.
    pRow->MoveHandle(nullptr, 10, 2, 3, 1);
    EXPECT_EQ(pFirst->moves, (std::vector<ItemChunk::Call>{{110, 0x8806, 0}}));
    EXPECT_EQ(pSecond->moves, (std::vector<ItemChunk::Call>{{610, 0x8806, 0}}));

    // Drawing the current row in the nudge mode rebuilds its handles and
    // draws their links first; other rows build none.
    CRecordingPaintContext context;
    pRow->RegisterGeometry(context);
    // The guard stays until the test ends, so both draws and the final drawing of the handles run
    // in the nudge mode.
    const ToolModes modes(CToolPaletteState::MODE_NUDGE);
    layouttest::CTestLayoutContext editing;
    editing.bActive = FALSE;
    pRow->ClearHandles();
    // The editing context does not name this row yet, so the nudge mode alone must not bring the
    // cleared handles back.
    pRow->Draw(context, &editing);
    EXPECT_TRUE(pRow->GetHandles().empty());
    editing.pRow = pRow.get();
    context.calls.clear();
    pRow->Draw(context, &editing);
    EXPECT_EQ(pRow->GetHandles().size(), 2u);
    EXPECT_EQ(context.calls.front(), "DrawShapeHandleLink");
    EXPECT_EQ(context.CallsStartingWith("DrawShapeHandleLink").size(), 2u);
    context.calls.clear();
    pRow->DrawHandles(context);
    EXPECT_EQ(context.calls, (std::vector<std::string>{"DrawShapeHandle", "DrawShapeHandle"}));
}

// The two events stand at x 1000 and 5000, and their velocity points lie 2 further left, at 998
// and 4998. A velocity takes 44 levels above the bottom of the band, and a ramp gives an event the
// velocity found on the line at its point.
TEST(LayoutStaffRowOverlay, VelocityRampsSetTheEventsBetweenTheEnds)
{
    TestGrid grid(1, 1);
    auto* pA = layouttest::PlaceItemEvent(grid.Measure(0, 0), 0, 60, {0x8000});
    auto* pB = layouttest::PlaceItemEvent(grid.Measure(0, 0), 0x4000, 61, {0x8002, 0x8004});
    // This event has no heads and so no velocity. It gets an item like the others but must be left
    // out of the velocity points.
    auto* pRest = Place<layouttest::ItemEvent>(grid.Measure(0, 0), 0x6000, 62);
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    pRow->BuildItems({}, FALSE);
    pRow->BuildVelocityPoints();
    ASSERT_EQ(pRow->GetVelocityPoints().size(), 2u);
    const int xa = ItemOf(pA, *pRow)->GetLeft() - 2;
    const int xb = ItemOf(pB, *pRow)->GetLeft() - 2;
    ASSERT_EQ(xa, 998);
    ASSERT_EQ(xb, 4998);
    EXPECT_NE(ItemOf(pRest, *pRow), nullptr);
    const CLayoutPoint* pPoint = pools.velocityPoints.Get(pRow->GetVelocityPoints()[0]);
    EXPECT_EQ(pPoint->nLeft, xa - 2);
    EXPECT_EQ(pPoint->nRight, xa + 2);
    EXPECT_EQ(pPoint->pChunk, pA);

    const auto level = [](int nVelocity) { return CLayoutStaffRow::LEVEL_LOW + nVelocity * 44; };
    struct Case {
        int x1, y1, x2, y2;
        BOOL bChanged;
        int nA, nB;
    };
    // The cases build on one another, as the events keep their velocities from case to case; the
    // 127 in the last two rows is left from the fourth. In the third the line runs from 60 at 998
    // to 120 at 8998, so the event at 4998 gets 60 + 60 x 4000 / 8000 = 90.
    for (const Case& c : {
             Case{xa, level(40), xb, level(80), TRUE, 40, 80},
             // The same line again changes nothing.
             Case{xa, level(40), xb, level(80), FALSE, 40, 80},
             // Ends in either order; the flag bits of the levels go.
             Case{xb + 4000, level(120) | 0x2F000000, xa, level(60), TRUE, 60, 90},
             // Beyond the band the level is clamped; the top of the band
             // is the highest MIDI velocity.
             Case{xa, level(200), xb, level(-20), TRUE, 127, 0},
             // Only events between the ends change.
             Case{xa + 1, level(10), xb, level(10), TRUE, 127, 10},
             // A vertical line changes nothing.
             Case{xa, level(10), xa, level(90), FALSE, 127, 10},
         }) {
        EXPECT_EQ(pRow->SetVelocityRamp(nullptr, c.x1, c.y1, c.x2, c.y2), c.bChanged) << c.x1 << " " << c.y1;
        EXPECT_EQ(pA->GetAverageVelocity(), c.nA) << c.x1 << " " << c.y1;
        EXPECT_EQ(pB->GetAverageVelocity(), c.nB) << c.x1 << " " << c.y1;
    }

    CRecordingPaintContext context;
    pRow->RegisterGeometry(context);
    pRow->DrawVelocityOverlay(context);
    // The bars show what the last cases left behind, 127 and 10, and each stands at its point's x
    // and not at the item's edge.
    EXPECT_EQ(context.CallsStartingWith("DrawVelocityBar"),
              (std::vector<std::string>{"DrawVelocityBar " + std::to_string(xa) + " " + std::to_string(level(127)),
                                        "DrawVelocityBar " + std::to_string(xb) + " " + std::to_string(level(10))}));
}

// The rows of a line over systems [nFrom, nTo) of the grid, every staff
// shown; the line lives in the list.
CLayoutLine& LineOver(const TestGrid& grid, CLayoutPools& pools, int nFrom, int nTo,
                      std::vector<std::unique_ptr<CLayoutLine>>& lines)
{
    // The measures are marked as shown before the rows are built, so that the line makes a row for
    // each staff of the grid.
    for (int s = 0; s < grid.manager.GetStaffCount(); ++s)
        for (int k = nFrom; k < nTo; ++k)
            grid.Measure(s, k)->SetShown(nullptr, TRUE);
    // The list owns the lines through pointers, so a returned reference stays valid when a second
    // line is added and the list grows.
    lines.push_back(std::make_unique<CLayoutLine>(pools));
    for (int k = nFrom; k < nTo; ++k)
        lines.back()->AddSystem(grid.System(k));
    lines.back()->BuildRows();
    return *lines.back();
}

// The first row gathers the tempo changes of all the rows of its line. Positions become x in the
// line: 0x4000 gives 5000, and the mark at the start of the second measure gives 10000 + 1000 =
// 11000. The text chunk carries no tempo and adds no point.
TEST(LayoutStaffRowOverlay, TempoPointsGatherEveryRowsTempoChangesInXOrder)
{
    // Measures 10000 wide, their layout box 1000 to 9000.
    TestGrid grid(2, 2);
    auto* pWord = Place<CTempoSymbolChunk>(grid.Measure(0, 0), 0x4000, 50, CTempoSymbolChunk::codeAllegro);
    pWord->ChangeTempoValue(nullptr, 72);
    auto* pMark = Place<CTempoMarkChunk>(grid.Measure(0, 1), 0, 51);
    pMark->SetValues(4, 0, 96, 1);
    auto* pRubato = Place<CTempoRubatoChunk>(grid.Measure(1, 0), 0x4000, 52);
    COpTempoRubatoData::Change(nullptr, pRubato, 60);
    Place<ItemChunk>(grid.Measure(1, 1), 0, 53);
    CLayoutPools pools;
    std::vector<std::unique_ptr<CLayoutLine>> lines;
    CLayoutLine& line = LineOver(grid, pools, 0, 2, lines);
    CLayoutStaffRow* pRow = line.GetRows()[0].get();
    pRow->BuildTempoPoints();
    ASSERT_TRUE(pRow->AreTempoPointsBuilt());

    // Of the two at x 5000 the later one (the rubato mark of the row
    // below) comes first; a rubato mark stands at its deviation, the
    // others in the middle of the band.
    struct Expected {
        const CChunk* pChunk;
        int x;
        int nLevel;
    };
    const Expected expected[] = {{pRubato, 5000, CLayoutStaffRow::TempoToY(60)},
                                 {pWord, 5000, CLayoutStaffRow::TempoToY(0)},
                                 {pMark, 11000, CLayoutStaffRow::TempoToY(0)}};
    ASSERT_EQ(pRow->GetTempoPoints().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const CLayoutPoint* pPoint = pools.tempoPoints.Get(pRow->GetTempoPoints()[i]);
        EXPECT_EQ(pPoint->pChunk, expected[i].pChunk) << i;
        EXPECT_EQ(pPoint->nLeft, expected[i].x) << i;
        EXPECT_EQ(pPoint->nRight, expected[i].x + 5) << i;
        EXPECT_EQ(pPoint->nValue, expected[i].x) << i;
        EXPECT_EQ(pPoint->nTop, expected[i].nLevel) << i;
        // The points name the row that gathered them, even the one whose mark stands in the row
        // below, because it is this row that owns and frees them.
        EXPECT_EQ(pPoint->pRow, pRow) << i;
    }

    // Built again, the old points go back to the pool.
    const int nFree = pools.tempoPoints.GetFreeCount();
    pRow->BuildTempoPoints();
    EXPECT_EQ(pools.tempoPoints.GetFreeCount(), nFree);
    pRow->ClearTempoPoints();
    EXPECT_FALSE(pRow->AreTempoPointsBuilt());
    // Clearing the points also resets the remembered tempo to -1, so a value from the old points
    // is not used again.
    EXPECT_EQ(pRow->GetCachedTempo(), -1);
}

// The curve is a series of level steps joined by upright rules at the tempo changes. The rubato
// mark stands in the ossia row, at x 7000, yet it lowers the curve drawn in the regular row above.
TEST(LayoutStaffRowOverlay, TheTempoCurveStepsThroughThePointsAndRunsOnFromThePreviousLine)
{
    TestGrid grid(2, 2);
    grid.Staff(1)->SetKind(CStaff::kindOssiaBelow);
    auto* pWord = Place<CTempoSymbolChunk>(grid.Measure(0, 0), 0x4000, 50, CTempoSymbolChunk::codeAllegro);
    pWord->ChangeTempoValue(nullptr, 72);
    COpTempoRubatoData::Change(nullptr, Place<CTempoRubatoChunk>(grid.Measure(1, 0), 0x6000, 52), -40);
    Place<CTempoMarkChunk>(grid.Measure(0, 1), 0x4000, 51)->SetValues(4, 0, 96, 1);
    CLayoutPools pools;
    std::vector<std::unique_ptr<CLayoutLine>> lines;
    CLayoutLine& first = LineOver(grid, pools, 0, 1, lines);
    CLayoutLine& second = LineOver(grid, pools, 1, 2, lines);
    const int nMiddle = CLayoutStaffRow::TempoToY(0);
    const int nSlower = CLayoutStaffRow::TempoToY(-40);
    const int nRuleTop = CLayoutStaffRow::TempoToY(100);
    const std::string curve = " 33023";
    const std::string rule = " " + std::to_string(CLayoutStaffRow::LEVEL_LOW) + " " + std::to_string(nRuleTop)
                             + " 32914";
    const std::string label = " " + std::to_string(CLayoutStaffRow::LEVEL_HIGH);

    // The first line: from the middle to the tempo word, which names its
    // tempo, then down to the rubato mark and on to the line's end.
    CRecordingPaintContext context;
    CLayoutStaffRow* pFirstRow = first.GetRows()[0].get();
    pFirstRow->RegisterGeometry(context);
    context.calls.clear();
    // The null stands for a missing previous line, and the curve then starts in the middle of the
    // band. The rule at 5000 has equal ends because the tempo word leaves the level where it was.
    pFirstRow->DrawTempoOverlay(context, first.GetColumns(), nullptr);
    const auto n = [](int v) { return std::to_string(v); };
    EXPECT_EQ(context.calls,
              (std::vector<std::string>{
                  "DrawTempoCurveStep 0 5000 " + n(nMiddle),
                  "DrawOverlayRule 5000 " + n(nMiddle) + " " + n(nMiddle) + curve,
                  "DrawOverlayRule 5000" + rule,
                  "DrawOverlayLabel 5000" + label + " \"BPM=72\"",
                  "DrawTempoCurveStep 5000 7000 " + n(nMiddle),
                  "DrawOverlayRule 7000 " + n(nMiddle) + " " + n(nSlower) + curve,
                  "DrawTempoCurveStep 7000 10000 " + n(nSlower),
              }));

    // The second line goes on at the level the first one ended at; the
    // column's end pad is left free.
    std::vector<tagLayoutColumn> columns = second.GetColumns();
    columns[0].nEndPad = 600;
    CLayoutStaffRow* pSecondRow = second.GetRows()[0].get();
    pSecondRow->RegisterGeometry(context);
    context.calls.clear();
    // The first line's row is handed over as the previous one. It has already been drawn, and the
    // new curve begins at its last level, that of -40, until the mark at 5000 brings it back to
    // the middle.
    pSecondRow->DrawTempoOverlay(context, columns, pFirstRow);
    EXPECT_EQ(context.calls,
              (std::vector<std::string>{
                  "DrawTempoCurveStep 0 5000 " + n(nSlower),
                  "DrawOverlayRule 5000 " + n(nSlower) + " " + n(nMiddle) + curve,
                  "DrawOverlayRule 5000" + rule,
                  "DrawOverlayLabel 5000" + label + " \"BPM=96\"",
                  "DrawTempoCurveStep 5000 9400 " + n(nMiddle),
              }));

    // An ossia row draws no curve.
    context.calls.clear();
    first.GetRows()[1]->DrawTempoOverlay(context, first.GetColumns(), nullptr);
    EXPECT_TRUE(context.calls.empty());
}

// The hairpin starts at x 1000 and ends at 15000 in the row, 14000 in all. An event without a
// velocity of its own gets the value on the straight line from 43 to 102 at its distance from the
// start.
TEST(LayoutStaffRowOverlay, EventsAtTheDefaultVelocityFollowTheHairpinOverThem)
{
    // A crescendo hairpin from the first measure's start to the middle of
    // the second: 9000 in the first measure and 5000 in the second.
    TestGrid grid(1, 2);
    auto* pEarly = layouttest::PlaceItemEvent(grid.Measure(0, 0), 0x4000, 60, {0x8004});
    auto* pLoud = layouttest::PlaceItemEvent(grid.Measure(0, 0), 0x6000, 61, {0x8004});
    auto* pLate = layouttest::PlaceItemEvent(grid.Measure(0, 1), 0x2000, 62, {0x8004});
    auto* pAfter = layouttest::PlaceItemEvent(grid.Measure(0, 1), 0x6000, 63, {0x8004});
    // A velocity set on the event itself takes precedence, so this one must show 100 although it
    // stands under the hairpin.
    pLoud->SetVelocity(nullptr, 100);
    CHairpinChunkData* pHairpin =
        CHairpinChunkData::Create(nullptr, grid.Measure(0, 0), 0, grid.Measure(0, 1), 0x4000, 1);
    ASSERT_NE(pHairpin, nullptr);
    // The ends are given in thousandths of the velocity 85: 500 gives 42.5, rounded to 43, and
    // 1200 gives 102.
    COpDynamicsBeginEndPermill::Change(nullptr, pHairpin, {500, 1200});
    // The hairpin spans two measures and is laid out through one view in each, so the views are
    // rebuilt before the row builds its items.
    pHairpin->RebuildViews();
    ASSERT_EQ(pHairpin->GetBeginVelocity(), 43);
    ASSERT_EQ(pHairpin->GetEndVelocity(), 102);
    CLayoutPools pools;
    const auto pRow = MakeRow(grid, pools, 0);
    pRow->BuildItems({}, FALSE);
    ASSERT_EQ(ItemOf(pHairpin->GetFirstView(), *pRow)->GetLeft(), 1000);
    ASSERT_EQ(ItemOf(pHairpin->GetLastView(), *pRow)->GetLeft(), 10000);

    CRecordingPaintContext context;
    pRow->RegisterGeometry(context);
    context.calls.clear();
    pRow->DrawVelocityOverlay(context);
    // The bar's x is the item's left edge less 2, as for the velocity points, and its level is 44
    // per velocity above the bottom of the band.
    const auto bar = [pRow = pRow.get()](const CChunk* pEvent, int nVelocity) {
        return "DrawVelocityBar " + std::to_string(ItemOf(pEvent, *pRow)->GetLeft() - 2) + " "
               + std::to_string(CLayoutStaffRow::LEVEL_LOW + nVelocity * 44);
    };
    // 4000 and 12000 of the 14000 along the hairpin; an event of its own
    // velocity and one past the hairpin keep theirs.
    EXPECT_EQ(context.calls, (std::vector<std::string>{bar(pEarly, 43 + 59 * 4000 / 14000), bar(pLoud, 100),
                                                       bar(pLate, 43 + 59 * 12000 / 14000), bar(pAfter, 85)}));
}

} // namespace
} // namespace tv
