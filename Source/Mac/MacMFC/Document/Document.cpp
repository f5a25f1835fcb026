/*
 * Loads, saves and closes a document and keeps its views and frame numbers in step. The save
 * commands settle the name in DoFileSave and DoSave, OnSaveDocument writes the file, and only then
 * is a new path taken over. Loading and saving both run Serialize over an archive, and a failure
 * there ends in a report and a FALSE result. The view list drives the document's life: a change to
 * it renumbers the frames, and an auto-delete document closes and deletes itself when the last
 * view leaves. Closing does not ask about unsaved changes, so SaveModified has to come first.
 */
#include "Mac/MacMFC/Document/Document.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Exception.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/IO/Archive.h"
#include "Mac/MacMFC/IO/MirrorFile.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApp.h"

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace tv {

namespace {

// Open flags beyond CFile's: sharing modes, which the files here ignore.
constexpr UINT kShareExclusive = 0x0010;
constexpr UINT kShareDenyWrite = 0x0020;
constexpr UINT kOpenForReading = CFile::modeRead | kShareDenyWrite;
constexpr UINT kOpenForSaving = CFile::modeCreate | CFile::modeReadWrite | kShareExclusive;
// The flags of the save dialog: read-only box hidden, the folder must exist.
constexpr DWORD kSaveDialogFlags = 0x804;
constexpr UINT kErrorMessageSize = 256;

// The path without its extension and folders.
CString FileTitleOf(const char* lpszPathName)
{
    // The first call has no buffer and only asks for the size, which includes the terminating NUL.
    const UINT nSize = AfxGetFileTitle(lpszPathName, nullptr, 0);
    std::vector<char> title(nSize);
    AfxGetFileTitle(lpszPathName, title.data(), nSize);
    return CString(title.data());
}

} // namespace

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::~CDocument()
{
    // The views outlive the document, so their back pointers are cleared. RemoveView would not do
    // here: it calls OnChangedViewList, which could close and delete the document a second time.
    while (!m_viewList.IsEmpty())
        static_cast<CView*>(m_viewList.RemoveHead())->m_pDocument = nullptr;
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    UpdateFrameCounts();
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU)
{
    char szFullPath[MAX_PATH];
    // The buffer holds MAX_PATH characters with the terminator, so a path of that length is
    // already too long. The exception leaves before any member changes, so the old path and title
    // stay.
    if (lpszPathName == nullptr || std::strlen(lpszPathName) >= MAX_PATH || !AfxFullPath(szFullPath, lpszPathName))
        AfxThrowFileException(CFileException::badPath);
    m_strPathName = szFullPath;
    m_bEmbedded = FALSE;
    SetTitle(FileTitleOf(m_strPathName));
    if (bAddToMRU) {
        if (CWinApp* pApp = AfxGetApp())
            pApp->AddToRecentFileList(m_strPathName);
    }
}

BOOL CDocument::IsModified()
{
    return m_bModified;
}

void CDocument::SetModifiedFlag(BOOL bModified)
{
    m_bModified = bModified;
}

POSITION CDocument::GetFirstViewPosition() const
{
    return m_viewList.GetHeadPosition();
}

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    // Accepts the null position of an empty view list, which lets callers ask for the first view
    // without checking.
    if (rPosition == nullptr)
        return nullptr;
    return static_cast<CView*>(m_viewList.GetNext(rPosition));
}

