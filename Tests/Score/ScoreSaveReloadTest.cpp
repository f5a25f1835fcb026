// A document that loads without a message saves into a file that loads
// again, to the same model.

#include "../IO/ZuzDamage.h"
#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "../IO/ZuzTestBytes.h"
#include "IO/ZuzWriter.h"
#include "Score/AccelerandoChunk.h"
#include "Score/All8Chunk.h"
#include "Score/BeamChunk.h"
#include "Score/DynaSymbolChunk.h"
#include "Score/GlissChunk.h"
#include "Score/LongTremoloChunk.h"
#include "Score/MidiChunk.h"
#include "Score/PedalChunk.h"
#include "Score/RelativeDynamicChunk.h"
#include "Score/TempoMarkChunk.h"
#include "Score/TextChunk.h"
#include "Score/LongPedalChunk.h"
#include "Score/Measure.h"
#include "Score/NoteChunk.h"
#include "Score/OssiaChunk.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/StemChunk.h"
#include "Score/System.h"
#include "Score/StaffPositionWord.h"
#include "Score/SystemManager.h"
#include "Score/TieChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"
#include "../Undo/UndoTestModel.h"
#include "Resources/ResourceIds.h"
#include "Score/SlurChunk.h"
#include "GridTestSupport.h"
#include "ScoreTestModel.h"
#include "Undo/SpannerOperations.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::FirstBarDocument;
using SaveReload = scoretest::LoadTest;

// Reads a whole document as opening a file does, without the progress
// dialog; FALSE with the reason for a file the load refuses.
BOOL LoadDocument(const ZuzBytes& bytes, FirstBarDocument& document, CScore& score, std::string& strWhy)
{
    // The reader is put back to its first byte before the header is read, whatever position
    // ReaderOver leaves it at.
    CZuzReader reader = ReaderOver(bytes);
    reader.SetPosition(0);
    // The magic and version mean something only once ReadHeader has succeeded, so it is tested
    // first and the rest is skipped when it fails. Either magic passes, and versions from 512 up
    // to and including ZUZ_CURRENT_VERSION.
    if (!reader.ReadHeader() || (reader.GetMagic() != ZUZ_MAGIC && reader.GetMagic() != ZUZ_MAGIC_EMNF)
        || reader.GetVersion() > ZUZ_CURRENT_VERSION || reader.GetVersion() < 512) {
        strWhy = "header";
        return FALSE;
    }
    // The score is given the document's address before it reads. Callers declare the document
    // ahead of the score, so the score is destroyed first.
    score.SetDocument(&document);
    if (score.ReadZuz(nullptr, reader))
        return TRUE;
    // The reason is written only on a refusal; after a successful load strWhy still holds what the
    // caller had in it.
    strWhy = reader.GetFailure().Describe();
    return FALSE;
}

// Writes the score into memory and returns the bytes. A failed write marks the test as failed but
// still returns what was written, because gtest's ASSERT macros cannot be used in a function that
// returns a value.
ZuzBytes Saved(const CScore& score)
{
    CZuzWriter writer("");
    EXPECT_TRUE(score.Write(writer, FALSE));
    return Written(writer);
}

// A part of one staff and two systems in the score of the document.
CSystemManager& AddGridPart(CScore& score, FirstBarDocument& document)
{
    score.SetDocument(&document);
    auto pPart = std::make_unique<CPart>(0);
    // The part is initialised with the score's own id counter before the grid is built in it, and
    // joins the score only when it is complete.
    pPart->InitEmpty(&score, &score.GetObjectIdCounter());
    BuildGrid(*pPart->GetSystemManager(), 1, 2);
    score.AddPart(std::move(pPart));
    // The move has emptied pPart, so the manager is reached through the score, which now owns the
    // part. Index 0 is this part only if the score had none before, so call this once on a fresh
    // score. The reference is good for as long as the score keeps the part.
    return *score.GetPart(0)->GetSystemManager();
}

// Saves the loaded score, loads the save and saves that again twice. The
// first save takes the ids of the damaged file, later ones the ids of a
// save, so the last two must be byte for byte the same, and the first as
// long.
void ExpectSaveReloads(const CScore& loaded)
{
    // The chain is: loaded is saved as first, first loads as second, second is saved as again,
    // again loads as third, and the save of third is compared with again. A failed ASSERT here
    // leaves only this helper, so a caller that must stop has to ask HasFailure.
    const ZuzBytes first = Saved(loaded);
    FirstBarDocument secondDocument(1);
    CScore second;
    std::string strWhy;
    ASSERT_TRUE(LoadDocument(first, secondDocument, second, strWhy)) << strWhy;
    const ZuzBytes again = Saved(second);
    FirstBarDocument thirdDocument(1);
    CScore third;
    ASSERT_TRUE(LoadDocument(again, thirdDocument, third, strWhy)) << strWhy;
    EXPECT_EQ(Saved(third), again);
    EXPECT_EQ(again.size(), first.size());
}

