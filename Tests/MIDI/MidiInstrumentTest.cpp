/*
 * Runs instruments and their set through a test document and checks the values they resolve, the
 * messages they send and the undo steps they leave. Most tests add instruments to the document's
 * set, change them and read the result back. Edits that go through the undo manager are framed by
 * DumpModel: the text taken before the edit is what ExpectUndoRedo must find again after an undo,
 * and it leaves the edit redone. Instruments linked to a local grid or score have to be unlinked
 * before those locals go, because the fixture's document outlives the test body.
 */
#include "../Score/ScoreTestModel.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPortTable.h"
#include "MidiEngineRecorder.h"
#include "MidiTestDocument.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/Score.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "Undo/Operation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tv::midi_test {
namespace {

// The members depend on their order. The reference to the instrument set is bound from doc, so doc
// has to come before it, and since destruction runs backwards the document goes before the port
// table and the engine recorder.
class InstrumentTest : public ::testing::Test {
protected:
    MidiEngineRecorder engine;
    // Two ports, so the tests can use port indexes 0 and 1. Index 1 is device 0, because the
    // mapper takes the first place.
    CMidiPortTable table{{CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper")),
                          CMidiOutPort(0, CString("Soundfont A"))},
                         3};
    RecordingDocument doc;
    CMidiInstrumentSet& set = doc.midi.GetInstrumentSet();
};

// A new instrument stores the marker PROGRAM_FROM_STAFF, not a number. With no staff to ask, the
// getters resolve the marker to 0, so the stored and the resolved program differ from the start.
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

// The chain under test runs from the instrument to its staff, on to the part's score and to that
// score's first template. Each value the instrument does not hold itself is read through this
// chain at the time of the call.
TEST_F(InstrumentTest, AStaffInstrumentDefersToTheStaffTemplate)
{
    scoretest::TestGrid grid(1, 1);
    CScore score;
    CInstrumentTemplateSet& templates = score.GetInstrumentTemplates();
    // The count is raised to at least 1 so that entry 0 lies within the templates in use. The
    // explicit short gives both arguments of max the same type.
    templates.count = std::max<short>(templates.count, 1);
    CInstrumentTemplate& entry = templates.templates[0];
    entry.SetName("Viola");
    entry.program = 41;
    entry.transpose = -3;
    grid.part.SetScore(&score);
    CMidiInstrument* pInstrument = set.AddInstrument();
    // Set before the staff is given, so that the check below proves an instrument with a staff no
    // longer reads as percussion.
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
    // The same -3 as before, but the template now says 5. The value differs from the template's,
    // so this time it is stored as the instrument's own.
    pInstrument->SetTranspose(-3);
    EXPECT_TRUE(pInstrument->HasOwnTranspose());
    pInstrument->SetProgram(7);
    EXPECT_EQ(pInstrument->GetProgram(), 7);
    // The score and the grid are locals, while the instrument belongs to the fixture's document.
    // Both links are cut here so that neither the part nor the instrument keeps a pointer to
    // something destroyed at the end of the test.
    grid.part.SetScore(nullptr);
    pInstrument->SetStaff(nullptr, -1);
}

// Mute and solo work on the pair of port and channel, not on the single instrument. A solo
// outranks the mute flags while it lasts but does not erase them.
TEST_F(InstrumentTest, ASoloMutesEveryOtherChannelWhateverTheOwnFlags)
{
    std::vector<CMidiInstrument*> instruments;
    // Pairs of port and channel. The first two instruments share both, the third shares only the
    // channel with them and the fourth only the port, so a match on one half alone would show up.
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
    // The first two are audible although their channel was muted above, because the solo wins. The
    // other two were never muted and fall silent. The solo check is the exact opposite, so the
    // partner of the solo counts as solo too.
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
    // With the solo gone, the mute set at the beginning shows again.
    EXPECT_TRUE(instruments[0]->IsMuted());

    // A set takes a solo only from its own instruments. This one belongs to the document's set, so
    // the request leaves the solo empty.
    CMidiInstrumentSet other;
    other.SetSolo(instruments[0]);
    EXPECT_EQ(other.GetSolo(), nullptr);
}

// Two kinds of copy. CopySettings hands over channel and fixed flag but leaves name, pan and
// stored program as the target had them. CreateResolvedCopy keeps id, port and name, and replaces
// values that defer to a staff by what they resolve to now.
TEST_F(InstrumentTest, CopiesTakeTheRoutingOrTheResolvedValues)
{
    CMidiInstrument* pSource = set.AddInstrument();
    pSource->SetPort(1);
    pSource->SetChannel(6);
    pSource->SetChannelFixed(TRUE);
    pSource->SetName(CString("Oboe"));
    // Any value other than the default 64 will do. Both copies must read 64 afterwards, which
    // shows that the pan is not carried over.
    pSource->SetPan(12);

    CMidiInstrument* pTarget = set.AddInstrument();
    pTarget->CopySettings(*pSource);
    EXPECT_EQ(pTarget->GetStoredProgram(), CMidiInstrument::PROGRAM_FROM_STAFF);
    EXPECT_EQ(pTarget->GetChannel(), 6);
    EXPECT_TRUE(pTarget->IsChannelFixed());
    EXPECT_EQ(pTarget->GetName(), CString());
    EXPECT_EQ(pTarget->GetPan(), 64);

    // The copy has the id of its source but belongs to no set. PROGRAM_FROM_STAFF has become a
    // plain 0 in it, and the transposition counts as its own, so neither needs a staff any more.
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
    // The counter holds the last id given out, so the next is one higher. It has to be read before
    // the call that uses it up.
    const int nNext = doc.counter.GetValue() + 1;
    // An id of -1 means that the instrument has none yet. An id that is already there, such as the
    // 500 below, is kept.
    CMidiInstrument* pAdded = set.AddExisting(std::make_unique<CMidiInstrument>(-1));
    EXPECT_EQ(pAdded->GetId(), nNext);
    EXPECT_EQ(pAdded->GetOwner(), &set);
    EXPECT_EQ(set.AddExisting(std::make_unique<CMidiInstrument>(500))->GetId(), 500);
}

// The first request makes the instrument and names it from the string table. Asking the set
// afterwards gives the same object, and the count stays at 1.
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
    // Channel 20 is above the highest channel and becomes 15, while program 33 is stored as given.
    CMidiInstrument* pMade = set.FindOrCreateForChannel(&doc.manager, nullptr, 20, 33, FALSE);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetChannel(), 15);
    EXPECT_EQ(pMade->GetPort(), 0);
    EXPECT_EQ(pMade->GetStoredProgram(), 33);
    EXPECT_TRUE(pMade->IsChannelFixed());
    // Asks for the clamped channel with another program. The existing instrument is returned
    // unchanged, so the program matters for a new instrument and not for the search.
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

