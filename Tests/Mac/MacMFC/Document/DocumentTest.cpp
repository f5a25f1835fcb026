/*
 * Drives documents through their whole life: creation from a template, opening, saving, closing,
 * retitling and command routing. Tests on DocumentTest start with no open document, while those on
 * OpenDocumentTest start with a loaded song.zuz that was then changed in memory, so memory and
 * disk differ. Message boxes and file dialogs take their answers from queues filled beforehand
 * (m_boxAnswers, m_dialogAnswers), and what was shown is recorded in m_boxes and m_dialogs. Closed
 * windows go away through Qt's deferred deletion, so tests call FlushDeletions before checking
 * which windows remain.
 */
#include "Mac/MacMFC/Document/Document.h"

#include "DocumentTestSupport.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Document/MultiDocTemplate.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/MDIChildWnd.h"
#include "../../../TestWinApp.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>

#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace tv {
namespace {

CTestWinApp& DocumentApp()
{
    return *CTestWinApp::Get();
}

// The first view's frame of a document.
CMDIChildWnd* FrameOf(CDocument* pDoc)
{
    // GetNextView advances the position it is given, so it needs a variable of its own.
    POSITION pos = pDoc->GetFirstViewPosition();
    CView* pView = pDoc->GetNextView(pos);
    // Null also when the parent frame is not an MDI child, so callers that dereference the result
    // need a document opened through a template.
    return pView != nullptr ? dynamic_cast<CMDIChildWnd*>(pView->GetParentFrame()) : nullptr;
}

// Reads the title from the Qt widget, so a frame that computes the right title but does not pass
// it on still fails. The frame must have its window.
QString SubWindowTitle(CFrameWnd* pFrame)
{
    return pFrame->m_hWnd->windowTitle();
}

std::string DocumentsFolder()
{
    // value(0) gives an empty string instead of failing when the platform reports no documents
    // folder.
    return QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0).toStdString();
}

TEST_F(DocumentTest, NewDocumentsAreNumberedAfterTheDocumentName)
{
    CMultiDocTemplate* pTemplate = AddZuzTemplate();
    // The number comes from the template's own m_nUntitledCount, which starts at 0 and grows with
    // each new document: ZUZ1, ZUZ2, ZUZ3.
    for (const char* title : {"ZUZ1", "ZUZ2", "ZUZ3"}) {
        auto* pDoc = dynamic_cast<CTestDoc*>(pTemplate->OpenDocumentFile(nullptr));
        ASSERT_NE(pDoc, nullptr);
        EXPECT_EQ(pDoc->GetTitle(), title);
        EXPECT_TRUE(pDoc->GetPathName().IsEmpty());
        EXPECT_FALSE(pDoc->IsModified());
        EXPECT_EQ(pDoc->GetDocTemplate(), pTemplate);
        CMDIChildWnd* pFrame = FrameOf(pDoc);
        ASSERT_NE(pFrame, nullptr);
        // 0 means that this is the document's only frame, so its title gets no ":1" suffix.
        EXPECT_EQ(pFrame->m_nWindow, 0);
        EXPECT_EQ(SubWindowTitle(pFrame), title);
        EXPECT_EQ(pFrame->GetActiveDocument(), pDoc);
        EXPECT_EQ(m_pMainFrame->MDIGetActive(), pFrame);
        // The main window shows its own title followed by that of the active document, so it
        // changes with each new document.
        EXPECT_EQ(m_pMainFrame->m_hWnd->windowTitle(), QString("Tonvia 64 - ") + title);
    }
    EXPECT_EQ(pTemplate->m_nUntitledCount, 3);
    EXPECT_EQ(m_pMainFrame->GetMDIArea()->subWindowList().size(), 3);
    EXPECT_EQ(OpenDocumentCount(), 3);
}

TEST_F(DocumentTest, ATemplateWithoutDocumentNameTitlesUntitled)
{
    // Resource 999 has no strings.
    auto* pTemplate =
        new CMultiDocTemplate(999, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CTestView));
    DocumentApp().AddDocTemplate(pTemplate);
    // The second round shows that no number is added: both documents are plainly "untitled".
    for (int i = 0; i < 2; ++i) {
        CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
        ASSERT_NE(pDoc, nullptr);
        EXPECT_EQ(pDoc->GetTitle(), "untitled");
    }
}