// A staff whose damaged list names the first system's measure in a slot no
// system has, and nothing in its own: the staff holds one measure per
// system, each once.
TEST_F(SaveReload, AStaffListNamingAMeasureTwiceLoadsAsTheSystemsHoldIt)
{
    FirstBarDocument document(1);
    CScore score;
    CSystemManager& manager = AddGridPart(score, document);
    CStaff& staff = *manager.GetStaff(0);
    CMeasure* pFirst = manager.GetSystem(0)->GetMeasure(0);
    // Two systems account for slots 0 and 1, so slot 2 is the first that no system stands behind.
    // Slot 1 is left as the grid made it.
    staff.SetMeasureAt(0, nullptr);
    staff.SetMeasureAt(2, pFirst);

    FirstBarDocument readDocument(1);
    CScore read;
    std::string strWhy;
    ASSERT_TRUE(LoadDocument(Saved(score), readDocument, read, strWhy)) << strWhy;
    const CSystemManager& readManager = *read.GetPart(0)->GetSystemManager();
    const CStaff& readStaff = *readManager.GetStaff(0);
    // The count is asserted before the loop so that both indices exist. Comparing pointers shows
    // that staff and system share one measure object, not two equal ones.
    ASSERT_EQ(readStaff.GetMeasureCount(), 2);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(readStaff.GetMeasure(k), readManager.GetSystem(k)->GetMeasure(0)) << k;
    ExpectSaveReloads(read);
}

// A beam over a barline comes back with its stems, line and views, and the
// save of the load is the same file; a spanner naming a staff the file
// lacks is dropped, not kept unwritable.
TEST_F(SaveReload, AStaffWithABeamSavesAndLoadsTheSame)
{
    FirstBarDocument document(1);
    CScore score;
    CSystemManager& manager = AddGridPart(score, document);
    CStaff& staff = *manager.GetStaff(0);
    // The null first argument stands where the slur test passes its recorder; here the model is
    // changed without opening an operation.
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, &staff);
    for (int k = 0; k < 2; ++k) {
        // Each system gets one eighth at the same position in its own measure, so the beam joining
        // the two stems has to cross from the first system to the second.
        CVerticalEventChunk* pEvent =
            scoretest::PlaceEvent(manager.GetSystem(k)->GetMeasure(0), 0x2000, 900 + k, {scoretest::EIGHTH});
        scoretest::AddHead(pEvent, 0, 950 + k, STAFF_STEP_BOTTOM_LINE + 3);
        pBeam->AddStem(pEvent->GetVoiceChunk(0));
    }
    // The position is set by hand, so the check after the load compares with a known value.
    pBeam->SetLeftPosition(0x8800C00);
    const ZuzBytes saved = Saved(score);

    FirstBarDocument readDocument(1);
    CScore read;
    std::string strWhy;
    ASSERT_TRUE(LoadDocument(saved, readDocument, read, strWhy)) << strWhy;
    const CStaff& readStaff = *read.GetPart(0)->GetSystemManager()->GetStaff(0);
    // The count is asserted before front() is used, which is undefined on an empty container.
    // TagCast gives null for a chunk of another type, hence the null check before the beam is
    // read.
    ASSERT_EQ(readStaff.GetSpanners().size(), 1u);
    const auto* pRead = TagCast<CBeamChunkData>(readStaff.GetSpanners().front().get());
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetStemCount(), 2);
    // One beam over two systems has two views, and the first stem must point at the first of them.
    EXPECT_EQ(pRead->GetViews().size(), 2u);
    EXPECT_EQ(pRead->GetLeftPosition(), 0x8800C00);
    EXPECT_EQ(pRead->GetFirstStem()->GetBeamView(), pRead->GetViews()[0]);
    // Only the length is compared with the save of the model built by hand. Byte equality is left
    // to ExpectSaveReloads, which compares two saves made from loads.
    EXPECT_EQ(Saved(read).size(), saved.size());
    ExpectSaveReloads(read);

    // The same beam naming another staff: nothing owns it, and the stems it
    // linked forget it.
    ZuzBytes orphan = saved;
    // The beam's record is found by its tag in the raw bytes, and the first match is taken. The
    // damage is done to a copy, so the good save stays as it was.
    const std::vector<BYTE> tag = {'b', 'e', 'a', '-'};
    const auto it = std::search(orphan.begin(), orphan.end(), tag.begin(), tag.end());
    ASSERT_NE(it, orphan.end());
    // Frame: tag, id, length; the staff id leads the body.
    const auto nStaffAt = static_cast<size_t>(it - orphan.begin()) + ZUZ_RECORD_FRAME_SIZE;
    // XOR with a value other than zero always changes the byte: 0x00 would become 0x55, for
    // instance. The id therefore no longer matches, while the record keeps its length and
    // everything after it stays in place.
    orphan[nStaffAt + 3] ^= 0x55;
    FirstBarDocument orphanDocument(1);
    CScore orphanScore;
    ASSERT_TRUE(LoadDocument(orphan, orphanDocument, orphanScore, strWhy)) << strWhy;
    const CSystemManager& orphanManager = *orphanScore.GetPart(0)->GetSystemManager();
    EXPECT_TRUE(orphanManager.GetStaff(0)->GetSpanners().empty());
    // The stems live in the measures and not in the beam, so they survive the dropped beam. A
    // pointer left in them would name an object that no longer exists.
    const CMeasure* pMeasure = orphanManager.GetSystem(0)->GetMeasure(0);
    const auto* pEvent = TagCast<CVerticalEventChunk>(pMeasure->GetChunks().front().get());
    ASSERT_NE(pEvent, nullptr);
    EXPECT_EQ(pEvent->GetVoiceChunk(0)->GetBeam(), nullptr);
    ExpectSaveReloads(orphanScore);
}

