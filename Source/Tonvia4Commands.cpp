// The application's own commands: new documents, opening, recognition, scanning, the MIDI display, dialogs, web pages and the factory reset.
#include "Tonvia4.h"

#include "AboutDlg.h"
#include "DownloadManualDlg.h"
#include "HelpPages.h"
#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/RecognitionDlg.h"
#include "ImageEditor/Scanning/ScanDlg.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/MultiExtDocTemplate.h"
#include "Mac/MacMFC/FileDialog.h"
#include "Mac/MacMFC/Logging/Logging.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "Recognition/ImageToolkit/Gear.h"
#include "Recognition/ImageToolkit/ImageConversions.h"
#include "Resources/StringTable.h"
#include "Score/NoteChunk.h"
#include "Tonvia4Doc.h"
#include "TonviaMultiDocTemplate.h"
#include "UI/SelectAutoDrumPtrn.h"
#include "UI/ScrStrucDlg.h"
#include "UI/ScrStrucModel.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

// Values of property 177.
constexpr int OPEN_TYPE_SCORES = 1;
// OnFileOpen turns this into the file type its dialog shows first; the folder the dialog starts in
// does not depend on it.
constexpr int OPEN_TYPE_MIDI = 2;
constexpr int OPEN_TYPE_IMAGES = 3;
// OnFileOpen has no case of its own for this value: it takes the default branch, which leaves all
// files shown first.
constexpr int OPEN_TYPE_ANY = 6;
// The save options of the two scan file types.
constexpr int SCAN_SAVE_UNCOMPRESSED = 40;
// SaveScannedImages takes this option for any chosen type other than the uncompressed TIFF.
constexpr int SCAN_SAVE_GROUP4 = 262184;
// Values of properties 1282 and 1283.
constexpr int TIME_AS_MEASURE_BEAT_TICK = 0;
constexpr int TIME_AS_TICKS = 1;
// The two values of a pair share one property, so storing one of them is what takes the check mark
// from the other.
constexpr int VELOCITY_AS_PERCENT = 0;
constexpr int VELOCITY_AS_NUMBER = 1;
constexpr const char* FACTORY_RESET_CAPTION = "Reset to Factory Settings";

// Empty until SetUrlOpener fills it. OpenUrl tests it on each call and hands the address to the
// desktop when it is empty.
CTonvia4App::UrlOpener g_urlOpener;

// The main window's widget, the parent of the application's boxes.
HWND MainWindowWidget()
{
    // A missing main window and a handle that IsSpecialHandle reports both come out as nullptr, so
    // a caller gets either an ordinary handle or none.
    CWnd* pMainWnd = AfxGetMainWnd();
    return pMainWnd != nullptr && !IsSpecialHandle(pMainWnd->m_hWnd) ? pMainWnd->m_hWnd : nullptr;
}

// The path cut at its last '/' (the whole path when it has none).
CString ScanFolderOf(const std::string& strPath)
{
    const size_t nSlash = strPath.rfind('/');
    // For "/a/b.tif" the last slash is at 2, which gives "/a". The temporary from substr lives
    // until the whole expression ends, so its c_str() is still valid when the CString is built.
    return CString(nSlash == std::string::npos ? strPath.c_str() : strPath.substr(0, nSlash).c_str());
}

// The path with ".tif" in place of the extension of its file name; a '.'
// in a folder's name starts no extension.
std::string ScanTiffPathOf(const std::string& strPath)
{
    const size_t nDot = strPath.rfind('.');
    const size_t nSlash = strPath.rfind('/');
    // In "/a/scan.png" the dot at 7 lies after the slash at 2, so the result is "/a/scan.tif". In
    // "/a.b/scan" the dot at 2 lies before the slash at 4, so nothing is cut and the result is
    // "/a.b/scan.tif".
    const bool bInName = nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash);
    return (bInName ? strPath.substr(0, nDot) : strPath) + ".tif";
}

// Sets the MIDI display property when the value changes it, and has the
// MIDI views redraw then.
void ChangeMidiDisplay(CTonvia4App& app, UINT nProperty, int nValue)
{
    // Choosing the item that is already checked ends here and spares every open document a redraw.
    if (app.GetInt(nProperty) == nValue)
        return;
    app.SetInt(nProperty, nValue);
    // The update comes after the property is stored, because a view that redraws during this call
    // must find the new value.
    app.UpdateAllDocuments(0, nullptr);
}

void UpdateMidiDisplay(const CTonvia4App& app, CCmdUI* pCmdUI, UINT nProperty, int nValue)
{
    pCmdUI->Enable(TRUE);
    // Both items of a pair are tested against the same property: when it holds 1, the item for 1
    // gets the check and the item for 0 loses it.
    pCmdUI->SetCheck(app.GetInt(nProperty) == nValue ? 1 : 0);
}

