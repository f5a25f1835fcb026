// The shared MIDI view helpers: the snap grid and snapping, deleting and
// editing one event as undo steps, and the file settings.

#include "../../Mac/MacMFC/ModalDriver.h"
#include "MidiEditorTestSupport.h"
#include "MIDI/Editor/MidiEventDialog.h"
#include "MIDI/Editor/MidiFileDialog.h"
#include "MIDI/Editor/MidiSystemDialog.h"
#include "MIDI/Editor/MidiViewHelpers.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "Resources/ResourceIds.h"
#include "Undo/Operation.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace tv {
namespace {

using midieditortest::TwoPartDocument;

// A MIDI view over a model, or over none.
class SnapMidiView : public CMidiView {
public:
    // The model pointer is held, not owned, so the document behind it has to outlive the view.
    // Null is a valid argument and stands for a view without a model.
    explicit SnapMidiView(CMidi* pMidi) : m_pMidi(pMidi) {}
    CMidi* GetMidi() const override { return m_pMidi; }
    // Does nothing, so the update counts checked further down come from the document's own counter
    // and not from this view.
    void UpdateView(CView*, LPARAM, CObject*) override {}

private:
    CMidi* m_pMidi;
};

// The grid is a fraction of the division, rounded down and then raised to at least 1. At division
// 5 the eighth grid is 5 / 2 = 2 ticks, while the grids that would divide to 0 come out as 1.
TEST(MidiSnapGrid, EachCommandGivesItsGridAndNeverLessThanOneTick)
{
    struct Case {
        int nDivision;
        // Indexed by command minus CMidi::snapNone. The order is that of the commands and not of
        // size: at division 120 the 40 tick grid comes before the 120 tick one.
        std::array<int, 10> grids;   // commands 22401 to 22410
    };
    const Case cases[] = {
        {120, {1, 480, 240, 60, 40, 120, 30, 20, 15, 10}},
        {96, {1, 384, 192, 48, 32, 96, 24, 16, 12, 8}},
        // Below 12 ticks a quarter the finer grids would be 0 ticks.
        {5, {1, 20, 10, 2, 1, 5, 1, 1, 1, 1}},
        {1, {1, 4, 2, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        // A fresh document for each division, so no snap setting carries over from the case
        // before.
        midi_test::MidiOnlyDocument doc;
        doc.midi.SetDivisionValue(c.nDivision);
        const SnapMidiView view(&doc.midi);
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE("division " + std::to_string(c.nDivision) + " command " + std::to_string(22401 + i));
            doc.midi.SetSnap(CMidi::snapNone + i);
            EXPECT_EQ(SnapTicks(&view), c.grids[static_cast<size_t>(i)]);
        }
    }
    // With no view, or a view without a model, there is no division to work from, so the grid
    // falls back to 1 tick. Callers can then divide by it without a check of their own.
    EXPECT_EQ(SnapTicks(nullptr), 1);
    const SnapMidiView withoutModel(nullptr);
    EXPECT_EQ(SnapTicks(&withoutModel), 1);
}

// The time is first rounded to the grid, and the reference replaces that result only when it is
// strictly closer. For tick 95 on a 60 tick grid the remainder 35 is above 30, which gives 120 at
// a distance of 25; reference 100 is only 5 away and wins.
TEST(MidiSnapGrid, SnapTimeTakesTheNearerGridPointOrTheStrictlyNearerReference)
{
    struct Case {
        int nDivision;
        int nCommand;
        int nTick;
        // 1000 and -1 lie too far from the ticks they are paired with to win, so those rows test
        // the grid rounding alone.
        int nReference;
        int nExpected;
    };
    const Case cases[] = {
        {120, CMidi::snapEighth, 89, 1000, 60},    // remainder 29 is not above 30
        {120, CMidi::snapEighth, 90, 1000, 60},    // an exact half rounds down
        {120, CMidi::snapEighth, 91, 1000, 120},
        {120, CMidi::snapEighth, 95, 100, 100},    // the reference is nearer
        {120, CMidi::snapEighth, 90, 120, 60},     // as near as the grid point: the grid wins
        {120, CMidi::snapEighth, 0, 1000, 0},
        {120, CMidi::snapNone, 77, 1000, 77},
        {120, CMidi::snapNone, 77, 78, 77},
        {120, CMidi::snapWhole, 700, -1, 480},
        {120, CMidi::snapWhole, 721, -1, 960},
        // A grid of 0 ticks at division 1 counts as 1 tick.
        {1, CMidi::snapThirtySecond, 5, 1000, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tick " + std::to_string(c.nTick) + " reference " + std::to_string(c.nReference));
        midi_test::MidiOnlyDocument doc;
        doc.midi.SetDivisionValue(c.nDivision);
        doc.midi.SetSnap(c.nCommand);
        const SnapMidiView view(&doc.midi);
        EXPECT_EQ(SnapTime(&view, c.nTick, c.nReference), c.nExpected);
    }
    const SnapMidiView withoutModel(nullptr);
    // Reference 100 does not pull here: without a model the grid is 1 tick, tick 89 is already on
    // it, and nothing can be nearer than distance 0.
    EXPECT_EQ(SnapTime(&withoutModel, 89, 100), 89);
}

TEST(MidiSnapGrid, AnEventIsShownByTheViewsTimeKind)
{
    TwoPartDocument doc;
    SnapMidiView view(&doc.midi);
    // Checked before SetTimeKind, so this covers the time kind the view starts with. The note is
    // shown under both kinds, and a null event counts as not shown.
    EXPECT_TRUE(IsEventShown(&view, doc.single));
    view.SetTimeKind(CMidiTrackEvent::timePlayed);
    EXPECT_TRUE(IsEventShown(&view, doc.single));
    EXPECT_FALSE(IsEventShown(&view, nullptr));
}

// Runs the call while a modal event dialog, once shown, is ended by the
// step; fails when no dialog came or a fail-safe had to end it.
int WithEventDialog(const std::function<void(CMidiEventDialog*, TVQtDialog*)>& end, const std::function<int()>& call)
{
    bool bShown = false;
    ModalDriver driver([&](TVQtDialog* pForm) {
        auto* pDialog = dynamic_cast<CMidiEventDialog*>(pForm->GetOwner());
        // Another form that happens to open is left alone and does not count as shown.
        if (pDialog == nullptr)
            return false;
        bShown = true;
        end(pDialog, pForm);
        return true;
    });
    // Has to be alive before the call and until Fired() is read, since a dialog that no step ends
    // would otherwise block the test run.
    ModalFailSafe failSafe;
    const int nResult = call();
    EXPECT_TRUE(bShown);
    EXPECT_FALSE(failSafe.Fired());
    return nResult;
}

// Ends the dialog the way a user would, through the button, so the result is the button's own id
// and not one picked by the test.
void ClickEventDialogDelete(CMidiEventDialog*, TVQtDialog* pForm)
{
    // ASSERT_NE returns from this function only. If the button is missing, the dialog stays open
    // and the fail-safe has to end it.
    auto* pDelete = pForm->findChild<QPushButton*>("deleteBtn");
    ASSERT_NE(pDelete, nullptr);
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents,
    // which is how the dialog withholds Delete.
    EXPECT_FALSE(pDelete->isHidden());
    pDelete->click();
}

// A program change inserted in an open step, as a lane view inserts one,
// then its properties edited.
class MidiEventEditTest : public testing::Test {
protected:
    // Leaves the operation open on purpose. Each caller must see it closed, either by the edited
    // dialog's OK or Cancel, by DeleteMidiEvent, or by EndOperation. The last argument FALSE gives
    // the change its own program, which the Delete button depends on.
    CMidiProgramChange* InsertInOpenStep()
    {
        doc.manager.BeginOperation(IDS_PASTE);
        return CMidiProgramChange::Insert(&doc.manager, doc.Track()->GetMeasureAt(0, FALSE), doc.instrument, 30, 5,
                                          FALSE);
    }
    // Walks the whole track: a null argument asks for the first event and a null result ends the
    // walk. EventCast gives null for other kinds of event, so notes are passed over.
    int CountPrograms() const
    {
        int nCount = 0;
        for (CMidiTrackEvent* pEvent = doc.Track()->GetNextEvent(nullptr); pEvent != nullptr;
             pEvent = doc.Track()->GetNextEvent(pEvent))
            nCount += EventCast<CMidiProgramChange>(pEvent) != nullptr ? 1 : 0;
        return nCount;
    }

    // Declared before the view, which takes the address of its model on construction. Members are
    // built in this order and destroyed in reverse, so the pointer stays valid throughout.
    TwoPartDocument doc;
    SnapMidiView view{&doc.midi};
};

TEST_F(MidiEventEditTest, OkKeepsTheInsertedEventInTheCallersStep)
{
    // Taken before the insertion, so the comparison after Undo covers the insertion and the
    // dialog's edit together.
    const std::string strBefore = midi_test::DumpModel(doc.midi);
    CMidiProgramChange* pProgram = InsertInOpenStep();
    ASSERT_NE(pProgram, nullptr);
    const int nResult = WithEventDialog([](CMidiEventDialog* pDialog, TVQtDialog*) { pDialog->EndDialog(IDOK); },
                                        [&] { return EditMidiEventProperties(&view, pProgram, &doc.manager, TRUE); });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(CountPrograms(), 1);
    EXPECT_EQ(doc.history.GetUndoCount(), 1u);
    // The caller opened the step, but the edit function closes it on OK. A caller that ended it
    // again would unbalance the nesting.
    EXPECT_EQ(doc.manager.GetNesting(), 0);
    EXPECT_EQ(doc.nViewUpdates, 1);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strBefore);
}

// Cancel rolls back the step the caller opened, not just the dialog's own changes. After that the
// inserted event is no longer in the model, so callers must not go on using their pointer to it.
TEST_F(MidiEventEditTest, CancelTakesTheInsertedEventAwayWithoutAnUpdate)
{
    const std::string strBefore = midi_test::DumpModel(doc.midi);
    CMidiProgramChange* pProgram = InsertInOpenStep();
    const int nResult = WithEventDialog([](CMidiEventDialog* pDialog, TVQtDialog*) { pDialog->EndDialog(IDCANCEL); },
                                        [&] { return EditMidiEventProperties(&view, pProgram, &doc.manager, TRUE); });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strBefore);
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
    EXPECT_EQ(doc.nViewUpdates, 0);
}

TEST_F(MidiEventEditTest, DeleteOfAnEventTheCancelledStepInsertedDeletesNothingMore)
{
    const std::string strBefore = midi_test::DumpModel(doc.midi);
    CMidiProgramChange* pProgram = InsertInOpenStep();
    const int nResult = WithEventDialog(
        &ClickEventDialogDelete, [&] { return EditMidiEventProperties(&view, pProgram, &doc.manager, TRUE); });
    EXPECT_EQ(nResult, IDC_MIDI_EVENT_DELETE);
    // The cancel took the program change away; nothing is deleted twice.
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strBefore);
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
    // Delete updates the views once even though the model ends up as it began, unlike a plain
    // Cancel, which updates nothing.
    EXPECT_EQ(doc.nViewUpdates, 1);
}

