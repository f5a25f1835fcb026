// Saves pictures of the palette bars, the custom palette entries' windows,
// the symbol selector's pages, the mode pages, the tool search, the mini
// console, the score window's pane layouts, the page set-up dialogs and the
// checked message box into the folder given (see README.md).

#include "ImageEditor/ImageDoc.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/CheckedMessageBox.h"
#include "Mac/MacMFC/Controls/StatusBar.h"
#include "Mac/MacMFC/FrameWnd.h"
#include "Mac/MacMFC/Logging/LoggingSetup.h"
#include "Mac/MacMFC/MDIChildWnd.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/StartupRegistration.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Recognition/ImageToolkit/ToolkitPageDecoder.h"
#include "Score/Pagging/MusicFont.h"
#include "Score/Pagging/EditDialogHooks.h"
#include "Score/Pagging/PageSetupDialogHook.h"
#include "Score/Pagging/ScoreClipboard.h"
#include "Score/NoteChunk.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/StemChunk.h"
#include "Score/ToolPaletteState.h"
#include "Score/View/ScrollZoomView.h"
#include "Mac/MacMFC/View.h"
#include "Resources/ResourceIds.h"
#include "Tonvia4.h"
#include "Tonvia4Doc.h"
#include "UI/BlueTabBar.h"
#include "UI/CustTabDlg.h"
#include "UI/DrumSetDlg.h"
#include "UI/StaffPropDlg.h"
#include "UI/DialogPaste.h"
#include "UI/DrumTrackCreateDialog.h"
#include "UI/SelectAutoDrumPtrn.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Tonvia4Doc.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "UI/AddEmptyPagesDlg.h"
#include "UI/DialogDocumentPageSetup.h"
#include "UI/FirstPageDlg.h"
#include "UI/FormatScoreDlg.h"
#include "UI/GuchEditDlg.h"
#include "UI/GuchMainDlg.h"
#include "UI/NewRirDlg.h"
#include "UI/PageTemplateSettings.h"
#include "UI/MainFrame.h"
#include "UI/MiniConsole.h"
#include "UI/PalCustomDlg.h"
#include "UI/PaletteBar.h"
#include "UI/PaletteSelectorDlg.h"
#include "UI/ScoreSystemDlg.h"
#include "UI/StemPropDlg.h"
#include "UI/ScoreFrame.h"
#include "UI/ScrStrucDlg.h"
#include "UI/ScrStrucModel.h"
#include "LanguageManager.h"
#include "UI/SettingsPages.h"
#include "UI/ToolBtn.h"
#include "UI/ToolSearchWidget.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/StaffGroupingSnapshot.h"
#include "Score/View/Tonvia4View.h"
#include "UI/BracketDlg.h"
#include "UI/RelinkDlg.h"
#include "UI/ScoreSpacingDlg.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "UI/AltEndRepDlg.h"
#include "UI/ArpeggioPropDlg.h"
#include "UI/BarlinePropertiesDlg.h"
#include "UI/KeySignaturePropertiesDlg.h"
#include "UI/SymbolDialogRunners.h"
#include "UI/TrillPropDlg.h"
#include "UI/TupletPropertiesDlg.h"
#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "MIDI/Editor/MidiBaseFrame.h"
#include "MIDI/Midi.h"
#include "UI/SliderStyle.h"
#include "UI/DynaChunkPropDlg.h"
#include "UI/ExpressionDlg.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "UI/InstrumentTemplatesDialog.h"
#include "UI/TextStylesDlg.h"
#include "UI/TextStylesLibDialog.h"
#include "UI/TransposeDlg.h"
#include "UI/UnifyScoreDlg.h"
#include "AboutDlg.h"
#include "Recognition/PageScoreBuilder.h"
#include "UI/GotoDlg.h"
#include "UI/SummaryAfterRecogDlg.h"
#include "UI/TaskDlg.h"
#include "WelcomeDlg.h"
#include <QHoverEvent>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QCompleter>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLabel>
#include <algorithm>
#include <QListWidget>
#include <QCursor>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTableWidget>
#include <QTimer>
#include <QDir>
#include <QMouseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "MidiScreenshots.h"
#include "ScreenshotSupport.h"

#include <cstdio>
#include <functional>

