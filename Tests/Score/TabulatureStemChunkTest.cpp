#include "Score/TabulatureStemChunk.h"

#include "../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/NoteChunk.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/RestChunk.h"
#include "Score/StemChunk.h"
#include "Score/TabulatureNoteChunk.h"
#include "ScoreTestModel.h"
#include "Score/ToolPaletteState.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

// A six-line staff of default tuning with tablature chords to place.
class TabulatureTest : public testing::Test {
protected:
    TabulatureTest() { grid.Measure(0, 0)->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 6); }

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
        pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramString, nString);
        pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramFret, nFret);
        return pHead;
    }

    CTabulatureStemChunk* ChordIn(int nEventId, int nSlot) const
    {
        auto* pEvent = TagCast<CVerticalEventChunk>(grid.Measure(0, 0)->FindChunkById(nEventId));
        return pEvent != nullptr ? TagCast<CTabulatureStemChunk>(pEvent->GetVoiceChunk(nSlot)) : nullptr;
    }
    // The records of the measure's chunks with the voices and fret numbers
    // that follow them.
    std::string Dump() const { return scoretest::MeasureRecords(*grid.Measure(0, 0)); }

    // The chords of the measure with their fret numbers by string: what
    // moving fret numbers between chords and undoing it must keep (undo may
    // append a fret number where it stood first).
    std::string Chords() const
    {
        std::ostringstream out;
        for (const auto& pChunk : grid.Measure(0, 0)->GetChunks()) {
            const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
            for (int nSlot = 0; pEvent != nullptr && nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
                const auto* pChord = TagCast<CTabulatureStemChunk>(pEvent->GetVoiceChunk(nSlot));
                if (pChord == nullptr)
                    continue;
                out << pEvent->GetObjectId() << "/" << nSlot << ":" << pChord->GetObjectId() << " nv"
                    << pChord->GetNoteValue() << " d" << pChord->GetDots() << " v" << pChord->GetVoiceNumber()
                    << " b" << (pChord->GetBeam() != nullptr);
                std::vector<CTabulatureNoteChunk*> heads;
                pChord->CollectHeads(heads);
                std::sort(heads.begin(), heads.end(),
                          [](const auto* pA, const auto* pB) { return pA->GetString() < pB->GetString(); });
                for (const CTabulatureNoteChunk* pHead : heads)
                    out << " [" << pHead->GetObjectId() << " s" << pHead->GetString() << " f" << pHead->GetFret()
                        << " vel" << pHead->GetVelocity() << "]";
                out << "; ";
            }
        }
        return out.str();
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
    Fret(pStem, 302, 4, 12)->ChangeParam(nullptr, CNoteBaseChunk::paramVelocity, 70);
    CLoadedObjects objects;
    ASSERT_TRUE(scoretest::ReadBackLinked(*pStem, objects));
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

// Every deletion undoes to the model it started from, in one step, and
// redoes to the model it made: the whole event through its chord, one chord
// of two, the last fret number (taking the event), one fret number of two.
TEST_F(TabulatureTest, DeletionsUndoAndRedoToTheSameModel)
{
    CTabulatureStemChunk* pAlone = Chord(0x1000, 3);
    Fret(pAlone, 301, 1, 2)->ChangeParam(nullptr, CNoteBaseChunk::paramVelocity, 70);
    Fret(pAlone, 302, 4, 9);
    pAlone->ChangeHidden(nullptr, TRUE);
    pAlone->SetDots(nullptr, 1, FALSE);
    Fret(Chord(0x2000, 4, 0), 401, 0, 5);
    CTabulatureStemChunk* pShared = Chord(0x2000, 4, 1);
    Fret(pShared, 411, 2, 7);
    Fret(pShared, 412, 3, 1)->ChangeParam(nullptr, CNoteBaseChunk::paramVelocity, 40);
    pShared->SetVoiceNumber(nullptr, 3);

    struct Case {
        const char* pszName;
        int nEvent;
        int nSlot;
        int nHead; // -1 the chord itself
        size_t nChunksGone;
    };
    const Case cases[] = {
        {"the only chord", 3, 0, -1, 1},
        {"one chord of two", 4, 1, -1, 0},
        {"the last fret number", 3, 0, 0, 1},
        {"one fret number of two", 4, 1, 1, 0},
    };
    // The last fret number of event 3 is its only one once 302 is gone.
    auto prepare = [&](const Case& c) {
        if (c.nEvent == 3 && c.nHead == 0) {
            ASSERT_TRUE(ChordIn(3, 0)->GetHead(1)->Delete(&manager));
        }
    };
    for (const Case& c : cases) {
        prepare(c);
        const std::string before = Dump();
        const size_t nChunks = grid.Measure(0, 0)->GetChunks().size();
        const size_t nSteps = history.GetUndoCount();
        CTabulatureStemChunk* pChord = ChordIn(c.nEvent, c.nSlot);
        ASSERT_NE(pChord, nullptr) << c.pszName;
        const BOOL bDeleted = c.nHead < 0 ? pChord->Delete(&manager) : pChord->GetHead(c.nHead)->Delete(&manager);
        EXPECT_TRUE(bDeleted) << c.pszName;
        EXPECT_EQ(grid.Measure(0, 0)->GetChunks().size(), nChunks - c.nChunksGone) << c.pszName;
        ASSERT_EQ(history.GetUndoCount(), nSteps + 1) << c.pszName;
        const std::string after = Dump();
        EXPECT_NE(after, before) << c.pszName;

        ASSERT_EQ(history.Undo(), 1) << c.pszName;
        EXPECT_EQ(Dump(), before) << c.pszName;
        ASSERT_EQ(history.Redo(), 1) << c.pszName;
        EXPECT_EQ(Dump(), after) << c.pszName;
        ASSERT_EQ(history.Undo(), 1) << c.pszName;
        EXPECT_EQ(Dump(), before) << c.pszName;
        // Heads found their way back under their chord.
        EXPECT_EQ(ChordIn(c.nEvent, c.nSlot)->GetHead(0)->GetTabStem(), ChordIn(c.nEvent, c.nSlot)) << c.pszName;
    }
}

// Deleting a measure's selection: an event left without chords goes as a
// whole, with its arpeggio, once and after its selected parts; an event
// that keeps a chord keeps its unselected parts. The step undoes and redoes
// to the same model.
TEST_F(TabulatureTest, DeletingASelectionTakesTheEventsItEmpties)
{
    struct Case {
        const char* pszName;
        std::vector<int> slots;    // chords of the event, one fret number each
        std::vector<int> selected; // of those
        bool bArpeggio;
        bool bArpeggioSelected;
        bool bEventStays;
    };
    const Case cases[] = {
        {"the only chord", {0}, {0}, false, false, false},
        {"the only chord, with its arpeggio", {0}, {0}, true, false, false},
        {"the only chord and the arpeggio", {0}, {0}, true, true, false},
        {"both chords", {0, 1}, {0, 1}, false, false, false},
        {"one chord of two", {0, 1}, {1}, true, false, true},
        {"the arpeggio alone", {0}, {}, true, true, true},
    };
    int nEventId = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const int nEvent = nEventId++;
        for (const int nSlot : c.slots)
            Fret(Chord(0x1000 * (nEvent - 2), nEvent, nSlot), nEvent * 100 + nSlot, nSlot + 1, 3);
        auto* pEvent = TagCast<CVerticalEventChunk>(grid.Measure(0, 0)->FindChunkById(nEvent));
        ASSERT_NE(pEvent, nullptr);
        if (c.bArpeggio) {
            pEvent->AdoptArpeggio(std::make_unique<CArpeggioChunk>(nEvent * 100 + 50, 0));
            if (c.bArpeggioSelected)
                pEvent->GetArpeggio()->Select();
        }
        for (const int nSlot : c.selected)
            ChordIn(nEvent, nSlot)->Select();
        const std::string before = Dump();
        const size_t nSteps = history.GetUndoCount();

        manager.BeginOperation(IDS_DELETE_SYMBOL);
        grid.Measure(0, 0)->DeleteSelection(&manager);
        manager.EndOperation();
        ASSERT_EQ(history.GetUndoCount(), nSteps + 1);
        pEvent = TagCast<CVerticalEventChunk>(grid.Measure(0, 0)->FindChunkById(nEvent));
        ASSERT_EQ(pEvent != nullptr, c.bEventStays);
        for (int nSlot = 0; pEvent != nullptr && nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
            const bool bHeld = std::count(c.slots.begin(), c.slots.end(), nSlot) != 0
                               && std::count(c.selected.begin(), c.selected.end(), nSlot) == 0;
            EXPECT_EQ(pEvent->GetVoiceChunk(nSlot) != nullptr, bHeld) << nSlot;
        }
        if (pEvent != nullptr) {
            EXPECT_EQ(pEvent->GetArpeggio() != nullptr, c.bArpeggio && !c.bArpeggioSelected);
        }
        const std::string after = Dump();

        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(Dump(), before);
        ASSERT_EQ(history.Redo(), 1);
        EXPECT_EQ(Dump(), after);
    }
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

TEST_F(TabulatureTest, ToolsTheChordAcceptsAndMatches)
{
    constexpr DWORD INSERT = 0x10;
    constexpr DWORD REMOVE = 0x40;
    CTabulatureStemChunk* pPlain = Chord(0x1000, 3);
    CTabulatureStemChunk* pSixDots = Chord(0x1000, 3, 1);
    pSixDots->ChangeParam(nullptr, CDurationChunk::paramDots, 6);
    struct Case {
        DWORD dwFlags;
        int nTool;
        DWORD dwModifiers;
        BOOL bPlain;
        BOOL bSixDots;
    };
    const Case cases[] = {
        {0, TOOL_TREBLE_CLEF, 1, TRUE, TRUE},
        {INSERT, TOOL_NOTE_BREVE, 0, TRUE, TRUE},
        {INSERT, TOOL_NOTE_128TH, 0, TRUE, TRUE},
        {INSERT, TOOL_DOT, 0, TRUE, FALSE},
        {INSERT, TOOL_CLUSTER, 0, TRUE, FALSE},
        {INSERT, TOOL_LEGATO, 0, TRUE, FALSE},
        {INSERT, TOOL_TRIPLET, 0, TRUE, FALSE},
        {INSERT, TOOL_SEPTUPLET, 0, TRUE, FALSE},
        {INSERT, TOOL_STACCATO, 0, FALSE, FALSE},
        {REMOVE, 0, 0, TRUE, TRUE},
        {REMOVE, TOOL_NOTE_QUARTER, 0, TRUE, TRUE},
        {REMOVE, TOOL_DOUBLE_DOT, 0, FALSE, TRUE},
        {REMOVE, TOOL_CLUSTER, 0, FALSE, FALSE},
        {0x100, TOOL_TREBLE_CLEF, 0, TRUE, TRUE},
        {0x400, TOOL_TREBLE_CLEF, 0, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pPlain->AcceptsTool(nullptr, c.dwFlags, c.nTool, c.dwModifiers), c.bPlain)
            << std::hex << c.dwFlags << std::dec << " " << c.nTool;
        EXPECT_EQ(pSixDots->AcceptsTool(nullptr, c.dwFlags, c.nTool, c.dwModifiers), c.bSixDots)
            << std::hex << c.dwFlags << std::dec << " " << c.nTool;
    }

    const CToolPaletteState& state = GetToolPaletteState();
    EXPECT_EQ(pPlain->GetMatchingToolIdB(state), 0);
    EXPECT_EQ(pSixDots->GetMatchingToolIdB(state), TOOL_DOT);
    pSixDots->ChangeParam(nullptr, CDurationChunk::paramDots, 2);
    EXPECT_EQ(pSixDots->GetMatchingToolIdB(state), TOOL_DOUBLE_DOT);
    // First, middle and last of a beam of three; none unbeamed.
    EXPECT_EQ(pPlain->GetMatchingToolIdA(state), 0);
    CTabulatureStemChunk* pSecond = Chord(0x2000, 4);
    CTabulatureStemChunk* pThird = Chord(0x3000, 5);
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(0));
    for (CTabulatureStemChunk* pStem : {pPlain, pSecond, pThird})
        pBeam->AddStem(pStem);
    EXPECT_EQ(pPlain->GetMatchingToolIdA(state), TOOL_RIGHT_BEAM);
    EXPECT_EQ(pSecond->GetMatchingToolIdA(state), TOOL_MIDDLE_BEAM);
    EXPECT_EQ(pThird->GetMatchingToolIdA(state), TOOL_LEFT_BEAM);
}

