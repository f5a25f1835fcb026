#include "../Undo/UndoTestModel.h"
#include "GridTestSupport.h"
#include "Mac/MacMFC/ProgressInterface.h"
#include "Resources/ResourceIds.h"
#include "Score/AccelerandoChunk.h"
#include "Score/All8Chunk.h"
#include "Score/ArpeggioChunk.h"
#include "Score/BeamChunk.h"
#include "Score/GlissChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/PasteAssociationsMap.h"
#include "Score/PasteOptions.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/SlurChunk.h"
#include "Score/StaffPositionWord.h"
#include "Score/TieChunk.h"
#include "Score/TrillChunk.h"
#include "Score/TupletChunk.h"
#include "ScoreTestModel.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "Undo/PartStaffOperations.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::HALF;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

// The notes of the pasted passage, in the staff's first two measures from
// nFirstSystem on: two beamed eighths, two quarters joined by a glissando,
// two halves under a tremolo.
struct PasteNotes {
    std::vector<CStemChunk*> stems;
    std::vector<CNoteChunk*> heads;
};

PasteNotes PlacePasteNotes(TestGrid& grid, int nFirstSystem, int nFirstId)
{
    struct Note {
        int nSystem, nPosition, nValue, nStep;
    };
    static constexpr Note NOTES[] = {
        {0, 0x1000, EIGHTH, 4}, {0, 0x2000, EIGHTH, 6}, {0, 0x4000, QUARTER, 2},
        {0, 0x6000, QUARTER, 8}, {1, 0x1000, HALF, 3},  {1, 0x4000, HALF, 5},
    };
    PasteNotes notes;
    int nId = nFirstId;
    for (const Note& note : NOTES) {
        CVerticalEventChunk* pEvent =
            PlaceEvent(grid.Measure(0, nFirstSystem + note.nSystem), note.nPosition, nId, {note.nValue});
        notes.heads.push_back(AddHead(pEvent, 0, 10 * nId, STAFF_STEP_BOTTOM_LINE + note.nStep));
        notes.stems.push_back(static_cast<CStemChunk*>(pEvent->GetVoiceChunk(0)));
        ++nId;
    }
    return notes;
}

// A source and a target part of a staff and its ossia staff below, each
// with a recorder; the target's keeps an undo history.
template <int SOURCE_SYSTEMS, int TARGET_SYSTEMS>
class PasteGrids : public testing::Test {
protected:
    PasteGrids()
    {
        source.Staff(1)->SetKind(CStaff::kindOssiaBelow);
        target.Staff(1)->SetKind(CStaff::kindOssiaBelow);
    }

    TestGrid source{2, SOURCE_SYSTEMS};
    TestGrid target{2, TARGET_SYSTEMS};
    undotest::TestDocument sourceDocument{&source};
    COperationManager sourceDirect{&sourceDocument, nullptr, &source.counter};
    undotest::TestDocument targetDocument{&target};
    COperationHistory history{&targetDocument};
    COperationManager manager{&targetDocument, &history, &target.counter};
};

// Where a spanner end lies in its staff, counted in positions from the
// staff's start (moved on by nShift): the marker's or the anchor's event's
// place, and the head's pitch.
std::string PastedEndText(const CChunk* pEnd, int nShift)
{
    if (pEnd == nullptr)
        return "none";
    const auto* pHead = TagCast<CNoteChunk>(pEnd);
    const auto* pStem = pHead != nullptr ? pHead->GetStem() : TagCast<CDurationChunk>(pEnd);
    // A marker stands in its measure itself, an anchor by its event.
    const auto* pPlaced = pStem != nullptr ? static_cast<const CMeasureChunk*>(pStem->GetVerticalEvent())
                                           : static_cast<const CMeasureChunk*>(pEnd);
    const CMeasure* pMeasure = pPlaced->GetMeasure();
    const int nPosition = pPlaced->GetPosition();
    std::string text = "@" + std::to_string(pMeasure->GetIndexInStaff() * MEASURE_POSITION_END + nPosition + nShift);
    if (pHead != nullptr)
        text += "p" + std::to_string(pHead->GetPitchPosition());
    return text;
}

// Kind, ends and the values every kind shares.
std::string PastedSpannerText(const CLongChunkData& spanner, int nShift)
{
    std::string text = std::to_string(spanner.GetTag()) + " param " + std::to_string(spanner.GetCreateParam())
                       + " hidden " + std::to_string(spanner.IsHidden()) + " ends";
    std::vector<const CChunk*> ends = {spanner.GetBeginMarker(), spanner.GetEndMarker()};
    if (const auto* pBeam = TagCast<CBeamChunkData>(&spanner))
        ends.assign(pBeam->GetStems().begin(), pBeam->GetStems().end());
    else if (const auto* pGlissando = TagCast<CGlissChunkData>(&spanner))
        ends = {pGlissando->GetFirstHead(), pGlissando->GetSecondHead()};
    else if (const auto* pTremolo = TagCast<CLongTremoloChunkData>(&spanner))
        ends = {pTremolo->GetFirstStem(), pTremolo->GetSecondStem()};
    else if (const auto* pTie = TagCast<CTieChunkData>(&spanner))
        ends = {pTie->GetFirstNote(), pTie->GetSecondNote()};
    for (const CChunk* pEnd : ends)
        text += " " + PastedEndText(pEnd, nShift);
    return text;
}

// A passage of two measures of a staff and its ossia staff below, pasted
// into the second and third measures of a three-measure target.
class StaffPasteTest : public PasteGrids<2, 3> {
protected:
    StaffPasteTest()
    {
        sourceNotes = PlacePasteNotes(source, 0, 40);
        targetNotes = PlacePasteNotes(target, 1, 70);
    }

