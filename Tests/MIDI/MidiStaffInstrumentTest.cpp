/*
 * Checks how the voices of a staff get, share, lose and regain the MIDI instruments they play on.
 * Most tests use a fixture whose document holds a score and a MIDI model; until SyncWithScore
 * links the two, a voice has only the settings kept on its staff. From then on a change made on
 * either side must be readable on the other. Undo tests compare text dumps taken around a step, so
 * one comparison covers the voices, the instrument set and its solo. The last tests write scores
 * to bytes and load them again, to show that the instruments survive and do not alter a saved
 * file.
 */
#include "../IO/ZuzTestBytes.h"
#include "../Score/GridTestSupport.h"
#include "../Score/ScoreFileBytes.h"
#include "../TestData.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPortTable.h"
#include "MidiEngineRecorder.h"
#include "MidiTestDocument.h"
#include "Resources/ResourceIds.h"
#include "Score/ClefChunk.h"
#include "Score/InstrumentTemplateSet.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "Undo/PartStaffOperations.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <string>

namespace tv::midi_test {
namespace {

using scoretest::DocumentReader;
using scoretest::WrittenScore;

// A score document with its MIDI document: the score's staves play on
// instruments of the MIDI document's set, and undo finds both sides.
class ScoreMidiDocument : public RecordingDocument {
public:
    // Its settings declare the first bar number, which a score file names.
    ScoreMidiDocument()
    {
        // The sets have to exist before an item can be added, since the result of GetVisibleSet is
        // used at once.
        properties.CreateVisibleSet(false);
        properties.CreateInternalSet(false);
        auto pFirstBar = std::make_unique<CPropertyItem_int>(PROPERTY_FIRST_BAR_NUMBER);
        pFirstBar->Init(1, false);
        properties.GetVisibleSet()->AddItem(std::move(pFirstBar));
        score.SetDocument(this);
    }
    CScorePathRoot* GetScorePathRoot() override { return &score; }

    // A part of nStaves staves, the MIDI document linked to the score.
    CSystemManager& AddPart(int nStaves)
    {
        // Staves come first, then the sync that builds the MIDI model from them. A test that
        // starts with this call therefore finds every voice bound already, while one that needs
        // unbound voices calls AddGridPart itself and syncs later or not at all.
        CSystemManager& manager = scoretest::AddGridPart(score, nStaves, 1);
        midi.SyncWithScore(&score);
        return manager;
    }

    // Declared in the derived class, the score is destroyed before the inherited members, so the
    // MIDI document is still there when its staves go.
    CScore score;
};

// An id does not depend on where the object lies in memory, so two dumps stay comparable even if
// undo puts a different object in the same place. An unbound voice prints "none".
std::string InstrumentName(const CMidiInstrument* pInstrument)
{
    return pInstrument != nullptr ? "#" + std::to_string(pInstrument->GetId()) : std::string("none");
}

// The staves' voice settings as the record keeps them with the instrument
// each voice is bound to, then the set with its solo.
std::string DumpVoices(const CScore& score, const CMidi& midi)
{
    std::string text;
    // Staff numbers restart with each part and the part is not printed, so the order of the lines
    // is what tells the parts apart.
    for (int p = 0; p < score.GetPartCount(); ++p) {
        const CSystemManager& manager = *score.GetPart(p)->GetSystemManager();
        for (int s = 0; s < manager.GetStaffCount(); ++s) {
            for (int v = 0; v < CStaff::VOICE_COUNT; ++v) {
                const tagVoiceInstrumentSettings& voice = manager.GetStaff(s)->GetVoiceSettings(v);
                // The instrument is looked up with FindVoiceInstrument because GetVoiceInstrument
                // may make a missing one, and taking a dump would then change the state it
                // records. Volume and pan are printed with their set flags: a volume of 80 that
                // has been set reads "vol80/1", so a lost flag shows up even where the value is
                // right.
                text += "staff " + std::to_string(s) + " voice " + std::to_string(v) + ": port"
                        + std::to_string(voice.port) + " ch" + std::to_string(voice.channel) + " fixed"
                        + std::to_string(voice.channelFixed) + " tr" + std::to_string(voice.transpose) + " prog"
                        + std::to_string(voice.program) + " vol" + std::to_string(voice.volume) + "/"
                        + std::to_string(voice.volumeSet) + " pan" + std::to_string(voice.pan) + "/"
                        + std::to_string(voice.panSet) + " mute" + std::to_string(voice.mute) + " solo"
                        + std::to_string(voice.solo) + " on " + InstrumentName(manager.GetStaff(s)->FindVoiceInstrument(v))
                        + "\n";
            }
        }
    }
    // The solo is printed by id after the instruments, so a dump also differs when only the solo
    // has moved or gone.
    return text + DumpInstruments(midi) + "solo " + InstrumentName(midi.GetInstrumentSet().GetSolo()) + "\n";
}

// The order of the members matters. The recorder and the port table are built before the document
// and outlive it, and set is a reference into doc, so it has to come after doc.
class StaffInstrumentTest : public ::testing::Test {
protected:
    // Looks the staff up afresh in the first part on each call. A part must have been added
    // before, and a pointer taken earlier does not outlive RemoveStaff.
    CStaff* Staff(int nStaff) const { return doc.score.GetPart(0)->GetSystemManager()->GetStaff(nStaff); }
    std::string Dump() const { return DumpVoices(doc.score, doc.midi); }

