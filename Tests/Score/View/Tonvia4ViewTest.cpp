/*
 * Drives a score view in a real Qt widget and checks what it does: tests call its message handlers
 * and update hints directly, then look at the context's state or at the pixels of a grabbed image.
 * Expected places are computed from the same layout and paint context that the view draws with, so
 * most tests render first and read the layout afterwards. Staff positions turn into pixels
 * relative to the paint context's current staff, which the helpers therefore set row by row.
 * Spanner tests edit the score directly, refresh the staves and invalidate the layout before
 * rendering. The tool palette outlives each test, so the fixture and small scope types put it
 * back.
 */
#include "Score/View/Tonvia4View.h"

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/SplitterWnd.h"
#include "Mac/MacMFC/VirtualKeyTable.h"
#include "Mac/MacMFC/Wnd.h"
#include "Score/AccelerandoChunk.h"
#include "Score/Layout/ChunkHandle.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/LongPedalChunk.h"
#include "Score/Measure.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/SlurChunk.h"
#include "Score/Staff.h"
#include "Score/TieChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "MIDI/PlayHint.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/SystemManager.h"
#include "Score/VerticalEventChunk.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/PageImage.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "../ScorePageTestSupport.h"
#include "ViewTestDocument.h"
#include "Score/View/ScoreViewDocument.h"
#include "Score/View/ScoreViewHost.h"
#include "Score/ToolPaletteState.h"
#include "Mac/MacMFC/GDI/Cursor.h"
#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/WinApi/CursorFunctions.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/AfxState.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "Undo/OperationDocument.h"
#include "UI/ScoreSplitter.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QImage>
#include <QLabel>
#include <QSplitter>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tv {
namespace {

using viewtest::MakeBlockImage;
using viewtest::ViewPageDecoder;
using viewtest::ViewTestDocument;

// The fixture opened into a score pane of 1600 x 1600 pixels at zoom 2, with
// a white page and black ink.
class Tonvia4ViewTest : public testing::Test {
protected:
    // The order of the steps matters. The parent is attached to a widget that already has its size
    // before the view is created inside it, and the view joins the document before
    // OnInitialUpdate, which expects a document to show. The zoom comes last, on a view that is
    // fully set up.
    Tonvia4ViewTest()
    {
        settings.SetDword(PAGE_COLOR_PROPERTY, 0xFFFFFF);
        pSplitter->resize(1600, 1600);
        parent.Attach(pSplitter.get());
        pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1600, 1600), &parent, 0xE900, nullptr);
        pView->m_hWnd->resize(1600, 1600);
        // A first argument of 1 makes this the score pane. Tests of the pane with the scanned
        // images switch it to 0 themselves.
        pView->SetPaneRole(1, 1);
        document.AddView(pView.get());
        pView->OnInitialUpdate();
        pView->SetZoom(2.0);
    }
    // The palette goes back as it was: later tests read its recent tools.
    ~Tonvia4ViewTest() override
    {
        // Destroying the view here rather than with the other members means that it is gone before
        // the palette changes under it. A test may already have reset the pointer, which makes
        // this a no-op.
        pView.reset();
        CToolPaletteState& tools = GetToolPaletteState();
        // The first argument is the mask of bits to replace, so all ones puts back the whole flag
        // word and not just the bits of MODE_MASK.
        tools.SetModeFlags(~DWORD{0}, m_dwPaletteModes);
        tools.LoadRecentTools(m_paletteRecent);
        ToolFlagTable() = m_paletteTools;
    }

    // These three members are declared ahead of the document and the view, so they are initialised
    // first and hold the palette as it was before either was constructed.
    const DWORD m_dwPaletteModes = GetToolPaletteState().GetModeFlags();
    const std::vector<BYTE> m_paletteRecent = GetToolPaletteState().GetRecentToolsBytes();
    const std::array<BYTE, 179> m_paletteTools = ToolFlagTable();

    QImage Render()
    {
        // QWidget::grab paints the widget at once instead of waiting for a paint event, so tests
        // also call Render just to have the page's items built. The picture saved in the working
        // directory is overwritten by each call and shows the last render.
        QImage image = pView->m_hWnd->grab().toImage();
        image.save(QDir::current().filePath("score-view.png"));
        return image;
    }

    // Each display item of the current page's rows, its row made the
    // current staff of the paint context.
    template <class Visit>
    void ForEachRowItem(Visit visit)
    {
        CPaintContext& paint = pView->GetContext()->GetPaintContext();
        const CLayoutPage* pPage = pView->GetContext()->GetCurrentPage();
        // A failed ASSERT only returns from the function it stands in, which is why this one
        // returns void. The calling test then goes on with no item visited.
        ASSERT_NE(pPage, nullptr);
        for (const auto& pLine : pPage->GetLines()) {
            for (const auto& pRow : pLine->GetRows()) {
                // Visitors call PositionToY, which measures from the current staff, so the row has
                // to be set before they run. After the loop the last row visited stays current.
                paint.SetCurrentStaff(pRow.get());
                // A row holds its items as indices into its pools. An index that yields no item is
                // skipped.
                for (const int nItem : pRow->GetItems()) {
                    if (const CDisplayItem* pItem = pRow->GetPools().items.Get(nItem))
                        visit(*pRow, *pItem);
                }
            }
        }
    }

    // The image boxes of the spanner views laid out on the current page,
    // with their chunks' tags.
    std::vector<std::pair<LONG, CRect>> SpannerViewBoxes()
    {
        std::vector<std::pair<LONG, CRect>> boxes;
        CPaintContext& paint = pView->GetContext()->GetPaintContext();
        // Page points start RULER_MARGIN pixels inside the client area on both axes. Adding only
        // the margin is right as long as the view is not scrolled.
        const int nMargin = CTonvia4View::RULER_MARGIN;
        ForEachRowItem([&](const CLayoutStaffRow& row, const CDisplayItem& item) {
            // The tests that look up slur, tie, tuplet, trill, hairpin and word line tags in the
            // result depend on those views passing the CLongChunk check. Items without a chunk are
            // dropped as well.
            const CChunk* pChunk = item.GetChunk();
            if (pChunk == nullptr || !IsA<CLongChunk>(pChunk))
                return;
            // Staff positions grow upwards and pixels downwards, so the item's bottom value gives
            // the rectangle's upper edge and its top value the lower one. The two extra pixels
            // above and below take in strokes that lie on the edge itself.
            boxes.push_back({pChunk->GetTag(), CRect(nMargin + paint.ToDevice(row.GetLeft() + item.GetLeft()),
                                                     nMargin + paint.PositionToY(item.GetBottom()) - 2,
                                                     nMargin + paint.ToDevice(row.GetLeft() + item.GetRight()),
                                                     nMargin + paint.PositionToY(item.GetTop()) + 2)});
        });
        return boxes;
    }

    static constexpr UINT PAGE_COLOR_PROPERTY = 1566;
    // The order of these declarations is a lifetime rule: settings, document, splitter and parent
    // window are built before the view that uses them and are destroyed after it.
    page_test::SettingsScope settings;
    ViewTestDocument document;
    std::unique_ptr<QSplitter> pSplitter = std::make_unique<QSplitter>();
    CWnd parent;
    std::unique_ptr<CTonvia4View> pView = std::make_unique<CTonvia4View>();
};

// A COLORREF (red in the low byte) as a QRgb without alpha.
QRgb RgbOf(COLORREF cr)
{
    // QColor::rgb sets the alpha byte to 0xFF. Masking it off lets the result compare equal to
    // image pixels masked the same way.
    return ColorFromColorRef(cr).rgb() & 0xFFFFFF;
}

bool IsInk(QRgb c)
{
    // qGray weighs the channels as (11 * red + 16 * green + 5 * blue) / 32. The limit of 200
    // leaves out the white page at 255 and the grey around it, 0xCCCCCC, at 204, while pure
    // 0x00CC00 green gives 102 and still counts as ink.
    return qGray(c) < 200;
}

// Dark pixels in the box around (x, y).
int InkAround(const QImage& image, int x, int y, int nHalfWidth, int nHalfHeight)
{
    // The box is 2 * half + 1 pixels along each side, so a half size of 0 samples a single row or
    // column. Points outside the image add nothing, because a pixel is read only after valid() has
    // accepted it.
    int n = 0;
    for (int j = y - nHalfHeight; j <= y + nHalfHeight; ++j) {
        for (int i = x - nHalfWidth; i <= x + nHalfWidth; ++i)
            n += image.valid(i, j) && IsInk(image.pixel(i, j)) ? 1 : 0;
    }
    return n;
}

// Dark pixels inside a box, its edges included.
int InkIn(const QImage& image, const CRect& box)
{
    int n = 0;
    for (int y = box.top; y <= box.bottom; ++y)
        n += InkAround(image, box.CenterPoint().x, y, box.Width() / 2, 0);
    return n;
}