namespace {

// A settings folder of this run, preset as the tests preset it: a language
// chosen, not the first start, no task window.
bool PresetHome(const QTemporaryDir& home)
{
    const QByteArray root = home.path().toUtf8();
    for (const char* sub : {"config/Halvorn", "data", "cache", "tmp"})
        QDir(home.path()).mkpath(sub);
    // main calls this before it makes the application object, so that settings, data and temporary
    // files of the run land in this folder and the home folder of the person who starts it is left
    // alone.
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("TMPDIR", root + "/tmp");
    qputenv("TEMP", root + "/tmp");
    // On Linux, QSettings looks under XDG_CONFIG_HOME for a folder named after the organisation
    // and a file named after the application. Both names here must stay equal to the ones main
    // sets, or the preset is not found.
    QFile preset(home.path() + "/config/Halvorn/Tonvia 64.conf");
    if (!preset.open(QIODevice::WriteOnly))
        return false;
    preset.write("[Language]\nLanguage=English\n\n[Settings]\n43=0\n92=1\n");
    return true;
}

// The whole screen, pop-ups included; nothing on a platform without one.
bool SaveScreen(const QString& strName)
{
    Settle();
    const QString strPath = g_folder + "/" + strName;
    QScreen* pScreen = QGuiApplication::primaryScreen();
    // Window id 0 means the whole screen to Qt, so pop-ups, which are windows of their own, are in
    // the picture. Without a screen the result is false, and the callers count that as a failure.
    const bool bSaved = pScreen != nullptr && pScreen->grabWindow(0).save(strPath);
    std::printf("%s %s\n", bSaved ? "saved" : "FAILED", strPath.toUtf8().constData());
    return bSaved;
}

// Every mode page, the page arrows of a narrowed window, the tool search
// after "clef" and the mini console's window; the number of failures.
int SaveModeBand(tv::CMainFrame* pFrame)
{
    int nFailures = 0;
    tv::CBlueTabBar* pBar = pFrame->GetModeTabBar();
    const std::pair<int, const char*> pages[] = {
        {tv::PAGE_INPUT_OUTPUT, "input_output"}, {tv::PAGE_NOTE_EDITOR, "note_editor"},
        {tv::PAGE_TOOLS, "tools"},               {tv::PAGE_PLAYBACK, "playback"},
        {tv::PAGE_IMAGE_EDITOR, "image_editor"}, {tv::PAGE_PRINT_PREVIEW, "print_preview"},
    };
    // The loop leaves the bar on the last page of the table, so the mode is remembered here and
    // selected again before the window is narrowed.
    const int nMode = pFrame->GetCurrentMode();
    for (const auto& [nPage, pszName] : pages) {
        // A page is shown and enabled before it is selected, so that its picture does not depend
        // on what the current mode makes available.
        pBar->ShowModePage(nPage, true);
        pBar->EnableModePages(nPage, true);
        pBar->SelectModePage(nPage);
        // A saved picture adds 0 and a failed one adds 1. The functions here return such sums,
        // main adds them up, and the exit status is 0 when the total is 0.
        nFailures += !Save(pFrame, QString("mode_page_%1.png").arg(pszName));
    }
    pFrame->SelectMode(nMode, true);

    const QRect full = pFrame->geometry();
    // The position and height stay and the width becomes 640 pixels, too narrow for the page's
    // buttons, which brings out its arrows. The old geometry is kept in full and set again further
    // down.
    pFrame->setGeometry(QRect(full.topLeft(), QSize(640, full.height())));
    pBar->SelectModePage(tv::PAGE_NOTE_EDITOR);
    nFailures += !Save(pFrame, "mode_page_narrow.png");
    tv::TVQtBluePageWidget* pPage = pBar->GetPage(tv::PAGE_NOTE_EDITOR);
    for (int i = 0; i < 20; ++i)
        pPage->GetRightButton()->click();
    nFailures += !Save(pFrame, "mode_page_narrow_scrolled.png");
    pFrame->setGeometry(full);
    nFailures += !Save(pFrame, "mode_page_widened.png");

    if (auto* pSearch = pFrame->statusBar()->findChild<tv::CToolSearchWidget*>()) {
        // The window is activated and the box gets the focus before the text is set, as it would
        // be with a user typing, so that the completer's pop-up belongs to a focused box.
        pFrame->activateWindow();
        pSearch->setFocus();
        pSearch->SetText("clef");
        nFailures += !Save(pSearch->GetCompleter()->popup(), "tool_search_clef_popup.png");
        nFailures += !SaveScreen("tool_search_clef_screen.png");
        // The text is cleared and the pop-up hidden, because the pictures of the main window and
        // of the whole screen that follow would otherwise still show it.
        pSearch->SetText(QString());
        pSearch->GetCompleter()->popup()->hide();
    } else if (pFrame->MDIGetActive() == nullptr) {
        // The search box is in a score window's status bar.
        std::printf("skipped the tool search: no score open\n");
    } else {
        // A missing search box is a failure when a document window is active. Without one the
        // branch above prints a note and counts nothing.
        std::printf("FAILED no tool search in the status bar\n");
        ++nFailures;
    }

    tv::CTVMiniConsole* pConsole = pFrame->GetMiniConsole();
    pConsole->SetVisible(true);
    nFailures += !Save(pConsole->m_hWnd, "mini_console.png");
    nFailures += !Save(pFrame, "main_window_mini_console_shown.png");
    nFailures += !SaveScreen("mini_console_screen.png");
    // Hidden again after its three pictures, so that the console is not in the main window
    // pictures taken later.
    pConsole->SetVisible(false);
    return nFailures;
}

// The score window split each way and with one pane, through the Window
// menu's commands, and stacked with both panes at the end.
int SaveScoreWindowLayouts(tv::CMainFrame* pFrame)
{
    // Without a score window in front there is nothing to lay out. The answer is 0, because a run
    // started without a score has not failed here.
    if (dynamic_cast<tv::CScoreFrame*>(pFrame->MDIGetActive()) == nullptr)
        return 0;
    // The order matters, since a command works on the layout the one before it left. The
    // horizontal split is chosen while the score pane stands alone, and the last entry brings both
    // panes back in that split. Command 0 marks the picture of the window as it was opened.
    const struct {
        int nCommand;
        const char* pszName;
    } steps[] = {
        {0, "score_window_opened.png"},
        {tv::CScoreFrame::ID_VIEW_BOTH_PANES, "score_window_both_stacked.png"},
        {tv::CScoreFrame::ID_SPLIT_VERTICAL, "score_window_side_by_side.png"},
        {tv::CScoreFrame::ID_VIEW_IMAGE_ONLY, "score_window_image_only.png"},
        {tv::CScoreFrame::ID_VIEW_SCORE_ONLY, "score_window_score_only.png"},
        {tv::CScoreFrame::ID_SPLIT_HORIZONTAL, "score_window_stacked_score_only.png"},
        {tv::CScoreFrame::ID_VIEW_BOTH_PANES, "score_window_stacked_again.png"},
    };
    int nFailures = 0;
    for (const auto& step : steps) {
        // Where no action is found, the step is left out but its picture is still taken, and it
        // then shows the layout of the step before.
        if (tv::TVQtAction* pAction = tv::TVQtActionManager::Instance()->FindAction(step.nCommand))
            pAction->Execute();
        nFailures += !Save(pFrame, step.pszName);
    }
    return nFailures;
}

// A page image given as the score is recognised as a user would have it:
// the recognition dialog's "Begin Recognition" is clicked when it shows.
void BeginRecognitionWhenAsked(QTimer& timer)
{
    // The handler keeps a reference to the caller's timer, which must therefore outlive this
    // function. It polls because the dialog runs modally inside the call that opens the document
    // or starts recognition, and that call does not return until the dialog is answered.
    QObject::connect(&timer, &QTimer::timeout, [&timer] {
        QWidget* pDialog = QApplication::activeModalWidget();
        if (pDialog == nullptr || pDialog->objectName() != "CRecognitionDlg")
            return;
        for (QAbstractButton* pButton : pDialog->findChildren<QAbstractButton*>()) {
            // The button is recognised by its English text, so this depends on the language
            // PresetHome chooses. While the button is disabled, later ticks look again.
            if (pButton->text() == "Begin Recognition" && pButton->isEnabled()) {
                // Stopped before the click, since the click may start long work that runs the
                // event loop, and the dialog is to get one click.
                timer.stop();
                pButton->click();
                return;
            }
        }
    });
    timer.start(50);
}

void ChooseComboText(QWidget* pDialog, const char* pszCombo, const QString& strText)
{
    // findText gives -1 for a text that is not in the list, and setCurrentIndex(-1) then clears
    // the choice instead of keeping the old one. Setting the index in code emits
    // currentIndexChanged but not activated, which Qt keeps for a choice made by the user.
    if (auto* pCombo = pDialog->findChild<QComboBox*>(pszCombo))
        pCombo->setCurrentIndex(pCombo->findText(strText));
}

// Page Setup through its command, as the status bar's pane runs it: the
// dialog as it opens, the layout editor of a new layout, and the dialog
// switched to A4 landscape; OK then lays the score out on A4 landscape.
int SavePageSetup(tv::CMainFrame* pFrame)
{
    int nFailures = 0;
    // Shared by both timers: 0 waits for the set-up dialog, 1 has clicked Add and expects the
    // editor, 2 has cancelled the editor, 3 has accepted the set-up. A handler acts on its own
    // numbers and moves the step on before it does anything else, so later ticks do not repeat it.
    int nStep = 0;
    // One timer a dialog: the editor runs inside the page set-up step.
    QTimer editorTimer;
    QObject::connect(&editorTimer, &QTimer::timeout, [&] {
        if (tv::TVQtDialog* pEditor = ModalDialogNamed("CPageTemplateSettings"); pEditor != nullptr && nStep == 1) {
            nStep = 2;
            nFailures += !Save(pEditor, "page_layout_editor.png");
            ChooseComboText(pEditor, "comboBoxType", "Custom");
            if (auto* pEdit = pEditor->findChild<QLineEdit*>("lineEditTopMargin"))
                pEdit->setText("2.0");
            nFailures += !Save(pEditor, "page_layout_editor_custom.png");
            pEditor->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        }
    });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CDialogDocumentPageSetup");
        if (pDialog == nullptr)
            return;
        if (nStep == 0) {
            // Set before the click below, which runs the editor modally and returns after the
            // editor has closed. The editor's handler looks for step 1.
            nStep = 1;
            nFailures += !Save(pDialog, "page_setup.png");
            if (auto* pAdd = pDialog->findChild<QPushButton*>("btnAdd"))
                pAdd->click();   // runs the editor; this timer drives it
        } else if (nStep == 2) {
            nStep = 3;
            ChooseComboText(pDialog, "comboBoxTypes", "A4 (210 x 297 mm)");
            ChooseComboText(pDialog, "comboBoxOrientation", "Landscape");
            nFailures += !Save(pDialog, "page_setup_a4_landscape.png");
            // Ok and not Cancel: the score has to be laid out on the new paper for the main window
            // picture at the end.
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        }
    });
    timer.start(100);
    editorTimer.start(100);
    nFailures += !Save(pFrame, "main_window_before_page_setup.png");
    if (tv::TVQtAction* pAction = tv::TVQtActionManager::Instance()->FindAction(tv::ID_PAGE_SETUP))
        pAction->trigger();
    timer.stop();
    editorTimer.stop();
    // The command has returned and its dialog is closed, so the step is final. An action that is
    // missing or opens no dialog leaves 0; an editor that did not show leaves 1.
    if (nStep != 3) {
        std::printf("FAILED page setup: stopped at step %d\n", nStep);
        ++nFailures;
    }
    nFailures += !Save(pFrame, "main_window_a4_landscape.png");
    return nFailures;
}

// Runs the action with a step that drives the named dialog while it runs;
// the step answers true once it has ended the dialog.
bool DriveDialogOf(tv::UINT nCommand, const char* pszDialog, const std::function<bool(tv::TVQtDialog*)>& step)
{
    // The action blocks in the dialog's own event loop, and the timer fires there. The step
    // therefore has to end the dialog, or the trigger below does not return. When the dialog does
    // not show, bDone stays false and the caller counts a failure.
    bool bDone = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // bDone is still false while the step runs, and Save lets events through in the meantime.
        // The step is not entered twice because a timer does not fire again inside its own
        // handler.
        if (tv::TVQtDialog* pDialog = ModalDialogNamed(pszDialog); pDialog != nullptr && !bDone)
            bDone = step(pDialog);
    });
    timer.start(100);
    if (tv::TVQtAction* pAction = tv::TVQtActionManager::Instance()->FindAction(nCommand))
        pAction->trigger();
    timer.stop();
    if (!bDone)
        std::printf("FAILED %s did not run to its end\n", pszDialog);
    return bDone;
}

void SetSpinValue(QWidget* pDialog, const char* pszSpin, int nValue)
{
    // QSpinBox moves a value outside its range to the nearest bound and emits valueChanged, so the
    // dialog reacts as it does to a user. A box that is not found is passed over.
    if (auto* pSpin = pDialog->findChild<QSpinBox*>(pszSpin))
        pSpin->setValue(nValue);
}

