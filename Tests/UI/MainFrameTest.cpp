/*
 * Checks the main window as a whole: its modes and tab pages, menus, status bar, title, stored
 * geometry, file drops and splash screen, and at the end the title of a child window. Nearly all
 * tests work on the one window from apptest::MainWindow(), so what they leave behind matters to
 * the next. Scores are opened from copies in a temporary folder, which lets a test choose the file
 * name that shows up in a title. Opening, closing and title changes partly finish in the event
 * loop, so events are processed before the results are read. The test that closes the window for
 * good runs in its own process.
 */
#include "../App/AppTestSupport.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/View.h"
#include "../TestData.h"
#include "../TestWinApp.h"
#include "ToolButtonPicture.h"
#include "TonviaMultiDocTemplate.h"
#include "Tonvia4Doc.h"
#include "UI/BlueTabBar.h"
#include "UI/ChildFrame.h"
#include "UI/MainFrame.h"
#include "UI/MiniConsole.h"
#include "UI/Theme.h"
#include "UI/ToolBtn.h"
#include "Mac/MacMFC/Menu.h"

#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLineEdit>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QSplashScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

// Packs the enabled pages into one number, each page being a single bit, so that a mode's pages
// can be compared at once. 0x21 means that pages 1 and 32 are enabled and the other four are not.
int EnabledPages(const CBlueTabBar& bar)
{
    int nMask = 0;
    for (const int nBit : {1, 2, 4, 8, 16, 32})
        nMask |= bar.IsPageEnabled(nBit) ? nBit : 0;
    return nMask;
}

// Two frames with a status bar each compete for the one status area. Plain widgets stand in for
// the windows, so no document is needed.
TEST(ShowFrameStatusBar, TheActivatedFramesBarTakesTheMainWindowsPlace)
{
    QMainWindow window;
    window.resize(600, 200);
    CWnd mainWnd;
    mainWnd.m_hWnd = &window;
    QWidget firstWidget;
    QWidget secondWidget;
    CFrameWnd first;
    CFrameWnd second;
    first.m_hWnd = &firstWidget;
    second.m_hWnd = &secondWidget;
    CStatusBarMac* pFirst = first.GetStatusBar(11);
    CStatusBarMac* pSecond = second.GetStatusBar(11);
    // QMainWindow makes its status bar at the first call; without this line the window would have
    // no status area to fill.
    window.statusBar();
    // Has to come before the checks, since a child counts as visible only when its window is
    // shown.
    window.show();

    ShowFrameStatusBar(&mainWnd, pFirst);
    EXPECT_EQ(pFirst->parentWidget(), window.statusBar());
    EXPECT_TRUE(pFirst->isVisible());
    pFirst->SetSearchText("clef");
    // Showing the bar that is already there must not add it a second time.
    ShowFrameStatusBar(&mainWnd, pFirst);
    EXPECT_EQ(window.statusBar()->findChildren<QWidget*>(QStringLiteral("CStatusBarMac")).size(), 1);

    ShowFrameStatusBar(&mainWnd, pSecond);
    EXPECT_EQ(pSecond->parentWidget(), window.statusBar());
    EXPECT_TRUE(pSecond->isVisible());
    // The replaced bar is hidden and handed to the window, not deleted, so its frame can show it
    // again. The typed search text moves on to the new bar.
    EXPECT_EQ(pFirst->parentWidget(), &window);
    EXPECT_FALSE(pFirst->isVisible());
    EXPECT_EQ(pSecond->GetSearchText(), "clef");
    // The shown bar fills the status area's width.
    EXPECT_GT(pSecond->width(), window.width() / 2);

    // A main window without a status area is left alone.
    QWidget plain;
    CWnd plainWnd;
    plainWnd.m_hWnd = &plain;
    ShowFrameStatusBar(&plainWnd, pFirst);
    EXPECT_EQ(pFirst->parentWidget(), &window);
    // The widgets live on this test's stack, so the wrappers let go of them before they are
    // destroyed and cannot act on widgets they do not own.
    mainWnd.m_hWnd = nullptr;
    plainWnd.m_hWnd = nullptr;
    first.m_hWnd = nullptr;
    second.m_hWnd = nullptr;
}