// Where a note head of the fixture is drawn: the span of its stem's item
// and the head's row on screen, with a box of a third of a line spacing.
struct HeadSpot {
    // x1 and x2 span the whole item of the stem, which the head need not fill, so a test that
    // wants the head itself searches between them.
    int x1 = 0;
    int x2 = 0;
    int y = 0;
    int nHalf = 0;
    // Both pointers are borrowed: the row belongs to the laid-out page and the head to its stem. A
    // spot should not be kept once the page has been laid out again.
    const CLayoutStaffRow* pRow = nullptr;
    CNoteBaseChunk* pHead = nullptr;
};

// The heads of every stem item of the page, in client points at scroll
// (0, 0).
std::vector<HeadSpot> FindHeadSpots(CPaintContext& paint, const CLayoutPage& page)
{
    const int nMargin = CTonvia4View::RULER_MARGIN;
    std::vector<HeadSpot> spots;
    for (const auto& pLine : page.GetLines()) {
        for (const auto& pRow : pLine->GetRows()) {
            paint.SetCurrentStaff(pRow.get());
            // The spacing is read after the row has been made current, so each spot carries the
            // box size of its own staff. A spacing of 12 gives a half size of 4, which is a box of
            // 9 by 9 pixels.
            const int nHalf = paint.GetStaffLineSpacing() / 3;
            for (const int nItem : pRow->GetItems()) {
                const CDisplayItem* pItem = pRow->GetPools().items.Get(nItem);
                const CStemChunk* pStem = pItem != nullptr ? TagCast<CStemChunk>(pItem->GetChunk()) : nullptr;
                // The articulation zones above and below are items of the stem too.
                if (pStem == nullptr || (pItem->GetFlags() & CDisplayItem::flagZones) != 0)
                    continue;
                // A chord yields one spot per head. All of them share the span across the item and
                // differ in y and in the head they point to.
                for (int i = 0; i < pStem->GetHeadCount(); ++i) {
                    spots.push_back({nMargin + paint.ToDevice(pRow->GetLeft() + pItem->GetLeft()),
                                     nMargin + paint.ToDevice(pRow->GetLeft() + pItem->GetRight()),
                                     nMargin + paint.StepToY(pStem->GetHead(i)->GetPitchPosition()), nHalf,
                                     pRow.get(), pStem->GetHead(i)});
                }
            }
        }
    }
    return spots;
}

TEST_F(Tonvia4ViewTest, DrawsTheLaidOutPagesWithStaffLinesAndNoteHeadsWhereTheLayoutPutsThem)
{
    ASSERT_TRUE(document.bLoaded);
    CScoreContext* pContext = pView->GetContext();
    ASSERT_NE(pContext, nullptr);
    const QImage image = Render();
    CPaintContext& paint = pContext->GetPaintContext();
    const CLayoutPage* pPage = pContext->GetCurrentPage();
    ASSERT_NE(pPage, nullptr);

    // Client point of a page-plane device point at scroll (0, 0).
    const int nMargin = CTonvia4View::RULER_MARGIN;
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, RgbOf(GetSysColor(COLOR_BTNFACE))) << "the rulers' corner";
    const CRect rectPage = paint.GetPageRect(0);
    // Five pixels out from the page and ten pixels in keep these two samples clear of anything
    // drawn along the page's edge.
    EXPECT_EQ(image.pixel(nMargin + rectPage.left - 5, nMargin + rectPage.top + 50) & 0xFFFFFF, 0xCCCCCCu)
        << "left of the page";
    EXPECT_EQ(image.pixel(nMargin + rectPage.left + 10, nMargin + rectPage.top + 10) & 0xFFFFFF, 0xFFFFFFu)
        << "inside the page";

    int nRows = 0;
    for (const auto& pLine : pPage->GetLines()) {
        for (const auto& pRow : pLine->GetRows()) {
            paint.SetCurrentStaff(pRow.get());
            const int nTop = paint.GetStaffTopY() + nMargin;
            const int nSpacing = paint.GetStaffLineSpacing();
            // A row whose bottom line, four spacings below its top line, falls outside the image
            // cannot be sampled and is passed over.
            if (nTop + 4 * nSpacing >= image.height())
                continue;
            ++nRows;
            // Five ink rows at the staff's lines, white halfway between.
            const int x = nMargin + paint.ToDevice(pRow->GetLeft()) + 6;
            for (int i = 0; i < 5; ++i) {
                const int y = nTop + i * nSpacing;
                // Either of two neighbouring pixel rows will do, since rounding may put a line one
                // pixel lower. With nTop at 100 and a spacing of 12 the lines are looked for at
                // 100, 112, 124, 136 and 148, and the gaps are sampled at 106, 118, 130 and 142.
                EXPECT_TRUE(IsInk(image.pixel(x, y)) || IsInk(image.pixel(x, y + 1))) << "line " << i << " at " << y;
                if (i < 4) {
                    EXPECT_FALSE(IsInk(image.pixel(x, y + nSpacing / 2))) << "between lines " << i;
                }
            }
        }
    }
    // Without this count the loop above could pass by skipping every row.
    EXPECT_EQ(nRows, 2);
    // Each head of a stem, hollow ones too, fills a third of a box at its
    // step somewhere across the stem's item; a staff line through the box
    // alone would not.
    const std::vector<HeadSpot> spots = FindHeadSpots(paint, *pPage);
    EXPECT_EQ(spots.size(), 5u);
    for (const HeadSpot& spot : spots) {
        // Where the head sits within the stem's item is not known, so the box slides from x1 to x2
        // and the fullest position counts.
        int nBest = 0;
        for (int x = spot.x1; x <= spot.x2; ++x)
            nBest = std::max(nBest, InkAround(image, x, spot.y, spot.nHalf, spot.nHalf));
        // With a half size of 4 the box has 81 pixels and 27 of them must be dark. A staff line
        // one or two pixels thick crossing the box gives only 9 or 18.
        EXPECT_GE(nBest, (2 * spot.nHalf + 1) * (2 * spot.nHalf + 1) / 3) << "head at " << spot.x1 << "," << spot.y;
    }
}

TEST_F(Tonvia4ViewTest, APlayHighlightMarksTheHeadAtItsOwnItemAndScrollsItsLineIntoViewWhenItStarts)
{
    // The first and the last stem of the current page, its items built by
    // a paint at a zoom that leaves the page's foot out of view.
    pView->SetZoom(10.0);
    Render();
    std::vector<CStemChunk*> stems;
    // Items come line by line and row by row, so the first and last entries lie far apart on the
    // page. A stem may be listed more than once, as its zones are items too, but only the two ends
    // of the list are used.
    ForEachRowItem([&](const CLayoutStaffRow&, const CDisplayItem& item) {
        if (auto* pStem = TagCast<CStemChunk>(item.GetChunk()); pStem != nullptr && pStem->GetHeadCount() > 0)
            stems.push_back(pStem);
    });
    ASSERT_GE(stems.size(), 2u);
    CNoteBaseChunk* pFirst = stems.front()->GetHead(0);
    CNoteBaseChunk* pLast = stems.back()->GetHead(0);
    const tagPlayCursor cursor;

    // The last argument tells whether the highlight starts or ends. The hint object lives on the
    // stack, which is enough because OnUpdate is called directly with its address.
    CPlayHighlight on(cursor, nullptr, pFirst, TRUE);
    pView->OnUpdate(nullptr, CPlayHighlight::HINT, &on);
    EXPECT_TRUE(pFirst->IsMarked());
    EXPECT_FALSE(stems.front()->IsMarked()) << "the head lights, not its whole chord";
    EXPECT_FALSE(pLast->IsMarked());
    // Starting the first highlight may have scrolled the view, so it is sent back to the top and
    // the position it reaches is read rather than assumed.
    pView->ScrollToPoint(CPoint(0, 0), 2, FALSE);
    const CPoint ptTop = pView->GetScrollPosition();

    // A note far down the page brings its line into view when it starts,
    // never when it ends.
    CPlayHighlight lastOn(cursor, nullptr, pLast, TRUE);
    pView->OnUpdate(nullptr, CPlayHighlight::HINT, &lastOn);
    EXPECT_TRUE(pLast->IsMarked());
    EXPECT_GT(pView->GetScrollPosition().y, ptTop.y);
    // The view is moved away from the last note before its highlight ends. Were it left there, an
    // unwanted scroll to that note would change nothing and go unnoticed.
    pView->ScrollToPoint(CPoint(0, 0), 2, FALSE);
    const CPoint ptBack = pView->GetScrollPosition();
    CPlayHighlight lastOff(cursor, nullptr, pLast, FALSE);
    pView->OnUpdate(nullptr, CPlayHighlight::HINT, &lastOff);
    EXPECT_FALSE(pLast->IsMarked());
    EXPECT_EQ(pView->GetScrollPosition(), ptBack);

    CPlayHighlight off(cursor, nullptr, pFirst, FALSE);
    pView->OnUpdate(nullptr, CPlayHighlight::HINT, &off);
    EXPECT_FALSE(pFirst->IsMarked());
    // No chunk, or no hint object: nothing happens.
    CPlayHighlight none(cursor, nullptr, nullptr, TRUE);
    pView->OnUpdate(nullptr, CPlayHighlight::HINT, &none);
    pView->OnUpdate(nullptr, CPlayHighlight::HINT, nullptr);
    EXPECT_FALSE(pFirst->IsMarked());
}

