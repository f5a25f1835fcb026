/*
 * Runs the application from construction to exit. The constructor installs process-wide
 * clipboards, theme, hooks and callbacks; InitInstance then settles the language, registers
 * properties and document templates, creates the main window and starts the MIDI engine, and
 * ExitInstance takes the running parts down again. Files go through OpenDocumentFile, which queues
 * them until the main window exists, then picks a template and deals with a document that is
 * already open. Calls that concern open documents walk the templates and their documents, and
 * other threads reach the GUI thread through RunOnGuiThread and AskOnGuiThread.
 */
#include "Tonvia4.h"

#include "AssociateDlg.h"
#include "Autosave.h"
#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/ImageFrame.h"
#include "ImageEditor/ImageView.h"
#include "ImageEditor/Scanning/ScannerDeviceManager.h"
#include "AboutDlg.h"
#include "ImageEditor/ZoomWnd.h"
#include "LanguageSettingsDlg.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Document/MultiExtDocTemplate.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/Logging/CommandLine.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/MDIChildWnd.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApi/FileFunctions.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WinUser.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "MIDI/Editor/MidiConsole.h"
#include "MIDI/Editor/MidiFrame.h"
#include "MIDI/Editor/MidiPlayRangeDialog.h"
#include "MIDI/Editor/MidiPianoRoll.h"
#include "MIDI/Editor/MidiView.h"
#include "MIDI/MidiClipboard.h"
#include "Score/Pagging/ScoreClipboard.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiConsoleLink.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPlayback.h"
#include "JukeboxDocuments.h"
#include "MIDI/NativeSounds/NativeSoundsDevice.h"
#include "Resources/MidiNames.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Score.h"
#include "Score/View/Tonvia4View.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/ocr/OcrWordDictionary.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "Tonvia4ImageEditorHost.h"
#include "Tonvia4PropertiesCommit.h"
#include "Tonvia4Doc.h"
#include "TonviaMultiDocTemplate.h"
#include "UI/MainFrame.h"
#include "UI/MiniConsole.h"
#include "UI/PageLayoutsFile.h"
#include "UI/ScoreFrame.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPalette>
#include <QSettings>
#include <QSplashScreen>
#include <QStandardPaths>

#include <exception>
#include <future>
#include <utility>

// Resources of a static library are not registered by themselves, and the
// initialiser must be declared outside any namespace.
static void InitSplashResources()
{
    Q_INIT_RESOURCE(Splash);
}