// Strings 1 and 3 merged into a chord on 3 and 5: only the string-1 fret
// number moves; the shorter value and the other's beam are taken; undo
// restores both chords.
TEST_F(TabulatureTest, MergingTakesFreeStringsTheShorterValueAndTheBeam)
{
    CTabulatureStemChunk* pInto = Chord(0x1000, 3, 0);
    Fret(pInto, 301, 3, 2);
    Fret(pInto, 302, 5, 0);
    CTabulatureStemChunk* pOther = Chord(0x1000, 3, 1);
    pOther->ChangeParam(nullptr, CDurationChunk::paramNoteValue, QUARTER + 1);
    Fret(pOther, 311, 1, 4);
    Fret(pOther, 312, 3, 7);
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, grid.Staff(0));
    pBeam->AddStem(pOther);
    pBeam->AddStem(Chord(0x2000, 4));
    const std::string before = Chords();

    manager.BeginOperation(0);
    pInto->MergeFrom(&manager, pOther);
    manager.EndOperation();
    ASSERT_EQ(pInto->GetHeadCount(), 3);
    EXPECT_EQ(pInto->GetHead(2)->GetObjectId(), 311);
    EXPECT_EQ(pInto->FindHeadOnString(3)->GetFret(), 2);
    ASSERT_EQ(pOther->GetHeadCount(), 1);
    EXPECT_EQ(pOther->GetHead(0)->GetObjectId(), 312);
    EXPECT_EQ(pInto->GetNoteValue(), QUARTER + 1);
    EXPECT_EQ(pInto->GetBeam(), pBeam);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Chords(), before);
}