TEST_F(Tonvia4ViewTest, AHeadOnTheStaffAboveGetsItsLedgerLinesThere)
{
    // The lower staff's first head goes two ledger lines above the upper
    // staff.
    ASSERT_TRUE(document.bLoaded);
    CPart* pPart = document.GetScore()->GetPart(0);
    CMeasure* pLower = pPart->GetSystemManager()->GetStaff(1)->GetMeasure(0);
    std::vector<CVerticalEventChunk*> events;
    pLower->CollectVerticalEvents(events);
    ASSERT_FALSE(events.empty());
    const auto* pStem = TagCast<CStemChunk>(events.front()->GetVoiceChunk(0));
    ASSERT_NE(pStem, nullptr);
    // The head belongs to the lower staff, but the selector makes its step count on the staff
    // above. Lines lie two steps apart, so the top line is at bottom line + 8 and the ledger lines
    // are at + 10 and + 12, the last being where the head goes.
    pStem->GetHead(0)->SetPitchLinked(MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 12, PITCH_SELECTOR_ABOVE), TRUE);
    // The pitch was changed directly on the head, so the clefs are resolved again and the layout
    // is invalidated by hand before the render.
    pLower->ResolveClefs();
    document.GetScore()->InvalidateLayout(pPart);
    const QImage image = Render();

    CPaintContext& paint = pView->GetContext()->GetPaintContext();
    const CLayoutPage* pPage = pView->GetContext()->GetCurrentPage();
    ASSERT_NE(pPage, nullptr);
    const std::vector<HeadSpot> spots = FindHeadSpots(paint, *pPage);
    // FindHeadSpots leaves the row it visited last as the current staff, and the staff top read in
    // this search is that row's. Any call that changes the current staff in between would change
    // which head is found.
    const auto cross = std::find_if(spots.begin(), spots.end(), [&](const HeadSpot& spot) {
        return spot.pRow == pPage->GetLines().front()->GetRows().back().get() && spot.y < paint.GetStaffTopY();
    });
    ASSERT_NE(cross, spots.end());
    // Ink runs through the head's column on both ledger lines, the upper
    // one through the head itself.
    paint.SetCurrentStaff(cross->pRow);
    const int nMargin = CTonvia4View::RULER_MARGIN;
    // Each column counts once if it has ink within a pixel of the ledger line. For an item from
    // 100 to 110 and a half size of 4, columns 92 to 118 are scanned and at least 11 of them must
    // hold ink, so a few stray dots do not pass for a line.
    for (const int nStep : {STAFF_STEP_BOTTOM_LINE + 10, STAFF_STEP_BOTTOM_LINE + 12}) {
        const int y = nMargin + paint.StepToY(MakePitchPosition(nStep, PITCH_SELECTOR_ABOVE));
        int nRun = 0;
        for (int x = cross->x1 - 2 * cross->nHalf; x <= cross->x2 + 2 * cross->nHalf; ++x)
            nRun += InkAround(image, x, y, 0, 1) > 0 ? 1 : 0;
        EXPECT_GT(nRun, cross->x2 - cross->x1) << "ledger line at " << y;
    }
}

int Chroma(QRgb c)
{
    // The spread between the strongest and the weakest channel is 0 for any grey, black and white
    // included, and 204 for a pure 0x00CC00 green. The tests take less than 40 as uncoloured.
    return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)});
}

// The most coloured pixel of the box, white when all are grey.
QRgb MostColoured(const QImage& image, const CRect& box)
{
    // White has a chroma of 0 and the comparison is strict, so a box with nothing but black ink
    // also gives white, not black. Among equally coloured pixels the first one in row order wins.
    QRgb best = qRgb(255, 255, 255);
    for (int y = box.top; y <= box.bottom; ++y) {
        for (int x = box.left; x <= box.right; ++x) {
            if (image.valid(x, y) && Chroma(image.pixel(x, y)) > Chroma(best))
                best = image.pixel(x, y);
        }
    }
    return best;
}

TEST_F(Tonvia4ViewTest, NotesTakeTheColourOfTheirVoiceAndTheBraceTheDefaultColour)
{
    // Voices coloured (setting 160) in the program's voice colours, but
    // green for the first voice, which every note of the fixture is in.
    settings.SetInternalDword(CTonvia4View::PROPERTY_VOICE_COLOURING, 1);
    // The values are COLORREFs with red in the low byte, so 0x0000CC is a red and 0xCC0000 a blue.
    // Since the voices differ in colour, a note drawn in the colour of a wrong voice fails the
    // checks for green.
    const std::pair<UINT, DWORD> colours[] = {
        {1552, 0x000000}, {1554, 0x00CC00}, {1555, 0x0000CC}, {1556, 0xCC00CC}, {1557, 0xCC0000}};
    for (const auto& [nId, crColour] : colours)
        settings.SetDword(nId, crColour);
    const QImage image = Render();
    const CLayoutPage* pPage = pView->GetContext()->GetCurrentPage();
    ASSERT_NE(pPage, nullptr);
    CPaintContext& paint = pView->GetContext()->GetPaintContext();
    const std::vector<HeadSpot> spots = FindHeadSpots(paint, *pPage);
    ASSERT_FALSE(spots.empty());
    for (const HeadSpot& spot : spots) {
        const QRgb colour = MostColoured(image, CRect(spot.x1, spot.y - spot.nHalf, spot.x2, spot.y + spot.nHalf));
        SCOPED_TRACE(testing::Message() << "head at " << spot.x1 << "," << spot.y << " colour " << std::hex << colour);
        // Green has to lead both other channels by more than 40, which a slightly blended pixel
        // still does and a grey one cannot.
        EXPECT_GT(qGreen(colour), qRed(colour) + 40);
        EXPECT_GT(qGreen(colour), qBlue(colour) + 40);
    }

    // The brace left of the staves belongs to no voice.
    const CLayoutStaffRow* pFirst = pPage->GetLines().front()->GetRows().front().get();
    const CLayoutStaffRow* pLast = pPage->GetLines().front()->GetRows().back().get();
    const int nMargin = CTonvia4View::RULER_MARGIN;
    // The staff is switched twice because GetStaffTopY answers for the current one: first for the
    // top line of the upper row, then for the bottom line of the lower row.
    paint.SetCurrentStaff(pFirst);
    const int nTop = nMargin + paint.GetStaffTopY();
    const int nSpacing = paint.GetStaffLineSpacing();
    paint.SetCurrentStaff(pLast);
    const int nBottom = nMargin + paint.GetStaffTopY() + 4 * nSpacing;
    const int xRow = nMargin + paint.ToDevice(pFirst->GetLeft());
    // The band reaches from four spacings left of the staves to two pixels short of them, so that
    // the staves' own ink stays out of it.
    const CRect band(xRow - 4 * nSpacing, nTop, xRow - 2, nBottom);
    int nInk = 0;
    // A pixel row counts once however much ink it has, so the sum measures how much of the height
    // the brace covers, not how heavy it is.
    for (int y = band.top; y <= band.bottom; ++y)
        nInk += InkAround(image, band.CenterPoint().x, y, band.Width() / 2, 0) > 0 ? 1 : 0;
    EXPECT_GT(nInk, (nBottom - nTop) / 2) << "the brace is drawn";
    EXPECT_LT(Chroma(MostColoured(image, band)), 40);
}