// File New: the new-score dialog as it opens, on Custom with 3 staves of 2
// systems of 5 bars, and the score it opens; the dialog in new-part mode;
// Add empty pages on that score and its result; Header giving it a
// composer.
int SaveNewScoreDialogs(tv::CMainFrame* pFrame)
{
    int nFailures = 0;
    const bool bNew = DriveDialogOf(tv::ID_FILE_NEW, "CNewRirDlg", [&](tv::TVQtDialog* pDialog) {
        nFailures += !Save(pDialog, "new_score.png");
        ChooseComboText(pDialog, "systemTypeComboBox", "Custom");
        SetSpinValue(pDialog, "stavesPerSystemSpinBox", 3);
        SetSpinValue(pDialog, "numOfSystemsSpinBox", 2);
        SetSpinValue(pDialog, "measuresInSystemSpinBox", 5);
        nFailures += !Save(pDialog, "new_score_custom.png");
        // Ok makes the score: 2 systems of 5 bars, 10 bars in 3 staves. The rest of this function
        // works on it, and so do the functions main calls afterwards for the active score.
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    nFailures += !bNew;
    // The new score's window, maximized, shows its whole first page.
    if (tv::CMDIChildWnd* pChild = pFrame->MDIGetActive())
        pFrame->MDIMaximize(pChild);
    Settle();
    nFailures += !Save(pFrame, "main_window_new_custom_score.png");

    // The new-part mode is opened by a direct call and not by a command, so DriveDialogOf cannot
    // drive it and a timer is set up by hand. Cancel ends the dialog, after which its name no
    // longer matches.
    QTimer partTimer;
    QObject::connect(&partTimer, &QTimer::timeout, [&] {
        if (tv::TVQtDialog* pDialog = ModalDialogNamed("CNewRirDlg")) {
            nFailures += !Save(pDialog, "new_part.png");
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        }
    });
    partTimer.start(100);
    tv::CNewRirDlg partDlg;
    partDlg.RunForNewPart(nullptr);
    partTimer.stop();

    // Works on the score made above, which must still be the active one. Ok applies the pages, so
    // that the next picture of the main window can show them.
    const bool bAdded = DriveDialogOf(tv::ID_ADD_EMPTY_PAGES, "CAddEmptyPagesDlg", [&](tv::TVQtDialog* pDialog) {
        SetSpinValue(pDialog, "spinBoxNSystems", 2);
        SetSpinValue(pDialog, "spinBoxNMeasures", 4);
        nFailures += !Save(pDialog, "add_empty_pages.png");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    nFailures += !bAdded;
    Settle();
    nFailures += !Save(pFrame, "main_window_empty_pages_added.png");

    const bool bHeader = DriveDialogOf(tv::ID_SCORE_HEADER, "CFirstPageDlg", [&](tv::TVQtDialog* pDialog) {
        // The composer is typed before the picture, and Ok then carries it into the score for the
        // main window picture below.
        if (auto* pComposer = pDialog->findChild<QLineEdit*>("lineEditComposer"))
            pComposer->setText("J. S. Bach");
        nFailures += !Save(pDialog, "header.png");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        return true;
    });
    nFailures += !bHeader;
    Settle();
    nFailures += !Save(pFrame, "main_window_header_changed.png");

    const bool bFormat = DriveDialogOf(tv::ID_FORMAT_SCORE_COMMAND, "CFormatScoreDlg", [&](tv::TVQtDialog* pDialog) {
        pDialog->findChild<QCheckBox*>("checkBoxScaleScore")->setChecked(true);
        pDialog->findChild<QCheckBox*>("checkBoxSetupSpacing")->setChecked(true);
        if (auto* pOptimal = pDialog->findChild<QPushButton*>("btnFingOptimal"))
            pOptimal->click();
        nFailures += !Save(pDialog, "format_score.png");
        // Cancelled, unlike the dialogs before it, so that the options ticked for the picture do
        // not reformat the score that later functions use.
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    nFailures += !bFormat;
    return nFailures;
}

// A press and release on the list row's cell that starts at x, the
// cursor put there first: the System Manager opens its cell editor.
void ClickListCell(QListWidget* pList, int nRow, int x)
{
    // The point is in the coordinates of the list's viewport: x comes from the caller, y is the
    // middle of the row. The row must exist, as its item is asked for its rectangle.
    const QPoint point(x, pList->visualItemRect(pList->item(nRow)).center().y());
    QCursor::setPos(pList->viewport()->mapToGlobal(point));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The changed button is the left one in both events. The buttons held are the left one
        // during the press and none at the release, which is how Qt reports a real click.
        QMouseEvent event(type, point, pList->viewport()->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // Mouse events of an item view arrive at its viewport and not at the view itself.
        // sendEvent has them handled before it returns; the processEvents below then runs what the
        // click has posted, such as showing an editor.
        QApplication::sendEvent(pList->viewport(), &event);
    }
    QApplication::processEvents();
}

// The System Manager on the score open now, through Edit > System Manager
// and through Insert staff (its "Add Part" mode, after the notice that
// mode shows): each as it opens and with a cell editor open.
int SaveSystemManager()
{
    int nFailures = 0;
    // Both commands end in the same dialog class, so one driver serves them with its own file
    // prefix and column. Its steps are 0 for waiting, 1 for a cell editor opened and 2 for
    // cancelled.
    const auto drive = [&](tv::UINT nCommand, const char* pszPrefix, int nColumnX) {
        int nStep = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // The notice comes before the manager. Its branch leaves the step at 0, so that the
            // manager's first picture still follows, and it answers Ok, so that the command goes
            // on to the manager.
            if (auto* pNotice = ModalDialogNamed("CCheckedMessageBox"); pNotice != nullptr && nStep == 0) {
                nFailures += !Save(pNotice, QString("%1_notice.png").arg(pszPrefix));
                pNotice->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
                return;
            }
            tv::TVQtDialog* pDialog = ModalDialogNamed("CScoreSystemDlg");
            if (pDialog == nullptr || nStep == 2)
                return;
            auto* pList = pDialog->findChild<QListWidget*>("listWidget");
            if (nStep == 0) {
                nStep = 1;
                nFailures += !Save(pDialog, QString("%1.png").arg(pszPrefix));
                pList->setCurrentRow(0);
                ClickListCell(pList, 0, nColumnX);
                nFailures += !Save(pDialog, QString("%1_cell_editor.png").arg(pszPrefix));
                // Returning here gives the event loop back to the dialog while the editor is open.
                // The next tick finds step 1 and goes on to the cancelling below.
                return;
            }
            // Two clicks are needed because the first Cancel is taken by the open editor and
            // leaves the dialog standing. The step is set before them, so that a further tick does
            // nothing.
            nStep = 2;
            auto* pCancel = pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel);
            pCancel->click();   // closes the editor
            pCancel->click();
        });
        timer.start(100);
        if (tv::TVQtAction* pAction = tv::TVQtActionManager::Instance()->FindAction(nCommand))
            pAction->trigger();
        timer.stop();
        if (nStep != 2) {
            std::printf("FAILED %s stopped at step %d\n", pszPrefix, nStep);
            ++nFailures;
        }
    };
    // Active: the abbreviation's cell; Super: the name's.
    drive(tv::ID_SYSTEM_MANAGER, "system_manager", 150);
    drive(tv::ID_INSERT_STAFF, "system_manager_add_part", 60);
    return nFailures;
}

// Part Linking and Staff Spacing through the Edit menu's commands, Spacing
// with a cell editor open as well; Bracketing on the active score's part
// with its first two staves selected, then with the brace of the second and
// third cleared.
int SaveScoreToolDialogs(tv::CTonvia4App& app)
{
    int nFailures = 0;
    // With a cell editor open, the first Cancel closes just the editor and the dialog is still
    // visible, so a second click follows. Without an editor the first click already hides the
    // dialog.
    const auto cancel = [](tv::TVQtDialog* pDialog) {
        auto* pCancel = pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel);
        pCancel->click();
        if (pDialog->isVisible())
            pCancel->click();
    };
    nFailures += !DriveDialogOf(tv::ID_PART_LINKING, "CRelinkDlg", [&](tv::TVQtDialog* pDialog) {
        nFailures += !Save(pDialog, "relink_parts.png");
        cancel(pDialog);
        return true;
    });
    nFailures += !DriveDialogOf(tv::ID_STAFF_SPACING, "CScoreSpacingDlg", [&](tv::TVQtDialog* pDialog) {
        nFailures += !Save(pDialog, "spacing.png");
        auto* pList = pDialog->findChild<QListWidget*>("listWidget");
        auto* pHeading = pDialog->findChild<QLabel*>("labelBottomDistance");
        if (pList != nullptr && pList->count() > 0 && pHeading != nullptr) {
            pList->setCurrentRow(0);
            // The column is found through its heading: a point 8 pixels inside the label is taken
            // to screen coordinates and back into the list's viewport, and its x is used. The
            // click thus follows the heading when the dialog's layout changes.
            ClickListCell(pList, 0, pList->viewport()->mapFromGlobal(pHeading->mapToGlobal(QPoint(8, 0))).x());
            nFailures += !Save(pDialog, "spacing_cell_editor.png");
        }
        cancel(pDialog);
        return true;
    });
    // Bracketing is run directly over a part instead of through a command, so the active view has
    // to lead to a score context with a current part. Otherwise one failure is added to those
    // counted so far.
    auto* pView = dynamic_cast<tv::CTonvia4View*>(app.GetActiveView());
    tv::CScoreContext* pContext = pView != nullptr ? pView->GetContext() : nullptr;
    if (pContext == nullptr || pContext->GetCurrentPart() == nullptr) {
        std::printf("FAILED bracketing: no score open\n");
        return nFailures + 1;
    }
    // The dialog is given this snapshot by reference, so it must live until Run returns.
    tv::CStaffGroupingSnapshot groups(pContext->GetCurrentPart());
    bool bDone = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CBracketDlg");
        if (pDialog == nullptr || bDone)
            return;
        bDone = true;
        auto* pList = pDialog->findChild<QListWidget*>("listWidget");
        // The bound keeps the loop inside short lists: a part with one staff gives min(2, 1) = 1,
        // and row 0 alone is selected.
        for (int i = 0; i < std::min(2, pList->count()); ++i)
            pList->item(i)->setSelected(true);
        nFailures += !Save(pDialog, "bracketing.png");
        // The grand staff of the second and third staves cleared.
        pList->clearSelection();
        // Rows count from 0, so 1 and 2 are the second and third staves. With two staves min(3, 2)
        // is 2 and row 1 alone is selected.
        for (int i = 1; i < std::min(3, pList->count()); ++i)
            pList->item(i)->setSelected(true);
        if (auto* pClear = pDialog->findChild<QPushButton*>("btnGrandStaffClear"))
            pClear->click();
        nFailures += !Save(pDialog, "bracketing_brace_cleared.png");
        cancel(pDialog);
    });
    timer.start(100);
    tv::CBracketDlg::Run(groups);
    timer.stop();
    // The dialog counts as failed when the handler did not meet it; the pictures inside have been
    // counted there.
    nFailures += !bDone;
    return nFailures;
}

// The checked message box as the MIDI save asks about articulations, with
// the second button as the default.
int SaveCheckedMessageBox()
{
    int nFailures = 0;
    bool bSeen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CCheckedMessageBox");
        if (pDialog == nullptr || bSeen)
            return;
        bSeen = true;
        // The flag has been set by now, so the ticks that follow while the box is closing change
        // nothing.
        nFailures += !Save(pDialog, "checked_message_box.png");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    timer.start(100);
    tv::CCheckedMessageBox box;
    // Blocks until the handler above has clicked Cancel. The answer is dropped, as the picture is
    // what counts.
    box.ShowMessageWithButtons(tv::CCheckedMessageBox::CAPTION_PROGRAM_TITLE, tv::IDS_MIDI_ARTICULATIONS_QUESTION,
                               tv::IDS_DONT_DISPLAY_AGAIN, tv::IDS_REMOVE_ARTICULATIONS, tv::IDS_LEAVE_ARTICULATIONS, 0,
                               tv::MB_ICONQUESTION, 0, 2);
    timer.stop();
    return nFailures + !bSeen;
}

