/*
 * Checks the marks that an editing view draws into a separate overlay image: the insertion cursor
 * under the pointer and the highlight on a picked object. A fixture opens a score file into a
 * real, shown pane; the tests then drive the view or its context and count or compare pixels of
 * the overlay, of the window or of a private image. Points go from score units and staff steps to
 * device pixels of the page plane, and from there to client pixels by adding the ruler margin.
 * Tools, modes and settings outlive a single test, so scope members put them back. Other tests
 * draw nothing themselves and check which staff row a click makes current and which rows count as
 * active.
 */
#include "Score/View/Tonvia4View.h"

#include "../ScorePageTestSupport.h"
#include "FixtureScoreDocument.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/Wnd.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/InsertionCursor.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Score.h"
#include "Score/StemChunk.h"
#include "Score/ToolPaletteState.h"
#include "Settings/PropertiesOwner.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <memory>

namespace tv {
namespace {

// The palette's tools and modes as the test found them.
class OverlayToolScope {
public:
    // ToolFlagTable gives a reference to the live table, so the table is copied here before a test
    // changes it.
    OverlayToolScope() : m_table(ToolFlagTable()), m_dwModes(GetToolPaletteState().GetModeFlags()) {}
    ~OverlayToolScope()
    {
        ToolFlagTable() = m_table;
        // The all-ones mask covers every mode bit, so a mode that a test switched on and the saved
        // value lacks is switched off again.
        GetToolPaletteState().SetModeFlags(~DWORD{0}, m_dwModes);
    }
    // A copy would put the palette back a second time, at whatever moment it died.
    OverlayToolScope(const OverlayToolScope&) = delete;
    OverlayToolScope& operator=(const OverlayToolScope&) = delete;

private:
    std::array<BYTE, 179> m_table;
    DWORD m_dwModes;
};

// Only this tool selected (0 for none), in these modes.
void UseTool(int nTool, DWORD dwModes)
{
    CToolPaletteState& tools = GetToolPaletteState();
    // Clearing comes first, so that a tool left by the previous case does not stay selected beside
    // the new one.
    tools.ClearToolSelection(TRUE);
    if (nTool != 0)
        tools.SelectTool(nTool);
    tools.SetModeFlags(~DWORD{0}, dwModes);
}

// The overlay's raw pixel: a mark drawn in the exclusive-or mode keeps
// alpha 0 and holds its colour.
QRgb RawPixel(const QImage& overlay, int x, int y)
{
    // Read straight from the scan line, because a conversion from premultiplied to plain colour
    // would turn a pixel of alpha 0 into 0 and lose the mark. It needs a 32-bit image and a point
    // inside it.
    return reinterpret_cast<const QRgb*>(overlay.constScanLine(y))[x];
}

// Overlay pixels that hold a mark inside the box (client pixels).
int MarkedPixels(const QImage& overlay, const CRect& box)
{
    int n = 0;
    // The box may hang over the image's edge, so it is cut to the image first: left -10 and right
    // 30 become 0 and 30. Right and bottom are exclusive. A box wholly outside leaves an empty
    // range, and the count is 0.
    const CRect inside(std::max(0, static_cast<int>(box.left)), std::max(0, static_cast<int>(box.top)),
                       std::min(overlay.width(), static_cast<int>(box.right)),
                       std::min(overlay.height(), static_cast<int>(box.bottom)));
    for (int y = inside.top; y < inside.bottom; ++y) {
        for (int x = inside.left; x < inside.right; ++x)
            n += RawPixel(overlay, x, y) != 0 ? 1 : 0;
    }
    return n;
}

// A fixture score opened into a shown score pane of 1200 x 1000 pixels at
// zoom 2 with a white page, the pointer nowhere yet.
class EditingOverlayTest : public testing::Test {
protected:
    explicit EditingOverlayTest(const char* pszFile = "score_v586.zuz") : document(pszFile)
    {
        // Page and highlight colours are fixed before the view exists, so its first paint already
        // uses them.
        settings.SetDword(PAGE_COLOR_PROPERTY, 0xFFFFFF);
        const size_t nHighlighted = static_cast<size_t>(CPaintContext::ROLE_HIGHLIGHTED);
        // Red and blue are both 0 in this green, so the number reads the same in either byte
        // order. The highlight test compares it directly with a pixel of a QImage.
        settings.SetDword(CPaintContext::ROLE_PROPERTIES[nHighlighted], 0x00CC00);
        pSplitter->resize(1200, 1000);
        parent.Attach(pSplitter.get());
        pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 1000), &parent, 0xE900, nullptr);
        pView->m_hWnd->resize(1200, 1000);
        pView->SetPaneRole(1, 1);
        document.AddView(pView.get());
        pView->OnInitialUpdate();
        pView->SetZoom(2.0);
        pSplitter->show();
        Settle();
    }
    // The view goes first, while the splitter, the parent window and the document that it was
    // given still exist.
    ~EditingOverlayTest() override { pView.reset(); }