TEST_F(DocumentTest, ASavedDocumentOpensWithItsContent)
{
    CMultiDocTemplate* pTemplate = AddZuzTemplate();
    auto* pNew = dynamic_cast<CTestDoc*>(pTemplate->OpenDocumentFile(nullptr));
    ASSERT_NE(pNew, nullptr);
    pNew->m_nValue = 42;
    pNew->m_strText = "Etude in C";
    pNew->SetModifiedFlag();
    const std::string path = Path("etude.zuz");
    // Drops the codes recorded while the document was created, so that only those of the save are
    // compared.
    DocumentApp().m_waitCursorCodes.clear();
    ASSERT_TRUE(pNew->DoSave(path.c_str()));
    // In MFC, code 1 shows the wait cursor and -1 takes it away again, so the pair shows that the
    // save leaves the cursor balanced.
    EXPECT_EQ(DocumentApp().m_waitCursorCodes, (std::vector<int>{1, -1}));
    EXPECT_FALSE(pNew->IsModified());
    EXPECT_EQ(pNew->GetPathName(), path.c_str());
    // The title is the file name without its extension: etude.zuz gives "etude".
    EXPECT_EQ(pNew->GetTitle(), "etude");
    EXPECT_EQ(SubWindowTitle(FrameOf(pNew)), "etude");
    // Closing deletes the document, so pNew must not be used from here on.
    pNew->OnCloseDocument();
    FlushDeletions();
    // With the document still open, the next call would only bring it to the front and the file
    // would not be read back.
    ASSERT_EQ(OpenDocumentCount(), 0);

    auto* pDoc = dynamic_cast<CTestDoc*>(DocumentApp().OpenDocumentFile(path.c_str()));
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->m_nValue, 42);
    EXPECT_EQ(pDoc->m_strText, "Etude in C");
    // The document counts as modified while Serialize reads it, and the flag is cleared once
    // loading has succeeded.
    EXPECT_TRUE(pDoc->m_bModifiedWhileLoading);
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_EQ(pDoc->GetPathName(), path.c_str());
    EXPECT_EQ(pDoc->GetTitle(), "etude");
    // Only the new document took a number; opening a file leaves the count alone.
    EXPECT_EQ(pTemplate->m_nUntitledCount, 1);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DocumentTest, AnEmptyFileOpensWithoutReading)
{
    AddZuzTemplate();
    const std::string path = Path("empty.zuz");
    WriteFile(path, "");
    auto* pDoc = dynamic_cast<CTestDoc*>(DocumentApp().OpenDocumentFile(path.c_str()));
    ASSERT_NE(pDoc, nullptr);
    // Serialize would throw on this file, as there is no mark to read. The open succeeds because a
    // file of length zero is not passed to it.
    EXPECT_EQ(pDoc->m_nSerializeCalls, 0);
    EXPECT_FALSE(pDoc->IsModified());
}

TEST_F(DocumentTest, FilesThatDoNotOpenAreReportedOnce)
{
    struct Case {
        std::string name;
        std::optional<std::string> content;   // none: the file is missing
        std::optional<QString> message;       // none: no message box
    };
    // 274 characters with the extension, more than the 255 bytes that file systems commonly allow
    // for one name.
    const std::string longTitle(270, 'a');
    // foreign.zuz fails on its first four bytes, which are not the mark. cut.zuz holds the mark (4
    // bytes), the value 7 (4), the count 9 (2) and "ab" (2), so the reader asks for 9 characters
    // and gets 2. Its length of 12 is passed explicitly because the literal contains null bytes.
    // Both failures lead to the same message.
    const Case cases[] = {
        {"missing.zuz", std::nullopt, "File was not found"},
        {"foreign.zuz", "not a document of ours", "The file foreign has an unexpected format."},
        {"cut.zuz", std::string("TDOC\x07\0\0\0\x09\0ab", 12), "The file cut has an unexpected format."},
        // Its reader has told the user already.
        {"told.zuz", "USER", std::nullopt},
        // Too long to open: the file says nothing about why.
        {longTitle + ".zuz", std::nullopt, QString::fromStdString(longTitle + " was not found.")},
    };
    AddZuzTemplate();
    for (const Case& c : cases) {
        // Cut to 20 characters so that the long name does not flood the failure output.
        SCOPED_TRACE(c.name.substr(0, 20));
        const std::string path = Path(c.name);
        if (c.content)
            WriteFile(path, *c.content);
        m_boxes.clear();
        // Queued only when a box is expected: an unexpected box fails in the hook, and an answer
        // left over fails in TearDown.
        if (c.message)
            m_boxAnswers = {QMessageBox::Ok};
        EXPECT_EQ(DocumentApp().OpenDocumentFile(path.c_str()), nullptr);
        if (c.message) {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_EQ(m_boxes[0].strText, *c.message);
            EXPECT_EQ(m_boxes[0].icon, QMessageBox::Warning);
            EXPECT_EQ(m_boxes[0].buttons, QMessageBox::Ok);
        } else {
            EXPECT_TRUE(m_boxes.empty());
        }
        // A failed open has to undo everything it built: the document, its frame and its view.
        EXPECT_EQ(OpenDocumentCount(), 0);
        FlushDeletions();
        EXPECT_TRUE(m_pMainFrame->GetMDIArea()->subWindowList().isEmpty());
        EXPECT_EQ(CTestView::s_nLiveViews, 0);
        // Opening must not alter a file it rejects. The cases without content have no file to
        // compare.
        if (c.content) {
            EXPECT_EQ(ReadFile(path), *c.content);
        }
    }
}

