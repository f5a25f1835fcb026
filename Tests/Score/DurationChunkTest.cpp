/*
 * Checks how long stems and rests last, how they take a voice slot in a vertical event, and how
 * they are stored and read back. Lengths come from the note value, dots, tuplets and tremolo, with
 * grace notes shortened only when the played length is asked for. The slot tests hand ownership
 * from the test to the event once an attachment succeeds. The record tests write through
 * CZuzWriter and read the result again, once from a real rest and otherwise from a record built by
 * hand with bad fields.
 */
#include "Score/DurationChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Score/ZuzObjectReader.h"
#include "ScoreTestModel.h"
#include "Undo/StemOperations.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

using scoretest::PlaceEvent;
using scoretest::TestGrid;

// A stem in the tuplets given, optionally in a two-note tremolo.
class TupletStem : public CStemChunk {
public:
    // Supplies tuplets and tremolo directly through the two overrides that the length calculations
    // consult, so no tuplet or tremolo objects have to be built around the stem.
    TupletStem(int nId, int nNoteValue, std::vector<TupletRatio> tuplets, BOOL bTremolo = FALSE)
        : CStemChunk(nId, nNoteValue), m_tuplets(std::move(tuplets)), m_bTremolo(bTremolo)
    {
    }
    std::vector<TupletRatio> GetTupletRatios() const override { return m_tuplets; }
    BOOL HasTremolo() const override { return m_bTremolo; }

private:
    std::vector<TupletRatio> m_tuplets;
    BOOL m_bTremolo;
};

TEST(DurationChunk, LengthOfNoteValuesDotsTupletsAndTremolos)
{
    struct Case {
        int nValue;
        int nDots;
        DWORD dwLength;
    };
    // Each note value is half as long as the one before: 344064 for value 1 and 43008 for value 4.
    // Each dot adds half of the previous addition, so value 9 with six dots is 1344 + 672 + 336 +
    // 168 + 84 + 42 + 21 = 2667.
    const Case cases[] = {
        {1, 0, 344064}, {2, 0, 172032}, {4, 0, 43008}, {4, 1, 64512},
        {9, 0, 1344},   {9, 6, 2667},   {3, 2, 150528},
    };
    for (const Case& c : cases) {
        const CStemChunk stem(1, c.nValue, c.nDots);
        EXPECT_EQ(stem.GetDuration(TRUE), c.dwLength) << c.nValue << " dots " << c.nDots;
        EXPECT_EQ(stem.GetDuration(FALSE), c.dwLength) << "no grace, no offset";
        EXPECT_EQ(CDurationChunk::GetNoteValueLength(c.nValue, c.nDots), c.dwLength);
    }
    // Note values run from 1 to 9. Anything outside gives length 0.
    EXPECT_EQ(CDurationChunk::GetNoteValueLength(0, 0), 0u);
    EXPECT_EQ(CDurationChunk::GetNoteValueLength(10, 0), 0u);

    // Value 5 lasts 21504, and three in the time of two gives 21504 * 2 / 3 = 14336. Nesting the
    // same ratio again gives 9557.33, cut to 9557.
    EXPECT_EQ(TupletStem(1, 5, {{3, 2}}).GetDuration(TRUE), 14336u);
    // Each division truncates.
    EXPECT_EQ(TupletStem(1, 5, {{3, 2}, {3, 2}}).GetDuration(TRUE), 9557u);
    EXPECT_EQ(TupletStem(1, 3, {}, TRUE).GetDuration(TRUE), 43008u);
}

TEST(DurationChunk, DivisionsForExchangeFormats)
{
    struct Case {
        int nValue;
        int nDots;
        std::vector<CDurationChunk::TupletRatio> tuplets;
        BOOL bTremolo;
        int nLength;  // with 12 divisions per quarter
        int nNeeded;
        int nActual;  // 0: no time modification
        int nNormal;
    };
    // Value 4 is the quarter with 12 divisions. The row with two tuplets goes 6, 4, then 3.2 cut
    // to 3, its ratios multiply to 15:8, and it needs 2 * 3 * 5 = 30 divisions. A tremolo doubles
    // the first number of the ratio, so 3:2 becomes 6:2 and is not reduced.
    const Case cases[] = {
        {4, 0, {}, FALSE, 12, 1, 0, 0},
        {1, 0, {}, FALSE, 96, 1, 0, 0},
        {3, 1, {}, FALSE, 36, 2, 0, 0},
        {6, 0, {}, FALSE, 3, 4, 0, 0},
        {5, 2, {}, FALSE, 10, 8, 0, 0},       // 6 + 3 + 1 (the last half truncates)
        {5, 0, {{3, 2}}, FALSE, 4, 6, 3, 2},
        {5, 0, {{3, 2}, {5, 4}}, FALSE, 3, 30, 15, 8},
        {3, 0, {}, TRUE, 12, 1, 2, 1},        // each half of a two-note tremolo
        {4, 0, {{3, 2}}, TRUE, 4, 3, 6, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nValue << " dots " << c.nDots << " tuplets " << c.tuplets.size());
        TupletStem stem(1, c.nValue, c.tuplets, c.bTremolo);
        // The test class takes no dot count, so the dots are set afterwards.
        stem.ChangeParam(nullptr, CDurationChunk::paramDots, c.nDots);
        EXPECT_EQ(stem.GetLengthInDivisions(12), c.nLength);
        EXPECT_EQ(stem.GetDivisionsNeeded(), c.nNeeded);
        // Both start at 0 because the rows without a time modification expect them to be left at 0
        // when the call returns false.
        int nActual = 0, nNormal = 0;
        EXPECT_EQ(stem.GetTimeModification(nActual, nNormal), c.nActual != 0);
        EXPECT_EQ(nActual, c.nActual);
        EXPECT_EQ(nNormal, c.nNormal);
    }
}

