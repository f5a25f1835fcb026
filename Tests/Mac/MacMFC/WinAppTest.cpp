/*
 * Exercises the application object of the MFC-style layer on Qt: message boxes, profile storage,
 * the recent file list, file open events, idle updates and shutdown. The tests share one
 * CTestWinApp that outlives them, so the fixture wipes the stored profile before and after a test
 * and resets the members that tests replace. Message boxes are answered by a hook instead of a
 * user, and document opening goes to a lambda that records the paths. Results are checked through
 * the application's own getters as well as directly in the QSettings store. Queued work, such as
 * opening a file from an event or closing the main window, needs the event loop to be pumped
 * before its effect can be checked.
 */
#include "Mac/MacMFC/WinApp.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/MacPreferences.h"
#include "Mac/MacMFC/RecentFileList.h"
#include "Mac/MacMFC/Wnd.h"
#include "../../TestWinApp.h"

#include <QFile>
#include <QFileOpenEvent>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// Both names must equal the application's m_pszRegistryKey and m_pszAppName. Otherwise
// ClearProfile and Stored would work on a different store from the one the application writes.
constexpr const char* kAppOrganisation = "Halvorn";
constexpr const char* kAppApplication = "Tonvia 64";

// A window that records the messages its WindowProc gets.
class CRecordingWnd : public CWnd {
public:
    // Returning without calling the base class keeps a recorded message from having any further
    // effect. lParam is dropped, so tests can compare only message and wParam.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM) override
    {
        m_messages.push_back({message, wParam});
        return 0;
    }
    std::vector<std::pair<UINT, WPARAM>> m_messages;
};

class WinAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(CTestWinApp::Get(), nullptr);
        ClearProfile();
    }

    // The order of calls matters little, but each reset does: the hook captures the fixture, the
    // open handler captures locals of the test body, and m_pMainWnd points to a window on the
    // test's stack. All of these would dangle in the shared application once the test is over.
    void TearDown() override
    {
        CTestWinApp& app = App();
        SetMessageBoxHook({});
        app.m_openDocumentFile = nullptr;
        app.m_pRecentFileList.reset();
        app.m_pMainWnd = nullptr;
        app.m_nNumPreviewPages = 0;
        ClearProfile();
    }

    static CTestWinApp& App() { return *CTestWinApp::Get(); }
    static void ClearProfile() { CMacPreferences(kAppOrganisation, kAppApplication, 0).ClearAll(); }
    // Reads past the application's getters, so a wrong key or section shows up even when writer
    // and reader agree with each other. A missing key gives an invalid QVariant.
    static QVariant Stored(const QString& key) { return QSettings(kAppOrganisation, kAppApplication).value(key); }

    // The hook records each box's icon and caption and presses the button.
    void Answer(QMessageBox::StandardButton button)
    {
        // m_icons grows with each box while m_caption keeps only the last one, so a test that
        // counts boxes must clear m_icons first. The returned button is the answer even if the box
        // does not offer it.
        SetMessageBoxHook([this, button](QMessageBox& box) {
            m_icons.push_back(box.icon());
            m_caption = box.windowTitle();
            return static_cast<int>(button);
        });
    }

    std::vector<QMessageBox::Icon> m_icons;
    QString m_caption;
};

TEST_F(WinAppTest, TheTestApplicationIsTheCurrentOne)
{
    CTestWinApp& app = App();
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetThread(), static_cast<CWinThread*>(&app));
    EXPECT_EQ(QCoreApplication::instance(), static_cast<QCoreApplication*>(&app));
    // The object is a CTestWinApp, yet the runtime class it reports is CWinApp.
    EXPECT_STREQ(app.GetRuntimeClass()->m_lpszClassName, "CWinApp");
    EXPECT_TRUE(app.IsKindOf(RUNTIME_CLASS(CWinThread)));
    EXPECT_EQ(app.m_pszAppName, "Tonvia 64");
    EXPECT_EQ(app.m_pszProfileName, "Tonvia 64");
    EXPECT_EQ(app.m_pszRegistryKey, "Halvorn");
    EXPECT_EQ(app.m_nSafetyPoolSize, 512);
    EXPECT_EQ(app.m_pDocManager, nullptr);
}

