// The lane view base: its painted grid and ruler, edge drags, zoom by
// wheel and zoom tool, auto-scroll, synchronised scrolling, the plain
// click, timing changes and hostile bar lengths.

#include "MidiLaneTestView.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "MIDI/Editor/MidiRect.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/ToolPaletteState.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

using midieditortest::LaneDocument;
using midieditortest::LaneViewPane;

// A COLORREF keeps red in its lowest byte, then green, then blue, so 0x00FF0000 is pure blue.
// Reading it as 0xRRGGBB would swap red and blue.
QColor ColorOf(COLORREF cr)
{
    return QColor(static_cast<int>(cr & 0xFF), static_cast<int>((cr >> 8) & 0xFF), static_cast<int>((cr >> 16) & 0xFF));
}

// Draws the view through OnDraw into an image of fixed size, so pixels can be compared without a
// window on screen.
QImage Paint(CMidiLaneTestView* pView)
{
    QImage image(600, 500, QImage::Format_RGB32);
    // Starting from magenta makes any spot the view does not paint differ from the white, lane and
    // line colours the tests expect.
    image.fill(Qt::magenta);
    {
        // The inner block ends the device context before the image is handed back and its pixels
        // are read.
        CDC dc(nullptr, new QPainter(&image), nullptr);
        pView->OnDraw(&dc);
    }
    return image;
}

// Pixels darker than mid-grey in the rectangle.
int InkIn(const QImage& image, const CRect& rect)
{
    // The right and bottom edges are left out, as usual for a CRect, so neighbouring rectangles do
    // not count a pixel twice.
    int nInk = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            nInk += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return nInk;
}

class MidiLaneViewTest : public testing::Test {
protected:
    // The document is declared before the pane because the pane is built from it; members are
    // destroyed in reverse order, so the pane also goes first.
    LaneDocument doc;
    LaneViewPane pane{doc, doc.track};

    // A press, a move and a release of the left button, with the hit test
    // of the first point before it.
    void Drag(CPoint from, CPoint to)
    {
        pane->OnMouseMove(0, from);
        // OnSetCursor is given no point, so the move before it supplies one. The edge found here
        // decides whether the press starts an edge drag.
        pane->OnSetCursor(pane.pView, HTCLIENT, 0);
        pane->OnLButtonDown(MK_LBUTTON, from);
        pane->OnMouseMove(MK_LBUTTON, to);
        // Released with no button flag, since the left button is no longer down.
        pane->OnLButtonUp(0, to);
    }
};

// The first bar is played twice, so two bars give three rectangles in each row. Rectangles are in
// ticks across and in units of 128 per row down, before any scaling.
TEST_F(MidiLaneViewTest, ARepeatedBarGivesOneRectanglePerRepeatInEveryRow)
{
    for (int nRow = 0; nRow < CMidiLaneTestView::ROWS; ++nRow) {
        const auto& rects = pane->GetRowRects(nRow);
        ASSERT_EQ(rects.size(), 3u) << nRow;
        EXPECT_EQ(CRect(*rects[0]), CRect(0, nRow * 128, 480, nRow * 128 + 128));
        EXPECT_EQ(CRect(*rects[1]), CRect(480, nRow * 128, 960, nRow * 128 + 128));
        EXPECT_EQ(CRect(*rects[2]), CRect(960, nRow * 128, 1440, nRow * 128 + 128));
        EXPECT_EQ(rects[0]->GetMeasure(), rects[1]->GetMeasure()) << "both repeats show the bar's measure";
    }
    // Below the ruler's 20 pixels, 33 pixels at scale 0.25 are 132 units, just past the first
    // row's 128. The next probe, 200 pixels or 800 units, is beyond the three rows, which end at
    // 384.
    EXPECT_EQ(pane->RowFromY(20 + 33), 1) << "row 1 spans units 128 to 256";
    EXPECT_EQ(pane->RowFromY(20 + 200), -1) << "below the rows";
}

