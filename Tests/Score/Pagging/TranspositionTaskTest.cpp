// The transposition task over measures of a score with an undo history:
// key, clef and pitch mode, key signatures that wrap, ties across bars,
// stem directions, the voice filter, notes far from the staff, chord
// symbols, slurs and one undo step for the whole run.

#include "Score/Pagging/TranspositionTask.h"

#include "../../Undo/UndoTestModel.h"
#include "../GridTestSupport.h"
#include "../ScoreTestModel.h"
#include "../SettingsDocument.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Mac/MacMFC/WinApi/MessageBox.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/GuitarChordChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/NoteChunk.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/RestChunk.h"
#include "Score/SlurChunk.h"
#include "Score/StemChunk.h"
#include "Score/TieChunk.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::EIGHTH;
using Speller = CPitchSpeller;
using Settings = CTransposeRequest::Settings;

constexpr int TRANSPOSE_POSITION_STEP = 0x1000;

std::string AccidentalText(int nCode)
{
    switch (nCode) {
    case CNoteChunk::accNatural:
        return "n";
    case CNoteChunk::accFlat:
        return "b";
    case CNoteChunk::accDoubleFlat:
        return "bb";
    case CNoteChunk::accSharp:
        return "#";
    case CNoteChunk::accDoubleSharp:
        return "x";
    default:
        return nCode == 0 ? "" : "?";
    }
}

int AccidentalFromText(const std::string& text)
{
    if (text == "n")
        return CNoteChunk::accNatural;
    if (text == "b")
        return CNoteChunk::accFlat;
    if (text == "bb")
        return CNoteChunk::accDoubleFlat;
    if (text == "#")
        return CNoteChunk::accSharp;
    if (text == "x")
        return CNoteChunk::accDoubleSharp;
    return CNoteChunk::accNone;
}

// A score of one part in a document of its own, with an undo history and
// the editing context the request names.
class TransposeTestScore {
public:
    TransposeTestScore(int nStaves, int nSystems) : manager(AddPart(nStaves, nSystems))
    {
        CProgressInterface::s_bNoProgressDialog = true;
    }
    ~TransposeTestScore()
    {
        CProgressInterface::s_bNoProgressDialog = false;
        score.SetDocument(nullptr);
    }

    CSystemManager& AddPart(int nStaves, int nSystems)
    {
        score.SetDocument(&document);
        CSystemManager& added = scoretest::AddGridPart(score, nStaves, nSystems);
        added.GetPart()->SetObjectId(document.GetObjectIdCounter().Next());
        for (CSystem* pSystem : added.GetSystems())
            pSystem->SetWidthRecorded(nullptr, 20000);
        return added;
    }

    CMeasure* Measure(int nBar, int nStaff = 0) const { return manager.GetStaff(nStaff)->GetMeasure(nBar); }

    // An event at the position (in steps of 0x1000) with the note values
    // of its slots (negative: a rest).
    CVerticalEventChunk* Event(int nBar, int nPosition, std::initializer_list<int> voices, int nStaff = 0)
    {
        CVerticalEventChunk* pEvent =
            PlaceEvent(Measure(nBar, nStaff), nPosition * TRANSPOSE_POSITION_STEP, m_nNextEventId++, voices);
        manager.UpdateTimePositions();
        return pEvent;
    }

    // Heads on the stem of the slot, as "steps[sign] ...", steps counted
    // from the bottom line; answers the heads, lowest first.
    std::vector<CNoteChunk*> Heads(CVerticalEventChunk* pEvent, int nSlot, const std::string& text)
    {
        std::vector<CNoteChunk*> heads;
        std::istringstream items(text);
        for (std::string item; items >> item;) {
            size_t nDigits = 0;
            const int nSteps = std::stoi(item, &nDigits);
            heads.push_back(AddHead(pEvent, nSlot, m_nNextHeadId++, STAFF_STEP_BOTTOM_LINE + nSteps,
                                    AccidentalFromText(item.substr(nDigits))));
        }
        return heads;
    }

    // A quarter chord alone in its event.
    std::vector<CNoteChunk*> Chord(int nBar, int nPosition, const std::string& text)
    {
        return Heads(Event(nBar, nPosition, {QUARTER}), 0, text);
    }

