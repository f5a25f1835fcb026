#pragma once
// The application object: the Qt application and the framework's thread
// part in one. It keeps the user profile and the recent-file list, shows
// the framework's message boxes and runs the event loop.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/Threads/WinThread.h"
#include "Mac/MacMFC/WinApi/WinUser.h"

#include <QApplication>

#include <memory>

class QIcon;

namespace tv {

class CCmdUI;
class CDocManager;
class CDocTemplate;
class CDocument;
class CRecentFileList;
class GlobalEventFilter;
class LambdaEventFilter;
class TVQtActionManager;

// Command ids of the application.
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;
constexpr UINT ID_FILE_MRU_LAST = 57631;

class CWinApp : public QApplication, public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Becomes the current application. The organisation name of the profile
    // is Qt's at this moment, so it is set before. The name must not be null.
    CWinApp(const char* lpszAppName, int& argc, char** argv);
    ~CWinApp() override;

    // The document manager's open; null without a manager.
    virtual CDocument* OpenDocumentFile(const char* lpszFileName);
    // Adds to the recent-file list when there is one; see CRecentFileList::Add.
    virtual void AddToRecentFileList(const char* lpszPathName);
    // Adopts the document manager and the templates of the static
    // registration, which ends it.
    virtual BOOL InitApplication();
    // Asks every document to save its changes; TRUE without a manager.
    virtual BOOL SaveAllModified();
    // Adds the exclamation icon when the type has no icon and its buttons
    // are OK, OK/Cancel, Yes/No/Cancel or Yes/No, and shows the box over
    // the active window (else the main window) with the application's name
    // as caption. The help id is not used.
    virtual int DoMessageBox(const char* lpszPrompt, UINT nType, UINT nIDPrompt);
    virtual void DoWaitCursor(int nCode);
    // The manager's, which takes none; FALSE.
    virtual BOOL OnDDECommand(LPSTR lpszCommand);
    // Shows the help of the id; there is no help here.
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    // Makes a print set-up dialog object and lets it go unshown: printing
    // sets itself up in Qt's print dialog.
    virtual void OnFilePrintSetup();
    // Closes the main window from the event loop.
    virtual void OnAppExit();
    virtual void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
    // Opens entry nID - ID_FILE_MRU_FILE1 of the recent-file list; an entry
    // that fails to open leaves the list when its file has gone. TRUE.
    virtual BOOL OnOpenRecentFile(UINT nID);
    virtual BOOL LoadSysPolicies();
    // Closes the common dialog that runs modally (the font dialog), if any.
    virtual void CloseModalCommonDialog();

    // The file-open filter, then the start-up report; TRUE.
    BOOL InitInstance() override;
    // Takes the task filter off the application: posted tasks no longer run.
    void RemoveTaskFilter();
    // The event loop when there is a main window (TRUE); else FALSE at once.
    int Run() override;
    // Count 0 or less: the thread's idle step and the idle step of every
    // template, TRUE. Count 1: the thread's step, FALSE. Higher counts:
    // nothing, FALSE.
    BOOL OnIdle(LONG lCount) override;
    // Writes the recent-file list and the preview-page count (when not 0)
    // to the profile; 0.
    int ExitInstance() override;

    // Makes the document manager when there is none.
    void AddDocTemplate(CDocTemplate* pTemplate);
    // Null without a manager.
    POSITION GetFirstDocTemplatePosition() const;
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    void CloseAllDocuments(BOOL bEndSession);
    // The manager's file dialog (see CDocManager); the manager is made when
    // there is none.
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                          CDocTemplate* pTemplate);

    // Registers the application's commands (exit, recent files) with the
    // action manager.
    static void RegisterCommands(TVQtActionManager& manager);

    // The message box of the base application for pApp, or with no
    // application (no caption, no main window) when pApp is null.
    static int ShowMessageBox(const CWinApp* pApp, const char* lpszPrompt, UINT nType);

    // A QEvent::FileOpen from the system opens its file later, from the
    // event queue. Installing twice adds nothing.
    void InstallFileOpenFilter();
    void HideApplication();
    // The style's standard icon of a message-box icon code: 16 critical,
    // 32 question, 64 information, any other warning.
    static QIcon LoadStandardIcon(UINT nIconCode);
    // Makes the recent-file list of nMaxMRU entries (none for 0) from the
    // profile, and reads the preview-page count.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);

    // The profile is the settings store of (m_pszRegistryKey, m_pszAppName);
    // a section is a group, an entry a key. Without either name reads give
    // the default (binary: FALSE) and writes FALSE. Writes are flushed at
    // once.
    int GetProfileInt(const char* lpszSection, const char* lpszEntry, int nDefault);
    // Only a value stored as text is taken.
    CString GetProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszDefault = nullptr);
    // The caller frees *ppData with delete[]; an empty value gives null.
    BOOL GetProfileBinary(const char* lpszSection, const char* lpszEntry, BYTE** ppData, UINT* pBytes);
    BOOL WriteProfileInt(const char* lpszSection, const char* lpszEntry, int nValue);
    // A null value removes the entry; a null entry removes the whole section.
    BOOL WriteProfileString(const char* lpszSection, const char* lpszEntry, const char* lpszValue);
    BOOL WriteProfileBinary(const char* lpszSection, const char* lpszEntry, const BYTE* pData, UINT nBytes);

    CString m_pszAppName;
    CString m_pszRegistryKey;   // the profile's organisation
    CString m_pszProfileName;
    std::unique_ptr<CDocManager> m_pDocManager;   // made on first need
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    int m_nNumPreviewPages = 0;
    int m_nSafetyPoolSize = 512;
    // The application's flag word; the status bar's navigation panes leave
    // their bits (0x300) in it for "Go To...".
    UINT m_nAppFlags = 0;

private:
    bool HasProfile() const;

    std::unique_ptr<GlobalEventFilter> m_pGlobalEventFilter;
    std::unique_ptr<LambdaEventFilter> m_pFileOpenFilter;
};

} // namespace tv