// Positions follow from header width + ticks x scale: at 0.175 the beat at 120 is 21 pixels in and
// the bar at 480 is 84 in, after a header of 50.
TEST_F(MidiLaneViewTest, GridAndRulerArePaintedAtTheComputedPositionsAtEachScale)
{
    const struct {
        double dScaleX;
        int nBeatX;   // window x of the first beat line, 120 ticks in
        int nBarX;    // window x of the first bar line, 480 ticks in
    } cases[] = {{0.175, 50 + 21, 50 + 84}, {0.5, 50 + 60, 50 + 240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dScaleX);
        pane->SetScales(c.dScaleX, 0.25);
        const QImage image = Paint(pane.pView);
        // Rows of 128 units at 0.25 are 32 px; probes between row lines.
        EXPECT_EQ(QColor(image.pixel(c.nBeatX, 40)), ColorOf(CMidiViewBase::BEAT_LINE_COLOR));
        EXPECT_EQ(QColor(image.pixel(c.nBarX, 40)), ColorOf(CMidiViewBase::BAR_LINE_COLOR));
        EXPECT_EQ(QColor(image.pixel(c.nBeatX + 5, 40)), ColorOf(CMidiViewBase::LANE_COLOR));
        // The three rows end at y 20 + 96 = 116; the probe is 20 pixels further down.
        EXPECT_EQ(QColor(image.pixel(c.nBeatX + 5, 20 + 96 + 20)), QColor(Qt::white)) << "below the rows";
        // Each bar rectangle, the repeat too, has its number in the ruler,
        // and the ruler goes on past the part.
        const int nBarWidth = c.nBarX - 50;
        for (int i = 0; i < 4; ++i) {
            // Inset by 3 pixels on both sides, so the bar lines are not counted as ink of the
            // number.
            const CRect rectNumber(50 + i * nBarWidth + 3, 2, 50 + (i + 1) * nBarWidth - 3, 18);
            // At scale 0.5 a bar is 240 pixels wide and the third cell would end at 767, outside
            // the image, so just two cells are probed. At 0.175 all four fit, the fourth lying
            // past the part's last rectangle.
            if (rectNumber.right < 600) {
                EXPECT_GT(InkIn(image, rectNumber), 5) << "number " << i + 1;
            }
        }
    }
}

// Without bars there are no rectangles to take positions from, and painting must still finish with
// an empty ruler and white ground.
TEST_F(MidiLaneViewTest, APartWithoutBarsDrawsOnlyTheHeaders)
{
    LaneDocument empty;
    // The last bar is removed before the first, and the view is created after that, so it starts
    // from a part with no bars.
    empty.midi.GetPart(0)->RemoveBar(empty.midi.GetPart(0)->GetLastSystem(), TRUE);
    empty.midi.GetPart(0)->RemoveBar(empty.midi.GetPart(0)->GetFirstSystem(), TRUE);
    LaneViewPane bare(empty, empty.track);
    EXPECT_TRUE(bare->GetRowRects(0).empty());
    const QImage image = Paint(bare.pView);
    // Starts at x 52, just right of the header, so the header's own drawing is not counted.
    EXPECT_EQ(InkIn(image, CRect(52, 2, 600, 18)), 0) << "no numbers";
    EXPECT_EQ(QColor(image.pixel(300, 200)), QColor(Qt::white));
}

TEST_F(MidiLaneViewTest, EdgeDragsResizeRulerHeaderRowsAndBars)
{
    // Hits span from two pixels before an edge to one after it.
    const struct {
        const char* pszWhat;
        CPoint from;
        CSize drag;
        int nRuler;
        int nHeader;
        double dScaleX;
        double dScaleY;
    } cases[] = {
        {"ruler edge", CPoint(20, 19), CSize(0, 10), 30, 50, 0.175, 0.25},
        {"ruler edge below its least", CPoint(20, 21), CSize(0, -40), 5, 50, 0.175, 0.25},
        {"header edge", CPoint(48, 10), CSize(20, 0), 20, 70, 0.175, 0.25},
        {"third row's edge", CPoint(10, 20 + 96 - 2), CSize(0, 30), 20, 50, 0.175, 0.25 * (128 + 120 / 3) / 128.0},
        {"first bar's end", CPoint(50 + 84 + 1, 10), CSize(84, 0), 20, 50, 168 / 480.0, 0.25},
    };
    // A ruler dragged to 20 - 40 stops at 5. The third row's edge moves by 30 pixels, or 120
    // units, shared by the three rows above it: 40 each, so the scale grows by 168 / 128. The
    // bar's end goes from 84 to 168 pixels for 480 ticks, a scale of 0.35.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Each case starts from a new view, because a drag leaves its sizes and scales behind.
        LaneDocument fresh;
        LaneViewPane view(fresh, fresh.track);
        view->OnMouseMove(0, c.from);
        view->OnSetCursor(view.pView, HTCLIENT, 0);
        // The press depends on this hit; checking it first tells a missed edge apart from a wrong
        // resize.
        EXPECT_TRUE(view->GetRowEdge() >= 0 || view->GetBarEdge() >= 0);
        const CPoint to(c.from.x + c.drag.cx, c.from.y + c.drag.cy);
        view->OnLButtonDown(MK_LBUTTON, c.from);
        EXPECT_TRUE(view->IsTracking());
        view->OnMouseMove(MK_LBUTTON, to);
        view->OnLButtonUp(0, to);
        EXPECT_FALSE(view->IsTracking());
        EXPECT_EQ(view->GetRulerHeight(), c.nRuler);
        EXPECT_EQ(view->GetHeaderWidth(), c.nHeader);
        EXPECT_DOUBLE_EQ(view->GetScaleX(), c.dScaleX);
        EXPECT_DOUBLE_EQ(view->GetScaleY(), c.dScaleY);
    }
}

