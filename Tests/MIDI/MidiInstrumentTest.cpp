#include "../Score/ScoreTestModel.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPortTable.h"
#include "MidiEngineRecorder.h"
#include "MidiTestDocument.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tv::midi_test {
namespace {

class InstrumentTest : public ::testing::Test {
protected:
    MidiEngineRecorder engine;
    CMidiPortTable table{{CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper")),
                          CMidiOutPort(0, CString("Soundfont A"))},
                         3};
    RecordingDocument doc;
    CMidiInstrumentSet& set = doc.midi.GetInstrumentSet();
};

TEST_F(InstrumentTest, ValuesThatDeferToAStaffReadZeroWithoutOne)
{
    CMidiInstrument* pInstrument = set.AddInstrument();
    EXPECT_EQ(pInstrument->GetStoredProgram(), CMidiInstrument::PROGRAM_FROM_STAFF);
    EXPECT_EQ(pInstrument->GetProgram(), 0);
    EXPECT_EQ(pInstrument->GetCurrentProgram(), 0);
    EXPECT_EQ(pInstrument->GetTranspose(), 0);
    EXPECT_FALSE(pInstrument->HasOwnTranspose());
    EXPECT_EQ(pInstrument->GetVoiceOrChannel(), 0);
    EXPECT_EQ(pInstrument->GetMidi(), &doc.midi);
    EXPECT_EQ(pInstrument->GetOwner(), &set);
}

TEST_F(InstrumentTest, AStaffInstrumentDefersToTheStaffTemplate)
{
    scoretest::TestGrid grid(1, 1);
    CScore score;
    CInstrumentTemplateSet& templates = score.GetInstrumentTemplates();
    templates.count = std::max<short>(templates.count, 1);
    CInstrumentTemplate& entry = templates.templates[0];
    entry.SetName("Viola");
    entry.program = 41;
    entry.transpose = -3;
    grid.part.SetScore(&score);
    CMidiInstrument* pInstrument = set.AddInstrument();
    pInstrument->SetPercussion(TRUE);
    pInstrument->SetStaff(grid.Staff(0), 2);
    EXPECT_EQ(pInstrument->GetProgram(), 41);
    EXPECT_EQ(pInstrument->GetTranspose(), -3);
    EXPECT_FALSE(pInstrument->IsPercussion());
    EXPECT_EQ(pInstrument->GetName(), CString("Viola"));
    EXPECT_EQ(pInstrument->GetVoiceOrChannel(), 2);
    // The template's transposition is kept as the template's, so that a
    // later change of the template is followed.
    pInstrument->SetTranspose(-3);
    EXPECT_FALSE(pInstrument->HasOwnTranspose());
    entry.transpose = 5;
    EXPECT_EQ(pInstrument->GetTranspose(), 5);
    pInstrument->SetTranspose(-3);
    EXPECT_TRUE(pInstrument->HasOwnTranspose());
    pInstrument->SetProgram(7);
    EXPECT_EQ(pInstrument->GetProgram(), 7);
    grid.part.SetScore(nullptr);
    pInstrument->SetStaff(nullptr, -1);
}

TEST_F(InstrumentTest, ASoloMutesEveryOtherChannelWhateverTheOwnFlags)
{
    std::vector<CMidiInstrument*> instruments;
    const int places[][2] = {{1, 3}, {1, 3}, {0, 3}, {1, 4}};
    for (const auto& place : places) {
        CMidiInstrument* pInstrument = set.AddInstrument();
        pInstrument->SetPort(place[0]);
        pInstrument->SetChannel(place[1]);
        instruments.push_back(pInstrument);
    }
    // Muting one mutes its channel partner too.
    instruments[1]->SetMute(TRUE);
    EXPECT_TRUE(instruments[0]->IsMuted());
    EXPECT_FALSE(instruments[2]->IsMuted());

    instruments[0]->SetSolo(TRUE);
    const BOOL expected[] = {FALSE, FALSE, TRUE, TRUE};
    for (size_t i = 0; i < instruments.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(instruments[i]->IsMuted(), expected[i]);
        EXPECT_EQ(instruments[i]->IsSolo(), !expected[i]);
    }
    // Only a partner of the solo clears it.
    instruments[3]->SetSolo(FALSE);
    EXPECT_EQ(set.GetSolo(), instruments[0]);
    instruments[1]->SetSolo(FALSE);
    EXPECT_EQ(set.GetSolo(), nullptr);
    EXPECT_TRUE(instruments[0]->IsMuted());

    CMidiInstrumentSet other;
    other.SetSolo(instruments[0]);
    EXPECT_EQ(other.GetSolo(), nullptr);
}

TEST_F(InstrumentTest, CopiesTakeTheRoutingOrTheResolvedValues)
{
    CMidiInstrument* pSource = set.AddInstrument();
    pSource->SetPort(1);
    pSource->SetChannel(6);
    pSource->SetChannelFixed(TRUE);
    pSource->SetName(CString("Oboe"));
    pSource->SetPan(12);

    CMidiInstrument* pTarget = set.AddInstrument();
    pTarget->CopySettings(*pSource);
    EXPECT_EQ(pTarget->GetStoredProgram(), CMidiInstrument::PROGRAM_FROM_STAFF);
    EXPECT_EQ(pTarget->GetChannel(), 6);
    EXPECT_TRUE(pTarget->IsChannelFixed());
    EXPECT_EQ(pTarget->GetName(), CString());
    EXPECT_EQ(pTarget->GetPan(), 64);

    const auto pCopy = pSource->CreateResolvedCopy();
    EXPECT_EQ(pCopy->GetId(), pSource->GetId());
    EXPECT_EQ(pCopy->GetOwner(), nullptr);
    EXPECT_EQ(pCopy->GetStoredProgram(), 0);
    EXPECT_TRUE(pCopy->HasOwnTranspose());
    EXPECT_EQ(pCopy->GetName(), CString("Oboe"));
    EXPECT_EQ(pCopy->GetPort(), 1);
    EXPECT_EQ(pCopy->GetPan(), 64);
}

TEST_F(InstrumentTest, AddExistingGivesAnInstrumentWithoutIdTheNextOne)
{
    const int nNext = doc.counter.GetValue() + 1;
    CMidiInstrument* pAdded = set.AddExisting(std::make_unique<CMidiInstrument>(-1));
    EXPECT_EQ(pAdded->GetId(), nNext);
    EXPECT_EQ(pAdded->GetOwner(), &set);
    EXPECT_EQ(set.AddExisting(std::make_unique<CMidiInstrument>(500))->GetId(), 500);
}

TEST_F(InstrumentTest, ThePercussionInstrumentIsMadeOnceAndNamed)
{
    CMidiInstrument* pDrums = doc.midi.GetDrumInstrument();
    EXPECT_EQ(pDrums->GetName(), LoadStringResource(IDS_PERCUSSION_INSTRUMENT));
    EXPECT_TRUE(pDrums->IsPercussion());
    EXPECT_EQ(pDrums->GetStoredProgram(), 0);
    EXPECT_TRUE(pDrums->HasOwnTranspose());
    EXPECT_EQ(set.GetDrumInstrument(), pDrums);
    EXPECT_EQ(set.GetCount(), 1);
}

TEST_F(InstrumentTest, FindOrCreateClampsTheChannelAndMakesAFixedInstrumentOnce)
{
    const std::string strBefore = DumpModel(doc.midi);
    CMidiInstrument* pMade = set.FindOrCreateForChannel(&doc.manager, nullptr, 20, 33, FALSE);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetChannel(), 15);
    EXPECT_EQ(pMade->GetPort(), 0);
    EXPECT_EQ(pMade->GetStoredProgram(), 33);
    EXPECT_TRUE(pMade->IsChannelFixed());
    EXPECT_EQ(set.FindOrCreateForChannel(&doc.manager, nullptr, 15, 1, FALSE), pMade);
    EXPECT_EQ(set.GetCount(), 1);
    ExpectUndoRedo(doc, strBefore, DumpModel);
}