// The first voice in red (its colour setting, 1554) while setting 160
// colours voices, black while it does not; a played head, marked by the
// play highlight, shows the highlight colour either way.
TEST_F(Tonvia4ViewTest, APlayedHeadShowsTheHighlightOverItsVoiceColour)
{
    settings.SetDword(CPaintContext::ROLE_PROPERTIES[0], 0x0000FF);
    settings.SetDword(CPaintContext::ROLE_PROPERTIES[static_cast<size_t>(CPaintContext::ROLE_HIGHLIGHTED)], 0x00CC00);
    settings.SetInternalDword(CTonvia4View::PROPERTY_VOICE_COLOURING, 1);
    Render();
    const CLayoutPage* pPage = pView->GetContext()->GetCurrentPage();
    ASSERT_NE(pPage, nullptr);
    CPaintContext& paint = pView->GetContext()->GetPaintContext();
    const std::vector<HeadSpot> spots = FindHeadSpots(paint, *pPage);
    ASSERT_GE(spots.size(), 2u);
    CNoteBaseChunk* pPlayed = spots.front().pHead;
    ASSERT_NE(pPlayed, nullptr);
    // The head is marked directly, with the same flag that a CPlayHighlight hint sets. Going
    // through the hint could scroll the view and make the spots measured above useless.
    pPlayed->SetMarked();
    const auto isRed = [](QRgb c) { return qRed(c) > qGreen(c) + 40 && qRed(c) > qBlue(c) + 40; };
    const auto isGreen = [](QRgb c) { return qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 40; };
    for (const DWORD dwSwitch : {DWORD{1}, DWORD{0}}) {
        SCOPED_TRACE(testing::Message() << "setting 160 = " << dwSwitch);
        // The spots found before the loop serve both passes, because the switch changes colours
        // and not the layout.
        settings.SetInternalDword(CTonvia4View::PROPERTY_VOICE_COLOURING, dwSwitch);
        pView->Invalidate(FALSE);
        const QImage image = Render();
        for (const HeadSpot& spot : spots) {
            const QRgb colour = MostColoured(image, CRect(spot.x1, spot.y - spot.nHalf, spot.x2, spot.y + spot.nHalf));
            SCOPED_TRACE(testing::Message() << "head at " << spot.x1 << "," << spot.y << " colour " << std::hex
                                            << colour);
            if (spot.pHead == pPlayed)
                EXPECT_TRUE(isGreen(colour)) << "the played head";
            else if (dwSwitch != 0)
                EXPECT_TRUE(isRed(colour));
            else
                EXPECT_LT(Chroma(colour), 40);
        }
    }
    pPlayed->ClearMarked();
}

TEST_F(Tonvia4ViewTest, SlursTiesTupletsAndTrillsAreDrawnWhereTheirViewsAreLaidOut)
{
    // On the upper staff a slur from the first stem into the next measure,
    // a triplet bracket over the first measure, and a tie from the first
    // head to a head of the same pitch on the next measure's stem; a trill
    // over the lower staff's first measure. Brackets beamed, slurs in red.
    ASSERT_TRUE(document.bLoaded);
    settings.SetDword(CPaintContext::ROLE_PROPERTIES[static_cast<size_t>(CPaintContext::ROLE_SLUR)], 0x0000FF);
    CPart* pPart = document.GetScore()->GetPart(0);
    CStaff* pUpper = pPart->GetSystemManager()->GetStaff(0);
    CMeasure* pFirst = pUpper->GetMeasure(0);
    CMeasure* pSecond = pUpper->GetMeasure(1);
    std::vector<CVerticalEventChunk*> first;
    std::vector<CVerticalEventChunk*> second;
    pFirst->CollectVerticalEvents(first);
    pSecond->CollectVerticalEvents(second);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    auto* pFrom = TagCast<CStemChunk>(first.front()->GetVoiceChunk(0));
    auto* pTo = TagCast<CStemChunk>(second.front()->GetVoiceChunk(0));
    ASSERT_NE(pFrom, nullptr);
    ASSERT_NE(pTo, nullptr);
    // The new head is created straight on the stem, so it has to be given an id from the
    // document's counter, which keeps it distinct from the chunks already loaded.
    CNoteChunk* pTarget = pTo->CreateHead(document.GetObjectIdCounter().Next());
    pTarget->SetPitchLinked(pFrom->GetHead(0)->GetPitchPosition(), FALSE);
    ASSERT_NE(pFrom->GetHead(0)->TieTo(nullptr, pTarget, FALSE, TRUE), nullptr);
    // The slur and the tuplet start one position before the first event, and the slur ends one
    // position after the event it runs to. The events thus lie inside the spans and not on their
    // edges.
    const int nStart = first.front()->GetPosition() - 1;
    ASSERT_NE(CreateSlur(nullptr, pFirst, nStart, pSecond, second.front()->GetPosition() + 1), nullptr);
    CTupletChunkData* pTuplet = CreateTuplet(nullptr, pFirst, nStart, pFirst, 0x7000);
    ASSERT_NE(pTuplet, nullptr);
    // In a voice without notes, so that the measure keeps its length.
    COpLongChunkVoice::Change(nullptr, pTuplet, 3);
    COpTupletParam::Change(nullptr, pTuplet, CTupletChunkData::END_RIGHT, 0x8801400);
    auto pStyle = std::make_unique<CPropertyItem_int>(8208);
    pStyle->Init(CPaintContext::TUPLET_BEAMED, false);
    document.GetDocumentProperties().GetVisibleSet()->AddItem(std::move(pStyle));
    CMeasure* pLower = pPart->GetSystemManager()->GetStaff(1)->GetMeasure(0);
    auto* pTrill = TagCast<CTrillChunkData>(
        CreateSpannerWithMarkers(nullptr, CTrillChunkData::TAG, pLower, 0x1000, pLower, 0x7000));
    ASSERT_NE(pTrill, nullptr);
    COpLongChunkBasePitchEx::Change(nullptr, pTrill, 0x8801400);
    // New spanners reach the page in three steps: the staves refresh their spanners, the layout is
    // invalidated, and the render lays the page out again. The other spanner tests keep to the
    // same order.
    for (int s = 0; s < 2; ++s)
        pPart->GetSystemManager()->GetStaff(s)->RefreshSpanners();
    document.GetScore()->InvalidateLayout(pPart);
    const QImage image = Render();

    // Every view has ink inside its item's box.
    std::map<LONG, int> inked;
    bool bRedSlur = false;
    // A spanner across a barline can have more than one view, so ink is summed by tag, and one
    // clearly red view is enough for the slur.
    for (const auto& [tag, box] : SpannerViewBoxes()) {
        inked[tag] += InkIn(image, box);
        if (tag == CSlurChunk::TAG)
            bRedSlur = bRedSlur || qRed(MostColoured(image, box)) > 200;
    }
    // Indexing the map adds a zero for a tag that no view had, so a view that was never laid out
    // fails here just as one without ink does.
    for (const LONG tag : {CSlurChunk::TAG, CTieChunk::TAG, CTupletChunk::TAG, CTrillChunk::TAG})
        EXPECT_GT(inked[tag], 10) << std::hex << tag;
    EXPECT_TRUE(bRedSlur);
}

// Edits applied straight to a score, with no history.
class DirectEditDocument : public COperationDocument {
public:
    explicit DirectEditDocument(CScore* pScore) : m_pScore(pScore) {}
    CScorePathRoot* GetScorePathRoot() override { return m_pScore; }
    CMidiPathRoot* GetMidiPathRoot() override { return nullptr; }
    // This and the autosave hook do nothing, so edits made through this document neither flag it
    // as changed nor start an autosave.
    void SetModifiedFlag(BOOL) override {}
    void OnAutosaveEdit() override {}

private:
    // Borrowed from the test's document, which has to outlive this object and the operation
    // manager built on it.
    CScore* m_pScore;
};

