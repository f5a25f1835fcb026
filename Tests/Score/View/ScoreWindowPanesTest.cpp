// Score windows of two panes over the fixture: partners, shared zoom and
// scrolling, activation, stacked panes, repaints and the panes a score with
// page images shows.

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
#include "Resources/ResourceIds.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "../ScorePageTestSupport.h"
#include "ScanViewWindowDouble.h"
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

// The score pane on the left and the image pane on the right of a score
// window's splitter, both over the fixture, its first page with the image
// of the block when one is given.
class ScoreWindowPanesTest : public testing::Test {
protected:
    explicit ScoreWindowPanesTest(int nRows = 1, int nCols = 2, const char* pszPageImage = nullptr) : m_nRows(nRows)
    {
        settings.SetDword(1566, 0xFFFFFF);
        if (pszPageImage != nullptr) {
            pDecoder = std::make_unique<ViewPageDecoder>();
            document.GetScore()->SetPageImage(0, 0, MakeBlockImage(imageFolder, "page.tif", pszPageImage), 1);
        }
        auto* pInner = new QWidget();
        auto* pLayout = new QHBoxLayout(pInner);
        pLayout->setContentsMargins(0, 0, 0, 0);
        subWindow.setWidget(pInner);
        subWindow.resize(500, 800);
        frame.m_hWnd = &subWindow;
        splitter.CreateStatic(&frame, nRows, nCols);
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CTonvia4View);
        context.m_pCurrentDoc = &document;
        for (int i = 0; i < 2; ++i) {
            splitter.CreateView(nRows > 1 ? i : 0, nRows > 1 ? 0 : i, RUNTIME_CLASS(CTonvia4View), CSize(100, 100),
                                &context);
            Pane(i)->m_hWnd->resize(500, 400);
        }
        // Side by side the left pane is the score pane, stacked the lower.
        for (int i = 0; i < 2; ++i)
            Pane(i)->SetPaneRole(i == (nRows > 1 ? 1 : 0) ? 1 : 0, 2);
        for (int i = 0; i < 2; ++i)
            Pane(i)->OnInitialUpdate();
    }
    ~ScoreWindowPanesTest() override
    {
        splitter.DestroyPanes();
        frame.m_hWnd = nullptr;
    }
    // The panes in the splitter's order: left to right, or top to bottom.
    CTonvia4View* Pane(int i) const
    {
        return static_cast<CTonvia4View*>(splitter.GetPane(m_nRows > 1 ? i : 0, m_nRows > 1 ? 0 : i));
    }
    QString PaneText(int nPane) const { return frame.FindStatusBar()->GetPane(nPane)->text(); }

    page_test::SettingsScope settings;
    std::unique_ptr<ViewPageDecoder> pDecoder;
    QTemporaryDir imageFolder;
    ViewTestDocument document;
    QMdiSubWindow subWindow;
    CFrameWnd frame;
    CScoreSplitter splitter;
    int m_nRows;
};

TEST_F(ScoreWindowPanesTest, PanesArePartnersShareTheZoomAndTheScorePaneWritesTheStatusBar)
{
    EXPECT_EQ(Pane(0)->GetPartnerView(), Pane(1));
    EXPECT_EQ(Pane(1)->GetPartnerView(), Pane(0));
    EXPECT_GT(Pane(0)->GetZoom(), 0.0);
    EXPECT_EQ(Pane(1)->GetZoom(), Pane(0)->GetZoom());

    ASSERT_NE(frame.FindStatusBar(), nullptr);
    Pane(0)->SetZoom(1.5);
    EXPECT_EQ(PaneText(CTonvia4View::PANE_PART), " Part 1 / 1");
    EXPECT_EQ(PaneText(CTonvia4View::PANE_PAGE), " Page 1 / 1");
    EXPECT_EQ(PaneText(CTonvia4View::PANE_PAGE_NAME),
              QString(" %1").arg(QString::fromStdString(
                  Pane(0)->GetContext()->GetCurrentPage()->GetPageRecord().name)));
    const int nPercent = static_cast<int>(std::ceil(Pane(0)->GetZoomPercent()));
    EXPECT_EQ(PaneText(CTonvia4View::PANE_ZOOM), QString("%1%").arg(nPercent, 3));
}

