#include "Tonvia4Doc.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiFileReader.h"
#include "MIDI/MidiFileWriter.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/View.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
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

// File types of the save dialog.
constexpr int FILE_TYPE_ZUZ = 0x2;
constexpr int FILE_TYPE_MUSICXML = 0x20;
constexpr int FILE_TYPE_SMF0 = 0x100;
constexpr int FILE_TYPE_SMF1 = 0x200;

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
    return midi.GetSmfFormat() == 1 ? SAVE_FORMAT_SMF1 : SAVE_FORMAT_SMF0;
}

constexpr const char* kTimesNewRoman = "Times New Roman";

// One row of the text-symbol table: font name, bold, italic, underline and
// size in %, under consecutive ids from the font's.
void DeclareTextRow(CPropertySet& set, UINT nFontId, const char* lpszFont, bool bBold, bool bItalic)
{
    DeclareProperty<CPropertyItem_string>(set, nFontId, CString(lpszFont), false);
    DeclareProperty<CPropertyItem_bool>(set, nFontId + 1, bBold, false);
    DeclareProperty<CPropertyItem_bool>(set, nFontId + 2, bItalic, false);
    DeclareProperty<CPropertyItem_bool>(set, nFontId + 3, false, false);
    DeclareProperty<CPropertyItem_int>(set, nFontId + 4, 100, false);
}

constexpr UINT PROPERTY_TEXT_STYLES_BUTTON = 8292;
constexpr UINT ID_TEXT_STYLES = 33212;
constexpr UINT PROPERTY_LAST_MEASURE_NUMBERS = 8299;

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
    m_pScore.reset();
    m_pMidi.reset();
    m_pOperationManager.reset();
    m_pSelf.reset();
}

void CTonvia4Doc::RegisterProperties()
{
    // The document's own settings travel in its files; they are not stored.
    CreateVisibleSet(false);
    CPropertySet& set = *GetVisibleSet();
    // "Text symbols".
    DeclareTextRow(set, 8256, kTimesNewRoman, true, true);   // multimeasure rests
    DeclareTextRow(set, 8262, kTimesNewRoman, true, true);   // tuplets
    DeclareTextRow(set, 8268, kTimesNewRoman, true, true);   // dynamics
    DeclareTextRow(set, 8274, kTimesNewRoman, true, true);   // coda markings
    DeclareTextRow(set, 8280, kTimesNewRoman, true, true);   // tempo
    DeclareTextRow(set, 8286, kTimesNewRoman, false, true);  // expression
    DeclareTextRow(set, 8293, "Arial", false, false);        // measure numbers
    set.AddItem(std::make_unique<CPropertyItem_command>(PROPERTY_TEXT_STYLES_BUTTON, ID_TEXT_STYLES));
    DeclareSharedProperties(set);
    // "Chord symbols".
    DeclareProperty<CPropertyItem_int>(set, 8194, 0, false);
    DeclareProperty<CPropertyItem_bool>(set, 8196, true, false);
    DeclareProperty<CPropertyItem_int>(set, 8203, 100, false);
    DeclareProperty<CPropertyItem_string>(set, 8197, CString(kTimesNewRoman), false);
    DeclareProperty<CPropertyItem_dword>(set, 8193, DWORD{0}, false);
    DeclareProperty<CPropertyItem_bool>(set, 8200, false, false);
    DeclareProperty<CPropertyItem_bool>(set, 8198, false, false);
    DeclareProperty<CPropertyItem_int>(set, 8201, 100, false);
    // "Playback": time-signature lock, swing, randomizer with its start-time
    // and velocity percentages, dynamics applied to the active staff only.
    DeclareProperty<CPropertyItem_int>(set, 8321, 0, false);
    DeclareProperty<CPropertyItem_bool>(set, 8322, false, false);
    DeclareProperty<CPropertyItem_bool>(set, 8323, false, false);
    DeclareProperty<CPropertyItem_int>(set, 8324, 5, false);
    DeclareProperty<CPropertyItem_int>(set, 8326, 15, false);
    DeclareProperty<CPropertyItem_bool>(set, 8388, false, false);

    CreateInternalSet(false);
    // The measure-number appearance the view's toggle brings back.
    DeclareProperty<CPropertyItem_int>(*GetInternalSet(), PROPERTY_LAST_MEASURE_NUMBERS, 2, false);
}

