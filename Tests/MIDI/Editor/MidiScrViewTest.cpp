// The scrolling MIDI view's commands through the action manager, pointing
// a view at a part and a track, and the clipboard and velocity operations
// of a part's and a track's selection as undo steps.

#include "../../Mac/MacMFC/ModalDriver.h"
#include "../ConversionDocument.h"
#include "MidiEditorTestSupport.h"
#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/CmdUI.h"
#include "MIDI/Editor/MidiPasteDialog.h"
#include "MIDI/Editor/MidiSelectionDialog.h"
#include "MIDI/Editor/MidiVelocityDurationDialog.h"
#include "MIDI/MidiClipboard.h"
#include "Resources/ResourceIds.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "Undo/Operation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tv {
namespace {

using midieditortest::AttachedMidiView;
using midieditortest::TestMidiView;
using midieditortest::TwoPartDocument;

// The update state a command's handler leaves.
class MidiCommandStateUI : public CCmdUI {
public:
    explicit MidiCommandStateUI(UINT nID) { m_nID = static_cast<int>(nID); }
    void Enable(BOOL bOn) override { bEnabled = bOn; }
    void SetCheck(int nNewCheck) override { nCheck = nNewCheck; }

    BOOL bEnabled = -1;
    // -1 marks a handler that never called SetCheck, so an expected 0 or 1 can only come from a
    // real call.
    int nCheck = -1;
};

// The MIDI view's commands registered; the application settings and the
// MIDI clipboard the test's own.
class MidiScrViewTest : public testing::Test {
protected:
    // Members are built in declaration order, so the document already exists when the two previous
    // globals are read, and both are saved before the body replaces them.
    MidiScrViewTest() : m_pPreviousSettings(GetSettings()), m_pPreviousClipboard(GetMidiEditorClipboard())
    {
        // The registration goes in before the existing manager is deleted, so the manager that the
        // tests next get from Instance() is one made with this view's commands known.
        TVQtActionManager::SetRegistration(kRegisterMidiScrView, &CMidiScrView::RegisterCommands);
        delete TVQtActionManager::Instance();
        settings.CreateInternalSet(false);
        // The setting starts as false, which the synchronize test relies on when it expects the
        // command unchecked at first. The set takes ownership of the item, and the item is in
        // place before SetSettings makes the owner visible to the views.
        auto pSynchronize = std::make_unique<CPropertyItem_bool>(PROPERTY_MIDI_SYNCHRONIZE);
        pSynchronize->Init(false, false);
        settings.GetInternalSet()->AddItem(std::move(pSynchronize));
        SetSettings(&settings);
        SetMidiEditorClipboard(&clipboard);
    }
    // The globals point at members of this fixture, and this body runs before those members are
    // destroyed, so no global is left pointing at a dead object. It also covers a test that has
    // set the clipboard to null itself, since the saved pointer is put back regardless of the
    // current one.
    ~MidiScrViewTest() override
    {
        SetMidiEditorClipboard(m_pPreviousClipboard);
        SetSettings(m_pPreviousSettings);
        // Same order as in the constructor: with the registration cleared first, a manager made
        // later does not pick up this view's commands again.
        TVQtActionManager::SetRegistration(kRegisterMidiScrView, nullptr);
        delete TVQtActionManager::Instance();
    }

    static const TVQtCommandEntry& EntryOf(UINT nID)
    {
        const TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(static_cast<int>(nID));
        EXPECT_NE(pAction, nullptr) << nID;
        // Just the first entry of the action is used, so a command registered for several targets
        // is tested through the one listed first.
        return pAction->GetEntries().front();
    }
    // The handler is called directly, whatever the command's enabled state is, so tests can also
    // run a command that its update handler disables. The target check comes first because the
    // handler relies on getting a view of its own class; if it fails, the assertion leaves Run but
    // the calling test goes on.
    static void Run(UINT nID, CMidiScrView& view)
    {
        const TVQtCommandEntry& entry = EntryOf(nID);
        ASSERT_TRUE(entry.isTarget(&view));
        entry.handler(&view);
    }
    // Each call starts from a fresh state object, so nothing carries over from an earlier query.
    static MidiCommandStateUI StateOf(UINT nID, CMidiScrView& view)
    {
        MidiCommandStateUI ui(nID);
        EntryOf(nID).updateHandler(&view, &ui);
        return ui;
    }

