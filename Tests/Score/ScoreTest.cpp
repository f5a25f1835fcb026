/*
 * Checks how CScore owns, numbers, lays out, edits and rebuilds its parts, using small scores made
 * in memory. Helper functions and three fixtures build those scores; the raw part, measure and
 * chunk pointers kept by the tests stay owned by the score and are valid only until it drops them.
 * Tests of undoable changes chain a test document, a history and a recorder: the score changes
 * through the recorder, the history holds the step, and Undo must bring the old values back.
 * Set-up code passes a null recorder instead, to change the score directly.
 */
#include "Score/Score.h"

#include "../Undo/UndoTestModel.h"
#include "IO/ZuzFormat.h"
#include "GridTestSupport.h"
#include "MIDI/Midi.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Mac/MacMFC/View.h"
#include "Resources/ResourceIds.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/ImageRegion.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Layout/LayoutLine.h"
#include "Score/Layout/LayoutPage.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/NewRirSettings.h"
#include "Score/NoteChunk.h"
#include "Score/Part.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/SystemTemplateList.h"
#include "Score/TextChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "ScoreTestModel.h"
#include "ViewedScoreDocument.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertyItem.h"
#include "Settings/PropertySet.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/ScoreAtomOperation.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryFile>

#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace tv {
namespace {

// A part that answers MarkFromSelection with a fixed value and counts the
// calls, and records that it was destroyed.
class CProbePart : public CPart {
public:
    CProbePart(int nId, BOOL bMarks = FALSE, bool* pDestroyed = nullptr)
        : CPart(nId), m_bMarks(bMarks), m_pDestroyed(pDestroyed)
    {
    }
    ~CProbePart() override
    {
        // The flag belongs to the test, not to the part, so it has to outlive the score that owns
        // the part. A null pointer means that nobody wants to know.
        if (m_pDestroyed)
            *m_pDestroyed = true;
    }

    BOOL MarkFromSelection() override
    {
        ++nMarkCalls;
        // The mark has to be stored as well as returned: the count uses the answer, while
        // GetFirstCopyMarkedPart looks for the mark afterwards.
        SetCopyMark(m_bMarks);
        return m_bMarks;
    }

