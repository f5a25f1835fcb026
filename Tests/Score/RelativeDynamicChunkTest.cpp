/*
 * Checks the two kinds of dynamics span, CHairpinChunkData and CCrescendoChunkData: their levels,
 * the velocities derived from them, file records, stem links, handles and undo. The fixture builds
 * a one-staff grid, fills it through Event, lays a span over the events with Make and then
 * compares what the span, its stems and its MIDI partner report. Edits made with a null manager
 * take effect at once and leave no undo step, so a test can set up values freely and count just
 * the steps it makes through the manager. The last test repeats the undo checks over a score with
 * two parts.
 */
#include "Score/RelativeDynamicChunk.h"
#include "MidiShadow.h"

#include "../Undo/UndoTestModel.h"
#include "MIDI/MidiCrescendo.h"
#include "Resources/ResourceIds.h"
#include "Score/Layout/LayoutCell.h"
#include "Score/NoteChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/StemChunk.h"
#include "GridTestSupport.h"
#include "Score/AccelerandoChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/Score.h"
#include "ScorePageTestSupport.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::PlaceEvent;
using scoretest::TestGrid;

// Members are built in the order they are declared: the document points at the grid, the history
// at the document, and the manager at both and at the grid's id counter. They are destroyed in
// reverse, so a new member belongs after whatever it points at.
class DynamicsLineTest : public testing::Test {
protected:
    // Before the grid: its views withdraw their hot spots as they go.
    scoretest::TestHotSpotPool hotSpots;
    // A positive voice value makes a stem, a negative one a rest, and 0 puts no stem in the slot.
    // So {-EIGHTH, 0, EIGHTH} gives a rest in slot 0 and a stem in slot 2.
    CVerticalEventChunk* Event(int nPosition, std::initializer_list<int> voices, int nMeasure = 0)
    {
        const int nId = m_nNextId++;
        CVerticalEventChunk* pEvent = PlaceEvent(grid.Measure(0, nMeasure), nPosition, nId, voices);
        for (int k = 0; k < CVerticalEventChunk::VOICE_SLOTS; ++k) {
            // Head ids are spaced by ten per event: event 1 has 3010 for slot 0 and 3012 for slot
            // 2, and event 2 starts at 3020. Slots without a stem fail the cast and get no head.
            if (TagCast<CStemChunk>(pEvent->GetVoiceChunk(k)) != nullptr)
                AddHead(pEvent, k, 3000 + 10 * nId + k, STAFF_STEP_BOTTOM_LINE + 2);
        }
        return pEvent;
    }
    // The span begins in the first measure of the staff and is created outside the undo history.
    // Its views are rebuilt here because the handle test asks for GetFirstView right afterwards.
    template <class Line>
    Line* Make(int nBegin, int nEnd, int nKind, int nEndMeasure = 0)
    {
        Line* pLine = Line::Create(nullptr, grid.Measure(0, 0), nBegin, grid.Measure(0, nEndMeasure), nEnd, nKind);
        pLine->RebuildViews();
        return pLine;
    }
    // Gives null when the slot holds a rest, so ask just for slots that were filled with a
    // positive value.
    CStemChunk* Stem(const CVerticalEventChunk* pEvent, int nSlot) const
    {
        return TagCast<CStemChunk>(pEvent->GetVoiceChunk(nSlot));
    }

    TestGrid grid{1, 2};
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
    // Starts again at 1 for each test, since gtest builds a new fixture every time. Event ids are
    // therefore unique within a test but not across tests.
    int m_nNextId = 1;
};

