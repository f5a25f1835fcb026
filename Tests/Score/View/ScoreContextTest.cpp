// The editing context over a score of two parts of several pages each:
// synchronisation, navigation, coordinates, the command helper, the
// graphical controllers and the selection kept in step after a paint.

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Resources/ResourceIds.h"
#include "Score/Chunk.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/NewRirSettings.h"
#include "Score/PageImage.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/ObjectIdCounter.h"
#include "Score/Pagging/EditingView.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/ScorePageList.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplateList.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../../TestData.h"
#include "../ScoreTestModel.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

namespace tv {
namespace {

// The 120-bar song of three pages with a second part of a duet's staves
// appended after it, laid out into pages of its own; with an undo history.
class TwoPartDocument : public CScoreDocument, public COperationDocument {
public:
    TwoPartDocument()
    {
        // The property sets are made before the load, because LoadZuz receives this document and
        // can ask it for its properties.
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        CZuzReader reader(CString(TV_TEST_DATA "/zuz/many_pages.zuz"), nullptr);
        // LoadFile has to succeed before LoadZuz runs, and the short circuit keeps that order. On
        // failure the constructor returns early with bLoaded false, and the score stays without
        // its second part.
        bLoaded = reader.LoadFile() && score.LoadZuz(this, reader);
        if (!bLoaded)
            return;
        const CSystemTemplateList templates;
        // The new part goes in at index 1, behind the loaded part at index 0. A null result means
        // it could not be built; bLoaded then turns false and no systems are appended.
        CPart* pPart = score.BuildFromSettings(1, nullptr, CNewRirSettings(), *templates.GetTemplate(10),
                                               CScorePageList());
        bLoaded = pPart != nullptr;
        if (bLoaded)
            pPart->AppendSystems(nullptr, 6, 4);
        // The part came after the load, so the layout is invalidated to give both parts pages in
        // the score's page list.
        score.InvalidateLayout(nullptr);
    }

    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    COperationManager* GetOperationManager() override { return &manager; }
    BOOL SetBusy(BOOL) override { return FALSE; }
    // The score itself is the root of score paths, while the MIDI root below is null, so
    // operations recorded here can concern the score alone.
    CScorePathRoot* GetScorePathRoot() override { return &score; }
    CMidiPathRoot* GetMidiPathRoot() override { return nullptr; }
    void SetModifiedFlag(BOOL) override {}
    void OnAutosaveEdit() override {}

    // True once the file is loaded and the second part is built. Tests that depend on the score's
    // content assert it first, since a constructor cannot end a test by itself.
    bool bLoaded = false;
    CScore score;
    // Declared before manager, which takes its address. Members are destroyed in reverse order, so
    // the manager goes before the history it points to.
    COperationHistory history{this};
    COperationManager manager{this, &history, &m_counter};

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{100};
};

// Records what the context asks of its view.
class RecordingView : public IEditingView {
public:
    // There is no device outside a paint. Tests that draw hand their own CDC to Draw or
    // DrawForEditing.
    CDC* GetEditingDC() override { return nullptr; }
    void ReleaseEditingDC(CDC*) override {}
    // Keeps the target point and the mode in call order and drops the third argument, so a test
    // can check both where a scroll went and how many there were.
    void ScrollToPoint(CPoint pt, int nMode, BOOL) override { scrolls.emplace_back(pt, nMode); }
    CPoint GetEditingScrollPosition() const override { return {}; }
    CRect GetEditingClientRect() const override { return CRect(0, 0, 800, 600); }
    void SetEditingTimer(UINT_PTR, UINT) override {}
    void KillEditingTimer(UINT_PTR) override {}
    void RepaintView() override { ++nRepaints; }
    void RepaintRect(const CRect&) override {}
    void UpdateAllViews() override {}
    void UpdateRulers() override { ++nRulerUpdates; }
    BOOL IsInPrintPreview() const override { return FALSE; }
    // Null unless a test sets pPartner, so the context normally works as a single pane.
    IEditingView* GetPartnerEditingView() const override { return pPartner; }
    BOOL IsScorePane() const override { return bScorePane; }

    // Grows with each scroll request, including those made while a test is still moving to its
    // starting place; PlaceAt empties it for that reason.
    std::vector<std::pair<CPoint, int>> scrolls;
    int nRepaints = 0;
    int nRulerUpdates = 0;
    IEditingView* pPartner = nullptr;
    // TRUE makes this the pane that edits. The page image tests set it to FALSE, because a score
    // pane keeps no page lists and so no cached page bitmaps.
    BOOL bScorePane = TRUE;
};


// Where the context stands: page, part, line and row indices.
struct Position {
    // Counted over the whole score, not within the part: with three pages in the first part, page
    // 3 is the first page of the second part. The line and row count within their page and line,
    // and a row of -1 means the line has no rows.
    int nPage;
    int nPart;
    int nLine;
    int nRow;