// Tablature has two voices: voice 3 is slot 1. A fret number moves into a
// new chord there (the same value and dots), then into the chord already
// there, leaving an empty chord that goes; a lone fret number takes its
// chord along. Each is one undoable step.
TEST_F(TabulatureTest, AFretNumberChangesVoiceAsOneStep)
{
    CTabulatureStemChunk* pChord = Chord(0x1000, 3, 0);
    pChord->SetDots(nullptr, 1, FALSE);
    CTabulatureNoteChunk* pFirst = Fret(pChord, 301, 1, 2);
    CTabulatureNoteChunk* pSecond = Fret(pChord, 302, 4, 9);
    const std::string before = Chords();

    pFirst->SetVoice(&manager, 3);
    CTabulatureStemChunk* pNew = ChordIn(3, 1);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pFirst->GetTabStem(), pNew);
    EXPECT_EQ(pNew->GetNoteValue(), QUARTER);
    EXPECT_EQ(pNew->GetDots(), 1);
    EXPECT_EQ(pChord->GetHeadCount(), 1);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), 44095u);
    const std::string split = Chords();

    pSecond->SetVoice(&manager, 1);
    EXPECT_EQ(pSecond->GetTabStem(), pNew);
    EXPECT_EQ(ChordIn(3, 0), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Chords(), split);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Chords(), before);

    // Alone, the fret number takes its chord; a rest in the slot refuses.
    CTabulatureStemChunk* pAlone = Chord(0x2000, 4, 0);
    CTabulatureNoteChunk* pLone = Fret(pAlone, 401, 0, 3);
    pLone->SetVoice(&manager, 1);
    EXPECT_EQ(ChordIn(4, 1), pAlone);
    EXPECT_EQ(ChordIn(4, 0), nullptr);
    auto pRest = std::make_unique<CRestChunk>(49, QUARTER);
    pRest->SetVoiceSlot(0);
    ASSERT_TRUE(pRest->AttachToVerticalEvent(pAlone->GetVerticalEvent()));
    pRest.release();
    const size_t nSteps = history.GetUndoCount();
    for (int nVoice : {-1, 0, 5})
        pLone->SetVoice(&manager, nVoice);
    EXPECT_EQ(ChordIn(4, 1), pAlone);
    EXPECT_EQ(history.GetUndoCount(), nSteps);
}