TEST_F(ScoreWindowPanesTest, SideBySidePanesScrollTogetherHorizontallyOnlyAndTheWheelMovesBoth)
{
    Pane(0)->OnHScroll(SB_LINEDOWN, 0, nullptr);
    EXPECT_GT(Pane(0)->GetScrollPosition().x, 0);
    EXPECT_EQ(Pane(1)->GetScrollPosition().x, Pane(0)->GetScrollPosition().x);

    Pane(1)->OnVScroll(SB_LINEDOWN, 0, nullptr);
    EXPECT_GT(Pane(1)->GetScrollPosition().y, 0);
    EXPECT_EQ(Pane(0)->GetScrollPosition().y, 0);

    Pane(0)->OnMouseWheel(0, -120, CPoint(100, 100));
    EXPECT_GT(Pane(0)->GetScrollPosition().y, 0);
    EXPECT_EQ(Pane(1)->GetScrollPosition().y, 2 * Pane(0)->GetScrollPosition().y);
}

TEST_F(ScoreWindowPanesTest, ThePositionPaneAndTheRulerScaleFollowTheDisplayUnit)
{
    CTonvia4View* pView = Pane(0);
    pView->SetZoom(2.0);
    const CPoint ptOrigin = pView->GetContext()->GetPageOrigin(false);
    const struct {
        int nUnit;
        int nSign;
        const char* pszText;
        double dScale;
    } cases[] = {
        {1, 1, " 2.0,2.5 cm", 72.0},
        {0, -1, " 0.79,1.00 inches", 182.88},
        {2, 1, "", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nUnit);
        settings.SetInt(CScrollZoomView::PROPERTY_DISPLAY_UNIT, c.nUnit);
        pView->ShowPositionInStatusBar(
            tagViewPosition{CPoint(), CPoint(ptOrigin.x + c.nSign * 7200, ptOrigin.y + c.nSign * 9144), 0});
        EXPECT_EQ(PaneText(CTonvia4View::PANE_POSITION), c.pszText);
        EXPECT_DOUBLE_EQ(pView->GetRulerScale(), c.dScale);
    }
}

// A main window that records what the score views tell it.
class HostWindow : public CWnd, public IScoreViewHost {
public:
    HostWindow() { AfxGetModuleState()->m_pMainWnd = this; }
    ~HostWindow() override { AfxGetModuleState()->m_pMainWnd = nullptr; }
    void SetModeForView(int nViewKind, bool bFlag) override { modes.emplace_back(nViewKind, bFlag); }
    void SetCurrentView(CView* pView) override { pCurrent = pView; }
    void SetVoiceButtons(int nVoice, bool bVisible) override { voices.emplace_back(nVoice, bVisible); }

    std::vector<std::pair<int, bool>> modes;
    CView* pCurrent = nullptr;
    std::vector<std::pair<int, bool>> voices;
};

class ScoreWindowActivationTest : public ScoreWindowPanesTest {
protected:
    // Panes 5 to 9 are the page-arrangement buttons.
    std::vector<bool> ViewButtonsEnabled() const
    {
        std::vector<bool> enabled;
        for (int i = 5; i <= 9; ++i)
            enabled.push_back(frame.FindStatusBar()->GetPane(i)->isEnabled());
        return enabled;
    }

    HostWindow host;
};

