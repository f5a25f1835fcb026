/*
 * Opens, creates, recovers and reloads documents through the application object and its commands,
 * as a user would, and checks which documents are then open and what the user was asked. The tests
 * share one application and main window, so the fixture closes the documents around each test and
 * keeps the files in a temporary folder, with TEMP pointing there so that autosave files land in
 * it too. Dialogs are answered by scripted objects that must exist before the command runs,
 * because a modal dialog blocks the command until it is answered. Work that is posted needs the
 * event loop to run before its result can be checked.
 */
#include "AppTestSupport.h"

#include "Autosave.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/FileDialog.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/MdiArea.h"
#include "Mac/MacMFC/RecentFileList.h"
#include "Resources/ResourceIds.h"
#include "Mac/MacMFC/View.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/View/Tonvia4View.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Document/Document.h"
#include "../ScopedEnv.h"
#include "../TestData.h"
#include "../TestWinApp.h"
#include "Tonvia4Doc.h"
#include "TonviaMultiDocTemplate.h"
#include "UI/BlueTabBar.h"
#include "UI/ToolBtn.h"

#include <QPrintDialog>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace tv {
namespace {

// Score files of the test's own, a main window, and no document open.
class OpenDocument : public ::testing::Test {
protected:
    OpenDocument() : m_temp("TEMP", m_folder.path().toUtf8().constData())
    {
        apptest::MainWindow();
        apptest::CloseAllDocuments();
    }
    // Runs before the members are destroyed, so the documents are closed while their folder still
    // exists.
    ~OpenDocument() override { apptest::CloseAllDocuments(); }

    // A copy of the ZUZ fixture under the name, in the test's folder.
    std::string ScoreFile(const QString& strName) const
    {
        // QFile::copy doesn't overwrite, so a name asked for twice in one test keeps its first
        // copy, including changes saved to it.
        const QString strPath = m_folder.path() + "/" + strName;
        QFile::copy(TestDataPath("zuz/score_v586.zuz"), strPath);
        return strPath.toStdString();
    }

    // A file of the given bytes in the test's folder.
    std::string WrittenFile(const QString& strName, const QByteArray& bytes) const
    {
        QFile file(m_folder.path() + "/" + strName);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is flushed and closed when the local QFile goes out of scope, so the caller can
        // open the path at once.
        return file.fileName().toStdString();
    }

    // Paths in the order of ScoreDocuments; a document without a file gives an empty string.
    static std::vector<std::string> ScorePaths()
    {
        std::vector<std::string> paths;
        for (CDocument* pDocument : ScoreDocuments())
            paths.push_back(pDocument->GetPathName().GetString());
        return paths;
    }

    // Walks the score template's list, in the list's own order. Tests compare against that order
    // to see which document was opened first.
    static std::vector<CDocument*> ScoreDocuments()
    {
        std::vector<CDocument*> documents;
        CDocTemplate* pTemplate = apptest::PreparedApp().GetScoreTemplate();
        POSITION pos = pTemplate->GetFirstDocPosition();
        while (pos != nullptr)
            documents.push_back(pTemplate->GetNextDoc(pos));
        return documents;
    }