// The custom tablature dialog on the default tuning, the template load
// dialog choosing "Pedal Steel E9", the dialog on that tuning and the save
// dialog with a name typed; the save and the dialog are cancelled.
int SaveCustomTablatureDialogs()
{
    int nFailures = 0;
    // Two timers pass this number to each other. The dialog's own handler acts on 0, 2 and 4: open
    // the load dialog, open the save dialog, cancel. The nested handler acts on 1 and 3: choose
    // the template, type the name. A complete run ends at 5.
    int nStep = 0;
    const auto clickButton = [](QWidget* pDialog, QDialogButtonBox::StandardButton button) {
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
    };
    // The load and save dialogs run inside a click made by the other handler, which has not
    // returned yet and so cannot fire. That is why they have a timer of their own.
    QTimer nestedTimer;
    QObject::connect(&nestedTimer, &QTimer::timeout, [&] {
        if (tv::TVQtDialog* pLoad = ModalDialogNamed("CLoadTemplateDlg"); pLoad != nullptr && nStep == 1) {
            nStep = 2;
            ChooseComboText(pLoad, "templateCombo", "Pedal Steel E9");
            nFailures += !Save(pLoad, "template_load.png");
            // Ok loads the chosen tuning into the dialog beneath, whose next picture shows it. The
            // save dialog below is cancelled, so that the name typed there stays unused.
            clickButton(pLoad, QDialogButtonBox::Ok);
        } else if (tv::TVQtDialog* pSave = ModalDialogNamed("CSaveTemplateDlg"); pSave != nullptr && nStep == 3) {
            nStep = 4;
            // A combo box has a line edit only while it is editable, hence the second test.
            if (auto* pName = pSave->findChild<QComboBox*>("newTemplateName"); pName != nullptr && pName->lineEdit())
                pName->lineEdit()->setText("My pedal steel");
            nFailures += !Save(pSave, "template_save.png");
            clickButton(pSave, QDialogButtonBox::Cancel);
        }
    });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CCustTabDlg");
        if (pDialog == nullptr)
            return;
        if (nStep == 0) {
            nStep = 1;
            nFailures += !Save(pDialog, "custom_tablature.png");
            pDialog->findChild<QPushButton*>("loadTemplate")->click();   // the nested timer drives it
        } else if (nStep == 2) {
            nStep = 3;
            nFailures += !Save(pDialog, "custom_tablature_pedal_steel.png");
            pDialog->findChild<QPushButton*>("saveAsTemplate")->click();
        } else if (nStep == 4) {
            nStep = 5;
            clickButton(pDialog, QDialogButtonBox::Cancel);
        }
    });
    // Both timers must run before DoModal, which does not return until step 4 has led to Cancel.
    // They are locals and end with the function.
    nestedTimer.start(100);
    timer.start(100);
    tv::CCustTabDlg dlg;
    dlg.DoModal();
    if (nStep != 5) {
        std::printf("FAILED custom tablature dialog: stopped at step %d\n", nStep);
        ++nFailures;
    }
    return nFailures;
}

// The percussion map dialog on five lines, then with "Acou Snare" being
// dragged to the staff's top line; the staff properties dialog as it opens
// and with "Custom TAB" applied to a staff that was a guitar tablature.
int SavePercussionAndStaffDialogs()
{
    int nFailures = 0;
    int nStep = 0;
    const auto clickButton = [](QWidget* pDialog, QDialogButtonBox::StandardButton button) {
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(button)->click();
    };
    // The left button is the one that changed; the buttons held come from the caller, left for the
    // press and the move and none for the release. A drag is told from a plain movement by the
    // held button.
    const auto sendMouse = [](QWidget* pFrame, QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(point), pFrame->mapToGlobal(QPointF(point)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(pFrame, &event);
    };
    // One timer is enough for both dialogs because the second opens after the first has closed and
    // neither runs inside the other. The step decides which of them is expected.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (tv::TVQtDialog* pMap = ModalDialogNamed("CDrumSetDlg"); pMap != nullptr && nStep == 0) {
            nStep = 1;
            nFailures += !Save(pMap, "percussion_map.png");
            if (auto* pFrame = pMap->findChild<QWidget*>("drumStatic")) {
                // Both points are fixed positions inside the drumStatic widget: the sound's entry
                // and the staff's top line. They follow from how that widget draws itself, so a
                // change of its layout needs new points here.
                sendMouse(pFrame, QEvent::MouseButtonPress, QPoint(408, 334), Qt::LeftButton);
                sendMouse(pFrame, QEvent::MouseMove, QPoint(250, 140), Qt::LeftButton);
                // Taken between the move and the release, to catch the drag while it is still
                // under way.
                nFailures += !Save(pMap, "percussion_map_dragging.png");
                sendMouse(pFrame, QEvent::MouseButtonRelease, QPoint(250, 140), Qt::NoButton);
                nFailures += !Save(pMap, "percussion_map_dropped.png");
            }
            clickButton(pMap, QDialogButtonBox::Cancel);
        } else if (tv::TVQtDialog* pStaff = ModalDialogNamed("CStaffPropDlg"); pStaff != nullptr && nStep == 1) {
            nStep = 2;
            nFailures += !Save(pStaff, "staff_properties.png");
            // click and not setChecked, so that the clicked signal is sent as it is for a user.
            if (auto* pApply = pStaff->findChild<QCheckBox*>("check4"))
                pApply->click();
            if (auto* pTypes = pStaff->findChild<QComboBox*>("combo2")) {
                pTypes->setCurrentIndex(tv::CStaffPropDlg::TYPE_CUSTOM_TAB);
                // setCurrentIndex does not send activated, so it is sent by hand for handlers that
                // wait for a user's choice. The index must be the one just set.
                Q_EMIT pTypes->activated(tv::CStaffPropDlg::TYPE_CUSTOM_TAB);
            }
            nFailures += !Save(pStaff, "staff_properties_custom_tab.png");
            clickButton(pStaff, QDialogButtonBox::Cancel);
        }
    });
    timer.start(100);
    tv::CDrumSetDlg map;
    map.m_nLines = 5;
    map.DoModal();
    // The fields are filled before DoModal as an opener would fill them. The type starts as guitar
    // tablature, so that the change to the custom one has something to replace.
    tv::CStaffPropDlg staff;
    staff.m_bLineSpacingAllowed = 1;
    staff.m_nShowStaff = 1;
    staff.m_nMeasures = 4;
    staff.m_strStaffName = "Guitar";
    staff.m_nStaffType = tv::CStaffPropDlg::TYPE_GUITAR_TAB;
    staff.DoModal();
    if (nStep != 2) {
        std::printf("FAILED percussion map and staff dialogs: stopped at step %d\n", nStep);
        ++nFailures;
    }
    return nFailures;
}

// The new-score dialog's "Tempo...": the tempo dialog as it opens, then on
// an eighth at 100; OK, then the new-score dialog is cancelled.
int SaveTempoDialog()
{
    int nFailures = 0;
    // Shared by both timers: 0 waits for the new-score dialog, 1 has clicked its tempo button, 2
    // has the tempo dialog accepted, 3 has the new-score dialog cancelled.
    int nStep = 0;
    QTimer tempoTimer;
    QObject::connect(&tempoTimer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CTempoDlg");
        if (pDialog == nullptr || nStep != 1)
            return;
        // The step moves to 2 at once, yet the new-score handler cannot act on it early: it is
        // still inside the click that opened this dialog. It goes on at one of its next ticks,
        // after Ok has closed the tempo dialog.
        nStep = 2;
        nFailures += !Save(pDialog, "tempo.png");
        ChooseComboText(pDialog, "comboBox", "eighth");
        if (auto* pSpin = pDialog->findChild<QSpinBox*>("spinBox"))
            pSpin->setValue(100);
        nFailures += !Save(pDialog, "tempo_eighth_100.png");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    QTimer newTimer;
    QObject::connect(&newTimer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CNewRirDlg");
        if (pDialog == nullptr)
            return;
        if (nStep == 0) {
            nStep = 1;
            if (auto* pTempo = pDialog->findChild<QPushButton*>("tempoPushButton"))
                pTempo->click();   // runs the tempo dialog; its timer drives it
        } else if (nStep == 2) {
            nStep = 3;
            // Cancelled, so that the tempo chosen does not lead to a new score.
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        }
    });
    tempoTimer.start(100);
    newTimer.start(100);
    tv::CNewRirDlg dlg;
    dlg.DoModal();
    if (nStep != 3) {
        std::printf("FAILED tempo dialog: stopped at step %d\n", nStep);
        ++nFailures;
    }
    return nFailures;
}

// The paste options dialog over the program's clipboard, as it opens and
// with Insert and After chosen; then cancelled.
int SavePasteOptionsDialog(tv::CScoreClipboard& clipboard)
{
    int nFailures = 0;
    bool bSeen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CDialogPaste");
        if (pDialog == nullptr || bSeen)
            return;
        bSeen = true;
        nFailures += !Save(pDialog, "paste_options.png");
        // The two choices are made with click, which sends the same signals as a user's click, so
        // parts of the dialog that depend on them can follow before the second picture.
        pDialog->findChild<QAbstractButton*>("radioButtonInsert")->click();
        pDialog->findChild<QAbstractButton*>("radioButtonPasteAfter")->click();
        nFailures += !Save(pDialog, "paste_options_insert_after.png");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    timer.start(100);
    // Run gets the program's own clipboard, so the dialog shows what the run has left in it. It
    // blocks until the handler has cancelled it.
    tv::CDialogPaste::Run(clipboard);
    timer.stop();
    return nFailures + !bSeen;
}