    // The paste map as the measure paste leaves it: source measure k went
    // to target measure k + 1, and each note to its counterpart.
    void FillPasteMap()
    {
        for (int s = 0; s < 2; ++s) {
            for (int k = 0; k < 2; ++k)
                map.AssociateMeasure(source.Measure(s, k)->GetObjectId(), 0, target.Measure(s, k + 1));
        }
        for (size_t i = 0; i < sourceNotes.stems.size(); ++i) {
            map.Associate(sourceNotes.stems[i]->GetObjectId(), targetNotes.stems[i]);
            map.Associate(sourceNotes.heads[i]->GetObjectId(), targetNotes.heads[i]);
        }
    }

    // The chunks of every target measure and the spanners and voices of
    // every target staff.
    std::string TargetContent() const
    {
        std::string text = scoretest::Snapshot(target.manager);
        for (int s = 0; s < target.manager.GetStaffCount(); ++s) {
            const CStaff* pStaff = target.Staff(s);
            for (int v = 0; v < CStaff::VOICE_COUNT; ++v) {
                const tagVoiceInstrumentSettings& voice = pStaff->GetVoiceSettings(v);
                text += " voice " + std::to_string(voice.program) + "/" + std::to_string(voice.channel) + "/"
                        + std::to_string(voice.port) + "/" + std::to_string(voice.transpose);
            }
            for (const auto& pSpanner : pStaff->GetSpanners())
                text += " spanner " + std::to_string(pSpanner->GetTag());
            for (int k = 0; k < pStaff->GetMeasureCount(); ++k) {
                for (const auto& pChunk : pStaff->GetMeasure(k)->GetChunks())
                    text += " " + std::to_string(pChunk->GetTag()) + "@" + std::to_string(pChunk->GetPosition());
            }
            text += "\n";
        }
        for (const CStemChunk* pStem : targetNotes.stems)
            text += " beam " + std::to_string(pStem->GetBeam() != nullptr) + " tremolo "
                    + std::to_string(pStem->HasTremolo());
        return text;
    }

    CPasteAssociationsMap map;
    PasteNotes sourceNotes;
    PasteNotes targetNotes;
};