    QTemporaryDir m_folder;
    // Declared after m_folder because its value is the folder's path, which must exist by then.
    ScopedEnv m_temp;
};

// Sets up the three sources of files at startup together and checks the order they are served in:
// the command line's file, the first retrieved file, the queued file and then the second retrieved
// file. That is why the retrieved documents are expected at indices 1 and 3.
TEST_F(OpenDocument, StartupTasksRunCommandLineThenRecoveryThenQueuedFiles)
{
    CTonvia4App& app = apptest::PreparedApp();
    const std::string strCommandLine = ScoreFile("first.zuz");
    const std::string strQueued = ScoreFile("queued.zuz");
    ASSERT_TRUE(QDir(m_folder.path()).mkpath("Autosave"));
    // Two files, so that the step from one retrieved file to the next is tested as well.
    for (const char* pszName : {"recover0042.zuz", "recover0043.zuz"})
        ASSERT_TRUE(QFile::copy(TestDataPath("zuz/score_v586.zuz"), m_folder.path() + "/Autosave/" + pszName));

    // A path handed over before the main window existed.
    CWnd* pMainWnd = std::exchange(app.m_pMainWnd, nullptr);
    // Without a main window the path is kept for later instead of being opened. The window is put
    // back straight afterwards, since the tasks below need it.
    app.OpenDocumentFile(strQueued.c_str());
    app.m_pMainWnd = pMainWnd;

    // Yes to retrieving; No to saving each retrieved file at once.
    size_t nOpenWhenAsked = 0;
    apptest::ScriptedMessageBoxes boxes([&](QMessageBox& box) {
        if (!box.text().startsWith("Tonvia 64 ended abnormally."))
            return int(QMessageBox::No);
        // Counts the open scores at the moment of the question. The value 1 expected below means
        // that the command line's file was already open and the queued one was not.
        nOpenWhenAsked = ScoreDocuments().size();
        return int(QMessageBox::Yes);
    });
    // The calls are made in the order of startup, and their effects are awaited below by running
    // the event loop.
    app.PostCommandLineFile({"tonvia64", QString::fromStdString(strCommandLine)});
    app.PostStartWindows();
    app.ProcessPendingFiles();
    // Each retrieved file, once shown, hands over to the next one.
    ASSERT_TRUE(ProcessEventsUntil([&] { return ScoreDocuments().size() >= 4 && boxes.Texts().size() >= 3; }));

    // One question about the abnormal end, then one for each of the two retrieved files.
    ASSERT_EQ(boxes.Texts().size(), 3u);
    EXPECT_TRUE(boxes.Texts()[0].startsWith("Tonvia 64 ended abnormally."));
    EXPECT_TRUE(boxes.Texts()[1].startsWith("This is a retrieved file."));
    EXPECT_TRUE(boxes.Texts()[2].startsWith("This is a retrieved file."));
    EXPECT_EQ(nOpenWhenAsked, 1u);
    const std::vector<CDocument*> documents = ScoreDocuments();
    ASSERT_EQ(documents.size(), 4u);
    EXPECT_EQ(documents[0]->GetPathName().ToQString().toStdString(), strCommandLine);
    // The retrieved files are nobody's files: untitled and modified.
    for (CDocument* pRecovered : {documents[1], documents[3]}) {
        EXPECT_TRUE(pRecovered->GetPathName().IsEmpty());
        EXPECT_TRUE(pRecovered->IsModified());
    }
    EXPECT_EQ(documents[2]->GetPathName().ToQString().toStdString(), strQueued);
    // Once both files are retrieved nothing may be left to offer, and the application must have
    // left its recovery state.
    EXPECT_FALSE(CAutosave::HasAutosavedFiles());
    EXPECT_FALSE(app.HasFlag(APP_FLAG_RECOVERY));
}

TEST_F(OpenDocument, TheCommandLineOpensItsFileWhereverTheSwitchesStand)
{
    CTonvia4App& app = apptest::PreparedApp();
    const QString strFile = QString::fromStdString(ScoreFile("a.zuz"));
    // The file stands last, first and between two switches.
    const QStringList lines[] = {
        {"tonvia64", "--v=1", strFile},
        {"tonvia64", strFile, "--log-file"},
        {"tonvia64", "--vmodule=Score*=2", strFile, "--v=1"},
    };
    for (const QStringList& line : lines) {
        SCOPED_TRACE(line.join(' ').toStdString());
        app.PostCommandLineFile(line);
        QCoreApplication::processEvents();
        const std::vector<CDocument*> documents = ScoreDocuments();
        ASSERT_EQ(documents.size(), 1u);
        EXPECT_EQ(documents[0]->GetPathName().ToQString(), strFile);
        // Each pass must start with nothing open. Otherwise the count would be wrong, and opening
        // the same path again would bring up the question about an open document.
        apptest::CloseAllDocuments();
    }
    // Switches alone, or nothing at all, open nothing.
    app.PostCommandLineFile({"tonvia64", "--v=2", "--log-file"});
    // Neither call may leave anything behind, so both are made before the events are handled once
    // and the result is checked for the two together.
    app.PostCommandLineFile({"tonvia64"});
    QCoreApplication::processEvents();
    EXPECT_TRUE(ScoreDocuments().empty());
}

// Opens the same path again in three situations. Unchanged, the document is merely reported as
// open; changed, the user is asked, and No keeps the document with its changes while Yes reads the
// file again.
TEST_F(OpenDocument, AnOpenDocumentIsReloadedOnlyOnYes)
{
    CTonvia4App& app = apptest::PreparedApp();
    const std::string strPath = ScoreFile("song.zuz");
    CDocument* pDocument = app.OpenDocumentFile(strPath.c_str());
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(app.GetMainFrame()->GetCurrentMode(), MODE_SCORE);
    {
        apptest::ScriptedMessageBoxes boxes;
        // A null result means nothing was opened, not that the document has gone: the list still
        // holds the same object.
        EXPECT_EQ(app.OpenDocumentFile(strPath.c_str()), nullptr);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], "Document song is already open.");
        EXPECT_EQ(ScoreDocuments(), std::vector<CDocument*>{pDocument});
    }
    pDocument->SetModifiedFlag(TRUE);
    {
        apptest::ScriptedMessageBoxes boxes([](QMessageBox&) { return int(QMessageBox::No); });
        EXPECT_EQ(app.OpenDocumentFile(strPath.c_str()), nullptr);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_TRUE(boxes.Texts()[0].startsWith("Document song has been modified since last saving."));
        EXPECT_EQ(ScoreDocuments(), std::vector<CDocument*>{pDocument});
        EXPECT_TRUE(pDocument->IsModified());
    }
    {
        apptest::ScriptedMessageBoxes boxes([](QMessageBox&) { return int(QMessageBox::Yes); });
        // The reload may replace the document object, so from here on the test looks at the result
        // and the list and no longer uses pDocument.
        CDocument* pReloaded = app.OpenDocumentFile(strPath.c_str());
        ASSERT_NE(pReloaded, nullptr);
        ASSERT_EQ(ScoreDocuments().size(), 1u);
        EXPECT_FALSE(ScoreDocuments()[0]->IsModified());
    }
}

