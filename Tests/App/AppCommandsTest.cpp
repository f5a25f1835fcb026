// The application's own commands: their entries, the MIDI display, the
// scanning choices, saving scans, the dialogs, web pages and the factory
// reset.

#include "AppTestSupport.h"

#include "AboutDlg.h"
#include "HelpPages.h"
#include "ImageEditor/ImageDoc.h"
#include "ImageEditor/RecognitionDlg.h"
#include "ImageEditor/Scanning/ScanDlg.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "Mac/MacMFC/Document/DocTemplate.h"
#include "Mac/MacMFC/QtDialog.h"
#include "Mac/MacMFC/RecentFileList.h"
#include "Mac/MacMFC/View.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "Recognition/ImageToolkit/DibImage.h"
#include "Recognition/ImageToolkit/ImageFiles.h"
#include "Recognition/ImageToolkit/ImageShell.h"
#include "Resources/StringTable.h"
#include "Score/NoteChunk.h"
#include "Tonvia4Doc.h"
#include "TonviaMultiDocTemplate.h"
#include "WelcomeDlg.h"
#include "../Mac/MacMFC/ModalDriver.h"
#include "../ScopedEnv.h"
#include "../TestWinApp.h"
#include "../ImageEditor/Scanning/FakeScannerBackEnd.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>

