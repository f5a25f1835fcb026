/*
 * Checks that scores survive being written to and read from the binary record format, that clones
 * match their source, and that inconsistent files are refused. Most tests fill parts in memory,
 * write them, load the bytes into a second score with its own document and compare fields, then
 * often the bytes of a second write. A load numbers the objects anew in record order, so byte
 * comparison needs the source's ids set to 1, 2, 3 ... in that order first, which two helpers do.
 * Others compare fixture files with JSON descriptions, or alter the bytes and expect one message
 * and an empty score.
 */
#include "IO/ZuzFormat.h"
#include "IO/ZuzReader.h"
#include "../IO/ZuzTestBytes.h"
#include "IO/ZuzWriter.h"
#include "Score/BarlineChunk.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/NoteChunk.h"
#include "Score/RestChunk.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/PercussionMap.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/System.h"
#include "Score/StemChunk.h"
#include "Score/SystemManager.h"
#include "Score/TimeSignatureChunk.h"
#include "Score/VerticalEventChunk.h"
#include "Undo/PartStaffOperations.h"
#include "GridTestSupport.h"
#include "ScoreFileBytes.h"
#include "ScoreTestModel.h"
#include "../TestData.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::BuildGrid;
using scoretest::DocumentReader;
using scoretest::WrittenScore;
using scoretest::FirstBarDocument;
using scoretest::GridHolds;

using PartRecord = scoretest::LoadTest;

// Fills a part of nStaves x nSystems with values that differ per object.
void FillPart(CScore& score, CPart& part, int nSeed, int nStaves, int nSystems)
{
    // The part gets the score and its id counter before the grid is built, so that the objects
    // made below belong to a part that is already set up.
    part.InitEmpty(&score, &score.GetObjectIdCounter());
    CSystemManager& manager = *part.GetSystemManager();
    BuildGrid(manager, nStaves, nSystems);
    part.SetName(nullptr, CString("Part ") + CString(std::to_string(nSeed).c_str()));
    part.SetParam(nullptr, 0, 1);
    part.SetParam(nullptr, 2, 1000 + nSeed);
    // Negative here and in the page's left adjustment, so that a field read without its sign would
    // show. Parts with different seeds get different values, which shows a mix-up between parts as
    // well.
    part.SetParam(nullptr, 3, -nSeed);
    tagScorePage page;
    page.topMargin = 400 + nSeed;
    page.leftAdjust = -nSeed;
    part.GetPageList().AddRecognizedPage(page);
    part.GetPageList().mode = 1;
    for (int s = 0; s < nStaves; ++s) {
        CStaff* pStaff = manager.GetStaff(s);
        // Staff 1 alone has a name, with a letter outside ASCII. The other staves write empty
        // strings, so both cases pass through the file.
        pStaff->SetNameText(s == 1 ? CString("Staff é") : CString());
        pStaff->SetAbbreviationText(s == 1 ? CString("St.") : CString());
        pStaff->SetKind(s == 2 ? CStaff::kindOssiaBelow : CStaff::kindNormal);
        pStaff->SetBracketing(nullptr,
                              CStaff::DEFAULT_FLAGS | (s == 0 ? CStaff::flagBraceGroup | CStaff::flagBraceFirst : 0));
        COpStaffTemplate::Change(nullptr, pStaff, 0);
        // The map is taken out, changed in one place and set back as a whole. Staff 2 of a part
        // with seed 1 gets 30 + 2 + 1 = 33 in row 4.
        PercussionMap map = pStaff->GetPercussionMap();
        map.keys[4][s] = static_cast<BYTE>(30 + s + nSeed);
        pStaff->SetDrumSet(nullptr, map);
        // Staff s changes its own voice slot, s modulo the number of voices: staff 0 voice 0,
        // staff 1 voice 1, staff 2 voice 2. The remaining voices keep what they had.
        tagVoiceInstrumentSettings voice = pStaff->GetVoiceSettings(s % CStaff::VOICE_COUNT);
        voice.port = s;
        voice.channel = static_cast<BYTE>(9);
        voice.program = static_cast<BYTE>(s + 1);
        voice.transpose = -2;
        // Staff 1 has no volume set, staff 0 has no pan set and staff 2 has both, so the file
        // holds each of these combinations.
        voice.volumeSet = s != 1;
        voice.volume = 90;
        voice.panSet = s != 0;
        voice.pan = 20;
        voice.mute = s == 2;
        COpStaffVoiceSettings::Change(nullptr, pStaff, s % CStaff::VOICE_COUNT, voice);
    }
    for (int k = 0; k < nSystems; ++k) {
        CSystem* pSystem = manager.GetSystem(k);
        // Differs for every system and part: system 3 of a part with seed 2 is 5000 + 300 + 2 =
        // 5302 wide.
        pSystem->SetWidthRecorded(nullptr, 5000 + 100 * k + nSeed);
        pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramVerticalGap, -k);
        pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramLeftIndent, k == 0 ? 700 : 0);
        pSystem->SetLayoutParamRecorded(nullptr, CSystem::paramSpaceAbove, 3 * k);
        for (int s = 0; s < nStaves; ++s) {
            CMeasure* pMeasure = pSystem->GetMeasure(s);
            pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength0, 2000 + k);
            // Above 32767, so a reader that took the field as a signed 16-bit number would get a
            // negative length: 60001 would come back as -5535.
            pMeasure->SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, 60000 + s);
            pMeasure->SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, s == 1 ? 1 : 5);
            pMeasure->SetParamRecorded(nullptr, CMeasure::paramHiddenLineMask, s == 2 ? 2 : 0);
        }
    }
    // Runs when all systems are in place. With eight systems the tests expect the last bar to be
    // number 8.
    manager.RenumberBars();
}

// Gives the objects of the score ids in the order the writer writes their
// records, which is the order a load numbers them in.
void NumberInFileOrder(CScore& score)
{
    // Counted up before each use, so the first id is 1 and belongs to the first part. Only parts,
    // staves, systems, measures and barlines are numbered, which suffices for a score without
    // notation; NumberAsLoaded handles the rest.
    int nId = 0;
    for (int p = 0; p < score.GetPartCount(); ++p) {
        CPart* pPart = score.GetPart(p);
        pPart->SetObjectId(++nId);
        CSystemManager& manager = *pPart->GetSystemManager();
        for (int s = 0; s < manager.GetStaffCount(); ++s)
            manager.GetStaff(s)->SetObjectId(++nId);
        for (int k = 0; k < manager.GetSystemCount(); ++k) {
            CSystem* pSystem = manager.GetSystem(k);
            // Neighbouring systems share a barline: the right one of a system is the left one of
            // the next. Only the first system therefore numbers its left barline; doing it for the
            // others would give a shared barline a second id and leave a gap.
            if (k == 0)
                pSystem->GetLeftBarline()->SetObjectId(++nId);
            pSystem->SetObjectId(++nId);
            for (int s = 0; s < pSystem->GetMeasureCount(); ++s)
                pSystem->GetMeasure(s)->SetObjectId(++nId);
            pSystem->GetRightBarline()->SetObjectId(++nId);
        }
    }
}

// The score gets one part filled as FillPart fills it, numbered in file
// order; answers what the score writes.
ZuzBytes WriteOnePartScore(CScore& score, int nStaves, int nSystems)
{
    // With one staff and one system the ids come out as part 1, staff 2, left barline 3, system 4,
    // measure 5 and right barline 6. Tests that alter the bytes afterwards rely on these small,
    // known ids.
    auto pPart = std::make_unique<CPart>(0);
    FillPart(score, *pPart, 1, nStaves, nSystems);
    score.AddPart(std::move(pPart));
    NumberInFileOrder(score);
    return WrittenScore(score);
}

