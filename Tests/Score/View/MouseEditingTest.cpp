// Mouse editing in a score pane driven by real mouse events: what a press,
// drag and release do in each palette mode, each as one undo step that
// takes the score back to its bytes; the selection commands Erase, Copy,
// Cut and Select All; the picture of a selection on the system clipboard.

#include "IO/ZuzReader.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/Qt2MfcEventFilter.h"
#include "Mac/MacMFC/WinApi/Clipboard.h"
#include "Mac/MacMFC/Wnd.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/ChunkHandle.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Layout/LayoutPools.h"
#include "Score/Layout/LayoutStaffRow.h"
#include "Score/Measure.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ObjectTags.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/SystemManager.h"
#include "Score/TempoMarkChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/VerticalEventChunk.h"
#include "Score/View/ScoreViewDocument.h"
#include "Score/View/Tonvia4View.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/Operation.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include "../../TestData.h"
#include "../ScoreFileBytes.h"
#include "../ScorePageTestSupport.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tv {
namespace {

using scoretest::WrittenScore;

// The two-staff fixture score as a document with an undo history.
class MouseEditingDocument : public CDocument,
                             public CScoreDocument,
                             public CScoreViewDocument,
                             public COperationDocument {
public:
    // LoadZuz gets this document as an argument, so the two property sets are created first. The
    // counter, history and manager are members and exist before the body runs. LoadZuz is skipped
    // when LoadFile fails, and the tests assert bLoaded before they touch a row.
    MouseEditingDocument()
    {
        // The fixture holds the document by value, so it must not delete itself when its last view
        // goes.
        m_bAutoDelete = FALSE;
        m_properties.CreateVisibleSet(false);
        m_properties.CreateInternalSet(false);
        CZuzReader reader(CString(TV_TEST_DATA "/zuz/score_v586.zuz"), nullptr);
        bLoaded = reader.LoadFile() && m_score.LoadZuz(this, reader);
    }

    IPropertiesOwner& GetDocumentProperties() override { return m_properties; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    // The interface is const but hands out a score to edit. The cast is well defined because the
    // fixture's document is not a const object.
    CScore* GetScore() const override { return const_cast<CScore*>(&m_score); }
    // Edits reach the undo history through this pointer. The tests count steps in history and
    // check the manager's nesting to see that a gesture closed what it opened.
    COperationManager* GetOperationManager() const override { return const_cast<COperationManager*>(&manager); }
    bool IsBusy() const override { return false; }
    BOOL IsReady() const override { return TRUE; }
    void OnTimer(UINT_PTR) override {}
    CScorePathRoot* GetScorePathRoot() override { return &m_score; }
    CMidiPathRoot* GetMidiPathRoot() override { return nullptr; }
    void SetModifiedFlag(BOOL) override {}
    void OnAutosaveEdit() override {}

    bool bLoaded = false;

private:
    IPropertiesOwner m_properties;
    CObjectIdCounter m_counter{100000};
    CScore m_score;

public:
    // The order of these two matters. The manager takes pointers to history and m_counter, so both
    // must be declared before it. Destruction runs the other way: the manager goes first, then the
    // history, and the score last.
    COperationHistory history{this};
    COperationManager manager{this, &history, &m_counter};
};

// The palette's mode word for the test's time.
class MouseModeScope {
public:
    // The initialiser reads the old word before the body overwrites it. The palette state is
    // shared by the whole program, so the word has to be put back even when an ASSERT leaves the
    // test early, which the destructor sees to. Nested scopes unwind in reverse order and end at
    // the outermost saved word.
    explicit MouseModeScope(DWORD dwFlags) : m_dwSaved(GetToolPaletteState().GetModeFlags())
    {
        // The full mask replaces the whole word, so bits left from an earlier mode cannot mix into
        // the one under test.
        GetToolPaletteState().SetModeFlags(0xFFFFFFFF, dwFlags);
    }
    ~MouseModeScope() { GetToolPaletteState().SetModeFlags(0xFFFFFFFF, m_dwSaved); }
    MouseModeScope(const MouseModeScope&) = delete;
    MouseModeScope& operator=(const MouseModeScope&) = delete;

private:
    DWORD m_dwSaved;
};

// No palette tool is selected while it lives; the selection comes back.
class NoToolScope {
public:
    // The flags are saved in tool order, so tool n lies at index n - FIRST_TOOL, and the
    // destructor reads them back by the same rule.
    NoToolScope()
    {
        CToolPaletteState& state = GetToolPaletteState();
        for (int nTool = CToolPaletteState::FIRST_TOOL; nTool <= CToolPaletteState::LAST_TOOL; ++nTool)
            m_flags.push_back(state.GetToolFlags(nTool));
        // This must come after the loop, or the saved flags would already be the cleared ones.
        state.ClearToolSelection(TRUE);
    }
    ~NoToolScope()
    {
        for (int nTool = CToolPaletteState::FIRST_TOOL; nTool <= CToolPaletteState::LAST_TOOL; ++nTool)
            GetToolPaletteState().SetToolFlags(nTool, m_flags[nTool - CToolPaletteState::FIRST_TOOL]);
    }
    NoToolScope(const NoToolScope&) = delete;
    NoToolScope& operator=(const NoToolScope&) = delete;

private:
    std::vector<BYTE> m_flags;
};

// The fixture opened into a score pane of 1200 x 1000 pixels at zoom 1.5.
class MouseEditingTest : public testing::Test {
public:
    // Application setting: the page colour.
    static constexpr UINT MOUSE_PAGE_COLOUR_PROPERTY = 1566;

    // The colours are set before the view exists, so its first paint already uses them. The tests
    // that count pixels rely on them: a white page, red highlights, and a bar shade too pale to
    // pass for either ink or highlight.
    MouseEditingTest()
    {
        settings.SetDword(MOUSE_PAGE_COLOUR_PROPERTY, 0xFFFFFF);
        // Selected and highlighted objects in red.
        for (const int nRole : {CPaintContext::ROLE_SELECTED, CPaintContext::ROLE_HIGHLIGHTED})
            settings.SetDword(CPaintContext::ROLE_PROPERTIES[static_cast<size_t>(nRole)], 0x0000FF);
        // A bar short of beats is shaded, in a pale colour.
        settings.SetDword(CPaintContext::ROLE_PROPERTIES[static_cast<size_t>(CPaintContext::ROLE_ERROR)], 0xE0F0F0);
        splitter.resize(1200, 1000);
        parent.Attach(&splitter);
        pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 1200, 1000), &parent, 0xE900, nullptr);
        pView->m_hWnd->resize(1200, 1000);
        pView->SetPaneRole(1, 1);
        document.AddView(pView.get());
        pView->OnInitialUpdate();
        // The zoom and scroll tests measure from this value. EnsureSynced then brings the context
        // up to date before a test asks it for rows.
        pView->SetZoom(1.5);
        Context().EnsureSynced();
    }
    ~MouseEditingTest() override
    {
        // The view goes first, while its parent window and the document it was added to are still
        // there. The splitter is a member with its own lifetime, so the wrapper gives it up before
        // the members are destroyed.
        pView.reset();
        parent.Detach();
    }