// The properties of a quarter with a tenuto, a turn and a fermata: on its
// tenuto page as it opens, and on its fermata page.
int SaveStemPropertiesDialog()
{
    // The symbol is built here without a score. The dialog gets plain pointers to it and to its
    // head, so the stem must stay alive until DoModal has returned.
    tv::CStemChunk stem(1, 4);
    tv::CNoteChunk* pNote = stem.CreateHead(2);
    tv::CStemChunk::Articulations block = stem.GetArticulations();
    // The marks are entered in the block first and then handed to the stem in one
    // ChangeArticulations call. The fermata is set separately, by a call of its own.
    block[tv::CStemChunk::artTenuto] = 0xFF;
    block[tv::CStemChunk::artTurn] = 0xFF;
    block[tv::CStemChunk::artFirstOrnamentAccidental] = tv::CNoteChunk::accSharp;
    stem.ChangeArticulations(nullptr, block);
    stem.ChangeFermata(nullptr, 1);
    tv::CStemPropDlg dlg;
    dlg.m_pNote = pNote;
    dlg.m_pStem = &stem;
    // The stem is given twice, once as the stem and once as the object the duration is taken from.
    dlg.m_pDuration = &stem;
    int nFailures = 0;
    bool bDone = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CStemPropDlg");
        if (pDialog == nullptr || bDone)
            return;
        bDone = true;
        nFailures += !Save(pDialog, "stem_properties.png");
        // Tabs count from 0, so 3 is the fourth page, the one with the fermata. The number has to
        // follow when pages are added or moved.
        if (auto* pTabs = pDialog->findChild<QTabWidget*>("tabWidget"))
            pTabs->setCurrentIndex(3);
        nFailures += !Save(pDialog, "stem_properties_fermata.png");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    timer.start(100);
    dlg.DoModal();
    if (!bDone) {
        std::printf("FAILED stem properties dialog did not run\n");
        ++nFailures;
    }
    return nFailures;
}

// A symbol property dialog as its runner opens it over the record given;
// saved, then cancelled.
int SaveSymbolDialog(const char* pszDialog, const char* pszFile, const std::function<int()>& run)
{
    // The shared driver for the runners below. The timer starts before run, because run blocks
    // until the dialog ends, and it is the Cancel clicked in the handler that ends it. The result
    // of run is not used.
    int nFailures = 0;
    bool bSeen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed(pszDialog);
        if (pDialog == nullptr || bSeen)
            return;
        // The flag goes up before Save, which runs the event loop, so that the picture and Cancel
        // happen once.
        bSeen = true;
        nFailures += !Save(pDialog, pszFile);
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    timer.start(100);
    run();
    timer.stop();
    if (!bSeen)
        std::printf("FAILED %s did not run\n", pszDialog);
    return nFailures + !bSeen;
}

// The property dialogs of a 3:2 tuplet printed "3", a barline with endings
// 1 and 3, an arpeggio over half the chord, a forward repeat played three
// times, three flats, 6/8 and a trill at level 8.
int SaveSymbolPropertyDialogs()
{
    int nFailures = 0;
    tv::tagTupletDialog tuplet{3, 2, "3", false, false};
    // The lambdas here hold references to local records. That works because each is called before
    // SaveSymbolDialog returns and is not kept.
    nFailures += SaveSymbolDialog("CTupletPropertiesDlg", "tuplet_properties.png",
                                  [&] { return tv::CTupletPropertiesDlg::Run(tuplet); });
    // One bit stands for each ending: 5 is 1 + 4, binary 101, which sets the first and the third.
    tv::DWORD dwEndings = 5;
    nFailures += SaveSymbolDialog("CAltEndRepDlg", "repeat_endings.png",
                                  [&] { return tv::CAltEndRepDlg::Run(dwEndings); });
    tv::tagArpeggioDialog arpeggio{64};
    nFailures += SaveSymbolDialog("CArpeggioPropDlg", "arpeggio_properties.png",
                                  [&] { return tv::CArpeggioPropDlg::Run(arpeggio); });
    tv::tagBarlineDialog barline;
    barline.bRepeatAllowed = true;
    barline.nRepeatIndex = 1;
    nFailures += SaveSymbolDialog("CBarlinePropertiesDlg", "barline_properties.png",
                                  [&] { return tv::CBarlinePropertiesDlg::Run(barline); });
    tv::tagKeySignatureDialog key{4, false};
    nFailures += SaveSymbolDialog("CKeySignaturePropertiesDlg", "key_signature_properties.png",
                                  [&] { return tv::CKeySignaturePropertiesDlg::Run(key); });
    tv::tagTimeSignatureDialog meter{6, 8, false};
    nFailures += SaveSymbolDialog("CTimeSignaturePropertiesDlg", "time_signature_properties.png",
                                  [&] { return tv::CTimeSignaturePropertiesDlg::Run(meter); });
    tv::tagTrillDialog trill{8};
    nFailures += SaveSymbolDialog("CTrillPropDlg", "trill_properties.png",
                                  [&] { return tv::CTrillPropDlg::Run(trill); });
    // A crescendo hairpin from 70 to 130 percent, as its opener fills it.
    tv::tagValueDialog hairpin;
    // The record is filled by hand with what the dialog shows: title, question, both labels and
    // the bounds. The current, remembered and reset values are the same pair, 70 and 130, which
    // lies inside the bounds of 10 and 200.
    hairpin.title = "Hairpin Properties";
    hairpin.question = "Apply this velocity range to all Hairpins?";
    hairpin.label1 = "Start:";
    hairpin.label2 = "Ending:";
    hairpin.nMin = 10;
    hairpin.nMax = 200;
    hairpin.nResetBase = 70;
    hairpin.nReset = 130;
    hairpin.nRemembered1 = 70;
    hairpin.nRemembered2 = 130;
    hairpin.nValue1 = 70;
    hairpin.nValue2 = 130;
    nFailures += SaveSymbolDialog("CDynaChunkPropDlg", "value_dialog_hairpin.png",
                                  [&] { return tv::CDynaChunkPropDlg::Run(hairpin); });
    tv::CString strExpression = "ausdrucksvoll";
    nFailures += SaveSymbolDialog("CExpressionDlg", "expression.png",
                                  [&] { return tv::CExpressionDlg::Run(strExpression); });
    return nFailures;
}



// Text styles with their library and new-name dialogs, Transpose on its
// two tabs with the thumbnail at seven sharps and at a clef, Zivez Iraze
// and the instrument templates, over the open score.
int SaveScoreSettingDialogs(tv::CTonvia4App& app)
{
    // The dialogs below work on the score of the active view. Without one the whole group is left
    // out and counts as a single failure.
    auto* pView = dynamic_cast<tv::CTonvia4View*>(app.GetActiveView());
    tv::CScoreContext* pContext = pView != nullptr ? pView->GetContext() : nullptr;
    if (pContext == nullptr || pContext->GetScore() == nullptr) {
        std::printf("FAILED score setting dialogs: no score open\n");
        return 1;
    }
    tv::CScore& score = *pContext->GetScore();
    int nFailures = 0;
    // SaveDialogSteps clicks Cancel after the step, so a step here takes its pictures and leaves
    // the dialog open, and returns how many of them failed.
    nFailures += SaveDialogSteps(
        "CTextStylesDlg", [](tv::TVQtDialog* pDialog) { return int(!Save(pDialog, "text_styles.png")); },
        [&] { tv::CTextStylesCommand(score, nullptr).Run(1, FALSE); });
    {
        // The block ends the library's life with its dialog. The dialog holds a pointer to the
        // library and is declared after it, so it is destroyed first.
        tv::CETextStyleLib library;
        library.AllowUserFileOverwrite();
        tv::CTextStylesLibDialog dlg(&library);
        nFailures += SaveDialogSteps(
            "CTextStylesLibDialog", [](tv::TVQtDialog* pDialog) { return int(!Save(pDialog, "text_style_library.png")); },
            [&] { dlg.DoModal(); });
    }
    tv::CTextStylesNewDlg nameDlg;
    nameDlg.m_strName = "Chorus";
    nFailures += SaveDialogSteps(
        "CTextStylesNewDlg", [](tv::TVQtDialog* pDialog) { return int(!Save(pDialog, "text_style_name.png")); },
        [&] { nameDlg.DoModal(); });

    nFailures += SaveDialogSteps(
        "CTransposeDlg",
        [](tv::TVQtDialog* pDialog) {
            // The step captures nothing, so it counts its failures in a variable of its own and
            // hands them back through its result.
            int nFailed = !Save(pDialog, "transpose.png");
            if (auto* pScroll = pDialog->findChild<QScrollBar*>("scrollBar")) {
                // A scroll bar stops at its minimum, so steps beyond the end do nothing. Fifteen
                // are meant to reach that end from wherever the dialog starts, and the next
                // picture is named after it: seven sharps.
                for (int i = 0; i < 15; ++i)
                    pScroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
            }
            nFailed += !Save(pDialog, "transpose_seven_sharps.png");
            if (auto* pClef = pDialog->findChild<QAbstractButton*>("radioButtonChangeClef")) {
                pClef->click();
                // The same scroll bar now chooses the clef. One step up moves it off the place
                // where the key left it.
                if (auto* pScroll = pDialog->findChild<QScrollBar*>("scrollBar"))
                    pScroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            }
            nFailed += !Save(pDialog, "transpose_clef.png");
            // The second tab, counted from 0.
            if (auto* pTabs = pDialog->findChild<QTabWidget*>("tabWidget"))
                pTabs->setCurrentIndex(1);
            nFailed += !Save(pDialog, "transpose_limits.png");
            return nFailed;
        },
        [&] { tv::CTransposeDlg::Run(*pContext); });

    tv::tagUnifyScoreOptions options;
    tv::BOOL bDoNotLaunch = FALSE;
    nFailures += SaveDialogSteps(
        "CUnifyScoreDlg", [](tv::TVQtDialog* pDialog) { return int(!Save(pDialog, "unify_score.png")); },
        [&] { tv::CUnifyScoreDlg::Run(options, bDoNotLaunch); });

    // Declared by value, so the dialog edits this local set and not the one the score returned.
    tv::CInstrumentTemplateSet templates = score.GetInstrumentTemplates();
    nFailures += SaveDialogSteps(
        "CInstrumentTemplatesDlg",
        [](tv::TVQtDialog* pDialog) {
            int nFailed = !Save(pDialog, "instrument_templates.png");
            if (auto* pAdd = pDialog->findChild<QPushButton*>("btnAdd"))
                pAdd->click();
            nFailed += !Save(pDialog, "instrument_templates_editor.png");
            // The first Cancel closes the editor.
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
            // The dialog itself is still open here. The Cancel that SaveDialogSteps clicks after
            // the step closes it.
            return nFailed;
        },
        [&] { tv::CInstrumentTemplatesDialog::Run(templates, &score); });
    return nFailures;
}

} // namespace

