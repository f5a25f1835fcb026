/*
 * Drives the metronome dialog through its form and checks both what it shows and what it stores. A
 * test sets the stored values first, then Run opens a new dialog on them and hands the dialog and
 * its form to a callback, which works the controls and must end the dialog by OK or Cancel. What
 * is needed later is copied out of the form, and the stored settings are read back once the dialog
 * has closed.
 */
#include "PlaybackDialogTestSupport.h"
#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "MIDI/Editor/MidiMetronomeDialog.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPortTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>

#include <gtest/gtest.h>

#include <vector>

namespace tv {
namespace {

using playbackdialogtest::FormItem;
using playbackdialogtest::MetronomeSettingsScope;
using playbackdialogtest::RunPlaybackDialog;

// What the dialog shows.
struct MetronomeShown {
    std::vector<QString> ports;
    QString strPort;
    QString strChannel;
    QString strPrimaryKey;
    QString strSecondaryKey;
    QString strLeadIn;
    QString strPrimaryVolume;
    QString strSecondaryVolume;
    bool bMetronome = false;
    bool bSynchro = false;
    bool bStep = false;
};

// Copies the texts and ticks into plain values, which can still be checked after the dialog and
// its widgets are gone. Spin boxes are read through their line edits, so the result is the text on
// display and not the number behind it.
MetronomeShown ReadMetronome(TVQtDialog* pDialog)
{
    MetronomeShown shown;
    auto* pPorts = FormItem<QComboBox>(pDialog, "comboBoxMIDIPort");
    for (int i = 0; i < pPorts->count(); ++i)
        shown.ports.push_back(pPorts->itemText(i));
    shown.strPort = pPorts->currentText();
    shown.strChannel = FormItem<QComboBox>(pDialog, "comboBoxMIDIChannel")->currentText();
    shown.strPrimaryKey = FormItem<QComboBox>(pDialog, "comboBoxPrimaryPitch")->currentText();
    shown.strSecondaryKey = FormItem<QComboBox>(pDialog, "comboBoxSecondaryPitch")->currentText();
    shown.strLeadIn = FormItem<TVQtSpinBox>(pDialog, "spinBoxLeadInMeas")->GetLineEdit()->text();
    shown.strPrimaryVolume = FormItem<TVQtSpinBox>(pDialog, "spinBoxPrimaryVolume")->GetLineEdit()->text();
    shown.strSecondaryVolume = FormItem<TVQtSpinBox>(pDialog, "spinBoxSecondaryVolume")->GetLineEdit()->text();
    shown.bMetronome = FormItem<QCheckBox>(pDialog, "checkBoxMetronome")->isChecked();
    shown.bSynchro = FormItem<QCheckBox>(pDialog, "checkBoxSynchro")->isChecked();
    shown.bStep = FormItem<QCheckBox>(pDialog, "checkBoxStep")->isChecked();
    return shown;
}

// The metronome's settings at their defaults, and a port table of the
// mapper and four SoundFont ports with A and B enabled.
class MidiMetronomeDialogTest : public testing::Test {
protected:
    // The last argument is a bit mask over the table's entries: 0x6 sets bits 1 and 2, which are
    // Soundfont A and B. Bit 0 belongs to the mapper, so positions in the table are one higher
    // than rows in the dialog's port list.
    MidiMetronomeDialogTest()
        : m_table({CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper")),
                   CMidiOutPort(0, CString("Soundfont A")), CMidiOutPort(1, CString("Soundfont B")),
                   CMidiOutPort(2, CString("Soundfont C")), CMidiOutPort(3, CString("Soundfont D"))},
                  0x6)
    {
    }

    // A new dialog is made for each call, so a test can change the stored settings and run again
    // to see them read afresh.
    int Run(const std::function<void(CMidiMetronomeDialog*, TVQtDialog*)>& step)
    {
        CMidiMetronomeDialog dialog(nullptr);
        return RunPlaybackDialog(dialog, "CMidiMetronomeDialog", [&](TVQtDialog* pDialog) { step(&dialog, pDialog); });
    }