// Dynamics, tempo and text symbols come back with their values, and the
// loaded staff has its dynamics chained.
TEST_F(SaveReload, DynamicsTempoAndTextsSaveAndLoadWithTheirContext)
{
    FirstBarDocument document(1);
    CScore score;
    CSystemManager& manager = AddGridPart(score, document);
    CMeasure* pFirst = manager.GetSystem(0)->GetMeasure(0);
    CMeasure* pSecond = manager.GetSystem(1)->GetMeasure(0);
    // The dynamic stands at 0x1000, ahead of the first measure's event at 0x2000. The second
    // measure gets no dynamic symbol of its own, so whatever holds there has to come over the
    // barline.
    auto* pPiano = scoretest::Place<CDynaSymbolChunk>(pFirst, 0x1000, 900, CDynaSymbolChunk::codeP);
    pPiano->RecordVolume(nullptr, 57);
    scoretest::PlaceEvent(pFirst, 0x2000, 901, {scoretest::QUARTER});
    scoretest::PlaceEvent(pSecond, 0x1000, 902, {scoretest::QUARTER});
    auto* pMark = scoretest::Place<CTempoMarkChunk>(pSecond, 0x3000, 903);
    pMark->SetValues(4, 1, 72, 1);
    auto* pText = scoretest::Place<CTextChunk>(pSecond, 0x4000, 904);
    CChunkTextList lines(U"Trio", 3);
    lines.AddItem(U"da capo");
    pText->SetText(nullptr, lines);
    // The hairpin is created before the ritenuto, and the checks after the load rely on that
    // order: the hairpin is expected at the front of the staff's spanners and the ritenuto at the
    // back.
    CHairpinChunkData* pHairpin = CHairpinChunkData::Create(nullptr, pFirst, 0x1800, pSecond, 0x2000, 2);
    ASSERT_NE(pHairpin, nullptr);
    // The result is not checked here; a ritenuto that was not made would show up below as a
    // spanner count other than 2.
    CAccelerandoChunkData::Create(nullptr, pFirst, 0x0100, pSecond, 0x5000, CAccelerandoChunkData::kindRitenuto);
    const ZuzBytes saved = Saved(score);

    FirstBarDocument readDocument(1);
    CScore read;
    std::string strWhy;
    ASSERT_TRUE(LoadDocument(saved, readDocument, read, strWhy)) << strWhy;
    const CSystemManager& readManager = *read.GetPart(0)->GetSystemManager();
    const CMeasure* pReadFirst = readManager.GetSystem(0)->GetMeasure(0);
    const CMeasure* pReadSecond = readManager.GetSystem(1)->GetMeasure(0);
    const auto* pReadPiano = TagCast<CDynaSymbolChunk>(pReadFirst->FindChunkByTag(CDynaSymbolChunk::TAG));
    ASSERT_NE(pReadPiano, nullptr);
    EXPECT_EQ(pReadPiano->GetVolume(), 57);
    // Nothing comes before the first measure, so it starts with no dynamic and ends with the
    // piano. The second measure starts with that same object, and its event refers to it too.
    // These are pointers into the loaded score, so they prove the chain was built anew during the
    // load.
    EXPECT_EQ(pReadFirst->GetStartDynamic(), nullptr);
    EXPECT_EQ(pReadFirst->GetEndDynamic(), pReadPiano);
    EXPECT_EQ(pReadSecond->GetStartDynamic(), pReadPiano);
    const auto* pReadEvent = TagCast<CVerticalEventChunk>(pReadSecond->FindChunkByTag(CVerticalEventChunk::TAG));
    ASSERT_NE(pReadEvent, nullptr);
    EXPECT_EQ(pReadEvent->GetDynamics(), pReadPiano);
    const auto* pReadMark = TagCast<CTempoMarkChunk>(pReadSecond->FindChunkByTag(CTempoMarkChunk::TAG));
    ASSERT_NE(pReadMark, nullptr);
    // The mark was set with 72 and one dot, and a dot lengthens a note by half: 72 * 3 / 2 = 108.
    // A tempo that ignored the dot would come back as 72.
    EXPECT_EQ(pReadMark->GetTempo(), 108);
    const auto* pReadText = TagCast<CTextChunk>(pReadSecond->FindChunkByTag(TAG_TEXT));
    ASSERT_NE(pReadText, nullptr);
    EXPECT_EQ(pReadText->GetText(), lines);

    const CStaff& readStaff = *readManager.GetStaff(0);
    ASSERT_EQ(readStaff.GetSpanners().size(), 2u);
    const auto* pReadHairpin = TagCast<CHairpinChunkData>(readStaff.GetSpanners().front().get());
    ASSERT_NE(pReadHairpin, nullptr);
    EXPECT_EQ(pReadHairpin->GetCreateParam(), 2);
    // The original hairpin still lives in the first score, so its permille range can be compared
    // directly with the loaded one.
    EXPECT_EQ(pReadHairpin->GetBeginEndPermill(), pHairpin->GetBeginEndPermill());
    EXPECT_EQ(pReadHairpin->GetStems().size(), 2u);
    const auto* pReadRit = TagCast<CAccelerandoChunkData>(readStaff.GetSpanners().back().get());
    ASSERT_NE(pReadRit, nullptr);
    EXPECT_EQ(pReadRit->GetCreateParam(), CAccelerandoChunkData::kindRitenuto);
    EXPECT_EQ(pReadRit->GetEvents().size(), 2u);
    ExpectSaveReloads(read);
}