// Every kind of spanner in the passage pastes as a copy of its kind between
// the pasted counterparts of its ends, with its values; undo leaves the
// target as it was.
TEST_F(StaffPasteTest, EachSpannerKindPastesWithItsEndsAndValues)
{
    CMeasure* m0 = source.Measure(0, 0);
    CMeasure* m1 = source.Measure(0, 1);
    const std::vector<CStemChunk*>& stems = sourceNotes.stems;
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, source.Staff(0));
    pBeam->AddStem(stems[0]);
    pBeam->AddStem(stems[1]);
    pBeam->SetLeftPosition(0x08801200);
    pBeam->SetRightPosition(0x08801480);
    auto* pGlissando = static_cast<CGlissChunkData*>(
        source.Staff(0)->AddSpanner(CreateLongChunkOfKind(TAG_GLISSANDO, source.counter.Next(), 0)));
    pGlissando->AddHead(sourceNotes.heads[2]);
    pGlissando->AddHead(sourceNotes.heads[3]);
    CLongTremoloChunkData* pTremolo = CreateTwoNoteTremolo(&sourceDirect, stems[4], stems[5]);
    COpLongChunkProperty::Change(nullptr, pTremolo, CLongTremoloChunkData::PROPERTY_STROKES, 3);
    CHairpinChunkData* pHairpin = CHairpinChunkData::Create(nullptr, m0, 0x0800, m0, 0x7000, 2);
    COpLongChunkBasePitchEx::Change(nullptr, pHairpin, 0x08801500);
    pHairpin->SetOpening(700);
    COpLongChunkVoice::Change(nullptr, pHairpin, 0);
    pHairpin->SetBeginPermill(1200);
    pHairpin->SetEndPermill(600);
    CCrescendoChunkData* pCrescendo = CCrescendoChunkData::Create(nullptr, m0, 0x2000, m1, 0x2000, 1);
    COpLongChunkBasePitchEx::Change(nullptr, pCrescendo, 0x08801100);
    COpLongChunkVoice::Change(nullptr, pCrescendo, 1);
    COpLongChunkUncommonName::Change(nullptr, pCrescendo, "poco cresc.");
    pCrescendo->SetBeginPermill(650);
    pCrescendo->SetEndPermill(1400);
    CAccelerandoChunkData* pRitardando = CAccelerandoChunkData::Create(nullptr, m0, 0x3000, m1, 0x6000, 9);
    COpLongChunkBasePitchEx::Change(nullptr, pRitardando, 0x08801200);
    pRitardando->SetBeginValue(90);
    pRitardando->SetEndValue(140);
    COpLongChunkUncommonName::Change(nullptr, pRitardando, "rall.");
    auto* pOttava = TagCast<CAll8ChunkData>(CreateSpannerWithMarkers(nullptr, TAG_OTTAVA, m0, 0x1000, m1, 0x5000, 6));
    COpLongChunkVoice::Change(nullptr, pOttava, 0);
    COpLongChunkBasePitchEx::Change(nullptr, pOttava, 0x08800300);
    CMeasure* pOssiaMeasure = source.Measure(1, 1);
    ASSERT_NE(COssiaChunkData::Create(nullptr, pOssiaMeasure, 0, pOssiaMeasure, COssiaChunkData::EDGE_END), nullptr);
    for (int s = 0; s < 2; ++s)
        source.Staff(s)->RefreshSpanners();
    tagVoiceInstrumentSettings voice = source.Staff(0)->GetVoiceSettings(1);
    voice.program = 40;
    voice.channel = 3;
    COpStaffVoiceSettings::Change(nullptr, source.Staff(0), 1, voice);

    const auto permill = [](const CLongChunkData& spanner) {
        const auto& dynamics = static_cast<const CRelativeDynamicChunkData&>(spanner);
        return std::to_string(dynamics.GetBeginPermill()) + "-" + std::to_string(dynamics.GetEndPermill());
    };
    const auto common = [](const CLongChunkData& spanner) {
        return "voice " + std::to_string(spanner.GetVoice()) + " base " + std::to_string(spanner.GetBasePitch())
               + " text " + spanner.GetUncommonName().GetString();
    };
    const struct Case {
        LONG tag;
        int nStaff;
        std::function<std::string(const CLongChunkData&)> values;
    } cases[] = {
        {TAG_BEAM, 0,
         [](const CLongChunkData& s) {
             const auto& beam = static_cast<const CBeamChunkData&>(s);
             return std::to_string(beam.GetLeftPosition()) + "-" + std::to_string(beam.GetRightPosition());
         }},
        {TAG_GLISSANDO, 0, [](const CLongChunkData&) { return std::string(); }},
        {TAG_TREMOLO, 0,
         [](const CLongChunkData& s) {
             return std::to_string(s.GetProperty(CLongTremoloChunkData::PROPERTY_STROKES));
         }},
        {TAG_HAIRPIN, 0,
         [&](const CLongChunkData& s) {
             return common(s) + " opening " + std::to_string(s.GetProperty0()) + " " + permill(s);
         }},
        {TAG_CRESCENDO, 0, [&](const CLongChunkData& s) { return common(s) + " " + permill(s); }},
        {TAG_ACCELERANDO, 0,
         [&](const CLongChunkData& s) {
             const auto& line = static_cast<const CAccelerandoChunkData&>(s);
             return common(s) + " " + std::to_string(line.GetBeginValue()) + "-" + std::to_string(line.GetEndValue());
         }},
        // An ottava's copy keeps the height of a new line.
        {TAG_OTTAVA, 0, [](const CLongChunkData& s) { return "voice " + std::to_string(s.GetVoice()); }},
        {TAG_OSSIA, 1, [](const CLongChunkData&) { return std::string(); }},
    };
    const std::string strBefore = TargetContent();

    FillPasteMap();
    manager.BeginOperation(IDS_PASTE);
    for (int s = 0; s < 2; ++s)
        source.Staff(s)->CopyInto(target.Staff(s), &manager, &map, nullptr, nullptr, 1, 0, TRUE);
    manager.EndOperation();

    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag));
        const auto find = [&c](const CStaff* pStaff) -> const CLongChunkData* {
            for (const auto& pSpanner : pStaff->GetSpanners()) {
                if (pSpanner->GetTag() == c.tag)
                    return pSpanner.get();
            }
            return nullptr;
        };
        const CLongChunkData* pOriginal = find(source.Staff(c.nStaff));
        const CLongChunkData* pPasted = find(target.Staff(c.nStaff));
        ASSERT_NE(pOriginal, nullptr);
        ASSERT_NE(pPasted, nullptr);
        EXPECT_EQ(PastedSpannerText(*pPasted, 0), PastedSpannerText(*pOriginal, MEASURE_POSITION_END));
        EXPECT_EQ(c.values(*pPasted), c.values(*pOriginal));
        // The copy is shown where it lies.
        EXPECT_NE(pPasted->GetFirstView(), nullptr);
    }
    EXPECT_EQ(target.Staff(0)->GetSpanners().size(), 7u);
    const CLongChunkData* pPastedOttava = nullptr;
    for (const auto& pSpanner : target.Staff(0)->GetSpanners())
        pPastedOttava = pSpanner->GetTag() == TAG_OTTAVA ? pSpanner.get() : pPastedOttava;
    EXPECT_EQ(pPastedOttava->GetBasePitch(), CAll8ChunkData::DEFAULT_HEIGHT_BASSA);
    // The notes under the copies sound with them.
    EXPECT_EQ(targetNotes.stems[0]->GetBeam(), target.Staff(0)->GetSpanners().front().get());
    EXPECT_TRUE(targetNotes.stems[4]->HasTremolo());
    EXPECT_EQ(target.Staff(0)->GetVoiceSettings(1).program, 40);
    EXPECT_EQ(target.Staff(0)->GetVoiceSettings(1).channel, 3);
    EXPECT_EQ(map.Find(source.Staff(1)->GetObjectId()), target.Staff(1));

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(TargetContent(), strBefore);
}

// A spanner whose ends did not all come along is not pasted: it would be
// left incomplete.
TEST_F(StaffPasteTest, AnAnchoredSpannerWithAnEndLeftBehindIsNotPasted)
{
    const std::vector<CStemChunk*>& stems = sourceNotes.stems;
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, source.Staff(0));
    pBeam->AddStem(stems[0]);
    pBeam->AddStem(stems[1]);
    auto* pGlissando = static_cast<CGlissChunkData*>(
        source.Staff(0)->AddSpanner(CreateLongChunkOfKind(TAG_GLISSANDO, source.counter.Next(), 0)));
    pGlissando->AddHead(sourceNotes.heads[2]);
    pGlissando->AddHead(sourceNotes.heads[3]);
    CLongTremoloChunkData* pTremolo = CreateTwoNoteTremolo(&sourceDirect, stems[4], stems[5]);
    // Only the first end of each went into the target.
    map.Associate(stems[0]->GetObjectId(), targetNotes.stems[0]);
    map.Associate(stems[4]->GetObjectId(), targetNotes.stems[4]);
    map.Associate(sourceNotes.heads[2]->GetObjectId(), targetNotes.heads[2]);
    // A stem's counterpart that is no stem does not count either.
    map.Associate(stems[5]->GetObjectId(), targetNotes.heads[5]);
    manager.BeginOperation(IDS_PASTE);
    for (CLongChunkData* pSpanner : {static_cast<CLongChunkData*>(pBeam), static_cast<CLongChunkData*>(pGlissando),
                                     static_cast<CLongChunkData*>(pTremolo)}) {
        SCOPED_TRACE(std::to_string(pSpanner->GetTag()));
        EXPECT_EQ(pSpanner->PasteInto(target.Staff(0), &manager, &map, 0, 0), nullptr);
    }
    manager.EndOperation();
    EXPECT_TRUE(target.Staff(0)->GetSpanners().empty());
    EXPECT_EQ(targetNotes.stems[0]->GetBeam(), nullptr);
    EXPECT_FALSE(targetNotes.stems[4]->HasTremolo());
}