namespace tv {
namespace {

using apptest::PreparedApp;
using apptest::ScriptedFileDialogs;
using apptest::ScriptedMessageBoxes;

// Finds the action of a command id, asking for the main window first. A missing action is recorded
// as a failure together with its id, but the null pointer is still returned, so a caller that must
// stop there needs an ASSERT of its own.
TVQtAction* AppAction(UINT nID)
{
    apptest::MainWindow();
    TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(nID));
    EXPECT_NE(pAction, nullptr) << nID;
    return pAction;
}

TEST(AppCommands, EveryCommandIsAnApplicationEntryInTheTablesOrder)
{
    CTonvia4App& app = PreparedApp();
    // The order of this list is part of the test: the actions must stand in the action manager in
    // the same sequence, though others may lie between them.
    const UINT table[] = {ID_FILE_NEW, ID_FILE_OPEN, ID_OPEN_ANY_FILE, ID_OPEN_IMAGE_FILE, ID_OPEN_LAST_FILE,
                          ID_OPEN_MIDI_FILE, ID_RECOGNIZE, ID_FILE_PRINT_SETUP, ID_SCAN, ID_SELECT_SCANNER,
                          ID_USE_OWN_SCAN_INTERFACE, ID_USE_SCANNER_INTERFACE, ID_TIME_AS_MEASURE_BEAT_TICK,
                          ID_TIME_AS_TICKS, ID_VELOCITY_AS_NUMBER, ID_VELOCITY_AS_PERCENT, ID_FILE_NEW_MIDI,
                          ID_PREFERENCES, ID_APP_ABOUT, ID_VISIT_WEB_SITE, ID_DOWNLOAD_MANUAL,
                          ID_HELP_TABLE_OF_CONTENTS, ID_HELP_SEARCH, ID_HELP_INDEX, ID_HELP_KEYBOARD_SHORTCUTS,
                          ID_HELP_GETTING_STARTED, ID_ONLINE_RESOURCE, ID_ONLINE_MANUAL, ID_CHECK_FOR_UPDATES,
                          ID_RESET_TO_FACTORY_SETTINGS, ID_MIDI_SETUP, ID_DEVELOPMENT_BUILD_NOTICE, ID_SOUND_TONE};
    const std::vector<TVQtAction*>& actions = TVQtActionManager::Instance()->GetActions();
    // Signed and starting at -1, so that an action at index 0 still passes the strict comparison
    // below.
    std::ptrdiff_t nLastIndex = -1;
    for (const UINT nID : table) {
        SCOPED_TRACE(nID);
        TVQtAction* pAction = AppAction(nID);
        ASSERT_NE(pAction, nullptr);
        // An action can carry entries for several kinds of target, so the application's entry is
        // searched for instead of taking the first one.
        const auto entry = std::find_if(pAction->GetEntries().begin(), pAction->GetEntries().end(),
                                        [](const TVQtCommandEntry& e) { return e.nKind == kTargetApplication; });
        ASSERT_NE(entry, pAction->GetEntries().end());
        EXPECT_TRUE(entry->isTarget(&app));
        const std::ptrdiff_t nIndex = std::find(actions.begin(), actions.end(), pAction) - actions.begin();
        EXPECT_GT(nIndex, nLastIndex);
        nLastIndex = nIndex;
    }
}

TEST(AppCommands, SoundToneSwitchesWhetherNotesSoundAndShowsItsState)
{
    CTonvia4App& app = PreparedApp();
    // Declared on: a missing setting would read as off.
    EXPECT_TRUE(app.GetBool(CNoteBaseChunk::PROPERTY_SOUND_TONE));
    TVQtAction* pAction = AppAction(ID_SOUND_TONE);
    // Off comes before on because the setting starts on: the first trigger clears it, the second
    // sets it again, and the application is left as it was found.
    for (const bool bOn : {false, true}) {
        SCOPED_TRACE(bOn);
        pAction->trigger();
        EXPECT_EQ(app.GetBool(CNoteBaseChunk::PROPERTY_SOUND_TONE), bOn);
        // The check mark is refreshed by this call, so it has to run before isChecked is read.
        pAction->UpdateCommandUI();
        EXPECT_EQ(pAction->isChecked(), bOn);
    }
}

class DisplayTestDoc : public CTonvia4Doc {
public:
    // As in MFC, a document with this flag set is deleted once its last view is gone. The
    // documents here are locals, so the flag must be off before a view is removed from them.
    DisplayTestDoc() { m_bAutoDelete = FALSE; }
};

// "Save as MusicXML..." goes to the active score document, enabled only
// for a document with a score of its own.
TEST(AppCommands, SaveAsMusicXmlIsADocumentCommandOfScoreDocuments)
{
    PreparedApp();
    TVQtAction* pAction = AppAction(ID_SAVE_AS_MUSICXML);
    ASSERT_NE(pAction, nullptr);
    const auto entry = std::find_if(pAction->GetEntries().begin(), pAction->GetEntries().end(),
                                    [](const TVQtCommandEntry& e) { return e.nKind == kTargetDocument; });
    ASSERT_NE(entry, pAction->GetEntries().end());
    DisplayTestDoc document;
    EXPECT_TRUE(entry->isTarget(&document));
    ASSERT_TRUE(entry->updateHandler);
    // Starts out enabled, so the FALSE expected below can come only from the handler calling
    // Enable. Starting at FALSE would let a handler that does nothing pass.
    struct RecordingCmdUI : CCmdUI {
        void Enable(BOOL bOn) override { bEnabled = bOn; }
        BOOL bEnabled = TRUE;
    } cmdUI;
    cmdUI.m_nID = static_cast<int>(ID_SAVE_AS_MUSICXML);
    // The handler is called directly with the document, so the result does not depend on which
    // document is active. This one was given no score, hence the command must be disabled.
    entry->updateHandler(&document, &cmdUI);
    EXPECT_FALSE(cmdUI.bEnabled);
}

// A view that counts the updates its document hands it.
class CountingView : public CView {
public:
    void OnDraw(CDC*) override {}
    void OnUpdate(CView*, LPARAM, CObject*) override { ++m_nUpdates; }
    int m_nUpdates = 0;
};

TEST(AppCommands, MidiDisplayChoicesRedrawOnlyWhenTheyChangeSomething)
{
    CTonvia4App& app = PreparedApp();
    apptest::MainWindow();
    apptest::CloseAllDocuments();
    const int nTime = app.GetInt(PROPERTY_MIDI_TIME_FORMAT);
    const int nVelocity = app.GetInt(PROPERTY_MIDI_VELOCITY_FORMAT);
    DisplayTestDoc document;
    CountingView view;
    document.AddView(&view);
    CDocTemplate* pTemplate = app.GetScoreTemplate();
    // The view hangs on the document and the document on the score template, which gives the
    // application a path to the view whose updates are counted.
    pTemplate->AddDocument(&document);
    struct Case {
        UINT nCommand;
        UINT nProperty;
        int nBefore;
        int nAfter;
        int nUpdates;
    };
    // The rows come in pairs, one that changes the setting and one that does not. Ticks chosen
    // with 0 stored writes 1 and updates the view once; chosen again with 1 stored, it leaves 1
    // and updates nothing. For the velocity, percent is 0 and number is 1.
    const Case cases[] = {
        {ID_TIME_AS_TICKS, PROPERTY_MIDI_TIME_FORMAT, 0, 1, 1},
        {ID_TIME_AS_TICKS, PROPERTY_MIDI_TIME_FORMAT, 1, 1, 0},
        {ID_TIME_AS_MEASURE_BEAT_TICK, PROPERTY_MIDI_TIME_FORMAT, 1, 0, 1},
        {ID_TIME_AS_MEASURE_BEAT_TICK, PROPERTY_MIDI_TIME_FORMAT, 0, 0, 0},
        {ID_VELOCITY_AS_PERCENT, PROPERTY_MIDI_VELOCITY_FORMAT, 1, 0, 1},
        {ID_VELOCITY_AS_PERCENT, PROPERTY_MIDI_VELOCITY_FORMAT, 0, 0, 0},
        {ID_VELOCITY_AS_NUMBER, PROPERTY_MIDI_VELOCITY_FORMAT, 0, 1, 1},
        {ID_VELOCITY_AS_NUMBER, PROPERTY_MIDI_VELOCITY_FORMAT, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCommand);
        SCOPED_TRACE(c.nBefore);
        app.SetInt(c.nProperty, c.nBefore);
        // Cleared after the starting value is stored, so that just the updates caused by the
        // command are counted.
        view.m_nUpdates = 0;
        TVQtAction* pAction = AppAction(c.nCommand);
        ASSERT_NE(pAction, nullptr);
        pAction->trigger();
        EXPECT_EQ(app.GetInt(c.nProperty), c.nAfter);
        EXPECT_EQ(view.m_nUpdates, c.nUpdates);
        // The chosen display is checked.
        pAction->UpdateCommandUI();
        EXPECT_TRUE(pAction->isEnabled());
        EXPECT_TRUE(pAction->isChecked());
    }
    // The document and the view are locals, so both links are undone before they go out of scope;
    // otherwise the template would keep a pointer to a destroyed document.
    pTemplate->RemoveDocument(&document);
    document.RemoveView(&view);
    app.SetInt(PROPERTY_MIDI_TIME_FORMAT, nTime);
    app.SetInt(PROPERTY_MIDI_VELOCITY_FORMAT, nVelocity);
}

TEST(AppCommands, WithoutAScannerScanningStaysDisabledAndTheInterfaceChoiceIsMarked)
{
    CTonvia4App& app = PreparedApp();
    const DWORD dwStored = app.GetDword(PROPERTY_SCANNING_FLAGS);
    // The rest of the test relies on this flag being off: it is why the two scanning commands must
    // be disabled.
    ASSERT_FALSE(app.HasFlag(APP_FLAG_SCANNER_AVAILABLE));
    for (const UINT nID : {ID_SCAN, ID_SELECT_SCANNER}) {
        TVQtAction* pAction = AppAction(nID);
        ASSERT_NE(pAction, nullptr);
        pAction->UpdateCommandUI();
        EXPECT_FALSE(pAction->isEnabled()) << nID;
    }
    TVQtAction* pOwn = AppAction(ID_USE_OWN_SCAN_INTERFACE);
    TVQtAction* pScanner = AppAction(ID_USE_SCANNER_INTERFACE);
    ASSERT_TRUE(pOwn != nullptr && pScanner != nullptr);
    pScanner->trigger();
    // The bit stands for the scanner's own interface, not the program's: choosing the scanner's
    // interface sets it and choosing the program's clears it. With a stored value of 0, the two
    // triggers in this test give SCANNING_OWN_INTERFACE and then 0. Comparing the whole value also
    // proves that the other scanning flags are kept.
    EXPECT_EQ(app.GetDword(PROPERTY_SCANNING_FLAGS), dwStored | SCANNING_OWN_INTERFACE);
    pOwn->UpdateCommandUI();
    pScanner->UpdateCommandUI();
    EXPECT_FALSE(pOwn->isChecked());
    EXPECT_TRUE(pScanner->isChecked());
    {
        // With the scanner's own interface chosen, Scan says so and stops
        // (once no scanner is to be chosen first).
        app.SetBool(PROPERTY_SELECT_SCANNER_FIRST, false);
        ScriptedMessageBoxes boxes;
        // Called directly, because the Scan action is disabled while no scanner is available.
        app.OnScan();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_TRUE(boxes.Texts()[0].startsWith("Scan interface is not available."));
        EXPECT_EQ(boxes.Icons()[0], QMessageBox::Critical);
    }
    pOwn->trigger();
    EXPECT_EQ(app.GetDword(PROPERTY_SCANNING_FLAGS), dwStored & ~SCANNING_OWN_INTERFACE);
    pOwn->UpdateCommandUI();
    pScanner->UpdateCommandUI();
    EXPECT_TRUE(pOwn->isChecked());
    EXPECT_FALSE(pScanner->isChecked());
    app.SetDword(PROPERTY_SCANNING_FLAGS, dwStored);
}

TEST(AppCommands, TheScannerManagersAnswerEnablesOrDisablesScanning)
{
    CTonvia4App& app = PreparedApp();
    // Shared between the test and the fake back end, so it outlives the back end and can still
    // tell at the end that the back end was deleted.
    auto pRecord = std::make_shared<test::FakeScannerRecord>();
    // The unavailable case comes last, which leaves the application's flag off, as the test
    // without a scanner requires.
    const struct {
        bool bAvailable;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bAvailable);
        pRecord->bAvailable = c.bAvailable;
        CScannerDeviceManager::Instance().ReplaceBackEnd(std::make_unique<test::FakeScannerBackEnd>(pRecord));
        // Replacing the back end does not by itself bring the application's flag up to date in
        // this test; this call asks the manager again, and the actions take their state from the
        // flag when they are updated.
        app.NoteScannerAvailability();
        EXPECT_EQ(bool(app.HasFlag(APP_FLAG_SCANNER_AVAILABLE)), c.bAvailable);
        for (const UINT nID : {ID_SCAN, ID_SELECT_SCANNER}) {
            TVQtAction* pAction = AppAction(nID);
            ASSERT_NE(pAction, nullptr);
            pAction->UpdateCommandUI();
            EXPECT_EQ(pAction->isEnabled(), c.bAvailable) << nID;
        }
    }
    // As at exit: the manager keeps nothing for its destructor.
    CScannerDeviceManager::Instance().Shutdown();
    EXPECT_TRUE(pRecord->bDeleted);
    EXPECT_FALSE(CScannerDeviceManager::Instance().IsAvailable());
}

