// "Velocity and Duration": the checked percentage edits with their scroll
// bars, OK's bounds, and the scaling of the marked notes.

#include "MidiDialogTestSupport.h"
#include "MidiEditorTestSupport.h"
#include "MIDI/Editor/MidiVelocityDurationDialog.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>

namespace tv {
namespace {

using midieditortest::LeaveEdit;
using midieditortest::PressOk;
using midieditortest::RecordedBeeps;
using midieditortest::ScrollState;
using midieditortest::TwoPartDocument;
using midieditortest::TypeInto;

// Takes both percentages through typing, leaving, scrolling and OK. A percentage is at least 1,
// although the scroll bars start at 0, so the handlers have to lift a 0 to 1.
TEST(MidiVelocityDurationDialog, PercentagesAreCheckedWhileTypingAndShownInTheirScrollBars)
{
    CMidiVelocityDurationDialog dlg(nullptr);
    RecordedBeeps beeps;
    const int nResult = RunModalDialog(dlg, "CMidiVelocityDurationDialog", [&](TVQtDialog* pForm) {
        auto* pVelocity = FormWidget<QLineEdit>(pForm, "editVelocity");
        auto* pDuration = FormWidget<QLineEdit>(pForm, "editDuration");
        auto* pVelocityBar = FormWidget<QScrollBar>(pForm, "scrollVelocity");
        auto* pDurationBar = FormWidget<QScrollBar>(pForm, "scrollDuration");
        EXPECT_EQ(pVelocity->text(), "100");
        EXPECT_EQ(ScrollState(pVelocityBar), "0..200@100");
        // "0" and "000" are taken back with the error beep.
        TypeInto(pVelocity, "0");
        TypeInto(pDuration, "000");
        EXPECT_EQ(pVelocity->text(), "");
        EXPECT_EQ(pDuration->text(), "");
        // One beep for "0" and three for "000": each refused key beeps by itself, in either edit.
        EXPECT_EQ(beeps.types, std::vector<UINT>(4, 0x10u));
        // A typed 350 widens the range on leaving.
        TypeInto(pVelocity, "350");
        LeaveEdit(pVelocity);
        EXPECT_EQ(dlg.GetVelocityPercent(), 350u);
        EXPECT_EQ(ScrollState(pVelocityBar), "0..350@350");
        // The thumb at 0, or a page left from 5, stores and shows 1.
        CWnd* pDurationWnd = dlg.GetDlgItem(CMidiVelocityDurationDialog::IDC_DURATION_SCROLL);
        // 0 is a legal thumb position but not a legal percentage, so both the stored value and the
        // edit become 1.
        dlg.OnHScroll(SB_THUMBTRACK, 0, pDurationWnd);
        EXPECT_EQ(dlg.GetDurationPercent(), 1u);
        EXPECT_EQ(pDuration->text(), "1");
        dlg.OnHScroll(SB_THUMBTRACK, 5, pDurationWnd);
        // A page back from 5 would pass below 1 and is held there.
        dlg.OnHScroll(SB_PAGEUP, 0, pDurationWnd);
        EXPECT_EQ(dlg.GetDurationPercent(), 1u);
        EXPECT_EQ(ScrollState(pDurationBar), "0..200@1");
        TypeInto(pDuration, "50");
        // The test does not leave the edit after typing 50, yet 50 must be stored: OK takes in the
        // text as it stands.
        PressOk(pForm);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(dlg.GetVelocityPercent(), 350u);
    EXPECT_EQ(dlg.GetDurationPercent(), 50u);
}

// Each refused value must give one message and leave the dialog open, so that a corrected value
// can follow in the same form.
TEST(MidiVelocityDurationDialog, OkRefusesAnEmptyOrBoundlessPercentageAndStaysOpen)
{
    // An empty edit reads as 0.
    for (const char* pszTyped : {"", "4294967295", "10001"}) {
        SCOPED_TRACE(pszTyped);
        CMidiVelocityDurationDialog dlg(nullptr);
        // Set up before the dialog runs, so the message text is collected for the checks below.
        test::CapturedMessageBoxes boxes;
        RunModalDialog(dlg, "CMidiVelocityDurationDialog", [&](TVQtDialog* pForm) {
            auto* pDuration = FormWidget<QLineEdit>(pForm, "editDuration");
            TypeInto(pDuration, pszTyped);
            PressOk(pForm);
            EXPECT_FALSE(pForm->HasEnded());
            // 10000 is the upper bound itself and must be accepted.
            TypeInto(pDuration, "10000");
            PressOk(pForm);
            EXPECT_TRUE(pForm->HasEnded());
        });
        // Exactly one message: the first OK gave it, the second passed without one.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "Please enter an integer between 1 and 10000.");
        EXPECT_EQ(dlg.GetDurationPercent(), 10000u);
    }
}

// Calls the scaling directly, without a dialog.
TEST(MidiVelocityDurationDialog, ScalingRoundsClampsAndKeepsAtLeastOneTick)
{
    struct Case {
        int nVelocity;
        int nLength;
        double dVelocity;
        double dDuration;
        int nExpectedVelocity;
        int nExpectedLength;
    };
    // 100 x 1.5 = 150 is cut to 127. 40 x 0.01 = 0.4 rounds to velocity 0, which is allowed, while
    // 30 x 0.01 = 0.3 is lifted to a length of 1 tick. 50.5 and 30.5 become 51 and 31.
    const Case cases[] = {
        {100, 60, 1.5, 1.0, 127, 60},
        {40, 60, 0.01, 1.0, 0, 60},
        {100, 30, 1.0, 0.01, 100, 1},
        {101, 61, 0.5, 0.5, 51, 31},   // halves round up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nVelocity) + " " + std::to_string(c.nLength));
        TwoPartDocument doc;
        CMidiNote* pNote = doc.AddNote(doc.Track(), 1200, 67, c.nLength);
        pNote->ChangeVelocity(nullptr, c.nVelocity);
        // The scaling works on marked notes, so an unmarked one would keep its values and fail the
        // checks.
        pNote->Mark();
        // The operation stays open around the call, because the changes are recorded through the
        // manager passed in.
        doc.manager.BeginOperation(IDS_CHANGE_VELOCITIES_DURATIONS);
        EXPECT_TRUE(CMidiVelocityDurationDialog::ScaleVelocitiesDurations(&doc.manager, doc.Part(), c.dVelocity,
                                                                          c.dDuration));
        doc.manager.EndOperation();
        EXPECT_EQ(pNote->GetVelocity(), c.nExpectedVelocity);
        EXPECT_EQ(pNote->GetTotalDuration(CMidiTrackEvent::timePlayed), c.nExpectedLength);
    }
}

} // namespace
} // namespace tv