// The lowest fret of an event counts fingered frets of every chord; an
// event without them has none.
TEST_F(TabulatureTest, AnEventsLowestFretIsOverAllItsChords)
{
    CTabulatureStemChunk* pUpper = Chord(0x1000, 3, 0);
    CVerticalEventChunk* pEvent = pUpper->GetVerticalEvent();
    EXPECT_EQ(pEvent->GetLowestFret(), CTabulatureStemChunk::NO_FRET);
    Fret(pUpper, 301, 1, 0);
    EXPECT_EQ(pEvent->GetLowestFret(), CTabulatureStemChunk::NO_FRET);
    Fret(pUpper, 302, 4, 9);
    CTabulatureStemChunk* pLower = Chord(0x1000, 3, 1);
    Fret(pLower, 311, 0, 5);
    EXPECT_EQ(pEvent->GetLowestFret(), 5);
}

// A fret number written far up the neck goes back to the cheapest string
// in the caller's step, which undoes as one.
TEST_F(TabulatureTest, ReassigningFretsPlacesThemByTheirKeys)
{
    CTabulatureStemChunk* pPrevious = Chord(0x1000, 3, 0);
    Fret(pPrevious, 301, 2, 30);
    CTabulatureStemChunk* pChord = Chord(0x2000, 4, 0);
    CTabulatureNoteChunk* pHead = Fret(pChord, 401, 0, 5);
    const int nKey = pHead->GetMidiKey(FALSE);
    const std::string before = Chords();

    manager.BeginOperation(0);
    pChord->GetVerticalEvent()->ReassignTablatureFrets(&manager);
    manager.EndOperation();
    EXPECT_EQ(pHead->GetString(), 1);
    EXPECT_EQ(pHead->GetFret(), 0);
    EXPECT_EQ(pHead->GetMidiKey(FALSE), nKey);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Chords(), before);
}

