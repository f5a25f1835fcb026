/*
 * Builds, opens and saves a document that holds a score, a MIDI model or both. A new document
 * picks its source from the application's request flags, an opened one from the file's extension.
 * Where there is a score, the MIDI model is linked to it and its parts are built from the music,
 * at once or after the first paint. Code that needs the finished model must therefore go through
 * GetMidi, since m_pMidi may still await its build. Saving runs through WriteFile, which passes
 * each format to its own method.
 */
#include "Tonvia4Doc.h"

#include "IO/ZuzReader.h"
#include "ImageEditor/ImageAssociateNotFoundDlg.h"
#include "IO/ZuzWriter.h"
#include "IO/MusicXML_Export/MusicXmlWriter.h"
#include "MIDI/Editor/MidiFrame.h"
#include "MIDI/Editor/MidiPlayRangeDialog.h"
#include "MIDI/Editor/MidiConsole.h"
#include "MIDI/Editor/MidiView.h"
#include "MIDI/Editor/MidiViewBase.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiFileReader.h"
#include "MIDI/MidiFileWriter.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiToScore.h"
#include "MIDI/MidiTrack.h"
#include "MIDI/MidiTrackEvent.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/Document/MultiExtDocTemplate.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/RecentFileList.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Recognition/RecogList.h"
#include "Score/NewRirSettings.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScorePageList.h"
#include "Score/SystemTemplateList.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/Tonvia4View.h"
#include "Tonvia4.h"
#include "TonviaMultiDocTemplate.h"
#include "UI/ChildFrame.h"
#include "UI/MainFrame.h"
#include "UI/MiniConsole.h"
#include "UI/NewRirDlg.h"
#include "UI/ScrStrucModel.h"
#include "Undo/OperationManager.h"

#include <QCoreApplication>
#include <QLocale>

#include <chrono>