    CScoreContext& Context() const { return *pView->GetContext(); }
    CScore& Score() { return *document.GetScore(); }
    // Mouse events of a scroll area arrive at its viewport, not at the outer widget. The view's
    // window must therefore be a QAbstractScrollArea, as the cast result is used unchecked.
    QWidget* Viewport() const { return qobject_cast<QAbstractScrollArea*>(pView->m_hWnd)->viewport(); }
    // The window point over a page-plane point.
    QPoint WindowPoint(CPoint ptPage) const
    {
        // The scroll offset is subtracted and the ruler margin added. With the pane scrolled to
        // (300, 0), page point (500, 200) becomes (200 + RULER_MARGIN, 200 + RULER_MARGIN). The
        // scroll position is read at each call, so the result holds only until the pane scrolls or
        // zooms.
        const CPoint ptScroll = pView->GetScrollPosition();
        return QPoint(ptPage.x - ptScroll.x + CTonvia4View::RULER_MARGIN,
                      ptPage.y - ptScroll.y + CTonvia4View::RULER_MARGIN);
    }
    void Press(CPoint ptPage, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QTest::mousePress(Viewport(), button, keys, WindowPoint(ptPage));
    }
    void MoveTo(CPoint ptPage) { QTest::mouseMove(Viewport(), WindowPoint(ptPage)); }
    void Release(CPoint ptPage, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        QTest::mouseRelease(Viewport(), button, keys, WindowPoint(ptPage));
    }
    void Click(CPoint ptPage, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers keys = {})
    {
        Press(ptPage, button, keys);
        Release(ptPage, button, keys);
    }

    // The first row of the current page's first line, made the current
    // staff of the paint context.
    CLayoutStaffRow& FirstRow()
    {
        // Syncing comes first because an edit, a zoom or a controller switch may have left the
        // layout out of date. For the same reason the tests call this again after an edit instead
        // of keeping the old reference. The page must have at least one line with a row.
        Context().EnsureSynced();
        CLayoutStaffRow* pRow = Context().GetCurrentPage()->GetLines().front()->GetRows().front().get();
        Context().GetPaintContext().SetCurrentStaff(pRow);
        pRow->EnsureItemsBuilt();
        return *pRow;
    }
    // Page-plane pixel of a row x (score units from the row's left) at a
    // staff step of the row.
    CPoint RowPoint(CLayoutStaffRow& row, int xInRow, int nStep)
    {
        // Steps count from the staff's bottom line at 0x8000 to its top line at 0x8008, with
        // 0x8004 in the middle; smaller steps lie lower. The row is made the paint context's
        // current staff before the step is converted, and it stays current afterwards.
        CPaintContext& paint = Context().GetPaintContext();
        paint.SetCurrentStaff(&row);
        return CPoint(paint.ToDevice(row.GetLeft() + xInRow), paint.StepToY(nStep | 0x80000));
    }
    // The stems of the row's items, left to right.
    std::vector<std::pair<CStemChunk*, const CDisplayItem*>> Stems(CLayoutStaffRow& row)
    {
        std::vector<std::pair<CStemChunk*, const CDisplayItem*>> stems;
        for (int nIndex : row.GetItems()) {
            // A stem's articulation zones are items of it as well.
            const CDisplayItem* pItem = row.GetPools().items.Get(nIndex);
            if (pItem == nullptr || (pItem->GetFlags() & CDisplayItem::flagZones) != 0)
                continue;
            // Items of other chunk kinds give a null cast and are left out.
            if (auto* pStem = TagCast<CStemChunk>(pItem->GetChunk()))
                stems.emplace_back(pStem, pItem);
        }
        // Tests address stems by index, such as stems[1] between stems[0] and stems[2], so the
        // order must follow the left edges and not the order of the row's item list.
        std::sort(stems.begin(), stems.end(),
                  [](const auto& a, const auto& b) { return a.second->GetLeft() < b.second->GetLeft(); });
        return stems;
    }
    // Page-plane pixel at the middle of an item of the row.
    CPoint ItemCentre(CLayoutStaffRow& row, const CDisplayItem& item)
    {
        // Horizontally the middle is taken in score units and then converted: edges at 100 and 140
        // give row left + 120. Vertically both edges are converted first and the pixels averaged.
        CPaintContext& paint = Context().GetPaintContext();
        paint.SetCurrentStaff(&row);
        return CPoint(paint.ToDevice(row.GetLeft() + (item.GetLeft() + item.GetRight()) / 2),
                      (paint.PositionToY(item.GetTop()) + paint.PositionToY(item.GetBottom())) / 2);
    }
    // The rubato marks of the row's measures with their values.
    std::vector<int> RubatoValues(const CLayoutStaffRow& row) const
    {
        // Values come in measure order, and within a measure in chunk order. An empty result means
        // the row has no rubato mark, which the tests use as the state before a click and after
        // its undo.
        std::vector<int> values;
        for (const CMeasure* pMeasure : row.GetMeasures()) {
            for (const auto& pChunk : pMeasure->GetChunks()) {
                if (const auto* pRubato = TagCast<CTempoRubatoChunk>(pChunk.get()))
                    values.push_back(pRubato->GetPermill());
            }
        }
        return values;
    }
    UINT NewestStep() const
    {
        // Gives 0 when the history has no current operation, so an expected name id cannot match
        // by accident.
        const CMultiOperation* pStep = document.history.GetCurrentOperation();
        return pStep != nullptr ? pStep->GetNameId() : 0;
    }