    IPropertiesOwner settings;
    CMidiClipboard clipboard;
    TwoPartDocument doc;

private:
    IPropertiesOwner* m_pPreviousSettings;
    CMidiClipboard* m_pPreviousClipboard;
};

TEST_F(MidiScrViewTest, SnapCommandsSetTheModelsGridAndCheckItsCommand)
{
    AttachedMidiView attached(doc);
    TestMidiView& view = attached.view;
    const auto checked = [&] {
        std::string text;
        // Counts through the ids, so the snap commands must stay consecutive from snapNone to
        // snapThirtySecondTriplet. The text gets one character per command, ten in all:
        // "....x....." means that the command at snapNone + 4, the eighth triplet, is the checked
        // one. Comparing the whole text also proves that no second command is checked.
        for (UINT nID = CMidi::snapNone; nID <= CMidi::snapThirtySecondTriplet; ++nID) {
            const MidiCommandStateUI ui = StateOf(nID, view);
            EXPECT_TRUE(ui.bEnabled);
            text += ui.nCheck == 1 ? "x" : ".";
        }
        return text;
    };
    EXPECT_EQ(checked(), "...x......");
    Run(CMidi::snapEighthTriplet, view);
    EXPECT_EQ(doc.midi.GetSnapCommand(), CMidi::snapEighthTriplet);
    // Twelve eighth triplets fill a 4/4 bar, and 480 / 12 = 40 ticks.
    EXPECT_EQ(doc.midi.GetSnapTicks(), 40);
    EXPECT_EQ(checked(), "....x.....");
    Run(CMidi::snapNone, view);
    // No snapping is a grid of one tick, not zero: each tick then lies on the grid.
    EXPECT_EQ(doc.midi.GetSnapTicks(), 1);
    EXPECT_EQ(checked(), "x.........");

    // A view without a model shows the eighth checked and sets nothing.
    TestMidiView lonely;
    Run(CMidi::snapWhole, lonely);
    // The whole note was asked for just before, so these two checks show that the command left no
    // trace.
    EXPECT_EQ(StateOf(CMidi::snapEighth, lonely).nCheck, 1);
    EXPECT_EQ(StateOf(CMidi::snapWhole, lonely).nCheck, 0);
}

TEST_F(MidiScrViewTest, ShowActualPlaybackTogglesTheTimeKindForADocumentWithItsOwnScore)
{
    AttachedMidiView attached(doc);
    TestMidiView& view = attached.view;
    // A MIDI file opened as a document has no score of its own.
    MidiCommandStateUI ui = StateOf(ID_MIDI_SHOW_ACTUAL_PLAYBACK, view);
    EXPECT_FALSE(ui.bEnabled);
    EXPECT_EQ(ui.nCheck, 0);

    // The command is disabled here, yet its handler still toggles when called directly; enabling
    // is decided by the update handler alone.
    Run(ID_MIDI_SHOW_ACTUAL_PLAYBACK, view);
    EXPECT_EQ(view.GetTimeKind(), CMidiTrackEvent::timePlayed);
    EXPECT_EQ(StateOf(ID_MIDI_SHOW_ACTUAL_PLAYBACK, view).nCheck, 1);
    // One toggle gives one update of the view; asking for the command's state adds none.
    EXPECT_EQ(view.updates, std::vector<int>({0}));
    Run(ID_MIDI_SHOW_ACTUAL_PLAYBACK, view);
    EXPECT_EQ(view.GetTimeKind(), CMidiTrackEvent::timeWritten);

    // With a score of the document's own it is enabled.
    midieditortest::ScoredMidiViewDocument scored;
    // Declared after its document, so the view is destroyed first and never outlives what it is
    // attached to.
    AttachedMidiView scoredView(scored);
    EXPECT_TRUE(StateOf(ID_MIDI_SHOW_ACTUAL_PLAYBACK, scoredView.view).bEnabled);
    // A view without a document has nothing to show.
    TestMidiView lonely;
    EXPECT_FALSE(StateOf(ID_MIDI_SHOW_ACTUAL_PLAYBACK, lonely).bEnabled);
}

TEST_F(MidiScrViewTest, SynchronizeTogglesTheApplicationSetting)
{
    // No document is attached: the command works on the application settings, here the fixture's
    // own.
    TestMidiView view;
    EXPECT_EQ(StateOf(ID_MIDI_SYNCHRONIZE, view).nCheck, 0);
    Run(ID_MIDI_SYNCHRONIZE, view);
    EXPECT_TRUE(settings.GetBool(PROPERTY_MIDI_SYNCHRONIZE));
    EXPECT_EQ(StateOf(ID_MIDI_SYNCHRONIZE, view).nCheck, 1);
    Run(ID_MIDI_SYNCHRONIZE, view);
    EXPECT_FALSE(settings.GetBool(PROPERTY_MIDI_SYNCHRONIZE));
}

TEST_F(MidiScrViewTest, SelectByRangeRunsTheSelectionDialogForTheModel)
{
    AttachedMidiView attached(doc);
    CMidi* pShownMidi = nullptr;
    // The driver has to be in place before the command runs, because a modal dialog holds the call
    // until it is ended. Returning false leaves a form of another kind alone, true reports it as
    // handled. The model is noted while the dialog is still open.
    ModalDriver driver([&](TVQtDialog* pForm) {
        auto* pDialog = dynamic_cast<CMidiSelectionDialog*>(pForm->GetOwner());
        if (pDialog == nullptr)
            return false;
        pShownMidi = pDialog->GetMidi();
        pDialog->EndDialog(IDCANCEL);
        return true;
    });
    ModalFailSafe failSafe;
    Run(ID_MIDI_SELECT_BY_RANGE, attached.view);
    EXPECT_EQ(pShownMidi, &doc.midi);
    // If the fail-safe had fired, the command would have come back without the driver ending the
    // dialog.
    EXPECT_FALSE(failSafe.Fired());
}

TEST_F(MidiScrViewTest, SetPartAndTrackFallsBackToTheTracksPartThenTheFirstPart)
{
    AttachedMidiView attached(doc);
    TestMidiView& view = attached.view;
    // With neither given, the part falls back to the document's first and the track stays empty.
    view.SetPartAndTrack(nullptr, nullptr);
    EXPECT_EQ(view.GetPart(), doc.Part(0));
    EXPECT_EQ(view.GetTrack(), nullptr);
    // A track alone brings its own part with it.
    view.SetPartAndTrack(nullptr, doc.Track(1));
    EXPECT_EQ(view.GetPart(), doc.Part(1));
    EXPECT_EQ(view.GetTrack(), doc.Track(1));
    // A null track keeps the one set before, so the view now shows the first part while its track
    // still belongs to the second. Code using both must not assume that the track is one of the
    // part's.
    view.SetPartAndTrack(doc.Part(0), nullptr);
    EXPECT_EQ(view.GetPart(), doc.Part(0));
    EXPECT_EQ(view.GetTrack(), doc.Track(1));
    // One update for each of the three calls.
    EXPECT_EQ(view.updates, std::vector<int>({0, 0, 0}));
}

// The tied note marked in the first part's view, as a lane view marks it.
class MidiSelectionEditTest : public MidiScrViewTest {
protected:
    // SetPartAndTrack records an update in the view, so the list is cleared afterwards and the
    // tests count just what their own operations cause.
    MidiSelectionEditTest()
    {
        view.SetPartAndTrack(doc.Part(0), doc.Track(0));
        view.updates.clear();
        doc.tied->Mark();
    }