// Each chunk is given a complete state, and the loaded chunk must return an equal one, so a field
// lost on the way in or out fails the comparison. The pedal mark has no such state and is checked
// by its kind.
TEST_F(SaveReload, MidiEventChunksAndPedalMarksSaveAndLoadTheSame)
{
    FirstBarDocument document(1);
    CScore score;
    CSystemManager& manager = AddGridPart(score, document);
    CMeasure* pFirst = manager.GetSystem(0)->GetMeasure(0);
    auto* pControl = scoretest::Place<CControlEvChunk>(pFirst, 0x1000, 910);
    const CMidiChunkState control{TAG_CONTROL_CHANGE, 500, -1, 0, 64, 127, {}};
    pControl->ApplyState(nullptr, control);
    auto* pSysEx = scoretest::Place<CSysExEvChunk>(pFirst, 0, 911, 0xF0);
    // The last member holds data bytes, which the control change leaves empty, so the two states
    // cover both a list without entries and one with three.
    const CMidiChunkState sysex{TAG_SYSTEM_EXCLUSIVE, 0, -1, 0xF0, 0, 0, {0x43, 0x10, 0xF7}};
    pSysEx->ApplyState(nullptr, sysex);
    scoretest::Place<CPedalChunk>(pFirst, 0x2000, 912, CPedalBaseChunk::kindPed);
    const ZuzBytes saved = Saved(score);

    FirstBarDocument readDocument(1);
    CScore read;
    std::string strWhy;
    ASSERT_TRUE(LoadDocument(saved, readDocument, read, strWhy)) << strWhy;
    const CMeasure* pReadFirst = read.GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
    // The chunks were not placed in order of position: the exclusive message at 0 was added after
    // the control change at 0x1000. Looking them up by tag makes the checks independent of their
    // order, as the measure was given one of each.
    const auto* pReadControl = TagCast<CControlEvChunk>(pReadFirst->FindChunkByTag(TAG_CONTROL_CHANGE));
    ASSERT_NE(pReadControl, nullptr);
    EXPECT_EQ(pReadControl->GetState(), control);
    const auto* pReadSysEx = TagCast<CSysExEvChunk>(pReadFirst->FindChunkByTag(TAG_SYSTEM_EXCLUSIVE));
    ASSERT_NE(pReadSysEx, nullptr);
    EXPECT_EQ(pReadSysEx->GetState(), sysex);
    const auto* pReadPed = TagCast<CPedalChunk>(pReadFirst->FindChunkByTag(TAG_PEDAL));
    ASSERT_NE(pReadPed, nullptr);
    EXPECT_EQ(pReadPed->GetKind(), CPedalBaseChunk::kindPed);
    ExpectSaveReloads(read);
}