TEST_F(PartRecord, ScoreWrittenReadAndWrittenAgainIsByteIdentical)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    for (int p = 0; p < 2; ++p) {
        auto pPart = std::make_unique<CPart>(0);
        FillPart(score, *pPart, p + 1, 3, 8);
        score.AddPart(std::move(pPart));
    }
    // Must come after both parts are added and before the write, because the ids run on from the
    // first part into the second and stand in the records.
    NumberInFileOrder(score);
    const ZuzBytes first = WrittenScore(score);

    FirstBarDocument readDocument(1);
    CScore read;
    CZuzReader reader = DocumentReader(first);
    ASSERT_TRUE(read.LoadZuz(&readDocument, reader));
    EXPECT_TRUE(m_messages.empty());
    ASSERT_EQ(read.GetPartCount(), 2);
    for (int p = 0; p < 2; ++p) {
        const CPart* pPart = read.GetPart(p);
        EXPECT_EQ(pPart->GetScore(), &read);
        EXPECT_EQ(pPart->GetIndex(), p);
        EXPECT_EQ(pPart->GetName(), score.GetPart(p)->GetName());
        // The seed of part p is p + 1, so parameter 2 was set to 1000 + p + 1.
        EXPECT_EQ(pPart->GetParam(2), 1001 + p);
        EXPECT_EQ(pPart->GetPageList().pages, score.GetPart(p)->GetPageList().pages);
        const CSystemManager& manager = *pPart->GetSystemManager();
        EXPECT_TRUE(GridHolds(manager));
        EXPECT_EQ(scoretest::Snapshot(manager), scoretest::Snapshot(*score.GetPart(p)->GetSystemManager()));
        EXPECT_EQ(manager.GetStaff(1)->GetOwnName(), CString("Staff é"));
        EXPECT_EQ(manager.GetStaff(2)->GetVoiceSettings(2).mute, 1);
        EXPECT_EQ(manager.GetSystem(0)->GetMeasure(1)->GetParam(CMeasure::paramLayoutLength2), 60001);
        EXPECT_EQ(manager.GetLastBarNumber(), 8);
    }
    // Each part has 1 part record, 3 staves, 1 first barline and, for each of 8 systems, the
    // system, 3 measures and a right barline: 5 + 8 x 5 = 45 objects. Two parts make 90, so the
    // load took exactly one id for each object.
    EXPECT_EQ(readDocument.GetObjectIdCounter().GetValue(), 2 * (1 + 3 + 1 + 8 * (1 + 3 + 1)));
    EXPECT_EQ(WrittenScore(read), first);
}

// Gives every object of the score the id a load would give it: 1, 2, 3 ...
// in the order of the records the score writes.
void NumberAsLoaded(CScore& score)
{
    // Writes the score once just to learn the order of its records. The ids in this trial output
    // are the present ones, and they serve as keys to find the objects again. The function returns
    // nothing because the fatal assertions need that.
    CZuzWriter writer("");
    ASSERT_TRUE(score.Write(writer, FALSE));
    CZuzReader reader = DocumentReader(Written(writer));
    ASSERT_TRUE(reader.ReadHeader());
    std::vector<std::pair<LONG, int>> records;
    while (reader.GetPosition() < reader.GetLength()) {
        ZuzRecordFrame frame;
        ASSERT_TRUE(reader.ReadRecordFrame(frame));
        // The score's own record is passed over: it stands for none of the objects numbered here
        // and takes no id.
        if (frame.tag != MakeTag("scor"))
            records.emplace_back(frame.tag, frame.id);
        reader.SkipToRecordEnd(frame);
    }
    CScoreObjectList objects;
    score.CollectInto(objects);
    // The measures are added to what CollectInto gathers, so that every record read above has its
    // object in the list.
    for (int p = 0; p < score.GetPartCount(); ++p) {
        const CSystemManager& manager = *score.GetPart(p)->GetSystemManager();
        for (int k = 0; k < manager.GetSystemCount(); ++k) {
            for (int s = 0; s < manager.GetSystem(k)->GetMeasureCount(); ++s)
                objects.push_back(manager.GetSystem(k)->GetMeasure(s));
        }
    }
    std::map<std::pair<LONG, int>, CScoreObject*> byRecord;
    for (CScoreObject* pObject : objects)
        byRecord[{pObject->GetTag(), pObject->GetObjectId()}] = pObject;
    // Two objects with the same tag and id would fall together in the map, and an object or record
    // without its counterpart would also change the count. The check stops before the lookup below
    // can fail on a missing key.
    ASSERT_EQ(byRecord.size(), records.size());
    int nId = 0;
    // The map keys hold the old ids by value, so giving one object its new id cannot upset the
    // search for the next.
    for (const auto& record : records)
        byRecord.at(record)->SetObjectId(++nId);
}

// Clefs, key signatures, time signatures, notes and rests in every measure
// of the part; ids from nFirstId on.
void AddNotation(CPart& part, int nFirstId)
{
    // The first id must lie clear of those the part's structure already has. With eight systems
    // and three staves 126 ids are used: 5 for the opening signs, 5 for each of 24 measures and 1
    // for the later clef.
    int nId = nFirstId;
    CSystemManager& manager = *part.GetSystemManager();
    InsertClefDirectly(manager.GetSystem(0)->GetMeasure(0), 0, nId++);
    InsertClefDirectly(manager.GetSystem(0)->GetMeasure(1), 0, nId++)->SetKind(3);
    InsertKeySignatureDirectly(manager.GetSystem(0)->GetMeasure(0), nId++)->Set(2, CKeySignatureChunk::KIND_SHARPS, FALSE);
    InsertTimeSignatureDirectly(manager.GetSystem(0), nId++)->SetMeter(3, 4, FALSE);
    // System 4 changes the metre, so systems 0 to 3 are in 3/4 and those from 4 on in 6/8.
    InsertTimeSignatureDirectly(manager.GetSystem(4), nId++)->SetMeter(6, 8, TRUE);
    for (int k = 0; k < manager.GetSystemCount(); ++k) {
        for (int s = 0; s < manager.GetStaffCount(); ++s) {
            CMeasure* pMeasure = manager.GetSystem(k)->GetMeasure(s);
            // Both note heads go to voice 0, one plain and one with an accidental. The second
            // entry, -4, belongs to the other voice and gets no head.
            CVerticalEventChunk* pChord = scoretest::PlaceEvent(pMeasure, 0x1000, nId++, {4, -4});
            scoretest::AddHead(pChord, 0, nId++, 2 + k);
            scoretest::AddHead(pChord, 0, nId++, 3 + k, 1);
            // The note value changes with system and staff between 3 and 5: system 4, staff 1
            // gives 3 + 5 % 3 = 5.
            CVerticalEventChunk* pNote = scoretest::PlaceEvent(pMeasure, 0x5000, nId++, {3 + (k + s) % 3});
            scoretest::AddHead(pNote, 0, nId++, s - 2);
            // A clef change inside one measure, behind its last event. Staff 1 starts with clef
            // kind 3 and has kind 2 at the start of the systems after this one.
            if (k == 2 && s == 1)
                InsertClefDirectly(pMeasure, 0x6000, nId++)->SetKind(2);
        }
    }
    // Comes after all clefs, keys and events are placed, since it hands each clef and key on to
    // the measures that follow. A sign added later would not reach them without another call.
    manager.ChainClefsAndKeys();
    manager.UpdateTimePositions();
}

