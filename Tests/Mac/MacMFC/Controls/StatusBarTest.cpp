/*
 * Builds a CStatusBarMac inside a borrowed window and frame and checks its panes, layout, texts,
 * commands and search box. The fixture installs a fresh command manager whose two commands write
 * to g_commands, so a click on a pane can be followed to the command it runs. The StatusBarMakers
 * tests work without the fixture: they replace the global functions that make the view buttons and
 * search box, create a bar without a frame, and put the defaults back.
 */
#include "Mac/MacMFC/Controls/StatusBar.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/WinApp.h"

#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

// What "Go To..." and "Page Setup..." saw when they ran.
struct PaneCommands {
    // Holds the whole flag word of each run, in order, so bits left over from an earlier click
    // would show.
    std::vector<UINT> gotoFlags;
    int nPageSetups = 0;
};
// The command lambdas capture nothing, so they reach their record through this global; SetUp
// empties it for each test.
PaneCommands g_commands;

void RegisterPaneCommands(TVQtActionManager& manager)
{
    manager.RegisterCommand<CWinApp>(4, static_cast<int>(ID_GOTO_PAGE),
                                     [](CWinApp* pApp) { g_commands.gotoFlags.push_back(pApp->m_nAppFlags); });
    manager.RegisterCommand<CWinApp>(4, static_cast<int>(ID_PAGE_SETUP), [](CWinApp*) { ++g_commands.nPageSetups; });
}

// A frame with a bar of the eleven panes the frame always asks for, and a
// fresh command manager that knows the panes' commands.
class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The manager of an earlier test has to go before the registration function is set, so
        // that the panes' commands come from a manager that knows it.
        delete TVQtActionManager::Instance();
        g_commands = {};
        TVQtActionManager::SetRegistration(kRegisterTonvia4App, &RegisterPaneCommands);
        m_window.resize(600, 30);
        // The frame is given the member window by hand instead of creating one. Create needs this
        // in place, because the bar takes its parent and outer widget from the frame.
        m_frame.m_hWnd = &m_window;
        m_frame.m_pOuterWidget = &m_window;
        m_pBar = new CStatusBarMac();
        m_pBar->setParent(&m_window);
        ASSERT_TRUE(m_pBar->Create(&m_frame, 11));
    }
    void TearDown() override
    {
        // Deleted while m_window is still alive. A deleted child leaves its parent's list, so the
        // window does not delete it a second time.
        delete m_pBar;
        // m_window belongs to the fixture, so the frame gives up its borrowed pointers before its
        // own destructor runs.
        m_frame.m_hWnd = nullptr;
        m_frame.m_pOuterWidget = nullptr;
        // Clearing the function and then the manager keeps these commands out of later tests.
        TVQtActionManager::SetRegistration(kRegisterTonvia4App, nullptr);
        delete TVQtActionManager::Instance();
        // The flag word lives in the application object and would carry a pane's value into the
        // next test.
        AfxGetApp()->m_nAppFlags = 0;
    }

    QWidget m_window;
    CFrameWnd m_frame;
    CStatusBarMac* m_pBar = nullptr;
};