TEST_F(ScoreWindowActivationTest, AnActivatedViewTakesTheMainWindowsCommandsAndThePageButtonsUntilDeactivated)
{
    const std::vector<bool> all(5, true);
    const std::vector<bool> none(5, false);
    Pane(1)->OnActivateView(FALSE, Pane(0), Pane(1));
    EXPECT_EQ(ViewButtonsEnabled(), none);
    Pane(0)->OnActivateView(TRUE, Pane(0), Pane(1));
    EXPECT_EQ(host.pCurrent, Pane(0));
    EXPECT_EQ(ViewButtonsEnabled(), all);
    EXPECT_EQ(host.modes, (std::vector<std::pair<int, bool>>{{VIEW_KIND_NONE, false}, {VIEW_KIND_SCORE, false}}));

    // Focus alone moves the commands to the other pane.
    Pane(1)->OnSetFocus(nullptr);
    EXPECT_EQ(host.pCurrent, Pane(1));

    // A destroyed view leaves no view behind for the commands.
    splitter.DestroyPanes();
    EXPECT_EQ(host.pCurrent, nullptr);
}

// The voice buttons show the context's voice, coloured while setting 160
// has one of its two low bits.
TEST_F(ScoreWindowActivationTest, AnActivatedViewShowsItsVoiceAndWhetherVoicesAreColoured)
{
    settings.SetInternalDword(CTonvia4View::PROPERTY_VOICE_COLOURING, 0x102);
    Pane(0)->OnActivateView(TRUE, Pane(0), nullptr);
    settings.SetInternalDword(CTonvia4View::PROPERTY_VOICE_COLOURING, 0x100);
    Pane(0)->OnActivateView(TRUE, Pane(0), nullptr);
    Pane(0)->OnActivateView(FALSE, nullptr, Pane(0));
    EXPECT_EQ(host.voices, (std::vector<std::pair<int, bool>>{{2, true}, {2, false}}));
}

// A score window of two panes side by side, shown so that its splitter
// gives them room, with a scan view window.
class ScanViewPanesTest : public ScoreWindowPanesTest {
protected:
    ScanViewPanesTest()
    {
        SetScanViewWindow(&scanWindow);
        subWindow.resize(1000, 500);
        subWindow.show();
        QCoreApplication::processEvents();
    }
    ~ScanViewPanesTest() override { SetScanViewWindow(nullptr); }

    viewtest::FakeScanViewWindow scanWindow;
};

// Showing the scan view window leaves the score pane alone in the score
// window and hiding it splits the window again; the image pane's commands
// are carried out by the score pane.
TEST_F(ScanViewPanesTest, ShowingTheWindowLeavesTheScorePaneAloneAndHidingItSplitsAgain)
{
    ASSERT_TRUE(splitter.ShowsBothPanes());
    Pane(1)->ToggleScanView(ID_SCAN_VIEW_SHOW);
    EXPECT_TRUE(scanWindow.bVisible);
    EXPECT_TRUE(scanWindow.bByUser);
    EXPECT_FALSE(splitter.ShowsBothPanes());
    Pane(0)->ToggleScanView(ID_SCAN_ZOOM_25);
    EXPECT_EQ(scanWindow.nZoomEntry, 2);
    EXPECT_TRUE(scanWindow.bVisible) << "a shown window only zooms";
    Pane(0)->ToggleScanView(ID_SCAN_VIEW_SHOW);
    EXPECT_FALSE(scanWindow.bVisible);
    EXPECT_FALSE(scanWindow.bByUser);
    EXPECT_TRUE(splitter.ShowsBothPanes());
}

// The long view opens the window for a while when both panes show, and
// another arrangement closes it and splits the window again; a window the
// user opened stays open.
TEST_F(ScanViewPanesTest, TheLongViewOpensTheWindowUntilAnotherArrangementIsChosen)
{
    Pane(0)->OnPageArrangement(CPaintContext::ARRANGE_LONG);
    EXPECT_TRUE(scanWindow.bVisible);
    EXPECT_FALSE(splitter.ShowsBothPanes());
    Pane(0)->OnPageArrangement(CPaintContext::ARRANGE_VERTICAL);
    EXPECT_FALSE(scanWindow.bVisible);
    EXPECT_TRUE(splitter.ShowsBothPanes());
    EXPECT_EQ(document.GetScore()->GetPageArrangement(), CPaintContext::ARRANGE_VERTICAL);

    Pane(0)->ToggleScanView(ID_SCAN_VIEW_SHOW);
    Pane(0)->OnPageArrangement(CPaintContext::ARRANGE_LONG);
    Pane(0)->OnPageArrangement(CPaintContext::ARRANGE_HORIZONTAL);
    EXPECT_TRUE(scanWindow.bVisible);
    EXPECT_TRUE(scanWindow.bByUser);
}