TEST_F(PartRecord, NotationRoundTripsByteIdentical)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    for (int p = 0; p < 2; ++p) {
        auto pPart = std::make_unique<CPart>(p + 1);
        FillPart(score, *pPart, p + 1, 3, 8);
        // Starts at 10000 for the first part and 20000 for the second, which keeps the ids of the
        // two apart until NumberAsLoaded replaces them.
        AddNotation(*pPart, 10000 * (p + 1));
        score.AddPart(std::move(pPart));
    }
    NumberAsLoaded(score);
    const ZuzBytes first = WrittenScore(score);

    FirstBarDocument readDocument(1);
    CScore read;
    CZuzReader reader = DocumentReader(first);
    ASSERT_TRUE(read.LoadZuz(&readDocument, reader));
    EXPECT_TRUE(m_messages.empty());
    const CSystemManager& manager = *read.GetPart(1)->GetSystemManager();
    // Key signature and clefs are handed on to the measures that follow.
    const CMeasure* pLast = manager.GetSystem(7)->GetMeasure(0);
    ASSERT_NE(pLast->GetKeySignature(), nullptr);
    EXPECT_EQ(pLast->GetKeySignature()->GetCount(), 2);
    ASSERT_NE(pLast->GetStartClef(), nullptr);
    // Kind 2 comes from the clef change in system 2; the kind 3 set at the beginning would mean
    // that the change was not carried on.
    EXPECT_EQ(manager.GetSystem(7)->GetMeasure(1)->GetStartClef()->GetKind(), 2);
    ASSERT_NE(manager.GetSystem(3)->GetTimeSignature(), nullptr);
    // System 3 is the last before the change of metre and system 6 lies behind it, so both time
    // signatures are seen in systems that hold none of their own.
    EXPECT_EQ(manager.GetSystem(3)->GetTimeSignature()->GetNumerator(), 3);
    EXPECT_EQ(manager.GetSystem(6)->GetTimeSignature()->GetNumerator(), 6);
    EXPECT_EQ(manager.GetSystem(5)->GetMeasure(2)->CountVerticalEvents(), 2);
    const auto* pChord = dynamic_cast<const CStemChunk*>(
        manager.GetSystem(5)->GetMeasure(0)->FindNextVerticalEvent(nullptr)->GetVoiceChunk(0));
    ASSERT_NE(pChord, nullptr);
    EXPECT_EQ(pChord->GetHeadCount(), 2);
    EXPECT_EQ(WrittenScore(read), first);
}

// The alterations of the heads of the part, in file order.
std::vector<int> HeadAlterations(const CSystemManager& manager)
{
    // Looks at the first staff and voice 0 only. A search from null gives the first event, and
    // each event leads to the next until null comes back. A voice that holds no stem casts to null
    // and adds nothing to the list.
    std::vector<int> alterations;
    for (int k = 0; k < manager.GetSystemCount(); ++k) {
        const CMeasure* pMeasure = manager.GetSystem(k)->GetMeasure(0);
        for (const CVerticalEventChunk* pEvent = pMeasure->FindNextVerticalEvent(nullptr); pEvent != nullptr;
             pEvent = pMeasure->FindNextVerticalEvent(pEvent)) {
            const auto* pStem = dynamic_cast<const CStemChunk*>(pEvent->GetVoiceChunk(0));
            for (int h = 0; pStem != nullptr && h < pStem->GetHeadCount(); ++h)
                alterations.push_back(pStem->GetHead(h)->GetAlteration());
        }
    }
    return alterations;
}

// A head's alteration derives from clef, key signature and the accidentals
// up to its own event: a load recomputes it whatever the file held, and a
// save writes it as it stands.
TEST_F(PartRecord, HeadAlterationsAreRecomputedOnLoadAndSavedAsStored)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    auto pPart = std::make_unique<CPart>(1);
    FillPart(score, *pPart, 1, 1, 2);
    CSystemManager& manager = *pPart->GetSystemManager();
    int nId = 5000;
    InsertClefDirectly(manager.GetSystem(0)->GetMeasure(0), 0, nId++);
    InsertKeySignatureDirectly(manager.GetSystem(1)->GetMeasure(0), nId++)->Set(7, CKeySignatureChunk::KIND_FLATS, FALSE);
    struct Head {
        int nSystem;
        int nStep;
        int nAccidental;
        int nAlteration;
    };
    // The first three heads stand in system 0, the last two in system 1 under the key signature.
    // The fourth shows that a head's own accidental outranks the key, and the fifth that the key
    // counts where the head has none.
    const Head heads[] = {
        {0, 0x8001, CNoteChunk::accSharp, 1},       // F#4 at the start of a C major bar
        {0, 0x8001, CNoteChunk::accNatural, 0},     // F natural after it
        {0, 0x8002, CNoteChunk::accDoubleSharp, 2}, // G##4
        {1, 0x8001, CNoteChunk::accSharp, 1},       // F#4 under seven flats
        {1, 0x8004, CNoteChunk::accNone, -1},       // B4 takes the key's flat
    };
    std::vector<int> expected;
    int nPosition = 0x1000;
    for (const Head& head : heads) {
        CVerticalEventChunk* pEvent =
            scoretest::PlaceEvent(manager.GetSystem(head.nSystem)->GetMeasure(0), nPosition, nId++, {4});
        nPosition += 0x1000;
        scoretest::AddHead(pEvent, 0, nId++, head.nStep, head.nAccidental);
        expected.push_back(head.nAlteration);
    }
    manager.ChainClefsAndKeys();
    manager.UpdateTimePositions();
    // Checked before anything is written, so that a wrong value here points to the linking of
    // clefs and keys and not to the file.
    EXPECT_EQ(HeadAlterations(manager), expected);
    score.AddPart(std::move(pPart));
    NumberAsLoaded(score);
    const ZuzBytes right = WrittenScore(score);

    // Every head record with the alteration byte 0x55.
    CStemChunk stem(1);
    // The byte is counted from the end of the body of a head record: size - 34 + 10, which is 24
    // bytes before the end. A sample head is written to get the size, so the offset follows if the
    // front of the record grows.
    const size_t nAlterationOffset = scoretest::RecordBody(*stem.CreateHead(2)).size() - 34 + 10;
    ZuzBytes damaged = right;
    CZuzReader scan = DocumentReader(right);
    ASSERT_TRUE(scan.ReadHeader());
    int nHeads = 0;
    while (scan.GetPosition() < scan.GetLength()) {
        ZuzRecordFrame frame;
        ASSERT_TRUE(scan.ReadRecordFrame(frame));
        if (frame.tag == CNoteChunk::TAG) {
            // Once the frame is read the position is the first byte of the record's body, which is
            // what the offset counts from.
            damaged.at(static_cast<size_t>(scan.GetPosition()) + nAlterationOffset) = 0x55;
            ++nHeads;
        }
        scan.SkipToRecordEnd(frame);
    }
    // One record for each of the five heads. Without this check a scan that found none would leave
    // the bytes as they were, and the comparison below would say nothing.
    ASSERT_EQ(nHeads, 5);
    ASSERT_NE(damaged, right);

    // The intact and the altered bytes must give the same alterations and the same output. If the
    // load kept the stored byte, the second pass would show 0x55 in both.
    for (const ZuzBytes& bytes : {right, damaged}) {
        FirstBarDocument readDocument(1);
        CScore read;
        CZuzReader reader = DocumentReader(bytes);
        ASSERT_TRUE(read.LoadZuz(&readDocument, reader));
        EXPECT_EQ(HeadAlterations(*read.GetPart(0)->GetSystemManager()), expected);
        EXPECT_EQ(WrittenScore(read), right);
    }
}