TEST(AppCommands, TheRememberedScannerLivesInThreeSettings)
{
    CTonvia4App& app = PreparedApp();
    // Nothing may be remembered beforehand, or the values read back below could come from
    // somewhere else.
    EXPECT_TRUE(CScannerDeviceManager::LoadSavedDevice().id.IsEmpty());
    CScannerDeviceManager::SaveDevice({"test:1", "Noname frontend-tester", "virtual device"});
    EXPECT_EQ(app.GetString(CScannerDeviceManager::PROPERTY_SCANNER_ID), "test:1");
    EXPECT_EQ(app.GetString(CScannerDeviceManager::PROPERTY_SCANNER_NAME), "Noname frontend-tester");
    EXPECT_EQ(app.GetString(CScannerDeviceManager::PROPERTY_SCANNER_DESCRIPTION), "virtual device");
    const TScannerDeviceInfo saved = CScannerDeviceManager::LoadSavedDevice();
    EXPECT_EQ(saved.id, "test:1");
    EXPECT_EQ(saved.name, "Noname frontend-tester");
    EXPECT_EQ(saved.description, "virtual device");
    // Saving an empty device forgets the remembered one, so that later tests do not start with it.
    CScannerDeviceManager::SaveDevice({});
}

// A grey page of the fake scanner: white with a black square.
DibImage* ScannedTestPage(CScannerDeviceManagerPimpl&)
{
    // CreateImage takes the rows first: the page is 200 high and 160 wide, with one byte per
    // pixel. The square covers x 40 to 99 and y 50 to 119, which is 60 by 70 pixels. If the image
    // cannot be created, it is returned without pixels being written.
    DibImage* pImage = NewImage();
    if (CreateImage(pImage, 200, 160, 1) != 0)
        return pImage;
    for (int y = 0; y < 200; ++y) {
        BYTE* pRow = GetImageRow(pImage, y);
        for (int x = 0; x < 160; ++x)
            pRow[x] = x >= 40 && x < 100 && y >= 50 && y < 120 ? 0 : 255;
    }
    SetXResolution(pImage, 300);
    SetYResolution(pImage, 300);
    return pImage;
}