TEST_F(Tonvia4ViewTest, APedalLineIsDrawnWithANotchAtItsChange)
{
    // Under the upper staff from its first measure into the next, with a
    // pedal change in the first measure.
    ASSERT_TRUE(document.bLoaded);
    DirectEditDocument edits(document.GetScore());
    // The manager works on the edits object, which is therefore declared before it and destroyed
    // after it. Ids come from the document's own counter, so the new pedal chunks cannot clash
    // with ids that counter has already given out.
    COperationManager direct(&edits, nullptr, &document.GetObjectIdCounter());
    CPart* pPart = document.GetScore()->GetPart(0);
    CStaff* pUpper = pPart->GetSystemManager()->GetStaff(0);
    CLongPedalChunkData* pLine = CreatePedalLine(&direct, CLongPedalChunkData::KIND_MARKED, pUpper->GetMeasure(0),
                                                 0x1000, pUpper->GetMeasure(1), 0x6000);
    ASSERT_NE(pLine, nullptr);
    CLongPedalStepChunk* pChange = CreatePedalStep(&direct, pUpper->GetMeasure(0), 0x4000, pLine);
    ASSERT_NE(pChange, nullptr);
    pUpper->RefreshSpanners();
    document.GetScore()->InvalidateLayout(pPart);
    const QImage image = Render();

    // The notch rises from the line to half the bracket's height at the
    // change and falls back; beside it the line runs on at its own height.
    CPaintContext& paint = pView->GetContext()->GetPaintContext();
    const int nMargin = CTonvia4View::RULER_MARGIN;
    int nViews = 0;
    ForEachRowItem([&](const CLayoutStaffRow& row, const CDisplayItem& item) {
        const auto* pPedal = TagCast<CLongPedalChunk>(item.GetChunk());
        if (pPedal == nullptr)
            return;
        ++nViews;
        // The line is drawn at the base pitch and the bracket's top lies its height above. Both
        // are converted inside the visitor, where the view's own row is the current staff.
        const int yLine = nMargin + paint.PositionToY(pLine->GetBasePitch());
        const int yTop = nMargin + paint.PositionToY(pLine->GetBasePitch() + pLine->GetHeight());
        // This is the left edge of the view's measure in page units. The item's value is where the
        // view begins within the row, and taking off where it begins within the measure leaves the
        // measure's origin: a row at 100, a value of 340 and a begin of 40 give 400. Adding a
        // step's GetX then gives that step's place.
        const int nMeasureX = row.GetLeft() + item.GetValue() - pPedal->GetBeginX();
        const int xEnd = nMargin + paint.ToDevice(row.GetLeft() + item.GetRight());
        // The sample is centred four pixels before the end and reaches two to each side, so it
        // covers end - 6 to end - 2 and stays within the item.
        EXPECT_GT(InkAround(image, xEnd - 4, yLine, 2, 1), 0) << "the line reaches the item's end";
        // The remaining checks need the pedal change, so the view in the other measure is done
        // once its line has been found.
        if (pPedal->GetMeasure() != pChange->GetMeasure())
            return;
        const int xChange = nMargin + paint.ToDevice(nMeasureX + pChange->GetX());
        const int yNotch = (yLine + yTop) / 2;
        EXPECT_GT(InkAround(image, xChange, yNotch, 1, 1), 0) << "the notch's tip";
        EXPECT_EQ(InkAround(image, xChange, yLine, 1, 1), 0) << "the line opens under the notch";
        const int xStart = nMargin + paint.ToDevice(nMeasureX + pLine->GetFirstStep()->GetX());
        // The tick at the line's first step is sampled just below its top, which allows for
        // rounding at the very tip.
        EXPECT_GT(InkAround(image, xStart, yTop + 2, 1, 1), 0) << "the pedal-down tick";
    });
    // The line covers two measures and has one view in each. The count also proves that the checks
    // in the visitor ran at all.
    EXPECT_EQ(nViews, 2);
}

TEST_F(Tonvia4ViewTest, ShowsOnlyPleaseWaitWhileTheDocumentIsBusyAndRepaintsWhenItIsFree)
{
    const CRect rectPage = pView->GetContext()->GetPaintContext().GetPageRect(0);
    const int x = CTonvia4View::RULER_MARGIN + rectPage.left + 10;
    const int y = CTonvia4View::RULER_MARGIN + rectPage.top + 10;
    document.bBusy = true;
    // The probed point lies inside the page and would be white if the page were drawn, so the grey
    // there shows that the page was left out.
    EXPECT_EQ(Render().pixel(x, y) & 0xFFFFFF, 0xCCCCCCu);
    // The same timer is sent twice: while the document is still busy it must change nothing, and
    // only after bBusy is cleared does it bring the page back.
    pView->OnTimer(CTonvia4View::TIMER_BUSY);
    EXPECT_EQ(Render().pixel(x, y) & 0xFFFFFF, 0xCCCCCCu);
    document.bBusy = false;
    pView->OnTimer(CTonvia4View::TIMER_BUSY);
    EXPECT_EQ(Render().pixel(x, y) & 0xFFFFFF, 0xFFFFFFu);
    // Timers 5 and 6 are the view's own; the others reach the document.
    pView->OnTimer(CTonvia4View::TIMER_AFTER_OPENING);
    pView->OnTimer(CTonvia4View::TIMER_AUTOSAVE);
    pView->OnTimer(7);
    EXPECT_EQ(document.timers, (std::vector<UINT_PTR>{CTonvia4View::TIMER_AUTOSAVE, 7}));
}

TEST_F(Tonvia4ViewTest, PagePointsLieInsideTheRulerMarginsAndFollowTheScrollPosition)
{
    EXPECT_EQ(pView->ToPagePoint(CPoint(20, 20)), CPoint(0, 0));
    pView->OnVScroll(SB_LINEDOWN, 0, nullptr);
    const CPoint ptScroll = pView->GetScrollPosition();
    EXPECT_GT(ptScroll.y, 0);
    // With a margin of 20, client point (25, 30) lies 5 and 10 pixels inside it, and the scroll
    // position comes on top. The view has been scrolled first so that leaving out the scroll
    // offset would show.
    EXPECT_EQ(pView->ToPagePoint(CPoint(25, 30)), CPoint(5 + ptScroll.x, 10 + ptScroll.y));
}

TEST_F(Tonvia4ViewTest, DeferredScrollRunsFromTheEventLoopAndNotAtAllOnceTheViewIsGone)
{
    pView->PostDeferredCall(&CTonvia4View::OnVScroll, SB_LINEDOWN, nullptr);
    // Posting the call only queues it. The view has not moved until the posted events are
    // delivered.
    EXPECT_EQ(pView->GetScrollPosition().y, 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_GT(pView->GetScrollPosition().y, 0);

    // This time the view is destroyed while its call is still queued. There is nothing left to
    // inspect, so the test consists in delivering the events without the call reaching the deleted
    // view.
    pView->PostDeferredCall(&CTonvia4View::OnVScroll, SB_LINEDOWN, nullptr);
    pView.reset();
    QCoreApplication::sendPostedEvents();
}

TEST_F(Tonvia4ViewTest, AnImagePaneLeftAloneIsItsOwnPartnerAndHandlesKeysAndTheWheelInPlace)
{
    pView->SetPaneRole(0, 1);
    EXPECT_EQ(pView->GetPartnerView(), pView.get());
    // Going to the end first leaves room to scroll back. The positive wheel delta of 120, one
    // notch away from the user, must then make the y position smaller.
    pView->OnKeyDown(VK_END, 1, 0);
    const int nBottom = pView->GetScrollPosition().y;
    EXPECT_GT(nBottom, 0);
    EXPECT_TRUE(pView->OnMouseWheel(0, 120, CPoint(100, 100)));
    EXPECT_LT(pView->GetScrollPosition().y, nBottom);
}

TEST_F(Tonvia4ViewTest, CtrlUpAndDownMoveTheSelectedNotesInsteadOfScrolling)
{
    CScoreContext* pContext = pView->GetContext();
    // This test has not rendered anything, so the context is brought up to date by hand before its
    // current row is read.
    pContext->EnsureSynced();
    CStemChunk* pStem = nullptr;
    // The search takes the first stem in the order of measures, chunks and voice slots 0 to 3.
    // Once it is found the null checks keep the remaining turns of the loops from replacing it.
    for (CMeasure* pMeasure : pContext->GetCurrentRow()->GetMeasures())
        for (const auto& pChunk : pMeasure->GetChunks())
            if (auto* pColumn = TagCast<CVerticalEventChunk>(pChunk.get()); pColumn != nullptr && pStem == nullptr)
                for (int nSlot = 0; nSlot < 4 && pStem == nullptr; ++nSlot)
                    pStem = dynamic_cast<CStemChunk*>(pColumn->GetVoiceChunk(nSlot));
    ASSERT_NE(pStem, nullptr);
    ASSERT_GT(pStem->GetHeadCount(), 0);
    pStem->Select();
    const int nPitch = pStem->GetHead(0)->GetPitchPosition();

    // Ctrl held through the window system, as the key state reads it.
    QWindow keyboard;
    QTest::keyPress(&keyboard, Qt::Key_Control, Qt::ControlModifier);
    pView->OnKeyDown(VK_UP, 1, 0);
    EXPECT_GT(pStem->GetHead(0)->GetPitchPosition(), nPitch);
    pView->OnKeyDown(VK_DOWN, 1, 0);
    EXPECT_EQ(pStem->GetHead(0)->GetPitchPosition(), nPitch);
    // The modifier state belongs to the application and would reach later tests if Ctrl stayed
    // down. The checks made while it is held are EXPECTs, which carry on after a failure, so the
    // release is still reached.
    QTest::keyRelease(&keyboard, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(pView->GetScrollPosition().y, 0);

    // The stem is still selected here, so the only difference from the key press above is that
    // Ctrl is up.
    pView->OnKeyDown(VK_DOWN, 1, 0);
    EXPECT_GT(pView->GetScrollPosition().y, 0) << "without Ctrl the view scrolls";
    EXPECT_EQ(pStem->GetHead(0)->GetPitchPosition(), nPitch);
}

// A command id no class registers.
constexpr int ID_COUNTED_COMMAND = 64998;


TEST_F(Tonvia4ViewTest, AFullRefreshUpdatesTheStateOfEveryCommand)
{
    // A command whose state update counts its calls.
    auto pUpdates = std::make_shared<int>(0);
    TVQtActionManager* pManager = TVQtActionManager::Instance();
    // The action manager is shared by the program and the command stays registered after the test.
    // The update function therefore holds its own share of the counter, where a reference to a
    // local variable would dangle.
    pManager->RegisterCommand<CObject>(
        kTargetApplication, ID_COUNTED_COMMAND, [](CObject*) {}, [pUpdates](CObject*, CCmdUI*) { ++*pUpdates; });
    // Flushing first gets rid of updates still due from the registration, so that the count
    // started at zero afterwards belongs to the refresh hint alone.
    pManager->FlushActionUpdates();
    *pUpdates = 0;
    pView->OnUpdate(nullptr, CTonvia4View::HINT_REFRESH, nullptr);
    pManager->FlushActionUpdates();
    const int nAfterRefresh = *pUpdates;
    EXPECT_GT(nAfterRefresh, 0);
    // A relayout of rows is the counterexample: after it a flush must find nothing to update, and
    // the count stays where the refresh left it.
    pView->OnUpdate(nullptr, CTonvia4View::HINT_RELAYOUT_ROWS, nullptr);
    pManager->FlushActionUpdates();
    EXPECT_EQ(*pUpdates, nAfterRefresh);
}

TEST_F(Tonvia4ViewTest, OverTheRulerBandsTheCursorIsTheArrowWhateverTheTool)
{
    // The bands are 20 pixels wide, and one coordinate below 20 is enough for the arrow. Points 19
    // and 20 test the two sides of that edge.
    const struct {
        CPoint point;
        bool bArrow;
    } cases[] = {
        {CPoint(5, 300), true},
        {CPoint(300, 19), true},
        {CPoint(20, 20), false},
        {CPoint(300, 300), false},
    };
    // The zoom mode's cursor stands for a tool's.
    CToolPaletteState& tools = GetToolPaletteState();
    const DWORD dwSavedModes = tools.GetModeFlags();
    tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_ZOOM);
    tools.UpdateCursorForSelectedTool(FALSE, FALSE, FALSE);
    const QImage zoom = tools.GetCursor()->GetQCursor().pixmap().toImage();
    ASSERT_FALSE(zoom.isNull());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        // A cursor that neither outcome expects is set before each case, so that a case cannot
        // pass on what the previous one left behind.
        pView->m_hWnd->setCursor(Qt::CrossCursor);
        // OnSetCursor is given no position, so the move before it is what tells the view whether
        // the mouse is over a ruler.
        pView->OnMouseMove(0, c.point);
        EXPECT_TRUE(pView->OnSetCursor(pView.get(), HTCLIENT, 0));
        if (c.bArrow)
            EXPECT_EQ(pView->m_hWnd->cursor().shape(), Qt::ArrowCursor);
        else
            EXPECT_EQ(pView->m_hWnd->cursor().pixmap().toImage(), zoom);
    }
    tools.SetModeFlags(~DWORD{0}, dwSavedModes);
    tools.UpdateCursorForSelectedTool(FALSE, FALSE, FALSE);
}