TEST_F(OpenDocument, FileNewOpensANewScoreInAWindow)
{
    TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(ID_FILE_NEW);
    ASSERT_NE(pAction, nullptr);
    apptest::ScriptedMessageBoxes boxes;
    // The new-score dialog comes first; Cancel opens nothing, OK the score.
    for (const auto button : {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
        // Created afresh for each pass with that pass's button, and before the trigger, which
        // returns only when the dialog has ended. Dialogs of another name are declined by
        // returning false.
        ModalDriver answer([button](TVQtDialog* pDialog) {
            if (pDialog->objectName() != "CNewRirDlg")
                return false;
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
            return true;
        });
        pAction->trigger();
        if (button == QDialogButtonBox::Cancel) {
            EXPECT_TRUE(ScoreDocuments().empty());
        }
    }
    EXPECT_TRUE(boxes.Texts().empty());
    const std::vector<CDocument*> documents = ScoreDocuments();
    ASSERT_EQ(documents.size(), 1u);
    auto* pDocument = dynamic_cast<CTonvia4Doc*>(documents[0]);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_TRUE(pDocument->HasOwnScore());
    EXPECT_TRUE(pDocument->GetPathName().IsEmpty());
    // A new score counts as unchanged, so closing it straight away has nothing to save.
    EXPECT_FALSE(pDocument->IsModified());
    POSITION pos = pDocument->GetFirstViewPosition();
    ASSERT_NE(pos, nullptr);
    CView* pView = pDocument->GetNextView(pos);
    ASSERT_NE(pView->GetParentFrame(), nullptr);
    EXPECT_TRUE(pView->GetParentFrame()->m_hWnd->isVisible());
}

TEST_F(OpenDocument, APartBecomesAnUntitledDocumentOfItsOwnInAWindow)
{
    CTonvia4App& app = apptest::PreparedApp();
    auto* pSource = dynamic_cast<CTonvia4Doc*>(app.OpenDocumentFile(ScoreFile("song.zuz").c_str()));
    ASSERT_NE(pSource, nullptr);
    CPart* pPart = pSource->GetScore()->GetPart(0);
    CTonviaMultiDocTemplate& scoreTemplate = *app.GetScoreTemplate();
    CTonvia4Doc* pDocument = scoreTemplate.CreateDocumentFromPart(pSource, pPart);
    ASSERT_NE(pDocument, nullptr);
    EXPECT_EQ(ScoreDocuments(), (std::vector<CDocument*>{pSource, pDocument}));
    ASSERT_TRUE(pDocument->HasOwnScore());
    ASSERT_EQ(pDocument->GetScore()->GetPartCount(), 1);
    // The new document holds a copy: its part is a different object, while the source still has
    // its own. Editing one therefore doesn't edit the other.
    EXPECT_NE(pDocument->GetScore()->GetPart(0), pPart);
    EXPECT_EQ(pSource->GetScore()->GetPart(0), pPart);
    EXPECT_TRUE(pDocument->GetPathName().IsEmpty());
    EXPECT_FALSE(pDocument->IsModified());
    POSITION pos = pDocument->GetFirstViewPosition();
    ASSERT_NE(pos, nullptr);
    EXPECT_TRUE(pDocument->GetNextView(pos)->GetParentFrame()->m_hWnd->isVisible());

    // Each such document counts as untitled: the next takes the next number.
    const QString strTitle = pDocument->GetTitle().ToQString();
    ASSERT_TRUE(strTitle.startsWith("ZUZ"));
    CTonvia4Doc* pNext = scoreTemplate.CreateDocumentFromPart(pSource, pPart);
    ASSERT_NE(pNext, nullptr);
    // The number follows the three letters of the prefix, so mid(3) cuts it out. If the first
    // title is ZUZ2 the next must be ZUZ3. The start isn't fixed, because other tests may have
    // used up numbers.
    EXPECT_EQ(pNext->GetTitle().ToQString(), QString("ZUZ%1").arg(strTitle.mid(3).toInt() + 1));

    // Without a part to copy the user is told and nothing stays open.
    apptest::ScriptedMessageBoxes boxes;
    EXPECT_EQ(scoreTemplate.CreateDocumentFromPart(pSource, nullptr), nullptr);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Failed to create an empty document.");
    // The list must be the same as before the failed call, so no half-made document may remain in
    // the template.
    EXPECT_EQ(ScoreDocuments(), (std::vector<CDocument*>{pSource, pDocument, pNext}));
}

// A dialog that only Cancel or OK ends.
class ListedDialog : public CDialog {
public:
    ListedDialog() : CDialog(kListedDialogId, nullptr)
    {
        // The factory builds the Qt dialog when it is needed. The unique_ptr owns it while the
        // button box is added, and release then hands ownership to the caller.
        RegisterDialogFactory(this, [this] {
            auto pDialog = std::make_unique<TVQtDialog>(nullptr, this);
            pDialog->setButtonBox(
                new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog.get()));
            return pDialog.release();
        });
    }

private:
    static constexpr UINT kListedDialogId = 4713;
};

// Opens a file while a registered modal dialog is up and expects the dialog to end as if
// cancelled, with the file opened all the same.
TEST_F(OpenDocument, OpeningAFileEndsTheMainWindowsListedDialogs)
{
    CTonvia4App& app = apptest::PreparedApp();
    CMainFrame& frame = apptest::MainWindow();
    const std::string strPath = ScoreFile("song.zuz");
    ListedDialog dialog;
    frame.RegisterDialog(&dialog);
    // DoModal blocks, so the opening is queued first. The timer of 0 ms fires inside the dialog's
    // own event loop, when the dialog is already running.
    QTimer::singleShot(0, [&] { app.OpenDocumentFile(strPath.c_str()); });
    ModalFailSafe failSafe;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(failSafe.Fired());
    // The frame was given a pointer to a local object, so it has to be taken back before the
    // dialog is destroyed.
    frame.UnregisterDialog(&dialog);
    EXPECT_EQ(ScoreDocuments().size(), 1u);
}

// Two special file names stand for commands instead of documents. Opening them returns null
// because the command is posted, and its effect shows only once the event loop runs.
TEST_F(OpenDocument, StartFilesAreMatchedExactly)
{
    CTonvia4App& app = apptest::PreparedApp();
    EXPECT_EQ(app.OpenDocumentFile((m_folder.path() + "/.startrecognition").toUtf8().constData()), nullptr);
    // Scanning stays disabled without a scanner: its posted command does nothing.
    EXPECT_EQ(app.OpenDocumentFile((m_folder.path() + "/.startscanning").toUtf8().constData()), nullptr);
    {
        // The posted command begins recognition with the set-up dialog.
        bool bAsked = false;
        // Notes that the recognition dialog came and cancels it, so no recognition is started.
        ModalDriver cancel([&bAsked](TVQtDialog* pDialog) {
            if (pDialog->objectName() != "CRecognitionDlg")
                return false;
            bAsked = true;
            pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
            return true;
        });
        ModalFailSafe failSafe;
        // Runs events until the dialog has been seen, which proves that the name was taken as a
        // command.
        EXPECT_TRUE(ProcessEventsUntil([&bAsked] { return bAsked; }));
        EXPECT_FALSE(failSafe.Fired());
    }
    // In capitals the name is a file like any other, which the score
    // template fails to read: it reports that and opens nothing.
    apptest::ScriptedMessageBoxes boxes;
    EXPECT_EQ(app.OpenDocumentFile((m_folder.path() + "/.STARTRECOGNITION").toUtf8().constData()), nullptr);
    // The message shows that this spelling went down the ordinary path for files: the lower-case
    // names above gave a command, this one an attempt to read.
    EXPECT_EQ(boxes.Texts().size(), 1u);
    EXPECT_TRUE(ScoreDocuments().empty());
}