namespace tv {
namespace {

constexpr UINT IDR_SCORE = 129;
constexpr UINT IDR_MIDI = 20753;
constexpr UINT IDR_KARAOKE = 271;
constexpr UINT IDR_IMAGE = 130;
constexpr UINT WM_MIDI_ENGINE_FIRST = 1286;
constexpr UINT WM_MIDI_ENGINE_LAST = 1289;
constexpr UINT WM_MIDI_ENGINE_EXTRA = 1291;
constexpr int kLaunchMilestone = 1000;
constexpr int kRecentFiles = 4;
const char* const kSampleFiles[] = {"Sample1.tif", "Sample2.tif", "Sample3.tif", "Sample4.tif", "Sample5.tif"};

CTonvia4App* g_pApp = nullptr;

bool IsMidiEngineMessage(UINT nMessage)
{
    // The range covers 1286 to 1289 and the extra message is 1291, so 1290 does not count as an
    // engine message.
    return (nMessage >= WM_MIDI_ENGINE_FIRST && nMessage <= WM_MIDI_ENGINE_LAST) || nMessage == WM_MIDI_ENGINE_EXTRA;
}

} // namespace

IMPLEMENT_DYNAMIC(CTonvia4App, CWinApp)

CTonvia4App::CTonvia4App(int& argc, char** argv)
    : CWinApp("Tonvia 64", argc, argv)
{
    // Set before the callbacks below are installed, because they find the application through this
    // pointer.
    g_pApp = this;
    m_pScoreClipboard = std::make_unique<CScoreClipboard>();
    // The global setters receive plain pointers while the members own the objects, which is why
    // the destructor withdraws the globals before the members are destroyed.
    SetScoreClipboard(m_pScoreClipboard.get());
    m_pMidiClipboard = std::make_unique<CMidiClipboard>();
    SetMidiEditorClipboard(m_pMidiClipboard.get());
    m_pOcrDictionaries = std::make_unique<OcrDictionarySet>();
    // Has to run before the first pixmap is loaded from this resource, or the path would not be
    // found.
    InitSplashResources();
    setWindowIcon(QIcon(":/logo/TV64_Window_Logo.tif"));
    // The dark theme is never asked for: the platform's colour scheme is not consulted.
    m_pTheme = std::make_unique<CLightTheme>();
    SetCurrentTheme(m_pTheme.get());
    // Starts from the palette Qt has at this point, so colour roles the theme leaves alone keep
    // their values.
    QPalette palette = QGuiApplication::palette();
    m_pTheme->ApplyToPalette(palette);
    QApplication::setPalette(palette);
    TVQtActionManager::SetRegistration(kRegisterTonvia4App, &CTonvia4App::RegisterCommands);
    TVQtActionManager::SetRegistration(kRegisterMainFrame, &CMainFrame::RegisterCommands);
    TVQtActionManager::SetRegistration(kRegisterScoreFrame, &CScoreFrame::RegisterCommands);
    TVQtActionManager::SetRegistration(kRegisterTonvia4Doc, &CTonvia4Doc::RegisterCommands);
    TVQtActionManager::SetRegistration(kRegisterTonvia4View, &CTonvia4View::RegisterCommands);
    // Callbacks that need the application ask GetTonvia4App when they are called instead of
    // capturing this, so a call after its destruction finds null and does nothing.
    SetMidiLinksRebuilder([] {
        if (CTonvia4App* pApp = GetTonvia4App())
            pApp->RebuildAllMidiLinks();
    });
    SetMidiConsoleRefresher([] {
        if (CTonvia4App* pApp = GetTonvia4App())
            pApp->RefreshMidiConsole();
    });
    // With bActivated set an open dialog moves to the given document, or to no MIDI when pDocument
    // is null. This callback does not open the dialog itself.
    SetPlayRangeFollower([](CScoreDocument* pDocument, bool bActivated) {
        const CMidiPlayRangeDialog* pOpen = CMidiPlayRangeDialog::GetOpen();
        if (pOpen == nullptr)
            return;
        // An edit reloads the limits of the document the dialog shows only.
        if (!bActivated && (pDocument == nullptr || pDocument->GetLinkedMidi() != pOpen->GetMidi()))
            return;
        CMidiPlayRangeDialog::EditPlaybackRange(pDocument != nullptr ? pDocument->GetMidi() : nullptr);
    });
    SetMidiDevicesRefresher([] {
        if (CTonvia4App* pApp = GetTonvia4App())
            pApp->RefreshMidiDevices();
    });
    CTonvia4View::SetImageAssociationRunner(&RunImageAssociation);
    m_pPropertiesCommit = std::make_unique<CTonvia4PropertiesCommit>(*this);
    SetPropertiesCommitHook(m_pPropertiesCommit.get());
    m_pImageEditorHost = std::make_unique<CTonvia4ImageEditorHost>(*this);
    SetImageEditorHost(m_pImageEditorHost.get());
    TVQtActionManager::SetRegistration(kRegisterImageDoc, &CImageDoc::RegisterCommands);
    TVQtActionManager::SetRegistration(kRegisterImageView, &CImageView::RegisterCommands);
}

CTonvia4App::~CTonvia4App()
{
    // Each of these globals is cleared only while it still holds this object's own pointer, so a
    // replacement installed by other code stays in place.
    if (GetSettings() == this)
        SetSettings(nullptr);
    if (GetCurrentTheme() == m_pTheme.get())
        SetCurrentTheme(nullptr);
    if (tv::GetScoreClipboard() == m_pScoreClipboard.get())
        SetScoreClipboard(nullptr);
    if (GetMidiEditorClipboard() == m_pMidiClipboard.get())
        SetMidiEditorClipboard(nullptr);
    if (GetPropertiesCommitHook() == m_pPropertiesCommit.get())
        SetPropertiesCommitHook(nullptr);
    if (GetImageEditorHost() == m_pImageEditorHost.get())
        SetImageEditorHost(nullptr);
    if (g_pApp == this) {
        g_pApp = nullptr;
        SetMidiLinksRebuilder(nullptr);
        SetMidiConsoleRefresher(nullptr);
        SetPlayRangeFollower(nullptr);
        CMidiPlayRangeDialog::EditPlaybackRange(nullptr);
    }
}

CTonvia4App* CTonvia4App::GetTonvia4App()
{
    return g_pApp;
}

const OcrWordDictionary* CTonvia4App::GetOcrDictionary(int nLanguage)
{
    return m_pOcrDictionaries->GetDictionary(nLanguage);
}

void CTonvia4App::PostMainWindowCommand(UINT nID)
{
    // The command is posted, so it runs from the message loop after the caller has returned.
    // Without a main window it is dropped.
    CWnd* pMainWnd = AfxGetMainWnd();
    if (pMainWnd != nullptr)
        pMainWnd->PostMessage(WM_COMMAND, nID, 0);
}

// The steps depend on their order. FALSE ends the start, and in this method only a main frame that
// could not be loaded leads to it; a MIDI engine that fails is logged and the start goes on.
BOOL CTonvia4App::InitInstance()
{
    CWinApp::InitInstance();
    QSplashScreen splash(QPixmap(":/splash/" + GetSplashImageName().ToQString()));
    splash.show();
    // The event loop is not running yet, so the splash screen needs this call to be painted before
    // the steps below occupy the thread.
    processEvents();
    // Comes before ChooseLanguage because a reset sets the language to LANGUAGE_NONE, the value
    // that makes ChooseLanguage show its dialog.
    ResetToFactoryDefaults();
    RegisterMusicFont();
    LoadStdProfileSettings(kRecentFiles);
    SetSettings(this);
    ChooseLanguage(splash);
    RegisterProperties();
    RegisterMoreProperties();
    // Before any window lists programs or drum keys by name.
    LoadCustomNames();
    // The recogniser's data folder lies beside the executable.
    ordivo::SetOrdivoDataFolder((QCoreApplication::applicationDirPath() + "/ordivo").toStdString());
    CopySampleFiles();
    WriteRunMarkerFile();
    CreateDocTemplates();
    NoteScannerAvailability();

    auto* pMainFrame = new CMainFrame;
    processEvents();
    if (!pMainFrame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
        delete pMainFrame;
        return FALSE;
    }
    // From here on IsStartupComplete can turn true. Paths that arrived earlier stay in
    // m_pendingFiles until ProcessPendingFiles runs at the end of this method.
    m_pMainWnd = pMainFrame;
    m_pZoomWnd = std::make_unique<CZoomWnd>(pMainFrame);
    // The window is announced only if it was really created. m_pZoomWnd keeps the ownership, so
    // ExitInstance has to withdraw the pointer before it resets the member.
    if (m_pZoomWnd->CreateModeless())
        SetScanViewWindow(m_pZoomWnd.get());
    // Without a sound card the engine still runs with the mapper alone.
    if (!InitMidiPlayback(pMainFrame))
        LOG(WARNING) << "The MIDI engine did not start";
    CTonvia4Doc::CreatePlaybackShortcuts(pMainFrame);
    // Static because its address is handed on below and stays registered until ExitInstance sets
    // it back to null.
    static CJukeboxDocuments s_jukeboxDocuments;
    SetJukeboxDocuments(&s_jukeboxDocuments);
    ShowMainWindow(*pMainFrame, splash);

    PostCommandLineFile(QCoreApplication::arguments());
    CountLaunch();
    PostStartWindows();
    // The program's own scanning interface is chosen again at every start.
    SetDword(PROPERTY_SCANNING_FLAGS, GetDword(PROPERTY_SCANNING_FLAGS) & ~SCANNING_OWN_INTERFACE);
    TVQtActionManager::Instance()->UpdateAllActions();
    ProcessPendingFiles();
    return TRUE;
}

int CTonvia4App::ExitInstance()
{
    // From here on a posted task is dropped unrun.
    m_bRunningTasks = false;
    RemoveTaskFilter();
    SetScanViewWindow(nullptr);
    m_pZoomWnd.reset();
    // The jukebox goes first, while its document source and the MIDI engine are still there for
    // its teardown.
    CJukebox::DestroyJukebox();
    SetJukeboxDocuments(nullptr);
    ExitMidiPlayback();
    // The manager is a static that outlives main: nothing may be left for
    // its destructor.
    CScannerDeviceManager::Instance().Shutdown();
    ShutdownNativeSoundsDevices();
    return CWinApp::ExitInstance();
}

void CTonvia4App::NoteScannerAvailability()
{
    // The flag is written both ways, so an earlier value does not outlast a change in scanner
    // support.
    if (CScannerDeviceManager::Instance().IsAvailable())
        SetFlag(APP_FLAG_SCANNER_AVAILABLE);
    else
        ClearFlag(APP_FLAG_SCANNER_AVAILABLE);
}

BOOL CTonvia4App::PreTranslateMessage(MSG* pMsg)
{
    // An exception thrown while a message is pre-translated ends here instead of leaving the
    // message loop. TRUE reports the message as handled, so it is not dispatched as well.
    try {
        return CWinApp::PreTranslateMessage(pMsg);
    } catch (...) {
        AfxMessageBox(LoadStringResource(IDS_CRITICAL_ERROR), MB_ICONHAND);
        return TRUE;
    }
}

BOOL CTonvia4App::IsIdleMessage(MSG* pMsg)
{
    // FALSE keeps timer ticks and engine messages from starting another round of idle processing,
    // which would otherwise follow each of them.
    if (pMsg->message == WM_TIMER || IsMidiEngineMessage(pMsg->message))
        return FALSE;
    return CWinApp::IsIdleMessage(pMsg);
}

void CTonvia4App::ChooseLanguage(QSplashScreen& splash)
{
    // LANGUAGE_NONE stands for no choice yet. The splash screen is hidden while the modal dialog
    // asks for one.
    if (CLanguageManager::GetLanguage() == LANGUAGE_NONE) {
        splash.hide();
        CLanguageSettingsDlg dialog(&m_languageManager);
        // The result is not looked at: after a cancelled dialog the start goes on with whatever
        // language is then set.
        dialog.DoModal();
        // The splash screen is in the language just chosen.
        splash.setPixmap(QPixmap(":/splash/" + GetSplashImageName().ToQString()));
        splash.show();
        processEvents();
    }
    // The score model picks language-dependent built-in texts through the
    // framework; with no stored choice it follows the locale.
    AfxSetInterfaceLanguage(CLanguageManager::GetLanguage());
    // English is the one case left out, so LANGUAGE_NONE loads translations too.
    if (CLanguageManager::GetLanguage() != LANGUAGE_ENGLISH)
        m_languageManager.LoadTranslations();
}

void CTonvia4App::CreateDocTemplates()
{
    // The order is the manager's: it decides ties between templates and
    // gives each its bit in the template masks.
    // The piano roll is the only MIDI view so far: it also stands in for
    // the overview, which opens MIDI files, so that an opened file shows
    // its notes and its window has a document to command; the event list
    // makes a frame without a view.
    m_pScoreTemplate = new CTonviaMultiDocTemplate(IDR_SCORE, RUNTIME_CLASS(CTonvia4Doc), RUNTIME_CLASS(CScoreFrame),
                                                   RUNTIME_CLASS(CTonvia4View));
    // Added first, the score template gets bit 1 and is what FindTemplateFor falls back on. The
    // overview follows with 2, the piano roll with 4, the event list with 8, karaoke with 16 and
    // images with 32. A new template put in between would shift the bits after it.
    AddDocTemplate(m_pScoreTemplate);
    for (const int nKind : {MIDI_VIEW_OVERVIEW, MIDI_VIEW_PIANO_ROLL, MIDI_VIEW_EVENT_LIST}) {
        CRuntimeClass* pFrameClass =
            nKind == MIDI_VIEW_PIANO_ROLL ? RUNTIME_CLASS(CMidiFrame) : RUNTIME_CLASS(CMidiBaseFrame);
        CRuntimeClass* pViewClass =
            nKind == MIDI_VIEW_EVENT_LIST ? nullptr : RUNTIME_CLASS(CMidiPianoRoll);
        m_midiViewTemplates[nKind] =
            new CMultiExtDocTemplate(IDR_MIDI, RUNTIME_CLASS(CTonvia4Doc), pFrameClass, pViewClass);
        AddDocTemplate(m_midiViewTemplates[nKind]);
    }
    m_midiViewTemplates[MIDI_VIEW_KARAOKE] =
        new CMultiExtDocTemplate(IDR_KARAOKE, RUNTIME_CLASS(CTonvia4Doc), RUNTIME_CLASS(CMidiKaraokeFrame), nullptr);
    AddDocTemplate(m_midiViewTemplates[MIDI_VIEW_KARAOKE]);
    m_pImageTemplate = new CMultiExtDocTemplate(IDR_IMAGE, RUNTIME_CLASS(CImageDoc), RUNTIME_CLASS(CImageFrame),
                                                RUNTIME_CLASS(CImageView));
    AddDocTemplate(m_pImageTemplate);
}

void CTonvia4App::ShowMainWindow(CMainFrame& frame, QSplashScreen& splash)
{
    frame.ShowInitially();
    processEvents();
    // The splash screen waits until the window it finishes on is shown, for
    // up to a second: finishing on a window still hidden would idle that long.
    splash.finish(&frame);
}

void CTonvia4App::PostCommandLineFile(const QStringList& arguments)
{
    CommandLine::StringVector argv;
    for (const QString& strArgument : arguments)
        argv.push_back(strArgument.toStdString());
    const CommandLine commandLine(argv);
    if (commandLine.GetArgs().empty())
        return;
    LOG(INFO) << "Application opened with file path argument";
    // Only the first of the arguments is opened; further paths are ignored.
    const std::string strPath = commandLine.GetArgs().front();
    // Posted so that the file is opened from the message loop and not in the middle of
    // InitInstance. The path is captured by value because the local is gone by the time the task
    // runs.
    PostTask([this, strPath] {
        LOG(INFO) << "Opening document file... " << strPath;
        OpenDocumentFile(strPath.c_str());
    });
}

void CTonvia4App::CountLaunch()
{
    const int nLaunch = GetInt(PROPERTY_LAUNCH_COUNTER) + 1;
    // Raised before any box is shown, so the launch counts even if the program ends while a box is
    // open.
    SetInt(PROPERTY_LAUNCH_COUNTER, nLaunch);
    // Launch 2000 leaves no remainder on division by 1000 and gets this message and the About box
    // below; launch 1 gets the About box alone, and launch 1001 neither.
    if (nLaunch % kLaunchMilestone == 0) {
        CString strText = LoadStringResource(IDS_LAUNCH_CONGRATULATIONS);
        CString strNumber;
        strNumber.Format("%d", nLaunch);
        strText.Replace("%1", strNumber);
        AfxMessageBox(strText, MB_ICONINFORMATION);
    }
    // The first start and every thousandth show the About box, which
    // closes by itself.
    if (nLaunch == 1 || nLaunch % kLaunchMilestone == 0) {
        CAboutDlg dialog(true, AfxGetMainWnd());
        dialog.DoModal();
    }
}

void CTonvia4App::PostStartWindows()
{
    // Recovery takes the place of the welcome and task dialogs: when autosaved files exist, those
    // dialogs are not posted in this start.
    if (CAutosave::HasAutosavedFiles()) {
        PostTask([this] { RecoverAutosavedDocument(); });
        return;
    }
    if (!GetVisibleBool(PROPERTY_SHOW_TASK_WINDOW))
        return;
    PostTask([this] {
        // The main window is looked up when the task runs, not when it is posted. If it is gone by
        // then, the cast gives null and no dialog is shown.
        if (auto* pFrame = dynamic_cast<CMainFrame*>(m_pMainWnd)) {
            pFrame->ShowWelcomeDialog();
            pFrame->ShowTaskDialog();
        }
    });
}

void CTonvia4App::RecoverAutosavedDocument()
{
    CAutosave::RecoverAutosavedFiles();
}

BOOL CTonvia4App::SaveAllModified()
{
    // The clipboard is emptied only once the framework has agreed for the modified documents. If
    // the user cancels, the program goes on with its clipboard intact.
    if (!CWinApp::SaveAllModified())
        return FALSE;
    m_pScoreClipboard->Clear();
    return TRUE;
}

CDocument* CTonvia4App::OpenDocumentFile(const char* lpszFileName)
{
    // A call that comes too early is not an error: the path waits in the queue and is posted again
    // at the end of InitInstance. Null therefore does not always mean that opening failed.
    if (!IsStartupComplete()) {
        m_pendingFiles.emplace_back(lpszFileName != nullptr ? lpszFileName : "");
        return nullptr;
    }
    // A dialog left open would act on the document shown before.
    if (CMainFrame* pMainFrame = GetMainFrame())
        pMainFrame->EndRegisteredDialogs();
    const CString strName = PathGetFileName(lpszFileName);
    // Two reserved file names act as commands. Whatever folder the path names, it is not opened;
    // the matching command is posted to the main window and the answer is null.
    if (strName == ".startrecognition") {
        PostMainWindowCommand(ID_RECOGNIZE);
        return nullptr;
    }
    if (strName == ".startscanning") {
        PostMainWindowCommand(ID_SCAN);
        return nullptr;
    }
    // The framework would try to read it as a file and report access denied.
    if (QFileInfo(QString::fromUtf8(lpszFileName)).isDir()) {
        const QString strText = QString::fromUtf8(lpszFileName) + "\n" + QObject::tr("This is a folder, not a file.");
        AfxMessageBox(strText.toUtf8().constData(), MB_ICONEXCLAMATION);
        return nullptr;
    }
    return OpenWithTemplate(FindTemplateFor(lpszFileName), lpszFileName);
}

bool CTonvia4App::IsStartupComplete() const
{
    // The document manager and the main window must both exist, and the window handle must not be
    // one of the special values. Until then OpenDocumentFile queues its paths.
    return m_pDocManager != nullptr && m_pMainWnd != nullptr && !IsSpecialHandle(m_pMainWnd->m_hWnd);
}

// The first template whose match ranks above yesAttemptForeign wins at once, so an earlier
// template beats a later one with an equal claim. Without such a match the first template is
// returned, and null only when there are no templates.
CDocTemplate* CTonvia4App::FindTemplateFor(const char* lpszPathName) const
{
    CDocTemplate* pFirst = nullptr;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != nullptr) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        if (pFirst == nullptr)
            pFirst = pTemplate;
        CDocument* pMatch = nullptr;
        if (pTemplate->MatchDocType(lpszPathName, pMatch) > CDocTemplate::yesAttemptForeign)
            return pTemplate;
    }
    return pFirst;
}

