// Next Page and Previous Page, as commands and as the Page Down and Page Up
// keys, in a score window of two panes over a score of three pages.

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/View/Tonvia4View.h"
#include "Settings/PropertiesOwner.h"
#include "UI/ScoreSplitter.h"
#include "../ScorePageTestSupport.h"
#include "FixtureScoreDocument.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QMdiSubWindow>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace tv {
namespace {

// The score pane on the left, the image pane on the right, each 500 x 400
// pixels, with the score view's commands registered.
class PageStepTest : public testing::Test {
protected:
    // The order here matters. The command registration must stand before a view asks for actions,
    // the sub-window and frame must exist before the splitter, and both panes must be created
    // before a role is given or an initial update runs.
    PageStepTest()
    {
        settings.SetDword(1566, 0xFFFFFF);
        // The manager is dropped right after the registration changes, so the next Instance() call
        // has to build a new one, and that one can take up the score view's commands. A manager
        // kept from an earlier test would not know them.
        TVQtActionManager::SetRegistration(kRegisterTonvia4View, &CTonvia4View::RegisterCommands);
        delete TVQtActionManager::Instance();
        auto* pInner = new QWidget();
        auto* pLayout = new QHBoxLayout(pInner);
        pLayout->setContentsMargins(0, 0, 0, 0);
        subWindow.setWidget(pInner);
        subWindow.resize(1000, 800);
        // The frame only borrows this pointer; the sub-window is a member of the fixture and is
        // not the frame's to delete. The destructor therefore takes it back.
        frame.m_hWnd = &subWindow;
        splitter.CreateStatic(&frame, 1, 2);
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CTonvia4View);
        context.m_pCurrentDoc = &document;
        for (int i = 0; i < 2; ++i) {
            // Both panes share one creation context and so show the same document. The 100 x 100
            // passed here does not last, because the next line gives the widget its test size.
            splitter.CreateView(0, i, RUNTIME_CLASS(CTonvia4View), CSize(100, 100), &context);
            Pane(i)->m_hWnd->resize(500, 400);
        }
        // Roles are set in a loop of their own, so that when the first pane runs OnInitialUpdate
        // its neighbour already exists and has its role too.
        for (int i = 0; i < 2; ++i)
            Pane(i)->SetPaneRole(i == 0 ? 1 : 0, 2);
        for (int i = 0; i < 2; ++i)
            Pane(i)->OnInitialUpdate();
    }
    ~PageStepTest() override
    {
        // The panes go first, while the document and the frame they refer to are still alive.
        splitter.DestroyPanes();
        frame.m_hWnd = nullptr;
        // The registration is cleared before the manager is deleted, so a manager built by a later
        // test starts without these commands.
        TVQtActionManager::SetRegistration(kRegisterTonvia4View, nullptr);
        delete TVQtActionManager::Instance();
    }

    CTonvia4View* Pane(int i) const { return static_cast<CTonvia4View*>(splitter.GetPane(0, i)); }
    CTonvia4View* ScorePane() const { return Pane(0); }
    // Zero-based, and read from the left pane's context only, even when a key went to the right
    // pane.
    int CurrentPage() const { return ScorePane()->GetContext()->GetPageIndexInPart(); }

    const TVQtCommandEntry& EntryOf(UINT nID) const
    {
        const TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(nID));
        EXPECT_NE(pAction, nullptr) << nID;
        return pAction->GetEntries().front();
    }
    // Calls the handler directly without consulting the update handler, so a command can be run
    // while disabled. The step test relies on this at both ends of the score.
    void Run(UINT nID) { EntryOf(nID).handler(ScorePane()); }
    // Runs the command's update handler against a stand-alone CmdUI object and reads the state it
    // leaves there, so no menu or toolbar is needed.
    bool IsEnabled(UINT nID)
    {
        CTestCmdUI ui;
        ui.m_nID = static_cast<int>(nID);
        EntryOf(nID).updateHandler(ScorePane(), &ui);
        return ui.m_bEnabled != FALSE;
    }
    // A key press as the window system delivers it, to the pane's widget.
    static void PressKey(CTonvia4View* pView, Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers synchronously, so the event can live on the stack and the page has
        // already changed when this returns.
        QCoreApplication::sendEvent(pView->m_hWnd, &press);
    }

    // Where a pane stands after a step to page n: the page's top-left
    // corner under the rulers, as far as the scroll range reaches.
    CPoint ExpectedScroll(const CTonvia4View* pView, int n) const
    {
        // The page rectangle comes from the score pane's context for either pane, while the scroll
        // limits come from the pane being checked. The part's page index n is first turned into
        // the score's page index, which GetPageRect expects.
        CScoreContext* pContext = ScorePane()->GetContext();
        const CLayoutPage* pPage = pContext->GetCurrentPart()->GetLayoutPage(n);
        const CRect rect = pContext->GetPaintContext().GetPageRect(pPage->GetScoreIndex());
        // Each axis is clamped by itself: a page left edge of 900 with a horizontal limit of 700
        // gives an expected x of 700.
        return CPoint(std::min(rect.left, pView->GetScrollLimit(SB_HORZ)),
                      std::min(rect.top, pView->GetScrollLimit(SB_VERT)));
    }
    QString PageText() const { return frame.FindStatusBar()->GetPane(CTonvia4View::PANE_PAGE)->text(); }

    // Members are destroyed in reverse order, so the settings and the document outlive the windows
    // declared after them.
    page_test::SettingsScope settings;
    // The 120-bar song of the fixtures, which lays out into three pages.
    viewtest::FixtureScoreDocument document{"many_pages.zuz"};
    QMdiSubWindow subWindow;
    CFrameWnd frame;
    CScoreSplitter splitter;
};

