/*
 * Drives a score window's two-pane splitter, its Window menu commands and its closing through
 * opened documents and their actions, then a splitter on its own whose panes count size messages.
 * The first fixture opens copies of one score file; its helpers run commands by number and look up
 * the active frame and its panes afresh at each call. Part of the work is done by posted events,
 * so helpers and tests run the event loop through Settle before they read a result. The second
 * fixture builds the splitter in a bare subwindow without a document and paints or resizes it
 * directly.
 */
#include "UI/ScoreFrame.h"

#include "../App/AppTestSupport.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../TestData.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/CreateContext.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Score/View/Tonvia4View.h"
#include "Tonvia4Doc.h"
#include "TonviaMultiDocTemplate.h"
#include "UI/MiniConsole.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace tv {

// A pane that counts the size messages without arguments it is sent.
class CSizeCountingView : public CTonvia4View {
    // Run-time creation is needed because the splitter makes its panes from the class named in the
    // create context, not from objects handed to it.
    DECLARE_DYNCREATE(CSizeCountingView)
public:
    void OnSize(UINT nType, int cx, int cy) override
    {
        // A size message sent without arguments arrives as 0 by 0, which tells it apart from a
        // resize that carries its extent.
        if (cx == 0 && cy == 0)
            ++m_nPostedSizes;
        CTonvia4View::OnSize(nType, cx, cy);
    }
    int m_nPostedSizes = 0;
};

IMPLEMENT_DYNCREATE(CSizeCountingView, CTonvia4View)

namespace {

// Several rounds, because an event handled in one round may post another; the fixed count keeps
// the wait bounded.
void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Score documents opened from copies of the fixture, each in its window.
class ScoreFrameTest : public testing::Test {
protected:
    // Leftover documents are closed first, so the first one a test opens gets the only window in
    // the area, as the maximised check expects.
    ScoreFrameTest() { apptest::MainWindow(); apptest::CloseAllDocuments(); }
    // Runs before m_folder is destroyed, so the documents are closed while their files still
    // exist.
    ~ScoreFrameTest() override { apptest::CloseAllDocuments(); }

    // Each name gives the copy its own path and so its own document. Returns null if opening fails
    // or yields another document type.
    CTonvia4Doc* Open(const char* lpszName)
    {
        const QString strPath = m_folder.path() + "/" + lpszName;
        QFile::copy(TestDataPath("zuz/score_v586.zuz"), strPath);
        auto* pDocument = dynamic_cast<CTonvia4Doc*>(
            apptest::PreparedApp().OpenDocumentFile(strPath.toUtf8().constData()));
        Settle();
        return pDocument;
    }
    // Null when no window is active or the active one is not a score frame.
    static CScoreFrame* ActiveFrame()
    {
        return dynamic_cast<CScoreFrame*>(apptest::MainWindow().MDIGetActive());
    }
    // The assertion leaves only this helper: after a missing action the calling test goes on.
    static void Run(int nID)
    {
        TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(nID);
        ASSERT_NE(pAction, nullptr) << nID;
        pAction->Execute();
        Settle();
    }
    // The commands of the Window menu that are checked now.
    static std::vector<int> Checked()
    {
        std::vector<int> checked;
        // 852 stacks the panes and 853 puts them side by side; 33218 shows both, 33219 the score
        // alone, 33220 the image alone. The result keeps this order, so expected lists name the
        // layout first and then the panes.
        for (const int nID : {852, 853, 854, 33218, 33219, 33220}) {
            TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(nID);
            // The checked and enabled states are refreshed on request, so they must be updated
            // before they are read.
            pAction->UpdateCommandUI();
            EXPECT_TRUE(pAction->isEnabled()) << nID;
            if (pAction->isChecked())
                checked.push_back(nID);
        }
        return checked;
    }
    // Row and column are places in the current layout, not identities: the score is at (1, 0) when
    // stacked and at (0, 0) side by side. Null where there is no such pane.
    static CTonvia4View* View(CScoreFrame* pFrame, int nRow, int nCol)
    {
        return dynamic_cast<CTonvia4View*>(pFrame->GetSplitter().GetPane(nRow, nCol));
    }