    MidiEngineRecorder engine;
    CMidiPortTable table{{CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper"))}, 1};
    ScoreMidiDocument doc;
    CMidiInstrumentSet& set = doc.midi.GetInstrumentSet();
};

TEST_F(StaffInstrumentTest, AVoiceInstrumentIsMadeFromTheVoiceSettingsAndBoundBothWays)
{
    // The settings are set before the MIDI model is built, which binds
    // every voice to an instrument made from them.
    CStaff* pStaff = scoretest::AddGridPart(doc.score, 2, 1).GetStaff(1);
    // This is a copy. Editing it leaves the staff alone until the whole record is handed to the
    // operation below.
    tagVoiceInstrumentSettings voice = pStaff->GetVoiceSettings(2);
    voice.channel = 6;
    voice.program = 33;
    voice.transpose = -2;
    voice.volumeSet = 1;
    voice.volume = 80;
    // With a null manager the operation changes the staff directly and leaves no undo step, which
    // suits preparing a state.
    COpStaffVoiceSettings::Change(nullptr, pStaff, 2, voice);
    // Nothing is bound yet, and looking for an instrument must not make one.
    EXPECT_EQ(pStaff->FindVoiceInstrument(2), nullptr);
    doc.midi.SyncWithScore(&doc.score);

    CMidiInstrument* pInstrument = pStaff->FindVoiceInstrument(2);
    ASSERT_NE(pInstrument, nullptr);
    // For a voice that is already bound, GetVoiceInstrument returns that same instrument instead
    // of making a second one.
    EXPECT_EQ(pStaff->GetVoiceInstrument(2), pInstrument);
    EXPECT_GE(set.IndexOf(pInstrument), 0);
    // Starts at a value no voice has, so the 2 expected below must have been written by GetStaff.
    int nVoice = -1;
    EXPECT_EQ(pInstrument->GetStaff(&nVoice), pStaff);
    EXPECT_EQ(nVoice, 2);
    EXPECT_EQ(pInstrument->GetChannel(), 6);
    EXPECT_EQ(pInstrument->GetProgram(), 33);
    EXPECT_EQ(pInstrument->GetTranspose(), -2);
    EXPECT_EQ(pInstrument->GetVolume(), 80);
    // The flags are carried over apart from the values: only the volume was marked as set above,
    // so the pan must not count as set.
    EXPECT_TRUE(pInstrument->IsVolumeSet());
    EXPECT_FALSE(pInstrument->IsPanSet());

    // The voice's program and settings are the instrument's from now on.
    pInstrument->SetPan(20);
    // Set on the instrument, read from the staff: the new pan shows in the voice's settings, and
    // its flag has gone from unset to set along with it.
    EXPECT_EQ(pStaff->GetVoiceSettings(2).pan, 20);
    EXPECT_EQ(pStaff->GetVoiceSettings(2).panSet, 1);
    COpStaffVoiceInstr::Change(nullptr, pStaff, 2, 12);
    // The other direction: a program given to the staff's voice arrives in the bound instrument as
    // its own stored program.
    EXPECT_EQ(pInstrument->GetStoredProgram(), 12);
    EXPECT_EQ(pStaff->GetVoiceProgram(2), 12);

    // Voices out of range are voice 0's; another voice gets its own.
    EXPECT_EQ(pStaff->GetVoiceInstrument(-3), pStaff->GetVoiceInstrument(0));
    // Confirms that the fallback above really led to voice 0 and not to the instrument of voice 2.
    EXPECT_NE(pStaff->GetVoiceInstrument(0), pInstrument);
}

TEST_F(StaffInstrumentTest, BindingMovesAnInstrumentAndTheStaffKeepsWhatItPlayedWith)
{
    doc.AddPart(2);
    // The sync has bound this voice already. Channel 4 is set while the instrument belongs to
    // staff 0, and is traced through the rest of the test.
    CMidiInstrument* pFirst = Staff(0)->GetVoiceInstrument(0);
    pFirst->SetChannel(4);
    // Bound to another staff's voice, it leaves the first one, which keeps
    // the settings and makes a new instrument from them when asked.
    pFirst->SetStaff(Staff(1), 3);
    // Only FindVoiceInstrument can show the gap; GetVoiceInstrument would fill it with a new
    // instrument.
    EXPECT_EQ(Staff(0)->FindVoiceInstrument(0), nullptr);
    EXPECT_EQ(Staff(1)->FindVoiceInstrument(3), pFirst);
    EXPECT_EQ(Staff(0)->GetVoiceSettings(0).channel, 4);

    // An instrument that goes clears the staff's pointer.
    pFirst->SetVolume(55);
    EXPECT_TRUE(set.Remove(pFirst));
    EXPECT_EQ(Staff(1)->FindVoiceInstrument(3), nullptr);
    // The volume was set while the instrument was bound here, so the staff still has it after the
    // instrument has left the set.
    EXPECT_EQ(Staff(1)->GetVoiceSettings(3).volume, 55);
    CMidiInstrument* pRemade = Staff(1)->GetVoiceInstrument(3);
    EXPECT_EQ(pRemade->GetVolume(), 55);
    // Channel 4 was set on staff 0, before the move. It reached this new instrument by travelling
    // with the first one to staff 1, staying in voice 3's settings and being read from there.
    EXPECT_EQ(pRemade->GetChannel(), 4);

    // A staff that goes leaves its instruments in the set, unbound.
    doc.score.GetPart(0)->GetSystemManager()->RemoveStaff(Staff(1));
    // The set still holds the instrument, so the pointer stays usable after the staff is gone;
    // only its link to the staff must be cleared, or it would point to a removed staff.
    EXPECT_EQ(pRemade->GetStaff(), nullptr);
    EXPECT_GE(set.IndexOf(pRemade), 0);
}

TEST_F(StaffInstrumentTest, APercussionStaffPlaysEveryVoiceOnThePercussionInstrument)
{
    doc.AddPart(1);
    CClefChunk percussion(1);
    percussion.SetKind(CClefChunk::kindPercussion);
    // The clef arrives after the sync, when each voice has its own instrument. The staff must
    // therefore turn to the percussion instrument because of the clef, not because its voices are
    // unbound.
    Staff(0)->GetMeasure(0)->CreateStartClef(&percussion, 901);
    CMidiInstrument* pDrums = Staff(0)->GetVoiceInstrument(0);
    EXPECT_EQ(pDrums, set.GetDrumInstrument());
    for (int v = 1; v < CStaff::VOICE_COUNT; ++v)
        EXPECT_EQ(Staff(0)->GetVoiceInstrument(v), pDrums) << v;
    // The percussion instrument serves all voices at once and is not bound to any single staff, so
    // it names none.
    EXPECT_EQ(pDrums->GetStaff(), nullptr);
    // The voices keep their own instruments beside it; a voice without one
    // gets a new one, made from its settings, only when asked for it.
    CMidiInstrument* pOwn = Staff(0)->FindVoiceInstrument(1);
    ASSERT_NE(pOwn, nullptr);
    // CreateVoiceInstrument makes an instrument only where the voice has none; here it hands back
    // the existing one.
    EXPECT_EQ(Staff(0)->CreateVoiceInstrument(1), pOwn);
    // The channel marks the voice's own settings, so that they can be recognised in the instrument
    // made again below.
    pOwn->SetChannel(5);
    ASSERT_TRUE(set.Remove(pOwn));
    EXPECT_EQ(Staff(0)->GetVoiceInstrument(1), pDrums);
    // The request just before was answered with the percussion instrument and left the voice
    // unbound.
    EXPECT_EQ(Staff(0)->FindVoiceInstrument(1), nullptr);
    CMidiInstrument* pMade = Staff(0)->CreateVoiceInstrument(1);
    ASSERT_NE(pMade, nullptr);
    EXPECT_NE(pMade, pDrums);
    // The 5 comes from the settings the staff kept when the voice's own instrument was removed,
    // which shows that the new one was made from them and not from the percussion instrument.
    EXPECT_EQ(pMade->GetChannel(), 5);
    EXPECT_EQ(pMade->GetStaff(), Staff(0));
    EXPECT_EQ(Staff(0)->FindVoiceInstrument(1), pMade);

    // Its record holds the percussion instrument's settings in every block.
    ScoreMidiDocument readDocument;
    CZuzReader reader = DocumentReader(WrittenScore(doc.score));
    ASSERT_TRUE(readDocument.score.LoadZuz(&readDocument, reader));
    const CStaff& read = *readDocument.score.GetPart(0)->GetSystemManager()->GetStaff(0);
    for (int v = 0; v < CStaff::VOICE_COUNT; ++v) {
        SCOPED_TRACE(v);
        // No MIDI model was built for the document read, so these values come from the file alone.
        // Voice 1 had channel 5 on its own instrument when the score was written, yet its block
        // holds the percussion channel as well.
        EXPECT_EQ(read.GetVoiceSettings(v).channel, CMidiInstrument::PERCUSSION_CHANNEL);
        EXPECT_EQ(read.GetVoiceSettings(v).program, 0);
        EXPECT_EQ(read.GetVoiceSettings(v).transpose, 0);
    }
}

TEST_F(StaffInstrumentTest, WithoutAMidiDocumentTheStaffKeepsTheVoiceSettings)
{
    // AddGridPart is called directly, without the sync that AddPart adds, so there is no set in
    // which an instrument could be made.
    CSystemManager& manager = scoretest::AddGridPart(doc.score, 1, 1);
    EXPECT_EQ(manager.GetStaff(0)->GetVoiceInstrument(1), nullptr);
    EXPECT_EQ(manager.GetStaff(0)->CreateVoiceInstrument(1), nullptr);
    COpStaffVoiceInstr::Change(nullptr, manager.GetStaff(0), 1, 17);
    // With no instrument to pass it to, the program is stored on the staff and read back from
    // there.
    EXPECT_EQ(manager.GetStaff(0)->GetVoiceProgram(1), 17);
    EXPECT_EQ(set.GetCount(), 0);
}

TEST_F(StaffInstrumentTest, AStaffVoicesProgramChangeIsRecordedOnTheStaff)
{
    doc.AddPart(1);
    CInstrumentTemplateSet& templates = doc.score.GetInstrumentTemplates();
    // One template, number 0, with program 40. The voice has no program of its own, so it plays
    // whatever the template holds.
    templates.count = 1;
    templates.templates[0].program = 40;
    COpStaffTemplate::Change(nullptr, Staff(0), 0);
    CMidiInstrument* pInstrument = Staff(0)->GetVoiceInstrument(1);
    EXPECT_EQ(pInstrument->GetProgram(), 40);

    const std::string strBefore = Dump();
    pInstrument->ChangeProgram(&doc.manager, 40);
    // Undo returns the number of steps it took back. Zero shows that asking for program 40, which
    // is in effect already, recorded nothing.
    EXPECT_EQ(doc.history.Undo(), 0);
    pInstrument->ChangeProgram(&doc.manager, 12);
    // ChangeProgram opens and names its own step; no BeginOperation is needed around it.
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_INSTRUMENT);
    EXPECT_EQ(pInstrument->GetProgram(), 12);
    EXPECT_EQ(Staff(0)->GetVoiceProgram(1), 12);
    const std::string strChanged = Dump();
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(Dump(), strBefore);
    ASSERT_EQ(doc.history.Redo(), 1);
    EXPECT_EQ(Dump(), strChanged);

    // Back to the template's program: the voice follows the template again.
    pInstrument->ChangeProgram(&doc.manager, 40);
    // The voice stores the marker instead of the number 40. Had it stored 40, the change of the
    // template to 41 below would no longer reach it.
    EXPECT_EQ(pInstrument->GetStoredProgram(), CMidiInstrument::PROGRAM_FROM_STAFF);
    templates.templates[0].program = 41;
    EXPECT_EQ(pInstrument->GetProgram(), 41);
}

// A voice sounds with the settings its step, the undo or the redo gave it:
// the program a played program change left current gives way, and the
// channel the voice sounds on takes program and transposition and is set
// up anew.
TEST_F(StaffInstrumentTest, AVoiceSoundsWithTheSettingsItsStepUndoAndRedoGiveIt)
{
    doc.AddPart(1);
    CMidiInstrument* pInstrument = Staff(0)->GetVoiceInstrument(0);
    table.Place(0, 3, pInstrument);
    // Makes 12 the current program, as a program change met during playback would, while the
    // voice's own setting stays as it was.
    table.SetChannelProgram(12, pInstrument);
    ASSERT_EQ(pInstrument->GetCurrentProgram(), 12);
    // The state is read through this pointer after every step below, so it shows what the channel
    // holds at that moment.
    const tagMidiChannelState* pChannel = table.GetChannelState(0, 3);
    const int nProgram = pInstrument->GetProgram();
    const int nTranspose = pInstrument->GetTranspose();
    // Checks the instrument and the channel together, then that something was sent to the engine.
    // Emptying the recorder at the end makes the next call see the messages of its own step only.
    const auto expectSounding = [&](int nExpectedProgram, int nExpectedTranspose, const char* pszWhen) {
        SCOPED_TRACE(pszWhen);
        EXPECT_EQ(pInstrument->GetCurrentProgram(), nExpectedProgram);
        EXPECT_EQ(pChannel->program, nExpectedProgram);
        EXPECT_EQ(pChannel->transpose, nExpectedTranspose);
        EXPECT_FALSE(engine.messages.empty());
        engine.messages.clear();
    };

    // Each case makes one kind of change and names the transposition expected after it. Changing
    // the program alone must leave the transposition found at the start.
    struct Case {
        const char* pszName;
        std::function<void()> change;
        int nTranspose;
    };
    const Case cases[] = {
        {"voice settings",
         [&] {
             tagVoiceInstrumentSettings settings = Staff(0)->GetVoiceSettings(0);
             settings.program = 40;
             settings.transpose = 5;
             COpStaffVoiceSettings::Change(&doc.manager, Staff(0), 0, settings);
         },
         5},
        {"the program alone", [&] { COpStaffVoiceInstr::Change(&doc.manager, Staff(0), 0, 40); }, nTranspose},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        engine.messages.clear();
        // The change is recorded in the step opened here, so a single Undo takes it back.
        doc.manager.BeginOperation(IDS_PASTE);
        c.change();
        doc.manager.EndOperation();
        expectSounding(40, c.nTranspose, "done");
        ASSERT_EQ(doc.history.Undo(), 1);
        // Expects the program the voice itself holds, not the 12 that happened to be current
        // before the first change.
        expectSounding(nProgram, nTranspose, "undone");
        ASSERT_EQ(doc.history.Redo(), 1);
        expectSounding(40, c.nTranspose, "redone");
        // Puts the starting settings back for the next case. The messages this sends are cleared
        // at the top of the loop.
        ASSERT_EQ(doc.history.Undo(), 1);
    }
}

TEST_F(StaffInstrumentTest, UndoingADeletionBindsTheVoiceAgainWithItsSolo)
{
    doc.AddPart(1);
    CMidiInstrument* pInstrument = Staff(0)->GetVoiceInstrument(2);
    pInstrument->SetPan(12);
    pInstrument->SetSolo(TRUE);
    Staff(0)->GetVoiceInstrument(0);
    const std::string strBefore = Dump();
    // Nothing in this score plays, so all instruments count as unused, even the one that is solo
    // and has a pan of its own.
    set.DeleteUnused(&doc.manager);
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(Staff(0)->FindVoiceInstrument(2), nullptr);
    // The staff keeps the pan although the instrument is gone.
    EXPECT_EQ(Staff(0)->GetVoiceSettings(2).pan, 12);
    const std::string strAfter = Dump();
    ASSERT_EQ(doc.history.Undo(), 1);
    // The dump holds instrument ids and the solo, so equality means the voice is bound to an
    // instrument of the same id and that this one is the solo again.
    EXPECT_EQ(Dump(), strBefore);
    ASSERT_EQ(doc.history.Redo(), 1);
    EXPECT_EQ(Dump(), strAfter);
    // A second undo after the redo shows that the step can be run back and forth more than once.
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(Dump(), strBefore);
}

TEST_F(StaffInstrumentTest, AStaffTrackFindsItsVoiceInstrumentAndANameReachesTheStaff)
{
    doc.AddPart(1);
    CMidiTrack track(doc.midi.NextObjectId(), FALSE);
    track.SyncWith(Staff(0));
    // A track linked to a staff leads to the instruments of that staff's voices. The numbers
    // outside the range of voices are brought into it: 7 ends at voice 3 and, in the next call, -1
    // at voice 0.
    CMidiInstrument* pVoice3 = set.FindOrCreateForChannel(&doc.manager, &track, 7, 5, FALSE);
    EXPECT_EQ(pVoice3, Staff(0)->FindVoiceInstrument(3));
    CMidiInstrument* pVoice0 = set.FindOrCreateForChannel(&doc.manager, &track, -1, 5, FALSE);
    EXPECT_EQ(pVoice0, Staff(0)->FindVoiceInstrument(0));
    // Both instruments existed already, so neither call recorded a step.
    EXPECT_EQ(doc.history.Undo(), 0);

    pVoice3->SetName(CString("Cello"));
    // The name given to voice 3's instrument becomes the name of the whole staff, and the
    // instrument reads it back.
    EXPECT_EQ(Staff(0)->GetName(), CString("Cello"));
    EXPECT_EQ(pVoice3->GetName(), CString("Cello"));
    // The track is a local object. The link is cut before it is destroyed, so the staff does not
    // keep a partner that no longer exists.
    track.SyncWith(nullptr);
}

// The name a voice's program has: its own program, else its template's,
// under the score's instrument naming scheme; with and without the MIDI
// document that holds the voices' instruments.
TEST_F(StaffInstrumentTest, AVoicesInstrumentNameIsThatOfItsOwnProgramOrElseItsTemplates)
{
    // A scheme without names shows the number counted from 1, so program 42 reads " - 43 - ".
    // bFollows says whether the voice takes its program from the template; it stays true when
    // there is no template to take it from.
    struct Case {
        const char* lpszCase;
        int nTemplates;
        int nProgram;
        int nScheme;
        bool bFollows;
        const char* lpszName;
    };
    // The one template plays program 42, "Cello".
    const Case cases[] = {
        {"template's program", 1, tagVoiceInstrumentSettings::TEMPLATE_PROGRAM, 0, true, "Cello"},
        {"own program", 1, 40, 0, false, "Violin"},
        {"own program 0", 1, 0, 0, false, "Grand Piano"},
        {"MT-32 names", 1, 52, 1, false, "Violin 1"},
        {"a scheme without names", 1, tagVoiceInstrumentSettings::TEMPLATE_PROGRAM, 4, true, " - 43 - "},
        {"no template", 0, tagVoiceInstrumentSettings::TEMPLATE_PROGRAM, 0, true, "Grand Piano"},
    };
    for (const bool bWithMidi : {false, true}) {
        ScoreMidiDocument document;
        CSystemManager& manager = scoretest::AddGridPart(document.score, 1, 1);
        if (bWithMidi)
            document.midi.SyncWithScore(&document.score);
        CStaff* pStaff = manager.GetStaff(0);
        CInstrumentTemplateSet& templates = document.score.GetInstrumentTemplates();
        // The entry keeps program 42 in every case. With a count of 0 it must be ignored all the
        // same, and the name falls back to that of program 0, "Grand Piano".
        templates.templates[0].program = 42;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.lpszCase) + (bWithMidi ? ", with MIDI" : ", without MIDI"));
            // All cases of a round share one staff, so each sets the count, the scheme, the
            // template and the program anew and inherits nothing from the case before.
            templates.count = static_cast<short>(c.nTemplates);
            templates.instrumentScheme = static_cast<short>(c.nScheme);
            COpStaffTemplate::Change(nullptr, pStaff, 0);
            COpStaffVoiceInstr::Change(nullptr, pStaff, 2, c.nProgram);
            // The names must be the same in both rounds although an instrument exists only in the
            // second; this line proves that the rounds really differ.
            EXPECT_EQ(pStaff->FindVoiceInstrument(2) != nullptr, bWithMidi);
            EXPECT_EQ(pStaff->FollowsTemplateProgram(2), c.bFollows ? TRUE : FALSE);
            EXPECT_STREQ(pStaff->GetVoiceInstrumentName(2).GetString(), c.lpszName);
        }
    }
}