// Reports a missing action with its number and returns null. It uses EXPECT because gtest's ASSERT
// macros can't be used in a function that returns a value.
TVQtAction* CommandAction(UINT nID)
{
    TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(nID));
    EXPECT_NE(pAction, nullptr) << nID;
    return pAction;
}

// Keeps property 177, the file type Open shows first, for the scope.
class OpenFileTypeScope {
public:
    // The value is read on construction and written back on destruction, also when an assertion
    // leaves the test early. Copying is forbidden, so there is one owner of the stored value.
    OpenFileTypeScope() : m_nStored(apptest::PreparedApp().GetInt(PROPERTY_OPEN_FILE_TYPE)) {}
    ~OpenFileTypeScope() { apptest::PreparedApp().SetInt(PROPERTY_OPEN_FILE_TYPE, m_nStored); }
    OpenFileTypeScope(const OpenFileTypeScope&) = delete;
    OpenFileTypeScope& operator=(const OpenFileTypeScope&) = delete;

private:
    int m_nStored;
};

// Presses the real shortcut in the main window and checks both the request made to the file dialog
// and what comes of its answer: two chosen files give two open scores, and the remembered folder
// moves to theirs.
TEST_F(OpenDocument, CtrlOAsksForFilesAndOpensEveryOneChosen)
{
    CTonvia4App& app = apptest::PreparedApp();
    CMainFrame& frame = apptest::MainWindow();
    // With no document Open is there, on the menu and on the mode page.
    TVQtActionManager::Instance()->UpdateAllActions();
    // Action states are refreshed by these two calls; without them the checks could read the state
    // left from an earlier test.
    TVQtActionManager::Instance()->FlushActionUpdates();
    TVQtAction* pOpen = CommandAction(ID_FILE_OPEN);
    ASSERT_NE(pOpen, nullptr);
    EXPECT_TRUE(pOpen->isEnabled());
    const QToolButton* pButton = frame.GetModeTabBar()->FindButton(PAGE_INPUT_OUTPUT, ID_FILE_OPEN);
    ASSERT_NE(pButton, nullptr);
    EXPECT_TRUE(pButton->isEnabled());

    const OpenFileTypeScope typeScope;
    // With 0 stored the dialog is to offer the entry for all types first, which is checked below.
    app.SetInt(PROPERTY_OPEN_FILE_TYPE, 0);
    const QString strFolder = app.GetString(PROPERTY_LAST_SCORE_FOLDER).ToQString();
    // The remembered folder may come from a test whose temporary folder has been deleted. It is
    // created again so that the start path in the request can be compared exactly; mkpath also
    // succeeds if the folder exists.
    ASSERT_TRUE(QDir().mkpath(strFolder)) << "a folder that has gone gives way to the nearest one left";
    const std::string strFirst = ScoreFile("first.zuz");
    const std::string strSecond = ScoreFile("second.zuz");
    apptest::ScriptedFileDialogs dialogs([&](const FileDialogRequest&) {
        return FileDialogAnswer{{QString::fromStdString(strFirst), QString::fromStdString(strSecond)}, {}};
    });
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    // The shortcut is handled by the active window, so the key may be sent only once the frame is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);

    ASSERT_EQ(dialogs.Requests().size(), 1u);
    const FileDialogRequest& request = dialogs.Requests()[0];
    EXPECT_EQ(request.mode, FileDialogRequest::Mode::OpenMany);
    EXPECT_EQ(request.strStartPath, strFolder);
    EXPECT_EQ(request.strFilter, BuildFileFilter(FILE_TYPE_ALL | FILE_TYPE_ZUZ | FILE_TYPE_MIDI | FILE_TYPE_IMAGE));
    EXPECT_EQ(request.strSelectedFilter, BuildFileFilter(FILE_TYPE_ALL));
    // Both files are opened, in the order in which the dialog returned them.
    EXPECT_EQ(ScorePaths(), (std::vector<std::string>{strFirst, strSecond}));
    // The next Open starts where the last score came from.
    EXPECT_EQ(app.GetString(PROPERTY_LAST_SCORE_FOLDER).ToQString(), m_folder.path() + "/");
}

TEST_F(OpenDocument, CancellingOpenOpensNothing)
{
    // No answer is scripted here, and the dialog then counts as cancelled. It must still have been
    // asked once.
    apptest::ScriptedFileDialogs dialogs;
    CommandAction(ID_FILE_OPEN)->trigger();
    EXPECT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_TRUE(ScoreDocuments().empty());
}