TEST(MainFrame, ModesChooseTheirPageAndEnabledPages)
{
    CMainFrame& frame = apptest::MainWindow();
    CBlueTabBar& bar = *frame.GetModeTabBar();
    // One row per mode: the page it selects and the mask from EnabledPages. 0x2F is 1 + 2 + 4 + 8
    // + 32, all pages but 16; 0x29 is 1 + 8 + 32; 0x31 is 1 + 16 + 32.
    struct Case {
        int nMode;
        int nPage;
        int nEnabled;
    };
    const Case cases[] = {
        {MODE_NO_DOCUMENT, PAGE_INPUT_OUTPUT, 0x21}, {MODE_SCORE, PAGE_NOTE_EDITOR, 0x2F},
        {MODE_KARAOKE, PAGE_PLAYBACK, 0x29},         {MODE_IMAGE, PAGE_IMAGE_EDITOR, 0x31},
        {MODE_SCORE_SPLIT, PAGE_NOTE_EDITOR, 0x2F},  {MODE_PRINT_PREVIEW, PAGE_PRINT_PREVIEW, 0x21},
    };
    for (const Case& c : cases) {
        // Forced, so that each row applies whatever mode the frame was in before.
        frame.SelectMode(c.nMode, true);
        EXPECT_EQ(frame.GetCurrentMode(), c.nMode);
        EXPECT_EQ(bar.CurrentModeBit(), c.nPage) << c.nMode;
        EXPECT_EQ(EnabledPages(bar), c.nEnabled) << c.nMode;
        EXPECT_EQ(bar.IsPageShown(PAGE_PRINT_PREVIEW), c.nMode == MODE_PRINT_PREVIEW) << c.nMode;
    }
    // Print preview stays when a score view becomes active, unless forced.
    frame.SetModeForView(VIEW_KIND_SCORE, false);
    EXPECT_EQ(frame.GetCurrentMode(), MODE_PRINT_PREVIEW);
    frame.SelectMode(MODE_SCORE, true);
    EXPECT_EQ(frame.GetCurrentMode(), MODE_SCORE);
    // A mode without a row enables every page and keeps page and mode.
    frame.SelectMode(7, false);
    EXPECT_EQ(frame.GetCurrentMode(), MODE_SCORE);
    EXPECT_EQ(bar.CurrentModeBit(), PAGE_NOTE_EDITOR);
    // All six bits: 1 + 2 + 4 + 8 + 16 + 32 = 63.
    EXPECT_EQ(EnabledPages(bar), 0x3F);
    frame.SetModeForView(VIEW_KIND_IMAGE, false);
    EXPECT_EQ(bar.CurrentModeBit(), PAGE_IMAGE_EDITOR);
    frame.SetModeForView(VIEW_KIND_KARAOKE, false);
    EXPECT_EQ(bar.CurrentModeBit(), PAGE_PLAYBACK);
    // The flag of SetModeForView asks for the split form of a score view; it is not the force flag
    // that SelectMode takes.
    frame.SetModeForView(VIEW_KIND_SCORE, true);
    EXPECT_EQ(frame.GetCurrentMode(), MODE_SCORE_SPLIT);
    // Without a view kind the mode stays, here the split one just set.
    frame.SetModeForView(VIEW_KIND_NONE, false);
    EXPECT_EQ(frame.GetCurrentMode(), MODE_SCORE_SPLIT);
    // The shared frame goes back to the mode it has without documents.
    frame.SelectMode(MODE_NO_DOCUMENT, true);
}

TEST(MainFrame, TheFormAndPagesHaveTheirNames)
{
    CMainFrame& frame = apptest::MainWindow();
    EXPECT_EQ(frame.objectName(), "CMainFrame");
    EXPECT_NE(frame.findChild<QWidget*>("centralwidget"), nullptr);
    EXPECT_NE(frame.findChild<QObject*>("horizontalLayout"), nullptr);
    // The named child must be the very object that GetMDIArea returns, not a second area.
    EXPECT_EQ(frame.findChild<QMdiArea*>("mdiArea"), frame.GetMDIArea());
    EXPECT_TRUE(frame.acceptDrops());
    CBlueTabBar& bar = *frame.GetModeTabBar();
    EXPECT_NE(bar.FindButton(PAGE_IMAGE_EDITOR, 33194), nullptr);
    EXPECT_NE(bar.FindButton(PAGE_NOTE_EDITOR, 34110), nullptr);
    // FindButton looks on the given page only: 57601 sits on other pages but not on this one, so
    // the result is null.
    EXPECT_EQ(bar.FindButton(PAGE_PRINT_PREVIEW, 57601), nullptr);
}