// A staff's MIDI track is its partner when the partner is a track: none
// before the MIDI model is built, none for an ossia staff, which the build
// gives no track, and none for a partner of another kind.
TEST_F(StaffInstrumentTest, AStaffsMidiTrackIsItsPartnerWhenThatIsATrack)
{
    CSystemManager& manager = scoretest::AddGridPart(doc.score, 3, 1);
    // The kind has to be set before the sync, because the build decides then which staves get a
    // track.
    manager.GetStaff(1)->SetKind(CStaff::kindOssiaBelow);
    EXPECT_EQ(Staff(0)->GetMidiTrack(), nullptr);
    doc.midi.SyncWithScore(&doc.score);
    ASSERT_EQ(doc.midi.GetPartCount(), 1);
    const CMidiPart& part = *doc.midi.GetPart(0);
    for (const int nStaff : {0, 2}) {
        SCOPED_TRACE(nStaff);
        CMidiTrack* pTrack = Staff(nStaff)->GetMidiTrack();
        ASSERT_NE(pTrack, nullptr);
        EXPECT_EQ(pTrack->GetStaff(), Staff(nStaff));
        EXPECT_EQ(pTrack->GetPart(), &part);
    }
    EXPECT_EQ(Staff(1)->GetMidiTrack(), nullptr);
    CMidiPart stranger(doc.midi.NextObjectId(), &doc.midi);
    // The ossia staff has no partner yet, so a part can be linked to it. GetSyncPartner must
    // return that part, while GetMidiTrack has to notice that it is not a track.
    stranger.SyncWith(Staff(1));
    EXPECT_EQ(Staff(1)->GetSyncPartner(), &stranger);
    EXPECT_EQ(Staff(1)->GetMidiTrack(), nullptr);
    // Unlinked before the local part is destroyed, for the staff outlives it.
    stranger.SyncWith(nullptr);
}