// One wheel notch of 120 doubles or halves both scales, and each axis is held at its own limit.
TEST_F(MidiLaneViewTest, CtrlWheelZoomsByTwoUpToTheLimitsAndRecentres)
{
    pane->SetScales(200, 0.25);
    pane->OnMouseWheel(MK_CONTROL, 120, CPoint(300, 300));
    EXPECT_DOUBLE_EQ(pane->GetScaleX(), 400);
    EXPECT_DOUBLE_EQ(pane->GetScaleY(), 0.5);
    pane->OnMouseWheel(MK_CONTROL, 120, CPoint(300, 300));
    EXPECT_DOUBLE_EQ(pane->GetScaleX(), 400) << "the greatest scale holds";

    pane->SetScales(0.02, 0.25);
    pane->OnMouseWheel(MK_CONTROL, -120, CPoint(300, 300));
    EXPECT_DOUBLE_EQ(pane->GetScaleX(), 0.01);
    pane->OnMouseWheel(MK_CONTROL, -120, CPoint(300, 300));
    EXPECT_DOUBLE_EQ(pane->GetScaleX(), 0.01) << "the least scale holds";
    // Halved twice, 0.25 would be 0.0625; it is held at 0.1, while the horizontal scale goes down
    // to 0.01.
    EXPECT_DOUBLE_EQ(pane->GetScaleY(), 0.1);
}

TEST_F(MidiLaneViewTest, ZoomAtBringsTheTickUnderThePointToTheCentreOfTheRows)
{
    // Tick 1200 lies at x 50 + 1200 x 0.175 = 260; at scale 2 it comes to
    // the centre of the rows.
    pane->ZoomAt(2.0, 0.25, CPoint(260, 60));
    // Read after the zoom, because scroll bars brought in by the larger scale take space from the
    // client area.
    CRect rectClient;
    pane->GetClientRect(&rectClient);
    // The rows lie between the header's 50 pixels and the right edge, so their centre is halfway
    // between those two, not half the client width.
    EXPECT_EQ(pane->UnitsToDevicePoint(1200, 0).x, (50 + rectClient.right) / 2);
}

// The zoom tool's mode, restored afterwards.
class MidiLaneZoomToolTest : public MidiLaneViewTest {
protected:
    // The flags are saved before the body switches the tool; the palette state is shared, so other
    // tests would otherwise run with the zoom tool on.
    MidiLaneZoomToolTest() : m_dwModes(GetToolPaletteState().GetModeFlags())
    {
        // The mask limits the change to the mode bits; the other flags keep their values.
        GetToolPaletteState().SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_ZOOM);
    }
    // The full mask writes every bit back, so flags changed during the test are restored too.
    ~MidiLaneZoomToolTest() override { GetToolPaletteState().SetModeFlags(0xFFFFFFFF, m_dwModes); }

private:
    DWORD m_dwModes;
};