// A page row in words: command ids, "|" a separator, "[a b]" a group,
// "console" the mini console, "~" the final stretch.
std::string ModePageRow(const QLayout& row)
{
    std::string text;
    for (int i = 0; i < row.count(); ++i) {
        QLayoutItem* pItem = row.itemAt(i);
        std::string word;
        // A layout item is a spacer, a nested layout or a widget. Nested layouts are the groups
        // and are described by calling the function again. A widget of no known kind counts as a
        // separator, so a stray one shows up as an extra "|" and fails the comparison.
        if (pItem->spacerItem() != nullptr)
            word = "~";
        else if (pItem->layout() != nullptr)
            word = "[" + ModePageRow(*pItem->layout()) + "]";
        else if (const auto* pButton = dynamic_cast<const CTVToolBtn*>(pItem->widget()))
            word = std::to_string(pButton->GetID());
        else if (dynamic_cast<const CTVMiniConsoleWidget*>(pItem->widget()) != nullptr)
            word = "console";
        else
            word = "|";
        // The space goes between words only, so an empty row gives an empty text and a group has
        // none inside its brackets.
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

TEST(MainFrame, ModePagesHoldTheirButtonsSeparatorsAndConsoles)
{
    CBlueTabBar& bar = *apptest::MainWindow().GetModeTabBar();
    // The order, the groups and the separators are all part of the expected text. Four of the six
    // pages are spelt out here.
    const std::pair<int, const char*> rows[] = {
        {PAGE_INPUT_OUTPUT,
         "57601 57603 32867 32863 32818 34109 57607 | 57600 32807 32808 | 32925 64719 | console | ~"},
        {PAGE_PLAYBACK, "57601 57603 | 33186 32855 33134 32872 32935 22464 33174 | 33131 33133 33132 375 [57643 34110] "
                        "[57644 34111] 32807 32808 32809 | console | ~"},
        {PAGE_IMAGE_EDITOR, "57601 57603 32867 32863 | 375 57607 32807 32808 142 143 | 371 32805 374 32771 365 373 372 "
                            "33194 33173 34107 [57643 34110] [57644 34111] | ~"},
        {PAGE_PRINT_PREVIEW, "57607 375 32818 33199 ~"},
    };
    for (const auto& [nPage, pszRow] : rows)
        EXPECT_EQ(ModePageRow(*bar.GetPage(nPage)->GetRow()), pszRow) << nPage;
    // The note editor's row is not listed above; one of its buttons is sampled for presence and
    // size.
    const CTVToolBtn* pButton = bar.FindButton(PAGE_NOTE_EDITOR, 33186);
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->size(), QSize(44, 44));
}

// The status bar takes the theme's background; its picture buttons go on
// drawing their pictures under the sheet.
TEST(MainFrame, TheStatusBarWearsTheThemesSheet)
{
    const CTheme& theme = *GetCurrentTheme();
    CMainFrame& frame = apptest::MainWindow();
    ASSERT_NE(frame.statusBar(), nullptr);
    EXPECT_EQ(frame.statusBar()->styleSheet(), theme.GetStatusBarStyleSheet());

    // A style sheet on a bar also reaches its child widgets, which could replace the button's own
    // drawing. A separate bar with the same sheet shows one button at a known size.
    QStatusBar bar;
    bar.setStyleSheet(theme.GetStatusBarStyleSheet());
    // The bar is the button's parent and deletes it.
    auto* pButton = new CTVToolBtn(QSize(24, 18), 903, &bar);
    bar.addWidget(pButton);
    bar.resize(200, 24);
    bar.show();
    // The button follows its command, which no active score view enables
    // here.
    const int nState = pButton->isEnabled() ? THEME_STATE_NORMAL : THEME_STATE_DISABLED;
    // The expected picture is built from the theme's icon for the button's present state, at the
    // button's actual size.
    const QImage expected =
        uitest::ExpectedToolButtonPicture(pButton->size(), theme.GetCommandIcon(903, nState, 0, false));
    // Two null images compare equal, so an icon that is missing must fail here.
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(uitest::GrabbedPicture(*pButton), expected);
    EXPECT_TRUE(pButton->text().isEmpty());
}

TEST(MainFrame, MenusOfABarAreBuiltOnce)
{
    CMainFrame& frame = apptest::MainWindow();
    const std::vector<CMenu*> first = frame.GetMenus(129);
    EXPECT_FALSE(first.empty());
    // The vectors hold pointers, so equality means the same menu objects came back, not new ones
    // that look alike.
    EXPECT_EQ(frame.GetMenus(129), first);
}

TEST(MainFrame, AScoreWindowBringsItsMenusAndTheLastOneClosedTakesThemAway)
{
    CMainFrame& frame = apptest::MainWindow();
    apptest::CloseAllDocuments();
    QTemporaryDir folder;
    const QString strPath = folder.path() + "/x.zuz";
    ASSERT_TRUE(QFile::copy(TestDataPath("zuz/score_v586.zuz"), strPath));
    CDocument* pDocument = apptest::PreparedApp().OpenDocumentFile(strPath.toUtf8().constData());
    ASSERT_NE(pDocument, nullptr);
    QCoreApplication::processEvents();
    // Reads the menus from the bar in their order, at the moment of the call, so the same lambda
    // serves before and after the close.
    const auto shownMenus = [&] {
        std::vector<QMenu*> menus;
        for (QAction* pAction : frame.menuBar()->actions())
            menus.push_back(pAction->menu());
        return menus;
    };
    // Turns the frame's menus into QMenu pointers so that they can be compared with those on the
    // bar, object by object.
    const auto menusOf = [&](int nMenuId) {
        const std::vector<CMenu*> menus = frame.GetMenus(nMenuId);
        return std::vector<QMenu*>(menus.begin(), menus.end());
    };
    EXPECT_EQ(shownMenus(), menusOf(129));
    EXPECT_EQ(frame.GetCurrentMode(), MODE_SCORE);
    CTonvia4App& app = apptest::PreparedApp();
    ASSERT_NE(app.GetActiveView(), nullptr);
    EXPECT_EQ(app.GetActiveView()->GetDocument(), pDocument);
    // The argument is a mask of kinds and the result the part that fits the active view: 63
    // includes the score kind, while the mask in the next line leaves it out and gives 0.
    EXPECT_EQ(app.IsActiveViewOfKind(63), TEMPLATE_SCORE);
    EXPECT_EQ(app.IsActiveViewOfKind(TEMPLATE_IMAGE | TEMPLATE_MIDI_VIEWS), 0u);
    pDocument->OnCloseDocument();
    // The closed window is deleted later, from the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the last score window is gone, mode, menus, page and active view must all be back to
    // the state without a document.
    EXPECT_EQ(frame.GetCurrentMode(), MODE_NO_DOCUMENT);
    EXPECT_EQ(shownMenus(), menusOf(IDR_MAINFRAME));
    EXPECT_EQ(frame.GetModeTabBar()->CurrentModeBit(), PAGE_INPUT_OUTPUT);
    EXPECT_FALSE(frame.GetModeTabBar()->IsPageShown(PAGE_PRINT_PREVIEW));
    EXPECT_EQ(app.GetActiveView(), nullptr);
    EXPECT_EQ(app.IsActiveViewOfKind(63), 0u);
}

// A drop of the files with the proposed action, handed to the frame.
bool Drop(CMainFrame& frame, const QList<QUrl>& urls, Qt::DropAction action)
{
    // The frame's handler is called directly, with no drag before it. The event only points to the
    // data, which therefore has to live as long as the event.
    QMimeData data;
    data.setUrls(urls);
    QDropEvent event(QPointF(10, 10), action, &data, Qt::LeftButton, Qt::NoModifier);
    frame.dropEvent(&event);
    return event.isAccepted();
}

TEST(MainFrame, DroppedFilesOpenInTheirOrderAfterTheDrop)
{
    CMainFrame& frame = apptest::MainWindow();
    apptest::CloseAllDocuments();
    QTemporaryDir folder;
    QList<QUrl> urls;
    for (const char* pszName : {"one.zuz", "two.zuz", "three.zuz"}) {
        const QString strPath = folder.path() + "/" + pszName;
        ASSERT_TRUE(QFile::copy(TestDataPath("zuz/score_v586.zuz"), strPath));
        urls.append(QUrl::fromLocalFile(strPath));
    }
    CTonvia4App& app = apptest::PreparedApp();
    // A move is refused and a copy accepted, with the same three files in both drops.
    EXPECT_FALSE(Drop(frame, urls, Qt::MoveAction));
    EXPECT_TRUE(Drop(frame, urls, Qt::CopyAction));
    // Accepting the drop opens nothing yet; the files are opened from the event loop after the
    // handler has returned.
    EXPECT_EQ(app.CountDocuments(TEMPLATE_SCORE), 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return app.CountDocuments(TEMPLATE_SCORE) == 3; }));
    // One more turn of the loop shows that no further document follows the three.
    QCoreApplication::processEvents();
    EXPECT_EQ(app.CountDocuments(TEMPLATE_SCORE), 3);
    CDocTemplate* pTemplate = app.GetScoreTemplate();
    // Walks the template's document list, whose order must be that of the dropped files. The
    // titles come without the extension.
    POSITION pos = pTemplate->GetFirstDocPosition();
    for (const char* pszTitle : {"one", "two", "three"})
        EXPECT_EQ(pTemplate->GetNextDoc(pos)->GetTitle(), CString(pszTitle));
    apptest::CloseAllDocuments();
}

