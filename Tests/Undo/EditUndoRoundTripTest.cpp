// Edits that once crashed or lost values on undo: each runs as one step on
// a score, and undo gives back the saved file byte for byte, redo the file
// the edit made; the links between measures and their clefs, key
// signatures and dynamics lines hold at every stage.

#include "../IO/ZuzTestBytes.h"
#include "../Score/GridTestSupport.h"
#include "../Score/MidiShadow.h"
#include "../Score/ScoreTestModel.h"
#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "MIDI/MidiCrescendo.h"
#include "Resources/ResourceIds.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/DynamicCommonChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/RestChunk.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/TimeSignatureOperations.h"
#include "SameBytes.h"
#include "UndoTestModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;

// Every measure is listed by the clefs it names as its start and end clef
// and by the key signature it names, and every measure a clef or key
// signature lists names it back.
testing::AssertionResult ContextLinksHold(const CSystemManager& manager)
{
    // The check runs both ways. A measure is looked up in the lists of the clefs and key signature
    // it names, and each clef found in a measure is asked for the measures it lists. A link cut on
    // one side alone therefore fails.
    for (int k = 0; k < manager.GetSystemCount(); ++k) {
        const CSystem* pSystem = manager.GetSystem(k);
        for (int s = 0; s < pSystem->GetMeasureCount(); ++s) {
            const CMeasure* pMeasure = pSystem->GetMeasure(s);
            // A system may have no measure in a row, and such a row has no links to check.
            if (pMeasure == nullptr)
                continue;
            // Measures are compared by address, so a list that holds a different measure with
            // equal content does not count.
            const auto lists = [pMeasure](const std::vector<CMeasure*>& measures) {
                return std::find(measures.begin(), measures.end(), pMeasure) != measures.end();
            };
            // A measure that names no clef passes; the name is tested for null before its list is
            // read.
            if (pMeasure->GetStartClef() != nullptr
                && !lists(pMeasure->GetStartClef()->GetMeasures(CClefChunk::START_MEASURES)))
                return testing::AssertionFailure() << "start clef of staff " << s << ", system " << k;
            if (pMeasure->GetEndClef() != nullptr
                && !lists(pMeasure->GetEndClef()->GetMeasures(CClefChunk::END_MEASURES)))
                return testing::AssertionFailure() << "end clef of staff " << s << ", system " << k;
            if (pMeasure->GetKeySignature() != nullptr && !lists(pMeasure->GetKeySignature()->GetMeasures()))
                return testing::AssertionFailure() << "key signature of staff " << s << ", system " << k;
            // The way back starts from the clefs that stand in this measure. The measures they
            // list may lie in later systems, as when a clef change in the second bar also governs
            // the third.
            for (const auto& pChunk : pMeasure->GetChunks()) {
                const auto* pClef = TagCast<CClefChunk>(pChunk.get());
                for (int nWhich : {CClefChunk::START_MEASURES, CClefChunk::END_MEASURES}) {
                    // For a chunk that is not a clef the loop runs over an empty vector, so the
                    // body never uses a null clef.
                    for (const CMeasure* pGoverned : pClef != nullptr ? pClef->GetMeasures(nWhich)
                                                                      : std::vector<CMeasure*>()) {
                        // The list decides which name is compared: a measure in the start list
                        // must name this clef as its start clef, one in the end list as its end
                        // clef.
                        const CClefChunk* pNamed = nWhich == CClefChunk::START_MEASURES ? pGoverned->GetStartClef()
                                                                                          : pGoverned->GetEndClef();
                        if (pNamed != pClef)
                            return testing::AssertionFailure() << "a measure of clef " << pClef->GetObjectId();
                    }
                }
            }
        }
    }
    return testing::AssertionSuccess();
}