// The pasted beam keeps its shape, moved with its notes.
TEST_F(StaffPasteTest, APastedBeamMovesWithItsNotes)
{
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, source.Staff(0));
    pBeam->AddStem(sourceNotes.stems[0]);
    pBeam->AddStem(sourceNotes.stems[1]);
    pBeam->SetLeftPosition(0x08801200);
    pBeam->SetRightPosition(0x08801480);
    // Two target notes a third (two steps) higher than the source's.
    CVerticalEventChunk* pFirst = PlaceEvent(target.Measure(0, 0), 0x1000, 90, {EIGHTH});
    CVerticalEventChunk* pSecond = PlaceEvent(target.Measure(0, 0), 0x2000, 91, {EIGHTH});
    AddHead(pFirst, 0, 9000, STAFF_STEP_BOTTOM_LINE + 6);
    AddHead(pSecond, 0, 9001, STAFF_STEP_BOTTOM_LINE + 8);
    map.Associate(sourceNotes.stems[0]->GetObjectId(), pFirst->GetVoiceChunk(0));
    map.Associate(sourceNotes.stems[1]->GetObjectId(), pSecond->GetVoiceChunk(0));

    manager.BeginOperation(IDS_PASTE);
    auto* pPasted = TagCast<CBeamChunkData>(pBeam->PasteInto(target.Staff(0), &manager, &map, 0, 0));
    manager.EndOperation();
    ASSERT_NE(pPasted, nullptr);
    EXPECT_EQ(pPasted->GetStems(), (std::vector<CDurationChunk*>{pFirst->GetVoiceChunk(0), pSecond->GetVoiceChunk(0)}));
    EXPECT_EQ(pPasted->GetLeftPosition(), 0x08801400);
    EXPECT_EQ(pPasted->GetRightPosition(), 0x08801680);
}