    int nMarkCalls = 0;

private:
    BOOL m_bMarks;
    // Not owned; may be null.
    bool* m_pDestroyed;
};

// A score with parts of the given ids, in that order.
std::unique_ptr<CScore> ScoreWithParts(const std::vector<int>& ids)
{
    // The parts are made from an id alone, without InitEmpty or InitDefault, which is enough for
    // tests of order, ownership and lookup. Tests that need staves or measures build their parts
    // themselves.
    auto pScore = std::make_unique<CScore>();
    for (int nId : ids)
        pScore->AddPart(std::make_unique<CPart>(nId));
    return pScore;
}

// Reads the ids back in part order, so that one vector comparison checks both which parts are
// present and where they stand.
std::vector<int> PartIds(const CScore& score)
{
    std::vector<int> ids;
    for (int i = 0; i < score.GetPartCount(); ++i)
        ids.push_back(score.GetPart(i)->GetObjectId());
    return ids;
}

// A part stores its own index, so each insertion or removal has to renumber the parts behind it.
// The check does not stop at the first mismatch and reports each wrong position.
void ExpectIndicesMatchPositions(const CScore& score)
{
    for (int i = 0; i < score.GetPartCount(); ++i)
        EXPECT_EQ(score.GetPart(i)->GetIndex(), i) << "part at " << i;
}

TEST(Score, NewScoreHasTheDocumentedDefaults)
{
    const CScore score;
    EXPECT_EQ(score.GetTag(), MakeTag("scor"));
    EXPECT_EQ(score.GetObjectId(), 0);
    EXPECT_EQ(score.GetDocument(), nullptr);
    EXPECT_EQ(score.GetSyncPartner(), nullptr);
    EXPECT_EQ(score.GetPartCount(), 0);
    EXPECT_EQ(score.GetLayoutRevision(), 1);
    EXPECT_TRUE(score.GetTitle().IsEmpty());
    EXPECT_TRUE(score.GetComposer().IsEmpty());
    EXPECT_EQ(score.GetDrumTrackPart(), nullptr);
    EXPECT_EQ(score.GetParam(0), 0);
    // The count depends on the template table the score is built with, so a change to that table
    // has to be matched here.
    EXPECT_EQ(score.GetInstrumentTemplates().count, 69);
    EXPECT_EQ(score.GetTextStyles().GetSize(), 6);
    EXPECT_EQ(score.GetDrumTrack().GetCount(), 0);

    // Starting from -1, which is none of the expected values, shows that all three output
    // arguments are really written.
    int nBeatUnit = -1, nDots = -1, nBpm = -1;
    score.GetDefaultTempo(nBeatUnit, nDots, nBpm);
    EXPECT_EQ(nBeatUnit, 4);
    EXPECT_EQ(nDots, 0);
    EXPECT_EQ(nBpm, 100);

    // First, middle and last device: the valid range is 0 to 31, and device 32 already reads as
    // zero in the volume test further down.
    for (int nDevice : {0, 17, 31}) {
        EXPECT_EQ(score.GetDeviceVolumeLeft(nDevice), 65535u);
        EXPECT_EQ(score.GetDeviceVolumeRight(nDevice), 65535u);
    }
}

// A stored mode is used when it lies from 0 to 3. Everything else falls back to 1: a missing
// setting at any level, a value that is too large such as 4, or a negative one such as -2.
TEST(Score, LayoutModeComesFromTheApplicationSetting)
{
    // The settings pointer is global to the program, so it is kept here and put back at the end
    // for the tests that follow.
    IPropertiesOwner* pPrevious = GetSettings();
    struct Case {
        bool bSettings;
        bool bVisibleSet;
        std::optional<int> stored; // none: the item is missing
        int nExpected;
    };
    const Case cases[] = {
        {false, false, std::nullopt, 1}, // no application settings
        {true, false, std::nullopt, 1},  // no visible set (its getter answers 0)
        {true, true, std::nullopt, 1},   // item missing (its getter answers -1)
        {true, true, 0, 0},
        {true, true, 3, 3},
        {true, true, 4, 1},
        {true, true, -2, 1},
    };
    for (const Case& c : cases) {
        // A fresh owner for each case keeps an item stored by one case from being seen by the
        // next.
        IPropertiesOwner owner;
        if (c.bVisibleSet) {
            // Without this call the owner has no visible set, which is the second way for the
            // setting to be missing.
            owner.CreateVisibleSet(false);
            if (c.stored) {
                auto pItem = std::make_unique<CPropertyItem_int>(PROPERTY_LAYOUT_MODE);
                pItem->Init(*c.stored, false);
                owner.GetVisibleSet()->AddItem(std::move(pItem));
            }
        }
        SetSettings(c.bSettings ? &owner : nullptr);
        // The score is built and asked within this one statement, while the owner it may read from
        // is still alive.
        EXPECT_EQ(CScore().GetLayoutMode(), c.nExpected)
            << "settings " << c.bSettings << " set " << c.bVisibleSet << " stored "
            << c.stored.value_or(-999);
    }
    // The last case leaves the global pointer on an owner that ended with its loop pass, so it has
    // to be replaced before anything else reads the settings.
    SetSettings(pPrevious);
}

// The revision counts up by one and steps over zero: -1 goes to 1, not to 0. At the top it wraps
// to the most negative value, so 0x7FFFFFFF is followed by 0x80000000, and the count then climbs
// through the negative numbers back towards -1.
TEST(Score, LayoutRevisionNeverBecomesZero)
{
    const struct {
        int nOld;
        int nNew;
    } cases[] = {
        {1, 2},
        {-1, 1},
        {0x7FFFFFFE, 0x7FFFFFFF},
        {0x7FFFFFFF, static_cast<int>(0x80000000u)},
        {-2, -1},
        {0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextLayoutRevision(c.nOld), c.nNew) << c.nOld;
}

// Both forms of the call, with no part and with a given part, advance the one revision kept by the
// score: 1 becomes 2, then 3.
TEST(Score, InvalidatingTheLayoutAdvancesTheRevision)
{
    auto pScore = ScoreWithParts({7});
    pScore->InvalidateLayout(nullptr);
    EXPECT_EQ(pScore->GetLayoutRevision(), 2);
    pScore->InvalidateLayout(pScore->GetPart(0));
    EXPECT_EQ(pScore->GetLayoutRevision(), 3);
}

TEST(Score, AddedPartsAreOwnedIndexedAndFindable)
{
    auto pScore = ScoreWithParts({10, 20, 30});
    EXPECT_EQ(PartIds(*pScore), (std::vector<int>{10, 20, 30}));
    ExpectIndicesMatchPositions(*pScore);
    for (int i = 0; i < 3; ++i) {
        CPart* pPart = pScore->GetPart(i);
        EXPECT_EQ(pPart->GetScore(), pScore.get());
        EXPECT_EQ(pScore->IndexOfPart(pPart), i);
        EXPECT_EQ(pScore->FindPartById(pPart->GetObjectId()), pPart);
    }

    // The stranger has the same id as the second part but is another object. IndexOfPart compares
    // identity and answers -1, whereas FindPartById goes by the id.
    const CPart stranger(20);
    EXPECT_EQ(pScore->IndexOfPart(&stranger), -1);
    EXPECT_EQ(pScore->IndexOfPart(nullptr), -1);
    EXPECT_EQ(pScore->FindPartById(99), nullptr);
    EXPECT_EQ(pScore->GetPart(-1), nullptr);
    EXPECT_EQ(pScore->GetPart(3), nullptr);

    // A null part is ignored, so the list never gets an empty slot from this call.
    pScore->AddPart(nullptr);
    EXPECT_EQ(pScore->GetPartCount(), 3);
}

// An index outside the list, -1 or 4 for four parts, must leave the parts as they are and delete
// nothing.
TEST(Score, RemovingAPartDeletesItAndRenumbersTheRest)
{
    const struct {
        int nIndex;
        std::vector<int> remaining;
    } cases[] = {
        {0, {20, 30, 40}},
        {2, {10, 20, 40}},
        {3, {10, 20, 30}},
        {-1, {10, 20, 30, 40}},
        {4, {10, 20, 30, 40}},
    };
    for (const auto& c : cases) {
        auto pScore = ScoreWithParts({10, 20, 30});
        bool bDestroyed = false;
        // The probe is the fourth part, at index 3, so its flag may be set in the case that
        // removes index 3 and in no other.
        pScore->AddPart(std::make_unique<CProbePart>(40, FALSE, &bDestroyed));
        pScore->RemovePartAt(c.nIndex);
        EXPECT_EQ(PartIds(*pScore), c.remaining) << "index " << c.nIndex;
        EXPECT_EQ(bDestroyed, c.nIndex == 3) << "index " << c.nIndex;
        ExpectIndicesMatchPositions(*pScore);
    }
}

// The index is clamped to the list: with two parts, -3 inserts at the front and 9 at the end,
// giving the same orders as 0 and 2.
TEST(Score, InsertedPartTakesItsPlaceAndIsMadeWithTheGivenIds)
{
    const struct {
        int nIndex;
        std::vector<int> order;
    } cases[] = {
        {0, {5, 10, 20}}, {1, {10, 5, 20}}, {2, {10, 20, 5}}, {-3, {5, 10, 20}}, {9, {10, 20, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nIndex);
        auto pScore = ScoreWithParts({10, 20});
        const int nRevision = pScore->GetLayoutRevision();
        // The ids are, in order, those of the part, its staff, its system, its measure, the left
        // barline and the right barline. The run skips 10 because a part of the score already has
        // that id.
        CPart* pPart = pScore->InsertPartAt(c.nIndex, 5, 6, 7, 8, 9, 11);
        ASSERT_NE(pPart, nullptr);
        EXPECT_EQ(PartIds(*pScore), c.order);
        ExpectIndicesMatchPositions(*pScore);
        EXPECT_EQ(pPart->GetScore(), pScore.get());
        // Only a difference is checked, not a step of one, so an insertion may invalidate the
        // layout more than once.
        EXPECT_NE(pScore->GetLayoutRevision(), nRevision);
        const CSystemManager* pManager = pPart->GetSystemManager();
        ASSERT_EQ(pManager->GetStaffCount(), 1);
        ASSERT_EQ(pManager->GetSystemCount(), 1);
        const CSystem* pSystem = pManager->GetSystem(0);
        EXPECT_EQ(pManager->GetStaff(0)->GetObjectId(), 6);
        EXPECT_EQ(pSystem->GetObjectId(), 7);
        EXPECT_EQ(pSystem->GetMeasure(0)->GetObjectId(), 8);
        // Staff and system are two ways into the same grid: both must lead to the one measure
        // object, not to two copies of it.
        EXPECT_EQ(pManager->GetStaff(0)->GetMeasure(0), pSystem->GetMeasure(0));
        EXPECT_EQ(pSystem->GetLeftBarline()->GetObjectId(), 9);
        EXPECT_EQ(pSystem->GetRightBarline()->GetObjectId(), 11);
    }
    // A part id already in the score changes nothing.
    auto pScore = ScoreWithParts({10, 20});
    EXPECT_EQ(pScore->InsertPartAt(0, 20, 6, 7, 8, 9, 11), nullptr);
    EXPECT_EQ(PartIds(*pScore), (std::vector<int>{10, 20}));
}

// The new objects draw their ids from the counter of the score in a fixed order: part, staff,
// system, measure, left barline, right barline. With the counter at 40 they get 41 to 46. Code
// that relies on repeatable ids depends on this order staying the same.
TEST(Score, PartInsertedWithoutAManagerTakesTheScoresNextIds)
{
    auto pScore = ScoreWithParts({10});
    pScore->GetObjectIdCounter().SetValue(40);
    CPart* pPart = pScore->InsertPart(nullptr, 0);
    ASSERT_NE(pPart, nullptr);
    EXPECT_EQ(pPart->GetObjectId(), 41);
    const CSystem* pSystem = pPart->GetSystemManager()->GetSystem(0);
    EXPECT_EQ(pPart->GetSystemManager()->GetStaff(0)->GetObjectId(), 42);
    EXPECT_EQ(pSystem->GetObjectId(), 43);
    EXPECT_EQ(pSystem->GetMeasure(0)->GetObjectId(), 44);
    EXPECT_EQ(pSystem->GetLeftBarline()->GetObjectId(), 45);
    EXPECT_EQ(pSystem->GetRightBarline()->GetObjectId(), 46);
    EXPECT_EQ(PartIds(*pScore), (std::vector<int>{41, 10}));
}

// The flags stand outside the inner block, so they can still be read after the score and its parts
// have gone.
TEST(Score, DestroyingTheScoreDestroysItsParts)
{
    bool bFirst = false, bSecond = false;
    {
        CScore score;
        score.AddPart(std::make_unique<CProbePart>(1, FALSE, &bFirst));
        score.AddPart(std::make_unique<CProbePart>(2, FALSE, &bSecond));
    }
    EXPECT_TRUE(bFirst);
    EXPECT_TRUE(bSecond);
}

TEST(Score, CopyMarksAreCountedOverEveryPart)
{
    CScore score;
    const BOOL marks[] = {FALSE, TRUE, FALSE, TRUE};
    for (int i = 0; i < 4; ++i)
        score.AddPart(std::make_unique<CProbePart>(i + 1, marks[i]));
    // Marks are not worked out on demand: before the count has asked the parts, no part is marked,
    // although two of them would answer TRUE.
    EXPECT_EQ(score.GetFirstCopyMarkedPart(), nullptr);

    // Counting has a side effect, as each part sets or clears its copy mark while it answers. With
    // the answers FALSE, TRUE, FALSE, TRUE the count is 2 and the first marked part is the one at
    // index 1.
    EXPECT_EQ(score.CountPartsMarkedFromSelection(), 2);
    for (int i = 0; i < 4; ++i) {
        // Every part is asked, also after the first that answers TRUE.
        EXPECT_EQ(static_cast<CProbePart*>(score.GetPart(i))->nMarkCalls, 1);
    }
    EXPECT_EQ(score.GetFirstCopyMarkedPart(), score.GetPart(1));
}

// The comparison covers the order too: the parts are collected as they stand in the score.
TEST(Score, CollectsItsPartsButNotItself)
{
    auto pScore = ScoreWithParts({5, 6});
    CScoreObjectList objects;
    pScore->CollectInto(objects);
    EXPECT_EQ(objects, (CScoreObjectList{pScore->GetPart(0), pScore->GetPart(1)}));
}

// The beat unit is a code, not a note value: 4 is a quarter, 3 a half and 5 an eighth, and one dot
// adds half as much again. So 40 dotted halves a minute are 40 * 2 * 1.5 = 120 quarters. Units 0
// and 10 lie outside the known codes and give 0.
TEST(Score, DefaultTempoValueCountsQuarterNotes)
{
    struct Case {
        int nBeatUnit, nDots, nBeatsPerMinute, nQuarters;
    };
    const Case cases[] = {
        {4, 0, 100, 100}, {4, 1, 60, 90}, {3, 0, 40, 80}, {5, 0, 120, 60}, {3, 1, 40, 120}, {0, 0, 100, 0}, {10, 0, 100, 0},
    };
    for (const Case& c : cases) {
        // Packs unit and dots into one number for the failure message; unit 4 with one dot shows
        // as 401.
        SCOPED_TRACE(c.nBeatUnit * 100 + c.nDots);
        CScore score;
        score.ApplyDefaultTempo(c.nBeatUnit, c.nDots, c.nBeatsPerMinute);
        EXPECT_EQ(score.GetDefaultTempoValue(), c.nQuarters);
    }
}

// The tempo is kept as it was given. Were it turned into quarters on storing, 72 dotted eighths
// would come back as 54 quarters and the beat unit would be lost.
TEST(Score, DefaultTempoStaysInTheScoresFields)
{
    CScore score;
    score.ApplyDefaultTempo(5, 1, 72);
    int nBeatUnit = 0, nDots = 0, nBpm = 0;
    score.GetDefaultTempo(nBeatUnit, nDots, nBpm);
    EXPECT_EQ(nBeatUnit, 5);
    EXPECT_EQ(nDots, 1);
    EXPECT_EQ(nBpm, 72);
}

// MIDI states a tempo in microseconds per quarter note. 80 dotted quarters a minute are 120
// quarters, and 60000000 / 120 = 500000; 50 halves are 100 quarters, which gives 600000.
TEST(Score, ALinkedMidiDocumentStartsAtTheDefaultTempoAndFollowsItThroughUndo)
{
    CMidi midi;
    CScore score;
    score.ApplyDefaultTempo(4, 1, 80);
    midi.SyncWithScore(&score);
    ASSERT_NE(midi.GetFirstTempo(), nullptr);
    EXPECT_EQ(midi.GetFirstTempoMicroseconds(), 500000);

    undotest::TestDocument document{&score};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &score.GetObjectIdCounter()};
    // No operation is opened here, unlike in the later tests: SetDefaultTempo makes a complete
    // undo step by itself, and one Undo takes it back.
    score.SetDefaultTempo(&recorder, 3, 0, 50);
    EXPECT_EQ(midi.GetFirstTempoMicroseconds(), 600000);
    ASSERT_EQ(history.Undo(), 1);
    // Undo has to reach the linked MIDI document as well as the fields of the score, or the two
    // would disagree about the tempo.
    EXPECT_EQ(midi.GetFirstTempoMicroseconds(), 500000);
}

// Attaching with TRUE links both sides and builds the MIDI document from the score. Doing it again
// succeeds without a rebuild, so changes made in the MIDI document since then survive.
TEST(ScoreAttachMidi, TheLinkIsMadeOnceAndEndsWithTheMidiDocument)
{
    CScore score;
    score.SetDeviceVolumes(3, 10, 20);
    {
        // The inner block ends the MIDI document before the score, which is the order that would
        // leave a stale pointer if the document did not undo the link when it is destroyed.
        CMidi midi;
        EXPECT_TRUE(score.AttachMidi(&midi, TRUE));
        EXPECT_EQ(score.GetMidi(), &midi);
        EXPECT_EQ(midi.GetScore(), &score);
        // The document built itself from the score.
        EXPECT_EQ(midi.GetPortVolumeLeft(3), 10);
        EXPECT_EQ(midi.GetPortVolumeRight(3), 20);
        // Attached again, it is not built again.
        midi.SetPortVolumeLeft(77, 3);
        EXPECT_TRUE(score.AttachMidi(&midi, TRUE));
        EXPECT_EQ(midi.GetPortVolumeLeft(3), 77);
    }
    // The score keeps no pointer to a document that has gone.
    EXPECT_EQ(score.GetMidi(), nullptr);
    EXPECT_EQ(score.GetSyncPartner(), nullptr);
}

// A MIDI document has one score at a time. A refused attach must leave both scores, the existing
// link and the contents of the document as they were.
TEST(ScoreAttachMidi, AMidiDocumentLinkedElsewhereIsRefused)
{
    CScore first;
    CScore second;
    second.SetDeviceVolumes(0, 5, 6);
    CMidi midi;
    CMidi loose;
    ASSERT_TRUE(first.AttachMidi(&midi, TRUE));
    for (const BOOL bLink : {TRUE, FALSE}) {
        SCOPED_TRACE(bLink);
        EXPECT_FALSE(second.AttachMidi(&midi, bLink));
        EXPECT_EQ(second.GetMidi(), nullptr);
        EXPECT_EQ(first.GetMidi(), &midi);
        EXPECT_EQ(midi.GetScore(), &first);
        // Shows that the refusal came before any building: the second score would have written its
        // own volume, 5.
        EXPECT_NE(midi.GetPortVolumeLeft(0), 5);
    }
    // Without the flag the document must have linked itself.
    EXPECT_FALSE(second.AttachMidi(&loose, FALSE));
    EXPECT_EQ(loose.GetScore(), nullptr);

    // A null document with the flag frees both sides; then the other score
    // may have it.
    EXPECT_TRUE(first.AttachMidi(nullptr, TRUE));
    EXPECT_EQ(first.GetMidi(), nullptr);
    EXPECT_EQ(midi.GetScore(), nullptr);
    EXPECT_TRUE(second.AttachMidi(&midi, TRUE));
    EXPECT_EQ(midi.GetScore(), &second);
    EXPECT_EQ(midi.GetPortVolumeLeft(0), 5);
}

// Two parts of one staff and one system: the first part's measure holds a
// note of velocity 40 and one of 100, the second's a single note of 85.
class ScoreVelocityTest : public testing::Test {
protected:
    // The body runs after all members are built, so the recorder and the history exist already
    // while the score is being filled. The set-up passes no recorder, and the history is still
    // empty when a test begins.
    ScoreVelocityTest()
    {
        for (const int nPart : {1, 2}) {
            auto pPart = std::make_unique<CPart>(nPart);
            // The part takes its score and the id counter before the grid is built, and it is
            // added only when complete.
            pPart->InitEmpty(&score, &score.GetObjectIdCounter());
            scoretest::BuildGrid(*pPart->GetSystemManager(), 1, 1);
            score.AddPart(std::move(pPart));
        }
        const struct {
            int nPart;
            int nPosition;
            int nVelocity;
        } notes[] = {{0, 0x1000, 40}, {0, 0x3000, 100}, {1, 0x1000, 85}};
        // Ids are numbered by hand, two for each note, event first: 9000 and 9001, then 9002 and
        // 9003, then 9004 and 9005.
        int nId = 9000;
        for (const auto& note : notes) {
            CMeasure* pMeasure = score.GetPart(note.nPart)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
            CVerticalEventChunk* pEvent =
                scoretest::PlaceEvent(pMeasure, note.nPosition, nId++, {scoretest::QUARTER});
            heads.push_back(scoretest::AddHead(pEvent, 0, nId++, STAFF_STEP_BOTTOM_LINE));
            // A null manager changes the velocity without an undo step, so the tests can count
            // steps from zero.
            heads.back()->ChangeParam(nullptr, CNoteBaseChunk::paramVelocity, note.nVelocity);
        }
    }

    // Reads the notes in the order they were placed: 40 and 100 from the first part, then 85 from
    // the second.
    std::vector<int> Velocities() const
    {
        std::vector<int> velocities;
        for (const CNoteChunk* pHead : heads)
            velocities.push_back(pHead->GetVelocity());
        return velocities;
    }

    // The order of these members matters. The document points to the score, the history to the
    // document, and the recorder to both and to the id counter of the score; being destroyed in
    // reverse order, none of them outlives what it points to.
    CScore score;
    std::vector<CNoteChunk*> heads;
    undotest::TestDocument document{&score};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &score.GetObjectIdCounter()};
};

// The note at 85 already has the reset value, so the other two are what changes. All parts share
// one undo step, which the method opens itself under the name for a velocity change.
TEST_F(ScoreVelocityTest, ResettingVelocitiesIsOneStepOverEveryPart)
{
    EXPECT_TRUE(score.ResetVelocities(&recorder));
    EXPECT_EQ(Velocities(), (std::vector<int>{85, 85, 85}));
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_VELOCITY);
    // Nothing left to reset: no step.
    EXPECT_FALSE(score.ResetVelocities(&recorder));
    EXPECT_EQ(history.GetUndoCount(), 1u);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Velocities(), (std::vector<int>{40, 100, 85}));
}