TEST_F(WinAppTest, DoMessageBoxAddsTheExclamationIconToPlainButtonSetsOnly)
{
    struct Case {
        UINT nType;
        QMessageBox::Icon icon;
    };
    // An icon given in nType wins. Without one, the OK and Yes/No families get the warning icon,
    // while abort/retry/ignore and retry/cancel stay bare.
    const Case cases[] = {
        {MB_OK, QMessageBox::Warning},
        {MB_OKCANCEL, QMessageBox::Warning},
        {MB_YESNOCANCEL, QMessageBox::Warning},
        {MB_YESNO, QMessageBox::Warning},
        {MB_ABORTRETRYIGNORE, QMessageBox::NoIcon},
        {MB_RETRYCANCEL, QMessageBox::NoIcon},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question},
        {MB_OK | MB_ICONERROR, QMessageBox::Critical},
        {MB_OK | MB_ICONINFORMATION, QMessageBox::Information},
    };
    Answer(QMessageBox::Ok);
    for (const Case& c : cases) {
        m_icons.clear();
        // The hook presses Ok for each case, so IDOK comes back even for MB_YESNO. The result
        // depends on the pressed button, not on the button set.
        EXPECT_EQ(App().DoMessageBox("text", c.nType, 0), IDOK);
        ASSERT_EQ(m_icons.size(), 1u);
        EXPECT_EQ(m_icons[0], c.icon) << "type " << c.nType;
        EXPECT_EQ(m_caption, "Tonvia 64");
    }

    Answer(QMessageBox::No);
    EXPECT_EQ(App().DoMessageBox("text", MB_YESNO, 0), IDNO);
}

TEST_F(WinAppTest, AfxMessageBoxGoesThroughTheApplication)
{
    Answer(QMessageBox::Ok);
    EXPECT_EQ(AfxMessageBox(61446U, MB_OKCANCEL), IDOK);
    EXPECT_EQ(App().m_lastMessageBox.strPrompt, "The file is unnamed");
    // The type is recorded as the caller passed it. The warning icon that DoMessageBox adds to
    // plain button sets does not appear here.
    EXPECT_EQ(App().m_lastMessageBox.nType, MB_OKCANCEL);
    EXPECT_EQ(App().m_lastMessageBox.nIDHelp, 61446u);   // help id -1 becomes the string id

    AfxMessageBox(61446U, MB_OK, 17);
    EXPECT_EQ(App().m_lastMessageBox.nIDHelp, 17u);

    // A failed load still produces a box, with an empty prompt, instead of dropping the message.
    AfxMessageBox(502U);   // a string that does not load
    EXPECT_EQ(App().m_lastMessageBox.strPrompt, "");

    // The text overload has no string id to fall back on, so a help id of -1 is passed on
    // unchanged.
    AfxMessageBox("plain text", MB_ICONERROR, static_cast<UINT>(-1));
    EXPECT_EQ(App().m_lastMessageBox.strPrompt, "plain text");
    EXPECT_EQ(App().m_lastMessageBox.nIDHelp, static_cast<UINT>(-1));
    EXPECT_EQ(m_icons.back(), QMessageBox::Critical);
}

TEST_F(WinAppTest, WithoutApplicationTheBaseMessageBoxRunsWithoutCaption)
{
    CTestWinApp& app = App();
    // The application still holds the record of earlier tests' boxes, so it is emptied to make the
    // later comparison with "" meaningful.
    app.m_lastMessageBox = {};
    Answer(QMessageBox::Ok);
    // A non-empty start value shows that the hook really ran and saw an empty title.
    m_caption = "untouched";
    AFX_MODULE_STATE* pState = AfxGetModuleState();
    pState->m_pCurrentWinApp = nullptr;
    EXPECT_EQ(AfxGetThread(), nullptr);
    const int nResult = AfxMessageBox("no application", MB_OK);
    // Put back before the first check, because a failing ASSERT leaves the test early and would
    // strand later tests without a current application.
    pState->m_pCurrentWinApp = &app;

    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(app.m_lastMessageBox.strPrompt, "");   // the application was not asked
    EXPECT_EQ(m_caption, "");
    ASSERT_EQ(m_icons.size(), 1u);
    EXPECT_EQ(m_icons[0], QMessageBox::Warning);
}