TEST_F(StatusBarTest, CreationMakesTheElevenPanesOfTheLayout)
{
    EXPECT_EQ(m_pBar->objectName(), "CStatusBarMac");
    // The bar is a CWnd and a QWidget in one object: its handle is itself, and looking up the
    // handle leads back to it.
    EXPECT_EQ(m_pBar->m_hWnd, m_pBar);
    EXPECT_EQ(CWnd::FromHandle(m_pBar), m_pBar);
    EXPECT_EQ(m_pBar->GetParent(), &m_frame);
    EXPECT_EQ(m_pBar->m_pOuterWidget, &m_window);
    // 0xE801 is 59393 in decimal, the number GetDlgCtrlID reports below.
    EXPECT_EQ(ReadControlID(m_pBar), (ControlID{0xE801, CONTROL_KIND_GROUP_BOX}));
    EXPECT_EQ(m_pBar->GetDlgCtrlID(), 59393);
    EXPECT_EQ(m_pBar->GetPaneCount(), 11);

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_pBar->GetPane(i)->styleSheet(), "QToolButton { border: none; }");
    }
    EXPECT_EQ(m_pBar->GetPane(0)->minimumWidth(), 50);
    for (int i = 5; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Equal minimum and maximum sizes hold a view button at 30 by 20 whatever the layout
        // offers.
        EXPECT_EQ(m_pBar->GetPane(i)->minimumSize(), QSize(30, 20));
        EXPECT_EQ(m_pBar->GetPane(i)->maximumSize(), QSize(30, 20));
    }
    QToolButton* pZoom = m_pBar->GetPane(10);
    EXPECT_EQ(pZoom->popupMode(), QToolButton::InstantPopup);
    // The drop-down arrow comes from the console's arrow pictures.
    ASSERT_TRUE(QFile::exists(":icons/midiconsole/arrow_up.svg"));
    EXPECT_EQ(pZoom->styleSheet(),
              "QToolButton { border: none; padding-right: 5px;}"
              "QToolButton::menu-indicator {image: url(:icons/midiconsole/arrow_up.svg);width: 6px; height: 5px;"
              "subcontrol-origin: padding;right: 1px}"
              "QToolButton::menu-indicator:hover {image: url(:icons/midiconsole/arrow_over.svg);}"
              "QToolButton::menu-indicator:pressed, QToolButton::menu-indicator:open "
              "{image: url(:icons/midiconsole/arrow_down.svg);}"
              "QToolButton::menu-indicator:disabled {image: url(:icons/midiconsole/arrow_grey.svg);}");
    ASSERT_NE(pZoom->menu(), nullptr) << "the zoom template";
    EXPECT_EQ(pZoom->menu()->title(), "&Zoom");
    EXPECT_EQ(pZoom->menu()->actions().size(), 16);
    // Eleven panes are numbered 0 to 10, so 11 is the first index past the end and gives null.
    EXPECT_EQ(m_pBar->GetPane(11), nullptr);
    EXPECT_EQ(m_pBar->GetSearchBox()->maximumWidth(), 250);

    // Left to right: the search box, the text pane, then panes 1 to 10 at
    // the right end.
    m_window.show();
    // 900 pixels leave spare room for the stretch to take up. The event pass lets the layout place
    // the children before their positions are read.
    m_pBar->setGeometry(0, 0, 900, 30);
    QCoreApplication::processEvents();
    EXPECT_LT(m_pBar->GetSearchBox()->x(), m_pBar->GetPane(0)->x());
    for (int i = 1; i < 11; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(m_pBar->GetPane(i - 1)->x(), m_pBar->GetPane(i)->x());
    }
    // 450 is the middle of the bar, so pane 1 has to start in the right half.
    EXPECT_GT(m_pBar->GetPane(1)->x(), 450) << "a stretch after the text pane";
}

// A Qt message handler is a plain function pointer and cannot capture, hence a global list.
std::vector<QString> g_statusBarWarnings;

TEST_F(StatusBarTest, ShowingTheBarLooksUpNoMissingPicture)
{
    g_statusBarWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        g_statusBarWarnings.push_back(text);
    });
    m_window.show();
    m_pBar->GetPane(10)->setText("100%");
    // The disabled state has its own arrow picture in the style sheet. grab() paints the bar at
    // once, so a picture that cannot be found would be reported while the handler is installed.
    m_pBar->GetPane(10)->setEnabled(false);
    m_pBar->grab();
    QCoreApplication::processEvents();
    // The old handler returns before the check, so later messages do not reach the list.
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_statusBarWarnings, std::vector<QString>());
}

TEST_F(StatusBarTest, PaneTextAndWidthIgnoreIndexesBeyondTheCount)
{
    m_pBar->SetPaneText(0, CString("Ready"), TRUE);
    m_pBar->SetPaneText(3, CString("Page 2 of 5"), FALSE);
    // 11 equals the count and is therefore already out of range.
    m_pBar->SetPaneText(11, CString("lost"), TRUE);
    EXPECT_EQ(m_pBar->GetPane(0)->text(), "Ready");
    EXPECT_EQ(m_pBar->GetPane(3)->text(), "Page 2 of 5");

    m_window.show();
    EXPECT_TRUE(m_pBar->GetPane(2)->isVisibleTo(m_pBar));
    // Width 0 hides the pane. isVisibleTo asks about the pane relative to the bar, so the result
    // does not depend on the window being on screen.
    m_pBar->SetPaneWidth(2, 0);
    EXPECT_FALSE(m_pBar->GetPane(2)->isVisibleTo(m_pBar));
    m_pBar->SetPaneWidth(2, 80);
    EXPECT_FALSE(m_pBar->GetPane(2)->isVisibleTo(m_pBar)) << "a hidden pane stays hidden";
    EXPECT_EQ(m_pBar->GetPane(2)->minimumWidth(), 80);
    // 11 and -1 lie just outside the range on either side. There is no result to compare; the
    // calls have to return without touching a pane.
    m_pBar->SetPaneWidth(11, 0);
    m_pBar->SetPaneWidth(-1, 0);
}