// A band up to 5 pixels counts as a click and zooms by 1.5; from 6 pixels on the band itself is
// fitted to the rows area.
TEST_F(MidiLaneZoomToolTest, ABandOfFivePixelsZoomsInAndALargerOneZoomsToTheBand)
{
    Drag(CPoint(200, 50), CPoint(205, 55));
    EXPECT_DOUBLE_EQ(pane->GetScaleX(), 0.175 * 1.5);
    EXPECT_DOUBLE_EQ(pane->GetScaleY(), 0.25 * 1.5);

    // A second view at the default scales, since the first one has already been zoomed.
    LaneDocument fresh;
    LaneViewPane view(fresh, fresh.track);
    // The client area before the zoom brings the scroll bars.
    CRect rectClient;
    view->GetClientRect(&rectClient);
    view->OnLButtonDown(MK_LBUTTON, CPoint(200, 50));
    view->OnMouseMove(MK_LBUTTON, CPoint(206, 56));
    view->OnLButtonUp(0, CPoint(206, 56));
    // 6 px are 34 ticks (truncated) and 24 row units: the rows area shows
    // that much.
    const CRect rectModel = CRect(CPoint(int((200 - 50) / 0.175), int(30 / 0.25)),
                                  CPoint(int((206 - 50) / 0.175), int(36 / 0.25)));
    // The band runs from tick 857 to 891 and from unit 120 to 144. The scale is the room beside
    // the header divided by 34 ticks, and below the ruler divided by 24 units.
    EXPECT_DOUBLE_EQ(view->GetScaleX(), (rectClient.Width() - 50.0) / rectModel.Width());
    EXPECT_DOUBLE_EQ(view->GetScaleY(), (rectClient.Height() - 20.0) / rectModel.Height());
}

// A right click divides both scales by 1.5. The click in the ruler then multiplies the horizontal
// one by 1.5, back to 0.175, and leaves the vertical one reduced.
TEST_F(MidiLaneZoomToolTest, ARightClickZoomsOutAndTheRulerKeepsTheVerticalScale)
{
    pane->OnRButtonUp(0, CPoint(300, 100));
    EXPECT_DOUBLE_EQ(pane->GetScaleX(), 0.175 / 1.5);
    EXPECT_DOUBLE_EQ(pane->GetScaleY(), 0.25 / 1.5);
    Drag(CPoint(300, 10), CPoint(300, 10));
    EXPECT_DOUBLE_EQ(pane->GetScaleX(), 0.175);
    EXPECT_DOUBLE_EQ(pane->GetScaleY(), 0.25 / 1.5) << "a click in the ruler";
}

// The scroll step is half the distance past the rows' edge, cut to what is left of the scroll
// range.
TEST_F(MidiLaneViewTest, AutoScrollTakesHalfTheOvershootOnOneAxisWithinTheScrollRange)
{
    // At one pixel per tick the part is 1440 pixels wide, which gives a horizontal range to scroll
    // in.
    pane->SetScales(1.0, 0.25);
    pane->ScrollToPosition(CPoint(10, 0));
    ASSERT_EQ(pane->GetScrollPosition().x, 10);
    EXPECT_EQ(pane->GetAutoScrollDelta(CPoint(300, 100)), CSize(0, 0)) << "inside the rows";
    // x 40 is 10 pixels left of the header's edge at 50, so the step is -5.
    EXPECT_EQ(pane->GetAutoScrollDelta(CPoint(40, 100)), CSize(-5, 0));
    // 150 pixels past the edge would give -75, but the view is scrolled by just 10.
    EXPECT_EQ(pane->GetAutoScrollDelta(CPoint(-100, 100)), CSize(-10, 0)) << "no further than the start";
    CRect rectClient;
    pane->GetClientRect(&rectClient);
    // Half of 11, truncated to 5. Near the end, below, the same point gives 2, because that is all
    // the range has left.
    EXPECT_EQ(pane->GetAutoScrollDelta(CPoint(rectClient.right + 11, 100)), CSize(5, 0));
    pane->ScrollToPosition(CPoint(pane->GetScrollLimit(SB_HORZ) - 2, 0));
    EXPECT_EQ(pane->GetAutoScrollDelta(CPoint(rectClient.right + 11, 100)), CSize(2, 0)) << "no further than the end";
    pane->ScrollToPosition(CPoint(10, 0));
    EXPECT_EQ(pane->GetAutoScrollDelta(CPoint(300, 600)), CSize(0, 0)) << "the rows fit: no vertical range";

    // A rubber band dragged far left of the header scrolls by 10 at most.
    pane->OnLButtonDown(MK_LBUTTON, CPoint(300, 60));
    pane->OnMouseMove(MK_LBUTTON, CPoint(-100, 60));
    // The drag handler applies the same limit: from position 10 the view goes to 0 and no further.
    EXPECT_EQ(pane->GetScrollPosition().x, 0);
    pane->OnLButtonUp(0, CPoint(-100, 60));
}

