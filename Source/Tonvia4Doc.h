#pragma once
// The score document: one open score or stand-alone MIDI file with its
// models, undo history, operation manager, id counter, properties and
// autosave record. A new document is filled as the application's flags word
// asks; an opened one is read by the file's extension. It saves as ZUZ and
// exports Standard MIDI Files and MusicXML.

#include "Autosave.h"
#include "Recognition/PageScoreBuilder.h"
#include "Mac/MacMFC/Document/Document.h"
#include "Score/DrumData.h"
#include "Score/ObjectIdCounter.h"
#include "Score/ScoreDocument.h"
#include "Score/View/ScoreViewDocument.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/OperationDocument.h"
#include "Undo/OperationHistory.h"

#include <array>
#include <chrono>
#include <memory>

namespace tv {

class CCmdUI;
class CMidi;
class CMidiPart;
class CMidiPerTrackView;
class CMidiTrack;
class CMidiView;
class CMultiOperation;
class COperationManager;
class CPart;
class CMultithreadProgressDlg;
class CProgressInterface;
class CRecogList;
class OcrWordDictionary;
class CScore;
class CScorePageList;
class CSystemTemplateList;
class CTonvia4View;
class TVQtActionManager;
struct CNewRirSettings;
struct CSystemTemplate;

// Output formats of WriteFile.
constexpr int SAVE_FORMAT_ZUZ = 0;
constexpr int SAVE_FORMAT_SMF0 = 1;
constexpr int SAVE_FORMAT_SMF1 = 2;
constexpr int SAVE_FORMAT_MUSICXML = 3;

// Document properties of the playback styles: swing, the randomizer and
// its start-time and velocity percentages.
constexpr UINT PROPERTY_SWING = 8322;
constexpr UINT PROPERTY_RANDOMIZE = 8323;
constexpr UINT PROPERTY_RANDOM_TIMING = 8324;
constexpr UINT PROPERTY_RANDOM_VELOCITY = 8326;
// The update hint of a play position set back before the start.
constexpr int HINT_PLAY_POSITION_RESET = 12;

class CTonvia4Doc : public CDocument,
                    public IPropertiesOwner,
                    public CScoreDocument,
                    public CScoreViewDocument,
                    public COperationDocument {
    DECLARE_DYNCREATE(CTonvia4Doc)
public:
    CTonvia4Doc();
    ~CTonvia4Doc() override;

    // The document's own settings with the pages the settings dialog shows
    // them on, in dialog order, then the internal set. The application
    // declares the shared pages for its copy with DeclareSharedProperties,
    // so that the values the user saved become the defaults of new
    // documents.
    void RegisterProperties();
    // The MIDI model plays swing (8322) and the randomizer (8323, with the
    // amounts 8324 and 8326) while the document asks for them; a changed
    // amount re-renders. After a whole build and whenever the properties
    // change.
    void ApplyPlaybackStyles();
    static void DeclareSharedProperties(IPropertiesOwner& owner);

    // Fills the new document as the application's flags word asks: the
    // first of its request bits decides, and is cleared. Without one it is
    // a new score from the new-score settings, as is the drum template's
    // score; both then take the document properties the user stored.
    BOOL OnNewDocument() override;
    // A new score of this document from the preset of the list that the
    // settings choose, or built from the custom line-up, on the page list's
    // paper. FALSE, leaving the document without a score, when the preset
    // is not listed or its file cannot be read.
    BOOL CreateScoreFromSettings(CNewRirSettings settings, CSystemTemplate custom, const CScorePageList& pageList,
                                 const CSystemTemplateList& list);
    // Reads the file by its extension, compared in lower case: a Standard
    // MIDI File ("mid", "midi", "rmi"), ZUZ ("zuz") or MusicXML ("xml").
    // Any other type is reported as not supported.
    BOOL OnOpenDocument(LPCSTR lpszPathName) override;
    // A copy of one part of another document, with the other's properties;
    // FALSE when the copy cannot be made.
    BOOL InitFromPart(CTonvia4Doc* pSource, CPart* pPart);
    // A MIDI-only document: one part with a track besides its first, and
    // one bar; with bRecordView a piano roll on that track opens and takes
    // recording.
    BOOL CreateMidiDocument(bool bRecordView);
    // A new window of the MIDI view kind (MIDI_VIEW_PIANO_ROLL ...) on the
    // part and track; the view, null without a template or a MIDI view.
    CMidiView* OpenMidiView(int nKind, CMidiPart* pPart, CMidiTrack* pTrack);
    // The piano roll on the first track that is not a part's leading one.
    void OpenPianoRoll();
    // A MIDI document whose bars play the application's pending pattern,
    // which the document keeps as its own.
    BOOL CreateDrumPatternDocument();
    // The pattern this document was made from; name and style are those
    // its patterns are generated under.
    CDrumData& GetPendingPattern() { return m_pendingPattern; }
    // Why a request cannot be met yet; FALSE.
    static BOOL ReportUnavailable(const char* lpszWhat);

    // Recognition into this new document: the pages from the set-up dialog
    // or the application's handed-over files, prepared, then recognised on
    // worker threads under a progress dialog into a new score, laid out
    // with the first view. The document is then named after the pages in
    // the last score folder, unwritten and modified. 0 on failure: no
    // pages, a cancelled dialog or job, a failed job or no view.
    int RecognizePages();
    // The pages to recognise, prepared; null when the user cancels or no
    // page is left. The list is the document's recognition list.
    CRecogList* BuildRecognitionList();
    // Adds the handed-over files' pages (when there are any) and raises
    // the list's largest page size to every page scanned at 200 to 1200
    // dpi. False when no handed-over page was found or the user cancelled.
    bool PreparePages(CRecogList* pList, CProgressInterface* pProgress);
    // The destination item, named after the first file, then one item per
    // page of each file; a PDF is converted to a TIFF beside it first.
    // False when no page was appended.
    bool AddHandedOverPages(CRecogList* pList, CProgressInterface* pProgress);
    // The tasks of the progress dialogs; the user data is the document.
    static BOOL PreparePagesTask(CProgressInterface* pProgress, void* pUserData);
    static int RecognitionTask(CMultithreadProgressDlg* pDialog, void* pUserData);
    CRecogList* GetRecognitionList() const { return m_pRecogList.get(); }
    // The word list of the recognition language that the last recognition
    // corrected its text with; null when none.
    const OcrWordDictionary* GetRecognitionDictionary() const { return m_pRecogDictionary; }
    // The counts of the last successful recognition.
    const TRecogStatistics& GetRecognitionStatistics() const { return m_recogStatistics; }

    // Save: the document's own file again, or Save As when it has none or
    // was just recognised. A MIDI-only document keeps the SMF format it has.
    void OnFileSave() override;
    // Offers ZUZ, MusicXML and both MIDI formats for a score (ZUZ first),
    // the MIDI formats for a MIDI-only document.
    void OnFileSaveAs() override;
    // "Save as MusicXML...": the save dialog with the MusicXML type chosen.
    void OnFileSaveAsMusicXml();
    // Playback of the document's MIDI model: Play-Pause plays from the
    // position or pauses; Stop stops and rewinds; Rewind stops and sets the
    // position before the start, which the MIDI views and the console hear
    // of (hint 12). None of them plays while the jukebox does.
    void PlayPause() override;
    void Stop();
    void Rewind() override;
    // Application-wide on the main window: "," rewinds and Space plays or
    // pauses the active document; either then shows the Playback page.
    static void CreatePlaybackShortcuts(CWnd* pMainWnd);
    // The document's command table, for any CTonvia4Doc. Commands whose
    // dialog, window or view the program does not have stay disabled.
    static void RegisterCommands(TVQtActionManager& manager);
    // Enabled with a MIDI model while the jukebox does not play.
    void UpdateIfMidi(CCmdUI* pCmdUI) const;
    // "Show/Hide Playback Console": closes the console when it shows this
    // document, else opens it for this document, shows the Playback page
    // and hides the mini console. Checked while it shows this document.
    void ShowHidePlaybackConsole();
    void UpdatePlaybackConsole(CCmdUI* pCmdUI) const;
    // The console for this document without the toggle, at the work area's
    // top right ("Keep Playback Console open" after opening).
    void OpenPlaybackConsoleForItself();
    // Recording is not offered on this platform: Record, Record New Track
    // and Step Time Recording keep the playback window ready and are never
    // enabled.
    void ToggleRecord();
    void ToggleStepTimeRecording();
    // "ZUZ View": the frame of the first score view with an editing
    // context comes to the front.
    void ShowScoreView();
    // "Default Tempo...": the score's default tempo in the tempo dialog,
    // set as one undo step on OK.
    void EditDefaultTempo();
    // "Convert MIDI to ZUZ...": the conversion's options in their dialog;
    // on OK the MIDI model is quantised and prepared, and a new score
    // document is made from it.
    void ConvertMidiToNewScore();
    // "Instrument Templates...": the score's voices in their dialog, the
    // changed table one undo step; then the Playback page and every view.
    void EditInstrumentTemplates();
    // The automatic drum-track pattern from the MIDI model, preset from the
    // document's pattern, whose name and style follow an OK.
    void CreateDrumTrack();
    // Enabled when the MIDI model's percussion instruments are used by an
    // event.
    void UpdateDrumTrack(CCmdUI* pCmdUI) const;
    // Swing (8322) and the randomizer (8323) on or off, then the styles
    // and every view follow.
    void TogglePlaybackStyle(UINT nProperty);
    // Enabled and checked from the property for a document of its own score
    // and model; otherwise disabled, checked only for a model of its own
    // with the property set.
    void UpdatePlaybackStyle(UINT nProperty, CCmdUI* pCmdUI) const;
    // The framework's save of a closing document.
    BOOL OnSaveDocument(LPCSTR lpszPathName) override;
    // Writes the document in one of the SAVE_FORMAT_ formats. ZUZ is the
    // document's own file; MIDI and MusicXML of a score are exports that
    // leave its path and modified flag alone. bSilent keeps articulations.
    // FALSE, with the user told, when nothing was written.
    BOOL WriteFile(const CString& strPath, int nFormat, bool bSilent);
    // The temporary MIDI file of an audio export: format 1, quiet, and
    // nothing of the document, the recent-file list or the last MIDI
    // folder changed by it. False for no document of this class, outside
    // the program's application or when the write fails.
    static bool WriteAudioExportMidi(CDocument* pDocument, const CString& strPath);
    // The name Save As proposes, without extension: the path, or for an
    // untitled score the last ZUZ folder with the score's title.
    CString MakeSaveName(const CString& strPath, const CString& strExtension) const;
    // The name when it is not empty, else the last ZUZ folder with the
    // score's title and the extension.
    CString GetDefaultExportPath(const CString& strName, const CString& strExtension) const override;
    // Whether a MIDI file of the document leaves out the articulations:
    // only of a MIDI model that mirrors a score, never in a silent write,
    // and then as the user last answered (application property 1442, 0:
    // for notation programs, without articulations).
    bool RemovesArticulations(bool bSilent) const;
    // Before a MIDI file of a score is written, unless silent: while
    // application property 1443 asks for it, the user chooses between the
    // file for notation programs and the one for playback; the answer goes
    // to property 1442, and a ticked box stops the question.
    void AskArticulationChoice(bool bSilent);
    // The centred page layout around an export or a print: Apply remembers
    // the history's current step and switches the view (null: the first
    // view with an editing context) to its centred page layout, which may
    // record a step; it answers the remembered step, null without such a
    // view; the redo steps wait aside meanwhile. Revert undoes through the
    // view's Undo command when the current step is another one and puts
    // the redo steps back, so that the history with its undo and redo
    // lists, the score and the modified flag are as they were.
    CMultiOperation* ApplyPageCentering(CTonvia4View* pView) override;
    void RevertPageCentering(CMultiOperation* pRemembered, CTonvia4View* pView) override;
    // The program's score template makes the document.
    CScoreViewDocument* CreateDocumentFromPart(CPart* pPart) override;
    // The MIDI model plays.
    bool IsMidiPlaying() const override;
    // The autosave file: the score alone, the document left as it was;
    // false without a score.
    bool WriteAutosaveFile(const CString& strPath);
    // Gives the frame of the view the title suffix " : " + text and
    // refreshes its title; an empty text changes nothing.
    static void SetFrameTitleSuffix(CView* pView, const CString& strText);
    // Timer 1 is the one-minute autosave tick.
    void OnTimer(UINT_PTR nIDEvent) override;
    // Once shown: the association of page images when the user asked for
    // it on opening; a retrieved file offers Save As under a new name, then
    // the next leftover autosave file is retrieved. Otherwise the tasks
    // after recognition run.
    void OnShownAfterOpening() override;
    // The first paint after an open logs its time since the open began.
    void OnViewPainted() override;

    CScore* GetScore() const override { return m_pScore.get(); }
    // The MIDI model, built first when an open left its build for later.
    CMidi* GetMidi() override;
    CMidi* GetLinkedMidi() override { return m_pMidi.get(); }
    // Whether the document has a MIDI model, built or still to build.
    bool HasMidi() const { return m_pMidi != nullptr; }
    // An open leaves the build for after the first paint; then the styles
    // are applied and the console follows the built model.
    void OnMidiModelBuilt(CMidi* pMidi) override;
    void UpdateAllDocumentViews(int nHint, CObject* pHint) override { UpdateAllViews(nullptr, nHint, pHint); }
    // Every MIDI view of the document but the sender takes the hint.
    void UpdateMidiViews(CView* pSender, int nHint, CMidiHint* pHint) override;
    COperationManager* GetOperationManager() override { return m_pOperationManager.get(); }
    COperationManager* GetOperationManager() const override { return m_pOperationManager.get(); }
    COperationHistory& GetHistory() { return m_history; }
    CAutosave& GetAutosave() { return m_autosave; }
    BOOL HasOwnScore() const override;
    BOOL HasPerTrackMidiView() const override;
    CMidiPerTrackView* GetRecordTrackView(int nIndex) const override;
    void SetRecordTrackViews(CMidiPerTrackView* pFirst, CMidiPerTrackView* pSecond) override;
    BOOL HasOwnMidi() const;
    CView* GetFirstView() const override;
    // This document's export or the application's document building.
    bool IsBusy() const override;
    BOOL SetBusy(BOOL bBusy) override;
    BOOL IsReady() const override { return m_bReady; }
    // Save goes through Save As: the document was just recognised.
    bool IsSaveAsRequired() const { return m_bSaveAsRequired != 0; }
    // Set when a retrieved autosave file opened; the view's first task
    // reads and clears it.
    BOOL IsRecovered() const { return m_bRecovered; }
    void SetRecovered(BOOL bRecovered) { m_bRecovered = bRecovered; }
    // A score just recognised into this document, once shown: the System
    // Report (setting 8249) and what its answer asks for, the signature
    // unification (530) and Save As (8250). Runs once per recognition.
    void RunAfterRecognitionTasks();
    bool IsFromRecognition() const { return m_bFromRecognition != 0; }
    void SetFromRecognition(bool bFromRecognition) { m_bFromRecognition = bFromRecognition ? 1 : 0; }
    bool AreAfterRecognitionTasksDone() const { return m_bAfterRecognitionDone != 0; }
    void SetRecognitionStatistics(const TRecogStatistics& statistics) { m_recogStatistics = statistics; }
    // The score's page-image files in the image editor, one document per
    // file.
    void OpenPageImagesInEditor();
    // Deferred tasks keep a weak handle and skip their work when the
    // document has gone.
    std::weak_ptr<CTonvia4Doc> GetWeakHandle() const { return m_pSelf; }

    // CScoreDocument
    IPropertiesOwner& GetDocumentProperties() override { return *this; }
    CObjectIdCounter& GetObjectIdCounter() override { return m_counter; }
    // COperationDocument
    CScorePathRoot* GetScorePathRoot() override;
    CMidiPathRoot* GetMidiPathRoot() override;
    // A change beside the history cannot be undone, so no step brings the
    // saved state back; clearing the flag marks the current step as saved.
    // The windows' titles follow the flag.
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    void SetModifiedByHistory(BOOL bModified) override;
    void OnAutosaveEdit() override;
    void OnStepBeginning() override { GetMidi(); }

private:
    // The branches of OnNewDocument.
    BOOL OpenRecoveredFile();
    // The retrieved document takes back the path, title and Save As rule
    // of the document its file was written for, its title marked as
    // retrieved, and keeps its work in an autosave file of its own.
    void TakeRecoveredOrigin(const CAutosave::Origin& origin);
    // The score of the named preset from the new-score dialog's starting
    // values, the dialog not shown.
    BOOL CreateScoreFromStartingValues(const char* lpszPreset);
    // A new score built from the current score structure; FALSE, without a
    // score, when there is none or it could not be built.
    BOOL CreateScoreFromStructure();
    // The score of the pending MIDI-to-score conversion.
    BOOL CreateScoreFromMidi();
    // Every document property back to its default, then to the value the
    // user stored for it.
    void TakeStoredProperties();
    // The branches of OnOpenDocument.
    BOOL OpenMidi(LPCSTR lpszPathName);
    BOOL OpenZuz(LPCSTR lpszPathName);
    BOOL OpenMusicXml(LPCSTR lpszPathName);
    // Tells the user why a file of another type does not open; FALSE.
    BOOL RefuseFileType(LPCSTR lpszPathName, const QString& strExtension);
    // Every page image of every part was found.
    bool HasAllPageImages() const;
    // Asks what to do about page images that are not where the score says,
    // and does it: search, associate them again, or nothing.
    void AskForMissingPageImages();
    // Looks for every part's missing page images, a progress step a part;
    // false when one stays missing or the user cancels.
    bool SearchImagesTask(CProgressInterface* pProgress);
    // A new empty score of this document with its operation manager.
    void CreateScore();
    // A MIDI model of this document that mirrors the score.
    // bBuildLater links the model and leaves its build to the first paint
    // or the first use that needs it.
    void CreateMidiFromScore(bool bBuildLater = false);
    // The view given, else the first score view with an editing context.
    CTonvia4View* FindEditingView(CTonvia4View* pView) const;
    // The first score view measures the score's texts and has the parts
    // laid out again; FALSE without such a view or its window.
    BOOL MeasureTextsInView();
    // Sets the flag and, when it changed, the titles of the windows.
    void ApplyModifiedFlag(BOOL bModified);

    // The formats of WriteFile.
    BOOL SaveZuz(const CString& strPath);
    BOOL SaveMidi(const CString& strPath, int nFormat, bool bSilent);
    // One MusicXML file per part, written under a progress dialog; FALSE
    // when some file could not be written.
    BOOL ExportMusicXml(const CString& strPath);
    // The task of the export's progress dialog; the user data is the path.
    BOOL MusicXmlExportTask(CProgressInterface* pProgress, const CString& strPath);

    BYTE m_bBusy = 0;
    bool m_bStepTimeRecording = false;
    // The user chose to associate the page images again when the open
    // missed them: the view's command runs once the window shows.
    BYTE m_bAssociateWhenShown = 0;
    BYTE m_bSaveAsRequired = 0;
    CDrumData m_pendingPattern;
    BYTE m_bRecovered = 0;
    BYTE m_bFromRecognition = 0;
    BYTE m_bAfterRecognitionDone = 0;
    BYTE m_bReady = 1;
    std::unique_ptr<CScore> m_pScore;
    std::unique_ptr<CMidi> m_pMidi;
    std::array<CMidiPerTrackView*, 2> m_recordTrackViews{};   // not owned
    COperationHistory m_history;
    CObjectIdCounter m_counter;
    std::unique_ptr<COperationManager> m_pOperationManager;
    CAutosave m_autosave;
    // Only while RecognizePages runs.
    std::unique_ptr<CRecogList> m_pRecogList;
    const OcrWordDictionary* m_pRecogDictionary = nullptr;
    TRecogStatistics m_recogStatistics;
    std::shared_ptr<CTonvia4Doc> m_pSelf;
    // When the last open began, and whether its first paint is still to
    // be logged.
    std::chrono::steady_clock::time_point m_openStart;
    bool m_bFirstPaintPending = false;
};

} // namespace tv
