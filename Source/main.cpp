/*
 * Wires the program together and runs it. First the model, recognition and user interface modules
 * receive the functions and objects they call in one another, all before the application object
 * exists. Then come the process-wide Qt settings, the data directory and logging, in that order,
 * since each of the last two builds on what precedes it. Finally the application object is
 * created, initialised and run inside a block of its own.
 */
#include "ImageEditor/ThresholdDlg.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Controls/StyledComboBox.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Mac/MacMFC/Menu.h"
#include "Mac/MacMFC/Paths.h"
#include "Mac/MacMFC/ProcessEnvironment.h"
#include "Mac/MacMFC/StartupRegistration.h"
#include "MIDI/Editor/JukeboxDialog.h"
#include "MIDI/Editor/MidiDeviceDialog.h"
#include "MIDI/Editor/MidiScrView.h"
#include "MIDI/Editor/MidiPianoRoll.h"
#include "MIDI/Editor/MidiViewBase.h"
#include "MIDI/NativeSounds/AudioFileWriter.h"
#include "Recognition/ImageToolkit/TiffFile.h"
#include "Recognition/ImageToolkit/ToolkitPageDecoder.h"
#include "Recognition/RecogJob.h"
#include "Recognition/ocr/LyricText.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/InsertDialogHooks.h"
#include "Score/Pagging/PageSetupDialogHook.h"
#include "Score/Pagging/ScoreClipboard.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/View/ScrollZoomView.h"
#include "Tonvia4.h"
#include "Tonvia4Doc.h"
#include "UI/AddEmptyPagesDlg.h"
#include "UI/FormatScoreDlg.h"
#include "UI/GuchMainDlg.h"
#include "UI/ScoreSystemDlg.h"
#include "UI/DialogDocumentPageSetup.h"
#include "UI/DialogPaste.h"
#include "UI/FirstPageDlg.h"
#include "UI/MainFrame.h"
#include "UI/NewRirDlg.h"
#include "LanguageManager.h"
#include "UI/SettingsPages.h"
#include "UI/SliderStyle.h"
#include "UI/StaffPropDlg.h"
#include "UI/DrumSetDlg.h"
#include "UI/TempoDlg.h"
#include "UI/ThemeComboBoxStyle.h"
#include "UI/WindowStyle.h"
#include "UI/BracketDlg.h"
#include "UI/RelinkDlg.h"
#include "UI/ScoreSpacingDlg.h"
#include "UI/SymbolDialogRunners.h"
#include "UI/InstrumentTemplatesDialog.h"
#include "UI/TextStylesDlg.h"
#include "UI/TransposeDlg.h"
#include "UI/UnifyScoreDlg.h"
#include "UI/GotoDlg.h"
#include "WelcomeDlg.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    tv::ApplyRecognitionEnvironment(argv);
    tv::RunStartupRegistration();
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    // Static because only its address is handed over: the object has to stay valid for as long as
    // a page may be decoded. The same holds for the lyric routines below.
    static tv::CToolkitPageDecoder pageDecoder;
    tv::SetPageImageDecoder(&pageDecoder);
    static tv::CLyricTextRoutines lyricTextRoutines;
    tv::SetLyricTextRoutines(&lyricTextRoutines);
    // From here on the dialogs are registered as function addresses. No dialog is created yet,
    // which matters because widgets need the application object constructed further down.
    tv::SetThresholdQuestion(&tv::CThresholdDlg::Ask);
    tv::SetPageSetupDialogRunner(&tv::CDialogDocumentPageSetup::Run);
    tv::SetAddEmptyPagesDialogRunner(&tv::CAddEmptyPagesDlg::Run);
    tv::SetFormatScoreDialogRunner(&tv::CFormatScoreDlg::Run);
    tv::SetSystemManagerDialogRunner(&tv::CScoreSystemDlg::Run);
    tv::SetRelinkDialogRunner(&tv::CRelinkDlg::Run);
    tv::SetSpacingDialogRunner(&tv::CScoreSpacingDlg::Run);
    tv::SetBracketDialogRunner(&tv::CBracketDlg::Run);
    tv::SetHeaderDialogRunner(&tv::CFirstPageDlg::Run);
    tv::SetNewPartDialogRunner(&tv::CNewRirDlg::RunNewPart);
    tv::SetTempoMarkDialogRunner(&tv::CTempoDlg::RunForMark);
    tv::SetGuitarChordDialogRunner(&tv::CGuchMainDlg::RunForChord);
    tv::SetGuitarChordDialogFactory(&tv::CGuchLibraryChooser::Make);
    tv::SetPasteOptionsDialogRunner(&tv::CDialogPaste::Run);
    tv::InstallSymbolDialogRunners();
    tv::SetStaffPropertiesDialogRunner(&tv::CStaffPropDlg::Run);
    tv::SetTextStylesDialogRunner(&tv::CTextStylesCommand::RunForContext);
    tv::SetTransposeDialogRunner(&tv::CTransposeDlg::Run);
    tv::SetUnifyScoreDialogRunner(&tv::CUnifyScoreDlg::Run);
    tv::SetInstrumentTemplatesDialogRunner(&tv::CInstrumentTemplatesDialog::Run);
    tv::SetAutoDrumTrackDialogRunner(&tv::CTonvia4App::RunDrumTrackDialog);
    tv::SetDrumSetDialogRunner(&tv::CDrumSetDlg::Run);
    tv::SetGoToDialogRunner(&tv::CGotoDlg::Run);
    // Run's return value tells the frame whether the window is to be shown again.
    tv::CMainFrame::SetWelcomeWindowRunner(&tv::CWelcomeDlg::Run);
    tv::CMainFrame::SetPlaybackSetupRunner(&tv::RunPlaybackSetup);
    tv::CMainFrame::SetJukeboxRunner(&tv::RunJukebox);
    tv::SetTemporaryMidiWriter(&tv::CTonvia4Doc::WriteAudioExportMidi);
    // The application is looked up when the notice arrives, since it does not exist yet at this
    // point. A notice without an application is dropped.
    tv::SetResolutionCorrectedNotice([] {
        if (tv::CTonvia4App* pApp = tv::CTonvia4App::GetTonvia4App())
            pApp->SetLowResolutionCorrected(TRUE);
    });
    // The style functions are passed and not their results, so a style is built when it is asked
    // for.
    tv::SetSliderStyleBuilder(&tv::SliderStyleSheet);
    tv::SetMenuTitleStyleBuilder(&tv::CurrentThemeTitleLabelStyleSheet);
    tv::SetComboBoxStyleFactory(&tv::NewThemeComboBoxStyle);
    tv::SetSubWindowStyleFactory(&tv::NewWindowStyle);
    tv::SetShowFrameStatusBarHook(&tv::ShowFrameStatusBar);
    // Each key must be paired with the function of its own class; a mixed-up pair would register
    // another view's commands under that key.
    tv::TVQtActionManager::SetRegistration(tv::kRegisterScrollZoomView, &tv::CScrollZoomView::RegisterCommands);
    tv::TVQtActionManager::SetRegistration(tv::kRegisterMidiScrView, &tv::CMidiScrView::RegisterCommands);
    tv::TVQtActionManager::SetRegistration(tv::kRegisterMidiViewBase, &tv::CMidiViewBase::RegisterCommands);
    tv::TVQtActionManager::SetRegistration(tv::kRegisterMidiPianoRoll, &tv::CMidiPianoRoll::RegisterCommands);
    tv::InstallStatusBarWidgetMakers();
    // The language names are fetched here and handed over as a finished argument.
    tv::RegisterSettingsPages(tv::CLanguageManager::GetSupportedLanguageNames());
    // Qt's Japanese text converters read this variable to choose their Unicode mapping, so it has
    // to be set before one is created.
    qputenv("UNICODEMAP_JP", "open-19970715-ms");
    // High-DPI scaling; always on in Qt 6, where the attribute is kept by value.
    QCoreApplication::setAttribute(static_cast<Qt::ApplicationAttribute>(20), true);
    // Qt derives per-user data paths and the default settings location from these names. They are
    // set before the data directory is created, and changing one would make the program look in
    // another place.
    QCoreApplication::setOrganizationName("Halvorn");
    QCoreApplication::setOrganizationDomain("halvorn.example");
    QCoreApplication::setApplicationName("Tonvia 64");

    // With its parents: on a fresh account the organisation's folder is
    // missing too, and the log, autosave and page layouts would fail.
    tv::CreatePathDirectories(tv::PathInAppDataDir(tv::CString()));
    // Set up only now, so the registrations above run before logging is configured.
    tv::SetupLogging(argc, argv);
    // Has to be called from main itself, because the calling thread is the one to record.
    tv::RecordMainThreadId();
    {
        // The block destroys the application before main returns, while the static decoder and
        // lyric routines registered above still exist.
        tv::CTonvia4App app(argc, argv);
        // When this fails, neither InitInstance nor Run is called, and the application object is
        // destroyed at the end of the block as usual.
        if (app.InitApplication()) {
            app.InitInstance();
            app.Run();
        }
    }
    return 0;
}