// The values are set directly, without the undo manager, so the deletion is the only step in the
// history. Each differs from what a new instrument has, so an undo that merely made a fresh one
// would not pass.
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
    // The deletion stands again after the redo in ExpectUndoRedo, so it takes one more undo to end
    // with the instrument present. The result 1 says that a step was undone.
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(DumpModel(doc.midi), strBefore);
}

// Four instruments go in and two stay: the percussion instrument although nothing uses it, and the
// one with an event use. The two bare ones are removed in a step that a single undo takes back.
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
    // Gives back the use taken above, so that the counter is balanced before the document is
    // destroyed.
    pUsed->RemoveEventUse();
}

TEST_F(InstrumentTest, ProgramChangesWithoutAStaffAreOneUndoStep)
{
    CMidiInstrument* pInstrument = set.AddInstrument();
    const std::string strBefore = DumpModel(doc.midi);
    // Without a staff the program already reads 0, so asking for 0 changes nothing and records no
    // step. The undo that follows therefore returns 0.
    pInstrument->ChangeProgram(&doc.manager, 0);
    EXPECT_EQ(doc.history.Undo(), 0);
    pInstrument->ChangeProgram(&doc.manager, 41);
    EXPECT_EQ(pInstrument->GetProgram(), 41);
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_INSTRUMENT);
    ExpectUndoRedo(doc, strBefore, DumpModel);
}

// Channels count from 0, so 9 is the tenth, which General MIDI reserves for percussion. An
// instrument made for it is marked as percussion, one made for channel 2 is not.
TEST_F(InstrumentTest, AnEventOnANewChannelPlaysOnAFixedInstrumentOfThatChannel)
{
    CMidiInstrument* pMade = doc.midi.CreateInstrumentForChannel(9);
    EXPECT_TRUE(pMade->IsPercussion());
    EXPECT_TRUE(pMade->IsChannelFixed());
    EXPECT_EQ(pMade->GetPort(), 0);
    EXPECT_EQ(pMade->GetStoredProgram(), 0);
    EXPECT_FALSE(doc.midi.CreateInstrumentForChannel(2)->IsPercussion());
}