// The line belongs to the staff and its steps lie in the measures, so the load has to join objects
// stored in different places. The test checks the line's own values first and then the links in
// both directions.
TEST_F(SaveReload, APedalLineSavesAndLoadsWithItsSteps)
{
    FirstBarDocument document(1);
    CScore score;
    CSystemManager& manager = AddGridPart(score, document);
    CStaff* pStaff = manager.GetStaff(0);
    // The staff takes ownership through the unique_ptr, and AddSpanner returns the spanner it was
    // given. The cast is therefore to the type constructed in the same statement.
    auto* pLine = static_cast<CLongPedalChunkData*>(
        pStaff->AddSpanner(std::make_unique<CLongPedalChunkData>(920, CLongPedalChunkData::KIND_PLAIN)));
    COpLongChunkBasePitchEx::Change(nullptr, pLine, 0x08801000);
    // Property 0 is the line's height: the 1500 set here is read back through GetHeight after the
    // load.
    pLine->SetProperty0(1500);
    for (int k = 0; k < 2; ++k)
        pLine->AddStep(scoretest::Place<CLongPedalStepChunk>(manager.GetSystem(k)->GetMeasure(0), 0x2000, 921 + k));
    const ZuzBytes saved = Saved(score);

    FirstBarDocument readDocument(1);
    CScore read;
    std::string strWhy;
    ASSERT_TRUE(LoadDocument(saved, readDocument, read, strWhy)) << strWhy;
    const CSystemManager& readManager = *read.GetPart(0)->GetSystemManager();
    // A save renumbers: the line is the staff's one spanner.
    ASSERT_EQ(readManager.GetStaff(0)->GetSpanners().size(), 1u);
    auto* pReadLine = TagCast<CLongPedalChunkData>(readManager.GetStaff(0)->GetSpanners().front().get());
    ASSERT_NE(pReadLine, nullptr);
    EXPECT_EQ(pReadLine->GetKind(), CLongPedalChunkData::KIND_PLAIN);
    EXPECT_EQ(pReadLine->GetBasePitch(), 0x08801000);
    EXPECT_EQ(pReadLine->GetHeight(), 1500);
    ASSERT_EQ(pReadLine->GetSteps().size(), 2u);
    // Steps must come back in order, step k in the measure of system k, and each must name the
    // line that lists it.
    for (int k = 0; k < 2; ++k) {
        const CLongPedalStepChunk* pStep = pReadLine->GetSteps()[static_cast<size_t>(k)];
        EXPECT_EQ(pStep->GetMeasure(), readManager.GetSystem(k)->GetMeasure(0));
        EXPECT_EQ(pStep->GetPedalLine(), pReadLine);
    }
    ExpectSaveReloads(read);
}