    void SetKey(int nBar, int nKey)
    {
        Measure(nBar)->SetKeySignature(&direct, std::abs(nKey),
                                       nKey < 0 ? CKeySignatureChunk::KIND_FLATS : CKeySignatureChunk::KIND_SHARPS,
                                       FALSE);
    }

    int Key(int nBar) const
    {
        const CKeySignatureChunk* pKey = Measure(nBar)->GetKeySignature();
        return pKey != nullptr ? pKey->GetKey() : 0;
    }

    // Every head and rest of the bar in list order, slot by slot, lowest
    // head first: "steps[sign]", a rest as "r" and its steps.
    std::string Content(int nBar, int nStaff = 0) const
    {
        std::string text;
        const auto add = [&text](const std::string& item) { text += (text.empty() ? "" : " ") + item; };
        for (const auto& pChunk : Measure(nBar, nStaff)->GetChunks()) {
            const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
            if (pEvent == nullptr)
                continue;
            for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
                const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
                if (const auto* pStem = TagCast<CStemChunk>(pVoice)) {
                    for (const CNoteChunk* pHead : pStem->GetHeads())
                        add(std::to_string(GetStepsFromBottomLine(PitchToStaffPosition(pHead->GetPitchPosition())))
                            + AccidentalText(pHead->GetAccidental()));
                } else if (const auto* pRest = TagCast<CRestChunk>(pVoice)) {
                    add("r" + std::to_string(GetStepsFromBottomLine(PitchToStaffPosition(pRest->GetPosition()))));
                }
            }
        }
        return text;
    }

    std::string Serialised() const
    {
        CZuzWriter writer{CString()};
        score.Write(writer, FALSE);
        return std::string(reinterpret_cast<const char*>(writer.GetBuffer()),
                           static_cast<size_t>(writer.GetPosition()));
    }

    // The bars of staff 0 (every bar when none is given) transposed in one
    // undo step "Transpose"; answers the request after its run.
    CTransposeRequest Transpose(const Settings& settings, int nAmount, int nDirection, std::vector<int> bars = {},
                                int nAskForChord = 0)
    {
        if (bars.empty()) {
            for (int k = 0; k < manager.GetSystemCount(); ++k)
                bars.push_back(k);
        }
        CScoreSelection selection;
        for (int nBar : bars)
            selection.AddMeasure(Measure(nBar));
        CTransposeRequest request(&context, &selection, settings);
        request.SetAmount(&operations, nAmount, nDirection, nAskForChord);
        operations.BeginOperation(IDS_TRANSPOSE);
        bRan = RunTransposeWithProgress(request);
        operations.EndOperation();
        return request;
    }

    scoretest::SettingsDocument document{{}};
    CScore score;
    CSystemManager& manager;
    undotest::TestDocument undoDocument{&score};
    COperationHistory history{&undoDocument};
    COperationManager operations{&undoDocument, &history, &document.GetObjectIdCounter()};
    COperationManager direct{nullptr, nullptr, &document.GetObjectIdCounter()};
    CScoreContext context{&score, &operations, nullptr};
    bool bRan = false;

private:
    int m_nNextEventId = 500;
    int m_nNextHeadId = 9000;
};

Settings KeyMode()
{
    Settings settings;
    settings.nMode = Speller::modeKey;
    return settings;
}

Settings PitchMode()
{
    Settings settings;
    settings.nMode = Speller::modePitch;
    return settings;
}

