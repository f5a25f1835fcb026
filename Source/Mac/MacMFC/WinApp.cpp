/*
 * Implements the application object on top of Qt: start-up and shutdown, idle work, message boxes,
 * the recent-file list and the user profile. The constructor makes the object the current
 * application and installs the event filter that posted tasks depend on; exit requests and files
 * opened by the system run as such tasks. Document calls go to m_pDocManager, which may not exist
 * yet: most then give a neutral answer, while AddDocTemplate and DoPromptFileName create it. The
 * recent-file commands do nothing until LoadStdProfileSettings has made the list, which
 * ExitInstance writes back. Profile calls share one precondition, HasProfile.
 */
#include "Mac/MacMFC/WinApp.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/FontDialog.h"
#include "Mac/MacMFC/GDI/Cursor.h"
#include "Mac/MacMFC/GlobalEventFilter.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Mac/MacMFC/MacPreferences.h"
#include "Mac/MacMFC/PrintDialog.h"
#include "Mac/MacMFC/RecentFileList.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/NotImplemented.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "Mac/MacMFC/WinApi/TimeFunctions.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Mac/MacMFC/Wnd.h"

#include <QFileInfo>
#include <QFileOpenEvent>
#include <QIcon>
#include <QStyle>
#include <QWidget>

#include <utility>