TEST_F(ScoreVelocityTest, ScalingVelocitiesAnswersForAnyPartThatChanged)
{
    // The first part's notes close half the way on the middle of their
    // range (70); the second part has no range and answers FALSE.
    EXPECT_TRUE(score.ScaleVerticalEvents(&recorder, 0.5));
    // The lowest note shows the rule: 40 lies 30 below the middle, half of that is 15, and 70 - 15
    // = 55. The single note of the second part is its own middle and stays at 85.
    EXPECT_EQ(Velocities(), (std::vector<int>{55, 86, 85}));
    ASSERT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_VELOCITY);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Velocities(), (std::vector<int>{40, 100, 85}));
    // A factor that moves nothing changes nothing.
    EXPECT_FALSE(score.ScaleVerticalEvents(&recorder, 1.0));
    EXPECT_EQ(Velocities(), (std::vector<int>{40, 100, 85}));
    // Without a manager the change is made directly.
    EXPECT_TRUE(score.ScaleVerticalEvents(nullptr, 0.5));
    EXPECT_EQ(Velocities(), (std::vector<int>{55, 86, 85}));
    EXPECT_EQ(history.GetUndoCount(), 0u);
}

// A score of the document (when given) with two parts of one staff and one
// system, each measure singing one syllable.
class ScoreLayoutTest : public testing::Test {
protected:
    // A method rather than a constructor, because some tests lay the score out without a document
    // and one needs a document with views.
    void Build(CScoreDocument* pDocument)
    {
        score.SetDocument(pDocument);
        int nId = 500;
        for (const char* pszText : {"Hal", "lelujah"}) {
            auto pPart = std::make_unique<CPart>(nId++);
            pPart->InitEmpty(&score, &score.GetObjectIdCounter());
            scoretest::BuildGrid(*pPart->GetSystemManager(), 1, 1);
            CMeasure* pMeasure = pPart->GetSystemManager()->GetSystem(0)->GetMeasure(0);
            events.push_back(scoretest::PlaceEvent(pMeasure, 0x2000, nId++, {scoretest::QUARTER}));
            // The lyric is stored with width 0, meaning not yet measured, so any width above zero
            // later on must come from the measuring under test.
            events.back()->StoreLyric(tagLyric(pszText, ' ', 0), 0);
            // The kept event pointers stay good after the move: moving the owning pointer hands
            // the part over without moving the part or its contents.
            score.AddPart(std::move(pPart));
        }
    }
    std::vector<int> Widths() const
    {
        std::vector<int> widths;
        for (const CVerticalEventChunk* pEvent : events)
            widths.push_back(pEvent->GetLyric(0).width);
        return widths;
    }
    // What a score's texts were read as: no width.
    void ForgetWidths()
    {
        for (CVerticalEventChunk* pEvent : events)
            pEvent->StoreLyric(tagLyric(pEvent->GetLyric(0).text, ' ', 0), 0);
    }