namespace tv {
namespace {

// Clears the ready flag for a scope and restores what it was on every exit.
class CNotReadyScope {
public:
    // The old value is copied before the body clears the flag, so scopes can be nested: with the
    // flag at 1 the outer scope keeps 1 and the inner one 0, and the flag returns to 1 only when
    // the outer one ends.
    explicit CNotReadyScope(BYTE& bReady) : m_bReady(bReady), m_bPrevious(bReady) { m_bReady = 0; }
    ~CNotReadyScope() { m_bReady = m_bPrevious; }
    // A copy would write the old value back a second time, possibly over a newer one.
    CNotReadyScope(const CNotReadyScope&) = delete;
    CNotReadyScope& operator=(const CNotReadyScope&) = delete;

private:
    BYTE& m_bReady;
    BYTE m_bPrevious;
};

// Whole milliseconds from the start to now, for the timing lines of the log.
long long ElapsedMilliseconds(std::chrono::steady_clock::time_point start)
{
    // The cast cuts off fractions: 1999 microseconds give 1. The steady clock is not moved by
    // changes of the system time.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// The text after the last '.', lower-cased.
QString ExtensionOf(LPCSTR lpszPathName)
{
    const QString strPath = QString::fromUtf8(lpszPathName);
    const int nDot = strPath.lastIndexOf('.');
    // "/a/Song.MID" gives "mid" and a path without a dot gives an empty string. For "/a.b/song"
    // the result is "b/song", which matches no known type, so such a file is refused like one
    // without an extension.
    return nDot < 0 ? QString() : QLocale().toLower(strPath.mid(nDot + 1));
}

// The format a type of the save dialog leads to; ZUZ for any other type.
int FormatOfFileType(int nType)
{
    switch (nType) {
    case FILE_TYPE_MUSICXML:
        return SAVE_FORMAT_MUSICXML;
    case FILE_TYPE_SMF0:
        return SAVE_FORMAT_SMF0;
    case FILE_TYPE_SMF1:
        return SAVE_FORMAT_SMF1;
    default:
        return SAVE_FORMAT_ZUZ;
    }
}

// The save dialog leaves a typed name as it is; the file must still carry
// the extension it is opened by.
CString WithExtensionOf(const CString& strPath, int nFormat)
{
    // An extension the user typed is kept, even one that is not the format's own. "song" becomes
    // "song.mid" for either SMF format.
    if (!PathGetExtension(strPath).IsEmpty())
        return strPath;
    switch (nFormat) {
    case SAVE_FORMAT_SMF0:
    case SAVE_FORMAT_SMF1:
        return strPath + ".mid";
    case SAVE_FORMAT_MUSICXML:
        return strPath + ".xml";
    default:
        return strPath + ".zuz";
    }
}

// The SMF format of the model as a save format.
int SaveFormatOfMidi(const CMidi& midi)
{
    // Any format number other than 1 is saved as SMF 0.
    return midi.GetSmfFormat() == 1 ? SAVE_FORMAT_SMF1 : SAVE_FORMAT_SMF0;
}

// The preset the drum-template request builds its score from.
constexpr const char* kDrumSystemTemplate = "IDR_ST_SYSTEM_DRUM";

} // namespace

IMPLEMENT_DYNCREATE(CTonvia4Doc, CDocument)

CTonvia4Doc::CTonvia4Doc()
    : m_history(this)
    , m_pSelf(this, [](CTonvia4Doc*) {})
{
    RegisterProperties();
    m_autosave.SetDocument(this);
}

CTonvia4Doc::~CTonvia4Doc()
{
    // The mini console holds a plain pointer to the model and must let go of it before the model
    // is destroyed below. Only a pointer to this document's model is cleared; another document's
    // stays.
    if (m_pMidi != nullptr && GetMiniConsoleMidi() == m_pMidi.get())
        SetMiniConsoleMidi(nullptr);
    // The playback range dialog must not outlive the range it edits.
    if (const CMidiPlayRangeDialog* pRange = CMidiPlayRangeDialog::GetOpen();
        pRange != nullptr && m_pMidi != nullptr && pRange->GetMidi() == m_pMidi.get())
        CMidiPlayRangeDialog::EditPlaybackRange(nullptr);
    // The console of this document goes without its close handler.
    if (CMidiConsole* pConsole = CMidiConsole::GetConsole(); pConsole != nullptr && m_pMidi != nullptr
                                                            && pConsole->GetMidi() == m_pMidi.get()) {
        // Both steps happen while the model still exists, because the console points to it.
        pConsole->DestroyWindow();
        delete pConsole;
    }
    // Playback and its highlights stop while the score they name is alive.
    if (m_pMidi != nullptr)
        m_pMidi->DetachPlayController();
    // The members go in a fixed order here instead of the reverse order of their declaration,
    // which a change in the header could alter.
    m_pScore.reset();
    m_pMidi.reset();
    m_pOperationManager.reset();
    // The deleter of m_pSelf is empty, so nothing is freed twice. The reset makes weak pointers
    // taken from it expire, so a queued call that locks one finds no document.
    m_pSelf.reset();
}

// Builds the new document from the first request flag that is set, tested in the order of the
// branches below; without one the set-up dialog asks. FALSE means that no document comes about,
// whether the user cancelled or the build failed.
BOOL CTonvia4Doc::OnNewDocument()
{
    const CNotReadyScope notReady(m_bReady);
    if (!CDocument::OnNewDocument())
        return FALSE;
    // The branches that go through CreateScore replace this manager with a new one on the same
    // history and counter.
    m_pOperationManager = std::make_unique<COperationManager>(this, &m_history, &m_counter);
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    // This is a snapshot: clearing a flag in the application does not change which branch is
    // taken. Without an application it is 0, so the branches that use pApp are reached only when
    // there is one.
    const DWORD dwFlags = pApp != nullptr ? pApp->GetFlags() : 0;
    CToolPaletteState& tools = GetToolPaletteState();
    if (dwFlags & APP_FLAG_RECOGNIZE) {
        // The flag goes down before the work starts, so neither a failed run nor a document opened
        // meanwhile takes the request a second time.
        pApp->ClearFlag(APP_FLAG_RECOGNIZE);
        const int nResult = RecognizePages();
        // A recognised score has no file of its own kind yet, so the first save has to ask for a
        // name.
        m_bSaveAsRequired = 1;
        tools.SetModeFlags(CToolPaletteState::MODE_AUTO_BEAMING | CToolPaletteState::MODE_AUTO_SPACING,
                           CToolPaletteState::MODE_AUTO_SPACING);
        if (nResult == 0)
            return FALSE;
        // Only runs that gave a result are counted, as the failure has returned above.
        pApp->SetInt(PROPERTY_RECOGNITION_COUNT, pApp->GetInt(PROPERTY_RECOGNITION_COUNT) + 1);
        CreateMidiFromScore();
        return TRUE;
    }
    if (dwFlags & APP_FLAG_SCORE_STRUCTURE) {
        pApp->ClearFlag(APP_FLAG_SCORE_STRUCTURE);
        if (!CreateScoreFromStructure())
            return FALSE;
        CreateMidiFromScore();
        return TRUE;
    }
    if (dwFlags & APP_FLAG_MIDI_TO_SCORE) {
        pApp->ClearFlag(APP_FLAG_MIDI_TO_SCORE);
        if (!CreateScoreFromMidi())
            return FALSE;
        CreateMidiFromScore();
        return TRUE;
    }
    // The recovery flag stays up on purpose: the opening of the file tests it, and
    // OpenRecoveredFile clears it afterwards.
    if (dwFlags & APP_FLAG_RECOVERY)
        return OpenRecoveredFile();
    // The second flag asks for a record view and counts only together with this one.
    // CreateMidiDocument clears both.
    if (dwFlags & APP_FLAG_NEW_MIDI)
        return CreateMidiDocument((dwFlags & APP_FLAG_MIDI_RECORD_VIEW) != 0);
    if (dwFlags & APP_FLAG_DRUM_TEMPLATE) {
        pApp->ClearFlag(APP_FLAG_DRUM_TEMPLATE);
        // A document without the score it was asked for would be an empty
        // window: the request fails instead.
        if (!CreateScoreFromStartingValues(kDrumSystemTemplate))
            return FALSE;
        TakeStoredProperties();
        tools.SetModeFlags(CToolPaletteState::MODE_MASK, CToolPaletteState::MODE_AUTO_BEAMING);
    } else if (dwFlags & APP_FLAG_MIDI_DRUM_TRACK) {
        return CreateDrumPatternDocument();
    } else {
        CNewRirDlg dlg;
        if (dlg.DoModal() != IDOK)
            return FALSE;
        if (!CreateScoreFromSettings(dlg.m_settings, dlg.m_description, dlg.m_pageList, dlg.m_templates))
            return FALSE;
        TakeStoredProperties();
        tools.SetModeFlags(CToolPaletteState::MODE_MASK | CToolPaletteState::MODE_AUTO_BEAMING, 0);
    }
    // Only the drum template and the set-up dialog arrive here; the other requests have returned
    // with their own settings.
    tools.SetModeFlags(CToolPaletteState::MODE_MASK | CToolPaletteState::MODE_AUTO_SPACING,
                       CToolPaletteState::MODE_AUTO_SPACING);
    // The model is linked last, when the score it is built from is complete.
    CreateMidiFromScore();
    return TRUE;
}

// The settings and the template come by value, so whatever LoadTemplate does to them leaves the
// caller's dialog alone. After a failure there is no score at all, not a half-filled one.
BOOL CTonvia4Doc::CreateScoreFromSettings(CNewRirSettings settings, CSystemTemplate custom,
                                          const CScorePageList& pageList, const CSystemTemplateList& list)
{
    m_pScore = std::make_unique<CScore>();
    if (m_pScore->LoadTemplate(this, settings, custom, pageList, list))
        return TRUE;
    LOG(WARNING) << "The system template " << settings.systemType << " did not load";
    m_pScore.reset();
    return FALSE;
}

BOOL CTonvia4Doc::CreateScoreFromStartingValues(const char* lpszPreset)
{
    // The dialog is built but not shown: its members supply the starting values, and only the
    // system type is replaced by the preset found by name.
    CNewRirDlg dlg;
    dlg.m_settings.systemType = dlg.m_templates.Find(lpszPreset);
    return CreateScoreFromSettings(dlg.m_settings, dlg.m_description, dlg.m_pageList, dlg.m_templates);
}

BOOL CTonvia4Doc::CreateScoreFromStructure()
{
    m_pScore = std::make_unique<CScore>();
    m_pScore->SetDocument(this);
    // The properties are taken before the structure is built into the score, so the build already
    // works with the stored values.
    TakeStoredProperties();
    if (!BuildDocumentFromStructure(CScoreStructure4::GetCurrent(), this)) {
        LOG(WARNING) << "No document could be built from the score structure";
        m_pScore.reset();
        return FALSE;
    }
    m_pScore->LayoutWithFirstView();
    m_pScore->InvalidateLayout(nullptr);
    m_pScore->InvalidateLayout(nullptr);
    return TRUE;
}

BOOL CTonvia4Doc::CreateScoreFromMidi()
{
    CreateScore();
    TakeStoredProperties();
    if (!MidiToScoreContext::Run(m_pScore.get())) {
        LOG(WARNING) << "The MIDI model was not converted to a score";
        // The score is dropped, so the document does not count as having one of its own.
        m_pScore.reset();
        return FALSE;
    }
    m_pScore->LayoutWithFirstView();
    m_pScore->InvalidateLayout(nullptr);
    return TRUE;
}

void CTonvia4Doc::TakeStoredProperties()
{
    // Defaults come first, so a property that the store does not hold ends at its default and not
    // at an earlier value.
    ResetToDefaults();
    ReloadFromStore();
}

// The result is FALSE in every case, so a caller can return this call directly.
BOOL CTonvia4Doc::ReportUnavailable(const char* lpszWhat)
{
    const CString strText = CString(lpszWhat) + " is not available in this version.";
    LOG(WARNING) << strText.GetString();
    AfxMessageBox(strText, MB_ICONINFORMATION);
    return FALSE;
}

BOOL CTonvia4Doc::OpenRecoveredFile()
{
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    const CString strRecoveryPath = CAutosave::GetRecoveryPath();
    // The autosave file goes once it is open: it is neither the last file
    // nor one to open again.
    const CString strLastFile = pApp->GetString(PROPERTY_LAST_FILE);
    const CString strLastFolder = pApp->GetString(PROPERTY_LAST_SCORE_FOLDER);
    // The recovery flag is still up during this call. That is how OnOpenDocument of the new
    // document recognises the autosave file and sets m_bRecovered, so the flag may be cleared only
    // afterwards.
    auto* pRecovered = dynamic_cast<CTonvia4Doc*>(pApp->OpenDocumentFile(strRecoveryPath));
    // Opening a score file stores its path and folder as the last ones, so both are put back to
    // what they were before the call.
    pApp->SetString(PROPERTY_LAST_FILE, strLastFile);
    pApp->SetString(PROPERTY_LAST_SCORE_FOLDER, strLastFolder);
    if (CRecentFileList* pRecentFiles = pApp->m_pRecentFileList.get()) {
        // The loop runs backwards because Remove shifts the later entries down: after entry 2 is
        // removed, entries 1 and 0 keep their places.
        for (int i = pRecentFiles->GetSize() - 1; i >= 0; --i)
            if ((*pRecentFiles)[i] == strRecoveryPath)
                pRecentFiles->Remove(i);
    }
    if (pRecovered != nullptr) {
        // After a success the next leftover file waits until OnShownAfterOpening has asked the
        // user about this one. After a failure nothing will be shown, so the search goes on from
        // here.
        pRecovered->TakeRecoveredOrigin(CAutosave::ReadRecoveryOrigin());
        pApp->ClearFlag(APP_FLAG_RECOVERY);
    } else {
        CAutosave::PostRecoverAutosavedFiles();
    }
    // This empty document only carried the request; the opened one replaces it.
    return FALSE;
}

void CTonvia4Doc::TakeRecoveredOrigin(const CAutosave::Origin& origin)
{
    // An autosave file from before origins were kept belongs to nobody's
    // file: the work must be saved under a new name.
    m_strPathName = origin.strPath;
    // The title comes from the first source that has one: the stored title, the file name of the
    // origin, the template's default. The recovered mark is then added to whichever it was.
    if (!origin.strTitle.IsEmpty())
        SetTitle(origin.strTitle);
    else if (!origin.strPath.IsEmpty())
        SetTitle(PathGetFileName(origin.strPath));
    else if (CDocTemplate* pTemplate = GetDocTemplate())
        pTemplate->SetDefaultTitle(this);
    SetTitle(CAutosave::MarkRecovered(GetTitle()));
    m_bSaveAsRequired = origin.bSaveAsRequired ? 1 : 0;
    // The retrieved work is not in the user's file, so the document counts as changed and no undo
    // step leads back to a saved state.
    SetModifiedFlag(TRUE);
    // The retrieved file is deleted next; a second crash must not lose the
    // work.
    m_autosave.SaveNow();
}

BOOL CTonvia4Doc::CreateMidiDocument(bool bRecordView)
{
    // A model that is already there is kept. The flags are cleared and TRUE is returned in both
    // cases.
    if (!m_pMidi) {
        m_pMidi = std::make_unique<CMidi>();
        m_pMidi->AttachDocument(this);
        // The part comes with its first track; the notes go to a second one.
        CMidiPart* pPart = m_pMidi->AddPart(0);
        // AddPart brought track 0, so the track added here is the one that GetTrack(1) finds
        // below.
        pPart->AppendTrack(std::make_unique<CMidiTrack>(m_pMidi->NextObjectId(), FALSE));
        pPart->AppendBar(TRUE);
        CMidiTrack* pTrack = pPart->GetTrack(1);
        if (bRecordView && pTrack != nullptr) {
            // If no view could be opened, the cast gives null, and the document then simply has no
            // record view.
            auto* pView = dynamic_cast<CMidiPerTrackView*>(OpenMidiView(MIDI_VIEW_PIANO_ROLL, pPart, pTrack));
            SetRecordTrackViews(pView, nullptr);
        }
    }
    if (CTonvia4App* pApp = CTonvia4App::GetTonvia4App())
        pApp->ClearFlag(APP_FLAG_NEW_MIDI | APP_FLAG_MIDI_RECORD_VIEW);
    return TRUE;
}

// Makes a MIDI document as for a plain new one and fills its note track from the pending drum
// pattern. FALSE comes only when no part was created.
BOOL CTonvia4Doc::CreateDrumPatternDocument()
{
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    pApp->SetFlag(APP_FLAG_NEW_MIDI);
    CreateMidiDocument(false);
    // All three request flags go down together, so the next new document starts without any of
    // them.
    pApp->ClearFlag(APP_FLAG_NEW_MIDI | APP_FLAG_MIDI_DRUM_TRACK | APP_FLAG_DRUM_TEMPLATE);
    CMidiPart* pPart = m_pMidi != nullptr && m_pMidi->GetPartCount() > 0 ? m_pMidi->GetPart(0) : nullptr;
    if (pPart == nullptr)
        return FALSE;
    // The pattern is copied into the document first, and the measures are filled from the copy, so
    // a later change of the application's pending pattern does not matter.
    m_pendingPattern = pApp->GetPendingPattern();
    // With one bar present and a pattern of 4 measures, three more are appended. A part that
    // already has more bars than the pattern keeps them.
    while (pPart->GetBarCount() < m_pendingPattern.GetMeasures())
        pPart->AppendBar(TRUE);
    for (CMidiSystem* pBar = pPart->GetFirstSystem(); pBar != nullptr; pBar = pBar->GetNext())
        pBar->SetTimeSignature(m_pendingPattern.GetBeats(), 4, 120, 8);
    // The hits go to the track the document's notes go to: rendering empties
    // the measure first, and the first track's measures hold the meters.
    CMidiTrack* pTrack = pPart->GetTrack(pPart->GetTrackCount(FALSE) - 1);
    int nMeasure = 0;
    for (CMidiSystem* pBar = pPart->GetFirstSystem(); pBar != nullptr; pBar = pBar->GetNext()) {
        if (CMidiMeasure* pMeasure = pBar->GetMeasureOfTrack(pTrack))
            pMeasure->FillFromDrumPattern(&m_pendingPattern, nMeasure);
        // A bar can stand for several measures of the pattern: with repeat counts 1, 2 and 1 the
        // bars start at pattern measures 0, 1 and 3. The count also moves on when a bar has no
        // measure for the track.
        nMeasure += pBar->GetRepeatCount();
    }
    return TRUE;
}

BOOL CTonvia4Doc::OnOpenDocument(LPCSTR lpszPathName)
{
    const CNotReadyScope notReady(m_bReady);
    // The same start serves two log lines: the one at the end of this method and the one for the
    // first paint in OnViewPainted.
    m_openStart = std::chrono::steady_clock::now();
    m_bFirstPaintPending = false;
    if (!CDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    if (pApp != nullptr) {
        POSITION pos = GetFirstViewPosition();
        // The view becomes the current one before the file is read, so it is already known while
        // the loading below runs.
        if (CMainFrame* pMainFrame = pApp->GetMainFrame(); pMainFrame != nullptr && pos != nullptr)
            pMainFrame->SetCurrentView(GetNextView(pos));
        // A file the event loop opens while the retrieved one loads is not
        // the retrieved file.
        if (pApp->HasFlag(APP_FLAG_RECOVERY) && CAutosave::GetRecoveryPath() == lpszPathName)
            m_bRecovered = 1;
    }
    const QString strExtension = ExtensionOf(lpszPathName);
    BOOL bOpened = FALSE;
    if (strExtension == "mid" || strExtension == "midi" || strExtension == "rmi")
        bOpened = OpenMidi(lpszPathName);
    else if (strExtension == "zuz")
        bOpened = OpenZuz(lpszPathName);
    else if (strExtension == "xml" || strExtension == "musicxml")
        bOpened = OpenMusicXml(lpszPathName);
    else
        return RefuseFileType(lpszPathName, strExtension);
    if (bOpened) {
        // The model may still await its build here, as after a large score. OnMidiModelBuilt then
        // hands it to the console again.
        SetMiniConsoleMidi(m_pMidi.get());
        LOG(INFO) << "open finished " << ElapsedMilliseconds(m_openStart) << " ms: " << lpszPathName;
        // Set only after a success, so that OnViewPainted acts once for each opened file.
        m_bFirstPaintPending = true;
    }
    return bOpened;
}

BOOL CTonvia4Doc::RefuseFileType(LPCSTR lpszPathName, const QString& strExtension)
{
    if (strExtension == "mxl") {
        // This type gets its own text because the user can get further with the uncompressed file.
        AfxMessageBox(PathGetFileName(lpszPathName)
                          + " cannot be opened: compressed MusicXML files (.mxl) cannot be read; open the "
                            "uncompressed .musicxml or .xml file instead.",
                      MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Saying nothing would leave the user guessing why nothing opened.
    AfxMessageBox(PathGetFileName(lpszPathName) + " cannot be opened: files of this type are not supported.",
                  MB_ICONEXCLAMATION);
    return FALSE;
}

// Reads a MIDI file into a model without a score. There are three outcomes: a clean read returns
// silently, a read with an error text warns and still opens, and a failed read reports the error
// and returns FALSE.
BOOL CTonvia4Doc::OpenMidi(LPCSTR lpszPathName)
{
    m_pOperationManager = std::make_unique<COperationManager>(this, &m_history, &m_counter);
    m_pMidi = std::make_unique<CMidi>();
    m_pMidi->AttachDocument(this);
    CMidiFileReader reader(lpszPathName);
    const bool bRead = reader.Read(*m_pMidi);
    // A read that dropped a track still opens, but the loss is shown.
    if (bRead && reader.GetErrorText().IsEmpty())
        return TRUE;
    // The reader's own text is preferred; the general one is used only when the read failed
    // without giving a reason.
    CString strMessage = reader.GetErrorText();
    if (strMessage.IsEmpty())
        strMessage = LoadStringResource(IDS_MIDI_OPEN_ERROR);
    CString strPosition;
    // The position is shown relative to the start of the data: a reader that stands 18 bytes past
    // it reports 18.
    strPosition.Format(LoadFormatStringResource(IDS_AT_POSITION), unsigned(reader.GetPosition() - reader.GetDataStart()));
    strMessage += strPosition;
    LOG(WARNING) << "Cannot read all of " << lpszPathName << ": " << strMessage.GetString();
    // The icon tells the two cases apart: an exclamation mark when the file opened with losses, a
    // stop sign when it did not open.
    MessageBoxA(nullptr, strMessage, LoadStringResource(IDS_MIDI_FILE), bRead ? MB_ICONEXCLAMATION : MB_ICONHAND);
    return bRead ? TRUE : FALSE;
}

BOOL CTonvia4Doc::OpenZuz(LPCSTR lpszPathName)
{
    // The score and its link to this document must exist before the reader, which is given the
    // document.
    CreateScore();
    CZuzReader reader(lpszPathName, this);
    if (!reader.LoadFile()) {
        LOG(WARNING) << "Cannot read " << lpszPathName;
        return FALSE;
    }
    // The view measures the texts as it draws them; only a document without
    // a score view takes another window's measure.
    if (!m_pScore->LoadZuz(this, reader, FALSE))
        return FALSE;
    // MeasureTextsInView gives FALSE without a score view. Only then is the layout made here, and
    // it is invalidated only if it succeeded.
    if (!MeasureTextsInView() && m_pScore->LayoutWithFirstView())
        m_pScore->InvalidateLayout(nullptr);
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    if (pApp != nullptr)
        pApp->SetString(PROPERTY_LAST_FILE, lpszPathName);
    // The flag suppresses the question about missing images; the && also spares the search through
    // the parts then.
    if ((pApp == nullptr || !pApp->HasFlag(APP_FLAG_NO_IMAGE_ASSOCIATION)) && !HasAllPageImages())
        AskForMissingPageImages();
    // A large score is drawn first; its model is built after the paint.
    CreateMidiFromScore(true);
    if (pApp != nullptr) {
        // The mode and the folder are set only here, after every step that can fail, so an
        // unreadable file changes neither.
        pApp->SetModeForView(VIEW_KIND_SCORE, false);
        pApp->SetString(PROPERTY_LAST_SCORE_FOLDER, PathGetDirectory(lpszPathName, TRUE));
    }
    return TRUE;
}

BOOL CTonvia4Doc::OpenMusicXml(LPCSTR lpszPathName)
{
    CreateScore();
    // The import gives the staves' voices the file's instruments, which
    // live in the MIDI document's set: the document is linked first, and
    // its parts are built from the score once it holds the music.
    m_pMidi = std::make_unique<CMidi>();
    // The model is linked while the score is still empty, so its parts have to be built by
    // RebuildFromScore further down. Without that call the document would show the music but not
    // play it.
    m_pMidi->SyncWithScore(m_pScore.get());
    CString strError;
    CString strWarning;
    if (!m_pScore->ImportMusicXml(this, lpszPathName, strError, strWarning)) {
        LOG(WARNING) << "Cannot read " << lpszPathName << ": " << strError.GetString();
        // The user learns why nothing opened.
        AfxMessageBox(PathGetFileName(lpszPathName) + " cannot be opened: " + strError + ".", MB_ICONEXCLAMATION);
        // The half-filled score and model stay in the members; the FALSE result makes the opening
        // fail as a whole.
        return FALSE;
    }
    // What the file could not give as it is, in one message.
    if (!strWarning.IsEmpty()) {
        LOG(WARNING) << "Read " << lpszPathName << " with changes: " << strWarning.GetString();
        AfxMessageBox(PathGetFileName(lpszPathName) + " was opened with changes:\n" + strWarning, MB_ICONINFORMATION);
    }
    if (!m_pMidi->RebuildFromScore())
        LOG(WARNING) << "The music of " << lpszPathName << " has no MIDI model: it plays nothing";
    // Called directly because this path does not go through CreateMidiFromScore, which does it for
    // the others. It comes after the rebuild, when the parts exist.
    ApplyPlaybackStyles();
    if (CTonvia4App* pApp = CTonvia4App::GetTonvia4App())
        pApp->SetModeForView(VIEW_KIND_SCORE, false);
    return TRUE;
}

bool CTonvia4Doc::HasAllPageImages() const
{
    for (int i = 0; i < m_pScore->GetPartCount(); ++i) {
        if (!m_pScore->GetPart(i)->AllPageImagesLoaded())
            return false;
    }
    // A score without parts also ends here: nothing is missing, so no question is asked.
    return true;
}

// Lets the user search for the missing images, link them by hand, or go on without them. The score
// stays open whatever is chosen.
void CTonvia4Doc::AskForMissingPageImages()
{
    CImageAssociateNotFoundDlg dialog;
    if (dialog.DoModal() != IDOK)
        return;
    switch (dialog.GetChoice()) {
    case CImageAssociateNotFoundDlg::choiceSearch: {
        // RunTask gives false both when an image was not found and when the search was cancelled,
        // so the same message follows in both cases.
        CProgressInterface progress([this](CProgressInterface* pProgress) { return SearchImagesTask(pProgress); });
        if (!progress.RunTask())
            AfxMessageBox("Searching failed.\nThe TIF image associated with this file was not found in home "
                          "directory.\nYou may reconnect TIF/ZUZ files here: VIEW > Associate Image Files.",
                          MB_ICONEXCLAMATION);
        break;
    }
    case CImageAssociateNotFoundDlg::choiceAssociate:
        // The score view's command: it runs once the score's window shows.
        m_bAssociateWhenShown = 1;
        break;
    default:
        break;
    }
}

// Looks for the images of the parts that lack some, one progress step for each part. True only if
// all of them were found and the user did not cancel.
bool CTonvia4Doc::SearchImagesTask(CProgressInterface* pProgress)
{
    pProgress->SetStatusText("Searching associated image files");
    const int nParts = m_pScore->GetPartCount();
    pProgress->BeginSubRange(nParts);
    bool bFound = true;
    for (int i = 0; i < nParts; ++i) {
        if (pProgress->IsCancelled())
            return false;
        pProgress->SetStep(i);
        CPart* pPart = m_pScore->GetPart(i);
        if (!pPart->AllPageImagesLoaded())
            bFound = pPart->FindMissingPageImages(pProgress) && bFound;
    }
    pProgress->EndSubRange();
    // The second test catches a cancel during the last part, after which the loop does not ask
    // again.
    return bFound && !pProgress->IsCancelled();
}

// Gives the document an empty score linked to it, and a new operation manager on the same history
// and counter. A score that was there before is destroyed, so no pointer to it may be used
// afterwards.
void CTonvia4Doc::CreateScore()
{
    m_pScore = std::make_unique<CScore>();
    // HasOwnScore compares this link with the document; without it the score would not be saved as
    // the document's own.
    m_pScore->SetDocument(this);
    m_pOperationManager = std::make_unique<COperationManager>(this, &m_history, &m_counter);
}

void CTonvia4Doc::CreateMidiFromScore(bool bBuildLater)
{
    m_pMidi = std::make_unique<CMidi>();
    if (bBuildLater) {
        // This only makes the link and returns. The playback styles need the parts, so they wait
        // for OnMidiModelBuilt.
        m_pMidi->SyncWithScoreLater(m_pScore.get());
        return;
    }
    m_pMidi->SyncWithScore(m_pScore.get());
    ApplyPlaybackStyles();
}

// The way to a model that is ready for use: a pending build is done before the pointer is
// returned. Null means that the document has no model. Reading m_pMidi directly does not start the
// build.
CMidi* CTonvia4Doc::GetMidi()
{
    if (m_pMidi != nullptr)
        m_pMidi->EnsureBuilt();
    return m_pMidi.get();
}

void CTonvia4Doc::OnMidiModelBuilt(CMidi* pMidi)
{
    // A message about a model that this document no longer holds is ignored.
    if (pMidi != m_pMidi.get())
        return;
    ApplyPlaybackStyles();
    // The console may have received the model unbuilt in OnOpenDocument; setting the same pointer
    // again lets it take in the finished one.
    if (GetMiniConsoleMidi() == pMidi)
        SetMiniConsoleMidi(pMidi);
}

// Makes this document a copy of a single part of another one. The part is cloned directly; the
// rest comes by way of a ZUZ image that the source writes in memory and this document reads back.
BOOL CTonvia4Doc::InitFromPart(CTonvia4Doc* pSource, CPart* pPart)
{
    const CNotReadyScope notReady(m_bReady);
    if (pSource == nullptr || pPart == nullptr)
        return FALSE;
    CreateScore();
    std::unique_ptr<CPart> pCopy = pPart->Clone(m_pScore.get());
    if (!pCopy) {
        m_pScore.reset();
        return FALSE;
    }
    m_pScore->AddPart(std::move(pCopy));
    m_pScore->InvalidateLayout(nullptr);
    // The writer has an empty path and SaveToFile is not called: the reader below takes its data
    // straight from it. The braces matter, as with parentheses the line would declare a function.
    CZuzWriter writer{CString()};
    pSource->WriteZuz(writer);
    CZuzReader reader(writer, this);
    if (!ReadZuz(reader))
        return FALSE;
    CreateMidiFromScore();
    // The base class is named because this class's own OnNewDocument would look at the request
    // flags and could show the set-up dialog.
    return CDocument::OnNewDocument();
}

void CTonvia4Doc::OnFileSave()
{
    // A document with a path can still need a name, for example a recognised score or a recovered
    // file whose origin asks for it.
    if (m_strPathName.IsEmpty() || m_bSaveAsRequired) {
        OnFileSaveAs();
        return;
    }
    // The score goes first: a document with a score is saved as ZUZ even when it also has a MIDI
    // model.
    if (HasOwnScore())
        WriteFile(m_strPathName, SAVE_FORMAT_ZUZ, false);
    else if (HasOwnMidi())
        WriteFile(m_strPathName, SaveFormatOfMidi(*m_pMidi), false);
}

void CTonvia4Doc::OnFileSaveAs()
{
    // The proposal carries no extension, since MakeSaveName cuts it. WithExtensionOf adds the one
    // that fits the type chosen in the dialog.
    const CString strProposed = MakeSaveName(m_strPathName, "zuz");
    const bool bScore = HasOwnScore();
    int nType = 1;
    const QString strChosen =
        TVQtFileDialog::GetSaveFileName(bScore ? FILE_TYPE_ZUZ | FILE_TYPE_MUSICXML | FILE_TYPE_SMF0 | FILE_TYPE_SMF1
                                               : FILE_TYPE_SMF0 | FILE_TYPE_SMF1,
                                        bScore ? FILE_TYPE_ZUZ : FILE_TYPE_SMF0, strProposed.ToQString(), &nType);
    if (strChosen.isEmpty())
        return;
    // The format follows the type picked in the dialog, not an extension the user typed.
    const int nFormat = FormatOfFileType(nType);
    WriteFile(WithExtensionOf(CString(strChosen), nFormat), nFormat, false);
    m_bSaveAsRequired = 0;
}

void CTonvia4Doc::OnFileSaveAsMusicXml()
{
    if (!HasOwnScore())
        return;
    // MusicXML is only the type shown first. The user may pick another one, so the format is again
    // taken from the result.
    int nType = 1;
    const QString strChosen = TVQtFileDialog::GetSaveFileName(
        FILE_TYPE_ZUZ | FILE_TYPE_MUSICXML | FILE_TYPE_SMF0 | FILE_TYPE_SMF1, FILE_TYPE_MUSICXML,
        MakeSaveName(m_strPathName, "xml").ToQString(), &nType);
    if (strChosen.isEmpty())
        return;
    const int nFormat = FormatOfFileType(nType);
    WriteFile(WithExtensionOf(CString(strChosen), nFormat), nFormat, false);
}

// Saves under the given path without asking for a name. The format depends on what the document
// holds, not on the path's extension. Without a score or a model of its own nothing is written and
// the result is FALSE.
BOOL CTonvia4Doc::OnSaveDocument(LPCSTR lpszPathName)
{
    if (HasOwnScore())
        return WriteFile(lpszPathName, SAVE_FORMAT_ZUZ, false);
    if (HasOwnMidi())
        return WriteFile(lpszPathName, SaveFormatOfMidi(*m_pMidi), false);
    return FALSE;
}

// Passes the path to the method for the format and logs the time of a successful write. The silent
// flag matters to the MIDI format alone, where it suppresses the question about articulations. The
// methods report their own errors, so callers need no message for FALSE.
BOOL CTonvia4Doc::WriteFile(const CString& strPath, int nFormat, bool bSilent)
{
    const CNotReadyScope notReady(m_bReady);
    const auto start = std::chrono::steady_clock::now();
    BOOL bWritten = FALSE;
    switch (nFormat) {
    case SAVE_FORMAT_ZUZ:
        bWritten = SaveZuz(strPath);
        break;
    case SAVE_FORMAT_SMF0:
    case SAVE_FORMAT_SMF1:
        bWritten = SaveMidi(strPath, nFormat, bSilent);
        break;
    case SAVE_FORMAT_MUSICXML:
        bWritten = ExportMusicXml(strPath);
        break;
    default:
        MessageBoxA(nullptr, "Not Implemented!", "", MB_OK);
        return FALSE;
    }
    if (bWritten)
        LOG(INFO) << "saved " << ElapsedMilliseconds(start) << " ms: " << strPath.GetString();
    return bWritten;
}

// Writes the document as a MIDI file for the audio export and then puts back everything that a
// normal save changes: the application's flag and folder, and the document's path, title and
// modified flag.
bool CTonvia4Doc::WriteAudioExportMidi(CDocument* pDocument, const CString& strPath)
{
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    auto* pDoc = dynamic_cast<CTonvia4Doc*>(pDocument);
    if (pApp == nullptr || pDoc == nullptr)
        return false;
    // The flag keeps the file out of the recent-file list; the folder, the
    // path and the modified flag that a MIDI save sets would otherwise name
    // the temporary file.
    const bool bFlagWasClear = !pApp->HasFlag(APP_FLAG_NO_IMAGE_ASSOCIATION);
    pApp->SetFlag(APP_FLAG_NO_IMAGE_ASSOCIATION);
    const CString strLastFolder = pApp->GetString(PROPERTY_LAST_MIDI_FOLDER);
    const CString strPathName = pDoc->GetPathName();
    const CString strTitle = pDoc->GetTitle();
    const BOOL bModified = pDoc->IsModified();
    // The silent mode has two effects in SaveMidi: no question is asked, and the file gets the
    // played times whatever the articulation setting is.
    const BOOL bWritten = pDoc->WriteFile(strPath, SAVE_FORMAT_SMF1, true);
    pApp->SetString(PROPERTY_LAST_MIDI_FOLDER, strLastFolder);
    // SaveMidi sets the path only for a document without its own score, so for a score document
    // there is nothing to put back.
    if (pDoc->m_strPathName != strPathName) {
        pDoc->m_strPathName = strPathName;
        pDoc->SetTitle(strTitle);
    }
    // Only a flag the write changed is put back: setting it again would
    // count as a change beside the history.
    if (pDoc->IsModified() != bModified)
        pDoc->SetModifiedFlag(bModified);
    // A flag that was already up belongs to someone else and stays up.
    if (bFlagWasClear)
        pApp->ClearFlag(APP_FLAG_NO_IMAGE_ASSOCIATION);
    return bWritten != FALSE;
}

BOOL CTonvia4Doc::SaveZuz(const CString& strPath)
{
    CZuzWriter writer(strPath);
    // The steps run in this order and stop at the first failure, so the file itself is written
    // only when the score has gone into the writer completely.
    if (!HasOwnScore() || !m_pScore->Write(writer, FALSE) || !writer.SaveToFile()) {
        // The file on disk is as it was; the user must know the work is not in it.
        CString strPrompt;
        AfxFormatString1(strPrompt, AFX_IDP_FAILED_TO_SAVE_DOC, PathGetFileName(strPath));
        AfxMessageBox(strPrompt, MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    // FALSE keeps the base class from adding the path to the recent files; the call to
    // AddToRecentFileList below does that.
    SetPathName(strPath, FALSE);
    // The saved file holds the work now: nothing is left to retrieve.
    m_autosave.RemoveFiles();
    if (CTonvia4App* pApp = CTonvia4App::GetTonvia4App()) {
        pApp->SetString(PROPERTY_LAST_FILE, strPath);
        pApp->AddToRecentFileList(strPath);
        pApp->SetString(PROPERTY_LAST_SCORE_FOLDER, PathGetDirectory(strPath, TRUE));
    }
    return TRUE;
}

bool CTonvia4Doc::RemovesArticulations(bool bSilent) const
{
    // The setting 0 means remove, and 1 is assumed when nothing is stored. A silent save and a
    // model without a score keep the articulations whatever the setting is.
    return !bSilent && m_pMidi && m_pMidi->GetScore() != nullptr
        && GetSettingIntOr(PROPERTY_MIDI_ARTICULATIONS, 1) == 0;
}

// Asks whether articulations go into the MIDI file and stores the answer, which
// RemovesArticulations reads afterwards. Nothing is asked in a silent save, for a model without a
// score, or once the user has turned the question off.
void CTonvia4Doc::AskArticulationChoice(bool bSilent)
{
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    if (bSilent || pApp == nullptr || !m_pMidi || m_pMidi->GetScore() == nullptr
        || !pApp->GetVisibleBoolOr(PROPERTY_ASK_MIDI_ARTICULATIONS, true))
        return;
    // The stored choice preselects a button: 2 to leave the articulations, 1 to remove them.
    const bool bKeep = GetSettingIntOr(PROPERTY_MIDI_ARTICULATIONS, 1) != 0;
    CCheckedMessageBox box;
    const int nAnswer = box.ShowMessageWithButtons(CCheckedMessageBox::CAPTION_PROGRAM_TITLE, IDS_MIDI_ARTICULATIONS_QUESTION,
                                                   IDS_DONT_DISPLAY_AGAIN, IDS_REMOVE_ARTICULATIONS, IDS_LEAVE_ARTICULATIONS, 0,
                                                   MB_ICONQUESTION, 0, bKeep ? 2 : 1);
    // Yes belongs to the button that removes and stores 0; any other answer stores 1.
    pApp->SetVisibleInt(PROPERTY_MIDI_ARTICULATIONS, nAnswer == IDYES ? 0 : 1);
    if (box.m_nCheckState != 0)
        pApp->SetVisibleBool(PROPERTY_ASK_MIDI_ARTICULATIONS, false);
}

BOOL CTonvia4Doc::SaveMidi(const CString& strPath, int nFormat, bool bSilent)
{
    // GetMidi is called first because it completes a pending build; the part count tested below
    // would otherwise be that of an unbuilt model.
    if (GetMidi() == nullptr)
        return ReportUnavailable("A MIDI file of this document");
    // Until the score is converted into the MIDI model, the model of a score
    // is empty: a file of it would hold none of the music.
    if (m_pMidi->GetScore() != nullptr && m_pMidi->GetPartCount() == 0)
        return ReportUnavailable("A MIDI file of a score");
    // The question must come before the next step, which reads the answer from the settings.
    AskArticulationChoice(bSilent);
    // Without articulations the file holds the written times.
    const int nKind = RemovesArticulations(bSilent) ? CMidiTrackEvent::timeWritten : CMidiTrackEvent::timePlayed;
    const int nOldFormat = m_pMidi->GetSmfFormat();
    // The writer works on the model, so the format is changed in the model for the time of the
    // write. It is put back before the result is tested, so a failure restores it too.
    m_pMidi->SetSmfFormat(nFormat == SAVE_FORMAT_SMF1 ? 1 : 0);
    CMidiFileWriter writer(*m_pMidi);
    const bool bWritten = writer.Save(nKind, strPath);
    m_pMidi->SetSmfFormat(nOldFormat);
    if (!bWritten) {
        // Unreported, a MIDI-only document would pass for saved; the file
        // on disk is as it was.
        CString strPrompt;
        AfxFormatString1(strPrompt, AFX_IDP_FAILED_TO_SAVE_DOC, PathGetFileName(strPath));
        AfxMessageBox(strPrompt, MB_ICONEXCLAMATION);
        return FALSE;
    }
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    // WriteAudioExportMidi raises this flag so that its temporary file stays out of the recent
    // files.
    if (pApp != nullptr && !pApp->HasFlag(APP_FLAG_NO_IMAGE_ASSOCIATION))
        pApp->AddToRecentFileList(strPath);
    // Of a score document the MIDI file is an export.
    if (!HasOwnScore()) {
        // Only a document without its own score becomes this file. A score keeps its path and
        // stays modified, as its ZUZ file has not been written.
        SetModifiedFlag(FALSE);
        SetPathName(strPath, FALSE);
    }
    if (pApp != nullptr)
        pApp->SetString(PROPERTY_LAST_MIDI_FOLDER, PathGetDirectory(strPath, TRUE));
    return TRUE;
}

// Writes each part of the score to MusicXML, with the music centred on the page when that setting
// is on. The centring is a temporary edit that is undone before the method returns, and the busy
// flag is put back on every exit.
BOOL CTonvia4Doc::ExportMusicXml(const CString& strPath)
{
    // The old value is kept because a caller may have made the document busy already.
    const BYTE bWasBusy = m_bBusy;
    m_bBusy = 1;
    if (!m_pScore) {
        m_bBusy = bWasBusy;
        return FALSE;
    }
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    const bool bCentred = pApp != nullptr && pApp->GetVisibleBoolOr(PROPERTY_CENTER_MUSIC_ON_PAGE, true);
    CMultiOperation* pRemembered = bCentred ? ApplyPageCentering(nullptr) : nullptr;
    const int nParts = m_pScore->GetPartCount();
    // The parts go to separate files, so with more than one the user is told the number before
    // they are written.
    if (nParts > 1) {
        CString strMessage;
        strMessage.Format(LoadStringResource(IDS_MUSICXML_PART_FILES).GetString(), nParts);
        AfxMessageBox(strMessage, MB_OK);
    }
    CProgressInterface progress(
        [this, &strPath](CProgressInterface* pProgress) { return MusicXmlExportTask(pProgress, strPath) != FALSE; });
    const BOOL bWritten = progress.RunTask() ? TRUE : FALSE;
    // The centring is undone whether or not the export succeeded, and before the error box opens.
    if (bCentred)
        RevertPageCentering(pRemembered, nullptr);
    m_bBusy = bWasBusy;
    if (!bWritten) {
        CString strPrompt;
        AfxFormatString1(strPrompt, AFX_IDP_FAILED_TO_SAVE_DOC, PathGetFileName(strPath));
        AfxMessageBox(strPrompt, MB_ICONEXCLAMATION);
    }
    return bWritten;
}

// A view given by the caller is returned unchecked. Otherwise the first score view that has a
// context is taken; null means there is none to edit with.
CTonvia4View* CTonvia4Doc::FindEditingView(CTonvia4View* pView) const
{
    if (pView != nullptr)
        return pView;
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        auto* pScoreView = dynamic_cast<CTonvia4View*>(GetNextView(pos));
        if (pScoreView != nullptr && pScoreView->GetContext() != nullptr)
            return pScoreView;
    }
    return nullptr;
}

// Runs the page set-up as an edit in the history and returns the operation that was current before
// it. RevertPageCentering needs that value to see whether a step was added.
CMultiOperation* CTonvia4Doc::ApplyPageCentering(CTonvia4View* pView)
{
    pView = FindEditingView(pView);
    if (pView == nullptr)
        return nullptr;
    CMultiOperation* pRemembered = m_history.GetCurrentOperation();
    // A new operation would normally discard the steps that can be redone; set aside, they can be
    // put back after the centring is undone.
    m_history.SetRedoStepsAside();
    pView->RunPageSetup(TRUE);
    return pRemembered;
}

void CTonvia4Doc::RevertPageCentering(CMultiOperation* pRemembered, CTonvia4View* pView)
{
    pView = FindEditingView(pView);
    // If the current operation is still the remembered one, the page set-up added nothing, and an
    // undo would take away one of the user's own edits.
    if (pView != nullptr && m_history.GetCurrentOperation() != pRemembered)
        pView->OnEditUndo();
    m_history.PutRedoStepsBack();
}

CScoreViewDocument* CTonvia4Doc::CreateDocumentFromPart(CPart* pPart)
{
    auto* pApp = dynamic_cast<CTonvia4App*>(AfxGetApp());
    CTonviaMultiDocTemplate* pTemplate = pApp != nullptr ? pApp->GetScoreTemplate() : nullptr;
    return pTemplate != nullptr ? pTemplate->CreateDocumentFromPart(this, pPart) : nullptr;
}

bool CTonvia4Doc::IsMidiPlaying() const
{
    // The model is read directly, because asking whether it plays is no reason to start a pending
    // build.
    return m_pMidi && m_pMidi->IsPlaying();
}

BOOL CTonvia4Doc::MusicXmlExportTask(CProgressInterface* pProgress, const CString& strPath)
{
    const int nParts = m_pScore->GetPartCount();
    pProgress->BeginSubRange(nParts);
    bool bAllWritten = true;
    for (int i = 0; i < nParts; ++i) {
        // Each part gets a new writer with the same path; the index passed to WritePartFile tells
        // the parts apart.
        CMusicXmlWriter writer(m_pScore.get(), strPath);
        // The write stands before the &&, so the remaining parts are still written after one has
        // failed.
        bAllWritten = writer.WritePartFile(pProgress, i) && bAllWritten;
        pProgress->AdvanceStep(1);
    }
    pProgress->EndSubRange();
    return bAllWritten ? TRUE : FALSE;
}

// Gives the full path to propose in a save dialog, without its extension. A document without a
// path takes the last score folder and the score's title; without a score as well, the result is
// empty.
CString CTonvia4Doc::MakeSaveName(const CString& strPath, const CString& strExtension) const
{
    CString strName = strPath;
    if (strName.IsEmpty() && m_pScore) {
        const CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
        strName = pApp != nullptr ? pApp->GetString(PROPERTY_LAST_SCORE_FOLDER) : CString();
        if (strName.Right(1) != "/")
            strName += "/";
        const CString& strTitle = m_pScore->GetTitle();
        strName += strTitle.IsEmpty() ? LoadStringResource(IDS_UNNAMED_ZUZ) : strTitle;
        // The extension is added only to be cut again below. It protects a title that holds a dot:
        // "Op. 5" becomes "Op. 5.zuz" and is cut back to "Op. 5", not to "Op".
        strName += "." + strExtension;
    }
    // Only a dot in the file name starts an extension, not one in a folder.
    const int nDot = strName.ReverseFind('.');
    // "/a/song.zuz" is cut because the dot at 7 lies after the slash at 2. In "/a.b/song" the dot
    // at 2 lies before the slash at 4, and the name stays whole. With neither character both
    // searches give -1, and nothing is cut.
    if (nDot > strName.ReverseFind('/'))
        strName = strName.Left(nDot);
    return strName;
}

CString CTonvia4Doc::GetDefaultExportPath(const CString& strName, const CString& strExtension) const
{
    // A given name is returned unchanged. Otherwise the proposal comes without an extension, so
    // the wanted one is added here.
    return strName.IsEmpty() ? MakeSaveName(CString(), strExtension) + "." + strExtension : strName;
}

// Writes the score in the same form as SaveZuz, but leaves the path, the modified flag and the
// recent files alone, since the user has not saved anything. A document without a score has no
// autosave file.
bool CTonvia4Doc::WriteAutosaveFile(const CString& strPath)
{
    if (!m_pScore)
        return false;
    CZuzWriter writer(strPath);
    return m_pScore->Write(writer, FALSE) && writer.SaveToFile();
}

void CTonvia4Doc::SetFrameTitleSuffix(CView* pView, const CString& strText)
{
    CChildFrame::SetViewTitleSuffix(pView, strText);
}

void CTonvia4Doc::OnTimer(UINT_PTR nIDEvent)
{
    // Timer 1 drives the autosave; other numbers are ignored here.
    if (nIDEvent == 1)
        m_autosave.OnTick();
}

// Does the work that had to wait for the window: the playback console, the postponed image
// command, and then either the tasks after recognition or the question about a recovered file.
void CTonvia4Doc::OnShownAfterOpening()
{
    if (IPropertiesOwner* pSettings = GetSettings();
        pSettings != nullptr && pSettings->GetVisibleBool(CMidiConsole::PROPERTY_KEEP_OPEN) && GetMidi() != nullptr)
        OpenPlaybackConsoleForItself();
    if (m_bAssociateWhenShown) {
        m_bAssociateWhenShown = 0;
        // The command is posted, not sent, so it runs from the message loop after this method has
        // returned.
        if (CWnd* pMainWnd = AfxGetMainWnd())
            pMainWnd->PostMessage(WM_COMMAND, ID_ASSOCIATE_IMAGE_FILES, 0);
    }
    if (!m_bRecovered) {
        RunAfterRecognitionTasks();
        return;
    }
    // Cleared before the question opens, so a further call would not ask about the same file
    // again.
    m_bRecovered = 0;
    if (AfxMessageBox(IDS_RETRIEVED_FILE, MB_YESNO | MB_ICONQUESTION) == IDYES)
        OnFileSaveAs();
    // The next leftover file, without asking again.
    CAutosave::PostRecoverAutosavedFiles();
}

// Logs the time to the first paint after an opening and starts a model build that was put off.
// Later paints return at the first test.
void CTonvia4Doc::OnViewPainted()
{
    if (!m_bFirstPaintPending)
        return;
    m_bFirstPaintPending = false;
    LOG(INFO) << "first paint " << ElapsedMilliseconds(m_openStart) << " ms: " << m_strPathName.GetString();
    if (m_pMidi == nullptr || !m_pMidi->IsBuildPending())
        return;
    // The build runs once the paint is on screen.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [pHandle = GetWeakHandle()] {
            // The document can be closed before the queued call runs, so only a weak handle is
            // captured. While the build runs, the locked pointer is held.
            if (const std::shared_ptr<CTonvia4Doc> pDocument = pHandle.lock()) {
                const auto start = std::chrono::steady_clock::now();
                // Called for its effect: GetMidi completes the build, and the returned pointer is
                // not needed.
                pDocument->GetMidi();
                LOG(INFO) << "MIDI model built after the first paint in " << ElapsedMilliseconds(start) << " ms";
            }
        },
        Qt::QueuedConnection);
}

// Passes the hint to the document's MIDI views. The sender is left out, as it made the change, and
// views of other kinds are skipped.
void CTonvia4Doc::UpdateMidiViews(CView* pSender, int nHint, CMidiHint* pHint)
{
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        CView* pView = GetNextView(pos);
        if (auto* pMidiView = dynamic_cast<CMidiView*>(pView); pMidiView != nullptr && pView != pSender)
            pMidiView->UpdateView(pSender, nHint, pHint);
    }
}

// Opens a new frame of the given kind on this document and shows the part and track in it. Null
// comes back when there is no template, no frame or no MIDI view in the frame.
CMidiView* CTonvia4Doc::OpenMidiView(int nKind, CMidiPart* pPart, CMidiTrack* pTrack)
{
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    CMultiExtDocTemplate* pTemplate = pApp != nullptr ? pApp->GetMidiViewTemplate(nKind) : nullptr;
    CFrameWnd* pFrame = pTemplate != nullptr ? pTemplate->CreateNewFrame(this, nullptr) : nullptr;
    if (pFrame == nullptr)
        return nullptr;
    // This has to come before GetActiveView: in MFC a new frame gets its active view during
    // InitialUpdateFrame.
    pTemplate->InitialUpdateFrame(pFrame, this, TRUE);
    auto* pView = dynamic_cast<CMidiView*>(pFrame->GetActiveView());
    if (pView == nullptr)
        return nullptr;
    pView->SetPartAndTrack(pPart, pTrack);
    // The frame's other pane shows the same track.
    auto* pMidiFrame = dynamic_cast<CMidiFrame*>(pFrame);
    if (auto* pLaneView = dynamic_cast<CMidiViewBase*>(pView); pMidiFrame != nullptr && pLaneView != nullptr)
        pMidiFrame->SyncAll(pLaneView);
    return pView;
}

void CTonvia4Doc::OpenPianoRoll()
{
    CMidi* pMidi = GetMidi();
    if (pMidi == nullptr)
        return;
    CMidiTrack* pTrack = pMidi->GetFirstTrack();
    // The first track of a part holds the meters, not the notes, so the search goes on to the
    // first track that is not one of those. If there is none, the very first track is shown after
    // all.
    while (pTrack != nullptr && pTrack->IsFirstTrack())
        pTrack = pMidi->GetNextTrack(pTrack);
    if (pTrack == nullptr)
        pTrack = pMidi->GetFirstTrack();
    // A model without tracks still opens the view, with neither part nor track.
    OpenMidiView(MIDI_VIEW_PIANO_ROLL, pTrack != nullptr ? pTrack->GetPart() : nullptr, pTrack);
}

BOOL CTonvia4Doc::HasPerTrackMidiView() const
{
    return m_recordTrackViews[0] != nullptr || m_recordTrackViews[1] != nullptr;
}

CMidiPerTrackView* CTonvia4Doc::GetRecordTrackView(int nIndex) const
{
    // Any index other than 0 and 1 gives null, so the array is not read out of range.
    return nIndex == 0 || nIndex == 1 ? m_recordTrackViews[static_cast<size_t>(nIndex)] : nullptr;
}

void CTonvia4Doc::SetRecordTrackViews(CMidiPerTrackView* pFirst, CMidiPerTrackView* pSecond)
{
    // Both places are replaced at once; a caller with one view passes null for the other, as
    // CreateMidiDocument does.
    m_recordTrackViews = {pFirst, pSecond};
}

BOOL CTonvia4Doc::HasOwnScore() const
{
    // Holding a score is not enough: it must also name this document as its own. The save methods
    // rely on this to choose the format.
    return m_pScore != nullptr && m_pScore->GetDocument() == this;
}

BOOL CTonvia4Doc::HasOwnMidi() const
{
    return m_pMidi != nullptr && m_pMidi->GetDocument() == this;
}

BOOL CTonvia4Doc::MeasureTextsInView()
{
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr)
        if (auto* pView = dynamic_cast<CTonvia4View*>(GetNextView(pos)))
            return pView->MeasureScoreTexts();
    return FALSE;
}

CView* CTonvia4Doc::GetFirstView() const
{
    POSITION pos = GetFirstViewPosition();
    return pos != nullptr ? GetNextView(pos) : nullptr;
}

bool CTonvia4Doc::IsBusy() const
{
    const CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    // Either cause is enough: the document's own flag, or the application's, which
    // OnScoreStructure sets while it builds several documents.
    return m_bBusy != 0 || (pApp != nullptr && pApp->IsBusy());
}

BOOL CTonvia4Doc::SetBusy(BOOL bBusy)
{
    // The old state is returned so that a caller can put it back afterwards.
    const BOOL bWasBusy = m_bBusy != 0 ? TRUE : FALSE;
    m_bBusy = bBusy ? 1 : 0;
    return bWasBusy;
}

CScorePathRoot* CTonvia4Doc::GetScorePathRoot()
{
    return m_pScore.get();
}

CMidiPathRoot* CTonvia4Doc::GetMidiPathRoot()
{
    // Goes through GetMidi, so a path into the model is resolved only after a pending build is
    // done.
    return GetMidi();
}

// The entry for changes made outside the history. TRUE forgets the saved step, so undoing cannot
// make the document count as saved again; FALSE makes the present step the saved one.
void CTonvia4Doc::SetModifiedFlag(BOOL bModified)
{
    if (bModified)
        m_history.ForgetSavedStep();
    else
        m_history.MarkSaved();
    ApplyModifiedFlag(bModified);
}

void CTonvia4Doc::SetModifiedByHistory(BOOL bModified)
{
    // The history reports its own state here. Calling SetModifiedFlag instead would change the
    // saved step that this state was worked out from.
    ApplyModifiedFlag(bModified);
}

void CTonvia4Doc::ApplyModifiedFlag(BOOL bModified)
{
    const BOOL bWasModified = IsModified();
    CDocument::SetModifiedFlag(bModified);
    // The comparison with FALSE matters because a BOOL may hold any non-zero value: 1 and 2 both
    // mean modified. Titles are refreshed only when the state really changes.
    if ((bWasModified != FALSE) == (bModified != FALSE))
        return;
    POSITION pos = GetFirstViewPosition();
    while (pos != nullptr) {
        CView* pView = GetNextView(pos);
        if (CFrameWnd* pFrame = pView != nullptr ? pView->GetParentFrame() : nullptr)
            pFrame->OnUpdateFrameTitle(TRUE);
    }
}

void CTonvia4Doc::OnAutosaveEdit()
{
    // Edits of a document without a score are not passed on, since WriteAutosaveFile could write
    // nothing for it.
    if (m_pScore)
        m_autosave.OnEdit();
}

} // namespace tv