TEST_F(PageStepTest, NextAndPreviousPageStepThroughThePagesAndScrollBothPanesToEach)
{
    ASSERT_TRUE(document.bLoaded);
    ASSERT_EQ(ScorePane()->GetContext()->GetPartPageCount(), 3);
    ASSERT_EQ(CurrentPage(), 0);
    EXPECT_FALSE(IsEnabled(ID_PREVIOUS_PAGE));
    EXPECT_TRUE(IsEnabled(ID_NEXT_PAGE));

    // Each row holds the state after its command, and the rows build on each other: the pages run
    // 0, 1, 2, 2, 1, 0, 0. A row cannot be moved or removed alone.
    const struct {
        UINT nCommand;
        int nPage;
        bool bPreviousEnabled;
        bool bNextEnabled;
    } steps[] = {
        {ID_NEXT_PAGE, 1, true, true},      {ID_NEXT_PAGE, 2, true, false},
        // Run on the last page anyway, it stays there.
        {ID_NEXT_PAGE, 2, true, false},     {ID_PREVIOUS_PAGE, 1, true, true},
        {ID_PREVIOUS_PAGE, 0, false, true}, {ID_PREVIOUS_PAGE, 0, false, true},
    };
    int nLastX = -1;
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "command " << step.nCommand << " to page " << step.nPage);
        Run(step.nCommand);
        EXPECT_EQ(CurrentPage(), step.nPage);
        EXPECT_EQ(IsEnabled(ID_PREVIOUS_PAGE), step.bPreviousEnabled);
        EXPECT_EQ(IsEnabled(ID_NEXT_PAGE), step.bNextEnabled);
        // The text counts from one, so page index 1 reads " Page 2 / 3".
        EXPECT_EQ(PageText(), QString(" Page %1 / 3").arg(step.nPage + 1));
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Pane(i)->GetScrollPosition(), ExpectedScroll(Pane(i), step.nPage)) << "pane " << i;
        // ExpectedScroll is clamped to the scroll limit, so with a limit of 0 it would also match
        // a pane that did not move. These checks demand real movement to the right, first from 0
        // and then beyond the x of page 1.
        if (step.nCommand == ID_NEXT_PAGE && step.nPage == 1) {
            EXPECT_GT(ScorePane()->GetScrollPosition().x, 0) << "the pages stand side by side";
            nLastX = ScorePane()->GetScrollPosition().x;
        } else if (step.nCommand == ID_NEXT_PAGE && step.nPage == 2) {
            EXPECT_GT(ScorePane()->GetScrollPosition().x, nLastX);
        }
    }
}

TEST_F(PageStepTest, PageDownAndPageUpRunTheStepsFromEitherPaneAndScrollNoFurther)
{
    ASSERT_EQ(ScorePane()->GetContext()->GetPartPageCount(), 3);
    // The rows are cumulative and alternate between the panes, which shows that a key in the image
    // pane steps the same page as a key in the score pane.
    const struct {
        int nPane;
        Qt::Key key;
        int nPage;
    } presses[] = {
        {0, Qt::Key_PageDown, 1}, {1, Qt::Key_PageDown, 2}, {0, Qt::Key_PageDown, 2},
        {1, Qt::Key_PageUp, 1},   {0, Qt::Key_PageUp, 0},   {0, Qt::Key_PageUp, 0},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(testing::Message() << "pane " << press.nPane << " key " << press.key << " to page " << press.nPage);
        PressKey(Pane(press.nPane), press.key);
        EXPECT_EQ(CurrentPage(), press.nPage);
        EXPECT_EQ(Pane(1)->GetContext()->GetPageIndexInPart(), 0) << "the image pane's own page stays";
        // An exact match also rules out an ordinary scroll by one window height on top of the page
        // step.
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Pane(i)->GetScrollPosition(), ExpectedScroll(Pane(i), press.nPage)) << "pane " << i;
    }
}

} // namespace
} // namespace tv
