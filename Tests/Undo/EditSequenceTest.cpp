// Edit sequences that the edit-sequence driver once found failing: each
// runs on its document with every check (invariants after each step, undo
// and redo, undo all and redo all byte for byte, the save loading to the
// same bytes) and must now pass.

#include "EditSequence.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace tv {
namespace {

using namespace editsequence;

struct FoundSequence {
    const char* pszSource;
    std::vector<EditStep> steps;
};

void ExpectSequencesPass(const std::vector<FoundSequence>& sequences)
{
    std::map<std::string, DocumentBytes> documents;
    for (const EditSource& source : LoadEditSources())
        documents[source.name] = source.bytes;
    for (const FoundSequence& sequence : sequences) {
        SCOPED_TRACE(DescribeSequence(sequence.pszSource, sequence.steps));
        const auto it = documents.find(sequence.pszSource);
        ASSERT_NE(it, documents.end()) << "no document " << sequence.pszSource;
        const EditFailure failure = RunEditSequence(it->second, sequence.steps);
        EXPECT_FALSE(failure.IsSet()) << "step " << failure.nStep << " (" << failure.operation << "), "
                                      << failure.stage << ": " << failure.invariant;
    }
}

TEST(EditSequence, EveryOperationKnowsItsFamily)
{
    for (const std::string& operation : EditOperationNames())
        EXPECT_FALSE(EditOperationFamily(operation).empty()) << operation;
}

// Every document loads, passes the checks unedited (none is left out:
// the legacy ones' fermatas play on their chords' notes) and saves to a
// file that loads back to itself.
TEST(EditSequence, EveryDocumentPassesUnedited)
{
    std::vector<std::string> leftOut;
    const std::vector<EditSource> sources = LoadEditSources(&leftOut);
    EXPECT_EQ(leftOut, std::vector<std::string>());
    ASSERT_GE(sources.size(), 4u);
    for (const EditSource& source : sources) {
        const EditFailure failure = RunEditSequence(source.bytes, {});
        EXPECT_FALSE(failure.IsSet()) << source.name << ", " << failure.stage << ": " << failure.invariant;
    }
}

// A meter change, and the undo of a meter's deletion, retimes the systems
// under the meter: their rhythm flags follow the new bar length.
TEST(EditSequence, MeterChangesRetimeTheSystemsTheyGovern)
{
    ExpectSequencesPass({
        {"score_v579.zuz", {{"time signature", 798714916u}}},
        {"score_v528.zuz", {{"delete time signature", 3576615828u}}},
    });
}

// The two stems of a new tremolo share one duration: their measure is
// retimed.
TEST(EditSequence, ATremoloRetimesItsMeasure)
{
    ExpectSequencesPass({
        {"many_pages.zuz", {{"two-note tremolo", 2594585085u}}},
    });
}

// A new slur's layout pulls its end marker behind its last stem; redo
// puts the marker there as the first apply did.
TEST(EditSequence, ASlurRedoesWithItsEndMarkerWhereItsLayoutPutIt)
{
    ExpectSequencesPass({
        {"collide_chords.zuz", {{"slur", 1971578197u}}},
    });
}

// A clef whose deletion is undone comes back to its place among the
// chunks of its position, not after them.
TEST(EditSequence, AClefComesBackToItsPlaceAtItsPosition)
{
    ExpectSequencesPass({
        {"created preset 1", {{"keep first clef only", 1130198501u}}},
        {"collide_signs.zuz", {{"staff to tablature", 3170302265u}}},
    });
}

// A whole note keeps a stored stem length that its value does not show;
// undo of its deletion gives that back.
TEST(EditSequence, DeletingAWholeNoteUndoesItsStoredStemLength)
{
    ExpectSequencesPass({
        {"collide_numbers.zuz", {{"delete staff content", 1631421990u}}},
    });
}

// A load drops an empty event with everything it holds; the objects read
// after it (its arpeggio) are not reached once it went.
TEST(EditSequence, AnEmptyEventWithAnArpeggioSavesAndLoads)
{
    ExpectSequencesPass({
        {"created preset 0", {{"insert note", 1u}, {"arpeggio", 2u}, {"delete voice chunk", 3u}}},
    });
}

// A measure's rhythm flag follows its whole system: new dots retime the
// system, a retimed system sets its flags once every content end is known,
// and a measure under a flagged one still reports its own miss of the
// system's length.
TEST(EditSequence, RhythmFlagsFollowTheSystemAfterDotsTupletsAndMeters)
{
    ExpectSequencesPass({
        {"score_v586.zuz", {{"tuplet", 3763727403u}, {"delete time signature", 1454204006u}}},
        {"score_v585.zuz", {{"set dots", 3884913887u}, {"delete time signature", 2131044675u}}},
        {"score_v579.zuz", {{"delete time signature", 4202551679u}, {"set dots", 2363867449u}}},
    });
}

// A stem that leaves the beam it alone held for a beam of its own deletes
// the empty one, which a load would drop.
TEST(EditSequence, ABeamLeftWithoutStemsIsDeleted)
{
    ExpectSequencesPass({
        {"score_v528.zuz", {{"begin beam here", 3415779968u}, {"end beam here", 4030590325u}}},
        {"score_v575.zuz", {{"begin beam here", 3086459185u}, {"end beam here", 1690792833u}}},
    });
}

// Deleting a system and undoing it gives back the score as it was.
TEST(EditSequence, DeletingASystemUndoesExactly)
{
    ExpectSequencesPass({
        {"start_repeat.zuz", {{"delete system", 85698171u}}},
    });
}

// Inserting or deleting a part and undoing it gives back the score as it
// was: the deleted part's header switches and distances, and the drum
// track it played, come back with it.
TEST(EditSequence, InsertingOrDeletingAPartUndoesExactly)
{
    ExpectSequencesPass({
        {"clef_changes.zuz", {{"insert part", 3488201363u}}},
        {"clef_changes.zuz", {{"delete part", 2284640434u}}},
        {"clef_changes.zuz", {{"insert part", 3189355635u}, {"delete part", 719734561u}}},
    });
}

// A split or a removed barline moves events, and clefs among them, into
// another measure; undo moves them back: each event takes the clef and
// accidentals before it in the measure it lands in, so it is spelled as it
// was.
TEST(EditSequence, AnEventMovedToAnotherMeasureTakesItsClefThere)
{
    ExpectSequencesPass({
        {"clef_changes.zuz", {{"split system", 1304683004u}}},
        {"clef_changes.zuz", {{"split system", 3345604837u}}},
        {"collide_numbers.zuz", {{"remove barline", 3317681985u}, {"keep first clef only", 1080791360u}}},
        {"collide_numbers.zuz", {{"remove barline", 3474797680u}, {"insert clef", 1002218196u}}},
    });
}

// A tuplet's elements follow its markers: a marker placed, moved or
// removed, by an edit, its undo or its redo, collects them again, and the
// systems of the chunks that gained or lost the ratio are retimed, so the
// rhythm flags follow the lengths the ratio gives.
TEST(EditSequence, ATupletRetimesTheSystemsOfItsElements)
{
    ExpectSequencesPass({
        {"many_pages.zuz", {{"tuplet", 3450518259u}, {"delete all spanners", 3215732551u}}},
        {"collide_numbers.zuz", {{"tuplet", 127501785u}, {"glissando to next", 690653831u}}},
        {"clef_changes.zuz", {{"tuplet", 3170401788u}, {"tie to next", 4173882779u}}},
        {"score_v520.zuz", {{"tuplet", 616722999u}, {"delete staff", 2481403785u}}},
    });
}

// A spanner that lost the ends it needs with a system or a measure's
// content is left out of the save, as the staff's record leaves it out.
TEST(EditSequence, ASpannerThatLostItsEndsIsNotCountedAsWritten)
{
    ExpectSequencesPass({
        {"start_repeat.zuz", {{"pedal line", 1230052673u}, {"delete system", 4140671477u}}},
        {"score_v528.zuz", {{"pedal line", 3928584914u}, {"clear measure", 1667445224u}}},
        {"score_v579.zuz", {{"begin beam here", 3363624848u}, {"delete system", 2928348816u}}},
    });
}

// Deleting a part and undoing it gives back the key signature its first
// measure held, which is no chunk for clearing to record.
TEST(EditSequence, DeletingAPartUndoesItsKeySignature)
{
    ExpectSequencesPass({
        {"score_v575.zuz", {{"insert part", 3563996052u}, {"delete part", 2247359561u}}},
        {"score_v520.zuz", {{"insert part", 2458110322u}, {"delete part", 2460518158u}}},
    });
}

// A tremolo's stems, a measure that enters or leaves a system and a
// multi-measure rest that comes or goes change what the system's measures
// are checked against: the whole system is retimed and flagged anew.
TEST(EditSequence, TremolosMeasuresAndMultiRestsRetimeTheirSystem)
{
    ExpectSequencesPass({
        {"score_v579.zuz", {{"delete time signature", 3842685704u}, {"two-note tremolo", 2406014950u}}},
        {"score_v520.zuz",
         {{"delete time signature", 1317173563u}, {"delete voice chunk", 665595029u}, {"insert staff", 4200047694u}}},
        {"score_v585.zuz", {{"multi-rest", 2385163399u}, {"insert note", 435029399u}, {"split system", 2109499499u}}},
    });
}

// A slur's stored length is what its layout measured when it was made or
// loaded; a layout that follows a later edit (new systems, a conversion,
// a refresh of the staff's spanners) leaves it, so redo stores the same.
TEST(EditSequence, ASlurKeepsTheLengthItWasMadeWith)
{
    ExpectSequencesPass({
        {"score_v575.zuz", {{"slur", 3393666703u}, {"append systems", 1119890310u}}},
        {"collide_chords.zuz", {{"slur", 3810032466u}, {"scale layout", 2887663058u}, {"two-note tremolo", 704490008u}}},
        {"many_pages.zuz", {{"slur", 874622555u}, {"staff to tablature", 281823746u}, {"split system", 756015584u}}},
    });
}

// A beam whose stems all went (with their events, a cleared measure, a
// multi-measure rest, a conversion) beams nothing: the save leaves it out
// whatever views an earlier layout left it, as a load would find it empty.
TEST(EditSequence, ABeamWhoseStemsAllWentIsNotSaved)
{
    ExpectSequencesPass({
        {"score_v579.zuz", {{"beam both sides", 3178676727u}, {"delete event", 4078971710u}}},
        {"score_v520.zuz", {{"begin beam here", 3390128814u}, {"multi-rest", 130615687u}}},
        {"score_v528.zuz", {{"end beam here", 945061451u}, {"delete voice of measure", 2080521298u}}},
        {"clef_changes.zuz",
         {{"beam both sides", 3224730999u}, {"delete event", 171789953u}, {"staff to tablature", 3443601213u}}},
    });
}

// A staff turned into tablature is no longer checked for rhythm: the
// other measures of its systems are flagged against what they hold now.
TEST(EditSequence, ATablatureConversionRetimesItsSystems)
{
    ExpectSequencesPass({
        {"score_v528.zuz",
         {{"delete time signature", 3702485667u}, {"insert rest", 683229945u}, {"staff to tablature", 3126595347u}}},
        {"score_v585.zuz",
         {{"change note value", 4070892181u}, {"delete time signature", 2303150706u}, {"staff to tablature", 3259917170u}}},
    });
}

// A head's record names one glissando each way, so a head that starts or
// ends one takes no second one, which the file could not give back.
TEST(EditSequence, AHeadStartsAndEndsOneGlissandoAtMost)
{
    ExpectSequencesPass({
        {"score_v520.zuz", {{"glissando to next", 17016553u}, {"glissando to next", 84114893u}}},
        {"collide_chords.zuz", {{"glissando to next", 4186431267u}, {"glissando to next", 2276895406u}}},
        {"start_repeat.zuz", {{"glissando to next", 2470109299u}, {"glissando to next", 1098097894u}}},
        {"score_v528.zuz",
         {{"glissando to next", 159563126u}, {"delete event", 3631362331u}, {"glissando to next", 1936314754u}}},
    });
}

// A tie's stored length and control points are what its layout measured
// when it was made or loaded; a layout that follows a later edit (a moved
// event, a new system width or scale, new systems) leaves them, so redo
// stores the same.
TEST(EditSequence, ATieKeepsTheCurveItWasMadeWith)
{
    ExpectSequencesPass({
        {"collide_chords.zuz", {{"tie to next", 1954913346u}, {"scale layout", 2652974398u}}},
        {"collide_chords.zuz", {{"ties of a chord", 2941198097u}, {"move event", 1225212343u}}},
        {"collide_chords.zuz", {{"ties of a chord", 943096850u}, {"system width", 1041444554u}}},
        {"clef_changes.zuz", {{"tie to next", 338024616u}, {"delete system", 3109260207u}}},
        {"collide_numbers.zuz", {{"tie to next", 1474222069u}, {"split system", 3954702249u}}},
        {"collide_chords.zuz", {{"ties of a chord", 3049731733u}, {"key signature", 3708932662u}}},
        {"collide_chords.zuz", {{"ties of a chord", 1498554306u}, {"scale text styles", 859681347u}}},
        {"score_v575.zuz",
         {{"insert note", 1862827938u}, {"tie to next", 3998610923u}, {"delete time signature", 343076903u}}},
    });
}

// A tie's ends stand off its heads' pitches: a pitch change of a tied head
// places them in the change itself, in the step, its undo and its redo.
TEST(EditSequence, ATieEndFollowsItsHeadsPitch)
{
    ExpectSequencesPass({
        {"clef_changes.zuz", {{"tie to next", 1998044033u}, {"move voice chunk by steps", 1413615589u}}},
        {"collide_chords.zuz", {{"ties of a chord", 2699448681u}, {"move voice chunk by steps", 1432443813u}}},
        {"clef_changes.zuz",
         {{"delete system", 4203483255u},
          {"ties of a chord", 1618267907u},
          {"clear measure", 1946454670u},
          {"move head", 1249476966u}}},
    });
}

// An event moved within its measure past a clef change is spelled by the
// clef before it where it lands; its undo spells it back.
TEST(EditSequence, AnEventMovedPastAClefIsSpelledByIt)
{
    ExpectSequencesPass({
        {"clef_changes.zuz", {{"move event", 638706174u}, {"insert clef", 1967534802u}}},
        {"clef_changes.zuz", {{"move event", 2852899238u}, {"staff to percussion", 1978631057u}}},
        {"clef_changes.zuz", {{"move event", 445532206u}, {"delete staff content", 1855056368u}}},
        {"clef_changes.zuz", {{"move event", 3908984564u}, {"insert note", 1702826469u}}},
        {"clef_changes.zuz", {{"move event", 2856424081u}, {"clef type", 1983791906u}}},
    });
}

// A slur's end marker goes behind its last stem only when that stem is in
// the marker's measure; else it would pass stems that a later refresh of
// the staff (a new glissando) collects, and move again unrecorded.
TEST(EditSequence, ASlurEndStaysOutOfAnEarlierMeasuresPositions)
{
    ExpectSequencesPass({
        {"clef_changes.zuz", {{"slur", 625937676u}, {"glissando to next", 264175594u}}},
    });
}

// An edit that changes which stems a slur collects without moving its
// end marker (a conversion from tablature, a rescale that moves a slur's
// only event back) records the marker's move behind the last of them,
// which a later refresh of the staff would make unrecorded.
TEST(EditSequence, ASlurEndFollowsTheStemsAnEditGivesIt)
{
    ExpectSequencesPass({
        {"many_pages.zuz",
         {{"staff to tablature", 685596118u},
          {"slur", 1916518086u},
          {"staff to normal", 3748271802u},
          {"two-note tremolo", 2414699894u}}},
        {"collide_numbers.zuz",
         {{"slur", 2300942205u}, {"remove barline", 4103043862u}, {"two-note tremolo", 36013300u}}},
    });
}

// A pedal line's steps are ordered by their places: a barline removed
// with positions kept puts the last step before the first, and the line
// sorts them at once, not at its next layout, which redo does not run.
TEST(EditSequence, APedalLineOrdersItsStepsWhenOneMoves)
{
    ExpectSequencesPass({
        {"collide_chords.zuz",
         {{"pedal line", 431739001u}, {"remove barline", 2953201477u}, {"two-note tremolo", 3158530349u}}},
        {"collide_chords.zuz",
         {{"pedal line", 1760762381u}, {"remove barline", 3348039576u}, {"two-note tremolo", 2564155471u}}},
        {"collide_chords.zuz",
         {{"pedal line", 2459078773u}, {"staff to tablature", 3993700406u}, {"remove barline", 14038495u}}},
    });
}

// A deleted part's first measures stay through the clearing and come
// back as new ones, with the page regions they were recognised from.
TEST(EditSequence, DeletingAPartUndoesItsFirstMeasuresImageRegions)
{
    ExpectSequencesPass({
        {"score_v579.zuz", {{"insert part", 4143129887u}, {"delete staff", 3607425725u}, {"delete part", 3108204897u}}},
        {"score_v579.zuz", {{"delete staff", 1597660819u}, {"insert part", 1128628739u}, {"delete part", 3048726179u}}},
        {"score_v585.zuz", {{"insert part", 2717016946u}, {"delete staff", 3210386448u}, {"delete part", 288386350u}}},
    });
}

// A barline removed or a system split, a later refresh of the staff (a
// glissando, a moved voice) finds a slur's end marker in the measure of
// its last stem: the merge and the split record the marker's move behind
// it.
TEST(EditSequence, ASlurEndFollowsItsLastStemIntoAMergedOrSplitMeasure)
{
    ExpectSequencesPass({
        {"start_repeat.zuz", {{"slur", 654505366u}, {"split system", 3828534872u}, {"glissando to next", 2852873099u}}},
        {"score_v585.zuz",
         {{"slur", 106263427u}, {"remove barline", 4193144444u}, {"move voice chunk by steps", 296169768u}}},
        {"collide_chords.zuz",
         {{"slur", 3239019413u}, {"remove barline", 500819105u}, {"glissando to next", 1009094960u}}},
    });
}

// A barline removed or a system split moves chunks into another measure
// one by one; undo puts each back at its place among the chunks of its
// position, and an event put back there is timed again in that order.
TEST(EditSequence, ChunksMovedToAnotherMeasureComeBackInTheirOrderAtOnePosition)
{
    ExpectSequencesPass({
        {"created preset 0", {{"insert system", 3653990835u}, {"remove barline", 193506196u}}},
        {"score_v586.zuz",
         {{"delete time signature", 2023852196u}, {"remove barline", 3310135381u}, {"split system", 3488513143u}}},
        {"score_v586.zuz",
         {{"delete time signature", 1628756458u},
          {"remove barline", 3736911927u},
          {"system width", 3021379400u},
          {"split system", 2285502041u}}},
        {"score_v520.zuz", {{"move event", 2869313362u}, {"split system", 2916087899u}}},
        {"score_v585.zuz",
         {{"delete system", 3813183077u},
          {"delete event", 2263036723u},
          {"delete time signature", 2074336912u},
          {"insert note", 3556547230u},
          {"split system", 233557661u}}},
    });
}

// Locking a system to its time signature or unlocking it changes what its
// measures are checked against: they are flagged anew.
TEST(EditSequence, LockingASystemToItsMeterFlagsItsMeasuresAnew)
{
    ExpectSequencesPass({
        {"many_pages.zuz", {{"remove barline", 1725853299u}, {"system layout", 3135698231u}}},
        {"clef_changes.zuz", {{"set dots", 4063527299u}, {"system layout", 3195098426u}}},
    });
}

// Removing the barline after an empty system moves the next measure's
// chunks, which share one position, into the empty one: their moves to the
// new position come back in their order when undone.
TEST(EditSequence, ChunksSharingAPositionComeBackInTheirOrderAfterAMerge)
{
    ExpectSequencesPass({
        {"created preset 1", {{"insert system", 3271168831u}, {"remove barline", 2455052332u}}},
        {"collide_signs.zuz", {{"insert system", 3462185141u}, {"remove barline", 4265533735u}}},
    });
}

// A head tied on keeps the alteration of the head it is tied from: undoing
// that head's accidental gives the continuation its own alteration back.
TEST(EditSequence, ATiedContinuationFollowsItsHeadsAccidentalOnUndo)
{
    ExpectSequencesPass({
        {"start_repeat.zuz",
         {{"insert note", 1771405777u},
          {"move voice chunk by steps", 1715347879u},
          {"ties of a chord", 193206612u},
          {"set accidental", 3833405706u}}},
    });
}

// A two-note tremolo retimes its notes, and the end of a slur behind the
// last of them moves with them in the tremolo's step: redo puts it there.
TEST(EditSequence, ATremoloMovesTheSlurEndsOfTheNotesItRetimes)
{
    ExpectSequencesPass({
        {"collide_chords.zuz",
         {{"slur", 171349881u},
          {"multi-rest", 2713850425u},
          {"delete voice chunk", 1468805026u},
          {"two-note tremolo", 1218241472u}}},
    });
}

// A slur end that an event's move left short of its last stem is settled
// by the next step that refreshes the staff's spanners: in that step, so
// that undo and redo move it too.
TEST(EditSequence, ASlurEndLeftBehindIsSettledWithinTheNextStep)
{
    ExpectSequencesPass({
        {"score_v520.zuz",
         {{"delete staff content", 1679793673u},
          {"slur", 3027202248u},
          {"move event", 3590231615u},
          {"glissando to next", 213358101u}}},
    });
}

// A staff names its MIDI track: the track-name event's text follows the
// staff and never renames it, so undo of a template change gives back the
// name the template gave.
TEST(EditSequence, AStaffTemplateChangeUndoesItsTrackName)
{
    ExpectSequencesPass({
        {"created preset 0", {{"staff template", 2047804417u}}},
    });
}

// A deleted controller chunk takes its MIDI events with it: none is left
// behind for the saved drum pan to read after undo.
TEST(EditSequence, ADeletedControllerTakesItsMidiEventsWithIt)
{
    ExpectSequencesPass({
        {"score_v520.zuz", {{"voices pan", 1224520493u}, {"delete staff content", 3367369860u}}},
    });
}

// Controller events at one tick keep their chunks' order when a rebuild
// refills them, so the saved drum pan reads the same first one.
TEST(EditSequence, RefilledControllerEventsKeepTheirChunksOrder)
{
    ExpectSequencesPass({
        {"score_v579.zuz",
         {{"voices pan", 3012666011u}, {"voices pan", 2062822339u}, {"staff to tablature", 3490173750u}}},
    });
}

// A staff turned to percussion plays on the drum instrument at once, so
// its saved voice settings read the same when the step is redone.
TEST(EditSequence, AStaffTurnedToPercussionSavesItsDrumVoicesAtOnce)
{
    ExpectSequencesPass({
        {"created preset 1", {{"staff to percussion", 2514207408u}, {"delete staff", 2280495398u}}},
        {"created preset 1", {{"staff to percussion", 4000768060u}, {"delete system", 1909519837u}}},
        {"created preset 1", {{"staff to percussion", 1225528919u}, {"remove barline", 4171631911u}}},
    });
}

// Deleting a staff's content leaves the pedal companions of the other
// staff's steps, and their MIDI events with them: the step records no
// deletion of events that redo could not find again.
TEST(EditSequence, DeletingAStaffsContentKeepsItsCompanionsMidiEvents)
{
    ExpectSequencesPass({
        {"score_v585.zuz",
         {{"hairpin", 2922189740u},
          {"voices pan", 2760935002u},
          {"pedal line", 2542556037u},
          {"split system", 35188904u},
          {"dynamics mark", 599249462u},
          {"delete staff content", 1058890460u}}},
    });
}

// A bar's key event stays ahead of the notes of its tick when the notes
// are made again: by a refill after a slur or trill changed what plays,
// or after a velocity or a part insert.
TEST(EditSequence, ABarsKeyStaysAheadOfTheNotesOfItsTick)
{
    ExpectSequencesPass({
        {"score_v528.zuz", {{"trill", 62184u}}},
        {"score_v520.zuz", {{"slur", 970628610u}}},
        {"score_v528.zuz", {{"multi-rest", 3946686773u}, {"velocity", 1041702703u}}},
        {"clef_changes.zuz", {{"insert part", 2469162580u}, {"hairpin", 2095356044u}}},
    });
}

// The playback groups over a chord (its marks, slurs, trills, two-note
// tremolos) play the notes of the heads it holds: of a head added, and of
// a head whose deletion is undone.
TEST(EditSequence, PlaybackGroupsTakeTheHeadsThatJoinAChord)
{
    ExpectSequencesPass({
        {"score_v586.zuz", {{"delete head", 751113923u}}},
        {"score_v585.zuz", {{"add head to chord", 231285890u}}},
        {"score_v520.zuz", {{"slur", 1242971711u}, {"delete head", 788331285u}}},
        {"score_v520.zuz", {{"articulation", 3868795508u}, {"delete head", 824921349u}}},
        {"clef_changes.zuz", {{"slur", 1892279172u}, {"add head to chord", 3429866995u}}},
        {"collide_numbers.zuz",
         {{"trill", 3580487198u}, {"delete head", 907578378u}, {"move chord and reconnect ties", 4021418475u}}},
        {"start_repeat.zuz",
         {{"delete voice of measure", 1804425611u},
          {"delete voice chunk", 3808002177u},
          {"clear measure", 1598362433u},
          {"two-note tremolo", 1979157760u},
          {"delete head", 319989847u},
          {"add head to chord", 1646210517u}}},
    });
}

// Reconnecting ties after a chord moved shapes the ties it joins in its
// step and leaves the other spanners of the staff as they were.
TEST(EditSequence, ReconnectingTiesChangesOnlyWhatItsStepRecords)
{
    ExpectSequencesPass({
        {"score_v528.zuz",
         {{"slur", 3300529882u}, {"spanner to another staff", 2028063219u}, {"move chord and reconnect ties", 1989319513u}}},
    });
}

// A stem that joins a new beam leaves its old one in the same step, and a
// deleted stem or rest leaves its beam first: undo gives each stem back to
// the beam it was in.
TEST(EditSequence, UndoGivesStemsBackToTheirBeams)
{
    ExpectSequencesPass({
        {"legacy_v264.zuz", {{"begin beam here", 3737719695u}}},
        {"legacy_v266.zuz", {{"end beam here", 2700595485u}}},
        {"legacy_v264.zuz", {{"delete measure events", 1950642750u}}},
        {"legacy_v266.zuz", {{"delete voice chunk", 2473080244u}}},
        {"legacy_v264.zuz", {{"delete all spanners", 3182616793u}}},
    });
}

// Chunks and spanner markers whose deletion is undone come back to their
// place among the chunks of their position.
TEST(EditSequence, DeletedChunksComeBackToTheirPlaceAtTheirPosition)
{
    ExpectSequencesPass({
        {"legacy_v266.zuz", {{"delete staff content", 3298503687u}}},
        {"legacy_v266.zuz", {{"multi-rest", 2539453975u}}},
        {"legacy_v266.zuz", {{"clear measure", 3171576912u}}},
        {"created preset 1", {{"clear measure but clefs", 1940234519u}}},
    });
}

// A deleted spanner loses its markers before its voice is reset: a slur
// of one voice whose end marker stands past stems of other voices (as old
// files place it) would else collect them and move that marker unrecorded.
TEST(EditSequence, ADeletedSlurComesBackWithItsEndMarkerWhereItStood)
{
    ExpectSequencesPass({
        {"legacy_v511.zuz", {{"delete all spanners", 387276917u}}},
        {"legacy_v297.zuz", {{"clear part", 2654435761u}}},
        {"legacy_v298.zuz", {{"delete staff", 387276917u}}},
        {"legacy_v511.zuz", {{"delete system", 2654435761u}}},
    });
}

// Clearing a measure but its clefs leaves the companions of pedal steps
// in other staves to their owners: a companion deleted on its own could not
// be made again by undo.
TEST(EditSequence, ClearingAMeasureLeavesPedalCompanionsToTheirOwners)
{
    ExpectSequencesPass({
        {"legacy_v264.zuz",
         {{"move voice chunk by steps", 3422116754u},
          {"delete time signature", 649896742u},
          {"text", 2785116286u},
          {"remove barline", 397233057u},
          {"start clef", 2686144601u},
          {"grace kind", 37790890u},
          {"text", 3900386488u},
          {"clear measure but clefs", 588174426u}}},
    });
}

// A deleted system comes back with its multi-measure rest, also when
// clearing the part deleted it.
TEST(EditSequence, ADeletedSystemComesBackWithItsMultiMeasureRest)
{
    ExpectSequencesPass({
        {"legacy_v264.zuz", {{"delete system", 2496649000u}}},
        {"legacy_v266.zuz", {{"clear part", 1075252092u}}},
    });
}

// Deleting a time signature retimes its measures: none stays marked as
// of full length when its notes say otherwise.
TEST(EditSequence, DeletingAMeterRetimesTheMeasuresItGoverned)
{
    ExpectSequencesPass({
        {"legacy_v264.zuz", {{"delete time signature", 740454392u}}},
        {"legacy_v266.zuz", {{"delete time signature", 740454392u}}},
        {"legacy_v264.zuz", {{"delete time signature", 372763973u}}},
        {"legacy_v266.zuz", {{"delete time signature", 1719234043u}}},
    });
}

// A voice chunk moved to another event spells its heads under the clef and
// accidentals there, and again where undo puts it back: a later edit that
// refreshes the spelling and its undo give back the same document.
TEST(EditSequence, AVoiceChunkMovedToAnotherEventIsSpelledWhereItLands)
{
    ExpectSequencesPass({
        {"score_v528.zuz", {{"voice chunk to another event", 61942951u}, {"delete staff content", 2484315976u}}},
        {"score_v586.zuz", {{"voice chunk to another event", 1146374175u}, {"move chunk to measure", 22859861u}}},
        {"score_v586.zuz", {{"voice chunk to another event", 3236736184u}, {"keep first clef only", 1927956490u}}},
        {"score_v520.zuz",
         {{"multi-rest", 2580030988u}, {"voice chunk to another event", 4234901495u}, {"clear part", 3617075497u}}},
        {"legacy_v266.zuz",
         {{"split system", 2113191790u},
          {"set accidental", 966835582u},
          {"voice chunk to another event", 2080769884u},
          {"move chunk to measure", 1978616270u}}},
    });
}

// Moving spanners refreshes MIDI measures whose rebuild queues further
// measures: the refresh reads no queue the queueing moved.
TEST(EditSequence, ARefreshThatQueuesFurtherMeasuresReadsNoMovedQueue)
{
    ExpectSequencesPass({
        {"legacy_v266.zuz",
         {{"split system", 4009618617u},
          {"staff to percussion", 598574893u},
          {"delete chunks in range", 3520604552u},
          {"delete event", 1861540959u},
          {"spanner to another staff", 731939280u}}},
    });
}

// Removing a barline merges two bars' pedal companions: after undo and
// redo they stand in position order.
TEST(EditSequence, RemovingABarlineKeepsPedalCompanionsInPositionOrder)
{
    ExpectSequencesPass({
        {"legacy_v273.zuz", {{"remove barline", 1820102615u}}},
    });
}

// A beam's stems stay in position order when their event moves, so
// clearing the part after the move and undoing both gives back the beam's
// list as it was.
TEST(EditSequence, ClearingAPartAfterAMovedChunkUndoesExactly)
{
    ExpectSequencesPass({
        {"legacy_v284.zuz", {{"move chunk", 2732601215u}, {"clear part", 3941523278u}}},
    });
}

// The driver's sequence seed 20270566 (20 steps on an older document)
// deletes a system whose arpeggio chain an older file linked on one side
// only: deleting a neighbour came back to the arpeggio being deleted and
// freed it under its own Delete (seen by the address sanitizer).
TEST(EditSequence, AnArpeggioLinkedOnOneSideIsDeletedOnce)
{
    const std::vector<EditSource> sources = LoadEditSources();
    ASSERT_FALSE(sources.empty());
    std::mt19937 random(20270566u);
    const EditSource& source = sources[std::uniform_int_distribution<size_t>(0, sources.size() - 1)(random)];
    const std::vector<EditStep> steps = RandomEditSequence(random, 20);
    SCOPED_TRACE(DescribeSequence(source.name, steps));
    const EditFailure failure = RunEditSequence(source.bytes, steps);
    EXPECT_FALSE(failure.IsSet()) << "step " << failure.nStep << " (" << failure.operation << "), " << failure.stage
                                  << ": " << failure.invariant;
}

// An arpeggio joined to another gives up the links it had below and the
// other had above in the same step, so undo gives both neighbours back.
TEST(EditSequence, ConnectingArpeggiosUndoesTheLinksItReplaced)
{
    ExpectSequencesPass({
        {"legacy_v511.zuz", {{"connect arpeggios", 2456381393u}}},
        {"legacy_v284.zuz", {{"connect arpeggios", 3727714866u}}},
        {"legacy_v266.zuz", {{"connect arpeggios", 3014995427u}}},
    });
}

// A chunk that comes back to its measure takes its place among the chunks
// of its position that files hold; the companions that edits make on the
// way do not shift it.
TEST(EditSequence, ACompanionDoesNotShiftAReturningChunksPlace)
{
    ExpectSequencesPass({
        {"legacy_v264.zuz", {{"move chunk to measure", 3766880917u}}},
    });
}

// A deleted tie comes back with its own hidden flag, not with the hiding
// that a hidden note lends it.
TEST(EditSequence, ADeletedTieComesBackWithItsOwnHiddenFlag)
{
    ExpectSequencesPass({
        {"legacy_v511.zuz", {{"hide duration", 1473721118u}, {"delete chunk", 715643671u}}},
    });
}

// A measure's opening clef stays at its start when moved, so the staff's
// clef chain (and its percussion kind) is the same before and after any
// later edit and its undo.
TEST(EditSequence, AnOpeningClefStaysAtTheStartOfItsMeasure)
{
    ExpectSequencesPass({
        {"created preset 16", {{"move chunk", 2280626473u}, {"delete chunk", 1761104041u}}},
        {"created preset 16", {{"move chunk to measure", 2476350925u}, {"insert clef", 2584707620u}}},
        {"created preset 16", {{"move chunk", 3367782280u}, {"staff to tablature", 2171913799u}}},
    });
}

// A beam whose stems stood in position order keeps them so when one of
// them moves to another event.
TEST(EditSequence, AStemMovedToAnotherEventKeepsItsBeamInOrder)
{
    ExpectSequencesPass({
        {"legacy_v264.zuz", {{"voice chunk to another event", 1597545552u}, {"delete staff content", 1363084282u}}},
        {"legacy_v285.zuz", {{"voice chunk to another event", 2496316334u}, {"clear part", 505696819u}}},
    });
}

// A deleted head records its own pitch for undo; the heads tied to it keep
// theirs, also when they differ.
TEST(EditSequence, ADeletedHeadLeavesTheHeadsTiedToItTheirPitch)
{
    ExpectSequencesPass({
        {"legacy_v298.zuz", {{"move head", 859137553u}, {"multi-rest", 3613418346u}}},
        {"legacy_v511.zuz", {{"move head", 4109004020u}, {"multi-rest", 912365918u}}},
    });
}

// An event moved into another system's measure, then edited around:
// undoing both gives its beam back the stems in their first order.
TEST(EditSequence, AnEventMovedToAnotherSystemGivesItsBeamBackInOrder)
{
    ExpectSequencesPass({
        {"legacy_v264.zuz", {{"move chunk to measure", 458992818u}, {"clear measure", 2619163236u}}},
        {"legacy_v511.zuz", {{"move chunk to measure", 1988106643u}, {"clear part", 163016306u}}},
        {"legacy_v273.zuz", {{"move chunk to measure", 1783641567u}, {"spanner to another staff", 4278566638u}}},
        {"legacy_v290.zuz", {{"move chunk to measure", 494181819u}, {"delete system", 3677198454u}}},
        {"legacy_v266.zuz", {{"move chunk to measure", 1326002155u}, {"delete voice chunk", 3663449789u}}},
    });
}

// A split hands a bar's repeat sign to the new system's bar after the
// content moved: that bar is no longer flagged, and one whose sign goes
// is checked again.
TEST(EditSequence, ARepeatSignSetOrClearedFlagsItsBarAnew)
{
    ExpectSequencesPass({
        {"legacy_v264.zuz", {{"insert note", 1717006155u}, {"split system", 714466945u}}},
        {"legacy_v298.zuz", {{"insert note", 1222812906u}, {"split system", 493863278u}}},
        {"legacy_v273.zuz", {{"insert rest", 1665886843u}, {"split system", 473872128u}}},
        {"legacy_v284.zuz", {{"spanner to another staff", 3448612621u}, {"split system", 104265307u}}},
        {"legacy_v273.zuz", {{"move chunk to measure", 1344664586u}, {"split system", 1014435481u}}},
        {"legacy_v284.zuz", {{"split system", 2361636947u}, {"move chunk to measure", 845804883u}, {"split system", 854061661u}}},
        {"legacy_v264.zuz", {{"delete time signature", 1866139638u}, {"split system", 3424852703u}}},
        {"legacy_v284.zuz", {{"delete time signature", 1413468209u}, {"delete staff", 1458579315u}}},
    });
}


// A pedal step's companion, hidden or moved on its own, keeps its id when
// its step makes it again (a barline removed, the step moved), so that
// undo and redo of a later step find it.
TEST(EditSequence, APedalCompanionEditedOnItsOwnKeepsItsIdForUndo)
{
    ExpectSequencesPass({
        {"legacy_v266.zuz",
         {{"move chunk to measure", 2490968695u}, {"unify key signatures", 2702942456u}, {"hide chunk", 1091511667u}}},
        {"legacy_v298.zuz",
         {{"insert staff", 340350430u},
          {"delete time signature", 2401717819u},
          {"move chunk to measure", 2642580089u},
          {"remove barline", 1097179768u}}},
    });
}

// A two-note tremolo whose second stem went to another measure or event
// plays all of that stem's heads after the save loads again.
TEST(EditSequence, AMovedTremoloStemPlaysAllItsHeadsAfterReload)
{
    ExpectSequencesPass({
        {"legacy_v297.zuz", {{"two-note tremolo", 4131543258u}, {"move chunk to measure", 1872838805u}}},
        {"score_v528.zuz", {{"two-note tremolo", 2996189633u}, {"voice chunk to another event", 4161381552u}}},
        {"legacy_v284.zuz",
         {{"delete measure events", 3905205983u},
          {"two-note tremolo", 3636537797u},
          {"voice chunk to another event", 509736209u}}},
    });
}

} // namespace
} // namespace tv