    // Must stay ahead of the reference below, which is bound to its view. As a member of the
    // derived fixture it is destroyed before the document and before the base puts the previous
    // globals back.
    AttachedMidiView attached{doc};
    TestMidiView& view = attached.view;
};

TEST_F(MidiSelectionEditTest, CutCopyAndPasteAreStepsThatUndoAndRedo)
{
    const std::string strStart = midi_test::DumpModel(doc.midi);
    // The per-part and per-track bases have operations of the same names; the qualifier picks one
    // and also bypasses virtual dispatch, so exactly that base's version runs.
    ASSERT_TRUE(view.CMidiPerPartView::CopySelection());
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strStart);

    ASSERT_TRUE(view.CMidiPerPartView::CutSelection());
    ASSERT_EQ(doc.history.GetUndoCount(), 1u);
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_CUT);
    const std::string strCut = midi_test::DumpModel(doc.midi);
    EXPECT_NE(strCut, strStart);
    EXPECT_EQ(doc.nViewUpdates, 1);
    EXPECT_EQ(view.updates, std::vector<int>({0}));

    // Pastes what the cut put on the clipboard, at 3 × 480 ticks, well after the note's old place
    // at 420.
    ASSERT_TRUE(view.CMidiPerPartView::PasteAt(1440));
    ASSERT_EQ(doc.history.GetUndoCount(), 2u);
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_PASTE);
    const std::string strPasted = midi_test::DumpModel(doc.midi);
    EXPECT_NE(strPasted, strCut);

    // Each undo is compared with the dump taken before its step, so a step that restores too much
    // or too little shows up at once rather than cancelling out at the end.
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strCut);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strStart);
    EXPECT_EQ(doc.history.GetRedoCount(), 2u);
    ASSERT_EQ(doc.history.Redo(), 1);
    ASSERT_EQ(doc.history.Redo(), 1);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strPasted);
    EXPECT_EQ(doc.history.GetUndoCount(), 2u);
}