// Whole bars of a staff pasted into a part: the bars the part lacks are
// made with the source's layout, barlines and time signatures come along,
// the staff takes the source's flags and name, and one undo takes all back.
TEST(StaffCopyInto, WholeBarsBringTheirSystemsBarlinesAndTimeSignatures)
{
    const struct Case {
        const char* lpszName;
        BYTE bWholeFirstStaff;
        int nKeptSystemWidth;
    } cases[] = {
        {"a bar that is there keeps its width", 0, 1000},
        {"whole staves bring the width to every bar", 1, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        TestGrid source(0, 0);
        TestGrid target(0, 0);
        scoretest::BuildGrid(source.manager, 1, 2);
        scoretest::BuildGrid(target.manager, 1, 2);
        source.System(0)->SetWidthRecorded(nullptr, 3000);
        source.System(1)->SetWidthRecorded(nullptr, 4000);
        source.System(0)->SetLayoutParamRecorded(nullptr, CSystem::paramVerticalGap, 500);
        source.System(1)->SetLayoutParamRecorded(nullptr, CSystem::paramLeftIndent, 250);
        source.System(0)->GetRightBarline()->SetParam(nullptr, CBarlineChunk::paramKind, CBarlineChunk::kindDouble);
        InsertTimeSignatureDirectly(source.System(1), 900)->SetMeter(3, 4, FALSE);
        source.Staff(0)->SetNameText("Flute");
        source.Staff(0)->SetBracketing(nullptr, 0x11);
        CHairpinChunkData::Create(nullptr, source.Measure(0, 0), 0x1000, source.Measure(0, 1), 0x2000, 1);
        undotest::TestDocument document{&target};
        COperationHistory history{&document};
        COperationManager manager{&document, &history, &target.counter};
        CPasteAssociationsMap map;
        CPasteOptions options;
        options.bWholeStaff = c.bWholeFirstStaff;
        options.bFirstStaff = c.bWholeFirstStaff;
        CProgressInterface progress(CProgressInterface::Task{});
        progress.BeginSubRange(2);
        const std::string strBefore = scoretest::Snapshot(target.manager);

        manager.BeginOperation(IDS_PASTE);
        source.Staff(0)->CopyInto(target.Staff(0), &manager, &map, &options, &progress, 1, 0, FALSE);
        manager.EndOperation();
        ASSERT_EQ(target.manager.GetSystemCount(), 3);
        EXPECT_TRUE(scoretest::GridHolds(target.manager));
        EXPECT_EQ(target.System(1)->GetWidth(), c.nKeptSystemWidth);
        EXPECT_EQ(target.System(1)->GetLayoutParam(CSystem::paramVerticalGap), 500);
        EXPECT_EQ(target.System(2)->GetWidth(), 4000);
        EXPECT_EQ(target.System(2)->GetLayoutParam(CSystem::paramLeftIndent), 250);
        EXPECT_EQ(target.System(1)->GetRightBarline()->GetKind(), CBarlineChunk::kindDouble);
        ASSERT_TRUE(target.System(2)->StartsTimeSignature());
        EXPECT_EQ(target.System(2)->GetTimeSignature()->GetNumerator(), 3);
        EXPECT_FALSE(target.System(1)->StartsTimeSignature());
        EXPECT_EQ(target.Staff(0)->GetOwnName(), CString("Flute"));
        EXPECT_EQ(target.Staff(0)->GetFlags(), 0x11);
        ASSERT_EQ(target.Staff(0)->GetSpanners().size(), 1u);
        const CLongChunkData* pHairpin = target.Staff(0)->GetSpanners().front().get();
        EXPECT_EQ(pHairpin->GetBeginMarker()->GetMeasure(), target.Measure(0, 1));
        EXPECT_EQ(pHairpin->GetEndMarker()->GetMeasure(), target.Measure(0, 2));
        EXPECT_EQ(pHairpin->GetEndMarker()->GetPosition(), 0x2000);
        EXPECT_EQ(map.Find(source.Staff(0)->GetObjectId()), target.Staff(0));
        EXPECT_DOUBLE_EQ(progress.GetPosition(), 1.0);

        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(scoretest::Snapshot(target.manager), strBefore);
        EXPECT_TRUE(target.Staff(0)->GetSpanners().empty());
    }
}

// Into a part without bars the first one is made, with the source's width.
TEST(StaffCopyInto, APartWithoutBarsGetsItsFirstOne)
{
    TestGrid source(0, 0);
    TestGrid target(0, 0);
    scoretest::BuildGrid(source.manager, 1, 1);
    scoretest::BuildGrid(target.manager, 1, 0);
    source.System(0)->SetWidthRecorded(nullptr, 2500);
    COperationManager direct{nullptr, nullptr, &target.counter};
    CPasteAssociationsMap map;
    // An index before the part's start pastes at its start.
    source.Staff(0)->CopyInto(target.Staff(0), &direct, &map, nullptr, nullptr, -3, 0, FALSE);
    ASSERT_EQ(target.manager.GetSystemCount(), 1);
    EXPECT_TRUE(scoretest::GridHolds(target.manager));
    EXPECT_EQ(target.System(0)->GetWidth(), 2500);
}

// Spanners are rebuilt; those left incomplete go, in the caller's step.
TEST_F(StaffPasteTest, RepairDeletesTheSpannersLeftIncomplete)
{
    auto* pGlissando = static_cast<CGlissChunkData*>(
        target.Staff(0)->AddSpanner(CreateLongChunkOfKind(TAG_GLISSANDO, target.counter.Next(), 0)));
    pGlissando->AddHead(targetNotes.heads[2]);
    COperationManager direct{&targetDocument, nullptr, &target.counter};
    auto* pTremolo = CreateTwoNoteTremolo(&direct, targetNotes.stems[4], targetNotes.stems[5]);
    ASSERT_NE(pTremolo, nullptr);
    const int nGlissandoId = pGlissando->GetObjectId();

    manager.BeginOperation(IDS_DELETE_SYMBOL);
    target.Staff(0)->RepairSpanners(&manager);
    manager.EndOperation();
    EXPECT_EQ(target.Staff(0)->FindSpannerById(nGlissandoId), nullptr);
    EXPECT_EQ(target.Staff(0)->GetSpanners().size(), 1u);
    EXPECT_NE(pTremolo->GetFirstView(), nullptr);

    ASSERT_EQ(history.Undo(), 1);
    const auto* pRestored = TagCast<CGlissChunkData>(target.Staff(0)->FindSpannerById(nGlissandoId));
    ASSERT_NE(pRestored, nullptr);
    EXPECT_EQ(pRestored->GetFirstHead(), targetNotes.heads[2]);
}

// Spanners whose markers went to the other staff follow them; one whose
// markers now lie in two staves goes.
TEST_F(StaffPasteTest, SpannerMarkersMovedToAnotherStaffTakeTheirSpannersAlong)
{
    CLongChunkData* pWhole =
        CreateSpannerWithMarkers(nullptr, TAG_TRILL, target.Measure(0, 0), 0x1000, target.Measure(0, 1), 0x2000);
    CLongChunkData* pSplit =
        CreateSpannerWithMarkers(nullptr, TAG_TRILL, target.Measure(0, 1), 0x3000, target.Measure(0, 2), 0x1000);
    CLongChunkData* pStays =
        CreateSpannerWithMarkers(nullptr, TAG_TRILL, target.Measure(0, 2), 0x3000, target.Measure(0, 2), 0x4000);
    ASSERT_NE(pWhole, nullptr);
    const int nSplitId = pSplit->GetObjectId();
    for (CLongChunkEnd* pMarker : {pWhole->GetBeginMarker(), pWhole->GetEndMarker(), pSplit->GetEndMarker()})
        RecordOrApply(nullptr, std::make_unique<COpMeasureChunkChangeMeasure>(
                                   pMarker, target.Measure(1, pMarker->GetMeasure()->GetIndexInStaff())));

    target.Staff(0)->RecreateSpannerMarkers(nullptr);
    ASSERT_EQ(target.Staff(0)->GetSpanners().size(), 1u);
    EXPECT_EQ(target.Staff(0)->GetSpanners().front().get(), pStays);
    EXPECT_EQ(target.Staff(0)->FindSpannerById(nSplitId), nullptr);
    ASSERT_EQ(target.Staff(1)->GetSpanners().size(), 1u);
    const CLongChunkData* pRemade = target.Staff(1)->GetSpanners().front().get();
    EXPECT_EQ(pRemade->GetTag(), TAG_TRILL);
    EXPECT_EQ(pRemade->GetBeginMarker()->GetMeasure(), target.Measure(1, 0));
    EXPECT_EQ(pRemade->GetEndMarker()->GetPosition(), 0x2000);
}

// The clipboard takes a staff apart: its spanners, its measures with their
// content, then the staff itself go into the garbage, and the part keeps a
// whole grid without it.
TEST_F(StaffPasteTest, DismantlingAStaffEmptiesItAndTheOwnerDropsIt)
{
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, target.Staff(0));
    pBeam->AddStem(targetNotes.stems[0]);
    pBeam->AddStem(targetNotes.stems[1]);
    CLongChunkData* pTrill =
        CreateSpannerWithMarkers(nullptr, TAG_TRILL, target.Measure(0, 0), 0x1000, target.Measure(0, 2), 0x2000);
    pTrill->RebuildViews();
    CStaff* pStaff = target.Staff(0);
    CMeasure* pMeasure = target.Measure(0, 1);
    CScoreObjectList garbage;

    // Only an empty staff goes on request.
    EXPECT_FALSE(pStaff->DismantleIfEmpty(&garbage));
    EXPECT_TRUE(garbage.empty());
    ASSERT_EQ(target.manager.GetStaffCount(), 2);

    pStaff->Dismantle(&garbage);
    ASSERT_EQ(target.manager.GetStaffCount(), 1);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(target.System(k)->GetMeasureCount(), 1);
        EXPECT_EQ(target.System(k)->GetMeasure(0), target.Staff(0)->GetMeasure(k));
    }
    ASSERT_FALSE(garbage.empty());
    EXPECT_EQ(garbage.back(), static_cast<CScoreObject*>(pStaff));
    for (const CScoreObject* pGone : {static_cast<CScoreObject*>(pBeam), static_cast<CScoreObject*>(pTrill),
                                      static_cast<CScoreObject*>(pMeasure)})
        EXPECT_NE(std::find(garbage.begin(), garbage.end(), pGone), garbage.end());

    // The ossia staff, now alone, holds nothing and goes on request.
    CStaff* pOssia = target.Staff(0);
    EXPECT_TRUE(pOssia->DismantleIfEmpty(nullptr));
    EXPECT_EQ(target.manager.GetStaffCount(), 0);
}