// A new span gets its levels in per mille when it is constructed: a crescendo rises from 700 to
// 1300, a decrescendo has the same pair swapped.
TEST_F(DynamicsLineTest, NewLinesTakeTheirLevelsFromTheSettingsOfTheirDirection)
{
    CHairpinChunkData crescendo(1, CDynamicCommonChunkData::kindCrescendo);
    EXPECT_EQ(crescendo.GetBeginPermill(), 700);
    EXPECT_EQ(crescendo.GetEndPermill(), 1300);
    EXPECT_EQ(crescendo.GetBasePitch(), CHairpinChunkData::DEFAULT_BASE_PITCH);
    EXPECT_EQ(crescendo.GetVoice(), -1);
    CCrescendoChunkData decrescendo(2, CDynamicCommonChunkData::kindDecrescendo);
    EXPECT_EQ(decrescendo.GetBeginPermill(), 1300);
    EXPECT_EQ(decrescendo.GetEndPermill(), 700);
    EXPECT_EQ(decrescendo.GetBasePitch(), 0x08801000);

    // The settings hold percent while the levels are per mille, so 50 and 150 turn into 500 and
    // 1500. The span is constructed after the change in order to pick them up.
    page_test::SettingsScope settings;
    settings.SetInt(1028, 50);
    settings.SetInt(1029, 150);
    CCrescendoChunkData changed(3, CDynamicCommonChunkData::kindCrescendo);
    EXPECT_EQ(changed.GetBeginPermill(), 500);
    EXPECT_EQ(changed.GetEndPermill(), 1500);
    // The reader makes them with kind 0 and reads the levels.
    EXPECT_EQ(CHairpinChunkData(4, 0).GetBeginPermill(), 0);
    EXPECT_EQ(&CHairpinChunkData(5, 1).GetTypes(), &GetHairpinTypes());
    EXPECT_EQ(GetCrescendoTypes().GetBeginTag(), TAG_CRESCENDO_BEGIN);
}

// A velocity is the first linked note's velocity times the level over 1000, rounded and then held
// to 0..127. With 85, level 700 gives 59.5 and so 60, and 1300 gives 110.5 and so 111. With 100,
// level 2000 would give 200 and stops at 127, while -300 would give -30 and stops at 0.
TEST_F(DynamicsLineTest, VelocitiesScaleTheFirstNotesVelocityAndStayWithinMidiRange)
{
    CVerticalEventChunk* pFirst = Event(0x1000, {EIGHTH});
    Event(0x2000, {EIGHTH});
    // Both events lie between 0x0800 and 0x3000, so both stems link. The end velocity still comes
    // from the first note, not from the last one.
    CHairpinChunkData* pHairpin = Make<CHairpinChunkData>(0x0800, 0x3000, 1);
    ASSERT_EQ(pHairpin->GetStems().size(), 2u);
    struct Case {
        int nVelocity;   // of the first note; 0: no stems at all
        int nBegin, nEnd;
        int nBeginVelocity, nEndVelocity;
    };
    // The row with velocity 0 has to stay last, because nothing links the stems again after it. It
    // expects the results for 85 although the first note still carries 100 from the row before, so
    // a span without stems falls back to 85.
    const Case cases[] = {
        {85, 700, 1300, 60, 111},
        {100, 2000, 0, 127, 0},
        {100, -300, 10, 0, 1},
        {0, 700, 1300, 60, 111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nVelocity);
        if (c.nVelocity == 0)
            pHairpin->UnlinkAllStems();
        else
            Stem(pFirst, 0)->GetHead(0)->ChangeParam(nullptr, CNoteBaseChunk::paramVelocity, c.nVelocity);
        COpDynamicsBeginEndPermill::Change(nullptr, pHairpin, {c.nBegin, c.nEnd});
        EXPECT_EQ(pHairpin->GetBeginVelocity(), c.nBeginVelocity);
        EXPECT_EQ(pHairpin->GetEndVelocity(), c.nEndVelocity);
    }
}