// Sends a mouse event of the left button to the widget at the point.
void SendLeftMouse(QWidget* pWidget, QEvent::Type type, QPoint point)
{
    // A mouse event reports the buttons held after it, so a release has none, while a press and a
    // move during a drag have the left one.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(point), QPointF(pWidget->mapToGlobal(point)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    // sendEvent calls the widget's handler directly and returns when it is done, so the events of
    // a drag arrive in the order of the calls.
    QCoreApplication::sendEvent(pWidget, &event);
}

// The chord dialogs over a new chord symbol: "Guitar Chord" as it opens,
// the chord editor from "Add..." on its label page and with a barre dragged
// from the second to the fifth string on the second fret, then "Done"; the
// library management from "File...", then closed; then cancelled.
int SaveChordDialogs()
{
    int nFailures = 0;
    // Three timers share it: 0 waits for the main dialog, 1 has clicked Add, 2 is inside the
    // editor, 3 has the editor closed, 4 has clicked the file button, 5 has the management closed
    // and 6 is the end. A number that stops early names the dialog that did not come.
    int nStep = 0;
    QTimer editorTimer;
    QObject::connect(&editorTimer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CGuchEditDlg");
        // GetOwner leads from the Qt dialog to the program's own dialog object, which knows the
        // chord diagram. The diagram is asked for its string and row positions further down.
        auto* pEditor = pDialog != nullptr ? dynamic_cast<tv::CGuchEditDlg*>(pDialog->GetOwner()) : nullptr;
        if (pEditor == nullptr || nStep != 1)
            return;
        nStep = 2;
        nFailures += !Save(pDialog, "chord_editor.png");
        pDialog->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(1);
        pDialog->findChild<QToolButton*>("toolBtnBarreMarker")->click();
        auto* pMatrix = pDialog->findChild<QWidget*>("matrix");
        pMatrix->grab();   // painted now: the diagram learns where its strings are
        const tv::CGuchCtrl& diagram = pEditor->GetDiagram();
        // Halfway between rows 1 and 2, which is inside the second fret: rows at 40 and 60, for
        // example, give 50. Strings count from 0, so the drag from 1 to 4 goes from the second to
        // the fifth.
        const int y = (diagram.GetRowY(1) + diagram.GetRowY(2)) / 2;
        SendLeftMouse(pMatrix, QEvent::MouseButtonPress, QPoint(diagram.GetStringX(1), y));
        SendLeftMouse(pMatrix, QEvent::MouseMove, QPoint(diagram.GetStringX(4), y));
        SendLeftMouse(pMatrix, QEvent::MouseButtonRelease, QPoint(diagram.GetStringX(4), y));
        nFailures += !Save(pDialog, "chord_editor_barre.png");
        // Set before the click, since the main handler reads it as soon as the editor has closed.
        nStep = 3;
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    QTimer advancedTimer;
    QObject::connect(&advancedTimer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CGuchAdvancedDlg");
        if (pDialog == nullptr || nStep != 4)
            return;
        nStep = 5;
        nFailures += !Save(pDialog, "chord_library_management.png");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Close)->click();
    });
    QTimer mainTimer;
    QObject::connect(&mainTimer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CGuchMainDlg");
        if (pDialog == nullptr || nStep != 0)
            return;
        nStep = 1;
        nFailures += !Save(pDialog, "guitar_chord.png");
        pDialog->findChild<QPushButton*>("btnAdd")->click();   // the editor's timer drives it
        // The click above has returned because the editor is closed, so the editor's handler has
        // already set 3. The same holds for the file button and 5. The whole sequence runs within
        // one tick of the main timer, whose handler accepts step 0 and nothing else.
        if (nStep == 3) {
            nStep = 4;
            pDialog->findChild<QPushButton*>("btnFile")->click();   // so does the management's
        }
        if (nStep == 5) {
            nStep = 6;
            pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        }
    });
    // All three start before the dialog opens and idle until their own dialog and step come up.
    mainTimer.start(100);
    editorTimer.start(100);
    advancedTimer.start(100);
    tv::GuitarChordState chord;
    tv::CGuchMainDlg::RunForChord(chord, nullptr);
    if (nStep != 6) {
        std::printf("FAILED chord dialogs: stopped at step %d\n", nStep);
        ++nFailures;
    }
    return nFailures;
}

// Score Structure over the open documents: the editor with voices shown
// and hidden, and "Item Properties" of the first part; then cancelled.
int SaveScoreStructure()
{
    int nFailures = 0;
    int nStep = 0;
    // A timer does not fire again inside its own handler: the properties
    // dialog, run from the editor's handler, has a timer of its own.
    QTimer infoTimer;
    QObject::connect(&infoTimer, &QTimer::timeout, [&] {
        if (tv::TVQtDialog* pInfo = ModalDialogNamed("CScrStrucInfoDlg"); pInfo != nullptr && nStep == 1) {
            nStep = 2;
            nFailures += !Save(pInfo, "score_structure_item_properties.png");
            pInfo->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
        }
    });
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CScrStrucDlg");
        if (pDialog == nullptr || nStep != 0)
            return;
        nStep = 1;
        nFailures += !Save(pDialog, "score_structure.png");
        auto* pOwner = dynamic_cast<tv::CScrStrucDlg*>(pDialog->GetOwner());
        // Item properties need a selected part, so without a row in the parts column the branch is
        // left out and the step set by hand, which keeps the other timer from waiting for a
        // dialog.
        if (pOwner != nullptr && pOwner->m_working.GetRowCount(tv::CScrStrucTable::COLUMN_PARTS) > 0) {
            // The row is selected in the table's data and not by a mouse click, so the button
            // states and the repaint have to be asked for here.
            tv::CScrStrucTable::SetSelected(pOwner->m_working.columns[tv::CScrStrucTable::COLUMN_PARTS].rows[0], true);
            pOwner->UpdateButtons();
            pDialog->update();
            nFailures += !Save(pDialog, "score_structure_selected.png");
            pOwner->OnProperties();   // runs the properties dialog; the timer drives it
        } else {
            nStep = 2;
        }
        if (auto* pShowVoices = pDialog->findChild<QCheckBox*>("checkBoxShowVoices"))
            pShowVoices->click();
        nFailures += !Save(pDialog, "score_structure_voices_hidden.png");
        // Reached after OnProperties has returned, which means the properties dialog, if it came
        // up, is closed again and the editor is in front for its own Cancel.
        nStep = 3;
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    timer.start(100);
    infoTimer.start(100);
    tv::CScrStrucDlg dlg;
    // Named, so that it lives through DoModal and not just through this statement. Being declared
    // after dlg, it also goes before the m_committed it was built from.
    const tv::CScrStrucSourceMap map(dlg.m_committed);
    dlg.DoModal();
    timer.stop();
    infoTimer.stop();
    if (nStep != 3) {
        std::printf("FAILED score structure: stopped at step %d\n", nStep);
        ++nFailures;
    }
    return nFailures;
}

namespace {

// The settings dialog of the owner on each named page, then cancelled.
int SaveSettingsPages(tv::IPropertiesOwner& owner, int nMode, const std::vector<std::pair<QString, QString>>& pages)
{
    int nFailures = 0;
    bool bDone = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CPropertiesManagerDlg");
        if (pDialog == nullptr || bDone)
            return;
        bDone = true;
        auto* pList = pDialog->findChild<QListWidget*>("listWidget");
        for (const auto& [strPage, strFile] : pages) {
            // A page is looked up by its exact title in the language PresetHome chose. A title
            // that is not listed counts as one failure and the remaining pages are still taken.
            const QList<QListWidgetItem*> items = pList->findItems(strPage, Qt::MatchExactly);
            if (items.isEmpty()) {
                std::printf("FAILED settings page %s is not listed\n", strPage.toUtf8().constData());
                ++nFailures;
                continue;
            }
            pList->setCurrentItem(items.front());
            // Gives the page just chosen time to be laid out and painted before Save, which
            // settles once more.
            Settle();
            nFailures += !Save(pDialog, strFile);
        }
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    timer.start(100);
    // Blocks until the handler has been through the pages and cancelled. The owner is either the
    // program or a document, and the mode goes with it: main passes 0 for the program and 1 for
    // the document.
    owner.RunPropertiesDialog(nullptr, nMode, -1);
    if (!bDone) {
        std::printf("FAILED settings dialog did not run\n");
        ++nFailures;
    }
    return nFailures;
}

} // namespace

