// "Measure Properties": the bar's values shown, the checked tempo edit and
// its scroll bar, and OK applied in one step.

#include "MidiDialogTestSupport.h"
#include "MidiEditorTestSupport.h"
#include "MIDI/Editor/MidiDialogForm.h"
#include "MIDI/Editor/MidiSystemDialog.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "Resources/ResourceIds.h"
#include "Undo/Operation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tv {
namespace {

using midieditortest::LeaveEdit;
using midieditortest::PressOk;
using midieditortest::RecordedBeeps;
using midieditortest::ScrollState;
using midieditortest::TwoPartDocument;
using midieditortest::TypeInto;

// Runs the dialog for the bar; the step works on the shown form.
int RunSystemDialog(CMidiSystemDialog& dlg, const std::function<void(TVQtDialog*)>& step)
{
    // The caller builds the dialog, so it can call the dialog's own methods, such as GetTempo and
    // OnHScroll, while the form is up. The step has to end the form.
    return RunModalDialog(dlg, "CMidiSystemDialog", step);
}

// Tests the whole command, not just the form: EditBar makes its own dialog and blocks until it
// ends. It is therefore passed as a callable for the driver to start while the step works on the
// form, and its return value comes back to the test.
int RunEditBar(CMidiSystem* pBar, CMidiMeasure* pRowMeasure, CMidiPart* pPart,
               const std::function<void(TVQtDialog*)>& step)
{
    return DriveModalDialog(
        "CMidiSystemDialog", [&] { return CMidiSystemDialog::EditBar(pBar, pRowMeasure, pPart, nullptr); }, step);
}

// Gives four bars different values and checks what the dialog shows for each. A bar without its
// own change shows what is in force from earlier bars.
TEST(MidiMeasurePropertiesDialog, OpensWithTheBarsMeterKeyModeAndTempoInForce)
{
    TwoPartDocument doc;   // a first tempo of 100 a minute, no tempo event
    CMidiSystem* pFirst = doc.Part()->GetFirstSystem();
    CMidiSystem* pSecond = pFirst->GetNext();
    CMidiSystem* pThird = pSecond->GetNext();
    CMidiSystem* pFourth = pThird->GetNext();
    // The change carries on into the bars after it, which is why the third and fourth bars are
    // expected to show 6/8 as well.
    pSecond->SetMeter(nullptr, 6, 8);
    // -2 stands for two flats and mode 1 for minor; like the meter, the key holds for the
    // following bars.
    pSecond->ChangeKeySignature(nullptr, -2, 1);
    // Each bar's own tempo event.
    CMidiTempo::Insert(nullptr, pSecond->GetFirstMeasure(), 0, 500000);     // 120 a minute
    // Tempos are stored as microseconds per quarter, so the displayed number is 60,000,000 /
    // 150,000 = 400.
    CMidiTempo::Insert(nullptr, pThird->GetFirstMeasure(), 0, 150000);      // 400 a minute
    // 60,000,000 / 70,000,000 is about 0.86, which the dialog shows as 1.
    CMidiTempo::Insert(nullptr, pFourth->GetFirstMeasure(), 0, 70000000);   // below one a minute
    // pszScroll holds the scroll bar's state as least..greatest@position, so "20..400@400" is a
    // range from 20 to 400 with the thumb at its end.
    struct Case {
        const char* pszName;
        CMidiSystem* pBar;
        const char *pszNumerator, *pszDenominator, *pszKey;
        bool bMinor;
        const char* pszTempo;
        const char* pszScroll;
    };
    // The usual range is 20 to 300. 400 raises the upper limit and 1 lowers the lower one, while
    // the opposite limit stays where it was.
    const Case cases[] = {
        {"no tempo event yet: the first tempo", pFirst, "4", "4", "No Key Signature", false, "100", "20..300@100"},
        {"6/8 in two flats minor", pSecond, "6", "8", "2 flats", true, "120", "20..300@120"},
        // A tempo outside the bar's range widens it.
        {"a tempo of 400", pThird, "6", "8", "2 flats", true, "400", "20..400@400"},
        {"a tempo below 1", pFourth, "6", "8", "2 flats", true, "1", "1..300@1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // A new dialog for each bar, so a range widened for one tempo cannot carry over into the
        // next case.
        CMidiSystemDialog dlg(c.pBar, nullptr);
        RunSystemDialog(dlg, [&](TVQtDialog* pForm) {
            EXPECT_EQ(FormWidget<QComboBox>(pForm, "comboBoxTimeSignNum")->currentText(), c.pszNumerator);
            EXPECT_EQ(FormWidget<QComboBox>(pForm, "comboBoxTimeSignDen")->currentText(), c.pszDenominator);
            EXPECT_EQ(FormWidget<QComboBox>(pForm, "comboBoxKeySign")->currentText(), c.pszKey);
            EXPECT_EQ(FormWidget<QAbstractButton>(pForm, "radioButtonMinor")->isChecked(), c.bMinor);
            EXPECT_EQ(FormWidget<QLineEdit>(pForm, "lineEdit")->text(), c.pszTempo);
            EXPECT_EQ(ScrollState(FormWidget<QScrollBar>(pForm, "scrollBar")), c.pszScroll);
            // Cancelled, so no case changes the model that the following ones read.
            pForm->GetOwner()->EndDialog(IDCANCEL);
        });
    }
}

// The tempo edit works in two stages. Each key is checked as it comes, and a refused one beeps and
// empties the edit. On leaving, the number is read, stored, written back and shown in the scroll
// bar.
TEST(MidiMeasurePropertiesDialog, TheTempoEditRefusesWhatDoesNotReadAndTakesTheLeadingNumberOnLeaving)
{
    TwoPartDocument doc;
    doc.midi.EnsureFirstTempo();
    CMidiSystemDialog dlg(doc.Part()->GetFirstSystem(), nullptr);
    RecordedBeeps beeps;
    RunSystemDialog(dlg, [&](TVQtDialog* pForm) {
        auto* pEdit = FormWidget<QLineEdit>(pForm, "lineEdit");
        auto* pBar = FormWidget<QScrollBar>(pForm, "scrollBar");
        // The beep count runs on across the rows: "0" gives 1, the two keys of "00" bring it to 3,
        // the "a" of "12a" to 4, and "120" adds none.
        struct Typed {
            const char* pszText;
            const char* pszShown;   // after the typing
            size_t nBeeps;          // in all so far
        };
        // The edit's own undo takes back the whole typing run.
        const Typed typed[] = {{"0", "", 1}, {"00", "", 3}, {"12a", "", 4}, {"120", "120", 4}};
        for (const Typed& t : typed) {
            SCOPED_TRACE(t.pszText);
            TypeInto(pEdit, t.pszText);
            EXPECT_EQ(pEdit->text(), t.pszShown);
            EXPECT_EQ(beeps.types.size(), t.nBeeps);
        }
        // The first refusal already uses the error beep.
        EXPECT_EQ(beeps.types.front(), 0x10u);
        // The accepted text becomes the tempo here; the stored value is read after leaving, not
        // while typing.
        LeaveEdit(pEdit);
        EXPECT_EQ(dlg.GetTempo(), 120);
        // A text left with letters after the number takes the number.
        pEdit->setText("150bpm");
        // setText puts the text in without key presses, so the letters are there when the edit is
        // left. Leaving reads 150 from the front and rewrites the text without them.
        LeaveEdit(pEdit);
        EXPECT_EQ(dlg.GetTempo(), 150);
        EXPECT_EQ(pEdit->text(), "150");
        // Below the bar's range it widens it.
        TypeInto(pEdit, "7");
        // 7 lies under the usual 20, so it is not clamped: the lower limit moves down to 7 and the
        // upper one stays at 300.
        LeaveEdit(pEdit);
        EXPECT_EQ(ScrollState(pBar), "7..300@7");
        // An empty edit is refused on leaving and keeps the tempo.
        TypeInto(pEdit, "");
        LeaveEdit(pEdit);
        // An empty text holds no number, so the last tempo, 7, stands and is written back into the
        // edit.
        EXPECT_EQ(dlg.GetTempo(), 7);
        EXPECT_EQ(pEdit->text(), "7");
        pForm->GetOwner()->EndDialog(IDCANCEL);
    });
}

// Sends scroll codes straight to the handler and checks that tempo and edit text move together.
// The rows build on each other, so their order cannot be changed without new expected values.
TEST(MidiMeasurePropertiesDialog, TheScrollBarStepsTheTempoWithinItsRange)
{
    TwoPartDocument doc;
    doc.midi.EnsureFirstTempo();
    CMidiSystemDialog dlg(doc.Part()->GetFirstSystem(), nullptr);
    RunSystemDialog(dlg, [&](TVQtDialog* pForm) {
        // The handler takes the bar as a CWnd, so it is fetched by its control id and not as the
        // Qt widget the other checks use.
        CWnd* pBar = dlg.GetDlgItem(IDC_MIDI_TEMPO_SCROLL);
        ASSERT_NE(pBar, nullptr);
        struct Step {
            UINT nCode;
            UINT nPos;
            int nTempo;
        };
        // Starting at 100, a line is 1 and a page is 10. Dragging the thumb takes its position,
        // 42, as the tempo. Top and bottom go to 20 and 300, a line up at 20 stays at 20, and the
        // end of scrolling changes nothing. The position counts for the thumb code; the others
        // pass 0.
        const Step steps[] = {{SB_LINEDOWN, 0, 101}, {SB_LINEUP, 0, 100}, {SB_PAGEDOWN, 0, 110},
                              {SB_PAGEUP, 0, 100},   {SB_THUMBTRACK, 42, 42}, {SB_TOP, 0, 20},
                              {SB_LINEUP, 0, 20},    {SB_BOTTOM, 0, 300},   {SB_ENDSCROLL, 0, 300}};
        for (const Step& s : steps) {
            SCOPED_TRACE(s.nCode);
            dlg.OnHScroll(s.nCode, s.nPos, pBar);
            EXPECT_EQ(dlg.GetTempo(), s.nTempo);
            EXPECT_EQ(FormWidget<QLineEdit>(pForm, "lineEdit")->text(), QString::number(s.nTempo));
        }
        pForm->GetOwner()->EndDialog(IDCANCEL);
    });
}

// One OK changes meter, key and tempo. The values, the single undo step, the single view update
// and the full return on undo are checked, then that a cancel leaves the model alone.
TEST(MidiMeasurePropertiesDialog, OkAppliesMeterKeyAndTempoInOneStepThatUndoes)
{
    TwoPartDocument doc;
    CMidiSystem* pFirst = doc.Part()->GetFirstSystem();
    CMidiSystem* pSecond = pFirst->GetNext();
    // Gives the first bar a tempo event of 60,000,000 / 500,000 = 120, which is still in force in
    // the second bar and so appears in its dialog.
    pFirst->SetTempo(nullptr, 500000);
    // The search finds events before the tick it is given, so tick 1 is asked for to get the event
    // at tick 0.
    const auto* pEarlier = EventCast<CMidiTempo>(doc.midi.FindTempoAt(1));
    ASSERT_NE(pEarlier, nullptr);
    // Taken after the first tempo is set, so undoing the dialog's step must lead back to this
    // state.
    const std::string strBefore = midi_test::DumpModel(doc.midi);
    const int nResult = RunEditBar(pSecond, nullptr, doc.Part(), [](TVQtDialog* pForm) {
        EXPECT_EQ(FormWidget<QLineEdit>(pForm, "lineEdit")->text(), "120");
        FormWidget<QComboBox>(pForm, "comboBoxTimeSignNum")->setCurrentIndex(2);   // 3
        FormWidget<QComboBox>(pForm, "comboBoxTimeSignDen")->setCurrentIndex(2);   // 4
        // The key list counts from flats to sharps with no signature at index 7, so a key is at
        // index 7 + key: here 7 + 2 = 9.
        FormWidget<QComboBox>(pForm, "comboBoxKeySign")->setCurrentIndex(9);       // 2 sharps
        FormWidget<QAbstractButton>(pForm, "radioButtonMinor")->setChecked(true);
        TypeInto(FormWidget<QLineEdit>(pForm, "lineEdit"), "150");
        PressOk(pForm);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(pSecond->GetNumerator(), 3);
    EXPECT_EQ(pSecond->GetDenominator(), 4);
    const CMidiMetaKeySignature* pKey = pSecond->GetAnyKeySignature();
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetKey(), 2);
    EXPECT_EQ(pKey->GetMode(), 1);
    // The bar has no tempo event of its own: the earlier one changed.
    EXPECT_EQ(doc.midi.FindTempoAt(pSecond->GetStartTick() + 1), pEarlier);
    // 60,000,000 / 150 = 400,000 microseconds per quarter.
    EXPECT_EQ(pEarlier->GetMicrosecondsPerQuarter(), 400000);
    // The three changes must share one entry, so that a single undo takes them back together.
    ASSERT_EQ(doc.history.GetUndoCount(), 1u);
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_KEY_SIGNATURE);
    EXPECT_EQ(doc.nViewUpdates, 1);
    ASSERT_EQ(doc.history.Undo(), 1);
    // The dump covers the model as a whole, so a change that was made but not recorded would show
    // up here as a difference.
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strBefore);

    // Cancel applies nothing.
    EXPECT_EQ(RunEditBar(pSecond, nullptr, doc.Part(), [](TVQtDialog* pForm) { pForm->GetOwner()->OnCancel(); }),
              IDCANCEL);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strBefore);
    // The undo above emptied the list, so 0 also shows that the cancelled dialog opened no step.
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
}