// At version 585 a level takes one byte counted in 85ths; at 586 it takes two bytes in per mille.
// The old layout is made by cutting up a freshly written record, so this test depends on the order
// of the fields.
TEST_F(DynamicsLineTest, OlderFilesStoreTheLevelsInEightyFifthsAndAreWrittenBackInPerMille)
{
    CHairpinChunkData hairpin(7, 2);
    COpLongChunkVoice::Change(nullptr, &hairpin, 1);
    hairpin.SetOpening(600);
    CZuzWriter writer{CString()};
    hairpin.WriteRecord(writer);
    // The frame is cut off because ReadRecord takes the tag and the id as arguments and wants the
    // body alone.
    std::vector<BYTE> body(writer.GetBuffer() + ZUZ_RECORD_FRAME_SIZE, writer.GetBuffer() + writer.GetPosition());
    // Shared part 13, voice 1, kind 4, base pitch 4, levels 2 + 2, opening 4.
    ASSERT_EQ(body.size(), 13u + 1 + 4 + 4 + 2 + 2 + 4);
    // The 22 bytes are the fields ahead of the levels, 13 + 1 + 4 + 4. After them come two levels
    // of one byte each and then the last four bytes, the opening, which is alike in both layouts.
    std::vector<BYTE> old(body.begin(), body.begin() + 22);
    old.push_back(60);
    old.push_back(110);
    old.insert(old.end(), body.end() - 4, body.end());

    std::unique_ptr<CScoreObject> pRead = scoretest::ReadRecord(CHairpinChunkData::TAG, 7, old, 585);
    auto* pOld = TagCast<CHairpinChunkData>(pRead.get());
    ASSERT_NE(pOld, nullptr);
    // 60 * 1000 / 85 is 705.88 and 110 * 1000 / 85 is 1294.12. The fraction is cut off, not
    // rounded, so 60 becomes 705.
    EXPECT_EQ(pOld->GetBeginPermill(), 705);
    EXPECT_EQ(pOld->GetEndPermill(), 1294);
    EXPECT_EQ(pOld->GetCreateParam(), 2);
    EXPECT_EQ(pOld->GetVoice(), 1);
    EXPECT_EQ(pOld->GetOpening(), 600);
    CZuzWriter again{CString()};
    pOld->WriteRecord(again);
    // The levels start 22 bytes into the body, high byte first. Writing stores the converted
    // numbers and does not go back to 85ths.
    const BYTE* pLevels = again.GetBuffer() + ZUZ_RECORD_FRAME_SIZE + 22;
    EXPECT_EQ((pLevels[0] << 8) | pLevels[1], 705);
    EXPECT_EQ((pLevels[2] << 8) | pLevels[3], 1294);

    // A crescendo line's text comes from version 577 on; before 524 there
    // is no voice either.
    CCrescendoChunkData line(8, 1);
    COpLongChunkUncommonName::Change(nullptr, &line, "cresc. poco a poco");
    CZuzWriter lineWriter{CString()};
    line.WriteRecord(lineWriter);
    const std::vector<BYTE> lineBody(lineWriter.GetBuffer() + ZUZ_RECORD_FRAME_SIZE,
                                     lineWriter.GetBuffer() + lineWriter.GetPosition());
    std::unique_ptr<CScoreObject> pNew = scoretest::ReadRecord(CCrescendoChunkData::TAG, 8, lineBody, 586);
    ASSERT_NE(TagCast<CCrescendoChunkData>(pNew.get()), nullptr);
    EXPECT_EQ(TagCast<CCrescendoChunkData>(pNew.get())->GetUncommonName(), CString("cresc. poco a poco"));
    // The first 22 bytes are laid out as in the hairpin, and the text is left off. The voice byte
    // at offset 13, right after the shared part, is taken out for version 523, which leaves 21
    // bytes and the two old levels.
    std::vector<BYTE> before577(lineBody.begin(), lineBody.begin() + 13 + 1 + 4 + 4);
    before577.push_back(60);
    before577.push_back(110);
    before577.erase(before577.begin() + 13);
    std::unique_ptr<CScoreObject> pOldLine = scoretest::ReadRecord(CCrescendoChunkData::TAG, 8, before577, 523);
    const auto* pOldCrescendo = TagCast<CCrescendoChunkData>(pOldLine.get());
    ASSERT_NE(pOldCrescendo, nullptr);
    // What the old record lacks gets a fixed value: an empty text, and voice -1, which stands for
    // every voice.
    EXPECT_EQ(pOldCrescendo->GetUncommonName(), CString());
    EXPECT_EQ(pOldCrescendo->GetVoice(), -1);
    EXPECT_EQ(pOldCrescendo->GetBeginPermill(), 705);
}