TEST_F(StatusBarTest, NavigationPanesLeaveTheirValueInTheFlagWordForGoTo)
{
    // Bit 0 is there to be preserved. Pane 1 turns 0x1 into 0x101; pane 2 must then give 0x201 and
    // not 0x301, which shows that the earlier value is cleared before the new one is put in. Going
    // from pane 3 back to pane 1 tests the same for 0x301.
    AfxGetApp()->m_nAppFlags = 0x1;
    const struct {
        int nPane;
        UINT nSeen;
    } kClicks[] = {{1, 0x101}, {2, 0x201}, {3, 0x301}, {1, 0x101}, {2, 0x201}};
    for (const auto& click : kClicks)
        m_pBar->GetPane(click.nPane)->click();
    // An assertion, because the loop below indexes the vector by the table's length.
    ASSERT_EQ(g_commands.gotoFlags.size(), std::size(kClicks));
    for (size_t i = 0; i < std::size(kClicks); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_commands.gotoFlags[i], kClicks[i].nSeen) << "pane " << kClicks[i].nPane;
    }
    EXPECT_EQ(g_commands.nPageSetups, 0);
    m_pBar->GetPane(4)->click();
    EXPECT_EQ(g_commands.nPageSetups, 1);
    EXPECT_EQ(g_commands.gotoFlags.size(), std::size(kClicks));
}

TEST_F(StatusBarTest, ViewButtonsAndSearchBox)
{
    // The five arguments stand for panes 5 to 9 in that order; the alternating pattern would
    // reveal a shift by one.
    m_pBar->EnableViewButtons(TRUE, FALSE, TRUE, FALSE, TRUE);
    const bool kEnabled[] = {true, false, true, false, true};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(m_pBar->GetPane(5 + i)->isEnabled(), kEnabled[i]) << "pane " << 5 + i;

    m_pBar->SetSearchText(CString("Crescendo"));
    EXPECT_EQ(m_pBar->GetSearchText(), CString("Crescendo"));
    EXPECT_EQ(m_pBar->GetSearchBox()->text(), "Crescendo");
    m_pBar->FocusSearch();
    // The window is not shown in this test, so the selected text serves as the evidence that
    // FocusSearch acted.
    EXPECT_EQ(m_pBar->GetSearchBox()->selectedText(), "Crescendo");
}

TEST(StatusBarMakers, ThePalettesMakeTheViewButtonsAndTheSearchBox)
{
    // Static so that the captureless maker can reach it, and cleared because a static outlives a
    // repeated run of the test.
    static std::vector<int> s_buttons;
    s_buttons.clear();
    SetStatusBarWidgetMakers({[](const QSize& size, int nID, QWidget* pParent) -> QToolButton* {
                                  s_buttons.push_back(nID);
                                  auto* pButton = new QToolButton(pParent);
                                  pButton->setFixedSize(size);
                                  return pButton;
                              },
                              [](QWidget* pParent) -> QWidget* {
                                  auto* pEdit = new QLineEdit(pParent);
                                  pEdit->setObjectName("search");
                                  return pEdit;
                              }});
    CStatusBarMac bar;
    bar.Create(nullptr, 11);
    // The makers are shared by bars created later, so they are reset as soon as this bar has been
    // built.
    SetStatusBarWidgetMakers({});
    // The view buttons are requested in pane order, 5 to 9, and their IDs do not simply count up
    // or down.
    EXPECT_EQ(s_buttons, (std::vector<int>{906, 904, 905, 903, 902}));
    EXPECT_EQ(bar.GetSearchBox()->objectName(), "search");
    EXPECT_EQ(bar.GetPane(7)->size(), QSize(30, 20));
}

// A search box that is a form holding the line edit is reached through its
// focus proxy.
TEST(StatusBarMakers, TheSearchBoxMayBeAFormAroundItsLineEdit)
{
    SetStatusBarWidgetMakers({nullptr, [](QWidget* pParent) -> QWidget* {
                                  auto* pForm = new QWidget(pParent);
                                  pForm->setObjectName("form");
                                  auto* pEdit = new QLineEdit(pForm);
                                  pForm->setFocusProxy(pEdit);
                                  return pForm;
                              }});
    CStatusBarMac bar;
    bar.Create(nullptr, 11);
    SetStatusBarWidgetMakers({});
    ASSERT_NE(bar.GetSearchBox(), nullptr);
    // The parent is the form, so GetSearchBox answered the inner line edit and not the widget the
    // maker returned.
    EXPECT_EQ(bar.GetSearchBox()->parentWidget()->objectName(), "form");
    bar.SetSearchText("clef");
    EXPECT_EQ(bar.GetSearchBox()->text(), "clef");
    EXPECT_EQ(bar.GetSearchText(), "clef");
}

TEST(StatusBarMakers, AShortBarMakesOnlyItsPanes)
{
    CStatusBarMac bar;
    // Panes 0 to 2 exist, but no view buttons and no zoom pane. The three calls at the end address
    // panes that were not made and must do nothing.
    bar.Create(nullptr, 3);
    EXPECT_NE(bar.GetPane(2), nullptr);
    EXPECT_EQ(bar.GetPane(3), nullptr);
    bar.SetPaneText(5, CString("x"), FALSE);
    bar.SetPaneWidth(4, 0);
    bar.EnableViewButtons(FALSE, FALSE, FALSE, FALSE, FALSE);
}

} // namespace
} // namespace tv