    CScore score;
    std::vector<CVerticalEventChunk*> events;
};

// Two steps are told apart here. LayoutParts measures the texts and leaves pages and revision
// alone; LayoutWithPainter measures them too, then paginates the parts and advances the revision.
TEST_F(ScoreLayoutTest, ThePainterMeasuresEveryPartAndOnlyLayingOutRenewsTheLayout)
{
    Build(nullptr);
    QImage image(64, 64, QImage::Format_ARGB32);
    CDC dc(nullptr, new QPainter(&image), nullptr);
    const int nRevision = score.GetLayoutRevision();
    score.LayoutParts(&dc);
    const std::vector<int> widths = Widths();
    EXPECT_GT(widths[0], 0);
    // The longer syllable has to be wider. This avoids fixed widths, which would depend on the
    // fonts of the machine.
    EXPECT_GT(widths[1], widths[0]);
    EXPECT_EQ(score.GetLayoutRevision(), nRevision);
    EXPECT_TRUE(score.GetLayoutPages().empty());

    ForgetWidths();
    score.LayoutWithPainter(&dc);
    EXPECT_EQ(Widths(), widths);
    EXPECT_NE(score.GetLayoutRevision(), nRevision);
    // Both parts were laid out again.
    EXPECT_GE(score.GetLayoutPages().size(), 2u);
}

// Printing's own paint context gets every part's pages, each at the
// origin in the print arrangement, without touching the layout revision.
TEST_F(ScoreLayoutTest, LayingOutForPaintingRegistersEveryPartsPages)
{
    Build(nullptr);
    score.InvalidateLayout(nullptr);
    // Read after the invalidation, so that only a change made by the painting call itself would
    // show.
    const int nRevision = score.GetLayoutRevision();
    CPaintContext context(&score.GetTextStyles());
    context.SetZoom(78.74);
    context.ResetPages(CPaintContext::ARRANGE_PRINT);
    score.LayoutForPainting(context);
    ASSERT_GE(score.GetLayoutPages().size(), 2u);
    EXPECT_EQ(context.GetPageCount(), static_cast<int>(score.GetLayoutPages().size()));
    // With each page at the origin the pages lie over one another, so the right edge of the whole
    // is that of the widest page and not the sum of the widths.
    int nWidest = 0;
    for (const CLayoutPage* pPage : score.GetLayoutPages())
        nWidest = std::max(nWidest, pPage->GetPageRecord().width);
    EXPECT_EQ(context.GetExtentRight(), nWidest);
    EXPECT_EQ(score.GetLayoutRevision(), nRevision);
}

// The page arrangement advances the layout revision, so that the views
// place their pages again; only the long view changes how the parts are
// paginated.
TEST_F(ScoreLayoutTest, ThePageArrangementSwitchesTheContinuousLayoutOnlyForTheLongView)
{
    Build(nullptr);
    score.SetLayoutMode(DEFAULT_LAYOUT_MODE);
    struct Case {
        int nArrangement;
        int nLayoutMode;
    };
    // Arrangement 3 is the long view. It comes twice in a row to show that setting the same
    // arrangement again still advances the revision, and the cases after it show that the normal
    // pagination returns.
    const Case cases[] = {{1, DEFAULT_LAYOUT_MODE}, {3, LAYOUT_MODE_CONTINUOUS}, {3, LAYOUT_MODE_CONTINUOUS},
                          {2, DEFAULT_LAYOUT_MODE}, {0, DEFAULT_LAYOUT_MODE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nArrangement);
        const int nRevision = score.GetLayoutRevision();
        score.SetPageArrangement(c.nArrangement);
        EXPECT_EQ(score.GetPageArrangement(), c.nArrangement);
        EXPECT_EQ(score.GetLayoutMode(), c.nLayoutMode);
        EXPECT_NE(score.GetLayoutRevision(), nRevision);
    }
}

TEST_F(ScoreLayoutTest, TheDocumentsFirstViewMeasuresWithoutANewLayout)
{
    scoretest::ViewedScoreDocument document;
    Build(&document);
    // With no view there is nothing to measure with: the call answers FALSE and leaves the widths
    // at zero.
    EXPECT_FALSE(score.LayoutWithFirstView());
    EXPECT_EQ(Widths(), (std::vector<int>{0, 0}));

    CView view;
    document.AddView(&view);
    const int nRevision = score.GetLayoutRevision();
    EXPECT_TRUE(score.LayoutWithFirstView());
    const std::vector<int> widths = Widths();
    EXPECT_GT(widths[0], 0);
    EXPECT_GT(widths[1], widths[0]);
    EXPECT_EQ(score.GetLayoutRevision(), nRevision);
    EXPECT_TRUE(score.GetLayoutPages().empty());
    // The view was declared after the document and is destroyed first, so it is taken off the list
    // before the document could be left with a pointer to it.
    document.RemoveView(&view);
}

