// The settings dialog's page forms over the program's own declarations,
// and what a commit does to the program and the open score.
#include "SettingsPagesTestSupport.h"

#include "../TestData.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/Controls/StaticColor.h"
#include "Mac/MacMFC/WinApi/WindowFunctions.h"
#include "Resources/ResourceIds.h"
#include "Score/Score.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/View/Tonvia4View.h"
#include "Score/Part.h"
#include "Settings/DialogPropertiesManager.h"
#include "Settings/PropertyPageFactory.h"
#include "Settings/PropertySet.h"
#include "Tonvia4Doc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace tv {
namespace {

// Run with the program and 0 opens the program's preferences, and with a document and 1 the
// document's. The callback works on the open dialog and has to press a button that closes it.
TEST_F(SettingsPages, TheProgramListsFifteenPagesAndADocumentSix)
{
    Run(app, 0, [](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Program Preferences");
        // The comparison covers the order of the pages as well as their names. The first page
        // listed is the one whose name the header shows on opening.
        EXPECT_EQ(SettingsPagesListed(pDialog),
                  (QStringList{"User Interface", "Page Type & Printing", "Units & zoom", "Tabulature", "Color settings",
                               "Midi", "Karaoke settings", "Autosave", "Notifications", "Scanning", "MP3 Export",
                               "Dynamics", "Systems", "Score symbols", "Page numbers"}));
        auto* pHeader = qobject_cast<QLabel*>(SettingsPagesControl(pDialog, CDialogPropertiesManager::IDC_PAGE_HEADER));
        EXPECT_EQ(pHeader->text(), "User Interface");
        // The document's chord page is built but not listed here.
        EXPECT_EQ(SettingsPagesControl(pDialog, 8204), nullptr);
        SettingsPagesPress(pDialog, QDialogButtonBox::Cancel);
    });
    SettingsPagesTestDoc document;
    Run(document, 1, [](TVQtDialog* pDialog) {
        EXPECT_EQ(pDialog->windowTitle(), "Document Preferences");
        EXPECT_EQ(SettingsPagesListed(pDialog), (QStringList{"Text symbols", "Systems", "Score symbols",
                                                             "Page numbers", "Chord symbols", "Playback"}));
        auto* pHeader = qobject_cast<QLabel*>(SettingsPagesControl(pDialog, CDialogPropertiesManager::IDC_PAGE_HEADER));
        EXPECT_EQ(pHeader->text(), "Text symbols");
        // 1555 is one of the program's colour settings, and the document's dialog has no colour
        // page, so the lookup finds nothing.
        EXPECT_EQ(SettingsPagesControl(pDialog, 1555), nullptr);
        SettingsPagesPress(pDialog, QDialogButtonBox::Cancel);
    });
}

TEST_F(SettingsPages, TheProgramsPagesShowTheirControlsWithTheDefaults)
{
    // Each row gives a control's id, its object name or nullptr where none is checked, the text it
    // should show, and true if it is expected to be hidden. A swatch's id follows from its
    // property: 1552 + 16384 = 17936.
    const std::vector<tagSettingsPagesControl> controls = {
        // Units & zoom
        {48, "cbPageUnits", "inches", false},
        {49, "lineEditLength", "4.30", false},
        // Color settings: swatches at the property id + 0x4000
        {1552, "btnColor_1552", "Change", false},
        {17936, "colorFrame_1552", "#000000", false},
        {17937, "colorFrame_1553", "#ffffcc", false},
        {17939, "colorFrame_1555", "#cc0000", false},
        {17944, "colorFrame_1560", "#ff9999", false},
        {17948, "colorFrame_1564", "#bfad0b", false},
        {17954, "colorFrame_1570", "#4241a4", false},
        {17945, "colorFrame_1561", "#ffffc0", false},
        {1539, "checkBoxPrintColors", "0", false},
        // Karaoke settings: the dark-mode set is kept hidden
        {1445, "btnBackgroundLight", "Change", false},
        {17829, "colorBackgroundLight", "#ffffff", false},
        {17830, "colorCurrentLyricsLight", "#ff0080", false},
        {17831, "colorLyricTextLight", "#400080", false},
        {8385, "btnBackgroundDark", "Change", true},
        {24769, "colorBackgroundDark", "#000000", true},
        {24770, "colorCurrentLyricsDark", "#ffff00", true},
        {24771, "colorLyricTextDark", "#ffffff", true},
        {1448, "chBoxShowDashes", "0", false},
        {1449, "radioBtnScrollLyrics", "1", false},
        {1450, "radioBtnScrollBall", "0", false},
        {1451, "cbBallFrequency", "Quarter", false},
        {1452, "cbTextSize", "Medium", false},
        // Autosave: the spin boxes' own fields carry the values
        {112, "radioBtnEveryMins", "1", false},
        {113, "radioBtnEveryActions", "0", false},
        {116, nullptr, "5", true},
        {117, "spinBoxSaveEveryMins", "5", false},
        {118, nullptr, "30", true},
        {119, "spinBoxSaveEveryActions", "30", false},
        // Dynamics
        {1028, "spinBoxCrescendoStart", "70", false},
        {1029, "spinBoxCrescendoEnd", "130", false},
        {1024, "spinBoxDecrescendoStart", "130", false},
        {1023, "spinBoxDecrescendoEnd", "70", false},
        {1044, "spinBoxPPPP", "30", false},
        {1034, "spinBoxPPP", "40", false},
        {1035, "spinBoxPP", "50", false},
        {1036, "spinBoxP", "60", false},
        {1037, "spinBoxMP", "70", false},
        {1046, "spinBoxFP", "75", false},
        {1038, "spinBoxMF", "80", false},
        {1039, "spinBoxF", "90", false},
        {1040, "spinBoxFF", "100", false},
        {1041, "spinBoxFFF", "110", false},
        {1045, "spinBoxFFFF", "120", false},
        {1042, "spinBoxSFP", "110", false},
        {1043, "spinBoxSFZ", "110", false},
    };
    Run(app, 0, [&](TVQtDialog* pDialog) {
        // Controls are found by id whichever page they are on, so all the pages can be checked
        // without switching between them.
        CheckSettingsPagesControls(pDialog, controls);
        // The declared entries and ranges reached the controls.
        auto* pUnits = qobject_cast<QComboBox*>(SettingsPagesControl(pDialog, 48));
        EXPECT_EQ(pUnits->count(), 2);
        auto* pTextSize = qobject_cast<QComboBox*>(SettingsPagesControl(pDialog, 1452));
        EXPECT_EQ(pTextSize->itemText(4), "Largest");
        // Each tuple is a control id with its lowest and highest value. The autosave boxes run
        // from 1 to 100 and the dynamics from 10 to 200.
        for (const auto& [nId, nMin, nMax] : {std::tuple{117u, 1, 100}, std::tuple{119u, 1, 100},
                                              std::tuple{1028u, 10, 200}, std::tuple{1044u, 10, 200}}) {
            auto* pSpin = qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, nId));
            EXPECT_EQ(pSpin->minimum(), nMin) << nId;
            EXPECT_EQ(pSpin->maximum(), nMax) << nId;
        }
        // The hidden boxes of cresc, decresc and hidden take no part: their
        // range would turn the stored 0 into 10.
        for (const UINT nId : {1031u, 1032u, 1033u})
            EXPECT_EQ(SettingsPagesControl(pDialog, nId), nullptr) << nId;
        // With the minutes rule the actions pair is disabled.
        EXPECT_TRUE(SettingsPagesControl(pDialog, 117)->isEnabled());
        // The two autosave rules exclude each other. The radio button for minutes is on by
        // default, so only the spin box beside it can be edited.
        EXPECT_FALSE(SettingsPagesControl(pDialog, 119)->isEnabled());
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    // Read after OK, because it is the commit that would write a raised value back. The three
    // properties must still hold their stored 0.
    for (const UINT nId : {1031u, 1032u, 1033u})
        EXPECT_EQ(app.GetVisibleInt(nId), 0) << nId;
}

TEST_F(SettingsPages, TheChordPageOfANewScoreShowsItsDefaultsAndStoresTheScale)
{
    // The scale and the size are each shown by a line edit and a spin box, 8203 with 8204 and 8201
    // with 8202, and both controls of a pair start with the same number.
    const std::vector<tagSettingsPagesControl> controls = {
        {8194, "comboBoxAppearance", "Chord name and fretboard", false},
        {8196, "checkBoxLongTonalityNames", "1", false},
        {8203, "lineEditGuitarScale", "100", false},
        {8204, "spinBoxGuitarScale", "100", false},
        // Not installed here: kept as an entry of its own.
        {8197, "comboBoxFontName", "Times New Roman", false},
        {8193, "btnColor", "Color", false},
        {24577, "colorFrame", "#000000", false},
        {8200, "checkBoxBold", "0", false},
        {8198, "checkBoxItalic", "0", false},
        {8201, "lineEditSize", "100", false},
        {8202, "spinBoxSize", "100", false},
    };
    SettingsPagesTestDoc document;
    Run(document, 1, [&](TVQtDialog* pDialog) {
        CheckSettingsPagesControls(pDialog, controls);
        auto* pAppearance = qobject_cast<QComboBox*>(SettingsPagesControl(pDialog, 8194));
        EXPECT_EQ(pAppearance->itemText(3), "None");
        auto* pScale = qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 8204));
        EXPECT_EQ(pScale->maximum(), 500);
        // 250 lies within the maximum of 500, so the box takes it as it is, and the line edit must
        // follow at once, before any commit.
        pScale->setValue(250);
        EXPECT_EQ(SettingsPagesShown(SettingsPagesControl(pDialog, 8203)), "250");
        qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 8202))->setValue(120);
        pAppearance->setCurrentIndex(3);
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    // The values are set through the spin boxes 8204 and 8202 but stored under the line edits'
    // ids, 8203 and 8201.
    EXPECT_EQ(document.GetVisibleInt(8203), 250);
    EXPECT_EQ(document.GetVisibleInt(8201), 120);
    // The combo box is stored as the index of its entry, so the fourth entry, None, becomes 3.
    EXPECT_EQ(document.GetVisibleInt(8194), 3);
    // A font that is missing from the machine must not be replaced by another one just because the
    // user pressed OK.
    EXPECT_EQ(document.GetVisibleString(8197), "Times New Roman");
}