// A chord tied over the barline to the next: the ties come back between
// the same heads, and saves of loads are the same file byte for byte.
TEST_F(SaveReload, ATiedChordSavesAndLoadsTheSame)
{
    FirstBarDocument document(1);
    CScore score;
    CSystemManager& manager = AddGridPart(score, document);
    std::vector<CNoteChunk*> heads;
    for (int k = 0; k < 2; ++k) {
        CVerticalEventChunk* pEvent =
            scoretest::PlaceEvent(manager.GetSystem(k)->GetMeasure(0), 0x2000, 900 + k, {scoretest::QUARTER});
        // The ids stay distinct over both chords: 952 and 954 in the first, 962 and 964 in the
        // second. The heads are collected chord by chord, so heads[0] and heads[2] share the lower
        // step and heads[1] and heads[3] the upper one.
        for (int nStep : {2, 4})
            heads.push_back(scoretest::AddHead(pEvent, 0, 950 + 10 * k + nStep, STAFF_STEP_BOTTOM_LINE + nStep));
    }
    // The last argument puts the tie below the notes: TRUE for the lower pair, FALSE for the
    // upper. The two ties thus differ, and a load that swapped them would be noticed.
    ASSERT_NE(heads[0]->TieTo(nullptr, heads[2], FALSE, TRUE), nullptr);
    ASSERT_NE(heads[1]->TieTo(nullptr, heads[3], FALSE, FALSE), nullptr);
    const ZuzBytes saved = Saved(score);

    FirstBarDocument readDocument(1);
    CScore read;
    std::string strWhy;
    ASSERT_TRUE(LoadDocument(saved, readDocument, read, strWhy)) << strWhy;
    const CSystemManager& readManager = *read.GetPart(0)->GetSystemManager();
    ASSERT_EQ(readManager.GetStaff(0)->GetSpanners().size(), 2u);
    // Each measure was given a single event, so the first chunk is the chord and voice 0 holds its
    // stem.
    const auto stemIn = [&](int k) {
        const CMeasure* pMeasure = readManager.GetSystem(k)->GetMeasure(0);
        return TagCast<CStemChunk>(TagCast<CVerticalEventChunk>(pMeasure->GetChunks().front().get())->GetVoiceChunk(0));
    };
    for (int i = 0; i < 2; ++i) {
        const CNoteChunk* pFrom = stemIn(0)->GetHead(i);
        // The tie is followed from its first head to its second, which must be the head with the
        // same index in the other chord. Index 0 is the lower note, the one tied below.
        const CTieChunkData* pTie = pFrom->GetTie(CNoteChunk::TIE_OUTGOING);
        ASSERT_NE(pTie, nullptr);
        EXPECT_EQ(pTie->GetSecondNote(), stemIn(1)->GetHead(i));
        EXPECT_EQ(pTie->IsBelow(), i == 0);
        // The notes are in different systems, so the tie needs a view in each, and the first and
        // last must not be the same object.
        EXPECT_NE(pTie->GetFirstView(), pTie->GetLastView());
    }
    // The load's header differs from a first save; its ties write the same.
    EXPECT_EQ(Saved(read).size(), saved.size());
    ExpectSaveReloads(read);
}

// A slur just made, as the legato tool makes it, loads with the shape it
// was saved with: the length the load lays out is the one the making step
// kept.
TEST_F(SaveReload, ASlurJustMadeSavesAsItsLoadSavesIt)
{
    // Both passes build everything anew: one keeps the direction the slur was made with, the other
    // turns it before the operation ends.
    for (const BOOL bTurned : {FALSE, TRUE}) {
        SCOPED_TRACE(bTurned);
        FirstBarDocument document(1);
        CScore score;
        CSystemManager& manager = AddGridPart(score, document);
        std::vector<CStemChunk*> stems;
        for (int k = 0; k < 2; ++k) {
            CVerticalEventChunk* pEvent =
                scoretest::PlaceEvent(manager.GetSystem(k)->GetMeasure(0), 0x2000, 900 + k, {scoretest::QUARTER});
            scoretest::AddHead(pEvent, 0, 950 + k, STAFF_STEP_BOTTOM_LINE + 3);
            stems.push_back(TagCast<CStemChunk>(pEvent->GetVoiceChunk(0)));
        }
        // The history and the recorder take the addresses of objects declared above them.
        // Destruction runs in reverse order, so none of them outlives what it was given.
        undotest::TestDocument undoDocument{&score};
        COperationHistory history{&undoDocument};
        COperationManager recorder{&undoDocument, &history, &score.GetObjectIdCounter()};
        recorder.BeginOperation(IDS_INSERT_LEGATO);
        // Both events stand at 0x2000. Starting one unit before the first and ending one unit
        // after the second makes the slur enclose both stems.
        CSlurChunkData* pSlur = CreateSlur(&recorder, stems[0]->GetMeasure(), 0x1FFF, stems[1]->GetMeasure(), 0x2001);
        ASSERT_NE(pSlur, nullptr);
        // The turn is recorded in the same operation as the creation, and the operation is closed
        // before the save.
        if (bTurned)
            pSlur->SetDirection(&recorder, TRUE);
        recorder.EndOperation();
        const ZuzBytes saved = Saved(score);

        FirstBarDocument readDocument(1);
        CScore read;
        std::string strWhy;
        ASSERT_TRUE(LoadDocument(saved, readDocument, read, strWhy)) << strWhy;
        const auto* pRead = TagCast<CSlurChunkData>(
            read.GetPart(0)->GetSystemManager()->GetStaff(0)->GetSpanners().front().get());
        ASSERT_NE(pRead, nullptr);
        // The points are compared with those of the slur still in memory, so any difference
        // between the shape kept when it was made and the one laid out on loading shows up by
        // index.
        for (int i = 0; i < CArcChunkData::POINT_COUNT; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(pRead->GetPoint(i), pSlur->GetPoint(i));
        }
        EXPECT_EQ(Saved(read).size(), saved.size());
        ExpectSaveReloads(read);
    }
}