// Checks how the stored number picks the filter shown first, and that the task window's commands
// store their own type for the next Open.
TEST_F(OpenDocument, OpenShowsFirstTheFileTypeLastAskedFor)
{
    CTonvia4App& app = apptest::PreparedApp();
    const OpenFileTypeScope typeScope;
    struct Case {
        const char* name;
        int nStored;        // property 177 before; -1 leaves it
        UINT nCommand;
        int nShownFirst;
    };
    // The order of the rows matters: a row with -1 tests what the row above it left behind. For
    // example, opening image files from the task window stores images, although the row began with
    // 1 for scores, and the plain Open after it must show images again.
    const Case cases[] = {
        {"scores", 1, ID_FILE_OPEN, FILE_TYPE_ZUZ},
        {"MIDI files", 2, ID_FILE_OPEN, FILE_TYPE_MIDI},
        {"images", 3, ID_FILE_OPEN, FILE_TYPE_IMAGE},
        {"anything else", 5, ID_FILE_OPEN, FILE_TYPE_ALL},
        {"the task window's image files", 1, ID_OPEN_IMAGE_FILE, FILE_TYPE_IMAGE},
        {"and a later Open keeps them", -1, ID_FILE_OPEN, FILE_TYPE_IMAGE},
        {"the task window's any file", 1, ID_OPEN_ANY_FILE, FILE_TYPE_ALL},
        {"and a later Open keeps it", -1, ID_FILE_OPEN, FILE_TYPE_ALL},
        {"the task window's MIDI file", 1, ID_OPEN_MIDI_FILE, FILE_TYPE_MIDI},
        {"and a later Open keeps that", -1, ID_FILE_OPEN, FILE_TYPE_MIDI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.nStored >= 0)
            app.SetInt(PROPERTY_OPEN_FILE_TYPE, c.nStored);
        // A new recorder for each row, so that one request is expected each time. It has no
        // answer, so no file is opened.
        apptest::ScriptedFileDialogs dialogs;
        CommandAction(c.nCommand)->trigger();
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].strSelectedFilter, BuildFileFilter(c.nShownFirst));
    }
    // The MIDI file opened from the task window is to become a score.
    EXPECT_TRUE(app.HasFlag(APP_FLAG_MIDI_FILE_TO_SCORE));
    // The flag belongs to the application and would otherwise still be set when a later test opens
    // a MIDI file.
    app.ClearFlag(APP_FLAG_MIDI_FILE_TO_SCORE);
}

// The command depends on one stored path: empty disables it, and opening a file fills it in. The
// property's former value is put back at the end.
TEST_F(OpenDocument, OpenLastFileOpensTheFileLastOpened)
{
    CTonvia4App& app = apptest::PreparedApp();
    const CString strStored = app.GetString(PROPERTY_LAST_FILE);
    TVQtAction* pLast = CommandAction(ID_OPEN_LAST_FILE);
    ASSERT_NE(pLast, nullptr);
    app.SetString(PROPERTY_LAST_FILE, "");
    TVQtActionManager::Instance()->UpdateAllActions();
    TVQtActionManager::Instance()->FlushActionUpdates();
    EXPECT_FALSE(pLast->isEnabled());

    const std::string strPath = ScoreFile("last.zuz");
    ASSERT_NE(app.OpenDocumentFile(strPath.c_str()), nullptr);
    // The file must be closed first, or the command would meet a document that is already open
    // instead of opening one.
    apptest::CloseAllDocuments();
    TVQtActionManager::Instance()->UpdateAllActions();
    TVQtActionManager::Instance()->FlushActionUpdates();
    ASSERT_TRUE(pLast->isEnabled());
    pLast->trigger();
    EXPECT_EQ(ScorePaths(), std::vector<std::string>{strPath});
    app.SetString(PROPERTY_LAST_FILE, strStored);
}

