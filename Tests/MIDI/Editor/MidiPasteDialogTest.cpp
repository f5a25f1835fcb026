// "Paste Special": the start time snapped against the proposed tick, the
// repetitions' arrows and bounds, and the track controls of a one-track
// view.

#include "../../Score/ScorePageTestSupport.h"
#include "MidiDialogTestSupport.h"
#include "MidiEditorTestSupport.h"
#include "MIDI/Editor/MidiPasteDialog.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using midieditortest::AttachedMidiView;
using midieditortest::LeaveEdit;
using midieditortest::PressOk;
using midieditortest::RecordedBeeps;
using midieditortest::TwoPartDocument;
using midieditortest::TypeInto;

// Times shown as plain ticks while it lives.
class PasteTicksDisplay {
public:
    PasteTicksDisplay() { m_settings.SetInternalInt(PROPERTY_MIDI_TIME_FORMAT, 1); }

private:
    page_test::SettingsScope m_settings;
};

TEST(MidiPasteDialog, TheStartTimeSnapsToTheGridOrTheNearerProposedTick)
{
    // Must come before the dialog: the checks below compare the edit's text with a bare tick
    // number such as "120".
    PasteTicksDisplay ticks;
    TwoPartDocument doc;
    doc.midi.SetSnap(CMidi::snapQuarter);   // 120 ticks
    AttachedMidiView attached(doc);
    struct Case {
        const char* pszTyped;
        int nStart;
    };
    // The proposed tick 50 is nearer than grid point 0; an exact half
    // rounds down.
    const Case cases[] = {{"60", 50}, {"170", 120}, {"180", 120}, {"181", 240}};
    CMidiPasteDialog dlg(doc.Part(), &attached.view);
    dlg.SetInitialTick(50);
    RecordedBeeps beeps;
    RunModalDialog(dlg, "CMidiPasteDialog", [&](TVQtDialog* pForm) {
        auto* pEdit = FormWidget<QLineEdit>(pForm, "lineEditStartTime");
        EXPECT_EQ(pEdit->text(), "50");
        // Traced for grid 120 and proposed tick 50: 60 is 10 from 50 but 60 from both 0 and 120,
        // so 50 wins. 170 is 50 from 120 and 70 from 240. 180 is 60 from either grid point and
        // goes down; 181 is 59 from 240 and goes up.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pszTyped);
            TypeInto(pEdit, c.pszTyped);
            // The snapped value is checked after the field is left, and it must show in both
            // places: the tick the dialog holds and the text written back over the typed one.
            LeaveEdit(pEdit);
            EXPECT_EQ(dlg.GetStartTick(), c.nStart);
            EXPECT_EQ(pEdit->text(), QString::number(c.nStart));
        }
        // The down arrow steps by the grid and stops at tick 0.
        for (const int nExpected : {120, 0, 0}) {
            // The last typed case left the start at 240, so the first step gives 120, the second
            // 0, and the third has nowhere to go.
            dlg.OnVScroll(SB_LINEDOWN, 0, dlg.GetDlgItem(CMidiPasteDialog::IDC_START_TIME_ARROWS));
            EXPECT_EQ(dlg.GetStartTick(), nExpected);
        }
        dlg.OnVScroll(SB_LINEUP, 0, dlg.GetDlgItem(CMidiPasteDialog::IDC_START_TIME_ARROWS));
        EXPECT_EQ(dlg.GetStartTick(), 120);
        // Text that names no time is taken back.
        TypeInto(pEdit, "x");
        // The list covers the whole dialog run, so one entry also proves that the valid entries
        // and the arrow stopped at tick 0 made no beep. The edit is not left here: the bad text is
        // refused while it is typed.
        EXPECT_EQ(beeps.types, std::vector<UINT>{0x10u});
        EXPECT_EQ(dlg.GetStartTick(), 120);
        // The callback has to end the modal dialog itself. Cancel will do, since the checks read
        // the dialog's values while it is still open.
        pForm->GetOwner()->EndDialog(IDCANCEL);
    });
}