// An ottava over a glissando between two-note tremolos, and an ossia: the
// load links the heads and stems back in their roles, and saves of loads
// are the same file byte for byte.
TEST_F(SaveReload, OttavasGlissandosTremolosAndOssiasSaveAndLoadTheSame)
{
    FirstBarDocument document(1);
    CScore score;
    CSystemManager& manager = AddGridPart(score, document);
    std::vector<CStemChunk*> stems;
    for (int k = 0; k < 4; ++k) {
        // k / 2 picks the system and k % 2 the position: stems 0 and 1 stand at 0x1000 and 0x5000
        // in the first system, stems 2 and 3 at the same positions in the second. The heads rise
        // one step at a time, so no two stems carry the same note.
        CVerticalEventChunk* pEvent = scoretest::PlaceEvent(manager.GetSystem(k / 2)->GetMeasure(0),
                                                            0x1000 + 0x4000 * (k % 2), 900 + k, {scoretest::HALF});
        scoretest::AddHead(pEvent, 0, 950 + k, STAFF_STEP_BOTTOM_LINE + 2 + k);
        stems.push_back(TagCast<CStemChunk>(pEvent->GetVoiceChunk(0)));
    }
    // This manager has neither document nor history, only the score's id counter, and is used just
    // for creating the tremolo.
    COperationManager direct(nullptr, nullptr, &score.GetObjectIdCounter());
    CLongTremoloChunkData* pTremolo = CreateTwoNoteTremolo(&direct, stems[2], stems[3]);
    ASSERT_NE(pTremolo, nullptr);
    COpLongChunkProperty::Change(nullptr, pTremolo, CLongTremoloChunkData::PROPERTY_STROKES, 3);
    // The glissando runs from the last stem of the first system to the first stem of the second,
    // which is also the tremolo's first stem. That stem therefore has to get back two links of
    // different kinds.
    ASSERT_NE(stems[1]->GetHead(0)->InsertGlissandoToNext(nullptr), nullptr);
    // The ottava ends at 0x2000 in the second measure. Stem 2 at 0x1000 lies under it and stem 3
    // at 0x5000 does not, which is why the octave shifts expected below are 1 and 0.
    auto* pOttava = TagCast<CAll8ChunkData>(CreateSpannerWithMarkers(nullptr, CAll8ChunkData::TAG,
                                                                     manager.GetSystem(0)->GetMeasure(0), 0x800,
                                                                     manager.GetSystem(1)->GetMeasure(0), 0x2000, 5));
    ASSERT_NE(pOttava, nullptr);
    pOttava->ChangeVoice(nullptr, 0);
    ASSERT_NE(COssiaChunkData::Create(nullptr, manager.GetSystem(0)->GetMeasure(0), 0,
                                      manager.GetSystem(1)->GetMeasure(0), COssiaChunkData::EDGE_END),
              nullptr);
    // The spanners are refreshed before the key is read, so that nKey is taken with the ottava in
    // place.
    manager.GetStaff(0)->RefreshSpanners();
    const int nKey = stems[2]->GetHead(0)->GetMidiKey(TRUE);
    const ZuzBytes saved = Saved(score);

    FirstBarDocument readDocument(1);
    CScore read;
    std::string strWhy;
    ASSERT_TRUE(LoadDocument(saved, readDocument, read, strWhy)) << strWhy;
    const CSystemManager& readManager = *read.GetPart(0)->GetSystemManager();
    // The four are the tremolo, the glissando, the ottava and the ossia.
    ASSERT_EQ(readManager.GetStaff(0)->GetSpanners().size(), 4u);
    std::vector<CStemChunk*> readStems;
    for (int k = 0; k < 2; ++k) {
        // A measure can hold chunks other than events, and TagCast gives null for those, so they
        // are passed over. The stems are gathered system by system, so their indices match those
        // of the stems built above.
        for (const auto& pChunk : readManager.GetSystem(k)->GetMeasure(0)->GetChunks()) {
            if (const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get()))
                readStems.push_back(TagCast<CStemChunk>(pEvent->GetVoiceChunk(0)));
        }
    }
    ASSERT_EQ(readStems.size(), 4u);
    const CLongTremoloChunkData* pReadTremolo = readStems[2]->GetTremolo();
    ASSERT_NE(pReadTremolo, nullptr);
    EXPECT_EQ(pReadTremolo->GetFirstStem(), readStems[2]);
    EXPECT_EQ(pReadTremolo->GetSecondStem(), readStems[3]);
    EXPECT_EQ(pReadTremolo->GetStrokes(), 3);
    EXPECT_EQ(readStems[3]->GetTremolo(), pReadTremolo);
    // FALSE asks a head for the glissando leaving it, TRUE for the one arriving. Both heads must
    // name the same object.
    const CGlissChunkData* pReadGlissando = readStems[1]->GetHead(0)->GetGlissando(FALSE);
    ASSERT_NE(pReadGlissando, nullptr);
    EXPECT_EQ(pReadGlissando->GetFirstHead(), readStems[1]->GetHead(0));
    EXPECT_EQ(pReadGlissando->GetSecondHead(), readStems[2]->GetHead(0));
    EXPECT_EQ(readStems[2]->GetHead(0)->GetGlissando(TRUE), pReadGlissando);
    EXPECT_EQ(readStems[2]->GetOctaveShift(), 1);
    EXPECT_EQ(readStems[3]->GetOctaveShift(), 0);
    EXPECT_EQ(readStems[2]->GetHead(0)->GetMidiKey(TRUE), nKey);
    EXPECT_EQ(Saved(read).size(), saved.size());
    ExpectSaveReloads(read);
}