// Runs one complete scan per case with the same fake scanner. The driver answers the dialogs by
// name and records their order; afterwards the test compares that order, the saved file, the
// remembered file name and the open image documents with what the choice calls for.
TEST(AppCommands, ScanRunsTheDialogsAndTheChoiceDecidesWhatBecomesOfThePages)
{
    CTonvia4App& app = PreparedApp();
    auto pRecord = std::make_shared<test::FakeScannerRecord>();
    pRecord->devices = {{"fake:0", "Fake Scanner", "a scanner of the tests"}};
    pRecord->scan = ScannedTestPage;
    CScannerDeviceManager::Instance().ReplaceBackEnd(std::make_unique<test::FakeScannerBackEnd>(pRecord));
    CProgressInterface::s_bNoProgressDialog = true;
    const DWORD dwStored = app.GetDword(PROPERTY_SCANNING_FLAGS);
    // No automatic preview; ask for the next page.
    app.SetDword(PROPERTY_SCANNING_FLAGS, 0x192);
    // Affects the first case alone: choosing the scanner there switches the setting off, so the
    // later cases go straight to the scan dialog.
    app.SetBool(PROPERTY_SELECT_SCANNER_FIRST, true);
    QTemporaryDir folder;
    const QString strSaved = folder.filePath("scanned.tif");
    // The rows depend on their order, since the source dialog is expected for the first one.
    // Saving leads through the source, scan, post-scan and recognition dialogs; opening or
    // dropping the pages ends after the post-scan dialog; a cancelled scan shows the scan dialog
    // alone.
    const struct {
        const char* lpszWhat;
        const char* lpszChoice;   // the post-scan button; null: the scan is cancelled
        const char* lpszMessage;  // the message box shown after the choice, if any
        bool bSaved;
        int nEditedPages;  // pages of the image document opened, 0: none
    } cases[] = {
        {"save and recognise", "btnSaveAs", nullptr, true, 0},
        {"open in the image editor", "btnOpen", nullptr, false, 1},
        {"drop", "btnCancel", nullptr, false, 0},
        {"scan cancelled", nullptr, nullptr, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpszWhat);
        QFile::remove(strSaved);
        // A known earlier name tells three outcomes apart: saving replaces it with the new path, a
        // cancelled scan empties it, and opening or dropping the pages leaves it untouched.
        LastScannedFile = "earlier.tif";
        std::vector<QString> dialogs;
        ScriptedFileDialogs files([&](const FileDialogRequest&) {
            return FileDialogAnswer{{strSaved}, BuildFileFilter(FILE_TYPE_TIFF_G4)};
        });
        // Where a box has a "Finish" button, as when the next page is asked for, it is clicked so
        // that the scan ends after one page. The other boxes are answered with OK.
        ScriptedMessageBoxes boxes([](QMessageBox& box) {
            for (QAbstractButton* pButton : box.buttons()) {
                if (pButton->text() == "Finish")
                    pButton->click();
            }
            return int(QMessageBox::Ok);
        });
        bool bScanPosted = false;
        ModalDriver driver([&](TVQtDialog* pDialog) {
            const QString strName = pDialog->objectName();
            // The driver can be called repeatedly while the same dialog is open, so a name is
            // recorded only when it differs from the last one.
            if (dialogs.empty() || dialogs.back() != strName)
                dialogs.push_back(strName);
            if (strName == "CScanSelectSourceDlg") {
                // Once the background refresh has listed the scanner.
                const auto* pList = pDialog->findChild<QListWidget*>("listWidget");
                // An empty list means that the scanner has not been found yet. Nothing is done
                // then, and the dialog is looked at again on a later call.
                if (pList != nullptr && pList->count() > 0)
                    pDialog->GetOwner()->OnOK();
            } else if (strName == "CScanDlg" && !bScanPosted) {
                // Set before posting, so that repeated calls for the same scan dialog do not start
                // or cancel the scan twice. The work is posted instead of called, which lets this
                // callback return before the scan brings up further dialogs.
                bScanPosted = true;
                auto* pScan = dynamic_cast<CScanDlg*>(pDialog->GetOwner());
                if (c.lpszChoice == nullptr)
                    PostTask([pScan] { pScan->OnCancel(); });
                else
                    PostTask([pScan] { pScan->OnFinalScan(); });
            } else if (strName == "CPostScanDlg") {
                // The choice is not null here: a null choice cancels the scan dialog, and the
                // post-scan dialog does not follow.
                pDialog->findChild<QPushButton*>(c.lpszChoice)->click();
            } else if (strName == "CRecognitionDlg") {
                // The saved file is what matters to this test, so the recognition it leads to is
                // cancelled at its set-up dialog.
                pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
            }
            // False even after a dialog was answered, because one scan brings up several dialogs
            // and the driver has to keep looking.
            return false;
        });
        ModalFailSafe failSafe;
        app.OnScan();
        EXPECT_FALSE(failSafe.Fired());
        std::vector<QString> expected;
        // Comparing addresses works because the loop takes its cases by reference; with a copy the
        // first case would not be recognised.
        if (&c == &cases[0])
            expected.push_back("CScanSelectSourceDlg");
        expected.push_back("CScanDlg");
        if (c.lpszChoice != nullptr)
            expected.push_back("CPostScanDlg");
        if (c.bSaved)
            expected.push_back("CRecognitionDlg");
        EXPECT_EQ(dialogs, expected);
        // The scanner is chosen once, before the first scan.
        EXPECT_FALSE(app.GetBool(PROPERTY_SELECT_SCANNER_FIRST));
        // Holds in the later cases too, although they show no source dialog: the device saved in
        // the first case is still remembered.
        EXPECT_EQ(CScannerDeviceManager::LoadSavedDevice().id, "fake:0");
        EXPECT_EQ(QFile::exists(strSaved), c.bSaved);
        if (c.bSaved) {
            int nCount = 0;
            EXPECT_EQ(GetImageFilePageCount(strSaved.toUtf8().constData(), &nCount), 0);
            EXPECT_EQ(nCount, 1);
        }
        EXPECT_EQ(LastScannedFile.ToQString(),
                  c.bSaved ? strSaved : c.lpszChoice == nullptr ? QString() : QString("earlier.tif"));
        const std::vector<QString>& texts = boxes.Texts();
        const bool bShown = c.lpszMessage != nullptr &&
                            std::find(texts.begin(), texts.end(), QString(c.lpszMessage)) != texts.end();
        EXPECT_EQ(bShown, c.lpszMessage != nullptr);
        // Counts documents, not pages: the scanned pages go into one image document, whose page
        // count is checked separately.
        EXPECT_EQ(app.CountDocuments(TEMPLATE_IMAGE), c.nEditedPages > 0 ? 1 : 0);
        if (c.nEditedPages > 0) {
            auto* pImages = app.GetActiveView() != nullptr ? dynamic_cast<CImageDoc*>(app.GetActiveView()->GetDocument())
                                                           : nullptr;
            ASSERT_NE(pImages, nullptr);
            EXPECT_EQ(pImages->GetPageCount(), c.nEditedPages);
            EXPECT_TRUE(pImages->IsModified());
            // The scanned pages make the document modified, and closing it in that state would ask
            // whether to save it.
            pImages->SetModifiedFlag(FALSE);
            apptest::CloseAllDocuments();
        }
    }
    CProgressInterface::s_bNoProgressDialog = false;
    app.SetDword(PROPERTY_SCANNING_FLAGS, dwStored);
    // Forgets the fake scanner, whose id would otherwise stay in the settings after its back end
    // is gone.
    CScannerDeviceManager::SaveDevice({});
    CScannerDeviceManager::Instance().Shutdown();
}