TEST_F(SettingsPages, EachHairpinsPairKeepsItsOrderOnlyWhenTheUserMovesABox)
{
    Run(app, 0, [](TVQtDialog* pDialog) {
        auto* pCrescStart = qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 1028));
        auto* pCrescEnd = qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 1029));
        auto* pDecrescEnd = qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 1023));
        auto* pDecrescStart = qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 1024));
        // The crescendo opens at 70 and 130. A start of 150 passes the end and pulls it up to 150;
        // an end of 60 then falls below the start and pulls it down to 60.
        pCrescStart->setValue(150);
        EXPECT_EQ(pCrescEnd->value(), 150);
        pCrescEnd->setValue(60);
        EXPECT_EQ(pCrescStart->value(), 60);
        // The decrescendo keeps the opposite order, with its start no lower than its end. It opens
        // at 130 and 70, so a start of 50 pulls the end down to 50.
        pDecrescStart->setValue(50);
        EXPECT_EQ(pDecrescEnd->value(), 50);
        // The box's own range, 10 to 200, limits the value first, so 5 becomes 10. That is still
        // below the start of 50, which therefore stays. In the same way 250 becomes 200 below.
        pDecrescEnd->setValue(5);
        EXPECT_EQ(pDecrescEnd->value(), 10);
        pCrescEnd->setValue(250);
        EXPECT_EQ(pCrescEnd->value(), 200);
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(app.GetVisibleInt(1028), 60);
    EXPECT_EQ(app.GetVisibleInt(1029), 200);
    EXPECT_EQ(app.GetVisibleInt(1023), 10);
    EXPECT_EQ(app.GetVisibleInt(1024), 50);

    // A stored pair out of order shows as stored.
    app.SetVisibleInt(1028, 150);
    app.SetVisibleInt(1029, 100);
    // Filling the boxes must not set off the ordering rule, or merely opening the dialog would
    // alter a stored 150 and 100. Cancel then leaves the stored pair alone.
    Run(app, 0, [](TVQtDialog* pDialog) {
        EXPECT_EQ(SettingsPagesShown(SettingsPagesControl(pDialog, 1028)), "150");
        EXPECT_EQ(SettingsPagesShown(SettingsPagesControl(pDialog, 1029)), "100");
        SettingsPagesPress(pDialog, QDialogButtonBox::Cancel);
    });
}

