/*
 * Provides the document, view and main frame that the document tests work with, and the fixture
 * that surrounds them. SetUp creates the main window and installs hooks that record each message
 * box and file dialog and answer it from a queue; TearDown closes everything, then checks that the
 * queues are used up and that the counters of live documents and views are back at zero.
 * CTestDoc::Serialize and WriteDocumentFile produce the same byte layout separately, so a change
 * to one needs the same change in the other.
 */
#include "DocumentTestSupport.h"

#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Document/MultiDocTemplate.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/IO/Archive.h"
#include "Mac/MacMFC/IO/File.h"
#include "Mac/MacMFC/MDIChildWnd.h"
#include "Mac/MacMFC/MdiArea.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "../../../TestWinApp.h"

#include <QCoreApplication>
#include <QFile>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>

namespace tv {

namespace {

// Stored with the low byte first: 0x434F4454 becomes 54 44 4F 43, which reads "TDOC".
constexpr DWORD kMark = 0x434F4454;       // "TDOC"
constexpr DWORD kUserMark = 0x52455355;   // "USER": a file whose reader tells the user itself

CTestWinApp& SupportApp()
{
    return *CTestWinApp::Get();
}

} // namespace

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
    ON_COMMAND(ID_TEST_COMMAND, OnTestCommand)
END_MESSAGE_MAP()

int CTestDoc::s_nLiveDocuments = 0;

CTestDoc::CTestDoc()
{
    ++s_nLiveDocuments;
}

CTestDoc::~CTestDoc()
{
    --s_nLiveDocuments;
}

void CTestDoc::Serialize(CArchive& ar)
{
    ++m_nSerializeCalls;
    if (ar.IsStoring()) {
        ar << kMark << m_nValue;
        // The length goes ahead of the characters because no terminator is written; the reader
        // relies on it.
        ar.WriteCount(static_cast<DWORD>(m_strText.GetLength()));
        ar.Write(m_strText.GetString(), static_cast<UINT>(m_strText.GetLength()));
        // Called after all content is in the archive, so a test can throw or change the folder
        // late in the save.
        if (m_onStore)
            m_onStore(ar);
        return;
    }
    // Copied here because the flag is cleared again after loading, when a test could no longer see
    // it.
    m_bModifiedWhileLoading = IsModified();
    DWORD nMark = 0;
    ar >> nMark;
    // Has to come before the check against kMark, which would reject this mark as a wrong format.
    if (nMark == kUserMark)
        AfxThrowUserException();
    if (nMark != kMark)
        AfxThrowArchiveException(CArchiveException::badClass);
    ar >> m_nValue;
    const DWORD nLength = ar.ReadCount();
    std::string text(nLength, '\0');
    // Read returns fewer bytes than asked for when the file ends early, so a count larger than the
    // remaining text is caught here.
    if (ar.Read(text.data(), nLength) != nLength)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    m_strText = CString(text.data(), static_cast<int>(nLength));
}

// Resets the content only; the call counters stay, so tests can still read them.
void CTestDoc::DeleteContents()
{
    m_nValue = 0;
    m_strText.Empty();
}

void CTestDoc::OnIdle()
{
    ++m_nIdleCalls;
}

void CTestDoc::OnTestCommand()
{
    ++m_nTestCommands;
    // Kept for the test, since the thread state holds the view only while the command is being
    // routed.
    m_pRoutingView = AfxGetThreadState()->m_pRoutingView;
}

IMPLEMENT_DYNCREATE(CTestView, CView)

int CTestView::s_nLiveViews = 0;

CTestView::CTestView()
{
    ++s_nLiveViews;
}

CTestView::~CTestView()
{
    --s_nLiveViews;
}

int CTestView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    auto* pFrame = dynamic_cast<CFrameWnd*>(m_pParent);
    auto* pSubWindow = pFrame != nullptr ? qobject_cast<QMdiSubWindow*>(pFrame->m_hWnd) : nullptr;
    // A widget is made only for a view inside an MDI child whose sub-window has a content widget.
    // That widget must already have a layout.
    if (pSubWindow != nullptr && pSubWindow->widget() != nullptr) {
        m_hWnd = new QWidget(pSubWindow->widget());
        pSubWindow->widget()->layout()->addWidget(m_hWnd);
        // Makes the view responsible for the widget created here.
        m_bOwnsWidget = TRUE;
        AttachWidget();
    }
    return CView::OnCreate(lpCreateStruct);
}

void CTestView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    m_activations.push_back(bActivate);
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CTestView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    // Noted before the base class acts, so the list shows the hints in the order they arrived.
    m_updateHints.push_back(lHint);
    CView::OnUpdate(pSender, lHint, pHint);
}

CTestMainFrame::CTestMainFrame()
    : m_pWindow(std::make_unique<QWidget>())
    , m_pArea(new TVQtMdiArea(m_pWindow.get()))
{
    // Placed by hand: a layout would ask the offscreen platform for size
    // hints it does not support, which it reports on every show.
    m_pWindow->resize(800, 600);
    m_pArea->setGeometry(0, 0, 800, 600);
    // The frame uses the widget but m_pWindow owns it; the MDI area is a child of that widget and
    // goes with it.
    m_hWnd = m_pWindow.get();
    AttachWidget();
    // FWS_ADDTOTITLE makes the frame add the active document's title to its own.
    m_dwFrameStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE;
    m_strTitle = "Tonvia 64";
}