// What a voice chunk shows and plays: kind, value, voice number and, for a
// chord, its direction, marks and heads (place, accidental, key, velocity).
std::string VoiceText(const CDurationChunk& chunk)
{
    std::string text = std::to_string(chunk.GetTag()) + " nv" + std::to_string(chunk.GetNoteValue()) + " d"
                       + std::to_string(chunk.GetDots()) + " v" + std::to_string(chunk.GetVoiceNumber()) + " f"
                       + std::to_string(chunk.GetFermata()) + (chunk.IsHidden() ? " hidden" : "");
    if (const auto* pRest = TagCast<CRestChunk>(&chunk))
        return text + " at " + std::to_string(pRest->GetPosition());
    const auto* pStem = TagCast<CStemChunk>(&chunk);
    if (pStem == nullptr)
        return text;
    text += pStem->IsStemDown() ? " down" : " up";
    for (const BYTE nMark : pStem->GetArticulations())
        text += "." + std::to_string(nMark);
    for (const CNoteChunk* pHead : pStem->GetHeads())
        text += " [" + std::to_string(pHead->GetPitchPosition()) + " a" + std::to_string(pHead->GetAccidental())
                + " k" + std::to_string(pHead->GetMidiKey(FALSE)) + " vel" + std::to_string(pHead->GetVelocity()) + "]";
    return text;
}

// The chunks of a staff in order, one line each: the place counted in
// positions from the staff's start (moved on by nShift), the kind, and for
// a vertical event its grace kind, arpeggio, syllables and voices slot by
// slot. Spanner views, which a layout makes again, are left out.
std::string PassageStaffText(const CStaff& staff, int nShift)
{
    std::string text;
    for (int k = 0; k < staff.GetMeasureCount(); ++k) {
        for (const auto& pChunk : staff.GetMeasure(k)->GetChunks()) {
            if (pChunk->IsIgnoredAsContent())
                continue;
            text += std::to_string(k * MEASURE_POSITION_END + pChunk->GetPosition() + nShift) + " "
                    + std::to_string(pChunk->GetTag());
            if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get())) {
                text += " grace " + std::to_string(pEvent->GetGraceKind());
                if (const CArpeggioChunk* pArpeggio = pEvent->GetArpeggio())
                    text += " arpeggio " + std::to_string(pArpeggio->GetTop()) + "-"
                            + std::to_string(pArpeggio->GetBottom());
                for (int nLine = 0; nLine < pEvent->GetLyricCount(); ++nLine)
                    text += " lyric " + std::string(pEvent->GetLyric(nLine).text.GetString());
                for (int nSlot = 0; nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
                    if (const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot))
                        text += " | " + std::to_string(nSlot) + ": " + VoiceText(*pVoice);
                }
            }
            text += "\n";
        }
    }
    return text;
}

// A passage of three bars of a staff and its ossia staff below holding
// chords, rests and a spanner of every kind, copied through a clone of its
// part and pasted into an empty five-bar target part.
class PassagePaste : public PasteGrids<3, 5> {
protected:
    PassagePaste()
    {
        // The system paste passes over hidden bars.
        for (TestGrid* pGrid : {&source, &target}) {
            for (int k = 0; k < pGrid->manager.GetSystemCount(); ++k) {
                for (int s = 0; s < 2; ++s)
                    pGrid->Measure(s, k)->SetShown(nullptr, TRUE);
            }
        }
        BuildNotes();
        BuildSpanners();
        for (int k = 0; k < 3; ++k)
            source.Measure(0, k)->ReorderVoices(&sourceDirect, FALSE, FALSE);
    }

    // A chord of the value with heads on the steps above the bottom line
    // (and a rest of the value in slot 1 when bRest) at the position.
    CStemChunk* Chord(int nSystem, int nPosition, int nValue, std::initializer_list<int> steps, BOOL bRest = FALSE)
    {
        CVerticalEventChunk* pEvent =
            PlaceEvent(source.Measure(0, nSystem), nPosition, m_nNextId++, {nValue, bRest ? -nValue : 0});
        for (const int nStep : steps)
            AddHead(pEvent, 0, 100 * pEvent->GetObjectId() + nStep + 20, STAFF_STEP_BOTTOM_LINE + nStep);
        return TagCast<CStemChunk>(pEvent->GetVoiceChunk(0));
    }