TEST_F(Tonvia4ViewTest, TheImagePaneDrawsEachPageAsItsScannedImageAtTheZoom)
{
    ViewPageDecoder decoder;
    // The folder deletes its files when it goes out of scope, so it has to last as long as the
    // page images made in it are needed.
    QTemporaryDir folder;
    settings.SetDword(CPaintContext::ROLE_PROPERTIES[static_cast<size_t>(CPaintContext::ROLE_IMAGE_PAGE)], 0xFFFFFF);
    pView->SetPaneRole(0, 1);
    // The middle half of the page across, half of it down.
    ASSERT_TRUE(document.GetScore()->SetPageImage(0, 0, MakeBlockImage(folder, "middle.tif", "block 16 20 48 60"), 1));
    document.UpdateAllViews(nullptr, CTonvia4View::HINT_RELAYOUT, nullptr);

    // Ink along the page's middle row, its edges left out.
    const auto inkAcrossThePage = [this](QImage image) {
        // The page rectangle is read inside the lambda because it changes with the zoom. The
        // render passed as the argument has finished by then.
        const CRect rectPage = pView->GetContext()->GetPaintContext().GetPageRect(0);
        const int nMargin = CTonvia4View::RULER_MARGIN;
        const CPoint ptCentre(nMargin + rectPage.CenterPoint().x, nMargin + rectPage.CenterPoint().y);
        // Four pixels at each side keep the page's edges out of the count. For a page 1600 wide
        // this gives 796, and the second probe sits at 796 / 4 = 199 from the left, well short of
        // the middle half, which begins at 400.
        const int nHalf = rectPage.Width() / 2 - 4;
        return std::make_pair(InkAround(image, ptCentre.x, ptCentre.y, nHalf, 0),
                              InkAround(image, nMargin + rectPage.left + nHalf / 4, ptCentre.y, 2, 2));
    };
    const auto [nInkAtTwo, nLeftAtTwo] = inkAcrossThePage(Render());
    EXPECT_GT(nInkAtTwo, 700);
    EXPECT_EQ(nLeftAtTwo, 0);
    // At half the zoom the page's image is made again at half the size.
    pView->SetZoom(1.0);
    const auto [nInkAtOne, nLeftAtOne] = inkAcrossThePage(Render());
    // Halving the zoom halves the length of the inked run. The tolerance of 3 covers rounding at
    // the block's ends.
    EXPECT_NEAR(nInkAtOne, nInkAtTwo / 2, 3);
    EXPECT_EQ(nLeftAtOne, 0);

    // A new image for the page shows after the pages are laid out again.
    ASSERT_TRUE(document.GetScore()->SetPageImage(0, 0, MakeBlockImage(folder, "left.tif", "block 0 20 16 60"), 1));
    document.UpdateAllViews(nullptr, CTonvia4View::HINT_RELAYOUT, nullptr);
    const auto [nInkNow, nLeftNow] = inkAcrossThePage(Render());
    // The new block runs from 0 to 16 where the old one ran from 16 to 48, so it is half as wide.
    // It also starts at the page's left edge, where the second probe now finds ink.
    EXPECT_NEAR(nInkNow, nInkAtOne / 2, 3);
    EXPECT_GT(nLeftNow, 20);
}

// The tool-palette mode flags of one test, restored after it.
class ModeFlagsScope {
public:
    // The old flags are read in the initialiser list, before the body overwrites the whole flag
    // word.
    explicit ModeFlagsScope(DWORD dwFlags) : m_dwSaved(GetToolPaletteState().GetModeFlags())
    {
        GetToolPaletteState().SetModeFlags(0xFFFFFFFF, dwFlags);
    }
    ~ModeFlagsScope() { GetToolPaletteState().SetModeFlags(0xFFFFFFFF, m_dwSaved); }
    // A copy would write the saved flags back a second time, at whatever moment it happened to be
    // destroyed.
    ModeFlagsScope(const ModeFlagsScope&) = delete;
    ModeFlagsScope& operator=(const ModeFlagsScope&) = delete;

private:
    DWORD m_dwSaved;
};

TEST_F(Tonvia4ViewTest, HairpinsAndWordLinesAreDrawnWhereTheirViewsAreLaidOut)
{
    // A crescendo hairpin over the upper staff's first measure, a "cresc."
    // line over its second, an "accel." line over both measures of the
    // lower staff.
    ASSERT_TRUE(document.bLoaded);
    CPart* pPart = document.GetScore()->GetPart(0);
    CStaff* pUpper = pPart->GetSystemManager()->GetStaff(0);
    CStaff* pLower = pPart->GetSystemManager()->GetStaff(1);
    ASSERT_NE(CreateSpannerWithMarkers(nullptr, CHairpinChunkData::TAG, pUpper->GetMeasure(0), 0x1000,
                                       pUpper->GetMeasure(0), 0x7000, CDynamicCommonChunkData::kindCrescendo),
              nullptr);
    auto* pCresc = TagCast<CCrescendoChunkData>(
        CreateSpannerWithMarkers(nullptr, CCrescendoChunkData::TAG, pUpper->GetMeasure(1), 0x1000,
                                 pUpper->GetMeasure(1), 0x7000, CDynamicCommonChunkData::kindCrescendo));
    ASSERT_NE(pCresc, nullptr);
    COpLongChunkUncommonName::Change(nullptr, pCresc, "cresc.");
    ASSERT_NE(CreateSpannerWithMarkers(nullptr, CAccelerandoChunkData::TAG, pLower->GetMeasure(0), 0x1000,
                                       pLower->GetMeasure(1), 0x4000, 3),
              nullptr);
    for (CStaff* pStaff : {pUpper, pLower})
        pStaff->RefreshSpanners();
    document.GetScore()->InvalidateLayout(pPart);

    // The words alone; with hidden symbols shown, the lines after them.
    std::map<LONG, int> inked[2];
    for (const int nShown : {0, 1}) {
        // The scope lasts for one pass, so the flags are restored before the next pass sets its
        // own and again when the loop ends.
        ModeFlagsScope mode(nShown != 0 ? CToolPaletteState::MODE_SHOW_HIDDEN : 0);
        const QImage image = Render();
        for (const auto& [tag, box] : SpannerViewBoxes())
            inked[nShown][tag] += InkIn(image, box);
    }
    for (const LONG tag : {CHarpinChunk::TAG, CCrescendoChunk::TAG, CAccelerandoChunk::TAG})
        EXPECT_GT(inked[0][tag], 10) << std::hex << tag;
    // The hairpin is the control. Its ink must be exactly the same in both passes, which shows
    // that the gain of the two word lines below comes from their lines and not from a change in
    // how spanners are drawn in general.
    EXPECT_EQ(inked[1][CHarpinChunk::TAG], inked[0][CHarpinChunk::TAG]);
    for (const LONG tag : {CCrescendoChunk::TAG, CAccelerandoChunk::TAG})
        EXPECT_GT(inked[1][tag], inked[0][tag]) << std::hex << tag;
}

