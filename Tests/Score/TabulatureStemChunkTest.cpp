#include "Score/TabulatureStemChunk.h"

#include "../Undo/UndoTestModel.h"
#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Score/TabulatureNoteChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

// A six-line staff of default tuning with tablature chords to place.
class TabulatureTest : public testing::Test {
protected:
    TabulatureTest() { grid.Measure(0, 0)->SetParam(CMeasure::paramStaffLineCount, 6); }

    // A tablature chord in the slot of a new event at the position.
    CTabulatureStemChunk* Chord(int nPosition, int nEventId, int nSlot = 0)
    {
        CVerticalEventChunk* pEvent = nullptr;
        for (const auto& pChunk : grid.Measure(0, 0)->GetChunks()) {
            if (pChunk->GetObjectId() == nEventId)
                pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
        }
        if (pEvent == nullptr)
            pEvent = PlaceEvent(grid.Measure(0, 0), nPosition, nEventId);
        auto pStem = std::make_unique<CTabulatureStemChunk>(nEventId * 10 + nSlot + 1, QUARTER);
        pStem->SetVoiceSlot(nSlot);
        EXPECT_TRUE(pStem->AttachToVerticalEvent(pEvent));
        return pStem.release();
    }
    // A fret number on the string, no undo.
    static CTabulatureNoteChunk* Fret(CTabulatureStemChunk* pStem, int nId, int nString, int nFret)
    {
        CTabulatureNoteChunk* pHead = pStem->CreateHead(nId);
        pHead->SetParam(CTabulatureNoteChunk::paramString, nString);
        pHead->SetParam(CTabulatureNoteChunk::paramFret, nFret);
        return pHead;
    }