CDocument* CTonvia4App::OpenWithTemplate(CDocTemplate* pTemplate, const char* lpszPathName)
{
    if (pTemplate == nullptr)
        return nullptr;
    CDocument* pOpen = nullptr;
    // Asked a second time because FindTemplateFor returns the template but not the open document
    // it may have matched.
    if (pTemplate->MatchDocType(lpszPathName, pOpen) == CDocTemplate::yesAlreadyOpen) {
        // Brings the window of the document's first view to the front; a document without a view
        // is left as it is.
        const auto activate = [pOpen] {
            POSITION pos = pOpen->GetFirstViewPosition();
            if (CView* pView = pos != nullptr ? pOpen->GetNextView(pos) : nullptr) {
                if (CFrameWnd* pFrame = pView->GetParentFrame())
                    pFrame->ActivateFrame(-1);
            }
        };
        // With no changes to lose or restore there is nothing to reload: the user is told, the
        // open window comes forward, and null says that no document was opened.
        if (!pOpen->IsModified()) {
            const QString strText =
                QObject::tr("Document {document} is already open.").replace("{document}", pOpen->GetTitle().ToQString());
            AfxMessageBox(strText.toUtf8().constData(), MB_OK);
            activate();
            return nullptr;
        }
        CString strQuestion = LoadStringResource(IDS_RELOAD_MODIFIED_DOCUMENT);
        strQuestion.Replace("%1", pOpen->GetTitle());
        if (AfxMessageBox(strQuestion, MB_YESNO) != IDYES) {
            activate();
            return nullptr;
        }
        // Closes without asking about saving, since the user has just agreed to lose the changes.
        // The document may delete itself here, so pOpen must not be used afterwards, nor the
        // activate helper that captured it.
        pOpen->OnCloseDocument();
    }
    return pTemplate->OpenDocumentFile(lpszPathName, TRUE);
}

