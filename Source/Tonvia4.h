#pragma once
// The program's one application object: the Qt application, the framework's
// application with its document manager, and the owner of the program's
// settings. It starts and stops the program, keeps the document templates,
// the word of pending actions that the next new document reads, the files
// handed over before start-up was complete, and carries work from other
// threads onto the GUI thread.

#include "LanguageManager.h"
#include "ProgramInfo.h"
#include "Mac/MacMFC/WinApp.h"
#include "Resources/ResourceIds.h"
#include "Score/DrumData.h"
#include "Settings/PropertiesOwner.h"
#include "UI/MainFrame.h"
#include "UI/Theme.h"

#include <QStringList>

class QSplashScreen;
class QUrl;

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tv {

class CAutoDrumTrack;
class CCmdUI;
class CMainFrame;
class CMidiClipboard;
class CTonvia4Doc;
class CMultiExtDocTemplate;
class CPart;
class CScore;
class CScoreClipboard;
class CTonvia4PropertiesCommit;
class CTonvia4ImageEditorHost;
class OcrDictionarySet;
class OcrWordDictionary;
class TVQtActionManager;
class CTonviaMultiDocTemplate;
class CZoomWnd;
class CView;
struct DibImage;

// Pending-action bits of the flags word. The document, view or dialog a bit
// is meant for reads it once and clears it.
constexpr DWORD APP_FLAG_RECOGNIZE = 0x1;            // recognise into the next new document
constexpr DWORD APP_FLAG_MIDI_TO_SCORE = 0x2;        // fill it from the pending MIDI conversion
constexpr DWORD APP_FLAG_SYSTEM_MANAGER = 0x10;      // the System Manager is applying its changes
constexpr DWORD APP_FLAG_RECOGNITION_0x20 = 0x20;    // cleared with the recognition request
// 0x100 and 0x200 carry the go-to mode of the status bar's panes
// (APP_FLAGS_GOTO_PANES).
constexpr DWORD APP_FLAG_NO_IMAGE_ASSOCIATION = 0x400;
constexpr DWORD APP_FLAG_SCANNER_AVAILABLE = 0x1000;
constexpr DWORD APP_FLAG_SCORE_STRUCTURE = 0x2000;   // build from the score-structure model
constexpr DWORD APP_FLAG_RECOGNITION_0x8000 = 0x8000;   // cleared with the recognition request
constexpr DWORD APP_FLAG_RECOVERY = 0x10000;         // the next document opened is a retrieved autosave
constexpr DWORD APP_FLAG_NEW_MIDI = 0x20000;
constexpr DWORD APP_FLAG_MIDI_RECORD_VIEW = 0x40000;
constexpr DWORD APP_FLAG_MIDI_FILE_TO_SCORE = 0x80000;
constexpr DWORD APP_FLAG_DRUM_TEMPLATE = 0x100000;
constexpr DWORD APP_FLAG_MIDI_DRUM_TRACK = 0x200000;
// What the end of a recognition run clears.
constexpr DWORD APP_FLAGS_RECOGNITION_RUN = 0xA033;

// Template masks: bit n is the n-th template of the document manager.
constexpr DWORD TEMPLATE_SCORE = 0x1;
constexpr DWORD TEMPLATE_MIDI_OVERVIEW = 0x2;
constexpr DWORD TEMPLATE_PIANO_ROLL = 0x4;
constexpr DWORD TEMPLATE_EVENT_LIST = 0x8;
constexpr DWORD TEMPLATE_KARAOKE = 0x10;
constexpr DWORD TEMPLATE_IMAGE = 0x20;
constexpr DWORD TEMPLATE_MIDI_VIEWS = 0x1E;

// The program's settings read by the application layer.
constexpr UINT PROPERTY_SHOW_TASK_WINDOW = 67;
constexpr UINT PROPERTY_SHOW_RECOGNITION_REPORT = 8249;
constexpr UINT PROPERTY_SAVE_AS_AFTER_RECOGNITION = 8250;
constexpr UINT PROPERTY_WRITE_PROGRAM_PATH = 69;   // into the run marker file
constexpr UINT PROPERTY_AUTOSAVE_RULE = 112;       // 0 minutes, 1 edits, 2 whichever first, 3 never
constexpr UINT PROPERTY_AUTOSAVE_MINUTES = 116;
constexpr UINT PROPERTY_AUTOSAVE_EDITS = 118;
constexpr UINT PROPERTY_RECOGNITION_COUNT = 144;
constexpr UINT PROPERTY_LAUNCH_COUNTER = 146;
// The file type Open shows first: 1 scores, 2 MIDI files, 3 images,
// anything else all files.
constexpr UINT PROPERTY_OPEN_FILE_TYPE = 177;
constexpr UINT PROPERTY_SCANNING_FLAGS = 208;      // bit 0x8: the scanner's own interface
constexpr DWORD SCANNING_OWN_INTERFACE = 0x8;
constexpr UINT PROPERTY_SELECT_SCANNER_FIRST = 215;   // the next scan first asks for the scanner
constexpr UINT PROPERTY_SCAN_BIT_DEPTH = 216;
constexpr UINT PROPERTY_LAST_FILE = 265;
constexpr UINT PROPERTY_LAST_SCORE_FOLDER = 266;
constexpr UINT PROPERTY_LAST_MIDI_FOLDER = 267;
// The sample folder 269 and the staff switch 531 with its visible default
// 8393 are named beside the recognition dialog, which reads them; the OCR
// language 526 beside the other recognition settings.
constexpr UINT PROPERTY_LAST_AUTOSAVE_NUMBER = 1537;
// MIDI files of scores: 1 with articulations (for playback), 0 without
// (for notation programs); and whether to ask.
constexpr UINT PROPERTY_MIDI_ARTICULATIONS = 1442;
constexpr UINT PROPERTY_ASK_MIDI_ARTICULATIONS = 1443;
// MusicXML export (and printing) lay the pages out centred on their paper
// for the time they write, leaving the document as it was.
constexpr UINT PROPERTY_CENTER_MUSIC_ON_PAGE = 52;

// Kinds of the MIDI view templates, the index of their table.
constexpr int MIDI_VIEW_PIANO_ROLL = 0;
constexpr int MIDI_VIEW_EVENT_LIST = 1;
constexpr int MIDI_VIEW_OVERVIEW = 2;
constexpr int MIDI_VIEW_KARAOKE = 3;

class CTonvia4App : public CWinApp, public IPropertiesOwner {
    DECLARE_DYNAMIC(CTonvia4App)
public:
    // Becomes the process's application and installs its window icon. One
    // per process: it is the QApplication.
    CTonvia4App(int& argc, char** argv);
    ~CTonvia4App() override;

    static CTonvia4App* GetTonvia4App();
    // Sends the command to the main window from the event loop.
    static void PostMainWindowCommand(UINT nID);

    // Start-up, from the splash screen to the posted opening tasks; FALSE
    // when the main window cannot be made.
    BOOL InitInstance() override;
    // Stops the posted tasks, then the framework's shutdown.
    int ExitInstance() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL IsIdleMessage(MSG* pMsg) override;

    // Before start-up is complete the path is only queued. A file named
    // exactly ".startrecognition" or ".startscanning" starts that command;
    // a page image or a PDF starts recognition with it listed first (the
    // image editor is still to come); any other path opens through the
    // first template that claims it (the score template when none does).
    CDocument* OpenDocumentFile(const char* lpszFileName) override;
    // Once every document is saved or discarded the score clipboard is
    // emptied.
    BOOL SaveAllModified() override;
    // An open document of the path is brought to the front instead; a
    // modified one is read again only when the user agrees.
    CDocument* OpenWithTemplate(CDocTemplate* pTemplate, const char* lpszPathName);
    // Posts one opening task per queued path, in arrival order.
    void ProcessPendingFiles();
    const std::vector<std::string>& GetPendingFiles() const { return m_pendingFiles; }
    // The pattern the next new document with an automatic drum track plays.
    CDrumData& GetPendingPattern() { return m_pendingPattern; }
    // A new document of the score template, made as the flags word asks.
    void OnFileNew();
    // The automatic drum track dialog of a score view: OK leaves the track
    // and part for the view to apply; "Modify" makes a new document that
    // edits the chosen pattern, "New Pattern" a new drum template.
    static int RunDrumTrackDialog(CScore& score, CAutoDrumTrack& drumTrack, CPart*& pPart);
    // File > New for the current score structure. The request bit is
    // cleared afterwards whatever became of the New, so that a New that
    // failed early cannot leave it for the next one.
    void NewDocumentFromStructure();
    // Score Structure: the editor over the open score documents, then one
    // new document per document row of the accepted structure.
    void OnScoreStructure();
    // The open dialog, in the last folder of the active view's kind and
    // with the file type of property 177 shown first; every chosen file
    // opens, in the dialog's order.
    void OnFileOpen();
    // Open with all files, or with the image files, shown first (and kept
    // for the next Open).
    void OnOpenAnyFile();
    void OnOpenImageFile();
    // The file last opened or saved; enabled while there is one.
    void OnOpenLastFile();
    void OnUpdateOpenLastFile(CCmdUI* pCmdUI);
    // Open with the MIDI files shown first; the opened file is to become a
    // score.
    void OnOpenMidiFile();
    // A new MIDI document of the MIDI overview template.
    void OnFileNewMidi();
    // A new document of the score template that recognises pages.
    void OnRecognize();
    // OnRecognize for the file PendingRecognitionImage names, which the
    // set-up dialog lists first; the new document, or null.
    CDocument* StartRecognition();
    // The application's commands, for the action manager's first use.
    static void RegisterCommands(TVQtActionManager& manager);

    // Scanning. The scanner dialogs are still to come, so no scanner is
    // ever available: Scan and Select Scanner stay disabled.
    void OnScan();
    void OnUpdateScan(CCmdUI* pCmdUI);
    BOOL OnSelectScanner();
    void OnUpdateSelectScanner(CCmdUI* pCmdUI);
    // The scanning interface: the program's own, or the scanner's.
    void OnUseOwnScanInterface();
    void OnUpdateUseOwnScanInterface(CCmdUI* pCmdUI);
    void OnUseScannerInterface();
    void OnUpdateUseScannerInterface(CCmdUI* pCmdUI);
    // Writes the scanned pages, each at 1 bit per pixel, into one
    // multi-page TIFF file the user names (".tif" in place of any other
    // extension), and with bRecognize recognises it. FALSE without pages or
    // when the user cancels; the pages stay the caller's.
    BOOL SaveScannedImages(const std::vector<const DibImage*>& pages, BOOL bRecognize);
    // A new untitled image document of copies of the scanned pages (the
    // first 128), modified, with the image mode shown. FALSE without pages
    // or when no document could be made; the pages stay the caller's.
    BOOL OpenScannedImages(const std::vector<const DibImage*>& pages);

    // How the MIDI views show times and velocities; a choice that is
    // already current changes nothing.
    void OnTimeAsMeasureBeatTick();
    void OnUpdateTimeAsMeasureBeatTick(CCmdUI* pCmdUI);
    void OnTimeAsTicks();
    void OnUpdateTimeAsTicks(CCmdUI* pCmdUI);
    void OnVelocityAsNumber();
    void OnUpdateVelocityAsNumber(CCmdUI* pCmdUI);
    void OnVelocityAsPercent();
    void OnUpdateVelocityAsPercent(CCmdUI* pCmdUI);

    // The program's preferences over the application's settings.
    void OnPreferences();
    // The About box over the given window, closed by the user.
    void OnAppAbout();
    static void ShowAboutDialog(CWnd* pParent);
    void OnDownloadManual();
    void OnDevelopmentBuildNotice();
    void OnMidiSetup();
    // Asks, and on OK has the next start reset every setting.
    void OnResetToFactorySettings();
    // Switches whether entered and moved notes sound; checked while on.
    void OnSoundTone();
    void OnUpdateSoundTone(CCmdUI* pCmdUI);

    // Web pages, opened in the user's browser through the URL hook; one
    // without an address says so. The Help commands open the pages of the
    // program's own manual (HelpPages.h) the same way.
    void OnVisitWebSite();
    void OnOnlineManual();
    void OnOnlineResource();
    void OnCheckForUpdates();
    void OnHelpTableOfContents();
    void OnHelpSearch();
    void OnHelpIndex();
    void OnHelpKeyboardShortcuts();
    void OnHelpGettingStarted();
    // The Help command's page of the manual for the interface language,
    // written afresh; nothing while no language is chosen. A page that
    // cannot be written or shown is reported.
    static void OpenHelpPage(UINT nCommand);
    // Opens the address the string holds; FALSE, opening nothing, when it
    // is empty.
    static BOOL OpenUrlFromString(UINT nID);
    // The address of the string for the interface language: the English,
    // the German or (no language chosen) none.
    static CString GetLanguageUrl(UINT nEnglishID, UINT nGermanID);
    // Every address goes through the hook, QDesktopServices::openUrl while
    // none is set. An empty hook restores that.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void SetUrlOpener(UrlOpener opener);
    static bool OpenUrl(const QUrl& url);

    // Image files to recognise without the set-up dialog; the next
    // recognition takes them and empties the list.
    void AddHandedOverFile(const CString& strPath) { m_handedOverFiles.push_back(strPath); }
    const std::vector<CString>& GetHandedOverFiles() const { return m_handedOverFiles; }
    void ClearHandedOverFiles() { m_handedOverFiles.clear(); }

    // The first template whose bit is in the mask, or null.
    CDocTemplate* GetDocTemplate(DWORD dwMask) const;
    // The open documents of the templates in the mask.
    int CountDocuments(DWORD dwMask) const;
    // The bits of the mask that the active view's kind stands for.
    DWORD IsActiveViewOfKind(DWORD dwMask) const;
    void UpdateAllDocuments(LPARAM lHint, CObject* pHint);
    // Every open score document that has a score re-links the score with
    // its MIDI model (CScore::RebuildMidiLinks). A change of the output
    // ports asks for it through the handler the constructor installs.
    void RebuildAllMidiLinks();
    // Calls the function with every open score document.
    void ForEachScoreDocument(const std::function<void(CTonvia4Doc*)>& fn);
    // The console that is open shows the active score document's MIDI
    // model again; after a change of the output ports.
    void RefreshMidiConsole();
    // After a change of the output ports: every open score document's
    // instruments are marked for channel re-allocation, and the console
    // shows everything anew.
    void RefreshMidiDevices();
    CMultiExtDocTemplate* GetMidiViewTemplate(int nKind) const;
    CTonviaMultiDocTemplate* GetScoreTemplate() const { return m_pScoreTemplate; }
    CMultiExtDocTemplate* GetImageTemplate() const { return m_pImageTemplate; }

    // The one MIDI clipboard of the MIDI views.
    CMidiClipboard& GetMidiClipboard() const { return *m_pMidiClipboard; }
    // The one score clipboard of the score views.
    CScoreClipboard& GetScoreClipboard() const { return *m_pScoreClipboard; }

    // The active child frame's active view, or null.
    CView* GetActiveView() const;
    CMainFrame* GetMainFrame() const;
    // Both forward to the main frame; nothing without one.
    void SelectMode(int nMode, bool bForce);
    void SetModeForView(int nViewKind, bool bFlag);

    // Runs fn on the GUI thread and returns when it has run: directly on the
    // GUI thread, else through a posted task while the caller holds the
    // cross-thread lock. An empty fn throws std::bad_function_call.
    void RunOnGuiThread(const std::function<void()>& fn);
    // An OK/Cancel question from a worker thread, shown on the GUI thread
    // over the active modal window; IDOK or IDCANCEL. Once the program has
    // stopped running tasks the answer is IDCANCEL.
    int AskOnGuiThread(const CString& strText, const CString& strCaption);

    // The flags word is the framework's application flag word.
    DWORD GetFlags() const { return m_nAppFlags; }
    BOOL HasFlag(DWORD dwFlag) const { return (m_nAppFlags & dwFlag) != 0; }
    void SetFlag(DWORD dwFlag) { m_nAppFlags |= dwFlag; }
    void ClearFlag(DWORD dwFlags) { m_nAppFlags &= ~dwFlags; }
    BOOL IsBusy() const { return m_bBusy; }
    void SetBusy(BOOL bBusy) { m_bBusy = bBusy ? 1 : 0; }
    // Set by whoever asks recognition to offer scanning after a failed run.
    BYTE GetScanRequest() const { return m_nScanRequest; }
    void SetScanRequest(BYTE nRequest) { m_nScanRequest = nRequest; }
    // Set by the page loader when it corrected a page's resolution.
    BOOL IsLowResolutionCorrected() const { return m_bLowResolutionCorrected; }
    void SetLowResolutionCorrected(BOOL bCorrected) { m_bLowResolutionCorrected = bCorrected; }

    CLanguageManager& GetLanguageManager() { return m_languageManager; }
    // The word list of a recognition language (0 English, 1 German; null for
    // any other), loaded on the first request and kept until exit.
    const OcrWordDictionary* GetOcrDictionary(int nLanguage);

    // "{edition}Splash_{language}.png" with the edition word and the
    // language's code (nothing for no language).
    CString GetSplashImageName() const;
    // Clears every stored setting, the language choice and the page layouts
    // when the previous run asked for it; once.
    void ResetToFactoryDefaults();
    // Copies the sample pages beside the program into the user's documents,
    // never over a file that is there.
    void CopySampleFiles();
    // The copy itself: each sample missing in the target folder, whole or
    // not at all.
    static void CopySamples(const QString& strSourceFolder, const QString& strTargetFolder);
    // "$HOME/.halvorn/.tvliterun": the program's path (when property 69 is
    // set) and a line feed.
    void WriteRunMarkerFile();
    // The program's settings with their defaults and stored values.
    void RegisterProperties();
    void RegisterMoreProperties();
    // Offers the first leftover autosave file for retrieval.
    void RecoverAutosavedDocument();

    // Steps of InitInstance. While no language is chosen, asks for one with
    // the splash screen hidden and shows the splash screen of the chosen
    // one; then installs the translations of a language other than English.
    void ChooseLanguage(QSplashScreen& splash);
    // The six templates in the manager's order.
    void CreateDocTemplates();
    // Shows the main window with its stored state, then lets the splash
    // screen go.
    static void ShowMainWindow(CMainFrame& frame, QSplashScreen& splash);
    // Posts the opening of the first argument after the program that is not
    // a switch; switches may stand before or after it.
    void PostCommandLineFile(const QStringList& arguments);
    // Counts the start; every 1000th is congratulated. The first and every
    // 1000th show the About box, which closes by itself.
    void CountLaunch();
    // Posts the retrieval of leftover autosave files when there are any;
    // otherwise, with "Show Task Window on Start" (67), the welcome and
    // task windows. Never both.
    void PostStartWindows();
    // Sets or clears APP_FLAG_SCANNER_AVAILABLE by the scanner device
    // manager's answer, creating the manager and its back end.
    void NoteScannerAvailability();
    // The main window exists with its widget: paths are no longer queued.
    bool IsStartupComplete() const;
    // The first template that claims the path, else the first template.
    CDocTemplate* FindTemplateFor(const char* lpszPathName) const;

private:

    BYTE m_bBusy = 0;
    BYTE m_nScanRequest = 0;
    BOOL m_bLowResolutionCorrected = FALSE;
    CTonviaMultiDocTemplate* m_pScoreTemplate = nullptr;
    std::array<CMultiExtDocTemplate*, 4> m_midiViewTemplates{};
    CMultiExtDocTemplate* m_pImageTemplate = nullptr;
    // The scan view window, made hidden with the main window.
    std::unique_ptr<CZoomWnd> m_pZoomWnd;
    CLanguageManager m_languageManager;
    // Made in the constructor; every window reads its colours and images.
    std::unique_ptr<CTheme> m_pTheme;
    std::unique_ptr<CMidiClipboard> m_pMidiClipboard;
    // Installed for the score library (SetScoreClipboard) while it lives.
    std::unique_ptr<CScoreClipboard> m_pScoreClipboard;
    std::unique_ptr<OcrDictionarySet> m_pOcrDictionaries;
    // Installed for the settings dialog (SetPropertiesCommitHook) while it lives.
    std::unique_ptr<CTonvia4PropertiesCommit> m_pPropertiesCommit;
    // Installed for the image editor (SetImageEditorHost) while it lives.
    std::unique_ptr<CTonvia4ImageEditorHost> m_pImageEditorHost;
    std::recursive_mutex m_crossThreadLock;
    std::vector<std::string> m_pendingFiles;
    CDrumData m_pendingPattern;
    std::vector<CString> m_handedOverFiles;
    // Cleared by ExitInstance, from when no posted task runs any more.
    std::atomic<bool> m_bRunningTasks{true};
};

// Appends the names of the built-in instrument list, in its order: the
// choices of the default instruments of new scores.
void FillInstrumentNames(std::vector<CString>& names);

} // namespace tv