TEST_F(MidiSelectionEditTest, TrackOperationsWorkOnTheViewsTrack)
{
    view.SetTrack(doc.Track(0));
    ASSERT_TRUE(view.CMidiPerTrackView::CopySelection());
    // The index is the part's own, where the document's Track(0) stands at 1; the PasteSpecial
    // tests below reach the same track with index 1.
    EXPECT_EQ(clipboard.GetFirstTrackIndex(), 1);
    ASSERT_TRUE(view.CMidiPerTrackView::DeleteSelection());
    // A deletion is listed under the same name as a cut.
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_CUT);
    const std::string strDeleted = midi_test::DumpModel(doc.midi);
    ASSERT_TRUE(view.CMidiPerTrackView::PasteAt(0));
    EXPECT_EQ(doc.history.GetUndoCount(), 2u);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strDeleted);
}

TEST_F(MidiSelectionEditTest, AFailingPasteChangesNothingAndLeavesNoStep)
{
    // Nothing was copied: the paste fails.
    const std::string strStart = midi_test::DumpModel(doc.midi);
    EXPECT_FALSE(view.CMidiPerPartView::PasteAt(0));
    EXPECT_FALSE(view.CMidiPerTrackView::PasteAt(0));
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strStart);
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
    // A nesting of 0 shows that the failed pastes left no operation open, which an unchanged undo
    // count alone would not prove.
    EXPECT_EQ(doc.manager.GetNesting(), 0);
    EXPECT_EQ(doc.nViewUpdates, 0);
}