    midi_test::MidiEngineRecorder m_engine;
    MetronomeSettingsScope m_settings;
    CMidiPortTable m_table;
};

TEST_F(MidiMetronomeDialogTest, OpensOnTheEnabledPortsAndDrumNamesOfChannelTen)
{
    MetronomeShown shown;
    Run([&](CMidiMetronomeDialog* pDlg, TVQtDialog* pDialog) {
        shown = ReadMetronome(pDialog);
        pDlg->OnCancel();
    });
    // Only enabled ports are listed, and the word Soundfont is left off their names.
    EXPECT_EQ(shown.ports, (std::vector<QString>{"A", "B"}));
    EXPECT_EQ(shown.strPort, "A");
    // Channels are stored from 0 and shown from 1, so this is the stored channel 9.
    EXPECT_EQ(shown.strChannel, "10");
    EXPECT_EQ(shown.strPrimaryKey, "Closed Hi Hat");
    EXPECT_EQ(shown.strSecondaryKey, "Closed Hi Hat");
    EXPECT_EQ(shown.strPrimaryVolume, "120");
    EXPECT_EQ(shown.strSecondaryVolume, "90");
    EXPECT_EQ(shown.strLeadIn, "2");
    EXPECT_TRUE(shown.bMetronome);
    EXPECT_FALSE(shown.bSynchro);
}

// A channel that is no percussion channel lists note names, 127 down to 0,
// and keeps the stored key; OK writes what the form shows.
TEST_F(MidiMetronomeDialogTest, AMelodyChannelListsNoteNamesAndOkWritesTheForm)
{
    // Stored before the dialog opens, as its controls are filled from the settings.
    SetPrimaryBeatPitch(60);
    const int nResult = Run([](CMidiMetronomeDialog* pDlg, TVQtDialog* pDialog) {
        // Row 0 is channel 1, which is not for percussion; choosing it fills both key lists again
        // with note names.
        FormItem<QComboBox>(pDialog, "comboBoxMIDIChannel")->setCurrentIndex(0);
        auto* pPrimary = FormItem<QComboBox>(pDialog, "comboBoxPrimaryPitch");
        auto* pSecondary = FormItem<QComboBox>(pDialog, "comboBoxSecondaryPitch");
        // The number in a name is the key divided by 12: 60 is 5 * 12 + 0, hence C-5, and the
        // secondary key 42 is 3 * 12 + 6, hence F#-3.
        EXPECT_EQ(pPrimary->currentText(), "C-5");
        EXPECT_EQ(pSecondary->currentText(), "F#-3");
        EXPECT_EQ(pSecondary->count(), 128);
        // The list runs downwards, so key k stands in row 127 - k. Key 34 is 2 * 12 + 10, which
        // reads A#-2.
        EXPECT_EQ(pSecondary->itemText(127 - 34), "A#-2");
        pSecondary->setCurrentIndex(127 - 40);
        // Row 1 is port B, which is entry 2 of the port table; the stored port is the table's
        // index and not the row.
        FormItem<QComboBox>(pDialog, "comboBoxMIDIPort")->setCurrentIndex(1);
        FormItem<TVQtSpinBox>(pDialog, "spinBoxPrimaryVolume")->GetLineEdit()->setText("100");
        pDlg->OnOK();
    });
    ASSERT_EQ(nResult, IDOK);
    EXPECT_EQ(GetMetronomeChannel(), 0);
    EXPECT_EQ(GetPrimaryBeatPitch(), 60);
    EXPECT_EQ(GetSecondaryBeatPitch(), 40);
    EXPECT_EQ(GetMetronomePort(), 2);
    EXPECT_EQ(GetPrimaryBeatVolume(), 100);
}

// Drum names cover keys 35 to 81; the keys around them are numbered.
TEST_F(MidiMetronomeDialogTest, PercussionKeysOutsideTheDrumTableAreNumbered)
{
    Run([](CMidiMetronomeDialog* pDlg, TVQtDialog* pDialog) {
        auto* pPrimary = FormItem<QComboBox>(pDialog, "comboBoxPrimaryPitch");
        // A numbered label shows the key plus one: key 34 reads 35 and key 82 reads 83. The item's
        // data holds the real key, so code that needs the key must use the data and not the label.
        EXPECT_EQ(pPrimary->itemText(127 - 34), " - 35 - ");
        EXPECT_EQ(pPrimary->itemText(127 - 82), " - 83 - ");
        EXPECT_EQ(pPrimary->itemData(127 - 42).toInt(), 42);
        pDlg->OnCancel();
    });
}

// Step and Metronome never both stay checked; a lead-in other than 0
// clears Synchro; with Synchro stored the lead-in reads 0.
TEST_F(MidiMetronomeDialogTest, StepMetronomeSynchroAndLeadInExcludeEachOther)
{
    Run([](CMidiMetronomeDialog* pDlg, TVQtDialog* pDialog) {
        FormItem<QCheckBox>(pDialog, "checkBoxStep")->click();
        EXPECT_FALSE(ReadMetronome(pDialog).bMetronome);
        EXPECT_TRUE(ReadMetronome(pDialog).bStep);
        FormItem<QCheckBox>(pDialog, "checkBoxMetronome")->click();
        EXPECT_TRUE(ReadMetronome(pDialog).bMetronome);
        EXPECT_FALSE(ReadMetronome(pDialog).bStep);
        // Checking Step once more clears Metronome again, which is why the metronome is stored as
        // off after OK.
        FormItem<QCheckBox>(pDialog, "checkBoxStep")->click();
        FormItem<QCheckBox>(pDialog, "checkBoxSynchro")->click();
        EXPECT_TRUE(ReadMetronome(pDialog).bSynchro);
        // Any lead-in but 0 would do; 3 also differs from the default of 2, so the value read
        // after OK must come from the form.
        FormItem<TVQtSpinBox>(pDialog, "spinBoxLeadInMeas")->setValue(3);
        EXPECT_FALSE(ReadMetronome(pDialog).bSynchro);
        pDlg->OnOK();
    });
    EXPECT_FALSE(IsMetronomeOn());
    EXPECT_FALSE(IsSynchroStartOn());
    EXPECT_EQ(GetLeadInMeasures(0), 3);

    SetSynchroStartOn(true);
    QString strLeadIn;
    Run([&](CMidiMetronomeDialog* pDlg, TVQtDialog* pDialog) {
        strLeadIn = ReadMetronome(pDialog).strLeadIn;
        pDlg->OnOK();
    });
    EXPECT_EQ(strLeadIn, "0");
    // With Synchro off again the count still reads 0, so the second OK has replaced the 3 that the
    // first run stored.
    SetSynchroStartOn(false);
    EXPECT_EQ(GetLeadInMeasures(0), 0);
}

// A lead-in that does not read keeps the dialog open and writes nothing,
// not even the values read before it.
TEST_F(MidiMetronomeDialogTest, ARefusedLeadInWritesNothing)
{
    std::vector<QString> messages;
    const MessageBoxHook previous = GetMessageBoxHook();
    // The message is recorded and answered at once, so no box waits for a user.
    SetMessageBoxHook([&](QMessageBox& box) {
        messages.push_back(box.text());
        return int(QMessageBox::Ok);
    });
    bool bStayedOpen = false;
    const int nResult = Run([&](CMidiMetronomeDialog* pDlg, TVQtDialog* pDialog) {
        // Changes a second value on the form, to show below that the refusal keeps it from being
        // stored as well.
        FormItem<QCheckBox>(pDialog, "checkBoxMetronome")->click();
        // The edit the exchange reads, left with a text that is no number.
        QLineEdit* pLeadIn = FormItem<TVQtSpinBox>(pDialog, "spinBoxLeadInMeas")->GetLineEdit();
        // While the signals are blocked the edit tells nobody about its new text, so "x" is still
        // there when OK reads it.
        const QSignalBlocker blocker(pLeadIn);
        pLeadIn->setText("x");
        pDlg->OnOK();
        // Noted before the Cancel below, which ends the dialog and would hide whether OK had left
        // it open.
        bStayedOpen = pDialog->isVisible() && !pDialog->HasEnded();
        pDlg->OnCancel();
    });
    // The hook refers to the local list of messages, so it must be replaced before the test
    // returns.
    SetMessageBoxHook(previous);
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_TRUE(bStayedOpen);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(IsMetronomeOn());
    EXPECT_EQ(GetLeadInMeasures(0), 2);
}

// A stored port that is not enabled and keys outside 0 to 127 index
// nothing: the first enabled port and the nearest keys are shown and
// written.
TEST_F(MidiMetronomeDialogTest, StoredValuesOutOfRangeFallBackToValidChoices)
{
    // None of these fits: no port 17 is enabled, keys end at 127 and start at 0, and there is no
    // channel 40. OK is pressed with nothing changed, so the stored results are the dialog's own
    // replacements: 200 becomes 127, -5 becomes 0, and the channel becomes 9.
    SetMetronomePort(17);
    SetPrimaryBeatPitch(200);
    SetSecondaryBeatPitch(-5);
    SetMetronomeChannel(40);
    MetronomeShown shown;
    Run([&](CMidiMetronomeDialog* pDlg, TVQtDialog* pDialog) {
        shown = ReadMetronome(pDialog);
        pDlg->OnOK();
    });
    EXPECT_EQ(shown.strPort, "A");
    EXPECT_EQ(shown.strChannel, "10");
    // The first enabled port is entry 1 of the table, after the mapper.
    EXPECT_EQ(GetMetronomePort(), 1);
    EXPECT_EQ(GetMetronomeChannel(), 9);
    EXPECT_EQ(GetPrimaryBeatPitch(), 127);
    EXPECT_EQ(GetSecondaryBeatPitch(), 0);
}

} // namespace
} // namespace tv