// Parameter 0 is a flag, so 57 is stored as 1. Other indices, negative ones included, are ignored
// on writing and read as 0, which is why writing to index 1 must not show up in parameter 0
// either.
TEST(Score, OnlyParameterZeroIsStored)
{
    const struct {
        int nIndex;
        int nValue;
        int nParam0;
        int nRead;
    } cases[] = {
        {0, 1, 1, 1},
        {0, 57, 1, 1}, // any non-zero value sets the flag
        {0, 0, 0, 0},
        {1, 1, 0, 0},
        {-1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        CScore score;
        score.ApplyParam(c.nIndex, c.nValue);
        EXPECT_EQ(score.GetParam(0), c.nParam0) << c.nIndex << "=" << c.nValue;
        EXPECT_EQ(score.GetParam(c.nIndex), c.nRead) << c.nIndex << "=" << c.nValue;
    }
}

TEST(Score, DeviceVolumesOutsideTheDevicesReadZeroAndCannotBeSet)
{
    CScore score;
    score.SetDeviceVolumes(3, 100, 200);
    EXPECT_EQ(score.GetDeviceVolumeLeft(3), 100u);
    EXPECT_EQ(score.GetDeviceVolumeRight(3), 200u);
    // The neighbouring device keeps the full volume, so setting device 3 touched that device
    // alone.
    EXPECT_EQ(score.GetDeviceVolumeLeft(2), 65535u);

    // The nearest indices outside the range on either side. They read 0, which differs from the
    // default of 65535 that an untouched valid device gives.
    for (int nDevice : {-1, 32}) {
        score.SetDeviceVolumes(nDevice, 1, 2);
        EXPECT_EQ(score.GetDeviceVolumeLeft(nDevice), 0u);
        EXPECT_EQ(score.GetDeviceVolumeRight(nDevice), 0u);
    }
}

// Undo paths resolve through the score itself: the ids of a live measure
// lead back to the same objects, and a removed part leaves the path open.
TEST(Score, IsTheRootThatUndoPathsResolveAgainst)
{
    CScore score;
    auto pPart = std::make_unique<CPart>(5);
    CPart* pRaw = pPart.get();
    // InitDefault gives the part the staff, system and measure that the path below runs through; a
    // part made from an id alone is not enough here.
    pRaw->InitDefault(&score, &score.GetObjectIdCounter());
    score.AddPart(std::move(pPart));
    CSystemManager* pManager = pRaw->GetSystemManager();
    ASSERT_NE(pManager, nullptr);
    CMeasure* pMeasure = pManager->GetSystem(0)->GetMeasure(0);
    ASSERT_NE(pMeasure, nullptr);

    CScoreObjectPath path;
    CScoreAtomOperation::FillFromMeasure(pMeasure, path);
    // Only the ids are copied, not the object pointers, so what Resolve puts into the new path
    // must have been looked up from the score.
    CScoreObjectPath fresh;
    std::copy(std::begin(path.m_nIds), std::end(path.m_nIds), std::begin(fresh.m_nIds));
    ASSERT_TRUE(fresh.Resolve(&score, 0));
    EXPECT_EQ(fresh.m_pObjects[CScoreObjectPath::levelPart], pRaw);
    EXPECT_EQ(fresh.m_pObjects[CScoreObjectPath::levelSystem], pManager->GetSystem(0));
    EXPECT_EQ(fresh.m_pObjects[CScoreObjectPath::levelStaff], pManager->GetStaff(0));
    EXPECT_EQ(fresh.m_pObjects[CScoreObjectPath::levelMeasure], pMeasure);

    // This deletes the part, so pRaw, pManager and pMeasure must not be used from here on. The ids
    // remain usable because they are plain numbers, and they must now fail to resolve.
    score.RemovePartAt(0);
    CScoreObjectPath gone;
    std::copy(std::begin(path.m_nIds), std::end(path.m_nIds), std::begin(gone.m_nIds));
    EXPECT_FALSE(gone.Resolve(&score, 0));
}

// One recognised page: a part with one staff and one system whose measure
// shows a region of the page's image 0, and one page-image slot.
std::unique_ptr<CScore> PageScore(int nPartId)
{
    auto pScore = std::make_unique<CScore>();
    auto pPart = std::make_unique<CPart>(nPartId);
    pPart->InitDefault(pScore.get(), &pScore->GetObjectIdCounter());
    pPart->SetPageImage(0, CString(), 0, CString(), CString());
    pPart->GetPageList().AddRecognizedPage(tagScorePage());
    // The region names its image by index within the part. The index is 0 in each page score, so a
    // merge has to shift it when pages are joined.
    pPart->GetSystemManager()->GetFirstMeasure(FALSE)->SetImageRegionRecorded(nullptr,
                                                                              tagImageRegion(0, RECT{1, 2, 3, 4}));
    pScore->AddPart(std::move(pPart));
    return pScore;
}

// The first page enters an empty score and becomes its part; the second is appended to that part.
// Its image becomes number 1, so the region that named image 0 has to name image 1 afterwards.
TEST(ScoreMergePageScore, PagesJoinOnePartWithBothSystemsAndShiftedImagePages)
{
    CScore score;
    for (int nPage = 0; nPage < 2; ++nPage) {
        auto pPage = PageScore(7 + nPage);
        score.MergePageScore(*pPage, FALSE, FALSE);
        // The merge takes the contents out of the page score instead of copying them. The page
        // score is destroyed at the end of each pass, so the merged part must not depend on it.
        EXPECT_EQ(pPage->GetPartCount(), 0);
    }
    ASSERT_EQ(score.GetPartCount(), 1);
    const CPart& part = *score.GetPart(0);
    EXPECT_EQ(part.GetScore(), &score);
    const CSystemManager& manager = *part.GetSystemManager();
    ASSERT_EQ(manager.GetSystemCount(), 2);
    EXPECT_EQ(part.GetPageImageCount(), 2);
    EXPECT_EQ(part.GetPageList().pages.size(), 2u);
    EXPECT_EQ(manager.GetSystem(0)->GetMeasure(0)->GetImageRegion().page, 0);
    EXPECT_EQ(manager.GetSystem(1)->GetMeasure(0)->GetImageRegion().page, 1);
    // Where the pages meet, both systems share one barline object: the right barline of the first
    // is the left barline of the second.
    EXPECT_EQ(manager.GetSystem(1)->GetLeftBarline(), manager.GetSystem(0)->GetRightBarline());
}

TEST(ScoreMergePageScore, NewPartFlagKeepsPagesApartAndAnEmptyPageChangesNothing)
{
    CScore score;
    auto pFirst = PageScore(7);
    auto pSecond = PageScore(8);
    CScore empty;
    // A page without parts must not create an empty part in the target, even when the target has
    // none yet.
    score.MergePageScore(empty, FALSE, FALSE);
    EXPECT_EQ(score.GetPartCount(), 0);
    score.MergePageScore(*pFirst, FALSE, FALSE);
    // The first flag is what keeps the pages apart here: with FALSE the second page would have
    // joined the existing part, as in the test before.
    score.MergePageScore(*pSecond, TRUE, FALSE);
    ASSERT_EQ(score.GetPartCount(), 2);
    EXPECT_EQ(score.GetPart(1)->GetObjectId(), 8);
    EXPECT_EQ(score.GetPart(1)->GetScore(), &score);
}

// Recognition styles follow the six standard ones, so the second page numbers its own 6 (size 14)
// and 7 (size 12). The score already has size 12 as 6 from the first page and adds size 14 as 7.
// The texts therefore swap, 6 to 7 and 7 to 6, while standard style 2 stays. Each text must be
// mapped once from its old index; a second mapping would undo the swap.
TEST(ScoreMergePageScore, RecognitionTextStylesAreAddedOnceAndTheTextsTakeTheirIndexHere)
{
    CScore score;
    auto pFirst = PageScore(7);
    auto pSecond = PageScore(8);
    pFirst->GetTextStyles().AddRecognitionStyle(12, TRUE);
    pSecond->GetTextStyles().AddRecognitionStyle(14, FALSE);
    pSecond->GetTextStyles().AddRecognitionStyle(12, TRUE);
    CMeasure* pMeasure = pSecond->GetPart(0)->GetSystemManager()->GetFirstMeasure(FALSE);
    std::vector<CTextChunk*> texts;
    for (int nStyle : {6, 7, 2}) {
        auto pText = std::make_unique<CTextChunk>(900 + nStyle);
        pText->SetText(nullptr, CChunkTextList(U"x", nStyle));
        texts.push_back(static_cast<CTextChunk*>(pMeasure->AdoptChunk(std::move(pText))));
    }
    const int nStandard = score.GetTextStyles().GetSize();
    score.MergePageScore(*pFirst, FALSE, FALSE);
    score.MergePageScore(*pSecond, FALSE, FALSE);
    // Three styles were added across the two pages, but one occurs on both, so the score grows by
    // two.
    EXPECT_EQ(score.GetTextStyles().GetSize(), nStandard + 2);
    EXPECT_EQ(score.GetTextStyles().FindRecognitionStyle(12, TRUE), STANDARD_TEXT_STYLE_COUNT);
    EXPECT_EQ(score.GetTextStyles().FindRecognitionStyle(14, FALSE), STANDARD_TEXT_STYLE_COUNT + 1);
    EXPECT_EQ(texts[0]->GetText().GetKind(), 7);
    EXPECT_EQ(texts[1]->GetText().GetKind(), 6);
    EXPECT_EQ(texts[2]->GetText().GetKind(), 2);
}

// Standard styles keep their size, while later styles and the systems of the parts scale by the
// percentage: at 150 a font height of -14 becomes -21 and a width of 1000 becomes 1500.
TEST(ScoreScaleTextStyles, StylesAfterTheStandardOnesAndEveryPartScaleInOneUndoableChange)
{
    CScore score;
    auto pPart = std::make_unique<CPart>(7);
    pPart->InitDefault(&score, &score.GetObjectIdCounter());
    pPart->GetSystemManager()->GetFirstSystem()->SetWidthRecorded(nullptr, 1000);
    score.AddPart(std::move(pPart));
    const int nRecognition = score.GetTextStyles().AddRecognitionStyle(14, FALSE);
    // Style 2 is a standard one; its height is kept here to show that scaling passes it by.
    const LONG nTitleHeight = score.GetTextStyles().GetStyle(2).logFont.lfHeight;
    undotest::TestDocument document{&score};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &score.GetObjectIdCounter()};

    // The test opens and closes the operation itself, so the font change and the width change fall
    // into one step and a single Undo takes back both.
    recorder.BeginOperation(0);
    score.ScaleTextStyles(&recorder, 150);
    recorder.EndOperation();
    EXPECT_EQ(score.GetTextStyles().GetStyle(nRecognition).logFont.lfHeight, -21);
    EXPECT_EQ(score.GetTextStyles().GetStyle(2).logFont.lfHeight, nTitleHeight);
    EXPECT_EQ(score.GetPart(0)->GetSystemManager()->GetFirstSystem()->GetWidth(), 1500);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(score.GetTextStyles().GetStyle(nRecognition).logFont.lfHeight, -14);
    EXPECT_EQ(score.GetPart(0)->GetSystemManager()->GetFirstSystem()->GetWidth(), 1000);
}