// A web command without an address says so instead of doing nothing.
void ReportNoWebAddress(const char* lpszWhat)
{
    // lpszWhat arrives untranslated: the callers only mark it with QT_TRANSLATE_NOOP in the
    // "QObject" context. It is looked up here, so it comes out in the language in use when the box
    // is shown.
    const QString strText = QObject::tr("No web address is set for %1 in this version of Tonvia 64.")
                                .arg(QObject::tr(lpszWhat));
    MessageBoxA(MainWindowWidget(), strText.toUtf8().constData(), "", MB_ICONINFORMATION);
}

} // namespace

void CTonvia4App::OnFileNew()
{
    // A null path asks the template for a new document instead of a file. The document's
    // OnNewDocument then reads the application's flags to decide what to build, so a caller that
    // wants something special must set its flag before this call.
    if (m_pScoreTemplate != nullptr)
        m_pScoreTemplate->OpenDocumentFile(nullptr, TRUE);
}

// Runs the drum track dialog and returns its result code. The track and the part are written back
// only on IDOK; the two other handled results open a new document instead and leave the caller's
// values as they were.
int CTonvia4App::RunDrumTrackDialog(CScore& score, CAutoDrumTrack& drumTrack, CPart*& pPart)
{
    CSelectAutoDrumPtrn dlg(&score);
    dlg.m_drumTrack = drumTrack;
    // A null part keeps whatever part the dialog has picked for itself.
    dlg.m_pPart = pPart != nullptr ? pPart : dlg.m_pPart;
    const int nResult = static_cast<int>(dlg.DoModal());
    CTonvia4App* pApp = GetTonvia4App();
    if (nResult == IDOK) {
        drumTrack = dlg.m_drumTrack;
        pPart = dlg.m_pPart;
    } else if (nResult == CSelectAutoDrumPtrn::RESULT_MODIFY && pApp != nullptr) {
        // The flag and the pattern must both be in place before the template is called:
        // OnNewDocument runs inside that call and CreateDrumPatternDocument copies the pending
        // pattern there.
        pApp->SetFlag(APP_FLAG_MIDI_DRUM_TRACK);
        pApp->GetPendingPattern() = dlg.m_editPattern;
        if (CDocTemplate* pTemplate = pApp->GetDocTemplate(TEMPLATE_SCORE))
            pTemplate->OpenDocumentFile(nullptr, TRUE);
    } else if (nResult == CSelectAutoDrumPtrn::RESULT_NEW_PATTERN && pApp != nullptr) {
        // With this flag OnNewDocument builds the score from the drum preset and does not show its
        // set-up dialog.
        pApp->SetFlag(APP_FLAG_DRUM_TEMPLATE);
        pApp->OnFileNew();
    }
    return nResult;
}

void CTonvia4App::NewDocumentFromStructure()
{
    // The flag is set again for each document, because OnNewDocument clears it as soon as it has
    // read it. The clear after OnFileNew covers the case where no document got that far, for
    // instance without a score template; otherwise a later plain New would take the flag for its
    // own.
    SetFlag(APP_FLAG_SCORE_STRUCTURE);
    OnFileNew();
    ClearFlag(APP_FLAG_SCORE_STRUCTURE);
}

void CTonvia4App::OnScoreStructure()
{
    CScrStrucDlg dlg(m_pMainWnd);
    // The map is made from m_committed before the dialog runs, and the document list from
    // m_committed after it. Built later, the map could no longer describe the structure the dialog
    // started from.
    const CScrStrucSourceMap map(dlg.m_committed);
    if (dlg.DoModal() != IDOK)
        return;
    CMyList<CScrStrucDoc> list;
    map.ToDocumentList(dlg.m_committed, list);
    // Every score view only says "Please Wait..." while the documents are
    // built.
    SetBusy(TRUE);
    {
        // The inner block ends the structure's life before the busy state is lifted. While
        // ApplyScoreStructure runs, its callback opens new documents, and each one builds itself
        // from the current structure in CreateScoreFromStructure.
        CScoreStructure4 structure;
        ApplyScoreStructure(structure, list, [this] { NewDocumentFromStructure(); });
    }
    SetBusy(FALSE);
}

void CTonvia4App::OnFileNewMidi()
{
    // OnNewDocument answers this flag with CreateMidiDocument, which clears it once the model
    // exists.
    SetFlag(APP_FLAG_NEW_MIDI);
    if (CDocTemplate* pTemplate = GetDocTemplate(TEMPLATE_MIDI_OVERVIEW))
        pTemplate->OpenDocumentFile(nullptr, TRUE);
}