TEST_F(WinAppTest, WaitCursorRequestsReachTheApplication)
{
    // The codes pile up in the shared application, so those of earlier tests must go first.
    App().m_waitCursorCodes.clear();
    CWnd target;
    target.BeginWaitCursor();
    target.EndWaitCursor();
    // Begin arrives as 1 and end as -1, in call order.
    EXPECT_EQ(App().m_waitCursorCodes, (std::vector<int>{1, -1}));
}

TEST_F(WinAppTest, ProfileValuesRoundTripAndReachTheStoreAtOnce)
{
    CTestWinApp& app = App();
    EXPECT_TRUE(app.WriteProfileInt("Settings", "Rows", 5));
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "Grüße"));
    // The leading zero byte would cut the block to nothing if it were handled as a C string, and
    // 0xFF checks that high bytes survive.
    const BYTE bytes[] = {0, 9, 0xFF};
    EXPECT_TRUE(app.WriteProfileBinary("Blocks", "First", bytes, sizeof bytes));

    EXPECT_EQ(app.GetProfileInt("Settings", "Rows", -1), 5);
    EXPECT_EQ(app.GetProfileString("Settings", "Name", "none"), "Grüße");
    BYTE* pData = nullptr;
    UINT nBytes = 0;
    ASSERT_TRUE(app.GetProfileBinary("Blocks", "First", &pData, &nBytes));
    // The buffer passes to the caller, who must free it with delete[].
    const std::unique_ptr<BYTE[]> data(pData);
    EXPECT_EQ(std::vector<BYTE>(pData, pData + nBytes), std::vector<BYTE>(std::begin(bytes), std::end(bytes)));

    // Section and entry are group and key of the application's store, and
    // the file already holds them.
    EXPECT_EQ(Stored("Settings/Rows"), QVariant(5));
    // Reading the raw file shows that the write reached the disk and not just a cache in memory.
    // The expected "Rows=5" is INI syntax, so the check depends on QSettings using that format.
    QFile file(QSettings(kAppOrganisation, kAppApplication).fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains("Rows=5")) << content.constData();
}

TEST_F(WinAppTest, ProfileReadsOfAnotherKindGiveTheDefault)
{
    CTestWinApp& app = App();
    app.WriteProfileInt("Settings", "Rows", 5);
    app.WriteProfileString("Settings", "Word", "abc");

    // The stored integer 5 is not turned into the string "5"; a value of another kind counts as
    // absent.
    EXPECT_EQ(app.GetProfileString("Settings", "Rows", "dflt"), "dflt");
    EXPECT_EQ(app.GetProfileString("Settings", "Missing", "dflt"), "dflt");
    EXPECT_EQ(app.GetProfileString("Settings", "Missing"), "");
    EXPECT_EQ(app.GetProfileInt("Settings", "Missing", -3), -3);
    EXPECT_EQ(app.GetProfileInt("Other", "Rows", -3), -3);
    BYTE* pData = nullptr;
    // Starts at 1 so that the 0 checked below proves that a failed read resets the size.
    UINT nBytes = 1;
    EXPECT_FALSE(app.GetProfileBinary("Settings", "Word", &pData, &nBytes));
    EXPECT_EQ(pData, nullptr);
    EXPECT_EQ(nBytes, 0u);

    const BYTE byte = 1;
    // A zero length and a null pointer are both refused, and the refused empty block leaves no
    // entry behind.
    EXPECT_FALSE(app.WriteProfileBinary("Blocks", "Empty", &byte, 0));
    EXPECT_FALSE(app.WriteProfileBinary("Blocks", "Null", nullptr, 1));
    EXPECT_FALSE(Stored("Blocks/Empty").isValid());
}

TEST_F(WinAppTest, WriteProfileStringWithNullsRemovesEntriesAndSections)
{
    CTestWinApp& app = App();
    app.WriteProfileString("Recent File List", "File1", "/a");
    app.WriteProfileString("Recent File List", "File2", "/b");
    app.WriteProfileString("Settings", "Name", "kept");

    // A null value deletes just this entry and still reports success; File1 stays.
    EXPECT_TRUE(app.WriteProfileString("Recent File List", "File2", nullptr));
    EXPECT_FALSE(Stored("Recent File List/File2").isValid());
    EXPECT_TRUE(Stored("Recent File List/File1").isValid());

    // A null entry name deletes the whole section, while other sections such as Settings keep
    // their values.
    EXPECT_TRUE(app.WriteProfileString("Recent File List", nullptr, nullptr));
    EXPECT_FALSE(Stored("Recent File List/File1").isValid());
    EXPECT_EQ(Stored("Settings/Name"), QVariant(QString("kept")));
}