TEST(AppCommands, ResetToFactorySettingsWritesTheRequestOnlyOnOk)
{
    CTonvia4App& app = PreparedApp();
    // Reads the profile afresh at each call. A missing entry gives the default 0, so 0 means that
    // no reset has been requested.
    const auto stored = [&app] { return app.GetProfileInt("ResetToFactoryDefault", "ResetToFactoryDefault", 0); };
    ASSERT_EQ(stored(), 0);
    {
        // Cancelling stops after the question: there is one box, no notice about a restart, and
        // nothing is written.
        ScriptedMessageBoxes boxes([](QMessageBox&) { return int(QMessageBox::Cancel); });
        AppAction(ID_RESET_TO_FACTORY_SETTINGS)->trigger();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_TRUE(boxes.Texts()[0].startsWith("This will reset all your preferences to default settings."));
        EXPECT_EQ(boxes.Captions()[0], "Reset to Factory Settings");
        EXPECT_EQ(stored(), 0);
    }
    {
        // Without a handler, the scripted boxes give an answer that lets the reset go on. The
        // question is then followed by the restart notice, and the request is stored as 1.
        ScriptedMessageBoxes boxes;
        AppAction(ID_RESET_TO_FACTORY_SETTINGS)->trigger();
        ASSERT_EQ(boxes.Texts().size(), 2u);
        EXPECT_EQ(boxes.Texts()[1], "You must restart the application for the changes to take effect.");
        EXPECT_EQ(boxes.Icons()[1], QMessageBox::Information);
        EXPECT_EQ(stored(), 1);
    }
    // Takes the request back, since it would otherwise remain in the profile and break the check
    // at the start of this test when it runs again on the same profile.
    app.WriteProfileInt("ResetToFactoryDefault", "ResetToFactoryDefault", 0);
}

// Keeps the opened addresses for the scope instead of starting a browser;
// the answer says whether a program showed them.
class OpenedUrls {
public:
    explicit OpenedUrls(bool bShown = true)
    {
        // The opener holds a pointer to this object, so the object must stay where it is until its
        // destructor removes the opener. The address is recorded even when the answer is false.
        CTonvia4App::SetUrlOpener([this, bShown](const QUrl& url) {
            m_urls.push_back(url);
            return bShown;
        });
    }
    // Installs an empty opener and not the previous one, so these objects must not be nested: the
    // inner one would disconnect the outer.
    ~OpenedUrls() { CTonvia4App::SetUrlOpener({}); }
    const std::vector<QUrl>& Urls() const { return m_urls; }

private:
    std::vector<QUrl> m_urls;
};

// The page the URL names, as the browser would read it.
QString PageText(const QUrl& url)
{
    QFile page(url.toLocalFile());
    // A page that cannot be read gives an empty string, so a check for expected text fails without
    // needing a check on the file itself.
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}

TEST(AppCommands, WebPagesWithoutAnAddressSaySoAndOpenNothing)
{
    PreparedApp();
    const quint16 nLanguage = CLanguageManager::GetLanguage();
    OpenedUrls opened;
    // No address of the project's is set.
    const struct {
        UINT nCommand;
        const char* lpszWhat;
    } commands[] = {{ID_VISIT_WEB_SITE, "the home page"},
                    {ID_ONLINE_MANUAL, "the online manual"},
                    {ID_ONLINE_RESOURCE, "the online resources"},
                    {ID_CHECK_FOR_UPDATES, "checking for updates"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.nCommand);
        ScriptedMessageBoxes boxes;
        AppAction(command.nCommand)->trigger();
        // A missing address has to be reported in one message that names what was asked for. The
        // ASSERT also guards the access to the first text.
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0],
                  QString("No web address is set for %1 in this version of Tonvia 64.").arg(command.lpszWhat));
    }
    EXPECT_TRUE(opened.Urls().empty());
    // A string that holds text opens it.
    EXPECT_TRUE(CTonvia4App::OpenUrlFromString(IDS_PLEASE_WAIT));
    ASSERT_EQ(opened.Urls().size(), 1u);
    // The resource holds a message and not an address, so the expected text is passed through QUrl
    // as well and both sides are encoded alike.
    EXPECT_EQ(opened.Urls()[0].toString(), QUrl(LoadStringResource(IDS_PLEASE_WAIT).ToQString()).toString());
    // The address by interface language; none without one.
    const struct {
        // English takes the first of the two string ids and German the second; without a language
        // the result is an empty string.
        quint16 nLanguage;
        UINT nExpected;   // 0: none
    } cases[] = {{LANGUAGE_ENGLISH, IDS_PLEASE_WAIT}, {LANGUAGE_GERMAN, IDS_PDF_CONVERSION_FAILED}, {LANGUAGE_NONE, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nLanguage);
        CLanguageManager::SetLanguage(c.nLanguage);
        const CString strUrl = CTonvia4App::GetLanguageUrl(IDS_PLEASE_WAIT, IDS_PDF_CONVERSION_FAILED);
        EXPECT_EQ(strUrl, c.nExpected != 0 ? LoadStringResource(c.nExpected) : CString());
    }
    CLanguageManager::SetLanguage(nLanguage);
}