TEST_F(InstrumentTest, CreateInstrumentIsOneStepThatUndoTakesBack)
{
    const std::string strBefore = DumpModel(doc.midi);
    CMidiInstrument* pMade = doc.manager.CreateInstrument(&doc.midi, 19, 1, 9, TRUE, TRUE);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(set.FindById(pMade->GetId()), pMade);
    EXPECT_EQ(pMade->GetStoredProgram(), 19);
    EXPECT_TRUE(pMade->IsPercussion() && pMade->IsChannelFixed());
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_INSERT_INSTRUMENT);
    ExpectUndoRedo(doc, strBefore, DumpModel);
}

TEST_F(InstrumentTest, UndoingADeletionBringsBackTheWholeInstrument)
{
    CMidiInstrument* pInstrument = set.AddInstrument();
    pInstrument->SetProgram(7);
    pInstrument->SetTranspose(-5);
    pInstrument->SetPan(20);
    pInstrument->SetVolume(70);
    pInstrument->SetMute(TRUE);
    pInstrument->SetName(CString("Horn"));
    const std::string strBefore = DumpModel(doc.midi);
    pInstrument->DeleteInstrument(&doc.manager);
    EXPECT_EQ(set.GetCount(), 0);
    ExpectUndoRedo(doc, strBefore, DumpModel);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(DumpModel(doc.midi), strBefore);
}