// A stem belongs to the line when its event lies between the two markers and its slot matches the
// line's voice, where -1 takes every slot. The link is kept on both sides, in the line's list and
// in the stem's, and the MIDI partner follows it.
TEST_F(DynamicsLineTest, TheLineLinksTheStemsOfItsVoiceBetweenItsMarkers)
{
    CVerticalEventChunk* pIn = Event(0x1000, {EIGHTH, 0, EIGHTH});
    CVerticalEventChunk* pRest = Event(0x2000, {-EIGHTH, 0, EIGHTH});
    CVerticalEventChunk* pOut = Event(0x5000, {EIGHTH});
    scoretest::MidiShadow midi(grid, 1, 2);
    midi.LinkHeads();
    CCrescendoChunkData* pLine = Make<CCrescendoChunkData>(0x0800, 0x3000, 1);
    // Two stems come from pIn and one from pRest. The rest in slot 0 does not count, and pOut at
    // 0x5000 lies past the end marker at 0x3000.
    EXPECT_EQ(pLine->GetStems().size(), 3u);
    EXPECT_TRUE(scoretest::HoldsHead(*pLine->GetMidiPartner(), Stem(pIn, 2)->GetHead(0)));
    EXPECT_FALSE(scoretest::HoldsHead(*pLine->GetMidiPartner(), Stem(pOut, 0)->GetHead(0)));
    // First and last are asked per event, so pRest is the last one even though its slot 0 holds a
    // rest.
    EXPECT_TRUE(pLine->IsFirstStemOf(pIn));
    EXPECT_TRUE(pLine->IsLastStemOf(pRest));

    // Narrowing to voice 2 has to drop slot 0 in three places: the line's list, the stem's own
    // list and the MIDI partner. Going back to -1 has to find that stem again.
    pLine->ChangeVoice(nullptr, 2);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(pLine->GetStems(), (std::vector<CStemChunk*>{Stem(pIn, 2), Stem(pRest, 2)}));
    EXPECT_TRUE(Stem(pIn, 0)->GetDynamicsLines().empty());
    EXPECT_FALSE(scoretest::HoldsHead(*pLine->GetMidiPartner(), Stem(pIn, 0)->GetHead(0)));
    pLine->ChangeVoice(nullptr, -1);
    EXPECT_EQ(pLine->GetStems().size(), 3u);

    // A stem that goes leaves the line.
    std::unique_ptr<CDurationChunk> pGone = pIn->ReleaseVoiceChunk(Stem(pIn, 0));
    // ReleaseVoiceChunk handed over ownership, so the stem dies here. The line holds plain
    // pointers to its stems, and one left in the list would dangle.
    pGone.reset();
    EXPECT_EQ(pLine->GetStems().size(), 2u);
    // A line that goes leaves its stems.
    DeleteLongChunkDirectly(pLine);
    // pLine is destroyed by now, so the check can go through the stem alone.
    EXPECT_TRUE(Stem(pIn, 2)->GetDynamicsLines().empty());
}

// The handles use the same scale as the base pitch. Dragging the opening handle sets a distance
// from the base pitch, while dragging the base handle sets the base pitch itself.
TEST_F(DynamicsLineTest, TheHairpinsHandlesDragOpeningBasePitchAndMarkers)
{
    CHairpinChunkData* pHairpin = Make<CHairpinChunkData>(0x0800, 0x3000, 1);
    auto* pView = static_cast<CHarpinChunk*>(pHairpin->GetFirstView());
    ASSERT_NE(pView, nullptr);
    std::vector<int> spotSlots;
    const CLayoutCell cell(0);
    pView->AddHotSpots(hotSpots, spotSlots, &cell);
    ASSERT_EQ(hotSpots.made.size(), 3u);
    EXPECT_EQ(hotSpots.made[0].nSubKind, CHarpinChunk::spotBegin | CHarpinChunk::spotBase);
    EXPECT_EQ(hotSpots.made[1].nSubKind, 26);
    EXPECT_EQ(hotSpots.made[1].nValue, pHairpin->GetBasePitch() + 512);
    EXPECT_EQ(hotSpots.made[2].nSubKind, 42);

    const int nBase = pHairpin->GetBasePitch();
    // The opening is the y of the drag less the base pitch, so base + 700 gives 700. Base - 40
    // would give -40 and is held at the smallest opening, 128.
    for (const auto& [nY, nOpening] : {std::pair{nBase + 700, 700}, std::pair{nBase - 40, 128}}) {
        pView->MoveToX(scoretest::TestHotSpot(CHarpinChunk::spotOpening), 0, nY, nullptr);
        EXPECT_EQ(pHairpin->GetOpening(), nOpening) << nY;
    }
    pView->MoveToX(scoretest::TestHotSpot(CHarpinChunk::spotBase), 0, 0x08800800, nullptr);
    EXPECT_EQ(pHairpin->GetBasePitch(), 0x08800800);
    EXPECT_EQ(pView->GetToolId(), TOOL_HAIRPIN_CRESCENDO);
    // Kind 5 also gets the decrescendo tool, so comparing with kind 2 alone is not enough to
    // choose it.
    EXPECT_EQ(CCrescendoChunk(1, Make<CCrescendoChunkData>(0x100, 0x200, 5)).GetToolId(), TOOL_DECRESCENDO_LINE);
}