TEST_F(MidiEventEditTest, DeleteOfAnExistingEventIsAStepOfItsOwn)
{
    CMidiProgramChange* pProgram = InsertInOpenStep();
    // Closing the step makes the program change an existing event. With a null manager passed
    // below there is no open step to cancel, so the deletion is recorded as a second step.
    doc.manager.EndOperation();
    const std::string strWith = midi_test::DumpModel(doc.midi);
    const int nResult =
        WithEventDialog(&ClickEventDialogDelete, [&] { return EditMidiEventProperties(&view, pProgram, nullptr, TRUE); });
    EXPECT_EQ(nResult, IDC_MIDI_EVENT_DELETE);
    EXPECT_EQ(CountPrograms(), 0);
    ASSERT_EQ(doc.history.GetUndoCount(), 2u);
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_DELETE_MIDI_EVENT);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strWith);
}

TEST_F(MidiEventEditTest, DeleteIsOfferedOnlyForAProgramChangeWithItsOwnProgram)
{
    struct Case {
        const char* pszName;
        // A function and not a ready event, because each case must open its step and insert just
        // before its own dialog runs. All cases share one document, and the Cancel of each one
        // clears the way for the next.
        std::function<CMidiTrackEvent*()> make;
        BOOL bAllow;
        bool bShown;
    };
    const Case cases[] = {
        {"own program", [&] { return InsertInOpenStep(); }, TRUE, true},
        {"not allowed", [&] { return InsertInOpenStep(); }, FALSE, false},
        {"follows its instrument",
         [&] {
             // The same insertion as InsertInOpenStep apart from the final TRUE, which ties the
             // program to the instrument. That alone is enough to hide Delete.
             doc.manager.BeginOperation(IDS_PASTE);
             return CMidiProgramChange::Insert(&doc.manager, doc.Track()->GetMeasureAt(0, FALSE), doc.instrument, 30,
                                               5, TRUE);
         },
         TRUE, false},
        {"a note", [&] { doc.manager.BeginOperation(IDS_PASTE); return static_cast<CMidiTrackEvent*>(doc.single); },
         TRUE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMidiTrackEvent* pEvent = c.make();
        ASSERT_NE(pEvent, nullptr);
        bool bShown = false;
        WithEventDialog(
            [&](CMidiEventDialog* pDialog, TVQtDialog* pForm) {
                // The button is looked up in every case, so it exists even when not offered and is
                // merely hidden.
                bShown = !pForm->findChild<QPushButton*>("deleteBtn")->isHidden();
                pDialog->EndDialog(IDCANCEL);
            },
            [&] { return EditMidiEventProperties(&view, pEvent, &doc.manager, c.bAllow); });
        EXPECT_EQ(bShown, c.bShown);
    }
}

TEST_F(MidiEventEditTest, DeleteMidiEventCancelsTheCallersStepAndDeletesWhatStillExists)
{
    // Given a manager, its open step (with a program change in it) goes
    // first; the note, there before, is then deleted in a step of its own.
    const std::string strBefore = midi_test::DumpModel(doc.midi);
    InsertInOpenStep();
    DeleteMidiEvent(&doc.midi, doc.single, &doc.manager);
    EXPECT_EQ(CountPrograms(), 0);
    // Only the deletion counts: the cancelled step leaves nothing in the history. One undo
    // therefore brings back the note but not the program change.
    ASSERT_EQ(doc.history.GetUndoCount(), 1u);
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_DELETE_MIDI_EVENT);
    EXPECT_NE(midi_test::DumpModel(doc.midi), strBefore);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strBefore);

    // An event the cancelled step had inserted is not there to delete.
    CMidiProgramChange* pProgram = InsertInOpenStep();
    DeleteMidiEvent(&doc.midi, pProgram, &doc.manager);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strBefore);
    // Still 0, because the deletion above was already undone and the cancelled step adds nothing.
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
}

