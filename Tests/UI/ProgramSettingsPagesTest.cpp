// The program preferences' pages for the interface, paper, tablature,
// scanning, MP3 export, MIDI and notifications: their controls over the
// program's declarations, the language choice and the rules of each page.
#include "SettingsPagesTestSupport.h"

#include "MIDI/MidiPortTable.h"
#include "Resources/ResourceIds.h"
#include "Settings/PropertyItem.h"
#include "UI/PropertiesUIPage.h"

#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QTimer>

#include <tuple>

namespace tv {
namespace {

// The suite of the program preferences' own pages.
class ProgramSettingsPages : public SettingsPages {};

TEST_F(ProgramSettingsPages, TheProgramsOwnPagesShowTheirDefaultsAndOkStoresThem)
{
    // Each row gives the property's id, the control's object name, the text it shows and, last,
    // the value found stored after OK. Shown and stored can differ: the gain shows 0.4 and is
    // stored as 40. Channel 8 is stored as 33023, which is 0x80FF with red in the low byte, and
    // its field shows #ff8000.
    const std::vector<tagSettingsPagesControl> controls = {
        // User Interface
        {83, "chBoxKeepPlaybackOpen", "0", false, "0"},
        {8366, "chBoxFloatingMiniConsole", "0", false, "0"},
        {8372, "comboViewMode", "Vertical", false, "1"},
        {8373, "comboViewPane", "View TIFF and ZUZ", false, "0"},
        {65, "chBoxShowActiveStaff", "0", false, "0"},
        {66, "chBoxShowMargins", "0", false, "0"},
        {73, "chBoxOverlay", "1", false, "1"},
        {8377, "chBoxSuppressAutoOpen", "0", false, "0"},
        {67, "chBoxShowTaskWindow", "1", false, "1"},
        {8249, "chBoxShowSummary", "1", false, "1"},
        {8250, "chBoxShowSaveAsDialog", "1", false, "1"},
        {530, "chBoxLaunchUnifyScore", "1", false, "1"},
        {8393, "chBoxNonStandardStaffsDefault", "0", false, "0"},
        {532, "chBoxShowChordNames", "0", false, "0"},
        // Page Type & Printing
        {50, "cbPageType", "Letter (8.5 x 11 in.)", false, "0"},
        {51, "cbPageOrientation", "Portrait", false, "0"},
        {52, "chBoxCenterMusic", "1", false, "1"},
        // Tabulature: the spin box's own field carries the timer
        {72, "chBoxPrintNoteValues", "1", false, "1"},
        {70, nullptr, "4", true, "4"},
        {71, "spinBoxNumberTimer", "4", false},
        // Scanning
        {217, "btnSelectScanner", "Select Scanner Driver", false},
        // MP3 Export: the volume in hundredths
        {8368, "comboBoxChanneling", "Joint Stereo", false, "2"},
        {8369, "comboBoxBitrate", "224 kbit/s (High quality)", false, "1"},
        {8370, "comboBoxQuality", "Good quality, fast", false, "1"},
        {8371, "spinBoxGain", "0.4", false, "40"},
        // Midi: template indexes, and the channel colours as COLORREFs
        {1872, "cb1part1staff", "Nylon Guitar", false, "9"},
        {1873, "cb2part1staff", "PianoR", false, "0"},
        {1874, "cb2part2staff", "PianoL", false, "1"},
        {1875, "cb3part1staff", "Oboe", false, "24"},
        {1876, "cb3part2staff", "PianoR", false, "0"},
        {1877, "cb3part3staff", "PianoL", false, "1"},
        {1878, "cb4part1staff", "Womens Voices", false, "66"},
        {1879, "cb4part2staff", "Mens Voices", false, "67"},
        {1880, "cb4part3staff", "PianoR", false, "0"},
        {1881, "cb4part4staff", "PianoL", false, "1"},
        {1284, "btnChannel1", "Change", false, "0"},
        {1285, "btnChannel2", "Change", false, "255"},
        {1291, "btnChannel8", "Change", false, "33023"},
        {1299, "btnChannel16", "Change", false, "12632256"},
        {17668, "colorChannel1", "#000000", false},
        {17669, "colorChannel2", "#ff0000", false},
        {17671, "colorChannel4", "#0000ff", false},
        {17675, "colorChannel8", "#ff8000", false},
        {17680, "colorChannel13", "#008080", false},
        {17683, "colorChannel16", "#c0c0c0", false},
        // Notifications
        {769, "cbOnBtnSelected", "ask for applying changes", false, "0"},
        {770, "chBoxShowWarning", "1", false, "1"},
        {80, "chBoxShowPasteOptions", "1", false, "1"},
        {1061, "chBoxShowNotification", "1", false, "1"},
        {1063, "chBoxNotifyOnChangingStaff", "1", false, "1"},
        {1442, "cbWriteMidi", "with articulations (for playback)", false, "1"},
        {1443, "chBoxAskAboutMidiFormat", "1", false, "1"},
        {81, "chBoxWarnWhileMovingVoice", "1", false, "1"},
    };
    // Clears what earlier tests stored, so that the controls show the declared defaults.
    ForgetStoredSettings();
    apptest::ScriptedMessageBoxes boxes;
    // The function works on the dialog while it is open and ends by pressing a button that closes
    // it. What OK stored can therefore be checked once Run() has returned.
    Run(app, 0, [&](TVQtDialog* pDialog) {
        CheckSettingsPagesControls(pDialog, controls);
        // The forms' own texts, not the registry's.
        EXPECT_EQ(qobject_cast<QCheckBox*>(SettingsPagesControl(pDialog, 73))->text(), "Overlay");
        // The search goes through the group box first, because an object name as general as
        // "label" says little in a whole dialog.
        auto* pPrevNext = pDialog->findChild<QGroupBox*>("groupBoxSystemManager")->findChild<QLabel*>("label");
        EXPECT_EQ(pPrevNext->text(), "When any 'prev'or 'next' button is selected");
        auto* pViewMode = qobject_cast<QComboBox*>(SettingsPagesControl(pDialog, 8372));
        EXPECT_EQ(pViewMode->count(), 4);
        EXPECT_EQ(pViewMode->itemText(3), "Long View");
        auto* pGain = qobject_cast<QDoubleSpinBox*>(SettingsPagesControl(pDialog, 8371));
        EXPECT_EQ(pGain->decimals(), 1);
        EXPECT_DOUBLE_EQ(pGain->singleStep(), 0.2);
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    CheckSettingsPagesStored(controls);
}

TEST_F(ProgramSettingsPages, TheLanguageListSpeaksOfARestartOncePerChangedChoice)
{
    CLanguageManager::SetLanguage(LANGUAGE_NONE);
    apptest::ScriptedMessageBoxes boxes;
    const QString strRestart = "The language change will take effect after restart.";
    // Looked up afresh in each dialog, as every Run() opens another one and a pointer from the
    // last would be stale.
    const auto language = [](TVQtDialog* pDialog) { return pDialog->findChild<QComboBox*>("comboBoxLanguage"); };

    // None stored: "English" shows, and OK stores it as a change.
    Run(app, 0, [&](TVQtDialog* pDialog) {
        QComboBox* pLanguage = language(pDialog);
        ASSERT_NE(pLanguage, nullptr);
        EXPECT_EQ(pLanguage->count(), 2);
        EXPECT_EQ(pLanguage->itemText(1), "Deutsch");
        EXPECT_EQ(pLanguage->currentText(), "English");
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    // The list has no entry for "none" and shows English in its place. OK compares that with the
    // stored LANGUAGE_NONE, finds a difference, stores it and speaks of the restart.
    EXPECT_EQ(CLanguageManager::GetLanguage(), LANGUAGE_ENGLISH);
    EXPECT_EQ(boxes.Texts(), std::vector<QString>{strRestart});

    // Untouched, or changed and changed back: no message.
    Run(app, 0, [](TVQtDialog* pDialog) { SettingsPagesPress(pDialog, QDialogButtonBox::Ok); });
    // The message depends on the choice that stands when OK is pressed, not on the changes made on
    // the way there.
    Run(app, 0, [&](TVQtDialog* pDialog) {
        language(pDialog)->setCurrentText("Deutsch");
        language(pDialog)->setCurrentText("English");
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    // The texts pile up over the whole test, so a count still at 1 means that neither of the two
    // dialogs added a message.
    EXPECT_EQ(boxes.Texts().size(), 1u);

    // "Deutsch" and Apply twice: one message; Cancel keeps the applied choice.
    Run(app, 0, [&](TVQtDialog* pDialog) {
        language(pDialog)->setCurrentText("Deutsch");
        // The first Apply stores German and brings the message. The second compares with the
        // language just stored, finds no difference and stays silent.
        SettingsPagesPress(pDialog, QDialogButtonBox::Apply);
        SettingsPagesPress(pDialog, QDialogButtonBox::Apply);
        SettingsPagesPress(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(CLanguageManager::GetLanguage(), LANGUAGE_GERMAN);
    EXPECT_EQ(boxes.Texts().size(), 2u);
    Run(app, 0, [&](TVQtDialog* pDialog) {
        EXPECT_EQ(language(pDialog)->currentText(), "Deutsch");
        // Left by Cancel, so that looking at the choice stores nothing.
        SettingsPagesPress(pDialog, QDialogButtonBox::Cancel);
    });

    // A score's dialog carries the language through unlisted and leaves it
    // alone, even with none stored.
    CLanguageManager::SetLanguage(LANGUAGE_NONE);
    SettingsPagesTestDoc document;
    Run(document, 1, [](TVQtDialog* pDialog) { SettingsPagesPress(pDialog, QDialogButtonBox::Ok); });
    // OK in the program's own dialog would have turned the missing language into English, as the
    // first run showed. Staying at none proves that the score's dialog did not write at all.
    EXPECT_EQ(CLanguageManager::GetLanguage(), LANGUAGE_NONE);
    EXPECT_EQ(boxes.Texts().size(), 2u);
}

TEST(SettingsPagesLanguage, OnlyAnExactNameSelectsALanguage)
{
    TVQtPropertiesUIPage page({CString("English"), CString("Deutsch")});
    // Before any selection the first name given to the page counts as selected.
    EXPECT_EQ(page.GetSelectedLanguage(), "English");
    // The cases share one page and build on each other. Wrong case, a trailing space and the empty
    // name match nothing, so English stays. "Deutsch" then switches over, and the unknown name
    // after it leaves Deutsch selected instead of falling back to the first entry.
    for (const auto& [pszName, pszSelected] : {std::pair{"deutsch", "English"}, std::pair{"Deutsch ", "English"},
                                               std::pair{"", "English"}, std::pair{"Deutsch", "Deutsch"},
                                               std::pair{"Français", "Deutsch"}}) {
        page.SelectLanguage(pszName);
        EXPECT_EQ(page.GetSelectedLanguage(), pszSelected) << pszName;
    }
}

// A stored index shows its entry; choosing an entry stores its index.
TEST_F(ProgramSettingsPages, ChoiceListsShowAndStoreTheirEntrysIndex)
{
    struct Case {
        UINT nId;
        int nStored;
        const char* pszShown;
        const char* pszChosen;
        int nChosen;
    };
    // In each case the chosen index differs from the stored one, such as 66 to 24 for the
    // instrument, so a dialog that wrote back the old value would be noticed.
    const Case cases[] = {
        {8372, 3, "Long View", "Horizontal", 0},
        {50, 1, "A4 (210 x 297 mm)", "Legal (8.5 x 14 in.)", 2},
        {1872, 66, "Womens Voices", "Oboe", 24},
        {769, 1, "apply changes", "discard changes", 2},
        {1442, 0, "without articulations (for notation programs)", "with articulations (for playback)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nId);
        // Set before the dialog opens, as its controls are expected to show the value from the
        // start.
        app.SetVisibleInt(c.nId, c.nStored);
        Run(app, 0, [&](TVQtDialog* pDialog) {
            auto* pCombo = qobject_cast<QComboBox*>(SettingsPagesControl(pDialog, c.nId));
            ASSERT_NE(pCombo, nullptr);
            EXPECT_EQ(pCombo->currentText(), c.pszShown);
            // A list that cannot be edited takes the entry with exactly this text and ignores a
            // text it does not have. A misspelt entry would therefore show up as an unchanged
            // index below.
            pCombo->setCurrentText(c.pszChosen);
            SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(app.GetVisibleInt(c.nId), c.nChosen);
        // The property's value in memory and the text in the store are checked separately, since
        // OK has to bring both up to date.
        EXPECT_EQ(SettingsPagesStored(c.nId), QString::number(c.nChosen));
    }
}

TEST_F(ProgramSettingsPages, TheTimerAndTheVolumeKeepToTheirRangesAndSteps)
{
    Run(app, 0, [](TVQtDialog* pDialog) {
        auto* pTimer = qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 71));
        ASSERT_NE(pTimer, nullptr);
        EXPECT_EQ(pTimer->minimum(), 0);
        EXPECT_EQ(pTimer->maximum(), 60);
        // The spin box cuts 75 to its maximum of 60. Id 70 is the field inside it, so the limited
        // number has to appear there too.
        pTimer->setValue(75);
        EXPECT_EQ(SettingsPagesShown(SettingsPagesControl(pDialog, 70)), "60");

        auto* pGain = qobject_cast<QDoubleSpinBox*>(SettingsPagesControl(pDialog, 8371));
        ASSERT_NE(pGain, nullptr);
        QStringList steps;
        for (int i = 0; i < 3; ++i) {
            pGain->stepUp();
            steps << pGain->text();
        }
        // Three steps of 0.2 from the default of 0.4. One decimal is kept, so the last step reads
        // exactly 1.0.
        EXPECT_EQ(steps, (QStringList{"0.6", "0.8", "1.0"}));
        pGain->setValue(3.14);
        EXPECT_EQ(pGain->text(), "3.1");
        // A step from 9.9 would give 10.1 and is held at 10.0, and the second step has to stay
        // there.
        pGain->setValue(9.9);
        pGain->stepUp();
        pGain->stepUp();
        EXPECT_EQ(pGain->text(), "10.0");
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    // The timer is read through 70, the field's id, although it was set through the spin box with
    // id 71.
    EXPECT_EQ(app.GetVisibleInt(70), 60);
    EXPECT_DOUBLE_EQ(app.GetVisibleDouble(8371), 10.0);

    // The lower bound is a value of its own.
    Run(app, 0, [](TVQtDialog* pDialog) {
        qobject_cast<QSpinBox*>(SettingsPagesControl(pDialog, 71))->setValue(0);
        qobject_cast<QDoubleSpinBox*>(SettingsPagesControl(pDialog, 8371))->setValue(-1.0);
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    // Zero has to arrive as a real value, in memory and in the store, and must not be taken for a
    // missing one. The gain's -1.0 is held at 0.0 in the same way.
    EXPECT_EQ(app.GetVisibleInt(70), 0);
    EXPECT_EQ(SettingsPagesStored(70), "0");
    EXPECT_DOUBLE_EQ(app.GetVisibleDouble(8371), 0.0);
}

TEST_F(ProgramSettingsPages, SelectScannerDriverRunsItsCommandWithTheDialogOpenAndCommitsNothing)
{
    int nRuns = 0;
    // Starts at a value that is neither the default 0.4 nor the edited 2.0, so the check at the
    // end fails if the command never found the property.
    double dWorkingGain = 0.0;
    // Takes the place of the scanner command for this test. The function runs while the settings
    // dialog is still open, which is the moment to look at the working values.
    SettingsPagesTestCommand command(static_cast<int>(ID_SELECT_SCANNER), [&] {
        ++nRuns;
        EXPECT_NE(ActiveModalDialog(), nullptr);
        // The values edited so far reached the working values only.
        if (auto* pGain = dynamic_cast<CPropertyItem_double*>(app.GetVisibleSet()->FindItem(8371)))
            dWorkingGain = pGain->m_working;
    });
    Run(app, 0, [&](TVQtDialog* pDialog) {
        qobject_cast<QDoubleSpinBox*>(SettingsPagesControl(pDialog, 8371))->setValue(2.0);
        qobject_cast<QPushButton*>(SettingsPagesControl(pDialog, 217))->click();
        // The click runs the command before it returns, so the count can be checked straight away.
        EXPECT_EQ(nRuns, 1);
        EXPECT_TRUE(pDialog->isVisible());
        // The edit to 2.0 is held as the working value at this point, while the visible value is
        // still 0.4. Only OK or Apply would carry it over, and Cancel drops it.
        EXPECT_DOUBLE_EQ(app.GetVisibleDouble(8371), 0.4);
        SettingsPagesPress(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_DOUBLE_EQ(dWorkingGain, 2.0);
    EXPECT_DOUBLE_EQ(app.GetVisibleDouble(8371), 0.4);
}

// Answers the next colour chooser with the colour.
class SettingsPagesColourAnswer {
public:
    // Has to exist before the click that opens the chooser, because that click does not return
    // until the chooser is closed. The timer keeps looking from inside the chooser's event loop
    // and passes over other modal windows, such as the settings dialog itself.
    explicit SettingsPagesColourAnswer(QColor colour)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, colour] {
            if (auto* pChooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
                // The colour is set first, since accepting the chooser takes whatever colour is
                // current.
                pChooser->setCurrentColor(colour);
                pChooser->accept();
            }
        });
        m_timer.start(5);
    }

private:
    // Runs until the object is destroyed, so it would answer further choosers as well. Keep the
    // object's scope down to the one click it is meant for.
    QTimer m_timer;
};

TEST_F(ProgramSettingsPages, EachChannelsColourIsItsPropertyTakenByChannelIndexModuloSixteen)
{
    Run(app, 0, [](TVQtDialog* pDialog) {
        // Rows 4 and 5 stay empty: channel 5 stands right under channel 4.
        auto* pGrid = qobject_cast<QGridLayout*>(pDialog->findChild<QGroupBox*>("groupBoxChannelColors")->layout());
        ASSERT_NE(pGrid, nullptr);
        // Answers the row and column of a named widget, or -1 for both when the layout does not
        // hold it, which matches no expected cell.
        const auto cell = [pGrid](const char* pszName) {
            int nRow = -1;
            int nColumn = -1;
            int nRows = 0;
            int nColumns = 0;
            const int nIndex = pGrid->indexOf(pGrid->parentWidget()->findChild<QWidget*>(pszName));
            if (nIndex >= 0)
                pGrid->getItemPosition(nIndex, &nRow, &nColumn, &nRows, &nColumns);
            return std::pair{nRow, nColumn};
        };
        // Channels 1 to 4 stand in rows 0 to 3 and channels 5 to 8 in rows 6 to 9. Channel 9
        // starts again at row 0 in a second block five columns to the right. In both blocks the
        // colour field stands one column right of its button.
        for (const auto& [pszName, nRow, nColumn] :
             {std::tuple{"btnChannel1", 0, 2}, std::tuple{"colorChannel4", 3, 3}, std::tuple{"btnChannel5", 6, 2},
              std::tuple{"btnChannel8", 9, 2}, std::tuple{"btnChannel9", 0, 7}, std::tuple{"colorChannel13", 6, 8}}) {
            EXPECT_EQ(cell(pszName), std::pair(nRow, nColumn)) << pszName;
        }
        // Each column is looked at, because a single item in row 4 or 5 would give that row a
        // height and open a gap.
        for (int nColumn = 0; nColumn < pGrid->columnCount(); ++nColumn) {
            EXPECT_EQ(pGrid->itemAtPosition(4, nColumn), nullptr);
            EXPECT_EQ(pGrid->itemAtPosition(5, nColumn), nullptr);
        }

        // "Change" of channel 16 shows the chosen colour at once.
        {
            SettingsPagesColourAnswer answer(QColor(0x12, 0x34, 0x56));
            qobject_cast<QPushButton*>(SettingsPagesControl(pDialog, 1299))->click();
        }
        // The field shows the new colour while the dialog is still open, before OK has stored
        // anything.
        EXPECT_EQ(SettingsPagesShown(SettingsPagesControl(pDialog, 17683)), "#123456");
        auto* pCombo = qobject_cast<QComboBox*>(SettingsPagesControl(pDialog, 1881));
        EXPECT_EQ(pCombo->minimumContentsLength(), 10);
        SettingsPagesPress(pDialog, QDialogButtonBox::Ok);
    });
    // The property keeps red in the low byte and blue in the high one, so red 0x12, green 0x34 and
    // blue 0x56 become 0x563412.
    EXPECT_EQ(app.GetVisibleDword(1299), 0x563412u);
    EXPECT_EQ(CMidiPortTable::GetChannelColor(15), 0x563412u);
    // The index counts from 0 and wraps at 16. Index 31 leaves 15 and so gives channel 16's new
    // colour, while index 16 leaves 0 and gives the colour of channel 1, whose property is 1284.
    EXPECT_EQ(CMidiPortTable::GetChannelColor(31), 0x563412u);
    EXPECT_EQ(CMidiPortTable::GetChannelColor(16), app.GetVisibleDword(1284));
    // Channel 2 keeps its default red, 255 in the low byte, which shows that the change to channel
    // 16 did not spread.
    EXPECT_EQ(CMidiPortTable::GetChannelColor(1), 0x0000FFu);
}

} // namespace
} // namespace tv