// Every note a dynamics line plays is a head of one of its stems.
testing::AssertionResult LineNotesAreHeads(const CStaff& staff)
{
    // A staff keeps spanners of several kinds in one list; those that are not dynamics lines give
    // null in the cast and are skipped.
    for (const auto& pSpanner : staff.GetSpanners()) {
        const auto* pLine = TagCast<CDynamicCommonChunkData>(pSpanner.get());
        if (pLine == nullptr)
            continue;
        // The heads are gathered afresh from the stems the line has now, so a head deleted by an
        // edit is missing here even if playback still holds it.
        std::vector<const CNoteBaseChunk*> heads;
        for (const CStemChunk* pStem : pLine->GetStems()) {
            for (int i = 0; i < pStem->GetHeadCount(); ++i)
                heads.push_back(pStem->GetHead(i));
        }
        // The notes held for playback must be a subset of the heads; a head that the line does not
        // play is no failure. The pointers are compared without being followed, and the message
        // names the line, not the note.
        for (const CNoteBaseChunk* pNote : scoretest::HeldHeads(*pLine->GetMidiPartner())) {
            if (std::find(heads.begin(), heads.end(), pNote) == heads.end())
                return testing::AssertionFailure() << "line " << pLine->GetObjectId() << " plays a head it lost";
        }
    }
    return testing::AssertionSuccess();
}

// A score of one part whose edits are recorded into a history; without
// staves, a score with no part to load into.
class RoundTripScore {
public:
    RoundTripScore(int nStaves, int nSystems)
    {
        // The score takes its ids from the document's counter, so the document is set before the
        // first id is drawn, and also before the early return, since a score that is loaded into
        // needs it too.
        score.SetDocument(&document);
        // With no staves nSystems is ignored and the score has no part 0, so Manager, Measure and
        // LinksHold must wait until a file has been read into it.
        if (nStaves == 0)
            return;
        // Ids unique in the score, as a file must have them.
        auto pPart = std::make_unique<CPart>(score.GetObjectIdCounter().Next());
        pPart->InitEmpty(&score, &score.GetObjectIdCounter());
        // The grid is built while pPart still owns the part; the move into the score below leaves
        // the pointer empty.
        scoretest::BuildGrid(*pPart->GetSystemManager(), nStaves, nSystems);
        score.AddPart(std::move(pPart));
    }

    // Looked up at each call and not kept, because an edit may delete the first part and leave
    // another in its place.
    CSystemManager& Manager() const { return *score.GetPart(0)->GetSystemManager(); }
    // The staff comes first here, though the lookup goes through the system. Each system holds one
    // bar in these tests, so Measure(0, 1) is the second bar of the first staff.
    CMeasure* Measure(int nStaff, int nSystem) const { return Manager().GetSystem(nSystem)->GetMeasure(nStaff); }

    ZuzBytes Saved() const
    {
        CZuzWriter writer("");
        // EXPECT and not ASSERT, since ASSERT returns without a value and so cannot be used in a
        // function that returns bytes.
        EXPECT_TRUE(score.Write(writer, FALSE));
        return Written(writer);
    }

    testing::AssertionResult LinksHold() const
    {
        // The first failed check is returned with its message, so the test output tells which link
        // broke.
        testing::AssertionResult links = ContextLinksHold(Manager());
        if (!links)
            return links;
        for (const CStaff* pStaff : Manager().GetStaves()) {
            testing::AssertionResult lines = LineNotesAreHeads(*pStaff);
            if (!lines)
                return lines;
        }
        return testing::AssertionSuccess();
    }

    // The edit as one step; undo gives back the save before it, redo the
    // save after it, and a second undo the first save again.
    void ExpectUndoRedoRestore(const std::function<void(COperationManager&)>& edit)
    {
        // The links must hold before the edit, or a mistake in the built score would be blamed on
        // the edit or its undo.
        ASSERT_TRUE(LinksHold());
        const ZuzBytes before = Saved();
        // All that the edit records up to EndOperation forms one step. An edit of several calls,
        // such as a merge followed by deleting the clef, must therefore be taken back by a single
        // Undo.
        recorder.BeginOperation(IDS_DELETE_SYMBOL);
        edit(recorder);
        recorder.EndOperation();
        ASSERT_TRUE(LinksHold());
        const ZuzBytes after = Saved();
        // An edit that changed nothing would pass the comparisons below without testing anything,
        // so the two saves have to differ.
        EXPECT_NE(after, before);
        // The comparisons that follow mean something only if the step was really taken back, so
        // the test stops here when it was not.
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_TRUE(LinksHold());
        EXPECT_TRUE(SameBytes(before, Saved()));
        ASSERT_EQ(history.Redo(), 1);
        EXPECT_TRUE(LinksHold());
        EXPECT_TRUE(SameBytes(after, Saved()));
        // The second undo runs on what redo rebuilt, not on the chunks the edit first touched. It
        // catches a record that gives its values back once but is left wrong by the redo.
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_TRUE(LinksHold());
        EXPECT_TRUE(SameBytes(before, Saved()));
    }