// Runs the file settings for the part with the dialog's values set by the
// step, then OK.
void EditFileSettingsWith(CMidiPart* pPart, CMidiTrack* pTrack, const std::function<void(CMidiFileDialog&)>& set)
{
    bool bShown = false;
    ModalDriver driver([&](TVQtDialog* pForm) {
        auto* pDialog = dynamic_cast<CMidiFileDialog*>(pForm->GetOwner());
        if (pDialog == nullptr)
            return false;
        bShown = true;
        set(*pDialog);
        pDialog->EndDialog(IDOK);
        return true;
    });
    ModalFailSafe failSafe;
    EditMidiFileSettings(pPart, pTrack);
    EXPECT_TRUE(bShown);
    EXPECT_FALSE(failSafe.Fired());
}

// The dialogs are built but never run, so this covers what the constructor alone reads from the
// part.
TEST(MidiFileSettings, TheDialogStartsFromThePartsFirstBar)
{
    TwoPartDocument doc;
    doc.midi.EnsureFirstTempo();
    const CMidiFileDialog dlg(doc.Part(), nullptr);
    EXPECT_EQ(dlg.GetNumerator(), 4);
    EXPECT_EQ(dlg.GetDenominator(), 4);
    EXPECT_EQ(dlg.GetKeySignature(), 0);
    EXPECT_EQ(dlg.GetMode(), 0);
    EXPECT_EQ(dlg.GetDivision(), 120);
    EXPECT_EQ(dlg.GetTempo(), 100);

    midi_test::MidiOnlyDocument empty;
    CMidiPart* pBarless = empty.midi.AddPart(0);
    const CMidiFileDialog barless(pBarless, nullptr);
    // Without a bar there is no meter or key to start from, and -1 means no entry is selected.
    EXPECT_EQ(barless.m_nNumeratorIndex, -1);
    EXPECT_EQ(barless.m_nKeyIndex, -1);
}