// A document that holds a score but says the score is not its own, which is the one difference
// from its base class.
class MidiFileDocument : public ScoreMidiDocument {
public:
    BOOL HasOwnScore() const override { return FALSE; }
};

TEST_F(StaffInstrumentTest, TheProgramNamingIsTheScoresOwnOnly)
{
    EXPECT_EQ(set.GetProgramNaming(), 0);
    doc.AddPart(1);
    doc.score.GetInstrumentTemplates().instrumentScheme = 3;
    // The scheme was written straight into the score after the sync and counts at once, so the set
    // asks the score each time it is needed.
    EXPECT_EQ(set.GetProgramNaming(), 3);
    MidiFileDocument midiFile;
    midiFile.AddPart(1);
    midiFile.score.GetInstrumentTemplates().instrumentScheme = 3;
    // The scheme is 3 here too, but the score is not the document's own, so the naming stays at 0.
    EXPECT_EQ(midiFile.midi.GetInstrumentSet().GetProgramNaming(), 0);
}

TEST_F(StaffInstrumentTest, ASavedScoreReloadsEveryVoicesInstrument)
{
    doc.AddPart(2);
    CMidiInstrument* pSolo = Staff(0)->GetVoiceInstrument(0);
    CMidiInstrument* pOther = Staff(0)->GetVoiceInstrument(1);
    CMidiInstrument* pSecond = Staff(1)->GetVoiceInstrument(2);
    pSolo->SetChannel(2);
    pSolo->SetProgram(19);
    pSolo->SetPan(30);
    pOther->SetChannel(5);
    pOther->SetVolume(70);
    pSecond->SetChannel(2);
    pSecond->SetProgram(56);
    pSecond->SetTranspose(-12);
    // The solo plays on channel 2. The voice on channel 5 is thereby muted, while the second
    // staff's voice shares channel 2 and keeps sounding. The reloaded mutes at the end of the test
    // follow from this, so the channels above matter.
    pSolo->SetSolo(TRUE);
    const ZuzBytes written = WrittenScore(doc.score);

    ScoreMidiDocument readDocument;
    // The MIDI model is linked to a score that is still empty, so every instrument found later was
    // made during the load.
    readDocument.midi.SyncWithScore(&readDocument.score);
    CZuzReader reader = DocumentReader(written);
    ASSERT_TRUE(readDocument.score.LoadZuz(&readDocument, reader));
    const CSystemManager& manager = *readDocument.score.GetPart(0)->GetSystemManager();
    // The load registered every voice's instrument.
    const CMidiInstrument* pReadSolo = manager.GetStaff(0)->FindVoiceInstrument(0);
    const CMidiInstrument* pReadOther = manager.GetStaff(0)->FindVoiceInstrument(1);
    const CMidiInstrument* pReadSecond = manager.GetStaff(1)->FindVoiceInstrument(2);
    ASSERT_TRUE(pReadSolo != nullptr && pReadOther != nullptr && pReadSecond != nullptr);
    // Two staves of four voices each give eight instruments, including those of the voices the
    // test never touched.
    EXPECT_EQ(readDocument.midi.GetInstrumentSet().GetCount(), 8);
    EXPECT_EQ(readDocument.midi.GetInstrumentSet().GetSolo(), pReadSolo);
    EXPECT_EQ(pReadSolo->GetChannel(), 2);
    EXPECT_EQ(pReadSolo->GetProgram(), 19);
    EXPECT_EQ(pReadSolo->GetPan(), 30);
    EXPECT_TRUE(pReadSolo->IsPanSet());
    EXPECT_FALSE(pReadSolo->IsVolumeSet());
    EXPECT_EQ(pReadOther->GetChannel(), 5);
    EXPECT_EQ(pReadOther->GetVolume(), 70);
    EXPECT_EQ(pReadSecond->GetProgram(), 56);
    EXPECT_EQ(pReadSecond->GetTranspose(), -12);
    // The mute in effect was saved: off the solo's channel a voice stays
    // muted once the solo is lifted; on it, it plays.
    EXPECT_TRUE(pReadOther->GetOwnMute());
    EXPECT_FALSE(pReadSecond->GetOwnMute());
    EXPECT_FALSE(pReadSolo->GetOwnMute());
}