TEST_F(MidiSelectionEditTest, WithoutAPartClipboardOrModelNothingHappens)
{
    TestMidiView lonely;
    EXPECT_FALSE(lonely.CMidiPerPartView::CopySelection());
    EXPECT_FALSE(lonely.CMidiPerPartView::CutSelection());
    EXPECT_FALSE(lonely.CMidiPerTrackView::CopySelection());
    EXPECT_FALSE(lonely.CMidiPerTrackView::PasteAt(0));
    // This view has its part, its track and a marked note, so the missing clipboard is the one
    // reason left to refuse.
    SetMidiEditorClipboard(nullptr);
    EXPECT_FALSE(view.CMidiPerPartView::CopySelection());
    EXPECT_FALSE(view.CMidiPerPartView::CutSelection());
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
}

TEST_F(MidiSelectionEditTest, AScoreLinkedPartOrStaffTrackIsRefused)
{
    midi_test::ConversionDocument scoreDoc;
    CSystemManager& manager = scoreDoc.AddPart(1, 2);
    midi_test::Chord(manager.GetSystem(0)->GetMeasure(0), 0, 1, scoretest::QUARTER, {2});
    scoreDoc.Build();
    ASSERT_GT(scoreDoc.midi.GetPartCount(), 0);
    CMidiPart* pPart = scoreDoc.midi.GetPart(0);
    ASSERT_NE(pPart->GetScorePart(), nullptr);
    // Guards the GetTrack(1) below, and with the checks around it makes sure that the refusals
    // come from the links to score and staff.
    ASSERT_GT(pPart->GetTrackCount(FALSE), 1);
    CMidiTrack* pStaffTrack = pPart->GetTrack(1);
    ASSERT_NE(pStaffTrack->GetStaff(), nullptr);
    // Something in the clipboard, from the MIDI-only document.
    ASSERT_TRUE(view.CMidiPerPartView::CopySelection());
    // With everything marked, cutting and deleting have something to work on, so they cannot fail
    // merely for want of a selection. The dump is taken after this, so the marking does not count
    // as a change.
    pPart->MarkAll(TRUE);

    TestMidiView linked;
    linked.SetPart(pPart);
    linked.SetTrack(pStaffTrack);
    const std::string strStart = midi_test::DumpModel(scoreDoc.midi);
    EXPECT_FALSE(linked.CMidiPerPartView::CutSelection());
    EXPECT_FALSE(linked.CMidiPerPartView::DeleteSelection());
    EXPECT_FALSE(linked.CMidiPerPartView::PasteAt(0));
    EXPECT_FALSE(linked.CMidiPerTrackView::CutSelection());
    EXPECT_FALSE(linked.CMidiPerTrackView::PasteAt(0));
    EXPECT_EQ(midi_test::DumpModel(scoreDoc.midi), strStart);
    EXPECT_EQ(scoreDoc.history.GetUndoCount(), 0u);
    // Copying changes nothing and is allowed.
    EXPECT_TRUE(linked.CMidiPerTrackView::CopySelection());
}

// Runs the call while the modal dialog of the class, once shown, is set
// and ended by the step.
template <class Dialog>
void WithMidiDialog(const std::function<void(Dialog&)>& end, const std::function<void()>& call)
{
    // Without this flag a dialog that never opened would go unnoticed, as the expectations inside
    // the step would simply not run.
    bool bShown = false;
    ModalDriver driver([&](TVQtDialog* pForm) {
        auto* pDialog = dynamic_cast<Dialog*>(pForm->GetOwner());
        if (pDialog == nullptr)
            return false;
        bShown = true;
        // The step has to call EndDialog itself, otherwise the modal call goes on until the
        // fail-safe.
        end(*pDialog);
        return true;
    });
    ModalFailSafe failSafe;
    call();
    EXPECT_TRUE(bShown);
    EXPECT_FALSE(failSafe.Fired());
}