// A clone links its heads without spelling them one by one: each measure
// spells them once, and they come out as the original's.
TEST_F(PartRecord, ACloneSpellsItsHeadsAsTheOriginalDoes)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    CPart part(0);
    FillPart(score, part, 1, 1, 1);
    // The part is not added to the score, so the link to it is set by hand before the clone is
    // made.
    part.SetScore(&score);
    CSystemManager& manager = *part.GetSystemManager();
    CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
    int nId = 5000;
    InsertClefDirectly(pMeasure, 0, nId++);
    int nPosition = 0x1000;
    for (int nAccidental : {CNoteChunk::accSharp, CNoteChunk::accNone, CNoteChunk::accDoubleFlat, CNoteChunk::accNone}) {
        CVerticalEventChunk* pEvent = scoretest::PlaceEvent(pMeasure, nPosition, nId++, {4});
        nPosition += 0x1000;
        scoretest::AddHead(pEvent, 0, nId++, 0x8001, nAccidental);
    }
    manager.ChainClefsAndKeys();
    manager.UpdateTimePositions();
    // All four heads have the same step. The sharp gives 1 and the plain head after it still has
    // 1; the double flat gives -2 and the last head takes that over.
    const std::vector<int> expected{1, 1, -2, -2};
    ASSERT_EQ(HeadAlterations(manager), expected);

    FirstBarDocument targetDocument(1);
    CScore target;
    target.SetDocument(&targetDocument);
    std::unique_ptr<CPart> pCopy = part.Clone(&target);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(HeadAlterations(*pCopy->GetSystemManager()), expected);
}

TEST_F(PartRecord, CopyModeWritesOnlyCopyMarkedParts)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    for (int p = 0; p < 3; ++p) {
        auto pPart = std::make_unique<CPart>(0);
        FillPart(score, *pPart, p, 1, 1);
        pPart->SetObjectId(100 + p);
        // Leaves out the middle part, so the ids 100 and 102 remain and a gap lies between the
        // written ones.
        pPart->SetCopyMark(p != 1);
        score.AddPart(std::move(pPart));
    }
    CZuzWriter writer("");
    ASSERT_TRUE(score.Write(writer, TRUE));
    CZuzReader reader = DocumentReader(Written(writer));
    ASSERT_TRUE(reader.ReadHeader());
    ZuzRecordFrame frame;
    ASSERT_TRUE(reader.ReadRecordFrame(frame));
    // The score record opens with a 16-bit count followed by that many part ids. The count sizes
    // the list, and the loop then fills it.
    std::vector<int> ids(reader.ReadWord());
    for (int& nId : ids)
        nId = reader.ReadInt();
    EXPECT_EQ(ids, (std::vector<int>{100, 102}));
    reader.SkipToRecordEnd(frame);
    std::vector<int> partRecords;
    while (reader.GetRemaining() > 0 && reader.ReadRecordFrame(frame)) {
        if (frame.tag == MakeTag("part"))
            partRecords.push_back(frame.id);
        reader.SkipToRecordEnd(frame);
    }
    // The ids listed in the score record and the part records behind it have to agree, as a listed
    // part without a record would make the output unreadable as a score.
    EXPECT_EQ(partRecords, ids);
}

TEST_F(PartRecord, RecordTooLongForItsFrameFailsTheWrite)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    auto pPart = std::make_unique<CPart>(0);
    FillPart(score, *pPart, 1, 1, 1);
    // Each string fits its own length field, but together they pass what
    // one record can hold.
    pPart->SetName(nullptr, CString(std::string(30000, 'a').c_str()));
    // No such file exists, so the image does not load, but the entry keeps its path, and the path
    // is what takes up room in the record. The name and the two paths have 70000 characters
    // together.
    pPart->SetPageImage(0, CString(std::string(20000, 'b').c_str()), 0, CString(), CString());
    pPart->SetPageImage(1, CString(std::string(20000, 'c').c_str()), 0, CString(), CString());
    score.AddPart(std::move(pPart));
    CZuzWriter writer("");
    EXPECT_FALSE(score.Write(writer, FALSE));
}

TEST_F(PartRecord, CloneCopiesTheStructureWithIdsFromTheTarget)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    CPart part(0);
    FillPart(score, part, 3, 2, 3);
    part.SetScore(&score);

    FirstBarDocument targetDocument(1);
    // Sets the target's counter well away from the ids of the source, so an id taken over from the
    // original would stand out as 500 or less.
    targetDocument.GetObjectIdCounter().SetValue(500);
    CScore target;
    target.SetDocument(&targetDocument);
    std::unique_ptr<CPart> pCopy = part.Clone(&target);
    ASSERT_NE(pCopy, nullptr);
    // The copy has no score yet, although its ids come from the target: it belongs to one only
    // when it is added.
    EXPECT_EQ(pCopy->GetScore(), nullptr);
    EXPECT_EQ(pCopy->GetName(), part.GetName());
    EXPECT_EQ(pCopy->GetParam(3), -3);
    const CSystemManager& copy = *pCopy->GetSystemManager();
    const CSystemManager& original = *part.GetSystemManager();
    EXPECT_TRUE(GridHolds(copy));
    EXPECT_EQ(copy.GetPart(), pCopy.get());
    ASSERT_EQ(copy.GetStaffCount(), 2);
    ASSERT_EQ(copy.GetSystemCount(), 3);
    EXPECT_EQ(copy.GetLastBarNumber(), 3);

    // Every object of the copy is new, numbered from the target's counter.
    const int nObjects = 1 + 2 + 3 + 6 + 4;
    EXPECT_EQ(targetDocument.GetObjectIdCounter().GetValue(), 500 + nObjects);
    std::set<int> ids{pCopy->GetObjectId()};
    for (int s = 0; s < 2; ++s) {
        ids.insert(copy.GetStaff(s)->GetObjectId());
        EXPECT_EQ(copy.GetStaff(s)->GetKind(), original.GetStaff(s)->GetKind());
        EXPECT_EQ(copy.GetStaff(s)->GetFlags(), original.GetStaff(s)->GetFlags());
        EXPECT_TRUE(EqualPercussionMaps(copy.GetStaff(s)->GetPercussionMap(), original.GetStaff(s)->GetPercussionMap()));
    }
    for (int k = 0; k < 3; ++k) {
        const CSystem* pSystem = copy.GetSystem(k);
        ids.insert(pSystem->GetObjectId());
        // A shared barline is inserted twice, as the right one of a system and the left one of the
        // next. The set keeps it once, so its size still equals the number of objects.
        ids.insert(pSystem->GetLeftBarline()->GetObjectId());
        ids.insert(pSystem->GetRightBarline()->GetObjectId());
        EXPECT_EQ(pSystem->GetWidth(), original.GetSystem(k)->GetWidth());
        EXPECT_EQ(pSystem->GetLayoutParam(CSystem::paramSpaceAbove), 3 * k);
        for (int s = 0; s < 2; ++s) {
            ids.insert(pSystem->GetMeasure(s)->GetObjectId());
            EXPECT_NE(pSystem->GetMeasure(s), original.GetSystem(k)->GetMeasure(s));
            EXPECT_EQ(pSystem->GetMeasure(s)->GetParam(CMeasure::paramStaffLineCount),
                      original.GetSystem(k)->GetMeasure(s)->GetParam(CMeasure::paramStaffLineCount));
        }
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(nObjects));
    // The set is sorted, so checking the smallest id covers them all.
    EXPECT_GT(*ids.begin(), 500);

    // A second clone into the same target continues the numbering.
    std::unique_ptr<CPart> pSecond = part.Clone(&target);
    ASSERT_NE(pSecond, nullptr);
    // The first clone used 501 to 516, so the second begins at 517. Its part has the lowest id
    // because the part is numbered before its contents.
    EXPECT_EQ(pSecond->GetObjectId(), 500 + nObjects + 1);
    EXPECT_EQ(targetDocument.GetObjectIdCounter().GetValue(), 500 + 2 * nObjects);
}

