#pragma once
// A small document class with its view, a main frame with an MDI area, and a
// fixture that answers message boxes and file dialogs, for the document,
// template and manager tests.

#include "Mac/MacMFC/Document/Document.h"
#include "Mac/MacMFC/MDIFrameWnd.h"
#include "Mac/MacMFC/View.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>


namespace tv {

class CMultiDocTemplate;

// The command that test documents handle themselves.
constexpr UINT ID_TEST_COMMAND = 32900;

// A document of a number and a text, written through the archive after a
// four-byte mark.
class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)
public:
    CTestDoc();
    ~CTestDoc() override;

    void Serialize(CArchive& ar) override;
    void DeleteContents() override;
    void OnIdle() override;
    // Counts, and records the view the command came through.
    void OnTestCommand();

    LONG m_nValue = 0;
    CString m_strText;
    // Runs while the document is stored, after its data: a test makes the
    // save fail here.
    std::function<void(CArchive&)> m_onStore;
    int m_nSerializeCalls = 0;
    int m_nIdleCalls = 0;
    int m_nTestCommands = 0;
    CView* m_pRoutingView = nullptr;
    BOOL m_bModifiedWhileLoading = FALSE;

    static int s_nLiveDocuments;

    DECLARE_MESSAGE_MAP()
};

// A view that, inside a document frame, gets a widget of its own.
class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)
public:
    CTestView();
    ~CTestView() override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;

    std::vector<LPARAM> m_updateHints;
    std::vector<BOOL> m_activations;   // the activate flag of each OnActivateView

    static int s_nLiveViews;
};

// The main window: a top-level widget filled by the MDI area.
class CTestMainFrame : public CMDIFrameWnd {
public:
    CTestMainFrame();
    ~CTestMainFrame() override;

    QMdiArea* GetMDIArea() override { return m_pArea; }

    std::unique_ptr<QWidget> m_pWindow;
    QMdiArea* m_pArea;
};

// The test application as the documents' application, with a shown main
// frame, a temporary folder, and hooks that answer message boxes and file
// dialogs from queues (an unexpected box or dialog fails the test and is
// cancelled).
class DocumentTest : public ::testing::Test {
protected:
    struct MessageBoxRecord {
        QString strText;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    struct FileDialogRecord {
        CString strCaption;
        CString strStartPath;
        CString strFilter;
        BOOL bOpenFileDialog;
    };

    void SetUp() override;
    void TearDown() override;

    // The ZUZ template (string 129) of test documents, framed and viewed;
    // the application's manager owns it.
    CMultiDocTemplate* AddZuzTemplate();
    // A path in the temporary folder.
    std::string Path(const std::string& strName) const;
    static std::string ReadFile(const std::string& strPath);
    static void WriteFile(const std::string& strPath, const std::string& strBytes);
    // A file of a test document with these values, written without the
    // document classes.
    static void WriteDocumentFile(const std::string& strPath, LONG nValue, const std::string& strText);
    // The names in the temporary folder.
    std::vector<std::string> FolderNames() const;
    // Runs the deletions the event loop owes.
    static void FlushDeletions();
    int OpenDocumentCount() const;

    std::unique_ptr<CTestMainFrame> m_pMainFrame;
    QTemporaryDir m_dir;
    std::deque<QMessageBox::StandardButton> m_boxAnswers;
    std::vector<MessageBoxRecord> m_boxes;
    std::deque<CString> m_dialogAnswers;
    std::vector<FileDialogRecord> m_dialogs;
};

} // namespace tv