// Opens a good score once so that the recent files and the last file have known contents, then
// tries five unreadable paths. Each must give one message with its path, open nothing and leave
// both records as they were.
TEST_F(OpenDocument, UnreadableFilesAreReportedByNameAndChangeNothing)
{
    CTonvia4App& app = apptest::PreparedApp();
    // The recent-file list may not exist yet in a test run. It is loaded with room for four names,
    // and only once.
    if (!app.m_pRecentFileList)
        app.LoadStdProfileSettings(4);
    // A score opened before: the recent-file list and the last file name it.
    const std::string strGood = ScoreFile("good.zuz");
    ASSERT_NE(app.OpenDocumentFile(strGood.c_str()), nullptr);
    apptest::CloseAllDocuments();
    const auto recentFiles = [&app] {
        std::vector<std::string> names;
        for (int i = 0; i < app.m_pRecentFileList->GetSize(); ++i)
            names.emplace_back((*app.m_pRecentFileList)[i].GetString());
        return names;
    };
    const std::vector<std::string> recentBefore = recentFiles();
    // The newest file stands first. This confirms that opening does change the list, so finding it
    // unchanged later means something.
    ASSERT_EQ(recentBefore.front(), strGood);

    QFile score(TestDataPath("zuz/score_v586.zuz"));
    ASSERT_TRUE(score.open(QIODevice::ReadOnly));
    const QByteArray bytes = score.readAll();
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("folder.zuz"));
    const QString strCorrupted = "\n" + QObject::tr("File corrupted");
    struct Case {
        const char* name;
        std::string strPath;
        QString strMessage;   // after the path
    };
    // The damaged files range from nothing at all, through the first four bytes and plain text, to
    // a score cut in half, whose beginning is still genuine. The folder carries a score's
    // extension, so the name alone can't tell it apart.
    const Case cases[] = {
        {"empty", WrittenFile("empty.zuz", {}), strCorrupted},
        {"four bytes", WrittenFile("four.zuz", bytes.left(4)), strCorrupted},
        {"text", WrittenFile("text.zuz", "These are not the notes you are looking for.\n"), strCorrupted},
        {"cut", WrittenFile("cut.zuz", bytes.left(bytes.size() / 2)), strCorrupted},
        {"folder", m_folder.path().toStdString() + "/folder.zuz", "\n" + QObject::tr("This is a folder, not a file.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Chosen in File > Open, as the user would.
        apptest::ScriptedFileDialogs dialogs([&c](const FileDialogRequest&) {
            return FileDialogAnswer{{QString::fromStdString(c.strPath)}, {}};
        });
        apptest::ScriptedMessageBoxes boxes;
        CommandAction(ID_FILE_OPEN)->trigger();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        // The whole text is compared, so the message has to start with the full path and go on
        // with the reason on a new line.
        EXPECT_EQ(boxes.Texts()[0], QString::fromStdString(c.strPath) + c.strMessage);
        EXPECT_TRUE(ScoreDocuments().empty());
        EXPECT_EQ(recentFiles(), recentBefore);
        EXPECT_EQ(app.GetString(PROPERTY_LAST_FILE), CString(strGood.c_str()));
    }
}

// The main window's menu of the title, or null.
QMenu* MenuBarMenu(CMainFrame& frame, const QString& strTitle)
{
    // The title is compared as stored, with its mnemonic sign, so callers pass "&File" and not
    // "File".
    for (QAction* pAction : frame.menuBar()->actions())
        if (pAction->menu() != nullptr && pAction->menu()->title() == strTitle)
            return pAction->menu();
    return nullptr;
}

// The items of the window list after the Window menu's own last item,
// "Tabbed View", as the menu shows them when it opens.
std::vector<QAction*> WindowListItems(QMenu& menu)
{
    // The window list is filled in when the menu is about to open. Sending the signal by hand has
    // that effect without showing the menu.
    Q_EMIT menu.aboutToShow();
    std::vector<QAction*> items;
    bool bAfterOwnItems = false;
    for (QAction* pAction : menu.actions()) {
        // The flag is set after this test, so "Tabbed View" itself is left out and collecting
        // starts with the item after it. Separators are skipped, so index 0 is the first window.
        if (bAfterOwnItems && !pAction->isSeparator())
            items.push_back(pAction);
        bAfterOwnItems = bAfterOwnItems || pAction->text() == "Tabbed View";
    }
    return items;
}

// The sub-window that shows the document's first view.
QMdiSubWindow* SubWindowOf(CDocument* pDocument)
{
    POSITION pos = pDocument->GetFirstViewPosition();
    CView* pView = pDocument->GetNextView(pos);
    CFrameWnd* pFrame = pView != nullptr ? pView->GetParentFrame() : nullptr;
    // Null when the view has no frame or the frame's widget isn't a sub-window; the callers
    // compare or assert the result.
    return pFrame != nullptr ? qobject_cast<QMdiSubWindow*>(pFrame->m_hWnd) : nullptr;
}

// Plays a whole crash: three scores are changed and autosaved, one is saved, and the autosave
// files are put back after closing as if the program had never closed them. The recovery then has
// to bring back the two unsaved scores with their own paths. The rest follows them through the
// Window menu, an ordinary save and the final clean-up of the folder.
TEST_F(OpenDocument, AfterACrashTheChangedScoresComeBackUnderTheirOwnNamesListedInTheWindowMenu)
{
    CTonvia4App& app = apptest::PreparedApp();
    CMainFrame& frame = apptest::MainWindow();
    if (!app.m_pRecentFileList)
        app.LoadStdProfileSettings(4);
    // An autosave every minute tick.
    app.SetVisibleInt(PROPERTY_AUTOSAVE_RULE, 0);
    app.SetVisibleInt(PROPERTY_AUTOSAVE_MINUTES, 1);
    const std::string strFirst = ScoreFile("first.zuz");
    const std::string strSecond = ScoreFile("second.zuz");
    const std::string strSaved = ScoreFile("saved.zuz");
    std::vector<CTonvia4Doc*> documents;
    for (const std::string& strPath : {strFirst, strSecond, strSaved}) {
        documents.push_back(dynamic_cast<CTonvia4Doc*>(app.OpenDocumentFile(strPath.c_str())));
        ASSERT_NE(documents.back(), nullptr);
        documents.back()->SetModifiedFlag(TRUE);
        // Calls the timer handler directly rather than waiting a minute, so each score gets its
        // autosave now.
        documents.back()->OnTimer(1);
    }
    // The third is saved after its autosave, the others stay changed.
    {
        apptest::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(documents[2]->WriteFile(CString(strSaved.c_str()), SAVE_FORMAT_ZUZ, false));
    }
    // A second tick after the save. The two scores that are still changed keep their autosave
    // files, while the saved one must have none left.
    for (CTonvia4Doc* pDocument : documents)
        pDocument->OnTimer(1);
    // Read before the recovery, to show later that retrieving doesn't replace the last file.
    const CString strLastFile = app.GetString(PROPERTY_LAST_FILE);

    // The crash: the files stay where closing the documents deletes them.
    const QString strAutosave = m_folder.path() + "/Autosave";
    // Two files for each of the two changed scores make four. With the saved score's files still
    // there the number would be higher.
    const QStringList left = QDir(strAutosave).entryList(QDir::Files);
    ASSERT_EQ(left.size(), 4) << "two scores and their origins";
    // Closing documents deletes their autosave files, so these are copied aside first and copied
    // back once nothing is open. The folder then looks as a crash would have left it.
    QTemporaryDir kept;
    for (const QString& strName : left)
        ASSERT_TRUE(QFile::copy(strAutosave + "/" + strName, kept.filePath(strName)));
    apptest::CloseAllDocuments();
    for (const QString& strName : left)
        ASSERT_TRUE(QFile::copy(kept.filePath(strName), strAutosave + "/" + strName));

    // Yes to retrieving (asked once a run, so maybe before this test); No
    // to saving each retrieved score at once.
    apptest::ScriptedMessageBoxes boxes([](QMessageBox& box) {
        return int(box.text().startsWith("Tonvia 64 ended abnormally.") ? QMessageBox::Yes : QMessageBox::No);
    });
    // Counts only the question about a retrieved file. The total number of boxes can't be used,
    // because the question about the abnormal end may or may not appear in this test.
    const auto retrievedQuestions = [&boxes] {
        return std::count_if(boxes.Texts().begin(), boxes.Texts().end(),
                             [](const QString& strText) { return strText.startsWith("This is a retrieved file."); });
    };
    app.PostStartWindows();
    // Waits for documents and questions together, since a document can be open before its question
    // has been answered. The limit is set at 15000.
    ASSERT_TRUE(ProcessEventsUntil([&] { return ScoreDocuments().size() >= 2 && retrievedQuestions() >= 2; }, 15000));
    // Nothing more is offered: the retrieved scores' own autosave files are
    // this run's.
    QTest::qWait(200);
    // Checked again after the wait above: a third question would mean that a file written by this
    // run had been taken for one left by the crash.
    EXPECT_EQ(retrievedQuestions(), 2);

    const std::vector<CDocument*> recovered = ScoreDocuments();
    ASSERT_EQ(recovered.size(), 2u);
    // Sets are used because the order in which the autosave files are found isn't part of what is
    // tested.
    std::set<std::string> paths;
    std::set<QString> titles;
    for (CDocument* pRecovered : recovered) {
        paths.insert(pRecovered->GetPathName().GetString());
        titles.insert(pRecovered->GetTitle().ToQString());
        EXPECT_TRUE(pRecovered->IsModified());
        // The document window's title bar says it was retrieved, and changed.
        ASSERT_NE(SubWindowOf(pRecovered), nullptr);
        // The asterisk marks a changed document, so the window shows, for example, "first
        // (recovered)*".
        EXPECT_EQ(SubWindowOf(pRecovered)->windowTitle(), pRecovered->GetTitle().ToQString() + "*");
    }
    EXPECT_EQ(paths, (std::set<std::string>{strFirst, strSecond}));
    EXPECT_EQ(titles, (std::set<QString>{"first (recovered)", "second (recovered)"}));
    // The autosave files are neither the last file nor a recent one.
    EXPECT_EQ(app.GetString(PROPERTY_LAST_FILE), strLastFile);
    for (int i = 0; i < app.m_pRecentFileList->GetSize(); ++i)
        EXPECT_FALSE((*app.m_pRecentFileList)[i].ToQString().contains("/Autosave/"));
    EXPECT_FALSE(app.HasFlag(APP_FLAG_RECOVERY));

    // The Window menu lists both windows by their titles, the active one
    // checked; choosing the other activates it.
    QMenu* pWindowMenu = MenuBarMenu(frame, "&Window");
    ASSERT_NE(pWindowMenu, nullptr);
    std::vector<QAction*> items = WindowListItems(*pWindowMenu);
    ASSERT_EQ(items.size(), 2u);
    QAction* pOther = nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        // Items are numbered from 1 and follow the order of the document list, giving texts such
        // as "&1 first (recovered)*". The ampersand makes the digit the item's access key.
        EXPECT_EQ(items[i]->text(), QString("&%1 %2").arg(i + 1).arg(SubWindowOf(recovered[i])->windowTitle()));
        const bool bActive = frame.GetMdiArea()->activeSubWindow() == SubWindowOf(recovered[i]);
        EXPECT_EQ(items[i]->isChecked(), bActive);
        if (!bActive)
            pOther = items[i];
    }
    ASSERT_NE(pOther, nullptr);
    // Remembers the position instead of the pointer, because the list is fetched again below after
    // the menu has been opened a second time.
    const int nOther = items[0] == pOther ? 0 : 1;
    pOther->trigger();
    EXPECT_EQ(frame.GetMdiArea()->activeSubWindow(), SubWindowOf(recovered[size_t(nOther)]));
    items = WindowListItems(*pWindowMenu);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[size_t(nOther)]->isChecked());
    // With two items, 1 - nOther is the index of the remaining one. Exactly one window may be
    // checked.
    EXPECT_FALSE(items[size_t(1 - nOther)]->isChecked());

    // Saved under its own name, a retrieved score drops the mark.
    auto* pFirst = dynamic_cast<CTonvia4Doc*>(recovered[0]);
    ASSERT_NE(pFirst, nullptr);
    // Taken before saving, so the expected title comes from the path the score was retrieved with.
    const CString strFirstPath = pFirst->GetPathName();
    pFirst->OnFileSave();
    EXPECT_FALSE(pFirst->IsModified());
    // The base name of first.zuz is "first", so both the note about recovery and the asterisk must
    // be gone, here and in the menu's item.
    EXPECT_EQ(pFirst->GetTitle().ToQString(), QFileInfo(strFirstPath.ToQString()).completeBaseName());
    EXPECT_EQ(WindowListItems(*pWindowMenu)[0]->text(), "&1 " + pFirst->GetTitle().ToQString());
    apptest::CloseAllDocuments();
    // Closing must remove the autosave files of this run as well as the ones that were put back,
    // or a later start would offer them again.
    EXPECT_TRUE(QDir(strAutosave).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(WindowListItems(*pWindowMenu).empty());
    // The setting belongs to the shared application, so the one-minute interval isn't left for the
    // tests that follow.
    app.SetVisibleInt(PROPERTY_AUTOSAVE_MINUTES, 5);
}