// A document opened from "song.zuz" holding 1 and "old", changed since.
class OpenDocumentTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        m_pTemplate = AddZuzTemplate();
        m_strPath = Path("song.zuz");
        WriteDocumentFile(m_strPath, 1, "old");
        // Taken before the document is opened, as the reference for tests that expect the file to
        // stay untouched.
        m_strOldBytes = ReadFile(m_strPath);
        m_pDoc = dynamic_cast<CTestDoc*>(DocumentApp().OpenDocumentFile(m_strPath.c_str()));
        ASSERT_NE(m_pDoc, nullptr);
        // Memory now holds 2 and "new" while the file still holds 1 and "old". The flag is set by
        // hand because assigning the members does not mark the document as modified.
        m_pDoc->m_nValue = 2;
        m_pDoc->m_strText = "new";
        m_pDoc->SetModifiedFlag();
    }

    // The content the changed document has on disk once saved.
    std::string NewBytes() const
    {
        // Written by the helper rather than by the document, so it is an independent reference.
        // The file is removed again to keep it out of FolderNames.
        const std::string path = Path("expected.zuz");
        WriteDocumentFile(path, 2, "new");
        std::string bytes = ReadFile(path);
        std::filesystem::remove(path);
        return bytes;
    }

    // Belongs to the document manager once it is added, so the fixture does not delete it.
    CMultiDocTemplate* m_pTemplate = nullptr;
    std::string m_strPath;
    std::string m_strOldBytes;
    // Not owned here: the document deletes itself when it is closed, and the pointer is then no
    // longer valid.
    CTestDoc* m_pDoc = nullptr;
};