// The other side of the tempo rule: with no event in force there is nothing to change, so OK has
// to insert one, and it belongs at the start of the edited bar, not of the piece.
TEST(MidiMeasurePropertiesDialog, WithoutATempoEventOkInsertsOneAtTheBarsStart)
{
    TwoPartDocument doc;
    CMidiSystem* pSecond = doc.Part()->GetFirstSystem()->GetNext();
    // Precondition: had an earlier event been found, OK would change that one and the insertion
    // would not be tested.
    ASSERT_EQ(doc.midi.FindTempoAt(pSecond->GetStartTick() + 1), nullptr);
    RunEditBar(pSecond, nullptr, doc.Part(), [](TVQtDialog* pForm) {
        TypeInto(FormWidget<QLineEdit>(pForm, "lineEdit"), "80");
        PressOk(pForm);
    });
    const auto* pTempo = EventCast<CMidiTempo>(doc.midi.FindTempoAt(pSecond->GetStartTick() + 1));
    ASSERT_NE(pTempo, nullptr);
    EXPECT_EQ(pTempo->GetAbsoluteTime(), pSecond->GetStartTick());
    EXPECT_EQ(pTempo->GetBpm(), 80);
    // Asked at the start tick itself the search finds nothing, because the new event is not before
    // that tick. The lookups above therefore add 1.
    EXPECT_EQ(doc.midi.FindTempoAt(pSecond->GetStartTick()), nullptr);
}