// Records of each kind read alone: the version gates of their fields.
TEST_F(PartRecord, OlderVersionsLeaveLaterFieldsAtTheirDefaults)
{
    // Each field that depends on the version gets a value other than its default. A field that was
    // wrongly read or wrongly skipped can then not pass by chance.
    CMeasure measure(1);
    measure.SetParamRecorded(nullptr, CMeasure::paramLayoutWord, 0x1234);
    measure.SetParamRecorded(nullptr, CMeasure::paramFirstLineStep, 0x8002);
    measure.SetParamRecorded(nullptr, CMeasure::paramStaffLineCount, 3);
    measure.SetParamRecorded(nullptr, CMeasure::paramHiddenLineMask, 4);
    measure.SetParamRecorded(nullptr, CMeasure::paramLayoutLength2, 0xFFF0);
    CZuzWriter writer("");
    measure.Write(writer, FALSE);
    const ZuzBytes record = Written(writer);
    // The frame is cut off because Read on a measure expects the reader to stand at the body.
    const ZuzBytes body(record.begin() + ZUZ_RECORD_FRAME_SIZE, record.end());
    // Bytes of fields 7, 8 + 9 and 10 dropped by version.
    struct Case {
        WORD wVersion;
        int nWord, nStep, nLines, nMask;
        size_t nDropped;
    };
    // The expected values change at the gates: version 579 loses the hidden line mask, 575 the
    // first line step and line count too, and 517 the layout word as well. A lost field shows the
    // default of a new measure, such as 5 staff lines.
    const Case cases[] = {
        {586, 0x1234, 0x8002, 3, 4, 0},
        {579, 0x1234, 0x8002, 3, 0, 4},
        {575, 0x1234, 0x8000, 5, 0, 12},
        {517, 0x087FF900, 0x8000, 5, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wVersion);
        ZuzBytes bytes(body.begin(), body.begin() + 22);   // fields 1-6
        // Behind the 22 fixed bytes come 4 bytes from version 518, 8 from 576 and 4 from 580, so
        // the part common to all versions goes on at byte 38. For version 575 the body is bytes 0
        // to 25 and then 38 to the end.
        const size_t nTail = 22 + 16;
        if (c.wVersion >= 518)
            bytes.insert(bytes.end(), body.begin() + 22, body.begin() + 26);
        if (c.wVersion >= 576)
            bytes.insert(bytes.end(), body.begin() + 26, body.begin() + 34);
        if (c.wVersion >= 580)
            bytes.insert(bytes.end(), body.begin() + 34, body.begin() + 38);
        bytes.insert(bytes.end(), body.begin() + nTail, body.end());
        EXPECT_EQ(bytes.size(), body.size() - c.nDropped);
        CZuzReader reader = ReaderOver(bytes, c.wVersion);
        CMeasure read(2);
        read.Read(reader);
        // Nothing left over and nothing read past the end: the reader took exactly the bytes this
        // version has. Either check alone would miss one of the two errors.
        EXPECT_EQ(reader.GetRemaining(), 0);
        EXPECT_FALSE(reader.IsExhausted());
        EXPECT_EQ(read.GetParam(CMeasure::paramLayoutWord), c.nWord);
        EXPECT_EQ(read.GetParam(CMeasure::paramFirstLineStep), c.nStep);
        EXPECT_EQ(read.GetParam(CMeasure::paramStaffLineCount), c.nLines);
        EXPECT_EQ(read.GetParam(CMeasure::paramHiddenLineMask), c.nMask);
        // This length depends on no version. It must come back as 65520 and not as a negative
        // number.
        EXPECT_EQ(read.GetParam(CMeasure::paramLayoutLength2), 0xFFF0);
    }
}

// Voice blocks: none before 521, no mixer bytes before 527, both mixer
// bytes always before 530, announced ones only from 530.
TEST_F(PartRecord, StaffVoiceBlocksFollowTheirVersions)
{
    // Builds the body of a staff record by hand, field by field, so that the test does not depend
    // on the writer, which knows just the current layout. Flags 7, template 2 and kind 1 follow
    // the two strings, and the list at the end holds one measure id, 50.
    const auto staffBody = [](WORD wVersion, const ZuzBytes& voiceBlock) {
        ZuzBytes bytes = Concat({Int32(10), Int32(0), String(wVersion, "N"), String(wVersion, ""), Int32(7), Int32(2),
                                 Byte(1)});
        if (wVersion >= 521) {
            for (int v = 0; v < 4; ++v)
                bytes = Concat({bytes, voiceBlock});
        }
        if (wVersion >= 576)
            bytes = Concat({bytes, ZuzBytes(125, 9)});
        return Concat({bytes, Word(1), Int32(50), Word(0)});
    };
    const ZuzBytes common = Concat({Int32(3), Byte(4), Byte(1), Int32(100), Byte(255)});
    struct Case {
        WORD wVersion;
        ZuzBytes block;
        BYTE volumeSet, volume, panSet, pan, mute;
    };
    // In version 528 the bytes 80 and 10 are both read, as volume and pan. In version 586 the
    // first byte, 2, announces a pan only: 10 is the pan, the volume stays unset at 100, and the
    // next byte gives mute 0.
    const Case cases[] = {
        {520, {}, 0, 100, 0, 64, 0},
        {521, common, 0, 100, 0, 64, 0},
        {528, Concat({common, Byte(80), Byte(10), Byte(1), Byte(0)}), 1, 80, 1, 10, 1},
        {586, Concat({common, Byte(2), Byte(10), Byte(0), Byte(1)}), 0, 100, 1, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wVersion);
        CZuzReader reader = ReaderOver(staffBody(c.wVersion, c.block), c.wVersion);
        CStaff staff(1);
        staff.Read(reader);
        EXPECT_EQ(reader.GetRemaining(), 0);
        EXPECT_FALSE(reader.IsExhausted());
        EXPECT_EQ(staff.GetOwnName(), CString("N"));
        EXPECT_EQ(staff.GetFlags(), 7);
        EXPECT_EQ(staff.GetTemplateIndex(), 2);
        EXPECT_EQ(staff.GetKind(), CStaff::kindOssiaAbove);
        EXPECT_EQ(staff.GetMeasureCount(), 1);
        // The last of the four voices. If an earlier block were read with the wrong length, the
        // values here would be shifted.
        const tagVoiceInstrumentSettings& voice = staff.GetVoiceSettings(3);
        EXPECT_EQ(voice.volumeSet, c.volumeSet);
        EXPECT_EQ(voice.volume, c.volume);
        EXPECT_EQ(voice.panSet, c.panSet);
        EXPECT_EQ(voice.pan, c.pan);
        EXPECT_EQ(voice.mute, c.mute);
        EXPECT_EQ(voice.port, c.wVersion >= 521 ? 3 : 0);
        EXPECT_EQ(staff.GetPercussionMap().keys[0][0], c.wVersion >= 576 ? 9 : 0);
    }
}