void CTonvia4App::OnRecognize()
{
    // OnNewDocument clears the flag and runs the recognition inside OpenDocumentFile, so this
    // command returns only after the run has ended.
    SetFlag(APP_FLAG_RECOGNIZE);
    if (CDocTemplate* pTemplate = GetDocTemplate(TEMPLATE_SCORE))
        pTemplate->OpenDocumentFile(nullptr, TRUE);
}

// Does what OnRecognize does, but returns the document and empties the pending image afterwards.
// The result is null when there is no score template.
CDocument* CTonvia4App::StartRecognition()
{
    SetFlag(APP_FLAG_RECOGNIZE);
    CDocTemplate* pTemplate = GetDocTemplate(TEMPLATE_SCORE);
    CDocument* pDocument = pTemplate != nullptr ? pTemplate->OpenDocumentFile(nullptr, TRUE) : nullptr;
    // A run that never showed the set-up dialog must not leave the file
    // for the next one.
    PendingRecognitionImage.Empty();
    return pDocument;
}

void CTonvia4App::OnFileOpen()
{
    // The folder follows the active view: image folder for an image view, MIDI folder for a MIDI
    // view, score folder for anything else, including no view.
    UINT nFolder = PROPERTY_LAST_SCORE_FOLDER;
    if (IsActiveViewOfKind(TEMPLATE_IMAGE) != 0)
        nFolder = PROPERTY_LAST_IMAGE_FOLDER;
    else if (IsActiveViewOfKind(TEMPLATE_MIDI_VIEWS) != 0)
        nFolder = PROPERTY_LAST_MIDI_FOLDER;
    // The stored type only decides which type is shown first: 3 gives FILE_TYPE_IMAGE, while 6 or
    // an unknown value leaves FILE_TYPE_ALL. All four types stay on offer whatever it holds.
    int nShownFirst = FILE_TYPE_ALL;
    switch (GetInt(PROPERTY_OPEN_FILE_TYPE)) {
    case OPEN_TYPE_SCORES:
        nShownFirst = FILE_TYPE_ZUZ;
        break;
    case OPEN_TYPE_MIDI:
        nShownFirst = FILE_TYPE_MIDI;
        break;
    case OPEN_TYPE_IMAGES:
        nShownFirst = FILE_TYPE_IMAGE;
        break;
    default:
        break;
    }
    const QStringList paths =
        TVQtFileDialog::GetOpenFileNames(FILE_TYPE_ALL | FILE_TYPE_ZUZ | FILE_TYPE_MIDI | FILE_TYPE_IMAGE, nShownFirst,
                                         GetString(nFolder).ToQString());
    // Each chosen file is opened in turn, so one that fails does not stop the others. An empty
    // list opens nothing.
    for (const QString& strPath : paths)
        OpenDocumentFile(strPath.toUtf8().constData());
}

void CTonvia4App::OnOpenAnyFile()
{
    // The type is stored, not passed along, so a later plain Open also starts with it until
    // another command stores a different one.
    SetInt(PROPERTY_OPEN_FILE_TYPE, OPEN_TYPE_ANY);
    OnFileOpen();
}

void CTonvia4App::OnOpenImageFile()
{
    SetInt(PROPERTY_OPEN_FILE_TYPE, OPEN_TYPE_IMAGES);
    OnFileOpen();
}

void CTonvia4App::OnOpenMidiFile()
{
    // The flag has to be up before OnFileOpen, because the chosen files are opened inside that
    // call.
    SetFlag(APP_FLAG_MIDI_FILE_TO_SCORE);
    SetInt(PROPERTY_OPEN_FILE_TYPE, OPEN_TYPE_MIDI);
    OnFileOpen();
}

void CTonvia4App::OnOpenLastFile()
{
    // The path was stored by the last score file opened or saved, see OpenZuz and SaveZuz. The
    // update handler below disables the command while it is empty.
    OpenDocumentFile(GetString(PROPERTY_LAST_FILE));
}

void CTonvia4App::OnUpdateOpenLastFile(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(!GetString(PROPERTY_LAST_FILE).IsEmpty());
}