TEST(MainFrame, WithoutStoredGeometryTheWindowIsMaximised)
{
    CMainFrame& frame = apptest::MainWindow();
    CTonvia4App& app = apptest::PreparedApp();
    // Three bytes are no geometry that Qt can restore, so this stands for a missing one and the
    // window must open maximised.
    app.SetBinary(PROPERTY_MAIN_WINDOW_GEOMETRY, {1, 2, 3});
    frame.ShowInitially();
    EXPECT_TRUE(frame.isMaximized());
    frame.showNormal();
    frame.setGeometry(20, 30, 1200, 500);
    // The geometry is read back instead of trusting the numbers asked for, as the window may not
    // take them all.
    const QRect saved = frame.geometry();
    const QByteArray geometry = frame.saveGeometry();
    app.SetBinary(PROPERTY_MAIN_WINDOW_GEOMETRY, std::vector<BYTE>(geometry.begin(), geometry.end()));
    // Moves the window away, so that a restore which does nothing is noticed.
    frame.setGeometry(0, 0, 300, 300);
    frame.ShowInitially();
    EXPECT_FALSE(frame.isMaximized());
    // The test screen is narrower than the window can be: only the height
    // and the top come back unchanged.
    EXPECT_EQ(frame.geometry().top(), saved.top());
    EXPECT_EQ(frame.geometry().height(), saved.height());
}