// Answers an empty object if the file cannot be opened or does not parse. Callers have to check
// for that, because a missing key reads as 0 or an empty string and could pass for an expected
// value.
QJsonObject LoadExpectation(const QString& strBase)
{
    QFile file(TestDataPath("zuz/" + strBase + ".json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

CString FixturePath(const QString& strBase)
{
    return CString(TestDataPath("zuz/" + strBase + ".zuz"));
}

// Uses non-fatal checks throughout, so one run reports every field that differs and not just the
// first.
void ExpectStaff(const CStaff& staff, const QJsonObject& expected)
{
    EXPECT_EQ(staff.GetOwnName().ToQString(), expected["name"].toString());
    EXPECT_EQ(staff.GetOwnAbbreviation().ToQString(), expected["abbreviation"].toString());
    EXPECT_EQ(staff.GetIndex(), expected["index"].toInt());
    EXPECT_EQ(staff.GetFlags(), expected["flags"].toInt());
    EXPECT_EQ(staff.GetTemplateIndex(), expected["template_index"].toInt());
    EXPECT_EQ(staff.GetKind(), expected["kind"].toInt());
    const QJsonArray rows = expected["percussion_map"].toArray();
    for (int r = 0; r < PERCUSSION_MAP_ROWS; ++r) {
        for (int i = 0; i < PERCUSSION_MAP_POSITIONS; ++i)
            EXPECT_EQ(staff.GetPercussionMap().keys[r][i], rows[r].toArray()[i].toInt()) << r << "/" << i;
    }
    const QJsonArray voices = expected["voice_instruments"].toArray();
    for (int v = 0; v < CStaff::VOICE_COUNT; ++v) {
        SCOPED_TRACE(v);
        const tagVoiceInstrumentSettings& voice = staff.GetVoiceSettings(v);
        // Null means that the file holds no settings for the voice, so it must have the defaults.
        // The other fields have no expected value and are skipped.
        if (voices[v].isNull()) {
            EXPECT_EQ(voice.program, tagVoiceInstrumentSettings::TEMPLATE_PROGRAM);
            EXPECT_EQ(voice.volumeSet, 0);
            continue;
        }
        const QJsonObject e = voices[v].toObject();
        EXPECT_EQ(voice.port, e["port"].toInt());
        EXPECT_EQ(voice.channel, e["channel"].toInt());
        EXPECT_EQ(voice.channelFixed, e["channel_fixed"].toInt());
        EXPECT_EQ(voice.transpose, e["transpose"].toInt());
        EXPECT_EQ(voice.program, e["program"].toInt());
        EXPECT_EQ(voice.volumeSet, e["volume"].isNull() ? 0 : 1);
        // A null volume means not set, and only the flag is compared then. The pan below is
        // treated the same way.
        if (!e["volume"].isNull()) {
            EXPECT_EQ(voice.volume, e["volume"].toInt());
        }
        EXPECT_EQ(voice.panSet, e["pan"].isNull() ? 0 : 1);
        if (!e["pan"].isNull()) {
            EXPECT_EQ(voice.pan, e["pan"].toInt());
        }
        EXPECT_EQ(voice.mute, e["mute"].toInt());
        EXPECT_EQ(voice.solo, e["solo"].toInt());
    }
}

// Compares the fields of the measure record itself; the chunks inside the measure are left to
// ExpectMeasureContent.
void ExpectMeasure(const CMeasure& measure, const QJsonObject& expected)
{
    const QJsonArray lengths = expected["layout_lengths"].toArray();
    EXPECT_EQ(measure.GetParam(CMeasure::paramLayoutLength0), lengths[0].toInt());
    EXPECT_EQ(measure.GetParam(CMeasure::paramLayoutLength1), lengths[1].toInt());
    EXPECT_EQ(measure.GetParam(CMeasure::paramLayoutLength2), lengths[2].toInt());
    EXPECT_EQ(measure.GetParam(CMeasure::paramLayoutWord), expected["layout_word"].toInt());
    EXPECT_EQ(measure.GetParam(CMeasure::paramFirstLineStep), expected["first_line_step"].toInt());
    EXPECT_EQ(measure.GetParam(CMeasure::paramStaffLineCount), expected["staff_lines"].toInt());
    EXPECT_EQ(measure.GetParam(CMeasure::paramHiddenLineMask), expected["hidden_line_mask"].toInt());
    EXPECT_EQ(measure.IsShown(), expected["shown"].toInt());
    EXPECT_EQ(measure.IsRepeatLast(), expected["repeat_last"].toInt());
    const tagImageRegion& region = measure.GetImageRegion();
    if (expected["image_region"].isNull()) {
        EXPECT_FALSE(region.IsSet());
    } else {
        const QJsonObject e = expected["image_region"].toObject();
        EXPECT_EQ(region.page, e["page"].toInt());
        EXPECT_EQ(region.rect.left, e["left"].toInt());
        EXPECT_EQ(region.rect.right, e["right"].toInt());
        EXPECT_EQ(region.rect.top, e["top"].toInt());
        EXPECT_EQ(region.rect.bottom, e["bottom"].toInt());
    }
    // The key signature id stays pending for the key signature's linking.
    EXPECT_EQ(measure.GetPendingKeySignatureId(),
              expected["starts_key_signature"].toBool() ? expected["key_signature_file_id"].toInt() : 0);
}

// Files of an independent encoder in every version: the structure and the
// fields of the part, staff, system and measure records.
// The chunks of a measure against the encoder's description: kinds and
// positions, and of events their grace kind, lyrics and voices down to the
// note heads with the MIDI keys that clef and key signature give them.
void ExpectMeasureContent(const CMeasure& measure, const QJsonObject& expected)
{
    const QJsonArray chunks = expected["chunks"].toArray();
    const std::vector<CMeasureChunk*> actual = scoretest::ChunksOf(measure);
    // Fatal, because the loop uses one index for both lists. It leaves this function only, so the
    // caller still goes on to the next measure.
    ASSERT_EQ(static_cast<int>(actual.size()), chunks.size());
    for (int i = 0; i < chunks.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject e = chunks[i].toObject();
        const CMeasureChunk* pChunk = actual[static_cast<size_t>(i)];
        EXPECT_EQ(pChunk->GetPosition(), e["position"].toInt());
        if (e["kind"].toString() == "clef") {
            // The tag is checked before the cast, as static_cast does not test the type. The casts
            // for rests and stems below depend on the same order.
            ASSERT_EQ(pChunk->GetTag(), MakeTag("clef"));
            EXPECT_EQ(static_cast<const CClefChunk*>(pChunk)->GetKind(), e["clef"].toInt());
            continue;
        }
        ASSERT_EQ(e["kind"].toString(), "vert");
        const auto* pEvent = dynamic_cast<const CVerticalEventChunk*>(pChunk);
        ASSERT_NE(pEvent, nullptr);
        EXPECT_EQ(pEvent->GetGraceKind(), e["grace"].toInt());
        const QJsonArray lyrics = e["lyrics"].toArray();
        for (const QJsonValue& lyric : lyrics) {
            const QJsonObject l = lyric.toObject();
            EXPECT_EQ(pEvent->GetLyric(l["line"].toInt()).text.ToQString(), l["text"].toString());
        }
        const QJsonArray voices = e["voices"].toArray();
        // The place in the array is the voice slot, so an empty slot is written as null and must
        // have no voice chunk either.
        for (int nSlot = 0; nSlot < voices.size(); ++nSlot) {
            SCOPED_TRACE(nSlot);
            const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
            if (voices[nSlot].isNull()) {
                EXPECT_EQ(pVoice, nullptr);
                continue;
            }
            ASSERT_NE(pVoice, nullptr);
            const QJsonObject v = voices[nSlot].toObject();
            EXPECT_EQ(pVoice->GetNoteValue(), v["note_value"].toInt());
            EXPECT_EQ(pVoice->GetDots(), v["dots"].toInt());
            if (v["kind"].toString() == "rest") {
                ASSERT_EQ(pVoice->GetTag(), MakeTag("rest"));
                EXPECT_EQ(static_cast<const CRestChunk*>(pVoice)->GetPosition(), v["position"].toInt());
                continue;
            }
            ASSERT_EQ(pVoice->GetTag(), MakeTag("stem"));
            const auto* pStem = static_cast<const CStemChunk*>(pVoice);
            const QJsonArray heads = v["heads"].toArray();
            ASSERT_EQ(pStem->GetHeadCount(), heads.size());
            for (int h = 0; h < heads.size(); ++h) {
                const QJsonObject head = heads[h].toObject();
                const CNoteChunk* pHead = pStem->GetHead(h);
                EXPECT_EQ(pHead->GetPitchPosition(), head["pitch_position"].toInt()) << h;
                EXPECT_EQ(pHead->GetAccidental(), head["accidental"].toInt()) << h;
                EXPECT_EQ(pHead->GetMidiKey(TRUE), head["midi_key"].toInt()) << h;
                EXPECT_EQ(pHead->GetDiatonic(), head["diatonic"].toInt()) << h;
                EXPECT_EQ(pHead->GetAlteration(), head["alteration"].toInt()) << h;
            }
        }
    }
}

TEST_F(PartRecord, FixtureFilesLoadTheirStructure)
{
    // The versions lie on both sides of the gates: 520 has no voice blocks, 528 has volume and pan
    // without announcement, 575 lies just before the first line step and line count, 579 just
    // before the hidden line mask.
    for (const int nVersion : {520, 528, 575, 579, 585, 586}) {
        SCOPED_TRACE(nVersion);
        const QString strBase = QString("score_v%1").arg(nVersion);
        const QJsonObject expected = LoadExpectation(strBase);
        // Without this a missing description would be compared as zeros and empty lists.
        ASSERT_FALSE(expected.isEmpty());
        CZuzReader reader(FixturePath(strBase), nullptr);
        ASSERT_TRUE(reader.LoadFile());
        FirstBarDocument document(1);
        CScore score;
        ASSERT_TRUE(score.LoadZuz(&document, reader));
        EXPECT_TRUE(m_messages.empty());

        const QJsonArray parts = expected["parts"].toArray();
        ASSERT_EQ(score.GetPartCount(), parts.size());
        const QJsonObject expectedPart = parts[0].toObject();
        const CPart& part = *score.GetPart(0);
        EXPECT_EQ(part.GetName().ToQString(), expectedPart["name"].toString());
        const QJsonArray params = expectedPart["params"].toArray();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(part.GetParam(i), params[i].toInt()) << i;
        EXPECT_EQ(part.GetPageList().mode, expectedPart["page_list"].toObject()["mode"].toInt());
        EXPECT_EQ(static_cast<int>(part.GetPageList().pages.size()),
                  expectedPart["page_list"].toObject()["pages"].toArray().size());
        EXPECT_EQ(part.GetPageImageCount(), expectedPart["page_images"].toArray().size());

        const CSystemManager& manager = *part.GetSystemManager();
        EXPECT_TRUE(GridHolds(manager));
        const int nFirstBar =
            expected["score"].toObject()["document_properties"].toObject()["visible"].toObject()["8242"].toInt();
        const QJsonArray staves = expectedPart["staves"].toArray();
        // The counts are fatal checks, here and for systems and measures, because the loops below
        // use the same index for the JSON arrays.
        ASSERT_EQ(manager.GetStaffCount(), staves.size());
        for (int s = 0; s < manager.GetStaffCount(); ++s) {
            SCOPED_TRACE(s);
            EXPECT_EQ(manager.GetStaff(s)->GetPart(), &part);
            ExpectStaff(*manager.GetStaff(s), staves[s].toObject());
        }
        const QJsonArray systems = expectedPart["systems"].toArray();
        ASSERT_EQ(manager.GetSystemCount(), systems.size());
        for (int k = 0; k < manager.GetSystemCount(); ++k) {
            SCOPED_TRACE(k);
            const CSystem& system = *manager.GetSystem(k);
            const QJsonObject e = systems[k].toObject();
            EXPECT_EQ(system.GetManager(), &manager);
            EXPECT_EQ(system.GetIndex(), e["index"].toInt());
            EXPECT_EQ(system.GetWidth(), e["width"].toInt());
            EXPECT_EQ(system.GetMultiRest(), e["multi_measure_rest"].toInt());
            const QJsonArray layout = e["layout_params"].toArray();
            for (int nKind = 0; nKind < CSystem::paramCount; ++nKind)
                EXPECT_EQ(system.GetLayoutParam(nKind), layout[nKind].toInt()) << nKind;
            // The file's document settings number the first bar.
            EXPECT_EQ(system.GetBarNumber(), nFirstBar + k);
            const QJsonArray measures = e["measures"].toArray();
            ASSERT_EQ(system.GetMeasureCount(), measures.size());
            for (int s = 0; s < system.GetMeasureCount(); ++s) {
                SCOPED_TRACE(s);
                const QJsonObject m = measures[s].toObject();
                EXPECT_EQ(m["staff_index"].toInt(), s);
                ExpectMeasure(*system.GetMeasure(s), m);
                // Runs after the whole score is loaded and linked, as the keys and alterations of
                // the heads depend on clefs and key signatures from earlier measures.
                ExpectMeasureContent(*system.GetMeasure(s), m);
            }
        }
        // Every object got a new id from the document's counter.
        EXPECT_GT(document.GetObjectIdCounter().GetValue(), 0);
        EXPECT_NE(part.GetObjectId(), expectedPart["file_id"].toInt());
    }
}

// A file cut at every record boundary and inside every record fails as
// damaged; nothing it read stays attached.
TEST_F(PartRecord, TruncatedFilesAreReportedAsDamaged)
{
    const QJsonObject expected = LoadExpectation("score_v586");
    ASSERT_FALSE(expected.isEmpty());
    QFile file(FixturePath("score_v586").ToQString());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    const ZuzBytes whole(data.begin(), data.end());
    std::vector<int> cuts;
    for (const QJsonValue& record : expected["records"].toArray()) {
        const int nOffset = record.toObject()["offset"].toInt();
        const int nLength = record.toObject()["length"].toInt();
        // For a record at 100 with length 40 the cuts are 100, 105, 110, 120 and 139. The first
        // leaves only whole records, so that failure must come from records that are absent; the
        // last lacks a single byte.
        cuts.insert(cuts.end(), {nOffset, nOffset + 5, nOffset + 10, nOffset + nLength / 2, nOffset + nLength - 1});
    }
    for (const int nCut : cuts) {
        SCOPED_TRACE(nCut);
        // The messages gather in the fixture across the loop, so they are cleared for each cut to
        // make the count of exactly one meaningful.
        m_messages.clear();
        CZuzReader reader = DocumentReader(ZuzBytes(whole.begin(), whole.begin() + nCut));
        FirstBarDocument document(1);
        CScore score;
        EXPECT_FALSE(score.LoadZuz(&document, reader));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "File corrupted");
        EXPECT_EQ(score.GetPartCount(), 0);
    }
}

// A record no container lists is left out of the score.
TEST_F(PartRecord, UnlistedRecordsAreDropped)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    ZuzBytes bytes = WriteOnePartScore(score, 1, 1);
    // Id 77 is free, since the written score uses 1 to 6. The record is valid in itself and
    // differs from the others just in that no list names it.
    CMeasure stray(77);
    CZuzWriter writer("");
    stray.Write(writer, FALSE);
    const ZuzBytes extra = Written(writer);
    bytes.insert(bytes.end(), extra.begin(), extra.end());

    FirstBarDocument readDocument(1);
    CScore read;
    CZuzReader reader = DocumentReader(bytes);
    ASSERT_TRUE(read.LoadZuz(&readDocument, reader));
    const CSystemManager& manager = *read.GetPart(0)->GetSystemManager();
    EXPECT_TRUE(GridHolds(manager));
    ASSERT_EQ(manager.GetStaffCount(), 1);
    // Part, staff, left barline, system, measure and right barline. The stray measure took no id
    // from the counter.
    EXPECT_EQ(readDocument.GetObjectIdCounter().GetValue(), 1 + 1 + 1 + 1 + 1 + 1);
}

// Two records with one id, of one kind or of two, fail the load: the later
// one would take the links of the first.
TEST_F(PartRecord, RecordsSharingAnIdFailTheLoad)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    const ZuzBytes whole = WriteOnePartScore(score, 1, 1);
    // The staff is kept by reference and written again from the lambda below, so the score has to
    // outlive the loop.
    CStaff& staff = *score.GetPart(0)->GetSystemManager()->GetStaff(0);
    struct Case {
        const char* name;
        std::function<void(CZuzWriter&)> write;
        int nSharedId;
    };
    // The first case repeats a record with the same tag and id. The second uses another tag with
    // id 1, which is the part's because the part is numbered first. Ids must therefore be unique
    // over all kinds of record, not within one kind.
    const Case cases[] = {
        {"a second record of the staff", [&staff](CZuzWriter& writer) { staff.Write(writer, FALSE); },
         staff.GetObjectId()},
        {"a stem carrying the part's id", [](CZuzWriter& writer) { CStemChunk(1).WriteRecord(writer, FALSE); },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        CZuzWriter writer("");
        c.write(writer);
        // The extra record goes to the end, so the rightful owner of the id has already been read
        // when it turns up.
        ZuzBytes bytes = Concat({whole, Written(writer)});
        FirstBarDocument readDocument(1);
        CScore read;
        CZuzReader reader = DocumentReader(bytes);
        EXPECT_FALSE(read.LoadZuz(&readDocument, reader));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "File corrupted");
        EXPECT_EQ(reader.GetFailure().strReason,
                  "id " + std::to_string(c.nSharedId) + " carried by an earlier record too");
        EXPECT_EQ(reader.GetFailure().id, c.nSharedId);
        EXPECT_EQ(read.GetPartCount(), 0);
    }
}

