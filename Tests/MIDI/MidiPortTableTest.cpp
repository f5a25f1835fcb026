/*
 * Drives the port table that gives instruments a port and a MIDI channel, and checks both the
 * resulting places and the traffic sent to the engine. A test builds a local table from a port
 * list and a mask of enabled slots, adds instruments to the fixture's document, then allocates,
 * acquires or moves them. The engine recorder collects messages, masks and echo starts, so tests
 * clear its message list just before the step they measure. Console and link handlers are swapped
 * in for single tests, write to global lists, and are put back at the end.
 */
#include "MIDI/MidiConsoleLink.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPortTable.h"
#include "MidiEngineRecorder.h"
#include "MidiTestDocument.h"
#include "../Score/ScoreTestModel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tv::midi_test {
namespace {

// With this single slot there are fifteen melodic channels, 0 to 15 without 9, and one percussion
// channel, 9.
std::vector<CMidiOutPort> MapperOnly()
{
    return {CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper"))};
}

// List position is the slot number and the bit in the mask: the mapper is slot 0 (mask 1) and
// device 0 is slot 1 (mask 2), so mask 3 enables both.
std::vector<CMidiOutPort> MapperAndDevice()
{
    return {CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper")),
            CMidiOutPort(0, CString("Soundfont A"))};
}

using Place = std::pair<int, int>;

// The table is not a member: tests create it in their own body, so it is destroyed before the
// document and the recorder it works with.
class PortTableTest : public ::testing::Test {
protected:
    // Instruments with events, and with notes when asked.
    std::vector<CMidiInstrument*> AddUsed(int nCount, BOOL bNotes, BOOL bPercussion = FALSE)
    {
        std::vector<CMidiInstrument*> added;
        for (int i = 0; i < nCount; ++i) {
            CMidiInstrument* pInstrument = doc.midi.AddInstrument();
            pInstrument->SetPercussion(bPercussion);
            // An event use without a note use makes the second kind of instrument, which
            // allocation puts together on a shared channel.
            pInstrument->AddEventUse();
            if (bNotes)
                pInstrument->AddNoteUse();
            added.push_back(pInstrument);
        }
        return added;
    }
    // Pairs port with channel in the order of the given list, not in channel order, so a
    // comparison also shows which instrument got which place.
    static std::vector<Place> Places(const std::vector<CMidiInstrument*>& instruments)
    {
        std::vector<Place> places;
        for (const CMidiInstrument* pInstrument : instruments)
            places.emplace_back(pInstrument->GetPort(), pInstrument->GetChannel());
        return places;
    }
    static std::vector<Place> MapperChannels(std::vector<int> channels)
    {
        std::vector<Place> places;
        for (int nChannel : channels)
            places.emplace_back(0, nChannel);
        return places;
    }

    // Declared before the document so that the recorder is constructed first and destroyed last.
    MidiEngineRecorder engine;
    RecordingDocument doc;
};

TEST_F(PortTableTest, FifteenMelodicInstrumentsTakeAChannelEachAroundThePercussionChannel)
{
    // The document is not handed this table when it validates below, so the table has to exist
    // before that call.
    CMidiPortTable table(MapperOnly(), 1);
    const auto instruments = AddUsed(15, TRUE);
    EXPECT_TRUE(doc.midi.ValidateInstrumentAllocation());
    EXPECT_EQ(Places(instruments), MapperChannels({0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15}));
}

TEST_F(PortTableTest, InstrumentsWithoutNotesShareTheChannelAfterThoseWithNotes)
{
    CMidiPortTable table(MapperOnly(), 1);
    const auto withNotes = AddUsed(14, TRUE);
    // Fourteen of the fifteen melodic channels are taken by instruments with notes; only channel
    // 15 is left, and both of these land there.
    const auto withoutNotes = AddUsed(2, FALSE);
    EXPECT_TRUE(table.Allocate(doc.midi));
    EXPECT_EQ(Places(withNotes), MapperChannels({0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}));
    EXPECT_EQ(Places(withoutNotes), MapperChannels({15, 15}));
}

TEST_F(PortTableTest, TwentyStavesShareChannelsByTheirIndexModuloTheFreeChannels)
{
    CMidiPortTable table(MapperOnly(), 1);
    scoretest::TestGrid grid(20, 1);
    const auto instruments = AddUsed(20, TRUE);
    // A staff is what lets instruments share here: the stave's index modulo 15 picks from the
    // melodic list. Staff 9 gets channel 10, because 9 is skipped, and staff 15 wraps round to
    // channel 0.
    for (int s = 0; s < 20; ++s)
        instruments[static_cast<size_t>(s)]->SetStaff(grid.Staff(s), 0);
    EXPECT_TRUE(table.Allocate(doc.midi));
    const std::vector<int> melodic = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15};
    for (int s = 0; s < 20; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(instruments[static_cast<size_t>(s)]->GetChannel(), melodic[static_cast<size_t>(s % 15)]);
    }
}

TEST_F(PortTableTest, GroupedAllocationFailsWhenGroupsOutnumberChannelsAndTheRestKeepTheirPlace)
{
    CMidiPortTable table(MapperOnly(), 1);
    const auto instruments = AddUsed(20, TRUE);
    // Twenty different programs and no staves make twenty groups for fifteen channels. Channel 3
    // is a starting value that shows afterwards which instruments were left untouched.
    for (int i = 0; i < 20; ++i) {
        instruments[static_cast<size_t>(i)]->SetProgram(i);
        instruments[static_cast<size_t>(i)]->SetChannel(3);
    }
    EXPECT_FALSE(table.Allocate(doc.midi));
    // Programs 0..19 sort as groups -19..0: the first fifteen groups get channels.
    EXPECT_EQ(instruments[19]->GetChannel(), 0);
    // Program 5 is group -5, the fifteenth from -19 upwards, so it takes the last melodic channel.
    // Programs 0 to 4 come after it and find none.
    EXPECT_EQ(instruments[5]->GetChannel(), 15);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(instruments[static_cast<size_t>(i)]->GetChannel(), 3) << i;
}

TEST_F(PortTableTest, AFixedInstrumentKeepsItsChannelAndTheOthersSkipIt)
{
    CMidiPortTable table(MapperOnly(), 1);
    const auto fixed = AddUsed(1, TRUE);
    // No channel is set first, so the one being fixed is the default, channel 0.
    fixed[0]->SetChannelFixed(TRUE);
    const auto others = AddUsed(2, TRUE);
    EXPECT_TRUE(table.Allocate(doc.midi));
    EXPECT_EQ(Places(fixed), MapperChannels({0}));
    EXPECT_EQ(Places(others), MapperChannels({1, 2}));
}

TEST_F(PortTableTest, AFixedInstrumentOnADisabledPortHoldsAChannelOfTheLowestEnabledOne)
{
    CMidiPortTable table(MapperAndDevice(), 2);
    const auto fixed = AddUsed(1, TRUE);
    fixed[0]->SetChannelFixed(TRUE);
    // Channel 20 lies outside 0 to 15, so an unchanged value at the end shows that allocation did
    // not rewrite the instrument's own choice.
    fixed[0]->SetChannel(20);
    const auto others = AddUsed(1, TRUE);
    EXPECT_TRUE(table.Allocate(doc.midi));
    // The free instrument gets channel 1 of slot 1, not channel 0, since that one is held for the
    // fixed instrument.
    EXPECT_EQ(Places(others), (std::vector<Place>{{1, 1}}));
    // Its own choice stays for when the port is back.
    EXPECT_EQ(Places(fixed), (std::vector<Place>{{0, 20}}));
}

TEST_F(PortTableTest, PercussionInstrumentsShareTheOnlyPercussionChannel)
{
    CMidiPortTable table(MapperOnly(), 1);
    // The second TRUE marks them as percussion; two of them on one channel is still a successful
    // allocation, not a shortage.
    const auto drums = AddUsed(2, TRUE, TRUE);
    EXPECT_TRUE(table.Allocate(doc.midi));
    EXPECT_EQ(Places(drums), MapperChannels({9, 9}));
}

TEST_F(PortTableTest, ASecondPortGivesTheSixteenthMelodicInstrumentItsOwnChannel)
{
    CMidiPortTable table(MapperAndDevice(), 3);
    const auto instruments = AddUsed(17, TRUE);
    EXPECT_TRUE(table.Allocate(doc.midi));
    // Slot 0 is filled before slot 1 is used: indexes 0 to 14 end at channel 15 of slot 0, and
    // indexes 15 and 16 start again at channel 0 of slot 1.
    EXPECT_EQ(Places(instruments)[14], Place(0, 15));
    EXPECT_EQ(Places(instruments)[15], Place(1, 0));
    EXPECT_EQ(Places(instruments)[16], Place(1, 1));
}

TEST_F(PortTableTest, TheLowestEnabledSlotIsMinusOneWithoutEnabledPorts)
{
    CMidiPortTable table(MapperAndDevice(), 2);
    EXPECT_EQ(table.GetLowestEnabledSlot(), 1);
    // Constructing the table already sends the mask and starts the echo, once each.
    EXPECT_EQ(engine.enabledMasks, std::vector<DWORD>{2});
    EXPECT_EQ(engine.echoStarts, std::vector<DWORD>{2});
    // A mask of 0 enables the mapper.
    CMidiPortTable mapper(MapperAndDevice(), 0);
    EXPECT_EQ(mapper.GetEnabledMask(), 1u);
    // The fallback to the mapper belongs to construction: applying a mask of 0 later really leaves
    // no slot enabled.
    EXPECT_TRUE(mapper.ApplyPorts(MapperAndDevice(), 0));
    EXPECT_EQ(mapper.GetLowestEnabledSlot(), -1);
}

TEST_F(PortTableTest, ValidationDuringPlaybackChangesNothing)
{
    CMidiPortTable table(MapperOnly(), 1);
    const auto instruments = AddUsed(2, TRUE);
    instruments[0]->SetChannel(5);
    // One acquired instrument is enough to count as playback, and validation then refuses to move
    // any instrument, including the inactive one on channel 5.
    table.Acquire(instruments[1]);
    EXPECT_FALSE(doc.midi.ValidateInstrumentAllocation());
    EXPECT_EQ(Places(instruments), MapperChannels({5, 0}));
    table.Release(instruments[1]);
    EXPECT_TRUE(doc.midi.ValidateInstrumentAllocation());
    // Sorted by channel first: the one on channel 0 keeps the first place.
    EXPECT_EQ(Places(instruments), MapperChannels({1, 0}));
}

TEST_F(PortTableTest, AcquireAndReleaseCountAndFreeTheChannel)
{
    CMidiPortTable table(MapperOnly(), 1);
    CMidiInstrument* pPiano = AddUsed(1, TRUE)[0];
    pPiano->SetProgram(5);
    CMidiInstrument* pDrums = AddUsed(1, TRUE, TRUE)[0];
    EXPECT_TRUE(table.Acquire(pPiano));
    // Acquiring again raises the count on the same channel, so two releases are needed before the
    // channel is free.
    EXPECT_TRUE(table.Acquire(pPiano));
    EXPECT_TRUE(table.Acquire(pDrums));
    EXPECT_EQ(table.GetActiveCount(pPiano), 2);
    EXPECT_EQ(Place(pPiano->GetPort(), pPiano->GetChannel()), Place(0, 0));
    EXPECT_EQ(Place(pDrums->GetPort(), pDrums->GetChannel()), Place(0, 9));
    EXPECT_EQ(table.GetChannelState(0, 0)->program, 5);

    // A second melodic instrument finds channel 0 taken.
    CMidiInstrument* pFlute = AddUsed(1, TRUE)[0];
    table.Acquire(pFlute);
    EXPECT_EQ(pFlute->GetChannel(), 1);

    table.Release(pPiano);
    EXPECT_TRUE(table.IsActive(pPiano));
    EXPECT_EQ(table.GetChannelState(0, 0)->program, 5);
    table.Release(pPiano);
    EXPECT_FALSE(table.IsActive(pPiano));
    EXPECT_EQ(table.GetChannelState(0, 0)->program, tagMidiChannelState::PROGRAM_FREE);
    EXPECT_TRUE(table.GetChannelUsers(0, 0).empty());
    // One release more than there were acquires must leave no debt behind, as AcquireAll below has
    // to make this instrument active again.
    table.Release(pPiano);
    EXPECT_FALSE(table.IsActive(nullptr));

    table.ReleaseAll(doc.midi);
    EXPECT_FALSE(table.IsActive(pFlute));
    EXPECT_FALSE(table.IsActive(pDrums));
    EXPECT_TRUE(table.AcquireAll(doc.midi));
    EXPECT_TRUE(table.IsActive(pPiano) && table.IsActive(pFlute) && table.IsActive(pDrums));
}

// An active instrument deleted (an undone insert during a preview, say)
// leaves no record behind that could be reached later.
TEST_F(PortTableTest, AnInstrumentThatGoesAwayIsForgottenWhileActive)
{
    CMidiPortTable table(MapperOnly(), 1);
    CMidiInstrument* pPiano = AddUsed(1, TRUE)[0];
    pPiano->SetProgram(5);
    // Kept as a plain address to ask about after the object is destroyed; the answer has to come
    // from the table's own records.
    const CMidiInstrument* pGone = pPiano;
    EXPECT_TRUE(table.Acquire(pPiano));
    // With a count of two, removal has to drop the whole record and not just one use.
    EXPECT_TRUE(table.Acquire(pPiano));
    // The set owns it: removing it destroys it.
    ASSERT_TRUE(doc.midi.GetInstrumentSet().Remove(pPiano));
    EXPECT_EQ(table.GetActiveCount(pGone), 0);
    EXPECT_TRUE(table.GetChannelUsers(0, 0).empty());
    EXPECT_EQ(table.GetChannelState(0, 0)->program, tagMidiChannelState::PROGRAM_FREE);
}

TEST_F(PortTableTest, PlacingSendsTheChannelSetUpInOrder)
{
    CMidiPortTable table(MapperAndDevice(), 3);
    CMidiInstrument* pInstrument = AddUsed(1, TRUE)[0];
    pInstrument->SetProgram(40);
    pInstrument->SetTranspose(-2);
    pInstrument->SetPan(20);
    pInstrument->SetMute(TRUE);
    // Drops what construction and the setters may have sent, leaving only the messages of the
    // placing itself.
    engine.messages.clear();
    table.Place(1, 2, pInstrument);
    // In the short messages the top byte is the slot and the lowest the status with its channel,
    // B2 or C2 for channel 2. Values are hexadecimal: 28 is 40, 14 is 20, 64 is 100, and FE is -2
    // as a signed byte. The reset precedes pan and volume so that it cannot undo them. Muting
    // shows up in the flags, while the volume still goes out as 100.
    EXPECT_EQ(engine.messages, (std::vector<std::string>{
                                   "010079B2/3",     // reset all controllers
                                   "010028C2/3",     // program 40
                                   "820120FE/3",     // transposition -2
                                   "01140AB2/3",     // pan 20
                                   "016407B2/3",     // volume 100
                                   "81012084/0",     // flags: pan set, muted
                               }));
    const tagMidiChannelState* pState = table.GetChannelState(1, 2);
    EXPECT_EQ(pState->program, 40);
    EXPECT_EQ(pState->transpose, -2);
    EXPECT_EQ(pState->pan, 20);
}

TEST_F(PortTableTest, MovingAnActiveInstrumentReroutesStopsItsNotesAndSetsItUpAgain)
{
    CMidiPortTable table(MapperAndDevice(), 3);
    CMidiInstrument* pInstrument = AddUsed(1, TRUE)[0];
    table.Acquire(pInstrument);
    const BYTE byProgram = table.GetChannelState(0, 0)->program;
    engine.messages.clear();
    EXPECT_TRUE(table.MoveInstrument(pInstrument, 1, 9));
    // Stops the test here if messages are missing, since the next lines index the first three.
    ASSERT_GE(engine.messages.size(), 3u);
    EXPECT_EQ(engine.messages[0], "9C000019/0");   // slot 0 channel 0 to slot 1 channel 9
    EXPECT_EQ(engine.messages[1], "00007BB0/3");   // all notes off where it was
    EXPECT_EQ(engine.messages[2], "010079B9/3");   // the set-up begins on the new channel
    // Added as melodic, it becomes percussion by arriving on channel 9.
    EXPECT_TRUE(pInstrument->IsPercussion());
    EXPECT_EQ(table.GetChannelUsers(1, 9), std::vector<CMidiInstrument*>{pInstrument});
    EXPECT_TRUE(table.GetChannelUsers(0, 0).empty());
    // Moving away leaves the old channel's program on record, unlike the last Release, which marks
    // it as free.
    EXPECT_EQ(table.GetChannelState(0, 0)->program, byProgram);

    // Two ports allow slots 0 and 1 and a port has channels 0 to 15, so slot 2, channel 16 and a
    // null instrument are refused.
    EXPECT_FALSE(table.MoveInstrument(pInstrument, 2, 0));
    EXPECT_FALSE(table.MoveInstrument(pInstrument, 0, 16));
    EXPECT_FALSE(table.MoveInstrument(nullptr, 0, 0));

    // An inactive instrument only takes its new place.
    CMidiInstrument* pOther = AddUsed(1, TRUE)[0];
    engine.messages.clear();
    EXPECT_TRUE(table.MoveInstrument(pOther, 0, 4));
    EXPECT_TRUE(engine.messages.empty());
    EXPECT_EQ(Place(pOther->GetPort(), pOther->GetChannel()), Place(0, 4));
}

// The handler is a free function without state of its own, so the hints gather here; a test clears
// the list before it counts.
std::vector<int> g_consoleHints;
void RecordConsoleHint(CScoreDocument*, int nHint, void*)
{
    g_consoleHints.push_back(nHint);
}

TEST_F(PortTableTest, ChannelWritesReachActiveInstrumentsAndTheirChannelNeighbours)
{
    CMidiPortTable table(MapperOnly(), 1);
    const MidiConsoleHandler pPrevious = SetMidiConsoleHandler(RecordConsoleHint);
    g_consoleHints.clear();
    const auto instruments = AddUsed(3, TRUE);
    // Both are fixed on the default channel 0, which is how two active instruments come to share
    // it.
    instruments[0]->SetChannelFixed(TRUE);
    instruments[1]->SetChannelFixed(TRUE);
    table.Acquire(instruments[0]);
    table.Acquire(instruments[1]);

    // The third instrument was never acquired, so its pan neither notifies the console nor changes
    // channel 0, which stays at the middle value 64.
    table.SetChannelPan(30, instruments[2]);
    EXPECT_TRUE(g_consoleHints.empty());
    EXPECT_EQ(table.GetChannelState(0, 0)->pan, 64);

    instruments[0]->SetVolume(90);
    instruments[0]->SetPan(10);
    instruments[0]->SetTranspose(3);
    // Volume, pan and transposition give one hint for each write, in call order, although two
    // instruments are affected.
    EXPECT_EQ(g_consoleHints, (std::vector<int>{15, 16, 17}));
    // The other instrument on the channel reads the state back.
    EXPECT_EQ(instruments[1]->GetVolume(), 90);
    EXPECT_EQ(instruments[1]->GetPan(), 10);
    EXPECT_EQ(instruments[1]->GetTranspose(), 3);

    // A program for an inactive instrument re-allocates its document.
    g_consoleHints.clear();
    // Channel 7 is a marker that the re-allocation must replace. It ends at 1 because the fixed
    // pair holds 0, and it runs even though those two are active, when validation would refuse.
    instruments[2]->SetChannel(7);
    instruments[2]->SetCurrentProgram(12);
    EXPECT_EQ(g_consoleHints, std::vector<int>{18});
    EXPECT_EQ(instruments[2]->GetChannel(), 1);
    // The handler outlives the test, so the previous one goes back for whichever test runs next.
    SetMidiConsoleHandler(pPrevious);
}

TEST_F(PortTableTest, PortVolumesGoToEnabledSlotsWithTheLouderSideAsVelocityScale)
{
    std::vector<CMidiOutPort> ports = MapperAndDevice();
    // Slot 0 is at full volume but not in mask 2, so it must send nothing.
    ports[0].SetVolumes(0xFFFF, 0xFFFF);
    ports[1].SetVolumes(0x1000, 0x8000);
    CMidiPortTable table(ports, 2);
    engine.messages.clear();
    table.SendPortVolumes();
    // The two sides go out as 1000 and 8000 for slot 1. The louder, 0x8000 of 0xFFFF, is 50
    // percent, which is 32 in hexadecimal.
    EXPECT_EQ(engine.messages, (std::vector<std::string>{"83011000/0", "84018000/0", "85010032/0"}));
}

// Holds the handler calls in order, so that one comparison checks both the sequence and the mask
// seen at each call.
std::vector<std::string> g_portChangeCalls;

TEST_F(PortTableTest, ApplyingPortsRebuildsTheMidiLinksFirstAndRefreshesTheConsoleLast)
{
    // Each call with the mask the table has at that moment.
    const MidiAppHandler pPreviousRebuilder = SetMidiLinksRebuilder(
        [] { g_portChangeCalls.push_back("links " + std::to_string(CMidiPortTable::GetInstance().GetEnabledMask())); });
    const MidiAppHandler pPreviousRefresher = SetMidiConsoleRefresher(
        [] { g_portChangeCalls.push_back("console " + std::to_string(CMidiPortTable::GetInstance().GetEnabledMask())); });
    CMidiPortTable table(MapperOnly(), 1);
    g_portChangeCalls.clear();
    EXPECT_TRUE(table.ApplyPorts(MapperAndDevice(), 3));
    // The links are rebuilt while the old mask 1 is still in force; the console is refreshed once
    // the new mask 3 is in place.
    EXPECT_EQ(g_portChangeCalls, (std::vector<std::string>{"links 1", "console 3"}));
    EXPECT_EQ(table.GetPortCount(), 2);
    EXPECT_EQ(engine.enabledMasks.back(), 3u);

    // A thru routing that cannot stop leaves the console alone.
    g_portChangeCalls.clear();
    // The links are rebuilt before the echo is asked to stop, so that call still appears when the
    // change then fails.
    engine.bEchoStops = FALSE;
    EXPECT_FALSE(table.ApplyPorts(MapperOnly(), 1));
    EXPECT_EQ(g_portChangeCalls, std::vector<std::string>{"links 3"});

    // A slot that does not open (a SoundFont without a sound card) fails the
    // echo's start; the other ports still apply.
    g_portChangeCalls.clear();
    engine.bEchoStops = TRUE;
    engine.bEchoStarts = FALSE;
    EXPECT_TRUE(table.ApplyPorts(MapperAndDevice(), 3));
    // Seeing 3 in the links call also shows that the failed attempt to apply mask 1 left the
    // table's mask alone.
    EXPECT_EQ(g_portChangeCalls, (std::vector<std::string>{"links 3", "console 3"}));
    EXPECT_EQ(table.GetEnabledMask(), 3u);
    SetMidiLinksRebuilder(pPreviousRebuilder);
    SetMidiConsoleRefresher(pPreviousRefresher);
}

TEST(ReadEnabledPortMask, MatchesStoredNamesAndFallsBackToTheDefaultsThenTheLastPort)
{
    // The slots are then mapper 0, Soundfont A 1, Soundfont B 2 and USB Synth 3, worth 1, 2, 4 and
    // 8 in the mask.
    std::vector<CMidiOutPort> ports = MapperAndDevice();
    ports.emplace_back(1, CString("Soundfont B"));
    ports.emplace_back(2, CString("USB Synth"));
    // Stored names are separated by line ends. Mapper and USB Synth give 1 + 8 = 9, with the extra
    // line end adding nothing; a name that matches no port gives 8, the last one.
    struct Case {
        const char* lpszStored;
        DWORD dwMask;
    } cases[] = {
        {"USB Synth\n", 0x8},
        {"MIDI Mapper\nUSB Synth\n\n", 0x9},
        {"", 0x6},
        {"Gone\n", 0x8},
        {"usb synth\n", 0x8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszStored);
        EXPECT_EQ(ReadEnabledPortMask(ports, CString(c.lpszStored)), c.dwMask);
    }
    EXPECT_EQ(ReadEnabledPortMask(MapperOnly(), CString("")), 1u);
    // Without ports there is no last one to fall back on, so the mask stays 0.
    EXPECT_EQ(ReadEnabledPortMask({}, CString("")), 0u);
}

} // namespace
} // namespace tv::midi_test