void CDocument::OnChangedViewList()
{
    if (m_viewList.IsEmpty() && m_bAutoDelete) {
        // OnCloseDocument deletes this document, so nothing may touch a member afterwards.
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::DeleteContents()
{
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName)
{
    CFileException fileException;
    CFile* pFile = GetFile(lpszPathName, kOpenForReading, &fileException);
    if (pFile == nullptr) {
        ReportSaveLoadFailure(lpszPathName, &fileException, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        return FALSE;
    }

    // The contents are dropped only after the file has been opened, so the document keeps them
    // when the file cannot be opened.
    DeleteContents();
    SetModifiedFlag(TRUE);   // dirty while it is being read

    // bNoFlushOnDelete keeps the archive's destructor away from the file, which has been released
    // by then.
    CArchive loadArchive(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
    loadArchive.m_pDocument = this;
    loadArchive.m_strFileName = lpszPathName;
    bool bLoaded = false;
    // The exchange clears pFile before ReleaseFile runs, so a file that is already being released
    // is not aborted a second time. The contents go as well, as they may be half read.
    const auto fail = [&](CException* e) {
        if (pFile != nullptr)
            ReleaseFile(std::exchange(pFile, nullptr), TRUE);
        DeleteContents();
        ReportSaveLoadFailure(lpszPathName, e, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
    };
    // TRY and CATCH handle the CException family; a thrown HRESULT needs the outer handler and is
    // reported without an exception record. A file of length 0 skips Serialize and leaves the
    // document empty but loaded.
    try {
        TRY
        {
            if (pFile->GetLength() != 0)
                Serialize(loadArchive);
            loadArchive.Close();
            ReleaseFile(std::exchange(pFile, nullptr), FALSE);
            bLoaded = true;
        }
        CATCH(CException, e)
        {
            fail(e);
        }
        END_CATCH
    } catch (HRESULT) {
        fail(nullptr);
    }
    if (!bLoaded)
        return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR lpszPathName)
{
    CFileException fileException;
    CFile* pFile = GetFile(lpszPathName, kOpenForSaving, &fileException);
    if (pFile == nullptr) {
        ReportSaveLoadFailure(lpszPathName, &fileException, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
        return FALSE;
    }

    CArchive saveArchive(pFile, CArchive::store | CArchive::bNoFlushOnDelete);
    saveArchive.m_pDocument = this;
    saveArchive.m_strFileName = lpszPathName;
    bool bSaved = false;
    const auto fail = [&](CException* e) {
        // Abandoning the file leaves the target as it was.
        if (pFile != nullptr)
            ReleaseFile(std::exchange(pFile, nullptr), TRUE);
        ReportSaveLoadFailure(lpszPathName, e, TRUE, AFX_IDP_FAILED_TO_SAVE_DOC);
    };
    // Closing the archive and then the file is part of the save: bSaved is set only after both, so
    // an error while the last bytes are written still counts as a failure.
    try {
        TRY
        {
            Serialize(saveArchive);
            saveArchive.Close();
            ReleaseFile(std::exchange(pFile, nullptr), FALSE);
            bSaved = true;
        }
        CATCH(CException, e)
        {
            fail(e);
        }
        END_CATCH
    } catch (HRESULT) {
        fail(nullptr);
    }
    if (!bSaved)
        return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::OnCloseDocument()
{
    // Closing the frames must not delete the document under this loop.
    const BOOL bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    while (!m_viewList.IsEmpty()) {
        auto* pView = static_cast<CView*>(m_viewList.GetHead());
        if (CFrameWnd* pFrame = pView->GetParentFrame()) {
            PreCloseFrame(pFrame);
            pFrame->DestroyWindow();
        }
        // A view outside a frame, or one its frame did not take along, is
        // let go here, so that the loop ends.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == pView)
            RemoveView(pView);
    }
    m_bAutoDelete = bAutoDelete;
    DeleteContents();
    // This must stay last, and the caller may not use an auto-delete document after the call
    // either.
    if (m_bAutoDelete)
        delete this;
}

void CDocument::ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    if (e != nullptr && e->IsKindOf(RUNTIME_CLASS(CUserException)))
        return;   // the user has been told already

    UINT nIDP = nIDPDefault;
    UINT nHelpContext = nIDPDefault;
    CString strPrompt;
    if (e != nullptr && e->IsKindOf(RUNTIME_CLASS(CArchiveException))) {
        switch (static_cast<CArchiveException*>(e)->m_cause) {
        case CArchiveException::endOfFile:
        case CArchiveException::badIndex:
        case CArchiveException::badClass:
        case CArchiveException::badSchema:
            nIDP = AFX_IDP_FAILED_INVALID_FORMAT;
            break;
        default:
            break;
        }
    } else if (e != nullptr && e->IsKindOf(RUNTIME_CLASS(CFileException))) {
        auto* pFileException = static_cast<CFileException*>(e);
        if (pFileException->m_strFileName.IsEmpty())
            pFileException->m_strFileName = lpszPathName;
        // A record without a cause says nothing; its text would be "No error".
        char szMessage[kErrorMessageSize];
        if (pFileException->m_cause != CFileException::none
            && pFileException->GetErrorMessage(szMessage, kErrorMessageSize, &nHelpContext)) {
            strPrompt = szMessage;
        } else {
            // Used when the record gives no text. A denied save, for instance, picks the write
            // message, while a record without a cause keeps the default one.
            switch (pFileException->m_cause) {
            case CFileException::fileNotFound:
            case CFileException::badPath:
                nIDP = AFX_IDP_FAILED_INVALID_PATH;
                break;
            case CFileException::accessDenied:
                nIDP = bSaving ? AFX_IDP_FAILED_ACCESS_WRITE : AFX_IDP_FAILED_ACCESS_READ;
                break;
            case CFileException::diskFull:
                nIDP = AFX_IDP_FAILED_DISK_FULL;
                break;
            default:
                break;
            }
        }
    }
    if (strPrompt.IsEmpty())
        AfxFormatString1(strPrompt, nIDP, FileTitleOf(lpszPathName));
    AfxMessageBox(strPrompt, MB_ICONEXCLAMATION, nHelpContext);
}

CFile* CDocument::GetFile(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    auto pFile = std::make_unique<CMirrorFile>();
    // On failure the file object is deleted and the reason is left to pError; on success the
    // caller owns the file and gives it back through ReleaseFile.
    if (!pFile->Open(lpszFileName, nOpenFlags, pError))
        return nullptr;
    return pFile.release();
}

void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort)
{
    // Takes ownership at once, so the file object is deleted even when Close throws.
    const std::unique_ptr<CFile> pOwnedFile(pFile);
    if (pOwnedFile == nullptr)
        return;
    if (bAbort)
        pOwnedFile->Abort();
    else
        pOwnedFile->Close();
}

BOOL CDocument::CanCloseFrame(CFrameWnd*)
{
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        CFrameWnd* pFrame = GetNextView(pos)->GetParentFrame();
        // UpdateFrameCounts gives numbers above 0 only when it finds several frames. With frames 1
        // and 2 the first may close unasked; once its views are gone the other is renumbered to 0,
        // and closing that one goes through SaveModified.
        if (pFrame != nullptr && pFrame->m_nWindow > 0)
            return TRUE;   // another frame keeps showing the document
    }
    return SaveModified();
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString strName;
    if (!m_strPathName.IsEmpty())
        strName = FileTitleOf(m_strPathName);
    else
        strName = m_strTitle;
    if (strName.IsEmpty())
        strName.LoadString(AFX_IDS_UNTITLED);

    CString strPrompt;
    AfxFormatString1(strPrompt, AFX_IDP_ASK_TO_SAVE, strName);
    switch (AfxMessageBox(strPrompt, MB_YESNOCANCEL, AFX_IDP_ASK_TO_SAVE)) {
    case IDYES:
        return DoFileSave();
    case IDNO:
        return TRUE;
    default:
        // Cancel, or a box closed without an answer: the changes stay.
        return FALSE;
    }
}

void CDocument::PreCloseFrame(CFrameWnd*)
{
}

BOOL CDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace)
{
    CString strNewName(lpszPathName);
    if (strNewName.IsEmpty()) {
        strNewName = m_strPathName;
        if (bReplace && strNewName.IsEmpty()) {
            // Builds a name for an untitled document: "Plan: A" is cut at the colon to "Plan", and
            // with the extensions ".zuz;.old" the proposal is "Plan.zuz".
            strNewName = m_strTitle;
            const int nBadChar = strNewName.FindOneOf(":/\\");
            if (nBadChar >= 0)
                strNewName = strNewName.Left(nBadChar);
            CString strExtensions;
            if (m_pDocTemplate != nullptr && m_pDocTemplate->GetDocString(strExtensions, CDocTemplate::filterExt)
                && !strExtensions.IsEmpty()) {
                const int nSeparator = strExtensions.Find(';');
                strNewName += nSeparator >= 0 ? strExtensions.Left(nSeparator) : strExtensions;
            }
        }
        CWinApp* pApp = AfxGetApp();
        if (pApp == nullptr
            || !pApp->DoPromptFileName(strNewName, bReplace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                                       kSaveDialogFlags, FALSE, m_pDocTemplate))
            return FALSE;
    }

    BeginWaitCursor();
    const BOOL bSaved = OnSaveDocument(strNewName);
    EndWaitCursor();
    // A failed save has left any file under the name as it was, so there is
    // nothing to clean up: the name may be a file the user chose to replace.
    if (!bSaved)
        return FALSE;
    // Saving a copy leaves the document's own path and title as they are.
    if (bReplace)
        SetPathName(strNewName);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    // A missing file gives INVALID_FILE_ATTRIBUTES, which is 0xFFFFFFFF and so has the read-only
    // bit set; one test covers both cases.
    if (GetFileAttributesA(m_strPathName) & FILE_ATTRIBUTE_READONLY) {
        // Read-only or gone: the user picks a name, proposed from the file
        // name. The path stays the old one when no save happens.
        const CString strOldPathName = m_strPathName;
        // DoSave proposes m_strPathName, so it is cut for the time of the call: "/old/plan.zuz"
        // has its last slash at 4 and leaves "plan.zuz". A successful save then sets the full new
        // path.
        const int nSlash = m_strPathName.ReverseFind('/');
        if (nSlash >= 0)
            m_strPathName = m_strPathName.Mid(nSlash + 1);
        if (!DoSave(nullptr)) {
            m_strPathName = strOldPathName;
            return FALSE;
        }
        return TRUE;
    }
    return DoSave(m_strPathName);
}

void CDocument::UpdateFrameCounts()
{
    // The frames of the visible views, each counted once.
    const auto visibleFrame = [](CView* pView) -> CFrameWnd* {
        return pView->IsWindowVisible() ? pView->GetParentFrame() : nullptr;
    };
    // Three passes in the same order: the first marks the frames with -1, the second numbers each
    // marked frame once, the third updates the titles. Views in frames A, B, A give A 1 and B 2;
    // the third view finds iFrame at 3 and is skipped.
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        if (CFrameWnd* pFrame = visibleFrame(GetNextView(pos)))
            pFrame->m_nWindow = -1;
    }
    int nFrames = 0;
    pos = GetFirstViewPosition();
    while (pos != nullptr) {
        CFrameWnd* pFrame = visibleFrame(GetNextView(pos));
        if (pFrame != nullptr && pFrame->m_nWindow == -1)
            pFrame->m_nWindow = ++nFrames;
    }
    int iFrame = 1;
    pos = GetFirstViewPosition();
    while (pos != nullptr) {
        CFrameWnd* pFrame = visibleFrame(GetNextView(pos));
        if (pFrame != nullptr && pFrame->m_nWindow == iFrame) {
            if (nFrames == 1)
                pFrame->m_nWindow = 0;
            pFrame->OnUpdateFrameTitle(TRUE);
            ++iFrame;
        }
    }
}

void CDocument::OnIdle()
{
}

void CDocument::OnFileClose()
{
    if (SaveModified())
        OnCloseDocument();
}

void CDocument::OnFileSave()
{
    DoFileSave();
}

void CDocument::OnFileSaveAs()
{
    DoSave(nullptr);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::AddView(CView* pView)
{
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    POSITION pos = m_viewList.Find(pView);
    if (pos == nullptr)
        return;
    m_viewList.RemoveAt(pos);
    pView->m_pDocument = nullptr;
    // This must come last: when that was the final view of an auto-delete document, the document
    // no longer exists afterwards.
    OnChangedViewList();
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        CView* pView = GetNextView(pos);
        // With a null sender every view is updated.
        if (pView != pSender)
            pView->OnUpdate(pSender, lHint, pHint);
    }
}

void CDocument::RegisterCommands(TVQtActionManager& manager)
{
    // Each handler receives the document when the command runs, so the registration holds on to no
    // document.
    manager.RegisterCommand<CDocument>(kTargetDocument, ID_FILE_CLOSE, [](CDocument* pDoc) { pDoc->OnFileClose(); });
    manager.RegisterCommand<CDocument>(kTargetDocument, ID_FILE_SAVE, [](CDocument* pDoc) { pDoc->OnFileSave(); });
    manager.RegisterCommand<CDocument>(kTargetDocument, ID_FILE_SAVE_AS,
                                       [](CDocument* pDoc) { pDoc->OnFileSaveAs(); });
}

void CDocument::ReportSaveLoadFailure(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    // Loading and saving call this from their failure handlers, so an exception raised by the
    // report itself stops here and they still return FALSE.
    try {
        TRY
        {
            ReportSaveLoadException(lpszPathName, e, bSaving, nIDPDefault);
        }
        CATCH(CException, eReport)
        {
        }
        END_CATCH
    } catch (HRESULT) {
    }
}

} // namespace tv