    TestGrid grid{1, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(TabulatureTest, TheSecondSlotPointsDownAtTheEventsX)
{
    CTabulatureStemChunk* pUp = Chord(0x1000, 3, 0);
    CTabulatureStemChunk* pDown = Chord(0x1000, 3, 1);
    EXPECT_FALSE(pUp->IsStemDown());
    EXPECT_TRUE(pDown->IsStemDown());
    const int x = pDown->CDurationChunk::GetLayoutX();
    EXPECT_EQ(pDown->GetLayoutX(200), x);
    EXPECT_EQ(pUp->GetLayoutX(200), x + 100);
    const CMeasure* pMeasure = grid.Measure(0, 0);
    EXPECT_EQ(GetPitchStep(pUp->GetTopPosition()), pMeasure->GetBottomStep() + 10);
    EXPECT_EQ(GetPitchStep(pUp->GetBottomPosition()), pMeasure->GetBottomStep());
}

TEST_F(TabulatureTest, ChordsAndFretNumbersComeBackFromTheirRecords)
{
    CTabulatureStemChunk* pStem = Chord(0x1000, 3);
    Fret(pStem, 301, 0, 3);
    Fret(pStem, 302, 4, 12)->SetParam(CNoteBaseChunk::paramVelocity, 70);
    CZuzWriter writer{CString()};
    pStem->WriteRecord(writer, FALSE);
    CZuzReader reader(writer, nullptr);
    CLoadedObjects objects;
    ASSERT_TRUE(ReadZuzObjects(objects, reader));
    LinkLoadedObjects(objects);
    auto* pRead = dynamic_cast<CTabulatureStemChunk*>(objects.GetObjects().front());
    ASSERT_NE(pRead, nullptr);
    ASSERT_EQ(pRead->GetHeadCount(), 2);
    EXPECT_EQ(pRead->GetHead(0)->GetString(), 0);
    EXPECT_EQ(pRead->GetHead(0)->GetFret(), 3);
    EXPECT_EQ(pRead->GetHead(1)->GetString(), 4);
    EXPECT_EQ(pRead->GetHead(1)->GetFret(), 12);
    EXPECT_EQ(pRead->GetHead(1)->GetVelocity(), 70);
    EXPECT_EQ(pRead->GetHead(1)->GetMidiKeyCache(), 71 + 12);
    EXPECT_EQ(pRead->GetHead(1)->GetStem(), pRead);
    EXPECT_EQ(pRead->GetLowestFret(), 3);
}

TEST_F(TabulatureTest, RecordsBefore579HaveNoBeamVelocityOrKey)
{
    // Duration body, one head id 9, and for 579 an empty beam list.
    std::vector<BYTE> stem = {0, 0, 0, 0, 0xFF, 0xFF, 0, 4, 0, 0, 0, 50, 0, 0xFF, 0xFF, 0, 1, 0, 0, 0, 9};
    std::vector<BYTE> note = {0, 0, 0, 7, 2, 5};
    for (WORD wVersion : {WORD{578}, WORD{579}}) {
        std::vector<BYTE> stemBody = stem;
        std::vector<BYTE> noteBody = note;
        if (wVersion >= 579) {
            stemBody.insert(stemBody.end(), {0, 0});
            noteBody.insert(noteBody.end(), {60, 62});
        }
        auto pStem = scoretest::ReadRecord(MakeTag("tstm"), 7, stemBody, wVersion);
        auto* pReadStem = dynamic_cast<CTabulatureStemChunk*>(pStem.get());
        ASSERT_NE(pReadStem, nullptr) << wVersion;
        EXPECT_EQ(pReadStem->GetReferenceLists()[CTabulatureStemChunk::HEAD_ID_LIST], std::vector<int>{9});
        auto pNote = scoretest::ReadRecord(MakeTag("tnot"), 9, noteBody, wVersion);
        auto* pReadNote = dynamic_cast<CTabulatureNoteChunk*>(pNote.get());
        ASSERT_NE(pReadNote, nullptr) << wVersion;
        EXPECT_EQ(pReadNote->GetString(), 2);
        EXPECT_EQ(pReadNote->GetFret(), 5);
        EXPECT_EQ(pReadNote->GetVelocity(), wVersion < 579 ? 85 : 60) << wVersion;
        EXPECT_EQ(pReadNote->GetMidiKeyCache(), wVersion < 579 ? 0 : 62) << wVersion;
    }
}

TEST_F(TabulatureTest, DeletingTheOnlyVoiceDeletesTheEvent)
{
    CTabulatureStemChunk* pStem = Chord(0x1000, 3);
    Fret(pStem, 301, 1, 2);
    CTabulatureStemChunk* pOther = Chord(0x2000, 4, 0);
    Chord(0x2000, 4, 1);
    Fret(pOther, 401, 1, 2);
    const size_t nChunks = grid.Measure(0, 0)->GetChunks().size();

    EXPECT_TRUE(pStem->Delete(&manager));
    EXPECT_EQ(grid.Measure(0, 0)->GetChunks().size(), nChunks - 1);
    // With a second voice only the chord goes, with its fret numbers.
    EXPECT_TRUE(pOther->Delete(&manager));
    EXPECT_EQ(grid.Measure(0, 0)->GetChunks().size(), nChunks - 1);
    CVerticalEventChunk* pEvent = TagCast<CVerticalEventChunk>(grid.Measure(0, 0)->FindChunkById(4));
    ASSERT_NE(pEvent, nullptr);
    EXPECT_EQ(pEvent->GetVoiceChunk(0), nullptr);
}

TEST_F(TabulatureTest, OnlyFretNumbersJoinAChord)
{
    CTabulatureStemChunk* pStem = Chord(0x1000, 3);
    EXPECT_EQ(pStem->AddHead(std::make_unique<CNoteChunk>(5)), nullptr);
    Fret(pStem, 301, 2, 0);
    Fret(pStem, 302, 3, 7);
    EXPECT_TRUE(pStem->HasHeadOnString(3));
    EXPECT_FALSE(pStem->HasHeadOnString(1));
    EXPECT_EQ(pStem->GetLowestFret(), 7);
    EXPECT_EQ(TagCast<CTabulatureNoteChunk>(pStem->FindChildById(302)), pStem->GetHead(1));
    EXPECT_EQ(pStem->GetToolId(), 16403);
}

} // namespace
} // namespace tv