TEST(MainFrame, ARestoredWindowStaysOnTheScreen)
{
    CMainFrame& frame = apptest::MainWindow();
    CTonvia4App& app = apptest::PreparedApp();
    // Remembered because showNormal changes the shared window; the end of the test maximises it
    // again if it was.
    const bool bMaximized = frame.isMaximized();
    frame.showNormal();
    const QRect available = frame.screen()->availableGeometry();
    // A window that filled the screen, as one maximised without a window
    // manager does: the restore would leave room for a title bar above it.
    frame.setGeometry(available);
    const QByteArray geometry = frame.saveGeometry();
    app.SetBinary(PROPERTY_MAIN_WINDOW_GEOMETRY, std::vector<BYTE>(geometry.begin(), geometry.end()));
    frame.setGeometry(0, 0, 300, 300);
    frame.ShowInitially();
    // The top must not be pushed down for a title bar, and the height must not shrink. The width
    // is not compared, and the left edge only has to stay on the screen.
    EXPECT_EQ(frame.geometry().top(), available.top());
    EXPECT_EQ(frame.geometry().height(), available.height());
    EXPECT_GE(frame.geometry().left(), available.left());
    if (bMaximized)
        frame.showMaximized();
}

TEST(MainFrame, ItsClientRectangleIsTheFirstScreensRoomForWindows)
{
    CMainFrame& frame = apptest::MainWindow();
    const bool bMaximized = frame.isMaximized();
    frame.showNormal();
    // Much smaller than the screen's room, so a rectangle taken from the window itself could not
    // pass.
    frame.setGeometry(20, 30, 300, 200);
    CRect rect;
    frame.GetClientRect(&rect);
    ASSERT_FALSE(QGuiApplication::screens().isEmpty());
    EXPECT_EQ(QRect(rect), QGuiApplication::screens().front()->availableGeometry());
    EXPECT_NE(rect.Width(), 300);
    if (bMaximized)
        frame.showMaximized();
}