// The member is emptied before the loop starts, so a path queued again later does not disturb the
// list being walked. Each task holds its own copy of its path.
void CTonvia4App::ProcessPendingFiles()
{
    // Each queued path is handed over once.
    for (const std::string& strPath : std::exchange(m_pendingFiles, {}))
        PostTask([this, strPath] { OpenDocumentFile(strPath.c_str()); });
}

// The template at position n, counted from 0, has the bit 1 << n, and the lowest set bit of the
// mask that belongs to a template wins. Mask 6 passes over the first template and gives the
// second; mask 0 gives null.
CDocTemplate* CTonvia4App::GetDocTemplate(DWORD dwMask) const
{
    DWORD dwBit = 1;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != nullptr) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        if ((dwMask & dwBit) != 0)
            return pTemplate;
        dwBit <<= 1;
    }
    return nullptr;
}

// Adds up the documents of every template whose bit is set, where GetDocTemplate stops at the
// first. Mask 5 counts those of the first and the third template.
int CTonvia4App::CountDocuments(DWORD dwMask) const
{
    int nCount = 0;
    DWORD dwBit = 1;
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != nullptr) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        if ((dwMask & dwBit) != 0) {
            POSITION posDoc = pTemplate->GetFirstDocPosition();
            while (posDoc != nullptr) {
                // Called to move posDoc on to the next document, or to null at the end; without it
                // the loop would not finish.
                pTemplate->GetNextDoc(posDoc);
                ++nCount;
            }
        }
        dwBit <<= 1;
    }
    return nCount;
}