TEST_F(SettingsPages, KaraokeChoicesAreStoredAndRestoreDefaultsReachesTheHiddenColours)
{
    // A value other than the default gives Restore Defaults something to change. The lowest byte
    // is red, so 0x123456 shows as #563412, in the swatch 8385 + 16384 = 24769.
    app.SetVisibleDword(8385, 0x123456);
    Run(app, 0, [](TVQtDialog* pDialog) {
        EXPECT_EQ(SettingsPagesShown(SettingsPagesControl(pDialog, 24769)), "#563412");
        // Restoring the defaults leaves the dialog open. The choices below come after it, since
        // the reset would otherwise overwrite them.
        SettingsPagesPress(pDialog, QDialogButtonBox::RestoreDefaults);
        EXPECT_EQ(SettingsPagesShown(SettingsPagesControl(pDialog, 24769)), "#000000");
        qobject_cast<QRadioButton*>(SettingsPagesControl(pDialog, 1450))->setChecked(true);
        qobject_cast<QComboBox*>(SettingsPagesControl(pDialog, 1452))->setCurrentIndex(4);
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    // The two radio buttons share one property under the first button's id, which stores the index
    // of the checked one. Checking the second button, 1450, therefore stores 1.
    EXPECT_EQ(app.GetVisibleInt(1449), 1);
    EXPECT_EQ(app.GetVisibleInt(1452), 4);
    // The hidden swatch takes part in the commit as well, so the restored black replaces the
    // stored colour.
    EXPECT_EQ(app.GetVisibleDword(8385), 0u);
}

TEST_F(SettingsPages, ACommitWritesTheRunMarkerFileAnew)
{
    const QString strMarker = QDir::homePath() + "/.halvorn/.tvliterun";
    // The file is removed first, so finding it later proves that the commit wrote it and that it
    // was not left by an earlier run.
    QFile::remove(strMarker);
    // With this property off, the marker's whole content is a single line break.
    app.SetVisibleBool(PROPERTY_WRITE_PROGRAM_PATH, false);
    Run(app, 0, [](TVQtDialog* pDialog) { SettingsPagesPress(pDialog, QDialogButtonBox::Cancel); });
    EXPECT_FALSE(QFile::exists(strMarker));
    // Apply commits but keeps the dialog open, so Cancel is needed to close it. Cancelling must
    // not undo what was applied.
    Run(app, 0, [](TVQtDialog* pDialog) { SettingsPagesPress(pDialog, QDialogButtonBox::Apply);
                                          SettingsPagesPress(pDialog, QDialogButtonBox::Cancel); });
    QFile marker(strMarker);
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    EXPECT_EQ(marker.readAll(), "\n");
}

TEST_F(SettingsPages, DocumentPreferencesRenumberTheOpenScoresBars)
{
    // The score is opened from a copy in a temporary folder, so the shared test data stays
    // untouched. The folder is deleted at the end of the test, after the document has been closed.
    QTemporaryDir folder;
    const QString strPath = folder.path() + "/numbers.zuz";
    ASSERT_TRUE(QFile::copy(TestDataPath("zuz/score_v586.zuz"), strPath));
    apptest::MainWindow();
    apptest::CloseAllDocuments();
    auto* pDocument = dynamic_cast<CTonvia4Doc*>(app.OpenDocumentFile(strPath.toUtf8().constData()));
    ASSERT_NE(pDocument, nullptr);
    CScore* pScore = pDocument->GetScore();
    ASSERT_NE(pScore, nullptr);
    const CSystem* pFirst = pScore->GetPart(0)->GetSystemManager()->GetFirstSystem();
    ASSERT_NE(pFirst, nullptr);
    // Both starting numbers are read from the score instead of being assumed, and the checks below
    // use only the difference from them.
    const int nBefore = pFirst->GetBarNumber();
    const int nStart = pDocument->GetVisibleInt(PROPERTY_FIRST_BAR_NUMBER);

    // The helpers that answer the dialog are set up before the command, because the command does
    // not return until the dialog is closed.
    ModalFailSafe failSafe;
    // Shows that the callback ran at all. If no dialog opened, the expectations inside it would be
    // skipped without a failure.
    bool bRan = false;
    ModalDriver driver([&](TVQtDialog* pDialog) {
        bRan = true;
        EXPECT_EQ(pDialog->windowTitle(), "Document Preferences");
        auto* pStart = qobject_cast<QLineEdit*>(SettingsPagesControl(pDialog, PROPERTY_FIRST_BAR_NUMBER));
        EXPECT_NE(pStart, nullptr);
        // The lambda returns a value, so it cannot use ASSERT_NE. This check avoids a null pointer
        // and still lets OK close the dialog.
        if (pStart != nullptr)
            pStart->setText(QString::number(nStart + 4));
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
        return true;
    });
    ASSERT_NE(TVQtActionManager::Instance()->FindAction(static_cast<int>(ID_DOCUMENT_PREFERENCES)), nullptr);
    CTonvia4View* pView = nullptr;
    // GetNextView moves pos on to the next view, and the loop ends at the first view of the wanted
    // type or when there are no more.
    for (POSITION pos = pDocument->GetFirstViewPosition(); pos != nullptr && pView == nullptr;)
        pView = dynamic_cast<CTonvia4View*>(pDocument->GetNextView(pos));
    ASSERT_NE(pView, nullptr);
    pView->OnDocumentPreferences();
    EXPECT_TRUE(bRan);
    EXPECT_FALSE(failSafe.Fired());
    EXPECT_EQ(pDocument->GetVisibleInt(PROPERTY_FIRST_BAR_NUMBER), nStart + 4);
    // The bars move by the same amount as the property: a score whose first system began at bar 1
    // would now begin at 5. pFirst was fetched before the commit, so the systems have to be
    // renumbered in place.
    EXPECT_EQ(pFirst->GetBarNumber(), nBefore + 4);

    // A commit of the program's preferences brings the active score up to
    // its document's values too.
    ASSERT_NE(app.GetActiveView(), nullptr);
    // The program's commit reaches a score through the active view, so the steps below mean
    // something only if that view shows this document.
    ASSERT_EQ(app.GetActiveView()->GetDocument(), pDocument);
    // Setting the property directly only stores it. The bars keep the + 4 numbers until the next
    // commit, which brings them to + 2.
    pDocument->SetVisibleInt(PROPERTY_FIRST_BAR_NUMBER, nStart + 2);
    EXPECT_EQ(pFirst->GetBarNumber(), nBefore + 4);
    Run(app, 0, [](TVQtDialog* pDialog) { SettingsPagesPress(pDialog, QDialogButtonBox::Ok); });
    EXPECT_EQ(pFirst->GetBarNumber(), nBefore + 2);
    // Clearing the flag leaves closing with no unsaved changes to ask about, which would hold up
    // the test.
    pDocument->SetModifiedFlag(FALSE);
    apptest::CloseAllDocuments();
}

} // namespace
} // namespace tv