    page_test::SettingsScope settings;
    QSplitter splitter;
    CWnd parent;
    MouseEditingDocument document;
    // Declared last, so the view is built after the document and parent it is attached to.
    std::unique_ptr<CTonvia4View> pView = std::make_unique<CTonvia4View>();
};

TEST_F(MouseEditingTest, TheFixtureShowsStemsOnItsFirstRow)
{
    ASSERT_TRUE(document.bLoaded);
    // Other tests index stems[2] without a check of their own, so the fixture must offer at least
    // three.
    EXPECT_GE(Stems(FirstRow()).size(), 3u);
}

// The cases share one document. Each that makes a step undoes it and checks the bytes, so the next
// case starts from the same score. The points and the check are functions because rows and stems
// have to be looked up under the mode and layout of the case itself.
TEST_F(MouseEditingTest, EachModesDragIsOneUndoStepThatUndoRestores)
{
    ASSERT_TRUE(document.bLoaded);
    struct Case {
        const char* name;
        DWORD dwMode;
        bool bTempo;
        bool bVelocity;
        // Press and release points from the row's stems.
        std::function<std::pair<CPoint, CPoint>(MouseEditingTest&, CLayoutStaffRow&)> points;
        UINT nStep;   // 0: no history entry
        std::function<bool(MouseEditingTest&, CLayoutStaffRow&)> changed;
    };
    // Press and release are the same point, so the drag below amounts to a click with two moves on
    // the spot.
    const auto onStem = [](int n) {
        return [n](MouseEditingTest& test, CLayoutStaffRow& row) {
            const auto stems = test.Stems(row);
            const CPoint pt = test.ItemCentre(row, *stems[static_cast<size_t>(n)].second);
            return std::make_pair(pt, pt);
        };
    };
    // The point lies halfway between the left edges of the second and third stems, on the middle
    // line. That height stands for a tempo value of 0, which is why the tempo case expects exactly
    // one mark of 0.
    const auto middleLine = [](MouseEditingTest& test, CLayoutStaffRow& row) {
        const auto stems = test.Stems(row);
        const int x = (stems[1].second->GetLeft() + stems[2].second->GetLeft()) / 2;
        const CPoint pt = test.RowPoint(row, x, 0x8004);
        return std::make_pair(pt, pt);
    };
    // The line runs from 20 units left of the first stem, one step under the top line, to 20 units
    // right of the third, one step above the bottom line. The slope matters to the velocity case,
    // and the second stem, whose velocity is checked, lies between the ends.
    const auto acrossStems = [](MouseEditingTest& test, CLayoutStaffRow& row) {
        const auto stems = test.Stems(row);
        return std::make_pair(test.RowPoint(row, stems[0].second->GetLeft() - 20, 0x8007),
                              test.RowPoint(row, stems[2].second->GetRight() + 20, 0x8001));
    };
    const auto velocityOf = [](MouseEditingTest& test, CLayoutStaffRow& row) {
        const CVerticalEventChunk* pEvent = test.Stems(row)[1].first->GetVerticalEvent();
        return pEvent != nullptr ? pEvent->GetAverageVelocity() : -1;
    };
    // Taken before the first case and compared in the velocity case. It still holds there because
    // the steps of the earlier cases have been undone.
    const int nDefaultVelocity = velocityOf(*this, FirstRow());
    const Case cases[] = {
        {"select: a rectangle selects, the score stays", CToolPaletteState::MODE_SELECT, false, false, acrossStems, 0,
         [](MouseEditingTest& test, CLayoutStaffRow&) {
             // The origin shows that this selection came from a left-button gesture; the
             // right-button test expects a different one.
             const CScoreSelection* pSelection = test.Context().GetSelection();
             return pSelection != nullptr && pSelection->GetOrigin() == CScoreSelection::ORIGIN_LEFT_BUTTON;
         }},
        {"voice: the stem takes the default voice", CToolPaletteState::MODE_PLAIN_ARROW, false, false, onStem(1),
         IDS_CHANGE_VOICE,
         [](MouseEditingTest& test, CLayoutStaffRow& row) { return test.Stems(row)[1].first->GetVoiceSlot() == 1; }},
        {"tempo: a click inserts a rubato mark", 0, true, false, middleLine, IDS_EDIT_TEMPO,
         [](MouseEditingTest& test, CLayoutStaffRow& row) { return test.RubatoValues(row) == std::vector<int>{0}; }},
        {"velocity: a drag ramps the velocities", 0, false, true, acrossStems, IDS_CHANGE_VELOCITY,
         [&](MouseEditingTest& test, CLayoutStaffRow& row) { return velocityOf(test, row) != nDefaultVelocity; }},
        {"paste with an empty clipboard changes nothing", CToolPaletteState::MODE_PASTE, false, false, onStem(1), 0,
         [](MouseEditingTest&, CLayoutStaffRow&) { return true; }},
        // With no tool, the insertion's last group toggles the stem's
        // visibility in its own step.
        {"hidden symbols without a tool: the stem is hidden",
         CToolPaletteState::MODE_INSERT | CToolPaletteState::MODE_SHOW_HIDDEN, false, false, onStem(1),
         IDS_CHANGE_CHUNK_VISIBILITY,
         [](MouseEditingTest& test, CLayoutStaffRow& row) { return test.Stems(row)[1].first->IsHidden() == TRUE; }},
        {"zoom: the rectangle zooms in", CToolPaletteState::MODE_ZOOM, false, false, acrossStems, 0,
         [](MouseEditingTest& test, CLayoutStaffRow&) { return test.pView->GetZoom() > 1.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made inside the loop, so the palette word is restored after each case, also through the
        // continue below.
        const MouseModeScope mode(c.dwMode);
        std::optional<NoToolScope> noTool;
        if (c.dwMode & CToolPaletteState::MODE_INSERT)
            noTool.emplace();
        // Zoom and controllers are set before FirstRow syncs the layout, so the points fit what
        // the pane shows. Resetting the zoom each time keeps a case independent of one that
        // zoomed.
        pView->SetZoom(1.5);
        Context().SetControllersShown(c.bVelocity, c.bTempo);
        CLayoutStaffRow& row = FirstRow();
        const auto [ptPress, ptRelease] = c.points(*this, row);
        // The bytes and the step count are taken after the layout work, so a difference found
        // later can only come from the drag.
        const ZuzBytes before = WrittenScore(Score());
        const UINT nStepsBefore = document.history.GetUndoCount();
        Press(ptPress);
        MoveTo(CPoint((ptPress.x + ptRelease.x) / 2, (ptPress.y + ptRelease.y) / 2));
        MoveTo(ptRelease);
        Release(ptRelease);
        Context().SetControllersShown(false, false);
        // The gesture must be over and its operation closed. A nesting above 0 would leave later
        // edits inside this step.
        EXPECT_EQ(Context().GetMouseAction(), 0);
        EXPECT_EQ(document.manager.GetNesting(), 0);
        // The row is fetched anew because the edit may have caused a new layout.
        EXPECT_TRUE(c.changed(*this, FirstRow()));
        // Cases without a step must leave both the history and the written bytes alone, even when
        // they change the view, as zoom does.
        if (c.nStep == 0) {
            EXPECT_EQ(document.history.GetUndoCount(), nStepsBefore);
            EXPECT_EQ(WrittenScore(Score()), before);
            continue;
        }
        // An ASSERT, because the undo below is only meaningful when exactly one new step is on top
        // of the history.
        ASSERT_EQ(document.history.GetUndoCount(), nStepsBefore + 1);
        EXPECT_EQ(NewestStep(), c.nStep);
        // This check gives the one after the undo its worth: a gesture that changed nothing would
        // pass the comparison with the old bytes as well.
        EXPECT_NE(WrittenScore(Score()), before);
        pView->OnEditUndo();
        EXPECT_EQ(WrittenScore(Score()), before);
    }
}

// Stem-end handles: kind and id of the handle a stem registers for the end
// of its stem.
constexpr UINT STEM_END_KIND = 1;
// The two keys name the same kind of handle on each row, so one lookup per row finds the
// counterparts that a Ctrl drag moves together.
constexpr UINT STEM_END_ID = 5;

TEST_F(MouseEditingTest, AHandleDragIsOneStepAndWithCtrlMovesTheSameHandleOnEveryRow)
{
    ASSERT_TRUE(document.bLoaded);
    const MouseModeScope mode(CToolPaletteState::MODE_NUDGE);
    const struct {
        const char* name;
        Qt::KeyboardModifiers keys;
        bool bEveryRow;
    } cases[] = {
        {"plain drag: this row only", {}, false},
        {"with Ctrl: every row of the part", Qt::ControlModifier | Qt::ShiftModifier, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stem of each row of the page whose end handle a Ctrl drag
        // moves, with its stem length.
        std::vector<std::pair<CStemChunk*, int>> stems;
        // Walks the rows of all pages of the part and notes the stem found under the two keys with
        // its length before the drag. Handles are built before the lookup, and a row without a
        // match adds nothing. The list is made anew for each case, after the previous case was
        // undone.
        const CPart* pPart = Score().GetPart(0);
        for (int nPage = 0; nPage < pPart->GetLayoutPageCount(); ++nPage) {
            for (const auto& pLine : pPart->GetLayoutPage(nPage)->GetLines()) {
                for (const auto& pRow : pLine->GetRows()) {
                    pRow->BuildHandles();
                    const CChunkHandle* pHandle = pRow->FindHandleByKeys(STEM_END_KIND, STEM_END_ID);
                    auto* pStem = pHandle != nullptr ? TagCast<CStemChunk>(pHandle->GetChunk()) : nullptr;
                    if (pStem != nullptr)
                        stems.emplace_back(pStem, pStem->GetStoredStemLength());
                }
            }
        }
        // With a single stem the plain drag and the Ctrl drag would give the same count, and the
        // test could not tell them apart.
        ASSERT_GE(stems.size(), 2u);
        CLayoutStaffRow& row = FirstRow();
        row.BuildHandles();
        row.DrawHandles(Context().GetPaintContext());
        const CChunkHandle* pGrabbed = row.FindHandleByKeys(STEM_END_KIND, STEM_END_ID);
        ASSERT_NE(pGrabbed, nullptr);
        // The walk above starts at the first row of the first page, so its first entry must be the
        // stem grabbed here.
        ASSERT_EQ(pGrabbed->GetChunk(), stems.front().first);
        const CPoint ptHandle(pGrabbed->GetDevicePosition());
        const ZuzBytes before = WrittenScore(Score());
        const UINT nSteps = document.history.GetUndoCount();
        // The press lands two pixels right of and above the handle, so grabbing has to allow a
        // small miss. The moves are measured from the handle itself.
        Press(ptHandle + CSize(2, -2), Qt::LeftButton, c.keys);
        EXPECT_EQ(Context().GetMouseAction(),
                  c.bEveryRow ? CScoreContext::ACTION_HANDLE_ALL_ROWS : CScoreContext::ACTION_HANDLE);
        // Two moves, 20 and then 40 pixels up, so that the single step expected below proves the
        // moves were gathered and not recorded one by one.
        MoveTo(ptHandle + CSize(0, -20));
        MoveTo(ptHandle + CSize(0, -40));
        Release(ptHandle + CSize(0, -40), Qt::LeftButton, c.keys);
        EXPECT_EQ(document.manager.GetNesting(), 0);
        ASSERT_EQ(document.history.GetUndoCount(), nSteps + 1) << "one step for the whole drag";
        EXPECT_EQ(NewestStep(), 44090u);
        // Counts the stems whose stored length differs from the noted one: 1 for the plain drag,
        // the whole list with Ctrl.
        const auto nChanged = std::count_if(stems.begin(), stems.end(), [](const auto& stem) {
            return stem.first->GetStoredStemLength() != stem.second;
        });
        EXPECT_EQ(nChanged, c.bEveryRow ? static_cast<long>(stems.size()) : 1L);
        pView->OnEditUndo();
        EXPECT_EQ(WrittenScore(Score()), before);
    }
}

TEST_F(MouseEditingTest, AHandleThatIsGoneAfterAReLayoutEndsTheDragAsAReleaseWould)
{
    ASSERT_TRUE(document.bLoaded);
    const MouseModeScope mode(CToolPaletteState::MODE_NUDGE);
    CLayoutStaffRow& row = FirstRow();
    row.BuildHandles();
    row.DrawHandles(Context().GetPaintContext());
    const CChunkHandle* pGrabbed = row.FindHandleByKeys(STEM_END_KIND, STEM_END_ID);
    ASSERT_NE(pGrabbed, nullptr);
    // The chunk is taken from the handle before the press, as the handle itself is not to be
    // relied on once the part is laid out anew.
    CChunk* pStem = pGrabbed->GetChunk();
    const CPoint ptHandle(pGrabbed->GetDevicePosition());
    const UINT nSteps = document.history.GetUndoCount();
    Press(ptHandle);
    ASSERT_EQ(Context().GetMouseAction(), CScoreContext::ACTION_HANDLE);
    // The press has opened the drag's operation, so the deletion that follows is recorded inside
    // it and not as a step of its own.
    ASSERT_EQ(document.manager.GetNesting(), 1);
    // The stem goes inside the drag's step, and the part is laid out anew.
    ASSERT_TRUE(pStem->Delete(&document.manager));
    // After this the rows are built without the deleted stem, so the next move can no longer find
    // the handle it was dragging.
    Score().InvalidateLayout(Score().GetPart(0));
    MoveTo(ptHandle + CSize(0, -20));
    EXPECT_EQ(Context().GetMouseAction(), 0) << "the drag ended at that move";
    EXPECT_EQ(document.manager.GetNesting(), 0) << "its step is closed";
    // The closed step stays in the history because it holds the deletion.
    EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
    // Taken after the drag has ended, so the move and the release that follow must leave these
    // bytes as they are.
    const ZuzBytes after = WrittenScore(Score());
    MoveTo(ptHandle + CSize(0, -40));
    Release(ptHandle + CSize(0, -40));
    EXPECT_EQ(WrittenScore(Score()), after) << "later moves drag nothing";
    EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
}

TEST_F(MouseEditingTest, ARightDragInSelectModeSelectsTheWholeMeasuresItCovers)
{
    ASSERT_TRUE(document.bLoaded);
    const MouseModeScope mode(CToolPaletteState::MODE_SELECT);
    CLayoutStaffRow& row = FirstRow();
    const auto stems = Stems(row);
    // The drag reaches only from the first stem's left edge to 10 units past its right edge. That
    // is less than a measure, yet the whole first measure must be selected, and no other.
    const CPoint ptFrom = RowPoint(row, stems[0].second->GetLeft(), 0x8004);
    const CPoint ptTo = RowPoint(row, stems[0].second->GetRight() + 10, 0x8006);
    const ZuzBytes before = WrittenScore(Score());
    Press(ptFrom, Qt::RightButton);
    EXPECT_EQ(Context().GetMouseAction(), CScoreContext::ACTION_SELECT_MEASURES);
    MoveTo(ptTo);
    Release(ptTo, Qt::RightButton);
    EXPECT_EQ(Context().GetMouseAction(), 0);
    const CScoreSelection* pSelection = Context().GetSelection();
    ASSERT_NE(pSelection, nullptr);
    CMeasure* pFirst = Score().GetPart(0)->GetSystemManager()->GetStaff(0)->GetMeasure(0);
    EXPECT_EQ(pSelection->GetMeasures(), std::vector<CMeasure*>{pFirst});
    EXPECT_EQ(pSelection->GetOrigin(), CScoreSelection::ORIGIN_RIGHT_BUTTON);
    EXPECT_TRUE(pFirst->IsMeasureSelected());
    // The measure is marked as selected, but that mark must not show up in the written score.
    EXPECT_EQ(WrittenScore(Score()), before);
}

// The band reaches 7 steps beyond the staff on both sides and includes its edges. From the middle
// line that is 4 + 7 = 11 steps each way, which maps to -150 and 150. At 8 steps out the click
// inserts nothing and leaves no step.
TEST_F(MouseEditingTest, ATempoClickTakesItsValueFromTheBandAndNothingOutsideIt)
{
    ASSERT_TRUE(document.bLoaded);
    const struct {
        const char* name;
        int nStep;
        std::vector<int> values;
    } cases[] = {
        {"middle line", 0x8004, {0}},
        {"7 steps below the bottom line", 0x8000 - 7, {-150}},
        {"7 steps above the top line", 0x8008 + 7, {150}},
        {"8 steps below the bottom line", 0x8000 - 8, {}},
        {"8 steps above the top line", 0x8008 + 8, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Context().SetControllersShown(false, true);
        CLayoutStaffRow& row = FirstRow();
        const auto stems = Stems(row);
        // Halfway between two stems, so the click does not land on a stem's left edge. Stems are
        // looked up after the controllers are switched on, since that may change the layout.
        const int x = (stems[1].second->GetLeft() + stems[2].second->GetLeft()) / 2;
        const UINT nSteps = document.history.GetUndoCount();
        Click(RowPoint(row, x, c.nStep));
        Context().SetControllersShown(false, false);
        EXPECT_EQ(RubatoValues(FirstRow()), c.values);
        EXPECT_EQ(document.manager.GetNesting(), 0) << "the release closes the open step";
        EXPECT_EQ(document.history.GetUndoCount(), nSteps + (c.values.empty() ? 0 : 1));
        // Undo runs only when the click made a step, so that each case starts without marks.
        if (!c.values.empty())
            pView->OnEditUndo();
    }
}

TEST_F(MouseEditingTest, ATempoDragBeyondTheBandKeepsTheExtremeValue)
{
    ASSERT_TRUE(document.bLoaded);
    for (const auto& [nFar, nValue] : {std::pair{0x8000 - 20, -150}, std::pair{0x8008 + 20, 150}}) {
        SCOPED_TRACE(nValue);
        Context().SetControllersShown(false, true);
        CLayoutStaffRow& row = FirstRow();
        const auto stems = Stems(row);
        // The press is on the middle line and leaves a mark of 0. The end point lies 20 steps
        // beyond the staff, far outside the band, where a press would insert nothing but a drag
        // already under way still counts.
        const CPoint ptStart = RowPoint(row, stems[0].second->GetLeft() - 10, 0x8004);
        const CPoint ptEnd = RowPoint(row, stems[2].second->GetRight() + 10, nFar);
        Press(ptStart);
        // One single move jumps over all three stems, so the events between the two mouse
        // positions have to be filled in by the drag itself.
        MoveTo(ptEnd);
        Release(ptEnd);
        Context().SetControllersShown(false, false);
        const std::vector<int> values = RubatoValues(FirstRow());
        // The press's own mark and at least one for each of the three stems passed make four.
        ASSERT_GE(values.size(), 4u);
        EXPECT_EQ(std::count(values.begin(), values.end(), nValue), static_cast<long>(values.size()) - 1)
            << "every event the drag passed takes the extreme, beside the press's own mark";
        pView->OnEditUndo();
        // A single undo must remove all the marks, which shows that the press and the drag share
        // one step.
        EXPECT_TRUE(RubatoValues(FirstRow()).empty());
    }
}

// Positions here are steps times 256: the band runs from 0x7FF900 (step 0x7FF9) to 0x800F00 (step
// 0x800F), 5632 positions for 300 values, or about 18.8 per value. 0x7FF913 is 19 above the lower
// edge, and 19 * 300 / 5632 is about 1.01, so it gives -149. 0x800401 is one past the middle and
// still gives 0.
TEST_F(MouseEditingTest, TheTempoValueOfAPositionIsClampedToTheBand)
{
    const struct {
        int nPosition;
        int nValue;
    } cases[] = {
        {0x7FF900, -150}, {0x800400, 0}, {0x800F00, 150}, {0x7F0000, -150}, {0x900000, 150}, {0x800401, 0},
        {0x7FF913, -149},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nPosition);
        EXPECT_EQ(CScoreContext::TempoValueOfPosition(c.nPosition), c.nValue);
    }
}

TEST_F(MouseEditingTest, VoiceModeWithDefaultVoiceTwoMovesTheStemToIndexOneInOneStep)
{
    ASSERT_TRUE(document.bLoaded);
    const MouseModeScope mode(CToolPaletteState::MODE_PLAIN_ARROW);
    // Voices count from 1 and slots from 0, so voice 2 is slot 1. The test depends on this default
    // and states it before the click.
    ASSERT_EQ(Context().GetDefaultVoice(), 2);
    CLayoutStaffRow& row = FirstRow();
    const auto stems = Stems(row);
    CStemChunk* pStem = stems[2].first;
    // A stem already in slot 1 would pass the check below without having been moved.
    ASSERT_NE(pStem->GetVoiceSlot(), 1);
    const UINT nSteps = document.history.GetUndoCount();
    Click(ItemCentre(row, *stems[2].second));
    EXPECT_EQ(pStem->GetVoiceSlot(), 1);
    EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(NewestStep(), IDS_CHANGE_VOICE);
}

TEST_F(MouseEditingTest, ARightClickInZoomModeZoomsOutAboutThePointOnRelease)
{
    ASSERT_TRUE(document.bLoaded);
    const MouseModeScope mode(CToolPaletteState::MODE_ZOOM);
    const CPoint pt = ItemCentre(FirstRow(), *Stems(FirstRow())[1].second);
    Press(pt, Qt::RightButton);
    // The press only sets the pending action; the zoom changes on the release.
    EXPECT_DOUBLE_EQ(pView->GetZoom(), 1.5) << "nothing before the release";
    EXPECT_EQ(Context().GetMouseAction(), CScoreContext::ACTION_ZOOM_OUT);
    Release(pt, Qt::RightButton);
    // The factor is the square root of one half: 1.5 becomes about 1.06, and two such clicks would
    // halve the zoom.
    EXPECT_NEAR(pView->GetZoom(), 1.5 * 0.7071067811865475, 1e-9);
    EXPECT_EQ(Context().GetMouseAction(), 0);
}

TEST_F(MouseEditingTest, ADragPastTheLeftEdgeScrollsByHalfTheOvershootAndTheAnchorStaysOnTheScore)
{
    ASSERT_TRUE(document.bLoaded);
    const MouseModeScope mode(CToolPaletteState::MODE_SELECT);
    // The pane is first scrolled right to make room on the left. Two timer ticks take 60 pixels in
    // all, and with more than 100 available neither is cut short at the page's edge.
    pView->ScrollEditingTo(CPoint(300, 0));
    const CPoint ptScroll = pView->GetScrollPosition();
    ASSERT_GT(ptScroll.x, 100);
    const CPoint ptStart(ptScroll.x + 400, ptScroll.y + 200);
    Press(ptStart);
    // 60 pixels left of the window's score area.
    const CPoint ptOut(ptScroll.x - 60, ptScroll.y + 250);
    // The move and the timer ticks go straight to the context, so the test decides when a scroll
    // happens and does not wait for a clock.
    Context().OnMouseMove(ptOut, MK_LBUTTON);
    const CSelectionRect* pBand = Context().GetSelectionRect();
    ASSERT_NE(pBand, nullptr);
    // Copied by value, because the band itself is updated while scrolling.
    const CPoint ptAnchor = pBand->GetStart().ptPixel;
    Context().OnTimer(CScoreContext::TIMER_AUTOSCROLL);
    // The pointer is 60 pixels out, so one tick scrolls by 30.
    EXPECT_EQ(pView->GetScrollPosition().x, ptScroll.x - 30);
    EXPECT_EQ(Context().GetSelectionRect()->GetStart().ptPixel, ptAnchor) << "the anchor stays on its score point";
    EXPECT_EQ(Context().GetSelectionRect()->GetCorner().ptPixel.x, ptScroll.x - 30 + 1)
        << "the corner follows the pointer, kept inside the window";
    Context().OnTimer(CScoreContext::TIMER_AUTOSCROLL);
    // The pointer stands still in the window, so it is again 60 pixels out and the second tick
    // takes a full 30, not half of what was left. From 300 the pane goes to 270 and then 240.
    EXPECT_EQ(pView->GetScrollPosition().x, ptScroll.x - 30 - 30) << "the pointer is as far out after the scroll";
    Release(CPoint(ptScroll.x + 10, ptScroll.y + 250));
    EXPECT_EQ(Context().GetSelectionRect(), nullptr);
}

TEST_F(MouseEditingTest, EraseAndCutDeleteTheRectanglesSelectionInOneStepAndEraseWithNothingSelectedLeavesNoStep)
{
    ASSERT_TRUE(document.bLoaded);
    {
        // This scope ends with the block while the band is still out, since no release is sent.
        // The erase that follows meets an unfinished gesture.
        const MouseModeScope mode(CToolPaletteState::MODE_SELECT);
        CLayoutStaffRow& row = FirstRow();
        const auto stems = Stems(row);
        Context().OnLButtonDown(RowPoint(row, stems[0].second->GetLeft() - 10, 0x8000 - 12), 0);
        Context().OnMouseMove(RowPoint(row, stems[0].second->GetRight() + 30, 0x8008 + 12), MK_LBUTTON);
        ASSERT_NE(Context().GetSelectionRect(), nullptr);
    }
    // Nothing is selected yet while the band is out.
    const UINT nSteps = document.history.GetUndoCount();
    const ZuzBytes before = WrittenScore(Score());
    // A selection is made only on the release, so Erase has nothing to delete here. It drops the
    // band and must not leave an empty step.
    pView->OnEditErase();
    EXPECT_EQ(document.history.GetUndoCount(), nSteps);
    EXPECT_EQ(Context().GetSelectionRect(), nullptr) << "the rubber band goes";
    EXPECT_EQ(WrittenScore(Score()), before);

    // Erase and Cut of the first stem, selected by a rectangle.
    const MouseModeScope mode(CToolPaletteState::MODE_SELECT);
    for (const auto& [name, command] : {std::pair{"erase", &CTonvia4View::OnEditErase},
                                        std::pair{"cut", &CTonvia4View::OnEditCut}}) {
        SCOPED_TRACE(name);
        CLayoutStaffRow& row = FirstRow();
        const auto stems = Stems(row);
        CStemChunk* pFirst = stems[0].first;
        // The id is kept for the check after the command, so the deleted stem need not be touched
        // through its pointer.
        const int nFirstId = pFirst->GetObjectId();
        // The rectangle reaches 12 steps beyond the staff above and below, so that the stem lies
        // inside it in full height.
        const CPoint ptFrom = RowPoint(row, stems[0].second->GetLeft() - 10, 0x8000 - 12);
        const CPoint ptTo = RowPoint(row, stems[0].second->GetRight() + 30, 0x8008 + 12);
        Press(ptFrom);
        MoveTo(ptTo);
        Release(ptTo);
        ASSERT_NE(Context().GetSelection(), nullptr);
        EXPECT_TRUE(pFirst->IsSelected());
        (pView.get()->*command)();
        // The same count holds for both commands because the undo at the end of each round takes
        // the step off again.
        EXPECT_EQ(document.history.GetUndoCount(), nSteps + 1);
        EXPECT_EQ(NewestStep(), 44043u);
        EXPECT_EQ(Context().GetSelection(), nullptr);
        const auto after = Stems(FirstRow());
        EXPECT_TRUE(std::none_of(after.begin(), after.end(),
                                 [nFirstId](const auto& stem) { return stem.first->GetObjectId() == nFirstId; }));
        pView->OnEditUndo();
        EXPECT_EQ(WrittenScore(Score()), before);
    }
}

// Pixels of the window's picture inside the page-plane box: those of a
// colour (neither grey, black nor white) and those of dark ink.
struct InkCount {
    // A pixel can count in both. Dark red (150, 0, 0) has a spread of 150 and a lightness of 75;
    // pure red has a lightness of 127 and counts as coloured only.
    int nColoured = 0;
    int nDark = 0;
};

// The box is in window pixels and must lie inside the picture. QRect's right and bottom are the
// last pixels that belong to it, hence the <= in both loops.
InkCount CountInk(const QImage& image, const QRect& box)
{
    InkCount count;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            const int nSpread = std::max({colour.red(), colour.green(), colour.blue()})
                                - std::min({colour.red(), colour.green(), colour.blue()});
            count.nColoured += nSpread > 80 ? 1 : 0;
            count.nDark += colour.lightness() < 80 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(MouseEditingTest, ARectangleHighlightsTheNotesItCoversEraseRemovesThemAndTheZoomRectangleZoomsIn)
{
    ASSERT_TRUE(document.bLoaded);
    CLayoutStaffRow& row = FirstRow();
    const auto stems = Stems(row);
    CPaintContext& paint = Context().GetPaintContext();
    const CDisplayItem& item = *stems[0].second;
    // Worked out once and used for the three pictures up to the erase. That holds because zoom and
    // scroll position are not changed by the test in between.
    const QRect box =
        QRect(WindowPoint(CPoint(paint.ToDevice(row.GetLeft() + item.GetLeft()), paint.PositionToY(item.GetTop()))),
              WindowPoint(CPoint(paint.ToDevice(row.GetLeft() + item.GetRight()), paint.PositionToY(item.GetBottom()))))
            .normalized();
    // Each picture is also saved to the current directory for a look by eye. The counts use the
    // grabbed image, so a failed save does not affect the result.
    const auto render = [this](const char* pszName) {
        const QImage image = pView->m_hWnd->grab().toImage();
        image.save(QDir::current().filePath(pszName));
        return image;
    };
    const InkCount plain = CountInk(render("mouse-plain.png"), box);
    ASSERT_GT(plain.nDark, 10) << "the note is drawn in black";

    const MouseModeScope select(CToolPaletteState::MODE_SELECT);
    const CPoint ptFrom = RowPoint(row, item.GetLeft() - 10, 0x8000 - 12);
    const CPoint ptTo = RowPoint(row, item.GetRight() + 30, 0x8008 + 12);
    Press(ptFrom);
    MoveTo(ptTo);
    Release(ptTo);
    const InkCount selected = CountInk(render("mouse-selected.png"), box);
    EXPECT_GT(selected.nColoured, plain.nColoured + 10) << "the note takes the highlight colour";

    pView->OnEditErase();
    const InkCount erased = CountInk(render("mouse-erased.png"), box);
    // Zero is a fair demand although the bar is now short of beats: its shade has channels of 240
    // and 224, a spread of 16, well under the 80 that counts as coloured.
    EXPECT_EQ(erased.nColoured, 0) << "no highlight is left";
    EXPECT_EQ(Stems(FirstRow()).size(), stems.size() - 1) << "the note is gone";

    const MouseModeScope zoom(CToolPaletteState::MODE_ZOOM);
    const double dZoom = pView->GetZoom();
    // The erase changed the row, so row and stems are looked up again before the zoom rectangle's
    // corner is taken from the last stem. The start point is a plain page position and can be used
    // again.
    CLayoutStaffRow& rowNow = FirstRow();
    const CPoint ptCorner = RowPoint(rowNow, Stems(rowNow).back().second->GetRight(), 0x8000 - 8);
    Press(ptFrom);
    MoveTo(ptCorner);
    Release(ptCorner);
    EXPECT_GT(pView->GetZoom(), dZoom * 1.5);
    render("mouse-zoomed.png");
}

// Pixels of the rubber band's pale blue in the box of the window's picture.
int BandPixels(const QImage& image, const QRect& box)
{
    // Blue must lead both red and green by more than 20. White, grey and black have no lead, red
    // highlights have a negative one, and the shade of a short bar has less blue than red.
    int nCount = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            nCount += colour.blue() - colour.red() > 20 && colour.blue() - colour.green() > 20 ? 1 : 0;
        }
    }
    return nCount;
}

// A repaint while the button is down (the highlight of what the band
// covers asks for them) shows the band again; the release takes it away.
TEST_F(MouseEditingTest, TheRubberBandStaysOnScreenThroughARepaintUntilTheRelease)
{
    ASSERT_TRUE(document.bLoaded);
    const MouseModeScope select(CToolPaletteState::MODE_SELECT);
    CLayoutStaffRow& row = FirstRow();
    const auto stems = Stems(row);
    const CPoint ptFrom = RowPoint(row, stems[0].second->GetLeft() - 10, 0x8000 - 12);
    const CPoint ptTo = RowPoint(row, stems[1].second->GetRight() + 30, 0x8008 + 12);
    // Two pixels are trimmed on each side, so the band's edge does not enter the count.
    const QRect box = QRect(WindowPoint(ptFrom), WindowPoint(ptTo)).normalized().adjusted(2, 2, -2, -2);
    const int nArea = box.width() * box.height();
    // Bluish ink of the score itself counts before the press as after it.
    const int nBefore = BandPixels(pView->m_hWnd->grab().toImage(), box);
    Press(ptFrom);
    MoveTo(ptTo);
    // The limits are far apart on purpose: in a box of 200 x 100 pixels more than 10000 must turn
    // blue while the button is down, and fewer than 200 may remain after the release.
    EXPECT_GT(BandPixels(pView->m_hWnd->grab().toImage(), box), nBefore + nArea / 2);
    Release(ptTo);
    EXPECT_LT(BandPixels(pView->m_hWnd->grab().toImage(), box), nBefore + nArea / 100);
}

TEST_F(MouseEditingTest, SelectAllTakesEveryMeasureOfThePartAndARangeWithNothingLeavesNoSelection)
{
    ASSERT_TRUE(document.bLoaded);
    pView->OnEditSelectAll();
    const CScoreSelection* pSelection = Context().GetSelection();
    ASSERT_NE(pSelection, nullptr);
    const CSystemManager* pSystems = Score().GetPart(0)->GetSystemManager();
    // The part holds one measure for each staff in each system, so the product is the full number.
    EXPECT_EQ(pSelection->GetMeasures().size(),
              static_cast<size_t>(pSystems->GetSystemCount() * pSystems->GetStaffCount()));
    EXPECT_TRUE(pSystems->GetStaff(0)->GetMeasure(0)->IsMeasureSelected());

    // The range lies far beyond the score's end. It gives no selection and also drops the one made
    // by Select All above.
    EXPECT_EQ(Context().SelectInPart(100000, 100001, -1), nullptr);
    EXPECT_EQ(Context().GetSelection(), nullptr);
}

TEST_F(MouseEditingTest, CopyLeavesTheScoreAndPutsThePictureOfTheAreaOnTheClipboard)
{
    ASSERT_TRUE(document.bLoaded);
    const MouseModeScope mode(CToolPaletteState::MODE_SELECT);
    CLayoutStaffRow& row = FirstRow();
    const auto stems = Stems(row);
    const CPoint ptFrom = RowPoint(row, stems[0].second->GetLeft() - 10, 0x8000 - 12);
    const CPoint ptTo = RowPoint(row, stems[1].second->GetRight() + 10, 0x8008 + 12);
    Press(ptFrom);
    MoveTo(ptTo);
    Release(ptTo);
    ASSERT_NE(Context().GetSelection(), nullptr);
    const ZuzBytes before = WrittenScore(Score());
    const UINT nSteps = document.history.GetUndoCount();
    // The clipboard is emptied first, so a picture found afterwards can only come from this copy.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    pView->OnEditCopy();
    EXPECT_EQ(WrittenScore(Score()), before);
    EXPECT_EQ(document.history.GetUndoCount(), nSteps);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    // The handle for this format is a QPixmap here, and the test takes ownership of it.
    std::unique_ptr<QPixmap> pPicture(static_cast<QPixmap*>(GetClipboardData(CF_DIB)));
    ASSERT_NE(pPicture, nullptr);
    // The picture has the size of the dragged rectangle in pixels, without the ruler margin. The
    // absolute value is needed because the drag runs upwards, so its height is negative.
    EXPECT_EQ(pPicture->width(), std::abs(ptTo.x - ptFrom.x));
    EXPECT_EQ(pPicture->height(), std::abs(ptTo.y - ptFrom.y));
}

TEST_F(MouseEditingTest, APictureIsSizedIn64BitsAndOneOverTheLimitOrEmptyIsRefused)
{
    ASSERT_TRUE(document.bLoaded);
    // Four bytes per pixel: 100 x 50 gives 20000. For 60000 x 60000 it is 14.4 billion, more than
    // three times what 32 bits hold, so the product has to be formed in 64 bits.
    EXPECT_EQ(CScoreContext::PictureBytes(CRect(10, 20, 110, 70)), 100ULL * 50 * 4);
    EXPECT_EQ(CScoreContext::PictureBytes(CRect(110, 70, 10, 20)), 100ULL * 50 * 4) << "normalised";
    EXPECT_EQ(CScoreContext::PictureBytes(CRect(0, 0, 60000, 60000)), 60000ULL * 60000 * 4)
        << "beyond what 32 bits hold";
    const struct {
        const char* name;
        CRect rect;
        BOOL bCopied;
    } cases[] = {
        {"a small area", CRect(0, 0, 120, 80), TRUE},
        {"an empty area", CRect(40, 40, 40, 90), FALSE},
        {"an area whose bytes overflow an int", CRect(0, 0, 60000, 60000), FALSE},
        {"an area just over the limit", CRect(0, 0, 8192, 8193), FALSE},
    };
    // The last case needs 8192 x 8193 x 4 = 268,468,224 bytes, just 32,768 more than a square of
    // 8192, so it tests the limit closely without overflowing an int.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        EXPECT_EQ(Context().CopyAsPicture(c.rect), c.bCopied);
        // A refusal must leave the emptied clipboard without a picture, so the format check has to
        // agree with the return value.
        EXPECT_EQ(IsClipboardFormatAvailable(CF_DIB), c.bCopied);
    }
}

} // namespace
} // namespace tv