    // Members are built in this order and destroyed in reverse. The score is given the document's
    // address, and the history and recorder point to members above them, so each of these must
    // come before its users.
    scoretest::FirstBarDocument document{1};
    CScore score;
    undotest::TestDocument operationDocument{&score};
    COperationHistory history{&operationDocument};
    // The document's counter, which the score takes its ids from.
    COperationManager recorder{&operationDocument, &history, &document.GetObjectIdCounter()};
};

// One named edit with the score it needs. The counts of staves and systems go to the grid, so
// build and edit may use measures within those counts only.
struct RoundTripCase {
    const char* pszName;
    int nStaves;
    int nSystems;
    // Builds the score directly, without undo.
    std::function<void(RoundTripScore&)> build;
    // The edit must pass the given recorder to each change it makes; a change made with nullptr,
    // as in the builders, leaves nothing for undo.
    std::function<void(RoundTripScore&, COperationManager&)> edit;
};

void RunRoundTrips(const std::vector<RoundTripCase>& cases)
{
    for (const RoundTripCase& c : cases) {
        // The cases share the same assertions, so the name is added to each failure message to
        // tell them apart.
        SCOPED_TRACE(c.pszName);
        // Each case gets a fresh score and history. A failed ASSERT leaves only the function it
        // stands in, so the later cases still run.
        RoundTripScore scene(c.nStaves, c.nSystems);
        c.build(scene);
        scene.ExpectUndoRedoRestore([&](COperationManager& recorder) { c.edit(scene, recorder); });
    }
}

// A chord of two heads in the first voice of a new event.
CVerticalEventChunk* PlaceChord(CMeasure* pMeasure, int nPosition, int nId)
{
    // The event takes nId and its heads take ids derived from it: event 900 has heads 9005 and
    // 9006, event 901 has 9015 and 9016. Event ids that differ within a score keep the head ids
    // apart as well.
    CVerticalEventChunk* pEvent = PlaceEvent(pMeasure, nPosition, nId, {QUARTER});
    AddHead(pEvent, 0, nId * 10 + 5, STAFF_STEP_BOTTOM_LINE + 2);
    AddHead(pEvent, 0, nId * 10 + 6, STAFF_STEP_BOTTOM_LINE + 4);
    return pEvent;
}

CVerticalEventChunk* FirstEvent(const CMeasure* pMeasure)
{
    // Callers use the result without a test for null, so the measure must hold an event.
    return TagCast<CVerticalEventChunk>(pMeasure->FindChunkByTag(CVerticalEventChunk::TAG));
}

// The first staff holds a chord in each measure, then is made a six-string
// tablature: every event's only voice is a tablature chord.
void BuildTablature(RoundTripScore& scene)
{
    // The chords are placed before the conversion, which turns them into tablature chords; placed
    // after it they would be ordinary stems.
    for (int k = 0; k < scene.Manager().GetSystemCount(); ++k)
        PlaceChord(scene.Measure(0, k), 0x2000, 900 + k);
    ASSERT_TRUE(scene.Manager().GetStaff(0)->ConvertToTablature(nullptr, 6, nullptr, FALSE, nullptr));
    // Without this check a conversion that left the stems as they were would let the cases below
    // pass on ordinary chords.
    ASSERT_NE(TagCast<CTabulatureStemChunk>(FirstEvent(scene.Measure(0, 0))->GetVoiceChunk(0)), nullptr);
}