namespace tv {

namespace {

constexpr const char* kSettingsSection = "Settings";
constexpr const char* kPreviewPagesEntry = "PreviewPages";

// Tells ShowMessageBox which button sets get an icon when the caller chose none. Retry/Cancel and
// Abort/Retry/Ignore are not among them and stay without one.
bool TakesDefaultIcon(UINT nType)
{
    // The low four bits hold the button set, so other flags do not disturb the match: MB_YESNO |
    // MB_DEFBUTTON2 is 0x104, and 0x104 & 0xF is 4, MB_YESNO.
    switch (nType & 0xF) {
    case MB_OK:
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return true;
    default:
        return false;
    }
}

} // namespace

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(const char* lpszAppName, int& argc, char** argv)
    : QApplication(argc, argv)
    , m_pszAppName(lpszAppName)
    , m_pszRegistryKey(QCoreApplication::organizationName())
    , m_pszProfileName(lpszAppName)
    , m_pGlobalEventFilter(std::make_unique<GlobalEventFilter>())
{
    // Qt makes the thread that constructs the application its GUI thread.
    if (GetMainThreadId() == 0)
        RecordMainThreadId();
    AfxGetModuleState()->m_pCurrentWinApp = this;
    // timeGetTime counts from its first call: application start.
    timeGetTime();
    // Qt passes the events of objects in the main thread through a filter on the application
    // object before their receivers see them.
    installEventFilter(m_pGlobalEventFilter.get());
}

CWinApp::~CWinApp()
{
    // Reset here and not left to member destruction, which would come after the body: the manager
    // goes while this object is still the current application and the cursor cache still exists.
    m_pDocManager.reset();
    // Left by a static registration that no application adopted.
    delete std::exchange(CDocManager::pStaticList, nullptr);
    delete std::exchange(CDocManager::pStaticDocManager, nullptr);
    ReleaseCursorCache();
    AFX_MODULE_STATE* pState = AfxGetModuleState();
    // Cleared only when it still points here, so that another application object that has become
    // current keeps its place.
    if (pState->m_pCurrentWinApp == this)
        pState->m_pCurrentWinApp = nullptr;
}

CDocument* CWinApp::OpenDocumentFile(const char* lpszFileName)
{
    return m_pDocManager ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::AddToRecentFileList(const char* lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

BOOL CWinApp::InitApplication()
{
    if (CDocManager::pStaticDocManager != nullptr) {
        // The static manager holds no templates of its own: one that is not
        // adopted can go.
        std::unique_ptr<CDocManager> pStaticManager(std::exchange(CDocManager::pStaticDocManager, nullptr));
        // A manager already made, for instance by AddDocTemplate, wins; the static one is then
        // deleted at the end of this block.
        if (!m_pDocManager)
            m_pDocManager = std::move(pStaticManager);
    }
    // The null template stands for the statically registered ones, which the manager takes over.
    // Without a manager nobody can take them, so only the flag is cleared to end the registration.
    if (m_pDocManager)
        m_pDocManager->AddDocTemplate(nullptr);
    else
        CDocManager::bStaticInit = FALSE;
    LoadSysPolicies();
    return TRUE;
}

BOOL CWinApp::SaveAllModified()
{
    return m_pDocManager ? m_pDocManager->SaveAllModified() : TRUE;
}

int CWinApp::DoMessageBox(const char* lpszPrompt, UINT nType, UINT /*nIDPrompt*/)
{
    return ShowMessageBox(this, lpszPrompt, nType);
}

// Static with an explicit application so that it also works with none: DoMessageBox passes its own
// object, other callers may pass null.
int CWinApp::ShowMessageBox(const CWinApp* pApp, const char* lpszPrompt, UINT nType)
{
    HWND hWndParent = GetActiveWindow();
    // The main window is only the fallback when no window is active. Its handle may be one of the
    // special codes, which must not be used as a widget pointer; the box then has no parent.
    if (hWndParent == nullptr && pApp != nullptr && pApp->m_pMainWnd != nullptr
        && !IsSpecialHandle(pApp->m_pMainWnd->m_hWnd))
        hWndParent = pApp->m_pMainWnd->m_hWnd;

    // 0xF0 covers the icon bits. MB_YESNO (0x04) becomes 0x34 with the exclamation icon; MB_YESNO
    // | MB_ICONQUESTION (0x24) already has an icon and stays as it is.
    if ((nType & 0xF0) == 0 && TakesDefaultIcon(nType))
        nType |= MB_ICONEXCLAMATION;

    CString strCaption;
    if (pApp != nullptr) {
        strCaption = pApp->m_pszAppName;
    } else {
        // Without an application the module's file name serves as caption. The buffer starts
        // empty, so a call that writes nothing leaves an empty caption.
        char szModule[MAX_PATH] = "";
        GetModuleFileNameA(nullptr, szModule, MAX_PATH);
        strCaption = szModule;
    }
    return MessageBoxA(hWndParent, lpszPrompt, strCaption, nType);
}

void CWinApp::DoWaitCursor(int)
{
}

void CWinApp::WinHelp(DWORD_PTR, UINT)
{
}

BOOL CWinApp::OnDDECommand(LPSTR lpszCommand)
{
    return m_pDocManager ? m_pDocManager->OnDDECommand(lpszCommand) : FALSE;
}

void CWinApp::OnFilePrintSetup()
{
    const CPrintDialog dialog(TRUE, PD_NOPAGENUMS | PD_NOSELECTION | PD_USEDEVMODECOPIES | PD_HIDEPRINTTOFILE);
}

void CWinApp::OnAppExit()
{
    // Closing waits for the event loop, so the command that asked for it has returned before the
    // window goes. The main window is checked inside the task because it may have changed or gone
    // by then.
    PostTask([this] {
        if (m_pMainWnd != nullptr && !IsSpecialHandle(m_pMainWnd->m_hWnd))
            m_pMainWnd->m_hWnd->close();
    });
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (m_pRecentFileList)
        m_pRecentFileList->UpdateMenu(pCmdUI);
    else if (pCmdUI != nullptr)
        pCmdUI->Enable(FALSE);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    // The lower bound is tested before the subtraction, which is unsigned and would wrap for a
    // smaller id.
    if (!m_pRecentFileList || nID < ID_FILE_MRU_FILE1)
        return TRUE;
    // Zero-based position: id 57618 gives 57618 - 57616 = 2, the third entry. The id range can be
    // larger than the list, hence the check against its size.
    const int nIndex = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (nIndex >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[nIndex].IsEmpty())
        return TRUE;
    // A copy: opening may change the list.
    const CString strPath = (*m_pRecentFileList)[nIndex];
    // Only a file that has gone leaves the list: one that is there but did
    // not open (damaged, or open already) stays listed.
    if (OpenDocumentFile(strPath) == nullptr && !QFileInfo::exists(strPath.ToQString()))
        m_pRecentFileList->Remove(nIndex);
    return TRUE;
}

BOOL CWinApp::LoadSysPolicies()
{
    return TRUE;
}

void CWinApp::CloseModalCommonDialog()
{
    CloseRunningFontDialog();
}

BOOL CWinApp::InitInstance()
{
    // Installed by the base version, so an override that does not call it must install the filter
    // itself to receive files from the system.
    InstallFileOpenFilter();
    TV_NOT_IMPLEMENTED_WARN_SHORT();
    return TRUE;
}

void CWinApp::RemoveTaskFilter()
{
    // Only uninstalls the filter; the object lives on in m_pGlobalEventFilter. OnAppExit and the
    // file-open handler rely on posted tasks, so they have no effect after this.
    removeEventFilter(m_pGlobalEventFilter.get());
}

int CWinApp::Run()
{
    if (m_pMainWnd == nullptr)
        return FALSE;
    // The exit code of the event loop is dropped: TRUE only says that the loop has run.
    QApplication::exec();
    return TRUE;
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 1)
        CWinThread::OnIdle(lCount);
    if (lCount <= 0 && m_pDocManager) {
        POSITION pos = m_pDocManager->GetFirstDocTemplatePosition();
        // GetNextDocTemplate moves pos on through its reference parameter and so ends the loop.
        while (pos != nullptr)
            m_pDocManager->GetNextDocTemplate(pos)->OnIdle();
    }
    return lCount < 1;
}

int CWinApp::ExitInstance()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
    // A count of 0 is not written, so a value stored earlier stays in the profile. A missing entry
    // reads as 0 in LoadStdProfileSettings.
    if (m_nNumPreviewPages != 0 && HasProfile())
        WriteProfileInt(kSettingsSection, kPreviewPagesEntry, m_nNumPreviewPages);
    return 0;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    if (!m_pDocManager)
        m_pDocManager = std::make_unique<CDocManager>();
    m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const
{
    return m_pDocManager ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return m_pDocManager ? m_pDocManager->GetNextDocTemplate(pos) : nullptr;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    if (m_pDocManager)
        m_pDocManager->CloseAllDocuments(bEndSession);
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate)
{
    if (!m_pDocManager)
        m_pDocManager = std::make_unique<CDocManager>();
    return m_pDocManager->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

void CWinApp::RegisterCommands(TVQtActionManager& manager)
{
    manager.RegisterCommand<CWinApp>(kTargetApplication, ID_APP_EXIT, [](CWinApp* pApp) { pApp->OnAppExit(); });
    // Only the first id carries an update handler, which hands the menu item to the list's
    // UpdateMenu.
    manager.RegisterCommand<CWinApp>(
        kTargetApplication, ID_FILE_MRU_FILE1, [](CWinApp* pApp) { pApp->OnOpenRecentFile(ID_FILE_MRU_FILE1); },
        [](CWinApp* pApp, CCmdUI* pCmdUI) { pApp->OnUpdateRecentFileMenu(pCmdUI); });
    // The other 15 ids, 57617 to 57631, only open. Each lambda copies nID, since the loop variable
    // changes and is gone when the command runs.
    for (UINT nID = ID_FILE_MRU_FILE1 + 1; nID <= ID_FILE_MRU_LAST; ++nID)
        manager.RegisterCommand<CWinApp>(kTargetApplication, static_cast<int>(nID),
                                         [nID](CWinApp* pApp) { pApp->OnOpenRecentFile(nID); });
}

void CWinApp::InstallFileOpenFilter()
{
    if (m_pFileOpenFilter)
        return;
    m_pFileOpenFilter = std::make_unique<LambdaEventFilter>();
    // The path is copied out because the event does not outlive its delivery. The task calls the
    // virtual OpenDocumentFile, so a derived application's version is used. Returning true stops
    // further handling of the event.
    m_pFileOpenFilter->AddHandler(QEvent::FileOpen, [this](QObject*, QEvent* pEvent) {
        auto* pFileOpen = static_cast<QFileOpenEvent*>(pEvent);
        const CString strPath(pFileOpen->file());
        PostTask([this, strPath] { OpenDocumentFile(strPath); });
        pEvent->accept();
        return true;
    });
    installEventFilter(m_pFileOpenFilter.get());
}

void CWinApp::HideApplication()
{
    if (m_pMainWnd != nullptr && !IsSpecialHandle(m_pMainWnd->m_hWnd))
        HideWidget(m_pMainWnd->m_hWnd);
}

QIcon CWinApp::LoadStandardIcon(UINT nIconCode)
{
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxWarning;
    // The whole value is compared, so callers pass the icon bits alone: MB_ICONHAND | MB_OKCANCEL
    // (0x11) matches no case and gives the warning icon.
    switch (nIconCode) {
    case MB_ICONHAND:
        pixmap = QStyle::SP_MessageBoxCritical;
        break;
    case MB_ICONQUESTION:
        pixmap = QStyle::SP_MessageBoxQuestion;
        break;
    case MB_ICONASTERISK:
        pixmap = QStyle::SP_MessageBoxInformation;
        break;
    default:
        break;
    }
    return QApplication::style()->standardIcon(pixmap);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // With 0 a list that already exists is left alone; the preview-page count is read in either
    // case.
    if (nMaxMRU != 0) {
        m_pRecentFileList = std::make_unique<CRecentFileList>(0, "Recent File List", "File%d",
                                                              static_cast<int>(nMaxMRU), 30);
        m_pRecentFileList->ReadList();
    }
    m_nNumPreviewPages = GetProfileInt(kSettingsSection, kPreviewPagesEntry, 0);
}

bool CWinApp::HasProfile() const
{
    return !m_pszRegistryKey.IsEmpty() && !m_pszAppName.IsEmpty();
}

int CWinApp::GetProfileInt(const char* lpszSection, const char* lpszEntry, int nDefault)
{
    if (!HasProfile())
        return nDefault;
    // Each profile call builds its own store object from the two names, so a change to either name
    // takes effect with the next call.
    return CMacPreferences(m_pszRegistryKey, m_pszAppName, 0).GetInt(lpszSection, lpszEntry, nDefault);
}

CString CWinApp::GetProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszDefault)
{
    CString strValue(lpszDefault);
    if (HasProfile())
        CMacPreferences(m_pszRegistryKey, m_pszAppName, 0).GetString(strValue, lpszSection, lpszEntry, lpszDefault);
    return strValue;
}

BOOL CWinApp::GetProfileBinary(const char* lpszSection, const char* lpszEntry, BYTE** ppData, UINT* pBytes)
{
    if (!HasProfile()) {
        // Both outputs are cleared so that the caller can run its delete[] on the null pointer
        // without checking the result first.
        if (ppData != nullptr)
            *ppData = nullptr;
        if (pBytes != nullptr)
            *pBytes = 0;
        return FALSE;
    }
    return CMacPreferences(m_pszRegistryKey, m_pszAppName, 0).GetBinary(lpszSection, lpszEntry, ppData, pBytes);
}

BOOL CWinApp::WriteProfileInt(const char* lpszSection, const char* lpszEntry, int nValue)
{
    if (!HasProfile())
        return FALSE;
    return CMacPreferences(m_pszRegistryKey, m_pszAppName, 0).WriteInt(lpszSection, lpszEntry, nValue);
}

BOOL CWinApp::WriteProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszValue)
{
    // A null section is refused before the null entry is looked at, because that one deletes the
    // section it is given.
    if (!HasProfile() || lpszSection == nullptr)
        return FALSE;
    CMacPreferences preferences(m_pszRegistryKey, m_pszAppName, 0);
    // Tested before the value: a null entry removes the section even when a value is passed. An
    // empty value is not null and is written as text.
    if (lpszEntry == nullptr)
        return preferences.DeleteSection(lpszSection);
    if (lpszValue == nullptr)
        return preferences.DeleteEntry(lpszSection, lpszEntry);
    return preferences.WriteString(lpszSection, lpszEntry, lpszValue);
}

BOOL CWinApp::WriteProfileBinary(const char* lpszSection, const char* lpszEntry, const BYTE* pData, UINT nBytes)
{
    if (!HasProfile())
        return FALSE;
    return CMacPreferences(m_pszRegistryKey, m_pszAppName, 0).WriteBinary(lpszSection, lpszEntry, pData, nBytes);
}

} // namespace tv