    // Comparing whole positions lets one EXPECT_EQ cover all four indices.
    friend bool operator==(const Position&, const Position&) = default;
};

// GoogleTest finds this operator by argument-dependent lookup, so it has to stay in the namespace
// of Position. Without it a failed comparison would print raw bytes.
std::ostream& operator<<(std::ostream& os, const Position& position)
{
    return os << "page " << position.nPage << ", part " << position.nPart << ", line " << position.nLine << ", row "
              << position.nRow;
}

Position PositionOf(const CScoreContext& context)
{
    // The values fill the aggregate by order, so they must follow the order of the fields in
    // Position.
    return {context.GetCurrentPageIndex(), context.GetPartIndex(), context.GetCurrentLineIndex(),
            context.GetCurrentRowIndex()};
}

// The second part loses its staves, so that its lines have no rows.
void RemoveSecondPartStaves(TwoPartDocument& document)
{
    CSystemManager* pSystems = document.score.GetPart(1)->GetSystemManager();
    // Removes staff 0 each time, since the remaining staves move down as the list shrinks;
    // counting an index upwards would skip some.
    while (pSystems->GetStaffCount() > 0)
        pSystems->RemoveStaff(pSystems->GetStaff(0));
    // The lines laid out earlier still have rows for the removed staves, so the layout has to be
    // made anew.
    document.score.InvalidateLayout(nullptr);
}

// The context's current page index moved to the page, unsynchronised.
void StepToPage(CScoreContext& context, int nPage)
{
    // At most one of the two loops runs. They end solely when the index equals nPage, so the
    // target must be a page the steps can reach. The caller synchronises afterwards to bind the
    // page, line and row to the new index.
    while (context.GetCurrentPageIndex() < nPage)
        context.NextPage();
    while (context.GetCurrentPageIndex() > nPage)
        context.PreviousPage();
}

// GoogleTest builds a new fixture for each test, so edits to the document and its history do not
// carry over. The tool palette state is global and lies outside the fixture, so tests that change
// it restore it themselves.
class ScoreContextTest : public testing::Test {
protected:
    // The view's zoom of 91.44 pixels per inch.
    ScoreContextTest()
    {
        // The zoom is set before the first synchronisation, because a changed zoom calls for
        // synchronising again. The result is not asserted here, as the ASSERT macros cannot be
        // used in a constructor.
        context.SetZoom(1.0);
        context.SyncWithScore();
    }

    int PageCount() const { return static_cast<int>(document.score.GetLayoutPages().size()); }
    // Takes an index over the whole score and does not check it, so n must be below the number of
    // layout pages.
    CLayoutPage* Page(int n) const { return document.score.GetLayoutPages()[static_cast<size_t>(n)]; }
    // Synchronised at the page and line, through the view's page steps and
    // the line navigation within the page.
    void PlaceAt(int nPage, int nLine)
    {
        StepToPage(context, nPage);
        ASSERT_TRUE(context.SyncWithScore());
        while (context.GetCurrentLineIndex() > nLine)
            context.GoToPreviousLine();
        while (context.GetCurrentLineIndex() < nLine)
            context.GoToNextLine();
        ASSERT_EQ(PositionOf(context).nLine, nLine);
        // The line steps above may have scrolled the view. Clearing the record leaves just the
        // scrolls of the move under test.
        view.scrolls.clear();
    }