    void BuildNotes()
    {
        const int SIXTEENTH = EIGHTH + 1;
        stems = {
            // Bar 1: a chord over a rest with an arpeggio and a syllable,
            // two beamed eighths, a tied quarter.
            Chord(0, 0x1000, QUARTER, {0, 4}, TRUE), Chord(0, 0x3000, EIGHTH, {2}), Chord(0, 0x4000, EIGHTH, {3}),
            Chord(0, 0x6000, QUARTER, {5}),
            // Bar 2: the tie's end, a glissando, a trill, under the ottava.
            Chord(1, 0x1000, QUARTER, {5}), Chord(1, 0x3000, QUARTER, {1}), Chord(1, 0x5000, QUARTER, {6}),
            // Bar 3: halves under a tremolo, a triplet of sixteenths.
            Chord(2, 0x1000, HALF, {3}), Chord(2, 0x4000, HALF, {5}), Chord(2, 0x6000, SIXTEENTH, {2}),
            Chord(2, 0x6800, SIXTEENTH, {4}), Chord(2, 0x7000, SIXTEENTH, {2}),
        };
        // A hidden rest standing alone in bar 2.
        PlaceEvent(source.Measure(0, 1), 0x7000, m_nNextId++, {-QUARTER})
            ->GetVoiceChunk(0)
            ->ChangeHidden(nullptr, TRUE);
        CVerticalEventChunk* pFirst = stems[0]->GetVerticalEvent();
        pFirst->StoreLyric(tagLyric(CString("la"), '-', 0), 0);
        pFirst->AdoptArpeggio(std::make_unique<CArpeggioChunk>(m_nNextId++, 1));
        pFirst->GetArpeggio()->SetRange(0x88006, 0x88000);
        stems[0]->GetFirstHead()->SetAccidentalDirect(CNoteChunk::accSharp);
        stems[0]->GetLastHead()->SetVelocity(nullptr, 101);
        stems[2]->SetArticulation(nullptr, CStemChunk::typeStaccato, TRUE);
        stems[6]->SetDots(nullptr, 1, FALSE);
        stems[6]->ChangeFermata(nullptr, 1);
    }

    void BuildSpanners()
    {
        CMeasure* m0 = source.Measure(0, 0);
        CMeasure* m1 = source.Measure(0, 1);
        CMeasure* m2 = source.Measure(0, 2);
        CSlurChunkData* pSlur = CreateSlur(nullptr, m0, 0x0FFF, m1, 0x1001);
        pSlur->SetDirection(nullptr, TRUE);
        ASSERT_NE(stems[3]->GetFirstHead()->TieTo(nullptr, stems[4]->GetFirstHead(), FALSE, TRUE), nullptr);
        CTupletChunkData* pTuplet = CreateTuplet(nullptr, m2, 0x5FFF, m2, 0x7001);
        pTuplet->SetRatio(3, 2, "3");
        auto* pTrill = TagCast<CTrillChunkData>(CreateSpannerWithMarkers(nullptr, TAG_TRILL, m1, 0x4FFF, m1, 0x5001));
        COpLongChunkVoice::Change(nullptr, pTrill, 0);
        CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, source.Staff(0));
        pBeam->AddStem(stems[1]);
        pBeam->AddStem(stems[2]);
        CHairpinChunkData* pHairpin = CHairpinChunkData::Create(nullptr, m0, 0x0800, m0, 0x7000, 2);
        pHairpin->SetBeginPermill(1200);
        CCrescendoChunkData* pCrescendo = CCrescendoChunkData::Create(nullptr, m0, 0x2000, m1, 0x2000, 1);
        COpLongChunkUncommonName::Change(nullptr, pCrescendo, "poco cresc.");
        CAccelerandoChunkData* pAccelerando = CAccelerandoChunkData::Create(nullptr, m1, 0x3000, m2, 0x6000, 9);
        pAccelerando->SetEndValue(140);
        ASSERT_NE(CreateSpannerWithMarkers(nullptr, TAG_OTTAVA, m1, 0x0800, m2, 0x0800, CAll8ChunkData::KIND_ALTA),
                  nullptr);
        auto* pGlissando = static_cast<CGlissChunkData*>(
            source.Staff(0)->AddSpanner(CreateLongChunkOfKind(TAG_GLISSANDO, source.counter.Next(), 0)));
        pGlissando->AddHead(stems[5]->GetFirstHead());
        pGlissando->AddHead(stems[6]->GetFirstHead());
        CLongTremoloChunkData* pTremolo = CreateTwoNoteTremolo(&sourceDirect, stems[7], stems[8]);
        COpLongChunkProperty::Change(nullptr, pTremolo, CLongTremoloChunkData::PROPERTY_STROKES, 2);
        ASSERT_NE(COssiaChunkData::Create(nullptr, source.Measure(1, 1), 0, source.Measure(1, 1),
                                          COssiaChunkData::EDGE_END),
                  nullptr);
        for (int s = 0; s < 2; ++s) {
            source.Staff(s)->RefreshSpanners();
            source.Staff(s)->UpdateSpannerAnchors();
        }
    }

    // The kind's values that a paste carries over.
    static std::string SpannerValues(const CLongChunkData& spanner)
    {
        const auto dynamics = [](const CLongChunkData& s) {
            const auto& line = static_cast<const CRelativeDynamicChunkData&>(s);
            return std::to_string(line.GetBeginPermill()) + "-" + std::to_string(line.GetEndPermill()) + " "
                   + line.GetUncommonName().GetString();
        };
        switch (spanner.GetTag()) {
        case TAG_SLUR:
            return std::to_string(static_cast<const CSlurChunkData&>(spanner).IsCurveBelow());
        case TAG_TIE:
            return std::to_string(spanner.GetProperty(CTieChunkData::PROPERTY_BELOW));
        case TAG_TUPLET: {
            const auto& tuplet = static_cast<const CTupletChunkData&>(spanner);
            return std::to_string(tuplet.GetActual()) + ":" + std::to_string(tuplet.GetNormal());
        }
        case TAG_TRILL:
            return std::to_string(spanner.GetVoice()) + " "
                   + std::to_string(static_cast<const CTrillChunkData&>(spanner).GetPermutationLevel());
        case TAG_BEAM: {
            const auto& beam = static_cast<const CBeamChunkData&>(spanner);
            return std::to_string(beam.GetLeftPosition()) + "-" + std::to_string(beam.GetRightPosition());
        }
        case TAG_HAIRPIN:
        case TAG_CRESCENDO:
            return dynamics(spanner);
        case TAG_ACCELERANDO: {
            const auto& line = static_cast<const CAccelerandoChunkData&>(spanner);
            return std::to_string(line.GetBeginValue()) + "-" + std::to_string(line.GetEndValue());
        }
        case TAG_OTTAVA:
            return std::to_string(spanner.GetVoice());
        case TAG_TREMOLO:
            return std::to_string(spanner.GetProperty(CLongTremoloChunkData::PROPERTY_STROKES));
        case TAG_GLISSANDO:
        case TAG_OSSIA:
            return std::string();
        default:
            return "a kind the passage lacks";
        }
    }

    // The target holds the passage moved on by nShift positions: every
    // chunk, and every spanner between the copies of its ends with its
    // values.
    void ExpectPassageAt(int nShift) const
    {
        std::set<LONG> kinds;
        for (int s = 0; s < 2; ++s) {
            SCOPED_TRACE("staff " + std::to_string(s));
            EXPECT_EQ(PassageStaffText(*target.Staff(s), 0), PassageStaffText(*source.Staff(s), nShift));
            const auto& originals = source.Staff(s)->GetSpanners();
            const auto& pasted = target.Staff(s)->GetSpanners();
            ASSERT_EQ(pasted.size(), originals.size());
            for (size_t i = 0; i < originals.size(); ++i) {
                SCOPED_TRACE(std::to_string(originals[i]->GetTag()));
                kinds.insert(originals[i]->GetTag());
                EXPECT_EQ(PastedSpannerText(*pasted[i], 0), PastedSpannerText(*originals[i], nShift));
                EXPECT_EQ(SpannerValues(*pasted[i]), SpannerValues(*originals[i]));
            }
        }
        EXPECT_EQ(kinds, (std::set<LONG>{TAG_SLUR, TAG_TIE, TAG_TUPLET, TAG_TRILL, TAG_BEAM, TAG_HAIRPIN, TAG_CRESCENDO,
                                         TAG_ACCELERANDO, TAG_OTTAVA, TAG_GLISSANDO, TAG_TREMOLO, TAG_OSSIA}));
    }

    // Every bar of the target, and the spanners of its staves.
    std::string TargetContent() const
    {
        std::string text = scoretest::Snapshot(target.manager);
        for (int s = 0; s < 2; ++s) {
            for (int k = 0; k < target.manager.GetSystemCount(); ++k)
                text += scoretest::MeasureRecords(*target.Measure(s, k));
            for (const auto& pSpanner : target.Staff(s)->GetSpanners())
                text += " " + PastedSpannerText(*pSpanner, 0);
        }
        return text;
    }

    std::vector<CStemChunk*> stems;
    // Ids apart from those of the grids' staves, systems and measures and
    // of the spanners made from their counters: the stream holds one
    // object per id.
    int m_nNextId = 300;
};