// Moves through no document, a score, its image pane, a MIDI file and back to the score, and at
// each stop compares the places that offer printing. Afterwards it runs the commands to see that
// they lead to the print dialog and the preview.
TEST_F(OpenDocument, PrintAndPreviewAreEnabledExactlyWhileAScoreViewIsActiveOnEveryPlaceTheyAreOffered)
{
    CTonvia4App& app = apptest::PreparedApp();
    CMainFrame& frame = apptest::MainWindow();
    TVQtActionManager& actions = *TVQtActionManager::Instance();
    TVQtAction* pPrint = actions.FindAction(static_cast<int>(ID_FILE_PRINT));
    ASSERT_NE(pPrint, nullptr);
    // Every page's Print button runs the command and follows its state.
    for (const int nPage : {PAGE_INPUT_OUTPUT, PAGE_IMAGE_EDITOR, PAGE_PRINT_PREVIEW}) {
        const QToolButton* pButton = frame.GetModeTabBar()->FindButton(nPage, ID_FILE_PRINT);
        ASSERT_NE(pButton, nullptr) << nPage;
        // The button shares the action object itself, so its state and effect can't drift away
        // from the command's.
        EXPECT_EQ(pButton->defaultAction(), pPrint) << nPage;
    }
    // Where the user meets Print and Print Preview: their four commands, the
    // Input/Output page's two buttons and the File menu's items when the
    // menu bar has them all follow one state.
    const auto printOffered = [&]() -> bool {
        // Brings the action states up to date for the view that is active now. Print's own state
        // is then the reference: the other places are checked against it and the caller checks the
        // value returned.
        actions.UpdateAllActions();
        actions.FlushActionUpdates();
        const bool bEnabled = pPrint->isEnabled();
        for (const UINT nID : {ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW, ID_DISPLAY_FULL_PAGES}) {
            const TVQtAction* pAction = actions.FindAction(static_cast<int>(nID));
            EXPECT_TRUE(pAction != nullptr && pAction->isEnabled() == bEnabled) << nID;
        }
        for (const UINT nID : {ID_FILE_PRINT, ID_DISPLAY_FULL_PAGES})
            EXPECT_EQ(frame.GetModeTabBar()->FindButton(PAGE_INPUT_OUTPUT, nID)->isEnabled(), bEnabled) << nID;
        // Null when the menu bar has no File menu, and then this place is left out.
        if (const QMenu* pFile = MenuBarMenu(frame, "&File")) {
            for (QAction* pItem : pFile->actions()) {
                if (pItem->text() == "&Print..." || pItem->text() == "Print Preview") {
                    EXPECT_EQ(pItem->isEnabled(), bEnabled) << pItem->text().toStdString();
                }
            }
        }
        return bEnabled;
    };
    EXPECT_FALSE(printOffered()) << "no document";
    CDocument* pScore = app.OpenDocumentFile(ScoreFile("score.zuz").c_str());
    ASSERT_NE(pScore, nullptr);
    EXPECT_TRUE(printOffered()) << "a score";
    // The page-image pane prints its partner's score.
    CTonvia4View* pImagePane = nullptr;
    POSITION pos = pScore->GetFirstViewPosition();
    while (pos != nullptr) {
        auto* pView = dynamic_cast<CTonvia4View*>(pScore->GetNextView(pos));
        // The views are told apart by IsScorePane; the one that isn't the score pane is the
        // page-image pane.
        if (pView != nullptr && !pView->IsScorePane())
            pImagePane = pView;
    }
    ASSERT_NE(pImagePane, nullptr);
    CFrameWnd* pScoreFrame = pImagePane->GetParentFrame();
    // Kept so that the score pane can be made active again and used for the preview checks at the
    // end.
    CView* pScorePane = pScoreFrame->GetActiveView();
    pScoreFrame->SetActiveView(pImagePane);
    EXPECT_TRUE(printOffered()) << "the score's image pane";
    pScoreFrame->SetActiveView(pScorePane);
    ASSERT_NE(app.OpenDocumentFile(TestDataPath("midi/format0.mid").toUtf8().constData()), nullptr);
    QMdiSubWindow* pMidiWindow = frame.GetMdiArea()->activeSubWindow();
    // Makes sure the MIDI file really got a window of its own in front. Otherwise the next check
    // would still be looking at the score.
    ASSERT_NE(pMidiWindow, SubWindowOf(pScore));
    EXPECT_FALSE(printOffered()) << "a MIDI file without a score";
    frame.GetMdiArea()->setActiveSubWindow(SubWindowOf(pScore));
    EXPECT_TRUE(printOffered()) << "the score again";

    // Print asks with the print dialog; Display full pages enters print
    // preview, which Main View leaves.
    bool bPrintDialog = false;
    QTimer cancelPrint;
    // The print dialog is a Qt dialog that blocks the trigger below, so a timer running inside its
    // event loop looks for it every 20 ms. Rejecting it lets the trigger return without printing.
    QObject::connect(&cancelPrint, &QTimer::timeout, [&bPrintDialog] {
        if (auto* pDialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())) {
            bPrintDialog = true;
            pDialog->reject();
        }
    });
    cancelPrint.start(20);
    pPrint->trigger();
    // Stopped as soon as the command has returned, so the timer can't dismiss anything later in
    // the test.
    cancelPrint.stop();
    EXPECT_TRUE(bPrintDialog);
    auto* pEditingPane = dynamic_cast<CTonvia4View*>(pScorePane);
    ASSERT_NE(pEditingPane, nullptr);
    actions.FindAction(static_cast<int>(ID_DISPLAY_FULL_PAGES))->trigger();
    EXPECT_TRUE(pEditingPane->IsInPrintPreview());
    actions.FindAction(static_cast<int>(ID_RETURN_TO_MAIN_VIEW))->trigger();
    EXPECT_FALSE(pEditingPane->IsInPrintPreview());
    // The MIDI window has no view yet, so closing its document leaves it.
    pMidiWindow->close();
    // Delivers the pending deferred deletions now, so that the closed window is destroyed within
    // this test and not met by the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace tv