    QTemporaryDir m_folder;
};

TEST_F(ScoreFrameTest, ANewWindowOpensMaximisedWithTheScorePaneAloneAndActive)
{
    ASSERT_NE(Open("first.zuz"), nullptr);
    CScoreFrame* pFrame = ActiveFrame();
    ASSERT_NE(pFrame, nullptr);
    EXPECT_TRUE(pFrame->m_hWnd->isMaximized()) << "the area's first window";
    CScoreSplitter& splitter = pFrame->GetSplitter();
    EXPECT_EQ(splitter.GetVisiblePanes(), CScoreSplitter::PANES_SCORE_ONLY);
    // QSplitter reports 0 for a hidden widget: the image pane exists but takes no room, and the
    // pane count below still includes it.
    EXPECT_EQ(splitter.GetSplitter()->sizes().value(0), 0);
    // Stacked: the image pane above (position 0), the score below, active.
    ASSERT_NE(View(pFrame, 0, 0), nullptr);
    ASSERT_NE(View(pFrame, 1, 0), nullptr);
    EXPECT_FALSE(View(pFrame, 0, 0)->IsScorePane());
    EXPECT_TRUE(View(pFrame, 1, 0)->IsScorePane());
    EXPECT_EQ(View(pFrame, 1, 0)->GetPaneCount(), 2);
    EXPECT_EQ(pFrame->GetActiveView(), View(pFrame, 1, 0));
    EXPECT_EQ(Checked(), (std::vector<int>{852, 33219}));
}

TEST_F(ScoreFrameTest, ThePaneCommandsShowBothPanesOrEitherAloneAndCheckTheirEntry)
{
    ASSERT_NE(Open("first.zuz"), nullptr);
    CScoreSplitter& splitter = ActiveFrame()->GetSplitter();
    const auto shares = [&] {
        const QList<int> sizes = splitter.GetSplitter()->sizes();
        return std::make_pair(sizes.value(0), sizes.value(1));
    };
    // The last case shows both panes again, because the comparison of shares after the loop needs
    // the two visible.
    const struct {
        int nCommand;
        int nVisible;
    } cases[] = {
        {33218, CScoreSplitter::PANES_BOTH},
        {33220, CScoreSplitter::PANES_IMAGE_ONLY},
        {33219, CScoreSplitter::PANES_SCORE_ONLY},
        {33218, CScoreSplitter::PANES_BOTH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCommand);
        Run(c.nCommand);
        EXPECT_EQ(splitter.GetVisiblePanes(), c.nVisible);
        EXPECT_EQ(Checked(), (std::vector<int>{852, c.nCommand}));
    }
    // Both: about half each.
    const auto [nImage, nScore] = shares();
    EXPECT_GT(nImage, 0);
    // The tolerance is the bar's width plus one pixel of rounding: with a bar of 5, the halves may
    // differ by up to 6.
    EXPECT_LE(std::abs(nImage - nScore), splitter.GetSplitter()->handleWidth() + 1);
}

TEST_F(ScoreFrameTest, VerticalPutsTheScoreLeftAtHalfAndHorizontalPutsTheImageBackOnTop)
{
    ASSERT_NE(Open("first.zuz"), nullptr);
    CScoreFrame* pFrame = ActiveFrame();
    CScoreSplitter& splitter = pFrame->GetSplitter();
    QSplitter* pQt = splitter.GetSplitter();
    // Kept from before the switch, so the later checks prove that the same two views change places
    // rather than being created anew.
    CTonvia4View* pImage = View(pFrame, 0, 0);
    CTonvia4View* pScore = View(pFrame, 1, 0);

    Run(853);
    EXPECT_EQ(splitter.GetViewMode(), CScoreSplitter::MODE_VERTICAL);
    // Qt names the orientation by the direction in which the widgets line up, so a vertical split
    // is Qt::Horizontal.
    EXPECT_EQ(pQt->orientation(), Qt::Horizontal);
    EXPECT_EQ(pQt->widget(0), pScore->m_hWnd) << "the score on the left";
    EXPECT_EQ(View(pFrame, 0, 0), pScore);
    EXPECT_EQ(View(pFrame, 0, 1), pImage);
    EXPECT_EQ(splitter.GetRowCount(), 1);
    EXPECT_EQ(splitter.GetColumnCount(), 2);
    EXPECT_TRUE(pScore->IsScorePane()) << "a pane keeps its position";
    EXPECT_EQ(pScore->GetPartnerView(), pImage);
    EXPECT_NEAR(splitter.GetSplitRatio(), 0.5, 0.01);
    EXPECT_EQ(splitter.GetVisiblePanes(), CScoreSplitter::PANES_BOTH);
    EXPECT_EQ(Checked(), (std::vector<int>{853, 33218}));
    // The left pane has no bar along the split.
    EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(pScore->m_hWnd)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // The layout that is current already changes nothing.
    splitter.SetSplitRatio(0.3f);
    const QList<int> sizesBefore = pQt->sizes();
    Run(853);
    EXPECT_EQ(pQt->sizes(), sizesBefore);
    EXPECT_EQ(pQt->widget(0), pScore->m_hWnd);

    // The image goes back on top; each pane keeps the room it had.
    Run(852);
    EXPECT_EQ(splitter.GetViewMode(), CScoreSplitter::MODE_HORIZONTAL);
    EXPECT_EQ(pQt->orientation(), Qt::Vertical);
    EXPECT_EQ(pQt->widget(0), pImage->m_hWnd);
    EXPECT_EQ(View(pFrame, 0, 0), pImage);
    EXPECT_EQ(View(pFrame, 1, 0), pScore);
    EXPECT_EQ(splitter.GetRowCount(), 2);
    EXPECT_EQ(splitter.GetColumnCount(), 1);
    // The score had 0.3 on the left and the image 0.7. The image is now first, so the first share
    // becomes 1 - 0.3 = 0.7, with some slack for pixel rounding over another extent.
    EXPECT_NEAR(splitter.GetSplitRatio(), 0.7, 0.02);
    EXPECT_EQ(Checked(), (std::vector<int>{852, 33218}));
    EXPECT_EQ(qobject_cast<QAbstractScrollArea*>(pImage->m_hWnd)->horizontalScrollBarPolicy(),
              Qt::ScrollBarAlwaysOff);
    const QList<int> sizesStacked = pQt->sizes();
    Run(852);
    EXPECT_EQ(pQt->sizes(), sizesStacked);
}

TEST_F(ScoreFrameTest, ASplitPositionIsASharePastTheStartHeldAtNinetyFivePercent)
{
    ASSERT_NE(Open("first.zuz"), nullptr);
    CScoreSplitter& splitter = ActiveFrame()->GetSplitter();
    CRect rectClient;
    splitter.GetClientRect(&rectClient);
    // The side-by-side cases come last because the loop never returns to the stacked layout. There
    // the first share is one minus the held position: 1.5 is held at 0.95, which leaves 0.05 for
    // the score.
    const struct {
        bool bVertical;
        double dPosition;   // of the client extent
        double dFirstShare;
    } cases[] = {
        {false, 0.25, 0.25}, {false, 0.95, 0.95}, {false, 2.0, 0.95}, {false, -0.5, 0.0},
        // Side by side the position measures the image pane on the right.
        {true, 0.25, 0.75},  {true, 1.5, 0.05},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dPosition);
        if (c.bVertical)
            Run(853);
        // The position is in pixels along the direction of the split, so the extent is the width
        // side by side and the height when stacked.
        const int nExtent = c.bVertical ? rectClient.Width() : rectClient.Height();
        splitter.SetSplitPosition(static_cast<int>(c.dPosition * nExtent));
        EXPECT_NEAR(splitter.GetSplitRatio(), c.dFirstShare, 0.01);
    }
}