// Converting to tablature drops the voices beyond the second; a chord that
// was the event's only voice goes without taking the event, which the
// staff clears up afterwards.
TEST_F(TabulatureTest, ConvertingAnEventKeepsItWhenItsLastVoiceGoes)
{
    Fret(Chord(0x1000, 3, 2), 301, 2, 5);
    const std::string before = Chords();

    manager.BeginOperation(0);
    ChordIn(3, 2)->GetVerticalEvent()->ConvertTablature(&manager, TRUE);
    manager.EndOperation();
    const auto* pEvent = TagCast<CVerticalEventChunk>(grid.Measure(0, 0)->FindChunkById(3));
    ASSERT_NE(pEvent, nullptr);
    EXPECT_FALSE(pEvent->HasVoices());

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(Chords(), before);
}

// A tablature staff of six lines above a treble staff.
class TabulaturePaste : public testing::Test {
protected:
    TabulaturePaste()
    {
        pTab->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 6);
        InsertClefDirectly(pTab, 0, 900)->SetKind(CClefChunk::kindTablature);
        InsertClefDirectly(pStaff, 0, 901)->SetKind(CClefChunk::kindTreble);
        grid.Staff(0)->ChainClefs();
        grid.Staff(1)->ChainClefs();
    }

    TestGrid grid{2, 1};
    CMeasure* pTab = grid.Measure(0, 0);
    CMeasure* pStaff = grid.Measure(1, 0);
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

