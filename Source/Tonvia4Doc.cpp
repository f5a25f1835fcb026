#include "Tonvia4Doc.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/View.h"
#include "Score/Score.h"
#include "Tonvia4.h"
#include "UI/ChildFrame.h"
#include "Undo/OperationManager.h"

#include <QLocale>

namespace tv {
namespace {

// Clears the ready flag for a scope and restores what it was on every exit.
class CNotReadyScope {
public:
    explicit CNotReadyScope(BYTE& bReady) : m_bReady(bReady), m_bPrevious(bReady) { m_bReady = 0; }
    ~CNotReadyScope() { m_bReady = m_bPrevious; }
    CNotReadyScope(const CNotReadyScope&) = delete;
    CNotReadyScope& operator=(const CNotReadyScope&) = delete;

private:
    BYTE& m_bReady;
    BYTE m_bPrevious;
};

// The text after the last '.', lower-cased.
QString ExtensionOf(LPCSTR lpszPathName)
{
    const QString strPath = QString::fromUtf8(lpszPathName);
    const int nDot = strPath.lastIndexOf('.');
    return nDot < 0 ? QString() : QLocale().toLower(strPath.mid(nDot + 1));
}

} // namespace

IMPLEMENT_DYNCREATE(CTonvia4Doc, CDocument)

CTonvia4Doc::CTonvia4Doc()
    : m_history(this)
    , m_pSelf(this, [](CTonvia4Doc*) {})
{
    // The document's own settings travel in its files; they are not stored.
    CreateVisibleSet(false);
    CreateInternalSet(false);
    m_autosave.SetDocument(this);
}

CTonvia4Doc::~CTonvia4Doc()
{
    m_pScore.reset();
    m_pOperationManager.reset();
    m_pSelf.reset();
}

BOOL CTonvia4Doc::OnNewDocument()
{
    const CNotReadyScope notReady(m_bReady);
    if (!CDocument::OnNewDocument())
        return FALSE;
    m_pOperationManager = std::make_unique<COperationManager>(this, &m_history, &m_counter);
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    if (pApp != nullptr && pApp->HasFlag(APP_FLAG_RECOVERY))
        return OpenRecoveredFile();
    // The other requests and the new-score dialog belong to subsystems that
    // are not in the program yet: no document is made for them.
    LOG(WARNING) << "A new score document cannot be made yet.";
    return FALSE;
}

BOOL CTonvia4Doc::OpenRecoveredFile()
{
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    CDocument* pRecovered = pApp->OpenDocumentFile(CAutosave::GetRecoveryPath());
    if (pRecovered != nullptr) {
        // Retrieved work is nobody's file: it must be saved under a new name.
        pRecovered->m_strPathName.Empty();
        if (CDocTemplate* pTemplate = pRecovered->GetDocTemplate())
            pTemplate->SetDefaultTitle(pRecovered);
        pRecovered->SetModifiedFlag(TRUE);
        pApp->ClearFlag(APP_FLAG_RECOVERY);
    } else {
        CAutosave::PostRecoverAutosavedFiles();
    }
    // This empty document only carried the request; the opened one replaces it.
    return FALSE;
}

BOOL CTonvia4Doc::OnOpenDocument(LPCSTR lpszPathName)
{
    const CNotReadyScope notReady(m_bReady);
    if (!CDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    if (pApp != nullptr && pApp->HasFlag(APP_FLAG_RECOVERY))
        m_bRecovered = 1;
    const QString strExtension = ExtensionOf(lpszPathName);
    if (strExtension == "zuz")
        return OpenZuz(lpszPathName);
    if (strExtension == "mid" || strExtension == "midi" || strExtension == "rmi" || strExtension == "xml")
        LOG(WARNING) << "No reader for " << lpszPathName << " yet.";
    return FALSE;
}

BOOL CTonvia4Doc::OpenZuz(LPCSTR lpszPathName)
{
    CreateScore();
    CZuzReader reader(lpszPathName, this);
    if (!reader.LoadFile()) {
        LOG(WARNING) << "Cannot read " << lpszPathName;
        return FALSE;
    }
    if (!m_pScore->LoadZuz(this, reader))
        return FALSE;
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    if (pApp != nullptr) {
        pApp->SetString(PROPERTY_LAST_FILE, lpszPathName);
        pApp->SetModeForView(VIEW_KIND_SCORE, false);
        pApp->SetString(PROPERTY_LAST_SCORE_FOLDER, PathGetDirectory(lpszPathName, TRUE));
    }
    return TRUE;
}

void CTonvia4Doc::CreateScore()
{
    m_pScore = std::make_unique<CScore>();
    m_pScore->SetDocument(this);
    m_pOperationManager = std::make_unique<COperationManager>(this, &m_history, &m_counter);
}

bool CTonvia4Doc::WriteAutosaveFile(const CString& strPath)
{
    if (!m_pScore)
        return false;
    CZuzWriter writer(strPath);
    return m_pScore->Write(writer, FALSE) && writer.SaveToFile();
}

void CTonvia4Doc::SetFrameTitleSuffix(CView* pView, const CString& strText)
{
    if (pView == nullptr || strText.IsEmpty())
        return;
    if (auto* pFrame = dynamic_cast<CChildFrame*>(pView->GetParentFrame())) {
        pFrame->SetTitleSuffix(" : " + strText);
        pFrame->OnUpdateFrameTitle(TRUE);
    }
}

void CTonvia4Doc::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == 1)
        m_autosave.OnTick();
}

BOOL CTonvia4Doc::HasOwnScore() const
{
    return m_pScore != nullptr && m_pScore->GetDocument() == this;
}

bool CTonvia4Doc::IsBusy() const
{
    const CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    return m_bBusy != 0 || (pApp != nullptr && pApp->IsBusy());
}

CScorePathRoot* CTonvia4Doc::GetScorePathRoot()
{
    return m_pScore.get();
}

void CTonvia4Doc::SetModifiedFlag(BOOL bModified)
{
    CDocument::SetModifiedFlag(bModified);
}

void CTonvia4Doc::OnAutosaveEdit()
{
    if (m_pScore)
        m_autosave.OnEdit();
}

} // namespace tv