void CTonvia4Doc::DeclareSharedProperties(CPropertySet& set)
{
    // "Systems": part names, measure numbers (first, start, appearance),
    // clefs, lyrics, cross-staff line style, constrained widths, and the
    // editing switches.
    DeclareProperty<CPropertyItem_int>(set, 8240, 5);
    DeclareProperty<CPropertyItem_bool>(set, 8241, true);
    DeclareProperty<CPropertyItem_int>(set, 8242, 1);
    DeclareProperty<CPropertyItem_int>(set, 8243, 2);
    DeclareProperty<CPropertyItem_int>(set, 8254, 0);
    DeclareProperty<CPropertyItem_int>(set, 8247, 0);
    DeclareProperty<CPropertyItem_int>(set, 8248, 0);
    DeclareProperty<CPropertyItem_bool>(set, 8352, true);
    DeclareProperty<CPropertyItem_bool>(set, 8251, true);
    DeclareProperty<CPropertyItem_bool>(set, 8252, true);
    DeclareProperty<CPropertyItem_bool>(set, 8253, true);
    // "Score symbols": triplet angle and bracket, octava font and size,
    // overlapping notes.
    DeclareProperty<CPropertyItem_int>(set, 8208, 0);
    DeclareProperty<CPropertyItem_bool>(set, 8209, false);
    DeclareProperty<CPropertyItem_string>(set, 8213, CString(kTimesNewRoman));
    DeclareProperty<CPropertyItem_int>(set, 8214, 100);
    DeclareProperty<CPropertyItem_bool>(set, 8225, true);
    // "Page numbers": which pages, horizontal and vertical place, first
    // number.
    DeclareProperty<CPropertyItem_int>(set, 8244, 2);
    DeclareProperty<CPropertyItem_int>(set, 8245, 2);
    DeclareProperty<CPropertyItem_int>(set, 8246, 1);
    DeclareProperty<CPropertyItem_int>(set, 8300, 1);
}

BOOL CTonvia4Doc::OnNewDocument()
{
    const CNotReadyScope notReady(m_bReady);
    if (!CDocument::OnNewDocument())
        return FALSE;
    m_pOperationManager = std::make_unique<COperationManager>(this, &m_history, &m_counter);
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    const DWORD dwFlags = pApp != nullptr ? pApp->GetFlags() : 0;
    if (dwFlags & APP_FLAG_RECOGNIZE) {
        pApp->ClearFlag(APP_FLAG_RECOGNIZE);
        return ReportUnavailable("Recognition");
    }
    if (dwFlags & APP_FLAG_SCORE_STRUCTURE) {
        pApp->ClearFlag(APP_FLAG_SCORE_STRUCTURE);
        return ReportUnavailable("The score-structure editor");
    }
    if (dwFlags & APP_FLAG_MIDI_TO_SCORE) {
        pApp->ClearFlag(APP_FLAG_MIDI_TO_SCORE);
        return ReportUnavailable("Converting MIDI to a score");
    }
    if (dwFlags & APP_FLAG_RECOVERY)
        return OpenRecoveredFile();
    if (dwFlags & APP_FLAG_NEW_MIDI)
        return CreateMidiDocument((dwFlags & APP_FLAG_MIDI_RECORD_VIEW) != 0);
    if (dwFlags & APP_FLAG_DRUM_TEMPLATE) {
        pApp->ClearFlag(APP_FLAG_DRUM_TEMPLATE);
        return ReportUnavailable("The drum system template");
    }
    if (dwFlags & APP_FLAG_MIDI_DRUM_TRACK) {
        pApp->ClearFlag(APP_FLAG_MIDI_DRUM_TRACK | APP_FLAG_DRUM_TEMPLATE);
        return ReportUnavailable("The automatic drum track");
    }
    return ReportUnavailable("The new-score dialog");
}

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

BOOL CTonvia4Doc::CreateMidiDocument(bool /*bRecordView*/)
{
    if (!m_pMidi) {
        m_pMidi = std::make_unique<CMidi>();
        m_pMidi->AttachDocument(this);
        // The part comes with its first track; the notes go to a second one.
        CMidiPart* pPart = m_pMidi->AddPart(0);
        pPart->AppendTrack(std::make_unique<CMidiTrack>(m_pMidi->NextObjectId(), FALSE));
        pPart->AppendBar(TRUE);
    }
    if (CTonvia4App* pApp = CTonvia4App::GetTonvia4App())
        pApp->ClearFlag(APP_FLAG_NEW_MIDI | APP_FLAG_MIDI_RECORD_VIEW);
    return TRUE;
}