// A chord of tablature pastes as a chord on strings and frets, or as a stem
// with heads of the fret numbers' keys.
TEST_F(TabulaturePaste, ChordsPasteAsChordsOnTablatureAndAsHeadsOfTheirKeysOnStaves)
{
    ASSERT_TRUE(pTab->IsTablature());
    ASSERT_FALSE(pStaff->IsTablature());
    auto pOwned = std::make_unique<CTabulatureStemChunk>(11, scoretest::EIGHTH, 1);
    pOwned->SetVoiceSlot(1);
    pOwned->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 5);
    pOwned->ChangeHidden(nullptr, TRUE);
    ASSERT_TRUE(pOwned->AttachToVerticalEvent(PlaceEvent(pTab, 0x1000, 1)));
    CTabulatureStemChunk* pSource = pOwned.release();
    for (auto [nId, nString, nFret] : {std::array{101, 1, 3}, std::array{102, 4, 0}}) {
        CTabulatureNoteChunk* pHead = pSource->CreateHead(nId);
        pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramString, nString);
        pHead->ChangeParam(nullptr, CTabulatureNoteChunk::paramFret, nFret);
    }
    pSource->UpdateHeadKeys();
    std::vector<int> keys{pSource->GetHead(0)->GetMidiKey(FALSE), pSource->GetHead(1)->GetMidiKey(FALSE)};
    std::sort(keys.begin(), keys.end());

    CVerticalEventChunk* pTabTarget = PlaceEvent(pTab, 0x5000, 2, {-QUARTER, -QUARTER});
    CVerticalEventChunk* pStaffTarget = PlaceEvent(pStaff, 0x1000, 3);
    CPasteAssociationsMap tabMap;
    CPasteAssociationsMap staffMap;
    manager.BeginOperation(44100);
    pSource->CopyToVerticalEvent(pTabTarget, 1, &manager, &tabMap, nullptr);
    pSource->CopyToVerticalEvent(pStaffTarget, 0, &manager, &staffMap, nullptr);
    manager.EndOperation();

    // The rest in the slot made way for the chord.
    auto* pChord = TagCast<CTabulatureStemChunk>(pTabTarget->GetVoiceChunk(1));
    ASSERT_NE(pChord, nullptr);
    EXPECT_TRUE(IsA<CRestChunk>(pTabTarget->GetVoiceChunk(0)));
    EXPECT_EQ(tabMap.Find(11), pChord);
    EXPECT_EQ(pChord->GetNoteValue(), scoretest::EIGHTH);
    EXPECT_EQ(pChord->GetDots(), 1);
    EXPECT_EQ(pChord->GetVoiceNumber(), 5);
    EXPECT_TRUE(pChord->IsHidden());
    ASSERT_EQ(pChord->GetHeadCount(), 2);
    EXPECT_EQ(pChord->FindHeadOnString(1)->GetFret(), 3);
    EXPECT_EQ(pChord->FindHeadOnString(4)->GetFret(), 0);
    EXPECT_EQ(tabMap.Find(101), pChord->FindHeadOnString(1));

    auto* pStem = TagCast<CStemChunk>(pStaffTarget->GetVoiceChunk(0));
    ASSERT_NE(pStem, nullptr);
    EXPECT_EQ(staffMap.Find(11), pStem);
    EXPECT_EQ(pStem->GetDots(), 1);
    EXPECT_TRUE(pStem->IsHidden());
    ASSERT_EQ(pStem->GetHeadCount(), 2);
    std::vector<int> pasted{pStem->GetHead(0)->GetMidiKey(FALSE), pStem->GetHead(1)->GetMidiKey(FALSE)};
    std::sort(pasted.begin(), pasted.end());
    EXPECT_EQ(pasted, keys);
    EXPECT_NE(TagCast<CNoteChunk>(staffMap.Find(102)), nullptr);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_TRUE(IsA<CRestChunk>(pTabTarget->GetVoiceChunk(1)));
    EXPECT_EQ(pStaffTarget->GetVoiceChunk(0), nullptr);
}