// Key mode C to D: up, the notes move a second and take the signs the new
// key needs; without moving, only the key signature changes and the notes
// keep their pitches.
TEST(TransposeTask, KeyModeMovesNotesOrOnlyTheKey)
{
    struct Case {
        const char* name;
        int nDirection;
        const char* notes;
    } const cases[] = {
        {"up", Speller::DIRECTION_UP, "1 2# 5n"},
        {"notes not moved", Speller::DIRECTION_NONE, "0 1 4b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransposeTestScore test(1, 1);
        test.Chord(0, 1, "0");
        test.Chord(0, 2, "1#");
        test.Chord(0, 3, "4b");
        const CTransposeRequest request = test.Transpose(KeyMode(), 2, c.nDirection);
        EXPECT_TRUE(test.bRan);
        EXPECT_EQ(test.Content(0), c.notes);
        EXPECT_EQ(test.Key(0), 2);
        EXPECT_EQ(request.GetFailed(), 0);
    }
}

// Past seven sharps or flats the key wraps: eight sharps are four flats,
// eight flats four sharps.
TEST(TransposeTask, KeySignaturesWrapPastSeven)
{
    struct Case {
        int nKey, nAmount, nExpected;
    } const cases[] = {{7, 1, -4}, {-7, -1, 4}, {6, 3, -3}, {-1, 3, 2}, {2, -2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nKey) + " + " + std::to_string(c.nAmount));
        TransposeTestScore test(1, 2);
        test.SetKey(0, c.nKey);
        test.Chord(0, 1, "2");
        test.Chord(1, 1, "2");
        test.Transpose(KeyMode(), c.nAmount, Speller::DIRECTION_UP, {0});
        EXPECT_EQ(test.Key(0), c.nExpected);
        // The bar after keeps the key it had.
        EXPECT_EQ(test.Key(1), c.nKey);
    }
}

// Clef mode from treble to bass: the bar is under the bass clef over its
// whole width, every note 12 steps higher sounding as before.
TEST(TransposeTask, ClefModePutsTheClefOverTheBarAndKeepsPitches)
{
    TransposeTestScore test(1, 1);
    CClefChunk::Insert(&test.direct, test.Measure(0), 0, 4000);
    test.Measure(0)->ResolveClefs();
    std::vector<CNoteChunk*> heads = test.Chord(0, 1, "0 2#");
    const std::vector<CNoteChunk*> more = test.Chord(0, 3, "-3");
    heads.insert(heads.end(), more.begin(), more.end());
    std::vector<int> keys;
    for (const CNoteChunk* pHead : heads)
        keys.push_back(pHead->GetMidiKey(FALSE));

    Settings settings;
    settings.nMode = Speller::modeClef;
    test.Transpose(settings, CClefChunk::kindBass, 0);

    EXPECT_EQ(test.Content(0), "12 14# 9");
    ASSERT_NE(test.Measure(0)->GetStartClef(), nullptr);
    EXPECT_EQ(test.Measure(0)->GetStartClef()->GetKind(), CClefChunk::kindBass);
    for (size_t i = 0; i < heads.size(); ++i)
        EXPECT_EQ(heads[i]->GetMidiKey(FALSE), keys[i]) << i;
}

// Pitch mode leaves key signatures and clefs as they are.
TEST(TransposeTask, PitchModeKeepsKeysAndClefs)
{
    TransposeTestScore test(1, 1);
    CClefChunk::Insert(&test.direct, test.Measure(0), 0, 4000);
    test.Measure(0)->ResolveClefs();
    test.SetKey(0, 1);
    test.Chord(0, 1, "0 2");
    test.Transpose(PitchMode(), 2, Speller::DIRECTION_UP);
    // E G in G major up a tone: F sharp (the key's) and A.
    EXPECT_EQ(test.Content(0), "1 3");
    EXPECT_EQ(test.Key(0), 1);
    ASSERT_NE(test.Measure(0)->GetStartClef(), nullptr);
    EXPECT_EQ(test.Measure(0)->GetStartClef()->GetKind(), CClefChunk::kindTreble);
    int nClefs = 0;
    for (const auto& pChunk : test.Measure(0)->GetChunks())
        nClefs += IsA<CClefChunk>(pChunk) ? 1 : 0;
    EXPECT_EQ(nClefs, 1);
}