TEST_F(WinAppTest, ProfileNeedsOrganisationAndApplicationName)
{
    CTestWinApp& app = App();
    // A real value is stored first, so the defaults returned in the loop come from the missing
    // name and not from an empty store.
    app.WriteProfileInt("Settings", "Rows", 5);
    // One name is emptied at a time, which shows that either one missing is enough to block reads
    // and writes.
    for (CString* pName : {&app.m_pszRegistryKey, &app.m_pszAppName}) {
        const CString saved = *pName;
        pName->Empty();
        EXPECT_EQ(app.GetProfileInt("Settings", "Rows", -1), -1);
        EXPECT_EQ(app.GetProfileString("Settings", "Rows", "dflt"), "dflt");
        EXPECT_FALSE(app.WriteProfileInt("Settings", "Rows", 6));
        EXPECT_FALSE(app.WriteProfileString("Settings", "Name", "x"));
        const BYTE byte = 1;
        EXPECT_FALSE(app.WriteProfileBinary("Settings", "Block", &byte, 1));
        *pName = saved;
    }
    // Still 5, so the refused write of 6 left the stored value alone.
    EXPECT_EQ(app.GetProfileInt("Settings", "Rows", -1), 5);
}

TEST_F(WinAppTest, LoadStdProfileSettingsReadsTheListAndThePreviewPages)
{
    CTestWinApp& app = App();
    app.WriteProfileString("Recent File List", "File1", "/s/first.zuz");
    app.WriteProfileString("Recent File List", "File3", "/s/third.zuz");
    app.WriteProfileInt("Settings", "PreviewPages", 2);

    // A size of 0 creates no list, but the preview page count is read all the same.
    app.LoadStdProfileSettings(0);
    EXPECT_EQ(app.m_pRecentFileList.get(), nullptr);
    EXPECT_EQ(app.m_nNumPreviewPages, 2);

    app.LoadStdProfileSettings(4);
    ASSERT_NE(app.m_pRecentFileList.get(), nullptr);
    ASSERT_EQ(app.m_pRecentFileList->GetSize(), 4);
    EXPECT_EQ((*app.m_pRecentFileList)[0], "/s/first.zuz");
    // File2 was never written. Its slot stays empty and File3 keeps index 2, so gaps are not
    // closed on loading.
    EXPECT_EQ((*app.m_pRecentFileList)[1], "");
    EXPECT_EQ((*app.m_pRecentFileList)[2], "/s/third.zuz");
}

TEST_F(WinAppTest, ExitInstanceWritesTheListAndOnlyANonZeroPreviewPageCount)
{
    CTestWinApp& app = App();
    app.LoadStdProfileSettings(4);
    app.AddToRecentFileList("/s/a.zuz");
    app.m_nNumPreviewPages = 0;
    EXPECT_EQ(app.ExitInstance(), 0);
    // A count of 0 is not written at all, so a missing entry stands for zero.
    EXPECT_FALSE(Stored("Settings/PreviewPages").isValid());
    EXPECT_EQ(Stored("Recent File List/File1"), QVariant(QString("/s/a.zuz")));

    app.m_nNumPreviewPages = 3;
    app.ExitInstance();
    EXPECT_EQ(Stored("Settings/PreviewPages"), QVariant(3));
}

TEST_F(WinAppTest, RunWithoutMainWindowReturnsAtOnce)
{
    ASSERT_EQ(App().m_pMainWnd, nullptr);
    // With no main window Run gives FALSE instead of entering an event loop, which would hang the
    // test.
    EXPECT_EQ(App().Run(), FALSE);
}