TEST(ScoreTextStyleEdits, AStylesTextsGoToStyleZeroAndSelectedTextsTakeAStyleOverEveryPart)
{
    // The selected texts span both parts, so the edits have to go through the whole score and not
    // stop at the first part.
    CScore score;
    std::vector<CTextChunk*> texts;
    // Part by part: a text of style 7, one of style 2 (selected), one of
    // style 7 (selected), and a selected rehearsal mark, which keeps its own
    // style (5) whatever it is asked.
    for (int nPart = 0; nPart < 2; ++nPart) {
        auto pPart = std::make_unique<CPart>(7 + nPart);
        pPart->InitDefault(&score, &score.GetObjectIdCounter());
        CMeasure* pMeasure = pPart->GetSystemManager()->GetFirstMeasure(FALSE);
        // The measure pointer was taken before the move and stays valid, since the score now owns
        // the same part object.
        score.AddPart(std::move(pPart));
        // Ids run from 901 in the first part and from 911 in the second, so no two texts share
        // one.
        int nId = 900 + 10 * nPart;
        for (const auto& [nStyle, bSelected] : {std::pair{7, false}, std::pair{2, true}, std::pair{7, true}}) {
            auto pText = std::make_unique<CTextChunk>(++nId);
            pText->SetText(nullptr, CChunkTextList(U"x", nStyle));
            if (bSelected)
                pText->Select();
            texts.push_back(static_cast<CTextChunk*>(pMeasure->AdoptChunk(std::move(pText))));
        }
        auto pMark = std::make_unique<CRehearsalChunk>(++nId, 0);
        pMark->SetText(nullptr, CChunkTextList(U"A", CTextChunk::REHEARSAL_STYLE));
        pMark->Select();
        texts.push_back(static_cast<CTextChunk*>(pMeasure->AdoptChunk(std::move(pMark))));
    }
    // Lists the style index of each text in the order they were made, four for each part, starting
    // as 7, 2, 7, 5.
    const auto kinds = [&texts] {
        std::vector<int> result;
        for (const CTextChunk* pText : texts)
            result.push_back(pText->GetText().GetKind());
        return result;
    };
    undotest::TestDocument document{&score};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &score.GetObjectIdCounter()};

    recorder.BeginOperation(IDS_CHANGE_TEXT_STYLES);
    // Style 5 is used only by the rehearsal marks, which keep it, so this call changes nothing;
    // the next one turns the texts of style 7 to 0.
    score.ResetTextStyle(&recorder, 5);
    score.ResetTextStyle(&recorder, 7);
    EXPECT_EQ(kinds(), (std::vector<int>{0, 2, 0, 5, 0, 2, 0, 5}));
    // In each part the selected texts go to 3, the one that was 2 and the one just reset to 0. The
    // first text is not selected and stays at 0, and the mark stays at 5.
    score.ApplyTextStyleToSelection(&recorder, 3);
    EXPECT_EQ(kinds(), (std::vector<int>{0, 3, 3, 5, 0, 3, 3, 5}));
    recorder.EndOperation();
    // Three edits ran inside one operation, so one Undo brings back the styles from before the
    // first of them.
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(kinds(), (std::vector<int>{7, 2, 7, 5, 7, 2, 7, 5}));
}

// A custom score of two staves (treble and bass of the piano line-up), three
// lines of four bars.
class ScoreFromSettingsTest : public testing::Test {
protected:
    // Building happens here and not in a constructor because ASSERT_NE returns from the function
    // when it fails, which a constructor does not allow. A failure here also keeps the test body
    // from running with a null part.
    void SetUp() override
    {
        settings.systemType = CUSTOM_SYSTEM_TEMPLATE;
        settings.systems = 3;
        settings.measures = 4;
        settings.lineSpacing = 317;
        settings.staffSpacing = 400;
        settings.systemSpacing = 50;
        settings.partName = "Piano";
        settings.useComposer = FALSE;
        settings.staffClefs[1] = CClefChunk::kindBass;
        // The template comes from the list separately from the type in the settings, and the two
        // can differ; the test of the pans makes use of that.
        pPart = score.BuildFromSettings(0, nullptr, settings, *list.GetTemplate(CUSTOM_SYSTEM_TEMPLATE), pageList);
        ASSERT_NE(pPart, nullptr);
    }

    CScore score;
    CSystemTemplateList list;
    CNewRirSettings settings;
    CScorePageList pageList;
    // Owned by the score.
    CPart* pPart = nullptr;
};

// A system here is a single bar, so three lines of four bars make 12 systems, each with one
// measure for each of the two staves.
TEST_F(ScoreFromSettingsTest, BarsStavesAndParameters)
{
    EXPECT_EQ(pPart->GetName(), "Piano");
    EXPECT_EQ(pPart->GetParam(0), 1);
    EXPECT_EQ(pPart->GetParam(1), 0);
    const CSystemManager& manager = *pPart->GetSystemManager();
    ASSERT_EQ(manager.GetSystemCount(), 12);
    ASSERT_EQ(manager.GetStaffCount(), 2);
    EXPECT_EQ(manager.GetStaff(0)->GetTemplateIndex(), 0);
    EXPECT_EQ(manager.GetStaff(1)->GetTemplateIndex(), 1);
    EXPECT_EQ(manager.GetStaff(0)->GetFlags(), 0x0303);
    EXPECT_EQ(manager.GetStaff(1)->GetFlags(), 0x0505);
    for (int k = 0; k < manager.GetSystemCount(); ++k) {
        const CSystem& system = *manager.GetSystem(k);
        // The indent belongs to the first system of the part alone.
        EXPECT_EQ(system.GetLayoutParam(CSystem::paramLeftIndent), k == 0 ? 6705 : 0);
        EXPECT_EQ(system.GetLayoutParam(CSystem::paramNamePosition), -4572);
        // The gap comes from the difference of the two spacings: 83 * 127 = 10541, halved in whole
        // numbers to 5270. The order matters, since halving 83 first would give 41 * 127 = 5207.
        EXPECT_EQ(system.GetLayoutParam(CSystem::paramVerticalGap), (400 - 317) * 127 / 2);
        for (int s = 0; s < 2; ++s) {
            const CMeasure& measure = *system.GetMeasure(s);
            EXPECT_TRUE(measure.IsShown());
            EXPECT_EQ(measure.GetParam(CMeasure::paramLayoutLength0), 2012);
            EXPECT_EQ(measure.GetParam(CMeasure::paramLayoutLength1), 2012);
            EXPECT_EQ(measure.GetParam(CMeasure::paramLayoutLength2), 635);
        }
    }
    const CTimeSignatureChunk* pMeter = manager.GetFirstSystem()->GetTimeSignature();
    ASSERT_NE(pMeter, nullptr);
    EXPECT_EQ(pMeter->GetNumerator(), 4);
    EXPECT_EQ(pMeter->GetDenominator(), 0);
    // The custom line-up takes the clef of entry 1 for every staff and no key.
    for (int s = 0; s < 2; ++s) {
        const CMeasure& first = *manager.GetStaff(s)->GetMeasure(0);
        ASSERT_NE(first.GetStartClef(), nullptr);
        EXPECT_EQ(first.GetStartClef()->GetKind(), CClefChunk::kindBass);
        EXPECT_EQ(first.GetKeySignature(), nullptr);
    }
}

// Line breaks come from the widths given to the systems, so this checks that the widths built from
// the settings really fill each line with four bars.
TEST_F(ScoreFromSettingsTest, EveryLineHoldsFourBars)
{
    int nLines = 0;
    for (const auto& pPage : pPart->GetLayoutPages()) {
        for (const auto& pLine : pPage->GetLines()) {
            EXPECT_EQ(pLine->GetColumnCount(), 4);
            ++nLines;
        }
    }
    EXPECT_EQ(nLines, 3);
}

// New templates replace the default page sizes and the page mode, but not the page the part
// already has. The systems are then widened so that each line keeps its bars; with the old widths,
// wider lines could take in bars from the next one.
TEST_F(ScoreFromSettingsTest, NewPageTemplatesKeepThePartsPagesAndItsLinesBarsAndUndoRestoresThem)
{
    pPart->GetPageList().AddRecognizedPage(tagScorePage());
    const CSystemManager& manager = *pPart->GetSystemManager();
    std::vector<int> widths;
    for (int k = 0; k < manager.GetSystemCount(); ++k)
        widths.push_back(manager.GetSystem(k)->GetWidth());
    // System 4 is the first bar of the second line. The width is stored rather than the line, and
    // the line is looked up again after the change.
    const int nOldUsable = pPart->FindLineOfSystem(manager.GetSystem(4))->GetUsableWidth();
    CScorePageList wide;
    wide.mode = PAGE_MODE_FACING;
    for (int nSlot = 0; nSlot < PAGE_DEFAULT_SLOTS; ++nSlot) {
        tagScorePage page = wide.GetDefault(nSlot);
        // Each default slot is widened, so the new size applies whichever slot a page takes its
        // defaults from.
        page.width += 10000;
        wide.SetDefault(nSlot, page);
    }
    // A copy, not a reference: the list in the part is about to change, and this is what Undo is
    // compared with.
    const CScorePageList before = pPart->GetPageList();
    undotest::TestDocument document{&score};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &score.GetObjectIdCounter()};

    recorder.BeginOperation(0);
    score.ApplyPageTemplates(&recorder, wide, TRUE, nullptr);
    recorder.EndOperation();
    const CScorePageList& pages = pPart->GetPageList();
    EXPECT_EQ(pages.mode, PAGE_MODE_FACING);
    EXPECT_EQ(pages.defaults[0].width, wide.defaults[0].width);
    ASSERT_EQ(pages.pages.size(), 1u);
    EXPECT_EQ(pages.pages[0].width, tagScorePage().width);
    // Each line keeps its four bars, widened with the line.
    const int nNewUsable = pPart->FindLineOfSystem(manager.GetSystem(4))->GetUsableWidth();
    EXPECT_GT(nNewUsable, nOldUsable);
    for (int k = 0; k < manager.GetSystemCount(); ++k)
        EXPECT_GT(manager.GetSystem(k)->GetWidth(), widths[static_cast<size_t>(k)]) << "system " << k;
    // Steps through the first bar of each line: bars 0 and 3, 4 and 7, 8 and 11 must still share a
    // line.
    for (int k = 0; k < manager.GetSystemCount(); k += 4)
        EXPECT_EQ(pPart->FindLineOfSystem(manager.GetSystem(k)), pPart->FindLineOfSystem(manager.GetSystem(k + 3)));

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pPart->GetPageList().mode, before.mode);
    EXPECT_EQ(pPart->GetPageList().defaults[0].width, before.defaults[0].width);
    for (int k = 0; k < manager.GetSystemCount(); ++k)
        EXPECT_EQ(manager.GetSystem(k)->GetWidth(), widths[static_cast<size_t>(k)]);
}