// Every fixture file writes the same bytes whether or not its score has a
// MIDI document whose instruments the voices play on.
TEST(StaffInstrumentFiles, FixturesSaveTheSameWithVoiceInstruments)
{
    // This test runs without the fixture, so it sets up its own recorder and port table, which
    // outlive every document made in the loop.
    MidiEngineRecorder engine;
    CMidiPortTable table{{CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper"))}, 1};
    for (const char* lpszName : {"score_v520", "score_v528", "score_v575", "score_v579", "score_v585", "score_v586"}) {
        SCOPED_TRACE(lpszName);
        QFile file(TestDataPath(QString("zuz/%1.zuz").arg(lpszName)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        const ZuzBytes original(data.begin(), data.end());
        // Loads the file into a fresh document and writes it again, with the MIDI model linked
        // before the load when asked for.
        const auto saved = [&](BOOL bWithMidi) {
            ScoreMidiDocument document;
            if (bWithMidi)
                document.midi.SyncWithScore(&document.score);
            CZuzReader reader = DocumentReader(original);
            // An EXPECT, not an ASSERT: the lambda returns a value, and a fatal assertion can only
            // stand in a function that returns void.
            EXPECT_TRUE(document.score.LoadZuz(&document, reader));
            if (bWithMidi) {
                // Without this check the comparison below could pass merely because no instrument
                // was ever made.
                EXPECT_GT(document.midi.GetInstrumentSet().GetCount(), 0);
            }
            return WrittenScore(document.score);
        };
        const ZuzBytes withoutMidi = saved(FALSE);
        // The two results are compared with each other and not with the bytes read, so a fixture
        // in an older format may well be written differently from how it came.
        EXPECT_EQ(saved(TRUE), withoutMidi);
    }
}

} // namespace
} // namespace tv::midi_test