// Closing ends the program's run, so it runs in a child process of its own.
TEST(MainFrameDeathTest, ClosingStoresTheGeometryForTheNextStart)
{
    // In this style the child process starts the test program afresh and runs only this test,
    // instead of going on from a fork of a process that already has a running Qt application.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the geometry was stored and the window is hidden; if either
    // is missing it exits with 1. The value is read through a new QSettings object, as the next
    // start would read it.
    EXPECT_EXIT(
        {
            CMainFrame& frame = apptest::MainWindow();
            frame.showNormal();
            frame.setGeometry(40, 50, 1200, 520);
            frame.close();
            QCoreApplication::processEvents();
            const QByteArray stored = QSettings().value("Settings/209a").toByteArray();
            std::exit(!stored.isEmpty() && !frame.isVisible() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A score opened from a copy of the test score under the name, its window
// shown.
CTonvia4Doc* OpenScoreCopy(const QTemporaryDir& folder, const QString& strName)
{
    apptest::MainWindow();
    const QString strPath = folder.path() + "/" + strName;
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. The
    // result can therefore be null and callers check it. The folder has to outlive the document,
    // whose file lies in it.
    EXPECT_TRUE(QFile::copy(TestDataPath("zuz/score_v586.zuz"), strPath));
    auto* pDocument =
        dynamic_cast<CTonvia4Doc*>(apptest::PreparedApp().OpenDocumentFile(strPath.toUtf8().constData()));
    EXPECT_NE(pDocument, nullptr);
    QCoreApplication::processEvents();
    return pDocument;
}

TEST(MainFrame, ACommandsPromptGivesWayToReadyOnceItIsChosen)
{
    CMainFrame& frame = apptest::MainWindow();
    apptest::CloseAllDocuments();
    QTemporaryDir folder;
    ASSERT_NE(OpenScoreCopy(folder, "x.zuz"), nullptr);
    // The prompt appears in the status bar of the active child window, not in one made by the main
    // frame.
    CFrameWnd* pChild = frame.GetActiveFrame();
    ASSERT_NE(pChild, nullptr);
    CStatusBarMac* pStatusBar = pChild->FindStatusBar();
    ASSERT_NE(pStatusBar, nullptr);
    TVQtAction* pOpen = TVQtActionManager::Instance()->FindAction(ID_FILE_OPEN);
    ASSERT_NE(pOpen, nullptr);
    // Stands for the pointer resting on the menu entry, which puts the command's prompt into the
    // first pane.
    pOpen->hover();
    EXPECT_EQ(pStatusBar->GetPane(0)->text(), "Open an existing document");
    {
        // Takes the place of the real file dialog within this block, so the trigger does not wait
        // for a user; the single request shows that the command ran.
        apptest::ScriptedFileDialogs dialogs;
        pOpen->trigger();
        EXPECT_EQ(dialogs.Requests().size(), 1u);
    }
    EXPECT_EQ(pStatusBar->GetPane(0)->text(), "Ready");
    apptest::CloseAllDocuments();
}

TEST(MainFrame, TheTitleKeepsItsFormAfterSaveAs)
{
    CMainFrame& frame = apptest::MainWindow();
    apptest::CloseAllDocuments();
    QTemporaryDir folder;
    CTonvia4Doc* pDocument = OpenScoreCopy(folder, "first.zuz");
    ASSERT_NE(pDocument, nullptr);
    QMdiSubWindow* pWindow = frame.GetMDIArea()->activeSubWindow();
    ASSERT_NE(pWindow, nullptr);
    // The rows build on each other and cannot be reordered: the first saves "first" as "second",
    // and "second" is the title the next one expects before it saves as "third".
    struct Case {
        const char* name;
        bool bMaximized;
        const char* pszSavedAs;
        const char* pszBefore;
        const char* pszAfter;
    };
    // Maximised, the window's title stands in brackets after the program's.
    const Case cases[] = {
        {"maximised", true, "second.zuz", "Tonvia 64 - [first]", "Tonvia 64 - [second]"},
        {"restored", false, "third.zuz", "Tonvia 64 - second", "Tonvia 64 - third"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bMaximized)
            pWindow->showMaximized();
        else
            pWindow->showNormal();
        // Lets the change of window state reach the main window's title before it is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(frame.windowTitle(), c.pszBefore);
        const QString strPath = folder.path() + "/" + c.pszSavedAs;
        // Answers the save dialog with the path and file type of this row. The path is captured by
        // reference, so it is declared before the dialogs object and outlives it.
        apptest::ScriptedFileDialogs dialogs([&strPath](const FileDialogRequest&) {
            return FileDialogAnswer{{strPath}, BuildFileFilter(FILE_TYPE_ZUZ)};
        });
        pDocument->OnFileSaveAs();
        QCoreApplication::processEvents();
        // Makes sure the document really took the new path, so the title check below speaks of a
        // completed save.
        ASSERT_EQ(pDocument->GetPathName().ToQString(), strPath);
        EXPECT_EQ(frame.windowTitle(), c.pszAfter);
    }
    apptest::CloseAllDocuments();
}

TEST(MainFrame, StartUpShowsTheWindowWithoutWaitingForTheSplashScreen)
{
    CMainFrame& frame = apptest::MainWindow();
    const bool bMaximized = frame.isMaximized();
    // The window must start hidden, otherwise the checks could not show that ShowMainWindow brings
    // it up.
    frame.hide();
    QSplashScreen splash(QPixmap(":/splash/" + apptest::PreparedApp().GetSplashImageName().ToQString()));
    splash.show();
    // Times the call below: the limit is half the wait of up to a second, so a start that waits
    // for the splash screen goes over it.
    QElapsedTimer timer;
    timer.start();
    CTonvia4App::ShowMainWindow(frame, splash);
    // The splash screen waits up to a second for a window that is not shown.
    EXPECT_LT(timer.elapsed(), 500);
    EXPECT_TRUE(frame.isVisible());
    EXPECT_FALSE(splash.isVisible());
    if (bMaximized)
        frame.showMaximized();
}

TEST(MainFrame, TheSplashImagesAreInTheResources)
{
    CTonvia4App& app = apptest::PreparedApp();
    // The loop goes through all supported languages, so the stored choice is read first and
    // written back at the end.
    const CString strStored = app.GetProfileString("Language", "Language", "");
    for (const quint16 nLanguage : CLanguageManager::GetSupportedLanguages()) {
        SCOPED_TRACE(nLanguage);
        CLanguageManager::SetLanguage(nLanguage);
        const QPixmap splash(":/splash/" + app.GetSplashImageName().ToQString());
        // A pixmap for a missing resource is null, which catches a language whose image was not
        // added.
        EXPECT_FALSE(splash.isNull());
        EXPECT_GT(splash.width(), splash.height());
    }
    app.WriteProfileString("Language", "Language", strStored);
}

TEST(ChildFrame, TheTitleSuffixFollowsTheDocumentTitle)
{
    apptest::MainWindow();
    apptest::CloseAllDocuments();
    QTemporaryDir folder;
    const QString strPath = folder.path() + "/Song.zuz";
    ASSERT_TRUE(QFile::copy(TestDataPath("zuz/score_v586.zuz"), strPath));
    CDocument* pDocument = apptest::PreparedApp().OpenDocumentFile(strPath.toUtf8().constData());
    ASSERT_NE(pDocument, nullptr);
    // The suffix is set through a view, so the document's first view leads to the frame under
    // test.
    POSITION pos = pDocument->GetFirstViewPosition();
    CView* pView = pDocument->GetNextView(pos);
    ASSERT_NE(pView, nullptr);
    auto* pFrame = dynamic_cast<CChildFrame*>(pView->GetParentFrame());
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(pFrame->m_hWnd->windowTitle(), "Song");
    // An empty suffix must add nothing, not even the " : " that separates it.
    CTonvia4Doc::SetFrameTitleSuffix(pView, "");
    EXPECT_EQ(pFrame->m_hWnd->windowTitle(), "Song");
    CTonvia4Doc::SetFrameTitleSuffix(pView, "Piano");
    EXPECT_EQ(pFrame->m_hWnd->windowTitle(), "Song : Piano");
    // The window number goes between title and suffix, as in "Song:2 : Piano". The suffix is not
    // passed again, so the frame must have kept it for the update.
    pFrame->m_nWindow = 2;
    pFrame->OnUpdateFrameTitle(TRUE);
    EXPECT_EQ(pFrame->m_hWnd->windowTitle(), "Song:2 : Piano");
    apptest::CloseAllDocuments();
}

} // namespace
} // namespace tv