TEST_F(OpenDocumentTest, TheSavePromptFollowsTheAnswer)
{
    struct Case {
        QMessageBox::StandardButton answer;
        BOOL bResult;
        bool bSaved;
    };
    // The order matters. Cancel and No leave the document modified, so the next round is asked
    // again; Yes clears the flag and has to come last.
    const Case cases[] = {
        {QMessageBox::Cancel, FALSE, false},
        {QMessageBox::No, TRUE, false},
        {QMessageBox::Yes, TRUE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        m_boxes.clear();
        m_boxAnswers = {c.answer};
        // TRUE tells the caller that it may go on closing, which holds for No as well as for Yes.
        EXPECT_EQ(m_pDoc->SaveModified(), c.bResult);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].strText, "Save changes to song?");
        EXPECT_EQ(m_boxes[0].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(DocumentApp().m_lastMessageBox.nIDHelp, AFX_IDP_ASK_TO_SAVE);
        EXPECT_EQ(ReadFile(m_strPath), c.bSaved ? NewBytes() : m_strOldBytes);
        // Answering No does not clear the modified flag; it only lets the caller proceed.
        EXPECT_EQ(m_pDoc->IsModified(), !c.bSaved);
    }
    // Saved: nothing more to ask.
    m_boxes.clear();
    EXPECT_TRUE(m_pDoc->SaveModified());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(OpenDocumentTest, ClosingTheWindowAsksFirst)
{
    QMdiSubWindow* pSubWindow = qobject_cast<QMdiSubWindow*>(FrameOf(m_pDoc)->m_hWnd);
    ASSERT_NE(pSubWindow, nullptr);

    m_boxAnswers = {QMessageBox::Cancel};
    // Qt's close() returns false when the close event is refused, which is how the Cancel reaches
    // the caller.
    EXPECT_FALSE(pSubWindow->close());
    FlushDeletions();
    ASSERT_EQ(OpenDocumentCount(), 1);
    EXPECT_TRUE(pSubWindow->isVisible());
    EXPECT_EQ(ReadFile(m_strPath), m_strOldBytes);

    m_boxAnswers = {QMessageBox::Yes};
    pSubWindow->close();
    FlushDeletions();
    EXPECT_EQ(OpenDocumentCount(), 0);
    EXPECT_TRUE(m_pMainFrame->GetMDIArea()->subWindowList().isEmpty());
    EXPECT_EQ(ReadFile(m_strPath), NewBytes());
    // Without an active document the main window falls back to its bare title.
    EXPECT_EQ(m_pMainFrame->m_hWnd->windowTitle(), "Tonvia 64");
}

TEST_F(OpenDocumentTest, AFrameCloseProcedureRunsEvenWhenTheDocumentRefuses)
{
    // Static because the close procedure is a plain function pointer, which a capturing lambda
    // cannot convert to. It is set to 0 below so that a repeated run in the same process starts
    // afresh.
    static int s_nCloseProcCalls = 0;
    s_nCloseProcCalls = 0;
    CMDIChildWnd* pFrame = FrameOf(m_pDoc);
    pFrame->m_lpfnCloseProc = [](CFrameWnd*) { ++s_nCloseProcCalls; };
    m_boxAnswers = {QMessageBox::Cancel};
    pFrame->OnClose();
    FlushDeletions();
    // The procedure has run although Cancel kept the document and its frame.
    EXPECT_EQ(s_nCloseProcCalls, 1);
    EXPECT_EQ(OpenDocumentCount(), 1);
    EXPECT_EQ(FrameOf(m_pDoc), pFrame);
}

TEST_F(OpenDocumentTest, ClosingTheMainWindowSavesAllOrKeepsEverything)
{
    CTestWinApp& app = DocumentApp();
    // The application object outlives the single test, so its counter is compared with this
    // starting value instead of with a fixed number.
    const int nExitsBefore = app.m_nExitInstanceCalls;

    // The user cancels the save of all documents: nothing closes.
    m_boxAnswers = {QMessageBox::Cancel};
    m_pMainFrame->OnClose();
    FlushDeletions();
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(OpenDocumentCount(), 1);
    EXPECT_TRUE(m_pMainFrame->m_pWindow->isVisible());
    // The frame is still attached to its widget, which shows that the cancelled close did not
    // begin to tear it down.
    EXPECT_EQ(m_pMainFrame->m_hWnd, m_pMainFrame->m_pWindow.get());
    EXPECT_EQ(app.m_nExitInstanceCalls, nExitsBefore);

    // The user lets the changes go: every document closes, the application
    // hides and exits, and the main window is destroyed.
    m_boxAnswers = {QMessageBox::No};
    m_pMainFrame->OnClose();
    FlushDeletions();
    EXPECT_EQ(OpenDocumentCount(), 0);
    // The test frame owns the widget through m_pWindow, so it can still be asked here although
    // m_hWnd is already null.
    EXPECT_FALSE(m_pMainFrame->m_pWindow->isVisible());
    EXPECT_EQ(app.m_nExitInstanceCalls, nExitsBefore + 1);
    EXPECT_EQ(m_pMainFrame->m_hWnd, nullptr);
    EXPECT_EQ(ReadFile(m_strPath), m_strOldBytes);
}

TEST_F(OpenDocumentTest, CloseDiscardsWhenTheUserSaysNo)
{
    m_boxAnswers = {QMessageBox::No};
    m_pDoc->OnFileClose();
    // The count drops at once; only the widgets wait for their deferred deletion.
    EXPECT_EQ(OpenDocumentCount(), 0);
    EXPECT_EQ(ReadFile(m_strPath), m_strOldBytes);
}

TEST_F(OpenDocumentTest, OpeningItAgainBringsItToTheFront)
{
    const std::string otherPath = Path("other.zuz");
    WriteDocumentFile(otherPath, 5, "other");
    CDocument* pOther = DocumentApp().OpenDocumentFile(otherPath.c_str());
    ASSERT_NE(pOther, nullptr);
    EXPECT_EQ(m_pMainFrame->MDIGetActive(), FrameOf(pOther));

    // The same file under another spelling of its path.
    const std::string samePath = m_dir.path().toStdString() + "/./SONG.ZUZ";
    EXPECT_EQ(DocumentApp().OpenDocumentFile(samePath.c_str()), m_pDoc);
    EXPECT_EQ(OpenDocumentCount(), 2);
    EXPECT_EQ(m_pMainFrame->MDIGetActive(), FrameOf(m_pDoc));
    // Reading the file again would have put back the 1 from disk.
    EXPECT_EQ(m_pDoc->m_nValue, 2);   // not read again
}

TEST_F(OpenDocumentTest, SaveAsTakesTheChosenName)
{
    const std::string newPath = Path("copy.zuz");
    // The hook hands this path back as if the user had picked it in the dialog.
    m_dialogAnswers = {CString(newPath.c_str())};
    m_pDoc->OnFileSaveAs();
    ASSERT_EQ(m_dialogs.size(), 1u);
    // A full path is proposed as it is.
    EXPECT_EQ(m_dialogs[0].strStartPath, m_strPath.c_str());
    EXPECT_EQ(m_dialogs[0].strFilter, "ZUZ Files (*.zuz)");
    EXPECT_FALSE(m_dialogs[0].bOpenFileDialog);
    EXPECT_EQ(ReadFile(newPath), NewBytes());
    // The document moves to the new file and leaves the old one with its old content.
    EXPECT_EQ(ReadFile(m_strPath), m_strOldBytes);
    EXPECT_EQ(m_pDoc->GetPathName(), newPath.c_str());
    EXPECT_EQ(m_pDoc->GetTitle(), "copy");
    EXPECT_FALSE(m_pDoc->IsModified());
}

TEST_F(OpenDocumentTest, CancelledSaveAsSavesNothing)
{
    // An empty string makes the hook return no file, which stands for a cancelled dialog.
    m_dialogAnswers = {CString()};
    EXPECT_FALSE(m_pDoc->DoSave(nullptr));
    // Compares the whole folder, so a temporary file left behind would show up as well.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"song.zuz"});
    EXPECT_EQ(m_pDoc->GetPathName(), m_strPath.c_str());
    EXPECT_TRUE(m_pDoc->IsModified());
}

TEST_F(OpenDocumentTest, SavingAReadOnlyOrVanishedFileAsksForAName)
{
    // Without write permission the save does not try the file but asks for another name.
    ASSERT_EQ(::chmod(m_strPath.c_str(), 0444), 0);
    // Cancelled: the document keeps its path.
    m_dialogAnswers = {CString()};
    EXPECT_FALSE(m_pDoc->DoFileSave());
    ASSERT_EQ(m_dialogs.size(), 1u);
    // Here the proposal is the file's name in the documents folder, unlike Save As, which proposes
    // the current full path.
    EXPECT_EQ(m_dialogs[0].strStartPath, (DocumentsFolder() + "/song.zuz").c_str());
    EXPECT_EQ(m_pDoc->GetPathName(), m_strPath.c_str());
    EXPECT_EQ(ReadFile(m_strPath), m_strOldBytes);

    ASSERT_EQ(::chmod(m_strPath.c_str(), 0644), 0);
    // The document's path now names no file, and that too leads to the dialog instead of silently
    // creating the file again.
    std::filesystem::remove(m_strPath);
    const std::string newPath = Path("rescued.zuz");
    m_dialogAnswers = {CString(newPath.c_str())};
    EXPECT_TRUE(m_pDoc->DoFileSave());
    EXPECT_EQ(m_pDoc->GetPathName(), newPath.c_str());
    EXPECT_EQ(ReadFile(newPath), NewBytes());
}

TEST_F(OpenDocumentTest, AFailedSaveLeavesTheFileAndReports)
{
    struct Case {
        const char* label;
        // Runs from CTestDoc::Serialize through m_onStore, after the content went into the archive
        // but before the save is complete.
        std::function<void(const std::string& strFolder, const std::string& strTarget)> sabotage;
        QString message;
    };
    // Both throwing cases break off the save while the document is being written; takeTheMirror
    // lets the writing finish and makes the final replacement fail.
    const auto throwDiskFull = [](const std::string&, const std::string&) {
        AfxThrowFileException(CFileException::diskFull);
    };
    const auto throwInvalidArgument = [](const std::string&, const std::string&) { AfxThrowInvalidArgument(); };
    // The written file vanishes before it replaces the target.
    const auto takeTheMirror = [](const std::string& strFolder, const std::string&) {
        for (const auto& entry : std::filesystem::directory_iterator(strFolder)) {
            // rfind with position 0 tests whether the name starts with "MFC", the prefix of the
            // temporary file written next to the target.
            if (entry.path().filename().native().rfind("MFC", 0) == 0)
                std::filesystem::remove(entry.path());
        }
    };
    // A file exception brings its own text. The invalid argument has none to show, so the general
    // message with the document's title appears.
    const Case cases[] = {
        {"disk full", throwDiskFull, "The disk is full"},
        {"invalid argument", throwInvalidArgument, "song could not be saved."},
        {"rename fails", takeTheMirror, "File was not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string folder = m_dir.path().toStdString();
        // Refers to this round's case and folder, so the callback is replaced in every round.
        m_pDoc->m_onStore = [&](CArchive&) { c.sabotage(folder, m_strPath); };
        m_boxes.clear();
        m_boxAnswers = {QMessageBox::Ok};
        EXPECT_FALSE(m_pDoc->DoFileSave());
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].strText, c.message);
        EXPECT_EQ(m_boxes[0].icon, QMessageBox::Warning);
        // The content goes to a temporary file first, so the target keeps its old bytes and the
        // folder holds no remains of the attempt.
        EXPECT_EQ(ReadFile(m_strPath), m_strOldBytes);
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"song.zuz"});
        EXPECT_TRUE(m_pDoc->IsModified());
        EXPECT_EQ(m_pDoc->GetPathName(), m_strPath.c_str());
    }
}