TEST_F(Tonvia4ViewTest, TheNudgeModeShowsTheHandlesOfASlurOnTheCurrentRowLinkedInPairs)
{
    // A slur on the upper staff, whose row is the current one, from its
    // first stem into the next measure; handles and links in green.
    ASSERT_TRUE(document.bLoaded);
    settings.SetDword(CPaintContext::ROLE_PROPERTIES[static_cast<size_t>(CPaintContext::ROLE_HIGHLIGHTED)], 0x00CC00);
    CPart* pPart = document.GetScore()->GetPart(0);
    CStaff* pUpper = pPart->GetSystemManager()->GetStaff(0);
    std::vector<CVerticalEventChunk*> first;
    std::vector<CVerticalEventChunk*> second;
    pUpper->GetMeasure(0)->CollectVerticalEvents(first);
    pUpper->GetMeasure(1)->CollectVerticalEvents(second);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    ASSERT_NE(CreateSlur(nullptr, pUpper->GetMeasure(0), first.front()->GetPosition() - 1, pUpper->GetMeasure(1),
                         second.front()->GetPosition() + 1),
              nullptr);
    pUpper->RefreshSpanners();
    document.GetScore()->InvalidateLayout(pPart);
    // The mode has to be in force before the render, since the handles are read from the row and
    // checked in the image afterwards.
    const ModeFlagsScope mode(CToolPaletteState::MODE_NUDGE);
    const QImage image = Render();

    const CLayoutStaffRow* pRow = pView->GetContext()->GetCurrentRow();
    ASSERT_NE(pRow, nullptr);
    std::vector<const CChunkHandle*> handles;
    for (const int nIndex : pRow->GetHandles()) {
        const CChunkHandle* pHandle = pRow->GetPools().handles.Get(nIndex);
        if (pHandle != nullptr && IsA<CSlurChunk>(pHandle->GetChunk()))
            handles.push_back(pHandle);
    }
    ASSERT_EQ(handles.size(), 4u);
    // The colour set above has the channels 0, 204 and 0 and passes. A point outside the image is
    // treated as white and fails.
    const auto isHandleColour = [&](int x, int y) {
        const QRgb c = image.valid(x, y) ? image.pixel(x, y) : qRgb(255, 255, 255);
        return qGreen(c) > 150 && qRed(c) < 100 && qBlue(c) < 100;
    };
    const CSize margin(CTonvia4View::RULER_MARGIN, CTonvia4View::RULER_MARGIN);
    for (size_t k = 0; k < handles.size(); ++k) {
        SCOPED_TRACE(k);
        // Each handle is a filled square with a dark outline where it
        // stored its point; 0 and 1, 2 and 3 are partners.
        ASSERT_EQ(handles[k]->GetPartner(), handles[k ^ 1]);
        // Handles store their position in the page plane, so the ruler margin is added before the
        // image is read.
        const CPoint pt = CPoint(handles[k]->GetDevicePosition()) + margin;
        EXPECT_TRUE(isHandleColour(pt.x, pt.y));
        // The fill's grey value, 204 * 16 / 32 = 102, is below 150 as well, so it is the chroma
        // limit that keeps the green pixels out of this count and leaves only the dark outline in
        // the 7 by 7 area.
        int nOutline = 0;
        for (int y = pt.y - 3; y <= pt.y + 3; ++y) {
            for (int x = pt.x - 3; x <= pt.x + 3; ++x)
                nOutline += image.valid(x, y) && qGray(image.pixel(x, y)) < 150 && Chroma(image.pixel(x, y)) < 40;
        }
        EXPECT_GE(nOutline, 12);
    }
    // A dotted link runs from each handle to its partner.
    for (size_t k = 0; k < handles.size(); k += 2) {
        SCOPED_TRACE(k);
        const CPoint a = CPoint(handles[k]->GetDevicePosition()) + margin;
        const CPoint b = CPoint(handles[k + 1]->GetDevicePosition()) + margin;
        // The longer of the two distances is used as the number of steps, so the walk from handle
        // to handle advances one pixel at a time along that axis and leaves no gaps.
        const int nSteps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        ASSERT_GT(nSteps, 8);
        int nDotted = 0;
        // Four steps at each end are left out to stay clear of the handles' own squares, which
        // have the same colour. That is why more than 8 steps are required above.
        for (int i = 4; i <= nSteps - 4; ++i) {
            const int x = a.x + (b.x - a.x) * i / nSteps;
            const int y = a.y + (b.y - a.y) * i / nSteps;
            // The neighbours to the right and below count too, because the drawn line may round to
            // a different pixel than this interpolation.
            nDotted += isHandleColour(x, y) || isHandleColour(x + 1, y) || isHandleColour(x, y + 1) ? 1 : 0;
        }
        // A dotted link colours only part of its length, so a third is enough. With 68 steps,
        // points 4 to 64 are tested and more than 20 of them must be green.
        EXPECT_GT(nDotted, (nSteps - 8) / 3);
    }
}

// The context's mouse point after OnMouseLeave. Finding it again after an event means that the
// event did not reach the score.
constexpr CPoint NO_MOUSE(-1, -1);