TEST(AppCommands, HelpCommandsOpenThePagesOfTheManualWrittenForTheUser)
{
    PreparedApp();
    const quint16 nLanguage = CLanguageManager::GetLanguage();
    const struct {
        UINT nCommand;
        const char* lpszPage;
        const char* lpszTitle;
    } pages[] = {{ID_HELP_TABLE_OF_CONTENTS, "contents.html", "Contents"},
                 {ID_HELP_SEARCH, "search.html", "Search"},
                 {ID_HELP_INDEX, "terms.html", "Index"},
                 {ID_HELP_KEYBOARD_SHORTCUTS, "shortcuts.html", "Keyboard shortcuts"},
                 {ID_HELP_GETTING_STARTED, "getting-started.html", "Getting started"}};
    // German reads the English pages.
    for (const quint16 nInterface : {LANGUAGE_ENGLISH, LANGUAGE_GERMAN}) {
        // Both languages run through the five pages, ten commands in total. The folder expected
        // below contains "/en/" each time, which shows that German falls back to the English
        // pages.
        CLanguageManager::SetLanguage(nInterface);
        for (const auto& page : pages) {
            SCOPED_TRACE(page.lpszPage);
            // Created anew for each page, so that exactly one address can be expected per command.
            OpenedUrls opened;
            ScriptedMessageBoxes boxes;
            AppAction(page.nCommand)->trigger();
            EXPECT_TRUE(boxes.Texts().empty());
            ASSERT_EQ(opened.Urls().size(), 1u);
            const QUrl& url = opened.Urls()[0];
            EXPECT_TRUE(url.isLocalFile());
            // Compares the full path, then reads the file at that path for its title. That proves
            // the page was really written, not merely that an address was formed.
            EXPECT_EQ(url.toLocalFile(), QDir(GetHelpFolder().ToQString()).filePath(page.lpszPage));
            EXPECT_TRUE(url.toLocalFile().contains("/Help/en/"));
            EXPECT_TRUE(PageText(url).contains(QString("<title>Tonvia 64 Help: %1</title>").arg(page.lpszTitle)));
        }
    }
    CLanguageManager::SetLanguage(nLanguage);
    // The pages they link to are there too.
    for (const char* lpszFile : {"style.css", "contents.html", "getting-started.html", "terms.html"})
        EXPECT_TRUE(QFile::exists(QDir(GetHelpFolder().ToQString()).filePath(lpszFile))) << lpszFile;
}

TEST(AppCommands, WithoutALanguageTheHelpHasNoAddressAndOpensNothing)
{
    PreparedApp();
    const quint16 nLanguage = CLanguageManager::GetLanguage();
    CLanguageManager::SetLanguage(LANGUAGE_NONE);
    {
        OpenedUrls opened;
        ScriptedMessageBoxes boxes;
        // Without a language these commands stay silent, unlike the web commands, which report a
        // missing address in a message box.
        for (const UINT nCommand : {ID_HELP_TABLE_OF_CONTENTS, ID_HELP_SEARCH, ID_HELP_INDEX,
                                    ID_HELP_KEYBOARD_SHORTCUTS, ID_HELP_GETTING_STARTED})
            AppAction(nCommand)->trigger();
        EXPECT_TRUE(opened.Urls().empty());
        EXPECT_TRUE(boxes.Texts().empty());
        for (const CString& strAddress : {HelpContentsAddress(), HelpSearchAddress(), HelpIndexAddress(),
                                          HelpShortcutsAddress(), HelpStartAddress(), UpdatesAddress()})
            EXPECT_TRUE(strAddress.IsEmpty()) << strAddress.GetString();
    }
    // The welcome window's three buttons open their pages.
    CLanguageManager::SetLanguage(LANGUAGE_ENGLISH);
    {
        OpenedUrls opened;
        CWelcomeDlg dlg;
        // The three buttons are clicked in one visit, then OnOK ends the modal loop; without it
        // RunModalDialog would have no answer to return on.
        RunModalDialog(dlg, "CWelcomeDlg", [](TVQtDialog* pDialog) {
            for (const char* pszButton : {"gettingStartedButton", "tableOfContentsButton", "keyboardShortcutsButton"})
                pDialog->findChild<QPushButton*>(pszButton)->click();
            EXPECT_TRUE(pDialog->isVisible()) << "the help buttons leave the window open";
            pDialog->GetOwner()->OnOK();
        });
        std::vector<QString> pages;
        for (const QUrl& url : opened.Urls())
            pages.push_back(url.toString());
        // Compares the whole list, so the pages must open in the order of the clicks, once each.
        EXPECT_EQ(pages, (std::vector<QString>{HelpStartAddress().ToQString(), HelpContentsAddress().ToQString(),
                                               HelpShortcutsAddress().ToQString()}));
    }
    CLanguageManager::SetLanguage(nLanguage);
}

TEST(AppCommands, TheShortcutsPageListsTheKeysOfTheCommandsTheProgramHas)
{
    PreparedApp();
    OpenedUrls opened;
    AppAction(ID_HELP_KEYBOARD_SHORTCUTS)->trigger();
    ASSERT_EQ(opened.Urls().size(), 1u);
    const QString strPage = PageText(opened.Urls()[0]);
    EXPECT_FALSE(strPage.contains("<!--"));
    // An application command by its menu text, a palette tool by its name,
    // a symbol selection page, and a key that needs escaping.
    for (const char* lpszRow :
         {"<tr><td><kbd>Ctrl+O</kbd></td><td>Open...</td></tr>", "<tr><td><kbd>1</kbd></td><td>Note 1/1</td></tr>",
          "<tr><td><kbd>F2</kbd></td><td>Symbol Selection page: Accidentals</td></tr>",
          "<tr><td><kbd>&lt;</kbd></td><td>Crescendo</td></tr>"})
        EXPECT_TRUE(strPage.contains(lpszRow)) << lpszRow;
    // Ctrl+Shift+F5 names the image editor's "no tool" command, which has
    // its action now, so its key is listed. The note editor's A key is.
    EXPECT_NE(TVQtActionManager::Instance()->FindAction(370), nullptr);
    EXPECT_TRUE(strPage.contains("<kbd>Ctrl+Shift+F5</kbd>"));
    EXPECT_TRUE(strPage.contains("<kbd>A</kbd>"));
}