class StackedPanesTest : public ScoreWindowPanesTest {
protected:
    StackedPanesTest() : ScoreWindowPanesTest(2, 1) {}
    HostWindow host;
};

TEST_F(StackedPanesTest, StackedPanesAreTheOrdinaryScoreModeAndScrollTogetherVerticallyOnly)
{
    ASSERT_TRUE(Pane(1)->IsScorePane());
    Pane(1)->OnActivateView(TRUE, Pane(1), nullptr);
    Pane(1)->OnActivateView(FALSE, nullptr, Pane(1));
    EXPECT_EQ(host.modes, (std::vector<std::pair<int, bool>>{{VIEW_KIND_SCORE, false}, {VIEW_KIND_NONE, false}}));

    Pane(1)->OnVScroll(SB_LINEDOWN, 0, nullptr);
    EXPECT_GT(Pane(1)->GetScrollPosition().y, 0);
    EXPECT_EQ(Pane(0)->GetScrollPosition().y, Pane(1)->GetScrollPosition().y);
    Pane(0)->OnHScroll(SB_LINEDOWN, 0, nullptr);
    EXPECT_GT(Pane(0)->GetScrollPosition().x, 0);
    EXPECT_EQ(Pane(1)->GetScrollPosition().x, 0);
}

// A score window of stacked panes shown on the offscreen screen, so that
// its paints land in the window's backing store as on a display.
class ShownScoreWindowTest : public ScoreWindowPanesTest {
protected:
    ShownScoreWindowTest() : ScoreWindowPanesTest(2, 1)
    {
        subWindow.resize(700, 900);
        subWindow.show();
        Settle();
    }