CTestMainFrame::~CTestMainFrame()
{
    // The members are destroyed after this body, so the widget still exists while the frame lets
    // go of it.
    Detach();
}

void DocumentTest::SetUp()
{
    ASSERT_NE(CTestWinApp::Get(), nullptr);
    ASSERT_TRUE(m_dir.isValid());
    // As after start-up: templates made from now on belong to the manager.
    SupportApp().InitApplication();
    m_pMainFrame = std::make_unique<CTestMainFrame>();
    // The main window is registered in the module state and in the application; TearDown has to
    // clear both.
    AfxGetModuleState()->m_pMainWnd = m_pMainFrame.get();
    SupportApp().m_pMainWnd = m_pMainFrame.get();
    m_pMainFrame->m_pWindow->show();

    // Both hooks capture this fixture, so they must be removed before it goes away.
    SetMessageBoxHook([this](QMessageBox& box) {
        m_boxes.push_back({box.text(), box.icon(), box.standardButtons()});
        if (m_boxAnswers.empty()) {
            ADD_FAILURE() << "unexpected message box: " << box.text().toStdString();
            // Cancel lets the test run on to its end instead of waiting for a user.
            return static_cast<int>(QMessageBox::Cancel);
        }
        const QMessageBox::StandardButton answer = m_boxAnswers.front();
        m_boxAnswers.pop_front();
        return static_cast<int>(answer);
    });
    SetFileDialogHook([this](const FileDialogRequest& request) {
        m_dialogs.push_back({CString(request.strCaption), CString(request.strStartPath), CString(request.strFilter),
                             request.mode == FileDialogRequest::Mode::Open});
        FileDialogAnswer answer;
        if (m_dialogAnswers.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return answer;
        }
        // An empty entry adds no file, which the caller sees as a cancelled dialog.
        if (!m_dialogAnswers.front().IsEmpty())
            answer.files.append(m_dialogAnswers.front().ToQString());
        m_dialogAnswers.pop_front();
        return answer;
    });
}

void DocumentTest::TearDown()
{
    CTestWinApp& app = SupportApp();
    // Closes without asking to save, so modified documents need no queued answer. This comes
    // before the manager is dropped, since it owns the templates.
    app.CloseAllDocuments(FALSE);
    app.m_pDocManager.reset();
    AfxGetModuleState()->m_pMainWnd = nullptr;
    app.m_pMainWnd = nullptr;
    m_pMainFrame.reset();
    FlushDeletions();
    // Removed only after the flush, so a box shown during the closing is still caught as
    // unexpected.
    SetMessageBoxHook({});
    SetFileDialogHook({});
    EXPECT_TRUE(m_boxAnswers.empty()) << "a message box answer was not used";
    EXPECT_TRUE(m_dialogAnswers.empty()) << "a file dialog answer was not used";
    EXPECT_EQ(CTestDoc::s_nLiveDocuments, 0);
    EXPECT_EQ(CTestView::s_nLiveViews, 0);
}

CMultiDocTemplate* DocumentTest::AddZuzTemplate()
{
    auto* pTemplate =
        new CMultiDocTemplate(129, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CTestView));
    // Hands the template to the document manager, which TearDown resets; callers must not delete
    // it.
    SupportApp().AddDocTemplate(pTemplate);
    return pTemplate;
}

std::string DocumentTest::Path(const std::string& strName) const
{
    return m_dir.path().toStdString() + "/" + strName;
}

std::string DocumentTest::ReadFile(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    // A text no test writes, so a missing file cannot pass for an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll().toStdString();
}

void DocumentTest::WriteFile(const std::string& strPath, const std::string& strBytes)
{
    QFile file(QString::fromStdString(strPath));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(strBytes.data(), static_cast<qint64>(strBytes.size())), static_cast<qint64>(strBytes.size()));
}

void DocumentTest::WriteDocumentFile(const std::string& strPath, LONG nValue, const std::string& strText)
{
    CFile file(strPath.c_str(), CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&file, CArchive::store);
    ar << kMark << nValue;
    ar.WriteCount(static_cast<DWORD>(strText.size()));
    ar.Write(strText.data(), static_cast<UINT>(strText.size()));
    // The archive buffers its output, so it has to be closed before the file it writes to.
    ar.Close();
    file.Close();
}

std::vector<std::string> DocumentTest::FolderNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path().toStdString()))
        names.push_back(entry.path().filename().native());
    // The directory iterator promises no order, so the names are sorted for comparison with fixed
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

void DocumentTest::FlushDeletions()
{
    // Qt runs deferred deletions from its event loop; the tests deliver these events by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int DocumentTest::OpenDocumentCount() const
{
    CTestWinApp& app = SupportApp();
    // Gives 0 when there is no document manager, as after TearDown has reset it.
    return app.m_pDocManager ? app.m_pDocManager->GetOpenDocumentCount() : 0;
}

} // namespace tv