TEST_F(OpenDocumentTest, AFailedSaveAsKeepsTheFileTheUserChose)
{
    const std::string chosen = Path("keep.zuz");
    // An existing file picked in the dialog: opening it directly for writing would have emptied it
    // before the error struck.
    WriteFile(chosen, "the user's other file");
    m_pDoc->m_onStore = [](CArchive&) { AfxThrowFileException(CFileException::hardIO); };
    m_dialogAnswers = {CString(chosen.c_str())};
    m_boxAnswers = {QMessageBox::Ok};
    EXPECT_FALSE(m_pDoc->DoSave(nullptr));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText, "A hardware input/output error");
    EXPECT_EQ(ReadFile(chosen), "the user's other file");
    // The path changes only when the save succeeds, so the document still belongs to song.zuz.
    EXPECT_EQ(m_pDoc->GetPathName(), m_strPath.c_str());
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"keep.zuz", "song.zuz"}));
}

TEST_F(OpenDocumentTest, ATargetThatBecameAFolderStaysAsItIs)
{
    // The target is replaced by a non-empty folder while the document is
    // written, so the written file cannot take its place.
    const std::string inside = m_strPath + "/inside";
    // Runs during the save: the file is removed and a folder of the same name, holding one file,
    // takes its place.
    m_pDoc->m_onStore = [&](CArchive&) {
        std::filesystem::remove(m_strPath);
        std::filesystem::create_directory(m_strPath);
        WriteFile(inside, "kept");
    };
    m_boxAnswers = {QMessageBox::Ok};
    EXPECT_FALSE(m_pDoc->DoFileSave());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_FALSE(m_boxes[0].strText.isEmpty());
    EXPECT_EQ(ReadFile(inside), "kept");
    // The one name left is now the folder; the temporary file has been cleaned up.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"song.zuz"});

    // Saving onto the folder again fails before anything is written.
    m_pDoc->m_onStore = nullptr;
    m_boxes.clear();
    m_boxAnswers = {QMessageBox::Ok};
    // DoSave with a null name asks for one, so the folder's path is supplied as the answer.
    m_dialogAnswers = {CString(m_strPath.c_str())};
    EXPECT_FALSE(m_pDoc->DoSave(nullptr));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText, "Access denied");
    EXPECT_EQ(ReadFile(inside), "kept");
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"song.zuz"});
}

