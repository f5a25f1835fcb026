// "File Settings": the first bar's values shown, the checked tempo edit,
// and what OK refuses or keeps.

#include "MidiDialogTestSupport.h"
#include "MidiEditorTestSupport.h"
#include "MIDI/Editor/MidiFileDialog.h"
#include "MIDI/Editor/MidiViewHelpers.h"
#include "MIDI/MidiSystem.h"
#include "Resources/ResourceIds.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using midieditortest::LeaveEdit;
using midieditortest::PressOk;
using midieditortest::RecordedBeeps;
using midieditortest::ScrollState;
using midieditortest::TwoPartDocument;
using midieditortest::TypeInto;

TEST(MidiFileSettingsDialog, ATempoOfZeroIsShownUntilTheEditIsLeft)
{
    TwoPartDocument doc;
    CMidiFileDialog dlg(doc.Part(), nullptr);
    // Set before the dialog runs, because the form takes its first values from the members.
    dlg.m_nTempo = 0;   // as without a tempo
    RunModalDialog(dlg, "CMidiFileDialog", [&](TVQtDialog* pForm) {
        auto* pTempo = FormWidget<QLineEdit>(pForm, "lineEdit");
        auto* pBar = FormWidget<QScrollBar>(pForm, "scrollBar");
        EXPECT_EQ(pTempo->text(), "0");
        // The bar's range starts at 20, so it rests on that minimum while the edit still shows the
        // 0 it was given.
        EXPECT_EQ(ScrollState(pBar), "20..300@20");
        LeaveEdit(pTempo);
        // Leaving the edit raises 0 to 1, and the bar's minimum drops from 20 to 1 so that the bar
        // can stand on the same tempo.
        EXPECT_EQ(pTempo->text(), "1");
        EXPECT_EQ(ScrollState(pBar), "1..300@1");
        pForm->GetOwner()->EndDialog(IDCANCEL);
    });
}

TEST(MidiFileSettingsDialog, OpensWithTheFirstBarAndTakesTheListsChoiceOnOk)
{
    TwoPartDocument doc;
    CMidiSystem* pBar = doc.Part()->GetFirstSystem();
    // The document is built in 4/4, so 6/8 on the form can only have come from this bar. In the
    // key signature below, -2 is read as two flats and 1 as minor.
    pBar->SetMeter(nullptr, 6, 8);
    pBar->ChangeKeySignature(nullptr, -2, 1);
    CMidiFileDialog dlg(doc.Part(), nullptr);
    RecordedBeeps beeps;
    const int nResult = RunModalDialog(dlg, "CMidiFileDialog", [&](TVQtDialog* pForm) {
        auto* pNumerator = FormWidget<QComboBox>(pForm, "comboBoxTimeSignNum");
        auto* pDenominator = FormWidget<QComboBox>(pForm, "comboBoxTimeSignDen");
        auto* pTempo = FormWidget<QLineEdit>(pForm, "lineEdit");
        auto* pBar = FormWidget<QScrollBar>(pForm, "scrollBar");
        EXPECT_EQ(pNumerator->currentText(), "6");
        EXPECT_EQ(pDenominator->currentText(), "8");
        EXPECT_EQ(FormWidget<QComboBox>(pForm, "comboBoxKeySign")->currentText(), "2 flats");
        EXPECT_TRUE(FormWidget<QAbstractButton>(pForm, "radioButtonMinor")->isChecked());
        EXPECT_EQ(FormWidget<QComboBox>(pForm, "comboBoxTimeBase")->currentText(), "120");
        EXPECT_EQ(FormWidget<QComboBox>(pForm, "comboBoxIdSystem")->count(), 7);
        EXPECT_EQ(pTempo->text(), "100");
        // The key is refused as it is typed: the edit stays empty and one beep is recorded,
        // without waiting for the edit to be left.
        TypeInto(pTempo, "0");
        EXPECT_EQ(pTempo->text(), "");
        EXPECT_EQ(beeps.types, std::vector<UINT>{0x10u});
        // 400 lies above the bar's usual maximum of 300. On leaving the edit the tempo is kept and
        // the maximum grows to 400, in the same way as the minimum drops for a tempo below 20.
        TypeInto(pTempo, "400");
        LeaveEdit(pTempo);
        EXPECT_EQ(ScrollState(pBar), "20..400@400");
        // Row 2 stands for different values in the two lists: 3 among the numerators and 4 among
        // the denominators, which makes 3/4.
        pNumerator->setCurrentIndex(2);
        pDenominator->setCurrentIndex(2);
        PressOk(pForm);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.GetNumerator(), 3);
    EXPECT_EQ(dlg.GetDenominator(), 4);
    // Key and mode were not touched on the form, so OK must hand back what the bar held.
    EXPECT_EQ(dlg.GetKeySignature(), -2);
    EXPECT_EQ(dlg.GetMode(), 1);
    EXPECT_EQ(dlg.GetTempo(), 400);
}

TEST(MidiFileSettingsDialog, OkRefusesATimeBaseNoFileCanHold)
{
    TwoPartDocument doc;
    // One text for each way to fail: no number, zero, a negative number, and one above 32767.
    for (const char* pszTyped : {"abc", "0", "-96", "40000"}) {
        SCOPED_TRACE(pszTyped);
        CMidiFileDialog dlg(doc.Part(), nullptr);
        test::CapturedMessageBoxes boxes;
        RunModalDialog(dlg, "CMidiFileDialog", [&](TVQtDialog* pForm) {
            auto* pDivision = FormWidget<QComboBox>(pForm, "comboBoxTimeBase");
            pDivision->setEditText(pszTyped);
            PressOk(pForm);
            // The refused OK must leave the dialog running, since the same form is then corrected
            // to 96 and accepted.
            EXPECT_FALSE(pForm->HasEnded());
            pDivision->setEditText("96");
            PressOk(pForm);
            EXPECT_TRUE(pForm->HasEnded());
        });
        // Two presses of OK give one message: the refused text is reported, the accepted 96 is
        // not. This is asserted, so that the element below exists when it is read.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "Please enter an integer between 1 and 32767.");
        EXPECT_EQ(dlg.GetDivision(), 96);
    }
}

TEST(MidiFileSettingsDialog, AFirstBarMeterTheListsLackIsKeptByOk)
{
    TwoPartDocument doc;
    CMidiSystem* pBar = doc.Part()->GetFirstSystem();
    // The numerator list has no 33, so its combo box opens with no row selected, while 8 is found
    // among the denominators.
    pBar->SetMeter(nullptr, 33, 8);
    DriveModalDialog(
        "CMidiFileDialog",
        [&] {
            // This call creates and runs the dialog itself, so the test has no dialog object and
            // reaches the form by its name.
            EditMidiFileSettings(doc.Part(), nullptr);
            return 0;
        },
        [](TVQtDialog* pForm) {
            EXPECT_EQ(FormWidget<QComboBox>(pForm, "comboBoxTimeSignNum")->currentIndex(), -1);
            EXPECT_EQ(FormWidget<QComboBox>(pForm, "comboBoxTimeSignDen")->currentText(), "8");
            PressOk(pForm);
        });
    // With no row selected there is no numerator to take from the list, and OK must keep the 33
    // instead of writing a value made from row -1.
    EXPECT_EQ(pBar->GetNumerator(), 33);
    EXPECT_EQ(pBar->GetDenominator(), 8);
    // OK leaves one undo step even though the meter stays as it was.
    EXPECT_EQ(doc.history.GetUndoCount(), 1u);
}

} // namespace
} // namespace tv