// Validating sorts the set, moves instruments that are not fixed and clears
// their flags; in a step, undo gives back all three, redo the validated set.
TEST_F(InstrumentTest, AValidationInAStepIsUndoneToTheOrderChannelsAndFlags)
{
    // Added in the wrong order on purpose: channel 6 comes before channel 4. The validation has to
    // swap the two and then pack them onto channels 0 and 1.
    CMidiInstrument* pHigh = set.AddInstrument();
    pHigh->SetChannel(6);
    CMidiInstrument* pLow = set.AddInstrument();
    pLow->SetChannel(4);
    for (CMidiInstrument* pInstrument : {pHigh, pLow}) {
        pInstrument->AddEventUse();
        pInstrument->AddNoteUse();
    }
    const std::string strBefore = DumpModel(doc.midi);
    // The open operation collects what the validation changes, so that order, channels and flags
    // come back with a single undo.
    doc.manager.BeginOperation(IDS_PASTE);
    EXPECT_TRUE(set.ValidateAllocation(&doc.manager));
    doc.manager.EndOperation();
    EXPECT_EQ(set.GetInstrument(0), pLow);
    EXPECT_EQ(pLow->GetChannel(), 0);
    EXPECT_EQ(pHigh->GetChannel(), 1);
    EXPECT_FALSE(pLow->NeedsReallocation() || pHigh->NeedsReallocation());
    ExpectUndoRedo(doc, strBefore, DumpModel);
    ASSERT_EQ(doc.history.Undo(), 1);
    EXPECT_EQ(set.GetInstrument(0), pHigh);
    EXPECT_TRUE(pLow->NeedsReallocation() && pHigh->NeedsReallocation());
    // Returns the uses in the reverse order of taking them, one note use and one event use for
    // each instrument.
    for (CMidiInstrument* pInstrument : {pHigh, pLow}) {
        pInstrument->RemoveNoteUse();
        pInstrument->RemoveEventUse();
    }
}

TEST_F(InstrumentTest, TheSetUpOfAllUsedInstrumentsGoesToTheEngine)
{
    CMidiInstrument* pUsed = set.AddInstrument();
    pUsed->AddEventUse();
    set.AddInstrument();
    // Forgets whatever was recorded up to here, so that the count below belongs to this one call.
    // The same is done before the next call.
    engine.messages.clear();
    set.SendAllSetups();
    EXPECT_EQ(engine.messages.size(), 6u);
    engine.messages.clear();
    set.SustainOffAll();
    EXPECT_EQ(engine.messages, (std::vector<std::string>{"000040B0/3", "000040B0/3"}));
    pUsed->RemoveEventUse();
}

// Adds a part with two bars and two instruments on channels 1 and 2. Both instruments can have
// events on the one track that m_pTrack points to, so the tests can check that they are kept
// apart.
class InstrumentLevelsTest : public InstrumentTest {
protected:
    void SetUp() override
    {
        m_pTrack = AddPartWithTrack(doc, 2);
        m_pFirst = set.AddInstrument();
        m_pFirst->SetChannel(1);
        m_pSecond = set.AddInstrument();
        m_pSecond->SetChannel(2);
    }
    CMidiMeasure* Measure(int nBar) const { return m_pTrack->GetMeasureByIndex(nBar); }

    CMidiTrack* m_pTrack = nullptr;
    CMidiInstrument* m_pFirst = nullptr;
    CMidiInstrument* m_pSecond = nullptr;
};