TEST_F(OpenDocumentTest, TheSaveCommandReachesTheActiveDocument)
{
    TVQtActionManager* pManager = TVQtActionManager::Instance();
    TVQtAction* pSave = pManager->FindAction(ID_FILE_SAVE);
    ASSERT_NE(pSave, nullptr);
    // Requests the update and then carries it out at once, so the test need not wait for the event
    // loop.
    pManager->UpdateAllActions();
    pManager->FlushActionUpdates();
    EXPECT_TRUE(pSave->isEnabled());
    // The document has a path and a writable file, so the save runs without a dialog; one would
    // fail the test, as no answer is queued.
    pSave->trigger();
    EXPECT_EQ(ReadFile(m_strPath), NewBytes());
    EXPECT_FALSE(m_pDoc->IsModified());

    // Close: the document goes and its commands are disabled.
    pManager->FindAction(ID_FILE_CLOSE)->trigger();
    FlushDeletions();
    // UpdateAllActions is not called again, so the new state has to be requested by the command or
    // by the closing itself.
    pManager->FlushActionUpdates();
    EXPECT_EQ(OpenDocumentCount(), 0);
    EXPECT_FALSE(pSave->isEnabled());
    EXPECT_FALSE(pManager->FindAction(ID_FILE_SAVE_AS)->isEnabled());
    // Exit does not depend on an open document and stays enabled.
    EXPECT_TRUE(pManager->FindAction(ID_APP_EXIT)->isEnabled());
}