void CTonvia4App::OnScan()
{
    // The question for a scanner comes once, before the first scan. The property is cleared
    // whatever the selection returned, so later scans start at once.
    if (GetBool(PROPERTY_SELECT_SCANNER_FIRST)) {
        OnSelectScanner();
        SetBool(PROPERTY_SELECT_SCANNER_FIRST, false);
    }
    // The bit stands for the scanner's interface, not Tonvia's: OnUseScannerInterface sets it and
    // OnUseOwnScanInterface clears it. While it is set, the command ends with this message.
    if (GetDword(PROPERTY_SCANNING_FLAGS) & SCANNING_OWN_INTERFACE) {
        MessageBoxA(MainWindowWidget(),
                    QObject::tr("Scan interface is not available.\nPlease choose Tonvia's interface in File > Scan "
                                "Music > Select Scanner...")
                        .toUtf8()
                        .constData(),
                    "", MB_ICONHAND);
        return;
    }
    CScanDlg scan(AfxGetMainWnd());
    if (scan.DoModal() != IDOK) {
        // After a cancelled scan the name of an earlier scan must not pass for the result of this
        // one.
        LastScannedFile.Empty();
        return;
    }
    // The pages are taken out of the dialog and freed here, whatever the
    // choice does with them.
    std::vector<std::unique_ptr<DibImage, void (*)(DibImage*)>> owned;
    // Two lists run side by side: owned frees the images when the function returns, and pages
    // lends the same pointers to the two handlers. The lent pointers stay valid when owned grows,
    // because moving a unique_ptr does not move its image.
    std::vector<const DibImage*> pages;
    for (CImage& page : scan.m_pages) {
        // Detach takes the image away from its CImage, so it has a single owner. The deleter is a
        // plain function pointer and must be given with each element.
        owned.emplace_back(page.Detach(), FreeImage);
        pages.push_back(owned.back().get());
    }
    scan.m_pages.clear();
    CPostScanDlg choice(AfxGetMainWnd());
    // A result other than the two tested below does nothing with the pages; they are freed on
    // return.
    const int nChoice = choice.DoModal();
    if (nChoice == IDOK)
        SaveScannedImages(pages, TRUE);
    else if (nChoice == CPostScanDlg::ID_OPEN_PAGES)
        OpenScannedImages(pages);
}

void CTonvia4App::OnUpdateScan(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasFlag(APP_FLAG_SCANNER_AVAILABLE));
}

BOOL CTonvia4App::OnSelectScanner()
{
    return SelectScannerSource() ? TRUE : FALSE;
}

void CTonvia4App::OnUpdateSelectScanner(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(HasFlag(APP_FLAG_SCANNER_AVAILABLE));
}

void CTonvia4App::OnUseOwnScanInterface()
{
    // Only this one bit changes; the other scanning flags share the same value and must survive.
    SetDword(PROPERTY_SCANNING_FLAGS, GetDword(PROPERTY_SCANNING_FLAGS) & ~SCANNING_OWN_INTERFACE);
}

void CTonvia4App::OnUpdateUseOwnScanInterface(CCmdUI* pCmdUI)
{
    // The two radio items test the same bit in opposite ways, so exactly one of them is marked.
    pCmdUI->SetRadio((GetDword(PROPERTY_SCANNING_FLAGS) & SCANNING_OWN_INTERFACE) == 0);
}

void CTonvia4App::OnUseScannerInterface()
{
    SetDword(PROPERTY_SCANNING_FLAGS, GetDword(PROPERTY_SCANNING_FLAGS) | SCANNING_OWN_INTERFACE);
}

void CTonvia4App::OnUpdateUseScannerInterface(CCmdUI* pCmdUI)
{
    pCmdUI->SetRadio((GetDword(PROPERTY_SCANNING_FLAGS) & SCANNING_OWN_INTERFACE) != 0);
}