// Records whose owner ids disagree with the lists that name them: the
// listing container refuses them, the load fails as damaged, and every
// object read is freed (the sanitizer build checks the last part).
TEST_F(PartRecord, RecordsNamingAnotherOwnerAreRefused)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    const ZuzBytes whole = WriteOnePartScore(score, 2, 2);

    // The owner's id in the first record of the tag; the first barline's
    // system after it.
    const std::pair<LONG, size_t> fields[] = {
        {MakeTag("staf"), 0}, {MakeTag("syst"), 0}, {MakeTag("meas"), 0}, {MakeTag("brln"), 8}};
    for (const auto& [tag, nOffset] : fields) {
        SCOPED_TRACE(tag);
        ZuzBytes bytes = whole;
        CZuzReader scan = DocumentReader(bytes);
        ASSERT_TRUE(scan.ReadHeader());
        ZuzRecordFrame frame;
        // Leaves the loop with the frame of the first record that has the tag. If none has it, the
        // frame holds another tag and the assertion below stops the test.
        while (scan.ReadRecordFrame(frame) && frame.tag != tag)
            scan.SkipToRecordEnd(frame);
        ASSERT_EQ(frame.tag, tag);
        const size_t nField = static_cast<size_t>(frame.nStart) + ZUZ_RECORD_FRAME_SIZE + nOffset;
        // Changes one byte of the four-byte id. The score has only the ids 1 to 12, so with 0x7F
        // in any of its bytes the field names no object of the file.
        bytes[nField + 3] = 0x7F;

        m_messages.clear();
        FirstBarDocument readDocument(1);
        CScore read;
        CZuzReader reader = DocumentReader(bytes);
        EXPECT_FALSE(read.LoadZuz(&readDocument, reader));
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_EQ(m_messages[0], "File corrupted");
        EXPECT_EQ(read.GetPartCount(), 0);
    }
}