// The question box answered from inside its own loop: the button with the
// text, after ticking the box when asked to.
class OverlayAnswer {
public:
    OverlayAnswer(const char* lpszButton, bool bTick)
        : m_driver([this, lpszButton, bTick](TVQtDialog* pDialog) {
              ++nShown;
              // The box is ticked before the button is clicked, since the click ends the dialog.
              if (bTick)
                  pDialog->findChild<QCheckBox*>()->setChecked(true);
              for (QPushButton* pButton : pDialog->findChildren<QPushButton*>()) {
                  // The text must match exactly, including the trailing blank in "Split screen ".
                  if (pButton->text() == lpszButton) {
                      pButton->click();
                      return true;
                  }
              }
              return false;
          })
    {
    }
    // Declared before the driver, so it is already 0 when the driver's callback can first count.
    int nShown = 0;

private:
    ModalDriver m_driver;
    ModalFailSafe m_failSafe;
};

TEST_F(ScoreFrameTest, ClosingTheOverlayAsksUntilTheBoxIsTickedAndSplitsHorizontally)
{
    ASSERT_NE(Open("first.zuz"), nullptr);
    CScoreFrame* pFrame = ActiveFrame();
    IPropertiesOwner& settings = *GetSettings();
    // Both settings start as true, so the first answer must turn the second one off while leaving
    // the asking on.
    settings.SetBool(CScoreFrame::PROPERTY_ASK_OVERLAY, true);
    settings.SetVisibleBool(CScoreFrame::PROPERTY_ALWAYS_OVERLAY, true);
    Run(853);
    {
        // The answer must exist before the command runs, because the box holds the command in its
        // own loop until it is answered.
        OverlayAnswer answer("Split screen ", false);
        Run(865);
        EXPECT_EQ(answer.nShown, 1);
    }
    EXPECT_FALSE(settings.GetVisibleBool(CScoreFrame::PROPERTY_ALWAYS_OVERLAY));
    EXPECT_TRUE(settings.GetBool(CScoreFrame::PROPERTY_ASK_OVERLAY));
    EXPECT_EQ(pFrame->GetSplitter().GetViewMode(), CScoreSplitter::MODE_HORIZONTAL);

    {
        OverlayAnswer answer("Keep Overlay", true);
        Run(865);
        EXPECT_EQ(answer.nShown, 1);
    }
    EXPECT_TRUE(settings.GetVisibleBool(CScoreFrame::PROPERTY_ALWAYS_OVERLAY));
    EXPECT_FALSE(settings.GetBool(CScoreFrame::PROPERTY_ASK_OVERLAY));

    // Never asked again; the window still splits.
    Run(853);
    {
        OverlayAnswer answer("Split screen ", false);
        // The remembered choice is "Keep Overlay", yet the window still goes from side by side to
        // stacked.
        Run(865);
        EXPECT_EQ(answer.nShown, 0);
    }
    EXPECT_EQ(pFrame->GetSplitter().GetViewMode(), CScoreSplitter::MODE_HORIZONTAL);
    // The settings outlive this test, so asking is turned on again for whatever runs next.
    settings.SetBool(CScoreFrame::PROPERTY_ASK_OVERLAY, true);
}