TEST_F(MidiSelectionEditTest, PasteSpecialPresetsTheTrackAndPastesAsChosen)
{
    ASSERT_TRUE(view.CMidiPerPartView::CopySelection());
    struct Case {
        int nTrackIndex;
        int nExpectedTrack;   // -1: none preset
    };
    // Index 7 presets the same track as 1, index 0 is taken as given and -1 presets none. Every
    // dialog is cancelled, which still returns true but leaves no undo step.
    for (const Case c : {Case{1, 1}, Case{7, 1}, Case{0, 0}, Case{-1, -1}}) {
        SCOPED_TRACE(c.nTrackIndex);
        // Starts non-null, so the -1 case passes only if the dialog really reported no track.
        CMidiTrack* pPreset = doc.Track(0);
        WithMidiDialog<CMidiPasteDialog>(
            [&](CMidiPasteDialog& dlg) {
                pPreset = dlg.GetTrack();
                EXPECT_EQ(dlg.GetStartTick(), 480);
                EXPECT_EQ(dlg.GetTrackChoice(), CMidiPasteDialog::choiceStartFromTrack);
                dlg.EndDialog(IDCANCEL);
            },
            [&] { EXPECT_TRUE(view.CMidiPerPartView::PasteSpecial(480, c.nTrackIndex, &view)); });
        EXPECT_EQ(pPreset, c.nExpectedTrack < 0 ? nullptr : doc.Part()->GetTrack(c.nExpectedTrack));
    }
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);

    // New tracks for mode 0, at the chosen time, twice.
    const int nTracks = doc.Part()->GetTrackCount(FALSE);
    WithMidiDialog<CMidiPasteDialog>(
        [](CMidiPasteDialog& dlg) {
            dlg.m_nMode = CMidiPasteDialog::modeNewTrack;
            dlg.m_nRepetitions = 2;
            dlg.EndDialog(IDOK);
        },
        [&] { EXPECT_TRUE(view.CMidiPerPartView::PasteSpecial(960, 1, &view)); });
    // Both repetitions share one new track, and the whole paste is one undo step.
    EXPECT_EQ(doc.Part()->GetTrackCount(FALSE), nTracks + 1);
    ASSERT_EQ(doc.history.GetUndoCount(), 1u);
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_PASTE);
}

// "key@tick" of the first pieces of the track's notes, in time order.
std::string MidiNotesOf(const CMidiTrack* pTrack)
{
    std::string text;
    // A null event asks for the first one; the loop ends when the track has no next event.
    for (CMidiTrackEvent* pEvent = pTrack->GetNextEvent(nullptr); pEvent != nullptr;
         pEvent = pTrack->GetNextEvent(pEvent)) {
        const auto* pNote = EventCast<CMidiNote>(pEvent);
        // A note tied over a bar line is several events. Counting just the piece without a
        // predecessor lists the tied note, 420 to 540 over the line at 480, once and at its start.
        if (pNote != nullptr && pNote->GetPrevPiece() == nullptr)
            text += (text.empty() ? "" : " ") + std::to_string(pNote->GetKey()) + "@"
                    + std::to_string(pNote->GetAbsoluteTime());
    }
    return text;
}

TEST_F(MidiSelectionEditTest, PasteSpecialModesAddReplaceOrMakeRoom)
{
    // The tied note (120 ticks) pasted at 900 over the note at 960.
    ASSERT_TRUE(view.CMidiPerPartView::CopySelection());
    struct Case {
        int nMode;
        const char* pszNotes;
    };
    // The pasted note covers 900 to 1020 and so overlaps the one at 960. Adding keeps both,
    // replacing removes the old one, and making room moves it by the pasted length: 960 + 120 =
    // 1080. The note at 420 lies before the paste and stays in all three.
    const Case cases[] = {
        {CMidiPasteDialog::modeAdd, "60@420 60@900 64@960"},
        {CMidiPasteDialog::modeReplace, "60@420 60@900"},
        {CMidiPasteDialog::modeMoveToMakeRoom, "60@420 60@900 64@1080"},
    };
    const std::string strStart = midi_test::DumpModel(doc.midi);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nMode);
        WithMidiDialog<CMidiPasteDialog>(
            [&](CMidiPasteDialog& dlg) {
                dlg.m_nMode = c.nMode;
                dlg.EndDialog(IDOK);
            },
            [&] { EXPECT_TRUE(view.CMidiPerPartView::PasteSpecial(900, 1, &view)); });
        EXPECT_EQ(MidiNotesOf(doc.Track(0)), c.pszNotes);
        // Taking the paste back gives the next mode the same starting notes.
        ASSERT_EQ(doc.history.Undo(), 1);
        EXPECT_EQ(midi_test::DumpModel(doc.midi), strStart);
    }
}