// The null sender means that no view is left out, not even the one that caused the change.
void CTonvia4App::UpdateAllDocuments(LPARAM lHint, CObject* pHint)
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != nullptr) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        POSITION posDoc = pTemplate->GetFirstDocPosition();
        while (posDoc != nullptr)
            pTemplate->GetNextDoc(posDoc)->UpdateAllViews(nullptr, lHint, pHint);
    }
}

// The MIDI templates create CTonvia4Doc as well, so their documents are visited too, while image
// documents fail the cast and are passed over. posDoc already points to the next document while fn
// runs, so fn must not close that one.
void CTonvia4App::ForEachScoreDocument(const std::function<void(CTonvia4Doc*)>& fn)
{
    POSITION pos = GetFirstDocTemplatePosition();
    while (pos != nullptr) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        POSITION posDoc = pTemplate->GetFirstDocPosition();
        while (posDoc != nullptr) {
            if (auto* pDocument = dynamic_cast<CTonvia4Doc*>(pTemplate->GetNextDoc(posDoc)))
                fn(pDocument);
        }
    }
}

void CTonvia4App::RebuildAllMidiLinks()
{
    ForEachScoreDocument([](CTonvia4Doc* pDocument) {
        if (pDocument->GetScore() != nullptr)
            pDocument->GetScore()->RebuildMidiLinks();
    });
}