// Refreshing at a tick gives each instrument with events the levels in force there. For each level
// the last event at or before the tick counts, and where there is none the default returns, 64 for
// pan and 100 for volume.
TEST_F(InstrumentLevelsTest, LevelsAreReadBackFromTheLastEventsAtOrBeforeTheTick)
{
    // Controller values have 14 bits with the familiar 0 to 127 in the upper seven. 30 << 7 is
    // 3840 and reads back as 30, and the 5 in the low bits of the volume below does not change its
    // 90.
    CMidiControlEvent::Insert(nullptr, Measure(0), m_pFirst, 0, CMidiEvent::CONTROLLER_PAN, 30 << 7);
    CMidiControlEvent::Insert(nullptr, Measure(0), m_pFirst, 100, CMidiEvent::CONTROLLER_VOLUME, 90 << 7 | 5);
    CMidiProgramChange::Insert(nullptr, Measure(0), m_pFirst, 50, 40, FALSE);
    CMidiProgramChange::Insert(nullptr, Measure(0), m_pFirst, 300, 7, TRUE);
    CMidiControlEvent::Insert(nullptr, Measure(1), m_pFirst, 0, CMidiEvent::CONTROLLER_PAN, 100 << 7);
    // Another instrument's levels on the same track are its own.
    CMidiControlEvent::Insert(nullptr, Measure(0), m_pSecond, 10, CMidiEvent::CONTROLLER_PAN, 5 << 7);
    CMidiInstrument* pUnused = set.AddInstrument();
    pUnused->SetPan(3);
    // Values set by hand, which the refresh has to replace. It also has to clear the marks that
    // say they were set, as the loop checks.
    m_pFirst->SetPan(1);
    m_pFirst->SetVolume(2);
    const int nBar = Measure(1)->GetStartTick();

    // The expected levels at one tick. PROGRAM_FROM_STAFF here means that no program was set by an
    // event, so the current program must equal GetProgram. The ticks sit on both sides of an
    // event: at 99 the volume is still 100, and at 100 the event there already counts and gives
    // 90.
    struct Case {
        int nTick;
        int nPan;
        int nVolume;
        int nProgram;
    } cases[] = {
        {0, 30, 100, CMidiInstrument::PROGRAM_FROM_STAFF},
        {99, 30, 100, 40},
        {100, 30, 90, 40},
        // A program change that follows the instrument sets no program.
        {nBar - 1, 30, 90, CMidiInstrument::PROGRAM_FROM_STAFF},
        {nBar, 100, 90, CMidiInstrument::PROGRAM_FROM_STAFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTick);
        set.RefreshFromEvents(c.nTick);
        EXPECT_EQ(m_pFirst->GetPan(), c.nPan);
        EXPECT_EQ(m_pFirst->GetVolume(), c.nVolume);
        EXPECT_EQ(m_pFirst->GetCurrentProgram(),
                  c.nProgram == CMidiInstrument::PROGRAM_FROM_STAFF ? m_pFirst->GetProgram() : c.nProgram);
        EXPECT_FALSE(m_pFirst->IsPanSet() || m_pFirst->IsVolumeSet());
        EXPECT_EQ(m_pSecond->GetPan(), c.nTick >= 10 ? 5 : 64);
    }
    // No event lies before tick -1, so the pan of 5 left by the last case must fall back to 64 and
    // not linger.
    set.RefreshFromEvents(-1);
    EXPECT_EQ(m_pSecond->GetPan(), 64);
    // Only instruments with events are read back.
    EXPECT_EQ(pUnused->GetPan(), 3);
    EXPECT_TRUE(pUnused->IsPanSet());
}

// Two events of the same controller share tick 100 and the track, one for each instrument. The
// change must find the event by instrument as well, or it would alter the wrong one.
TEST_F(InstrumentLevelsTest, AControllerAtATickChangesTheInstrumentsEventOrMakesOne)
{
    CMidiControlEvent* pOthers = CMidiControlEvent::Insert(nullptr, Measure(0), m_pSecond, 100, 7, 20 << 7);
    CMidiControlEvent* pOwn = CMidiControlEvent::Insert(nullptr, Measure(0), m_pFirst, 100, 7, 30 << 7);
    const std::string strBefore = DumpModel(doc.midi);
    m_pFirst->ChangeControllerAt(&doc.manager, 100, 7, 90 << 7);
    EXPECT_EQ(pOwn->GetValue7(), 90);
    EXPECT_EQ(pOthers->GetValue7(), 20);
    EXPECT_EQ(doc.history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_CONTROLLER_VALUE);
    ExpectUndoRedo(doc, strBefore, DumpModel);

    // A fresh starting point with the first change still in place, so that the second undo check
    // covers just the new event.
    const std::string strOneMade = DumpModel(doc.midi);
    // The tick counts from the start of the track, not of the bar. No event is there, so one has
    // to be made and put in bar 1.
    const int nTick = Measure(1)->GetStartTick() + 30;
    m_pFirst->ChangeControllerAt(&doc.manager, nTick, 10, 12 << 7);
    const auto* pMade = EventCast<CMidiControlEvent>(m_pTrack->FindEventAt(nTick, CMidiTrackEvent::statusControl, 10));
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetInstrument(), m_pFirst);
    EXPECT_EQ(pMade->GetValue7(), 12);
    EXPECT_EQ(pMade->GetMeasure(), Measure(1));
    ExpectUndoRedo(doc, strOneMade, DumpModel);
    // Past the last bar nothing is made.
    m_pFirst->ChangeControllerAt(&doc.manager, 100000, 10, 1);
    EXPECT_EQ(m_pTrack->FindEventAt(100000, CMidiTrackEvent::statusControl, 10), nullptr);
}