TEST_F(ScoreFromSettingsTest, SpreadWidthsRegroupTheLinesInTheRangeOnly)
{
    const CSystemManager& manager = *pPart->GetSystemManager();
    // System 8 starts the third of the original lines, well outside the range, so its width must
    // not move.
    const int nUntouched = manager.GetSystem(8)->GetWidth();
    pPart->SpreadSystemWidths(nullptr, 0, 5, 2);
    for (int k = 0; k < 6; k += 2) {
        SCOPED_TRACE(k);
        const CLayoutLine* pLine = pPart->FindLineOfSystem(manager.GetSystem(k));
        ASSERT_NE(pLine, nullptr);
        EXPECT_EQ(pLine->GetColumnCount(), 2);
        EXPECT_EQ(pPart->FindLineOfSystem(manager.GetSystem(k + 1)), pLine);
        EXPECT_NEAR(manager.GetSystem(k)->GetWidth(), pLine->GetUsableWidth() / 2, 1);
    }
    EXPECT_EQ(manager.GetSystem(8)->GetWidth(), nUntouched);
}

// Two lines of three bars are added to the 12 existing systems, giving 12 to 14 on one new line
// and 15 to 17 on the next. The first new bar must start a line of its own and not continue the
// line of system 11.
TEST_F(ScoreFromSettingsTest, AppendedLinesShareTheirWidthAndTakeTheLastSystemsLayout)
{
    CSystemManager& manager = *pPart->GetSystemManager();
    // An unusual gap on the last system shows that the new systems copy it. The hidden measure is
    // the counter-check: being hidden is not copied, and the new measures are all shown.
    manager.GetLastSystem()->SetLayoutParamRecorded(nullptr, CSystem::paramVerticalGap, 777);
    manager.GetLastSystem()->GetMeasure(1)->SetShown(nullptr, FALSE);
    undotest::TestDocument document{&score};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &score.GetObjectIdCounter()};

    recorder.BeginOperation(0);
    pPart->AppendSystems(&recorder, 2, 3);
    recorder.EndOperation();
    ASSERT_EQ(manager.GetSystemCount(), 18);
    EXPECT_TRUE(scoretest::GridHolds(manager));
    const CLayoutLine* pFirstLine = pPart->FindLineOfSystem(manager.GetSystem(12));
    ASSERT_NE(pFirstLine, nullptr);
    EXPECT_NE(pPart->FindLineOfSystem(manager.GetSystem(11)), pFirstLine);
    EXPECT_EQ(pPart->FindLineOfSystem(manager.GetSystem(14)), pFirstLine);
    EXPECT_NE(pPart->FindLineOfSystem(manager.GetSystem(15)), pFirstLine);
    EXPECT_EQ(pPart->FindLineOfSystem(manager.GetSystem(15)), pPart->FindLineOfSystem(manager.GetSystem(17)));
    // The first new bar sets the measure for all six: a third of the usable width, the same on
    // both new lines.
    const int nWidth = manager.GetSystem(12)->GetWidth();
    EXPECT_NEAR(nWidth, pFirstLine->GetUsableWidth() / 3, 1);
    for (int k = 12; k < 18; ++k) {
        SCOPED_TRACE(k);
        const CSystem* pSystem = manager.GetSystem(k);
        EXPECT_EQ(pSystem->GetWidth(), nWidth);
        EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramVerticalGap), 777);
        for (int s = 0; s < pSystem->GetMeasureCount(); ++s)
            EXPECT_TRUE(pSystem->GetMeasure(s)->IsShown());
    }
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(manager.GetSystemCount(), 12);
}

// The sign of a key setting picks the kind and its size the count: -3 gives three flats, 2 gives
// two sharps. The custom line-up ignores these settings, so the test needs a preset type.
TEST_F(ScoreFromSettingsTest, PresetLineUpGetsKeysOfTheSettings)
{
    // A separate score, because the one in the fixture already holds the part built in SetUp.
    CScore preset;
    settings.systemType = 1;
    settings.staffKeys[0] = -3;
    settings.staffKeys[1] = 2;
    CPart* pPiano = preset.BuildFromSettings(0, nullptr, settings, *list.GetTemplate(1), pageList);
    ASSERT_NE(pPiano, nullptr);
    const CSystemManager& manager = *pPiano->GetSystemManager();
    const auto key = [&manager](int s) { return manager.GetStaff(s)->GetMeasure(0)->GetKeySignature(); };
    ASSERT_NE(key(0), nullptr);
    ASSERT_NE(key(1), nullptr);
    EXPECT_EQ(key(0)->GetCount(), 3);
    EXPECT_EQ(key(0)->GetKind(), CKeySignatureChunk::KIND_FLATS);
    EXPECT_EQ(key(1)->GetCount(), 2);
    EXPECT_EQ(key(1)->GetKind(), CKeySignatureChunk::KIND_SHARPS);
}

TEST_F(ScoreFromSettingsTest, OnlyThePianoLineUpOfTwoStavesPansItsVoicesApart)
{
    // The pans the first measures' controllers set, staff after staff.
    const auto pans = [](const CPart& part) {
        std::vector<int> values;
        for (const CStaff* pStaff : part.GetSystemManager()->GetStaves()) {
            for (const auto& pChunk : pStaff->GetMeasure(0)->GetChunks()) {
                if (const auto* pControl = TagCast<CControlEvChunk>(pChunk.get()))
                    values.push_back(pControl->GetEventValue(0) >> 7);
            }
        }
        return values;
    };
    EXPECT_TRUE(pans(*pPart).empty());
    // Four values for the first staff, then four for the second. 114 and 14 lie 50 to either side
    // of 64, the middle of the MIDI pan range.
    const std::vector<int> apart = {114, 114, 114, 114, 14, 14, 14, 14};
    // Guards the second case below: it shows something only if line-up 2 does not also have two
    // staves.
    ASSERT_NE(list.GetTemplate(2)->staffCount, 2);
    // Type and line-up vary separately to show that both conditions are needed: type 1 with
    // another line-up sets no pans, and neither does the two-stave line-up under type 2.
    for (const auto& [nType, nLineUp, expected] :
         {std::tuple{1, 1, apart}, std::tuple{1, 2, std::vector<int>{}}, std::tuple{2, 1, std::vector<int>{}}}) {
        SCOPED_TRACE(testing::Message() << nType << " " << nLineUp);
        CScore built;
        settings.systemType = nType;
        CPart* pBuilt = built.BuildFromSettings(0, nullptr, settings, *list.GetTemplate(nLineUp), pageList);
        ASSERT_NE(pBuilt, nullptr);
        EXPECT_EQ(pans(*pBuilt), expected);
    }
}

