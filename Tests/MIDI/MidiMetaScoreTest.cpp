#include "../Score/ScoreTestModel.h"
#include "../Undo/UndoTestModel.h"
#include "MidiGridMirror.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiMeasure.h"
#include "MIDI/MidiMetaEvent.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiSystem.h"
#include "MIDI/MidiTempo.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/MidiChunk.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tv {
namespace {

using scoretest::TestGrid;
using undotest::TestDocument;

// Two staves over two systems, mirrored by a MIDI part: a bar per system,
// a track per staff and a MIDI measure per score measure. Meta events that
// stand for score objects go through the score.
class MidiMetaScoreTest : public testing::Test {
protected:
    // One step around the change; undo and redo of it give back the
    // values before and after it.
    void ExpectOneStep(const std::function<void()>& change, const std::function<std::string()>& state)
    {
        const std::string strBefore = state();
        manager.BeginOperation(IDS_CHANGE_MIDI_EVENT);
        change();
        manager.EndOperation();
        const std::string strAfter = state();
        EXPECT_NE(strAfter, strBefore);
        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(state(), strBefore);
        ASSERT_EQ(history.Redo(), 1);
        EXPECT_EQ(state(), strAfter);
    }

    CMidi midi;
    TestGrid grid;
    CMidiPart* m_pPart = midi_test::MirrorGrid(midi, grid, 2, 2);
    TestDocument document{&grid, &midi};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(MidiMetaScoreTest, AMeterChangeGoesToTheScoreSystem)
{
    CMidiSystem* pBar = m_pPart->GetBarByIndex(1);
    auto pOwned = std::make_unique<CMidiTimeSignature>(950);
    CMidiTimeSignature* pTime = pOwned.get();
    pBar->GetFirstMeasure()->AddEvent(std::move(pOwned));
    // Its time is not edited here: the score system places it.
    EXPECT_EQ(pTime->CreateParam(2), nullptr);
    EXPECT_NE(pTime->CreateParam(5), nullptr);
    ExpectOneStep([&] { pTime->ChangeMeter(&manager, CMidiMeter{3, 4, 120, 8}); },
                  [&] {
                      const CTimeSignatureChunk* pChunk = grid.System(1)->GetTimeSignature();
                      return pChunk != nullptr ? std::to_string(pChunk->GetNumerator()) + "/"
                                                     + std::to_string(pChunk->GetDenominator())
                                               : std::string("none");
                  });
    EXPECT_EQ(grid.System(1)->GetTimeSignature()->GetNumerator(), 3);
}

TEST_F(MidiMetaScoreTest, AKeyChangeGoesToTheScoreMeasureAndTheModeStaysMidi)
{
    CMidiMeasure* pMeasure = m_pPart->GetTrack(1)->GetFirstMeasure();
    auto pOwned = std::make_unique<CMidiMetaKeySignature>(951);
    CMidiMetaKeySignature* pKey = pOwned.get();
    pMeasure->AddEvent(std::move(pOwned));
    const auto scoreKey = [&] {
        const CKeySignatureChunk* pChunk = grid.Measure(0, 0)->GetKeySignature();
        return pChunk != nullptr ? std::to_string(pChunk->GetCount()) + "/" + std::to_string(pChunk->GetKind())
                                 : std::string("none");
    };
    ExpectOneStep([&] { pKey->ChangeKey(&manager, -3, 0); },
                  [&] { return scoreKey() + " " + std::to_string(pKey->GetKey()); });
    EXPECT_EQ(grid.Measure(0, 0)->GetKeySignature()->GetCount(), 3);
    EXPECT_EQ(grid.Measure(0, 0)->GetKeySignature()->GetKind(), CKeySignatureChunk::KIND_FLATS);

    // The key column tells the score, whose key the bar's event then
    // takes; the tonality column only MIDI.
    auto pParam = pKey->CreateParam(5);
    ASSERT_TRUE(pParam->SetFromText("2"));
    EXPECT_TRUE(pParam->Apply(&manager));
    EXPECT_EQ(grid.Measure(0, 0)->GetKeySignature()->GetKind(), CKeySignatureChunk::KIND_SHARPS);
    EXPECT_EQ(pKey->GetKey(), 2);
    // The mode is the MIDI event's alone (this mirror's MIDI part has no
    // path ids, so only the score side is seen here).
    const std::string strScoreKey = scoreKey();
    auto pMode = pKey->CreateParam(6);
    ASSERT_TRUE(pMode->SetFromText("1"));
    pMode->Apply(&manager);
    EXPECT_EQ(scoreKey(), strScoreKey);
    EXPECT_EQ(pKey->CreateParam(2), nullptr);
}

TEST_F(MidiMetaScoreTest, RenamingAStaffTrackRenamesTheStaff)
{
    CMidiTrack* pTrack = m_pPart->GetTrack(1);
    ExpectOneStep([&] { pTrack->Rename(&manager, "Viola"); }, [&] { return std::string(grid.Staff(0)->GetName()); });
    EXPECT_EQ(pTrack->GetName(), CString("Viola"));
    // A name event of a staff track shows the staff's name; an empty one
    // coming and going leaves the staff its name.
    auto pName = std::make_unique<CMidiTrackNameText>(952);
    CMidiTrackNameText* pEvent = pName.get();
    pTrack->GetFirstMeasure()->AddEvent(std::move(pName));
    EXPECT_EQ(pEvent->GetString(), CString("Viola"));
    EXPECT_EQ(grid.Staff(0)->GetName(), CString("Viola"));
    ExpectOneStep([&] { pEvent->ChangeString(&manager, "Alto"); }, [&] { return std::string(grid.Staff(0)->GetName()); });
    EXPECT_EQ(pTrack->GetName(), CString("Alto"));
}

TEST_F(MidiMetaScoreTest, InsertsIntoAScoreMeasureMakeScoreObjects)
{
    CMidiMeasure* pMeasure = m_pPart->GetTrack(1)->GetMeasureByIndex(1);
    ASSERT_TRUE(CMidiMetaEvent::FollowsScore(pMeasure));
    // A text becomes a meta chunk holding its bytes; its MIDI partner comes
    // with the score's mirroring.
    manager.BeginOperation(IDS_INSERT_MIDI_EVENT);
    CMidiMetaText::Insert(&manager, 0x01, pMeasure, 0, "Intro");
    manager.EndOperation();
    const auto* pChunk = TagCast<CMetaEvChunk>(grid.Measure(0, 1)->FindChunkByTagFrom(nullptr, CMetaEvChunk::TAG, Direction::Next));
    ASSERT_NE(pChunk, nullptr);
    EXPECT_EQ(pChunk->GetText(), CString("Intro"));
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(grid.Measure(0, 1)->FindChunkByTagFrom(nullptr, CMetaEvChunk::TAG, Direction::Next), nullptr);

    // A tempo becomes a tempo mark of the first staff.
    manager.BeginOperation(IDS_INSERT_MIDI_EVENT);
    CMidiTempo::Insert(&manager, m_pPart->GetTrack(2)->GetMeasureByIndex(1), 0, 600000);
    manager.EndOperation();
    const auto* pMark =
        TagCast<CTempoMarkChunk>(grid.Measure(0, 1)->FindChunkByTagFrom(nullptr, CTempoMarkChunk::TAG, Direction::Next));
    ASSERT_NE(pMark, nullptr);
    EXPECT_EQ(pMark->GetTempo(), 100);
}

TEST_F(MidiMetaScoreTest, ALyricOfAVerticalEventChangesTheScoresSyllable)
{
    CVerticalEventChunk* pEvent = scoretest::PlaceEvent(grid.Measure(0, 0), 10, 60, {-4});
    pEvent->SetLyric(nullptr, 0, tagLyric("la", '-', 0));
    auto pOwned = std::make_unique<CMidiLyricText>(953);
    CMidiLyricText* pLyric = pOwned.get();
    m_pPart->GetTrack(1)->GetFirstMeasure()->AddEvent(std::move(pOwned));
    pLyric->SyncWith(pEvent);
    ASSERT_EQ(pLyric->GetVerticalEvent(), pEvent);
    EXPECT_EQ(pLyric->GetSyllable().syllable.text, CString("la"));
    EXPECT_EQ(pLyric->CreateParam(2), nullptr);
    ExpectOneStep([&] { pLyric->ChangeString(&manager, "lo "); },
                  [&] {
                      const tagLyric lyric = pEvent->GetLyric(0);
                      return std::string(lyric.text) + "|" + lyric.separator;
                  });
    EXPECT_EQ(pEvent->GetLyric(0).text, CString("lo "));
    EXPECT_EQ(pEvent->GetLyric(0).separator, ' ');
}

TEST_F(MidiMetaScoreTest, ATempoMarkPlacesItsEventAmongTheEventsOfItsMeasure)
{
    // Tempo events live in the first track.
    CMidiMeasure* pMeasure = m_pPart->GetBarByIndex(1)->GetFirstMeasure();
    manager.BeginOperation(IDS_INSERT_MIDI_EVENT);
    CTempoMarkChunk* pMark = CTempoMarkChunk::Insert(&manager, grid.Measure(0, 1), 0, 960);
    manager.EndOperation();
    ASSERT_NE(pMark, nullptr);
    auto pOwned = std::make_unique<CMidiTempo>(954);
    pOwned->SetOffsets(300, 300);
    CMidiTempo* pTempo = pOwned.get();
    pMeasure->AddEvent(std::move(pOwned));
    auto pLater = std::make_unique<CMidiMetaText>(955, 0x01);
    pLater->SetOffsets(100, 100);
    pMeasure->AddEvent(std::move(pLater));
    pTempo->SyncWith(pMark);
    const CMidiTrackEvent* pText = pMeasure->FindEventById(955);
    ASSERT_GT(pMeasure->GetEventIndex(pTempo), pMeasure->GetEventIndex(pText));
    pMark->SetValues(4, 0, 90, TRUE);
    EXPECT_EQ(pTempo->GetBpm(), 90);
    EXPECT_EQ(pTempo->GetPlayedOffset(), m_pPart->GetBarByIndex(1)->ScoreUnitsToTicks(pMark->GetTime()));
    ASSERT_LT(pTempo->GetPlayedOffset(), 100);
    EXPECT_LT(pMeasure->GetEventIndex(pTempo), pMeasure->GetEventIndex(pText));
    EXPECT_EQ(pTempo->GetTempoChange(), static_cast<ITempoChange*>(pMark));
}

TEST_F(MidiMetaScoreTest, AnEventOfAMetaChunkChangesAndGoesWithItsChunk)
{
    manager.BeginOperation(IDS_INSERT_MIDI_EVENT);
    CMetaEvChunk* pChunk = CMetaEvChunk::CreateText(&manager, grid.Measure(0, 0), 956, 0x06, 0, "Coda");
    manager.EndOperation();
    ASSERT_NE(pChunk, nullptr);
    auto pOwned = std::make_unique<CMidiMetaText>(957, 0x06);
    pOwned->SetString("Coda");
    CMidiMetaText* pText = pOwned.get();
    m_pPart->GetTrack(1)->GetFirstMeasure()->AddEvent(std::move(pOwned));
    pText->SyncWith(pChunk);
    ASSERT_EQ(pText->GetMetaChunk(), pChunk);
    // The event takes the text at once and hands it to its chunk.
    ExpectOneStep([&] { pText->ChangeString(&manager, "Fine"); }, [&] { return std::string(pChunk->GetText()); });
    EXPECT_EQ(pChunk->GetText(), CString("Fine"));

    // Deleting the event deletes the chunk, in one step.
    const UINT nSteps = history.GetUndoCount();
    pText->Delete(&manager);
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DELETE_MIDI_EVENT);
    EXPECT_EQ(grid.Measure(0, 0)->FindChunkByTagFrom(nullptr, CMetaEvChunk::TAG, Direction::Next), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_NE(grid.Measure(0, 0)->FindChunkByTagFrom(nullptr, CMetaEvChunk::TAG, Direction::Next), nullptr);
}

TEST_F(MidiMetaScoreTest, KeyAndMeterEventsOfTheScoreAreDeletedThroughIt)
{
    // A key inserted into a score measure is the score measure's key.
    CMidiMeasure* pMeasure = m_pPart->GetTrack(1)->GetMeasureByIndex(1);
    manager.BeginOperation(IDS_INSERT_MIDI_EVENT);
    CMidiMetaKeySignature::Insert(&manager, pMeasure, 0, 2, 0);
    manager.EndOperation();
    ASSERT_NE(grid.Measure(0, 1)->GetKeySignature(), nullptr);
    EXPECT_EQ(grid.Measure(0, 1)->GetKeySignature()->GetCount(), 2);
    EXPECT_EQ(grid.Measure(0, 1)->GetKeySignature()->GetKind(), CKeySignatureChunk::KIND_SHARPS);

    auto pOwned = std::make_unique<CMidiMetaKeySignature>(958);
    CMidiMetaKeySignature* pKey = pOwned.get();
    pMeasure->AddEvent(std::move(pOwned));
    manager.BeginOperation(IDS_DELETE_MIDI_EVENT);
    pKey->Delete(&manager);
    manager.EndOperation();
    EXPECT_FALSE(grid.Measure(0, 1)->StartsKeySignature());
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(grid.Measure(0, 1)->StartsKeySignature());

    // A meter event of a score bar goes with the system's time signature.
    CMidiSystem* pBar = m_pPart->GetBarByIndex(1);
    manager.BeginOperation(IDS_CHANGE_TIME_SIGNATURE);
    pBar->SetMeter(&manager, 3, 4);
    manager.EndOperation();
    ASSERT_NE(grid.System(1)->GetTimeSignature(), nullptr);
    auto pTimeOwned = std::make_unique<CMidiTimeSignature>(959);
    CMidiTimeSignature* pTime = pTimeOwned.get();
    pBar->GetFirstMeasure()->AddEvent(std::move(pTimeOwned));
    manager.BeginOperation(IDS_DELETE_MIDI_EVENT);
    pTime->Delete(&manager);
    manager.EndOperation();
    EXPECT_EQ(grid.System(1)->GetTimeSignature(), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_NE(grid.System(1)->GetTimeSignature(), nullptr);
}

TEST(MidiFirstTempoTest, AScoreDocumentsFirstTempoSitsAtTheStartAndDrivesTheDefaultTempo)
{
    CMidi midi;
    CScore score;
    score.ApplyDefaultTempo(4, 1, 80);
    midi.SyncWithScore(&score);
    CMidiPart* pPart = midi.AddPart(0);
    pPart->AppendBar(TRUE);
    pPart->AppendBar(TRUE);
    CMidiTempo* pFirst = midi.EnsureFirstTempo();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->GetMeasure(), pPart->GetFirstTrack()->GetFirstMeasure());
    EXPECT_EQ(pFirst->GetPlayedOffset(), 0);
    EXPECT_EQ(pFirst->GetBpm(), 120);
    // Moved away, it comes back to the start.
    pFirst->SetOffsets(30, 30);
    EXPECT_EQ(midi.EnsureFirstTempo(), pFirst);
    EXPECT_EQ(pFirst->GetPlayedOffset(), 0);

    // Its change is the score's default tempo, in the score's beat unit.
    undotest::TestDocument document{&score};
    COperationHistory history{&document};
    COperationManager recorder{&document, &history, &score.GetObjectIdCounter()};
    auto pParam = pFirst->CreateParam(5);
    ASSERT_TRUE(pParam->SetFromText("90"));
    EXPECT_TRUE(pParam->Apply(&recorder));
    int nUnit = 0, nDots = 0, nBpm = 0;
    score.GetDefaultTempo(nUnit, nDots, nBpm);
    EXPECT_EQ(nUnit, 4);
    EXPECT_EQ(nDots, 1);
    EXPECT_EQ(nBpm, 60);
    EXPECT_EQ(pFirst->GetBpm(), 90);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pFirst->GetBpm(), 120);

    // Deleted from its measure, the document forgets it and makes another.
    pFirst->GetMeasure()->RemoveEvent(pFirst, TRUE);
    EXPECT_EQ(midi.GetFirstTempo(), nullptr);
    CMidiTempo* pAgain = midi.EnsureFirstTempo();
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->GetMeasure(), pPart->GetFirstTrack()->GetFirstMeasure());
}

} // namespace
} // namespace tv