    // The context holds pointers to the document's score and manager and to the view, so it is
    // declared last and destroyed first.
    TwoPartDocument document;
    RecordingView view;
    CScoreContext context{&document.score, &document.manager, &view};
};

TEST_F(ScoreContextTest, TheFixtureHasTwoPartsOfSeveralPages)
{
    ASSERT_TRUE(document.bLoaded);
    ASSERT_EQ(document.score.GetPartCount(), 2);
    // Other tests rely on these counts: pages 0 to 2 belong to the first part, so page 3 opens the
    // second part and page 4 must exist as its second page.
    EXPECT_EQ(document.score.GetPart(0)->GetLayoutPageCount(), 3);
    EXPECT_GE(document.score.GetPart(1)->GetLayoutPageCount(), 2);
}

TEST_F(ScoreContextTest, SynchronisingBindsThePositionFromItsIndicesOrFailsLeavingNothingStale)
{
    ASSERT_TRUE(document.bLoaded);
    struct Case {
        const char* name;
        // Brings an already synchronised context into the state under test, by moving its index,
        // by editing the document, or both. It must not leave the context synchronised if the case
        // is about the next synchronisation.
        std::function<void(TwoPartDocument&, CScoreContext&)> arrange;
        bool bSynced;
        // A page of -1 stands for the last page, whose number depends on the layout; it is
        // replaced before comparing. For a case that fails to synchronise, the position is not
        // compared at all.
        Position expected;
    };
    // The first part has three pages, so its last one has index 2. That is also the score's last
    // page once the second part is removed.
    const int nLastOfFirstPart = 2;
    const Case cases[] = {
        {"the first use binds page 0's first line and row", [](TwoPartDocument&, CScoreContext&) {}, true,
         {0, 0, 0, 0}},
        {"a page of the second part makes that part current",
         [](TwoPartDocument&, CScoreContext& context) { StepToPage(context, 4); }, true, {4, 1, 0, 0}},
        {"a step past the last page is clamped to the last page",
         [](TwoPartDocument& document, CScoreContext& context) {
             // With five pages, for example, this reaches index 4 and NextPage then moves to 5,
             // which synchronising has to bring back to 4.
             StepToPage(context, static_cast<int>(document.score.GetLayoutPages().size()) - 1);
             context.NextPage();
         },
         true, {-1, 1, 0, 0}},
        {"the last page deleted while current: the new last page",
         [](TwoPartDocument& document, CScoreContext& context) {
             StepToPage(context, static_cast<int>(document.score.GetLayoutPages().size()) - 1);
             // Binds the context to the page about to disappear, so the test covers pointers into
             // a removed part as well as an index that is now too high.
             ASSERT_TRUE(context.SyncWithScore());
             document.score.RemovePartAt(1);
             document.score.InvalidateLayout(nullptr);
         },
         true, {nLastOfFirstPart, 0, 0, 0}},
        {"a line without rows leaves row -1",
         [](TwoPartDocument& document, CScoreContext& context) {
             // The lines themselves remain after the staves are gone, so the page and line can
             // still be bound and synchronising succeeds.
             RemoveSecondPartStaves(document);
             StepToPage(context, 3);
         },
         true, {3, 1, 0, -1}},
        {"no pages: false",
         [](TwoPartDocument& document, CScoreContext&) {
             // Removed from the back, so that index 0 still names the first part after the second
             // is gone.
             document.score.RemovePartAt(1);
             document.score.RemovePartAt(0);
             document.score.InvalidateLayout(nullptr);
         },
         false, {0, 0, 0, 0}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Hides the fixture's document with one of the case's own, because several cases remove
        // parts or staves and must not affect the next.
        TwoPartDocument document;
        ASSERT_TRUE(document.bLoaded);
        CScoreContext context(&document.score, &document.manager, nullptr);
        context.SetZoom(1.0);
        // The context is bound once before the change, so that a failure to drop the old page,
        // line or row would show afterwards.
        ASSERT_TRUE(context.SyncWithScore());
        test.arrange(document, context);
        // Read after the arrangement, so that the failing case can show that SyncWithScore itself
        // left the stored revision alone.
        const int nRevision = context.GetLayoutRevision();
        EXPECT_EQ(context.SyncWithScore(), test.bSynced);
        const auto& pages = document.score.GetLayoutPages();
        Position expected = test.expected;
        if (expected.nPage < 0)
            expected.nPage = static_cast<int>(pages.size()) - 1;
        // A failed synchronisation must leave null pointers and zero origins, not the page from
        // before the change. Keeping the old revision leaves the context still out of date.
        if (!test.bSynced) {
            EXPECT_EQ(context.GetLayoutRevision(), nRevision) << "the revision is not stored";
            EXPECT_EQ(context.GetCurrentPage(), nullptr);
            EXPECT_EQ(context.GetCurrentLine(), nullptr);
            EXPECT_EQ(context.GetCurrentRow(), nullptr);
            EXPECT_EQ(context.GetPageOrigin(true), CPoint(0, 0));
            EXPECT_EQ(context.GetPageOrigin(false), CPoint(0, 0));
            EXPECT_FALSE(context.HasNextLine());
            continue;
        }
        EXPECT_EQ(PositionOf(context), expected);
        EXPECT_EQ(context.GetLayoutRevision(), document.score.GetLayoutRevision());
        ASSERT_LT(expected.nPage, static_cast<int>(pages.size()));
        CLayoutPage* pPage = pages[static_cast<size_t>(expected.nPage)];
        EXPECT_EQ(context.GetCurrentPage(), pPage);
        EXPECT_EQ(context.GetCurrentPart(), document.score.GetPart(expected.nPart));
        EXPECT_EQ(context.GetCurrentLine(), pPage->GetLines()[static_cast<size_t>(expected.nLine)].get());
        // GetRowAt gives null for row -1, so the same comparison serves lines with and without
        // rows; the next check makes the null explicit.
        EXPECT_EQ(context.GetCurrentRow(), CScoreContext::GetRowAt(context.GetCurrentLine(), expected.nRow));
        EXPECT_EQ(context.GetCurrentRow() == nullptr, expected.nRow < 0);
    }
}

TEST_F(ScoreContextTest, ALayoutNewerThanTheContextHidesThePositionUntilSynchronised)
{
    ASSERT_TRUE(document.bLoaded);
    // Makes the score's layout newer than the one the context is bound to. The getters must then
    // answer null instead of handing out objects of the earlier layout, until EnsureSynced binds
    // them again.
    document.score.InvalidateLayout(nullptr);
    EXPECT_EQ(context.GetCurrentPage(), nullptr);
    EXPECT_EQ(context.GetCurrentLine(), nullptr);
    EXPECT_EQ(context.GetCurrentRow(), nullptr);
    context.EnsureSynced();
    EXPECT_EQ(context.GetCurrentPage(), Page(0));
    EXPECT_EQ(context.GetCurrentLine(), Page(0)->GetFirstLine());
    EXPECT_EQ(context.GetCurrentRow(), CScoreContext::GetRowAt(Page(0)->GetFirstLine(), 0));
}

TEST_F(ScoreContextTest, SynchronisingDropsTheCurrentObjectAndItsHighlight)
{
    ASSERT_TRUE(document.bLoaded);
    CLayoutStaffRow* pRow = context.GetCurrentRow();
    ASSERT_NE(pRow, nullptr);
    // The row's items have to be built before they are read. The list holds keys, not objects, so
    // the item itself is fetched from the row's pool.
    pRow->EnsureItemsBuilt();
    ASSERT_FALSE(pRow->GetItems().empty());
    CDisplayItem* pItem = pRow->GetPools().items.Get(pRow->GetItems().front());
    ASSERT_NE(pItem, nullptr);
    // The highlight is checked on the chunk, since the display item is what the context lets go of
    // when it synchronises.
    CChunk* pChunk = pItem->GetChunk();
    ASSERT_NE(pChunk, nullptr);
    context.SetCurrentObject(pItem);
    context.HighlightObject(pItem, TRUE);
    ASSERT_EQ(context.GetCurrentObject(), pItem);

    // A new zoom synchronises anew over the same layout.
    context.SetZoom(1.5);
    context.EnsureSynced();
    EXPECT_EQ(context.GetCurrentObject(), nullptr);
    EXPECT_FALSE(pChunk->IsMarked());
}

TEST_F(ScoreContextTest, ACommandNeedingARowDoesNothingOnALineWithoutRows)
{
    ASSERT_TRUE(document.bLoaded);
    RemoveSecondPartStaves(document);
    StepToPage(context, 3);
    ASSERT_TRUE(context.SyncWithScore());
    ASSERT_EQ(context.GetCurrentRow(), nullptr);
    bool bAsked = false;
    bool bEdited = false;
    const int nRevision = document.score.GetLayoutRevision();
    // The row is required before the question is put, so neither callback may run. Each lambda
    // sets its flag and gives an accepting answer in one expression, so nothing but the missing
    // row can stop the command.
    EXPECT_FALSE(context.RunCommand(
        IDS_CHANGE_HEADER, [&](CScoreContext::CCommandStep&) { return bEdited = true; },
        CScoreContext::COMMAND_NEEDS_ROW, [&] { return bAsked = true, IDOK; }));
    EXPECT_FALSE(bAsked);
    EXPECT_FALSE(bEdited);
    EXPECT_FALSE(document.history.CanUndo());
    // An unchanged revision shows that the refused command did not cause a new layout either.
    EXPECT_EQ(document.score.GetLayoutRevision(), nRevision);
}

TEST_F(ScoreContextTest, NavigationMovesByLinePageAndPartAndScrollsTheLineToTheCorner)
{
    ASSERT_TRUE(document.bLoaded);
    // Taken from the layout instead of written as numbers, so the table holds however many lines
    // fit on a page.
    const int nFirstPageLines = Page(0)->GetLineCount();
    const int nFirstPartLastPage = document.score.GetPart(0)->GetLastLayoutPage()->GetScoreIndex();
    const int nSecondPartFirstPage = document.score.GetPart(1)->GetFirstLayoutPage()->GetScoreIndex();
    struct Case {
        const char* name;
        int nPage;
        int nLine;
        void (CScoreContext::*go)();
        int nExpectedPage;
        int nExpectedLine;
        // False for moves that have nowhere to go; these must leave the position as it was and
        // must not scroll.
        bool bMoves;
    };
    const Case cases[] = {
        {"next line within the page", 0, 3, &CScoreContext::GoToNextLine, 0, 4, true},
        {"next line on the page's last line", 0, nFirstPageLines - 1, &CScoreContext::GoToNextLine, 1, 0, true},
        {"previous line within the page", 1, 3, &CScoreContext::GoToPreviousLine, 1, 2, true},
        {"previous line on a page's first line: the previous page's last line", 1, 0,
         &CScoreContext::GoToPreviousLine, 0, nFirstPageLines - 1, true},
        {"previous line on the first page's first line", 0, 0, &CScoreContext::GoToPreviousLine, 0, 0, false},
        {"next page", 0, 5, &CScoreContext::GoToNextPage, 1, 0, true},
        {"previous page", 2, 4, &CScoreContext::GoToPreviousPage, 1, 0, true},
        {"previous page on the first page", 0, 2, &CScoreContext::GoToPreviousPage, 0, 2, false},
        {"next part: its first page, line 0", 1, 6, &CScoreContext::GoToNextPart, nSecondPartFirstPage, 0, true},
        {"previous part: its last page, line 0", nSecondPartFirstPage + 1, 1, &CScoreContext::GoToPreviousPart,
         nFirstPartLastPage, 0, true},
        {"previous part in the first part", 1, 1, &CScoreContext::GoToPreviousPart, 1, 1, false},
    };
    // The cases share one context. PlaceAt sets the full starting position each time, so their
    // order does not matter.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        PlaceAt(test.nPage, test.nLine);
        (context.*test.go)();
        EXPECT_EQ(context.GetCurrentPageIndex(), test.nExpectedPage);
        EXPECT_EQ(context.GetCurrentLineIndex(), test.nExpectedLine);
        EXPECT_EQ(context.GetCurrentPage(), Page(test.nExpectedPage));
        EXPECT_EQ(context.GetCurrentPart(), Page(test.nExpectedPage)->GetPart());
        EXPECT_EQ(context.GetLayoutRevision(), document.score.GetLayoutRevision());
        if (!test.bMoves) {
            EXPECT_TRUE(view.scrolls.empty());
            continue;
        }
        // The line's first row at the window's top-left.
        const CLayoutLine* pLine = context.GetCurrentLine();
        const CLayoutStaffRow* pRow = CScoreContext::GetRowAt(pLine, 0);
        ASSERT_NE(pRow, nullptr);
        CPaintContext& paint = context.GetPaintContext();
        // The expected corner is the page's origin plus the row's offset, both in device pixels.
        // The paint context is asked by GetPageIndex, while navigation uses the index over the
        // whole score.
        const CPoint ptOrigin = paint.GetPageOriginDevice(context.GetCurrentPage()->GetPageIndex());
        const CPoint ptRow(ptOrigin.x + paint.ToDevice(pRow->GetLeft()),
                           ptOrigin.y + paint.ToDevice(pLine->GetRowTop(pRow)));
        // Exactly one scroll is allowed: a move to another page must not scroll once for the page
        // and again for the line.
        ASSERT_EQ(view.scrolls.size(), 1u);
        EXPECT_EQ(view.scrolls[0].first, ptRow);
        EXPECT_EQ(view.scrolls[0].second, 2);
    }
}

TEST_F(ScoreContextTest, DevicePointsBecomeScoreUnitsAtTheZoomTruncatedTowardZero)
{
    struct Case {
        double dZoom;
        CPoint ptDevice;
        CPoint ptScore;
    };
    // The expected values are the device value times 100 divided by the zoom, with the fraction
    // dropped. At 150, 250 gives 166.67 and so 166, and -1 gives -0.67 and so 0, where rounding
    // down would give -1. The negative points are there to tell these two apart.
    const Case cases[] = {
        {33.3, {100, 250}, {300, 750}},  {33.3, {-100, -250}, {-300, -750}}, {33.3, {-1, 7}, {-3, 21}},
        {150, {100, 250}, {66, 166}},    {150, {-100, -250}, {-66, -166}},   {150, {-1, 7}, {0, 4}},
        {400, {100, 250}, {25, 62}},     {400, {-100, -250}, {-25, -62}},    {400, {-3, 7}, {0, 1}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.dZoom << " at " << test.ptDevice.x << "," << test.ptDevice.y);
        context.SetZoom(test.dZoom);
        EXPECT_EQ(context.ToScorePoint(test.ptDevice), test.ptScore);
        // The record must carry both forms of the point, the pixel as given and the same score
        // units as ToScorePoint, and pass the flags through unchanged.
        const tagClickRecord click = context.MakeClickRecord(test.ptDevice, 0x8);
        EXPECT_EQ(click.ptPixel, test.ptDevice);
        EXPECT_EQ(click.ptLogical, test.ptScore);
        EXPECT_EQ(click.nFlags, 0x8u);
    }
}

// The palette's mode word for the test's span, restored after.
class PaletteModes {
public:
    // The old word is read in the initialiser, before the body changes it.
    explicit PaletteModes(DWORD dwBits) : m_dwWas(GetToolPaletteState().GetModeFlags())
    {
        // The first argument is the mask of bits to change and the second their new values, so
        // bits outside the two modes stay as they are. A mode missing from dwBits is switched off.
        GetToolPaletteState().SetModeFlags(CScoreContext::MODE_REBEAM | CScoreContext::MODE_RESPACE, dwBits);
    }
    // The mask of all ones puts back the whole word, including bits that the test's code may have
    // changed meanwhile.
    ~PaletteModes() { GetToolPaletteState().SetModeFlags(~DWORD(0), m_dwWas); }
    // A copy would write the saved word back a second time, at the wrong moment.
    PaletteModes(const PaletteModes&) = delete;
    PaletteModes& operator=(const PaletteModes&) = delete;

private:
    DWORD m_dwWas;
};

TEST_F(ScoreContextTest, ACommandIsOneUndoStepOrNothingAtAll)
{
    ASSERT_TRUE(document.bLoaded);
    CPart* pPart = document.score.GetPart(0);
    const CString strName = pPart->GetName();
    // Makes two recorded changes through the step's manager, so a test can tell one combined undo
    // step from two and see whether a rollback reaches both.
    const auto rename = [pPart](CScoreContext::CCommandStep& step) {
        pPart->SetName(step.GetManager(), "Renamed");
        // Switches between zero and 1, so the new value differs from the old whatever the file
        // holds: 0 becomes 1, and anything else becomes 0.
        pPart->SetParam(step.GetManager(), 0, pPart->GetParam(0) != 0 ? 0 : 1);
        return true;
    };
    const int nParam = pPart->GetParam(0);

    // Cancelled at the question: nothing asked of the model, no step.
    int nRevision = document.score.GetLayoutRevision();
    EXPECT_FALSE(context.RunCommand(IDS_CHANGE_HEADER, rename, 0, [] { return IDCANCEL; }));
    EXPECT_EQ(pPart->GetName(), strName);
    EXPECT_FALSE(document.history.CanUndo());
    EXPECT_EQ(document.score.GetLayoutRevision(), nRevision);

    // An edit that gives up halfway is rolled back and leaves no step.
    EXPECT_FALSE(context.RunCommand(IDS_CHANGE_HEADER, [&](CScoreContext::CCommandStep& step) {
        // Both changes are really made before the edit returns false, so the checks below prove a
        // rollback and not merely an edit that never began.
        rename(step);
        return false;
    }));
    EXPECT_EQ(pPart->GetName(), strName);
    EXPECT_EQ(pPart->GetParam(0), nParam);
    EXPECT_FALSE(document.history.CanUndo());

    // Kept: one step of both changes, the layout new and synchronised.
    nRevision = document.score.GetLayoutRevision();
    EXPECT_TRUE(context.RunCommand(IDS_CHANGE_HEADER, rename, 0, [] { return IDOK; }));
    EXPECT_EQ(pPart->GetName(), CString("Renamed"));
    EXPECT_EQ(document.history.GetUndoCount(), 1u);
    // The name and the parameter are two entries in a single operation, which is why one Undo
    // below restores both.
    EXPECT_EQ(document.history.GetCurrentOperation()->GetCount(), 2u);
    EXPECT_NE(document.score.GetLayoutRevision(), nRevision);
    // RunCommand has already synchronised the context with the new layout, so the caller needs no
    // EnsureSynced.
    EXPECT_EQ(context.GetLayoutRevision(), document.score.GetLayoutRevision());
    document.history.Undo();
    EXPECT_EQ(pPart->GetName(), strName);
    EXPECT_EQ(pPart->GetParam(0), nParam);
}

TEST_F(ScoreContextTest, ThePalettesModesReBeamAndReSpaceTheChangedMeasuresInsideTheStep)
{
    ASSERT_TRUE(document.bLoaded);
    // Two unbeamed eighths on the first beat of the second part's first bar,
    // which a re-beam joins.
    CMeasure* pBar = document.score.GetPart(1)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    ASSERT_NE(pBar, nullptr);
    // The numbers derived from the position keep the events and heads apart: 9000 and 9500 for the
    // first, 13096 and 13596 for the second, since 0x1000 is 4096.
    for (const int nPosition : {0, 0x1000}) {
        CVerticalEventChunk* pEvent = scoretest::PlaceEvent(pBar, nPosition, 9000 + nPosition, {scoretest::EIGHTH});
        scoretest::AddHead(pEvent, 0, 9500 + nPosition, STAFF_STEP_BOTTOM_LINE + 4);
    }
    const CSystemManager* pSystems = document.score.GetPart(0)->GetSystemManager();
    // Changes nothing itself and just names measures as changed, so an undo step can come solely
    // from the re-beaming or re-spacing that follows. It lists the prepared bar and the first
    // measure of each system of the first part.
    const auto touchBars = [&](CScoreContext::CCommandStep& step) {
        step.AddChangedMeasure(pBar);
        for (int i = 0; i < pSystems->GetSystemCount(); ++i)
            step.AddChangedMeasure(pSystems->GetSystem(i)->GetMeasure(0));
        return true;
    };
    struct Case {
        const char* name;
        DWORD dwModes;
        bool bStep;
    };
    const Case cases[] = {
        {"neither mode: nothing recorded, no step", 0, false},
        {"re-beam: one step", CScoreContext::MODE_REBEAM, true},
        {"re-space: one step", CScoreContext::MODE_RESPACE, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Lives for one pass of the loop, so each case starts from the palette's own modes.
        PaletteModes modes(test.dwModes);
        // Steps of earlier cases stay in the history, so the check compares with the count before
        // the command.
        const UINT nSteps = document.history.GetUndoCount();
        // The command succeeds even when neither mode is on. With nothing recorded, no empty step
        // may be left in the history.
        EXPECT_TRUE(context.RunCommand(IDS_CHANGE_HEADER, touchBars));
        EXPECT_EQ(document.history.GetUndoCount(), nSteps + (test.bStep ? 1u : 0u));
    }
}

TEST_F(ScoreContextTest, TheControllerDisplayModeSwitchesThePalettesToolModeAndKeepsTheKind)
{
    CToolPaletteState& state = GetToolPaletteState();
    // The palette state is shared by the whole program, so the word is saved here and written back
    // at the end of the test.
    const DWORD dwWas = state.GetModeFlags();
    struct Case {
        int nMode;
        bool bToolMode;
    };
    // Chosen before the loop, so that each change of display can be checked to leave the kind
    // alone.
    context.ShowTempoControllers();
    // Displays 0 and 1 keep the tool mode, 2 and 3 switch it off. The two sorts alternate.
    for (const Case test : {Case{2, false}, Case{0, true}, Case{3, false}, Case{1, true}}) {
        SCOPED_TRACE(test.nMode);
        // Sets the whole word to the tool mode bit alone, so a bit cleared by the previous case
        // cannot decide this one.
        state.SetModeFlags(~DWORD(0), 0x10);
        context.SetControllerDisplay(test.nMode, state);
        EXPECT_EQ(context.GetControllerDisplay(), test.nMode);
        EXPECT_EQ(context.GetControllerKind(), CScoreContext::CONTROLLER_TEMPO);
        EXPECT_EQ(state.HasMode(0x10) != FALSE, test.bToolMode);
    }
    context.ShowVelocityControllers();
    EXPECT_EQ(context.GetControllerDisplay(), 1);
    EXPECT_EQ(context.GetControllerKind(), CScoreContext::CONTROLLER_VELOCITY);
    state.SetModeFlags(~DWORD(0), dwWas);
    EXPECT_EQ(context.GetDefaultVoice(), 2);
}

// Draws the current part's pages into an image of the visible size.
void Paint(CScoreContext& context)
{
    // Declared before the device context, so the image outlives the context that draws on it.
    QImage image(400, 300, QImage::Format_ARGB32);
    CDC dc(nullptr, new QPainter(&image), nullptr);
    context.DrawForEditing(&dc, CRect(0, 0, 400, 300));
}

TEST_F(ScoreContextTest, AfterAPaintTheMainSelectionHoldsExactlyTheCurrentPartsSelectedObjects)
{
    ASSERT_TRUE(document.bLoaded);
    const CSystemManager* pSystems = document.score.GetPart(0)->GetSystemManager();
    std::vector<CMeasure*> selected;
    for (int i = 2; i < 5; ++i)
        selected.push_back(pSystems->GetSystem(i)->GetMeasure(0));
    // Selected directly on the measures, without telling the context, which has to find them
    // through the paint.
    for (CMeasure* pMeasure : selected)
        pMeasure->SelectMeasure();
    // Also selected, but in the part that is not current, so it must not appear in the main
    // selection.
    document.score.GetPart(1)->GetSystemManager()->GetSystem(0)->GetMeasure(0)->SelectMeasure();

    Paint(context);
    // The tests read the selection after both calls: the paint, then FinishRepaint.
    context.FinishRepaint();
    ASSERT_NE(context.GetSelection(), nullptr);
    EXPECT_EQ(context.GetSelection()->GetMeasures(), selected);
    EXPECT_TRUE(selected.front()->IsMeasureMarked()) << "highlighted";

    // The next paint follows a changed selection.
    selected.front()->DeselectMeasure();
    Paint(context);
    context.FinishRepaint();
    ASSERT_NE(context.GetSelection(), nullptr);
    // The first measure was deselected, so the other two must remain, in the same order.
    EXPECT_EQ(context.GetSelection()->GetMeasures(), std::vector<CMeasure*>(selected.begin() + 1, selected.end()));

    // Nothing selected in the part: no main selection.
    for (CMeasure* pMeasure : selected)
        pMeasure->DeselectMeasure();
    Paint(context);
    context.FinishRepaint();
    EXPECT_EQ(context.GetSelection(), nullptr);
}

TEST_F(ScoreContextTest, AStaffRangeBecomesTheMainSelectionAndSurvivesThePaint)
{
    ASSERT_TRUE(document.bLoaded);
    const CSystemManager* pSystems = document.score.GetPart(0)->GetSystemManager();
    // Highlighted elsewhere before: no longer.
    CMeasure* pOther = document.score.GetPart(1)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    // Marked by hand in the second part, so the test can see that selecting a range in the first
    // part takes the mark away.
    pOther->SetMeasureMarked();
    struct Case {
        int nFirst;
        int nLast;
    };
    for (const Case test : {Case{2, 4}, Case{-1, -1}}) {
        SCOPED_TRACE(testing::Message() << test.nFirst << " to " << test.nLast);
        std::vector<CMeasure*> expected;
        // A negative end means the last system and a negative start means the first. In a part of
        // 12 systems, for example, -1 to -1 covers 0 to 11.
        const int nLast = test.nLast < 0 ? pSystems->GetSystemCount() - 1 : test.nLast;
        for (int i = std::max(0, test.nFirst); i <= nLast; ++i)
            expected.push_back(pSystems->GetSystem(i)->GetMeasure(0));
        context.SelectStaffRange(test.nFirst, test.nLast);
        ASSERT_NE(context.GetSelection(), nullptr);
        EXPECT_EQ(context.GetSelection()->GetMeasures(), expected);
        EXPECT_EQ(context.GetSecondarySelection(), nullptr);
        EXPECT_TRUE(expected.back()->IsMeasureMarked());
        // A paint gathers the selection again from the selected measures, so the range has to be
        // selected in the score as well as held by the context, or it would be lost here.
        Paint(context);
        context.FinishRepaint();
        ASSERT_NE(context.GetSelection(), nullptr);
        EXPECT_EQ(context.GetSelection()->GetMeasures(), expected);
        EXPECT_FALSE(pOther->IsMeasureMarked());
    }
}

TEST_F(ScoreContextTest, ResettingTheSelectionStateEndsTheMouseActionAndDropsTheSelectionWhenAsked)
{
    ASSERT_TRUE(document.bLoaded);
    const CSystemManager* pSystems = document.score.GetPart(0)->GetSystemManager();
    // System 3 lies inside the range 2 to 4, so this measure shows what happens to the selected
    // ones.
    CMeasure* pSelected = pSystems->GetSystem(3)->GetMeasure(0);
    for (const bool bDrop : {false, true}) {
        SCOPED_TRACE(bDrop ? "dropping" : "keeping");
        context.SelectStaffRange(2, 4);
        ASSERT_NE(context.GetSelection(), nullptr);
        ASSERT_TRUE(pSelected->IsMeasureSelected());
        // Both values differ from those expected after the reset, 0 for the mouse action and 1 for
        // the erase skip, so a reset that does nothing would be noticed.
        context.SetMouseAction(3);
        context.GetInsertionCursor().SetEraseSkip(0);

        context.ResetSelectionState(bDrop);
        // Comparing with bDrop checks both directions: without dropping, the selection, the
        // selected state and the mark must all survive.
        EXPECT_EQ(context.GetSelection() == nullptr, bDrop);
        EXPECT_EQ(pSelected->IsMeasureSelected() == FALSE, bDrop);
        EXPECT_EQ(pSelected->IsMeasureMarked() == FALSE, bDrop);
        EXPECT_EQ(context.GetSelectionRect(), nullptr);
        EXPECT_EQ(context.GetMouseAction(), 0);
        EXPECT_EQ(context.GetInsertionCursor().GetEraseSkip(), 1);
    }
}

// Stands in for the image toolkit: every file is one blank page.
class BlankPageDecoder : public IPageImageDecoder {
public:
    // Registers itself for the whole program, and the destructor sets the decoder to null rather
    // than to an earlier one. Use one at a time and keep it alive while page images may be
    // decoded.
    BlankPageDecoder() { SetPageImageDecoder(this); }
    ~BlankPageDecoder() override { SetPageImageDecoder(nullptr); }
    BlankPageDecoder(const BlankPageDecoder&) = delete;
    BlankPageDecoder& operator=(const BlankPageDecoder&) = delete;

    bool DecodePage(const CString&, int, int& nPageCount, double& dResolution, PageImageBitmap& bitmap) override
    {
        // The file name and page number are ignored, so a test can name whatever file it likes and
        // gets one page.
        nPageCount = 1;
        dResolution = 8.0;
        bitmap.width = 64;
        bitmap.height = 80;
        // One bit per pixel: 64 pixels take 8 bytes a row, and 80 rows make 640 bytes. The size
        // must match the width and height above.
        bitmap.bits.assign(static_cast<size_t>(8 * 80), 0);
        return true;
    }
};

TEST_F(ScoreContextTest, PageImageBitmapsAreKeptBetweenPaintsAndReleasedOnAZoomChange)
{
    ASSERT_TRUE(document.bLoaded);
    BlankPageDecoder decoder;
    // The file is not an image, which does not matter because the decoder above answers without
    // opening it.
    ASSERT_TRUE(document.score.SetPageImage(0, 0, CString(TV_TEST_DATA "/zuz/many_pages.zuz"), 1));
    // The fixture made its context while the view was still a score pane. From here on a draw can
    // build page lists and keep bitmaps in them.
    view.bScorePane = FALSE;
    const auto draw = [this] {
        QImage image(400, 300, QImage::Format_ARGB32);
        CDC dc(nullptr, new QPainter(&image), nullptr);
        context.Draw(&dc, CRect(0, 0, 400, 300));
    };
    draw();
    EXPECT_EQ(context.GetCachedBitmapCount(), 1);
    // A second draw at the same zoom must find the kept bitmap, not add another.
    draw();
    EXPECT_EQ(context.GetCachedBitmapCount(), 1) << "kept";
    context.SetZoom(1.5);
    EXPECT_EQ(context.GetCachedBitmapCount(), 0) << "released";
    draw();
    EXPECT_EQ(context.GetCachedBitmapCount(), 1) << "made anew at the new zoom";
    // The bitmaps belong to the page lists, so rebuilding the lists gives them up even though the
    // zoom is unchanged.
    context.RebuildPartPageLists();
    EXPECT_EQ(context.GetCachedBitmapCount(), 0) << "released by a rebuild";
}

TEST_F(ScoreContextTest, OnlyAPaneThatDoesNotEditKeepsAPageListForEachOfTheScoresParts)
{
    ASSERT_TRUE(document.bLoaded);
    // A view of its own, so that the fixture's view can stand for the score pane in the same
    // table.
    RecordingView imagePane;
    imagePane.bScorePane = FALSE;
    const struct {
        const char* pszCase;
        IEditingView* pView;
        bool bLists;
    } cases[] = {
        {"the score pane", &view, false},
        {"the image pane", &imagePane, true},
        {"a context that only draws", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CScoreContext pane(&document.score, &document.manager, c.pView);
        pane.SetZoom(1.0);
        const std::vector<tagPartPageList>& lists = pane.GetPartPageLists();
        // One list for each of the two parts, or none at all in the score pane, where the loop
        // below then has nothing to check.
        ASSERT_EQ(lists.size(), c.bLists ? 2u : 0u);
        for (size_t i = 0; i < lists.size(); ++i) {
            EXPECT_EQ(lists[i].pPart, document.score.GetPart(static_cast<int>(i)));
            // The list has a slot for each page image of its part, whether or not its bitmap has
            // been made yet.
            EXPECT_EQ(lists[i].bitmaps.size(), static_cast<size_t>(lists[i].pPart->GetPageImageCount()));
        }
    }

    // A part inserted before the others: the next paint makes the lists
    // anew rather than draw a part with another's.
    CScoreContext pane(&document.score, &document.manager, &imagePane);
    pane.SetZoom(1.0);
    const CSystemTemplateList templates;
    // Inserting at index 0 moves both earlier parts up by one. Lists kept from before would then
    // be matched to the wrong parts as well as be one short.
    ASSERT_NE(document.score.BuildFromSettings(0, nullptr, CNewRirSettings(), *templates.GetTemplate(10),
                                               CScorePageList()),
              nullptr);
    document.score.InvalidateLayout(nullptr);
    QImage image(400, 300, QImage::Format_ARGB32);
    CDC dc(nullptr, new QPainter(&image), nullptr);
    pane.Draw(&dc, CRect(0, 0, 400, 300));
    const std::vector<tagPartPageList>& lists = pane.GetPartPageLists();
    ASSERT_EQ(lists.size(), 3u);
    // The lists follow the order of the parts, so the new part comes first and the earlier two
    // after it.
    for (size_t i = 0; i < lists.size(); ++i)
        EXPECT_EQ(lists[i].pPart, document.score.GetPart(static_cast<int>(i)));
}

// Every file is one page whose upper rows are ink and whose lower rows are
// paper.
class HalfInkedPageDecoder : public IPageImageDecoder {
public:
    HalfInkedPageDecoder() { SetPageImageDecoder(this); }
    ~HalfInkedPageDecoder() override { SetPageImageDecoder(nullptr); }
    HalfInkedPageDecoder(const HalfInkedPageDecoder&) = delete;
    HalfInkedPageDecoder& operator=(const HalfInkedPageDecoder&) = delete;

    bool DecodePage(const CString&, int, int& nPageCount, double& dResolution, PageImageBitmap& bitmap) override
    {
        nPageCount = 1;
        dResolution = 8.0;
        bitmap.width = 64;
        bitmap.height = 80;
        // Rows bottom-up, 8 bytes each.
        bitmap.bits.assign(static_cast<size_t>(8 * 80), 0);
        // Of the 640 bytes, those from 320 on are filled, which are rows 40 to 79. As rows run
        // bottom-up, that is the upper half of the page.
        std::fill(bitmap.bits.begin() + 8 * 40, bitmap.bits.end(), BYTE{0xFF});
        return true;
    }
};

TEST_F(ScoreContextTest, ASecondPartsPageImageIsDrawnOnThatPartsOwnPage)
{
    ASSERT_TRUE(document.bLoaded);
    HalfInkedPageDecoder decoder;
    const CString strFile(TV_TEST_DATA "/zuz/many_pages.zuz");
    // Both parts get an image, so the single cached bitmap checked below shows that the first
    // part's page was not drawn along with the second's.
    ASSERT_TRUE(document.score.SetPageImage(0, 0, strFile, 1));
    ASSERT_TRUE(document.score.SetPageImage(1, 0, strFile, 1));
    view.bScorePane = FALSE;
    const CLayoutPage* pPage = document.score.GetPart(1)->GetFirstLayoutPage();
    // Stepping needs the page's index over the whole score, as the page comes after all pages of
    // the first part.
    StepToPage(context, pPage->GetScoreIndex());
    ASSERT_TRUE(context.SyncWithScore());
    ASSERT_EQ(context.GetCurrentPage(), pPage);

    QImage image(900, 1300, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared to make the later comparison depend on
    // what was drawn.
    image.fill(Qt::transparent);
    {
        // The inner block ends the device context before the pixels are read.
        CDC dc(nullptr, new QPainter(&image), nullptr);
        context.Draw(&dc, CRect(0, 0, 900, 1300));
    }
    EXPECT_EQ(context.GetCachedBitmapCount(), 1) << "only the shown part's page";
    ASSERT_EQ(context.GetPartPageLists().size(), 2u);
    EXPECT_NE(context.GetPartPageLists()[1].bitmaps.at(0), nullptr);
    // The image covers the page it belongs to: its inked upper half and its
    // paper lower half differ there.
    const CRect rect = context.GetPaintContext().GetPageRect(pPage->GetPageIndex());
    // The sampled points must lie inside the 1300 rows of the image, or reading the pixels would
    // be meaningless.
    ASSERT_LE(rect.bottom, 1300);
    const int x = rect.CenterPoint().x;
    // Samples at a fifth and at three quarters of the height, on either side of the middle and
    // well away from it and from the page edges. On a page 1000 pixels high these are 200 and 750
    // pixels below its top.
    EXPECT_NE(image.pixel(x, rect.top + rect.Height() / 5), image.pixel(x, rect.top + rect.Height() * 3 / 4));
}

} // namespace
} // namespace tv