TEST(AppCommands, AHelpPageThatCannotBeWrittenOrShownIsReported)
{
    PreparedApp();
    // No browser: the user learns where the page is.
    {
        // The opener still records the address but answers that nothing showed it, which is what
        // makes the command tell the user the path of the page.
        OpenedUrls opened(false);
        ScriptedMessageBoxes boxes;
        AppAction(ID_HELP_GETTING_STARTED)->trigger();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], "No program to show web pages was found.\nThe help page is at "
                                        + QDir(GetHelpFolder().ToQString()).filePath("getting-started.html"));
    }
    // A file where the pages' folder belongs: nothing is opened.
    const QString strFolder = GetHelpFolder().ToQString();
    // The folder must be gone first, as a plain file of the same name can then take its place and
    // keep the pages from being written.
    ASSERT_TRUE(QDir(strFolder).removeRecursively());
    {
        // The inner block closes the file before the command runs; the empty file itself stays on
        // the disk and does the blocking.
        QFile blocker(strFolder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    {
        OpenedUrls opened;
        ScriptedMessageBoxes boxes;
        AppAction(ID_HELP_TABLE_OF_CONTENTS)->trigger();
        EXPECT_TRUE(opened.Urls().empty());
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_TRUE(boxes.Texts()[0].startsWith("The help pages could not be written:\n" + strFolder));
        EXPECT_EQ(boxes.Icons()[0], QMessageBox::Warning);
    }
    // Clears the way for the help folder, so that later help commands can write their pages again.
    EXPECT_TRUE(QFile::remove(strFolder));
}

TEST(AppCommands, TheSmallDialogsSayWhatTheyMust)
{
    PreparedApp();
    // An empty caption means that the caption is not checked for that row; the text and the icon
    // are compared in both rows.
    struct Case {
        UINT nCommand;
        QString strText;
        QString strCaption;
        QMessageBox::Icon icon;
    };
    const Case cases[] = {
        {ID_MIDI_SETUP, "Not implemented yet. ", "", QMessageBox::NoIcon},
        {ID_DEVELOPMENT_BUILD_NOTICE,
         "This build is ONLY for development purposes. PLEASE DO NOT MAKE IT PUBLIC AVAILABLE!", "Development Build",
         QMessageBox::Warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCommand);
        ScriptedMessageBoxes boxes;
        AppAction(c.nCommand)->trigger();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], c.strText);
        if (!c.strCaption.isEmpty()) {
            EXPECT_EQ(boxes.Captions()[0], c.strCaption);
        }
        EXPECT_EQ(boxes.Icons()[0], c.icon);
    }
    // The manual-download dialog has no form: the framework's notice, which
    // the test program silences otherwise.
    {
        // The variable is changed for this block alone and gets its former state back when the
        // block ends, so the other tests stay free of these notices.
        const ScopedEnv notices("TV_NOT_IMPLEMENTED", nullptr);
        ScriptedMessageBoxes boxes;
        AppAction(ID_DOWNLOAD_MANUAL)->trigger();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], "Not implemented yet. ");
    }
    // About runs the About box, which waits for the user.
    int nAboutBoxes = 0;
    ModalDriver about([&nAboutBoxes](TVQtDialog* pDialog) {
        if (pDialog->objectName() != "CAboutDlg")
            return false;
        ++nAboutBoxes;
        // An About box that closes by itself would not wait for the user. OnOK must follow here,
        // because the box will then not end on its own.
        EXPECT_FALSE(dynamic_cast<CAboutDlg*>(pDialog->GetOwner())->IsAutoClose());
        pDialog->GetOwner()->OnOK();
        return true;
    });
    ModalFailSafe failSafe;
    AppAction(ID_APP_ABOUT)->trigger();
    EXPECT_EQ(nAboutBoxes, 1);
    EXPECT_FALSE(failSafe.Fired());
}

TEST(AppCommands, PreferencesRunTheSettingsDialogOverTheProgramsSettings)
{
    CTonvia4App& app = PreparedApp();
    bool bShown = false;
    // Answers whichever dialog comes up, without checking its name. Cancel closes it, so the test
    // does not apply changes to the shared settings.
    ModalDriver driver([&](TVQtDialog* pDialog) {
        bShown = true;
        pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
        return true;
    });
    ModalFailSafe failSafe;
    AppAction(ID_PREFERENCES)->trigger();
    EXPECT_TRUE(bShown);
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_NE(app.GetVisibleSet(), nullptr);
}

// A page of the kind with a black square in the middle of white paper.
DibImage* SquarePage(int nKind)
{
    // Builds a 64 by 64 page whose black square covers 16 to 47 in both directions. An RGB page
    // takes three bytes per pixel, the other kinds used here one. The channels of a pixel get the
    // same value, so their order does not matter. The caller has to free the page.
    DibImage* pPage = NewImage();
    EXPECT_EQ(CreateImage(pPage, 64, 64, nKind), 0);
    SetXResolution(pPage, 300);
    SetYResolution(pPage, 300);
    const int nBytes = nKind == IMAGE_RGB ? 3 : 1;
    for (int y = 0; y < 64; ++y) {
        // Rows are reached through the stride, as a row may be longer than its pixels: an RGB row
        // holds 64 times 3, or 192, bytes of pixels.
        BYTE* pRow = pPage->pBits + y * GetImageStride(pPage);
        for (int x = 0; x < 64; ++x) {
            const bool bInk = x >= 16 && x < 48 && y >= 16 && y < 48;
            for (int b = 0; b < nBytes; ++b)
                pRow[x * nBytes + b] = bInk ? 0 : 255;
        }
    }
    return pPage;
}

// Reads one pixel of an image with eight pixels to the byte, the leftmost in the highest bit. For
// x = 32 that is byte 4 shifted by 7, for x = 2 byte 0 shifted by 5. The result is the raw bit and
// does not say which value is black. Coordinates are not checked against the size.
bool BilevelBit(const DibImage* pImage, int x, int y)
{
    const BYTE* pRow = pImage->pBits + y * GetImageStride(pImage);
    return ((pRow[x >> 3] >> (7 - (x & 7))) & 1) != 0;
}