TEST(MidiPasteDialog, RepetitionsStayBetweenOneAndAHundred)
{
    TwoPartDocument doc;
    // No view is passed: the repetitions can be set without one.
    CMidiPasteDialog dlg(doc.Part(), nullptr);
    RecordedBeeps beeps;
    test::CapturedMessageBoxes boxes;
    const int nResult = RunModalDialog(dlg, "CMidiPasteDialog", [&](TVQtDialog* pForm) {
        auto* pEdit = FormWidget<QLineEdit>(pForm, "lineEditRepetitions");
        CWnd* pArrows = dlg.GetDlgItem(CMidiPasteDialog::IDC_REPETITIONS_ARROWS);
        EXPECT_EQ(pEdit->text(), "1");
        TypeInto(pEdit, "0");
        // A zero is refused at once, with a beep and an emptied field rather than a message box.
        // The next arrow step therefore starts from no number at all and lands on the lower bound,
        // 1.
        EXPECT_EQ(pEdit->text(), "");
        EXPECT_EQ(beeps.types.size(), 1u);
        dlg.OnVScroll(SB_LINEDOWN, 0, pArrows);
        EXPECT_EQ(pEdit->text(), "1");
        TypeInto(pEdit, "500");
        // Typing 500 is let through, because only the arrows and OK apply the upper bound. One
        // step up gives 100, not 501, and another step changes nothing.
        dlg.OnVScroll(SB_LINEUP, 0, pArrows);
        EXPECT_EQ(pEdit->text(), "100");
        dlg.OnVScroll(SB_LINEUP, 0, pArrows);
        EXPECT_EQ(pEdit->text(), "100");
        // Typed past the arrows' bound, OK refuses it.
        TypeInto(pEdit, "4294967295");
        // The typed number is the largest unsigned 32-bit value. Read as a signed int it would be
        // -1, and adding one to it would wrap to 0, so the bound has to be checked on the value as
        // it stands.
        PressOk(pForm);
        EXPECT_FALSE(pForm->HasEnded());
        TypeInto(pEdit, "3");
        PressOk(pForm);
    });
    EXPECT_EQ(nResult, IDOK);
    // One box for the whole run: it comes from the refused OK. The typed 0 only beeped, and the
    // final 3 passed.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Please enter an integer between 1 and 100.");
    EXPECT_EQ(dlg.GetRepetitions(), 3u);
}

TEST(MidiPasteDialog, TheTrackControlsFollowTheViewKind)
{
    TwoPartDocument doc;
    // A per-track view: its track, "All to track:", the controls disabled.
    CMidiPasteDialog oneTrack(doc.Part(), nullptr);
    oneTrack.SetTrack(doc.Track());
    oneTrack.SetTrackChoice(CMidiPasteDialog::choiceAllToTrack);
    // Disabling is separate from choosing: the preset track and choice still show in the form and
    // are read back after OK.
    oneTrack.SetTrackControlsEnabled(FALSE);
    RunModalDialog(oneTrack, "CMidiPasteDialog", [](TVQtDialog* pForm) {
        auto* pTracks = FormWidget<QComboBox>(pForm, "comboBoxTrack");
        EXPECT_EQ(pTracks->count(), 2);
        EXPECT_EQ(pTracks->currentIndex(), 1);
        EXPECT_FALSE(pTracks->isEnabled());
        EXPECT_FALSE(FormWidget<QAbstractButton>(pForm, "radioButtonStartFrom")->isEnabled());
        // Of the two radio buttons, only the one not chosen is disabled. The replace mode chosen
        // below is no track control and still takes effect.
        EXPECT_TRUE(FormWidget<QAbstractButton>(pForm, "radioButtonAllToTrack")->isEnabled());
        EXPECT_TRUE(FormWidget<QAbstractButton>(pForm, "radioButtonAllToTrack")->isChecked());
        FormWidget<QAbstractButton>(pForm, "radioButtonReplace")->setChecked(true);
        PressOk(pForm);
    });
    EXPECT_EQ(oneTrack.GetTrack(), doc.Track());
    EXPECT_EQ(oneTrack.GetTrackChoice(), CMidiPasteDialog::choiceAllToTrack);
    EXPECT_EQ(oneTrack.GetMode(), CMidiPasteDialog::modeReplace);

    // Nothing preset: no entry chosen, and OK gives no track.
    CMidiPasteDialog bare(doc.Part(), nullptr);
    RunModalDialog(bare, "CMidiPasteDialog", [](TVQtDialog* pForm) {
        EXPECT_EQ(FormWidget<QComboBox>(pForm, "comboBoxTrack")->currentIndex(), -1);
        FormWidget<QAbstractButton>(pForm, "radioButtonAllToTrack")->click();
        PressOk(pForm);
    });
    // The choice "All to track:" can come back with a null track, so whoever uses the result has
    // to allow for that pair.
    EXPECT_EQ(bare.GetTrack(), nullptr);
    EXPECT_EQ(bare.GetTrackChoice(), CMidiPasteDialog::choiceAllToTrack);
}

} // namespace
} // namespace tv