// Runs the dialog modally; once it shows, the step prepares it, the
// picture is saved and the dialog is cancelled. 0 when saved.
int SaveModalDialog(tv::CDialog& dlg, const char* pszDialog, const char* pszFile,
                    const std::function<void(tv::TVQtDialog*)>& prepare = {})
{
    // Stays false when the dialog does not show or its picture is not written, and both cases give
    // the result 1.
    bool bSaved = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed(pszDialog);
        if (pDialog == nullptr)
            return;
        // Stopped first, because prepare and Save may let the event loop run. After that no flag
        // is needed to keep the handler from coming back.
        timer.stop();
        if (prepare)
            prepare(pDialog);
        bSaved = Save(pDialog, pszFile);
        // Ended through the program's dialog object and not by clicking a button, so windows
        // without a standard button box can be driven as well.
        pDialog->GetOwner()->EndDialog(tv::IDCANCEL);
    });
    timer.start(100);
    dlg.DoModal();
    return bSaved ? 0 : 1;
}

// The About box, the welcome and task windows (the footer describing a
// button under the pointer), the System Report of a run and "Go To ...".
int SaveStartAndReportWindows()
{
    int nFailures = 0;
    tv::CAboutDlg about(false);
    nFailures += SaveModalDialog(about, "CAboutDlg", "about.png");
    tv::CWelcomeDlg welcome;
    nFailures += SaveModalDialog(welcome, "CWelcomeDlg", "welcome.png");
    tv::CTaskDlg task;
    nFailures += SaveModalDialog(task, "CTaskDlg", "task_window.png");
    // A separate window, as the first one has been ended. The hover picture thus starts from a
    // fresh state.
    tv::CTaskDlg taskHover;
    nFailures += SaveModalDialog(taskHover, "CTaskDlg", "task_window_hover.png", [](tv::TVQtDialog* pDialog) {
        if (auto* pButton = pDialog->findChild<QToolButton*>("btnScanMusic")) {
            // The old position (-1, -1) lies outside the button and the new one (5, 5) inside,
            // which makes this an entry. The real pointer is not moved, so the picture does not
            // depend on where it rests.
            QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF(-1, -1));
            QCoreApplication::sendEvent(pButton, &enter);
        }
    });
    tv::CSummaryAfterRecogDlg report;
    tv::TRecogStatistics statistics;
    // Figures made up for the picture, so that it is the same whether or not this run has
    // recognised a page.
    statistics.nLines = 12;
    statistics.nPages = 3;
    statistics.nMostStaves = 5;
    statistics.nMostCount = 1;
    statistics.nMostPage = 2;
    statistics.nLeastStaves = 2;
    statistics.nLeastCount = 4;
    report.SetStatistics(statistics);
    nFailures += SaveModalDialog(report, "CSummaryAfterRecogDlg", "system_report.png");
    tv::CGotoDlg goTo;
    // Entries with the same index belong together: 5 stays below its maximum of 12 and 9 below 40.
    // Entry 0 gets a maximum of 3 and keeps the value the dialog starts with.
    goTo.m_nMaximum[0] = 3;
    goTo.m_nMaximum[1] = 12;
    goTo.m_nMaximum[2] = 40;
    goTo.m_nValue[1] = 5;
    goTo.m_nValue[2] = 9;
    nFailures += SaveModalDialog(goTo, "CGotoDlg", "go_to.png");
    return nFailures;
}