// The levels 1100 and 400 differ from the 1300 and 700 of a new decrescendo, and voice 1 differs
// from -1. An undo that merely made a new span would therefore fail here.
TEST_F(DynamicsLineTest, UndoingADeletionRestoresEveryValueOfBothKinds)
{
    CHairpinChunkData* pHairpin = Make<CHairpinChunkData>(0x0800, 0x3000, 2);
    COpLongChunkVoice::Change(nullptr, pHairpin, 1);
    COpLongChunkBasePitchEx::Change(nullptr, pHairpin, 0x08800900);
    pHairpin->SetOpening(300);
    COpDynamicsBeginEndPermill::Change(nullptr, pHairpin, {1100, 400});
    COpHideLongChunk::Change(nullptr, pHairpin, TRUE);
    // The id is kept because the span is looked up again after Undo; pHairpin is not touched once
    // Delete has run.
    const int nHairpinId = pHairpin->GetObjectId();
    EXPECT_TRUE(pHairpin->Delete(&manager, 0));
    // The name of the step follows the kind: 2 gives the decrescendo name here, 1 the crescendo
    // name further down.
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DELETE_DECRESCENDO);
    EXPECT_EQ(grid.Staff(0)->FindSpannerById(nHairpinId), nullptr);
    ASSERT_EQ(history.Undo(), 1);
    const auto* pBack = TagCast<CHairpinChunkData>(grid.Staff(0)->FindSpannerById(nHairpinId));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetCreateParam(), 2);
    EXPECT_EQ(pBack->GetVoice(), 1);
    EXPECT_EQ(pBack->GetBasePitch(), 0x08800900);
    EXPECT_EQ(pBack->GetOpening(), 300);
    EXPECT_EQ(pBack->GetBeginPermill(), 1100);
    EXPECT_EQ(pBack->GetEndPermill(), 400);
    EXPECT_TRUE(pBack->IsHidden());
    ASSERT_NE(pBack->GetEndMarker(), nullptr);
    EXPECT_EQ(pBack->GetEndMarker()->GetPosition(), 0x3000);

    // The crescendo line keeps its levels too, not those of a new line.
    CCrescendoChunkData* pLine = Make<CCrescendoChunkData>(0x0800, 0x3000, 1);
    COpLongChunkUncommonName::Change(nullptr, pLine, "molto cresc.");
    COpDynamicsBeginEndPermill::Change(nullptr, pLine, {400, 1800});
    const int nLineId = pLine->GetObjectId();
    EXPECT_TRUE(pLine->Delete(&manager, 0));
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DELETE_CRESCENDO);
    ASSERT_EQ(history.Undo(), 1);
    const auto* pLineBack = TagCast<CCrescendoChunkData>(grid.Staff(0)->FindSpannerById(nLineId));
    ASSERT_NE(pLineBack, nullptr);
    EXPECT_EQ(pLineBack->GetUncommonName(), CString("molto cresc."));
    EXPECT_EQ(pLineBack->GetBeginPermill(), 400);
    EXPECT_EQ(pLineBack->GetEndPermill(), 1800);
}

// SetHairpinPermill changes the CCrescendoChunkData spans and SetDynamicSpanPermill the
// CHairpinChunkData ones, whatever the names suggest. The last argument picks the kind, so the
// first call with 1 leaves pDown, of kind 2, at 1300.
TEST_F(DynamicsLineTest, ALevelChangeIsAStepOfItsOwnThatTheStaffAppliesByKind)
{
    CCrescendoChunkData* pUp = Make<CCrescendoChunkData>(0x0800, 0x3000, 1);
    CCrescendoChunkData* pDown = Make<CCrescendoChunkData>(0x4000, 0x5000, 2);
    CHairpinChunkData* pWedge = Make<CHairpinChunkData>(0x0800, 0x3000, 1);
    grid.Staff(0)->SetHairpinPermill(&manager, 600, 1600, 1);
    EXPECT_EQ(pUp->GetBeginEndPermill(), (tagBeginEndValues{600, 1600}));
    EXPECT_EQ(pDown->GetBeginPermill(), 1300);
    EXPECT_EQ(pWedge->GetBeginPermill(), 700);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DYNAMICS_PROPERTIES);
    grid.Staff(0)->SetDynamicSpanPermill(&manager, 500, 1500, 1);
    EXPECT_EQ(pWedge->GetBeginEndPermill(), (tagBeginEndValues{500, 1500}));
    // Each setter made a step of its own. The first Undo takes back 500 and 1500 on the wedge, the
    // second 600 and 1600 on the line.
    ASSERT_EQ(history.Undo(), 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pUp->GetBeginEndPermill(), (tagBeginEndValues{700, 1300}));
    EXPECT_EQ(pWedge->GetBeginEndPermill(), (tagBeginEndValues{700, 1300}));
}