TEST(DurationChunk, GraceNotesPlayShorterButKeepTheirWrittenLength)
{
    TestGrid grid(1, 1);
    CMeasure* pMeasure = grid.Measure(0, 0);
    const CVerticalEventChunk* pAcciaccatura =
        PlaceEvent(pMeasure, 0x100, 1, {scoretest::EIGHTH}, CVerticalEventChunk::graceAcciaccatura);
    const CVerticalEventChunk* pAppoggiatura =
        PlaceEvent(pMeasure, 0x200, 2, {scoretest::EIGHTH}, CVerticalEventChunk::graceAppoggiatura);
    // The written eighth is 21504. The acciaccatura plays 8601, two fifths of that with the
    // fraction dropped, and the appoggiatura 7168, exactly a third.
    EXPECT_EQ(pAcciaccatura->GetVoiceChunk(0)->GetDuration(FALSE), 8601u);
    EXPECT_EQ(pAppoggiatura->GetVoiceChunk(0)->GetDuration(FALSE), 7168u);
    EXPECT_EQ(pAcciaccatura->GetVoiceChunk(0)->GetDuration(TRUE), 21504u);
}

TEST(DurationChunk, SlotAttachmentTakesTheFirstFreeSlotAndRefusesAFifth)
{
    CVerticalEventChunk event(1);
    // Five stems compete for four slots. The last is never attached, so the vector goes on owning
    // it when the others are released below.
    std::vector<std::unique_ptr<CStemChunk>> stems;
    for (int i = 0; i < 5; ++i)
        stems.push_back(std::make_unique<CStemChunk>(10 + i));
    stems[0]->SetVoiceSlot(0);
    stems[1]->SetVoiceSlot(1);
    ASSERT_TRUE(stems[0]->AttachToVerticalEvent(&event));
    ASSERT_TRUE(stems[1]->AttachToVerticalEvent(&event));
    // A taken slot is refused.
    auto pClash = std::make_unique<CRestChunk>(20);
    pClash->SetVoiceSlot(1);
    EXPECT_FALSE(pClash->AttachToVerticalEvent(&event));
    EXPECT_EQ(pClash->GetVerticalEvent(), nullptr);

    // This stem was given no slot. It takes slot 2, the first one free, and its voice number
    // becomes the slot plus one.
    ASSERT_TRUE(stems[2]->AttachToVerticalEvent(&event));
    EXPECT_EQ(stems[2]->GetVoiceSlot(), 2);
    EXPECT_EQ(stems[2]->GetVoiceNumber(), 3);
    ASSERT_TRUE(stems[3]->AttachToVerticalEvent(&event));
    EXPECT_FALSE(stems[4]->AttachToVerticalEvent(&event));
    EXPECT_EQ(stems[4]->GetVerticalEvent(), nullptr);
    EXPECT_EQ(event.CountVoices(FALSE), 4);
    EXPECT_EQ(event.GetFirstFreeSlot(), -1);

    // The event owns what it holds.
    for (int i = 0; i < 4; ++i)
        stems[static_cast<size_t>(i)].release();
    // Emptying slot 1 between two occupied ones shows that stepping to the next voice skips the
    // gap and goes from slot 0 to slot 2.
    CDurationChunk* pSecond = event.GetVoiceChunk(1);
    pSecond->DetachFromVerticalEvent(TRUE);
    EXPECT_TRUE(event.IsVoiceSlotFree(1));
    EXPECT_EQ(event.GetNextVoiceChunk(event.GetVoiceChunk(0)), event.GetVoiceChunk(2));
}