// Changes the tempo alone in a bar that has its own meter event. The meter must not be written
// again, and the undo step is still named after the key signature.
TEST(MidiMeasurePropertiesDialog, AnUnchangedMeterIsNotRecordedAndTheStepKeepsItsName)
{
    TwoPartDocument doc;
    CMidiSystem* pSecond = doc.Part()->GetFirstSystem()->GetNext();
    // Recorded, so that the bar gets its time-signature event.
    doc.manager.BeginOperation(IDS_CHANGE_FILE_SETTINGS);
    pSecond->SetMeter(&doc.manager, 3, 4);
    doc.manager.EndOperation();
    // The pointer is kept for a comparison after OK: an equal pointer means the event was left in
    // place, where an equal 3/4 could also come from a new event.
    const CMidiTimeSignature* pMeter = pSecond->GetTimeSignatureEvent();
    ASSERT_NE(pMeter, nullptr);
    // Dumped after the setup step, so one undo must lead back to 3/4 and not to the document's
    // first state.
    const std::string strBefore = midi_test::DumpModel(doc.midi);
    RunEditBar(pSecond, nullptr, doc.Part(), [](TVQtDialog* pForm) {
        TypeInto(FormWidget<QLineEdit>(pForm, "lineEdit"), "90");
        PressOk(pForm);
    });
    EXPECT_EQ(pSecond->GetTimeSignatureEvent(), pMeter);
    EXPECT_EQ(pSecond->GetNumerator(), 3);
    // One entry from the setup and one from the dialog.
    ASSERT_EQ(doc.history.GetUndoCount(), 2u);
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_KEY_SIGNATURE);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strBefore);
}