TEST_F(Tonvia4ViewTest, PressesInTheRulerBandsStayOutOfTheScoreAndTheMarginLinesBelongToIt)
{
    CScoreContext* pContext = pView->GetContext();
    // With the view scrolled, page points differ from client points by more than the margin, so a
    // press passed on without the scroll offset would be noticed.
    pView->OnVScroll(SB_LINEDOWN, 0, nullptr);
    const struct {
        CPoint point;
        bool bToScore;
    } cases[] = {
        {{20, 20}, true},  {{20, 300}, true}, {{300, 20}, true}, {{19, 300}, false},
        {{300, 19}, false}, {{5, 5}, false},  {{0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        // Clearing the point before each case makes sure that whatever is found afterwards was put
        // there by this case's press.
        pView->OnMouseLeave();
        ASSERT_EQ(pContext->GetMousePoint(), NO_MOUSE);
        pView->OnLButtonDown(MK_LBUTTON, c.point);
        pView->OnLButtonUp(0, c.point);
        EXPECT_EQ(pContext->GetMousePoint(), c.bToScore ? pView->ToPagePoint(c.point) : NO_MOUSE);
    }
}

TEST_F(Tonvia4ViewTest, AMoveOnAMarginLineReachesTheScoreOnlyWithAButtonHeld)
{
    CScoreContext* pContext = pView->GetContext();
    // A free move needs both coordinates beyond the margin line, so (21, 21) is the first point
    // that passes. With a button held even (5, 5) counts, which lets a drag run on over the
    // rulers; unscrolled it becomes page point (-15, -15), distinct from NO_MOUSE.
    const struct {
        CPoint point;
        UINT nFlags;
        bool bToScore;
    } cases[] = {
        {{20, 300}, 0, false}, {{300, 20}, 0, false}, {{21, 21}, 0, true},
        {{20, 300}, MK_LBUTTON, true}, {{300, 20}, MK_RBUTTON, true}, {{5, 5}, MK_LBUTTON, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " buttons " << c.nFlags);
        pView->OnMouseLeave();
        pView->OnMouseMove(c.nFlags, c.point);
        EXPECT_EQ(pContext->GetMousePoint(), c.bToScore ? pView->ToPagePoint(c.point) : NO_MOUSE);
    }
}

TEST_F(Tonvia4ViewTest, TheImagePaneTakesMouseInputOnlyUnderTheHandOrZoomMode)
{
    CScoreContext* pContext = pView->GetContext();
    const CPoint point(300, 200);
    // Role 1 is the score pane, which takes input with or without a mode. Role 0 is the image
    // pane, where only the last two modes let it through, while no mode and 0x100 do not.
    const struct {
        int nRole;
        DWORD dwMode;
        bool bToContext;
    } cases[] = {
        {1, 0, true},     {1, 0x100, true},      {0, 0, false},
        {0, 0x100, false}, {0, 0x800, true},      {0, 0x200000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.nRole << " mode 0x" << std::hex << c.dwMode);
        const ModeFlagsScope mode(c.dwMode);
        pView->SetPaneRole(c.nRole, 1);
        // A click in Zoom mode zooms, which moves the page point under the
        // window point: each event is expected where it lands.
        const auto expected = [&]() { return c.bToContext ? pView->ToPagePoint(point) : NO_MOUSE; };
        // Press, press and move each start from a cleared point, so that an event that is ignored
        // cannot be covered up by the point of the one before.
        pView->OnMouseLeave();
        CPoint ptExpected = expected();
        pView->OnLButtonDown(MK_LBUTTON, point);
        pView->OnLButtonUp(0, point);
        EXPECT_EQ(pContext->GetMousePoint(), ptExpected) << "left press";
        pView->OnMouseLeave();
        ptExpected = expected();
        pView->OnRButtonDown(MK_RBUTTON, point);
        pView->OnRButtonUp(0, point);
        EXPECT_EQ(pContext->GetMousePoint(), ptExpected) << "right press";
        pView->OnMouseLeave();
        ptExpected = expected();
        pView->OnMouseMove(0, point);
        EXPECT_EQ(pContext->GetMousePoint(), ptExpected) << "move";
    }
}

TEST_F(Tonvia4ViewTest, ARightPressOpensTheScoreMenuInPropertiesModeAndWithoutAToolToInsertOrDelete)
{
    CScoreContext* pContext = pView->GetContext();
    const CPoint point(300, 200);
    const int nTool = CToolPaletteState::FIRST_TOOL;
    const BYTE bSavedFlags = GetToolPaletteState().GetToolFlags(nTool);
    // Mode 0x100000 opens the menu whether or not a tool is selected, while mode 0x10 opens it
    // only without one. Mode 0x100 does not open it even when no tool is selected, and the press
    // goes to the score.
    const struct {
        DWORD dwMode;
        BYTE bToolFlags;
        bool bMenu;
    } cases[] = {
        {0x100000, 0, true},
        {0x100000, CToolPaletteState::TOOL_EXCLUSIVE | CToolPaletteState::TOOL_SELECTED, true},
        {0x10, 0, true},
        {0x40, 0, true},
        {0x10, CToolPaletteState::TOOL_EXCLUSIVE | CToolPaletteState::TOOL_SELECTED, false},
        {0x100, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode 0x" << std::hex << c.dwMode << " tool flags 0x" << int(c.bToolFlags));
        const ModeFlagsScope mode(c.dwMode);
        GetToolPaletteState().SetToolFlags(nTool, c.bToolFlags);
        // The timer's callback writes to this string by reference, so it has to run before the
        // turn of the loop ends. The open menu's event loop takes care of that, or else the
        // processEvents call after the press.
        QString strTitle;
        // The menu runs modally; the first turn of its loop reads and closes it.
        QTimer::singleShot(0, [&] {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // With no menu open the title stays empty, which is what the cases without a menu
            // expect.
            if (pMenu == nullptr)
                return;
            const QList<QAction*> actions = pMenu->actions();
            const QList<QLabel*> labels = pMenu->findChildren<QLabel*>();
            // QList::value gives a null pointer when the list is empty, so a menu without actions
            // is handled too and simply leaves the title empty.
            if (dynamic_cast<TVQtContextMenuTitleAction*>(actions.value(0)) != nullptr && !labels.isEmpty())
                strTitle = labels.front()->text();
            // Closing the menu ends its modal loop, which lets the right-button handler return to
            // the test.
            pMenu->close();
        });
        pView->OnMouseLeave();
        pView->OnRButtonDown(MK_RBUTTON, point);
        pView->OnRButtonUp(0, point);
        // Without a menu the timer is still due.
        QCoreApplication::processEvents();
        EXPECT_EQ(strTitle, c.bMenu ? "Score Properties" : "");
        // A press that opened the menu goes no further, so the context's point is still the
        // cleared one.
        EXPECT_EQ(pContext->GetMousePoint(), c.bMenu ? NO_MOUSE : pView->ToPagePoint(point)) << "the press reaches the score";
    }
    GetToolPaletteState().SetToolFlags(nTool, bSavedFlags);
}

// The palette selection of one test, put back after it.
class PaletteSelectionScope {
public:
    // ToolFlagTable hands out the shared table itself. Storing it in a member takes a full copy,
    // which later changes of the tools do not touch.
    PaletteSelectionScope() : m_table(ToolFlagTable()), m_dwModes(GetToolPaletteState().GetModeFlags()) {}
    ~PaletteSelectionScope()
    {
        // Assigning to the returned reference writes the copy back into the shared table as a
        // whole, tools that were not selected included.
        ToolFlagTable() = m_table;
        GetToolPaletteState().SetModeFlags(~DWORD{0}, m_dwModes);
    }

private:
    std::array<BYTE, 179> m_table;
    DWORD m_dwModes;
};

TEST_F(Tonvia4ViewTest, APaletteToolSelectsInInsertModeAndTheScoreShowsItsCursor)
{
    const PaletteSelectionScope scope;
    CToolPaletteState& tools = GetToolPaletteState();
    tools.ClearToolSelection(TRUE);
    // Starting in properties mode makes the change to insert mode below the work of the tool
    // selection alone.
    tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_PROPERTIES);
    // The cursor depends on where the mouse was last seen, so it is placed over the page before
    // the tool is chosen.
    pView->OnMouseMove(0, CPoint(400, 400));
    pView->OnSelectPaletteTool(TOOL_NOTE_QUARTER);
    EXPECT_EQ(tools.GetSelectedTool(), TOOL_NOTE_QUARTER);
    EXPECT_EQ(tools.GetModeFlags() & CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_INSERT);
    EXPECT_EQ(tools.GetRecentTools().GetEntries().front().tool, TOOL_NOTE_QUARTER);
    // The tool's number serves as the id of its cursor as well. The pictures are compared, since
    // two cursor objects with the same look need not be the same object.
    const QCursor& expected = LoadCursorA(nullptr, TOOL_NOTE_QUARTER)->GetQCursor();
    EXPECT_EQ(pView->m_hWnd->cursor().pixmap().toImage(), expected.pixmap().toImage());

    // Over the rulers the arrow, whatever the tool.
    pView->OnMouseMove(0, CPoint(5, 400));
    pView->UpdateToolCursor(FALSE);
    EXPECT_EQ(pView->m_hWnd->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Tonvia4ViewTest, HoldingShiftNudgesWithoutToolsUntilItIsLetGo)
{
    const PaletteSelectionScope scope;
    CToolPaletteState& tools = GetToolPaletteState();
    tools.ClearToolSelection(TRUE);
    // A note and a dot can be selected together. Using both shows that Shift puts back the whole
    // selection and not just the main tool.
    pView->OnSelectPaletteTool(TOOL_NOTE_EIGHTH);
    pView->OnSelectPaletteTool(TOOL_DOT);

    pView->OnKeyDown(VK_SHIFT, 1, 0);
    // The temporary flag stands beside the nudge mode, in contrast to the plain insert mode
    // expected once the key is up.
    EXPECT_EQ(tools.GetModeFlags() & CToolPaletteState::MODE_MASK,
              CToolPaletteState::MODE_TEMPORARY | CToolPaletteState::MODE_NUDGE);
    EXPECT_EQ(tools.GetSelectedTool(), 0);
    EXPECT_EQ(tools.GetCursorId(), 0);
    EXPECT_EQ(tools.GetCursor(), LoadCursorA(nullptr, CToolPaletteState::CURSOR_NUDGE));
    // The key repeats while it is held; the saved tools stay.
    pView->OnKeyDown(VK_SHIFT, 1, 0);
    // The dot was selected after the note, yet the eighth note still heads the recent tools.
    // Neither the dot nor the repeated Shift press has pushed it from its place.
    EXPECT_EQ(tools.GetRecentTools().GetEntries().front().tool, TOOL_NOTE_EIGHTH);

    pView->OnKeyUp(VK_SHIFT, 1, 0);
    EXPECT_EQ(tools.GetModeFlags() & CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_INSERT);
    EXPECT_EQ(tools.GetSelectedTool(), TOOL_NOTE_EIGHTH);
    // GetSelectedTool reports the note, so the dot has to be looked up within its own range of
    // tools.
    EXPECT_EQ(tools.GetSelectedToolInRange(TOOL_DOT, TOOL_DOUBLE_DOT), TOOL_DOT);
}

} // namespace
} // namespace tv