// "Automatic Drum Track" over a score of two parts with three ranges, a
// pattern row and the middle range selected; then a document made from a
// pattern, as "Modify" asks for one, and "Generate Automatic Drumtrack
// Pattern" over it.
int SaveDrumPatternDialogs(tv::CTonvia4App& app)
{
    int nFailures = 0;
    tv::CScore score;
    for (const char* pszName : {"Piano", "Bass"}) {
        // The count is read before the part is added: the first part is made with 0 + 1 = 1 and
        // the second with 2. The new part is last, so it is fetched again with the count less one
        // to get its name.
        score.AddPart(std::make_unique<tv::CPart>(score.GetPartCount() + 1));
        score.GetPart(score.GetPartCount() - 1)->SetName(nullptr, pszName);
    }
    tv::CSelectAutoDrumPtrn drumTrack(&score);
    // Three patterns at rising positions 0, 2 and 10 give three ranges. The handler below picks
    // list row 1, the middle one.
    drumTrack.m_drumTrack.AddPattern("Intro #1", 0);
    drumTrack.m_drumTrack.AddPattern("Swing", 2);
    drumTrack.m_drumTrack.AddPattern("Rock Fill #1", 10);
    QTimer trackTimer;
    QObject::connect(&trackTimer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CSelectAutoDrumPtrn");
        if (pDialog == nullptr)
            return;
        trackTimer.stop();
        if (auto* pTable = pDialog->findChild<QTableWidget*>("tableWidgetDrum")) {
            // The pattern is found by its exact name. If it is not in the table, the picture is
            // taken without a selected row.
            const QList<QTableWidgetItem*> found = pTable->findItems("Swing", Qt::MatchExactly);
            if (!found.isEmpty()) {
                pTable->selectRow(found.front()->row());
                // Selecting a row need not bring it into view, so the table is scrolled to it.
                pTable->scrollToItem(found.front());
            }
        }
        if (auto* pRanges = pDialog->findChild<QListWidget*>("listWidgetSelected"))
            pRanges->setCurrentRow(1);
        nFailures += !Save(pDialog, "auto_drum_track.png");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    trackTimer.start(100);
    drumTrack.DoModal();

    // A reference to the program's own pending pattern, not a copy. It is emptied first, so that
    // nothing from earlier use stays in it, and then named and loaded.
    tv::CDrumData& pending = app.GetPendingPattern();
    pending = tv::CDrumData();
    pending.SetName("Straight 8ths");
    pending.Load(true);
    // Pattern and flag must both be in place before the document is opened below, since the
    // document is to be made from them.
    app.SetFlag(tv::APP_FLAG_MIDI_DRUM_TRACK);
    tv::CDocTemplate* pTemplate = app.GetDocTemplate(tv::TEMPLATE_SCORE);
    // The null path asks the template for a new document instead of a file. A missing template and
    // a document of another kind both end as null and are reported together.
    auto* pDoc = dynamic_cast<tv::CTonvia4Doc*>(pTemplate != nullptr ? pTemplate->OpenDocumentFile(nullptr, TRUE) : nullptr);
    if (pDoc == nullptr || pDoc->GetMidi() == nullptr) {
        std::printf("FAILED no document from the pattern\n");
        return nFailures + 1;
    }
    tv::CDrumTrackCreateDialog generate(pDoc->GetMidi());
    // The dialog is filled from the document's pattern, as its opener would do it. A pattern named
    // "Straight 8ths" gives the suggestion "Straight 8ths 2".
    generate.m_strName = pDoc->GetPendingPattern().GetName() + " 2";
    generate.m_nStyle = pDoc->GetPendingPattern().GetStyle();
    generate.m_nLength = pDoc->GetPendingPattern().GetMeasures();
    QTimer generateTimer;
    QObject::connect(&generateTimer, &QTimer::timeout, [&] {
        tv::TVQtDialog* pDialog = ModalDialogNamed("CDrumTrackCreateDialog");
        if (pDialog == nullptr)
            return;
        generateTimer.stop();
        nFailures += !Save(pDialog, "generate_drum_pattern.png");
        pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });
    generateTimer.start(100);
    generate.DoModal();
    return nFailures;
}

// The order here matters: the environment and the hooks come first, then the application, the
// frame and the score, and then the pictures, many of which build on the state left by earlier
// ones. The exit status is 0 when everything was saved, 1 after a failure and 2 for a missing
// folder argument or settings that could not be prepared.
int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshots FOLDER [SCORE [MIDI]]\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);
    // Removes its folder when it is destroyed. It is declared before the application object, so it
    // goes after it and the settings folder exists for as long as the program may write to it.
    QTemporaryDir home;
    if (!home.isValid() || !PresetHome(home))
        return 2;
    tv::RunStartupRegistration();
    tv::RecordMainThreadId();
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    // The image panes show the scanned pages as the program does.
    static tv::CToolkitPageDecoder pageDecoder;
    // The decoder is handed over by address. It is static, so it outlives the application object
    // and the documents that may still use it.
    tv::SetPageImageDecoder(&pageDecoder);
    tv::InstallStatusBarWidgetMakers();
    tv::RegisterSettingsPages(tv::CLanguageManager::GetSupportedLanguageNames());
    tv::SetShowFrameStatusBarHook(&tv::ShowFrameStatusBar);
    tv::SetSliderStyleBuilder(&tv::SliderStyleSheet);
    // The commands driven later open their dialogs through these runners. SavePageSetup, for
    // instance, waits for the dialog that this first one supplies.
    tv::SetPageSetupDialogRunner(&tv::CDialogDocumentPageSetup::Run);
    tv::SetAddEmptyPagesDialogRunner(&tv::CAddEmptyPagesDlg::Run);
    tv::SetHeaderDialogRunner(&tv::CFirstPageDlg::Run);
    tv::SetFormatScoreDialogRunner(&tv::CFormatScoreDlg::Run);
    tv::SetSystemManagerDialogRunner(&tv::CScoreSystemDlg::Run);
    tv::SetRelinkDialogRunner(&tv::CRelinkDlg::Run);
    tv::SetSpacingDialogRunner(&tv::CScoreSpacingDlg::Run);
    tv::SetNewPartDialogRunner(&tv::CNewRirDlg::RunNewPart);
    tv::SetPasteOptionsDialogRunner(&tv::CDialogPaste::Run);
    tv::InstallSymbolDialogRunners();
    tv::SetStaffPropertiesDialogRunner(&tv::CStaffPropDlg::Run);
    tv::TVQtActionManager::SetRegistration(tv::kRegisterScrollZoomView, &tv::CScrollZoomView::RegisterCommands);
    // Set before the application object is made, because QSettings builds the path of its file
    // from these two names.
    QCoreApplication::setOrganizationName("Halvorn");
    QCoreApplication::setApplicationName("Tonvia 64");
    tv::CTonvia4App app(argc, argv);
    tv::RegisterMusicFont();
    // The application object is also the settings owner. Unlike the runners above, this has to
    // wait until the object exists.
    tv::SetSettings(&app);
    app.RegisterProperties();
    app.RegisterMoreProperties();
    // The templates must exist before a document is opened or made, and SaveDrumPatternDialogs
    // asks for one of them directly.
    app.CreateDocTemplates();
    auto* pFrame = new tv::CMainFrame;
    pFrame->LoadFrame(tv::IDR_MAINFRAME, tv::WS_OVERLAPPEDWINDOW | tv::FWS_ADDTOTITLE);
    app.m_pMainWnd = pFrame;
    pFrame->ShowInitially();
    int nFailures = 0;
    QTimer recognitionTimer;
    if (argc > 2) {
        // Started before the document is opened, since opening may already bring up the
        // recognition dialog and would then not return without a click.
        BeginRecognitionWhenAsked(recognitionTimer);
        // A page image opens in the image editor, which hands it to recognition.
        if (dynamic_cast<tv::CImageDoc*>(app.OpenDocumentFile(argv[2])) != nullptr) {
            nFailures += !Save(pFrame, "image_editor_window.png");
            if (tv::TVQtAction* pAction = tv::TVQtActionManager::Instance()->FindAction(static_cast<int>(tv::ID_RECOGNIZE)))
                pAction->Execute();
        }
        // A score file brings up no recognition dialog and leaves the timer running, so it is
        // stopped here for both cases.
        recognitionTimer.stop();
    }
    Settle();
    tv::TVQtActionManager::Instance()->UpdateAllActions();

    // The MIDI pictures need a document with a view. If the file given did not open, they are left
    // out here.
    if (argc > 2 && app.GetActiveView() != nullptr) {
        nFailures += SaveConsoleChannels(app.GetActiveView()->GetDocument(), "score");
        nFailures += SaveMidiConsole(app.GetActiveView()->GetDocument(), "score");
        nFailures += SaveMidiEditorDialogs(app.GetActiveView()->GetDocument());
    }
    tv::CToolPaletteState& tools = tv::GetToolPaletteState();
    const std::vector<tv::IPaletteBar*>& bars = tools.GetPaletteBars();
    for (size_t i = 0; i < bars.size(); ++i)
        nFailures += !Save(dynamic_cast<QWidget*>(bars[i]), QString("palette_bar_%1.png").arg(i));

    // The names go by the order of GetCustomDialogs. The loop stops at the shorter of the two
    // lists, so five dialogs would still give three pictures.
    const char* const dialogNames[] = {"custom_rest.png", "custom_time_signature.png", "custom_rhythmic_group.png"};
    const std::vector<tv::IPaletteCustomDialog*>& dialogs = tools.GetCustomDialogs();
    for (size_t i = 0; i < dialogs.size() && i < std::size(dialogNames); ++i) {
        auto* pDialog = dynamic_cast<tv::CPalCustomDlg*>(dialogs[i]);
        dialogs[i]->ShowDialog(true);
        // A dialog of another class gives a null widget, which Save reports as a failed picture.
        nFailures += !Save(pDialog != nullptr ? pDialog->m_hWnd : nullptr, dialogNames[i]);
        dialogs[i]->ShowDialog(false);
    }

    tv::CPaletteSelectorDlg* pSelector = pFrame->GetPaletteSelector();
    pSelector->ShowWindow(tv::SW_SHOW);
    for (int nPage = 0; nPage < tv::CPaletteSelectorDlg::PAGE_COUNT; ++nPage) {
        pSelector->SetCurrentPage(nPage);
        // The page number is padded to two digits, 3 becoming 03, so that the files sort in page
        // order.
        nFailures += !Save(pSelector->m_hWnd, QString("selector_page_%1.png").arg(nPage, 2, 10, QChar('0')));
    }
    // Back to the first page, so that the selector page printed after the click on the quarter
    // note shows whether the click has changed it.
    pSelector->SetCurrentPage(0);
    pSelector->ShowWindow(tv::SW_HIDE);

    nFailures += !Save(pFrame, "main_window.png");
    // A click on the quarter note, as a user makes it.
    if (auto* pNotes = dynamic_cast<QToolBar*>(bars.size() > 1 ? bars[1] : nullptr)) {
        // Bar and button both count from 0: the fourth button of the second bar.
        if (tv::CTVToolBtn* pQuarter = tv::GetPaletteBarButton(pNotes, 3)) {
            pQuarter->click();
            std::printf("selected tool %d, cursor id %d, selector page %d\n", tools.GetSelectedTool(),
                        tools.GetCursorId(), pSelector->GetCurrentPage());
        }
    }
    nFailures += !Save(pFrame, "main_window_quarter.png");
    // The mouse moves over the score: the score view shows the tool's cursor.
    if (tv::CView* pView = app.GetActiveView(); pView != nullptr && pView->m_hWnd != nullptr) {
        const QPointF point(400, 300);
        // A scroll area receives its mouse events at the viewport, so the move goes there. For
        // other views the widget itself takes it.
        auto* pArea = qobject_cast<QAbstractScrollArea*>(pView->m_hWnd);
        QWidget* pViewport = pArea != nullptr ? pArea->viewport() : pView->m_hWnd;
        QMouseEvent move(QEvent::MouseMove, point, pViewport->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(pViewport, &move);
        Settle();
        const QString strPath = g_folder + "/cursor_over_score.png";
        // The cursor is read from the view's widget after the move has been handled. A cursor
        // without a picture of its own, such as the standard arrow, gives a null pixmap, whose
        // save answers false and so counts as a failure.
        const bool bSaved = pView->m_hWnd->cursor().pixmap().save(strPath);
        std::printf("%s %s\n", bSaved ? "saved" : "FAILED", strPath.toUtf8().constData());
        nFailures += !bSaved;
    }
    nFailures += !Save(pSelector->m_hWnd, "selector_after_click.png");
    nFailures += SaveModeBand(pFrame);
    nFailures += SaveScoreWindowLayouts(pFrame);
    if (argc > 2)
        nFailures += SavePageSetup(pFrame);
    // Leaves a new score open in front. The system manager, the spacing, bracketing and text style
    // dialogs below then run over that score and not over the file given on the command line.
    nFailures += SaveNewScoreDialogs(pFrame);
    nFailures += SaveSystemManager();
    nFailures += SaveScoreToolDialogs(app);
    if (argc > 2)
        nFailures += SaveScoreSettingDialogs(app);
    nFailures += SaveTempoDialog();
    nFailures += SaveCustomTablatureDialogs();
    nFailures += SavePercussionAndStaffDialogs();
    nFailures += SaveStemPropertiesDialog();
    nFailures += SaveCheckedMessageBox();
    nFailures += SaveStartAndReportWindows();
    nFailures += SaveScoreStructure();
    nFailures += SaveChordDialogs();
    nFailures += SavePasteOptionsDialog(app.GetScoreClipboard());
    nFailures += SaveSymbolPropertyDialogs();
    // The titles must match the entries of the settings list exactly; the second text of a pair is
    // the picture's file name.
    nFailures += SaveSettingsPages(app, 0,
                                   {{"Units & zoom", "settings_units_and_zoom.png"},
                                    {"Color settings", "settings_color.png"},
                                    {"Karaoke settings", "settings_karaoke.png"},
                                    {"Autosave", "settings_autosave.png"},
                                    {"Dynamics", "settings_dynamics.png"},
                                    {"User Interface", "settings_user_interface.png"},
                                    {"Page Type & Printing", "settings_page_type.png"},
                                    {"Tabulature", "settings_tabulature.png"},
                                    {"Midi", "settings_midi.png"},
                                    {"Notifications", "settings_notifications.png"},
                                    {"Scanning", "settings_scanning.png"},
                                    {"MP3 Export", "settings_mp3_export.png"},
                                    {"Systems", "settings_systems.png"},
                                    {"Score symbols", "settings_score_symbols.png"},
                                    {"Page numbers", "settings_page_numbers.png"}});
    // The active document is asked whether it has settings of its own. Without a view the cast
    // works on null and gives null, so these pages are left out.
    if (auto* pDocument = dynamic_cast<tv::IPropertiesOwner*>(app.GetActiveView() != nullptr
                                                                  ? app.GetActiveView()->GetDocument()
                                                                  : nullptr))
        nFailures += SaveSettingsPages(*pDocument, 1,
                                       {{"Text symbols", "settings_document_first_page.png"},
                                        {"Chord symbols", "settings_chord_symbols.png"},
                                        {"Playback", "settings_playback.png"}});
    // Comes after the other score pictures, as it changes the program's pending pattern and leaves
    // another document open.
    nFailures += SaveDrumPatternDialogs(app);
    if (argc > 3) {
        // The MIDI window's conversion hint would wait for a click.
        app.SetBool(tv::PROPERTY_SHOW_MIDI_CONVERSION_HINT, false);
        tv::CDocument* pMidiDocument = app.OpenDocumentFile(argv[3]);
        // A file that did not open needs no check here: both functions turn a null document into a
        // printed failure.
        nFailures += SaveConsoleChannels(pMidiDocument, "midi");
        nFailures += SaveMidiConsole(pMidiDocument, "midi");
    }
    // Closed while the frame, the hooks and the settings folder still exist, since closing a
    // document may need them.
    app.CloseAllDocuments(TRUE);
    return nFailures == 0 ? 0 : 1;
}