// Writes the pages to one TIFF file and, if asked, starts recognition on it. Returns TRUE only
// once the file is in place; no pages, a cancelled dialog, a refused replacement and a failed
// write all give FALSE. The pages remain the caller's.
BOOL CTonvia4App::SaveScannedImages(const std::vector<const DibImage*>& pages, BOOL bRecognize)
{
    if (pages.empty())
        return FALSE;
    // The dialog puts the type the user picked here; the starting value matches the type it shows
    // first.
    int nType = FILE_TYPE_TIFF_G4;
    const QString strChosen = TVQtFileDialog::GetSaveFileName(FILE_TYPE_TIFF_UNCOMPRESSED | FILE_TYPE_TIFF_G4,
                                                              FILE_TYPE_TIFF_G4, QString(), &nType);
    if (strChosen.isEmpty())
        return FALSE;
    const std::string strChosenPath = strChosen.toStdString();
    // The folder is remembered as soon as a name is chosen, so it also holds after a save that
    // fails.
    SetString(PROPERTY_LAST_IMAGE_FOLDER, ScanFolderOf(strChosenPath));
    const std::string strTarget = ScanTiffPathOf(strChosenPath);
    // The save dialog confirmed replacing the chosen file only; another file
    // of the TIFF's name is replaced only when the user says so.
    if (strTarget != strChosenPath && QFileInfo::exists(QString::fromStdString(strTarget))) {
        // The question names the target, not the typed name: whoever chose "/a/scan.png" is asked
        // about "/a/scan.tif".
        CString strQuestion = strTarget.c_str();
        strQuestion += "\n";
        strQuestion += QObject::tr("This file already exists. Replace it?").toUtf8().constData();
        if (AfxMessageBox(strQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FALSE;
    }

    // The pages go to a new file beside the target, which replaces it only
    // when every page is written: a failed save leaves the old file alone.
    QTemporaryFile temporary(QFileInfo(QString::fromStdString(strTarget)).absolutePath() + "/.scanXXXXXX");
    // Automatic removal would delete the file when this object goes away. With it off, the failure
    // branch below has to remove the file itself.
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        AfxMessageBox((strTarget + "\nThe scanned pages could not be saved: no file can be made in that folder.").c_str(),
                      MB_ICONEXCLAMATION);
        return FALSE;
    }
    const QString strTemporary = temporary.fileName();
    // The object is closed because WritePage opens the file by its path. The file stays on disk,
    // which keeps its unique name taken.
    temporary.close();
    const QByteArray temporaryPath = strTemporary.toUtf8();
    const int nSaveOption = nType == FILE_TYPE_TIFF_UNCOMPRESSED ? SCAN_SAVE_UNCOMPRESSED : SCAN_SAVE_GROUP4;
    bool bWritten = true;
    int nIndex = 0;
    for (const DibImage* pPage : pages) {
        CGear gear;
        bWritten = gear.SetImage(pPage) == 0;
        // A page whose GetImageInfo is 1 or less is written as it is. Others become grey first and
        // then two-level; the && keeps that order, so the threshold is sought only after the grey
        // step has succeeded. This applies to both save types.
        if (bWritten && gear.GetImageInfo() > 1)
            bWritten = ConvertToGrey(gear.m_ppSlot) == 0
                       && ConvertToBilevel(gear.m_ppSlot, FindGreyThreshold(gear.m_pImage)) == 0;
        // Pages are numbered from 0 in list order. The && skips the write, and with it the
        // increment, when an earlier step failed.
        bWritten = bWritten && gear.WritePage(temporaryPath.constData(), nSaveOption, nIndex++) == 0;
        // Comes before the failure test, so the image is released for a failed page as well.
        gear.FreeImage();
        if (!bWritten)
            break;
    }
    // When a page failed, the rename is not tried. On POSIX systems rename replaces an existing
    // target in one step, which is why the temporary file was made in the same folder.
    if (!bWritten || std::rename(temporaryPath.constData(), strTarget.c_str()) != 0) {
        QFile::remove(strTemporary);
        AfxMessageBox((strTarget + "\nThe scanned pages could not be saved.").c_str(), MB_ICONEXCLAMATION);
        return FALSE;
    }
    AddToRecentFileList(strTarget.c_str());
    LastScannedFile = strTarget.c_str();
    if (bRecognize) {
        // The name must be set before StartRecognition, which empties it again after the run. The
        // outcome of the recognition does not change the result: the file is saved by then.
        PendingRecognitionImage = strTarget.c_str();
        StartRecognition();
    }
    return TRUE;
}

BOOL CTonvia4App::OpenScannedImages(const std::vector<const DibImage*>& pages)
{
    if (pages.empty())
        return FALSE;
    CDocTemplate* pTemplate = GetDocTemplate(TEMPLATE_IMAGE);
    // A dynamic_cast of a null pointer gives null, so a failed opening and a document of another
    // class both end in the test below.
    auto* pDoc = pTemplate != nullptr ? dynamic_cast<CImageDoc*>(pTemplate->OpenDocumentFile(nullptr, TRUE)) : nullptr;
    if (pDoc == nullptr)
        return FALSE;
    // Pages past the document's limit stay with the caller only.
    for (const DibImage* pPage : pages) {
        // The document gets copies, because OnScan frees its own images when it returns. AddPage
        // keeps the copy when it succeeds; after any failure the copy is freed here and the loop
        // goes on with the next page.
        DibImage* pCopy = NewImage();
        if (pCopy == nullptr || CopyImage(pCopy, pPage) != 0 || !pDoc->AddPage(pCopy))
            FreeImage(pCopy);
    }
    // A failure here is only logged: the document stays open with the pages it has.
    if (!pDoc->NormalizeScannedPages())
        LOG(WARNING) << "Scanned pages could not all be brought to the editor's form.";
    if (pDoc->GetPageCount() > 0) {
        pDoc->SetCurrentPage(0);
        pDoc->UpdateAllViews(nullptr);
    }
    // The pages exist only in memory so far, so the document must count as changed.
    pDoc->SetModifiedFlag();
    pDoc->SetTool(CImageDoc::TOOL_SELECTION);
    SelectMode(MODE_IMAGE, false);
    return TRUE;
}

void CTonvia4App::OnTimeAsMeasureBeatTick()
{
    ChangeMidiDisplay(*this, PROPERTY_MIDI_TIME_FORMAT, TIME_AS_MEASURE_BEAT_TICK);
}

void CTonvia4App::OnUpdateTimeAsMeasureBeatTick(CCmdUI* pCmdUI)
{
    UpdateMidiDisplay(*this, pCmdUI, PROPERTY_MIDI_TIME_FORMAT, TIME_AS_MEASURE_BEAT_TICK);
}

void CTonvia4App::OnTimeAsTicks()
{
    ChangeMidiDisplay(*this, PROPERTY_MIDI_TIME_FORMAT, TIME_AS_TICKS);
}

void CTonvia4App::OnUpdateTimeAsTicks(CCmdUI* pCmdUI)
{
    UpdateMidiDisplay(*this, pCmdUI, PROPERTY_MIDI_TIME_FORMAT, TIME_AS_TICKS);
}

void CTonvia4App::OnVelocityAsNumber()
{
    ChangeMidiDisplay(*this, PROPERTY_MIDI_VELOCITY_FORMAT, VELOCITY_AS_NUMBER);
}

void CTonvia4App::OnUpdateVelocityAsNumber(CCmdUI* pCmdUI)
{
    UpdateMidiDisplay(*this, pCmdUI, PROPERTY_MIDI_VELOCITY_FORMAT, VELOCITY_AS_NUMBER);
}

void CTonvia4App::OnVelocityAsPercent()
{
    ChangeMidiDisplay(*this, PROPERTY_MIDI_VELOCITY_FORMAT, VELOCITY_AS_PERCENT);
}

void CTonvia4App::OnUpdateVelocityAsPercent(CCmdUI* pCmdUI)
{
    UpdateMidiDisplay(*this, pCmdUI, PROPERTY_MIDI_VELOCITY_FORMAT, VELOCITY_AS_PERCENT);
}

void CTonvia4App::OnPreferences()
{
    RunPropertiesDialog(nullptr, 0, -1);
}

void CTonvia4App::OnAppAbout()
{
    ShowAboutDialog(nullptr);
}

void CTonvia4App::ShowAboutDialog(CWnd* pParent)
{
    CAboutDlg dialog(false, pParent);
    dialog.DoModal();
}

void CTonvia4App::OnDownloadManual()
{
    CDownloadManualDlg dialog;
    dialog.DoModal();
}

void CTonvia4App::OnDevelopmentBuildNotice()
{
    MessageBoxA(MainWindowWidget(),
                "This build is ONLY for development purposes. PLEASE DO NOT MAKE IT PUBLIC AVAILABLE!",
                "Development Build", MB_ICONEXCLAMATION);
}

void CTonvia4App::OnMidiSetup()
{
    // The system's MIDI set-up program is started by a platform script,
    // which this platform does not run.
    MessageBoxA(MainWindowWidget(), "Not implemented yet. ", "", MB_OK);
}

void CTonvia4App::OnResetToFactorySettings()
{
    const int nAnswer = MessageBoxA(MainWindowWidget(),
                                    "This will reset all your preferences to default settings.\n\n"
                                    "Are you sure you want to proceed?",
                                    FACTORY_RESET_CAPTION, MB_OKCANCEL | MB_ICONEXCLAMATION);
    if (nAnswer == IDCANCEL)
        return;
    // Only this mark is written now; the preferences in use stay as they are, which is why the
    // next box asks for a restart.
    WriteProfileInt("ResetToFactoryDefault", "ResetToFactoryDefault", 1);
    MessageBoxA(MainWindowWidget(), "You must restart the application for the changes to take effect.",
                FACTORY_RESET_CAPTION, MB_ICONINFORMATION);
}

void CTonvia4App::OnSoundTone()
{
    SetBool(CNoteBaseChunk::PROPERTY_SOUND_TONE, !GetBool(CNoteBaseChunk::PROPERTY_SOUND_TONE));
}

void CTonvia4App::OnUpdateSoundTone(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(GetBool(CNoteBaseChunk::PROPERTY_SOUND_TONE) ? 1 : 0);
}

void CTonvia4App::OnVisitWebSite()
{
    if (!OpenUrlFromString(IDS_URL_HOME_PAGE))
        ReportNoWebAddress(QT_TRANSLATE_NOOP("QObject", "the home page"));
}

void CTonvia4App::OnOnlineManual()
{
    if (!OpenUrlFromString(IDS_URL_ONLINE_MANUAL))
        ReportNoWebAddress(QT_TRANSLATE_NOOP("QObject", "the online manual"));
}

void CTonvia4App::OnOnlineResource()
{
    if (!OpenUrlFromString(IDS_URL_ONLINE_RESOURCE))
        ReportNoWebAddress(QT_TRANSLATE_NOOP("QObject", "the online resources"));
}

void CTonvia4App::OnCheckForUpdates()
{
    const CString strUrl = UpdatesAddress();
    if (strUrl.IsEmpty())
        ReportNoWebAddress(QT_TRANSLATE_NOOP("QObject", "checking for updates"));
    else
        OpenUrl(QUrl(strUrl.ToQString()));
}

// Writes the help pages to the help folder and shows the one that belongs to the command. A
// command without a page does nothing, and a page that could not be written is not opened.
void CTonvia4App::OpenHelpPage(UINT nCommand)
{
    const CString strAddress = HelpPageAddress(nCommand);
    if (strAddress.IsEmpty())
        return;
    const CString strFolder = GetHelpFolder();
    CString strError;
    // The pages are written on every call, before the browser is asked for one, so the address
    // points to an existing file.
    if (!WriteHelpPages(strFolder, strError)) {
        LOG(WARNING) << "Cannot write the help pages: " << strError.GetString();
        const QString strText = QObject::tr("The help pages could not be written:\n%1").arg(strError.ToQString());
        MessageBoxA(MainWindowWidget(), strText.toUtf8().constData(), "", MB_ICONEXCLAMATION);
        return;
    }
    const QUrl url(strAddress.ToQString());
    if (!OpenUrl(url)) {
        // toLocalFile turns a file address into a plain path, which the user can open by hand.
        const QString strText =
            QObject::tr("No program to show web pages was found.\nThe help page is at %1").arg(url.toLocalFile());
        MessageBoxA(MainWindowWidget(), strText.toUtf8().constData(), "", MB_ICONINFORMATION);
    }
}

void CTonvia4App::OnHelpTableOfContents()
{
    OpenHelpPage(ID_HELP_TABLE_OF_CONTENTS);
}

void CTonvia4App::OnHelpSearch()
{
    OpenHelpPage(ID_HELP_SEARCH);
}

void CTonvia4App::OnHelpIndex()
{
    OpenHelpPage(ID_HELP_INDEX);
}

void CTonvia4App::OnHelpKeyboardShortcuts()
{
    OpenHelpPage(ID_HELP_KEYBOARD_SHORTCUTS);
}

void CTonvia4App::OnHelpGettingStarted()
{
    OpenHelpPage(ID_HELP_GETTING_STARTED);
}

// The result tells whether an address is set, not whether a program opened it. The callers answer
// FALSE with ReportNoWebAddress, so the result of OpenUrl must not be mixed into it.
BOOL CTonvia4App::OpenUrlFromString(UINT nID)
{
    const CString strUrl = LoadStringResource(nID);
    if (strUrl.IsEmpty())
        return FALSE;
    OpenUrl(QUrl(strUrl.ToQString()));
    return TRUE;
}

// Languages other than English and German get an empty string, the same value that stands for a
// missing address elsewhere.
CString CTonvia4App::GetLanguageUrl(UINT nEnglishID, UINT nGermanID)
{
    switch (CLanguageManager::GetLanguage()) {
    case LANGUAGE_ENGLISH:
        return LoadStringResource(nEnglishID);
    case LANGUAGE_GERMAN:
        return LoadStringResource(nGermanID);
    default:
        return CString();
    }
}

void CTonvia4App::SetUrlOpener(UrlOpener opener)
{
    // Passing an empty opener gives the addresses back to the desktop.
    g_urlOpener = std::move(opener);
}

bool CTonvia4App::OpenUrl(const QUrl& url)
{
    return g_urlOpener ? g_urlOpener(url) : QDesktopServices::openUrl(url);
}

// Ties the command numbers to the handlers above, with the application as their target. A handler
// is reachable through the action manager only once it is listed here.
void CTonvia4App::RegisterCommands(TVQtActionManager& manager)
{
    using App = CTonvia4App;
    // A command with no state of its own: always enabled.
    const auto command = [&manager](UINT nID, void (App::*pfnHandler)()) {
        // The member pointer is captured by value, since the stored function runs long after this
        // one has returned. The manager is captured by reference, as it is used only during the
        // registration.
        manager.RegisterCommand<App>(kTargetApplication, static_cast<int>(nID),
                                     [pfnHandler](App* pApp) { (pApp->*pfnHandler)(); });
    };
    // Like command, with a second function that sets the enabled state or the check mark.
    const auto updated = [&manager](UINT nID, void (App::*pfnHandler)(), void (App::*pfnUpdate)(CCmdUI*)) {
        manager.RegisterCommand<App>(
            kTargetApplication, static_cast<int>(nID), [pfnHandler](App* pApp) { (pApp->*pfnHandler)(); },
            [pfnUpdate](App* pApp, CCmdUI* pCmdUI) { (pApp->*pfnUpdate)(pCmdUI); });
    };
    command(ID_FILE_NEW, &App::OnFileNew);
    command(ID_FILE_OPEN, &App::OnFileOpen);
    command(ID_OPEN_ANY_FILE, &App::OnOpenAnyFile);
    command(ID_OPEN_IMAGE_FILE, &App::OnOpenImageFile);
    updated(ID_OPEN_LAST_FILE, &App::OnOpenLastFile, &App::OnUpdateOpenLastFile);
    command(ID_OPEN_MIDI_FILE, &App::OnOpenMidiFile);
    // An empty update handler: the action keeps whatever state it has.
    manager.RegisterCommand<App>(
        kTargetApplication, static_cast<int>(ID_RECOGNIZE), [](App* pApp) { pApp->OnRecognize(); },
        [](App*, CCmdUI*) {});
    manager.RegisterCommand<CWinApp>(kTargetApplication, static_cast<int>(ID_FILE_PRINT_SETUP),
                                     [](CWinApp* pApp) { pApp->OnFilePrintSetup(); });
    updated(ID_SCAN, &App::OnScan, &App::OnUpdateScan);
    // OnSelectScanner returns a BOOL, so its pointer does not fit the void handler that updated
    // takes. The lambda drops the result.
    manager.RegisterCommand<App>(
        kTargetApplication, static_cast<int>(ID_SELECT_SCANNER), [](App* pApp) { pApp->OnSelectScanner(); },
        [](App* pApp, CCmdUI* pCmdUI) { pApp->OnUpdateSelectScanner(pCmdUI); });
    updated(ID_USE_OWN_SCAN_INTERFACE, &App::OnUseOwnScanInterface, &App::OnUpdateUseOwnScanInterface);
    updated(ID_USE_SCANNER_INTERFACE, &App::OnUseScannerInterface, &App::OnUpdateUseScannerInterface);
    updated(ID_TIME_AS_MEASURE_BEAT_TICK, &App::OnTimeAsMeasureBeatTick, &App::OnUpdateTimeAsMeasureBeatTick);
    updated(ID_TIME_AS_TICKS, &App::OnTimeAsTicks, &App::OnUpdateTimeAsTicks);
    updated(ID_VELOCITY_AS_NUMBER, &App::OnVelocityAsNumber, &App::OnUpdateVelocityAsNumber);
    updated(ID_VELOCITY_AS_PERCENT, &App::OnVelocityAsPercent, &App::OnUpdateVelocityAsPercent);
    command(ID_FILE_NEW_MIDI, &App::OnFileNewMidi);
    command(ID_SCORE_STRUCTURE, &App::OnScoreStructure);
    command(ID_PREFERENCES, &App::OnPreferences);
    command(ID_APP_ABOUT, &App::OnAppAbout);
    command(ID_VISIT_WEB_SITE, &App::OnVisitWebSite);
    command(ID_DOWNLOAD_MANUAL, &App::OnDownloadManual);
    command(ID_HELP_TABLE_OF_CONTENTS, &App::OnHelpTableOfContents);
    command(ID_HELP_SEARCH, &App::OnHelpSearch);
    command(ID_HELP_INDEX, &App::OnHelpIndex);
    command(ID_HELP_KEYBOARD_SHORTCUTS, &App::OnHelpKeyboardShortcuts);
    command(ID_HELP_GETTING_STARTED, &App::OnHelpGettingStarted);
    command(ID_ONLINE_RESOURCE, &App::OnOnlineResource);
    command(ID_ONLINE_MANUAL, &App::OnOnlineManual);
    command(ID_CHECK_FOR_UPDATES, &App::OnCheckForUpdates);
    command(ID_RESET_TO_FACTORY_SETTINGS, &App::OnResetToFactorySettings);
    command(ID_MIDI_SETUP, &App::OnMidiSetup);
    command(ID_DEVELOPMENT_BUILD_NOTICE, &App::OnDevelopmentBuildNotice);
    updated(ID_SOUND_TONE, &App::OnSoundTone, &App::OnUpdateSoundTone);
}

} // namespace tv