// Bars pasted at a barline, merged or at a position, bring the passage
// back bar for bar with every event, voice and head, and every spanner lies
// between the copies of its ends with its values. One undo leaves the
// target as it was.
TEST_F(PassagePaste, PastedBarsBringBackEverySymbolAndUndoTakesThemAway)
{
    std::unique_ptr<CPart> pClipboard = source.part.Clone(nullptr);
    ASSERT_NE(pClipboard, nullptr);
    ASSERT_EQ(pClipboard->GetSystemManager()->GetSystemCount(), 3);
    const std::string strBefore = TargetContent();
    const struct Case {
        const char* pszName;
        BYTE bAtBarline;
    } cases[] = {{"at a barline", 1}, {"at a position", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CPasteAssociationsMap map;
        CPasteOptions options;
        options.bAtBarline = c.bAtBarline;
        manager.BeginOperation(IDS_PASTE);
        pClipboard->GetSystemManager()->CopyInto(&target.manager, 1, &manager, &map, options);
        manager.EndOperation();
        ASSERT_EQ(target.manager.GetSystemCount(), 5);
        ExpectPassageAt(MEASURE_POSITION_END);

        ASSERT_EQ(history.Undo(), 1);
        EXPECT_EQ(TargetContent(), strBefore);
    }
}

// Pasted inside a bar, the passage keeps its rhythm across the target's
// barlines: each bar goes in at its offset, then the spanners follow.
TEST_F(PassagePaste, APassagePastedInsideABarKeepsItsRhythmAcrossTheBarlines)
{
    std::unique_ptr<CPart> pClipboard = source.part.Clone(nullptr);
    ASSERT_NE(pClipboard, nullptr);
    const CSystemManager& copied = *pClipboard->GetSystemManager();
    const std::string strBefore = TargetContent();
    const int nOffset = 0x2000;
    CPasteAssociationsMap map;
    CPasteOptions options;

    manager.BeginOperation(IDS_PASTE);
    for (int s = 0; s < 2; ++s) {
        for (int k = 0; k < copied.GetSystemCount(); ++k)
            copied.GetStaff(s)->GetMeasure(k)->PasteInto(target.Measure(s, 1), &manager, &map, &options,
                                                         nOffset + k * MEASURE_POSITION_END);
        copied.GetStaff(s)->CopyInto(target.Staff(s), &manager, &map, nullptr, nullptr, 1, nOffset, TRUE);
    }
    manager.EndOperation();
    ExpectPassageAt(MEASURE_POSITION_END + nOffset);

    ASSERT_EQ(history.Undo(), 1);
    EXPECT_EQ(TargetContent(), strBefore);
}

} // namespace
} // namespace tv