// The same kind of chord is removed through each of its holders, from the event up to the staff.
// The staff case has two staves, so one remains after the deletion.
TEST(EditUndoRoundTrip, DeletingWhatHoldsAnEventOfOneTablatureChordUndoesAndRedoes)
{
    RunRoundTrips({
        {"the event", 1, 2, BuildTablature,
         [](RoundTripScore& scene, COperationManager& recorder) {
             FirstEvent(scene.Measure(0, 0))->Delete(&recorder);
         }},
        {"the chord itself", 1, 2, BuildTablature,
         [](RoundTripScore& scene, COperationManager& recorder) {
             FirstEvent(scene.Measure(0, 0))->GetVoiceChunk(0)->Delete(&recorder);
         }},
        {"the measure's content", 1, 2, BuildTablature,
         [](RoundTripScore& scene, COperationManager& recorder) {
             scene.Measure(0, 1)->ClearContents(&recorder, FALSE);
         }},
        {"the system", 1, 2, BuildTablature,
         [](RoundTripScore& scene, COperationManager& recorder) {
             scene.Manager().GetSystem(1)->Delete(&recorder);
         }},
        {"the staff", 2, 2, BuildTablature,
         [](RoundTripScore& scene, COperationManager& recorder) {
             scene.Manager().GetStaff(0)->Delete(&recorder);
         }},
    });
}

// A clef change in the second bar and a chord after it; a third bar that
// the clef governs.
void BuildClefChange(RoundTripScore& scene)
{
    PlaceChord(scene.Measure(0, 0), 0x2000, 900);
    // The clef stands at 0x1000, ahead of the chord at 0x3000, so it governs that chord and the
    // bar after it. The merge cases find it again by its id, 800.
    InsertClefDirectly(scene.Measure(0, 1), 0x1000, 800)->ChangeType(nullptr, CClefChunk::kindBass);
    PlaceChord(scene.Measure(0, 1), 0x3000, 901);
    PlaceChord(scene.Measure(0, 2), 0x2000, 902);
}

TEST(EditUndoRoundTrip, AClefThatAMeasureMergeMovesIsChainedWhereItGoesAndBack)
{
    RunRoundTrips({
        {"removing the barline before it", 1, 3, BuildClefChange,
         [](RoundTripScore& scene, COperationManager& recorder) {
             ASSERT_TRUE(scene.Manager().GetSystem(0)->GetRightBarline()->RemoveBarline(&recorder, FALSE));
         }},
        {"removing the barline before it, positions kept", 1, 3, BuildClefChange,
         [](RoundTripScore& scene, COperationManager& recorder) {
             ASSERT_TRUE(scene.Manager().GetSystem(0)->GetRightBarline()->RemoveBarline(&recorder, TRUE));
         }},
        {"merging and deleting the clef", 1, 3, BuildClefChange,
         [](RoundTripScore& scene, COperationManager& recorder) {
             // The merge and the deletion share one step, so undo has to put the clef back into
             // the merged measure before it splits that measure again.
             ASSERT_TRUE(scene.Manager().GetSystem(0)->GetRightBarline()->RemoveBarline(&recorder, TRUE));
             // After the merge the clef, which stood in the second bar, is found in the first.
             auto* pClef = TagCast<CClefChunk>(scene.Measure(0, 0)->FindChunkById(800));
             ASSERT_NE(pClef, nullptr);
             pClef->Delete(&recorder);
         }},
    });
}

// A crescendo line over chords in two bars.
void BuildHairpin(RoundTripScore& scene)
{
    PlaceChord(scene.Measure(0, 0), 0x2000, 900);
    PlaceChord(scene.Measure(0, 0), 0x6000, 901);
    PlaceChord(scene.Measure(0, 1), 0x2000, 902);
    // The heads get their playback links before the line is created, since the line's playback
    // partner is expected to hold them at the end.
    scoretest::MidiShadow midi(scene, 1, 2);
    midi.LinkHeads();
    // The line runs from 0x1000 in the first bar to 0x3000 in the second, which takes in the
    // chords at 0x2000 and 0x6000 and the one at 0x2000 in the next bar.
    ASSERT_NE(CHairpinChunkData::Create(nullptr, scene.Measure(0, 0), 0x1000, scene.Measure(0, 1), 0x3000,
                                        CDynamicCommonChunkData::kindCrescendo),
              nullptr);
    scene.Manager().GetStaff(0)->RefreshSpanners();
    const auto* pLine = TagCast<CDynamicCommonChunkData>(scene.Manager().GetStaff(0)->GetSpanners().front().get());
    ASSERT_NE(pLine, nullptr);
    // Three chords of two heads make six. The count matters because LineNotesAreHeads would also
    // pass on a line that plays nothing.
    ASSERT_EQ(scoretest::HeldHeads(*pLine->GetMidiPartner()).size(), 6u);
}