TEST_F(WinAppTest, OpenRecentFileOpensItsEntryAndDropsOneThatFails)
{
    CTestWinApp& app = App();
    EXPECT_TRUE(app.OnOpenRecentFile(ID_FILE_MRU_FILE1));   // no list: nothing to open

    std::vector<std::string> opened;
    bool bOpens = true;
    char document = 0;   // any address serves as the opened document
    app.m_openDocumentFile = [&](const char* lpszPath) {
        opened.emplace_back(lpszPath);
        return bOpens ? reinterpret_cast<CDocument*>(&document) : nullptr;
    };
    app.LoadStdProfileSettings(4);
    // Each path goes in at the top, so adding c, b, a leaves the list as a, b, c and one empty
    // slot.
    for (const char* path : {"/s/c.zuz", "/s/b.zuz", "/s/a.zuz"})
        app.AddToRecentFileList(path);

    // Command ids count up from ID_FILE_MRU_FILE1, so 57617 is index 1, which holds b.txt's
    // counterpart /s/b.zuz.
    EXPECT_TRUE(app.OnOpenRecentFile(57617));
    EXPECT_EQ(opened, std::vector<std::string>{"/s/b.zuz"});
    // The entry keeps its place: opening through this handler does not move it to the top.
    EXPECT_EQ((*app.m_pRecentFileList)[1], "/s/b.zuz");

    bOpens = false;
    // The open now fails and /s/b.zuz does not exist on disk, so the entry is removed. The later
    // ones move up, giving a, c and two empty slots.
    EXPECT_TRUE(app.OnOpenRecentFile(57617));
    EXPECT_EQ(opened.back(), "/s/b.zuz");
    EXPECT_EQ((*app.m_pRecentFileList)[0], "/s/a.zuz");
    EXPECT_EQ((*app.m_pRecentFileList)[1], "/s/c.zuz");
    EXPECT_EQ((*app.m_pRecentFileList)[2], "");

    opened.clear();
    EXPECT_TRUE(app.OnOpenRecentFile(57618));   // an empty entry
    // An id beyond the four entries counts as handled, like the empty slot before it, and opens
    // nothing.
    EXPECT_TRUE(app.OnOpenRecentFile(ID_FILE_MRU_LAST));
    EXPECT_TRUE(opened.empty());

    // A file that is there but did not open (damaged, or open already)
    // stays listed.
    QTemporaryDir folder;
    const QString strThere = folder.filePath("there.zuz");
    QFile there(strThere);
    ASSERT_TRUE(there.open(QIODevice::WriteOnly));
    // An empty file is enough, since only its existence decides whether the entry survives. bOpens
    // is still false, so the open itself fails.
    there.close();
    app.AddToRecentFileList(strThere.toUtf8().constData());
    EXPECT_TRUE(app.OnOpenRecentFile(ID_FILE_MRU_FILE1));
    EXPECT_EQ(opened, std::vector<std::string>{strThere.toStdString()});
    EXPECT_EQ((*app.m_pRecentFileList)[0].ToQString(), strThere);
    EXPECT_EQ((*app.m_pRecentFileList)[1], "/s/a.zuz");
}

TEST_F(WinAppTest, RecentFileMenuIsDisabledWithoutAList)
{
    struct CRecordingCmdUI : CCmdUI {
        void Enable(BOOL bOn) override { m_nEnabled = bOn; }
        // -1 means Enable was never called, which neither TRUE nor FALSE could express.
        int m_nEnabled = -1;
    };
    CRecordingCmdUI withoutList;
    App().OnUpdateRecentFileMenu(&withoutList);
    EXPECT_EQ(withoutList.m_nEnabled, FALSE);

    App().LoadStdProfileSettings(4);
    App().AddToRecentFileList("/s/a.zuz");
    CRecordingCmdUI withList;
    App().OnUpdateRecentFileMenu(&withList);
    // With a list present the handler makes no Enable call on the item, so the start value
    // remains.
    EXPECT_EQ(withList.m_nEnabled, -1);
}