TEST_F(OpenDocumentTest, CommandsGoFromTheFramesThroughTheViewToTheDocument)
{
    CMDIChildWnd* pFrame = FrameOf(m_pDoc);
    // Starts at the main frame, which passes the command on to the active child, its view and then
    // the document.
    EXPECT_TRUE(m_pMainFrame->OnCmdMsg(ID_TEST_COMMAND, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(m_pDoc->m_nTestCommands, 1);
    // The view is noted in the thread state only while the command travels; the document copied it
    // during the call, and afterwards it is null again.
    EXPECT_EQ(m_pDoc->m_pRoutingView, pFrame->GetActiveView());
    EXPECT_EQ(AfxGetThreadState()->m_pRoutingView, nullptr);
    EXPECT_EQ(AfxGetThreadState()->m_pRoutingFrame, nullptr);
    // Nobody takes it: not the document, its template or the application.
    EXPECT_FALSE(pFrame->OnCmdMsg(ID_TEST_COMMAND + 1, CN_COMMAND, nullptr, nullptr));
}

TEST_F(OpenDocumentTest, FramesOfOneDocumentAreNumbered)
{
    CMDIChildWnd* pFirst = FrameOf(m_pDoc);
    CFrameWnd* pSecond = m_pTemplate->CreateNewFrame(m_pDoc, pFirst);
    ASSERT_NE(pSecond, nullptr);
    // Completes the second frame, after which both frames carry a number.
    m_pTemplate->InitialUpdateFrame(pSecond, m_pDoc);
    EXPECT_EQ(pFirst->m_nWindow, 1);
    EXPECT_EQ(pSecond->m_nWindow, 2);
    EXPECT_EQ(SubWindowTitle(pFirst), "song:1");
    EXPECT_EQ(SubWindowTitle(pSecond), "song:2");

    // Another frame still shows the changes, so the second one closes
    // without asking.
    pSecond->m_hWnd->close();
    FlushDeletions();
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(OpenDocumentCount(), 1);
    // With one frame left the number returns to 0 and the ":1" suffix disappears.
    EXPECT_EQ(pFirst->m_nWindow, 0);
    EXPECT_EQ(SubWindowTitle(pFirst), "song");
    EXPECT_EQ(m_pMainFrame->GetMDIArea()->subWindowList().size(), 1);

    m_pDoc->SetTitle("renamed");
    EXPECT_EQ(SubWindowTitle(pFirst), "renamed");
}

// Documents built in the test, with views outside frames.
TEST_F(DocumentTest, TheLastViewTakesAnAutoDeleteDocumentAlong)
{
    // Created with a bare new because the document deletes itself when its last view leaves. The
    // views stay with the test.
    auto* pDoc = new CTestDoc;
    auto pFirst = std::make_unique<CTestView>();
    auto pSecond = std::make_unique<CTestView>();
    pDoc->AddView(pFirst.get());
    pDoc->AddView(pSecond.get());
    EXPECT_EQ(pFirst->GetDocument(), pDoc);

    // The sender is skipped, as it already shows its own change; only the second view receives the
    // hint 7.
    pDoc->UpdateAllViews(pFirst.get(), 7);
    EXPECT_TRUE(pFirst->m_updateHints.empty());
    EXPECT_EQ(pSecond->m_updateHints, std::vector<LPARAM>{7});

    pDoc->RemoveView(pFirst.get());
    EXPECT_EQ(pFirst->GetDocument(), nullptr);
    EXPECT_EQ(CTestDoc::s_nLiveDocuments, 1);
    // Deletes the document, so only the static counter may be looked at afterwards.
    pDoc->RemoveView(pSecond.get());
    EXPECT_EQ(CTestDoc::s_nLiveDocuments, 0);
}

TEST_F(DocumentTest, ADocumentWithoutAutoDeleteOutlivesItsViews)
{
    auto pDoc = std::make_unique<CTestDoc>();
    // The unique_ptr owns the document. With auto-delete left on, the departing view would delete
    // it too.
    pDoc->m_bAutoDelete = FALSE;
    {
        CTestView view;
        pDoc->AddView(&view);
    }   // the view leaves its document as it goes
    EXPECT_EQ(pDoc->GetFirstViewPosition(), nullptr);
    EXPECT_EQ(CTestDoc::s_nLiveDocuments, 1);

    CTestView view;
    pDoc->AddView(&view);
    // The document goes first this time and has to clear the view's pointer to it.
    pDoc.reset();
    EXPECT_EQ(view.GetDocument(), nullptr);
}

TEST_F(DocumentTest, AnUnchangedDocumentIsNotAskedAbout)
{
    CTestDoc doc;
    // A document on the stack must not delete itself.
    doc.m_bAutoDelete = FALSE;
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(DocumentTest, AnUntitledDocumentIsAskedAboutAsUntitled)
{
    CTestDoc doc;
    doc.m_bAutoDelete = FALSE;
    // No title was ever set, so the prompt fills in "untitled".
    doc.SetModifiedFlag();
    m_boxAnswers = {QMessageBox::No};
    EXPECT_TRUE(doc.SaveModified());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText, "Save changes to untitled?");
}

TEST_F(DocumentTest, SaveAsOfAnUntitledDocumentProposesItsTitle)
{
    struct Case {
        const char* docStrings;
        const char* title;
        const char* proposed;
    };
    // The title is cut at the first character unfit for a file name, so "Etude: take 2" becomes
    // "Etude". Then the first extension of the list is added: ".mid;.midi;.rmi" gives "Take.mid".
    // Without an extension the name stays bare, as in "Notes".
    const Case cases[] = {
        {"\nZUZ\nZUZ\nZUZ Files (*.zuz)\n.zuz", "Etude: take 2", "Etude.zuz"},
        {"\nMid\nMid\nMIDI (*.mid;*.rmi)\n.mid;.midi;.rmi", "Take/2", "Take.mid"},
        {"\nPlain\nPlain", "Notes\\draft", "Notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto* pTemplate = new CMultiDocTemplate(999, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CMDIChildWnd),
                                                RUNTIME_CLASS(CTestView));
        // Resource 999 supplies no strings, so they are set directly. The fields are separated by
        // line breaks, with the filter fourth and the extensions fifth.
        pTemplate->m_strDocStrings = c.docStrings;
        DocumentApp().AddDocTemplate(pTemplate);
        CDocument* pDoc = pTemplate->OpenDocumentFile(nullptr);
        ASSERT_NE(pDoc, nullptr);
        pDoc->SetTitle(c.title);
        const std::string path = Path(c.proposed);
        m_dialogs.clear();
        // The answer points into the test's own folder, so nothing is written to the user's
        // documents folder that the dialog proposes.
        m_dialogAnswers = {CString(path.c_str())};
        EXPECT_TRUE(pDoc->DoSave(nullptr));
        ASSERT_EQ(m_dialogs.size(), 1u);
        EXPECT_EQ(m_dialogs[0].strCaption, "");
        EXPECT_EQ(m_dialogs[0].strStartPath, (DocumentsFolder() + "/" + c.proposed).c_str());
        EXPECT_EQ(pDoc->GetPathName(), path.c_str());
        EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    }
}

TEST_F(DocumentTest, SetPathNameTakesTheFullPathAndItsTitle)
{
    CTestDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.m_bEmbedded = TRUE;
    const QString strOldCurrent = QDir::currentPath();
    // A relative path is resolved against the current folder. That setting is shared by the whole
    // process, so it is put back right after the call.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    doc.SetPathName("scores/../Nocturne.op9.zuz", FALSE);
    QDir::setCurrent(strOldCurrent);
    // "scores/.." cancels out although no folder of that name was made.
    EXPECT_EQ(doc.GetPathName(), Path("Nocturne.op9.zuz").c_str());
    // Only the last suffix counts as the extension, so ".op9" stays in the title.
    EXPECT_EQ(doc.GetTitle(), "Nocturne.op9");
    EXPECT_FALSE(doc.m_bEmbedded);

    // No exception leaves -1 here, which then fails the comparison below.
    int nCause = -1;
    TRY
    {
        doc.SetPathName(std::string(300, 'a').c_str(), FALSE);
    }
    CATCH(CFileException, e)
    {
        nCause = e->m_cause;
    }
    END_CATCH
    EXPECT_EQ(nCause, CFileException::badPath);
    // The refused path, 300 characters long, must not replace the earlier one.
    EXPECT_EQ(doc.GetPathName(), Path("Nocturne.op9.zuz").c_str());
}

} // namespace
} // namespace tv