TEST(EditUndoRoundTrip, ADynamicsLinePlaysOnlyTheHeadsItsStemsStillHave)
{
    // The first bar holds two events, so the stem is looked up by its event's id and not as the
    // first one found.
    const auto stemOf = [](const CMeasure* pMeasure, int nId) {
        auto* pEvent = TagCast<CVerticalEventChunk>(pMeasure->FindChunkById(nId));
        return TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
    };
    RunRoundTrips({
        {"deleting a stem under it", 1, 2, BuildHairpin,
         [stemOf](RoundTripScore& scene, COperationManager& recorder) {
             ASSERT_TRUE(stemOf(scene.Measure(0, 0), 901)->Delete(&recorder));
         }},
        {"deleting one head under it", 1, 2, BuildHairpin,
         [stemOf](RoundTripScore& scene, COperationManager& recorder) {
             // One of the chord's two heads goes and the stem stays with the other, so the line
             // must lose a single note and keep the stem.
             ASSERT_TRUE(stemOf(scene.Measure(0, 0), 901)->GetHead(0)->Delete(&recorder));
         }},
        {"deleting an event under it", 1, 2, BuildHairpin,
         [](RoundTripScore& scene, COperationManager& recorder) {
             ASSERT_TRUE(TagCast<CVerticalEventChunk>(scene.Measure(0, 0)->FindChunkById(901))->Delete(&recorder));
         }},
    });
}

// A key signature and a clef change on the second staff, a bass clef on the
// first.
void BuildSignedRows(RoundTripScore& scene)
{
    // The two staves differ in clef and key, so a measure that kept the links of its old row after
    // a swap would name the wrong ones.
    InsertClefDirectly(scene.Measure(0, 0), 0, 800)->ChangeType(nullptr, CClefChunk::kindBass);
    CKeySignatureChunk* pKey = CKeySignatureChunk::Insert(nullptr, 810, scene.Measure(1, 0));
    ASSERT_NE(pKey, nullptr);
    pKey->Change(nullptr, 3, 1, FALSE);
    // This clef stands in the second bar, which the swap of the first bar leaves where it is.
    InsertClefDirectly(scene.Measure(1, 1), 0x1000, 801)->ChangeType(nullptr, CClefChunk::kindAlto);
    // The ids run 900 and 901 on the first staff, 910 and 911 on the second, so the head ids
    // derived from them do not meet.
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < 2; ++k)
            PlaceChord(scene.Measure(s, k), 0x2000, 900 + 10 * s + k);
    }
}

TEST(EditUndoRoundTrip, SwappedRowsTakeTheClefsAndKeysOfTheirNewStaff)
{
    const auto swapFirstRows = [](RoundTripScore& scene, COperationManager& recorder) {
        // The id is noted before the swap, since afterwards Measure(0, 0) gives the other row's
        // measure.
        const int nFirst = scene.Measure(0, 0)->GetObjectId();
        // Only the first system is reordered. Each staff then continues from a measure that came
        // from the other staff into a second bar of its own, and the clefs and keys have to be
        // chained anew across that joint.
        scene.Manager().GetSystem(0)->ReorderRows({1, 0}, 2, &recorder, 0);
        ASSERT_EQ(scene.Measure(1, 0)->GetObjectId(), nFirst);
    };
    RunRoundTrips({
        {"swapping the rows of the first bar", 2, 2, BuildSignedRows, swapFirstRows},
        {"swapping and converting a staff to tablature", 2, 2, BuildSignedRows,
         [swapFirstRows](RoundTripScore& scene, COperationManager& recorder) {
             swapFirstRows(scene, recorder);
             ASSERT_TRUE(scene.Manager().GetStaff(0)->ConvertToTablature(&recorder, 6, nullptr, FALSE, nullptr));
         }},
        {"swapping and converting the other staff to tablature", 2, 2, BuildSignedRows,
         [swapFirstRows](RoundTripScore& scene, COperationManager& recorder) {
             swapFirstRows(scene, recorder);
             // After the swap the second staff begins with the measure that was the first staff's,
             // bass clef included, so this conversion meets other clefs than the case before it.
             ASSERT_TRUE(scene.Manager().GetStaff(1)->ConvertToTablature(&recorder, 6, nullptr, FALSE, nullptr));
         }},
        {"swapping and deleting the second staff", 2, 2, BuildSignedRows,
         [swapFirstRows](RoundTripScore& scene, COperationManager& recorder) {
             swapFirstRows(scene, recorder);
             scene.Manager().GetStaff(1)->Delete(&recorder);
         }},
    });
}