// The records a part writes, in order, as tag and id.
std::vector<std::pair<LONG, int>> RecordsOf(const ZuzBytes& bytes)
{
    // Reads from the first byte on without asking for a header, because a part written on its own
    // has none. It stops at the end of the bytes or at the first frame that cannot be read.
    CZuzReader reader = ReaderOver(bytes);
    std::vector<std::pair<LONG, int>> records;
    ZuzRecordFrame frame;
    while (reader.GetRemaining() > 0 && reader.ReadRecordFrame(frame)) {
        records.emplace_back(frame.tag, frame.id);
        reader.SkipToRecordEnd(frame);
    }
    return records;
}

// Copy mode: no header, every structural record, and of a measure's chunks
// only the copy-marked ones that are not MIDI meta events, listed as
// written.
TEST_F(PartRecord, CopyModeWritesTheCopyMarkedChunksOfAMeasure)
{
    FirstBarDocument document(1);
    CScore score;
    score.SetDocument(&document);
    CPart sourcePart(0);
    FillPart(score, sourcePart, 1, 1, 1);
    const CSystemManager& manager = *sourcePart.GetSystemManager();
    CMeasure* pMeasure = manager.GetSystem(0)->GetMeasure(0);
    const LONG text = MakeTag("text");
    const LONG meta = MakeTag("meta");
    // Four chunks cover the cases: 91 and 94 are marked texts and get copied, 92 is marked but a
    // meta event, and 93 is a text without a mark.
    scoretest::Place<scoretest::TestChunk>(pMeasure, 0x100, 91, text)->SetCopyMark(TRUE);
    scoretest::Place<scoretest::TestChunk>(pMeasure, 0x200, 92, meta)->SetCopyMark(TRUE);
    scoretest::Place<scoretest::TestChunk>(pMeasure, 0x300, 93, text);
    scoretest::Place<scoretest::TestChunk>(pMeasure, 0x400, 94, text)->SetCopyMark(TRUE);

    const LONG part = MakeTag("part");
    const LONG staf = MakeTag("staf");
    const LONG brln = MakeTag("brln");
    const LONG syst = MakeTag("syst");
    const LONG meas = MakeTag("meas");
    const int nStaff = manager.GetStaff(0)->GetObjectId();
    const CSystem* pSystem = manager.GetSystem(0);
    const int nLeft = pSystem->GetLeftBarline()->GetObjectId();
    const int nRight = pSystem->GetRightBarline()->GetObjectId();
    const int nSystem = pSystem->GetObjectId();
    const int nMeasure = pMeasure->GetObjectId();
    for (const BOOL bCopy : {FALSE, TRUE}) {
        SCOPED_TRACE(bCopy);
        CZuzWriter writer("");
        sourcePart.Write(writer, bCopy);
        const ZuzBytes bytes = Written(writer);
        // The order of the records: part, staff, left barline, system, measure, the chunks of the
        // measure and the right barline last.
        std::vector<std::pair<LONG, int>> expected = {{part, sourcePart.GetObjectId()}, {staf, nStaff}, {brln, nLeft},
                                                      {syst, nSystem}, {meas, nMeasure}};
        // A full write takes all four chunks, whatever their marks; a copy takes only 91 and 94.
        const std::vector<int> chunks = bCopy ? std::vector<int>{91, 94} : std::vector<int>{91, 92, 93, 94};
        for (const int nId : chunks)
            expected.emplace_back(nId == 92 ? meta : text, nId);
        expected.emplace_back(brln, nRight);
        EXPECT_EQ(RecordsOf(bytes), expected);

        // The measure's chunk list names exactly what follows it.
        CZuzReader reader = ReaderOver(bytes);
        ZuzRecordFrame frame;
        // Stops with the reader at the body of the measure record, where Read has to begin.
        while (reader.ReadRecordFrame(frame) && frame.tag != meas)
            reader.SkipToRecordEnd(frame);
        CMeasure read(frame.id);
        read.Read(reader);
        // A measure read alone has just the ids of its chunks and not the chunks themselves, so
        // the list of ids is compared. It must leave out 92 and 93 in copy mode, or it would name
        // chunks that no record follows for.
        EXPECT_EQ(read.GetReferenceLists()[CMeasure::CHUNK_ID_LIST], chunks);
    }
}

} // namespace
} // namespace tv