TEST_F(InstrumentTest, DeleteUnusedKeepsThePercussionInstrumentAndUsedOnes)
{
    CMidiInstrument* pDrums = doc.midi.GetDrumInstrument();
    CMidiInstrument* pUsed = set.AddInstrument();
    pUsed->AddEventUse();
    set.AddInstrument();
    set.AddInstrument();
    const std::string strBefore = DumpModel(doc.midi);
    set.DeleteUnused(&doc.manager);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_GE(set.IndexOf(pDrums), 0);
    EXPECT_GE(set.IndexOf(pUsed), 0);
    ExpectUndoRedo(doc, strBefore, DumpModel);
    pUsed->RemoveEventUse();
}

TEST_F(InstrumentTest, ProgramChangesWithoutAStaffAreOneUndoStep)
{
    CMidiInstrument* pInstrument = set.AddInstrument();
    const std::string strBefore = DumpModel(doc.midi);
    pInstrument->ChangeProgram(&doc.manager, 0);
    EXPECT_EQ(doc.history.Undo(), 0);
    pInstrument->ChangeProgram(&doc.manager, 41);
    EXPECT_EQ(pInstrument->GetProgram(), 41);
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_INSTRUMENT);
    ExpectUndoRedo(doc, strBefore, DumpModel);
}

TEST_F(InstrumentTest, AnEventOnANewChannelPlaysOnAFixedInstrumentOfThatChannel)
{
    CMidiInstrument* pMade = doc.midi.CreateInstrumentForChannel(9);
    EXPECT_TRUE(pMade->IsPercussion());
    EXPECT_TRUE(pMade->IsChannelFixed());
    EXPECT_EQ(pMade->GetPort(), 0);
    EXPECT_EQ(pMade->GetStoredProgram(), 0);
    EXPECT_FALSE(doc.midi.CreateInstrumentForChannel(2)->IsPercussion());
}

TEST_F(InstrumentTest, TheSetUpOfAllUsedInstrumentsGoesToTheEngine)
{
    CMidiInstrument* pUsed = set.AddInstrument();
    pUsed->AddEventUse();
    set.AddInstrument();
    engine.messages.clear();
    set.SendAllSetups();
    EXPECT_EQ(engine.messages.size(), 6u);
    engine.messages.clear();
    set.SustainOffAll();
    EXPECT_EQ(engine.messages, (std::vector<std::string>{"000040B0/3", "000040B0/3"}));
    pUsed->RemoveEventUse();
}

} // namespace
} // namespace tv::midi_test