// Values that only the deleting method can hand to undo: a scanned head's
// and rest's image region, a staff's name, template and voice settings, a
// time signature that an inserted one replaces.
TEST(EditUndoRoundTrip, DeletingGivesBackEveryValueOfWhatItDeleted)
{
    const auto buildScanned = [](RoundTripScore& scene) {
        CVerticalEventChunk* pEvent = PlaceChord(scene.Measure(0, 0), 0x2000, 900);
        // The region goes on head 1, the same head that the case of a single deleted head removes.
        TagCast<CStemChunk>(pEvent->GetVoiceChunk(0))->GetHead(1)->SetImageRegion(tagImageRegion(0, {10, 20, 30, 40}));
        CVerticalEventChunk* pRest = PlaceEvent(scene.Measure(0, 0), 0x6000, 901, {-QUARTER});
        pRest->GetVoiceChunk(0)->SetImageRegion(tagImageRegion(0, {50, 60, 70, 80}));
    };
    const auto buildVoiced = [](RoundTripScore& scene) {
        // Both staves get the same names and settings, so the deletion of one staff and that of
        // the whole part each have values to give back.
        for (int s = 0; s < 2; ++s) {
            CStaff* pStaff = scene.Manager().GetStaff(s);
            pStaff->SetNameText("Violine");
            pStaff->SetAbbreviationText("Vl.");
            COpStaffTemplate::Change(nullptr, pStaff, 3);
            for (int nVoice = 0; nVoice < 2; ++nVoice) {
                // The present settings are copied and then altered, so fields not set here keep
                // their values.
                tagVoiceInstrumentSettings voice = pStaff->GetVoiceSettings(nVoice);
                // Voice 0 gets channel 5 and voice 1 channel 6, so settings restored to the wrong
                // voice would show in the file.
                voice.channel = static_cast<BYTE>(5 + nVoice);
                voice.volumeSet = 1;
                voice.volume = 77;
                voice.panSet = 1;
                voice.pan = 20;
                voice.mute = 1;
                voice.solo = 1;
                voice.transpose = -2;
                COpStaffVoiceSettings::Change(nullptr, pStaff, nVoice, voice);
            }
            PlaceChord(scene.Measure(s, 0), 0x2000, 900 + s);
        }
    };
    const auto buildMeters = [](RoundTripScore& scene) {
        InsertTimeSignatureDirectly(scene.Manager().GetSystem(0), 700)->SetMeter(3, 4, TRUE);
        CTimeSignatureChunk* pSix = InsertTimeSignatureDirectly(scene.Manager().GetSystem(1), 701);
        pSix->SetMeter(6, 8, FALSE);
        // The second meter is also hidden, so undo must bring back more than its 6/8.
        COpHideTimeSignature::Change(nullptr, pSix, TRUE);
    };
    RunRoundTrips({
        {"a scanned head and rest", 1, 1, buildScanned,
         [](RoundTripScore& scene, COperationManager& recorder) {
             scene.Measure(0, 0)->ClearContents(&recorder, FALSE);
         }},
        {"a scanned head alone", 1, 1, buildScanned,
         [](RoundTripScore& scene, COperationManager& recorder) {
             auto* pStem = TagCast<CStemChunk>(FirstEvent(scene.Measure(0, 0))->GetVoiceChunk(0));
             ASSERT_TRUE(pStem->GetHead(1)->Delete(&recorder));
         }},
        {"a voiced staff", 2, 2, buildVoiced,
         [](RoundTripScore& scene, COperationManager& recorder) {
             scene.Manager().GetStaff(1)->Delete(&recorder);
         }},
        {"a voiced part's staves", 2, 2, buildVoiced,
         [](RoundTripScore& scene, COperationManager& recorder) {
             // The new part is inserted behind the old one first, so that the score still has a
             // part 0 when the old one is gone; LinksHold reads that part after the edit.
             scene.score.InsertPart(&recorder, 1);
             scene.score.DeletePart(scene.score.GetPart(0), &recorder);
         }},
        {"a time signature an inserted one replaces", 1, 3, buildMeters,
         [](RoundTripScore& scene, COperationManager& recorder) {
             CTimeSignatureChunk* pNew =
                 CTimeSignatureChunk::Insert(&recorder, scene.Manager().GetSystem(1), recorder.NextObjectId());
             ASSERT_NE(pNew, nullptr);
             // The meter is changed within the same step, so undo goes back through this change as
             // well as the insertion before the 6/8 returns.
             pNew->Change(&recorder, 2, 2, TRUE);
         }},
    });
}