    CTonvia4View* ScorePane() const { return Pane(1); }
    QAbstractScrollArea* Area() const { return qobject_cast<QAbstractScrollArea*>(ScorePane()->m_hWnd); }
    QWidget* Viewport() const { return Area()->viewport(); }
    QScrollBar* Bar(Qt::Orientation orientation) const
    {
        return orientation == Qt::Vertical ? Area()->verticalScrollBar() : Area()->horizontalScrollBar();
    }
    // Runs the queued updates and paints.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // What the window shows of the score pane now.
    QImage Shown() const
    {
        const QPoint ptInWindow = Viewport()->mapTo(Viewport()->window(), QPoint(0, 0));
        return QGuiApplication::primaryScreen()
            ->grabWindow(Viewport()->window()->winId(), ptInWindow.x(), ptInWindow.y(), Viewport()->width(),
                         Viewport()->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // A fresh paint of the score pane at its present position.
    QImage Fresh() const { return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // A glyph cut by the window's edge may rasterise a few pixels apart in
    // the backing store and in a grab; a stale paint differs in thousands.
    static constexpr int MAX_EDGE_PIXELS = 16;
    static int DifferingPixels(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return a.width() * a.height() + b.width() * b.height();
        int n = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
        return n;
    }
    void Wheel(int nDelta, Qt::KeyboardModifiers modifiers, QPoint ptClient = QPoint(200, 150))
    {
        QWheelEvent wheel(QPointF(ptClient), QPointF(Viewport()->mapToGlobal(ptClient)), QPoint(),
                          QPoint(0, nDelta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Viewport(), &wheel);
    }
};

TEST_F(ShownScoreWindowTest, EveryScrollAndZoomRepaintsThePaneAsAFreshPaintAtTheSamePosition)
{
    ASSERT_TRUE(ScorePane()->IsScorePane());
    ASSERT_TRUE(Viewport()->isVisible());
    ASSERT_LE(DifferingPixels(Shown(), Fresh()), MAX_EDGE_PIXELS) << "the first paint";
    const struct {
        const char* pszName;
        std::function<void()> act;
    } steps[] = {
        {"wheel down", [&] { Wheel(-120, Qt::NoModifier); }},
        {"wheel up", [&] { Wheel(120, Qt::NoModifier); }},
        {"bar arrow down", [&] { Bar(Qt::Vertical)->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"bar page down", [&] { Bar(Qt::Vertical)->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        {"thumb drag",
         [&] {
             Bar(Qt::Vertical)->setSliderPosition(Bar(Qt::Vertical)->maximum() / 3);
             Bar(Qt::Vertical)->triggerAction(QAbstractSlider::SliderMove);
         }},
        {"end key", [&] { ScorePane()->OnKeyDown(VK_END, 1, 0); }},
        {"home key", [&] { ScorePane()->OnKeyDown(VK_HOME, 1, 0); }},
        {"menu 200%", [&] { ScorePane()->OnZoomCommand(40280); }},
        {"right arrow of the bar", [&] { Bar(Qt::Horizontal)->triggerAction(QAbstractSlider::SliderSingleStepAdd); }},
        {"ctrl wheel in", [&] { Wheel(120, Qt::ControlModifier); }},
        {"ctrl wheel out", [&] { Wheel(-120, Qt::ControlModifier); }},
        {"fit page width", [&] { ScorePane()->OnZoomCommand(CScrollZoomView::ID_ZOOM_FIT_WIDTH); }},
        {"fit page height", [&] { ScorePane()->OnZoomCommand(CScrollZoomView::ID_ZOOM_FIT_HEIGHT); }},
        {"menu 100%", [&] { ScorePane()->OnZoomCommand(40279); }},
    };
    for (const auto& step : steps) {
        const CPoint ptBefore = ScorePane()->GetScrollPosition();
        const double dZoomBefore = ScorePane()->GetZoom();
        step.act();
        Settle();
        EXPECT_TRUE(ScorePane()->GetScrollPosition() != ptBefore || ScorePane()->GetZoom() != dZoomBefore)
            << step.pszName << " moved nothing";
        EXPECT_LE(DifferingPixels(Shown(), Fresh()), MAX_EDGE_PIXELS) << step.pszName;
        // The bars show the position the view draws at.
        EXPECT_EQ(Bar(Qt::Vertical)->value() * ScorePane()->GetScrollStep(SB_VERT), ScorePane()->GetScrollPosition().y)
            << step.pszName;
    }
}

TEST_F(ShownScoreWindowTest, AZoomKeepsThePointUnderTheCursorOrTheCentreOfTheView)
{
    ScorePane()->OnZoomCommand(40279);
    Settle();
    ScorePane()->ScrollToPosition(CPoint(150, 200));
    const auto pagePointAt = [&](QPoint ptClient) {
        return ScorePane()->ToLogical(ScorePane()->ToPagePoint(CPoint(ptClient)));
    };
    // The wheel zooms about the cursor.
    const QPoint ptCursor(230, 140);
    const CPoint ptUnder = pagePointAt(ptCursor);
    Wheel(120, Qt::ControlModifier, ptCursor);
    EXPECT_NEAR(ScorePane()->GetZoom(), ScorePane()->GetPartnerScoreView()->GetZoom(), 1e-12);
    const double dZoomed = ScorePane()->GetZoom();
    CPoint ptAfter = pagePointAt(ptCursor);
    // Within a pixel of the new zoom.
    const double dPixel = 100 / dZoomed;
    EXPECT_NEAR(ptAfter.x, ptUnder.x, 2 * dPixel);
    EXPECT_NEAR(ptAfter.y, ptUnder.y, 2 * dPixel);

    // The menu zooms about the middle of the view between the rulers.
    CRect rectClient;
    ScorePane()->GetClientRect(&rectClient);
    const QPoint ptMiddle((rectClient.Width() + CTonvia4View::RULER_MARGIN) / 2,
                          (rectClient.Height() + CTonvia4View::RULER_MARGIN) / 2);
    const CPoint ptCentre = pagePointAt(ptMiddle);
    ScorePane()->OnZoomCommand(40280);
    ptAfter = pagePointAt(ptMiddle);
    const double dPixelAfter = 100 / ScorePane()->GetZoom();
    EXPECT_NEAR(ptAfter.x, ptCentre.x, 2 * dPixelAfter);
    EXPECT_NEAR(ptAfter.y, ptCentre.y, 2 * dPixelAfter);
}

TEST_F(ShownScoreWindowTest, FitPageWidthShowsThePageWithItsGapAcrossTheWindowAndNoHorizontalBar)
{
    ScorePane()->OnZoomCommand(40281);
    Settle();
    ASSERT_GT(Bar(Qt::Horizontal)->maximum(), 0);
    ScorePane()->OnZoomCommand(CScrollZoomView::ID_ZOOM_FIT_WIDTH);
    Settle();
    // Nothing to scroll across: the bar has no range and the area hides it.
    EXPECT_EQ(Bar(Qt::Horizontal)->maximum(), 0);
    EXPECT_FALSE(Bar(Qt::Horizontal)->isVisible());
    EXPECT_EQ(ScorePane()->GetScrollPosition().x, 0);
    // The page and the gap on either side fill the room between the left
    // ruler and the vertical bar, which the tall page needs.
    EXPECT_TRUE(Bar(Qt::Vertical)->isVisible());
    CRect rectClient;
    ScorePane()->GetClientRect(&rectClient);
    EXPECT_EQ(rectClient.Width(), Viewport()->width());
    CPaintContext& paint = ScorePane()->GetContext()->GetPaintContext();
    const CRect rectPage = paint.GetPageRect(0);
    const int nRoom = rectClient.Width() - CTonvia4View::RULER_MARGIN;
    EXPECT_NEAR(rectPage.right + paint.ToDevice(CPaintContext::FIRST_PAGE_ORIGIN), nRoom, 2);
    EXPECT_LE(DifferingPixels(Shown(), Fresh()), MAX_EDGE_PIXELS);
}

// A score window of stacked panes whose score has its page image.
class PageImagePanesTest : public ScoreWindowPanesTest {
protected:
    PageImagePanesTest() : ScoreWindowPanesTest(2, 1, "block 16 20 48 60") {}

    // Which of the image pane above and the score pane below have room.
    std::pair<bool, bool> PanesShown() const
    {
        const QList<int> sizes = splitter.GetSplitter()->sizes();
        return {sizes.value(0) > 0, sizes.value(1) > 0};
    }
};

TEST_F(PageImagePanesTest, AScoreWithItsPageImagesShowsThePanesTheUserChose)
{
    // Nothing chosen yet: both.
    EXPECT_EQ(PanesShown(), std::make_pair(true, true));
    const struct {
        int nChoice;
        std::pair<bool, bool> shown;
    } cases[] = {
        {1, {true, false}},
        {2, {false, true}},
        {0, {true, true}},
        // An unknown choice leaves the panes as they are.
        {3, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nChoice);
        settings.SetInt(CTonvia4View::PROPERTY_VIEW_PANES, c.nChoice);
        Pane(1)->OnInitialUpdate();
        EXPECT_EQ(PanesShown(), c.shown);
    }
    // An image that did not load leaves the choice alone.
    settings.SetInt(CTonvia4View::PROPERTY_VIEW_PANES, 1);
    document.GetScore()->SetPageImage(0, 1, CString(imageFolder.filePath("missing.tif")), 1);
    Pane(1)->OnInitialUpdate();
    EXPECT_EQ(PanesShown(), std::make_pair(true, true));
}

} // namespace
} // namespace tv