// A tie from bar 1 into bar 2: with both bars transposed it stays as it
// is; with the first bar alone the end note takes the start's position and
// loses its sign.
TEST(TransposeTask, TiesAcrossTheEdgeOfTheTransposedBars)
{
    struct Case {
        const char* name;
        std::vector<int> bars;
        const char* second;
    } const cases[] = {
        {"both bars", {0, 1}, "2#"},
        {"first bar only", {0}, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransposeTestScore test(1, 2);
        CNoteChunk* pStart = test.Chord(0, 7, "1#").front();
        CNoteChunk* pEnd = test.Chord(1, 0, "1#").front();
        CTieChunkData* pTie = pStart->TieTo(&test.direct, pEnd, FALSE, TRUE);
        ASSERT_NE(pTie, nullptr);
        test.Transpose(KeyMode(), 2, Speller::DIRECTION_UP, c.bars);
        EXPECT_EQ(test.Content(0), "2#");
        EXPECT_EQ(test.Content(1), c.second);
        EXPECT_EQ(pStart->GetTie(CNoteChunk::TIE_OUTGOING), pTie);
        EXPECT_EQ(pEnd->GetTie(CNoteChunk::TIE_INCOMING), pTie);
    }
}

// With adjust stems, a stem in a one-voice bar points away from the middle
// line after the move; in a bar of two voices it keeps its direction.
TEST(TransposeTask, StemsTurnOnlyInOneVoiceBars)
{
    struct Case {
        const char* name;
        bool bSecondVoice;
        BOOL bDown;
    } const cases[] = {{"one voice", false, TRUE}, {"two voices", true, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransposeTestScore test(1, 1);
        CVerticalEventChunk* pEvent = test.Event(0, 1, c.bSecondVoice ? std::initializer_list<int>{QUARTER, QUARTER}
                                                                       : std::initializer_list<int>{QUARTER});
        test.Heads(pEvent, 0, "1");
        if (c.bSecondVoice)
            test.Heads(pEvent, 1, "-4");
        auto* pStem = TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
        ASSERT_FALSE(pStem->IsStemDown());
        Settings settings = PitchMode();
        settings.bAdjustStems = TRUE;
        settings.nVoice = 0;
        test.Transpose(settings, 9, Speller::DIRECTION_UP);
        EXPECT_EQ(pStem->IsStemDown(), c.bDown);
    }
}

// A beam turns to the side its notes, counted by heads, lie away from.
TEST(TransposeTask, ABeamFlipsByTheWeightOfItsHeads)
{
    TransposeTestScore test(1, 1);
    std::vector<CStemChunk*> stems;
    for (int i = 0; i < 2; ++i) {
        CVerticalEventChunk* pEvent = test.Event(0, 1 + i, {EIGHTH});
        test.Heads(pEvent, 0, i == 0 ? "-2 0 2" : "3");
        stems.push_back(TagCast<CStemChunk>(pEvent->GetVoiceChunk(0)));
    }
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, test.manager.GetStaff(0));
    for (CStemChunk* pStem : stems)
        pBeam->AddStem(pStem);
    pBeam->AlignEndStems(nullptr);
    pBeam->LayoutViews();
    ASSERT_FALSE(pBeam->IsFirstStemDown());

    Settings settings = PitchMode();
    settings.bAdjustStems = TRUE;
    // Up a fourth: the chord's three heads reach the middle line on
    // average, the single one lies above it; the chord wins.
    test.Transpose(settings, 5, Speller::DIRECTION_UP);
    EXPECT_EQ(test.Content(0), "1 3 5 6");
    EXPECT_FALSE(pBeam->IsFirstStemDown());

    // A step further up the average lies above the middle line.
    test.Transpose(settings, 2, Speller::DIRECTION_UP);
    EXPECT_TRUE(pBeam->IsFirstStemDown());
}

// The voice filter picks the stems that move; with move rests, rests of
// every voice move as well.
TEST(TransposeTask, VoiceFilterAndMovingRests)
{
    struct Case {
        BOOL bMoveRests;
        const char* content;
    } const cases[] = {{TRUE, "2 -2 r6"}, {FALSE, "2 -2 r4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bMoveRests);
        TransposeTestScore test(1, 1);
        CVerticalEventChunk* pEvent = test.Event(0, 1, {QUARTER, QUARTER, -QUARTER});
        test.Heads(pEvent, 0, "0");
        test.Heads(pEvent, 1, "-2");
        auto* pRest = TagCast<CRestChunk>(pEvent->GetVoiceChunk(2));
        ASSERT_NE(pRest, nullptr);
        pRest->ChangePosition(&test.direct, MakePitchPosition(STAFF_STEP_BOTTOM_LINE + 4));
        Settings settings = PitchMode();
        settings.nVoice = 0;
        settings.bMoveRests = c.bMoveRests;
        test.Transpose(settings, 3, Speller::DIRECTION_UP);
        EXPECT_EQ(test.Content(0), c.content);
    }
}

// Notes too far above or below the staff for the engine stay where they
// are and count as failed; the notes between them are transposed.
TEST(TransposeTask, NotesFarFromTheStaffStayAndCountAsFailed)
{
    TransposeTestScore test(1, 1);
    test.Chord(0, 1, "200#");
    test.Chord(0, 2, "0");
    test.Chord(0, 3, "100");
    test.Chord(0, 4, "-60b");
    test.Chord(0, 5, "-300");
    const CTransposeRequest request = test.Transpose(KeyMode(), 2, Speller::DIRECTION_UP);
    EXPECT_EQ(test.Content(0), "200# 1 100 -60b -300");
    EXPECT_EQ(request.GetFailed(), 4);
}

// A slur over the notes changes nothing the later notes are spelled by:
// the A after its end still shows its sharp, and the slur stays.
TEST(TransposeTask, ASlurDoesNotChangeLaterAccidentals)
{
    TransposeTestScore test(1, 1);
    test.Chord(0, 1, "5");
    test.Chord(0, 3, "6");
    test.Chord(0, 5, "10");
    test.direct.BeginOperation(44100);
    CSlurChunkData* pSlur = CreateSlur(&test.direct, test.Measure(0), 1 * TRANSPOSE_POSITION_STEP, test.Measure(0),
                                       3 * TRANSPOSE_POSITION_STEP);
    test.direct.EndOperation();
    ASSERT_NE(pSlur, nullptr);
    const std::string strPoints = std::to_string(pSlur->GetPoint(0).y) + " " + std::to_string(pSlur->GetPoint(3).y);
    test.Transpose(PitchMode(), 1, Speller::DIRECTION_UP);
    EXPECT_EQ(test.Content(0), "5# 6# 10#");
    EXPECT_EQ(std::to_string(pSlur->GetPoint(0).y) + " " + std::to_string(pSlur->GetPoint(3).y), strPoints);
}

// Chord roots and basses move in key mode, spelled by the new key; the
// symbol moves up with the notes.
TEST(TransposeTask, ChordSymbolsFollowInKeyMode)
{
    TransposeTestScore test(1, 1);
    test.Chord(0, 1, "0");
    auto pChord = std::make_unique<CGuitarChordChunk>(4100);
    pChord->SetPosition(TRANSPOSE_POSITION_STEP);
    pChord->Data().root = 1;          // C
    pChord->Data().bass = 3;          // E
    CGuitarChordChunk* pPlaced = pChord.get();
    test.Measure(0)->AdoptChunk(std::move(pChord));
    const int nPlacement = pPlaced->GetPlacement();

    Settings settings = KeyMode();
    settings.bChordSymbols = TRUE;
    test.Transpose(settings, -1, Speller::DIRECTION_DOWN);
    // C major down to F major: C/E becomes F/A, a fifth lower.
    EXPECT_EQ(pPlaced->GetData().root, 4);
    EXPECT_EQ(pPlaced->GetData().bass, 6);
    EXPECT_EQ(GetStepsFromBottomLine(pPlaced->GetPlacement()), GetStepsFromBottomLine(nPlacement) - 4);
    EXPECT_EQ(test.Content(0), "-4");
}

TEST(TransposeTask, ChordRootsAreSpelledByTheKeyHint)
{
    constexpr BYTE SHARP = 0x40, FLAT = 0x80;
    struct Case {
        BYTE root;
        int nShift, nHint;
        BYTE expected;
    } const cases[] = {
        {1, 1, 0, 1 | SHARP},    {1, 1, -1, 2 | FLAT},     {7 | FLAT, 2, 0, 1},    {4 | SHARP, -1, 3, 4},
        {2, -3, -2, 7},          {6, 3, 2, 1},             {5, 11, 0, 4 | SHARP}, {0, 4, 0, 0},
        {3 | SHARP | FLAT, 0, 0, 3}, {9, 2, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.root) + " by " + std::to_string(c.nShift));
        EXPECT_EQ(CChordTransposer(c.nShift, 0).TransposeRoot(c.root, c.nHint), c.expected);
    }
}

// One undo takes the whole transposition back: the score is again what a
// file of it held before.
TEST(TransposeTask, OneUndoRestoresTheScore)
{
    TransposeTestScore test(1, 2);
    test.SetKey(0, -2);
    CNoteChunk* pStart = test.Chord(0, 1, "0 4b").back();
    test.Chord(0, 3, "3#");
    CNoteChunk* pEnd = test.Chord(1, 0, "4").front();
    ASSERT_NE(pStart->TieTo(&test.direct, pEnd, FALSE, FALSE), nullptr);
    CVerticalEventChunk* pEvent = test.Event(1, 2, {-QUARTER});
    ASSERT_NE(pEvent, nullptr);
    const std::string strBefore = test.Serialised();

    Settings settings = KeyMode();
    settings.bMoveRests = TRUE;
    settings.bAdjustStems = TRUE;
    test.Transpose(settings, 5, Speller::DIRECTION_UP, {0});
    ASSERT_NE(test.Serialised(), strBefore);

    ASSERT_EQ(test.history.Undo(), 1);
    EXPECT_FALSE(test.history.CanUndo());
    EXPECT_EQ(test.Serialised(), strBefore);
}

// A request whose amount was never set runs nothing and records nothing.
TEST(TransposeTask, ARequestNeverSetChangesNothing)
{
    TransposeTestScore test(1, 1);
    test.Chord(0, 1, "0 2#");
    const std::string strBefore = test.Serialised();
    CScoreSelection selection;
    selection.AddMeasure(test.Measure(0));
    CTransposeRequest request(&test.context, &selection, KeyMode());
    EXPECT_FALSE(RunTransposeWithProgress(request));
    EXPECT_EQ(test.Serialised(), strBefore);
    EXPECT_FALSE(test.history.CanUndo());
}

// The task in its own step: kept when every note was placed; rolled back,
// so that no change is left, and the failure reported when one could not be.
TEST(TransposeTask, OnlyAWholeTranspositionKeepsItsStep)
{
    std::vector<std::string> messages;
    SetMessageBoxHook([&messages](QMessageBox& box) {
        messages.push_back(box.text().toStdString());
        return QMessageBox::Ok;
    });
    struct Case {
        const char* pszName;
        const char* pszFarNote;   // a head far from the staff, or none
        bool bKept;
    } const cases[] = {
        {"every note placed", nullptr, true},
        {"a note the engine cannot place", "200#", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        messages.clear();
        TransposeTestScore test(1, 2);
        test.Chord(0, 1, "0 4b");
        test.Chord(1, 2, "3#");
        if (c.pszFarNote != nullptr)
            test.Chord(1, 4, c.pszFarNote);
        const std::string strBefore = test.Serialised();
        CScoreSelection selection;
        selection.AddMeasure(test.Measure(0));
        selection.AddMeasure(test.Measure(1));
        CTransposeRequest request(&test.context, &selection, KeyMode());
        request.SetAmount(&test.operations, 2, Speller::DIRECTION_UP, 0);
        EXPECT_EQ(TransposeAsOneStep(request), c.bKept);
        EXPECT_EQ(test.operations.GetNesting(), 0);
        if (c.bKept) {
            EXPECT_NE(test.Serialised(), strBefore);
            ASSERT_TRUE(test.history.CanUndo());
            EXPECT_EQ(test.history.GetCurrentOperation()->GetNameId(), IDS_TRANSPOSE);
            EXPECT_TRUE(messages.empty());
            continue;
        }
        EXPECT_EQ(test.Serialised(), strBefore) << "the score as before";
        EXPECT_FALSE(test.history.CanUndo());
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0], LoadStringResource(IDS_TRANSPOSITION_FAILED).GetString());
    }
    SetMessageBoxHook({});
}

// Cancel stops the run before its next measure: a run cancelled before it
// starts changes nothing and answers that it did not run to its end.
TEST(TransposeTask, ACancelledRunStopsBeforeItsNextMeasure)
{
    TransposeTestScore test(1, 2);
    test.SetKey(0, 1);
    test.Chord(0, 1, "0 4");
    const std::string strBefore = test.Serialised();
    CScoreSelection selection;
    selection.AddMeasure(test.Measure(0));
    CTransposeRequest request(&test.context, &selection, KeyMode());
    request.SetAmount(&test.direct, 2, Speller::DIRECTION_UP, 0);
    CProgressInterface progress(CProgressInterface::Task{});
    progress.Cancel();
    EXPECT_FALSE(RunTranspose(request, &progress));
    EXPECT_EQ(test.Serialised(), strBefore);
    EXPECT_EQ(test.Key(0), 1);
}

} // namespace
} // namespace tv