// A chord of a staff pastes onto tablature as a chord of fret numbers of
// its heads' keys, in the first two slots only; a key no string plays is
// left out.
TEST_F(TabulaturePaste, AStaffChordPastesAsFretNumbersInTheFirstTwoSlots)
{
    // G4 and E2, which no string of the tuning plays.
    CVerticalEventChunk* pEvent = PlaceEvent(pStaff, 0x1000, 1, {scoretest::EIGHTH});
    CNoteChunk* pG = scoretest::AddHead(pEvent, 0, 101, STAFF_STEP_BOTTOM_LINE + 2);
    CNoteChunk* pLow = scoretest::AddHead(pEvent, 0, 102, STAFF_STEP_BOTTOM_LINE - 14);
    auto* pSource = TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
    pSource->SetDots(nullptr, 1, FALSE);
    pSource->UpdateHeadKeys();
    CVerticalEventChunk* pTarget = PlaceEvent(pTab, 0x4000, 2);
    CPasteAssociationsMap map;

    manager.BeginOperation(44100);
    pSource->CopyToVerticalEvent(pTarget, 2, &manager, &map, nullptr);
    EXPECT_FALSE(pTarget->HasVoices());
    pSource->CopyToVerticalEvent(pTarget, 1, &manager, &map, nullptr);
    manager.EndOperation();
    auto* pChord = TagCast<CTabulatureStemChunk>(pTarget->GetVoiceChunk(1));
    ASSERT_NE(pChord, nullptr);
    EXPECT_EQ(map.Find(pSource->GetObjectId()), pChord);
    EXPECT_EQ(pChord->GetNoteValue(), scoretest::EIGHTH);
    EXPECT_EQ(pChord->GetDots(), 1);
    ASSERT_EQ(pChord->GetHeadCount(), 1);
    EXPECT_EQ(pChord->GetHead(0)->GetMidiKey(FALSE), 67);
    EXPECT_EQ(map.Find(pG->GetObjectId()), pChord->GetHead(0));
    EXPECT_EQ(map.Find(pLow->GetObjectId()), nullptr);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_FALSE(pTarget->HasVoices());
}

// A stem whose head no string plays turns into a chord without that fret
// number: one left at fret 0 would sound the open string.
TEST_F(TabulatureTest, ConvertingToTablatureLeavesOutKeysNoStringPlays)
{
    CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, 0), 0x1000, 3, {QUARTER});
    InsertClefDirectly(grid.Measure(0, 0), 0, 900);
    grid.Staff(0)->ChainClefs();
    scoretest::AddHead(pEvent, 0, 301, STAFF_STEP_BOTTOM_LINE + 2);
    scoretest::AddHead(pEvent, 0, 302, STAFF_STEP_BOTTOM_LINE - 14);
    pEvent->UpdateHeadKeys();
    std::vector<int> keys;
    pEvent->GetVoiceChunk(0)->CollectHeadKeys(keys);
    ASSERT_EQ(keys, (std::vector<int>{40, 67}));

    manager.BeginOperation(0);
    pEvent->ConvertTablature(&manager, TRUE);
    manager.EndOperation();
    auto* pChord = ChordIn(3, 0);
    ASSERT_NE(pChord, nullptr);
    ASSERT_EQ(pChord->GetHeadCount(), 1);
    EXPECT_EQ(pChord->GetHead(0)->GetMidiKey(FALSE), 67);
}

} // namespace
} // namespace tv
