#include "MidiEditSequence.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tv {
namespace {

using namespace editsequence;

// MIDI edit sequences that once failed, each on the MIDI-only document of
// its seed.
struct FoundMidiSequence {
    uint32_t nDocumentSeed;
    std::vector<EditStep> steps;
};

void ExpectClean(const std::vector<FoundMidiSequence>& sequences)
{
    for (const FoundMidiSequence& sequence : sequences) {
        const EditFailure failure = RunMidiEditSequence(sequence.nDocumentSeed, sequence.steps);
        EXPECT_FALSE(failure.IsSet()) << DescribeSequence(std::to_string(sequence.nDocumentSeed), sequence.steps)
                                      << ": step " << failure.nStep << " (" << failure.operation << "), "
                                      << failure.stage << ": " << failure.invariant;
    }
}

TEST(MidiEditSequence, EveryOperationIsKnownAndEveryDocumentPassesUnedited)
{
    const std::vector<std::string>& names = MidiEditOperationNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (uint32_t nSeed = 0; nSeed < 20; ++nSeed)
        EXPECT_FALSE(RunMidiEditSequence(nSeed, {}).IsSet()) << nSeed;
}

TEST(MidiEditSequence, AChannelChangeUndoesToTheInstrumentItHadAndTakesAMadeOneAway)
{
    ExpectClean({
        {1010, {{"midi event channel", 3504326344u}}},
        {1030, {{"midi event channel", 3414813489u}}},
        {1053, {{"midi event channel", 1468748306u}}},
    });
}

// Looking an instrument up by channel validates the allocation, which sorts
// the set and moves the instruments that are not fixed; undo gives back the
// order, their ports and channels.
TEST(MidiEditSequence, UndoingAChannelChangeGivesTheInstrumentsBackTheirOrderAndChannels)
{
    ExpectClean({
        {5001058, {{"midi event channel", 722868227u}, {"midi event channel", 2342646019u}}},
        {5007220, {{"midi event channel", 376425367u}, {"midi event channel", 1796198401u}}},
        {5011208, {{"midi event channel", 2561195767u}, {"midi event channel", 422129066u}}},
        {5001353, {{"midi insert instrument", 3247065301u}, {"midi event channel", 549426861u}}},
        {5001441, {{"midi insert instrument", 225055604u}, {"midi event channel", 3201010746u}}},
        {5007369, {{"midi insert instrument", 2275729153u}, {"midi event channel", 3627550454u}}},
        {5000634,
         {{"midi insert instrument", 3248779982u}, {"midi event channel", 3218283901u}, {"midi event channel", 4063541095u}}},
        {5005431,
         {{"midi insert instrument", 4287543276u}, {"midi delete track", 1450238009u}, {"midi event channel", 820218826u}}},
    });
}

TEST(MidiEditSequence, ReplacedEventsTakeBackTheirOrderAtOneTick)
{
    ExpectClean({
        // Notes re-placed at another division, and tied pieces made again.
        {5001070, {{"midi division", 1257116829u}}},
        {5041029, {{"midi division", 3754807074u}}},
        // A moved event, and a deleted track's note-offs beside program changes.
        {5007916, {{"midi move event", 2546245758u}}},
        {5034717, {{"midi delete track", 1506550411u}}},
        {5044000, {{"midi delete track", 3892349273u}}},
    });
}

// The second change passes its meter on over the first one's bar; undo gives
// every bar back its own meter.
TEST(MidiEditSequence, UndoingAMeterChangeGivesEachFollowingBarItsOwnMeter)
{
    ExpectClean({
        {5000409, {{"midi bar meter", 2888437033u}, {"midi bar meter", 1486428623u}}},
        {5000438, {{"midi bar meter", 646136619u}, {"midi bar meter", 3119542689u}}},
    });
}

TEST(MidiEditSequence, ADivisionChangeUndoesTheEndOfTrackItMadeWhereverItWent)
{
    ExpectClean({{5008388, {{"midi division", 462820755u}}}});
}

// Events after a bar whose measure of the track was deleted keep their ticks.
TEST(MidiEditSequence, ADivisionChangeCountsBarsWithoutAMeasureOfTheTrack)
{
    ExpectClean({
        {5000075, {{"midi delete measure", 3698280200u}, {"midi division", 3551388539u}}},
        {5000164, {{"midi delete measure", 218608885u}, {"midi division", 2943647360u}}},
        {5000165, {{"midi delete measure", 3106723509u}, {"midi division", 3825016993u}}},
        {5000187, {{"midi delete measure", 2526306629u}, {"midi division", 3815957403u}}},
    });
}

// A meter change leaves events past the end of their shrunk bar, a move a
// note whole past its bar's end; re-placing by tick puts them into the next
// bar or splits the note, appending bars to reach them. Undo gives every
// event its bar, offsets and pieces back, and takes those bars away.
TEST(MidiEditSequence, UndoingADivisionChangePutsEveryEventBackWhereItLay)
{
    ExpectClean({
        {5000294, {{"midi bar meter", 893671503u}, {"midi division", 3536842661u}}},
        {5000407, {{"midi bar meter", 3634169166u}, {"midi division", 2459924713u}}},
        {5000783, {{"midi move event", 315769644u}, {"midi division", 2750035226u}}},
        // Bars appended to reach events past the last bar's end.
        {5001021, {{"midi bar meter", 1496679669u}, {"midi division", 1912951974u}}},
        {5001556, {{"midi bar meter", 172858421u}, {"midi division", 382722388u}}},
    });
}

// A moved event that lay past its bar's end goes back into that bar.
TEST(MidiEditSequence, UndoingAMovePutsTheEventBackWhereItLay)
{
    ExpectClean({
        {5000019, {{"midi bar meter", 714719456u}, {"midi move event", 478621651u}}},
        {5000247, {{"midi bar meter", 498571444u}, {"midi move event", 2517577497u}}},
    });
}

// A note past its bar's end, or kept whole past it by a move, gets back the
// pieces it had when a length change is undone, also the length change that
// deleting the note, its measure or its track makes first.
TEST(MidiEditSequence, UndoingANoteLengthGivesTheNoteItsPiecesBack)
{
    ExpectClean({
        {5002773, {{"midi bar meter", 3901094747u}, {"midi note length", 3125865404u}}},
        {5006372, {{"midi move event", 2306815483u}, {"midi note length", 1781030091u}}},
        {5028136, {{"midi bar meter", 3715833946u}, {"midi delete event", 3452437480u}}},
        {5013709, {{"midi move event", 46492620u}, {"midi delete measure", 2186424263u}}},
        {5004907, {{"midi bar meter", 1331935038u}, {"midi delete track", 595428788u}}},
    });
}

// A note that lay past its bar's end, or kept whole past it by a move, gets
// back its bar, offsets and pieces when a change of its time and length is
// undone.
TEST(MidiEditSequence, UndoingANoteTimeAndLengthPutsTheNoteBackWhereItLay)
{
    ExpectClean({
        {5000307, {{"midi bar meter", 1416239023u}, {"midi note time and length", 4076443397u}}},
        {5000355, {{"midi bar meter", 1584244808u}, {"midi note time and length", 2706501927u}}},
        {5001417, {{"midi move event", 1378959863u}, {"midi note time and length", 2933859492u}}},
        {5002081, {{"midi move event", 3712961796u}, {"midi note time and length", 202074591u}}},
    });
}

// A note of length 0 keeps its note-off after it when its measure is sorted
// again.
TEST(MidiEditSequence, ANoteOfLengthZeroEndsAfterItStarts)
{
    ExpectClean({
        {5000039, {{"midi insert event", 714667366u}, {"midi insert bar", 2687869114u}}},
        {5001647, {{"midi insert event", 2037673230u}, {"midi move event", 258613774u}}},
    });
}

// A track without a staff takes its name from its first track-name event,
// and deleting one keeps a name that no event may hold any more. Undoing
// what a track-name event did gives the track the name it had.
TEST(MidiEditSequence, UndoingATrackNameEventGivesTheTrackItsNameBack)
{
    ExpectClean({
        // Insertions, also into a track named when it was inserted.
        {5000588, {{"midi insert track", 1488033085u}, {"midi insert event", 716091234u}}},
        {5001633, {{"midi insert track", 2684690947u}, {"midi insert event", 2498966306u}}},
        // Re-placed by a division change.
        {5239919, {{"midi insert event", 161956019u}, {"midi division", 1969277516u}}},
        {5451910, {{"midi change values", 1322930884u}, {"midi division", 1455158427u}}},
        {5860245, {{"midi insert event", 2772250819u}, {"midi division", 2561758110u}}},
        // A new text, after the event that named the track was deleted.
        {5169632,
         {{"midi change values", 1632986468u},
          {"midi delete event", 2445471764u},
          {"midi change values", 1274848361u}}},
        {5799310,
         {{"midi change values", 2271648578u}, {"midi move event", 2767759267u}, {"midi change values", 559694836u}}},
        // Deleted, also with its track.
        {5373535,
         {{"midi insert event", 1816300198u}, {"midi delete event", 3786042136u}, {"midi delete track", 2222872378u}}},
        {5717157,
         {{"midi insert event", 3074601820u},
          {"midi insert event", 621890477u},
          {"midi delete measure", 809990017u},
          {"midi delete event", 2356498719u}}},
        // Moved.
        {5957795,
         {{"midi insert event", 844598264u}, {"midi delete measure", 3211120783u}, {"midi move event", 3191768890u}}},
        {6078895,
         {{"midi insert event", 3869152037u},
          {"midi bar meter", 3415828927u},
          {"midi delete event", 3084331160u},
          {"midi move event", 401450389u}}},
    });
}

// Clearing the measure of a later piece leaves the note its pieces before,
// up to where the piece began: no negative length for a note past its bar's
// end or moved on without the piece (which a division change then lost the
// note-off of), and no pieces laid again into the measure being cleared.
TEST(MidiEditSequence, ClearingALaterPieceOfANoteLeavesItTheEarlierPieces)
{
    ExpectClean({
        {5011821,
         {{"midi bar meter", 4078188103u}, {"midi delete measure", 313234120u}, {"midi division", 3001374538u}}},
        {5658385, {{"midi bar meter", 415640637u}, {"midi delete measure", 13288959u}, {"midi division", 521826941u}}},
        {5721451,
         {{"midi move event", 549573742u}, {"midi delete measure", 3530044906u}, {"midi division", 4240274342u}}},
        {5086663,
         {{"midi note length", 951848758u}, {"midi bar meter", 4029920404u}, {"midi delete measure", 2228411304u}}},
        {5421970,
         {{"midi note length", 5401370u}, {"midi bar meter", 1410951945u}, {"midi delete measure", 3357034802u}}},
        {5505738,
         {{"midi note length", 500559645u},
          {"midi division", 3463062892u},
          {"midi bar meter", 3859258227u},
          {"midi delete measure", 2146794658u}}},
    });
}

// A tempo of a track that is no longer the first one is re-placed in its
// own track.
TEST(MidiEditSequence, ADivisionChangeKeepsEveryEventInItsTrack)
{
    ExpectClean({
        {5000259, {{"midi insert track", 3898668345u}, {"midi division", 2995069211u}}},
        {5000844, {{"midi insert track", 4060078536u}, {"midi division", 3396515574u}}},
    });
}

// A tempo event deleted from a track that is no longer the first one (a
// track was inserted before it) comes back into its own measure.
TEST(MidiEditSequence, UndoingADeletionBringsATempoBackIntoItsOwnMeasure)
{
    ExpectClean({
        {11, {{"midi insert track", 833720247u}, {"midi insert track", 451723847u}, {"midi delete track", 969428760u}}},
    });
}

// A note that a meter change left past its bar's end is shortened and
// deleted in one piece, and comes back whole.
TEST(MidiEditSequence, ANotePastItsBarsEndIsDeletedInOnePiece)
{
    ExpectClean({
        {5001369, {{"midi bar meter", 243610051u}, {"midi delete event", 3273767907u}}},
        {5002909, {{"midi bar meter", 459740898u}, {"midi delete event", 1344380242u}}},
        {5003906, {{"midi bar meter", 3105081504u}, {"midi delete event", 826014085u}}},
        {5007475, {{"midi bar meter", 2899309455u}, {"midi delete track", 215631191u}}},
    });
}

} // namespace
} // namespace tv