// A press and release at one point clears the marks and sets the cursor at the nearest snap
// position.
TEST_F(MidiLaneViewTest, APlainClickUnmarksEverythingAndPlacesTheSnappedCursor)
{
    doc.midi.MarkAll(TRUE);
    doc.midi.SetSnap(CMidi::snapQuarter);
    ASSERT_EQ(doc.midi.GetSnapTicks(), 120);
    // Earlier hints are dropped, so the last one recorded comes from the click.
    doc.hints.clear();
    // x 50 + 400 x 0.175 = 120 is tick 400, nearest quarter 360.
    Drag(CPoint(120, 60), CPoint(120, 60));
    // 400 / 120 is about 3.3, so the nearest grid line is 3 x 120 = 360.
    EXPECT_EQ(doc.midi.GetCursorTick(), 360);
    EXPECT_FALSE(doc.midi.GetPart(0)->IsMarked());
    ASSERT_FALSE(doc.hints.empty());
    EXPECT_EQ(doc.hints.back().first, 12) << "the other MIDI views hear of the cursor";
}

TEST_F(MidiLaneViewTest, ARubberBandMarksTheNotesItMeetsAndPutsTheCursorAtTheEarliest)
{
    CMidiNote* pFirst = doc.AddNote(1000, 62, 60);
    CMidiNote* pSecond = doc.AddNote(1100, 64, 60);
    CMidiNote* pMissed = doc.AddNote(1300, 65, 60);
    // Without a snap grid the cursor can stand on the exact tick of the earliest note.
    doc.midi.SetSnap(CMidi::snapNone);
    // The notes are newer than the view, so it is told to update before the band is drawn.
    pane->OnUpdate(nullptr, 0, nullptr);
    // Items of ticks 1000 and 1100 begin at x 225 and 242, and span units
    // 32 to 96 of each row (y 28 to 44 in the first); 1300 is at x 277.
    Drag(CPoint(230, 25), CPoint(250, 30));
    // This item begins at x 225, left of the band's start at 230: touching the band is enough, a
    // note need not lie inside it.
    EXPECT_TRUE(pFirst->IsMarked());
    EXPECT_TRUE(pSecond->IsMarked());
    EXPECT_FALSE(pMissed->IsMarked());
    // The cursor goes to the first marked note, not to the band's left edge, which would be about
    // tick 1028.
    EXPECT_EQ(doc.midi.GetCursorTick(), 1000);
}

// Two views of one part at different scales: the shared place is a tick, so the pixel positions
// differ.
TEST(MidiLaneViewSync, ScrollingOneLaneViewScrollsTheOthersOfThePartWhileSynchronised)
{
    // The settings in force are replaced by a local object that holds just the synchronise switch,
    // initially off, and are put back at the end.
    IPropertiesOwner* pPrevious = GetSettings();
    IPropertiesOwner settings;
    settings.CreateInternalSet(false);
    auto pSynchronize = std::make_unique<CPropertyItem_bool>(PROPERTY_MIDI_SYNCHRONIZE);
    pSynchronize->Init(false, false);
    settings.GetInternalSet()->AddItem(std::move(pSynchronize));
    SetSettings(&settings);
    {
        // The document and views live in an inner block, so they are gone before the local
        // settings are taken out of use.
        LaneDocument doc;
        LaneViewPane first(doc, doc.track);
        LaneViewPane second(doc, doc.track);
        first->SetScales(2.0, 0.25);
        second->SetScales(1.0, 0.25);

        // Scrolls with the switch off first, so a view that always followed would be caught.
        first->OnHScroll(SB_THUMBTRACK, 200, nullptr);
        EXPECT_EQ(second->GetScrollPosition().x, 0) << "not synchronised";

        settings.SetBool(PROPERTY_MIDI_SYNCHRONIZE, TRUE);
        first->OnHScroll(SB_THUMBTRACK, 400, nullptr);
        ASSERT_EQ(first->GetScrollPosition().x, 400);
        // 400 pixels at scale 2 are 200 ticks, which at scale 1 are 200 pixels.
        EXPECT_EQ(second->GetScrollPosition().x, 200) << "tick 400 at its scale";
    }
    SetSettings(pPrevious);
}