TEST_F(MidiSelectionEditTest, VelocitiesAndDurationsScaleTheMarkedNotesInOneStep)
{
    const std::string strStart = midi_test::DumpModel(doc.midi);
    // 100 % and 100 % open no step.
    WithMidiDialog<CMidiVelocityDurationDialog>([](CMidiVelocityDurationDialog& dlg) { dlg.EndDialog(IDOK); },
                                                [&] { EXPECT_TRUE(view.CMidiPerPartView::ChangeVelocitiesDurations(&view)); });
    // Confirming with the dialog's preset percentages returns true, but since nothing would change
    // no step is opened and no view is updated.
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
    EXPECT_EQ(doc.nViewUpdates, 0);

    WithMidiDialog<CMidiVelocityDurationDialog>(
        [](CMidiVelocityDurationDialog& dlg) {
            dlg.m_nVelocityPercent = 150;
            dlg.m_nDurationPercent = 50;
            dlg.EndDialog(IDOK);
        },
        [&] { EXPECT_TRUE(view.CMidiPerPartView::ChangeVelocitiesDurations(&view)); });
    ASSERT_EQ(doc.history.GetUndoCount(), 1u);
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_VELOCITIES_DURATIONS);
    // The tied note once, from its first piece: 100 × 1.5 is cut to 127,
    // its 120 ticks over two bars become 60; the unmarked note stays.
    EXPECT_EQ(doc.tied->GetVelocity(), 127);
    // 120 × 50 % = 60, so the note now runs from 420 to 480 and ends on the bar line.
    EXPECT_EQ(doc.tied->GetTotalDuration(CMidiTrackEvent::timePlayed), 60);
    EXPECT_EQ(doc.single->GetVelocity(), 100);
    // These 60 ticks are the unmarked note's original length; had it been scaled too, it would be
    // 30.
    EXPECT_EQ(doc.single->GetTotalDuration(CMidiTrackEvent::timePlayed), 60);
    EXPECT_EQ(doc.nViewUpdates, 1);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(midi_test::DumpModel(doc.midi), strStart);
}

TEST_F(MidiSelectionEditTest, AnAutomaticDrumTrackIsNotScaled)
{
    CMidiTrack* pDrums = doc.midi.SetDrumTrackPart(doc.Part());
    ASSERT_NE(pDrums, nullptr);
    // Being not deletable is what marks the track as the automatic one, so this has to hold for
    // the test to mean anything.
    ASSERT_FALSE(pDrums->IsDeletable());
    view.SetTrack(pDrums);
    WithMidiDialog<CMidiVelocityDurationDialog>(
        [](CMidiVelocityDurationDialog& dlg) {
            dlg.m_nVelocityPercent = 50;
            dlg.EndDialog(IDOK);
        },
        [&] { EXPECT_TRUE(view.CMidiPerTrackView::ChangeVelocitiesDurations(&view)); });
    // The call reports success although nothing was scaled, so the missing undo step is the sign
    // that the track was left out.
    EXPECT_EQ(doc.history.GetUndoCount(), 0u);
}

} // namespace
} // namespace tv