// Covers two limits of what OK writes: a meter the lists cannot show stays as it is, and a key
// chosen for one row's measure goes to that track alone.
TEST(MidiMeasurePropertiesDialog, AKeyOnTheRowsMeasureOnlyAndAMeterTheListsLackIsKept)
{
    TwoPartDocument doc;
    doc.midi.EnsureFirstTempo();
    CMidiSystem* pBar = doc.Part()->GetFirstSystem();
    // Neither 33 nor 6 is in the lists, so both boxes open with no entry chosen, index -1.
    pBar->SetMeter(nullptr, 33, 6);
    // Passing this measure to EditBar, where the other tests pass null, confines the key change to
    // the notes track.
    CMidiMeasure* pRow = pBar->GetMeasureOfTrack(doc.Track());
    ASSERT_NE(pRow, nullptr);
    RunEditBar(pBar, pRow, doc.Part(), [](TVQtDialog* pForm) {
        EXPECT_EQ(FormWidget<QComboBox>(pForm, "comboBoxTimeSignNum")->currentIndex(), -1);
        EXPECT_EQ(FormWidget<QComboBox>(pForm, "comboBoxTimeSignDen")->currentIndex(), -1);
        FormWidget<QComboBox>(pForm, "comboBoxKeySign")->setCurrentIndex(8);   // 1 sharp
        PressOk(pForm);
    });
    // With index -1 in both boxes OK has no meter to apply, so 33/6 survives.
    EXPECT_EQ(pBar->GetNumerator(), 33);
    EXPECT_EQ(pBar->GetDenominator(), 6);
    // Index 1 is the notes track, the second of its part. Index 0, checked next, may have no key
    // event or one without sharps or flats, but not the new sharp.
    ASSERT_NE(pBar->GetKeySignature(1), nullptr);
    EXPECT_EQ(pBar->GetKeySignature(1)->GetKey(), 1);
    const CMidiMetaKeySignature* pFirstTrackKey = pBar->GetKeySignature(0);
    EXPECT_TRUE(pFirstTrackKey == nullptr || pFirstTrackKey->GetKey() == 0);
}

} // namespace
} // namespace tv