// Marks the instruments in all open documents that have linked MIDI, not just the active one. The
// console is told once, after the loop, when the marks are complete.
void CTonvia4App::RefreshMidiDevices()
{
    ForEachScoreDocument([](CTonvia4Doc* pDocument) {
        if (pDocument->GetLinkedMidi() != nullptr)
            pDocument->GetLinkedMidi()->GetInstrumentSet().MarkAllDirty();
    });
    NotifyMidiConsole(0);
}

// Without an active score document the mini console keeps the MIDI it has, and an open console is
// closed but not opened again.
void CTonvia4App::RefreshMidiConsole()
{
    const CView* pView = GetActiveView();
    auto* pDocument = pView != nullptr ? dynamic_cast<CTonvia4Doc*>(pView->GetDocument()) : nullptr;
    if (pDocument != nullptr)
        SetMiniConsoleMidi(pDocument->GetLinkedMidi());
    // The console opens again on the new ports, for the active document.
    if (CMidiConsole* pConsole = CMidiConsole::GetConsole()) {
        // Has to be set ahead of CloseConsole, since pConsole is not to be relied on after it.
        pConsole->m_bOfferConversion = 0;
        pConsole->CloseConsole();
        if (pDocument != nullptr)
            pDocument->ShowHidePlaybackConsole();
    }
}