TEST(DurationChunk, RecordBodyRoundTripsAndIsShorterWithoutImageRegion)
{
    CVerticalEventChunk event(7);
    auto pRest = std::make_unique<CRestChunk>(8, 3, 1);
    pRest->SetVoiceSlot(2);
    COpDurationChunkPermanentVoice::Change(nullptr, pRest.get(), 2);
    // Slot 2 alone would give voice number 3. Using 6 shows that the number is stored by itself
    // and not worked out from the slot on reading.
    pRest->ChangeParam(nullptr, CDurationChunk::paramVoiceNumber, 6);
    pRest->ChangeParam(nullptr, CDurationChunk::paramFermata, -1);
    pRest->ChangeHidden(nullptr, TRUE);
    ASSERT_TRUE(pRest->AttachToVerticalEvent(&event));
    // The event owns the rest once it is attached, so the smart pointer has to let go or the rest
    // would be deleted twice.
    CRestChunk* pHeld = pRest.release();

    CZuzWriter plain(CString{});
    pHeld->WriteRecord(plain, FALSE);
    pHeld->SetImageRegion(tagImageRegion(0, RECT{1, 2, 3, 4}));
    CZuzWriter withRegion(CString{});
    pHeld->WriteRecord(withRegion, FALSE);
    // The page number is written in both cases, so a region adds only its rectangle: four
    // coordinates of 4 bytes.
    EXPECT_EQ(withRegion.GetPosition() - plain.GetPosition(), 16);

    CZuzReader reader(withRegion, nullptr);
    CLoadedObjects objects;
    ASSERT_TRUE(ReadZuzObjects(objects, reader));
    ASSERT_EQ(objects.GetObjects().size(), 1u);
    std::unique_ptr<CScoreObject> pObject = objects.Take(objects.GetObjects().front());
    const auto* pRead = dynamic_cast<const CRestChunk*>(pObject.get());
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetObjectId(), 8);
    // The event itself was not written. The record holds only its id, 7, which comes back as a
    // reference.
    EXPECT_EQ(pRead->GetReferenceLists()[0], std::vector<int>{7});
    EXPECT_EQ(pRead->GetVoiceSlot(), 2);
    EXPECT_EQ(pRead->GetPermanentVoice(), 2);
    EXPECT_EQ(pRead->GetNoteValue(), 3);
    EXPECT_EQ(pRead->GetDots(), 1);
    EXPECT_EQ(pRead->GetVoiceNumber(), 6);
    EXPECT_EQ(pRead->GetFermata(), -1);
    // The tempo was never set above, so 50 is the default making the round trip.
    EXPECT_EQ(pRead->GetFermataTempo(), 50);
    EXPECT_TRUE(pRead->IsHidden());
    tagImageRegion region;
    pRead->GetImageRegion(region);
    EXPECT_EQ(region.page, 0);
    EXPECT_EQ(region.rect.bottom, 4);
}

// A 'stem' record with the common body; slot and note value as given.
CZuzWriter StemRecord(signed char nSlot, WORD wNoteValue)
{
    CZuzWriter writer(CString{});
    writer.BeginRecord(MakeTag("stem"), 5);
    const int nEvent = 4;
    writer.WriteValue(&nEvent, 4);
    writer.WriteValue(&nSlot, 1);
    const signed char nPermanent = -1;
    writer.WriteValue(&nPermanent, 1);
    writer.WriteValue(&wNoteValue, 2);
    const BYTE zeros[5] = {};
    for (const BYTE& b : zeros)
        writer.WriteValue(&b, 1);
    const short nNoPage = -1;
    writer.WriteValue(&nNoPage, 2);
    // The stem's own fields, all empty: 15 articulation bytes, the length,
    // the partial-beam side and two empty id arrays.
    const BYTE tail[24] = {};
    for (const BYTE& b : tail)
        writer.WriteValue(&b, 1);
    writer.EndRecord();
    return writer;
}

TEST(DurationChunk, DamagedSlotOrNoteValueFailsTheLoad)
{
    struct Case {
        signed char nSlot;
        WORD wNoteValue;
        BOOL bAccepted;
    };
    // Accepted slots are -1 (none) to 3 and note values 1 to 9, so the rows sit on both edges and
    // just outside. 0x8004 has 4 in its low byte and would pass if only that byte were checked.
    const Case cases[] = {
        {-1, 4, TRUE}, {3, 1, TRUE}, {0, 9, TRUE},  {4, 4, FALSE},
        {-2, 4, FALSE}, {0, 0, FALSE}, {0, 10, FALSE}, {0, 0x8004, FALSE},
    };
    for (const Case& c : cases) {
        CZuzReader reader(StemRecord(c.nSlot, c.wNoteValue), nullptr);
        CLoadedObjects objects;
        EXPECT_EQ(ReadZuzObjects(objects, reader), c.bAccepted) << int{c.nSlot} << " " << c.wNoteValue;
    }
}

} // namespace
} // namespace tv