TEST(AppCommands, ScansAreSavedAsOneBitTiffPagesUnderTheTiffName)
{
    CTonvia4App& app = PreparedApp();
    apptest::MainWindow();
    // The test reads the recent file list below, so the list is loaded here if nothing has created
    // it yet.
    if (!app.m_pRecentFileList)
        app.LoadStdProfileSettings(4);
    const CString strImageFolder = app.GetString(PROPERTY_LAST_IMAGE_FOLDER);
    QTemporaryDir folder;
    // The dot in the folder name is deliberate: an extension must be looked for in the file name
    // alone. Otherwise "my.scans/plain" would be cut at the folder's dot and not become
    // "my.scans/plain.tif".
    ASSERT_TRUE(QDir(folder.path()).mkdir("my.scans"));
    DibImage* pColour = SquarePage(IMAGE_RGB);
    DibImage* pGrey = SquarePage(IMAGE_GREY);
    const std::vector<const DibImage*> pages = {pColour, pGrey};
    struct Case {
        const char* pszChosen;   // in the folder
        const char* pszWritten;
        int nType;
    };
    // A foreign extension is replaced, a missing one is added and a fitting one is kept. The
    // second row also selects a different TIFF type from the one the dialog offers first.
    const Case cases[] = {
        {"my.scans/scan.png", "my.scans/scan.tif", FILE_TYPE_TIFF_G4},
        {"my.scans/plain", "my.scans/plain.tif", FILE_TYPE_TIFF_UNCOMPRESSED},
        {"my.scans/page.tif", "my.scans/page.tif", FILE_TYPE_TIFF_G4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszChosen);
        const QString strChosen = folder.filePath(c.pszChosen);
        ScriptedFileDialogs dialogs([&](const FileDialogRequest&) {
            return FileDialogAnswer{{strChosen}, BuildFileFilter(c.nType)};
        });
        ASSERT_TRUE(app.SaveScannedImages(pages, FALSE));
        ASSERT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_EQ(dialogs.Requests()[0].mode, FileDialogRequest::Mode::Save);
        // The dialog starts with this filter whichever one the row then selects.
        EXPECT_EQ(dialogs.Requests()[0].strSelectedFilter, BuildFileFilter(FILE_TYPE_TIFF_G4));
        const QString strWritten = folder.filePath(c.pszWritten);
        EXPECT_EQ(app.GetString(PROPERTY_LAST_IMAGE_FOLDER).ToQString(), folder.filePath("my.scans"));
        EXPECT_EQ(LastScannedFile.ToQString(), strWritten);
        // The file just saved must stand first in the recent file list.
        EXPECT_EQ((*app.m_pRecentFileList)[0].ToQString(), strWritten);
        WORD nStatus = 0;
        ImageShell* pShell = LoadImageFile(strWritten.toUtf8().constData(), &nStatus);
        ASSERT_NE(pShell, nullptr);
        // Two pages went in, one in colour and one in grey, and both must come back from a single
        // file. Loading that file again checks its real contents, including that each page has
        // been reduced to one bit per pixel.
        ASSERT_EQ(GetShellCount(pShell), 2);
        for (int i = 0; i < 2; ++i) {
            const DibImage* pPage = GetShellImage(pShell, i);
            ASSERT_EQ(GetImageKind(pPage), IMAGE_BILEVEL);
            // The square and the paper come out apart.
            EXPECT_NE(BilevelBit(pPage, 32, 32), BilevelBit(pPage, 2, 2)) << i;
        }
        FreeShell(pShell);
    }
    // Saved to be recognised, the file is the set-up dialog's first.
    {
        // The first case above already wrote scan.tif. Choosing it again must replace it without a
        // question, which is why no message box is expected.
        ScriptedFileDialogs dialogs([&](const FileDialogRequest&) {
            return FileDialogAnswer{{folder.filePath("my.scans/scan.tif")}, BuildFileFilter(FILE_TYPE_TIFF_G4)};
        });
        QStringList rows;
        ModalDriver cancel([&rows](TVQtDialog* pDialog) {
            if (pDialog->objectName() != "CRecognitionDlg")
                return false;
            auto* pList = pDialog->findChild<QListWidget*>("listWidget");
            // The rows are copied while the dialog is still open, before Cancel closes it. The two
            // pages of the file are listed separately.
            for (int i = 0; pList != nullptr && i < pList->count(); ++i)
                rows << pList->item(i)->text();
            pDialog->buttonBox()->button(QDialogButtonBox::Cancel)->click();
            return true;
        });
        ScriptedMessageBoxes boxes;
        ModalFailSafe failSafe;
        EXPECT_TRUE(app.SaveScannedImages(pages, TRUE));
        EXPECT_FALSE(failSafe.Fired());
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(rows, (QStringList{"scan.tif p   1", "scan.tif p   2"}));
        // The pending image hands the file over to the set-up dialog and must be empty afterwards,
        // or it could reach a later recognition.
        EXPECT_TRUE(PendingRecognitionImage.IsEmpty());
    }
    // Only the chosen file is replaced unasked; the other TIFF is replaced
    // when the user agrees.
    const QString strOther = folder.filePath("my.scans/other.tif");
    // The text makes this a file without TIFF pages, so counting pages later tells whether it was
    // kept or replaced.
    QFile other(strOther);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep me");
    other.close();
    // Refusal has to come first, while the old contents are still there. The user picks other.bmp,
    // the name becomes other.tif, and as the file dialog did not ask about that file, the
    // application must.
    for (const bool bAgree : {false, true}) {
        SCOPED_TRACE(bAgree);
        ScriptedFileDialogs dialogs([&](const FileDialogRequest&) {
            return FileDialogAnswer{{folder.filePath("my.scans/other.bmp")}, BuildFileFilter(FILE_TYPE_TIFF_G4)};
        });
        ScriptedMessageBoxes boxes(
            [bAgree](QMessageBox&) { return int(bAgree ? QMessageBox::Yes : QMessageBox::No); });
        EXPECT_EQ(app.SaveScannedImages(pages, FALSE), bAgree ? TRUE : FALSE);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        int nCount = 0;
        // True only if the file can be read and has two pages. After No the old text gives false,
        // after Yes the new scan gives true, matching bAgree in both rounds.
        EXPECT_EQ(GetImageFilePageCount(strOther.toUtf8().constData(), &nCount) == 0 && nCount == 2, bAgree);
    }
    // Cancel and no pages save nothing.
    {
        // Without a handler the file dialog is answered as cancelled, which accounts for the one
        // request. An empty list of pages returns before a dialog is shown, so the number of
        // requests stays at 1.
        ScriptedFileDialogs dialogs;
        EXPECT_FALSE(app.SaveScannedImages(pages, FALSE));
        EXPECT_EQ(dialogs.Requests().size(), 1u);
        EXPECT_FALSE(app.SaveScannedImages({}, FALSE));
        EXPECT_EQ(dialogs.Requests().size(), 1u);
    }
    // Saving takes the pages as const and leaves them with the test, which passes the same two
    // images to several saves and frees them after the last.
    FreeImage(pColour);
    FreeImage(pGrey);
    // The last scanned name is shared state outside this test, as is the image folder setting, so
    // both are reset here.
    LastScannedFile.Empty();
    app.SetString(PROPERTY_LAST_IMAGE_FOLDER, strImageFolder);
}

} // namespace
} // namespace tv
