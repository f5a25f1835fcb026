#include "Score/Staff.h"

#include "../Undo/UndoTestModel.h"
#include "Score/BeamChunk.h"
#include "Score/ClefChunk.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Score.h"
#include "Score/StaffPositionWord.h"
#include "Score/TabulatureNoteChunk.h"
#include "Score/TabulatureStemChunk.h"
#include "ScoreTestModel.h"
#include "Undo/OperationHistory.h"
#include "Undo/OperationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace tv {
namespace {

using scoretest::AddHead;
using scoretest::EIGHTH;
using scoretest::PlaceEvent;
using scoretest::QUARTER;
using scoretest::TestGrid;

// Staff steps of the treble staff's notes used here.
constexpr int STEP_A3 = STAFF_STEP_BOTTOM_LINE - 4; // key 57
constexpr int STEP_E4 = STAFF_STEP_BOTTOM_LINE;     // key 64
constexpr int STEP_G4 = STAFF_STEP_BOTTOM_LINE + 2; // key 67

// The keys a voice chunk sounds now, lowest first.
std::vector<int> SoundingKeys(const CDurationChunk* pChunk)
{
    std::vector<int> keys;
    if (const auto* pStem = TagCast<CStemChunk>(pChunk)) {
        for (int i = 0; i < pStem->GetHeadCount(); ++i)
            keys.push_back(pStem->GetHead(i)->GetMidiKey(FALSE));
    } else if (const auto* pChord = TagCast<CTabulatureStemChunk>(pChunk)) {
        for (int i = 0; i < pChord->GetHeadCount(); ++i)
            keys.push_back(pChord->GetHead(i)->GetMidiKey(FALSE));
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// One staff over two bars under a treble clef, with a score whose default
// templates the tablature staff names. Bar 1 holds a chord (A3 E4) in
// voice 1 and a G4 in voices 2 and 3; bar 2 an A3 dotted eighth in voice 2
// and a rest in voice 1.
class StaffConversionTest : public testing::Test {
protected:
    StaffConversionTest()
    {
        grid.part.SetScore(&score);
        InsertClefDirectly(grid.Measure(0, 0), 0, 900);
        CVerticalEventChunk* pChord = PlaceEvent(grid.Measure(0, 0), 0x1000, 3, {QUARTER});
        AddHead(pChord, 0, 301, STEP_A3);
        AddHead(pChord, 0, 302, STEP_E4);
        CVerticalEventChunk* pVoices = PlaceEvent(grid.Measure(0, 0), 0x4000, 4, {0, QUARTER, QUARTER});
        AddHead(pVoices, 1, 401, STEP_G4);
        AddHead(pVoices, 2, 402, STEP_G4);
        CVerticalEventChunk* pDotted = PlaceEvent(grid.Measure(0, 1), 0x1000, 5, {-QUARTER, EIGHTH});
        AddHead(pDotted, 1, 501, STEP_A3);
        pDotted->GetVoiceChunk(1)->ChangeParam(nullptr, CDurationChunk::paramDots, 1);
        for (int k = 0; k < 2; ++k)
            grid.Measure(0, k)->UpdateTimePositions();
    }
    ~StaffConversionTest() override { grid.part.SetScore(nullptr); }

    CStaff* Staff() const { return grid.Staff(0); }

    // What a conversion changes and undo must restore: per bar the line
    // spacing, count and first step, the clef kinds and key signature, and
    // per event the voices with value, dots and sounding keys; then the
    // staff's template, name and programs.
    std::string Describe() const
    {
        std::ostringstream out;
        for (int k = 0; k < Staff()->GetMeasureCount(); ++k) {
            const CMeasure* pMeasure = Staff()->GetMeasure(k);
            out << "bar" << k << " p2 " << pMeasure->GetParam(CMeasure::paramLayoutLength2) << " lines "
                << pMeasure->GetStaffLineCount() << " step " << std::hex << pMeasure->GetBottomStep() << std::dec
                << " key " << pMeasure->StartsKeySignature() << " clefs";
            for (const auto& pChunk : pMeasure->GetChunks()) {
                if (const auto* pClef = TagCast<CClefChunk>(pChunk.get()))
                    out << " " << pClef->GetKind();
            }
            for (const auto& pChunk : pMeasure->GetChunks()) {
                const auto* pEvent = TagCast<CVerticalEventChunk>(pChunk.get());
                for (int nSlot = 0; pEvent != nullptr && nSlot < CVerticalEventChunk::VOICE_SLOTS; ++nSlot) {
                    const CDurationChunk* pVoice = pEvent->GetVoiceChunk(nSlot);
                    if (pVoice == nullptr)
                        continue;
                    out << " | " << pEvent->GetPosition() << "/" << nSlot << (IsA<CStemChunk>(pVoice) ? " stem" : IsA<CTabulatureStemChunk>(pVoice) ? " chord" : " rest")
                        << " nv" << pVoice->GetNoteValue() << " d" << pVoice->GetDots() << " down"
                        << pVoice->IsStemDown();
                    for (int nKey : SoundingKeys(pVoice))
                        out << " " << nKey;
                }
            }
            out << "\n";
        }
        out << "template " << Staff()->GetTemplateIndex() << " name '" << Staff()->GetOwnName().GetString()
            << "' programs";
        for (int v = 0; v < CStaff::VOICE_COUNT; ++v)
            out << " " << Staff()->GetVoiceProgram(v);
        return out.str();
    }
    CDurationChunk* Voice(int nSystem, int nEventId, int nSlot) const
    {
        const auto* pEvent = TagCast<CVerticalEventChunk>(grid.Measure(0, nSystem)->FindChunkById(nEventId));
        return pEvent != nullptr ? pEvent->GetVoiceChunk(nSlot) : nullptr;
    }
    int StartClefKind() const
    {
        const CClefChunk* pClef = grid.Measure(0, 0)->FindClefAtStart();
        return pClef != nullptr ? pClef->GetKind() : 0;
    }
    // Undoes every step taken since the count given.
    void UndoTo(size_t nSteps)
    {
        while (history.GetUndoCount() > nSteps)
            ASSERT_GE(history.Undo(), 1);
    }

    TestGrid grid{1, 2};
    CScore score;
    undotest::TestDocument document{&grid};
    COperationHistory history{&document};
    COperationManager manager{&document, &history, &grid.counter};
};

TEST_F(StaffConversionTest, TheFixtureSoundsTheKeysItWasWrittenFor)
{
    EXPECT_EQ(SoundingKeys(Voice(0, 3, 0)), (std::vector<int>{57, 64}));
    EXPECT_EQ(SoundingKeys(Voice(0, 4, 1)), std::vector<int>{67});
    EXPECT_EQ(SoundingKeys(Voice(1, 5, 1)), std::vector<int>{57});
}

// Guitar and bass: the staff keeps its height, the clef its tuning (the
// first pitch given for the top string), every note its key; the third
// voice goes; the template, name and programs follow, all in one step that
// undo takes back whole.
TEST_F(StaffConversionTest, ToTablatureKeepsKeysAndStaffHeightAndUndoesAsOneStep)
{
    struct Case {
        int nStrings;
        std::vector<int> pitches; // empty: the default tuning
        int nSpacing;
        int nTemplate;
        int nBottomStringPitch;
    };
    const Case cases[] = {
        {6, {}, 4 * 609 / 5, 9, 52},
        {4, {43, 38, 33, 28}, 4 * 609 / 3, 13, 28},
    };
    const std::string before = Describe();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nStrings);
        const size_t nSteps = history.GetUndoCount();
        ASSERT_TRUE(Staff()->ConvertToTablature(&manager, c.nStrings, c.pitches.empty() ? nullptr : c.pitches.data(),
                                                FALSE, nullptr));
        EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
        EXPECT_TRUE(Staff()->IsTablature());
        for (int k = 0; k < 2; ++k) {
            const CMeasure* pMeasure = grid.Measure(0, k);
            EXPECT_EQ(pMeasure->GetParam(CMeasure::paramLayoutLength2), c.nSpacing);
            EXPECT_EQ(pMeasure->GetStaffLineCount(), c.nStrings);
            EXPECT_EQ(pMeasure->GetBottomStep(), 0x8005 - c.nStrings);
        }
        EXPECT_EQ(grid.Measure(0, 0)->GetStringPitch(0, 0), c.nBottomStringPitch);
        ASSERT_TRUE(IsA<CTabulatureStemChunk>(Voice(0, 3, 0)));
        EXPECT_EQ(SoundingKeys(Voice(0, 3, 0)), (std::vector<int>{57, 64}));
        ASSERT_TRUE(IsA<CTabulatureStemChunk>(Voice(0, 4, 1)));
        EXPECT_EQ(SoundingKeys(Voice(0, 4, 1)), std::vector<int>{67});
        EXPECT_EQ(Voice(0, 4, 2), nullptr);
        CDurationChunk* pDotted = Voice(1, 5, 1);
        ASSERT_TRUE(IsA<CTabulatureStemChunk>(pDotted));
        EXPECT_EQ(pDotted->GetNoteValue(), EIGHTH);
        EXPECT_EQ(pDotted->GetDots(), 1);
        EXPECT_EQ(SoundingKeys(pDotted), std::vector<int>{57});
        EXPECT_TRUE(IsA<CRestChunk>(Voice(1, 5, 0)));
        EXPECT_EQ(Staff()->GetTemplateIndex(), c.nTemplate);
        for (int v = 0; v < CStaff::VOICE_COUNT; ++v)
            EXPECT_EQ(Staff()->GetVoiceProgram(v), 255);

        UndoTo(nSteps);
        EXPECT_EQ(Describe(), before);
    }
}

// Four strings read as a bass part, six as treble; a chord alone in its
// event leaves the event in place for its stem, and slot 1 points down.
TEST_F(StaffConversionTest, TablatureBackToNormalTakesTheClefByItsLineCountAndKeepsKeys)
{
    struct Case {
        int nStrings;
        int nClef;
    };
    const std::string before = Describe();
    for (const Case c : {Case{4, CClefChunk::kindBass}, Case{6, CClefChunk::kindTreble}}) {
        SCOPED_TRACE(c.nStrings);
        const size_t nSteps = history.GetUndoCount();
        ASSERT_TRUE(Staff()->ConvertToTablature(&manager, c.nStrings, nullptr, FALSE, nullptr));
        const int nTabSpacing = grid.Measure(0, 0)->GetParam(CMeasure::paramLayoutLength2);
        Staff()->ConvertToNormal(&manager, nullptr);
        EXPECT_FALSE(Staff()->IsTablature());
        EXPECT_EQ(StartClefKind(), c.nClef);
        EXPECT_EQ(grid.Measure(0, 0)->GetStaffLineCount(), 5);
        EXPECT_EQ(grid.Measure(0, 0)->GetBottomStep(), 0x8000);
        EXPECT_EQ(grid.Measure(0, 0)->GetParam(CMeasure::paramLayoutLength2), (c.nStrings - 1) * nTabSpacing / 4);
        ASSERT_TRUE(IsA<CStemChunk>(Voice(0, 3, 0)));
        EXPECT_EQ(SoundingKeys(Voice(0, 3, 0)), (std::vector<int>{57, 64}));
        EXPECT_FALSE(Voice(0, 3, 0)->IsStemDown());
        ASSERT_TRUE(IsA<CStemChunk>(Voice(0, 4, 1)));
        EXPECT_EQ(SoundingKeys(Voice(0, 4, 1)), std::vector<int>{67});
        EXPECT_TRUE(Voice(0, 4, 1)->IsStemDown());
        ASSERT_TRUE(IsA<CStemChunk>(Voice(1, 5, 1)));
        EXPECT_EQ(Voice(1, 5, 1)->GetDots(), 1);
        EXPECT_EQ(SoundingKeys(Voice(1, 5, 1)), std::vector<int>{57});
        UndoTo(nSteps);
        EXPECT_EQ(Describe(), before);
    }
}

// Beamed chords stay beamed through both conversions, one chord per stem.
TEST_F(StaffConversionTest, BeamsFollowTheConvertedVoices)
{
    CMeasure* pMeasure = grid.Measure(0, 1);
    CVerticalEventChunk* pFirst = PlaceEvent(pMeasure, 0x5000, 6, {EIGHTH});
    CVerticalEventChunk* pSecond = PlaceEvent(pMeasure, 0x6000, 7, {EIGHTH});
    AddHead(pFirst, 0, 601, STEP_E4);
    AddHead(pSecond, 0, 701, STEP_G4);
    CBeamChunkData* pBeam = CBeamChunkData::CreateInStaff(nullptr, Staff());
    pBeam->AddStem(pFirst->GetVoiceChunk(0));
    pBeam->AddStem(pSecond->GetVoiceChunk(0));
    pMeasure->UpdateTimePositions();

    ASSERT_TRUE(Staff()->ConvertToTablature(&manager, 6, nullptr, FALSE, nullptr));
    ASSERT_TRUE(IsA<CTabulatureStemChunk>(pFirst->GetVoiceChunk(0)));
    EXPECT_EQ(pBeam->GetStemCount(), 2);
    EXPECT_EQ(pFirst->GetVoiceChunk(0)->GetBeam(), pBeam);
    EXPECT_EQ(pSecond->GetVoiceChunk(0)->GetBeam(), pBeam);

    Staff()->ConvertToNormal(&manager, nullptr);
    ASSERT_TRUE(IsA<CStemChunk>(pFirst->GetVoiceChunk(0)));
    EXPECT_EQ(pBeam->GetStemCount(), 2);
    EXPECT_EQ(pSecond->GetVoiceChunk(0)->GetBeam(), pBeam);
    EXPECT_EQ(SoundingKeys(pSecond->GetVoiceChunk(0)), std::vector<int>{67});
}

TEST_F(StaffConversionTest, PercussionReplacesEveryClefAndKeySignatureOnce)
{
    InsertClefDirectly(grid.Measure(0, 1), 0x2000, 901);
    InsertKeySignatureDirectly(grid.Measure(0, 1), 902)->Set(2, 0, FALSE);
    const size_t nSteps = history.GetUndoCount();
    const std::string before = Describe();

    Staff()->ConvertToPercussion(&manager, nullptr);
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_TRUE(Staff()->IsPercussion());
    EXPECT_FALSE(grid.Measure(0, 1)->StartsKeySignature());
    EXPECT_EQ(grid.Measure(0, 1)->FindChunkByTag(CClefChunk::TAG), nullptr);
    // The notes stay where they were written.
    EXPECT_EQ(TagCast<CStemChunk>(Voice(0, 3, 0))->GetHeadCount(), 2);
    const std::string percussion = Describe();

    Staff()->ConvertToPercussion(&manager, nullptr);
    EXPECT_EQ(history.GetUndoCount(), nSteps + 1);
    EXPECT_EQ(Describe(), percussion);

    UndoTo(nSteps);
    EXPECT_EQ(Describe(), before);
}

// A tablature staff is made normal on the way: its chords become stems.
TEST_F(StaffConversionTest, TablatureToPercussionGoesThroughNormalStems)
{
    ASSERT_TRUE(Staff()->ConvertToTablature(&manager, 6, nullptr, FALSE, nullptr));
    Staff()->ConvertToPercussion(&manager, nullptr);
    EXPECT_TRUE(Staff()->IsPercussion());
    EXPECT_EQ(grid.Measure(0, 0)->GetStaffLineCount(), 5);
    EXPECT_TRUE(IsA<CStemChunk>(Voice(0, 3, 0)));
    EXPECT_TRUE(IsA<CStemChunk>(Voice(1, 5, 1)));
}

// A percussion staff, and a tablature staff when asked, is made normal
// first: the new chords sound what the normal staff's notes sound.
TEST_F(StaffConversionTest, PercussionAndReconvertedTablatureAreMadeNormalFirst)
{
    Staff()->ConvertToPercussion(&manager, nullptr);
    ASSERT_TRUE(Staff()->ConvertToTablature(&manager, 6, nullptr, FALSE, nullptr));
    EXPECT_TRUE(Staff()->IsTablature());
    ASSERT_TRUE(IsA<CTabulatureStemChunk>(Voice(0, 3, 0)));
    EXPECT_EQ(SoundingKeys(Voice(0, 3, 0)), (std::vector<int>{57, 64}));

    const int bass[] = {43, 38, 33, 28};
    ASSERT_TRUE(Staff()->ConvertToTablature(&manager, 4, bass, TRUE, nullptr));
    EXPECT_EQ(grid.Measure(0, 0)->GetStaffLineCount(), 4);
    EXPECT_EQ(SoundingKeys(Voice(0, 3, 0)), (std::vector<int>{57, 64}));
    EXPECT_EQ(SoundingKeys(Voice(1, 5, 1)), std::vector<int>{57});
}

// With fewer than two strings there is no line distance to share out: the
// staff stays as it is and no step is taken.
TEST_F(StaffConversionTest, TablatureOfFewerThanTwoStringsIsRefused)
{
    const std::string before = Describe();
    const size_t nSteps = history.GetUndoCount();
    for (int nStrings : {1, 0, -3}) {
        EXPECT_FALSE(Staff()->ConvertToTablature(&manager, nStrings, nullptr, FALSE, nullptr));
        EXPECT_EQ(history.GetUndoCount(), nSteps);
        EXPECT_EQ(Describe(), before);
    }
}

// Without a recorder the conversion applies directly with the document's
// ids and still keeps the keys.
TEST_F(StaffConversionTest, WithoutRecorderTheConversionAppliesDirectly)
{
    ASSERT_TRUE(Staff()->ConvertToTablature(nullptr, 6, nullptr, FALSE, nullptr));
    EXPECT_EQ(history.GetUndoCount(), 0u);
    ASSERT_TRUE(IsA<CTabulatureStemChunk>(Voice(0, 3, 0)));
    EXPECT_EQ(SoundingKeys(Voice(0, 3, 0)), (std::vector<int>{57, 64}));
    Staff()->ConvertToNormal(nullptr, nullptr);
    ASSERT_TRUE(IsA<CStemChunk>(Voice(0, 3, 0)));
    EXPECT_EQ(SoundingKeys(Voice(0, 3, 0)), (std::vector<int>{57, 64}));
}

} // namespace
} // namespace tv