// The step's id decides what the tick means for a note from 960 to 1020: its new start with the
// end fixed, its new end, or a new place with the length kept.
TEST(MidiLaneViewTiming, StartDurationAndMoveStepsChangeTheNoteAsNamed)
{
    const struct {
        UINT nStep;
        int nTick;
        BOOL bChanged;
        int nStart;
        int nLength;
    } cases[] = {
        {IDS_CHANGE_NOTE_START_TIME, 900, TRUE, 900, 120},   // the end stays at 1020
        {IDS_CHANGE_NOTE_START_TIME, 1020, FALSE, 960, 60},  // no note would be left
        {IDS_CHANGE_NOTE_DURATION, 1080, TRUE, 960, 120},
        {IDS_MOVE_NOTE_PITCH_TIME, 1200, TRUE, 1200, 60},
        {IDS_MOVE_NOTE_PITCH_TIME, 960, FALSE, 960, 60},
        {IDS_CHANGE_KEY_SIGNATURE, 1200, FALSE, 960, 60},
    };
    // A start of 900 gives 1020 - 900 = 120 ticks, and an end of 1080 also gives 120. The refused
    // cases, a start on the note's own end, a move to where it already is and a step that is not
    // about timing, return FALSE and leave 960 and 60.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nStep);
        // A new document per case, so each starts from the unchanged note.
        midieditortest::TwoPartDocument doc;
        LaneViewPane view(doc, doc.Track());
        doc.manager.BeginOperation(c.nStep);
        EXPECT_EQ(view->ChangeEventTiming(doc.single, c.nStep, c.nTick), c.bChanged);
        doc.manager.EndOperation();
        EXPECT_EQ(doc.single->GetAbsoluteWrittenTime(), c.nStart);
        EXPECT_EQ(doc.single->GetTotalDuration(CMidiTrackEvent::timeWritten), c.nLength);
    }
}

// Beats and bars of 0 ticks do not advance a loop that steps by their length, so painting and hit
// tests are run over them at several scales.
TEST(MidiLaneViewHostile, TinyDivisionsPaintAndHitTestInBoundedTime)
{
    LaneDocument doc;
    // Division 1: 4/4 bars of 4 ticks; a 3/8 bar has beats of 0 ticks and
    // a 1/8 bar is 0 ticks long.
    doc.midi.SetDivisionValue(1);
    CMidiPart* pPart = doc.midi.GetPart(0);
    // At one tick per quarter an eighth is half a tick, cut to 0, which makes both added meters
    // reach the zero-length cases.
    midi_test::AddBars(*pPart, {{CMidiMeter{3, 8}, 1}, {CMidiMeter{1, 8}, 1}});
    // Division and bars have both changed, so the start ticks are recomputed from the first bar
    // before a view reads them.
    pPart->RecomputeStartTicks(0);
    LaneViewPane view(doc, doc.track);
    QElapsedTimer timer;
    timer.start();
    // The least and greatest scales the wheel allows, with the default between them.
    for (const double dScale : {0.01, 0.175, 400.0}) {
        view->SetScales(dScale, 0.25);
        Paint(view.pView);
        // Moves over the ruler in steps of 3 pixels, so bar ends across the whole width come under
        // the hit test.
        for (int x = 0; x < 600; x += 3) {
            view->OnMouseMove(0, CPoint(x, 10));
            view->OnSetCursor(view.pView, HTCLIENT, 0);
        }
    }
    // In milliseconds, for the three scales together.
    EXPECT_LT(timer.elapsed(), 5000);
}

// A bar drag works out the scale as the new width divided by the bar's end tick. Here that tick is
// 0, so there is nothing to divide by and the scale has to stay as it was.
TEST(MidiLaneViewHostile, DraggingTheEndOfABarEndingAtTickZeroKeepsTheScale)
{
    LaneDocument doc;
    doc.midi.SetDivisionValue(1);
    CMidiSystem* pFirst = doc.midi.GetPart(0)->GetFirstSystem();
    pFirst->SetTimeSignature(CMidiMeter{1, 8});
    // A single pass gives a single rectangle, so the edge tried is the end of a bar that both
    // starts and ends at tick 0.
    pFirst->SetRepeatCount(1);
    doc.midi.GetPart(0)->RecomputeStartTicks(0);
    LaneViewPane view(doc, doc.track);
    ASSERT_EQ(view->GetRowRects(0).front()->right, 0);
    view->OnMouseMove(0, CPoint(50, 10));
    view->OnSetCursor(view.pView, HTCLIENT, 0);
    // x 50 is also where the header ends, so this makes sure the press below takes hold of the
    // bar's end.
    ASSERT_EQ(view->GetBarEdge(), 1);
    view->OnLButtonDown(MK_LBUTTON, CPoint(50, 10));
    view->OnMouseMove(MK_LBUTTON, CPoint(90, 10));
    view->OnLButtonUp(0, CPoint(90, 10));
    // The pointer moved 40 pixels, which for a bar with a length would have changed the scale.
    EXPECT_DOUBLE_EQ(view->GetScaleX(), CMidiViewBase::DEFAULT_SCALE_X);
}

} // namespace
} // namespace tv