// Title, composer, default tempo and parameter 0 go over to the new score, but the device volumes
// do not: the source has 5 and 6, and the copy is back at full volume.
TEST(ScoreCreateFromPart, CopiesThePartAndTheScoreSettingsWithFreshIds)
{
    // Both documents are declared before the scores that refer to them and are therefore destroyed
    // after them.
    scoretest::FirstBarDocument sourceDocument(1);
    scoretest::FirstBarDocument document(1);
    CScore source;
    source.SetDocument(&sourceDocument);
    // Part ids apart from the ids their contents take.
    for (int nId : {1007, 1008}) {
        auto pPart = std::make_unique<CPart>(nId);
        pPart->InitEmpty(&source, &source.GetObjectIdCounter());
        scoretest::BuildGrid(*pPart->GetSystemManager(), 2, 2);
        source.AddPart(std::move(pPart));
    }
    source.SetTitle("Title");
    source.SetComposer("Composer");
    source.ApplyDefaultTempo(3, 1, 72);
    source.SetDeviceVolumes(0, 5, 6);
    source.ApplyParam(0, 1);

    std::unique_ptr<CScore> pCopy = source.CreateFromPart(&document, source.GetPart(1));
    ASSERT_EQ(pCopy->GetPartCount(), 1);
    EXPECT_EQ(pCopy->GetPart(0)->GetScore(), pCopy.get());
    EXPECT_EQ(pCopy->GetTitle(), "Title");
    EXPECT_EQ(pCopy->GetComposer(), "Composer");
    int nBeat = 0;
    int nDots = 0;
    int nPerMinute = 0;
    pCopy->GetDefaultTempo(nBeat, nDots, nPerMinute);
    EXPECT_EQ(std::make_tuple(nBeat, nDots, nPerMinute), std::make_tuple(3, 1, 72));
    EXPECT_EQ(pCopy->GetParam(0), 1);
    EXPECT_EQ(pCopy->GetDeviceVolumeLeft(0), DEVICE_VOLUME_FULL);
    EXPECT_EQ(pCopy->GetDeviceVolumeRight(0), DEVICE_VOLUME_FULL);

    EXPECT_EQ(pCopy->GetDocument(), &document);
    // A null part stands for all parts of the source.
    std::unique_ptr<CScore> pAll = source.CreateFromPart(&document, nullptr);
    ASSERT_EQ(pAll->GetPartCount(), 2);
    CScoreObjectList objects;
    pAll->CollectInto(objects);
    // A set drops duplicates, so equal sizes mean that no two collected objects share an id.
    std::set<int> ids;
    for (const CScoreObject* pObject : objects)
        ids.insert(pObject->GetObjectId());
    EXPECT_EQ(ids.size(), objects.size());
}

// The tempo changes when the first time signature has numerator 2 with denominator 0 or 2. Beat
// unit 3 is a half note, so the result is 60 halves a minute; for 2 over 4 and 4 over 0 the
// default of 100 quarters stays.
TEST(ScoreCutTimeTempo, OnlyCutTimeSetsHalfNoteSixty)
{
    struct Case {
        int nNumerator;
        int nDenominator;
        int nBeat;
        int nPerMinute;
    };
    for (const Case& c : {Case{2, 0, 3, 60}, Case{2, 2, 3, 60}, Case{2, 4, 4, 100}, Case{4, 0, 4, 100}}) {
        CScore score;
        auto pPart = std::make_unique<CPart>(7);
        pPart->InitDefault(&score, &score.GetObjectIdCounter());
        pPart->GetSystemManager()->GetFirstSystem()->SetTimeSignature(nullptr, c.nNumerator, c.nDenominator);
        score.AddPart(std::move(pPart));
        score.ApplyCutTimeTempo(nullptr);
        int nBeat = 0;
        int nDots = 0;
        int nPerMinute = 0;
        score.GetDefaultTempo(nBeat, nDots, nPerMinute);
        EXPECT_EQ(nBeat, c.nBeat) << c.nNumerator << "/" << c.nDenominator;
        EXPECT_EQ(nPerMinute, c.nPerMinute) << c.nNumerator << "/" << c.nDenominator;
    }
    // A score without parts has no time signature to look at, and the call has to cope with that.
    CScore empty;
    empty.ApplyCutTimeTempo(nullptr);
}

TEST(ScoreDrumTemplateHelp, OneTextLeftOfTheFirstMeasureHoldsTheHelpLineByLine)
{
    CScore score;
    // There is no part yet to hold the text, so this call has to do nothing; the text found later
    // carries the id of the second call.
    score.AddDrumTemplateHelp(41);
    auto pPart = std::make_unique<CPart>(7);
    pPart->InitDefault(&score, &score.GetObjectIdCounter());
    score.AddPart(std::move(pPart));
    CSystem& system = *score.GetPart(0)->GetSystemManager()->GetFirstSystem();
    // Width and left edge are fixed by hand because the position of the text is worked out from
    // them: 20000 - 2000 leaves 18000 for the measure.
    system.SetWidthRecorded(nullptr, 20000);
    system.SetLayoutLeft(2000);
    score.AddDrumTemplateHelp(42);

    const CMeasure& measure = *system.GetMeasure(0);
    ASSERT_EQ(measure.GetChunks().size(), 1u);
    const auto* pHelp = TagCast<CTextChunk>(measure.GetChunks().front().get());
    ASSERT_NE(pHelp, nullptr);
    EXPECT_EQ(pHelp->GetObjectId(), 42);
    EXPECT_EQ(pHelp->GetPlacement(), 0x08803800);
    // (-2000 - 4000) / 18000 of the measure, truncated.
    EXPECT_EQ(pHelp->GetPosition(), -10922);
    const CChunkTextList& text = pHelp->GetText();
    // Six lines in one text; the empty one at index 4 sets the closing sentence apart from the
    // numbered steps.
    ASSERT_EQ(text.GetCount(), 6);
    EXPECT_EQ(text.GetItem(0), U"To create a new drum accompaniment style:");
    EXPECT_EQ(text.GetItem(3), U"3) Give your new pattern a name in the \"Name\" field. Push \"Generate\" to save.");
    EXPECT_EQ(text.GetItem(4), U"");
    EXPECT_EQ(text.GetItem(5), U"You will then be able to select it from the Automatic Drum Pattern Library.");
    EXPECT_EQ(text.GetKind(), 0);
}

// The custom entry is built from the settings with the clefs of the preset
// its staff count names; other presets read a score file.
TEST(ScoreLoadTemplate, CustomLineUpIsBuiltAndNamedByItsStaffCount)
{
    scoretest::FirstBarDocument document(1);
    CSystemTemplateList list;
    CSystemTemplate custom = *list.GetTemplate(CUSTOM_SYSTEM_TEMPLATE);
    // A value set on the copy alone, so finding it in the built staff proves that the custom
    // template passed in was used and not the entry of the list.
    custom.staves[1].templateIndex = 50;
    CNewRirSettings settings;
    settings.systemType = CUSTOM_SYSTEM_TEMPLATE;
    settings.title = "New";
    settings.composer = "Me";
    settings.tempo = 90;
    CScore score;
    ASSERT_TRUE(score.LoadTemplate(&document, settings, custom, CScorePageList(), list));
    // The settings are also an output: loading replaces the custom type with the index of the
    // preset for two staves and fills in the clefs of that preset, such as the bass clef checked
    // below.
    EXPECT_EQ(settings.systemType, list.Find("IDR_ST_SYSTEM_PIANO"));
    EXPECT_EQ(score.GetDocument(), &document);
    EXPECT_EQ(score.GetTitle(), "New");
    EXPECT_EQ(score.GetComposer(), "Me");
    // 90 beats a minute come back as 90 quarters, so the tempo in the settings counts quarter
    // notes.
    EXPECT_EQ(score.GetDefaultTempoValue(), 90);
    ASSERT_EQ(score.GetPartCount(), 1);
    const CSystemManager& manager = *score.GetPart(0)->GetSystemManager();
    ASSERT_EQ(manager.GetStaffCount(), 2);
    EXPECT_EQ(manager.GetStaff(1)->GetTemplateIndex(), 50);
    EXPECT_EQ(settings.staffClefs[1], CClefChunk::kindBass);
    EXPECT_EQ(manager.GetSystemCount(), settings.systems * settings.measures);
}

TEST(ScoreLoadTemplate, MissingPresetOrScoreFileFails)
{
    scoretest::FirstBarDocument document(1);
    CSystemTemplateList list;
    CSystemTemplate custom = *list.GetTemplate(CUSTOM_SYSTEM_TEMPLATE);
    CNewRirSettings settings;
    // Entry 0 of the list read below is an ordinary preset, which has to be loaded from a score
    // file.
    settings.systemType = 0;
    // A preset whose score file is not among the resources.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("2\nIDR_ST_SYSTEM_SOLO_PART Missing.tpl 8 8 1 4 - -\n 47 47 49 490 490 0x0007 1 0\n"
               "IDR_ST_SYSTEM_CUSTOM custom 4 4 1 4 - -\n 47 47 49 490 490 0x0007 1 0\n");
    // Closing writes out what is still buffered, so that ReadFile sees the whole text. The file
    // itself stays on disk until the object is destroyed.
    file.close();
    CSystemTemplateList missing;
    missing.ReadFile(file.fileName().toUtf8().constData());
    // Makes sure the hand-written list was read in full; otherwise the load below could fail for
    // the wrong reason.
    ASSERT_EQ(missing.GetCount(), 2);
    CScore score;
    EXPECT_FALSE(score.LoadTemplate(&document, settings, custom, CScorePageList(), missing));

    CSystemTemplateList empty;
    empty.ReadFile("/nonexistent");
    // The custom type needs no score file, but it does need the preset that its staff count names,
    // so it has to fail with a list that offers none.
    settings.systemType = CUSTOM_SYSTEM_TEMPLATE;
    CScore other;
    EXPECT_FALSE(other.LoadTemplate(&document, settings, custom, CScorePageList(), empty));
}

} // namespace
} // namespace tv