// Application settings with the colours of channels and voices and the
// internal choice of what a staff's instrument shows.
class InstrumentColorSettings {
public:
    // The previous settings are saved before the new ones are installed. An object of this class
    // must therefore live in a scope, and nested ones have to end in reverse order.
    explicit InstrumentColorSettings(DWORD dwMode) : m_pPrevious(GetSettings())
    {
        m_owner.CreateVisibleSet(false);
        m_owner.CreateInternalSet(false);
        Add(*m_owner.GetInternalSet(), 160, dwMode);
        // Channel n gets 0x100 + n and voice n gets 0x200 + n, so an expected colour tells where
        // it came from: 0x105 is channel 5 and 0x202 is voice 2.
        for (UINT n = 0; n < 16; ++n)
            Add(*m_owner.GetVisibleSet(), 1284 + n, 0x100 + n);
        for (UINT n = 0; n < 4; ++n)
            Add(*m_owner.GetVisibleSet(), 1554 + n, 0x200 + n);
        SetSettings(&m_owner);
    }
    // The destructor body runs before m_owner is destroyed, so the application never points at
    // settings that are gone.
    ~InstrumentColorSettings() { SetSettings(m_pPrevious); }
    InstrumentColorSettings(const InstrumentColorSettings&) = delete;
    InstrumentColorSettings& operator=(const InstrumentColorSettings&) = delete;

private:
    // The set becomes the owner of the item.
    static void Add(CPropertySet& set, UINT nId, DWORD dwValue)
    {
        auto pItem = std::make_unique<CPropertyItem_dword>(nId);
        pItem->Init(dwValue, false);
        set.AddItem(std::move(pItem));
    }

    IPropertiesOwner m_owner;
    IPropertiesOwner* m_pPrevious;
};

TEST_F(InstrumentTest, TheColourIsTheChannelsWithoutAStaffElseAsTheSettingsChoose)
{
    scoretest::TestGrid grid(1, 1);
    CScore score;
    CInstrumentTemplateSet& templates = score.GetInstrumentTemplates();
    templates.count = 1;
    templates.templates[0].colour = 0xABCDEF;
    grid.part.SetScore(&score);
    CMidiInstrument* pStaffless = set.AddInstrument();
    // Channel 19 is above 15 and takes the colour of channel 3, since 19 - 16 = 3.
    pStaffless->SetChannel(19);
    CMidiInstrument* pVoice = set.AddInstrument();
    pVoice->SetChannel(5);
    pVoice->SetStaff(grid.Staff(0), 2);
    // One row for each mode, first the instrument without a staff, then the one with voice 2 on a
    // staff. The first ignores the mode. The second gets 0, the voice's colour, the template's
    // colour and again 0.
    const DWORD expected[][2] = {{0x103, 0}, {0x103, 0x202}, {0x103, 0xABCDEF}, {0x103, 0}};
    for (DWORD dwMode = 0; dwMode < 4; ++dwMode) {
        SCOPED_TRACE(dwMode);
        // The added 0x10 must make no difference, since the mode sits in the low bits: 0x12 has to
        // act like 2. The object ends with each pass, so the next starts from the previous
        // settings.
        const InstrumentColorSettings settings(dwMode | 0x10);
        EXPECT_EQ(pStaffless->GetColor(), expected[dwMode][0]);
        EXPECT_EQ(pVoice->GetColor(), expected[dwMode][1]);
        EXPECT_EQ(CMidiPortTable::GetChannelColor(5), 0x105u);
    }
    // A staff without a template shows the channel's colour.
    grid.part.SetScore(nullptr);
    const InstrumentColorSettings settings(2);
    EXPECT_EQ(pVoice->GetColor(), 0x105u);
    pVoice->SetStaff(nullptr, -1);
}

} // namespace
} // namespace tv::midi_test