// Damaged variants of the fixtures from a fixed seed, for a bounded time:
// every one that loads without a message saves into a file that reloads.
TEST_F(SaveReload, EveryCleanLoadOfADamagedFixtureSavesIntoAFileThatReloads)
{
    std::vector<ZuzBytes> fixtures;
    const QDir dir(QStringLiteral(TV_TEST_DATA "/zuz"));
    // Sorting by name fixes the index of each fixture, so the seeded generator picks the same
    // files whatever order the file system lists them in.
    for (const QString& strName : dir.entryList({"*.zuz"}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(strName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        fixtures.emplace_back(data.begin(), data.end());
    }
    // Besides catching a missing data directory, this keeps fixtures.size() - 1 below from
    // wrapping round to a huge index.
    ASSERT_FALSE(fixtures.empty());
    std::mt19937 random(20261214);
    // The loop ends after three seconds or 400000 variants, whichever comes first, so the number
    // tried depends on the speed of the machine. The steady clock is not affected by changes to
    // the system time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int nClean = 0;
    for (int n = 0; n < 400000 && std::chrono::steady_clock::now() < end; ++n) {
        // The fixture is copied, so damage does not add up from one variant to the next. Choice
        // and damage draw on the same generator, so variant n can be had again only by running the
        // sequence from the start.
        ZuzBytes bytes = fixtures[std::uniform_int_distribution<size_t>(0, fixtures.size() - 1)(random)];
        DamageZuzBytes(bytes, random);
        FirstBarDocument document(1);
        CScore score;
        std::string strWhy;
        // A refused file is a valid outcome here; only loads that succeed are put to the test.
        if (!LoadDocument(bytes, document, score, strWhy))
            continue;
        ++nClean;
        SCOPED_TRACE("variant " + std::to_string(n));
        ExpectSaveReloads(score);
        // A fatal failure inside the helper returns only from the helper. Stopping here keeps the
        // report to the first variant that fails.
        if (HasFailure())
            break;
    }
    // Without this, a run in which every variant was refused would pass without having checked a
    // single save.
    EXPECT_GT(nClean, 0);
}

} // namespace
} // namespace tv