BOOL CTonvia4Doc::OnOpenDocument(LPCSTR lpszPathName)
{
    const CNotReadyScope notReady(m_bReady);
    if (!CDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    if (pApp != nullptr) {
        POSITION pos = GetFirstViewPosition();
        if (CMainFrame* pMainFrame = pApp->GetMainFrame(); pMainFrame != nullptr && pos != nullptr)
            pMainFrame->SetCurrentView(GetNextView(pos));
        // A file the event loop opens while the retrieved one loads is not
        // the retrieved file.
        if (pApp->HasFlag(APP_FLAG_RECOVERY) && CAutosave::GetRecoveryPath() == lpszPathName)
            m_bRecovered = 1;
    }
    const QString strExtension = ExtensionOf(lpszPathName);
    if (strExtension == "mid" || strExtension == "midi" || strExtension == "rmi")
        return OpenMidi(lpszPathName);
    if (strExtension == "zuz")
        return OpenZuz(lpszPathName);
    if (strExtension == "xml")
        return OpenMusicXml(lpszPathName);
    // Saying nothing would leave the user guessing why nothing opened.
    AfxMessageBox(PathGetFileName(lpszPathName) + " cannot be opened: files of this type are not supported.",
                  MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL CTonvia4Doc::OpenMidi(LPCSTR lpszPathName)
{
    m_pOperationManager = std::make_unique<COperationManager>(this, &m_history, &m_counter);
    m_pMidi = std::make_unique<CMidi>();
    m_pMidi->AttachDocument(this);
    CMidiFileReader reader(lpszPathName);
    if (reader.Read(*m_pMidi))
        return TRUE;
    CString strMessage = reader.GetErrorText();
    if (strMessage.IsEmpty())
        strMessage = LoadStringResource(IDS_MIDI_OPEN_ERROR);
    CString strPosition;
    strPosition.Format(LoadFormatStringResource(IDS_AT_POSITION), unsigned(reader.GetPosition() - reader.GetDataStart()));
    strMessage += strPosition;
    LOG(WARNING) << "Cannot read " << lpszPathName << ": " << strMessage.GetString();
    MessageBoxA(nullptr, strMessage, LoadStringResource(IDS_MIDI_FILE), MB_ICONHAND);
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
    if (pApp != nullptr)
        pApp->SetString(PROPERTY_LAST_FILE, lpszPathName);
    if ((pApp == nullptr || !pApp->HasFlag(APP_FLAG_NO_IMAGE_ASSOCIATION)) && !HasAllPageImages()) {
        // Searching for the images and associating them again come with the
        // image association dialogs; until then the user is told.
        AfxMessageBox("The page images associated with this file were not found.", MB_ICONWARNING);
    }
    CreateMidiFromScore();
    if (pApp != nullptr) {
        pApp->SetModeForView(VIEW_KIND_SCORE, false);
        pApp->SetString(PROPERTY_LAST_SCORE_FOLDER, PathGetDirectory(lpszPathName, TRUE));
    }
    return TRUE;
}

BOOL CTonvia4Doc::OpenMusicXml(LPCSTR /*lpszPathName*/)
{
    return ReportUnavailable("Reading MusicXML files");
}

bool CTonvia4Doc::HasAllPageImages() const
{
    for (int i = 0; i < m_pScore->GetPartCount(); ++i) {
        if (!m_pScore->GetPart(i)->AllPageImagesLoaded())
            return false;
    }
    return true;
}

void CTonvia4Doc::CreateScore()
{
    m_pScore = std::make_unique<CScore>();
    m_pScore->SetDocument(this);
    m_pOperationManager = std::make_unique<COperationManager>(this, &m_history, &m_counter);
}

void CTonvia4Doc::CreateMidiFromScore()
{
    m_pMidi = std::make_unique<CMidi>();
    m_pMidi->SyncWithScore(m_pScore.get());
}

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
    CZuzWriter writer{CString()};
    pSource->WriteZuz(writer);
    CZuzReader reader(writer, this);
    if (!ReadZuz(reader))
        return FALSE;
    CreateMidiFromScore();
    return CDocument::OnNewDocument();
}

void CTonvia4Doc::OnFileSave()
{
    if (m_strPathName.IsEmpty() || m_bSaveAsRequired) {
        OnFileSaveAs();
        return;
    }
    if (HasOwnScore())
        WriteFile(m_strPathName, SAVE_FORMAT_ZUZ, false);
    else if (HasOwnMidi())
        WriteFile(m_strPathName, SaveFormatOfMidi(*m_pMidi), false);
}

void CTonvia4Doc::OnFileSaveAs()
{
    const CString strProposed = MakeSaveName(m_strPathName, "zuz");
    const bool bScore = HasOwnScore();
    int nType = 1;
    const QString strChosen =
        TVQtFileDialog::GetSaveFileName(bScore ? FILE_TYPE_ZUZ | FILE_TYPE_MUSICXML | FILE_TYPE_SMF0 | FILE_TYPE_SMF1
                                               : FILE_TYPE_SMF0 | FILE_TYPE_SMF1,
                                        bScore ? FILE_TYPE_ZUZ : FILE_TYPE_SMF0, strProposed.ToQString(), &nType);
    if (strChosen.isEmpty())
        return;
    const int nFormat = FormatOfFileType(nType);
    WriteFile(WithExtensionOf(CString(strChosen), nFormat), nFormat, false);
    m_bSaveAsRequired = 0;
}

BOOL CTonvia4Doc::OnSaveDocument(LPCSTR lpszPathName)
{
    if (HasOwnScore())
        return WriteFile(lpszPathName, SAVE_FORMAT_ZUZ, false);
    if (HasOwnMidi())
        return WriteFile(lpszPathName, SaveFormatOfMidi(*m_pMidi), false);
    return FALSE;
}

BOOL CTonvia4Doc::WriteFile(const CString& strPath, int nFormat, bool /*bSilent*/)
{
    const CNotReadyScope notReady(m_bReady);
    switch (nFormat) {
    case SAVE_FORMAT_ZUZ:
        return SaveZuz(strPath);
    case SAVE_FORMAT_SMF0:
    case SAVE_FORMAT_SMF1:
        return SaveMidi(strPath, nFormat);
    case SAVE_FORMAT_MUSICXML:
        return ExportMusicXml(strPath);
    default:
        MessageBoxA(nullptr, "Not Implemented!", "", MB_OK);
        return FALSE;
    }
}

BOOL CTonvia4Doc::SaveZuz(const CString& strPath)
{
    CZuzWriter writer(strPath);
    if (!HasOwnScore() || !m_pScore->Write(writer, FALSE) || !writer.SaveToFile()) {
        // The file on disk is as it was; the user must know the work is not in it.
        CString strPrompt;
        AfxFormatString1(strPrompt, AFX_IDP_FAILED_TO_SAVE_DOC, PathGetFileName(strPath));
        AfxMessageBox(strPrompt, MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    SetPathName(strPath, FALSE);
    if (CTonvia4App* pApp = CTonvia4App::GetTonvia4App()) {
        pApp->SetString(PROPERTY_LAST_FILE, strPath);
        pApp->AddToRecentFileList(strPath);
        pApp->SetString(PROPERTY_LAST_SCORE_FOLDER, PathGetDirectory(strPath, TRUE));
    }
    return TRUE;
}

BOOL CTonvia4Doc::SaveMidi(const CString& strPath, int nFormat)
{
    if (!m_pMidi)
        return ReportUnavailable("A MIDI file of this document");
    const int nOldFormat = m_pMidi->GetSmfFormat();
    m_pMidi->SetSmfFormat(nFormat == SAVE_FORMAT_SMF1 ? 1 : 0);
    CMidiFileWriter writer(*m_pMidi);
    const bool bWritten = writer.Save(false, strPath);
    m_pMidi->SetSmfFormat(nOldFormat);
    if (!bWritten) {
        // Unreported, a MIDI-only document would pass for saved.
        MessageBoxA(nullptr, writer.GetErrorText(), LoadStringResource(IDS_MIDI_FILE), MB_ICONHAND);
        return FALSE;
    }
    CTonvia4App* pApp = CTonvia4App::GetTonvia4App();
    if (pApp != nullptr && !pApp->HasFlag(APP_FLAG_NO_IMAGE_ASSOCIATION))
        pApp->AddToRecentFileList(strPath);
    // Of a score document the MIDI file is an export.
    if (!HasOwnScore()) {
        SetModifiedFlag(FALSE);
        SetPathName(strPath, FALSE);
    }
    if (pApp != nullptr)
        pApp->SetString(PROPERTY_LAST_MIDI_FOLDER, PathGetDirectory(strPath, TRUE));
    return TRUE;
}

BOOL CTonvia4Doc::ExportMusicXml(const CString& /*strPath*/)
{
    return ReportUnavailable("MusicXML export");
}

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
        strName += "." + strExtension;
    }
    // Only a dot in the file name starts an extension, not one in a folder.
    const int nDot = strName.ReverseFind('.');
    if (nDot > strName.ReverseFind('/'))
        strName = strName.Left(nDot);
    return strName;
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

void CTonvia4Doc::OnShownAfterOpening()
{
    if (!m_bRecovered)
        return;
    m_bRecovered = 0;
    if (AfxMessageBox(IDS_RETRIEVED_FILE, MB_YESNO | MB_ICONQUESTION) == IDYES)
        OnFileSaveAs();
    // The next leftover file, without asking again.
    CAutosave::PostRecoverAutosavedFiles();
}

BOOL CTonvia4Doc::HasOwnScore() const
{
    return m_pScore != nullptr && m_pScore->GetDocument() == this;
}

BOOL CTonvia4Doc::HasOwnMidi() const
{
    return m_pMidi != nullptr && m_pMidi->GetDocument() == this;
}

CView* CTonvia4Doc::GetFirstView() const
{
    POSITION pos = GetFirstViewPosition();
    return pos != nullptr ? GetNextView(pos) : nullptr;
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

CMidiPathRoot* CTonvia4Doc::GetMidiPathRoot()
{
    return m_pMidi.get();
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