CMainFrame* CTonvia4App::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

// Null when there is no main frame, no active child window or no view in that child, so callers
// have to test the result.
CView* CTonvia4App::GetActiveView() const
{
    CMainFrame* pMainFrame = GetMainFrame();
    CMDIChildWnd* pChild = pMainFrame != nullptr ? pMainFrame->MDIGetActive() : nullptr;
    return pChild != nullptr ? pChild->GetActiveView() : nullptr;
}

// The answer is a bit of the mask and not plain TRUE: with a score view active, a mask of
// TEMPLATE_SCORE and TEMPLATE_IMAGE together gives TEMPLATE_SCORE. Any other view, or none, gives
// 0.
DWORD CTonvia4App::IsActiveViewOfKind(DWORD dwMask) const
{
    CView* pView = GetActiveView();
    if (dynamic_cast<CTonvia4View*>(pView) != nullptr)
        return dwMask & TEMPLATE_SCORE;
    if (dynamic_cast<CImageView*>(pView) != nullptr)
        return dwMask & TEMPLATE_IMAGE;
    return 0;
}

void CTonvia4App::SelectMode(int nMode, bool bForce)
{
    if (CMainFrame* pMainFrame = GetMainFrame())
        pMainFrame->SelectMode(nMode, bForce);
}

void CTonvia4App::SetModeForView(int nViewKind, bool bFlag)
{
    if (CMainFrame* pMainFrame = GetMainFrame())
        pMainFrame->SetModeForView(nViewKind, bFlag);
}

CMultiExtDocTemplate* CTonvia4App::GetMidiViewTemplate(int nKind) const
{
    if (nKind < 0 || nKind >= static_cast<int>(m_midiViewTemplates.size()))
        return nullptr;
    return m_midiViewTemplates[nKind];
}

void CTonvia4App::RunOnGuiThread(const std::function<void()>& fn)
{
    // Tested on the calling thread, so an empty function fails at its caller and not later inside
    // the message loop.
    if (!fn)
        throw std::bad_function_call();
    // On the GUI thread fn has to be called directly: posting it and waiting would block the one
    // thread that can run it.
    if (IsGuiThread()) {
        fn();
        return;
    }
    if (!m_bRunningTasks) {
        LOG(WARNING) << "A task for the GUI thread came after shutdown; it is not run.";
        return;
    }
    // Lets one thread at a time wait for the GUI thread. The GUI thread itself has returned above
    // without taking the lock, so a waiting thread cannot hold it up here.
    const std::lock_guard<std::recursive_mutex> lock(m_crossThreadLock);
    // Shutdown can begin after the flag was tested. A posted task that is then dropped destroys
    // its promise, and the waiting thread is woken by a future_error, which must not escape into
    // its caller.
    try {
        PostTaskAndWait(fn);
    } catch (const std::future_error&) {
        LOG(WARNING) << "A task for the GUI thread was dropped at shutdown.";
    }
}