// The score's edits over every part reach each kind alone, in one step.
TEST(ScoreDynamics, ScoreWideChangesAreOneStepThatUndoesInOne)
{
    scoretest::FirstBarDocument scoreDocument(1);
    CScore score;
    score.SetDocument(&scoreDocument);
    // The parts get the ids 1 and 2 but are reached by the indexes 0 and 1 from here on. The
    // systems are built before the move into the score, because pPart is empty afterwards.
    for (int nPart = 1; nPart <= 2; ++nPart) {
        auto pPart = std::make_unique<CPart>(nPart);
        pPart->InitEmpty(&score, &score.GetObjectIdCounter());
        scoretest::BuildGrid(*pPart->GetSystemManager(), 1, 2);
        score.AddPart(std::move(pPart));
    }
    undotest::TestDocument document{&score};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &score.GetObjectIdCounter()};
    const auto measure = [&](int nPart, int nSystem) {
        return score.GetPart(nPart)->GetSystemManager()->GetSystem(nSystem)->GetMeasure(0);
    };
    CCrescendoChunkData* pLines[2];
    CHairpinChunkData* pWedges[2];
    CAccelerandoChunkData* pRits[2];
    // Nothing here goes through the manager, so the undo count is still zero at the first edit.
    // The lines and the accelerandos run on into the second system, while the wedges stay within
    // the first.
    for (int p = 0; p < 2; ++p) {
        pLines[p] = CCrescendoChunkData::Create(nullptr, measure(p, 0), 0x1000, measure(p, 1), 0x1000, 2);
        pWedges[p] = CHairpinChunkData::Create(nullptr, measure(p, 0), 0x2000, measure(p, 0), 0x3000, 2);
        pRits[p] = CAccelerandoChunkData::Create(nullptr, measure(p, 0), 0x2000, measure(p, 1), 0x3000, 9);
    }
    // One mark of each code, so that the volume edit for codeF can be seen to leave codeP at 60.
    auto* pForte = scoretest::Place<CDynaSymbolChunk>(measure(1, 1), 0x1000, 500, CDynaSymbolChunk::codeF);
    auto* pPiano = scoretest::Place<CDynaSymbolChunk>(measure(0, 1), 0x1000, 501, CDynaSymbolChunk::codeP);

    // Both parts change, yet the history grows by a single step. The wedges are of kind 2 as well
    // and must keep 1300 and 700.
    score.SetHairpinValues(&manager, 1200, 300, 2);
    EXPECT_EQ(history.GetUndoCount(), 1u);
    EXPECT_EQ(history.GetCurrentOperation()->GetNameId(), IDS_DYNAMICS_PROPERTIES);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(pLines[p]->GetBeginEndPermill(), (tagBeginEndValues{1200, 300})) << p;
        EXPECT_EQ(pWedges[p]->GetBeginEndPermill(), (tagBeginEndValues{1300, 700})) << p;
    }
    // Three more edits add one step each, which makes 4.
    score.SetDynamicSpannerValues(&manager, 1100, 600, 2);
    score.SetAccelerandoValues(&manager, 95, 45, 9);
    score.SetDynamicMarkVolume(&manager, CDynaSymbolChunk::codeF, 99);
    EXPECT_EQ(history.GetUndoCount(), 4u);
    EXPECT_EQ(pWedges[1]->GetBeginEndPermill(), (tagBeginEndValues{1100, 600}));
    EXPECT_EQ(pRits[0]->GetBeginEndValues(), (tagBeginEndValues{95, 45}));
    EXPECT_EQ(pForte->GetVolume(), 99);
    EXPECT_EQ(pPiano->GetVolume(), 60);

    // Undo runs backwards: the volume goes first, then the accelerandos, then the wedges. The edit
    // of the lines was made first and is taken back by the fourth Undo.
    ASSERT_EQ(history.Undo(), 1);
    ASSERT_EQ(history.Undo(), 1);
    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(pForte->GetVolume(), 90);
    EXPECT_EQ(pRits[1]->GetBeginEndValues(), (tagBeginEndValues{100, 50}));
    EXPECT_EQ(pWedges[0]->GetBeginEndPermill(), (tagBeginEndValues{1300, 700}));
    ASSERT_EQ(history.Undo(), 1);
    for (int p = 0; p < 2; ++p)
        EXPECT_EQ(pLines[p]->GetBeginEndPermill(), (tagBeginEndValues{1300, 700})) << p;
}

} // namespace
} // namespace tv