// Meter, key and tempo belong to the bar and the division to the whole file, yet a single undo has
// to restore them all.
TEST(MidiFileSettings, OkAppliesMeterKeyTempoAndDivisionInOneStep)
{
    TwoPartDocument doc;
    const std::string strBefore = midi_test::DumpModel(doc.midi);
    EditFileSettingsWith(doc.Part(), nullptr, [](CMidiFileDialog& dlg) {
        dlg.m_nNumeratorIndex = 2;     // 3
        dlg.m_nDenominatorIndex = 3;   // 8
        dlg.m_nKeyIndex = 9;           // two sharps
        dlg.m_nMode = 1;
        dlg.m_nTempo = 150;
        dlg.m_strDivision = "240";
    });
    const CMidiSystem* pBar = doc.Part()->GetFirstSystem();
    EXPECT_EQ(pBar->GetNumerator(), 3);
    EXPECT_EQ(pBar->GetDenominator(), 8);
    const CMidiMetaKeySignature* pKey = pBar->GetAnyKeySignature();
    ASSERT_NE(pKey, nullptr);
    EXPECT_EQ(pKey->GetKey(), 2);
    EXPECT_EQ(pKey->GetMode(), 1);
    const auto* pTempo = EventCast<CMidiTempo>(doc.midi.FindTempoAt(1));
    ASSERT_NE(pTempo, nullptr);
    // The dialog holds quarters per minute and the event microseconds per quarter: 60,000,000 /
    // 150 = 400,000.
    EXPECT_EQ(pTempo->GetMicrosecondsPerQuarter(), 400000);
    EXPECT_EQ(doc.midi.GetDivision(), 240);
    ASSERT_EQ(doc.history.GetUndoCount(), 1u);
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_FILE_SETTINGS);
    EXPECT_EQ(doc.nViewUpdates, 1);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strBefore);
}