int CTonvia4App::AskOnGuiThread(const CString& strText, const CString& strCaption)
{
    // The active modal widget is looked up when the box is shown, on the GUI thread, so the
    // question lies over a dialog that is open at that moment. The texts are captured as copies.
    const auto ask = [strText, strCaption] {
        return MessageBoxA(QApplication::activeModalWidget(), strText, strCaption, MB_OKCANCEL);
    };
    if (IsGuiThread())
        return ask();
    // After shutdown no task runs: waiting for the answer would never end.
    if (!m_bRunningTasks)
        return IDCANCEL;
    const std::lock_guard<std::recursive_mutex> lock(m_crossThreadLock);
    try {
        return PostTaskAndWait(ask);
    } catch (const std::future_error&) {
        // A question lost at shutdown counts as cancelled, the same answer as one asked after it.
        return IDCANCEL;
    }
}

CString CTonvia4App::GetSplashImageName() const
{
    // With a language code of "de", for example, the name becomes the edition followed by
    // "Splash_de.png".
    CString strName = "{edition}Splash_{language}.png";
    strName.Replace("{edition}", PROGRAM_EDITION);
    strName.Replace("{language}", CLanguageManager::GetLanguageCode(CLanguageManager::GetLanguage()));
    return strName;
}

void CTonvia4App::ResetToFactoryDefaults()
{
    if (GetProfileInt("ResetToFactoryDefault", "ResetToFactoryDefault", 0) == 0)
        return;
    CLanguageManager::SetLanguage(LANGUAGE_NONE);
    QSettings store(m_pszRegistryKey.ToQString(), m_pszProfileName.ToQString());
    store.setFallbacksEnabled(false);
    store.clear();
    // Writes the removal out at once, so later start-up steps do not meet the old values.
    store.sync();
    // The page layouts are in a file of their own, which clearing the store does not touch. A
    // missing file is no error.
    QFile::remove(GetPageLayoutsFilePath(false).ToQString());
}

void CTonvia4App::CopySampleFiles()
{
    const CString strTarget = GetUserFolder(0) + "/" + LoadStringResource(IDS_SAMPLE_FILES_FOLDER);
    // A new account may not have its documents folder yet.
    CreatePathDirectories(strTarget);
    CopySamples(QCoreApplication::applicationDirPath() + "/Samples", strTarget.ToQString());
}

void CTonvia4App::CopySamples(const QString& strSourceFolder, const QString& strTargetFolder)
{
    for (const char* pszName : kSampleFiles) {
        const QString strTargetFile = strTargetFolder + "/" + pszName;
        // A sample the user has, even changed or emptied, stays as it is.
        if (QFile::exists(strTargetFile))
            continue;
        QFile source(strSourceFolder + "/" + pszName);
        // A sample that cannot be read is passed over, and the others are still copied.
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = source.readAll();
        // An empty or short read must not be written: an existing target is not replaced, so a
        // cut-off sample would stay for good.
        if (bytes.isEmpty() || bytes.size() != source.size())
            continue;
        QFile target(strTargetFile);
        // flush brings out write errors that buffering would hide, such as a full disk. The
        // partial file is removed so that the next start can try again.
        if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.flush()) {
            target.remove();
            continue;
        }
    }
}

void CTonvia4App::WriteRunMarkerFile()
{
    const QByteArray home = qgetenv("HOME");
    if (home.isEmpty())
        return;
    const QString strFolder = QString::fromUtf8(home) + "/.halvorn";
    // The result is not tested: mkdir also fails when the folder already exists, and if it is
    // really missing, opening the file below fails and ends the method.
    QDir().mkdir(strFolder);
    QFile marker(strFolder + "/.tvliterun");
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    if (GetVisibleBool(PROPERTY_WRITE_PROGRAM_PATH))
        marker.write(QCoreApplication::applicationFilePath().toUtf8());
    // Written in either case, so the file holds the program path and a newline, or the newline
    // alone. Truncating on opening removes a path left by an earlier run.
    marker.write("\n");
}

} // namespace tv