    // Handling one event can post another, as showing a window leads to a paint, so a single pass
    // may leave work behind. Call it before reading the window with Shown, or the pixels may be
    // older than the last change.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    CScoreContext& Context() const { return *pView->GetContext(); }
    CPaintContext& Paint() const { return Context().GetPaintContext(); }
    const QImage& Overlay() const { return *pView->GetEditingOverlay(); }
    // The view's window has to be a scroll area, else the cast gives null. Client pixels in these
    // tests are pixels of this viewport.
    QWidget* Viewport() const { return qobject_cast<QAbstractScrollArea*>(pView->m_hWnd)->viewport(); }
    // What the window shows of the pane, and a fresh paint of it.
    QImage Shown() const
    {
        // grabWindow counts from the corner of the top-level window, so the viewport's origin is
        // mapped there first. This reads the pixels already on show and paints nothing, so a stale
        // area stays visible in the result.
        QWidget* pViewport = Viewport();
        const QPoint ptInWindow = pViewport->mapTo(pViewport->window(), QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(pViewport->window()->winId(), ptInWindow.x(), ptInWindow.y(), pViewport->width(),
                         pViewport->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // grab renders the widget again instead of reading the screen. The format is the one Shown
    // uses, so the two images can be compared with ==.
    QImage Fresh() const { return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // A full repaint: the overlay is drawn anew from the context's state.
    void Repaint() const { Fresh(); }

    // The first row of the current page, current in the paint context.
    const CLayoutStaffRow& FirstRow() const
    {
        // The page must have a line with at least one row. Besides returning the row, this makes
        // it current in the paint context, where later step conversions look for it.
        const CLayoutStaffRow* pRow = Context().GetCurrentPage()->GetFirstLine()->GetRows().front().get();
        Paint().SetCurrentStaff(pRow);
        return *pRow;
    }
    // Device point of the page plane at the row's score x and staff step.
    CPoint PagePoint(const CLayoutStaffRow& row, int xInRow, int nStep) const
    {
        // StepToY measures from the current staff, so the row is made current before the step is
        // converted. The result is in the page plane and needs ToClient before it can index the
        // overlay.
        Paint().SetCurrentStaff(&row);
        return CPoint(Paint().ToDevice(row.GetLeft() + xInRow), Paint().StepToY(nStep));
    }
    // The row's score x that the device x of the page plane shows.
    int XInRowAt(const CLayoutStaffRow& row, int xDevice) const
    {
        // Undoes score x * zoom / 100 and then takes off the row's left edge. The cast drops the
        // fraction, so turning the result back into a device x can land a little left of xDevice.
        return static_cast<int>(xDevice * 100 / Paint().GetZoom()) - row.GetLeft();
    }
    static CPoint ToClient(CPoint ptPage)
    {
        // The page plane starts below and right of the rulers, by the same margin on both axes. No
        // scroll offset enters, so this holds for an unscrolled pane.
        return CPoint(ptPage.x + CTonvia4View::RULER_MARGIN, ptPage.y + CTonvia4View::RULER_MARGIN);
    }
    // The first stem item of the row and the device point of its first head.
    const CDisplayItem* FirstStemItem(const CLayoutStaffRow& row, CPoint& ptHead) const
    {
        // The row holds indexes into the item pool, and an index may give no item. Stems without
        // heads and items flagged with zones are passed over too. When nothing fits, the result is
        // null and ptHead keeps its old value.
        for (const int nItem : row.GetItems()) {
            const CDisplayItem* pItem = row.GetPools().items.Get(nItem);
            const auto* pStem = pItem != nullptr ? TagCast<CStemChunk>(pItem->GetChunk()) : nullptr;
            if (pStem == nullptr || pStem->GetHeadCount() == 0 || (pItem->GetFlags() & CDisplayItem::flagZones) != 0)
                continue;
            // Item edges count from the row's left edge, which is what PagePoint expects; it adds
            // the row's own left.
            const int xMiddle = (pItem->GetLeft() + pItem->GetRight()) / 2;
            ptHead = PagePoint(row, xMiddle, pStem->GetHead(0)->GetPitchPosition());
            return pItem;
        }
        return nullptr;
    }

    static constexpr UINT PAGE_COLOR_PROPERTY = 1566;
    // Members die in reverse order, so settings and tools, declared first, are put back after the
    // view and the document are gone.
    page_test::SettingsScope settings;
    OverlayToolScope tools;
    viewtest::FixtureScoreDocument document;
    std::unique_ptr<QSplitter> pSplitter = std::make_unique<QSplitter>();
    CWnd parent;
    std::unique_ptr<CTonvia4View> pView = std::make_unique<CTonvia4View>();
};

TEST_F(EditingOverlayTest, TheCursorShowsOnlyWhileANoteToolInsertsAtAPointInsideTheView)
{
    ASSERT_TRUE(document.bLoaded);
    const CLayoutStaffRow& row = FirstRow();
    const int xInRow = XInRowAt(row, 800);
    const CPoint ptInside = PagePoint(row, xInRow, CPaintContext::MIDDLE_LINE_STEP);
    // The first three cases differ in nothing but the note tool and must show the cursor. Each
    // later case changes the tool, the mode or the point, one at a time, so a failure names the
    // condition that was missed.
    const struct {
        const char* pszCase;
        int nTool;
        DWORD dwModes;
        CPoint ptDevice;
        bool bShown;
    } cases[] = {
        {"quarter note inserting", TOOL_NOTE_QUARTER, CToolPaletteState::MODE_INSERT, ptInside, true},
        {"breve inserting", TOOL_NOTE_BREVE, CToolPaletteState::MODE_INSERT, ptInside, true},
        {"128th note inserting", TOOL_NOTE_128TH, CToolPaletteState::MODE_INSERT, ptInside, true},
        {"Cluster without an object", TOOL_CLUSTER, CToolPaletteState::MODE_INSERT, ptInside, false},
        {"Sharp is no note tool", TOOL_SHARP, CToolPaletteState::MODE_INSERT, ptInside, false},
        {"no tool", 0, CToolPaletteState::MODE_INSERT, ptInside, false},
        {"quarter note selecting", TOOL_NOTE_QUARTER, CToolPaletteState::MODE_SELECT, ptInside, false},
        {"quarter note deleting", TOOL_NOTE_QUARTER, CToolPaletteState::MODE_DELETE, ptInside, false},
        {"left of the view", TOOL_NOTE_QUARTER, CToolPaletteState::MODE_INSERT, CPoint(-3, ptInside.y), false},
        {"above the view", TOOL_NOTE_QUARTER, CToolPaletteState::MODE_INSERT, CPoint(ptInside.x, -1), false},
        {"right of the row", TOOL_NOTE_QUARTER, CToolPaletteState::MODE_INSERT,
         CPoint(Paint().ToDevice(row.GetExtentRight() + 400), ptInside.y), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        UseTool(c.nTool, c.dwModes);
        // An object left current would pull the cursor to its own edge, so every case starts
        // without one.
        Context().DropCurrentObject();
        Repaint();
        // The overlay must start empty, or the ink counted below could belong to the cursor of the
        // case before.
        ASSERT_EQ(MarkedPixels(Overlay(), CRect(0, 0, Overlay().width(), Overlay().height())), 0);
        Context().TrackInsertionCursor(c.ptDevice);
        const CInsertionCursor& cursor = Context().GetInsertionCursor();
        EXPECT_EQ(cursor.IsVisible() != FALSE, c.bShown);
        // The inspected place is ptInside in every case, also where the pointer was put outside
        // the view.
        const CPoint ptClient = ToClient(ptInside);
        const CRect around(ptClient.x - 20, ptClient.y - 20, ptClient.x + 20, ptClient.y + 20);
        const int nInk = MarkedPixels(Overlay(), around);
        EXPECT_EQ(nInk > 0, c.bShown) << nInk;
        if (c.bShown) {
            // A grey head at the pointer's step, in the exclusive-or colour.
            EXPECT_EQ(cursor.GetStep(), CPaintContext::MIDDLE_LINE_STEP | CPaintContext::STEP_CURRENT_STAFF);
            // The pixel half a staff space left of the pointer lies on the head. The overlay was 0
            // there, and exclusive-or with 0 gives the drawing colour itself, so the comparison
            // can be exact.
            EXPECT_EQ(RawPixel(Overlay(), ptClient.x - Paint().GetStaffLineSpacing() / 2, ptClient.y),
                      CInsertionCursor::COLOR);
        }
    }
}

TEST_F(EditingOverlayTest, TheCursorTakesLedgerLinesUpToElevenStepsOffTheStaffAndNotBeyond)
{
    const CLayoutStaffRow& row = FirstRow();
    UseTool(TOOL_NOTE_QUARTER, CToolPaletteState::MODE_INSERT);
    const int xInRow = XInRowAt(row, 800);
    const int nTop = row.GetTopStep();
    const int nBottom = row.GetBottomStep();
    // Steps count upwards, and ledger lines come at every second step from the staff's outer line.
    // A note at nTop + 6 needs lines at +2, +4 and +6; one at nTop + 11 sits above its last line
    // at +10. The eleven-step cases list just the nearest and the farthest line. Twelve steps off,
    // no cursor is drawn at all.
    const struct {
        int nStep;
        bool bDrawn;
        std::vector<int> ledgerSteps;
    } cases[] = {
        {nTop + 6, true, {nTop + 2, nTop + 4, nTop + 6}},
        {nTop + 11, true, {nTop + 2, nTop + 10}},
        {nTop + 12, false, {}},
        {nBottom - 5, true, {nBottom - 2, nBottom - 4}},
        {nBottom - 11, true, {nBottom - 2, nBottom - 10}},
        {nBottom - 12, false, {}},
    };
    for (const auto& c : cases) {
        // Steps are traced relative to the bottom line, which gives small readable numbers.
        SCOPED_TRACE(c.nStep - nBottom);
        Context().DropCurrentObject();
        Repaint();
        const CPoint ptPage = PagePoint(row, xInRow, c.nStep);
        // The cursor is given a point and no step, so it has to find the step and its ledger lines
        // from the y alone.
        Context().TrackInsertionCursor(ptPage);
        const CPoint ptClient = ToClient(ptPage);
        const int nSpacing = Paint().GetStaffLineSpacing();
        EXPECT_EQ(MarkedPixels(Overlay(), CRect(0, 0, Overlay().width(), Overlay().height())) > 0, c.bDrawn);
        for (const int nLedger : c.ledgerSteps) {
            const int y = ToClient(PagePoint(row, xInRow, nLedger)).y;
            // The bottom edge is exclusive, so the band covers the rows y - 1, y and y + 1 and
            // forgives a pixel of rounding either way.
            const CRect line(ptClient.x - 2 * nSpacing, y - 1, ptClient.x + 2 * nSpacing, y + 2);
            EXPECT_GT(MarkedPixels(Overlay(), line), 0) << nLedger - nBottom;
        }
    }
}

TEST_F(EditingOverlayTest, OverAnObjectTheCursorSitsFourUnitsLeftOfItsRightEdgeAtThePointersHeight)
{
    const CLayoutStaffRow& row = FirstRow();
    CPoint ptHead;
    ASSERT_NE(FirstStemItem(row, ptHead), nullptr);
    UseTool(TOOL_NOTE_QUARTER, CToolPaletteState::MODE_INSERT);
    // A stem takes a note tool: the pointer on its head picks it.
    Context().HitTestAndSetCurrent(Context().MakeClickRecord(ptHead, 0), FALSE, 0);
    const CDisplayItem* pObject = Context().GetCurrentObject();
    ASSERT_NE(pObject, nullptr);
    // The expected x below adds this row's left edge, so the picked object has to lie in the same
    // row.
    ASSERT_EQ(pObject->GetRow(), &row);

    Context().TrackInsertionCursor(ptHead);
    const CInsertionCursor& cursor = Context().GetInsertionCursor();
    ASSERT_TRUE(cursor.IsVisible());
    const double dZoom = Paint().GetZoom();
    // The item's edge is relative to its row: with a right edge of 500 in a row starting at 300,
    // the cursor belongs at 500 + 300 - 4 = 796.
    const int xScore = pObject->GetRight() + row.GetLeft() - 4;
    EXPECT_EQ(cursor.GetLastScorePoint().x, xScore);
    EXPECT_EQ(cursor.GetLastDevicePoint().x, static_cast<int>(xScore * dZoom / 100));
    // The height is the pointer's own, converted back to score units, and not a height taken from
    // the object.
    EXPECT_EQ(cursor.GetLastScorePoint().y, static_cast<int>(ptHead.y * 100 / dZoom));

    // With Cluster the object stays current when the pointer moves off it.
    UseTool(TOOL_CLUSTER, CToolPaletteState::MODE_INSERT);
    // High above the staff, where nothing is drawn.
    const CPoint ptAway = PagePoint(row, XInRowAt(row, 800), row.GetTopStep() + 9);
    // The same empty point is tried with two tools. With Cluster the hit test finds nothing and
    // keeps the old object; with the quarter note it clears it.
    Context().HitTestAndSetCurrent(Context().MakeClickRecord(ptAway, 0), FALSE, 0);
    EXPECT_EQ(Context().GetCurrentObject(), pObject);
    UseTool(TOOL_NOTE_QUARTER, CToolPaletteState::MODE_INSERT);
    Context().HitTestAndSetCurrent(Context().MakeClickRecord(ptAway, 0), FALSE, 0);
    EXPECT_EQ(Context().GetCurrentObject(), nullptr);
}

TEST_F(EditingOverlayTest, TheSharpToolPicksAHeadAndLeavesNoHighlightOnItOnceTheSignIsSet)
{
    const CLayoutStaffRow& row = FirstRow();
    CPoint ptHead;
    const CDisplayItem* pStemItem = FirstStemItem(row, ptHead);
    ASSERT_NE(pStemItem, nullptr);
    // The downcast relies on FirstStemItem, which returns just items whose chunk is a stem with at
    // least one head.
    CNoteChunk* pHead = static_cast<const CStemChunk*>(pStemItem->GetChunk())->GetHead(0);
    UseTool(TOOL_SHARP, CToolPaletteState::MODE_INSERT);
    // One record serves both the pick and the insertion, so both work on the same point.
    const tagClickRecord record = Context().MakeClickRecord(ptHead, 0);
    Context().HitTestAndSetCurrent(record, FALSE, 0);
    ASSERT_NE(Context().GetCurrentObject(), nullptr);
    // This tool picks the note head itself and not the stem that owns it.
    EXPECT_EQ(Context().GetCurrentObject()->GetChunk(), pHead);
    EXPECT_TRUE(pHead->IsMarked());
    Context().InsertPaletteSymbol(record, TRUE);
    EXPECT_EQ(pHead->GetAccidental(), CNoteChunk::accSharp);
    EXPECT_FALSE(pHead->IsMarked()) << "the re-layout left the head highlighted";
}

TEST_F(EditingOverlayTest, ARepaintLeavesOneCursorAtThePointerAndTheNextMoveLeavesNoGhost)
{
    const CLayoutStaffRow& row = FirstRow();
    UseTool(TOOL_NOTE_QUARTER, CToolPaletteState::MODE_INSERT);
    // Above the staff, where no object takes the pointer.
    const CPoint ptFirst = ToClient(PagePoint(row, XInRowAt(row, 800), row.GetTopStep() + 7));
    const CPoint ptSecond = ToClient(PagePoint(row, XInRowAt(row, 700), row.GetTopStep() + 10));
    const CRect all(0, 0, 1200, 1000);

    pView->OnMouseMove(0, ptFirst);
    // Overlay returns the view's live image, so a copy is needed to compare with after the next
    // drawing.
    const QImage first = Overlay().copy();
    ASSERT_GT(MarkedPixels(first, all), 0);
    // The repaint removed the cursor and drew it again, once: an erase
    // after it would have drawn it back.
    Repaint();
    EXPECT_EQ(Overlay(), first);

    // The move erases the cursor where it was: the overlay is what a
    // repaint with the pointer there draws.
    pView->OnMouseMove(0, ptSecond);
    const QImage second = Overlay().copy();
    // The two points lie 100 pixels apart, so a band of 40 to each side of the first does not
    // reach the second pointer. It runs the full height to catch leftover ledger lines as well as
    // the head.
    EXPECT_EQ(MarkedPixels(second, CRect(ptFirst.x - 40, 0, ptFirst.x + 40, 1000)), 0);
    Repaint();
    EXPECT_EQ(Overlay(), second);
}

TEST_F(EditingOverlayTest, ARemovedHighlightLeavesTheViewAsAFreshRepaintShowsIt)
{
    const CLayoutStaffRow& row = FirstRow();
    CPoint ptHead;
    const CDisplayItem* pConstItem = FirstStemItem(row, ptHead);
    ASSERT_NE(pConstItem, nullptr);
    // FirstStemItem hands out a const item, and SetObjectHighlight gets a mutable one, so it is
    // fetched again from the pool by its index.
    CDisplayItem* pItem = row.GetPools().items.Get(pConstItem->GetIndex());
    // Without a note tool there is no insertion cursor, and any mark in the overlay comes from the
    // highlight.
    UseTool(0, CToolPaletteState::MODE_SELECT);
    Settle();
    const QImage before = Shown();
    const CPoint ptClient = ToClient(ptHead);
    const CRect box(ptClient.x - 30, ptClient.y - 30, ptClient.x + 30, ptClient.y + 30);
    // Counts exact matches with the highlight colour set in the fixture; the mask drops the alpha
    // byte. The box is not clipped here, so it has to lie inside the image.
    const auto greenIn = [&box](const QImage& image) {
        int n = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == 0x00CC00 ? 1 : 0;
        }
        return n;
    };
    ASSERT_EQ(greenIn(before), 0);

    Context().SetObjectHighlight(pItem, TRUE, FALSE);
    // The overlay holds the mark as soon as the call returns, while the window shows it once the
    // paint events have run. That is why Settle stands between the two checks.
    EXPECT_GT(MarkedPixels(Overlay(), box), 0);
    Settle();
    EXPECT_GT(greenIn(Shown()), 0);

    Context().SetObjectHighlight(pItem, FALSE, FALSE);
    Settle();
    const QImage after = Shown();
    EXPECT_EQ(greenIn(after), 0);
    EXPECT_EQ(after, before);
    // The comparison with the earlier picture proves that the mark came off; this one proves that
    // the window has no area still waiting for a repaint.
    EXPECT_EQ(after, Fresh());
    EXPECT_EQ(MarkedPixels(Overlay(), CRect(0, 0, Overlay().width(), Overlay().height())), 0);
}

// The box of the pixels that are not white.
QRect InkBox(const QImage& image)
{
    // A default QRect is null, and uniting it with a pixel gives that pixel's box. An image
    // without ink therefore returns an empty box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

TEST_F(EditingOverlayTest, TheCursorsHeadIsAsLargeAsTheNoteHeadItWouldInsertAtEveryZoom)
{
    const int nStep = CPaintContext::MIDDLE_LINE_STEP | CPaintContext::STEP_CURRENT_STAFF;
    constexpr int xInRow = 2000;
    for (const double dZoom : {1.0, 2.0, 4.0}) {
        SCOPED_TRACE(dZoom);
        pView->SetZoom(dZoom);
        Context().EnsureSynced();
        // The row is looked up again after the zoom change and the sync, and not kept from the
        // round before.
        const CLayoutStaffRow& row = FirstRow();
        const CPoint ptHead = PagePoint(row, xInRow, nStep);
        // Each drawn alone on white, the head's point at (100, 100).
        const auto inkOf = [&](const std::function<void()>& draw) {
            QImage image(200, 200, QImage::Format_RGB32);
            image.fill(0xFFFFFF);
            {
                // The inner braces end dc before InkBox reads the image.
                CDC dc(nullptr, new QPainter(&image), nullptr);
                // Shifts the drawing so that the head's point lands in the middle of the image: a
                // head at (850, 320) gives the origin (-750, -220), and 850 - 750 = 100.
                dc.SetViewportOrg(100 - ptHead.x, 100 - ptHead.y);
                Paint().BeginPaint(&dc, FALSE, FALSE);
                Paint().SetCurrentStaff(&row);
                Paint().UseStaffXOrigin();
                draw();
                Paint().EndPaint();
            }
            return InkBox(image);
        };
        const QRect head = inkOf([&] {
            Paint().PushColorValue(0);
            Paint().DrawNote(xInRow, 4, nStep, TRUE, 0);
            Paint().PopColors(1);
        });
        // Exclusive-or with a colour other than 0 changes every pixel it covers on white, so
        // InkBox can measure this shape too. The pops undo the pushes in reverse order.
        const QRect cursor = inkOf([&] {
            Paint().PushDrawMode(CInsertionCursor::DRAW_MODE);
            Paint().PushPen(CInsertionCursor::COLOR, 0, PS_SOLID);
            Paint().PushBrush(CInsertionCursor::COLOR);
            Paint().DrawCursorNoteHead(xInRow, nStep);
            Paint().PopBrushes(1);
            Paint().PopPens(1);
            Paint().PopDrawModes(1);
        });
        // Two empty boxes would agree in size and centre and let the checks below pass without a
        // drawing.
        ASSERT_FALSE(head.isEmpty());
        // A pixel, or an eighth of a space, of rounding.
        const int nSlack = std::max(1, Paint().GetStaffLineSpacing() / 8);
        // Sizes must agree to a pixel at each zoom, and the centres to nSlack. With a staff space
        // of 6 pixels, 6 / 8 is 0 and the slack stays 1; with 24 it is 3.
        EXPECT_NEAR(cursor.width(), head.width(), 1);
        EXPECT_NEAR(cursor.height(), head.height(), 1);
        EXPECT_LE(std::abs(cursor.center().x() - head.center().x()), nSlack);
        EXPECT_LE(std::abs(cursor.center().y() - head.center().y()), nSlack);
    }
}

// A one-staff score of several lines a page.
class ManyLinesOverlayTest : public EditingOverlayTest {
protected:
    ManyLinesOverlayTest() : EditingOverlayTest("many_pages.zuz") {}
};

TEST_F(ManyLinesOverlayTest, RowsAreActiveByShowActiveStaffTheModesTheRowFilterAndExport)
{
    ASSERT_TRUE(document.bLoaded);
    const CLayoutPage* pPage = Context().GetCurrentPage();
    ASSERT_GE(pPage->GetLines().size(), 2u);
    // The second line's row becomes current.
    const CLayoutStaffRow* pCurrent = pPage->GetLines()[1]->GetRows().front().get();
    const CLayoutStaffRow* pOtherLine = pPage->GetLines()[0]->GetRows().front().get();
    Context().HitTestAndSetCurrent(Context().MakeClickRecord(PagePoint(*pCurrent, 100, 0x8004), 0), TRUE, 0);
    // The cases below tell the current row from another, so the click must have taken effect
    // first.
    ASSERT_EQ(Context().GetCurrentRow(), pCurrent);

    // Show active staff narrows the active rows to the current one. The hand mode, the zoom mode
    // and export each lift that limit, whereas the row filter does not reach a row of another
    // line.
    const struct {
        const char* pszCase;
        bool bShowActive;
        DWORD dwModes;
        bool bRowFilter;
        bool bExporting;
        bool bCurrent, bOtherLine;
    } cases[] = {
        {"every row without show active staff", false, CToolPaletteState::MODE_INSERT, false, false, true, true},
        {"only the current row", true, CToolPaletteState::MODE_INSERT, false, false, true, false},
        {"every row in the hand mode", true, CToolPaletteState::MODE_HAND, false, false, true, true},
        {"every row in the zoom mode", true, CToolPaletteState::MODE_ZOOM, false, false, true, true},
        {"the current line with the row filter", true, CToolPaletteState::MODE_INSERT, true, false, true, false},
        {"every row for export", true, CToolPaletteState::MODE_INSERT, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        // All four inputs are set again in each round, so nothing carries over from the case
        // before.
        settings.SetBool(65, c.bShowActive);
        UseTool(0, c.dwModes);
        Context().SetRowFilter(c.bRowFilter);
        Context().SetExporting(c.bExporting);
        EXPECT_EQ(Context().IsRowActive(pCurrent) != FALSE, c.bCurrent);
        EXPECT_EQ(Context().IsRowActive(pOtherLine) != FALSE, c.bOtherLine);
    }
}

TEST_F(EditingOverlayTest, TheExactRowTestTakesAClickJustOffAStaffAndKeepsTheRowForOneFarOff)
{
    const CLayoutLine& line = *Context().GetCurrentPage()->GetFirstLine();
    ASSERT_GE(line.GetRows().size(), 2u);
    const CLayoutStaffRow* pUpper = line.GetRows()[0].get();
    const CLayoutStaffRow* pLower = line.GetRows()[1].get();
    constexpr int OWN = CPaintContext::STEP_CURRENT_STAFF;
    // The flag is put in before a case adds or subtracts its offset, so the offset moves a step
    // that already belongs to the row's own staff.
    const auto bottom = [](const CLayoutStaffRow* pRow) { return pRow->GetBottomStep() | OWN; };
    const auto top = [](const CLayoutStaffRow* pRow) { return pRow->GetTopStep() | OWN; };
    // Clicks one step above, or two and eleven steps below, still take the clicked row. At
    // thirteen steps above the upper staff the click is too far off, and the lower row, current
    // before, stays.
    const struct {
        const char* pszCase;
        const CLayoutStaffRow* pClicked;
        int nStep;
        const CLayoutStaffRow* pCurrent;   // after the click
    } cases[] = {
        {"on the upper staff", pUpper, bottom(pUpper) + 4, pUpper},
        {"two steps below the lower staff", pLower, bottom(pLower) - 2, pLower},
        {"a step above the upper staff", pUpper, top(pUpper) + 1, pUpper},
        {"eleven steps below the lower staff", pLower, bottom(pLower) - 11, pLower},
        {"a ledger line too far above the upper staff", pUpper, top(pUpper) + 13, pLower},
    };
    // Each case starts with the other row current.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        const CLayoutStaffRow* pOther = c.pClicked == pUpper ? pLower : pUpper;
        Context().HitTestAndSetCurrent(Context().MakeClickRecord(PagePoint(*pOther, 100, bottom(pOther) + 4), 0),
                                       TRUE, 0);
        // Without this check, a click that changes nothing could pass as one that picked the
        // expected row.
        ASSERT_EQ(Context().GetCurrentRow(), pOther);
        Context().HitTestAndSetCurrent(Context().MakeClickRecord(PagePoint(*c.pClicked, 100, c.nStep), 0), TRUE, 0);
        EXPECT_EQ(Context().GetCurrentRow(), c.pCurrent);
    }
}

TEST_F(EditingOverlayTest, WithShowActiveStaffTheRowFilterActivatesTheWholeCurrentLine)
{
    const CLayoutLine& line = *Context().GetCurrentPage()->GetFirstLine();
    ASSERT_GE(line.GetRows().size(), 2u);
    const CLayoutStaffRow* pCurrent = line.GetRows()[1].get();
    const CLayoutStaffRow* pSameLine = line.GetRows()[0].get();
    Context().HitTestAndSetCurrent(Context().MakeClickRecord(PagePoint(*pCurrent, 100, 0x8004), 0), TRUE, 0);
    ASSERT_EQ(Context().GetCurrentRow(), pCurrent);
    settings.SetBool(65, true);
    UseTool(0, CToolPaletteState::MODE_INSERT);
    // Both rows share a line, yet without the filter just the clicked one is active. The
    // expectation after SetRowFilter therefore shows the effect of the filter alone.
    EXPECT_FALSE(Context().IsRowActive(pSameLine));
    Context().SetRowFilter(true);
    EXPECT_TRUE(Context().IsRowActive(pSameLine));
    EXPECT_TRUE(Context().IsRowActive(pCurrent));
}

} // namespace
} // namespace tv