TEST(MidiFileSettings, ADivisionThatDoesNotReadLeavesTheDivision)
{
    TwoPartDocument doc;
    EditFileSettingsWith(doc.Part(), nullptr, [](CMidiFileDialog& dlg) { dlg.m_strDivision = "x"; });
    EXPECT_EQ(doc.midi.GetDivision(), 120);
    // A 4/4 bar at division 120 is 4 * 120 = 480 ticks, so the bar was not rescaled either.
    EXPECT_EQ(doc.Part()->GetFirstSystem()->GetLength(), 480);
}

// The selections start at -1 here, so meter, key and tempo have nothing to apply to. No bar is
// created to hold them.
TEST(MidiFileSettings, APartWithoutBarsTakesOnlyTheDivision)
{
    midi_test::MidiOnlyDocument doc;
    CMidiPart* pPart = doc.midi.AddPart(0);
    EditFileSettingsWith(pPart, nullptr, [](CMidiFileDialog& dlg) { dlg.m_strDivision = "96"; });
    EXPECT_EQ(doc.midi.GetDivision(), 96);
    EXPECT_EQ(pPart->GetFirstSystem(), nullptr);
}

// Only the second bar is changed. The first must keep its own values, as a change never reaches
// back, and the third has none set and takes over those before it. 400,000 microseconds per
// quarter reads as tempo 150.
TEST(MidiMeasureProperties, TheDialogStartsFromTheBarsMeterKeyAndTempoInForce)
{
    TwoPartDocument doc;
    doc.midi.EnsureFirstTempo();
    CMidiSystem* pSecond = doc.Part()->GetFirstSystem()->GetNext();
    pSecond->SetMeter(nullptr, 3, 8);
    pSecond->ChangeKeySignature(nullptr, 2, 1);
    pSecond->SetTempo(nullptr, 400000);
    struct Case {
        const char* pszName;
        CMidiSystem* pBar;
        int nNumerator, nDenominator, nFifths, nMode, nTempo;
    };
    const Case cases[] = {
        {"first bar", doc.Part()->GetFirstSystem(), 4, 4, 0, 0, 100},
        {"second bar", pSecond, 3, 8, 2, 1, 150},
        // Meter, key and tempo in force go on.
        {"third bar", pSecond->GetNext(), 3, 8, 2, 1, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CMidiSystemDialog dlg(c.pBar, nullptr);
        EXPECT_EQ(dlg.GetNumerator(), c.nNumerator);
        EXPECT_EQ(dlg.GetDenominator(), c.nDenominator);
        EXPECT_EQ(dlg.GetKeyFifths(), c.nFifths);
        EXPECT_EQ(dlg.GetMode(), c.nMode);
        EXPECT_EQ(dlg.GetTempo(), c.nTempo);
    }
}

} // namespace
} // namespace tv