TEST_F(WinAppTest, FileOpenEventOpensTheFileLaterFromTheQueue)
{
    CTestWinApp& app = App();
    std::vector<std::string> opened;
    app.m_openDocumentFile = [&](const char* lpszPath) {
        opened.emplace_back(lpszPath);
        return nullptr;
    };
    EXPECT_TRUE(app.InitInstance());
    app.InstallFileOpenFilter();   // a second install adds no second handler

    QFileOpenEvent event(QString::fromUtf8("/s/Grüße.zuz"));
    // Qt events start out accepted, so the flag is cleared to prove that the handler sets it.
    event.ignore();
    // sendEvent returns only after the handler has run, so an open made directly inside it would
    // already show in the next check.
    QCoreApplication::sendEvent(&app, &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_TRUE(opened.empty()) << "opened inside the event handler";

    ASSERT_TRUE(ProcessEventsUntil([&] { return !opened.empty(); }));
    // One more pass gives a duplicate open time to arrive; the comparison with a single path would
    // then fail.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, std::vector<std::string>{"/s/Grüße.zuz"});
}

TEST_F(WinAppTest, TwoFileOpenEventsOpenTwoDocumentsInOrder)
{
    CTestWinApp& app = App();
    std::vector<std::string> opened;
    app.m_openDocumentFile = [&](const char* lpszPath) {
        opened.emplace_back(lpszPath);
        return nullptr;
    };
    app.InstallFileOpenFilter();
    for (const char* lpszPath : {"/s/first.zuz", "/s/second.zuz"}) {
        // The event dies at the end of each pass, before the queue runs, so the handler must keep
        // its own copy of the path.
        QFileOpenEvent event(QString::fromUtf8(lpszPath));
        QCoreApplication::sendEvent(&app, &event);
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(opened, (std::vector<std::string>{"/s/first.zuz", "/s/second.zuz"}));
}

TEST_F(WinAppTest, AppExitClosesTheMainWindowFromTheQueue)
{
    const bool bQuitOnLastWindowClosed = QGuiApplication::quitOnLastWindowClosed();
    // Closing the last visible window would otherwise make Qt quit the application that later
    // tests still use.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QWidget widget;
    widget.show();
    CWnd mainWnd;
    mainWnd.m_hWnd = &widget;
    App().m_pMainWnd = &mainWnd;

    App().OnAppExit();
    // Still visible, because OnAppExit only queues the close; the window goes once events are
    // processed.
    EXPECT_TRUE(widget.isVisible());
    // EXPECT rather than ASSERT, so the quit setting below is restored even when the window does
    // not close.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !widget.isVisible(); }));
    QGuiApplication::setQuitOnLastWindowClosed(bQuitOnLastWindowClosed);
}

TEST_F(WinAppTest, OnIdleUpdatesTheMainWindowForCountsUpToZero)
{
    QWidget widget;
    CRecordingWnd mainWnd;
    mainWnd.m_hWnd = &widget;
    App().m_pMainWnd = &mainWnd;

    // Positive counts send nothing and return FALSE, meaning no more idle work. Counts of 0 and -1
    // each send one update message and return TRUE.
    EXPECT_FALSE(App().OnIdle(1));
    EXPECT_FALSE(App().OnIdle(2));
    EXPECT_TRUE(mainWnd.m_messages.empty());
    EXPECT_TRUE(App().OnIdle(0));
    EXPECT_TRUE(App().OnIdle(-1));
    const std::vector<std::pair<UINT, WPARAM>> expected(2, {WM_IDLEUPDATECMDUI, TRUE});
    EXPECT_EQ(mainWnd.m_messages, expected);
}

TEST_F(WinAppTest, StandardIconsFollowTheMessageBoxIconCode)
{
    struct Case {
        UINT nCode;
        QStyle::StandardPixmap pixmap;
    };
    const Case cases[] = {
        {MB_ICONERROR, QStyle::SP_MessageBoxCritical},
        {MB_ICONQUESTION, QStyle::SP_MessageBoxQuestion},
        {MB_ICONINFORMATION, QStyle::SP_MessageBoxInformation},
        {MB_ICONWARNING, QStyle::SP_MessageBoxWarning},
        {0, QStyle::SP_MessageBoxWarning},
    };
    for (const Case& c : cases) {
        const QIcon icon = CWinApp::LoadStandardIcon(c.nCode);
        ASSERT_FALSE(icon.isNull()) << c.nCode;
        // QIcon has no equality operator, so both icons are rendered at the same size and compared
        // by their pixels.
        EXPECT_EQ(icon.pixmap(32).toImage(), QApplication::style()->standardIcon(c.pixmap).pixmap(32).toImage())
            << c.nCode;
    }
}

TEST_F(WinAppTest, HideApplicationHidesTheMainWindow)
{
    QWidget widget;
    widget.show();
    CWnd mainWnd;
    mainWnd.m_hWnd = &widget;
    App().m_pMainWnd = &mainWnd;
    App().HideApplication();
    // Checked without pumping events: unlike OnAppExit, hiding takes effect before the call
    // returns.
    EXPECT_FALSE(widget.isVisible());
}

} // namespace
} // namespace tv