TEST_F(ScoreFrameTest, TheMiniConsoleFollowsAnotherDocumentButNotAnotherWindowOfTheSame)
{
    CTonvia4Doc* pFirst = Open("first.zuz");
    ASSERT_NE(pFirst, nullptr);
    CScoreFrame* pFirstFrame = ActiveFrame();
    CTonvia4Doc* pSecond = Open("second.zuz");
    ASSERT_NE(pSecond, nullptr);
    CScoreFrame* pSecondFrame = ActiveFrame();
    ASSERT_NE(pFirstFrame, pSecondFrame);
    EXPECT_EQ(GetMiniConsoleMidi(), pSecond->GetMidi());

    QMdiArea* pArea = apptest::MainWindow().GetMDIArea();
    pArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(pFirstFrame->m_hWnd));
    Settle();
    EXPECT_EQ(GetMiniConsoleMidi(), pFirst->GetMidi());

    // A second window of the first document.
    CTonviaMultiDocTemplate* pTemplate = apptest::PreparedApp().GetScoreTemplate();
    // Creating the frame only attaches another window to the open document; the initial update
    // below completes it before it is activated.
    auto* pThirdFrame = dynamic_cast<CScoreFrame*>(pTemplate->CreateNewFrame(pFirst, pFirstFrame));
    ASSERT_NE(pThirdFrame, nullptr);
    pTemplate->InitialUpdateFrame(pThirdFrame, pFirst, TRUE);
    Settle();
    // Null serves as a marker: if switching between the two windows of the first document set the
    // console, it would be replaced.
    SetMiniConsoleMidi(nullptr);
    pArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(pFirstFrame->m_hWnd));
    Settle();
    pArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(pThirdFrame->m_hWnd));
    Settle();
    EXPECT_EQ(GetMiniConsoleMidi(), nullptr) << "the same document: nothing to follow";
    // Going to the other document shows that following still works after the marker was left
    // alone.
    pArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(pSecondFrame->m_hWnd));
    Settle();
    EXPECT_EQ(GetMiniConsoleMidi(), pSecond->GetMidi());
}