// A save whose event carries an arpeggio loads, and the save of that load
// loads again to the same file: the arpeggio is numbered with the rest.
TEST(EditUndoRoundTrip, AnArpeggioAddedToALoadedScoreSavesAndLoadsAgain)
{
    // The header is read from the start of the bytes before the score's own data. The result is
    // also returned, so that the caller can stop before it uses a part that was never loaded.
    const auto load = [](const ZuzBytes& bytes, RoundTripScore& into) {
        CZuzReader reader = ReaderOver(bytes);
        reader.SetPosition(0);
        EXPECT_TRUE(reader.ReadHeader());
        const BOOL bRead = into.score.ReadZuz(nullptr, reader);
        EXPECT_TRUE(bRead) << reader.GetFailure().Describe();
        return bRead;
    };
    RoundTripScore original(1, 2);
    PlaceChord(original.Measure(0, 0), 0x2000, 900);
    PlaceChord(original.Measure(0, 1), 0x2000, 901);

    RoundTripScore loaded(0, 0);
    ASSERT_TRUE(load(original.Saved(), loaded));
    // Added after the load: the arpeggio, then a head, take the next ids.
    CVerticalEventChunk* pEvent = FirstEvent(loaded.Measure(0, 1));
    loaded.recorder.BeginOperation(IDS_DELETE_SYMBOL);
    // EXPECT lets the test go on to EndOperation even if the insertion fails, so the step is not
    // left open.
    EXPECT_NE(CArpeggioChunk::Insert(&loaded.recorder, pEvent, 0), nullptr);
    loaded.recorder.EndOperation();
    ASSERT_NE(pEvent->GetArpeggio(), nullptr);
    // The head takes its id after the arpeggio has been added; if the arpeggio were not counted,
    // two chunks could share an id in the file saved next.
    AddHead(pEvent, 0, loaded.recorder.NextObjectId(), STAFF_STEP_BOTTOM_LINE + 6);
    const ZuzBytes withArpeggio = loaded.Saved();

    RoundTripScore second(0, 0);
    ASSERT_TRUE(load(withArpeggio, second));
    ASSERT_NE(FirstEvent(second.Measure(0, 1))->GetArpeggio(), nullptr);
    const ZuzBytes again = second.Saved();
    RoundTripScore third(0, 0);
    ASSERT_TRUE(load(again, third));
    EXPECT_NE(FirstEvent(third.Measure(0, 1))->GetArpeggio(), nullptr);
    // The saves compared are those of the second and third scores. The first file with the
    // arpeggio has to load and keep it, but is not itself compared.
    EXPECT_TRUE(SameBytes(again, third.Saved()));
}

} // namespace
} // namespace tv