TEST_F(ScoreFrameTest, ClosingTheWindowClosesItsDocumentThroughFileCloseLater)
{
    ASSERT_NE(Open("first.zuz"), nullptr);
    CScoreFrame* pFrame = ActiveFrame();
    pFrame->OnClose();
    EXPECT_EQ(ActiveFrame(), pFrame) << "closed by the posted command, not at once";
    Settle();
    // Settle may leave deferred deletions pending, so they are sent explicitly before the window
    // is expected to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(apptest::MainWindow().MDIGetActive(), nullptr);
}

// A score window's splitter alone, its panes counting the size messages
// the split bar's paint sends them.
class SplitBarPaintTest : public testing::Test {
protected:
    SplitBarPaintTest()
    {
        auto* pInner = new QWidget();
        auto* pLayout = new QHBoxLayout(pInner);
        pLayout->setContentsMargins(0, 0, 0, 0);
        subWindow.setWidget(pInner);
        subWindow.resize(500, 800);
        // The frame only borrows the fixture's subwindow, which is why the destructor takes the
        // handle back.
        frame.m_hWnd = &subWindow;
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CSizeCountingView);
        splitter.Create(&frame, 2, 1, SIZE{10, 10}, &context, 0x50300001, AFX_IDW_PANE_FIRST);
        splitter.ShowBothPanes();
        frame.SetActiveView(Pane(1), FALSE);
        subWindow.show();
        Settle();
    }
    ~SplitBarPaintTest() override
    {
        // The active view is cleared first, or the frame would point to a destroyed pane; the
        // borrowed handle is dropped last.
        frame.SetActiveView(nullptr, FALSE);
        splitter.DestroyPanes();
        frame.m_hWnd = nullptr;
    }
    // The cast holds because the create context names this class for the panes. Posted needs both
    // panes present, so it cannot be used after one is deleted.
    CSizeCountingView* Pane(int nRow) const { return static_cast<CSizeCountingView*>(splitter.GetPane(nRow, 0)); }
    int Posted() const { return Pane(0)->m_nPostedSizes + Pane(1)->m_nPostedSizes; }

    QMdiSubWindow subWindow;
    CFrameWnd frame;
    CScoreSplitter splitter;
};

TEST_F(SplitBarPaintTest, RepeatedPaintsAndResizesTellEachPaneOfEachNewSizeOnce)
{
    const int nFirst = Posted();
    EXPECT_LE(nFirst, 2) << "the first paints";
    for (int i = 0; i < 10; ++i) {
        // The bar is painted both by a direct call and through the Qt handle; handle 1 is the one
        // between the panes, as QSplitter keeps handle 0 hidden.
        splitter.OnDrawSplitter(nullptr, CSplitterWnd::splitBar, CRect());
        splitter.GetSplitter()->handle(1)->update();
        Settle();
    }
    EXPECT_EQ(Pane(0)->m_nPostedSizes, 1);
    EXPECT_EQ(Pane(1)->m_nPostedSizes, 1);

    // A new size is told once, however often the bar paints after it.
    splitter.SetSplitRatio(0.3f);
    for (int i = 0; i < 10; ++i) {
        splitter.OnDrawSplitter(nullptr, CSplitterWnd::splitBar, CRect());
        Settle();
    }
    EXPECT_EQ(Pane(0)->m_nPostedSizes, 2);
    EXPECT_EQ(Pane(1)->m_nPostedSizes, 2);
    subWindow.resize(600, 700);
    Settle();
    for (int i = 0; i < 10; ++i) {
        splitter.OnDrawSplitter(nullptr, CSplitterWnd::splitBar, CRect());
        Settle();
    }
    // Three sizes, the first, the new ratio and the new window size, told once to each of two
    // panes make 6.
    EXPECT_EQ(Posted(), 6);
}

TEST_F(SplitBarPaintTest, ThePaneLeftAfterADeletionIsAloneAtPositionZero)
{
    ASSERT_TRUE(Pane(1)->IsScorePane());
    EXPECT_EQ(Pane(0)->GetPaneCount(), 2);
    frame.SetActiveView(nullptr, FALSE);
    // Fetched before the deletion, so the checks below follow the view itself and not a grid
    // place.
    CSizeCountingView* pScore = Pane(1);
    splitter.DeleteView(0, 0);
    EXPECT_EQ(splitter.GetPane(0, 0), nullptr);
    EXPECT_FALSE(pScore->IsScorePane());
    EXPECT_EQ(pScore->GetPaneCount(), 1);
}

} // namespace
} // namespace tv
